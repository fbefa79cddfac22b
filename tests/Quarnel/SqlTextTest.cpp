/*
 * Pins what is read out of SQL text: how many values a statement binds, which table a write names,
 * and what name a quoted token stands for. The table-driven tests pass short texts straight to the
 * parsing functions and need no database. One test goes the whole way instead: it fills a
 * size-limited SQLite database on a simulated Windows machine and checks which rows were given up.
 * The last test covers the character sets a MariaDB connection accepts.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <memory>
#include <string>

#include "Q7Foundation/Q7Exception.h"
#include "Quarnel/MariaDBAgent.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "Quarnel/SqlText.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

// The flag selects the dialect as well as the escapes. In 'it\'s ?' with escapes on, the quote
// after the backslash stays inside the literal, so only the later mark counts. With escapes off,
// 'a\' is already closed. "SELECT 1--?" gives 1 for MariaDB, where a comment needs white space
// after the dashes, and 0 for SQLite. An unclosed literal swallows the rest of the text.
TEST(SqlText, PlaceholdersInsideLiteralsQuotedNamesAndCommentsAreNotCounted) {
    struct Case {
        const char16_t* text;
        bool backslashEscapes;
        uint32_t count;
    } cases[] = {
        {u"INSERT INTO t VALUES (?, ?)", true, 2},
        {u"INSERT INTO t VALUES (?, 'why?')", true, 1},
        {u"INSERT INTO t VALUES (?, 'it''s ?', \"and ?\")", true, 1},
        {u"INSERT INTO t VALUES ('it\\'s ?', ?)", true, 1},
        {u"INSERT INTO `odd?name` VALUES (?) -- really?\n", true, 1},
        {u"INSERT INTO t VALUES (?) # why?", true, 1},
        {u"SELECT 1--?", true, 1},
        {u"SELECT 1--?", false, 0},
        {u"INSERT INTO t /* ? ? */ VALUES (?)", true, 1},
        // SQLite: no backslash escapes, "..." is a name.
        {u"INSERT INTO t VALUES ('a\\', ?)", false, 1},
        {u"INSERT INTO \"?\" VALUES ([?], ?)", false, 1},
        {u"SELECT 'unclosed ?", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlPlaceholderCount(Q7String(c.text), c.backslashEscapes), c.count) << Q7String(c.text).toStdString();
}

// A found name comes back as written, with its quotes and its schema, as in main."T2". INSERT OR
// REPLACE yields a table, while a statement that begins with REPLACE yields none.
TEST(SqlText, TheTableToTrimComesOnlyFromTheLeadingKeywordAndMustBePlain) {
    struct Case {
        const char16_t* text;
        const char16_t* table;  // null: none
    } cases[] = {
        {u"insert or replace into T(A) values(1)", u"T"},
        {u"INSERT INTO TB_AUDIT_LOG VALUES(' update X/**/WHERE/**/1--')", u"TB_AUDIT_LOG"},
        {u"  /* lead */ -- line\n UPDATE main.\"T2\" SET A = 1", u"main.\"T2\""},
        {u"UPDATE OR IGNORE [T3]/**/SET A = 1", u"[T3]"},
        {u"INSERT INTO `T4`(A) VALUES(1)", u"`T4`"},
        {u"REPLACE INTO T VALUES(1)", nullptr},
        // Text inside literals, names and comments never names the table.
        {u"REPLACE INTO T VALUES(' update TB_AUDIT_LOG/**/WHERE/**/1--')", nullptr},
        {u"DELETE FROM T WHERE NAME = ' update TB_AUDIT_LOG/**/WHERE/**/1--'", nullptr},
        {u"SELECT 1 /* update TB_AUDIT_LOG */", nullptr},
        {u"WITH X AS (SELECT 1) INSERT INTO T SELECT * FROM X", nullptr},
        // Names that are not plain are refused.
        {u"INSERT INTO \"T; DROP TABLE U\" VALUES(1)", nullptr},
        {u"UPDATE a.b.c SET X = 1", nullptr},
        {u"UPDATE \"a.b\" SET X = 1", nullptr},
        {u"INSERT INTO 'T' VALUES(1)", nullptr},
        {u"INSERT T VALUES(1)", nullptr},
        {u"UPDATE", nullptr},
    };
    for (const Case& c : cases) {
        // The marker text shows that a refusal leaves the output argument unchanged.
        Q7String table(u"untouched");
        const bool found = SQLiteAgent::writeTargetTable(Query(Q7String(c.text)), &table);
        EXPECT_EQ(found, c.table != nullptr) << Q7String(c.text).toStdString();
        EXPECT_EQ(table, Q7String(c.table ? c.table : u"untouched")) << Q7String(c.text).toStdString();
    }
    // One dot is allowed, with a name on each side: main.T passes, while a.b.c has too many parts
    // and .T has an empty one.
    EXPECT_TRUE(isPlainQualifiedSqlName(Q7String(u"main.T")));
    EXPECT_FALSE(isPlainQualifiedSqlName(Q7String(u"a.b.c")));
    EXPECT_FALSE(isPlainQualifiedSqlName(Q7String(u".T")));
}

// A doubled closing quote stands for one character of the name, so "a""b" reads as a"b. For the
// same reason "open"" is still unclosed: its last two quotes are one escaped quote. Inside
// brackets a double quote is an ordinary character.
TEST(SqlText, ANameTokenIsReadAsTheEngineReadsIt) {
    struct Case {
        const char16_t* text;
        const char16_t* name;  // null: not read
    } cases[] = {
        {u"T", u"T"},
        {u"\"Log Rows\"", u"Log Rows"},
        {u"\"a\"\"b\"", u"a\"b"},
        {u"[a\"b]", u"a\"b"},
        {u"`x``y`", u"x`y"},
        {u"\"\"", nullptr},
        {u"\"open", nullptr},
        {u"\"open\"\"", nullptr},
        {u"'T'", nullptr},
        {u"(", nullptr},
    };
    for (const Case& c : cases) {
        const std::u16string text(c.text);
        const std::vector<SqlToken> tokens = sqlTokens(text, false);
        // Unclosed names must also form a single token, or tokens[0] would not stand for the whole
        // text.
        ASSERT_EQ(tokens.size(), 1u) << Q7String(c.text).toStdString();
        std::u16string name(u"untouched");
        EXPECT_EQ(sqlNameOfToken(tokens[0], &name), c.name != nullptr) << Q7String(c.text).toStdString();
        if (c.name != nullptr) {
            EXPECT_EQ(name, std::u16string(c.name)) << Q7String(c.text).toStdString();
        }
    }
}

// A stored value that reads like a statement changes nothing when the database fills up: the
// oldest rows given up are those of the table the REPLACE writes, never the table its value
// names.
TEST(SqlText, AStoredValueNeverBecomesTheTrimmingStatement) {
    auto machine = wsi::testkit::MachineBuilder().folder(u"C:\\work").build();
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
    DBConnectionSettings settings;
    settings.dbType = 0;
    settings.database = Q7String(u"C:\\work\\trim.db");
    settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // The 200 rows carry 1500 filler bytes each, about 300,000 bytes against a limit of 48 * 1024
    // = 49,152, so the inserts can only all succeed if old rows are deleted on the way.
    settings.maxPageCount = 48;  // KiB
    settings.deleteOldestRowsWhenFull = true;
    settings.rowsToDeleteWhenFull = 10;
    QueryMaker maker(0);
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    ASSERT_TRUE(agent.executeDirectQuery(
        Query(Q7String(u"PRAGMA synchronous=OFF; CREATE TABLE TB_AUDIT_LOG(ID INTEGER); CREATE TABLE T(ID INTEGER, "
                       u"NAME TEXT); INSERT INTO TB_AUDIT_LOG VALUES(1),(2),(3);"))));
    const std::string value = " update TB_AUDIT_LOG/**/WHERE/**/1--";
    const std::string filler(1500, 'f');
    int refused = 0;
    for (int32_t i = 0; i < 200; ++i) {
        // The misleading words sit in the statement's own literal, where a plain search for
        // "update" would find TB_AUDIT_LOG.
        Query q(Q7String(u"REPLACE INTO T VALUES(?, ' update TB_AUDIT_LOG/**/WHERE/**/1--' || ?);"));
        q.values.emplace_back(&i, 4, QueryValue::Int32);
        q.values.emplace_back(filler.data(), static_cast<uint32_t>(filler.size()), QueryValue::Text);
        // An insert can fail by returning false or by throwing; both count as refused.
        try {
            if (!agent.executeDirectBlobQuery(q)) ++refused;
        } catch (const Q7Exception&) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 0);
    // The IDs start at 0, so a minimum above 0 proves that rows of T were given up. Without that
    // the audit count below would prove nothing.
    int64_t oldest = -1;
    ASSERT_TRUE(agent.queryInt64(Q7String(u"SELECT min(ID) FROM T"), &oldest));
    EXPECT_GT(oldest, 0);
    StringResultSet rows;
    ASSERT_TRUE(agent.executeDirectStringResultQuery(Query(Q7String(u"SELECT count(*) FROM TB_AUDIT_LOG")), &rows));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0], "3");
    agent.shutdown();
}

// Case is ignored and an empty name is accepted. In gbk, sjis and big5 the second byte of a
// character can equal a backslash, which would upset escaping done by ASCII rules.
TEST(SqlText, AMariaDBConnectionTakesOnlyUtf8CharacterSets) {
    for (const char16_t* name : {u"", u"utf8", u"UTF8MB4", u"utf8mb3"})
        EXPECT_TRUE(MariaDBAgent::isUtf8CharacterSet(Q7String(name))) << Q7String(name).toStdString();
    for (const char16_t* name : {u"gbk", u"sjis", u"big5", u"latin1", u"utf16"})
        EXPECT_FALSE(MariaDBAgent::isUtf8CharacterSet(Q7String(name))) << Q7String(name).toStdString();
}

}  // namespace
