// Image buttons: the strip image of each state drawn into a device context, fills and
// captions, clicks at once or delayed, right clicks, presses, the space key, check states.
#include <afxwin.h>

#include <vector>

#include "ControlsMachine.h"
#include "ui/vumo/button_bitmap.h"

using namespace Morv;

namespace {

// A parent that records the commands and keys it gets.
class Parent : public CWnd {
public:
    // Notes the message first and then passes it on, so the window still behaves as a plain CWnd.
    // A command keeps its whole wParam, so tests can check both the control id in the low word and
    // the notification code in the high word.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.push_back(wParam);
        if (message == WM_KEYDOWN || message == WM_KEYUP) keys.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> commands;
    std::vector<UINT> keys;
};

// The four states of the keyboard strip, as make_images.py paints them.
const COLORREF normalColour = RGB(48, 112, 192), hoverColour = RGB(64, 160, 240), pressedColour = RGB(32, 64, 128),
               disabledColour = RGB(160, 160, 160);

class ImageButton : public controlstest::ControlsMachine {
protected:
    void SetUp() override {
        ControlsMachine::SetUp();
        ASSERT_TRUE(parent_.CreateEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 100, nullptr, nullptr));
        desc_.image = gr1::tstring(u"COMMON_BMP_BTN_KEYBOARD");
        desc_.image_flags = ILC_COLOR24 | ILC_MASK;
    }
    void TearDown() override {
        if (IsWindow(parent_.m_hWnd)) parent_.DestroyWindow();
        ControlsMachine::TearDown();
    }
    // Draws the button as the parent's WM_DRAWITEM would, into a white memory bitmap.
    COLORREF drawnPixel(vumo::button_bitmap& button, UINT itemState, int x, int y) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        // The bitmap is made from the screen's context, as a fresh memory context holds a 1 x 1
        // monochrome bitmap and would give one without colours. Its 20 x 16 pixels match one image
        // of the strip.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 16);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(memory, bitmap);
        PatBlt(memory, 0, 0, 20, 16, WHITENESS);
        // The caller picks only itemState; hover has no bit in it and comes from the button's own
        // state, set by earlier mouse messages.
        DRAWITEMSTRUCT item{ODT_BUTTON, 7, 0, ODA_DRAWENTIRE, itemState, button.m_hWnd, memory, RECT{0, 0, 20, 16}, 0};
        button.DrawItem(&item);
        const COLORREF pixel = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixel;
    }
    static LPARAM at(int x, int y) { return MAKELPARAM(x, y); }
    Parent parent_;
    vumo::button_desc desc_;
};

TEST_F(ImageButton, EachStateDrawsItsImageOfTheStrip) {
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 10, 20, 7, desc_));
    RECT r{};
    button.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 20);  // the size of one image of the strip
    EXPECT_EQ(r.bottom - r.top, 16);
    // 0x5600000B is WS_CHILD 0x40000000, WS_VISIBLE 0x10000000, WS_CLIPSIBLINGS 0x04000000 and
    // WS_CLIPCHILDREN 0x02000000 plus BS_OWNERDRAW 0x0B; without the last, Windows would send no
    // WM_DRAWITEM.
    EXPECT_EQ(button.GetStyle() & 0xFFFFFFFFu, 0x5600000Bu);
    EXPECT_EQ(drawnPixel(button, 0, 5, 5), normalColour);
    EXPECT_EQ(drawnPixel(button, 0, 0, 0), RGB(255, 255, 255));  // the mask colour lets the background through
    EXPECT_EQ(drawnPixel(button, ODS_SELECTED, 5, 5), pressedColour);
    // Disabled wins when both bits are set.
    EXPECT_EQ(drawnPixel(button, ODS_DISABLED | ODS_SELECTED, 5, 5), disabledColour);
    button.SendMessage(WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_EQ(button.hover, 1);
    EXPECT_EQ(drawnPixel(button, 0, 5, 5), hoverColour);
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(drawnPixel(button, 0, 5, 5), normalColour);
}

TEST_F(ImageButton, FillColoursDrawDoubleBuffered) {
    desc_.back_color = RGB(1, 2, 3);
    desc_.disabled_back_color = RGB(9, 9, 9);
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 0, 0, 7, desc_));
    EXPECT_EQ(drawnPixel(button, 0, 0, 0), RGB(1, 2, 3));  // the fill shows through the mask
    EXPECT_EQ(drawnPixel(button, ODS_DISABLED, 0, 0), RGB(9, 9, 9));
    // Only masked pixels such as 0,0 take the fill; 5,5 belongs to the image and keeps its colour.
    EXPECT_EQ(drawnPixel(button, ODS_DISABLED, 5, 5), disabledColour);
    // CLR_INVALID stands for no colour, so a disabled button falls back to back_color. The change
    // shows at the next draw, with no need to create the button again.
    button.disabled_back_color = CLR_INVALID;
    EXPECT_EQ(drawnPixel(button, ODS_DISABLED, 0, 0), RGB(1, 2, 3));
    // Without ILC_MASK the description's fill colours are not taken.
    desc_.image_flags = ILC_COLOR24;
    vumo::button_bitmap plain;
    ASSERT_TRUE(plain.create(&parent_, 30, 0, 8, desc_));
    EXPECT_EQ(plain.back_color, CLR_INVALID);
}

TEST_F(ImageButton, CaptionWithOutline) {
    desc_.caption = gr1::tstring(u"I");
    desc_.text_colors[0] = RGB(255, 0, 0);
    desc_.shadow_color = RGB(0, 255, 0);
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 0, 0, 7, desc_));
    int red = 0, green = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            // Each pixel gets a fresh draw, 20 x 16 = 320 in all. Only exact matches count, so
            // smoothed edge pixels are ignored, and the test needs no knowledge of where the font
            // puts the letter.
            const COLORREF p = drawnPixel(button, 0, x, y);
            red += p == RGB(255, 0, 0);
            green += p == RGB(0, 255, 0);
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
}

TEST_F(ImageButton, ClicksReachTheParent) {
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 0, 0, 7, desc_));
    // Both carry id 7 in the low word; the high word tells them apart: 0, the value of BN_CLICKED,
    // for a left click and 256 for a right one, which makes right 0x01000007.
    const WPARAM left = MAKEWPARAM(7, 0), right = MAKEWPARAM(7, 256);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, at(5, 5));
    EXPECT_EQ(parent_.commands, std::vector<WPARAM>({left}));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // x 50 lies beyond the 20 pixel wide button, so this release ends the press without a command,
    // and the release after it has no press left to complete.
    button.SendMessage(WM_LBUTTONUP, 0, at(50, 5));  // released outside
    button.SendMessage(WM_LBUTTONUP, 0, at(5, 5));   // no press before it
    EXPECT_EQ(parent_.commands.size(), 1u);

    button.set_click_delay(true, 200);
    button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at(5, 5));
    button.SendMessage(WM_RBUTTONUP, 0, at(5, 5));
    EXPECT_EQ(parent_.commands, std::vector<WPARAM>({left, right}));  // right clicks never wait

    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, at(5, 5));
    // The delayed click has sent nothing yet, so the count stays at 2; the third command comes
    // only while pumpUntil lets messages run.
    EXPECT_EQ(parent_.commands.size(), 2u);
    EXPECT_TRUE(pumpUntil([&] { return parent_.commands.size() == 3; }));
    EXPECT_EQ(parent_.commands, std::vector<WPARAM>({left, right, left}));
}

TEST_F(ImageButton, PressesAreReportedOncePerPress) {
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 0, 0, 7, desc_));
    std::vector<bool> presses;
    button.set_notify_press(true);
    button.set_single_click(true);
    button.set_press_callback([&](HWND window, UINT id, bool down) {
        EXPECT_EQ(window, button.m_hWnd);
        EXPECT_EQ(id, 7u);
        presses.push_back(down);
    });
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    // The press takes the mouse capture, so the release arrives even when the pointer has left the
    // button.
    EXPECT_EQ(GetCapture(), button.m_hWnd);
    button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at(5, 5));  // single clicks only: no second press
    EXPECT_EQ(presses, std::vector<bool>({true}));
    button.SendMessage(WM_LBUTTONUP, 0, at(5, 5));  // releasing the capture reports the release
    EXPECT_EQ(presses, std::vector<bool>({true, false}));
}

TEST_F(ImageButton, SpaceKeyGoesToTheParent) {
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 0, 0, 7, desc_));
    // The message goes straight to PreTranslateMessage, the step before dispatch; true means it
    // was taken and must not be dispatched to the button as well. Return is left alone.
    MSG key{button.m_hWnd, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
    EXPECT_TRUE(button.PreTranslateMessage(&key));
    MSG other{button.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(button.PreTranslateMessage(&other));
    // Pumping lets a posted key arrive before the parent's record is read; the empty command list
    // shows that the space did not click.
    pump(10);
    EXPECT_EQ(parent_.keys, std::vector<UINT>({WM_KEYDOWN}));
    EXPECT_TRUE(parent_.commands.empty());
}

TEST_F(ImageButton, CheckStatesToggleAndDraw) {
    vumo::button_check check;
    ASSERT_TRUE(check.create(&parent_, 0, 0, 9, desc_));
    EXPECT_EQ(check.SendMessage(BM_SETCHECK, 2), 0);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 2);
    check.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    check.SendMessage(WM_LBUTTONUP, 0, at(5, 5));
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 0);  // indeterminate becomes unchecked
    EXPECT_EQ(parent_.commands, std::vector<WPARAM>({MAKEWPARAM(9, 0)}));
    // The second click goes on from unchecked to checked, so from 2 the states run 2, 0, 1.
    check.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(5, 5));
    check.SendMessage(WM_LBUTTONUP, 0, at(5, 5));
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(drawnPixel(check, 0, 5, 5), pressedColour);  // checked shows the third image
    // 7 is no check state: the value falls to 0 rather than staying at the 1 reached before.
    check.SendMessage(BM_SETCHECK, 7);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 0);
    EXPECT_EQ(drawnPixel(check, ODS_DISABLED, 5, 5), disabledColour);
}

TEST_F(ImageButton, DestroyingReleasesTheStripAndTheTip) {
    // The count covers every cached strip, not just this button's, so the test compares with the
    // value before instead of expecting fixed numbers.
    const size_t before = gv2::shared_image_list::cached_count();
    desc_.tip = gr1::tstring(u"Virtual Keyboard...");
    vumo::button_bitmap button;
    ASSERT_TRUE(button.create(&parent_, 0, 0, 7, desc_));
    EXPECT_EQ(gv2::shared_image_list::cached_count(), before + 1);
    button.SendMessage(WM_MOUSEHOVER, 0, at(5, 5));
    ASSERT_TRUE(button.tooltip);
    EXPECT_TRUE(IsWindow(button.tooltip->m_hWnd));
    EXPECT_EQ(button.tooltip->text.str(), u"Virtual Keyboard...");
    EXPECT_EQ(button.tooltip->show_timer, 101);
    // Kept now, because destroying the button also drops its tooltip object and the handle could
    // not be read from it afterwards.
    const HWND tipWindow = button.tooltip->m_hWnd;
    button.DestroyWindow();
    EXPECT_FALSE(IsWindow(tipWindow));
    EXPECT_FALSE(button.tooltip);
    EXPECT_EQ(gv2::shared_image_list::cached_count(), before);

    vumo::button_bitmap missing;
    desc_.image = gr1::tstring(u"NO_SUCH_STRIP");
    EXPECT_FALSE(missing.create(&parent_, 0, 0, 8, desc_));
}

}  // namespace
