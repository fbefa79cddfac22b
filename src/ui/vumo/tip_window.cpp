/*
 * Runs a small popup tip from creation through delayed showing, measuring and painting to hiding.
 * show_for() turns the tool rectangle and the place into screen coordinates for show_at(), which
 * either runs layout() and show_now() at once or leaves both to OnTimer() after the delay.
 * layout() fills window_rc and client, on which show_now() and paint() rely, so it has to run
 * before them. The end timer, the cursor leaving the tool, a lost focus, a click or a wheel turn
 * hides the tip again and cancels its timers. Live tips share one font, made with the first and
 * deleted with the last.
 */
#include "ui/vumo/tip_window.h"

#include <algorithm>
#include <atomic>

#include "ui/gr1/font_faces.h"
#include "ui/gr1/window.h"
#include "ui/gr1/window_class.h"
#include "ui/gv2/monitor.h"


namespace Morv::vumo {

namespace {

// Both timers belong to the tip's window and can run together: showTimer ends the delay, endTimer
// hides the tip.
constexpr UINT_PTR endTimer = 100;
constexpr UINT_PTR showTimer = 101;

// The count decides who makes and who deletes tipFont, so it must change once per created window
// and once per destroyed one.
std::atomic<int32_t> liveTips{0};
std::atomic<HFONT> tipFont{nullptr};

// A colour of CLR_INVALID is refused, as GDI refuses it: the device context's own colour
// stays in force.
void fillRect(HDC dc, const RECT& rect, COLORREF colour) {
    const COLORREF fill = colour != CLR_INVALID ? colour : GetBkColor(dc);
    const COLORREF old = SetBkColor(dc, fill);
    // With ETO_OPAQUE and no text, GDI just fills the rectangle with the background colour, so no
    // brush has to be made or deleted.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// Draws four strips one pixel thick inside the rectangle. As GDI leaves out right and bottom
// edges, a rectangle of 100 by 40 at 0, 0 gets its right strip at x 99 and its bottom strip at y
// 39.
void frameRect(HDC dc, const RECT& r, COLORREF colour) {
    fillRect(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, colour);
    fillRect(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, colour);
    fillRect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
    fillRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
}

}  // namespace

// One handler serves several messages, so each map entry passes its own message number on;
// OnClick() needs it to send the same message to the window beneath.
#define VUMO_TIP_CLICK(message)                                                                \
    {message, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
         return static_cast<tip_window*>(t)->OnClick(message, w, l);                          \
     }},
#define VUMO_TIP_WHEEL(message)                                                                \
    {message, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
         return static_cast<tip_window*>(t)->OnWheel(message, w, l);                          \
     }},

BEGIN_MESSAGE_MAP(tip_window, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_MOUSEMOVE()
ON_WM_KILLFOCUS()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
VUMO_TIP_CLICK(WM_LBUTTONDOWN)
VUMO_TIP_CLICK(WM_LBUTTONDBLCLK)
VUMO_TIP_CLICK(WM_RBUTTONDOWN)
VUMO_TIP_CLICK(WM_MBUTTONDOWN)
VUMO_TIP_WHEEL(WM_MOUSEWHEEL)
VUMO_TIP_WHEEL(WM_MOUSEHWHEEL)
END_MESSAGE_MAP()

tip_window::tip_window()
    : back_color(GetSysColor(COLOR_INFOBK)), text_color(GetSysColor(COLOR_INFOTEXT)),
      border_color(GetSysColor(COLOR_3DDKSHADOW)) {}

// Destroying the window while the object still exists lets OnDestroy() run and give back the count
// in liveTips.
tip_window::~tip_window() {
    if (gr1::is_valid_window(m_hWnd)) DestroyWindow();
}

// Null while no tip window is live; the handle stays the property of the tips and must not be
// deleted by the caller.
HFONT tip_window::shared_font() { return tipFont.load(); }

bool tip_window::create(CWnd* ownerWindow) {
    owner = ownerWindow;
    return gr1::window_builder_mfc::popup(gr1::tstring(), gr1::tstring(), this, ownerWindow, 0, 0, RECT{}, 0, true);
}

int tip_window::OnCreate(LPCREATESTRUCTW) {
    const int result = static_cast<int>(Default());
    // A refused creation is no live tip: it must neither make nor keep the shared font.
    if (result == -1) return result;
    counted_ = true;
    // fetch_add returns the count before the addition, so 0 marks the first live tip, which makes
    // the font for all.
    if (liveTips.fetch_add(1) == 0) {
        gr1::log_font description;
        description.set_face_and_size(gr1::font_faces::instance().ui_face2.c_str(), 9, gr1::log_font::points_at_96_dpi);
        tipFont.store(CreateFontIndirectW(&description));
    }
    return result;
}

void tip_window::OnDestroy() {
    Default();
    if (!counted_) return;
    counted_ = false;
    // fetch_sub returns the old count, so 1 means this was the last tip. The exchange empties
    // tipFont before the font is deleted, so shared_font() does not hand out a dead handle.
    if (liveTips.fetch_sub(1) == 1) {
        HFONT font = tipFont.exchange(nullptr);
        if (font != nullptr) DeleteObject(font);
    }
}

void tip_window::set_text(const gr1::tstring& newText, bool split) {
    text = newText;
    // Dropping the carriage returns leaves the line feed as the one separator: "a\r\nb" becomes
    // "a\nb".
    text.str().erase(std::remove(text.str().begin(), text.str().end(), u'\r'), text.str().end());
    lines.clear();
    if (split && text.find(u"\n") != std::u16string::npos) {
        split_lines();
        if (gr1::is_valid_window(m_hWnd)) Invalidate(TRUE);
    }
}

// Gives one entry more than there are line feeds, empty ones included: "a\n\nb" becomes "a", ""
// and "b", and a final line feed adds an empty last line.
void tip_window::split_lines() {
    lines.clear();
    size_t start = 0;
    for (;;) {
        const size_t end = text.str().find(u'\n', start);
        lines.emplace_back(text.str().substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
}

void tip_window::set_colors(COLORREF back, COLORREF textColour, COLORREF border, bool repaint) {
    back_color = back;
    text_color = textColour;
    border_color = border;
    if (repaint && gr1::is_valid_window(m_hWnd)) Invalidate(TRUE);
}

void tip_window::set_margin(int32_t horizontal, int32_t vertical) {
    margin.x = std::max(horizontal, 0);
    margin.y = std::max(vertical, 0);
}

// Besides stopping the timers this clears the state of the last show: a show_timer other than 0
// would make show_at() refuse, and an old tool_rc would still steer layout() and OnMouseMove().
void tip_window::reset_for_hide() {
    KillTimer(endTimer);
    KillTimer(showTimer);
    show_timer = 0;
    tool_rc = RECT{};
}

void tip_window::hide() {
    if (!gr1::is_valid_window(m_hWnd)) return;
    reset_for_hide();
    if (destroy_on_hide != 0) {
        text = gr1::tstring();
        lines.clear();
    }
    // Releases the capture only if the tip holds it, so that another window's capture is left
    // alone.
    if (GetCapture() == m_hWnd) ReleaseCapture();
    if (destroy_on_hide != 0)
        DestroyWindow();
    else
        ShowWindow(SW_HIDE);
}

bool tip_window::show_for(const RECT& tool, POINT at, int32_t delay, int32_t duration, bool centreIt,
                          bool cursorRelative) {
    if (owner == nullptr || !gr1::is_valid_window(owner->m_hWnd)) return false;
    // Without a tool the point goes on unconverted, and layout() takes it as screen coordinates.
    if (IsRectEmpty(&tool)) return show_at(at, delay, duration, centreIt);
    // A pending or visible tip would make show_at() refuse, so it is taken back first. hide()
    // would not do here: with destroy_on_hide it drops the text and the window that are about to
    // be shown.
    if (gr1::is_valid_window(m_hWnd)) {
        reset_for_hide();
        if (GetCapture() == m_hWnd) ReleaseCapture();
        ShowWindow(SW_HIDE);
    }
    // Must follow reset_for_hide(), which empties tool_rc.
    tool_rc = tool;
    POINT place = cursorRelative ? POINT{at.x + cursor_offset.x, at.y + cursor_offset.y} : POINT{tool.left, tool.top};
    ::ClientToScreen(owner->m_hWnd, &place);
    // From here on tool_rc is in screen coordinates, as the cursor tests in OnMouseMove() and
    // OnTimer() expect.
    owner->ClientToScreen(&tool_rc);
    return show_at(place, delay, duration, centreIt);
}

bool tip_window::show_at(POINT at, int32_t delay, int32_t duration, bool centreIt) {
    if (text.empty()) return false;
    // Point and centring are stored before the test for a pending show, so a refused call still
    // moves the tip that waits for its timer.
    point = at;
    centre = centreIt ? 1 : 0;
    if (show_timer != 0 || (gr1::is_valid_window(m_hWnd) && IsWindowVisible())) return false;
    lines.clear();
    if (text.find(u"\n") != std::u16string::npos) split_lines();
    if (delay == 0) {
        layout(point, centre != 0);
        show_now();
    } else {
        show_timer = static_cast<int32_t>(SetTimer(showTimer, static_cast<UINT>(delay)));
    }
    // The duration counts from the end of the delay: 500 and 3000 give an end timer of 3500 ms.
    // With a duration of 0 or less the tip stays until something else hides it.
    if (duration > 0) SetTimer(endTimer, static_cast<UINT>(delay + duration));
    return true;
}

void tip_window::show_now() {
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, window_rc.left, window_rc.top, window_rc.right - window_rc.left,
                   window_rc.bottom - window_rc.top, SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    // With the capture the tip also receives mouse moves outside its own window, which is how
    // OnMouseMove() notices the cursor leaving the tool.
    if (capture != 0) SetCapture(m_hWnd);
}

void tip_window::layout(POINT at, bool centreIt) {
    int32_t bodyWidth = 0, bodyHeight = 0;
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, tipFont.load());
    const int tabs = static_cast<int>(tab_stops.size());
    if (lines.empty()) {
        const DWORD extent = GetTabbedTextExtentW(screen, text.c_str(), static_cast<int>(text.length()), tabs,
                                                  tab_stops.data());
        bodyWidth = LOWORD(extent);
        bodyHeight = HIWORD(extent);
    } else {
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        for (const gr1::tstring& line : lines) {
            // An empty line has no measurable extent, so it takes the font's height to keep its
            // place.
            if (line.empty()) {
                bodyHeight += metrics.tmHeight;
                continue;
            }
            const DWORD extent = GetTabbedTextExtentW(screen, line.c_str(), static_cast<int>(line.length()), tabs,
                                                      tab_stops.data());
            bodyWidth = std::max<int32_t>(bodyWidth, LOWORD(extent));
            bodyHeight += HIWORD(extent);
        }
    }
    SelectObject(screen, oldFont);
    ::ReleaseDC(nullptr, screen);

    const int32_t width = bodyWidth + 2 * margin.x;
    // The extra 2 pixels of width are the left and right border. A body of 100 by 16 with margins
    // 4 and 2 at 200, 300 gives 200, 300, 310, 320.
    window_rc = RECT{at.x, at.y, at.x + width + 2, at.y + 2 * margin.y + bodyHeight};
    if (centreIt) OffsetRect(&window_rc, -((window_rc.right - window_rc.left) / 2), 0);
    // Keeps the tip 4 pixels below the tool: with a top of 300 and a tool bottom of 330 it moves
    // down by 34 to 334.
    if (!IsRectEmpty(&tool_rc) && tool_rc.bottom > window_rc.top)
        OffsetRect(&window_rc, 0, tool_rc.bottom + 4 - window_rc.top);

    const RECT work = gv2::monitor_work_area(gv2::monitor_from_point(at, MONITOR_DEFAULTTONEAREST));
    if (window_rc.left < work.left)
        OffsetRect(&window_rc, work.left - window_rc.left, 0);
    else if (window_rc.right > work.right)
        OffsetRect(&window_rc, work.right - window_rc.right, 0);
    // With no room below, the tip goes above the tool: tool top 1000 and height 20 give 976 to
    // 996. An empty tool_rc has top 0, and the tip then ends at the work area's bottom.
    if (window_rc.bottom > work.bottom) {
        const int32_t height = window_rc.bottom - window_rc.top;
        window_rc.bottom = tool_rc.top != 0 ? tool_rc.top - 4 : work.bottom;
        window_rc.top = window_rc.bottom - height;
    }
    client = RECT{0, 0, window_rc.right - window_rc.left, window_rc.bottom - window_rc.top};
}

void tip_window::paint(CDC& dc) {
    fillRect(dc.m_hDC, client, back_color);
    frameRect(dc.m_hDC, client, border_color);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = text_color != CLR_INVALID ? dc.SetTextColor(text_color) : GetTextColor(dc.m_hDC);
    HGDIOBJ oldFont = dc.SelectObject(static_cast<HGDIOBJ>(tipFont.load()));
    const int x = margin.x + 1, y = margin.y;
    const int tabs = static_cast<int>(tab_stops.size());
    if (lines.empty()) {
        // The last argument sets the origin of the tab stops to the text's own start, so tabs fall
        // as they did when layout() measured the text.
        TabbedTextOutW(dc.m_hDC, x, y, text.c_str(), static_cast<int>(text.length()), tabs, tab_stops.data(), x);
    } else {
        const DWORD first = GetTabbedTextExtentW(dc.m_hDC, lines[0].c_str(), static_cast<int>(lines[0].length()),
                                                 tabs, tab_stops.data());
        const int lineHeight = HIWORD(first);
        for (size_t i = 0; i < lines.size(); ++i)
            TabbedTextOutW(dc.m_hDC, x, y + static_cast<int>(i) * lineHeight, lines[i].c_str(),
                           static_cast<int>(lines[i].length()), tabs, tab_stops.data(), x);
    }
    // The shared font has to leave the device context, since OnDestroy() may delete it later.
    dc.SelectObject(oldFont);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

void tip_window::OnPaint() {
    CPaintDC dc(this);
    paint(dc);
}

// Reports the background as erased because paint() fills the whole client area; erasing first
// would only flicker.
BOOL tip_window::OnEraseBkgnd(CDC*) { return TRUE; }

void tip_window::OnMouseMove(UINT, CPoint position) {
    if (IsRectEmpty(&tool_rc)) return;
    POINT screen = position;
    ClientToScreen(&screen);
    if (!PtInRect(&tool_rc, screen)) hide();
}

void tip_window::OnKillFocus(CWnd*) {
    Default();
    hide();
}

void tip_window::OnTimer(UINT_PTR id) {
    if (id == endTimer) {
        hide();
        return;
    }
    if (id != showTimer) {
        Default();
        return;
    }
    // A window timer repeats, so it is stopped at its first tick; clearing show_timer lets
    // show_at() accept calls again.
    KillTimer(showTimer);
    show_timer = 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    // If the cursor has left the tool during the delay, the show is dropped.
    if (IsRectEmpty(&tool_rc) || PtInRect(&tool_rc, cursor)) {
        layout(point, centre != 0);
        show_now();
    }
}

LRESULT tip_window::OnClick(UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept because m_hWnd no longer names the window once it has been destroyed along the way.
    const HWND self = m_hWnd;
    if (forward == 0) {
        if (hide_on_click != 0) hide();
    } else {
        // Hides but does not yet destroy: the tip must be out of the way for WindowFromPoint() to
        // find the window beneath, yet its handle is still needed to convert the click's position.
        if (hide_on_click != 0 && gr1::is_valid_window(self)) {
            reset_for_hide();
            if (GetCapture() == self) ReleaseCapture();
            ShowWindow(SW_HIDE);
        }
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(self, &screen);
        HWND target = WindowFromPoint(screen);
        if (target != nullptr && target != self && !::IsChild(target, self)) {
            // Repeats what the system sends before a real click, a hit test and then the
            // activation query, so that the target can activate itself before the button message
            // arrives.
            const LRESULT hit = ::SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
            if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->m_hWnd != nullptr)
                ::SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(main->m_hWnd),
                               MAKELPARAM(static_cast<WORD>(hit), message));
            POINT local = screen;
            ::ScreenToClient(target, &local);
            ::SendMessageW(target, message, wParam, MAKELPARAM(local.x, local.y));
        }
        // Catches up on the part of hide() that was put off until the click had been passed on.
        if (hide_on_click != 0 && destroy_on_hide != 0 && gr1::is_valid_window(self)) {
            text = gr1::tstring();
            lines.clear();
            ::DestroyWindow(self);
        }
    }
    if (gr1::is_valid_window(self)) return Default();
    return 0;
}

// Wheel messages carry screen coordinates, so lParam can go to the owner unchanged, even after
// hide() has destroyed the tip's window.
LRESULT tip_window::OnWheel(UINT message, WPARAM wParam, LPARAM lParam) {
    hide();
    if (forward != 0 && owner != nullptr && gr1::is_valid_window(owner->m_hWnd))
        ::PostMessageW(owner->m_hWnd, message, wParam, lParam);
    return message == WM_MOUSEWHEEL ? TRUE : 0;
}

}  // namespace Morv::vumo
