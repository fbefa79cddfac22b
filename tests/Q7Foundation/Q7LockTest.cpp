// Locks and the condition under real concurrent threads.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "Q7Foundation/Q7Condition.h"
#include "Q7Foundation/Q7Lock.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

// A bound for waiting on another thread's progress: only reached when the code under test hangs.
constexpr auto hangBound = std::chrono::seconds(20);

// Runs f on a new thread and reports whether it finished within the hang bound.
bool finishesOnAnotherThread(const std::function<void()>& f) {
    std::packaged_task<void()> task(f);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool finished = done.wait_for(hangBound) == std::future_status::ready;
    if (finished) {
        thread.join();
    } else {
        thread.detach();
    }
    return finished;
}

// Each lockable kind through its family's interface.
struct LockableKind {
    const char* name;
    std::function<std::unique_ptr<Q7Object>()> make;
};

void lockThrough(Q7Object& lockable) {
    if (auto* m = dynamic_cast<Q7MutexLockable*>(&lockable)) {
        m->lock();
    } else {
        dynamic_cast<Q7AutoLockable&>(lockable).lock();
    }
}

void unlockThrough(Q7Object& lockable) {
    if (auto* m = dynamic_cast<Q7MutexLockable*>(&lockable)) {
        m->unlock();
    } else {
        dynamic_cast<Q7AutoLockable&>(lockable).unlock();
    }
}

const LockableKind lockableKinds[] = {
    {"Q7Mutex", [] { return std::make_unique<Q7Mutex>(); }},
    {"Q7RecursiveMutex", [] { return std::make_unique<Q7RecursiveMutex>(); }},
    {"Q7Lock", [] { return std::make_unique<Q7Lock>(); }},
    {"Q7RecursiveLock", [] { return std::make_unique<Q7RecursiveLock>(); }},
};

TEST(Q7Locks, EveryKindExcludesOtherThreads) {
    for (const LockableKind& kind : lockableKinds) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<Q7Object> lockable = kind.make();
        // A plain counter: only the lock keeps the increments from racing.
        int64_t counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    lockThrough(*lockable);
                    ++counter;
                    unlockThrough(*lockable);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(counter, 80000);
    }
}

// Checks that another thread cannot take the lockable, which the calling thread holds, until
// release has run; the other thread's lock must block, not throw.
void expectHeldUntil(Q7Object& lockable, const std::function<void()>& release) {
    std::atomic<bool> acquired{false};
    std::promise<void> trying;
    std::thread other([&] {
        trying.set_value();
        lockThrough(lockable);
        acquired = true;
        unlockThrough(lockable);
    });
    trying.get_future().wait();
    EXPECT_FALSE(acquired);
    release();
    other.join();
    EXPECT_TRUE(acquired);
}

TEST(Q7Locks, AnotherThreadWaitsUntilTheOwnerUnlocks) {
    for (const LockableKind& kind : lockableKinds) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<Q7Object> lockable = kind.make();
        lockThrough(*lockable);
        expectHeldUntil(*lockable, [&] { unlockThrough(*lockable); });
    }
}

TEST(Q7Locks, ReentrantKindsAreFreeAfterAsManyUnlocks) {
    for (const LockableKind& kind : lockableKinds) {
        if (std::string(kind.name) == "Q7Lock") continue;
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<Q7Object> lockable = kind.make();
        lockThrough(*lockable);
        lockThrough(*lockable);
        lockThrough(*lockable);
        unlockThrough(*lockable);
        unlockThrough(*lockable);
        // Still held once.
        expectHeldUntil(*lockable, [&] { unlockThrough(*lockable); });
    }
}

TEST(Q7Locks, LockRefusesRelockByItsOwner) {
    Q7Lock lock;
    // On another thread, so that a relock that hangs instead of failing shows as a failure.
    ASSERT_TRUE(finishesOnAnotherThread([&] {
        lock.lock();
        try {
            lock.lock();
            ADD_FAILURE() << "second lock by the owner did not fail";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::resource_deadlock_would_occur);
        }
        // The failed relock left the first one in place: one unlock frees the lock.
        lock.unlock();
    }));
    EXPECT_TRUE(finishesOnAnotherThread([&] {
        lock.lock();
        lock.unlock();
    }));
    // And the owner may lock again after its unlock.
    EXPECT_NO_THROW(lock.lock());
    lock.unlock();
}

TEST(Q7Locks, LockRelockFailsThroughTheInterfaceToo) {
    Q7Lock lock;
    Q7AutoLockable& lockable = lock;
    Q7ScopedLock guard(&lockable);
    EXPECT_THROW(Q7ScopedLock again(&lockable), std::system_error);
}

TEST(Q7ScopedLockTest, ReleasesWhenAnExceptionLeavesTheScope) {
    Q7RecursiveLock recursiveLock;
    Q7Mutex mutex;
    try {
        Q7ScopedLock outer(&recursiveLock);
        Q7ScopedLock inner(&recursiveLock);
        Q7ScopedLock other(&mutex);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(finishesOnAnotherThread([&] {
        recursiveLock.lock();
        recursiveLock.unlock();
        mutex.lock();
        mutex.unlock();
    }));
}

TEST(Q7ScopedLockTest, HoldsForItsScopeOnly) {
    Q7Lock lock;
    std::optional<Q7ScopedLock> guard;
    guard.emplace(&lock);
    expectHeldUntil(lock, [&] { guard.reset(); });
}

// The condition waits on the machine's clock and serves the waiting thread's windows: each
// test runs on a fresh machine, with a window class whose procedure reports what it served.
constexpr UINT acknowledgeMessage = WM_USER + 1;
constexpr UINT ignoredMessage = WM_USER + 2;
// Signals the condition that lParam points to.
constexpr UINT signallingMessage = WM_USER + 3;
std::vector<std::promise<void>>* servedMessages = nullptr;

LRESULT reportingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == signallingMessage) {
        reinterpret_cast<Q7Condition*>(lParam)->signal();
        return 0;
    }
    if (message == acknowledgeMessage) {
        (*servedMessages)[wParam].set_value();
        return 0;
    }
    if (message == ignoredMessage) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

class Q7ConditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = wsi::testkit::MachineBuilder().build();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = reportingProcedure;
        windowClass.lpszClassName = className;
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }
    void TearDown() override {
        UnregisterClassW(className, nullptr);
        machine.reset();
    }

    // Waits on the condition on a thread of its own that owns a window; the window and the
    // thread's id are known once the wait is about to begin.
    std::future<bool> waitOnAnotherThread(Q7Condition& condition, uint32_t timeout) {
        std::promise<std::pair<HWND, DWORD>> started;
        std::future<std::pair<HWND, DWORD>> startedFuture = started.get_future();
        std::future<bool> result = std::async(std::launch::async, [&condition, timeout, this,
                                                                   started = std::move(started)]() mutable {
            HWND own = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            started.set_value({own, GetCurrentThreadId()});
            const bool r = condition.wait(timeout);
            returned = true;
            DestroyWindow(own);
            return r;
        });
        std::tie(window, waiterThread) = startedFuture.get();
        return result;
    }

    static constexpr const char16_t* className = u"Q7ConditionTestWindow";
    std::unique_ptr<wsi::testkit::TestMachine> machine;
    HWND window = nullptr;
    DWORD waiterThread = 0;
    std::atomic<bool> returned{false};
};

TEST_F(Q7ConditionTest, SignalsBeforeAWaitEndTheNextWaitOnly) {
    for (int signals = 1; signals <= 2; ++signals) {
        SCOPED_TRACE(signals);
        Q7Condition condition;
        for (int i = 0; i < signals; ++i) condition.signal();
        EXPECT_TRUE(condition.wait(5000));
        EXPECT_FALSE(condition.wait(1));
    }
}

TEST_F(Q7ConditionTest, ResetTakesBackASignal) {
    Q7Condition condition;
    condition.signal();
    condition.reset();
    EXPECT_FALSE(condition.wait(1));
    condition.signal();
    EXPECT_TRUE(condition.wait(1));
}

TEST_F(Q7ConditionTest, TimedWaitWithoutSignalReturnsFalseAfterTheTimeout) {
    Q7Condition condition;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(condition.wait(30));
    EXPECT_GE(GetTickCount() - start, 30u);
    // The failed wait consumed nothing: a later signal still counts.
    condition.signal();
    EXPECT_TRUE(condition.wait(1));
}

// A wait without time-out serves its thread's messages and returns only when another thread
// signals. Messages are posted two or three at a time, the next batch once the last message of
// the batch before has been served, so some wait behind others in the queue.
TEST_F(Q7ConditionTest, WaitWithoutTimeoutServesMessagesUntilAnotherThreadSignals) {
    Q7Condition condition;
    constexpr int batches = 10;
    std::vector<std::promise<void>> served(batches);
    servedMessages = &served;
    std::future<bool> result = waitOnAnotherThread(condition, 0);
    // Should the wait stop serving messages, the waiter still ends with the test.
    struct SignalAtTheEnd {
        Q7Condition& condition;
        ~SignalAtTheEnd() { condition.signal(); }
    } signalAtTheEnd{condition};
    for (int i = 0; i < batches; ++i) {
        EXPECT_TRUE(PostMessageW(window, ignoredMessage, 0, 0));
        // A thread message, which no window procedure sees, does not hold up the window
        // messages behind it.
        if (i % 2 == 0) {
            EXPECT_TRUE(PostThreadMessageW(waiterThread, ignoredMessage, 0, 0));
        }
        EXPECT_TRUE(PostMessageW(window, acknowledgeMessage, static_cast<WPARAM>(i), 0));
        ASSERT_EQ(served[i].get_future().wait_for(hangBound), std::future_status::ready) << i;
    }
    EXPECT_FALSE(returned);
    condition.signal();
    ASSERT_EQ(result.wait_for(hangBound), std::future_status::ready);
    EXPECT_TRUE(result.get());
    // The signal was consumed by that wait.
    EXPECT_FALSE(condition.wait(1));
}

// Messages that keep arriving more often than the time-out keep the wait going: each one
// starts the full time-out again, so only the signal ends it. The messages come every 50 ms
// for twice the time-out of a second; only a stall of most of a second would break the chain.
TEST_F(Q7ConditionTest, MessagesArrivingWithinTheTimeoutRestartIt) {
    Q7Condition condition;
    const auto start = std::chrono::steady_clock::now();
    std::future<bool> result = waitOnAnotherThread(condition, 1000);
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2000)) {
        Sleep(50);
        EXPECT_TRUE(PostMessageW(window, ignoredMessage, 0, 0));
    }
    EXPECT_FALSE(returned);
    condition.signal();
    ASSERT_EQ(result.wait_for(hangBound), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

// Messages for the thread itself, a quit request among them, are not the wait's to serve: they
// stay in the thread's queue, in their order, for its own message loop, whether the wait ends
// by its time-out or by a signal that a window message behind them brings.
TEST_F(Q7ConditionTest, MessagesForTheThreadItselfStayInItsQueue) {
    constexpr UINT threadMessage = WM_APP + 7;
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "ended by a signal" : "ended by the time-out");
        Q7Condition condition;
        HWND own = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        const DWORD self = GetCurrentThreadId();
        ASSERT_TRUE(PostThreadMessageW(self, threadMessage, 1, 0));
        PostQuitMessage(3);
        ASSERT_TRUE(PostThreadMessageW(self, threadMessage, 2, 0));
        if (bySignal) {
            ASSERT_TRUE(PostMessageW(own, signallingMessage, 0, reinterpret_cast<LPARAM>(&condition)));
        }
        // The signal comes with the window message; the long time-out only bounds a wait that
        // misses it.
        EXPECT_EQ(condition.wait(bySignal ? 20000 : 20), bySignal);
        std::vector<std::pair<UINT, WPARAM>> left;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) left.emplace_back(message.message, message.wParam);
        const std::vector<std::pair<UINT, WPARAM>> expected{{threadMessage, 1}, {threadMessage, 2}, {WM_QUIT, 3}};
        EXPECT_EQ(left, expected);
        DestroyWindow(own);
    }
}

// A message for the thread that the wait took aside stays ahead of one that came with the
// signal that ended the wait, run after run.
TEST_F(Q7ConditionTest, MessagesForTheThreadKeepTheirOrderWhenOneComesWithTheSignal) {
    constexpr UINT threadMessage = WM_APP + 9;
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        Q7Condition condition;
        std::vector<std::promise<void>> served(1);
        servedMessages = &served;
        std::promise<std::pair<HWND, DWORD>> started;
        std::future<std::pair<HWND, DWORD>> startedFuture = started.get_future();
        std::future<std::vector<WPARAM>> left = std::async(std::launch::async, [&condition, &started] {
            HWND own = CreateWindowExW(0, className, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            started.set_value({own, GetCurrentThreadId()});
            condition.wait(0);
            std::vector<WPARAM> order;
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                if (message.message == threadMessage) order.push_back(message.wParam);
            DestroyWindow(own);
            return order;
        });
        // Should the wait miss its signal, the waiter still ends with the run.
        struct SignalAtTheEnd {
            Q7Condition& condition;
            ~SignalAtTheEnd() { condition.signal(); }
        } signalAtTheEnd{condition};
        const auto [own, thread] = startedFuture.get();
        ASSERT_TRUE(PostThreadMessageW(thread, threadMessage, 1, 0));
        // Served behind the first, the window message shows that the wait has taken it aside.
        ASSERT_TRUE(PostMessageW(own, acknowledgeMessage, 0, 0));
        ASSERT_EQ(served[0].get_future().wait_for(hangBound), std::future_status::ready);
        ASSERT_TRUE(PostThreadMessageW(thread, threadMessage, 2, 0));
        condition.signal();
        ASSERT_EQ(left.wait_for(hangBound), std::future_status::ready);
        EXPECT_EQ(left.get(), (std::vector<WPARAM>{1, 2}));
    }
}

// Many signalling threads and one waiter, as a looper uses it: no wake-up is lost, so the
// waiter always sees the last item without a time-out.
TEST_F(Q7ConditionTest, NoWakeUpIsLostBetweenManySignallersAndOneWaiter) {
    Q7Condition condition;
    Q7Lock queueLock;
    int queued = 0;
    constexpr int producers = 4;
    constexpr int itemsEach = 2000;
    std::future<int> consumer = std::async(std::launch::async, [&] {
        int taken = 0;
        int wakeUps = 0;
        while (taken < producers * itemsEach) {
            {
                Q7ScopedLock guard(&queueLock);
                taken += queued;
                queued = 0;
            }
            if (taken < producers * itemsEach && condition.wait(0)) ++wakeUps;
        }
        return wakeUps;
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < itemsEach; ++i) {
                {
                    Q7ScopedLock guard(&queueLock);
                    ++queued;
                }
                condition.signal();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(consumer.wait_for(hangBound), std::future_status::ready);
    // A consumer started after every producer has ended never waits: no lower bound.
    EXPECT_LE(consumer.get(), producers * itemsEach);
}

}  // namespace
