#include "Uninstall/AdditionalFileManager.h"

#include <windows.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "Q7Foundation/Q7Stream.h"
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

bool AdditionalFileManager::readList(std::set<Q7String>& listed) {
    Q7File file;
    if (listFilePath.isEmpty() || !file.open(listFilePath, false)) return false;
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
        if (!m_unreadableLogged)
            logRemovalNote(Q7String(u"The list of additional files cannot be read and stays: ") + listFilePath + u" (" +
                           failure.toString() + u")");
        m_unreadableLogged = true;
        return false;
    }
    file.close();
    return true;
}

bool AdditionalFileManager::isSuiteFileToDelete(const Q7String& path, bool logRefusal) const {
    const Q7String refusal = refusalReason(path, rootPath);
    if (!refusal.isEmpty()) {
        if (logRefusal) logRemovalNote(Q7String(u"Additional file entry refused, ") + refusal + u": " + path);
        return false;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (const DWORD error = GetLastError(); !gone(error) && logRefusal)
            logRemovalFailure(u"Reading the additional file", path, error);
        return false;
    }
    // The extraction lists the folders it made too; they stay (the empty-folder step
    // removes them when nothing is left in them). A folder link stays as well, but one
    // that leads out of the root is told as any other link is.
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    if (!reachesIntoSuite(path.str(), rootPath.str())) {
        if (logRefusal) logRemovalNote(Q7String(u"Additional file entry refused, it leads out of the install root: ") + path);
        return false;
    }
    return !folder;
}

bool AdditionalFileManager::writeList(const std::set<Q7String>& entries) const {
    Q7MemoryStream stream;
    stream.init(4096, true, 0, false, 4096);
    try {
        Q7Archive archive;
        archive.open(stream, true);
        archive.writeObjectRange(1, entries.begin(), entries.end());
        archive.close();
    } catch (const Q7Exception&) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    Q7SafeSave save(listFilePath);
    if (!save.begin() || !save.write(stream.data(), stream.length()) || !save.commit()) {
        SetLastError(save.lastError() != 0 ? save.lastError() : ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

void AdditionalFileManager::removeFiles() {
    m_removalTried = true;
    std::set<Q7String> listed;
    if (!readList(listed)) return;
    // The entries of the files that stay (held open by another program, or otherwise kept) are
    // what the list keeps: the run is incomplete, and the next one removes them.
    std::set<Q7String> staying;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        const Q7String& path = *it;
        if (!isSuiteFileToDelete(path, true)) continue;
        // A link listed itself goes as the link (the file deletion never follows the last name);
        // a read-only file goes as the tree deletions take theirs. Its folders are held while it
        // goes: none can be swapped for a link out of the root after the check.
        if (deleteFileInHeldFolders(path.str(), rootPath.str())) continue;
        const DWORD error = GetLastError();
        logRemovalFailure(u"Deleting the additional file", path, error);
        if (!gone(error)) staying.insert(path);
    }
    if (staying.empty()) {
        if (!deleteFile(listFilePath))
            logRemovalFailure(u"Deleting the list of additional files", listFilePath, GetLastError());
    } else if (!writeList(staying)) {
        // As it was, it still names every file that stays.
        logRemovalFailure(u"Keeping only the entries of the additional files that stay in the list", listFilePath,
                          GetLastError());
    }
}

void AdditionalFileManager::checkFilesLeft() {
    std::set<Q7String> listed;
    if (!readList(listed)) return;
    for (const Q7String& path : listed) {
        if (!isSuiteFileToDelete(path, !m_removalTried)) continue;
        logRemainingItem(m_removalTried ? Q7String(u"the additional file ") + path
                                        : Q7String(u"the additional file ") + path +
                                              u", which a run without dialogs leaves (a run with dialogs removes it)");
    }
}

}  // namespace Morv
