// The uninstaller run as a process on a machine with the suite installed, its dialogs
// answered from a script: confirmed, the dialogs follow one another with their texts and the
// progress moves from 1 to 100, the additional files and the add-on uninstaller go, and the
// machine keeps nothing of the suite but what the removal keeps by its rules; cancelled,
// nothing changes; in quiet and update mode no window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "AdditionalFileListFile.h"
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7File.h"
#include "RemovalScenario.h"
#include "ScenarioGuards.h"
#include "ui/StringTable.h"
#include "wsi/presenter.h"

using namespace removal_scenario;

namespace {

class DialogRun : public UninstallerProcess {
protected:
    void TearDown() override {
        wsi::setControlVariable("WSI_UI_SCRIPT", std::nullopt);
        UninstallerProcess::TearDown();
    }

    // The answers of the run's dialogs.
    void script(const std::string& text) {
        const fs::path path = machine_->root() / "ui-script.txt";
        std::ofstream(path) << text;
        wsi::setControlVariable("WSI_UI_SCRIPT", path.string());
    }
    std::string transcript() const { return wsi::readWholeFile(wsi::presenter::transcriptPath()); }

    // The suite with its program, the additional-file list naming the files of the packages
    // without an installed product, and an add-on uninstaller that leaves a mark when it runs;
    // a planted "C:\Program.exe" shows whether an unquoted path ever ran.
    void install(const SuiteFaults& faults = {}) {
        placeOthers(true);
        fakeProgram(*machine_, u"C:\\Program.exe", "write=C:\\planted.txt|ran\n");
        pristine_ = snapshot();
        installProgram();
        installSuite(2, installFolder, faults);
        for (const std::u16string& file : additionalFiles) machine_->writeFile(file, "unpacked");
        writeAdditionalFileList({Q7String(additionalFiles[0].c_str()), Q7String(additionalFiles[1].c_str())});
        fakeProgram(*machine_, addOn, "write=" + toUtf8(addOnMark) + "|ran\n");
        installedSnapshot_ = snapshot();
    }
    void writeAdditionalFileList(const std::vector<Q7String>& paths) {
        additional_file_list::writeList(Q7String(listFile.c_str()), paths);
    }
    DWORD run(const std::u16string& arguments) {
        const DWORD code = runAndWait(u"\"" + program + u"\"" + (arguments.empty() ? u"" : u" " + arguments));
        toolsDone();
        return code;
    }
    // Whether the additional files went and the add-on uninstaller ran, by its full path in
    // quotes. (Once the suite's key is gone, the program's exit takes the install folder with
    // the add-on and the list in any case.)
    void checkAddOn(bool ran) {
        for (const std::u16string& file : additionalFiles) EXPECT_EQ(machine_->exists(file), !ran) << toUtf8(file);
        EXPECT_EQ(machine_->exists(addOnMark), ran);
        if (ran) {
            EXPECT_EQ(commandLinesOf(u"UninstallAddOn.exe"), std::vector<std::u16string>{u"\"" + addOn + u"\""});
        }
        EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
    }

    // The texts as the program shows them: the product's name with "Update Service".
    static std::string name() { return toUtf8(packageDisplayName(128).GetString()); }
    static std::string alertTitle() {
        return toUtf8(productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags));
    }

    // Each text found after the one before it.
    static ::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& pieces) {
        size_t at = 0;
        for (const std::string& piece : pieces) {
            const size_t found = text.find(piece, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "not found after offset " << at << ": \"" << piece << "\"\n" << text;
            at = found + piece.size();
        }
        return ::testing::AssertionSuccess();
    }
    // The positions the progress dialog's bar showed, from the one it appeared with on, but
    // for the 0 it starts from.
    static std::vector<int> progressPositions(const std::string& text) {
        std::vector<int> positions;
        const std::regex change("  (at [0-9]+ ms: )?progress 1006: ([0-9]+) of 0\\.\\.100\n");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), change); it != std::sregex_iterator(); ++it)
            if (positions.size() > 0 || std::stoi((*it)[2]) != 0) positions.push_back(std::stoi((*it)[2]));
        return positions;
    }

    const std::u16string addOn = installFolder + u"\\UninstallAddOn.exe";
    const std::u16string addOnMark = kLogs + u"\\addon-ran.txt";
    const std::u16string listFile = installFolder + u"\\AdditionalFileList";
    // Unpacked by the installation itself.
    const std::vector<std::u16string> additionalFiles = {kRoot + u"\\unpacked.dll", kRoot + u"\\unpacked.cfg"};
    MachineSnapshot pristine_;
    MachineSnapshot installedSnapshot_;
};

TEST_F(DialogRun, ConfirmedTheDialogsFollowEachOtherAndTheSuiteGoes) {
    install();
    // Keys and the close box do nothing to the stop and progress dialogs; the purge question
    // is answered with its second button.
    script("dialog 131: press IDOK\n"
           "dialog 135: key esc\n"
           "text \"Do you want to remove all\": press 104\n"
           "dialog 133: key alt+f4\n"
           "dialog 132: press IDOK\n");
    EXPECT_EQ(run(u""), 0u);
    checkRemoved(pristine_, installedSnapshot_, snapshot(), true, false, true, {installFolder});
    checkAddOn(true);

    const std::string t = transcript();
    const std::string n = name();
    EXPECT_TRUE(inOrder(t, {
        "--- dialog 131 \"Uninstall " + n + "\"\n",
        "  icon 1007: information\n",
        "  text 1000: \"Are you sure you want to uninstall Update Service?\"\n",
        "  button 1: \"OK\"\n",
        "  button 2: \"Cancel\" [default] [focus]\n",
        "--- closed dialog 131 \"Uninstall " + n + "\": result 1\n",
        "--- dialog 135 \"Setup\"\n",
        "  icon -1: icon 130\n",
        "  text 129: \"Preparing to Uninstall...\"\n",
        "  answer: key esc (script line 2)\n",
        "--- closed dialog 135 \"Setup\": result 1\n",
        "--- dialog \"" + alertTitle() + "\"\n",
        "  icon 102: question\n",
        "Do you want to remove all Update Service packages?",
        "  button 103: \"OK\" [default]",
        "  button 104: \"Cancel\"",
        "  answer: press 104 (script line 3)\n",
        "--- dialog 133 \"" + n + "\"\n",
        "  text 1002: \"Removing " + n + "\"\n",
        "  text 1004: \"" + n + " is being removed.\"\n",
        "  text 1008: \"Please wait...\"\n",
        "  progress 1006: 0 of 0..100\n",
        "  button 2: \"Cancel\" [disabled]\n",
        "  button 1001: \"Back\" [disabled]\n",
        "  button 1: \"Next\" [default] [disabled]\n",
        "  answer: key alt+f4 (script line 4)\n",
        "--- closed dialog 133 \"" + n + "\": result 1\n",
        "--- dialog 132 \"" + n + "\"\n",
        "  text 1002: \"Uninstallation Complete\"\n",
        "  text 1003: \"" + n + " has been successfully removed.\"\n",
        "  text 1009: \"Click \"Close\" to exit.\"\n",
        "  button 1: \"Close\" [default]",
        "--- closed dialog 132 \"" + n + "\": result 1\n",
    }));
    // The bar moves from 1 before the first package to 100 at the end, never back.
    const std::string progress = t.substr(t.find("--- dialog 133"), t.find("--- closed dialog 133") - t.find("--- dialog 133"));
    const std::vector<int> positions = progressPositions(progress);
    ASSERT_GE(positions.size(), 3u) << progress;
    EXPECT_EQ(positions.front(), 1);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << progress;
}

// Only the purge question's first button purges; "/purge" purges without asking.
struct PurgeCase {
    const char* name;
    std::u16string arguments;
    std::string answers;
    bool asked;
};

class PurgeAsked : public DialogRun, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(PurgeAsked, UnlessGiven) {
    const PurgeCase& c = GetParam();
    install();
    script(c.answers + "every dialog 132: default\n");
    EXPECT_EQ(run(c.arguments), 0u);
    checkRemoved(pristine_, installedSnapshot_, snapshot(), true, true, true, {installFolder});
    checkAddOn(true);
    EXPECT_EQ(transcript().find("Do you want to remove all") != std::string::npos, c.asked) << transcript();
}

INSTANTIATE_TEST_SUITE_P(
    DialogRun, PurgeAsked,
    ::testing::Values(PurgeCase{"firstButton", u"", "dialog 131: press IDOK\ntext \"Do you want to remove all\": press 103\n", true},
                      PurgeCase{"purgeSwitch", u"/purge", "dialog 131: press IDOK\n", false}),
    [](const ::testing::TestParamInfo<PurgeCase>& info) { return info.param.name; });

// Cancel, also with Enter on the default button: nothing is stopped or removed, exit code 1.
class Cancelled : public DialogRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(Cancelled, AtTheConfirmationNothingChanges) {
    install();
    script(std::string("dialog 131: ") + GetParam() + "\n");
    EXPECT_EQ(run(u""), 1u);
    const SnapshotDifference changed = compareSnapshots(installedSnapshot_, snapshot()).outside({installFolder});
    EXPECT_TRUE(changed.empty()) << changed.text();
    for (const InstalledPackage& p : installed_)
        for (DWORD id : p.programIds) EXPECT_TRUE(running(id));
    checkAddOn(false);
    EXPECT_TRUE(machine_->exists(addOn));
    EXPECT_TRUE(machine_->exists(listFile));
    const std::string t = transcript();
    EXPECT_TRUE(inOrder(t, {"--- dialog 131 ", "--- closed dialog 131 \"Uninstall " + name() + "\": result 2\n"}));
    EXPECT_EQ(t.find("--- dialog 135"), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(DialogRun, Cancelled, ::testing::Values("press IDCANCEL", "key enter"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "key enter" ? "enter" : "cancelButton";
                         });

// Without dialogs: no window, no question; the additional files and the add-on stay, for a run
// with dialogs: the run names the files as remaining, keeps the suite's key for that run, and
// ends with 1603. The run with dialogs then removes them with the rest and ends with 0.
struct QuietCase {
    const char* name;
    std::u16string arguments;
    bool purged;
};

class WithoutDialogs : public DialogRun, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(WithoutDialogs, NoWindowShowsAndTheAddOnStays) {
    const QuietCase& c = GetParam();
    install();
    script("every any: default\n");
    const DWORD code = run(c.arguments);
    if (c.arguments == u"UPDATE /purge") {
        // Neither update nor quiet: the confirmation's default button cancels.
        EXPECT_EQ(code, 1u);
        EXPECT_NE(transcript().find("--- dialog 131"), std::string::npos);
        checkAddOn(false);
        return;
    }
    EXPECT_EQ(code, 1603u);
    EXPECT_EQ(transcript().find("--- dialog"), std::string::npos) << transcript();
    checkAddOn(false);
    const std::string text = log();
    for (const std::u16string& file : additionalFiles)
        EXPECT_NE(text.find("]Remains after the removal: the additional file " + toUtf8(file)), std::string::npos) << text;
    EXPECT_TRUE(machine_->exists(listFile));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ | KEY_WOW64_32KEY, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    script(std::string("dialog 131: press IDOK\ntext \"Do you want to remove all\": press ") + (c.purged ? "103" : "104") +
           "\nevery dialog 132: default\n");
    EXPECT_EQ(run(u""), 0u);
    checkRemoved(pristine_, installedSnapshot_, snapshot(), true, c.purged, true, {installFolder});
    checkAddOn(true);
}

INSTANTIATE_TEST_SUITE_P(DialogRun, WithoutDialogs,
                         ::testing::Values(QuietCase{"update", u"UPDATE", false},
                                           QuietCase{"updateWithPurgeIsNoUpdateRun", u"UPDATE /purge", false},
                                           QuietCase{"quietWithPurge", u"/quiet /purge", true}),
                         [](const ::testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

// A product whose removal fails (msiexec ends with 1603): the log names what remains, the
// completion dialog says the removal is incomplete and where the log is, never that it
// succeeded, and the exit code is 1603; a quiet run ends with 1603 as well. The log and the
// install folder stay, and nothing outside the suite changes.
class Incomplete : public DialogRun, public ::testing::WithParamInterface<bool> {};

TEST_P(Incomplete, RemovalIsSaidAndEndsWith1603) {
    const bool dialogs = GetParam();
    SuiteFaults faults;
    faults.removalErrors = {{UpdateServicePackage, 1603}};
    install(faults);
    const scenario_guards::Canaries canaries(*machine_);
    script(dialogs ? "dialog 131: press IDOK\ntext \"Do you want to remove all\": press 104\nevery dialog 132: default\n"
                   : "every any: default\n");
    EXPECT_EQ(run(dialogs ? u"" : u"/quiet"), 1603u);
    const std::u16string product = installed_[0].productCode;
    ASSERT_FALSE(product.empty());
    EXPECT_TRUE(productRecord(product));
    const std::string text = log();
    EXPECT_NE(text.find("]Remains after the removal: the installed product " + toUtf8(product) + " of the package UpdateService"),
              std::string::npos)
        << text;
    EXPECT_TRUE(machine_->exists(installFolder));
    const std::string t = transcript();
    if (dialogs) {
        const std::string n = name();
        EXPECT_TRUE(inOrder(t, {"--- dialog 132 \"" + n + "\"\n", "  text 1002: \"Uninstallation Incomplete\"\n",
                                "  text 1003: \"" + n + " was not completely removed. The log is in " + toUtf8(installFolder) +
                                    ".\"\n",
                                "--- closed dialog 132 "}));
        EXPECT_EQ(t.find("successfully removed"), std::string::npos) << t;
    } else {
        EXPECT_EQ(t.find("--- dialog"), std::string::npos) << t;
    }
    EXPECT_TRUE(canaries.intact());
}

INSTANTIATE_TEST_SUITE_P(DialogRun, Incomplete, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dialogs" : "quiet"; });

// A purge that a downloaded package held open by another program stops (a read-only one goes
// with the suite's folder): the folder stays, the log names it, the completion dialog says the
// removal is incomplete, and the exit code is 1603, as in a quiet run.
class IncompletePurge : public DialogRun, public ::testing::WithParamInterface<bool> {};

TEST_P(IncompletePurge, IsSaidAndEndsWith1603) {
    const bool dialogs = GetParam();
    install();
    const std::u16string packages = kRoot + u"\\Update\\UpdatePackages";
    machine_->writeFile(packages + u"\\package-1.2.zip", "package");
    const HANDLE held = CreateFileW((packages + u"\\package-1.2.zip").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const scenario_guards::Canaries canaries(*machine_);
    script(dialogs ? "dialog 131: press IDOK\ntext \"Do you want to remove all\": press 103\nevery dialog 132: default\n"
                   : "every any: default\n");
    EXPECT_EQ(run(dialogs ? u"" : u"/quiet /purge"), 1603u);
    CloseHandle(held);
    EXPECT_TRUE(machine_->exists(packages + u"\\package-1.2.zip"));
    const std::string text = log();
    EXPECT_NE(text.find("]Remains after the removal: the folder " + toUtf8(packages)), std::string::npos) << text;
    const std::string t = transcript();
    if (dialogs)
        EXPECT_TRUE(inOrder(t, {"--- dialog 132 ", "  text 1002: \"Uninstallation Incomplete\"\n"}));
    else
        EXPECT_EQ(t.find("--- dialog"), std::string::npos) << t;
    EXPECT_TRUE(canaries.intact());
}

INSTANTIATE_TEST_SUITE_P(DialogRun, IncompletePurge, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dialogs" : "quiet"; });

}  // namespace
