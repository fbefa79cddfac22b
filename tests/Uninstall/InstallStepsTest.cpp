// The install side of the package workers on simulated machines, with the installers, service
// programs and system tools run as real processes: the step chain in its order, a failing step
// that ends it, command lines below folders with blanks, a 32-bit machine, the runtimes' restart
// request, the wait for the player service and the folders the chain never deletes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <windows.h>
#include <winsvc.h>
#include <msi.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "InstallMachine.h"
#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"
#include "wsi/install_store.h"
#include "wsi/service_store.h"
#include "wsi/testkit_security.h"
#include "wsi/testkit_msi.h"

using namespace install_test;

namespace {

const std::u16string kBrowserEmulation =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// What the chain of a client package with every step bit starts, in order.
const char* const kEveryStepTrace[] = {
    "service PreinstalledService.exe",           // 2: the watchdog service, started
    "netsh.exe delete Q7Client.exe",             // 3: firewall rules, Server before Client
    "netsh.exe add Q7Client.exe",
    "netsh.exe delete Q7RVNservice.exe",
    "netsh.exe add Q7RVNservice.exe",
    "netsh.exe delete bonjour",                  // 7: the old responder goes
    "mDNSResponder.exe -remove",
    "mDNSResponder.exe -install",                // 8: the responder
    "netsh.exe delete bonjour",
    "netsh.exe add bonjour",
    "CP210xVCPInstaller_x64.exe /S /SE",         // 15: the USB driver
    "Q7RVNservice.exe install",                  // 16: the player service
    "Q7RVNservice.exe start",
    "service Q7RVNservice.exe",
};

// Files the archive steps unpack, below the install root.
const char16_t* const kUnpacked[] = {
    u"Server\\extern\\codecs\\codec.dll", u"Server\\extern\\fonts\\font.ttf", u"Client\\extern\\codecs\\codec.dll",
    u"Client\\extern\\fonts\\font.ttf",   u"Server\\Cuda_Win10.bin",          u"Server\\openSource.bin",
    u"Server\\network.bin",               u"Server\\plugin\\Plugin_x64.bin",  u"Client\\setup\\ClientSetup.ini",
};

std::vector<std::string> strings(const char* const* first, size_t count) { return {first, first + count}; }

// netsh is waited for only a few real milliseconds on the fast clock: its rule comes when it ends.
bool hasRule(const std::u16string& name, const std::u16string& program) {
    return eventually([&] {
        for (const FirewallRule& rule : firewallRules())
            if (rule.name == name && rule.program == program) return true;
        return false;
    });
}

class InstallSteps : public InstallMachineTest {
protected:
    MachineBuilder& describe(MachineBuilder& builder) const override {
        return builder.regString("HKLM", u"SOFTWARE\\WOW6432Node\\Morv Windows XP Embedded", u"Version", u"2009")
            .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"PreinstalledServiceVersion", u"1.0");
    }

    // The client package with every step bit, on a machine with all its installers.
    bool installEveryStep() {
        productIdentity.productType = 4;  // the embedded systems' brand: the digest library step runs
        options_.installMdnsResponder = 1;
        entry(MalvoClientPackage).command.steps = kEveryStep;
        layOutSource(MalvoClientPackage);
        layOutInstallTree();
        return worker(MalvoClientPackage).installSteps();
    }

    static void expectServices() {
        const std::optional<ServiceRecord> watchdog = service(u"PreinstalledService");
        ASSERT_TRUE(watchdog.has_value());
        EXPECT_EQ(watchdog->imagePath, u"\"" + kRoot + u"\\Server\\PreinstalledService.exe\"");
        EXPECT_EQ(watchdog->description.rfind(u"RTC, Watchdog Manager Service for(", 0), 0u);
        EXPECT_EQ(watchdog->failureActions.size(), 3u);
        EXPECT_EQ(watchdog->state, static_cast<DWORD>(SERVICE_RUNNING));
        const std::optional<ServiceRecord> manager = service(u"Q7Service");
        ASSERT_TRUE(manager.has_value());
        EXPECT_EQ(manager->description.rfind(u"Manages ", 0), 0u);
        EXPECT_EQ(manager->dependencies, std::vector<std::u16string>{u"PreinstalledService"});
        EXPECT_TRUE(service(u"Bonjour Service").has_value());
        EXPECT_EQ(service(u"Q7Client.Service.RVNlayer")->state, static_cast<DWORD>(SERVICE_RUNNING));
    }
};

TEST_F(InstallSteps, EveryStepBitRunsTheStepsInTheirOrderAndDeletesTheSourceFolder) {
    ASSERT_TRUE(installEveryStep());
    EXPECT_EQ(trace(), strings(kEveryStepTrace, std::size(kEveryStepTrace)));
    for (const char16_t* file : kUnpacked) EXPECT_TRUE(machine_->exists(kRoot + u"\\" + file)) << toUtf8(file);
    // Each unpacked file is on the list of files the uninstaller removes.
    for (const char16_t* file : kUnpacked) EXPECT_EQ(files_.paths.count(Q7String(kRoot + u"\\" + file)), 1u);
    EXPECT_EQ(machine_->readFile(u"C:\\Windows\\System32\\wdigest.dll"), "digest");
    EXPECT_TRUE(hasRule(u"Q7Client.exe", kRoot + u"\\Client\\Q7Client.exe"));
    EXPECT_TRUE(hasRule(u"bonjour", kServiceFolder + u"\\mDNSResponder.exe"));
    expectServices();
    EXPECT_FALSE(machine_->exists(kSource));
}

// No program the suite runs as a service lies where users who are not administrators may
// change it, once every step has run: the service manager's folder holds the watchdog service.
TEST_F(InstallSteps, NoServiceProgramLiesWhereUsersMayChangeIt) {
    ASSERT_TRUE(installEveryStep());
    std::vector<std::u16string> programs;
    for (const ServiceRecord& service : serviceRecords()) {
        const std::u16string& line = service.imagePath;
        const std::u16string program =
            !line.empty() && line[0] == u'"' ? line.substr(1, line.find(u'"', 1) - 1) : line.substr(0, line.find(u".exe") + 4);
        if (program.rfind(kRoot, 0) == 0) programs.push_back(program);
    }
    ASSERT_GE(programs.size(), 3u);
    for (const std::u16string& program : programs)
        EXPECT_FALSE(othersThanAdministratorsCanChangeProgram(program.c_str())) << toUtf8(program);
}

// A root made in the drive's root hands every signed-in user the right to change what is made in
// it: before the steps set up a service there, the root becomes the administrators'.
TEST_F(InstallSteps, ARootInTheDrivesRootBecomesTheAdministratorsBeforeItHoldsAService) {
    const std::u16string root = u"C:\\MALVO";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    fake(root + u"\\Server\\PreinstalledService.exe", "[] run=forever\n");
    ASSERT_TRUE(othersThanAdministratorsCanChangeProgram((root + u"\\Server\\PreinstalledService.exe").c_str()));
    entry(PreinstalledServicePackage).command.steps = 0x100;
    ZelboBaseQpv& w = worker(PreinstalledServicePackage);
    w.setPaths(Q7String(root), Q7String(root + u"\\Install"));
    ASSERT_TRUE(w.installSteps());
    ASSERT_TRUE(serviceRecord(u"PreinstalledService"));
    EXPECT_FALSE(othersThanAdministratorsCanChangeProgram((root + u"\\Server\\PreinstalledService.exe").c_str()));
    EXPECT_FALSE(othersThanAdministratorsCanChange(root.c_str()));
}

TEST_F(InstallSteps, AFailingFirewallStepEndsTheChainAndKeepsTheSourceFolder) {
    // Without netsh no rule can be added: the third step fails.
    ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\netsh.exe"));
    EXPECT_FALSE(installEveryStep());
    EXPECT_EQ(trace(), std::vector<std::string>{"service PreinstalledService.exe"});
    EXPECT_TRUE(machine_->exists(kSource + u"\\MalvoClient\\network.zip"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Client\\setup\\ClientSetup.ini"));
    EXPECT_FALSE(service(u"Q7Service").has_value());
}

TEST_F(InstallSteps, WithoutStepBitsOnlyTheSourceFolderGoes) {
    entry(MalvoClientPackage).command.steps = 0;
    layOutSource(MalvoClientPackage);
    layOutInstallTree();
    ASSERT_TRUE(worker(MalvoClientPackage).installSteps());
    EXPECT_TRUE(trace().empty());
    EXPECT_FALSE(machine_->exists(kSource));
    EXPECT_TRUE(machine_->exists(u"C:\\Setup Files\\clientsetup.zip"));
}

// Below "C:\Program Files" and "C:\Setup Files" an unquoted program path would start
// "C:\Program.exe" or "C:\Setup.exe" first; every command line quotes its program.
TEST_F(InstallSteps, ProgramsBelowFoldersWithBlanksAreNeverTakenForPlantedOnes) {
    for (const char16_t* planted : {u"C:\\Program.exe", u"C:\\Setup.exe"})
        fake(planted, "write=C:\\planted.txt|run\n");
    entry(MalvoClientPackage).command.prerequisites = 0x7;
    entry(MalvoClientPackage).command.installMethod = 0;  // no installer package to prepare
    layOutSource(MalvoClientPackage);
    ASSERT_TRUE(worker(MalvoClientPackage).installPrerequisites());
    ASSERT_TRUE(installEveryStep());
    EXPECT_TRUE(processesNamed(u"Program.exe").empty());
    EXPECT_TRUE(processesNamed(u"Setup.exe").empty());
    EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
    // Its install and start commands and the service manager ran the player program itself.
    EXPECT_EQ(processesNamed(u"Q7RVNservice.exe").size(), 3u);
}

// The player service is asked to start again every 250 ms until it starts or 5 s have passed;
// the step succeeds either way.
TEST_F(InstallSteps, ThePlayerServiceIsAskedAgainUntilItStartsOrTimeIsUp) {
    layOutInstallTree(false);
    const DWORD since = GetTickCount();
    ASSERT_TRUE(worker(MalvoClientPackage).installPlayerService());
    EXPECT_GE(GetTickCount() - since, kPlayerServiceWaitMs);
    const size_t starts = processesNamed(u"Q7RVNservice.exe").size() - 1;
    EXPECT_GE(starts, 2u);  // the first and at least one more
    EXPECT_EQ(service(u"Q7Client.Service.RVNlayer")->state, static_cast<DWORD>(SERVICE_STOPPED));
    for (const ProcessRecord& r : processesNamed(u"Q7RVNservice.exe")) {
        EXPECT_EQ(r.currentDirectory, kServiceFolder);
        EXPECT_EQ(r.showCommand, static_cast<DWORD>(SW_HIDE));
    }
}

// The suite's programs that the install steps and the removal run with administrator rights
// (the responder's install and removal, the player service's install and removal) run only where
// users cannot change them; where they can, none runs, the log says why, and the step fails or
// the removal is incomplete.
TEST_F(InstallSteps, ASuiteProgramUsersMayChangeIsNeverRunByAStepOrTheRemoval) {
    const std::u16string responder = kServiceFolder + u"\\mDNSResponder.exe";
    const std::u16string player = kServiceFolder + u"\\Q7RVNservice.exe";
    const struct {
        const char* caller;
        std::u16string program;
        const char16_t* arguments;
        // True when the step or removal reports success.
        std::function<bool(ZelboBaseQpv&)> run;
        std::string refusal;
    } callers[] = {
        {"responder install", responder, u" -install", [](ZelboBaseQpv& w) { return w.installMdnsResponder(); },
         "BaseQpv::installSteps - not run: " + toUtf8(responder) + ", "},
        {"player service install", player, u" install", [](ZelboBaseQpv& w) { return w.installPlayerService(); },
         "BaseQpv::installSteps - not run: " + toUtf8(player) + ", "},
        {"responder removal", responder, u" -remove",
         [](ZelboBaseQpv& w) {
             w.uninstall();
             return !removalIncomplete();
         },
         "Remains after the removal: the responder's service, its removal by " + toUtf8(responder) + " not run: "},
        {"player service removal", player, u" uninstall",
         [](ZelboBaseQpv& w) {
             w.uninstall();
             return !removalIncomplete();
         },
         "Remains after the removal: the player service, its removal by " + toUtf8(player) + " not run: "},
    };
    const wsi::testkit::AclState usersMayWrite{false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}};
    options_.installMdnsResponder = 1;
    entry(MalvoClientPackage).command.installMethod = 0;
    layOutInstallTree();
    std::vector<std::string> refusals;
    for (const bool usersMayChange : {false, true}) {
        // The folder above the programs' own: the steps keep the programs' folder to the
        // administrators, never the one above it.
        if (usersMayChange) wsi::testkit::setAcl(kRoot + u"\\Client", usersMayWrite);
        for (const auto& c : callers) {
            SCOPED_TRACE(std::string(c.caller) + (usersMayChange ? ", users may change a folder on its way" : ""));
            entry(MalvoClientPackage).command.steps =
                std::string(c.caller).find("responder") != std::string::npos ? stepBonjour : stepPlayerService;
            resetRemovalOutcome();
            const std::u16string commandLine = u"\"" + c.program + u"\"" + c.arguments;
            const auto runs = [&] {
                size_t n = 0;
                for (const ProcessRecord& r : processes()) n += r.commandLine == commandLine ? 1 : 0;
                return n;
            };
            const size_t before = runs();
            EXPECT_EQ(c.run(worker(MalvoClientPackage)), !usersMayChange);
            EXPECT_EQ(runs() > before, !usersMayChange);
            if (usersMayChange)
                refusals.push_back(c.refusal + "users who are not administrators may change it or its folder");
        }
    }
    const std::string text = installLog(log_, *machine_, kInstall);
    for (const std::string& refusal : refusals) EXPECT_NE(text.find(refusal), std::string::npos) << refusal;
}

// The player service's program takes its libraries from beside it (the install step keeps each
// of them to the administrators by name). The removal finds one there that users may write:
// run with administrator rights, the program would run their code, so it is not run, and the
// removal says what stayed.
TEST_F(InstallSteps, ThePlayerServiceRemovalRunsNoProgramBesideALibraryUsersMayChange) {
    const std::u16string player = kServiceFolder + u"\\Q7RVNservice.exe";
    const std::u16string library = kServiceFolder + u"\\Q7RVNserver.dll";
    entry(MalvoClientPackage).command.installMethod = 0;
    entry(MalvoClientPackage).command.steps = stepPlayerService;
    layOutInstallTree();
    machine_->writeFile(library, "MZ");
    wsi::testkit::setAcl(library, {false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}});
    // The program and its folder are the administrators' alone.
    ASSERT_FALSE(othersThanAdministratorsCanChange(player.c_str()));
    ASSERT_FALSE(othersThanAdministratorsCanChange(kServiceFolder.c_str()));
    resetRemovalOutcome();
    worker(MalvoClientPackage).uninstall();
    const std::u16string commandLine = u"\"" + player + u"\" uninstall";
    size_t runs = 0;
    for (const ProcessRecord& r : processes()) runs += r.commandLine == commandLine ? 1 : 0;
    EXPECT_EQ(runs, 0u);
    EXPECT_TRUE(removalIncomplete());
}

// The source folder is deleted at the end of the chain, except where that would take a drive,
// the system, the users' profiles or the installed suite with it.
TEST_F(InstallSteps, TheSourceFolderIsNeverADriveTheSystemAProfileOrTheInstallRoot) {
    const char16_t* const kept[] = {u"C:\\", u"C:", u"C:\\Windows", u"C:\\Users", u"C:\\Users\\Other",
                                    u"C:\\Program Files", u"C:\\Program Files\\MALVO", u"C:\\Setup Files\\..",
                                    u"Packages"};
    for (const char16_t* folder : {u"C:\\Windows\\a", u"C:\\Users\\Other\\b", u"C:\\Program Files\\MALVO\\c"})
        machine_->writeFile(folder, "kept");
    entry(MalvoClientPackage).command.steps = 0;
    ZelboBaseQpv& w = worker(MalvoClientPackage);
    for (const char16_t* folder : kept) {
        w.sourceFolder = Q7String(folder);
        EXPECT_TRUE(w.installSteps());
    }
    for (const char16_t* file : {u"C:\\Windows\\a", u"C:\\Users\\Other\\b", u"C:\\Program Files\\MALVO\\c"})
        EXPECT_TRUE(machine_->exists(file)) << toUtf8(file);
    w.sourceFolder = Q7String(u"C:\\Users\\Other\\Downloads\\Setup");
    machine_->writeFile(u"C:\\Users\\Other\\Downloads\\Setup\\x.zip", "x");
    EXPECT_TRUE(w.installSteps());
    EXPECT_FALSE(machine_->exists(u"C:\\Users\\Other\\Downloads\\Setup"));
}

// A runtime installer ending with 3010 asks for a restart, noted for the installer; one that
// ends having installed nothing, or cannot be started, is logged and stops the package: the
// package is never installed without its runtime.
TEST_F(InstallSteps, RuntimeInstallersNoteARestartRequestAndAFailedOrMissingOneStopsThePackage) {
    struct Case {
        DWORD exitCode;
        bool installed;
        int32_t rebootRequired;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1603, false, 0}, Case{ERROR_SUCCESS_REBOOT_REQUIRED, true, 1},
                          Case{ERROR_PRODUCT_VERSION, true, 0}}) {
        SCOPED_TRACE(c.exitCode);
        options_.rebootRequired = 0;
        entry(UpdateServicePackage).command.prerequisites = 0x2;
        entry(UpdateServicePackage).command.installMethod = 0;
        layOutSource(UpdateServicePackage, c.exitCode);
        // The forwarding operations reach the suite's own version.
        ZelboBaseQpv& w = worker(UpdateServicePackage);
        EXPECT_EQ(c.exitCode == 0 ? w.installPrerequisites() : w.prerequisitesB(), c.installed);
        EXPECT_EQ(options_.rebootRequired, c.rebootRequired);
    }
    layOutSource(UpdateServicePackage);
    entry(UpdateServicePackage).command.prerequisites = 0x7;
    ASSERT_TRUE(worker(UpdateServicePackage).installPrerequisites());
    ASSERT_TRUE(DeleteFileW((packageFolder(UpdateServicePackage) + u"\\vcredist_2015_2019\\vc_redist.x64.exe").c_str()));
    const size_t x86Runs = processesNamed(u"vc_redist.x86.exe").size();
    EXPECT_FALSE(worker(UpdateServicePackage).installPrerequisites());
    EXPECT_EQ(processesNamed(u"vc_redist.x86.exe").size(), x86Runs + 1);
    const std::string text = installLog(log_, *machine_, kInstall);
    for (const char* line : {"BaseQpv::Install [vcredist_2005]", "BaseQpv::Install [vcredist_2005_x64]",
                             "BaseQpv::Install [vcredist_2015_2019]",
                             "installVcredist2015_2019 install fail: vcredist_2015_2019\\vc_redist.x86.exe (exit code 1603)",
                             "installVcredist2015_2019 install fail: vcredist_2015_2019\\vc_redist.x64.exe"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The installer package through the Windows Installer, its result handed out, and the browser-
// emulation values of the client tools in the 64-bit registry view.
TEST_F(InstallSteps, InstallRunsThePackageAndSetsTheClientToolsBrowserEmulation) {
    MsiPackage client;
    client.productCode = u"{5E0A4C11-0000-4000-8000-000000000023}";
    client.upgradeCode = entry(MalvoClientPackage).upgradeCode.str();
    client.name = u"MALVO Client";
    client.files = {{u"Client\\Q7Client.exe", "#!wsi-fake\nrun=forever\n"}};
    writeMsiPackage(packageFolder(MalvoClientPackage) + u"\\MalvoClient.msi", client);
    // An install that fails hands out the installer's answer.
    client.failAt = 1;
    writeMsiPackage(packageFolder(MalvoClientPackage) + u"\\MalvoClient.msi", client);
    int result = -1;
    EXPECT_FALSE(worker(MalvoClientPackage).install(result));
    EXPECT_EQ(result, 1603);
    client.failAt = 0;
    writeMsiPackage(packageFolder(MalvoClientPackage) + u"\\MalvoClient.msi", client);
    ASSERT_TRUE(worker(MalvoClientPackage).install(result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Client\\Q7Client.exe"));
    EXPECT_NE(machine_->debugOutput().find("[BEGIN]PackageInstallerMsi"), std::string::npos);
    EXPECT_EQ(machine_->regValue("HKLM", kBrowserEmulation, u"q7client.exe")->dword(), kBrowserEmulationMode);
    EXPECT_FALSE(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\"
                                            u"FEATURE_BROWSER_EMULATION", u"q7client.exe"));
}

// A 32-bit Windows 7: the x86 runtimes, installers and archives, the .NET runtime, no CUDA
// runtime and no browser-emulation values.
class InstallStepsOn32BitWindows7 : public InstallMachineTest {
protected:
    bool x64() const override { return false; }
    MachineBuilder& describe(MachineBuilder& builder) const override { return builder.windowsVersion(6, 1, 7601); }
};

TEST_F(InstallStepsOn32BitWindows7, TheX86InstallersAndArchivesAreUsed) {
    entry(MalvoClientPackage).command = Qpv::QpvInfo::Command(0x2, 0x8, kEveryStep);
    layOutSource(MalvoClientPackage);
    layOutInstallTree();
    ZelboBaseQpv& w = worker(MalvoClientPackage);
    int result = -1;
    ASSERT_TRUE(w.installPrerequisites());
    ASSERT_TRUE(w.install(result));
    EXPECT_EQ(result, -1);  // no installer package: the result stays
    ASSERT_TRUE(w.installSteps());
    EXPECT_EQ(processesNamed(u"vc_redist.x86.exe").size(), 1u);
    EXPECT_TRUE(processesNamed(u"vc_redist.x64.exe").empty());
    EXPECT_EQ(processesNamed(u"CP210xVCPInstaller_x86.exe").size(), 1u);
    EXPECT_TRUE(processesNamed(u"CP210xVCPInstaller_x64.exe").empty());
    const std::vector<ProcessRecord> dotnet = processesNamed(u"dotnetfx.exe");
    ASSERT_EQ(dotnet.size(), 1u);
    // Run from its copy in a work folder only the system and the administrators may change.
    const std::u16string copy = dotnet[0].currentDirectory;
    EXPECT_EQ(copy.rfind(u"C:\\Zelbo_temp_xdpr_", 0), 0u);
    EXPECT_EQ(dotnet[0].commandLine, u"\"" + copy + u"\\dotnetfx.exe\" /q:a /c:\"install /l /qn\"");
    EXPECT_FALSE(machine_->exists(copy));
    EXPECT_EQ(dotnet[0].showCommand, static_cast<DWORD>(SW_SHOW));
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Server\\plugin\\Plugin.bin"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\plugin\\Plugin_x64.bin"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\Cuda_Win10.bin"));
    EXPECT_FALSE(machine_->regKeyExists("HKLM", kBrowserEmulation));
}

}  // namespace

namespace {

const std::u16string kCodec = kRoot + u"\\Server\\Q7Codec.dll";

// An update over an installed version whose package is damaged: the previous file stays, the
// step fails, the source folder (the only whole copy) stays, and the run is no success.
TEST_F(InstallSteps, ADamagedPackageKeepsTheInstalledVersionAndTheSourceFolder) {
    const std::string installed(3000, 'v');
    const struct {
        const char* what;
        std::vector<ziptest::Entry> entries;
        bool cut;                // the archive's end, with its directory, is gone
        bool directory = false;  // the directory's record of the entry is damaged
    } cases[] = {
        {"a damaged CRC", {{"Q7Codec.dll", std::string(5000, 'n'), ziptest::Method::Deflated, 0x77u}}, false},
        {"a truncated entry", {{"Q7Codec.dll", "short", ziptest::Method::Stored, std::nullopt, 4000}}, false},
        {"a truncated archive", {{"Q7Codec.dll", std::string(5000, 'n'), ziptest::Method::Stored}}, true},
        {"a damaged directory", {{"Q7Codec.dll", std::string(5000, 'n'), ziptest::Method::Stored}}, false, true},
    };
    entry(MalvoClientPackage).command.steps = 0x10000;  // the open-source components only
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine_->writeFile(kCodec, installed);
        const std::u16string archive = packageFolder(MalvoClientPackage) + u"\\openSource.zip";
        zip(archive, c.entries);
        if (c.cut) std::filesystem::resize_file(machine_->hostPath(archive), 2000);
        if (c.directory) {
            std::fstream file(machine_->hostPath(archive), std::ios::in | std::ios::out | std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            file.clear();
            file.seekp(static_cast<std::streamoff>(bytes.find(std::string("PK\x01\x02", 4))));
            file.put('\x55');
        }
        EXPECT_FALSE(worker(MalvoClientPackage).installSteps());
        EXPECT_EQ(machine_->readFile(kCodec), installed);
        EXPECT_TRUE(machine_->exists(archive));
        EXPECT_EQ(files_.paths.count(Q7String(kCodec)), 0u);
    }
    const std::string text = installLog(log_, *machine_, kInstall);
    EXPECT_NE(text.find("entries of the archive not unpacked"), std::string::npos);
    EXPECT_NE(text.find("the archive cannot be read"), std::string::npos);
    EXPECT_NE(text.find("a step failed, the source folder is kept"), std::string::npos);
}

// A file-size limit stands in for a full disk.
TEST_F(InstallSteps, AFullDiskKeepsTheInstalledVersionAndTheSourceFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string installed(3000, 'v');
    machine_->writeFile(kCodec, installed);
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::u16string archive = packageFolder(MalvoClientPackage) + u"\\network.zip";
    zip(archive, {{"Q7Codec.dll", big, ziptest::Method::Stored}});
    entry(MalvoClientPackage).command.steps = 0x20000;  // the network models only
    const auto install = [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536, 65536};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
        if (worker(MalvoClientPackage).installSteps()) std::_Exit(11);
        if (machine_->readFile(kCodec) != installed) std::_Exit(12);
        if (!machine_->exists(archive)) std::_Exit(13);
        std::_Exit(0);
    };
    EXPECT_EXIT(install(), ::testing::ExitedWithCode(0), "");
}

// Asks a fake program's running instance to stop, as its own stop command does, and waits for
// its end: the code it ended with (a run that was over before the request ends with the code
// of its run).
std::optional<DWORD> endOnStopRequest(DWORD id, uint64_t sequence) {
    updateProcessRecord(id, [&](ProcessRecord& r) {
        if (r.sequence == sequence) r.stopRequested = true;
    });
    std::optional<DWORD> code;
    eventually([&] { return (code = processExitCode(id, sequence)).has_value(); });
    return code;
}

// A service of the watchdog's name whose program lies outside the install root is another
// vendor's: it is neither described as the suite's nor started. The suite's own is both. So is
// one written for the suite's program whose unquoted line Windows would start another file for.
TEST_F(InstallSteps, OnlyTheSuitesOwnServiceOfTheWatchdogsNameIsDescribedAndStarted) {
    layOutInstallTree();
    entry(MalvoClientPackage).command.steps = 0x100;
    const struct {
        std::u16string program;
        bool suites;
        const char16_t* planted = nullptr;  // a program Windows finds first for an unquoted line
    } cases[] = {
        {u"\"C:\\Other Vendor\\PreinstalledService.exe\"", false},
        {u"\"" + kRoot + u"\\Server\\PreinstalledService.exe\"", true},
        {kRoot + u"\\Server\\PreinstalledService.exe", true},
        {kRoot + u"\\Server\\PreinstalledService.exe", false, u"C:\\Program.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.program) + (c.planted != nullptr ? " beside " + toUtf8(c.planted) : ""));
        if (c.planted != nullptr) fake(c.planted, "write=C:\\planted.txt|run=forever\n");
        ServiceRecord existing;
        existing.name = existing.displayName = u"PreinstalledService";
        existing.imagePath = c.program;
        existing.description = u"As it was";
        declareService(existing);
        ASSERT_TRUE(worker(MalvoClientPackage).installSteps());
        const std::optional<ServiceRecord> after = service(u"PreinstalledService");
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->imagePath, c.program);
        EXPECT_EQ(after->description.rfind(u"RTC, Watchdog Manager Service for(", 0) == 0, c.suites);
        if (c.suites) {
            std::optional<ServiceRecord> started;
            EXPECT_TRUE(eventually([&] {
                started = service(u"PreinstalledService");
                return started->state == SERVICE_RUNNING;
            }));
            // Running, not merely seen running before it ended: its program runs its service
            // until it is asked to stop.
            if (started->state == SERVICE_RUNNING) {
                EXPECT_EQ(endOnStopRequest(started->processId, started->processSequence), kWatchdogStopCode);
            }
        } else {
            EXPECT_EQ(after->state, static_cast<DWORD>(SERVICE_STOPPED));
        }
        EXPECT_TRUE(processesNamed(u"Program.exe").empty());
        EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
        endStartedPrograms();
    }
    EXPECT_NE(installLog(log_, *machine_, kInstall).find("BaseQpv::installPreinstalledService - left alone"),
              std::string::npos);
}

// The install root elsewhere, reached through a link at its usual place; the log beside the media.
class InstallStepsWithTheRootMoved : public InstallMachineTest {
protected:
    std::u16string logFolder() const override { return u"C:\\Setup Files\\Logs"; }
};

// The source folder and the install root are judged by the folders they reach: a source folder
// that holds the root through a link, or lies in it, is never deleted.
TEST_F(InstallStepsWithTheRootMoved, ASourceFolderThatHoldsTheRootThroughALinkIsKept) {
    std::filesystem::remove_all(machine_->hostPath(kRoot));
    machine_->writeFile(u"C:\\Media\\MALVO\\Server\\Q7Server.exe", "installed");
    machine_->writeFile(u"C:\\Media\\notes.txt", "the user's notes");
    machine_->link(kRoot, TestMachine::driveTarget(u"C:\\Media\\MALVO"));
    machine_->link(u"C:\\Media Link", TestMachine::driveTarget(u"C:\\Media"));
    entry(MalvoClientPackage).command.steps = 0;
    ZelboBaseQpv& w = worker(MalvoClientPackage);
    for (const char16_t* source : {u"C:\\Media", u"C:\\Media Link", u"C:\\Media\\MALVO\\Setup",
                                   u"C:\\Program Files\\MALVO\\Setup"}) {
        SCOPED_TRACE(toUtf8(source));
        machine_->writeFile(std::u16string(source) + u"\\Setup\\x.zip", "x");
        w.sourceFolder = Q7String(source);
        EXPECT_TRUE(w.installSteps());
        EXPECT_EQ(machine_->readFile(u"C:\\Media\\MALVO\\Server\\Q7Server.exe"), "installed");
        EXPECT_EQ(machine_->readFile(u"C:\\Media\\notes.txt"), "the user's notes");
        EXPECT_TRUE(machine_->exists(std::u16string(source) + u"\\Setup\\x.zip"));
    }
    EXPECT_NE(installLog(log_, *machine_, logFolder()).find("source folder kept, it is or holds the install root"),
              std::string::npos);
}

}  // namespace
