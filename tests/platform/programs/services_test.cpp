// The Service Control Manager over the machine's service records: stop with delays and
// check points, services that never stop, deletion pending until stopped, starting, and the
// sc tool.
#include <gtest/gtest.h>

#include <algorithm>

#include "tlhelp32.h"
#include "wsi/path.h"

#include "windows.h"
#include "winsvc.h"
#include "wsi/testkit_programs.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

// Fixture that gives every test a fresh machine with the system tools and one service program.
// That program runs forever and ignores stop requests, so its end in a test comes from the service
// manager or from a termination and never from its own script.
class Services : public ::testing::Test {
protected:
    void SetUp() override {
        // At scale 0.01 a virtual second passes in 10 real milliseconds: a stop delay of 100000 ms
        // takes one real second, and the 180 s limit of the uninstaller's stop takes 1.8 s. The
        // times given to the services, the sleeps and the tick counts in these tests are virtual.
        machine_ = MachineBuilder().clockScale(0.01).build();
        systemTools(*machine_);
        fakeProgram(*machine_, kProgram, "run=forever\non-stop=ignore\n");
    }
    void TearDown() override {
        // The programs would run on by themselves, so they are ended here, while the machine they
        // belong to still exists.
        endStartedPrograms();
        machine_.reset();
    }

    // A running service whose program is a real process of the machine.
    DWORD runningService(const std::u16string& name, int64_t stopDelayMs, DWORD waitHint = 0, int64_t step = 0) {
        // The times are virtual milliseconds. A stopDelayMs of -1 means the service stays in stop
        // pending until its process ends; step is the interval at which the check point grows
        // meanwhile. The answer is the process id, which the tests use to watch or end the program
        // behind the service.
        ServiceRecord s;
        s.name = name;
        s.stopDelayMs = stopDelayMs;
        s.waitHint = waitHint;
        s.checkpointStepMs = step;
        return declareRunningService(s, u"\"" + kProgram + u"\"");
    }

    SERVICE_STATUS_PROCESS query(SC_HANDLE service) {
        // The zeroed status matters to the polling callers: a failed query leaves state 0, which
        // is no service state, so it cannot pass for SERVICE_STOPPED. The failure itself is
        // recorded by the expectation, which lets the caller go on.
        SERVICE_STATUS_PROCESS status{};
        DWORD needed = 0;
        EXPECT_TRUE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                                         sizeof status, &needed));
        return status;
    }


    // The path contains blanks, so command lines built from it put it in quotes.
    const std::u16string kProgram = u"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe";
    std::unique_ptr<TestMachine> machine_;
};

TEST_F(Services, StopTakesTheStopDelayAndEndsTheServicesProcess) {
    // The delay is long on purpose: it leaves about one real second in which the service is still
    // pending, enough for the second stop below to meet that state.
    const DWORD process = runningService(u"Q7UpdateServer", 100000, 3000);
    ASSERT_TRUE(running(process));
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = OpenServiceW(manager, u"q7updateserver", SERVICE_ALL_ACCESS);  // names ignore case
    ASSERT_NE(service, nullptr);
    SERVICE_STATUS_PROCESS status = query(service);
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(status.dwProcessId, process);

    SERVICE_STATUS plain{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &plain));
    EXPECT_EQ(plain.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(plain.dwWaitHint, 3000u);
    EXPECT_EQ(plain.dwCheckPoint, 1u);
    // A pending service takes no further stop. The three stops sent in this test, one accepted,
    // one while pending and one after the end, must leave a count of one request in the record.
    EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &plain));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));

    // 100 virtual seconds are one real second at this machine's clock scale.
    EXPECT_TRUE(eventually([&] { return query(service).dwCurrentState == SERVICE_STOPPED; }));
    // The program ignores stop requests, so its end shows that stopping the service also ends its
    // process. It is polled separately because the process may still be seen for a moment after
    // the state has changed.
    EXPECT_TRUE(eventually([&] { return !running(process); }));
    EXPECT_EQ(query(service).dwProcessId, 0u);
    EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &plain));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
    // The qualified name is needed because the local handle named service hides the testkit
    // function.
    EXPECT_EQ(wsi::testkit::service(u"Q7UpdateServer")->stopRequests, 1);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

TEST_F(Services, CheckPointsGrowWhilePendingAndANeverStoppingServiceStopsWhenItsProcessEnds) {
    // With a delay of -1 only the end of the process can complete the stop; the check point grows
    // every 500 virtual ms, which is 5 real ms.
    const DWORD process = runningService(u"Stubborn", -1, 10000, 500);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceW(manager, u"Stubborn", SERVICE_ALL_ACCESS);
    ASSERT_NE(service, nullptr);
    SERVICE_STATUS plain{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &plain));
    const DWORD first = query(service).dwCheckPoint;
    // Two steps beyond the first reading are asked for, so a single change right after the stop
    // request does not satisfy the test; the state must still be pending afterwards.
    EXPECT_TRUE(eventually([&] { return query(service).dwCheckPoint >= first + 2; }));
    EXPECT_EQ(query(service).dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));

    HANDLE h = OpenProcess(MAXIMUM_ALLOWED, FALSE, process);
    // The exit code is the value that GetExitCodeProcess also gives for a running process. The
    // service must still become stopped, so the end of a process cannot be judged by its exit code
    // alone.
    ASSERT_TRUE(TerminateProcess(h, STILL_ACTIVE));
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
    EXPECT_TRUE(eventually([&] { return query(service).dwCurrentState == SERVICE_STOPPED; }));
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

TEST_F(Services, AccessAndExistence) {
    runningService(u"Q7UpdateServer", 0);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, GENERIC_READ);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(OpenServiceW(manager, u"NoSuchService", GENERIC_READ), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    SC_HANDLE reader = OpenServiceW(manager, u"Q7UpdateServer", GENERIC_READ);
    ASSERT_NE(reader, nullptr);
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(reader, &status));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    // The user is still elevated here: the refusal comes from the rights the handle was opened
    // with, since GENERIC_READ covers the status query but not a stop.
    EXPECT_FALSE(ControlService(reader, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SERVICE_STATUS_PROCESS small{};
    DWORD needed = 0;
    // Eight bytes cannot hold the structure, so nothing usable is returned except the needed size,
    // which must be that of the whole structure.
    EXPECT_FALSE(QueryServiceStatusEx(reader, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&small), 8, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, sizeof(SERVICE_STATUS_PROCESS));
    CloseServiceHandle(reader);
    CloseServiceHandle(manager);

    // From here the user is not elevated. Full access is refused when a handle is opened, for the
    // manager as for a service, while a read handle to the manager is still granted.
    machine_->setIni("user", "elevated", "0");
    EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    manager = OpenSCManagerW(nullptr, nullptr, GENERIC_READ);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(OpenServiceW(manager, u"Q7UpdateServer", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseServiceHandle(manager);
}

// A name with a separator would name a key below another service's key.
TEST_F(Services, NamesWithSeparatorsAreInvalid) {
    declareService([] {
        ServiceRecord s;
        s.name = u"Host";
        return s;
    }());
    // A subkey of "Host" that looks like a service of its own.
    HKEY sub = nullptr;
    // The key is made through the registry and not the service manager, so it exists without any
    // service having been created under that name. This makes the refusals below depend on the
    // name and not on a missing key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Services\\Host\\Sub", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    const std::u16string image = u"C:\\x.exe";
    // The size is in bytes and includes the terminating null: the 8 characters of the path give (8
    // + 1) * 2 = 18.
    RegSetValueExW(sub, u"ImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(image.c_str()),
                   static_cast<DWORD>((image.size() + 1) * sizeof(char16_t)));
    RegCloseKey(sub);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    // The names cover both kinds of slash, a separator at the start and at the end, a subkey that
    // exists and a parent that does not.
    for (const char16_t* name : {u"Host\\Sub", u"Host/Sub", u"\\Host", u"Host\\", u"New\\Sub", u"New/Sub"}) {
        // Clearing the error keeps a code left by the previous call or name from satisfying the
        // check that follows.
        SetLastError(0);
        EXPECT_EQ(OpenServiceW(manager, name, SERVICE_ALL_ACCESS), nullptr) << toUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << toUtf8(name);
        SetLastError(0);
        EXPECT_EQ(CreateServiceW(manager, name, nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                 SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, u"C:\\x.exe", nullptr, nullptr, nullptr,
                                 nullptr, nullptr),
                  nullptr)
            << toUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << toUtf8(name);
    }
    CloseServiceHandle(manager);
    EXPECT_TRUE(machine_->regKeyExists("HKLM", u"SYSTEM\\CurrentControlSet\\Services\\Host\\Sub"));
    // A refused creation must leave nothing behind, not even the parent key. Removing a record by
    // such a name is refused as well, so the subkey of the other service survives.
    EXPECT_FALSE(machine_->regKeyExists("HKLM", u"SYSTEM\\CurrentControlSet\\Services\\New"));
    EXPECT_FALSE(removeServiceRecord(u"Host\\Sub"));
    EXPECT_TRUE(machine_->regKeyExists("HKLM", u"SYSTEM\\CurrentControlSet\\Services\\Host\\Sub"));
}

TEST_F(Services, DeletionWaitsUntilTheServiceHasStopped) {
    runningService(u"Q7UpdateServer", 100000);
    declareService([] {
        ServiceRecord s;
        s.name = u"Idle";
        return s;
    }());
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE idle = OpenServiceW(manager, u"Idle", SERVICE_ALL_ACCESS);
    // A service that is not running is deleted without waiting: its record is gone at the next
    // look and its name can no longer be opened.
    ASSERT_TRUE(DeleteService(idle));
    CloseServiceHandle(idle);
    EXPECT_FALSE(service(u"Idle"));
    EXPECT_EQ(OpenServiceW(manager, u"Idle", GENERIC_READ), nullptr);

    SC_HANDLE busy = OpenServiceW(manager, u"Q7UpdateServer", SERVICE_ALL_ACCESS);
    // For a running service the call succeeds but only marks it, with DeleteFlag set to 1 in its
    // key. Until the stop, the record stays, a second deletion fails and the name cannot be used
    // for a new service.
    ASSERT_TRUE(DeleteService(busy));
    EXPECT_FALSE(DeleteService(busy));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
    const std::u16string key = u"SYSTEM\\CurrentControlSet\\Services\\Q7UpdateServer";
    EXPECT_EQ(machine_->regValue("HKLM", key, u"DeleteFlag")->dword(), 1u);
    EXPECT_EQ(CreateServiceW(manager, u"Q7UpdateServer", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                             SERVICE_AUTO_START, SERVICE_ERROR_IGNORE, u"C:\\x.exe", nullptr, nullptr, nullptr,
                             nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
    ASSERT_TRUE(service(u"Q7UpdateServer"));
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(busy, SERVICE_CONTROL_STOP, &status));
    // The handle busy is still open at this point, so it is the completed stop that removes the
    // record and its key, not the closing of the handle.
    EXPECT_TRUE(eventually([] { return !service(u"Q7UpdateServer"); }));
    EXPECT_FALSE(machine_->regKeyExists("HKLM", key));
    EXPECT_EQ(deletedServices(), (std::vector<std::u16string>{u"Idle", u"Q7UpdateServer"}));
    CloseServiceHandle(busy);
    CloseServiceHandle(manager);
}

TEST_F(Services, CreatedServiceStartsItsProgram) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    const std::u16string path = u"\"" + kProgram + u"\"";
    // The dependencies are a list of strings closed by an empty one. The written \0 ends the only
    // name and the literal's own terminator ends the list. The null account further on is what
    // makes the record show LocalSystem.
    SC_HANDLE created = CreateServiceW(manager, u"Q7Service", u"Q7Service", SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_IGNORE,
                                       path.c_str(), nullptr, nullptr, u"PreinstalledService\0", nullptr, nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(query(created).dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    ASSERT_TRUE(StartServiceW(created, 0, nullptr));
    // The start is polled because the call may return before the service is running; the process
    // id is read only after that.
    EXPECT_TRUE(eventually([&] { return query(created).dwCurrentState == SERVICE_RUNNING; }));
    const DWORD process = query(created).dwProcessId;
    EXPECT_TRUE(running(process));
    EXPECT_EQ(processRecord(process)->session, 0u);
    EXPECT_EQ(processRecord(process)->user, u"SYSTEM");
    EXPECT_FALSE(StartServiceW(created, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
    const auto record = service(u"Q7Service");
    EXPECT_EQ(record->imagePath, path);
    EXPECT_EQ(record->dependencies, std::vector<std::u16string>{u"PreinstalledService"});
    const auto image = machine_->regValue("HKLM", u"SYSTEM\\CurrentControlSet\\Services\\Q7Service", u"ImagePath");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->type, 2u);
    EXPECT_EQ(image->text(), path);
    EXPECT_EQ(record->account, u"LocalSystem");
    CloseServiceHandle(created);
    CloseServiceHandle(manager);
}

TEST_F(Services, ScToolStopsAndDeletes) {
    // The delay of -1 keeps the service pending after the first stop, so the second sc call
    // reliably meets a service that accepts no control. The tool hands the Windows error on as its
    // exit code.
    const DWORD process = runningService(u"Bonjour Service", -1);
    EXPECT_EQ(runAndWait(u"sc.exe stop \"Bonjour Service\""), 0u);
    EXPECT_EQ(runAndWait(u"sc.exe stop \"Bonjour Service\""), static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
    // Deleting a service in stop pending succeeds and only marks it, which is why the record can
    // still be read afterwards.
    EXPECT_EQ(runAndWait(u"sc.exe delete \"Bonjour Service\""), 0u);
    ASSERT_TRUE(service(u"Bonjour Service"));
    EXPECT_TRUE(service(u"Bonjour Service")->deletePending);
    // Its program ends: the service has stopped and its deletion completes.
    HANDLE h = OpenProcess(MAXIMUM_ALLOWED, FALSE, process);
    ASSERT_TRUE(TerminateProcess(h, 1));
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    EXPECT_TRUE(eventually([] { return !service(u"Bonjour Service"); }));
    EXPECT_EQ(runAndWait(u"sc.exe delete \"Bonjour Service\""), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_NE(readWholeFile(machine_->root() / "tools.log").find("sc: sc.exe stop \"Bonjour Service\"\n"), std::string::npos);
}

}  // namespace

namespace {

// The uninstaller's way of ending every process of a name: snapshot, open, terminate with
// the current exit code, wait; again until none is left.
DWORD terminateByName(const std::u16string& name, DWORD timeout) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (equalNoCase(entry.szExeFile, name)) {
            id = entry.th32ProcessID;
            break;
        }
    CloseHandle(snapshot);
    // No match answers ERROR_FILE_NOT_FOUND, which is also what finally ends the repetition at the
    // bottom of this function.
    if (id == 0) return ERROR_FILE_NOT_FOUND;
    HANDLE process = OpenProcess(MAXIMUM_ALLOWED, FALSE, id);
    DWORD code = 0;
    // The code read from a running process is STILL_ACTIVE, so that is the exit code the ended
    // process keeps. The order of the conditions makes GetLastError belong to the first call that
    // failed.
    if (process == nullptr || !GetExitCodeProcess(process, &code) || !TerminateProcess(process, code)) return GetLastError();
    const DWORD waited = WaitForSingleObject(process, timeout);
    CloseHandle(process);
    if (waited == WAIT_TIMEOUT) return WAIT_TIMEOUT;
    // Each call ends one process and then looks again from a new snapshot. With three instances
    // the calls nest three deep, the fourth finds none, and each outer loop gets the same answer
    // once more and stops. The result 0 speaks for the first match; a failure in a later round
    // ends the loop but is not passed on.
    while (terminateByName(name, timeout) == 0) {
    }
    return 0;
}

// The uninstaller's service stop: poll at a tenth of the wait hint (1 to 10 s), and after
// 180 s also end the service's program by name.
DWORD stopServiceAsTheUninstaller(const std::u16string& name) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_ALL_ACCESS);
    if (service == nullptr) return ERROR_FILE_NOT_FOUND;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status, &needed);
    SERVICE_STATUS plain{};
    if (status.dwCurrentState != SERVICE_STOPPED) {
        // The result is not looked at: whether the stop was accepted or refused, for instance
        // because one is already pending, the loop goes by the state it reads.
        ControlService(service, SERVICE_CONTROL_STOP, &plain);
        const DWORD start = GetTickCount();
        while (status.dwCurrentState != SERVICE_STOPPED) {
            // A hint of 3000 gives 300 and is raised to 1000; a hint of 200000 gives 20000 and is
            // cut to 10000. A hint of 0 therefore also waits a full second and does not spin.
            Sleep(std::clamp<DWORD>(status.dwWaitHint / 10, 1000, 10000));
            // The unsigned difference stays right when the tick count wraps around. Past the
            // limit, every further poll tries again to end the program until the service reads as
            // stopped.
            if (GetTickCount() - start >= 180000) terminateByName(name + u".exe", 60000);
            if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status,
                                      &needed))
                break;
        }
    }
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return status.dwCurrentState == SERVICE_STOPPED ? 0 : 5;
}

TEST_F(Services, UninstallerStopWaitsForASlowServiceAndEndsOneThatNeverStops) {
    // A delay of 2000 ms with a hint of 3000 ms means polls one second apart, so the stop
    // completes after a few polls and far below the 180 s limit.
    const DWORD slow = runningService(u"Q7UpdateServer", 2000, 3000);
    const DWORD slowStart = GetTickCount();
    EXPECT_EQ(stopServiceAsTheUninstaller(u"Q7UpdateServer"), 0u);
    EXPECT_GE(GetTickCount() - slowStart, 1000u);  // at least one poll of a second
    EXPECT_TRUE(eventually([&] { return !running(slow); }));  // the stopped service's program ends

    // A service that never reports stopped: after 180 virtual seconds its program, found by
    // the service's name, is ended, and then the service is stopped.
    fakeProgram(*machine_, u"C:\\Program Files\\MALVO\\Update\\Stubborn.exe", "run=forever\non-stop=ignore\n");
    // This service needs a program of its own: the forced end searches for the service's name with
    // .exe added, and the fixture's shared program would not match Stubborn.
    ServiceRecord s;
    s.name = u"Stubborn";
    s.stopDelayMs = -1;
    const DWORD stubborn = declareRunningService(s, u"\"C:\\Program Files\\MALVO\\Update\\Stubborn.exe\"");
    const DWORD start = GetTickCount();
    EXPECT_EQ(stopServiceAsTheUninstaller(u"Stubborn"), 0u);
    // The lower bound shows that the program was not ended before the limit, and the terminated
    // flag shows that it was ended by force.
    EXPECT_GE(GetTickCount() - start, 180000u);
    EXPECT_TRUE(eventually([&] { return !running(stubborn); }));
    EXPECT_TRUE(processRecord(stubborn)->terminated);
}

TEST_F(Services, TerminatingByNameEndsEveryInstance) {
    fakeProgram(*machine_, u"C:\\Program Files\\MALVO\\Client\\LanguageSelector.exe", "run=forever\n");
    std::vector<DWORD> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(startProgram(u"\"C:\\Program Files\\MALVO\\Client\\LanguageSelector.exe\""));
    // The name is given in lower case to show that the match ignores case; one call has to end all
    // three instances.
    EXPECT_EQ(terminateByName(u"languageselector.exe", 60000), 0u);
    for (DWORD id : ids) {
        EXPECT_FALSE(running(id));
        // The processes count as ended although their exit code is the still-active one, because
        // the helper passes on the code it has just read.
        EXPECT_EQ(processRecord(id)->exitCode, static_cast<DWORD>(STILL_ACTIVE));
    }
    EXPECT_EQ(terminateByName(u"LanguageSelector.exe", 60000), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A service program's own commands, as installers have them: the install command registers the
// service running the quoted program, the start command starts it (the service manager then
// runs the program without argument, which keeps running), the remove command deletes it;
// each command ends with the script's exit code.
TEST_F(Services, ServiceProgramsRegisterStartAndDeleteTheirService) {
    const std::u16string program = u"C:\\Program Files\\MALVO\\Client\\service\\Player Service.exe";
    fakeProgram(*machine_, program, serviceProgramDirectives(u"Player", "install", "start", "uninstall"));
    const std::u16string quoted = u"\"" + program + u"\"";
    EXPECT_EQ(runAndWait(quoted + u" install"), 0u);
    std::optional<ServiceRecord> player = service(u"Player");
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->imagePath, quoted);
    EXPECT_EQ(player->state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(runAndWait(quoted + u" start"), 0u);
    ASSERT_TRUE(eventually([] { return service(u"Player") && service(u"Player")->state == SERVICE_RUNNING; }));
    EXPECT_TRUE(running(service(u"Player")->processId));
    // The command line has no start argument, so the running process is the one the service
    // manager launched from the image path and not the start command itself.
    EXPECT_EQ(processRecord(service(u"Player")->processId)->commandLine, quoted);

    // A start command that does nothing leaves the service stopped; a runtime installer's code.
    fakeProgram(*machine_, u"C:\\Setup\\Lazy.exe", serviceProgramDirectives(u"Lazy", "install", "start", "remove", false));
    EXPECT_EQ(runAndWait(u"C:\\Setup\\Lazy.exe install"), 0u);
    EXPECT_EQ(runAndWait(u"C:\\Setup\\Lazy.exe start"), 0u);
    EXPECT_EQ(service(u"Lazy")->state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(runAndWait(u"C:\\Setup\\Lazy.exe remove"), 0u);
    EXPECT_FALSE(service(u"Lazy").has_value());
    // The code 3010 does not fit the 8 bits of a host exit status, which would leave 194, so this
    // also checks that the whole code comes through.
    fakeProgram(*machine_, u"C:\\Setup\\vc_redist.x86.exe", installerDirectives(ERROR_SUCCESS_REBOOT_REQUIRED));
    EXPECT_EQ(runAndWait(u"C:\\Setup\\vc_redist.x86.exe /quiet /norestart"), 3010u);
}

}  // namespace
