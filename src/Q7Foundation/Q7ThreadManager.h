// The registry of running threads: every thread joins its manager on its own thread when it
// starts and leaves it when it ends.
#pragma once

#include <vector>

#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Thread;

class Q7ThreadManager : public Q7Object {
public:
    explicit Q7ThreadManager(const Q7String& name);
    Q7ThreadManager(const Q7ThreadManager&) = delete;
    Q7ThreadManager& operator=(const Q7ThreadManager&) = delete;
    // Forgets the list without touching the threads.
    ~Q7ThreadManager() override;

    // The process-wide manager "DefaultManager", made on the first call.
    static Q7ThreadManager* defaultManager();

    // Both post their notification once the manager's lock is let go, on the calling thread:
    // an observer may use the manager.
    void registerThread(Q7Thread* thread);
    // Removes every occurrence of the thread.
    void unregisterThread(Q7Thread* thread);

    // "\"name\"={ [thread], [thread] }".
    Q7String toString() const override;

    const Q7String& name() const { return m_name; }

private:
    Q7String m_name;
    std::vector<Q7Thread*> m_threads;
    mutable Q7Lock m_lock;
};

}  // namespace Morv
