// SHFileOperationW's delete, made of the confined file functions of the stand-in: a folder's
// entries are listed with FindFirstFileW and removed with DeleteFileW and RemoveDirectoryW,
// which resolve every path inside the machine's drive.
#include <string>

#include "shellapi.h"
#include "windows.h"

namespace {

// Deletes what a shell file operation names, one list item after another. Each item is run through
// a FindFirstFileW search, so it may hold wildcards, and each match goes to deleteEntry, which
// either removes it directly or hands a real folder to deleteFolder. Those two call each other
// until the tree is empty from the bottom up. A Win32 error code travels back through them, and
// the first one that is not ERROR_SUCCESS ends the whole operation, leaving earlier deletions
// done.
std::u16string folderOf(const std::u16string& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

DWORD deleteEntry(const std::u16string& path, DWORD attributes);

// Everything inside a folder, then the folder.
DWORD deleteFolder(const std::u16string& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &found);
    DWORD result = ERROR_SUCCESS;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name(found.cFileName);
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still
            // advances. Without this skip, ".." would lead the recursion up into the parent
            // folder.
            if (name == u"." || name == u"..") continue;
            result = deleteEntry(folder + u"\\" + name, found.dwFileAttributes);
        } while (result == ERROR_SUCCESS && FindNextFileW(find, &found));
        // The search is closed before RemoveDirectoryW, since an open search handle can keep the
        // folder from going away.
        FindClose(find);
    }
    if (result != ERROR_SUCCESS) return result;
    return RemoveDirectoryW(folder.c_str()) ? ERROR_SUCCESS : GetLastError();
}

DWORD deleteEntry(const std::u16string& path, DWORD attributes) {
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Only a real folder is descended into. A reparse point, such as a junction, loses just its
    // own entry below, so the contents of the folder it leads to stay.
    if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return deleteFolder(path);
    if (folder) return RemoveDirectoryW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
    // The shell deletes read-only files too.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW operation) {
    if (operation == nullptr || operation->pFrom == nullptr) return ERROR_INVALID_PARAMETER;
    if (operation->wFunc != FO_DELETE) return ERROR_CALL_NOT_IMPLEMENTED;
    operation->fAnyOperationsAborted = FALSE;
    // pFrom is a run of terminated strings closed by an empty one. Adding length + 1 steps over
    // each terminator, and a zero there ends the loop.
    for (LPCWSTR item = operation->pFrom; *item != 0; item += std::char_traits<char16_t>::length(item) + 1) {
        const std::u16string path(item);
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(path.c_str(), &found);
        // An item that matches nothing fails the call, and the items after it are not tried.
        if (find == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
        DWORD result = ERROR_SUCCESS;
        do {
            const std::u16string name(found.cFileName);
            if (name == u"." || name == u"..") continue;
            // The search gives bare names, so the item's folder is put back in front: for
            // "C:\Temp\*.log" and a match "a.log" this gives "C:\Temp\a.log".
            result = deleteEntry(folderOf(path) + name, found.dwFileAttributes);
        } while (result == ERROR_SUCCESS && FindNextFileW(find, &found));
        FindClose(find);
        if (result != ERROR_SUCCESS) return static_cast<int>(result);
    }
    return 0;
}
