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
#include <vector>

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

// Dumps written while the layer is at work: one each time the engine prepares a statement on
// the thread that prepares it, as a fault at that point would write one, with the
// frames that hold the secret live and what earlier steps left below them.
class DumpsAtWork {
public:
    explicit DumpsAtWork(const std::string& secret) {
        s_secret = &secret;
        s_dumps = 0;
        s_holding.clear();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
    }
    ~DumpsAtWork() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install));
        s_secret = nullptr;
    }
    static int dumps() { return s_dumps; }
    // What the engine was preparing when a dump held the secret.
    static const std::vector<std::string>& holding() { return s_holding; }

private:
    static int install(sqlite3* db, char**, const void*) {
        sqlite3_set_authorizer(db, &authorize, nullptr);
        return SQLITE_OK;
    }
    // The statements that open, probe, attach and copy a file; not each column and row.
    static int authorize(void*, int action, const char* first, const char* second, const char*, const char*) {
        if (s_secret == nullptr) return SQLITE_OK;
        if (action != SQLITE_SELECT && action != SQLITE_PRAGMA && action != SQLITE_ATTACH)
            return SQLITE_OK;
        const std::string dump = testing_dumps::crashDumpOverStaleStack("at-work");
        ++s_dumps;
        if (testing_dumps::holdsSecret(dump, *s_secret))
            s_holding.push_back(std::to_string(action) + " " + (first ? first : "") + " " + (second ? second : ""));
        return SQLITE_OK;
    }
    static inline const std::string* s_secret = nullptr;
    static inline int s_dumps = 0;
    static inline std::vector<std::string> s_holding;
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
            if (length > 15) {
                use.use(*this);
            } else {
                // A short secret is the one a text object would hold inside itself, in a frame.
                DumpsAtWork atWork(*secret);
                use.use(*this);
                EXPECT_GT(atWork.dumps(), 0);
                EXPECT_EQ(atWork.holding(), std::vector<std::string>{});
            }
            const std::string dump = testing_dumps::crashDumpOverStaleStack("secrets" + std::to_string(++round));
            ASSERT_NE(dump.find("stack memory of the writing thread: "), std::string::npos);
            EXPECT_FALSE(testing_dumps::holdsSecret(dump, *secret));
        }
    }
}
