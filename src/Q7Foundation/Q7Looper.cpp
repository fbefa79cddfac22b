#include "Q7Foundation/Q7Looper.h"

#include "Q7Foundation/Q7Notification.h"

namespace Morv {

Q7Looper::Q7Looper(const Q7String& name, Q7ThreadManager* manager) : Q7Thread(name, manager) {}

Q7Looper::~Q7Looper() = default;

void Q7Looper::didSuspend() {}
void Q7Looper::didResume() {}

void Q7Looper::requestStop() {
    m_stopFlag.store(true);
    // Signalled whatever the state: a suspension asked for just after this point would
    // otherwise sleep through the stop. A signal that no suspension takes is cleared when the
    // run ends.
    m_condition.signal();
}

void Q7Looper::didTerminate() {
    m_stopFlag.store(false);
    // The next run's first suspension waits for a signal of its own.
    m_condition.reset();
}

void Q7Looper::main() {
    Q7NotificationCenter& center = Q7NotificationCenter::defaultCenter();
    while (!m_stopFlag.load()) {
        // Queued requests come before a suspension and before the next turn of work.
        if (hasPendingRequests()) {
            processRequests(m_maxRequestsPerTurn.load());
        } else if (state() == SuspendRequested) {
            setState(Suspended);
            didSuspend();
            center.postNotification(Q7Notification(Q7NotificationNames::looperSuspended(), this, nullptr));
            m_condition.wait(m_suspendTimeout.load());
            m_condition.reset();
            if (m_stopFlag.load()) break;
            setState(Running);
            didResume();
            center.postNotification(Q7Notification(Q7NotificationNames::looperResumed(), this, nullptr));
        } else {
            loopOnce();
        }
    }
}

}  // namespace Morv
