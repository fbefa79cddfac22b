// The Windows synchronisation and thread-message calls that the locks and the condition stand
// on. Until the stand-in platform offers them, they are built here on the C++ standard
// library; each names the call it stands for, so that moving onto the platform means giving
// these functions those calls as bodies (or calling them directly) and nothing else.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>

namespace Morv::SyncSeam {

// A critical section (InitializeCriticalSection, EnterCriticalSection, LeaveCriticalSection,
// DeleteCriticalSection): the owner may enter again and leaves as often as it entered.
class CriticalSection {
public:
    void enter() { m_mutex.lock(); }
    void leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// An auto-reset event, created not set: CreateEventW(nullptr, FALSE, FALSE, nullptr),
// SetEvent, ResetEvent, CloseHandle.
struct Event;
Event* createAutoResetEvent();
void setEvent(Event* event);
void resetEvent(Event* event);
void closeEvent(Event* event);

// INFINITE.
constexpr uint32_t infinite = 0xFFFFFFFFu;

enum class WaitResult { Event, Message, Timeout };

// MsgWaitForMultipleObjects(1, &event, FALSE, timeout, wakeMask): waits on the event together
// with the calling thread's message queue. Returns Event when the event is set (and, being
// auto-reset, takes it), Message when a message waits in the queue and wakeMask is not 0,
// Timeout when timeout milliseconds pass first (never with infinite).
WaitResult waitForEventOrMessage(Event* event, uint32_t timeout, uint32_t wakeMask);

// PeekMessageW(PM_REMOVE), TranslateMessage, DispatchMessageW: removes one message from the
// calling thread's queue and hands it to its window procedure. Returns whether there was one.
bool dispatchOneMessage();

// The calling thread, as GetCurrentThreadId names it.
using ThreadId = std::thread::id;
ThreadId currentThreadId();

// The window procedure that dispatching a message calls; a message posted with none is a
// thread message, which dispatching only removes.
typedef void (*WindowProcedure)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// PostMessageW to a window of the given thread (PostThreadMessageW when procedure is null).
void postMessage(ThreadId thread, WindowProcedure procedure, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace Morv::SyncSeam
