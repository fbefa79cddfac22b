// Modules, debugger output, crash records and the guarded call.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "dbghelp.h"
#include "windows.h"
#include "wsi/path.h"
#include "excpt.h"
#include "wsi/testkit.h"

using wsi::testkit::MachineBuilder;

TEST(Modules, SystemModulesAreCountedAndUnloaded) {
    auto machine = MachineBuilder().build();
    EXPECT_EQ(GetModuleHandleW(u"DWMAPI.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    HMODULE first = LoadLibraryW(u"DWMAPI.DLL");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryW(u"dwmapi"), first);
    EXPECT_EQ(GetModuleHandleW(u"dwmapi.dll"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"dwmapi.dll"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"dwmapi.dll"), nullptr);
    // ntdll is loaded in every process and stays.
    HMODULE ntdll = GetModuleHandleW(u"ntdll.dll");
    ASSERT_NE(ntdll, nullptr);
    EXPECT_TRUE(FreeLibrary(ntdll));
    EXPECT_EQ(GetModuleHandleW(u"NTDLL.DLL"), ntdll);
    EXPECT_EQ(GetProcAddress(ntdll, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(u"missing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    WCHAR path[MAX_PATH];
    EXPECT_GT(GetModuleFileNameW(ntdll, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\System32\\ntdll.dll");
}

TEST(Modules, ADllLoadsTheHostLibraryOfTheMachinesTable) {
    auto machine = MachineBuilder()
                       .file(u"C:\\Program Files\\MALVO\\zlib1.dll", "")
                       .set("libraries", "ZLIB1.dll", "libz.so.1")
                       .build();
    HMODULE zlib = LoadLibraryW(u"C:\\Program Files\\MALVO\\zlib1.dll");
    ASSERT_NE(zlib, nullptr);
    typedef const char* (*Version)();
    auto version = reinterpret_cast<Version>(GetProcAddress(zlib, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(zlib, path, MAX_PATH);
    EXPECT_EQ(std::u16string(path), u"C:\\Program Files\\MALVO\\zlib1.dll");
    EXPECT_TRUE(FreeLibrary(zlib));
}

TEST(Debug, DebuggerOutputGoesToTheMachinesLog) {
    auto machine = MachineBuilder().build();
    OutputDebugStringW(u"Q7ASSERT(file != nullptr, message) - Morv::Q7FileStream::init (Q7FileStream,14)\n");
    OutputDebugStringA("plain\n");
    EXPECT_EQ(machine->debugOutput(), "Q7ASSERT(file != nullptr, message) - Morv::Q7FileStream::init (Q7FileStream,14)\nplain\n");
}

namespace {

std::string writeDump(EXCEPTION_POINTERS* pointers, const char16_t* path) {
    HMODULE dbghelp = LoadLibraryW(u"dbghelp.dll");
    auto write = reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(dbghelp, "MiniDumpWriteDump"));
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), pointers, FALSE};
    write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, pointers != nullptr ? &info : nullptr, nullptr, nullptr);
    CloseHandle(file);
    FreeLibrary(dbghelp);
    return wsi::readWholeFile(wsi::hostPath(path));
}

}  // namespace

TEST(Debug, AFaultInAGuardedCallIsAStructuredException) {
    auto machine = MachineBuilder().build();
    DWORD code = 0;
    bool handled = false;
    // The filter runs inside the fault's signal handler: it writes into a file opened
    // beforehand and neither allocates nor loads anything there.
    HMODULE dbghelp = LoadLibraryW(u"dbghelp.dll");
    auto write = reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(dbghelp, "MiniDumpWriteDump"));
    HANDLE file = CreateFileW(u"C:\\crash.dmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD thread = GetCurrentThreadId();
    const DWORD process = GetCurrentProcessId();
    const bool completed = wsi::guardedCall(
        [] {
            // A page that may not be touched: the write faults.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        },
        [&](EXCEPTION_POINTERS* pointers) {
            code = pointers->ExceptionRecord->ExceptionCode;
            MINIDUMP_EXCEPTION_INFORMATION info{thread, pointers, FALSE};
            write(GetCurrentProcess(), process, file, MiniDumpNormal, &info, nullptr, nullptr);
            return EXCEPTION_EXECUTE_HANDLER;
        },
        [&] { handled = true; });
    CloseHandle(file);
    FreeLibrary(dbghelp);
    const std::string dump = wsi::readWholeFile(wsi::hostPath(u"C:\\crash.dmp"));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(code, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_NE(dump.find("WSI crash record\n"), std::string::npos);
    EXPECT_NE(dump.find("exception code: 0xC0000005\n"), std::string::npos);
    EXPECT_NE(dump.find("thread id: " + std::to_string(GetCurrentThreadId()) + "\n"), std::string::npos);
    EXPECT_NE(dump.find("backtrace"), std::string::npos);
    // The same thread can fault and recover again.
    EXPECT_FALSE(wsi::guardedCall([] { RaiseException(0xE0000001, 0, 0, nullptr); },
                                  [&](EXCEPTION_POINTERS* p) {
                                      code = p->ExceptionRecord->ExceptionCode;
                                      return EXCEPTION_EXECUTE_HANDLER;
                                  }));
    EXPECT_EQ(code, 0xE0000001u);
}

// A folder prepared beforehand takes appends from a fault's filter: to a file that exists,
// behind its bytes, and to a new one, the folder named in any case.
TEST(Debug, AFaultsFilterAppendsToFilesInAPreparedFolder) {
    auto machine = MachineBuilder().folder(u"C:\\Logs").file(u"C:\\Logs\\a.txt", "old\n").build();
    EXPECT_FALSE(wsi::prepareFaultFolder(u"C:\\Missing"));
    ASSERT_TRUE(wsi::prepareFaultFolder(u"C:\\Logs\\"));
    const auto append = [](const char16_t* name, const char* text) {
        HANDLE file = CreateFileW(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        const bool wrote = file != INVALID_HANDLE_VALUE && WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
        return CloseHandle(file) && wrote;
    };
    bool appended = false;
    EXPECT_FALSE(wsi::guardedCall(
        [] {
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        },
        [&](EXCEPTION_POINTERS*) {
            appended = append(u"C:\\Logs\\a.txt", "new\n") && append(u"c:\\logs\\b.txt", "made\n");
            return EXCEPTION_EXECUTE_HANDLER;
        }));
    EXPECT_TRUE(appended);
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\a.txt"), "old\nnew\n");
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\b.txt"), "made\n");
}

// Asked to open a reparse point as itself, a fault's filter does as Windows does: a link is
// opened as the link, which says so and is never followed; a link to a folder (a junction)
// opens only as a folder is opened. A plain file and a second name of a file open as files,
// their names counted.
TEST(Debug, AFaultsFilterOpensALinkAsItselfWhenAsked) {
    auto machine = MachineBuilder().folder(u"C:\\Logs").folder(u"C:\\Users").file(u"C:\\Users\\doc.txt", "words").build();
    machine->writeFile(u"C:\\Logs\\plain.txt", "plain");
    machine->link(u"C:\\Logs\\link.txt", "../Users/doc.txt");
    machine->link(u"C:\\Logs\\nowhere.txt", "../Users/new.txt");
    machine->link(u"C:\\Logs\\junction.txt", wsi::testkit::TestMachine::driveTarget(u"C:\\Users"));
    ASSERT_EQ(::link(machine->hostPath(u"C:\\Users\\doc.txt").c_str(), machine->hostPath(u"C:\\Logs\\second.txt").c_str()), 0);
    ASSERT_TRUE(wsi::prepareFaultFolder(u"C:\\Logs"));
    const struct Case {
        const char16_t* name;
        DWORD flags;
        bool opens;
        DWORD attributes;  // of those that matter here
        DWORD links;
    } cases[] = {
        {u"C:\\Logs\\link.txt", FILE_FLAG_OPEN_REPARSE_POINT, true, FILE_ATTRIBUTE_REPARSE_POINT, 1},
        {u"C:\\Logs\\nowhere.txt", FILE_FLAG_OPEN_REPARSE_POINT, true, FILE_ATTRIBUTE_REPARSE_POINT, 1},
        {u"C:\\Logs\\junction.txt", FILE_FLAG_OPEN_REPARSE_POINT, false, 0, 0},
        {u"C:\\Logs\\junction.txt", FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, true,
         FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 1},
        {u"C:\\Logs\\plain.txt", FILE_FLAG_OPEN_REPARSE_POINT, true, 0, 1},
        {u"C:\\Logs\\second.txt", FILE_FLAG_OPEN_REPARSE_POINT, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        bool opened = false;
        BY_HANDLE_FILE_INFORMATION information{};
        EXPECT_FALSE(wsi::guardedCall(
            [] {
                void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile int*>(page) = 1;
            },
            [&](EXCEPTION_POINTERS*) {
                const HANDLE file = CreateFileW(c.name, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL | c.flags, nullptr);
                opened = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
                if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
                return EXCEPTION_EXECUTE_HANDLER;
            }));
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
                      c.attributes);
            EXPECT_EQ(information.nNumberOfLinks, c.links);
        }
    }
    // Nothing was made where a link leads, nor written through one.
    EXPECT_EQ(machine->readFile(u"C:\\Users\\doc.txt"), "words");
    EXPECT_FALSE(machine->exists(u"C:\\Users\\new.txt"));
}

TEST(Debug, CppExceptionsReachTheFilterAndGoOnWhenNotTaken) {
    auto machine = MachineBuilder().build();
    DWORD code = 0;
    EXPECT_THROW(wsi::guardedCall([] { throw std::runtime_error("x"); },
                                  [&](EXCEPTION_POINTERS* p) {
                                      code = p->ExceptionRecord->ExceptionCode;
                                      return EXCEPTION_CONTINUE_SEARCH;
                                  }),
                 std::runtime_error);
    EXPECT_EQ(code, EXCEPTION_CPP_EXCEPTION);
    // An inner call that passes the fault on lets the outer one take it.
    int outerSaw = 0;
    EXPECT_FALSE(wsi::guardedCall(
        [] { wsi::guardedCall([] { RaiseException(7, 0, 0, nullptr); }, [](EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }); },
        [&](EXCEPTION_POINTERS* p) {
            outerSaw = static_cast<int>(p->ExceptionRecord->ExceptionCode);
            return EXCEPTION_EXECUTE_HANDLER;
        }));
    EXPECT_EQ(outerSaw, 7);
    EXPECT_TRUE(wsi::guardedCall([] {}, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }));
}

namespace {

// The text (made at run time, on the heap) in a frame of its own, held there while the body
// runs. Nothing in the frame needs undoing: a fault's handler may leave it by a jump.
void withStackMarker(const std::string& text, const std::function<void()>& body) {
    volatile char marker[48];
    for (size_t i = 0; i < sizeof marker; ++i) marker[i] = i < text.size() ? text[i] : 0;
    body();
    for (size_t i = 0; i < sizeof marker; ++i) marker[i] = 0;
}

std::string markerText(const char* tag) {
    static int made = 0;
    return std::string("stack-marker:") + tag + ":" + std::to_string(++made) + ":" + std::to_string(::getpid());
}

// The stack memory behind the record: the size its line gives is what follows it.
std::string stackMemoryOf(const std::string& dump) {
    const std::string line = "stack memory of the writing thread: ";
    const size_t at = dump.find(line);
    if (at == std::string::npos) return "<no line>";
    const size_t end = dump.find('\n', at);
    const size_t size = std::stoull(dump.substr(at + line.size()));
    EXPECT_NE(dump.substr(at, end - at).find(" bytes from 0x"), std::string::npos);
    EXPECT_EQ(dump.size() - end - 1, size);
    return dump.substr(end + 1);
}

}  // namespace

// A normal dump holds the writing thread's stack as it lies, as the system's writer does: a
// value in a live frame of the writer's callers is in it, on the main thread and on another,
// and from a fault's filter the frames the fault interrupted are.
TEST(Debug, ADumpHoldsTheWritingThreadsStack) {
    auto machine = MachineBuilder().build();
    std::string dump;
    std::string text = markerText("main");
    withStackMarker(text, [&] { dump = writeDump(nullptr, u"C:\\stack.dmp"); });
    EXPECT_NE(stackMemoryOf(dump).find(text), std::string::npos);
    text = markerText("thread");
    std::thread([&] { withStackMarker(text, [&] { dump = writeDump(nullptr, u"C:\\thread.dmp"); }); }).join();
    EXPECT_NE(stackMemoryOf(dump).find(text), std::string::npos);

    HMODULE dbghelp = LoadLibraryW(u"dbghelp.dll");
    auto write = reinterpret_cast<MINIDUMPWRITEDUMP>(GetProcAddress(dbghelp, "MiniDumpWriteDump"));
    HANDLE file = CreateFileW(u"C:\\fault.dmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD process = GetCurrentProcessId();
    text = markerText("fault");
    EXPECT_FALSE(wsi::guardedCall(
        [&] {
            withStackMarker(text, [] {
                void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile int*>(page) = 1;
            });
        },
        [&](EXCEPTION_POINTERS* pointers) {
            MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), pointers, FALSE};
            write(GetCurrentProcess(), process, file, MiniDumpNormal, &info, nullptr, nullptr);
            return EXCEPTION_EXECUTE_HANDLER;
        }));
    CloseHandle(file);
    FreeLibrary(dbghelp);
    EXPECT_NE(stackMemoryOf(wsi::readWholeFile(wsi::hostPath(u"C:\\fault.dmp"))).find(text), std::string::npos);
}

TEST(Debug, DumpWithoutExceptionInformation) {
    auto machine = MachineBuilder().build();
    const std::string dump = writeDump(nullptr, u"C:\\assert.dmp");
    EXPECT_NE(dump.find("exception: none\n"), std::string::npos);
}
