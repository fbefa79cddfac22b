// The program's only message box: a modal dialog built in memory that shows a standard
// message icon, a bold message, an optional detail text and up to three buttons, laid out to
// fit the texts, with options for a check box, an edit field, an auto-close timer, a
// countdown that holds one button disabled, a topmost window and a hook around the modal loop.
//
// Results: 0, 1 and 2 for the buttons, alertAutoClosed when the auto-close timer fired, 1 for
// Esc, the close box and any other cancel, 2 when a hook refused the dialog, -1 when the
// dialog template could not be built.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <memory>

#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Time.h"
#include "ui/gr1/dialog_items.h"
#include "ui/gr1/dialog_template.h"

namespace Morv {

// The icons of the alert, by kind.
enum AlertIconKind : int32_t {
    alertIconInformation = 0,
    alertIconQuestion = 1,
    alertIconWarning = 2,
    alertIconError = 3,
    alertIconShield = 4,
    alertIconApplication = 5,
    alertIconWindowsLogo = 6,
};

constexpr int alertAutoClosed = 3;

// A button that stays disabled, counting the seconds on its text, before it can be pressed.
struct AlertCountdown {
    int32_t buttonIndex = 0;  // 0, 1 or 2; any other value means 0
    uint32_t seconds = 0;
    bool closeDisabled = false;  // also no close box, Enter or Esc until the countdown ends
};

// A check box below the buttons; checked is read at the start and written on every click.
struct AlertCheckBox {
    Q7String text;
    bool checked = false;
};

// An edit field above the buttons; result receives its text when the dialog closes.
struct AlertEdit {
    DWORD style = 0;
    DWORD exStyle = 0;
    uint32_t textLimit = 0;  // 0: no limit
    bool keyboard = false;   // with the screen keyboard when its library is present
    Q7String text;
    Q7String result;
};

class AlertDlg;

// Called around the modal loop of an alert.
class AlertHook {
public:
    virtual ~AlertHook();
    // Whether to show the dialog at all.
    virtual bool before(AlertDlg& dialog) = 0;
    // After the dialog has closed.
    virtual void after(AlertDlg& dialog) = 0;
};

class AlertDlg : public CDynDialogEx {
public:
    // Control ids.
    enum : int {
        idMessage = 100,
        idDetail = 101,
        idIcon = 102,
        idButton1 = 103,
        idButton2 = 104,
        idButton3 = 105,
        idCheckBox = 106,
        idEdit = 107,
    };
    static constexpr UINT_PTR autoCloseTimer = 100;
    static constexpr UINT_PTR countdownTimer = 101;
    // Posted to itself by a click in the client area, to move the dialog with the mouse.
    static constexpr UINT dragMessage = WM_USER + 100;
    static constexpr COLORREF separatorColour = 0x767676;

    // Empty texts of buttons 2 and 3 mean that there are no such buttons.
    AlertDlg(HWND parent, const Q7String& title, const Q7String& message, const Q7String& detail, int32_t iconKind,
             const Q7String& button1, const Q7String& button2, const Q7String& button3, int32_t defaultButton,
             uint32_t autoCloseMs);
    ~AlertDlg() override;

    // Builds the dialog with the options given (null for none) and runs it.
    static int run(AlertHook* hook, HWND parent, const Q7String& title, const Q7String& message,
                   const Q7String& detail, int32_t iconKind, const Q7String& button1, const Q7String& button2,
                   const Q7String& button3, int32_t defaultButton, uint32_t autoCloseMs, AlertCheckBox* checkBox,
                   bool topmost, const AlertCountdown* countdown, bool cancelDisabled, AlertEdit* edit);

    void setTopmost(bool topmost) { m_topmost = topmost; }
    void setCancelDisabled(bool disabled) { m_cancelDisabled = disabled; }
    void setCountdown(int32_t buttonIndex, uint32_t seconds, bool closeDisabled);
    void addCheckBox(AlertCheckBox* record);
    void addEdit(AlertEdit* record);

    // The standard icon id shown for a kind.
    static int32_t iconIdForKind(int32_t iconKind);
    // The size a text needs in the dialog: minWidth for a short one-line text, its own width
    // plus 20 up to maxWidth, else wrapped within maxWidth. An empty text needs (0, 0).
    static SIZE measureAlertText(CDC* dc, const Q7String& text, int32_t minWidth, int32_t maxWidth);

    const Q7Time& shownAt() const { return m_shownAt; }
    // The dialog's items, bound to its window while the window exists.
    const gr1::dialog_items& dialogItems() const { return m_items; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCTW create);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSysCommand(UINT command, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg LRESULT OnDrag(WPARAM wParam, LPARAM lParam);
    afx_msg void OnButton1();
    afx_msg void OnButton2();
    afx_msg void OnButton3();
    afx_msg void OnCheckBox();

private:
    bool hasButton(int id) const;
    void layout();

    HWND m_parent;
    bool m_topmost = false;
    AlertCheckBox* m_checkBox = nullptr;
    AlertEdit* m_edit = nullptr;
    Q7String m_title;
    Q7String m_message;
    Q7String m_detail;
    Q7String m_buttons[3];
    int32_t m_iconKind;
    Q7Time m_shownAt;
    int32_t m_defaultButton;
    uint32_t m_autoCloseMs;
    int32_t m_cancelResult = 1;
    int32_t m_countdownButton = -1;
    uint32_t m_countdownSeconds = 0;
    uint32_t m_countdownElapsed = 0;
    bool m_countdownCloseDisabled = false;
    Q7String m_countdownText;
    bool m_systemMenuRemoved = false;
    bool m_cancelDisabled = false;
    CFont m_dialogFont;
    CFont m_messageFont;
    CFont m_detailFont;
    CFont m_buttonFont;
    gr1::dialog_items m_items;
    std::shared_ptr<CEdit> m_keyboardEdit;
};

// AlertDlg::run with the parent in the place the program's callers pass it.
int showAlert(AlertHook* hook, const Q7String& title, const Q7String& message, const Q7String& detail,
              int32_t iconKind, const Q7String& button1, const Q7String& button2, const Q7String& button3,
              int32_t defaultButton, uint32_t autoCloseMs, HWND parent, AlertCheckBox* checkBox, bool topmost,
              const AlertCountdown* countdown, bool cancelDisabled, AlertEdit* edit);

}  // namespace Morv
