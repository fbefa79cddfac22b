/*
 * Clears what the removed packages leave outside their own folders: files picked by extension,
 * registry keys and values, start-up shortcuts and Start-menu folders. The functions keep no state
 * between calls; the install root comes from UninstallInfo and the product's names from
 * productIdentity. Most work the same way: find the candidates, filter out what belongs to others,
 * delete, log a failure and go on with the next one. A true result therefore often means only that
 * the pass was made, and the log tells what stayed. The order of calls matters for the
 * compatibility values, which are found through the server programs still on disk.
 */
#include "Uninstall/Cleanup.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallInfo.h"
#include "ui/ProductIdentity.h"
#include "ui/gr1/shell.h"
#include "ui/gr1/wildcard.h"

namespace Morv {

namespace {

const char16_t* const launcherUiKey = u"Software\\MALVO\\MALVO_Launcher\\UI";
const char16_t* const appCompatLayersKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
// Compared as a whole, ignoring case, with the base name of a shortcut's target, so a name that
// merely starts with it does not match.
const char16_t* const clientProgramStem = u"Q7Client";

// Matches exactly "." and "..", not names such as ".x" or "..x". Each character is read only after
// the one before it matched, so a short name is not read past its end.
bool isDots(const char16_t* name) {
    return (name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

// The attributes are those of the link itself, not of its target. INVALID_FILE_ATTRIBUTES has
// every bit set, so without the first test a missing path would pass for a link.
bool isLinkAt(const Q7String& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Deletes a registry key with everything below it; a key that is not there is no failure of
// the removal, so only other errors are logged.
LSTATUS deleteKeyLogged(HKEY root, const char16_t* rootName, const char16_t* keyPath) {
    const LSTATUS rc = SHDeleteKeyW(root, keyPath);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        logRemovalFailure(u"Deleting the registry key", Q7String(rootName) + u"\\" + keyPath, static_cast<DWORD>(rc));
    // "Not found" is handed back as it is, because the callers judge it differently.
    return rc;
}

}  // namespace

std::u16string productStartMenuFolder() {
    const gr1::tstring programs = gr1::shell::special_folder(nullptr, CSIDL_COMMON_PROGRAMS);
    if (programs.empty()) return {};
    return programs.str() + u"\\" +
           productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
}

bool forEachFileWithExtension(const Q7String& folder, const Q7String& extension,
                              const std::function<void(const Q7String& name)>& visit) {
    // A folder that is a link leads to files that are not ours (a user's folder, another
    // volume).
    if (isLinkAt(folder)) return false;
    // The extension is given without its dot: folder "C:\A" and extension "log" search for
    // "C:\A\*.log".
    const Q7String pattern = folder + u"\\*." + extension;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        // Folders (and folder links) whose names end in the extension are no files.
        if (isDots(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // Runs while the search is still open. The name comes without its folder, so the visitor
        // has to join the two before it touches the file.
        visit(Q7String(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // True says that the search matched something, even if every match was a folder and visit was
    // never called.
    return true;
}

bool deleteFilesByExtension(const Q7String& folder, const Q7String& extension, const std::set<Q7String>& exclusions) {
    // forEachFileWithExtension refuses a link as well, but silently; the test is made here first
    // so that the log says why the files stayed.
    if (isLinkAt(folder)) {
        logRemovalNote(Q7String(u"The folder is a link, nothing is deleted through it: ") + folder);
        return false;
    }
    // The result is that of the search alone: a file that was excluded or could not be deleted
    // does not turn it to false.
    return forEachFileWithExtension(folder, extension, [&](const Q7String& name) {
        const bool excluded = std::any_of(exclusions.begin(), exclusions.end(), [&](const Q7String& text) {
            // The text may stand anywhere in the name, extension included: "setup" keeps
            // "OldSetup.log".
            return name.findIgnoreCase(text) != Q7String::npos;
        });
        if (excluded) return;
        // A file that has gone since the search listed it is no failure, hence the test for
        // existence before the deletion.
        const Q7String path = folder + u"\\" + name;
        // The suite's own file goes as the tree deletions take theirs, read-only or not.
        if (pathExists(path) && !deleteFileClearingReadOnly(path))
            logRemovalFailure(u"Deleting the file", path, GetLastError());
    });
}

bool restoreLanguageSelectorShortcut() {
    const bool updateService = isPackageInstalled(u"UpdateService", nullptr);
    if (!updateService && !isPackageInstalled(u"CommonPrograms", nullptr)) return true;
    const UninstallInfo* info = UninstallInfo::instance();
    const Q7String root = info != nullptr ? info->installRoot : Q7String();
    const Q7String clientFolder = root + u"\\Client";
    const Q7String program = clientFolder + u"\\LanguageSelector.exe";
    const std::u16string productFolder = productStartMenuFolder();
    if (pathExists(program) && !productFolder.empty()) {
        const std::u16string shortcutFolder = productFolder + u"\\Utility";
        // The link file can only be saved into a folder that exists, so the folder comes first.
        createFolderWithParents(gr1::tstring(shortcutFolder.c_str()), nullptr);
        gr1::shell::create_shortcut(gr1::tstring(program.c_str()),
                                    gr1::tstring((shortcutFolder + u"\\Language Selector.lnk").c_str()),
                                    gr1::tstring(), gr1::tstring(u"Language Selector"), clientFolder.c_str(), nullptr,
                                    SW_SHOWNORMAL);
    }
    // Depends on the package alone: the value is written even when the program or the Start-menu
    // folder was not found above.
    if (updateService)
        writeRegistryDword(launcherUiKey, u"OEM", static_cast<DWORD>(productIdentity.oemCode), HKEY_LOCAL_MACHINE,
                           false);
    return true;
}

// Tries the folder itself first and goes up only when that fails. With only "C:\A" there,
// "C:\A\B\C" fails, the call for "C:\A\B" succeeds, and the last line then makes "C". The
// attributes apply to every folder made on the way.
bool createFolderWithParents(const gr1::tstring& path, LPSECURITY_ATTRIBUTES attributes) {
    if (pathExists(Q7String(path.c_str()))) return true;
    if (CreateDirectoryW(path.c_str(), attributes)) return true;
    const size_t slash = path.str().rfind(u'\\');
    // The recursion ends here or at an empty parent; each step passes on a shorter text, so it
    // cannot run on.
    if (slash == std::u16string::npos) return false;
    const std::u16string parent = path.str().substr(0, slash);
    if (parent.empty()) return false;
    if (!createFolderWithParents(gr1::tstring(parent.c_str()), attributes)) return false;
    return CreateDirectoryW(path.c_str(), attributes) != FALSE;
}

std::vector<std::u16string> clientStartupShortcuts(const std::u16string& root) {
    const std::u16string startup = gr1::shell::special_folder(nullptr, CSIDL_STARTUP).str();
    const std::u16string profile = gr1::shell::special_folder(nullptr, CSIDL_PROFILE).str();
    std::vector<std::u16string> startupFolders;
    // The Startup folder's place below a profile, taken from the current user's; without a
    // profile that holds it, only the all-users folder is searched.
    const bool below = !profile.empty() && startup.size() > profile.size() && startup[profile.size()] == u'\\' &&
                       Q7String(startup.substr(0, profile.size())).equalsIgnoreCase(Q7String(profile));
    if (below) {
        // Keeps its leading backslash, so it can be appended to any profile: "C:\Users\A" and
        // "C:\Users\A\Menu\Startup" leave "\Menu\Startup".
        const std::u16string relative = startup.substr(profile.size());
        // The folder above the profile, named without "..": the paths in the log stay plain.
        Q7String profilesFolder(profile.c_str());
        pathRemoveLastComponent(profilesFolder);
        std::vector<std::u16string> profiles;
        gr1::find_files(profilesFolder.str() + u"\\", gr1::tstring(u"*"), profiles);
        for (const std::u16string& entry : profiles) {
            // Plain files can lie beside the profiles; only folders can hold a Startup folder.
            if (!isFolder(entry)) continue;
            const std::u16string folder = entry + relative;
            // Not every folder there is a profile in use, so those without a Startup folder are
            // passed over.
            if (pathExists(Q7String(folder.c_str()))) startupFolders.push_back(folder);
        }
    }
    startupFolders.push_back(gr1::shell::special_folder(nullptr, CSIDL_COMMON_STARTUP).str());

    std::vector<std::u16string> found;
    for (const std::u16string& folder : startupFolders) {
        std::vector<std::u16string> shortcuts;
        gr1::find_files(folder, gr1::tstring(u"*.lnk"), shortcuts);
        for (const std::u16string& shortcut : shortcuts) {
            const gr1::tstring target = gr1::shell::shortcut_target(gr1::tstring(shortcut.c_str()));
            if (target.empty()) continue;
            // The name alone does not decide; a match must also pass the test of its place below.
            if (!pathBaseName(Q7String(target.c_str())).equalsIgnoreCase(clientProgramStem)) continue;
            // A shortcut to a client elsewhere (another installation, a user's copy) is not ours.
            // The shell that starts it expands the target as a native process does.
            if (isSuiteItem(nativeExpandedText(target.str()), root)) found.push_back(shortcut);
        }
    }
    return found;
}

bool removeStartupShortcuts() {
    const UninstallInfo* info = UninstallInfo::instance();
    const std::u16string root = info != nullptr ? info->installRoot.str() : std::u16string();
    // The list is complete before the first deletion, so no folder changes while it is being
    // searched. A shortcut that cannot be deleted is logged and the rest still go.
    for (const std::u16string& shortcut : clientStartupShortcuts(root)) {
        const Q7String path(shortcut.c_str());
        if (!deleteFile(path)) logRemovalFailure(u"Deleting the start-up shortcut", path, GetLastError());
    }
    return true;
}

namespace {

// The answers of deleting the suite's key of the user and then of the machine.
std::pair<LSTATUS, LSTATUS> deleteProductKeys() {
    // The machine's key is tried whatever the user's key answered.
    const LSTATUS user = deleteKeyLogged(HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", suiteRegistryKey);
    return {user, deleteKeyLogged(HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", suiteRegistryKey)};
}

}  // namespace

bool removeAppCompatEntriesAndProductKeys() {
    removeAppCompatEntries();
    const auto [user, machine] = deleteProductKeys();
    // Stricter than removeProductKeys: if the user's key was not there and the machine's was
    // deleted, this gives false and removeProductKeys gives true.
    return user == ERROR_SUCCESS && machine == ERROR_SUCCESS;
}

bool removeProductKeys() {
    const auto [user, machine] = deleteProductKeys();
    // A key that is already gone counts as done, so a repeated run can still succeed.
    return (user == ERROR_SUCCESS || user == ERROR_FILE_NOT_FOUND) &&
           (machine == ERROR_SUCCESS || machine == ERROR_FILE_NOT_FOUND);
}

void removeAppCompatEntries() {
    // The install root as start-up checked it, so that the value names are those the suite's
    // programs have, however "Path" is written.
    const UninstallInfo* info = UninstallInfo::instance();
    const Q7String root = info != nullptr ? info->installRoot : Q7String();
    // With an empty root the names below would begin at "\Server" and match no value of the suite.
    if (isWindows8OrLater() && !root.isEmpty()) {
        const Q7String playerExe = Q7String(playerProgramName(productIdentity.oemCode)) + u".exe";
        const Q7String managerExe(u"ServiceManager.exe");
        const Q7String serverFolder = root + u"\\Server";
        std::vector<Q7String> programs;
        WIN32_FIND_DATAW entry;
        // The values are looked up by the programs found here, so this must run before the
        // "Server" folder is emptied: a program already deleted leaves its value behind.
        HANDLE search = FindFirstFileW((serverFolder + u"\\*.exe").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                programs.emplace_back(entry.cFileName);
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        for (const Q7String& name : programs) {
            // Exact comparison: the two programs keep their settings only under these names.
            if (name == playerExe || name == managerExe) continue;
            // The values in the Layers key are named by the program's full path: root "D:\S" and
            // "a.exe" give "D:\S\Server\a.exe".
            const Q7String valueName = serverFolder + u"\\" + name;
            // KEY_WOW64_64KEY addresses the 64-bit view; without it a 32-bit process would be
            // redirected to its own branch of HKEY_LOCAL_MACHINE\SOFTWARE.
            const LSTATUS rc = deleteRegistryValue(appCompatLayersKey, valueName.c_str(), KEY_WRITE | KEY_WOW64_64KEY,
                                                   HKEY_LOCAL_MACHINE);
            // Most programs never had a compatibility value.
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                logRemovalFailure(u"Deleting the compatibility value",
                                  Q7String(u"HKEY_LOCAL_MACHINE\\") + appCompatLayersKey + u"\\" + valueName,
                                  static_cast<DWORD>(rc));
        }
    }
}

// The packages are asked anew on each call, so the answer is only final once the uninstalling of
// packages is over.
bool startMenuFolderShared() {
    return isPackageInstalled(u"Malvo", nullptr) || isPackageInstalled(u"CommonPrograms", nullptr) ||
           isPackageInstalled(u"UpdateService", nullptr);
}

bool removeStartMenuFolders() {
    const std::u16string productFolder = productStartMenuFolder();
    // An empty folder must stop here: the path below would become "\Utillity" at the root of the
    // current drive.
    if (productFolder.empty()) return true;
    const Q7String product(productFolder.c_str());
    // Spelled with two l: the language selector's "Utility" stays.
    deleteFolderTreeLogged(product + u"\\Utillity");
    // The misspelled subfolder goes in either case; the whole folder, with shortcuts other
    // packages may still use, only when none of the three is installed.
    if (!startMenuFolderShared()) deleteFolderTreeLogged(product);
    return true;
}

}  // namespace Morv
