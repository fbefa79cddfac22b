/*
 * Works on a dialog's controls by id, looking the control up anew on each call instead of keeping
 * its handle. The operations on items go through item, which tests the dialog window first, so a
 * destroyed dialog leads to the failure value. Rectangles come in two systems: item_window_rect
 * answers in screen coordinates, and item_rect converts to the dialog's client coordinates, which
 * the calls that place a control expect. attach and detach tie the object to a window and a
 * registry serial, and neither creates or destroys the window.
 */
#include "ui/gr1/dialog_items.h"

#include "ui/gr1/serial_registry.h"
#include "ui/gr1/window.h"

namespace Morv::gr1 {

dialog_items::~dialog_items() { detach(); }

void dialog_items::attach(HWND window, bool registerSerial) {
    m_window = window;
    if (registerSerial) serial_registry::instance().acquire(m_serial);
}

void dialog_items::detach() {
    m_window = nullptr;
    // Runs whether or not attach took a serial, and again from the destructor after an explicit
    // detach, so release is also called with a serial that is not held.
    serial_registry::instance().release(m_serial);
}

HWND dialog_items::item(int id) const {
    if (!is_valid_window(m_window)) return nullptr;
    return GetDlgItem(m_window, id);
}

bool dialog_items::has_item(int id) const { return item(id) != nullptr; }

bool dialog_items::is_item_valid(int id) const { return is_valid_window(item(id)); }

bool dialog_items::enable_item(int id, bool enable) const {
    const HWND control = item(id);
    // False means either that the item is missing or that it was already enabled, so it is no sign
    // of failure.
    return control != nullptr && EnableWindow(control, enable ? TRUE : FALSE) != FALSE;
}

bool dialog_items::is_item_checked(int id) const {
    const HWND control = item(id);
    // The third state of a three-state box, BST_INDETERMINATE, counts as not checked.
    return control != nullptr && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void dialog_items::check_item(int id, bool check) const {
    // BM_SETCHECK sends the dialog no click notification and does not clear the other radio
    // buttons of a group; the caller has to do both where needed.
    if (const HWND control = item(id)) SendMessageW(control, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
}

int dialog_items::is_item_visible(int id) const {
    const HWND control = item(id);
    if (control == nullptr) return 0;
    // Reads the item's own style bit, unlike IsWindowVisible, so an item of a dialog that is still
    // hidden can already answer 1.
    return (static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & WS_VISIBLE) != 0 ? 1 : 0;
}

tstring dialog_items::item_text(int id) const { return window_text(item(id)); }

bool dialog_items::set_item_text(int id, const tstring& text) const { return set_item_text(id, text.c_str()); }

bool dialog_items::set_item_text(int id, const char16_t* text) const {
    const HWND control = item(id);
    return control != nullptr && SetWindowTextW(control, text != nullptr ? text : u"") != FALSE;
}

void dialog_items::limit_item_text(int id, uint32_t count) const {
    // The limit holds for what the user enters, not for text set by set_item_text. A count of 0
    // selects the edit control's own maximum.
    if (const HWND control = item(id)) SendMessageW(control, EM_LIMITTEXT, count, 0);
}

void dialog_items::select_item_text(int id, bool scroll) const {
    if (const HWND control = item(id)) {
        SendMessageW(control, EM_SETSEL, 0, 0xFFFF);
        // EM_SETSEL does not scroll by itself, so bringing the caret into view takes this second
        // message.
        if (scroll) SendMessageW(control, EM_SCROLLCARET, 0, 0);
    }
}

HWND dialog_items::focus_item(int id) const {
    const HWND control = item(id);
    // Null can also mean that no window had the focus before.
    return control != nullptr ? SetFocus(control) : nullptr;
}

LRESULT dialog_items::send_item_message(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    const HWND control = item(id);
    return control != nullptr ? send_message(control, message, wParam, lParam) : 0;
}

// The qualifier is needed: inside the class the plain name would find this method and not the free
// function.
RECT dialog_items::client_rect() const { return gr1::client_rect(m_window); }

RECT dialog_items::item_window_rect(int id) const { return window_rect(item(id)); }

RECT dialog_items::item_rect(int id) const {
    const HWND control = item(id);
    if (control == nullptr) return RECT{0, 0, 0, 0};
    RECT rect = window_rect(control);
    // A failed conversion gives the same zero rectangle as a missing item, so a caller cannot tell
    // the two apart.
    if (!screen_to_client(m_window, rect)) return RECT{0, 0, 0, 0};
    return rect;
}

SIZE dialog_items::item_size(int id) const {
    const RECT rect = item_window_rect(id);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool dialog_items::move_item(int id, int x, int y, bool repaint) const {
    const HWND control = item(id);
    if (control == nullptr) return false;
    // Without repaint nothing is redrawn, neither the control nor the area it leaves, so the
    // caller must refresh the dialog.
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW));
    const bool moved = SetWindowPos(control, nullptr, x, y, 0, 0, flags) != FALSE;
    if (moved && repaint) InvalidateRect(control, nullptr, TRUE);
    return moved;
}

bool dialog_items::move_item(int id, POINT position, bool repaint) const {
    return move_item(id, position.x, position.y, repaint);
}

bool dialog_items::resize_item(int id, int width, int height, bool repaint) const {
    const HWND control = item(id);
    if (control == nullptr) return false;
    // MoveWindow sets position and size together, so the present position is passed back in client
    // coordinates; screen coordinates would shift the control.
    const RECT rect = item_rect(id);
    return MoveWindow(control, rect.left, rect.top, width, height, repaint ? TRUE : FALSE) != FALSE;
}

bool dialog_items::fit_item_to_text(int id, SIZE margin, UINT drawTextFlags) const {
    const HWND control = item(id);
    if (control == nullptr) return false;
    const tstring text = window_text(control);
    if (text.empty()) return false;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    const SIZE size = measure_text(control, style, text.c_str(), drawTextFlags, POINT{margin.cx, margin.cy});
    // A measurement of zero in both directions counts as failure and leaves the item as it was.
    if (size.cx == 0 && size.cy == 0) return false;
    const int width = size.cx + margin.cx;
    const int height = size.cy + margin.cy;
    if ((style & BS_LEFTTEXT) != 0) {
        const RECT rect = item_rect(id);
        // The left edge moves so that the right one stays. With the right edge at 200, a text 80
        // wide and a margin of 6, the item starts at 114 and is 86 wide, ending at 200 again.
        return SetWindowPos(control, nullptr, rect.right - margin.cx - size.cx, rect.top, width, height,
                            SWP_NOZORDER) != FALSE;
    }
    // SWP_NOMOVE makes the two zeros for the position ignored.
    return SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE) != FALSE;
}

}  // namespace Morv::gr1
