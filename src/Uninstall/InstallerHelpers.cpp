#include "Uninstall/InstallerHelpers.h"

#include <msi.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"

namespace Morv {

namespace {

constexpr size_t kMaxCommandLine = MAX_PATH - 1;

std::u16string installerPath(LPCWSTR folder, LPCWSTR installerFile) {
    return std::u16string(folder) + u"\\" + std::u16string(installerFile);
}

std::u16string quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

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

bool mayRunElevated(const std::u16string& installer) {
    // What it takes from beside it and below (its libraries, the Windows Installer's package
    // files, a driver's files) runs with its rights too.
    std::vector<std::u16string> items = {installer};
    const size_t cut = installer.find_last_of(u"\\/");
    if (cut != std::u16string::npos) {
        // The tree of the folder it reaches: a search stops at a link, and the folder may be one.
        const std::u16string folder = installer.substr(0, cut == 2 && installer[1] == u':' ? cut + 1 : cut);
        const std::u16string reached = reachedPath(folder);
        findFilesByExtension(reached.empty() ? folder : reached, u"", &items);
    }
    for (const std::u16string& item : items) {
        if (!othersThanAdministratorsCanChangeProgram(item.c_str())) continue;
        logRemovalNote(Q7String(u"Not run: users who are not administrators may change the installer or its folder: ") +
                       Q7String(item));
        return false;
    }
    return true;
}

bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const std::u16string installer = installerPath(folder, installerFile);
    if (!mayRunElevated(installer)) return false;
    const std::u16string msiexec = systemProgramPath(u"msiexec.exe");
    const TempFolder work(u"Zelbo_temp_xdpr");
    const std::u16string package = work.path() + u"\\vcredist.msi";
    // The installer runs its command as written, inside its own quotes: msiexec and the package
    // by their full paths, each without blank or quote so that it stays one argument, and no
    // program or package of the name beside the installer or in a current folder stands in.
    const bool plain = !msiexec.empty() && msiexec.find_first_of(u" \"") == std::u16string::npos &&
                       package.find_first_of(u" \"") == std::u16string::npos;
    const std::u16string commandLine = quoted(installer) + u" /q:a /T:" + quoted(work.path()) + u" /c:" +
                                       quoted(msiexec + u" /i " + package + u" /qn /norestart");
    return work.created() && plain && commandLine.size() <= kMaxCommandLine &&
           runProcessAndWait(commandLine.c_str(), folder, showCommand, kWaitForExit, INFINITE, exitCode) ==
               ERROR_SUCCESS;
}

bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const std::u16string installer = installerPath(folder, installerFile);
    const std::u16string commandLine = quoted(installer) + u" /quiet /norestart";
    return commandLine.size() <= kMaxCommandLine && mayRunElevated(installer) &&
           runProcessAndWait(commandLine.c_str(), folder, showCommand, kWaitForExit, INFINITE, exitCode) ==
               ERROR_SUCCESS;
}

}  // namespace Morv
