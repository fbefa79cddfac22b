// The add-on uninstaller of the install folder: run by its full path and waited for, then its
// file goes; absent, nothing happens; a start that fails is logged and leaves the file. One that
// users may change, or that leads out of the install root, is not run with administrator
// rights, nor one reached through a link that users may point elsewhere: the log names it as
// remaining, so the run cannot end with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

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

// After its run the add-on goes also when read-only; one that cannot go (held open by another
// program) is logged and keeps the run from being complete.
TEST_F(AddOnUninstaller, OneThatCannotGoAfterItsRunLeavesTheRunIncomplete) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held open" : "read-only");
        start(MachineBuilder().folder(root));
        Morv::resetRemovalOutcome();
        wsi::testkit::fakeProgram(*machine, addOn(), "write=C:\\Logs\\ran.txt|ran\n");
        std::unique_ptr<HeldOpen> open;
        if (held) {
            open = std::make_unique<HeldOpen>(addOn());
            ASSERT_TRUE(open->isOpen());
        } else {
            ASSERT_TRUE(SetFileAttributesW(addOn().c_str(), FILE_ATTRIBUTE_READONLY));
        }
        Morv::runAddOnUninstaller();
        EXPECT_EQ(machine->readFile(u"C:\\Logs\\ran.txt"), "ran");
        EXPECT_EQ(machine->exists(addOn()), held);
        EXPECT_EQ(Morv::removalIncomplete(), held);
        open.reset();
        const std::string text = logText();
        EXPECT_EQ(static_cast<bool>(logHolds(text, "Deleting the add-on uninstaller failed: " + narrow(addOn()) +
                                                       " (Windows error 32)")),
                  held);
        EXPECT_EQ(
            static_cast<bool>(logHolds(text, "Remains after the removal: the add-on uninstaller " + narrow(addOn()))),
            held);
    }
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
        {"the install folder a link through a folder users may change, back into the root",
         [&] {
             // "Shared\A" leads into the administrators' "Server", but users may point "A" elsewhere.
             const std::u16string suite = info->installRoot.str();
             wsi::testkit::fakeProgram(*machine, suite + u"\\Server\\B\\UninstallAddOn.exe",
                                       "write=C:\\Logs\\ran.txt|ran\n");
             std::filesystem::create_directories(machine->hostPath(suite + u"\\Shared"));
             wsi::testkit::setAcl(suite + u"\\Shared", usersMayWrite);
             machine->link(suite + u"\\Shared\\A", wsi::testkit::TestMachine::driveTarget(suite + u"\\Server"));
             std::filesystem::remove_all(machine->hostPath(info->installFolder().str()));
             machine->link(info->installFolder().str(),
                           wsi::testkit::TestMachine::driveTarget(suite + u"\\Shared\\A\\B"));
         },
         ", not run: users who are not administrators may change it or its folder"},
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
