// The framework's windows: handle maps, the creation hook and window procedure, message
// maps with reflection, dialogs and their modal loop, data exchange, controls, the
// application object.
#include <map>
#include <mutex>
#include <vector>

#include "afxwin.h"

// ---- Run-time classes and message maps of the framework's own classes ----

CRuntimeClass* CCmdTarget::GetThisClass() {
    // The base class is named by a function rather than by a pointer to its record, so the records
    // do not depend on the order in which they are set up.
    static CRuntimeClass record = {"CCmdTarget", static_cast<int>(sizeof(CCmdTarget)), 0xFFFF, nullptr, &CObject::GetThisClass};
    return &record;
}
CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return GetThisClass(); }

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    // The entry with a null handler ends the table. FindEntry stops only there, so even an empty
    // map needs one, and the null base function in the map ends the walk up the classes.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived class's map first and then each base's, and the first match wins, so a
// derived entry hides a base entry for the same message. The code counts only for commands and
// reflected commands, the id only for plain commands.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->handler != nullptr; ++e) {
            if (e->nMessage != message) continue;
            if (message == WM_COMMAND || message == WM_REFLECT_BASE + WM_COMMAND) {
                if (e->nCode != code) continue;
                // A reflected command is looked up in the map of the control that sent it, so no
                // id has to be matched there; OnChildNotify passes 0.
                if (message == WM_COMMAND && (id < e->nID || id > e->nLastID)) continue;
            }
            return e;
        }
    }
    return nullptr;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// ---- Handle maps and the creation hook ----

namespace {

// One lock guards both maps. It is not recursive, so code holding it must not call
// FromHandlePermanent, FromHandle or a CWnd destructor.
struct Maps {
    std::mutex lock;
    std::map<HWND, CWnd*> permanent;
    std::map<HWND, CWnd*> temporary;
};

Maps& maps() {
    // Allocated once and never freed, so window objects destroyed while the process exits can
    // still take the lock.
    static Maps* m = new Maps;
    return *m;
}

// Kept per thread because the creation hook is installed for one thread only; windows created at
// the same time on two threads do not take each other's objects.
thread_local CWnd* windowBeingCreated = nullptr;
thread_local HHOOK creationHook = nullptr;

// Enters the object in the map before swapping the window procedure: AfxWndProc finds its object
// through the map and would hand messages to DefWindowProcW if the entry came later. The lock is
// released before the window is touched.
void subclass(CWnd* wnd, HWND window) {
    {
        std::lock_guard<std::mutex> guard(maps().lock);
        maps().permanent[window] = wnd;
        maps().temporary.erase(window);
    }
    wnd->m_hWnd = window;
    WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // A window that already runs AfxWndProc keeps m_pfnSuper as it is. Saving AfxWndProc there
    // would make DefWindowProc call back into it without end.
    if (old != AfxWndProc) {
        wnd->m_pfnSuper = old;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
}

// Windows calls this hook before the new window gets its first message, so binding the object here
// lets it see the creation messages too.
LRESULT CALLBACK creationHookProc(int code, WPARAM wParam, LPARAM) {
    if (code == HCBT_CREATEWND && windowBeingCreated != nullptr) {
        CWnd* wnd = windowBeingCreated;
        // Cleared first so that only one window takes the object. A dialog's controls are created
        // under the same hook and must not be bound to the dialog's object.
        windowBeingCreated = nullptr;
        subclass(wnd, reinterpret_cast<HWND>(wParam));
    }
    // Zero lets the creation go on; a nonzero answer would cancel it.
    return 0;
}

// Messages reach the object through AfxWndProc before they get here, so FALSE just leaves the rest
// to the system's dialog procedure.
INT_PTR CALLBACK frameworkDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A static inside a function exists from its first use, so an application object that is itself a
// global can register from its constructor whatever the order of initialization.
CWinApp*& currentApp() {
    static CWinApp* app = nullptr;
    return app;
}

HINSTANCE resourceHandle = nullptr;

}  // namespace

// Call it right before creating a window and pair it with AfxUnhookWindowCreate on the same
// thread. A hook already in place is reused, and a second call replaces the waiting object.
void AfxHookWindowCreate(CWnd* window) {
    if (creationHook == nullptr) creationHook = SetWindowsHookExW(WH_CBT, creationHookProc, nullptr, GetCurrentThreadId());
    windowBeingCreated = window;
}

BOOL AfxUnhookWindowCreate() {
    // Read before the pointer is cleared: an object still waiting means that no window was created
    // since the hook was set, and the answer is then FALSE.
    const bool unused = windowBeingCreated != nullptr;
    windowBeingCreated = nullptr;
    if (creationHook != nullptr) {
        UnhookWindowsHookEx(creationHook);
        creationHook = nullptr;
    }
    return unused ? FALSE : TRUE;
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (wnd == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    MSG current{window, message, wParam, lParam, 0, {}};
    // Handlers can send messages that come back here for the same object. If a WM_SIZE handler
    // causes a WM_SETTEXT, restoring the saved pointer afterwards lets Default() in the outer
    // handler still pass on WM_SIZE.
    const MSG* saved = wnd->m_currentMsg;
    wnd->m_currentMsg = &current;
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window is gone: the object lets go of it, then may delete itself.
        {
            std::lock_guard<std::mutex> guard(maps().lock);
            maps().permanent.erase(window);
        }
        // The object has left the map, so whatever still reaches the window must go to its former
        // procedure.
        if (wnd->m_pfnSuper != nullptr) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
        wnd->m_hWnd = nullptr;
        wnd->m_currentMsg = nullptr;
        // PostNcDestroy may delete the object, so wnd must not be used after it. That is why this
        // branch returns at once instead of restoring the saved message.
        wnd->PostNcDestroy();
        return result;
    }
    wnd->m_currentMsg = saved;
    return result;
}

// ---- CWnd ----

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Destroys the window only when the permanent map names this very object, so deleting a temporary
// object leaves its window alone. By now the derived parts are gone and derived handlers no longer
// run; a class that needs its own WM_DESTROY handling must have its window destroyed earlier.
CWnd::~CWnd() {
    if (m_hWnd != nullptr && IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
    // The handle is normally null here, cleared by WM_NCDESTROY. If it is not, the entry is
    // removed only when it is this object's own.
    if (m_hWnd != nullptr) {
        std::lock_guard<std::mutex> guard(maps().lock);
        auto it = maps().permanent.find(m_hWnd);
        if (it != maps().permanent.end() && it->second == this) maps().permanent.erase(it);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    std::lock_guard<std::mutex> guard(maps().lock);
    auto it = maps().permanent.find(window);
    return it == maps().permanent.end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, else a temporary one made on demand and shared by
// later calls for the same window. A later call may delete a temporary object once its window is
// gone, so callers should not keep the pointer.
CWnd* CWnd::FromHandle(HWND window) {
    if (window == nullptr) return nullptr;
    if (CWnd* p = FromHandlePermanent(window)) return p;
    // Dead objects are collected under the lock but deleted after it is released, because the CWnd
    // destructor may take the same lock.
    std::vector<CWnd*> gone;
    CWnd* result = nullptr;
    {
        std::lock_guard<std::mutex> guard(maps().lock);
        auto& temporary = maps().temporary;
        // Temporary objects of windows that are gone are dropped here.
        for (auto it = temporary.begin(); it != temporary.end();) {
            if (!IsWindow(it->first)) {
                // With a null handle the destructor touches neither the window nor the map.
                it->second->m_hWnd = nullptr;
                gone.push_back(it->second);
                it = temporary.erase(it);
            } else {
                ++it;
            }
        }
        // Indexing inserts a null pointer for a window not seen before, which the next test turns
        // into a new object.
        auto& slot = temporary[window];
        if (slot == nullptr) {
            slot = new CWnd;
            slot->m_hWnd = window;
        }
        result = slot;
    }
    for (CWnd* w : gone) delete w;
    return result;
}

// Only registers the object and replaces any earlier entry. The window procedure stays as it is,
// so messages reach the object only if the window already runs AfxWndProc.
BOOL CWnd::Attach(HWND window) {
    if (window == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(maps().lock);
    maps().permanent[window] = this;
    m_hWnd = window;
    return TRUE;
}

// The window lives on, and the destructor will no longer destroy it because the handle is null.
// The window procedure is not put back here; UnsubclassWindow does that first.
HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window != nullptr) {
        std::lock_guard<std::mutex> guard(maps().lock);
        maps().permanent.erase(window);
    }
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // A window that already has a permanent object is refused, so that object does not lose its
    // messages.
    if (window == nullptr || !IsWindow(window) || FromHandlePermanent(window) != nullptr) return FALSE;
    // Set ahead of PreSubclassWindow so that an override can already use the window, although its
    // messages do not arrive here yet.
    m_hWnd = window;
    PreSubclassWindow();
    subclass(this, window);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND control = parent != nullptr ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control != nullptr ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // Has to come before Detach, which clears the handle needed here.
    if (m_pfnSuper != nullptr) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    CREATESTRUCTW cs{param, AfxGetInstanceHandle(), idOrMenu, parent, height, width, y, x,
                     static_cast<LONG>(style), windowName, className, exStyle};
    // PreCreateWindow may change any field, so the creation below reads its values from cs and not
    // from the parameters. A refusal returns before the hook is set.
    if (!PreCreateWindow(cs)) return FALSE;
    AfxHookWindowCreate(this);
    HWND window = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate();
    // Answers from the local handle, not from m_hWnd: when creation fails after the hook has run,
    // WM_NCDESTROY may already have led to the object's deletion. On success the hook has set
    // m_hWnd.
    return window != nullptr ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // Turns corners into a size: a rectangle from (10, 20) to (110, 50) becomes position 10, 20
    // with width 100 and height 30. The id travels in the menu argument, where Windows expects it
    // for child windows.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow() { return m_hWnd != nullptr ? ::DestroyWindow(m_hWnd) : FALSE; }

// Passes on the message being handled with its original parameters, whatever the handler did to
// its own copies. Outside a message there is nothing to pass on and the result is 0.
LRESULT CWnd::Default() {
    if (m_currentMsg == nullptr) return 0;
    return DefWindowProc(m_currentMsg->message, m_currentMsg->wParam, m_currentMsg->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed window keeps its built-in behaviour through the procedure it had before.
    if (m_pfnSuper != nullptr) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Runs on the control when its parent receives a notification from it, and looks in the control's
// own map under the reflected message number. TRUE means the parent need not handle it; FALSE
// passes it back to the parent.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_REFLECT_BASE + message, code, 0);
    if (entry == nullptr) return FALSE;
    const LRESULT r = entry->handler(this, wParam, lParam);
    if (message == WM_COMMAND) {
        // ON_CONTROL_REFLECT_EX answers 2 to let the parent handle it too.
        if (r == 2) return FALSE;
        if (result != nullptr) *result = 0;
        return TRUE;
    }
    if (result != nullptr) *result = r;
    return TRUE;
}

// Asks the sending control first, then this window's map. A null control handle means the command
// came from a menu or an accelerator.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr) {
        if (CWnd* child = FromHandlePermanent(control)) {
            LRESULT ignored = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
        }
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_COMMAND, code, id);
    // An accelerator arrives with code 1 and a menu item with code 0. When no entry asks for code
    // 1, an accelerator for id 100 therefore falls back to the entry that the menu item 100 uses.
    if (entry == nullptr && control == nullptr && code == 1) entry = FindEntry(WM_COMMAND, 0, id);  // accelerators
    if (entry == nullptr && code == BN_CLICKED) entry = FindEntry(WM_COMMAND, 0, id);
    if (entry == nullptr) return FALSE;
    entry->handler(this, wParam, lParam);
    return TRUE;
}

// TRUE means the message is dealt with and *result holds its answer; on FALSE, WindowProc passes
// the message to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_IDLEUPDATECMDUI) {
        *result = 0;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The colour messages are numbered in a row, so the distance from the first gives the
        // control type: WM_CTLCOLORSTATIC lies 6 above WM_CTLCOLORMSGBOX, which is
        // CTLCOLOR_STATIC.
        const UINT type = message - WM_CTLCOLORMSGBOX;
        HWND control = reinterpret_cast<HWND>(lParam);
        // A dialog is asked for its own background with its own handle; the test against this
        // keeps that from being reflected to itself.
        if (CWnd* child = FromHandlePermanent(control); child != nullptr && child != this) {
            if (const AFX_MSGMAP_ENTRY* e = child->FindEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0)) {
                LRESULT brush = e->handler(child, wParam, type);
                // A null brush means the control declines, and the parent's own WM_CTLCOLOR entry
                // gets its turn.
                if (brush != 0) {
                    *result = brush;
                    return TRUE;
                }
            }
        }
        if (const AFX_MSGMAP_ENTRY* e = FindEntry(WM_CTLCOLOR, 0, 0)) {
            // The structure lives on the stack, so a handler must not keep the pointer to it.
            AFX_CTLCOLOR info{control, reinterpret_cast<HDC>(wParam), type};
            *result = e->handler(this, 0, reinterpret_cast<LPARAM>(&info));
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        HWND control = nullptr;
        if (message == WM_DRAWITEM) control = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        // WM_MEASUREITEM carries no window handle, only the control's id, so the control is looked
        // up among this window's children.
        if (message == WM_MEASUREITEM) control = ::GetDlgItem(m_hWnd, static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
        if (CWnd* child = FromHandlePermanent(control); child != nullptr && child != this)
            if (child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(message, 0, 0);
    if (entry == nullptr) return FALSE;
    *result = entry->handler(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::GetWindowText(CString& text) const {
    const int n = GetWindowTextLength();
    // One unit more than the text length leaves room for the terminating NUL. ReleaseBuffer then
    // cuts the string at that NUL, as the reported length can exceed the real one.
    LPWSTR buffer = text.GetBufferSetLength(n + 1);
    ::GetWindowTextW(m_hWnd, buffer, n + 1);
    text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    // Emptied first, so a missing control yields an empty string and the length 0.
    text.Empty();
    if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
    return text.GetLength();
}

void CWnd::ScreenToClient(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

namespace {

BOOL modifyStyle(HWND window, int index, DWORD remove, DWORD add, UINT flags) {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, index));
    // Removal comes before addition, so a bit named in both ends up set: style 6 with remove 2 and
    // add 1 becomes 5. If nothing changes, the window is not touched and the answer is FALSE.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    SetWindowLongW(window, index, static_cast<LONG>(changed));
    // Nonzero flags, such as SWP_FRAMECHANGED, make the window take up the new style without
    // moving, resizing or activating it.
    if (flags != 0)
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return modifyStyle(m_hWnd, GWL_STYLE, remove, add, flags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return modifyStyle(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

// The caller must hand the returned object to ReleaseDC of the same window, which releases the
// device context and deletes the object.
CDC* CWnd::GetDC() {
    HDC dc = ::GetDC(m_hWnd);
    if (dc == nullptr) return nullptr;
    auto* wrapper = new CDC;
    wrapper->Attach(dc);
    return wrapper;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (dc == nullptr) return 0;
    // Detached before the delete, because a context obtained from GetDC must be released and not
    // deleted by the wrapper.
    const int r = ::ReleaseDC(m_hWnd, dc->Detach());
    delete dc;
    return r;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT mine{}, area{};
    GetWindowRect(&mine);
    HWND owner = alternateOwner != nullptr ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    // A child window is centred over its parent, even when another owner was passed in.
    if ((GetStyle() & WS_CHILD) != 0) owner = ::GetParent(m_hWnd);
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        // Without a visible owner that is not minimized, the window is centred in the work area of
        // its nearest monitor.
        MONITORINFO mi{sizeof mi, {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
        area = mi.rcWork;
    }
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    // Half of the spare room goes on each side: a window 400 wide in an area from 0 to 1000 gets
    // its left edge at 300.
    POINT p{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
    // The position was computed in screen coordinates, but SetWindowPos takes a child's position
    // relative to its parent's client area.
    if ((GetStyle() & WS_CHILD) != 0) ::ScreenToClient(::GetParent(m_hWnd), &p);
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// ---- Data exchange ----

HWND CDataExchange::PrepareCtrl(int id) { return ::GetDlgItem(m_pDlgWnd->m_hWnd, id); }
void CDataExchange::Fail() {}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // The exchange runs at each UpdateData, in both directions; a control already bound is left
    // alone, so only the first run subclasses it.
    if (control.m_hWnd == nullptr) control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        CWnd::FromHandle(control)->GetWindowText(value);
    } else {
        ::SetWindowTextW(control, value);
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND dialog = dx->m_pDlgWnd->m_hWnd;
    if (dx->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        const int v = static_cast<int>(::GetDlgItemInt(dialog, id, &ok, TRUE));
        // Text that does not convert to a number leaves value as it was.
        if (ok) value = v;
        else dx->Fail();
    } else {
        ::SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Scroll(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, SBM_GETPOS, 0, 0));
    else
        ::SendMessageW(control, SBM_SETPOS, static_cast<WPARAM>(value), TRUE);
}

// The value is the position of the checked button within its group, counted from 0, or -1 for
// none. With the second of three buttons checked it reads 1, and writing -1 unchecks them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    // The group runs from this radio button to the next one with WS_GROUP.
    HWND first = dx->PrepareCtrl(id);
    HWND dialog = dx->m_pDlgWnd->m_hWnd;
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND w = first; w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT), ++index) {
        // The first button normally carries WS_GROUP itself, so it is exempt from the test that
        // ends the group.
        if (w != first && (::GetWindowLongW(w, GWL_STYLE) & WS_GROUP) != 0) break;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(w, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    (void)dialog;
}

// ---- Dialogs ----

CDialog::CDialog() = default;
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {}
CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent) {
    // The template is read only when DoModal creates the window, so it must stay valid until then.
    // While it is set, DoModal prefers it to a template name.
    m_lpDialogTemplate = dialogTemplate;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken before the message map is searched. The value OnInitDialog returns becomes the
    // message's result, and nonzero lets Windows set the initial focus.
    if (message == WM_INITDIALOG) return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
    // The first exchange binds the controls named by DDX_Control and fills them from the
    // variables.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    // Stored first because a dialog may end itself inside OnInitDialog, before the modal loop
    // starts. DoModal then sees a result other than -1 and skips the loop.
    m_nModalResult = result;
    if (m_bContinueModal) {
        m_bContinueModal = false;
        // The loop may be waiting for input; an empty message wakes it so that it sees the cleared
        // flag.
        PostMessage(WM_NULL);
    }
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // IsDialogMessageW handles keys such as Tab, Enter and Escape and dispatches the message
    // itself, so after TRUE the loop must not dispatch it again.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && ::IsDialogMessageW(m_hWnd, msg)) return TRUE;
    return FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEW(templateId), parent); }

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    // The hook has to be in place before the creation, since WM_INITDIALOG is sent before
    // CreateDialogParamW returns.
    AfxHookWindowCreate(this);
    HWND window = CreateDialogParamW(AfxGetResourceHandle(), templateName, parent != nullptr ? parent->m_hWnd : nullptr,
                                     frameworkDlgProc, 0);
    AfxUnhookWindowCreate();
    return window != nullptr ? TRUE : FALSE;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent) {
    m_pParentWnd = parent;
    AfxHookWindowCreate(this);
    HWND window = CreateDialogIndirectParamW(AfxGetInstanceHandle(), dialogTemplate,
                                             parent != nullptr ? parent->m_hWnd : nullptr, frameworkDlgProc, 0);
    AfxUnhookWindowCreate();
    return window != nullptr ? TRUE : FALSE;
}

// Creates the dialog as a modeless one and makes it modal by disabling the owner and running its
// own message loop. Returns the value given to EndDialog, or -1 if the window could not be created
// or the loop ended without a result.
INT_PTR CDialog::DoModal() {
    // The owner is the parent's top-level window, or the application's main window.
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    if (owner == nullptr && AfxGetMainWnd() != nullptr) owner = AfxGetMainWnd()->m_hWnd;
    // Disabling only a child window would leave the rest of its frame open to input.
    if (owner != nullptr) owner = ::GetAncestor(owner, GA_ROOT);
    bool enableOwner = false;
    if (owner != nullptr && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        // Remembered so that only an owner disabled here is enabled again. With nested dialogs,
        // the inner one leaves alone an owner that the outer one has disabled.
        enableOwner = true;
    }
    m_nModalResult = -1;
    AfxHookWindowCreate(this);
    HWND window = m_lpDialogTemplate != nullptr
                      ? CreateDialogIndirectParamW(AfxGetInstanceHandle(), m_lpDialogTemplate, owner, frameworkDlgProc, 0)
                      : CreateDialogParamW(AfxGetResourceHandle(), m_lpszTemplateName, owner, frameworkDlgProc, 0);
    AfxUnhookWindowCreate();
    if (window != nullptr && m_nModalResult == -1) {
        m_bContinueModal = true;
        ShowWindow(SW_SHOWNORMAL);
        MSG msg{};
        while (m_bContinueModal && IsWindow(window)) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Sleeps only when the queue is empty; going back to the loop's condition then
                // checks the flag and the window before the next message.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
                continue;
            }
            if (msg.message == WM_QUIT) {
                // The quit message was taken from the queue, so it is posted again for the outer
                // loop, which must end too.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (IsWindow(window))
            ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner is enabled before the dialog is destroyed; otherwise Windows could not activate it
    // and might bring another program's window to the front.
    if (enableOwner) ::EnableWindow(owner, TRUE);
    if (owner != nullptr && ::GetActiveWindow() == window) ::SetActiveWindow(owner);
    if (window != nullptr && IsWindow(window)) ::DestroyWindow(window);
    return m_nModalResult;
}

// ---- Controls ----

BOOL CButton::Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, u"BUTTON", caption, style | WS_CHILD, rect, parent, id);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A reflected WM_DRAWITEM entry in the button's map takes precedence; DrawItem is called only
    // when there is none.
    if (message == WM_DRAWITEM && FindEntry(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0) == nullptr) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result != nullptr) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, u"EDIT", u"", style | WS_CHILD, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
    // With start 0 and end -1 the edit control selects all its text.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    // The positions come back through pointers because the message's return value has just 16 bits
    // for each, too few for a position such as 70000.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, u"STATIC", text, style | WS_CHILD, rect, parent, id);
}

// ---- The application ----

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) { currentApp() = this; }

CWinApp::~CWinApp() {
    // An object that has been replaced by a later one must not clear the newer registration.
    if (currentApp() == this) currentApp() = nullptr;
}

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

int CWinApp::Run() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The loop ends on WM_QUIT, whose wParam is the code given to PostQuitMessage; ExitInstance
    // returns it unless overridden.
    m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

CWinApp* AfxGetApp() { return currentApp(); }
CWnd* AfxGetMainWnd() { return currentApp() != nullptr ? currentApp()->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() {
    // Before AfxWinMain has stored an instance, or without an application object, the module of
    // the running program stands in.
    return currentApp() != nullptr && currentApp()->m_hInstance != nullptr ? currentApp()->m_hInstance
                                                                           : GetModuleHandleW(nullptr);
}
HINSTANCE AfxGetResourceHandle() { return resourceHandle != nullptr ? resourceHandle : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE instance) { resourceHandle = instance; }

AFX_MODULE_STATE* AfxGetModuleState() {
    // All callers share this one record, and each call refreshes both handles in it, so a pointer
    // kept from earlier shows the newer values as well.
    static AFX_MODULE_STATE state{};
    state.m_hCurrentInstanceHandle = AfxGetInstanceHandle();
    state.m_hCurrentResourceHandle = AfxGetResourceHandle();
    return &state;
}

AFX_MODULE_STATE* AfxGetStaticModuleState() { return AfxGetModuleState(); }

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    CWinApp* app = AfxGetApp();
    // The application object must exist before this call, usually as a global, because its
    // constructor registers it.
    if (app == nullptr) return -1;
    app->m_hInstance = instance != nullptr ? instance : GetModuleHandleW(nullptr);
    // If either step fails, the message loop is never entered, but ExitInstance still runs and
    // gives the exit code.
    if (!app->InitApplication() || !app->InitInstance()) return app->ExitInstance();
    return app->Run();
}

// Offers the message to the target window and then to each parent up to the first window that is
// not a child. A key pressed in a dialog's edit field is offered to the field and then to the
// dialog, but not to the dialog's owner. A message without a window is offered to none.
BOOL AfxPreTranslateMessage(MSG* msg) {
    for (HWND w = msg->hwnd; w != nullptr; w = (::GetWindowLongW(w, GWL_STYLE) & WS_CHILD) != 0 ? ::GetParent(w) : nullptr) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(w)) {
            if (wnd->PreTranslateMessage(msg)) return TRUE;
        }
        if ((::GetWindowLongW(w, GWL_STYLE) & WS_CHILD) == 0) break;
    }
    return FALSE;
}
