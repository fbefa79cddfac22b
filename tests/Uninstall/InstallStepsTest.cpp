// The install side of the package workers on simulated machines, with the installers, service
// programs and system tools run as real processes: the step chain in its order, a failing step
// that ends it, command lines below folders with blanks, a 32-bit machine, the runtimes' restart
// request, the wait for the player service and the folders the chain never deletes.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsvc.h>

#include <string>
#include <vector>

#include "InstallMachine.h"
#include "Uninstall/RegistryValues.h"
#include "wsi/install_store.h"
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
// cannot be started is logged and does not stop the package.
TEST_F(InstallSteps, RuntimeInstallersNoteARestartRequestAndPassOverAMissingOne) {
    struct Case {
        DWORD exitCode;
        int32_t rebootRequired;
    };
    for (const Case& c : {Case{0, 0}, Case{1603, 0}, Case{ERROR_SUCCESS_REBOOT_REQUIRED, 1}}) {
        options_.rebootRequired = 0;
        entry(UpdateServicePackage).command.prerequisites = 0x2;
        entry(UpdateServicePackage).command.installMethod = 0;
        layOutSource(UpdateServicePackage, c.exitCode);
        // The forwarding operations reach the suite's own version.
        ZelboBaseQpv& w = worker(UpdateServicePackage);
        ASSERT_TRUE(c.exitCode == 0 ? w.installPrerequisites() : w.prerequisitesB());
        EXPECT_EQ(options_.rebootRequired, c.rebootRequired) << c.exitCode;
    }
    entry(UpdateServicePackage).command.prerequisites = 0x7;
    ASSERT_TRUE(DeleteFileW((packageFolder(UpdateServicePackage) + u"\\vcredist_2015_2019\\vc_redist.x64.exe").c_str()));
    ASSERT_TRUE(worker(UpdateServicePackage).installPrerequisites());
    log_.stop();
    const std::string text = machine_->readFile(kInstall + u"\\" + [&] {
        std::vector<Q7String> names;
        listFiles(Q7String(kInstall), Q7String(u"txt"), &names);
        return names.empty() ? std::u16string() : names.front().str();
    }());
    for (const char* line : {"BaseQpv::Install [vcredist_2005]", "BaseQpv::Install [vcredist_2005_x64]",
                             "BaseQpv::Install [vcredist_2015_2019]",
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
    EXPECT_EQ(dotnet[0].commandLine, u"\"" + kSource + u"\\dotnetfx\\dotnetfx.exe\" /q:a /c:\"install /l /qn\"");
    EXPECT_EQ(dotnet[0].currentDirectory, kSource + u"\\dotnetfx");
    EXPECT_EQ(dotnet[0].showCommand, static_cast<DWORD>(SW_SHOW));
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Server\\plugin\\Plugin.bin"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\plugin\\Plugin_x64.bin"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\Cuda_Win10.bin"));
    EXPECT_FALSE(machine_->regKeyExists("HKLM", kBrowserEmulation));
}

}  // namespace
