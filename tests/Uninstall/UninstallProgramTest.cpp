// The removal as the uninstaller runs it: the packages of the run's program type stopped and
// removed, then what lies around them (downloaded updates, the update service's profile when
// purging, program types, shortcuts, empty folders), with progress.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PackageMachineTest.h"
#include "ScenarioGuards.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalCheck.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallProgram.h"
#include "wsi/path.h"

using namespace package_test;

namespace {

const std::u16string kSuiteKey = u"SOFTWARE\\MALVO";
const std::u16string kUpdate = kRoot + u"\\Update";

struct Progress : UninstallProgramListener {
    void onUninstallProgress(int16_t percent) override {
        std::lock_guard<std::mutex> guard(lock);
        percents.push_back(percent);
    }
    void onUninstallFinished(int32_t result) override {
        std::lock_guard<std::mutex> guard(lock);
        finishedWith = result;
        finishedOn = std::this_thread::get_id();
        done.notify_all();
    }
    std::mutex lock;
    std::condition_variable done;
    std::vector<int16_t> percents;
    std::optional<int32_t> finishedWith;
    std::thread::id finishedOn;
};

class Removal : public PackageMachineTest {
protected:
    double clockScale() const override { return 0.001; }
    void SetUp() override {
        PackageMachineTest::SetUp();
        info_.programType = 2;
        info_.installRoot = Q7String(kRoot);
        SetCurrentDirectoryW(u"C:\\");
    }
    // A value of the suite's key in the view the uninstaller reads.
    static void setSuiteValue(const std::u16string& name, const std::u16string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    static bool suiteValueExists(const std::u16string& name, REGSAM view) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
        const bool found = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }
    void removeAll(bool purge, UninstallProgramListener* listener) {
        manager_->prepare(info_.programType);
        stopSelectedPackages();
        UninstallProgram::uninstall(listener, purge);
        toolsDone();
    }

    UninstallInfo info_;
};

class Purge : public Removal, public ::testing::WithParamInterface<bool> {};

TEST_P(Purge, TakesTheUpdateServicesProfilePackagesAndDumpsOnly) {
    const bool purge = GetParam();
    installPackages(ZelboQpvManager::selectPackagesForType(2), {}, true);
    for (const char16_t* file : {u"\\profile\\a.conf", u"\\profile\\b.db", u"\\profile\\c.check", u"\\profile\\keep.txt",
                                 u"\\UpdatePackages\\p.zip", u"\\crash.dmp", u"\\crash.dmz", u"\\notes.txt"})
        machine_->writeFile(kUpdate + file, "x");
    machine_->writeFile(kInstall + u"\\Updates\\u.bin", "x");
    setSuiteValue(u"UpdateServiceDate", u"20261201");
    Progress progress;
    removeAll(purge, &progress);
    EXPECT_FALSE(machine_->exists(kInstall + u"\\Updates"));
    EXPECT_EQ(machine_->exists(kUpdate + u"\\profile"), !purge);
    EXPECT_EQ(machine_->exists(kUpdate + u"\\UpdatePackages"), !purge);
    EXPECT_EQ(machine_->exists(kUpdate + u"\\crash.dmp"), !purge);
    EXPECT_EQ(machine_->exists(kUpdate + u"\\crash.dmz"), !purge);
    // Another file keeps the update folder, and with it the root.
    EXPECT_TRUE(machine_->exists(kUpdate + u"\\notes.txt"));
    EXPECT_TRUE(machine_->exists(kRoot));
    // Neither package nor product key is left to keep "UpdateServiceDate" but the purge's choice.
    if (purge) {
        EXPECT_FALSE(suiteValueExists(u"UpdateServiceDate", KEY_WOW64_32KEY));
    }
    ASSERT_GE(progress.percents.size(), 2u);
    EXPECT_EQ(progress.percents.front(), 1);
    EXPECT_EQ(progress.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
}

INSTANTIATE_TEST_SUITE_P(Removal, Purge, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "purge" : "noPurge"; });

// Without an install root nothing tells the suite's programs, services, rules and folders from
// anyone else's: only the installed products are removed, by their upgrade codes.
TEST_F(Removal, WithoutAnInstallRootOnlyTheInstalledProductsGo) {
    const scenario_guards::Canaries canaries(*machine_);
    const auto installed = installPackages(ZelboQpvManager::selectPackagesForType(2), {}, true);
    ASSERT_FALSE(installed[0].productCode.empty());
    info_.installRoot = Q7String();
    machine_->writeFile(kInstall + u"\\Updates\\u.bin", "x");
    machine_->writeFile(kUpdate + u"\\profile\\a.conf", "x");
    Progress progress;
    removeAll(true, &progress);
    EXPECT_TRUE(machine_->exists(kInstall + u"\\Updates\\u.bin"));
    EXPECT_TRUE(machine_->exists(kUpdate + u"\\profile\\a.conf"));
    EXPECT_FALSE(productRecord(installed[0].productCode));
    // The full removal's steps did not run: the service, the firewall rule and the browser
    // emulation values are as they were, and nothing running was ended.
    EXPECT_TRUE(service(u"Q7UpdateServer"));
    bool rule = false;
    for (const FirewallRule& r : firewallRules()) rule = rule || r.name == u"Q7UpgradeServerService.exe";
    EXPECT_TRUE(rule);
    EXPECT_TRUE(machine_->regValue("HKLM", kBrowserEmulation, u"q7client.exe"));
    for (DWORD id : installed[0].programIds) EXPECT_TRUE(running(id));
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BaseQpv::uninstall [UpdateService]"), lines.end());
    EXPECT_TRUE(canaries.intact());
}

TEST_F(Removal, WithNoPackageSelectedTheProgressIsOneAtStartAndEnd) {
    Progress progress;
    UninstallProgram::uninstall(&progress, false);
    EXPECT_EQ(progress.percents, (std::vector<int16_t>{1, 1}));
}

struct ProgramTypesCase {
    const char* name;
    const char16_t* stillInstalled;  // a package the removal of program type 1 leaves
    std::optional<DWORD> programTypes;
};

class ProgramTypes : public Removal, public ::testing::WithParamInterface<ProgramTypesCase> {};

TEST_P(ProgramTypes, FollowThePackagesLeftBehind) {
    const ProgramTypesCase& c = GetParam();
    // Program type 1 leaves the update service's packages alone.
    info_.programType = 1;
    ASSERT_EQ(writeProgramTypes(0x81), ERROR_SUCCESS);
    if (c.stillInstalled != nullptr) setSuiteValue(std::u16string(c.stillInstalled) + u"VersionCode", u"1.0");
    removeAll(false, nullptr);
    DWORD types = 0;
    const bool present = readProgramTypes(types) == ERROR_SUCCESS;
    EXPECT_EQ(present, c.programTypes.has_value());
    if (present && c.programTypes) {
        EXPECT_EQ(types, *c.programTypes);
    }
}

INSTANTIATE_TEST_SUITE_P(Removal, ProgramTypes,
                         ::testing::Values(ProgramTypesCase{"updateServiceLeft", u"UpdateService", 128},
                                           ProgramTypesCase{"commonProgramsLeft", u"CommonPrograms", 0x81 & ~0x80},
                                           ProgramTypesCase{"neither", nullptr, std::nullopt}),
                         [](const ::testing::TestParamInfo<ProgramTypesCase>& info) { return info.param.name; });

TEST_F(Removal, TheWorkerThreadReportsItsEndFromItself) {
    installPackages({}, {}, true);
    Progress progress;
    UninstallProgram worker;
    manager_->prepare(2);
    ASSERT_TRUE(worker.start(&progress));
    std::unique_lock<std::mutex> lock(progress.lock);
    ASSERT_TRUE(progress.done.wait_for(lock, std::chrono::minutes(5), [&] { return progress.finishedWith.has_value(); }));
    EXPECT_EQ(*progress.finishedWith, 0);
    EXPECT_NE(progress.finishedOn, std::this_thread::get_id());
    EXPECT_EQ(progress.percents.front(), 1);
    EXPECT_EQ(progress.percents.back(), 100);
    // The thread still finishes after its report: the worker may go only once it has left.
    worker.join();
}

// ---- The run's log and its exit code agree ----

class Outcome : public Removal {
protected:
    // A virtual minute is six real milliseconds.
    double clockScale() const override { return 0.0001; }
    // Copies of the program (records of the process table, ended at once), far more than the
    // stop phase can end before its bound passes: each ending walks the whole table.
    void keepRunning(const std::u16string& program) {
        fakeProgram(*machine_, program, "run=forever\n");
        for (int i = 0; i < 400; ++i) ASSERT_NE(declareProcess(program, 1, u"User"), 0u);
    }
    static void endAll(const std::u16string& fileName) {
        for (const auto& r : processesNamed(fileName)) {
            if (!running(r.id)) continue;
            const HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, r.id);
            if (process == nullptr) continue;
            TerminateProcess(process, 1);
            WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
        }
    }
    static bool hasLine(const std::vector<std::string>& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }
};

// A program the stop phase gave up on is named in the log as remaining: the run ends
// incomplete even when the program has ended by the time the removal looks again.
TEST_F(Outcome, WhatTheStopPhaseLeftRunningKeepsTheRunIncomplete) {
    installPackages(ZelboQpvManager::selectPackagesForType(2), {}, true);
    const std::u16string selector = kRoot + u"\\Client\\LanguageSelector.exe";
    keepRunning(selector);
    manager_->prepare(info_.programType);
    stopSelectedPackages();
    endAll(u"LanguageSelector.exe");
    EXPECT_EQ(UninstallProgram::uninstall(nullptr, false), kRemovalIncompleteExitCode);
    toolsDone();
    const std::vector<std::string> lines = logLines();
    EXPECT_TRUE(hasLine(lines, "Remains after the removal: the running program " + toUtf8(selector)))
        << ::testing::PrintToString(lines);
}

// A program that the run only stops, while the package that owns it stays installed, is the
// user's to start again: it never makes the run incomplete, at the stop phase's bound or after.
TEST_F(Outcome, AProgramOfAPackageThatStaysIsNeverCountedAsRemaining) {
    std::set<int32_t> ids = ZelboQpvManager::selectPackagesForType(2);
    ASSERT_EQ(ids.count(CommonProgramsPackage), 0u);
    ids.insert(CommonProgramsPackage);
    installPackages(ids, {}, true);
    const std::u16string client = kRoot + u"\\Client\\Q7UpgradeClient.exe";
    keepRunning(client);
    manager_->prepare(info_.programType);
    stopSelectedPackages();
    // Started again by a user after the stop phase.
    ASSERT_NE(startProgram(u"\"" + client + u"\""), 0u);
    EXPECT_EQ(UninstallProgram::uninstall(nullptr, false), 0);
    toolsDone();
    const std::vector<std::string> lines = logLines();
    EXPECT_FALSE(hasLine(lines, "Remains after the removal")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(hasLine(lines, "Still running when its ending was given up, kept with its package: the running program " +
                                   toUtf8(client)))
        << ::testing::PrintToString(lines);
}

// A suite program that runs in a folder of the suite holds that folder, as any process holds
// its current folder on Windows: the run reports the folder as remaining, and once the program
// has stopped the folder goes.
TEST_F(Outcome, AFolderASuiteProgramRunsInRemainsUntilTheProgramStops) {
    installPackages(ZelboQpvManager::selectPackagesForType(2), {}, true);
    const std::u16string updates = info_.installFolder().str() + u"\\Updates";
    machine_->writeFile(updates + u"\\package.zip", "zip");
    const std::u16string selector = kRoot + u"\\Client\\LanguageSelector.exe";
    const DWORD program = declareProcess(selector, 1, u"User", {}, updates);
    manager_->prepare(info_.programType);
    EXPECT_EQ(UninstallProgram::uninstall(nullptr, false), kRemovalIncompleteExitCode);
    toolsDone();
    EXPECT_TRUE(machine_->exists(updates));
    const std::vector<std::string> lines = logLines();
    EXPECT_TRUE(hasLine(lines, "Remains after the removal: the folder " + toUtf8(updates))) << ::testing::PrintToString(lines);

    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, program);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(TerminateProcess(process, 1));
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    EXPECT_TRUE(deleteFolderTreeLogged(Q7String(updates.c_str())));
    EXPECT_FALSE(machine_->exists(updates));
}

// Downloaded updates in a tree deeper than MAX_PATH (Windows makes one through the long form)
// go with their folder, and nothing of them remains.
TEST_F(Outcome, ASuiteTreeDeeperThanMaxPathIsRemoved) {
    installPackages(ZelboQpvManager::selectPackagesForType(2), {}, true);
    const std::u16string updates = info_.installFolder().str() + u"\\Updates";
    std::u16string deep = updates;
    while (deep.size() < 300) deep += u"\\" + std::u16string(30, u'u');
    ASSERT_TRUE(wsi::makeFolders(u"\\\\?\\" + deep));
    machine_->writeFile(u"\\\\?\\" + deep + u"\\package.zip", "zip");
    ASSERT_TRUE(machine_->exists(u"\\\\?\\" + deep + u"\\package.zip"));
    manager_->prepare(info_.programType);
    stopSelectedPackages();
    EXPECT_EQ(UninstallProgram::uninstall(nullptr, false), 0);
    toolsDone();
    EXPECT_FALSE(machine_->exists(updates));
    EXPECT_FALSE(hasLine(logLines(), "Remains after the removal")) << ::testing::PrintToString(logLines());
}

// A run that cannot make sure the suite's key holds "Path" naming the root (the key lets the
// administrators read it only, and "Path" is not there) removes nothing: a run stopped halfway
// would leave what no later run finds. It ends incomplete and says why.
TEST_F(Outcome, ARunThatCannotKeepTheRootForTheNextRunRemovesNothing) {
    const std::vector<InstalledPackage> installed = installPackages(ZelboQpvManager::selectPackagesForType(2), {}, true);
    ASSERT_FALSE(installed.empty());
    const std::u16string updates = info_.installFolder().str() + u"\\Updates";
    machine_->writeFile(updates + u"\\package.zip", "zip");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key), ERROR_SUCCESS);
    RegDeleteValueW(key, u"Path");
    // Read only, for the system and the administrators.
    std::vector<EXPLICIT_ACCESS_W> entries;
    std::vector<PSID> sids;
    for (const char16_t* text : {u"S-1-5-18", u"S-1-5-32-544"}) {
        PSID sid = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidW(text, &sid));
        sids.push_back(sid);
        EXPLICIT_ACCESS_W entry = {};
        entry.grfAccessPermissions = KEY_READ;
        entry.grfAccessMode = SET_ACCESS;
        entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
        entries.push_back(entry);
    }
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_RELATIVE header = {};
    header.Revision = 1;
    header.Control = SE_DACL_PRESENT | SE_SELF_RELATIVE | SE_DACL_PROTECTED;
    header.Dacl = sizeof header;
    std::vector<BYTE> descriptor(sizeof header + acl->AclSize);
    std::memcpy(descriptor.data(), &header, sizeof header);
    std::memcpy(descriptor.data() + sizeof header, acl, acl->AclSize);
    LocalFree(acl);
    for (PSID sid : sids) LocalFree(sid);
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data()), ERROR_SUCCESS);
    RegCloseKey(key);

    manager_->prepare(info_.programType);
    stopSelectedPackages();
    EXPECT_EQ(UninstallProgram::uninstall(nullptr, true), kRemovalIncompleteExitCode);
    toolsDone();
    EXPECT_EQ(machine_->readFile(updates + u"\\package.zip"), "zip");
    for (const InstalledPackage& p : installed) {
        if (!p.productCode.empty()) {
            EXPECT_TRUE(productRecord(p.productCode)) << toUtf8(p.package.name);
        }
    }
    const std::vector<std::string> lines = logLines();
    EXPECT_TRUE(hasLine(lines, "Remains after the removal: the whole suite at " + toUtf8(kRoot) +
                                   ": nothing was removed, since the suite's key cannot be made to hold \"Path\" naming it"))
        << ::testing::PrintToString(lines);
}

// The date the update service keeps is found in whatever type it is stored.
TEST_F(Outcome, TheUpdateServiceDateIsFoundInAnyType) {
    setSuiteValue(u"UpdateServiceDate", u"20261201");
    checkWhatRemains(RemovalScope{Q7String(kRoot), Q7String(kInstall), true, {}});
    EXPECT_TRUE(removalIncomplete());
    EXPECT_TRUE(hasLine(logLines(),
                        "Remains after the removal: the registry value HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO\\UpdateServiceDate"));
}

}  // namespace
