// user32: windows, window classes, messages (sent, also across threads, and posted into the
// per-thread queues of the kernel), timers on the virtual clock, focus and activation, the
// dialog manager, the standard controls, cursor, monitors, system colours, message boxes.
#pragma once

#include "wingdi.h"
#include "wsi/sync_api.h"
#include "wsi/types.h"

#ifndef ERROR_INVALID_HOOK_HANDLE
#define ERROR_INVALID_HOOK_HANDLE 1404L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_TIMEOUT
#define ERROR_TIMEOUT 1460L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif

// Each handle points to its own undefined struct, so a menu cannot be passed where a monitor is
// wanted without a cast.
typedef struct HMENU__* HMENU;
typedef struct HMONITOR__* HMONITOR;
typedef struct HHOOK__* HHOOK;
typedef struct HIMC__* HIMC;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure returns whether it handled the message, not the message's result. The result
// of most messages goes through DWLP_MSGRESULT instead, which is why this type is kept apart from
// WNDPROC.
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
// Returning FALSE ends the enumeration early, so a callback that wants to see the remaining
// windows must return TRUE.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef DWORD_PTR* PDWORD_PTR;

// ---- Window classes ----
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

typedef struct tagWNDCLASSEXW {
    // Must hold sizeof(WNDCLASSEXW) before the struct is passed on. The shorter WNDCLASSW has
    // neither this field nor the small icon, so the two layouts cannot stand in for each other.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes kept for each window, reached through the window-long functions with indices
    // from 0 up. A class used for dialogs needs at least DLGWINDOWEXTRA here, because the DWLP_
    // slots lie in this space.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a brush or a system colour index plus one cast to a brush: COLOR_WINDOW is 5, so it
    // is passed as 6. The added one keeps COLOR_SCROLLBAR, index 0, apart from a null brush.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// A 16-bit number that can replace the class name when wrapped with MAKEINTRESOURCEW, as WC_DIALOG
// does. Zero from a register call means failure.
typedef WORD ATOM;
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW windowClass);
int GetClassNameW(HWND window, LPWSTR className, int size);
// Negative indices name the class's built-in fields; indices from 0 up address its cbClsExtra
// bytes.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HICONSM (-34)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
ULONG_PTR GetClassLongPtrW(HWND window, int index);
// The change is made to the class, so it reaches the windows that share it and not just the one
// passed in.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);

// ---- Window styles ----
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
// Two bits, WS_BORDER and WS_DLGFRAME (0x00800000 + 0x00400000). A window with a plain border
// gives a nonzero result for style & WS_CAPTION, so compare the result with the whole mask.
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
// This bit and the next are also WS_GROUP and WS_TABSTOP. On controls in a dialog they mean
// grouping and tab order, on a framed top-level window the caption buttons, so look at the kind of
// window before reading them.
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000
#define WS_CHILDWINDOW WS_CHILD
// Adds up to 0x00CF0000; WS_OVERLAPPED contributes nothing because it is 0, and for that reason it
// cannot be tested for with a bit mask.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_NOPARENTNOTIFY 0x00000004
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_ACCEPTFILES 0x00000010
#define WS_EX_TRANSPARENT 0x00000020
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_EX_WINDOWEDGE 0x00000100
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_CONTEXTHELP 0x00000400
#define WS_EX_RIGHT 0x00001000
#define WS_EX_RTLREADING 0x00002000
#define WS_EX_LEFTSCROLLBAR 0x00004000
#define WS_EX_CONTROLPARENT 0x00010000
#define WS_EX_STATICEDGE 0x00020000
#define WS_EX_APPWINDOW 0x00040000
#define WS_EX_LAYERED 0x00080000
#define WS_EX_LAYOUTRTL 0x00400000
#define WS_EX_NOACTIVATE 0x08000000

// ---- Creating and destroying windows ----
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
// The same value as HWND_DESKTOP; the parameter decides the meaning. As insertAfter it is the top
// of the Z-order, as a window in MapWindowPoints it is the screen.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// The cast through LONG_PTR widens -1 to pointer size with its sign before it becomes a handle.
// These small negative values are markers for particular parameters, not windows to send messages
// to.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xffff)

typedef struct tagCREATESTRUCTW {
    // Carries the last argument of CreateWindowExW to the window procedure, which receives this
    // struct through lParam in WM_NCCREATE and WM_CREATE. It is the usual way to hand a new window
    // its object pointer.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of the CreateWindowExW parameters, so
    // fill the struct by field name and not by position.
    int cy;
    int cx;
    int y;
    int x;
    // Signed here although the WS_ constants are unsigned: a WS_POPUP style has the top bit set
    // and reads as negative. Test bits instead of comparing magnitudes.
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

// For a WS_CHILD window the menu argument holds the control id, the number GetDlgItem later looks
// for. The window procedure already runs during this call, so state it relies on must be ready
// beforehand.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) \
    CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Used by a subclass to pass a message on to the procedure it replaced, the value returned by
// SetWindowLongPtrW when GWLP_WNDPROC was set.
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Window data ----
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWL_MSGRESULT 0
// The dialog slots are byte offsets laid end to end. With 8-byte results and pointers they are 0
// for the message result, 8 for the dialog procedure and 16 for user data, ending at byte 24 and
// so within the 30 bytes of DLGWINDOWEXTRA.
#define DWLP_DLGPROC ((LONG)sizeof(LRESULT))
#define DWLP_USER ((LONG)(DWLP_DLGPROC + sizeof(DLGPROC)))
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 30
// LONG is 32 bits in the Windows types, so in a 64-bit build this pair cannot carry a whole
// pointer. Use the Ptr forms for procedures, instances and object pointers stored as user data.
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// Returns the previous value, which may rightly be 0. To tell that from a failure, clear the last
// error first and read it afterwards.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);

// size counts characters including the terminating null, while GetWindowTextLengthW leaves the
// null out. A title of length 5 therefore needs a buffer and a size of 6.
int GetWindowTextW(HWND window, LPWSTR text, int size);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// ---- Geometry ----
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);
// Converts the points in place. A RECT can be passed as two points with count 2, and a null window
// stands for screen coordinates.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Works from the inside out: the rectangle goes in as the wanted client area and comes back as the
// window rectangle around it. With a caption, top typically becomes negative for an input that
// starts at 0,0.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Most of these flags switch something off, so flags of 0 moves, resizes, reorders and activates
// at once. To refresh only the frame, combine no-size, no-move, no-Z-order and frame-changed:
// 0x0001 + 0x0002 + 0x0004 + 0x0020 = 0x0027.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Passed through lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. In the first the receiver
// may still edit the fields to alter the move; in the second the move is already done.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* source);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
// The right and bottom edges lie outside: for a rectangle from 0,0 to 10,10 the point 9,9 is
// inside and 10,10 is not. Adjacent rectangles thus share no point.
BOOL PtInRect(const RECT* rect, POINT point);
// Returns FALSE and leaves an empty dest when the two do not overlap, so the result tells whether
// there is anything left to draw.
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Show state, Z-order, relations ----
#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#ifndef SW_NORMAL
#define SW_NORMAL 1
#endif
#ifndef SW_SHOWMINIMIZED
#define SW_SHOWMINIMIZED 2
#endif
#ifndef SW_SHOWMAXIMIZED
#define SW_SHOWMAXIMIZED 3
#endif
#ifndef SW_MAXIMIZE
#define SW_MAXIMIZE 3
#endif
#ifndef SW_SHOWNOACTIVATE
#define SW_SHOWNOACTIVATE 4
#endif
#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#ifndef SW_MINIMIZE
#define SW_MINIMIZE 6
#endif
#ifndef SW_SHOWMINNOACTIVE
#define SW_SHOWMINNOACTIVE 7
#endif
#ifndef SW_SHOWNA
#define SW_SHOWNA 8
#endif
#ifndef SW_RESTORE
#define SW_RESTORE 9
#endif
#ifndef SW_SHOWDEFAULT
#define SW_SHOWDEFAULT 10
#endif
// The result is whether the window was visible before the call, not whether the call worked. FALSE
// after showing a hidden window is normal.
BOOL ShowWindow(HWND window, int command);
// Asks about the ancestors as well: a child with WS_VISIBLE set counts as hidden while its parent
// is hidden. Read the style to learn the child's own setting.
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// Returns whether the window was disabled before, which is neither success nor the new state.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// For a top-level popup this gives the owner rather than a parent. GetAncestor with GA_PARENT
// follows real parents, and GA_ROOTOWNER climbs through both kinds of link.
HWND GetParent(HWND window);
HWND SetParent(HWND child, HWND parent);
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
HWND GetAncestor(HWND window, UINT flags);
BOOL IsChild(HWND parent, HWND window);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
HWND GetWindow(HWND window, UINT command);
HWND GetTopWindow(HWND window);
HWND GetDesktopWindow();
// A null class name or window name matches anything, so pass null for the part that should not
// count.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
// The thread id is the return value; the process id comes back through the pointer.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
BOOL BringWindowToTop(HWND window);

// ---- Focus, activation, capture ----
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Painting ----
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased, which is then the job of the painting
    // code.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;
// Marks the update region as valid. A WM_PAINT handler that draws through GetDC without validating
// leaves the region dirty and is sent WM_PAINT again and again. Each call needs its EndPaint.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
// Pairs with GetDC and GetWindowDC; a device context from BeginPaint is given back by EndPaint
// instead.
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);
// A null rect marks the whole client area. The area is only recorded here, and painting follows
// with a later WM_PAINT or at once through UpdateWindow.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL UpdateWindow(HWND window);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Most flags come in opposite pairs, such as invalidate with validate and erase with no-erase, so
// do not combine both halves. Nothing is painted before the call returns unless RDW_UPDATENOW or
// RDW_ERASENOW is added.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);

// DrawText formats.
#define DT_TOP 0x00000000
// Zero like DT_TOP: left and top are what remains when no other alignment bit is set, so neither
// can be found with a mask.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect for single lines, so it goes together with DT_SINGLELINE; so does DT_BOTTOM.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle is changed to fit the text and nothing reaches the
// device context. With DT_WORDBREAK the given width is kept and the height grows.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Together with an ellipsis flag this writes the shortened text back into the caller's buffer,
// although the parameter type is a pointer to const. Never combine it with a literal.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
// A length of -1 means the text ends at its null character. The return value is the height of the
// text, so 0 signals failure.
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);
LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int length, int tabCount,
                    const INT* tabStops, int tabOrigin);
DWORD GetTabbedTextExtentW(HDC dc, LPCWSTR text, int length, int tabCount, const INT* tabStops);

// ---- Messages ----
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
// Hands over a font handle without its ownership: the sender keeps the font alive while the
// control uses it and deletes it afterwards.
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// Reaches a window before WM_CREATE, and a zero result makes the creation fail. WM_NCDESTROY is
// its counterpart at the very end, the place to free an object tied to the window.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
// The seven messages from here to WM_CTLCOLORSTATIC run without a gap, 0x0132 to 0x0138, one per
// kind of control. The handler's result is the background brush, which the control does not
// delete.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_CAPTURECHANGED 0x0215
// Hover and leave lie outside the range WM_MOUSEFIRST to WM_MOUSELAST (0x0200 to 0x020E), so a
// filter on that range misses them.
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3

// The low half comes first. The cast to DWORD stops sign extension when the value widens to 64
// bits: a high half of 0x8000 gives 0x80000000, not 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign, since coordinates are negative left of or above the origin:
// a low word of 0xFFFB becomes -5, where LOWORD alone would give 65531.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// WM_ACTIVATE, WM_SIZE, WM_SYSCOMMAND, hit tests, mouse activation.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// The system uses the low four bits of wParam in WM_SYSCOMMAND for itself, so mask with 0xFFF0
// before comparing: 0xF012 is still SC_MOVE.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTCLOSE 20
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define ICON_SMALL 0
#define ICON_BIG 1
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sending to a window of another thread blocks until that thread has handled the message;
// while it waits, the sender still handles messages sent to its own windows.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
// The return value tells whether the message was answered in time; the answer itself arrives
// through result. An answer of 0 is thus distinct from a timeout.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeout, PDWORD_PTR result);
// Between threads this returns without waiting for the handler, so pointers to the caller's stack
// must not be passed. Within one thread it acts like SendMessageW.
BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage();
DWORD GetQueueStatus(UINT flags);
BOOL WaitMessage();
DWORD GetMessagePos();
LONG GetMessageTime();
// The same name yields the same number, so independent senders and receivers can agree on a
// message by text. The number is known at run time only and cannot be a case label.
UINT RegisterWindowMessageW(LPCWSTR name);

// ---- Hooks ----
#define WH_MSGFILTER (-1)
#define WH_GETMESSAGE 3
#define WH_CBT 5
// Codes of a WH_CBT hook, passed as its code argument. They are a numbering apart from the hook
// kinds: 3 here is a window being created, while 3 as a kind is WH_GETMESSAGE.
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
// What lParam points to for HCBT_CREATEWND, with the new window's handle in wParam. The hook runs
// before the window gets its first message, which makes it a place to subclass early.
typedef struct tagCBT_CREATEWNDW {
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
} CBT_CREATEWNDW, *LPCBT_CREATEWNDW;
// Hooks are per thread: threadId 0 means the calling thread.
HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// A hook passes the event on with this so that others in the chain see it, and normally returns
// the result it gets back.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- Timers (periods in virtual milliseconds) ----
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);
#define USER_TIMER_MINIMUM 0x0000000A

// ---- Keyboard ----
#define VK_LBUTTON 0x01
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
// A key held down sets the top bit, so the SHORT is negative; the lowest bit is the toggle state.
// Test for less than 0, since nonzero is also true for a toggled key that is up.
SHORT GetKeyState(int key);
SHORT GetAsyncKeyState(int key);
// TRUE means the message has been processed here, so the loop must not translate or dispatch it
// again.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

// ---- Cursor, mouse tracking ----
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
// cbSize must be set first. Tracking is a one-time request: after WM_MOUSELEAVE has been delivered
// it has to be asked for again.
typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Changes a counter instead of a switch, and the cursor shows while the count is 0 or more. Two
// hides need two shows, so keep the calls paired.
int ShowCursor(BOOL show);

// ---- Icons, cursors, images ----
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
// Icon and cursor numbers overlap: 32512 is both IDI_APPLICATION and IDC_ARROW. The load function
// chosen decides which one is meant.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_CREATEDIBSECTION 0x00002000
// A shared image belongs to the system and must not be destroyed by the caller. LoadIconW and
// LoadCursorW hand out shared images too, while CopyIcon gives the caller one to destroy.
#define LR_SHARED 0x00008000
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HICON CopyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
#define DI_NORMAL 0x0003
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH brush,
                UINT flags);
typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    // GetIconInfo creates both bitmaps for the caller, who has to delete them. For a
    // black-and-white icon hbmColor is null and the mask is twice as high, holding both halves.
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;
BOOL GetIconInfo(HICON icon, PICONINFO info);

// ---- Monitors, system colours ----
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
typedef struct tagMONITORINFO {
    // Set to sizeof(MONITORINFO) before calling GetMonitorInfoW; it tells the call which layout it
    // is filling.
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029
// The action decides what data points to: SPI_GETWORKAREA fills a RECT, SPI_GETNONCLIENTMETRICS a
// metrics struct whose size field is set first.
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// Index 25 is skipped, so a table indexed by these colours needs 27 entries, not 26.
#define COLOR_HOTLIGHT 26
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
DWORD GetSysColor(int index);
// The brush belongs to the system, so the caller does not delete it.
HBRUSH GetSysColorBrush(int index);

// ---- Dialogs ----
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

#define DS_ABSALIGN 0x01
#define DS_SYSMODAL 0x02
#define DS_3DLOOK 0x04
#define DS_FIXEDSYS 0x08
#define DS_NOFAILCREATE 0x10
#define DS_LOCALEDIT 0x20
#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80
#define DS_NOIDLEMSG 0x100
#define DS_SETFOREGROUND 0x200
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000
// Two bits, 0x40 + 0x08 = 0x48. DS_SETFONT alone also overlaps this mask, so compare against the
// whole value.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Stands in the high word of the DM_GETDEFID result, with the default button's id in the low word.
// A result of 0 means there is no default button.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS, so a reader of the answer cannot tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Dialog templates: WORD-aligned, as in a resource.
#pragma pack(push, 2)
typedef struct {
    // The fixed part is 18 bytes: two DWORDs, then five 16-bit fields. Without the packing to 2
    // the compiler would round it up to 20 and the variable data that follows in a resource would
    // be read from the wrong place.
    DWORD style;
    DWORD dwExtendedStyle;
    // The number of DLGITEMTEMPLATE entries after the header's menu, class, title and font data.
    // In the resource layout each entry starts on a DWORD boundary, so a walker must round up
    // after every variable part.
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE, *PDLGITEMTEMPLATE, *LPDLGITEMTEMPLATEW;
#pragma pack(pop)

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
// Makes a modeless dialog and returns at once; it is ended with DestroyWindow. The DialogBox
// functions instead run until EndDialog, whose result they return.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam);
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialogIndirectW(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam);
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
// Sets the result and marks the modal dialog to end; it closes after the dialog procedure has
// returned, so code after this call still runs.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Meant for the window procedure of a private dialog class. A DLGPROC that calls it would be
// called back by it and recurse; it returns FALSE instead.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A field holding 0 and one that cannot be read both return 0; translated tells them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Turns dialog units into pixels in place, a quarter of the font's average width across and an
// eighth of its height down. With a width of 6, 50 units become 50 * 6 / 4 = 75 pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
#define WC_DIALOG MAKEINTRESOURCEW(0x8002)

// ---- Standard controls ----
// Buttons.
#define BS_PUSHBUTTON 0x00000000
#define BS_DEFPUSHBUTTON 0x00000001
#define BS_CHECKBOX 0x00000002
#define BS_AUTOCHECKBOX 0x00000003
#define BS_RADIOBUTTON 0x00000004
#define BS_3STATE 0x00000005
#define BS_AUTO3STATE 0x00000006
#define BS_GROUPBOX 0x00000007
#define BS_USERBUTTON 0x00000008
#define BS_AUTORADIOBUTTON 0x00000009
#define BS_PUSHBOX 0x0000000A
#define BS_OWNERDRAW 0x0000000B
// The button kind is a number in the low four bits, not a set of flags: BS_AUTOCHECKBOX (3)
// contains the bits of 1 and 2. Mask with this first, then compare.
#define BS_TYPEMASK 0x0000000F
#define BS_LEFTTEXT 0x00000020
#define BS_ICON 0x00000040
#define BS_BITMAP 0x00000080
#define BS_LEFT 0x00000100
#define BS_RIGHT 0x00000200
// Equals BS_LEFT and BS_RIGHT together, so check for centring before testing either side.
#define BS_CENTER 0x00000300
#define BS_MULTILINE 0x00002000
#define BS_NOTIFY 0x00004000
#define BS_FLAT 0x00008000
// Scroll bar controls: the position and its range.
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// From here on these are flags, while the check state below them is a number from 0 to 2. A
// checked button that is pressed reports 0x0005 in BM_GETSTATE.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Notifications arrive in WM_COMMAND with the code in the high word of wParam, the control id in
// the low word and the control's window in lParam.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010
// Reaches the control's parent through lParam of WM_DRAWITEM. itemAction says what made the
// drawing necessary, itemState how the item should look now; hDC has to be left with its original
// objects selected.
typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;
typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    // Width and height are the answer: the receiver of WM_MEASUREITEM fills them in, and the other
    // fields describe the item asked about.
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

// Statics.
#define SS_LEFT 0x00000000
#define SS_CENTER 0x00000001
#define SS_RIGHT 0x00000002
#define SS_ICON 0x00000003
#define SS_BLACKRECT 0x00000004
#define SS_GRAYRECT 0x00000005
#define SS_WHITERECT 0x00000006
#define SS_BLACKFRAME 0x00000007
#define SS_GRAYFRAME 0x00000008
#define SS_WHITEFRAME 0x00000009
#define SS_SIMPLE 0x0000000B
#define SS_LEFTNOWORDWRAP 0x0000000C
#define SS_OWNERDRAW 0x0000000D
#define SS_BITMAP 0x0000000E
#define SS_ETCHEDHORZ 0x00000010
#define SS_ETCHEDVERT 0x00000011
#define SS_ETCHEDFRAME 0x00000012
// Five bits instead of the four of buttons, because the etched kinds start at 0x10. With a
// four-bit mask SS_ETCHEDHORZ would look like SS_LEFT.
#define SS_TYPEMASK 0x0000001F
#define SS_NOPREFIX 0x00000080
#define SS_NOTIFY 0x00000100
#define SS_CENTERIMAGE 0x00000200
#define SS_REALSIZEIMAGE 0x00000800
#define SS_SUNKEN 0x00001000
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

// Edits.
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000
#define EM_GETSEL 0x00B0
// wParam is the start and lParam the end; 0 and -1 select the whole text, and a start of -1
// removes the selection.
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
// Limits what the user can enter, not what the program sets: WM_SETTEXT may still put in a longer
// text.
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
// wParam says which margins to set, lParam holds the left one in its low word and the right one in
// its high word.
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_GETLIMITTEXT 0x00D5
#define EM_HIDEBALLOONTIP 0x1504
#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002
#define EC_USEFONTINFO 0xffff
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// ---- Message boxes ----
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_ICONHAND 0x00000010
#define MB_ICONQUESTION 0x00000020
// Icons are numbers in bits 4 to 7: 0x30 contains both 0x10 and 0x20. Mask with 0xF0 and compare,
// or a warning is taken for an error.
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONASTERISK 0x00000040
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_SETFOREGROUND 0x00010000
#define MB_TOPMOST 0x00040000
// Returns the id of the chosen button, such as IDYES (6), or 0 when no box could be shown. Compare
// with the ids, as IDNO is nonzero too.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD language);
BOOL MessageBeep(UINT type);

// ---- IME (no input method on the stand-in) ----
#define IACE_CHILDREN 0x0001
#define IACE_DEFAULT 0x0010
#define IACE_IGNORENOCONTEXT 0x0020
BOOL ImmAssociateContextEx(HWND window, HIMC context, DWORD flags);
