// The framework's windows: the application object, CWnd with message maps and reflection,
// dialogs with data exchange, the standard controls, and the GDI wrappers. Written over the
// Win32 surface only.
#pragma once

#include "afx.h"
#include "commctrl.h"

// Routes Win32 messages to C++ member functions and wraps windows, controls and drawing objects
// around their handles. The map macros build a table for a class and link it to the table of its
// base; an entry holds a small function that casts the target, unpacks wParam and lParam and calls
// the handler. The stock handlers of CWnd call Default, which hands the current message to the
// window's own procedure. Dialog data travels in either direction through DoDataExchange, which is
// given a CDataExchange. The thin wrappers pass m_hWnd, m_hDC or m_hObject on unchecked, so the
// handle must be set first.
class CWnd;
class CDC;
class CDataExchange;

// ---- Geometry values ----

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    // The halves are read as signed 16-bit numbers, so a position left of or above the origin
    // stays negative: a low half of 0xFFFF gives x = -1. Explicit, so that a stray integer does
    // not turn into a point.
    explicit CPoint(LPARAM lParam) : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)} {}
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Right and bottom lie just outside the rectangle. Point (10, 20) with size (30, 40) gives
    // {10, 20, 40, 60}, and Width is 30 again.
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // The leading :: is needed here and in the methods below, because the bare name would find the
    // member itself.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    // All four edges move inward, so the size shrinks by twice the amount: a width of 100 with dx
    // 5 becomes 90.
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    // Moves by the difference to the present corner, which keeps the size. With left at 10, a move
    // to x = 25 is an offset of 15.
    void MoveToXY(int x, int y) { ::OffsetRect(this, x - left, y - top); }
    // Points at this object itself, so a Win32 function that fills a RECT writes straight into the
    // CRect.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// ---- Message maps ----

class CCmdTarget;
// The common shape of the handlers in a table, whatever arguments the member function takes. The
// macros' lambdas capture nothing, which is what lets them convert to this plain pointer.
typedef LRESULT (*AFX_PMSG_THUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;  // notification code for WM_COMMAND entries
    UINT nID;
    // The macros below store the same value here as in nID, so an entry they build covers a single
    // id.
    UINT nLastID;
    // Null in the entry added by END_MESSAGE_MAP. The table carries no length, so that entry marks
    // its end.
    AFX_PMSG_THUNK handler;
};

struct AFX_MSGMAP {
    // A function and not a map pointer, because the base's map is a static inside its getter and
    // may belong to another source file.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected notifications reach the control itself under these message numbers.
#define WM_REFLECT_BASE 0xBC00
// The framework's idle message that updates command user interfaces (windows swallow it).
#define WM_IDLEUPDATECMDUI 0x0363
// The framework's help command.
#define ID_HELP 0xE146

// Leaves the class body in protected access, so public members after it need a label.
// GetMessageMap is virtual, so a lookup through a base pointer starts at the map of the object's
// real class.
#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function and a table that END_MESSAGE_MAP must close. The entry macros bring their own
// commas. ThisClass gives the entries' lambdas a type to cast to. Name the nearest base that has a
// map as baseClass, since a class left out of the chain has its handlers passed over.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                           \
        using ThisClass [[maybe_unused]] = theClass;                                   \
        typedef baseClass TheBaseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Both the table and the map are statics of the getter, so the returned pointer stays good after
// the call.
#define END_MESSAGE_MAP()                                                                   \
    {0, 0, 0, 0, nullptr}};                                                                 \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                     \
    }

// The cast is unchecked, so a map may serve only objects of its own class or of classes derived
// from it. A comma in body must stand inside parentheses, or the preprocessor splits the argument
// there.
#define AFX_THUNK_(body) [](CCmdTarget* t_, WPARAM wParam, LPARAM lParam) -> LRESULT { \
    (void)wParam;                                                                       \
    (void)lParam;                                                                       \
    ThisClass* self = static_cast<ThisClass*>(t_);                                      \
    body                                                                                \
}
#define ON_MESSAGE(message, memberFxn) {message, 0, 0, 0, AFX_THUNK_(return self->memberFxn(wParam, lParam);)},
// The stored code is 0, and BN_CLICKED is 0 as well, so ON_COMMAND and ON_BN_CLICKED for the same
// id build entries with the same key. Use one of them for an id.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (id), (id), AFX_THUNK_(self->memberFxn(); return 0;)},
#define ON_CONTROL(code, id, memberFxn) {WM_COMMAND, (code), (id), (id), AFX_THUNK_(self->memberFxn(); return 0;)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// The id stays 0 because the notification comes to the control itself, which needs no id to tell
// it from others. The answer is 1 whatever the handler does.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (code), 0, 0, AFX_THUNK_(self->memberFxn(); return 1;)},
// TRUE from the handler becomes 1, the same answer as the plain form gives, and FALSE becomes 2.
// Neither is 0, so a handler that declined still differs from a zero result.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (code), 0, 0, AFX_THUNK_(return self->memberFxn() ? 1 : 2;)},
// Here wParam is the device context and lParam the control type itself. ON_WM_CTLCOLOR instead
// expects lParam to point to an AFX_CTLCOLOR, so a sender must not mix the two layouts.
#define ON_WM_CTLCOLOR_REFLECT()                                                                        \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AFX_THUNK_(                                               \
         return reinterpret_cast<LRESULT>(self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), \
                                                         static_cast<UINT>(lParam)));)},
#define ON_WM_DRAWITEM_REFLECT() \
    {WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, AFX_THUNK_(self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return 1;)},
// The handler's value becomes the message result: 0 lets the creation go on and -1 makes it fail.
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, AFX_THUNK_(return self->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_THUNK_(self->OnDestroy(); return 0;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_THUNK_(self->OnClose(); return 0;)},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_THUNK_(self->OnPaint(); return 0;)},
// A nonzero result tells the system that the background is done. A handler that paints everything
// in OnPaint can return TRUE without drawing, which avoids flicker.
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, 0, AFX_THUNK_(return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_THUNK_(self->OnTimer(static_cast<UINT_PTR>(wParam)); return 0;)},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, 0, AFX_THUNK_(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, 0, AFX_THUNK_(self->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)},
// The structure behind lParam must be filled before the message is sent. The system does not
// delete the returned brush, so it has to outlive the handler and stay with its owner.
#define ON_WM_CTLCOLOR()                                                                               \
    {WM_CTLCOLOR, 0, 0, 0, AFX_THUNK_(                                                                 \
         auto* info = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);                                   \
         return reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(info->hDC),                 \
                                                           CWnd::FromHandle(info->hWnd), info->nCtlType));)},
// The new client size is packed in lParam, width in the low half: 0x00C80140 gives 320 by 200.
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, 0, AFX_THUNK_(self->OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, AFX_THUNK_(self->OnEnable(static_cast<BOOL>(wParam)); return 0;)},
#define ON_WM_SHOWWINDOW() \
    {WM_SHOWWINDOW, 0, 0, 0, AFX_THUNK_(self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;)},
// The window passed is the one that loses the focus. In ON_WM_KILLFOCUS it is the one that gains
// it.
#define ON_WM_SETFOCUS() \
    {WM_SETFOCUS, 0, 0, 0, AFX_THUNK_(self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)},
#define ON_WM_KILLFOCUS() \
    {WM_KILLFOCUS, 0, 0, 0, AFX_THUNK_(self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)},
#define ON_WM_MOUSEMOVE() \
    {WM_MOUSEMOVE, 0, 0, 0, AFX_THUNK_(self->OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
#define ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, 0, 0, AFX_THUNK_(self->OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
#define ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, 0, 0, AFX_THUNK_(self->OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
#define ON_WM_LBUTTONDBLCLK() \
    {WM_LBUTTONDBLCLK, 0, 0, 0, AFX_THUNK_(self->OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
#define ON_WM_RBUTTONDOWN() \
    {WM_RBUTTONDOWN, 0, 0, 0, AFX_THUNK_(self->OnRButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
// Arrives only after TrackMouseEvent has asked for it, and a request is used up by the message. A
// handler that wants the next leave must ask again.
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, AFX_THUNK_(self->OnMouseLeave(); return 0;)},
#define ON_WM_MOUSEHOVER() \
    {WM_MOUSEHOVER, 0, 0, 0, AFX_THUNK_(self->OnMouseHover(static_cast<UINT>(wParam), CPoint(lParam)); return 0;)},
// The low word of lParam is the hit-test code and the high word is the mouse message behind the
// request. Returning TRUE keeps the cursor the handler has set.
#define ON_WM_SETCURSOR()                                                                                       \
    {WM_SETCURSOR, 0, 0, 0, AFX_THUNK_(return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), \
                                                                LOWORD(lParam), HIWORD(lParam));)},
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, AFX_THUNK_(return static_cast<LRESULT>(self->OnGetDlgCode());)},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, AFX_THUNK_(return self->OnHelpInfo(reinterpret_cast<void*>(lParam));)},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM, 0, 0, 0, AFX_THUNK_(self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return 1;)},
// The handler answers by writing the item's size into the structure, and the 1 returned says that
// it was handled.
#define ON_WM_MEASUREITEM() \
    {WM_MEASUREITEM, 0, 0, 0, AFX_THUNK_(self->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return 1;)},

// WM_CTLCOLOR handlers get the three values of the WM_CTLCOLORxxx messages.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};
// These codes run in the order of the WM_CTLCOLORxxx messages, so a code is the message minus
// WM_CTLCOLORMSGBOX. For a static control that is 0x0138 - 0x0132 = 6.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    // Call this one to get the map of the object's real class. The static getter above gives the
    // map of the class it is named with.
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Finds the handler for a message (and, for WM_COMMAND, its code and id) in the map
    // of this class and its bases.
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

// ---- GDI wrappers ----

class CGdiObject : public CObject {
public:
    HGDIOBJ m_hObject = nullptr;
    // The wrapper owns its handle. Select the object out of its device context before the wrapper
    // goes away, because GDI objects must not be deleted while selected.
    ~CGdiObject() override { DeleteObject(); }
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return this != nullptr ? m_hObject : nullptr; }
    // Overwrites the stored handle without freeing it, so attach to an empty wrapper. From here on
    // the destructor takes care of the new handle.
    BOOL Attach(HGDIOBJ object) {
        m_hObject = object;
        return object != nullptr;
    }
    // Clears the member first, so the destructor leaves the handle alone and the caller has to
    // delete it.
    HGDIOBJ Detach() {
        HGDIOBJ h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject();
    int GetObject(int size, LPVOID buffer) const { return ::GetObjectW(m_hObject, size, buffer); }
};

class CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
    BOOL CreateFontIndirect(const LOGFONTW* font);
    BOOL CreatePointFont(int pointSize10, LPCWSTR face, CDC* dc = nullptr);
    int GetLogFont(LOGFONTW* font) { return GetObject(sizeof(LOGFONTW), font); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // A constructor cannot report failure, so test GetSafeHandle for null where the brush matters.
    // The same holds for the CPen constructor.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCWSTR name);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) { return GetObject(sizeof(BITMAP), bitmap); }
};

class CDC : public CObject {
public:
    HDC m_hDC = nullptr;
    CDC() = default;
    ~CDC() override;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return this != nullptr ? m_hDC : nullptr; }
    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc) {
        m_hDC = dc;
        return dc != nullptr;
    }
    HDC Detach() {
        HDC h = m_hDC;
        m_hDC = nullptr;
        return h;
    }
    // A null dc asks for a context that matches the screen. A new memory context has a bitmap of
    // one pixel, so select a real one before drawing.
    BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr)); }
    // Detach runs first, so the wrapper no longer holds the handle when the context is destroyed.
    BOOL DeleteDC() { return ::DeleteDC(Detach()); }

    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CBrush* SelectObject(CBrush* brush);
    CPen* SelectObject(CPen* pen);
    // Gives back the object that was selected before. Keep it and select it again before deleting
    // the new one.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int index);
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    BOOL GetTextMetrics(LPTEXTMETRICW metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
    CSize GetTextExtent(LPCWSTR text, int length) const;
    // Measures the stored length, so the text is not cut at an embedded zero.
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    CSize GetTabbedTextExtent(LPCWSTR text, int length, int tabCount, const INT* tabStops) const;
    // A length of -1 means zero-terminated text. With DT_CALCRECT nothing is drawn and rect is
    // changed to the size needed, which is why it is not const.
    int DrawText(LPCWSTR text, int length, LPRECT rect, UINT format) { return ::DrawTextW(m_hDC, text, length, rect, format); }
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    BOOL TextOut(int x, int y, LPCWSTR text, int length) { return ::TextOutW(m_hDC, x, y, text, length); }
    CSize TabbedTextOut(int x, int y, LPCWSTR text, int length, int tabCount, const INT* tabStops, int origin);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // The brush must not be null, as its handle is read here. The right and bottom edges are left
    // out: {0, 0, 10, 10} fills 100 pixels.
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject)); }
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    // The source is dereferenced for every raster operation, so it must not be null even for one
    // that ignores source pixels, such as PATCOPY.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, width, height, source->m_hDC, sx, sy, rop);
    }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number that SaveDC returned, or -1 for the latest saved state. States saved after
    // that one are dropped.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
};

class CPaintDC : public CDC {
public:
    // For use in a WM_PAINT handler. Elsewhere draw through a CClientDC.
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    // The handle is kept rather than the CWnd pointer, so the destructor can name the window
    // without using the CWnd object.
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* window) : CClientDC(window) {}
};

// ---- Windows ----

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = nullptr;

    CWnd() = default;
    ~CWnd() override;
    // The places of SetWindowPos: top, bottom, topmost and not topmost.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    // Two objects with one handle would both stand for the same window, so copying is barred.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return this != nullptr ? m_hWnd : nullptr; }
    HWND GetSafeHwnd() const { return this != nullptr ? m_hWnd : nullptr; }
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window);
    BOOL Attach(HWND window);
    HWND Detach();
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    // As in CreateWindowExW, one parameter serves as the id of a child window or the menu of any
    // other window. The overload below takes the id as a number instead.
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow() {}
    // Does nothing here, so a class whose objects live on the heap and should go with their window
    // can override it to delete the object.
    virtual void PostNcDestroy() {}
    // The structure comes by reference, so an override can change the style, class or size before
    // the window is made.
    virtual BOOL PreCreateWindow(CREATESTRUCTW&) { return TRUE; }
    // Lets the current message go on to the window's own procedure.
    LRESULT Default();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    // Returns before the message is handled, so lParam must not point to a local variable.
    // SendMessage waits for the answer and has no such limit.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }

    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    // A null font sends 0, which puts the control back on the system font. The window does not
    // take over the font, so the CFont must live as long as it is in use.
    void SetFont(CFont* font, BOOL redraw = TRUE) {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr), redraw);
    }
    CFont* GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
    }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // Gives the owner alone. GetParent answers with the parent for a child window but with the
    // owner for a popup.
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    // Follows parent links and not owner links, so from a control in an owned dialog it stops at
    // the dialog.
    CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    // The result says whether the window was visible before, not whether the call worked.
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    // The result is nonzero if the window was disabled before, so it can be used to restore the
    // old state.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    // These are screen coordinates, whereas GetClientRect gives left and top as 0. Convert them
    // with the parent's ScreenToClient before using them to move a child window.
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
        // Win32 wants a size here, so the edges are turned into one: {10, 20, 110, 70} becomes
        // position (10, 20) and size 100 by 50.
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
        // Only the handle of insertAfter is read, which is why wndTop and its fellows work without
        // being real windows. Null means the top place, so pass SWP_NOZORDER to keep the present
        // order.
        return ::SetWindowPos(m_hWnd, insertAfter == nullptr ? nullptr : insertAfter->m_hWnd, x, y, cx, cy, flags);
    }
    // GetWindowLongW gives a signed value. The cast keeps the bits, so WS_POPUP, the top bit, can
    // be tested like the rest.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // The null rectangle stands for the whole client area. This only marks it for painting;
    // WM_PAINT comes later, or at once through UpdateWindow.
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // With the default flags the window is erased and painted before the call returns.
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }
    // Without proc the timer arrives as WM_TIMER with this id. Setting an id that is already
    // running replaces that timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    HICON SetIcon(HICON icon, BOOL big) {
        // The answer is the icon used before. Neither icon passes to the window, so their owner
        // must keep the new one alive and free the old one if needed.
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Serves both directions, so an override lists its DDX_ calls once and lets them look at the
    // flag in the exchange object.
    virtual void DoDataExchange(CDataExchange*) {}

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
    // These handlers ignore their arguments because Default works on the current message. A
    // derived handler that passes changed values to its base therefore changes nothing. They are
    // not virtual: a message reaches a derived version only through an entry in that class's map.
    afx_msg void OnDestroy() { Default(); }
    // The usual processing of WM_CLOSE destroys the window, so a handler that wants to keep it
    // open must return without calling this.
    afx_msg void OnClose() { Default(); }
    // Do not combine this with a CPaintDC in one handler: the first BeginPaint empties the update
    // region, leaving the second nothing to paint.
    afx_msg void OnPaint() { Default(); }
    afx_msg BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    afx_msg void OnTimer(UINT_PTR) { Default(); }
    afx_msg HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    afx_msg void OnSize(UINT, int, int) { Default(); }
    afx_msg void OnEnable(BOOL) { Default(); }
    afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
    afx_msg void OnSetFocus(CWnd*) { Default(); }
    afx_msg void OnKillFocus(CWnd*) { Default(); }
    afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
    afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
    afx_msg void OnMouseLeave() { Default(); }
    afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
    afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    // A dialog asks this way which keys a control wants for itself. An override would normally add
    // DLGC_ flags to this answer, so that the control's own wishes remain.
    afx_msg UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
    afx_msg BOOL OnHelpInfo(void*) { return static_cast<BOOL>(Default()); }
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
    afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }

public:
    WNDPROC m_pfnSuper = nullptr;

private:
    // Stores a value without attaching to a window, for the SetWindowPos places above. Private, so
    // that other code cannot make a CWnd that merely carries a handle.
    explicit CWnd(HWND special) : m_hWnd(special) {}
    // Win32 needs a free function as window procedure, so friendship is what lets it reach the
    // private members.
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    const MSG* m_currentMsg = nullptr;
};

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the next window this thread creates belong to the object (as the framework's
// creation hook does).
void AfxHookWindowCreate(CWnd* window);
BOOL AfxUnhookWindowCreate();

// ---- Data exchange ----

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    // TRUE moves values from the controls into the variables, and FALSE from the variables to the
    // controls.
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND PrepareCtrl(int id);
    void Fail();
};
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
// The position of a scroll bar control.
void DDX_Scroll(CDataExchange* dx, int id, int& value);

// ---- Dialogs ----

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr);
    BOOL InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);
    // Two zeros mean the next control in tab order; a nonzero wParam would go back to the previous
    // one.
    void NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    // The 1 says that wParam is a window handle and not a direction. The dialog also moves the
    // default button border, which a bare SetFocus would not do.
    void GotoDlgCtrl(CWnd* control) { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1); }
    void SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
    // The low word is the button's id and the high word is DC_HASDEFID. The result is 0 when there
    // is no default button, so test it before using the id.
    DWORD GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }
    // Converts dialog units to pixels in place. With base units of 6 by 13, {0, 0, 40, 16} becomes
    // {0, 0, 60, 26}, from 40 * 6 / 4 and 16 * 13 / 8.
    BOOL MapDialogRect(LPRECT rect) const { return ::MapDialogRect(m_hWnd, rect); }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    LPCWSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    // The class declares no destructor that would free the template, so the memory stays with
    // whoever supplied it.
    LPCDLGTEMPLATEW m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    int m_nModalResult = -1;
    bool m_bContinueModal = false;
};

// ---- Controls ----

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // A set of bits: the check state sits in the lowest two, with pushed and focus bits above.
    // Mask the result before comparing it, or use GetCheck.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(highlight)); }
    // The low 16 bits hold the styles of the control class, and the WS_ bits lie above. A style of
    // 0x50010003 gives 3, BS_AUTOCHECKBOX.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        // Answers with the bitmap shown before. The button owns neither of them, so the caller
        // deletes each once it is no longer shown.
        return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    // Draws nothing by default, so a class for owner-drawn buttons has to override it.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Without a selection the text goes in at the caret. By default the user cannot undo the
    // change.
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    // Limits what the user can enter. Text set by SetWindowText may still be longer.
    void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
    void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(max)); }
    // A character of 0 makes the control show its text openly again.
    void SetPasswordChar(WCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    WCHAR GetPasswordChar() const { return static_cast<WCHAR>(SendMessage(EM_GETPASSWORDCHAR)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    // Has an effect in multiline controls only. A null rect brings back the default area.
    void SetRect(LPCRECT rect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void GetRect(LPRECT rect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void SetMargins(UINT left, UINT right) {
        // Both flags must be given for both halves to count. Margins 4 and 6 are packed as
        // 0x00060004, the left one in the low half.
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
    }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id is meant for labels that nobody looks up. Pass an id of its own if GetDlgItem
    // has to find the control.
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Hides the two-argument SetIcon of CWnd. That one sets the icon of the window itself, this
    // one the picture in the control.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
};

// ---- The application ----

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication() { return TRUE; }
    // A program that does its work in a modal dialog here returns FALSE afterwards, so that no
    // message loop starts.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);

    CWnd* m_pMainWnd = nullptr;
    LPCWSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nExitCode = 0;
};

// The module state: the instance and resource handles of the module the framework serves.
struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle;
    // Kept apart from the instance handle so that strings and dialogs can come from another
    // module, such as a language library.
    HINSTANCE m_hCurrentResourceHandle;
};
AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();
// Evaluates its argument and switches nothing, so the resource handle in force before it stays in
// force after it.
#define AFX_MANAGE_STATE(state) ((void)(state))

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
// The framework's entry: InitInstance, then Run while it answers TRUE; the result of
// ExitInstance is the process exit code.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
// Passes a message through PreTranslateMessage of the windows from its target up to its
// top-level window.
BOOL AfxPreTranslateMessage(MSG* msg);
