// The last error, handles as seen by callers, system message texts, and the pinned locale.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "wsi/base_api.h"
#include "wsi/fault.h"
#include "wsi/kernel.h"
#include "wsi/environment.h"
#include "wsi/machine.h"
#include "wsi/module_api.h"

namespace {

// Answers a group of Windows API calls on a POSIX host: last error, pseudo handles, message texts
// and environment variables. Calls that fail mostly leave their reason in a per-thread code that
// GetLastError reads back, so callers must fetch it before another call on the same thread
// replaces it. Environment reads and writes go through the wsi layer, which holds the variables,
// while names reserved for the simulation are filtered out here first. ExpandEnvironmentStringsW
// builds on GetEnvironmentVariableW and falls back to a fixed set of system variables. Two
// load-time steps, a fork handler and a locale check, run before main.
thread_local DWORD lastError = 0;

// The process's id, asked of the host once. A forked child forgets its parent's in the fork's own
// handler, registered at load time, so it asks again; a program started by exec begins afresh.
std::atomic<DWORD> processId{0};

// Only the third pthread_atfork argument is given, so the handler runs in the child alone and the
// parent keeps its cached id. It must be registered before the first fork, hence the constructor
// attribute.
[[maybe_unused]] __attribute__((constructor)) void forgetProcessIdInForkedChildren() {
    ::pthread_atfork(nullptr, nullptr, [] { processId.store(0, std::memory_order_relaxed); });
}

// The host's locale settings may name a locale that is not installed (an unknown LANG);
// then std::locale("") would throw. The stand-in pins such a process to C.UTF-8 before
// anything asks for the user's locale, as every Windows user has a valid default locale.
struct PinnedLocale {
    // Runs during static initialisation, through the pinnedLocale object. The probe is built only
    // to see whether it throws; a process whose locale is installed keeps its environment
    // untouched.
    PinnedLocale() {
        try {
            std::locale probe("");
            (void)probe;
        } catch (...) {
            ::unsetenv("LANG");
            ::unsetenv("LANGUAGE");
            ::setenv("LC_ALL", "C.UTF-8", 1);
            // LC_ALL outranks LANG and the single LC_ variables, so setting it is enough even if
            // one of those names a missing locale. The second probe covers hosts without C.UTF-8;
            // "C" exists everywhere.
            try {
                std::locale probe("");
                (void)probe;
            } catch (...) {
                ::setenv("LC_ALL", "C", 1);
            }
        }
    }
} pinnedLocale;

// The texts of the system's messages in English, for the codes this system meets.
const std::map<DWORD, const char16_t*>& systemMessages() {
    // Built on the first call and kept, so FormatMessageW can hold a pointer to the map. The
    // values point at literals and must not be freed. A code missing here makes FormatMessageW
    // fail with ERROR_MR_MID_NOT_FOUND.
    static const std::map<DWORD, const char16_t*> texts = {
        {0, u"The operation completed successfully."},
        {1, u"Incorrect function."},
        {2, u"The system cannot find the file specified."},
        {3, u"The system cannot find the path specified."},
        {4, u"The system cannot open the file."},
        {5, u"Access is denied."},
        {6, u"The handle is invalid."},
        {8, u"Not enough memory resources are available to process this command."},
        {13, u"The data is invalid."},
        {14, u"Not enough memory resources are available to complete this operation."},
        {17, u"The system cannot move the file to a different disk drive."},
        {18, u"There are no more files."},
        {32, u"The process cannot access the file because it is being used by another process."},
        {80, u"The file exists."},
        {87, u"The parameter is incorrect."},
        {111, u"The file name is too long."},
        {120, u"This function is not supported on this system."},
        {122, u"The data area passed to a system call is too small."},
        {123, u"The filename, directory name, or volume label syntax is incorrect."},
        {126, u"The specified module could not be found."},
        {127, u"The specified procedure could not be found."},
        {145, u"The directory is not empty."},
        {161, u"The specified path is invalid."},
        {183, u"Cannot create a file when that file already exists."},
        {203, u"The system could not find the environment option that was entered."},
        {234, u"More data is available."},
        {258, u"The wait operation timed out."},
        {259, u"No more data is available."},
        {267, u"The directory name is invalid."},
        {1008, u"An attempt was made to reference a token that does not exist."},
        {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
        {1056, u"An instance of the service is already running."},
        {1060, u"The specified service does not exist as an installed service."},
        {1062, u"The service has not been started."},
        {1072, u"The specified service has been marked for deletion."},
        {1073, u"The specified service already exists."},
        {1300, u"Not all privileges or groups referenced are assigned to the caller."},
        {1400, u"Invalid window handle."},
        {1444, u"Invalid thread identifier."},
        {1460, u"This operation returned because the timeout period expired."},
        {1603, u"Fatal error during installation."},
        {1605, u"This action is only valid for products that are currently installed."},
        {1630, u"Data of this type is not supported."},
        {1815, u"The specified resource language ID cannot be found in the image file."},
        {3010, u"The requested operation is successful. Changes will not be effective until the system is rebooted."},
        {15100, u"The resource loader failed to find MUI file."},
    };
    return texts;
}

// The message table of "NTDLL.DLL": status texts.
const std::map<DWORD, const char16_t*>& ntdllMessages() {
    // The placeholders in these texts reach the caller as they stand, because FormatMessageW
    // ignores its arguments and inserts nothing.
    static const std::map<DWORD, const char16_t*> texts = {
        {0x00000000, u"STATUS_SUCCESS"},
        {0xC0000005, u"The instruction at 0x%p referenced memory at 0x%p. The memory could not be %s."},
        {0xC0000022, u"{Access Denied}\r\nA process has requested access to an object, but has not been granted those access rights."},
        {0xC0000034, u"Object Name not found."},
        {0xC000009A, u"Insufficient system resources exist to complete the API."},
    };
    return texts;
}

}  // namespace

// Zero means the host has not been asked yet. Two threads may both find zero, but they then store
// the same id, so relaxed ordering without a lock is enough.
DWORD wsi::currentProcessId() {
    DWORD id = processId.load(std::memory_order_relaxed);
    if (id == 0) {
        id = static_cast<DWORD>(::getpid());
        processId.store(id, std::memory_order_relaxed);
    }
    return id;
}

DWORD GetLastError() { return lastError; }
// The code belongs to the calling thread. Successful calls in this group do not reset it, so it
// means something only after a call has reported failure.
void SetLastError(DWORD code) { lastError = code; }

// The order matters: pseudo handles are not in the handle table and would be refused there, and
// fault files have a close of their own. Only what remains goes to the table, where an unknown or
// already closed handle gives ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle) {
    if (handle == GetCurrentProcess() || handle == GetCurrentThread()) return TRUE;
    if (wsi::isFaultFile(handle)) return wsi::faultCloseFile(handle);
    if (!wsi::closeHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The pseudo handles are the constants -1 and -2. They cannot collide with table handles, which
// insertHandle gives out as multiples of four from 0x100 upwards.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }
DWORD GetCurrentProcessId() { return wsi::currentProcessId(); }
DWORD GetCurrentThreadId() { return wsi::currentThreadId(); }

// Picks a message table, checks the language, looks the id up and then either copies the text into
// the caller's buffer or allocates one. The result is the length without the terminator, and 0
// means failure with the last error set.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, va_list* arguments) {
    (void)arguments;
    const std::map<DWORD, const char16_t*>* table = nullptr;
    // Only the handle of ntdll.dll selects the status texts. Any other module falls through to the
    // system table if that flag is set too. Once ntdll's table is chosen, an id missing there is
    // not looked up in the system table.
    if ((flags & FORMAT_MESSAGE_FROM_HMODULE) != 0 && source != nullptr &&
        source == GetModuleHandleW(u"ntdll.dll")) {
        table = &ntdllMessages();
    } else if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0) {
        table = &systemMessages();
    }
    if (table == nullptr || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Only English texts are installed; a neutral or default language finds them.
    if (languageId != 0 && languageId != 0x0409 && languageId != 0x0400 && languageId != 0x0800) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    auto it = table->find(messageId);
    if (it == table->end()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::u16string text = it->second;
    // The line break is left out only when all bits of the width mask are set. Otherwise it counts
    // in the result: code 5 gives 17 characters plus 2, so 19 is returned and a buffer of 20 units
    // is needed.
    if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != FORMAT_MESSAGE_MAX_WIDTH_MASK) text += u"\r\n";
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // With the allocate flag, size is the smallest number of units to allocate, not a limit.
        // The block grows to hold the text and its terminator.
        const DWORD units = std::max<DWORD>(static_cast<DWORD>(text.size() + 1), size);
        // In this mode buffer is really the address of a pointer, which receives the block. The
        // caller owns the block and releases it with LocalFree.
        auto* block = static_cast<WCHAR*>(LocalAlloc(LPTR, units * sizeof(WCHAR)));
        if (block == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    // The terminator must fit as well. On failure the caller's buffer is left unwritten.
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(text.size());
}

// The result has two meanings. For the value "C:\Temp" a buffer of 8 or more units is filled and 7
// is returned; a smaller or null one stays untouched and 8, the size needed with terminator, is
// returned. Callers tell them apart by comparing the result with size.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The stand-in's own settings are no Windows variables.
    const auto value = wsi::isControlName(wsi::toUtf8(name)) ? std::nullopt : wsi::windowsVariable(name);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::u16string& wide = *value;
    if (buffer == nullptr || size < wide.size() + 1) return static_cast<DWORD>(wide.size() + 1);
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(wide.size());
}

namespace {

// The system variables every Windows process has, for the machine's layout and the process's
// bitness: a variable that this kind of process does not have is none.
std::optional<std::u16string> systemVariable(std::u16string_view name) {
    using Folder = wsi::Machine::ProgramFolder;
    static const std::pair<const char16_t*, const char16_t*> kFixed[] = {
        {u"SYSTEMDRIVE", u"C:"},
        {u"SYSTEMROOT", u"C:\\Windows"},
        {u"WINDIR", u"C:\\Windows"},
        {u"PROGRAMDATA", u"C:\\ProgramData"},
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
    };
    static const std::pair<const char16_t*, Folder> kPrograms[] = {
        {u"PROGRAMFILES", Folder::ProgramFiles},
        {u"PROGRAMFILES(X86)", Folder::ProgramFilesX86},
        {u"PROGRAMW6432", Folder::ProgramW6432},
        {u"COMMONPROGRAMFILES", Folder::CommonFiles},
        {u"COMMONPROGRAMFILES(X86)", Folder::CommonFilesX86},
        {u"COMMONPROGRAMW6432", Folder::CommonW6432},
    };
    // Variable names ignore case, and the tables are in capitals. Only a to z are folded, so the
    // result does not depend on the locale.
    std::u16string upper(name);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    for (const auto& [known, value] : kFixed)
        if (upper == known) return std::u16string(value);
    for (const auto& [known, folder] : kPrograms) {
        if (upper != known) continue;
        std::u16string value = wsi::machine().programFolder(folder);
        // An empty folder means this kind of process lacks the variable, as with PROGRAMW6432 on
        // an x86 machine. Returning no value leaves the "%NAME%" text unexpanded, where an empty
        // string would erase it.
        if (value.empty()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

// Replaces each "%NAME%" that has a value and leaves other text alone. Replacements are not
// scanned again, so a percent sign inside a value starts no further expansion.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
    if (source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string_view text(source);
    std::u16string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(u'%', at);
        // If no opening sign was found, close takes over npos, so one test below covers both a
        // text without signs and a last sign without a partner. The rest is then copied as it is.
        const size_t close = open == std::u16string_view::npos ? open : text.find(u'%', open + 1);
        if (close == std::u16string_view::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::u16string name(text.substr(open + 1, close - open - 1));
        std::optional<std::u16string> value;
        if (!name.empty()) {
            WCHAR buffer[1024] = {};
            const DWORD length = GetEnvironmentVariableW(name.c_str(), buffer, 1024);
            // A length of 1024 or more is the size needed, not a copied value, so the buffer is
            // used only below that. Variables set in the environment win over the built-in system
            // ones.
            if (length > 0 && length < 1024) value = std::u16string(buffer, length);
            else value = systemVariable(name);
        }
        if (value) {
            out += *value;
            at = close + 1;
        } else {
            // Not a variable: the first "%" stays, and the second may open the next one.
            out += u'%';
            // Scanning resumes right after the first sign. With only B set to x, "%A%B%" first
            // emits "%", then reads "A" as plain text and "%B%" as a variable, giving "%Ax".
            at = open + 1;
            // Two signs side by side enclose no name. Both are kept and both are passed over, so
            // "100%%" comes out unchanged.
            if (name.empty()) {
                out += u'%';
                at = close + 1;
            }
        }
    }
    // The size counts the terminator: "%SYSTEMDRIVE%\x" becomes "C:\x" and needs 5. The same
    // number is returned whether or not the text was copied, so callers must compare it with size.
    const DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (destination != nullptr && size >= needed) std::memcpy(destination, out.c_str(), needed * sizeof(WCHAR));
    return needed;
}

// A null value removes the variable, while an empty string is passed on as a value.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string key = wsi::toUtf8(name);
    // An equals sign separates name from value in a host environment entry, so it cannot be part
    // of a name. For a reserved name the refusal is ERROR_ACCESS_DENIED, even if it also contains
    // "=".
    if (wsi::isControlName(key) || key.find('=') != std::string::npos) {
        SetLastError(wsi::isControlName(key) ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return wsi::setWindowsVariable(name, value == nullptr ? std::nullopt : std::optional<std::u16string>(value)) ? TRUE
                                                                                                              : FALSE;
}

// Reports through its return value, an errno number, and leaves the last error to the calls
// beneath it. A null buffer is accepted only with a count of 0, which is the way to ask for the
// size.
int _wgetenv_s(size_t* required, WCHAR* buffer, size_t count, const WCHAR* name) {
    if (required == nullptr || name == nullptr || (buffer == nullptr && count > 0)) return 22;  // EINVAL
    const auto value = wsi::isControlName(wsi::toUtf8(name)) ? std::nullopt : wsi::windowsVariable(name);
    // A missing variable is no error here: the result is 0, and a required size of 0 tells it from
    // an empty value, which needs 1.
    if (!value) {
        *required = 0;
        if (buffer != nullptr && count > 0) buffer[0] = 0;
        return 0;
    }
    const std::u16string& wide = *value;
    *required = wide.size() + 1;
    if (buffer == nullptr) return 0;
    // The required size is already stored, so the caller can allocate that much and call again.
    // The buffer is emptied so that it holds no stale text.
    if (count < wide.size() + 1) {
        if (count > 0) buffer[0] = 0;
        return 34;  // ERANGE
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return 0;
}
