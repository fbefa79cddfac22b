// The add-on uninstaller of the install folder: run by its full path and waited for, then its
// file goes; absent, nothing happens; a start that fails is logged and leaves the file.
#include <gtest/gtest.h>

#include "RemovalMachineTest.h"
#include "Uninstall/UninstallDialogs.h"
#include "wsi/testkit_programs.h"

namespace {

using wsi::testkit::MachineBuilder;

class AddOnUninstaller : public RemovalMachineTest {
protected:
    std::u16string addOn() const { return info->installFolder().str() + u"\\UninstallAddOn.exe"; }
};

TEST_F(AddOnUninstaller, RunsWaitedForAndGoes) {
    start(MachineBuilder().folder(root));
    // It takes a virtual second: the run waits for it before the file goes.
    wsi::testkit::fakeProgram(*machine, addOn(), "run=1000\nwrite=C:\\Logs\\ran.txt|ran\n");
    Morv::runAddOnUninstaller();
    EXPECT_EQ(machine->readFile(u"C:\\Logs\\ran.txt"), "ran");
    EXPECT_FALSE(machine->exists(addOn()));
    const auto runs = wsi::testkit::processesNamed(u"UninstallAddOn.exe");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(wsi::testkit::running(runs[0].id));
    EXPECT_EQ(logText().find("AddOn"), std::string::npos);
}

TEST_F(AddOnUninstaller, WithoutOneNothingHappens) {
    start(MachineBuilder().folder(root));
    Morv::runAddOnUninstaller();
    EXPECT_TRUE(wsi::testkit::processesNamed(u"UninstallAddOn.exe").empty());
    EXPECT_EQ(logText().find("AddOn"), std::string::npos);
}

TEST_F(AddOnUninstaller, AStartThatFailsIsLoggedAndTheFileStays) {
    start(MachineBuilder().folder(root));
    machine->writeFile(addOn(), "not a program");
    Morv::runAddOnUninstaller();
    EXPECT_TRUE(machine->exists(addOn()));
    EXPECT_TRUE(logHolds(logText(), "Failed to uninstall AddOn - "));
}

}  // namespace
