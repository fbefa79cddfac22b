// Owner-drawn buttons painted from one horizontal strip of equally sized images, one per
// state (normal, hover, pressed, disabled, and indeterminate for check boxes), with an
// optional caption, fill colour, cursor and tip. Clicks reach the parent as WM_COMMAND, at
// once or after a delay; presses and releases can be reported to a callback.
#pragma once

#include <afxcmn.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/gr1/tstring.h"
#include "ui/gv2/image_cache.h"
#include "ui/vumo/tip_window.h"

namespace Morv::vumo {

// What a button is made from; the edit control with buttons fills one per button.
struct button_desc {
    int32_t key = -1;
    gr1::tstring image;
    uint32_t image_flags = ILC_COLOR24;
    SIZE size = {0, 0};
    COLORREF mask_color = 0;
    COLORREF back_color = CLR_INVALID;
    COLORREF disabled_back_color = CLR_INVALID;
    COLORREF text_colors[5] = {0, 0, 0, 0, 0};
    COLORREF shadow_color = CLR_INVALID;
    gr1::tstring tip;
    gr1::tstring caption;
    RECT text_margins = {0, 0, 0, 0};
    UINT text_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    HCURSOR cursor = nullptr;
    bool png = false;
    bool visible = true;
    bool three_state = false;
    bool notify_press = false;
    bool check = false;
    bool single_click = false;
    bool enabled = true;
    int32_t click_delay = 0;
};

class button_bitmap : public CButton {
public:
    // Called with (button window, control id, pressed).
    typedef std::function<void(HWND, UINT, bool)> press_callback_type;

    button_bitmap() = default;
    ~button_bitmap() override;

    // Creates the button at (x, y) in the size of one image of its strip.
    bool create(CWnd* parent, int32_t x, int32_t y, UINT id, const button_desc& desc);
    // Deferred: invalidates without erasing; else redraws at once.
    virtual void redraw(bool deferred);
    void set_click_delay(bool on, int32_t milliseconds);
    void set_single_click(bool on) { single_click = on; }
    void set_notify_press(bool on) { notify_press = on; }
    void set_press_callback(press_callback_type callback) { press_callback = std::move(callback); }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;

    uint8_t refocus_on_disable = 1;
    HCURSOR cursor = nullptr;
    uint8_t erase_pending = 1;
    uint8_t tracking = 0;
    uint8_t hover = 0;
    uint8_t pressed = 0;
    uint8_t mouse_down = 0;
    uint8_t press_reported = 0;
    COLORREF back_color = CLR_INVALID;
    COLORREF disabled_back_color = CLR_INVALID;
    COLORREF text_colors[5] = {0, 0, 0, 0, 0};
    COLORREF shadow_color = CLR_INVALID;
    UINT text_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    RECT client = {};
    RECT text_margins = {};
    gv2::shared_image_list images;
    gv2::shared_png_list png_images;
    std::shared_ptr<tip_window> tooltip;
    gr1::tstring caption;
    gr1::tstring tip;
    bool notify_press = false;
    bool single_click = false;
    bool delayed_click = false;
    int32_t click_delay = 0;
    press_callback_type press_callback;

protected:
    // The image and text colour index for a drawing state.
    virtual int32_t state_index(UINT itemState) const;
    void draw_image(HDC dc, int32_t index);
    void draw_caption(HDC dc, int32_t index);
    void send_click(WORD code);
    void show_tip();
    void hide_tip();
    void report_press(bool down);

    DECLARE_MESSAGE_MAP()
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseHoverMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeaveMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCaptureChangedMessage(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursorMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimerMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgndMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnChangeUiStateMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroyMessage(WPARAM wParam, LPARAM lParam);
    HBRUSH CtlColor(CDC* dc, UINT type);
    // Shared by the click handlers: a click at once, or after the delay.
    void click_or_delay(LPARAM lParam, bool wasDown);
};

// A check box drawn from the strip: unchecked, checked or indeterminate; a click toggles it.
class button_check : public button_bitmap {
public:
    int32_t check_state = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int32_t state_index(UINT itemState) const override;
    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonDblClkMessage(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam) override;
};

}  // namespace Morv::vumo
