// The package workers on a machine with the suite's programs: what is asked to stop, what is
// ended, which rules, services and products go, the log lines, and command lines that a path
// with blanks cannot turn into another program.
#include <shellapi.h>
#include <windows.h>
#include <winsvc.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "PackageMachineTest.h"
#include "ScenarioGuards.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "wsi/testkit_security.h"

using namespace package_test;

namespace {

class Workers : public PackageMachineTest {};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Update service: programs to terminate are ended, the standalone manager is asked to stop
// (quoted), the hosted server is left to the forced pass.
TEST_F(Workers, WithoutForceProgramsAreEndedOrAskedToStop) {
    const auto installed = installPackages({UpdateServicePackage});
    const std::u16string manager = programPath(u"Q7UpgradeManager");
    const std::u16string server = programPath(u"Q7UpgradeServerService");
    ASSERT_TRUE(worker(UpdateServicePackage).stopProgram(false));

    EXPECT_TRUE(processesNamed(u"LanguageSelector.exe").back().terminated);
    EXPECT_TRUE(processesNamed(u"Q7UpgradeClient.exe").back().terminated);
    EXPECT_EQ(commandLinesOf(u"Q7UpgradeManager.exe").back(), u"\"" + manager + u"\" stop");
    const auto request = processesNamed(u"Q7UpgradeManager.exe").back();
    EXPECT_EQ(request.currentDirectory, kRoot + u"\\Update");
    EXPECT_EQ(request.showCommand, static_cast<DWORD>(SW_HIDE));
    EXPECT_TRUE(eventually([&] { return !running(installed[0].programIds[0]); }, std::chrono::seconds(60)));
    EXPECT_EQ(processRecord(installed[0].programIds[0])->terminated, false);  // it obeyed
    // The stop request is a program of the same name: it has ended too before the forced pass.
    EXPECT_TRUE(eventually(
        [&] {
            for (const auto& p : processesNamed(u"Q7UpgradeManager.exe"))
                if (running(p.id)) return false;
            return true;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(commandLinesOf(u"Q7UpgradeServerService.exe").size(), 1u);  // no stop request
    EXPECT_TRUE(running(installed[0].programIds[1]));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"BaseQpv::stopProgram - w/t Terminate [LanguageSelector]",
                                                    "BaseQpv::stopProgram - w/t Terminate [Q7UpgradeClient]",
                                                    "BaseQpv::stopProgram - w/t Stop [Q7UpgradeManager]"}));

    // With force the hosted program and the service's process go too.
    ASSERT_TRUE(worker(UpdateServicePackage).stopProgram(true));
    EXPECT_FALSE(running(installed[0].programIds[1]));
    EXPECT_FALSE(running(installed[0].serviceIds[0]));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"BaseQpv::stopProgram - w/t Terminate [Q7UpgradeServerService]",
                                                    "BaseQpv::stopProgram [Q7UpdateServer] - w/t Terminate"}));
    // Nothing runs any more: nothing is logged.
    ASSERT_TRUE(worker(UpdateServicePackage).stopProgram(true));
    EXPECT_TRUE(logLines().empty());
}

// Below "C:\Program Files" an unquoted command line would start "C:\Program.exe" first: the
// stop requests of the update manager and the client, the player service's removal and
// msiexec never run it, nor a msiexec in the current folder.
TEST_F(Workers, APlantedProgramBelowAPathWithBlanksNeverRuns) {
    fakeProgram(*machine_, u"C:\\Program.exe", "write=C:\\planted.txt|ran\n");
    fakeProgram(*machine_, u"C:\\msiexec.exe", "write=C:\\planted.txt|ran\n");
    installPackages({UpdateServicePackage, MalvoClientPackage});
    SetCurrentDirectoryW(u"C:\\");
    for (int32_t id : {UpdateServicePackage, MalvoClientPackage}) worker(id).stopProgram(false);
    for (int32_t id : {UpdateServicePackage, MalvoClientPackage}) worker(id).uninstall();
    toolsDone();

    EXPECT_TRUE(processesNamed(u"Program.exe").empty());
    EXPECT_TRUE(processesNamed(u"C:\\msiexec.exe").empty());
    EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
    const auto client = commandLinesOf(u"Q7Client.exe");
    EXPECT_NE(std::find(client.begin(), client.end(), u"\"" + kRoot + u"\\Client\\Q7Client.exe\" /stop"), client.end());
    const auto rvn = commandLinesOf(u"Q7RVNservice.exe");
    ASSERT_FALSE(rvn.empty());
    EXPECT_EQ(rvn.back(), u"\"" + kRoot + u"\\Client\\service\\Q7RVNservice.exe\" uninstall");
    EXPECT_EQ(processesNamed(u"Q7RVNservice.exe").back().currentDirectory, kRoot + u"\\Client\\service");
    const auto msiexec = processesNamed(u"msiexec.exe");
    ASSERT_EQ(msiexec.size(), 2u);
    for (const auto& r : msiexec) {
        EXPECT_EQ(r.image, u"C:\\Windows\\System32\\msiexec.exe");
        EXPECT_EQ(r.commandLine.rfind(u"\"C:\\Windows\\System32\\msiexec.exe\" /x \"{", 0), 0u);
    }
    // The same line without quotes would have started the planted program.
    runAndWait(kRoot + u"\\Update\\Q7UpgradeManager.exe stop");
    EXPECT_EQ(processesNamed(u"Program.exe").size(), 1u);
}

// A program is asked to stop from the folder where the suite puts it, never from another that
// holds a program of that name; the stop argument "/stop" is for the client and the clip
// launcher only, compared exactly.
TEST_F(Workers, TheStopRequestRunsFromTheProgramsOwnFolderWithItsArgument) {
    fakeProgram(*machine_, kRoot + u"\\Client\\Q7ConfTool.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Server\\Q7ConfTool.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Client\\q7client.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Client\\Q7ClipLauncher.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Update\\Q7ClipLauncher.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Client\\Q7UpgradeManager.exe", "exit=0\n");
    ZelboBaseQpv& w = worker(MalvoClientPackage);
    for (const char16_t* program : {u"Q7ConfTool.exe", u"q7client.exe", u"Q7ClipLauncher.exe", u"Q7UpgradeManager.exe",
                                    u"Missing.exe"})
        w.requestProgramStop(Q7String(program), true);
    EXPECT_EQ(commandLinesOf(u"Q7ConfTool.exe"), std::vector<std::u16string>{u"\"" + kRoot + u"\\Client\\Q7ConfTool.exe\" stop"});
    EXPECT_EQ(commandLinesOf(u"q7client.exe"), std::vector<std::u16string>{u"\"" + kRoot + u"\\Client\\q7client.exe\" stop"});
    EXPECT_EQ(commandLinesOf(u"Q7ClipLauncher.exe"),
              std::vector<std::u16string>{u"\"" + kRoot + u"\\Client\\Q7ClipLauncher.exe\" /stop"});
    EXPECT_TRUE(commandLinesOf(u"Q7UpgradeManager.exe").empty());
    Q7String folder(u"unchanged");
    EXPECT_FALSE(w.findProgramFolder(Q7String(u"Missing.exe"), folder));
    EXPECT_FALSE(w.findProgramFolder(Q7String(u"Q7UpgradeManager.exe"), folder));
    EXPECT_EQ(folder.str(), u"unchanged");
}

// A stop request runs as the system in every session: not a program whose folder is reached
// through a link that users may point elsewhere, even where the link leads back into the suite,
// nor one that an administrators' link takes out of the install root.
TEST_F(Workers, TheStopRequestRunsNoProgramUsersMayChangeOrOutsideTheRoot) {
    const std::string usersMayChange = "users who are not administrators may change it or its folder";
    const struct {
        const char* layout;
        std::function<void()> plant;
        std::string refusal;
    } rows[] = {
        {"through a link in a folder users may change",
         [&] {
             fakeProgram(*machine_, kRoot + u"\\Server\\Client\\Q7ConfTool.exe", "exit=0\n");
             ASSERT_TRUE(CreateDirectoryW((kRoot + u"\\Shared").c_str(), nullptr));
             wsi::testkit::setAcl(kRoot + u"\\Shared",
                                  {false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}});
             machine_->link(kRoot + u"\\Shared\\A", TestMachine::driveTarget(kRoot + u"\\Server"));
             std::filesystem::remove_all(machine_->hostPath(kRoot + u"\\Client"));
             machine_->link(kRoot + u"\\Client", TestMachine::driveTarget(kRoot + u"\\Shared\\A\\Client"));
         },
         usersMayChange},
        {"through an administrators' junction to a folder outside the root",
         [&] {
             const std::u16string other = u"C:\\Program Files\\Other\\Client";
             fakeProgram(*machine_, other + u"\\Q7ConfTool.exe", "exit=0\n");
             std::filesystem::remove_all(machine_->hostPath(kRoot + u"\\Client"));
             machine_->link(kRoot + u"\\Client", TestMachine::driveTarget(other));
         },
         "it or a folder on its way leads out of the install root"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layout);
        // A fresh machine for each layout.
        TearDown();
        SetUp();
        row.plant();
        worker(MalvoClientPackage).requestProgramStop(Q7String(u"Q7ConfTool.exe"), true);
        EXPECT_TRUE(commandLinesOf(u"Q7ConfTool.exe").empty());
        EXPECT_TRUE(contains(logLines(), "BaseQpv::requestProgramStop - not run, " + row.refusal + " [" +
                                             Q7String(kRoot + u"\\Client\\Q7ConfTool.exe").toStdString() + "]"));
    }
}

// The stop request starts the program as the system in every session, and the program takes
// the libraries beside it first: one there that users may write is their code run as the
// system, though the program and its folder are the administrators' alone.
TEST_F(Workers, TheStopRequestRunsNoProgramBesideALibraryUsersMayChange) {
    const std::u16string program = kRoot + u"\\Client\\Q7ConfTool.exe";
    fakeProgram(*machine_, program, "exit=0\n");
    machine_->writeFile(kRoot + u"\\Client\\Q7Core.dll", "MZ");
    wsi::testkit::setAcl(kRoot + u"\\Client\\Q7Core.dll",
                         {false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}});
    worker(MalvoClientPackage).requestProgramStop(Q7String(u"Q7ConfTool.exe"), true);
    EXPECT_TRUE(commandLinesOf(u"Q7ConfTool.exe").empty());
    const std::string refused = "BaseQpv::requestProgramStop - not run, ";
    const std::vector<std::string> lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(refused, 0) == 0;
    }));
}

// The stop request reaches every active session, with the token of its winlogon.exe.
TEST_F(Workers, TheStopRequestRunsInEveryActiveSession) {
    declareSessions({{0, u"Services", 4}, {1, u"Console", 0}, {2, u"RDP-Tcp#0", 0}, {3, u"RDP-Tcp#1", 1}});
    declareProcess(u"C:\\Windows\\System32\\winlogon.exe", 2);
    fakeProgram(*machine_, kRoot + u"\\Update\\Q7UpgradeManager.exe", "exit=0\n");
    worker(UpdateServicePackage).stopProgram(false);
    const auto started = processesNamed(u"Q7UpgradeManager.exe");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].session, 1u);
    EXPECT_EQ(started[1].session, 2u);
    EXPECT_EQ(started[1].tokenSource.rfind(u"winlogon.exe ", 0), 0u);
}

TEST_F(Workers, AServiceNameWithADotIsEndedAsItStands) {
    const auto installed = installPackages({MalvoClientPackage});
    ASSERT_EQ(installed[0].serviceIds.size(), 1u);
    EXPECT_EQ(processRecord(installed[0].serviceIds[0])->image, kRoot + u"\\Client\\service\\Q7Client.Service.RVNlayer");
    worker(MalvoClientPackage).stopProgram(true);
    EXPECT_FALSE(running(installed[0].serviceIds[0]));
    EXPECT_TRUE(contains(logLines(), "BaseQpv::stopProgram [Q7Client.Service.RVNlayer] - w/t Terminate"));
}

TEST_F(Workers, ServicesAreStoppedAndLogged) {
    installPackages({VideoWallAgentPackage});
    ASSERT_TRUE(worker(VideoWallAgentPackage).stopService());
    EXPECT_EQ(service(u"VideoWallAgentService")->state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(service(u"Q7Client.Service.RVNlayer")->state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"BaseQpv::stopService [Q7Client.Service.RVNlayer]",
                                                    "BaseQpv::stopService [VideoWallAgentService]"}));
    // A package without programs and services does nothing and logs nothing.
    EXPECT_TRUE(worker(AnalyticsEnginePackage).stopService());
    EXPECT_TRUE(worker(AnalyticsEnginePackage).stopProgram(false));
    EXPECT_TRUE(worker(AnalyticsEnginePackage).stopProgram(true));
    EXPECT_TRUE(logLines().empty());
}

// Every file of the program's name below Server, Client and Update, its name in any letter
// case as Windows takes it, has the rule of that name for it deleted; a rule of the same name
// for a program elsewhere stays.
TEST_F(Workers, AFirewallRuleGoesOnlyForTheSuitesFilesOfItsName) {
    const scenario_guards::Canaries canaries(*machine_);
    const std::u16string elsewhere = u"C:\\Program Files\\Other\\Q7ConfTool.exe";
    fakeProgram(*machine_, kRoot + u"\\Server\\sub\\Q7ConfTool.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Client\\Q7ConfTool.exe", "exit=0\n");
    fakeProgram(*machine_, kRoot + u"\\Client\\q7remotesetup.exe", "exit=0\n");
    fakeProgram(*machine_, elsewhere, "exit=0\n");
    declareFirewallRule({u"Q7ConfTool.exe", u"In", u"Allow", kRoot + u"\\Client\\Q7ConfTool.exe", true});
    declareFirewallRule({u"Q7ConfTool.exe", u"In", u"Allow", elsewhere, true});
    declareFirewallRule({u"Q7RemoteSetup.exe", u"In", u"Allow", kRoot + u"\\Client\\q7remotesetup.exe", true});
    ASSERT_TRUE(worker(CommonProgramsPackage).removeFirewallRules());
    toolsDone();
    const std::u16string netsh = u"\"C:\\Windows\\System32\\netsh.exe\" advfirewall firewall delete rule name=\"Q7ConfTool.exe\"";
    EXPECT_EQ(commandLinesOf(u"netsh.exe"),
              (std::vector<std::u16string>{
                  netsh + u" program=\"" + kRoot + u"\\Server\\sub\\Q7ConfTool.exe\"",
                  netsh + u" program=\"" + kRoot + u"\\Client\\Q7ConfTool.exe\"",
                  u"\"C:\\Windows\\System32\\netsh.exe\" advfirewall firewall delete rule name=\"Q7RemoteSetup.exe\" program=\"" +
                      kRoot + u"\\Client\\q7remotesetup.exe\""}));
    const auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].program, elsewhere);
    EXPECT_TRUE(canaries.intact());
}

TEST_F(Workers, WithoutTheResponderNothingOfBonjourIsTouched) {
    ServiceRecord bonjour;
    bonjour.name = u"Bonjour Service";
    bonjour.state = SERVICE_RUNNING;
    declareService(bonjour);
    EXPECT_TRUE(worker(MalvoPackage).removeBonjour());
    EXPECT_TRUE(processes().empty());
    EXPECT_EQ(service(u"Bonjour Service")->stopRequests, 0);
}

// sc.exe is the system's, also while the current folder holds another one.
TEST_F(Workers, TheResponderIsStoppedDeletedAndRemoved) {
    installPackages({MalvoPackage});
    fakeProgram(*machine_, u"C:\\sc.exe", "write=C:\\planted.txt|ran\n");
    SetCurrentDirectoryW(u"C:\\");
    EXPECT_TRUE(worker(MalvoPackage).removeBonjour());
    toolsDone();
    EXPECT_FALSE(service(u"Bonjour Service"));
    EXPECT_EQ(commandLinesOf(u"sc.exe"), (std::vector<std::u16string>{u"\"C:\\Windows\\System32\\sc.exe\" stop \"Bonjour Service\"",
                                                                      u"\"C:\\Windows\\System32\\sc.exe\" delete \"Bonjour Service\""}));
    for (const auto& rule : firewallRules()) EXPECT_NE(rule.name, u"bonjour");
    const auto responder = processesNamed(u"mDNSResponder.exe");
    EXPECT_EQ(responder.back().commandLine, u"\"" + kRoot + u"\\Client\\service\\mDNSResponder.exe\" -remove");
    EXPECT_EQ(responder.back().currentDirectory, kRoot);
    EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
    EXPECT_EQ(findProcessByName(u"mDNSResponder.exe", nullptr), 0);
}

// Another vendor's services under names of the catalogue ("Bonjour Service", the suite's
// service host "Q7Service") are neither stopped nor deleted when their programs lie outside
// the install root; the firewall rule of the suite's responder goes, the vendor's stays.
TEST_F(Workers, AnotherVendorsServicesOfTheSameNameStay) {
    const scenario_guards::Canaries canaries(*machine_);
    fakeProgram(*machine_, kRoot + u"\\Client\\service\\mDNSResponder.exe", "exit=0\n");
    const std::u16string vendor = u"C:\\Program Files\\Bonjour\\mDNSResponder.exe";
    const std::u16string host = u"C:\\Program Files\\Other\\Q7Service.exe";
    fakeProgram(*machine_, vendor, "run=forever\n");
    fakeProgram(*machine_, host, "run=forever\n");
    ServiceRecord bonjour;
    bonjour.name = u"Bonjour Service";
    const DWORD vendorId = declareRunningService(bonjour, u"\"" + vendor + u"\"");
    ServiceRecord other;
    other.name = u"Q7Service";
    const DWORD hostId = declareRunningService(other, host);
    declareFirewallRule({u"bonjour", u"In", u"Allow", vendor, true});
    declareFirewallRule({u"bonjour", u"In", u"Allow", kRoot + u"\\Client\\service\\mDNSResponder.exe", true});
    EXPECT_TRUE(worker(MalvoPackage).stopService());
    EXPECT_TRUE(worker(MalvoPackage).removeBonjour());
    EXPECT_TRUE(worker(ServiceManagerPackage).deleteServices());
    toolsDone();
    for (const char16_t* name : {u"Bonjour Service", u"Q7Service"}) {
        ASSERT_TRUE(service(name)) << toUtf8(name);
        EXPECT_EQ(service(name)->state, static_cast<DWORD>(SERVICE_RUNNING)) << toUtf8(name);
        EXPECT_EQ(service(name)->stopRequests, 0) << toUtf8(name);
        EXPECT_FALSE(service(name)->deletePending) << toUtf8(name);
    }
    EXPECT_TRUE(running(vendorId));
    EXPECT_TRUE(running(hostId));
    EXPECT_TRUE(processesNamed(u"sc.exe").empty());
    const auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].program, vendor);
    EXPECT_TRUE(canaries.intact());
}

TEST_F(Workers, AProductWithoutAnInstalledRelatedProductStartsNoMsiexec) {
    EXPECT_TRUE(worker(PersonMatchServicePackage).BaseQpv::uninstall());
    EXPECT_TRUE(processesNamed(u"msiexec.exe").empty());
    EXPECT_EQ(logLines(), std::vector<std::string>{"BaseQpv::uninstall [PersonMatchService]"});
}

// On 64-bit Windows every package removes the browser-emulation values of the client tools.
TEST_F(Workers, TheBrowserEmulationValuesGoOn64BitWindows) {
    EXPECT_TRUE(worker(AdditionalProgramsPackage).uninstall());
    EXPECT_FALSE(machine_->regValue("HKLM", kBrowserEmulation, u"q7client.exe"));
    EXPECT_FALSE(machine_->regValue("HKLM", kBrowserEmulation, u"q7conftool.exe"));
    EXPECT_TRUE(machine_->regValue("HKLM", kBrowserEmulation, u"other.exe"));
    // Not an installer package: no removal and no log line.
    EXPECT_TRUE(processesNamed(u"msiexec.exe").empty());
    EXPECT_TRUE(logLines().empty());
}

class Workers32 : public PackageMachineTest {
protected:
    bool x64() const override { return false; }
};

TEST_F(Workers32, TheBrowserEmulationValuesStayOn32BitWindows) {
    EXPECT_TRUE(worker(MalvoClientCommonPackage).uninstall());
    EXPECT_TRUE(machine_->regValue("HKLM", kBrowserEmulation, u"q7client.exe"));
    EXPECT_TRUE(machine_->regValue("HKLM", kBrowserEmulation, u"q7conftool.exe"));
}

// A service still running is only marked for deletion; a product whose msiexec fails stays.
// The log names what remains and why.
TEST_F(Workers, WhatRemainsIsLoggedWithItsReason) {
    SuiteFaults faults;
    faults.neverStoppingServices = {u"PreinstalledService"};
    faults.removalErrors = {{PreinstalledServicePackage, 1603}};
    const auto installed = installPackages({PreinstalledServicePackage}, faults);
    EXPECT_TRUE(worker(PreinstalledServicePackage).uninstall());
    toolsDone();
    EXPECT_TRUE(service(u"PreinstalledService"));
    EXPECT_TRUE(service(u"PreinstalledService")->deletePending);
    EXPECT_TRUE(productRecord(installed[0].productCode));
    const std::string product = toUtf8(installed[0].productCode);
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "ZelboBaseQpv::deleteServices [PreinstalledService] - service [PreinstalledService] remains: state 4, delete result 0",
                  "Remains after the removal: the service PreinstalledService of the package PreinstalledService",
                  "BaseQpv::uninstall [PreinstalledService]",
                  "BaseQpv::uninstall [PreinstalledService] - product " + product + " remains: msiexec ended with 1603",
                  "Remains after the removal: the installed product " + product + " of the package PreinstalledService"}));
    EXPECT_TRUE(removalIncomplete());
}

}  // namespace
