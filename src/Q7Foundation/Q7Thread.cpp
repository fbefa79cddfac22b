#include "Q7Foundation/Q7Thread.h"

#include <cstdio>

#include "Q7Foundation/Q7LazySingleton.h"
#include "Q7Foundation/Q7Notification.h"
#include "Q7Foundation/Q7ThreadManager.h"

namespace Morv {

namespace {

// The Windows level for a priority on the 0 to 100 scale.
int windowsPriority(uint32_t priority, uint32_t policy) {
    const bool raised = policy == 1;
    if (priority == 0) return raised ? THREAD_PRIORITY_NORMAL : THREAD_PRIORITY_LOWEST;
    if (priority < 50) return raised ? THREAD_PRIORITY_ABOVE_NORMAL : THREAD_PRIORITY_BELOW_NORMAL;
    if (priority < 99) return raised ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL;
    return raised ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_ABOVE_NORMAL;
}

}  // namespace

Q7Thread::Q7Thread(const Q7String& name, Q7ThreadManager* manager)
    : m_name(name), m_manager(manager != nullptr ? manager : Q7ThreadManager::defaultManager()) {
    m_requests.max_load_factor(1.0f);
    // Both registries are made before any thread object is complete, so that they outlive
    // the threads that static objects own, which still unregister and post while the
    // program's statics are destroyed.
    Q7NotificationCenter::defaultCenter();
}

Q7Thread::~Q7Thread() = default;

void Q7Thread::willStart() {}
void Q7Thread::didStart() {}
void Q7Thread::requestStop() {}
void Q7Thread::didFinish() {}
void Q7Thread::didTerminate() {}

void Q7Thread::setState(int32_t state) {
    Q7ScopedLock guard(&m_stateLock);
    m_state.store(state);
}

bool Q7Thread::isRunning() const {
    return m_state.load() == Starting || m_threadId.load() != 0;
}

void Q7Thread::post(const Q7String& name) {
    Q7NotificationCenter::defaultCenter().postNotification(Q7Notification(name, this, nullptr));
}

void Q7Thread::prepareStart() {
    setState(Starting);
    willStart();
    post(Q7NotificationNames::threadStarting());
}

bool Q7Thread::run(bool waitUntilStarted) {
    // The thread itself cannot start its next run: it has not left the object yet.
    if (onOwnThread()) return false;
    // A run that follows the end of the last one at once waits for the old thread to let go
    // of the object: its last steps must not mark the new run as left.
    waitForThreadToLeave();
    if (!invokeSafely(&Q7Thread::prepareStart)) {
        setState(Idle);
        return false;
    }
    m_handleStored.store(false);
    m_threadLeft.store(false);
    unsigned id = 0;
    const uintptr_t handle = _beginthreadex(nullptr, m_stackSize, &Q7Thread::threadMain, this, 0, &id);
    const DWORD error = GetLastError();
    if (handle == 0) {
        m_threadLeft.store(true);
        std::printf("Q7Thread::run Failed %s(%d)\n", m_name.toStdString().c_str(), static_cast<int>(error));
        std::fflush(stdout);
        setState(Idle);
        return false;
    }
    m_handle.store(reinterpret_cast<HANDLE>(handle));
    m_handleStored.store(true);
    if (waitUntilStarted)
        while (m_state.load() == Starting) SwitchToThread();
    return true;
}

unsigned Q7Thread::threadMain(void* argument) {
    Q7Thread* thread = static_cast<Q7Thread*>(argument);
    thread->m_runningOn.store(GetCurrentThreadId());
    if (thread->invokeSafely(&Q7Thread::prepareOnThread)) thread->invokeSafely(&Q7Thread::mainOnThread);
    thread->invokeSafely(&Q7Thread::finishOnThread);
    thread->m_runningOn.store(0);
    if (thread->m_deleteWhenLeft.load()) {
        delete thread;
        return 0;
    }
    // The last use of the object: from here on its owner may destroy it.
    thread->m_threadLeft.store(true);
    return 0;
}

void Q7Thread::deleteWhenLeft() {
    if (onOwnThread()) m_deleteWhenLeft.store(true);
}

bool Q7Thread::onOwnThread() const {
    return m_runningOn.load() == GetCurrentThreadId();
}

void Q7Thread::waitForThreadToLeave() const {
    // A creator of a singleton may wait here: the thread's asking for that singleton is then
    // refused rather than waited for on both sides.
    lazy_singletons::ThreadWait wait;
    // A thread asked to stop usually leaves within moments: it is given some yields before
    // the waits fall back to sleeps of 10 ms.
    for (int turn = 0; isRunning() || !m_threadLeft.load(); ++turn) {
        wait.waitFor(m_runningOn.load());
        if (turn < 200) SwitchToThread();
        else Sleep(10);
    }
}

void Q7Thread::prepareOnThread() {
    m_threadId.store(GetCurrentThreadId());
    m_manager->registerThread(this);
    // Failures to apply either setting leave the thread as it is.
    if (m_affinityMask != 0) SetThreadAffinityMask(GetCurrentThread(), m_affinityMask);
    SetThreadPriority(GetCurrentThread(), windowsPriority(m_priority, m_policy));
}

void Q7Thread::mainOnThread() {
    didStart();
    post(Q7NotificationNames::threadStarted());
    setState(Running);
    main();
    setState(MainReturned);
    didFinish();
    post(Q7NotificationNames::threadFinished());
}

void Q7Thread::finishOnThread() {
    setState(Idle);
    m_manager->unregisterThread(this);
    while (!m_handleStored.load()) SwitchToThread();
    const HANDLE handle = m_handle.load();
    if (handle != nullptr) CloseHandle(handle);
    m_threadId.store(0);
    didTerminate();
    post(Q7NotificationNames::threadTerminated());
}

void Q7Thread::stop() {
    if (isRunning()) requestStop();
}

bool Q7Thread::join() {
    // The thread would wait for its own end.
    if (onOwnThread()) return false;
    if (m_handle.load() == nullptr) return true;
    waitForThreadToLeave();
    m_handle.store(nullptr);
    return true;
}

void Q7Thread::sleep(uint32_t milliseconds) {
    Sleep(milliseconds);
}

void Q7Thread::dispatchRequest(int32_t requestId, const Q7Invocation& invocation, Q7RequestListener* listener) {
    Q7ScopedLock guard(&m_requestsLock);
    PendingRequest& entry = m_requests[requestId];
    entry.id = requestId;
    entry.invocation = invocation;
    entry.listener = listener;
}

void Q7Thread::processRequests(uint32_t maxCount) {
    Q7ScopedLock guard(&m_requestsLock);
    uint32_t ran = 0;
    for (auto entry = m_requests.begin(); entry != m_requests.end() && ran < maxCount; ++ran) {
        runRequest(entry->second.id, entry->second.invocation, entry->second.replyStream, entry->second.listener);
        entry = m_requests.erase(entry);
    }
}

bool Q7Thread::hasPendingRequests() const {
    Q7ScopedLock guard(&m_requestsLock);
    return !m_requests.empty();
}

Q7String Q7Thread::toString() const {
    return withFormat(u"\"%@\"(%u)", &m_name, m_threadId.load());
}

}  // namespace Morv
