// Dialogs built from templates in memory: the controls they create, the template bytes of
// subclassed controls, ids, data exchange and command routing.
#include <afxcmn.h>
#include <afxwin.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControlsMachine.h"
#include "ui/gr1/dialog_template.h"

namespace {

using controlstest::ControlsMachine;

// A snapshot by value, so the tests can still check a control after DoModal has returned and its
// window is gone.
struct Child {
    std::u16string className;
    std::u16string text;
    int id;
};

// Walks the direct children in Z order, which for a fresh dialog is the order of the template, so
// tests can index the result by creation order. The buffers start zeroed and hold 63 and 127
// characters: longer names or texts are cut, and a failed call leaves an empty string.
std::vector<Child> childrenOf(HWND dialog) {
    std::vector<Child> children;
    for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char16_t name[64] = {}, text[128] = {};
        GetClassNameW(w, name, 64);
        GetWindowTextW(w, text, 128);
        children.push_back({name, text, GetDlgCtrlID(w)});
    }
    return children;
}

// Looks at the dialog once it is up, then answers with a command.
class ProbeDialog : public Morv::CDynDialogEx {
public:
    using CDynDialogEx::CDynDialogEx;
    // The base class runs first because it creates the remaining controls and moves the variables
    // into them. The snapshot is taken before the probe types into editId, so children holds the
    // initial texts. Then onInit may act as the user before the answer closes the dialog.
    BOOL OnInitDialog() override {
        const BOOL result = CDynDialogEx::OnInitDialog();
        children = childrenOf(m_hWnd);
        if (editId != 0) ::SetDlgItemTextW(m_hWnd, editId, u"typed");
        if (onInit) onInit(m_hWnd);
        // Posted, not sent: the command is handled only after initialization has returned and
        // messages are being dispatched, which lets a modal test run without a user. An answer of
        // 0 leaves a modeless dialog open.
        PostMessage(WM_COMMAND, answer);
        initResult = result;
        return result;
    }
    // Records the id before the base class sees it, so a command is listed whether or not it is
    // handled, and even if handling it destroys the window.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CDynDialogEx::OnCommand(wParam, lParam);
    }
    std::vector<Child> children;
    WPARAM answer = IDOK;
    int editId = 0;
    BOOL initResult = TRUE;
    std::function<void(HWND)> onInit;  // runs once the data is in the controls
    std::vector<UINT> commands;
};

// Fields without a parameter, the weekday and the milliseconds, stay 0.
SYSTEMTIME systemTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

// "2024-03-05 14:30:15", or what the control answered when it gave no time.
std::string shownTime(HWND dialog, int id, UINT message, LRESULT success) {
    SYSTEMTIME t{};
    const LRESULT answer = SendDlgItemMessageW(dialog, id, message, 0, reinterpret_cast<LPARAM>(&t));
    // The success value differs by control: a date picker answers GDT_VALID, which is 0, while a
    // calendar answers TRUE. A picker without a time therefore yields "answer 1", which can't
    // equal an expected time and shows up in the failure text.
    if (answer != success) return "answer " + std::to_string(answer);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

// The alert hook is a plain function pointer and can't carry the fixture along, so this pointer
// leads recordAlert to the running test's list. It is null between tests, and alerts are then
// dropped.
std::vector<std::u16string>* alerts = nullptr;
void recordAlert(const char16_t* message) {
    if (alerts != nullptr) alerts->push_back(message);
}

class DialogTemplate : public ControlsMachine {
protected:
    // The list is put in place before the hook that writes to it. TearDown goes the other way: it
    // restores the previous hook first, then clears the pointer.
    void SetUp() override {
        ControlsMachine::SetUp();
        alerts = &alerts_;
        previous_ = Morv::dynDialogFailureAlert;
        Morv::dynDialogFailureAlert = &recordAlert;
    }
    void TearDown() override {
        Morv::dynDialogFailureAlert = previous_;
        alerts = nullptr;
        ControlsMachine::TearDown();
    }
    std::vector<std::u16string> alerts_;
    void (*previous_)(const char16_t*) = nullptr;
};

TEST_F(DialogTemplate, EmptyDialogHasOnlyTheOkAndCancelButtons) {
    ProbeDialog dialog;
    dialog.answer = IDCANCEL;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(dialog.children.size(), 2u);
    EXPECT_EQ(dialog.children[0].className, u"Button");
    EXPECT_EQ(dialog.children[0].text, u"OK");
    EXPECT_EQ(dialog.children[0].id, IDOK);
    EXPECT_EQ(dialog.children[1].text, u"Annuleren");
    EXPECT_EQ(dialog.children[1].id, IDCANCEL);
    // FALSE from OnInitDialog tells the dialog manager not to set the default focus itself.
    EXPECT_FALSE(dialog.initResult);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // Row 10, plus 6 before the buttons: the bounds take in both with 5 to spare.
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.cx, 120);
    // The buttons start at 10 + 6 = 16 and are 14 high, so they end at 30, and the margin of 5
    // makes 35.
    EXPECT_EQ(dialog.cy, 35);
    EXPECT_EQ(dialog.pointSize, 8);  // from the default height of 11 pixels
}

TEST_F(DialogTemplate, ControlsGetAutomaticIdsRowsAndTheirTexts) {
    ProbeDialog dialog;
    dialog.addOkCancel = false;
    CString typed;
    // The percent sign must reach the control unchanged, which shows that texts are not treated as
    // format strings.
    const uint32_t first = dialog.addDlgControl(u"STATIC", u"100% sure", WS_CHILD | WS_VISIBLE, 0);
    const uint32_t second = dialog.addDlgControl(u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, nullptr, &typed);
    dialog.addDlgControl(u"NoSuchClass", u"never", WS_CHILD | WS_VISIBLE, 0, nullptr, nullptr, 77);
    EXPECT_GE(first, 1024u);
    EXPECT_EQ(second, first + 1);
    // Rows start at 10 and lie 12 apart, so the second control sits at 22 and three calls lead to
    // 46. The unknown class takes up a row although it never becomes a window.
    EXPECT_EQ(dialog.row, 46);
    EXPECT_EQ(dialog.items[1]->rect.top, 22);
    EXPECT_EQ(dialog.items[1]->rect.right, 270);
    // The id is known only after the control was added. The probe types into this field during
    // initialization, and the posted OK then carries the text into the variable.
    dialog.editId = static_cast<int>(second);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.children.size(), 2u);  // the unknown class is skipped
    EXPECT_EQ(dialog.children[0].text, u"100% sure");
    EXPECT_EQ(dialog.children[1].className, u"Edit");
    EXPECT_EQ(typed, u"typed");  // OK exchanged the field's text into the variable
    // Skipping an unknown class doesn't count as a failed dialog, so no alert is raised.
    EXPECT_TRUE(alerts_.empty());
}

// Each control shows its variable when the dialog comes up and gives the user's value back
// on OK: positions as int, a time picker's time as CTime, a date picker's and a calendar's
// day as COleDateTime.
TEST_F(DialogTemplate, PositionsAndTimesAreExchanged) {
    ProbeDialog dialog;
    dialog.addOkCancel = false;
    int scroll = 30, slider = 40;
    CTime time(2024, 3, 5, 14, 30, 15);
    COleDateTime date(2023, 12, 31, 0, 0, 0), spinDate(2022, 6, 1, 9, 0, 0), day(2025, 7, 4, 0, 0, 0);
    const int scrollId = static_cast<int>(dialog.addDlgControl(u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, nullptr, &scroll));
    const int sliderId = static_cast<int>(dialog.addDlgControl(u"msctls_trackbar32", u"", WS_CHILD | WS_VISIBLE, 0, nullptr, &slider));
    const int timeId = static_cast<int>(
        dialog.addDlgControl(u"SysDateTimePick32", u"", WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, 0, nullptr, &time));
    const int dateId = static_cast<int>(
        dialog.addDlgControl(u"SysDateTimePick32", u"", WS_CHILD | WS_VISIBLE | DTS_LONGDATEFORMAT, 0, nullptr, &date));
    // Only one of the time-format bits: still a date.
    const int spinId = static_cast<int>(
        dialog.addDlgControl(u"SysDateTimePick32", u"", WS_CHILD | WS_VISIBLE | DTS_UPDOWN, 0, nullptr, &spinDate));
    // Chooses the control by its type number instead of a class name. Type 144 is the month
    // calendar, which is why its table row below asks with MCM_GETCURSEL.
    const int dayId = static_cast<int>(dialog.addDlgControlByType(144, u"", WS_CHILD | WS_VISIBLE, 0, nullptr, &day));

    enum Kind { position, picker, calendar };
    struct Shown {
        int id;
        Kind kind;
        UINT get;
        std::string expected;
        std::string actual;
    };
    // The actual column is filled while the dialog is up and compared after DoModal, when the
    // controls no longer exist.
    std::vector<Shown> shown = {
        {scrollId, position, SBM_GETPOS, "30", ""},
        {sliderId, position, TBM_GETPOS, "40", ""},
        {timeId, picker, DTM_GETSYSTEMTIME, "2024-03-05 14:30:15", ""},
        {dateId, picker, DTM_GETSYSTEMTIME, "2023-12-31 00:00:00", ""},
        {spinId, picker, DTM_GETSYSTEMTIME, "2022-06-01 09:00:00", ""},
        {dayId, calendar, MCM_GETCURSEL, "2025-07-04 00:00:00", ""},
    };
    // Captures the locals by reference, which holds because the dialog calls it inside DoModal,
    // while they are alive. Every control is read before the first one is changed, so the picks
    // can't disturb the values shown at the start.
    dialog.onInit = [&](HWND window) {
        for (Shown& s : shown)
            s.actual = s.kind == position ? std::to_string(SendDlgItemMessageW(window, s.id, s.get, 0, 0))
                                          : shownTime(window, s.id, s.get, s.kind == picker ? GDT_VALID : TRUE);
        // What the user picks.
        SendDlgItemMessageW(window, scrollId, SBM_SETPOS, 70, TRUE);
        // The arguments are swapped compared with the scroll bar: TBM_SETPOS takes the redraw flag
        // first and the position second, SBM_SETPOS the position first.
        SendDlgItemMessageW(window, sliderId, TBM_SETPOS, TRUE, 55);
        SYSTEMTIME t = systemTime(2024, 3, 5, 8, 5, 9);
        SendDlgItemMessageW(window, timeId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
        t = systemTime(2024, 2, 29, 0, 0, 0);
        SendDlgItemMessageW(window, dateId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
        // Unlike the calendar, this picker must hand back the time of day along with the date, so
        // 03:04:05 is expected after OK.
        t = systemTime(2021, 1, 2, 3, 4, 5);
        SendDlgItemMessageW(window, spinId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
        t = systemTime(2025, 1, 15, 13, 0, 0);  // a calendar keeps only the day
        SendDlgItemMessageW(window, dayId, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&t));
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    for (const Shown& s : shown) EXPECT_EQ(s.actual, s.expected) << "control " << s.id;
    EXPECT_EQ(scroll, 70);
    EXPECT_EQ(slider, 55);
    EXPECT_TRUE(time == CTime(2024, 3, 5, 8, 5, 9)) << time.GetHour() << ":" << time.GetMinute();
    // On failure this prints the day count since 30 December 1899: 2024-02-29 would read 45351.
    EXPECT_TRUE(date == COleDateTime(2024, 2, 29, 0, 0, 0)) << date.m_dt;
    EXPECT_TRUE(spinDate == COleDateTime(2021, 1, 2, 3, 4, 5)) << spinDate.m_dt;
    EXPECT_TRUE(day == COleDateTime(2025, 1, 15, 0, 0, 0)) << day.m_dt;
}

TEST_F(DialogTemplate, SubclassedControlsAreWrittenIntoTheTemplate) {
    ProbeDialog dialog;
    dialog.addOkCancel = false;
    const RECT r{7, 9, 57, 23};
    // The rectangle and the id are given here, so nothing is assigned automatically. The text
    // mixes non-ASCII letters with a percent sign, and both must survive the trip through the
    // template.
    dialog.addSubclassedDlgControl(u"BUTTON", u"Größe 100%", WS_CHILD | WS_VISIBLE, 0, &r, 300);
    EXPECT_EQ(dialog.itemCount, 1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.children.size(), 1u);
    EXPECT_EQ(dialog.children[0].id, 300);
    EXPECT_EQ(dialog.children[0].text, u"Größe 100%");
}

TEST_F(DialogTemplate, ItemTemplateBytes) {
    Morv::CDynDialogItemEx item;
    item.style = 0x50010000;
    item.exStyle = 0x4;
    item.rect = RECT{10, 20, 60, 34};
    item.id = 0x1234;
    item.type = 130;
    item.caption = u"Hi";
    uint8_t buffer[64];
    // Fills the buffer with a value other than 0, so a byte that writeTemplate leaves alone can be
    // told from a zero it wrote.
    std::memset(buffer, 0xAA, sizeof buffer);
    const size_t end = item.writeTemplate(buffer, 2);
    // The start offset 2 is rounded up to 4, and 30 bytes follow, so the end is 34. Numbers are
    // little-endian, and the rectangle is stored as position and size: right 60 becomes width 50,
    // bottom 34 becomes height 14. 0xFFFF announces a class number in place of a name. The last
    // four zeros are the caption's terminator and an empty creation data count.
    const uint8_t expected[] = {0x00, 0x00, 0x01, 0x50, 0x04, 0x00, 0x00, 0x00, 10, 0, 20, 0, 50, 0, 14, 0,
                                0x34, 0x12, 0xFF, 0xFF, 130, 0, 'H', 0, 'i', 0, 0, 0, 0, 0};
    EXPECT_EQ(end, 4 + sizeof expected);
    EXPECT_EQ(std::memcmp(buffer + 4, expected, sizeof expected), 0);
    EXPECT_EQ(buffer[2], 0xAA);  // the alignment gap is skipped, not written
}

TEST_F(DialogTemplate, ClassNamesMatchExactly) {
    EXPECT_EQ(Morv::CDynDialogItemEx::typeOfClassName(u"BUTTON"), 128u);
    EXPECT_EQ(Morv::CDynDialogItemEx::typeOfClassName(u"ComboBoxEx32"), 146u);
    // The lookup is case-sensitive and gives 0 for no match, although window classes themselves
    // ignore case. The spelling "Button" that childrenOf reports therefore can't be passed back in
    // here.
    EXPECT_EQ(Morv::CDynDialogItemEx::typeOfClassName(u"Button"), 0u);
    EXPECT_EQ(Morv::CDynDialogItemEx::typeOfClassName(u"EDIT "), 0u);
    EXPECT_EQ(std::u16string(Morv::CDynDialogItemEx::classNameOfType(136)), u"msctls_trackbar32");
}

TEST_F(DialogTemplate, BoundsGrowToTakeInEachRectangle) {
    Morv::CDynDialogEx dialog;
    dialog.setDlgRectangle(RECT{10, 10, 100, 30});
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.cx, 105);
    EXPECT_EQ(dialog.cy, 35);
    dialog.setDlgRectangle(RECT{-4, 5, 50, 20});  // inside on the right: the width stays put
    EXPECT_EQ(dialog.x, -4);
    // Moving the left edge from 0 to -4 adds 4 to the width, so the right edge stays where it was:
    // -4 + 109 = 105.
    EXPECT_EQ(dialog.cx, 109);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cy, 35);
}

// A parent that records the commands the dialog sends on.
class Parent : public CWnd {
public:
    // TRUE reports the command as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
};

TEST_F(DialogTemplate, HelpRequestBecomesTheHelpCommand) {
    ProbeDialog dialog;
    dialog.addOkCancel = false;
    dialog.modeless = true;
    dialog.answer = 0;
    // With modeless set, DoModal returns TRUE at once and leaves the window open.
    EXPECT_EQ(dialog.DoModal(), TRUE);
    ASSERT_TRUE(IsWindow(dialog.m_hWnd));
    // Drops whatever was recorded while the dialog came up, so the list holds only what WM_HELP
    // causes.
    dialog.commands.clear();
    EXPECT_EQ(dialog.SendMessage(WM_HELP), TRUE);
    EXPECT_EQ(dialog.commands, std::vector<UINT>({ID_HELP}));
    // A modeless window outlives DoModal, so it is destroyed here before the object goes out of
    // scope.
    dialog.DestroyWindow();
}

TEST_F(DialogTemplate, OtherCommandsGoToTheParentFirst) {
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    ProbeDialog dialog(&parent);
    dialog.addOkCancel = false;
    dialog.modeless = true;
    dialog.answer = 0;
    EXPECT_EQ(dialog.DoModal(), TRUE);
    ASSERT_TRUE(IsWindow(dialog.m_hWnd));
    dialog.SendMessage(WM_COMMAND, 555);
    dialog.SendMessage(WM_COMMAND, 0);
    // 555 was passed on, while the command with id 0 never reached the parent.
    EXPECT_EQ(parent.commands, std::vector<UINT>({555}));
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    // Cancel destroys the modeless dialog itself, so only the parent is left to destroy.
    EXPECT_FALSE(IsWindow(dialog.m_hWnd));
    parent.DestroyWindow();
}

}  // namespace
