#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QuarnelTestSupport.h"
#include "Quarnel/DBManager.h"
#include "Q7Foundation/Q7StringTokenizer.h"
#include "Quarnel/MariaDBAgent.h"
#include "Quarnel/TableMaker.h"
#include "Quarnel/TeskDBManager.h"
#include "ServerTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using Morv::testing::queryOnServer;
using Morv::testing::runOnServer;
using wsi::testkit::MachineBuilder;
using Morv::testing::blobValue;
using Morv::testing::doubleValue;
using Morv::testing::floatValue;
using Morv::testing::int32Value;
using Morv::testing::int64Value;
using Morv::testing::textValue;

namespace {

const char16_t* const errorFile = u"C:\\work\\maria_error.txt";


// A machine whose program folder holds the client library's file.
std::unique_ptr<wsi::testkit::TestMachine> machineWithClient() {
    return MachineBuilder()
        .folder(u"C:\\work")
        .file(u"C:\\Prog\\mariadbclient.dll", "client library")
        .program(u"C:\\Prog\\App.exe")
        .build();
}

}  // namespace

// The client module, without a server.
TEST(MariaDBModuleTest, ResolvesTheClientFunctionsByName) {
    auto machine = machineWithClient();
    MariaDBModule first;
    ASSERT_NE(first.module, nullptr);
    EXPECT_TRUE(first.isUsable());
    EXPECT_NE(first.mysql_stmt_attr_set, nullptr);
    EXPECT_NE(first.mariadb_cancel, nullptr);
    {
        // A second load counts; freeing it leaves the first one working.
        auto second = std::make_unique<MariaDBModule>();
        EXPECT_EQ(second->module, first.module);
    }
    MYSQL* handle = first.mysql_init(nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(first.mysql_errno(handle), 0u);
    first.mysql_close(handle);
}

TEST(MariaDBModuleTest, MissingLibraryIsReportedAndTheAgentDoesNotStart) {
    auto machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
    AssertionRecorder recorder;
    MariaDBAgent agent;
    ASSERT_EQ(recorder.reports().size(), 1u);
    Morv::testing::expectReport(recorder.reports()[0], u"false", u"MariaDB_DLL.dll load fail",
                                u"Morv::MariaDBModule::loadModule", u"Quarnel\\MariaDBModule", 40);
    EXPECT_EQ(agent.module.module, nullptr);
    EXPECT_EQ(agent.module.mysql_init, nullptr);
    DBConnectionSettings settings;
    settings.dbType = 3;
    EXPECT_FALSE(agent.startup(0, settings, nullptr, nullptr));
    EXPECT_FALSE(agent.executeDirectQuery(Query(Q7String(u"SELECT 1"))));
    EXPECT_EQ(agent.getLastErrorCode(), 0);
    agent.interrupt();
    agent.shutdown();
}

TEST(MariaDBModuleTest, LibraryWithoutTheFunctionsLeavesNullEntries) {
    // The DLL's name mapped to a library that has none of the client's exports.
    auto machine = MachineBuilder()
                       .folder(u"C:\\work")
                       .file(u"C:\\Prog\\mariadbclient.dll", "client library")
                       .set("libraries", "mariadbclient.dll", "libz.so.1")
                       .program(u"C:\\Prog\\App.exe")
                       .build();
    AssertionRecorder recorder;
    MariaDBAgent agent;
    EXPECT_TRUE(recorder.reports().empty());
    EXPECT_NE(agent.module.module, nullptr);
    EXPECT_EQ(agent.module.mysql_real_connect, nullptr);
    EXPECT_FALSE(agent.module.isUsable());
    DBConnectionSettings settings;
    settings.dbType = 3;
    EXPECT_FALSE(agent.startup(0, settings, nullptr, nullptr));
}

TEST(MariaDBModuleTest, ParameterListsFollowThePlaceholders) {
    auto machine = machineWithClient();
    MariaDBAgent agent;
    struct Case {
        const char16_t* text;
        std::vector<QueryValue> values;
        bool prepared;
        size_t columns;
        size_t rows;
    };
    const std::vector<Case> cases = {
        {u"INSERT INTO t VALUES (?, ?)", {int32Value(1), textValue("a"), int32Value(2), textValue("b")}, true, 2, 2},
        {u"INSERT INTO t VALUES (?, ?)", {int32Value(1), textValue("a"), int32Value(2)}, true, 2, 1},
        {u"INSERT INTO t VALUES (?, ?)", {int32Value(1)}, false, 0, 0},
        {u"INSERT INTO t VALUES (?)", {}, false, 0, 0},
        // Without placeholders: no values, nothing to bind; values are refused.
        {u"DELETE FROM t", {}, true, 0, 0},
        {u"DELETE FROM t", {int32Value(1)}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Q7String(c.text).toStdString() + " with " + std::to_string(c.values.size()) + " values");
        Query query{Q7String(c.text)};
        query.values = c.values;
        DBParameterList* list = agent.createParameterList();
        EXPECT_EQ(agent.prepareParameterList(query, list), c.prepared);
        EXPECT_EQ(list->size(), c.columns);
        if (c.columns > 0) {
            EXPECT_EQ((*list)[0].lengths.size(), c.rows);
        }
        agent.destroyParameterList(list);
    }
    // Column types by value kind; the integer values are copied, the others pointed to.
    Query query{Q7String(u"INSERT INTO t VALUES (?, ?, ?, ?)")};
    query.values = {int32Value(-7), int64Value(1LL << 40), textValue("txt"), blobValue(std::string("\0\1", 2))};
    DBParameterList list;
    ASSERT_TRUE(agent.prepareParameterList(query, &list));
    EXPECT_EQ(list[0].bufferType, 3);
    EXPECT_EQ(list[0].intValues, std::vector<int32_t>{-7});
    EXPECT_EQ(list[1].bufferType, 8);
    EXPECT_EQ(list[1].int64Values, std::vector<int64_t>{1LL << 40});
    EXPECT_EQ(list[2].bufferType, 254);
    EXPECT_EQ(list[2].dataPointers[0], query.values[2].bytes.get());
    EXPECT_EQ(list[3].bufferType, 252);
    EXPECT_EQ(list[3].lengths, std::vector<unsigned long>{2});
}

// The agent on the throw-away server.
class MariaDBAgentOnServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server = Morv::testing::testServer(&why);
        ASSERT_NE(server, nullptr) << "no MariaDB test server: " << why;
        machine = machineWithClient();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        schema = std::string("agent_") + info->name();
        for (char& c : schema) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        runOnServer(*server, "DROP DATABASE IF EXISTS `" + schema + "`");
        settings = Morv::testing::mariaSettings(*server, schema);
        maker = std::make_unique<MariaDBQueryMaker>(settings.database);
        agent = std::make_unique<MariaDBAgent>();
        agent->lastErrorFile = Q7String(errorFile);
    }
    void TearDown() override {
        if (agent) agent->shutdown();
        if (server) runOnServer(*server, "DROP DATABASE IF EXISTS `" + schema + "`");
    }
    void start() { ASSERT_TRUE(agent->startup(0, settings, maker.get(), nullptr)); }
    std::vector<std::vector<std::string>> rows(const char16_t* sql) {
        StringResultSet result;
        EXPECT_TRUE(agent->executeDirectStringResultQuery(Query(Q7String(sql)), &result)) << Q7String(sql).toStdString();
        return result.rows;
    }
    std::string errorEntry() { return machine->exists(errorFile) ? machine->readFile(errorFile) : std::string(); }
    // The statements, as a start runs them, of the migration of the log table from the first
    // layout to the second, with the update of its version after them when asked. The schema
    // is left empty.
    void migrationStatements(const TableDefinition& first, const TableDefinition& second, bool updatesVersion,
                             std::vector<std::string>* statements);
    int64_t connectionId() {
        DBResultSet result;
        EXPECT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT CONNECTION_ID()")), &result));
        return result.records.empty() ? 0 : static_cast<const DBInt*>(result.records[0].dataAt(0))->number;
    }

    const Morv::testing::MariaDBServerInfo* server = nullptr;
    std::unique_ptr<wsi::testkit::TestMachine> machine;
    std::string schema;
    DBConnectionSettings settings;
    std::unique_ptr<MariaDBQueryMaker> maker;
    std::unique_ptr<MariaDBAgent> agent;
};

TEST_F(MariaDBAgentOnServerTest, RunsScriptsAndReadsTextRows) {
    start();
    EXPECT_EQ(agent->state, DBAgent::Connected);
    EXPECT_FALSE(agent->usesTransactionForScript());
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20))"))));
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"INSERT INTO t VALUES (1, 'eins'), (2, NULL), (3, 'drei')"))));
    EXPECT_EQ(rows(u"SELECT id, name FROM t ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"1", "eins"}, {"2", ""}, {"3", "drei"}}));
    // Rows are appended to what the set holds.
    StringResultSet result;
    result.rows.push_back({"old"});
    ASSERT_TRUE(agent->executeDirectStringResultQuery(Query(Q7String(u"SELECT name FROM t WHERE id = 1")), &result));
    EXPECT_EQ(result.rows, (std::vector<std::vector<std::string>>{{"old"}, {"eins"}}));
    // A statement without a result set ran, but gives no rows.
    EXPECT_FALSE(agent->executeDirectStringResultQuery(Query(Q7String(u"INSERT INTO t VALUES (4, 'vier')")), &result));
    DBResultSet typed;
    EXPECT_FALSE(agent->executeDirectTypeResultQuery(Query(Q7String(u"INSERT INTO t VALUES (5, 'fuenf')")), &typed));
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM t"), (std::vector<std::vector<std::string>>{{"5"}}));
    EXPECT_EQ(agent->getLastErrorQuery().text, Q7String(u"SELECT COUNT(*) FROM t"));
    EXPECT_EQ(agent->getPageCount(), -1);
    EXPECT_TRUE(agent->setMaxPageCount(100));
    EXPECT_FALSE(agent->executeDirectParamQuery({Query(Q7String(u"SELECT 1"))}));
}

TEST_F(MariaDBAgentOnServerTest, TypedRowsFollowTheFieldTypes) {
    start();
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(
        u"CREATE TABLE v (i INT, ti TINYINT, bi BIGINT, de DECIMAL(6,2), fl FLOAT, db DOUBLE, vc VARCHAR(10), "
        u"d DATE, b BLOB, ts TIMESTAMP NULL, n INT)"))));
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(
        u"INSERT INTO v VALUES (-42, -5, 9007199254740993, 12.50, 1.5, 2.25, 'text', '2024-02-29', 'ab', "
        u"'2024-02-29 13:05:09', NULL), (0, 0, 0, 0, 0, 0, '', '2024-01-01', '', NULL, NULL)"))));
    DBResultSet result;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT * FROM v ORDER BY i")), &result));
    ASSERT_EQ(result.records.size(), 2u);
    const DBRecord& first = result.records[0];
    // Every field gives a value, the TIMESTAMP column a date and time like DATETIME.
    ASSERT_EQ(first.values.size(), 11u);
    EXPECT_EQ(static_cast<const DBInt*>(first.dataAt(0))->number, -42);
    EXPECT_EQ(static_cast<const DBInt*>(first.dataAt(1))->number, -5);
    EXPECT_EQ(static_cast<const DBInt*>(first.dataAt(2))->number, 9007199254740993LL);
    // A decimal with a fraction does not convert to an integer.
    EXPECT_EQ(static_cast<const DBInt*>(first.dataAt(3))->number, 0);
    EXPECT_EQ(first.dataAt(4)->kind, DBData::Float);
    EXPECT_FLOAT_EQ(static_cast<const DBFloat*>(first.dataAt(4))->number, 1.5f);
    EXPECT_FLOAT_EQ(static_cast<const DBFloat*>(first.dataAt(5))->number, 2.25f);
    EXPECT_STREQ(static_cast<const DBText*>(first.dataAt(6))->text(), "text");
    EXPECT_STREQ(static_cast<const DBText*>(first.dataAt(7))->text(), "2024-02-29");
    ASSERT_EQ(first.dataAt(8)->kind, DBData::Blob);
    EXPECT_EQ(first.dataAt(8)->size, 2);
    EXPECT_EQ(std::memcmp(static_cast<const DBBlob*>(first.dataAt(8))->bytes(), "ab", 2), 0);
    ASSERT_EQ(first.dataAt(9)->kind, DBData::Text);
    EXPECT_STREQ(static_cast<const DBText*>(first.dataAt(9))->text(), "2024-02-29 13:05:09");
    // NULL in an integer column is no number.
    EXPECT_EQ(first.dataAt(10)->kind, DBData::Null);
    // An empty blob and an empty text stay empty.
    const DBRecord& second = result.records[1];
    EXPECT_EQ(second.dataAt(8)->kind, DBData::Blob);
    EXPECT_EQ(second.dataAt(8)->size, 0);
    EXPECT_STREQ(static_cast<const DBText*>(second.dataAt(6))->text(), "");
    // A NULL TIMESTAMP is a NULL, in its place.
    EXPECT_EQ(second.values.size(), 11u);
    EXPECT_EQ(second.dataAt(9)->kind, DBData::Null);
    // Records are appended.
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT ts FROM v ORDER BY i")), &result));
    ASSERT_EQ(result.records.size(), 4u);
    EXPECT_STREQ(static_cast<const DBText*>(result.records[2].dataAt(0))->text(), "2024-02-29 13:05:09");
    EXPECT_EQ(result.records[3].dataAt(0)->kind, DBData::Null);
}

// NULL, an empty value and one zero byte are three different things in every column kind.
TEST_F(MariaDBAgentOnServerTest, NullEmptyAndAZeroByteStayApart) {
    start();
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(
        u"CREATE TABLE z (k INT, b BLOB, t VARCHAR(5), x TEXT); "
        u"INSERT INTO z VALUES (1, NULL, NULL, NULL), (2, X'00', '', ''), (3, '', 'v', 'w')"))));
    DBResultSet result;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT b, t, x FROM z ORDER BY k")), &result));
    ASSERT_EQ(result.records.size(), 3u);
    for (uint32_t column : {0u, 1u, 2u}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(result.records[0].dataAt(column)->kind, DBData::Null);
        EXPECT_TRUE(result.records[0].stringAt(column).isEmpty());
    }
    const DBData* zero = result.records[1].dataAt(0);
    ASSERT_EQ(zero->kind, DBData::Blob);
    ASSERT_EQ(zero->size, 1);
    EXPECT_EQ(static_cast<const DBBlob*>(zero)->bytes()[0], 0);
    EXPECT_EQ(result.records[1].stringAt(0).length(), 1u);
    EXPECT_EQ(result.records[2].dataAt(0)->size, 0);
    EXPECT_TRUE(result.records[2].stringAt(0).isEmpty());
    EXPECT_TRUE(result.records[1].stringAt(1).isEmpty());
    EXPECT_TRUE(result.records[1].stringAt(2).isEmpty());
    EXPECT_EQ(result.records[2].stringAt(2).str(), u"w");
    // A column that can hold nothing but NULL is a NULL too: the columns after it keep their places.
    DBResultSet literal;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT NULL, k FROM z WHERE k = 2")), &literal));
    ASSERT_EQ(literal.records.size(), 1u);
    ASSERT_EQ(literal.records[0].values.size(), 2u);
    EXPECT_EQ(literal.records[0].dataAt(0)->kind, DBData::Null);
    EXPECT_EQ(literal.records[0].dataAt(1)->kind, DBData::Int);
}

TEST_F(MariaDBAgentOnServerTest, ScriptsAreReadThroughAndTheirFailuresReported) {
    start();
    // A SELECT's rows are read and dropped: the next statement runs at once.
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"SELECT 1"))));
    EXPECT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE t (id INT PRIMARY KEY)"))));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(machine->exists(errorFile));
    // Several statements in one text; a failing later one fails the text.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(agent->executeDirectQuery(Query(Q7String(u"INSERT INTO t VALUES (1); INSERT INTO t VALUES (1)"))));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Error(1062) [23000] \"Duplicate entry", 0), 0u) << printed;
    const std::string entry = errorEntry();
    EXPECT_NE(entry.find("code:[1062]"), std::string::npos) << entry;
    // The entry carries the last statement that succeeded, and the schema.
    EXPECT_NE(entry.find("query:[INSERT INTO t VALUES (1); INSERT INTO t VALUES (1)]"), std::string::npos) << entry;
    EXPECT_NE(entry.find("file:[" + schema + "]"), std::string::npos) << entry;
    EXPECT_EQ(rows(u"SELECT id FROM t"), (std::vector<std::vector<std::string>>{{"1"}}));

    // Results that a result reader left behind (a text of two SELECTs) are drained when the
    // next statement finds them: it fails once and runs again.
    StringResultSet result;
    ASSERT_TRUE(agent->executeDirectStringResultQuery(Query(Q7String(u"SELECT 1; SELECT 2")), &result));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(agent->executeDirectQuery(Query(Q7String(u"INSERT INTO t VALUES (2)"))));
    const std::string outOfSync = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outOfSync.rfind("Error(2014) [HY000] \"", 0), 0u) << outOfSync;
    EXPECT_NE(errorEntry().find("code:[2014]"), std::string::npos);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM t"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(MariaDBAgentOnServerTest, FailedStatementsArePrintedAndRecorded) {
    start();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(agent->executeDirectQuery(Query(Q7String(u"SELEC 1"))));
    EXPECT_EQ(agent->getLastErrorCode(), 1064);
    EXPECT_NE(errorEntry().find("code:[1064]"), std::string::npos);
    // A missing table fails at once: one line, one entry, no retry.
    EXPECT_FALSE(agent->executeDirectQuery(Query(Q7String(u"SELECT * FROM missing"))));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::string expected = "Error(1146) [42S02] \"Table '" + schema + ".missing' doesn't exist\"\n";
    EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
    EXPECT_EQ(agent->getLastErrorCode(), 1146);
    EXPECT_EQ(agent->getLastErrorMessage(), Q7String(("Table '" + schema + ".missing' doesn't exist").c_str()));
    EXPECT_NE(errorEntry().find("code:[1146]"), std::string::npos);
    EXPECT_EQ(agent->state, DBAgent::Connected);
}

// The server quotes the text near a syntax error, a password there included: neither the
// printed line nor the last-error entry holds it, for direct and prepared statements.
TEST_F(MariaDBAgentOnServerTest, APasswordTheServerQuotesBackStaysHidden) {
    start();
    const std::string secret = "Maria-Secr3t";
    for (const char16_t* text : {u"GRANT USAGE ON *.* TO nobody PASSWORD 'Maria-Secr3t'",
                                 u"SELECT KEY 'Maria-Secr3t'"}) {
        SCOPED_TRACE(Q7String(text).toStdString());
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(agent->executeDirectQuery(Query(Q7String(text))));
        // The server did quote it.
        EXPECT_NE(agent->getLastErrorMessage().toStdString().find(secret), std::string::npos);
        const std::string direct = errorEntry();
        EXPECT_FALSE(agent->executeDirectBlobQuery(Query(Q7String(text))));
        const std::string prepared = errorEntry();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("Error(1064)"), std::string::npos) << printed;
        EXPECT_NE(printed.find("***"), std::string::npos) << printed;
        for (const std::string& seen : {printed, direct, prepared}) {
            EXPECT_NE(seen.find("1064"), std::string::npos) << seen;
            EXPECT_EQ(seen.find(secret), std::string::npos) << seen;
        }
    }
}

TEST_F(MariaDBAgentOnServerTest, PreparedStatementsBindColumnsOfRows) {
    start();
    ASSERT_TRUE(agent->executeDirectQuery(
        Query(Q7String(u"CREATE TABLE p (a INT UNSIGNED, b BIGINT, c VARCHAR(20), d BLOB) ENGINE=InnoDB"))));
    // Two placeholders and four values: one execution of two rows.
    Query two{Q7String(u"INSERT INTO p (a, c) VALUES (?, ?)")};
    two.values = {int32Value(1), textValue("one"), int32Value(2), textValue("two")};
    EXPECT_TRUE(agent->executeDirectBlobQuery(two));
    // Three values: one row, the third value is not used.
    Query three{Q7String(u"INSERT INTO p (a, c) VALUES (?, ?)")};
    three.values = {int32Value(3), textValue("three"), int32Value(99)};
    EXPECT_TRUE(agent->executeDirectBlobQuery(three));
    // One value for two placeholders never reaches the server.
    Query one{Q7String(u"INSERT INTO p (a, c) VALUES (?, ?)")};
    one.values = {int32Value(4)};
    EXPECT_FALSE(agent->executeDirectBlobQuery(one));
    EXPECT_FALSE(machine->exists(errorFile));
    // Integers are sent as unsigned numbers: -1 lands as 4294967295 in the unsigned column.
    Query typed{Q7String(u"INSERT INTO p VALUES (?, ?, ?, ?)")};
    typed.values = {int32Value(-1), int64Value(1LL << 40), textValue("text"), blobValue(std::string("\0\xff", 2))};
    EXPECT_TRUE(agent->executeDirectBlobQueryWithoutTransaction(typed));
    EXPECT_EQ(rows(u"SELECT a, IFNULL(b, ''), c, IFNULL(HEX(d), '') FROM p ORDER BY a"),
              (std::vector<std::vector<std::string>>{{"1", "", "one", ""},
                                                     {"2", "", "two", ""},
                                                     {"3", "", "three", ""},
                                                     {"4294967295", "1099511627776", "text", "00FF"}}));
    // A statement without placeholders runs as it stands.
    EXPECT_TRUE(agent->executeDirectBlobQuery(Query(Q7String(u"DELETE FROM p WHERE a = 1"))));
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM p"), (std::vector<std::vector<std::string>>{{"3"}}));
}

TEST_F(MariaDBAgentOnServerTest, BulkOperationsCommitOrRollBackAsOne) {
    start();
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE k (id INT PRIMARY KEY) ENGINE=InnoDB"))));
    std::vector<Query> good(2, Query(Q7String(u"INSERT INTO k VALUES (?)")));
    good[0].values = {int32Value(1)};
    good[1].values = {int32Value(2)};
    EXPECT_TRUE(agent->executeDirectBlobBulkQuery(good));
    // The second insert repeats a key: the first one is rolled back with it.
    std::vector<Query> bad(2, Query(Q7String(u"INSERT INTO k VALUES (?)")));
    bad[0].values = {int32Value(3)};
    bad[1].values = {int32Value(1)};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(agent->executeDirectBlobBulkQuery(bad));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Error(1062)"), std::string::npos);
    EXPECT_EQ(rows(u"SELECT id FROM k ORDER BY id"), (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
    EXPECT_TRUE(agent->executeDirectBlobBulkQuery({}));

    // Prepared lists, one per statement, in one transaction.
    Query rowsOf{Q7String(u"INSERT INTO k VALUES (?)")};
    rowsOf.values = {int32Value(10), int32Value(11), int32Value(12)};
    Query clash{Q7String(u"INSERT INTO k VALUES (?)")};
    clash.values = {int32Value(2)};
    DBParameterList* first = agent->createParameterList();
    DBParameterList* second = agent->createParameterList();
    ASSERT_TRUE(agent->prepareParameterList(rowsOf, first));
    ASSERT_TRUE(agent->prepareParameterList(clash, second));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(agent->executeParamBulkQuery({{rowsOf, first}, {clash, second}}));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM k"), (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_TRUE(agent->executeParamBulkQuery({{rowsOf, first}}));
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM k"), (std::vector<std::vector<std::string>>{{"5"}}));
    agent->destroyParameterList(first);
    agent->destroyParameterList(second);
    agent->destroyParameterList(nullptr);
}

// The client reads as many values of every column as there are rows: a list that holds fewer
// in some column never reaches it.
TEST_F(MariaDBAgentOnServerTest, AListWithFewerValuesThanRowsInAColumnIsRefused) {
    start();
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE m (a VARCHAR(20), b INT)"))));
    struct Case {
        const char* why;
        std::vector<QueryValue> prepared;  // for "INSERT INTO m VALUES (?, ?)"
        std::vector<QueryValue> run;
    };
    const std::vector<Case> cases = {
        {"kinds change within a column", {textValue("x"), int32Value(1), int32Value(2), int32Value(3)}, {}},
        {"the list of a shorter statement",
         {textValue("x"), int32Value(1)},
         {textValue("x"), int32Value(1), textValue("y"), int32Value(2), textValue("z"), int32Value(3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Query prepared{Q7String(u"INSERT INTO m VALUES (?, ?)")};
        prepared.values = c.prepared;
        Query run = prepared;
        if (!c.run.empty()) run.values = c.run;
        DBParameterList list;
        ASSERT_TRUE(agent->prepareParameterList(prepared, &list));
        EXPECT_FALSE(agent->executeParamQuery(run, &list));
    }
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM m"), (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(MariaDBAgentOnServerTest, LargeBlobRoundTrip) {
    start();
    ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE big (id INT, data LONGBLOB)"))));
    std::string bytes(16u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    Query insert{Q7String(u"INSERT INTO big VALUES (1, ?)")};
    insert.values = {blobValue(bytes)};
    ASSERT_TRUE(agent->executeDirectBlobQuery(insert));
    DBResultSet result;
    ASSERT_TRUE(agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT data FROM big")), &result));
    ASSERT_EQ(result.records.size(), 1u);
    const DBData* data = result.records[0].dataAt(0);
    ASSERT_EQ(data->size, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(static_cast<const DBBlob*>(data)->bytes(), bytes.data(), bytes.size()), 0);
}

TEST_F(MariaDBAgentOnServerTest, KilledConnectionIsReestablished) {
    start();
    const int64_t before = connectionId();
    ASSERT_GT(before, 0);
    ASSERT_EQ(runOnServer(*server, "KILL " + std::to_string(before)), "");
    ::testing::internal::CaptureStdout();
    // A write the server may have run before the link went is not run again on the new
    // connection: it is reported done only when it is stored.
    const bool created = agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE r (id INT)")));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.find("Error(2006)") != std::string::npos || printed.find("Error(2013)") != std::string::npos)
        << printed;
    EXPECT_EQ(agent->state, DBAgent::Connected);
    EXPECT_NE(connectionId(), before);
    EXPECT_EQ(rows(u"SHOW TABLES"), created ? (std::vector<std::vector<std::string>>{{"r"}})
                                            : std::vector<std::vector<std::string>>{});
    if (!created) {
        ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE r (id INT)"))));
    }
    // A read is run again on the new connection.
    ASSERT_EQ(runOnServer(*server, "KILL " + std::to_string(connectionId())), "");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(rows(u"SHOW TABLES"), (std::vector<std::vector<std::string>>{{"r"}}));
    ::testing::internal::GetCapturedStdout();
    // Prepared statements reconnect as well.
    ASSERT_EQ(runOnServer(*server, "KILL " + std::to_string(connectionId())), "");
    Query insert{Q7String(u"INSERT INTO r VALUES (?)")};
    insert.values = {int32Value(7)};
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(agent->executeDirectBlobQuery(insert));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rows(u"SELECT id FROM r"), (std::vector<std::vector<std::string>>{{"7"}}));
    // So does a bulk whose transaction had not begun when the link went.
    ASSERT_EQ(runOnServer(*server, "KILL " + std::to_string(connectionId())), "");
    std::vector<Query> bulk(2, Query(Q7String(u"INSERT INTO r VALUES (?)")));
    bulk[0].values = {int32Value(8)};
    bulk[1].values = {int32Value(9)};
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(agent->executeDirectBlobBulkQuery(bulk));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rows(u"SELECT id FROM r ORDER BY id"), (std::vector<std::vector<std::string>>{{"7"}, {"8"}, {"9"}}));
}

// The session is killed between two statements of a bulk: the server rolled back what ran of
// it, so the rest is not run on a new connection, and the bulk fails with nothing stored.
TEST_F(MariaDBAgentOnServerTest, ASessionKilledInsideABulkStoresNothingAndFails) {
    class KilledMidBulk : public MariaDBAgent {
    public:
        bool executeDirectBlobQuery(const Query& query) override {
            if (++statements == 2) killed = runOnServer(*server, "KILL " + std::to_string(session));
            return MariaDBAgent::executeDirectBlobQuery(query);
        }
        const Morv::testing::MariaDBServerInfo* server = nullptr;
        int64_t session = 0;
        int statements = 0;
        std::string killed = "not killed";
    };
    for (bool reconnect : {true, false}) {
        SCOPED_TRACE(reconnect);
        settings.reconnectOnConnectionLoss = reconnect;
        auto killing = std::make_unique<KilledMidBulk>();
        killing->lastErrorFile = Q7String(errorFile);
        killing->server = server;
        agent = std::move(killing);
        start();
        ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"DROP TABLE IF EXISTS k"))));
        ASSERT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE k (id INT PRIMARY KEY) ENGINE=InnoDB"))));
        auto* killed = static_cast<KilledMidBulk*>(agent.get());
        killed->session = connectionId();
        std::vector<Query> bulk(3, Query(Q7String(u"INSERT INTO k VALUES (?)")));
        for (int32_t i = 0; i < 3; ++i) bulk[static_cast<size_t>(i)].values = {int32Value(i + 1)};
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(agent->executeDirectBlobBulkQuery(bulk));
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(killed->killed, "");
        EXPECT_EQ(queryOnServer(*server, "SELECT COUNT(*) FROM `" + schema + "`.k"), "0");
        agent->shutdown();
    }
}

TEST_F(MariaDBAgentOnServerTest, QueryKilledWithoutReconnectionLosesTheConnection) {
    settings.reconnectOnConnectionLoss = false;
    start();
    const int64_t id = connectionId();
    bool result = true;
    ::testing::internal::CaptureStdout();
    std::thread running([&] { result = agent->executeDirectQuery(Query(Q7String(u"SELECT SLEEP(60)"))); });
    // Wait until the server runs the statement, then end its connection from a second session.
    const std::string running_query =
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + std::to_string(id) + " AND INFO LIKE 'SELECT SLEEP%'";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (queryOnServer(*server, running_query) != "1" && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(runOnServer(*server, "KILL " + std::to_string(id)), "");
    running.join();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(result);
    EXPECT_EQ(agent->state, DBAgent::ConnectionLost);
    EXPECT_EQ(agent->connection, nullptr);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // Further statements fail without a new entry.
    machine->writeFile(errorFile, "");
    EXPECT_FALSE(agent->executeDirectQuery(Query(Q7String(u"SELECT 1"))));
    EXPECT_EQ(machine->readFile(errorFile), "");
    EXPECT_EQ(agent->getLastErrorCode(), 0);
    // A new start connects again.
    agent->shutdown();
    start();
    EXPECT_EQ(rows(u"SELECT 2"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(MariaDBAgentOnServerTest, ConnectionsThatCannotBeMadeFailQuietly) {
    struct Case {
        const char* what;
        std::string host;
        int port;
        std::string password;
    };
    const std::vector<Case> cases = {
        {"wrong password", server->host, server->port, "not-the-password"},
        {"unknown host", "no-such-host.invalid", server->port, server->password},
        {"nobody listening", server->host, 1, server->password},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBConnectionSettings wrong = settings;
        wrong.host = Q7String(c.host.c_str());
        wrong.port = c.port;
        wrong.password = Q7String(c.password.c_str());
        MariaDBAgent other;
        other.lastErrorFile = Q7String(errorFile);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(other.startup(0, wrong, maker.get(), nullptr));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(other.state, DBAgent::NotConnected);
        EXPECT_NE(other.getLastErrorCode(), 0);
        EXPECT_FALSE(machine->exists(errorFile));
        other.shutdown();
        EXPECT_EQ(other.connection, nullptr);
    }
}

TEST_F(MariaDBAgentOnServerTest, InterruptWaitsForTheRunningStatement) {
    start();
    std::atomic<bool> result{false};
    std::thread running([&] { result = agent->executeDirectQuery(Query(Q7String(u"SELECT SLEEP(1)"))); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (queryOnServer(*server, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO = 'SELECT SLEEP(1)'") !=
               "1" &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    agent->interrupt();
    running.join();
    // The cancel waited for the statement, which ran to its end.
    EXPECT_TRUE(result);
    // The cancelled connection is made again by the next statement.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(rows(u"SELECT 3"), (std::vector<std::vector<std::string>>{{"3"}}));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(agent->state, DBAgent::Connected);
}

TEST_F(MariaDBAgentOnServerTest, ManagerMakesMariaDBAgents) {
    class Manager : public DBManager {
    public:
        ~Manager() override { finalize(); }
        void createQueryMakerFactory() override {
            if (queryMakerFactory == nullptr) queryMakerFactory = &makers;
        }
        Morv::testing::TestQueryMakers makers;
    } manager;
    settings.tables.clear();
    ASSERT_TRUE(manager.initialize(1, &settings, nullptr, Q7String(errorFile), Q7String(), Q7String(), false));
    ASSERT_NE(dynamic_cast<MariaDBAgent*>(manager.agentAt(0)), nullptr);
    EXPECT_TRUE(manager.executeDirectQuery(0, Query(Q7String(u"CREATE TABLE m (id INT)"))));
    EXPECT_TRUE(manager.executeDirectQuery(0, Query(Q7String(u"INSERT INTO m VALUES (5)"))));
    DBResultSet result;
    ASSERT_TRUE(manager.executeDirectTypeResultQuery(0, Query(Q7String(u"SELECT id FROM m")), &result));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(static_cast<const DBInt*>(result.records[0].dataAt(0))->number, 5);
    manager.finalize();
}

// A MariaDB database after a SQLite one in the same log manager gets MariaDB's rules for
// literals: every awkward value stays one value on both, and the other table stays.
TEST_F(MariaDBAgentOnServerTest, AMixedManagerWritesEachEnginesLiterals) {
    DBConnectionSettings both[2];
    both[0].dbType = 0;
    both[0].database = Q7String(u"C:\\work\\mixed.db");
    both[0].openFlags = 6;  // read-write, create
    both[0].assertOnTableFailure = false;
    both[1] = settings;
    both[1].tables.clear();
    TeskDBManager manager;
    ASSERT_TRUE(manager.initialize(2, both, nullptr, Q7String(errorFile), Q7String(), Q7String(), false));
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        QueryMaker* maker = manager.getQueryMaker(index);
        ASSERT_NE(maker, nullptr);
        EXPECT_EQ(maker->type(), index == 0 ? 0 : 3);
        EXPECT_EQ(maker->usesBackslashEscapes(), index == 1);
        ASSERT_TRUE(manager.executeDirectQuery(index, Query(Q7String(u"CREATE TABLE victim (id INT);"))));
        ASSERT_TRUE(manager.executeDirectQuery(index, Query(Q7String(u"CREATE TABLE vals (id INT, v VARCHAR(100));"))));
        int32_t id = 0;
        for (const std::string& value : Morv::testing::awkwardValues()) {
            SCOPED_TRACE(value);
            const Q7String insert =
                withFormat(u"INSERT INTO vals VALUES (%d, '", ++id) + maker->literal(Q7String(value.c_str())) + u"');";
            EXPECT_TRUE(manager.executeDirectQuery(index, Query(insert)));
            StringResultSet stored;
            ASSERT_TRUE(manager.executeDirectStringResultQuery(
                index, Query(withFormat(u"SELECT v FROM vals WHERE id = %d;", id)), &stored));
            EXPECT_EQ(stored.rows, (std::vector<std::vector<std::string>>{{value}}));
            StringResultSet victims;
            EXPECT_TRUE(manager.executeDirectStringResultQuery(index, Query(Q7String(u"SELECT COUNT(*) FROM victim;")),
                                                               &victims));
            EXPECT_EQ(victims.rows, (std::vector<std::vector<std::string>>{{"0"}}));
        }
    }
    manager.finalize();
}

namespace {

// The version table in MariaDB's types.
TableDefinition mariaVersionTable() {
    return Morv::testing::versionTable(
        u"CREATE TABLE TB_TABLE_VERSION (TABLE_NAME VARCHAR(64) PRIMARY KEY, MAJOR INT, MINOR INT, RESERVE1 INT, "
        u"RESERVE2 INT, DECRIPTION VARCHAR(100));");
}

TableDefinition mariaLogTable(TableVersion version, const char16_t* columns) {
    TableDefinition d;
    d.createSql = Q7String(u"CREATE TABLE TB_LOG (") + columns + u");";
    d.version = version;
    d.description = Q7String(u"log");
    d.keepDataOnMigration = true;
    d.keepDataFromVersion = {1, 0, 0, 0};
    return d;
}

// The log table's layouts around a migration that ends halfway: the first, the second it
// migrates to, and a corrected one that the next start asks for.
struct MigrationLayouts {
    TableDefinition first;
    TableDefinition second;
    TableDefinition corrected;
};

MigrationLayouts interruptedMigrationLayouts() {
    return {mariaLogTable({1, 0, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40)"),
            mariaLogTable({1, 1, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40), ADDED VARCHAR(40) DEFAULT 'n'"),
            mariaLogTable({1, 2, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40), MUST INT NOT NULL DEFAULT 7")};
}

// One start of an agent with the version table and the log table; whether it started.
bool startWithTables(DBConnectionSettings& settings, QueryMaker* maker, const TableDefinition& log) {
    settings.tables = {mariaVersionTable(), log};
    MariaDBAgent started;
    started.lastErrorFile = Q7String(errorFile);
    ::testing::internal::CaptureStdout();
    const bool ok = started.startup(0, settings, maker, nullptr);
    ::testing::internal::GetCapturedStdout();
    started.shutdown();
    return ok;
}

}  // namespace

void MariaDBAgentOnServerTest::migrationStatements(const TableDefinition& first, const TableDefinition& second,
                                                   bool updatesVersion, std::vector<std::string>* statements) {
    ASSERT_TRUE(startWithTables(settings, maker.get(), first));
    MariaDBAgent reader;
    ASSERT_TRUE(reader.startup(0, settings, maker.get(), nullptr));
    TableMaker tables(&reader);
    TableDefinition stored = first;
    ASSERT_TRUE(tables.readTableSql(Q7String(u"TB_LOG"), stored.createSql));
    std::vector<Q7String> columns;
    ASSERT_TRUE(TableMaker::commonColumns(stored.createSql, second.createSql, columns));
    Query migrate;
    maker->makeMigrateTableQuery(stored, second, columns, {}, migrate);
    if (updatesVersion) migrate.appendText(second.makeUpdateVersionQuery(true));
    reader.shutdown();
    Q7StringTokenizer pieces(migrate.text, u";", true);
    Q7String piece;
    while (pieces.nextToken(piece)) statements->push_back(piece.toStdString());
    ASSERT_EQ(runOnServer(*server, "DROP DATABASE `" + schema + "`; CREATE DATABASE `" + schema + "`"), "");
}

// A table's layout changes on MariaDB: where no earlier migration left its table behind, the
// upgrade runs and keeps the rows, start after start. An upgrade the server refuses halfway
// puts the previous table back, and a corrected layout then starts with every row.
TEST_F(MariaDBAgentOnServerTest, TableUpgradesRunStartAfterStartAndAfterAFailedOne) {
    const TableDefinition first = mariaLogTable({1, 0, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40)");
    const TableDefinition second = mariaLogTable({1, 1, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40), ADDED VARCHAR(40)");
    // The new column has no value for the rows copied: the server refuses the copy.
    const TableDefinition refused =
        mariaLogTable({1, 2, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40), ADDED VARCHAR(40), MUST INT NOT NULL");
    const TableDefinition third = mariaLogTable(
        {1, 2, 0, 0}, u"ID INT PRIMARY KEY, NAME VARCHAR(40), ADDED VARCHAR(40), MUST INT NOT NULL DEFAULT 7");
    const auto startWith = [&](const TableDefinition& log) { return startWithTables(settings, maker.get(), log); };
    const auto cell = [&](const std::string& sql) { return queryOnServer(*server, "SELECT " + sql); };
    const std::string rows = "(SELECT GROUP_CONCAT(CONCAT(ID, ':', NAME, ':', IFNULL(ADDED, '-')) ORDER BY ID) FROM `" +
                             schema + "`.TB_LOG)";
    const std::string minor =
        "(SELECT MINOR FROM `" + schema + "`.TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG')";
    const std::string leftover = "(SELECT count(*) FROM information_schema.tables WHERE TABLE_SCHEMA = '" + schema +
                                 "' AND TABLE_NAME = 'temp_table')";

    ASSERT_TRUE(startWith(first));
    ASSERT_EQ(runOnServer(*server, "INSERT INTO `" + schema + "`.TB_LOG VALUES (1, 'a'), (2, 'b')"), "");
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start) + " with the second layout");
        ASSERT_TRUE(startWith(second)) << errorEntry();
        EXPECT_EQ(cell(rows), "1:a:-,2:b:-");
        EXPECT_EQ(cell(minor), "1");
        EXPECT_EQ(cell(leftover), "0");
        EXPECT_EQ(cell("(SELECT count(*) FROM information_schema.columns WHERE TABLE_SCHEMA = '" + schema +
                       "' AND TABLE_NAME = 'TB_LOG' AND COLUMN_NAME = 'ADDED')"),
                  "1");
    }

    // The server changes tables outside any transaction: the refused copy leaves the previous
    // table, which goes back under its own name with its rows and its version.
    EXPECT_FALSE(startWith(refused));
    EXPECT_EQ(cell(leftover), "0");
    EXPECT_EQ(cell(rows), "1:a:-,2:b:-");
    EXPECT_EQ(cell(minor), "1");
    // A leftover of unknown origin holding rows is never dropped.
    ASSERT_EQ(runOnServer(*server, "CREATE TABLE `" + schema + "`.temp_table (ID INT)"), "");
    ASSERT_EQ(runOnServer(*server, "INSERT INTO `" + schema + "`.temp_table VALUES (9)"), "");
    EXPECT_FALSE(startWith(third));
    EXPECT_NE(errorEntry().find("temp_table holds rows of an earlier migration"), std::string::npos) << errorEntry();
    EXPECT_EQ(cell("(SELECT count(*) FROM `" + schema + "`.temp_table)"), "1");
    EXPECT_EQ(cell(rows), "1:a:-,2:b:-");
    ASSERT_EQ(runOnServer(*server, "DROP TABLE `" + schema + "`.temp_table"), "");
    // The corrected layout starts, start after start, with every row.
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start) + " with the third layout");
        ASSERT_TRUE(startWith(third)) << errorEntry();
        EXPECT_EQ(cell(rows), "1:a:-,2:b:-");
        EXPECT_EQ(cell("(SELECT GROUP_CONCAT(MUST) FROM `" + schema + "`.TB_LOG)"), "7,7");
        EXPECT_EQ(cell(minor), "2");
        EXPECT_EQ(cell(leftover), "0");
    }
}

// A migration ended at any of its statements, as by a killed process: the next start, with a
// corrected layout, finds the previous table wherever the migration left it and starts with
// every row, and nothing is left in temp_table. A table that holds a row its previous table has
// not, also one in place of a row it lost, is never given up for it.
TEST_F(MariaDBAgentOnServerTest, AMigrationEndedAtAnyStatementIsFinishedByTheNextStart) {
    const auto [first, second, corrected] = interruptedMigrationLayouts();
    const auto startWith = [&](const TableDefinition& log) { return startWithTables(settings, maker.get(), log); };
    const auto cell = [&](const std::string& sql) { return queryOnServer(*server, "SELECT " + sql); };
    const std::string table = "`" + schema + "`.TB_LOG";
    const std::string rows = "(SELECT GROUP_CONCAT(CONCAT(ID, ':', NAME) ORDER BY ID) FROM " + table + ")";
    const std::string leftover = "(SELECT count(*) FROM information_schema.tables WHERE TABLE_SCHEMA = '" + schema +
                                 "' AND TABLE_NAME = 'temp_table')";
    // The statements of the migration from the first layout to the second, as a start runs them.
    std::vector<std::string> statements;
    ASSERT_NO_FATAL_FAILURE(migrationStatements(first, second, true, &statements));
    ASSERT_GE(statements.size(), 5u);
    struct Case {
        size_t ran;        // statements of the migration that ran before it ended
        bool foreignRow;   // another program wrote a row to the new table
        bool inPlace;      // ... in place of one it deleted, which leaves the count as it was
        bool starts;
    };
    std::vector<Case> cases;
    for (size_t ran = 1; ran < statements.size(); ++ran) cases.push_back({ran, false, false, true});
    // After the copy, before temp_table was dropped.
    cases.push_back({4, true, false, false});
    cases.push_back({4, true, true, false});
    for (const Case& c : cases) {
        SCOPED_TRACE("ended after " + std::to_string(c.ran) + " statements" + (c.foreignRow ? ", a foreign row" : "") +
                     (c.inPlace ? " in place of another" : ""));
        ASSERT_TRUE(startWith(first)) << errorEntry();
        ASSERT_EQ(runOnServer(*server, "INSERT INTO " + table + " VALUES (1, 'a'), (2, 'b')"), "");
        std::string prefix = "USE `" + schema + "`;";
        for (size_t i = 0; i < c.ran; ++i) prefix += statements[i] + ";";
        ASSERT_EQ(runOnServer(*server, prefix), "") << prefix;
        if (c.inPlace) {
            ASSERT_EQ(runOnServer(*server, "DELETE FROM " + table + " WHERE ID = 2"), "");
        }
        if (c.foreignRow) {
            ASSERT_EQ(runOnServer(*server, "INSERT INTO " + table + " (ID, NAME) VALUES (3, 'c')"), "");
        }
        EXPECT_EQ(startWith(corrected), c.starts) << errorEntry();
        if (c.starts) {
            EXPECT_EQ(cell(rows), "1:a,2:b");
            EXPECT_EQ(cell("(SELECT GROUP_CONCAT(MUST) FROM " + table + ")"), "7,7");
            EXPECT_EQ(cell("(SELECT MINOR FROM `" + schema + "`.TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG')"), "2");
            EXPECT_EQ(cell(leftover), "0");
            // The next start finds the table as it left it.
            EXPECT_TRUE(startWith(corrected)) << errorEntry();
            EXPECT_EQ(cell(rows), "1:a,2:b");
        } else {
            // Both tables keep their rows.
            EXPECT_EQ(cell(rows), c.inPlace ? "1:a,3:c" : "1:a,2:b,3:c");
            EXPECT_EQ(cell("(SELECT count(*) FROM `" + schema + "`.temp_table)"), "2");
        }
        ASSERT_EQ(runOnServer(*server, "DROP DATABASE `" + schema + "`; CREATE DATABASE `" + schema + "`"), "");
    }
}

// A migration ended after its copy, before temp_table was dropped; another program then changed
// a copied row's name in a way the server's default collation does not tell apart (letter case,
// trailing blanks). The table holds a row its previous table has not: the next start never gives
// it up for temp_table's.
TEST_F(MariaDBAgentOnServerTest, ARowChangedOnlyInLetterCaseOrTrailingBlanksIsNeverGivenUp) {
    const auto [first, second, corrected] = interruptedMigrationLayouts();
    const auto startWith = [&](const TableDefinition& log) { return startWithTables(settings, maker.get(), log); };
    const auto cell = [&](const std::string& sql) { return queryOnServer(*server, "SELECT " + sql); };
    const std::string table = "`" + schema + "`.TB_LOG";
    std::vector<std::string> statements;
    ASSERT_NO_FATAL_FAILURE(migrationStatements(first, second, false, &statements));
    ASSERT_GE(statements.size(), 4u);
    for (const std::string changed : {"B", "b  "}) {
        SCOPED_TRACE("row 2 now '" + changed + "'");
        ASSERT_TRUE(startWith(first)) << errorEntry();
        ASSERT_EQ(runOnServer(*server, "INSERT INTO " + table + " VALUES (1, 'a'), (2, 'b')"), "");
        std::string prefix = "USE `" + schema + "`;";
        for (size_t i = 0; i < 4; ++i) prefix += statements[i] + ";";
        ASSERT_EQ(runOnServer(*server, prefix), "") << prefix;
        ASSERT_EQ(cell("(SELECT count(*) FROM `" + schema + "`.temp_table)"), "2");
        ASSERT_EQ(runOnServer(*server, "UPDATE " + table + " SET NAME = '" + changed + "' WHERE ID = 2"), "");
        EXPECT_FALSE(startWith(corrected)) << errorEntry();
        // The other program's row is where it wrote it.
        EXPECT_EQ(cell("(SELECT CONCAT('[', NAME, ']') FROM " + table + " WHERE ID = 2)"), "[" + changed + "]");
        ASSERT_EQ(runOnServer(*server, "DROP DATABASE `" + schema + "`; CREATE DATABASE `" + schema + "`"), "");
    }
}
