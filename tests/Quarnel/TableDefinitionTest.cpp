/*
 * Checks what a table definition derives from its fields: the order of versions, the table name
 * cut out of the CREATE statement, and the statements that build indices and maintain the version
 * row. The generated texts are compared literally, and one test also runs them on SQLite, so both
 * the wording and its effect are pinned. The helpers for names and literals are tested on their
 * own edge cases. The defaults of the connection settings close the set, since the agents' tests
 * start from them and change single fields.
 */
#include <gtest/gtest.h>

#include "QuarnelTestSupport.h"
#include "Quarnel/DBConnectionSettings.h"
#include "Quarnel/SqlText.h"
#include "Quarnel/TableDefinition.h"

using namespace Morv;
using Morv::testing::runScript;
using Morv::testing::SqliteTestAgent;

// The text is the four numbers in decimal with nothing between them, so {255, 0, 7, 12} becomes
// "255" "0" "7" "12". Characters are compared from the left: "1900" and "11000" differ at the
// second one, where 9 is above 1. Numeric order would change which stored tables get migrated.
TEST(TableVersionTest, VersionsCompareByTheirTextNotByNumber) {
    const TableVersion v1_9{1, 9, 0, 0};
    const TableVersion v1_10{1, 10, 0, 0};
    EXPECT_EQ(v1_9.text().str(), u"1900");
    EXPECT_EQ(v1_10.text().str(), u"11000");
    EXPECT_EQ((TableVersion{255, 0, 7, 12}).text().str(), u"2550712");
    // "1900" > "11000": the stored 1.9 counts as newer than the defined 1.10.
    EXPECT_FALSE(v1_9.isNotNewerThan(v1_10));
    EXPECT_TRUE(v1_10.isNotNewerThan(v1_9));
    // This comparison includes equality, whereas isOlderThan() below is strict and answers false
    // for equal versions.
    EXPECT_TRUE(v1_9.isNotNewerThan(v1_9));
    // A proper prefix comes first.
    EXPECT_TRUE((TableVersion{1, 0, 0, 0}).isNotNewerThan(TableVersion{1, 0, 0, 10}));

    TableDefinition stored;
    stored.version = v1_9;
    TableDefinition defined;
    defined.version = v1_10;
    EXPECT_FALSE(stored.isOlderThan(defined));
    EXPECT_TRUE(defined.isOlderThan(stored));
    EXPECT_FALSE(stored.isOlderThan(stored));
}

TEST(TableDefinitionTest, DefaultsAndSameVersion) {
    TableDefinition d;
    EXPECT_EQ(d.version.text().str(), u"0000");
    EXPECT_EQ(d.keepDataFromVersion.text().str(), u"0000");
    EXPECT_FALSE(d.keepDataOnMigration);
    EXPECT_TRUE(d.createSql.isEmpty() && d.description.isEmpty() && d.indexColumns.isEmpty() && d.extraSql.isEmpty());
    EXPECT_TRUE(d.copySelectFormat.isEmpty() && d.cachedTableName.isEmpty() && d.reserved.isEmpty());
    EXPECT_EQ(d.tableName().str(), u"");

    TableDefinition a;
    a.version = {1, 2, 3, 4};
    a.description = Q7String(u"log");
    TableDefinition b = a;
    // Being the same version takes equal numbers and an equal description, case included. A
    // definition with only its description changed is therefore neither the same nor older.
    EXPECT_TRUE(a.isSameVersion(b));
    b.description = Q7String(u"Log");
    EXPECT_FALSE(a.isSameVersion(b));
    EXPECT_FALSE(a.isOlderThan(b));  // descriptions play no part in the order
    // Starting again from a copy leaves reserve2 as the only difference: "1234" against "1235".
    b = a;
    b.version.reserve2 = 5;
    EXPECT_FALSE(a.isSameVersion(b));
    EXPECT_TRUE(a.isOlderThan(b));
}

// White space and the opening parenthesis both end a piece, and a run of blanks counts as one
// break. With fewer than three pieces the name is empty.
TEST(TableDefinitionTest, TableNameIsTheThirdPieceWithoutQuotes) {
    struct Case {
        const char16_t* createSql;
        const char16_t* name;
    } cases[] = {
        {u"CREATE TABLE TB_X (KEY INTEGER PRIMARY KEY, NAME TEXT);", u"TB_X"},
        {u"CREATE TABLE TB_X(KEY INTEGER);", u"TB_X"},
        {u"CREATE  TABLE   'TB_Y' (A);", u"TB_Y"},
        {u"CREATE TABLE", u""},
    };
    for (const Case& c : cases) {
        TableDefinition d;
        d.createSql = Q7String(c.createSql);
        EXPECT_EQ(d.tableName().str(), c.name);
    }
    // The name is cached on first use.
    TableDefinition d;
    d.createSql = Q7String(u"CREATE TABLE A (X);");
    EXPECT_EQ(d.tableName().str(), u"A");
    // Changing createSql after the first call has no effect on the name, so a definition for
    // another table needs a fresh object.
    d.createSql = Q7String(u"CREATE TABLE B (X);");
    EXPECT_EQ(d.tableName().str(), u"A");
    EXPECT_EQ(d.cachedTableName.str(), u"A");
}

TEST(TableDefinitionTest, StatementsRunOnSqlite) {
    SqliteTestAgent agent;
    DBConnectionSettings settings;
    ASSERT_TRUE(agent.initialize(settings));
    // The version table has to exist first, because the generated INSERT and UPDATE write to it.
    // DECRIPTION is the column's spelling in the generated text too, so both must change together.
    ASSERT_EQ(runScript(agent.db, Q7String(u"CREATE TABLE TB_TABLE_VERSION (TABLE_NAME TEXT, MAJOR INTEGER, "
                                           u"MINOR INTEGER, RESERVE1 INTEGER, RESERVE2 INTEGER, DECRIPTION TEXT);")),
              "");
    TableDefinition d;
    d.createSql = Q7String(u"CREATE TABLE TB_X (KEY INTEGER PRIMARY KEY, NAME TEXT, A, B, C);");
    // Blanks separate indices and commas join the columns of one index; the extra blanks here must
    // not yield empty indices.
    d.indexColumns = Q7String(u" NAME  A,B ");
    d.version = {1, 2, 3, 4};
    d.description = Q7String(u"first");
    EXPECT_EQ(d.makeCreateIndexQueries().str(),
              u"CREATE INDEX IDX_TB_X_NAME ON TB_X (NAME);CREATE INDEX IDX_TB_X_A_B ON TB_X (A,B);");
    EXPECT_EQ(d.makeInsertVersionQuery().str(), u"INSERT INTO TB_TABLE_VERSION VALUES ('TB_X', 1, 2, 3, 4, 'first');");
    ASSERT_EQ(runScript(agent.db, d.createSql + d.makeCreateIndexQueries() + d.makeInsertVersionQuery()), "");

    d.version = {2, 0, 0, 0};
    // The apostrophe is doubled in the statement and must come back single when the row is read
    // below.
    d.description = Q7String(u"it's second");
    EXPECT_EQ(d.makeUpdateVersionQuery().str(),
              u"UPDATE TB_TABLE_VERSION SET MAJOR = 2, MINOR = 0, RESERVE1 = 0, RESERVE2 = 0, DECRIPTION = 'it''s "
              u"second' WHERE TABLE_NAME = 'TB_X';");
    ASSERT_EQ(runScript(agent.db, d.makeUpdateVersionQuery()), "");
    DBResultSet result;
    ASSERT_TRUE(agent.executeDirectTypeResultQuery(Query(Q7String(u"SELECT MAJOR, DECRIPTION FROM TB_TABLE_VERSION;")),
                                                   &result));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].stringAt(1).str(), u"it's second");

    // The index definition "A B,C": two indices.
    TableDefinition e;
    e.createSql = Q7String(u"CREATE TABLE T (A, B, C);");
    e.indexColumns = Q7String(u"A B,C");
    EXPECT_EQ(e.makeCreateIndexQueries().str(), u"CREATE INDEX IDX_T_A ON T (A);CREATE INDEX IDX_T_B_C ON T (B,C);");
    e.indexColumns = Q7String();
    EXPECT_EQ(e.makeCreateIndexQueries().str(), u"");
    // MariaDB reads backslashes in literals as escapes.
    e.description = Q7String(u"a\\'");
    // The description is three characters: a, a backslash and an apostrophe. With the flag set,
    // the backslash is doubled as well as the apostrophe.
    EXPECT_EQ(e.makeInsertVersionQuery(true).str(),
              u"INSERT INTO TB_TABLE_VERSION VALUES ('T', 0, 0, 0, 0, 'a\\\\''');");
}

// A plain name has ASCII letters, digits and underscores, does not start with a digit and is at
// most 128 characters long. One matching pair of quotes around it is allowed, but what is inside
// must follow the same rule, so "a b" is refused even when quoted.
TEST(SqlTextTest, PlainNames) {
    for (const char16_t* plain : {u"A", u"_x", u"TB_EVENT_LOG", u"col9", u"\"quoted_ok\"", u"`back`", u"[br]"}) {
        EXPECT_TRUE(isPlainSqlName(Q7String(plain))) << Morv::testing::utf8(Q7String(plain));
    }
    for (const char16_t* odd :
         {u"", u"9a", u"a b", u"a;b", u"a'b", u"\"a b\"", u"`a`b`", u"a-b", u"\u00e9", u"\"\"", u"a\"", u"[a)"}) {
        EXPECT_FALSE(isPlainSqlName(Q7String(odd))) << Morv::testing::utf8(Q7String(odd));
    }
    EXPECT_TRUE(isPlainSqlName(Q7String(std::u16string(128, u'a'))));
    EXPECT_FALSE(isPlainSqlName(Q7String(std::u16string(129, u'a'))));
    // A plain name is returned bare; another is wrapped in the given quote, with that quote
    // doubled inside.
    EXPECT_EQ(sqlName(Q7String(u"A"), u'"').str(), u"A");
    EXPECT_EQ(sqlName(Q7String(u"a\"b"), u'"').str(), u"\"a\"\"b\"");
    EXPECT_EQ(sqlLiteralBody(Q7String(u"a'b\\c"), false).str(), u"a''b\\c");
    // The length is given because the text ends in a NUL character, which a constructor taking
    // only the pointer would drop. It comes out as a backslash and a zero.
    EXPECT_EQ(sqlLiteralBody(Q7String(std::u16string(u"a'b\\c\0", 6)), true).str(), u"a''b\\\\c\\0");
    // Only %@ and %% are replaced; other directives and a lone percent sign at the end stay as
    // they are.
    EXPECT_EQ(substituteObjectDirective(Q7String(u"%@ 100%% %d %s %"), Q7String(u"t")).str(), u"t 100% %d %s %");
}

TEST(DBConnectionSettingsTest, EveryDefault) {
    const DBConnectionSettings s;
    EXPECT_EQ(s.dbType, -1);
    EXPECT_TRUE(s.database.isEmpty() && s.user.isEmpty() && s.password.isEmpty() && s.host.isEmpty());
    EXPECT_EQ(s.port, 0);
    EXPECT_TRUE(s.tables.empty());
    EXPECT_EQ(s.openFlags, 0);
    EXPECT_EQ(s.maxPageCount, 262144u);
    EXPECT_EQ(s.cacheSize, 4000);
    EXPECT_FALSE(s.useWAL);
    EXPECT_EQ(s.rowsToDeleteWhenFull, 10000);
    EXPECT_FALSE(s.deleteOldestRowsWhenFull);
    EXPECT_TRUE(s.oldestRowOrderColumn.isEmpty());
    EXPECT_FALSE(s.encrypted);
    EXPECT_EQ(s.encryptionConversion, 1);
    EXPECT_TRUE(s.checkOnOpen);
    EXPECT_FALSE(s.forceCheck);
    EXPECT_FALSE(s.forceRecover);
    EXPECT_FALSE(s.migrateOnAddedColumns);
    EXPECT_FALSE(s.allowDowngrade);
    EXPECT_FALSE(s.useQuickCheck);
    // A failed table check is reported as an assertion by default, so tests that provoke one
    // without expecting a report switch this off.
    EXPECT_TRUE(s.assertOnTableFailure);
    EXPECT_TRUE(s.reconnectOnConnectionLoss);
    EXPECT_EQ(s.charset.str(), u"utf8");
    EXPECT_FALSE(s.rekeyWithPrimaryKey);
    EXPECT_TRUE(s.keys.empty());
    EXPECT_EQ(s.keyResult, -1);
}
