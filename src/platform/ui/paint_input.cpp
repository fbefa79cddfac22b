// Painting entry points of user32, icons and cursors, image lists, the cursor and mouse
// tracking, monitors and work areas, system colours.
#include <algorithm>
#include <cstring>

#include "../gdi/gdi_model.h"
#include "window_model.h"
#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/module_api.h"
#include "wsi/sysinfo_api.h"

using namespace wsi::ui;
namespace gdi = wsi::gdi;

// ---- Painting ----

HDC GetDC(HWND window) {
    // A null window passes through, as it asks for a DC not tied to one window; a non-null handle
    // that is no longer a window gets null.
    if (window != nullptr && !IsWindow(window)) return nullptr;
    return gdi::createWindowDc(window);
}

// Gives the same DC as GetDC, so callers get no separate surface that takes in the window's frame.
HDC GetWindowDC(HWND window) { return GetDC(window); }

// The window argument is ignored because the DC alone identifies what to release; EndPaint relies
// on this and passes null.
int ReleaseDC(HWND, HDC dc) { return gdi::releaseDc(dc) ? 1 : 0; }

HWND WindowFromDC(HDC dc) { return gdi::windowOfDc(dc); }

// Starts a paint cycle: hands out a DC, reports the whole client area as rcPaint and clears the
// invalid flag. The DC belongs to the caller until EndPaint releases it.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    auto w = find(window);
    if (!w || paint == nullptr) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(window);
    GetClientRect(window, &paint->rcPaint);
    {
        // The flag is read and cleared under one lock, so an invalidation from another thread is
        // either reported here or stays set for the next paint.
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        paint->fErase = w->invalid ? TRUE : FALSE;
        w->invalid = false;
    }
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint != nullptr && paint->hdc != nullptr) ReleaseDC(nullptr, paint->hdc);
    return TRUE;
}

// The model keeps one invalid flag per window rather than a region, so the rectangle is ignored
// and a small change marks the whole client area. A null window reports success and marks nothing.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (window == nullptr) return TRUE;
    auto w = find(window);
    if (!w) return FALSE;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        w->invalid = true;
    }
    // Called after the lock is released, and with the root window, so a change in a nested control
    // is reported for its top-level window.
    notifyChanged(GetAncestor(window, GA_ROOT));
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
    auto w = find(window);
    if (!w) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    w->invalid = false;
    return TRUE;
}

// Only a query: unlike BeginPaint it leaves the invalid flag set. The result is the full client
// area or an empty rectangle, and a null rect just asks whether a paint is due.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    auto w = find(window);
    if (!w) return FALSE;
    if (rect != nullptr) {
        if (w->invalid) GetClientRect(window, rect);
        else *rect = RECT{};
    }
    return w->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    auto w = find(window);
    if (!w) return FALSE;
    // WM_PAINT is sent synchronously, but only when the caller runs on the window's own thread.
    // From another thread the call still returns TRUE and the window stays invalid.
    if (w->invalid && w->thread == GetCurrentThreadId()) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

// The flags are applied in a fixed order: invalidate, validate, update, then children. With both
// RDW_INVALIDATE and RDW_VALIDATE the window ends up valid, so RDW_UPDATENOW sends it no WM_PAINT.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) {
    if (window != nullptr && !IsWindow(window)) return FALSE;
    if ((flags & RDW_INVALIDATE) != 0) InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
    if ((flags & RDW_VALIDATE) != 0) ValidateRect(window, rect);
    if ((flags & RDW_UPDATENOW) != 0 && window != nullptr) UpdateWindow(window);
    // Children are handled after their parent, so with RDW_UPDATENOW the parent paints first and
    // cannot cover what they draw. They get a null rect, since the parent's rectangle is not in
    // their coordinates.
    if ((flags & RDW_ALLCHILDREN) != 0 && window != nullptr)
        for (HWND child : childrenOf(window)) RedrawWindow(child, nullptr, nullptr, flags);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) return 0;
    // By user32 convention a brush argument may be a system colour index plus one. COLOR_WINDOW +
    // 1 is 6, which becomes index 5, white in the GetSysColor table. The plus one keeps index 0
    // distinct from a null brush.
    if (reinterpret_cast<uintptr_t>(brush) <= COLOR_HOTLIGHT + 1 && brush != nullptr)
        brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
    HGDIOBJ old = SelectObject(dc, brush);
    if (old == nullptr) return 0;
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATCOPY);
    // The previous brush goes back into the DC so that the caller may delete its own brush
    // straight after the call.
    SelectObject(dc, old);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (rect == nullptr) return 0;
    // Four strips one pixel thick, all inside the rectangle because right and bottom are
    // exclusive. For {0,0,10,10} the bottom strip covers row 9 and the right strip column 9.
    RECT edges[4] = {{rect->left, rect->top, rect->right, rect->top + 1},
                     {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                     {rect->left, rect->top, rect->left + 1, rect->bottom},
                     {rect->right - 1, rect->top, rect->right, rect->bottom}};
    for (auto& e : edges) FillRect(dc, &e, brush);
    return 1;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    return FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))) ? TRUE : FALSE;
}

// Draws a sunken one-pixel edge whatever edge style is asked for; only the BF_ side flags count.
// Bottom and right come last, so the light colour wins at the corners they share with top and
// left.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT, UINT flags) {
    if (rect == nullptr) return FALSE;
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW), light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    if ((flags & BF_TOP) != 0) {
        RECT r{rect->left, rect->top, rect->right, rect->top + 1};
        FillRect(dc, &r, shadow);
    }
    if ((flags & BF_LEFT) != 0) {
        RECT r{rect->left, rect->top, rect->left + 1, rect->bottom};
        FillRect(dc, &r, shadow);
    }
    if ((flags & BF_BOTTOM) != 0) {
        RECT r{rect->left, rect->bottom - 1, rect->right, rect->bottom};
        FillRect(dc, &r, light);
    }
    if ((flags & BF_RIGHT) != 0) {
        RECT r{rect->right - 1, rect->top, rect->right, rect->bottom};
        FillRect(dc, &r, light);
    }
    return TRUE;
}

// ---- Icons, cursors, bitmaps ----

namespace {

// A name given as a string has no number and yields 0, so all string-named resources look alike to
// code that goes by id.
int resourceIdOf(LPCWSTR name) { return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : 0; }

bool isSystemIconId(int id) { return id >= 32512 && id <= 32518; }

// Builds a square icon or cursor whose pixels are all white; the id is what tells one from
// another. The shared flag decides whether DestroyIcon really deletes the object.
HICON makeIcon(int id, int size, bool cursor, bool shared) {
    auto o = std::make_shared<gdi::Object>();
    o->kind = gdi::Kind::Icon;
    o->resourceId = id;
    o->cursor = cursor;
    o->shared = shared;
    o->pixels = std::make_shared<gdi::Pixels>();
    o->pixels->width = o->pixels->height = size;
    o->pixels->data.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0xFFFFFF);
    return static_cast<HICON>(gdi::insert(o));
}

}  // namespace

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (name == nullptr) return nullptr;
    const int id = resourceIdOf(name);
    if (type == IMAGE_BITMAP) return LoadBitmapW(instance, name);
    const bool cursor = type == IMAGE_CURSOR;
    // An explicit width wins, then the system icon size if LR_DEFAULTSIZE is set, then 32. The
    // height is not used because icons here are square: 16 by 24 gives 16 by 16.
    int size = cx != 0 ? cx : ((flags & LR_DEFAULTSIZE) != 0 ? GetSystemMetrics(SM_CXICON) : 32);
    (void)cy;
    // Without a module the name means a system resource. Cursors are accepted with any id, while
    // icons must fall in the system range and come from the GDI model.
    if (instance == nullptr) {
        if (cursor) return makeIcon(id, 32, true, true);
        if (!isSystemIconId(id)) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        return gdi::systemIcon(id, size);
    }
    bool found = false;
    // The group resource is looked up only to learn whether it exists; its bytes are dropped and
    // makeIcon supplies the pixels.
    gdi::resourceBytes(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, &found);
    if (!found) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return makeIcon(id, size, cursor, (flags & LR_SHARED) != 0);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 32, 32, LR_SHARED));
}

// System cursors are created once per id and kept in a map, so repeated loads return the same
// handle and comparing handles works. They are marked shared, so DestroyCursor leaves the cached
// handle valid.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr) {
        static std::mutex lock;
        static std::map<int, HCURSOR> cursors;
        std::lock_guard<std::mutex> guard(lock);
        auto& c = cursors[resourceIdOf(name)];
        if (c == nullptr) c = makeIcon(resourceIdOf(name), 32, true, true);
        return c;
    }
    return static_cast<HCURSOR>(LoadImageW(instance, name, IMAGE_CURSOR, 32, 32, LR_SHARED));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    bool found = false;
    auto bytes = gdi::resourceBytes(instance, name, RT_BITMAP, &found);
    // A missing resource and one that cannot be decoded both end as a null pixel pointer and
    // report the same error.
    auto pixels = found ? gdi::decodeDib(bytes.data(), bytes.size(), false) : nullptr;
    if (!pixels) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto o = std::make_shared<gdi::Object>();
    o->kind = gdi::Kind::Bitmap;
    o->pixels = pixels;
    return static_cast<HBITMAP>(gdi::insert(o));
}

BOOL DestroyIcon(HICON icon) {
    auto o = gdi::lookup(icon, gdi::Kind::Icon);
    if (!o) return FALSE;
    // Shared icons report success but stay alive, because other holders may still use the same
    // handle.
    if (o->shared) return TRUE;
    o->stock = false;
    return DeleteObject(icon);
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HICON CopyIcon(HICON icon) {
    auto o = gdi::lookup(icon, gdi::Kind::Icon);
    if (!o) return nullptr;
    // The object is copied but its pixel pointer is shared with the original. Clearing the shared
    // flag makes the copy the caller's own, so DestroyIcon deletes it.
    auto copy = std::make_shared<gdi::Object>(*o);
    copy->shared = false;
    return static_cast<HICON>(gdi::insert(copy));
}

// Copies the icon opaquely, without mask or blending, scaled to cx by cy; a zero size means the
// icon's own. A DC with no pixel target counts as success with nothing drawn.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
    auto o = gdi::lookup(icon, gdi::Kind::Icon);
    if (!o) return FALSE;
    gdi::Pixels* target = gdi::targetOf(dc);
    if (target == nullptr) return TRUE;
    const int w = cx != 0 ? cx : o->pixels->width, h = cy != 0 ? cy : o->pixels->height;
    // Nearest-neighbour scaling with clipping on all four sides. For a 32-pixel icon drawn 16
    // wide, i = 5 reads source column 5 * 32 / 16 = 10.
    for (int j = 0; j < h && y + j < target->height; ++j)
        for (int i = 0; i < w && x + i < target->width; ++i)
            if (x + i >= 0 && y + j >= 0)
                target->row(y + j)[x + i] = o->pixels->data[static_cast<size_t>((j * o->pixels->height / h) * o->pixels->width + i * o->pixels->width / w)];
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL GetIconInfo(HICON icon, PICONINFO info) {
    auto o = gdi::lookup(icon, gdi::Kind::Icon);
    if (!o || info == nullptr) return FALSE;
    *info = ICONINFO{};
    info->fIcon = o->cursor ? FALSE : TRUE;
    // Both bitmaps are newly created, and as with the Windows call the caller must delete them.
    info->hbmColor = CreateBitmap(o->pixels->width, o->pixels->height, 1, 32, o->pixels->data.data());
    info->hbmMask = CreateBitmap(o->pixels->width, o->pixels->height, 1, 32, nullptr);
    return TRUE;
}

// ---- Cursor and mouse tracking ----

namespace {

// One mouse tracking request. The flags hold what is still owed to the window, TME_HOVER,
// TME_LEAVE or both, and bits are cleared as they are delivered or cancelled.
struct Tracking {
    HWND window;
    DWORD flags;
    DWORD hoverTime;
};

// Guards the cursor position, handle and counter and the tracking list. The mutex is not
// recursive, so GetCursorPos and cursorInside must not be called while it is held.
std::mutex& cursorLock() {
    static std::mutex m;
    return m;
}
POINT cursorPos{0, 0};
HCURSOR currentCursor = nullptr;
int cursorCount = 0;
// The list is allocated once and never freed, so it stays usable while other static objects are
// being destroyed at exit.
std::vector<Tracking>& trackings() {
    static auto* list = new std::vector<Tracking>;
    return *list;
}

bool cursorInside(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    POINT p;
    GetCursorPos(&p);
    return PtInRect(&r, p) != FALSE;
}

// Each window uses this one timer id, so a new hover request restarts the pending timer instead of
// adding a second.
constexpr UINT_PTR kHoverTimer = 0xFFF0;

void CALLBACK hoverTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    // Timers repeat until killed, so this makes the hover a single event.
    KillTimer(window, id);
    bool wanted = false;
    {
        // The timer may outlive its request, through a cancel or a cursor move that dropped the
        // entry. Only an entry still asking for hover lets the message go out, and its bit is
        // cleared so that it is used once.
        std::lock_guard<std::mutex> guard(cursorLock());
        for (auto it = trackings().begin(); it != trackings().end(); ++it) {
            if (it->window == window && (it->flags & TME_HOVER) != 0) {
                it->flags &= ~static_cast<DWORD>(TME_HOVER);
                wanted = true;
            }
        }
    }
    if (!wanted || !cursorInside(window)) return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    PostMessageW(window, WM_MOUSEHOVER, 0, MAKELPARAM(p.x, p.y));
}

}  // namespace

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((track->dwFlags & TME_QUERY) != 0) {
        std::lock_guard<std::mutex> guard(cursorLock());
        *track = TRACKMOUSEEVENT{sizeof(TRACKMOUSEEVENT), 0, nullptr, 0};
        // With several windows tracked, the last entry in the list is the one reported; with none,
        // the zeroed structure stands.
        for (auto& t : trackings())
            if (t.window != nullptr) *track = TRACKMOUSEEVENT{sizeof(TRACKMOUSEEVENT), t.flags, t.window, t.hoverTime};
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    if ((track->dwFlags & TME_CANCEL) != 0) {
        std::lock_guard<std::mutex> guard(cursorLock());
        // Only the named kinds are cancelled: dropping TME_HOVER leaves a pending TME_LEAVE in
        // force. A running hover timer is not killed, but hoverTimerProc then finds nothing to
        // report.
        for (auto& t : trackings())
            if (t.window == track->hwndTrack) t.flags &= ~kinds;
        std::erase_if(trackings(), [](const Tracking& t) { return (t.flags & (TME_HOVER | TME_LEAVE)) == 0; });
        return TRUE;
    }
    if (!cursorInside(track->hwndTrack)) {
        // Tracking a window the cursor is not over reports the leave at once.
        if ((kinds & TME_LEAVE) != 0) PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        // A hover request made while the cursor is elsewhere is dropped without an error, and no
        // entry is stored.
        return TRUE;
    }
    const DWORD hover = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
    {
        std::lock_guard<std::mutex> guard(cursorLock());
        // A window has at most one entry, so a new request replaces the old one in full rather
        // than merging flags with it.
        std::erase_if(trackings(), [&](const Tracking& t) { return t.window == track->hwndTrack; });
        trackings().push_back({track->hwndTrack, kinds, hover});
    }
    if ((kinds & TME_HOVER) != 0) SetTimer(track->hwndTrack, kHoverTimer, hover, hoverTimerProc);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(cursorLock());
    *point = cursorPos;
    return TRUE;
}

// Moves the cursor and produces the mouse traffic that follows: first WM_MOUSELEAVE for tracked
// windows it is no longer over, then WM_MOUSEMOVE for the enabled window beneath it.
BOOL SetCursorPos(int x, int y) {
    std::vector<HWND> left;
    {
        std::lock_guard<std::mutex> guard(cursorLock());
        cursorPos = POINT{x, y};
    }
    {
        std::lock_guard<std::mutex> guard(cursorLock());
        for (auto& t : trackings()) {
            RECT r{};
            // A window whose rectangle cannot be read, for instance because it is gone, is treated
            // as left. Zeroing the flags also ends a pending hover, and the entry is erased below.
            if (!GetWindowRect(t.window, &r) || !PtInRect(&r, POINT{x, y})) {
                if ((t.flags & TME_LEAVE) != 0) left.push_back(t.window);
                t.flags = 0;
            }
        }
        std::erase_if(trackings(), [](const Tracking& t) { return t.flags == 0; });
    }
    // The messages are posted after the lock is released, and IsWindow skips windows that no
    // longer exist.
    for (HWND w : left)
        if (IsWindow(w)) PostMessageW(w, WM_MOUSELEAVE, 0, 0);
    // The window under the cursor learns that the mouse moved.
    if (HWND under = WindowFromPoint(POINT{x, y}); under != nullptr && IsWindowEnabled(under)) {
        // The message carries client coordinates, while the stored position is in screen
        // coordinates.
        POINT p{x, y};
        ScreenToClient(under, &p);
        PostMessageW(under, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::mutex> guard(cursorLock());
    HCURSOR old = currentCursor;
    currentCursor = cursor;
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> guard(cursorLock());
    return currentCursor;
}

// Keeps and returns only the running count: starting at 0, a first hide gives -1 and a matching
// show brings it back to 0.
int ShowCursor(BOOL show) {
    std::lock_guard<std::mutex> guard(cursorLock());
    cursorCount += show ? 1 : -1;
    return cursorCount;
}

// ---- Monitors ----

namespace {

// The one monitor handle in use; the value is an opaque token that is compared and never
// dereferenced.
const HMONITOR kPrimary = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10001));

RECT workArea() {
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const std::string text = wsi::machine().get("screen", "workArea");
    int v[4];
    // The setting must supply all four numbers as left, top, right, bottom. "0,0,1920,1040" is
    // taken, while "0,0,1920" matches three and leaves the full screen as the work area.
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) == 4) r = RECT{v[0], v[1], v[2], v[3]};
    return r;
}

}  // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Any flag other than MONITOR_DEFAULTTONULL falls back to the primary monitor, since primary
    // and nearest are the same with a single screen.
    if (PtInRect(&screen, point) || flags != MONITOR_DEFAULTTONULL) return kPrimary;
    return nullptr;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (rect == nullptr) return nullptr;
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, overlap{};
    if (IntersectRect(&overlap, &screen, rect) || flags != MONITOR_DEFAULTTONULL) return kPrimary;
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    RECT r{};
    if (window == nullptr || !GetWindowRect(window, &r)) return flags != MONITOR_DEFAULTTONULL ? kPrimary : nullptr;
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    // The size test is a minimum, so a larger structure that begins with MONITORINFO is accepted
    // too.
    if (monitor != kPrimary || info == nullptr || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    info->rcMonitor = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info->rcWork = workArea();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

// Answers only SPI_GETWORKAREA; other actions return FALSE and leave the caller's data untouched.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID data, UINT) {
    if (action == SPI_GETWORKAREA && data != nullptr) {
        *static_cast<RECT*>(data) = workArea();
        return TRUE;
    }
    return FALSE;
}

// ---- System colours ----

DWORD GetSysColor(int index) {
    // The colours of a default Windows 10 scheme, as RGB.
    static const uint32_t rgb[] = {0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464,
                                   0x000000, 0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7,
                                   0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF,
                                   0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC};
    if (index < 0 || index >= static_cast<int>(sizeof rgb / sizeof rgb[0])) return 0;
    const uint32_t v = rgb[index];
    // The table holds red in the high byte, while a COLORREF holds it in the low one. Index 13 is
    // 0x0078D7 and comes out as 0x00D77800.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Creates each colour's brush on first use and returns the same handle from then on. Callers share
// it, so it is marked stock and is not theirs to delete.
HBRUSH GetSysColorBrush(int index) {
    static std::mutex lock;
    static std::map<int, HBRUSH> brushes;
    if (index < 0 || index > COLOR_HOTLIGHT) return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    auto& b = brushes[index];
    if (b == nullptr) {
        b = CreateSolidBrush(GetSysColor(index));
        gdi::lookup(b)->stock = true;
    }
    return b;
}

