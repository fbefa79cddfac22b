// The machine, the last error, handles, system messages and the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>

#include "windows.h"
#include "wsi/kernel.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

using wsi::testkit::MachineBuilder;

TEST(Machine, FreshMachineHasTheDefaults) {
    auto machine = MachineBuilder().build();
    const wsi::Machine& m = wsi::machine();
    // The global machine must be the one just built, which stays current while the local pointer
    // holds it.
    EXPECT_EQ(m.root(), machine->root());
    EXPECT_EQ(m.getInt("windows", "major"), 10);
    EXPECT_TRUE(m.is64BitWindows());
    EXPECT_TRUE(m.isWow64Process());
    EXPECT_TRUE(m.isElevated());
    EXPECT_EQ(m.getInt("user", "session"), 1);
    EXPECT_TRUE(machine->exists(u"C:\\Windows\\System32"));
}

TEST(Machine, KeysMissingFromMachineIniTakeTheirDefaults) {
    auto machine = MachineBuilder().build();
    // Replaces the whole file, so minor and architecture are no longer in it and have to come from
    // the defaults. The new content is read by the reload that follows.
    wsi::writeFileAtomically(machine->root() / "machine.ini", "[windows]\nmajor=6\n");
    wsi::reloadMachine();
    EXPECT_EQ(wsi::machine().getInt("windows", "major"), 6);
    EXPECT_EQ(wsi::machine().getInt("windows", "minor"), 0);
    EXPECT_EQ(wsi::machine().get("system", "architecture"), "x64");
}

// A test changes a setting while another thread of its process still reads settings and the
// local time (a logger, a worker): the reader must go on with the old settings or the new ones,
// never with a machine that has been freed or an environment being rewritten.
TEST(Machine, SettingsChangeWhileAnotherThreadReadsThem) {
    auto machine = MachineBuilder().build();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            // The reference is used for two reads while the main thread may be replacing the
            // settings, so what it refers to has to outlive the change.
            const wsi::Machine& m = wsi::machine();
            const int64_t major = m.getInt("windows", "major");
            // 10 is the value of a fresh machine; the loop below writes only 6 and 10.
            EXPECT_TRUE(major == 6 || major == 10) << major;
            EXPECT_EQ(m.get("system", "architecture"), "x64");
            SYSTEMTIME local{};
            GetLocalTime(&local);
            ++reads;
        }
    });
    for (int i = 0; i < 100; ++i) {
        // Each change waits for the reader to have read since the last one.
        const int seen = reads;
        while (reads == seen) std::this_thread::yield();
        // Even turns write 10 and odd turns 6, so the last turn, 99, leaves the 6 that is checked
        // after the join.
        machine->setIni("windows", "major", i % 2 ? "6" : "10");
    }
    // Has to come before the join, since the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(wsi::machine().getInt("windows", "major"), 6);
}

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    std::thread other([] {
        // A new thread starts with no error, whatever the thread that started it had set.
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    // After the join the other thread has certainly set its own code, so the read below shows
    // whether it leaked over.
    other.join();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A forked child is another process: it answers its own id, also where its parent had asked for
// its own before the fork.
TEST(ProcessId, AForkedChildAnswersItsOwnId) {
    auto machine = MachineBuilder().build();
    const DWORD parent = GetCurrentProcessId();
    EXPECT_EQ(parent, static_cast<DWORD>(::getpid()));
    wsi::testkit::ForkedProgram child(true, [](wsi::testkit::ForkedProgram& self) {
        // The child only reports; the comparing is done in the parent. Both ids travel in one text
        // with a blank between them, such as "4321 4321".
        self.send(std::to_string(GetCurrentProcessId()) + " " + std::to_string(::getpid()));
    });
    ASSERT_TRUE(child.started());
    const std::string answer = child.receive();
    const std::string own = answer.substr(0, answer.find(' '));
    EXPECT_EQ(own, answer.substr(answer.find(' ') + 1));
    EXPECT_NE(own, std::to_string(parent));
    EXPECT_EQ(GetCurrentProcessId(), parent);
}

TEST(Handles, ClosingAnUnknownHandleFails) {
    auto machine = MachineBuilder().build();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(CloseHandle(event));
    // Cleared so that the code read below can only come from the second close.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The current process is a pseudo handle, which can be closed without effect.
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
}

TEST(FormatMessage, SystemTextsEndWithALineBreak) {
    struct Case {
        DWORD code;
        const char16_t* text;
    } cases[] = {
        {2, u"The system cannot find the file specified.\r\n"},
        {5, u"Access is denied.\r\n"},
        {32, u"The process cannot access the file because it is being used by another process.\r\n"},
        {183, u"Cannot create a file when that file already exists.\r\n"},
        {259, u"No more data is available.\r\n"},
    };
    for (const auto& c : cases) {
        WCHAR buffer[256];
        // 0x0409 is US English. Inserts are ignored because no arguments are passed for them.
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code,
                                       0x0409, buffer, 256, nullptr);
        // Built from the returned length, so a wrong count fails as well as a wrong text.
        EXPECT_EQ(std::u16string(buffer, n), c.text) << c.code;
    }
}

TEST(FormatMessage, FailuresSetTheirCodes) {
    WCHAR buffer[8];
    // German (0x0407) is expected to have no system texts, and this is reported ahead of the
    // buffer being too small.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0x0407, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
    // Language 0 finds the text, but "Access is denied." with its line break is 19 units plus the
    // terminator, too many for 8.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    LPWSTR allocated = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is the address of a pointer that receives the
    // block, hence the cast. The width mask drops the line break, which leaves 17 of the 19 units.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, 5, 0, reinterpret_cast<LPWSTR>(&allocated), 0, nullptr),
              17u);
    EXPECT_EQ(std::u16string(allocated), u"Access is denied.");
    // The caller owns the allocated text and gives it back with LocalFree.
    LocalFree(allocated);
}

TEST(Clock, ScaledSleepAdvancesTheTickCountByTheVirtualTime) {
    auto machine = MachineBuilder().clockScale(0.001).build();
    const ULONGLONG before = GetTickCount64();
    Sleep(30000);  // 30 ms of real time
    // Only a lower bound, since a sleep may last longer than asked.
    EXPECT_GE(GetTickCount64() - before, 30000u);
}

// The count starts a minute before the 32-bit wrap; however long a loaded machine takes between
// the reads, the 32-bit count stays the low half of the 64-bit one and starts again from zero.
TEST(Clock, TickCountWrapsAt32Bits) {
    // 0xFFFF15A0 is 2^32 - 60000, so 60000 virtual milliseconds, about 60 ms of real time, reach
    // the wrap.
    auto machine = MachineBuilder().set("clock", "tickStart", "0xFFFF15A0").clockScale(0.001).build();
    EXPECT_GE(GetTickCount64(), 0xFFFF15A0ull);
    // About sixty turns are enough; the limit only keeps a clock that stands still from hanging
    // the test.
    for (int turn = 0; turn < 100000 && GetTickCount64() <= 0xFFFFFFFFull; ++turn) Sleep(1000);
    // The 64-bit count is read first, so the 32-bit one is the later of the two and their
    // difference is the time between the reads.
    const ULONGLONG after64 = GetTickCount64();
    const DWORD after = GetTickCount();
    ASSERT_GT(after64, 0xFFFFFFFFull);
    // Unsigned subtraction gives the time passed: with 0x100000005 and then 7 it is 7 - 5 = 2. The
    // wide bound leaves room for a slow machine, as each real millisecond counts a thousand.
    EXPECT_LT(static_cast<DWORD>(after - static_cast<DWORD>(after64)), 0x10000000u);
    EXPECT_LT(after, 0x80000000u);
}

TEST(Clock, WaitTimeOutsRunOnTheVirtualClock) {
    auto machine = MachineBuilder().clockScale(0.001).build();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const ULONGLONG before = GetTickCount64();
    // Nothing sets the event, so the wait can only end by its time-out, after about 60 ms of real
    // time.
    EXPECT_EQ(WaitForSingleObject(event, 60000), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(GetTickCount64() - before, 60000u);
    CloseHandle(event);
}

TEST(Clock, WallClockCarriesTheMachineOffset) {
    // Puts the machine's clock 365 days behind the host's.
    auto machine = MachineBuilder().wallClockOffsetMs(-86400000LL * 365).build();
    SYSTEMTIME now;
    GetSystemTime(&now);
    const time_t host = time(nullptr);
    struct tm hostUtc {};
    gmtime_r(&host, &hostUtc);
    const int hostYear = hostUtc.tm_year + 1900;
    // Going back 365 days usually lands in the year before. On the last day of a leap year
    // (tm_yday 365) it lands on 1 January of the same year.
    EXPECT_TRUE(now.wYear == hostYear - 1 || (now.wYear == hostYear && hostUtc.tm_yday == 365)) << now.wYear;
    __time64_t crt = _time64(nullptr);
    // The two clocks are read at different moments, so a few seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(crt), static_cast<double>(host - 86400LL * 365), 5.0);
}

TEST(Clock, LocalTimeFollowsTheMachineZone) {
    auto machine = MachineBuilder().timeZone("Europe/Berlin", "W. Europe Standard Time").build();
    TIME_ZONE_INFORMATION zone;
    const DWORD mode = GetTimeZoneInformation(&zone);
    // Which of the two holds depends on the day the test runs.
    EXPECT_TRUE(mode == TIME_ZONE_ID_STANDARD || mode == TIME_ZONE_ID_DAYLIGHT);
    // The bias is in minutes and is what must be added to local time to get UTC, so UTC+1 is -60.
    // The daylight bias comes on top: -120 in summer, UTC+2.
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(zone.DaylightBias, -60);
    EXPECT_EQ(zone.StandardDate.wMonth, 10);
    EXPECT_EQ(zone.StandardDate.wDay, 5);  // the last Sunday
    EXPECT_EQ(zone.StandardDate.wDayOfWeek, 0);
    // Each change is given in the local time in force before it: summer time ends at 3:00 and
    // standard time ends at 2:00.
    EXPECT_EQ(zone.StandardDate.wHour, 3);
    EXPECT_EQ(zone.DaylightDate.wMonth, 3);
    EXPECT_EQ(zone.DaylightDate.wHour, 2);
    EXPECT_EQ(std::u16string(zone.StandardName), u"W. Europe Standard Time");
    // 2024-01-15 12:00 UTC is 13:00 in Berlin.
    __time64_t t = 1705320000;
    struct tm local {};
    ASSERT_EQ(_localtime64_s(&local, &t), 0);
    EXPECT_EQ(local.tm_hour, 13);
}

TEST(Clock, FileTimeAndSystemTimeRoundTrip) {
    // The third field is the day of the week: 29 February 2024 was a Thursday, 4 counted from
    // Sunday as 0.
    SYSTEMTIME s{2024, 2, 4, 29, 23, 59, 58, 999};
    FILETIME f;
    ASSERT_TRUE(SystemTimeToFileTime(&s, &f));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&f, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4);
    EXPECT_EQ(back.wMilliseconds, 999);
    // A FILETIME counts 100 ns steps in two 32-bit halves. The last seven digits, 9990000, are the
    // 999 ms.
    const uint64_t value = (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    EXPECT_EQ(value, 133537247989990000ull);
}

TEST(MulDiv, RoundsAndReportsOverflow) {
    // Halves round away from zero: 5*1/2 gives 3 and -5*1/2 gives -3. A zero divisor and a result
    // beyond 32 bits both give -1.
    struct Case {
        int n, num, den, result;
    } cases[] = {{9, 96, 72, 12}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {10, 3, 4, 8}, {1, 1, 0, -1}, {INT32_MAX, 2, 1, -1}};
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.result) << c.n << "*" << c.num << "/" << c.den;
}

TEST(Memory, ZeroedBlocksAndTheirSize) {
    // LHND asks for a movable, zeroed block, so the result is a handle and LocalLock has to supply
    // the address.
    HLOCAL block = LocalAlloc(LHND, 64);
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<unsigned char*>(LocalLock(block));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(LocalSize(block), 64u);
    LocalUnlock(block);
    // LocalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(LocalFree(block), nullptr);
}
