// The removal's audit record written by the uninstaller itself: a quiet run as a process of a
// simulated machine whose administration database the test made, read back afterwards with the
// sqlite3 command-line tool and through the library.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AuditDatabaseCheck.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Time.h"
#include "UninstallerRunMachine.h"

namespace {

using namespace uninstallerrun;
using auditdb::count;

const std::u16string profileFolder = root + u"\\Server\\profile";
const std::u16string database = profileFolder + u"\\Admin_AuditLog.db";
// Empty, so the removal's last step takes it: its absence shows the removal went to the end.
const std::u16string clientFolder = root + u"\\Client";
const char* const notWritten = "Uninstall audit record not written";

// Where the run takes its certification flags from.
struct CertSource {
    std::optional<std::string> setupConfigCert;  // "setup.config" with the identity and this cert
    std::optional<DWORD> registryCert;            // the launcher's "CERT" value
};

class UninstallerAuditRecordRun : public UninstallerRun {
protected:
    // The installed suite with the server's profile folder, the identity from `source`, and the
    // database made by `sql` with the command-line tool (no file when null).
    void install(const CertSource& source, const char* sql) {
        MachineBuilder builder = installed().folder(profileFolder).folder(clientFolder);
        if (source.setupConfigCert)
            builder.file(root + u"\\setup.config", setupConfig(identityObject("1012", *source.setupConfigCert)));
        if (source.registryCert) builder.regDword("HKLM", launcherKey, u"CERT", *source.registryCert);
        ASSERT_NO_FATAL_FAILURE(build(builder));
        dbFile = machine->hostPath(database);
        if (sql != nullptr) {
            ASSERT_NO_FATAL_FAILURE(auditdb::makeDatabase(dbFile, sql));
        }
    }
    // A quiet run that ends with 0 and goes through the removal to its last step. (A build that
    // asks for the record removes no package of its own in a quiet run.)
    void removeQuietly() {
        EXPECT_EQ(run(u"/quiet"), 0u);
        EXPECT_FALSE(machine->exists(clientFolder)) << log();
    }
    bool companionExists() const {
        return machine->exists(database + u"-journal") || machine->exists(database + u"-wal") ||
               machine->exists(database + u".check") || machine->exists(database + u".recovered.bak");
    }

    std::string dbFile;
};

// Either bit, from either source of the identity, gets one removal record; the database stays
// in its folder, which the removal leaves since it is not empty.
TEST_F(UninstallerAuditRecordRun, TheRecordIsWrittenAndReadBackWithTheToolAndTheLibrary) {
    const struct {
        const char* name;
        CertSource source;
    } cases[] = {
        {"0x40 from setup.config", {"64", std::nullopt}},
        {"0x80 from the registry", {std::nullopt, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.source, auditdb::auditTable);
        const Morv::Q7Time before = Morv::Q7Time::now();
        removeQuietly();
        ASSERT_TRUE(machine->exists(database));
        EXPECT_NO_FATAL_FAILURE(auditdb::expectOneRemovalRecord(Morv::Q7String(database), dbFile, before));
        EXPECT_EQ(machine->readFile(database).substr(0, 15), "SQLite format 3");
        EXPECT_FALSE(companionExists());
        EXPECT_EQ(count(log(), notWritten), 0u) << log();
        machine.reset();
    }
}

// Without either bit the database is never opened: a good one keeps every byte and gets no
// journal, and even a damaged one draws no word in the log. "setup.config" wins over the
// registry, so its flags without the bits ask for nothing.
TEST_F(UninstallerAuditRecordRun, WithNeitherBitTheDatabaseIsNotOpened) {
    const struct {
        const char* name;
        CertSource source;
        const char* sql;  // the tool's statements; null: a damaged file
    } cases[] = {
        {"no flags", {std::nullopt, std::nullopt}, auditdb::auditTable},
        {"the other bits", {std::nullopt, 0xFFFFFF3F}, auditdb::auditTable},
        {"setup.config without the bits over the registry's", {"0", 0xC0}, auditdb::auditTable},
        {"a damaged database", {std::nullopt, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.source, c.sql);
        if (c.sql == nullptr) machine->writeFile(database, std::string(4096, '\x5A'));
        const std::string before = machine->readFile(database);
        removeQuietly();
        EXPECT_EQ(machine->readFile(database), before);
        EXPECT_FALSE(companionExists());
        EXPECT_EQ(count(log(), "audit record"), 0u) << log();
        machine.reset();
    }
}

// A database the record cannot go into: the run still ends with 0 after the whole removal, no
// file is made or changed, and the log says once why the row is missing.
TEST_F(UninstallerAuditRecordRun, AMissingOrTablelessDatabaseGetsNoRowAndOneLogLine) {
    const struct {
        const char* name;
        const char* sql;  // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"without the audit table", "CREATE TABLE OTHER(A INTEGER); INSERT INTO OTHER VALUES(7);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install({std::nullopt, 0x40}, c.sql);
        const bool existed = machine->exists(database);
        const std::string before = existed ? machine->readFile(database) : std::string();
        removeQuietly();
        EXPECT_EQ(machine->exists(database), existed);
        if (existed) {
            EXPECT_EQ(machine->readFile(database), before);
            EXPECT_EQ(auditdb::sqlite(dbFile, "SELECT name FROM sqlite_master;"), "OTHER\n");
        }
        EXPECT_FALSE(companionExists());
        const std::string text = log();
        EXPECT_EQ(count(text, notWritten), 1u) << text;
        EXPECT_NE(text.find("Admin_AuditLog.db"), std::string::npos) << text;
        machine.reset();
    }
}

}  // namespace
