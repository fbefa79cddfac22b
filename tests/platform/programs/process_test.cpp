// Processes: command lines, module probing, exit codes, stop requests, termination, the
// Toolhelp snapshot, sessions and tokens, on fresh machines with real child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "shellapi.h"
#include "tlhelp32.h"
#include "userenv.h"
#include "windows.h"
#include "winsvc.h"
#include "wsi/command_line.h"
#include "wsi/process_api.h"
#include "wsi/testkit_fork.h"
#include "wsi/testkit_programs.h"
#include "wtsapi32.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

struct ArgvCase {
    const char16_t* line;
    std::vector<std::u16string> expected;
};

TEST(CommandLine, SplitsAsWindowsPrograms) {
    const ArgvCase cases[] = {
        {u"p \"abc\" d e", {u"p", u"abc", u"d", u"e"}},
        {u"p a\\\\b d\"e f\"g h", {u"p", u"a\\\\b", u"de fg", u"h"}},
        {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
        {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
        {u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
        {u"\"C:\\Program Files\\x\\p.exe\" /quiet  UPDATE", {u"C:\\Program Files\\x\\p.exe", u"/quiet", u"UPDATE"}},
        // The program name knows no escapes.
        {u"C:\\a\\\"b c", {u"C:\\a\\\"b", u"c"}},
        {u"p\t\"\"", {u"p", u""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandLine(c.line), c.expected) << toUtf8(c.line);
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(c.line, &count);
        ASSERT_NE(argv, nullptr);
        ASSERT_EQ(static_cast<size_t>(count), c.expected.size());
        for (int i = 0; i < count; ++i) EXPECT_EQ(std::u16string(argv[i]), c.expected[i]);
        EXPECT_EQ(argv[count], nullptr);
        LocalFree(argv);
    }
}

TEST(CommandLine, ModuleCandidatesOfAnUnquotedPathWithBlanks) {
    std::vector<std::u16string> modules;
    for (const auto& c : moduleCandidates(u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe stop"))
        modules.push_back(c.module);
    EXPECT_EQ(modules, (std::vector<std::u16string>{u"C:\\Program", u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe",
                                                      u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe stop"}));
    const auto quoted = moduleCandidates(u"\"C:\\Program Files\\a.exe\" x y");
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].module, u"C:\\Program Files\\a.exe");
    EXPECT_EQ(withDefaultExtension(u"msiexec"), u"msiexec.exe");
    EXPECT_EQ(withDefaultExtension(u"C:\\a.b\\prog"), u"C:\\a.b\\prog.exe");
    EXPECT_EQ(withDefaultExtension(u"x.com"), u"x.com");
}

class Processes : public ::testing::Test {
protected:
    void SetUp() override { machine_ = MachineBuilder().clockScale(0.01).build(); }
    void TearDown() override {
        endStartedPrograms();
        machine_.reset();
    }

    // Starts a command line; the process handle, or null with the error in error_.
    HANDLE start(std::u16string line, LPCWSTR folder = nullptr) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, folder,
                            &si, &pi)) {
            error_ = GetLastError();
            return nullptr;
        }
        CloseHandle(pi.hThread);
        id_ = pi.dwProcessId;
        return pi.hProcess;
    }

    std::unique_ptr<TestMachine> machine_;
    DWORD error_ = 0;
    DWORD id_ = 0;
};

TEST_F(Processes, UnquotedPathWithBlanksStartsTheFirstProgramFound) {
    const std::u16string manager = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe";
    fakeProgram(*machine_, manager, "exit=5\n");
    const std::u16string line = manager + u" stop";

    HANDLE h = start(line);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 5u);
    CloseHandle(h);
    auto started = processRecord(id_);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->image, manager);
    EXPECT_EQ(started->commandLine, line);

    // A planted "C:\Program.exe" is probed first and runs instead.
    fakeProgram(*machine_, u"C:\\Program.exe", "exit=9\n");
    h = start(line);
    ASSERT_NE(h, nullptr);
    WaitForSingleObject(h, INFINITE);
    GetExitCodeProcess(h, &code);
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(processRecord(id_)->image, u"C:\\Program.exe");
    CloseHandle(h);
}

TEST_F(Processes, BareNameIsFoundInTheSystemFolderAndErrorsAreWindowsCodes) {
    fakeProgram(*machine_, u"C:\\Windows\\System32\\msiexec.exe", "exit=1605\n");
    HANDLE h = start(u"msiexec /x \"{00000000-0000-0000-0000-000000000000}\" /qn");
    ASSERT_NE(h, nullptr);
    WaitForSingleObject(h, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    EXPECT_EQ(code, 1605u);  // beyond 8 bits: kept in the process table
    CloseHandle(h);

    EXPECT_EQ(start(u"C:\\nowhere\\missing.exe"), nullptr);
    EXPECT_EQ(error_, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    machine_->writeFile(u"C:\\data\\notes.exe", "just text\n");
    EXPECT_EQ(start(u"C:\\data\\notes.exe"), nullptr);
    EXPECT_EQ(error_, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    fakeProgram(*machine_, u"C:\\data\\ok.exe", "");
    EXPECT_EQ(start(u"C:\\data\\ok.exe", u"C:\\no\\such\\folder"), nullptr);
    EXPECT_EQ(error_, static_cast<DWORD>(ERROR_DIRECTORY));
}

// A process the table cannot record would look ended at once, with no exit code: the start
// fails instead and leaves no host process behind. A file-size limit fails the record's write
// as a full disk would.
class UnrecordedStart : public Processes {
protected:
    // In a child of its own: 0 when the start failed as it should and left no host process.
    int startUnderAFileSizeLimit() {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const HANDLE h = start(u"C:\\t\\long.exe");
        int status = 0;
        const bool childLeft = !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
        std::fprintf(stderr, "handle %p, error %u, child left %d\n", static_cast<void*>(h),
                     static_cast<unsigned>(error_), childLeft ? 1 : 0);
        return h == nullptr && error_ == ERROR_WRITE_FAULT && !childLeft ? 0 : 1;
    }
};

TEST_F(UnrecordedStart, FailsAndLeavesNothingRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fakeProgram(*machine_, u"C:\\t\\long.exe", "run=600000\n");
    EXPECT_EXIT(std::_Exit(startUnderAFileSizeLimit()), ::testing::ExitedWithCode(0), "");
}

TEST_F(Processes, FakeProgramWritesItsFilesAndIsIdleAtOnce) {
    machine_->writeFile(u"C:\\out\\keep", "");
    fakeProgram(*machine_, u"C:\\t\\writer.exe", "write=C:\\out\\a.txt|hello\nwrite=C:\\out\\b.txt|\n");
    HANDLE h = start(u"C:\\t\\writer.exe");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForInputIdle(h, INFINITE), 0u);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_EQ(machine_->readFile(u"C:\\out\\a.txt"), "hello");
    EXPECT_TRUE(machine_->exists(u"C:\\out\\b.txt"));
}

TEST_F(Processes, FullWidthExitCodeAndStillActiveWhileRunning) {
    fakeProgram(*machine_, u"C:\\t\\crash.exe", "run=20000\nexit=0xC0000005\n");
    HANDLE h = start(u"C:\\t\\crash.exe");
    ASSERT_NE(h, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // 20 virtual seconds at scale 0.01 are 200 real milliseconds.
    ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 0xC0000005u);
    CloseHandle(h);
}

TEST_F(Processes, StopRequestIsObeyedOrIgnoredAndTerminateEndsTheRest) {
    const std::u16string obeying = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe";
    const std::u16string ignoring = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe";
    fakeProgram(*machine_, obeying, "run=forever\nstop-delay=1000\nstop-exit=0\n");
    fakeProgram(*machine_, ignoring, "run=forever\non-stop=ignore\n");
    const DWORD a = startProgram(u"\"" + obeying + u"\"");
    const DWORD b = startProgram(u"\"" + ignoring + u"\"");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    for (const auto& program : {obeying, ignoring}) {
        HANDLE h = start(u"\"" + program + u"\" stop");
        ASSERT_NE(h, nullptr);
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    EXPECT_TRUE(eventually([&] { return !running(a); }));
    EXPECT_TRUE(processRecord(a)->stopRequested);
    EXPECT_FALSE(processRecord(a)->terminated);
    EXPECT_TRUE(running(b));

    HANDLE h = OpenProcess(MAXIMUM_ALLOWED, FALSE, b);
    ASSERT_NE(h, nullptr);
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    ASSERT_TRUE(TerminateProcess(h, code));  // the still-active code, as the uninstaller passes it
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    GetExitCodeProcess(h, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(processRecord(b)->terminated);
    EXPECT_FALSE(TerminateProcess(h, 1));  // already ended
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
}

TEST_F(Processes, SnapshotShowsOnlyTheMachinesProcesses) {
    const DWORD winlogon = declareProcess(u"C:\\Windows\\System32\\winlogon.exe", 1);
    fakeProgram(*machine_, u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe", "run=forever\n");
    const DWORD client = startProgram(u"\"C:\\Program Files\\MALVO\\Client\\Q7Client.exe\"");
    ASSERT_NE(client, 0u);

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    entry.dwSize = sizeof entry;
    std::vector<std::pair<DWORD, std::u16string>> seen;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        seen.emplace_back(entry.th32ProcessID, entry.szExeFile);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    CloseHandle(snapshot);
    EXPECT_EQ(seen, (std::vector<std::pair<DWORD, std::u16string>>{{winlogon, u"winlogon.exe"}, {client, u"Q7Client.exe"}}));

    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(winlogon, &session));
    EXPECT_EQ(session, 1u);

    // A declared process without a host process ends as a record.
    HANDLE h = OpenProcess(MAXIMUM_ALLOWED, FALSE, winlogon);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(TerminateProcess(h, 42));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    EXPECT_EQ(code, 42u);
    CloseHandle(h);
    EXPECT_EQ(OpenProcess(MAXIMUM_ALLOWED, FALSE, winlogon), nullptr);
    EXPECT_FALSE(ProcessIdToSessionId(winlogon, &session));
}

uint64_t hostStartOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f;
    for (std::string item; fields >> item;) f.push_back(item);
    return std::stoull(f[19]);
}

// The skin watchdog's way out: the host sees 255, the process table the whole code.
TEST_F(Processes, TerminatingItselfKeepsTheFullExitCode) {
    const pid_t child = ::fork();
    if (child == 0) {
        wsi::setControlVariable("WSI_PROCESS_NONCE", "00112233445566778899aabbccddeeff");
        ProcessRecord self;
        self.id = static_cast<DWORD>(::getpid());
        self.hostPid = ::getpid();
        self.hostStart = hostStartOf(::getpid());
        self.nonce = "00112233445566778899aabbccddeeff";
        self.image = u"C:\\Program Files\\MALVO\\InstallUpdate\\uninstall.exe";
        saveProcessRecord(self);
        TerminateProcess(GetCurrentProcess(), 0xFFFFFFFF);
        ::_exit(7);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    const auto record = processRecord(static_cast<DWORD>(child));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->exitKnown);
    EXPECT_EQ(record->exitCode, 0xFFFFFFFFu);
}

// A host process that the stand-in did not start can be neither opened nor signalled, even
// when a record claims it.
TEST_F(Processes, NeverSignalsAProcessItDidNotStart) {
    const pid_t foreign = ::fork();
    if (foreign == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(foreign, 0);
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(foreign)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A planted record with the right start time but without the stand-in's nonce.
    ProcessRecord forged;
    forged.id = static_cast<DWORD>(foreign);
    forged.hostPid = foreign;
    forged.hostStart = hostStartOf(foreign);
    forged.nonce = "0123456789abcdef0123456789abcdef";
    forged.image = u"C:\\Windows\\System32\\victim.exe";
    saveProcessRecord(forged);
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(foreign));
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(TerminateProcess(h, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
    EXPECT_EQ(::kill(foreign, 0), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(foreign, &status, WNOHANG), 0);
    ::kill(foreign, SIGKILL);
    ::waitpid(foreign, &status, 0);
}

// The host gives an ended process's id to a later process; in a private pid namespace the next
// id is chosen through ns_last_pid, so the reuse is arranged at will.
bool giveNextId(DWORD id) {
    std::ofstream out("/proc/sys/kernel/ns_last_pid");
    out << id - 1;
    out.flush();
    return static_cast<bool>(out);
}

std::vector<std::pair<DWORD, std::u16string>> snapshotEntries() {
    std::vector<std::pair<DWORD, std::u16string>> out;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(snapshot, &e); more; more = Process32NextW(snapshot, &e))
        out.emplace_back(e.th32ProcessID, e.szExeFile);
    CloseHandle(snapshot);
    return out;
}

// Runs the body as the first process of a private pid namespace, with a /proc of its own, where
// giveNextId arranges the id the host gives next. The body reports a fault through fail, which
// ends it. Answers the fault, empty when the body got through.
using Fail = std::function<void(const std::string&)>;
std::string inPrivatePidNamespace(const std::function<void(const Fail&)>& body) {
    int report[2];
    if (::pipe(report) != 0) return "pipe";
    const pid_t outer = forkAlone();
    if (outer < 0) return "no fork";
    if (outer == 0) {
        ::close(report[0]);
        const Fail fail = [&](const std::string& what) {
            const std::string text = what + " (errno " + std::to_string(errno) + ")";
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(1);
        };
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) fail("no private pid namespace");
        const pid_t init = ::fork();
        if (init != 0) {
            int status = 0;
            ::waitpid(init, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("proc", "/proc", "proc", 0, nullptr) != 0)
            fail("no /proc of the namespace");
        body(fail);
        // Ending the namespace's first process ends the rest.
        ::_exit(0);
    }
    ::close(report[1]);
    std::string message(512, '\0');
    const ssize_t got = ::read(report[0], message.data(), message.size());
    message.resize(got > 0 ? static_cast<size_t>(got) : 0);
    ::close(report[0]);
    int status = 0;
    if (::waitpid(outer, &status, 0) != outer) return "not waited for";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return message.empty() ? std::string("ended badly") : message;
    return {};
}

// Another process of the machine starts the program, which the host gives the id; it runs on.
// Answers the id it was given.
DWORD startWithId(const std::u16string& program, DWORD id, const Fail& fail) {
    int ready[2];
    if (::pipe(ready) != 0) fail("pipe");
    const pid_t other = forkAlone();
    if (other == 0) {
        DWORD got = 0;
        if (giveNextId(id)) {
            std::u16string line = u"\"" + program + u"\"";
            STARTUPINFOW si{};
            si.cb = sizeof si;
            PROCESS_INFORMATION pi{};
            if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) got = pi.dwProcessId;
        }
        (void)!::write(ready[1], &got, sizeof got);
        ::pause();
        ::_exit(0);
    }
    DWORD reused = 0;
    if (other < 0 || ::read(ready[0], &reused, sizeof reused) != sizeof reused) fail("no other process");
    if (reused != id) fail("the host gave id " + std::to_string(reused) + ", not " + std::to_string(id));
    return reused;
}

// A handle keeps its process: once the process ended and another program of the machine was
// given its id, the handle still reads the ended process's exit code and cannot end the new
// one (Windows: TerminateProcess on an ended process fails with ERROR_ACCESS_DENIED), and the
// new process is running in every snapshot, also in those of the old process's parent.
TEST_F(Processes, AHandleNamesItsProcessNotAReusedId) {
    fakeProgram(*machine_, u"C:\\Apps\\once.exe", "exit=7\n");
    fakeProgram(*machine_, u"C:\\Apps\\stays.exe", "run=forever\n");
    const std::string fault = inPrivatePidNamespace([&](const Fail& fail) {
        HANDLE old = start(u"C:\\Apps\\once.exe");
        if (old == nullptr) fail("once.exe not started");
        const DWORD oldId = id_;
        const uint64_t oldSequence = processRecord(oldId)->sequence;
        DWORD code = 0;
        if (WaitForSingleObject(old, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(old, &code) || code != 7)
            fail("once.exe did not end with 7");

        startWithId(u"C:\\Apps\\stays.exe", oldId, fail);

        code = 0;
        if (!GetExitCodeProcess(old, &code) || code != 7) fail("the old handle reads " + std::to_string(code));
        if (WaitForSingleObject(old, 0) != WAIT_OBJECT_0) fail("the old handle is not signalled");
        SetLastError(0);
        if (TerminateProcess(old, 1) || GetLastError() != ERROR_ACCESS_DENIED) fail("terminating the ended process");
        CloseHandle(old);
        for (int round = 0; round < 2; ++round) {
            const auto entries = snapshotEntries();
            if (std::find(entries.begin(), entries.end(), std::make_pair(oldId, std::u16string(u"stays.exe"))) == entries.end())
                fail("the new process is missing from a snapshot");
        }
        const auto now = processRecord(oldId);
        if (!now || now->ended || now->image != u"C:\\Apps\\stays.exe" || ::kill(static_cast<pid_t>(oldId), 0) != 0)
            fail("the new process does not run");
        const auto before = processRecord(oldId, oldSequence);
        if (!before || !before->ended || before->exitCode != 7 || before->image != u"C:\\Apps\\once.exe")
            fail("the ended process's record is lost");
    });
    EXPECT_EQ(fault, "");
}

// The service manager knows a service's process as a handle would: once the process ended and
// another program was given its id, the service is stopped (Windows: its process ended), and
// neither its status nor its stop nor its deletion reaches the program that has the id now.
TEST_F(Processes, AServiceWhoseProcessEndedNeverReachesTheProcessGivenItsId) {
    systemTools(*machine_);
    fakeProgram(*machine_, u"C:\\Apps\\gone.exe", "exit=3\n");
    fakeProgram(*machine_, u"C:\\Apps\\stays.exe", "run=forever\n");
    const std::string fault = inPrivatePidNamespace([&](const Fail& fail) {
        ServiceRecord record;
        record.name = u"Q7Gone";
        const DWORD oldId = declareRunningService(record, u"\"C:\\Apps\\gone.exe\"");
        if (oldId == 0) fail("gone.exe not started");
        // Its end is collected by a look at the processes, which leaves the service's record as it was.
        if (!eventually([&] { return !running(oldId); }, std::chrono::seconds(60))) fail("gone.exe did not end");

        startWithId(u"C:\\Apps\\stays.exe", oldId, fail);

        const auto seen = service(u"Q7Gone");
        if (!seen || seen->state != SERVICE_STOPPED || seen->processId != 0)
            fail("the service is in state " + std::to_string(seen ? seen->state : 0) + " with process " +
                 std::to_string(seen ? seen->processId : 0));
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE handle = manager != nullptr ? OpenServiceW(manager, u"Q7Gone", SERVICE_ALL_ACCESS) : nullptr;
        if (handle == nullptr || !DeleteService(handle)) fail("the service is not deleted");
        CloseServiceHandle(handle);
        CloseServiceHandle(manager);
        const auto now = processRecord(oldId);
        if (!now || now->ended || now->image != u"C:\\Apps\\stays.exe" || ::kill(static_cast<pid_t>(oldId), 0) != 0)
            fail("the program given the id does not run");
    });
    EXPECT_EQ(fault, "");
}

// A handle of a process this one did not start reads the code the process ended with, also
// when it was aborted and its parent has not looked yet: an ended process never reads as a
// success it did not have (Windows: 3 for a program the C run time aborted).
TEST_F(Processes, AnotherProcesssChildThatWasAbortedReadsItsCode) {
    fakeProgram(*machine_, u"C:\\Apps\\stays.exe", "run=forever\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t parent = forkAlone();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        // Starts the program and leaves its end uncollected.
        std::u16string line = u"\"C:\\Apps\\stays.exe\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        const DWORD id = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) ? pi.dwProcessId : 0;
        (void)!::write(ready[1], &id, sizeof id);
        ::pause();
        ::_exit(0);
    }
    DWORD id = 0;
    ASSERT_EQ(::read(ready[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    ASSERT_NE(id, 0u);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, id);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(::kill(static_cast<pid_t>(id), SIGABRT), 0);
    // A minute of real time at this machine's clock scale.
    EXPECT_EQ(WaitForSingleObject(process, 6000000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(process);
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
}

TEST_F(Processes, SessionsDefaultToServicesAndConsole) {
    PWTS_SESSION_INFOW info = nullptr;
    DWORD count = 0;
    ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &info, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(info[0].SessionId, 0u);
    EXPECT_EQ(info[0].State, WTSDisconnected);
    EXPECT_EQ(info[1].SessionId, 1u);
    EXPECT_EQ(info[1].State, WTSActive);
    EXPECT_EQ(std::u16string(info[1].pWinStationName), u"Console");
    WTSFreeMemory(info);
    EXPECT_FALSE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 2, &info, &count));
}

// The path a program takes to run in another user's session: the session's winlogon token,
// duplicated, with the debug privilege enabled.
TEST_F(Processes, StartsAProgramWithTheTokenOfAnotherSessionsWinlogon) {
    declareSessions({{0, u"Services", WTSDisconnected}, {1, u"Console", WTSActive}, {2, u"RDP-Tcp#0", WTSActive}});
    const DWORD winlogon = declareProcess(u"C:\\Windows\\System32\\winlogon.exe", 2);
    const std::u16string program = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe";
    fakeProgram(*machine_, program, "exit=0\n");

    HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, winlogon);
    ASSERT_NE(process, nullptr);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(process, TOKEN_WRITE | TOKEN_ADJUST_SESSIONID | TOKEN_QUERY | TOKEN_DUPLICATE |
                                              TOKEN_ASSIGN_PRIMARY, &token));
    LUID debug{};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &debug));
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &debug) ||
                 GetLastError() != static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &debug);
    HANDLE duplicate = nullptr;
    ASSERT_TRUE(DuplicateTokenEx(token, MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, &duplicate));
    DWORD session = 2;
    // Only SYSTEM may move a token between sessions; the caller ignores the failure.
    EXPECT_FALSE(SetTokenInformation(duplicate, TokenSessionId, &session, sizeof session));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = debug;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    ASSERT_TRUE(AdjustTokenPrivileges(duplicate, FALSE, &privileges, sizeof privileges, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    LPVOID environment = nullptr;
    ASSERT_TRUE(CreateEnvironmentBlock(&environment, duplicate, TRUE));

    std::u16string line = program + u" stop";
    std::u16string desktop = u"winsta0\\default";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.lpDesktop = desktop.data();
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessAsUserW(duplicate, nullptr, line.data(), nullptr, nullptr, FALSE,
                                     CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE,
                                     environment, u"C:\\Program Files\\MALVO\\Update", &si, &pi));
    DWORD childSession = 0;
    EXPECT_TRUE(ProcessIdToSessionId(pi.dwProcessId, &childSession) || !running(pi.dwProcessId));
    WaitForSingleObject(pi.hProcess, INFINITE);
    DestroyEnvironmentBlock(environment);
    for (HANDLE h : {pi.hProcess, pi.hThread, duplicate, token, process}) CloseHandle(h);

    const auto started = processesNamed(u"Q7UpgradeManager.exe");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].commandLine, line);
    EXPECT_EQ(started[0].session, 2u);
    EXPECT_EQ(started[0].user, u"SYSTEM");
    EXPECT_EQ(started[0].tokenSource, u"winlogon.exe " + toUtf16(std::to_string(winlogon)));
    EXPECT_EQ(started[0].enabledPrivileges,
              (std::vector<std::u16string>{u"SECHANGENOTIFYPRIVILEGE", u"SEDEBUGPRIVILEGE"}));
    EXPECT_EQ(started[0].desktop, u"winsta0\\default");
    EXPECT_EQ(started[0].showCommand, static_cast<DWORD>(SW_HIDE));
    EXPECT_EQ(started[0].currentDirectory, u"C:\\Program Files\\MALVO\\Update");
}

TEST_F(Processes, AStandardUsersTokenDoesNotHoldTheDebugPrivilege) {
    machine_->setIni("user", "elevated", "0");
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));
    CloseHandle(token);
}

TEST_F(Processes, ShellExecuteStartsAProgramAndHandsBackItsProcess) {
    fakeProgram(*machine_, u"C:\\Windows\\System32\\netsh.exe", "exit=1\n");
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = u"netsh.exe";
    info.lpParameters = u"advfirewall firewall delete rule name=\"x.exe\"";
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExW(&info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_TRUE(SetPriorityClass(info.hProcess, HIGH_PRIORITY_CLASS));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    const auto started = processesNamed(u"netsh.exe");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].commandLine,
              u"\"C:\\Windows\\System32\\netsh.exe\" advfirewall firewall delete rule name=\"x.exe\"");
    EXPECT_EQ(started[0].showCommand, static_cast<DWORD>(SW_HIDE));

    EXPECT_LE(reinterpret_cast<UINT_PTR>(ShellExecuteW(nullptr, u"open", u"nosuch.exe", nullptr, nullptr, SW_HIDE)), 32u);
    EXPECT_GT(reinterpret_cast<UINT_PTR>(ShellExecuteW(nullptr, u"open", u"netsh.exe", u"x", u"\\", SW_HIDE)), 32u);
}

}  // namespace
