// Dialogs without a dialog resource: controls are added one by one and DoModal builds the
// dialog template in local memory. Ordinary controls become child windows when the dialog
// window is created; only controls added as subclassed go into the template itself.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <vector>

namespace Morv {

// One control of a CDynDialogEx.
class CDynDialogItemEx : public CWnd {
public:
    CDynDialogItemEx() = default;

    // The type code of a class name (exact match), 0 outside the table; and back.
    static uint32_t typeOfClassName(const char16_t* className);
    static const char16_t* classNameOfType(uint32_t type);

    // Creates the control in the dialog; a control of type 0 is skipped and counts as created.
    bool create(CWnd* parent);
    // Writes the item's template at the next 4-byte boundary from position; answers the
    // position behind it.
    size_t writeTemplate(uint8_t* base, size_t position) const;
    // Gives the control the font and redraws it.
    void setFont(CFont* font);
    // Whether the data pointer is the control's window object rather than a variable.
    bool dataIsWindow() const;
    void DoDataExchange(CDataExchange* dx) override;

    CString className;
    uint32_t type = 0;
    uint32_t id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect = {};
    CString caption;
    // The variable exchanged with the control: int for radio buttons, check boxes, scroll
    // bars and trackbars; CString for edits and statics; CTime for a time picker
    // (DTS_TIMEFORMAT), COleDateTime for a date picker and a month calendar. For other
    // controls the window object that becomes the control.
    void* data = nullptr;
    bool subclassed = false;
};

class CDynDialogEx : public CDialog {
public:
    explicit CDynDialogEx(CWnd* parent = nullptr);
    ~CDynDialogEx() override;

    // Each answers the control's id; id 0 takes the next automatic id (from 1024). Without a
    // rectangle the control goes at the current row, which advances by 12 in every case.
    virtual uint32_t addDlgControl(const char16_t* className, const char16_t* caption, DWORD style, DWORD exStyle,
                                   const RECT* rect = nullptr, void* data = nullptr, uint32_t id = 0);
    virtual uint32_t addDlgControlByType(uint32_t type, const char16_t* caption, DWORD style, DWORD exStyle,
                                         const RECT* rect = nullptr, void* data = nullptr, uint32_t id = 0);
    virtual uint32_t addSubclassedDlgControl(const char16_t* className, const char16_t* caption, DWORD style,
                                             DWORD exStyle, const RECT* rect = nullptr, uint32_t id = 0);
    // Grows the dialog's bounds to take in the rectangle.
    void setDlgRectangle(const RECT& rect);

    // The dialog's result; -1 when the template memory cannot be had. A modeless dialog
    // answers whether its window was created.
    INT_PTR DoModal() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CWnd* parent;
    CString caption;
    CFont* font = nullptr;
    bool ownsFont = false;
    uint16_t pointSize = 0;
    int32_t row = 10;
    bool addOkCancel = true;
    bool modeless = false;
    DWORD templateStyle = 0x10C80040;
    DWORD templateExStyle = WS_EX_DLGMODALFRAME;
    uint16_t itemCount = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    std::vector<CDynDialogItemEx*> items;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCTW create);
    afx_msg BOOL OnHelpInfo(void* info);

private:
    uint32_t addItem(const char16_t* className, uint32_t type, const char16_t* caption, DWORD style, DWORD exStyle,
                     const RECT& rect, void* data, uint32_t id, bool subclassed);
};

// Shows a failure of the dialog builder; the alert dialog puts itself here, the default
// shows a plain message box.
extern void (*dynDialogFailureAlert)(const char16_t* message);

}  // namespace Morv
