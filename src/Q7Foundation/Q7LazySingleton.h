// One lazily created singleton: its creation function, the process-wide pointer and its lock.
// The holder is constant-initialised (declare it constinit), so a static initialiser of any
// other file may use it, whatever the order in which the files' statics are set up.
#pragma once

#include <windows.h>

#include <atomic>

namespace Morv {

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
    T* get() {
        T* object = m_pointer.load(std::memory_order_acquire);
        if (object == nullptr) {
            const Exclusive held(m_lock);
            object = m_pointer.load(std::memory_order_relaxed);
            if (object == nullptr) {
                object = &m_creator();
                m_pointer.store(object, std::memory_order_release);
            }
        }
        return object;
    }
    T& operator*() { return *get(); }
    T* operator->() { return get(); }

private:
    // Holds the lock exclusively for one scope, whichever way the scope is left.
    class Exclusive {
    public:
        explicit Exclusive(SRWLOCK& lock) : m_held(lock) { AcquireSRWLockExclusive(&m_held); }
        ~Exclusive() { ReleaseSRWLockExclusive(&m_held); }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        SRWLOCK& m_held;
    };

    Creator m_creator;
    std::atomic<T*> m_pointer{nullptr};
    SRWLOCK m_lock = SRWLOCK_INIT;
};

}  // namespace Morv
