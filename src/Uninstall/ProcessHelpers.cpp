/*
 * Finds, ends and starts processes for the uninstaller. The searches by name share one walk over
 * the process snapshot and differ in the test a match must pass, such as lying below a folder or
 * belonging to a session. Starting goes from the loop over active sessions to a start with a token
 * borrowed from a process of that session, or to a plain start when the session is the caller's
 * own. Ending by name repeats until no match is left or a time bound runs out, and an open
 * StopPhase makes the chases of several names share that bound through two variables guarded by a
 * lock.
 */
#include "Uninstall/ProcessHelpers.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <userenv.h>
#include <wtsapi32.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"

namespace Morv {

namespace {

// CreateProcessW may write into the command line, so it gets its own copy.
std::vector<WCHAR> writableCopy(LPCWSTR text) {
    std::u16string copy = text != nullptr ? std::u16string(text) : std::u16string();
    // The added 1 takes the terminating null along; a null text gives a buffer holding just that
    // null.
    return std::vector<WCHAR>(copy.c_str(), copy.c_str() + copy.size() + 1);
}

// Without STARTF_USESHOWWINDOW the show command would be ignored, so SW_HIDE would not hide the
// window.
STARTUPINFOW startupWith(WORD showCommand) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = showCommand;
    return si;
}

// Walks the process snapshot; the first process the test accepts gives 1 and its id.
template <typename Accept>
int findProcess(LPCWSTR fileName, DWORD* processId, Accept accept) {
    if (fileName == nullptr) return 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    int found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // The name is compared first, so the test, which may have to open the process, runs just
        // for processes of that name.
        if (_wcsicmp(entry.szExeFile, fileName) == 0 && accept(entry.th32ProcessID)) {
            if (processId != nullptr) *processId = entry.th32ProcessID;
            found = 1;
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}

// Ends the first process of that name: 0, 2 none, 258 time-out, else the error.
DWORD terminateOne(LPCWSTR fileName, DWORD timeout, LPCWSTR belowFolder) {
    DWORD id = 0;
    if (findProcessByName(fileName, &id, belowFolder) == 0) return ERROR_FILE_NOT_FOUND;
    HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, id);
    if (process == nullptr) return GetLastError();
    DWORD result = ERROR_SUCCESS;
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process, &exitCode) || !TerminateProcess(process, exitCode)) {
        result = GetLastError();
    } else {
        // TerminateProcess returns before the process is gone. The wait lets the caller count on
        // its files being released, and a time-out is passed on as 258.
        const DWORD wait = WaitForSingleObject(process, timeout);
        if (wait == WAIT_TIMEOUT) result = WAIT_TIMEOUT;
        else if (wait == WAIT_FAILED) result = GetLastError();
    }
    CloseHandle(process);
    return result;
}

// The program of a command line named by its full local path: a bare or relative name would
// be looked for in the current folder and along the search path.
bool namesProgramByFullPath(LPCWSTR commandLine) {
    if (commandLine == nullptr) return false;
    std::u16string_view text(commandLine);
    // A quoted path such as "C:\Program Files\x.exe" is checked from the character after its
    // quote.
    if (!text.empty() && text[0] == u'"') text.remove_prefix(1);
    // Needs a drive letter, a colon and a backslash: "C:\x.exe" passes, while "x.exe", "C:x.exe"
    // and "\\server\x.exe" do not. The length test comes first so that the three characters exist
    // before they are read.
    return text.size() >= 3 && ((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z')) &&
           text[1] == u':' && text[2] == u'\\';
}

}  // namespace

// Any mode other than the two waits returns at once with 0xFFFFFFFF and leaves exitCode untouched.
// After a time-out in the exit mode, exitCode receives STILL_ACTIVE (259), because the process has
// not ended yet.
DWORD waitForProcess(int waitMode, HANDLE process, DWORD timeout, DWORD* exitCode) {
    if (waitMode == kWaitForExit) {
        const DWORD result = WaitForSingleObject(process, timeout);
        if (exitCode != nullptr) GetExitCodeProcess(process, exitCode);
        return result;
    }
    if (waitMode == kWaitForInputIdle) return WaitForInputIdle(process, timeout);
    return 0xFFFFFFFFu;
}

// ERROR_SUCCESS means the program was started. The result of the wait is dropped, so a time-out or
// a failing program shows up in exitCode at most; a caller that passes null there learns neither.
DWORD runProcessAndWait(LPCWSTR commandLine, LPCWSTR workingDirectory, WORD showCommand, int waitMode,
                        DWORD timeout, DWORD* exitCode) {
    if (!namesProgramByFullPath(commandLine)) return ERROR_BAD_PATHNAME;
    std::vector<WCHAR> line = writableCopy(commandLine);
    STARTUPINFOW si = startupWith(showCommand);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        workingDirectory, &si, &pi))
        return GetLastError();
    waitForProcess(waitMode, pi.hProcess, timeout, exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ERROR_SUCCESS;
}

DWORD runProcessAsSessionUser(LPCWSTR commandLine, DWORD sessionId, bool useWinlogon, LPCWSTR workingDirectory,
                              WORD showCommand, int waitMode, DWORD timeout, DWORD* exitCode) {
    if (!namesProgramByFullPath(commandLine)) return ERROR_BAD_PATHNAME;
    // In the caller's own session no borrowed token is needed: the program starts directly with
    // the caller's rights, and useWinlogon has no effect.
    if (isVistaOrLater()) {
        DWORD ownSession = 0;
        if (ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) && ownSession == sessionId)
            return runProcessAndWait(commandLine, workingDirectory, showCommand, waitMode, timeout, exitCode);
    }
    DWORD sourceId = 0;
    // The process found here decides the rights of the new program: winlogon.exe runs as SYSTEM,
    // explorer.exe as the logged-on user. A session without such a process gives
    // ERROR_FILE_NOT_FOUND, and nothing is started.
    if (useWinlogon && isVistaOrLater()) {
        if (findProcessInSession(sessionId, u"winlogon.exe", &sourceId) == 0) return ERROR_FILE_NOT_FOUND;
    } else if (findProcessInSession(sessionId, u"explorer.exe", &sourceId) == 0 &&
               !(isWindows8OrLater() && findProcessInSession(sessionId, u"eshell.exe", &sourceId) != 0)) {
        return ERROR_FILE_NOT_FOUND;
    }

    HANDLE source = nullptr;
    HANDLE token = nullptr;
    HANDLE duplicate = nullptr;
    LPVOID environment = nullptr;
    // Every exit from here on goes through this cleanup. GetLastError() is evaluated as its
    // argument, before the closing calls could overwrite the error.
    auto release = [&](DWORD result) {
        if (environment != nullptr) DestroyEnvironmentBlock(environment);
        for (HANDLE h : {duplicate, token, source})
            if (h != nullptr) CloseHandle(h);
        return result;
    };
    source = OpenProcess(MAXIMUM_ALLOWED, FALSE, sourceId);
    if (source == nullptr) return release(GetLastError());
    if (!OpenProcessToken(source, TOKEN_WRITE | TOKEN_ADJUST_SESSIONID | TOKEN_QUERY | TOKEN_DUPLICATE |
                                      TOKEN_ASSIGN_PRIMARY, &token))
        return release(GetLastError());
    LUID debug{};
    if (!LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &debug)) return release(GetLastError());
    // CreateProcessAsUserW needs a primary token, and the changes below must go to a copy, not to
    // the token of the running process.
    if (!DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, &duplicate))
        return release(GetLastError());
    // Only a process running as SYSTEM may move a token; the token already belongs to the session.
    SetTokenInformation(duplicate, TokenSessionId, &sessionId, sizeof sessionId);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = debug;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The call also succeeds when the token does not hold the privilege, so an ordinary user's
    // token gets past this point too.
    if (!AdjustTokenPrivileges(duplicate, FALSE, &privileges, sizeof privileges, nullptr, nullptr))
        return release(GetLastError());

    // Names the interactive desktop, so that the program's windows can appear in front of the
    // session's user. lpDesktop takes a writable pointer, hence the string object instead of a
    // literal.
    std::u16string desktop = u"winsta0\\default";
    STARTUPINFOW si = startupWith(showCommand);
    si.lpDesktop = desktop.data();
    DWORD flags = NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE;
    // The block is Unicode, and CreateProcessAsUserW must be told so by the flag. If it cannot be
    // made, the null pointer gives the program the caller's environment instead.
    if (CreateEnvironmentBlock(&environment, duplicate, TRUE)) flags |= CREATE_UNICODE_ENVIRONMENT;
    else environment = nullptr;
    std::vector<WCHAR> line = writableCopy(commandLine);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessAsUserW(duplicate, nullptr, line.data(), nullptr, nullptr, FALSE, flags, environment,
                              workingDirectory, &si, &pi))
        return release(GetLastError());
    waitForProcess(waitMode, pi.hProcess, timeout, exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return release(ERROR_SUCCESS);
}

// Sessions are served one after another, and the first one that fails ends the loop with its
// error. With a wait of 60000 ms, three active sessions can take three minutes. No active session
// at all counts as success, and exitCode keeps the value written last.
DWORD runInActiveSessions(bool useWinlogon, LPCWSTR commandLine, LPCWSTR workingDirectory, WORD showCommand,
                          int waitMode, DWORD timeout, DWORD* exitCode) {
    PWTS_SESSION_INFOW sessions = nullptr;
    DWORD count = 0;
    if (!WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) return GetLastError();
    DWORD result = ERROR_SUCCESS;
    for (DWORD i = 0; i < count && result == ERROR_SUCCESS; ++i) {
        if (sessions[i].State != WTSActive) continue;
        result = runProcessAsSessionUser(commandLine, sessions[i].SessionId, useWinlogon, workingDirectory,
                                         showCommand, waitMode, timeout, exitCode);
    }
    WTSFreeMemory(sessions);
    return result;
}

// ERROR_SUCCESS says that netsh was started; neither its exit code nor a time-out is reported.
DWORD shellExecuteAndWait(LPCWSTR netshParameters, DWORD timeout) {
    // The system's own netsh, never one found in the current folder or along the search path.
    const std::u16string netsh = systemProgramPath(u"netsh.exe");
    if (netsh.empty()) return ERROR_PATH_NOT_FOUND;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = netsh.c_str();
    info.lpParameters = netshParameters;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) return GetLastError();
    // ShellExecuteExW can succeed without handing back a process; then there is nothing to wait
    // for or to close.
    if (info.hProcess != nullptr) {
        SetPriorityClass(info.hProcess, HIGH_PRIORITY_CLASS);
        WaitForSingleObject(info.hProcess, timeout);
        CloseHandle(info.hProcess);
    }
    return ERROR_SUCCESS;
}

// Returns an empty text when the process has ended, cannot be opened or has a path that does not
// fit the buffer. Callers must treat empty as "unknown".
std::u16string processImagePath(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return {};
    WCHAR image[1024] = {};
    DWORD size = 1024;
    const bool read = QueryFullProcessImageNameW(process, 0, image, &size) != FALSE;
    CloseHandle(process);
    return read ? std::u16string(image, size) : std::u16string();
}

// A null folder accepts a process wherever its program lies; otherwise the image path of each
// process of that name is tested against the folder.
int findProcessByName(LPCWSTR fileName, DWORD* processId, LPCWSTR belowFolder) {
    if (belowFolder == nullptr) return findProcess(fileName, processId, [](DWORD) { return true; });
    const std::u16string folder(belowFolder);
    return findProcess(fileName, processId,
                       [&folder](DWORD id) { return isSuiteProgramImage(processImagePath(id), folder); });
}

int findProcessInSession(DWORD sessionId, LPCWSTR fileName, DWORD* processId) {
    return findProcess(fileName, processId, [sessionId](DWORD id) {
        DWORD session = 0;
        return ProcessIdToSessionId(id, &session) && session == sessionId;
    });
}

Q7String runningProgramItem(const std::u16string& image, DWORD processId) {
    // Joined, not formatted: a formatted piece is cut at 255 units, and paths can be longer.
    Q7String item = u"the running program " + Q7String(image.c_str());
    item.appendFormat(u" (process %u)", static_cast<unsigned>(processId));
    return item;
}

namespace {

// The open stop phases (nested ones count as the outer one) and when their first chase that
// ended a program began.
std::mutex phaseLock;
int phaseDepth = 0;
std::optional<DWORD> phaseChaseStart;

// When the bound of a chase that began at the time given counts from.
DWORD chaseStart(DWORD startedAt) {
    // Outside a phase each chase counts from its own start. Inside one, the first chase sets the
    // start for all: if it began at tick 1000, a chase beginning at tick 5000 also counts from
    // 1000 and has 4000 ms less.
    const std::lock_guard<std::mutex> guard(phaseLock);
    if (phaseDepth == 0) return startedAt;
    if (!phaseChaseStart) phaseChaseStart = startedAt;
    return *phaseChaseStart;
}

}  // namespace

StopPhase::StopPhase() {
    const std::lock_guard<std::mutex> guard(phaseLock);
    // Just the outermost phase clears the start; a nested one must not give the chases of the
    // outer phase a fresh bound.
    if (phaseDepth++ == 0) phaseChaseStart.reset();
}

StopPhase::~StopPhase() {
    const std::lock_guard<std::mutex> guard(phaseLock);
    if (--phaseDepth == 0) phaseChaseStart.reset();
}

// The result tells how the first ending went, so ERROR_FILE_NOT_FOUND means that nothing of that
// name ran. The time is taken before that ending, so the wait for it counts towards the bound.
DWORD terminateProcessByName(LPCWSTR fileName, DWORD timeout, LPCWSTR belowFolder, bool remains) {
    const DWORD calledAt = GetTickCount();
    const DWORD first = terminateOne(fileName, timeout, belowFolder);
    if (first != ERROR_SUCCESS) return first;
    // A name that was not running takes nothing of the phase's bound.
    const DWORD startedAt = chaseStart(calledAt);
    // The rest of that name, within the bound; how the later rounds end does not change the answer.
    for (int ended = 1;; ++ended) {
        // Both conditions must hold, so a name gets its sure rounds even when earlier names used
        // up the phase's time. The unsigned difference stays right when the tick count wraps: from
        // 0xFFFFFFF0 to 0x10 it is 32 ms.
        if (ended >= kTerminateByNameSureRounds && GetTickCount() - startedAt >= kTerminateByNameGiveUpAfterMs) break;
        if (terminateOne(fileName, timeout, belowFolder) != ERROR_SUCCESS) return ERROR_SUCCESS;
    }
    // Given up: a program of that name that still runs keeps its files from being removed.
    DWORD id = 0;
    // Looked up once more, because the last match may have been ended by the final round. If the
    // image path cannot be read, the file name stands in for it.
    if (findProcessByName(fileName, &id, belowFolder) != 0) {
        const std::u16string image = processImagePath(id);
        const Q7String item = runningProgramItem(image.empty() ? std::u16string(fileName) : image, id);
        // A program of a package that stays installed is only stopped, never removed.
        if (remains) logRemainingItem(item);
        else logRemovalNote(u"Still running when its ending was given up, kept with its package: " + item);
    }
    return ERROR_SUCCESS;
}

// ABM_SETSTATE replaces the taskbar's whole state, so passing ABS_ALWAYSONTOP alone also turns
// auto-hide off.
UINT_PTR restoreTaskbar() {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = FindWindowW(u"Shell_TrayWnd", nullptr);
    data.lParam = ABS_ALWAYSONTOP;
    return SHAppBarMessage(ABM_SETSTATE, &data);
}

}  // namespace Morv
