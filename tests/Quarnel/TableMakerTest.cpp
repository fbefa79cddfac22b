/*
 * Runs the table check of a starting agent on a real SQLite database and pins its outcome for a
 * table: created, left alone, migrated or refused. The fixture keeps one agent and one database
 * across starts, so a test stores one version first and then checks a changed definition against
 * it. The test agent's counters and logs show which steps ran, while queries show what is left in
 * the database. The DBAgent tests cover the frame around that check: the copied settings, the
 * order of steps, the lock held throughout, the failure paths and what an error observer receives.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "QuarnelTestSupport.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/TableMaker.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using Morv::testing::runScript;
using Morv::testing::SqliteTestAgent;
using Morv::testing::versionTable;

namespace {

TableDefinition logTable(TableVersion version, const char16_t* columns = u"KEY INTEGER PRIMARY KEY, NAME TEXT") {
    TableDefinition d;
    d.createSql = Q7String(u"CREATE TABLE TB_LOG (") + columns + u");";
    d.version = version;
    d.description = Q7String(u"log");
    d.indexColumns = Q7String(u"NAME");
    d.extraSql = Q7String(u"CREATE TABLE IF NOT EXISTS TB_EXTRA (X);");
    d.keepDataOnMigration = true;
    d.keepDataFromVersion = {1, 0, 0, 0};
    return d;
}

class TableMakerTest : public ::testing::Test {
protected:
    // Starts the agent with these tables; the database lives on across starts.
    bool start(std::vector<TableDefinition> tables) {
        // The settings are a member, so a limit or flag changed by a test also applies to its next
        // start.
        settings.tables = std::move(tables);
        return agent.startup(0, settings, &maker, nullptr);
    }
    // No row, or a cell that is not an integer, gives -1, which no count can equal. The query is
    // checked with EXPECT because gtest's ASSERT macros need a function returning void.
    int64_t number(const char16_t* sql) {
        DBResultSet result;
        EXPECT_TRUE(agent.executeDirectTypeResultQuery(Query(Q7String(sql)), &result)) << agent.lastError;
        const DBRecord* row = result.first();
        const DBData* cell = row ? row->dataAt(0) : nullptr;
        // The kind is tested first, since the cast is valid only for an integer cell.
        return cell && cell->kind == DBData::Int ? static_cast<const DBInt*>(cell)->number : -1;
    }
    Q7String text(const char16_t* sql) {
        DBResultSet result;
        EXPECT_TRUE(agent.executeDirectTypeResultQuery(Query(Q7String(sql)), &result)) << agent.lastError;
        const DBRecord* row = result.first();
        // The marker keeps a missing row apart from an empty text.
        return row ? row->stringAt(0) : Q7String(u"<none>");
    }

    // Declared before the agent, which keeps a pointer to it; members are destroyed in reverse
    // order, so the agent goes first.
    QueryMaker maker{0};
    SqliteTestAgent agent;
    DBConnectionSettings settings;
};

}  // namespace

TEST_F(TableMakerTest, ANewDatabaseGetsEveryTableWithVersionIndicesAndExtras) {
    ASSERT_TRUE(start({versionTable(), logTable({1, 0, 0, 0})}));
    // Creating tables is not a migration, so no vacuum follows.
    EXPECT_EQ(agent.vacuumCalls, 0);
    EXPECT_EQ(agent.state, DBAgent::Connected);
    // The version table's own row went into itself.
    EXPECT_EQ(number(u"SELECT count(*) FROM TB_TABLE_VERSION;"), 2);
    EXPECT_EQ(text(u"SELECT DECRIPTION FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG';").str(), u"log");
    EXPECT_EQ(number(u"SELECT count(*) FROM SQLITE_MASTER WHERE NAME = 'IDX_TB_LOG_NAME';"), 1);
    EXPECT_EQ(number(u"SELECT count(*) FROM SQLITE_MASTER WHERE NAME = 'TB_EXTRA';"), 1);

    TableMaker tableMaker(&agent);
    EXPECT_EQ(tableMaker.checkTables(settings), TableMaker::Unchanged);
    // Same numbers and description: nothing is executed.
    const size_t executed = agent.executed.size();
    EXPECT_EQ(tableMaker.checkTableVersion(settings, logTable({1, 0, 0, 0})), TableMaker::Unchanged);
    EXPECT_EQ(agent.executed.size(), executed);
    // An empty table list is not an error; there is simply nothing to change.
    settings.tables.clear();
    EXPECT_EQ(tableMaker.checkTables(settings), TableMaker::Unchanged);
}

TEST_F(TableMakerTest, AnOlderStoredVersionIsMigratedKeepingTheSharedColumns) {
    ASSERT_TRUE(start({versionTable(), logTable({1, 0, 0, 0})}));
    ASSERT_EQ(runScript(agent.db, Q7String(u"INSERT INTO TB_LOG VALUES (1, 'a');INSERT INTO TB_LOG VALUES (2, 'b');")),
              "");
    // Cleared so that the comparison below sees only the limits set by the second start.
    agent.pageLimits.clear();
    settings.maxPageCount = 1000;
    ASSERT_TRUE(start({versionTable(), logTable({1, 1, 0, 0}, u"KEY INTEGER PRIMARY KEY, NAME TEXT, ADDED TEXT")}));
    // The migration ran with twice the size limit, which was restored afterwards; then a vacuum.
    EXPECT_EQ(agent.pageLimits, (std::vector<uint64_t>{2000, 1000}));
    EXPECT_EQ(agent.vacuumCalls, 1);
    // Only columns present in both layouts are copied, here KEY and NAME. ADDED has no source and
    // stays NULL.
    EXPECT_EQ(number(u"SELECT count(*) FROM TB_LOG WHERE NAME IN ('a', 'b') AND ADDED IS NULL;"), 2);
    EXPECT_EQ(number(u"SELECT MINOR FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG';"), 1);
    // The migration must leave no helper table behind.
    EXPECT_EQ(number(u"SELECT count(*) FROM SQLITE_MASTER WHERE NAME = 'temp_table';"), 0);
    // Index names are unique within an SQLite database, so the old index has to be gone before one
    // of the same name can be built on the new table.
    EXPECT_EQ(number(u"SELECT count(*) FROM SQLITE_MASTER WHERE NAME = 'IDX_TB_LOG_NAME';"), 1);

    // A keep-from version newer than the stored one: migrated without the rows.
    TableDefinition dropRows = logTable({1, 2, 0, 0});
    // The stored 1.1 reads "1100", which is below "1200", so the rows are dropped although
    // keepDataOnMigration is set.
    dropRows.keepDataFromVersion = {1, 2, 0, 0};
    TableMaker tableMaker(&agent);
    EXPECT_EQ(tableMaker.checkTableVersion(settings, dropRows), TableMaker::Migrated);
    EXPECT_EQ(number(u"SELECT count(*) FROM TB_LOG;"), 0);
}

TEST_F(TableMakerTest, AddedColumnsMigrateOnlyWhenAsked) {
    ASSERT_TRUE(start({versionTable(), logTable({1, 0, 0, 0})}));
    ASSERT_EQ(runScript(agent.db, Q7String(u"INSERT INTO TB_LOG VALUES (1, 'a');")), "");
    // Version and description match the stored ones; only the column MORE is new. By default the
    // check stops at the matching version and does not act on the column list.
    const TableDefinition wider = logTable({1, 0, 0, 0}, u"KEY INTEGER PRIMARY KEY, NAME TEXT, MORE TEXT");
    TableMaker tableMaker(&agent);
    EXPECT_EQ(tableMaker.checkTableVersion(settings, wider), TableMaker::Unchanged);
    settings.migrateOnAddedColumns = true;
    EXPECT_EQ(tableMaker.checkTableVersion(settings, wider), TableMaker::Migrated);
    // The migration keeps the row here as well, with the new column NULL.
    EXPECT_EQ(number(u"SELECT count(*) FROM TB_LOG WHERE NAME = 'a' AND MORE IS NULL;"), 1);
}

TEST_F(TableMakerTest, ANewerStoredVersionIsRefusedUnlessDowngradesAreAllowed) {
    ASSERT_TRUE(start({versionTable(), logTable({1, 9, 0, 0})}));
    TableMaker tableMaker(&agent);
    {
        AssertionRecorder recorder;
        // Stored 1.9 against the defined 1.10: the stored text "1900" is the newer one.
        EXPECT_EQ(tableMaker.checkTableVersion(settings, logTable({1, 10, 0, 0})), TableMaker::Failed);
        // Same numbers with another description count as a downgrade too.
        TableDefinition renamed = logTable({1, 9, 0, 0});
        // With equal numbers the stored version is not older, and with another description it is
        // not the same, so only the downgrade case is left.
        renamed.description = Q7String(u"other");
        EXPECT_EQ(tableMaker.checkTableVersion(settings, renamed), TableMaker::Failed);
        const auto reports = recorder.reports();
        // One report for each of the two refusals above.
        ASSERT_EQ(reports.size(), 2u);
        Morv::testing::expectReport(reports[0], u"false", u"DB.Downgrade.Unsupported",
                                    u"Morv::TableMaker::checkTableVersion", u"Quarnel\\TableMaker", 215);

        // The flag silences the report but not the result: the check still fails and the count
        // stays at 2.
        settings.assertOnTableFailure = false;
        EXPECT_EQ(tableMaker.checkTableVersion(settings, renamed), TableMaker::Failed);
        EXPECT_EQ(recorder.reports().size(), 2u);
        settings.allowDowngrade = true;
        // An allowed downgrade takes the migration path and also stores the new description, so
        // the row matches this definition from then on.
        EXPECT_EQ(tableMaker.checkTableVersion(settings, renamed), TableMaker::Migrated);
        EXPECT_EQ(text(u"SELECT DECRIPTION FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG';").str(), u"other");
    }
}

TEST_F(TableMakerTest, AFailingDefinitionEndsTheCheck) {
    TableDefinition broken;
    // The closing parenthesis of the column list is missing, so SQLite rejects the statement.
    broken.createSql = Q7String(u"CREATE TABLE TB_BAD (A INTEGER;");
    broken.version = {1, 0, 0, 0};
    settings.assertOnTableFailure = false;
    // The broken definition stands between two good ones. The check stops there, so TB_LOG, which
    // comes after it, must not exist below.
    EXPECT_FALSE(start({versionTable(), broken, logTable({1, 0, 0, 0})}));
    EXPECT_EQ(agent.state, DBAgent::NotConnected);
    // The database was already open when the check failed, so the start-up has to close the
    // connection again, exactly once.
    EXPECT_EQ(agent.disconnectCalls, 1);
    EXPECT_EQ(number(u"SELECT count(*) FROM SQLITE_MASTER WHERE NAME = 'TB_LOG';"), 0);

    // A name that is not plain never reaches a statement.
    TableDefinition odd = logTable({1, 0, 0, 0});
    odd.createSql = Q7String(u"CREATE TABLE \"TB;X\" (A);");
    TableMaker tableMaker(&agent);
    // The count is taken before both refusals and compared after them: table and index names are
    // checked before the first statement is executed.
    const size_t executed = agent.executed.size();
    EXPECT_EQ(tableMaker.checkTableVersion(settings, odd), TableMaker::Failed);
    TableDefinition oddIndex = logTable({1, 0, 0, 0});
    // There is no blank in this text, so it is one index of two columns, and its second column is
    // not a plain name.
    oddIndex.indexColumns = Q7String(u"NAME,KEY);DROP");
    EXPECT_EQ(tableMaker.checkTableVersion(settings, oddIndex), TableMaker::Failed);
    EXPECT_EQ(agent.executed.size(), executed);
    // An empty definition has nothing to create.
    EXPECT_EQ(tableMaker.checkTableVersion(settings, TableDefinition()), TableMaker::Failed);
}

// The parser takes the first word of each comma-separated piece after the first opening
// parenthesis. It answers false when there is no parenthesis or when the list is empty.
TEST(TableMakerParseTest, ColumnNamesAndCommonColumns) {
    std::vector<Q7String> names;
    EXPECT_TRUE(TableMaker::parseColumnNames(Q7String(u"CREATE TABLE T (KEY INTEGER PRIMARY KEY, NAME TEXT);"), names));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].str(), u"KEY");
    EXPECT_EQ(names[1].str(), u"NAME");
    // Commas inside parentheses split too: the parse yields words that are not columns.
    names.clear();
    // The key clause splits at its comma into "PRIMARY KEY (A" and "B)", whose first words are
    // PRIMARY and B).
    TableMaker::parseColumnNames(Q7String(u"CREATE TABLE T (A INTEGER, B TEXT, PRIMARY KEY (A, B));"), names);
    std::vector<std::u16string> plain;
    for (const Q7String& n : names) plain.push_back(n.str());
    EXPECT_EQ(plain, (std::vector<std::u16string>{u"A", u"B", u"PRIMARY", u"B)"}));
    names.clear();
    EXPECT_FALSE(TableMaker::parseColumnNames(Q7String(u"no parenthesis"), names));
    EXPECT_FALSE(TableMaker::parseColumnNames(Q7String(u"T ();"), names));

    // The result follows the order of the second definition, hence C before A. B and X each appear
    // on one side only and are left out.
    std::vector<Q7String> common;
    EXPECT_TRUE(TableMaker::commonColumns(Q7String(u"CREATE TABLE T (A INTEGER, B TEXT, C TEXT);"),
                                          Q7String(u"CREATE TABLE T (C TEXT, X INT, A INTEGER);"), common));
    ASSERT_EQ(common.size(), 2u);
    EXPECT_EQ(common[0].str(), u"C");
    EXPECT_EQ(common[1].str(), u"A");
    // A stored layout as a server's catalogue gives it back: its names quoted.
    common.clear();
    // Only names are compared, without their quotes: A matches although one side says int(11) and
    // the other INTEGER.
    EXPECT_TRUE(TableMaker::commonColumns(Q7String(u"CREATE TABLE `T` (`A` int(11) ,`B` text ,\"C\" text);"),
                                          Q7String(u"CREATE TABLE T (C TEXT, X INT, A INTEGER);"), common));
    ASSERT_EQ(common.size(), 2u);
    EXPECT_EQ(common[0].str(), u"C");
    EXPECT_EQ(common[1].str(), u"A");
}

// Pins what an agent answers when it overrides nothing: sizes are -1 for unknown, and operations
// it does not offer return false or null. A new agent therefore fails such calls plainly instead
// of seeming to succeed.
TEST(DBAgentTest, BaseDefaults) {
    SqliteTestAgent agent;
    EXPECT_EQ(agent.index, -1);
    EXPECT_EQ(agent.dbType, -1);
    EXPECT_EQ(agent.state, DBAgent::NotConnected);
    EXPECT_EQ(agent.maxPageCount, 0u);
    EXPECT_EQ(agent.rowsToDeleteWhenFull, 10000);
    // The agent starts with true while the settings default to false; startup() overwrites this
    // value with that of the settings.
    EXPECT_TRUE(agent.deleteOldestRowsWhenFull);
    EXPECT_EQ(agent.queryMaker, nullptr);
    EXPECT_EQ(agent.checkObserver, nullptr);
    DBAgent& base = agent;
    EXPECT_EQ(base.getPageSize(), -1);
    EXPECT_EQ(base.getFreelistCount(), -1);
    EXPECT_EQ(base.getPageCount(), -1);
    EXPECT_EQ(base.getMaxPageCount(), -1);
    EXPECT_EQ(base.getFreeSpaceBytes(), -1);
    EXPECT_TRUE(base.getLastErrorQuery().isClean());
    EXPECT_TRUE(base.getLastErrorMessage().isEmpty());
    EXPECT_TRUE(base.usesTransactionForScript());
    // The qualified call bypasses virtual dispatch, so the base implementation is tested even
    // where the test agent overrides it.
    EXPECT_TRUE(base.DBAgent::setMaxPageCount(5));
    DBConnectionSettings target;
    EXPECT_FALSE(base.exportDatabase(target));
    EXPECT_FALSE(base.backupDatabase(Q7String(u"x")));
    EXPECT_FALSE(base.executeDirectParamQuery({Query(Q7String(u"x"))}));
    EXPECT_EQ(base.createParameterList(), nullptr);
    base.destroyParameterList(nullptr);
    EXPECT_FALSE(base.prepareParameterList(Query(), nullptr));
    EXPECT_FALSE(base.executeParamQuery(Query(), nullptr));
    EXPECT_FALSE(base.executeParamBulkQuery({}));
}

TEST(DBAgentTest, StartupCopiesTheSettingsAndChecksTheTables) {
    SqliteTestAgent agent;
    QueryMaker maker(0);
    DBConnectionSettings settings;
    settings.dbType = 0;
    settings.database = Q7String(u"C:\\db\\a.db");
    // These values differ from the agent's own defaults, so a field that startup() forgets to copy
    // shows up below.
    settings.maxPageCount = 77;
    settings.rowsToDeleteWhenFull = 5;
    settings.deleteOldestRowsWhenFull = false;
    settings.oldestRowOrderColumn = Q7String(u"EVENT_KEY");
    // The methods do nothing because only the observer's address is checked here.
    struct Observer : DBCheckObserver {
        int32_t onError(int32_t, const Q7String&, const Query&) override { return 0; }
        void onCheckBegin(DBConnectionSettings&) override {}
        void onCheckEnd(DBConnectionSettings&, bool) override {}
        void onRecoverBegin(DBConnectionSettings&) override {}
        void onRecoverEnd(DBConnectionSettings&, bool) override {}
    } observer;
    ASSERT_TRUE(agent.startup(3, settings, &maker, &observer));
    EXPECT_EQ(agent.index, 3);
    EXPECT_EQ(agent.dbType, 0);
    EXPECT_EQ(agent.state, DBAgent::Connected);
    EXPECT_EQ(agent.maxPageCount, 77u);
    EXPECT_EQ(agent.rowsToDeleteWhenFull, 5);
    EXPECT_FALSE(agent.deleteOldestRowsWhenFull);
    EXPECT_EQ(agent.oldestRowOrderColumn.str(), u"EVENT_KEY");
    EXPECT_EQ(agent.databasePath.str(), u"C:\\db\\a.db");
    EXPECT_EQ(agent.queryMaker, &maker);
    EXPECT_EQ(agent.checkObserver, &observer);
    // No tables: answer 2, no vacuum.
    EXPECT_EQ(agent.vacuumCalls, 0);
    agent.shutdown();
    EXPECT_EQ(agent.state, DBAgent::NotConnected);

    // A failed open ends the start-up without a disconnect.
    SqliteTestAgent failing;
    failing.failInitialize = true;
    EXPECT_FALSE(failing.startup(0, settings, &maker, nullptr));
    // Nothing was opened, so there is nothing to close; a failed table check, by contrast,
    // disconnects once.
    EXPECT_EQ(failing.disconnectCalls, 0);

    // The trimming column goes into statements: it must be a plain name.
    SqliteTestAgent refused;
    settings.oldestRowOrderColumn = Q7String(u"KEY) OR 1=1; --");
    EXPECT_FALSE(refused.startup(0, settings, &maker, nullptr));
    // The column name is refused before the database is opened, not when the first trimming
    // statement would need it.
    EXPECT_EQ(refused.initializeCalls, 0);
}

// The settings list no tables, yet the check fails: the missing query maker alone is enough. It is
// noticed after the connection is made, hence the one disconnect.
TEST(DBAgentTest, StartupWithoutAQueryMakerFailsItsTableCheck) {
    DBConnectionSettings settings;
    // The start-up fails either way; the flag only decides whether an assertion is reported too.
    for (const bool assertOnFailure : {true, false}) {
        AssertionRecorder recorder;
        SqliteTestAgent agent;
        settings.assertOnTableFailure = assertOnFailure;
        EXPECT_FALSE(agent.startup(0, settings, nullptr, nullptr));
        EXPECT_EQ(agent.disconnectCalls, 1);
        EXPECT_EQ(agent.state, DBAgent::NotConnected);
        const auto reports = recorder.reports();
        if (!assertOnFailure) {
            EXPECT_TRUE(reports.empty());
            continue;
        }
        ASSERT_EQ(reports.size(), 1u);
        Morv::testing::expectReport(reports[0], u"false", u"", u"Morv::DBAgent::startup", u"Quarnel\\DBAgent", 64);
    }
}

// Two hooks run inside startup(). The one in initialize() starts a thread that calls shutdown(),
// and the one in executeDirectQuery() looks during the table check whether that call has already
// returned.
TEST(DBAgentTest, StartupHoldsTheAgentLockThroughout) {
    // A shutdown from another thread waits until the start-up, table check included, is over.
    class Agent : public SqliteTestAgent {
    public:
        std::function<void()> onInitialize;
        std::function<void()> onExecute;
        bool initialize(DBConnectionSettings& s) override {
            if (onInitialize) onInitialize();
            return SqliteTestAgent::initialize(s);
        }
        bool executeDirectQuery(const Query& query) override {
            if (onExecute) onExecute();
            return SqliteTestAgent::executeDirectQuery(query);
        }
    } agent;
    QueryMaker maker(0);
    DBConnectionSettings settings;
    // One table is needed so that the check executes a statement; with none the second hook would
    // not run.
    settings.tables = {versionTable()};
    std::atomic<bool> shutDown{false};
    // It starts as true so that the test fails if the hook never runs.
    std::atomic<bool> seenDuringTableCheck{true};
    std::thread other;
    agent.onInitialize = [&] {
        other = std::thread([&] {
            agent.shutdown();
            // Set only after shutdown() has returned, which it cannot do while the start-up holds
            // the lock.
            shutDown = true;
        });
        // Gives the other thread time to reach the lock. If the pause is too short the test proves
        // less, but it does not fail wrongly.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    // The table check creates the version table while the lock is still held.
    agent.onExecute = [&] { seenDuringTableCheck = shutDown.load(); };
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    // The join has to wait until startup() has returned. Inside a hook it would deadlock, as the
    // thread waits for the lock held there.
    other.join();
    EXPECT_FALSE(seenDuringTableCheck.load());
    EXPECT_TRUE(shutDown.load());
    // The waiting shutdown ran after the successful start, so the agent ends up disconnected.
    EXPECT_EQ(agent.state, DBAgent::NotConnected);
}

TEST(DBAgentTest, ReportErrorCutsLongStatementsForTheObserver) {
    struct Observer : DBCheckObserver {
        int32_t onError(int32_t code, const Q7String& message, const Query& query) override {
            lastCode = code;
            lastMessage = message;
            length = query.text.length();
            values = query.values.size();
            // The value differs from the 1 returned without an observer, which shows that
            // reportError() passes the observer's answer on.
            return 3;
        }
        void onCheckBegin(DBConnectionSettings&) override {}
        void onCheckEnd(DBConnectionSettings&, bool) override {}
        void onRecoverBegin(DBConnectionSettings&) override {}
        void onRecoverEnd(DBConnectionSettings&, bool) override {}
        int32_t lastCode = 0;
        Q7String lastMessage;
        uint32_t length = 0;
        size_t values = 0;
    } observer;
    SqliteTestAgent agent;
    // At 70000 characters the text is over the limit of 65536, so the observer must see exactly
    // 65536.
    Query longQuery(Q7String(std::u16string(70000, u'x')));
    longQuery.values.push_back(QueryValue("v", 1, QueryValue::Text));
    EXPECT_EQ(agent.reportError(11, Q7String(u"m"), longQuery), 1);  // no observer
    agent.checkObserver = &observer;
    EXPECT_EQ(agent.reportError(11, Q7String(u"malformed"), longQuery), 3);
    EXPECT_EQ(observer.lastCode, 11);
    EXPECT_EQ(observer.lastMessage.str(), u"malformed");
    EXPECT_EQ(observer.length, 65536u);
    EXPECT_EQ(observer.values, 0u);
    // A text exactly at the limit keeps its full length. Its values are dropped all the same, so
    // that does not depend on the text being cut.
    Query exact(Q7String(std::u16string(65536, u'y')));
    exact.values.push_back(QueryValue("v", 1, QueryValue::Text));
    agent.reportError(1, Q7String(), exact);
    EXPECT_EQ(observer.length, 65536u);
    // Bound values (a key among them) never reach the observer.
    EXPECT_EQ(observer.values, 0u);
}
