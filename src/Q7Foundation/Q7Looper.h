// A thread whose main is a run loop: until it is asked to stop it runs the requests queued for
// it, honours a request to suspend, and otherwise does one turn of its subclass's work.
#pragma once

#include <atomic>
#include <cstdint>

#include "Q7Foundation/Q7Condition.h"
#include "Q7Foundation/Q7Thread.h"

namespace Morv {

class Q7Looper : public Q7Thread {
public:
    explicit Q7Looper(const Q7String& name, Q7ThreadManager* manager = nullptr);
    // Like every thread, a looper is stopped and joined by its owner before it is destroyed.
    ~Q7Looper() override;

protected:
    // The run loop.
    void main() override;
    // Sets the stop flag and signals the condition; a running looper sees the flag after its
    // current turn, a suspended one (or one about to suspend) is woken.
    void requestStop() override;
    // Clears the stop flag and the condition, so that the same looper can be run again.
    void didTerminate() override;

    // One turn of work. It must return within a bounded time by itself, since the stop flag
    // is tested only between turns.
    virtual void loopOnce() = 0;
    virtual void didSuspend();
    virtual void didResume();

    // A subclass asks for suspension by setting the state SuspendRequested from outside; the
    // looper then waits on this condition, at most suspendTimeout milliseconds (0: no limit).
    Q7Condition& condition() { return m_condition; }
    void setSuspendTimeout(uint32_t milliseconds) { m_suspendTimeout = milliseconds; }
    void setMaxRequestsPerTurn(uint32_t count) { m_maxRequestsPerTurn = count; }
    bool stopRequested() const { return m_stopFlag.load(); }

private:
    std::atomic<uint32_t> m_suspendTimeout{0};
    std::atomic<bool> m_stopFlag{false};
    Q7Condition m_condition;
    std::atomic<uint32_t> m_maxRequestsPerTurn{allRequests};
};

}  // namespace Morv
