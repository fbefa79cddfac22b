// The operations that rewrite a whole database file (the conversion between plain and
// encrypted files, the recovery through a dump, the migration of a table) keep every row or
// fail with the file as it was, and the files the agents keep beside a database are never
// written through a name someone else put there.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "QuarnelTestSupport.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Quarnel/DBErrorLog.h"
#include "Quarnel/ODBCAgent.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "Quarnel/SqlText.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

// Passes over every failed statement, as an application that keeps going would.
class AbsorbingObserver : public Morv::testing::VerdictObserver {
public:
    AbsorbingObserver() : VerdictObserver(Absorb) {}
    void onRecoverEnd(DBConnectionSettings&, bool ok) override { recovered = ok; }
    bool recovered = false;
};

const char16_t* const database = u"C:\\data\\store.db";

class SQLiteFileSafetyTest : public ::testing::Test {
public:
    void SetUp() override {
        machine = MachineBuilder().folder(u"C:\\work").program(u"C:\\Prog\\App.exe").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.database = Q7String(database);
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }

    // The database's objects and rows as the engine reads them with the key (none: plain).
    std::string contents(const std::string& key, const char* const* queries) const {
        sqlite3* db = nullptr;
        std::string out;
        // The engine takes the machine's Windows names.
        if (sqlite3_open_v2(utf8(Q7String(database)).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return "<no open>";
        }
        if (!key.empty()) sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        for (const char* const* query = queries; *query; ++query) {
            char* error = nullptr;
            const int rc = sqlite3_exec(
                db, *query,
                [](void* context, int count, char** values, char**) {
                    auto& text = *static_cast<std::string*>(context);
                    for (int i = 0; i < count; ++i) text += std::string(values[i] ? values[i] : "NULL") + "|";
                    text += "\n";
                    return 0;
                },
                &out, &error);
            if (rc != SQLITE_OK) out += std::string("<error ") + (error ? error : "") + ">\n";
            sqlite3_free(error);
        }
        sqlite3_close(db);
        return out;
    }

    static int inChild(const std::function<int()>& work) { return Morv::testing::exitCodeInChild(work, 60); }
    // From now on the process writes no file beyond 4,096 bytes, as on a full disk.
    static void fillTheDisk() {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    // A start after a recovery that could not read every table left its damaged file, which
    // reads "damaged <start>", as the backup: the database of 400 rows starts.
    void startAfterAnIncompleteRecovery(int start);

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    QueryMaker maker{0};
    AbsorbingObserver observer;
};

void run(SQLiteAgent& agent, const char16_t* sql) {
    ASSERT_TRUE(agent.executeDirectQuery(Query(Q7String(sql))));
}

// Table T with 400 rows of 100 characters: a database of many pages.
void fillTable(SQLiteAgent& agent) {
    run(agent, u"CREATE TABLE T(X);"
               u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 400) "
               u"INSERT INTO T SELECT hex(randomblob(50)) FROM N;");
}

int64_t number(SQLiteAgent& agent, const char16_t* sql) {
    int64_t value = -1;
    EXPECT_TRUE(agent.queryInt64(Q7String(sql), &value)) << utf8(Q7String(sql));
    return value;
}

}  // namespace

void SQLiteFileSafetyTest::startAfterAnIncompleteRecovery(int start) {
    machine->writeFile(u"C:\\data\\store.db.recovered.bak", "damaged " + std::to_string(start));
    machine->writeFile(u"C:\\data\\store.db.recovered.bak.unread", "B\r\n");
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T"), 400);
    agent.shutdown();
}

// A file whose copy is not made by copying each table's rows on its own: a full-text table,
// whose rows live in shadow tables the schema names too, and an insert trigger that fills a
// second table. Converted to encrypted and back, each keeps every object and every row; a
// conversion that cannot be made fails the start and leaves the file byte for byte.
TEST_F(SQLiteFileSafetyTest, AConversionKeepsEveryRowOrFailsWithTheFileAsItWas) {
    struct Case {
        const char* name;
        const char16_t* schema;
        const char* queries[4];
    };
    const Case cases[] = {
        {"full-text table",
         u"CREATE VIRTUAL TABLE F USING fts4(T); INSERT INTO F VALUES('alpha words'), ('beta words'), ('gamma');",
         {"SELECT count(*) FROM F;", "SELECT T FROM F WHERE F MATCH 'words' ORDER BY T;",
          "SELECT type, name FROM sqlite_master ORDER BY type, name;", nullptr}},
        {"insert trigger",
         u"CREATE TABLE A(X); CREATE TABLE B(Y);"
         u"CREATE TRIGGER FILL AFTER INSERT ON A BEGIN INSERT INTO B VALUES(new.X); END;"
         u"INSERT INTO A VALUES(1), (2), (3);",
         {"SELECT count(*) FROM A;", "SELECT group_concat(Y) FROM (SELECT Y FROM B ORDER BY Y);",
          "SELECT type, name FROM sqlite_master ORDER BY type, name;", nullptr}},
    };
    const std::string key = "conversion-key";
    for (const Case& c : cases) {
        for (const bool withObserver : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withObserver ? ", absorbing observer" : ", no observer"));
            deleteFile(Q7String(database));
            DBConnectionSettings plain = settings;
            {
                SQLiteAgent agent;
                ASSERT_TRUE(agent.startup(0, plain, &maker, nullptr));
                run(agent, c.schema);
                agent.shutdown();
            }
            const std::string expected = contents("", c.queries);
            ASSERT_EQ(expected.find("<error"), std::string::npos) << expected;
            ASSERT_EQ(expected.find("<no open>"), std::string::npos) << expected;

            // Encrypted on open.
            DBConnectionSettings encrypted = settings;
            encrypted.encrypted = true;
            encrypted.keys = {key};
            {
                SQLiteAgent agent;
                ASSERT_TRUE(agent.startup(0, encrypted, &maker, withObserver ? &observer : nullptr));
                EXPECT_TRUE(encrypted.encrypted);
                agent.shutdown();
            }
            EXPECT_NE(machine->readFile(database).rfind("SQLite format 3", 0), 0u);
            EXPECT_EQ(contents(key, c.queries), expected);
            EXPECT_FALSE(machine->exists(u"C:\\data\\store.encrypt.db"));

            // And back to plain.
            DBConnectionSettings decrypted = encrypted;
            decrypted.encryptionConversion = 2;
            {
                SQLiteAgent agent;
                ASSERT_TRUE(agent.startup(0, decrypted, &maker, withObserver ? &observer : nullptr));
                EXPECT_FALSE(decrypted.encrypted);
                agent.shutdown();
            }
            EXPECT_EQ(machine->readFile(database).rfind("SQLite format 3", 0), 0u);
            EXPECT_EQ(contents("", c.queries), expected);
            EXPECT_FALSE(machine->exists(u"C:\\data\\store.decrypt.db"));

            // A conversion whose copy cannot be written (a folder holds its name): the start
            // fails, and the file stays as it was.
            std::filesystem::create_directory(machine->hostPath(u"C:\\data\\store.encrypt.db"));
            const std::string before = machine->readFile(database);
            {
                DBConnectionSettings again = settings;
                again.encrypted = true;
                again.keys = {key};
                SQLiteAgent agent;
                EXPECT_FALSE(agent.startup(0, again, &maker, withObserver ? &observer : nullptr));
                EXPECT_EQ(agent.state, DBAgent::NotConnected);
                agent.shutdown();
            }
            EXPECT_TRUE(machine->readFile(database) == before);
            std::filesystem::remove(machine->hostPath(u"C:\\data\\store.encrypt.db"));
        }
    }
}

// Three tables, the middle one's first page destroyed: the recovery rebuilds the tables before
// and after it, names the one it could not read, and keeps the damaged file. A second
// recovery keeps that file too: it is the only copy of the rows the first one could not read.
TEST_F(SQLiteFileSafetyTest, ATableThatCannotBeReadKeepsTheTablesAfterItAndTheDamagedFile) {
    int64_t middleRoot = 0;
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"CREATE TABLE A(X); CREATE TABLE B(X); CREATE TABLE C(X);");
        for (const char16_t* table : {u"A", u"B", u"C"})
            run(agent, (Q7String(u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 300) "
                                 u"INSERT INTO ") +
                        table + u" SELECT 'row ' || I || ' ' || hex(randomblob(40)) FROM N;")
                           .c_str());
        middleRoot = number(agent, u"SELECT rootpage FROM sqlite_master WHERE name = 'B'");
        agent.shutdown();
    }
    ASSERT_GT(middleRoot, 1);
    std::string file = machine->readFile(database);
    const size_t page = 4096 * static_cast<size_t>(middleRoot - 1);
    ASSERT_LE(page + 4096, file.size());
    file.replace(page, 4096, std::string(4096, '\x5a'));
    machine->writeFile(database, file);

    settings.forceCheck = true;
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        EXPECT_TRUE(observer.recovered);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM A"), 300);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 300);
        agent.shutdown();
    }
    EXPECT_TRUE(machine->readFile(u"C:\\data\\store.db.recovered.bak") == file);
    const std::string entry = machine->readFile(u"C:\\data\\sqlite_last_error.txt");
    EXPECT_NE(entry.find("tables not read whole"), std::string::npos) << entry;
    EXPECT_NE(entry.find(": B]"), std::string::npos) << entry;

    settings.forceCheck = false;
    settings.forceRecover = true;
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM C"), 300);
        agent.shutdown();
    }
    EXPECT_TRUE(machine->readFile(u"C:\\data\\store.db.recovered.1.bak") == file);
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.recovered.bak"));
}

// A recovery stopped after the rebuilt file went in, finished at a start whose disk takes no
// file beyond 4,096 bytes: the backup cannot be copied back whole, so the start fails, the
// database keeps every byte, and the dump that marks the recovery stays for the next start,
// which finishes it.
TEST_F(SQLiteFileSafetyTest, AnInterruptedRecoveryFinishedOnAFullDiskKeepsTheWholeDatabase) {
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        fillTable(agent);
        ASSERT_TRUE(agent.dump(Q7String(u"C:\\data\\store.db.temp0.dbm")));
        ASSERT_TRUE(agent.backupDatabase(Q7String(u"C:\\data\\store.db.recovered.bak")));
        run(agent, u"DELETE FROM T WHERE rowid > 100;");
        agent.shutdown();
    }
    const std::string database0 = machine->readFile(database);
    const std::string backup = machine->readFile(u"C:\\data\\store.db.recovered.bak");
    ASSERT_GT(backup.size(), 4096u * 4);

    EXPECT_EQ(inChild([this] {
                  fillTheDisk();
                  SQLiteAgent agent;
                  return agent.startup(0, settings, &maker, nullptr) ? 1 : 0;
              }),
              0)
        << "the start on a full disk succeeded";
    EXPECT_TRUE(machine->readFile(database) == database0);
    EXPECT_TRUE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
    EXPECT_TRUE(machine->readFile(u"C:\\data\\store.db.recovered.bak") == backup);
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.rebuild"));

    // With room on the disk, the next start puts the backup back and checks it.
    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM T"), 400);
    agent.shutdown();
    EXPECT_FALSE(machine->exists(u"C:\\data\\store.db.temp0.dbm"));
}

// A backup the disk cannot take whole fails and leaves no partial copy, which would pass for
// the database and refuse every later backup to that name.
TEST_F(SQLiteFileSafetyTest, ABackupCutShortByAFullDiskLeavesNoPartialCopy) {
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        fillTable(agent);
        agent.shutdown();
    }
    EXPECT_EQ(inChild([this] {
                  SQLiteAgent agent;
                  if (!agent.startup(0, settings, &maker, nullptr)) return 2;
                  fillTheDisk();
                  return agent.backupDatabase(Q7String(u"C:\\data\\copy.db")) ? 1 : 0;
              }),
              0);
    EXPECT_FALSE(machine->exists(u"C:\\data\\copy.db"));

    SQLiteAgent agent;
    ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
    EXPECT_TRUE(agent.backupDatabase(Q7String(u"C:\\data\\copy.db")));
    agent.shutdown();
}

// Version 1 with five rows; version 2 adds a column that can hold no value for them and fails;
// the corrected version 2 then migrates the five rows. A failed migration leaves the table and
// its version as they were and fails the start, whatever the error observer makes of it.
TEST_F(SQLiteFileSafetyTest, AFailedMigrationKeepsTheTableAndItsRows) {
    const auto definitions = [](const char16_t* columns, uint8_t major) {
        TableDefinition log;
        log.createSql = Q7String(u"CREATE TABLE TB_LOG (") + columns + u");";
        log.version = {major, 0, 0, 0};
        log.description = Q7String(u"log");
        log.keepDataOnMigration = true;
        log.keepDataFromVersion = {1, 0, 0, 0};
        return std::vector<TableDefinition>{Morv::testing::versionTable(), log};
    };
    struct Start {
        const char* name;
        const char16_t* columns;
        uint8_t major;
        bool succeeds;
        int64_t storedMajor;
    };
    const Start starts[] = {
        {"version 1", u"KEY INTEGER PRIMARY KEY, NAME TEXT", 1, true, 1},
        {"version 2 failing", u"KEY INTEGER PRIMARY KEY, NAME TEXT, EXTRA TEXT NOT NULL", 2, false, 1},
        {"version 2 again failing", u"KEY INTEGER PRIMARY KEY, NAME TEXT, EXTRA TEXT NOT NULL", 2, false, 1},
        {"version 2 corrected", u"KEY INTEGER PRIMARY KEY, NAME TEXT, EXTRA TEXT NOT NULL DEFAULT ''", 2, true, 2},
    };
    settings.assertOnTableFailure = false;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        settings.tables = definitions(start.columns, start.major);
        SQLiteAgent agent;
        EXPECT_EQ(agent.startup(0, settings, &maker, &observer), start.succeeds);
        if (!start.succeeds) {
            // Read as it was left.
            DBConnectionSettings reader = settings;
            reader.tables.clear();
            ASSERT_TRUE(agent.startup(0, reader, &maker, &observer));
        } else if (start.major == 1) {
            run(agent, u"INSERT INTO TB_LOG(NAME) VALUES('a'), ('b'), ('c'), ('d'), ('e');");
        }
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM TB_LOG"), 5);
        EXPECT_EQ(number(agent, u"SELECT MAJOR FROM TB_TABLE_VERSION WHERE TABLE_NAME = 'TB_LOG'"), start.storedMajor);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM sqlite_master WHERE name = 'temp_table'"), 0);
        agent.shutdown();
    }

    // Rows an earlier migration left in its renamed table are never dropped by the next one.
    {
        SQLiteAgent agent;
        DBConnectionSettings reader = settings;
        reader.tables.clear();
        ASSERT_TRUE(agent.startup(0, reader, &maker, &observer));
        run(agent, u"CREATE TABLE temp_table(KEY INTEGER, NAME TEXT); INSERT INTO temp_table VALUES(1, 'left');");
        agent.shutdown();
    }
    settings.tables = definitions(u"KEY INTEGER PRIMARY KEY, NAME TEXT, EXTRA TEXT NOT NULL DEFAULT '', MORE TEXT", 3);
    SQLiteAgent agent;
    EXPECT_FALSE(agent.startup(0, settings, &maker, &observer));
    DBConnectionSettings reader = settings;
    reader.tables.clear();
    ASSERT_TRUE(agent.startup(0, reader, &maker, &observer));
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM temp_table"), 1);
    EXPECT_EQ(number(agent, u"SELECT count(*) FROM TB_LOG"), 5);
    agent.shutdown();
}

// A link or a second name of a user's file planted at the name of a file an agent keeps (the
// check marker beside the database, the last-error files beside it or beside the program):
// the agent's file replaces the name, and the user's file stays as it was.
TEST_F(SQLiteFileSafetyTest, ALinkAtASideFileNameLeavesTheUsersFileAsItWas) {
    enum Planted { symbolicLink, secondName };
    struct Case {
        const char* name;
        const char16_t* path;
        void (*write)(SQLiteFileSafetyTest& test);
    };
    const Case cases[] = {
        {"check marker", u"C:\\data\\store.db.check",
         [](SQLiteFileSafetyTest& test) {
             SQLiteAgent agent;
             ASSERT_TRUE(agent.startup(0, test.settings, &test.maker, nullptr));
             agent.shutdown();
         }},
        {"SQLite last error", u"C:\\data\\sqlite_last_error.txt",
         [](SQLiteFileSafetyTest& test) {
             SQLiteAgent agent;
             ASSERT_TRUE(agent.startup(0, test.settings, &test.maker, nullptr));
             EXPECT_THROW(agent.executeDirectQuery(Query(Q7String(u"SELECT * FROM MISSING"))), Q7Exception);
             agent.shutdown();
         }},
        {"ODBC last error", u"C:\\Prog\\odbc_last_error.txt",
         [](SQLiteFileSafetyTest&) {
             ODBCAgent agent;
             writeDBErrorLogCode(Q7String(u"dsn"), 1, Q7String(u"failed"), Query(), agent.lastErrorFile);
         }},
        {"MariaDB last error", u"C:\\Prog\\_mariadb_last_error.txt",
         [](SQLiteFileSafetyTest&) {
             // The MariaDB agent's default name (the agent itself needs its client library).
             writeDBErrorLogCode(Q7String(u"vms"), 1, Q7String(u"failed"), Query(),
                                 Q7String(u".\\_mariadb_last_error.txt"));
         }},
    };
    const std::u16string user = u"C:\\Users\\doc.txt";
    const std::string words = "the user's own words\r\n";
    for (const Case& c : cases) {
        for (const Planted planted : {symbolicLink, secondName}) {
            SCOPED_TRACE(std::string(c.name) + (planted == symbolicLink ? ", symbolic link" : ", second name"));
            deleteFile(Q7String(c.path));
            machine->writeFile(user, words);
            std::filesystem::create_directories(std::filesystem::path(machine->hostPath(c.path)).parent_path());
            if (planted == symbolicLink)
                machine->link(c.path, "../Users/doc.txt");
            else
                std::filesystem::create_hard_link(machine->hostPath(user), machine->hostPath(c.path));
            c.write(*this);
            EXPECT_EQ(machine->readFile(user), words);
            EXPECT_FALSE(machine->linkExists(c.path));
            if (machine->exists(c.path)) {
                EXPECT_NE(machine->readFile(c.path), words);
                EXPECT_EQ(std::filesystem::hard_link_count(machine->hostPath(c.path)), 1u);
            }
        }
    }
}

// A file's own settings (the application's version number and identifier, the auto-vacuum
// mode) go with it into the encrypted copy and back into the plain one.
TEST_F(SQLiteFileSafetyTest, AConversionKeepsTheFilesSettings) {
    const char* queries[] = {"PRAGMA user_version;", "PRAGMA application_id;", "PRAGMA auto_vacuum;",
                             "SELECT count(*) FROM T;", nullptr};
    const std::string expected = "7|\n4660|\n1|\n400|\n";
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        run(agent, u"PRAGMA auto_vacuum = FULL; PRAGMA user_version = 7; PRAGMA application_id = 4660;");
        fillTable(agent);
        agent.shutdown();
    }
    ASSERT_EQ(contents("", queries), expected);
    const std::string key = "settings-key";
    DBConnectionSettings encrypted = settings;
    encrypted.encrypted = true;
    encrypted.keys = {key};
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, encrypted, &maker, nullptr));
        agent.shutdown();
    }
    EXPECT_NE(machine->readFile(database).rfind("SQLite format 3", 0), 0u);
    EXPECT_EQ(contents(key, queries), expected);
    encrypted.encryptionConversion = 2;
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, encrypted, &maker, nullptr));
        EXPECT_FALSE(encrypted.encrypted);
        agent.shutdown();
    }
    EXPECT_EQ(machine->readFile(database).rfind("SQLite format 3", 0), 0u);
    EXPECT_EQ(contents("", queries), expected);
}

// A forced recovery at every start: each replaces the backup of the one before, so the disk
// holds the database and one backup however many starts there are, and every start succeeds.
// A backup whose recovery could not read every table is kept under a number, the newest three
// of them.
TEST_F(SQLiteFileSafetyTest, ForcedRecoveriesKeepTheDiskBoundedAndEveryStartSucceeds) {
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        fillTable(agent);
        agent.shutdown();
    }
    const size_t size = machine->readFile(database).size();
    const auto backups = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\data"))) {
            // Named in any letter case; listed in small letters.
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name.rfind("store.db.", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    settings.forceRecover = true;
    for (int start = 1; start <= 12; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
        EXPECT_TRUE(observer.recovered);
        EXPECT_EQ(number(agent, u"SELECT count(*) FROM T"), 400);
        agent.shutdown();
        EXPECT_EQ(backups(), std::vector<std::string>{"store.db.recovered.bak"});
        EXPECT_LE(machine->readFile(u"C:\\data\\store.db.recovered.bak").size(), 2 * size);
    }
    for (int start = 1; start <= 7; ++start) {
        SCOPED_TRACE("start after an incomplete recovery " + std::to_string(start));
        // From the sixth start on, the same file is named in other letters, as Windows names it
        // too: the backups kept so far are still its own, counted and given up in turn.
        if (start == 6) settings.database = Q7String(u"C:\\data\\Store.DB");
        ASSERT_NO_FATAL_FAILURE(startAfterAnIncompleteRecovery(start));
        if (start != 5 && start != 7) continue;
        EXPECT_EQ(backups(), (std::vector<std::string>{"store.db.recovered." + std::to_string(start - 2) + ".bak",
                                                       "store.db.recovered." + std::to_string(start - 1) + ".bak",
                                                       "store.db.recovered." + std::to_string(start) + ".bak",
                                                       "store.db.recovered.bak"}));
        for (int kept = start - 2; kept <= start; ++kept) {
            const std::u16string name = u"C:\\data\\store.db.recovered." + std::u16string(1, u'0' + kept) + u".bak";
            EXPECT_EQ(machine->readFile(name.c_str()), "damaged " + std::to_string(kept));
        }
    }
}

// Names planted beside the database at the end of the kept backups' numbers, and past them,
// stop no recovery: each start keeps its damaged file under a free number, and the kept ones
// stay few.
TEST_F(SQLiteFileSafetyTest, PlantedBackupNamesStopNoRecovery) {
    {
        SQLiteAgent agent;
        ASSERT_TRUE(agent.startup(0, settings, &maker, nullptr));
        fillTable(agent);
        agent.shutdown();
    }
    machine->writeFile(u"C:\\data\\store.db.recovered.999999999999999999.bak", "planted");
    machine->writeFile(u"C:\\data\\store.db.recovered.1000000000000000000.bak", "planted");
    settings.forceRecover = true;
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_NO_FATAL_FAILURE(startAfterAnIncompleteRecovery(start));
        int kept = 0;
        bool newestKept = false;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\data"))) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("store.db.recovered.", 0) != 0 || name == "store.db.recovered.bak") continue;
            if (name.find(".bak") != name.size() - 4) continue;
            ++kept;
            std::ifstream file(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (content == "damaged " + std::to_string(start)) newestKept = true;
        }
        EXPECT_TRUE(newestKept);
        // Three kept backups at most, besides the name past the numbers', which is no backup.
        EXPECT_LE(kept, 4);
    }
}
