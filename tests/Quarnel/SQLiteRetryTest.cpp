// A statement tried again runs again only what did not take effect: a write on a full database
// stores each row once and trims only what it needs of the rows that were there before it, and
// a callback query never delivers a row twice.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QuarnelTestSupport.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;
using Morv::testing::limitToTheFile;
using Morv::testing::number;
using Morv::testing::run;

namespace {

const char16_t* const database = u"C:\\data\\store.db";

// Answers every error with the verdict it is given; counts the errors.
class VerdictObserver : public DBCheckObserver {
public:
    int32_t onError(int32_t, const Q7String&, const Query&) override {
        ++errors;
        if (onEach) onEach();
        return errors <= retries ? Retry : afterRetries;
    }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
    int errors = 0;
    int retries = 0;
    int32_t afterRetries = Raise;
    std::function<void()> onEach;
};

class SQLiteRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").folder(u"C:\\data").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.database = Q7String(database);
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }

    // Starts the agent with the observer on a database of its own made by the script.
    void startFresh(SQLiteAgent& agent, VerdictObserver& observer, const char16_t* script) {
        settings.database = withFormat(u"C:\\data\\fresh-%d.db", made++);
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        run(agent, script);
    }
    // The observer's first call creates table U, which the statement it is asked about lacks.
    static void createMissingTableAtFirstError(VerdictObserver& observer, sqlite3* other) {
        observer.onEach = [&observer, other] {
            if (observer.errors == 1) {
                EXPECT_EQ(Morv::testing::runScript(other, Q7String(u"CREATE TABLE U(ID);")), "");
            }
        };
    }
    // A database of its own whose full file gives up its oldest rows by ID, two at a time.
    void trimmingDatabase(const char16_t* name) {
        settings.database = Q7String(u"C:\\data\\") + name + withFormat(u"-%d.db", made++);
        settings.deleteOldestRowsWhenFull = true;
        settings.rowsToDeleteWhenFull = 2;
        settings.oldestRowOrderColumn = Q7String(u"ID");
    }
    // A second connection to the database, outside the agent.
    sqlite3* otherConnection() const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(utf8(settings.database).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        return db;
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    QueryMaker maker{0};
    int made = 0;
};

using Morv::testing::HeardRows;
using Morv::testing::insertBlobRows;
using Morv::testing::writeInForm;
using Morv::testing::WriteForm;
using enum Morv::testing::WriteForm;

}  // namespace

// Sixty older rows fill the database to its limit; a statement of several rows then needs the
// room of some of them. Through both entry points, the rows are stored once each and only
// about as many older rows go as the write needs; a write larger than the whole file fails and
// keeps every older row. Each write runs in a child with a deadline: a retry that never ends
// fails the test instead of hanging it.
TEST_F(SQLiteRetryTest, AWriteOnAFullDatabaseStoresEachRowOnceAndTrimsOnlyWhatItNeeds) {
    enum Entry { Blob, WithoutTransaction, Direct, DirectInItsTransaction };
    struct Case {
        const char* what;
        Entry entry;
        int32_t rows;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"in a transaction", Blob, 10, true},
        {"without a transaction", WithoutTransaction, 10, true},
        {"a direct statement", Direct, 10, true},
        {"in a transaction, larger than the file", Blob, 100, false},
        {"without a transaction, larger than the file", WithoutTransaction, 100, false},
        {"a direct statement, larger than the file", Direct, 100, false},
        {"a direct statement in the text's transaction, larger than the file", DirectInItsTransaction, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trimmingDatabase(u"full");
        {
            SQLiteAgent agent;
            ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
            run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); PRAGMA synchronous=OFF;");
            ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 60)));
            agent.shutdown();
        }
        const int exit = Morv::testing::exitCodeInChild(
            [&] {
                SQLiteAgent agent;
                if (!agent.startup(0, settings, &maker, nullptr)) return 2;
                if (!limitToTheFile(agent)) return 3;
                const Query write = insertBlobRows(1000, c.rows);
                // The same rows as one statement of a text.
                const Q7String direct = withFormat(
                    u"INSERT INTO T(ID, DATA) WITH RECURSIVE N(I) AS (SELECT 1000 UNION ALL SELECT I + 1 FROM N "
                    u"WHERE I < %d) SELECT I, zeroblob(3000) FROM N;",
                    static_cast<int>(1000 + c.rows - 1));
                // A text's space check commits its own trimming before the text runs; here the
                // trimming after the refusal alone is looked at.
                if (c.entry == Direct || c.entry == DirectInItsTransaction) agent.trimCountdown = 1;
                bool ok = false;
                try {
                    switch (c.entry) {
                    case Blob:
                        ok = agent.executeDirectBlobQuery(write);
                        break;
                    case WithoutTransaction:
                        ok = agent.executeDirectBlobQueryWithoutTransaction(write);
                        break;
                    case Direct:
                        ok = agent.executeDirectQuery(Query(direct));
                        break;
                    case DirectInItsTransaction:
                        ok = agent.executeDirectQuery(Query(Q7String(u"BEGIN; ") + direct + u" COMMIT;"));
                        break;
                    }
                } catch (...) {
                    // The error observer's "SQLITE ERROR" when no observer is set.
                    ok = false;
                }
                agent.shutdown();
                return ok ? 0 : 1;
            },
            120);
        EXPECT_EQ(exit, c.stored ? 0 : 1);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        const int64_t older = number(agent, u"SELECT count(*) FROM T WHERE ID < 1000");
        if (c.stored) {
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID >= 1000"), c.rows);
            EXPECT_EQ(number(agent, u"SELECT min(ID) FROM T WHERE ID >= 1000"), 1000);
            EXPECT_EQ(number(agent, u"SELECT max(ID) FROM T"), 1000 + c.rows - 1);
            // Ten rows of one page each need about ten pages; the trimming goes by twos.
            EXPECT_GE(older, 60 - c.rows - 6);
            EXPECT_LT(older, 60);
            // The oldest went first.
            EXPECT_EQ(number(agent, u"SELECT max(ID) FROM T WHERE ID < 1000"), 60);
        } else {
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID >= 1000"), 0);
            EXPECT_EQ(older, 60);
        }
        agent.shutdown();
    }
}

// The space check that runs before every 101st statement finds the database near its limit in
// the middle of a bulk: it trims only rows that were there before the bulk, never the rows the
// bulk's earlier statements stored, which the bulk then reports stored.
TEST_F(SQLiteRetryTest, ASpaceCheckInTheMiddleOfABulkKeepsTheBulksRows) {
    settings.deleteOldestRowsWhenFull = true;
    settings.rowsToDeleteWhenFull = 10;
    settings.oldestRowOrderColumn = Q7String(u"ID");
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE F(DATA BLOB);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 90) "
               u"INSERT INTO F SELECT randomblob(3000) FROM N;");
    ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 2)));
    // Three pages of room: below the check's threshold, and room enough for the bulk.
    agent.maxPageCount = static_cast<uint64_t>((agent.getPageCount() + 3) * agent.getPageSize() / 1024);
    ASSERT_TRUE(agent.setMaxPageCount(agent.maxPageCount));
    // The bulk's second statement is the 101st since the last check.
    agent.trimCountdown = 1;
    Query small(Q7String(u"INSERT INTO T(ID, DATA) VALUES(?, 'x');"));
    for (int32_t id = 1000; id < 1005; ++id) {
        if (id > 1000) small.values.emplace_back(nullptr, 0, QueryValue::RowEnd);
        small.values.emplace_back(&id, 4, QueryValue::Int32);
    }
    Query last(Q7String(u"INSERT INTO T(ID, DATA) VALUES(2000, 'y');"));
    ::testing::internal::CaptureStdout();
    const bool stored = agent.executeDirectBlobBulkQuery({small, last});
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stored);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID >= 1000"), 6);
    agent.shutdown();
}

// Inside a transaction the caller opened, a statement that finds the database full is not run
// again on its own: the failure rolls the caller's transaction back and is reported.
TEST_F(SQLiteRetryTest, AFullDatabaseInsideTheCallersTransactionFailsTheStatement) {
    settings.deleteOldestRowsWhenFull = true;
    settings.rowsToDeleteWhenFull = 2;
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
    ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 20)));
    agent.maxPageCount = static_cast<uint64_t>(agent.getPageCount() * agent.getPageSize() / 1024);
    ASSERT_TRUE(agent.setMaxPageCount(agent.maxPageCount));
    run(agent, u"BEGIN;");
    run(agent, u"DELETE FROM T WHERE ID = 20;");
    EXPECT_FALSE(agent.executeDirectBlobQueryWithoutTransaction(insertBlobRows(1000, 5)));
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID >= 1000"), 0);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T"), 20);
    agent.shutdown();
}

// A callback query whose second statement is refused after the first delivered its rows: a
// write lock another connection holds for a while, or an error the observer asks to retry.
// Each row is heard once; the refused statement alone runs again when it delivered nothing,
// and a statement that delivered rows is never run again.
TEST_F(SQLiteRetryTest, ACallbackQueryNeverHearsARowTwice) {
    struct Case {
        const char* what;
        const char16_t* text;
        bool writeLock;      // another connection holds the write lock for 600 ms
        int retries;         // retries the observer asks for
        bool repair;         // the observer's first call creates the missing table
        int refuseAt;        // the callback refuses this row
        bool strings;        // through the text-result query instead of a callback
        bool result;
        std::vector<std::string> heard;
        int64_t inserted;
    };
    const std::vector<Case> cases = {
        {"write lock held", u"SELECT ID FROM T WHERE ID < 10 ORDER BY ID; INSERT INTO T VALUES (99);", true, 0, false,
         0, false, true, {"1", "2", "3"}, 1},
        {"observer's retry after a repair", u"SELECT ID FROM T WHERE ID < 10 ORDER BY ID; INSERT INTO U VALUES (99);",
         false, 3, true, 0, false, true, {"1", "2", "3"}, 1},
        {"observer's retry of a statement that delivered rows", u"SELECT ID FROM T ORDER BY ID; INSERT INTO T VALUES (99);",
         false, 3, false, 2, false, false, {"1", "2"}, 0},
        {"text result, write lock held", u"SELECT ID FROM T WHERE ID < 10 ORDER BY ID; INSERT INTO T VALUES (99);", true,
         0, false, 0, true, true, {"1", "2", "3"}, 1},
        {"text result, observer's retry after a repair",
         u"SELECT ID FROM T WHERE ID < 10 ORDER BY ID; INSERT INTO U VALUES (99);", false, 3, true, 0, true, true,
         {"1", "2", "3"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerdictObserver observer;
        SQLiteAgent agent;
        startFresh(agent, observer, u"CREATE TABLE T(ID INTEGER); INSERT INTO T VALUES (1), (2), (3), (50);");
        sqlite3* other = otherConnection();
        observer.retries = c.retries;
        if (c.repair) createMissingTableAtFirstError(observer, other);
        std::thread holder;
        if (c.writeLock) {
            ASSERT_EQ(Morv::testing::runScript(other, Q7String(u"BEGIN IMMEDIATE; INSERT INTO T VALUES (60);")), "") << sqlite3_errmsg(other);
            holder = std::thread([other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                // The agent's write waits holding its read lock; the commit waits for that lock
                // to go, as a program with a busy timeout does (the engine answers the agent busy
                // rather than let both wait).
                sqlite3_busy_timeout(other, 30000);
                EXPECT_EQ(Morv::testing::runScript(other, Q7String(u"COMMIT;")), "");
            });
        }
        HeardRows rows;
        rows.refuseAt = c.refuseAt;
        QueryCallbackInfo info{0, &rows};
        bool result = false;
        try {
            if (c.strings) {
                StringResultSet strings;
                result = agent.executeDirectStringResultQuery(Query(Q7String(c.text)), &strings);
                for (const std::vector<std::string>& row : strings.rows) rows.heard.push_back(row.at(0));
            } else {
                result = agent.executeCallbackQuery(Query(Q7String(c.text)), &info);
            }
        } catch (const std::exception&) {
            result = false;
        }
        if (holder.joinable()) holder.join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rows.heard, c.heard);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 99") +
                      (c.repair ? number(agent, u"SELECT count(*) FROM U WHERE ID = 99") : 0),
                  c.inserted);
        sqlite3_close(other);
        agent.shutdown();
    }
}

// A script whose later statement is refused and tried again at the observer's word: what the
// script committed before it stays as it is, a transaction of the script itself runs again
// from its BEGIN, and a statement in the caller's transaction that could not be prepared runs
// again in it, which keeps what the script stored there (as every query form does; the lock of
// the caller's transaction keeps other programs out, so the observer mends the cause on the
// agent's own connection).
TEST_F(SQLiteRetryTest, AScriptTriedAgainStoresEachRowOnce) {
    struct Case {
        const char* what;
        bool callersTransaction;
        const char16_t* text;
        bool result;
        int64_t stored;  // rows of T with ID 1
        bool table;      // through the result-table query, which cannot go on from the refused statement
    };
    const std::vector<Case> cases = {
        {"statements on their own", false, u"INSERT INTO T VALUES (1); INSERT INTO U VALUES (2);", true, 1, false},
        {"the script's transaction", false, u"BEGIN; INSERT INTO T VALUES (1); INSERT INTO U VALUES (2); COMMIT;", true,
         1, false},
        {"the caller's transaction", true, u"INSERT INTO T VALUES (1); INSERT INTO U VALUES (2);", true, 1, false},
        {"a result table after a write", false, u"INSERT INTO T VALUES (1); SELECT ID FROM U;", false, 1, true},
        {"a result table of reads only", false, u"SELECT ID FROM T; SELECT ID FROM U;", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerdictObserver observer;
        SQLiteAgent agent;
        startFresh(agent, observer, u"CREATE TABLE T(ID INTEGER);");
        sqlite3* other = otherConnection();
        observer.retries = 1;
        createMissingTableAtFirstError(observer, c.callersTransaction ? agent.connection : other);
        if (c.callersTransaction) run(agent, u"BEGIN;");
        bool result = false;
        ResultTable table;
        try {
            result = c.table ? agent.executeDirectResultPointerQuery(Query(Q7String(c.text)), &table)
                             : agent.executeDirectQuery(Query(Q7String(c.text)));
        } catch (const std::exception&) {
            result = false;
        }
        if (table.table != nullptr) sqlite3_free_table(table.table);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(observer.errors, 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1"), c.stored);
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), c.callersTransaction ? 0 : 1);
        if (c.callersTransaction) run(agent, u"ROLLBACK;");
        sqlite3_close(other);
        agent.shutdown();
    }
}

namespace {

// Another program's write: its own connection on a thread of its own, which commits one row
// (ID 200) once it is told to. It waits for locks up to 30 s, so that it gives up only where
// someone holds the database for good.
class OtherWriter {
public:
    explicit OtherWriter(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
        sqlite3_busy_timeout(db, 30000);
        thread = std::thread([this] {
            wait([this] { return told; });
            const bool began = Morv::testing::runScript(db, Q7String(u"BEGIN IMMEDIATE; INSERT INTO T VALUES (200);")) == "";
            set(&written);
            const bool ok = began && Morv::testing::runScript(db, Q7String(u"COMMIT;")) == "";
            if (!ok) Morv::testing::runScript(db, Q7String(u"ROLLBACK;"));
            committedOk = ok;
            set(&committed);
        });
    }
    ~OtherWriter() {
        tell();
        if (thread.joinable()) thread.join();
        sqlite3_close(db);
    }
    // Starts the write and waits until it is committed (the write-ahead log lets it commit
    // beside a reader) or, where a reader holds it off, until it waits to commit.
    void writeNow(bool wal) {
        tell();
        if (wal)
            wait([this] { return committed; });
        else
            wait([this] { return written; });
    }
    bool finish() {
        tell();
        if (thread.joinable()) thread.join();
        return committedOk;
    }

    sqlite3* db = nullptr;

private:
    void tell() { set(&told); }
    void set(bool* flag) {
        std::lock_guard<std::mutex> hold(lock);
        *flag = true;
        changed.notify_all();
    }
    template <typename Condition>
    void wait(Condition condition) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::seconds(30), condition);
    }
    std::mutex lock;
    std::condition_variable changed;
    bool told = false;
    bool written = false;
    bool committed = false;
    bool committedOk = false;
    std::thread thread;
};

// Answers every error with a retry: the retries must end all the same.
class AlwaysRetry : public DBCheckObserver {
public:
    int32_t onError(int32_t, const Q7String&, const Query&) override { return Retry; }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
};

struct Trigger {
    OtherWriter* other;
    bool wal;
    bool fired;
};

// Runs the other program's commit when the agent's connection begins the statement writing
// row 100: after the read before it, before the write.
int commitBeforeTheWrite(unsigned, void* context, void*, void* sql) {
    auto* trigger = static_cast<Trigger*>(context);
    if (!trigger->fired && std::string(static_cast<const char*>(sql)).find("VALUES (100)") != std::string::npos) {
        trigger->fired = true;
        trigger->other->writeNow(trigger->wal);
    }
    return 0;
}

}  // namespace

// A read and then a write while another program commits between them, with and without the
// write-ahead log, through every query form: in the text's own transaction, in the caller's,
// and as a lone statement. Each ends within the bound of its busy waits, even with an observer
// that asks for a retry of everything; the other program's commit goes through; row 100 is
// stored once when the call answers true, and not at all when it fails.
TEST_F(SQLiteRetryTest, AReadThenAWriteBesideAnotherProgramsCommitEndsWithinTheBusyBound) {
    enum Form { Direct, Callback, Strings, Blob, CallersStrings, CallersBlob, CallersDirect, Lone, LoneBlob };
    struct Case {
        const char* what;
        Form form;
        bool stored;  // the expected answer
    };
    const std::vector<Case> cases = {
        {"the text's transaction, direct", Direct, true},
        {"the text's transaction, callback (rows already heard)", Callback, false},
        {"the text's transaction, text result (rows already heard)", Strings, false},
        {"the blob's own transaction", Blob, true},
        {"the caller's transaction, text result", CallersStrings, false},
        {"the caller's transaction, blob", CallersBlob, false},
        {"the caller's transaction, direct", CallersDirect, false},
        {"a lone statement", Lone, true},
        {"a lone blob", LoneBlob, true},
    };
    const char16_t* const ownText = u"BEGIN; SELECT ID FROM T; INSERT INTO T VALUES (100); COMMIT;";
    for (const bool wal : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wal ? ", write-ahead log" : ", rollback journal"));
            settings.database = withFormat(u"C:\\data\\busy-%d.db", made++);
            settings.useWAL = wal;
            const auto started = std::chrono::steady_clock::now();
            const int exit = Morv::testing::exitCodeInChild(
                [&] {
                    AlwaysRetry observer;
                    SQLiteAgent agent;
                    if (!agent.startup(0, settings, &maker, &observer)) return 10;
                    if (!agent.executeDirectQuery(Query(Q7String(u"CREATE TABLE T(ID INTEGER); INSERT INTO T VALUES (1), (2);"))))
                        return 11;
                    OtherWriter other(utf8(settings.database));
                    if (other.db == nullptr) return 12;
                    Trigger trigger{&other, wal, false};
                    sqlite3_trace_v2(agent.connection, SQLITE_TRACE_STMT, &commitBeforeTheWrite, &trigger);
                    const Query write(Q7String(u"INSERT INTO T VALUES (100);"));
                    HeardRows rows;
                    QueryCallbackInfo info{0, &rows};
                    StringResultSet strings;
                    bool ok = false;
                    const bool callers = c.form == CallersStrings || c.form == CallersBlob || c.form == CallersDirect;
                    try {
                        if (callers) {
                            if (!agent.executeDirectQuery(Query(Q7String(u"BEGIN;")))) return 13;
                            if (!agent.executeDirectStringResultQuery(Query(Q7String(u"SELECT ID FROM T;")), &strings))
                                return 14;
                        }
                        switch (c.form) {
                        case Direct:
                            ok = agent.executeDirectQuery(Query(Q7String(ownText)));
                            break;
                        case Callback:
                            ok = agent.executeCallbackQuery(Query(Q7String(ownText)), &info);
                            break;
                        case Strings:
                            ok = agent.executeDirectStringResultQuery(Query(Q7String(ownText)), &strings);
                            break;
                        case Blob:
                        case CallersBlob:
                        case LoneBlob:
                            ok = agent.executeDirectBlobQuery(write);
                            break;
                        case CallersStrings:
                            ok = agent.executeDirectStringResultQuery(write, &strings);
                            break;
                        case CallersDirect:
                        case Lone:
                            ok = agent.executeDirectQuery(write);
                            break;
                        }
                    } catch (...) {
                        ok = false;
                    }
                    sqlite3_trace_v2(agent.connection, 0, nullptr, nullptr);
                    // The caller ends its transaction, whatever became of the write.
                    if (callers && sqlite3_get_autocommit(agent.connection) == 0) {
                        try {
                            agent.executeDirectQuery(Query(Q7String(u"COMMIT;")));
                        } catch (...) {
                        }
                    }
                    if (!trigger.fired) return 15;
                    if (!other.finish()) return 16;
                    agent.shutdown();
                    return ok ? 1 : 0;
                },
                90);
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
            ASSERT_TRUE(exit == 0 || exit == 1) << "exit " << exit;
            EXPECT_EQ(exit == 1, c.stored);
            // Fifty busy waits of 200 ms, with room for a loaded machine.
            EXPECT_LT(seconds, 40);
            SQLiteAgent agent;
            settings.useWAL = false;
            ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 100"), exit == 1 ? 1 : 0);
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 200"), 1);
            agent.shutdown();
        }
    }
}

// A blob write and a bulk inside a transaction the caller opened run in it: what they store
// commits with the caller's COMMIT. On a full database they fail, take back only themselves,
// and leave what the caller stored before them to its COMMIT.
TEST_F(SQLiteRetryTest, ABlobWriteInTheCallersTransactionKeepsThatTransaction) {
    struct Case {
        const char* what;
        bool bulk;
        bool full;
    };
    const std::vector<Case> cases = {
        {"blob", false, false}, {"bulk", true, false}, {"blob, full", false, true}, {"bulk, full", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.database = withFormat(u"C:\\data\\callers-%d.db", made++);
        settings.deleteOldestRowsWhenFull = true;
        settings.rowsToDeleteWhenFull = 2;
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE C(ID INTEGER);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 20)));
        if (c.full) {
            agent.maxPageCount = static_cast<uint64_t>(agent.getPageCount() * agent.getPageSize() / 1024);
            ASSERT_TRUE(agent.setMaxPageCount(agent.maxPageCount));
        }
        run(agent, u"BEGIN;");
        // The caller's own row, in a page that is there already.
        run(agent, u"DELETE FROM T WHERE ID = 20; INSERT INTO C VALUES (7);");
        const Query write = insertBlobRows(1000, c.full ? 10 : 2);
        bool ok = false;
        try {
            ok = c.bulk ? agent.executeDirectBlobBulkQuery({write}) : agent.executeDirectBlobQuery(write);
        } catch (const std::exception&) {
            ok = false;
        }
        EXPECT_EQ(ok, !c.full);
        // The caller's transaction is still open, and its COMMIT stores what it holds.
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 0);
        run(agent, u"COMMIT;");
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C WHERE ID = 7"), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 20"), 0);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID >= 1000"), c.full ? 0 : 2);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID < 1000"), 19);
        agent.shutdown();
    }
}

// A text of several statements on a full database, where a later statement needs room after an
// earlier one stored its row, the oldest by the order column: the trimming never deletes what
// the same call stored. The earlier row stays; the later statement, which could only fit by
// giving up that row, fails. A text whose earlier statements stored nothing trims and stores.
TEST_F(SQLiteRetryTest, ATrimNeverDeletesARowTheSameTextStored) {
    struct Case {
        const char* what;
        const char16_t* text;
        bool result;
        int64_t first;  // rows of ID 0 afterwards
        int64_t later;  // rows of ID 1000 afterwards
    };
    const std::vector<Case> cases = {
        {"statements on their own",
         u"INSERT INTO T VALUES (0, zeroblob(3000)); INSERT INTO T VALUES (1000, zeroblob(3000));", false, 1, 0},
        {"a transaction of the text after a stored statement",
         u"INSERT INTO T VALUES (0, zeroblob(3000)); BEGIN; INSERT INTO T VALUES (1000, zeroblob(3000)); COMMIT;", false,
         1, 0},
        {"two transactions of the text",
         u"BEGIN; INSERT INTO T VALUES (0, zeroblob(3000)); COMMIT; BEGIN; INSERT INTO T VALUES (1000, zeroblob(3000)); "
         u"COMMIT;",
         false, 1, 0},
        {"a savepoint of the text after a stored statement",
         u"SAVEPOINT s; INSERT INTO T VALUES (0, zeroblob(3000)); RELEASE s; INSERT INTO T VALUES (1000, zeroblob(3000));",
         false, 1, 0},
        {"WITH ... INSERT after a stored statement, a trailing comment",
         u"INSERT INTO T VALUES (0, zeroblob(3000));; WITH v(a) AS (SELECT 1000) INSERT INTO T SELECT a, zeroblob(3000) "
         u"FROM v; -- done",
         false, 1, 0},
        {"a read before the write", u"SELECT count(*) FROM T; INSERT INTO T VALUES (1000, zeroblob(3000));", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trimmingDatabase(u"stored");
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 20)));
        ASSERT_TRUE(limitToTheFile(agent));
        // Room for one row: the first write fits, the second does not.
        run(agent, u"DELETE FROM T WHERE ID = 20;");
        agent.trimCountdown = 1;
        bool result = false;
        ::testing::internal::CaptureStdout();
        try {
            result = agent.executeDirectQuery(Query(Q7String(c.text)));
        } catch (...) {
            result = false;
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 0"), c.first);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), c.later);
        if (!c.result) {
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID BETWEEN 1 AND 19"), 19);
        }
        agent.shutdown();
    }
}

// A write in a transaction the caller opened, which the engine ends whole (a trigger's
// RAISE(ROLLBACK)), with an observer that asks for a retry and takes the trigger away: the
// caller's transaction and its rows are gone, so every query form fails and none runs the write
// again in a transaction of its own that would make the caller think its rows were kept.
TEST_F(SQLiteRetryTest, AWriteThatEndsTheCallersTransactionFailsWithoutRunningAgain) {
    struct Case {
        const char* what;
        WriteForm form;
    };
    const std::vector<Case> cases = {{"blob", Blob},         {"bulk", Bulk},         {"direct", Direct},
                                     {"text result", Strings}, {"callback", Callback}, {"result table", Table}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerdictObserver observer;
        SQLiteAgent agent;
        startFresh(agent, observer,
                   u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE C(ID INTEGER);"
                   u"CREATE TRIGGER R BEFORE INSERT ON T WHEN NEW.ID = 1000 BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;");
        sqlite3* other = otherConnection();
        observer.retries = 1;
        observer.onEach = [&observer, other] {
            if (observer.errors == 1) {
                EXPECT_EQ(Morv::testing::runScript(other, Q7String(u"DROP TRIGGER R;")), "");
            }
        };
        run(agent, u"BEGIN;");
        run(agent, u"INSERT INTO C VALUES (7);");
        const Query write = insertBlobRows(1000, 1);
        const Query text(Q7String(u"INSERT INTO T VALUES (1000, 'x');"));
        bool ok = true;
        ::testing::internal::CaptureStdout();
        try {
            ok = writeInForm(agent, c.form, write, text);
        } catch (...) {
            ok = false;
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok);
        EXPECT_EQ(observer.errors, 1);
        // No transaction is left open for the caller to commit, and nothing was stored in one
        // the caller did not open.
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), 0);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 0);
        sqlite3_close(other);
        agent.shutdown();
    }
}

// A typed query in the caller's transaction whose statement cannot be prepared until the
// observer mends the cause: it runs again in that transaction, which keeps the caller's rows.
TEST_F(SQLiteRetryTest, ATypedQueryTriedAgainStaysInTheCallersTransaction) {
    VerdictObserver observer;
    SQLiteAgent agent;
    startFresh(agent, observer, u"CREATE TABLE C(ID INTEGER);");
    observer.retries = 1;
    observer.onEach = [&agent] {
        EXPECT_EQ(Morv::testing::runScript(agent.connection, Q7String(u"CREATE TABLE U(ID); INSERT INTO U VALUES ('five');")), "");
    };
    run(agent, u"BEGIN;");
    run(agent, u"INSERT INTO C VALUES (7);");
    DBResultSet result;
    const bool ok = agent.executeDirectTypeResultQuery(Query(Q7String(u"SELECT ID FROM U;")), &result);
    EXPECT_TRUE(ok);
    EXPECT_EQ(observer.errors, 1);
    ASSERT_NE(result.first(), nullptr);
    EXPECT_EQ(result.first()->stringAt(0), Q7String(u"five"));
    EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 0);
    run(agent, u"COMMIT;");
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM C WHERE ID = 7"), 1);
    agent.shutdown();
}

// A failure that ends the caller's transaction (a trigger's RAISE(ROLLBACK)), or a text that
// cannot begin inside it, with an observer that passes every failure over: the caller's rows
// are gone, so no query form answers true, and neither does the caller's COMMIT that follows.
TEST_F(SQLiteRetryTest, APassedOverFailureThatEndsTheCallersTransactionIsNoSuccess) {
    struct Case {
        const char* what;
        WriteForm form;
        const char16_t* text;
    };
    const char16_t* const refused = u"INSERT INTO T VALUES (1000, 'x');";
    const std::vector<Case> cases = {
        {"blob", Blob, refused},
        {"bulk", Bulk, refused},
        {"direct", Direct, refused},
        {"direct, trailing comment", Direct, u"INSERT INTO T VALUES (1000, 'x'); -- last\n;;"},
        {"direct, WITH", Direct, u"WITH v(a) AS (SELECT 1000) INSERT INTO T SELECT a, 'x' FROM v;"},
        {"direct, a savepoint of the text", Direct, u"SAVEPOINT s; INSERT INTO T VALUES (1000, 'x'); RELEASE s;"},
        {"text result", Strings, refused},
        {"callback", Callback, refused},
        {"result table", Table, refused},
        {"typed", Typed, refused},
        {"a transaction text", Transaction, u"INSERT INTO C VALUES (8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerdictObserver observer;
        SQLiteAgent agent;
        startFresh(agent, observer,
                   u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE C(ID INTEGER);"
                   u"CREATE TRIGGER R BEFORE INSERT ON T WHEN NEW.ID = 1000 BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;");
        // Every failure from here on is passed over.
        observer.afterRetries = DBCheckObserver::Absorb;
        run(agent, u"BEGIN;");
        run(agent, u"INSERT INTO C VALUES (7);");
        const Query write = insertBlobRows(1000, 1);
        const Query text{Q7String(c.text)};
        ::testing::internal::CaptureStdout();
        const bool ok = writeInForm(agent, c.form, write, text);
        const bool committed = agent.executeDirectQuery(Query(Q7String(u"COMMIT;")));
        ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(committed);
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), 0);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 0);
        agent.shutdown();
    }
}

// Rows a text stored by a statement the engine does not count as changes (a table made from a
// SELECT) are rows of the same call too: a later write of the text on the full database never
// trims them, on its own or in a transaction of the text.
TEST_F(SQLiteRetryTest, ATrimNeverDeletesRowsOfATableTheSameTextMade) {
    const std::vector<const char16_t*> writes = {
        u"INSERT INTO X VALUES (1000, zeroblob(7000));",
        u"BEGIN; INSERT INTO X VALUES (1000, zeroblob(7000)); COMMIT;",
    };
    for (const char16_t* write : writes) {
        SCOPED_TRACE(utf8(Q7String(write)));
        trimmingDatabase(u"made");
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 20)));
        ASSERT_TRUE(limitToTheFile(agent));
        run(agent, u"DELETE FROM T WHERE ID > 16;");  // room for the new table, not for the write after it
        agent.trimCountdown = 1;
        bool result = false;
        ::testing::internal::CaptureStdout();
        try {
            result = agent.executeDirectQuery(
                Query(Q7String(u"CREATE TABLE X AS SELECT ID, DATA FROM T WHERE ID <= 3; ") + Q7String(write)));
        } catch (...) {
            result = false;
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(result);
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM X WHERE ID <= 3"), 3);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM X WHERE ID = 1000"), 0);
        agent.shutdown();
    }
}

// A write refused for want of room, with no trimming configured and an observer that passes
// every failure over: it stored nothing, so no query form answers true.
TEST_F(SQLiteRetryTest, APassedOverWriteOnAFullDatabaseIsNoSuccess) {
    const std::vector<std::pair<const char*, WriteForm>> forms = {{"blob", Blob},         {"bulk", Bulk},
                                                             {"direct", Direct},     {"text result", Strings},
                                                             {"callback", Callback}, {"result table", Table},
                                                             {"typed", Typed}};
    for (const auto& [what, form] : forms) {
        SCOPED_TRACE(what);
        VerdictObserver observer;
        observer.afterRetries = DBCheckObserver::Absorb;
        SQLiteAgent agent;
        startFresh(agent, observer, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(insertBlobRows(1, 5)));
        ASSERT_TRUE(limitToTheFile(agent));
        const Query text(Q7String(u"INSERT INTO T VALUES (1000, zeroblob(3000));"));
        ::testing::internal::CaptureStdout();
        const bool ok = writeInForm(agent, form, insertBlobRows(1000, 1), text);
        ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), 0);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T"), 5);
        agent.shutdown();
    }
}
