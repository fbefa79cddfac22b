/*
 * Runs SQL against a database through ODBC on one environment, one connection and one statement
 * handle, which initialize() sets up and disconnect() gives back. Autocommit is off, so the
 * methods that run queries take agentLock, execute their statements and then finish with
 * endTransaction(), which commits only if the whole batch succeeded. Rows come back through the
 * two getResultSet() overloads: describeColumns() lists the columns first, then each value is read
 * in one call or, for long columns, in pieces. reportError() turns a driver's diagnostic into the
 * lastError members and a log entry, and SQLSTATE 08S01 from a direct statement or a fetch also
 * drops the connection.
 */
#include "Quarnel/ODBCAgent.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "Quarnel/DBErrorLog.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SecretMemory.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

// Columns the driver reports larger than this (or of size 0) are read piece by piece rather
// than into one buffer of the reported size, which for the long types is gigabytes.
constexpr SQLULEN longColumnSize = 1u << 20;
// In bytes, the driver's terminator included: the first piece carries at most 65,535 bytes of
// narrow text, 65,534 of wide text or the full 65,536 of binary data.
constexpr SQLLEN firstPieceSize = 64 * 1024;

// A result column is looked up in two steps: SQL_VARCHAR gives SQL_C_CHAR, and SQL_C_CHAR gives
// DBData::Text. Parameters go the other way in one step, from the value kind to both ODBC types.
struct TypeTable {
    std::map<int16_t, int16_t> resultCType;           // SQL type -> C type
    std::map<int16_t, int32_t> kindByCType;            // C type -> value kind
    std::map<int32_t, std::pair<int16_t, int16_t>> parameter;  // value kind -> SQL type, C type
    std::set<int16_t> signedIntegerSqlTypes;
};

// Built once, by the first agent; read only after that.
TypeTable& typeTable() {
    static TypeTable table;
    return table;
}

// call_once lets agents be constructed on several threads at the same time: the later ones wait
// until the maps are filled, and after that the maps can be read without a lock.
void buildTypeTable() {
    static std::once_flag built;
    std::call_once(built, [] {
        TypeTable& t = typeTable();
        t.signedIntegerSqlTypes = {SQL_INTEGER, SQL_BIGINT, SQL_SMALLINT, SQL_TINYINT};
        // Exact decimals are fetched as text, because a double cannot hold a value such as 0.1
        // exactly.
        for (int16_t sql : {SQL_CHAR, SQL_NUMERIC, SQL_DECIMAL, SQL_VARCHAR, SQL_LONGVARCHAR})
            t.resultCType[sql] = SQL_C_CHAR;
        for (int16_t sql : {SQL_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR}) t.resultCType[sql] = SQL_C_WCHAR;
        t.resultCType[SQL_INTEGER] = SQL_C_SLONG;
        t.resultCType[SQL_BIGINT] = SQL_C_SBIGINT;
        t.resultCType[SQL_SMALLINT] = SQL_C_SSHORT;
        t.resultCType[SQL_TINYINT] = SQL_C_STINYINT;
        t.resultCType[SQL_REAL] = SQL_C_FLOAT;
        // In ODBC, SQL_FLOAT is a double precision type and SQL_REAL is the single precision one,
        // so only SQL_REAL is read into a float.
        t.resultCType[SQL_FLOAT] = SQL_C_DOUBLE;
        t.resultCType[SQL_DOUBLE] = SQL_C_DOUBLE;
        for (int16_t sql : {SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY}) t.resultCType[sql] = SQL_C_BINARY;
        t.resultCType[SQL_TYPE_TIMESTAMP] = SQL_C_TYPE_TIMESTAMP;
        // Types that are described but not read keep their own code.
        for (int16_t sql : {0, SQL_GUID, SQL_BIT, 9, 10, 11, SQL_TYPE_DATE, SQL_TYPE_TIME}) t.resultCType[sql] = sql;

        t.kindByCType[SQL_C_CHAR] = DBData::Text;
        t.kindByCType[SQL_C_WCHAR] = DBData::WText;
        for (int16_t c : {SQL_C_SLONG, SQL_C_SBIGINT, SQL_C_SSHORT, SQL_C_STINYINT, SQL_C_ULONG, SQL_C_UBIGINT,
                          SQL_C_USHORT, SQL_C_UTINYINT})
            t.kindByCType[c] = DBData::Int;
        t.kindByCType[SQL_C_FLOAT] = DBData::Float;
        t.kindByCType[SQL_C_DOUBLE] = DBData::Double;
        t.kindByCType[SQL_C_BINARY] = DBData::Blob;
        // Timestamp and NotRead are kinds of this agent on top of those of DBData. The typed
        // reader turns a Timestamp into text and leaves a NotRead column out of the record.
        t.kindByCType[SQL_C_TYPE_TIMESTAMP] = ODBCAgent::Timestamp;
        for (int16_t c : {SQL_C_GUID, SQL_C_BIT, 9, 10, 11, SQL_C_TYPE_DATE, SQL_C_TYPE_TIME})
            t.kindByCType[c] = ODBCAgent::NotRead;

        t.parameter[QueryValue::Int32] = {SQL_INTEGER, SQL_C_SLONG};
        t.parameter[QueryValue::Float32] = {SQL_REAL, SQL_C_FLOAT};
        t.parameter[QueryValue::Text] = {SQL_LONGVARCHAR, SQL_C_CHAR};
        t.parameter[QueryValue::Blob] = {SQL_LONGVARBINARY, SQL_C_BINARY};
        t.parameter[QueryValue::Float64] = {SQL_DOUBLE, SQL_C_DOUBLE};
    });
}

// SQL_SUCCESS_WITH_INFO counts as success and is also what a value cut to its buffer returns, so
// readers must compare lengths themselves. SQL_NO_DATA does not count, so a fetch loop has to tell
// it apart from a real failure.
bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Statement texts travel as UTF-16 with a terminator, which Q7String's storage has.
SQLWCHAR* wide(const Q7String& text) {
    // ODBC declares its input texts as non-const pointers but only reads them, hence the cast. The
    // pointer is good only while the string lives unchanged, which for a temporary is the end of
    // the full expression.
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

SQLCHAR* narrow(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// The bytes a piece of text or binary data leaves for the value itself: the terminator the
// driver adds to character data is not part of it.
SQLLEN terminatorSize(int16_t cType) {
    if (cType == SQL_C_CHAR) return 1;
    if (cType == SQL_C_WCHAR) return 2;
    return 0;
}

// Widens the fetched integer by its C type: the bytes FF FF give -1 as SQL_C_SSHORT and 65535 as
// SQL_C_USHORT. The copy through memcpy avoids reading a byte buffer through a pointer of another
// type. An unsigned 64-bit value above INT64_MAX keeps its bits and so comes out negative.
int64_t integerOf(int16_t cType, const uint8_t* buffer) {
    switch (cType) {
    case SQL_C_SLONG: {
        int32_t v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    case SQL_C_ULONG: {
        uint32_t v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    case SQL_C_SSHORT: {
        int16_t v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    case SQL_C_USHORT: {
        uint16_t v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    case SQL_C_STINYINT:
        return static_cast<int8_t>(buffer[0]);
    case SQL_C_UTINYINT:
        return buffer[0];
    default: {
        // SQL_C_SBIGINT and SQL_C_UBIGINT: all 64 bits.
        int64_t v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    }
}

// What reading a long value gave.
enum LongRead : int32_t { LongValue = 0, LongNull = 1, LongFailed = 2 };

}  // namespace

ODBCAgent::ODBCAgent() {
    lastErrorFile = Q7String(u"odbc_last_error.txt");
    buildTypeTable();
}

// initialize() leaves the password in this member after connecting, so it has to be cleared when
// the agent goes.
ODBCAgent::~ODBCAgent() {
    cleanse(password);
}

// This and the lookups below use find() and not operator[], which would insert missing keys into
// maps that all agents share without a lock. A code that is not in the table gives 0.
int16_t ODBCAgent::resultCType(int16_t sqlType) {
    const auto& table = typeTable().resultCType;
    const auto it = table.find(sqlType);
    return it == table.end() ? 0 : it->second;
}

int32_t ODBCAgent::kindOfCType(int16_t cType) {
    const auto& table = typeTable().kindByCType;
    const auto it = table.find(cType);
    return it == table.end() ? 0 : it->second;
}

int16_t ODBCAgent::parameterSqlType(int32_t valueKind) {
    const auto& table = typeTable().parameter;
    const auto it = table.find(valueKind);
    return it == table.end() ? 0 : it->second.first;
}

int16_t ODBCAgent::parameterCType(int32_t valueKind) {
    const auto& table = typeTable().parameter;
    const auto it = table.find(valueKind);
    return it == table.end() ? 0 : it->second.second;
}

bool ODBCAgent::isSignedIntegerSqlType(int16_t sqlType) {
    return typeTable().signedIntegerSqlTypes.count(sqlType) != 0;
}

// Can be called again to reconnect: the environment is kept, the old statement and connection are
// released, and a new connection is made from the new settings.
bool ODBCAgent::initialize(DBConnectionSettings& settings) {
    // The driver manager and the driver leave copies of the password in their frames, when
    // connecting and when letting the connection go.
    StackWipedOnExit wipedStack;
    if (!envAllocated) {
        // Both are in seconds and are applied by connectDB() to each new connection.
        loginTimeout = 30;
        connectionTimeout = 60;
        SQLHANDLE env = SQL_NULL_HANDLE;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            reportError(SQL_HANDLE_ENV, env, Q7String(u"[initialize:SQLAllocHandle:_envHandle]"), Query());
            return false;
        }
        _envHandle = env;
        // The ODBC version must be declared before a connection handle is allocated from the
        // environment; the driver manager refuses the allocation otherwise.
        if (!succeeded(SQLSetEnvAttr(_envHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                                     SQL_IS_INTEGER))) {
            reportError(SQL_HANDLE_ENV, _envHandle, Q7String(u"[initialize:SQLSetEnvAttr:_envHandle]"), Query());
            // The next start allocates a new one.
            SQLFreeHandle(SQL_HANDLE_ENV, _envHandle);
            _envHandle = nullptr;
            return false;
        }
        envAllocated = true;
    }
    dataSourceName = settings.database;
    userName = settings.user;
    password = settings.password;
    if (_connectHandle != nullptr) {
        // The statement belongs to the connection and goes first, and a connection has to be
        // disconnected before its handle can be freed.
        if (_stmtHandle != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, _stmtHandle);
        _stmtHandle = nullptr;
        SQLDisconnect(_connectHandle);
        SQLFreeHandle(SQL_HANDLE_DBC, _connectHandle);
        _connectHandle = nullptr;
    }
    // The narrow copy that SQLConnectA needs is held in a SecretString. Being declared after
    // wipedStack, it is destroyed before the stack is wiped.
    SecretString secret;
    assignSecret(secret, [this] { return password.toStdString(); });
    const bool connected = connectDB(dataSourceName.toStdString(), userName.toStdString(), secret);
    if (connected) {
        state = Connected;
        // Literals written for this database and the splitting of its scripts follow the engine.
        backslashEscapes = engineReadsBackslashEscapes();
        if (queryMaker != nullptr) queryMaker->setBackslashEscapes(backslashEscapes);
    }
    // The backslash probe runs queries of its own and can lose the new connection, so the state is
    // asked again here.
    return connected && isConnected();
}

bool ODBCAgent::engineReadsBackslashEscapes() {
    // The engine answers for itself, its settings included: a literal of two backslashes reads
    // back as one where "\" escapes.
    StringResultSet probe;
    // The C++ escapes leave two backslashes between the SQL quotes. An engine where the backslash
    // escapes answers with one, any other with two. The answer counts only if exactly one row with
    // one value came back.
    const bool answered = succeeded(SQLExecDirectW(_stmtHandle, wide(Q7String(u"SELECT '\\\\'")), SQL_NTS)) &&
                          getResultSet(&probe) && probe.rows.size() == 1 && probe.rows[0].size() == 1;
    // Closes a cursor the probe may have left open when reading failed; with no open cursor the
    // call does nothing.
    SQLFreeStmt(_stmtHandle, SQL_CLOSE);
    // With autocommit off even the SELECT opened a transaction, and some engines refuse further
    // statements after a failed one until a rollback.
    endTransaction(false);
    if (answered) return probe.rows[0][0] == "\\";
    // An engine that cannot select without a table is judged by its name.
    char16_t name[128] = {};
    SQLSMALLINT length = 0;
    // The size is given in bytes and leaves out the last unit: 254 of the 256 bytes. As the array
    // starts zeroed, the name is terminated whatever the driver writes.
    if (!succeeded(SQLGetInfoW(_connectHandle, SQL_DBMS_NAME, name, sizeof name - sizeof name[0], &length)))
        return false;
    const Q7String engine(name);
    return engine.find(Q7String(u"MySQL")) != Q7String::npos || engine.find(Q7String(u"MariaDB")) != Q7String::npos;
}

// Cuts a script at the semicolons that the tokenizer returns as symbols of their own. Pieces
// without any other token are dropped: "INSERT X;;DELETE Y" gives "INSERT X" and "DELETE Y", and
// the empty piece at index 9 disappears. backslashEscapes has to match the engine, since it
// decides where a literal ends and so which semicolons count.
std::vector<Query> ODBCAgent::splitScript(const Q7String& text) const {
    std::vector<Query> pieces;
    const std::u16string& all = text.str();
    size_t start = 0;
    bool somethingToRun = false;
    for (const SqlToken& token : sqlTokens(all, backslashEscapes)) {
        if (token.kind != SqlToken::Symbol || token.text != u";") {
            somethingToRun = true;
            continue;
        }
        // The token's text points into the script itself, so the distance between the two pointers
        // is the semicolon's index. This holds only while the tokens are views of this same
        // string.
        const size_t end = static_cast<size_t>(token.text.data() - all.data());
        if (somethingToRun) pieces.emplace_back(Q7String(all.substr(start, end - start)));
        start = end + 1;
        somethingToRun = false;
    }
    if (somethingToRun) pieces.emplace_back(Q7String(all.substr(start)));
    return pieces;
}

// Builds the connection and its statement in local handles and stores them in the members only
// when every step has worked, so a failure leaves no half-made connection behind. The steps form
// one chain in which the first failure sets the label that the common cleanup reports.
bool ODBCAgent::connectDB(const std::string& name, const std::string& user, const std::string& secret) {
    SQLHANDLE connection = SQL_NULL_HANDLE;
    SQLHANDLE statement = SQL_NULL_HANDLE;
    Q7String failure;
    bool allocated = false;
    bool connected = false;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, _envHandle, &connection))) {
        reportError(SQL_HANDLE_ENV, _envHandle, Q7String(u"[initialize:SQLAllocHandle:_connectHandle]"), Query());
        return false;
    }
    allocated = true;
    // The login timeout only has an effect if it is set before connecting. Autocommit is switched
    // off in the same chain, because endTransaction() depends on transactions staying open until
    // it is called.
    if (!succeeded(SQLSetConnectAttrA(connection, SQL_ATTR_LOGIN_TIMEOUT,
                                      reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(loginTimeout)), 0))) {
        failure = Q7String(u"[initialize:SQLSetConnectAttr:setLoginTimeout]");
    } else if (!succeeded(SQLSetConnectAttrA(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                                             reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(connectionTimeout)),
                                             0))) {
        failure = Q7String(u"[initialize:SQLSetConnectAttr:connectionTimeout]");
    } else if (!succeeded(SQLSetConnectAttrA(connection, SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
        failure = Q7String(u"[initialize:SQLSetConnectAttr:autoCommit]");
    } else if (!succeeded(SQLConnectA(connection, narrow(name), SQL_NTS, narrow(user), SQL_NTS, narrow(secret),
                                      SQL_NTS))) {
        failure = Q7String(u"[connectDB:SQLConnect]");
    } else {
        // Remembered separately from the failure label: if only the statement allocation fails,
        // the connection is already open and must be disconnected before it is freed.
        connected = true;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
            failure = Q7String(u"[connectDB:SQLAllocHandle:_stmtHandle]");
    }
    if (failure.isEmpty()) {
        _connectHandle = connection;
        _stmtHandle = statement;
        return true;
    }
    // The diagnostic is stored on the connection handle, so it has to be read before the handle is
    // freed below.
    reportError(SQL_HANDLE_DBC, connection, failure, Query());
    if (allocated) {
        if (connected) SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
    return false;
}

// Releases the handles from the inside out, statement, connection, environment, because ODBC does
// not free a parent that still has children. Each one is set to null, so a second call finds
// nothing to free. As the environment goes too, the next initialize() allocates a new one.
void ODBCAgent::disconnect() {
    StackWipedOnExit wipedStack;
    if (_stmtHandle != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, _stmtHandle);
    _stmtHandle = nullptr;
    if (_connectHandle != nullptr) {
        SQLDisconnect(_connectHandle);
        SQLFreeHandle(SQL_HANDLE_DBC, _connectHandle);
    }
    _connectHandle = nullptr;
    if (envAllocated) {
        SQLFreeHandle(SQL_HANDLE_ENV, _envHandle);
        _envHandle = nullptr;
        envAllocated = false;
    }
    // Callers that want ConnectionLost must set it after this call, as it would be overwritten
    // here.
    state = NotConnected;
}

bool ODBCAgent::dump(const Q7String&) {
    return false;
}

bool ODBCAgent::exportDatabase(DBConnectionSettings&) {
    return false;
}

bool ODBCAgent::backupDatabase(const Q7String&) {
    return false;
}

bool ODBCAgent::restore(const Q7String&, const Q7String&) {
    return false;
}

bool ODBCAgent::usesTransactionForScript() {
    return true;
}

// Sets only the message. The SQLSTATE and the query of an earlier failure stay as they were, and
// nothing is written to the error log.
void ODBCAgent::notQueryable(const char16_t* label) {
    lastErrorMessage = Q7String(label) + u" Not Queryable";
}

// Returns true only if the requested commit or rollback went through. A commit that failed is
// rolled back and still returns false.
bool ODBCAgent::endTransaction(bool commit) {
    // A lost connection has already freed the handle, and nothing of it was committed.
    if (_connectHandle == nullptr) return false;
    if (succeeded(SQLEndTran(SQL_HANDLE_DBC, _connectHandle, commit ? SQL_COMMIT : SQL_ROLLBACK))) return true;
    // A failed rollback keeps the entry of the failure that led to it.
    if (commit) {
        // The commit's diagnostic must be read before the rollback, since the next call on the
        // handle replaces it.
        reportError(SQL_HANDLE_DBC, _connectHandle, Q7String(u"[endTransaction]SQLEndTran:"), Query());
        SQLEndTran(SQL_HANDLE_DBC, _connectHandle, SQL_ROLLBACK);
    }
    return false;
}

// Runs the text as a script in one transaction: either all of its statements are committed or
// none. A text with nothing to run leaves the result false, so it is rolled back and reported as
// not executed.
bool ODBCAgent::executeDirectQuery(const Query& query) {
    Q7ScopedLock lock(&agentLock);
    if (!isConnected()) {
        notQueryable(u"[executeDirecQuery]");
        return false;
    }
    bool result = false;
    for (const Query& piece : splitScript(query.text)) {
        result = executeDirectQueryImpl(piece);
        if (!result) break;
    }
    // endTransaction() stands first so that it also runs after a failure; the other way round, the
    // && would skip the rollback.
    return endTransaction(result) && result;
}

// Sends one statement and leaves the transaction and any result set open, so the caller reads the
// rows and then calls endTransaction().
bool ODBCAgent::executeDirectQueryImpl(const Query& query) {
    if (!isConnected()) {
        notQueryable(u"[executeDirectQueryImpl]");
        return false;
    }
    if (succeeded(SQLExecDirectW(_stmtHandle, wide(query.text), SQL_NTS))) return true;
    reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[executeDirectQueryImpl]"), query);
    // 08S01 is the SQLSTATE for a broken communication link. The handles are of no more use, so
    // they are released at once, and a later endTransaction() finds no connection and returns
    // false.
    if (lastSqlState == Q7String(u"08S01")) {
        disconnect();
        state = ConnectionLost;
    }
    return false;
}

// The same thread takes agentLock again further down, in executeDirectQuery(), so the lock has to
// be re-entrant.
bool ODBCAgent::executeDirectStringResultQuery(const Query& query, StringResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    return executeDirectStringResultQueryImpl(query, result);
}

bool ODBCAgent::executeDirectTypeResultQuery(const Query& query, DBResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    return executeDirectTypeResultQueryImpl(query, result);
}

bool ODBCAgent::executeDirectResultPointerQuery(const Query&, ResultTable*) {
    Q7ScopedLock lock(&agentLock);
    return false;
}

bool ODBCAgent::executeDirectBlobQuery(const Query& query) {
    Q7ScopedLock lock(&agentLock);
    const bool result = executeDirectBlobQueryImpl(query);
    return endTransaction(result) && result;
}

// Goes through the same commit or rollback as executeDirectBlobQuery(), so the work is not left
// open for a caller to combine with other statements.
bool ODBCAgent::executeDirectBlobQueryWithoutTransaction(const Query& query) {
    return executeDirectBlobQuery(query);
}

// The whole list is one transaction: if the third of five queries fails, the first two are rolled
// back and the last two are not tried.
bool ODBCAgent::executeDirectBlobBulkQuery(const std::vector<Query>& queries) {
    Q7ScopedLock lock(&agentLock);
    const bool result = executeDirectBlobBulkQueryImpl(queries);
    return endTransaction(result) && result;
}

bool ODBCAgent::executeDirectParamQuery(const std::vector<Query>& rows) {
    Q7ScopedLock lock(&agentLock);
    const bool result = executeDirectParamQueryImpl(rows);
    return endTransaction(result) && result;
}

bool ODBCAgent::executeCallbackQuery(const Query&, QueryCallbackInfo*) {
    Q7ScopedLock lock(&agentLock);
    return false;
}

bool ODBCAgent::analyze() {
    return false;
}

bool ODBCAgent::vacuum() {
    return false;
}

bool ODBCAgent::setMaxPageCount(uint64_t) {
    return false;
}

void ODBCAgent::interrupt() {}

DBParameterList* ODBCAgent::createParameterList() {
    return nullptr;
}

void ODBCAgent::destroyParameterList(DBParameterList*) {}

bool ODBCAgent::prepareParameterList(const Query&, DBParameterList*) {
    return false;
}

bool ODBCAgent::executeParamQuery(const Query&, DBParameterList*) {
    return false;
}

bool ODBCAgent::executeParamBulkQuery(const std::vector<std::pair<Query, DBParameterList*>>&) {
    return false;
}

int32_t ODBCAgent::getPageSize() {
    return 0;
}

int32_t ODBCAgent::getFreelistCount() {
    return 0;
}

int32_t ODBCAgent::getPageCount() {
    return -1;
}

int32_t ODBCAgent::getMaxPageCount() {
    return -1;
}

int64_t ODBCAgent::getFreeSpaceBytes() {
    return 0;
}

// Maps two standard SQLSTATEs to small codes: 1 when a table already exists and 2 when a table is
// not found. Other states, the empty one included, give -1.
int32_t ODBCAgent::getLastErrorCode() {
    if (lastSqlState == Q7String(u"42S01")) return 1;
    if (lastSqlState == Q7String(u"42S02")) return 2;
    return -1;
}

Q7String ODBCAgent::getLastErrorMessage() {
    return lastErrorMessage;
}

Query ODBCAgent::getLastErrorQuery() {
    return lastErrorQuery;
}

// Binds every value as binary, whatever its kind, then executes once. The transaction is left to
// the caller.
bool ODBCAgent::executeDirectBlobQueryImpl(const Query& query) {
    if (!isConnected()) {
        notQueryable(u"[executeDirectBlobQueryImpl]");
        return false;
    }
    if (!succeeded(SQLPrepareW(_stmtHandle, wide(query.text), SQL_NTS))) {
        reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[executeDirectBlobQueryImpl]SQLPrepare:"), query);
        return false;
    }
    // Each parameter's length stays in place until the statement has run.
    std::vector<SQLLEN> lengths(query.values.size());
    for (size_t i = 0; i < query.values.size(); ++i) {
        const QueryValue& value = query.values[i];
        lengths[i] = static_cast<SQLLEN>(value.length);
        // Binding only records addresses; the driver reads the bytes and the length during
        // SQLExecute. The vector of lengths therefore has its full size from the start, as growing
        // it would move entries that are already bound. Parameter numbers begin at 1.
        if (!succeeded(SQLBindParameter(_stmtHandle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_BINARY,
                                        SQL_BINARY, value.length, 0, value.bytes.get(), 0, &lengths[i]))) {
            reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[executeDirectBlobQueryImpl]SQLBindParameter:"),
                        query);
            SQLFreeStmt(_stmtHandle, SQL_RESET_PARAMS);
            return false;
        }
    }
    const bool result = succeeded(SQLExecute(_stmtHandle));
    if (!result) reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[executeDirectBlobQueryImpl]SQLExecute:"), query);
    // The statement handle would otherwise keep pointing at the lengths and value bytes after this
    // method has returned.
    SQLFreeStmt(_stmtHandle, SQL_RESET_PARAMS);
    return result;
}

// An empty list returns false, so the caller rolls back and reports failure, whereas
// executeDirectParamQueryImpl() accepts an empty list as success.
bool ODBCAgent::executeDirectBlobBulkQueryImpl(const std::vector<Query>& queries) {
    if (!isConnected()) {
        notQueryable(u"[executeDirectBlobBulkQueryImpl]");
        return false;
    }
    bool result = false;
    for (const Query& query : queries) {
        result = executeDirectBlobQueryImpl(query);
        if (!result) break;
    }
    return result;
}

// Prepares the statement once and executes it for each row with that row's values. Only the first
// row's text is used, so all rows must be meant for the same statement, with their values in the
// order of its placeholders.
bool ODBCAgent::executeDirectParamQueryImpl(const std::vector<Query>& rows) {
    if (!isConnected()) {
        notQueryable(u"[executeDirectParamQueryImpl]");
        return false;
    }
    if (rows.empty()) return true;
    // Built from the text alone, so the errors reported below carry the statement without the
    // row's values.
    const Query statement(rows.front().text);
    if (!succeeded(SQLPrepareW(_stmtHandle, wide(statement.text), SQL_NTS))) {
        reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[executeDirectBlobQueryImpl]SQLPrepare:"), statement);
        return false;
    }
    for (const Query& row : rows) {
        // The values carry no terminator: each parameter is given its length.
        std::vector<SQLLEN> lengths(row.values.size());
        for (size_t i = 0; i < row.values.size(); ++i) {
            const QueryValue& value = row.values[i];
            lengths[i] = static_cast<SQLLEN>(value.length);
            if (!succeeded(SQLBindParameter(_stmtHandle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                            parameterCType(value.kind), parameterSqlType(value.kind), value.length, 0,
                                            value.bytes.get(), static_cast<SQLLEN>(value.length), &lengths[i]))) {
                reportError(SQL_HANDLE_STMT, _stmtHandle,
                            Q7String(u"[executeDirectBlobQueryImpl]SQLBindParameter:"), statement);
                SQLFreeStmt(_stmtHandle, SQL_RESET_PARAMS);
                return false;
            }
        }
        if (!succeeded(SQLExecute(_stmtHandle))) {
            reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[executeDirectBlobQueryImpl]SQLExecute:"), statement);
            SQLFreeStmt(_stmtHandle, SQL_RESET_PARAMS);
            return false;
        }
        // Must happen before the lengths of this row go out of scope; the prepared statement
        // itself stays usable for the next row.
        SQLFreeStmt(_stmtHandle, SQL_RESET_PARAMS);
    }
    return true;
}

// The text may be a script here, as it goes through executeDirectQuery(). The typed variant below
// sends its text to the driver as a single statement.
bool ODBCAgent::executeDirectStringResultQueryImpl(const Query& query, StringResultSet* result) {
    if (!executeDirectQuery(query)) return false;
    return getResultSet(result);
}

bool ODBCAgent::executeDirectTypeResultQueryImpl(const Query& query, DBResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    if (!isConnected()) {
        notQueryable(u"[executeDirecQuery]");
        return false;
    }
    // The rows are read before the transaction ends, because a driver may close the cursor on
    // commit or rollback. A failure while reading rolls the statement back as well.
    bool ok = executeDirectQueryImpl(query);
    if (ok) ok = getResultSet(result);
    return endTransaction(ok) && ok;
}

// The diagnostic is read before the cursor is closed, as SQLFreeStmt would replace it. Closing the
// cursor frees the shared statement handle for the next query.
void ODBCAgent::fetchFailed(const Q7String& label) {
    reportError(SQL_HANDLE_STMT, _stmtHandle, label, Query());
    SQLFreeStmt(_stmtHandle, SQL_CLOSE);
    if (lastSqlState == Q7String(u"08S01")) {
        disconnect();
        state = ConnectionLost;
    }
}

// Fills columns from the statement just executed. The list stays empty for a statement without a
// result set, which both getResultSet() overloads treat as success with no rows.
void ODBCAgent::describeColumns() {
    columns.clear();
    columns.reserve(10);
    // The columns are counted first: asked for a column past the last, this driver manager
    // reads the name buffer of an ANSI driver that wrote nothing into it.
    SQLSMALLINT count = 0;
    if (!succeeded(SQLNumResultCols(_stmtHandle, &count))) count = 0;
    for (SQLUSMALLINT n = 1; n <= static_cast<SQLUSMALLINT>(count < 0 ? 0 : count); ++n) {
        ColumnDescription column;
        column.number = static_cast<int16_t>(n);
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        // The buffer length counts characters and includes the terminator, so a name keeps at most
        // 254 of them.
        if (!succeeded(SQLDescribeColW(_stmtHandle, n, reinterpret_cast<SQLWCHAR*>(column.name), 255, &nameLength,
                                       &sqlType, &size, &digits, &nullable)))
            break;
        SQLLEN isUnsigned = 0;
        // The attribute is also true for columns that are not numeric, which is why it is used
        // below only together with a check for the integer types.
        SQLColAttributeW(_stmtHandle, n, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        column.nameLength = nameLength;
        // Clamped and not truncated to 32 bits: a huge size must stay above longColumnSize so that
        // the column is still read in pieces.
        column.columnSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        column.decimalDigits = digits;
        column.nullable = nullable;
        int16_t cType = resultCType(sqlType);
        // In ODBC each unsigned integer C type lies 2 below its signed one: SQL_C_SLONG is -16 and
        // SQL_C_ULONG is -18. integerOf() then widens the value without a sign.
        if (isSignedIntegerSqlType(sqlType) && isUnsigned == SQL_TRUE) cType = static_cast<int16_t>(cType - 2);
        column.type = cType;
        columns.push_back(column);
    }
}

// Calls SQLGetData repeatedly, each call continuing where the last one stopped, and collects the
// pieces without their terminators. For 200,000 bytes of narrow text the first call yields 65,535;
// the driver reported the whole size, so the next piece gets 134,465 + 1 bytes and finishes the
// value. If the driver does not tell the size, pieces of 64 KB follow until it reports the end.
int32_t ODBCAgent::readLongValue(uint16_t column, int16_t cType, std::vector<uint8_t>& value, const Q7String& label) {
    value.clear();
    const SQLLEN terminator = terminatorSize(cType);
    SQLLEN pieceSize = firstPieceSize;
    std::vector<uint8_t> piece;
    for (;;) {
        piece.assign(static_cast<size_t>(pieceSize), 0);
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(_stmtHandle, column, cType, piece.data(), pieceSize, &indicator);
        // The previous piece had already completed the value, so what has been collected is the
        // result.
        if (rc == SQL_NO_DATA) return LongValue;
        if (!succeeded(rc)) {
            reportError(SQL_HANDLE_STMT, _stmtHandle, label, Query());
            return LongFailed;
        }
        if (indicator == SQL_NULL_DATA) return LongNull;
        const SQLLEN room = pieceSize - terminator;
        SQLLEN got = indicator;
        // In both cases the driver filled the buffer: the indicator gives the size before cutting,
        // or no size at all, and not the number of bytes delivered.
        if (indicator == SQL_NO_TOTAL || indicator > room) got = room;
        if (got < 0) got = 0;
        value.insert(value.end(), piece.begin(), piece.begin() + got);
        // SQL_SUCCESS_WITH_INFO may also carry an unrelated warning, so a piece that does not fill
        // its room ends the value too.
        if (rc == SQL_SUCCESS || got < room) return LongValue;
        // What is left, when the driver tells the whole size, comes in one more piece.
        if (indicator != SQL_NO_TOTAL && indicator > got) pieceSize = indicator - got + terminator;
    }
}

// Reads all rows into typed values. The buffers are set up once per result set and reused for each
// row, and long columns go through readLongValue() without a buffer of their own.
bool ODBCAgent::getResultSet(DBResultSet* result) {
    if (result == nullptr) {
        lastErrorMessage = Q7String(u"[getResultSet]dbResultSet is NULL");
        return false;
    }
    result->clear();
    describeColumns();
    if (columns.empty()) return true;
    columnBuffers.assign(columns.size(), {});
    std::vector<bool> longColumn(columns.size(), false);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnDescription& column = columns[i];
        const size_t size = column.columnSize;
        switch (kindOfCType(column.type)) {
        case DBData::Int:
        case DBData::Double:
            // Eight bytes hold the widest integer and a double, so narrower integers need no case
            // of their own.
            columnBuffers[i].assign(8, 0);
            break;
        case DBData::Float:
            columnBuffers[i].assign(4, 0);
            break;
        case Timestamp:
            columnBuffers[i].assign(sizeof(SQL_TIMESTAMP_STRUCT), 0);
            break;
        case DBData::Text:
        case DBData::Blob:
        case DBData::WText:
            // Size 0 means the driver does not know the length, so no buffer could be chosen in
            // advance. Otherwise there is room for a terminator: a wide column of 10 characters
            // gets 22 bytes.
            if (size == 0 || size > longColumnSize)
                longColumn[i] = true;
            else
                columnBuffers[i].assign(kindOfCType(column.type) == DBData::WText ? (size + 1) * 2 : size + 1, 0);
            break;
        default:
            break;
        }
    }
    // Only "no data" ends the rows: any other failure cuts the result short.
    const Q7String fetchLabel(u"[getResultSet]SQLFetch failed");
    // The first fetch stands outside the loop so that an empty result returns before any record is
    // built; the loop then fetches at its end.
    SQLRETURN fetched = SQLFetch(_stmtHandle);
    if (fetched == SQL_NO_DATA) return true;
    if (!succeeded(fetched)) {
        fetchFailed(fetchLabel);
        return false;
    }
    std::vector<uint8_t> longValue;
    do {
        DBRecord record;
        for (size_t i = 0; i < columns.size(); ++i) {
            const ColumnDescription& column = columns[i];
            const int32_t kind = kindOfCType(column.type);
            // Nothing is added for such a column, so the later values move up: an integer, a GUID
            // and a text column give a record of two values. Positions in the record can therefore
            // differ from column numbers.
            if (kind == NotRead) continue;
            if (longColumn[i]) {
                const int32_t read = readLongValue(static_cast<uint16_t>(column.number), column.type, longValue,
                                                   Q7String(u"[getResultSet]SQLGetData failed"));
                if (read == LongFailed) {
                    // The record holds plain pointers and has not been handed to the result yet,
                    // so its values must be deleted here, as on the other early returns.
                    for (DBData* d : record.values) delete d;
                    return false;
                }
                const uint32_t bytes = static_cast<uint32_t>(longValue.size());
                if (read == LongNull)
                    record.add(new DBText("", 0));
                else if (kind == DBData::Text)
                    record.add(new DBText(reinterpret_cast<const char*>(longValue.data()), bytes));
                else if (kind == DBData::Blob)
                    record.add(new DBBlob(longValue.data(), bytes));
                else
                    record.add(new DBWText(reinterpret_cast<const char16_t*>(longValue.data()), bytes / 2));
                continue;
            }
            std::vector<uint8_t>& buffer = columnBuffers[i];
            // Clears what the previous row left, so a shorter value is not followed by old bytes.
            std::fill(buffer.begin(), buffer.end(), 0);
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(_stmtHandle, static_cast<SQLUSMALLINT>(column.number), column.type,
                                            buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
            // Without a length there is no telling how much of the buffer is the value. Only the
            // path for long columns can continue reading in this case.
            if (indicator == SQL_NO_TOTAL) {
                lastErrorMessage = Q7String(u"[getResultSet]lengthInBytes is SQL_NO_TOTAL");
                for (DBData* d : record.values) delete d;
                return false;
            }
            if (!succeeded(rc)) {
                reportError(SQL_HANDLE_STMT, _stmtHandle, Q7String(u"[getResultSet]SQLGetData failed"), Query());
                for (DBData* d : record.values) delete d;
                return false;
            }
            if (indicator == SQL_NULL_DATA) {
                // A null becomes an empty text whatever the column's type, so a null in an integer
                // column gives a DBText and not a DBInt.
                record.add(new DBText("", 0));
                continue;
            }
            const SQLLEN room = static_cast<SQLLEN>(buffer.size()) - terminatorSize(column.type);
            // When the driver cuts a value, the indicator still gives the full size. With 22 bytes
            // for wide text the room is 20, so an indicator of 30 is held to 20 bytes, or 10
            // characters.
            const uint32_t count = static_cast<uint32_t>(indicator > room ? room : (indicator < 0 ? 0 : indicator));
            switch (kind) {
            case DBData::Int:
                record.add(new DBInt(integerOf(column.type, buffer.data())));
                break;
            case DBData::Float: {
                float v;
                std::memcpy(&v, buffer.data(), sizeof v);
                record.add(new DBFloat(v));
                break;
            }
            case DBData::Double: {
                double v;
                std::memcpy(&v, buffer.data(), sizeof v);
                record.add(new DBDouble(v));
                break;
            }
            case DBData::Text:
                record.add(new DBText(reinterpret_cast<const char*>(buffer.data()), count));
                break;
            case DBData::Blob:
                record.add(new DBBlob(buffer.data(), count));
                break;
            case DBData::WText:
                record.add(new DBWText(reinterpret_cast<const char16_t*>(buffer.data()), count / 2));
                break;
            case Timestamp: {
                SQL_TIMESTAMP_STRUCT stamp;
                std::memcpy(&stamp, buffer.data(), sizeof stamp);
                // The text is kept to its first 23 characters, whatever the fields hold.
                char text[64] = {};
                // The fraction is in nanoseconds, so 678,000,000 / 1,000,000 gives 678
                // milliseconds. A result such as "2024-01-05 03:04:05.678" is exactly 23
                // characters long.
                std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", static_cast<int>(stamp.year),
                              static_cast<unsigned>(stamp.month), static_cast<unsigned>(stamp.day),
                              static_cast<unsigned>(stamp.hour), static_cast<unsigned>(stamp.minute),
                              static_cast<unsigned>(stamp.second), static_cast<unsigned>(stamp.fraction / 1000000));
                record.add(new DBText(text, 23));
                break;
            }
            default:
                break;
            }
        }
        // Copies the pointers into the result, which holds the values from here on.
        result->records.push_back(record);
    } while (succeeded(fetched = SQLFetch(_stmtHandle)));
    if (fetched == SQL_NO_DATA) return true;
    // Rows read so far are dropped, so a result that was cut short cannot be taken for a complete
    // one.
    result->clear();
    fetchFailed(fetchLabel);
    return false;
}

// Reads each column as narrow text and leaves the conversion of numbers and dates to the driver. A
// null and an empty value both become an empty string.
bool ODBCAgent::getResultSet(StringResultSet* result) {
    if (result == nullptr) {
        lastErrorMessage = Q7String(u"[getResultSet(stringResult)]stringResultSet is NULL");
        return false;
    }
    result->rows.clear();
    result->withColumnNames = false;
    describeColumns();
    // A statement without a result set has no rows to fetch.
    if (columns.empty()) return true;
    columnBuffers.assign(columns.size(), {});
    std::vector<bool> longColumn(columns.size(), false);
    for (size_t i = 0; i < columns.size(); ++i) {
        const size_t size = columns[i].columnSize;
        if (size == 0 || size > longColumnSize)
            longColumn[i] = true;
        else
            columnBuffers[i].assign(size + 1, 0);
    }
    const Q7String failedLabel(u"[getResultSet(stringResult)]SQLGetData:");
    std::vector<uint8_t> longValue;
    SQLRETURN fetched;
    while (succeeded(fetched = SQLFetch(_stmtHandle))) {
        std::vector<std::string> row;
        row.reserve(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto number = static_cast<SQLUSMALLINT>(columns[i].number);
            if (longColumn[i]) {
                const int32_t read = readLongValue(number, SQL_C_CHAR, longValue, failedLabel);
                if (read == LongFailed) return false;
                // Going through c_str() ends the string at the first zero byte, which matches how
                // the short values below are built.
                const std::string text(longValue.begin(), longValue.end());
                row.emplace_back(read == LongNull ? std::string() : std::string(text.c_str()));
                continue;
            }
            std::vector<uint8_t>& buffer = columnBuffers[i];
            std::fill(buffer.begin(), buffer.end(), 0);
            SQLLEN indicator = 0;
            const SQLRETURN rc =
                SQLGetData(_stmtHandle, number, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
            if (indicator == SQL_NO_TOTAL) {
                lastErrorMessage = Q7String(u"[getResultSet(stringResult)]lengthInBytes is SQL_NO_TOTAL");
                return false;
            }
            if (!succeeded(rc)) {
                reportError(SQL_HANDLE_STMT, _stmtHandle, failedLabel, Query());
                return false;
            }
            if (indicator == SQL_NULL_DATA) {
                row.emplace_back();
                continue;
            }
            // The indicator may exceed the buffer when the value was cut. For a column of size 10
            // the buffer has 11 bytes, so an indicator of 25 gives index 10, and the terminator
            // stays inside the buffer.
            const size_t end = indicator < 0 ? 0 : std::min(static_cast<size_t>(indicator), buffer.size() - 1);
            buffer[end] = 0;
            row.emplace_back(reinterpret_cast<const char*>(buffer.data()));
        }
        result->rows.push_back(std::move(row));
    }
    // Only "no data" ends the rows: any other failure cuts the result short.
    if (fetched != SQL_NO_DATA) {
        result->rows.clear();
        fetchFailed(Q7String(u"[getResultSet(stringResult)]SQLFetch failed"));
        return false;
    }
    // All queries share one statement handle, and an open cursor would make the next execution on
    // it fail with an invalid cursor state.
    SQLCloseCursor(_stmtHandle);
    return true;
}

// Reads only the first diagnostic record. The room counts characters with the terminator, while
// the returned length leaves the terminator out and gives the full text even if it was cut.
int16_t ODBCAgent::readDiagnostic(int16_t handleType, void* handle, char16_t* state, int32_t* native,
                                  char16_t* message, int16_t room, int16_t* length) {
    SQLINTEGER code = 0;
    const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, 1, reinterpret_cast<SQLWCHAR*>(state), &code,
                                        reinterpret_cast<SQLWCHAR*>(message), room, length);
    *native = static_cast<int32_t>(code);
    return rc;
}

// Must be called before any other ODBC call on the same handle, since that call would replace the
// diagnostic. It sets lastSqlState, which the callers then compare with 08S01, along with the
// message and the query.
void ODBCAgent::reportError(int16_t handleType, void* handle, const Q7String& label, const Query& query) {
    // Five characters of SQLSTATE and a terminator.
    char16_t sqlState[6] = {};
    int32_t native = 0;
    std::vector<char16_t> message(512, 0);
    int16_t textLength = 0;
    SQLRETURN rc = readDiagnostic(handleType, handle, sqlState, &native, message.data(), 512, &textLength);
    // A message that did not fit is read again whole, as far as the length's type reaches: a
    // length of 32,767 has no room for its terminator, and the driver cuts the text.
    if (succeeded(rc) && textLength >= 512) {
        // A length of 600 asks for room for 601 characters. The sum is made in 32 bits because
        // 32,767 + 1 does not fit the 16-bit type. Reading a diagnostic does not consume it, so
        // the same record can be fetched a second time.
        const SQLSMALLINT room = static_cast<SQLSMALLINT>(std::min<int32_t>(int32_t{textLength} + 1, INT16_MAX));
        message.assign(static_cast<size_t>(room), 0);
        rc = readDiagnostic(handleType, handle, sqlState, &native, message.data(), room, &textLength);
    }
    if (!succeeded(rc)) {
        // Without a diagnostic, as for a null handle, the state is empty and the message is the
        // label plus whatever scrubbedMessage() returns for an empty text.
        sqlState[0] = 0;
        message[0] = 0;
    }
    // Whatever the driver answered, the texts end inside their buffers.
    sqlState[5] = 0;
    message.back() = 0;
    lastSqlState = Q7String(sqlState);
    lastErrorMessage = label;
    // The driver's text is passed through scrubbedMessage() together with the statement before it
    // is stored, so the log and getLastErrorMessage() both get that form.
    lastErrorMessage.append(scrubbedMessage(Q7String(message.data()), query.text));
    lastErrorQuery = query;
    writeDBErrorLog(dataSourceName, lastSqlState, lastErrorMessage, lastErrorQuery, lastErrorFile);
}

}  // namespace Morv
