// A picture of a window and its controls, painted into a pixel buffer with the stand-in's
// metrics and written as PNG: for documentation and for a look at dialog layouts.
#include <filesystem>

#include "../gdi/gdi_model.h"
#include "window_model.h"
#include "wsi/presenter.h"

using namespace wsi::ui;

namespace wsi::presenter {

namespace {

// Draws a window's own text in its own font, or the default GUI font if it has none. Transparent
// mode keeps the fill already painted behind the letters, and the old font is put back so the DC
// does not hold on to the window's.
void text(HDC dc, const Window& w, RECT r, UINT format, COLORREF color) {
    HGDIOBJ old = SelectObject(dc, w.font != nullptr ? static_cast<HGDIOBJ>(w.font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, w.text.c_str(), -1, &r, format);
    SelectObject(dc, old);
}

// The brush can be deleted at once because FillRect has already put the previous one back into the
// DC.
void solid(HDC dc, RECT r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frame(HDC dc, RECT r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

// Icons appear as flat colour blocks chosen by resource id, with grey for any id not listed.
COLORREF iconColor(HANDLE image) {
    switch (wsi::gdi::iconIdOf(static_cast<HICON>(image))) {
        case 32513: return RGB(200, 30, 30);
        case 32515: return RGB(230, 180, 0);
        case 32514:
        case 32516: return RGB(30, 90, 200);
        default: return RGB(120, 120, 120);
    }
}

}  // namespace

// Paints from back to front into an off-screen bitmap: face and frame, caption, then each visible
// child over them. It works from the window model and sends no paint messages, so controls of a
// class not handled below are left out.
bool savePicture(HWND window, const std::filesystem::path& file) {
    auto w = find(window);
    if (!w) return false;
    RECT outer{};
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    solid(dc, RECT{0, 0, width, height}, GetSysColor(COLOR_3DFACE));
    frame(dc, RECT{0, 0, width, height}, GetSysColor(COLOR_WINDOWFRAME));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The client area's offset inside the window. With the window at (100,100) and the client
    // origin at (108,131), dx is 8 and dy 31, so a child at (10,20) lands at (18,51) in the
    // picture.
    const int dx = origin.x - outer.left, dy = origin.y - outer.top;
    // A caption is drawn only if there is room above the client area; the fill starts at 1 to keep
    // the outer frame visible.
    if (dy > 2) {
        solid(dc, RECT{1, 1, width - 1, dy}, GetSysColor(COLOR_ACTIVECAPTION));
        text(dc, *w, RECT{8, 1, width - 8, dy}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, 0);
    }
    for (HWND child : childrenOf(window)) {
        auto c = find(child);
        if (!c || (c->style & WS_VISIBLE) == 0) continue;
        RECT r = c->rect;
        OffsetRect(&r, dx, dy);
        // Window class names are case-insensitive, so they are compared in lower case.
        const std::u16string cls = lower(c->cls->name);
        const bool disabled = (c->style & WS_DISABLED) != 0;
        const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
        if (cls == u"button") {
            const LONG type = c->style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
                // Check boxes and radio buttons share a 13 by 13 square. The checked mark is inset
                // by 3 on each side, which leaves 7 by 7, and the label starts 18 pixels in to
                // clear the box.
                RECT box{r.left, r.top + 2, r.left + 13, r.top + 15};
                solid(dc, box, RGB(255, 255, 255));
                frame(dc, box, GetSysColor(COLOR_BTNSHADOW));
                if (c->control.check == BST_CHECKED) solid(dc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, ink);
                text(dc, *c, RECT{r.left + 18, r.top, r.right, r.bottom}, DT_SINGLELINE | DT_VCENTER, ink);
            } else {
                solid(dc, r, RGB(225, 225, 225));
                // The default button stands out by its highlight-coloured border, but not while it
                // is disabled.
                frame(dc, r, (type == BS_DEFPUSHBUTTON && !disabled) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW));
                text(dc, *c, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, ink);
            }
        } else if (cls == u"static") {
            const LONG type = c->style & SS_TYPEMASK;
            if (type == SS_ICON) {
                // The block is always 32 by 32, whatever the control's own size.
                solid(dc, RECT{r.left, r.top, r.left + 32, r.top + 32}, iconColor(c->control.image));
            } else if (type == SS_ETCHEDHORZ || type == SS_ETCHEDFRAME) {
                // A dark line with a light one beneath gives the etched look; only the top two
                // rows of the control are used.
                solid(dc, RECT{r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_BTNSHADOW));
                solid(dc, RECT{r.left, r.top + 1, r.right, r.top + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
            } else {
                // An ampersand marks the shortcut letter unless SS_NOPREFIX asks for it to be
                // shown literally.
                UINT format = DT_WORDBREAK | ((c->style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0);
                if (type == SS_CENTER) format |= DT_CENTER;
                text(dc, *c, r, format, ink);
            }
        } else if (cls == u"edit") {
            solid(dc, r, RGB(255, 255, 255));
            frame(dc, r, GetSysColor(COLOR_BTNSHADOW));
            text(dc, *c, RECT{r.left + 3, r.top, r.right - 3, r.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, ink);
        } else if (cls == u"msctls_progress32") {
            solid(dc, r, RGB(230, 230, 230));
            frame(dc, r, GetSysColor(COLOR_BTNSHADOW));
            // At least 1, so an empty or reversed range cannot cause a division by zero.
            const int range = std::max(1, c->control.rangeHigh - c->control.rangeLow);
            // Multiplying before dividing keeps the precision of integer arithmetic. A bar 202
            // wide with range 0 to 100 and position 25 fills 200 * 25 / 100 = 50 pixels; the 2
            // taken off are the frame.
            const int filled = (r.right - r.left - 2) * std::clamp(c->control.pos - c->control.rangeLow, 0, range) / range;
            solid(dc, RECT{r.left + 1, r.top + 1, r.left + 1 + filled, r.bottom - 1}, RGB(6, 176, 37));
        }
    }
    // Must run while the bitmap is still selected, since the pixels are reached through the DC.
    const bool ok = wsi::gdi::encodePng(*wsi::gdi::targetOf(dc), file.string());
    // The bitmap is taken out of the DC before it is deleted, as GDI requires, and the DC goes
    // last. This happens whether or not the file was written.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ok;
}

}  // namespace wsi::presenter
