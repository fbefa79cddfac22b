/*
 * Resolves folders below the install root, removes those left empty, and lets the uninstall log
 * shed its older files once the removal begins. The folder functions read the root from the
 * UninstallInfo singleton. For the log, startKeepingOlder must come first, since it records the
 * folder that clearOlderFiles later restarts in.
 */
#include "Uninstall/UninstallInfo.h"

#include <limits>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/RemovalLog.h"
#include "ui/gr1/wildcard.h"

using namespace Morv;

Q7String UninstallInfo::installFolder() const {
    // Compared as a whole word, not as a bit: 128 gives "InstallUpdate", while 2 or 130 (128 + 2)
    // gives the usual folder.
    const Q7String folder(setupProgramType == updateServiceProgramType ? u"InstallUpdate" : installFolderName.toString());
    return withFormat(u"%@\\%@", &installRoot, &folder);
}

namespace Morv {

int32_t setupProgramType = 2;

bool removeFolderIfEmpty(const Q7String& name) {
    if (name.isEmpty()) return false;
    const UninstallInfo* info = UninstallInfo::instance();
    if (info == nullptr) return false;
    const Q7String& root = info->installRoot;
    // With the root "C:\Suite", the name "Client" gives "C:\Suite\Client"; the marker gives the
    // root itself.
    const Q7String folder = name == installRootMarker.toString() ? root : root + u"\\" + name;
    if (!pathExists(root) || !pathExists(folder)) return false;
    std::vector<std::u16string> entries;
    gr1::find_files(folder.str(), gr1::tstring(u"*"), entries);
    if (!entries.empty()) return false;
    if (deleteDirectoryTree(folder, true)) return true;
    logRemovalFailure(u"Deleting the empty folder", folder, GetLastError());
    return false;
}

void SetupType::archive(Q7Archive& archive) const {
    archive.write(1, oem, u"oem");
    archive.write(2, type, u"type");
    archive.write(3, cert, u"cert");
}

// The numbers 1 to 3 must stay paired with the same fields as in archive, or stored values land in
// the wrong field.
void SetupType::unarchive(Q7Archive& archive) {
    archive.read(1, oem);
    archive.read(2, type);
    archive.read(3, cert);
}

void InstallFileLog::onInstallFailed(int32_t reason) { printf(u"onInstallFailed reason : %d", reason); }

void InstallFileLog::onPackageInstallError(int32_t reason, const char16_t* packageName, int32_t errorCode) {
    if (packageName == nullptr) return;
    printf(u"onPackageInstallError %S reason : %d, errorCode = %d", packageName, reason, errorCode);
}

const char16_t* const uninstallLogName = u"uninstall";

bool InstallFileLog::startKeepingOlder(const Q7String& folder, bool clearable) {
    m_clearableFolder = clearable ? folder : Q7String();
    // The largest possible limit keeps the older files; clearOlderFiles restarts with 0 instead.
    return start(folder, uninstallLogName, std::numeric_limits<int32_t>::max());
}

void InstallFileLog::clearOlderFiles() {
    if (m_clearableFolder.isEmpty() || !isStarted()) return;
    // Started again in the same folder, the log goes on in the day's file and deletes the
    // older ones with its next line; a file of this day or later is this run's own, which a
    // midnight during the removal must not take.
    const Q7String folder = m_clearableFolder;
    // Emptied so that a second call returns at the check above.
    m_clearableFolder.clear();
    stop();
    startKeepingFromToday(folder, uninstallLogName, 0);
}

}  // namespace Morv
