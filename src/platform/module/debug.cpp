// Debugger output, the guarded call (faults as structured exceptions), crash records and
// ending the process.
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "dbghelp.h"
#include "wsi/calendar.h"
#include "wsi/fault.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/modules.h"
#include "wsi/path.h"
#include "excpt.h"

// ---- Debugger output ----

namespace {

void appendDebugText(const std::string& text) {
    const auto folder = wsi::machine().store("debug");
    const std::string file = (folder / "debugger.log").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ::flock(fd, LOCK_EX);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

// Where a thread that cannot be started reports: on standard output with printf, as the
// thread library itself says; the debugger output carries the assertion texts and traces.
// Both are observable on the stand-in (the process's standard output, debug/debugger.log),
// so a test can tell which one a message took.
void OutputDebugStringW(LPCWSTR text) {
    if (text != nullptr) appendDebugText(wsi::toUtf8(text));
}

void OutputDebugStringA(LPCSTR text) {
    if (text != nullptr) appendDebugText(text);
}

BOOL IsDebuggerPresent() { return FALSE; }

// ---- The guarded call ----

namespace {

struct GuardFrame {
    sigjmp_buf jump;
    const std::function<int(EXCEPTION_POINTERS*)>* filter;
    GuardFrame* outer;
    EXCEPTION_RECORD record;
    CONTEXT context;
    EXCEPTION_POINTERS pointers;
};

thread_local GuardFrame* innermost = nullptr;

// Where the thread's stack pointer stood when a fault interrupted it: the fault's filter runs
// on the handler's own stack, and a dump written there takes the thread's stack from here.
thread_local uintptr_t interruptedStackPointer = 0;

uintptr_t stackPointerOf(void* rawContext) {
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    if (context == nullptr) return 0;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context->uc_mcontext.sp);
#else
    return 0;
#endif
}

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// Offers the exception to the guarded calls from the innermost outward; jumps to the
// first that takes it. Returns when none does.
thread_local bool faultFiltersRunning = false;

void offer(const EXCEPTION_RECORD& record, const CONTEXT& context, bool fromFault) {
    for (GuardFrame* frame = innermost; frame != nullptr; frame = frame->outer) {
        frame->record = record;
        frame->context = context;
        frame->pointers.ExceptionRecord = &frame->record;
        frame->pointers.ContextRecord = &frame->context;
        faultFiltersRunning = fromFault;
        const int answer = (*frame->filter)(&frame->pointers);
        faultFiltersRunning = false;
        if (answer == EXCEPTION_EXECUTE_HANDLER) {
            innermost = frame;
            siglongjmp(frame->jump, 1);
        }
    }
}

void onFatalSignal(int signal, siginfo_t* info, void* rawContext) {
    const int savedErrno = errno;
    interruptedStackPointer = stackPointerOf(rawContext);
    EXCEPTION_RECORD record{};
    CONTEXT context{};
    record.ExceptionAddress = info->si_addr;
    switch (signal) {
        case SIGSEGV:
        case SIGBUS:
            record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
            record.NumberParameters = 2;
            record.ExceptionInformation[0] = 0;
            record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
            break;
        case SIGFPE: record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO; break;
        default: record.ExceptionCode = EXCEPTION_ILLEGAL_INSTRUCTION; break;
    }
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    // Unblock the signal: the jump leaves the handler for good.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    offer(record, context, true);
    interruptedStackPointer = 0;
    // Unhandled: the default action ends the process when the fault repeats.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    if (signal != SIGSEGV && signal != SIGBUS && signal != SIGILL && signal != SIGFPE) raise(signal);
    errno = savedErrno;
}

void installHandlers() {
    static bool installed = [] {
        for (int signal : kFatalSignals) {
            struct sigaction action {};
            action.sa_sigaction = onFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    // A stack of its own for the handler, so that a stack overflow can be reported too.
    struct AltStack {
        std::vector<char> memory;
        AltStack() : memory(64 * 1024) {
            stack_t stack{};
            stack.ss_sp = memory.data();
            stack.ss_size = memory.size();
            sigaltstack(&stack, nullptr);
        }
        ~AltStack() {
            stack_t stack{};
            stack.ss_flags = SS_DISABLE;
            sigaltstack(&stack, nullptr);
        }
    };
    thread_local AltStack altStack;
    (void)altStack;
}

}  // namespace

namespace wsi {

bool guardedCall(const std::function<void()>& body, const std::function<int(EXCEPTION_POINTERS*)>& filter,
                 const std::function<void()>& handler) {
    installHandlers();
    prepareFaultForms();
    GuardFrame frame{};
    frame.filter = &filter;
    frame.outer = innermost;
    if (sigsetjmp(frame.jump, 1) != 0) {
        innermost = frame.outer;
        interruptedStackPointer = 0;
        if (handler) handler();
        return false;
    }
    innermost = &frame;
    try {
        body();
    } catch (...) {
        innermost = frame.outer;
        EXCEPTION_RECORD record{};
        record.ExceptionCode = EXCEPTION_CPP_EXCEPTION;
        record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
        CONTEXT context{};
        frame.record = record;
        frame.context = context;
        frame.pointers.ExceptionRecord = &frame.record;
        frame.pointers.ContextRecord = &frame.context;
        if (filter(&frame.pointers) == EXCEPTION_EXECUTE_HANDLER) {
            if (handler) handler();
            return false;
        }
        throw;
    }
    innermost = frame.outer;
    return true;
}

}  // namespace wsi

void RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const ULONG_PTR* arguments) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.ExceptionFlags = flags;
    record.ExceptionAddress = __builtin_return_address(0);
    record.NumberParameters = std::min<DWORD>(argumentCount, EXCEPTION_MAXIMUM_PARAMETERS);
    for (DWORD i = 0; i < record.NumberParameters; ++i) record.ExceptionInformation[i] = arguments[i];
    CONTEXT context{};
    offer(record, context, false);
    std::abort();
}

// TerminateProcess and ExitProcess live with the processes (process/process_api.cpp), which
// keep the full exit code in the process table.

// ---- The forms a fault's filter calls ----

namespace {

// The program's folder, opened once per machine, and its path; published whole and never
// changed afterwards, so that a fault on any thread may read it at any moment.
struct ProgramFolder {
    const ProgramFolder* previous = nullptr;  // kept, for a fault that may still be reading it
    int folder = -1;
    char16_t windowsFolder[1024] = {};
    size_t windowsFolderLength = 0;
    char programUtf8[2048] = {};
};
std::atomic<ProgramFolder*> programFolder{nullptr};
std::atomic<bool> programFolderStale{true};

struct ClockSnapshot {
    bool ready = false;
    int64_t local = 0;        // local time, 100 ns since 1601
    int64_t monotonic = 0;    // host nanoseconds
    double scale = 1.0;       // real time per virtual time
};
thread_local ClockSnapshot clockSnapshot;

// The calling thread's stack: its lowest address and the end above its base. Learnt outside
// faults (finding it may allocate), once per thread.
struct ThreadStack {
    bool known = false;
    uintptr_t low = 0;
    uintptr_t high = 0;
};
thread_local ThreadStack threadStack;

void learnThreadStack() {
    if (threadStack.known) return;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0 && address != nullptr) {
        threadStack.low = reinterpret_cast<uintptr_t>(address);
        threadStack.high = threadStack.low + size;
        threadStack.known = true;
    }
    pthread_attr_destroy(&attributes);
}

int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Folders prepared for appending from a fault's filter, each published whole and never
// changed afterwards; a folder prepared again gets a new record.
struct FaultFolder {
    const FaultFolder* retired = nullptr;  // the record given up before this one
    int folder = -1;
    char16_t windowsFolder[1024] = {};
    size_t windowsFolderLength = 0;
};
constexpr size_t kFaultFolders = 8;
std::atomic<FaultFolder*> faultFolders[kFaultFolders];
// Records given up, kept for a fault that may still be reading them.
const FaultFolder* retiredFaultFolders = nullptr;

void retireFaultFolder(FaultFolder* old) {
    ::close(old->folder);
    old->retired = retiredFaultFolders;
    retiredFaultFolders = old;
}

// A file a fault filter writes: a name of its own until it is closed, unless it is appended to.
struct FaultFile {
    std::atomic<bool> used{false};
    int fd = -1;
    int folder = -1;
    bool wrote = false;
    bool append = false;
    // A link's attributes when the file is the link itself, else 0.
    DWORD linkAttributes = 0;
    // Created with CREATE_NEW: the name is taken only where nothing is, also at the close.
    bool exclusive = false;
    char name[256] = {};
    char temporary[264] = {};
};
FaultFile faultFiles[4];
constexpr uintptr_t kFaultHandleBase = 0x7E570000u;

FaultFile* faultFileOf(HANDLE handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value < kFaultHandleBase || value >= kFaultHandleBase + 4 * 4 || (value - kFaultHandleBase) % 4 != 0) return nullptr;
    FaultFile& file = faultFiles[(value - kFaultHandleBase) / 4];
    return file.used.load() ? &file : nullptr;
}

char16_t upperAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

// UTF-8 of a name, into a buffer of size bytes with its NUL; false when it does not fit.
bool nameToUtf8(const char16_t* name, char* out, size_t size) {
    size_t used = 0;
    for (; *name != 0; ++name) {
        const char16_t unit = *name;
        char bytes[3];
        size_t count;
        if (unit < 0x80) {
            bytes[0] = static_cast<char>(unit);
            count = 1;
        } else if (unit < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (unit >> 6));
            bytes[1] = static_cast<char>(0x80 | (unit & 0x3F));
            count = 2;
        } else {
            bytes[0] = static_cast<char>(0xE0 | (unit >> 12));
            bytes[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (unit & 0x3F));
            count = 3;
        }
        if (used + count + 1 > size) return false;
        for (size_t i = 0; i < count; ++i) out[used++] = bytes[i];
    }
    out[used] = 0;
    return true;
}

void prepareProgramFolder() {
    static std::mutex preparing;
    static bool hooked = false;
    std::lock_guard<std::mutex> guard(preparing);
    if (!hooked) {
        hooked = true;
        wsi::onMachineReload([] { programFolderStale.store(true); });
    }
    if (!programFolderStale.exchange(false)) return;
    auto* prepared = new ProgramFolder;  // lives as long as the process: a fault may read it
    const std::u16string program = wsi::programPath();
    const std::string utf8 = wsi::toUtf8(program);
    if (utf8.size() < sizeof prepared->programUtf8) std::memcpy(prepared->programUtf8, utf8.c_str(), utf8.size() + 1);
    const size_t slash = program.find_last_of(u'\\');
    if (slash != std::u16string::npos && slash < 1024) {
        std::copy_n(program.data(), slash, prepared->windowsFolder);
        prepared->windowsFolderLength = slash;
        if (auto path = wsi::drivePath(program)) prepared->folder = wsi::openParent(*path).release();
    }
    ProgramFolder* old = programFolder.load();
    prepared->previous = old;
    programFolder.store(prepared);
    if (old != nullptr && old->folder >= 0) ::close(old->folder);
}

}  // namespace

namespace wsi {

bool inFaultFilter() { return faultFiltersRunning; }

void prepareFaultForms() {
    if (programFolderStale.load()) prepareProgramFolder();
    FILETIME now;
    FILETIME local;
    GetSystemTimeAsFileTime(&now);
    FileTimeToLocalFileTime(&now, &local);
    clockSnapshot.local = static_cast<int64_t>((static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime);
    clockSnapshot.monotonic = monotonicNow();
    clockSnapshot.scale = clockScale();
    clockSnapshot.ready = true;
    learnThreadStack();
    // The first calls of these may allocate (the thread's id, the unwinder's library).
    (void)GetCurrentThreadId();
    static const bool unwinderLoaded = [] {
        void* frame[1];
        return backtrace(frame, 1) >= 0;
    }();
    (void)unwinderLoaded;
}

void faultLocalTime(SYSTEMTIME* time) {
    *time = SYSTEMTIME{};
    if (!clockSnapshot.ready) return;
    const double scale = clockSnapshot.scale > 0 ? clockSnapshot.scale : 1.0;
    const int64_t elapsed = static_cast<int64_t>(static_cast<double>(monotonicNow() - clockSnapshot.monotonic) / scale / 100.0);
    const int64_t sinceUnix = clockSnapshot.local + elapsed - 116444736000000000LL;  // 100 ns since 1970
    int64_t seconds = sinceUnix / 10000000;
    int64_t rest = sinceUnix % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    int64_t days = seconds / 86400;
    int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    int year;
    int month;
    int day;
    civilFromDays(days, year, month, day);
    time->wYear = static_cast<WORD>(year);
    time->wMonth = static_cast<WORD>(month);
    time->wDay = static_cast<WORD>(day);
    time->wDayOfWeek = static_cast<WORD>(weekdayOfDays(days));
    time->wHour = static_cast<WORD>(secondOfDay / 3600);
    time->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    time->wSecond = static_cast<WORD>(secondOfDay % 60);
    time->wMilliseconds = static_cast<WORD>(rest / 10000);
}

const char* faultProgramPath() {
    const ProgramFolder* folder = programFolder.load();
    return folder != nullptr ? folder->programUtf8 : "";
}

}  // namespace wsi

namespace {

// The name of a file directly in the folder, behind the folder's path and a backslash; null
// for a file elsewhere.
const char16_t* leafIn(const char16_t* windowsFolder, size_t length, LPCWSTR fileName) {
    for (size_t i = 0; i < length; ++i)
        if (fileName[i] == 0 || upperAscii(fileName[i]) != upperAscii(windowsFolder[i])) return nullptr;
    const char16_t* leaf = fileName + length;
    if (*leaf != u'\\') return nullptr;
    ++leaf;
    for (const char16_t* unit = leaf; *unit != 0; ++unit)
        if (*unit == u'\\' || *unit == u'/') return nullptr;
    return leaf;
}

// Takes a free file slot for a file in the folder: appended to under its own name, or created
// afresh under a name of its own until it is closed. With linkItself (FILE_FLAG_OPEN_REPARSE_POINT),
// a link at the name is opened as itself, as Windows opens it, and holds no data; a link to a
// folder, as a folder, only with backupSemantics. With exclusive (CREATE_NEW), an existing name is
// never taken.
HANDLE openFaultFile(int folder, const char16_t* leaf, bool append, bool linkItself = false,
                     bool backupSemantics = false, bool exclusive = false) {
    for (size_t slot = 0; slot < 4; ++slot) {
        FaultFile& file = faultFiles[slot];
        bool expected = false;
        if (!file.used.compare_exchange_strong(expected, true)) continue;
        bool ok = *leaf != 0 && nameToUtf8(leaf, file.name, sizeof file.name);
        struct stat existing {};
        file.linkAttributes = 0;
        struct stat own {};
        if (ok && append && linkItself && ::fstatat(folder, file.name, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(own.st_mode)) {
            // A host link to an absolute path stands for a junction, which always leads to a folder;
            // a relative one is a symbolic link, a folder's when it leads to one.
            char first = 0;
            struct stat target {};
            const bool toFolder = (::readlinkat(folder, file.name, &first, 1) == 1 && first == '/') ||
                                  (::fstatat(folder, file.name, &target, 0) == 0 && S_ISDIR(target.st_mode));
            file.linkAttributes = FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
            file.fd = toFolder && !backupSemantics ? -1 : ::openat(folder, file.name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
            ok = file.fd >= 0;
        } else if (ok && append) {
            file.fd = ::openat(folder, file.name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
            ok = file.fd >= 0;
        } else if (ok && exclusive && ::fstatat(folder, file.name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            // A name that exists, a link or a second name of another file included.
            SetLastError(ERROR_FILE_EXISTS);
            ok = false;
        } else if (ok) {
            size_t length = 0;
            while (file.name[length] != 0) ++length;
            static const char suffix[] = ".part";
            ok = length + sizeof suffix <= sizeof file.temporary;
            if (ok) {
                std::memcpy(file.temporary, file.name, length);
                std::memcpy(file.temporary + length, suffix, sizeof suffix);
                file.fd = ::openat(folder, file.temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
                ok = file.fd >= 0;
            }
        }
        if (!ok) {
            file.used.store(false);
            return INVALID_HANDLE_VALUE;
        }
        file.folder = folder;
        file.wrote = false;
        file.append = append;
        file.exclusive = exclusive;
        return reinterpret_cast<HANDLE>(kFaultHandleBase + slot * 4);
    }
    return INVALID_HANDLE_VALUE;
}

// A file appended to, in the program's folder or a prepared one.
HANDLE faultAppendFile(LPCWSTR fileName, DWORD flagsAndAttributes) {
    int folder = -1;
    const char16_t* leaf = nullptr;
    if (const ProgramFolder* program = programFolder.load(); program != nullptr && program->folder >= 0) {
        leaf = leafIn(program->windowsFolder, program->windowsFolderLength, fileName);
        folder = program->folder;
    }
    for (size_t i = 0; leaf == nullptr && i < kFaultFolders; ++i) {
        const FaultFolder* prepared = faultFolders[i].load();
        if (prepared == nullptr) continue;
        leaf = leafIn(prepared->windowsFolder, prepared->windowsFolderLength, fileName);
        folder = prepared->folder;
    }
    return leaf != nullptr ? openFaultFile(folder, leaf, true, (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0,
                                           (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0)
                           : nullptr;
}

}  // namespace

namespace wsi {

bool prepareFaultFolder(const char16_t* folder) {
    // Recursive: finding the folder may load the machine, which runs the reload hook.
    static std::recursive_mutex preparing;
    static bool hooked = false;
    std::lock_guard<std::recursive_mutex> guard(preparing);
    if (!hooked) {
        hooked = true;
        // The folders belong to the machine: another machine's are not written to.
        wsi::onMachineReload([] {
            std::lock_guard<std::recursive_mutex> guard(preparing);
            for (std::atomic<FaultFolder*>& slot : faultFolders)
                if (FaultFolder* old = slot.exchange(nullptr)) retireFaultFolder(old);
        });
    }
    std::u16string_view path = folder != nullptr ? std::u16string_view(folder) : std::u16string_view();
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
    if (path.empty() || path.size() >= 1024) return false;
    // A folder prepared already on this machine stays as it is.
    for (const std::atomic<FaultFolder*>& slot : faultFolders) {
        const FaultFolder* old = slot.load();
        if (old != nullptr && old->windowsFolderLength == path.size() &&
            std::equal(path.begin(), path.end(), old->windowsFolder,
                       [](char16_t a, char16_t b) { return upperAscii(a) == upperAscii(b); }))
            return true;
    }
    const auto drive = wsi::drivePath(path);
    if (!drive) return false;
    const int fd = wsi::openBelow(*drive, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* prepared = new FaultFolder;  // lives as long as the process: a fault may read it
    prepared->folder = fd;
    std::copy(path.begin(), path.end(), prepared->windowsFolder);
    prepared->windowsFolderLength = path.size();
    // A free slot, else the first, whose folder gives way.
    size_t chosen = 0;
    for (size_t i = 0; i < kFaultFolders; ++i) {
        if (faultFolders[i].load() != nullptr) continue;
        chosen = i;
        break;
    }
    if (FaultFolder* old = faultFolders[chosen].exchange(prepared)) retireFaultFolder(old);
    return true;
}

}  // namespace wsi

namespace {

// A file created afresh in the program's folder.
HANDLE createFaultFile(LPCWSTR fileName, bool exclusive) {
    const ProgramFolder* folder = programFolder.load();
    if (folder == nullptr || folder->folder < 0) return nullptr;
    const char16_t* leaf = leafIn(folder->windowsFolder, folder->windowsFolderLength, fileName);
    return leaf != nullptr ? openFaultFile(folder->folder, leaf, false, false, false, exclusive) : nullptr;
}

}  // namespace

namespace wsi {

HANDLE faultCreateFile(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes) {
    if (fileName == nullptr) return nullptr;
    if ((desiredAccess & FILE_APPEND_DATA) != 0 && creationDisposition == OPEN_ALWAYS)
        return faultAppendFile(fileName, flagsAndAttributes);
    return createFaultFile(fileName, creationDisposition == CREATE_NEW);
}

bool isFaultFile(HANDLE handle) { return faultFileOf(handle) != nullptr; }

bool faultFileStat(HANDLE handle, struct stat& st, DWORD& linkAttributes) {
    const FaultFile* file = faultFileOf(handle);
    if (file == nullptr || ::fstat(file->fd, &st) != 0) return false;
    linkAttributes = file->linkAttributes;
    return true;
}

int faultFileDescriptor(HANDLE handle) {
    FaultFile* file = faultFileOf(handle);
    if (file == nullptr) return -1;
    file->wrote = true;
    return file->fd;
}

BOOL faultWriteFile(HANDLE handle, const void* buffer, DWORD size, LPDWORD written) {
    FaultFile* file = faultFileOf(handle);
    if (file == nullptr) return FALSE;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        file->wrote = true;
    }
    if (written != nullptr) *written = static_cast<DWORD>(done);
    return done == size ? TRUE : FALSE;
}

BOOL faultCloseFile(HANDLE handle) {
    FaultFile* file = faultFileOf(handle);
    if (file == nullptr) return FALSE;
    ::close(file->fd);
    if (file->append) {
        // Appended to under its own name: nothing to rename.
    } else if (file->wrote && file->exclusive) {
        // A name planted since the create keeps its file; the dump goes.
        if (::renameat2(file->folder, file->temporary, file->folder, file->name, RENAME_NOREPLACE) != 0)
            ::unlinkat(file->folder, file->temporary, 0);
    } else if (file->wrote) {
        ::renameat(file->folder, file->temporary, file->folder, file->name);
    } else {
        ::unlinkat(file->folder, file->temporary, 0);
    }
    file->fd = -1;
    file->used.store(false);
    return TRUE;
}

}  // namespace wsi

// ---- Crash records ----

namespace {

// The record's text in a buffer of its own: written while a fault's filter runs, it must not
// allocate.
struct RecordText {
    char data[8192];
    size_t size = 0;
    void add(const char* text) {
        while (*text != 0 && size + 1 < sizeof data) data[size++] = *text++;
    }
    void addNumber(uint64_t value, unsigned base, int width, bool upper = false) {
        char digits[24];
        int count = 0;
        do {
            const unsigned digit = static_cast<unsigned>(value % base);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : (upper ? 'A' : 'a') + digit - 10);
            value /= base;
        } while (value != 0);
        for (int i = count; i < width; ++i) add("0");
        while (count > 0 && size + 1 < sizeof data) data[size++] = digits[--count];
    }
};

// An address inside a frame below the caller's: the writer's own frames are part of the
// stack a dump holds, as the system's writer captures its own thread where it stands.
__attribute__((noinline)) uintptr_t currentStackPointer() {
    volatile char mark = 0;
    return reinterpret_cast<uintptr_t>(&mark);
}

// Stack bytes as they lie, whatever the frames that own them mark as in use, and whatever
// other threads write there meanwhile: a dump is a picture of memory, not a reader of its data.
__attribute__((noinline, no_sanitize_address, no_sanitize_thread)) void copyRaw(char* to, uintptr_t from,
                                                                              size_t count) {
    const volatile char* source = reinterpret_cast<const volatile char*>(from);
    for (size_t i = 0; i < count; ++i) to[i] = source[i];
}

// What a normal dump holds of the writing thread's memory: its stack, from where its stack
// pointer stands (where the fault interrupted it, inside a fault's filter) up to its base,
// raw, behind a line that gives its size and address. Nothing when the stack is unknown.
bool writeStackMemory(HANDLE file, bool inFault) {
    if (!inFault) learnThreadStack();
    RecordText header;
    header.add("stack memory of the writing thread: ");
    uintptr_t from = currentStackPointer();
    if (from < threadStack.low || from >= threadStack.high) from = inFault ? interruptedStackPointer : 0;
    if (!threadStack.known || from < threadStack.low || from >= threadStack.high) {
        header.add("none\n");
        DWORD written = 0;
        return WriteFile(file, header.data, static_cast<DWORD>(header.size), &written, nullptr) != FALSE;
    }
    from &= ~static_cast<uintptr_t>(15);
    const uintptr_t to = threadStack.high;
    header.addNumber(to - from, 10, 0);
    header.add(" bytes from 0x");
    header.addNumber(from, 16, 0);
    header.add("\n");
    DWORD written = 0;
    if (!WriteFile(file, header.data, static_cast<DWORD>(header.size), &written, nullptr)) return false;
    char chunk[4096];
    for (uintptr_t at = from; at < to;) {
        const size_t count = std::min<uintptr_t>(sizeof chunk, to - at);
        copyRaw(chunk, at, count);
        if (!WriteFile(file, chunk, static_cast<DWORD>(count), &written, nullptr)) return false;
        at += count;
    }
    return true;
}

}  // namespace

BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                       PMINIDUMP_USER_STREAM_INFORMATION userStreamParam,
                       PMINIDUMP_CALLBACK_INFORMATION callbackParam) {
    (void)process;
    (void)userStreamParam;
    (void)callbackParam;
    const bool inFault = wsi::inFaultFilter();
    RecordText text;
    text.add("WSI crash record\nprocess id: ");
    text.addNumber(processId, 10, 0);
    text.add("\nexecutable: ");
    if (inFault) {
        text.add(wsi::faultProgramPath());
    } else {
        text.add(wsi::toUtf8(wsi::programPath()).c_str());
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    text.add("\nlocal time: ");
    text.addNumber(now.wYear, 10, 4);
    text.add("-");
    text.addNumber(now.wMonth, 10, 2);
    text.add("-");
    text.addNumber(now.wDay, 10, 2);
    text.add(" ");
    text.addNumber(now.wHour, 10, 2);
    text.add(":");
    text.addNumber(now.wMinute, 10, 2);
    text.add(":");
    text.addNumber(now.wSecond, 10, 2);
    text.add(".");
    text.addNumber(now.wMilliseconds, 10, 3);
    text.add("\ndump type: ");
    if (static_cast<int>(dumpType) < 0) text.add("-");
    text.addNumber(static_cast<uint64_t>(std::abs(static_cast<int64_t>(dumpType))), 10, 0);
    text.add("\nthread id: ");
    text.addNumber(exceptionParam != nullptr ? exceptionParam->ThreadId : GetCurrentThreadId(), 10, 0);
    text.add("\n");
    if (exceptionParam != nullptr && exceptionParam->ExceptionPointers != nullptr &&
        exceptionParam->ExceptionPointers->ExceptionRecord != nullptr) {
        const EXCEPTION_RECORD& r = *exceptionParam->ExceptionPointers->ExceptionRecord;
        text.add("exception code: 0x");
        text.addNumber(r.ExceptionCode, 16, 8, true);
        text.add("\nexception address: ");
        if (r.ExceptionAddress == nullptr) {
            text.add("(nil)");
        } else {
            text.add("0x");
            text.addNumber(reinterpret_cast<uintptr_t>(r.ExceptionAddress), 16, 0);
        }
        text.add("\n");
        for (DWORD i = 0; i < r.NumberParameters && i < EXCEPTION_MAXIMUM_PARAMETERS; ++i) {
            text.add("parameter ");
            text.addNumber(i, 10, 0);
            text.add(": 0x");
            text.addNumber(r.ExceptionInformation[i], 16, 0);
            text.add("\n");
        }
    } else {
        text.add("exception: none\n");
    }
    text.add("backtrace of the writing thread:\n");
    DWORD written = 0;
    if (!WriteFile(file, text.data, static_cast<DWORD>(text.size), &written, nullptr)) return FALSE;
    void* frames[64];
    const int count = backtrace(frames, 64);
    if (wsi::isFaultFile(file)) {
        // Symbol names straight to the file: the text form of backtrace_symbols allocates.
        backtrace_symbols_fd(frames, count, wsi::faultFileDescriptor(file));
    } else if (inFault) {
        // A file of the ordinary kind takes the frames' addresses alone.
        RecordText addresses;
        for (int i = 0; i < count; ++i) {
            addresses.add("  0x");
            addresses.addNumber(reinterpret_cast<uintptr_t>(frames[i]), 16, 0);
            addresses.add("\n");
        }
        WriteFile(file, addresses.data, static_cast<DWORD>(addresses.size), &written, nullptr);
    } else if (char** symbols = backtrace_symbols(frames, count)) {
        std::string lines;
        for (int i = 0; i < count; ++i) lines += std::string("  ") + symbols[i] + "\n";
        std::free(symbols);
        WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    }
    return writeStackMemory(file, inFault) ? TRUE : FALSE;
}
