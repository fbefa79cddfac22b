#include "Q7Foundation/Q7SyncSeam.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>

namespace Morv::SyncSeam {

struct Event {
    bool set = false;
};

namespace {

struct Message {
    WindowProcedure procedure;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Every event and every thread's message queue live under one mutex; whatever sets an event or
// posts a message wakes all waiters, and each checks its own event and queue again.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<ThreadId, std::deque<Message>> queues;
};

// Never destroyed, so that threads still waiting while the process ends find it intact.
State& state() {
    static State* const s = new State;
    return *s;
}

// The calling thread's queue, which ends with the thread as it does on the platform; the
// caller holds the state's mutex.
std::deque<Message>& ownQueue(State& s) {
    struct QueueEnd {
        ~QueueEnd() {
            State& s = state();
            std::lock_guard<std::mutex> guard(s.mutex);
            s.queues.erase(currentThreadId());
        }
    };
    static thread_local QueueEnd queueEnd;
    (void)queueEnd;
    return s.queues[currentThreadId()];
}

}  // namespace

Event* createAutoResetEvent() {
    return new Event;
}

void setEvent(Event* event) {
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        event->set = true;
    }
    s.changed.notify_all();
}

void resetEvent(Event* event) {
    std::lock_guard<std::mutex> guard(state().mutex);
    event->set = false;
}

void closeEvent(Event* event) {
    delete event;
}

WaitResult waitForEventOrMessage(Event* event, uint32_t timeout, uint32_t wakeMask) {
    State& s = state();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    std::unique_lock<std::mutex> lock(s.mutex);
    std::deque<Message>& queue = ownQueue(s);
    for (;;) {
        // The event is looked at before the queue, as the platform reports the objects first.
        if (event->set) {
            event->set = false;
            return WaitResult::Event;
        }
        if (wakeMask != 0 && !queue.empty()) return WaitResult::Message;
        if (timeout == infinite) {
            s.changed.wait(lock);
        } else if (s.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (event->set) continue;
            if (wakeMask != 0 && !queue.empty()) continue;
            return WaitResult::Timeout;
        }
    }
}

bool dispatchOneMessage() {
    Message message;
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        std::deque<Message>& queue = ownQueue(s);
        if (queue.empty()) return false;
        message = queue.front();
        queue.pop_front();
    }
    if (message.procedure != nullptr) message.procedure(message.message, message.wParam, message.lParam);
    return true;
}

ThreadId currentThreadId() {
    return std::this_thread::get_id();
}

void postMessage(ThreadId thread, WindowProcedure procedure, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    State& s = state();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.queues[thread].push_back(Message{procedure, message, wParam, lParam});
    }
    s.changed.notify_all();
}

}  // namespace Morv::SyncSeam
