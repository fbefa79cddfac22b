// The edit control with buttons: layout, control ids, the hover display and its text area,
// read-only edits, click routing, resizing and destruction.
#include <afxwin.h>

#include <utility>
#include <vector>

#include "ControlsMachine.h"
#include "ui/gr1/window.h"
#include "ui/gv2/repaint.h"
#include "ui/vumo/edit_button.h"

using namespace Morv;

namespace {

// Stands in for a real subclass: it hands the control the buttons a test asks for and records the
// callbacks. A test must fill wanted and wantedAlign before create, because that is when
// create_buttons is asked for them.
class TestEdit : public vumo::edit_button {
public:
    // Both arguments are outputs. The result says whether there are buttons at all, so an empty
    // list answers false.
    bool create_buttons(std::vector<button_desc>& descriptions, int32_t& alignment) override {
        descriptions = wanted;
        alignment = wantedAlign;
        return !wanted.empty();
    }
    void on_button_click(int32_t key) override { clicks.push_back(key); }
    void on_button_press(HWND, int32_t key, bool pressed) override { presses.emplace_back(key, pressed); }
    std::vector<button_desc> wanted;
    int32_t wantedAlign = 1;
    std::vector<int32_t> clicks;
    std::vector<std::pair<int32_t, bool>> presses;
};

// The tests expect this image to take up 20 pixels of width, against 16 for the password image.
// The layout numbers below rest on that difference.
vumo::button_desc keyboardButton(int32_t key) {
    vumo::button_desc d;
    d.key = key;
    d.image = gr1::tstring(u"COMMON_BMP_BTN_KEYBOARD");
    d.image_flags = ILC_COLOR24 | ILC_MASK;
    return d;
}

vumo::button_desc passwordButton(int32_t key) {
    vumo::button_desc d;
    d.key = key;
    d.image = gr1::tstring(u"COMMON_BMP_BTN_SHOW_PASSWORD");
    return d;
}

class EditButton : public controlstest::ControlsMachine {
protected:
    void SetUp() override {
        ControlsMachine::SetUp();
        // The parent has to be visible itself: IsWindowVisible is false for a child of a hidden
        // window, and the hover tests could then never see a button appear.
        ASSERT_TRUE(parent_.CreateEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when the assertion in SetUp failed, so there may be no
        // window to destroy.
        if (IsWindow(parent_.m_hWnd)) parent_.DestroyWindow();
        ControlsMachine::TearDown();
    }
    // The formatting rectangle, meaning the area the edit lays its text out in, not its client
    // area.
    static RECT textRect(CEdit& edit) {
        RECT r{};
        edit.GetRect(&r);
        return r;
    }
    // Window rectangles come in screen coordinates, so both corners are converted to compare them
    // with the parent's client area.
    static RECT placeOf(CWnd& child, CWnd& parent) {
        RECT r{};
        child.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r;
    }
    // Moves the cursor and lets the hover timer tick until the buttons show or hide.
    void hoverAt(TestEdit& edit, POINT client) {
        const RECT area = gr1::client_rect(edit.m_hWnd);
        // Decided before the conversion below, while the point is still in client coordinates like
        // the area.
        const bool inside = PtInRect(&area, client) != FALSE;
        ::ClientToScreen(edit.m_hWnd, &client);
        // The mouse message always carries position 0,0, even for a point outside. The true
        // position can be learned only from the cursor, so it is moved first.
        SetCursorPos(client.x, client.y);
        edit.SendMessage(WM_MOUSEMOVE, 0, 0);
        // A read-only edit never changes its buttons, so there is no condition to wait for and a
        // fixed time is pumped instead. Otherwise the wait ends when the first button is visible,
        // or, after leaving, when it is hidden and the timer has stopped. That needs an edit with
        // at least one button.
        const bool readOnly = (edit.GetStyle() & ES_READONLY) != 0;
        if (readOnly)
            pump(300);
        else
            pumpUntil([&] { return (edit.buttons[0]->IsWindowVisible() != FALSE) == inside && (inside || edit.hover_timer == 0); });
    }
    CWnd parent_;
};

TEST_F(EditButton, ButtonsAreLaidOutFromTheRightAndCreatedHidden) {
    TestEdit edit;
    vumo::button_desc noImage;
    noImage.key = 5;
    edit.wanted = {keyboardButton(0), noImage, passwordButton(1)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    // The edit is made multi-line although the style didn't ask for it. Windows honours a
    // formatting rectangle only in multi-line edits.
    EXPECT_EQ(edit.multiline, 1);
    ASSERT_EQ(edit.buttons.size(), 2u);
    const RECT client = gr1::client_rect(edit.m_hWnd);
    const RECT first = placeOf(*edit.buttons[0], edit), second = placeOf(*edit.buttons[1], edit);
    EXPECT_EQ(first.right, client.right);
    EXPECT_EQ(first.right - first.left, 20);
    // Centred and rounded to the nearest pixel: in a client area 24 high, (24 - 16) * 0.5 + 0.5 =
    // 4.5, which is cut to 4.
    EXPECT_EQ(first.top, static_cast<LONG>((client.top + client.bottom - 16) * 0.5f + 0.5f));
    EXPECT_EQ(second.right, client.right - 20 - 4);
    EXPECT_EQ(edit.buttons[0]->GetDlgCtrlID(), 100);
    EXPECT_EQ(edit.buttons[1]->GetDlgCtrlID(), 102);  // the description without an image used 101
    EXPECT_FALSE(edit.buttons[0]->IsWindowVisible());
    // Each button takes its width plus a gap of 4. In a client area 200 wide the first spans 180
    // to 200 and the second 160 to 176, so the free area ends at 156.
    EXPECT_EQ(edit.free_rc.right, client.right - 20 - 4 - 16 - 4);
    const RECT text = textRect(edit);
    EXPECT_EQ(text.left, client.left + 2);
    EXPECT_EQ(text.top, client.top + 1);
    EXPECT_EQ(text.right, client.right);
}

TEST_F(EditButton, AlignmentPlacesTheButtons) {
    struct Case {
        int32_t align;
        LONG top;
    };
    // Alignment 0 puts the button 2 below the top edge and alignment 2 puts it 2 above the bottom
    // edge. The -1 marks the case whose place depends on the client height: 30 - 16 - 2 = 12.
    for (const Case& c : {Case{0, 2}, Case{2, -1}}) {
        TestEdit edit;
        edit.wanted = {passwordButton(1)};
        edit.wantedAlign = c.align;
        ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 40}, &parent_, 50));
        const RECT client = gr1::client_rect(edit.m_hWnd);
        const LONG expected = c.top >= 0 ? c.top : client.bottom - 16 - 2;
        EXPECT_EQ(placeOf(*edit.buttons[0], edit).top, expected);
        EXPECT_EQ(edit.align, c.align);
    }
}

TEST_F(EditButton, HoverShowsTheButtonsAndNarrowsTheText) {
    TestEdit edit;
    edit.wanted = {keyboardButton(0)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    hoverAt(edit, POINT{30, 5});
    EXPECT_EQ(edit.hover_timer, 100);
    EXPECT_TRUE(edit.buttons[0]->IsWindowVisible());
    // While the buttons are up the text ends where the free area does, so typed text can't run
    // underneath them. The left inset of 2 stays the same in both states.
    EXPECT_EQ(textRect(edit).right, edit.free_rc.right);
    EXPECT_EQ(textRect(edit).left, edit.free_rc.left + 2);

    hoverAt(edit, POINT{-30, 5});  // the cursor left the edit: the next tick hides them
    EXPECT_EQ(edit.hover_timer, 0);
    EXPECT_FALSE(edit.buttons[0]->IsWindowVisible());
    EXPECT_EQ(textRect(edit).right, edit.client_rc.right);
}

TEST_F(EditButton, ReadOnlyEditsNeverShowTheirButtons) {
    TestEdit edit;
    edit.wanted = {keyboardButton(0)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    hoverAt(edit, POINT{30, 5});
    ASSERT_TRUE(edit.buttons[0]->IsWindowVisible());
    // The checks follow without pumping messages, so switching to read-only must hide the buttons,
    // stop the timer and widen the text right away, not at the next tick.
    edit.SetReadOnly(TRUE);
    EXPECT_FALSE(edit.buttons[0]->IsWindowVisible());
    EXPECT_EQ(edit.hover_timer, 0);
    EXPECT_EQ(textRect(edit).right, edit.client_rc.right);
    hoverAt(edit, POINT{30, 5});
    EXPECT_EQ(edit.hover_timer, 0);
    EXPECT_FALSE(edit.buttons[0]->IsWindowVisible());
}

TEST_F(EditButton, ClicksOfTheFirstFiveIdsAreRoutedByKey) {
    TestEdit edit;
    edit.wanted = {keyboardButton(7), passwordButton(-1), passwordButton(3), passwordButton(4), passwordButton(5),
                   passwordButton(6)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 390, 34}, &parent_, 50));
    ASSERT_EQ(edit.buttons.size(), 6u);
    // The messages go straight to the button's window, so the buttons react although they are
    // still hidden.
    auto click = [&](size_t index, UINT down, UINT up) {
        edit.buttons[index]->SendMessage(down, MK_LBUTTON, MAKELPARAM(3, 3));
        edit.buttons[index]->SendMessage(up, 0, MAKELPARAM(3, 3));
    };
    click(0, WM_LBUTTONDOWN, WM_LBUTTONUP);
    click(1, WM_LBUTTONDOWN, WM_LBUTTONUP);  // a negative key is not reported
    click(4, WM_LBUTTONDOWN, WM_LBUTTONUP);
    click(5, WM_LBUTTONDOWN, WM_LBUTTONUP);  // control id 105 is not routed
    click(0, WM_RBUTTONDOWN, WM_RBUTTONUP);  // nor is a right click
    // Ids run from 100 in the order of the descriptions. Index 0 has key 7 and index 4 has id 104
    // and key 5, so these two get through. Id 105 lies beyond the fifth.
    EXPECT_EQ(edit.clicks, std::vector<int32_t>({7, 5}));
}

TEST_F(EditButton, SameKeyTwiceKeepsTheLaterButtonInTheMap) {
    TestEdit edit;
    edit.wanted = {passwordButton(1), keyboardButton(1)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    ASSERT_EQ(edit.buttons.size(), 2u);
    // Both buttons exist as windows, but the lookup by key can hold just one of them. A key that
    // was never used gives null.
    EXPECT_EQ(edit.find_button(1).get(), edit.buttons[1].get());
    EXPECT_EQ(edit.find_button(0).get(), nullptr);
}

TEST_F(EditButton, SingleLinePasswordEditsUseMargins) {
    TestEdit edit;
    edit.wanted = {passwordButton(1)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 210, 34}, &parent_, 50));
    // ES_PASSWORD works only in single-line edits, so this one is not made multi-line and its text
    // area is set through margins.
    EXPECT_EQ(edit.multiline, 0);
    // The style passed in has neither flag, so create adds them. Clipping the children keeps the
    // edit from painting over its buttons.
    EXPECT_EQ(edit.GetStyle() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), static_cast<DWORD>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    // The low word is the left margin and the high word the right one.
    EXPECT_EQ(edit.SendMessage(EM_GETMARGINS), MAKELONG(2, 0));
    // The rectangle reaches past the client area on both sides, which gives insets of -5 and -8.
    edit.set_text_rect(RECT{-5, 0, edit.client_rc.right + 8, 10});  // negative insets become 0
    EXPECT_EQ(edit.SendMessage(EM_GETMARGINS), MAKELONG(0, 0));
    hoverAt(edit, POINT{30, 5});
    EXPECT_EQ(edit.SendMessage(EM_GETMARGINS), MAKELONG(2, 16 + 4));
}

TEST_F(EditButton, DisabledButtonsAndPressReports) {
    TestEdit edit;
    vumo::button_desc hold = passwordButton(1);
    hold.notify_press = true;
    hold.enabled = false;
    hold.back_color = RGB(1, 1, 1);
    hold.disabled_back_color = RGB(2, 2, 2);
    edit.wanted = {hold};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    EXPECT_FALSE(edit.buttons[0]->IsWindowEnabled());
    EXPECT_EQ(edit.buttons[0]->disabled_back_color, RGB(1, 1, 1));  // the edit was enabled
    // WM_ENABLE is sent only when the state changes, and the edit starts out enabled, so it is
    // disabled first. Enabling it again also enables the button, although its description said
    // disabled.
    edit.EnableWindow(FALSE);
    edit.EnableWindow(TRUE);
    ASSERT_TRUE(edit.buttons[0]->IsWindowEnabled());
    edit.buttons[0]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    edit.buttons[0]->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // With notify_press set, both the press and the release are reported. The outer parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(edit.presses, (std::vector<std::pair<int32_t, bool>>{{1, true}, {1, false}}));
}

TEST_F(EditButton, ResizeAndDestroy) {
    TestEdit edit;
    edit.wanted = {keyboardButton(0)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    edit.MoveWindow(10, 10, 300, 24);
    const RECT client = gr1::client_rect(edit.m_hWnd);
    EXPECT_EQ(placeOf(*edit.buttons[0], edit).right, client.right);
    EXPECT_EQ(textRect(edit).right, client.right);  // hidden buttons: the full width less the margins
    // The button's width of 20 and the gap of 4 are taken off even while the button is hidden.
    EXPECT_EQ(edit.free_rc.right, client.right - 24);
    // The handle is kept because destroying the edit empties the list it is read from.
    const HWND button = edit.buttons[0]->m_hWnd;
    edit.DestroyWindow();
    EXPECT_FALSE(IsWindow(button));
    EXPECT_TRUE(edit.buttons.empty());
    EXPECT_TRUE(edit.button_map.empty());
}

// Input repaints a window: keyboard and mouse messages, a mouse move only with a button down
// on the focused window.
TEST_F(EditButton, InputMessagesRepaintTheWindow) {
    // Takes the focus in the cases where the tested window must not have it.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr, nullptr));
    // The table covers the edges of the ranges: 0x020E still counts as mouse input while 0x020F
    // doesn't, and 0x010A is past the keyboard messages. Clicks and keys repaint without the
    // focus, but a move needs both the focus and a button.
    struct Case {
        UINT message;
        WPARAM wParam;
        bool focused;
        bool repaints;
    } cases[] = {
        {WM_KEYUP, 0, true, true},         {0x010A, 0, true, false},         {0x020E, 0, true, true},
        {0x020F, 0, true, false},          {WM_MOUSEMOVE, 0, true, false},   {WM_MOUSEMOVE, MK_LBUTTON, true, true},
        {WM_MOUSEMOVE, MK_LBUTTON, false, false}, {WM_LBUTTONDOWN, 0, false, true}, {0x0100, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.message << " " << c.wParam << " " << c.focused);
        ::SetFocus(c.focused ? parent_.m_hWnd : other.m_hWnd);
        // Clears what the focus change or the previous case left to repaint, so an update region
        // can come only from the call below.
        ValidateRect(parent_.m_hWnd, nullptr);
        gv2::invalidate_on_input(parent_.m_hWnd, c.message, c.wParam, 0);
        RECT update{};
        EXPECT_EQ(GetUpdateRect(parent_.m_hWnd, &update, FALSE) != FALSE, c.repaints);
    }
    other.DestroyWindow();
}

// The edit's window procedure applies the filter only while the repaint switch is on.
TEST_F(EditButton, TheRepaintSwitchMakesInputRepaintTheEdit) {
    TestEdit edit;
    edit.wanted = {keyboardButton(0)};
    ASSERT_TRUE(edit.create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 34}, &parent_, 50));
    // A keyboard message that no control handles.
    constexpr UINT unhandledKey = 0x0108;
    // Off is tried first, then on, with the same message, so the switch is the only difference
    // between the rounds.
    for (const uint32_t on : {0u, 1u}) {
        gv2::repaint_switch::instance().value = on;
        ValidateRect(edit.m_hWnd, nullptr);
        edit.SendMessage(unhandledKey, 0, 0);
        RECT update{};
        EXPECT_EQ(GetUpdateRect(edit.m_hWnd, &update, FALSE) != FALSE, on != 0) << on;
    }
    // The switch is shared by the whole process, so it is put back to keep later tests from
    // repainting on input.
    gv2::repaint_switch::instance().value = 0;
}

// GDI+ starts once for the session and shuts down once.
TEST(GdiplusSession, StartsOnceAndShutsDownOnce) {
    // A session of its own, not the shared instance, so its token is known to start at 0.
    gv2::gdiplus_session session;
    EXPECT_EQ(session.token(), 0u);
    ASSERT_TRUE(session.start());
    const ULONG_PTR token = session.token();
    EXPECT_NE(token, 0u);
    EXPECT_TRUE(session.start());
    EXPECT_EQ(session.token(), token);
    session.shutdown();
    EXPECT_EQ(session.token(), 0u);
    // With the token already 0 this has to be harmless, and the session must still be able to
    // start again.
    session.shutdown();
    EXPECT_TRUE(session.start());
    EXPECT_NE(session.token(), 0u);
}

// Listed fonts are removed with their flags; one whose removal fails is dropped all the same.
TEST_F(EditButton, FontResourcesAreRemovedWithTheirFlags) {
    const std::u16string font = u"C:\\Fonts\\extra.ttf";
    // Replaces the machine from SetUp with one that has the font file on its disk.
    machine_.reset();
    build(wsi::testkit::MachineBuilder().file(font, "font"));
    {
        gv2::font_resource_list empty;
        empty.removeAll();
        EXPECT_EQ(empty.count(), 0u);
    }
    ASSERT_EQ(AddFontResourceExW(font.c_str(), FR_PRIVATE, nullptr), 1);
    gv2::font_resource_list list;
    // Adding only lists the file and its flags and installs nothing. The second entry was never
    // installed, so its removal fails, yet it must leave the list as well.
    list.add(gr1::tstring(font.c_str()), FR_PRIVATE);
    list.add(gr1::tstring(u"C:\\Fonts\\never.ttf"), FR_PRIVATE);
    EXPECT_EQ(list.count(), 2u);
    list.removeAll();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(list.entries().empty());
    // The font was removed once: a second removal fails.
    EXPECT_FALSE(RemoveFontResourceExW(font.c_str(), FR_PRIVATE, nullptr));
}

}  // namespace
