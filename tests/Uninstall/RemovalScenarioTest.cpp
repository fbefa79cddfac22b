// Whole removals of an installed suite: its registry values and keys, files, Start-menu and
// start-up shortcuts, services, products and firewall rules go, the user's own files stay
// unless a purge takes them by its rules, and nothing else on the machine changes. The
// removal runs in this process as the uninstaller runs it, or as the uninstaller process
// itself, also killed halfway and run again.
#include <signal.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "PackageMachineTest.h"
#include "Uninstall/UninstallProgram.h"
#include "ui/ProductIdentity.h"
#include "ui/gr1/shell.h"
#include "wsi/machine.h"
#include "wsi/testkit_snapshot.h"

using namespace package_test;

namespace {

namespace fs = std::filesystem;

const std::u16string kLogs = u"C:\\Logs";
const std::u16string kUpdate = kRoot + u"\\Update";
const std::u16string kSuiteKey = u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO";
const std::u16string kUserSuiteKey = u"HKCU\\Software\\MALVO";
const std::u16string kStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::u16string kCommonStartup = kStartMenu + u"\\Startup";
const std::u16string kUserStartup = u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
const std::u16string kClient = kRoot + u"\\Client\\Q7Client.exe";
const std::u16string kFirewallRulesKey =
    u"HKLM\\SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";
// The test program's own folder, which the stand-in makes when it first starts a program.
const std::u16string kTestProgramFolder = u"C:\\Program Files\\Uninstall_tests";

// The user's files: in the root and the server's profile they always stay; in the update
// folder a purge takes those in "profile" and the dumps.
const std::vector<std::u16string> kUserFilesKept = {kRoot + u"\\notes.txt", kRoot + u"\\Server\\profile\\camera.xml",
                                                    kUpdate + u"\\keep.txt"};
const std::vector<std::u16string> kUserFilesPurged = {kUpdate + u"\\profile\\mine.txt", kUpdate + u"\\mine.dmp"};
// What the update service leaves in its folder, which only a purge takes.
const std::vector<std::u16string> kUpdateServiceFiles = {
    kUpdate + u"\\profile\\a.conf", kUpdate + u"\\profile\\b.db", kUpdate + u"\\profile\\c.check",
    kUpdate + u"\\UpdatePackages\\p.zip", kUpdate + u"\\crash.dmp", kUpdate + u"\\crash.dmz"};

std::u16string productMenu() {
    return kStartMenu + u"\\" +
           productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
}

// "added <key>", "removed <key>" or "changed <key>" of every change.
std::string fileKey(const std::u16string& path) { return "file " + toUtf8(path); }

std::set<std::string> changedKeys(const SnapshotDifference& difference) {
    static const char* const kinds[] = {"added ", "removed ", "changed "};
    std::set<std::string> keys;
    for (const SnapshotChange& change : difference.changes) keys.insert(kinds[change.kind] + change.key);
    return keys;
}

class RemovalScenario : public PackageMachineTest {
protected:
    double clockScale() const override { return 0.001; }

    void SetUp() override {
        PackageMachineTest::SetUp();
        // The log goes outside the suite's folders, so that they can all go.
        log_.stop();
        configure();
        fs::remove_all(machine_->hostPath(kRoot));
        fs::create_directories(machine_->hostPath(kLogs));
        ASSERT_TRUE(log_.start(Q7String(kLogs), Q7String(u"uninstall"), kKeptLogFiles));
        productIdentity = ProductIdentity{};
        SetCurrentDirectoryW(u"C:\\");
    }
    void TearDown() override {
        PackageMachineTest::TearDown();
        productIdentity = ProductIdentity{};
    }
    // Changes to the machine's settings, made while no thread of this process reads them.
    virtual void configure() {}

    static void shortcut(const std::u16string& link, const std::u16string& target) {
        ASSERT_TRUE(makeShortcut(link, target));
    }
    static void setValue(HKEY root, const std::u16string& key, const std::u16string& name, REGSAM view = 0) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExW(handle, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(handle);
    }

    // What is not the suite's, and must stay as it is: a program, shortcuts, keys, a
    // service, a product and a firewall rule of others; the user's files when asked for.
    void placeOthers(bool userFiles) {
        machine_->writeFile(u"C:\\Program Files\\Other\\keep.txt", "k");
        fs::create_directories(machine_->hostPath(kCommonStartup));
        shortcut(kUserStartup + u"\\Notepad.lnk", u"C:\\Windows\\notepad.exe");
        shortcut(kStartMenu + u"\\Other Product\\App.lnk", u"C:\\Program Files\\Other\\App.exe");
        setValue(HKEY_CURRENT_USER, u"Software\\Other", u"Kept");
        setValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other", u"Kept", KEY_WOW64_32KEY);
        ServiceRecord otherService;
        otherService.name = u"OtherService";
        otherService.imagePath = u"C:\\Program Files\\Other\\svc.exe";
        declareService(otherService);
        ProductRecord otherProduct;
        otherProduct.productCode = u"{11111111-2222-3333-4444-555555555555}";
        otherProduct.name = u"Other";
        declareProduct(otherProduct);
        declareFirewallRule({.name = u"Other", .program = u"C:\\Program Files\\Other\\App.exe"});
        if (!userFiles) return;
        for (const auto& file : kUserFilesKept) machine_->writeFile(file, "mine");
        for (const auto& file : kUserFilesPurged) machine_->writeFile(file, "mine");
    }

    // The suite of the program type as its installation leaves it, with what its programs
    // add while it is in use; installFolder is where this run keeps its downloaded updates.
    void installSuite(int32_t programType, const std::u16string& installFolder) {
        std::set<int32_t> ids = ZelboQpvManager::selectPackagesForType(programType);
        if (programType == 1) {
            // The server itself, the client, the shared programs and the watchdog service:
            // the other packages' steps are like theirs and would only make the run long.
            ids = {MalvoPackage, MalvoClientPackage, CommonProgramsPackage, PreinstalledServicePackage};
        }
        installed_ = installPackages(ids, {}, true);
        productsTakeTheirFiles(installed_);
        machine_->writeFile(installFolder + u"\\Updates\\u.bin", "x");
        if (programType == 2)
            for (const auto& file : kUpdateServiceFiles) machine_->writeFile(file, "x");
        setValue(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", u"UpdateServiceDate", KEY_WOW64_32KEY);
        setValue(HKEY_CURRENT_USER, u"Software\\MALVO", u"Language");
        shortcut(kUserStartup + u"\\Client.lnk", kClient);
        shortcut(kCommonStartup + u"\\Client.lnk", kClient);
        shortcut(productMenu() + u"\\Client.lnk", kClient);
        shortcut(productMenu() + u"\\Utillity\\Tool.lnk", kRoot + u"\\Client\\Q7ConfTool.exe");
    }

    // Everything the suite owns on the machine: nothing else may change in a removal.
    std::vector<std::u16string> suiteOwners() const {
        std::vector<std::u16string> owners = {kRoot, kSuiteKey, kUserSuiteKey, productMenu(),
                                              kUserStartup + u"\\Client.lnk", kCommonStartup + u"\\Client.lnk",
                                              u"HKLM\\" + kBrowserEmulation, kLogs, kTestProgramFolder,
                                              // Where the stores keep products and rules; the
                                              // product and rule items show any other's change.
                                              u"HKLM\\SOFTWARE\\Classes\\Installer", kFirewallRulesKey};
        for (const InstalledPackage& p : installed_) {
            if (!p.productCode.empty()) owners.push_back(p.productCode);
            for (const SuiteService& s : p.package.services) {
                owners.push_back(s.name);
                owners.push_back(u"HKLM\\SYSTEM\\CurrentControlSet\\Services\\" + s.name);
            }
            for (const FirewallRule& rule : p.package.firewallRules) owners.push_back(rule.name);
        }
        return owners;
    }

    // After the removal: nothing of the suite is left, nothing else changed, and the machine
    // differs from the one before the installation only where the user's or the update
    // service's files stay. updateFiles: the update service's files were placed; purged:
    // the purge ran.
    void checkRemoved(const MachineSnapshot& pristine, const MachineSnapshot& installed, const MachineSnapshot& after,
                      bool updateFiles, bool purged, bool userFiles, std::vector<std::u16string> ignored = {}) {
        const SnapshotDifference outside = compareSnapshots(installed, after).outside(suiteOwners());
        EXPECT_TRUE(outside.empty()) << "changed outside the suite:\n" << outside.text();

        // What the update service keeps without a purge, and the user's files a purge takes,
        // are checked one by one; the rest must be as before the installation, but for the
        // client tools' browser-emulation values, which go with the suite.
        for (const auto& file : kUpdateServiceFiles) {
            if (updateFiles) {
                EXPECT_EQ(machine_->exists(file), !purged) << toUtf8(file);
            }
        }
        if (userFiles) {
            for (const auto& file : kUserFilesPurged) EXPECT_EQ(machine_->exists(file), !purged) << toUtf8(file);
            for (const auto& file : kUserFilesKept) EXPECT_EQ(machine_->readFile(file), "mine") << toUtf8(file);
        }
        ignored.insert(ignored.end(), {kLogs, kTestProgramFolder, u"HKLM\\SOFTWARE\\Classes\\Installer", kUpdate + u"\\profile", kUpdate + u"\\UpdatePackages", kUpdate + u"\\crash.dmp",
                                       kUpdate + u"\\crash.dmz"});
        const std::string emulation = "regvalue HKLM\\" + toUtf8(kBrowserEmulation);
        std::set<std::string> expected = {"removed " + emulation + "|q7client.exe",
                                          "removed " + emulation + "|q7conftool.exe"};
        if (updateFiles && !purged && !userFiles) {
            expected.insert("added folder " + toUtf8(kRoot));
            expected.insert("added folder " + toUtf8(kUpdate));
        }
        if (userFiles && purged) expected.insert("removed " + fileKey(kUpdate + u"\\mine.dmp"));
        // A package without a product leaves its files: only the run with dialogs deletes
        // what the additional-file list names.
        for (const InstalledPackage& p : installed_) {
            if (!p.productCode.empty()) continue;
            for (const SuiteProgram& program : p.package.programs) {
                EXPECT_TRUE(machine_->exists(program.path)) << toUtf8(program.path);
                expected.insert("added " + fileKey(program.path));
                const std::u16string folder = program.path.substr(0, program.path.rfind(u'\\'));
                if (pristine.items.count("folder " + toUtf8(folder)) == 0) expected.insert("added folder " + toUtf8(folder));
            }
        }
        // The stand-in's product removal deletes files but not the folders they were in: the
        // folder of the client's services stays empty, and keeps the client's folder.
        if (machine_->exists(kRoot + u"\\Client\\service")) {
            expected.insert("added folder " + toUtf8(kRoot + u"\\Client\\service"));
            expected.insert("added folder " + toUtf8(kRoot + u"\\Client"));
        }
        const SnapshotDifference left = compareSnapshots(pristine, after).outside(ignored);
        EXPECT_EQ(changedKeys(left), expected) << "differs from the machine before the installation:\n" << left.text();

        // Nothing of the suite runs any more.
        for (const InstalledPackage& p : installed_)
            for (DWORD id : p.programIds) EXPECT_FALSE(running(id));
    }

    std::vector<InstalledPackage> installed_;
};

// In this process, as the quiet run does it: the packages of the program type stopped, then
// everything removed.
TEST_F(RemovalScenario, TheSuiteGoesAndOnlyTheUsersFilesStay) {
    const struct {
        const char* name;
        int32_t programType;
        bool purge;
        bool userFiles;
    } cases[] = {
        {"update service", 2, false, true},
        {"update service, purged", 2, true, true},
        {"update service, purged, nothing of the user's", 2, true, false},
        {"server product", 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeOthers(c.userFiles);
        const MachineSnapshot pristine = snapshotMachine(*machine_);
        UninstallInfo info;
        info.programType = c.programType;
        info.installRoot = Q7String(kRoot);
        installSuite(c.programType, info.installFolder().str());
        const MachineSnapshot installed = snapshotMachine(*machine_);

        manager_->prepare(c.programType);
        stopSelectedPackages();
        UninstallProgram::uninstall(nullptr, c.purge);
        toolsDone();
        checkRemoved(pristine, installed, snapshotMachine(*machine_), c.programType == 2, c.purge && c.programType == 2, c.userFiles);
        TearDown();
        SetUp();
    }
}

class UninstallerProcess : public RemovalScenario {
protected:
    const std::u16string installFolder = kRoot + u"\\InstallUpdate";
    const std::u16string program = installFolder + u"\\Uninstall.exe";

    // Windows XP: the program loads no skin. The skin's watchdog counts the machine's
    // ticks, and on the fast clock its five seconds pass before a load or unload is done,
    // ending the program with its own exit code.
    void configure() override {
        machine_->setIni("windows", "major", "5");
        machine_->setIni("windows", "minor", "1");
        machine_->setIni("windows", "build", "2600");
    }
    // The program as the suite installs it.
    void installProgram() {
        fs::create_directories(fs::path(machine_->hostPath(program)).parent_path());
        ASSERT_TRUE(fs::copy_file(UNINSTALLER_EXE, machine_->hostPath(program)));
    }
    // The machine, with the program put aside meanwhile: its megabytes would take seconds
    // to read, and whether it stays is checked on its own.
    MachineSnapshot snapshot() const {
        const fs::path image = machine_->hostPath(program);
        const fs::path aside = machine_->root() / "program-aside";
        const bool present = fs::exists(image);
        if (present) fs::rename(image, aside);
        MachineSnapshot taken = snapshotMachine(*machine_);
        if (present) fs::rename(aside, image);
        return taken;
    }
    std::u16string commandLine(bool purge) const {
        return u"\"" + program + u"\"" + (purge ? u" /quiet /purge" : u" /quiet");
    }
    // Every uninstall log file of the install folder, joined.
    std::string log() const {
        std::string text;
        for (const auto& entry : fs::directory_iterator(machine_->hostPath(installFolder)))
            if (entry.path().filename().string().rfind("uninstall_log_", 0) == 0)
                text += wsi::readWholeFile(entry.path());
        return text;
    }
};

TEST_F(UninstallerProcess, AQuietRunRemovesTheSuite) {
    // The run with a purge is the one killed halfway below.
    for (const bool purge : {false}) {
        SCOPED_TRACE(purge ? "purge" : "no purge");
        placeOthers(true);
        const MachineSnapshot pristine = snapshot();
        installProgram();
        installSuite(2, installFolder);
        const MachineSnapshot installed = snapshot();
        EXPECT_EQ(runAndWait(commandLine(purge)), 0u);
        toolsDone();
        // The running program and its log stay in the install folder, which keeps the root.
        checkRemoved(pristine, installed, snapshot(), true, purge, true, {installFolder});
        EXPECT_TRUE(machine_->exists(program));
        EXPECT_FALSE(machine_->exists(installFolder + u"\\Updates"));
        EXPECT_NE(log().find("BaseQpv::uninstall [UpdateService]"), std::string::npos) << log();
        TearDown();
        SetUp();
    }
}

// Killed at a point of its removal, and run again: the second run finishes the job.
TEST_F(UninstallerProcess, ARemovalKilledHalfwayFinishesWhenRunAgain) {
    const struct {
        const char* name;
        std::function<bool()> begun;
    } points[] = {
        {"the downloaded updates deleted",
         [&] { return !machine_->exists(installFolder + u"\\Updates"); }},
        {"the first package's removal logged",
         [&] { return log().find("BaseQpv::uninstall [") != std::string::npos; }},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.name);
        placeOthers(true);
        const MachineSnapshot pristine = snapshot();
        installProgram();
        installSuite(2, installFolder);
        const MachineSnapshot installed = snapshot();

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        std::u16string line = commandLine(true);
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
        int32_t hostPid = 0;
        for (const ProcessRecord& r : processes())
            if (r.id == started.dwProcessId) hostPid = r.hostPid;
        ASSERT_NE(hostPid, 0);
        EXPECT_TRUE(eventually([&] { return point.begun() || !running(started.dwProcessId); },
                               std::chrono::seconds(60)));
        const bool killed = ::kill(hostPid, SIGKILL) == 0;
        EXPECT_TRUE(eventually([&] { return !running(started.dwProcessId); }, std::chrono::seconds(60)));
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
        // The tools the killed run started end on their own.
        toolsDone();
        std::cout << "[ killed   ] " << point.name << (killed ? "" : " (too late: it had ended)") << ", product "
                  << (productRecord(installed_[0].productCode) ? "still there" : "gone") << "\n";

        const DWORD again = runAndWait(commandLine(true));
        std::string records;
        for (const ProcessRecord& r : processesNamed(u"Uninstall.exe"))
            records += std::to_string(r.id) + " host " + std::to_string(r.hostPid) + " ended " + std::to_string(r.ended) +
                       " known " + std::to_string(r.exitKnown) + " code " + std::to_string(r.exitCode) + " terminated " +
                       std::to_string(r.terminated) + "\n";
        EXPECT_EQ(again, 0u) << records << log();
        toolsDone();
        checkRemoved(pristine, installed, snapshot(), true, true, true, {installFolder});
        TearDown();
        SetUp();
    }
}

}  // namespace
