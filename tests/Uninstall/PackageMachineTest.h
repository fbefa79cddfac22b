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
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallInfo.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_suite.h"
#include "SuiteOnMachine.h"

namespace package_test {

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;
using namespace suite_on_machine;

inline const std::u16string kInstall = kRoot + u"\\Install";
// Every day's log file is kept: on the fast clock a run may pass midnight.
constexpr int32_t kKeptLogFiles = 1000;
inline const std::u16string kBrowserEmulation =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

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
        // Each test is a run of its own: nothing an earlier one found remaining counts.
        resetRemovalOutcome();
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

    static void toolsDone() { systemToolsDone(std::chrono::milliseconds(20000)); }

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
