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

bool stillRelated(LPCWSTR upgradeCode, const std::u16string& productCode) {
    WCHAR product[1024] = {};
    for (DWORD index = 0; MsiEnumRelatedProductsW(upgradeCode, 0, index, product) == ERROR_SUCCESS; ++index)
        if (productCode == product) return true;
    return false;
}

}  // namespace

bool uninstallMsiProduct(LPCWSTR upgradeCode, MsiRemoval* removal) {
    MsiRemoval outcome;
    WCHAR product[1024] = {};
    if (MsiEnumRelatedProductsW(upgradeCode, 0, 0, product) == ERROR_SUCCESS) {
        outcome.productCode = product;
        const std::u16string msiexec = systemProgramPath(u"msiexec.exe");
        const std::u16string commandLine =
            u"\"" + msiexec + u"\" /x \"" + outcome.productCode + u"\" /qn REBOOT=\"ReallySuppress\"";
        if (msiexec.empty() || commandLine.size() > kMaxCommandLine)
            outcome.startError = ERROR_FILENAME_EXCED_RANGE;
        else
            outcome.startError = runProcessAndWait(commandLine.c_str(), nullptr, SW_SHOW, kWaitForExit, INFINITE,
                                                   &outcome.exitCode);
        outcome.remains = stillRelated(upgradeCode, outcome.productCode);
    }
    if (removal != nullptr) *removal = outcome;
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
