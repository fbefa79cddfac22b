/*
 * Holds the part of a connection that does not depend on the engine: start and shutdown under
 * agentLock, the report of failures to the observer, and default answers for optional operations.
 * startup copies the settings into the agent, lets initialize open the database and then has
 * TableMaker check the tables through this same agent. The defaults answer false, null, -1 or an
 * empty value, while usesTransactionForScript and setMaxPageCount answer true.
 */
#include "Quarnel/DBAgent.h"

#include "Q7Foundation/Q7Assert.h"
#include "Quarnel/DBErrorLog.h"
#include "Quarnel/SqlText.h"
#include "Quarnel/TableMaker.h"

namespace Morv {

DBCheckObserver::~DBCheckObserver() = default;

DBAgent::DBAgent() = default;

DBAgent::~DBAgent() = default;

bool DBAgent::exportDatabase(DBConnectionSettings&) {
    return false;
}

bool DBAgent::backupDatabase(const Q7String&) {
    return false;
}

bool DBAgent::usesTransactionForScript() {
    return true;
}

bool DBAgent::executeDirectParamQuery(const std::vector<Query>&) {
    return false;
}

bool DBAgent::setMaxPageCount(uint64_t) {
    return true;
}

DBParameterList* DBAgent::createParameterList() {
    return nullptr;
}

void DBAgent::destroyParameterList(DBParameterList*) {}

bool DBAgent::prepareParameterList(const Query&, DBParameterList*) {
    return false;
}

bool DBAgent::executeParamQuery(const Query&, DBParameterList*) {
    return false;
}

bool DBAgent::executeParamBulkQuery(const std::vector<std::pair<Query, DBParameterList*>>&) {
    return false;
}

int32_t DBAgent::getPageSize() {
    return -1;
}

int32_t DBAgent::getFreelistCount() {
    return -1;
}

int32_t DBAgent::getPageCount() {
    return -1;
}

int32_t DBAgent::getMaxPageCount() {
    return -1;
}

int64_t DBAgent::getFreeSpaceBytes() {
    return -1;
}

Q7String DBAgent::getLastErrorMessage() {
    return Q7String();
}

Query DBAgent::getLastErrorQuery() {
    return Query();
}

bool DBAgent::startup(int32_t newIndex, DBConnectionSettings& settings, QueryMaker* maker, DBCheckObserver* observer) {
    // The lock is recursive, so operations called from here, such as vacuum, can take it again on
    // this thread.
    Q7ScopedLock lock(&agentLock);
    // The fields are filled before initialize runs, so the engine's code can already read them
    // from the agent.
    dbType = settings.dbType;
    index = newIndex;
    queryMaker = maker;
    checkObserver = observer;
    rowsToDeleteWhenFull = settings.rowsToDeleteWhenFull;
    deleteOldestRowsWhenFull = settings.deleteOldestRowsWhenFull;
    oldestRowOrderColumn = settings.oldestRowOrderColumn;
    maxPageCount = settings.maxPageCount;
    databasePath = settings.database;
    // The trimming statement names this column: only a plain name may stand there.
    if (!oldestRowOrderColumn.isEmpty() && !isPlainSqlName(oldestRowOrderColumn)) return false;

    if (!initialize(settings)) return false;
    TableMaker tableMaker(this);
    const int32_t answer = tableMaker.checkTables(settings);
    if (answer == TableMaker::Failed) {
        // The connection is already open here; closing it keeps a false answer from leaving it
        // behind.
        disconnect();
        if (settings.assertOnTableFailure)
            q7AssertionHandler(Q7String(u"false"), Q7String(), Q7String(u"Morv::DBAgent::startup"),
                               Q7String(u"Quarnel\\DBAgent"), 64);
        return false;
    }
    // The result of vacuum is ignored: a migrated database counts as started even if compacting it
    // fails.
    if (answer == TableMaker::Migrated) vacuum();
    return true;
}

void DBAgent::shutdown() {
    Q7ScopedLock lock(&agentLock);
    disconnect();
}

int32_t DBAgent::reportError(int32_t code, const Q7String& message, const Query& query) {
    if (checkObserver == nullptr) return DBCheckObserver::Raise;
    // The observer sees the statement's text with its secrets hidden and never its bound values
    // (a key travels as one).
    const Q7String text = redactSecrets(query.text);
    // Uses the whole statement, so a secret beyond the cut below is still hidden in the message.
    const Q7String told = scrubbedMessage(message, query.text);
    // The limit applies to the redacted text: of 70000 characters the observer gets the first
    // 65536. The message is not cut.
    if (text.length() > maxReportedQueryLength)
        return checkObserver->onError(code, told, Query(text.substring(0, maxReportedQueryLength)));
    return checkObserver->onError(code, told, Query(text));
}

}  // namespace Morv
