// One lazily created singleton: its creation function, the process-wide pointer and its lock.
// The holder is constant-initialised (declare it constinit), so a static initialiser of any
// other file may use it, whatever the order in which the files' statics are set up.
#pragma once

#include <windows.h>

#include <atomic>

namespace Morv {

// The creator of a lazily created singleton asked for that same singleton: a Q7Exception.
[[noreturn]] void refuseSingletonDuringItsCreation();

namespace lazy_singletons {

// Takes the lock of a singleton for its creation. A wait that would close a circle is
// refused as refuseSingletonDuringItsCreation does: the thread creating that singleton waits,
// itself or through the creators and threads it waits for, for a singleton the calling thread
// creates, or for the calling thread itself. A circle closed later, by a creator that begins
// to wait for the waiting thread, ends the wait the same way.
void acquire(SRWLOCK& lock);

// A creator may wait for another thread (a join, a log's stop, an observer's removal): for one
// scope the calling thread is recorded as waiting for that thread, whose id may change while
// the wait lasts (0: none yet). That thread's asking for a singleton the waiting thread, or
// one it waits for, creates is then refused instead of waiting for ever.
class ThreadWait {
public:
    ThreadWait() = default;
    ThreadWait(const ThreadWait&) = delete;
    ThreadWait& operator=(const ThreadWait&) = delete;
    ~ThreadWait();
    void waitFor(DWORD thread);

private:
    DWORD m_thread = 0;
};
// The thread that the given one waits for through a ThreadWait; 0 when none.
DWORD threadWaitedFor(DWORD thread);
// The calling thread creates the singleton from now on, until endCreation.
void beginCreation(const void* singleton);
void endCreation(const void* singleton);

}  // namespace lazy_singletons

template <typename T>
class Q7LazySingleton {
public:
    typedef T& (*Creator)();

    constexpr explicit Q7LazySingleton(Creator creator) : m_creator(creator) {}
    Q7LazySingleton(const Q7LazySingleton&) = delete;
    Q7LazySingleton& operator=(const Q7LazySingleton&) = delete;

    // The one object, created on the first call; a thread that finds it missing while another
    // creates it waits on the lock. A creator that throws leaves no object and the lock free:
    // the exception goes to the caller, and a later call tries to create the object again.
    // A creator that asks for the object it is creating would wait for itself: that call is a
    // Q7Exception instead (which, unless the creator handles it, fails the creation). So is a
    // call on a thread the creator waits for (ThreadWait), directly or through others.
    T* get() {
        T* object = m_pointer.load(std::memory_order_acquire);
        if (object == nullptr) {
            if (m_creatingThread.load(std::memory_order_relaxed) == GetCurrentThreadId())
                refuseSingletonDuringItsCreation();
            const Exclusive held(m_lock);
            object = m_pointer.load(std::memory_order_relaxed);
            if (object == nullptr) {
                const Creating creating(m_creatingThread, m_lock);
                object = &m_creator();
                m_pointer.store(object, std::memory_order_release);
            }
        }
        return object;
    }
    T& operator*() { return *get(); }
    T* operator->() { return get(); }

private:
    // Holds the lock exclusively for one scope, whichever way the scope is left. Creators on
    // two threads asking for each other's singletons would wait for each other: the wait that
    // closes the circle is refused instead.
    class Exclusive {
    public:
        explicit Exclusive(SRWLOCK& lock) : m_held(lock) { lazy_singletons::acquire(m_held); }
        ~Exclusive() { ReleaseSRWLockExclusive(&m_held); }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        SRWLOCK& m_held;
    };

    // Names the creating thread for one scope; the lock is held meanwhile, so that only the
    // creating thread itself can find its own id there.
    class Creating {
    public:
        Creating(std::atomic<DWORD>& thread, const SRWLOCK& lock) : m_thread(thread), m_lock(lock) {
            m_thread.store(GetCurrentThreadId(), std::memory_order_relaxed);
            lazy_singletons::beginCreation(&m_lock);
        }
        ~Creating() {
            lazy_singletons::endCreation(&m_lock);
            m_thread.store(0, std::memory_order_relaxed);
        }
        Creating(const Creating&) = delete;
        Creating& operator=(const Creating&) = delete;

    private:
        std::atomic<DWORD>& m_thread;
        const SRWLOCK& m_lock;
    };

    Creator m_creator;
    std::atomic<T*> m_pointer{nullptr};
    std::atomic<DWORD> m_creatingThread{0};
    SRWLOCK m_lock = SRWLOCK_INIT;
};

}  // namespace Morv
