/*
 * Drives a DBManager with one to two SQLite databases on a simulated machine, from initialize
 * through the query calls to finalize. Queries are addressed by index and go to the agent of that
 * database. The tests follow the return value, the rows stored, and the count of a change
 * listener, which rises on successful writes. Callback queries take another path, through the
 * manager's executer thread, and are followed through the Outcomes they report. The final test
 * fills a database to its page limit and checks that the answer of a write agrees with what is in
 * the file.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "QuarnelTestSupport.h"
#include "Quarnel/DBManager.h"
#include "Quarnel/MariaDBAgent.h"
#include "Quarnel/ODBCAgent.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using wsi::testkit::MachineBuilder;

namespace {

// Hands out one shared maker for type 0 and null for other types. The maker is a member, so
// callers get a pointer they do not own and that lasts as long as the factory.
class PlainFactory : public QueryMakerFactory {
public:
    QueryMaker* createQueryMaker(int32_t dbType, const Q7String&) override {
        // Counted before the type is looked at, so refused types count as well.
        ++requests;
        return dbType == 0 ? &maker : nullptr;
    }
    QueryMaker maker{0};
    int requests = 0;
};

// The smallest manager: every database gets the SQLite dialect.
class PlainManager : public DBManager {
public:
    // Finalizing here lets the manager shut down while the factory member still exists. The base
    // destructor runs only after the members of this class are gone.
    ~PlainManager() override { finalize(); }
    void createQueryMakerFactory() override {
        // Counts calls, not factories: the pointer is set once and kept when the manager asks
        // again.
        ++factoryCalls;
        if (queryMakerFactory == nullptr) queryMakerFactory = &factory;
    }
    uint32_t pending() const { return executer.pendingCount(); }
    PlainFactory factory;
    int factoryCalls = 0;
};

class Changes : public DBChangeListener {
public:
    void databaseChanged() override { ++count; }
    // Atomic, so a notification may come from whichever thread ran the write.
    std::atomic<int> count{0};
};

// Statement failures are failures, not exceptions.
class FailingObserver : public DBCheckObserver {
public:
    // Gives the same verdict for every error. The last test uses 4 as failed and 0 as passed over.
    int32_t onError(int32_t, const Q7String&, const Query&) override { return 4; }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
};

// Keeps the outcomes of callback queries as text such as "ok:1", with the index after the colon.
// One object can serve several queries, since entries are added under a lock and in order.
class Outcomes : public QueryCallback {
public:
    void begin(int32_t) override {}
    void succeeded(int32_t index) override { add("ok", index); }
    void failed(int32_t index) override { add("failed", index); }
    void cancelled(int32_t index) override { add("cancelled", index); }
    bool onRow(int32_t, int32_t, const char* const* values, const char* const*, const int32_t*) override {
        std::lock_guard<std::mutex> guard(mutex);
        // Only the first column is kept, and a null value is stored as the text NULL.
        rows.push_back(values[0] ? values[0] : "NULL");
        return true;
    }
    // Both lists grow under one lock, so threads[i] is the thread that reported all[i].
    void add(const char* what, int32_t index) {
        std::lock_guard<std::mutex> guard(mutex);
        all.push_back(std::string(what) + ":" + std::to_string(index));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> guard(mutex);
        return all;
    }
    std::mutex mutex;
    std::vector<std::string> all;
    std::vector<std::string> rows;
    std::vector<std::thread::id> threads;
};

class DBManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\data").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\data"));
        // Two settings are always prepared; start decides how many of them are used. A test may
        // change them before it calls start.
        for (int i = 0; i < 2; ++i) {
            settings[i].dbType = 0;
            settings[i].database = Q7String(i == 0 ? u"C:\\data\\first.db" : u"C:\\data\\second.db");
            settings[i].openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        }
    }
    void TearDown() override {
        // The manager goes first, because closing its databases needs the file system of the
        // machine.
        manager.reset();
        machine.reset();
    }

    // The manager exists before this call, so a test can set its change listener first and also
    // see what the start itself does.
    bool start(int32_t count = 2, bool executer = true, DBCheckObserver* observer = nullptr) {
        return manager->initialize(count, settings, observer, Q7String(), Q7String(), Q7String(), executer);
    }

    // Returns the first column of each row. A query that fails is reported as a test failure here
    // and gives an empty list, which a caller expecting no rows would otherwise take for success.
    std::vector<std::string> column(int32_t index, const char16_t* sql) {
        StringResultSet result;
        EXPECT_TRUE(manager->executeDirectStringResultQuery(index, Query(Q7String(sql)), &result));
        std::vector<std::string> values;
        for (const auto& row : result.rows) values.push_back(row.empty() ? std::string() : row[0]);
        return values;
    }

    // Rows of a database read with a connection of its own (the Windows path, through the
    // machine's SQLite file system), after the manager let it go.
    std::vector<std::string> rowsOnDisk(const char16_t* path, const char* sql) {
        sqlite3* db = nullptr;
        std::vector<std::string> values;
        // SQLite takes the path as UTF-8. Opened read-only, a missing file is an error instead of
        // being created empty.
        EXPECT_EQ(sqlite3_open_v2(Morv::testing::utf8(Q7String(path)).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // A lambda that captures nothing converts to the plain function pointer SQLite wants, so
        // the vector travels through the void pointer. Returning 0 lets the next row come.
        sqlite3_exec(
            db, sql,
            [](void* out, int, char** v, char**) {
                static_cast<std::vector<std::string>*>(out)->push_back(v[0] ? v[0] : "NULL");
                return 0;
            },
            &values, nullptr);
        sqlite3_close(db);
        return values;
    }

    // Declared before the manager and therefore destroyed after it, the same order as in TearDown.
    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings[2];
    std::unique_ptr<PlainManager> manager = std::make_unique<PlainManager>();
};

TEST_F(DBManagerTest, OneAgentPerDatabaseRunsEveryKindOfQuery) {
    Changes changes;
    manager->setChangeListener(&changes);
    ASSERT_TRUE(start());
    ASSERT_TRUE(manager->isInitialised());
    ASSERT_NE(manager->agentAt(0), nullptr);
    ASSERT_NE(manager->agentAt(1), nullptr);
    EXPECT_NE(manager->agentAt(0), manager->agentAt(1));
    EXPECT_EQ(manager->getQueryMaker(0), &manager->factory.maker);
    // One request for each database, made during the start; the getQueryMaker call above added
    // none.
    EXPECT_EQ(manager->factory.requests, 2);

    ASSERT_TRUE(manager->executeQuery(0, Query(Q7String(u"CREATE TABLE T(ID INTEGER, NAME TEXT, DATA BLOB);"))));
    ASSERT_TRUE(manager->executeQuery(1, Query(Q7String(u"CREATE TABLE U(ID INTEGER);"))));
    EXPECT_EQ(changes.count, 2);
    // Each index reaches its own file.
    EXPECT_TRUE(column(1, u"SELECT name FROM sqlite_master WHERE name = 'T';").empty());

    EXPECT_TRUE(manager->executeTransactionQuery(0, Query(Q7String(u"INSERT INTO T VALUES(1, 'one', NULL)"))));
    // The zero in front would end the data at once if it were handled as a C string anywhere on
    // the way.
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    Query blob(Q7String(u"INSERT INTO T VALUES(2, 'two', ?);"));
    blob.values.emplace_back(bytes, 4, QueryValue::Blob);
    EXPECT_TRUE(manager->executeDirectBlobQuery(0, blob));
    Query loose(Q7String(u"INSERT INTO T VALUES(3, 'three', ?);"));
    loose.values.emplace_back(bytes, 2, QueryValue::Blob);
    EXPECT_TRUE(manager->executeDirectBlobQueryWithoutTransaction(0, loose));
    std::vector<Query> bulk;
    for (int32_t id = 4; id <= 6; ++id) {
        Query q(Q7String(u"INSERT INTO T VALUES(?, 'bulk', NULL);"));
        q.values.emplace_back(&id, 4, QueryValue::Int32);
        bulk.push_back(q);
    }
    EXPECT_TRUE(manager->executeDirectBlobBulkQuery(0, bulk));
    // Two CREATE TABLE calls, the transaction, the two blob calls and the bulk call make six. The
    // bulk call counts once although it holds three queries.
    EXPECT_EQ(changes.count, 6);
    // The SQLite agent has no prepared-parameter form.
    EXPECT_FALSE(manager->executeDirectParamQuery(0, bulk));
    // A refused call must not notify, so the count is still six.
    EXPECT_EQ(changes.count, 6);

    EXPECT_EQ(column(0, u"SELECT ID FROM T ORDER BY ID;"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    DBResultSet typed;
    ASSERT_TRUE(manager->executeDirectTypeResultQuery(0, Query(Q7String(u"SELECT DATA FROM T WHERE ID = 2;")), &typed));
    ASSERT_EQ(typed.records.size(), 1u);
    ASSERT_EQ(typed.records[0].dataAt(0)->kind, DBData::Blob);
    EXPECT_EQ(std::memcmp(typed.records[0].valueAt(0), bytes, 4), 0);
    ResultTable table;
    ASSERT_TRUE(manager->executeDirectResultPointerQuery(0, Query(Q7String(u"SELECT NAME FROM T WHERE ID = 3;")), &table));
    // The row count leaves out the heading: table[0] is the column name and table[1] the first
    // value.
    EXPECT_EQ(table.rowCount, 1);
    EXPECT_STREQ(table.table[1], "three");
    // The table was allocated by SQLite, belongs to the caller and has to be returned through
    // SQLite's own function.
    sqlite3_free_table(table.table);

    EXPECT_TRUE(manager->analyze(0));
    EXPECT_TRUE(manager->vacuum(1));
    EXPECT_GT(manager->getPageCount(0), 0);
    EXPECT_GT(manager->getMaxPageCount(0), 0);
    EXPECT_GE(manager->getFreeSpaceBytes(0), 0);
    // Nothing is running at this point. The interrupt must not linger and cancel the statement
    // that follows.
    manager->interrupt(0);
    EXPECT_TRUE(manager->executeQuery(0, Query(Q7String(u"DELETE FROM T WHERE ID = 6;"))));
}

TEST_F(DBManagerTest, EmptyTextsSucceedWithoutAnAgentOrANotification) {
    Changes changes;
    manager->setChangeListener(&changes);
    ASSERT_TRUE(start(1));
    const Query empty;
    // Index 7 has no agent, and with a real statement it would answer false. True for both shows
    // that the empty text is looked at before the index.
    for (int32_t index : {0, 7}) {
        EXPECT_TRUE(manager->executeQuery(index, empty));
        EXPECT_TRUE(manager->executeDirectBlobQuery(index, empty));
        EXPECT_TRUE(manager->executeDirectBlobQueryWithoutTransaction(index, empty));
        EXPECT_TRUE(manager->executeTransactionQuery(index, empty));
    }
    EXPECT_EQ(changes.count, 0);
}

TEST_F(DBManagerTest, TransactionScriptsCommitWholeOrNotAtAll) {
    FailingObserver observer;
    Changes changes;
    manager->setChangeListener(&changes);
    ASSERT_TRUE(start(1, true, &observer));
    ASSERT_TRUE(manager->executeQuery(0, Query(Q7String(u"CREATE TABLE T(ID INTEGER);"))));
    // Without and with a final ";": both run as one script.
    EXPECT_TRUE(manager->executeTransactionQuery(0, Query(Q7String(u"INSERT INTO T VALUES(1); INSERT INTO T VALUES(2)"))));
    EXPECT_TRUE(manager->executeTransactionQuery(0, Query(Q7String(u"INSERT INTO T VALUES(3);"))));
    // A statement that fails takes the whole script back.
    EXPECT_FALSE(manager->executeTransactionQuery(0, Query(Q7String(u"INSERT INTO T VALUES(4); INSERT INTO nowhere VALUES(5)"))));
    EXPECT_FALSE(manager->executeQuery(0, Query(Q7String(u"INSERT INTO nowhere VALUES(5);"))));
    EXPECT_EQ(column(0, u"SELECT ID FROM T ORDER BY ID;"), (std::vector<std::string>{"1", "2", "3"}));
    // The table and the two good scripts make three. Neither the failed calls nor the select are
    // counted.
    EXPECT_EQ(changes.count, 3);
    // The connection is usable after the rollback.
    EXPECT_TRUE(manager->executeTransactionQuery(0, Query(Q7String(u"INSERT INTO T VALUES(6)"))));
}

TEST_F(DBManagerTest, InitializingAgainKeepsTheFirstSettings) {
    ASSERT_TRUE(start(1));
    DBAgent* first = manager->agentAt(0);
    DBConnectionSettings other;
    // No agent exists for type 1, so the second call would fail if it looked at these settings.
    other.dbType = 1;
    EXPECT_TRUE(manager->initialize(1, &other, nullptr, Q7String(), Q7String(), Q7String(), true));
    EXPECT_EQ(manager->agentAt(0), first);
    EXPECT_EQ(manager->agentAt(0)->databasePath, Q7String(u"C:\\data\\first.db"));
    // The factory is asked for again by the second initialize, even though that call changes
    // nothing else.
    EXPECT_EQ(manager->factoryCalls, 2);
    // After finalize the same count starts again.
    manager->finalize();
    // The pointer held in first must not be used from here on, as finalize has let the agents go.
    EXPECT_EQ(manager->agentAt(0), nullptr);
    EXPECT_TRUE(start(1));
    // A different count than the kept one is refused rather than read past the array.
    manager->finalize();
    EXPECT_FALSE(start(2));
}

TEST_F(DBManagerTest, AnEngineWithoutAnAgentFailsTheWholeStart) {
    for (int32_t type : {1, -1, 9}) {
        SCOPED_TRACE(type);
        // Each type gets a new manager, so nothing is carried over from the failed start before.
        manager = std::make_unique<PlainManager>();
        // The first database stays valid. The start must still fail as a whole, and no agent may
        // remain at index 0 either.
        settings[1].dbType = type;
        EXPECT_FALSE(start());
        EXPECT_FALSE(manager->isInitialised());
        EXPECT_EQ(manager->agentAt(0), nullptr);
        EXPECT_EQ(manager->agentAt(1), nullptr);
        EXPECT_EQ(DBManager::createAgent(type), nullptr);
    }
    // createAgent gives the object to its caller, hence the unique_ptr.
    std::unique_ptr<DBAgent> sqlite(DBManager::createAgent(0));
    EXPECT_NE(dynamic_cast<SQLiteAgent*>(sqlite.get()), nullptr);
    std::unique_ptr<DBAgent> odbc(DBManager::createAgent(2));
    EXPECT_NE(dynamic_cast<ODBCAgent*>(odbc.get()), nullptr);
    // This machine has no client library for the MariaDB agent: it is made all the same.
    AssertionRecorder recorder;
    std::unique_ptr<DBAgent> maria(DBManager::createAgent(3));
    EXPECT_NE(dynamic_cast<MariaDBAgent*>(maria.get()), nullptr);
    // The missing library shows up as exactly one assertion report, while the agent is still
    // returned.
    EXPECT_EQ(recorder.reports().size(), 1u);
}

TEST_F(DBManagerTest, AnIndexWithoutAConnectedAgentAnswersFalseOrMinusOne) {
    for (bool started : {false, true}) {
        if (started) {
            ASSERT_TRUE(start(1));
        }
        // With one database started, 1 is the first index past the end, while -1 and 5 lie further
        // outside. In the round before the start no index has an agent.
        for (int32_t index : {-1, 1, 5}) {
            const Query q(Q7String(u"SELECT 1;"));
            StringResultSet strings;
            DBResultSet typed;
            ResultTable table;
            EXPECT_FALSE(manager->executeQuery(index, q));
            EXPECT_FALSE(manager->executeDirectQuery(index, q));
            EXPECT_FALSE(manager->executeTransactionQuery(index, q));
            EXPECT_FALSE(manager->executeDirectStringResultQuery(index, q, &strings));
            EXPECT_FALSE(manager->executeDirectTypeResultQuery(index, q, &typed));
            EXPECT_FALSE(manager->executeDirectResultPointerQuery(index, q, &table));
            EXPECT_FALSE(manager->executeDirectBlobQuery(index, q));
            EXPECT_FALSE(manager->executeDirectBlobBulkQuery(index, {q}));
            EXPECT_FALSE(manager->analyze(index));
            EXPECT_FALSE(manager->vacuum(index));
            EXPECT_EQ(manager->getFreeSpaceBytes(index), -1);
            EXPECT_EQ(manager->getPageCount(index), -1);
            EXPECT_EQ(manager->getMaxPageCount(index), -1);
            EXPECT_EQ(manager->getQueryMaker(index), nullptr);
            // Has no answer to check; it only has to return without an agent to reach.
            manager->interrupt(index);
        }
    }
}

TEST_F(DBManagerTest, MissingResultSetsAreReportedAsProgrammingErrors) {
    AssertionRecorder recorder;
    ASSERT_TRUE(start(1));
    const Query q(Q7String(u"SELECT 1;"));
    // Index and query are valid in these three calls, so the null result is the only reason for
    // the false answer.
    EXPECT_FALSE(manager->executeDirectStringResultQuery(0, q, nullptr));
    EXPECT_FALSE(manager->executeDirectTypeResultQuery(0, q, nullptr));
    EXPECT_FALSE(manager->executeDirectResultPointerQuery(0, q, nullptr));
    const auto reports = recorder.reports();
    // The reports are read by position below, so the count has to be right first.
    ASSERT_EQ(reports.size(), 3u);
    Morv::testing::expectReport(reports[0], u"stringResultSet != 0", u"executeDirectStringResultQuery",
                                u"Morv::DBManager::executeDirectStringResultQuery", u"Quarnel\\DBManager", 272);
    Morv::testing::expectReport(reports[1], u"dbResultSet != 0", u"executeDirectTypeResultQuery",
                                u"Morv::DBManager::executeDirectTypeResultQuery", u"Quarnel\\DBManager", 278);
    Morv::testing::expectReport(reports[2], u"resultPointer != 0", u"executeDirectResultPointerQuery",
                                u"Morv::DBManager::executeDirectResultPointerQuery", u"Quarnel\\DBManager", 284);
}

TEST_F(DBManagerTest, CallbackQueriesRunLaterOnTheExecuterThread) {
    FailingObserver observer;
    ASSERT_TRUE(start(2, true, &observer));
    // Both statements run from one text, so the table has its row before the callback query is
    // queued.
    ASSERT_TRUE(manager->executeQuery(1, Query(Q7String(u"CREATE TABLE U(ID INTEGER); INSERT INTO U VALUES(42);"))));
    Outcomes outcomes;
    EXPECT_TRUE(manager->executeCallbackQuery(1, Query(Q7String(u"SELECT ID FROM U;")), &outcomes));
    // Fails on the executer's thread. The call itself answers true, because it only says that the
    // query was queued.
    EXPECT_TRUE(manager->executeCallbackQuery(1, Query(Q7String(u"SELECT nothing FROM nowhere;")), &outcomes));
    while (outcomes.snapshot().size() < 2) std::this_thread::yield();
    EXPECT_EQ(outcomes.snapshot(), (std::vector<std::string>{"ok:1", "failed:1"}));
    // Read without the lock, which is fine only because both outcomes are in and no further query
    // is queued.
    EXPECT_EQ(outcomes.rows, (std::vector<std::string>{"42"}));
    EXPECT_NE(outcomes.threads[0], std::this_thread::get_id());
}

// A query that nothing would ever run is refused at once: a bad index, a null callback, or
// an executer that was not started. Nothing is queued and no callback is told anything.
TEST_F(DBManagerTest, CallbackQueriesThatCannotRunAreRefused) {
    struct Case {
        const char* what;
        bool executer;
        int32_t index;
        bool withCallback;
    };
    // Each case has a single thing wrong, so the refusal can be put down to it.
    const std::vector<Case> cases = {
        {"index past the last", true, 3, true},
        {"negative index", true, -1, true},
        {"no callback", true, 0, false},
        {"executer not started", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssertionRecorder recorder;
        manager = std::make_unique<PlainManager>();
        ASSERT_TRUE(start(1, c.executer));
        Outcomes outcomes;
        EXPECT_FALSE(manager->executeCallbackQuery(c.index, Query(Q7String(u"SELECT 1;")),
                                                   c.withCallback ? &outcomes : nullptr));
        EXPECT_EQ(manager->pending(), 0u);
        // A refusal here is an ordinary answer, unlike the null result sets above, which raise
        // assertions.
        EXPECT_TRUE(recorder.reports().empty());
        // Finalize ends the executer first, so a callback that came late would already be in the
        // outcomes when they are checked.
        manager->finalize();
        EXPECT_TRUE(outcomes.snapshot().empty());
    }
}

// Shutdown waits for no queued query: one that has begun ends with its outcome, the rest are
// dropped without any callback, so every outcome matches a row on disk.
TEST_F(DBManagerTest, FinalizeDropsTheQueriesStillQueued) {
    for (bool executer : {false, true}) {
        SCOPED_TRACE(executer);
        manager = std::make_unique<PlainManager>();
        // The table from the round before would make the CREATE below fail. The deletion has to
        // follow the new manager, because replacing the old one closes the file.
        deleteFile(Q7String(u"C:\\data\\first.db"));
        ASSERT_TRUE(start(1, executer));
        ASSERT_TRUE(manager->executeQuery(0, Query(Q7String(u"CREATE TABLE T(ID INTEGER);"))));
        Outcomes outcomes;
        constexpr int count = 60;
        for (int i = 0; i < count; ++i) {
            const Q7String insert = withFormat(u"INSERT INTO T VALUES(%d);", i);
            // Without the executer's thread nothing would ever run the query.
            ASSERT_EQ(manager->executeCallbackQuery(0, Query(insert), &outcomes), executer);
        }
        manager->finalize();
        const auto ended = outcomes.snapshot();
        // How many queries got through depends on timing, from none to all 60. Comparing with a
        // list of equal length that holds nothing but "ok:0" rules out failed and cancelled
        // entries without fixing the number.
        EXPECT_EQ(ended, std::vector<std::string>(ended.size(), "ok:0"));
        if (!executer) {
            EXPECT_TRUE(ended.empty());
        }
        // Every reported success must be a row: with 17 outcomes the count has to be 17. This also
        // shows that a dropped query left nothing behind.
        EXPECT_EQ(rowsOnDisk(u"C:\\data\\first.db", "SELECT count(*) FROM T;"),
                  (std::vector<std::string>{std::to_string(ended.size())}));
    }
}

// An open that throws and a recovery that cannot dump leave the agent unconnected: the
// manager's start fails, and no operation reaches the agent.
TEST_F(DBManagerTest, AnAgentLeftUnconnectedFailsTheStart) {
    settings[0].openFlags = 0;
    EXPECT_FALSE(start(1, false));
    EXPECT_EQ(manager->getPageCount(0), -1);
    Outcomes outcomes;
    EXPECT_FALSE(manager->executeCallbackQuery(0, Query(Q7String(u"SELECT 1;")), &outcomes));
    // Destroying a manager whose start failed has to work too, so it is done here explicitly.
    manager.reset();
}

}  // namespace


// Sixty older rows fill the database to its limit. A write through each of the manager's
// entry points, with an observer that fails errors and one that passes them over: a write that
// fits once older rows go is stored, whole, after the trim; one larger than the file answers
// false and keeps every older row. No write that stored nothing answers true.
TEST_F(DBManagerTest, AWriteOnAFullDatabaseIsStoredAfterATrimOrAnsweredFalse) {
    enum Entry { Direct, Transaction, Blob, Bulk, WithoutTransaction };
    const std::vector<std::pair<Entry, const char*>> entries = {{Direct, "direct"},
                                                                 {Transaction, "transaction text"},
                                                                 {Blob, "blob"},
                                                                 {Bulk, "bulk"},
                                                                 {WithoutTransaction, "blob without a transaction"}};
    // Numbers the files. Five entry points, two verdicts and two sizes make 20 rounds, each with a
    // database of its own from full-0.db to full-19.db.
    int made = 0;
    for (const auto& [entry, what] : entries) {
        for (const int32_t verdict : {4, 0}) {
            // Ten rows fit once some older ones are gone. A hundred do not fit even in the space
            // of all sixty.
            for (const int32_t rows : {10, 100}) {
                SCOPED_TRACE(std::string(what) + (verdict == 0 ? ", passed over" : ", failed") + ", " +
                             std::to_string(rows) + " rows");
                settings[0].database = withFormat(u"C:\\data\\full-%d.db", made++);
                settings[0].deleteOldestRowsWhenFull = true;
                settings[0].rowsToDeleteWhenFull = 2;
                settings[0].oldestRowOrderColumn = Q7String(u"ID");
                // The setting counts in units of 1024 bytes, as the calculation further down
                // shows, so this allows 256 MB, far more than the sixty rows need.
                settings[0].maxPageCount = 262144;
                manager = std::make_unique<PlainManager>();
                ASSERT_TRUE(start(1, false));
                ASSERT_TRUE(manager->executeQuery(
                    0, Query(Q7String(u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); PRAGMA synchronous=OFF;"))));
                ASSERT_TRUE(manager->executeDirectBlobQuery(0, Morv::testing::insertBlobRows(1, 60)));
                // Both figures are read while the filling manager is still open and are used once
                // it has been replaced.
                const uint64_t pages = std::stoull(column(0, u"PRAGMA page_count").at(0));
                const uint64_t pageSize = std::stoull(column(0, u"PRAGMA page_size").at(0));
                // Closes the filled database before the child process opens it. The new manager is
                // not started until the child has ended.
                manager = std::make_unique<PlainManager>();
                // The limit is where the file ends now: not one more page.
                settings[0].maxPageCount = pages * pageSize / 1024;
                // The write runs in a child process that answers through its exit code: 1 for a
                // write that answered true, 0 for false and 10 when the database could not be
                // opened.
                const int exit = Morv::testing::exitCodeInChild(
                    [&] {
                        Morv::testing::VerdictObserver observer(verdict);
                        PlainManager writer;
                        if (!writer.initialize(1, settings, &observer, Q7String(), Q7String(), Q7String(), false))
                            return 10;
                        // Used by the first two entry points. The recursive part counts from 1000
                        // to 1000 + rows - 1, so ten rows get the ids 1000 to 1009, each with a
                        // blob of 3000 bytes. Ids from 1000 up mark the new rows, while the older
                        // ones are 1 to 60.
                        const Q7String text = withFormat(
                            u"INSERT INTO T(ID, DATA) WITH RECURSIVE N(I) AS (SELECT 1000 UNION ALL SELECT I + 1 "
                            u"FROM N WHERE I < %d) SELECT I, zeroblob(3000) FROM N;",
                            static_cast<int>(1000 + rows - 1));
                        bool ok = false;
                        switch (entry) {
                        case Direct:
                            ok = writer.executeQuery(0, Query(text));
                            break;
                        case Transaction:
                            ok = writer.executeTransactionQuery(0, Query(text));
                            break;
                        case Blob:
                            ok = writer.executeDirectBlobQuery(0, Morv::testing::insertBlobRows(1000, rows));
                            break;
                        case Bulk:
                            // The rows are split over two queries: with ten, ids 1000 to 1004 and
                            // then 1005 to 1009. A trim that comes in the second must not lose the
                            // first. Subtracting the half keeps the total right for an odd number
                            // too.
                            ok = writer.executeDirectBlobBulkQuery(
                                0, {Morv::testing::insertBlobRows(1000, rows / 2),
                                    Morv::testing::insertBlobRows(1000 + rows / 2, rows - rows / 2)});
                            break;
                        case WithoutTransaction:
                            ok = writer.executeDirectBlobQueryWithoutTransaction(0, Morv::testing::insertBlobRows(1000, rows));
                            break;
                        }
                        // Closes the database inside the child, so the parent opens a finished
                        // file.
                        writer.finalize();
                        return ok ? 1 : 0;
                    },
                    120);
                // Lets only the two real answers through. A failed start or a child that ended
                // some other way stops the test here, before it can be taken for an answer.
                ASSERT_TRUE(exit == 0 || exit == 1) << "exit " << exit;
                const bool stored = exit == 1;
                EXPECT_EQ(stored, rows == 10);
                // Lifts the limit again so that the checks read the file without running into it.
                settings[0].maxPageCount = 262144;
                ASSERT_TRUE(start(1, false));
                const int older = std::stoi(column(0, u"SELECT count(*) FROM T WHERE ID < 1000").at(0));
                const int newer = std::stoi(column(0, u"SELECT count(*) FROM T WHERE ID >= 1000").at(0));
                if (stored) {
                    EXPECT_EQ(newer, rows);
                    // Something had to be removed to make room, but more than half of the older
                    // rows must survive: the trim stops once the write fits and does not empty the
                    // table.
                    EXPECT_LT(older, 60);
                    EXPECT_GT(older, 30);
                    // The oldest went first.
                    EXPECT_EQ(column(0, u"SELECT max(ID) FROM T WHERE ID < 1000"), std::vector<std::string>{"60"});
                } else {
                    // Nothing of the large write may remain, and the older rows that a trim
                    // removed while trying have to be back, all sixty of them.
                    EXPECT_EQ(newer, 0);
                    EXPECT_EQ(older, 60);
                }
                // Closes this round's database before the settings are changed for the next one.
                manager = std::make_unique<PlainManager>();
            }
        }
    }
}
