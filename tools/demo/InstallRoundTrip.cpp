/*
 * Prepares a simulated machine for installing and then removing the update service, and supplies
 * both sides of the comparison that follows. The steps share no objects of their own: each leaves
 * files and registry entries that the next one finds, so the baseline comes before any snapshot,
 * the media before the workers that install from it, and the uninstaller's program last. keptItems
 * holds the expected differences, and changeKeys puts the measured ones into the same wording so
 * that the two can be compared as plain texts.
 */
#include "InstallRoundTrip.h"

#include <windows.h>

#include <regex>

#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/PackageManager.h"
#include "wsi/path.h"
#include "wsi/testkit_msi.h"
#include "wsi/testkit_programs.h"

namespace install_round_trip {

using namespace Morv;

void UpdateServiceManager::serviceNameAndPath(Q7String& serviceName, Q7String& programPath) {
    serviceName = Q7String(u"Q7UpdateServer");
    programPath = Q7String(kRoot + u"\\Update\\Q7UpdateServer.exe");
}

void settleMachineBaseline() {
    for (const char16_t* path :
         {u"SOFTWARE\\Classes\\Installer\\Products", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes",
          u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
          u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules"}) {
        // Each path is made in both registry views, because a key made in only one of them would
        // show up as an added key once an install wrote to the other.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            HKEY key = nullptr;
            // RegCreateKeyExW opens a key that is there already, so a second call changes nothing.
            // Only a successful call yields a handle to close.
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr) ==
                ERROR_SUCCESS)
                RegCloseKey(key);
        }
    }
    // The zone read here is not used. The call is made for the values it leaves on the machine,
    // which would otherwise count as a change of the install.
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
}

void layOutMedia(const wsi::testkit::TestMachine& machine) {
    // The folder of the programs as Windows has it (only the system and the administrators may
    // change it), and the media in a folder made in the drive's root, which lets every
    // signed-in user change what is put in it.
    std::filesystem::create_directories(machine.hostPath(u"C:\\Program Files"));
    CreateDirectoryW(kMedia.c_str(), nullptr);
    // Folder name and upgrade code are taken from the catalogue's entry, so the media match what
    // the workers look for. The package entries must therefore exist before this call.
    const std::u16string folder = kSource + u"\\" + packageEntries[UpdateServicePackage]->name.str();
    for (const char16_t* file : {u"vc_redist.x86.exe", u"vc_redist.x64.exe"})
        wsi::testkit::fakeProgram(machine, folder + u"\\vcredist_2015_2019\\" + file,
                                  wsi::testkit::installerDirectives(0));
    wsi::testkit::MsiPackage p;
    p.productCode = u"{0B5C1E4A-7D21-4F3B-9A66-1C2D3E4F5061}";
    p.upgradeCode = packageEntries[UpdateServicePackage]->upgradeCode.str();
    p.name = u"MALVO Update Service";
    p.files = {{u"Update\\Q7UpdateServer.exe", "#!wsi-fake\n[] run=forever\n"},
               {u"Update\\Q7UpgradeServerService.exe", "#!wsi-fake\nrun=forever\n"},
               {u"Update\\Q7UpgradeManager.exe", "#!wsi-fake\nrun=forever\n"}};
    p.registry = {u"HKLM\\SOFTWARE\\MALVO|UpdateServiceVersionCode|[ProductCode]|32"};
    p.services = {{u"Q7UpdateServer", u"Update\\Q7UpdateServer.exe"}};
    wsi::testkit::writeMsiPackage(folder + u"\\UpdateService.msi", p);
}

// Stops at the first failure and leaves the packages before it installed. The order per package is
// fixed: paths and source folder, prerequisites, the install, then its steps.
std::string installThroughTheWorkers() {
    for (int32_t id : ZelboQpvManager::selectPackagesForType(2)) {
        // The cast gives null both for an entry without a worker and for a worker of another type;
        // either ends the run with a text.
        auto* w = dynamic_cast<ZelboBaseQpv*>(packageEntries[id]->worker.get());
        if (w == nullptr) return "no worker for package " + std::to_string(id);
        w->setPaths(Q7String(kRoot), Q7String(kInstallUpdate));
        w->sourceFolder = Q7String(kSource);
        const std::string name = wsi::toUtf8(packageEntries[id]->name.str());
        // Stays -1 in the failure text when install gives up without setting a code.
        int result = -1;
        if (!w->installPrerequisites()) return "the prerequisites of " + name;
        if (!w->install(result)) return "the install of " + name + " (" + std::to_string(result) + ")";
        if (!w->installSteps()) return "the install steps of " + name;
    }
    return {};
}

void installerOwnPart(const wsi::testkit::TestMachine& machine, const std::string& uninstallerExe) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const std::u16string root = kRoot;
        // The size is in bytes and counts the closing null: the 22 characters of kRoot give (22 +
        // 1) * 2 = 46.
        RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                       static_cast<DWORD>((root.size() + 1) * sizeof(char16_t)));
        const DWORD types = 2;  // the update service
        RegSetValueExW(key, u"ProgramTypes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types), sizeof types);
        RegCloseKey(key);
    }
    const std::filesystem::path image = machine.hostPath(kUninstaller);
    std::filesystem::create_directories(image.parent_path());
    // Overwriting lets the step be repeated on the same machine; a missing uninstallerExe makes
    // copy_file throw.
    std::filesystem::copy_file(uninstallerExe, image, std::filesystem::copy_options::overwrite_existing);
}

// An entry is found only if its text has the form changeKeys yields: the kind of change, the kind
// of item, the name, and "<day>" for a log's date.
const std::vector<KeptItem>& keptItems() {
    static const char* const kRunning = "the running uninstaller cannot delete its own program";
    static const char* const kFolder = "the folder of the uninstaller, which cannot go (above)";
    static const char* const kSourceGone = "the install chain deletes the packages' source folder when it is done";
    static const std::vector<KeptItem> items = {
        {"added file C:\\Program Files\\MALVO\\InstallUpdate\\Uninstall.exe", kRunning},
        {"added file C:\\Program Files\\MALVO\\InstallUpdate\\uninstall_log_<day>.txt",
         "the day's uninstall log, the run's account, which stays"},
        {"added folder C:\\Program Files\\MALVO", "the install root, which holds the uninstaller's folder"},
        {"added folder C:\\Program Files\\MALVO\\InstallUpdate", kFolder},
        {"added file C:\\Setup Files\\Logs\\install_log_<day>.txt", "the installer's own log, beside its media"},
        {"removed file C:\\Setup Files\\Packages\\UpdateService\\UpdateService.msi", kSourceGone},
        {"removed file C:\\Setup Files\\Packages\\UpdateService\\payload\\Update\\Q7UpdateServer.exe", kSourceGone},
        {"removed file C:\\Setup Files\\Packages\\UpdateService\\payload\\Update\\Q7UpgradeManager.exe", kSourceGone},
        {"removed file C:\\Setup Files\\Packages\\UpdateService\\payload\\Update\\Q7UpgradeServerService.exe",
         kSourceGone},
        {"removed file C:\\Setup Files\\Packages\\UpdateService\\vcredist_2015_2019\\vc_redist.x64.exe", kSourceGone},
        {"removed file C:\\Setup Files\\Packages\\UpdateService\\vcredist_2015_2019\\vc_redist.x86.exe", kSourceGone},
        {"removed folder C:\\Setup Files\\Packages", kSourceGone},
        {"removed folder C:\\Setup Files\\Packages\\UpdateService", kSourceGone},
        {"removed folder C:\\Setup Files\\Packages\\UpdateService\\payload", kSourceGone},
        {"removed folder C:\\Setup Files\\Packages\\UpdateService\\payload\\Update", kSourceGone},
        {"removed folder C:\\Setup Files\\Packages\\UpdateService\\vcredist_2015_2019", kSourceGone},
    };
    return items;
}

std::set<std::string> changeKeys(const wsi::testkit::SnapshotDifference& difference) {
    // Indexed by change.kind, so the order must follow the enumerators of SnapshotChange.
    static const char* const kinds[] = {"added ", "removed ", "changed "};
    static const std::regex day("_log_[0-9]{8}\\.txt$");
    std::set<std::string> keys;
    // A key ending in "_log_12345678.txt" becomes "_log_<day>.txt". Logs of two days thus fall
    // together into one element of the set.
    for (const wsi::testkit::SnapshotChange& change : difference.changes)
        keys.insert(std::regex_replace(kinds[change.kind] + change.key, day, "_log_<day>.txt"));
    return keys;
}

}  // namespace install_round_trip
