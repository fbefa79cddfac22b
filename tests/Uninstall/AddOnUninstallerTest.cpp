// The add-on uninstaller of the install folder: run by its full path and waited for, then its
// file goes; absent, nothing happens; a start that fails is logged and leaves the file. One that
// users may change, or that leads out of the install root, is not run with administrator
// rights: the log names it as remaining, so the run cannot end with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "RemovalMachineTest.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallDialogs.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_security.h"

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
    const std::string text = logText();
    EXPECT_TRUE(logHolds(text, "Failed to uninstall AddOn - "));
    EXPECT_TRUE(logHolds(text, "Remains after the removal: the add-on uninstaller " + narrow(addOn())));
}

TEST_F(AddOnUninstaller, OneUsersMayChangeOrThatLeadsOutOfTheRootIsNotRun) {
    const wsi::testkit::AclState usersMayWrite{false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}};
    const std::u16string elsewhere = u"C:\\Users\\User\\Downloads\\InstallUpdate";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* why;
    } cases[] = {
        {"the add-on", [&] { wsi::testkit::setAcl(addOn(), usersMayWrite); },
         ", not run: users who are not administrators may change it or its folder"},
        {"its folder", [&] { wsi::testkit::setAcl(info->installFolder().str(), usersMayWrite); },
         ", not run: users who are not administrators may change it or its folder"},
        {"the install folder a link to a user's folder",
         [&] {
             wsi::testkit::fakeProgram(*machine, elsewhere + u"\\UninstallAddOn.exe",
                                       "write=C:\\Logs\\ran.txt|ran\n");
             std::filesystem::remove_all(machine->hostPath(info->installFolder().str()));
             machine->link(info->installFolder().str(), wsi::testkit::TestMachine::driveTarget(elsewhere));
         },
         ", not run: it or a folder on its way leads out of the install root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(MachineBuilder().folder(root));
        wsi::testkit::fakeProgram(*machine, addOn(), "write=C:\\Logs\\ran.txt|ran\n");
        Morv::resetRemovalOutcome();
        c.plant();
        Morv::runAddOnUninstaller();
        EXPECT_TRUE(wsi::testkit::processesNamed(u"UninstallAddOn.exe").empty());
        EXPECT_FALSE(machine->exists(u"C:\\Logs\\ran.txt"));
        EXPECT_TRUE(machine->exists(addOn()));
        EXPECT_TRUE(Morv::removalIncomplete());
        EXPECT_TRUE(logHolds(logText(), "Remains after the removal: the add-on uninstaller " + narrow(addOn()) + c.why));
    }
}

}  // namespace
