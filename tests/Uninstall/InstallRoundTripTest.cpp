// The round trip of the update service: its packages installed through the workers' install
// operations on a fresh machine, the installer's own part added, the uninstaller run as a
// process, and the machine compared with its state before the install.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

#include "InstallMachine.h"
#include "InstallRoundTrip.h"
#include "wsi/install_store.h"
#include "wsi/testkit_snapshot.h"

using namespace install_test;
using namespace install_round_trip;

namespace {

class InstallRoundTrip : public InstallMachineTest {
protected:
    std::u16string logFolder() const override { return kInstallLogs; }
    void SetUp() override {
        InstallMachineTest::SetUp();
        serviceManagerProvider = &updateManager_;
        settleMachineBaseline();
    }

    UpdateServiceManager updateManager_;
};

TEST_F(InstallRoundTrip, TheUpdateServiceInstalledAndRemovedLeavesOnlyWhatIsKept) {
    layOutMedia(*machine_);
    const MachineSnapshot before = snapshotMachine(*machine_);
    ASSERT_EQ(installThroughTheWorkers(), "");
    installerOwnPart(*machine_, UNINSTALLER_EXE);
    // Installed: the product with its files and service, the service described as the suite's
    // service manager, the firewall rule of the update server's program.
    const std::optional<ServiceRecord> server = service(u"Q7UpdateServer");
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->description.rfind(u"Manages ", 0), 0u);
    EXPECT_TRUE(eventually([] { return !firewallRules().empty(); }));
    EXPECT_TRUE(machine_->exists(install_round_trip::kRoot + u"\\Update\\Q7UpgradeServerService.exe"));
    EXPECT_EQ(productRecords().size(), 1u);

    EXPECT_EQ(runAndWait(u"\"" + kUninstaller + u"\" /quiet"), 0u);
    const SnapshotDifference difference = compareSnapshots(before, snapshotMachine(*machine_));
    std::set<std::string> kept;
    for (const KeptItem& item : keptItems()) kept.insert(item.change);
    EXPECT_EQ(changeKeys(difference), kept) << difference.text();
}

}  // namespace
