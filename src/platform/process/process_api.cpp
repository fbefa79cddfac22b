// CreateProcessW and the process functions over the machine's process table.
#include <sys/stat.h>
// glibc 2.36 declares the pidfd functions without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "objects.h"
#include "wsi/base_api.h"
#include "wsi/command_line.h"
#include "wsi/file_api.h"
#include "wsi/machine.h"
#include "wsi/modules.h"
#include "wsi/path.h"
#include "wsi/records.h"

namespace wsi {

// A process that is asking about itself is still running. For others the answer is kept once it is
// true, so an ended process stays signalled whatever later becomes of its record.
bool ProcessObject::signaled(DWORD) const {
    if (self_) return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!ended_) ended_ = !processRunning(id_, sequence_);
    return ended_;
}

// The lock makes reading and keeping the code one step. A known code also proves the end, so
// signaled need not ask the table again; no value means that no code is known, or that this is the
// calling process.
std::optional<DWORD> ProcessObject::exitCode() const {
    if (self_) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock_);
    if (!code_) code_ = processExitCode(id_, sequence_);
    if (code_) ended_ = true;
    return code_;
}

// The value GetCurrentProcess returns is a pseudo handle, so it gets a fresh object with full
// access instead of a lookup. Callers must check the result for null before using it.
std::shared_ptr<ProcessObject> processObject(HANDLE handle) {
    if (handle == GetCurrentProcess())
        return std::make_shared<ProcessObject>(static_cast<DWORD>(::getpid()), PROCESS_ALL_ACCESS, true);
    return lookupHandleAs<ProcessObject>(handle);
}

namespace {

// Only regular files count, so a folder named like a program is not taken for one. The checks run
// left to right: a path that maps to no host path is not dereferenced.
bool isFile(const std::u16string& windowsPath) {
    struct stat st {};
    const auto path = drivePath(windowsPath);
    return path && statBelow(*path, st) && S_ISREG(st.st_mode);
}

// Drops the last separator as well, since searchModule adds its own: "C:\a.exe" gives "C:". A name
// without a separator gives an empty text, which the search skips.
std::u16string folderOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// The Windows folder queries return 0 on failure and the needed size when the buffer is too short,
// so both a zero and a value above MAX_PATH are treated as no folder.
std::u16string systemFolder(UINT (*query)(LPWSTR, UINT)) {
    WCHAR buffer[MAX_PATH + 1] = {};
    const UINT n = query(buffer, MAX_PATH + 1);
    return n == 0 || n > MAX_PATH ? std::u16string() : std::u16string(buffer, n);
}

// Reads a block of zero-terminated entries that ends with an empty one. An empty result is
// reserved for a null block, meaning that the caller gave no environment.
std::vector<std::string> environmentOf(LPVOID block, bool unicode) {
    std::vector<std::string> out;
    if (block == nullptr) return out;
    if (unicode) {
        for (auto* p = static_cast<const char16_t*>(block); *p != 0;) {
            std::u16string entry(p);
            out.push_back(toUtf8(entry));
            // Steps over the entry and its zero, landing on the next entry or on the zero that
            // ends the block. "A=1" followed by "B=2" moves the pointer by 4 twice and then stops.
            p += entry.size() + 1;
        }
    } else {
        for (auto* p = static_cast<const char*>(block); *p != 0;) {
            std::string entry(p);
            // Bytes of a narrow block are passed on unconverted.
            out.push_back(entry);
            p += entry.size() + 1;
        }
    }
    // Windows keeps "=C:=C:\..." entries for drive folders; they mean nothing to the host.
    std::erase_if(out, [](const std::string& e) { return e.empty() || e[0] == '='; });
    // Keeps a block that held nothing usable apart from a null block, which returned above with an
    // empty list.
    if (out.empty()) out.push_back("WSI_EMPTY_ENVIRONMENT=1");
    return out;
}

}  // namespace

// Returns the full path of the first match or an empty text. The order of the folders decides
// which of several programs with the same name starts: the program's own folder, the current one,
// the system folder, the old System folder and the Windows folder.
std::u16string searchModule(std::u16string_view name) {
    if (name.empty()) return {};
    const std::u16string text(name);
    // A separator or a drive colon makes the name a path, which is resolved and checked once
    // without any search.
    if (text.find_first_of(u"\\/:") != std::u16string::npos) {
        const std::u16string full = fullWindowsPath(text);
        return isFile(full) ? full : std::u16string();
    }
    WCHAR self[32768] = {};
    const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    std::vector<std::u16string> folders;
    // A result equal to the buffer's size means the path was cut, and a cut path would name a
    // wrong folder.
    if (n > 0 && n < 32768) folders.push_back(folderOf(std::u16string(self, n)));
    folders.push_back(currentFolder());
    const std::u16string system = systemFolder(GetSystemDirectoryW);
    const std::u16string windows = systemFolder(GetWindowsDirectoryW);
    if (!system.empty()) folders.push_back(system);
    if (!windows.empty()) folders.push_back(windows + u"\\System");
    if (!windows.empty()) folders.push_back(windows);
    for (const auto& folder : folders) {
        // An empty folder would turn the name into "\name", a path at the root of the current
        // drive.
        if (folder.empty()) continue;
        const std::u16string full = fullWindowsPath(folder + u"\\" + text);
        if (isFile(full)) return full;
    }
    return {};
}

// Works in three steps: find the image, describe the child in a SpawnRequest, then start it and
// wrap the started record in two handles. On failure it returns FALSE with the last error set and
// leaves processInformation untouched.
BOOL createProcess(const TokenObject* token, LPCWSTR applicationName, LPWSTR commandLine,
                   DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                   LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation) {
    if ((applicationName == nullptr || *applicationName == 0) &&
        (commandLine == nullptr || *commandLine == 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (processInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A copy, so the caller's writable buffer is only read.
    std::u16string line = commandLine != nullptr ? commandLine : u"";
    std::u16string image;
    if (applicationName != nullptr && *applicationName != 0) {
        // An application name is taken as it stands: no search, no default extension.
        const std::u16string full = fullWindowsPath(applicationName);
        // If the named file does not exist the image stays empty and the call fails below, without
        // falling back to the command line.
        if (isFile(full)) image = full;
        // A given command line is kept even when its first word differs from the application; only
        // an empty one is replaced, so that the child still has a program name.
        if (line.empty()) line = applicationName;
    } else {
        // The extension is added before the search, for each candidate. "C:\Tools\my app.exe /q"
        // looks for "C:\Tools\my.exe" first and for "C:\Tools\my app.exe" next, so an existing
        // shorter name wins.
        for (const auto& candidate : moduleCandidates(line)) {
            image = searchModule(withDefaultExtension(candidate.module));
            if (!image.empty()) break;
        }
    }
    if (image.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    SpawnRequest request;
    request.image = image;
    request.commandLine = line;
    // A relative folder is resolved here, in the starting process. Without one the request's field
    // stays as it was constructed.
    if (currentDirectory != nullptr && *currentDirectory != 0)
        request.currentDirectory = fullWindowsPath(currentDirectory);
    // The flag alone tells how wide the block's characters are; reading a wide block as a narrow
    // one would end at the first zero byte.
    request.environment = environmentOf(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
    ProcessRecord& r = request.record;
    r.origin = "started";
    r.parentId = static_cast<DWORD>(::getpid());
    // With a token the child takes session, user and enabled privileges from it, not from the
    // caller. Privileges that are held but not enabled are not put into the record here.
    if (token != nullptr) {
        r.session = token->session;
        r.user = token->user;
        r.tokenSource = token->source;
        r.enabledPrivileges.assign(token->enabled.begin(), token->enabled.end());
    } else {
        r.session = ownSession();
        r.user = ownUser();
    }
    if (startupInfo != nullptr && startupInfo->lpDesktop != nullptr) r.desktop = startupInfo->lpDesktop;
    // wShowWindow means something only when its flag is set; otherwise the caller may have left
    // the field unfilled.
    r.showCommand = startupInfo != nullptr && (startupInfo->dwFlags & STARTF_USESHOWWINDOW) != 0
                        ? startupInfo->wShowWindow
                        : SW_SHOWDEFAULT;
    r.creationFlags = creationFlags;
    const DWORD priorities = IDLE_PRIORITY_CLASS | BELOW_NORMAL_PRIORITY_CLASS | NORMAL_PRIORITY_CLASS |
                             ABOVE_NORMAL_PRIORITY_CLASS | HIGH_PRIORITY_CLASS | REALTIME_PRIORITY_CLASS;
    // The priority class shares the flags word with the other creation flags, so the mask picks it
    // out: HIGH_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT leaves HIGH_PRIORITY_CLASS. No class
    // bit means normal.
    r.priorityClass = (creationFlags & priorities) != 0 ? (creationFlags & priorities) : NORMAL_PRIORITY_CLASS;

    ProcessRecord started;
    // The returned error is zero on success; otherwise it becomes the last error unchanged.
    if (const DWORD error = spawnProcess(request, started); error != 0) {
        SetLastError(error);
        return FALSE;
    }
    processInformation->dwProcessId = started.id;
    // The primary thread has no id of its own here and shares that of its process.
    processInformation->dwThreadId = started.id;
    // The pidfd is opened while the child cannot yet have been collected: it is that child.
    const auto pidfd = std::make_shared<const Fd>(::pidfd_open(started.hostPid, 0));
    // Process and thread objects share one pidfd, which lives until the last of them is gone. The
    // sequence goes along so that a later process with the same id is not mistaken for this one.
    processInformation->hProcess =
        insertHandle(std::make_shared<ProcessObject>(started.id, PROCESS_ALL_ACCESS, false, started.sequence, pidfd));
    // A separate object with its own kept end state and exit code, so closing one handle leaves
    // the other usable. The caller owns both handles.
    processInformation->hThread =
        insertHandle(std::make_shared<ThreadObject>(started.id, PROCESS_ALL_ACCESS, false, started.sequence, pidfd));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Returns 0 or the error code, and writes processId only on success. The token built here carries
// just user and session, so its privileges and source stay empty.
DWORD startProcessAs(const std::u16string& commandLine, DWORD session, const std::u16string& user,
                     DWORD& processId) {
    TokenObject token;
    token.user = user;
    token.session = session;
    // createProcess takes a writable buffer while the parameter is const, hence the copy.
    std::u16string line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Without an application name the program is found from the command line, so a path with
    // blanks should be quoted to leave a single candidate. The error is read at once, before
    // another call can replace it.
    if (!createProcess(&token, nullptr, line.data(), 0, nullptr, nullptr, &si, &pi)) return GetLastError();
    // Closing the handles does not end the child; the caller gets only its id.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    processId = pi.dwProcessId;
    return 0;
}

}  // namespace wsi

using namespace wsi;

// The unnamed parameters, the security attributes and the handle inheritance flag, have no effect.
// The null token makes the child run in this process's session and under its user.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
    return createProcess(nullptr, applicationName, commandLine, creationFlags, environment,
                         currentDirectory, startupInfo, processInformation);
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
    // Unlike the pseudo handle, this object carries only the access that was asked for, and
    // TerminateProcess checks it even for the own process.
    if (processId == static_cast<DWORD>(::getpid()))
        return insertHandle(std::make_shared<ProcessObject>(processId, desiredAccess, true));
    const auto record = processRecord(processId);
    // The sequence ties the running check to the record just read, so a process that took over the
    // id in between does not count. An ended process cannot be opened.
    if (!record || !processRunning(processId, record->sequence)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Without a pidfd (its host process is not the one recorded) the handle still names the
    // record, and ending it checks the host process again, finding it is not the table's.
    std::shared_ptr<const Fd> pidfd;
    if (record->hostPid != 0) pidfd = std::make_shared<const Fd>(openProcessFd(*record));
    // The requested access is stored as given and is checked when the handle is used.
    return insertHandle(std::make_shared<ProcessObject>(processId, desiredAccess, false, record->sequence, pidfd));
}

namespace {
// Either bit is enough; MAXIMUM_ALLOWED is accepted as it stands because it is not resolved into
// single rights when the handle is opened.
bool mayTerminate(DWORD access) {
    return (access & (PROCESS_TERMINATE | MAXIMUM_ALLOWED)) != 0;
}
}  // namespace

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    const auto object = processObject(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Checked before the own process is singled out, so a handle without the right cannot end the
    // caller either.
    if (!mayTerminate(object->access())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (object->self()) {
        // Ends at once, without the exit work of the run time, as on Windows; the host
        // sees the low 8 bits, the process table the whole code.
        recordOwnExit(exitCode);
        // _exit does not write out the stdio buffers, so output still waiting in them would be
        // lost without this.
        std::fflush(nullptr);
        ::_exit(static_cast<int>(exitCode & 0xFF));
    }
    // The id alone could by now belong to another process; the sequence and the pidfd say which
    // one is meant.
    if (const DWORD error = endProcess(object->id(), exitCode, object->sequence(), object->pidfd()); error != 0) {
        SetLastError(error);
        return FALSE;
    }
    // Comes after the process was ended, so that a woken waiter which checks again can see the new
    // state.
    notifyWaiters();
    return TRUE;
}

void ExitProcess(UINT exitCode) {
    // Has to come first, because std::exit does not return. The host keeps only the low 8 bits:
    // 300 is seen there as 300 - 256 = 44, while the code recorded here is whole. Unlike
    // TerminateProcess, std::exit runs the exit handlers and the destructors of statics.
    recordOwnExit(exitCode);
    std::exit(static_cast<int>(exitCode & 0xFF));
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    const auto object = processObject(process);
    if (!object || exitCode == nullptr) {
        // A bad handle is reported before a null pointer when both are wrong.
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->self()) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    // A process without a known code reports STILL_ACTIVE, which is 259. One that ended with 259
    // looks the same here, so a wait on the handle is the way to tell them apart.
    const auto code = object->exitCode();
    *exitCode = code ? *code : static_cast<DWORD>(STILL_ACTIVE);
    return TRUE;
}

DWORD GetProcessId(HANDLE process) {
    const auto object = processObject(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Comes from the object and not from the table, so it still answers after the process has
    // ended.
    return object->id();
}

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
    const auto object = processObject(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The check runs inside the update, on the very record about to change, so a later process
    // with the same id keeps its class. For an ended process nothing changes and the call still
    // succeeds.
    updateProcessRecord(object->id(), [&](ProcessRecord& r) {
        if (!r.ended && r.sequence == object->sequence()) r.priorityClass = priorityClass;
    });
    return TRUE;
}

DWORD GetPriorityClass(HANDLE process) {
    const auto object = processObject(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto record = processRecord(object->id(), object->sequence());
    // A process whose record can no longer be found reports the normal class instead of an error.
    return record ? record->priorityClass : static_cast<DWORD>(NORMAL_PRIORITY_CLASS);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, LPDWORD size) {
    const auto object = processObject(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // No flag is supported: only the plain Windows path can be asked for.
    if (flags != 0 || exeName == nullptr || size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string image;
    // The own path comes from the program itself and needs no record in the table.
    if (object->self()) {
        image = wsi::programPath();
    } else {
        const auto record = processRecord(object->id(), object->sequence());
        if (!record || record->image.empty()) {
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        image = record->image;
    }
    // On entry the size counts characters including the closing zero, on return without it.
    // "C:\a.exe" has 8 characters, needs a size of 9 and returns 8. When the buffer is too small
    // the size is left unchanged.
    if (image.size() + 1 > *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(image.begin(), image.end(), exeName);
    exeName[image.size()] = 0;
    *size = static_cast<DWORD>(image.size());
    return TRUE;
}

// Returns at once: 0 for a valid process handle whatever the timeout, and 0xFFFFFFFF, the value of
// WAIT_FAILED, for any other.
DWORD WaitForInputIdle(HANDLE process, DWORD) {
    if (!processObject(process)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    return 0;
}

BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
    if (sessionId == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The own session is answered without the table, so it needs no record there.
    if (processId == static_cast<DWORD>(::getpid())) {
        *sessionId = ownSession();
        return TRUE;
    }
    const auto record = processRecord(processId);
    if (!record || !processRunning(processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sessionId = record->session;
    return TRUE;
}

// The line is built once at the first call, so every call returns the same pointer and it stays
// valid while the program runs. The buffer is writable, and what a caller changes in it is seen by
// later callers.
LPWSTR GetCommandLineW() {
    static std::u16string line = [] {
        // A line handed over by the starter is used as it stands, which keeps its original quoting
        // and spacing.
        if (const auto given = controlVariable("WSI_COMMAND_LINE")) return toUtf16(*given);
        // Started by the host: the arguments joined, quoted where they hold blanks.
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string arg;
        std::u16string out;
        // Linux ends each argument in this file with a zero byte, so reading up to a zero gives
        // one argument at a time, empty ones included.
        while (std::getline(in, arg, '\0')) {
            if (!out.empty()) out += u' ';
            // An empty argument needs quotes too, or it would vanish between the blanks. The
            // arguments prog, "a b" and an empty one become: prog "a b" "".
            const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
            out += quote ? u"\"" + toUtf16(arg) + u"\"" : toUtf16(arg);
        }
        return out;
    }();
    return line.data();
}
