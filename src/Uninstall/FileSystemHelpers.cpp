#include "Uninstall/FileSystemHelpers.h"

#include <afx.h>
#include <shellapi.h>

#include <cwctype>
#include <optional>
#include <random>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/RemovalLog.h"

namespace Morv {

namespace {

std::u16string randomPart() {
    std::random_device source;
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text;
    for (int i = 0; i < 4; ++i) {
        const uint32_t value = source();
        for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    }
    return text;
}

}  // namespace

namespace {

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

bool localAbsolute(const std::u16string& text) {
    return text.size() >= 3 && text[0] < 0x80 && std::iswalpha(static_cast<wint_t>(text[0])) && text[1] == u':' &&
           isSeparator(text[2]);
}

bool climbing(const std::u16string& text) {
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
    if (!localAbsolute(text) || climbing(text)) return std::nullopt;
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

bool isLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void findBelow(const std::u16string& folder, const std::u16string& extension, std::vector<std::u16string>* list) {
    CFileFind finder;
    BOOL more = finder.FindFile((folder + u"\\*.*").c_str());
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        const std::u16string path(finder.GetFilePath().GetString());
        if (finder.IsDirectory() && !finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT))
            findBelow(path, extension, list);
        const size_t dot = path.rfind(u'.');
        const std::u16string ending = dot == std::u16string::npos ? path : path.substr(dot);
        if ((extension.empty() || ending == extension) && list != nullptr) list->push_back(path);
    }
}

}  // namespace

void findFilesByExtension(const std::u16string& folder, const std::u16string& extension,
                          std::vector<std::u16string>* list) {
    if (isLink(GetFileAttributesW(folder.c_str()))) return;
    findBelow(folder, extension, list);
}

bool isFullLocalPath(const std::u16string& path) { return localAbsolute(path); }

bool climbsUp(const std::u16string& path) { return climbing(path); }

bool isPathBelow(const std::u16string& path, const std::u16string& folder) {
    const std::optional<FolderPath> outer = folderPath(folder);
    const std::optional<FolderPath> inner = folderPath(path);
    return outer && inner && !outer->components.empty() && below(*outer, *inner);
}

bool deleteFolderTreeLogged(const Q7String& folder) {
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        logRemovalFailure(u"Deleting the folder", folder, error);
        return false;
    }
    if (deleteDirectoryTree(folder)) return true;
    logRemovalFailure(u"Deleting the folder", folder, GetLastError());
    return false;
}

std::u16string resolvedPath(const std::u16string& path) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::u16string buffer(MAX_PATH, u'\0');
    DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(file);
    if (length == 0 || length >= buffer.size()) return {};
    buffer.resize(length);
    // "\\?\C:\..." for a drive; a network path ("\\?\UNC\...") is on no drive.
    static constexpr std::u16string_view prefix = u"\\\\?\\";
    if (buffer.compare(0, prefix.size(), prefix) == 0) buffer.erase(0, prefix.size());
    if (buffer.size() < 3 || buffer[1] != u':' || buffer[2] != u'\\') return {};
    return buffer;
}

DWORD moduleFolder(LPWSTR buffer, DWORD size) {
    if (GetModuleFileNameW(nullptr, buffer, size) == 0) return GetLastError();
    std::u16string_view path(buffer);
    const size_t cut = path.rfind(u'\\');
    if (cut != std::u16string_view::npos) buffer[cut] = 0;
    return ERROR_SUCCESS;
}

std::u16string systemProgramPath(const char16_t* file) {
    WCHAR folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return std::u16string(folder, length) + u"\\" + file;
}

TempFolder::TempFolder(const std::u16string& name) {
    WCHAR windows[MAX_PATH + 1] = {};
    std::u16string root;
    if (GetWindowsDirectoryW(windows, MAX_PATH + 1) != 0) {
        const std::u16string text(windows);
        const size_t cut = text.find(u'\\');
        root = cut == std::u16string::npos ? text : text.substr(0, cut + 1);
    }
    // A fresh name every time, created exclusively: an existing folder is never taken over.
    for (int attempt = 0; attempt < 8 && !created_; ++attempt) {
        path_ = root + name + u"_" + randomPart();
        created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
    }
    if (!created_) path_ = root + name;
    WCHAR current[MAX_PATH - 1] = {};
    if (GetCurrentDirectoryW(MAX_PATH - 1, current) != 0) previousDirectory_ = current;
    if (created_) SetCurrentDirectoryW(path_.c_str());
}

int TempFolder::remove() const {
    if (!created_) return ERROR_PATH_NOT_FOUND;
    std::u16string from = path_;
    from.push_back(0);  // the list ends with a second null
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationW(&operation);
}

Q7String joinedPath(const Q7String& folder, const char16_t* name) {
    const Q7String part(name);
    return withFormat(u"%@\\%@", &folder, &part);
}

bool isExistingFile(const Q7String& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace Morv
