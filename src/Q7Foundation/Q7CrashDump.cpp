#include "Q7Foundation/Q7CrashDump.h"

#include <windows.h>
#include <dbghelp.h>

#include <atomic>
#include <cstdlib>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Time.h"

namespace Morv {

namespace {

std::atomic<uint32_t> dumpSequence{0};
thread_local uint32_t dumpsWithExceptionOnThisThread = 0;

}  // namespace

bool writeCrashDump(_EXCEPTION_POINTERS* exceptionPointers, const Q7String& name) {
    if (exceptionPointers != nullptr) {
        if (dumpsWithExceptionOnThisThread >= 4) return true;
        ++dumpsWithExceptionOnThisThread;
    }
    HMODULE library = LoadLibraryW(u"dbghelp.dll");
    if (library == nullptr) return true;
    const Q7Time now;
    const Q7String executable = modulePath(false);
    const uint32_t sequence = dumpSequence.fetch_add(1);
    const Q7String fileName = withFormat(u"%@.%@.%04d%02d%02d%02d%02d%02d_%u.dmp", &executable, &name, now.year(),
                                         now.month(), now.day(), now.hour(), now.minute(), now.second(), sequence);
    HANDLE file = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        auto write = reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(library, "MiniDumpWriteDump"));
        if (write != nullptr) {
            MINIDUMP_EXCEPTION_INFORMATION info = {};
            info.ThreadId = GetCurrentThreadId();
            info.ExceptionPointers = exceptionPointers;
            info.ClientPointers = FALSE;
            write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                  exceptionPointers != nullptr ? &info : nullptr, nullptr, nullptr);
        }
        CloseHandle(file);
    }
    FreeLibrary(library);
    return true;
}

void abortAfterFatalError() {
    try {
        FileLog::drainAllBeforeFatalExit();
    } catch (...) {
        // The process ends all the same.
    }
    std::abort();
}

bool writeCrashDumpNamed(_EXCEPTION_POINTERS* exceptionPointers, const char16_t* name) {
    Q7String usable(name != nullptr ? name : u"");
    for (char16_t& unit : usable.str()) {
        switch (unit) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            unit = u'_';
            break;
        default:
            break;
        }
    }
    return writeCrashDump(exceptionPointers, usable);
}

}  // namespace Morv
