// The handle table, the wait machinery, per-thread message queues and the virtual clock.
#include "wsi/kernel.h"

#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/sync_api.h"

namespace wsi {

namespace {

// Keeps the kernel objects behind handles, lets threads wait on them and on their message queues,
// and runs a clock that can be faster or slower than real time. A handle leads through the table
// to a shared object, which waitForObjects asks whether it is signaled and then consumes. All
// waits share one mutex and one condition variable, so code that changes an object's state is
// meant to hold waitLock and then call notifyWaiters. Timeouts and sleeps are given in virtual
// milliseconds and converted by realDuration, while the tick and wall clocks convert the other
// way.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;
};

HandleTable& handles() {
    static HandleTable* table = new HandleTable;  // outlives static destructors of users
    return *table;
}

// One lock guards the queue map, the queues' contents and the state checks of waiting threads.
// Sharing it lets a thread test several objects and go to sleep without missing a change made in
// between.
struct WaitState {
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

// Allocated once and never freed, because threads that end during process exit still come here
// through ThreadExit.
WaitState& waits() {
    static WaitState* state = new WaitState;
    return *state;
}

// Runs the thread's exit work (abandoning its mutexes, dropping its queue) when it ends.
struct ThreadExit {
    DWORD id = 0;
    std::vector<std::function<void()>> work;
    // The work runs before the lock is taken, since it may need waitLock itself and std::mutex
    // cannot be locked twice by one thread. The id stays 0 for a thread that never asked for a
    // queue.
    ~ThreadExit() {
        for (auto& w : work) w();
        if (id != 0) {
            std::lock_guard<std::mutex> guard(waits().lock);
            waits().queues.erase(id);
        }
    }
};
thread_local ThreadExit threadExit;

}  // namespace

std::mutex& waitLock() { return waits().lock; }
void notifyWaiters() { waits().changed.notify_all(); }

void atThreadExit(std::function<void()> work) { threadExit.work.push_back(std::move(work)); }

// Handle values start at 0x100 and go up by 4, so the first are 0x100, 0x104 and 0x108. A closed
// value is not given out again, so a stale handle does not reach a newer object.
HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
    auto& t = handles();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// The caller gets its own reference, so the object stays alive even if another thread closes the
// handle meanwhile. An unknown handle gives null.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
    auto& t = handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

// Removes the entry under the lock and drops the table's reference after it. The destructor may
// then close other handles without blocking on the table, and it runs only once no waiter holds
// the object.
bool closeHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object;
    {
        auto& t = handles();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) return false;
        object = std::move(it->second);
        t.objects.erase(it);
    }
    object.reset();  // the object's destructor runs outside the table's lock
    return true;
}

size_t openHandleCount() {
    auto& t = handles();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.objects.size();
}

DWORD currentThreadId() {
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}

// Creates the calling thread's queue on first use and notes the id in threadExit, so that the map
// entry goes when the thread ends. Queues of threads that never call this are not found by
// queueOf.
std::shared_ptr<MessageQueue> currentQueue() {
    const DWORD id = currentThreadId();
    std::lock_guard<std::mutex> guard(waits().lock);
    auto& q = waits().queues[id];
    if (!q) {
        q = std::make_shared<MessageQueue>();
        q->threadId = id;
        threadExit.id = id;
    }
    return q;
}

std::shared_ptr<MessageQueue> queueOf(DWORD threadId) {
    std::lock_guard<std::mutex> guard(waits().lock);
    auto it = waits().queues.find(threadId);
    return it == waits().queues.end() ? nullptr : it->second;
}

void runSentWork() {
    auto queue = currentQueue();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(waits().lock);
            if (queue->sent.empty()) return;
            work = std::move(queue->sent.front());
            queue->sent.pop_front();
        }
        // Called without the lock, because the work may wait, send or notify. The queue is
        // examined afresh each round, so work added meanwhile is run too.
        work();
    }
}

namespace {

// Sent work wakes whenever its bit is in the mask. The remaining bits are not told apart: a posted
// message or a pending quit satisfies them, but without inputAvailable only if something arrived
// since the last look.
bool queueWakes(MessageQueue& q, DWORD wakeMask, bool inputAvailable) {
    if ((wakeMask & QS_SENDMESSAGE) != 0 && !q.sent.empty()) return true;
    if ((wakeMask & ~static_cast<DWORD>(QS_SENDMESSAGE)) == 0) return false;
    if (q.posted.empty() && !q.quit) return false;
    return inputAvailable || q.arrivedSinceLook;
}

}  // namespace

// Returns WAIT_OBJECT_0 plus the index of the lowest signaled handle, or plus count when the queue
// woke it. The objects vector holds references, so closing a handle during the wait does not
// destroy its object.
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs,
                     MessageQueue* queue, DWORD wakeMask) {
    // The top bit of wakeMask is a private flag saying that input already seen counts too. It is
    // stripped here so that queueWakes gets only real mask bits.
    const bool inputAvailable = (wakeMask & 0x80000000u) != 0;
    wakeMask &= 0x7FFFFFFFu;
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    bool anyPolled = false;
    for (DWORD i = 0; i < count; ++i) {
        auto object = lookupHandle(handles[i]);
        if (!object || !object->waitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        anyPolled = anyPolled || object->polled();
        objects.push_back(std::move(object));
    }
    const DWORD tid = currentThreadId();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + realDuration(timeoutMs);
    std::unique_lock<std::mutex> guard(waits().lock);
    for (;;) {
        if (waitAll && count > 0) {
            // Objects of this process first: another process's lock is taken only when
            // everything else is ready, and given back when the set cannot be taken whole.
            bool all = true;
            for (auto& o : objects) all = all && (o->polled() || o->signaled(tid));
            for (auto& o : objects) all = all && (!o->polled() || o->signaled(tid));
            if (!all)
                for (auto& o : objects) o->withdraw(tid);
            if (all) {
                DWORD result = WAIT_OBJECT_0;
                // consume comes first in the condition so that it runs for every object, even
                // after one was found abandoned. Nothing is consumed before the whole set is
                // ready.
                for (DWORD i = 0; i < count; ++i)
                    if (objects[i]->consume(tid) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0;
                notifyWaiters();
                return result;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->signaled(tid)) {
                    const bool abandoned = objects[i]->consume(tid);
                    notifyWaiters();
                    return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                }
            }
        }
        if (queue != nullptr && queueWakes(*queue, wakeMask, inputAvailable)) {
            queue->arrivedSinceLook = false;
            return WAIT_OBJECT_0 + count;
        }
        // A timeout of 0 still gets one full check above, so it works as a test without sleeping.
        if (timeoutMs == 0) return WAIT_TIMEOUT;
        const auto now = std::chrono::steady_clock::now();
        if (timeoutMs != INFINITE && now >= deadline) return WAIT_TIMEOUT;
        // An endless wait sleeps in slices of an hour and goes round again; waking up proves
        // nothing by itself, as the loop checks every condition afresh.
        auto until = timeoutMs == INFINITE ? now + std::chrono::hours(1) : deadline;
        // Polled objects can change without a notification in this process, so they are looked at
        // again at least every 2 ms.
        if (anyPolled) until = std::min(until, now + std::chrono::milliseconds(2));
        waits().changed.wait_until(guard, until);
    }
}

// ---- The virtual clock ----

namespace {

// The clock's settings, fixed when it is first read after the machine was (re)loaded.
struct ClockSettings {
    double scale = 1;
    std::chrono::steady_clock::time_point anchor;
    uint64_t tickAtAnchor = 0;
    int64_t wallAtAnchor = 0;  // 100 ns since 1601, offset included
};

// Every thread reads the clock, many of them often: the settings in force are read without
// the lock. Each settings made is kept for the process's life, since a reader may still be
// using an earlier one while the machine is reloaded.
struct Clock {
    std::mutex lock;
    std::atomic<const ClockSettings*> current{nullptr};
    std::vector<std::unique_ptr<ClockSettings>> made;
};

Clock& clockState() {
    static Clock* c = [] {
        auto* created = new Clock;
        onMachineReload([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->current.store(nullptr, std::memory_order_release);
        });
        return created;
    }();
    return *c;
}

constexpr int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns

const ClockSettings& clockSettings() {
    Clock& c = clockState();
    // The release store below pairs with this acquire load, so a reader that sees the pointer also
    // sees the finished settings. The check is repeated under the lock because another thread may
    // have built them meanwhile.
    if (const ClockSettings* settings = c.current.load(std::memory_order_acquire)) return *settings;
    std::lock_guard<std::mutex> guard(c.lock);
    if (const ClockSettings* settings = c.current.load(std::memory_order_relaxed)) return *settings;
    auto settings = std::make_unique<ClockSettings>();
    const Machine& m = machine();
    settings->scale = m.getDouble("clock", "scale");
    // Written as a negation so that NaN is replaced as well as zero and negative numbers; the
    // scale is used as a divisor.
    if (!(settings->scale > 0)) settings->scale = 1;
    settings->anchor = std::chrono::steady_clock::now();
    const std::string tickStart = m.get("clock", "tickStart");
    if (!tickStart.empty()) {
        settings->tickAtAnchor = static_cast<uint64_t>(m.getInt("clock", "tickStart"));
    } else {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Uptime in milliseconds: 5 s and 250000000 ns give 5250.
        settings->tickAtAnchor = static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    // Everything is brought to units of 100 ns: nanoseconds are divided by 100 and an offset in
    // milliseconds is multiplied by 10000, so 1500 ms adds 15000000.
    settings->wallAtAnchor = std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count() / 100 +
                             kEpochDifference + m.getInt("clock", "wallOffsetMs") * 10000;
    const ClockSettings* made = settings.get();
    c.made.push_back(std::move(settings));
    c.current.store(made, std::memory_order_release);
    return *made;
}

uint64_t elapsedVirtual100ns(const ClockSettings& c) {
    const auto real = std::chrono::steady_clock::now() - c.anchor;
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(real).count());
    // The inverse of realDuration. At scale 0.01, 10 ms of real time are 10000000 ns, which become
    // 10000000 units of 100 ns, or one virtual second.
    return static_cast<uint64_t>(ns / c.scale / 100.0);
}

}  // namespace

double clockScale() {
    return clockSettings().scale;
}

std::chrono::nanoseconds realDuration(uint64_t virtualMs) {
    const double ns = static_cast<double>(virtualMs) * 1e6 * clockScale();
    // Keeps the conversion to a 64-bit count from overflowing at large scales. The substitute of
    // 100 years is about 3.15e18 ns, still below the limit of about 9.2e18.
    if (ns > 1e17) return std::chrono::hours(24 * 365 * 100);
    return std::chrono::nanoseconds(static_cast<int64_t>(std::llround(ns)));
}

uint64_t virtualElapsedMs() {
    return elapsedVirtual100ns(clockSettings()) / 10000;
}

uint64_t tickCount64() {
    const ClockSettings& c = clockSettings();
    return c.tickAtAnchor + elapsedVirtual100ns(c) / 10000;
}

// Keeps the low 32 bits, so it wraps to 0 after about 49.7 virtual days; compare two values by
// unsigned subtraction.
uint32_t tickCount32() { return static_cast<uint32_t>(tickCount64()); }

int64_t wallClockFileTime() {
    const ClockSettings& c = clockSettings();
    return c.wallAtAnchor + static_cast<int64_t>(elapsedVirtual100ns(c));
}

void sleepVirtual(DWORD ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    if (ms == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    std::this_thread::sleep_for(realDuration(ms));
}

}  // namespace wsi
