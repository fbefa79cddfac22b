#include "Q7Foundation/Q7FileSystem.h"

#include <windows.h>

#include <vector>

namespace Morv {

namespace {

bool statSucceeds(const std::u16string& path) {
    struct _stat64 info;
    return _wstat64(path.c_str(), &info) == 0;
}

bool isDotEntry(const WCHAR* name) {
    return (name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

}  // namespace

bool copyFile(const Q7String& destination, const Q7String& source, bool overwrite) {
    return CopyFileW(source.c_str(), destination.c_str(), overwrite ? FALSE : TRUE) != FALSE;
}

bool moveFile(const Q7String& destination, const Q7String& source, bool replace) {
    const DWORD flags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return MoveFileExW(source.c_str(), destination.c_str(), flags) != FALSE;
}

bool deleteFile(const Q7String& path) {
    return DeleteFileW(path.c_str()) != FALSE;
}

bool pathExists(const Q7String& path) {
    return statSucceeds(path.str());
}

bool createDirectoryTree(const Q7String& path) {
    std::u16string copy = path.str();
    if (!copy.empty() && copy.back() == u'\\') copy.pop_back();
    for (size_t i = 1; i < copy.size(); ++i) {
        if (copy[i] != u'\\' || copy[i - 1] == u':' || copy[i - 1] == u'\\') continue;
        const std::u16string prefix = copy.substr(0, i);
        if (!statSucceeds(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) return false;
    }
    if (!statSucceeds(copy) && !CreateDirectoryW(copy.c_str(), nullptr)) return false;
    return true;
}

bool deleteDirectoryTree(const Q7String& folder) {
    if (folder.isEmpty()) return false;
    WIN32_FIND_DATAW entry;
    const std::u16string pattern = folder.str() + u"\\*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (isDotEntry(entry.cFileName)) continue;
        const Q7String child = folder + u"\\" + entry.cFileName;
        // A folder link is removed as a link: what it points to is not ours to delete.
        const bool isLink = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        bool ok;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            ok = DeleteFileW(child.c_str()) != FALSE;
        else if (isLink)
            ok = RemoveDirectoryW(child.c_str()) != FALSE;
        else
            ok = deleteDirectoryTree(child);
        if (!ok) {
            FindClose(search);
            return false;
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return RemoveDirectoryW(folder.c_str()) != FALSE;
}

int32_t listFiles(const Q7String& folder, const Q7String& extension, std::vector<Q7String>* list) {
    Q7String pattern(folder);
    if (pattern.length() > 1 && (pattern.str().back() == u'/' || pattern.str().back() == u'\\')) pattern.str().pop_back();
    pattern.append(u"\\*");
    if (!extension.isEmpty()) pattern.appendFormat(u".%@", &extension);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    if (list) list->clear();
    int32_t count = 0;
    do {
        if (list) list->push_back(Q7String(entry.cFileName));
        ++count;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return count;
}

Q7String modulePath(bool) {
    std::vector<WCHAR> buffer(32768, 0);
    GetModuleFileNameW(nullptr, buffer.data(), 32767);
    return Q7String(buffer.data());
}

uint32_t tickDifference(uint32_t start, uint32_t now) {
    return now - start;
}

}  // namespace Morv
