/*
 * Compares the SQL that the query makers write with exact texts, for the SQLite and the MariaDB
 * dialect. In the SQLite tests a maker fills a Query, and the fixture's agent or a plain script
 * call then runs it on an in-memory database, so a statement must both read as expected and work.
 * Steps inside a test build on each other: rows stored first are what later selects, updates and
 * deletes look for, and one migration leaves the table that the next one starts from. A Query's
 * earlier content matters as well: some makers append to it, some replace it, and the opaque
 * insert and update demand a clean one. The MariaDB test has no server behind it and compares
 * results and text alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"
#include "QuarnelTestSupport.h"
#include "Quarnel/QueryMaker.h"

using namespace Morv;
using Morv::testing::AssertionRecorder;
using Morv::testing::runScript;
using Morv::testing::SqliteTestAgent;

namespace {

// The version rows in SchemaQueries are inserted by position with six values, so the number and
// order of these columns must stay in step with them. TABLE_NAME comes first because column()
// reads the first cell of a SELECT *.
const char16_t* versionTableSql =
    u"CREATE TABLE TB_TABLE_VERSION (TABLE_NAME TEXT PRIMARY KEY, MAJOR INTEGER, MINOR INTEGER, "
    u"RESERVE1 INTEGER, RESERVE2 INTEGER, DECRIPTION TEXT);";

// Every SQLite statement the dialect writes is also run on a real database here.
class SqliteDialectTest : public ::testing::Test {
protected:
    // The database lives in memory, so each test starts with these two empty tables and nothing
    // left by another test. The fatal assertions end a test here when the tables can't be made.
    void SetUp() override {
        DBConnectionSettings settings;
        ASSERT_TRUE(agent.initialize(settings));
        ASSERT_EQ(runScript(agent.db, Q7String(u"CREATE TABLE TB_DB_OPAQUE (KEY TEXT PRIMARY KEY, OBJECT BLOB);") +
                                          versionTableSql),
                  "");
    }

    // Hands the text straight to the connection: every statement in it is executed, but the
    // query's values are not bound. Texts with a "?" therefore go through the agent's
    // executeDirectBlobQuery instead.
    void run(const Query& query) { EXPECT_EQ(runScript(agent.db, query.text), "") << Morv::testing::utf8(query.text); }
    // Answers the first cell of the first row, or -1 when there is no row. The cell is cast to
    // DBInt without a look at its kind, so the SQL must put an integer in the first column, as
    // count(*) does.
    int64_t count(const char16_t* sql) {
        DBResultSet result;
        EXPECT_TRUE(agent.executeDirectTypeResultQuery(Query(Q7String(sql)), &result)) << agent.lastError;
        const DBRecord* row = result.first();
        return row ? static_cast<const DBInt*>(row->dataAt(0))->number : -1;
    }
    // Keeps the row order of the database, which SQL leaves open without an ORDER BY; a test
    // expecting more than one value has to ask for an order itself.
    std::vector<std::u16string> column(const Query& query) {
        DBResultSet result;
        EXPECT_TRUE(agent.executeDirectTypeResultQuery(query, &result)) << agent.lastError;
        std::vector<std::u16string> values;
        for (const DBRecord& row : result.records) values.push_back(row.stringAt(0).str());
        return values;
    }

    // Engine code 0 makes the maker write SQLite's statements; the tests below use code 2 to see
    // what it does for another engine.
    QueryMaker maker{0};
    SqliteTestAgent agent;
};

}  // namespace

// Each call appends to the same query, so four calls give one script. The COMMIT has to stand
// between the two BEGINs, since SQLite refuses a transaction inside a transaction.
TEST_F(SqliteDialectTest, TransactionWords) {
    Query query;
    EXPECT_TRUE(maker.makeBeginQuery(query));
    EXPECT_TRUE(maker.makeCommitQuery(query));
    EXPECT_TRUE(maker.makeBeginQuery(query));
    EXPECT_TRUE(maker.makeRollbackQuery(query));
    EXPECT_EQ(query.text.str(), u"BEGIN;COMMIT;BEGIN;ROLLBACK;");
    run(query);

    // Another engine code writes nothing and still answers true.
    QueryMaker odbc(2);
    Query none;
    EXPECT_TRUE(odbc.makeBeginQuery(none));
    EXPECT_TRUE(odbc.makeCommitQuery(none));
    EXPECT_TRUE(odbc.makeRollbackQuery(none));
    EXPECT_TRUE(none.isClean());
}

// Takes one object through insert, select, update and delete. The key is written into the text as
// a literal while the object is bound to the single "?", so the one value in the query always
// belongs to parameter 1, in the UPDATE too, where the "?" comes before the key.
TEST_F(SqliteDialectTest, OpaqueObjectsAreStoredAsArchivesAndFoundByKey) {
    const uint8_t object[3] = {7, 8, 9};
    Query insert;
    ASSERT_TRUE(maker.makeInsertDbOpaqueQuery("settings", object, 3, insert));
    EXPECT_EQ(insert.text.str(), u"INSERT INTO TB_DB_OPAQUE VALUES ('settings', ?);");
    ASSERT_EQ(insert.values.size(), 1u);
    EXPECT_EQ(insert.values[0].kind, QueryValue::Blob);
    ASSERT_TRUE(agent.executeDirectBlobQuery(insert)) << agent.lastError;

    // The stored object is a keyed archive holding the bytes at key 1.
    Query select;
    ASSERT_TRUE(maker.makeSelectDbOpaqueQuery("settings", select));
    EXPECT_EQ(select.text.str(), u"SELECT * FROM TB_DB_OPAQUE WHERE KEY = 'settings';");
    DBResultSet result;
    ASSERT_TRUE(agent.executeDirectTypeResultQuery(select, &result));
    ASSERT_EQ(result.records.size(), 1u);
    // SELECT * answers the columns in table order: cell 0 is KEY and cell 1 is OBJECT.
    const DBData* cell = result.records[0].dataAt(1);
    ASSERT_EQ(cell->kind, DBData::Blob);
    Q7MemoryStream stream;
    std::vector<uint8_t> stored(static_cast<const uint8_t*>(cell->value()),
                                static_cast<const uint8_t*>(cell->value()) + cell->size);
    stream.initWithBuffer(stored.data(), static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(stored.size()));
    Q7Archive archive;
    archive.open(stream, false);
    uint8_t back[3] = {};
    // Reading by key 1 rather than comparing the whole cell keeps the check independent of the
    // archive's header bytes, which the cell holds besides the three object bytes.
    ASSERT_TRUE(archive.readBinary(1, back, 3));
    EXPECT_EQ(std::memcmp(back, object, 3), 0);

    const uint8_t changed[1] = {42};
    Query update;
    ASSERT_TRUE(maker.makeUpdateDbOpaqueQuery("settings", changed, 1, update));
    EXPECT_EQ(update.text.str(), u"UPDATE TB_DB_OPAQUE SET OBJECT = ? WHERE KEY = 'settings';");
    ASSERT_TRUE(agent.executeDirectBlobQuery(update)) << agent.lastError;

    Query erase;
    ASSERT_TRUE(maker.makeDeleteDbOpaqueQuery("settings", erase));
    EXPECT_EQ(erase.text.str(), u"DELETE FROM TB_DB_OPAQUE WHERE KEY = 'settings';");
    run(erase);
    EXPECT_EQ(count(u"SELECT count(*) FROM TB_DB_OPAQUE;"), 0);
}

// A null object of length 0 must not turn into a NULL or an empty blob: a reader can still open
// the value as an archive and find key 1 in it, with size 0.
TEST_F(SqliteDialectTest, AnEmptyObjectStillBindsAnArchiveWithOneEmptyItem) {
    Query insert;
    ASSERT_TRUE(maker.makeInsertDbOpaqueQuery("empty", nullptr, 0, insert));
    ASSERT_EQ(insert.values.size(), 1u);
    const QueryValue& value = insert.values[0];
    // The header, the root group and one BINARY item header without data.
    EXPECT_EQ(value.length, Q7Archive::headerSize + 2 * Q7Archive::itemHeaderSize);
    Q7MemoryStream stream;
    // The archive is read from the value bound to the query, before anything reaches the database.
    stream.initWithBuffer(value.bytes.get(), value.length, value.length);
    Q7Archive archive;
    archive.open(stream, false);
    uint8_t type = 0;
    // Starts at a size that is not the expected one, so the 0 checked below can only come from
    // itemInfo.
    uint32_t size = 99;
    ASSERT_TRUE(archive.itemInfo(uint8_t{1}, &type, &size));
    EXPECT_EQ(type, Q7Archive::Type::BINARY);
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(agent.executeDirectBlobQuery(insert)) << agent.lastError;
}

TEST_F(SqliteDialectTest, KeysAreQuotedNeverSpliced) {
    // A key holding quotes and SQL stays one literal: the table survives and the row is found.
    const char* key = "x'); DROP TABLE TB_DB_OPAQUE; --";
    const uint8_t object[1] = {1};
    Query insert;
    maker.makeInsertDbOpaqueQuery(key, object, 1, insert);
    // The quote after x is doubled and nothing else changes: inside the literal the bracket, the
    // semicolon and the two dashes are plain characters.
    EXPECT_EQ(insert.text.str(), u"INSERT INTO TB_DB_OPAQUE VALUES ('x''); DROP TABLE TB_DB_OPAQUE; --', ?);");
    ASSERT_TRUE(agent.executeDirectBlobQuery(insert)) << agent.lastError;
    Query select;
    maker.makeSelectDbOpaqueQuery(key, select);
    DBResultSet result;
    ASSERT_TRUE(agent.executeDirectTypeResultQuery(select, &result));
    ASSERT_EQ(result.records.size(), 1u);
    // The doubling exists in the SQL text alone; SQLite stores and returns the key with its single
    // quote.
    EXPECT_EQ(result.records[0].stringAt(0).str(), u"x'); DROP TABLE TB_DB_OPAQUE; --");
    Query erase;
    maker.makeDeleteDbOpaqueQuery(key, erase);
    // The script call executes statement after statement, while the agent's typed and blob queries
    // compile just the first one. A delete that broke apart at the quote would therefore fail
    // here.
    run(erase);
    EXPECT_EQ(count(u"SELECT count(*) FROM TB_DB_OPAQUE;"), 0);

    // Table names and search texts go in as literals the same way.
    Query version;
    // The name holds four quotes and each is doubled, so the OR stays part of the name being
    // compared and never becomes a condition that holds for every row.
    maker.makeSelectTableVersionQuery(Q7String(u"T' OR '1'='1"), version);
    EXPECT_EQ(version.text.str(), u"SELECT * FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'T'' OR ''1''=''1';");
    EXPECT_TRUE(column(version).empty());
}

// The recorder must exist before the makers are called, because it swaps in a handler that records
// and returns, which lets both calls run on to their end. Each call has to report exactly once,
// and the reports are expected in call order.
TEST_F(SqliteDialectTest, OpaqueInsertOnAQueryThatIsNotCleanIsAnAssertion) {
    AssertionRecorder recorder;
    Query dirty(Q7String(u"SELECT 1;"));
    maker.makeInsertDbOpaqueQuery("k", nullptr, 0, dirty);
    Query dirtyUpdate(Q7String(u"SELECT 1;"));
    maker.makeUpdateDbOpaqueQuery("k", nullptr, 0, dirtyUpdate);
    const auto reports = recorder.reports();
    ASSERT_EQ(reports.size(), 2u);
    // Condition, message, function, file and line are compared as fixed values of the report, so a
    // change to what the maker passes to the handler has to be made here as well.
    Morv::testing::expectReport(reports[0], u"query->isClean()", u"Query must call cleanup first.",
                                u"Morv::QueryMaker::makeInsertDbOpaqueQuery", u"Quarnel\\QueryMaker", 59);
    EXPECT_EQ(reports[1].function, u"Morv::QueryMaker::makeUpdateDbOpaqueQuery");
    EXPECT_EQ(reports[1].line, 79);
}

TEST_F(SqliteDialectTest, SchemaQueries) {
    // TB_OTHER gets a version row but no table, so the queries on SQLITE_MASTER must not show it,
    // and the search for LOG further down has a row to leave out.
    ASSERT_EQ(runScript(agent.db, Q7String(u"CREATE TABLE TB_LOG (KEY INTEGER, NAME TEXT);CREATE INDEX IDX_TB_LOG_NAME "
                                           u"ON TB_LOG (NAME);INSERT INTO TB_TABLE_VERSION VALUES "
                                           u"('TB_LOG', 1, 0, 0, 0, 'log');INSERT INTO TB_TABLE_VERSION VALUES "
                                           u"('TB_OTHER', 1, 0, 0, 0, '');")),
              "");
    // Appended to what the query held.
    Query counted(Q7String(u"SELECT 1;"));
    EXPECT_TRUE(maker.makeCountTablesQuery(counted));
    EXPECT_EQ(counted.text.str(), u"SELECT 1;SELECT count(*) FROM SQLITE_MASTER;");
    // A separate query is needed to run the count: the agent compiles only the first statement of
    // a text, which in the query above is SELECT 1.
    Query countOnly;
    maker.makeCountTablesQuery(countOnly);
    // Three tables, one index and the automatic indices of the two text primary keys.
    EXPECT_EQ(count(countOnly.text.c_str()), 6);

    Query sql;
    EXPECT_TRUE(maker.makeSelectTableSqlQuery(Q7String(u"TB_LOG"), sql));
    EXPECT_EQ(sql.text.str(), u"SELECT SQL FROM SQLITE_MASTER WHERE TYPE = 'table' AND NAME = 'TB_LOG' ;");
    // SQLite keeps the CREATE text without its closing semicolon, so the answer is one semicolon
    // shorter than the script that made the table.
    EXPECT_EQ(column(sql), std::vector<std::u16string>{u"CREATE TABLE TB_LOG (KEY INTEGER, NAME TEXT)"});

    Query indices;
    EXPECT_TRUE(maker.makeSelectIndexNamesQuery(Q7String(u"TB_LOG"), indices));
    EXPECT_EQ(indices.text.str(), u"SELECT NAME FROM SQLITE_MASTER WHERE TYPE = 'index' AND TBL_NAME = 'TB_LOG' ;");
    // TB_LOG has neither a primary key nor a UNIQUE column, so SQLite made no automatic index for
    // it and the named one stands alone.
    EXPECT_EQ(column(indices), std::vector<std::u16string>{u"IDX_TB_LOG_NAME"});

    Query names;
    EXPECT_TRUE(maker.makeSelectTableNamesQuery(names));
    // Unlike its neighbours this text ends without a semicolon, so a statement appended to it
    // would need one first.
    EXPECT_EQ(names.text.str(), u"SELECT tbl_name FROM SQLITE_MASTER WHERE TYPE = 'table'");
    EXPECT_EQ(column(names).size(), 3u);

    // Sets: any earlier text and value go.
    const uint8_t one[4] = {1, 0, 0, 0};
    Query version(Q7String(u"old"));
    version.values.push_back(QueryValue(one, 4, 1));
    EXPECT_TRUE(maker.makeSelectTableVersionQuery(Q7String(u"TB_LOG"), version));
    EXPECT_EQ(version.text.str(), u"SELECT * FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG';");
    EXPECT_TRUE(version.values.empty());
    EXPECT_EQ(column(version), std::vector<std::u16string>{u"TB_LOG"});

    Query search(Q7String(u"old"));
    search.values.push_back(QueryValue(one, 4, 1));
    EXPECT_TRUE(maker.makeSearchTableVersionQuery(search, Q7String(u"LOG")));
    EXPECT_EQ(search.text.str(),
              u"SELECT TABLE_NAME FROM TB_TABLE_VERSION WHERE TABLE_NAME LIKE '%LOG%' ESCAPE '!';");
    EXPECT_TRUE(search.values.empty());
    EXPECT_EQ(column(search), std::vector<std::u16string>{u"TB_LOG"});

    Query drop;
    EXPECT_TRUE(maker.makeDropTableQuery(Q7String(u"TB_LOG"), drop));
    EXPECT_EQ(drop.text.str(), u"DROP TABLE TB_LOG;");
    run(drop);
    // The query built earlier is run again: once the table is dropped, SQLITE_MASTER has no row
    // for it.
    EXPECT_TRUE(column(sql).empty());

    // Without the SQLite engine code the four schema queries answer false and add nothing.
    QueryMaker other(2);
    Query untouched(Q7String(u"x"));
    EXPECT_FALSE(other.makeCountTablesQuery(untouched));
    EXPECT_FALSE(other.makeSelectTableSqlQuery(Q7String(u"T"), untouched));
    EXPECT_FALSE(other.makeSelectIndexNamesQuery(Q7String(u"T"), untouched));
    EXPECT_FALSE(other.makeSelectTableNamesQuery(untouched));
    // The migration differs from the four calls above: for this engine code it answers true
    // although it writes nothing, so its result does not tell whether there is a script to run.
    EXPECT_TRUE(other.makeMigrateTableQuery(TableDefinition(), TableDefinition(), {}, {}, untouched));
    EXPECT_EQ(untouched.text.str(), u"x");
}

namespace {

// Builds a definition for the migration tests. The index columns are one text of names separated
// by spaces, so "A B" on table T gives IDX_T_A and IDX_T_B. The settings for keeping rows stay at
// their defaults until a test sets them.
TableDefinition definition(const char16_t* createSql, TableVersion version, const char16_t* indices = u"",
                           const char16_t* extra = u"") {
    TableDefinition d;
    d.createSql = Q7String(createSql);
    d.version = version;
    d.indexColumns = Q7String(indices);
    d.extraSql = Q7String(extra);
    return d;
}

}  // namespace

// The searched text is matched as it stands: its "%", "_" and "!" are no wildcards.
TEST_F(SqliteDialectTest, TableSearchMatchesWildcardCharactersLiterally) {
    // The names come in pairs that a wildcard would confuse: with "_" matching any character, A_B
    // would also find TBXAYB, and with "%" matching any run, 100% would also find TB_1000.
    run(Query(Q7String(u"INSERT INTO TB_TABLE_VERSION (TABLE_NAME) VALUES ('TB_A_B'), ('TBXAYB'), ('TB_100%'), "
                       u"('TB_1000'), ('TB!X'), ('TB''Q');")));
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> found;
    };
    const std::vector<Case> cases = {
        {u"A_B", {u"TB_A_B"}},
        {u"100%", {u"TB_100%"}},
        {u"!X", {u"TB!X"}},
        {u"'Q", {u"TB'Q"}},
        {u"_", {u"TB_100%", u"TB_1000", u"TB_A_B"}},
        {u"%", {u"TB_100%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Morv::testing::utf8(Q7String(c.text)));
        Query search;
        ASSERT_TRUE(maker.makeSearchTableVersionQuery(search, Q7String(c.text)));
        // The maker sets no order, so its closing semicolon is cut off and an ORDER BY added.
        // Names sort by character code, where "%" comes before "0"; that is why TB_100% is
        // expected ahead of TB_1000.
        search.text = search.text.substring(0, search.text.length() - 1) + u" ORDER BY TABLE_NAME;";
        EXPECT_EQ(column(search), c.found);
    }
}

// Follows a rebuild in which column C goes and D comes. The old table is renamed to temp_table,
// the new one is created under the old name, the shared columns A and B are copied over, and
// temp_table is dropped. A temp_table already there is dropped first, as the rename would fail on
// it.
TEST_F(SqliteDialectTest, MigrationCarryingRowsOverRebuildsTheTable) {
    ASSERT_EQ(
        runScript(agent.db, Q7String(u"CREATE TABLE T (A INTEGER, B TEXT, C TEXT);CREATE INDEX IDX_T_A ON T (A);"
                                     u"CREATE TABLE U (X TEXT UNIQUE);"
                                     u"INSERT INTO T VALUES (1, 'one', 'c1');INSERT INTO T VALUES (2, 'two', 'c2');")),
        "");
    const TableDefinition stored = definition(u"CREATE TABLE T (A INTEGER, B TEXT, C TEXT);", {1, 0, 0, 0});
    // The extra SQL stands before the copy in the script, so its UPDATE runs while the new T is
    // still empty and does not touch the rows carried over.
    TableDefinition fresh =
        definition(u"CREATE TABLE T (A INTEGER, B TEXT, D TEXT);", {1, 1, 0, 0}, u"A B", u"UPDATE T SET D = 'new';");
    fresh.keepDataOnMigration = true;
    // Equal to the stored version 1.0, which still counts as new enough for the rows to be kept.
    fresh.keepDataFromVersion = {1, 0, 0, 0};
    Query migrate;
    // IDX_T_A is dropped before anything else because an index stays with its renamed table and
    // its name is unique in the database, so creating it again would fail. The sqlite_autoindex
    // name gets no DROP INDEX: SQLite refuses to drop the indices it makes for UNIQUE and PRIMARY
    // KEY.
    EXPECT_TRUE(maker.makeMigrateTableQuery(stored, fresh, {Q7String(u"A"), Q7String(u"B")},
                                            {Q7String(u"IDX_T_A"), Q7String(u"sqlite_autoindex_T_1")}, migrate));
    EXPECT_EQ(migrate.text.str(),
              u"DROP INDEX IDX_T_A;DROP TABLE IF EXISTS temp_table;ALTER TABLE T RENAME TO temp_table;"
              u"CREATE TABLE T (A INTEGER, B TEXT, D TEXT);CREATE INDEX IDX_T_A ON T (A);CREATE INDEX IDX_T_B ON T (B);"
              u"UPDATE T SET D = 'new';INSERT INTO T (A,B) SELECT A,B FROM temp_table;DROP TABLE temp_table;");
    run(migrate);
    EXPECT_EQ(count(u"SELECT count(*) FROM T WHERE B IN ('one', 'two');"), 2);

    // A copy format takes the old table's name in place of its "%@"; no other directive is read.
    TableDefinition formatted = fresh;
    // The copy is written as INSERT INTO T without a column list, so the select must yield a value
    // for each of A, B and D in that order. "%%" becomes "%" and "%d" stays as it is, so D
    // receives '100%' joined with '%d', which is 100%%d.
    formatted.copySelectFormat = Q7String(u"SELECT A, B, '100%%' || '%d' FROM %@;");
    Query custom;
    // The first migration has been run, so T now carries both indices and both must be listed for
    // dropping. The shared column A does not show in the copy, because the format decides what is
    // selected.
    maker.makeMigrateTableQuery(stored, formatted, {Q7String(u"A")}, {Q7String(u"IDX_T_A"), Q7String(u"IDX_T_B")},
                                custom);
    EXPECT_NE(
        custom.text.str().find(u"INSERT INTO T SELECT A, B, '100%' || '%d' FROM temp_table;DROP TABLE temp_table;"),
        std::u16string::npos);
    run(custom);
    EXPECT_EQ(count(u"SELECT count(*) FROM T WHERE D = '100%%d';"), 2);
}

TEST_F(SqliteDialectTest, MigrationWithoutCarriedRowsOrColumns) {
    ASSERT_EQ(runScript(agent.db, Q7String(u"CREATE TABLE T (A INTEGER);CREATE INDEX IDX_T_A ON T (A);")), "");
    const TableDefinition stored = definition(u"CREATE TABLE T (A INTEGER);", {1, 0, 0, 0});

    // Rows carried over but no shared column: only the indices are rebuilt.
    TableDefinition sameColumns = definition(u"CREATE TABLE T (A INTEGER);", {1, 1, 0, 0}, u"A", u"");
    sameColumns.keepDataOnMigration = true;
    Query indicesOnly;
    maker.makeMigrateTableQuery(stored, sameColumns, {}, {Q7String(u"IDX_T_A")}, indicesOnly);
    // The table itself is neither renamed nor created, so its rows stay where they are. The drop
    // still comes first, since the index name is taken until then.
    EXPECT_EQ(indicesOnly.text.str(), u"DROP INDEX IDX_T_A;CREATE INDEX IDX_T_A ON T (A);");
    run(indicesOnly);

    // keepDataFromVersion newer than the stored version: dropped and created afresh.
    TableDefinition fresh = definition(u"CREATE TABLE T (A INTEGER, B TEXT);", {2, 0, 0, 0}, u"B");
    fresh.keepDataOnMigration = true;
    // The stored version 1.0 is older than 1.5, and that outweighs both keepDataOnMigration and
    // the shared column A.
    fresh.keepDataFromVersion = {1, 5, 0, 0};
    Query rebuilt;
    // No index is listed although IDX_T_A exists from the step before; dropping the table removes
    // it too.
    maker.makeMigrateTableQuery(stored, fresh, {Q7String(u"A")}, {}, rebuilt);
    EXPECT_EQ(rebuilt.text.str(), u"DROP TABLE T;CREATE TABLE T (A INTEGER, B TEXT);CREATE INDEX IDX_T_B ON T (B);");
    run(rebuilt);
}

TEST_F(SqliteDialectTest, NamesFromTheDatabaseThatAreNotPlainAreQuoted) {
    ASSERT_EQ(runScript(agent.db, Q7String(u"CREATE TABLE T (A INTEGER);CREATE TABLE keep (X);"
                                           u"CREATE INDEX \"odd; DROP TABLE keep\" ON T (A);")),
              "");
    const TableDefinition stored = definition(u"CREATE TABLE T (A INTEGER);", {1, 0, 0, 0});
    TableDefinition fresh = definition(u"CREATE TABLE T (A INTEGER);", {1, 1, 0, 0});
    fresh.keepDataOnMigration = true;
    Query migrate;
    // Unquoted, this name would split the text into DROP INDEX odd and DROP TABLE keep. In double
    // quotes it is one identifier, whereas plain names such as IDX_T_A are written bare.
    maker.makeMigrateTableQuery(stored, fresh, {}, {Q7String(u"odd; DROP TABLE keep")}, migrate);
    EXPECT_EQ(migrate.text.str(), u"DROP INDEX \"odd; DROP TABLE keep\";");
    run(migrate);
    EXPECT_EQ(count(u"SELECT count(*) FROM SQLITE_MASTER WHERE NAME = 'keep';"), 1);
}

TEST(MariaDBDialectTest, Statements) {
    // The name given here is the schema that the information_schema queries below filter on, which
    // keeps tables of other databases on the same server out of the answers.
    MariaDBQueryMaker maker(Q7String(u"vms"));
    EXPECT_EQ(maker.type(), 3);
    Query query;
    EXPECT_TRUE(maker.makeBeginQuery(query));
    EXPECT_TRUE(maker.makeCommitQuery(query));
    EXPECT_TRUE(maker.makeRollbackQuery(query));
    EXPECT_EQ(query.text.str(), u"START TRANSACTION;COMMIT;ROLLBACK;");

    Query count;
    EXPECT_TRUE(maker.makeCountTablesQuery(count));
    EXPECT_EQ(count.text.str(), u"SELECT count(*) FROM information_schema.tables WHERE TABLE_SCHEMA = 'vms';");
    Query names;
    EXPECT_TRUE(maker.makeSelectTableNamesQuery(names));
    EXPECT_EQ(names.text.str(), u"SELECT TABLE_NAME FROM information_schema.tables WHERE TABLE_SCHEMA = 'vms';");
    Query sql;
    EXPECT_TRUE(maker.makeSelectTableSqlQuery(Q7String(u"TB_LOG"), sql));
    // The server is asked to put a CREATE TABLE text together from its column list. The long runs
    // of spaces are part of the statement and of the comparison.
    EXPECT_EQ(sql.text.str(),
              u"SELECT CONCAT('CREATE TABLE `', t.TABLE_NAME, '` (', GROUP_CONCAT(                  "
              u"CONCAT('`',c.COLUMN_NAME,'` ',c.COLUMN_TYPE,' ',c.EXTRA) SEPARATOR ','),')') AS CreateStatement"
              u"                  FROM information_schema.tables t INNER JOIN information_schema.columns c"
              u"                  ON t.TABLE_NAME = c.TABLE_NAME AND t.TABLE_SCHEMA = c.TABLE_SCHEMA WHERE "
              u"t.TABLE_NAME = 'TB_LOG' AND t.TABLE_SCHEMA = 'vms';");
    // No index-name query on this engine.
    Query indices;
    EXPECT_FALSE(maker.makeSelectIndexNamesQuery(Q7String(u"TB_LOG"), indices));
    EXPECT_TRUE(indices.isClean());

    // Inherited statements, with MariaDB's quoting of backslashes and quotes.
    Query select;
    // The key is a, backslash, quote, b. Both the backslash and the quote are doubled, because
    // MariaDB by default reads a backslash as an escape, and a single one would change the meaning
    // of the quote after it.
    maker.makeSelectDbOpaqueQuery("a\\'b", select);
    EXPECT_EQ(select.text.str(), u"SELECT * FROM TB_DB_OPAQUE WHERE KEY = 'a\\\\''b';");
    Query version;
    maker.makeSelectTableVersionQuery(Q7String(u"TB_LOG"), version);
    EXPECT_EQ(version.text.str(), u"SELECT * FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG';");

    // The migration is written whatever the engine code, with MariaDB's name quoting.
    TableDefinition stored;
    // Has the shape that the statement above yields: name in backticks, a space, the type, a space
    // and an empty EXTRA, joined by commas. That explains the space before the comma and before
    // the closing bracket.
    stored.createSql = Q7String(u"CREATE TABLE `TB_LOG` (`A` int(11) ,`B` text );");
    TableDefinition fresh;
    fresh.createSql = Q7String(u"CREATE TABLE TB_LOG (A INT, B TEXT, C TEXT);");
    Query migrate;
    EXPECT_TRUE(maker.makeMigrateTableQuery(stored, fresh, {}, {}, migrate));
    EXPECT_EQ(migrate.text.str(), u"DROP TABLE `TB_LOG`;CREATE TABLE TB_LOG (A INT, B TEXT, C TEXT);");
    // Rows kept: the previous table moves to temp_table marked as TB_LOG's, and goes back
    // without the mark.
    fresh.keepDataOnMigration = true;
    Query keep;
    // Column C exists only in the new definition, so the caller lists A and B as shared and the
    // copy names just those two.
    EXPECT_TRUE(maker.makeMigrateTableQuery(stored, fresh, {Q7String(u"A"), Q7String(u"B")}, {}, keep));
    // MariaDB commits at each ALTER, CREATE or DROP, so a script that stops after the rename can't
    // be rolled back and leaves the rows in temp_table. Setting the comment in the same ALTER as
    // the rename means the table never has the new name without the mark.
    EXPECT_EQ(keep.text.str(), u"DROP TABLE IF EXISTS temp_table;"
                               u"ALTER TABLE `TB_LOG` COMMENT = 'previous table of TB_LOG', RENAME TO temp_table;"
                               u"CREATE TABLE TB_LOG (A INT, B TEXT, C TEXT);"
                               u"INSERT INTO TB_LOG (A,B) SELECT A,B FROM temp_table;DROP TABLE temp_table;");
    // Reads the mark back: a comment such as 'previous table of TB_LOG' tells which table a
    // remaining temp_table came from, and no row means there is no such table.
    Query mark;
    EXPECT_TRUE(maker.makeSelectLeftoverMarkQuery(mark));
    EXPECT_EQ(mark.text.str(), u"SELECT TABLE_COMMENT FROM information_schema.tables WHERE TABLE_SCHEMA = 'vms' AND "
                               u"TABLE_NAME = 'temp_table';");
    // Has to run before the next migration that keeps rows, because that script begins by dropping
    // temp_table. The target name must be free, or the rename fails.
    Query back;
    maker.makePutBackLeftoverQuery(Q7String(u"TB_LOG"), back);
    EXPECT_EQ(back.text.str(), u"ALTER TABLE temp_table COMMENT = '', RENAME TO TB_LOG;");
    Query drop;
    // A backtick inside the name is doubled, as quotes are in literals, so the name ends where it
    // should.
    maker.makeDropTableQuery(Q7String(u"odd`name"), drop);
    EXPECT_EQ(drop.text.str(), u"DROP TABLE `odd``name`;");
}
