// Firewall rules through the netsh tool, products removed through msiexec and the runtime
// installers, on the machine's records.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "Uninstall/FirewallHelpers.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/UninstallInfo.h"
#include "ProgramMachineTest.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_security.h"

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

namespace {

const std::u16string kServer = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe";
const std::u16string kSetup = u"C:\\Program Files\\MALVO\\Setup";
constexpr DWORD kNetshTimeout = 600000;  // six real seconds at this machine's clock

class Helpers : public ProgramMachineTest {};

TEST_F(Helpers, ARuleIsAddedForItsProgramAndDeletedByNameWhateverItsProgram) {
    declareFirewallRule({u"Q7UpgradeServerService.exe", u"In", u"Allow", u"C:\\Other\\program.exe", true});
    declareFirewallRule({u"Keep", u"In", u"Allow", kServer, true});
    ASSERT_EQ(setFirewallRule(kServer.c_str(), u"Q7UpgradeServerService.exe", true, kNetshTimeout), 0u);
    auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[2].name, u"Q7UpgradeServerService.exe");
    EXPECT_EQ(rules[2].program, kServer);
    EXPECT_EQ(rules[2].direction, u"In");
    EXPECT_TRUE(rules[2].enabled);

    ASSERT_EQ(setFirewallRule(nullptr, u"Q7UpgradeServerService.exe", false, kNetshTimeout), 0u);
    rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].name, u"Keep");
    // netsh finding nothing is no failure of the helper.
    EXPECT_EQ(setFirewallRule(nullptr, u"Q7UpgradeServerService.exe", false, kNetshTimeout), 0u);
}

// A rule's program is read as the 64-bit firewall reads it: "%ProgramFiles%" is the native
// folder, so such a rule belongs to a suite there and never to one in the "(x86)" folder, and
// only rules named for their program's file count.
TEST_F(Helpers, ARulesProgramIsFoundWhereTheFirewallExpandsIt) {
    const std::u16string name = u"Q7UpgradeServerService.exe";
    declareFirewallRule({name, u"In", u"Allow", u"%ProgramFiles%\\MALVO\\Update\\Q7UpgradeServerService.exe", true});
    declareFirewallRule({name, u"In", u"Allow", u"%ProgramFiles(x86)%\\Other\\Q7UpgradeServerService.exe", true});
    declareFirewallRule({name, u"In", u"Allow", u"%ProgramFiles%\\MALVO\\Update\\another.exe", true});
    const struct {
        const char16_t* folder;
        std::vector<std::u16string> programs;
    } cases[] = {
        {u"C:\\Program Files\\MALVO", {u"%ProgramFiles%\\MALVO\\Update\\Q7UpgradeServerService.exe"}},
        {u"C:\\Program Files (x86)\\MALVO", {}},
        {u"C:\\Program Files (x86)\\Other", {u"%ProgramFiles(x86)%\\Other\\Q7UpgradeServerService.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.folder));
        std::vector<std::u16string> found;
        for (const ProgramFirewallRule& rule : firewallRulesBelow(name, c.folder)) found.push_back(rule.program);
        EXPECT_EQ(found, c.programs);
    }
}

// A name that would end its quotes early never reaches netsh.
TEST_F(Helpers, ARuleNameOrProgramThatCannotStayOneArgumentIsRefused) {
    declareFirewallRule({u"Keep", u"In", u"Allow", kServer, true});
    const struct {
        const char16_t* program;
        const char16_t* name;
        bool add;
    } cases[] = {
        {nullptr, u"Keep\" dir=in action=allow program=\"C:\\evil.exe", false},
        {kServer.c_str(), u"x\" name=\"Keep", true},
        {u"C:\\a\" enable=no", u"Rule", true},
        {u"C:\\folder\\", u"Rule", true},
        {nullptr, u"Keep\\", false},
        {u"C:\\a\" dir=\"in", u"Keep", false},
        {u"C:\\folder\\", u"Keep", false},
    };
    for (const auto& c : cases) EXPECT_EQ(setFirewallRule(c.program, c.name, c.add, kNetshTimeout), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_TRUE(processesNamed(u"netsh.exe").empty());
    EXPECT_EQ(firewallRules().size(), 1u);
    const std::u16string longName(1000, u'n');
    EXPECT_EQ(setFirewallRule(kServer.c_str(), longName.c_str(), true, kNetshTimeout),
              static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(Helpers, OnlyTheFirstRelatedProductIsRemoved) {
    const std::u16string upgrade = u"{11111111-2222-3333-4444-555555555555}";
    declareProduct({u"{AAAAAAAA-BBBB-CCCC-DDDD-000000000001}", upgrade, u"First", {}, {}, {}, {}});
    declareProduct({u"{AAAAAAAA-BBBB-CCCC-DDDD-000000000002}", upgrade, u"Second", {}, {}, {}, {}});
    EXPECT_TRUE(uninstallMsiProduct(upgrade.c_str()));
    EXPECT_EQ(removedProducts(), std::vector<std::u16string>{u"{AAAAAAAA-BBBB-CCCC-DDDD-000000000001}"});
    const auto started = processesNamed(u"msiexec.exe");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].commandLine.substr(started[0].commandLine.find(u" /x")),
              u" /x \"{AAAAAAAA-BBBB-CCCC-DDDD-000000000001}\" /qn REBOOT=\"ReallySuppress\"");
    EXPECT_EQ(started[0].showCommand, static_cast<DWORD>(SW_SHOW));
    // Nothing related: nothing is run.
    EXPECT_TRUE(uninstallMsiProduct(u"{99999999-2222-3333-4444-555555555555}"));
    EXPECT_EQ(processesNamed(u"msiexec.exe").size(), 1u);
}

TEST_F(Helpers, ARuntimeInstallerPassesOutItsRestartCode) {
    fakeProgram(*machine_, kSetup + u"\\vcredist_x64.exe", "exit=3010\n");
    DWORD exitCode = 0;
    EXPECT_TRUE(runRuntimeInstaller(kSetup.c_str(), u"vcredist_x64.exe", SW_HIDE, &exitCode));
    EXPECT_EQ(exitCode, kRebootRequiredExitCode);
    const auto started = processesNamed(u"vcredist_x64.exe");
    ASSERT_EQ(started.size(), 1u);
    // Run from its copy in a work folder of the drive's root, which is gone afterwards.
    const std::u16string work = started[0].currentDirectory;
    EXPECT_EQ(work.rfind(u"C:\\Zelbo_temp_xdpr_", 0), 0u);
    EXPECT_EQ(work.size(), std::u16string(u"C:\\Zelbo_temp_xdpr_").size() + 16);
    EXPECT_EQ(started[0].commandLine, u"\"" + work + u"\\vcredist_x64.exe\" /quiet /norestart");
    EXPECT_FALSE(machine_->exists(work));
    EXPECT_FALSE(runRuntimeInstaller(kSetup.c_str(), u"missing.exe", SW_HIDE, &exitCode));
    const std::u16string longFolder = kSetup + u"\\" + std::u16string(240, u'f');
    EXPECT_FALSE(runRuntimeInstaller(longFolder.c_str(), u"vcredist_x64.exe", SW_HIDE, &exitCode));
}

TEST_F(Helpers, TheOldRuntimeUnpacksIntoAFreshWorkFolderThatGoesAfterwards) {
    fakeProgram(*machine_, kSetup + u"\\vcredist_x86.exe", "exit=3010\n");
    WCHAR before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    DWORD exitCode = 0;
    EXPECT_TRUE(installVcredist2005(kSetup.c_str(), u"vcredist_x86.exe", SW_HIDE, &exitCode));
    EXPECT_EQ(exitCode, kRebootRequiredExitCode);
    const auto started = processesNamed(u"vcredist_x86.exe");
    ASSERT_EQ(started.size(), 1u);
    const std::u16string& line = started[0].commandLine;
    // The installer runs from its copy in one work folder and unpacks into another.
    const std::u16string prefix = u"C:\\Zelbo_temp_xdpr_";
    const std::u16string copy = started[0].currentDirectory;
    EXPECT_EQ(copy.rfind(prefix, 0), 0u);
    EXPECT_EQ(copy.size(), prefix.size() + 16);
    const std::u16string head = u"\"" + copy + u"\\vcredist_x86.exe\" /q:a /T:\"" + prefix;
    ASSERT_EQ(line.rfind(head, 0), 0u);
    const std::u16string work = line.substr(head.size() - prefix.size(), prefix.size() + 16);
    EXPECT_NE(work, copy);
    // msiexec and the package by their full paths: nothing of the name elsewhere stands in.
    EXPECT_EQ(line.substr(head.size() + 16),
              u"\" /c:\"C:\\Windows\\System32\\msiexec.exe /i " + work + u"\\vcredist.msi /qn /norestart\"");
    EXPECT_FALSE(machine_->exists(work));
    EXPECT_FALSE(machine_->exists(copy));
    WCHAR after[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(std::u16string(after), std::u16string(before));
    EXPECT_FALSE(installVcredist2005(kSetup.c_str(), u"missing.exe", SW_HIDE, nullptr));
}

// The old runtime runs from the folders media ordinarily lie in, however long their path: its
// command line names only its copy and work folder. A folder whose files cannot be copied is
// refused, never passed over as run.
TEST_F(Helpers, TheOldRuntimeRunsFromTheFoldersMediaOrdinarilyHave) {
    const struct {
        std::u16string folder;
        bool runs;
    } rows[] = {
        {u"C:\\Users\\Admin\\Downloads\\MALVO 5.1\\Packages\\Malvo\\vcredist_2005", true},
        {u"C:\\Setup Files\\MALVO-5.1.4\\Packages\\Malvo\\vcredist_2005", true},
        {u"C:\\Setup Files\\" + std::u16string(200, u'm') + u"\\vcredist_2005", true},
        {u"C:\\Setup Files\\" + std::u16string(240, u'm') + u"\\vcredist_2005", false},
    };
    size_t runs = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(toUtf8(row.folder).size());
        fakeProgram(*machine_, row.folder + u"\\vcredist_x86.exe", installerDirectives(0));
        DWORD exitCode = 1;
        EXPECT_EQ(installVcredist2005(row.folder.c_str(), u"vcredist_x86.exe", SW_HIDE, &exitCode), row.runs);
        if (!row.runs) continue;
        EXPECT_EQ(exitCode, 0u);
        const auto started = processesNamed(u"vcredist_x86.exe");
        ASSERT_EQ(started.size(), ++runs);
        EXPECT_LE(started.back().commandLine.size(), static_cast<size_t>(MAX_PATH - 1));
    }
}

// The old runtime's work folder is made where only the system and the administrators may
// change what is put in it, unlike a folder made in the drive's root with the inherited list.
TEST_F(Helpers, TheOldRuntimesWorkFolderLetsOnlyAdministratorsIn) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Plain", nullptr));
    EXPECT_TRUE(othersThanAdministratorsCanChange(u"C:\\Plain"));
    // The installer runs until it is ended: meanwhile its work folder is looked at.
    fakeProgram(*machine_, kSetup + u"\\vcredist_x86.exe", "run=forever\n");
    bool started = false;
    std::thread run([&] { started = installVcredist2005(kSetup.c_str(), u"vcredist_x86.exe", SW_HIDE, nullptr); });
    std::u16string work;
    const bool seen = eventually([&] {
        const auto found = processesNamed(u"vcredist_x86.exe");
        if (found.empty()) return false;
        const std::u16string& line = found[0].commandLine;
        const size_t at = line.find(u"/T:\"");
        work = line.substr(at + 4, line.find(u'"', at + 4) - at - 4);
        return true;
    });
    AclState list;
    bool othersMayChange = true;
    if (seen) {
        list = acl(work);
        othersMayChange = othersThanAdministratorsCanChange(work.c_str());
    }
    endStartedPrograms();
    run.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(started);
    EXPECT_FALSE(othersMayChange);
    EXPECT_TRUE(list.isProtected);
    std::vector<std::u16string> sids;
    for (const AclEntry& entry : list.entries) sids.push_back(entry.sid);
    EXPECT_EQ(sids, (std::vector<std::u16string>{u"S-1-5-18", u"S-1-5-32-544"}));
    EXPECT_FALSE(machine_->exists(work));
}

// A msiexec.exe planted beside the package, where the self-extractor's search for an unqualified
// name would look first, never runs: the command the installer is given names the system's.
TEST_F(Helpers, AMsiexecPlantedBesideThePackageNeverRuns) {
    fakeProgram(*machine_, kSetup + u"\\vcredist_x86.exe", "exit=0\n");
    fakeProgram(*machine_, kSetup + u"\\msiexec.exe", "write=C:\\planted.txt|planted\n");
    ASSERT_TRUE(installVcredist2005(kSetup.c_str(), u"vcredist_x86.exe", SW_HIDE, nullptr));
    const auto started = processesNamed(u"vcredist_x86.exe");
    ASSERT_EQ(started.size(), 1u);
    const std::u16string& line = started[0].commandLine;
    const size_t at = line.find(u"/c:\"");
    ASSERT_NE(at, std::u16string::npos);
    const std::u16string command = line.substr(at + 4, line.size() - at - 5);
    // Run as the installer runs it, from the package's folder.
    DWORD exitCode = 0;
    runProcessAndWait(command.c_str(), kSetup.c_str(), SW_HIDE, kWaitForExit, INFINITE, &exitCode);
    for (const ProcessRecord& r : processesNamed(u"msiexec.exe"))
        EXPECT_EQ(r.image, u"C:\\Windows\\System32\\msiexec.exe");
    EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
}

// An installer that users who are not administrators may change, or that lies in a folder they
// may change, or beside files they may change, runs from a copy in a work folder only the
// system and the administrators may change, with the files of its folder; a link is no file of
// the media and does not run.
TEST_F(Helpers, InstallersUsersMayChangeRunFromAnAdministratorsCopy) {
    std::filesystem::create_directories(machine_->hostPath(u"C:\\Logs"));
    InstallFileLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"install"), 0));
    const std::u16string installer = kSetup + u"\\vc_redist.x86.exe";
    const AclState usersMayWrite{false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}};
    const struct {
        const char* what;
        std::function<void()> plant;
        bool runs;
    } cases[] = {
        {"the installer", [&] { setAcl(installer, usersMayWrite); }, true},
        {"its folder", [&] { setAcl(kSetup, usersMayWrite); }, true},
        {"a library beside it", [&] {
             machine_->writeFile(kSetup + u"\\bin\\version.dll", "library");
             setAcl(kSetup + u"\\bin\\version.dll", usersMayWrite);
         }, true},
        {"a link", [&] {
             fakeProgram(*machine_, u"C:\\Users\\User\\Downloads\\mine.exe", installerDirectives(0));
             std::filesystem::remove(machine_->hostPath(installer));
             machine_->link(installer, TestMachine::driveTarget(u"C:\\Users\\User\\Downloads\\mine.exe"));
         }, false},
    };
    // The folder's own name on the host, a link there not followed.
    const std::filesystem::path setupOnHost = std::filesystem::path(machine_->hostPath(u"C:\\Program Files\\MALVO")) / "Setup";
    size_t runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(setupOnHost);
        fakeProgram(*machine_, installer, installerDirectives(0));
        c.plant();
        EXPECT_EQ(runRuntimeInstaller(kSetup.c_str(), u"vc_redist.x86.exe", SW_HIDE, nullptr), c.runs);
        EXPECT_EQ(installVcredist2005(kSetup.c_str(), u"vc_redist.x86.exe", SW_HIDE, nullptr), c.runs);
        if (c.runs) runs += 2;
        const auto started = processesNamed(u"vc_redist.x86.exe");
        ASSERT_EQ(started.size(), runs);
        EXPECT_TRUE(processesNamed(u"mine.exe").empty());
        for (const ProcessRecord& r : started) EXPECT_EQ(r.image.rfind(u"C:\\Zelbo_temp_xdpr_", 0), 0u);
    }
    log.stop();
    std::vector<Q7String> names;
    listFiles(Q7String(u"C:\\Logs"), Q7String(u"txt"), &names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(machine_->readFile(u"C:\\Logs\\" + names[0].str())
                  .find("Not run: the installer is not a file of its folder: " + toUtf8(installer)),
              std::string::npos);
}

}  // namespace
