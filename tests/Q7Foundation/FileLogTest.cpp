#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7ThreadManager.h"
#include "Q7Foundation/Q7Time.h"
#include "DumpFiles.h"
#include "Q7ThreadTestSupport.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

using namespace Morv;
using Morv::testing::waitUntil;

namespace {

// The log with a count of the writer's turns, and a way to hold the writer inside a request.
class TestLog : public FileLog {
public:
    // A writer held in a request is let go, and has left the request, before this part goes;
    // stopping is the log's own business.
    ~TestLog() override {
        release();
        waitUntil([&] { return !m_holding.load(); });
    }

    // Returns once the writer has taken every line queued before the call.
    bool settle() {
        const uint64_t start = writerTurns();
        // The turn under way may have begun before the call; the one after it has not.
        return waitUntil([&] {
            wakeUp();
            return writerTurns() >= start + 2;
        });
    }
    // Keeps the writer busy in a request until release.
    bool hold() {
        m_held = true;
        dispatchRequest(1, Q7Invocation(Q7String(u"log"), Q7String(u"hold")), nullptr);
        return waitUntil([&] {
            wakeUp();
            return m_holding.load();
        });
    }
    void release() { m_held = false; }
    bool stopRequested() const { return writer().stopRequested(); }
    // Whether a signal for the writer is pending; takes it.
    bool writerSignalled() { return queueCondition().wait(1); }

    bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
        m_holding = true;
        while (m_held) Sleep(1);
        m_holding = false;
        return true;
    }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_holding{false};
};

std::u16string u16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string dateOf(const Q7Time& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", time.year(), time.month(), time.day());
    return text;
}

std::u16string logFile(const std::string& folder, const std::string& name, const std::string& date) {
    return u16(folder + "\\" + name + "_log_" + date + ".txt");
}

// The texts of the lines of a log file, each checked for its form "[time]text" CR LF.
std::vector<std::string> linesOf(const std::string& content) {
    static const std::regex form(R"(\[(\d{4})-(\d\d)-(\d\d) \d\d:\d\d:\d\d\.\d{3}\](.*))");
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF: " << content.substr(start);
        if (end == std::string::npos) break;
        const std::string line = content.substr(start, end - start);
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, form)) << line;
        if (!match.empty()) texts.push_back(match[4]);
        start = end + 2;
    }
    return texts;
}

// Runs the body in a forked child, where a file-size limit can stand in for a full disk (SIGXFSZ
// is ignored: a write beyond the limit fails instead of ending the process), and gives back the
// counts the body reports; empty when the child fails (its exit code says where).
std::vector<uint64_t> countsFromChild(size_t count, const std::function<int(uint64_t* counts)>& body) {
    const ssize_t bytes = static_cast<ssize_t>(count * sizeof(uint64_t));
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t child = wsi::testkit::forkAlone();
    if (child < 0) return {};
    if (child == 0) {
        ::close(report[0]);
        alarm(30);
        ::signal(SIGXFSZ, SIG_IGN);
        std::vector<uint64_t> counts(count);
        const int failure = body(counts.data());
        if (failure != 0) _exit(failure);
        _exit(::write(report[1], counts.data(), static_cast<size_t>(bytes)) == bytes ? 0 : 1);
    }
    ::close(report[1]);
    std::vector<uint64_t> counts(count);
    const ssize_t got = ::read(report[0], counts.data(), static_cast<size_t>(bytes));
    ::close(report[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != bytes) {
        ADD_FAILURE() << "the child ended with status " << status;
        return {};
    }
    return counts;
}

// The first line of a fresh file beside a day's file left alone.
std::string leftAloneNotice(const std::u16string& dayFile) {
    return "The day's file " + std::string(dayFile.begin(), dayFile.end()) +
           " is not a plain file of its own (it is a link, a folder, or a file with other names too): it is left "
           "alone, and the log goes on in this file";
}

class FileLogTest : public ::testing::Test {
protected:
    void SetUp() override { machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").build(); }
    std::string today() const { return dateOf(Q7Time()); }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

}  // namespace

// The day's file named in full, on a clock set to noon of 7 March 2025.
TEST_F(FileLogTest, TheDaysFileIsNamedAfterTheLogAndTheDate) {
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    machine.reset();
    machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").wallClockOffsetMs(1741348800000LL - nowMs).build();
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"uninstall"), 5));
    log.print(Q7String(u"march"));
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(u"C:\\Logs\\uninstall_log_20250307.txt")), std::vector<std::string>{"march"});
}

TEST_F(FileLogTest, LinesAreStampedWithTheLocalTimeAndWrittenAsUtf8WithCrLf) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"uninstall"), 5));
    const Q7String greeting(u"Gr\u00FC\u00DFe \u20AC");
    EXPECT_TRUE(log.print(Q7String(u"hello")));
    log.printf(u"%d files, %@", 3, &greeting);
    const std::string date = today();
    log.stop();

    const std::u16string path = logFile("C:\\Logs", "uninstall", date);
    ASSERT_TRUE(machine->exists(path));
    const std::string content = machine->readFile(path);
    EXPECT_EQ(linesOf(content), (std::vector<std::string>{"hello", "3 files, Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"}));
    // The stamp is the local time's text form, whose date is the file's.
    EXPECT_EQ(content.substr(0, 12), "[" + date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) + " ");
}

// Each line's bytes after its stamp, exactly: every unit encoded by itself (a surrogate pair
// as two three-byte sequences), every line feed written as CR LF, the text ending at its first
// NUL, then CR LF. Long lines and lines with many wide units take the same form.
TEST_F(FileLogTest, EachLineIsWrittenAsItsUtf8FormUpToTheFirstNulWithCrLfForEveryLineFeed) {
    std::u16string longText;
    std::string longBytes;
    for (int n = 0; n < 700; ++n) {
        longText += u"x\u00E9\u20AC\n";
        longBytes += "x\xC3\xA9\xE2\x82\xAC\r\n";
    }
    const struct Case {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"plain", "plain\r\n"},
        {u"", "\r\n"},
        {u"two\nlines", "two\r\nlines\r\n"},
        {u"\n", "\r\n\r\n"},
        {u"crlf\r\ninside", "crlf\r\r\ninside\r\n"},
        {u"ends in\n", "ends in\r\n\r\n"},
        {std::u16string(u"before\0after\nmore", 17), "before\r\n"},
        {std::u16string(u"\0", 1), "\r\n"},
        {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\r\n"},
        {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80\r\n"},
        {std::u16string(1, char16_t(0xDC00)) + u"lone", "\xED\xB0\x80lone\r\n"},
        {longText, longBytes + "\r\n"},
        {std::u16string(400, u'\u4E2D'), [] {
             std::string s;
             for (int n = 0; n < 400; ++n) s += "\xE4\xB8\xAD";
             return s + "\r\n";
         }()},
    };
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"bytes"), 5));
    for (const Case& c : cases) EXPECT_TRUE(log.print(Q7String(c.text)));
    const std::string date = today();
    log.stop();

    const std::string content = machine->readFile(logFile("C:\\Logs", "bytes", date));
    static const std::regex stamp(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\])");
    size_t at = 0;
    for (const Case& c : cases) {
        ASSERT_LE(at + 25 + c.bytes.size(), content.size());
        EXPECT_TRUE(std::regex_match(content.substr(at, 25), stamp)) << content.substr(at, 25);
        EXPECT_EQ(content.substr(at + 25, c.bytes.size()), c.bytes) << c.bytes.substr(0, 40);
        at += 25 + c.bytes.size();
    }
    EXPECT_EQ(at, content.size());
}

TEST_F(FileLogTest, AStoppedLogTakesNoLines) {
    TestLog log;
    EXPECT_FALSE(log.print(Q7String(u"early")));
    log.printf(u"early %d", 1);
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 5));
    // Started already: the second start changes nothing.
    EXPECT_TRUE(log.start(Q7String(u"C:\\Other"), Q7String(u"other"), 0));
    EXPECT_TRUE(log.print(Q7String(u"kept")));
    log.stop();
    EXPECT_FALSE(log.print(Q7String(u"late")));
    log.printf(u"late %d", 2);
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "app", today()))), std::vector<std::string>{"kept"});
}

// A subclass that does not stop the log itself, like an application's install log: it is
// destroyed while the writer runs, and the writer must neither call into it nor race with its
// destruction (the thread sanitizer build checks the latter). The destructor still writes out
// the queued lines.
TEST_F(FileLogTest, ASubclassIsDestroyedWhileTheWriterRuns) {
    class InstallLog : public FileLog {
    public:
        ~InstallLog() override { closing = u"closing"; }
        std::u16string closing;
    };
    for (int round = 0; round < 5; ++round) {
        auto log = std::make_unique<InstallLog>();
        ASSERT_TRUE(log->start(Q7String(u"C:\\Logs"), Q7String(u"uninstall"), 5));
        for (int n = 0; n < 20; ++n) log->printf(u"round %d line %d", round, n);
        log->wakeUp();
        log.reset();
    }
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "uninstall", today()))).size(), 100u);
}

TEST_F(FileLogTest, TheWriterIsALooperNamedFileLog) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 5));
    // The writer has its id before the thread manager lists it.
    ASSERT_TRUE(waitUntil([&] {
        return log.writer().threadId() != 0 &&
               Q7ThreadManager::defaultManager()->toString().find(log.toString()) != Q7String::npos;
    }));
    EXPECT_EQ(log.toString(), withFormat(u"\"FileLog\"(%u)", log.writer().threadId()));
    EXPECT_NE(Q7ThreadManager::defaultManager()->toString().find(log.toString()), Q7String::npos);
    log.stop();
    EXPECT_FALSE(log.writer().isRunning());
    // Stopped logs start again, with another folder and name.
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"second"), 5));
    log.print(Q7String(u"again"));
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "second", today()))), std::vector<std::string>{"again"});
}

TEST_F(FileLogTest, ManyWritersLoseNoLineAndTearNone) {
    constexpr int writers = 8;
    constexpr int perWriter = 1000;
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"busy"), 5));
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&log, w] {
            for (int n = 0; n < perWriter; ++n)
                log.printf(u"writer %d line %d %@", w, n, &static_cast<const Q7String&>(Q7String(u"padding to make the line longer")));
        });
    }
    for (std::thread& t : threads) t.join();
    const std::string date = today();
    log.stop();

    const std::vector<std::string> texts = linesOf(machine->readFile(logFile("C:\\Logs", "busy", date)));
    ASSERT_EQ(texts.size(), static_cast<size_t>(writers * perWriter));
    std::map<int, int> next;
    for (const std::string& text : texts) {
        int w = -1, n = -1;
        char tail[64] = {};
        ASSERT_EQ(std::sscanf(text.c_str(), "writer %d line %d %63[^\n]", &w, &n, tail), 3) << text;
        EXPECT_STREQ(tail, "padding to make the line longer");
        // Each writer's lines arrive in the order it wrote them, each exactly once.
        EXPECT_EQ(n, next[w]) << text;
        next[w] = n + 1;
    }
    for (int w = 0; w < writers; ++w) EXPECT_EQ(next[w], perWriter);
}

namespace {

// Runs act(0) ... act(count - 1) on threads of their own, all let go at once, and joins them.
// A thread that does not finish within the bound (a stop that never returns) fails the test
// and ends the process: it cannot be joined, nor left running over the test's objects.
void together(int count, const std::function<void(int)>& act) {
    std::atomic<int> ready{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < count) std::this_thread::yield();
            act(i);
            ++done;
        });
    if (!waitUntil([&] { return done.load() == count; })) {
        ADD_FAILURE() << "a thread did not finish";
        std::fflush(nullptr);
        std::abort();
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace

// Threads print while the owner stops the log, round after round with one log: every line a
// print took is in the file of the start it was taken under (none lost, none left for the
// next start), and a printer's refused lines come after its last taken one. Two stops at once,
// or two starts, act once: the second stop finds the log stopped, the second start finds it
// started, with the first one's folder and name.
TEST_F(FileLogTest, ALinePrintedWhileTheLogStopsIsWrittenOrRefused) {
    const struct Case {
        const char* name;
        int starters;
        int stoppers;
    } cases[] = {
        {"one", 1, 1},
        {"stops", 1, 2},
        {"starts", 2, 1},
    };
    constexpr int rounds = 40;
    constexpr int printers = 3;
    TestLog log;
    for (const Case& c : cases) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            const auto fileOf = [&](int starter) {
                return logFile("C:\\Logs", c.name + std::to_string(round) + "_" + std::to_string(starter), today());
            };
            together(c.starters, [&](int starter) {
                const std::u16string file = fileOf(starter);
                const std::u16string name = file.substr(8, file.find(u"_log_") - 8);
                EXPECT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(name), 5));
            });
            std::atomic<int> taken[printers] = {};
            together(printers + c.stoppers, [&](int i) {
                if (i < printers) {
                    while (log.printf(u"round %d printer %d line %d", round, i, taken[i].load())) ++taken[i];
                    return;
                }
                // Stopped once every printer has had a line taken.
                EXPECT_TRUE(waitUntil([&] {
                    for (const std::atomic<int>& count : taken)
                        if (count.load() == 0) return false;
                    return true;
                }));
                log.stop();
            });
            ASSERT_FALSE(log.isStarted());
            std::vector<std::string> texts;
            int files = 0;
            for (int starter = 0; starter < c.starters; ++starter) {
                if (!machine->exists(fileOf(starter))) continue;
                ++files;
                texts = linesOf(machine->readFile(fileOf(starter)));
            }
            ASSERT_EQ(files, 1);
            std::vector<std::string> expected;
            for (int printer = 0; printer < printers; ++printer)
                for (int line = 0; line < taken[printer].load(); ++line)
                    expected.push_back("round " + std::to_string(round) + " printer " + std::to_string(printer) +
                                       " line " + std::to_string(line));
            std::sort(texts.begin(), texts.end());
            std::sort(expected.begin(), expected.end());
            // The first line that differs, not thousands.
            const auto differ = std::mismatch(texts.begin(), texts.end(), expected.begin(), expected.end());
            ASSERT_TRUE(differ.first == texts.end() && differ.second == expected.end())
                << texts.size() << " lines written, " << expected.size() << " taken; written "
                << (differ.first != texts.end() ? *differ.first : "nothing") << ", taken "
                << (differ.second != expected.end() ? *differ.second : "nothing");
            ASSERT_EQ(log.lostLines(), 0u);
        }
    }
}

TEST_F(FileLogTest, TheFirstBatchRemovesTheOldestFilesBeyondTheKeepCount) {
    const std::string date = today();
    struct Case {
        const char* what;
        int32_t keep;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {"keep 0 removes every older file of the log",
         0,
         {"app_log_20200101.txt", "app_log_20200102.txt", "app_log_20200103.txt", "other_log_20200101.txt",
          "apps_log_20200101.txt", "app_log_20200104.dat"},
         {"app_log_20200104.dat", "app_log_" + date + ".txt", "apps_log_20200101.txt", "other_log_20200101.txt"}},
        {"keep 2 leaves the two newest, the day's file among them",
         2,
         {"app_log_20200101.txt", "app_log_20200102.txt", "app_log_20200103.txt", "app_log_20200104.txt",
          "app_log_" + date + ".txt"},
         {"app_log_20200104.txt", "app_log_" + date + ".txt"}},
        {"a keep count above the number of files removes nothing",
         9,
         {"app_log_20200101.txt"},
         {"app_log_20200101.txt", "app_log_" + date + ".txt"}},
        {"only names of the log's own form go: a dated name, or a fresh one beside it",
         0,
         {"app_log_0.txt", "app_log_notes.txt", "app_log_20200101.txt", "app_log_20200101_1.txt",
          "app_log_20200101_9.txt", "app_log_20200101_0.txt", "app_log_20200101_10.txt", "app_log_2020010.txt",
          "app_log_20201301.txt", "app_log_20200101.txt.txt", "app_log_20200101 copy.txt"},
         {"app_log_0.txt", "app_log_20200101 copy.txt", "app_log_20200101.txt.txt", "app_log_20200101_0.txt",
          "app_log_20200101_10.txt", "app_log_2020010.txt", "app_log_20201301.txt", "app_log_" + date + ".txt",
          "app_log_notes.txt"}},
        {"a user's file is not counted among those kept",
         1,
         {"app_log_0.txt", "app_log_20200101.txt"},
         {"app_log_0.txt", "app_log_" + date + ".txt"}},
    };
    for (const Case& c : cases) {
        wsi::testkit::MachineBuilder builder;
        builder.folder(u"C:\\Logs");
        for (const std::string& name : c.before) builder.file(u16("C:\\Logs\\" + name), "old\r\n");
        machine.reset();
        machine = builder.build();

        TestLog log;
        ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), c.keep));
        log.print(Q7String(u"new"));
        log.stop();

        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\Logs")))
            after.push_back(entry.path().filename().string());
        std::sort(after.begin(), after.end());
        std::vector<std::string> expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected) << c.what;
        // The day's file is appended to, never replaced.
        const std::string content = machine->readFile(logFile("C:\\Logs", "app", date));
        ASSERT_GE(content.size(), 6u);
        EXPECT_EQ(content.substr(content.size() - 6), "]new\r\n") << c.what;
        const bool existed = std::find(c.before.begin(), c.before.end(), "app_log_" + date + ".txt") != c.before.end();
        EXPECT_EQ(content.rfind("old\r\n[", 0) == 0, existed) << c.what;
    }
}

// The clock is set a minute before midnight and runs twenty times as fast: three seconds of
// real time for the first batch, enough on a loaded machine, and no longer to wait for the
// second. With keep count 0 the old day's file is deleted once the new one is open, which only
// succeeds when the log has closed it; a log that keeps from the day it started keeps its own
// file of the evening, and still deletes one of an earlier day.
TEST_F(FileLogTest, ABatchAfterMidnightGoesToTheNewDaysFileAndTheOldOneIsClosed) {
    for (const bool keepFromToday : {false, true}) {
        SCOPED_TRACE(keepFromToday ? "keeping from the day it started" : "keeping none");
        const int64_t nowMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        const int64_t day = 86400000;
        const int64_t target = (nowMs / day + 1) * day - 60000;
        machine.reset();
        machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").clockScale(0.05).wallClockOffsetMs(target - nowMs).build();
        machine->writeFile(u"C:\\Logs\\app_log_20200101.txt", "an earlier run\r\n");

        const Q7Time evening;
        ASSERT_EQ(evening.hour(), 23);
        TestLog log;
        ASSERT_TRUE(keepFromToday ? log.startKeepingFromToday(Q7String(u"C:\\Logs"), Q7String(u"app"), 0)
                                  : log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 0));
        log.print(Q7String(u"before"));
        ASSERT_TRUE(log.settle());
        const std::u16string first = logFile("C:\\Logs", "app", dateOf(evening));
        ASSERT_TRUE(machine->exists(first));
        EXPECT_EQ(linesOf(machine->readFile(first)), std::vector<std::string>{"before"});
        EXPECT_FALSE(machine->exists(u"C:\\Logs\\app_log_20200101.txt"));

        ASSERT_TRUE(waitUntil([&] { return Q7Time().day() != evening.day(); }));
        const Q7Time morning;
        log.print(Q7String(u"after"));
        ASSERT_TRUE(log.settle());
        const std::u16string second = logFile("C:\\Logs", "app", dateOf(morning));
        EXPECT_EQ(linesOf(machine->readFile(second)), std::vector<std::string>{"after"});
        if (keepFromToday)
            EXPECT_EQ(linesOf(machine->readFile(first)), std::vector<std::string>{"before"});
        else
            EXPECT_FALSE(machine->exists(first));
        log.stop();
    }
}

// The clock starts on 5 February 2027 and runs half a million times as fast: a month passes
// in seconds. The first batch on the same day of March must not go to February's file,
// which is still open.
TEST_F(FileLogTest, ABatchOnTheSameDayOfTheNextMonthGoesToItsOwnFile) {
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t fifthOfFebruary2027 = 1801785600000LL;  // 00:00:00 UTC
    machine.reset();
    machine = wsi::testkit::MachineBuilder()
                  .folder(u"C:\\Logs")
                  .clockScale(2e-6)
                  .wallClockOffsetMs(fifthOfFebruary2027 + 1000 - nowMs)
                  .build();
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 5));
    log.print(Q7String(u"february"));
    ASSERT_TRUE(log.settle());
    // A day lasts a fraction of a second here: the batch went to the file of whichever day
    // it was written on.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\Logs")))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    const std::string february = files[0].substr(8, 8);
    ASSERT_EQ(february.substr(0, 6), "202702");
    const int day = std::stoi(february.substr(6));
    ASSERT_TRUE(waitUntil([day] { return Q7Time().month() == 3 && Q7Time().day() >= day; }));
    log.print(Q7String(u"march"));
    ASSERT_TRUE(log.settle());
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "app", february))), std::vector<std::string>{"february"});
    files.clear();
    for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(u"C:\\Logs")))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].substr(8, 6), "202703");
    EXPECT_EQ(linesOf(machine->readFile(u16("C:\\Logs\\" + files[1]))), std::vector<std::string>{"march"});
}

TEST_F(FileLogTest, AMissingFolderDropsTheBatchAndTheNextBatchTriesAgain) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Missing"), Q7String(u"app"), 0));
    log.print(Q7String(u"lost"));
    ASSERT_TRUE(log.settle());
    EXPECT_FALSE(machine->exists(u"C:\\Missing"));

    ASSERT_TRUE(CreateDirectoryW(u"C:\\Missing", nullptr));
    log.print(Q7String(u"kept"));
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Missing", "app", today()))), std::vector<std::string>{"kept"});
}

TEST_F(FileLogTest, ADayFileThatCannotBeWrittenDropsTheLinesQuietly) {
    const std::u16string path = logFile("C:\\Logs", "app", today());
    machine.reset();
    machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").file(path, "locked\r\n", true).build();
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 0));
    log.print(Q7String(u"dropped"));
    ASSERT_TRUE(log.settle());
    log.print(Q7String(u"dropped too"));
    log.stop();
    EXPECT_EQ(machine->readFile(path), "locked\r\n");
}

// What holds the day's name (or a fresh name beside it) is written only when it is a plain file
// of its own. A link, one leading nowhere, a folder, a junction or a second name of a user's
// file is left alone, also by the clean-up: the lines go to the first fresh file beside it that
// is the log's own, whose first line says why, stamped as the line after it. The user's file
// stays as it was, and nothing is made where a link leads.
TEST_F(FileLogTest, OnlyAPlainFileOfItsOwnIsWrittenAsTheDaysFile) {
    const std::u16string user = u"C:\\Users\\doc.txt";
    const std::string words = "the user's own words\r\n";
    enum Holder { nothing, ownFile, fileLink, linkToNowhere, secondName, folder, junction };
    const struct Case {
        const char* name;
        Holder atDay;
        Holder atFirstFresh;
        int linesIn;  // 0: the day's file; else the fresh file of that number
    } cases[] = {
        {"own", ownFile, nothing, 0},
        {"link", fileLink, nothing, 1},
        {"nowhere", linkToNowhere, nothing, 1},
        {"second", secondName, nothing, 1},
        {"twice", fileLink, secondName, 2},
        {"folder", folder, nothing, 1},
        {"junction", junction, nothing, 1},
        {"folder, then a link", folder, fileLink, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->writeFile(user, words);
        const std::u16string day = logFile("C:\\Logs", c.name, today());
        const auto fresh = [&](int number) {
            return u16("C:\\Logs\\" + std::string(c.name) + "_log_" + today() + "_" + std::to_string(number) + ".txt");
        };
        const auto place = [&](Holder holder, const std::u16string& path) {
            switch (holder) {
                case nothing: break;
                case ownFile: machine->writeFile(path, "[2020-01-01 00:00:00.000]earlier\r\n"); break;
                case fileLink: machine->link(path, "../Users/doc.txt"); break;
                case linkToNowhere: machine->link(path, "../Users/new.txt"); break;
                case secondName:
                    std::filesystem::create_hard_link(machine->hostPath(user), machine->hostPath(path));
                    break;
                case folder: std::filesystem::create_directory(machine->hostPath(path)); break;
                case junction: machine->link(path, wsi::testkit::TestMachine::driveTarget(u"C:\\Users")); break;
            }
        };
        place(c.atDay, day);
        place(c.atFirstFresh, fresh(1));
        {
            TestLog log;
            ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(c.name), 0));
            log.print(Q7String(u"one"));
            log.print(Q7String(u"two"));
            log.stop();
        }
        EXPECT_EQ(machine->readFile(user), words);
        EXPECT_FALSE(machine->exists(u"C:\\Users\\new.txt"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine->hostPath(u"C:\\Users")),
                                std::filesystem::directory_iterator()),
                  1);
        if (c.linesIn == 0) {
            EXPECT_EQ(linesOf(machine->readFile(day)), (std::vector<std::string>{"earlier", "one", "two"}));
            EXPECT_FALSE(machine->exists(fresh(1)));
            continue;
        }
        EXPECT_NE(GetFileAttributesW(day.c_str()), INVALID_FILE_ATTRIBUTES);
        const std::string content = machine->readFile(fresh(c.linesIn));
        ASSERT_EQ(linesOf(content), (std::vector<std::string>{leftAloneNotice(day), "one", "two"}));
        EXPECT_EQ(content.substr(0, 25), content.substr(content.find("\r\n") + 2, 25));
    }
}

// While the writer is held, the queue only grows: the eleventh line, not the tenth, signals it.
TEST_F(FileLogTest, MoreThanTenWaitingLinesWakeTheWriter) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 5));
    ASSERT_TRUE(log.hold());
    log.writerSignalled();
    for (int n = 1; n <= 10; ++n) log.printf(u"line %d", n);
    EXPECT_FALSE(log.writerSignalled());
    log.printf(u"line %d", 11);
    EXPECT_TRUE(log.writerSignalled());
    log.release();
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "app", today()))).size(), 11u);
}

// Once a wake-up finds more than ten lines, the writer is woken again when a block of lines is
// full rather than at the eleventh line; a turn that finds few lines ends that, and the
// eleventh waiting line wakes it once more. The clock runs slowly, so that the writer's
// regular turn does not come in between.
TEST_F(FileLogTest, WhileLinesKeepComingAFullBlockWakesTheWriterUntilATurnFindsFewLines) {
    machine.reset();
    machine = wsi::testkit::MachineBuilder().folder(u"C:\\Logs").clockScale(100.0).build();
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"rush"), 5));
    std::vector<std::string> expected;
    // Lines of about a hundred bytes in the file: a block holds several hundred of them.
    const auto print = [&](int count) {
        for (int n = 0; n < count; ++n) {
            expected.push_back("rush line " + std::to_string(expected.size()) + " " + std::string(60, '.'));
            log.print(Q7String(u16(expected.back())));
        }
    };
    ASSERT_TRUE(log.hold());
    log.writerSignalled();
    print(11);
    uint64_t turns = log.writerTurns();
    log.release();
    ASSERT_TRUE(waitUntil([&] { return log.writerTurns() > turns; }));

    turns = log.writerTurns();
    print(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(log.writerTurns(), turns);
    print(1000);
    EXPECT_TRUE(waitUntil([&] { return log.writerTurns() > turns; }));

    ASSERT_TRUE(log.settle());
    ASSERT_TRUE(log.hold());
    log.writerSignalled();
    print(10);
    EXPECT_FALSE(log.writerSignalled());
    print(1);
    EXPECT_TRUE(log.writerSignalled());
    log.release();
    log.stop();
    EXPECT_TRUE(linesOf(machine->readFile(logFile("C:\\Logs", "rush", today()))) == expected);
}

// A writer kept busy past the stop ends without taking the queue: the stop writes its line
// once the writer has ended, to the log that was running, and the next start begins afresh.
TEST_F(FileLogTest, LinesLeftQueuedByABusyWriterAreWrittenByTheStop) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"first"), 5));
    ASSERT_TRUE(log.hold());
    log.print(Q7String(u"left"));
    std::thread stopper([&log] { log.stop(); });
    ASSERT_TRUE(waitUntil([&] { return log.stopRequested(); }));
    log.release();
    stopper.join();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "first", today()))), (std::vector<std::string>{"left"}));

    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"second"), 5));
    log.print(Q7String(u"next"));
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "second", today()))), (std::vector<std::string>{"next"}));
}

// A stop asked on the writer's own thread, by a request of the log or by an observer called
// there, stops the log from taking lines and returns; the writer ends after its turn, and the
// owner's next start, stop and destruction neither hang nor lose the lines taken before.
TEST_F(FileLogTest, AStopOnTheWritersOwnThreadReturnsAndTheOwnerGoesOn) {
    class StoppingLog : public FileLog {
    public:
        bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
            stopOnWriter();
            return true;
        }
        void stopOnWriter() {
            stop();
            // A start there cannot follow: the writer has not ended yet.
            startRefusedOnWriter = !start(Q7String(u"C:\\Logs"), Q7String(u"other"), 5);
            stoppedOnWriter = true;
        }
        void stopOnStart(const Q7Notification&) { stopOnWriter(); }
        std::atomic<bool> stoppedOnWriter{false};
        bool startRefusedOnWriter = false;
    };
    enum class Asker { request, observer };
    for (const Asker asker : {Asker::request, Asker::observer}) {
        SCOPED_TRACE(asker == Asker::request ? "a request" : "an observer");
        // Each case its own log names.
        const std::string first = asker == Asker::request ? "request1" : "observer1";
        const std::string second = asker == Asker::request ? "request2" : "observer2";
        const bool returned = Morv::testing::returnsInAChild([&] {
            bool ok = true;
            {
                StoppingLog log;
                Q7NotificationCenter& center = Q7NotificationCenter::defaultCenter();
                if (asker == Asker::observer)
                    center.addObserver(&log, &StoppingLog::stopOnStart, Q7NotificationNames::threadStarted(),
                                       &log.writer());
                ok &= log.start(Q7String(u"C:\\Logs"), Q7String(u16(first)), 5);
                ok &= asker == Asker::observer || log.print(Q7String(u"before"));
                if (asker == Asker::request) log.dispatchRequest(1, Q7Invocation(u"log", u"stop"), nullptr);
                ok &= waitUntil([&] {
                    log.wakeUp();
                    return log.stoppedOnWriter.load();
                });
                center.removeObserver(&log);
                ok &= log.startRefusedOnWriter && !log.isStarted() && !log.print(Q7String(u"refused"));
                log.stop();
                ok &= !log.writer().isRunning();
                ok &= log.start(Q7String(u"C:\\Logs"), Q7String(u16(second)), 5) && log.print(Q7String(u"after"));
                // Asked on the writer again, the end is finished by the destructor, once the
                // request has left the subclass.
                log.stoppedOnWriter = false;
                log.dispatchRequest(2, Q7Invocation(u"log", u"stop"), nullptr);
                ok &= waitUntil([&] {
                    log.wakeUp();
                    return log.stoppedOnWriter.load();
                });
                ok &= !log.isStarted();
            }
            return ok;
        });
        EXPECT_TRUE(returned);
        if (asker == Asker::request) {
            EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", first, today()))),
                      std::vector<std::string>{"before"});
        }
        EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", second, today()))), std::vector<std::string>{"after"});
        EXPECT_FALSE(machine->exists(logFile("C:\\Logs", "other", today())));
    }
}

// Observers of the writer's starting notification, called on the starting thread, may use the
// log: a start there fails and a stop does nothing, as the start is still under way; that
// start then ends as usual.
TEST_F(FileLogTest, ObserversOfTheWritersStartMayStartOrStopTheLog) {
    class AskingLog : public FileLog {
    public:
        void ask(const Q7Notification&) {
            stop();
            startedAgain = start(Q7String(u"C:\\Logs"), Q7String(u"again"), 5);
            asked = true;
        }
        bool asked = false;
        bool startedAgain = true;
    };
    const bool returned = Morv::testing::returnsInAChild([] {
        AskingLog log;
        Q7NotificationCenter& center = Q7NotificationCenter::defaultCenter();
        center.addObserver(&log, &AskingLog::ask, Q7NotificationNames::threadStarting(), &log.writer());
        const bool started = log.start(Q7String(u"C:\\Logs"), Q7String(u"asked"), 5);
        center.removeObserver(&log);
        const bool ok = started && log.asked && !log.startedAgain && log.isStarted() && log.print(Q7String(u"line"));
        log.stop();
        return ok && !log.writer().isRunning();
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "asked", today()))), std::vector<std::string>{"line"});
    EXPECT_FALSE(machine->exists(logFile("C:\\Logs", "again", today())));
}

// A log destroyed by a request on its own writer, by itself or with the object that owns it,
// writes what it took, and its writer ends by itself without touching what went with the log.
TEST_F(FileLogTest, ALogDestroyedOnItsOwnWriterWritesWhatItTookAndFreesNothingInUse) {
    class EndingLog : public FileLog {
    public:
        bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
            print(Q7String(u"last words"));
            std::atomic<bool>* done = ended;
            ending();
            *done = true;
            return true;
        }
        std::function<void()> ending;
        std::atomic<bool>* ended = nullptr;
    };
    struct Owner {
        EndingLog log;
        std::vector<int> held = std::vector<int>(100, 7);
    };
    for (const bool byOwner : {false, true}) {
        SCOPED_TRACE(byOwner ? "its owner" : "the log itself");
        const std::string name = byOwner ? "owned" : "itself";
        const bool returned = Morv::testing::returnsInAChild([&] {
            std::atomic<bool> ended{false};
            Owner* owner = byOwner ? new Owner : nullptr;
            EndingLog* log = byOwner ? &owner->log : new EndingLog;
            log->ended = &ended;
            log->ending = [owner, log] {
                if (owner != nullptr) delete owner;
                else delete log;
            };
            Morv::testing::NotificationRecorder terminated;
            terminated.listen(Q7NotificationNames::threadTerminated(), &log->writer());
            if (!log->start(Q7String(u"C:\\Logs"), Q7String(u16(name)), 5) || !log->print(Q7String(u"first")))
                return false;
            log->dispatchRequest(1, Q7Invocation(u"log", u"end"), nullptr);
            // The log is gone from here on: only the flag and the writer's last notification tell.
            return waitUntil([&] { return ended.load() && !terminated.received().empty(); });
        });
        EXPECT_TRUE(returned);
        EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", name, today()))),
                  (std::vector<std::string>{"first", "last words"}));
    }
}

// Lines a writer took before it was stopped on its own thread are in the file once the writer
// has ended: a fatal error before the owner's next stop or start loses none of them.
TEST_F(FileLogTest, LinesTakenBeforeAStopOnTheWritersOwnThreadSurviveAFatalErrorThatFollows) {
    class LastWordsLog : public FileLog {
    public:
        bool performRequest(const Q7Invocation&, Q7MemoryStream&) override {
            print(Q7String(u"last words"));
            stop();
            stopped = true;
            return true;
        }
        std::atomic<bool> stopped{false};
    };
    struct Failing : Q7Object {
        void step() { throw Q7Exception(u"Failing::step()", 1); }
    };
    const pid_t child = wsi::testkit::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(60);
        LastWordsLog log;
        if (!log.start(Q7String(u"C:\\Logs"), Q7String(u"ownstop"), 5) || !log.print(Q7String(u"first"))) _exit(3);
        log.dispatchRequest(1, Q7Invocation(u"log", u"stop"), nullptr);
        if (!waitUntil([&] {
                log.wakeUp();
                return log.stopped.load() && !log.writer().isRunning();
            }))
            _exit(4);
        Failing failing;
        failing.invokeSafely(&Failing::step);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "ownstop", today()))),
              (std::vector<std::string>{"first", "last words"}));
}

TEST_F(FileLogTest, StopWritesTheLinesStillQueued) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"app"), 5));
    for (int n = 1; n <= 5; ++n) log.printf(u"line %d", n);
    log.stop();
    EXPECT_EQ(linesOf(machine->readFile(logFile("C:\\Logs", "app", today()))),
              (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5"}));
    // The file is closed: it can be deleted.
    EXPECT_TRUE(DeleteFileW(logFile("C:\\Logs", "app", today()).c_str()));
}

// A batch far larger than the queue's blocks, with lines longer than a block among short ones
// (a line never split between blocks): every line reaches the file whole and in order.
TEST_F(FileLogTest, ABatchOfManyBlocksAndOversizedLinesKeepsEveryLineInOrder) {
    TestLog log;
    ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"big"), 5));
    ASSERT_TRUE(log.hold());
    // Line lengths chosen to end blocks unevenly: short, near a block, beyond a block.
    const size_t lengths[] = {40, 65000, 10, 70000, 200000, 1, 64 * 1024, 300};
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        for (const size_t length : lengths) {
            std::string text = std::to_string(expected.size()) + ":";
            text.resize(std::max(length, text.size()), static_cast<char>('a' + expected.size() % 26));
            expected.push_back(text);
            log.print(Q7String(std::u16string(text.begin(), text.end())));
        }
        for (int n = 0; n < 2000; ++n) {
            expected.push_back("short line " + std::to_string(n) + " of round " + std::to_string(round));
            log.print(Q7String(u16(expected.back())));
        }
    }
    log.release();
    log.stop();
    // The texts after the stamps, read without a regular expression (its matcher recurses per
    // character of such long lines).
    const std::string content = machine->readFile(logFile("C:\\Logs", "big", today()));
    std::vector<std::string> texts;
    for (size_t start = 0; start < content.size();) {
        const size_t end = content.find("\r\n", start);
        const size_t close = content.find(']', start);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(content[start], '[');
        ASSERT_LT(close, end);
        texts.push_back(content.substr(close + 1, end - close - 1));
        start = end + 2;
    }
    EXPECT_TRUE(texts == expected);
}

namespace {

const std::regex childLine(R"(child line \d+ of batch \d+ padded to be long enough to cross pages)");

// Checks a file written by killed runs and later runs: every line is whole and on its own,
// except cut lines (each a beginning of a line, ended by the break a later run added).
// Returns the texts of the whole lines.
std::vector<std::string> wholeLinesAllowingCutOnes(const std::string& content, int* cut) {
    static const std::regex form(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\](.*))");
    std::vector<std::string> texts;
    *cut = 0;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF: " << content.substr(start);
        if (end == std::string::npos) break;
        const std::string line = content.substr(start, end - start);
        std::smatch match;
        if (std::regex_match(line, match, form) &&
            (std::regex_match(std::string(match[1]), childLine) || std::string(match[1]).rfind("after ", 0) == 0)) {
            texts.push_back(match[1]);
        } else {
            // A cut line holds no second stamp: nothing was glued onto it.
            EXPECT_EQ(line.find('[', 1), std::string::npos) << line;
            ++*cut;
        }
        start = end + 2;
    }
    return texts;
}

// Writes batches of long lines until killed.
[[noreturn]] void logUntilKilled() {
    alarm(120);  // only a guard against a child that never gets killed
    FileLog log;
    if (!log.start(Q7String(u"C:\\Logs"), Q7String(u"killed"), 5)) _exit(3);
    for (int batch = 0;; ++batch) {
        for (int n = 0; n < 400; ++n)
            log.printf(u"child line %d of batch %d padded to be long enough to cross pages", n, batch);
        log.wakeUp();
        Sleep(1);
    }
}

}  // namespace

// A run killed while it writes can cut its last line; the next run's first line still starts
// a line of its own.
TEST_F(FileLogTest, LinesOfARunKilledWhileWritingAreNeverGluedToTheNext) {
#if defined(__SANITIZE_THREAD__)
    // The children fork from a process with threads and start their own, which the thread
    // sanitizer does not support; the cut-line test covers the rule under it.
    GTEST_SKIP() << "threads in a forked child";
#endif
    const std::u16string path = logFile("C:\\Logs", "killed", today());
    const std::string host = machine->hostPath(path);
    for (int round = 0; round < 4; ++round) {
        const pid_t child = wsi::testkit::forkAlone();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed once the file has grown by some pages more, at a different place each round.
            const off_t killAt = static_cast<off_t>(std::filesystem::exists(host) ? std::filesystem::file_size(host) : 0) +
                                 40000 + round * 7919;
            std::thread([host, killAt] {
                struct stat info;
                // Polled, not spun: on two loaded cores a spinning watcher starves the writer.
                while (::stat(host.c_str(), &info) != 0 || info.st_size < killAt) ::usleep(100);
                raise(SIGKILL);
            }).detach();
            logUntilKilled();
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        TestLog log;
        ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"killed"), 5));
        log.printf(u"after %d", round);
        log.stop();
    }
    int cut = 0;
    const std::vector<std::string> texts = wholeLinesAllowingCutOnes(machine->readFile(path), &cut);
    std::vector<std::string> afters;
    for (const std::string& text : texts)
        if (text.rfind("after ", 0) == 0) afters.push_back(text);
    EXPECT_EQ(afters, (std::vector<std::string>{"after 0", "after 1", "after 2", "after 3"}));
    EXPECT_LE(cut, 4);
}

// A file whose last line was cut short (by a kill, a crash or a power cut) gets a line break
// before the first new line.
TEST_F(FileLogTest, AFileEndingInACutLineGetsALineBreakFirst) {
    const std::u16string path = logFile("C:\\Logs", "cut", today());
    const struct Case {
        const char* before;
        const char* between;
    } cases[] = {
        {"[2020-01-01 00:00:00.000]whole\r\n[2020-01-01 00:00:00.000]cut sh", "\r\n"},
        {"[2020-01-01 00:00:00.000]whole\r\n[2020-01-01 00:00:00.000]cut before LF\r", "\n"},
        {"[2020-01-01 00:00:00.000]whole\r\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        machine->writeFile(path, c.before);
        TestLog log;
        ASSERT_TRUE(log.start(Q7String(u"C:\\Logs"), Q7String(u"cut"), 5));
        log.print(Q7String(u"next"));
        log.print(Q7String(u"last"));
        log.stop();
        const std::string content = machine->readFile(path);
        const std::string expectedStart = std::string(c.before) + c.between + "[";
        ASSERT_EQ(content.substr(0, expectedStart.size()), expectedStart) << c.before;
        EXPECT_EQ(linesOf(content.substr(expectedStart.size() - 1)), (std::vector<std::string>{"next", "last"}));
    }
}

// A file-size limit stands in for a full disk, full until the log stops: the lines the disk
// takes are whole, those it refuses are dropped whole, the file ends with a complete line, and
// the owner learns how many were lost.
TEST_F(FileLogTest, OnADiskFullUntilTheStopTheLinesThatDoNotFitAreDroppedWholeAndCounted) {
    const std::u16string path = logFile("C:\\Logs", "full", today());
    const std::vector<uint64_t> lost = countsFromChild(1, [](uint64_t* counts) {
        const rlimit limit{5000, 5000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        FileLog log;
        if (!log.start(Q7String(u"C:\\Logs"), Q7String(u"full"), 5)) return 11;
        // Two batches: the first is cut by the limit, the second finds the disk full.
        for (int n = 0; n < 100; ++n) log.printf(u"line %d of the first batch, long enough to reach the limit", n);
        log.wakeUp();
        Sleep(200);
        for (int n = 0; n < 5; ++n) log.printf(u"line %d of the second batch", n);
        log.stop();
        counts[0] = log.lostLines();
        return 0;
    });
    ASSERT_EQ(lost.size(), 1u);
    const std::string content = machine->readFile(path);
    EXPECT_LE(content.size(), 5000u);
    ASSERT_GE(content.size(), 2u);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
    const std::vector<std::string> texts = linesOf(content);
    ASSERT_FALSE(texts.empty());
    ASSERT_LT(texts.size(), 100u);
    // What fits of each batch, in order: a first part of the first, maybe a first part of the second.
    size_t first = 0;
    while (first < texts.size() &&
           texts[first] == "line " + std::to_string(first) + " of the first batch, long enough to reach the limit")
        ++first;
    EXPECT_GT(first, 0u);
    for (size_t n = first; n < texts.size(); ++n)
        EXPECT_EQ(texts[n], "line " + std::to_string(n - first) + " of the second batch");
    EXPECT_EQ(lost[0], 105u - texts.size());
}

// The same limit, raised again later: the lines the disk refuses wait, the oldest dropped
// beyond the bound of what waits; once the disk takes lines again, a notice of how many were
// lost and when they were queued comes first, then the lines that waited, in order. The
// owner learns the same count from the log.
TEST_F(FileLogTest, OnAFullDiskRefusedLinesWaitAndTheLostOnesAreReportedWhenSpaceComesBack) {
    const std::u16string path = logFile("C:\\Logs", "full", today());
    const std::vector<uint64_t> counts = countsFromChild(2, [](uint64_t* counts) {
        rlimit limit{5000, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        TestLog log;
        log.setUnwrittenLimit(2000);
        if (!log.start(Q7String(u"C:\\Logs"), Q7String(u"full"), 5)) return 11;
        for (int n = 0; n < 100; ++n) log.printf(u"line %d of the first batch, long enough to reach the limit", n);
        if (!log.settle()) return 12;
        for (int n = 0; n < 5; ++n) log.printf(u"line %d of the second batch", n);
        if (!log.settle()) return 12;
        counts[0] = log.lostLines();
        limit.rlim_cur = RLIM_INFINITY;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 13;
        log.printf(u"after the disk has room again");
        log.stop();
        counts[1] = log.lostLines();
        return 0;
    });
    ASSERT_EQ(counts.size(), 2u);

    std::vector<std::string> queued;
    for (int n = 0; n < 100; ++n) queued.push_back("line " + std::to_string(n) + " of the first batch, long enough to reach the limit");
    for (int n = 0; n < 5; ++n) queued.push_back("line " + std::to_string(n) + " of the second batch");
    queued.push_back("after the disk has room again");
    const std::string content = machine->readFile(path);
    const std::vector<std::string> texts = linesOf(content);
    // What the limit let through: whole lines, in order.
    size_t written = 0;
    while (written < texts.size() && texts[written] == queued[written]) ++written;
    ASSERT_GT(written, 0u) << content.substr(0, 400);
    ASSERT_LT(written, texts.size());
    EXPECT_LE(content.find(texts[written]), 5000u);
    static const std::regex notice(R"((\d+) lines lost between (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) and )"
                                   R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}): the disk did not take them)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(texts[written], match, notice)) << texts[written];
    const uint64_t lost = std::stoull(match[1]);
    EXPECT_LE(std::string(match[2]), std::string(match[3]));
    EXPECT_GT(counts[0], 0u);
    EXPECT_LE(counts[0], lost);
    EXPECT_EQ(counts[1], lost);
    // The oldest lines were the ones dropped: every line after them followed.
    ASSERT_LT(written + lost, queued.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(written) + 1, texts.end()),
              std::vector<std::string>(queued.begin() + static_cast<std::ptrdiff_t>(written + lost), queued.end()));
}

namespace {

// A step that faults on a null pointer (checked by no sanitizer: the fault itself is meant).
struct AFaultWritesTheQueuedLinesAfterItsDump : Q7Object {
    __attribute__((no_sanitize("undefined"))) void fault() {
        // Both volatile: an optimising build drops a plain store through a pointer it reads back.
        volatile int* volatile nothing = nullptr;
        *nothing = 1;
    }
};

void faultInAGuardedStep() {
    AFaultWritesTheQueuedLinesAfterItsDump faulting;
    faulting.invokeSafely(&AFaultWritesTheQueuedLinesAfterItsDump::fault);
}

}  // namespace

// The process ends on a fatal error before the writer's next turn, five lines queued 200 ms
// earlier: the lines are written all the same, for a fault after its crash dump, to the day's
// file already open or opened for them; a line an earlier run left cut stays apart. A fresh
// file opened beside a day's file left alone says why first there too, also when a folder or a
// junction took the day's name after the start.
TEST_F(FileLogTest, AFatalErrorWritesTheQueuedLinesBeforeTheProcessEnds) {
    struct Failing : Q7Object {
        void step() { throw Q7Exception(u"Failing::step()", 1); }
    };
    // What stands at the day's name: nothing (the day's file is written), a link made before
    // the start, or, made after it, before the lines: a folder, a junction, a link, a second
    // name of the user's file, or a folder with a second name of the user's file at the first
    // fresh name.
    enum DayName {
        nothing,
        linkBefore,
        folderAfterStart,
        junctionAfterStart,
        linkAfterStart,
        secondNameAfterStart,
        folderThenSecondNameAfterStart
    };
    const struct Case {
        const char* name;
        void (*fail)();
        int signal;
        bool batchFirst;
        DayName atDay = nothing;
    } cases[] = {
        {"exception",
         [] {
             Failing failing;
             failing.invokeSafely(&Failing::step);
         },
         SIGABRT, false},
        {"assertion", [] { q7AssertionHandler(Q7String(u"false"), Q7String(), Q7String(u"f"), Q7String(u"f.cpp"), 1); },
         SIGABRT, false},
        {"fault", faultInAGuardedStep, SIGSEGV, false},
        {"fault after a batch", faultInAGuardedStep, SIGSEGV, true},
        {"fault beside a link", faultInAGuardedStep, SIGSEGV, false, linkBefore},
        {"fault beside a folder", faultInAGuardedStep, SIGSEGV, false, folderAfterStart},
        {"exception beside a junction",
         [] {
             Failing failing;
             failing.invokeSafely(&Failing::step);
         },
         SIGABRT, false, junctionAfterStart},
        {"fault beside a junction", faultInAGuardedStep, SIGSEGV, false, junctionAfterStart},
        {"fault beside a link made later", faultInAGuardedStep, SIGSEGV, false, linkAfterStart},
        {"fault beside a second name", faultInAGuardedStep, SIGSEGV, false, secondNameAfterStart},
        {"fault beside a folder and a second name", faultInAGuardedStep, SIGSEGV, false,
         folderThenSecondNameAfterStart},
    };
    const std::string dumpTag = "AFaultWritesTheQueuedLinesAfterItsDump";
    testing_dumps::removeDumpFiles(dumpTag);
    for (const Case& c : cases) {
        const std::u16string day = logFile("C:\\Logs", c.name, today());
        const auto fresh = [&](int number) {
            return day.substr(0, day.size() - 4) + u"_" + u16(std::to_string(number)) + u".txt";
        };
        const std::u16string file =
            c.atDay == nothing ? day : fresh(c.atDay == folderThenSecondNameAfterStart ? 2 : 1);
        machine->writeFile(u"C:\\Users\\doc.txt", "words");
        if (c.atDay == linkBefore) machine->link(day, "../Users/doc.txt");
        // A line an earlier run left cut, in a file the log finds at its start.
        const bool cutBefore = c.atDay == nothing || c.atDay == linkBefore;
        if (cutBefore) machine->writeFile(file, "[2020-01-01 00:00:00.000]cut sh");
        const pid_t child = wsi::testkit::forkAlone();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(30);
            TestLog log;
            if (!log.start(Q7String(u"C:\\Logs"), Q7String(Q7String(c.name)), 5)) _exit(3);
            if (c.atDay == folderAfterStart) std::filesystem::create_directory(machine->hostPath(day));
            if (c.atDay == junctionAfterStart) machine->link(day, wsi::testkit::TestMachine::driveTarget(u"C:\\Users"));
            if (c.atDay == linkAfterStart) machine->link(day, "../Users/doc.txt");
            const auto secondName = [&](const std::u16string& path) {
                std::filesystem::create_hard_link(machine->hostPath(u"C:\\Users\\doc.txt"), machine->hostPath(path));
            };
            if (c.atDay == secondNameAfterStart) secondName(day);
            if (c.atDay == folderThenSecondNameAfterStart) {
                std::filesystem::create_directory(machine->hostPath(day));
                secondName(fresh(1));
            }
            if (c.batchFirst) {
                log.print(Q7String(u"line 0"));
                if (!log.settle()) _exit(4);
            }
            for (int n = 1; n <= 5; ++n) log.printf(u"line %d", n);
            // Less than the writer's second between turns.
            Sleep(200);
            c.fail();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        std::vector<std::string> expected{"cut sh", "line 0", "line 1", "line 2", "line 3", "line 4", "line 5"};
        if (!c.batchFirst) expected.erase(expected.begin() + 1);
        if (c.atDay != nothing) expected.insert(expected.begin() + 1, leftAloneNotice(day));
        if (!cutBefore) expected.erase(expected.begin());
        EXPECT_EQ(linesOf(machine->readFile(file)), expected) << c.name;
        EXPECT_EQ(machine->readFile(u"C:\\Users\\doc.txt"), "words") << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine->hostPath(u"C:\\Users")),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name;
        // A fault's dump was written, before the lines.
        EXPECT_EQ(testing_dumps::dumpFiles(dumpTag).size(), c.signal == SIGSEGV ? 1u : 0u) << c.name;
        testing_dumps::removeDumpFiles(dumpTag);
    }
}
