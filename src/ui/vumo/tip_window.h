// A topmost popup that shows a short text, possibly of several lines, near a tool window:
// after a delay, for a limited time, below the cursor and inside the monitor's work area.
// It hides when the cursor leaves the tool, when it loses the focus or when it is clicked,
// and passes clicks and wheel turns on to the windows beneath it.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "ui/gr1/tstring.h"

namespace Morv::vumo {

class tip_window : public CWnd {
public:
    tip_window();
    ~tip_window() override;

    // Creates the popup, owned by the tool window.
    virtual bool create(CWnd* owner);
    // The tool rectangle and the point in the owner's client coordinates; with an empty
    // rectangle the tip shows at the point. With cursorRelative the point (plus the cursor
    // offset) places the tip, else the tool's top-left corner.
    virtual bool show_for(const RECT& tool, POINT point, int32_t delay, int32_t duration, bool centre,
                          bool cursorRelative);
    // Fails without text, with a show pending or while visible.
    virtual bool show_at(POINT point, int32_t delay, int32_t duration, bool centre);
    // Measures the text and places window_rc at the point, inside the work area.
    virtual void layout(POINT point, bool centre);

    void set_text(const gr1::tstring& text, bool split);
    void set_colors(COLORREF back, COLORREF text, COLORREF border, bool repaint);
    void set_margin(int32_t horizontal, int32_t vertical);
    void hide();
    // Paints the tip into a device context.
    void paint(CDC& dc);

    CWnd* owner = nullptr;
    int32_t show_timer = 0;
    uint8_t centre = 0;
    uint8_t capture = 1;
    uint8_t forward = 1;
    std::vector<int32_t> tab_stops{32};
    COLORREF back_color;
    COLORREF text_color;
    COLORREF border_color;
    RECT client = {};
    RECT window_rc = {};
    RECT tool_rc = {};
    POINT cursor_offset = {0, 20};
    POINT point = {};
    POINT margin = {};
    uint8_t destroy_on_hide = 0;
    uint8_t hide_on_click = 1;
    gr1::tstring text;
    std::vector<gr1::tstring> lines;

    // The font every tip draws with, while any tip window exists.
    static HFONT shared_font();

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCTW create);
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT flags, CPoint position);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnClick(UINT message, WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWheel(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void split_lines();
    void show_now();
    void reset_for_hide();

    // Whether this window's creation was counted among the live tips; a refused creation is
    // destroyed again without having been counted.
    bool counted_ = false;
};

}  // namespace Morv::vumo
