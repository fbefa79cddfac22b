// Services stopped, started, created, configured and deleted on the machine's service records,
// with the 180-second forced stop and the final bound on the virtual clock.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsvc.h>

#include "Q7Foundation/Q7String.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/ServiceHelpers.h"
#include "ProgramMachineTest.h"
#include "wsi/testkit_programs.h"

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

namespace {

class ServiceHelpers : public ProgramMachineTest {
protected:
    // 500 virtual seconds are one real second.
    double clockScale() const override { return 0.002; }
    // A running service whose program is a real process that ignores stop requests.
    DWORD runningService(const std::u16string& name, const std::u16string& program, int64_t stopDelayMs,
                         DWORD waitHint = 0) {
        fakeProgram(*machine_, program, "run=forever\non-stop=ignore\n");
        ServiceRecord s;
        s.name = name;
        s.stopDelayMs = stopDelayMs;
        s.waitHint = waitHint;
        return declareRunningService(s, u"\"" + program + u"\"");
    }
};

const std::u16string kUpdateServer = u"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe";

TEST_F(ServiceHelpers, AMissingServiceAndAStoppedOne) {
    EXPECT_EQ(stopService(u"NoSuchService"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(serviceExists(u"NoSuchService"));
    EXPECT_EQ(startService(u"NoSuchService"), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(deleteService(u"NoSuchService"), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(configureService(u"NoSuchService", u"text", nullptr, nullptr),
              static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));

    ServiceRecord stopped;
    stopped.name = u"Q7UpdateServer";
    declareService(stopped);
    EXPECT_TRUE(serviceExists(u"q7updateserver"));
    EXPECT_EQ(stopService(u"Q7UpdateServer"), 0u);
    EXPECT_EQ(service(u"Q7UpdateServer")->stopRequests, 0);  // no stop request was needed
}

TEST_F(ServiceHelpers, AServiceThatStopsSlowlyIsWaitedFor) {
    const DWORD process = runningService(u"Q7UpdateServer", kUpdateServer, 30000, 20000);
    const DWORD before = GetTickCount();
    EXPECT_EQ(stopService(u"Q7UpdateServer"), 0u);
    EXPECT_GE(GetTickCount() - before, 30000u);
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(service(u"Q7UpdateServer")->stopRequests, 1);
    EXPECT_TRUE(eventually([&] { return !running(process); }));

    EXPECT_EQ(deleteService(u"Q7UpdateServer"), 0u);
    EXPECT_FALSE(serviceExists(u"Q7UpdateServer"));
}

// After 180 s every poll also ends the program named after the service.
TEST_F(ServiceHelpers, AServiceThatNeverStopsHasItsProgramEndedAfterThreeMinutes) {
    const DWORD process = runningService(u"Q7UpdateServer", kUpdateServer, -1, 5000);
    const DWORD before = GetTickCount();
    EXPECT_EQ(stopService(u"Q7UpdateServer"), 0u);
    EXPECT_GE(GetTickCount() - before, kServiceForcedStopAfterMs);
    EXPECT_FALSE(running(process));
    EXPECT_TRUE(processRecord(process)->terminated);
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(SERVICE_STOPPED));
}

// A service whose program has another name cannot be ended by name: the wait ends at the
// bound with 258 and the service stays stop-pending.
TEST_F(ServiceHelpers, AServiceThatCannotBeEndedIsGivenUpAtTheBound) {
    const DWORD process =
        runningService(u"Bonjour Service", u"C:\\Program Files\\Bonjour\\mDNSResponder.exe", -1, 100000);
    const DWORD before = GetTickCount();
    EXPECT_EQ(stopService(u"Bonjour Service"), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(GetTickCount() - before, kServiceStopGiveUpAfterMs);
    EXPECT_TRUE(running(process));
    EXPECT_EQ(service(u"Bonjour Service")->state, static_cast<DWORD>(SERVICE_STOP_PENDING));
}

TEST_F(ServiceHelpers, CreateConfigureStartAndStartAgain) {
    fakeProgram(*machine_, kUpdateServer, "run=forever\n");
    const std::u16string path = u"\"" + kUpdateServer + u"\"";
    const std::u16string longText(300, u'd');
    ASSERT_EQ(createService(u"Q7UpdateServer", path.c_str(), true, longText.c_str(), u"PreinstalledService\0", true),
              0u);
    auto record = service(u"Q7UpdateServer");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->displayName, u"Q7UpdateServer");
    EXPECT_EQ(record->imagePath, path);
    EXPECT_EQ(record->account, u"LocalSystem");
    EXPECT_EQ(record->startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(record->errorControl, static_cast<DWORD>(SERVICE_ERROR_IGNORE));
    EXPECT_EQ(record->description, std::u16string(259, u'd'));
    EXPECT_EQ(record->dependencies, std::vector<std::u16string>{u"PreinstalledService"});
    EXPECT_TRUE(record->delayedStart);
    EXPECT_EQ(record->failureResetSeconds, 600u);
    EXPECT_EQ(record->failureActions,
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2000}, {1, 2000}, {1, 2000}}));
    EXPECT_EQ(createService(u"Q7UpdateServer", path.c_str(), false, nullptr, nullptr, false),
              static_cast<DWORD>(ERROR_SERVICE_EXISTS));

    ASSERT_EQ(configureService(u"Q7UpdateServer", u"Update server", nullptr, nullptr), 0u);
    record = service(u"Q7UpdateServer");
    EXPECT_EQ(record->description, u"Update server");
    EXPECT_EQ(record->imagePath, path);  // a null path keeps the old one
    EXPECT_EQ(record->dependencies, std::vector<std::u16string>{u"PreinstalledService"});

    EXPECT_EQ(startService(u"Q7UpdateServer"), 0u);
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_NE(service(u"Q7UpdateServer")->processId, 0u);
    EXPECT_EQ(startService(u"Q7UpdateServer"), 0u);  // already running
    EXPECT_EQ(stopService(u"Q7UpdateServer"), 0u);
}

TEST_F(ServiceHelpers, AServiceThatStartsSlowlyIsWaitedForByItsCheckPoints) {
    fakeProgram(*machine_, kUpdateServer, "run=forever\n");
    ServiceRecord s;
    s.name = u"Q7UpdateServer";
    s.imagePath = u"\"" + kUpdateServer + u"\"";
    s.startDelayMs = 40000;
    s.waitHint = 5000;
    s.checkpointStepMs = 2000;
    declareService(s);
    EXPECT_EQ(startService(u"Q7UpdateServer"), 0u);
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(SERVICE_RUNNING));

    // No progress within the wait hint: the wait ends and the service is not running. The
    // start and the next check point lie far beyond any stall of a loaded machine, where a
    // 40-second start (80 ms here) could be over before the first look.
    EXPECT_EQ(stopService(u"Q7UpdateServer"), 0u);
    s.startDelayMs = 1000000000;
    s.checkpointStepMs = 1000000000;
    s.state = SERVICE_STOPPED;
    declareService(s);
    EXPECT_EQ(startService(u"Q7UpdateServer"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace

namespace {

// The program of a service, from its registered command line as the service manager runs it:
// quoted or not, with arguments or none, its variables expanded, made full as Windows makes
// it; a service that is missing, has no command line or a name with a separator has
// none, and so runs from no folder.
TEST_F(ServiceHelpers, AServicesProgramComesFromItsCommandLine) {
    const struct {
        const char16_t* name;
        std::u16string commandLine;  // empty: the service is not declared
        std::u16string program;
        bool belowRoot;
    } cases[] = {
        {u"Quoted", u"\"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe\" -service",
         u"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe", true},
        {u"Unquoted", u"C:\\Program Files\\MALVO\\Server\\Q7Service.EXE /run now",
         u"C:\\Program Files\\MALVO\\Server\\Q7Service.EXE", true},
        {u"Elsewhere", u"\"C:\\Program Files\\Bonjour\\mDNSResponder.exe\"", u"C:\\Program Files\\Bonjour\\mDNSResponder.exe",
         false},
        {u"Neighbour", u"\"C:\\Program Files\\MALVO2\\Server\\Q7Service.exe\"", u"C:\\Program Files\\MALVO2\\Server\\Q7Service.exe",
         false},
        {u"StepsOut", u"\"C:\\Program Files\\MALVO\\..\\Other\\x.exe\"", u"C:\\Program Files\\Other\\x.exe", false},
        {u"StepsBackIn", u"\"C:\\Program Files\\MALVO\\Server\\..\\Update\\x.exe\"",
         u"C:\\Program Files\\MALVO\\Update\\x.exe", true},
        {u"Expandable", u"\"%SystemDrive%\\Program Files\\MALVO\\Update\\x.exe\" -service",
         u"C:\\Program Files\\MALVO\\Update\\x.exe", true},
        {u"OtherCaseForwardSlashes", u"c:/program files/malvo/update/x.exe -service", u"C:\\program files\\malvo\\update\\x.exe",
         true},
        {u"ObjectManagersForm", u"\"\\??\\C:\\Program Files\\MALVO\\Update\\x.exe\"",
         u"C:\\Program Files\\MALVO\\Update\\x.exe", true},
        // The service manager is a 64-bit program: its "%ProgramFiles%" is the native folder.
        {u"ThroughProgramFiles", u"\"%ProgramFiles%\\MALVO\\Update\\x.exe\"", u"C:\\Program Files\\MALVO\\Update\\x.exe",
         true},
        {u"ThroughProgramFilesX86", u"\"%ProgramFiles(x86)%\\MALVO\\Update\\x.exe\"",
         u"C:\\Program Files (x86)\\MALVO\\Update\\x.exe", false},
        {u"Missing", u"", u"", false},
        {u"Bad\\Name", u"", u"", false},
    };
    for (const auto& c : cases) {
        if (c.commandLine.empty()) continue;
        ServiceRecord s;
        s.name = c.name;
        s.imagePath = c.commandLine;
        declareService(s);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(Morv::Q7String(c.name).toStdString());
        EXPECT_EQ(serviceProgramPath(c.name), c.program);
        EXPECT_EQ(serviceRegisteredBelow(c.name, u"C:\\Program Files\\MALVO"), c.belowRoot);
        EXPECT_FALSE(serviceRegisteredBelow(c.name, u""));
    }
}

// A registration is the suite's when it is written for the suite's program, even where Windows
// would start another file for it; a plain text's variable is never expanded, so it names no
// program of the suite's.
TEST_F(ServiceHelpers, ARegistrationIsJudgedByWhatItIsWrittenFor) {
    const std::u16string root = u"C:\\Program Files\\MALVO";
    ServiceRecord unquoted;
    unquoted.name = u"Unquoted";
    unquoted.imagePath = u"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe -k service";
    declareService(unquoted);
    machine_->writeFile(u"C:\\Program.exe", "MZ");
    EXPECT_EQ(serviceProgramPath(u"Unquoted"), u"C:\\Program.exe");
    EXPECT_TRUE(serviceRegisteredBelow(u"Unquoted", root));

    ServiceRecord plain;
    plain.name = u"PlainText";
    plain.imagePath = u"x";
    declareService(plain);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\PlainText", 0,
                            KEY_WRITE | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS);
    const std::u16string text = u"%SystemDrive%\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe";
    RegSetValueExW(key, u"ImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    EXPECT_EQ(serviceProgramPath(u"PlainText"), text);
    EXPECT_FALSE(serviceRegisteredBelow(u"PlainText", root));
}

}  // namespace
