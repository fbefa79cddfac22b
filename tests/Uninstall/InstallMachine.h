// A machine for the install side of the package workers: a source folder with each package's
// installers and archives as fake programs and zip files, the installer's options and service
// manager, the install log in the install folder, and the catalogue of a package manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/AdditionalFileManager.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/UninstallInfo.h"
#include "ZipArchiveMaker.h"
#include "ui/ProductIdentity.h"
#include "wsi/path.h"
#include "wsi/testkit_programs.h"

namespace install_test {

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

inline const std::u16string kRoot = u"C:\\Program Files\\MALVO";
inline const std::u16string kInstall = kRoot + u"\\Install";
inline const std::u16string kSource = u"C:\\Setup Files\\Packages";
inline const std::u16string kSetupProgram = u"C:\\Setup Files\\Setup.exe";
inline const std::u16string kServiceFolder = kRoot + u"\\Client\\service";
inline const std::u16string kDriverFolder = u"CP210x_Windows_Drivers_with_Serial_Enumeration";
// The code the watchdog's fake program ends with when it is asked to stop.
constexpr DWORD kWatchdogStopCode = 42;
constexpr int32_t kEveryStep = 0x1 | 0x8 | 0x10 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x2000 | 0x10000 | 0x20000 |
                               0x40000 | 0x80000 | 0x100000;

// The installer's own service manager.
class TestServiceManager : public ServiceManagerProvider {
public:
    void serviceNameAndPath(Q7String& serviceName, Q7String& programPath) override {
        serviceName = Q7String(u"Q7Service");
        programPath = Q7String(kRoot + u"\\Server\\ServiceManager.exe");
    }
};

// What the install log holds, once its writer has stopped.
inline std::string installLog(InstallFileLog& log, const TestMachine& machine, const std::u16string& folder) {
    log.stop();
    std::vector<Q7String> names;
    listFiles(Q7String(folder), Q7String(u"txt"), &names);
    std::string text;
    for (const Q7String& name : names) text += machine.readFile(folder + u"\\" + name.str());
    return text;
}

class InstallMachineTest : public ::testing::Test {
protected:
    virtual bool x64() const { return true; }
    virtual MachineBuilder& describe(MachineBuilder& builder) const { return builder; }
    // Where the install log goes.
    virtual std::u16string logFolder() const { return kInstall; }

    void SetUp() override {
        MachineBuilder builder;
        // Half speed: netsh is given 5000 ms (2.5 s real) before the rule is renewed, so a slow
        // deletion on a loaded machine never ends after the rule's new addition.
        builder.clockScale(0.5).architecture(x64()).folder(logFolder()).program(kSetupProgram);
        machine_ = describe(builder).build();
        systemTools(*machine_);
        ASSERT_TRUE(log_.start(Q7String(logFolder()), Q7String(u"install"), 1000));
        savedIdentity_ = productIdentity;
        installOptions = &options_;
        serviceManagerProvider = &serviceManager_;
        manager_ = std::make_unique<ZelboQpvManager>();
        files_.setPaths(Q7String(kRoot), Q7String(kInstall));
    }
    void TearDown() override {
        manager_.reset();
        installOptions = nullptr;
        serviceManagerProvider = nullptr;
        productIdentity = savedIdentity_;
        log_.stop();
        endStartedPrograms();
        machine_.reset();
    }

    Qpv::ZelboQpvInfo& entry(int32_t id) { return *packageEntries[id]; }
    ZelboBaseQpv& worker(int32_t id) {
        auto* w = dynamic_cast<ZelboBaseQpv*>(entry(id).worker.get());
        w->setPaths(Q7String(kRoot), Q7String(kInstall));
        w->sourceFolder = Q7String(kSource);
        return *w;
    }
    std::u16string packageFolder(int32_t id) { return kSource + u"\\" + entry(id).name.str(); }

    void zip(const std::u16string& path, const std::vector<ziptest::Entry>& entries) const {
        std::filesystem::create_directories(std::filesystem::path(machine_->hostPath(path)).parent_path());
        ziptest::writeZip(machine_->hostPath(path), entries);
    }
    void fake(const std::u16string& path, const std::string& directives) const {
        fakeProgram(*machine_, path, directives);
    }

    // Every installer and archive a package's prerequisites and steps look for.
    void layOutSource(int32_t id, DWORD runtimeExitCode = 0) {
        const std::u16string folder = packageFolder(id);
        for (const char16_t* file : {u"vcredist_2005\\vcredist_x86.exe", u"vcredist_2005\\vcredist_x64.exe",
                                     u"vcredist_2015_2019\\vc_redist.x86.exe", u"vcredist_2015_2019\\vc_redist.x64.exe"})
            fake(folder + u"\\" + file, installerDirectives(runtimeExitCode));
        fake(kSource + u"\\dotnetfx\\dotnetfx.exe", installerDirectives(0));
        machine_->writeFile(kSource + u"\\wdigest\\wdigest.dll", "digest");
        zip(folder + u"\\extern\\codecs.zip", {{"codecs/codec.dll", "codec"}});
        zip(folder + u"\\extern\\fonts.zip", {{"fonts/font.ttf", "font"}});
        for (const char16_t* name : {u"Cuda_Win10", u"openSource", u"network", u"Plugin_x64", u"Plugin"})
            zip(folder + u"\\" + name + u".zip", {{toUtf8(name) + ".bin", toUtf8(name)}});
        const std::string driver = toUtf8(kDriverFolder) + "/";
        zip(folder + u"\\" + kDriverFolder + u".zip",
            {{driver + "CP210xVCPInstaller_x64.exe", "#!wsi-fake\nexit=0\n"},
             {driver + "CP210xVCPInstaller_x86.exe", "#!wsi-fake\nexit=0\n"}});
        zip(u"C:\\Setup Files\\clientsetup.zip", {{"setup/ClientSetup.ini", "client"}});
    }

    // The programs of the install tree that the steps set up.
    void layOutInstallTree(bool playerStarts = true) {
        fake(kServiceFolder + u"\\mDNSResponder.exe",
             serviceProgramDirectives(u"Bonjour Service", "-install", "-start", "-remove"));
        fake(kServiceFolder + u"\\Q7RVNservice.exe",
             serviceProgramDirectives(u"Q7Client.Service.RVNlayer", "install", "start", "uninstall", playerStarts));
        // The watchdog runs its service whatever its command line holds: started by an unquoted
        // line below "C:\Program Files" it is given the rest of its path as an argument.
        fake(kRoot + u"\\Server\\PreinstalledService.exe",
             "run=forever\nstop-exit=" + std::to_string(kWatchdogStopCode) + "\n");
        fake(kRoot + u"\\Server\\ServiceManager.exe", "[] run=forever\n");
        fake(kRoot + u"\\Client\\Q7Client.exe", "run=forever\n");
    }

    // "<file> <arguments>" of every process started, in start order; service processes
    // (session 0) as "service <file>".
    static std::vector<std::string> trace() {
        std::vector<std::string> lines;
        for (const ProcessRecord& r : processes()) {
            const std::u16string file = r.image.substr(r.image.rfind(u'\\') + 1);
            const size_t exe = r.commandLine.find(u".exe");
            std::u16string rest = exe == std::u16string::npos ? u"" : r.commandLine.substr(exe + 4);
            if (!rest.empty() && rest[0] == u'"') rest.erase(0, 1);
            // netsh as "netsh.exe <add|delete> <rule name>".
            const size_t verb = rest.find(u" rule name=\"");
            if (file == u"netsh.exe" && verb != std::u16string::npos) {
                const size_t name = verb + 12;
                rest = rest.substr(rest.rfind(u' ', verb - 1), verb - rest.rfind(u' ', verb - 1)) + u" " +
                       rest.substr(name, rest.find(u'"', name) - name);
            }
            lines.push_back((r.session == 0 ? "service " : "") + toUtf8(file + rest));
        }
        return lines;
    }

    std::unique_ptr<TestMachine> machine_;
    InstallFileLog log_;
    AdditionalFileManager files_;
    InstallOptions options_;
    TestServiceManager serviceManager_;
    ProductIdentity savedIdentity_;
    std::unique_ptr<ZelboQpvManager> manager_;
};

}  // namespace install_test
