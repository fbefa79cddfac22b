// Threads (priorities and affinity recorded, not applied), thread-local slots, and the
// per-thread message queues.
#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <future>
#include <thread>

#include "wsi/base_api.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/sync_api.h"

namespace {

// Provides Windows-style threads, thread-local slots and thread messages on top of pthreads.
// CreateThread hands a heap block to threadMain, waits for the new thread's id and returns a
// handle to a shared ThreadObject, which the calls taking a thread handle reach through threadOf.
// Once shared, that object is guarded by wsi::waitLock(), as are the message queues; finishing a
// thread or posting a message changes state under the lock and calls wsi::notifyWaiters() after
// releasing it. GetMessageW alternates between PeekMessageW and a wait until a message fits. Slots
// are separate: slotLock guards their allocation, while the values are per thread.
class ThreadObject : public wsi::KernelObject {
public:
    bool waitable() const override { return true; }
    bool signaled(DWORD) const override { return done; }
    // Guarded by waitLock().
    bool done = false;
    // A flag, not a nested count: threadMain polls it before calling the start routine, and
    // ResumeThread clears it.
    bool suspended = false;
    // Stays STILL_ACTIVE until threadMain's Finish stores the real code, so GetExitCodeThread can
    // be asked at any time.
    DWORD exitCode = STILL_ACTIVE;
    DWORD threadId = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    // Zero means no mask was recorded, as for objects made by self(); SetThreadAffinityMask then
    // reports the full processor mask.
    DWORD_PTR affinity = 0;
};

thread_local std::shared_ptr<ThreadObject> selfObject;
// Carries the code from ExitThread to the catch in threadMain, since ExitThreadSignal itself is
// empty. Both ends run on the same thread, so no lock is needed.
thread_local DWORD exitCodeOfExitThread = 0;

struct ExitThreadSignal {};

// A thread that did not come through threadMain, such as the main thread, gets its object here on
// first use. The variable is thread-local, so two threads cannot race to create it.
std::shared_ptr<ThreadObject> self() {
    if (!selfObject) {
        selfObject = std::make_shared<ThreadObject>();
        selfObject->threadId = wsi::currentThreadId();
    }
    return selfObject;
}

std::shared_ptr<ThreadObject> threadOf(HANDLE handle) {
    // The pseudo handle stands for whichever thread asks, so it is tested before the handle table
    // is searched.
    if (handle == GetCurrentThread()) return self();
    auto t = wsi::lookupHandleAs<ThreadObject>(handle);
    // The last error is set here, so callers just return their own failure value when they get
    // null.
    if (!t) SetLastError(ERROR_INVALID_HANDLE);
    return t;
}

DWORD_PTR allProcessors() {
    const int64_t n = wsi::machine().getInt("system", "processors");
    // With 4 processors this gives (1 << 4) - 1 = 0xF. A count that reaches the width of DWORD_PTR
    // takes the all-ones branch, because shifting by the full width is undefined in C++.
    return n >= static_cast<int64_t>(sizeof(DWORD_PTR) * 8) ? ~DWORD_PTR(0) : (DWORD_PTR(1) << n) - 1;
}

// Start data for one thread. CreateThread allocates it; once pthread_create succeeds it belongs to
// threadMain, and if that fails CreateThread deletes it.
struct StartBlock {
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    std::shared_ptr<ThreadObject> object;
    std::promise<DWORD> id;
};

void* threadMain(void* raw) {
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(raw));
    auto object = block->object;
    // Must precede the start routine, or self() would build a second object unrelated to the
    // handle CreateThread returns.
    selfObject = object;
    const DWORD id = wsi::currentThreadId();
    {
        std::unique_lock<std::mutex> guard(wsi::waitLock());
        object->threadId = id;
    }
    // Published before the suspension wait: CreateThread blocks on this id before returning the
    // handle, so a thread created suspended could otherwise not be resumed by its creator.
    block->id.set_value(id);
    // A suspended thread waits for ResumeThread.
    {
        std::unique_lock<std::mutex> guard(wsi::waitLock());
        while (object->suspended) {
            // The lock is dropped during the sleep so that ResumeThread can take it and clear the
            // flag.
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            guard.lock();
        }
    }
    DWORD code = 0;
    // Its destructor publishes the end of the thread for both a normal return and ExitThread. It
    // holds a pointer to code because the value is assigned after this object is built; code is
    // declared first, so it is still alive when the destructor runs.
    struct Finish {
        std::shared_ptr<ThreadObject> object;
        DWORD* code;
        ~Finish() {
            {
                std::lock_guard<std::mutex> guard(wsi::waitLock());
                // As on Windows, a waiter that sees the thread ended finds its mutexes
                // abandoned already.
                wsi::abandonOwnedMutexes();
                object->exitCode = *code;
                // Set together with the exit code under one lock, so a waiter that sees done also
                // sees the final code.
                object->done = true;
            }
            wsi::notifyWaiters();
        }
    } finish{object, &code};
    try {
        code = block->start(block->parameter);
    } catch (const ExitThreadSignal&) {
        code = exitCodeOfExitThread;
    }
    return nullptr;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId) {
    (void)attributes;
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    // Written without the lock because no other thread can see the object yet.
    object->suspended = (flags & CREATE_SUSPENDED) != 0;
    object->affinity = allProcessors();
    auto* block = new StartBlock{start, parameter, object, {}};
    // Taken before the thread starts, since threadMain may finish and free the block at once. The
    // future keeps its own shared state and outlives it.
    auto id = block->id.get_future();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A request of 4096 bytes is raised to 65536; zero keeps the pthread default.
    if (stackSize > 0) pthread_attr_setstacksize(&attr, std::max<SIZE_T>(stackSize, 64 * 1024));
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, threadMain, block);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete block;
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD tid = id.get();
    if (threadId != nullptr) *threadId = tid;
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(object);
}

uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                         unsigned flags, unsigned* threadId) {
    DWORD id = 0;
    HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize,
                            reinterpret_cast<LPTHREAD_START_ROUTINE>(start), argument, flags, &id);
    if (h == nullptr) {
        // Each CreateThread failure is reported as EAGAIN with a zero result; the finer reason
        // remains in the last error.
        errno = EAGAIN;
        return 0;
    }
    if (threadId != nullptr) *threadId = id;
    return reinterpret_cast<uintptr_t>(h);
}

DWORD ResumeThread(HANDLE thread) {
    auto t = threadOf(thread);
    if (!t) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    // The result is 1 for a suspended thread and 0 for a running one. After CREATE_SUSPENDED the
    // first call returns 1 and the next returns 0.
    const DWORD previous = t->suspended ? 1 : 0;
    t->suspended = false;
    return previous;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto t = threadOf(thread);
    if (!t) return FALSE;
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    *exitCode = t->exitCode;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto t = threadOf(thread);
    if (!t) return FALSE;
    // Accepts -2 to 2 and the two named extremes, so 3 is refused while
    // THREAD_PRIORITY_TIME_CRITICAL passes.
    if (!(priority >= -2 && priority <= 2) && priority != THREAD_PRIORITY_TIME_CRITICAL && priority != THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    t->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto t = threadOf(thread);
    if (!t) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    return t->priority;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
    auto t = threadOf(thread);
    if (!t) return 0;
    // At least one existing processor must be named. With 4 processors, 0x10 & 0xF is 0 and fails,
    // while 0x11 passes and is recorded unchanged.
    if ((mask & allProcessors()) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    const DWORD_PTR previous = t->affinity != 0 ? t->affinity : allProcessors();
    t->affinity = mask;
    return previous;
}

// TRUE tells that the yield call succeeded, not that another thread ran.
BOOL SwitchToThread() { return sched_yield() == 0 ? TRUE : FALSE; }

DWORD GetThreadId(HANDLE thread) {
    auto t = threadOf(thread);
    if (!t) return 0;
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    return t->threadId;
}

// Unwinds to the catch in threadMain, so destructors of the frames in between run. A handler on
// the way that swallows the signal would keep the thread going.
void ExitThread(DWORD exitCode) {
    exitCodeOfExitThread = exitCode;
    throw ExitThreadSignal{};
}

// ---- Thread-local slots ----

namespace {
constexpr DWORD kSlots = 1088;
std::mutex slotLock;
// Shared by the whole process, so an index has the same meaning in each thread; slotValues holds a
// separate array per thread, initially null.
bool slotUsed[kSlots];
thread_local LPVOID slotValues[kSlots];
}  // namespace

DWORD TlsAlloc() {
    std::lock_guard<std::mutex> guard(slotLock);
    // Takes the lowest free index, so a freed index is handed out again before higher unused ones.
    for (DWORD i = 0; i < kSlots; ++i) {
        if (!slotUsed[i]) {
            slotUsed[i] = true;
            return i;
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
    std::lock_guard<std::mutex> guard(slotLock);
    if (index >= kSlots || !slotUsed[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    slotUsed[index] = false;
    return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
    if (index >= kSlots) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A stored null and a failure both return null; clearing the last error lets the caller tell
    // them apart.
    SetLastError(ERROR_SUCCESS);
    return slotValues[index];
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
    if (index >= kSlots) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    slotValues[index] = value;
    return TRUE;
}

// ---- Message queues ----

namespace {

LRESULT (*dispatcher)(const MSG*) = nullptr;
BOOL (*translator)(const MSG*) = nullptr;

// A null window accepts every message, -1 accepts those without a window, and another value must
// match exactly. The range is inclusive: 0x100 to 0x109 takes 0x109 but not 0x10A; two zeros turn
// it off.
bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
        if (msg.hwnd != nullptr) return false;
    } else if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

namespace wsi {
void setMessageDispatcher(LRESULT (*dispatch)(const MSG* msg)) { dispatcher = dispatch; }
void setMessageTranslator(BOOL (*translate)(const MSG* msg)) { translator = translate; }
}  // namespace wsi

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = wsi::queueOf(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        // The window stays null, so a search for a specific window skips this message and
        // DispatchMessageW returns 0 for it.
        MSG msg{};
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        msg.time = GetTickCount();
        queue->posted.push_back(msg);
        queue->arrivedSinceLook = true;
    }
    wsi::notifyWaiters();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto queue = wsi::currentQueue();
    {
        std::lock_guard<std::mutex> guard(wsi::waitLock());
        // Quitting is a flag beside the queue, not an entry in it, so a second call before it is
        // read just replaces the exit code.
        queue->quit = true;
        queue->quitCode = exitCode;
        queue->arrivedSinceLook = true;
    }
    wsi::notifyWaiters();
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    auto queue = wsi::currentQueue();
    // Runs before the lock is taken and before the posted messages are searched.
    wsi::runSentWork();
    std::lock_guard<std::mutex> guard(wsi::waitLock());
    // Cleared on each look, even when no message passes the filter; the next post sets it again.
    queue->arrivedSinceLook = false;
    for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
        if (!matches(*it, window, filterMin, filterMax)) continue;
        *msg = *it;
        // Erasing invalidates the iterator, which is harmless because the function returns right
        // after.
        if ((removeFlags & PM_REMOVE) != 0) queue->posted.erase(it);
        return TRUE;
    }
    // WM_QUIT comes after every posted message.
    if (queue->quit && ((filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(queue->quitCode);
        msg->time = GetTickCount();
        // Without PM_REMOVE the flag stays, and a later look finds WM_QUIT again.
        if ((removeFlags & PM_REMOVE) != 0) queue->quit = false;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
    auto queue = wsi::currentQueue();
    for (;;) {
        // FALSE marks WM_QUIT and ends the usual message loop; its message is still filled in,
        // with the exit code in wParam.
        if (PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
        // Waits on the queue alone, with no handles. A wake-up may come from a message the filter
        // rejects, so the loop looks again rather than assuming success.
        wsi::waitForObjects(0, nullptr, false, INFINITE, queue.get(), QS_ALLINPUT);
    }
}

BOOL TranslateMessage(const MSG* msg) { return translator != nullptr ? translator(msg) : FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
    // Thread messages have no window to receive them, and without a registered dispatcher there is
    // nowhere to send the others; both give 0.
    if (msg == nullptr || msg->hwnd == nullptr || dispatcher == nullptr) return 0;
    return dispatcher(msg);
}
