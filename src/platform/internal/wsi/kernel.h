// Kernel objects of the stand-in: the handle table, the wait machinery shared by every
// waitable object, per-thread message queues, and the virtual clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "wsi/types.h"

namespace wsi {

// Every state change of a waitable object happens under this lock and is followed by
// notifyWaiters(), so a waiting thread re-checks its objects.
std::mutex& waitLock();
void notifyWaiters();

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Called with waitLock() held.
    virtual bool waitable() const { return false; }
    virtual bool signaled(DWORD threadId) const {
        (void)threadId;
        return false;
    }
    // Takes what a satisfied wait takes (an auto-reset event's signal, a mutex's ownership).
    // Returns true when the object was abandoned (a mutex whose owner ended).
    virtual bool consume(DWORD threadId) {
        (void)threadId;
        return false;
    }
    // True for objects whose state changes without notifyWaiters (another process): waits
    // poll them.
    virtual bool polled() const { return false; }
    // Gives back what signaled() took to answer (a named mutex's machine-wide lock) when the
    // wait does not go on to consume the object.
    virtual void withdraw(DWORD threadId) { (void)threadId; }
};

HANDLE insertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}
bool closeHandle(HANDLE handle);
size_t openHandleCount();

DWORD currentThreadId();
// The calling process's id, without a host call after the first.
DWORD currentProcessId();
// Runs work when the calling thread ends (after its own code, before its storage goes).
void atThreadExit(std::function<void()> work);
// Abandons the mutexes the calling thread owns, as its end does; called with waitLock() held
// by a thread that is ending, before it is seen as ended.
void abandonOwnedMutexes();
// How many mutexes the calling thread's record of owned mutexes holds (for tests: a thread that
// takes many mutexes in turn keeps a record only of those still there).
size_t ownedMutexRecords();

// A thread's message queue: posted messages in arrival order, and work sent from other
// threads that runs on the owner thread whenever it looks at its queue or waits for
// messages. All members are guarded by waitLock().
struct MessageQueue {
    DWORD threadId = 0;
    std::deque<MSG> posted;
    std::deque<std::function<void()>> sent;
    bool quit = false;
    int quitCode = 0;
    // Set by every arrival, cleared when the owner looks at the queue: a message wait wakes
    // only for messages that came in since then.
    bool arrivedSinceLook = false;
};

// The queue of the calling thread, created on first use.
std::shared_ptr<MessageQueue> currentQueue();
// The queue of another thread, or null when that thread has none.
std::shared_ptr<MessageQueue> queueOf(DWORD threadId);
// Runs the work other threads sent to the calling thread (without the lock held).
void runSentWork();

// Waits on objects (and, when queue is given, for messages that match wakeMask). Returns
// WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_OBJECT_0 + count for a message, or
// WAIT_TIMEOUT; WAIT_FAILED with the last error for a bad handle.
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs,
                     MessageQueue* queue, DWORD wakeMask);

// The virtual clock. Virtual milliseconds pass 1/scale times as fast as real ones.
double clockScale();
std::chrono::nanoseconds realDuration(uint64_t virtualMs);
uint64_t virtualElapsedMs();      // since the process's first clock read
uint32_t tickCount32();
uint64_t tickCount64();
int64_t wallClockFileTime();      // 100 ns units since 1601-01-01, UTC, with the offset
void sleepVirtual(DWORD ms);

// The window model hands window messages to their window procedures through this hook;
// without it DispatchMessageW answers 0.
void setMessageDispatcher(LRESULT (*dispatch)(const MSG* msg));
void setMessageTranslator(BOOL (*translate)(const MSG* msg));

}  // namespace wsi
