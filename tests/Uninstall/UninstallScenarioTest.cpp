// Whole removals on a machine with the suite installed: the packages of a program type are
// prepared, stopped and removed as the uninstaller does it, and afterwards everything of them
// is gone while the other packages are left as they were, also when one package's removal
// fails.
#include <windows.h>
#include <winsvc.h>

#include <algorithm>

#include "PackageMachineTest.h"

using namespace package_test;

namespace {

struct Progress : UninstallProgramListener {
    void onUninstallProgress(int16_t percent) override { percents.push_back(percent); }
    void onUninstallFinished(int32_t) override {}
    std::vector<int16_t> percents;
};

class Scenario : public PackageMachineTest {
protected:
    // A thousand virtual milliseconds a real one: the ten-minute give-up of a service that
    // never stops takes less than a second.
    double clockScale() const override { return 0.001; }

    // Installs the packages (all 30 unless told; their processes as records of the process
    // table, which keeps a whole suite cheap), then removes those of the program type as the
    // uninstaller does. A selected package that is not installed goes through its steps
    // without effect.
    void removeProgramType(int32_t programType, const SuiteFaults& faults = {}, std::set<int32_t> packages = {}) {
        if (packages.empty())
            for (int32_t id = 0; id < packageCount; ++id) packages.insert(id);
        installed_ = installPackages(packages, faults, true);
        fakeProgram(*machine_, u"C:\\Program.exe", "write=C:\\planted.txt|ran\n");
        SetCurrentDirectoryW(u"C:\\");

        manager_->prepare(programType);
        const auto ids = ZelboQpvManager::selectPackagesForType(programType);
        selected_ = std::set<int32_t>(ids.begin(), ids.end());
        manager_->stopPackages(std::list<int32_t>(ids.begin(), ids.end()), Q7String(kRoot), Q7String(kInstall));
        progress_.total = static_cast<int16_t>(manager_->selectedPackages.size());
        progress_.reportProgress();
        manager_->uninstallPackages(&progress_);
        toolsDone();
        lines_ = logLines();
    }

    // File names of the programs the selected packages end by name, in upper case.
    std::set<std::u16string> endedByName() const {
        std::set<std::u16string> names;
        auto add = [&](const Q7String& name) { names.insert(upper(fileName(programPath(name.str())))); };
        for (int32_t id : selected_) {
            const Qpv::ZelboQpvInfo& e = *packageEntries[id];
            for (const auto& program : e.programs) add(program.name);
            for (const auto& name : e.terminatePrograms) add(name);
            for (const auto& name : e.services) add(name);
        }
        return names;
    }

    std::set<std::u16string> rulesOfSelected() const {
        std::set<std::u16string> names;
        for (const InstalledPackage& p : installed_)
            if (selected(p))
                for (const FirewallRule& rule : p.package.firewallRules) names.insert(upper(rule.name));
        return names;
    }

    static std::u16string upper(std::u16string text) {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        return text;
    }

    bool selected(const InstalledPackage& p) const {
        for (int32_t id : selected_)
            if (packageEntries[id]->name.str() == p.package.name) return true;
        return false;
    }

    static bool hasRule(const std::u16string& name) {
        for (const FirewallRule& rule : firewallRules())
            if (rule.name == name) return true;
        return false;
    }

    bool logged(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }

    // Everything of a removed package is gone; a package whose removal failed keeps what the
    // faults say; everything of another package stays unless a removed one ends it by name.
    void checkMachine(const SuiteFaults& faults) {
        const auto ended = endedByName();
        const auto removedRules = rulesOfSelected();
        for (const InstalledPackage& p : installed_) {
            SCOPED_TRACE(toUtf8(p.package.name));
            const bool removed = selected(p);
            const bool productFails = removed && std::any_of(faults.removalErrors.begin(), faults.removalErrors.end(),
                                                             [&](const auto& f) { return packageEntries[f.first]->name.str() == p.package.name; });
            // Products and the version values their removal takes.
            if (!p.productCode.empty()) {
                EXPECT_EQ(productRecord(p.productCode).has_value(), !removed || productFails);
                EXPECT_EQ(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", p.package.name + u"VersionCode")
                              .has_value(),
                          !removed || productFails);
            }
            for (const SuiteService& s : p.package.services) {
                SCOPED_TRACE(toUtf8(s.name));
                const auto record = service(s.name);
                if (!removed) {
                    ASSERT_TRUE(record);
                    EXPECT_EQ(record->state, static_cast<DWORD>(SERVICE_RUNNING));
                    EXPECT_EQ(record->stopRequests, 0);
                } else if (faults.neverStoppingServices.count(s.name) != 0) {
                    ASSERT_TRUE(record);
                    EXPECT_TRUE(record->deletePending);
                } else {
                    EXPECT_FALSE(record);
                }
            }
            size_t next = 0;
            for (const SuiteProgram& program : p.package.programs) {
                if (!program.running) continue;
                const DWORD id = p.programIds[next++];
                const bool endedElsewhere = ended.count(upper(fileName(program.path))) != 0;
                EXPECT_EQ(running(id), !removed && !endedElsewhere) << toUtf8(program.path);
            }
            for (const FirewallRule& rule : p.package.firewallRules)
                EXPECT_EQ(hasRule(rule.name), !removed && removedRules.count(upper(rule.name)) == 0) << toUtf8(rule.name);
        }
        // The planted program never ran.
        EXPECT_TRUE(processesNamed(u"Program.exe").empty());
        EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
        // Progress: 1 before the first package, then after each, 100 at the end.
        ASSERT_EQ(progress_.percents.size(), selected_.size() + 1);
        EXPECT_EQ(progress_.percents.front(), 1);
        EXPECT_EQ(progress_.percents.back(), 100);
        EXPECT_TRUE(std::is_sorted(progress_.percents.begin(), progress_.percents.end()));
        // Every removed package logs its removal.
        for (int32_t id : selected_) {
            if ((packageEntries[id]->command.installMethod & installMethodMsi) == 0) continue;
            EXPECT_TRUE(logged("BaseQpv::uninstall [" + toUtf8(packageEntries[id]->name.str()) + "]"));
        }
        // The client tools' browser-emulation values go with any package on 64-bit Windows.
        EXPECT_FALSE(machine_->regValue("HKLM", kBrowserEmulation, u"q7client.exe"));
        EXPECT_TRUE(machine_->regValue("HKLM", kBrowserEmulation, u"other.exe"));
    }

    std::vector<InstalledPackage> installed_;
    std::set<int32_t> selected_;
    Progress progress_;
    std::vector<std::string> lines_;
};

// The uninstaller's own program type: the update service alone.
TEST_F(Scenario, TheUpdateServiceGoesAndTheServerProductStays) {
    removeProgramType(2);
    EXPECT_EQ(selected_, (std::set<int32_t>{UpdateServicePackage, AdditionalProgramsPackage}));
    checkMachine({});
    EXPECT_TRUE(service(u"Q7Service"));
    EXPECT_TRUE(service(u"Bonjour Service"));
    EXPECT_FALSE(service(u"Q7UpdateServer"));
}

// The server product, with a service that never stops and a product whose removal fails: the
// log says what remains and why, and every other package is removed all the same. On the
// machine: the packages of every kind of step (services, firewall rules, the mDNS responder,
// the player service, programs to ask and to end, products) and the two the server product
// leaves; the other server services are like the two on it, and the service host's package
// like the main one, and would only make the run long.
TEST_F(Scenario, TheServerProductGoesAndWhatCannotGoIsLogged) {
    SuiteFaults faults;
    faults.neverStoppingServices = {u"PreinstalledService"};
    faults.removalErrors = {{5, 1603}};
    removeProgramType(1, faults,
                      {VideoWallAgentPackage, UpdateServicePackage, MalvoPackage, AdministrationServicePackage, 5, 7,
                       PersonMatchServicePackage, MalvoClientPackage, AdditionalProgramsPackage, CommonProgramsPackage,
                       PreinstalledServicePackage, MalvoClientCommonPackage});
    std::set<int32_t> expected;
    for (int32_t id = 0; id < packageCount; ++id)
        if (id != UpdateServicePackage && id != 7) expected.insert(id);
    EXPECT_EQ(selected_, expected);
    checkMachine(faults);
    EXPECT_FALSE(service(u"Bonjour Service"));
    EXPECT_FALSE(service(u"Q7Client.Service.RVNlayer"));
    EXPECT_TRUE(service(u"Q7UpdateServer"));
    EXPECT_TRUE(logged("ZelboBaseQpv::deleteServices [PreinstalledService] - service [PreinstalledService] remains: "
                       "state 3, delete result 0"));
    const std::string product = toUtf8(productCodeFor(packageEntries[5]->upgradeCode.str()));
    EXPECT_TRUE(logged("BaseQpv::uninstall [RecordingService] - product " + product + " remains: msiexec ended with 1603"));
    // The service given up on at the stop bound says so, and each part that remains is named.
    EXPECT_TRUE(logged("BaseQpv::stopService [PreinstalledService] - given up: still not stopped after 600 seconds"));
    EXPECT_TRUE(logged("Remains after the removal: the service PreinstalledService of the package PreinstalledService"));
    EXPECT_TRUE(logged("Remains after the removal: the installed product " + product + " of the package RecordingService"));
}

}  // namespace
