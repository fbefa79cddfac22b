/*
 * Turns a client library found on disk at run time into a table of callable pointers, and prints
 * the client's errors. Construction loads the library and fills the table by exported name;
 * destruction unloads it. A failed load or a missing export does not stop construction, it only
 * leaves null pointers, so isUsable has to be asked before the entries are called. The two
 * printError overloads check the entries they need themselves and share one helper for the output
 * line.
 */
#include "Quarnel/MariaDBModule.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Quarnel/DBErrorLog.h"

namespace Morv {

namespace {

// The cast takes its type from the member passed in, so the compiler cannot notice a name paired
// with the wrong member. GetProcAddress gives null for a name the library lacks, and that null is
// stored.
template <typename Entry>
void resolve(HMODULE library, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(GetProcAddress(library, name));
}

}  // namespace

MariaDBModule::MariaDBModule() {
    loadModule();
}

// Unloading can leave every resolved pointer dangling, so connections and statements must be
// closed before this runs.
MariaDBModule::~MariaDBModule() {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}

void MariaDBModule::loadModule() {
    Q7String path = modulePath(true);
    pathRemoveLastComponent(path);
    path.append(u"\\mariadbclient.dll");
    // A full path makes Windows load this very file instead of walking its DLL search order.
    HMODULE library = LoadLibraryW(path.c_str());
    module = library;
    if (library == nullptr) {
        q7AssertionHandler(Q7String(u"false"), Q7String(u"MariaDB_DLL.dll load fail"),
                           Q7String(u"Morv::MariaDBModule::loadModule"), Q7String(u"Quarnel\\MariaDBModule"), 40);
        return;
    }
    resolve(library, "mariadb_cancel", mariadb_cancel);
    resolve(library, "mysql_close", mysql_close);
    resolve(library, "mysql_errno", mysql_errno);
    resolve(library, "mysql_error", mysql_error);
    resolve(library, "mysql_fetch_field_direct", mysql_fetch_field_direct);
    resolve(library, "mysql_fetch_lengths", mysql_fetch_lengths);
    resolve(library, "mysql_fetch_row", mysql_fetch_row);
    resolve(library, "mysql_free_result", mysql_free_result);
    resolve(library, "mysql_init", mysql_init);
    resolve(library, "mysql_optionsv", mysql_optionsv);
    resolve(library, "mysql_next_result", mysql_next_result);
    resolve(library, "mysql_num_rows", mysql_num_rows);
    resolve(library, "mysql_num_fields", mysql_num_fields);
    resolve(library, "mysql_real_connect", mysql_real_connect);
    resolve(library, "mysql_real_query", mysql_real_query);
    resolve(library, "mysql_sqlstate", mysql_sqlstate);
    resolve(library, "mysql_stmt_attr_set", mysql_stmt_attr_set);
    resolve(library, "mysql_stmt_bind_param", mysql_stmt_bind_param);
    resolve(library, "mysql_stmt_close", mysql_stmt_close);
    resolve(library, "mysql_stmt_errno", mysql_stmt_errno);
    resolve(library, "mysql_stmt_error", mysql_stmt_error);
    resolve(library, "mysql_stmt_execute", mysql_stmt_execute);
    resolve(library, "mysql_stmt_init", mysql_stmt_init);
    resolve(library, "mysql_stmt_prepare", mysql_stmt_prepare);
    resolve(library, "mysql_stmt_sqlstate", mysql_stmt_sqlstate);
    resolve(library, "mysql_store_result", mysql_store_result);
    resolve(library, "str_to_TIME", str_to_TIME);
}

// An entry newly called by the agent must be added here as well as in loadModule, or a library
// lacking it would still pass.
bool MariaDBModule::isUsable() const {
    // str_to_TIME is resolved for completeness only: nothing calls it.
    return module != nullptr && mariadb_cancel && mysql_close && mysql_errno && mysql_error &&
           mysql_fetch_field_direct && mysql_fetch_lengths && mysql_fetch_row && mysql_free_result && mysql_init &&
           mysql_optionsv && mysql_next_result && mysql_num_rows && mysql_num_fields && mysql_real_connect &&
           mysql_real_query && mysql_sqlstate && mysql_stmt_attr_set && mysql_stmt_bind_param && mysql_stmt_close &&
           mysql_stmt_errno && mysql_stmt_error && mysql_stmt_execute && mysql_stmt_init && mysql_stmt_prepare &&
           mysql_stmt_sqlstate && mysql_store_result;
}

namespace {

// The statement is used only for scrubbing and is not printed itself. Code 1064, state 42000 and
// message x give: Error(1064) [42000] "x". Null texts become empty, since printf must not get a
// null for %s.
void printLine(unsigned int code, const char* state, const char* message, const Q7String& statement) {
    const std::string text = scrubbedMessage(Q7String(message ? message : ""), statement).encode(*utf8Locale);
    std::printf("Error(%u) [%s] \"%s\"\n", code, state ? state : "", text.c_str());
    std::fflush(stdout);
}

}  // namespace

void MariaDBModule::printError(MYSQL* connection, const Q7String& statement) {
    if (mysql_errno == nullptr || mysql_sqlstate == nullptr || mysql_error == nullptr) return;
    printLine(mysql_errno(connection), mysql_sqlstate(connection), mysql_error(connection), statement);
}

// A statement handle keeps its own error, apart from its connection's, hence the separate
// mysql_stmt_ entries.
void MariaDBModule::printError(MYSQL_STMT* statement, const Q7String& text) {
    if (mysql_stmt_errno == nullptr || mysql_stmt_sqlstate == nullptr || mysql_stmt_error == nullptr) return;
    printLine(mysql_stmt_errno(statement), mysql_stmt_sqlstate(statement), mysql_stmt_error(statement), text);
}

}  // namespace Morv
