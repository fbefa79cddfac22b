// The presenter: scripted answers, the default button, and the transcript.
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "ui_resources.h"
#include "ui_test_support.h"
#include "wsi/machine.h"

namespace {

// Shows the icon given as the dialog's parameter, else the system's information icon.
INT_PTR CALLBACK plainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const HICON icon = lParam != 0 ? reinterpret_cast<HICON>(lParam) : LoadIconW(nullptr, IDI_INFORMATION);
        SendDlgItemMessageW(dialog, IDC_QUESTION_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The wait dialog ends itself once a worker has taken the steps given as its parameter.
using WorkerSteps = std::function<void(HWND dialog, HWND bar)>;

INT_PTR CALLBACK waitDialog(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
        const WorkerSteps steps = *reinterpret_cast<const WorkerSteps*>(lParam);
        std::thread([dialog, bar, steps] {
            steps(dialog, bar);
            PostMessageW(dialog, WM_USER + 1, 0, 0);
        }).detach();
        return TRUE;
    }
    if (message == WM_USER + 1) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

// The bar moved to 1 and then to 100.
const WorkerSteps toTheEnd = [](HWND, HWND bar) {
    for (int p : {1, 100}) SendMessageW(bar, PBM_SETPOS, p, 0);
};

class Presenter : public uitest::Machine {
protected:
    void TearDown() override {
        wsi::setControlVariable("WSI_UI_SCRIPT", std::nullopt);
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
        uitest::Machine::TearDown();
    }
    void script(const std::string& text) {
        const std::string path = (machine_->root() / "ui-script.txt").string();
        std::ofstream(path) << text;
        wsi::setControlVariable("WSI_UI_SCRIPT", path);
        wsi::presenter::setMode(wsi::presenter::Mode::Automatic);
    }
    std::string transcript() const { return wsi::readWholeFile(wsi::presenter::transcriptPath()); }
    static INT_PTR waitFor(const WorkerSteps& steps) {
        return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_WAIT), nullptr, waitDialog, reinterpret_cast<LPARAM>(&steps));
    }
    INT_PTR confirm() { return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONFIRM), nullptr, plainDialog, 0); }
};

TEST_F(Presenter, ScriptLinesAnswerTheirDialogsInOrder) {
    script("# answers of one run\n"
           "dialog 140: press IDOK\n"
           "title \"uninstall\": press \"No\"\n"
           "text \"sure\": close\n");
    EXPECT_EQ(wsi::presenter::mode(), wsi::presenter::Mode::Script);
    EXPECT_EQ(confirm(), IDOK);
    EXPECT_EQ(confirm(), IDCANCEL);
    EXPECT_EQ(confirm(), IDCANCEL);  // the close box
    // Lines are used once: the fourth dialog gets its default button ("No").
    EXPECT_EQ(confirm(), IDCANCEL);
    const std::string t = transcript();
    EXPECT_NE(t.find("--- dialog 140 \"Uninstall\"\n"), std::string::npos);
    EXPECT_NE(t.find("  icon 1007: information\n"), std::string::npos);
    EXPECT_NE(t.find("  text 1000: \"Are you sure you want to uninstall this product?\"\n"), std::string::npos);
    EXPECT_NE(t.find("  button 1: \"&Yes\" [focus]\n  button 2: \"&No\" [default]\n"), std::string::npos);
    EXPECT_NE(t.find("  answer: press 1 (script line 2)\n"), std::string::npos);
    EXPECT_NE(t.find("  answer: press 2 (script line 3)\n"), std::string::npos);
    EXPECT_NE(t.find("  answer: close box (script line 4)\n"), std::string::npos);
    EXPECT_NE(t.find("  answer: press 2 (default) (no script line)\n"), std::string::npos);
    EXPECT_NE(t.find("--- closed dialog 140 \"Uninstall\": result 1\n"), std::string::npos);
}

TEST_F(Presenter, EveryLinesStayAndDisabledButtonsAreNotPressed) {
    script("every any: press IDOK\n");
    // The wait dialog's only button is disabled: it closes itself when its work is done.
    EXPECT_EQ(waitFor(toTheEnd), IDOK);
    EXPECT_EQ(confirm(), IDOK);
    EXPECT_EQ(confirm(), IDOK);
    const std::string t = transcript();
    EXPECT_NE(t.find("  answer: button 1 is disabled (script line 1)\n"), std::string::npos);
    EXPECT_NE(t.find("  progress 1006: 0 of 0..100\n"), std::string::npos);
    EXPECT_NE(t.find("  line -1:\n"), std::string::npos);
}

TEST_F(Presenter, WithoutScriptOrTerminalTheDefaultButtonAnswers) {
    wsi::presenter::setMode(wsi::presenter::Mode::Automatic);  // tests run without a terminal
    EXPECT_EQ(wsi::presenter::mode(), wsi::presenter::Mode::DefaultButton);
    EXPECT_EQ(confirm(), IDCANCEL);
    EXPECT_NE(transcript().find("  answer: press 2 (default)\n"), std::string::npos);
}

TEST_F(Presenter, ADialogWithoutSystemMenuHasNoCloseBox) {
    script("dialog 141: close\n");
    EXPECT_EQ(waitFor(toTheEnd), IDOK);
    EXPECT_NE(transcript().find("  answer: no close box (script line 1)\n"), std::string::npos);
}

TEST_F(Presenter, ActionsCanWaitOnTheVirtualClock) {
    script("dialog 140: after 2000 press IDOK\n");
    const DWORD start = GetTickCount();
    EXPECT_EQ(confirm(), IDOK);
    EXPECT_GE(GetTickCount() - start, 2000u);
}

}  // namespace

namespace {

TEST_F(Presenter, PicturesOfDialogsArePngImagesOfTheirSize) {
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CONFIRM), nullptr, plainDialog, 0);
    ASSERT_NE(dialog, nullptr);
    const auto file = machine_->root() / "confirm.png";
    ASSERT_TRUE(wsi::presenter::savePicture(dialog, file));
    const std::string png = wsi::readWholeFile(file);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
               (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    RECT r{};
    GetWindowRect(dialog, &r);
    EXPECT_EQ(be32(16), static_cast<uint32_t>(r.right - r.left));
    EXPECT_EQ(be32(20), static_cast<uint32_t>(r.bottom - r.top));
    DestroyWindow(dialog);
}

}  // namespace

namespace {

// What changes after a dialog has appeared follows its picture, each change once, with the
// virtual milliseconds since it appeared.
TEST_F(Presenter, ChangesAfterADialogAppearsAreRecordedWithTheirTime) {
    script("");
    // After 1.5 virtual seconds the bar moves to 40 and the dialog is renamed, the bar is set
    // to 40 again, and half a second later it moves to 100.
    EXPECT_EQ(waitFor([this](HWND dialog, HWND bar) {
                  // The worker starts before the dialog is shown; its times count from then.
                  while (transcript().find("--- dialog 141") == std::string::npos)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  Sleep(1500);
                  SendMessageW(bar, PBM_SETPOS, 40, 0);
                  SetWindowTextW(dialog, u"Still removing");
                  SendMessageW(bar, PBM_SETPOS, 40, 0);
                  Sleep(500);
                  SendMessageW(bar, PBM_SETPOS, 100, 0);
              }),
              IDOK);
    const std::string t = transcript();
    const std::regex change("  at ([0-9]+) ms: (.*)\n");
    std::vector<std::pair<long, std::string>> changes;
    for (auto it = std::sregex_iterator(t.begin(), t.end(), change); it != std::sregex_iterator(); ++it)
        changes.emplace_back(std::stol((*it)[1]), (*it)[2]);
    ASSERT_EQ(changes.size(), 3u) << t;
    EXPECT_EQ(changes[0].second, "progress 1006: 40 of 0..100");
    EXPECT_GE(changes[0].first, 1500);
    EXPECT_EQ(changes[1].second, "title \"Still removing\"");
    EXPECT_EQ(changes[2].second, "progress 1006: 100 of 0..100");
    EXPECT_GE(changes[2].first, changes[0].first + 500);
    // Between the picture and the closing line.
    EXPECT_LT(t.find("  progress 1006: 0 of 0..100\n"), t.find("  at "));
    EXPECT_LT(t.rfind("  at "), t.find("--- closed dialog 141"));
}

// The program's own versions of the message icons are named by what they stand for.
TEST_F(Presenter, TheProgramsOwnIconsAreNamedByKind) {
    script("");
    // The program keeps its own error icon as 32769.
    const HICON ownError = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32769));
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONFIRM), nullptr, plainDialog, reinterpret_cast<LPARAM>(ownError)),
              IDCANCEL);
    EXPECT_NE(transcript().find("  icon 1007: error\n"), std::string::npos) << transcript();
}

// Alt+F4 asks a dialog to close as its close box does; the confirmation's Cancel answers it.
TEST_F(Presenter, AltF4ClosesLikeTheCloseBox) {
    script("dialog 140: key alt+f4\n");
    EXPECT_EQ(confirm(), IDCANCEL);
    EXPECT_NE(transcript().find("  answer: key alt+f4 (script line 1)\n"), std::string::npos) << transcript();
}

// An included resource script adds its resources, its file names taken from its own folder.
TEST_F(Presenter, AnIncludedScriptAddsItsResources) {
    HRSRC found = FindResourceW(nullptr, u"MORE_TEXT", MAKEINTRESOURCEW(10));
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const std::string text(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
    EXPECT_EQ(text, "found beside its script\n");
}

}  // namespace
