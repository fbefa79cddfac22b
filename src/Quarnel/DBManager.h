// The one object through which a program uses its databases: it makes one agent per settings
// record, starts them, forwards every query operation to the agent of the database index
// given, and runs queued callback queries on its executer thread. A subclass supplies the
// query makers of its databases.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7Object.h"
#include "Q7Foundation/Q7String.h"
#include "Quarnel/CallbackQueryExecuter.h"
#include "Quarnel/DBAgent.h"
#include "Quarnel/DBConnectionSettings.h"
#include "Quarnel/Query.h"
#include "Quarnel/QueryMaker.h"

namespace Morv {

// Told after every successful writing operation of the manager.
class DBChangeListener {
public:
    virtual ~DBChangeListener();
    virtual void databaseChanged() = 0;
};

class DBManager : public Q7Object {
public:
    DBManager();
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;
    // Finalizes; the subclass has deleted its query-maker factory by then.
    ~DBManager() override;

    // Slots in this order. Every bool is true for success; an index without a connected agent
    // gives false (or -1 for the sizes) and never throws for that. Exceptions of an agent pass.
    virtual bool executeDirectQuery(int32_t index, const Query& query);
    virtual bool startupAgent(int32_t index, DBConnectionSettings& settings, QueryMaker* maker);
    // Creates queryMakerFactory when there is none yet.
    virtual void createQueryMakerFactory() = 0;
    // The records must stay alive and unmoved until finalize: the agents write back into them.
    virtual bool initialize(int32_t count, DBConnectionSettings* settings, DBCheckObserver* observer,
                            const Q7String& lastErrorFile, const Q7String& restoreErrorFile,
                            const Q7String& corruptFile, bool startExecuter);
    virtual bool analyze(int32_t index);
    virtual bool vacuum(int32_t index);
    virtual bool executeTransactionQuery(int32_t index, const Query& query);
    virtual bool executeQuery(int32_t index, const Query& query);
    virtual bool executeDirectStringResultQuery(int32_t index, const Query& query, StringResultSet* result);
    virtual bool executeDirectTypeResultQuery(int32_t index, const Query& query, DBResultSet* result);
    virtual bool executeDirectResultPointerQuery(int32_t index, const Query& query, ResultTable* result);
    virtual bool executeDirectBlobQuery(int32_t index, const Query& query);
    virtual bool executeDirectBlobQueryWithoutTransaction(int32_t index, const Query& query);
    virtual bool executeDirectBlobBulkQuery(int32_t index, const std::vector<Query>& queries);
    virtual bool executeDirectParamQuery(int32_t index, const std::vector<Query>& rows);
    // Queues the query; its outcome reaches the callback, which must live until it is told.
    virtual bool executeCallbackQuery(int32_t index, const Query& query, QueryCallback* callback);
    virtual void interrupt(int32_t index);
    virtual int64_t getFreeSpaceBytes(int32_t index);
    virtual int32_t getPageCount(int32_t index);
    virtual int32_t getMaxPageCount(int32_t index);

    // The query maker of a connected agent, else null.
    QueryMaker* getQueryMaker(int32_t index);
    // Stops the executer, drops the callback queries still queued without calling their
    // callbacks, shuts every agent down and deletes it.
    void finalize();
    // The agent of an engine code: 0 SQLite, 2 ODBC, 3 MariaDB; none for any other code.
    static DBAgent* createAgent(int32_t dbType);

    void setChangeListener(DBChangeListener* listener) { changeListener = listener; }
    bool isInitialised() const { return initialised; }
    int32_t count() const { return databaseCount; }
    // The agent at the index, connected or not; null when there is none.
    DBAgent* agentAt(int32_t index) const;

protected:
    // The agent at the index when it is connected.
    DBAgent* connectedAgent(int32_t index) const;
    void notifyChanged();
    template <typename Operation>
    bool writeThrough(int32_t index, Operation operation);
    struct ResultOperation;
    template <typename Result>
    bool resultQuery(int32_t index, const Query& query, Result* result,
                     bool (DBAgent::*operation)(const Query&, Result*), const ResultOperation& about);

    CallbackQueryExecuter executer;
    QueryMakerFactory* queryMakerFactory = nullptr;
    std::vector<DBAgent*> agents;
    int32_t databaseCount = 0;
    bool initialised = false;
    DBCheckObserver* checkObserver = nullptr;
    DBChangeListener* changeListener = nullptr;
};

}  // namespace Morv
