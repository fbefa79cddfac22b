// No key, passphrase or password the database layer was given rests on the stack of the thread
// that used it: a crash dump written by that thread afterwards holds none of its bytes.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DumpFiles.h"
#include "Quarnel/ODBCAgent.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "Quarnel/SecretMemory.h"
#include "ServerTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

class SecretDumpTest : public ::testing::Test {
public:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings = std::make_unique<DBConnectionSettings>();
        settings->dbType = 0;
        settings->database = Q7String(u"C:\\data\\store.db");
        settings->openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    void TearDown() override { SQLiteAgent::setDefaultKey(std::string()); }

    // Opens the database of the settings, writes a row and closes it again.
    void openWriteAndClose() {
        auto agent = std::make_unique<SQLiteAgent>();
        ASSERT_TRUE(agent->startup(0, *settings, &maker, nullptr));
        EXPECT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE IF NOT EXISTS T(X); INSERT INTO T VALUES(1);"))));
        agent->shutdown();
    }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    std::unique_ptr<DBConnectionSettings> settings;
    QueryMaker maker{0};
};

struct SecretUse {
    const char* name;
    // Hands the secret (kept on the heap) to the settings or the process, as a program does.
    std::function<void(SecretDumpTest&, const std::string&)> give;
    // Uses it.
    std::function<void(SecretDumpTest&)> use;
};

void giveKey(SecretDumpTest& test, const std::string& secret) {
    test.settings->encrypted = true;
    test.settings->keys.push_back(secret);
}

}  // namespace

TEST_F(SecretDumpTest, NoSecretOfTheDatabaseLayerIsInADumpWrittenAfterItsUse) {
    const SecretUse uses[] = {
        {"a key of the settings opens an encrypted file", giveKey,
         [](SecretDumpTest& test) {
             test.openWriteAndClose();
             test.openWriteAndClose();
         }},
        {"the process's passphrase opens an encrypted file",
         [](SecretDumpTest& test, const std::string& secret) {
             SQLiteAgent::setDefaultKey(secret);
             test.settings->encrypted = true;
         },
         [](SecretDumpTest& test) {
             test.openWriteAndClose();
             test.openWriteAndClose();
         }},
        {"a plain file is encrypted at its opening",
         [](SecretDumpTest& test, const std::string& secret) {
             test.openWriteAndClose();
             giveKey(test, secret);
         },
         [](SecretDumpTest& test) { test.openWriteAndClose(); }},
        {"an encrypted file is recovered", giveKey,
         [](SecretDumpTest& test) {
             test.openWriteAndClose();
             test.settings->forceRecover = true;
             test.openWriteAndClose();
         }},
        {"an encrypted file is exported into an encrypted copy", giveKey,
         [](SecretDumpTest& test) {
             auto agent = std::make_unique<SQLiteAgent>();
             ASSERT_TRUE(agent->startup(0, *test.settings, &test.maker, nullptr));
             EXPECT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE T(X); INSERT INTO T VALUES(1);"))));
             auto target = std::make_unique<DBConnectionSettings>(*test.settings);
             target->database = Q7String(u"C:\\data\\export.db");
             EXPECT_TRUE(agent->exportDatabase(*target));
             agent->shutdown();
         }},
        {"an ODBC data source is reached with a password",
         [](SecretDumpTest& test, const std::string& secret) {
             auto why = std::make_unique<std::string>();
             ASSERT_TRUE(Morv::testing::configureOdbc(nullptr, "", "C:\\work\\odbc.sqlite", why.get())) << *why;
             test.settings->dbType = 2;
             test.settings->database = Q7String(u"malvo_sqlite");
             test.settings->user = Q7String(u"user");
             test.settings->password = Q7String(secret.c_str());
             test.settings->assertOnTableFailure = false;
         },
         [](SecretDumpTest& test) {
             auto agent = std::make_unique<ODBCAgent>();
             auto maker = std::make_unique<QueryMaker>(2);
             ASSERT_TRUE(agent->startup(0, *test.settings, maker.get(), nullptr));
             EXPECT_TRUE(agent->executeDirectQuery(Query(Q7String(u"CREATE TABLE T(X)"))));
             agent->shutdown();
         }},
    };
    int round = 0;
    for (const SecretUse& use : uses) {
        // A password as short as people choose (held inside a text object) and a long key.
        for (const size_t length : {10, 40}) {
            SCOPED_TRACE(std::string(use.name) + ", " + std::to_string(length) + " characters");
            TearDown();
            machine.reset();
            SetUp();
            const std::unique_ptr<std::string> secret = testing_dumps::freshSecret(length);
            use.give(*this, *secret);
            // What the test's own handing over left goes: the dump shows what the layer leaves.
            wipeStackBelow();
            use.use(*this);
            const std::string dump = testing_dumps::crashDumpOverStaleStack("secrets" + std::to_string(++round));
            ASSERT_NE(dump.find("stack memory of the writing thread: "), std::string::npos);
            EXPECT_FALSE(testing_dumps::holdsSecret(dump, *secret));
        }
    }
}
