// Debugger output, the guarded call (faults as structured exceptions), crash records and
// ending the process.
#include <execinfo.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dbghelp.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/modules.h"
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

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// Offers the exception to the guarded calls from the innermost outward; jumps to the
// first that takes it. Returns when none does.
void offer(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    for (GuardFrame* frame = innermost; frame != nullptr; frame = frame->outer) {
        frame->record = record;
        frame->context = context;
        frame->pointers.ExceptionRecord = &frame->record;
        frame->pointers.ContextRecord = &frame->context;
        if ((*frame->filter)(&frame->pointers) == EXCEPTION_EXECUTE_HANDLER) {
            innermost = frame;
            siglongjmp(frame->jump, 1);
        }
    }
}

void onFatalSignal(int signal, siginfo_t* info, void* rawContext) {
    (void)rawContext;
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
    offer(record, context);
    // Unhandled: the default action ends the process when the fault repeats.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    if (signal != SIGSEGV && signal != SIGBUS && signal != SIGILL && signal != SIGFPE) raise(signal);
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
    GuardFrame frame{};
    frame.filter = &filter;
    frame.outer = innermost;
    if (sigsetjmp(frame.jump, 1) != 0) {
        innermost = frame.outer;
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
    offer(record, context);
    std::abort();
}

// TerminateProcess and ExitProcess live with the processes (process/process_api.cpp), which
// keep the full exit code in the process table.

// ---- Crash records ----

BOOL MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                       PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                       PMINIDUMP_USER_STREAM_INFORMATION userStreamParam,
                       PMINIDUMP_CALLBACK_INFORMATION callbackParam) {
    (void)process;
    (void)userStreamParam;
    (void)callbackParam;
    char line[512];
    std::string text = "WSI crash record\n";
    std::snprintf(line, sizeof line, "process id: %u\n", processId);
    text += line;
    text += "executable: " + wsi::toUtf8(wsi::programPath()) + "\n";
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::snprintf(line, sizeof line, "local time: %04u-%02u-%02u %02u:%02u:%02u.%03u\n", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    text += line;
    std::snprintf(line, sizeof line, "dump type: %d\n", static_cast<int>(dumpType));
    text += line;
    const DWORD thread = exceptionParam != nullptr ? exceptionParam->ThreadId : GetCurrentThreadId();
    std::snprintf(line, sizeof line, "thread id: %u\n", thread);
    text += line;
    if (exceptionParam != nullptr && exceptionParam->ExceptionPointers != nullptr &&
        exceptionParam->ExceptionPointers->ExceptionRecord != nullptr) {
        const EXCEPTION_RECORD& r = *exceptionParam->ExceptionPointers->ExceptionRecord;
        std::snprintf(line, sizeof line, "exception code: 0x%08X\nexception address: %p\n", r.ExceptionCode,
                      r.ExceptionAddress);
        text += line;
        for (DWORD i = 0; i < r.NumberParameters && i < EXCEPTION_MAXIMUM_PARAMETERS; ++i) {
            std::snprintf(line, sizeof line, "parameter %u: 0x%llx\n", i,
                          static_cast<unsigned long long>(r.ExceptionInformation[i]));
            text += line;
        }
    } else {
        text += "exception: none\n";
    }
    text += "backtrace of the writing thread:\n";
    void* frames[64];
    const int count = backtrace(frames, 64);
    if (char** symbols = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) text += std::string("  ") + symbols[i] + "\n";
        std::free(symbols);
    }
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return FALSE;
    return TRUE;
}
