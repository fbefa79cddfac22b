// ShellExecuteW/ShellExecuteExW: programs only, found like modules of CreateProcessW.
#include "objects.h"
#include "shellapi.h"
#include "wsi/base_api.h"
#include "wsi/command_line.h"
#include "wsi/path.h"
#include "wsi/records.h"

namespace {

// Starts the file; returns 0 and the process handle, or a Windows error code.
DWORD shellStart(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show,
                 HANDLE* process) {
    if (file == nullptr || *file == 0) return ERROR_FILE_NOT_FOUND;
    // A null or empty verb counts as "open". Other verbs, such as "print", are answered as if no
    // program were registered for them.
    if (verb != nullptr && *verb != 0 && !wsi::equalNoCase(verb, u"open") && !wsi::equalNoCase(verb, u"runas"))
        return ERROR_NO_ASSOCIATION;
    const std::u16string image = wsi::searchModule(wsi::withDefaultExtension(file));
    if (image.empty()) return ERROR_FILE_NOT_FOUND;
    // Compares the last four characters of the file name, or the whole name when it is shorter.
    // "a.exe" leaves ".exe" and passes; "notes.txt" leaves ".txt" and is refused.
    if (!wsi::equalNoCase(wsi::fileNameOf(image).substr(wsi::fileNameOf(image).size() >= 4 ? wsi::fileNameOf(image).size() - 4 : 0), u".exe"))
        return ERROR_NO_ASSOCIATION;
    // The quotes keep a path with spaces together as the first argument. The line is a local
    // string because CreateProcessW takes a writable buffer.
    std::u16string line = u"\"" + image + u"\"";
    if (parameters != nullptr && *parameters != 0) line += u" " + std::u16string(parameters);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // Without this flag the new process would ignore wShowWindow.
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(image.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, directory != nullptr && *directory != 0 ? directory : nullptr, &si, &pi))
        return GetLastError();
    // Only the process handle is passed on, and the caller must close it or hand it over.
    CloseHandle(pi.hThread);
    *process = pi.hProcess;
    return 0;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand) {
    HANDLE process = nullptr;
    const DWORD error = shellStart(verb, file, parameters, directory, showCommand, &process);
    if (error != 0) {
        SetLastError(error);
        // Results above 32 mean success to callers of ShellExecuteW, so larger error codes must be
        // mapped below that. ERROR_FILE_NOT_FOUND (2) passes unchanged, while the full code stays
        // available through GetLastError.
        const UINT_PTR code = error == ERROR_NO_ASSOCIATION ? SE_ERR_NOASSOC
                              : error <= 32                 ? error
                                                            : SE_ERR_ACCESSDENIED;
        return reinterpret_cast<HINSTANCE>(code);
    }
    CloseHandle(process);
    // Any value above 32 reports success; this is not a real instance handle.
    return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(42));
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE process = nullptr;
    const DWORD error =
        shellStart(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, info->nShow, &process);
    // Cleared before the result is examined, so a failed call leaves no stale handle in the
    // structure.
    info->hProcess = nullptr;
    if (error != 0) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(
            error == ERROR_NO_ASSOCIATION ? SE_ERR_NOASSOC : error <= 32 ? error : SE_ERR_ACCESSDENIED));
        SetLastError(error);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(42));
    // With the mask set, the caller owns the handle and must close it.
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0)
        info->hProcess = process;
    else
        CloseHandle(process);
    return TRUE;
}
