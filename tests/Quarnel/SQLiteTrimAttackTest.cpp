// Writes on a full database whose trimming of the oldest rows reaches further than the write: a
// read still stepping through the table when the write runs from its row callback, a later
// statement of the same text, a savepoint of the text that takes the write back, a deferred
// foreign key the deletion breaks, and an order of the rows that is not theirs.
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

// Passes over every error it hears.
class PassingOver : public DBCheckObserver {
public:
    int32_t onError(int32_t, const Q7String&, const Query&) override { return Absorb; }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
};

class SQLiteTrimAttackTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").folder(u"C:\\data").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        settings.deleteOldestRowsWhenFull = true;
        settings.rowsToDeleteWhenFull = 2;
    }
    // A fresh agent whose T holds 20 rows ('kept 1' to 'kept 20', ID 1 to 20), with an empty A
    // beside it, on a database with no room left. The oldest rows go by the column given (none:
    // by the rowid).
    void start(SQLiteAgent& agent, const char16_t* orderColumn, const char16_t* schema) {
        settings.database = withFormat(u"C:\\data\\trim-%d.db", made++);
        settings.oldestRowOrderColumn = Q7String(orderColumn);
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        run(agent, u"CREATE TABLE T(ID INTEGER PRIMARY KEY, NAME TEXT, DATA BLOB); CREATE TABLE A(ID INTEGER, NAME TEXT);"
                   u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
                   u"INSERT INTO T SELECT I, 'kept ' || I, zeroblob(3000) FROM N;");
        run(agent, schema);
        ASSERT_TRUE(limitToTheFile(agent));
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    QueryMaker maker{0};
    PassingOver observer;
    int made = 0;
};

// The call's answer; false when it throws.
bool answer(const std::function<bool()>& call) {
    try {
        return call();
    } catch (...) {
        return false;
    }
}

bool runQuietly(const std::function<bool()>& call) {
    ::testing::internal::CaptureStdout();
    const bool ok = answer(call);
    ::testing::internal::GetCapturedStdout();
    return ok;
}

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

}  // namespace

// A callback query steps through T's rows in order; from inside its first row the callback
// writes into T on the full database. The read is still open on T: the trimming for the write
// must not take away the rows it has yet to hear.
TEST_F(SQLiteTrimAttackTest, AWriteFromInsideARowCallbackNeverTrimsTheRowsTheReadHasYetToHear) {
    const Query write{Q7String(u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000))")};
    for (const WriteForm form : {Direct, Blob, Bulk}) {
        for (const bool spaceCheck : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(form)) + (spaceCheck ? ", at the space check" : ""));
            SQLiteAgent agent;
            start(agent, u"ID", u"");
            WriteAtTheFirstRow callback([&] {
                // The space check falls on the write, or the trimming after its refusal does.
                agent.trimCountdown = spaceCheck ? 0 : 5;
                // Inside the quiet run of the read.
                answer([&] { return writeInForm(agent, form, write, write); });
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

// A text written on a full database whose trimming reaches past the write: a later statement
// of the text, run in a transaction of its own, that copies the oldest rows; a savepoint of the
// text's own transaction that takes the write back while the trimming stays; a deferred foreign
// key the deletion breaks, so that the write's COMMIT stores nothing; and a table whose rows the
// engine hands out by an index when asked for the rowids without an order. Whatever the call
// answers, what it stored is what it was asked, and the rows kept are kept.
TEST_F(SQLiteTrimAttackTest, ATextOnAFullDatabaseKeepsWhatItsTrimmingMustNotReach) {
    struct Case {
        const char* name;
        const char16_t* orderColumn;
        const char16_t* schema;  // made beside T and A
        const char16_t* text;
        const char16_t* written;  // counts what the text stores, `stored` when it succeeds
        int64_t stored;
        const char16_t* kept;  // counts rows the trimming must not take
        int64_t keptAtLeast;
    };
    const Case cases[] = {
        {"a later statement copying the oldest rows", u"ID", u"",
         u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));"
         u"INSERT INTO A SELECT ID, NAME FROM T WHERE ID <= 2;",
         u"SELECT count(*) FROM T WHERE ID = 1000", 1,
         u"SELECT count(*) FROM (SELECT NAME FROM T UNION ALL SELECT NAME FROM A) WHERE NAME IN ('kept 1', 'kept 2')", 2},
        {"a savepoint taking the write back", u"ID", u"",
         u"BEGIN; SAVEPOINT s; INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000)); ROLLBACK TO s;"
         u"RELEASE s; INSERT INTO A VALUES (1, 'beside'); COMMIT;",
         u"SELECT count(*) FROM A WHERE ID = 1", 1, u"SELECT count(*) FROM T WHERE ID <= 20", 20},
        {"a deferred foreign key to the oldest rows", u"ID",
         u"PRAGMA foreign_keys=ON; CREATE TABLE C(TID INTEGER REFERENCES T(ID) DEFERRABLE INITIALLY DEFERRED);"
         u"INSERT INTO C VALUES (1);",
         u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));",
         u"SELECT count(*) FROM T WHERE ID = 1000", 1, u"SELECT count(*) FROM T WHERE ID <= 20", 18},
        {"the rowids handed out by an index", u"", u"CREATE INDEX TN ON T(NAME);",
         u"INSERT INTO T(ID, NAME, DATA) VALUES (1000, 'new', zeroblob(3000));",
         u"SELECT count(*) FROM T WHERE ID = 1000", 1, u"SELECT count(*) FROM T WHERE ID BETWEEN 3 AND 20", 18},
    };
    for (const Case& c : cases) {
        for (const bool spaceCheck : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (spaceCheck ? ", at the space check" : ""));
            SQLiteAgent agent;
            start(agent, c.orderColumn, c.schema);
            agent.trimCountdown = spaceCheck ? 0 : 5;
            const bool ok = runQuietly([&] { return agent.executeDirectQuery(Query(Q7String(c.text))); });
            EXPECT_EQ(sqlite3_get_autocommit(agent.connection), 1);
            EXPECT_EQ(number(agent, c.written), ok ? c.stored : 0);
            EXPECT_GE(number(agent, c.kept), c.keptAtLeast);
            agent.shutdown();
        }
    }
}
