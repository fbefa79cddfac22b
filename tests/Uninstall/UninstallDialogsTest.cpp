// The dialogs of a run with dialogs, shown in this process from the program's resources and
// answered from a script: the stop dialog ends only after its thread and a second's pause,
// the progress dialog asks about the purge only when it has to and keeps its bar at 1 when no
// package is selected.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "RemovalMachineTest.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/UninstallDialogs.h"
#include "wsi/machine.h"
#include "wsi/presenter.h"

namespace {

using wsi::testkit::MachineBuilder;

class UninstallDialogs : public RemovalMachineTest {
protected:
    void SetUp() override { start(MachineBuilder().clockScale(0.01).folder(root)); }
    void TearDown() override {
        wsi::setControlVariable("WSI_UI_SCRIPT", std::nullopt);
        wsi::presenter::setMode(wsi::presenter::Mode::Automatic);
        RemovalMachineTest::TearDown();
    }
    void script(const std::string& text) {
        const std::string path = (machine->root() / "ui-script.txt").string();
        std::ofstream(path) << text;
        wsi::setControlVariable("WSI_UI_SCRIPT", path);
        wsi::presenter::setMode(wsi::presenter::Mode::Automatic);
    }
    static std::string transcript() { return wsi::readWholeFile(wsi::presenter::transcriptPath()); }
};

// Enter and Esc do nothing; it ends with IDOK a second after "StopThread" has ended.
TEST_F(UninstallDialogs, TheStopDialogEndsOnlyAfterItsThreadAndAPause) {
    Morv::ZelboQpvManager manager;
    script("dialog 135: key esc\n");
    Morv::StopServiceDlg dialog(nullptr);
    const DWORD start = GetTickCount();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_GE(GetTickCount() - start, 1000u);
    EXPECT_FALSE(dialog.stopThread.isRunning());
    const std::string t = transcript();
    EXPECT_NE(t.find("--- dialog 135 \"Setup\"\n  icon -1: icon 130\n  text 129: \"Preparing to Uninstall...\"\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("--- closed dialog 135 \"Setup\": result 1\n"), std::string::npos) << t;
}

// The question only for program type 2 without "/purge"; only its first button purges. With
// no package selected the bar shows 1 at the start and at the end.
TEST_F(UninstallDialogs, ThePurgeQuestionIsAskedOnlyWhenItHasTo) {
    const struct {
        const char* name;
        int32_t programType;
        bool purgeSwitch;
        std::string answer;
        bool asked;
        bool purge;
    } cases[] = {
        {"type 2, asked, first button", 2, false, "press 103", true, true},
        {"type 2, asked, second button", 2, false, "press 104", true, false},
        {"type 2, asked, Esc", 2, false, "key esc", true, false},
        {"type 2 with /purge", 2, true, "press 104", false, true},
        {"type 1", 1, false, "press 103", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        info->programType = c.programType;
        info->purge = c.purgeSwitch;
        Morv::ZelboQpvManager manager;
        script("text \"Do you want to remove all\": " + c.answer + "\n");
        Morv::UninstallProgramDlg dialog(nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.program.purge, c.purge);
        const std::string t = transcript();
        EXPECT_EQ(t.find("Do you want to remove all Update Service packages?") != std::string::npos, c.asked) << t;
        const std::string progress = t.substr(t.find("--- dialog 133"));
        const std::regex change("  at [0-9]+ ms: progress 1006: ([0-9]+) of 0\\.\\.100\n");
        std::vector<std::string> positions;
        for (auto it = std::sregex_iterator(progress.begin(), progress.end(), change); it != std::sregex_iterator(); ++it)
            positions.push_back((*it)[1]);
        EXPECT_EQ(positions, std::vector<std::string>{"1"}) << t;
        TearDown();
    }
}

}  // namespace
