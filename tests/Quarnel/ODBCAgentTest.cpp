/*
 * Runs ODBCAgent at four levels: its type tables and script splitter without a connection, its
 * diagnostic reader against a scripted driver, and its whole query path on an SQLite data source
 * and on a MariaDB server. The connected tests share OdbcFixture, which builds a simulated Windows
 * machine, starts one agent with a query maker and reads results back through the agent itself.
 * Failures are checked twice, in the agent's last error and in the error file on the machine. A
 * data source must be configured before the agent starts, and the agent must be shut down before
 * its folder or schema is removed.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "QuarnelTestSupport.h"
#include "Quarnel/DBManager.h"
#include "Quarnel/ODBCAgent.h"
#include "ServerTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::runOnServer;
using wsi::testkit::MachineBuilder;
using Morv::testing::blobValue;
using Morv::testing::doubleValue;
using Morv::testing::floatValue;
using Morv::testing::int32Value;
using Morv::testing::int64Value;
using Morv::testing::textValue;

namespace {

// Lies in the folder that the machines below are built with. It is a path of the simulated
// machine, so it is checked and read through the machine object and not through std::filesystem.
const char16_t* const errorFile = u"C:\\work\\odbc_last_error.txt";


// The kind is checked before the cast, because the cast itself checks nothing. A missing or
// differently typed value records a failure and yields -999, which no test here expects, so the
// caller's comparison fails too and the test goes on without touching a null pointer.
int64_t intAt(const DBRecord& record, uint32_t i) {
    const DBData* d = record.dataAt(i);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(d ? d->kind : 0, DBData::Int);
    return d && d->kind == DBData::Int ? static_cast<const DBInt*>(d)->number : -999;
}

// Accepts narrow and wide text alike, so a test does not depend on which of the two the driver
// delivered. A missing value or another kind comes back as a marker in angle brackets, which shows
// up in the failed comparison instead of ending the test.
std::string textAt(const DBRecord& record, uint32_t i) {
    const DBData* d = record.dataAt(i);
    if (d == nullptr) return "<none>";
    if (d->kind == DBData::Text) return static_cast<const DBText*>(d)->text();
    if (d->kind == DBData::WText) return Q7String(static_cast<const DBWText*>(d)->text()).toStdString();
    return "<kind " + std::to_string(d->kind) + ">";
}

// One agent on an ODBC data source of the private configuration.
class OdbcFixture : public ::testing::Test {
protected:
    // Must run inside a test, because the folder name takes the current test's name. The process
    // id keeps parallel runs apart, and removing the folder first clears what an earlier process
    // with the same id may have left.
    void openMachine() {
        machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
        folder = std::filesystem::temp_directory_path() /
                 ("quarnel-odbc-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    // GoogleTest calls this even when SetUp stopped at a failed assertion, so the agent may be
    // null and the folder name empty. The agent goes first because it may still hold files open,
    // and the error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        if (agent) agent->shutdown();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    // The error file is set before startup because a failed connection is already written there.
    // The settings stay in the fixture so that a test can change them or start again with them. A
    // failed ASSERT_TRUE only leaves this function, so both SetUp methods call it as their last
    // step.
    void startOn(const char* dataSource, const char* user = "", const char* password = "") {
        settings.dbType = 2;
        settings.database = Q7String(dataSource);
        settings.user = Q7String(user);
        settings.password = Q7String(password);
        settings.assertOnTableFailure = false;
        agent = std::make_unique<ODBCAgent>();
        agent->lastErrorFile = Q7String(errorFile);
        ASSERT_TRUE(agent->startup(0, settings, &maker, nullptr)) << agent->getLastErrorMessage().toStdString();
    }
    bool run(const char16_t* sql) { return agent->executeDirectQuery(Query(Q7String(sql))); }
    // A failing query records a test failure but still returns the rows collected, so the caller's
    // comparison runs as well and shows what was there.
    std::vector<std::vector<std::string>> rows(const char16_t* sql) {
        StringResultSet result;
        EXPECT_TRUE(agent->executeDirectStringResultQuery(Query(Q7String(sql)), &result))
            << agent->getLastErrorMessage().toStdString();
        return result.rows;
    }
    // Gives an empty string while there is no error file. A search for an expected entry then
    // fails normally, but a check that some text is absent would pass, so it needs a check beside
    // it that an entry exists.
    std::string errorEntry() { return machine->exists(errorFile) ? machine->readFile(errorFile) : std::string(); }

    // Every awkward value, written as a literal by the database's maker, is stored as that one
    // value, and the other table stays.
    void expectLiteralsStayValues(bool backslashEscapes) {
        // The agent splits scripts by its flag and the maker writes literals by its own, so the
        // two must agree after startup. If only one of them took a backslash as an escape, a value
        // holding a backslash before a quote would end at different places for each, and a ";"
        // behind it could cut the statement.
        EXPECT_EQ(agent->backslashEscapes, backslashEscapes);
        EXPECT_EQ(maker.usesBackslashEscapes(), backslashEscapes);
        ASSERT_TRUE(run(u"CREATE TABLE victim (id INT)"));
        ASSERT_TRUE(run(u"CREATE TABLE vals (id INT, v VARCHAR(100))"));
        int32_t id = 0;
        for (const std::string& value : Morv::testing::awkwardValues()) {
            SCOPED_TRACE(value);
            // Only the fixed part goes through withFormat. The literal is appended afterwards, so
            // a percent sign in a value is not taken for a format directive. The id grows before
            // each insert, which gives each value a row of its own to be read back by.
            const Q7String insert =
                withFormat(u"INSERT INTO vals VALUES (%d, '", ++id) + maker.literal(Q7String(value.c_str())) + u"')";
            EXPECT_TRUE(agent->executeDirectQuery(Query(insert))) << agent->getLastErrorMessage().toStdString();
            EXPECT_EQ(rows(withFormat(u"SELECT v FROM vals WHERE id = %d", id).c_str()),
                      (std::vector<std::vector<std::string>>{{value}}));
            // Zero rows must come back after each value: a dropped table would make the query
            // fail, and an inserted row would change the count.
            EXPECT_EQ(rows(u"SELECT COUNT(*) FROM victim"), (std::vector<std::vector<std::string>>{{"0"}}));
        }
    }

    // Members are destroyed in reverse order of declaration. The agent is last, so it goes first,
    // while the maker whose address it got at startup and the machine still exist.
    std::unique_ptr<wsi::testkit::TestMachine> machine;
    std::filesystem::path folder;
    DBConnectionSettings settings;
    QueryMaker maker{2};
    std::unique_ptr<ODBCAgent> agent;
};

// The machine comes first because the database file lies in its C:\\work folder. No server is
// passed to the configuration, so these tests run without one.
class ODBCAgentSqliteTest : public OdbcFixture {
protected:
    void SetUp() override {
        openMachine();
        std::string why;
        // The driver opens the file through the SQLite library of this program, which sees the
        // machine's Windows paths.
        ASSERT_TRUE(Morv::testing::configureOdbc(nullptr, "", "C:\\work\\odbc.sqlite", &why)) << why;
        startOn("malvo_sqlite");
    }
};

}  // namespace

TEST(ODBCTypeTableTest, LooksUpTypesKindsAndParameters) {
    ODBCAgent agent;
    struct Row {
        int16_t sqlType;
        int16_t cType;
        int32_t kind;
    };
    // The two lookups are chained: the C type found for a column is the input for the kind. For
    // {5, -15, 1}, SQL type 5 is read as C type -15, which gives kind 1. In rows such as {91, 91,
    // 0} the type passes through unchanged but has no kind, and the unknown type 42 already gives
    // C type 0.
    const std::vector<Row> columns = {
        {1, 1, 3},    {2, 1, 3},     {3, 1, 3},    {12, 1, 3},   {-1, 1, 3},   {-8, -8, 7},   {-9, -8, 7},
        {-10, -8, 7}, {4, -16, 1},   {-5, -25, 1}, {5, -15, 1},  {-6, -26, 1}, {7, 7, 2},     {6, 8, 5},
        {8, 8, 5},    {-2, -2, 4},   {-3, -2, 4},  {-4, -2, 4},  {93, 93, 8},  {0, 0, 0},     {-11, -11, 0},
        {-7, -7, 0},  {9, 9, 0},     {10, 10, 0},  {11, 11, 0},  {91, 91, 0},  {92, 92, 0},   {42, 0, 0},
    };
    for (const Row& r : columns) {
        SCOPED_TRACE(r.sqlType);
        EXPECT_EQ(ODBCAgent::resultCType(r.sqlType), r.cType);
        EXPECT_EQ(ODBCAgent::kindOfCType(r.cType), r.kind);
    }
    // The unsigned integer C types are two below the signed ones.
    for (int16_t c : {-18, -27, -17, -28}) EXPECT_EQ(ODBCAgent::kindOfCType(c), 1);
    for (int16_t sql : {4, -5, 5, -6}) EXPECT_TRUE(ODBCAgent::isSignedIntegerSqlType(sql));
    EXPECT_FALSE(ODBCAgent::isSignedIntegerSqlType(2));
    // Each entry holds the kind, then the SQL type and the C type it is bound with. This is not
    // the inverse of the column table: columns of SQL type 6 and 8 both read as kind 5, but kind 5
    // is bound as 8. Kinds without a parameter form, 0 and 9 here, give 0 for both.
    const std::vector<std::tuple<int32_t, int16_t, int16_t>> parameters = {
        {1, 4, -16}, {2, 7, 7}, {3, -1, 1}, {4, -4, -2}, {5, 8, 8}, {0, 0, 0}, {9, 0, 0}};
    for (const auto& [kind, sql, c] : parameters) {
        EXPECT_EQ(ODBCAgent::parameterSqlType(kind), sql) << kind;
        EXPECT_EQ(ODBCAgent::parameterCType(kind), c) << kind;
    }
}

// The agent is never started, so each operation must refuse by itself and leave a message. The tag
// in brackets tells which layer refused: the typed query reports the same tag as the plain one,
// while the blob and parameter queries report their Impl methods. The texts are compared
// literally, odd spelling included.
TEST(ODBCNotConnectedTest, OperationsAnswerNotQueryable) {
    auto machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
    ODBCAgent agent;
    agent.lastErrorFile = Q7String(errorFile);
    EXPECT_EQ(agent.lastErrorFile, Q7String(u"C:\\work\\odbc_last_error.txt"));
    // A fresh agent has a bare file name as its default, so setting the path on one agent does not
    // affect another.
    EXPECT_EQ(ODBCAgent().lastErrorFile, Q7String(u"odbc_last_error.txt"));
    const Query query(Q7String(u"SELECT 1"));
    EXPECT_FALSE(agent.executeDirectQuery(query));
    EXPECT_EQ(agent.getLastErrorMessage().toStdString(), "[executeDirecQuery] Not Queryable");
    DBResultSet typed;
    EXPECT_FALSE(agent.executeDirectTypeResultQuery(query, &typed));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[executeDirecQuery] Not Queryable"));
    EXPECT_FALSE(agent.executeDirectBlobQuery(query));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[executeDirectBlobQueryImpl] Not Queryable"));
    EXPECT_FALSE(agent.executeDirectBlobBulkQuery({query}));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[executeDirectBlobBulkQueryImpl] Not Queryable"));
    EXPECT_FALSE(agent.executeDirectParamQuery({query}));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[executeDirectParamQueryImpl] Not Queryable"));
    EXPECT_FALSE(agent.executeDirectQueryImpl(query));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[executeDirectQueryImpl] Not Queryable"));
    // A refusal for want of a connection only sets the last error; nothing is written to the file,
    // although its path is set.
    EXPECT_FALSE(machine->exists(errorFile));
    EXPECT_EQ(agent.getLastErrorCode(), -1);
    // The casts choose the overload, since a bare nullptr would fit both pointer types.
    EXPECT_FALSE(agent.getResultSet(static_cast<DBResultSet*>(nullptr)));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[getResultSet]dbResultSet is NULL"));
    EXPECT_FALSE(agent.getResultSet(static_cast<StringResultSet*>(nullptr)));
    EXPECT_EQ(agent.getLastErrorMessage(), Q7String(u"[getResultSet(stringResult)]stringResultSet is NULL"));
    // What the agent does not do.
    EXPECT_FALSE(agent.dump(Q7String(u"x")));
    EXPECT_FALSE(agent.analyze());
    EXPECT_FALSE(agent.setMaxPageCount(1));
    EXPECT_EQ(agent.createParameterList(), nullptr);
    EXPECT_EQ(agent.getPageSize(), 0);
    EXPECT_EQ(agent.getPageCount(), -1);
    EXPECT_EQ(agent.getFreeSpaceBytes(), 0);
    EXPECT_TRUE(agent.usesTransactionForScript());
}

namespace {

// A driver whose message is as long as it says, and which fills a buffer too small for it to
// the last unit, without a terminator.
class LongDiagnosticAgent : public ODBCAgent {
public:
    int16_t readDiagnostic(int16_t, void*, char16_t* state, int32_t* native, char16_t* message, int16_t room,
                           int16_t* length) override {
        // Records the buffer size of each call, which lets the test see whether and with what room
        // the agent read again.
        rooms.push_back(room);
        std::copy_n(u"HY000", 5, state);
        // Puts a character where a terminator would stand, so the agent must take exactly five
        // characters for the state. Reading on to a zero would give more than the expected HY000.
        state[5] = u'!';
        *native = 7;
        const int32_t written = std::min<int32_t>(messageLength, room);
        // The letters repeat every 26 places, so the last letter kept depends on how many units
        // were kept.
        for (int32_t i = 0; i < written; ++i) message[i] = static_cast<char16_t>(u'a' + i % 26);
        // A terminator is written only when a unit is left for it. A message of 511 in a buffer of
        // 512 is terminated and reported as complete; one of 512 fills the buffer, stays
        // unterminated and is reported as cut.
        if (written < room) message[written] = 0;
        *length = messageLength;
        return messageLength >= room ? 1 : 0;  // SQL_SUCCESS_WITH_INFO when cut
    }
    int16_t messageLength = 0;
    std::vector<int16_t> rooms;
};

}  // namespace

// A message longer than the first buffer is read again in a buffer of its length and its
// terminator, which the length's type caps: the longest message a driver can announce ends one
// unit short, inside its buffer.
TEST(ODBCDiagnosticTest, ALongMessageIsReadAgainWholeAsFarAsTheLengthReaches) {
    auto machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
    struct Case {
        int16_t length;
        std::vector<int16_t> rooms;
        size_t kept;
    };
    // Length 512 is the first that needs a second read: the first call has room 512, the next 513,
    // and all 512 units are kept. For INT16_MAX, which is 32767, one more for the terminator does
    // not fit in int16_t, so the room stays 32767 and 32766 units are kept.
    const Case cases[] = {
        {100, {512}, 100},
        {511, {512}, 511},
        {512, {512, 513}, 512},
        {5000, {512, 5001}, 5000},
        {INT16_MAX, {512, INT16_MAX}, INT16_MAX - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        LongDiagnosticAgent agent;
        agent.lastErrorFile = Q7String(errorFile);
        agent.messageLength = c.length;
        // The null handle is harmless because the overridden readDiagnostic ignores it, so no
        // driver takes part.
        agent.reportError(SQL_HANDLE_STMT, nullptr, Q7String(u"[label]"), Query());
        EXPECT_EQ(agent.rooms, c.rooms);
        const std::u16string message = agent.getLastErrorMessage().str();
        // The label takes 7 units and the message follows it directly. With 100 units kept, the
        // last one has index 99, and 99 % 26 is 21, which is the letter v.
        ASSERT_EQ(message.size(), 7 + c.kept);
        EXPECT_EQ(message.substr(0, 8), u"[label]a");
        EXPECT_EQ(message.back(), static_cast<char16_t>(u'a' + (c.kept - 1) % 26));
        EXPECT_EQ(agent.lastSqlState.str(), u"HY000");
    }
}

TEST(ODBCConnectTest, UnknownDataSourceFailsWithTheDriverManagersState) {
    auto machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
    std::string why;
    ASSERT_TRUE(Morv::testing::configureOdbc(nullptr, "", "/nonexistent/odbc.sqlite", &why)) << why;
    DBConnectionSettings settings;
    settings.dbType = 2;
    settings.database = Q7String(u"no_such_source");
    settings.password = Q7String(u"secret-word");
    ODBCAgent agent;
    agent.lastErrorFile = Q7String(errorFile);
    EXPECT_FALSE(agent.startup(0, settings, nullptr, nullptr));
    EXPECT_EQ(agent.state, DBAgent::NotConnected);
    // A failed connection gives up the connection handle but keeps the environment. The caller
    // therefore has to call shutdown even after startup returned false, as the end of this test
    // does.
    EXPECT_TRUE(agent.envAllocated);
    EXPECT_EQ(agent._connectHandle, nullptr);
    EXPECT_EQ(agent.lastSqlState, Q7String(u"IM002"));
    EXPECT_EQ(agent.getLastErrorMessage().substring(0, 22), Q7String(u"[connectDB:SQLConnect]"));
    const std::string entry = machine->readFile(errorFile);
    EXPECT_NE(entry.find("file:[no_such_source]"), std::string::npos) << entry;
    EXPECT_NE(entry.find("code:[IM002]"), std::string::npos) << entry;
    EXPECT_NE(entry.find("msg:[[connectDB:SQLConnect]"), std::string::npos) << entry;
    // The settings carry a password, and the entry must name the data source without it.
    EXPECT_EQ(entry.find("secret-word"), std::string::npos);
    agent.shutdown();
    EXPECT_FALSE(agent.envAllocated);
}

TEST_F(ODBCAgentSqliteTest, ScriptsSplitAtSemicolons) {
    EXPECT_EQ(agent->state, DBAgent::Connected);
    // The pieces between and after the last semicolons are empty and are skipped, so they do not
    // turn the script into a failure.
    ASSERT_TRUE(run(u"CREATE TABLE t (id INTEGER, name VARCHAR(5));INSERT INTO t VALUES (1, 'a');;"));
    EXPECT_EQ(rows(u"SELECT id, name FROM t"), (std::vector<std::vector<std::string>>{{"1", "a"}}));
    // Nothing to run: false, and the open transaction is rolled back.
    ASSERT_TRUE(agent->executeDirectQueryImpl(Query(Q7String(u"INSERT INTO t VALUES (2, 'b')"))));
    EXPECT_FALSE(run(u""));
    EXPECT_FALSE(run(u";;;"));
    // Row 2 was inserted through executeDirectQueryImpl, which does not commit by itself. The
    // scripts with nothing to run rolled it back, so only row 1 is left.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM t"), (std::vector<std::vector<std::string>>{{"1"}}));
    // A failing piece stops the script and rolls back the pieces before it.
    EXPECT_FALSE(run(u"INSERT INTO t VALUES (3, 'c'); INSERT INTO missing VALUES (1); INSERT INTO t VALUES (4, 'd')"));
    // Row 3 was inserted and rolled back, and row 4 was never reached.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM t"), (std::vector<std::vector<std::string>>{{"1"}}));
    const std::string entry = errorEntry();
    EXPECT_NE(entry.find("msg:[[executeDirectQueryImpl]"), std::string::npos) << entry;
    // The space after the semicolon belongs to the recorded query: splitting cuts the script but
    // does not trim the pieces.
    EXPECT_NE(entry.find("query:[ INSERT INTO missing VALUES (1)]"), std::string::npos) << entry;
    EXPECT_EQ(agent->getLastErrorQuery().text, Q7String(u" INSERT INTO missing VALUES (1)"));
    // A searched UPDATE that changes no row answers "no data": a failure, recorded with the
    // driver's (empty) state.
    machine->writeFile(errorFile, "");
    // The file was emptied just before, so the entry found below can only come from this UPDATE.
    EXPECT_FALSE(run(u"UPDATE t SET name = 'z' WHERE id = 999"));
    EXPECT_NE(errorEntry().find("code:[]"), std::string::npos) << errorEntry();
    EXPECT_NE(errorEntry().find("msg:[[executeDirectQueryImpl]]"), std::string::npos) << errorEntry();
    // A ";" inside a literal is part of the value.
    EXPECT_TRUE(run(u"INSERT INTO t VALUES (5, 'x;y')"));
    EXPECT_EQ(rows(u"SELECT name FROM t WHERE id = 5"), (std::vector<std::vector<std::string>>{{"x;y"}}));
    // A text longer than its column's declared size is cut in the text read.
    ASSERT_TRUE(run(u"INSERT INTO t VALUES (6, 'abcdefgh')"));
    EXPECT_EQ(rows(u"SELECT name FROM t WHERE id = 6"), (std::vector<std::vector<std::string>>{{"abcde"}}));
}

// A script splits only at a ";" that ends a statement, by the quoting rules of the engine.
TEST(ODBCScriptTest, SplitsOnlyWhereAStatementEnds) {
    struct Case {
        bool backslashEscapes;
        const char16_t* script;
        std::vector<std::u16string> statements;
    };
    // The same text under both rules shows the difference. Without backslash escapes, 'a\\' is a
    // whole literal, so the script is cut at the ";" before b; the next quote opens a literal that
    // never closes and hides the second ";". With them, the literal runs on to the quote after b,
    // and the cut comes there. Pieces holding only blanks or comments are dropped, but a comment
    // beside a statement stays in its piece.
    const std::vector<Case> cases = {
        {false, u"a;b", {u"a", u"b"}},
        {false, u"INSERT INTO t VALUES ('x;y')", {u"INSERT INTO t VALUES ('x;y')"}},
        {false, u"SELECT 'it''s;'; SELECT 2", {u"SELECT 'it''s;'", u" SELECT 2"}},
        {false, u"SELECT \"a;b\" FROM t", {u"SELECT \"a;b\" FROM t"}},
        {false, u"SELECT 1 -- c;d\n;SELECT 2", {u"SELECT 1 -- c;d\n", u"SELECT 2"}},
        {false, u"/* ; */ SELECT 1;  ;\n", {u"/* ; */ SELECT 1"}},
        {false, u";; -- only a comment\n;", {}},
        {false, u"", {}},
        {false, u"SELECT 'a\\';b'; SELECT 2", {u"SELECT 'a\\'", u"b'; SELECT 2"}},
        {true, u"SELECT 'a\\';b'; SELECT 2", {u"SELECT 'a\\';b'", u" SELECT 2"}},
        {true, u"SELECT \"x;y\"; SELECT `a;b`", {u"SELECT \"x;y\"", u" SELECT `a;b`"}},
        {true, u"SELECT 1 # c;d\n", {u"SELECT 1 # c;d\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Q7String(c.script).toStdString());
        ODBCAgent agent;
        // Splitting needs no connection, so the flag is set by hand here and the agent is never
        // started.
        agent.backslashEscapes = c.backslashEscapes;
        std::vector<std::u16string> statements;
        for (const Query& piece : agent.splitScript(Q7String(c.script))) statements.push_back(piece.text.str());
        EXPECT_EQ(statements, c.statements);
    }
}

TEST_F(ODBCAgentSqliteTest, LiteralsOfTheMakerStayValues) {
    // SQLite takes a backslash in a literal as an ordinary character, so both flags must be off.
    expectLiteralsStayValues(false);
}

TEST_F(ODBCAgentSqliteTest, PreparedStatementsBindBlobsAndTypedParameters) {
    ASSERT_TRUE(run(u"CREATE TABLE p (i INTEGER, r REAL, t TEXT, b BLOB, d DOUBLE)"));
    Query blob{Q7String(u"INSERT INTO p (i, b) VALUES (1, ?)")};
    // The length is given because the value begins with a zero byte; built from the pointer alone,
    // the string would be empty. All four bytes must come back, as 00010200 in the query below.
    blob.values = {blobValue(std::string("\0\1\2\0", 4))};
    EXPECT_TRUE(agent->executeDirectBlobQuery(blob));
    std::vector<Query> bulk(2, Query(Q7String(u"INSERT INTO p (i, b) VALUES (2, ?)")));
    bulk[0].values = {blobValue("xy")};
    bulk[1].values = {blobValue("zw")};
    EXPECT_TRUE(agent->executeDirectBlobBulkQuery(bulk));
    // An empty bulk is a failure, whereas an empty list of parameter queries, further down,
    // succeeds.
    EXPECT_FALSE(agent->executeDirectBlobBulkQuery({}));

    // One statement, one execution per row, each value bound by its kind.
    std::vector<Query> params(2);
    params[0].text = Q7String(u"INSERT INTO p (i, r, t, d) VALUES (?, ?, ?, ?)");
    params[0].values = {int32Value(-7), floatValue(1.5f), textValue("seven"), doubleValue(0.125)};
    // Only the first query's text is prepared; the later ones just supply values. This text is not
    // valid SQL, so the run would fail if it were used.
    params[1].text = Q7String(u"ignored");
    params[1].values = {int32Value(8), floatValue(2.5f), textValue("eight"), doubleValue(-3.0)};
    EXPECT_TRUE(agent->executeDirectParamQuery(params));
    EXPECT_TRUE(agent->executeDirectParamQuery({}));
    EXPECT_EQ(rows(u"SELECT i, t, d FROM p WHERE t IS NOT NULL ORDER BY i"),
              (std::vector<std::vector<std::string>>{{"-7", "seven", "0.125"}, {"8", "eight", "-3.0"}}));
    EXPECT_EQ(rows(u"SELECT hex(b) FROM p WHERE b IS NOT NULL ORDER BY hex(b)"),
              (std::vector<std::vector<std::string>>{{"00010200"}, {"7879"}, {"7A77"}}));
    // A failing row ends the run; the rows before it are rolled back.
    std::vector<Query> failing(2);
    failing[0].text = Q7String(u"INSERT INTO nowhere VALUES (?)");
    failing[0].values = {int32Value(1)};
    // The entry carries the tag of executeDirectBlobQueryImpl although a parameter query was
    // called, so the tag alone does not tell which operation the caller used.
    EXPECT_FALSE(agent->executeDirectParamQuery(failing));
    // This driver finds the missing table when the statement runs.
    EXPECT_NE(errorEntry().find("msg:[[executeDirectBlobQueryImpl]SQLExecute:"), std::string::npos) << errorEntry();
    EXPECT_NE(errorEntry().find("query:[INSERT INTO nowhere VALUES (?)]"), std::string::npos);
}

TEST_F(ODBCAgentSqliteTest, TypedResults) {
    ASSERT_TRUE(run(u"CREATE TABLE v (i INTEGER, s SMALLINT, f DOUBLE, t VARCHAR(10), b BLOB, n INTEGER)"));
    ASSERT_TRUE(run(u"INSERT INTO v VALUES (-42, -3, 2.5, 'text', x'0001', NULL)"));
    DBResultSet result;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT i, s, f, t, b, n FROM v")), &result))
        << agent->getLastErrorMessage().toStdString();
    ASSERT_EQ(result.records.size(), 1u);
    const DBRecord& r = result.records[0];
    EXPECT_EQ(intAt(r, 0), -42);
    EXPECT_EQ(intAt(r, 1), -3);
    ASSERT_EQ(r.dataAt(2)->kind, DBData::Double);
    EXPECT_DOUBLE_EQ(static_cast<const DBDouble*>(r.dataAt(2))->number, 2.5);
    EXPECT_EQ(textAt(r, 3), "text");
    ASSERT_EQ(r.dataAt(4)->kind, DBData::Blob);
    // The blob 0001 begins with a zero byte, so a size found by looking for a terminator would be
    // 0 and not 2.
    EXPECT_EQ(r.dataAt(4)->size, 2);
    // NULL reads as an empty text whatever the column.
    EXPECT_EQ(r.dataAt(5)->kind, DBData::Text);
    EXPECT_EQ(textAt(r, 5), "");
    // The statement handle is free again for the next statement.
    EXPECT_TRUE(run(u"INSERT INTO v (i) VALUES (1)"));
    // No rows: true and an empty set, which is cleared first.
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT i FROM v WHERE i = 99")), &result));
    EXPECT_TRUE(result.records.empty());
    EXPECT_FALSE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT nope FROM v")), &result));
    EXPECT_FALSE(agent->getLastErrorQuery().text.isEmpty());
}

TEST_F(ODBCAgentSqliteTest, ManagerMakesOdbcAgents) {
    // The fixture's agent gives up the database before the manager opens it through an agent of
    // its own. After the reset, TearDown finds no agent to shut down.
    agent->shutdown();
    agent.reset();
    class Manager : public DBManager {
    public:
        // Finalizing here covers the early return of a failed assertion, and it runs while the
        // makers member still exists, which the base destructor could not rely on. On the normal
        // path finalize has already been called at the end of the test, so it must bear a second
        // call.
        ~Manager() override { finalize(); }
        void createQueryMakerFactory() override {
            // The factory points at a member of this object, so the manager must not delete it.
            if (queryMakerFactory == nullptr) queryMakerFactory = &makers;
        }
        Morv::testing::TestQueryMakers makers;
    } manager;
    settings.dbType = 2;
    settings.database = Q7String(u"malvo_sqlite");
    ASSERT_TRUE(manager.initialize(1, &settings, nullptr, Q7String(errorFile), Q7String(), Q7String(), false));
    ASSERT_NE(dynamic_cast<ODBCAgent*>(manager.agentAt(0)), nullptr);
    EXPECT_TRUE(manager.executeDirectQuery(0, Query(Q7String(u"CREATE TABLE m (id INTEGER)"))));
    EXPECT_TRUE(manager.executeTransactionQuery(0, Query(Q7String(u"INSERT INTO m VALUES (1);INSERT INTO m VALUES (2)"))));
    StringResultSet result;
    ASSERT_TRUE(manager.executeDirectStringResultQuery(0, Query(Q7String(u"SELECT SUM(id) FROM m")), &result));
    EXPECT_EQ(result.rows, (std::vector<std::vector<std::string>>{{"3"}}));
    manager.finalize();
}

// The MariaDB ODBC driver on the throw-away server.
class ODBCAgentOnServerTest : public OdbcFixture {
protected:
    void SetUp() override {
        std::string why;
        server = Morv::testing::testServer(&why);
        // Stopping here leaves the folder unset and the agent null, which the inherited TearDown
        // allows for.
        ASSERT_NE(server, nullptr) << "no MariaDB test server: " << why;
        openMachine();
        // Test processes share the server: each has a schema of its own. (Within a process the
        // data source stays the same: the driver manager keeps what it read of its file.)
        schema = "odbc_" + std::to_string(::getpid());
        // Dropping first clears a schema left by an earlier process that had the same id and did
        // not reach its TearDown.
        runOnServer(*server, "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema);
        ASSERT_TRUE(Morv::testing::configureOdbc(server, schema, (folder / "odbc.sqlite").string(), &why)) << why;
        startOn("malvo_maria", server->user.c_str(), server->password.c_str());
    }
    void TearDown() override {
        // The agent disconnects before the schema is dropped, because a transaction still open on
        // its connection could hold locks that keep the DROP waiting.
        OdbcFixture::TearDown();
        if (server) runOnServer(*server, "DROP DATABASE IF EXISTS " + schema);
    }
    const Morv::testing::MariaDBServerInfo* server = nullptr;
    std::string schema;
};

TEST_F(ODBCAgentOnServerTest, TypedResultsThroughTheTypeTable) {
    ASSERT_TRUE(run(u"CREATE TABLE v (i INT, si SMALLINT, ti TINYINT, ui INT UNSIGNED, bi BIGINT, db DOUBLE, "
                    u"vc VARCHAR(10), bl BLOB, ts DATETIME(3), d DATE, n INT)"));
    ASSERT_TRUE(run(u"INSERT INTO v VALUES (-5, -300, -7, 4294967295, -9007199254740993, 0.5, 'abc', 'xyz', "
                    u"'2024-02-29 13:05:09.123456', '2024-02-29', NULL)"));
    DBResultSet result;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT * FROM v")), &result))
        << agent->getLastErrorMessage().toStdString();
    ASSERT_EQ(result.records.size(), 1u);
    const DBRecord& r = result.records[0];
    // The DATE column gives no value: ten values for eleven columns.
    ASSERT_EQ(r.values.size(), 10u);
    EXPECT_EQ(intAt(r, 0), -5);
    EXPECT_EQ(intAt(r, 1), -300);
    EXPECT_EQ(intAt(r, 2), -7);
    // This is 2^32 - 1, the largest value of the unsigned column. Read as a signed 32-bit number
    // it would come out as -1.
    EXPECT_EQ(intAt(r, 3), 4294967295LL);
    // The magnitude is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would return a number ending in 992.
    EXPECT_EQ(intAt(r, 4), -9007199254740993LL);
    EXPECT_DOUBLE_EQ(static_cast<const DBDouble*>(r.dataAt(5))->number, 0.5);
    EXPECT_EQ(textAt(r, 6), "abc");
    ASSERT_EQ(r.dataAt(7)->kind, DBData::Blob);
    EXPECT_EQ(std::string(static_cast<const char*>(r.dataAt(7)->value()), 3), "xyz");
    EXPECT_EQ(textAt(r, 8), "2024-02-29 13:05:09.123");
    // Index 9 is column n and not the DATE column d. A column without a value is left out of the
    // record, so the values after it move down by one and no longer match the indexes in the
    // agent's columns, of which there are still eleven.
    EXPECT_EQ(textAt(r, 9), "");
    EXPECT_EQ(agent->columns.size(), 11u);
    // Rows left unread, or read to their end, do not keep the next statement from running.
    EXPECT_TRUE(run(u"SELECT * FROM v"));
    EXPECT_TRUE(run(u"INSERT INTO v (i) VALUES (1)"));
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT i FROM v")), &result));
    EXPECT_EQ(result.records.size(), 2u);
    EXPECT_TRUE(run(u"DELETE FROM v WHERE i = 1"));
}

TEST_F(ODBCAgentOnServerTest, LiteralsOfTheMakerStayValues) {
    // MariaDB takes a backslash in a literal as an escape unless its SQL mode says otherwise, so
    // startup must switch both flags on here.
    expectLiteralsStayValues(true);
}

TEST_F(ODBCAgentOnServerTest, DiagnosticsCarryTheSqlState) {
    ASSERT_TRUE(run(u"CREATE TABLE t (id INT)"));
    EXPECT_FALSE(run(u"CREATE TABLE t (id INT)"));
    EXPECT_EQ(agent->lastSqlState, Q7String(u"42S01"));
    // The error code separates the table failures from the rest: a table that already exists gives
    // 1, a missing table 2, and the syntax error below -1.
    EXPECT_EQ(agent->getLastErrorCode(), 1);
    EXPECT_NE(errorEntry().find("code:[42S01]"), std::string::npos) << errorEntry();
    EXPECT_NE(errorEntry().find("file:[malvo_maria]"), std::string::npos) << errorEntry();
    EXPECT_FALSE(run(u"SELECT * FROM missing"));
    EXPECT_EQ(agent->getLastErrorCode(), 2);
    EXPECT_FALSE(run(u"SELEC 1"));
    EXPECT_EQ(agent->lastSqlState, Q7String(u"42000"));
    EXPECT_EQ(agent->getLastErrorCode(), -1);
    EXPECT_EQ(agent->getLastErrorQuery().text, Q7String(u"SELEC 1"));
    // The connection goes on after failures.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM t"), (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(ODBCAgentOnServerTest, TransactionsAndLargeBlobs) {
    // The engine is named because the rollback at the end needs a transactional one; without
    // transactions, the first row of the failed bulk would stay.
    ASSERT_TRUE(run(u"CREATE TABLE b (id INT, data LONGBLOB) ENGINE=InnoDB"));
    std::string bytes(16u << 20, '\0');
    // 16 MiB of a pattern that starts 0, 7, 15, 23 and runs through zero bytes and quotes, so a
    // value that was cut at a zero, escaped or shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31) >> 2);
    Query insert{Q7String(u"INSERT INTO b VALUES (1, ?)")};
    insert.values = {blobValue(bytes)};
    ASSERT_TRUE(agent->executeDirectBlobQuery(insert)) << agent->getLastErrorMessage().toStdString();
    DBResultSet result;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT data FROM b")), &result));
    ASSERT_EQ(result.records.size(), 1u);
    // The sizes must match before the comparison, since memcmp reads that many bytes from both
    // sides.
    ASSERT_EQ(result.records[0].dataAt(0)->size, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(result.records[0].dataAt(0)->value(), bytes.data(), bytes.size()), 0);
    // A failed bulk rolls back all of it.
    std::vector<Query> bulk(2, Query(Q7String(u"INSERT INTO b VALUES (2, ?)")));
    bulk[0].values = {blobValue("a")};
    // Unlike the parameter query, the blob bulk uses the text of each query, so the second one
    // fails on the missing table after the first has inserted its row.
    bulk[1].text = Q7String(u"INSERT INTO nowhere VALUES (?)");
    bulk[1].values = {blobValue("b")};
    EXPECT_FALSE(agent->executeDirectBlobBulkQuery(bulk));
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM b"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(ODBCAgentOnServerTest, LostConnectionLeavesTheAgentWithoutHandles) {
    StringResultSet id;
    ASSERT_TRUE(agent->executeDirectStringResultQuery(Query(Q7String(u"SELECT CONNECTION_ID()")), &id));
    ASSERT_EQ(id.rows.size(), 1u);
    ASSERT_EQ(runOnServer(*server, "KILL " + id.rows[0][0]), "");
    // This driver notices the lost link on the second statement: a write error first, then
    // "communication link failure".
    EXPECT_FALSE(run(u"SELECT 1"));
    // The first failure does not yet count as a lost connection, so the agent keeps its handles
    // and tries again. Only state 08S01 on the next statement moves it to ConnectionLost and
    // releases them, the environment included.
    EXPECT_EQ(agent->state, DBAgent::Connected);
    EXPECT_FALSE(run(u"SELECT 1"));
    EXPECT_EQ(agent->lastSqlState.toStdString(), "08S01") << agent->getLastErrorMessage().toStdString();
    EXPECT_EQ(agent->state, DBAgent::ConnectionLost);
    EXPECT_EQ(agent->_connectHandle, nullptr);
    EXPECT_EQ(agent->_stmtHandle, nullptr);
    EXPECT_FALSE(agent->envAllocated);
    // With the handles gone, the query is refused before it reaches the driver, with the same
    // message as on an agent that was never started.
    EXPECT_FALSE(run(u"SELECT 1"));
    EXPECT_EQ(agent->getLastErrorMessage(), Q7String(u"[executeDirecQuery] Not Queryable"));
    // A new start connects again.
    ASSERT_TRUE(agent->startup(0, settings, &maker, nullptr));
    EXPECT_EQ(rows(u"SELECT 2"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(ODBCAgentOnServerTest, WrongPasswordIsRefused) {
    // The agent is shut down but not reset, so TearDown shuts it down a second time, which must do
    // no harm.
    agent->shutdown();
    settings.password = Q7String(u"not-the-password");
    ODBCAgent other;
    other.lastErrorFile = Q7String(errorFile);
    EXPECT_FALSE(other.startup(0, settings, &maker, nullptr));
    EXPECT_EQ(other.lastSqlState, Q7String(u"28000"));
    EXPECT_EQ(other.state, DBAgent::NotConnected);
    EXPECT_NE(errorEntry().find("code:[28000]"), std::string::npos) << errorEntry();
    // The check above has shown that an entry was written, so the absence of the password here
    // means more than a missing file.
    EXPECT_EQ(errorEntry().find("not-the-password"), std::string::npos);
    other.shutdown();
}
