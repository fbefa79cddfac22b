// An edit control that carries small image buttons inside its client area, right-aligned.
// The buttons show while the mouse is over a writable edit; while they show, the text area
// is narrowed so the text never runs under them. A derived class says which buttons it
// wants and what a click does.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/vumo/button_bitmap.h"

namespace Morv::vumo {

class edit_button : public CEdit {
public:
    typedef vumo::button_desc button_desc;

    edit_button() = default;
    ~edit_button() override;

    // Creates the edit window (a password edit clips its children, any other becomes
    // multi-line) and its buttons.
    bool create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Appends the buttons wanted; alignment 0 top, 2 bottom, anything else centred.
    virtual bool create_buttons(std::vector<button_desc>& descriptions, int32_t& alignment) = 0;
    // A left click of a button with a key of 0 or more.
    virtual void on_button_click(int32_t key) = 0;
    // Presses and releases of buttons that report them.
    virtual void on_button_press(HWND button, int32_t key, bool pressed);
    // Applies a text area: EM_SETRECT for multi-line edits, else the margins it leaves.
    virtual LRESULT set_text_rect(const RECT& rect);
    virtual std::shared_ptr<button_bitmap> find_button(int32_t key);

    void PreSubclassWindow() override;
    // Passes every message on; while the repaint switch is on, input repaints the field first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    uint8_t subclassed = 1;
    uint8_t password = 0;
    uint8_t multiline = 0;
    RECT client_rc = {};
    RECT free_rc = {};
    RECT margins = {2, 1, 0, 0};
    int32_t align = 1;
    std::vector<std::shared_ptr<button_bitmap>> buttons;
    std::map<int32_t, std::shared_ptr<button_bitmap>> button_map;
    int32_t hover_timer = 0;

protected:
    void init_control();
    // The client rectangle inset by all four margins, or by the left and top ones only.
    RECT inset_all(const RECT& rect) const;
    RECT inset_left_top(const RECT& rect) const;
    int32_t button_top(int32_t height) const;

    DECLARE_MESSAGE_MAP()
    LRESULT OnDestroyMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEnableMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimerMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFontMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetReadOnlyMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnHideBalloonTipMessage(WPARAM wParam, LPARAM lParam);
};

}  // namespace Morv::vumo
