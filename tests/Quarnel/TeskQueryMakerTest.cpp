/*
 * Checks the SQL text and bound values that the query makers produce, and runs the generated
 * searches against a real SQLite log database. The first tests need no database: they cover which
 * maker the factory hands out, the bytes of an audit record's archive blob, the shared archive key
 * and the audit insert statement. The fixture tests then open a database through the manager,
 * create the log tables, insert a few rows and compare the keys that each search returns. Expected
 * times and GUID texts come from the same small helpers that write the rows, so a stored value and
 * its expectation cannot drift apart.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Stream.h"
#include "QuarnelTestSupport.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Quarnel/DatabaseSecrets.h"
#include "Quarnel/EncryptionArchive.h"
#include "Quarnel/TeskDBManager.h"
#include "Quarnel/TeskQueryMaker.h"
#include "auditlog/AuditLogService.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using wsi::testkit::MachineBuilder;

namespace {

using Bytes = std::vector<uint8_t>;

// The binary archive bytes of what fill writes through the archive's own primitives.
Bytes archiveBytes(const std::function<void(Q7Archive&)>& fill) {
    // The stream and archive are locals, so the bytes are copied into the returned vector before
    // both go away.
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    Q7Archive archive;
    archive.open(stream, true);
    fill(archive);
    return Bytes(stream.data(), stream.data() + stream.size());
}

// The GUID is zeroed first and then gets two fixed places, so two results of the same level differ
// in Data1 alone. Equal arguments give equal GUIDs, which lets the tests compare keys by value.
MORVGUID makeGuid(uint32_t level, uint32_t first) {
    GUID g{};
    g.Data1 = first;
    g.Data4[7] = 7;
    return MORVGUID(level, GUIDWrapper(g));
}

// Row tables in the tests hold pointers to these keys, which works because they live at namespace
// scope for the whole run.
const MORVGUID keyA = makeGuid(3, 0xA);
const MORVGUID keyB = makeGuid(3, 0xB);
const MORVGUID keyC = makeGuid(3, 0xC);

// All hours fall on the same day, so a later hour is a later time and the row tables can give a
// time as one small number.
Q7Time hour(int h) {
    return Q7Time(2025, 1, 1, h, 0, 0, 0);
}

// The stored time of a log row, worked out from the packed words.
unsigned long long stored(const Q7Time& time) {
    // The cast to 64 bits comes before the shift, so the added value lands intact in the upper
    // half and value() fills the lower 32 bits.
    return (static_cast<unsigned long long>(time.addedValue()) << 32) | time.value();
}

// Used both for inserting rows and for building expected statements, so the GUID spelling has to
// match what the maker writes into its SQL.
std::string text(const MORVGUID& guid) {
    return Morv::testing::utf8(guid.toString());
}

// Segment and time together form one search bound; passing Q7Spot::noId as the segment makes a
// spot that sets no bound.
Q7Spot spot(uint32_t segment, const Q7Time& time) {
    Q7Spot s;
    s.id = segment;
    s.time = time;
    return s;
}

// Copies length bytes out of the value, so the result stays valid when the value is a temporary,
// as in the repeated archiveToBlob calls.
Bytes bytesOf(const QueryValue& value) {
    return Bytes(value.bytes.get(), value.bytes.get() + value.length);
}

// ---- The factory ----

// Each request gets a maker of its own engine, whatever came before it; the factory keeps
// one per engine (per schema for MariaDB) and answers a repeated request with the same one.
TEST(TeskQueryMakerFactory, EveryRequestGetsItsOwnEnginesMaker) {
    struct Request {
        int32_t type;
        const char16_t* database;
        int32_t sameAs;  // the earlier request whose maker this one gets; -1 a new one
    };
    // In the first order, request 2 asks for type 0 with another path and still gets the maker of
    // request 0, while type 3 with schema "other" gets a new one because "logs" and "other" are
    // different schemas. The second order starts with type 3 to show that the sequence does not
    // matter, and the third covers the types that give no maker.
    const std::vector<std::vector<Request>> orders = {
        {{0, u"C:\\a.db", -1}, {3, u"logs", -1}, {0, u"C:\\b.db", 0}, {3, u"logs", 1}, {3, u"other", -1}},
        {{3, u"logs", -1}, {0, u"C:\\a.db", -1}, {2, u"dsn", -1}, {3, u"logs", 0}},
        {{1, u"x", -1}, {2, u"x", -1}, {-1, u"x", -1}, {0, u"x", -1}},
    };
    for (const auto& order : orders) {
        // A new factory for each order, because it remembers its makers and sameAs counts from the
        // start of the current order.
        TeskQueryMakerFactory factory;
        std::vector<QueryMaker*> given;
        for (size_t i = 0; i < order.size(); ++i) {
            const Request& r = order[i];
            SCOPED_TRACE(i);
            QueryMaker* maker = factory.createQueryMaker(r.type, Q7String(r.database));
            // Null results are recorded too, so that an index in given stays equal to the index of
            // its request.
            given.push_back(maker);
            if (r.type != 0 && r.type != 3) {
                EXPECT_EQ(maker, nullptr);
                continue;
            }
            ASSERT_NE(maker, nullptr);
            EXPECT_EQ(maker->type(), r.type);
            EXPECT_EQ(maker->usesBackslashEscapes(), r.type == 3);
            if (r.type == 0) {
                EXPECT_NE(dynamic_cast<SQLiteTeskQueryMaker*>(maker), nullptr);
            }
            if (r.type == 3) {
                auto* m = dynamic_cast<MariaDBTeSKQueryMaker*>(maker);
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->schema, Q7String(r.database));
                // The MariaDB maker does not derive from TeskQueryMaker, so code that casts to
                // that class gets null for type 3.
                EXPECT_EQ(dynamic_cast<TeskQueryMaker*>(maker), nullptr);
            }
            if (r.sameAs >= 0) {
                EXPECT_EQ(maker, given[static_cast<size_t>(r.sameAs)]);
            } else {
                // A new maker must differ from all earlier answers in this order; earlier null
                // answers pass trivially, since maker is known not to be null here.
                for (size_t j = 0; j < i; ++j) EXPECT_NE(maker, given[j]);
            }
        }
    }
}

// The base maker returns false for the searches and leaves the query clean, so a caller can tell
// that nothing was built. Selecting by event key is the exception: it works in the base class and
// writes the number as given, even a negative one.
TEST(TeskQueryMaker, TheBaseMakerHasNoSearches) {
    TeskQueryMaker maker(0);
    Query q;
    EXPECT_FALSE(maker.makeEventLogSearchQuery(EventLogSearchOption(), q));
    EXPECT_FALSE(maker.makeSystemLogSearchQuery(SystemLogSearchOption(), q));
    EXPECT_FALSE(maker.makeActionAckSearchQuery(ActionAckSearchOption(), Q7String(), Q7String(), q));
    EXPECT_FALSE(maker.makeMaxActionAckEventKeyQuery(q));
    EXPECT_TRUE(q.isClean());
    EXPECT_TRUE(maker.makeSelectActionAckByEventKeyQuery(q, -5));
    EXPECT_EQ(q.text, Q7String(u"SELECT * FROM TB_ACTION_ACK_LOG WHERE EVENT_KEY = -5"));
}

// ---- The audit record as a blob ----

const Q7Time recordTime(2025, 3, 7, 13, 45, 10, 250);

// The blob of the removal record, written item by item: the archive header, then the record
// as group 1 with the record's own items.
Bytes expectedRemovalBlob() {
    // The order of the calls is part of the expectation, since the result is compared byte for
    // byte. Each pathInto moves the following writes into the group just created, and pathOut
    // returns to the enclosing one.
    return archiveBytes([](Q7Archive& a) {
        a.createGroup(1);
        a.pathInto(1);
        const uint32_t path[] = {300000, 301000, 306300};
        a.writeArray(1, path, 3);
        // The template argument fixes the width of the stored item. Leaving it to the literal
        // would make this a plain int and could change the bytes.
        a.write<uint32_t>(2, 306308);
        a.write<uint16_t>(3, 256);
        a.write<int64_t>(4, -1);
        a.createGroup(5);
        a.pathInto(5);
        a.writeObject(1, keyA);
        a.writeObject(2, keyB);
        a.writeObject(3, recordTime);
        a.pathOut();
        // Group 6 is created but not entered, so it stays empty and needs no pathOut.
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, MORVGUID::nullGuid());
        a.writeObject(2, Q7String());
        a.pathOut();
        a.createGroup(8);
        // Group 8 is also left empty, so this call closes group 1, the record itself, which was
        // entered at the top.
        a.pathOut();
    });
}

// Everything in the record is fixed, including the time with its 250 milliseconds, so its blob can
// be predicted exactly and compared across tests.
std::unique_ptr<AuditLogServiceSetupSystem> removalRecord() {
    auto record = std::make_unique<AuditLogServiceSetupSystem>(auditCodeSuiteRemoved);
    record->setPrimaryGuid(keyA);
    record->setUserGuid(keyB);
    record->setTime(recordTime);
    return record;
}

// Compares the blob with one written by hand through the archive primitives, then checks the
// leading bytes against literals. The literals matter because a change in the primitives
// themselves would alter both sides of the first comparison equally.
TEST(EncryptedArchiveBlob, TheRemovalRecordByteForByte) {
    const auto record = removalRecord();
    const QueryValue blob = TeskQueryMaker::archiveToBlob(*record, 1024);
    EXPECT_EQ(blob.kind, QueryValue::Blob);
    const Bytes bytes = bytesOf(blob);
    EXPECT_EQ(bytes, expectedRemovalBlob());
    // The binary archive header, then the root group whose first member starts right after it.
    const Bytes header = {0x47, 0x91, 0x56, 0x63, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0,    0,    0,    0,    0, 0, 30, 0, 0, 0};
    // Stops the test when the blob is too short, since the next lines read the first 30 bytes and
    // then bytes 30 and 31.
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 30), header);
    // Key 1, a group.
    EXPECT_EQ(bytes[30], 1);
    EXPECT_EQ(bytes[31], 0);
    // The same record always gives the same bytes, whatever the starting capacity.
    EXPECT_EQ(bytesOf(TeskQueryMaker::archiveToBlob(*record, 1024)), bytes);
    // A starting capacity of 1 is far too small for the record, so the buffer has to grow while
    // writing, and the growth must not show in the bytes.
    EXPECT_EQ(bytesOf(TeskQueryMaker::archiveToBlob(*record, 1)), bytes);
}

TEST(EncryptedArchiveBlob, ReadsBackAndRefusesWhatIsNotABlob) {
    const auto record = removalRecord();
    const Bytes bytes = bytesOf(TeskQueryMaker::archiveToBlob(*record, 1024));
    // Built with code 1, so the leaf code checked below can come only from the blob.
    AuditLogServiceSetupSystem back(1);
    ASSERT_TRUE(readArchiveBlob(bytes.data(), static_cast<uint32_t>(bytes.size()), back));
    EXPECT_EQ(back.leafCode(), auditCodeSuiteRemoved);
    EXPECT_EQ(back.path(), record->path());
    EXPECT_EQ(back.primary(), keyA);
    EXPECT_EQ(back.user(), keyB);
    EXPECT_EQ(back.recordTime(), recordTime);

    // Cut short anywhere, with a wrong magic or version, or the record under another key.
    for (size_t length = 0; length < bytes.size(); length += 7) {
        // A new reader for each length keeps anything left by one failed read from influencing the
        // next. The lengths are 0, 7, 14 and so on, and stay below the full size, so no complete
        // blob is among them.
        AuditLogServiceSetupSystem partial(1);
        EXPECT_FALSE(readArchiveBlob(bytes.data(), static_cast<uint32_t>(length), partial)) << length;
    }
    for (size_t at : {size_t(0), size_t(3), size_t(4), size_t(10)}) {
        Bytes damaged = bytes;
        // XOR with a nonzero value is certain to change the byte, whatever it held before.
        damaged[at] ^= 0x5A;
        AuditLogServiceSetupSystem reader(1);
        EXPECT_FALSE(readArchiveBlob(damaged.data(), static_cast<uint32_t>(damaged.size()), reader)) << at;
    }
    Bytes otherKey = bytes;
    // Byte 30 is the low byte of the first member's key, checked as 1 above. Changing it to 2
    // leaves the header intact, so the refusal comes from the missing record and not from the
    // header.
    otherKey[30] = 2;
    AuditLogServiceSetupSystem reader(1);
    EXPECT_FALSE(readArchiveBlob(otherKey.data(), static_cast<uint32_t>(otherKey.size()), reader));
    const Bytes noise(200, 0xA5);
    EXPECT_FALSE(readArchiveBlob(noise.data(), 200, reader));
    EXPECT_FALSE(readArchiveBlob(nullptr, 10, reader));
}

TEST(EncryptedArchiveBlob, TheKeyIsOneSettingOfThirtyTwoCharacters) {
    // The key is shared by all EncryptionDBArchive objects and outlives them, so it is reset
    // before the test and again at the end. Otherwise a key set here would carry over into later
    // tests.
    forgetDatabaseSecrets();
    auto machine = wsi::testkit::MachineBuilder().administrator(true).build();
    EncryptionDBArchive first;
    EncryptionDBArchive second;
    const EncryptionArchive& asBase = first;
    EXPECT_EQ(asBase.encryptionKey().length(), 32u);
    EXPECT_EQ(first.encryptionKey(), EncryptionDBArchive::defaultKey());
    EXPECT_EQ(first.encryptionKey(), second.encryptionKey());
    // A key of the wrong length is refused and the current key stays in force, as the next line
    // checks.
    EXPECT_FALSE(EncryptionDBArchive::setKey(Q7String(u"short")));
    EXPECT_EQ(first.encryptionKey(), EncryptionDBArchive::defaultKey());
    const Q7String other(u"0123456789abcdef0123456789ABCDEF");
    ASSERT_TRUE(EncryptionDBArchive::setKey(other));
    // Set through the class and read from an object made earlier: the archive looks the key up on
    // each request instead of keeping the one it started with.
    EXPECT_EQ(second.encryptionKey(), other);
    // An empty key gives the installation's back.
    ASSERT_TRUE(EncryptionDBArchive::setKey(Q7String()));
    EXPECT_EQ(second.encryptionKey(), EncryptionDBArchive::defaultKey());
    forgetDatabaseSecrets();
}

TEST(TeskQueryMaker, TheAuditInsertNamesTheRecordsCodesTimeAndGuids) {
    SQLiteTeskQueryMaker maker;
    // The insert replaces what the query held, unlike the event log search, which appends to it.
    Query query(Q7String(u"left over"));
    const auto record = removalRecord();
    ASSERT_TRUE(maker.makeInsertAuditLogQuery(*record, query));
    // The time column carries whole seconds: the record's 250 milliseconds are dropped, so the
    // expected time is built with 0. The four codes are the path followed by the leaf code, and
    // the question mark stands for the blob.
    const std::string expected = "INSERT INTO TB_AUDIT_LOG VALUES (NULL, " +
                                 std::to_string(stored(Q7Time(2025, 3, 7, 13, 45, 10, 0))) + ", '" + text(keyA) +
                                 "', '" + text(keyB) + "', 300000, 301000, 306300, 306308, ?);";
    EXPECT_EQ(Morv::testing::utf8(query.text), expected);
    ASSERT_EQ(query.values.size(), 1u);
    EXPECT_EQ(query.values[0].kind, QueryValue::Blob);
    EXPECT_EQ(bytesOf(query.values[0]), expectedRemovalBlob());

    // A record without a path: its own code first, then zeros.
    AuditLog plain(77);
    plain.setTime(recordTime);
    ASSERT_TRUE(maker.makeInsertAuditLogQuery(plain, query));
    EXPECT_NE(Morv::testing::utf8(query.text).find("', 77, 0, 0, 0, ?);"), std::string::npos) << Morv::testing::utf8(query.text);
    // The same query was filled a second time and still has one value, so the earlier blob was
    // removed and not joined by another.
    EXPECT_EQ(query.values.size(), 1u);
}

// ---- The searches, run on a log database ----

class LogDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\logs").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\logs"));
        settings.dbType = 0;
        settings.database = Q7String(u"C:\\logs\\log.db");
        // The CREATE flag is needed because the database file does not exist when the manager
        // first opens it.
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        manager = std::make_unique<TeskDBManager>();
        ASSERT_TRUE(manager->initialize(1, &settings, nullptr, Q7String(), Q7String(), Q7String(), true));
        maker = dynamic_cast<SQLiteTeskQueryMaker*>(manager->getQueryMaker(0));
        ASSERT_NE(maker, nullptr);
        // Column order matters here: the audit insert gives its values by position, and the tests
        // read the columns of SELECT * by index.
        run(u"CREATE TABLE TB_EVENT_LOG(KEY INTEGER PRIMARY KEY, SERVER_SEGMENT_ID INTEGER, SERVER_TIME INTEGER, "
            u"SOURCE_KEY TEXT, EVENT_TYPE INTEGER, ACTION_TYPE INTEGER);"
            u"CREATE TABLE TB_SYSTEM_LOG(KEY INTEGER PRIMARY KEY, TIME INTEGER, LOG_ID INTEGER, GUID1 TEXT, GUID2 TEXT);"
            u"CREATE TABLE TB_ACTION_ACK_LOG(KEY INTEGER PRIMARY KEY, EVENT_KEY INTEGER, ACTION_EVENT_TYPE INTEGER, "
            u"ACTION_TYPE INTEGER, ACK_TYPE INTEGER, SENDER TEXT, RECEIVER TEXT, ACTION_SOURCE_KEY TEXT, "
            u"ACK_TIME INTEGER);"
            u"CREATE TABLE TB_AUDIT_LOG(KEY INTEGER PRIMARY KEY AUTOINCREMENT, TIME INTEGER, GUID1 TEXT, GUID2 TEXT, "
            u"TYPE1 INTEGER, TYPE2 INTEGER, TYPE3 INTEGER, TYPE4 INTEGER, OBJECT BLOB);");
    }
    void TearDown() override {
        // The manager goes first, so that the database is let go while the machine holding its
        // folder still exists.
        manager.reset();
        machine.reset();
    }

    // A failed ASSERT returns from run alone, not from the test that called it; the failure is
    // still recorded.
    void run(const char16_t* sql) { ASSERT_TRUE(manager->executeQuery(0, Query(Q7String(sql)))); }
    void run(const std::string& sql) { ASSERT_TRUE(manager->executeQuery(0, Query(Q7String(sql.c_str())))); }

    // The first column of every row the query selects, in the order given.
    std::vector<int64_t> keys(const Query& query) {
        DBResultSet result;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns a vector.
        EXPECT_TRUE(manager->executeDirectTypeResultQuery(0, query, &result)) << Morv::testing::utf8(query.text);
        std::vector<int64_t> values;
        // A first column that is not an integer is shown as -99, a number no test row uses. MAX
        // over an empty table gives NULL and is recognised this way.
        for (const DBRecord& record : result.records)
            values.push_back(record.dataAt(0)->kind == DBData::Int ? static_cast<const DBInt*>(record.dataAt(0))->number : -99);
        return values;
    }

    // The table starts empty, so SQLite numbers the rows from 1, and each row's key equals its
    // hour. Expected lists can therefore be read as keys or as hours.
    void fillEvents() {
        struct Row {
            int segment, hour;
            const MORVGUID* source;
            int event, action;
        };
        const Row rows[] = {{1, 1, &keyA, 10, 100}, {1, 2, &keyB, 11, 100}, {1, 3, &keyA, 11, 101},
                            {2, 4, &keyA, 10, 100}, {2, 5, &keyC, 12, 102}, {2, 6, &keyA, 10, 101},
                            {3, 7, &keyB, 10, 100}, {3, 8, &keyA, 11, 100}};
        for (const Row& r : rows)
            run("INSERT INTO TB_EVENT_LOG(SERVER_SEGMENT_ID, SERVER_TIME, SOURCE_KEY, EVENT_TYPE, ACTION_TYPE) VALUES(" +
                std::to_string(r.segment) + ", " + std::to_string(stored(hour(r.hour))) + ", '" + text(*r.source) +
                "', " + std::to_string(r.event) + ", " + std::to_string(r.action) + ");");
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    std::unique_ptr<TeskDBManager> manager;
    // Borrowed from the manager and not deleted here.
    SQLiteTeskQueryMaker* maker = nullptr;
};

TEST_F(LogDatabaseTest, TheMakerOutlivesFinalizeAndTheLocaleIsTheUsers) {
    // A default-constructed std::locale copies the global one, so this sees what is in force after
    // the manager was initialized in SetUp.
    EXPECT_EQ(std::locale().name(), userDefaultLocale().name());
    // After finalize the manager hands out no maker, yet the next initialize returns the same
    // object, so a pointer obtained earlier still matches.
    manager->finalize();
    EXPECT_EQ(manager->getQueryMaker(0), nullptr);
    ASSERT_TRUE(manager->initialize(1, &settings, nullptr, Q7String(), Q7String(), Q7String(), false));
    EXPECT_EQ(manager->getQueryMaker(0), maker);
    // The tables made before are still there.
    Query query;
    ASSERT_TRUE(maker->makeMaxActionAckEventKeyQuery(query));
    EXPECT_EQ(keys(query), (std::vector<int64_t>{-99}));
}

TEST_F(LogDatabaseTest, TheAuditInsertAddsOneRowWhoseBlobIsTheRecord) {
    const auto record = removalRecord();
    Query insert;
    ASSERT_TRUE(maker->makeInsertAuditLogQuery(*record, insert));
    ASSERT_TRUE(manager->executeDirectBlobQuery(0, insert));
    // Runs the same query a second time: execution must leave its text and blob usable, and the
    // automatic key gives the second row number 2.
    ASSERT_TRUE(manager->executeDirectBlobQuery(0, insert));
    DBResultSet rows;
    ASSERT_TRUE(manager->executeDirectTypeResultQuery(0, Query(Q7String(u"SELECT * FROM TB_AUDIT_LOG;")), &rows));
    ASSERT_EQ(rows.records.size(), 2u);
    const DBRecord& row = rows.records[1];
    EXPECT_EQ(static_cast<const DBInt*>(row.dataAt(0))->number, 2);
    EXPECT_EQ(static_cast<const DBInt*>(row.dataAt(1))->number, static_cast<int64_t>(stored(Q7Time(2025, 3, 7, 13, 45, 10, 0))));
    EXPECT_EQ(row.stringAt(2), keyA.toString());
    EXPECT_EQ(row.stringAt(3), keyB.toString());
    const int64_t codes[] = {300000, 301000, 306300, 306308};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<const DBInt*>(row.dataAt(4 + i))->number, codes[i]);
    const DBData* blob = row.dataAt(8);
    ASSERT_EQ(blob->kind, DBData::Blob);
    AuditLogServiceSetupSystem back(1);
    ASSERT_TRUE(readArchiveBlob(blob->value(), static_cast<uint32_t>(blob->size), back));
    EXPECT_EQ(back.leafCode(), auditCodeSuiteRemoved);
    // The blob keeps the milliseconds that the TIME column drops, so the full record time comes
    // back from here.
    EXPECT_EQ(back.recordTime(), recordTime);
}

TEST_F(LogDatabaseTest, EventLogSearches) {
    fillEvents();
    struct Case {
        const char* name;
        std::function<void(EventLogSearchOption&)> set;
        std::vector<int64_t> expected;
        bool ordered;
    };
    const std::vector<Case> cases = {
        {"source and type, newest first",
         [](EventLogSearchOption& o) {
             o.sourceKeys = {keyA};
             o.eventTypes = {10};
         },
         {6, 4, 1}, true},
        {"older than key 6",
         [](EventLogSearchOption& o) {
             o.lastKey = 6;
             o.sourceKeys = {keyA, keyB};
         },
         {4, 3, 2, 1}, true},
        {"newer than key 6, oldest first",
         [](EventLogSearchOption& o) {
             o.lastKey = 6;
             o.direction = 1;
         },
         {7, 8}, true},
        {"time range and actions, limited",
         [](EventLogSearchOption& o) {
             // Hours 2 to 5 cover rows 2, 3, 4 and 5. Row 5 fails on action 102, and the limit of
             // 2 cuts row 4, leaving 2 and 3.
             o.from = spot(1, hour(2));
             o.to = spot(2, hour(5));
             o.actionTypes = {100, 101};
             o.direction = 1;
             o.requestCount = 2;
         },
         {2, 3}, true},
        {"lower bound only", [](EventLogSearchOption& o) { o.from = spot(2, hour(6)); }, {8, 7, 6}, true},
        {"a spot without segment sets no bound", [](EventLogSearchOption& o) { o.from = spot(Q7Spot::noId, hour(6)); },
         {8, 7, 6, 5, 4, 3, 2, 1}, true},
        {"union: the range, and rows from the lower bound on",
         [](EventLogSearchOption& o) {
             // The bounded half finds row 4, since row 5 has another event type. The other half
             // drops the upper bound and takes two rows, 4 and 6, before the limit stops it short
             // of row 7. UNION merges the duplicate 4.
             o.unionQuery = true;
             o.from = spot(2, hour(4));
             o.to = spot(2, hour(5));
             o.eventTypes = {10};
             o.requestCount = 2;
         },
         {4, 6}, false},
        {"union without a segment",
         [](EventLogSearchOption& o) {
             o.unionQuery = true;
             o.eventTypes = {11};
             // The limit applies to one half alone: the unlimited half still returns rows 2, 3 and
             // 8, and the row from the limited half is a duplicate.
             o.requestCount = 1;
         },
         {2, 3, 8}, false},
        {"backup within one segment",
         [](EventLogSearchOption& o) {
             o.mode = 1;
             o.from = spot(2, hour(4));
             o.to = spot(2, hour(6));
             o.sourceKeys = {keyA};
         },
         {4, 6}, true},
        {"backup across segments",
         [](EventLogSearchOption& o) {
             // The range runs from hour 3 in segment 1 to hour 7 in segment 3 and includes both
             // ends. Row 5 lies inside it but belongs to keyC, so it is missing.
             o.mode = 1;
             o.from = spot(1, hour(3));
             o.to = spot(3, hour(7));
             o.sourceKeys = {keyA, keyB};
         },
         {3, 4, 6, 7}, true},
        {"backup after a key",
         [](EventLogSearchOption& o) {
             o.mode = 1;
             // With a last key, the backup starts after that key and needs no lower spot: rows 3
             // and 4 follow key 2, belong to keyA and lie before the upper bound.
             o.lastKey = 2;
             o.to = spot(2, hour(5));
             o.sourceKeys = {keyA};
         },
         {3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventLogSearchOption option;
        // Set before the case runs, because the search asserts a row limit above zero; cases that
        // care about the limit overwrite it.
        option.requestCount = 10;
        c.set(option);
        Query query;
        ASSERT_TRUE(maker->makeEventLogSearchQuery(option, query));
        std::vector<int64_t> found = keys(query);
        // SQL promises no row order for a UNION without ORDER BY, so those results are sorted
        // before the comparison.
        if (!c.ordered) std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected) << Morv::testing::utf8(query.text);
    }
}

TEST_F(LogDatabaseTest, EventLogSearchTexts) {
    EventLogSearchOption option;
    option.requestCount = 10;
    option.sourceKeys = {keyA};
    option.eventTypes = {10, 12};
    // The leading text must survive, which shows that the search appends to the query. That is why
    // the later calls clean the query first.
    Query query(Q7String(u"-- "));
    ASSERT_TRUE(maker->makeEventLogSearchQuery(option, query));
    EXPECT_EQ(Morv::testing::utf8(query.text), "-- SELECT * FROM TB_EVENT_LOG WHERE (SOURCE_KEY = '" + text(keyA) +
                                                   "') AND (EVENT_TYPE = 10 OR EVENT_TYPE = 12) ORDER BY _rowid_ "
                                                   "DESC LIMIT 10;");
    option = EventLogSearchOption();
    option.requestCount = 3;
    option.unionQuery = true;
    option.from = spot(4, hour(1));
    option.lastKey = 9;
    query.cleanup();
    ASSERT_TRUE(maker->makeEventLogSearchQuery(option, query));
    const std::string t = std::to_string(stored(hour(1)));
    EXPECT_EQ(Morv::testing::utf8(query.text),
              "SELECT * FROM TB_EVENT_LOG WHERE SERVER_SEGMENT_ID >= 4 AND (KEY < 9) AND SERVER_TIME >= " + t +
                  " UNION SELECT * FROM (SELECT * FROM TB_EVENT_LOG WHERE SERVER_SEGMENT_ID >= 4 AND (KEY < 9) AND "
                  "SERVER_TIME >= " + t + " LIMIT 3);");

    // Another mode appends nothing; no row limit is a programming error.
    option.mode = 2;
    query.cleanup();
    EXPECT_TRUE(maker->makeEventLogSearchQuery(option, query));
    EXPECT_TRUE(query.isClean());
    // Created just before the calls expected to assert, so the three reports counted below come
    // from these two calls.
    AssertionRecorder recorder;
    option.mode = 0;
    option.requestCount = 0;
    maker->makeEventLogSearchQuery(option, query);
    option.mode = 1;
    option.lastKey = -1;
    // With neither a last key nor an upper spot, the backup has nothing to limit it and reports
    // its own error as the last of the three.
    option.to = Q7Spot();
    maker->makeEventLogSearchQuery(option, query);
    const auto reports = recorder.reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].condition, u"option.requestCount() > 0");
    EXPECT_EQ(reports[0].function, u"Morv::SQLiteTeskQueryMaker::makeEventLogSearchQuery");
    EXPECT_EQ(reports[2].condition, u"false");
    EXPECT_EQ(reports[2].message, u"Event Backup Query Error");
}

TEST_F(LogDatabaseTest, SystemLogSearches) {
    const MORVGUID g1 = makeGuid(5, 1), g2 = makeGuid(5, 2), g3 = makeGuid(5, 3);
    struct Row {
        int hour, logId;
        const MORVGUID *first, *second;
    };
    // Row 5 has an empty first GUID and g3 in the second, and row 2 has g1 in the second, so a
    // search on one column alone would miss rows.
    const Row rows[] = {{1, 100043, &g1, nullptr}, {2, 2020006, &g2, &g1}, {3, 500, &g3, nullptr},
                        {4, 2020006, &g3, &g2},    {5, 100043, nullptr, &g3}};
    for (const Row& r : rows)
        run("INSERT INTO TB_SYSTEM_LOG(TIME, LOG_ID, GUID1, GUID2) VALUES(" + std::to_string(stored(hour(r.hour))) + ", " +
            std::to_string(r.logId) + ", '" + (r.first ? text(*r.first) : "") + "', '" +
            (r.second ? text(*r.second) : "") + "');");
    struct Case {
        const char* name;
        std::function<void(SystemLogSearchOption&)> set;
        std::vector<int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"everything", [](SystemLogSearchOption&) {}, {5, 4, 3, 2, 1}},
        {"2020006 brings 100043", [](SystemLogSearchOption& o) { o.logIds = {2020006}; }, {5, 4, 2, 1}},
        {"100043 alone", [](SystemLogSearchOption& o) { o.logIds = {100043}; }, {5, 1}},
        {"either GUID column", [&](SystemLogSearchOption& o) { o.guids = {g1}; }, {2, 1}},
        {"GUIDs, times and key",
         [&](SystemLogSearchOption& o) {
             // Rows 2 to 5 carry g2 or g3. The time range removes row 2, and the last key 5 is
             // exclusive and removes row 5.
             o.guids = {g2, g3};
             o.fromTime = hour(3);
             o.toTime = hour(5);
             o.lastKey = 5;
         },
         {4, 3}},
        {"ids and GUIDs together",
         [&](SystemLogSearchOption& o) {
             // Asking for 2020006 also admits 100043, which is why row 5 is found. Row 2 has a
             // matching id but neither of its GUIDs is g3.
             o.logIds = {500, 2020006};
             o.guids = {g3};
         },
         {5, 4, 3}},
        {"limited", [](SystemLogSearchOption& o) { o.requestCount = 1; }, {5}},
        {"upper time only", [](SystemLogSearchOption& o) { o.toTime = hour(2); }, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemLogSearchOption option;
        c.set(option);
        Query query;
        ASSERT_TRUE(maker->makeSystemLogSearchQuery(option, query));
        EXPECT_EQ(keys(query), c.expected) << Morv::testing::utf8(query.text);
    }
    SystemLogSearchOption option;
    option.logIds = {2020006};
    Query query;
    maker->makeSystemLogSearchQuery(option, query);
    // The text is compared exactly, including the double space before ORDER BY. A default option
    // adds no LIMIT, unlike the event and action searches here.
    EXPECT_EQ(query.text, Q7String(u"SELECT * FROM TB_SYSTEM_LOG WHERE (LOG_ID IN (100043,2020006))  ORDER BY KEY DESC;"));
}

TEST_F(LogDatabaseTest, ActionLogSearches) {
    struct Row {
        int eventKey, eventType, action, ack;
        const char* sender;
        const char* receiver;
        const MORVGUID* source;
        int hour;
    };
    // The doubled quote is SQL spelling, since these strings go straight into the INSERT; the
    // stored sender is o'neil. Event keys 11 to 14 differ from the row keys 1 to 4, so mixing up
    // the two columns shows.
    const Row rows[] = {{11, 5, 1, 1, "ann", "bob", &keyA, 1},
                        {12, 6, 2, 1, "o''neil", "bob", &keyB, 2},
                        {13, 5, 1, 2, "ann", "cy", &keyA, 3},
                        {14, 7, 1, 1, "bob", "ann", &keyC, 4}};
    for (const Row& r : rows)
        run("INSERT INTO TB_ACTION_ACK_LOG(EVENT_KEY, ACTION_EVENT_TYPE, ACTION_TYPE, ACK_TYPE, SENDER, RECEIVER, "
            "ACTION_SOURCE_KEY, ACK_TIME) VALUES(" +
            std::to_string(r.eventKey) + ", " + std::to_string(r.eventType) + ", " + std::to_string(r.action) + ", " +
            std::to_string(r.ack) + ", '" + r.sender + "', '" + r.receiver + "', '" + text(*r.source) + "', " +
            std::to_string(stored(hour(r.hour))) + ");");
    struct Case {
        const char* name;
        std::function<void(ActionAckSearchOption&)> set;
        const char16_t* sender;
        const char16_t* receiver;
        std::vector<int64_t> expected;
    };
    // Sender and receiver are given unescaped, as a caller would pass them, and the maker has to
    // quote them. The sender x') OR (1=1 must stay one literal, which matches no row; if its quote
    // ended the literal, all four rows would come back.
    const std::vector<Case> cases = {
        {"everything", [](ActionAckSearchOption&) {}, u"", u"", {4, 3, 2, 1}},
        {"before key 4 of two event types",
         [](ActionAckSearchOption& o) {
             // Key 4 is exclusive, and row 2 has event type 6 but action 2, which leaves rows 3
             // and 1.
             o.lastKey = 4;
             o.actionEventTypes = {6, 5};
             o.actionType = 1;
         },
         u"", u"", {3, 1}},
        {"acknowledged kind", [](ActionAckSearchOption& o) { o.ackType = 1; }, u"", u"", {4, 2, 1}},
        {"a sender with a quote", [](ActionAckSearchOption&) {}, u"o'neil", u"", {2}},
        {"a sender that tries to widen the search", [](ActionAckSearchOption&) {}, u"x') OR (1=1", u"", {}},
        {"receiver and source keys, the null key dropped",
         [](ActionAckSearchOption& o) { o.actionSourceKeys = {MORVGUID::nullGuid(), keyA}; }, u"", u"bob", {1}},
        {"only the null key", [](ActionAckSearchOption& o) { o.actionSourceKeys = {MORVGUID::nullGuid()}; }, u"", u"",
         {4, 3, 2, 1}},
        {"time range",
         [](ActionAckSearchOption& o) {
             o.fromTime = hour(2);
             o.toTime = hour(3);
         },
         u"", u"", {3, 2}},
        {"limited", [](ActionAckSearchOption& o) { o.requestCount = 1; }, u"", u"", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionAckSearchOption option;
        option.requestCount = 10;
        c.set(option);
        Query query;
        ASSERT_TRUE(maker->makeActionAckSearchQuery(option, Q7String(c.sender), Q7String(c.receiver), query));
        EXPECT_EQ(keys(query), c.expected) << Morv::testing::utf8(query.text);
    }
    ActionAckSearchOption option;
    option.requestCount = 10;
    // Dropping the null key leaves no source key, and the condition then disappears altogether
    // instead of matching nothing. Without a last key, KEY >= 0 stands in its place, so the WHERE
    // clause is not left empty.
    option.actionSourceKeys = {MORVGUID::nullGuid()};
    Query query;
    maker->makeActionAckSearchQuery(option, Q7String(), Q7String(), query);
    EXPECT_EQ(query.text, Q7String(u"SELECT * FROM TB_ACTION_ACK_LOG WHERE (KEY >= 0) ORDER BY KEY DESC LIMIT 10;"));
    option.lastKey = 500;
    // Given as 9, 3 but expected as 3, 9: the event types come out in ascending order whatever
    // order they were listed in.
    option.actionEventTypes = {9, 3};
    query.cleanup();
    maker->makeActionAckSearchQuery(option, Q7String(), Q7String(), query);
    EXPECT_EQ(query.text, Q7String(u"SELECT * FROM TB_ACTION_ACK_LOG WHERE (KEY < 500) AND (ACTION_EVENT_TYPE IN (3, 9)) "
                                   u"ORDER BY KEY DESC LIMIT 10;"));

    query.cleanup();
    ASSERT_TRUE(maker->makeSelectActionAckByEventKeyQuery(query, 13));
    EXPECT_EQ(keys(query), (std::vector<int64_t>{3}));
    query.cleanup();
    ASSERT_TRUE(maker->makeMaxActionAckEventKeyQuery(query));
    // The answer is the highest event key, 14, and not the highest row key, 4.
    EXPECT_EQ(keys(query), (std::vector<int64_t>{14}));
}

}  // namespace
