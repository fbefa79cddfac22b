#include "Q7Foundation/Q7Condition.h"

#include <vector>

namespace Morv {

namespace {

// Input, every posted and sent message, pointer and touch input: whatever arrives for the
// thread's windows interrupts the wait so that it can be served.
constexpr DWORD wakeOnAnyMessage = QS_ALLINPUT | QS_TOUCH | QS_POINTER;
static_assert(wakeOnAnyMessage == 0x1CFF);

// A message that dispatching delivers: one for a window, or a timer tick with a procedure.
bool servedByDispatch(const MSG& message) {
    if (message.message == WM_QUIT) return false;
    return message.hwnd != nullptr || (message.message == WM_TIMER && message.lParam != 0);
}

// Returns messages taken aside to the thread's queue, in their order, a quit request as one.
// Messages for the thread that arrived since (one may have come with the signal) are taken
// aside behind them first: put back after those, they would be served before older ones.
void putBack(std::vector<MSG>& messages) {
    if (messages.empty()) return;
    const HWND threadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    MSG later;
    while (PeekMessageW(&later, threadMessagesOnly, 0, 0, PM_REMOVE)) messages.push_back(later);
    const DWORD thread = GetCurrentThreadId();
    for (const MSG& message : messages) {
        if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
        else PostThreadMessageW(thread, message.message, message.wParam, message.lParam);
    }
}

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
        //
        // The wait serves the thread's windows. Messages for the thread itself (WM_QUIT among
        // them) have nowhere to be dispatched to: they are taken aside and put back, in their
        // order, for the thread's own message loop. Left at the head of the queue they would
        // hide the window messages behind them.
        const DWORD turnTimeout = timeout == 0 ? INFINITE : timeout;
        std::vector<MSG> threadMessages;
        for (;;) {
            MSG message;
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (servedByDispatch(message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                } else {
                    threadMessages.push_back(message);
                }
            }
            const DWORD woken =
                MsgWaitForMultipleObjectsEx(1, &m_event, turnTimeout, wakeOnAnyMessage, MWMO_INPUTAVAILABLE);
            if (woken == WAIT_OBJECT_0) break;
            if (woken != WAIT_OBJECT_0 + 1) {
                result = false;
                break;
            }
        }
        putBack(threadMessages);
    }
    Q7ScopedLock guard(&m_lock);
    // A signal that came between the time-out and this point is reported, not thrown away.
    if (m_signalled) result = true;
    m_signalled = false;
    ResetEvent(m_event);
    return result;
}

}  // namespace Morv
