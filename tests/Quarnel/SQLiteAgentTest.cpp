/*
 * Starts SQLite agents on a simulated Windows machine and judges them by the files they leave as
 * much as by their answers. The fixture supplies the machine, settings, an observer and a query
 * maker; a test adjusts the settings, calls start, runs SQL, shuts down and reads the database,
 * marker, dump or error log. Startup may change the settings it is given, so a later start in the
 * same test sees what an earlier one set. The recovery tests plant a damaged or half-finished
 * state and expect the next start to deal with it. The encryption tests decrypt pages on their
 * own, apart from the engine.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "Quarnel/DatabaseSecrets.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

// Counts the checks and recoveries begun and keeps the last outcome of each. Both outcomes start
// as false, so a false one proves a failure only together with the count that shows the step ran.
class Observer : public DBCheckObserver {
public:
    // Answering Raise turns a failing statement into a Q7Exception, where another observer's
    // answer can make the call return false.
    int32_t onError(int32_t, const Q7String&, const Query&) override { return Raise; }
    void onCheckBegin(DBConnectionSettings&) override { ++checks; }
    void onCheckEnd(DBConnectionSettings&, bool ok) override { passed = ok; }
    void onRecoverBegin(DBConnectionSettings&) override { ++recoveries; }
    void onRecoverEnd(DBConnectionSettings&, bool ok) override { recovered = ok; }
    int checks = 0;
    int recoveries = 0;
    bool passed = false;
    bool recovered = false;
};

class SQLiteAgentTest : public ::testing::Test {
protected:
    // C:\data is not made here: a successful start brings it into being, and the failed-open test
    // needs it absent. The current directory decides where relative database names land.
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.database = Q7String(u"C:\\data\\store.db");
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }

    // Hands the agent back even when startup fails, so a test can look at its state and error
    // code. The settings member itself is passed, which is how a changed encrypted flag or a key
    // result reaches the test. The check is an EXPECT because an ASSERT cannot stand in a function
    // that returns a value.
    std::unique_ptr<SQLiteAgent> start(bool expectOk = true) {
        auto agent = std::make_unique<SQLiteAgent>();
        EXPECT_EQ(agent->startup(0, settings, &maker, &observer), expectOk);
        return agent;
    }

    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // line.
    static void run(SQLiteAgent& agent, const char16_t* sql) { ASSERT_TRUE(agent.executeDirectQuery(Query(Q7String(sql)))); }

    // Gives the first cell of each row as text. A row without cells yields an empty string, so the
    // length of the result is still the number of rows.
    static std::vector<std::string> column(SQLiteAgent& agent, const char16_t* sql) {
        StringResultSet result;
        EXPECT_TRUE(agent.executeDirectStringResultQuery(Query(Q7String(sql)), &result));
        std::vector<std::string> values;
        for (const auto& row : result.rows) values.push_back(row.empty() ? std::string() : row[0]);
        return values;
    }

    // Each name is a little over 200 bytes, so 400 rows make about 80 KB. That spreads the table
    // over many pages and leaves one in the middle for a test to damage.
    void fillRows(SQLiteAgent& agent, int count) {
        run(agent, u"CREATE TABLE T(ID INTEGER, NAME TEXT);");
        std::vector<Query> rows;
        for (int i = 0; i < count; ++i) {
            Query q(Q7String(u"INSERT INTO T VALUES(?, ?);"));
            const int32_t id = i;
            const std::string name = "row-" + std::to_string(i) + std::string(200, 'x');
            // The value copies the bytes, so id and name may go out of scope before the bulk runs.
            q.values.emplace_back(&id, 4, QueryValue::Int32);
            q.values.emplace_back(name.data(), static_cast<uint32_t>(name.size()), QueryValue::Text);
            rows.push_back(q);
        }
        ASSERT_TRUE(agent.executeDirectBlobBulkQuery(rows));
    }

    // Where an export writes a copy encrypted with its own key.
    DBConnectionSettings exportTarget(const char16_t* path) const {
        DBConnectionSettings target = settings;
        target.database = Q7String(path);
        target.encrypted = true;
        target.keys = {"export-key"};
        return target;
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    // Agents call the observer again on later errors, so it has to outlive them. The tests' agents
    // are locals and are gone before the fixture's members.
    Observer observer;
    QueryMaker maker{0};
};

// A page decrypted by the file layout alone; a raw key of 32 bytes is used as it stands.
std::vector<unsigned char> decryptPage(const std::string& file, size_t page, const std::string& pass,
                                       const unsigned char* rawKey = nullptr) {
    // The first 16 bytes of the file are the salt, whichever page is asked for. Without a raw key,
    // the passphrase goes through 4000 rounds of PBKDF2 with HMAC-SHA1 to give the 32 bytes of the
    // key.
    const unsigned char* salt = reinterpret_cast<const unsigned char*>(file.data());
    unsigned char key[32];
    if (rawKey)
        std::memcpy(key, rawKey, 32);
    else
        PKCS5_PBKDF2_HMAC_SHA1(pass.data(), static_cast<int>(pass.size()), salt, 16, 4000, 32, key);
    const size_t start = page * 1024;
    // The salt takes the place of page 0's first 16 bytes, so its ciphertext is 1024 - 16 - 16 =
    // 992 bytes; later pages have 1008. The output is written at the same offset, so plain[16] is
    // byte 16 of the database header.
    const size_t offset = page == 0 ? 16 : 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data()) + start;
    // The initialisation vector stands unencrypted in the last 16 bytes of the page.
    const unsigned char* iv = bytes + 1024 - 16;
    std::vector<unsigned char> plain(1024);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    // The ciphertext is whole blocks without padding, 62 or 63 of them. With padding on, the
    // update call would hold back the last block and the end of the page would be missing. No
    // checksum is looked at either, so a wrong key gives noise instead of an error.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int out = 0;
    EVP_DecryptUpdate(ctx, plain.data() + offset, &out, bytes + offset, static_cast<int>(1024 - 16 - offset));
    EVP_CIPHER_CTX_free(ctx);
    return plain;
}

// Searches by length and not as a C string, since a decrypted page holds zero bytes.
bool contains(const std::vector<unsigned char>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace

TEST_F(SQLiteAgentTest, StatementsBindValuesAndTheFileLandsInTheMachine) {
    auto agent = start();
    run(*agent, u"CREATE TABLE V(A INTEGER, B REAL, C TEXT, D BLOB);");
    Query insert(Q7String(u"INSERT INTO V VALUES(?, ?, ?, ?);"));
    const int32_t one = 1;
    const double half = 0.5;
    const int64_t big = 1LL << 40;
    insert.values.emplace_back(&one, 4, QueryValue::Int32);
    insert.values.emplace_back(&half, 8, QueryValue::Float64);
    insert.values.emplace_back("abc", 3, QueryValue::Text);
    insert.values.emplace_back("\x01\x02", 2, QueryValue::Blob);
    // RowEnd splits the flat list of values into rows: the statement runs once with the values
    // before it and once with those after it.
    insert.values.emplace_back(nullptr, 0, QueryValue::RowEnd);
    // 1LL << 40 is 1099511627776, beyond 32 bits, so a narrowed binding would show up in column A.
    insert.values.emplace_back(&big, 8, QueryValue::Int64);
    // An unknown kind binds nothing: the previous row's value stays.
    insert.values.emplace_back("zz", 2, 7);
    ASSERT_TRUE(agent->executeDirectBlobQuery(insert));
    EXPECT_EQ(column(*agent, u"SELECT A FROM V ORDER BY rowid"), (std::vector<std::string>{"1", "1099511627776"}));
    // The second row stops before C. Bindings are not cleared between rows, so "abc" from the
    // first row is stored again.
    EXPECT_EQ(column(*agent, u"SELECT C FROM V ORDER BY rowid"), (std::vector<std::string>{"abc", "abc"}));
    DBResultSet typed;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT B FROM V")), &typed));
    // The cell comes back as Float although its value was bound as Float64.
    EXPECT_EQ(typed.records[0].values[0]->kind, DBData::Float);

    Q7String table;
    EXPECT_TRUE(SQLiteAgent::writeTargetTable(Query(Q7String(u"insert or replace into T(A) values(1)")), &table));
    EXPECT_EQ(table.str(), u"T");
    // Lower-case "insert or replace into" is recognised as a write with a target table; a bare
    // REPLACE INTO is not.
    EXPECT_FALSE(SQLiteAgent::writeTargetTable(Query(Q7String(u"REPLACE INTO T VALUES(1)")), &table));
    EXPECT_EQ(agent->getPageSize() > 0, true);
    EXPECT_FALSE(agent->setMaxPageCount(0));

    // A failing statement raises after its entry in the last-error file.
    EXPECT_THROW(agent->executeDirectQuery(Query(Q7String(u"SELECT * FROM MISSING"))), Q7Exception);
    EXPECT_NE(machine->readFile(u"C:\\data\\sqlite_last_error.txt").find("MISSING"), std::string::npos);
    agent->shutdown();
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db"));
    // The marker goes with the last program registered in it, here at the only agent's shutdown.
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.check"));
}

TEST_F(SQLiteAgentTest, EncryptedPagesFollowTheFileLayout) {
    settings.encrypted = true;
    settings.keys = {"pass-one"};
    {
        auto agent = start();
        run(*agent, u"CREATE TABLE S(TXT TEXT); INSERT INTO S VALUES('visible-row-text');");
        agent->shutdown();
    }
    EXPECT_TRUE(settings.encrypted);
    const std::string file = machine->readFile(u"C:\\data\\store.db");
    // Two pages are the least this can take: page 0 holds the schema and page 1 the row of S,
    // which is what the decryption below reads.
    ASSERT_GE(file.size(), 2048u);
    EXPECT_EQ(file.size() % 1024, 0u);
    EXPECT_EQ(file.find("visible-row-text"), std::string::npos);
    EXPECT_EQ(file.find("SQLite format 3"), std::string::npos);
    const auto page1 = decryptPage(file, 0, "pass-one");
    // The page size in the header, then the schema in the clear.
    EXPECT_EQ(page1[16], 0x04);
    EXPECT_EQ(page1[17], 0x00);
    EXPECT_TRUE(contains(page1, "CREATE TABLE S"));
    EXPECT_TRUE(contains(decryptPage(file, 1, "pass-one"), "visible-row-text"));
    // The wrong passphrase must not find the row; otherwise the match one line up would prove
    // nothing about the key.
    EXPECT_FALSE(contains(decryptPage(file, 1, "pass-two"), "visible-row-text"));
}

TEST_F(SQLiteAgentTest, FallbackKeysAndRekeyWithThePrimaryKey) {
    settings.encrypted = true;
    settings.keys = {"old-key"};
    {
        auto agent = start();
        run(*agent, u"CREATE TABLE S(X); INSERT INTO S VALUES(7);");
        agent->shutdown();
    }
    // The first key does not open the file and the second does; the file is then rewritten with
    // the first. The next start, given new-key alone, proves the rewrite.
    settings.keys = {"new-key", "old-key"};
    settings.rekeyWithPrimaryKey = true;
    {
        auto agent = start();
        EXPECT_EQ(column(*agent, u"SELECT X FROM S"), std::vector<std::string>{"7"});
        agent->shutdown();
    }
    settings.keys = {"new-key"};
    settings.rekeyWithPrimaryKey = false;
    {
        auto agent = start();
        EXPECT_EQ(column(*agent, u"SELECT X FROM S"), std::vector<std::string>{"7"});
        agent->shutdown();
    }
    settings.keys = {"wrong-key"};
    auto agent = start(false);
    // -2 is the result left in the settings when none of the listed keys opens the file.
    EXPECT_EQ(settings.keyResult, -2);
    // No key ever reaches the last-error file.
    if (machine->exists(u"C:\\data\\sqlite_last_error.txt")) {
        const std::string log = machine->readFile(u"C:\\data\\sqlite_last_error.txt");
        EXPECT_EQ(log.find("new-key"), std::string::npos);
        EXPECT_EQ(log.find("old-key"), std::string::npos);
    }
}

TEST_F(SQLiteAgentTest, DecryptionConvertsAnEncryptedFileToPlain) {
    settings.encrypted = true;
    {
        auto agent = start();  // the built-in key
        run(*agent, u"CREATE TABLE S(X); INSERT INTO S VALUES('kept');");
        agent->shutdown();
    }
    EXPECT_EQ(machine->readFile(u"C:\\data\\store.db").find("SQLite format 3"), std::string::npos);
    // Mode 2 turns the file into a plain one during startup. The encrypted flag is cleared with
    // it, so that the same settings match the file afterwards.
    settings.encryptionConversion = 2;
    auto agent = start();
    EXPECT_FALSE(settings.encrypted);
    EXPECT_EQ(column(*agent, u"SELECT X FROM S"), std::vector<std::string>{"kept"});
    agent->shutdown();
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the plain header as a prefix.
    EXPECT_EQ(machine->readFile(u"C:\\data\\store.db").rfind("SQLite format 3", 0), 0u);
}

TEST_F(SQLiteAgentTest, DumpAndRestoreKeepAwkwardNamesAndValues) {
    auto agent = start();
    // The table is named we"ird' and its column c"1, so the dump has to double the quotes in
    // names. One value has a semicolon followed by a line break, where a replay that cut
    // statements at line ends would go wrong.
    run(*agent,
        u"CREATE TABLE \"we\"\"ird'\"(\"c\"\"1\" TEXT, K INTEGER PRIMARY KEY AUTOINCREMENT);"
        u"INSERT INTO \"we\"\"ird'\"(\"c\"\"1\") VALUES('a;\nb'), ('it''s');"
        u"CREATE INDEX IX ON \"we\"\"ird'\"(K);");
    EXPECT_TRUE(agent->dump(Q7String(u"C:\\work\\out.sql")));
    // The first dump's file is there now, and a dump does not write over an existing file.
    EXPECT_FALSE(agent->dump(Q7String(u"C:\\work\\out.sql")));
    const std::string text = machine->readFile(u"C:\\work\\out.sql");
    EXPECT_EQ(text.rfind("PRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\n", 0), 0u);
    // AUTOINCREMENT makes the engine keep sqlite_sequence, a table that SQL cannot create, so the
    // dump empties it instead.
    EXPECT_NE(text.find("DELETE FROM sqlite_sequence;"), std::string::npos);
    // Text is dumped as the hex of its bytes: 69 74 27 73 is it's. Quotes and line breaks in the
    // data therefore never meet the SQL parser. The 2 is the key given to the second row.
    EXPECT_NE(text.find("INSERT INTO \"we\"\"ird'\" VALUES(CAST(X'69742773' AS TEXT),2);"), std::string::npos);
    ASSERT_TRUE(agent->restore(Q7String(u"C:\\work\\out.sql"), Q7String(u"C:\\work\\copy.db")));
    // The target exists after the first restore, so a second one is refused and does not merge
    // into it.
    EXPECT_FALSE(agent->restore(Q7String(u"C:\\work\\out.sql"), Q7String(u"C:\\work\\copy.db")));
    EXPECT_TRUE(agent->backupDatabase(Q7String(u"C:\\work\\backup.db")));
    agent->shutdown();

    DBConnectionSettings copy = settings;
    copy.database = Q7String(u"C:\\work\\copy.db");
    SQLiteAgent other;
    ASSERT_TRUE(other.startup(0, copy, &maker, nullptr));
    EXPECT_EQ(column(other, u"SELECT \"c\"\"1\" FROM \"we\"\"ird'\" ORDER BY K"),
              (std::vector<std::string>{"a;\nb", "it's"}));
    other.shutdown();
}

TEST_F(SQLiteAgentTest, CheckMarkerHoldsOneLinePerProgram) {
    auto first = start();
    auto second = start();
    const std::string marker = machine->readFile(u"C:\\data\\store.db.check");
    // The path is kept in lower case and in UTF-16 with the low byte first. Its 15 characters with
    // CR and LF make 17 units, 34 bytes; the length is passed because the literal is full of
    // zeros.
    EXPECT_EQ(marker, std::string("c\0:\0\\\0p\0r\0o\0g\0\\\0a\0p\0p\0.\0e\0x\0e\0\r\0\n\0", 34));
    // The second agent found its own program's line while the first was still running. That is no
    // crash, so no check is run.
    EXPECT_EQ(observer.checks, 0);
    first->shutdown();
    // Both agents share one line, so it has to stay until the last of them shuts down.
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.check"));
    second->shutdown();
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.check"));

    // A run that ended without disconnecting leaves its line: the next open checks.
    machine->writeFile(u"C:\\data\\store.db.check", marker);
    auto third = start();
    EXPECT_EQ(observer.checks, 1);
    EXPECT_TRUE(observer.passed);
    third->shutdown();
}

// Another program registers in the marker's turn while this one waits for it: this program
// reads the marker only once it has the turn, so that both lines stay and the other program's
// crash is still seen by the next start.
TEST_F(SQLiteAgentTest, CheckMarkerIsReadAndWrittenInOneTurn) {
    using wsi::testkit::PausedFileCall;
    const std::u16string markerPath = u"C:\\data\\store.db.check";
    // Builds a marker line for an ASCII path: a zero byte after each character gives UTF-16, and
    // CR LF closes the line.
    const auto line = [](const std::string& text) {
        std::string wide;
        for (const char c : text + "\r\n") wide += std::string{c, '\0'};
        return wide;
    };
    // The database exists: the start then only registers.
    start()->shutdown();
    machine->writeFile(markerPath, line("c:\\other\\a.exe"));
    // The lock is named after the marker's path, so it is the same turn the agent waits for.
    // Holding it here keeps the start from reading the marker too early.
    Q7SaveLock turn{Q7String(markerPath)};
    ASSERT_TRUE(turn.acquire());
    std::unique_ptr<SQLiteAgent> agent;
    {
        // The start looks up the marker's folder for the turn's name, then waits for the turn.
        PausedFileCall asks(PausedFileCall::create, "data", false);
        std::thread opener([&] { agent = start(); });
        EXPECT_TRUE(asks.reached());
        machine->writeFile(markerPath, line("c:\\other\\a.exe") + line("c:\\other\\b.exe"));
        // The turn must be given up before the join: the opener waits for it, and joining first
        // would never return.
        turn.release();
        opener.join();
    }
    EXPECT_EQ(machine->readFile(markerPath), line("c:\\other\\a.exe") + line("c:\\other\\b.exe") + line("c:\\prog\\app.exe"));
    agent->shutdown();
    // Shutdown takes out this program's line only; the two others keep the marker alive.
    EXPECT_EQ(machine->readFile(markerPath), line("c:\\other\\a.exe") + line("c:\\other\\b.exe"));
}

// One way to harm a database file, applied to its bytes in memory. The name becomes part of the
// test's name, so it has to be made of letters, digits or underscores. A plain function pointer is
// enough because the lambdas capture nothing.
struct Damage {
    const char* name;
    void (*apply)(std::string& file);
};

class SQLiteRecoveryTest : public SQLiteAgentTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SQLiteRecoveryTest, ADamagedFileIsRebuiltWithItsReadableRows) {
    {
        auto agent = start();
        fillRows(*agent, 400);
        agent->shutdown();
    }
    std::string file = machine->readFile(u"C:\\data\\store.db");
    GetParam().apply(file);
    machine->writeFile(u"C:\\data\\store.db", file);
    // After a clean shutdown no marker line is left to call for a check, so it is asked for
    // outright.
    settings.forceCheck = true;
    auto agent = start();
    EXPECT_EQ(observer.checks, 1);
    EXPECT_FALSE(observer.passed);
    EXPECT_EQ(observer.recoveries, 1);
    EXPECT_TRUE(observer.recovered);
    EXPECT_TRUE(agent->checkIntegrity());
    // The damaged file is kept under this name, while the dump it was rebuilt from is removed.
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
    const auto rows = column(*agent, u"SELECT count(*) FROM T");
    ASSERT_EQ(rows.size(), 1u);
    // The bounds show two things: many rows were saved, and the damage really cost some. Exactly
    // 400 would mean that no row page had been hit.
    EXPECT_GT(std::stoi(rows[0]), 100);
    EXPECT_LT(std::stoi(rows[0]), 400);
    run(*agent, u"INSERT INTO T VALUES(1000, 'after');");
    agent->shutdown();
}

INSTANTIATE_TEST_SUITE_P(Damages, SQLiteRecoveryTest,
                         ::testing::Values(Damage{"Truncated", [](std::string& f) { f.resize(f.size() / 2); }},
                                           Damage{"OverwrittenPage",
                                                  [](std::string& f) {
                                                      // Takes the middle page by dividing twice and
                                                      // rounding down. In a file of 23 pages that is page
                                                      // 11, at offset 45056, well clear of the schema in
                                                      // page 0.
                                                      const size_t page = 4096 * ((f.size() / 4096) / 2);
                                                      for (size_t i = 0; i < 4096; ++i) f[page + i] = '\x5a';
                                                  }}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(SQLiteAgentTest, LeftoverDumpWithoutBackupRebuildsTheFileBeforeTheOpen) {
    {
        auto agent = start();
        fillRows(*agent, 10);
        // This is the name a recovery gives its finished dump, so the next start takes it for a
        // recovery that was cut off.
        ASSERT_TRUE(agent->dump(Q7String(u"C:\\data\\store.db.temp0.dbm")));
        // The rows go from the database after the dump was made. Finding ten of them later proves
        // that they came from the dump and not from the file.
        run(*agent, u"DELETE FROM T;");
        agent->shutdown();
    }
    auto agent = start();
    EXPECT_EQ(column(*agent, u"SELECT count(*) FROM T"), std::vector<std::string>{"10"});
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
    agent->shutdown();
}

// What a recovery stopped at each later stage leaves is finished at the next start: stopped
// while rebuilding, the database is rebuilt again from the dump; stopped between moving the
// damaged file aside and moving the rebuilt one in, the rebuilt file is moved in.
TEST_F(SQLiteAgentTest, ARecoveryStoppedAtAnyStageIsFinishedAtTheNextStart) {
    struct Stage {
        const char* name;
        // Tells whether the damaged file still stands under the database's name or has already
        // been moved aside.
        bool databaseThere;
    };
    for (const Stage& stage : {Stage{"rebuilding", true}, Stage{"between the moves", false}}) {
        SCOPED_TRACE(stage.name);
        // Removes what the round before left, so that each stage builds a new database and the
        // backup found at the end belongs to this round.
        for (const char16_t* file : {u"C:\\data\\store.db", u"C:\\data\\store.db.recovered.bak",
                                     u"C:\\data\\store.db.rebuild"})
            deleteFile(Q7String(file));
        {
            auto agent = start();
            fillRows(*agent, 10);
            ASSERT_TRUE(agent->dump(Q7String(u"C:\\data\\store.db.temp0.dbm")));
            agent->shutdown();
        }
        // These are the bytes of a sound database; the states below are made by cutting pieces
        // from them.
        const std::string whole = machine->readFile(u"C:\\data\\store.db");
        if (stage.databaseThere) {
            // The damaged file is still in place; a part of the rebuild lies beside it.
            machine->writeFile(u"C:\\data\\store.db", whole.substr(0, 1024));
            machine->writeFile(u"C:\\data\\store.db.rebuild", whole.substr(0, 2048));
        } else {
            machine->writeFile(u"C:\\data\\store.db.recovered.bak", whole.substr(0, 1024));
            machine->writeFile(u"C:\\data\\store.db.rebuild", whole);
            deleteFile(Q7String(u"C:\\data\\store.db"));
        }
        auto agent = start();
        EXPECT_EQ(column(*agent, u"SELECT count(*) FROM T"), std::vector<std::string>{"10"});
        EXPECT_TRUE(agent->checkIntegrity());
        agent->shutdown();
        EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
        EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.rebuild"));
        EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
    }
}

TEST_F(SQLiteAgentTest, APageWrittenWithAnotherKeyIsRecoveredAroundIt) {
    settings.encrypted = true;
    settings.keys = {"right-key"};
    {
        auto agent = start();
        fillRows(*agent, 400);
        agent->shutdown();
    }
    DBConnectionSettings other = settings;
    other.database = Q7String(u"C:\\data\\other.db");
    other.keys = {"other-key"};
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, other, &maker, nullptr));
        fillRows(agent, 400);
        agent.shutdown();
    }
    std::string file = machine->readFile(u"C:\\data\\store.db");
    const std::string foreign = machine->readFile(u"C:\\data\\other.db");
    // Encrypted files are paged by 1024 bytes, not by 4096 as the plain ones are in the damage
    // tests.
    const size_t page = 1024 * ((file.size() / 1024) / 2);
    // The page is taken from the same place in the other file, so that file has to reach this far.
    // The same number of rows in both makes their sizes alike.
    ASSERT_LE(page + 1024, foreign.size());
    // The foreign page is proper ciphertext, but for another key and another salt, so it decrypts
    // to noise under this file's key.
    file.replace(page, 1024, foreign.substr(page, 1024));
    machine->writeFile(u"C:\\data\\store.db", file);

    settings.forceCheck = true;
    auto agent = start();
    EXPECT_FALSE(observer.passed);
    EXPECT_TRUE(observer.recovered);
    EXPECT_TRUE(settings.encrypted);
    const auto rows = column(*agent, u"SELECT count(*) FROM T");
    ASSERT_EQ(rows.size(), 1u);
    // A page of 1024 bytes holds about four of these rows, so losing one page should cost few of
    // the 400. A count below 400 shows that the page did hold rows.
    EXPECT_GT(std::stoi(rows[0]), 300);
    EXPECT_LT(std::stoi(rows[0]), 400);
    EXPECT_TRUE(agent->checkIntegrity());
    agent->shutdown();
    // Rebuilt encrypted; the damaged file stays aside.
    EXPECT_EQ(machine->readFile(u"C:\\data\\store.db").find("SQLite format 3"), std::string::npos);
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
}

TEST_F(SQLiteAgentTest, ARecoveryKilledHalfwayIsFinishedAtTheNextStart) {
    {
        auto agent = start();
        // With this many rows, replaying the dump takes a while after it gets its name. The
        // watcher in the child needs that time to strike before the rebuild is through.
        fillRows(*agent, 6000);
        agent->shutdown();
    }
    std::string file = machine->readFile(u"C:\\data\\store.db");
    const size_t page = 4096 * ((file.size() / 4096) / 2);
    for (size_t i = 0; i < 4096; ++i) file[page + i] = '\x33';
    machine->writeFile(u"C:\\data\\store.db", file);
    // The host path is worked out before the fork, so the watcher thread needs nothing but stat.
    const std::string dump = machine->hostPath(u"C:\\data\\store.db.temp0.dbm");

    settings.forceCheck = true;
    const pid_t child = wsi::testkit::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ends the child after 30 seconds if no dump ever appears. That would be SIGALRM, which
        // the signal check below tells from the intended SIGKILL.
        alarm(30);
        // Killed as soon as the whole dump has its name, before the rebuild replaces anything.
        // Polled, not spun: on two loaded cores a spinning watcher starves the agent.
        std::thread([dump] {
            struct stat info;
            while (::stat(dump.c_str(), &info) != 0) ::usleep(100);
            // SIGKILL cannot be caught: no destructor or shutdown runs, as in a real crash.
            raise(SIGKILL);
        }).detach();
        SQLiteAgent agent;
        agent.startup(0, settings, &maker, nullptr);
        // If startup returns before the kill, the child waits here for a signal instead of running
        // on into the parent's part of the test.
        pause();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));

    // No check is asked for this time: the leftover dump alone has to make the start finish the
    // recovery.
    settings.forceCheck = false;
    auto agent = start();
    EXPECT_TRUE(agent->checkIntegrity());
    const auto rows = column(*agent, u"SELECT count(*) FROM T");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(std::stoi(rows[0]), 5000);
    EXPECT_LT(std::stoi(rows[0]), 6000);
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
    agent->shutdown();
}

TEST_F(SQLiteAgentTest, AFailingDumpStatementFailsTheRestoreWithItsPlaceOnly) {
    machine->writeFile(u"C:\\work\\bad.sql",
                       "CREATE TABLE A(X);\r\nINSERT INTO A VALUES(1);\r\nINSERT INTO NOPE VALUES('row-data');\r\n"
                       "INSERT INTO A VALUES(3)");
    auto agent = start();
    EXPECT_FALSE(agent->restore(Q7String(u"C:\\work\\bad.sql"), Q7String(u"C:\\work\\new.db")));
    const std::string log = machine->readFile(u"C:\\data\\sqlite_restore_error.txt");
    // The place can be worked out from the file: the first statement takes 18 bytes and the second
    // 24, each with CR LF after it, so the third begins at 20 + 26 = 46.
    EXPECT_NE(log.find("msg:[restore: line error. statement 3 at byte 46: no such table: NOPE]"), std::string::npos)
        << log;
    // Neither the values nor the SQL of the failing statement may be in the entry, just its
    // number, its offset and the engine's message.
    EXPECT_EQ(log.find("row-data"), std::string::npos);
    EXPECT_EQ(log.find("INSERT"), std::string::npos);
    // No partial copy is left to pass for the database.
    EXPECT_FALSE(machine->exists(u"C:\\work\\new.db"));
    agent->shutdown();
}

// An empty statement (";;", a ";" alone on a line) is passed over: what follows it runs, in a
// query's text as in a dump that is restored.
TEST_F(SQLiteAgentTest, WhatFollowsAnEmptyStatementRuns) {
    auto agent = start();
    run(*agent, u"CREATE TABLE A(X);");
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"INSERT INTO A VALUES(1);; INSERT INTO A VALUES(2);\n;\nINSERT INTO A VALUES(3);"))));
    EXPECT_EQ(column(*agent, u"SELECT X FROM A ORDER BY X"), (std::vector<std::string>{"1", "2", "3"}));
    // Holds both forms of an empty statement: a semicolon alone on its line and two in a row.
    machine->writeFile(u"C:\\work\\gaps.sql", "CREATE TABLE B(X);\r\n;\r\nINSERT INTO B VALUES(1);;INSERT INTO B VALUES(2);\r\n");
    ASSERT_TRUE(agent->restore(Q7String(u"C:\\work\\gaps.sql"), Q7String(u"C:\\work\\gaps.db")));
    agent->shutdown();
    DBConnectionSettings copy = settings;
    copy.database = Q7String(u"C:\\work\\gaps.db");
    SQLiteAgent restored;
    ASSERT_TRUE(restored.startup(0, copy, &maker, nullptr));
    EXPECT_EQ(column(restored, u"SELECT X FROM B ORDER BY X"), (std::vector<std::string>{"1", "2"}));
    restored.shutdown();
}

TEST_F(SQLiteAgentTest, AFullDatabaseMakesRoomByTrimmingTheOldestRows) {
    settings.maxPageCount = 32;  // KiB
    settings.deleteOldestRowsWhenFull = true;
    settings.rowsToDeleteWhenFull = 10;
    auto agent = start();
    run(*agent, u"CREATE TABLE T(ID INTEGER, NAME TEXT);");
    // Spares the wait for the disk at each of the 120 commits.
    run(*agent, u"PRAGMA synchronous=OFF;");
    // 120 rows of 1000 bytes are nearly four times what 32 KiB can hold, so room has to be made
    // again and again and not just once.
    for (int i = 0; i < 120; ++i) {
        Query q(Q7String(u"INSERT INTO T VALUES(?, ?);"));
        const int32_t id = i;
        const std::string name(1000, 'n');
        q.values.emplace_back(&id, 4, QueryValue::Int32);
        q.values.emplace_back(name.data(), static_cast<uint32_t>(name.size()), QueryValue::Text);
        ASSERT_TRUE(agent->executeDirectBlobQuery(q)) << i;
    }
    // The setting is in KiB while the engine counts pages, so both are compared in bytes: 32 *
    // 1024 = 32768, or eight pages of 4096.
    EXPECT_LE(agent->getPageCount() * agent->getPageSize(), 32 * 1024);
    // The limit raised for the trimming is set back.
    EXPECT_EQ(agent->getMaxPageCount() * agent->getPageSize(), 32 * 1024);
    const auto newest = column(*agent, u"SELECT max(ID) FROM T");
    const auto oldest = column(*agent, u"SELECT min(ID) FROM T");
    EXPECT_EQ(newest, std::vector<std::string>{"119"});
    // Row 0 was the first written; an oldest ID above 0 shows that trimming starts from that end,
    // while 119 shows the last insert was kept.
    EXPECT_GT(std::stoi(oldest[0]), 0);
    agent->shutdown();
}

TEST_F(SQLiteAgentTest, AnInterruptedCallbackQueryEndsWithCodeNine) {
    struct Rows : QueryCallback {
        void begin(int32_t) override {}
        void succeeded(int32_t) override {}
        void failed(int32_t) override {}
        void cancelled(int32_t) override {}
        // Runs on the worker's thread and always asks for more, so the endless query can be ended
        // only by the interrupt.
        bool onRow(int32_t, int32_t, const char* const*, const char* const*, const int32_t*) override {
            ++count;
            return true;
        }
        // Atomic because the worker counts while the test's thread polls.
        std::atomic<int> count{0};
    } rows;
    auto agent = start();
    QueryCallbackInfo info{0, &rows};
    std::atomic<bool> done{false};
    // Starts as true, so that the false expected below can only have come from the query.
    bool result = true;
    std::thread worker([&] {
        result = agent->executeCallbackQuery(
            Query(Q7String(u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT I FROM N;")),
            &info);
        done = true;
    });
    while (rows.count.load() < 10) std::this_thread::yield();
    // An interrupt affects only a statement that is running at that moment, so it is repeated
    // until the worker reports its end.
    while (!done) {
        agent->interrupt();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_FALSE(result);
    // 9 is the engine's SQLITE_INTERRUPT. A stop that was asked for is not logged as an error
    // either, as the missing file shows.
    EXPECT_EQ(agent->getLastErrorCode(), 9);
    EXPECT_FALSE(machine->exists(u"C:\\data\\sqlite_last_error.txt"));
    agent->shutdown();
}

TEST_F(SQLiteAgentTest, ExportEncryptsTheCopyAndTheWriteAheadJournalIsSetUp) {
    settings.useWAL = true;
    auto agent = start();
    Q7String mode;
    ASSERT_TRUE(agent->queryText(Q7String(u"PRAGMA journal_mode"), &mode));
    EXPECT_EQ(mode.str(), u"wal");
    run(*agent, u"CREATE TABLE S(X); INSERT INTO S VALUES('exported');");
    DBConnectionSettings target = exportTarget(u"C:\\data\\export.db");
    ASSERT_TRUE(agent->exportDatabase(target));
    // The copy is there now, and an export does not replace an existing file.
    EXPECT_FALSE(agent->exportDatabase(target));
    agent->shutdown();
    EXPECT_EQ(machine->readFile(u"C:\\data\\export.db").find("SQLite format 3"), std::string::npos);
    // A conversion would have used this name for its copy; the export leaves no such file behind.
    EXPECT_FALSE(machine->exists(u"C:\\data\\export.encrypt.db"));

    target.useWAL = false;
    SQLiteAgent reader;
    ASSERT_TRUE(reader.startup(0, target, &maker, nullptr));
    EXPECT_EQ(column(reader, u"SELECT X FROM S"), std::vector<std::string>{"exported"});
    reader.shutdown();
    EXPECT_TRUE(SQLiteAgent::conversionPath(Q7String(u"C:\\x\\data"), 1).isEmpty());
    // The mode's word goes in front of the extension, so data.db becomes data.decrypt.db. A name
    // without an extension gives an empty path.
    EXPECT_EQ(SQLiteAgent::conversionPath(Q7String(u"C:\\x\\data.db"), 2).str(), u"C:\\x\\data.decrypt.db");
}

namespace {

// A machine whose program is not elevated: it has no installation passphrase, so an encrypted
// file has only the keys its settings name.
class SQLiteWithoutPassphraseTest : public SQLiteAgentTest {
protected:
    void SetUp() override {
        SQLiteAgentTest::SetUp();
        // Dropped before the new one is built: a plain assignment would build the second machine
        // while the first still stood.
        machine.reset();
        machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").administrator(true, false).build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        // Called once the new machine stands, and again in TearDown, so that no secret is carried
        // from one machine to another.
        forgetDatabaseSecrets();
    }
    void TearDown() override { forgetDatabaseSecrets(); }

    // The names of the files in the folder of the database.
    std::set<std::string> dataFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\data")))
            names.insert(entry.path().filename().string());
        return names;
    }
};

}  // namespace

// An export into an encrypted copy writes the copy encrypted from its first page: to a path a
// conversion could not name its copy for, and, without any key, not at all. No plain copy of
// the rows is made or left on either way.
TEST_F(SQLiteWithoutPassphraseTest, AnEncryptedExportNeverWritesAPlainCopy) {
    auto agent = start();
    run(*agent, u"CREATE TABLE S(X); INSERT INTO S VALUES('row-in-clear');");
    DBConnectionSettings target = exportTarget(u"C:\\data\\export.bin");
    ASSERT_TRUE(agent->exportDatabase(target));
    DBConnectionSettings unkeyed = target;
    unkeyed.database = Q7String(u"C:\\data\\unkeyed.db");
    unkeyed.keys.clear();
    EXPECT_FALSE(agent->exportDatabase(unkeyed));
    agent->shutdown();
    // The exact set rules out unkeyed.db, a temporary copy and a marker left after the shutdown.
    EXPECT_EQ(dataFiles(), (std::set<std::string>{"export.bin", "store.db"}));
    const std::string exported = machine->readFile(u"C:\\data\\export.bin");
    EXPECT_EQ(exported.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(exported.find("row-in-clear"), std::string::npos);
    SQLiteAgent reader;
    ASSERT_TRUE(reader.startup(0, target, &maker, nullptr));
    EXPECT_EQ(column(reader, u"SELECT X FROM S"), std::vector<std::string>{"row-in-clear"});
    reader.shutdown();
}

// A recovery that finds an encrypted file and knows no key for it (none in the settings, no
// installation passphrase) fails: the file stays where and as it was, nothing is rebuilt from
// the dump in clear, and the dump, which holds the rows in clear, goes.
TEST_F(SQLiteWithoutPassphraseTest, ARecoveryWithoutAnyKeyFailsAndLeavesTheEncryptedFile) {
    settings.encrypted = true;
    settings.keys = {"the-only-key"};
    {
        auto agent = start();
        fillRows(*agent, 10);
        // What a recovery stopped while rebuilding leaves beside the file.
        ASSERT_TRUE(agent->dump(Q7String(u"C:\\data\\store.db.temp0.dbm")));
        agent->shutdown();
    }
    const std::string original = machine->readFile(u"C:\\data\\store.db");
    ASSERT_NE(original.rfind("SQLite format 3", 0), 0u);
    DBConnectionSettings unkeyed = settings;
    unkeyed.keys.clear();
    // The string is filled beforehand to show that a failed lookup empties it. A caller that went
    // on with the old content would use it as a key.
    std::string key = "left over";
    EXPECT_FALSE(SQLiteAgent::recoveryKey(unkeyed, &key));
    EXPECT_TRUE(key.empty());
    SQLiteAgent agent;
    // The dump beside the file makes this start a recovery, and the missing key makes that
    // recovery fail.
    EXPECT_FALSE(agent.startup(0, unkeyed, &maker, &observer));
    agent.shutdown();
    // Compared inside EXPECT_TRUE so that a mismatch does not print an encrypted file.
    EXPECT_TRUE(machine->readFile(u"C:\\data\\store.db") == original);
    EXPECT_EQ(dataFiles(), std::set<std::string>{"store.db"});
    // The key still opens it, with every row.
    auto reader = start();
    EXPECT_EQ(column(*reader, u"SELECT count(*) FROM T"), std::vector<std::string>{"10"});
    reader->shutdown();
}

TEST_F(SQLiteAgentTest, ADumpCutShortByACrashNeverReplacesTheDatabase) {
    {
        auto agent = start();
        fillRows(*agent, 10);
        agent->shutdown();
    }
    // What a recovery killed while dumping leaves behind.
    machine->writeFile(u"C:\\data\\store.db.temp0.dbm.part", "PRAGMA foreign_keys=OFF;\r\nBEGIN TRANSACTION;\r\n");
    auto agent = start();
    EXPECT_EQ(column(*agent, u"SELECT count(*) FROM T"), std::vector<std::string>{"10"});
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm.part"));
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
    agent->shutdown();
}

// A start without a connection is a failed start. The database's folder is not there: the
// entry goes beside the program.
TEST_F(SQLiteAgentTest, AFailedOpenLeavesTheAgentUnconnectedWithItsEntry) {
    // Zero names no way to open a file, neither for reading nor for writing, so the engine refuses
    // the open.
    settings.openFlags = 0;
    auto agent = start(false);
    EXPECT_EQ(agent->state, DBAgent::NotConnected);
    // Without a connection the queries for figures still answer: -1 for the page count and 0 for
    // the free bytes.
    EXPECT_EQ(agent->getPageCount(), -1);
    EXPECT_EQ(agent->getFreeSpaceBytes(), 0);
    EXPECT_NE(machine->readFile(u"C:\\Prog\\sqlite_last_error.txt").find("msg:[openDBImpl EXCEPTION: "),
              std::string::npos);
    agent->shutdown();
}

namespace {

// The table's name is joined into the SQL because a placeholder can stand for a value but not for
// a name. The id and the name are copied into the query, so the arguments need not outlive the
// call.
Query insertRow(int32_t id, const std::string& name, const char16_t* table = u"T") {
    Query q(Q7String(u"INSERT INTO ") + table + u" VALUES(?, ?);");
    q.values.emplace_back(&id, 4, QueryValue::Int32);
    q.values.emplace_back(name.data(), static_cast<uint32_t>(name.size()), QueryValue::Text);
    return q;
}

// Failures end as failures; the first ones, as many as given, are answered with a retry after
// the repair given.
class Verdicts : public DBCheckObserver {
public:
    // The count goes down before the repair runs: a repair that runs SQL and fails comes back into
    // this method and must not be granted the same retry. Once the retries are used up, 4 makes
    // the agent's call return false where Raise would throw.
    int32_t onError(int32_t, const Q7String&, const Query&) override {
        if (retries > 0) {
            --retries;
            if (repair) repair();
            return Retry;
        }
        return 4;
    }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
    int retries = 0;
    std::function<void()> repair;
};

// A reader that stops on its first row until released: its statement holds the file's read
// lock all that time.
class HeldReader : public QueryCallback {
public:
    void begin(int32_t) override {}
    void succeeded(int32_t) override {}
    void failed(int32_t) override {}
    void cancelled(int32_t) override {}
    // Runs on the reader's thread in the middle of its statement. It reports that it is holding,
    // then blocks there; once released, later rows pass straight through because the flag stays
    // set. The condition in the wait covers both a spurious wake-up and a release that came first.
    bool onRow(int32_t, int32_t, const char* const*, const char* const*, const int32_t*) override {
        std::unique_lock<std::mutex> lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        return true;
    }
    void waitUntilHolding() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return holding; });
    }
    // Has to come before the reader's thread is joined, since that thread cannot finish its query
    // until then.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    // Guards both flags, which the reader's thread and the test's thread read and write.
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
};

}  // namespace

// A bulk is one transaction: on a full database it is stored whole after trimming the oldest
// rows, or refused with nothing of it stored.
TEST_F(SQLiteAgentTest, ABulkOnAFullDatabaseIsStoredWholeOrNotAtAll) {
    struct Case {
        const char* what;
        bool trimming;
        int32_t bulkRows;
        bool stored;
    };
    // The sizes decide the outcomes: 8 rows of about 1000 bytes fit into 32 KiB once old rows are
    // gone, while 60 rows need nearly twice the whole file, whatever is trimmed.
    const std::vector<Case> cases = {
        {"room made by trimming the oldest rows", true, 8, true},
        {"larger than the whole file", true, 60, false},
        {"no trimming", false, 8, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a database of its own, so rows and limits of one do not reach the next.
        settings.database = withFormat(u"C:\\data\\full-%d.db", run++);
        settings.maxPageCount = 32;  // KiB
        settings.deleteOldestRowsWhenFull = c.trimming;
        settings.rowsToDeleteWhenFull = 10;
        auto agent = start();
        // Named with its class because the local counter run hides the helper.
        SQLiteAgentTest::run(*agent, u"CREATE TABLE T(ID INTEGER, NAME TEXT); PRAGMA synchronous=OFF;");
        const std::string name(1000, 'b');
        ::testing::internal::CaptureStdout();
        // Fills the file to its limit. With pages of 4096 bytes four rows fit on a page, so 24
        // rows take six; the schema page and the table's root make eight, which is 32 KiB.
        for (int32_t i = 0; i < 24; ++i) ASSERT_TRUE(agent->executeDirectBlobQuery(insertRow(i, name))) << i;
        std::vector<Query> bulk;
        // IDs from 1000 on tell the bulk's rows from the older ones, so the count below is either
        // the whole bulk or 0.
        for (int32_t i = 0; i < c.bulkRows; ++i) bulk.push_back(insertRow(1000 + i, name));
        EXPECT_EQ(agent->executeDirectBlobBulkQuery(bulk), c.stored);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(column(*agent, u"SELECT count(*) FROM T WHERE ID >= 1000"),
                  std::vector<std::string>{std::to_string(c.stored ? c.bulkRows : 0)});
        if (c.stored) {
            EXPECT_NE(column(*agent, u"SELECT min(ID) FROM T"), std::vector<std::string>{"0"});
        }
        if (!c.trimming) {
            // Without trimming the refused bulk must leave the 24 older rows as they were.
            EXPECT_EQ(column(*agent, u"SELECT count(*) FROM T"), std::vector<std::string>{"24"});
        }
        EXPECT_EQ(agent->getMaxPageCount() * agent->getPageSize(), 32 * 1024);
        agent->shutdown();
    }
}

// A commit that another connection's read lock holds off is refused, and nothing of the write
// stays behind to be committed or lost later.
TEST_F(SQLiteAgentTest, ACommitHeldOffByAReaderIsNeverReportedDone) {
    int run = 0;
    for (bool encrypted : {false, true}) {
        for (bool bulk : {false, true}) {
            SCOPED_TRACE(std::string(encrypted ? "encrypted " : "plain ") + (bulk ? "bulk" : "single"));
            settings.database = withFormat(u"C:\\data\\held-%d.db", run++);
            settings.encrypted = encrypted;
            settings.keys = encrypted ? std::vector<std::string>{"held-key"} : std::vector<std::string>{};
            auto writer = start();
            SQLiteAgentTest::run(*writer, u"CREATE TABLE T(ID INTEGER, NAME TEXT); INSERT INTO T VALUES(0, 'old');");
            // A second connection to the same file; its lock is what the writer runs into.
            auto reader = start();
            HeldReader held;
            QueryCallbackInfo info{0, &held};
            std::thread reading([&] { reader->executeCallbackQuery(Query(Q7String(u"SELECT ID FROM T;")), &info); });
            // The write must not begin before the reader has its lock, or it could commit with no
            // one in its way.
            held.waitUntilHolding();
            ::testing::internal::CaptureStdout();
            const bool written = bulk ? writer->executeDirectBlobBulkQuery({insertRow(1, "a"), insertRow(2, "b")})
                                      : writer->executeDirectBlobQuery(insertRow(1, "a"));
            const std::string printed = ::testing::internal::GetCapturedStdout();
            // The output was taken and the write has returned, so the reader may go on. It has to
            // be finished before the next write, which needs the lock gone.
            held.release();
            reading.join();
            EXPECT_FALSE(written);
            // With a rollback journal a writer may insert while another connection reads, but
            // needs the file to itself for the commit. So the failure belongs to the commit, not
            // to the insert.
            EXPECT_NE(printed.find("sqlite error commit : "), std::string::npos) << printed;
            // The next write commits only itself.
            EXPECT_TRUE(writer->executeDirectBlobQuery(insertRow(3, "c")));
            writer->shutdown();
            reader->shutdown();
            auto check = start();
            // Rows 1 and 2 must be missing. Had the refused transaction stayed open, the later
            // insert of row 3 would have committed them too.
            EXPECT_EQ(column(*check, u"SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"0", "3"}));
            check->shutdown();
        }
    }
}

// One thread writes pairs while another fails now and then on the same agent: the failure's
// rollback never reaches the other thread's transaction, so every pair reported is stored.
TEST_F(SQLiteAgentTest, AFailingWriterNeverRollsBackAnotherThreadsWrite) {
    // Grants no retries, so a failed write comes back as false and does not throw on the writer's
    // thread.
    Verdicts failing;
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, &failing));
    run(agent, u"CREATE TABLE T(ID INTEGER, NAME TEXT); CREATE TABLE S(ID INTEGER, NAME TEXT);");
    constexpr int32_t rounds = 150;
    // Each counter is written by one thread and read after both joins, so neither has to be
    // atomic.
    int32_t pairs = 0;
    int32_t singles = 0;
    ::testing::internal::CaptureStdout();
    std::thread pairWriter([&] {
        for (int32_t i = 0; i < rounds; ++i)
            if (agent.executeDirectBlobBulkQuery({insertRow(i, "first"), insertRow(i, "second")})) ++pairs;
    });
    std::thread failingWriter([&] {
        // Odd rounds write to S and even ones to a table that does not exist, so 75 of the 150
        // writes succeed and 75 end in a rollback.
        for (int32_t i = 0; i < rounds; ++i)
            if (agent.executeDirectBlobQuery(insertRow(i, "single", i % 2 ? u"S" : u"MISSING"))) ++singles;
    });
    pairWriter.join();
    failingWriter.join();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(pairs, rounds);
    EXPECT_EQ(singles, rounds / 2);
    EXPECT_EQ(column(agent, u"SELECT count(*) FROM T"), std::vector<std::string>{std::to_string(2 * pairs)});
    // Counts the IDs without exactly two rows. The total alone could look right while one pair was
    // torn and another row stored twice.
    EXPECT_EQ(column(agent, u"SELECT count(*) FROM (SELECT ID FROM T GROUP BY ID HAVING count(*) <> 2)"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(column(agent, u"SELECT count(*) FROM S"), std::vector<std::string>{std::to_string(singles)});
    agent.shutdown();
}

// A retry asked for inside a bulk runs the whole bulk again in one transaction, never the
// failed statement alone after the others were rolled back.
TEST_F(SQLiteAgentTest, ARetriedBulkRunsWholeOrFails) {
    struct Case {
        const char* what;
        bool repaired;
        bool result;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"the retry finds the clash gone", true, true, {"1", "2"}},
        {"the clash stays", false, false, {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.database = withFormat(u"C:\\data\\retry-%d.db", run++);
        Verdicts verdicts;
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, &verdicts));
        // The name is unique and already taken by row 9. The bulk's first insert therefore
        // succeeds and its second fails, when there is already something to roll back.
        SQLiteAgentTest::run(agent, u"CREATE TABLE T(ID INTEGER, NAME TEXT UNIQUE); INSERT INTO T VALUES(9, 'clash');");
        // Set after the startup and the setup, so the one retry is left for the bulk. Both cases
        // get it; without a repair the second attempt meets the same clash.
        verdicts.retries = 1;
        if (c.repaired)
            verdicts.repair = [&agent] { agent.executeDirectQuery(Query(Q7String(u"DELETE FROM T WHERE ID = 9;"))); };
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(agent.executeDirectBlobBulkQuery({insertRow(1, "one"), insertRow(2, "clash")}), c.result);
        ::testing::internal::GetCapturedStdout();
        // Leaves out the clashing row 9. Finding 1 and 2 means that the whole bulk ran again; a
        // retry of the failed statement alone would have stored only 2.
        EXPECT_EQ(column(agent, u"SELECT ID FROM T WHERE ID < 9 ORDER BY ID"), c.stored);
        agent.shutdown();
    }
}

TEST_F(SQLiteAgentTest, AHexPassphraseIsTheRawKey) {
    // The form is x'...' around 64 hex digits. Such a passphrase is taken as the 32 key bytes
    // themselves, without the PBKDF2 rounds, so decryptPage gets the raw bytes and an empty
    // passphrase.
    std::string hex = "x'";
    unsigned char raw[32];
    for (int i = 0; i < 32; ++i) {
        // Gives 32 different bytes from 3 to 31 * 7 + 3 = 220, so none is cut off and a swapped or
        // repeated byte would show.
        raw[i] = static_cast<unsigned char>(i * 7 + 3);
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", raw[i]);
        hex += digits;
    }
    hex += "'";
    settings.encrypted = true;
    settings.keys = {hex};
    {
        auto agent = start();
        run(*agent, u"CREATE TABLE S(TXT TEXT); INSERT INTO S VALUES('raw-key-row');");
        agent->shutdown();
    }
    const std::string file = machine->readFile(u"C:\\data\\store.db");
    EXPECT_EQ(decryptPage(file, 0, "", raw)[16], 0x04);
    EXPECT_TRUE(contains(decryptPage(file, 1, "", raw), "raw-key-row"));
}

TEST_F(SQLiteAgentTest, EngineFileNamesAreWindowsPathsOfTheMachine) {
    // The last name, /tmp/..., is placed on the machine's C: drive, where its folder has to exist
    // for the open to succeed.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\tmp", nullptr));
    // The process ID keeps the name apart from other runs, so a file found in the host's /tmp
    // would have to come from this one.
    const std::string name = "/tmp/sqlite-agent-escape-" + std::to_string(GetCurrentProcessId()) + ".db";
    for (const std::string& path : {std::string("C:\\work\\Raw.db"), std::string("raw2.db"), name}) {
        sqlite3* db = nullptr;
        // Opens through the engine directly and not through an agent, so it is the engine's own
        // file access that is tested.
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE A(X);", nullptr, nullptr, nullptr), SQLITE_OK) << path;
        sqlite3_close(db);
    }
    // Created as Raw.db and found as raw.db: the machine's file names ignore case.
    EXPECT_TRUE(machine->exists(u"C:\\work\\raw.db"));
    EXPECT_TRUE(machine->exists(u"C:\\work\\raw2.db"));
    // A host path beyond the machine is rooted on its drive, never the host's own folder.
    EXPECT_TRUE(machine->exists(u"C:" + std::u16string(name.begin(), name.end())));
    struct stat info;
    EXPECT_NE(::stat(name.c_str(), &info), 0);
}

namespace {

// The rows of a file as the sqlite3 shell reads them: one line per row with its type, its
// length in bytes and its bytes in hex.
std::string shellRows(const std::string& hostPath, const char* table) {
    // The type tells a text from a blob with the same bytes. The length is taken after a cast to
    // BLOB because length() of a text counts characters and stops at the first NUL. Error output
    // is joined in, so a failing shell shows up as a difference.
    const std::string command = "sqlite3 -batch '" + hostPath + "' \"SELECT ID, typeof(V), length(CAST(V AS BLOB)), " +
                                "hex(V) FROM " + table + " ORDER BY ID;\" 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// The same through the agent, for encrypted files.
std::vector<std::string> agentRows(SQLiteAgent& agent, const char16_t* table) {
    StringResultSet result;
    // Builds each row as one string in the shell's order, so that two agents' readings can be
    // compared as lists.
    const Q7String sql = Q7String(u"SELECT ID || '|' || typeof(V) || '|' || length(CAST(V AS BLOB)) || '|' || "
                                  u"hex(V) FROM ") + table + u" ORDER BY ID";
    EXPECT_TRUE(agent.executeDirectStringResultQuery(Query(sql), &result));
    std::vector<std::string> rows;
    for (const auto& row : result.rows) rows.push_back(row.empty() ? std::string() : row[0]);
    return rows;
}

// Values a dump must carry exactly: line ends past the engine's expression depth, NULs, CR LF
// pairs, non-ASCII text, a 10 MB text, and the other kinds.
void fillAwkwardValues(SQLiteAgent& agent) {
    // V has no declared type, so the engine applies no conversion and each value keeps the kind it
    // was bound with.
    ASSERT_TRUE(agent.executeDirectQuery(Query(Q7String(u"CREATE TABLE W(ID INTEGER PRIMARY KEY, V);"))));
    std::string lineEnds;
    for (int i = 0; i < 5000; ++i) lineEnds += "line\n";
    const std::string texts[] = {
        lineEnds,
        std::string("before\0after\0", 13),
        "one\r\ntwo\r\n\r\nthree;\r\n",
        "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 'quoted' \"double\"",
        std::string(10 * 1024 * 1024, 'x') + "\n;\nend",
        "",
    };
    // The six texts take IDs 1 to 6, the blob, the real and the integer 7 to 9, and the NULL 100.
    // That makes the ten rows the tests count on.
    int32_t id = 0;
    for (const std::string& text : texts) {
        Query insert(Q7String(u"INSERT INTO W VALUES(?, ?);"));
        ++id;
        insert.values.emplace_back(&id, 4, QueryValue::Int32);
        insert.values.emplace_back(text.data(), static_cast<uint32_t>(text.size()), QueryValue::Text);
        ASSERT_TRUE(agent.executeDirectBlobQuery(insert)) << id;
    }
    Query others(Q7String(u"INSERT INTO W VALUES(?, ?);"));
    const std::string blob("\0\n\r'x", 5);
    // 0.1 has no exact binary form, so a dump that wrote too few digits would change its bits. The
    // integer next to it needs all of 64 bits.
    const double real = 0.1;
    const int64_t big = -(1LL << 62);
    // Elements in braces are evaluated from left to right, so these are 7, 8 and 9.
    const int32_t ids[] = {++id, ++id, ++id};
    // One statement with two RowEnd markers stores three rows of different kinds.
    others.values.emplace_back(&ids[0], 4, QueryValue::Int32);
    others.values.emplace_back(blob.data(), static_cast<uint32_t>(blob.size()), QueryValue::Blob);
    others.values.emplace_back(nullptr, 0, QueryValue::RowEnd);
    others.values.emplace_back(&ids[1], 4, QueryValue::Int32);
    others.values.emplace_back(&real, 8, QueryValue::Float64);
    others.values.emplace_back(nullptr, 0, QueryValue::RowEnd);
    others.values.emplace_back(&ids[2], 4, QueryValue::Int32);
    others.values.emplace_back(&big, 8, QueryValue::Int64);
    ASSERT_TRUE(agent.executeDirectBlobQuery(others));
    ASSERT_TRUE(agent.executeDirectQuery(Query(Q7String(u"INSERT INTO W VALUES(100, NULL);"))));
}

}  // namespace

TEST_F(SQLiteAgentTest, ARecoveryRebuildsEveryValueAsTheShellReadsTheOriginal) {
    {
        auto agent = start();
        fillAwkwardValues(*agent);
        // The dump itself is SQL the shell runs to the same rows, and only its owner reads it.
        ASSERT_TRUE(agent->dump(Q7String(u"C:\\work\\w.sql")));
        struct stat info;
        ASSERT_EQ(::stat(machine->hostPath(u"C:\\work\\w.sql").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        agent->shutdown();
    }
    const std::string original = shellRows(machine->hostPath(u"C:\\data\\store.db"), "W");
    // Hex output has no line breaks of its own, so each line end is one row.
    ASSERT_EQ(std::count(original.begin(), original.end(), '\n'), 10) << original.substr(0, 200);
    const std::string replayed = machine->hostPath(u"C:\\work\\replayed.db");
    // The shell replays the dump into a new file, which proves it is plain SQL and does not depend
    // on the agent's own restore.
    ASSERT_EQ(std::system(("sqlite3 -batch '" + replayed + "' '.read " + machine->hostPath(u"C:\\work\\w.sql") +
                           "' >/dev/null 2>&1").c_str()),
              0);
    EXPECT_TRUE(shellRows(replayed, "W") == original);

    // Makes the start rebuild a sound file, so any difference afterwards comes from the dump or
    // the replay and not from damage.
    settings.forceRecover = true;
    auto agent = start();
    EXPECT_TRUE(observer.recovered);
    agent->shutdown();
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.rebuild"));
    // Compared as a whole: a mismatch of 20 MB of hex is no message to print.
    EXPECT_TRUE(shellRows(machine->hostPath(u"C:\\data\\store.db"), "W") == original);
}

// Whatever the conversion mode, a recovered encrypted file is rebuilt encrypted with its key.
class SQLiteEncryptedRecoveryTest : public SQLiteAgentTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SQLiteEncryptedRecoveryTest, TheRebuiltFileIsEncryptedWithTheSameKeyAndTheSameRows) {
    settings.encrypted = true;
    // The file is written below with the second of these keys, so the recovery has to find out
    // which one opens it instead of taking the first.
    settings.keys = {"primary-key", "fallback-key"};
    settings.encryptionConversion = GetParam();
    // Written with the fallback key, which the recovery must keep.
    DBConnectionSettings writer = settings;
    writer.keys = {"fallback-key"};
    // The file is always written in mode 1; the test's parameter applies only to the start that
    // recovers.
    writer.encryptionConversion = 1;
    std::vector<std::string> before;
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, writer, &maker, nullptr));
        fillAwkwardValues(agent);
        before = agentRows(agent, u"W");
        agent.shutdown();
    }
    ASSERT_EQ(before.size(), 10u);
    settings.forceRecover = true;
    auto agent = start();
    EXPECT_TRUE(observer.recovered);
    EXPECT_TRUE(settings.encrypted);
    EXPECT_TRUE(agentRows(*agent, u"W") == before);
    agent->shutdown();
    // Neither the rebuilt file nor the one set aside may begin with the plain header.
    for (const char16_t* file : {u"C:\\data\\store.db", u"C:\\data\\store.db.recovered.bak"})
        EXPECT_NE(machine->readFile(file).rfind("SQLite format 3", 0), 0u);
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.rebuild"));
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));

    // This reader knows the fallback key alone. Its success shows that the rebuild kept that key
    // and did not move to the primary one.
    SQLiteAgent reader;
    writer.forceRecover = false;
    ASSERT_TRUE(reader.startup(0, writer, &maker, nullptr));
    EXPECT_TRUE(agentRows(reader, u"W") == before);
    reader.shutdown();
}

// Mode 2 is left out because it turns the file into a plain one.
INSTANTIATE_TEST_SUITE_P(ConversionModes, SQLiteEncryptedRecoveryTest, ::testing::Values(0, 1));

// A dump that cannot be replayed whole fails the recovery: the database stays where and as it
// was, nothing rebuilt is left, and the entry names the statement's place, not its values.
class SQLiteFailedRecoveryTest : public SQLiteAgentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SQLiteFailedRecoveryTest, TheOriginalStaysAndTheEntryHoldsNoRowData) {
    settings.encrypted = GetParam();
    {
        auto agent = start();
        run(*agent, u"CREATE TABLE C(X INTEGER, SECRET TEXT);");
        for (int i = 0; i < 10; ++i)
            run(*agent, (Q7String(u"INSERT INTO C VALUES(") + withFormat(u"%d", i) + u", 'secret-row-text');").c_str());
        // A check the stored rows break: the rebuild refuses them.
        run(*agent, u"PRAGMA writable_schema=ON;");
        // With writable_schema on, the table's definition can be changed without its rows being
        // tested against it. The file stays readable, but X values of 5 and more can no longer be
        // inserted into a new table made from that definition.
        run(*agent, u"UPDATE sqlite_master SET sql='CREATE TABLE C(X INTEGER CHECK(X<5), SECRET TEXT)' WHERE name='C';");
        agent->shutdown();
    }
    const std::string original = machine->readFile(u"C:\\data\\store.db");
    settings.forceRecover = true;
    // The returned agent is destroyed at the end of this line, before the files are read.
    start(false);
    EXPECT_EQ(observer.recoveries, 1);
    EXPECT_FALSE(observer.recovered);
    EXPECT_TRUE(machine->readFile(u"C:\\data\\store.db") == original);
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.rebuild"));
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
    const std::string log = machine->readFile(u"C:\\data\\sqlite_restore_error.txt");
    EXPECT_NE(log.find("msg:[restore: line error. statement 9 at byte "), std::string::npos) << log;
    EXPECT_NE(log.find("CHECK constraint failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    // This is "secret" in hex, the form in which a dump carries text, so the values must not be in
    // the entry in that form either.
    EXPECT_EQ(log.find("736563726574"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, SQLiteFailedRecoveryTest, ::testing::Bool());
