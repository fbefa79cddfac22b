/*
 * Finds or starts one MariaDB server per process and writes a private ODBC configuration for the
 * tests. testServer() settles the choice once and keeps it in a function-local static, which later
 * calls and the tear-down at the end of the run both read. The two statement helpers open and
 * close a client connection of their own, so no session state passes between calls.
 * configureOdbc() fills a temporary folder and then points the process environment at it; the
 * registered gtest environment deletes that folder and stops the server if it was started here.
 */
#include "ServerTestSupport.h"

#include <dlfcn.h>
#include <mariadb/mysql.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Morv::testing {

namespace {

struct ServerState {
    std::once_flag once;
    bool ownServer = false;
    bool found = false;
    MariaDBServerInfo info;
    std::string why;
};

ServerState& serverState() {
    static ServerState state;
    return state;
}

std::string& odbcFolder() {
    static std::string folder;
    return folder;
}

// Stops the server this process started, also after failed tests, and removes the private
// ODBC configuration.
class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        ServerState& state = serverState();
        if (state.ownServer) stopMariaDBServer(state.info);
        // A second TearDown() would otherwise try to stop the same server again.
        state.ownServer = false;
        if (!odbcFolder().empty()) {
            // With an error code remove_all() does not throw on a file system error, so a failed
            // removal cannot abort the tear-down.
            std::error_code ignored;
            std::filesystem::remove_all(odbcFolder(), ignored);
        }
    }
};

// The call runs during static initialisation, before the tests start. gtest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

std::string findDriver(const char* name) {
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc",
                               "/usr/lib64", "/usr/lib"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), R_OK) == 0) return path;
    }
    return {};
}

}  // namespace

const MariaDBServerInfo* testServer(std::string* why) {
    ServerState& state = serverState();
    // Concurrent first callers wait here for one result. A failure is kept as well: later calls
    // return the stored reason and do not try another start.
    std::call_once(state.once, [&state] {
        // A variable that is set but empty counts as unset. With a shared server ownServer stays
        // false, so this process never stops it.
        if (const char* shared = std::getenv("MALVO_MARIADB_SERVER_INFO"); shared != nullptr && *shared != 0) {
            state.found = readServerInfo(shared, state.info);
            if (!state.found) state.why = std::string("the shared server did not start (no ") + shared + ")";
            return;
        }
        state.found = startMariaDBServer(false, state.info, state.why);
        state.ownServer = state.found;
    });
    if (!state.found && why != nullptr) *why = state.why;
    return state.found ? &state.info : nullptr;
}

// No connection, a failing statement, no row and a NULL cell all give the same empty string; use
// runOnServer() where the error message matters.
std::string queryOnServer(const MariaDBServerInfo& server, const std::string& statement) {
    MYSQL* connection = mysql_init(nullptr);
    if (connection == nullptr) return {};
    std::string value;
    if (mysql_real_connect(connection, server.host.c_str(), server.user.c_str(), server.password.c_str(), nullptr,
                           static_cast<unsigned int>(server.port), nullptr, 0) != nullptr &&
        mysql_real_query(connection, statement.data(), statement.size()) == 0) {
        if (MYSQL_RES* result = mysql_store_result(connection)) {
            MYSQL_ROW row = mysql_fetch_row(result);
            if (row != nullptr && row[0] != nullptr) value = row[0];
            mysql_free_result(result);
        }
    }
    mysql_close(connection);
    return value;
}

std::string runOnServer(const MariaDBServerInfo& server, const std::string& statements) {
    MYSQL* connection = mysql_init(nullptr);
    if (connection == nullptr) return "no client handle";
    std::string message;
    // Without this flag the server rejects a text that holds several statements separated by
    // semicolons.
    if (mysql_real_connect(connection, server.host.c_str(), server.user.c_str(), server.password.c_str(), nullptr,
                           static_cast<unsigned int>(server.port), nullptr, CLIENT_MULTI_STATEMENTS) == nullptr) {
        // The message belongs to the handle, so it is copied before mysql_close() frees it.
        message = mysql_error(connection);
    } else if (mysql_real_query(connection, statements.data(), statements.size()) != 0) {
        message = mysql_error(connection);
    } else {
        // Every statement of the text has to be read through before the next text.
        do {
            if (MYSQL_RES* result = mysql_store_result(connection)) mysql_free_result(result);
        } while (mysql_next_result(connection) == 0);
        // The loop ends both after the last result and when a later statement fails; only the
        // error number tells the two apart.
        if (mysql_errno(connection) != 0) message = mysql_error(connection);
    }
    mysql_close(connection);
    return message;
}

DBConnectionSettings mariaSettings(const MariaDBServerInfo& server, const std::string& schema) {
    if (!schema.empty()) runOnServer(server, "CREATE DATABASE IF NOT EXISTS `" + schema + "`");
    DBConnectionSettings settings;
    // The same number makes TestQueryMakers build a MariaDBQueryMaker.
    settings.dbType = 3;
    settings.database = Q7String(schema.c_str());
    settings.host = Q7String(server.host.c_str());
    settings.port = server.port;
    settings.user = Q7String(server.user.c_str());
    settings.password = Q7String(server.password.c_str());
    settings.assertOnTableFailure = false;
    return settings;
}

bool configureOdbc(const MariaDBServerInfo* server, const std::string& schema, const std::string& sqliteFile,
                   std::string* why) {
    const std::string maria = findDriver("libmaodbc.so");
    const std::string sqlite = findDriver("libsqlite3odbc.so");
    // Both drivers are looked up before anything is written, so this failure leaves the folder and
    // the environment as they were.
    if (maria.empty() || sqlite.empty()) {
        if (why) *why = "the ODBC drivers are missing (tools/install-deps.sh installs odbc-mariadb and libsqliteodbc)";
        return false;
    }
    // The SQLite driver loads the installer library for every connection and unloads it
    // again, taking the ini records it keeps out of sight of the leak check; held here, it
    // stays loaded.
    static void* const installer = ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
    (void)installer;
    std::string& folder = odbcFolder();
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-odbc-XXXXXX").string();
        // mkdtemp() replaces the X characters in the buffer itself. The folder is made once; later
        // calls rewrite the files in it.
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    if (folder.empty()) {
        if (why) *why = "cannot make the ODBC configuration folder";
        return false;
    }
    {
        // The enclosing block closes both files, and so flushes them, before the environment names
        // them.
        std::ofstream drivers(folder + "/odbcinst.ini", std::ios::trunc);
        // The drivers stay loaded, so that what they keep is still theirs when the leak
        // check looks at the end.
        drivers << "[MariaDB]\nDriver=" << maria << "\nDontDLClose=1\n\n[SQLite3]\nDriver=" << sqlite
                << "\nDontDLClose=1\n";
        std::ofstream sources(folder + "/odbc.ini", std::ios::trunc);
        sources << "[malvo_sqlite]\nDriver=SQLite3\nDatabase=" << sqliteFile << "\n";
        if (server != nullptr)
            sources << "\n[malvo_maria]\nDriver=MariaDB\nServer=" << server->host << "\nPort=" << server->port
                    << "\nDatabase=" << schema << "\n";
    }
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    return true;
}

// The factory keeps ownership and deletes the makers in its destructor, so it has to outlive the
// agents that use them.
QueryMaker* TestQueryMakers::createQueryMaker(int32_t dbType, const Q7String& database) {
    QueryMaker* maker = dbType == 3 ? new MariaDBQueryMaker(database) : new QueryMaker(dbType);
    made.push_back(maker);
    return maker;
}

TestQueryMakers::~TestQueryMakers() {
    for (QueryMaker* maker : made) delete maker;
}

}  // namespace Morv::testing
