// The test kit's installed suite: registry values, program files, running programs and
// services, products and firewall rules, with real or declared processes.
#include <gtest/gtest.h>

#include "windows.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_suite.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

// Installs one declared package on a simulated machine and checks each trace it should leave:
// registry values, product record, files, processes, services and firewall rules. It then tries to
// remove the product and ends a service's process to see how the service records react. The single
// test runs twice, once with real host processes and once with processes that exist only as
// records, and expects the same results apart from the host process id.
const std::u16string kRoot = u"C:\\Program Files\\MALVO";
const std::u16string kUpgrade = u"{EF02F536-D558-4315-A768-E3079F669666}";

SuitePackage updateService() {
    SuitePackage p;
    p.name = u"UpdateService";
    p.upgradeCode = kUpgrade;
    // The last field decides whether the program is started. The first one must therefore appear
    // in programIds, while the second must exist on disk with no process.
    p.programs = {{kRoot + u"\\Update\\Q7UpgradeManager.exe", "run=forever\n", true},
                  {kRoot + u"\\Update\\Q7UpgradeClient.exe", "exit=0\n", false}};
    // For the second service, -1 and 30000 come back as its stop delay and its wait hint.
    p.services = {{u"Q7UpdateServer", kRoot + u"\\Update\\Q7UpdateServer.exe", 0, 0, {}}, {u"Stubborn", u"", -1, 30000, {}}};
    p.firewallRules = {{u"Q7UpgradeServerService.exe", u"In", u"Allow", kRoot + u"\\Update\\Q7UpgradeServerService.exe", true}};
    p.files = {kRoot + u"\\Update\\Q7UpgradeServerService.exe"};
    p.productServices = {u"Q7UpdateServer"};
    // Stored in the product record and later expected as the exit code of msiexec.
    p.removalError = 1603;
    return p;
}

class Suite : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        machine_ = MachineBuilder().clockScale(0.01).build();
        systemTools(*machine_);
    }
    void TearDown() override {
        // The manager program runs forever and would not end by itself, so programs are ended
        // while their machine still exists.
        endStartedPrograms();
        machine_.reset();
    }
    std::unique_ptr<TestMachine> machine_;
};

TEST_P(Suite, APackageIsInstalledAsItsInstallationLeavesIt) {
    const bool declared = GetParam();
    const auto installed = SuiteBuilder(kRoot).programTypes(0x80).package(updateService()).declaredProcesses(declared).install(*machine_);
    ASSERT_EQ(installed.size(), 1u);
    const InstalledPackage& p = installed[0];

    EXPECT_EQ(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Path")->text(), kRoot);
    EXPECT_EQ(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes")->dword(), 0x80u);
    // The value's name is built from the package's name, and the version is a default, since the
    // package sets none.
    EXPECT_EQ(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"UpdateServiceVersionCode")->text(), u"1.0.0");

    EXPECT_EQ(p.productCode, productCodeFor(kUpgrade));
    EXPECT_NE(p.productCode, kUpgrade);
    const auto product = productRecord(p.productCode);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->upgradeCode, kUpgrade);
    EXPECT_EQ(product->removalError, 1603u);
    EXPECT_EQ(product->services, std::vector<std::u16string>{u"Q7UpdateServer"});

    ASSERT_EQ(p.programIds.size(), 1u);
    EXPECT_TRUE(running(p.programIds[0]));
    EXPECT_EQ(processRecord(p.programIds[0])->session, 1u);
    // A declared process has a record but no host process, so its host id is 0; a real one has a
    // nonzero id.
    EXPECT_EQ(processRecord(p.programIds[0])->hostPid != 0, !declared);
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Update\\Q7UpgradeClient.exe"));
    EXPECT_TRUE(processesNamed(u"Q7UpgradeClient.exe").empty());
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Update\\Q7UpgradeServerService.exe"));

    ASSERT_EQ(p.serviceIds.size(), 2u);
    const auto server = service(u"Q7UpdateServer");
    ASSERT_TRUE(server);
    // State 4 is SERVICE_RUNNING, and state 1 at the end of the test is SERVICE_STOPPED.
    EXPECT_EQ(server->state, 4u);
    EXPECT_EQ(server->processId, p.serviceIds[0]);
    EXPECT_TRUE(running(p.serviceIds[0]));
    EXPECT_EQ(processRecord(p.serviceIds[0])->image, kRoot + u"\\Update\\Q7UpdateServer.exe");
    const auto stubborn = service(u"Stubborn");
    ASSERT_TRUE(stubborn);
    EXPECT_EQ(stubborn->state, 4u);
    EXPECT_EQ(stubborn->processId, 0u);
    EXPECT_EQ(stubborn->stopDelayMs, -1);
    EXPECT_EQ(stubborn->waitHint, 30000u);
    // A service without a process still takes a slot, with id 0, so serviceIds keeps the order of
    // the package's services.
    EXPECT_EQ(p.serviceIds[1], 0u);

    const auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].name, u"Q7UpgradeServerService.exe");

    // The product's removal fails as declared, and leaves everything.
    EXPECT_EQ(runAndWait(u"msiexec /x " + p.productCode + u" /qn"), 1603u);
    EXPECT_TRUE(service(u"Q7UpdateServer"));
    // Ending the service's process stops the service.
    endProcess(p.serviceIds[0], 0);
    // The service's state may follow the end of its process with a delay, so it is polled instead
    // of read once.
    EXPECT_TRUE(eventually([] { return service(u"Q7UpdateServer")->state == 1u; }));
}

INSTANTIATE_TEST_SUITE_P(RealAndDeclaredProcesses, Suite, ::testing::Bool());

}  // namespace
