#include "Quarnel/MariaDBAgent.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "Quarnel/DBErrorLog.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SecretMemory.h"
#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

constexpr uint32_t commandsOutOfSync = 2014;
// The client could not send the statement: the server never saw it.
constexpr uint32_t serverGone = 2006;
constexpr uint32_t noSuchTable = 1146;
constexpr int32_t maxAttempts = 5;

enum ColumnType : int32_t { LongColumn = 3, LongLongColumn = 8, StringColumn = 254, BlobColumn = 252 };

int32_t columnTypeOf(int32_t valueKind) {
    switch (valueKind) {
    case QueryValue::Int32:
        return LongColumn;
    case QueryValue::Int64:
        return LongLongColumn;
    case QueryValue::Text:
        return StringColumn;
    default:
        return BlobColumn;
    }
}

uint32_t placeholderCount(const Q7String& text) {
    return sqlPlaceholderCount(text, true);
}

// One statement that only reads or opens or drops a transaction: running it twice stores nothing.
bool storesNothing(const Q7String& text) {
    const std::vector<SqlToken> tokens = sqlTokens(text.str(), true);
    if (tokens.empty() || tokens.front().kind != SqlToken::Word) return false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == SqlToken::Symbol && tokens[i].text == u";" && i + 1 < tokens.size()) return false;
        // SELECT ... INTO writes a file or variables, FOR UPDATE takes locks.
        if (tokens[i].kind == SqlToken::Word &&
            (Q7String(std::u16string(tokens[i].text)).equalsIgnoreCase(Q7String(u"INTO")) ||
             Q7String(std::u16string(tokens[i].text)).equalsIgnoreCase(Q7String(u"UPDATE"))))
            return false;
    }
    const Q7String first(std::u16string(tokens.front().text));
    for (const char16_t* word : {u"SELECT", u"SHOW", u"DESCRIBE", u"DESC", u"EXPLAIN", u"START", u"ROLLBACK"})
        if (first.equalsIgnoreCase(Q7String(word))) return true;
    return false;
}

// A number of the field's text: an optional sign, then what from_chars reads for the type
// (digits only for integers; also "nan" and "inf" in either case for floats), the whole text.
// Anything else, an empty or NULL field and an overflow, gives 0.
template <typename Number>
Number parseNumber(const char* text, unsigned long length) {
    if (text == nullptr || length == 0) return 0;
    const char* begin = text;
    const char* end = text + length;
    if (*begin == '+') ++begin;
    if (begin == end || (*begin == '-' && text != begin)) return 0;
    Number value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end ? value : 0;
}

}  // namespace

bool MariaDBAgent::isUtf8CharacterSet(const Q7String& charset) {
    if (charset.isEmpty()) return true;
    for (const char16_t* name : {u"utf8", u"utf8mb3", u"utf8mb4"})
        if (charset.equalsIgnoreCase(Q7String(name))) return true;
    return false;
}

bool MariaDBAgent::isLostConnectionError(uint32_t code) {
    switch (code) {
    case 2001:  // CR_SOCKET_CREATE_ERROR
    case 2002:  // CR_CONNECTION_ERROR
    case 2003:  // CR_CONN_HOST_ERROR
    case 2004:  // CR_IPSOCK_ERROR
    case 2006:  // CR_SERVER_GONE_ERROR
    case 2012:  // CR_SERVER_HANDSHAKE_ERR
    case 2013:  // CR_SERVER_LOST
    case 2026:  // CR_SSL_CONNECTION_ERROR
        return true;
    default:
        return false;
    }
}

MariaDBAgent::MariaDBAgent() {
    lastErrorFile = Q7String(u".\\_mariadb_last_error.txt");
}

MariaDBAgent::~MariaDBAgent() = default;

bool MariaDBAgent::startup(int32_t newIndex, DBConnectionSettings& settings, QueryMaker* maker,
                           DBCheckObserver* observer) {
    // Without the whole client there is nothing to connect with.
    if (!module.isUsable()) return false;
    if (!newConnectionHandle(settings)) return false;
    return DBAgent::startup(newIndex, settings, maker, observer);
}

bool MariaDBAgent::newConnectionHandle(const DBConnectionSettings& settings) {
    Q7ScopedLock lock(&agentLock);
    if (connection != nullptr) module.mysql_close(connection);
    // Texts go to the server as UTF-8 and their literals are escaped for it: under any other
    // character set a multi-byte character could swallow an escaping "\\" and end a literal.
    if (!isUtf8CharacterSet(settings.charset)) return false;
    connection = module.mysql_init(nullptr);
    if (connection == nullptr) return false;
    const std::string charset = settings.charset.isEmpty() ? std::string("utf8") : utf8(settings.charset);
    module.mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, charset.c_str());
    return true;
}

void MariaDBAgent::shutdown() {
    DBAgent::shutdown();
    connectionSettings = nullptr;
}

bool MariaDBAgent::initialize(DBConnectionSettings& settings) {
    Q7ScopedLock lock(&agentLock);
    connectionSettings = &settings;
    if (connection == nullptr) return false;
    const std::string host = utf8(settings.host);
    const std::string user = utf8(settings.user);
    SecretString secret;
    assignSecret(secret, [&settings] { return utf8(settings.password); });
    const std::string schema = utf8(settings.database);
    if (module.mysql_real_connect(connection, host.c_str(), user.c_str(), secret.c_str(),
                                  schema.empty() ? nullptr : schema.c_str(), static_cast<unsigned int>(settings.port),
                                  nullptr, CLIENT_MULTI_STATEMENTS) == nullptr)
        return false;
    state = Connected;
    return true;
}

void MariaDBAgent::disconnect() {
    Q7ScopedLock lock(&agentLock);
    if (connection != nullptr) module.mysql_close(connection);
    connection = nullptr;
    state = NotConnected;
}

bool MariaDBAgent::dump(const Q7String&) {
    return false;
}

bool MariaDBAgent::exportDatabase(DBConnectionSettings&) {
    return false;
}

bool MariaDBAgent::backupDatabase(const Q7String&) {
    return false;
}

bool MariaDBAgent::restore(const Q7String&, const Q7String&) {
    return false;
}

bool MariaDBAgent::usesTransactionForScript() {
    return false;
}

bool MariaDBAgent::runQuery(const Query& query) {
    if (connection == nullptr) return false;
    const std::string text = utf8(query.text);
    for (int32_t attempt = 1;; ++attempt) {
        if (module.mysql_real_query(connection, text.data(), static_cast<unsigned long>(text.size())) == 0) {
            lastQuery = query;
            return true;
        }
        module.printError(connection, query.text);
        writeLastError(query);
        const uint32_t code = module.mysql_errno(connection);
        if (!handleError(code) || !mayRunAgain(code, true, query) || attempt >= maxAttempts) return false;
    }
}

bool MariaDBAgent::mayRunAgain(uint32_t code, bool sent, const Query& query) const {
    if (!isLostConnectionError(code)) return true;
    // The server rolled the open transaction back when the connection went: what ran of it
    // before is gone, so the statement alone must not run on the new connection.
    if (inTransaction) return false;
    return !sent || code == serverGone || storesNothing(query.text);
}

bool MariaDBAgent::handleError(uint32_t code) {
    if (state != Connected || code == noSuchTable || connection == nullptr) return false;
    if (code == commandsOutOfSync) {
        // Results an earlier text left unread block the connection: read and drop them.
        do {
            MYSQL_RES* pending = module.mysql_store_result(connection);
            if (pending != nullptr) module.mysql_free_result(pending);
        } while (module.mysql_next_result(connection) == 0);
        return true;
    }
    if (isLostConnectionError(code)) {
        // The connection is made again on a fresh handle: connecting the lost one anew would
        // leave the client's records of the old connection unfreed, once per reconnection.
        if (connectionSettings != nullptr && connectionSettings->reconnectOnConnectionLoss)
            return newConnectionHandle(*connectionSettings) && initialize(*connectionSettings);
        disconnect();
        state = ConnectionLost;
        return false;
    }
    return false;
}

void MariaDBAgent::writeLastError(const Query& failed) {
    // The entry names the last statement that succeeded; the message, which may quote the
    // failed one, keeps none of that one's secrets.
    writeDBErrorLogCode(databasePath, getLastErrorCode(), scrubbedMessage(getLastErrorMessage(), failed.text),
                        lastQuery, lastErrorFile);
}

bool MariaDBAgent::executeDirectQuery(const Query& query) {
    Q7ScopedLock lock(&agentLock);
    if (!runQuery(query)) return false;
    // The results of the text are read here. Left unread they would make the next statement
    // fail with "commands out of sync", and this client cannot read them after that failure:
    // the connection would stay blocked. A later statement of the text that failed shows here.
    int next = 0;
    do {
        MYSQL_RES* result = module.mysql_store_result(connection);
        if (result != nullptr) module.mysql_free_result(result);
    } while ((next = module.mysql_next_result(connection)) == 0);
    if (next > 0) {
        module.printError(connection, query.text);
        writeLastError(query);
        return false;
    }
    return true;
}

bool MariaDBAgent::fillResult(StringResultSet* strings, DBResultSet* typed) {
    MYSQL_RES* result = module.mysql_store_result(connection);
    if (result == nullptr) return false;
    const auto rowCount = static_cast<uint32_t>(module.mysql_num_rows(result));
    const unsigned int fieldCount = module.mysql_num_fields(result);
    if (strings != nullptr) strings->rows.reserve(strings->rows.size() + rowCount);
    if (typed != nullptr) typed->records.reserve(typed->records.size() + rowCount);
    while (MYSQL_ROW row = module.mysql_fetch_row(result)) {
        if (strings != nullptr) {
            std::vector<std::string> texts;
            texts.reserve(fieldCount);
            for (unsigned int i = 0; i < fieldCount; ++i) texts.emplace_back(row[i] != nullptr ? row[i] : "");
            strings->rows.push_back(std::move(texts));
            continue;
        }
        const unsigned long* lengths = module.mysql_fetch_lengths(result);
        DBRecord record;
        for (unsigned int i = 0; i < fieldCount; ++i) {
            const MYSQL_FIELD* field = module.mysql_fetch_field_direct(result, i);
            const char* bytes = row[i];
            const unsigned long length = bytes != nullptr && lengths != nullptr ? lengths[i] : 0;
            // A NULL is no value of any type: not a zero, not an empty text, not a zero byte.
            const auto add = [&](auto make) {
                record.add(bytes == nullptr ? static_cast<DBData*>(new DBNull()) : make());
            };
            switch (field != nullptr ? static_cast<int32_t>(field->type) : -1) {
            case MYSQL_TYPE_DECIMAL:
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_LONGLONG:
            case MYSQL_TYPE_INT24:
            case MYSQL_TYPE_BIT:
            case MYSQL_TYPE_NEWDECIMAL:
                add([&] { return new DBInt(parseNumber<int64_t>(bytes, length)); });
                break;
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
                add([&] { return new DBFloat(parseNumber<float>(bytes, length)); });
                break;
            case MYSQL_TYPE_DATE:
            case MYSQL_TYPE_TIME:
            case MYSQL_TYPE_DATETIME:
            // A date and time like DATETIME, whatever time zone the server keeps it in.
            case MYSQL_TYPE_TIMESTAMP:
            case MYSQL_TYPE_YEAR:
            case MYSQL_TYPE_NEWDATE:
            case MYSQL_TYPE_VARCHAR:
            case MYSQL_TYPE_VAR_STRING:
            case MYSQL_TYPE_STRING:
                add([&] { return new DBText(bytes, static_cast<uint32_t>(length)); });
                break;
            case MYSQL_TYPE_TINY_BLOB:
            case MYSQL_TYPE_MEDIUM_BLOB:
            case MYSQL_TYPE_LONG_BLOB:
            case MYSQL_TYPE_BLOB:
                add([&] { return new DBBlob(bytes, static_cast<uint32_t>(length)); });
                break;
            case MYSQL_TYPE_NULL:
                // A column that holds only NULL, as a literal NULL selects.
                record.add(new DBNull());
                break;
            default:
                // A NULL keeps its column's place whatever the column's type.
                if (bytes == nullptr) record.add(new DBNull());
                break;
            }
        }
        if (!record.values.empty()) typed->records.push_back(record);
    }
    module.mysql_free_result(result);
    return true;
}

bool MariaDBAgent::executeDirectStringResultQuery(const Query& query, StringResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    if (result == nullptr) return false;
    if (!runQuery(query)) return false;
    return fillResult(result, nullptr);
}

bool MariaDBAgent::executeDirectTypeResultQuery(const Query& query, DBResultSet* result) {
    Q7ScopedLock lock(&agentLock);
    if (result == nullptr) return false;
    if (!runQuery(query)) return false;
    return fillResult(nullptr, result);
}

bool MariaDBAgent::executeDirectResultPointerQuery(const Query&, ResultTable*) {
    return false;
}

bool MariaDBAgent::executeDirectBlobQuery(const Query& query) {
    DBParameterList* list = createParameterList();
    const bool result = prepareParameterList(query, list) && executeParamQuery(query, list);
    destroyParameterList(list);
    return result;
}

bool MariaDBAgent::executeDirectBlobQueryWithoutTransaction(const Query& query) {
    return executeDirectBlobQuery(query);
}

bool MariaDBAgent::runTransactionStatement(bool (QueryMaker::*make)(Query&)) {
    Query statement;
    if (queryMaker != nullptr) (queryMaker->*make)(statement);
    // A maker of another dialect may write nothing: a bulk still runs in a transaction.
    if (statement.text.isEmpty()) {
        static MariaDBQueryMaker serverWords{Q7String()};
        (serverWords.*make)(statement);
    }
    return runQuery(statement);
}

template <typename Statement>
bool MariaDBAgent::runInTransaction(Statement statement) {
    Q7ScopedLock lock(&agentLock);
    if (connection == nullptr) return false;
    if (!runTransactionStatement(&QueryMaker::makeBeginQuery)) return false;
    inTransaction = true;
    bool ok = statement();
    if (ok) ok = runTransactionStatement(&QueryMaker::makeCommitQuery);
    inTransaction = false;
    // After a failed commit too: a commit the server refused leaves the transaction open.
    if (!ok && connection != nullptr) runTransactionStatement(&QueryMaker::makeRollbackQuery);
    return ok;
}

bool MariaDBAgent::executeDirectBlobBulkQuery(const std::vector<Query>& queries) {
    return runInTransaction([&] {
        for (const Query& query : queries)
            if (!executeDirectBlobQuery(query)) return false;
        return true;
    });
}

bool MariaDBAgent::executeDirectParamQuery(const std::vector<Query>&) {
    return false;
}

bool MariaDBAgent::executeCallbackQuery(const Query&, QueryCallbackInfo*) {
    return false;
}

bool MariaDBAgent::analyze() {
    return false;
}

bool MariaDBAgent::vacuum() {
    return false;
}

bool MariaDBAgent::setMaxPageCount(uint64_t) {
    return true;
}

void MariaDBAgent::interrupt() {
    Q7ScopedLock lock(&agentLock);
    if (connection != nullptr) module.mariadb_cancel(connection);
}

DBParameterList* MariaDBAgent::createParameterList() {
    return new DBParameterList;
}

void MariaDBAgent::destroyParameterList(DBParameterList* list) {
    delete list;
}

bool MariaDBAgent::prepareParameterList(const Query& query, DBParameterList* list) {
    if (list == nullptr) return false;
    const uint32_t placeholders = placeholderCount(query.text);
    const size_t values = query.values.size();
    // A statement without placeholders takes no values: it runs as it stands.
    if (placeholders == 0) return values == 0;
    const size_t rows = values / placeholders;
    if (rows == 0) return false;
    list->resize(placeholders);
    for (MariaDBParameterColumn& column : *list) {
        column.intValues.reserve(rows);
        column.int64Values.reserve(rows);
        column.dataPointers.reserve(rows);
        column.lengths.reserve(rows);
    }
    static const uint8_t empty[1] = {0};
    size_t next = 0;
    for (size_t row = 0; row < rows; ++row) {
        for (uint32_t c = 0; c < placeholders; ++c) {
            const QueryValue& value = query.values[next++];
            MariaDBParameterColumn& column = (*list)[c];
            column.bufferType = columnTypeOf(value.kind);
            if (column.bufferType == LongColumn) {
                // A value shorter than its type reads as zero-filled rather than past its end.
                int32_t number = 0;
                if (value.bytes) std::memcpy(&number, value.bytes.get(), std::min<uint32_t>(value.length, 4));
                column.intValues.push_back(number);
                column.lengths.push_back(4);
            } else if (column.bufferType == LongLongColumn) {
                int64_t number = 0;
                if (value.bytes) std::memcpy(&number, value.bytes.get(), std::min<uint32_t>(value.length, 8));
                column.int64Values.push_back(number);
                column.lengths.push_back(8);
            } else {
                column.dataPointers.push_back(value.bytes ? value.bytes.get() : empty);
                column.lengths.push_back(value.length);
            }
        }
    }
    return true;
}

bool MariaDBAgent::executeParamQuery(const Query& query, DBParameterList* list) {
    const uint32_t placeholders = placeholderCount(query.text);
    const size_t values = query.values.size();
    if (list == nullptr) return false;
    unsigned int rows = 1;
    if (placeholders == 0) {
        if (values != 0) return false;
    } else {
        rows = static_cast<unsigned int>(values / placeholders);
        if (rows == 0 || list->size() < placeholders) return false;
    }
    std::vector<MYSQL_BIND> binds(placeholders);
    for (uint32_t c = 0; c < placeholders; ++c) {
        MariaDBParameterColumn& column = (*list)[c];
        // The client reads rows values of every column: a column that holds fewer (another
        // statement's list, or values of another kind in some rows) is refused.
        const size_t held = column.bufferType == LongColumn       ? column.intValues.size()
                            : column.bufferType == LongLongColumn ? column.int64Values.size()
                                                                  : column.dataPointers.size();
        if (held != rows || column.lengths.size() != rows) return false;
        MYSQL_BIND& bind = binds[c];
        std::memset(&bind, 0, sizeof bind);
        bind.buffer_type = static_cast<enum_field_types>(column.bufferType);
        if (column.bufferType == LongColumn)
            bind.buffer = column.intValues.data();
        else if (column.bufferType == LongLongColumn)
            bind.buffer = column.int64Values.data();
        else
            bind.buffer = column.dataPointers.data();
        bind.is_unsigned = column.bufferType == LongColumn || column.bufferType == LongLongColumn;
        bind.length = column.lengths.data();
    }
    const std::string text = utf8(query.text);
    Q7ScopedLock lock(&agentLock);
    if (connection == nullptr) return false;
    for (int32_t attempt = 1;; ++attempt) {
        MYSQL_STMT* statement = module.mysql_stmt_init(connection);
        if (statement == nullptr) return false;
        // Only an execution can have stored anything.
        bool sent = false;
        if (module.mysql_stmt_prepare(statement, text.c_str(), static_cast<unsigned long>(-1)) == 0) {
            if (placeholders != 0) {
                module.mysql_stmt_attr_set(statement, STMT_ATTR_ARRAY_SIZE, &rows);
                module.mysql_stmt_bind_param(statement, binds.data());
            }
            sent = true;
            if (module.mysql_stmt_execute(statement) == 0) {
                module.mysql_stmt_close(statement);
                return true;
            }
        }
        module.printError(statement, query.text);
        writeLastError(query);
        const uint32_t code = module.mysql_stmt_errno(statement);
        module.mysql_stmt_close(statement);
        if (!handleError(code) || !mayRunAgain(code, sent, query) || attempt >= maxAttempts) return false;
    }
}

bool MariaDBAgent::executeParamBulkQuery(const std::vector<std::pair<Query, DBParameterList*>>& statements) {
    return runInTransaction([&] {
        for (const auto& [query, list] : statements)
            if (!executeParamQuery(query, list)) return false;
        return true;
    });
}

int32_t MariaDBAgent::getPageSize() {
    return -1;
}

int32_t MariaDBAgent::getFreelistCount() {
    return -1;
}

int32_t MariaDBAgent::getPageCount() {
    return -1;
}

int32_t MariaDBAgent::getMaxPageCount() {
    return -1;
}

int32_t MariaDBAgent::getLastErrorCode() {
    if (connection == nullptr) return 0;
    return static_cast<int32_t>(module.mysql_errno(connection));
}

Q7String MariaDBAgent::getLastErrorMessage() {
    if (connection == nullptr) return Q7String();
    return Q7String(module.mysql_error(connection));
}

Query MariaDBAgent::getLastErrorQuery() {
    return lastQuery;
}

}  // namespace Morv
