#include "Uninstall/InstallerHelpers.h"

#include <msi.h>

#include <string>

#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/ProcessHelpers.h"

namespace Morv {

namespace {

constexpr size_t kMaxCommandLine = MAX_PATH - 1;

std::u16string installerPath(LPCWSTR folder, LPCWSTR installerFile) {
    return u"\"" + std::u16string(folder) + u"\\" + std::u16string(installerFile) + u"\"";
}

}  // namespace

bool uninstallMsiProduct(LPCWSTR upgradeCode) {
    WCHAR product[1024] = {};
    if (MsiEnumRelatedProductsW(upgradeCode, 0, 0, product) != ERROR_SUCCESS) return true;
    const std::u16string commandLine =
        u"msiexec /x \"" + std::u16string(product) + u"\" /qn REBOOT=\"ReallySuppress\"";
    if (commandLine.size() <= kMaxCommandLine)
        runProcessAndWait(commandLine.c_str(), nullptr, SW_SHOW, kWaitForExit, INFINITE, nullptr);
    return true;
}

bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    TempFolder work(u"Zelbo_temp_xdpr");
    const std::u16string commandLine = installerPath(folder, installerFile) + u" /q:a /T:\"" + work.path() +
                                       u"\" /c:\"msiexec /i vcredist.msi /qn /norestart\"";
    const bool started = work.created() && commandLine.size() <= kMaxCommandLine &&
                         runProcessAndWait(commandLine.c_str(), folder, showCommand, kWaitForExit, INFINITE,
                                           exitCode) == ERROR_SUCCESS;
    if (!work.previousDirectory().empty()) SetCurrentDirectoryW(work.previousDirectory().c_str());
    work.remove();
    return started;
}

bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const std::u16string commandLine = installerPath(folder, installerFile) + u" /quiet /norestart";
    return commandLine.size() <= kMaxCommandLine &&
           runProcessAndWait(commandLine.c_str(), folder, showCommand, kWaitForExit, INFINITE, exitCode) ==
               ERROR_SUCCESS;
}

}  // namespace Morv
