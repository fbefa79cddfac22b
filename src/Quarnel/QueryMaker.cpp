/*
 * Writes SQL into a caller's Query for stored objects, table versions, catalog lookups and table
 * migration; running it is left to the caller. The base class writes the SQLite forms and mostly
 * holds back for other database types, while the derived class reads MariaDB's information_schema.
 * Some methods append, so that statements can be gathered into one script, and others replace the
 * text along with its bound values. A migration parks the old table under one fixed temporary
 * name, and the leftover methods use that same name to find and restore it.
 */
#include "Quarnel/QueryMaker.h"

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Stream.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

// One name serves the migration, the leftover lookup and the put-back, so they must change
// together, and a database can hold only one parked table at a time.
const Q7String& tempTable() {
    static const Q7String name(u"temp_table");
    return name;
}

// The object wrapped as one BINARY item at key 1 of a keyed archive.
QueryValue archivedObject(const void* object, uint32_t size) {
    Q7MemoryStream stream;
    stream.init(1024, true, 0, false, 0);
    Q7Archive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeBinary(1, object, size, u"");
    archive.close();
    // QueryValue copies the bytes, so the blob outlives the local stream.
    return QueryValue(stream.data(), stream.size(), QueryValue::Blob);
}

// Guards the methods that end in Query::set, which would silently discard statements or values
// already gathered in the query.
void requireClean(const Query& query, const char16_t* function, int32_t line) {
    if (!query.isClean())
        q7AssertionHandler(Q7String(u"query->isClean()"), Q7String(u"Query must call cleanup first."),
                           Q7String(function), Q7String(u"Quarnel\\QueryMaker"), line);
}

}  // namespace

// Type 3, the one MariaDBQueryMaker passes, starts with backslash escapes on. The setting steers
// literals and the quote character of names alike.
QueryMaker::QueryMaker(int32_t dbType) : dbType(dbType), backslashEscapes(dbType == 3) {}

QueryMaker::~QueryMaker() = default;

// Gives only the inside of a literal; the format strings supply the surrounding quotes.
Q7String QueryMaker::literal(const Q7String& text) const {
    return sqlLiteralBody(text, usesBackslashEscapes());
}

Q7String QueryMaker::name(const Q7String& text) const {
    return sqlName(text, usesBackslashEscapes() ? u'`' : u'"');
}

// For a type other than 0 the query stays as it was and the result is still true, so true does not
// mean that there is text to run. Commit and rollback behave alike.
bool QueryMaker::makeBeginQuery(Query& query) {
    if (dbType == 0) query.appendText(Q7String(u"BEGIN;"));
    return true;
}

bool QueryMaker::makeCommitQuery(Query& query) {
    if (dbType == 0) query.appendText(Q7String(u"COMMIT;"));
    return true;
}

bool QueryMaker::makeRollbackQuery(Query& query) {
    if (dbType == 0) query.appendText(Q7String(u"ROLLBACK;"));
    return true;
}

bool QueryMaker::makeSelectDbOpaqueQuery(const char* key, Query& query) {
    const Q7String quoted = literal(Q7String(key));
    query.appendText(withFormat(u"SELECT * FROM TB_DB_OPAQUE WHERE KEY = '%@';", &quoted));
    return true;
}

bool QueryMaker::makeInsertDbOpaqueQuery(const char* key, const void* object, uint32_t size, Query& query) {
    requireClean(query, u"Morv::QueryMaker::makeInsertDbOpaqueQuery", 59);
    const Q7String quoted = literal(Q7String(key));
    query.set(withFormat(u"INSERT INTO TB_DB_OPAQUE VALUES ('%@', ?);", &quoted), archivedObject(object, size));
    return true;
}

bool QueryMaker::makeUpdateDbOpaqueQuery(const char* key, const void* object, uint32_t size, Query& query) {
    requireClean(query, u"Morv::QueryMaker::makeUpdateDbOpaqueQuery", 79);
    const Q7String quoted = literal(Q7String(key));
    // The key is written into the text, so the object is the only "?" and the single bound value
    // matches it.
    query.set(withFormat(u"UPDATE TB_DB_OPAQUE SET OBJECT = ? WHERE KEY = '%@';", &quoted),
              archivedObject(object, size));
    return true;
}

bool QueryMaker::makeDeleteDbOpaqueQuery(const char* key, Query& query) {
    const Q7String quoted = literal(Q7String(key));
    query.appendText(withFormat(u"DELETE FROM TB_DB_OPAQUE WHERE KEY = '%@';", &quoted));
    return true;
}

bool QueryMaker::makeSelectTableVersionQuery(const Q7String& tableName, Query& query) {
    const Q7String quoted = literal(tableName);
    // Replaces whatever the query held, unlike the catalog queries below, which append.
    query.setText(withFormat(u"SELECT * FROM TB_TABLE_VERSION WHERE TABLE_NAME = '%@';", &quoted));
    return true;
}

bool QueryMaker::makeCountTablesQuery(Query& query) {
    // False here means that nothing was written, so the caller must not run the query.
    if (dbType != 0) return false;
    query.appendText(Q7String(u"SELECT count(*) FROM SQLITE_MASTER;"));
    return true;
}

bool QueryMaker::makeSelectTableSqlQuery(const Q7String& tableName, Query& query) {
    if (dbType != 0) return false;
    const Q7String quoted = literal(tableName);
    query.appendText(withFormat(u"SELECT SQL FROM SQLITE_MASTER WHERE TYPE = 'table' AND NAME = '%@' ;", &quoted));
    return true;
}

bool QueryMaker::makeSelectIndexNamesQuery(const Q7String& tableName, Query& query) {
    if (dbType != 0) return false;
    const Q7String quoted = literal(tableName);
    query.appendText(withFormat(u"SELECT NAME FROM SQLITE_MASTER WHERE TYPE = 'index' AND TBL_NAME = '%@' ;", &quoted));
    return true;
}

bool QueryMaker::makeSelectTableNamesQuery(Query& query) {
    if (dbType != 0) return false;
    // This text has no closing ";", so a statement appended after it needs a separator first.
    query.appendText(Q7String(u"SELECT tbl_name FROM SQLITE_MASTER WHERE TYPE = 'table'"));
    return true;
}

bool QueryMaker::makeSearchTableVersionQuery(Query& query, const Q7String& text) {
    // "%" and "_" of the text are matched as themselves, not as wildcards.
    std::u16string pattern;
    for (const char16_t c : text.str()) {
        // "!" is the escape character of the LIKE below, so it must be escaped too: "a_b!" becomes
        // "a!_b!!". Not being a backslash, it means the same in both literal styles.
        if (c == u'%' || c == u'_' || c == u'!') pattern += u'!';
        pattern += c;
    }
    const Q7String quoted = literal(Q7String(std::move(pattern)));
    // In the format "%%" stands for one "%", so the text "a_b" ends up as LIKE '%a!_b%', a match
    // anywhere in the name.
    query.setText(
        withFormat(u"SELECT TABLE_NAME FROM TB_TABLE_VERSION WHERE TABLE_NAME LIKE '%%%@%%' ESCAPE '!';", &quoted));
    return true;
}

bool QueryMaker::makeMigrateTableQuery(const TableDefinition& stored, const TableDefinition& fresh,
                                       const std::vector<Q7String>& columns, const std::vector<Q7String>& indexNames,
                                       Query& query) {
    if (dbType == 0) makeMigrateTableQueryImpl(stored, fresh, columns, indexNames, query);
    return true;
}

bool QueryMaker::makeDropTableQuery(const Q7String& tableName, Query& query) {
    const Q7String table = name(tableName);
    query.appendText(withFormat(u"DROP TABLE %@;", &table));
    return true;
}

// Takes one of three routes: drop and recreate without the rows, refresh only the indexes and
// extra SQL, or park the old table, create the new one and copy the rows across.
void QueryMaker::makeMigrateTableQueryImpl(const TableDefinition& stored, const TableDefinition& fresh,
                                           const std::vector<Q7String>& columns,
                                           const std::vector<Q7String>& indexNames, Query& query) const {
    // Names read back from the database are written as the engine quotes them unless plain.
    const Q7String storedTable = name(stored.tableName());
    const Q7String freshTable = name(fresh.tableName());
    // Rows survive only if the stored version has reached keepDataFromVersion: with that at 3, a
    // stored version 2 is dropped and a stored 3 is kept.
    const bool keepRows = fresh.keepDataOnMigration && fresh.keepDataFromVersion.isNotNewerThan(stored.version);
    if (!keepRows) {
        query.appendText(withFormat(u"DROP TABLE %@;", &storedTable));
        query.appendText(fresh.createSql);
        query.appendText(fresh.makeCreateIndexQueries());
        query.appendText(fresh.extraSql);
        return;
    }
    for (const Q7String& index : indexNames) {
        // SQLite makes these indexes itself for UNIQUE and PRIMARY KEY constraints and refuses to
        // drop them. The others must go, since an index follows its renamed table and keeps its
        // name taken.
        if (index.find(Q7String(u"sqlite_autoindex")) != Q7String::npos) continue;
        const Q7String indexName = name(index);
        query.appendText(withFormat(u"DROP INDEX %@;", &indexName));
    }
    // Without columns to copy, the stored table stays in place with its rows, and the indexes
    // dropped above are created again.
    if (columns.empty()) {
        query.appendText(fresh.makeCreateIndexQueries());
        query.appendText(fresh.extraSql);
        return;
    }
    // The same list names the target and the source columns, so values pair up by name even when
    // the two tables order their columns differently.
    Q7String joined;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].isEmpty()) continue;
        joined.append(name(columns[i]));
        if (i + 1 < columns.size()) joined.append(u",");
    }
    // Destroys any table parked by an earlier migration. If that one still holds the only copy of
    // its rows, it has to be put back before this script runs.
    query.appendText(withFormat(u"DROP TABLE IF EXISTS %@;", &tempTable()));
    // Where a mark exists, it is set in the same ALTER as the rename, so a parked table is never
    // without it. MariaDB commits such statements implicitly, so a rollback cannot undo the
    // rename.
    const Q7String mark = literal(leftoverMark(fresh.tableName()));
    if (mark.isEmpty())
        query.appendText(withFormat(u"ALTER TABLE %@ RENAME TO %@;", &storedTable, &tempTable()));
    else
        query.appendText(withFormat(u"ALTER TABLE %@ COMMENT = '%@', RENAME TO %@;", &storedTable, &mark, &tempTable()));
    // Comes after the rename because the old and new tables may share a name.
    query.appendText(fresh.createSql);
    query.appendText(fresh.makeCreateIndexQueries());
    query.appendText(fresh.extraSql);
    query.appendText(withFormat(u"INSERT INTO %@ ", &freshTable));
    if (!fresh.copySelectFormat.isEmpty())
        query.appendText(substituteObjectDirective(fresh.copySelectFormat, tempTable()));
    else
        query.appendText(withFormat(u"(%@) SELECT %@ FROM %@;", &joined, &joined, &tempTable()));
    // Must stay last: until the INSERT has run, the parked table holds the only copy of the rows.
    query.appendText(withFormat(u"DROP TABLE %@;", &tempTable()));
}

// An empty mark selects the plain RENAME forms, as SQLite has no table comments.
Q7String QueryMaker::leftoverMark(const Q7String&) const {
    return Q7String();
}

bool QueryMaker::makeSelectLeftoverMarkQuery(Query&) {
    return false;
}

// Clears the mark while renaming, so the restored table no longer looks parked. The name must be
// free by then, or the rename fails.
void QueryMaker::makePutBackLeftoverQuery(const Q7String& tableName, Query& query) const {
    const Q7String table = name(tableName);
    if (leftoverMark(tableName).isEmpty())
        query.appendText(withFormat(u"ALTER TABLE %@ RENAME TO %@;", &tempTable(), &table));
    else
        query.appendText(withFormat(u"ALTER TABLE %@ COMMENT = '', RENAME TO %@;", &tempTable(), &table));
}

// Treats two NULLs as equal, where a plain "=" would yield NULL and miss the pair. Both operands
// go in as they are, so the caller must quote them.
Q7String QueryMaker::sameValue(const Q7String& left, const Q7String& right) const {
    // MariaDB's default collations compare texts without case and trailing blanks.
    if (dbType == 3) return Q7String(u"BINARY ") + left + u" <=> BINARY " + right;
    return Q7String(u"(") + left + u" = " + right + u" OR (" + left + u" IS NULL AND " + right + u" IS NULL))";
}

MariaDBQueryMaker::MariaDBQueryMaker(const Q7String& schema) : QueryMaker(3), schema(schema) {}

MariaDBQueryMaker::~MariaDBQueryMaker() = default;

bool MariaDBQueryMaker::makeBeginQuery(Query& query) {
    query.appendText(Q7String(u"START TRANSACTION;"));
    return true;
}

bool MariaDBQueryMaker::makeCommitQuery(Query& query) {
    query.appendText(Q7String(u"COMMIT;"));
    return true;
}

bool MariaDBQueryMaker::makeRollbackQuery(Query& query) {
    query.appendText(Q7String(u"ROLLBACK;"));
    return true;
}

bool MariaDBQueryMaker::makeCountTablesQuery(Query& query) {
    const Q7String quoted = literal(schema);
    // information_schema spans all the server's databases, so each catalog query here filters by
    // schema.
    query.appendText(withFormat(u"SELECT count(*) FROM information_schema.tables WHERE TABLE_SCHEMA = '%@';", &quoted));
    return true;
}

// Composes a statement from the column list instead of reading a stored one: a column id of type
// int(11) in table t gives "CREATE TABLE `t` (`id` int(11) )". Keys, defaults and nullability are
// absent. The join compares schemas too, which keeps a namesake table elsewhere from adding its
// columns.
bool MariaDBQueryMaker::makeSelectTableSqlQuery(const Q7String& tableName, Query& query) {
    const Q7String table = literal(tableName);
    const Q7String quoted = literal(schema);
    query.appendText(
        withFormat(u"SELECT CONCAT('CREATE TABLE `', t.TABLE_NAME, '` (', GROUP_CONCAT(                  "
                   u"CONCAT('`',c.COLUMN_NAME,'` ',c.COLUMN_TYPE,' ',c.EXTRA) SEPARATOR ','),')') AS CreateStatement"
                   u"                  FROM information_schema.tables t INNER JOIN information_schema.columns c"
                   u"                  ON t.TABLE_NAME = c.TABLE_NAME AND t.TABLE_SCHEMA = c.TABLE_SCHEMA WHERE "
                   u"t.TABLE_NAME = '%@' AND t.TABLE_SCHEMA = '%@';",
                   &table, &quoted));
    return true;
}

bool MariaDBQueryMaker::makeSelectTableNamesQuery(Query& query) {
    const Q7String quoted = literal(schema);
    query.appendText(
        withFormat(u"SELECT TABLE_NAME FROM information_schema.tables WHERE TABLE_SCHEMA = '%@';", &quoted));
    return true;
}

bool MariaDBQueryMaker::makeMigrateTableQuery(const TableDefinition& stored, const TableDefinition& fresh,
                                              const std::vector<Q7String>& columns,
                                              const std::vector<Q7String>& indexNames, Query& query) {
    makeMigrateTableQueryImpl(stored, fresh, columns, indexNames, query);
    return true;
}

// Names the table whose rows are parked, so comparing this text with the comment found on the
// temporary table tells whether the leftover belongs to a given table.
Q7String MariaDBQueryMaker::leftoverMark(const Q7String& tableName) const {
    return Q7String(u"previous table of ") + tableName;
}

// Gives no row when no table is parked; an unmarked table of that name gives a comment that
// differs from the mark.
bool MariaDBQueryMaker::makeSelectLeftoverMarkQuery(Query& query) {
    const Q7String quoted = literal(schema);
    query.setText(withFormat(u"SELECT TABLE_COMMENT FROM information_schema.tables WHERE TABLE_SCHEMA = '%@' AND "
                             u"TABLE_NAME = '%@';",
                             &quoted, &tempTable()));
    return true;
}

QueryMakerFactory::~QueryMakerFactory() = default;

}  // namespace Morv
