// The MariaDB client library, bound at run time: "mariadbclient.dll" from the executable's own
// folder and the client functions the MariaDB agent calls, resolved by their exported names.
// Nothing of the library is linked in; only its published types and signatures are used.
#pragma once

#include <mariadb/mysql.h>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class MariaDBModule {
public:
    // Loads the library; without it every entry stays null.
    MariaDBModule();
    MariaDBModule(const MariaDBModule&) = delete;
    MariaDBModule& operator=(const MariaDBModule&) = delete;
    // Frees the library when it was loaded.
    virtual ~MariaDBModule();

    void loadModule();
    // "Error(%u) [%s] \"%s\"\n" with the error number, SQLSTATE and message, to the standard output;
    // the secrets of the failed statement are hidden in the message (see scrubbedMessage).
    void printError(MYSQL* connection, const Q7String& statement = Q7String());
    void printError(MYSQL_STMT* statement, const Q7String& text = Q7String());

    // True when the library is loaded and every entry the agent calls was found.
    bool isUsable() const;

    // Exported by some builds of the client only.
    typedef my_bool (*StrToTime)(const char* text, size_t length, MYSQL_TIME* time);

    void* module = nullptr;
    decltype(&::mariadb_cancel) mariadb_cancel = nullptr;
    decltype(&::mysql_close) mysql_close = nullptr;
    decltype(&::mysql_errno) mysql_errno = nullptr;
    decltype(&::mysql_error) mysql_error = nullptr;
    decltype(&::mysql_fetch_field_direct) mysql_fetch_field_direct = nullptr;
    decltype(&::mysql_fetch_lengths) mysql_fetch_lengths = nullptr;
    decltype(&::mysql_fetch_row) mysql_fetch_row = nullptr;
    decltype(&::mysql_free_result) mysql_free_result = nullptr;
    decltype(&::mysql_init) mysql_init = nullptr;
    decltype(&::mysql_optionsv) mysql_optionsv = nullptr;
    decltype(&::mysql_next_result) mysql_next_result = nullptr;
    decltype(&::mysql_num_rows) mysql_num_rows = nullptr;
    decltype(&::mysql_num_fields) mysql_num_fields = nullptr;
    decltype(&::mysql_real_connect) mysql_real_connect = nullptr;
    decltype(&::mysql_real_query) mysql_real_query = nullptr;
    decltype(&::mysql_sqlstate) mysql_sqlstate = nullptr;
    decltype(&::mysql_stmt_attr_set) mysql_stmt_attr_set = nullptr;
    decltype(&::mysql_stmt_bind_param) mysql_stmt_bind_param = nullptr;
    decltype(&::mysql_stmt_close) mysql_stmt_close = nullptr;
    decltype(&::mysql_stmt_errno) mysql_stmt_errno = nullptr;
    decltype(&::mysql_stmt_error) mysql_stmt_error = nullptr;
    decltype(&::mysql_stmt_execute) mysql_stmt_execute = nullptr;
    decltype(&::mysql_stmt_init) mysql_stmt_init = nullptr;
    decltype(&::mysql_stmt_prepare) mysql_stmt_prepare = nullptr;
    decltype(&::mysql_stmt_sqlstate) mysql_stmt_sqlstate = nullptr;
    decltype(&::mysql_store_result) mysql_store_result = nullptr;
    StrToTime str_to_TIME = nullptr;
};

}  // namespace Morv
