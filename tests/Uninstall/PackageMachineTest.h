// A machine for the package workers and the package manager: the system tools on a very fast
// virtual clock, the uninstall log in the install folder, and the suite's packages put on the
// machine as the catalogue describes them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/UninstallInfo.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_suite.h"

namespace package_test {

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

inline const std::u16string kRoot = u"C:\\Program Files\\MALVO";
inline const std::u16string kInstall = kRoot + u"\\Install";
// Every day's log file is kept: on the fast clock a run may pass midnight.
constexpr int32_t kKeptLogFiles = 1000;
inline const std::u16string kBrowserEmulation =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// Where the suite keeps a program, by its name.
inline std::u16string programPath(const std::u16string& name) {
    static const std::set<std::u16string> update = {u"Q7UpgradeManager", u"Q7UpgradeServerService", u"Q7UpgradeClient",
                                                    u"Q7UpdateServer"};
    static const std::set<std::u16string> service = {u"Q7RVNservice", u"Q7Client.Service.RVNlayer", u"mDNSResponder"};
    static const std::set<std::u16string> client = {
        u"Q7Client", u"Q7ConfTool", u"Q7PlayService", u"Q7ClipLauncher", u"Q7DumpFileUploader",
        u"VideoWallAgentManager", u"VideoWallAgentService", u"LanguageSelector", u"Q7LauncherAppLink",
        u"Q7ProblemReporter", u"Q7RemoteSetup", u"Q7PersonMatchClient", u"Q7PersonMatchSearch",
        u"Q7PersonMatchViewer"};
    const std::u16string file = withExeExtension(Q7String(name)).str();
    const size_t dot = name.rfind(u'.');
    const std::u16string base = dot != std::u16string::npos && name.substr(dot) == u".exe" ? name.substr(0, dot) : name;
    if (update.count(base) != 0) return kRoot + u"\\Update\\" + file;
    if (service.count(base) != 0) return kRoot + u"\\Client\\service\\" + file;
    if (client.count(base) != 0) return kRoot + u"\\Client\\" + file;
    return kRoot + u"\\Server\\" + file;
}

inline std::u16string fileName(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }

// What goes wrong on the machine: services that never stop, products whose removal fails.
struct SuiteFaults {
    std::set<std::u16string> neverStoppingServices;
    std::map<int32_t, DWORD> removalErrors;
};

// The package as its installation leaves it; services already declared by another package
// are not declared again.
inline SuitePackage suitePackage(const Qpv::ZelboQpvInfo& entry, const SuiteFaults& faults,
                                 std::set<std::u16string>& declaredServices) {
    SuitePackage p;
    p.name = entry.name.str();
    p.upgradeCode = entry.upgradeCode.str();
    p.removalError = faults.removalErrors.count(entry.id) != 0 ? faults.removalErrors.at(entry.id) : 0;
    std::set<std::u16string> files;
    auto addProgram = [&](const Q7String& name) {
        const std::u16string path = programPath(name.str());
        if (!files.insert(path).second) return;
        const bool slashStop = name.str() == u"Q7Client" || name.str() == u"Q7ClipLauncher";
        p.programs.push_back({path, slashStop ? "run=forever\nstop-argument=/stop\n" : "run=forever\n", true});
    };
    for (const Qpv::ServiceInfo& program : entry.programs) addProgram(program.name);
    for (const Q7String& name : entry.terminatePrograms) addProgram(name);
    for (const Q7String& name : entry.firewallPrograms) {
        const std::u16string path = programPath(name.str());
        if (files.insert(path).second) p.files.push_back(path);
        p.firewallRules.push_back({fileName(path), u"In", u"Allow", path, true});
    }
    for (const Q7String& name : entry.services) {
        if (!declaredServices.insert(name.str()).second) continue;
        SuiteService s{name.str(), programPath(name.str()), 0, 0};
        // A service that never stops, polled every ten seconds of machine time until the
        // stop gives up after ten minutes.
        if (faults.neverStoppingServices.count(name.str()) != 0) s = {name.str(), u"", -1, 100000};
        p.services.push_back(s);
    }
    if ((entry.command.steps & stepPlayerService) != 0) p.productServices.push_back(u"Q7Client.Service.RVNlayer");
    if ((entry.command.steps & stepBonjour) != 0 && declaredServices.insert(u"Bonjour Service").second) {
        const std::u16string responder = programPath(u"mDNSResponder");
        p.programs.push_back({responder, "run=forever\nstop-argument=-remove\n", false});
        p.services.push_back({u"Bonjour Service", responder, 0, 0});
        p.firewallRules.push_back({u"bonjour", u"In", u"Allow", responder, true});
    }
    return p;
}

class PackageMachineTest : public ::testing::Test {
protected:
    // A hundred virtual milliseconds a real one: the minute a program is given to end after
    // it was terminated is still more than half a real second on a loaded machine.
    virtual double clockScale() const { return 0.01; }
    virtual bool x64() const { return true; }

    void SetUp() override {
        machine_ = MachineBuilder()
                       .clockScale(clockScale())
                       .architecture(x64())
                       .folder(kInstall)
                       .regDword("HKLM", kBrowserEmulation, u"q7client.exe", 11001)
                       .regDword("HKLM", kBrowserEmulation, u"q7conftool.exe", 11001)
                       .regDword("HKLM", kBrowserEmulation, u"other.exe", 11001)
                       .build();
        systemTools(*machine_);
        ASSERT_TRUE(log_.start(Q7String(kInstall), Q7String(u"uninstall"), kKeptLogFiles));
        manager_ = std::make_unique<ZelboQpvManager>();
    }
    void TearDown() override {
        manager_.reset();
        log_.stop();
        endStartedPrograms();
        machine_.reset();
    }

    // Installs the packages (by id) of the manager's catalogue.
    std::vector<InstalledPackage> installPackages(const std::set<int32_t>& ids, const SuiteFaults& faults = {},
                                                  bool declaredProcesses = false) {
        SuiteBuilder suite(kRoot);
        suite.programTypes(0x83).declaredProcesses(declaredProcesses);
        std::set<std::u16string> declared;
        for (int32_t id : ids) suite.package(suitePackage(*packageEntries[id], faults, declared));
        return suite.install(*machine_);
    }

    Qpv::ZelboQpvInfo& entry(int32_t id) { return *packageEntries[id]; }
    ZelboBaseQpv& worker(int32_t id) {
        ZelboBaseQpv* w = dynamic_cast<ZelboBaseQpv*>(entry(id).worker.get());
        w->setPaths(Q7String(kRoot), Q7String(kInstall));
        return *w;
    }

    // The log's lines so far, without their time stamps; the log goes on afterwards.
    std::vector<std::string> logLines() {
        // Two whole turns of the writer after the wake-up: every line queued so far is in the
        // file, however loaded the machine (the stop alone drains for a second at most).
        const uint64_t turns = log_.writerTurns();
        log_.wakeUp();
        eventually([&] { return log_.writerTurns() >= turns + 2; }, std::chrono::seconds(60));
        log_.stop();
        std::vector<std::string> lines;
        std::vector<Q7String> names;
        listFiles(Q7String(kInstall), Q7String(u"txt"), &names);
        for (const Q7String& name : names) {
            const std::string text = machine_->readFile(kInstall + u"\\" + name.str());
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(start, end - start);
                start = end + 1;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const size_t stamp = line.find(']');
                if (stamp != std::string::npos) lines.push_back(line.substr(stamp + 1));
            }
            DeleteFileW((kInstall + u"\\" + name.str()).c_str());
        }
        log_.start(Q7String(kInstall), Q7String(u"uninstall"), kKeptLogFiles);
        return lines;
    }

    // Waits until the tools a step started without waiting (netsh, sc) have ended.
    static void toolsDone() {
        eventually([] {
            for (const char16_t* tool : {u"netsh.exe", u"sc.exe", u"msiexec.exe"})
                for (const auto& r : processesNamed(tool))
                    if (running(r.id)) return false;
            return true;
        }, std::chrono::milliseconds(20000));
    }

    static std::vector<std::u16string> commandLinesOf(const std::u16string& file) {
        std::vector<std::u16string> lines;
        for (const auto& r : processesNamed(file)) lines.push_back(r.commandLine);
        return lines;
    }

    std::unique_ptr<TestMachine> machine_;
    InstallFileLog log_;
    std::unique_ptr<ZelboQpvManager> manager_;
};

}  // namespace package_test
