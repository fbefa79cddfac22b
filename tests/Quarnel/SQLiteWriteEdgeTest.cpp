// Writes at the edges of the agent's rules: a full database whose trimming could reach the rows
// a statement works on, an attached database beside the agent's own, and a COMMIT the engine
// refuses while keeping the transaction open (a deferred foreign key).
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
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
using Morv::testing::writeInForm;
using Morv::testing::WriteForm;
using enum Morv::testing::WriteForm;

namespace {

class SQLiteWriteEdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").folder(u"C:\\data").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    // A database of its own; trimming, when asked, gives up the oldest rows by ID, two at a time.
    void freshDatabase(bool trims) {
        settings.database = withFormat(u"C:\\data\\edge-%d.db", made++);
        settings.deleteOldestRowsWhenFull = trims;
        settings.rowsToDeleteWhenFull = 2;
        settings.oldestRowOrderColumn = trims ? Q7String(u"ID") : Q7String();
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    QueryMaker maker{0};
    int made = 0;
};

bool runQuietly(const std::function<bool()>& call) {
    ::testing::internal::CaptureStdout();
    bool ok = false;
    try {
        ok = call();
    } catch (...) {
        ok = false;
    }
    ::testing::internal::GetCapturedStdout();
    return ok;
}

// A fresh agent whose T holds 20 rows ('kept 1' to 'kept 20'), with an empty A beside it to copy
// them into, on a database with no room left.
void startWithOldestRows(SQLiteAgent& agent, const DBConnectionSettings& settings, QueryMaker& maker,
                         const char16_t* schema, DBCheckObserver* observer = nullptr,
                         const char16_t* table = u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB)") {
    DBConnectionSettings copy = settings;
    ASSERT_TRUE(agent.startup(0, copy, &maker, observer));
    run(agent, table);
    run(agent, u"CREATE TABLE A(ID INTEGER, NAME TEXT);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
               u"INSERT INTO T(ID, NAME, DATA) SELECT I, 'kept ' || I, zeroblob(3000) FROM N;");
    run(agent, schema);
    ASSERT_TRUE(limitToTheFile(agent));
}

// Runs the queries together, as a bulk list or one after the other in the text's own transaction.
bool runTogether(SQLiteAgent& agent, const std::vector<Query>& list, bool bulk) {
    if (bulk) return runQuietly([&] { return agent.executeDirectBlobBulkQuery(list); });
    Query text(list[0].text);
    for (size_t i = 1; i < list.size(); ++i) {
        text.appendText(Q7String(u"; "));
        text.appendText(list[i].text);
    }
    return runQuietly([&] { return writeInForm(agent, Transaction, text, text); });
}

// The write of row 1000 stored with the copy of the two oldest rows into A, or neither; and the
// two oldest rows kept, in T or in their copies.
void expectTheCopyKept(SQLiteAgent& agent, bool ok) {
    EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM A"), ok ? 2 : 0);
    EXPECT_GE(number(agent, u"SELECT count(*) FROM (SELECT NAME FROM T UNION ALL SELECT NAME FROM A) "
                            u"WHERE NAME IN ('kept 1', 'kept 2')"),
              2);
}

}  // namespace

// A full database whose oldest rows are the very rows the refused statement reads, named in its
// text or not (a view, a trigger, a subquery reading no column, a full-text index over them), or
// rows of another table that go with them: making room must not take away the rows it reads. A write that stored nothing is no success, and the rows it was to read are kept, in
// their copies or in themselves.
TEST_F(SQLiteWriteEdgeTest, AWriteReadingTheOldestRowsOnAFullDatabaseNeverLosesThem) {
    struct Case {
        const char* name;
        const char16_t* schema;  // made beside T
        const char16_t* write;
        const char16_t* written;  // counts what the write stores, `stored` when it succeeds
        int64_t stored;
        const char16_t* kept;  // counts the oldest rows' names wherever they stay
        int64_t keptAtLeast;
    };
    const Case cases[] = {
        {"from the table itself", u"",
         u"INSERT INTO T(ID, NAME, DATA) SELECT ID + 1000, NAME, DATA FROM T WHERE ID <= 2;",
         u"SELECT count(*) FROM T WHERE ID > 1000", 2,
         u"SELECT count(*) FROM T WHERE NAME IN ('kept 1', 'kept 2')", 2},
        {"through a view", u"CREATE VIEW V AS SELECT ID, NAME, DATA FROM T WHERE ID <= 2;",
         u"INSERT INTO T(ID, NAME, DATA) SELECT ID + 1000, NAME, DATA FROM V;",
         u"SELECT count(*) FROM T WHERE ID > 1000", 2,
         u"SELECT count(*) FROM T WHERE NAME IN ('kept 1', 'kept 2')", 2},
        {"by a trigger",
         u"CREATE TABLE A(ID, NAME);"
         u"CREATE TRIGGER K AFTER INSERT ON T BEGIN INSERT INTO A SELECT ID, NAME FROM T WHERE ID <= 2; END;",
         u"INSERT INTO T(ID, NAME, DATA) VALUES (1001, 'new', zeroblob(3000));", u"SELECT count(*) FROM A", 2,
         u"SELECT count(*) FROM (SELECT NAME FROM T UNION ALL SELECT NAME FROM A) "
         u"WHERE NAME IN ('kept 1', 'kept 2')",
         2},
        {"counted in a subquery through a view",
         u"CREATE TABLE S(ID, NAME, DATA); INSERT INTO S VALUES (1001, 'new', zeroblob(3000));"
         u"CREATE VIEW V AS SELECT 1 AS ONE FROM T;",
         u"INSERT INTO T(ID, NAME, DATA) SELECT ID, NAME, DATA FROM S WHERE (SELECT count(*) FROM V) = 20;",
         u"SELECT count(*) FROM T WHERE ID > 1000", 1,
         u"SELECT count(*) FROM T WHERE NAME IN ('kept 1', 'kept 2')", 2},
        {"through a full-text index whose content is the table",
         u"CREATE VIRTUAL TABLE F USING fts4(content='T', NAME); INSERT INTO F(F) VALUES ('rebuild');",
         u"INSERT INTO T(ID, NAME, DATA) SELECT docid + 1000, NAME, zeroblob(3000) FROM F "
         u"WHERE F MATCH 'kept' AND docid <= 2;",
         u"SELECT count(*) FROM T WHERE ID > 1000", 2,
         u"SELECT count(*) FROM T WHERE NAME IN ('kept 1', 'kept 2')", 2},
        {"of another table whose rows a foreign key deletes with them",
         u"PRAGMA foreign_keys=ON; CREATE TABLE C(TID INTEGER REFERENCES T(ID) ON DELETE CASCADE, NAME TEXT);"
         u"INSERT INTO C SELECT ID, NAME FROM T WHERE ID <= 2;",
         u"INSERT INTO T(ID, NAME, DATA) SELECT TID + 1000, NAME, zeroblob(3000) FROM C;",
         u"SELECT count(*) FROM T WHERE ID > 1000", 2,
         u"SELECT count(*) FROM T WHERE NAME IN ('kept 1', 'kept 2')", 2},
        {"of another table whose rows a trigger deletes with them",
         u"CREATE TABLE C(TID INTEGER, NAME TEXT); INSERT INTO C SELECT ID, NAME FROM T WHERE ID <= 2;"
         u"CREATE TRIGGER D AFTER DELETE ON T BEGIN DELETE FROM C WHERE TID = old.ID; END;",
         u"INSERT INTO T(ID, NAME, DATA) SELECT TID + 1000, NAME, zeroblob(3000) FROM C;",
         u"SELECT count(*) FROM T WHERE ID > 1000", 2,
         u"SELECT count(*) FROM T WHERE NAME IN ('kept 1', 'kept 2')", 2},
    };
    for (const Case& c : cases) {
        for (const WriteForm form : {Direct, Blob}) {
            SCOPED_TRACE(std::string(c.name) + (form == Blob ? ", blob" : ", direct"));
            freshDatabase(true);
            SQLiteAgent agent;
            ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
            run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB);"
                       u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
                       u"INSERT INTO T SELECT I, 'kept ' || I, zeroblob(3000) FROM N;");
            run(agent, c.schema);
            ASSERT_TRUE(limitToTheFile(agent));
            // The trimming after the refusal is looked at, not the space check before the write.
            agent.trimCountdown = 1;
            const Query write{Q7String(c.write)};
            const bool ok = runQuietly([&] { return writeInForm(agent, form, write, write); });
            EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
            EXPECT_EQ(number(agent, c.written), ok ? c.stored : 0);
            EXPECT_GE(number(agent, c.kept), c.keptAtLeast);
            agent.shutdown();
        }
    }
}

// The space check before a write near the limit gives up the oldest rows only for a write that
// does nothing else with them: one reading them through a view keeps them.
TEST_F(SQLiteWriteEdgeTest, ASpaceCheckKeepsTheRowsAWriteReadsThroughAView) {
    freshDatabase(true);
    settings.rowsToDeleteWhenFull = 5;
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
               u"INSERT INTO T SELECT I, 'kept ' || I, zeroblob(3000) FROM N;"
               u"CREATE VIEW V AS SELECT ID, NAME FROM T WHERE ID <= 2;");
    // One page of room: near enough the limit for the check, enough for either write.
    agent.maxPageCount = static_cast<uint64_t>((agent.getPageCount() + 1) * agent.getPageSize() / 1024);
    ASSERT_TRUE(agent.setMaxPageCount(agent.maxPageCount));
    for (const char16_t* write : {u"INSERT INTO T(ID, NAME) SELECT ID + 1000, NAME FROM V;",
                                  u"INSERT INTO T(ID, NAME) VALUES (2000, 'plain');"}) {
        SCOPED_TRACE(Q7String(write).toStdString());
        agent.trimCountdown = 0;
        EXPECT_TRUE(runQuietly([&] { return agent.executeDirectQuery(Query(Q7String(write))); }));
    }
    // The copy kept what it read; the plain insert after it made room from the oldest rows.
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID > 1000 AND ID < 2000"), 2);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID <= 20"), 15);
    agent.shutdown();
}

// The agent's own database is near its limit, but the write goes to a table of an attached
// database that has room: the space check reads the agent's own database's sizes, so it must not
// give up the attached table's oldest rows for them.
TEST_F(SQLiteWriteEdgeTest, ASpaceCheckNeverTrimsATableOfAnAttachedDatabase) {
    struct Case {
        const char* what;
        WriteForm form;
    };
    for (const Case& c : std::vector<Case>{{"direct", Direct}, {"blob", Blob}}) {
        SCOPED_TRACE(c.what);
        freshDatabase(true);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(Morv::testing::insertBlobRows(1, 10)));
        run(agent, u"ATTACH ':memory:' AS side; CREATE TABLE side.T(ID INTEGER PRIMARY KEY, DATA BLOB);"
                   u"INSERT INTO side.T VALUES (1, 'a'), (2, 'b'), (3, 'c');");
        ASSERT_TRUE(limitToTheFile(agent));
        // The next write is checked.
        agent.trimCountdown = 0;
        const Query write{Q7String(u"INSERT INTO side.T(ID, DATA) VALUES (100, 'x');")};
        const bool ok = runQuietly([&] { return writeInForm(agent, c.form, write, write); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM side.T"), 4);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM main.T"), 10);
        agent.shutdown();
    }
}

// A blob write in the caller's transaction into an attached database that is full: the write
// fails and takes back only itself; the caller's transaction stays open and its COMMIT stores
// the caller's row.
TEST_F(SQLiteWriteEdgeTest, ABlobWriteToAFullAttachedDatabaseKeepsTheCallersTransaction) {
    struct Case {
        const char* what;
        const char16_t* open;
        const char16_t* close;
    };
    const std::vector<Case> cases = {{"BEGIN", u"BEGIN;", u"COMMIT;"}, {"SAVEPOINT", u"SAVEPOINT caller;", u"RELEASE caller;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase(false);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE C(ID INTEGER); ATTACH 'C:\\data\\side.db' AS side;");
        run(agent, u"DROP TABLE IF EXISTS side.T; CREATE TABLE side.T(ID INTEGER PRIMARY KEY, DATA BLOB); VACUUM side;");
        const int64_t sidePages = number(agent, u"PRAGMA side.page_count");
        ASSERT_GT(sidePages, 0);
        run(agent, Q7String(withFormat(u"PRAGMA side.max_page_count=%lld;", static_cast<long long>(sidePages))).str().c_str());
        run(agent, c.open);
        run(agent, u"INSERT INTO C VALUES (7);");
        Query write(Q7String(u"INSERT INTO side.T(ID, DATA) VALUES(?, ?);"));
        write.values = Morv::testing::insertBlobRows(1000, 4).values;
        const bool ok = runQuietly([&] { return agent.executeDirectBlobQuery(write); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 0) << "the caller's transaction was ended";
        if (sqlite3_get_autocommit(agent.connection) == 0) run(agent, c.close);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C WHERE ID = 7"), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM side.T"), 0);
        run(agent, u"DETACH side;");
        agent.shutdown();
    }
}

// A COMMIT the engine refuses for a deferred foreign key keeps the transaction open. The call
// that ran it answers false, whatever the observer's verdict, and a transaction the text opened
// itself is not left open behind the call.
TEST_F(SQLiteWriteEdgeTest, ACommitRefusedForADeferredKeyIsNoSuccessAndLeavesNoTransactionOpen) {
    struct Case {
        const char* what;
        WriteForm form;
        bool callers;  // the caller opened the transaction; the text only ends it
        const char16_t* text;
        int32_t verdict;
    };
    const char16_t* const own = u"BEGIN; INSERT INTO K VALUES (1, 99); COMMIT;";
    const char16_t* const ending = u"SELECT 1; COMMIT;";
    const std::vector<Case> cases = {
        {"the text's transaction, direct, passed over", Direct, false, own, DBCheckObserver::Absorb},
        {"the text's transaction, text result, passed over", Strings, false, own, DBCheckObserver::Absorb},
        {"the text's transaction, text result, retried", Strings, false, own, DBCheckObserver::Retry},
        {"the text's transaction, callback, passed over", Callback, false, own, DBCheckObserver::Absorb},
        {"the caller's transaction, a read then COMMIT, text result", Strings, true, ending, DBCheckObserver::Absorb},
        {"the caller's transaction, a read then COMMIT, result table", Table, true, ending, DBCheckObserver::Absorb},
        {"the caller's transaction, COMMIT, typed", Typed, true, u"COMMIT;", DBCheckObserver::Absorb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase(false);
        Morv::testing::VerdictObserver observer(c.verdict);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        run(agent, u"PRAGMA foreign_keys=ON; CREATE TABLE P(ID INTEGER PRIMARY KEY);"
                   u"CREATE TABLE K(ID INTEGER, PID INTEGER REFERENCES P(ID) DEFERRABLE INITIALLY DEFERRED);");
        ASSERT_EQ(number(agent, u"PRAGMA foreign_keys"), 1);
        if (c.callers) {
            run(agent, u"BEGIN;");
            run(agent, u"INSERT INTO K VALUES (1, 99);");
        }
        const Query text{Q7String(c.text)};
        const bool ok = runQuietly([&] { return writeInForm(agent, c.form, text, text); });
        EXPECT_FALSE(ok);
        if (!c.callers) {
            EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1) << "the text's own transaction was left open";
        }
        sqlite3_exec(agent.connection, "ROLLBACK;", nullptr, nullptr, nullptr);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM K"), 0);
        agent.shutdown();
    }
}

// A write on a full database into a table whose statement is not led by INSERT INTO with a
// plain name: REPLACE INTO, and a name that needs quotes. The oldest rows of the table make
// room for it as they do for a plain INSERT.
TEST_F(SQLiteWriteEdgeTest, AFullDatabaseMakesRoomForAReplaceAndForAQuotedTableName) {
    struct Case {
        const char* what;
        const char16_t* create;
        const char16_t* write;
        const char16_t* count;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO, as the others are", u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);",
         u"INSERT INTO T(ID, DATA) VALUES (1000, zeroblob(3000));", u"SELECT count(*) FROM T WHERE ID = 1000"},
        {"REPLACE INTO", u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);",
         u"REPLACE INTO T(ID, DATA) VALUES (1000, zeroblob(3000));", u"SELECT count(*) FROM T WHERE ID = 1000"},
        {"a quoted name", u"CREATE TABLE \"Log Rows\"(ID INTEGER PRIMARY KEY, DATA BLOB);",
         u"INSERT INTO \"Log Rows\"(ID, DATA) VALUES (1000, zeroblob(3000));",
         u"SELECT count(*) FROM \"Log Rows\" WHERE ID = 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase(true);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, c.create);
        Q7String fill(c.create);
        const std::u16string& created = fill.str();
        const size_t open = created.find(u'(');
        const Q7String table(created.substr(13, open - 13));
        run(agent, (Q7String(u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) INSERT INTO ") +
                    table + u" SELECT I, zeroblob(3000) FROM N;")
                       .str()
                       .c_str());
        ASSERT_TRUE(limitToTheFile(agent));
        agent.trimCountdown = 1;
        const bool ok = runQuietly([&] { return agent.executeDirectQuery(Query(Q7String(c.write))); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(number(agent, c.count), 1);
        agent.shutdown();
    }
}

// The caller opened a transaction and stored a row that sorts before every other (ID 0); a write
// of the caller's then meets the space check near the limit. The check gives up rows that were
// there before the caller's transaction, never the caller's own row, which its COMMIT stores.
TEST_F(SQLiteWriteEdgeTest, ASpaceCheckInTheCallersTransactionKeepsTheCallersRows) {
    struct Case {
        const char* what;
        WriteForm form;
    };
    for (const Case& c : std::vector<Case>{{"direct", Direct}, {"blob", Blob}, {"bulk", Bulk}}) {
        SCOPED_TRACE(c.what);
        freshDatabase(true);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(Morv::testing::insertBlobRows(1, 20)));
        ASSERT_TRUE(limitToTheFile(agent));
        run(agent, u"BEGIN;");
        // The caller's row is not checked; the write after it is.
        agent.trimCountdown = 1;
        run(agent, u"INSERT INTO T VALUES (0, 'the caller''s');");
        ASSERT_EQ(agent.trimCountdown, 0);
        const Query write{Q7String(u"INSERT INTO T VALUES (1000, 'x');")};
        const bool ok = runQuietly([&] { return writeInForm(agent, c.form, write, write); });
        EXPECT_TRUE(ok);
        ASSERT_EQ(sqlite3_get_autocommit(agent.connection), 0);
        run(agent, u"COMMIT;");
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 0"), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), 1);
        agent.shutdown();
    }
}

namespace {

// Another program that takes the write lock when the agent begins to trim, and commits once
// the agent has rolled back what it was doing.
struct LockDuringTheTrim {
    sqlite3* other = nullptr;
    bool taken = false;
    bool committed = false;
};

int takeTheLockAtTheTrim(unsigned, void* context, void*, void* sql) {
    auto* lock = static_cast<LockDuringTheTrim*>(context);
    const std::string text(static_cast<const char*>(sql));
    if (!lock->taken && text.rfind("DELETE FROM T WHERE ID IN", 0) == 0) {
        lock->taken = Morv::testing::runScript(lock->other, Q7String(u"BEGIN IMMEDIATE; INSERT INTO C VALUES (2);")) == "";
    } else if (lock->taken && !lock->committed && text.rfind("ROLLBACK", 0) == 0) {
        lock->committed = Morv::testing::runScript(lock->other, Q7String(u"COMMIT;")) == "";
    }
    return 0;
}

}  // namespace

// A write on a full database whose trimming meets another program's write lock, which goes as
// soon as the agent has rolled back: like any write refused for a while, it runs again from its
// BEGIN and ends stored, once, in every form.
TEST_F(SQLiteWriteEdgeTest, ATrimRefusedForAnotherProgramsLockRunsAgainAndStores) {
    struct Case {
        const char* what;
        WriteForm form;
    };
    const std::vector<Case> cases = {
        {"a lone statement", Direct}, {"blob", Blob}, {"bulk", Bulk}, {"the text's transaction", Transaction}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase(true);
        settings.useWAL = true;
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE C(ID INTEGER); INSERT INTO C VALUES (1);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(Morv::testing::insertBlobRows(1, 20)));
        ASSERT_TRUE(limitToTheFile(agent));
        agent.trimCountdown = 1;
        LockDuringTheTrim lock;
        ASSERT_EQ(sqlite3_open_v2(utf8(settings.database).c_str(), &lock.other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_trace_v2(agent.connection, SQLITE_TRACE_STMT, &takeTheLockAtTheTrim, &lock);
        // The transaction form wraps it in the text's own BEGIN and COMMIT.
        const Query insert{Q7String(u"INSERT INTO T VALUES (1000, zeroblob(3000))")};
        const bool ok = runQuietly([&] { return writeInForm(agent, c.form, insert, insert); });
        sqlite3_trace_v2(agent.connection, 0, nullptr, nullptr);
        ASSERT_TRUE(lock.taken);
        if (!lock.committed) Morv::testing::runScript(lock.other, Q7String(u"COMMIT;"));
        sqlite3_close(lock.other);
        EXPECT_TRUE(ok);
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 2);
        agent.shutdown();
    }
}

// An unqualified INSERT INTO T writes temp.T when a temp table T exists; the space check
// measures the agent's own database and must not give up temp.T's rows for it.
TEST_F(SQLiteWriteEdgeTest, ATempTableShadowingTheTargetIsNeverTrimmed) {
    for (const WriteForm form : {Direct, Blob}) {
        SCOPED_TRACE(form == Blob ? "blob" : "direct");
        freshDatabase(true);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);");
        ASSERT_TRUE(agent.executeDirectBlobQuery(Morv::testing::insertBlobRows(1, 10)));
        run(agent, u"CREATE TEMP TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);"
                   u"INSERT INTO temp.T VALUES (1, 'a'), (2, 'b'), (3, 'c');");
        ASSERT_TRUE(limitToTheFile(agent));
        agent.trimCountdown = 0;
        const Query write{Q7String(u"INSERT INTO T(ID, DATA) VALUES (100, 'x');")};
        const bool ok = runQuietly([&] { return writeInForm(agent, form, write, write); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM temp.T"), 4);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM main.T"), 10);
        agent.shutdown();
    }
}

// A full temp table shadowing main's T: the write is not into main, so it fails.
TEST_F(SQLiteWriteEdgeTest, AFullTempTableIsNotMadeRoomFor) {
    freshDatabase(true);
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    run(agent, u"PRAGMA temp_store=FILE; CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);"
               u"CREATE TEMP TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
               u"INSERT INTO temp.T SELECT I, zeroblob(3000) FROM N;");
    const int64_t pages = number(agent, u"PRAGMA temp.page_count");
    run(agent, Q7String(withFormat(u"PRAGMA temp.max_page_count=%lld;", static_cast<long long>(pages))).str().c_str());
    agent.trimCountdown = 5;
    const Query write{Q7String(u"INSERT INTO T(ID, DATA) VALUES (1000, zeroblob(3000));")};
    const bool ok = runQuietly([&] { return agent.executeDirectQuery(write); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM temp.T"), 20);
    agent.shutdown();
}


// The text's own transaction committed, then a write outside it on a full database.
TEST_F(SQLiteWriteEdgeTest, AWriteAfterTheTextsCommitOnAFullDatabase) {
    freshDatabase(true);
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE C(ID INTEGER); INSERT INTO C VALUES (0);");
    ASSERT_TRUE(agent.executeDirectBlobQuery(Morv::testing::insertBlobRows(1, 20)));
    ASSERT_TRUE(limitToTheFile(agent));
    agent.trimCountdown = 5;
    const Query text{Q7String(u"BEGIN; UPDATE C SET ID = 1; COMMIT; INSERT INTO T VALUES (1000, zeroblob(3000));")};
    const bool ok = runQuietly([&] { return agent.executeDirectQuery(text); });
    EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
    EXPECT_EQ(number(agent, u"SELECT ID FROM C"), 1);
    agent.shutdown();
}

// A full database in the text's own SAVEPOINT transaction is made room for from the top.
TEST_F(SQLiteWriteEdgeTest, ASavepointTransactionOfTheTextOnAFullDatabase) {
    freshDatabase(true);
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, DATA BLOB); CREATE TABLE C(ID INTEGER);");
    ASSERT_TRUE(agent.executeDirectBlobQuery(Morv::testing::insertBlobRows(1, 20)));
    ASSERT_TRUE(limitToTheFile(agent));
    agent.trimCountdown = 5;
    const Query text{Q7String(u"SAVEPOINT a; INSERT INTO C VALUES (1); INSERT INTO T VALUES (1000, zeroblob(3000)); RELEASE a;")};
    const bool ok = runQuietly([&] { return agent.executeDirectQuery(text); });
    EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), ok ? 1 : 0);
    agent.shutdown();
}

// Empty statements between and before statements are passed over.
TEST_F(SQLiteWriteEdgeTest, EmptyStatementsArePassedOver) {
    for (const WriteForm form : {Direct, Strings, Callback, Table, Transaction}) {
        SCOPED_TRACE(static_cast<int>(form));
        freshDatabase(true);
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE C(ID INTEGER);");
        const Query text{Q7String(u";; INSERT INTO C VALUES (1);; ; -- x\n; INSERT INTO C VALUES (2);;")};
        const bool ok = runQuietly([&] { return writeInForm(agent, form, text, text); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 2);
        agent.shutdown();
    }
}

// A write on a full database that is one of several run together, in a bulk list or in the
// text's own transaction, beside another that copies the oldest rows of its table, before it or
// after it. The trimming for the write runs before all of them: the copy must not lose the rows.
TEST_F(SQLiteWriteEdgeTest, AWriteBesideACopyOfTheOldestRowsNeverLosesThem) {
    const Query copy{Q7String(u"INSERT INTO A(ID, NAME) SELECT ID, NAME FROM T WHERE ID <= 2")};
    const Query write{Q7String(u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))")};
    for (int c = 0; c < 8; ++c) {
        const bool bulk = (c & 1) != 0;       // a bulk list; else the text's own transaction
        const bool copyFirst = (c & 2) != 0;  // the copy runs before the write
        // The space check falls on the write where it can (the text's is on its first write
        // only); else the trimming after the refusal is looked at.
        const bool spaceCheck = (c & 4) != 0;
        SCOPED_TRACE(std::string(bulk ? "bulk" : "the text's transaction") +
                     (copyFirst ? ", the copy first" : ", the copy after") + (spaceCheck ? ", at the space check" : ""));
        freshDatabase(true);
        SQLiteAgent agent;
        startWithOldestRows(agent, settings, maker, u"");
        agent.trimCountdown = spaceCheck ? (copyFirst ? 1 : 0) : 5;
        const std::vector<Query> list = copyFirst ? std::vector<Query>{copy, write} : std::vector<Query>{write, copy};
        expectTheCopyKept(agent, runTogether(agent, list, bulk));
        agent.shutdown();
    }
}

// A write on a full database run with statements that change the schema before a copy of the
// oldest rows: a trigger made for another table, or a temporary view that hides a table of the
// same name. Each later statement reads the oldest rows only as the schema stands once the earlier
// ones have run, so looked at before them it seems to leave them alone; the copy must not lose them.
TEST_F(SQLiteWriteEdgeTest, AWriteBesideAStatementThatChangesTheSchemaNeverLosesTheOldestRows) {
    struct Case {
        const char* name;
        const char16_t* schema;  // made beside T and A
        const char16_t* change;
        const char16_t* copy;
    };
    const Case cases[] = {
        {"a trigger that copies them", u"CREATE TABLE B(ID INTEGER);",
         u"CREATE TRIGGER K AFTER INSERT ON B BEGIN INSERT INTO A SELECT ID, NAME FROM T WHERE ID <= 2; END",
         u"INSERT INTO B VALUES (1)"},
        {"a temporary view hiding a table", u"CREATE TABLE X(ID INTEGER, NAME TEXT);",
         u"CREATE TEMP VIEW X AS SELECT ID, NAME FROM T WHERE ID <= 2", u"INSERT INTO A SELECT ID, NAME FROM X"},
    };
    const Query write{Q7String(u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))")};
    for (const Case& c : cases) {
        for (int f = 0; f < 4; ++f) {
            const bool bulk = (f & 1) != 0;        // a bulk list; else the text's own transaction
            const bool spaceCheck = (f & 2) != 0;  // the space check falls on the write
            SCOPED_TRACE(std::string(c.name) + (bulk ? ", bulk" : ", the text's transaction") +
                         (spaceCheck ? ", at the space check" : ""));
            freshDatabase(true);
            SQLiteAgent agent;
            startWithOldestRows(agent, settings, maker, c.schema);
            agent.trimCountdown = spaceCheck ? 0 : 5;
            const std::vector<Query> list{write, Query(Q7String(c.change)), Query(Q7String(c.copy))};
            expectTheCopyKept(agent, runTogether(agent, list, bulk));
            agent.shutdown();
        }
    }
}

// A bulk list runs in one transaction of the agent's, which a statement of the list can end:
// what the list did before it is stored then, a trimming for its write with it. A write of the
// list on a full database must not have the oldest rows given up where it does not fit, nor the
// list's rows stored again each time it is run for more room.
TEST_F(SQLiteWriteEdgeTest, ABulkListThatEndsItsTransactionKeepsTheOldestRowsAndStoresOnce) {
    struct Case {
        const char* name;
        const char16_t* end;
        int bytes;  // the write's blob
    };
    const Case cases[] = {
        {"COMMIT, a write that fits", u"COMMIT", 3000},
        {"COMMIT, a write that never fits", u"COMMIT", 200000},
        {"END, a write that fits", u"END", 3000},
        {"ROLLBACK, a write that fits", u"ROLLBACK", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase(true);
        SQLiteAgent agent;
        startWithOldestRows(agent, settings, maker, u"");
        agent.trimCountdown = 5;
        const std::vector<Query> list{Query(Q7String(u"INSERT INTO A(ID) VALUES (1)")), Query(Q7String(c.end)),
                                      Query(Q7String(u"INSERT INTO A(ID) VALUES (2)")),
                                      Query(withFormat(u"INSERT INTO T(ID, DATA) VALUES (1000, zeroblob(%d))", c.bytes))};
        const bool ok = runQuietly([&] { return agent.executeDirectBlobBulkQuery(list); });
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
        if (!ok) {
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID <= 20"), 20);
        }
        EXPECT_LE(number(agent, u"SELECT count(*) FROM A WHERE ID = 1"), 1);
        EXPECT_LE(number(agent, u"SELECT count(*) FROM A WHERE ID = 2"), 1);
        agent.shutdown();
    }
}

namespace {

int countStatement(unsigned, void* context, void*, void*) {
    ++*static_cast<int64_t*>(context);
    return 0;
}

}  // namespace

// A bulk list of many writes, each of its own text, on a database near its limit: its space
// checks, one every hundred writes, each look at what the list's other queries do to the table.
// What they ask of the engine grows with the list, not with its square: each query is looked
// at once, not once a check.
TEST_F(SQLiteWriteEdgeTest, ABulkListOfManyTextsNearTheLimitIsLookedAtOnce) {
    freshDatabase(true);
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    // Small rows, whose trimming frees no page, beside enough pages that the room left is low.
    run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
               u"INSERT INTO T SELECT I, 'k' FROM N; CREATE TABLE B(DATA BLOB);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
               u"INSERT INTO B SELECT zeroblob(3000) FROM N;");
    agent.maxPageCount = static_cast<uint64_t>((agent.getPageCount() + 30) * agent.getPageSize() / 1024);
    ASSERT_TRUE(agent.setMaxPageCount(agent.maxPageCount));
    const int count = 1000;
    std::vector<Query> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back(Q7String(("INSERT INTO T(ID, NAME) VALUES (" + std::to_string(100000 + i) + ", 'new')").c_str()));
    agent.trimCountdown = 0;
    int64_t statements = 0;
    sqlite3_trace_v2(agent.connection, SQLITE_TRACE_STMT, &countStatement, &statements);
    const bool ok = runQuietly([&] { return agent.executeDirectBlobBulkQuery(list); });
    sqlite3_trace_v2(agent.connection, 0, nullptr, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE NAME = 'new'"), count);
    EXPECT_LE(statements, 3 * count);
    agent.shutdown();
}

namespace {

// Another program that changes the schema of the agent's database once, as soon as it can from
// the agent's first statement beginning with the text given on.
struct SchemaChangeAt {
    sqlite3* other = nullptr;
    const char* at = nullptr;
    const char16_t* change = nullptr;
    bool reached = false;
    bool changed = false;
};

int changeTheSchemaAt(unsigned, void* context, void*, void* sql) {
    auto* change = static_cast<SchemaChangeAt*>(context);
    change->reached = change->reached || std::string(static_cast<const char*>(sql)).rfind(change->at, 0) == 0;
    if (change->reached && !change->changed)
        change->changed = Morv::testing::runScript(change->other, Q7String(change->change)) == "";
    return 0;
}

}  // namespace

// Another program gives T a trigger that deletes the rows the write copies with T's oldest rows
// while the agent looks at whether the write may trim T, after the refusal or at the space check
// before the write: the trimming must not go by the schema as it stood before, and lose the rows
// the write was to copy.
TEST_F(SQLiteWriteEdgeTest, ASchemaChangedByAnotherProgramDuringTheLookIsNotTrimmedPast) {
    for (int c = 0; c < 16; ++c) {
        const WriteForm form = std::vector<WriteForm>{Blob, Bulk, Direct, Transaction}[c & 3];
        const bool spaceCheck = (c & 4) != 0;
        const bool wal = (c & 8) != 0;
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(form)) + (spaceCheck ? ", at the space check" : "") +
                         (wal ? ", WAL" : ""));
            freshDatabase(true);
            settings.useWAL = wal;
            SQLiteAgent agent;
            ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
            run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB);"
                       u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
                       u"INSERT INTO T SELECT I, 'kept ' || I, zeroblob(3000) FROM N;"
                       u"CREATE TABLE C(TID INTEGER, NAME TEXT); INSERT INTO C SELECT ID, NAME FROM T WHERE ID <= 2;");
            ASSERT_TRUE(limitToTheFile(agent));
            agent.trimCountdown = spaceCheck ? 0 : 5;
            SchemaChangeAt change{nullptr, "SELECT rootpage",
                                  u"CREATE TRIGGER D AFTER DELETE ON T BEGIN DELETE FROM C WHERE TID = old.ID; END;"};
            ASSERT_EQ(sqlite3_open_v2(utf8(settings.database).c_str(), &change.other, SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
            sqlite3_trace_v2(agent.connection, SQLITE_TRACE_STMT, &changeTheSchemaAt, &change);
            const Query write{Q7String(u"INSERT INTO T(ID, NAME, DATA) SELECT TID + 1000, NAME, zeroblob(3000) FROM C")};
            const bool ok = runQuietly([&] { return writeInForm(agent, form, write, write); });
            sqlite3_trace_v2(agent.connection, 0, nullptr, nullptr);
            sqlite3_close(change.other);
            // A look inside the write's transaction holds the other program off with its lock,
            // in a journal that is not a write-ahead log.
            EXPECT_TRUE(change.changed || (spaceCheck && !wal && form != Direct));
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID > 1000"), ok ? 2 : 0);
            EXPECT_GE(number(agent, u"SELECT count(*) FROM (SELECT NAME FROM T UNION ALL SELECT NAME FROM C) "
                                    u"WHERE NAME IN ('kept 1', 'kept 2')"),
                      2);
            agent.shutdown();
        }
    }
}

// The space check's trimming, whose deletion the engine answers by rolling back the write's whole
// transaction (a trigger's RAISE(ROLLBACK) keeping the oldest rows, an interruption): the write
// and the statements run with it must not go on outside any transaction, each stored on its own,
// nor be stored once more for a retry, and what is stored is told as such.
TEST_F(SQLiteWriteEdgeTest, ATrimThatEndsTheWritesTransactionStoresTheWriteWholeOrNotAtAll) {
    // Small enough to fit without a page more.
    const Query write{Q7String(u"INSERT INTO T(ID, NAME) VALUES (1000, 'new')")};
    const Query copy{Q7String(u"INSERT INTO A(ID, NAME) VALUES (1, 'beside')")};
    for (int c = 0; c < 12; ++c) {
        const WriteForm form = std::vector<WriteForm>{Blob, Direct, Bulk, Transaction}[c % 4];
        const bool listed = form == Bulk || form == Transaction;  // the write with a statement beside it
        const int32_t verdict = std::vector<int32_t>{DBCheckObserver::Raise, DBCheckObserver::Retry,
                                                     DBCheckObserver::Absorb}[c / 4];
        SCOPED_TRACE(std::to_string(static_cast<int>(form)) + ", verdict " + std::to_string(verdict));
        freshDatabase(true);
        Morv::testing::VerdictObserver observer(verdict);
        SQLiteAgent agent;
        startWithOldestRows(agent, settings, maker,
                            u"CREATE TRIGGER P BEFORE DELETE ON T BEGIN SELECT RAISE(ROLLBACK, 'kept'); END;", &observer);
        agent.trimCountdown = 0;
        const bool ok = listed ? runTogether(agent, {write, copy}, form == Bulk)
                               : runQuietly([&] { return writeInForm(agent, form, write, write); });
        EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM A"), listed && ok ? 1 : 0);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID <= 20"), 20);
        agent.shutdown();
    }
}

// A write on a full database beside a PRAGMA that turns foreign keys on, which the engine takes as
// nothing inside the write's transaction: the agent's look at the statements must not apply it
// either (the engine applies a PRAGMA as it compiles it), or the trimming's deletion would take the
// rows of another table that the copy reads with the oldest rows, and the connection would be left
// with its foreign keys on.
TEST_F(SQLiteWriteEdgeTest, ALookAtAPragmaBesideTheWriteLeavesItUnapplied) {
    const Query pragma{Q7String(u"PRAGMA foreign_keys=ON")};
    const Query write{Q7String(u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))")};
    const Query copy{Q7String(u"INSERT INTO A(ID, NAME) SELECT TID, NAME FROM C")};
    for (int c = 0; c < 4; ++c) {
        const bool bulk = (c & 1) != 0;        // a bulk list; else the text's own transaction
        const bool spaceCheck = (c & 2) != 0;  // the space check falls on the write
        SCOPED_TRACE(std::string(bulk ? "bulk" : "the text's transaction") + (spaceCheck ? ", at the space check" : ""));
        freshDatabase(true);
        SQLiteAgent agent;
        startWithOldestRows(agent, settings, maker,
                            u"CREATE TABLE C(TID INTEGER REFERENCES T(ID) ON DELETE CASCADE, NAME TEXT);"
                            u"INSERT INTO C SELECT ID, NAME FROM T WHERE ID <= 2;");
        // The text's space check is on its first write, a list's on every query in turn.
        agent.trimCountdown = spaceCheck ? (bulk ? 1 : 0) : 5;
        expectTheCopyKept(agent, runTogether(agent, {pragma, write, copy}, bulk));
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 2);
        EXPECT_EQ(number(agent, u"PRAGMA foreign_keys"), 0);
        agent.shutdown();
    }
}

namespace {

// Mends the first error it hears by running its statements on the agent's connection, and asks
// for the write again; raises any later one.
class MendingObserver : public Morv::testing::VerdictObserver {
public:
    MendingObserver(SQLiteAgent& agent, const char16_t* mend)
        : Morv::testing::VerdictObserver(Retry), agent(agent), mend(mend) {}
    int32_t onError(int32_t, const Q7String&, const Query&) override {
        if (++errors > 1) return Raise;
        mended = Morv::testing::runScript(agent.connection, Q7String(mend)) == "";
        return Retry;
    }
    SQLiteAgent& agent;
    const char16_t* mend;
    bool mended = false;
};

}  // namespace

// A write on a full database, run again with more room after its refusal, then refused for another
// cause that the observer mends before it asks for the write again: what the trimming was looked at
// in may be gone (foreign keys the observer turns on, whose deletion would take the rows the copy
// reads; a view it makes). The trimming goes by a new look, not the one before the mending.
TEST_F(SQLiteWriteEdgeTest, ATrimLookedAtBeforeTheObserversMendingIsLookedAtAgain) {
    struct Case {
        const char* name;
        const char16_t* mend;
        bool stores;  // the trimming looked at anew may make room
    };
    const Case cases[] = {
        {"foreign keys turned on", u"DELETE FROM U; PRAGMA foreign_keys=ON;", false},
        {"a view made", u"DELETE FROM U; CREATE VIEW M AS SELECT 1;", true},
    };
    const Query write{Q7String(u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))")};
    const Query copy{Q7String(u"INSERT INTO A(ID, NAME) SELECT TID, NAME FROM C")};
    const Query refused{Q7String(u"INSERT INTO U VALUES (1)")};
    for (const Case& c : cases) {
        for (const bool bulk : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (bulk ? ", bulk" : ", the text's transaction"));
            freshDatabase(true);
            SQLiteAgent agent;
            MendingObserver observer(agent, c.mend);
            startWithOldestRows(agent, settings, maker,
                                u"CREATE TABLE C(TID INTEGER REFERENCES T(ID) ON DELETE CASCADE, NAME TEXT);"
                                u"INSERT INTO C SELECT ID, NAME FROM T WHERE ID <= 2;"
                                u"CREATE TABLE U(ID INTEGER PRIMARY KEY); INSERT INTO U VALUES (1);",
                                &observer);
            agent.trimCountdown = 5;
            const bool ok = runTogether(agent, {write, copy, refused}, bulk);
            EXPECT_TRUE(observer.mended);
            EXPECT_EQ(ok, c.stores);
            expectTheCopyKept(agent, ok);
            agent.shutdown();
        }
    }
}

namespace {

// Hears the first column of every row, and runs the write once, from inside the first row.
class WriteAtTheFirstRow : public Morv::testing::HeardRows {
public:
    explicit WriteAtTheFirstRow(std::function<void()> write) : write(std::move(write)) {}
    bool onRow(int32_t index, int32_t count, const char* const* values, const char* const* names,
               const int32_t* sizes) override {
        const bool goesOn = HeardRows::onRow(index, count, values, names, sizes);
        if (heard.size() == 1) write();
        return goesOn;
    }
    std::function<void()> write;
};

const char16_t* const newRow = u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))";

}  // namespace

// A callback query steps through T's rows in order; from inside its first row the callback
// writes into T on the full database. The read is still open on T: the trimming for the write
// must not take away the rows it has yet to hear.
TEST_F(SQLiteWriteEdgeTest, AWriteFromInsideARowCallbackNeverTrimsTheRowsTheReadHasYetToHear) {
    const Query write{Q7String(newRow)};
    for (const WriteForm form : {Direct, Blob, Bulk}) {
        for (const bool spaceCheck : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(form)) + (spaceCheck ? ", at the space check" : ""));
            freshDatabase(true);
            SQLiteAgent agent;
            Morv::testing::VerdictObserver passingOver(DBCheckObserver::Absorb);
            startWithOldestRows(agent, settings, maker, u"", &passingOver);
            WriteAtTheFirstRow callback([&] {
                // The space check falls on the write, or the trimming after its refusal does.
                agent.trimCountdown = spaceCheck ? 0 : 5;
                // Inside the read's quiet run: its output is kept back already.
                try {
                    writeInForm(agent, form, write, write);
                } catch (...) {
                }
            });
            QueryCallbackInfo info{0, &callback};
            agent.trimCountdown = 5;
            const Query read{Q7String(u"SELECT NAME FROM T WHERE ID <= 20 ORDER BY ID")};
            EXPECT_TRUE(runQuietly([&] { return agent.executeCallbackQuery(read, &info); }));
            std::vector<std::string> all;
            for (int i = 1; i <= 20; ++i) all.push_back("kept " + std::to_string(i));
            EXPECT_EQ(callback.heard, all);
            agent.shutdown();
        }
    }
}

// A write on a full database whose trimming reaches past it: a later statement of the text, run
// in a transaction of its own, that copies the oldest rows; a savepoint of the text's own
// transaction that takes the write back while the trimming stays; a deferred foreign key the
// deletion breaks, so that the write's COMMIT stores nothing; rows the engine hands out by an
// index when asked for rowids without an order; a column of the table named "rowid", which
// hides the engine's own (all rows sharing it, counting down, in a table without rowids); the
// agent's own file attached again, through which a later statement reads the oldest rows.
// Whatever the call answers to an observer passing errors over, what it stored is what it was
// asked, and the rows kept are kept.
TEST_F(SQLiteWriteEdgeTest, AWriteOnAFullDatabaseKeepsWhatItsTrimmingMustNotReach) {
    struct Case {
        const char* name;
        const char16_t* orderColumn;
        const char16_t* table;  // T as made, or null for the usual one
        const char16_t* schema;  // made beside T and A
        bool attachedAgain;  // the agent's own file attached again as "again"
        const char16_t* text;  // null: the new row, in the direct, blob and bulk forms
        const char16_t* written;  // counts what the text stores, `stored` when it succeeds
        int64_t stored;
        const char16_t* kept;  // counts rows the trimming must not take
        int64_t keptAtLeast;
    };
    const char16_t* const newStored = u"SELECT count(*) FROM T WHERE ID = 1000";
    const char16_t* const copiedKept =
        u"SELECT count(*) FROM (SELECT NAME FROM T UNION ALL SELECT NAME FROM A) WHERE NAME IN ('kept 1', 'kept 2')";
    const char16_t* const laterKept = u"SELECT count(*) FROM T WHERE ID BETWEEN 3 AND 20";
    const Case cases[] = {
        {"a later statement copying the oldest rows", u"ID", nullptr, u"", false,
         u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));"
         u"INSERT INTO A SELECT ID, NAME FROM T WHERE ID <= 2;",
         newStored, 1, copiedKept, 2},
        {"a savepoint taking the write back", u"ID", nullptr, u"", false,
         u"BEGIN; SAVEPOINT s; INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000)); ROLLBACK TO s;"
         u"RELEASE s; INSERT INTO A VALUES (1, 'beside'); COMMIT;",
         u"SELECT count(*) FROM A WHERE ID = 1", 1, u"SELECT count(*) FROM T WHERE ID <= 20", 20},
        {"a deferred foreign key to the oldest rows", u"ID", nullptr,
         u"PRAGMA foreign_keys=ON; CREATE TABLE C(TID INTEGER REFERENCES T(ID) DEFERRABLE INITIALLY DEFERRED);"
         u"INSERT INTO C VALUES (1);",
         false, u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));", newStored, 1,
         u"SELECT count(*) FROM T WHERE ID <= 20", 18},
        {"the rowids handed out by an index", u"", nullptr, u"CREATE INDEX TN ON T(NAME);", false, nullptr, newStored,
         1, laterKept, 18},
        {"a rowid column all rows share", u"", u"CREATE TABLE T(ID INTEGER, NAME TEXT, DATA BLOB, rowid TEXT DEFAULT 'same')",
         u"", false, nullptr, newStored, 1, laterKept, 18},
        {"a rowid column counting down", u"", u"CREATE TABLE T(ID INTEGER, NAME TEXT, DATA BLOB, rowid INTEGER)",
         u"UPDATE T SET rowid = 100 - ID;", false, nullptr, newStored, 1, laterKept, 18},
        {"a rowid column of a table without rowids", u"",
         u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB, rowid TEXT DEFAULT 'same') WITHOUT ROWID", u"",
         false, nullptr, newStored, 1, laterKept, 18},
        // Write-ahead logging lets the second name read the file while the first writes it.
        {"a later copy through the file attached again", u"ID", nullptr, u"PRAGMA journal_mode=WAL;", true,
         u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));"
         u"INSERT INTO A SELECT ID, NAME FROM again.T WHERE ID <= 2;",
         newStored, 1, copiedKept, 2},
        {"a copy through the file attached again after the write's transaction", u"ID", nullptr,
         u"PRAGMA journal_mode=WAL;", true,
         u"BEGIN; INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000)); COMMIT;"
         u"INSERT INTO A SELECT ID, NAME FROM again.T WHERE ID <= 2;",
         newStored, 1, copiedKept, 2},
    };
    const Query newRowWrite{Q7String(newRow)};
    for (const Case& c : cases) {
        const std::vector<WriteForm> forms =
            c.text == nullptr ? std::vector<WriteForm>{Direct, Blob, Bulk} : std::vector<WriteForm>{Direct};
        for (const WriteForm form : forms) {
            for (const bool spaceCheck : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(static_cast<int>(form)) +
                             (spaceCheck ? ", at the space check" : ", after the refusal"));
                freshDatabase(true);
                settings.oldestRowOrderColumn = Q7String(c.orderColumn);
                SQLiteAgent agent;
                Morv::testing::VerdictObserver passingOver(DBCheckObserver::Absorb);
                if (c.table != nullptr)
                    startWithOldestRows(agent, settings, maker, c.schema, &passingOver, c.table);
                else
                    startWithOldestRows(agent, settings, maker, c.schema, &passingOver);
                if (c.attachedAgain) {
                    sqlite3_stmt* attach = nullptr;
                    ASSERT_EQ(sqlite3_prepare_v2(agent.connection, "ATTACH ?1 AS again", -1, &attach, nullptr), SQLITE_OK);
                    sqlite3_bind_text(attach, 1, sqlite3_db_filename(agent.connection, "main"), -1, SQLITE_TRANSIENT);
                    ASSERT_EQ(sqlite3_step(attach), SQLITE_DONE);
                    sqlite3_finalize(attach);
                }
                agent.trimCountdown = spaceCheck ? 0 : 5;
                const Query text{Q7String(c.text != nullptr ? c.text : newRow)};
                const bool ok = runQuietly([&] {
                    return c.text != nullptr ? agent.executeDirectQuery(text) : writeInForm(agent, form, newRowWrite, text);
                });
                EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
                EXPECT_EQ(number(agent, c.written), ok ? c.stored : 0);
                EXPECT_GE(number(agent, c.kept), c.keptAtLeast + (ok && c.kept == copiedKept ? 2 : 0));
                agent.shutdown();
            }
        }
    }
}
