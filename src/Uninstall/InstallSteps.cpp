// The step chain of a package's install: firewall rules, Windows services, component
// archives unpacked into the install tree, driver and service installers, and the service
// configuration conversion, each selected by a bit of the package's step word.
#include <windows.h>
#include <winsvc.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Uninstall/AdditionalFileManager.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/FirewallHelpers.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/ServiceHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallConstants.h"
#include "Uninstall/ZipExtraction.h"
#include "ui/ProductIdentity.h"
#include "ui/ProductVersion.h"
#include "ui/gr1/os_version.h"
#include "ui/gr1/service_state.h"

namespace Morv {

namespace {

// The brand group whose embedded systems get the digest library.
constexpr uint32_t kEmbeddedBrandGroup = 4;
const char16_t kPreinstalledService[] = u"PreinstalledService";
const char16_t kPlayerService[] = u"Q7Client.Service.RVNlayer";
// Longest service description, with its terminator.
constexpr size_t kDescriptionBuffer = 260;

// One step of the chain: its place, its bit, what it does, and whether its failure ends the chain.
struct InstallStep {
    int order;
    int32_t bit;
    bool (*run)(ZelboBaseQpv&);
    bool canStop;
};

// The chain in the order the steps run.
constexpr InstallStep kInstallSteps[] = {
    {1, 0x80, [](ZelboBaseQpv& w) { return w.installDigestLibrary(); }, true},
    {2, 0x100, [](ZelboBaseQpv& w) { return w.installPreinstalledService(); }, false},
    {3, 0x1, [](ZelboBaseQpv& w) { return w.addFirewallRules(); }, true},
    {4, 0x200, [](ZelboBaseQpv& w) { return w.extractClientSetup(); }, true},
    {5, 0x400, [](ZelboBaseQpv& w) { return w.extractExternArchives(Q7String(u"Server\\extern")); }, false},
    {6, 0x800, [](ZelboBaseQpv& w) { return w.extractExternArchives(Q7String(u"Client\\extern")); }, false},
    {7, 0x8, [](ZelboBaseQpv& w) { return w.removeBonjour(); }, true},
    {8, 0x8, [](ZelboBaseQpv& w) { return w.installMdnsResponder(); }, true},
    {9, 0x10, [](ZelboBaseQpv& w) { return w.installServiceManager(); }, true},
    {10, 0x1, [](ZelboBaseQpv& w) { return w.convertServiceConfiguration(); }, true},
    {11, 0x2000, [](ZelboBaseQpv& w) { return w.extractCudaRuntime(); }, false},
    {12, 0x10000, [](ZelboBaseQpv& w) { return w.extractOpenSourceComponents(); }, false},
    {13, 0x20000, [](ZelboBaseQpv& w) { return w.extractNetworkModels(); }, false},
    {14, 0x40000, [](ZelboBaseQpv& w) { return w.extractPlugins(); }, false},
    {15, 0x80000, [](ZelboBaseQpv& w) { return w.installUsbDriver(); }, true},
    {16, 0x100000, [](ZelboBaseQpv& w) { return w.installPlayerService(); }, false},
};

constexpr bool inOrder() {
    for (size_t i = 0; i < std::size(kInstallSteps); ++i)
        if (kInstallSteps[i].order != static_cast<int>(i) + 1) return false;
    return true;
}
static_assert(std::size(kInstallSteps) == 16 && inOrder(), "the steps run in the order of their places");

void recordUnpacked(const std::set<Q7String>& paths) {
    if (AdditionalFileManager* files = AdditionalFileManager::instance()) files->addPaths(paths);
}

// Unpacks the archive into the target below the install root, the unpacked paths into the
// set. True when every entry came out whole, and for an archive that is not there; an archive
// that is there but cannot be read, or any entry that did not come out, is a failure (the
// previous files it would have replaced stay) and is logged.
bool unpackWhole(const Q7String& archive, const Q7String& target, const Q7String& root, std::set<Q7String>* unpacked) {
    if (!pathExists(archive)) return true;
    ZipExtractionOutcome outcome;
    const bool opened = extractZipArchive(archive, target, unpacked, &outcome, root);
    if (opened && outcome.whole()) return true;
    // Joined, not formatted: a formatted piece is cut at 255 units, and paths can be longer.
    Q7String line(u"BaseQpv::installSteps - ");
    if (opened) line.appendFormat(u"%u entries of the archive not unpacked: ", static_cast<unsigned>(outcome.failed));
    else line += u"the archive cannot be read: ";
    logRemovalNote(line + archive);
    return false;
}

// A service description filled with the product's display name and version, cut to fit.
Q7String productDescription(const char16_t* format) {
    const ProductVersion version(productIdentity);
    const Q7String name(productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags));
    Q7String text = withFormat(format, &name, &version.version, &version.lineCode, &version.build);
    if (text.length() > kDescriptionBuffer - 1) text = text.substring(0, kDescriptionBuffer - 1);
    return text;
}

// Runs the program below the root with the arguments in the folder and waits for it; true when
// it was started. It runs with administrator rights: one users could change is not run, and the
// log says why.
bool runAndWait(const Q7String& program, const char16_t* arguments, const Q7String& root, const Q7String& folder,
                WORD show) {
    const Q7String refusal = whyNotRunElevated(program, root);
    if (!refusal.isEmpty()) {
        logRemovalNote(Q7String(u"BaseQpv::installSteps - not run: ") + program + u", " + refusal);
        return false;
    }
    // Quoted: below "C:\Program Files" an unquoted path would first start "C:\Program.exe".
    const Q7String commandLine = quotedPath(program) + arguments;
    return runProcessAndWait(commandLine.c_str(), folder.c_str(), show, kWaitForExit, INFINITE, nullptr) ==
           ERROR_SUCCESS;
}

// Renews the program's rule: the old one deleted, a pause, the new one added; the add's result.
DWORD renewFirewallRule(const Q7String& program, const Q7String& ruleName) {
    setFirewallRule(program.c_str(), ruleName.c_str(), false, kFirewallTimeoutMs);
    Sleep(kFirewallRuleRenewPauseMs);
    return setFirewallRule(program.c_str(), ruleName.c_str(), true, kFirewallTimeoutMs);
}

}  // namespace

bool ZelboBaseQpv::installSteps() {
    const Qpv::ZelboQpvInfo* info = entry();
    const int32_t steps = info != nullptr ? info->command.steps : 0;
    // A step that cannot stop the chain still fails the package: the source folder, the only
    // whole copy of what did not come out, stays.
    bool failed = false;
    // The steps set up services and programs that run with the system's rights below the root.
    if (!keepFolderToAdministrators(rootPath.c_str())) {
        logRemovalNote(Q7String(u"BaseQpv::installSteps - users who are not administrators may change the install "
                                u"root: ") + rootPath);
        return false;
    }
    for (const InstallStep& step : kInstallSteps) {
        if ((steps & step.bit) == 0) continue;
        if (step.run(*this)) continue;
        if (step.canStop) return false;
        failed = true;
    }
    if (failed) {
        logRemovalNote(Q7String(u"BaseQpv::installSteps - a step failed, the source folder is kept: ") + sourceFolder);
        return false;
    }
    deleteSourceFolder();
    return true;
}

bool ZelboBaseQpv::installDigestLibrary() {
    if (productIdentity.productType != kEmbeddedBrandGroup) return true;
    BYTE version[520] = {};
    if (readRegistryValue(u"SOFTWARE\\Morv Windows XP Embedded", u"Version", version, sizeof version,
                          HKEY_LOCAL_MACHINE, KEY_READ, false) != ERROR_SUCCESS)
        return true;
    // The machine's own system folder, wherever Windows lies.
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const Q7String target = joinedPath(Q7String(system), u"wdigest.dll");
    if (pathExists(target)) return true;
    const Q7String source = joinedPath(sourceFolder, u"wdigest\\wdigest.dll");
    return CopyFileW(source.c_str(), target.c_str(), TRUE) != FALSE;
}

bool ZelboBaseQpv::addFirewallRules() {
    // The first copy found gets the rule, Server before Client before Update.
    for (const FirewallProgram& program : firewallProgramFiles())
        if (!program.paths.empty() &&
            renewFirewallRule(Q7String(program.paths.front()), program.fileName) != ERROR_SUCCESS)
            return false;
    return true;
}

bool ZelboBaseQpv::installPreinstalledService() {
    // Registered quoted: the service manager runs the command line, and below "C:\Program Files"
    // an unquoted one would start "C:\Program.exe" first.
    const Q7String program = joinedPath(serverFolder(rootPath), u"PreinstalledService.exe");
    const Q7String description = productDescription(u"RTC, Watchdog Manager Service for(%@ %@ %@%@)");
    // Another vendor's service may carry the name: only the suite's own is described and started,
    // and only where the program Windows starts for it is the suite's (an unquoted line below a
    // folder with blanks may start "C:\Program.exe").
    if (serviceExists(kPreinstalledService) &&
        !reachesIntoSuite(serviceProgramPath(kPreinstalledService), rootPath.str())) {
        logRemovalNote(Q7String(u"BaseQpv::installPreinstalledService - left alone: the service's program is not "
                                u"below the install root [") + kPreinstalledService + u"]");
        return true;
    }
    if (serviceExists(kPreinstalledService))
        configureService(kPreinstalledService, description.c_str(), nullptr, nullptr);
    else
        createService(kPreinstalledService, quotedPath(program).c_str(), true, description.c_str(), nullptr, false);
    startService(kPreinstalledService);
    return true;
}

bool ZelboBaseQpv::extractClientSetup() {
    WCHAR folder[MAX_PATH] = {};
    if (moduleFolder(folder, MAX_PATH) != ERROR_SUCCESS) return true;
    const Q7String archive = joinedPath(Q7String(folder), u"clientsetup.zip");
    if (!pathExists(archive)) return true;
    std::set<Q7String> unpacked;
    const bool whole = unpackWhole(archive, clientFolder(rootPath), rootPath, &unpacked);
    recordUnpacked(unpacked);
    return whole;
}

bool ZelboBaseQpv::extractExternArchives(const Q7String& targetSubFolder) {
    const Q7String folder = joinedPath(packageSourceFolder(), u"extern");
    const Q7String target = withFormat(u"%@\\%@", &rootPath, &targetSubFolder);
    std::vector<Q7String> names;
    listFiles(folder, Q7String(u"zip"), &names);
    std::set<Q7String> unpacked;
    bool whole = true;
    for (const Q7String& name : names)
        whole = unpackWhole(withFormat(u"%@\\%@", &folder, &name), target, rootPath, &unpacked) && whole;
    recordUnpacked(unpacked);
    return whole;
}

bool ZelboBaseQpv::installMdnsResponder() {
    if (installOptions == nullptr || installOptions->installMdnsResponder != 1) return true;
    const Q7String client = clientFolder(rootPath);
    const Q7String program = withFormat(u"%@\\service\\mDNSResponder.exe", &client);
    if (!pathExists(program)) return true;
    applyStandardAcl(withFormat(u"%@\\service\\", &client).c_str(), false);
    if (!runAndWait(program, u" -install", rootPath, rootPath, SW_HIDE)) return false;
    renewFirewallRule(program, Q7String(u"bonjour"));
    applyStandardAcl(program.c_str(), false);
    return true;
}

bool ZelboBaseQpv::installServiceManager() {
    Q7String name;
    Q7String program;
    if (serviceManagerProvider != nullptr) serviceManagerProvider->serviceNameAndPath(name, program);
    if (name.isEmpty() || program.isEmpty()) return false;
    const Q7String description = productDescription(u"Manages %@ Services(%@ %@%@)");
    // The service manager starts the registered command line: quoted, a path with blanks stays
    // one program.
    const Q7String commandLine = quotedPath(program);
    DWORD result = serviceExists(name.c_str())
                       ? configureService(name.c_str(), description.c_str(), nullptr, commandLine.c_str())
                       : createService(name.c_str(), commandLine.c_str(), true, description.c_str(), nullptr, false);
    if (name == Q7String(u"Q7Service")) {
        // The folder holds programs that run as services: users read and run them, and never
        // change them.
        Q7String folder = program;
        pathRemoveLastComponent(folder);
        applyStandardAcl(folder.c_str(), false);
        applyStandardAcl(program.c_str(), false);
    }
    // Once the watchdog service is installed, the service manager starts after it.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, suiteRegistryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExW(key, preinstalledServiceVersionValue.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            static const char16_t kDependencies[] = u"PreinstalledService\0";
            result = configureService(name.c_str(), nullptr, kDependencies, nullptr);
        }
        RegCloseKey(key);
    }
    return result == ERROR_SUCCESS;
}

bool ZelboBaseQpv::extractPackageArchive(const char16_t* archive, const Q7String& target) {
    std::set<Q7String> unpacked;
    const bool whole = unpackWhole(joinedPath(packageSourceFolder(), archive), target, rootPath, &unpacked);
    recordUnpacked(unpacked);
    return whole;
}

bool ZelboBaseQpv::extractCudaRuntime() {
    // Read afresh: the record of the process may stem from before a change of machine.
    return !gr1::os_version().is_at_least(10, 0) || extractPackageArchive(u"Cuda_Win10.zip", serverFolder(rootPath));
}

bool ZelboBaseQpv::extractOpenSourceComponents() {
    return extractPackageArchive(u"openSource.zip", serverFolder(rootPath));
}

bool ZelboBaseQpv::extractNetworkModels() {
    return extractPackageArchive(u"network.zip", serverFolder(rootPath));
}

bool ZelboBaseQpv::extractPlugins() {
    return extractPackageArchive(isNativeX64() ? u"Plugin_x64.zip" : u"Plugin.zip",
                                 joinedPath(serverFolder(rootPath), u"plugin"));
}

bool ZelboBaseQpv::installUsbDriver() {
    const Q7String package = packageSourceFolder();
    // Unpacked beside the archive, below the source folder.
    if (!unpackWhole(joinedPath(package, u"CP210x_Windows_Drivers_with_Serial_Enumeration.zip"), package, sourceFolder,
                     nullptr))
        return false;
    const Q7String folder = joinedPath(package, u"CP210x_Windows_Drivers_with_Serial_Enumeration");
    const Q7String program =
        joinedPath(folder, isNativeX64() ? u"CP210xVCPInstaller_x64.exe" : u"CP210xVCPInstaller_x86.exe");
    return mayRunElevated(program.str()) && runAndWait(program, u" /S /SE", sourceFolder, folder, SW_SHOW);
}

bool ZelboBaseQpv::installPlayerService() {
    const Q7String folder = joinedPath(clientFolder(rootPath), u"service");
    const Q7String program = joinedPath(folder, u"Q7RVNservice.exe");
    if (!isExistingFile(program)) return true;
    applyStandardAcl(folder.c_str(), false);
    for (const char16_t* file : {u"Q7RVNservice.exe", u"Q7RVNserver.dll", u"Q7RVNfandor.dll", u"Q7StringTable.dll"})
        applyStandardAcl(joinedPath(folder, file).c_str(), false);
    // Not run (users could change it) or not started, the service is not there: the step fails.
    if (!runAndWait(program, u" install", rootPath, folder, SW_HIDE)) return false;
    runAndWait(program, u" start", rootPath, folder, SW_HIDE);
    const auto started = [] {
        const uint32_t state = gr1::is_service_running(kPlayerService);
        return state == 0 || state == SERVICE_START_PENDING || state == SERVICE_RUNNING;
    };
    if (started()) return true;
    const DWORD since = GetTickCount();
    for (;;) {
        runAndWait(program, u" start", rootPath, folder, SW_HIDE);
        const uint32_t state = gr1::is_service_running(kPlayerService);
        if (state == SERVICE_START_PENDING || state == SERVICE_RUNNING) break;
        if (tickDifference(since, GetTickCount()) >= kPlayerServiceWaitMs) break;
        Sleep(kPlayerServicePollMs);
    }
    return true;
}

}  // namespace Morv
