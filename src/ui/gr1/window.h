// Free window functions of the helpers. Each one checks its window first: a null or dead
// window gives zeros, false or the failure value named below, and Windows is not called.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

// Not null and IsWindow.
bool is_valid_window(HWND window);

// Geometry.
RECT client_rect(HWND window);
// In screen coordinates.
RECT window_rect(HWND window);
// The cursor in the window's client coordinates; false and (0, 0) on failure.
bool cursor_pos(HWND window, POINT& position);
bool screen_cursor_pos(POINT& position);
// Both corners into client coordinates; with a mirrored layout left and right change places.
// False, with the rectangle unchanged, for an invalid window.
bool screen_to_client(HWND window, RECT& rect);

// Messages: the broadcast handle is accepted although IsWindow rejects it.
bool post_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// -1 for an invalid window.
LRESULT send_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// With the window's styles; an invalid window counts as having none.
bool adjust_window_rect(HWND window, RECT& rect, bool hasMenu);
tstring window_text(HWND window);
bool is_window_enabled(HWND window);
bool set_z_order(HWND window, HWND insertAfter, UINT flags);
bool move_window(HWND window, POINT position, UINT flags);
bool resize_window(HWND window, SIZE size, UINT flags);
bool set_window_text(HWND window, const char16_t* text);
// True when the style changed; with swp flags the frame is redrawn.
bool modify_style(HWND window, DWORD remove, DWORD add, UINT swp);
// The size the text needs in the window's font, measured from the origin within the client
// width; (0, 0) without a device context.
SIZE measure_text(HWND window, DWORD style, const char16_t* text, UINT flags, POINT origin);
bool track_mouse(HWND window, DWORD flags, DWORD hoverTime);
bool cancel_mouse_tracking(HWND window, DWORD flags);
bool set_cursor_pos(int x, int y);

}  // namespace Morv::gr1
