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
// The Windows Installer's answer when it has begun a restart (ERROR_SUCCESS_REBOOT_INITIATED).
constexpr DWORD kRebootStartedExitCode = 1641;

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
    // Every file of the tree is judged here: each alone, not again with its neighbours.
    for (const std::u16string& item : items) {
        if (!othersThanAdministratorsCanReplace(item.c_str())) continue;
        logRemovalNote(Q7String(u"Not run: users who are not administrators may change the installer or its folder: ") +
                       Q7String(item));
        return false;
    }
    return true;
}

bool runtimeInstalled(DWORD exitCode) {
    return exitCode == ERROR_SUCCESS || exitCode == kRebootRequiredExitCode || exitCode == kRebootStartedExitCode ||
           exitCode == ERROR_PRODUCT_VERSION;
}

namespace {

// Copies the folder's plain files and folders below it; a link is not followed (what it leads
// to is no part of the media). False when anything could not be copied whole.
bool copyTree(const std::u16string& from, const std::u16string& to) {
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = from + u"\\*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool whole = true;
    do {
        const std::u16string name(found.cFileName);
        if (name == u"." || name == u"..") continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
        const std::u16string source = from + u"\\" + name;
        const std::u16string target = to + u"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            whole = CreateDirectoryW(target.c_str(), nullptr) != FALSE && copyTree(source, target);
        else
            whole = CopyFileW(source.c_str(), target.c_str(), TRUE) != FALSE;
    } while (whole && FindNextFileW(search, &found));
    FindClose(search);
    return whole;
}

}  // namespace

InstallerCopy::InstallerCopy(const std::u16string& folder, const std::u16string& name)
    : work_(u"Zelbo_temp_xdpr", false), source_(folder) {
    if (!work_.created()) return;
    folder_ = name.empty() ? work_.path() : work_.path() + u"\\" + name;
    whole_ = (name.empty() || CreateDirectoryW(folder_.c_str(), nullptr) != FALSE) && copyTree(folder, folder_);
}

bool InstallerCopy::holds(const std::u16string& file) const {
    if (!whole_) {
        logRemovalNote(Q7String(u"Not run: the installer's folder could not be copied whole into a work folder: ") +
                       Q7String(source_));
        return false;
    }
    const std::u16string copy = folder_ + u"\\" + file;
    const DWORD attributes = GetFileAttributesW(copy.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        logRemovalNote(Q7String(u"Not run: the installer is not a file of its folder: ") + Q7String(source_ + u"\\" + file));
        return false;
    }
    return mayRunElevated(copy);
}

bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const InstallerCopy copy(folder);
    if (!copy.holds(installerFile)) return false;
    const std::u16string installer = installerPath(copy.folder().c_str(), installerFile);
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
           runProcessAndWait(commandLine.c_str(), copy.folder().c_str(), showCommand, kWaitForExit, INFINITE,
                             exitCode) == ERROR_SUCCESS;
}

bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const InstallerCopy copy(folder);
    if (!copy.holds(installerFile)) return false;
    const std::u16string installer = installerPath(copy.folder().c_str(), installerFile);
    const std::u16string commandLine = quoted(installer) + u" /quiet /norestart";
    return commandLine.size() <= kMaxCommandLine &&
           runProcessAndWait(commandLine.c_str(), copy.folder().c_str(), showCommand, kWaitForExit, INFINITE,
                             exitCode) == ERROR_SUCCESS;
}

}  // namespace Morv
