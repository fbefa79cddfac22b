// Window geometry, the free window functions and their answers for null and dead windows.
#include <algorithm>
#include <functional>
#include <string>

#include "Gr1WindowSupport.h"
#include "ui/gr1/window.h"

using namespace Morv;

namespace {

using gr1test::WindowMachine;

// RECT has no equality operator of its own, so the four edges are compared one by one.
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class WindowGeometry : public WindowMachine {};

TEST_F(WindowGeometry, RectanglesOfLiveDeadAndNullWindows) {
    HWND w = popup({10, 20, 210, 120});
    EXPECT_TRUE(sameRect(gr1::window_rect(w), RECT{10, 20, 210, 120}));
    // A popup without border or caption is all client area, so the client size equals the window
    // size, 200 by 100, with its origin at 0, 0.
    EXPECT_TRUE(sameRect(gr1::client_rect(w), RECT{0, 0, 200, 100}));
    DestroyWindow(w);
    // The handle destroyed just above and a null one must both give an empty rectangle.
    for (HWND invalid : {w, static_cast<HWND>(nullptr)}) {
        EXPECT_TRUE(sameRect(gr1::window_rect(invalid), RECT{0, 0, 0, 0}));
        EXPECT_TRUE(sameRect(gr1::client_rect(invalid), RECT{0, 0, 0, 0}));
    }
}

TEST_F(WindowGeometry, CursorInClientCoordinates) {
    HWND w = popup({10, 20, 210, 120});
    ASSERT_TRUE(gr1::set_cursor_pos(50, 70));
    POINT screen{};
    EXPECT_TRUE(gr1::screen_cursor_pos(screen));
    EXPECT_EQ(screen.x, 50);
    EXPECT_EQ(screen.y, 70);
    POINT client{};
    EXPECT_TRUE(gr1::cursor_pos(w, client));
    // The client area starts at the window's corner 10, 20, so the screen point 50, 70 becomes 40,
    // 50.
    EXPECT_EQ(client.x, 40);
    EXPECT_EQ(client.y, 50);
    DestroyWindow(w);
    // Filled with 99 beforehand, so the zeros below show that a failing call clears the point and
    // does not leave it as it was.
    POINT stale{99, 99};
    EXPECT_FALSE(gr1::cursor_pos(w, stale));
    EXPECT_EQ(stale.x, 0);
    EXPECT_EQ(stale.y, 0);
}

TEST_F(WindowGeometry, ScreenToClientAndMirroredLayout) {
    HWND plain = popup({10, 20, 210, 120});
    RECT r{20, 30, 60, 70};
    EXPECT_TRUE(gr1::screen_to_client(plain, r));
    // Both corners move by the window origin: 20 - 10 and 30 - 20 give 10, 10, and 60 - 10 and 70
    // - 20 give 50, 50.
    EXPECT_TRUE(sameRect(r, RECT{10, 10, 50, 50}));

    HWND mirrored = popup({10, 20, 210, 120}, WS_POPUP, WS_EX_LAYOUTRTL);
    RECT m{20, 30, 60, 70};
    // In a right-to-left window client x grows from the right edge leftwards, so the right corner
    // gets the smaller x. The helper has to swap the sides to keep left below right, and this
    // point, converted by Windows itself, is the yardstick.
    POINT right{60, 70};
    ScreenToClient(mirrored, &right);
    EXPECT_TRUE(gr1::screen_to_client(mirrored, m));
    EXPECT_EQ(m.left, right.x);  // the converted right corner

    // Unlike cursor_pos, a failed conversion leaves its argument untouched.
    RECT untouched{1, 2, 3, 4};
    EXPECT_FALSE(gr1::screen_to_client(deadWindow(), untouched));
    EXPECT_TRUE(sameRect(untouched, RECT{1, 2, 3, 4}));
}

// Every function answers its failure value for a null and for a destroyed window, without
// reaching the window model.
TEST_F(WindowMachine, InvalidWindowsGiveTheFailureValues) {
    struct Case {
        const char* name;
        // Returns true when the function under test gave its failure value, which is -1, false, an
        // empty text or a zero size depending on the function.
        std::function<bool(HWND)> fails;
    };
    const Case cases[] = {
        {"send_message", [](HWND w) { return gr1::send_message(w, WM_USER + 7, 1, 2) == -1; }},
        {"post_message", [](HWND w) { return !gr1::post_message(w, WM_USER, 0, 0); }},
        {"window_text", [](HWND w) { return gr1::window_text(w).empty(); }},
        {"is_window_enabled", [](HWND w) { return !gr1::is_window_enabled(w); }},
        {"set_z_order", [](HWND w) { return !gr1::set_z_order(w, HWND_TOP, 0); }},
        {"move_window", [](HWND w) { return !gr1::move_window(w, POINT{1, 1}, 0); }},
        {"resize_window", [](HWND w) { return !gr1::resize_window(w, SIZE{5, 5}, 0); }},
        {"set_window_text", [](HWND w) { return !gr1::set_window_text(w, u"x"); }},
        {"modify_style", [](HWND w) { return !gr1::modify_style(w, 0, WS_CLIPCHILDREN, SWP_FRAMECHANGED); }},
        {"measure_text",
         [](HWND w) {
             const SIZE s = gr1::measure_text(w, 0, u"text", 0, POINT{0, 0});
             return s.cx == 0 && s.cy == 0;
         }},
        {"track_mouse", [](HWND w) { return !gr1::track_mouse(w, TME_LEAVE, HOVER_DEFAULT); }},
        {"cancel_mouse_tracking", [](HWND w) { return !gr1::cancel_mouse_tracking(w, TME_LEAVE); }},
    };
    // One destroyed window serves all cases, and the case name in the failure text tells which
    // function went wrong.
    const HWND dead = deadWindow();
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fails(nullptr)) << c.name << " with a null window";
        EXPECT_TRUE(c.fails(dead)) << c.name << " with a destroyed window";
    }
}

TEST_F(WindowMachine, MessagesReachLiveWindowsAndTheBroadcastHandle) {
    HWND w = popup();
    // 20 * 2 + 2 is 42, the answer of recordingProc, so both parameters and the result came
    // through.
    EXPECT_EQ(gr1::send_message(w, WM_USER + 7, 20, 2), 42);
    EXPECT_TRUE(gr1::post_message(w, WM_USER + 8, 0, 0));
    // HWND_BROADCAST is not the handle of a real window, so a plain IsWindow check would refuse
    // it; post_message has to let it pass.
    EXPECT_TRUE(gr1::post_message(HWND_BROADCAST, WM_USER + 9, 0, 0));
}

TEST_F(WindowMachine, WindowTextIsCutToItsLength) {
    HWND w = popup();
    EXPECT_TRUE(gr1::window_text(w).empty());
    ASSERT_TRUE(gr1::set_window_text(w, u"Hello"));
    const gr1::tstring text = gr1::window_text(w);
    EXPECT_EQ(text.str(), u"Hello");
    // The length is checked besides the text, so a terminator counted as part of the string would
    // show up as 6.
    EXPECT_EQ(text.length(), 5u);
}

TEST_F(WindowMachine, ModifyStyleOnlyActsOnAChange) {
    HWND w = popup({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    // Drops the messages from creating the window, so that what is recorded from here on comes
    // from modify_style.
    messages_.clear();
    // Removing an absent bit and adding a present one changes nothing: no Windows call.
    EXPECT_FALSE(gr1::modify_style(w, WS_DISABLED, WS_POPUP, SWP_FRAMECHANGED));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(gr1::modify_style(w, 0, WS_CLIPCHILDREN, SWP_FRAMECHANGED));
    EXPECT_NE(static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)) & WS_CLIPCHILDREN, 0u);
    // Flags other than 0 must lead to a position update after the style change, seen here as
    // WM_WINDOWPOSCHANGED.
    EXPECT_NE(std::find(messages_.begin(), messages_.end(), static_cast<UINT>(WM_WINDOWPOSCHANGED)), messages_.end());
    messages_.clear();
    // With flags 0 the style still changes and the call succeeds, but no position update may
    // follow.
    EXPECT_TRUE(gr1::modify_style(w, WS_CLIPCHILDREN, 0, 0));
    EXPECT_EQ(std::find(messages_.begin(), messages_.end(), static_cast<UINT>(WM_WINDOWPOSCHANGED)), messages_.end());
}

TEST_F(WindowMachine, MoveResizeAndAdjust) {
    HWND w = popup({10, 20, 210, 120});
    EXPECT_TRUE(gr1::move_window(w, POINT{30, 40}, 0));
    // Moving keeps the size of 200 by 100, so the far corner lands on 230, 140.
    EXPECT_TRUE(sameRect(gr1::window_rect(w), RECT{30, 40, 230, 140}));
    EXPECT_TRUE(gr1::resize_window(w, SIZE{50, 60}, 0));
    // Resizing keeps the corner at 30, 40, so 50 by 60 ends at 80, 100.
    EXPECT_TRUE(sameRect(gr1::window_rect(w), RECT{30, 40, 80, 100}));

    // The window's own styles: a bare popup needs no frame, unlike the styles 0 of a dead window.
    HWND bareFrame = popup({0, 0, 100, 100}, WS_POPUP);
    RECT withFrame{0, 0, 100, 100};
    EXPECT_TRUE(gr1::adjust_window_rect(bareFrame, withFrame, false));
    EXPECT_TRUE(sameRect(withFrame, RECT{0, 0, 100, 100}));
    RECT bare{0, 0, 100, 100};
    // A dead window does not make this call fail: it works with styles 0. Those mean an overlapped
    // window with a caption, so the rectangle grows beyond 100 in height, as the direct
    // AdjustWindowRectEx call below confirms.
    EXPECT_TRUE(gr1::adjust_window_rect(deadWindow(), bare, false));
    RECT styleless{0, 0, 100, 100};
    AdjustWindowRectEx(&styleless, 0, FALSE, 0);
    EXPECT_TRUE(sameRect(bare, styleless));
    EXPECT_GT(bare.bottom - bare.top, 100);
}

// The origin moves the left edge, so word wrapping happens within the client width minus x.
TEST_F(WindowMachine, MeasuredTextWrapsWithinTheWidthLeftOfTheOrigin) {
    HWND parent = popup({0, 0, 400, 300});
    HWND button = child(parent, u"Button", u"", BS_MULTILINE, RECT{0, 0, 120, 80}, 5);
    const char16_t* text = u"one two three four five six seven";
    const SIZE atLeft = gr1::measure_text(button, BS_MULTILINE, text, 0, POINT{0, 0});
    // The button is 120 wide, so an origin at x 60 leaves 60 for each line and the same text needs
    // more lines.
    const SIZE shifted = gr1::measure_text(button, BS_MULTILINE, text, 0, POINT{60, 0});
    // Rules out the zero size of a failed measurement, which would satisfy the width limits below.
    ASSERT_GT(atLeft.cy, 0);
    EXPECT_LE(atLeft.cx, 120);
    EXPECT_LE(shifted.cx, 60);
    EXPECT_GT(shifted.cy, atLeft.cy);
    // Without the multi-line bit the text stays on one line.
    const SIZE single = gr1::measure_text(button, 0, text, DT_SINGLELINE, POINT{0, 0});
    EXPECT_GT(single.cx, 120);
    EXPECT_LT(single.cy, atLeft.cy);
}

}  // namespace
