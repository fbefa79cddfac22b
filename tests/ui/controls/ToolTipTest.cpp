// The tip window: its place on screen, its text lines painted, delayed and timed showing,
// hiding on mouse moves, clicks passed on to the window beneath.
#include <afxwin.h>

#include <vector>

#include "ControlsMachine.h"
#include "ui/vumo/tip_window.h"

using namespace Morv;

namespace {

std::vector<UINT>* received = nullptr;
LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (received != nullptr && (message == WM_LBUTTONDOWN || message == WM_NCHITTEST)) received->push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

class ToolTip : public controlstest::ControlsMachine {
protected:
    void SetUp() override {
        ControlsMachine::SetUp();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = u"TipTestTarget";
        RegisterClassExW(&wc);
        received = &received_;
        ASSERT_TRUE(owner_.CreateEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 100, 980, 200, 50, nullptr, nullptr));
    }
    void TearDown() override {
        if (IsWindow(owner_.m_hWnd)) owner_.DestroyWindow();
        received = nullptr;
        UnregisterClassW(u"TipTestTarget", nullptr);
        ControlsMachine::TearDown();
    }
    // The size the tip font gives a text.
    static SIZE extent(const char16_t* text) {
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, vumo::tip_window::shared_font());
        INT tab = 32;
        const DWORD e = GetTabbedTextExtentW(screen, text, static_cast<int>(std::char_traits<char16_t>::length(text)), 1, &tab);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        return SIZE{LOWORD(e), HIWORD(e)};
    }
    static RECT rectOf(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }
    CWnd owner_;
    std::vector<UINT> received_;
};

TEST_F(ToolTip, ShownAtAPointAndKeptInsideTheWorkArea) {
    vumo::tip_window tip;
    ASSERT_TRUE(tip.create(&owner_));
    EXPECT_EQ(tip.GetStyle() & 0x86000000u, 0x86000000u);
    tip.set_margin(10, -3);
    EXPECT_EQ(tip.margin.y, 0);
    tip.set_text(gr1::tstring(u"Virtual Keyboard..."), false);
    const SIZE body = extent(u"Virtual Keyboard...");
    ASSERT_TRUE(tip.show_at(POINT{400, 500}, 0, 0, false));
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(GetCapture(), tip.m_hWnd);
    RECT r = rectOf(tip.m_hWnd);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 500);
    EXPECT_EQ(r.right - r.left, body.cx + 20 + 2);
    EXPECT_EQ(r.bottom - r.top, body.cy);
    EXPECT_FALSE(tip.show_at(POINT{10, 10}, 0, 0, false));  // already visible

    tip.hide();
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_NE(GetCapture(), tip.m_hWnd);
    ASSERT_TRUE(tip.show_at(POINT{1900, 500}, 0, 0, false));  // too wide for the space on the right
    r = rectOf(tip.m_hWnd);
    EXPECT_EQ(r.right, 1920);
    tip.hide();
    ASSERT_TRUE(tip.show_at(POINT{300, 500}, 0, 0, true));  // centred on its point
    r = rectOf(tip.m_hWnd);
    EXPECT_EQ(r.left, 300 - (body.cx + 22) / 2);
}

TEST_F(ToolTip, BelowTheWorkAreaItGoesAboveTheTool) {
    vumo::tip_window tip;
    ASSERT_TRUE(tip.create(&owner_));
    tip.set_text(gr1::tstring(u"Show Password"), false);
    // The tool is the owner's whole client area, 980 to 1030 on a work area that ends at 1040.
    ASSERT_TRUE(tip.show_for(RECT{0, 0, 200, 50}, POINT{5, 5}, 0, 0, false, false));
    const RECT r = rectOf(tip.m_hWnd);
    EXPECT_EQ(r.bottom, 980 - 4);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(tip.tool_rc.top, 980);
}

TEST_F(ToolTip, LinesAreLaidOutAndPaintedOneARow) {
    vumo::tip_window tip;
    ASSERT_TRUE(tip.create(&owner_));
    tip.set_text(gr1::tstring(u"one\r\n\nthree"), true);
    ASSERT_EQ(tip.lines.size(), 3u);
    EXPECT_EQ(tip.text.str(), u"one\n\nthree");
    tip.set_colors(RGB(255, 255, 225), RGB(200, 0, 0), RGB(0, 0, 255), false);
    ASSERT_TRUE(tip.show_at(POINT{50, 50}, 0, 0, false));
    const SIZE one = extent(u"one"), three = extent(u"three");
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, vumo::tip_window::shared_font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(tip.client.bottom, one.cy + metrics.tmHeight + three.cy);
    EXPECT_EQ(tip.client.right, three.cx + 2);

    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HDC screenDc = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, tip.client.right, tip.client.bottom);
    ReleaseDC(nullptr, screenDc);
    HGDIOBJ oldBitmap = memory.SelectObject(static_cast<HGDIOBJ>(bitmap));
    tip.paint(memory);
    EXPECT_EQ(memory.GetPixel(0, 0), RGB(0, 0, 255));  // the frame
    EXPECT_EQ(memory.GetPixel(tip.client.right - 1, tip.client.bottom - 1), RGB(0, 0, 255));
    // Each line's glyphs in the text colour on its own row; the empty middle row stays clear.
    auto rowHasText = [&](int top, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = 1; x < tip.client.right - 1; ++x)
                if (memory.GetPixel(x, y) == RGB(200, 0, 0)) return true;
        return false;
    };
    EXPECT_TRUE(rowHasText(1, one.cy - 1));
    EXPECT_FALSE(rowHasText(one.cy, one.cy));
    EXPECT_TRUE(rowHasText(2 * one.cy, one.cy - 1));
    EXPECT_EQ(memory.GetPixel(tip.client.right - 2, 1), RGB(255, 255, 225));
    memory.SelectObject(oldBitmap);
    DeleteObject(bitmap);
}

TEST_F(ToolTip, DelayedAndTimedShowing) {
    vumo::tip_window tip;
    ASSERT_TRUE(tip.create(&owner_));
    EXPECT_FALSE(tip.show_at(POINT{50, 50}, 0, 0, false));  // no text
    tip.set_text(gr1::tstring(u"tip"), false);
    // The virtual clock may leap ahead while the host is busy, so each timer is watched alone.
    ASSERT_TRUE(tip.show_at(POINT{50, 50}, 500, 0, false));
    EXPECT_EQ(tip.show_timer, 101);
    EXPECT_FALSE(tip.show_at(POINT{60, 60}, 0, 0, false));  // a show is pending
    EXPECT_EQ(tip.point.x, 60);
    EXPECT_FALSE(tip.IsWindowVisible());  // not before the delay
    EXPECT_TRUE(pumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
    EXPECT_EQ(rectOf(tip.m_hWnd).left, 60);
    EXPECT_EQ(tip.show_timer, 0);
    tip.hide();
    ASSERT_TRUE(tip.show_at(POINT{50, 50}, 0, 1000, false));
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_TRUE(pumpUntil([&] { return tip.IsWindowVisible() == FALSE; }));
}

TEST_F(ToolTip, MouseMovesOutsideTheToolHideIt) {
    vumo::tip_window tip;
    ASSERT_TRUE(tip.create(&owner_));
    tip.set_text(gr1::tstring(u"tip"), false);
    ASSERT_TRUE(tip.show_at(POINT{50, 50}, 0, 0, false));
    tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 500));
    EXPECT_TRUE(tip.IsWindowVisible());  // no tool rectangle: moves do not hide it
    tip.hide();
    ASSERT_TRUE(tip.show_for(RECT{0, 0, 200, 30}, POINT{10, 10}, 0, 0, false, true));
    // The tip sits below the tool; a point inside the tool keeps it, one outside hides it.
    const RECT r = rectOf(tip.m_hWnd);
    tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(150 - r.left, 990 - r.top));
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(150 - r.left, 1035 - r.top));
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(ToolTip, ClickHidesTheTipAndReachesTheWindowBeneath) {
    HWND beneath = CreateWindowExW(0, u"TipTestTarget", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                   nullptr, nullptr);
    vumo::tip_window tip;
    tip.destroy_on_hide = 1;
    ASSERT_TRUE(tip.create(&owner_));
    tip.set_text(gr1::tstring(u"tip"), false);
    ASSERT_TRUE(tip.show_at(POINT{50, 60}, 0, 0, false));
    ASSERT_EQ(WindowFromPoint(POINT{52, 62}), tip.m_hWnd);
    tip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_FALSE(IsWindow(tip.m_hWnd));
    EXPECT_TRUE(tip.text.empty());
    EXPECT_EQ(received_, std::vector<UINT>({WM_NCHITTEST, WM_LBUTTONDOWN}));
    DestroyWindow(beneath);
}

TEST_F(ToolTip, SharedFontLivesWithTheTipWindows) {
    EXPECT_EQ(vumo::tip_window::shared_font(), nullptr);
    {
        vumo::tip_window first, second;
        ASSERT_TRUE(first.create(&owner_));
        const HFONT font = vumo::tip_window::shared_font();
        ASSERT_NE(font, nullptr);
        LOGFONTW description{};
        GetObjectW(font, sizeof description, &description);
        EXPECT_EQ(description.lfHeight, -12);
        EXPECT_EQ(description.lfQuality, CLEARTYPE_QUALITY);
        ASSERT_TRUE(second.create(&owner_));
        EXPECT_EQ(vumo::tip_window::shared_font(), font);
        first.DestroyWindow();
        EXPECT_EQ(vumo::tip_window::shared_font(), font);
    }
    EXPECT_EQ(vumo::tip_window::shared_font(), nullptr);
}

// A tip whose default creation answers -1; it notes the shared font while it is destroyed.
class RefusedTip : public vumo::tip_window {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CREATE) return -1;
        if (message == WM_DESTROY) {
            destroyed = true;
            fontWhileDestroyed = shared_font();
        }
        return vumo::tip_window::DefWindowProc(message, wParam, lParam);
    }
    bool destroyed = false;
    HFONT fontWhileDestroyed = nullptr;
};

TEST_F(ToolTip, ARefusedCreationIsNoLiveTip) {
    {
        // Alone: the refused window never makes the font, not even for its own destruction.
        RefusedTip refused;
        EXPECT_FALSE(refused.create(&owner_));
        EXPECT_FALSE(IsWindow(refused.m_hWnd));
        EXPECT_TRUE(refused.destroyed);
        EXPECT_EQ(refused.fontWhileDestroyed, nullptr);
        EXPECT_EQ(vumo::tip_window::shared_font(), nullptr);
    }
    {
        // Beside a live tip: the font stays the live tip's and goes with it.
        vumo::tip_window live;
        ASSERT_TRUE(live.create(&owner_));
        const HFONT font = vumo::tip_window::shared_font();
        ASSERT_NE(font, nullptr);
        RefusedTip refused;
        EXPECT_FALSE(refused.create(&owner_));
        EXPECT_EQ(vumo::tip_window::shared_font(), font);
        live.DestroyWindow();
        EXPECT_EQ(vumo::tip_window::shared_font(), nullptr);
        // The count is back at none: the next tip makes a font again and takes it along.
        vumo::tip_window next;
        ASSERT_TRUE(next.create(&owner_));
        EXPECT_NE(vumo::tip_window::shared_font(), nullptr);
    }
    EXPECT_EQ(vumo::tip_window::shared_font(), nullptr);
}

}  // namespace
