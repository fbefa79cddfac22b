/*
 * Owns one agent per settings record and routes operations to it by index. initialize creates the
 * agents, starts each with its query maker and may then start the executer; finalize takes this
 * down again, and also runs from the destructor and after a failed start. Operations find their
 * agent through agentAt or connectedAgent and answer false, -1 or null when there is none.
 * Successful writes lead to notifyChanged, whereas executeCallbackQuery only tells whether the
 * query was queued.
 */
#include "Quarnel/DBManager.h"

#include <stdexcept>

#include "Q7Foundation/Q7Assert.h"
#include "Quarnel/MariaDBAgent.h"
#include "Quarnel/ODBCAgent.h"
#include "Quarnel/SQLiteAgent.h"

namespace Morv {

DBChangeListener::~DBChangeListener() = default;

DBManager::DBManager() = default;

DBManager::~DBManager() {
    finalize();
}

DBAgent* DBManager::createAgent(int32_t dbType) {
    switch (dbType) {
    case 0:
        return new SQLiteAgent;
    case 2:
        return new ODBCAgent;
    case 3:
        return new MariaDBAgent;
    default:
        return nullptr;
    }
}

DBAgent* DBManager::agentAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= agents.size()) return nullptr;
    return agents[static_cast<size_t>(index)];
}

// An agent whose state is ConnectionLost counts as missing here, just like an index out of range.
DBAgent* DBManager::connectedAgent(int32_t index) const {
    DBAgent* agent = agentAt(index);
    return agent != nullptr && agent->state == DBAgent::Connected ? agent : nullptr;
}

void DBManager::notifyChanged() {
    if (changeListener) changeListener->databaseChanged();
}

bool DBManager::executeDirectQuery(int32_t index, const Query& query) {
    DBAgent* agent = agentAt(index);
    if (agent == nullptr) return false;
    if (agent->executeDirectQuery(query)) return true;
    // A script may have failed between its begin and commit statements, so a rollback follows. Its
    // result is ignored and the caller gets false either way. The rollback text stays empty if the
    // agent is not connected or has no query maker.
    Query rollback;
    if (agent->state == DBAgent::Connected && agent->queryMaker != nullptr) agent->queryMaker->makeRollbackQuery(rollback);
    agent->executeDirectQuery(rollback);
    return false;
}

bool DBManager::startupAgent(int32_t index, DBConnectionSettings& settings, QueryMaker* maker) {
    DBAgent* agent = agentAt(index);
    if (agent == nullptr) return false;
    return agent->startup(index, settings, maker, checkObserver);
}

bool DBManager::initialize(int32_t count, DBConnectionSettings* settings, DBCheckObserver* observer,
                           const Q7String& lastErrorFile, const Q7String& restoreErrorFile,
                           const Q7String& corruptFile, bool startExecuter) {
    createQueryMakerFactory();
    // A repeated call succeeds without looking at its arguments; other settings take effect only
    // after finalize.
    if (initialised) return true;
    checkObserver = observer;
    // The count outlives finalize: after a start with 2 databases, a later call with 3 is refused.
    if (databaseCount == 0 || databaseCount == count) databaseCount = count;
    // The agents are made from the array given now: a smaller one than the kept count would be
    // read past its end.
    if (databaseCount != count) return false;
    if (databaseCount > 0 && settings == nullptr) return false;
    if (agents.empty()) {
        agents.assign(static_cast<size_t>(databaseCount > 0 ? databaseCount : 0), nullptr);
        for (int32_t i = 0; i < databaseCount; ++i) {
            DBAgent* agent = createAgent(settings[i].dbType);
            // An unknown type leaves a null slot, which keeps the other indexes in place.
            // startupAgent then answers false for it, so the whole initialize fails.
            if (agent == nullptr) continue;
            // An empty name leaves the agent's own file name as it is.
            if (!lastErrorFile.isEmpty()) agent->lastErrorFile = lastErrorFile;
            if (!restoreErrorFile.isEmpty()) agent->restoreErrorFile = restoreErrorFile;
            if (!corruptFile.isEmpty()) agent->corruptFile = corruptFile;
            agents[static_cast<size_t>(i)] = agent;
        }
    }
    for (int32_t i = 0; i < databaseCount; ++i) {
        QueryMaker* maker =
            queryMakerFactory ? queryMakerFactory->createQueryMaker(settings[i].dbType, settings[i].database) : nullptr;
        if (!startupAgent(i, settings[i], maker)) {
            // Agents started earlier in this loop are shut down and deleted as well, so a failed
            // start leaves none behind.
            finalize();
            return false;
        }
    }
    // Started last, so the thread finds agents that have all been through startup.
    if (startExecuter) executer.run(false);
    initialised = true;
    return true;
}

void DBManager::finalize() {
    // The thread has to end before the agents are deleted, because it uses their pointers without
    // a lock of the manager. After a failed initialize this is skipped, as the executer was not
    // started yet.
    if (initialised && executer.isRunning()) {
        executer.stop();
        executer.join();
    }
    // Queries still queued are dropped without callbacks: running them here would hold the
    // shutdown for as long as they take, on agents that may no longer be connected.
    executer.dropPending();
    for (DBAgent* agent : agents) {
        if (agent == nullptr) continue;
        // One agent that fails to close leaves the others to be closed and every one freed.
        try {
            agent->shutdown();
        } catch (...) {
        }
        delete agent;
    }
    // With the list empty, agentAt answers null for each index and a later initialize creates new
    // agents.
    agents.clear();
    initialised = false;
}

bool DBManager::analyze(int32_t index) {
    DBAgent* agent = connectedAgent(index);
    return agent != nullptr && agent->analyze();
}

bool DBManager::vacuum(int32_t index) {
    DBAgent* agent = connectedAgent(index);
    return agent != nullptr && agent->vacuum();
}

bool DBManager::executeTransactionQuery(int32_t index, const Query& query) {
    // Empty text succeeds even for an invalid index, and the call to back() below relies on the
    // text not being empty.
    if (query.text.isEmpty()) return true;
    DBAgent* agent = connectedAgent(index);
    if (agent == nullptr) return false;
    bool done;
    if (!agent->usesTransactionForScript()) {
        done = executeDirectQuery(index, query);
    } else {
        Query script;
        if (agent->queryMaker) agent->queryMaker->makeBeginQuery(script);
        script.appendText(query.text);
        // Separates the text from the commit statement: DELETE FROM t becomes begin, DELETE FROM
        // t; and commit in one script.
        if (query.text.str().back() != u';') script.appendText(Q7String(u";"));
        if (agent->queryMaker) agent->queryMaker->makeCommitQuery(script);
        // If the script fails, executeDirectQuery sends the rollback that ends the transaction
        // begun here.
        done = executeDirectQuery(index, script);
    }
    if (done) notifyChanged();
    return done;
}

bool DBManager::executeQuery(int32_t index, const Query& query) {
    if (query.text.isEmpty()) return true;
    // executeDirectQuery checks only that an agent exists, so the connection is tested here first.
    if (connectedAgent(index) == nullptr) return false;
    if (!executeDirectQuery(index, query)) return false;
    notifyChanged();
    return true;
}

// The three result operations: a missing result set is a programming error of the caller.
struct DBManager::ResultOperation {
    const char16_t* condition;
    const char16_t* name;
    const char16_t* function;
    int32_t line;
};

// Shared path of the three result operations. The pointer names a virtual method of DBAgent, so
// the call still reaches the engine's override. No change is notified.
template <typename Result>
bool DBManager::resultQuery(int32_t index, const Query& query, Result* result,
                            bool (DBAgent::*operation)(const Query&, Result*), const ResultOperation& about) {
    // Tested before the agent is looked up, so a null result raises the assertion even for an
    // invalid index.
    if (result == nullptr) {
        q7AssertionHandler(Q7String(about.condition), Q7String(about.name), Q7String(about.function),
                           Q7String(u"Quarnel\\DBManager"), about.line);
        return false;
    }
    DBAgent* agent = connectedAgent(index);
    return agent != nullptr && (agent->*operation)(query, result);
}

bool DBManager::executeDirectStringResultQuery(int32_t index, const Query& query, StringResultSet* result) {
    return resultQuery(index, query, result, &DBAgent::executeDirectStringResultQuery,
                       {u"stringResultSet != 0", u"executeDirectStringResultQuery",
                        u"Morv::DBManager::executeDirectStringResultQuery", 272});
}

bool DBManager::executeDirectTypeResultQuery(int32_t index, const Query& query, DBResultSet* result) {
    return resultQuery(index, query, result, &DBAgent::executeDirectTypeResultQuery,
                       {u"dbResultSet != 0", u"executeDirectTypeResultQuery",
                        u"Morv::DBManager::executeDirectTypeResultQuery", 278});
}

bool DBManager::executeDirectResultPointerQuery(int32_t index, const Query& query, ResultTable* result) {
    return resultQuery(index, query, result, &DBAgent::executeDirectResultPointerQuery,
                       {u"resultPointer != 0", u"executeDirectResultPointerQuery",
                        u"Morv::DBManager::executeDirectResultPointerQuery", 284});
}

// A writing operation of the connected agent, with the change notification after success.
template <typename Operation>
bool DBManager::writeThrough(int32_t index, Operation operation) {
    // The notification comes only after the operation has answered true; a missing connection or a
    // failure leaves the listener untold.
    DBAgent* agent = connectedAgent(index);
    if (agent == nullptr || !operation(*agent)) return false;
    notifyChanged();
    return true;
}

bool DBManager::executeDirectBlobQuery(int32_t index, const Query& query) {
    if (query.text.isEmpty()) return true;
    return writeThrough(index, [&](DBAgent& agent) { return agent.executeDirectBlobQuery(query); });
}

bool DBManager::executeDirectBlobQueryWithoutTransaction(int32_t index, const Query& query) {
    if (query.text.isEmpty()) return true;
    return writeThrough(index, [&](DBAgent& agent) { return agent.executeDirectBlobQueryWithoutTransaction(query); });
}

bool DBManager::executeDirectBlobBulkQuery(int32_t index, const std::vector<Query>& queries) {
    // An empty list is not handled here, unlike an empty text above: the agent decides what it
    // means.
    return writeThrough(index, [&](DBAgent& agent) { return agent.executeDirectBlobBulkQuery(queries); });
}

bool DBManager::executeDirectParamQuery(int32_t index, const std::vector<Query>& rows) {
    return writeThrough(index, [&](DBAgent& agent) { return agent.executeDirectParamQuery(rows); });
}

bool DBManager::executeCallbackQuery(int32_t index, const Query& query, QueryCallback* callback) {
    // A query that no thread would run, or that the queue has no room for, is refused here:
    // queued, its callback would never hear of it.
    DBAgent* agent = agentAt(index);
    // The executer calls the callback without testing it, so null is refused here. The agent need
    // not be connected: a failure to run is told through the callback.
    if (agent == nullptr || callback == nullptr || !executer.isRunning()) return false;
    try {
        executer.addQuery(agent, query, callback);
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void DBManager::interrupt(int32_t index) {
    // Runs on the caller's thread and not through the queue, where it would wait behind the very
    // statement it is meant to cancel.
    if (DBAgent* agent = connectedAgent(index)) agent->interrupt();
}

int64_t DBManager::getFreeSpaceBytes(int32_t index) {
    DBAgent* agent = connectedAgent(index);
    // The answer -1 can mean that there is no connected agent or that the engine cannot tell.
    return agent ? agent->getFreeSpaceBytes() : -1;
}

int32_t DBManager::getPageCount(int32_t index) {
    DBAgent* agent = connectedAgent(index);
    return agent ? agent->getPageCount() : -1;
}

int32_t DBManager::getMaxPageCount(int32_t index) {
    DBAgent* agent = connectedAgent(index);
    return agent ? agent->getMaxPageCount() : -1;
}

QueryMaker* DBManager::getQueryMaker(int32_t index) {
    DBAgent* agent = connectedAgent(index);
    // Null stands both for no connected agent and for an agent started without a query maker; the
    // pointer remains the agent's own, not a copy.
    return agent ? agent->queryMaker : nullptr;
}

}  // namespace Morv
