#include "Quarnel/TableMaker.h"

#include <limits>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7StringTokenizer.h"
#include "Quarnel/DBAgent.h"
#include "Quarnel/DBErrorLog.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

// The low 8 bits of an integer cell; 0 for a missing cell or another kind.
uint8_t smallNumber(const DBRecord& record, uint32_t column) {
    const DBData* data = record.dataAt(column);
    if (data == nullptr || data->kind != DBData::Int) return 0;
    return static_cast<uint8_t>(static_cast<const DBInt*>(data)->number & 0xFF);
}

}  // namespace

TableMaker::TableMaker(DBAgent* agent) : agent(agent), queryMaker(agent ? agent->queryMaker : nullptr) {}

int32_t TableMaker::checkTables(DBConnectionSettings& settings) {
    if (agent == nullptr || queryMaker == nullptr) return Failed;
    int32_t answer = Unchanged;
    for (const TableDefinition& definition : settings.tables) {
        const int32_t one = checkTableVersion(settings, definition);
        if (one == Failed) return Failed;
        if (one == Migrated) answer = Migrated;
    }
    return answer;
}

bool TableMaker::hasPlainNames(const TableDefinition& definition) {
    if (!isPlainSqlName(definition.tableName())) return false;
    Q7StringTokenizer indices(definition.indexColumns, u" ", true);
    Q7String piece;
    while (indices.nextToken(piece)) {
        Q7StringTokenizer columns(piece, u",", false);
        Q7String column;
        while (columns.nextToken(column)) {
            if (!isPlainSqlName(column)) return false;
        }
    }
    return true;
}

int32_t TableMaker::checkTableVersion(DBConnectionSettings& settings, const TableDefinition& definition) {
    if (agent == nullptr || queryMaker == nullptr) return Failed;
    // The names of a definition go into statements as they stand.
    if (!hasPlainNames(definition)) return Failed;
    TableDefinition stored;
    const Q7String table = definition.tableName();
    if (!recoverInterruptedMigration(table)) return Failed;

    int64_t count = 0;
    {
        Query query;
        DBResultSet result;
        if (queryMaker->makeCountTablesQuery(query) && agent->executeDirectTypeResultQuery(query, &result)) {
            const DBRecord* row = result.first();
            const DBData* cell = row ? row->dataAt(0) : nullptr;
            if (cell != nullptr && cell->kind == DBData::Int) count = static_cast<const DBInt*>(cell)->number;
        }
    }
    bool found = false;
    if (count != 0 && readStoredVersion(table, stored)) found = readTableSql(table, stored.createSql);

    if (found && stored.version.major != 0) {
        if (stored.isSameVersion(definition)) {
            if (settings.migrateOnAddedColumns && stored.createSql.count(u',') < definition.createSql.count(u','))
                return migrateTable(stored, definition) ? Migrated : Failed;
            return Unchanged;
        }
        if (stored.isOlderThan(definition) || settings.allowDowngrade)
            return migrateTable(stored, definition) ? Migrated : Failed;
        if (settings.assertOnTableFailure)
            q7AssertionHandler(Q7String(u"false"), Q7String(u"DB.Downgrade.Unsupported"),
                               Q7String(u"Morv::TableMaker::checkTableVersion"), Q7String(u"Quarnel\\TableMaker"), 215);
        return Failed;
    }

    Query create(definition.createSql);
    create.appendText(definition.makeInsertVersionQuery(queryMaker->usesBackslashEscapes()));
    create.appendText(definition.makeCreateIndexQueries());
    create.appendText(definition.extraSql);
    if (create.text.isEmpty()) return Failed;
    return agent->executeDirectQuery(create) ? Unchanged : Failed;
}

bool TableMaker::readStoredVersion(const Q7String& tableName, TableDefinition& stored) {
    Query query;
    queryMaker->makeSelectTableVersionQuery(tableName, query);
    DBResultSet result;
    if (!agent->executeDirectTypeResultQuery(query, &result)) return false;
    if (const DBRecord* row = result.first()) {
        stored.version.major = smallNumber(*row, 1);
        stored.version.minor = smallNumber(*row, 2);
        stored.version.reserve1 = smallNumber(*row, 3);
        stored.version.reserve2 = smallNumber(*row, 4);
        stored.description = row->stringAt(5);
    }
    return true;
}

bool TableMaker::readTableSql(const Q7String& tableName, Q7String& createSql, bool* asked) {
    if (asked != nullptr) *asked = false;
    Query query;
    if (!queryMaker->makeSelectTableSqlQuery(tableName, query)) return false;
    DBResultSet result;
    if (!agent->executeDirectTypeResultQuery(query, &result)) return false;
    if (asked != nullptr) *asked = true;
    const DBRecord* row = result.first();
    if (row == nullptr) return false;
    const Q7String text = row->stringAt(0);
    if (text.isEmpty()) return false;
    createSql = text + u";";
    return true;
}

bool TableMaker::readIndexNames(const Q7String& tableName, std::vector<Q7String>& names) {
    Query query;
    if (!queryMaker->makeSelectIndexNamesQuery(tableName, query)) return false;
    DBResultSet result;
    if (!agent->executeDirectTypeResultQuery(query, &result)) return false;
    for (const DBRecord& row : result.records) names.push_back(row.stringAt(0));
    return true;
}

bool TableMaker::parseColumnNames(const Q7String& createSql, std::vector<Q7String>& names) {
    const uint32_t open = createSql.find(Q7String(u"("));
    if (open == Q7String::npos) return false;
    const uint32_t start = open + 1;
    if (createSql.length() < start + 2) return false;
    const Q7String body = createSql.substring(start, createSql.length() - start - 2);
    bool any = false;
    Q7StringTokenizer pieces(body, u",", true);
    Q7String piece;
    while (pieces.nextToken(piece)) {
        Q7StringTokenizer words(piece, u" ", true);
        Q7String word;
        names.push_back(words.nextToken(word) ? word : piece);
        any = true;
    }
    return any;
}

bool TableMaker::commonColumns(const Q7String& oldSql, const Q7String& newSql, std::vector<Q7String>& columns) {
    std::vector<Q7String> oldNames;
    std::vector<Q7String> newNames;
    parseColumnNames(oldSql, oldNames);
    parseColumnNames(newSql, newNames);
    // A layout read back from a server's catalogue names its columns quoted.
    for (std::vector<Q7String>* names : {&oldNames, &newNames}) {
        for (Q7String& name : *names) {
            const std::u16string& text = name.str();
            if (text.size() >= 2 && ((text.front() == u'`' && text.back() == u'`') ||
                                     (text.front() == u'"' && text.back() == u'"') ||
                                     (text.front() == u'[' && text.back() == u']')))
                name = Q7String(text.substr(1, text.size() - 2));
        }
    }
    for (const Q7String& name : newNames) {
        if (!isPlainSqlName(name)) continue;
        for (const Q7String& old : oldNames) {
            if (old == name) {
                columns.push_back(name);
                break;
            }
        }
    }
    return !columns.empty();
}

bool TableMaker::migrateTable(const TableDefinition& stored, const TableDefinition& fresh) {
    // A table left by a migration that ended before it had copied its rows holds the only copy
    // of them: it is never dropped by the next one.
    Q7String why;
    if (!leftoverTableIsEmpty(&why)) {
        writeDBErrorLogCode(agent->databasePath, 1, Q7String(u"migrateTable FAIL: ") + why + u": " + fresh.tableName(),
                            Query(), agent->lastErrorFile);
        return false;
    }
    std::vector<Q7String> columns;
    std::vector<Q7String> indexNames;
    if (fresh.keepDataOnMigration && fresh.keepDataFromVersion.isNotNewerThan(stored.version)) {
        commonColumns(stored.createSql, fresh.createSql, columns);
        readIndexNames(stored.tableName(), indexNames);
    }
    // The whole migration, version row included, is one transaction: a failure at any
    // statement leaves the table, its rows and its version as they were.
    Query query;
    const bool transaction = agent->usesTransactionForScript();
    if (transaction) queryMaker->makeBeginQuery(query);
    queryMaker->makeMigrateTableQuery(stored, fresh, columns, indexNames, query);
    query.appendText(fresh.makeUpdateVersionQuery(queryMaker->usesBackslashEscapes()));
    if (transaction) queryMaker->makeCommitQuery(query);

    const uint64_t limit = agent->maxPageCount;
    bool ran;
    if (limit >= 1 && limit < (uint64_t{1} << 63)) {
        agent->setMaxPageCount(limit * 2);
        ran = agent->executeDirectQuery(query);
        agent->setMaxPageCount(limit);
    } else {
        ran = agent->executeDirectQuery(query);
    }
    // An error observer may pass over a failed statement: the stored version tells whether
    // the migration went through.
    TableDefinition now;
    if (ran) ran = readStoredVersion(fresh.tableName(), now) && now.isSameVersion(fresh);
    if (!ran) {
        writeDBErrorLogCode(agent->databasePath, 1, Q7String(u"migrateTable FAIL: ") + fresh.tableName(), query,
                            agent->lastErrorFile);
        if (!transaction) putBackPreviousTable(fresh.tableName());
    }
    return ran;
}

bool TableMaker::putBackPreviousTable(const Q7String& table) {
    // Where the engine changes tables outside any transaction, a migration that failed after it
    // renamed the table has left the table, whole, under the leftover's name, and the stored
    // version is still the previous one: the table goes back under its own name, so that the
    // product keeps its rows and the next start migrates it again.
    Q7String sql;
    bool asked = false;
    if (!readTableSql(leftoverTable, sql, &asked)) return false;
    Query query(Q7String(u"DROP TABLE IF EXISTS ") + table + u";");
    queryMaker->makePutBackLeftoverQuery(table, query);
    if (agent->executeDirectQuery(query)) return true;
    writeDBErrorLogCode(agent->databasePath, 1,
                        Q7String(u"migrateTable FAIL: the previous table could not be put back: ") + table, query,
                        agent->lastErrorFile);
    return false;
}

int64_t TableMaker::rowCount(const Q7String& table) {
    DBResultSet result;
    if (!agent->executeDirectTypeResultQuery(Query(Q7String(u"SELECT count(*) FROM ") + table + u";"), &result))
        return -1;
    const DBRecord* row = result.first();
    const DBData* cell = row ? row->dataAt(0) : nullptr;
    return cell != nullptr && cell->kind == DBData::Int ? static_cast<const DBInt*>(cell)->number : -1;
}

bool TableMaker::recoverInterruptedMigration(const Q7String& table) {
    // A migration outside any transaction that ended after it moved the previous table (a
    // killed process, a lost server) leaves the rows only there, and the stored version still
    // the previous one. The previous table goes back whole; the start then migrates it anew,
    // to the layout it asks for now.
    Query markQuery;
    if (!queryMaker->makeSelectLeftoverMarkQuery(markQuery)) return true;
    DBResultSet marks;
    const auto fail = [&](const char16_t* why) {
        writeDBErrorLogCode(agent->databasePath, 1, Q7String(u"migrateTable FAIL: ") + why + u": " + table, Query(),
                            agent->lastErrorFile);
        return false;
    };
    if (!agent->executeDirectTypeResultQuery(markQuery, &marks))
        return fail(u"the catalogue does not tell whether temp_table of an earlier migration is there");
    const DBRecord* row = marks.first();
    if (row == nullptr || row->stringAt(0) != queryMaker->leftoverMark(table)) return true;
    const int64_t previousRows = rowCount(leftoverTable);
    if (previousRows < 0) return fail(u"the rows of temp_table of an earlier migration cannot be counted");
    Q7String sql;
    bool asked = false;
    const bool present = readTableSql(table, sql, &asked);
    if (!asked) return fail(u"the catalogue does not tell whether the table is there");
    if (present) {
        // What the interrupted copy wrote came from the previous table; a row beyond those, or
        // one in another's place (written since by another program, also where it differs only
        // in letter case or trailing blanks), came from elsewhere and is not given up.
        const int64_t rows = rowCount(table);
        Q7String previousSql;
        std::vector<Q7String> columns;
        if (rows < 0 || rows > previousRows || !readTableSql(leftoverTable, previousSql) ||
            !commonColumns(previousSql, sql, columns) || columns.empty())
            return fail(u"the table holds rows that its previous table in temp_table has not");
        Q7String match;
        for (const Q7String& column : columns) {
            if (!match.isEmpty()) match += u" AND ";
            match += queryMaker->sameValue(Q7String(u"p.") + column, Q7String(u"n.") + column);
        }
        const Q7String foreign = Q7String(u"SELECT count(*) FROM ") + table + u" n WHERE NOT EXISTS (SELECT 1 FROM " +
                                 leftoverTable + u" p WHERE " + match + u");";
        DBResultSet result;
        const DBRecord* row = agent->executeDirectTypeResultQuery(Query(foreign), &result) ? result.first() : nullptr;
        const DBData* cell = row ? row->dataAt(0) : nullptr;
        if (cell == nullptr || cell->kind != DBData::Int || static_cast<const DBInt*>(cell)->number != 0)
            return fail(u"the table holds rows that its previous table in temp_table has not");
    }
    return putBackPreviousTable(table);
}

bool TableMaker::leftoverTableIsEmpty(Q7String* why) {
    // The catalogue tells whether the table is there; a count that fails says nothing of rows.
    Q7String sql;
    bool asked = false;
    if (!readTableSql(leftoverTable, sql, &asked)) {
        if (asked) return true;
        *why = Q7String(u"the catalogue does not tell whether temp_table of an earlier migration is there");
        return false;
    }
    const int64_t rows = rowCount(leftoverTable);
    if (rows == 0) return true;
    *why = Q7String(rows > 0 ? u"temp_table holds rows of an earlier migration"
                             : u"the rows of temp_table of an earlier migration cannot be counted");
    return false;
}

}  // namespace Morv
