// Window messages: sending (also across threads), posting into the kernel's per-thread queues,
// dispatch and translation, timers on the virtual clock, the default window procedure.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "window_model.h"
#include "wsi/base_api.h"
#include "wsi/kernel.h"

using namespace wsi::ui;

namespace {

// A count, not a flag: a thread that is handling one sent message can serve another inside it, and
// the inner one ending must not clear the state of the outer one. InSendMessage reads it.
thread_local int sendDepthFromOthers = 0;  // > 0 while handling a message another thread sent

// Turns a key press into a character message in the calling thread's world of queues and returns
// TRUE only when one was posted. The key message itself is left as it is, so the caller still
// dispatches it.
BOOL translate(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    char16_t ch = 0;
    const WPARAM key = msg->wParam;
    // Digit key codes equal their characters, so '7' passes through unchanged. Letter key codes
    // equal the capitals and are shifted to lower case: 0x41 - 'A' + 'a' gives 0x61, 'a'.
    if (key == VK_RETURN) ch = u'\r';
    else if (key == VK_ESCAPE) ch = 0x1B;
    else if (key == VK_BACK) ch = 0x08;
    else if (key == VK_TAB) ch = u'\t';
    else if (key == VK_SPACE) ch = u' ';
    else if ((key >= '0' && key <= '9')) ch = static_cast<char16_t>(key);
    else if (key >= 'A' && key <= 'Z') ch = static_cast<char16_t>(key - 'A' + 'a');
    // Zero means the key has no character here, such as an arrow or function key.
    if (ch == 0) return FALSE;
    // The character goes through the queue, so it comes after whatever is already waiting there.
    // The system variant is kept apart so that Alt combinations don't arrive as typed text.
    PostMessageW(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
    return TRUE;
}

LRESULT dispatch(const MSG* msg) {
    // Timers with a callback are handled before the window lookup, because a thread timer has a
    // null window and would be dropped below. The callback pointer travels in lParam, where fire()
    // put it.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), GetTickCount());
        return 0;
    }
    auto w = find(msg->hwnd);
    // A window can be destroyed while its messages still wait, so a failed lookup drops the
    // message quietly. The thread check keeps a window procedure on the thread that owns the
    // window.
    if (!w || w->thread != GetCurrentThreadId()) return 0;
    return deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Timers ----

struct Timer {
    // Null for a thread timer. Window and id together identify a timer in the list.
    HWND window;
    UINT_PTR id;
    // The thread whose queue receives the ticks.
    DWORD thread;
    // Counted on the virtual clock, whereas due is a point in real time; wsi::realDuration
    // converts between the two.
    UINT period;
    TIMERPROC proc;
    std::chrono::steady_clock::time_point due;
};

struct Timers {
    // Guards the list, the running flag and the id counter. Where both locks are needed, this one
    // is taken first and wsi::waitLock() second, as in fire(); taking them the other way round
    // could deadlock.
    std::mutex lock;
    // Wakes timerThread when a new or changed timer may be due before the moment it sleeps until.
    std::condition_variable changed;
    std::vector<Timer> list;
    bool running = false;
    // Starts at 1 because SetTimer returns 0 for failure.
    UINT_PTR nextThreadTimer = 1;
};

Timers& timers() {
    static Timers* t = new Timers;  // its thread outlives static destructors
    return *t;
}

// Posts WM_TIMER unless one for the same timer is still waiting in the queue: a timer
// never piles up messages.
void fire(const Timer& t) {
    auto queue = wsi::queueOf(t.thread);
    // The thread has no queue, so the tick is dropped.
    if (!queue) return;
    {
        // The search and the push share one hold of the lock, so no second tick can slip in
        // between. A thread busy for ten periods of a timer finds one tick waiting, not ten.
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        for (const MSG& m : queue->posted)
            if (m.message == WM_TIMER && m.hwnd == t.window && m.wParam == t.id) return;
        MSG msg{};
        msg.hwnd = t.window;
        msg.message = WM_TIMER;
        msg.wParam = t.id;
        msg.lParam = reinterpret_cast<LPARAM>(t.proc);
        msg.time = GetTickCount();
        queue->posted.push_back(msg);
        queue->arrivedSinceLook = true;
    }
    // Called after the lock is released, so that woken threads don't at once block on it.
    wsi::notifyWaiters();
}

// Runs for the life of the process on a detached thread, holding the timers' lock except while it
// sleeps.
void timerThread() {
    Timers& t = timers();
    std::unique_lock<std::mutex> guard(t.lock);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        // An upper bound for the sleep when the list is empty or each timer is further away.
        auto next = now + std::chrono::hours(1);
        std::vector<Timer> due;
        for (auto& timer : t.list) {
            if (timer.due <= now) {
                due.push_back(timer);
                // The next tick counts from now, not from the missed due time, so late ticks
                // aren't made up in a burst. With a real period of 50, a timer due at 100 but seen
                // at 130 is next due at 180, not 150.
                timer.due = now + wsi::realDuration(timer.period);
            }
            next = std::min(next, timer.due);
        }
        // The ticks are posted under the timers' lock: once KillTimer has taken a timer out of
        // the list and swept its queued ticks, no tick of it can arrive any more.
        for (auto& timer : due) fire(timer);
        // Posting took time, and another timer may have come due meanwhile, so the list is scanned
        // again before sleeping.
        if (!due.empty()) continue;
        // The wait releases the lock, which lets SetTimer and KillTimer in. An early or spurious
        // wake is harmless, since the loop works everything out afresh.
        t.changed.wait_until(guard, next);
    }
}

// Callers take the timer out of the list first; otherwise timerThread could post a new tick right
// after this sweep. With anyId set, id is ignored and each queued tick of the window goes. Other
// messages keep their order.
void removePendingTimerMessages(DWORD thread, HWND window, UINT_PTR id, bool anyId) {
    auto queue = wsi::queueOf(thread);
    if (!queue) return;
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    auto& posted = queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const MSG& m) {
                                    return m.message == WM_TIMER && m.hwnd == window && (anyId || m.wParam == id);
                                }),
                 posted.end());
}

// ---- Sending across threads ----

LRESULT sendToOtherThread(HWND window, DWORD thread, UINT message, WPARAM wParam, LPARAM lParam,
                          DWORD timeoutMs, bool* timedOut) {
    auto queue = wsi::queueOf(thread);
    if (!queue) return 0;
    struct Call {
        HANDLE done = nullptr;
        LRESULT result = 0;
    };
    // Shared with the queued lambda, because a sender that times out leaves this function while
    // the work may still be queued or running.
    auto call = std::make_shared<Call>();
    call->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        // Runs on the receiving thread when it serves its sent work. The result is stored before
        // the event is set, so a sender that sees the event also sees the result.
        queue->sent.push_back([call, window, message, wParam, lParam] {
            ++sendDepthFromOthers;
            call->result = deliver(window, message, wParam, lParam);
            --sendDepthFromOthers;
            SetEvent(call->done);
        });
        queue->arrivedSinceLook = true;
    }
    wsi::notifyWaiters();
    auto mine = wsi::currentQueue();
    const auto start = std::chrono::steady_clock::now();
    bool answered = false;
    // Waits in short slices rather than once, so that a vanished window and an expired timeout are
    // noticed even if the event is never set.
    for (;;) {
        // While it waits, the sender serves what others send to its own windows, so two
        // threads that send to each other do not deadlock.
        DWORD r = wsi::waitForObjects(1, &call->done, false, 50, mine.get(), QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) {
            answered = true;
            break;
        }
        // One past the single handle means that sent work has arrived in this thread's own queue.
        if (r == WAIT_OBJECT_0 + 1) {
            wsi::runSentWork();
            continue;
        }
        // A window (or thread) that went away never answers.
        if (!IsWindow(window) || !wsi::queueOf(thread)) break;
        // Checked only after a slice in which nothing happened, so a timeout can be noticed
        // somewhat late, and later still while the sender is serving other threads' messages.
        if (timeoutMs != INFINITE &&
            std::chrono::steady_clock::now() - start >= wsi::realDuration(timeoutMs)) {
            if (timedOut != nullptr) *timedOut = true;
            break;
        }
    }
    // A call given up on may still be running on the other thread, which writes the result
    // when it ends: it is read only once the call has answered.
    const LRESULT result = answered ? call->result : 0;
    CloseHandle(call->done);
    return result;
}

}  // namespace

namespace wsi::ui {

// Registers the two functions above with the kernel side, which knows nothing of windows. Repeated
// calls, also from several threads, register them once.
void installDispatcher() {
    static std::once_flag once;
    std::call_once(once, [] {
        wsi::setMessageDispatcher(dispatch);
        wsi::setMessageTranslator(translate);
    });
}

void killTimersOf(HWND window) {
    Timers& t = timers();
    // Copies are kept because the sweep needs each timer's thread after the list entry is gone.
    std::vector<Timer> removed;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        for (auto& timer : t.list)
            if (timer.window == window) removed.push_back(timer);
        std::erase_if(t.list, [&](const Timer& timer) { return timer.window == window; });
    }
    for (auto& timer : removed) removePendingTimerMessages(timer.thread, window, 0, true);
}

// WM_NULL carries no work; posting it only makes a thread that waits for messages return from the
// wait and look around.
void wakeThread(DWORD threadId) { PostThreadMessageW(threadId, WM_NULL, 0, 0); }

}  // namespace wsi::ui

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        // The windows are served one after another, each finishing before the next starts, and
        // their answers are discarded.
        for (HWND top : topLevelWindows()) SendMessageW(top, message, wParam, lParam);
        return 0;
    }
    auto w = find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A direct call that bypasses the queue, so it runs ahead of messages already posted to the
    // same window.
    if (w->thread == GetCurrentThreadId()) return deliver(window, message, wParam, lParam);
    return sendToOtherThread(window, w->thread, message, wParam, lParam, INFINITE, nullptr);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT,
                            UINT timeout, PDWORD_PTR result) {
    auto w = find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bool timedOut = false;
    // On the own thread this is a plain call and the timeout has no effect.
    LRESULT r = w->thread == GetCurrentThreadId()
                    ? deliver(window, message, wParam, lParam)
                    : sendToOtherThread(window, w->thread, message, wParam, lParam, timeout, &timedOut);
    if (timedOut) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    // The window's answer goes out through the pointer, since the return value only tells whether
    // the send completed. An answer of 0 thus stays distinct from a failure.
    if (result != nullptr) *result = static_cast<DWORD_PTR>(r);
    return 1;
}

BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return FALSE;
    if (w->thread == GetCurrentThreadId()) {
        deliver(window, message, wParam, lParam);
        return TRUE;
    }
    auto queue = wsi::queueOf(w->thread);
    if (!queue) return FALSE;
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        // Captured by value, because nobody waits and this frame is gone when the work runs. What
        // lParam points to must therefore outlive the call.
        queue->sent.push_back([=] { deliver(window, message, wParam, lParam); });
        queue->arrivedSinceLook = true;
    }
    wsi::notifyWaiters();
    return TRUE;
}

BOOL InSendMessage() { return sendDepthFromOthers > 0 ? TRUE : FALSE; }

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a window the message goes to the calling thread's own queue.
    if (window == nullptr) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    if (window == HWND_BROADCAST) {
        for (HWND top : topLevelWindows()) PostMessageW(top, message, wParam, lParam);
        return TRUE;
    }
    auto w = find(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto queue = wsi::queueOf(w->thread);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        MSG msg{};
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = GetTickCount();
        // The cursor position is recorded at posting time, as the pointer may have moved on when
        // the message is read.
        GetCursorPos(&msg.pt);
        queue->posted.push_back(msg);
        queue->arrivedSinceLook = true;
    }
    wsi::notifyWaiters();
    return TRUE;
}

// Reports the kinds of message waiting, without removing them. Both words of the result carry the
// same bits: a lone WM_TIMER asked for with QS_TIMER (0x0010) gives 0x00100010.
DWORD GetQueueStatus(UINT flags) {
    auto queue = wsi::currentQueue();
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    DWORD now = 0;
    for (const MSG& m : queue->posted) {
        if (m.message == WM_TIMER) now |= QS_TIMER;
        else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) now |= QS_KEY;
        else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) now |= QS_MOUSEBUTTON;
        else now |= QS_POSTMESSAGE;
    }
    if (!queue->sent.empty()) now |= QS_SENDMESSAGE;
    now &= flags;
    return MAKELONG(now, now);
}

BOOL WaitMessage() {
    auto queue = wsi::currentQueue();
    // With no handles and no time limit, only the queue can end this wait.
    wsi::waitForObjects(0, nullptr, false, INFINITE, queue.get(), QS_ALLINPUT);
    return TRUE;
}

DWORD GetMessagePos() {
    POINT p{};
    GetCursorPos(&p);
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

LONG GetMessageTime() { return static_cast<LONG>(GetTickCount()); }

UINT RegisterWindowMessageW(LPCWSTR name) {
    static std::mutex lock;
    static std::map<std::u16string, UINT> registered;
    if (name == nullptr || *name == 0) return 0;
    std::lock_guard<std::mutex> guard(lock);
    // The number comes from the map's size before the insertion: the first name gets 0xC000, the
    // second 0xC001. A name already present, in either case of letters, keeps its number because
    // emplace doesn't overwrite.
    auto [it, inserted] = registered.emplace(lower(name), 0xC000 + static_cast<UINT>(registered.size()));
    return it->second;
}

// ---- Timers ----

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // Callback timers depend on dispatch() to run their TIMERPROC, so it has to be in place before
    // the first tick.
    installDispatcher();
    DWORD thread = GetCurrentThreadId();
    if (window != nullptr) {
        auto w = find(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->thread != thread) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    wsi::currentQueue();
    elapse = std::max<UINT>(elapse, USER_TIMER_MINIMUM);
    Timers& t = timers();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        // A thread timer gets a fresh id and the one passed in is ignored.
        if (window == nullptr) id = t.nextThreadTimer++;
        Timer timer{window, id, thread, elapse, proc, std::chrono::steady_clock::now() + wsi::realDuration(elapse)};
        auto it = std::find_if(t.list.begin(), t.list.end(),
                               [&](const Timer& x) { return x.window == window && x.id == id; });
        // Setting an existing timer again replaces it whole: new period, new callback, and the
        // wait starts over.
        if (it != t.list.end()) *it = timer;
        else t.list.push_back(timer);
        // The thread starts with the first timer. The flag is read and set under the lock, so two
        // first callers can't start two threads.
        if (!t.running) {
            t.running = true;
            std::thread(timerThread).detach();
        }
    }
    // Without this, a thread sleeping towards a distant due time would miss a short timer added
    // now.
    t.changed.notify_all();
    return window == nullptr ? id : (id != 0 ? id : 1);
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    Timers& t = timers();
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = std::find_if(t.list.begin(), t.list.end(),
                               [&](const Timer& x) { return x.window == window && x.id == id; });
        if (it == t.list.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Copied before the erase, which invalidates the iterator.
        thread = it->thread;
        t.list.erase(it);
    }
    removePendingTimerMessages(thread, window, id, false);
    return TRUE;
}

// ---- The default window procedure ----

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            // The name can be a small integer instead of a pointer, and reading that as a string
            // would crash.
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                w->text = cs->lpszName;
            }
            return TRUE;
        }
        case WM_SETTEXT: {
            {
                // The inner scope ends before notifyChanged, so this lock isn't held during the
                // notification.
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                w->text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"";
            }
            notifyChanged(GetAncestor(window, GA_ROOT));
            return TRUE;
        }
        case WM_GETTEXT: {
            if (wParam == 0 || lParam == 0) return 0;
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            // wParam counts the buffer in characters including the terminator. For "Hello" and a
            // buffer of 4, three characters are copied, then the zero, and 3 is returned.
            const size_t n = std::min<size_t>(w->text.size(), wParam - 1);
            std::copy_n(w->text.data(), n, out);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            return static_cast<LRESULT>(w->text.size());
        }
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are used by the system and must be masked off:
            // 0xF063 still means SC_CLOSE, 0xF060. Closing goes through WM_CLOSE so that the
            // window's own procedure can refuse it.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(window, WM_CLOSE, 0, 0);
            else if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(window, SW_MINIMIZE);
            else if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(window, SW_RESTORE);
            return 0;
        case WM_SYSKEYDOWN:
            // The focus may be in a child control, but Alt+F4 closes the whole top-level window.
            if (wParam == VK_F4) SendMessageW(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        // Returns the icon it replaces, which is not destroyed here.
        case WM_SETICON: {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON: {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        }
        case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(w->cls->icon);
        case WM_MOUSEACTIVATE: return MA_ACTIVATE;
        case WM_NCHITTEST: {
            RECT r{};
            GetWindowRect(window, &r);
            // The coordinates are signed screen coordinates; the macros keep the negative values
            // that occur left of or above the primary monitor.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (!PtInRect(&r, p)) return HTNOWHERE;
            POINT c = p;
            ScreenToClient(window, &c);
            RECT client{};
            GetClientRect(window, &client);
            if (PtInRect(&client, c)) return HTCLIENT;
            // WS_CAPTION consists of two style bits, so the whole mask is compared; a window with
            // only a border would pass a plain non-zero test. The caption lies above the client
            // area, where the client y is negative.
            return (w->style & WS_CAPTION) == WS_CAPTION && c.y < 0 ? HTCAPTION : HTNOWHERE;
        }
        case WM_NCLBUTTONDOWN: return 0;  // dragging moves nothing on the stand-in
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls->background;
            if (brush == nullptr || wParam == 0) return 0;
            RECT r{};
            GetClientRect(window, &r);
            // A class may give a system colour index plus one in place of a brush handle.
            // COLOR_WINDOW + 1 is 6 and becomes the brush for index 5; the offset keeps index 0
            // apart from a null brush.
            if (reinterpret_cast<uintptr_t>(brush) <= COLOR_HOTLIGHT + 1)
                brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(brush)) - 1);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_ICONERASEBKGND: return 1;
        // The empty begin and end pair marks the window as painted; without it WM_PAINT would keep
        // coming back.
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SETCURSOR: {
            // The low word is the hit-test code. Outside the client area, or without a class
            // cursor, FALSE says that no cursor was set.
            if (LOWORD(lParam) == HTCLIENT && w->cls->cursor != nullptr) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            // Edit and list boxes get the window colour, the others the dialog face colour. Text
            // background and returned brush use the same index, so no differently coloured boxes
            // show behind the text.
            const bool editLike = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
            SetBkColor(dc, GetSysColor(editLike ? COLOR_WINDOW : COLOR_3DFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(editLike ? COLOR_WINDOW : COLOR_3DFACE));
        }
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_SHOWWINDOW:
        case WM_ACTIVATE:
        case WM_NCACTIVATE:
            // For WM_NCACTIVATE, TRUE lets the change of activation go ahead; the others only need
            // 0.
            return message == WM_NCACTIVATE ? TRUE : 0;
        default: return 0;
    }
}
