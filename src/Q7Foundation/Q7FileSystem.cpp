#include "Q7Foundation/Q7FileSystem.h"

#include <windows.h>

#include <vector>

namespace Morv {

namespace {

bool statSucceeds(const std::u16string& path) {
    // The C run time stops at MAX_PATH; a longer path is asked in the long form.
    const std::u16string api = fileApiPath(Q7String(path));
    if (api != path) return GetFileAttributesW(api.c_str()) != INVALID_FILE_ATTRIBUTES;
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

bool isPlainFileOfOneName(void* handle) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(static_cast<HANDLE>(handle), &information) &&
           (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
           information.nNumberOfLinks == 1;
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

namespace {

// Removes a link as the link, never what it leads to: a folder link with the folder removal,
// a file link with the file deletion.
bool removeLink(const Q7String& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemoveDirectoryW(path.c_str()) != FALSE;
    return DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace

std::u16string longPathForm(const std::u16string& path) {
    const bool local = path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/') &&
                       ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
    if (!local) return path;
    std::u16string full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), u'\0');
    const DWORD length = full.empty() ? 0 : GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    // Written as it is, a name keeps a trailing blank or dot without a separator after it.
    if (full.size() > 3 && full.back() == u'\\') full.pop_back();
    return u"\\\\?\\" + full;
}

std::u16string fileApiPath(const Q7String& path) {
    const std::u16string& text = path.str();
    // A name from the current folder ("folder\file") is limited both as it is given and as the
    // full path it makes, and the long form has no current folder: it is made full first.
    const bool fromCurrentFolder =
        !text.empty() && text[0] != u'\\' && text[0] != u'/' && (text.size() < 2 || text[1] != u':');
    if (!fromCurrentFolder) return text.size() < MAX_PATH ? text : longPathForm(text);
    std::u16string full(MAX_PATH, u'\0');
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(full.size()), full.data());
    if (length >= full.size()) {
        full.resize(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(full.size()), full.data());
    }
    if (length == 0 || length >= full.size()) return text;
    full.resize(length);
    if (full.back() != u'\\') full += u'\\';
    full += text;
    return full.size() < MAX_PATH && text.size() < MAX_PATH ? text : longPathForm(full);
}

namespace {

// The entry without its read-only attribute (false, with the error, when that cannot be cleared).
bool writable(const std::u16string& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
    // Only the attributes Windows lets one set are given back.
    constexpr DWORD settable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                               FILE_ATTRIBUTE_TEMPORARY;
    const DWORD kept = attributes & settable;
    return SetFileAttributesW(path.c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept) != FALSE;
}

// The read-only attribute belongs to the file, not to one of its names: on a file that has
// other names (a user's own hard link elsewhere) it is left as it is, and so is the name, so
// that nothing outside the folder being removed changes. A link loses no attribute either.
bool deleteOneFile(const std::u16string& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool oneName = isPlainFileOfOneName(file);
        CloseHandle(file);
        if (!oneName) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (!writable(path, attributes)) return false;
    }
    return DeleteFileW(path.c_str()) != FALSE;
}

// Deletes what the path names: a link as the link, a folder with its tree. Each folder is
// opened before it is listed, without following a link and without sharing its deletion, so
// that it stays the folder listed while its entries go (a folder put in place of a listed one
// is looked at anew), and a link found there, also one that took a folder's place since its
// folder was listed, is never followed.
bool deleteTree(const std::u16string& path, bool clearReadOnly) {
    // FILE_READ_DATA is the right to list, for a folder.
    const HANDLE held = CreateFileW(path.c_str(), FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(held, &info)) {
        const DWORD error = GetLastError();
        CloseHandle(held);
        SetLastError(error);
        return false;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(held);
        return removeLink(Q7String(path.c_str()), info.dwFileAttributes);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(held);
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    // Cleared first: the folder itself goes last, after what it holds.
    if (clearReadOnly && !writable(path, info.dwFileAttributes)) {
        const DWORD error = GetLastError();
        CloseHandle(held);
        SetLastError(error);
        return false;
    }
    WIN32_FIND_DATAW entry;
    const std::u16string pattern = path + u"\\*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    bool ok = search != INVALID_HANDLE_VALUE;
    while (ok) {
        if (!isDotEntry(entry.cFileName)) {
            const std::u16string child = path + u"\\" + entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                ok = removeLink(Q7String(child.c_str()), entry.dwFileAttributes);
            else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                ok = clearReadOnly ? deleteOneFile(child, entry.dwFileAttributes) : DeleteFileW(child.c_str()) != FALSE;
            else
                ok = deleteTree(child, clearReadOnly);
            if (!ok) break;
        }
        if (!FindNextFileW(search, &entry)) break;
    }
    const DWORD error = GetLastError();
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    CloseHandle(held);
    if (!ok) {
        SetLastError(error);
        return false;
    }
    return RemoveDirectoryW(path.c_str()) != FALSE;
}

}  // namespace

bool deleteDirectoryTree(const Q7String& folder, bool clearReadOnly) {
    if (folder.isEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The folder itself may be a link (a junction to another volume or to a user's folder):
    // then the link goes and what it leads to stays.
    const std::u16string path = longPathForm(folder.str());
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    return deleteTree(path, clearReadOnly);
}

bool deleteFileClearingReadOnly(const Q7String& path) {
    const std::u16string name = longPathForm(path.str());
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return deleteOneFile(name, attributes);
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
