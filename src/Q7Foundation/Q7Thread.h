// The system's threads: a named object that owns one Windows thread at a time, runs every step
// of it through the guarded call, registers with a thread manager while it runs, posts its
// life-cycle notifications, and keeps a table of requests queued for it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "Q7Foundation/Q7Invocation.h"
#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7ThreadManager;

class Q7Thread : public Q7Object {
public:
    enum State : int32_t {
        Idle = 0,
        Starting = 1,
        Running = 2,
        SuspendRequested = 3,
        Suspended = 4,
        MainReturned = 5,
    };
    // processRequests runs every queued request.
    static constexpr uint32_t allRequests = 0xFFFFFFFFu;

    // A null manager stands for the default manager. Nothing starts yet.
    explicit Q7Thread(const Q7String& name, Q7ThreadManager* manager = nullptr);
    Q7Thread(const Q7Thread&) = delete;
    Q7Thread& operator=(const Q7Thread&) = delete;
    // Neither stops nor joins: the owner stops and joins the thread before destroying it.
    ~Q7Thread() override;

    // Queues the request for the thread instead of running it; a request still queued under
    // the same id is replaced and never runs.
    void dispatchRequest(int32_t requestId, const Q7Invocation& invocation, Q7RequestListener* listener) override;
    // "\"name\"(id)"; a thread that does not run shows id 0.
    Q7String toString() const override;

    // Starts the thread; true when it was created. With waitUntilStarted, returns only once the
    // new thread has left the starting state. Not to be called while isRunning; a run that
    // follows the end of the last one waits until the old thread has let go of this object.
    // Refused (false) on the object's own thread.
    bool run(bool waitUntilStarted);
    // Asks a running thread to end (requestStop); does nothing otherwise.
    void stop();
    // Waits, polling every 10 ms, until the thread has ended and let go of this object. Refused
    // (false, at once) on the object's own thread, which would wait for itself.
    bool join();
    bool isRunning() const;
    // True on the Windows thread that runs this object's steps (its hooks and requests among
    // them), from its first step to its last use of the object.
    bool onOwnThread() const;

    // For an owner destroyed by one of the thread's own steps, which cannot join it: on the
    // object's own thread, hands the object to that thread, which deletes it after its last
    // use of it. The object must have been made with new, and the thread asked to stop.
    void deleteWhenLeft();

    int32_t state() const { return m_state.load(); }
    uint32_t threadId() const { return m_threadId.load(); }
    const Q7String& name() const { return m_name; }
    Q7ThreadManager* manager() const { return m_manager; }

    // Settings taken at the next start. The priority runs from 0 to 100 (more acts as 100);
    // policy 1 selects the raised mapping onto the Windows levels. An affinity mask or a stack
    // size of 0 keeps the system's default.
    void setPriority(uint32_t priority) { m_priority = priority; }
    void setPolicy(uint32_t policy) { m_policy = policy; }
    void setAffinityMask(uint32_t mask) { m_affinityMask = mask; }
    void setStackSize(uint32_t size) { m_stackSize = size; }
    uint32_t priority() const { return m_priority; }
    uint32_t policy() const { return m_policy; }

    static void sleep(uint32_t milliseconds);

protected:
    // Hooks, in the order of one life. willStart runs on the calling thread; the others on the
    // new thread, none of them under a lock of the thread.
    virtual void willStart();
    virtual void didStart();
    virtual void main() = 0;
    // A plain thread cannot be stopped from outside: its main ends by itself.
    virtual void requestStop();
    virtual void didFinish();
    virtual void didTerminate();

    void setState(int32_t state);
    // Runs up to maxCount queued requests on the calling thread, in the table's order, holding
    // the table's lock meanwhile: a request must not dispatch to its own thread.
    void processRequests(uint32_t maxCount);
    bool hasPendingRequests() const;

private:
    struct PendingRequest {
        int32_t id = 0;
        Q7Invocation invocation;
        Q7MemoryStream replyStream;
        Q7RequestListener* listener = nullptr;
    };

    static unsigned threadMain(void* argument);
    void prepareStart();
    void prepareOnThread();
    void mainOnThread();
    void finishOnThread();
    void post(const Q7String& name);
    // Until no thread of this object runs and the last one has let go of it.
    void waitForThreadToLeave() const;

    std::atomic<uint32_t> m_threadId{0};
    std::atomic<HANDLE> m_handle{nullptr};
    Q7String m_name;
    uint32_t m_priority = 50;
    uint32_t m_policy = 0;
    uint32_t m_affinityMask = 0;
    uint32_t m_stackSize = 0;
    Q7ThreadManager* m_manager;
    std::atomic<int32_t> m_state{Idle};
    Q7Lock m_stateLock;
    std::unordered_map<int32_t, PendingRequest> m_requests;
    mutable Q7Lock m_requestsLock;
    // Set by the starter once the handle is stored, so that the ending thread always finds it
    // to close, however quickly it ends.
    std::atomic<bool> m_handleStored{false};
    // Cleared when a thread is created and set by that thread after its last use of this
    // object: join waits for it, so that an owner may destroy the object once join returns.
    std::atomic<bool> m_threadLeft{true};
    // The id of the thread inside threadMain, from its first step to its last use of this
    // object; 0 otherwise.
    std::atomic<uint32_t> m_runningOn{0};
    // Set by deleteWhenLeft: the thread deletes the object instead of letting go of it.
    std::atomic<bool> m_deleteWhenLeft{false};
};

}  // namespace Morv
