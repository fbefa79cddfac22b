// The skinned alert: its results through the scripted presenter, its layout, the countdown,
// the auto-close timer, the check box and edit field, the hook, and the dialog builder's
// failures shown as alerts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "ui/AlertDlg.h"
#include "ui/StringTable.h"
#include "ui/vumo/keyboard_edit.h"
#include "wsi/machine.h"
#include "wsi/presenter.h"
#include "wsi/testkit.h"

namespace {

using namespace Morv;

// Drives the skinned alert in two ways. Scripted tests write a rule file with script(), call
// showAlert and compare the returned value and the presenter's transcript. Layout, countdown and
// field tests leave the presenter off and run an InspectedAlert, whose callbacks look at the live
// window and then post the message that ends it. DoModal blocks in both cases, so whatever closes
// the alert has to be arranged beforehand or from a callback. The fixture gives each test its own
// machine with a scaled clock and resets the presenter around it.
class Alert : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = wsi::testkit::MachineBuilder().clockScale(0.01).build();
        // Starts with the presenter off, so an InspectedAlert is answered by its own callbacks; a
        // test that wants scripted answers calls script().
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
    }
    void TearDown() override {
        // The script file lies under the machine's root, so the variable that names it is cleared
        // and the presenter switched off before the machine goes.
        wsi::setControlVariable("WSI_UI_SCRIPT", std::nullopt);
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
        machine_.reset();
    }
    void script(const std::string& text) {
        const std::string path = (machine_->root() / "ui-script.txt").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the variable points to it. Opening it truncates the file, which lets a test call
        // script() again in a loop.
        std::ofstream(path) << text;
        wsi::setControlVariable("WSI_UI_SCRIPT", path);
        wsi::presenter::setMode(wsi::presenter::Mode::Automatic);
    }
    static std::string transcript() { return wsi::readWholeFile(wsi::presenter::transcriptPath()); }
    // The added line break ties the match to the end of a line: a button line that goes on with
    // [default] does not match a text that stops after the caption. The start is not tied, so
    // callers pass the leading spaces. A text with line breaks inside also checks that its lines
    // follow one another.
    static bool shown(const std::string& line) { return transcript().find(line + "\n") != std::string::npos; }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
};

// The three-button question of the tests.
int askThree(int32_t defaultButton) {
    // The 0 after defaultButton is the auto-close time, so this question waits for an answer.
    // defaultButton counts from 0, as the results do.
    return showAlert(nullptr, u"Zelbo", u"Remove the packages?", u"They cannot be restored.", alertIconQuestion,
                     u"Yes", u"No", u"Later", defaultButton, 0, nullptr, nullptr, true, nullptr, false, nullptr);
}

// The result is the button's index from 0, so controls 103, 104 and 105 give 0, 1 and 2. Enter
// gives the default button. Esc and the close box give 1 whatever the default is: "close" with
// default 2 still gives 1.
TEST_F(Alert, EveryWayOfClosingGivesItsResult) {
    const struct {
        const char* action;
        int32_t defaultButton;
        int result;
    } cases[] = {
        {"press 103", 0, 0},       {"press 104", 0, 1},      {"press \"Later\"", 0, 2}, {"key esc", 0, 1},
        {"close", 2, 1},           {"key enter", 0, 0},      {"key enter", 1, 1},       {"key enter", 2, 2},
        {"default", 2, 2},
    };
    for (const auto& c : cases) {
        script(std::string("any: ") + c.action + "\n");
        EXPECT_EQ(askThree(c.defaultButton), c.result) << c.action << " default " << c.defaultButton;
    }
    // The expected lines belong to an alert with default 2, such as the last case, because there
    // button 105 carries the default and focus marks.
    EXPECT_TRUE(shown("--- dialog \"Zelbo\""));
    EXPECT_TRUE(shown("  text 100: \"Remove the packages?\""));
    EXPECT_TRUE(shown("  text 101: \"They cannot be restored.\""));
    EXPECT_TRUE(shown("  icon 102: question"));
    // Button 3 stands at the left, buttons 1 and 2 at the right.
    EXPECT_TRUE(shown("  button 105: \"Later\" [default] [focus]\n  button 103: \"Yes\"\n  button 104: \"No\""));
}

// Pressing the single button gives 0, while Esc and the close box give 1 although there is no
// second button. A caller can't take 1 as proof that a button 2 existed.
TEST_F(Alert, TheRightsAlertOfTheUninstallerAnswersOkAndEscAlike) {
    const Q7String message = currentStringTable[3850];
    const Q7String detail = currentStringTable[6781];
    const Q7String ok = currentStringTable[283];
    for (const char* action : {"press 103", "key esc", "close"}) {
        script(std::string("any: ") + action + "\n");
        const int result = showAlert(nullptr, u"Zelbo", message, detail, alertIconError, ok, Q7String(), Q7String(),
                                     0, 0, nullptr, nullptr, true, nullptr, false, nullptr);
        EXPECT_EQ(result, std::string(action) == "press 103" ? 0 : 1) << action;
    }
    EXPECT_TRUE(shown("  text 100: \"Failed to run as administrator.\""));
    EXPECT_TRUE(shown("  text 101: \"Please log in with administrator privileges and try again.\""));
    EXPECT_TRUE(shown("  icon 102: error"));
    EXPECT_TRUE(shown("  button 103: \"OK\" [default] [focus]"));
    // An empty caption leaves its button out of the dialog altogether, rather than showing a blank
    // one.
    EXPECT_EQ(transcript().find("button 104"), std::string::npos);
}

TEST_F(Alert, AnIconForEachKind) {
    const int32_t ids[] = {32516, 32514, 32515, 32513, 32518, 32512, 32517};
    // The index in ids is the alert kind, so a change in the order of the kinds shows up here.
    // Kinds outside 0 to 6, on either side, get the same icon id as kind 0.
    for (int32_t kind = 0; kind < 7; ++kind) EXPECT_EQ(AlertDlg::iconIdForKind(kind), ids[kind]) << kind;
    EXPECT_EQ(AlertDlg::iconIdForKind(7), 32516);
    EXPECT_EQ(AlertDlg::iconIdForKind(-1), 32516);
}

TEST_F(Alert, AnAutoCloseTimeEndsAnUnansweredAlertWith3) {
    // Nothing answers this alert, so the 2000 passed as auto-close time has to end the modal loop.
    // The result is a value of its own, not that of the default button.
    script("any: none\n");
    EXPECT_EQ(showAlert(nullptr, u"Zelbo", u"Closing soon", Q7String(), alertIconInformation, u"OK", Q7String(),
                        Q7String(), 0, 2000, nullptr, nullptr, false, nullptr, false, nullptr),
              alertAutoClosed);
}

// A hook that records its calls and may refuse the dialog.
class RecordingHook : public AlertHook {
public:
    // The given flag is what before() returns, and so decides whether the alert opens.
    explicit RecordingHook(bool show) : m_show(show) {}
    bool before(AlertDlg& dialog) override {
        ++beforeCalls;
        // Copies the handle at the moment of the call; the test compares it with null to prove
        // that the hook is asked before a window is created.
        windowBefore = dialog.m_hWnd;
        return m_show;
    }
    void after(AlertDlg& dialog) override {
        ++afterCalls;
        // Reads the dialog during the call and keeps just the answer, since the dialog belongs to
        // showAlert and the test has no access to it afterwards.
        shownAtValid = dialog.shownAt().isValid();
    }
    int beforeCalls = 0;
    int afterCalls = 0;
    // Starts as a value that is not null, so finding null later proves that before() ran and saw
    // no window.
    HWND windowBefore = reinterpret_cast<HWND>(1);
    bool shownAtValid = false;

private:
    bool m_show;
};

TEST_F(Alert, AHookDecidesWhetherTheAlertShows) {
    script("any: press 104\n");
    RecordingHook refuses(false);
    // The refused alert returns 2, one past its two buttons, and not the 1 that the scripted press
    // of 104 would give. It has to run before the alert that shows, because that one would put a
    // "---" line into the transcript and spoil the check for none.
    EXPECT_EQ(showAlert(&refuses, u"Zelbo", u"Hidden", Q7String(), 0, u"OK", u"Cancel", Q7String(), 0, 0, nullptr,
                        nullptr, true, nullptr, false, nullptr),
              2);
    EXPECT_EQ(refuses.beforeCalls, 1);
    EXPECT_EQ(refuses.afterCalls, 0);
    EXPECT_EQ(transcript().find("---"), std::string::npos);  // no window at all

    RecordingHook shows(true);
    EXPECT_EQ(showAlert(&shows, u"Zelbo", u"Shown", Q7String(), 0, u"OK", u"Cancel", Q7String(), 0, 0, nullptr,
                        nullptr, true, nullptr, false, nullptr),
              1);
    EXPECT_EQ(shows.windowBefore, nullptr);  // asked before the window exists
    EXPECT_EQ(shows.afterCalls, 1);
    EXPECT_TRUE(shows.shownAtValid);
}

// An alert that lets a test look at it once it is laid out, and at every countdown tick.
class InspectedAlert : public AlertDlg {
public:
    using AlertDlg::AlertDlg;
    // Both callbacks run inside DoModal. They mostly end the dialog by posting a button press,
    // which is handled after the callback has returned.
    std::function<void(InspectedAlert&)> onInit;
    std::function<void(InspectedAlert&)> onTick;

    BOOL OnInitDialog() override {
        // The base class goes first, so that the controls exist and are laid out when items is
        // attached and onInit measures them.
        const BOOL result = AlertDlg::OnInitDialog();
        items.attach(m_hWnd, false);
        if (onInit) onInit(*this);
        return result;
    }
    gr1::dialog_items items;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnTimer(UINT_PTR id) {
        // The base class handles the tick first, so onTick sees the caption and enabled state that
        // this tick produced. Other timers of the dialog, such as one for auto-close, do not reach
        // onTick.
        AlertDlg::OnTimer(id);
        if (id == countdownTimer && onTick) onTick(*this);
    }
    // Records the point and ends the dialog with button 1.
    afx_msg LRESULT OnDragSeen(WPARAM, LPARAM lParam) {
        dragPoints.push_back(lParam);
        PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
        return 0;
    }

public:
    std::vector<LPARAM> dragPoints;
};

// MFC looks through the map of the derived class before that of its base. The timer entry is what
// brings ticks to OnTimer above, and the drag entry takes the message away from AlertDlg, so the
// test sees the request instead of a real move.
BEGIN_MESSAGE_MAP(InspectedAlert, AlertDlg)
ON_WM_TIMER()
ON_MESSAGE(AlertDlg::dragMessage, OnDragSeen)
END_MESSAGE_MAP()

struct Layout {
    RECT client{};
    // Copied while the dialog is open, because the window no longer exists when layoutOf returns.
    // The tests compare these positions directly with the client width and height.
    RECT message{}, detail{}, icon{}, button1{}, button2{}, button3{}, checkBox{}, edit{};
    bool detailVisible = false;
    int32_t fontHeight = 0;
};

// Runs a real modal alert, copies its geometry in onInit and presses button 1, so the result is
// expected to be 0. The check box and edit records are passed on by pointer: they must outlive the
// call, and the dialog writes to them.
Layout layoutOf(const Q7String& message, const Q7String& detail, const Q7String& b1, const Q7String& b2,
                const Q7String& b3, AlertCheckBox* checkBox = nullptr, AlertEdit* edit = nullptr) {
    Layout layout;
    InspectedAlert dialog(nullptr, u"Zelbo", message, detail, 0, b1, b2, b3, 0, 0);
    // The extra controls are added before DoModal, as the layout is worked out while the dialog
    // initialises.
    if (checkBox != nullptr) dialog.addCheckBox(checkBox);
    if (edit != nullptr) dialog.addEdit(edit);
    dialog.onInit = [&layout](InspectedAlert& d) {
        layout.client = d.items.client_rect();
        layout.message = d.items.item_rect(AlertDlg::idMessage);
        layout.detail = d.items.item_rect(AlertDlg::idDetail);
        layout.icon = d.items.item_rect(AlertDlg::idIcon);
        layout.button1 = d.items.item_rect(AlertDlg::idButton1);
        layout.button2 = d.items.item_rect(AlertDlg::idButton2);
        layout.button3 = d.items.item_rect(AlertDlg::idButton3);
        layout.checkBox = d.items.item_rect(AlertDlg::idCheckBox);
        layout.edit = d.items.item_rect(AlertDlg::idEdit);
        layout.detailVisible = d.items.is_item_visible(AlertDlg::idDetail) != 0;
        d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    return layout;
}

int32_t widthOf(const RECT& r) { return r.right - r.left; }
int32_t heightOf(const RECT& r) { return r.bottom - r.top; }

TEST_F(Alert, TheTextsAndButtonsHaveTheirOwnFonts) {
    // Reads each font back from the live control through WM_GETFONT, so the test checks what the
    // control really uses. A negative height is a character height, without the internal leading.
    InspectedAlert dialog(nullptr, u"Zelbo", u"Done.", u"All removed.", 0, u"OK", Q7String(), Q7String(), 0, 0);
    const struct {
        int id;
        int32_t height;
        int32_t weight;
        uint8_t quality;
    } cases[] = {
        {AlertDlg::idMessage, -12, 600, CLEARTYPE_NATURAL_QUALITY},
        {AlertDlg::idDetail, -11, 400, CLEARTYPE_NATURAL_QUALITY},
        {AlertDlg::idButton1, -11, 400, CLEARTYPE_QUALITY},
        {AlertDlg::idIcon, -11, 400, CLEARTYPE_QUALITY},  // the dialog font, given to every control
    };
    dialog.onInit = [&](InspectedAlert& d) {
        for (const auto& c : cases) {
            HWND window = d.items.item(c.id);
            LOGFONTW font{};
            ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font),
                      0);
            EXPECT_EQ(std::u16string(font.lfFaceName), u"MS Shell Dlg 2") << c.id;
            EXPECT_EQ(font.lfHeight, c.height) << c.id;
            EXPECT_EQ(font.lfWeight, c.weight) << c.id;
            EXPECT_EQ(font.lfQuality, c.quality) << c.id;
        }
        // Nothing here depends on the message loop, so the dialog is ended directly from its
        // initialisation.
        d.EndDialog(0);
    };
    dialog.DoModal();
}

// The message starts at 52: a margin of 10, the icon's 32 and a gap of 10. With 10 more at the
// right, the client is 62 wider than the message, so the minimum of 300 gives 362.
TEST_F(Alert, AShortOneButtonAlertTakesTheMinimumWidths) {
    const Layout l = layoutOf(u"Done.", u"All removed.", u"OK", Q7String(), Q7String());
    EXPECT_EQ(widthOf(l.button1), 80);
    EXPECT_EQ(heightOf(l.button1), 24);
    EXPECT_EQ(widthOf(l.message), 300);
    EXPECT_EQ(widthOf(l.client), 362);
    EXPECT_EQ(l.button1.right, 362 - 10);
    EXPECT_EQ(l.message.left, 52);
    EXPECT_EQ(l.icon.left, 10);
    EXPECT_EQ(widthOf(l.icon), 32);
    EXPECT_EQ(heightOf(l.icon), 32);
    // A one-line message is centred on the icon; the detail follows it.
    const int32_t mh = heightOf(l.message), dh = heightOf(l.detail);
    // The centring below holds for a message lower than the icon. The icon's middle is at 10 + 16
    // = 26; a message 14 high starts at 19, and the detail at 19 + 14 + 10 + 16 - 7 = 52.
    ASSERT_LT(mh, 32);
    EXPECT_EQ(l.message.top, 26 - mh / 2);
    EXPECT_EQ(l.detail.top, l.message.top + mh + 10 + 16 - mh / 2);
    EXPECT_TRUE(l.detailVisible);
    EXPECT_EQ(l.button1.top, 10 + l.detail.top + dh + 10);
    // With the detail at 52 and, say, 14 high, the buttons start at 86 and end at 110. The client
    // is 123 high, which leaves 13 below them.
    EXPECT_EQ(heightOf(l.client), dh + 10 + 32 + 64 + 3);
}

TEST_F(Alert, AnEmptyDetailIsHiddenAndTakesNoGap) {
    const Layout l = layoutOf(u"Done.", Q7String(), u"OK", u"Cancel", u"Details");
    EXPECT_FALSE(l.detailVisible);
    EXPECT_EQ(heightOf(l.detail), 0);
    const int32_t mh = heightOf(l.message);
    // With a detail, its height and a second gap of 10 would be added here. The client height
    // loses the same amount: 99 instead of 109 plus the detail's height.
    EXPECT_EQ(l.button1.top, l.detail.top + 10);
    EXPECT_EQ(heightOf(l.client), 32 + 64 + 3);
    // Buttons 1 and 2 right-aligned with a gap of 10, button 3 at the left margin.
    EXPECT_EQ(l.button2.right, widthOf(l.client) - 10);
    EXPECT_EQ(l.button1.right, l.button2.left - 10);
    EXPECT_EQ(l.button3.left, 10);
    EXPECT_EQ(l.button1.top, l.button3.top);
    EXPECT_GT(mh, 0);
}

TEST_F(Alert, LongAndMultiLineMessagesWrapWithinTheWrapWidth) {
    // One line below the wrap width stays one line.
    const Q7String line(u"This message is longer than the minimum width but it fits on one line.");
    const Layout one = layoutOf(line, Q7String(), u"OK", Q7String(), Q7String());
    const Layout shortOne = layoutOf(u"Short.", Q7String(), u"OK", Q7String(), Q7String());
    // Between the minimum of 300 and the wrap width of 638 the message takes its natural width,
    // and the client follows it at 62 more.
    EXPECT_GT(widthOf(one.message), 300);
    EXPECT_LT(widthOf(one.message), 638);
    EXPECT_EQ(heightOf(one.message), heightOf(shortOne.message));
    EXPECT_EQ(widthOf(one.client), widthOf(one.message) + 62);

    // A line break wraps, as does a text wider than the wrap width.
    const Layout broken = layoutOf(u"First line.\nSecond line.", Q7String(), u"OK", Q7String(), Q7String());
    EXPECT_EQ(heightOf(broken.message), 2 * heightOf(shortOne.message));
    // A wrapped message may be up to 20 wider than the wrap width, so 658 is the bound here and
    // not 638.
    EXPECT_LE(widthOf(broken.message), 638 + 20);
    Q7String paragraph;
    for (int i = 0; i < 20; ++i) paragraph.appendFormat(u"word%d and some more words ", i);
    const Layout wrapped = layoutOf(paragraph, Q7String(), u"OK", Q7String(), Q7String());
    EXPECT_LE(widthOf(wrapped.message), 638 + 20);
    EXPECT_GT(heightOf(wrapped.message), heightOf(shortOne.message));
    // A message at least as high as the icon is no longer centred on it but starts at the top
    // margin. The condition is needed because the wrapped height depends on the font, and two
    // lines may still be lower than 32.
    if (heightOf(wrapped.message) >= 32) {
        EXPECT_EQ(wrapped.message.top, 10);
    }
}

TEST_F(Alert, ACountdownHoldsItsButtonAndTheCloseBox) {
    for (bool closeDisabled : {false, true}) {
        SCOPED_TRACE(closeDisabled ? "close disabled" : "close allowed");
        InspectedAlert dialog(nullptr, u"Zelbo", u"Read this first.", Q7String(), 2, u"Agree", u"Cancel", Q7String(),
                              0, 0);
        // Button index 0 is held for three counts. The count runs upwards, and the tick after
        // "(3)" restores the plain caption and enables the button. That makes five records: one
        // from onInit and four from ticks.
        dialog.setCountdown(0, 3, closeDisabled);
        std::vector<std::u16string> texts;
        std::vector<bool> enabled;
        dialog.onInit = [&](InspectedAlert& d) {
            texts.push_back(d.items.item_text(AlertDlg::idButton1).c_str());
            enabled.push_back(IsWindowEnabled(d.items.item(AlertDlg::idButton1)) != FALSE);
            // The system menu is missing at the start exactly when closing is disabled; the last
            // tick expects it back in both runs.
            EXPECT_EQ((d.GetStyle() & WS_SYSMENU) == 0, closeDisabled);
            if (closeDisabled) {
                // Neither the close box nor Esc nor Enter ends it meanwhile.
                d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
                ::PostMessageW(d.items.item(AlertDlg::idButton2), WM_KEYDOWN, VK_ESCAPE, 1);
                ::PostMessageW(d.items.item(AlertDlg::idButton2), WM_KEYDOWN, VK_RETURN, 1);
            }
        };
        dialog.onTick = [&](InspectedAlert& d) {
            texts.push_back(d.items.item_text(AlertDlg::idButton1).c_str());
            enabled.push_back(IsWindowEnabled(d.items.item(AlertDlg::idButton1)) != FALSE);
            // The fifth record is the first with the button enabled, so the press is posted now.
            // Had one of the messages from onInit closed the dialog, fewer texts would have been
            // recorded.
            if (texts.size() == 5) {
                EXPECT_NE(d.GetStyle() & WS_SYSMENU, 0u);
                d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
            }
        };
        EXPECT_EQ(dialog.DoModal(), 0);
        const std::vector<std::u16string> expectedTexts = {u"Agree", u"Agree (1)", u"Agree (2)", u"Agree (3)",
                                                           u"Agree"};
        EXPECT_EQ(texts, expectedTexts);
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // commas inside the braces.
        EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, true}));
    }
}

TEST_F(Alert, TheCountdownButtonIsMeasuredWithItsCount) {
    const struct {
        // An index outside 0 to 2, here 7, puts the countdown on button 1.
        int32_t index;
        int id;
    } cases[] = {{0, AlertDlg::idButton1}, {1, AlertDlg::idButton2}, {2, AlertDlg::idButton3}, {7, AlertDlg::idButton1}};
    for (const auto& c : cases) {
        InspectedAlert dialog(nullptr, u"Zelbo", u"Wait.", Q7String(), 0, u"A much longer first button",
                              u"A much longer second button", u"A much longer third button", 0, 0);
        dialog.setCountdown(c.index, 10, false);
        int32_t widths[3] = {};
        dialog.onInit = [&](InspectedAlert& d) {
            // Measured before the first tick, when the caption carries no count yet, so the extra
            // width is reserved from the start and the button need not grow later. The control ids
            // of the three buttons are consecutive, which both this loop and the subtraction below
            // rely on.
            for (int i = 0; i < 3; ++i) widths[i] = widthOf(d.items.item_rect(AlertDlg::idButton1 + i));
            EXPECT_FALSE(IsWindowEnabled(d.items.item(c.id)));
            d.EndDialog(0);
        };
        dialog.DoModal();
        const int countdown = c.id - AlertDlg::idButton1;
        for (int i = 0; i < 3; ++i)
            if (i != countdown) {
                EXPECT_LT(widths[i], widths[countdown]) << c.index << " " << i;
            }
    }
}

// The dialog writes to the caller's record through the pointer given to addCheckBox. Both starting
// states are tried, because one click must turn either into its opposite.
TEST_F(Alert, TheCheckBoxRecordFollowsEveryClick) {
    AlertCheckBox box{u"Do not ask again", true};
    const Layout l = layoutOf(u"Done.", Q7String(), u"OK", Q7String(), Q7String(), &box);
    EXPECT_EQ(l.checkBox.left, 10);
    EXPECT_EQ(l.checkBox.top, l.button1.bottom + 22);
    // Here the check box and its distance of 22 take the place of the extra 3 that an alert
    // without one has at the bottom.
    EXPECT_EQ(heightOf(l.client), 32 + 64 + heightOf(l.checkBox) + 22);

    for (bool initial : {true, false}) {
        box.checked = initial;
        InspectedAlert dialog(nullptr, u"Zelbo", u"Done.", Q7String(), 0, u"OK", Q7String(), Q7String(), 0, 0);
        dialog.addCheckBox(&box);
        dialog.onInit = [&](InspectedAlert& d) {
            EXPECT_EQ(d.items.is_item_checked(AlertDlg::idCheckBox), initial);
            // A separator line, 2 pixels high, ends 10 above the check box.
            const RECT client = d.items.client_rect();
            const int32_t top = d.items.item_rect(AlertDlg::idCheckBox).top;
            HDC screen = GetDC(nullptr);
            HDC dc = CreateCompatibleDC(screen);
            // Made from the screen's context, because a new memory context holds a monochrome
            // bitmap and a bitmap compatible with that could not show the colour.
            HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
            HGDIOBJ old = SelectObject(dc, bitmap);
            // Sent, not posted, so the background is in the bitmap before the pixels are read. In
            // a client 362 wide the line covers x from 10 to 351; the checks on 9 and 352 and on
            // the rows above and below fix its ends.
            d.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            for (int32_t y : {top - 12, top - 11}) {
                EXPECT_EQ(GetPixel(dc, 10, y), AlertDlg::separatorColour) << y;
                EXPECT_EQ(GetPixel(dc, client.right - 11, y), AlertDlg::separatorColour) << y;
                EXPECT_NE(GetPixel(dc, 9, y), AlertDlg::separatorColour) << y;
                EXPECT_NE(GetPixel(dc, client.right - 10, y), AlertDlg::separatorColour) << y;
            }
            EXPECT_NE(GetPixel(dc, 10, top - 13), AlertDlg::separatorColour);
            EXPECT_NE(GetPixel(dc, 10, top - 10), AlertDlg::separatorColour);
            // A bitmap can't be deleted while it is selected into a context, so the old one goes
            // back first.
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            ReleaseDC(nullptr, screen);
            ::PostMessageW(d.items.item(AlertDlg::idCheckBox), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
            ::PostMessageW(d.items.item(AlertDlg::idCheckBox), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
            // Posted after the two mouse messages, so the click reaches the check box before the
            // dialog closes.
            d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
        };
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(box.checked, !initial);
    }
}

// The field lies between the message and the buttons over the client's width less 10 at each side.
// Closing without typing still fills result, with the starting text.
TEST_F(Alert, TheEditFieldStartsSelectedAndHandsItsTextBack) {
    AlertEdit edit;
    edit.text = u"initial";
    edit.textLimit = 12;
    const Layout l = layoutOf(u"Name?", Q7String(), u"OK", Q7String(), Q7String(), nullptr, &edit);
    EXPECT_EQ(widthOf(l.edit), widthOf(l.client) - 20);
    EXPECT_EQ(heightOf(l.edit), 21);
    EXPECT_EQ(l.edit.left, 10);
    EXPECT_EQ(l.button1.top, l.edit.bottom + 10);
    EXPECT_EQ(edit.result.str(), u"initial");

    InspectedAlert dialog(nullptr, u"Zelbo", u"Name?", Q7String(), 0, u"OK", Q7String(), Q7String(), 0, 0);
    // Set before addEdit, which clears the flag in the caller's record when it can't provide the
    // keyboard.
    edit.keyboard = true;  // no screen-keyboard library on this machine: a plain field
    dialog.addEdit(&edit);
    EXPECT_FALSE(edit.keyboard);
    dialog.onInit = [&](InspectedAlert& d) {
        HWND field = d.items.item(AlertDlg::idEdit);
        EXPECT_EQ(GetFocus(), field);
        // The start values differ from the expected answer, so an unanswered message would fail
        // the test. The whole text is selected: 0 to 7 for the seven letters of "initial".
        DWORD start = 1, end = 0;
        ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 7u);
        EXPECT_EQ(::SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 12);
        // The mask checks that these style bits are set and lets the control have others besides.
        EXPECT_EQ(GetWindowLongW(field, GWL_STYLE) & 0x50010080, 0x50010080);
        EXPECT_EQ(GetWindowLongW(field, GWL_EXSTYLE) & 0x204, 0x204);
        ::SetWindowTextW(field, u"typed");
        d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(edit.result.str(), u"typed");
}

TEST_F(Alert, TheItemsAreBoundToTheWindowWhileItExists) {
    InspectedAlert dialog(nullptr, u"Zelbo", u"Done.", Q7String(), 0, u"OK", Q7String(), Q7String(), 0, 0);
    EXPECT_EQ(dialog.dialogItems().window(), nullptr);
    HWND boundTo = nullptr;
    dialog.onInit = [&](InspectedAlert& d) {
        // Kept in a variable of the test, as the dialog forgets the handle when it closes. That it
        // is not null afterwards also proves that onInit ran.
        boundTo = d.dialogItems().window();
        EXPECT_EQ(boundTo, d.m_hWnd);
        d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_NE(boundTo, nullptr);
    EXPECT_FALSE(IsWindow(boundTo));
    EXPECT_EQ(dialog.dialogItems().window(), nullptr);  // let go with the window
}

// Whether the keyboard library is present is settled once per process: the field with the
// keyboard is tried in a child process whose program has the library beside it.
TEST_F(Alert, WithTheKeyboardLibraryTheEditFieldHasTheScreenKeyboard) {
    // The threadsafe style starts the test program anew for the child instead of just forking it.
    // A forked child would inherit the decision about the library if an earlier test had already
    // caused it to be made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto keyboardField = [] {
        auto machine = wsi::testkit::MachineBuilder()
                           .clockScale(0.01)
                           .program(u"C:\\Program Files\\MALVO\\Uninstall\\Uninstall.exe")
                           .file(u"C:\\Program Files\\MALVO\\Uninstall\\Q7ScreenKeyboardRx86.dll", "")
                           .build();
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
        AlertEdit edit;
        edit.keyboard = true;
        edit.text = u"1234";
        InspectedAlert dialog(nullptr, u"Zelbo", u"PIN?", Q7String(), 0, u"OK", Q7String(), Q7String(), 0, 0);
        dialog.addEdit(&edit);
        // Failed expectations in the child do not count in the parent, so each condition is
        // gathered into one flag and handed over as the exit code.
        bool isKeyboardField = false;
        dialog.onInit = [&](InspectedAlert& d) {
            HWND field = d.items.item(AlertDlg::idEdit);
            // A plain field without a permanent MFC object gives null here, and the cast of null
            // is null again, so it counts as not being a keyboard field.
            isKeyboardField = dynamic_cast<Common::EditKeyboard*>(CWnd::FromHandlePermanent(field)) != nullptr &&
                              (GetWindowLongW(field, GWL_EXSTYLE) & 0x204) == 0x204 && GetFocus() == field;
            ::SetWindowTextW(field, u"5678");
            d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
        };
        // DoModal has to stand first: the conditions after it read values that are set while the
        // dialog runs.
        const bool ok = dialog.DoModal() == 0 && edit.keyboard && isKeyboardField && edit.result.str() == u"5678";
        // Leaves the child at once, without running destructors or exit handlers.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(keyboardField(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Alert, CancellingCanBeSwitchedOff) {
    InspectedAlert dialog(nullptr, u"Zelbo", u"Must answer.", Q7String(), 0, u"OK", u"Cancel", Q7String(), 1, 0);
    dialog.setCancelDisabled(true);
    dialog.onInit = [](InspectedAlert& d) {
        // The messages are handled in the order posted. If the close box or IDCANCEL still worked,
        // the dialog would end there with 1; the result 0 shows that it lasted until the press of
        // button 1.
        d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        d.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        d.PostMessage(WM_COMMAND, MAKEWPARAM(AlertDlg::idButton1, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), 0);
}

TEST_F(Alert, ATopmostAlertStandsCentredOnItsParent) {
    HWND parent = CreateWindowExW(0, u"Static", u"Main", WS_POPUP | WS_VISIBLE, 100, 80, 900, 700, nullptr, nullptr,
                                  nullptr, nullptr);
    for (bool topmost : {false, true}) {
        InspectedAlert dialog(parent, u"Zelbo", u"Centred.", Q7String(), 0, u"OK", Q7String(), Q7String(), 0, 0);
        dialog.setTopmost(topmost);
        dialog.onInit = [&](InspectedAlert& d) {
            EXPECT_EQ((d.GetExStyle() & WS_EX_TOPMOST) != 0, topmost);
            EXPECT_NE(d.GetStyle() & DS_SETFOREGROUND, 0u);
            RECT mine{};
            d.GetWindowRect(&mine);
            // The parent's middle is at 100 + 450 = 550 across and 80 + 350 = 430 down. The
            // dialog's own middle is taken from its size, so the check holds for any font.
            EXPECT_EQ(mine.left + (mine.right - mine.left) / 2, 100 + 900 / 2);
            EXPECT_EQ(mine.top + (mine.bottom - mine.top) / 2, 80 + 700 / 2);
            // A press anywhere in the client area starts a move of the dialog.
            d.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
        };
        EXPECT_EQ(dialog.DoModal(), 0);
        // Nothing in onInit closes this dialog; OnDragSeen does, once the press has become a drag
        // message. The single entry shows that the point arrives unchanged and once.
        EXPECT_EQ(dialog.dragPoints, std::vector<LPARAM>{MAKELPARAM(40, 30)});
    }
    DestroyWindow(parent);
}

TEST_F(Alert, TheDialogBuildersFailuresShowAsAlerts) {
    script("any: key esc\n");
    dynDialogFailureAlert(u"Failed to create DlgItem.");
    EXPECT_TRUE(shown("--- dialog \"Notice\""));
    EXPECT_TRUE(shown("  text 100: \"Failed to create DlgItem.\""));
    EXPECT_TRUE(shown("  icon 102: error"));
    // Default button 1 of a one-button alert: no button is the default.
    EXPECT_TRUE(shown("  button 103: \"OK\""));
}

}  // namespace

namespace {

// Runs in the modal loop of the first failure alert, once it shows: fails again, then closes
// that alert.
void CALLBACK failAgain(HWND helper, UINT, UINT_PTR id, DWORD) {
    HWND shown = FindWindowW(nullptr, u"Notice");
    // The timer may fire before the alert is up. Returning with the timer still running tries
    // again at the next tick.
    if (shown == nullptr || !IsWindowVisible(shown)) return;
    // Stopped before failing again: if the second failure did open an alert, its modal loop would
    // dispatch this timer again and call this function within itself.
    KillTimer(helper, id);
    dynDialogFailureAlert(u"CDynDialogEx::DoModal() : LocalAllock Failed");
    PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

}  // namespace

namespace {

// A failure while the failure alert itself is up (its own template failing the same way) is
// not reported again: each report would fail once more, without end.
TEST_F(Alert, AFailureDuringTheFailureAlertIsNotReportedAgain) {
    // The first rule leaves the first alert open for failAgain to close. The second answers later
    // alerts with Esc, which the last one in this test needs because no timer closes it.
    script("any: none\nevery any: key esc\n");
    // Owns the timer, since the test has no other window before the alert opens. Its empty title
    // keeps it from being found as "Notice".
    HWND helper = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetTimer(helper, 1, 10, failAgain);
    // Blocks in the alert's modal loop, which also dispatches the timer; that is how failAgain
    // gets to run while the alert is up.
    dynDialogFailureAlert(u"CDynDialogEx::DoModal() : LocalLock Failed");
    DestroyWindow(helper);
    const std::string t = transcript();
    EXPECT_NE(t.find("LocalLock Failed"), std::string::npos);
    EXPECT_EQ(t.find("LocalAllock Failed"), std::string::npos);
    // Later failures are reported again.
    dynDialogFailureAlert(u"Failed to create DlgItem.");
    EXPECT_TRUE(shown("  text 100: \"Failed to create DlgItem.\""));
}

}  // namespace
