// A dialog's items reached by id: text, size, position, check state, focus, and fitting an
// item to its text. Every operation first requires a valid dialog window and then an item
// of that id; a missing one gives the failure value named below.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

class dialog_items {
public:
    explicit dialog_items(HWND window = nullptr) : m_window(window) {}
    ~dialog_items();
    dialog_items(const dialog_items&) = delete;
    dialog_items& operator=(const dialog_items&) = delete;

    // Stores the window; with the register flag it also takes a serial of the serial registry.
    void attach(HWND window, bool registerSerial);
    // Clears the window and releases the serial.
    void detach();

    HWND window() const { return m_window; }
    uint64_t serial() const { return m_serial; }

    bool has_item(int id) const;
    bool is_item_valid(int id) const;
    // Null when missing.
    HWND item(int id) const;
    // EnableWindow's answer: true when the item was disabled before.
    bool enable_item(int id, bool enable) const;
    bool is_item_checked(int id) const;
    void check_item(int id, bool check) const;
    // 0 or 1.
    int is_item_visible(int id) const;
    tstring item_text(int id) const;
    bool set_item_text(int id, const tstring& text) const;
    // A null text sets the empty text.
    bool set_item_text(int id, const char16_t* text) const;
    void limit_item_text(int id, uint32_t count) const;
    // Selects the whole text; with the scroll flag the caret is scrolled into view.
    void select_item_text(int id, bool scroll) const;
    // The window that had the focus; null when missing.
    HWND focus_item(int id) const;
    // 0 when the dialog or the item is missing.
    LRESULT send_item_message(int id, UINT message, WPARAM wParam, LPARAM lParam) const;
    RECT client_rect() const;
    // In screen coordinates.
    RECT item_window_rect(int id) const;
    // In the dialog's client coordinates.
    RECT item_rect(int id) const;
    SIZE item_size(int id) const;
    bool move_item(int id, int x, int y, bool repaint) const;
    bool move_item(int id, POINT position, bool repaint) const;
    bool resize_item(int id, int width, int height, bool repaint) const;
    // Sizes the item to its measured text plus the margin; a check box with its text on the
    // left keeps its right edge, any other item its top-left corner.
    bool fit_item_to_text(int id, SIZE margin, UINT drawTextFlags) const;

private:
    HWND m_window = nullptr;
    uint64_t m_serial = 0;
};

}  // namespace Morv::gr1
