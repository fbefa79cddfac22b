#include "Uninstall/AdditionalFileManager.h"

#include <windows.h>

#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/RemovalLog.h"

namespace Morv {

namespace {

const char16_t* const listFileName = u"AdditionalFileList";

bool isSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// A full local path as Windows resolves it, for comparisons: the drive letter and the
// components, upper-cased, without empty and "." components and without the dots and blanks
// Windows drops from the end of a component. Empty for a path that is not of the form
// "X:\...", and for one that climbs with "..".
struct FolderPath {
    char16_t drive = 0;
    std::vector<std::u16string> components;

    bool operator==(const FolderPath&) const = default;
    // This path is the other one or a folder above it.
    bool holds(const FolderPath& other) const {
        if (drive != other.drive || components.size() > other.components.size()) return false;
        for (size_t i = 0; i < components.size(); ++i)
            if (components[i] != other.components[i]) return false;
        return true;
    }
};

char16_t upper(char16_t unit) { return static_cast<char16_t>(std::towupper(static_cast<wint_t>(unit))); }

bool isLocalAbsolute(const std::u16string& text) {
    return text.size() >= 3 && text[0] < 0x80 && std::iswalpha(static_cast<wint_t>(text[0])) && text[1] == u':' &&
           isSeparator(text[2]);
}

bool climbs(const std::u16string& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        if (text.compare(start, end - start, u"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

std::optional<FolderPath> folderPath(const std::u16string& text) {
    if (!isLocalAbsolute(text) || climbs(text)) return std::nullopt;
    FolderPath path;
    path.drive = upper(text[0]);
    size_t start = 3;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        std::u16string component = text.substr(start, end - start);
        while (!component.empty() && (component.back() == u'.' || component.back() == u' ')) component.pop_back();
        if (!component.empty()) {
            for (char16_t& unit : component) unit = upper(unit);
            path.components.push_back(std::move(component));
        }
        start = end + 1;
    }
    return path;
}

// The path strictly below the folder.
bool below(const FolderPath& folder, const FolderPath& path) {
    return folder.holds(path) && path.components.size() > folder.components.size();
}

bool gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

void AdditionalFileManager::setPaths(const Q7String& root, const Q7String& installFolder) {
    rootPath = root;
    listFilePath = installFolder + u"\\" + listFileName;
}

void AdditionalFileManager::addPaths(const std::set<Q7String>& added) { paths.insert(added.begin(), added.end()); }

void AdditionalFileManager::readPathSet(uint8_t key, Q7Archive* archive, std::set<Q7String>& out) {
    if (archive == nullptr) return;
    archive->readObjects(key, out);
}

Q7String AdditionalFileManager::refusalReason(const Q7String& path, const Q7String& installRoot) {
    if (!isLocalAbsolute(path.str())) return u"not a full local path";
    if (climbs(path.str())) return u"holds a \"..\" component";
    const std::optional<FolderPath> entry = folderPath(path.str());
    if (!entry) return u"not a full local path";
    const std::optional<FolderPath> root = folderPath(installRoot.str());
    if (!root || root->components.empty() || !below(*root, *entry)) return u"not below the install root";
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

    // Where the install root really is, links followed: an entry must lead below it.
    const std::optional<FolderPath> root = folderPath(resolvedPath(rootPath.str()));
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
        // removes them when nothing is left in them).
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::optional<FolderPath> target = folderPath(resolvedPath(path.str()));
        if (!root || !target || root->components.empty() || !below(*root, *target)) {
            logRemovalNote(Q7String(u"Additional file entry refused, it leads out of the install root: ") + path);
            continue;
        }
        // A link listed itself goes as the link (the file deletion never follows the last name).
        if (!deleteFile(path)) logRemovalFailure(u"Deleting the additional file", path, GetLastError());
    }
    if (!deleteFile(listFilePath)) logRemovalFailure(u"Deleting the list of additional files", listFilePath, GetLastError());
}

}  // namespace Morv
