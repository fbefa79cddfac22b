#include "Q7Foundation/Q7Condition.h"

namespace Morv {

namespace {

// Input, every posted and sent message, pointer and touch input: whatever arrives for the
// thread's windows interrupts the wait so that it can be served.
constexpr DWORD wakeOnAnyMessage = QS_ALLINPUT | QS_TOUCH | QS_POINTER;
static_assert(wakeOnAnyMessage == 0x1CFF);

}  // namespace

Q7Condition::Q7Condition() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Q7Condition::~Q7Condition() {
    CloseHandle(m_event);
}

void Q7Condition::signal() {
    Q7ScopedLock guard(&m_lock);
    SetEvent(m_event);
    m_signalled = true;
}

void Q7Condition::reset() {
    Q7ScopedLock guard(&m_lock);
    m_signalled = false;
    ResetEvent(m_event);
}

bool Q7Condition::wait(uint32_t timeout) {
    bool signalled;
    {
        Q7ScopedLock guard(&m_lock);
        signalled = m_signalled;
    }
    bool result = true;
    if (!signalled) {
        // One message per turn; a turn woken by a message waits the full time-out again. The
        // wait also wakes for messages that were already queued when the thread last looked
        // (MWMO_INPUTAVAILABLE): otherwise a second message waiting behind the one just served
        // would sit unserved until something new arrived.
        const DWORD turnTimeout = timeout == 0 ? INFINITE : timeout;
        for (;;) {
            MSG message;
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            const DWORD woken =
                MsgWaitForMultipleObjectsEx(1, &m_event, turnTimeout, wakeOnAnyMessage, MWMO_INPUTAVAILABLE);
            if (woken == WAIT_OBJECT_0) break;
            if (woken != WAIT_OBJECT_0 + 1) {
                result = false;
                break;
            }
        }
    }
    Q7ScopedLock guard(&m_lock);
    // A signal that came between the time-out and this point is reported, not thrown away.
    if (m_signalled) result = true;
    m_signalled = false;
    ResetEvent(m_event);
    return result;
}

}  // namespace Morv
