#include "Uninstall/FileSystemHelpers.h"

#include <afx.h>
#include <shellapi.h>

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

}  // namespace Morv
