// Whole removals of an installed suite: its registry values and keys, files, Start-menu and
// start-up shortcuts, services, products and firewall rules go, the user's own files stay
// unless a purge takes them by its rules, and nothing else on the machine changes. The
// removal runs in this process as the uninstaller runs it, or as the uninstaller process
// itself, also killed halfway and run again.
#include <signal.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "RemovalScenario.h"
#include "ScenarioGuards.h"

using namespace removal_scenario;

namespace {

struct SuiteCase {
    const char* name;
    int32_t programType;
    bool purge;
    bool userFiles;
};

class SuiteGoes : public RemovalScenario, public ::testing::WithParamInterface<SuiteCase> {};

TEST_P(SuiteGoes, AndOnlyTheUsersFilesStay) {
    const SuiteCase& c = GetParam();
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
}

INSTANTIATE_TEST_SUITE_P(RemovalScenario, SuiteGoes,
                         ::testing::Values(SuiteCase{"updateService", 2, false, true},
                                           SuiteCase{"updateServicePurged", 2, true, true},
                                           SuiteCase{"updateServicePurgedNothingOfTheUsers", 2, true, false},
                                           SuiteCase{"serverProduct", 1, false, true}),
                         [](const ::testing::TestParamInfo<SuiteCase>& info) { return info.param.name; });

TEST_F(UninstallerProcess, AQuietRunRemovesTheSuite) {
    // The run with a purge is the one killed halfway below.
    placeOthers(true);
    const MachineSnapshot pristine = snapshot();
    installProgram();
    installSuite(2, installFolder);
    const MachineSnapshot installed = snapshot();
    EXPECT_EQ(runAndWait(commandLine(false)), 0u);
    toolsDone();
    // The running program and its log stay in the install folder, which keeps the root.
    checkRemoved(pristine, installed, snapshot(), true, false, true, {installFolder});
    EXPECT_TRUE(machine_->exists(program));
    EXPECT_FALSE(machine_->exists(installFolder + u"\\Updates"));
    EXPECT_NE(log().find("BaseQpv::uninstall [UpdateService]"), std::string::npos) << log();
}

// Killed at a point of its removal, and run again: the second run finishes the job.
struct KillPoint {
    const char* name;
    bool (*begun)(const UninstallerProcess& run);
};

class KilledHalfway : public UninstallerProcess, public ::testing::WithParamInterface<KillPoint> {
public:
    bool updatesDeleted() const { return !machine_->exists(installFolder + u"\\Updates"); }
    bool packageRemovalLogged() const { return log().find("BaseQpv::uninstall [") != std::string::npos; }
};

TEST_P(KilledHalfway, AndRunAgainTheRemovalFinishes) {
    const KillPoint& point = GetParam();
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
    EXPECT_TRUE(eventually([&] { return point.begun(*this) || !running(started.dwProcessId); },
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
}

INSTANTIATE_TEST_SUITE_P(
    UninstallerProcess, KilledHalfway,
    ::testing::Values(KillPoint{"downloadedUpdatesDeleted",
                                [](const UninstallerProcess& run) {
                                    return static_cast<const KilledHalfway&>(run).updatesDeleted();
                                }},
                      KillPoint{"firstPackagesRemovalLogged",
                                [](const UninstallerProcess& run) {
                                    return static_cast<const KilledHalfway&>(run).packageRemovalLogged();
                                }}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return info.param.name; });

// A machine whose registry cannot be read is not a machine without the suite: with the HKLM
// hive damaged (a bad line appended, its last line cut off), the suite's key locked against
// the administrator, or the user's hive damaged, the run removes nothing, ends nothing, says
// why in its log and exits with 1603.
struct UnreadableCase {
    const char* name;
    std::string hive;
    scenario_guards::HiveHarm harm;
};

class UnreadableMachine : public UninstallerProcess, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableMachine, IsLeftAsItIs) {
    const UnreadableCase& c = GetParam();
    placeOthers(true);
    installProgram();
    installSuite(2, installFolder);
    const scenario_guards::Canaries canaries(*machine_);
    const MachineSnapshot before = snapshot();
    const fs::path hiveFile = machine_->root() / "registry" / (c.hive + ".reg");
    const std::string sound = wsi::readWholeFile(hiveFile);
    scenario_guards::harmHive(*machine_, c.hive, c.harm, "SOFTWARE\\WOW6432Node\\MALVO");
    const std::string harmed = wsi::readWholeFile(hiveFile);
    EXPECT_EQ(runAndWait(commandLine(true)), 1603u);
    toolsDone();
    // Nothing was written to the harmed hive; with it made sound again, the machine is as
    // before but for the run's log.
    EXPECT_EQ(wsi::readWholeFile(hiveFile), harmed);
    std::ofstream(hiveFile, std::ios::binary | std::ios::trunc) << sound;
    const SnapshotDifference changed = compareSnapshots(before, snapshot()).outside({installFolder});
    EXPECT_TRUE(changed.empty()) << changed.text();
    for (const InstalledPackage& p : installed_)
        for (DWORD id : p.programIds) EXPECT_TRUE(running(id));
    EXPECT_TRUE(machine_->exists(installFolder + u"\\Updates\\u.bin"));
    const std::string text = log();
    EXPECT_NE(text.find("]Nothing was removed: "), std::string::npos) << text;
    EXPECT_EQ(text.find("BaseQpv::"), std::string::npos) << text;
    EXPECT_TRUE(canaries.intact());
}

INSTANTIATE_TEST_SUITE_P(
    UninstallerProcess, UnreadableMachine,
    ::testing::Values(UnreadableCase{"machineHiveWithABadLine", "HKLM", scenario_guards::HiveHarm::Appended},
                      UnreadableCase{"machineHiveCutOff", "HKLM", scenario_guards::HiveHarm::Cut},
                      UnreadableCase{"suiteKeyDenied", "HKLM", scenario_guards::HiveHarm::Denied},
                      UnreadableCase{"userHiveWithABadLine", "HKCU", scenario_guards::HiveHarm::Appended}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

}  // namespace
