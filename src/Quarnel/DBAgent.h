// The abstract connection to one database. The manager creates one agent per settings record,
// starts it, forwards every query operation to it and shuts it down; the SQLite, ODBC and
// MariaDB agents derive from it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7String.h"
#include "Quarnel/DBConnectionSettings.h"
#include "Quarnel/Query.h"

namespace Morv {

class QueryMaker;
// The prepared parameters of one statement; each engine that has them defines it.
class DBParameterList;

// Implemented by the owner of the manager; only the SQLite agent calls it.
class DBCheckObserver {
public:
    enum Verdict : int32_t { Absorb = 0, Raise = 1, Retry = 2, Corrupt = 3 };

    virtual ~DBCheckObserver();
    // What becomes of a failed statement: 0 absorbed, 1 "SQLITE ERROR", 2 run again,
    // 3 "DB CORRUPT", any other value a failure.
    virtual int32_t onError(int32_t code, const Q7String& message, const Query& query) = 0;
    virtual void onCheckBegin(DBConnectionSettings& settings) = 0;
    virtual void onCheckEnd(DBConnectionSettings& settings, bool passed) = 0;
    virtual void onRecoverBegin(DBConnectionSettings& settings) = 0;
    virtual void onRecoverEnd(DBConnectionSettings& settings, bool succeeded) = 0;
};

class DBAgent {
public:
    enum State : int32_t { NotConnected = 0, Connected = 1, ConnectionLost = 2 };
    // reportError hands the observer at most this many characters of a statement.
    static constexpr uint32_t maxReportedQueryLength = 65536;

    DBAgent();
    DBAgent(const DBAgent&) = delete;
    DBAgent& operator=(const DBAgent&) = delete;

    // Slots in this order. Every bool is true for success.
    virtual ~DBAgent();
    // Opens or connects with the record; state Connected on success.
    virtual bool initialize(DBConnectionSettings& settings) = 0;
    virtual void disconnect() = 0;
    virtual bool dump(const Q7String& outputPath) = 0;
    virtual bool exportDatabase(DBConnectionSettings& target);
    virtual bool backupDatabase(const Q7String& targetPath);
    virtual bool restore(const Q7String& dumpPath, const Q7String& newDatabasePath) = 0;
    // True: the manager wraps scripts in the dialect's begin and commit statements.
    virtual bool usesTransactionForScript();
    virtual bool executeDirectQuery(const Query& query) = 0;
    virtual bool executeDirectStringResultQuery(const Query& query, StringResultSet* result) = 0;
    virtual bool executeDirectTypeResultQuery(const Query& query, DBResultSet* result) = 0;
    virtual bool executeDirectResultPointerQuery(const Query& query, ResultTable* result) = 0;
    // One statement with bound values, inside a transaction.
    virtual bool executeDirectBlobQuery(const Query& query) = 0;
    virtual bool executeDirectBlobQueryWithoutTransaction(const Query& query) = 0;
    // Every query in one transaction.
    virtual bool executeDirectBlobBulkQuery(const std::vector<Query>& queries) = 0;
    // One statement (the first query's text) run once per query with that query's values.
    virtual bool executeDirectParamQuery(const std::vector<Query>& rows);
    virtual bool executeCallbackQuery(const Query& query, QueryCallbackInfo* info) = 0;
    virtual bool analyze() = 0;
    virtual bool vacuum() = 0;
    // The size limit in KiB.
    virtual bool setMaxPageCount(uint64_t kibibytes);
    // Cancels the statement running on another thread.
    virtual void interrupt() = 0;
    virtual DBParameterList* createParameterList();
    virtual void destroyParameterList(DBParameterList* list);
    virtual bool prepareParameterList(const Query& query, DBParameterList* list);
    virtual bool executeParamQuery(const Query& query, DBParameterList* list);
    virtual bool executeParamBulkQuery(const std::vector<std::pair<Query, DBParameterList*>>& statements);
    // -1 where the engine cannot tell.
    virtual int32_t getPageSize();
    virtual int32_t getFreelistCount();
    virtual int32_t getPageCount();
    virtual int32_t getMaxPageCount();
    virtual int64_t getFreeSpaceBytes();
    virtual bool startup(int32_t index, DBConnectionSettings& settings, QueryMaker* maker, DBCheckObserver* observer);
    virtual void shutdown();
    virtual int32_t getLastErrorCode() = 0;
    virtual Q7String getLastErrorMessage();
    virtual Query getLastErrorQuery();

    // The observer's verdict on a failed statement, 1 without an observer. The statement reaches
    // the observer without its values, its secrets hidden (see redactSecrets) in its text and in
    // the message, and cut to maxReportedQueryLength characters.
    int32_t reportError(int32_t code, const Q7String& message, const Query& query);

    int32_t index = -1;
    int32_t dbType = -1;
    int32_t state = NotConnected;
    uint64_t maxPageCount = 0;
    int32_t rowsToDeleteWhenFull = 10000;
    bool deleteOldestRowsWhenFull = true;
    Q7String oldestRowOrderColumn;
    QueryMaker* queryMaker = nullptr;
    Q7String databasePath;
    DBCheckObserver* checkObserver = nullptr;
    Q7String lastErrorFile;
    Q7String restoreErrorFile;
    Q7String corruptFile;
    // Held by every operation that touches the connection.
    Q7RecursiveLock agentLock;
};

}  // namespace Morv
