// The SQL that the library itself needs, in the dialect of one engine: transaction words, the
// key-to-object table TB_DB_OPAQUE, the version table, schema queries and table migrations.
// QueryMaker is the SQLite dialect; MariaDBQueryMaker replaces what differs on MariaDB.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "Quarnel/Query.h"
#include "Quarnel/TableDefinition.h"

namespace Morv {

class QueryMaker {
public:
    explicit QueryMaker(int32_t dbType);
    QueryMaker(const QueryMaker&) = delete;
    QueryMaker& operator=(const QueryMaker&) = delete;
    virtual ~QueryMaker();

    // Slots in this order. Texts are appended (no separator) unless the comment says "sets".
    // "BEGIN;", "COMMIT;", "ROLLBACK;" for SQLite; nothing for other engines. Always true.
    virtual bool makeBeginQuery(Query& query);
    virtual bool makeCommitQuery(Query& query);
    virtual bool makeRollbackQuery(Query& query);
    // The key goes in as a quoted literal; the object as the one bound blob value.
    virtual bool makeSelectDbOpaqueQuery(const char* key, Query& query);
    // The query must be clean (an assertion otherwise); sets the text and the one value.
    virtual bool makeInsertDbOpaqueQuery(const char* key, const void* object, uint32_t size, Query& query);
    virtual bool makeUpdateDbOpaqueQuery(const char* key, const void* object, uint32_t size, Query& query);
    virtual bool makeDeleteDbOpaqueQuery(const char* key, Query& query);
    // Sets.
    virtual bool makeSelectTableVersionQuery(const Q7String& tableName, Query& query);
    // The four schema queries answer false, appending nothing, where the dialect has none.
    virtual bool makeCountTablesQuery(Query& query);
    virtual bool makeSelectTableSqlQuery(const Q7String& tableName, Query& query);
    virtual bool makeSelectIndexNamesQuery(const Q7String& tableName, Query& query);
    virtual bool makeSelectTableNamesQuery(Query& query);
    // Sets: the version rows whose table name contains the text.
    virtual bool makeSearchTableVersionQuery(Query& query, const Q7String& text);
    virtual bool makeMigrateTableQuery(const TableDefinition& stored, const TableDefinition& fresh,
                                       const std::vector<Q7String>& columns, const std::vector<Q7String>& indexNames,
                                       Query& query);
    virtual bool makeDropTableQuery(const Q7String& tableName, Query& query);

    // Where the engine changes tables outside any transaction, the previous table that a
    // migration moves to temp_table carries a mark naming the table it was, so that a start
    // after an interrupted migration finds whose rows it holds. Empty where there is no mark.
    virtual Q7String leftoverMark(const Q7String& tableName) const;
    // Sets: the mark of temp_table, one row of one text; no row while there is no temp_table.
    // False, setting nothing, where the dialect keeps no mark.
    virtual bool makeSelectLeftoverMarkQuery(Query& query);
    // Appends: temp_table back under the table's name, without its mark.
    void makePutBackLeftoverQuery(const Q7String& tableName, Query& query) const;
    // An expression true where the two values are the same, NULL or not, to the byte: a
    // collation that takes letter case or trailing blanks as alike never makes two values one.
    Q7String sameValue(const Q7String& left, const Q7String& right) const;

    // The statements that turn the stored table into the new definition.
    void makeMigrateTableQueryImpl(const TableDefinition& stored, const TableDefinition& fresh,
                                   const std::vector<Q7String>& columns, const std::vector<Q7String>& indexNames,
                                   Query& query) const;

    int32_t type() const { return dbType; }
    // MariaDB reads "\" in literals as an escape. An ODBC agent sets what the engine behind
    // its data source does once it is connected.
    bool usesBackslashEscapes() const { return backslashEscapes; }
    void setBackslashEscapes(bool escapes) { backslashEscapes = escapes; }
    // The body of a '...' literal of this engine.
    Q7String literal(const Q7String& text) const;
    // A name as it can stand in a statement of this engine: plain names unchanged.
    Q7String name(const Q7String& text) const;

protected:
    int32_t dbType;
    bool backslashEscapes;
};

class MariaDBQueryMaker : public QueryMaker {
public:
    explicit MariaDBQueryMaker(const Q7String& schema);
    ~MariaDBQueryMaker() override;

    bool makeBeginQuery(Query& query) override;
    bool makeCommitQuery(Query& query) override;
    bool makeRollbackQuery(Query& query) override;
    bool makeCountTablesQuery(Query& query) override;
    bool makeSelectTableSqlQuery(const Q7String& tableName, Query& query) override;
    bool makeSelectTableNamesQuery(Query& query) override;
    bool makeMigrateTableQuery(const TableDefinition& stored, const TableDefinition& fresh,
                               const std::vector<Q7String>& columns, const std::vector<Q7String>& indexNames,
                               Query& query) override;
    Q7String leftoverMark(const Q7String& tableName) const override;
    bool makeSelectLeftoverMarkQuery(Query& query) override;

    Q7String schema;
};

// Hands out the query maker of each database and owns the makers.
class QueryMakerFactory {
public:
    virtual ~QueryMakerFactory();
    virtual QueryMaker* createQueryMaker(int32_t dbType, const Q7String& database) = 0;
};

}  // namespace Morv
