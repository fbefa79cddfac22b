#include "Uninstall/UninstallProgram.h"

#include <list>
#include <set>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7String.h"
#include "Uninstall/AdditionalFileManager.h"
#include "Uninstall/Cleanup.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/RemovalCheck.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallApp.h"
#include "Uninstall/UninstallAuditRecord.h"
#include "Uninstall/UninstallInfo.h"
#include "ui/ProductIdentity.h"
#include "windows.h"

namespace Morv {

namespace {

const char16_t suiteKey[] = u"SOFTWARE\\MALVO";

UninstallInfo& info() { return *UninstallInfo::instance(); }

// This module's own copy of the catalogue, built for the product identity of the moment. Its
// entries keep the plain workers their constructor made, which remove only the installed
// product: without an install root nothing of the suite's folders can be told apart.
class OwnCatalogue {
public:
    OwnCatalogue() : m_slots(packageCount, nullptr) {
        Qpv::buildCatalogue(m_slots, productIdentity.oemCode, productIdentity.certFlags);
    }
    ~OwnCatalogue() { Qpv::releaseCatalogue(m_slots); }
    OwnCatalogue(const OwnCatalogue&) = delete;
    OwnCatalogue& operator=(const OwnCatalogue&) = delete;

    // The packages of this run's program type, ascending.
    std::set<int32_t> packagesOfThisRun() const { return Qpv::selectPackagesForType(m_slots, info().programType); }
    BaseQpv* worker(int32_t id) const { return m_slots[static_cast<size_t>(id)]->worker.get(); }

private:
    Qpv::CatalogueSlots m_slots;
};

// Whether the suite's key holds a "Path" naming the root.
bool pathNamesRoot(const Q7String& root) {
    char16_t path[MAX_PATH + 1] = {};
    return readInstallRootPath(path, MAX_PATH * sizeof(char16_t)) == ERROR_SUCCESS && isSameFolder(path, root.str());
}

// The suite's key gets a "Path" naming the root before anything is removed: a run that stops at
// any later step (one that cannot finish, or one killed) leaves the next run the folder whose
// services and products it may already have removed. The key goes with the rest of the suite.
bool recordRootForTheNextRun(const Q7String& root) {
    if (pathNamesRoot(root)) return true;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, suiteKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                                 nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                            static_cast<DWORD>((root.length() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
    if (rc != ERROR_SUCCESS) {
        logRemovalFailure(u"Keeping the install root for the next run in HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO\\Path", root,
                          static_cast<DWORD>(rc));
        return false;
    }
    logRemovalNote(Q7String(u"The suite's key keeps \"Path\" = ") + root + u" until the suite is removed");
    return pathNamesRoot(root);
}

// A run that leaves something keeps the suite's key and its "Path" (written again where it was
// lost on the way), so that the next run finds the same root and removes the rest.
void keepRootForTheNextRun(const Q7String& root) {
    recordRootForTheNextRun(root);
    if (pathNamesRoot(root))
        logRemovalNote(u"The suite's key and its \"Path\" stay until the rest of the suite is removed: run the removal "
                       u"again once what is named above can go");
}

// Whether the entry below the root is the suite's to delete: where a folder on its way leads out
// of the suite's folder (a link put in its place), nothing is deleted through it.
bool suiteEntry(const Q7String& path, const Q7String& root) {
    if (entryLiesInSuite(path.str(), root.str())) return true;
    logRemovalNote(Q7String(u"A folder on the way leads out of the install root, nothing is deleted through it: ") + path);
    return false;
}

void deleteFilesWithExtensions(const Q7String& folder, std::initializer_list<const char16_t*> extensions) {
    for (const char16_t* extension : extensions) deleteFilesByExtension(folder, extension, {});
}

}  // namespace

UninstallProgram::UninstallProgram() : Q7Thread(u"UninstallProgram") {}

UninstallProgram::~UninstallProgram() = default;

bool UninstallProgram::start(UninstallProgramListener* newListener) {
    listener = newListener;
    return run(true);
}

void UninstallProgram::main() { removing = removeSuite(listener, purge); }

void UninstallProgram::didTerminate() {
    if (listener != nullptr) listener->onUninstallFinished(result);
}

void stopSelectedPackages() {
    if (UninstallInfo::instance() == nullptr) return;
    // The run's account starts here: what the stop phase leaves running counts with the rest.
    resetRemovalOutcome();
    const std::set<int32_t> ids = OwnCatalogue().packagesOfThisRun();
    const std::list<int32_t> packages(ids.begin(), ids.end());
    if (ZelboQpvManager* manager = ZelboQpvManager::instance())
        manager->stopPackages(packages, info().installRoot, info().installFolder());
}

int32_t UninstallProgram::uninstall(UninstallProgramListener* listener, bool purge) {
    removeSuite(listener, purge);
    return concludeRemoval(purge);
}

bool UninstallProgram::removeSuite(UninstallProgramListener* listener, bool purge) {
    if (UninstallInfo::instance() == nullptr) return false;  // nothing says what to remove
    ZelboQpvManager* manager = ZelboQpvManager::instance();
    // 1. Work from the folder above the Windows folder, so that no folder being removed is
    // the process's current one.
    char16_t windows[261] = {};
    if (GetSystemWindowsDirectoryW(windows, 261) != 0) {
        const Q7String above = Q7String(windows) + u"\\..";
        if (GetFileAttributesW(above.c_str()) != INVALID_FILE_ATTRIBUTES) SetCurrentDirectoryW(above.c_str());
    }
    // 2. Progress start: 1 percent.
    if (listener != nullptr) {
        listener->total = static_cast<int16_t>(manager != nullptr ? manager->selectedPackages.size() : 0);
        listener->reportProgress();
    }
    const Q7String& root = info().installRoot;
    bool removed = true;
    if (root.isEmpty()) {
        // 3. Without an install root only the installed products are removed.
        const OwnCatalogue catalogue;
        for (int32_t id : catalogue.packagesOfThisRun()) catalogue.worker(id)->uninstall();
    } else if (!recordRootForTheNextRun(root)) {
        // A run that cannot leave the next one its root removes nothing: stopped halfway, it
        // would leave what no later run finds.
        logRemainingItem(Q7String(u"the whole suite at ") + root +
                         u": nothing was removed, since the suite's key cannot be made to hold \"Path\" naming it");
        removed = false;
    } else {
        // 4. Downloaded updates.
        const Q7String updates = withFormat(u"%S\\Updates", info().installFolder().c_str());
        if (suiteEntry(updates, root)) deleteFolderTreeLogged(updates);
        // 5. Purge: the update service's profile, downloaded packages and dumps.
        if (info().programType == 2 && purge) {
            const Q7String updateName = updateFolderName.toString();
            const Q7String update = withFormat(u"%@\\%@", &root, &updateName);
            const Q7String profile = withFormat(u"%@\\profile", &update);
            if (suiteEntry(profile, root)) {
                deleteFilesWithExtensions(profile, {u"conf", u"db", u"check"});
                deleteFolderTreeLogged(profile);
            }
            const Q7String packages = withFormat(u"%@\\UpdatePackages", &update);
            if (suiteEntry(packages, root)) deleteFolderTreeLogged(packages);
            if (suiteEntry(update, root)) deleteFilesWithExtensions(update, {u"dmp", u"dmz"});
            deleteRegistryValue(suiteKey, u"UpdateServiceDate", KEY_WRITE, HKEY_LOCAL_MACHINE);
        }
        // 6. The packages, one by one, with progress.
        if (manager != nullptr) manager->uninstallPackages(listener);
        // 7. The audit record, when the build asks for one.
        writeUninstallAuditRecordIfRequested(productIdentity.certFlags);
        // 8. The program types left behind. The suite's keys go at the run's conclusion, once
        // nothing else of the suite is left.
        if (isPackageInstalled(u"UpdateService", nullptr)) {
            writeProgramTypes(128);
        } else if (isPackageInstalled(u"CommonPrograms", nullptr)) {
            DWORD types = 0;
            if (readProgramTypes(types) == ERROR_SUCCESS) writeProgramTypes(types & ~0x80u);
        } else {
            removeAppCompatEntries();
            removeStartupShortcuts();
        }
        // 9. Shortcuts.
        restoreLanguageSelectorShortcut();
        removeStartMenuFolders();
        // 10. Empty folders, the root last.
        for (const Q7ConstString* folder :
             {&serverFolderName, &clientFolderName, &updateFolderName, &installFolderName, &installRootMarker})
            removeFolderIfEmpty(folder->toString());
    }
    // 11. Progress end.
    if (listener != nullptr) {
        listener->completed = listener->total;
        listener->reportProgress();
    }
    return removed;
}

int32_t UninstallProgram::concludeRemoval(bool purge) {
    if (UninstallInfo::instance() == nullptr) return 0;
    const Q7String& root = info().installRoot;
    if (!root.isEmpty()) {
        ZelboQpvManager* manager = ZelboQpvManager::instance();
        // With no package of the suite left, the suite's keys are to go (last, below).
        const bool keysToGo = !isPackageInstalled(u"UpdateService", nullptr) && !isPackageInstalled(u"CommonPrograms", nullptr);
        // What the run set out to remove and is still there.
        RemovalScope scope{root, info().installFolder(), info().programType == 2 && purge, {}, {}, keysToGo};
        if (manager != nullptr) scope.packages = manager->selectedPackages;
        // "Path" may name another root than the one this program was installed in; where the
        // suite's records agree with the program's place, the suite may live there too.
        const Q7String own = installRootOfProgramPlace(modulePath(true));
        if (!own.isEmpty() && !isSameFolder(own.str(), root.str())) scope.otherRoots.push_back(own);
        checkWhatRemains(scope);
        // The unpacked files the install folder's list names are the suite's too: the list
        // stays, and with it the keys, while any of them is there.
        if (AdditionalFileManager* files = AdditionalFileManager::instance()) files->checkFilesLeft();
        // The suite's keys. A run that leaves something keeps the machine's key with a
        // "Path" naming this root: the next run finds the same root by it and removes the rest.
        if (removalIncomplete())
            keepRootForTheNextRun(root);
        else if (keysToGo && !removeProductKeys())
            checkSuiteKeys();
    }
    return removalIncomplete() ? kRemovalIncompleteExitCode : 0;
}

}  // namespace Morv
