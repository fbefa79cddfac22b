// The dialogs of a run with dialogs, shown in this process from the program's resources and
// answered from a script: the stop dialog ends only after its thread and a second's pause,
// the progress dialog asks about the purge only when it has to and keeps its bar at 1 when no
// package is selected.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "RemovalMachineTest.h"
#include "ScenarioGuards.h"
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

// A stop dialog whose thread cannot be started.
class WithoutStopThread : public Morv::StopServiceDlg {
public:
    using StopServiceDlg::StopServiceDlg;

protected:
    bool startStopping() override {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
};

// When its thread cannot start, nothing was stopped: the dialog says so in the log and ends at
// once with IDABORT, not as after a stop.
TEST_F(UninstallDialogs, WithoutItsThreadTheStopDialogEndsAsAFailedStep) {
    Morv::ZelboQpvManager manager;
    script("");
    WithoutStopThread dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDABORT);
    EXPECT_FALSE(dialog.stopThread.isRunning());
    EXPECT_TRUE(logHolds(logText(), "Starting the thread StopThread; nothing was stopped failed: StopThread "
                                    "(Windows error 8)"));
}

// The question only for program type 2 without "/purge"; only its first button purges. With
// no package selected the bar shows 1 at the start and at the end.
struct PurgeQuestionCase {
    const char* name;
    int32_t programType;
    bool purgeSwitch;
    std::string answer;
    bool asked;
    bool purge;
};

class PurgeQuestion : public UninstallDialogs, public ::testing::WithParamInterface<PurgeQuestionCase> {};

// The bar's positions after the one it starts with.
std::vector<std::string> progressPositions(const std::string& t) {
    const std::string progress = t.substr(t.find("--- dialog 133"));
    const std::regex change("  at [0-9]+ ms: progress 1006: ([0-9]+) of 0\\.\\.100\n");
    std::vector<std::string> positions;
    for (auto it = std::sregex_iterator(progress.begin(), progress.end(), change); it != std::sregex_iterator(); ++it)
        positions.push_back((*it)[1]);
    return positions;
}

TEST_P(PurgeQuestion, IsAskedOnlyWhenItHasTo) {
    const PurgeQuestionCase& c = GetParam();
    info->programType = c.programType;
    info->purge = c.purgeSwitch;
    Morv::ZelboQpvManager manager;
    script("text \"Do you want to remove all\": " + c.answer + "\n");
    Morv::UninstallProgramDlg dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.program.purge, c.purge);
    const std::string t = transcript();
    EXPECT_EQ(t.find("Do you want to remove all Update Service packages?") != std::string::npos, c.asked) << t;
    EXPECT_EQ(progressPositions(t), std::vector<std::string>{"1"}) << t;
}

INSTANTIATE_TEST_SUITE_P(UninstallDialogs, PurgeQuestion,
                         ::testing::Values(PurgeQuestionCase{"type2FirstButton", 2, false, "press 103", true, true},
                                           PurgeQuestionCase{"type2SecondButton", 2, false, "press 104", true, false},
                                           PurgeQuestionCase{"type2Esc", 2, false, "key esc", true, false},
                                           PurgeQuestionCase{"type2WithPurgeSwitch", 2, true, "press 104", false, true},
                                           PurgeQuestionCase{"type1", 1, false, "press 103", false, false}),
                         [](const ::testing::TestParamInfo<PurgeQuestionCase>& info) { return info.param.name; });

// A progress dialog whose removal thread cannot be started.
class WithoutItsThread : public Morv::UninstallProgramDlg {
public:
    using UninstallProgramDlg::UninstallProgramDlg;

protected:
    bool startRemoval() override {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
};

// When its thread cannot start, the dialog does not wait for an end that never comes: the
// removal runs on the dialog's own thread, the failure is logged, and the dialog ends as
// after a removal on the thread, with the bar at its end.
TEST_F(UninstallDialogs, WithoutItsThreadTheRemovalRunsOnTheDialogsThread) {
    const scenario_guards::Canaries canaries(*machine);
    machine->writeFile(std::u16string(root) + u"\\Install\\Updates\\u.bin", "x");
    info->purge = true;
    Morv::ZelboQpvManager manager;
    script("");
    WithoutItsThread dialog(nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.program.isRunning());
    EXPECT_EQ(dialog.program.result, 0);
    // The removal ran: the downloaded updates are gone.
    EXPECT_FALSE(machine->exists(std::u16string(root) + u"\\Install\\Updates"));
    EXPECT_TRUE(logHolds(logText(), "Starting the thread UninstallProgram; the removal runs on the dialog's thread "
                                    "failed: UninstallProgram (Windows error 8)"));
    EXPECT_TRUE(canaries.intact());
}

}  // namespace
