#include "Q7Foundation/Q7CrashDump.h"

#include <windows.h>
#include <dbghelp.h>

#include <atomic>
#include <cstdlib>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

namespace {

std::atomic<uint32_t> dumpSequence{0};
thread_local uint32_t dumpsWithExceptionOnThisThread = 0;

constexpr size_t kPathUnits = 1024;

// What a dump needs from the system, taken before it is needed: a fault may stop the thread
// while it holds any lock (the allocator's among them), and the dump is then written from
// the fault's filter without allocating or locking. Each thread has its own.
struct PreparedDump {
    bool ready = false;
    HMODULE library = nullptr;
    MINIDUMPWRITEDUMP write = nullptr;
    char16_t executable[kPathUnits] = {};
    size_t executableLength = 0;
    DWORD threadId = 0;
};
thread_local PreparedDump prepared;

void prepare(PreparedDump& dump) {
    HMODULE library = LoadLibraryW(u"dbghelp.dll");
    if (dump.library != nullptr) FreeLibrary(dump.library);
    dump.library = library;
    dump.write = library != nullptr ? reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(library, "MiniDumpWriteDump"))
                                    : nullptr;
    const DWORD length = GetModuleFileNameW(nullptr, dump.executable, kPathUnits);
    // A path that does not fit leaves no name to write the dump under.
    dump.executableLength = length < kPathUnits - 1 ? length : 0;
    dump.threadId = GetCurrentThreadId();
    dump.ready = true;
}

// The dump's file name, built in place.
class FileName {
public:
    void add(char16_t unit) {
        if (m_length + 1 < kCapacity) m_units[m_length++] = unit;
        else m_overflow = true;
    }
    void add(const char16_t* units, size_t count) {
        for (size_t i = 0; i < count; ++i) add(units[i]);
    }
    // The name with each character a file name cannot hold made "_".
    void addUsable(const char16_t* units, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const char16_t unit = units[i];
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
                add(u'_');
                break;
            default:
                add(unit);
                break;
            }
        }
    }
    void addNumber(uint32_t value, int width) {
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int i = count; i < width; ++i) add(u'0');
        while (count > 0) add(digits[--count]);
    }
    void clear() {
        m_length = 0;
        m_overflow = false;
    }
    const char16_t* c_str() {
        m_units[m_length] = 0;
        return m_units;
    }
    bool overflow() const { return m_overflow; }

private:
    static constexpr size_t kCapacity = 4096;
    char16_t m_units[kCapacity];
    size_t m_length = 0;
    bool m_overflow = false;
};

bool isFault(const _EXCEPTION_POINTERS* pointers) {
    return pointers != nullptr && pointers->ExceptionRecord != nullptr &&
           pointers->ExceptionRecord->ExceptionCode != EXCEPTION_CPP_EXCEPTION;
}

bool writeDump(_EXCEPTION_POINTERS* exceptionPointers, const char16_t* name, size_t nameLength, bool makeUsable) {
    if (exceptionPointers != nullptr) {
        if (dumpsWithExceptionOnThisThread >= 4) return true;
        ++dumpsWithExceptionOnThisThread;
    }
    // A fault's filter runs where the thread stopped, inside the signal's handler: it takes
    // what the thread prepared before its guarded call. Everywhere else (and on a thread that
    // never made a guarded call) the preparation is made afresh.
    const bool fault = isFault(exceptionPointers);
    if (!fault || !prepared.ready) prepare(prepared);
    if (!prepared.ready || prepared.library == nullptr) return true;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The process id keeps processes that fail in the same second apart; the file is created
    // only where no name is (never through a name planted there), else the next number is
    // taken, a few times at most.
    constexpr int attempts = 8;
    FileName fileName;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < attempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        fileName.clear();
        fileName.add(prepared.executable, prepared.executableLength);
        fileName.add(u'.');
        if (makeUsable) fileName.addUsable(name, nameLength);
        else fileName.add(name, nameLength);
        fileName.add(u'.');
        fileName.addNumber(now.wYear, 4);
        fileName.addNumber(now.wMonth, 2);
        fileName.addNumber(now.wDay, 2);
        fileName.addNumber(now.wHour, 2);
        fileName.addNumber(now.wMinute, 2);
        fileName.addNumber(now.wSecond, 2);
        fileName.add(u'_');
        fileName.addNumber(GetCurrentProcessId(), 0);
        fileName.add(u'_');
        fileName.addNumber(dumpSequence.fetch_add(1), 0);
        fileName.add(u".dmp", 4);
        if (prepared.executableLength == 0 || fileName.overflow()) return true;
        file = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file != INVALID_HANDLE_VALUE) {
        BOOL written = FALSE;
        if (prepared.write != nullptr) {
            MINIDUMP_EXCEPTION_INFORMATION info = {};
            info.ThreadId = prepared.threadId;
            info.ExceptionPointers = exceptionPointers;
            info.ClientPointers = FALSE;
            written = prepared.write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                     exceptionPointers != nullptr ? &info : nullptr, nullptr, nullptr);
        }
        CloseHandle(file);
        // A dump that could not be written leaves no empty file behind.
        if (!written && !fault) DeleteFileW(fileName.c_str());
    }
    return true;
}

size_t lengthOf(const char16_t* text) {
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0) ++length;
    return length;
}

}  // namespace

void prepareCrashDumps() {
    if (!prepared.ready) prepare(prepared);
}

bool writeCrashDump(_EXCEPTION_POINTERS* exceptionPointers, const Q7String& name) {
    return writeDump(exceptionPointers, name.str().data(), name.str().size(), false);
}

void writeLogsAfterFault(_EXCEPTION_POINTERS* exceptionPointers) {
    if (isFault(exceptionPointers)) FileLog::drainAllAfterFault();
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
    return writeDump(exceptionPointers, name != nullptr ? name : u"", lengthOf(name), true);
}

}  // namespace Morv
