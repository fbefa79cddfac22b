// The window model: classes, creation and destruction, data, geometry, relations, focus,
// messages sent (also across threads) and posted, timers on the virtual clock.
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ui_test_support.h"
#include "wsi/kernel.h"

namespace {

struct Log {
    // One list in arrival order for all windows, so that a test can compare the order between a
    // parent and its child; of() narrows it to one window.
    std::vector<std::pair<HWND, UINT>> messages;
    void clear() { messages.clear(); }
    std::vector<UINT> of(HWND w) const {
        std::vector<UINT> out;
        for (auto& [h, m] : messages)
            if (h == w) out.push_back(m);
        return out;
    }
};
Log* currentLog = nullptr;

// Logs a chosen set of messages before handling them, so the log shows arrival order. Two private
// messages make sends checkable: WM_USER + 1 returns wParam + lParam, and WM_USER + 2 returns the
// id of the thread that runs the procedure.
LRESULT CALLBACK recordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (currentLog != nullptr && (m == WM_CREATE || m == WM_NCCREATE || m == WM_DESTROY || m == WM_NCDESTROY ||
                                  m == WM_SHOWWINDOW || m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_TIMER ||
                                  m >= WM_USER))
        currentLog->messages.push_back({w, m});
    if (m == WM_USER + 1) return static_cast<LRESULT>(wp + lp);
    if (m == WM_USER + 2) return static_cast<LRESULT>(GetCurrentThreadId());
    return DefWindowProcW(w, m, wp, lp);
}

// A thread that owns one window of the class and serves its messages until destroyed.
struct WindowOwner {
    // Returns only once the window exists, so a test can send to it at once. The thread stores its
    // id before the window handle, so whoever sees the handle also sees the id.
    explicit WindowOwner(const char16_t* className)
        : thread([this, className] {
              threadId = GetCurrentThreadId();
              HWND w = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
              window = w;
              MSG msg{};
              // Peeking also runs sends that arrive from other threads. The 20 ms limit on the
              // wait lets the loop notice the stop flag, which posts no message of its own.
              while (!stop) {
                  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                  else MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
              }
              // A window can be destroyed only by the thread that created it, so this happens here
              // and not in the destructor.
              DestroyWindow(w);
          }) {
        while (window == nullptr) std::this_thread::yield();
    }
    ~WindowOwner() {
        stop = true;
        thread.join();
    }
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> stop{false};
    // Declared last because members are initialised in this order: the thread uses the atomics
    // above as soon as it starts.
    std::thread thread;
};

class Windows : public uitest::Machine {
protected:
    // The machine must exist before the class is registered in it. The 8 extra bytes give each
    // window room for one pointer-sized value at index 0.
    void SetUp() override {
        uitest::Machine::SetUp();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = recordingProc;
        wc.cbWndExtra = 8;
        wc.lpszClassName = u"TestWindow";
        RegisterClassExW(&wc);
        currentLog = &log_;
    }
    // Windows go first, since a class with live windows cannot be unregistered, and the machine
    // goes last. IsWindow skips those a test, or the destruction of a parent or owner, already
    // removed.
    void TearDown() override {
        for (HWND w : created_)
            if (IsWindow(w)) DestroyWindow(w);
        UnregisterClassW(u"TestWindow", nullptr);
        currentLog = nullptr;
        uitest::Machine::TearDown();
    }
    // The rectangle holds edges, not sizes: the default {10, 20, 210, 120} makes a window of 200
    // by 100 at (10, 20). The id travels in the menu argument, which a WS_CHILD window takes as
    // its control id.
    HWND make(DWORD style = WS_POPUP, HWND parent = nullptr, int id = 0, RECT r = {10, 20, 210, 120}) {
        HWND w = CreateWindowExW(0, u"TestWindow", u"caption", style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                 nullptr, nullptr);
        created_.push_back(w);
        return w;
    }
    Log log_;
    std::vector<HWND> created_;
};

TEST_F(Windows, ClassesRegisterOnceAndAnswerTheirDescription) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recordingProc;
    // Class names ignore case, so this collides with the fixture's "TestWindow", and "TESTWINDOW"
    // below finds it.
    wc.lpszClassName = u"testwindow";
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"TESTWINDOW", &info));
    EXPECT_EQ(info.lpfnWndProc, recordingProc);
    // The refused registration asked for no extra bytes, so reading 8 shows that the first
    // description still stands.
    EXPECT_EQ(info.cbWndExtra, 8);
    EXPECT_TRUE(GetClassInfoExW(nullptr, u"Button", &info));
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"NoSuchClass", &info));
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Windows, CreationAndDestructionSendTheirMessagesInWindowsOrder) {
    HWND parent = make(WS_POPUP | WS_VISIBLE);
    HWND child = make(WS_CHILD | WS_VISIBLE, parent, 7);
    const auto parentCreate = log_.of(parent);
    ASSERT_GE(parentCreate.size(), 3u);
    EXPECT_EQ(parentCreate[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(parentCreate[1], static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(parentCreate[2], static_cast<UINT>(WM_SHOWWINDOW));
    // Drops the creation messages, so that what follows comes from the destruction alone.
    log_.clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // WM_DESTROY goes to the parent first, WM_NCDESTROY to the child first.
    std::vector<std::pair<HWND, UINT>> order;
    // Other logged kinds, such as show or focus messages, may come in between; only the two
    // destruction messages have their order checked.
    for (auto& e : log_.messages)
        if (e.second == WM_DESTROY || e.second == WM_NCDESTROY) order.push_back(e);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], std::make_pair(parent, static_cast<UINT>(WM_DESTROY)));
    EXPECT_EQ(order[1], std::make_pair(child, static_cast<UINT>(WM_DESTROY)));
    EXPECT_EQ(order[2], std::make_pair(child, static_cast<UINT>(WM_NCDESTROY)));
    EXPECT_EQ(order[3], std::make_pair(parent, static_cast<UINT>(WM_NCDESTROY)));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    RECT r{1, 2, 3, 4};
    // A destroyed handle must be refused with an error; the rectangle holds nonzero values
    // beforehand, but only the failure is checked.
    EXPECT_FALSE(GetClientRect(child, &r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, TextDataAndStyles) {
    HWND w = make();
    EXPECT_EQ(uitest::textOf(w), u"caption");
    EXPECT_EQ(GetWindowTextLengthW(w), 7);
    EXPECT_TRUE(SetWindowTextW(w, u"Setup 50%"));
    WCHAR small[5]{};
    // The size counts the terminator: five units hold four characters and a zero, and the return
    // value counts only the four copied.
    EXPECT_EQ(GetWindowTextW(w, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"Setu");
    // The setter returns the previous value, which is 0 because extra bytes start zeroed.
    EXPECT_EQ(SetWindowLongPtrW(w, 0, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 0), 0x1234);
    // Offset 64 lies outside the 8 extra bytes. The returned 0 could also be a stored value, so
    // the error code tells the two apart.
    EXPECT_EQ(GetWindowLongPtrW(w, 64), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | WS_SYSMENU);
    EXPECT_NE(GetWindowLongW(w, GWL_STYLE) & WS_SYSMENU, 0);
    SetWindowLongW(w, GWL_EXSTYLE, WS_EX_LAYOUTRTL);
    EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE), WS_EX_LAYOUTRTL);
}

TEST_F(Windows, ClientAreaExcludesCaptionAndFrame) {
    HWND w = make(WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, 0, {100, 100, 400, 300});
    RECT client{}, window{};
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    // Growing the client rectangle by the same styles must give back the outer size, which ties
    // both calculations together without fixing a caption height.
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, window.right - window.left);
    EXPECT_EQ(adjusted.bottom - adjusted.top, window.bottom - window.top);
    // The window is 300 by 200 outside, so its client height must be less than 200.
    EXPECT_LT(client.bottom, 200);
    HWND child = make(WS_CHILD, w, 5, {10, 20, 60, 40});
    POINT p{0, 0};
    ClientToScreen(child, &p);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // A child is placed relative to its parent's client area, not to the window's outer corner, so
    // its origin is the parent's client origin plus (10, 20).
    EXPECT_EQ(p.x, origin.x + 10);
    EXPECT_EQ(p.y, origin.y + 20);
    ScreenToClient(w, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_TRUE(MoveWindow(child, 30, 40, 10, 10, TRUE));
    RECT r{};
    GetWindowRect(child, &r);
    // MoveWindow takes parent client coordinates for a child, while GetWindowRect answers in
    // screen coordinates; hence 30 is added to the client origin.
    EXPECT_EQ(r.left, origin.x + 30);
    EXPECT_EQ(r.right - r.left, 10);
}

TEST_F(Windows, RelationsAndChildIds) {
    HWND owner = make();
    HWND popup = make(WS_POPUP, owner);
    HWND child = make(WS_CHILD, owner, 42);
    HWND grandchild = make(WS_CHILD, child, 43);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    // For a popup the parent argument becomes its owner. GetParent reports that owner too, but
    // IsChild follows only true parent links and so says no for the popup.
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_TRUE(IsChild(owner, grandchild));
    EXPECT_FALSE(IsChild(owner, popup));
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), owner);
    EXPECT_EQ(GetDlgItem(owner, 42), child);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    // Owned windows go with their owner.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(Windows, TopmostWindowsStayAboveTheOthers) {
    HWND a = make(WS_POPUP | WS_VISIBLE);
    HWND b = make(WS_POPUP | WS_VISIBLE);
    // A new window goes on top of its group, so b covers a until a becomes topmost.
    EXPECT_EQ(GetTopWindow(nullptr), b);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_NE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    HWND c = make(WS_POPUP | WS_VISIBLE);
    // The newer c goes to the top of the ordinary windows only: the order is now a, c, b.
    EXPECT_EQ(GetTopWindow(nullptr), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    // All three windows share the default rectangle, so (50, 50) lies in each and the z-order
    // alone decides. Hiding a uncovers c, not b.
    POINT inside{50, 50};
    EXPECT_EQ(WindowFromPoint(inside), a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(inside), c);
}

TEST_F(Windows, VisibilityEnableAndFocus) {
    HWND top = make(WS_POPUP);
    HWND first = make(WS_CHILD | WS_VISIBLE, top, 1);
    HWND second = make(WS_CHILD | WS_VISIBLE, top, 2);
    EXPECT_FALSE(IsWindowVisible(first));  // its parent is hidden
    // ShowWindow returns the earlier visibility, not success: FALSE here means that the window was
    // hidden.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_EQ(GetActiveWindow(), top);
    log_.clear();
    // SetFocus returns the previous holder. Activating the top window is expected to have given
    // the focus to none, hence null here and the first child in the next call.
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(SetFocus(second), first);
    EXPECT_EQ(log_.of(first), std::vector<UINT>({WM_SETFOCUS, WM_KILLFOCUS}));
    // Disabling the focused window takes the focus away; a disabled window gets none.
    EXPECT_FALSE(EnableWindow(second, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(second), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(second, TRUE));
    EXPECT_TRUE(IsWindowEnabled(second));
}

TEST_F(Windows, PostedMessagesArriveInOrderThroughTheThreadQueue) {
    HWND w = make();
    log_.clear();
    MSG msg{};
    // Empties the queue of anything left by the creation, so that the list below holds only the
    // three posts.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostMessageW(w, WM_USER + 10, 1, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 11, 0, 0);
    PostMessageW(w, WM_USER + 12, 2, 0);
    std::vector<UINT> seen;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        seen.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(seen, std::vector<UINT>({WM_USER + 10, WM_USER + 11, WM_USER + 12}));
    // The thread message has no window, so dispatching it reaches no procedure: the queue yields
    // three messages, the log only two.
    EXPECT_EQ(log_.of(w), std::vector<UINT>({WM_USER + 10, WM_USER + 12}));
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x12345), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, SendingToAnotherThreadRunsOnTheOwnerAndBlocksUntilHandled) {
    WindowOwner owner(u"TestWindow");
    EXPECT_EQ(SendMessageW(owner.window, WM_USER + 1, 40, 2), 42);
    // The procedure reports the thread it runs on, so equality with the owner's id shows that the
    // call was carried over and not run by the sender.
    EXPECT_EQ(static_cast<DWORD>(SendMessageW(owner.window, WM_USER + 2, 0, 0)), owner.threadId.load());
}

// A send that times out returns without the call's result, and never reads it: the receiving
// thread is still handling the message and writes the result later. The hold is released
// through a relaxed flag, which orders nothing, so that ThreadSanitizer sees any read of the
// result as the race it is.
std::atomic<bool> holdReleased{false};
std::atomic<bool> heldCallEnded{false};

// Stays inside the message until released, so the sender's timeout is sure to expire first. The
// limit of 20 s of real time keeps a failed test from hanging. The returned 99 differs from the 5
// that the test puts in its result variable.
LRESULT CALLBACK holdingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 40) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!holdReleased.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heldCallEnded.store(true, std::memory_order_relaxed);
        return 99;
    }
    return DefWindowProcW(w, m, wp, lp);
}

TEST_F(Windows, ASendThatTimesOutDoesNotReadTheResultTheReceiverWritesLater) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = holdingProc;
    wc.lpszClassName = u"HoldingWindow";
    RegisterClassExW(&wc);
    // The flags are globals and keep their values between runs in one process, so both are reset
    // before the receiver starts.
    holdReleased = false;
    heldCallEnded = false;
    // Held in an optional so that reset() can end the thread and its window before the class is
    // unregistered, while the test is still in scope.
    std::optional<WindowOwner> owner(std::in_place, u"HoldingWindow");
    DWORD_PTR result = 5;
    EXPECT_EQ(SendMessageTimeoutW(owner->window, WM_USER + 40, 0, 0, SMTO_NORMAL, 10, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // Still 5, the value set beforehand: a send that timed out leaves the caller's variable alone.
    EXPECT_EQ(result, 5u);
    holdReleased.store(true, std::memory_order_relaxed);
    // Waits for the receiver to leave its hold, so that its late result is written after the send
    // has already returned.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!heldCallEnded.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(heldCallEnded.load());
    owner.reset();
    UnregisterClassW(u"HoldingWindow", nullptr);
}

// A worker's blocking send reaches a UI thread that sits in a nested modal loop, and the
// worker in turn serves a send from the UI thread while it waits: nothing deadlocks.
struct Nested {
    // Written in WM_INITDIALOG, before the worker starts, so a plain handle is enough. The next
    // two change hands while both threads run and are therefore atomic.
    static inline HWND outer = nullptr;
    static inline std::atomic<HWND> inner{nullptr};
    static inline std::atomic<HWND> workerWindow{nullptr};
    static inline LRESULT fromWorkerWindow = 0;
    static inline WPARAM progress = 0;
    static inline std::thread worker;
    static inline const DLGTEMPLATE* innerTemplate = nullptr;

    // Publishing the handle in WM_INITDIALOG releases the worker from its wait. WM_USER + 6 then
    // ends the dialog with the number it carries.
    static INT_PTR CALLBACK innerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_INITDIALOG) {
            inner = dialog;
            return TRUE;
        }
        if (message == WM_USER + 6) {
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        }
        return FALSE;
    }

    static INT_PTR CALLBACK outerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
        switch (message) {
            case WM_INITDIALOG:
                outer = dialog;
                // Posted, not called directly, so that the inner dialog opens from the outer one's
                // running modal loop and not during its initialisation.
                PostMessageW(dialog, WM_USER + 20, 0, 0);
                return TRUE;
            case WM_USER + 20: {
                // The worker creates its window before it sends WM_USER + 5, because the handler
                // of that message sends back to this window.
                worker = std::thread([] {
                    workerWindow = CreateWindowExW(0, u"TestWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                                   nullptr, nullptr);
                    while (inner == nullptr) std::this_thread::yield();
                    SendMessageW(outer, WM_USER + 5, 42, 0);   // blocks: the UI thread is in the inner loop
                    SendMessageW(inner, WM_USER + 6, 7, 0);    // ends the inner dialog
                    DestroyWindow(workerWindow);
                });
                // Blocks in the inner loop until the worker's WM_USER + 6 ends it with 7; the
                // outer dialog then ends with 107, which proves that both results came through.
                const INT_PTR innerResult = DialogBoxIndirectParamW(nullptr, innerTemplate, dialog, innerProc, 0);
                EndDialog(dialog, innerResult + 100);
                return TRUE;
            }
            case WM_USER + 5:
                progress = wParam;
                // The worker is blocked in its send to this thread, yet it answers ours.
                fromWorkerWindow = SendMessageW(workerWindow, WM_USER + 1, 1, 2);
                return TRUE;
            default: return FALSE;
        }
    }
};

TEST_F(Windows, CrossThreadSendIntoANestedModalLoopDoesNotDeadlock) {
    uitest::TemplateBuilder outerTemplate(WS_POPUP | WS_CAPTION, 100, 50, u"Outer");
    uitest::TemplateBuilder innerTemplate(WS_POPUP | WS_CAPTION, 80, 40, u"Inner");
    // A handle left from an earlier run would let the worker pass its wait before the new inner
    // dialog exists.
    Nested::inner = nullptr;
    Nested::innerTemplate = innerTemplate.get();
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, outerTemplate.get(), nullptr, Nested::outerProc, 0);
    // The worker still has its window to destroy after the dialogs end, and a std::thread that is
    // still joinable when destroyed or assigned terminates the process.
    Nested::worker.join();
    EXPECT_EQ(result, 107);
    EXPECT_EQ(Nested::progress, 42u);
    // The worker's window answered 1 + 2 while its own thread was blocked in a send.
    EXPECT_EQ(Nested::fromWorkerWindow, 3);
}

TEST_F(Windows, AMessageWaitWakesForAWindowMessagePostedFromAnotherThread) {
    HWND w = make();
    HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread poster([w] {
        Sleep(200);
        PostMessageW(w, WM_USER + 30, 0, 0);
    });
    const DWORD start = GetTickCount();
    // The event is never set, so index 0 cannot be the answer. With one handle, WAIT_OBJECT_0 + 1
    // means that a message arrived.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 600000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_LT(GetTickCount() - start, 600000u);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, w, WM_USER + 30, WM_USER + 30, PM_REMOVE));
    poster.join();
    CloseHandle(never);
}

TEST_F(Windows, WindowsOfAThreadThatEndedAreGone) {
    HWND left = nullptr;
    std::thread([&] {
        left = CreateWindowExW(0, u"TestWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    }).join();
    EXPECT_FALSE(IsWindow(left));
    // A live window would answer 1 + 2 = 3; the 0 shows that no procedure ran for the dead handle.
    EXPECT_EQ(SendMessageW(left, WM_USER + 1, 1, 2), 0);
}

TEST_F(Windows, TimersFireOnTheVirtualClockWithoutPilingUp) {
    HWND w = make();
    // Read before the timer is set, so that a slow start cannot shorten the measured span.
    const DWORD start = GetTickCount();
    EXPECT_EQ(SetTimer(w, 100, 1000, nullptr), 100u);  // 10 ms of real time at scale 0.01
    MSG msg{};
    int ticks = 0;
    while (ticks < 3 && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER && msg.wParam == 100) ++ticks;
        DispatchMessageW(&msg);
    }
    // Three periods of 1000 ms should take 3000 ms; the bound leaves 100 ms for rounding.
    EXPECT_GE(GetTickCount() - start, 2900u);
    EXPECT_TRUE(KillTimer(w, 100));
    // The second kill finds no timer and must say so.
    EXPECT_FALSE(KillTimer(w, 100));
    // A stopped timer leaves nothing in the queue.
    Sleep(1500);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(msg.message, static_cast<UINT>(WM_TIMER));
    // Without dispatching, one WM_TIMER at most waits in the queue: once the first is there
    // (a loaded machine may take a while), ten more periods add none.
    SetTimer(w, 101, 100, nullptr);
    // PM_NOREMOVE leaves the tick in the queue, where it must keep further ones out. The loop
    // gives up after 1000 sleeps of 100 ms, and the count below then fails the test.
    for (int i = 0; i < 1000 && !PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_NOREMOVE); ++i) Sleep(100);
    Sleep(1000);
    int waiting = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_TIMER) ++waiting;
    EXPECT_EQ(waiting, 1);
    KillTimer(w, 101);
}

TEST_F(Windows, NoTickArrivesOnceKillTimerHasReturned) {
    HWND w = make();
    // A timer of the shortest period ticks every 0.1 ms of real time, so killing it often
    // catches the timer thread just as it posts a tick; that tick must not outlive the kill.
    int late = 0;
    for (int round = 0; round < 500; ++round) {
        ASSERT_EQ(SetTimer(w, 102, USER_TIMER_MINIMUM, nullptr), 102u);
        // Three periods of real time let ticks start before the kill; the equal pause after it
        // gives a late tick time to show up.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        ASSERT_TRUE(KillTimer(w, 102));
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        MSG msg{};
        if (PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE)) ++late;
    }
    EXPECT_EQ(late, 0);
}

TEST_F(Windows, MouseLeaveIsReportedWhenTheCursorLeavesATrackedWindow) {
    HWND w = make(WS_POPUP | WS_VISIBLE, nullptr, 0, {0, 0, 100, 100});
    SetCursorPos(50, 50);
    MSG first{};
    // Takes the first move out of the queue, so that the later check for a move sees the one to
    // (60, 60).
    EXPECT_TRUE(PeekMessageW(&first, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, w, HOVER_DEFAULT};
    EXPECT_TRUE(TrackMouseEvent(&t));
    SetCursorPos(60, 60);
    MSG msg{};
    // Moving within the window must not count as leaving, even though tracking is on.
    EXPECT_FALSE(PeekMessageW(&msg, w, WM_MOUSELEAVE, WM_MOUSELEAVE, PM_REMOVE));
    EXPECT_TRUE(PeekMessageW(&msg, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    // The window has no frame and sits at (0, 0), so client and screen coordinates agree.
    EXPECT_EQ(msg.lParam, MAKELPARAM(60, 60));
    SetCursorPos(500, 500);
    EXPECT_TRUE(PeekMessageW(&msg, w, WM_MOUSELEAVE, WM_MOUSELEAVE, PM_REMOVE));
}

TEST_F(Windows, MonitorWorkAreaComesFromTheMachine) {
    machine_->setIni("screen", "workArea", "0,0,1280,984");
    machine_->setIni("screen", "width", "1280");
    MONITORINFO mi{sizeof mi, {}, {}, 0};
    // The point lies far outside a screen 1280 wide: the nearest-monitor flag still finds one,
    // while the null flag below finds none.
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_EQ(mi.rcWork.bottom, 984);
    EXPECT_EQ(mi.rcMonitor.right, 1280);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(0xFF, 0xFF, 0xE1));
}

}  // namespace
