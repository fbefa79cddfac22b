// Compares each table definition of a settings record with the version stored in the
// database's version table and creates the table, leaves it, migrates it or refuses a
// downgrade.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarnel/DBConnectionSettings.h"

namespace Morv {

class DBAgent;
class QueryMaker;

class TableMaker {
public:
    // checkTables: 1 failed, 0 at least one table migrated, 2 otherwise. checkTableVersion:
    // 0 migrated, 1 failed, 2 created or already current.
    enum Answer : int32_t { Migrated = 0, Failed = 1, Unchanged = 2 };

    explicit TableMaker(DBAgent* agent);

    int32_t checkTables(DBConnectionSettings& settings);
    int32_t checkTableVersion(DBConnectionSettings& settings, const TableDefinition& definition);
    bool migrateTable(const TableDefinition& stored, const TableDefinition& fresh);

    // The reading steps. Each answers whether its query ran.
    bool readStoredVersion(const Q7String& tableName, TableDefinition& stored);
    // Asked (when given) tells whether the catalogue answered, with the table or without it.
    bool readTableSql(const Q7String& tableName, Q7String& createSql, bool* asked = nullptr);
    bool readIndexNames(const Q7String& tableName, std::vector<Q7String>& names);
    // The new layout's column names (in its order) that the old layout has too; only plain
    // names are carried into the copy.
    static bool commonColumns(const Q7String& oldSql, const Q7String& newSql, std::vector<Q7String>& columns);
    // The first word of each ","-separated piece between the first "(" and the final ");".
    static bool parseColumnNames(const Q7String& createSql, std::vector<Q7String>& names);
    // The definition's table and index column names are plain names.
    static bool hasPlainNames(const TableDefinition& definition);
    // Whether the table a migration renames the old one to is absent or holds no rows; when
    // not, why into the text.
    bool leftoverTableIsEmpty(Q7String* why);
    static constexpr const char16_t* leftoverTable = u"temp_table";
    // After a failed migration outside a transaction: the previous table, left under the
    // leftover's name, back under its own. True when it was put back.
    bool putBackPreviousTable(const Q7String& table);
    // Before the table is looked at: a previous table that an interrupted migration left under
    // the leftover's name, marked as this table's, goes back under its own name. False when it
    // is there and cannot go back.
    bool recoverInterruptedMigration(const Q7String& table);
    // The row count of a table; -1 when it cannot be counted.
    int64_t rowCount(const Q7String& table);

    DBAgent* agent;
    QueryMaker* queryMaker;
};

}  // namespace Morv
