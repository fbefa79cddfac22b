/*
 * Checks how the SQLite passphrase and the archive key are made, kept in the registry and used to
 * open encrypted databases, on simulated machines. Each machine built starts with its own registry
 * and files, but the loaded secrets live in the process, so the tests that use them forget them
 * before moving to another machine. One test races threads on the registry key, one carries
 * database files and secrets between two machines, and one checks that a start without a
 * passphrase fails and leaves no clear database.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Quarnel/DatabaseSecrets.h"
#include "Quarnel/EncryptionArchive.h"
#include "Quarnel/InstallationSecrets.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

// A 32-bit program's view of HKLM\SOFTWARE.
const std::u16string storedKey = u"SOFTWARE\\WOW6432Node\\MALVO\\DatabaseSecrets";

// Clears the process's secrets on entry and again on every way out, a failed ASSERT included, so
// that no test starts with those of another test's machine.
struct Forgotten {
    Forgotten() { forgetDatabaseSecrets(); }
    ~Forgotten() { forgetDatabaseSecrets(); }
};

// The order here is the order of the loaded values: index 0 is First, index 1 is Second.
const SecretForm testForms[2] = {
    {u"First", secret_alphabets::alphanumeric, 32},
    {u"Second", secret_alphabets::upperHex, 16},
};

// Programs started together each make the key's values when they find none: the first one to
// make the key writes them, the others wait for them, and all end with the same.
TEST(InstallationSecrets, ElevatedProgramsStartingTogetherEndWithTheSameValues) {
    // Thread timing differs from run to run, so the race is repeated, each round on a new machine
    // whose key does not exist yet.
    for (int round = 0; round < 5; ++round) {
        auto machine = MachineBuilder().administrator(true).build();
        constexpr int programs = 4;
        // Each thread writes only its own element of these two, so they need no lock; they are
        // read after the joins.
        std::vector<std::vector<std::string>> values(programs);
        bool loaded[programs] = {};
        // A starting gate: each thread counts itself in and spins until all four have arrived, so
        // that the loads overlap.
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < programs; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < programs) std::this_thread::yield();
                loaded[i] = loadInstallationSecrets(u"SOFTWARE\\MALVO\\TestSecrets", testForms, 2, values[i]);
            });
        }
        for (std::thread& thread : threads) thread.join();
        // The programs name the key without WOW6432Node, but as 32-bit programs their values land
        // under it.
        const auto first = machine->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO\\TestSecrets", u"First");
        ASSERT_TRUE(first);
        for (int i = 0; i < programs; ++i) {
            ASSERT_TRUE(loaded[i]) << round << "/" << i;
            EXPECT_EQ(values[i], values[0]) << round << "/" << i;
        }
        EXPECT_EQ(values[0][0], first->data);
        EXPECT_TRUE(ofSecretForm(values[0][0], testForms[0]));
        EXPECT_TRUE(ofSecretForm(values[0][1], testForms[1]));
    }
}

// Each machine makes its own passphrase and archive key; a file of one does not open on the
// other, until an administrator gives the second machine the first one's secrets.
TEST(InstallationSecrets, TwoMachinesGetDifferentKeysAndNeitherOpensTheOthersFile) {
    Forgotten forgotten;
    struct Made {
        DatabaseSecrets secrets;
        Q7String archiveKey;
        std::string file;
    } made[2];
    // Both machines use the same path, so one's file can later be put in the other's place.
    const std::u16string path = u"C:\\data\\store.db";
    auto settingsOf = [&] {
        DBConnectionSettings settings;
        settings.dbType = 0;
        settings.database = Q7String(path.c_str());
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        settings.encrypted = true;
        return settings;
    };
    QueryMaker maker(0);
    for (Made& machineMade : made) {
        // Without this the second machine would start with the first one's secrets still in
        // memory, and the two would not differ.
        forgetDatabaseSecrets();
        auto machine = MachineBuilder().administrator(true).build();
        DBConnectionSettings settings = settingsOf();
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        ASSERT_TRUE(agent.executeDirectQuery(Query(Q7String(u"CREATE TABLE S(X); INSERT INTO S VALUES('mine');"))));
        // The agent is shut down before the file is read, so that the copy is taken from a closed
        // database.
        agent.shutdown();
        const auto secrets = databaseSecrets();
        ASSERT_TRUE(secrets);
        machineMade.secrets = *secrets;
        machineMade.archiveKey = EncryptionDBArchive().encryptionKey();
        machineMade.file = machine->readFile(path);
        EXPECT_EQ(machine->regValue("HKLM", storedKey, u"SQLitePassphrase")->data, secrets->sqlitePassphrase);
        // A clear SQLite file begins with this text and would show the inserted value as it
        // stands.
        EXPECT_EQ(machineMade.file.find("SQLite format 3"), std::string::npos);
        EXPECT_EQ(machineMade.file.find("mine"), std::string::npos);
    }
    EXPECT_NE(made[0].secrets.sqlitePassphrase, made[1].secrets.sqlitePassphrase);
    EXPECT_NE(made[0].archiveKey, made[1].archiveKey);
    EXPECT_EQ(made[0].archiveKey.length(), 32u);

    // Each machine takes a turn with the other's file: reader 0 gets the file of made[1], reader 1
    // that of made[0].
    for (int reader = 0; reader < 2; ++reader) {
        SCOPED_TRACE(reader);
        forgetDatabaseSecrets();
        auto machine = MachineBuilder().administrator(true).build();
        // Stored before any agent starts, so that this new machine uses the reader's secrets
        // instead of making its own.
        ASSERT_TRUE(storeDatabaseSecrets(made[reader].secrets));
        // The other machine's file.
        machine->writeFile(path, made[1 - reader].file);
        DBConnectionSettings settings = settingsOf();
        SQLiteAgent stranger;
        EXPECT_FALSE(stranger.startup(0, settings, &maker, nullptr));
        EXPECT_EQ(settings.keyResult, -2);
        stranger.shutdown();
        // Given the other machine's secrets, an administrator's machine reads it.
        ASSERT_TRUE(storeDatabaseSecrets(made[1 - reader].secrets));
        // Drops what the failed start loaded, so that the next agent works from the secrets just
        // stored. The settings are made anew too, because startup writes keyResult into them.
        forgetDatabaseSecrets();
        settings = settingsOf();
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        StringResultSet rows;
        ASSERT_TRUE(agent.executeDirectStringResultQuery(Query(Q7String(u"SELECT X FROM S")), &rows));
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0][0], "mine");
        agent.shutdown();
    }
}

// Without the installation's passphrase (a program that is not elevated, or a key open to
// others) an encrypted database that names no key is neither opened nor made in clear.
TEST(InstallationSecrets, WithoutThePassphraseNoFileIsOpenedOrMadeInClear) {
    Forgotten forgotten;
    struct Case {
        const char* who;
        bool administrator;
        bool openKey;
    } cases[] = {{"standard user", false, false}, {"key open to others", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        forgetDatabaseSecrets();
        MachineBuilder builder;
        // The folder exists in both cases, so a missing folder cannot be the reason for the failed
        // start.
        builder.administrator(c.administrator).folder(u"C:\\data");
        // Here both values are already in the key, so the refusal does not come from their
        // absence.
        if (c.openKey)
            builder.regValue("HKLM", storedKey, u"SQLitePassphrase", REG_BINARY, std::string(32, 'a'))
                .regValue("HKLM", storedKey, u"ArchiveKey", REG_BINARY, std::string(32, 'b'));
        auto machine = builder.build();
        DBConnectionSettings settings;
        settings.dbType = 0;
        settings.database = Q7String(u"C:\\data\\store.db");
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        settings.encrypted = true;
        QueryMaker maker(0);
        SQLiteAgent agent;
        EXPECT_FALSE(agent.startup(0, settings, &maker, nullptr));
        agent.shutdown();
        // Fails only for a file that begins with the clear SQLite header; no file at all also
        // passes, and the && keeps a missing one from being read.
        EXPECT_FALSE(machine->exists(u"C:\\data\\store.db") &&
                     machine->readFile(u"C:\\data\\store.db").rfind("SQLite format 3", 0) == 0);
        EXPECT_TRUE(EncryptionDBArchive().encryptionKey().isEmpty());
    }
}

}  // namespace
