#include "Uninstall/RemovalCheck.h"

#include <msi.h>
#include <tlhelp32.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/Cleanup.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/FirewallHelpers.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/ServiceHelpers.h"

namespace Morv {

namespace {

// Joined, not formatted: a formatted piece is cut at 255 units, and paths can be longer.
Q7String firewallRuleItem(const ProgramFirewallRule& rule) {
    return Q7String(u"the firewall rule ") + rule.name.c_str() + u" for " + rule.program.c_str();
}

bool present(const Q7String& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void checkPath(const Q7String& path, const char16_t* kind) {
    if (present(path)) logRemainingItem(Q7String(kind) + u" " + path);
}

// A folder of the suite's below the root; one behind a folder on its way that leads out of the
// suite's folder (a link put in its place) is not the suite's.
void checkSuitePath(const Q7String& path, const Q7String& root) {
    if (entryLiesInSuite(path.str(), root.str())) checkPath(path, u"the folder");
}

void checkFilesWithExtension(const Q7String& folder, const char16_t* extension) {
    // Through a link nothing was deleted, and nothing there is the suite's.
    forEachFileWithExtension(folder, Q7String(extension), [&](const Q7String& name) {
        logRemainingItem(Q7String(u"the file ") + folder + u"\\" + name);
    });
}

// Every running process of one of the names whose program lies below the folder; a program
// the run keeps is not looked at.
void checkRunningPrograms(const Qpv::NameSet& names, const Qpv::NameSet& kept, const std::u16string& folder) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const Q7String file(entry.szExeFile);
        bool named = false;
        for (const Q7String& name : names) named = named || withExeExtension(name).equalsIgnoreCase(file);
        if (!named || isNamedIn(kept, file)) continue;
        const std::u16string image = processImagePath(entry.th32ProcessID);
        if (isSuiteProgramImage(image, folder)) logRemainingItem(runningProgramItem(image, entry.th32ProcessID));
    }
    CloseHandle(snapshot);
}

void checkPackage(const Qpv::ZelboQpvInfo& entry, const std::u16string& root, const Qpv::NameSet& kept) {
    Qpv::NameSet programs = entry.terminatePrograms;
    for (const Qpv::ServiceInfo& program : entry.programs) programs.insert(program.name);
    programs.insert(entry.services.begin(), entry.services.end());
    checkRunningPrograms(programs, kept, root);

    Qpv::NameSet services = entry.services;
    if ((entry.command.steps & stepBonjour) != 0) services.insert(Q7String(u"Bonjour Service"));
    for (const Q7String& service : services)
        if (serviceExists(service.c_str()) && serviceRegisteredBelow(service.c_str(), root))
            logRemainingItem(withFormat(u"the service %@ of the package %@", &service, &entry.name));

    // A plain worker always removes the installed product; the suite's own only when the
    // package was installed through the Windows Installer.
    const auto* suite = dynamic_cast<const ZelboBaseQpv*>(entry.worker.get());
    if (suite == nullptr || (entry.command.installMethod & installMethodMsi) != 0) {
        WCHAR product[1024] = {};
        if (MsiEnumRelatedProductsW(entry.upgradeCode.c_str(), 0, 0, product) == ERROR_SUCCESS) {
            const Q7String code(product);
            logRemainingItem(withFormat(u"the installed product %@ of the package %@", &code, &entry.name));
        }
    }

    if (suite == nullptr) return;
    Qpv::NameSet ruled;
    if ((entry.command.steps & stepFirewallRules) != 0)
        for (const Q7String& program : entry.firewallPrograms) ruled.insert(withExeExtension(program));
    for (const Q7String& name : ruled)
        for (const ProgramFirewallRule& rule : firewallRulesBelow(name.str(), root))
            logRemainingItem(firewallRuleItem(rule));
    if ((entry.command.steps & stepBonjour) != 0)
        for (const ProgramFirewallRule& rule : programFirewallRules())
            if (Q7String(rule.name.c_str()).equalsIgnoreCase(u"bonjour") &&
                isSuiteItem(firewallRuleProgramPath(rule), root))
                logRemainingItem(firewallRuleItem(rule));
}

}  // namespace

void checkSuiteKeys() {
    if (registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false) == ERROR_SUCCESS)
        logRemainingItem(u"the registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO");
    if (registryKeyOpenError(suiteRegistryKey, HKEY_CURRENT_USER, false) == ERROR_SUCCESS)
        logRemainingItem(u"the registry key HKEY_CURRENT_USER\\SOFTWARE\\MALVO");
}

void checkWhatRemains(const RemovalScope& scope) {
    if (scope.root.isEmpty()) return;
    checkSuitePath(scope.installFolder + u"\\Updates", scope.root);
    const Q7String update = updateFolder(scope.root);
    if (scope.purged) {
        checkSuitePath(update + u"\\profile", scope.root);
        checkSuitePath(update + u"\\UpdatePackages", scope.root);
        checkFilesWithExtension(update, u"dmp");
        checkFilesWithExtension(update, u"dmz");
        // Present in any type: its size alone is asked for.
        if (readRegistryValue(suiteRegistryKey, u"UpdateServiceDate", nullptr, 0, HKEY_LOCAL_MACHINE, KEY_READ, false) ==
            ERROR_SUCCESS)
            logRemainingItem(u"the registry value HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO\\UpdateServiceDate");
    }
    std::vector<Q7String> roots = {scope.root};
    roots.insert(roots.end(), scope.otherRoots.begin(), scope.otherRoots.end());
    const Qpv::NameSet kept = keptPrograms(scope.packages);
    for (int32_t id : scope.packages)
        if (packageEntries != nullptr && id >= 0 && id < packageCount && packageEntries[id] != nullptr)
            for (const Q7String& root : roots) checkPackage(*packageEntries[id], root.str(), kept);

    // With no package left, the suite's keys and start-up shortcuts were to go.
    if (!isPackageInstalled(u"UpdateService", nullptr) && !isPackageInstalled(u"CommonPrograms", nullptr)) {
        if (!scope.keysGoLast) checkSuiteKeys();
        for (const Q7String& root : roots)
            for (const std::u16string& shortcut : clientStartupShortcuts(root.str()))
                logRemainingItem(Q7String(u"the start-up shortcut ") + shortcut.c_str());
    }
    // The product's Start-menu folders.
    const std::u16string menu = productStartMenuFolder();
    if (!menu.empty()) {
        const Q7String product(menu.c_str());
        checkPath(product + u"\\Utillity", u"the Start-menu folder");
        if (!startMenuFolderShared()) checkPath(product, u"the Start-menu folder");
    }
}

}  // namespace Morv
