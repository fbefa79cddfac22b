// Whole removals of an installed suite on a machine: the suite as its installation leaves it,
// what is not the suite's beside it, and the checks that afterwards nothing of the suite is
// left but what the removal keeps by its rules and nothing else on the machine changed; and
// the uninstaller installed on that machine and run as a process.
#pragma once

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PackageMachineTest.h"
#include "Uninstall/UninstallProgram.h"
#include "ui/ProductIdentity.h"
#include "ui/gr1/shell.h"
#include "wsi/machine.h"
#include "wsi/testkit_snapshot.h"

namespace removal_scenario {

using namespace package_test;

namespace fs = std::filesystem;

inline const std::u16string kLogs = u"C:\\Logs";
inline const std::u16string kUpdate = kRoot + u"\\Update";
inline const std::u16string kSuiteKey = u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO";
inline const std::u16string kUserSuiteKey = u"HKCU\\Software\\MALVO";
inline const std::u16string kStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
inline const std::u16string kCommonStartup = kStartMenu + u"\\Startup";
inline const std::u16string kUserStartup = u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
inline const std::u16string kClient = kRoot + u"\\Client\\Q7Client.exe";
inline const std::u16string kFirewallRulesKey =
    u"HKLM\\SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";
// The test program's own folder, which the stand-in makes when it first starts a program.
inline const std::u16string kTestProgramFolder = u"C:\\Program Files\\Uninstall_tests";

// The user's files: in the root and the server's profile they always stay; in the update
// folder a purge takes those in "profile" and the dumps.
inline const std::vector<std::u16string> kUserFilesKept = {kRoot + u"\\notes.txt", kRoot + u"\\Server\\profile\\camera.xml",
                                                    kUpdate + u"\\keep.txt"};
inline const std::vector<std::u16string> kUserFilesPurged = {kUpdate + u"\\profile\\mine.txt", kUpdate + u"\\mine.dmp"};
// What the update service leaves in its folder, which only a purge takes.
inline const std::vector<std::u16string> kUpdateServiceFiles = {
    kUpdate + u"\\profile\\a.conf", kUpdate + u"\\profile\\b.db", kUpdate + u"\\profile\\c.check",
    kUpdate + u"\\UpdatePackages\\p.zip", kUpdate + u"\\crash.dmp", kUpdate + u"\\crash.dmz"};

inline std::u16string productMenu() {
    return kStartMenu + u"\\" +
           productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
}

// "added <key>", "removed <key>" or "changed <key>" of every change.
inline std::string fileKey(const std::u16string& path) { return "file " + toUtf8(path); }

inline std::set<std::string> changedKeys(const SnapshotDifference& difference) {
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
    void installSuite(int32_t programType, const std::u16string& installFolder, const SuiteFaults& faults = {}) {
        std::set<int32_t> ids = ZelboQpvManager::selectPackagesForType(programType);
        if (programType == 1) {
            // The server itself, the client, the shared programs and the watchdog service:
            // the other packages' steps are like theirs and would only make the run long.
            ids = {MalvoPackage, MalvoClientPackage, CommonProgramsPackage, PreinstalledServicePackage};
        }
        installed_ = installPackages(ids, faults, true);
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


}  // namespace removal_scenario
