// The round trip of the update service: its packages installed through the workers' install
// operations on a fresh machine, the installer's own part added, the uninstaller run as a
// process, and the machine compared with its state before the install.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "InstallMachine.h"
#include "Uninstall/PackageCatalogue.h"
#include "wsi/install_store.h"
#include "wsi/testkit_msi.h"
#include "wsi/testkit_snapshot.h"

using namespace install_test;

namespace {

const std::u16string kInstallUpdate = kRoot + u"\\InstallUpdate";
const std::u16string kUninstaller = kInstallUpdate + u"\\Uninstall.exe";

// The update service's own service stands for the installer's service manager.
class UpdateServiceManager : public ServiceManagerProvider {
public:
    void serviceNameAndPath(Q7String& serviceName, Q7String& programPath) override {
        serviceName = Q7String(u"Q7UpdateServer");
        programPath = Q7String(kRoot + u"\\Update\\Q7UpdateServer.exe");
    }
};

class InstallRoundTrip : public InstallMachineTest {
protected:
    std::u16string logFolder() const override { return u"C:\\Setup Files\\Logs"; }
    void SetUp() override {
        InstallMachineTest::SetUp();
        serviceManagerProvider = &updateManager_;
        // What every Windows machine has: the installer's, the programs list's and the
        // firewall's keys in both views, and the time zone's.
        for (const char16_t* path : {u"SOFTWARE\\Classes\\Installer\\Products", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes",
                                     u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                     u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules"}) {
            for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
                HKEY key = nullptr;
                ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr), 0);
                RegCloseKey(key);
            }
        }
        TIME_ZONE_INFORMATION zone{};
        GetTimeZoneInformation(&zone);
    }

    // The install media: the runtimes and the update service's installer package.
    void layOutMedia() {
        const std::u16string folder = packageFolder(UpdateServicePackage);
        for (const char16_t* file : {u"vc_redist.x86.exe", u"vc_redist.x64.exe"})
            fake(folder + u"\\vcredist_2015_2019\\" + file, installerDirectives(0));
        MsiPackage p;
        p.productCode = u"{0B5C1E4A-7D21-4F3B-9A66-1C2D3E4F5061}";
        p.upgradeCode = entry(UpdateServicePackage).upgradeCode.str();
        p.name = u"MALVO Update Service";
        p.files = {{u"Update\\Q7UpdateServer.exe", "#!wsi-fake\n[] run=forever\n"},
                   {u"Update\\Q7UpgradeServerService.exe", "#!wsi-fake\nrun=forever\n"},
                   {u"Update\\Q7UpgradeManager.exe", "#!wsi-fake\nrun=forever\n"}};
        p.registry = {u"HKLM\\SOFTWARE\\MALVO|UpdateServiceVersionCode|[ProductCode]|32"};
        p.services = {{u"Q7UpdateServer", u"Update\\Q7UpdateServer.exe"}};
        writeMsiPackage(folder + u"\\UpdateService.msi", p);
    }

    // Each package of the update service through the three install operations, in id order.
    void installThroughTheWorkers() {
        for (int32_t id : ZelboQpvManager::selectPackagesForType(2)) {
            ZelboBaseQpv& w = worker(id);
            w.setPaths(Q7String(kRoot), Q7String(kInstallUpdate));
            int result = -1;
            ASSERT_TRUE(w.installPrerequisites()) << id;
            ASSERT_TRUE(w.install(result)) << id << " " << result;
            ASSERT_TRUE(w.installSteps()) << id;
        }
    }

    // What the installer itself adds: the suite's key, its identity and the uninstaller.
    void installerOwnPart() {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string root = kRoot;
        RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                       static_cast<DWORD>((root.size() + 1) * sizeof(char16_t)));
        const DWORD types = 2;
        RegSetValueExW(key, u"ProgramTypes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types), sizeof types);
        RegCloseKey(key);
        const std::string image = machine_->hostPath(kUninstaller);
        std::filesystem::create_directories(std::filesystem::path(image).parent_path());
        ASSERT_TRUE(std::filesystem::copy_file(UNINSTALLER_EXE, image));
    }

    UpdateServiceManager updateManager_;
};

// What differs from the machine before the install once the uninstaller ran, each for its reason.
const char* const kKept[] = {
    // The running uninstaller cannot delete its own program; the exit's deletion of its folder
    // stops there, so its folder, the Windows Installer's log of the package beside it, the
    // uninstall log and the root above stay. The machine had no "Program Files" before.
    "added file C:\\Program Files\\MALVO\\InstallUpdate\\Uninstall.exe",
    "added file C:\\Program Files\\MALVO\\InstallUpdate\\UpdateService.log",
    "added file C:\\Program Files\\MALVO\\InstallUpdate\\uninstall_log_<day>.txt",
    "added folder C:\\Program Files",
    "added folder C:\\Program Files\\MALVO",
    "added folder C:\\Program Files\\MALVO\\InstallUpdate",
    // The installer's own log, beside its media.
    "added file C:\\Setup Files\\Logs\\install_log_<day>.txt",
    // The install chain deletes the packages' source folder when it is done.
    "removed file C:\\Setup Files\\Packages\\UpdateService\\UpdateService.msi",
    "removed file C:\\Setup Files\\Packages\\UpdateService\\payload\\Update\\Q7UpdateServer.exe",
    "removed file C:\\Setup Files\\Packages\\UpdateService\\payload\\Update\\Q7UpgradeManager.exe",
    "removed file C:\\Setup Files\\Packages\\UpdateService\\payload\\Update\\Q7UpgradeServerService.exe",
    "removed file C:\\Setup Files\\Packages\\UpdateService\\vcredist_2015_2019\\vc_redist.x64.exe",
    "removed file C:\\Setup Files\\Packages\\UpdateService\\vcredist_2015_2019\\vc_redist.x86.exe",
    "removed folder C:\\Setup Files\\Packages",
    "removed folder C:\\Setup Files\\Packages\\UpdateService",
    "removed folder C:\\Setup Files\\Packages\\UpdateService\\payload",
    "removed folder C:\\Setup Files\\Packages\\UpdateService\\payload\\Update",
    "removed folder C:\\Setup Files\\Packages\\UpdateService\\vcredist_2015_2019",
};

// "<kind> <key>" of every change, a daily log file's date as "<day>" (on the fast clock a run
// may pass midnight and write two).
std::set<std::string> changeKeys(const SnapshotDifference& difference) {
    static const char* const kinds[] = {"added ", "removed ", "changed "};
    static const std::regex day("_log_[0-9]{8}\\.txt$");
    std::set<std::string> keys;
    for (const SnapshotChange& change : difference.changes)
        keys.insert(std::regex_replace(kinds[change.kind] + change.key, day, "_log_<day>.txt"));
    return keys;
}

TEST_F(InstallRoundTrip, TheUpdateServiceInstalledAndRemovedLeavesOnlyWhatIsKept) {
    layOutMedia();
    const MachineSnapshot before = snapshotMachine(*machine_);
    installThroughTheWorkers();
    installerOwnPart();
    // Installed: the product with its files and service, the service described as the suite's
    // service manager, the firewall rule of the update server's program.
    const std::optional<ServiceRecord> server = service(u"Q7UpdateServer");
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->description.rfind(u"Manages ", 0), 0u);
    EXPECT_TRUE(eventually([] { return !firewallRules().empty(); }));
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Update\\Q7UpgradeServerService.exe"));
    EXPECT_EQ(productRecords().size(), 1u);

    EXPECT_EQ(runAndWait(u"\"" + kUninstaller + u"\" /quiet"), 0u);
    const SnapshotDifference difference = compareSnapshots(before, snapshotMachine(*machine_));
    const std::set<std::string> kept(std::begin(kKept), std::end(kKept));
    EXPECT_EQ(changeKeys(difference), kept) << difference.text();
}

}  // namespace
