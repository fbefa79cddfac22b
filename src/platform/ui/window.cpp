// Windows and window classes: creation and destruction, data, text, geometry, show state,
// Z-order, relations, focus, activation and capture.
#include <algorithm>
#include <cstring>

#include "window_model.h"
#include "wsi/kernel.h"
#include "wsi/base_api.h"
#include "wsi/module_api.h"
#include "wsi/sysinfo_api.h"

namespace wsi::ui {

namespace {

// Keeps an in-process table of windows and window classes and answers the Win32 window calls from
// it. Handles are keys into one shared model guarded by one recursive mutex, which lets helpers
// such as find lock again under a caller that holds it. Calls change the model under that lock,
// then release it before they send messages, run hooks or notify the observer, since those run
// foreign code that may call back in. Creation enters a window into the model before its first
// message; destruction sends the messages first and erases the entry last. Focus, activation and
// capture are held per thread beside the model.
struct Model {
    std::recursive_mutex lock;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // Z-order, topmost first
    std::map<std::u16string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
    ATOM nextAtom = 0xC000;
    uintptr_t nextHandle = 0x20000;
    Observer observer;
};

Model& model() {
    static Model* m = new Model;  // outlives the static destructors of its users
    return *m;
}

// One record per thread, so setting the focus on one thread leaves the others alone. Read and
// write it only while holding the model lock, because forgetTree walks the records of all threads.
struct ThreadUi {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
};

std::map<DWORD, ThreadUi>& threadStates() {
    static auto* states = new std::map<DWORD, ThreadUi>;
    return *states;
}

// Creates an empty record on a thread's first use, so callers need no existence check. The map may
// gain an entry here, so the model lock must be held even for a read.
ThreadUi& threadUi(DWORD thread) { return threadStates()[thread]; }

// A single value shared by all threads, unlike the active window, and guarded by the model lock.
HWND foregroundWindow = nullptr;

// The address of this object serves as the HHOOK. It is held through unique_ptr so that the
// address stays the same when the vector grows or loses other entries.
struct Hook {
    int kind;
    HOOKPROC proc;
    DWORD thread;
};
std::vector<std::unique_ptr<Hook>>& hooks() {
    static auto* list = new std::vector<std::unique_ptr<Hook>>;
    return *list;
}

// Does nothing when the window is not in the list, so callers can remove first and insert
// afterwards without checking.
void removeFrom(std::vector<HWND>& list, HWND window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Places a top-level window at the top of its band (topmost windows above the others).
void placeTop(Model& m, Window& w) {
    removeFrom(m.topLevel, w.handle);
    auto pos = m.topLevel.begin();
    // Topmost windows form a prefix of the list, and a normal window goes right behind it. With
    // T1, T2, A, B, where T1 and T2 are topmost, raising B first gives T1, T2, A; the loop stops
    // at A and the result is T1, T2, B, A. A topmost window skips the loop and goes to the very
    // front.
    if ((w.exStyle & WS_EX_TOPMOST) == 0) {
        while (pos != m.topLevel.end()) {
            auto other = m.windows.find(*pos);
            if (other == m.windows.end() || (other->second->exStyle & WS_EX_TOPMOST) == 0) break;
            ++pos;
        }
    }
    m.topLevel.insert(pos, w.handle);
}

// Runs the CBT hooks of the calling thread, newest first. The first one that returns nonzero ends
// the run and gives 1, which callers take as a veto.
LRESULT runCbtHooks(int code, WPARAM wParam, LPARAM lParam) {
    // The procedures are copied so that they can run without the lock, and so that a hook may
    // install or remove hooks while the loop goes on. A hook removed during the run is still
    // called if its turn has not come.
    std::vector<HOOKPROC> procs;
    {
        std::lock_guard<std::recursive_mutex> guard(model().lock);
        for (auto& h : hooks())
            if (h->kind == WH_CBT && h->thread == GetCurrentThreadId()) procs.push_back(h->proc);
    }
    for (auto it = procs.rbegin(); it != procs.rend(); ++it)
        if ((*it)(code, wParam, lParam) != 0) return 1;
    return 0;
}

}  // namespace

// Hands out the same mutex that find and the others take, so code that locks it may still call
// them on the same thread.
std::recursive_mutex& modelLock() { return model().lock; }

// The returned shared_ptr keeps the Window object alive after its entry is erased. Holding one
// therefore does not prove that the window still exists; after sending messages, ask again with
// find or IsWindow.
std::shared_ptr<Window> find(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    auto it = model().windows.find(window);
    return it == model().windows.end() ? nullptr : it->second;
}

// Returns a snapshot in no particular order, since the table is unordered. Use topLevelWindows
// when the Z-order matters.
std::vector<std::shared_ptr<Window>> allWindows() {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    std::vector<std::shared_ptr<Window>> result;
    for (auto& [h, w] : model().windows) result.push_back(w);
    return result;
}

std::vector<HWND> topLevelWindows() {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    return model().topLevel;
}

// Returns a copy, so the caller can walk it while children are destroyed or reordered. An unknown
// handle gives an empty list.
std::vector<HWND> childrenOf(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    auto w = find(window);
    return w ? w->children : std::vector<HWND>{};
}

// Replaces all three callbacks at once. A notification that has already copied the old callback
// can still run it after this returns.
void setObserver(Observer observer) {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    model().observer = std::move(observer);
}

// The callback is copied under the lock and called after the inner block has released it, so the
// observer can take its own locks or call back into the model without this function holding the
// mutex. An unset callback is skipped. The two functions below work the same way.
void notifyShown(HWND window) {
    std::function<void(HWND)> f;
    {
        std::lock_guard<std::recursive_mutex> guard(model().lock);
        f = model().observer.shown;
    }
    if (f) f(window);
}

void notifyChanged(HWND window) {
    std::function<void(HWND)> f;
    {
        std::lock_guard<std::recursive_mutex> guard(model().lock);
        f = model().observer.changed;
    }
    if (f) f(window);
}

void notifyDestroyed(HWND window) {
    std::function<void(HWND)> f;
    {
        std::lock_guard<std::recursive_mutex> guard(model().lock);
        f = model().observer.destroyed;
    }
    if (f) f(window);
}

// Folds only A to Z, independent of locale; other letters such as Ä stay as they are. Class and
// property keys are built with it, so storing and looking up must both go through it.
std::u16string lower(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) { return lower(a) == lower(b); }

// Removes the ampersands that mark access keys: "&File" gives "File", a doubled one as in "A&&B"
// gives "A&B", and a single one at the end is dropped.
std::u16string stripMnemonic(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Steps onto the character after the ampersand, which is then copied without being
        // examined. That is why the second of two ampersands survives.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        out += text[i];
    }
    return out;
}

// Gives the thickness of the frame on each side, not a rectangle in coordinates. A sizing border
// takes precedence over a dialog frame, and that over a thin border; the client and static edges
// are added on top of whichever was chosen.
RECT frameInsets(DWORD style, DWORD exStyle) {
    int edge = 0;
    if ((style & WS_THICKFRAME) != 0) edge = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0)
        edge = GetSystemMetrics(SM_CXDLGFRAME);
    else if ((style & WS_BORDER) != 0) edge = GetSystemMetrics(SM_CXBORDER);
    if ((exStyle & WS_EX_CLIENTEDGE) != 0) edge += GetSystemMetrics(SM_CXEDGE);
    if ((exStyle & WS_EX_STATICEDGE) != 0) edge += GetSystemMetrics(SM_CXBORDER);
    RECT r{edge, edge, edge, edge};
    // WS_CAPTION consists of the two bits WS_BORDER and WS_DLGFRAME, so both must be present. A
    // plain nonzero test would give a caption to a window that only has a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) != 0 ? GetSystemMetrics(SM_CYSMCAPTION)
                                                   : GetSystemMetrics(SM_CYCAPTION);
    return r;
}

RECT clientRectOf(const Window& w) {
    RECT in = frameInsets(w.style, w.exStyle);
    // A window smaller than its frame gets an empty client area rather than a negative one: a
    // width of 10 with insets of 8 on both sides gives -6, which becomes 0.
    LONG width = std::max<LONG>(0, (w.rect.right - w.rect.left) - in.left - in.right);
    LONG height = std::max<LONG>(0, (w.rect.bottom - w.rect.top) - in.top - in.bottom);
    return RECT{0, 0, width, height};
}

// A child's rect is relative to the client area of its parent, so the position is summed up the
// parent chain to the top-level window. With a top-level window at (100,100), insets of 8 left and
// 31 top, and a frameless child at (10,20), the child's client origin is (118,151). An unknown
// handle gives (0,0).
POINT clientOriginOnScreen(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    POINT p{0, 0};
    for (auto w = find(window); w; w = (w->style & WS_CHILD) != 0 ? find(w->parent) : nullptr) {
        RECT in = frameInsets(w->style, w->exStyle);
        p.x += w->rect.left + in.left;
        p.y += w->rect.top + in.top;
        if ((w->style & WS_CHILD) == 0) break;
    }
    return p;
}

std::shared_ptr<WindowClass> findClass(LPCWSTR name) {
    // Must come before the lock is taken. The first call fills the table inside call_once and
    // needs the lock there; a thread that held the lock while waiting for call_once could block
    // the thread doing the filling forever.
    ensureStandardClasses();
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    if (name == nullptr) return nullptr;
    // A value that fits in 16 bits is an atom and not a pointer, so it must not be read as a
    // string. The table is keyed by name, hence the linear search.
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& [k, c] : model().classes)
            if (c->atom == atom) return c;
        return nullptr;
    }
    auto it = model().classes.find(lower(name));
    return it == model().classes.end() ? nullptr : it->second;
}

// Registers the built-in control and dialog classes once per process, on whichever call comes
// first. They are marked as system classes, which lets RegisterClassExW replace them and makes
// UnregisterClassW refuse them.
void ensureStandardClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto add = [](const char16_t* name, WNDPROC proc, ATOM atom, int wndExtra) {
            auto c = std::make_shared<WindowClass>();
            c->name = name;
            c->proc = proc;
            c->atom = atom;
            c->system = true;
            c->wndExtra = wndExtra;
            c->cursor = LoadCursorW(nullptr, IDC_ARROW);
            std::lock_guard<std::recursive_mutex> guard(model().lock);
            model().classes[lower(name)] = c;
        };
        add(u"Button", buttonProc, 0x0080, 0);
        add(u"Edit", editProc, 0x0081, 0);
        add(u"Static", staticProc, 0x0082, 0);
        add(u"#32770", DefDlgProcW, 0x8002, DLGWINDOWEXTRA);
        add(u"ScrollBar", scrollBarProc, 0x0084, 0);
        add(u"msctls_progress32", progressProc, 0xC100, 0);
        add(u"msctls_trackbar32", trackBarProc, 0xC101, 0);
        add(u"SysDateTimePick32", dateTimeProc, 0xC102, 0);
        add(u"SysMonthCal32", monthCalProc, 0xC103, 0);
    });
}

// An entry with the same lower-case name is replaced. Windows made from the old class hold their
// own shared_ptr to it and carry on unchanged.
ATOM registerClass(std::shared_ptr<WindowClass> c) {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    c->atom = model().nextAtom++;
    model().classes[lower(c->name)] = c;
    return c->atom;
}

void unregisterClass(const std::u16string& name) {
    std::lock_guard<std::recursive_mutex> guard(model().lock);
    model().classes.erase(lower(name));
}

// Calls the procedure stored in the window, not the one in its class, so a procedure set through
// GWLP_WNDPROC takes effect. It is read under the lock and called outside it. A window that is
// gone, or one without a procedure, gives 0.
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(model().lock);
        auto w = find(window);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

}  // namespace wsi::ui

using namespace wsi::ui;

namespace {

// Like find, but sets the last error when the handle is unknown. Functions that should leave the
// last error alone on a miss call find directly.
std::shared_ptr<Window> need(HWND window) {
    auto w = find(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

void copyClass(const WindowClass& c, WNDCLASSEXW* out) {
    out->style = c.style;
    out->lpfnWndProc = c.proc;
    out->cbClsExtra = c.clsExtra;
    out->cbWndExtra = c.wndExtra;
    out->hInstance = c.instance;
    out->hIcon = c.icon;
    out->hCursor = c.cursor;
    out->hbrBackground = c.background;
    out->lpszMenuName = nullptr;
    // Points into the class object's own string. The pointer is good only as long as that
    // WindowClass lives, so callers that need the name for longer must copy it.
    out->lpszClassName = c.name.c_str();
    out->hIconSm = c.iconSmall;
}

}  // namespace

// ---- Classes ----

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // Done before the lock below for the reason given in findClass. The findClass call further
    // down, which runs under the lock, then finds the one-time setup already finished.
    ensureStandardClasses();
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    // An atom in place of a name is turned into an empty string and so refused by the next test,
    // because registration needs a real name to use as the key.
    std::u16string name = IS_INTRESOURCE(wc->lpszClassName) ? std::u16string() : wc->lpszClassName;
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto existing = findClass(name.c_str());
    // Only a class registered by the program counts as a duplicate; a system class of that name
    // does not stop the registration.
    if (existing && !existing->system) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A class of the program may replace a system class of the same name for its own windows.
    return registerClass(c);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    auto c = findClass(className);
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    unregisterClass(c->name);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, LPWNDCLASSEXW out) {
    auto c = findClass(className);
    if (!c || out == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    copyClass(*c, out);
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW out) {
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    if (!GetClassInfoExW(instance, className, &ex) || out == nullptr) return FALSE;
    out->style = ex.style;
    out->lpfnWndProc = ex.lpfnWndProc;
    out->cbClsExtra = ex.cbClsExtra;
    out->cbWndExtra = ex.cbWndExtra;
    out->hInstance = ex.hInstance;
    out->hIcon = ex.hIcon;
    out->hCursor = ex.hCursor;
    out->hbrBackground = ex.hbrBackground;
    out->lpszMenuName = nullptr;
    out->lpszClassName = ex.lpszClassName;
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR className, int size) {
    auto w = need(window);
    if (!w || className == nullptr || size <= 0) return 0;
    const std::u16string& name = w->cls->name;
    // One place is kept for the terminating zero: with a size of 4, "Button" is copied as "But"
    // and 3 is returned.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::copy_n(name.data(), n, className);
    className[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrW(HWND window, int index) {
    auto w = need(window);
    if (!w) return 0;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    switch (index) {
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(w->cls->background);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
        case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(w->cls->icon);
        case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(w->cls->iconSmall);
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(w->cls->proc);
        case GCL_STYLE: return w->cls->style;
        default: return 0;
    }
}

// Changes the class object itself, which its windows share, so the new value holds for all of
// them. The class procedure cannot be set here: GCLP_WNDPROC falls into the default branch,
// changes nothing and returns 0.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
    auto w = need(window);
    if (!w) return 0;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    ULONG_PTR old = GetClassLongPtrW(window, index);
    switch (index) {
        case GCLP_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
        case GCLP_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
        case GCLP_HICON: w->cls->icon = reinterpret_cast<HICON>(value); break;
        case GCLP_HICONSM: w->cls->iconSmall = reinterpret_cast<HICON>(value); break;
        case GCL_STYLE: w->cls->style = static_cast<UINT>(value); break;
        default: return 0;
    }
    return old;
}


// ---- Creating and destroying windows ----

namespace {

// When a thread ends, its windows go with it (without messages: nothing runs on that thread
// any more), so that nothing is left that would wait for an answer from it.
void forgetWindowsOfThread(DWORD thread) {
    // The handles are collected first because erasing from the map during the loop over it would
    // invalidate the iterator. The list is also needed after the lock is released, to stop the
    // timers.
    std::vector<HWND> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        for (auto& [handle, w] : model().windows)
            if (w->thread == thread) gone.push_back(handle);
        for (HWND h : gone) {
            auto w = find(h);
            if (auto p = find(w->parent)) removeFrom(p->children, h);
            removeFrom(model().topLevel, h);
            if (foregroundWindow == h) foregroundWindow = nullptr;
            model().windows.erase(h);
        }
        threadStates().erase(thread);
    }
    for (HWND h : gone) killTimersOf(h);
}

void watchThreadExit() {
    // Being thread_local, the flag limits the registration to one exit callback per thread,
    // however many windows the thread creates.
    thread_local bool watched = false;
    if (watched) return;
    watched = true;
    // Read here and captured by value, so the callback does not depend on which thread identity
    // applies when it runs.
    const DWORD thread = GetCurrentThreadId();
    wsi::atThreadExit([thread] { forgetWindowsOfThread(thread); });
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    wsi::currentQueue();  // a thread that owns windows has a message queue
    watchThreadExit();
    installDispatcher();
    ensurePresenter();
    auto cls = findClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND owner = nullptr;
    // A child needs a parent that exists. For other windows the parent argument names an owner: it
    // goes into owner, and parent is set to null so that the window joins the top-level list.
    // HWND_MESSAGE is treated like no parent at all.
    if ((style & WS_CHILD) != 0) {
        if (!find(parent)) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else if (parent != nullptr && parent != HWND_MESSAGE) {
        // A top-level window's "parent" is its owner, which is always a top-level window.
        owner = GetAncestor(parent, GA_ROOT);
        if (owner == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        parent = nullptr;
    } else {
        parent = nullptr;
    }
    // CW_USEDEFAULT in x makes y default too, whatever y holds, and the same goes for width and
    // height. The defaults are zero, so such a window starts at (0,0) or with no size.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    auto w = std::make_shared<Window>();
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        Model& m = model();
        w->handle = reinterpret_cast<HWND>(m.nextHandle);
        // The counter only goes up, so handles run 0x20000, 0x20004 and so on and are not given
        // out again. A stale handle therefore fails the lookup instead of hitting a newer window.
        m.nextHandle += 4;
        w->thread = GetCurrentThreadId();
        w->cls = cls;
        // The procedure is copied into the window, so replacing it there leaves the class and its
        // other windows untouched.
        w->proc = cls->proc;
        // The window starts hidden even if WS_VISIBLE was asked for. ShowWindow at the end sets
        // the bit; if it were set already, SetWindowPos would see no change and would neither send
        // WM_SHOWWINDOW nor report the window as shown.
        w->style = style & ~WS_VISIBLE;
        // Overlapped windows always have a caption and a border.
        if ((style & (WS_CHILD | WS_POPUP)) == 0) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
        w->exStyle = exStyle;
        w->rect = RECT{x, y, x + width, y + height};
        w->parent = parent;
        w->owner = owner;
        // For a child window the menu argument carries the control identifier instead of a menu.
        w->id = (style & WS_CHILD) != 0 ? reinterpret_cast<UINT_PTR>(menu) : 0;
        w->instance = instance;
        w->extra.assign(static_cast<size_t>(std::max(0, cls->wndExtra)), 0);
        w->dialog = takePendingDialogState();
        // A window whose class uses DefDlgProcW always gets a dialog state, even without a pending
        // one, because the DWLP_ values are kept there and not in the extra bytes.
        if (!w->dialog && cls->proc == DefDlgProcW) w->dialog = std::make_unique<DialogState>();
        // The entry must exist before the hooks and creation messages below, since they refer to
        // the window by its handle.
        m.windows[w->handle] = w;
        if (parent != nullptr) {
            auto p = find(parent);
            p->children.push_back(w->handle);  // new children go to the bottom of the Z-order
        } else {
            placeTop(m, *w);
        }
    }
    HWND h = w->handle;
    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent != nullptr ? parent : owner;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    // The order matters: hooks first, then WM_NCCREATE, then WM_CREATE, and each runs only if the
    // one before agreed. WM_NCCREATE refuses with 0 but WM_CREATE with -1, so a 0 from WM_CREATE
    // means success.
    if (runCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt)) != 0 ||
        SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
        SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // Comes before SetLastError, because the calls made during destruction could overwrite the
        // error code.
        DestroyWindow(h);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A handler may have destroyed the window during its own creation. The local shared_ptr would
    // still be valid, so the model has to be asked.
    if (!IsWindow(h)) return nullptr;
    RECT r{};
    GetClientRect(h, &r);
    SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    SendMessageW(h, WM_MOVE, 0, MAKELPARAM(x, y));
    if ((style & WS_VISIBLE) != 0) ShowWindow(h, SW_SHOW);
    return h;
}

namespace {

// First of two passes: sends WM_DESTROY to the parent and then to its children, while the whole
// tree is still in the model. Handlers can thus still reach their child windows, for example to
// read their text.
void destroyTree(HWND window) {
    auto w = find(window);
    if (!w) return;
    SendMessageW(window, WM_DESTROY, 0, 0);
    for (HWND child : childrenOf(window)) destroyTree(child);
}

// Second pass, from the leaves up: each window gets WM_NCDESTROY after its children are gone, and
// only then leaves the model. Run it after destroyTree.
void forgetTree(HWND window) {
    for (HWND child : childrenOf(window)) forgetTree(child);
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    killTimersOf(window);
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    // Looked up only after the message, since the WM_NCDESTROY handler ran without the lock and
    // may have changed the model.
    auto w = find(window);
    if (!w) return;
    // Clears the handle from the records of all threads, so that none keeps a focus, active or
    // capture window that no longer exists.
    for (auto& [thread, state] : threadStates()) {
        if (state.focus == window) state.focus = nullptr;
        if (state.active == window) state.active = nullptr;
        if (state.capture == window) state.capture = nullptr;
    }
    if (foregroundWindow == window) foregroundWindow = nullptr;
    if (w->parent != nullptr) {
        if (auto p = find(w->parent)) removeFrom(p->children, window);
    }
    removeFrom(model().topLevel, window);
    model().windows.erase(window);
}

}  // namespace

BOOL DestroyWindow(HWND window) {
    auto w = need(window);
    if (!w) return FALSE;
    // Only the thread that created a window may destroy it. The check comes before anything is
    // changed, so a refused call leaves the window as it was.
    if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        // Makes a nested call harmless: a WM_DESTROY handler that calls DestroyWindow on the same
        // window gets TRUE at once instead of starting the sequence again.
        if (w->destroying) return TRUE;
        w->destroying = true;
    }
    // Owned windows go first.
    for (auto& other : allWindows())
        if (other->owner == window) DestroyWindow(other->handle);
    if (runCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(window), 0) != 0) return FALSE;
    const bool topLevel = (w->style & WS_CHILD) == 0;
    // Sent only for windows that were reported as shown, so the observer hears of an end only
    // after a beginning.
    if (topLevel && w->presented) notifyDestroyed(window);
    if ((w->style & WS_VISIBLE) != 0)
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The focus leaves a window that goes.
    HWND focus = GetFocus();
    if (focus != nullptr && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
    const HWND owner = w->owner;
    // Must be read before forgetTree, which clears the active entry. The owner is saved above for
    // use after the window has left the model.
    const bool wasActive = GetActiveWindow() == window;
    destroyTree(window);
    forgetTree(window);
    if (topLevel && wasActive && owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
    if (!topLevel) {
        // The entry is gone, but w still holds the parent's handle. The change is reported for the
        // top-level window that contained the child.
        if (auto p = find(w->parent)) notifyChanged(GetAncestor(p->handle, GA_ROOT));
    }
    return TRUE;
}

BOOL IsWindow(HWND window) { return find(window) ? TRUE : FALSE; }

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc != nullptr ? proc(window, message, wParam, lParam) : 0;
}

// ---- Window data ----

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    auto w = need(window);
    if (!w) return 0;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    if (index >= 0) {
        // In a dialog the result, procedure and user value live in the DialogState, so these three
        // indexes are answered from there before the extra bytes are considered.
        if (w->dialog && w->cls->proc == DefDlgProcW && index < DLGWINDOWEXTRA) {
            if (index == DWLP_MSGRESULT) return w->dialog->msgResult;
            if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dialog->proc);
            if (index == DWLP_USER) return w->dialog->user;
        }
        // When a full LONG_PTR does not fit but a LONG does, the shorter value is read. With 12
        // extra bytes, index 8 and a LONG_PTR of 8 bytes, 8 + 8 exceeds 12 but 8 + 4 does not, so
        // 4 bytes are read and sign-extended.
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            if (static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
                LONG v;
                // memcpy is used because the index is a byte offset that need not be aligned for
                // the type.
                std::memcpy(&v, w->extra.data() + index, sizeof v);
                return v;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) != 0 ? w->parent : w->owner);
        case GWLP_ID: return static_cast<LONG_PTR>(w->id);
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWLP_USERDATA: return w->userData;
        default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    auto w = need(window);
    if (!w) return 0;
    // Read before the change, through the getter, so that both functions agree on what an index
    // means.
    LONG_PTR old = GetWindowLongPtrW(window, index);
    bool styleChanged = false;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        if (index >= 0) {
            if (w->dialog && w->cls->proc == DefDlgProcW && index < DLGWINDOWEXTRA) {
                if (index == DWLP_MSGRESULT) w->dialog->msgResult = value;
                else if (index == DWLP_DLGPROC) w->dialog->proc = reinterpret_cast<DLGPROC>(value);
                else if (index == DWLP_USER) w->dialog->user = value;
                return old;
            }
            if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            // Writes no more than remains: with 12 extra bytes and index 8, the minimum of 8 and 4
            // gives 4 bytes. The test above has made sure that at least a LONG fits, so the
            // subtraction cannot wrap around.
            const size_t n = std::min(sizeof(LONG_PTR), w->extra.size() - static_cast<size_t>(index));
            std::memcpy(w->extra.data() + index, &value, n);
            return old;
        }
        switch (index) {
            case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
            case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
            case GWLP_HWNDPARENT:
                // A child has no owner, so the value is ignored for it; moving a child to another
                // parent is the job of SetParent.
                if ((w->style & WS_CHILD) == 0) w->owner = reinterpret_cast<HWND>(value);
                break;
            case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
            case GWL_STYLE: {
                // The visible and disabled bits follow ShowWindow and EnableWindow only.
                DWORD keep = w->style & (WS_VISIBLE);
                w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
                styleChanged = true;
                break;
            }
            case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); styleChanged = true; break;
            case GWLP_USERDATA: w->userData = value; break;
            default: SetLastError(ERROR_INVALID_INDEX); return 0;
        }
    }
    // Reported after the lock is released, and only for the two style indexes; the other values do
    // not trigger a notification.
    if (styleChanged) notifyChanged(window);
    return old;
}

LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
    auto w = need(window);
    if (!w || name == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    // The key is the lower-case name, or for an atom a string of one character with the atom's
    // value, which fits because an atom has 16 bits. GetPropW and RemovePropW must build the key
    // the same way. Setting an existing name replaces its value.
    w->props[IS_INTRESOURCE(name) ? std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name))) : lower(name)] = data;
    return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
    auto w = find(window);
    if (!w || name == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    auto it = w->props.find(IS_INTRESOURCE(name) ? std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name))) : lower(name));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
    HANDLE old = GetPropW(window, name);
    auto w = find(window);
    if (w && name != nullptr) {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        w->props.erase(IS_INTRESOURCE(name) ? std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name))) : lower(name));
    }
    return old;
}

// ---- Text ----

int GetWindowTextW(HWND window, LPWSTR text, int size) {
    if (text == nullptr || size <= 0) return 0;
    // Cleared before the handle is checked, so the caller has a valid empty string even if the
    // window does not exist or its procedure writes nothing.
    text[0] = 0;
    if (!need(window)) return 0;
    // The text is asked for by message and not read from the window object, so a window procedure
    // can supply its own.
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
    if (!need(window)) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!need(window)) return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

// ---- Geometry ----

BOOL GetWindowRect(HWND window, LPRECT rect) {
    auto w = need(window);
    if (!w || rect == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    RECT r = w->rect;
    if ((w->style & WS_CHILD) != 0) {
        // Only a child's rect needs shifting, by the client origin of its parent; the rect of a
        // top-level window is already in screen coordinates.
        POINT o = clientOriginOnScreen(w->parent);
        OffsetRect(&r, o.x, o.y);
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    auto w = need(window);
    if (!w || rect == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    *rect = clientRectOf(*w);
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!need(window) || point == nullptr) return FALSE;
    POINT o = clientOriginOnScreen(window);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    if (!need(window) || point == nullptr) return FALSE;
    POINT o = clientOriginOnScreen(window);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

// Goes through screen coordinates, with null standing for the screen itself. If the client origins
// are (118,151) and (100,100), each point moves by (18,51). The shift is also returned, x in the
// low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = from != nullptr ? clientOriginOnScreen(from) : POINT{0, 0};
    POINT b = to != nullptr ? clientOriginOnScreen(to) : POINT{0, 0};
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr) return FALSE;
    // The same rule as in CreateWindowExW, which gives overlapped windows a caption. If the two
    // differed, a window sized with this function would get a client area of the wrong height.
    if ((style & (WS_CHILD | WS_POPUP)) == 0) style |= WS_CAPTION;
    // Reverses clientRectOf: a client area of 200 by 100 with insets of 4, and 23 at the top,
    // becomes (-4,-23,204,104), which is 208 by 127. Taking the insets off again gives 200 by 100.
    RECT in = frameInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = need(window);
    if (!w) return FALSE;
    // The handler of WM_WINDOWPOSCHANGING may edit this structure, so the steps under the lock
    // read pos and not the arguments.
    WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
    if ((flags & SWP_NOSENDCHANGING) == 0)
        SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    bool show = false, hide = false, moved = false, sized = false;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        if ((pos.flags & SWP_NOMOVE) == 0 && (pos.x != w->rect.left || pos.y != w->rect.top)) {
            OffsetRect(&w->rect, pos.x - w->rect.left, pos.y - w->rect.top);
            moved = true;
        }
        if ((pos.flags & SWP_NOSIZE) == 0) {
            // Negative sizes are raised to zero, so right never falls below left.
            const int width = std::max(0, pos.cx), height = std::max(0, pos.cy);
            if (width != w->rect.right - w->rect.left || height != w->rect.bottom - w->rect.top) {
                w->rect.right = w->rect.left + width;
                w->rect.bottom = w->rect.top + height;
                sized = true;
            }
        }
        if ((pos.flags & SWP_NOZORDER) == 0) {
            const bool topLevel = (w->style & WS_CHILD) == 0;
            if (topLevel) {
                // The topmost bit is changed before placeTop runs, because placeTop chooses the
                // band from it. HWND_TOP leaves the bit alone, so a normal window raised that way
                // stays below the topmost ones.
                if (pos.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
                else if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
                auto& list = model().topLevel;
                if (pos.hwndInsertAfter == HWND_BOTTOM) {
                    removeFrom(list, window);
                    list.push_back(window);
                } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
                           pos.hwndInsertAfter == HWND_NOTOPMOST) {
                    placeTop(model(), *w);
                } else {
                    removeFrom(list, window);
                    // Searched only after the window itself was removed, since the removal shifts
                    // positions. With A, B, C and C placed after A, the list becomes A, B and then
                    // A, C, B. If the named window is not in the list, the window goes to the
                    // bottom.
                    auto it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
                    list.insert(it == list.end() ? list.end() : it + 1, window);
                }
            } else if (auto p = find(w->parent)) {
                // Children have no topmost band, so all three top values mean the front of the
                // parent's list.
                auto& list = p->children;
                removeFrom(list, window);
                if (pos.hwndInsertAfter == HWND_BOTTOM) {
                    list.push_back(window);
                } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
                           pos.hwndInsertAfter == HWND_NOTOPMOST) {
                    list.insert(list.begin(), window);
                } else {
                    auto it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
                    list.insert(it == list.end() ? list.end() : it + 1, window);
                }
            }
        }
        // Acts only on a real change of the bit, so showing a visible window sends no
        // WM_SHOWWINDOW and does not activate it again.
        if ((pos.flags & SWP_SHOWWINDOW) != 0 && (w->style & WS_VISIBLE) == 0) {
            w->style |= WS_VISIBLE;
            show = true;
        }
        if ((pos.flags & SWP_HIDEWINDOW) != 0 && (w->style & WS_VISIBLE) != 0) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
            hide = true;
        }
    }
    // From here on the model already holds the new position and state, and the lock is free.
    // Handlers that ask for the rectangle or visibility get the new values.
    if (show || hide) SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (sized) {
        RECT r{};
        GetClientRect(window, &r);
        SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
    if (moved) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    if (show && (w->style & WS_CHILD) == 0) {
        if ((pos.flags & SWP_NOACTIVATE) == 0 && (w->exStyle & WS_EX_NOACTIVATE) == 0)
            SetActiveWindow(window);
        {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            // Remembered for DestroyWindow, which reports the end of the window only if this was
            // set.
            w->presented = true;
        }
        notifyShown(window);
    } else if (hide && (w->style & WS_CHILD) == 0 && GetActiveWindow() == window) {
        // Hiding the active window passes activation to its owner; without an owner the value is
        // null and the thread is left with no active window.
        SetActiveWindow(w->owner);
    }
    if (show || hide || moved || sized || (flags & SWP_FRAMECHANGED) != 0)
        notifyChanged(GetAncestor(window, GA_ROOT));
    return TRUE;
}

namespace {

// The right and bottom edges lie outside: a rectangle from 0 to 10 contains 9 but not 10. Two
// windows side by side therefore never both claim a point.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Finds the deepest visible child under a screen point. Children are tried front to back, so the
// upper one wins where two overlap, and a hidden child is skipped with everything in it.
HWND childAt(HWND parent, POINT screen) {
    for (HWND child : childrenOf(parent)) {
        auto c = find(child);
        if (!c || (c->style & WS_VISIBLE) == 0) continue;
        RECT r{};
        GetWindowRect(child, &r);
        if (contains(r, screen)) {
            HWND deeper = childAt(child, screen);
            return deeper != nullptr ? deeper : child;
        }
    }
    return nullptr;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
    for (HWND top : topLevelWindows()) {
        auto w = find(top);
        if (!w || (w->style & WS_VISIBLE) == 0) continue;
        RECT r{};
        GetWindowRect(top, &r);
        if (!contains(r, point)) continue;
        HWND child = childAt(top, point);
        return child != nullptr ? child : top;
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    if (!need(parent)) return nullptr;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    // Looks at direct children only and, unlike WindowFromPoint, counts hidden ones too. The point
    // was converted because GetWindowRect gives screen coordinates; the final test uses the
    // original one, since the client rect starts at (0,0).
    for (HWND child : childrenOf(parent)) {
        RECT r{};
        GetWindowRect(child, &r);
        if (contains(r, screen)) return child;
    }
    RECT client{};
    GetClientRect(parent, &client);
    return contains(client, point) ? parent : nullptr;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dest, const RECT* source) {
    if (dest == nullptr || source == nullptr) return FALSE;
    *dest = *source;
    return TRUE;
}
// Negative values shrink the rectangle: dx of -2 turns 0 to 10 into 2 to 8. Nothing stops the
// edges from crossing, so a large negative value can leave an empty rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}
BOOL IsRectEmpty(const RECT* rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}
BOOL PtInRect(const RECT* rect, POINT point) { return rect != nullptr && contains(*rect, point) ? TRUE : FALSE; }
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Built in a local first, so dest may be the same object as a or b. Rectangles that only touch
    // do not intersect: 0 to 10 and 10 to 20 give left 10 and right 10, which counts as empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dest = RECT{};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty rectangle adds nothing, so the other one is copied. Otherwise an empty one at (0,0)
    // would stretch the union to the origin. The result is FALSE only if both are empty or a
    // pointer is null.
    if (IsRectEmpty(a)) return CopyRect(dest, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(dest, a);
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top &&
                   a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

// ---- Show state, Z-order, relations ----

BOOL ShowWindow(HWND window, int command) {
    auto w = need(window);
    if (!w) return FALSE;
    // Saved before the change, because the return value tells whether the window was visible
    // earlier, not whether the call worked.
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    switch (command) {
        case SW_HIDE: flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE; break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
        case SW_SHOWMINNOACTIVE: flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE; break;
        default: flags |= SWP_SHOWWINDOW; break;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        // Sets the minimize and maximize bits only; the stored rectangle stays as it is. This
        // comes before SetWindowPos so that its messages already see the new state. SW_SHOW
        // matches no branch and keeps the bits.
        if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
            w->style |= WS_MINIMIZE;
            w->style &= ~static_cast<DWORD>(WS_MAXIMIZE);
        } else if (command == SW_MAXIMIZE) {
            w->style |= WS_MAXIMIZE;
            w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
        } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
            w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        }
    }
    SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    // A child counts as visible only if its ancestors are too. The walk ends with TRUE at the
    // first window that is not a child, and with FALSE at a hidden window or where the parent
    // chain breaks.
    for (auto w = find(window); w; w = find(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) return FALSE;
        if ((w->style & WS_CHILD) == 0) return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND window) {
    auto w = find(window);
    return w && (w->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
    auto w = find(window);
    return w && (w->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    auto w = need(window);
    if (!w) return FALSE;
    bool wasDisabled, changed;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // True when the call really switches the state: a disabled window being enabled compares
        // true with true, an enabled one being disabled false with false. Both give true; the
        // other two cases give false, and no message is sent.
        changed = wasDisabled == (enable != FALSE);
        if (enable) w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else w->style |= WS_DISABLED;
    }
    if (changed) {
        if (!enable) {
            HWND focus = GetFocus();
            // A disabled window must not keep the keyboard, nor may a child inside it, so the
            // focus is cleared before WM_ENABLE is sent.
            if (focus == window || IsChild(window, focus)) SetFocus(nullptr);
        }
        SendMessageW(window, WM_ENABLE, enable, 0);
        notifyChanged(GetAncestor(window, GA_ROOT));
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    auto w = find(window);
    return w && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
    auto w = need(window);
    if (!w) return nullptr;
    // A popup reports its owner as its parent, while an overlapped window reports null even if it
    // has an owner.
    return (w->style & WS_CHILD) != 0 ? w->parent : ((w->style & WS_POPUP) != 0 ? w->owner : nullptr);
}

HWND SetParent(HWND child, HWND parent) {
    auto w = need(child);
    if (!w) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    HWND old = w->parent;
    // The window is taken out of both possible lists before it is inserted, so it cannot appear
    // twice. It lands in front of its new siblings, or, with a null or unknown parent, at the top
    // of its band among the top-level windows.
    if (auto p = find(old)) removeFrom(p->children, child);
    removeFrom(model().topLevel, child);
    if (auto p = find(parent)) {
        w->parent = parent;
        p->children.insert(p->children.begin(), child);
    } else {
        w->parent = nullptr;
        placeTop(model(), *w);
    }
    return old;
}

HWND GetAncestor(HWND window, UINT flags) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    auto w = find(window);
    if (!w) return nullptr;
    switch (flags) {
        case GA_PARENT: return (w->style & WS_CHILD) != 0 ? w->parent : nullptr;
        case GA_ROOT:
            // Climbs while the window is a child, and stops at the last window found if a parent
            // is missing. Calling it on a top-level window returns that window itself.
            while ((w->style & WS_CHILD) != 0) {
                auto p = find(w->parent);
                if (!p) break;
                w = p;
            }
            return w->handle;
        case GA_ROOTOWNER: {
            HWND root = GetAncestor(window, GA_ROOT);
            // Follows the owners upward from the root: for a button in a dialog owned by a main
            // window, root is first the dialog and then the main window.
            for (auto r = find(root); r && r->owner != nullptr; r = find(r->owner)) root = r->owner;
            return root;
        }
        default: return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND window) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    for (auto w = find(window); w && (w->style & WS_CHILD) != 0; w = find(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}

HWND GetWindow(HWND window, UINT command) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    auto w = need(window);
    if (!w) return nullptr;
    if (command == GW_OWNER) return w->owner;
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    // Lists run from front to back, so GW_HWNDNEXT gives the window just below and GW_HWNDPREV the
    // one just above. Both return null at the ends.
    std::vector<HWND> siblings = (w->style & WS_CHILD) != 0 ? childrenOf(w->parent) : model().topLevel;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    if (it == siblings.end()) return nullptr;
    switch (command) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND window) {
    if (window == nullptr) {
        auto list = topLevelWindows();
        return list.empty() ? nullptr : list.front();
    }
    return GetWindow(window, GW_CHILD);
}

// The desktop has no window object here. Null fits the other calls: MapWindowPoints takes it as
// the screen and FindWindowExW as the parent of the top-level windows.
HWND GetDesktopWindow() { return nullptr; }

namespace {

bool nameMatches(const Window& w, LPCWSTR className, LPCWSTR windowName) {
    if (className != nullptr) {
        // Resolving through findClass lets the class be given by name in any letter case or by
        // atom. The window text, in contrast, must match exactly, and it is read from the model
        // without sending WM_GETTEXT.
        auto c = findClass(className);
        if (!c || c != w.cls) return false;
    }
    return windowName == nullptr || w.text == windowName;
}

}  // namespace

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    for (HWND top : topLevelWindows()) {
        auto w = find(top);
        if (w && nameMatches(*w, className, windowName)) return top;
    }
    // Clears any code left by an earlier call, so that finding nothing does not look like an
    // error.
    SetLastError(ERROR_SUCCESS);
    return nullptr;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
    std::vector<HWND> list = parent != nullptr ? childrenOf(parent) : topLevelWindows();
    auto it = list.begin();
    if (childAfter != nullptr) {
        // The search resumes behind childAfter, so passing the last result back in walks through
        // all matches. If childAfter is no longer in the list, the iterator is at the end and the
        // result is null.
        it = std::find(list.begin(), list.end(), childAfter);
        if (it != list.end()) ++it;
    }
    for (; it != list.end(); ++it) {
        auto w = find(*it);
        if (w && nameMatches(*w, className, windowName)) return *it;
    }
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    for (HWND top : topLevelWindows())
        if (IsWindow(top) && !proc(top, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    for (HWND child : childrenOf(parent)) {
        // The list is a snapshot and the callback may destroy windows, so each handle is checked
        // just before use.
        if (!IsWindow(child)) continue;
        if (!proc(child, lParam)) return FALSE;
        // Goes depth first, each child before its own descendants. A FALSE from the callback at
        // any depth is passed up and ends the whole walk.
        if (!EnumChildWindows(child, proc, lParam)) return FALSE;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    for (HWND top : topLevelWindows()) {
        auto w = find(top);
        if (w && w->thread == threadId && !proc(top, lParam)) return FALSE;
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    auto w = find(window);
    if (!w) return 0;
    // The model holds only windows of this process, so the current process id is right for each of
    // them.
    if (processId != nullptr) *processId = GetCurrentProcessId();
    return w->thread;
}

BOOL BringWindowToTop(HWND window) {
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- Focus, activation, capture ----

HWND SetFocus(HWND window) {
    const DWORD thread = GetCurrentThreadId();
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        old = threadUi(thread).focus;
        if (window != nullptr) {
            auto w = find(window);
            // The focus can only go to a window of the calling thread. This and the disabled check
            // below return before anything is stored, so a refused call leaves the focus where it
            // was.
            if (!w || w->thread != thread) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if ((w->style & WS_DISABLED) != 0) return nullptr;
        }
        if (old == window) return old;
        // Stored before the messages are sent, so a handler that calls GetFocus already gets the
        // new window. The early return above keeps a repeated call from sending messages again.
        threadUi(thread).focus = window;
    }
    if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr) {
        HWND root = GetAncestor(window, GA_ROOT);
        // The top-level window is activated between WM_KILLFOCUS and WM_SETFOCUS, so a control
        // that receives the focus already sits in an active window.
        if (root != GetActiveWindow()) SetActiveWindow(root);
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        notifyChanged(root);
    }
    return old;
}

namespace wsi::ui {
HWND focusOfThread(DWORD thread) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    return threadUi(thread).focus;
}
}  // namespace wsi::ui

HWND GetFocus() {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    return threadUi(GetCurrentThreadId()).focus;
}

HWND SetActiveWindow(HWND window) {
    const DWORD thread = GetCurrentThreadId();
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        old = threadUi(thread).active;
        if (window != nullptr) {
            // Activation applies to top-level windows, so a child handle is replaced by its root
            // before the comparison with the old one.
            window = GetAncestor(window, GA_ROOT);
            auto w = find(window);
            if (!w || w->thread != thread) return nullptr;
        }
        if (old == window) return old;
        threadUi(thread).active = window;
        // Passing null clears the thread's active window but leaves the foreground window
        // unchanged.
        if (window != nullptr) foregroundWindow = window;
    }
    if (old != nullptr && IsWindow(old)) {
        // The old window is told first, then the new one, and each learns the other's handle in
        // WM_ACTIVATE. The old one may have been destroyed meanwhile, hence the IsWindow check.
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    }
    if (window != nullptr) {
        SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    return threadUi(GetCurrentThreadId()).active;
}

BOOL SetForegroundWindow(HWND window) {
    if (!need(window)) return FALSE;
    auto w = find(window);
    if (w->thread == GetCurrentThreadId()) SetActiveWindow(window);
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    // Needed even after SetActiveWindow, which returns early when the window is already active on
    // its thread and then does not touch this value. For a window of another thread, this
    // assignment is all that happens; no activation messages are sent.
    foregroundWindow = GetAncestor(window, GA_ROOT);
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    return foregroundWindow;
}

HWND SetCapture(HWND window) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    HWND old = threadUi(GetCurrentThreadId()).capture;
    threadUi(GetCurrentThreadId()).capture = window;
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        old = threadUi(GetCurrentThreadId()).capture;
        // Cleared before WM_CAPTURECHANGED goes out, so a handler that calls GetCapture sees null,
        // and one that calls ReleaseCapture again finds nothing to release and causes no second
        // message.
        threadUi(GetCurrentThreadId()).capture = nullptr;
    }
    if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    return threadUi(GetCurrentThreadId()).capture;
}

// ---- Hooks ----

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
    if (proc == nullptr || kind != WH_CBT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    // A thread id of 0 means the calling thread here, not all threads, since runCbtHooks compares
    // the stored id with the current thread.
    hooks().push_back(std::make_unique<Hook>(Hook{kind, proc, threadId != 0 ? threadId : GetCurrentThreadId()}));
    return reinterpret_cast<HHOOK>(hooks().back().get());
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    std::lock_guard<std::recursive_mutex> guard(modelLock());
    auto& list = hooks();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Compares addresses without dereferencing the handle, so an unknown one just fails to
        // match. Erasing the entry frees the Hook, and the handle is invalid from then on.
        if (reinterpret_cast<HHOOK>(it->get()) == hook) {
            list.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
}

// Has nothing to pass on, because runCbtHooks calls the hooks one after another itself. A hook
// that returns this value gives 0, which lets the next one run.
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }
