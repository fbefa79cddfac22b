// The agent of a data source reached through the ODBC driver manager: one environment, one
// connection and one statement handle; SQL texts split at ";", prepared statements with bound
// blobs or typed parameters, and results read as typed records or as texts. The connection runs
// without autocommit: every public operation ends its own transaction, and reports success only
// when its commit succeeded.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarnel/DBAgent.h"

namespace Morv {

class ODBCAgent : public DBAgent {
public:
    // One column of the current result.
    struct ColumnDescription {
        int16_t number = 0;
        char16_t name[256] = {};
        int16_t nameLength = 0;
        // The SQL type as described, then the C type chosen to read it.
        int16_t type = 0;
        uint32_t columnSize = 0;
        int16_t decimalDigits = 0;
        int16_t nullable = 0;
    };

    // The value kinds of the type table: the DBData kinds, 8 a timestamp read as text, 0 a
    // column that is not read.
    enum ValueKind : int32_t { NotRead = 0, Timestamp = 8 };

    ODBCAgent();
    // Frees no handle: the manager shuts every agent down first.
    ~ODBCAgent() override;

    bool initialize(DBConnectionSettings& settings) override;
    void disconnect() override;
    bool dump(const Q7String& outputPath) override;
    bool exportDatabase(DBConnectionSettings& target) override;
    bool backupDatabase(const Q7String& targetPath) override;
    bool restore(const Q7String& dumpPath, const Q7String& newDatabasePath) override;
    bool usesTransactionForScript() override;
    bool executeDirectQuery(const Query& query) override;
    bool executeDirectStringResultQuery(const Query& query, StringResultSet* result) override;
    bool executeDirectTypeResultQuery(const Query& query, DBResultSet* result) override;
    bool executeDirectResultPointerQuery(const Query& query, ResultTable* result) override;
    bool executeDirectBlobQuery(const Query& query) override;
    bool executeDirectBlobQueryWithoutTransaction(const Query& query) override;
    bool executeDirectBlobBulkQuery(const std::vector<Query>& queries) override;
    bool executeDirectParamQuery(const std::vector<Query>& rows) override;
    bool executeCallbackQuery(const Query& query, QueryCallbackInfo* info) override;
    bool analyze() override;
    bool vacuum() override;
    bool setMaxPageCount(uint64_t kibibytes) override;
    void interrupt() override;
    DBParameterList* createParameterList() override;
    void destroyParameterList(DBParameterList* list) override;
    bool prepareParameterList(const Query& query, DBParameterList* list) override;
    bool executeParamQuery(const Query& query, DBParameterList* list) override;
    bool executeParamBulkQuery(const std::vector<std::pair<Query, DBParameterList*>>& statements) override;
    int32_t getPageSize() override;
    int32_t getFreelistCount() override;
    int32_t getPageCount() override;
    int32_t getMaxPageCount() override;
    int64_t getFreeSpaceBytes() override;
    // 1 for SQLSTATE "42S01", 2 for "42S02", else -1.
    int32_t getLastErrorCode() override;
    Q7String getLastErrorMessage() override;
    Query getLastErrorQuery() override;

    virtual bool executeDirectQueryImpl(const Query& query);
    virtual bool executeDirectBlobQueryImpl(const Query& query);
    virtual bool executeDirectBlobBulkQueryImpl(const std::vector<Query>& queries);
    virtual bool executeDirectParamQueryImpl(const std::vector<Query>& rows);
    virtual bool executeDirectStringResultQueryImpl(const Query& query, StringResultSet* result);
    virtual bool executeDirectTypeResultQueryImpl(const Query& query, DBResultSet* result);

    bool connectDB(const std::string& name, const std::string& user, const std::string& password);
    bool getResultSet(DBResultSet* result);
    bool getResultSet(StringResultSet* result);
    void describeColumns();
    void reportError(int16_t handleType, void* handle, const Q7String& label, const Query& query);
    // Diagnostic record 1 of a handle, as the driver manager's SQLGetDiagRecW gives it: the
    // state, the native code, the message in a buffer of room units and the message's full
    // length. A test stands in for a driver here.
    virtual int16_t readDiagnostic(int16_t handleType, void* handle, char16_t* state, int32_t* native,
                                   char16_t* message, int16_t room, int16_t* length);

    // The process-wide type table: the C type that reads a result column of an SQL type, the
    // value kind of a C type, and the SQL and C types that bind a value of a QueryValue kind.
    // A code the table lacks gives 0.
    static int16_t resultCType(int16_t sqlType);
    static int32_t kindOfCType(int16_t cType);
    static int16_t parameterSqlType(int32_t valueKind);
    static int16_t parameterCType(int32_t valueKind);
    static bool isSignedIntegerSqlType(int16_t sqlType);

    void* _envHandle = nullptr;
    void* _connectHandle = nullptr;
    void* _stmtHandle = nullptr;
    bool envAllocated = false;
    Q7String dataSourceName;
    Q7String userName;
    Q7String password;
    int32_t loginTimeout = 30;
    int32_t connectionTimeout = 60;
    Q7String lastSqlState;
    Q7String lastErrorMessage;
    Query lastErrorQuery;
    std::vector<ColumnDescription> columns;
    std::vector<std::vector<uint8_t>> columnBuffers;
    // Whether the engine behind the data source reads "\" in a literal as an escape, as a
    // MariaDB server does; learnt from the engine when connecting.
    bool backslashEscapes = false;

    // The statements of a script: split at each ";" that ends one, never at one inside a
    // literal, a quoted name or a comment; pieces holding nothing to run are left out.
    std::vector<Query> splitScript(const Q7String& text) const;

private:
    bool isConnected() const { return envAllocated && _connectHandle != nullptr; }
    void notQueryable(const char16_t* label);
    // Commits or rolls back the open transaction; false when that failed (a failed commit is
    // rolled back).
    bool endTransaction(bool commit);
    bool engineReadsBackslashEscapes();
    // A failed SQLFetch: reported, and the agent left unconnected when the link was lost.
    void fetchFailed(const Q7String& label);
    // The whole value of a long column (size 0 or very large), read in pieces: 0 a value,
    // 1 NULL, 2 a failure, reported.
    int32_t readLongValue(uint16_t column, int16_t cType, std::vector<uint8_t>& value, const Q7String& label);
};

}  // namespace Morv
