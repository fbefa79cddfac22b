/*
 * Implements two lock families, one on Windows critical sections and one on standard mutexes, and
 * a guard that holds either for a scope. Q7Lock additionally records its owning thread, so that a
 * repeated lock is reported before it reaches the mutex.
 */
#include "Q7Foundation/Q7Lock.h"

#include <system_error>

namespace Morv {

Q7MutexLockable::~Q7MutexLockable() = default;

Q7AutoLockable::~Q7AutoLockable() = default;

Q7Mutex::Q7Mutex() {
    InitializeCriticalSection(&m_section);
}

Q7Mutex::~Q7Mutex() {
    DeleteCriticalSection(&m_section);
}

void Q7Mutex::lock() {
    EnterCriticalSection(&m_section);
}

void Q7Mutex::unlock() {
    LeaveCriticalSection(&m_section);
}

Q7RecursiveMutex::Q7RecursiveMutex() {
    InitializeCriticalSection(&m_section);
}

Q7RecursiveMutex::~Q7RecursiveMutex() {
    DeleteCriticalSection(&m_section);
}

void Q7RecursiveMutex::lock() {
    EnterCriticalSection(&m_section);
}

void Q7RecursiveMutex::unlock() {
    LeaveCriticalSection(&m_section);
}

Q7Lock::Q7Lock() = default;

Q7Lock::~Q7Lock() = default;

void Q7Lock::lock() {
    // Only the calling thread ever stores its own id here, so a relaxed read cannot mistake
    // another thread's ownership for its own.
    const std::thread::id self = std::this_thread::get_id();
    if (m_owner.load(std::memory_order_relaxed) == self)
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    m_mutex.lock();
    // Stored only once the mutex is held, so the id belongs to the actual holder.
    m_owner.store(self, std::memory_order_relaxed);
}

void Q7Lock::unlock() {
    // Cleared before the mutex is released; afterwards the next owner may already have stored its
    // id, which this would erase.
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

Q7RecursiveLock::Q7RecursiveLock() = default;

Q7RecursiveLock::~Q7RecursiveLock() = default;

void Q7RecursiveLock::lock() {
    m_mutex.lock();
}

void Q7RecursiveLock::unlock() {
    m_mutex.unlock();
}

// Each true result adds one level of ownership that needs its own unlock.
bool Q7RecursiveLock::tryLock() {
    return m_mutex.try_lock();
}

Q7ScopedLock::Q7ScopedLock(Q7MutexLockable* lockable) : m_mutexLockable(lockable) {
    m_mutexLockable->lock();
}

Q7ScopedLock::Q7ScopedLock(Q7AutoLockable* lockable) : m_autoLockable(lockable) {
    m_autoLockable->lock();
}

// Each constructor sets one pointer and leaves the other null, so one unlock matches the one lock.
Q7ScopedLock::~Q7ScopedLock() {
    if (m_mutexLockable != nullptr) m_mutexLockable->unlock();
    if (m_autoLockable != nullptr) m_autoLockable->unlock();
}

}  // namespace Morv
