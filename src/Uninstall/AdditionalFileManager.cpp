#include "Uninstall/AdditionalFileManager.h"

#include <windows.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallConstants.h"

namespace Morv {

namespace {

bool gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

void AdditionalFileManager::setPaths(const Q7String& root, const Q7String& installFolder) {
    rootPath = root;
    listFilePath = installFolder + u"\\" + additionalFileListName;
}

void AdditionalFileManager::addPaths(const std::set<Q7String>& added) { paths.insert(added.begin(), added.end()); }

void AdditionalFileManager::readPathSet(uint8_t key, Q7Archive* archive, std::set<Q7String>& out) {
    if (archive == nullptr) return;
    archive->readObjects(key, out);
}

Q7String AdditionalFileManager::refusalReason(const Q7String& path, const Q7String& installRoot) {
    if (!isFullLocalPath(path.str())) return u"not a full local path";
    if (climbsUp(path.str())) return u"holds a \"..\" component";
    if (!isPathBelow(path.str(), installRoot.str())) return u"not below the install root";
    return Q7String();
}

void AdditionalFileManager::removeFiles() {
    Q7File file;
    if (listFilePath.isEmpty() || !file.open(listFilePath, false)) return;
    std::set<Q7String> listed;
    try {
        Q7FileStream stream;
        stream.init(&file);
        Q7Archive archive;
        archive.open(stream, false);
        readPathSet(1, &archive, listed);
        archive.close();
    } catch (const Q7Exception& failure) {
        // Kept as it is: nothing on it can be trusted, and it may be looked at.
        file.close();
        logRemovalNote(Q7String(u"The list of additional files cannot be read and stays: ") + listFilePath + u" (" +
                       failure.toString() + u")");
        return;
    }
    file.close();

    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        const Q7String& path = *it;
        const Q7String refusal = refusalReason(path, rootPath);
        if (!refusal.isEmpty()) {
            logRemovalNote(Q7String(u"Additional file entry refused, ") + refusal + u": " + path);
            continue;
        }
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (const DWORD error = GetLastError(); !gone(error))
                logRemovalFailure(u"Reading the additional file", path, error);
            continue;
        }
        // The extraction lists the folders it made too; they stay (the empty-folder step
        // removes them when nothing is left in them). A folder link stays as well, but one
        // that leads out of the root is told as any other link is.
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) continue;
        if (!reachesIntoSuite(path.str(), rootPath.str())) {
            logRemovalNote(Q7String(u"Additional file entry refused, it leads out of the install root: ") + path);
            continue;
        }
        if (folder) continue;
        // A link listed itself goes as the link (the file deletion never follows the last name).
        if (!deleteFile(path)) logRemovalFailure(u"Deleting the additional file", path, GetLastError());
    }
    if (!deleteFile(listFilePath)) logRemovalFailure(u"Deleting the list of additional files", listFilePath, GetLastError());
}

}  // namespace Morv
