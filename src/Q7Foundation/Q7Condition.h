// A condition on which one thread sleeps until another signals it or a time-out passes; while
// it sleeps, the thread's own window messages keep being served.
#pragma once

#include <cstdint>

#include <windows.h>

#include "Q7Foundation/Q7Lock.h"

namespace Morv {

class Q7Condition : public Q7Object {
public:
    Q7Condition();
    Q7Condition(const Q7Condition&) = delete;
    Q7Condition& operator=(const Q7Condition&) = delete;
    ~Q7Condition() override;

    // Releases the next wait, or the current one.
    void signal();
    // Takes back a signal that no wait has consumed yet.
    void reset();
    // Waits until signalled (true) or until timeout milliseconds pass without a signal (false);
    // 0 waits without a time-out. A signal given before the call ends it at once. Every wait
    // leaves the condition not signalled, so one signal releases at most one wait.
    //
    // Messages for the thread itself, which a wait cannot serve, are taken aside and, when the
    // wait ends, put back at the end of the thread's queue: those taken aside and those that
    // came before the put-back began keep their order among themselves. A message that
    // another thread posts while they are put back (the system has no way to post several
    // at once) may come among them, and so before some that arrived earlier: arrival order is
    // kept for what came before the put-back, not across it.
    bool wait(uint32_t timeout);

private:
    HANDLE m_event;
    bool m_signalled = false;
    Q7Lock m_lock;
};

}  // namespace Morv
