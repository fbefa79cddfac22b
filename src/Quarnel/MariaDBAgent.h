// The agent of a MariaDB server, reached through the client library its module binds at run
// time: SQL texts (several statements per text), results as texts or typed records, and
// prepared statements whose parameters are bound column by column, one execution for many rows.
// A statement that fails on unread results is tried again, up to five attempts in all; one that
// fails on a lost connection only where running it again cannot store it twice: never inside a
// transaction, and otherwise only when the server cannot have run it (or it stores nothing).
#pragma once

#include <cstdint>
#include <vector>

#include "Quarnel/DBAgent.h"
#include "Quarnel/MariaDBModule.h"

namespace Morv {

// The values of one "?" placeholder, one per row.
struct MariaDBParameterColumn {
    // The client's field type: 3 LONG, 8 LONGLONG, 254 STRING, 252 BLOB; -1 while unset.
    int32_t bufferType = -1;
    std::vector<int32_t> intValues;
    std::vector<int64_t> int64Values;
    // The bytes of the query's own values: the query must outlive the execution.
    std::vector<const void*> dataPointers;
    // The client's length type.
    std::vector<unsigned long> lengths;
};

class DBParameterList : public std::vector<MariaDBParameterColumn> {};

class MariaDBAgent : public DBAgent {
public:
    // Client codes of a lost or failed connection.
    static bool isLostConnectionError(uint32_t code);
    // The character sets a connection may use: UTF-8 (empty means the default, "utf8").
    static bool isUtf8CharacterSet(const Q7String& charset);

    MariaDBAgent();
    // Leaves the connection alone: the manager shuts every agent down first.
    ~MariaDBAgent() override;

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
    // Waits for the agent lock, so it cannot cut into a statement of this agent.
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
    bool startup(int32_t index, DBConnectionSettings& settings, QueryMaker* maker, DBCheckObserver* observer) override;
    void shutdown() override;
    // 0 and an empty message without a connection.
    int32_t getLastErrorCode() override;
    Q7String getLastErrorMessage() override;
    Query getLastErrorQuery() override;

    bool runQuery(const Query& query);
    // True: the connection can take the statement again (unread results drained, or made anew
    // after a loss). Whether the statement may run again is the caller's to decide.
    bool handleError(uint32_t code);
    // Whether a statement that failed with the code may run again once handleError agreed:
    // sent names whether the server may have received it.
    bool mayRunAgain(uint32_t code, bool sent, const Query& query) const;
    void writeLastError(const Query& failed);

    MariaDBModule module;
    MYSQL* connection = nullptr;
    Query lastQuery;
    DBConnectionSettings* connectionSettings = nullptr;
    // A bulk's transaction is open: a lost connection took it with it.
    bool inTransaction = false;

private:
    // Closes the current handle, makes a new one with the settings' character set.
    bool newConnectionHandle(const DBConnectionSettings& settings);
    // Runs the dialect's begin, commit or rollback statement (the server's own words when the
    // query maker writes none); its result.
    bool runTransactionStatement(bool (QueryMaker::*make)(Query&));
    // Runs the bulk's statements in one transaction: all of them stored, or none and false.
    template <typename Statement>
    bool runInTransaction(Statement statement);
    // Appends the stored result's rows: as texts (a NULL as an empty text), or as typed values
    // where a NULL is a DBNull, never a zero, an empty text or a zero byte.
    bool fillResult(StringResultSet* strings, DBResultSet* typed);
};

}  // namespace Morv
