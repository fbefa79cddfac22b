// Whole removals of an installed suite: its registry values and keys, files, Start-menu and
// start-up shortcuts, services, products and firewall rules go, the user's own files stay
// unless a purge takes them by its rules, and nothing else on the machine changes. The
// removal runs in this process as the uninstaller runs it, or as the uninstaller process
// itself, also killed halfway and run again.
#include <signal.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "RemovalScenario.h"

using namespace removal_scenario;

namespace {

TEST_F(RemovalScenario, TheSuiteGoesAndOnlyTheUsersFilesStay) {
    const struct {
        const char* name;
        int32_t programType;
        bool purge;
        bool userFiles;
    } cases[] = {
        {"update service", 2, false, true},
        {"update service, purged", 2, true, true},
        {"update service, purged, nothing of the user's", 2, true, false},
        {"server product", 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeOthers(c.userFiles);
        const MachineSnapshot pristine = snapshotMachine(*machine_);
        UninstallInfo info;
        info.programType = c.programType;
        info.installRoot = Q7String(kRoot);
        installSuite(c.programType, info.installFolder().str());
        const MachineSnapshot installed = snapshotMachine(*machine_);

        manager_->prepare(c.programType);
        stopSelectedPackages();
        UninstallProgram::uninstall(nullptr, c.purge);
        toolsDone();
        checkRemoved(pristine, installed, snapshotMachine(*machine_), c.programType == 2, c.purge && c.programType == 2, c.userFiles);
        TearDown();
        SetUp();
    }
}


TEST_F(UninstallerProcess, AQuietRunRemovesTheSuite) {
    // The run with a purge is the one killed halfway below.
    for (const bool purge : {false}) {
        SCOPED_TRACE(purge ? "purge" : "no purge");
        placeOthers(true);
        const MachineSnapshot pristine = snapshot();
        installProgram();
        installSuite(2, installFolder);
        const MachineSnapshot installed = snapshot();
        EXPECT_EQ(runAndWait(commandLine(purge)), 0u);
        toolsDone();
        // The running program and its log stay in the install folder, which keeps the root.
        checkRemoved(pristine, installed, snapshot(), true, purge, true, {installFolder});
        EXPECT_TRUE(machine_->exists(program));
        EXPECT_FALSE(machine_->exists(installFolder + u"\\Updates"));
        EXPECT_NE(log().find("BaseQpv::uninstall [UpdateService]"), std::string::npos) << log();
        TearDown();
        SetUp();
    }
}

// Killed at a point of its removal, and run again: the second run finishes the job.
TEST_F(UninstallerProcess, ARemovalKilledHalfwayFinishesWhenRunAgain) {
    const struct {
        const char* name;
        std::function<bool()> begun;
    } points[] = {
        {"the downloaded updates deleted",
         [&] { return !machine_->exists(installFolder + u"\\Updates"); }},
        {"the first package's removal logged",
         [&] { return log().find("BaseQpv::uninstall [") != std::string::npos; }},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.name);
        placeOthers(true);
        const MachineSnapshot pristine = snapshot();
        installProgram();
        installSuite(2, installFolder);
        const MachineSnapshot installed = snapshot();

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        std::u16string line = commandLine(true);
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
        int32_t hostPid = 0;
        for (const ProcessRecord& r : processes())
            if (r.id == started.dwProcessId) hostPid = r.hostPid;
        ASSERT_NE(hostPid, 0);
        EXPECT_TRUE(eventually([&] { return point.begun() || !running(started.dwProcessId); },
                               std::chrono::seconds(60)));
        const bool killed = ::kill(hostPid, SIGKILL) == 0;
        EXPECT_TRUE(eventually([&] { return !running(started.dwProcessId); }, std::chrono::seconds(60)));
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
        // The tools the killed run started end on their own.
        toolsDone();
        std::cout << "[ killed   ] " << point.name << (killed ? "" : " (too late: it had ended)") << ", product "
                  << (productRecord(installed_[0].productCode) ? "still there" : "gone") << "\n";

        const DWORD again = runAndWait(commandLine(true));
        std::string records;
        for (const ProcessRecord& r : processesNamed(u"Uninstall.exe"))
            records += std::to_string(r.id) + " host " + std::to_string(r.hostPid) + " ended " + std::to_string(r.ended) +
                       " known " + std::to_string(r.exitKnown) + " code " + std::to_string(r.exitCode) + " terminated " +
                       std::to_string(r.terminated) + "\n";
        EXPECT_EQ(again, 0u) << records << log();
        toolsDone();
        checkRemoved(pristine, installed, snapshot(), true, true, true, {installFolder});
        TearDown();
        SetUp();
    }
}

}  // namespace
