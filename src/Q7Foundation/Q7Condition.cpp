#include "Q7Foundation/Q7Condition.h"

namespace Morv {

namespace {

// Input, every posted and sent message, pointer and touch input: whatever arrives for the
// thread's windows interrupts the wait so that it can be served.
constexpr uint32_t wakeOnAnyMessage = 0x1CFF;

}  // namespace

Q7Condition::Q7Condition() : m_event(SyncSeam::createAutoResetEvent()) {}

Q7Condition::~Q7Condition() {
    SyncSeam::closeEvent(m_event);
}

void Q7Condition::signal() {
    Q7ScopedLock guard(&m_lock);
    SyncSeam::setEvent(m_event);
    m_signalled = true;
}

void Q7Condition::reset() {
    Q7ScopedLock guard(&m_lock);
    m_signalled = false;
    SyncSeam::resetEvent(m_event);
}

bool Q7Condition::wait(uint32_t timeout) {
    bool signalled;
    {
        Q7ScopedLock guard(&m_lock);
        signalled = m_signalled;
    }
    bool result = true;
    if (!signalled) {
        // One message per turn; a turn woken by a message waits the full time-out again.
        const uint32_t turnTimeout = timeout == 0 ? SyncSeam::infinite : timeout;
        for (;;) {
            SyncSeam::dispatchOneMessage();
            const SyncSeam::WaitResult woken = SyncSeam::waitForEventOrMessage(m_event, turnTimeout, wakeOnAnyMessage);
            if (woken == SyncSeam::WaitResult::Event) break;
            if (woken == SyncSeam::WaitResult::Timeout) {
                result = false;
                break;
            }
        }
    }
    Q7ScopedLock guard(&m_lock);
    // A signal that came between the time-out and this point is reported, not thrown away.
    if (m_signalled) result = true;
    m_signalled = false;
    SyncSeam::resetEvent(m_event);
    return result;
}

}  // namespace Morv
