#include "Uninstall/PackageWorkers.h"

#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/FirewallHelpers.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/ServiceHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallInfo.h"
#include "ui/gr1/service_state.h"

namespace Morv {

Qpv::ZelboQpvInfo** packageEntries = nullptr;

namespace {

const char16_t kBonjourService[] = u"Bonjour Service";
const char16_t kBrowserEmulationKey[] =
    u"Software\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
// Polls, one second apart, for the mDNS responder to end after its removal.
constexpr int kResponderPolls = 20;
constexpr DWORD kResponderPollMs = 1000;

// The folder where the suite puts each program that is asked to stop.
enum class Home { Client, Server, Update };
struct ProgramHome {
    const char16_t* file;
    Home home;
};
constexpr ProgramHome kProgramHomes[] = {
    {u"Q7Client.exe", Home::Client},         {u"Q7ConfTool.exe", Home::Client},
    {u"Q7PlayService.exe", Home::Client},    {u"Q7ClipLauncher.exe", Home::Client},
    {u"Q7UpgradeManager.exe", Home::Update}, {u"ServiceManager.exe", Home::Server},
    {u"ClipToVideoCli.exe", Home::Server},   {u"FrameToJpegCli.exe", Home::Server},
    {u"IpAddressChecker.exe", Home::Server}, {u"Q7CLPtranscoder.exe", Home::Server},
    {u"ffmpeg.exe", Home::Server},
};

}  // namespace

Q7String quotedPath(const Q7String& path) { return u"\"" + path + u"\""; }

Qpv::NameSet keptPrograms(const std::list<int32_t>& removed) {
    Qpv::NameSet kept;
    if (packageEntries == nullptr) return kept;
    for (int32_t id = 0; id < packageCount; ++id) {
        const Qpv::ZelboQpvInfo* entry = packageEntries[id];
        if (entry == nullptr || std::find(removed.begin(), removed.end(), id) != removed.end()) continue;
        if (!isPackageInstalled(entry->name.c_str(), nullptr)) continue;
        for (const Q7String& name : entry->terminatePrograms) kept.insert(withExeExtension(name));
        for (const Qpv::ServiceInfo& program : entry->programs) kept.insert(withExeExtension(program.name));
        for (const Q7String& name : entry->services) kept.insert(withExeExtension(name));
    }
    return kept;
}

bool isNamedIn(const Qpv::NameSet& names, const Q7String& program) {
    const Q7String file = withExeExtension(program);
    return std::any_of(names.begin(), names.end(), [&file](const Q7String& name) { return name.equalsIgnoreCase(file); });
}

Q7String clientFolder(const Q7String& rootPath) { return joinedPath(rootPath, clientFolderName.text()); }
Q7String serverFolder(const Q7String& rootPath) { return joinedPath(rootPath, serverFolderName.text()); }
Q7String updateFolder(const Q7String& rootPath) { return joinedPath(rootPath, updateFolderName.text()); }

Qpv::NameSet clientToolExecutables() { return {Q7String(u"q7conftool.exe"), Q7String(u"q7client.exe")}; }

const Qpv::ZelboQpvInfo* BaseQpv::entry() const {
    if (packageEntries == nullptr || catalogueId < 0 || catalogueId >= packageCount) return nullptr;
    return packageEntries[catalogueId];
}

void BaseQpv::setPaths(const Q7String& root, const Q7String& folder) {
    rootPath = root;
    installFolder = folder;
}

bool BaseQpv::stopProgram(bool force) {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return true;
    // Only programs running from the install tree are the suite's; without a root none is.
    const LPCWSTR below = rootPath.c_str();
    auto end = [this, below](const Q7String& name) {
        return terminateProcessByName(withExeExtension(name).c_str(), kProgramEndTimeoutMs, below,
                                      !isNamedIn(keptPrograms, name)) == ERROR_SUCCESS;
    };
    for (const Q7String& name : info->terminatePrograms)
        if (end(name)) logRemovalNote(withFormat(u"BaseQpv::stopProgram - w/t Terminate [%@]", &name));
    for (const Qpv::ServiceInfo& program : info->programs) {
        if (force) {
            if (end(program.name)) logRemovalNote(withFormat(u"BaseQpv::stopProgram - w/t Terminate [%@]", &program.name));
        } else if (program.host.isEmpty()) {
            logRemovalNote(withFormat(u"BaseQpv::stopProgram - w/t Stop [%@]", &program.name));
            requestProgramStop(withExeExtension(program.name), false);
        }
    }
    if (!force) return true;
    for (const Q7String& service : info->services)
        if (end(service)) logRemovalNote(withFormat(u"BaseQpv::stopProgram [%@] - w/t Terminate", &service));
    return true;
}

bool BaseQpv::stopService() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return true;
    for (const Q7String& service : info->services) {
        logRemovalNote(withFormat(u"BaseQpv::stopService [%@]", &service));
        if (!serviceExists(service.c_str())) continue;
        // Another vendor's service may carry the name: only the suite's own is stopped.
        if (!serviceRegisteredBelow(service.c_str(), rootPath.str())) {
            logRemovalNote(withFormat(u"BaseQpv::stopService [%@] - kept: its program is not below the install root",
                                      &service));
            continue;
        }
        if (Morv::stopService(service.c_str()) == WAIT_TIMEOUT)
            logRemovalNote(withFormat(u"BaseQpv::stopService [%@] - given up: still not stopped after %u seconds", &service,
                                      static_cast<unsigned>(kServiceStopGiveUpAfterMs / 1000)));
    }
    return true;
}

bool BaseQpv::requestProgramStop(Q7String programFile, bool wait) {
    Q7String folder;
    if (!findProgramFolder(programFile, folder)) return true;
    const bool slashStop = programFile == withExeExtension(Q7String(u"Q7Client")) ||
                           programFile == withExeExtension(Q7String(u"Q7ClipLauncher"));
    const Q7String path = withFormat(u"%@\\%@", &folder, &programFile);
    // The request runs with the rights of every session's system logon: a program that users
    // who are not administrators could have put there or changed, or one whose way leads out of
    // the install root, is not run.
    const Q7String refusal = whyNotRunElevated(path, rootPath);
    if (!refusal.isEmpty()) {
        logRemovalNote(withFormat(u"BaseQpv::requestProgramStop - not run, %@ [%@]", &refusal, &path));
        return true;
    }
    // Quoted: below "C:\Program Files" an unquoted path would first start "C:\Program.exe".
    const Q7String commandLine = quotedPath(path) + (slashStop ? u" /stop" : u" stop");
    runInActiveSessions(true, commandLine.c_str(), folder.c_str(), SW_HIDE, wait ? kWaitForExit : 2,
                        kStopRequestTimeoutMs, nullptr);
    return true;
}

bool BaseQpv::findProgramFolder(const Q7String& programFile, Q7String& folder) const {
    for (const ProgramHome& program : kProgramHomes) {
        if (!programFile.equalsIgnoreCase(Q7String(program.file))) continue;
        const Q7String home = program.home == Home::Client   ? clientFolder(rootPath)
                              : program.home == Home::Server ? serverFolder(rootPath)
                                                             : updateFolder(rootPath);
        if (!isExistingFile(withFormat(u"%@\\%@", &home, &programFile))) return false;
        folder = home;
        return true;
    }
    return false;
}

bool BaseQpv::uninstall() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return true;
    logRemovalNote(withFormat(u"BaseQpv::uninstall [%@]", &info->name));
    MsiRemoval removal;
    uninstallMsiProduct(info->upgradeCode.c_str(), &removal);
    if (!removal.remains) return true;
    // The removal goes on with the other packages; the log says what stayed and why.
    const Q7String product(removal.productCode);
    if (removal.startError != ERROR_SUCCESS)
        logRemovalNote(withFormat(u"BaseQpv::uninstall [%@] - product %@ remains: msiexec could not be started (error %u)",
                                  &info->name, &product, removal.startError));
    else
        logRemovalNote(withFormat(u"BaseQpv::uninstall [%@] - product %@ remains: msiexec ended with %u", &info->name,
                                  &product, removal.exitCode));
    logRemainingItem(withFormat(u"the installed product %@ of the package %@", &product, &info->name));
    return true;
}

bool ZelboBaseQpv::uninstall() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return true;
    const int32_t steps = info->command.steps;
    if ((steps & stepServiceManager) != 0) deleteServices();
    if ((steps & stepPreinstalledService) != 0) deleteServices();
    if ((steps & stepFirewallRules) != 0) removeFirewallRules();
    if ((steps & stepBonjour) != 0) removeBonjour();
    if ((steps & stepPlayerService) != 0) removePlayerService();
    removeBrowserEmulation();
    if ((info->command.installMethod & installMethodMsi) != 0) return BaseQpv::uninstall();
    return true;
}

bool ZelboBaseQpv::deleteServices() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return true;
    for (const Q7String& service : info->services) {
        if (!serviceExists(service.c_str())) continue;
        if (!serviceRegisteredBelow(service.c_str(), rootPath.str())) {
            logRemovalNote(withFormat(u"ZelboBaseQpv::deleteServices [%@] - service [%@] kept: its program is not below "
                                      u"the install root",
                                      &info->name, &service));
            continue;
        }
        const DWORD result = deleteService(service.c_str());
        // A service still running when it is deleted stays until it stops.
        if (serviceExists(service.c_str())) {
            logRemovalNote(withFormat(u"ZelboBaseQpv::deleteServices [%@] - service [%@] remains: state %u, delete result %u",
                                      &info->name, &service, gr1::is_service_running(service.str()), result));
            logRemainingItem(withFormat(u"the service %@ of the package %@", &service, &info->name));
        }
    }
    return true;
}

std::vector<ZelboBaseQpv::FirewallProgram> ZelboBaseQpv::firewallProgramFiles() const {
    std::vector<FirewallProgram> found;
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return found;
    const Qpv::NameSet programs = info->firewallPrograms;
    if (programs.empty()) return found;
    std::vector<std::u16string> files;
    for (const Q7String& folder : {serverFolder(rootPath), clientFolder(rootPath), updateFolder(rootPath)})
        findFilesByExtension(folder.str(), u".exe", &files);
    for (const Q7String& program : programs) {
        FirewallProgram entry{withExeExtension(program), {}};
        for (const std::u16string& path : files) {
            const size_t slash = path.rfind(u'\\');
            if (path.substr(slash == std::u16string::npos ? 0 : slash + 1) == entry.fileName.str())
                entry.paths.push_back(path);
        }
        found.push_back(std::move(entry));
    }
    return found;
}

bool ZelboBaseQpv::removeFirewallRules() {
    // A rule goes only with the program it was made for: another program's rule of the same
    // name stays. So every copy of the program below the root has its rule deleted.
    for (const FirewallProgram& program : firewallProgramFiles()) {
        for (const std::u16string& path : program.paths)
            setFirewallRule(path.c_str(), program.fileName.c_str(), false, kFirewallTimeoutMs);
        // A rule whose program is written another way ("%ProgramFiles%\...", other case, "..")
        // is deleted as it is written: the firewall matches the text.
        for (const ProgramFirewallRule& rule : firewallRulesBelow(program.fileName.str(), rootPath.str()))
            if (std::find(program.paths.begin(), program.paths.end(), rule.program) == program.paths.end())
                setFirewallRule(rule.program.c_str(), rule.name.c_str(), false, kFirewallTimeoutMs);
    }
    return true;
}

bool ZelboBaseQpv::removeBonjour() {
    const Q7String client = clientFolder(rootPath);
    const Q7String responder = withFormat(u"%@\\service\\mDNSResponder.exe", &client);
    if (!isExistingFile(responder)) return true;
    // Another vendor's responder registers the same service name: only the suite's own goes.
    if (!serviceExists(kBonjourService)) {
        // Nothing registered: the responder's own removal below finds nothing either.
    } else if (!serviceRegisteredBelow(kBonjourService, rootPath.str())) {
        logRemovalNote(Q7String(u"ZelboBaseQpv::removeBonjour - service [") + kBonjourService +
                       u"] kept: its program is not below the install root");
    } else if (Morv::stopService(kBonjourService) != ERROR_SUCCESS) {
        deleteService(kBonjourService);
    } else {
        // The system's own sc.exe: the removal runs in the drive's root, where another could lie.
        // Without the system folder it is not run at all, never looked for by its name.
        const std::u16string sc = systemProgramPath(u"sc.exe");
        if (!sc.empty()) {
            ShellExecuteW(nullptr, u"open", sc.c_str(), u"stop \"Bonjour Service\"", u"\\", SW_HIDE);
            ShellExecuteW(nullptr, u"open", sc.c_str(), u"delete \"Bonjour Service\"", u"\\", SW_HIDE);
        }
    }
    setFirewallRule(responder.c_str(), u"bonjour", false, kFirewallTimeoutMs);
    // The responder's own removal runs with administrator rights: only a program users cannot
    // change is run; refused, its service may stay, and the run says so.
    const Q7String refusal = whyNotRunElevated(responder, rootPath);
    if (!refusal.isEmpty()) {
        logRemainingItem(Q7String(u"the responder's service, its removal by ") + responder + u" not run: " + refusal);
        return false;
    }
    const Q7String commandLine = quotedPath(responder) + u" -remove";
    if (runProcessAndWait(commandLine.c_str(), rootPath.c_str(), 0, kWaitForExit, INFINITE, nullptr) != ERROR_SUCCESS)
        return false;
    for (int poll = 0;
         poll < kResponderPolls && findProcessByName(u"mDNSResponder.exe", nullptr, rootPath.c_str()) != 0; ++poll)
        Sleep(kResponderPollMs);
    return true;
}

void ZelboBaseQpv::removePlayerService() {
    const Q7String client = clientFolder(rootPath);
    const Q7String folder = withFormat(u"%@\\service", &client);
    const Q7String program = withFormat(u"%@\\Q7RVNservice.exe", &folder);
    if (!isExistingFile(program)) return;
    // Run with administrator rights: only a program users cannot change; refused, the player
    // service may stay, and the run says so.
    const Q7String refusal = whyNotRunElevated(program, rootPath);
    if (!refusal.isEmpty()) {
        logRemainingItem(Q7String(u"the player service, its removal by ") + program + u" not run: " + refusal);
        return;
    }
    const Q7String commandLine = quotedPath(program) + u" uninstall";
    runProcessAndWait(commandLine.c_str(), folder.c_str(), 0, kWaitForExit, INFINITE, nullptr);
}

void ZelboBaseQpv::removeBrowserEmulation() {
    if (!isNativeX64()) return;
    for (const Q7String& file : clientToolExecutables())
        deleteRegistryValue(kBrowserEmulationKey, file.c_str(), KEY_WRITE | KEY_WOW64_64KEY, HKEY_LOCAL_MACHINE);
}

}  // namespace Morv
