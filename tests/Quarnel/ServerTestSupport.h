// What the tests on real database servers and drivers share: the throw-away MariaDB server of
// the run, the private ODBC configuration naming the real drivers, and a query-maker factory
// with each engine's dialect.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MariaDBTestServer.h"
#include "Quarnel/DBConnectionSettings.h"
#include "Quarnel/Query.h"
#include "Quarnel/QueryMaker.h"

namespace Morv::testing {

// The server of this test run: the one ctest started for all test processes, else one this
// process starts at its first use and stops at its end. Null with the reason when there is none.
const MariaDBServerInfo* testServer(std::string* why);

// Fails the current test (with the reason) when the server cannot be had.
#define REQUIRE_TEST_SERVER(server)                                       \
    std::string serverTrouble;                                            \
    const ::Morv::testing::MariaDBServerInfo* server =                    \
        ::Morv::testing::testServer(&serverTrouble);                      \
    ASSERT_NE(server, nullptr) << "no MariaDB test server: " << serverTrouble

// Settings that reach the test server as its generated user, with the schema given (created
// when missing).
DBConnectionSettings mariaSettings(const MariaDBServerInfo& server, const std::string& schema);
// Runs statements as the generated user outside any agent; the server's message on failure.
std::string runOnServer(const MariaDBServerInfo& server, const std::string& statements);
// The first cell of the statement's result; empty when there is none.
std::string queryOnServer(const MariaDBServerInfo& server, const std::string& statement);

// The ODBC data sources of this process, in a private configuration (no file of /etc is read
// or written): "malvo_maria" for the test server's schema given, "malvo_sqlite" for the SQLite
// file given. Both drivers must be installed; false with the reason otherwise.
bool configureOdbc(const MariaDBServerInfo* server, const std::string& schema, const std::string& sqliteFile,
                   std::string* why);

// Bound values of each kind, as the callers of the agents make them.
inline QueryValue int32Value(int32_t v) {
    return QueryValue(&v, 4, QueryValue::Int32);
}
inline QueryValue int64Value(int64_t v) {
    return QueryValue(&v, 8, QueryValue::Int64);
}
inline QueryValue floatValue(float v) {
    return QueryValue(&v, 4, QueryValue::Float32);
}
inline QueryValue doubleValue(double v) {
    return QueryValue(&v, 8, QueryValue::Float64);
}
inline QueryValue textValue(const std::string& v) {
    return QueryValue(v.data(), static_cast<uint32_t>(v.size()), QueryValue::Text);
}
inline QueryValue blobValue(const std::string& v) {
    return QueryValue(v.data(), static_cast<uint32_t>(v.size()), QueryValue::Blob);
}

// Values that end a literal written by the wrong rules: quotes, backslashes before quotes,
// statement ends and comment starts. Each must come back exactly as it went in.
inline std::vector<std::string> awkwardValues() {
    return {"\\'); DROP TABLE victim; -- ", "a;b", "it's", "back\\slash", "\\", "trailing\\", "';--",
            "x\\'y", "/* c */;#", "100% _done_"};
}

class TestQueryMakers : public QueryMakerFactory {
public:
    QueryMaker* createQueryMaker(int32_t dbType, const Q7String& database) override;
    ~TestQueryMakers() override;

private:
    std::vector<QueryMaker*> made;
};

}  // namespace Morv::testing
