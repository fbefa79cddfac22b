// The install side of the package workers: the prerequisites, the installer package and the
// browser-emulation values, the forwarding operations, and the deletion of the source folder.
#include <shlobj.h>
#include <windows.h>

#include <msi.h>

#include <memory>
#include <string>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/PackageInstallerMsi.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/ProgramFileManifest.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/UninstallInfo.h"

namespace Morv {

InstallOptions* installOptions = nullptr;
ServiceManagerProvider* serviceManagerProvider = nullptr;

namespace {

const char16_t kBrowserEmulationKey[] =
    u"Software\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// Prerequisite bits.
constexpr int32_t kPrerequisiteVcredist2005 = 0x1;
constexpr int32_t kPrerequisiteVcredist2015_2019 = 0x2;
constexpr int32_t kPrerequisiteVcredist2005x64 = 0x4;
constexpr int32_t kPrerequisiteOldPersonMatch = 0x8;
// Install-method bits that ask for the .NET runtime.
constexpr int32_t kInstallMethodDotNet = 0x8 | 0x10;

// The older person-matching libraries the client package removes before it is installed.
const char16_t* const kOldPersonMatchFiles[] = {u"Q7ClientGDK.dll", u"Q7LibavLEMT.dll", u"Q7LibavMT.dll",
                                                u"printDebugLogger_32.dll", u"reid_sio.dll"};

void logInstallLine(const Q7String& text) {
    if (InstallFileLog* log = InstallFileLog::instance()) {
        log->print(text);
        log->wakeUp();
    }
}

void noteRebootRequest(DWORD exitCode) {
    if (exitCode == kRebootRequiredExitCode && installOptions != nullptr) installOptions->rebootRequired = 1;
}

// One runtime installer of a prerequisite folder: the failure line when it is refused, cannot be
// started or ends without the runtime installed, the restart request when it asks for one.
// True when the runtime is installed.
bool runRuntime(bool (*runner)(LPCWSTR, LPCWSTR, WORD, DWORD*), const Q7String& folder, const char16_t* folderName,
                const char16_t* installer) {
    DWORD exitCode = 0;
    const bool started = runner(folder.c_str(), installer, SW_HIDE, &exitCode);
    if (started) noteRebootRequest(exitCode);
    if (started && runtimeInstalled(exitCode)) return true;
    Q7String line = Q7String(u"installVcredist2015_2019 install fail: ") + folderName + u"\\" + installer;
    if (started) line.appendFormat(u" (exit code %u)", static_cast<unsigned>(exitCode));
    logInstallLine(line);
    return false;
}

// Why the folder must not be deleted as a source folder; null when it may. The folder and the
// install root are judged by the folders they reach, as the removal judges the suite's items:
// a source folder that holds the root through a link, or lies in it, is the suite's.
const char16_t* sourceFolderRefusal(const std::u16string& folder, const std::u16string& installRoot) {
    if (const char16_t* refusal = systemFolderRefusal(folder)) return refusal;
    if (installRoot.empty()) return nullptr;
    if (liesAtOrBelow(installRoot, folder)) return u"the install root";
    if (liesAtOrBelow(folder, installRoot)) return u"a folder of the install root";
    // A root that cannot be followed leaves its place unknown: nothing that may hold it goes.
    if (reachedPath(installRoot).empty()) return u"a folder that may hold the install root";
    return nullptr;
}

// Whether the install root is the administrators' alone (made so when it can be): the package
// installs programs that run with the system's rights below it. Logs why not.
bool keepRootToAdministrators(const Q7String& name, const Q7String& root) {
    if (keepFolderToAdministrators(root.c_str())) return true;
    logInstallLine(withFormat(u"BaseQpv::install [%@] - users who are not administrators may change the install "
                              u"root: %@",
                              &name, &root));
    return false;
}

// The failure of a package's install, and whether a version of it is still installed: the
// previous one may have been removed before.
void logInstallFailure(const Qpv::ZelboQpvInfo& info, UINT code) {
    WCHAR product[1024] = {};
    if (MsiEnumRelatedProductsW(info.upgradeCode.c_str(), 0, 0, product) != ERROR_SUCCESS) {
        logInstallLine(withFormat(u"BaseQpv::install [%@] - failed with %u: no version of the package is installed",
                                  &info.name, code));
        if (installOptions != nullptr) installOptions->noVersionInstalled = 1;
    } else {
        logInstallLine(withFormat(u"BaseQpv::install [%@] - failed with %u", &info.name, code));
    }
}

}  // namespace

void BaseQpv::deleteSourceFolder() const {
    if (sourceFolder.isEmpty()) return;
    // The folder is checked as given and as it lies behind its links.
    const std::u16string resolved = resolvedPath(sourceFolder.str());
    const char16_t* refusal = sourceFolderRefusal(sourceFolder.str(), rootPath.str());
    if (refusal == nullptr && !resolved.empty()) refusal = sourceFolderRefusal(resolved, rootPath.str());
    if (refusal != nullptr) {
        logInstallLine(Q7String(u"BaseQpv::installSteps - source folder kept, it is or holds ") + refusal + u": " +
                       sourceFolder);
        return;
    }
    deleteDirectoryTree(sourceFolder);
}

bool BaseQpv::installPrerequisites() { return true; }

bool BaseQpv::preparePackage() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return false;
    preparedPackage = std::make_shared<PreparedMsiPackage>(sourceFolder.c_str(), info->name.c_str());
    if (preparedPackage->status() == ERROR_SUCCESS) return true;
    logInstallLine(withFormat(u"BaseQpv::install [%@] - the installer package is refused (%u); the installed version "
                              u"stays",
                              &info->name, preparedPackage->status()));
    return false;
}

bool BaseQpv::install(int& result) {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr || rootPath.isEmpty() || installFolder.isEmpty()) return false;
    if (!pathExists(installFolder) && !createDirectoryTree(installFolder)) {
        logInstallFailure(*info, GetLastError());
        return false;
    }
    logInstallLine(withFormat(u"BaseQpv::install [%@]", &info->name));
    if (!keepRootToAdministrators(info->name, rootPath)) {
        logInstallFailure(*info, ERROR_ACCESS_DENIED);
        return false;
    }
    // Prepared with the prerequisites, before the installed version was removed; else now.
    if (preparedPackage == nullptr) preparePackage();
    const std::shared_ptr<PreparedMsiPackage> prepared = std::move(preparedPackage);
    OutputDebugStringW(u"[BEGIN]PackageInstallerMsi");
    UINT code = 0;
    {
        PackageInstallerMsi installer;
        code = installer.reinstall(*prepared, rootPath.c_str(), installFolder.c_str(), info->name.c_str(), true,
                                   kMsiReinstallMode);
    }
    result = static_cast<int>(code);
    if (code == ERROR_SUCCESS) return true;
    logInstallFailure(*info, code);
    return false;
}

bool BaseQpv::installSteps() {
    deleteSourceFolder();
    return true;
}

bool BaseQpv::prerequisitesA() { return installPrerequisites(); }
bool BaseQpv::installA(int& result) { return install(result); }
bool BaseQpv::installStepsA() { return installSteps(); }
bool BaseQpv::prerequisitesB() { return installPrerequisites(); }
bool BaseQpv::installB(int& result) { return install(result); }
bool BaseQpv::installStepsB() { return installSteps(); }
bool BaseQpv::isReady() { return true; }

Q7String ZelboBaseQpv::packageSourceFolder() const {
    const Qpv::ZelboQpvInfo* info = entry();
    const Q7String name = info != nullptr ? info->name : Q7String();
    return withFormat(u"%@\\%@", &sourceFolder, &name);
}

bool ZelboBaseQpv::needsDotNet() const {
    const Qpv::ZelboQpvInfo* info = entry();
    return info != nullptr && (info->command.installMethod & kInstallMethodDotNet) != 0 && !isWindows8OrLater();
}

bool ZelboBaseQpv::installPrerequisites() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return true;
    const int32_t prerequisites = info->command.prerequisites;
    // Everything that can refuse an installer of the package runs before anything runs, and
    // long before the installed version is removed.
    if ((info->command.installMethod & installMethodMsi) != 0) {
        // A root the package could not be installed in is refused while the installed version stays.
        if (!rootPath.isEmpty() && !keepRootToAdministrators(info->name, rootPath)) return false;
        if (!preparePackage()) return false;
    }
    if (needsDotNet()) {
        preparedDotNet = std::make_shared<InstallerCopy>(withFormat(u"%@\\dotnetfx", &sourceFolder).str());
        if (!preparedDotNet->holds(u"dotnetfx.exe")) return false;
    }
    const Q7String package = packageSourceFolder();
    const Q7String vcredist2005 = withFormat(u"%@\\vcredist_2005", &package);
    if ((prerequisites & kPrerequisiteVcredist2005) != 0) {
        if (!runRuntime(installVcredist2005, vcredist2005, u"vcredist_2005", u"vcredist_x86.exe")) return false;
        logInstallLine(Q7String(u"BaseQpv::Install [vcredist_2005]"));
    }
    if ((prerequisites & kPrerequisiteVcredist2005x64) != 0) {
        if (!runRuntime(installVcredist2005, vcredist2005, u"vcredist_2005", u"vcredist_x64.exe")) return false;
        logInstallLine(Q7String(u"BaseQpv::Install [vcredist_2005_x64]"));
    }
    if ((prerequisites & kPrerequisiteVcredist2015_2019) != 0 && !installVcredist2015_2019()) return false;
    if ((info->command.installMethod & installMethodMsi) != 0 && !BaseQpv::uninstall()) return false;
    if ((prerequisites & kPrerequisiteOldPersonMatch) != 0) {
        const Q7String client = clientFolder(rootPath);
        for (const char16_t* file : kOldPersonMatchFiles) {
            const Q7String name(file);
            deleteFile(withFormat(u"%@\\extern\\PersonMatch\\%@", &client, &name));
        }
    }
    return true;
}

bool ZelboBaseQpv::installVcredist2015_2019() {
    const Q7String package = packageSourceFolder();
    const Q7String folder = withFormat(u"%@\\vcredist_2015_2019", &package);
    if (!runRuntime(runRuntimeInstaller, folder, u"vcredist_2015_2019", u"vc_redist.x86.exe")) return false;
    if (isNativeX64() && !runRuntime(runRuntimeInstaller, folder, u"vcredist_2015_2019", u"vc_redist.x64.exe"))
        return false;
    logInstallLine(Q7String(u"BaseQpv::Install [vcredist_2015_2019]"));
    return true;
}

bool ZelboBaseQpv::install(int& result) {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr) return false;
    if (needsDotNet()) {
        // Copied and checked with the prerequisites; else now.
        const std::shared_ptr<InstallerCopy> copy =
            preparedDotNet != nullptr ? std::move(preparedDotNet)
                                      : std::make_shared<InstallerCopy>(withFormat(u"%@\\dotnetfx", &sourceFolder).str());
        if (!copy->holds(u"dotnetfx.exe")) return false;
        const Q7String folder(copy->folder());
        const Q7String program = withFormat(u"%@\\dotnetfx.exe", &folder);
        const Q7String commandLine = quotedPath(program) + u" /q:a /c:\"install /l /qn\"";
        if (runProcessAndWait(commandLine.c_str(), folder.c_str(), SW_SHOW, kWaitForExit, INFINITE, nullptr) !=
            ERROR_SUCCESS)
            return false;
    }
    if ((info->command.installMethod & installMethodMsi) != 0 && !BaseQpv::install(result)) return false;
    setBrowserEmulation();
    return true;
}

bool ZelboBaseQpv::setBrowserEmulation() {
    const Qpv::ZelboQpvInfo* info = entry();
    if (info == nullptr || !isNativeX64()) return true;
    const Qpv::NameSet tools = clientToolExecutables();
    for (int32_t id : info->fileIds) {
        if (id < 0 || id >= programFileCount) continue;
        const Q7String file = programFileName(id);
        if (tools.count(file) != 0)
            writeRegistryDword(kBrowserEmulationKey, file.c_str(), kBrowserEmulationMode, HKEY_LOCAL_MACHINE, true);
    }
    return true;
}

}  // namespace Morv
