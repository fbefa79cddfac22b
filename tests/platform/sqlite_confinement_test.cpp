// The database engine inside a program of the machine: the files it names by itself beside a
// database (its journal, write-ahead log and shared-memory index) are the machine's, as every
// file the program names is, so a link planted at one of those names never leads out.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <string>

#include "windows.h"
#include "wsi/machine.h"
#include "wsi/testkit.h"

namespace wsi {
bool sqliteUsesMachinePaths();
}

namespace {

namespace fs = std::filesystem;

// A host folder outside the machine with one watched file of 39 bytes.
class SqliteSideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        machine = wsi::testkit::MachineBuilder().folder(u"C:\\Data").build();
        ASSERT_TRUE(wsi::sqliteUsesMachinePaths());
    }
    void expectHostAsItWas(const std::string& what) const {
        EXPECT_TRUE(host.asItWas()) << what << ": the host file now holds "
                                    << wsi::readWholeFile(host.watched()).size() << " bytes";
    }
    static int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

    const wsi::testkit::HostFolder host{"a host file no program may ever change."};
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(SqliteSideFiles, ALinkAtASideFileNameNeverLeadsOutOfTheMachine) {
    ASSERT_EQ(wsi::readWholeFile(host.watched()).size(), 39u);
    const std::string up = "../../../../../../../../../../../../..";
    struct Case {
        const char* suffix;
        const char* journalMode;
        bool relative;
        const char* target;
    } const cases[] = {
        {"-journal", "DELETE", false, "watched.txt"}, {"-journal", "DELETE", true, "watched.txt"},
        {"-journal", "DELETE", false, "made.txt"},    {"-journal", "PERSIST", false, "watched.txt"},
        {"-wal", "WAL", false, "watched.txt"},        {"-wal", "WAL", true, "watched.txt"},
        {"-wal", "WAL", false, "made.txt"},           {"-shm", "WAL", false, "watched.txt"},
        {"-shm", "WAL", true, "watched.txt"},         {"-shm", "WAL", false, "made.txt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.suffix) + " " + c.journalMode + (c.relative ? " relative " : " ") + c.target;
        const std::string name = "case" + std::to_string(++n) + ".db";
        const std::string database = "C:\\Data\\" + name;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        ASSERT_EQ(exec(db, "CREATE TABLE T(X); INSERT INTO T VALUES(1);"), SQLITE_OK) << what;
        ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
        const fs::path target = host.path() / c.target;
        fs::create_symlink(c.relative ? fs::path(up + target.string()) : target,
                           fs::path(machine->hostPath(u"C:\\Data")) / (name + c.suffix));
        db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << what;
        exec(db, std::string("PRAGMA journal_mode=") + c.journalMode + ";");
        exec(db, "INSERT INTO T VALUES(randomblob(3000));");
        sqlite3_close(db);
        expectHostAsItWas(what);
    }
}

// Without links, every side file is made and found in the database's own folder of the drive,
// by the name the program gave in any case.
TEST_F(SqliteSideFiles, SideFilesLieBesideTheDatabaseInTheMachine) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2("c:\\data\\WAL.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ASSERT_EQ(exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE T(X); INSERT INTO T VALUES(1);"), SQLITE_OK);
    EXPECT_TRUE(fs::is_regular_file(machine->hostPath(u"C:\\Data\\WAL.db-wal")));
    EXPECT_TRUE(fs::is_regular_file(machine->hostPath(u"C:\\Data\\WAL.db-shm")));
    sqlite3* second = nullptr;
    ASSERT_EQ(sqlite3_open_v2("C:\\DATA\\wal.DB", &second, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(exec(second, "INSERT INTO T VALUES(2);"), SQLITE_OK);
    sqlite3_close(second);
    sqlite3_close(db);
    EXPECT_FALSE(fs::exists(machine->hostPath(u"C:\\Data\\WAL.db-wal")));
    // A rollback journal, kept after the commit.
    ASSERT_EQ(sqlite3_open_v2("C:\\Data\\Rollback.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    ASSERT_EQ(exec(db, "PRAGMA journal_mode=PERSIST; CREATE TABLE T(X); INSERT INTO T VALUES(1);"), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(fs::is_regular_file(machine->hostPath(u"C:\\Data\\Rollback.db-journal")));
    // The engine's full name of a database is its Windows path.
    ASSERT_EQ(sqlite3_open_v2("C:\\Data\\.\\Rollback.db", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_STREQ(sqlite3_db_filename(db, "main"), "C:\\Data\\Rollback.db");
    sqlite3_close(db);
}

}  // namespace
