#include "Uninstall/SuiteFolder.h"

#include <msi.h>
#include <windows.h>

#include <vector>

#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/ServiceHelpers.h"

namespace Morv {

namespace {

// A program's path as the loader or the process list gives it holds its names as they are (a
// folder "MALVO." is not "MALVO"): it is read as a final path.
std::u16string asFinalPath(const std::u16string& text) {
    if (isFullLocalPath(text) && text.find(u'/') == std::u16string::npos) return u"\\\\?\\" + text;
    return text;
}
std::u16string asFinalPath(const Q7String& programPath) { return asFinalPath(programPath.str()); }

}  // namespace

bool isSuiteItem(const std::u16string& path, const std::u16string& root) { return liesBelow(path, root); }

bool isSuiteProgramImage(const std::u16string& image, const std::u16string& root) {
    return isSuiteItem(asFinalPath(image), root);
}

bool reachesIntoSuite(const std::u16string& path, const std::u16string& root) {
    const std::u16string reachedRoot = reachedPath(root);
    return !reachedRoot.empty() && isPathBelow(reachedPath(path), reachedRoot);
}

bool entryLiesInSuite(const std::u16string& path, const std::u16string& root) {
    const std::u16string holder = parentOf(fullLocalPath(path));
    if (holder.empty()) return false;
    const std::u16string reachedRoot = reachedPath(root);
    return !reachedRoot.empty() && isPathAtOrBelow(reachedPath(holder), reachedRoot);
}

Q7String whyNotRunElevated(const Q7String& program, const Q7String& root) {
    if (!reachesIntoSuite(program.str(), root.str()))
        return Q7String(u"it or a folder on its way leads out of the install root");
    if (othersThanAdministratorsCanChangeProgram(program.c_str()))
        return Q7String(u"users who are not administrators may change it or its folder");
    return Q7String();
}

namespace {

// Why the made-full folder is none that a removal may take as its root; null when it is sound.
const char16_t* rootRefusal(const std::u16string& full) {
    if (const char16_t* refusal = systemFolderRefusal(full)) return refusal;
    // Below the Windows folder lie the system's own folders, wherever a junction moved them.
    for (const std::u16string& windows : folderForms(windowsFolderPath()))
        if (isPathAtOrBelow(full, windows)) return u"the Windows folder";
    // The folders of programs of both bitnesses, whichever this process calls its own.
    for (const char16_t* variable :
         {u"%ProgramFiles%", u"%ProgramW6432%", u"%ProgramFiles(x86)%", u"%CommonProgramFiles%",
          u"%CommonProgramW6432%", u"%CommonProgramFiles(x86)%", u"%ProgramData%"}) {
        const std::u16string folder = fullLocalPath(expandedEnvironmentText(variable));
        if (!folder.empty() && holdsAnyFormOf(full, folder)) return u"a folder of the system's";
    }
    return nullptr;
}

// The installed products of the suite, by their product codes.
std::vector<Q7String> installedSuiteProducts() {
    std::vector<Q7String> products;
    for (const Q7String& code : Qpv::suiteUpgradeCodes()) {
        WCHAR product[40] = {};
        for (DWORD index = 0; MsiEnumRelatedProductsW(code.c_str(), 0, index, product) == ERROR_SUCCESS; ++index)
            products.emplace_back(product);
    }
    return products;
}

// Whether the two folders are one, in any of the forms each is written or reached in.
bool sameFolderReached(const std::u16string& one, const std::u16string& other) {
    const std::vector<std::u16string> others = folderForms(other);
    for (const std::u16string& form : folderForms(one))
        for (const std::u16string& otherForm : others)
            if (isSameFolder(form, otherForm)) return true;
    return false;
}

// The text that names the folder above the path: a name that ends in a blank or a dot keeps it.
std::u16string parentFolderText(const std::u16string& path) {
    std::u16string parent = parentOf(path);
    if (!parent.empty() && (parent.back() == u' ' || parent.back() == u'.')) parent += u'\\';
    return parent;
}

}  // namespace

Q7String checkedInstallRoot(const Q7String& text, Q7String* reason, const Q7String& programPath) {
    auto refuse = [reason](const Q7String& why) {
        if (reason != nullptr) *reason = why;
        return Q7String();
    };
    if (text.isEmpty()) return refuse(u"it is empty");
    const std::u16string full = fullLocalPath(text.str());
    if (full.empty()) return refuse(u"not a full local path");
    if (const char16_t* refusal = rootRefusal(full)) return refuse(refusal);
    // What is deleted is what the path reaches, through every link on the way.
    const std::u16string reached = reachedPath(full);
    if (reached.empty()) return refuse(u"the folder it reaches through a link cannot be told");
    if (isSameFolder(reached, full)) return Q7String(full.c_str());
    const bool linked = reachedThroughLink(full);
    const Q7String through = Q7String(linked ? u", reached through a link (" : u", reached as (") + reached.c_str() + u")";
    if (const char16_t* refusal = rootRefusal(reached)) return refuse(Q7String(refusal) + through);
    // Another spelling of the same folder (a short name) is that folder.
    if (!linked) return Q7String(reached.c_str());
    // A suite moved and reached through a link at its old place holds this program in its
    // install folder; a link into another program's folder does not.
    const std::u16string program = programPath.isEmpty() ? std::u16string() : reachedPath(asFinalPath(programPath));
    if (program.empty() || !isSameFolder(parentOf(program), reached + u"\\InstallUpdate"))
        return refuse(Q7String(u"not the folder of this program's suite") + through);
    return Q7String(full.c_str());
}

bool suiteServiceRegisteredAt(const Q7String& root) {
    if (root.isEmpty()) return false;
    for (const Q7String& service : Qpv::suiteServiceNames())
        for (const char16_t* folder : {u"\\Update", u"\\Server", u"\\Client"})
            if (serviceRegisteredBelow(service.c_str(), root.str() + folder)) return true;
    return false;
}

bool suiteProductInstalledAt(const Q7String& root) {
    if (root.isEmpty()) return false;
    for (const Q7String& product : installedSuiteProducts()) {
        // The product's entry in the programs list says where it was installed.
        const Q7String key = Q7String(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + product;
        for (const bool view64 : {true, false}) {
            char16_t location[MAX_PATH + 1] = {};
            DWORD type = 0;
            if (readRegistryValue(key.c_str(), u"InstallLocation", location, MAX_PATH * sizeof(char16_t),
                                  HKEY_LOCAL_MACHINE, KEY_READ, view64, &type) != ERROR_SUCCESS ||
                (type != REG_SZ && type != REG_EXPAND_SZ))
                continue;
            const std::u16string text = type == REG_EXPAND_SZ ? nativeExpandedText(location) : std::u16string(location);
            if (!text.empty() && sameFolderReached(text, root.str())) return true;
        }
    }
    return false;
}

bool machineRecordsPlaceSuiteAt(const Q7String& root) {
    return suiteServiceRegisteredAt(root) || suiteProductInstalledAt(root);
}

bool machineRecordsPlaceSuite() {
    // A service of the suite whose program lies in a folder "Update", "Server" or "Client"
    // (another maker's service of the same name lies elsewhere).
    for (const Q7String& service : Qpv::suiteServiceNames()) {
        const std::u16string program = fullLocalPath(serviceProgramPath(service.c_str()));
        for (std::u16string folder = parentOf(program); !folder.empty(); folder = parentOf(folder)) {
            const Q7String name(folder.substr(folder.rfind(u'\\') + 1).c_str());
            if (name.equalsIgnoreCase(u"Update") || name.equalsIgnoreCase(u"Server") || name.equalsIgnoreCase(u"Client"))
                return true;
        }
    }
    for (const Q7String& product : installedSuiteProducts()) {
        const Q7String key = Q7String(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + product;
        for (const bool view64 : {true, false}) {
            char16_t location[MAX_PATH + 1] = {};
            if (readRegistryValue(key.c_str(), u"InstallLocation", location, MAX_PATH * sizeof(char16_t),
                                  HKEY_LOCAL_MACHINE, KEY_READ, view64) == ERROR_SUCCESS &&
                location[0] != 0)
                return true;
        }
    }
    return false;
}

Q7String pathRootDisagreement(const Q7String& root) {
    // With no other record left (a run that could not finish left only the key), the key's
    // own record is the suite's word.
    if (machineRecordsPlaceSuiteAt(root) || !machineRecordsPlaceSuite()) return Q7String();
    return Q7String(u"the machine's records of the suite place it elsewhere");
}

Q7String suiteRecordLeft() {
    // A key that cannot be read may still hold the suite. The user's own key is a preference,
    // not an installed suite.
    if (registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false) != ERROR_FILE_NOT_FOUND)
        return Q7String(u"the key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO");
    for (const Q7String& service : Qpv::suiteServiceNames())
        if (serviceExists(service.c_str())) return Q7String(u"the service ") + service;
    const std::vector<Q7String> products = installedSuiteProducts();
    return products.empty() ? Q7String() : Q7String(u"the installed product ") + products.front();
}

Q7String installRootOfProgramPlace(const Q7String& programPath, Q7String* reason) {
    auto refuse = [reason](const char16_t* why) {
        if (reason != nullptr) *reason = Q7String(why);
        return Q7String();
    };
    const std::u16string full = fullLocalPath(asFinalPath(programPath));
    const std::u16string folder = parentOf(full);
    const size_t cut = folder.rfind(u'\\');
    if (cut == std::u16string::npos || !Q7String(folder.substr(cut + 1).c_str()).equalsIgnoreCase(u"InstallUpdate"))
        return refuse(u"the program does not lie in a folder \"InstallUpdate\"");
    const Q7String root = checkedInstallRoot(Q7String(parentFolderText(folder).c_str()), reason, programPath);
    if (root.isEmpty()) return root;
    // A copy of the install folder elsewhere (a user's downloads, a folder above or beside the
    // suite) is no suite: the machine's own records must place the suite at this very folder.
    if (!machineRecordsPlaceSuiteAt(root))
        return refuse(u"no service of the suite is registered for a program in it, and no installed product of the "
                      u"suite lies there");
    return root;
}

}  // namespace Morv
