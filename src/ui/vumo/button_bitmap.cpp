/*
 * Draws buttons and check boxes from image strips and turns mouse input into WM_COMMAND messages
 * to the parent. create() makes the window, loads the strip and sizes the window to one image.
 * Mouse handlers update hover, pressed and mouse_down and ask for redraws, and DrawItem() uses
 * state_index() to pick the image and text colour. A release inside the button reaches the parent
 * through click_or_delay() or send_click(), at once or after a timer. button_check builds on this
 * but keeps a check state and picks its images from that. Destroying the window releases the
 * strips and the tip.
 */
#include "ui/vumo/button_bitmap.h"

#include "ui/gr1/window.h"

namespace Morv::vumo {

namespace {

constexpr UINT_PTR clickTimer = 102;
// Sent as the notification code in the high word of WM_COMMAND's wParam: control 7 gives
// 0x00000007 for a left click and 0x01000007 for a right one.
constexpr WORD leftClick = 0;
constexpr WORD rightClick = 256;

// The outline around a caption: one pixel to each of the eight neighbours.
const POINT outline[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

void fill(HDC dc, const RECT& rect, COLORREF colour) {
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

}  // namespace

// The handler is called through a button_bitmap pointer, so a derived class's version of it is
// reached only when the handler is virtual.
#define VUMO_BUTTON_ON(message, handler)                                                   \
    {message, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                  \
         return static_cast<button_bitmap*>(t)->handler(w, l);                              \
     }},

BEGIN_MESSAGE_MAP(button_bitmap, CButton)
VUMO_BUTTON_ON(WM_MOUSEMOVE, OnMouseMoveMessage)
VUMO_BUTTON_ON(WM_MOUSEHOVER, OnMouseHoverMessage)
VUMO_BUTTON_ON(WM_MOUSELEAVE, OnMouseLeaveMessage)
VUMO_BUTTON_ON(WM_LBUTTONDOWN, OnLButtonDownMessage)
VUMO_BUTTON_ON(WM_LBUTTONDBLCLK, OnLButtonDblClkMessage)
VUMO_BUTTON_ON(WM_LBUTTONUP, OnLButtonUpMessage)
VUMO_BUTTON_ON(WM_RBUTTONDOWN, OnRButtonDownMessage)
VUMO_BUTTON_ON(WM_RBUTTONUP, OnRButtonUpMessage)
VUMO_BUTTON_ON(WM_CAPTURECHANGED, OnCaptureChangedMessage)
VUMO_BUTTON_ON(WM_KILLFOCUS, OnKillFocusMessage)
VUMO_BUTTON_ON(WM_SETCURSOR, OnSetCursorMessage)
VUMO_BUTTON_ON(WM_TIMER, OnTimerMessage)
VUMO_BUTTON_ON(WM_SIZE, OnSizeMessage)
VUMO_BUTTON_ON(WM_ERASEBKGND, OnEraseBkgndMessage)
VUMO_BUTTON_ON(WM_CHANGEUISTATE, OnChangeUiStateMessage)
VUMO_BUTTON_ON(WM_DESTROY, OnDestroyMessage)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

button_bitmap::~button_bitmap() {
    if (gr1::is_valid_window(m_hWnd)) DestroyWindow();
}

bool button_bitmap::create(CWnd* parent, int32_t x, int32_t y, UINT id, const button_desc& desc) {
    tracking = hover = pressed = mouse_down = 0;
    const DWORD style = 0x4600000Bu | (desc.visible ? static_cast<DWORD>(WS_VISIBLE) : 0u);
    const RECT place{x, y, x + desc.size.cx, y + desc.size.cy};
    if (!Create(u"", style, place, parent, id)) return false;
    // Only strips with see-through parts let a fill show, so the others ignore these colours.
    // CLR_INVALID keeps the current value.
    if (desc.png || (desc.image_flags & ILC_MASK) != 0) {
        if (desc.back_color != CLR_INVALID) back_color = desc.back_color;
        if (desc.disabled_back_color != CLR_INVALID) disabled_back_color = desc.disabled_back_color;
    }
    // Images 0 to 3 are normal, hover, pressed or checked, and disabled; image 4 is the third
    // check state.
    const int32_t count = desc.three_state ? 5 : 4;
    int32_t width = 0, height = 0;
    if (desc.png) {
        if (!png_images.load(desc.image.c_str(), desc.size, count)) return false;
        width = png_images.width;
        height = png_images.height;
    } else {
        if (!images.load(desc.image.c_str(), desc.size, count, desc.image_flags, desc.mask_color)) return false;
        width = images.width;
        height = images.height;
    }
    // The size may have come from the strip: with 0 by 0 requested, a 400 by 30 strip of four
    // images makes the window 100 by 30.
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOREDRAW | SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(&client);
    tip = desc.tip;
    caption = desc.caption;
    text_margins = desc.text_margins;
    cursor = desc.cursor;
    for (int i = 0; i < 5; ++i) text_colors[i] = desc.text_colors[i];
    shadow_color = desc.shadow_color;
    text_format = desc.text_format;
    return true;
}

// Deferred leaves the painting to the next WM_PAINT; otherwise the window paints before this
// returns.
void button_bitmap::redraw(bool deferred) {
    if (!gr1::is_valid_window(m_hWnd)) return;
    if (deferred)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    else
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void button_bitmap::set_click_delay(bool on, int32_t milliseconds) {
    click_delay = milliseconds;
    delayed_click = on && milliseconds > 0;
}

// The order of the tests ranks the states: a disabled button under the mouse gives 3, not 1. The
// result indexes both the strip and text_colors.
int32_t button_bitmap::state_index(UINT itemState) const {
    if ((itemState & ODS_DISABLED) != 0) return 3;
    if ((itemState & ODS_SELECTED) != 0 || pressed != 0) return 2;
    return hover != 0 ? 1 : 0;
}

int32_t button_check::state_index(UINT itemState) const {
    if ((itemState & ODS_DISABLED) != 0) return 3;
    if (check_state == 1) return 2;
    if (check_state == 2) return 4;
    return hover != 0 ? 1 : 0;
}

void button_bitmap::draw_image(HDC dc, int32_t index) {
    if (png_images.bitmap)
        png_images.draw(dc, index, POINT{0, 0}, 255);
    else if (images.list)
        ImageList_Draw(images.list->m_hImageList, index, dc, 0, 0, ILD_NORMAL);
}

void button_bitmap::draw_caption(HDC dc, int32_t index) {
    if (caption.empty()) return;
    RECT area{client.left + text_margins.left, client.top + text_margins.top, client.right - text_margins.right,
              client.bottom - text_margins.bottom};
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    // The outline is drawn first, in eight shifted copies, so that the caption proper covers their
    // middle.
    if (shadow_color != CLR_INVALID) {
        SetTextColor(dc, shadow_color);
        for (const POINT& offset : outline) {
            RECT shifted = area;
            OffsetRect(&shifted, offset.x, offset.y);
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.length()), &shifted, text_format);
        }
    }
    SetTextColor(dc, text_colors[index]);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.length()), &area, text_format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void button_bitmap::DrawItem(LPDRAWITEMSTRUCT item) {
    const int32_t index = state_index(item->itemState);
    const COLORREF fillColour = index == 3 && disabled_back_color != CLR_INVALID ? disabled_back_color : back_color;
    // An image alone goes straight to the target; with a fill or a caption the layers are put
    // together in memory, so no half-drawn state shows on screen.
    if (fillColour == CLR_INVALID && caption.empty()) {
        draw_image(item->hDC, index);
        return;
    }
    const int width = client.right - client.left, height = client.bottom - client.top;
    HDC memory = CreateCompatibleDC(item->hDC);
    if (memory == nullptr) return;
    HBITMAP bitmap = CreateCompatibleBitmap(item->hDC, width, height);
    if (bitmap == nullptr) {
        DeleteDC(memory);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    if (fillColour != CLR_INVALID) fill(memory, RECT{0, 0, width, height}, fillColour);
    draw_image(memory, index);
    draw_caption(memory, index);
    BitBlt(item->hDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void button_bitmap::report_press(bool down) {
    if (down) {
        // Repeated downs are dropped, so the callback hears of a press once, however many messages
        // report it.
        if (press_reported != 0) return;
        press_reported = 1;
    } else {
        press_reported = 0;
    }
    if (press_callback) press_callback(m_hWnd, static_cast<UINT>(GetDlgCtrlID()), down);
}

void button_bitmap::send_click(WORD code) {
    // Noted before the message goes out, because the parent's handler runs inside SendMessageW and
    // may change the active window.
    const HWND active = GetActiveWindow();
    const HWND self = m_hWnd;
    const HWND parent = ::GetParent(self);
    if (!gr1::is_valid_window(parent)) return;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(self));
    // A disabled window gets no keyboard input, so if the handler disabled the button, focus moves
    // to the parent or, when that is disabled too, to the window that was active before.
    if (refocus_on_disable == 0 || !gr1::is_valid_window(self) || ::IsWindowEnabled(self)) return;
    if (::IsWindowEnabled(parent)) {
        ::SetFocus(parent);
    } else if (gr1::is_valid_window(active)) {
        SetActiveWindow(active);
        ::SetFocus(active);
    }
}

void button_bitmap::show_tip() {
    if (tip.empty()) return;
    if (tooltip && gr1::is_valid_window(tooltip->m_hWnd)) return;
    if (!tooltip) {
        tooltip = std::make_shared<tip_window>();
        tooltip->destroy_on_hide = 1;
    }
    if (!tooltip->create(this)) return;
    tooltip->capture = 0;
    tooltip->set_text(tip, false);
    tooltip->set_colors(CLR_INVALID, CLR_INVALID, 0, false);
    tooltip->set_margin(10, 5);
}

void button_bitmap::hide_tip() {
    if (tooltip) tooltip->hide();
}

LRESULT button_bitmap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IDLEUPDATECMDUI) return 0;
    // Runs before the map's handler, so OnMouseHoverMessage finds the tip window it positions.
    if (message == WM_MOUSEHOVER) show_tip();
    return CButton::WindowProc(message, wParam, lParam);
}

BOOL button_bitmap::PreTranslateMessage(MSG* msg) {
    // Space doesn't press this button: the key goes to the parent, and TRUE stops it from being
    // dispatched here.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_SPACE) {
        ::PostMessageW(::GetParent(m_hWnd), msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CButton::PreTranslateMessage(msg);
}

void button_bitmap::PreSubclassWindow() {
    // Owner drawing brings the painting to DrawItem(), also for a button attached to an existing
    // window.
    ModifyStyle(0, BS_OWNERDRAW);
    GetClientRect(&client);
}

LRESULT button_bitmap::OnMouseMoveMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    // The system answers one request with at most one hover and one leave, so it is asked once per
    // visit and again after the leave clears tracking. A hover time of 1 ms brings the hover
    // almost at once.
    if (tracking == 0) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        tracking = TrackMouseEvent(&track) ? 1 : 0;
    }
    if (hover == 0) {
        hover = 1;
        redraw(false);
    }
    return result;
}

LRESULT button_bitmap::OnMouseHoverMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (hover == 0) {
        hover = 1;
        redraw(false);
    }
    if (tooltip && gr1::is_valid_window(tooltip->m_hWnd)) {
        POINT cursorAt{};
        gr1::cursor_pos(m_hWnd, cursorAt);
        tooltip->show_for(client, cursorAt, 500, 5000, false, true);
    }
    return result;
}

LRESULT button_bitmap::OnMouseLeaveMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    // mouse_down is left alone, so a press dragged out and back in still clicks when released
    // inside.
    tracking = hover = pressed = 0;
    redraw(false);
    hide_tip();
    return result;
}

LRESULT button_bitmap::OnLButtonDownMessage(WPARAM, LPARAM) {
    mouse_down = 1;
    hide_tip();
    // Holding the capture lets the end of the press be noticed: losing it brings
    // WM_CAPTURECHANGED, and OnCaptureChangedMessage reports the release.
    if (notify_press) {
        SetState(TRUE);
        ::SetCapture(m_hWnd);
        report_press(true);
    }
    return Default();
}

LRESULT button_bitmap::OnLButtonDblClkMessage(WPARAM, LPARAM) {
    // Windows sends this in place of the second button-down. With single_click set, mouse_down
    // stays 0 and the second release sends no click from here.
    if (!single_click) {
        pressed = mouse_down = 1;
        redraw(false);
        SetState(TRUE);
        ::SetCapture(m_hWnd);
        if (notify_press) report_press(true);
    }
    return Default();
}

void button_bitmap::click_or_delay(LPARAM lParam, bool wasDown) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Coordinates are signed and relative to the client area; at a width of 100, x 99 is inside,
    // while 100 and -1 are outside.
    if (!wasDown || !PtInRect(&client, at)) return;
    // Setting the timer again under the same id restarts it, so clicks that follow faster than the
    // delay merge into one.
    if (delayed_click)
        SetTimer(clickTimer, static_cast<UINT>(click_delay));
    else
        send_click(leftClick);
}

LRESULT button_bitmap::OnLButtonUpMessage(WPARAM, LPARAM lParam) {
    const bool wasDown = mouse_down != 0;
    // With notify_press this makes OnCaptureChangedMessage report the release before the click is
    // sent.
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    pressed = mouse_down = 0;
    SetState(FALSE);
    redraw(false);
    // The parent may destroy the button while it handles the click, so the handle is copied and
    // tested before Default().
    const HWND self = m_hWnd;
    click_or_delay(lParam, wasDown);
    return gr1::is_valid_window(self) ? Default() : 0;
}

LRESULT button_bitmap::OnRButtonDownMessage(WPARAM, LPARAM) {
    mouse_down = 1;
    hide_tip();
    return Default();
}

LRESULT button_bitmap::OnRButtonUpMessage(WPARAM, LPARAM lParam) {
    const bool wasDown = mouse_down != 0;
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    pressed = mouse_down = 0;
    SetState(FALSE);
    redraw(false);
    const HWND self = m_hWnd;
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (wasDown && PtInRect(&client, at)) send_click(rightClick);
    return gr1::is_valid_window(self) ? Default() : 0;
}

LRESULT button_bitmap::OnCaptureChangedMessage(WPARAM, LPARAM lParam) {
    const LRESULT result = Default();
    if (notify_press && reinterpret_cast<HWND>(lParam) != m_hWnd && press_reported != 0) report_press(false);
    return result;
}

LRESULT button_bitmap::OnKillFocusMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    pressed = 0;
    SetState(FALSE);
    redraw(true);
    return result;
}

LRESULT button_bitmap::OnSetCursorMessage(WPARAM, LPARAM) {
    if (cursor == nullptr) return Default();
    SetCursor(cursor);
    return TRUE;
}

LRESULT button_bitmap::OnTimerMessage(WPARAM wParam, LPARAM) {
    if (wParam != clickTimer) return Default();
    KillTimer(clickTimer);
    const HWND parent = ::GetParent(m_hWnd);
    if (gr1::is_valid_window(parent))
        ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), leftClick), reinterpret_cast<LPARAM>(m_hWnd));
    return 0;
}

LRESULT button_bitmap::OnSizeMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    GetClientRect(&client);
    return result;
}

LRESULT button_bitmap::OnEraseBkgndMessage(WPARAM wParam, LPARAM) {
    // Returning TRUE without painting leaves the background to DrawItem(), which avoids flicker.
    // erase_pending asks for one real fill and is used up even when there is no back_color.
    if (erase_pending != 0) {
        erase_pending = 0;
        if (back_color != CLR_INVALID) fill(reinterpret_cast<HDC>(wParam), client, back_color);
    }
    return TRUE;
}

LRESULT button_bitmap::OnChangeUiStateMessage(WPARAM, LPARAM) { return 0; }

LRESULT button_bitmap::OnDestroyMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    if (tracking != 0) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_CANCEL | TME_HOVER | TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&track);
        tracking = 0;
    }
    // Strips go back to the cache with the window, not the object; a later release by their
    // destructors finds nothing to do.
    images.release();
    png_images.release();
    if (tooltip) {
        if (gr1::is_valid_window(tooltip->m_hWnd)) tooltip->DestroyWindow();
        tooltip.reset();
    }
    return result;
}

HBRUSH button_bitmap::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

// ---- Check boxes ----

LRESULT button_check::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_GETCHECK) return check_state == 2 ? 2 : (check_state == 1 ? 1 : 0);
    if (message == BM_SETCHECK) {
        // Anything but 1 and 2 counts as unchecked, and setting the same state again causes no
        // repaint.
        const int32_t state = wParam == 1 ? 1 : (wParam == 2 ? 2 : 0);
        if (state != check_state) {
            check_state = state;
            redraw(true);
        }
        return 0;
    }
    return button_bitmap::WindowProc(message, wParam, lParam);
}

LRESULT button_check::OnLButtonDownMessage(WPARAM, LPARAM) {
    mouse_down = 1;
    hide_tip();
    return Default();
}

LRESULT button_check::OnLButtonDblClkMessage(WPARAM, LPARAM) {
    if (!single_click) {
        mouse_down = 1;
        SetState(TRUE);
    }
    return Default();
}

LRESULT button_check::OnLButtonUpMessage(WPARAM, LPARAM lParam) {
    const bool wasDown = mouse_down != 0;
    mouse_down = 0;
    SetState(FALSE);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const HWND self = m_hWnd;
    if (wasDown && PtInRect(&client, at)) {
        // 0 becomes 1, while 1 and 2 both become 0. The change comes before the click, so a
        // handler that sends BM_GETCHECK reads the new state.
        check_state = check_state == 0 ? 1 : 0;
        redraw(false);
        click_or_delay(lParam, wasDown);
    }
    return gr1::is_valid_window(self) ? Default() : 0;
}

// No redraw is needed: a check box's image doesn't depend on focus or on being pushed.
LRESULT button_check::OnKillFocusMessage(WPARAM, LPARAM) { return Default(); }

}  // namespace Morv::vumo
