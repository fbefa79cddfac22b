/*
 * Gives an edit field a row of child buttons and keeps its text area clear of them. Both creation
 * paths, create and PreSubclassWindow, end in init_control, which asks the derived class for
 * descriptions, builds the buttons hidden and stores them by position and by key. A mouse move
 * starts a timer whose ticks show the buttons and, once the cursor has gone, hide them again.
 * Clicks return as WM_COMMAND and reach the derived class by key. client_rc and free_rc hold the
 * layout that the size, timer and text area code share.
 */
#include "ui/vumo/edit_button.h"

#include <algorithm>

#include "ui/gr1/window.h"
#include "ui/gv2/repaint.h"

namespace Morv::vumo {

namespace {

constexpr UINT_PTR hoverTimer = 100;
// Ids are given by position in the description list, so 100 to 104 route the clicks of the first
// five descriptions.
constexpr UINT firstButtonId = 100;
constexpr UINT lastRoutedButtonId = 104;
constexpr int32_t buttonGap = 4;

}  // namespace

// Builds a map entry that hands the raw wParam and lParam to a member function. The cast holds
// because this map only serves edit_button and classes derived from it.
#define VUMO_EDIT_ON(message, handler)                                                     \
    {message, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                  \
         return static_cast<edit_button*>(t)->handler(w, l);                                \
     }},

BEGIN_MESSAGE_MAP(edit_button, CEdit)
VUMO_EDIT_ON(WM_DESTROY, OnDestroyMessage)
VUMO_EDIT_ON(WM_SIZE, OnSizeMessage)
VUMO_EDIT_ON(WM_ENABLE, OnEnableMessage)
VUMO_EDIT_ON(WM_MOUSEMOVE, OnMouseMoveMessage)
VUMO_EDIT_ON(WM_TIMER, OnTimerMessage)
{WM_COMMAND, 0, firstButtonId, lastRoutedButtonId, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {
     // The notification code of 0 is BN_CLICKED, so other notifications from these ids do not come
     // here.
     return static_cast<edit_button*>(t)->OnButtonCommand(w, l);
 }},
VUMO_EDIT_ON(WM_SETFONT, OnSetFontMessage)
VUMO_EDIT_ON(EM_SETREADONLY, OnSetReadOnlyMessage)
VUMO_EDIT_ON(EM_HIDEBALLOONTIP, OnHideBalloonTipMessage)
END_MESSAGE_MAP()

edit_button::~edit_button() {
    button_map.clear();
    buttons.clear();
}

bool edit_button::create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Cleared before Create, which calls PreSubclassWindow while the window is being made; that
    // call must return early or init_control would run twice.
    subclassed = 0;
    password = (style & ES_PASSWORD) != 0 ? 1 : 0;
    style |= password != 0 ? static_cast<DWORD>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN) : static_cast<DWORD>(ES_MULTILINE);
    multiline = (style & ES_MULTILINE) != 0 ? 1 : 0;
    if (!Create(style, rect, parent, id)) return false;
    init_control();
    return true;
}

LRESULT edit_button::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (gv2::repaint_switch::instance().value != 0) gv2::invalidate_on_input(m_hWnd, message, wParam, lParam);
    return CEdit::WindowProc(message, wParam, lParam);
}

void edit_button::PreSubclassWindow() {
    if (subclassed == 0) return;
    if ((GetStyle() & ES_PASSWORD) != 0)
        ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    else
        ModifyStyle(0, ES_MULTILINE);
    const DWORD style = GetStyle();
    password = (style & ES_PASSWORD) != 0 ? 1 : 0;
    multiline = (style & ES_MULTILINE) != 0 ? 1 : 0;
    init_control();
}

void edit_button::on_button_press(HWND, int32_t, bool) {}

RECT edit_button::inset_all(const RECT& r) const {
    return RECT{r.left + margins.left, r.top + margins.top, r.right - margins.right, r.bottom - margins.bottom};
}

RECT edit_button::inset_left_top(const RECT& r) const {
    return RECT{r.left + margins.left, r.top + margins.top, r.right, r.bottom};
}

// Centring rounds a half up before the cut to an integer: a client 21 high and a button 16 high
// give 5 * 0.5 + 0.5 = 3.
int32_t edit_button::button_top(int32_t height) const {
    if (align == 0) return 2;
    if (align == 2) return client_rc.bottom - height - 2;
    return static_cast<int32_t>(static_cast<float>(client_rc.top + client_rc.bottom - height) * 0.5f + 0.5f);
}

void edit_button::init_control() {
    std::vector<button_desc> descriptions;
    int32_t alignment = 0;
    if (create_buttons(descriptions, alignment)) {
        align = alignment;
        for (button_desc& desc : descriptions) {
            // A description without a size gets it from its strip, taken as four images side by
            // side: a 64 by 16 strip gives 16 by 16. A size set by the derived class is kept.
            if (desc.size.cx >= 1 && desc.size.cy >= 1) continue;
            if (desc.png) {
                gv2::smart_bitmap strip;
                if (strip.load_resource(desc.image.c_str(), RT_RCDATA, GetModuleHandleW(nullptr)))
                    desc.size = SIZE{strip.width / 4, strip.height};
            } else if (HBITMAP strip = LoadBitmapW(gv2::resource_module(), desc.image.c_str())) {
                BITMAP info{};
                GetObjectW(strip, sizeof info, &info);
                desc.size = SIZE{info.bmWidth / 4, info.bmHeight};
                DeleteObject(strip);
            }
        }
    }
    client_rc = free_rc = gr1::client_rect(m_hWnd);
    // Buttons are placed from right to left, so the first description ends up rightmost. In a
    // client 200 wide, two buttons of 16 land at x 184 and 164, and free_rc.right ends at 160.
    int32_t edge = client_rc.right;
    UINT id = firstButtonId;
    for (button_desc& desc : descriptions) {
        const UINT controlId = id++;
        // A description without an image makes no button but still uses up its id, so the ids of
        // later ones do not shift.
        if (desc.image.empty()) continue;
        const int32_t x = edge - desc.size.cx;
        const int32_t y = button_top(desc.size.cy);
        // Buttons start hidden whatever the description says; OnTimerMessage shows them.
        desc.visible = false;
        std::shared_ptr<button_bitmap> button =
            desc.check ? std::make_shared<button_check>() : std::make_shared<button_bitmap>();
        if (!button->create(this, x, y, controlId, desc)) {
            if (gr1::is_valid_window(button->m_hWnd)) button->DestroyWindow();
            continue;
        }
        if (desc.click_delay > 0) button->set_click_delay(true, desc.click_delay);
        if (desc.single_click) button->set_single_click(true);
        if (!desc.enabled) {
            // While the edit itself is enabled, the disabled button keeps its ordinary fill.
            button->disabled_back_color = IsWindowEnabled() ? desc.back_color : desc.disabled_back_color;
            button->EnableWindow(FALSE);
        }
        if (desc.notify_press) {
            button->set_notify_press(true);
            // The key is copied because desc ends with this function. The callback also holds
            // this, so the button must not report presses after the edit is gone.
            const int32_t key = desc.key;
            button->set_press_callback(
                [this, key](HWND window, UINT, bool pressed) { on_button_press(window, key, pressed); });
        }
        buttons.push_back(button);
        // Keys must be unique: a repeated one replaces the earlier button here, which then stays
        // in the vector but can no longer be found by key or id.
        button_map[desc.key] = button;
        edge -= desc.size.cx + buttonGap;
        free_rc.right -= desc.size.cx + buttonGap;
    }
    set_text_rect(inset_all(client_rc));
}

// A single-line edit takes only side margins, so the rectangle's top and bottom are ignored there.
// With a client 200 wide, a rectangle from 2 to 160 becomes margins of 2 and 40; negative
// distances count as 0.
LRESULT edit_button::set_text_rect(const RECT& rect) {
    if (multiline != 0) return SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const WORD left = static_cast<WORD>(std::max<LONG>(rect.left - client_rc.left, 0));
    const WORD right = static_cast<WORD>(std::max<LONG>(client_rc.right - rect.right, 0));
    return SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
}

std::shared_ptr<button_bitmap> edit_button::find_button(int32_t key) {
    auto it = button_map.find(key);
    return it != button_map.end() ? it->second : nullptr;
}

LRESULT edit_button::OnDestroyMessage(WPARAM, LPARAM) {
    // The child windows still exist while the parent handles WM_DESTROY, so they can be destroyed
    // here before their objects are released.
    const LRESULT result = Default();
    for (auto& button : buttons)
        if (gr1::is_valid_window(button->m_hWnd)) button->DestroyWindow();
    buttons.clear();
    button_map.clear();
    return result;
}

LRESULT edit_button::OnSizeMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    client_rc = free_rc = gr1::client_rect(m_hWnd);
    if (buttons.empty()) {
        set_text_rect(inset_all(client_rc));
        return result;
    }
    int32_t edge = client_rc.right;
    bool anyVisible = false;
    // Hidden buttons move too, so they are in place when next shown. The text area gives way only
    // if at least one is visible.
    for (auto& button : buttons) {
        const RECT own = gr1::client_rect(button->m_hWnd);
        const int32_t width = own.right - own.left, height = own.bottom - own.top;
        button->SetWindowPos(nullptr, edge - width, button_top(height), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        free_rc.right -= width + buttonGap;
        edge -= width + buttonGap;
        anyVisible = anyVisible || button->IsWindowVisible();
    }
    set_text_rect(anyVisible ? inset_left_top(free_rc) : inset_all(client_rc));
    return result;
}

LRESULT edit_button::OnEnableMessage(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    for (auto& [key, button] : button_map) button->EnableWindow(wParam != 0);
    return result;
}

LRESULT edit_button::OnMouseMoveMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    // The timer starts once and not again on each move; a read-only edit never starts it.
    if (hover_timer != static_cast<int32_t>(hoverTimer) && !buttons.empty() && (GetStyle() & ES_READONLY) == 0)
        hover_timer = static_cast<int32_t>(SetTimer(hoverTimer, 100));
    return result;
}

LRESULT edit_button::OnTimerMessage(WPARAM wParam, LPARAM) {
    if (wParam != hoverTimer) return Default();
    POINT cursor{};
    const RECT client = gr1::client_rect(m_hWnd);
    // The cursor is polled because moving onto a child button already counts as leaving the edit.
    // The test covers the whole client area, buttons included; a failed cursor query counts as
    // outside.
    if (gr1::cursor_pos(m_hWnd, cursor) && PtInRect(&client, cursor)) {
        bool shown = false;
        for (auto& button : buttons) {
            if (button->IsWindowVisible()) continue;
            ::SetWindowPos(button->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
            shown = true;
        }
        // Set only when a button has just appeared, so steady hovering does not lay out the text
        // again at each tick.
        if (shown) set_text_rect(inset_left_top(free_rc));
        return 0;
    }
    KillTimer(hoverTimer);
    for (auto& button : buttons) button->ShowWindow(SW_HIDE);
    hover_timer = 0;
    set_text_rect(inset_all(client_rc));
    return 0;
}

LRESULT edit_button::OnButtonCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    for (auto& [key, button] : button_map) {
        if (button->GetDlgCtrlID() != id) continue;
        // A negative key, such as the default of -1, marks a button whose clicks are swallowed.
        // The walk stops after the call, so a handler may change the map.
        if (key >= 0) on_button_click(key);
        break;
    }
    return 0;
}

LRESULT edit_button::OnSetFontMessage(WPARAM, LPARAM) {
    Default();
    set_text_rect(inset_all(client_rc));
    return 0;
}

// Turning read-only on hides the buttons at once instead of at the next tick. Turning it off needs
// no work, as the next mouse move starts the timer again.
LRESULT edit_button::OnSetReadOnlyMessage(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    if (wParam != 0) {
        for (auto& button : buttons) button->ShowWindow(SW_HIDE);
        if (hover_timer != 0) KillTimer(hoverTimer);
        hover_timer = 0;
        set_text_rect(inset_all(client_rc));
    }
    return result;
}

LRESULT edit_button::OnHideBalloonTipMessage(WPARAM, LPARAM) {
    const LRESULT result = Default();
    for (auto& button : buttons)
        if (button->IsWindowVisible()) button->Invalidate(TRUE);
    return result;
}

}  // namespace Morv::vumo
