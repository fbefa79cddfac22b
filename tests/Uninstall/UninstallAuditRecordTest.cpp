// The removal's audit record in the administration database, appended by calling the step
// directly on a simulated machine, and read back through the library and with the sqlite3
// command-line tool.
#include <gtest/gtest.h>

#include "InstallLogText.h"
#include <windows.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AuditDatabaseCheck.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/UninstallAuditRecord.h"
#include "Uninstall/UninstallInfo.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

const char16_t* const root = u"C:\\Program Files\\MALVO";
const char16_t* const database = u"C:\\Program Files\\MALVO\\Server\\profile\\Admin_AuditLog.db";
using auditdb::auditTable;
using auditdb::count;

class UninstallAuditRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = MachineBuilder()
                      .folder(u"C:\\Program Files\\MALVO\\Server\\profile")
                      .folder(u"C:\\Program Files\\MALVO\\Install")
                      .program(u"C:\\Program Files\\MALVO\\InstallUpdate\\Uninstall.exe")
                      .build();
        info = std::make_unique<::UninstallInfo>();
        info->installRoot = Q7String(root);
        log = std::make_unique<InstallFileLog>();
        ASSERT_TRUE(log->start(info->installFolder(), u"uninstall", 0));
        dbFile = machine->hostPath(database);
    }
    void TearDown() override {
        log.reset();
        info.reset();
        machine.reset();
    }

    void makeDatabase(const std::string& sql) { auditdb::makeDatabase(dbFile, sql); }
    std::string sqlite(const std::string& sql) { return auditdb::sqlite(dbFile, sql); }

    // Everything the install log holds once it is stopped.
    std::string logText() { return installLogText(*log, *info, *machine); }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
    std::unique_ptr<::UninstallInfo> info;
    std::unique_ptr<InstallFileLog> log;
    std::string dbFile;
};

TEST_F(UninstallAuditRecordTest, TheDatabaseLiesInTheServerProfile) {
    EXPECT_EQ(uninstallAuditDatabasePath(), Q7String(database));
}

TEST_F(UninstallAuditRecordTest, TheRecordIsReadBackThroughTheLibraryAndTheCommandLineTool) {
    makeDatabase(auditTable);
    const Q7Time before = Q7Time::now();
    EXPECT_TRUE(writeUninstallAuditRecord());

    ASSERT_NO_FATAL_FAILURE(auditdb::expectOneRemovalRecord(Q7String(database), dbFile, before));

    // The file stays plain: the tool reads it without a key, and its first bytes say so.
    EXPECT_EQ(machine->readFile(database).substr(0, 15), "SQLite format 3");
    EXPECT_EQ(count(logText(), "audit record"), 0u);
}

// The server's profile folder, or the database itself, made a link to a user's database: no
// row is written through it, and the log says why.
TEST_F(UninstallAuditRecordTest, NoRowIsWrittenThroughALinkOutOfTheSuite) {
    const std::u16string profile = u"C:\\Program Files\\MALVO\\Server\\profile";
    const std::u16string users = u"C:\\Users\\User\\Documents\\audit";
    machine->writeFile(users + u"\\notes.txt", "the user's");
    dbFile = machine->hostPath(users + u"\\Admin_AuditLog.db");
    makeDatabase(auditTable);
    // The database a link, then the profile folder a link.
    machine->link(Q7String(database).str(), wsi::testkit::TestMachine::driveTarget(users + u"\\Admin_AuditLog.db"));
    EXPECT_TRUE(writeUninstallAuditRecordIfRequested(0x40));
    EXPECT_EQ(sqlite("SELECT count(*) FROM TB_AUDIT_LOG;"), "0\n");
    ASSERT_TRUE(DeleteFileW(database));
    ASSERT_TRUE(RemoveDirectoryW(profile.c_str()));
    machine->link(profile, wsi::testkit::TestMachine::driveTarget(users));
    EXPECT_TRUE(writeUninstallAuditRecordIfRequested(0x40));
    EXPECT_EQ(sqlite("SELECT count(*) FROM TB_AUDIT_LOG;"), "0\n");
    const std::string text = logText();
    EXPECT_EQ(count(text, "Uninstall audit record not written: the database, or a folder on its way, leads out of the "
                          "install root"),
              2u)
        << text;
}

TEST_F(UninstallAuditRecordTest, EitherCertificationBitAsksForTheRecord) {
    makeDatabase(auditTable);
    struct Case {
        uint32_t flags;
        bool wanted;
    };
    const Case cases[] = {{0x40, true}, {0x80, true}, {0xC0, true}, {0xFFFFFFFF, true},
                          {0, false},   {0x3F, false}, {0x100, false}, {0xFFFFFF3F, false}};
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::string before = machine->readFile(database);
        EXPECT_EQ(writeUninstallAuditRecordIfRequested(c.flags), c.wanted);
        if (c.wanted) ++rows;
        EXPECT_EQ(sqlite("SELECT count(*) FROM TB_AUDIT_LOG WHERE TYPE4 = 306308;"), std::to_string(rows) + "\n");
        // Without the bits the file is not even opened: not a byte changes and no companion appears.
        if (!c.wanted) {
            EXPECT_EQ(machine->readFile(database), before);
        }
        EXPECT_FALSE(machine->exists(std::u16string(database) + u".check"));
        EXPECT_FALSE(machine->exists(std::u16string(database) + u"-journal"));
    }
    EXPECT_EQ(count(logText(), "audit record"), 0u);
}

// A file the step cannot use leaves no row and no new file, and says so in one log line.
TEST_F(UninstallAuditRecordTest, AnUnusableDatabaseAddsNoRowAndOneLogLine) {
    struct Case {
        const char* name;
        std::string content;  // empty: no file at all
        const char* table;    // made with the tool when set
    };
    const std::string garbage(4096, '\x5A');
    const Case cases[] = {
        {"missing", "", nullptr},
        {"without the audit table", "", "CREATE TABLE OTHER(A INTEGER);"},
        {"not a database", garbage, nullptr},
        {"an empty file", std::string(), "EMPTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(database);
        if (c.table != nullptr && std::string(c.table) == "EMPTY")
            machine->writeFile(database, "");
        else if (c.table != nullptr)
            makeDatabase(c.table);
        else if (!c.content.empty())
            machine->writeFile(database, c.content);
        const bool existed = machine->exists(database);
        const std::string before = existed ? machine->readFile(database) : std::string();

        // A fresh log for each case; the old one goes first, since the log is a singleton.
        log.reset();
        log = std::make_unique<InstallFileLog>();
        std::vector<Q7String> old;
        listFiles(info->installFolder(), u"txt", &old);
        for (const Q7String& name : old) DeleteFileW((info->installFolder().str() + u"\\" + name.str()).c_str());
        ASSERT_TRUE(log->start(info->installFolder(), u"uninstall", 0));

        EXPECT_TRUE(writeUninstallAuditRecordIfRequested(0x40));
        EXPECT_EQ(machine->exists(database), existed);
        if (existed) {
            EXPECT_EQ(machine->readFile(database), before);
        }
        EXPECT_FALSE(machine->exists(std::u16string(database) + u".recovered.bak"));
        const std::string text = logText();
        EXPECT_EQ(count(text, "Uninstall audit record not written"), 1u) << text;
        EXPECT_NE(text.find("Admin_AuditLog.db"), std::string::npos) << text;
    }
}

// Another program holds the database locked the whole time, for writing (readers still
// read) or exclusively (nobody reads): the step gives up without a row instead of waiting, the
// database is not taken for damaged, and the lock holder's data stays as it was.
TEST_F(UninstallAuditRecordTest, ADatabaseLockedByAnotherProcessAddsNoRow) {
    makeDatabase(std::string(auditTable) + "INSERT INTO TB_AUDIT_LOG(TIME) VALUES(1);");
    for (const char* lock : {"BEGIN IMMEDIATE;", "BEGIN EXCLUSIVE;"}) {
        SCOPED_TRACE(lock);
        const std::string before = machine->readFile(database);
        // The command-line tool takes the lock, says so through a marker file, and holds the
        // lock until its input ends.
        const std::string marker = machine->root().string() + "/locked.marker";
        std::remove(marker.c_str());
        FILE* holder = popen(("sqlite3 -batch '" + dbFile + "' > /dev/null 2>&1").c_str(), "w");
        ASSERT_NE(holder, nullptr);
        std::fprintf(holder, "%s\nINSERT INTO TB_AUDIT_LOG(TIME) VALUES(2);\n.shell touch '%s'\n", lock, marker.c_str());
        std::fflush(holder);
        for (int wait = 0; wait < 6000 && access(marker.c_str(), F_OK) != 0; ++wait) usleep(10000);
        ASSERT_EQ(access(marker.c_str(), F_OK), 0) << "the tool never took the lock";

        EXPECT_TRUE(writeUninstallAuditRecordIfRequested(0x80));

        pclose(holder);
        EXPECT_EQ(sqlite("SELECT KEY, TIME, TYPE4 FROM TB_AUDIT_LOG;"), "1|1|\n");
        EXPECT_EQ(machine->readFile(database), before);
        EXPECT_FALSE(machine->exists(std::u16string(database) + u".recovered.bak"));
    }
    const std::string text = logText();
    EXPECT_EQ(count(text, "Uninstall audit record not written"), 2u) << text;
}

}  // namespace
