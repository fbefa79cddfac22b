/*
 * Wraps the Win32 window calls so that a failure comes back as a plain value. Functions that take
 * a window test it with is_valid_window, which holds only for that moment: another thread's window
 * can be destroyed before the next call. The message functions let the broadcast handle past the
 * test, and adjust_window_rect carries on with empty styles. Nothing is kept between calls.
 */
#include "ui/gr1/window.h"

namespace Morv::gr1 {

namespace {

// Has the value of HWND_BROADCAST, which addresses all top-level windows and is not a window
// itself.
const HWND kBroadcast = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF));

}  // namespace

bool is_valid_window(HWND window) { return window != nullptr && IsWindow(window); }

RECT client_rect(HWND window) {
    RECT rect{0, 0, 0, 0};
    if (!is_valid_window(window) || !GetClientRect(window, &rect)) return RECT{0, 0, 0, 0};
    return rect;
}

RECT window_rect(HWND window) {
    RECT rect{0, 0, 0, 0};
    if (!is_valid_window(window) || !GetWindowRect(window, &rect)) return RECT{0, 0, 0, 0};
    return rect;
}

bool cursor_pos(HWND window, POINT& position) {
    POINT point{0, 0};
    // Works on a local point, so a failed conversion cannot leave screen coordinates in the
    // caller's position.
    if (is_valid_window(window) && GetCursorPos(&point) && ScreenToClient(window, &point)) {
        position = point;
        return true;
    }
    position = POINT{0, 0};
    return false;
}

bool screen_cursor_pos(POINT& position) { return GetCursorPos(&position) != FALSE; }

bool screen_to_client(HWND window, RECT& rect) {
    if (!is_valid_window(window)) return false;
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(window, &topLeft);
    ScreenToClient(window, &bottomRight);
    rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // In a mirrored window client x grows to the left, so the converted left edge is the larger
    // one. Corners that come out as 190 and 150 are swapped to 150 and 190, keeping left at or
    // below right.
    if ((static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_LAYOUTRTL) != 0) {
        const LONG left = rect.left;
        rect.left = rect.right;
        rect.right = left;
    }
    return true;
}

bool post_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != kBroadcast && !is_valid_window(window)) return false;
    return PostMessageW(window, message, wParam, lParam) != FALSE;
}

LRESULT send_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window procedure may return -1 too, so that value alone does not prove the window invalid.
    if (window != kBroadcast && !is_valid_window(window)) return -1;
    return SendMessageW(window, message, wParam, lParam);
}

// Takes the wanted client rectangle and grows it in place to the window rectangle around it.
bool adjust_window_rect(HWND window, RECT& rect, bool hasMenu) {
    DWORD style = 0;
    DWORD exStyle = 0;
    if (is_valid_window(window)) {
        style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
        exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    }
    return AdjustWindowRectEx(&rect, style, hasMenu ? TRUE : FALSE, exStyle) != FALSE;
}

tstring window_text(HWND window) {
    tstring text;
    if (!is_valid_window(window)) return text;
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return text;
    // Room for the text, its terminator and a little more, in whole groups of four.
    text.str().resize(static_cast<size_t>((length + 5) & ~3));
    // The size passed counts the terminator, so up to length units of text are copied.
    const int copied = GetWindowTextW(window, text.str().data(), length + 1);
    // The reported length can exceed the real one, and the buffer was rounded up as well. With
    // length 10 and 7 units copied the text is cut to 7.
    text.str().resize(static_cast<size_t>(copied >= 0 && copied < length ? copied : length));
    return text;
}

bool is_window_enabled(HWND window) { return is_valid_window(window) && IsWindowEnabled(window); }

// This and the next two functions share SetWindowPos: the flags each one adds make Windows ignore
// the arguments passed as zero or null, so only one property changes.
bool set_z_order(HWND window, HWND insertAfter, UINT flags) {
    return is_valid_window(window) &&
           SetWindowPos(window, insertAfter, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

bool move_window(HWND window, POINT position, UINT flags) {
    return is_valid_window(window) &&
           SetWindowPos(window, nullptr, position.x, position.y, 0, 0, flags | SWP_NOZORDER | SWP_NOSIZE) != FALSE;
}

bool resize_window(HWND window, SIZE size, UINT flags) {
    return is_valid_window(window) &&
           SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, flags | SWP_NOZORDER | SWP_NOMOVE) != FALSE;
}

bool set_window_text(HWND window, const char16_t* text) {
    return is_valid_window(window) && SetWindowTextW(window, text) != FALSE;
}

bool modify_style(HWND window, DWORD remove, DWORD add, UINT swp) {
    if (!is_valid_window(window)) return false;
    const DWORD old = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    // Bits in both masks end up set, because add is applied last: old 0110, remove 0010 and add
    // 0011 give 0111.
    const DWORD style = (old & ~remove) | add;
    // An unchanged style gives false just like an invalid window, and no repositioning is done.
    if (style == old) return false;
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style));
    // Windows caches frame data, so a changed border or caption shows only if the caller's swp
    // contains SWP_FRAMECHANGED.
    if (swp != 0)
        SetWindowPos(window, nullptr, 0, 0, 0, 0, swp | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

SIZE measure_text(HWND window, DWORD style, const char16_t* text, UINT flags, POINT origin) {
    if (!is_valid_window(window)) return SIZE{0, 0};
    HDC dc = GetDC(window);
    if (dc == nullptr) return SIZE{0, 0};
    RECT rect = client_rect(window);
    // The right edge stays at the client width, so an origin of x = 10 in a client area 200 wide
    // leaves 190 for wrapping.
    rect.left = origin.x;
    rect.top = origin.y;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // Without this the text would be measured in whatever font the device context already holds.
    HGDIOBJ oldFont = SelectObject(dc, font);
    // DT_CALCRECT makes DrawTextW adjust the rectangle to the text instead of drawing it.
    UINT format = flags | DT_CALCRECT;
    // The style is the caller's value, not read from the window, and this bit means multi-line
    // only for buttons. With word breaks the text grows in height rather than width.
    if ((style & BS_MULTILINE) != 0) format |= DT_WORDBREAK;
    if ((static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_RTLREADING) != 0) format |= DT_RTLREADING;
    DrawTextW(dc, text != nullptr ? text : u"", -1, &rect, format);
    // The old font must be back in place before the device context is released.
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool track_mouse(HWND window, DWORD flags, DWORD hoverTime) {
    if (!is_valid_window(window)) return false;
    // A tracking request ends once its leave or hover message has been posted, so callers must ask
    // again for the next one.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), flags, window, hoverTime};
    return TrackMouseEvent(&track) != FALSE;
}

bool cancel_mouse_tracking(HWND window, DWORD flags) {
    if (!is_valid_window(window)) return false;
    // The flags must name the kind of tracking to cancel, such as TME_LEAVE; TME_CANCEL alone does
    // not say which.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), flags | TME_CANCEL, window, 1};
    return TrackMouseEvent(&track) != FALSE;
}

bool set_cursor_pos(int x, int y) { return SetCursorPos(x, y) != FALSE; }

}  // namespace Morv::gr1
