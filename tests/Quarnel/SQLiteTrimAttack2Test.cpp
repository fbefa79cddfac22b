// The trimming of a full database against what its look at the table cannot see: a column the
// table itself names "rowid", which hides the engine's own rowid from the deletion, and a later
// statement of the text that reads the table through another name of the same file.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <memory>
#include <string>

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

class SQLiteTrimAttack2Test : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").folder(u"C:\\data").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        settings.deleteOldestRowsWhenFull = true;
        settings.rowsToDeleteWhenFull = 2;
    }
    // T, made by the statement given, holds 20 rows written in the order of their IDs ('kept 1'
    // to 'kept 20'); A beside it is empty; then the setup runs and the database has no room left.
    void fill(SQLiteAgent& agent, const char16_t* orderColumn, const char16_t* table, const char16_t* setup) {
        settings.database = withFormat(u"C:\\data\\trim2-%d.db", files++);
        settings.oldestRowOrderColumn = Q7String(orderColumn);
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        run(agent, table);
        run(agent, u"CREATE TABLE A(ID INTEGER, NAME TEXT);"
                   u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
                   u"INSERT INTO T(ID, NAME, DATA) SELECT I, 'kept ' || I, zeroblob(3000) FROM N;");
        run(agent, setup);
        ASSERT_TRUE(limitToTheFile(agent));
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    QueryMaker maker{0};
    // Passes over every error: a write is then true unless the agent knows it stored nothing.
    Morv::testing::VerdictObserver observer{DBCheckObserver::Absorb};
    int files = 0;
};

bool quietly(const std::function<bool()>& call) {
    ::testing::internal::CaptureStdout();
    bool ok = false;
    try {
        ok = call();
    } catch (...) {
    }
    ::testing::internal::GetCapturedStdout();
    return ok;
}

const char16_t* const newRow = u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))";

}  // namespace

// Without an order column the oldest rows are those of the lowest rowids, the order they were
// written in. A table with a column of its own called "rowid" hides the engine's rowid under that
// name: the trimming must still give up the two rows written first, and nothing more.
TEST_F(SQLiteTrimAttack2Test, TheOldestRowsGoByTheEnginesRowidEvenWhereAColumnTakesItsName) {
    struct Case {
        const char* name;
        const char16_t* table;
        const char16_t* setup;
    };
    const Case cases[] = {
        {"a rowid column all rows share", u"CREATE TABLE T(ID INTEGER, NAME TEXT, DATA BLOB, rowid TEXT DEFAULT 'same')",
         u""},
        {"a rowid column counting down", u"CREATE TABLE T(ID INTEGER, NAME TEXT, DATA BLOB, rowid INTEGER)",
         u"UPDATE T SET rowid = 100 - ID;"},
        {"a rowid column of a table without rowids",
         u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB, rowid TEXT DEFAULT 'same') WITHOUT ROWID", u""},
    };
    const Query write{Q7String(newRow)};
    for (const Case& c : cases) {
        for (const WriteForm form : {Direct, Blob, Bulk}) {
            for (const bool spaceCheck : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(static_cast<int>(form)) +
                             (spaceCheck ? ", at the space check" : ", after the refusal"));
                SQLiteAgent agent;
                fill(agent, u"", c.table, c.setup);
                agent.trimCountdown = spaceCheck ? 0 : 5;
                const bool ok = quietly([&] { return writeInForm(agent, form, write, write); });
                EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
                EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID BETWEEN 3 AND 20"), 18);
                agent.shutdown();
            }
        }
    }
}

// The agent's own file attached a second time: a statement after the write that copies the
// oldest rows through that name reads them after the write's trimming was committed. The
// trimming must not take them, whatever name the later statement gives the table.
TEST_F(SQLiteTrimAttack2Test, ALaterStatementReadingTheTableUnderAnotherNameOfItsFileKeepsItsRows) {
    const char16_t* const texts[] = {
        u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));"
        u"INSERT INTO A SELECT ID, NAME FROM again.T WHERE ID <= 2;",
        u"BEGIN; INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000)); COMMIT;"
        u"INSERT INTO A SELECT ID, NAME FROM again.T WHERE ID <= 2;",
    };
    for (const char16_t* text : texts) {
        for (const bool spaceCheck : {true, false}) {
            SCOPED_TRACE(utf8(Q7String(text)) + (spaceCheck ? ", at the space check" : ", after the refusal"));
            SQLiteAgent agent;
            // Write-ahead logging lets the second name read the file while the first writes it.
            fill(agent, u"ID", u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB)",
                 u"PRAGMA journal_mode=WAL;");
            sqlite3_stmt* attach = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(agent.connection, "ATTACH ?1 AS again", -1, &attach, nullptr), SQLITE_OK);
            sqlite3_bind_text(attach, 1, sqlite3_db_filename(agent.connection, "main"), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(attach), SQLITE_DONE);
            sqlite3_finalize(attach);
            agent.trimCountdown = spaceCheck ? 0 : 5;
            const bool ok = quietly([&] { return agent.executeDirectQuery(Query(Q7String(text))); });
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM T WHERE ID = 1000"), ok ? 1 : 0);
            EXPECT_EQ(number(agent, u"SELECT count(*) FROM (SELECT NAME FROM T UNION ALL SELECT NAME FROM A) "
                                    u"WHERE NAME IN ('kept 1', 'kept 2')"),
                      ok ? 4 : 2);
            agent.shutdown();
        }
    }
}
