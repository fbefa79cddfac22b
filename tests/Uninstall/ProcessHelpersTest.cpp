// Programs started, waited for, found and ended, also in other sessions, on a machine whose
// programs are real child processes.
#include <gtest/gtest.h>

#include <shellapi.h>
#include <windows.h>
#include <wtsapi32.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallInfo.h"
#include "ProgramMachineTest.h"
#include "wsi/testkit_programs.h"

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

namespace {

const std::u16string kManager = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeManager.exe";
const std::u16string kServer = u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe";
const std::u16string kSelector = u"C:\\Program Files\\MALVO\\Client\\Q7LanguageSelector.exe";
const std::u16string kRestarter = u"C:\\Tools\\Restarter.exe";
const std::u16string kLogs = u"C:\\Logs";

class ProcessHelpers : public ProgramMachineTest {};

TEST_F(ProcessHelpers, AProgramThatExitsGivesItsExitCodeAndAMissingOneTheStartError) {
    fakeProgram(*machine_, kManager, "exit=7\n");
    DWORD exitCode = 0;
    EXPECT_EQ(runProcessAndWait((u"\"" + kManager + u"\" stop").c_str(), u"C:\\Program Files\\MALVO", SW_HIDE,
                                kWaitForExit, INFINITE, &exitCode),
              0u);
    EXPECT_EQ(exitCode, 7u);
    const auto started = processesNamed(u"Q7UpgradeManager.exe");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].showCommand, static_cast<DWORD>(SW_HIDE));
    EXPECT_EQ(started[0].currentDirectory, u"C:\\Program Files\\MALVO");
    EXPECT_EQ(started[0].tokenSource, u"");

    EXPECT_EQ(runProcessAndWait(u"C:\\Windows\\missing.exe", nullptr, SW_SHOW, kWaitForExit, INFINITE, nullptr),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Without a wait the start alone counts.
    fakeProgram(*machine_, kServer, "run=forever\n");
    EXPECT_EQ(runProcessAndWait(kServer.c_str(), nullptr, SW_HIDE, 2, INFINITE, nullptr), 0u);
    EXPECT_EQ(findProcessByName(u"q7upgradeserverservice.EXE", nullptr), 1);
}

TEST_F(ProcessHelpers, WaitForProcessAnswersTheWaitsOwnResult) {
    fakeProgram(*machine_, kServer, "run=forever\n");
    const DWORD id = startProgram(u"\"" + kServer + u"\"");
    HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, id);
    ASSERT_NE(process, nullptr);
    DWORD exitCode = 0;
    EXPECT_EQ(waitForProcess(kWaitForExit, process, 10, &exitCode), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(exitCode, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(waitForProcess(kWaitForInputIdle, process, 10, nullptr), 0u);
    EXPECT_EQ(waitForProcess(5, process, 10, nullptr), 0xFFFFFFFFu);
    CloseHandle(process);
}

// A program that ignores its stop request is ended by name, every instance of it.
TEST_F(ProcessHelpers, TerminateEndsEveryInstanceThenFindsNone) {
    fakeProgram(*machine_, kServer, "run=forever\non-stop=ignore\n");
    std::vector<DWORD> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(startProgram(u"\"" + kServer + u"\""));
    ASSERT_EQ(runProcessAndWait((u"\"" + kServer + u"\" stop").c_str(), nullptr, SW_HIDE, kWaitForExit, INFINITE,
                                nullptr),
              0u);
    for (DWORD id : ids) EXPECT_TRUE(running(id));

    EXPECT_EQ(terminateProcessByName(u"Q7UpgradeServerService.exe", 60000), 0u);
    for (DWORD id : ids) {
        EXPECT_FALSE(running(id));
        EXPECT_TRUE(processRecord(id)->terminated);
        EXPECT_EQ(processRecord(id)->exitCode, static_cast<DWORD>(STILL_ACTIVE));
    }
    EXPECT_EQ(findProcessByName(u"Q7UpgradeServerService.exe", nullptr), 0);
    EXPECT_EQ(terminateProcessByName(u"Q7UpgradeServerService.exe", 60000), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A program started again as soon as it ends, here by a program outside the install root that
// keeps one copy more running than are ended in any case, so that one is left however slow
// it is to start them again. The uninstall log runs, and the test reads it back.
class EndingARestartedProgram : public ProgramMachineTest {
protected:
    // A virtual minute is six real milliseconds: the time bound passes during the first endings.
    double clockScale() const override { return 0.0001; }
    void SetUp() override {
        ProgramMachineTest::SetUp();
        resetRemovalOutcome();
        ASSERT_TRUE(CreateDirectoryW(kLogs.c_str(), nullptr));
        // Every day's file is kept: on this clock a day passes in nine real seconds.
        ASSERT_TRUE(log_.start(Q7String(kLogs), u"uninstall", 1000));
    }
    void TearDown() override {
        // Asked to stop, the restarter ends between two starts; the copies it started go after.
        if (restarter_ != 0) {
            runAndWait(u"\"" + kRestarter + u"\" stop");
            eventually([this] { return !running(restarter_); }, std::chrono::seconds(60));
        }
        log_.stop();
        resetRemovalOutcome();
        ProgramMachineTest::TearDown();
    }
    // Stops the log and gives every line it wrote.
    std::string logText() {
        log_.stop();
        std::vector<Q7String> names;
        listFiles(Q7String(kLogs), u"txt", &names);
        std::string text;
        for (const Q7String& name : names) text += machine_->readFile(kLogs + u"\\" + name.str());
        return text;
    }

    InstallFileLog log_;
    DWORD restarter_ = 0;
};

TEST_F(EndingARestartedProgram, EndingGivesUpAndTheProgramStillRunningRemains) {
    fakeProgram(*machine_, kSelector, "run=forever\n");
    const int copies = kTerminateByNameSureRounds + 1;
    std::string keeper = "run=forever\n";
    for (int i = 0; i < copies; ++i) keeper += "respawn=\"" + toUtf8(kSelector) + "\"\n";
    fakeProgram(*machine_, kRestarter, keeper);
    restarter_ = startProgram(u"\"" + kRestarter + u"\"");
    ASSERT_NE(restarter_, 0u);
    ASSERT_TRUE(eventually(
        [] {
            int runningCopies = 0;
            for (const auto& r : processesNamed(u"Q7LanguageSelector.exe")) runningCopies += running(r.id) ? 1 : 0;
            return runningCopies == copies;
        },
        std::chrono::seconds(60)));

    // Each ending waits as long as it takes: on this clock a minute's wait would pass first.
    EXPECT_EQ(terminateProcessByName(u"Q7LanguageSelector.exe", INFINITE, u"C:\\Program Files\\MALVO"), 0u);
    // However fast the clock, at least that many copies are ended before the time counts.
    int ended = 0;
    for (const auto& r : processesNamed(u"Q7LanguageSelector.exe")) ended += r.terminated ? 1 : 0;
    EXPECT_GE(ended, kTerminateByNameSureRounds);
    EXPECT_TRUE(removalIncomplete());
    const std::string text = logText();
    const std::string head = "]Remains after the removal: the running program " + toUtf8(kSelector) + " (process ";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    const DWORD named = static_cast<DWORD>(std::stoul(text.substr(at + head.size())));
    EXPECT_NE(text.find(head + std::to_string(named) + ")"), std::string::npos) << text;
    ASSERT_TRUE(processRecord(named));
    EXPECT_EQ(processRecord(named)->image, kSelector);
    EXPECT_TRUE(running(named));
}

// On a clock where a minute passes only after many endings, one stop phase chasing the same
// name twice gives the second chase no minute of its own: once the phase's minute has passed,
// it ends its sure rounds and gives up, here on a program the run keeps, which is only noted.
class ChasingInOneStopPhase : public EndingARestartedProgram {
protected:
    double clockScale() const override { return 0.01; }
};

TEST_F(ChasingInOneStopPhase, ShareOneBound) {
    fakeProgram(*machine_, kSelector, "run=forever\n");
    std::string keeper = "run=forever\n";
    for (int i = 0; i <= kTerminateByNameSureRounds; ++i) keeper += "respawn=\"" + toUtf8(kSelector) + "\"\n";
    fakeProgram(*machine_, kRestarter, keeper);
    restarter_ = startProgram(u"\"" + kRestarter + u"\"");
    ASSERT_NE(restarter_, 0u);
    auto copies = [this] {
        int count = 0;
        for (const auto& r : processesNamed(u"Q7LanguageSelector.exe")) count += r.parentId == restarter_ && running(r.id);
        return count;
    };
    auto ended = [] {
        int count = 0;
        for (const auto& r : processesNamed(u"Q7LanguageSelector.exe")) count += r.terminated ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(eventually([&] { return copies() == kTerminateByNameSureRounds + 1; }, std::chrono::seconds(60)));
    const StopPhase phase;
    const DWORD begun = GetTickCount();
    EXPECT_EQ(terminateProcessByName(u"Q7LanguageSelector.exe", INFINITE, u"C:\\Program Files\\MALVO"), 0u);
    const int first = ended();
    EXPECT_GE(first, kTerminateByNameSureRounds);
    // The phase's minute is over and every copy runs again.
    ASSERT_TRUE(eventually(
        [&] { return GetTickCount() - begun > kTerminateByNameGiveUpAfterMs && copies() == kTerminateByNameSureRounds + 1; },
        std::chrono::seconds(120)));
    EXPECT_EQ(terminateProcessByName(u"Q7LanguageSelector.exe", INFINITE, u"C:\\Program Files\\MALVO", false), 0u);
    EXPECT_EQ(ended() - first, kTerminateByNameSureRounds);
    const std::string text = logText();
    EXPECT_NE(text.find("]Still running when its ending was given up, kept with its package: the running program " +
                        toUtf8(kSelector)),
              std::string::npos)
        << text;
}

TEST_F(ProcessHelpers, FindsAProcessInItsSessionOnly) {
    declareSessions({{0, u"Services", WTSDisconnected}, {1, u"Console", WTSActive}, {2, u"RDP-Tcp#0", WTSActive}});
    const DWORD winlogon = declareProcess(u"C:\\Windows\\System32\\winlogon.exe", 2);
    DWORD id = 0;
    EXPECT_EQ(findProcessInSession(1, u"winlogon.exe", &id), 0);
    EXPECT_EQ(findProcessInSession(2, u"WINLOGON.EXE", &id), 1);
    EXPECT_EQ(id, winlogon);
    EXPECT_EQ(findProcessByName(u"winlogon", nullptr), 0);  // the whole file name
}

// How a program is started in another user's session, by which token.
TEST_F(ProcessHelpers, StartsInAnotherSessionWithTheTokenOfItsShell) {
    declareSessions({{0, u"Services", WTSDisconnected}, {1, u"Console", WTSActive}, {2, u"RDP-Tcp#0", WTSActive}});
    fakeProgram(*machine_, kManager, "exit=0\n");
    const DWORD winlogon = declareProcess(u"C:\\Windows\\System32\\winlogon.exe", 2);
    const DWORD eshell = declareProcess(u"C:\\Windows\\System32\\eshell.exe", 2, u"User");
    const std::u16string line = kManager + u" stop";
    auto lastStart = [] { return processesNamed(u"Q7UpgradeManager.exe").back(); };

    // The caller's own session: a plain start.
    ASSERT_EQ(runProcessAsSessionUser(line.c_str(), 1, true, nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr), 0u);
    EXPECT_EQ(lastStart().tokenSource, u"");
    EXPECT_EQ(lastStart().session, 1u);

    ASSERT_EQ(runProcessAsSessionUser(line.c_str(), 2, true, nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr), 0u);
    EXPECT_EQ(lastStart().session, 2u);
    EXPECT_EQ(lastStart().user, u"SYSTEM");
    EXPECT_EQ(lastStart().tokenSource, u"winlogon.exe " + wsi::toUtf16(std::to_string(winlogon)));
    EXPECT_EQ(lastStart().desktop, u"winsta0\\default");
    EXPECT_EQ(lastStart().enabledPrivileges,
              (std::vector<std::u16string>{u"SECHANGENOTIFYPRIVILEGE", u"SEDEBUGPRIVILEGE"}));
    EXPECT_EQ(lastStart().creationFlags & (CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT),
              static_cast<DWORD>(CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT));

    // Without winlogon: explorer.exe, else (Windows 8 and later) eshell.exe.
    ASSERT_EQ(runProcessAsSessionUser(line.c_str(), 2, false, nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr), 0u);
    EXPECT_EQ(lastStart().tokenSource, u"eshell.exe " + wsi::toUtf16(std::to_string(eshell)));
    const size_t before = processesNamed(u"Q7UpgradeManager.exe").size();
    EXPECT_EQ(runProcessAsSessionUser(line.c_str(), 3, true, nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(runProcessAsSessionUser(line.c_str(), 3, false, nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(processesNamed(u"Q7UpgradeManager.exe").size(), before);
}

TEST_F(ProcessHelpers, ActiveSessionsAreTriedInOrderUntilOneFails) {
    declareSessions({{0, u"Services", WTSDisconnected},
                     {1, u"Console", WTSActive},
                     {2, u"RDP-Tcp#0", WTSActive},
                     {3, u"RDP-Tcp#1", WTSActive}});
    fakeProgram(*machine_, kManager, "exit=0\n");
    declareProcess(u"C:\\Windows\\System32\\winlogon.exe", 3);  // session 2 has none
    const std::u16string line = kManager + u" stop";
    EXPECT_EQ(runInActiveSessions(true, line.c_str(), nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const auto started = processesNamed(u"Q7UpgradeManager.exe");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].session, 1u);

    declareSessions({{0, u"Services", WTSDisconnected}});
    EXPECT_EQ(runInActiveSessions(true, line.c_str(), nullptr, SW_HIDE, kWaitForExit, INFINITE, nullptr), 0u);
    EXPECT_EQ(processesNamed(u"Q7UpgradeManager.exe").size(), 1u);
}

TEST_F(ProcessHelpers, NetshIsWaitedForAndItsFailureIsNotReported) {
    // Ten virtual minutes are six real seconds on this machine.
    EXPECT_EQ(shellExecuteAndWait(u"advfirewall firewall delete rule name=\"missing.exe\"", 600000), 0u);
    auto started = processesNamed(u"netsh.exe");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(running(started[0].id));
    started = processesNamed(u"netsh.exe");
    EXPECT_NE(started[0].exitCode, 0u);
    EXPECT_EQ(started[0].priorityClass, static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(started[0].showCommand, static_cast<DWORD>(SW_HIDE));
}

// The taskbar hides automatically until the helper switches that off.
TEST_F(ProcessHelpers, TheTaskbarIsRestoredToStayOnTop) {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.lParam = ABS_AUTOHIDE;
    SHAppBarMessage(ABM_SETSTATE, &data);
    ASSERT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), static_cast<UINT_PTR>(ABS_AUTOHIDE));
    restoreTaskbar();
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), static_cast<UINT_PTR>(ABS_ALWAYSONTOP));
}

}  // namespace
