#include <gtest/gtest.h>

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7CrashDump.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Time.h"
#include "DumpFiles.h"
#include "wsi/testkit.h"

using namespace Morv;
namespace fs = std::filesystem;

namespace {

// Dumps land next to the executable; the test program lies outside the machine, so its
// Windows path, and the dumps beside it, lie in the machine. A death test's re-run child
// keeps the machine of its parent (named in its environment), so the parent sees its dumps.
// Each test removes what it made.
class Q7CrashDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (GTEST_FLAG_GET(internal_run_death_test).empty()) machine = wsi::testkit::MachineBuilder().build();
        removeDumps();
    }
    void TearDown() override { removeDumps(); }

    // Every dump a test makes carries the test's name.
    static std::string tag() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    std::set<std::string> dumps() const { return testing_dumps::dumpFiles(tag()); }
    void removeDumps() const { testing_dumps::removeDumpFiles(tag()); }

    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

EXCEPTION_POINTERS* somePointers() {
    static EXCEPTION_RECORD record = {};
    static EXCEPTION_POINTERS pointers = {&record, nullptr};
    return &pointers;
}

}  // namespace

TEST_F(Q7CrashDumpTest, NameIsMadeUsableAndCarriesTimeAndSequence) {
    const Q7String name16 = Q7String(u"class a:b\\c/d*e?f\"g<h>i|j ") + Q7String(tag().c_str());
    EXPECT_TRUE(writeCrashDumpNamed(nullptr, name16.c_str()));
    const auto names = dumps();
    ASSERT_EQ(names.size(), 1u);
    const std::string name = *names.begin();
    // "<name>.<14 digits>_<process id>_<sequence>.dmp"
    const std::string expectedName = "class a_b_c_d_e_f_g_h_i_j " + tag() + ".";
    ASSERT_EQ(name.substr(0, expectedName.size()), expectedName);
    const std::string rest = name.substr(expectedName.size());
    ASSERT_GE(rest.size(), 14u + 1u + 1u + 1u + 1u + 4u);
    for (size_t i = 0; i < 14; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(rest[i]))) << rest;
    EXPECT_EQ(rest[14], '_');
    const std::string process = "_" + std::to_string(GetCurrentProcessId()) + "_";
    EXPECT_EQ(rest.substr(14, process.size()), process) << rest;
}

TEST_F(Q7CrashDumpTest, SequenceNumbersRiseAndTheWithExceptionLimitIsPerThread) {
    const Q7String name(tag().c_str());
    std::thread([&name] {
        for (int i = 0; i < 5; ++i) writeCrashDumpNamed(somePointers(), name.c_str());
    }).join();
    EXPECT_EQ(dumps().size(), 4u);
    std::thread([&name] { writeCrashDumpNamed(somePointers(), name.c_str()); }).join();
    EXPECT_EQ(dumps().size(), 5u);
    // Dumps without exception information are not limited.
    std::thread([&name] {
        for (int i = 0; i < 6; ++i) writeCrashDumpNamed(nullptr, name.c_str());
    }).join();
    EXPECT_EQ(dumps().size(), 11u);
    std::set<std::string> sequences;
    for (const std::string& name : dumps()) sequences.insert(name.substr(name.rfind('_') + 1));
    EXPECT_EQ(sequences.size(), 11u);
}

// In a fresh process the first dump carries the sequence number 0 and the next one 1, and the
// 14 digits are the local time of the call.
TEST_F(Q7CrashDumpTest, AFreshProcessNumbersItsDumpsFromZeroAfterTheLocalTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Q7String name(tag().c_str());
    const auto stamp = [](const Q7Time& t) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year(), t.month(), t.day(), t.hour(),
                      t.minute(), t.second());
        return std::string(text);
    };
    const std::string first = stamp(Q7Time());
    EXPECT_EXIT(
        {
            writeCrashDumpNamed(nullptr, name.c_str());
            writeCrashDumpNamed(nullptr, name.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string last = stamp(Q7Time());
    std::set<std::string> sequences;
    for (const std::string& file : dumps()) {
        sequences.insert(file.substr(file.rfind('_') + 1));
        const size_t stampAt = file.find('.') + 1;
        ASSERT_GE(file.size(), stampAt + 14);
        const std::string written = file.substr(stampAt, 14);
        EXPECT_LE(first, written);
        EXPECT_LE(written, last);
    }
    EXPECT_EQ(sequences, (std::set<std::string>{"0.dmp", "1.dmp"}));
}

namespace {

// The 14 digits of a dump's name for the local time some seconds from now.
std::string stampFromNow(int seconds) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    const uint64_t value = (static_cast<uint64_t>(file.dwHighDateTime) << 32 | file.dwLowDateTime) +
                           static_cast<uint64_t>(seconds) * 10000000u;
    file.dwLowDateTime = static_cast<DWORD>(value);
    file.dwHighDateTime = static_cast<DWORD>(value >> 32);
    SYSTEMTIME later;
    FileTimeToSystemTime(&file, &later);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", later.wYear, later.wMonth, later.wDay, later.wHour,
                  later.wMinute, later.wSecond);
    return text;
}

// Plants a second name and a link of the user's file at the names the next dumps of this
// process take (the next seconds, count numbers from first on).
void plantAtNextDumpNames(const std::string& name, uint32_t first, uint32_t count, const fs::path& user) {
    const fs::path exe(wsi::testkit::hostPathOf(modulePath().str()));
    for (int seconds = 0; seconds < 3; ++seconds) {
        for (uint32_t sequence = first; sequence < first + count; ++sequence) {
            const fs::path at = exe.parent_path() / (exe.filename().string() + "." + name + "." + stampFromNow(seconds) + "_" +
                                                     std::to_string(GetCurrentProcessId()) + "_" +
                                                     std::to_string(sequence) + ".dmp");
            std::error_code error;
            if (sequence % 2 == 0) fs::create_hard_link(user, at, error);
            else fs::create_symlink(user.filename(), at, error);
        }
    }
}

// The dumps among the names: plain files with one name.
size_t realDumps(const std::set<std::string>& names) {
    const fs::path exe(wsi::testkit::hostPathOf(modulePath().str()));
    size_t count = 0;
    for (const std::string& name : names) {
        const fs::path path = exe.parent_path() / (exe.filename().string() + "." + name);
        if (!fs::is_symlink(path) && fs::hard_link_count(path) == 1) ++count;
    }
    return count;
}

struct NamesPlantedAtTheNextDumpNamesKeepTheirFiles : Q7Object {
    void fault() {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
};

}  // namespace

// A second name or a link of a user's file at the name a dump takes next, on the ordinary and
// on the crash path: the user's file stays as it was and the dump goes to a name of its own.
TEST_F(Q7CrashDumpTest, NamesPlantedAtTheNextDumpNamesKeepTheirFiles) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path exe(wsi::testkit::hostPathOf(modulePath().str()));
    const fs::path user = exe.parent_path() / (tag() + ".user.txt");
    const std::string userText = "the user's own file";
    std::ofstream(user, std::ios::binary) << userText;
    const Q7String name(tag().c_str());
    // The first dump tells the number the next one takes.
    ASSERT_TRUE(writeCrashDumpNamed(nullptr, name.c_str()));
    ASSERT_EQ(dumps().size(), 1u);
    const std::string first = *dumps().begin();
    const uint32_t next = static_cast<uint32_t>(std::stoul(first.substr(first.rfind('_') + 1))) + 1;
    plantAtNextDumpNames(tag(), next, 4, user);
    ASSERT_TRUE(writeCrashDumpNamed(nullptr, name.c_str()));
    EXPECT_EQ(readWholeFile(user), userText);
    EXPECT_EQ(realDumps(dumps()), 2u);
    removeDumps();

    // The crash path, in a child: its own first dump tells its next number.
    const std::string faultName = "class (anonymous namespace)__" + tag();
    const auto nextNumber = [&] {
        writeCrashDumpNamed(nullptr, name.c_str());
        uint32_t highest = 0;
        for (const std::string& dump : dumps())
            highest = std::max<uint32_t>(highest, static_cast<uint32_t>(std::stoul(dump.substr(dump.rfind('_') + 1))));
        return highest + 1;
    };
    EXPECT_DEATH(
        {
            plantAtNextDumpNames(faultName, nextNumber(), 4, user);
            NamesPlantedAtTheNextDumpNamesKeepTheirFiles c;
            c.invokeSafely(&NamesPlantedAtTheNextDumpNamesKeepTheirFiles::fault);
        },
        "");
    EXPECT_EQ(readWholeFile(user), userText);
    // The child's first dump and the one of its fault.
    EXPECT_EQ(realDumps(dumps()), 2u);
    fs::remove(user);
}

TEST_F(Q7CrashDumpTest, AGuardedCallThatThrowsLeavesADumpNamedAfterTheClass) {
    struct AGuardedCallThatThrowsLeavesADumpNamedAfterTheClass : Q7Object {
        void step() { throw Q7Exception(u"Thrower::step()", 1); }
        void handleException(const Q7Exception&) override {}
    };
    // On a thread of its own, so that no earlier dump counts against the thread's limit.
    std::thread([] {
        AGuardedCallThatThrowsLeavesADumpNamedAfterTheClass t;
        EXPECT_FALSE(t.invokeSafely(&AGuardedCallThatThrowsLeavesADumpNamedAfterTheClass::step));
    }).join();
    const auto names = dumps();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->rfind("class Q7CrashDumpTest_", 0), 0u) << *names.begin();
}

TEST_F(Q7CrashDumpTest, AGuardedCallThatReturnsWritesNoDump) {
    struct AGuardedCallThatReturnsWritesNoDump : Q7Object {
        void step() {}
    };
    AGuardedCallThatReturnsWritesNoDump f;
    EXPECT_TRUE(f.invokeSafely(&AGuardedCallThatReturnsWritesNoDump::step));
    EXPECT_TRUE(dumps().empty());
}

TEST_F(Q7CrashDumpTest, AFailedAssertionReportsDumpsAndAborts) {
    EXPECT_DEATH(Q7ASSERT(1 + 1 == 3, u"AFailedAssertionReportsDumpsAndAborts", u"Morv::Sum::check"), "");
    // The child wrote to the debugger output and left its dump.
    const std::string text = "Q7ASSERT(1 + 1 == 3, AFailedAssertionReportsDumpsAndAborts) - Morv::Sum::check (Q7CrashDumpTest.cpp,";
    EXPECT_NE(machine->debugOutput().find(text), std::string::npos) << machine->debugOutput();
    const auto names = dumps();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->rfind(
                  "Q7ASSERT(1 + 1 == 3, AFailedAssertionReportsDumpsAndAborts) - Morv__Sum__check (Q7CrashDumpTest.cpp,", 0),
              0u)
        << *names.begin();
}

namespace {

struct AFaultInAGuardedStepLeavesADumpAndEndsTheProcess : Q7Object {
    void fault() {
        // A page that may not be touched: the write faults.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
};

struct AnEscapedExceptionLeavesADumpAndEndsTheProcess : Q7Object {
    void throwRange() { throw Q7RangeException(u"Crasher::throwRange()", {0, 4, 5}); }
};

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The crash paths run in a child process; the dump it leaves is read here.
TEST_F(Q7CrashDumpTest, AFaultInAGuardedStepLeavesADumpAndEndsTheProcess) {
    EXPECT_DEATH(
        {
            AFaultInAGuardedStepLeavesADumpAndEndsTheProcess c;
            c.invokeSafely(&AFaultInAGuardedStepLeavesADumpAndEndsTheProcess::fault);
        },
        "");
    const auto names = dumps();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->rfind("class (anonymous namespace)__AFaultInAGuardedStepLeavesADumpAndEndsTheProcess.", 0), 0u) << *names.begin();
    const fs::path exe(wsi::testkit::hostPathOf(modulePath().str()));
    const std::string record = readWhole((exe.parent_path() / (exe.filename().string() + "." + *names.begin())).string());
    EXPECT_NE(record.find("exception code: 0xC0000005"), std::string::npos) << record;
}

TEST_F(Q7CrashDumpTest, AnEscapedExceptionLeavesADumpAndEndsTheProcess) {
    EXPECT_DEATH(
        {
            AnEscapedExceptionLeavesADumpAndEndsTheProcess c;
            c.invokeSafely(&AnEscapedExceptionLeavesADumpAndEndsTheProcess::throwRange);
        },
        "");
    EXPECT_EQ(dumps().size(), 1u);
}

namespace {

[[noreturn]] void touchForbiddenPage() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
    std::abort();
}

ssize_t faultingWrite(void*, const char*, size_t) {
    touchForbiddenPage();
}

struct AFaultWhileTheAllocatorIsLockedStillLeavesADump : Q7Object {
    void fault() {
        // The allocator prints its statistics with the lock of its arena held; the stream they
        // go to faults on its first write, so the fault comes while that lock is held and any
        // allocation on the way to the dump would wait for it for ever. (A sanitizer's
        // allocator prints nothing there; the fault then comes right after.)
        cookie_io_functions_t functions{nullptr, faultingWrite, nullptr, nullptr};
        FILE* faulting = fopencookie(nullptr, "w", functions);
        setvbuf(faulting, nullptr, _IONBF, 0);
        stderr = faulting;
        malloc_stats();
        touchForbiddenPage();
    }
};

}  // namespace

TEST_F(Q7CrashDumpTest, AFaultWhileTheAllocatorIsLockedStillLeavesADump) {
    EXPECT_EXIT(
        {
            // A dump writer stuck on the lock would end the child by the alarm instead; the
            // allowance is wide because writing the dump under a sanitizer on a loaded machine
            // can take many seconds, and a deadlock waits for ever however long it is.
            alarm(180);
            // A process that has had a second thread takes the allocator's locks; one that never
            // had one skips them.
            std::thread([] {}).join();
            AFaultWhileTheAllocatorIsLockedStillLeavesADump c;
            c.invokeSafely(&AFaultWhileTheAllocatorIsLockedStillLeavesADump::fault);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const auto names = dumps();
    ASSERT_EQ(names.size(), 1u);
    const fs::path exe(wsi::testkit::hostPathOf(modulePath().str()));
    const std::string record = readWhole((exe.parent_path() / (exe.filename().string() + "." + *names.begin())).string());
    EXPECT_NE(record.find("exception code: 0xC0000005"), std::string::npos) << record;
    EXPECT_NE(record.find("backtrace of the writing thread:"), std::string::npos) << record;
    // Nothing half made stays beside the dumps.
    for (const auto& entry : fs::directory_iterator(exe.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}
