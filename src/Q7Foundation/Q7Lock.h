// The lock objects: two lockable families with one calling shape, and a scope guard that
// works with either.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include <windows.h>

#include "Q7Foundation/Q7Object.h"

namespace Morv {

// Locks over a critical section, which the owning thread may enter again.
class Q7MutexLockable : public Q7Object {
public:
    Q7MutexLockable() = default;
    Q7MutexLockable(const Q7MutexLockable&) = delete;
    Q7MutexLockable& operator=(const Q7MutexLockable&) = delete;
    ~Q7MutexLockable() override;

    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// Locks over the standard library's mutexes.
class Q7AutoLockable : public Q7Object {
public:
    Q7AutoLockable() = default;
    Q7AutoLockable(const Q7AutoLockable&) = delete;
    Q7AutoLockable& operator=(const Q7AutoLockable&) = delete;
    ~Q7AutoLockable() override;

    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// The owner may lock again; it must unlock as often as it locked.
class Q7Mutex : public Q7MutexLockable {
public:
    Q7Mutex();
    ~Q7Mutex() override;

    void lock() override;
    void unlock() override;

private:
    CRITICAL_SECTION m_section;
};

// The same critical section as Q7Mutex; the name tells readers that re-entry is meant.
class Q7RecursiveMutex : public Q7MutexLockable {
public:
    Q7RecursiveMutex();
    ~Q7RecursiveMutex() override;

    void lock() override;
    void unlock() override;

private:
    CRITICAL_SECTION m_section;
};

// Not re-entrant: a second lock by the owning thread throws std::system_error with
// std::errc::resource_deadlock_would_occur instead of hanging.
class Q7Lock : public Q7AutoLockable {
public:
    Q7Lock();
    ~Q7Lock() override;

    void lock() override;
    void unlock() override;

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner;
};

class Q7RecursiveLock : public Q7AutoLockable {
public:
    Q7RecursiveLock();
    ~Q7RecursiveLock() override;

    void lock() override;
    void unlock() override;
    // Locks when that needs no wait; true when it did.
    bool tryLock();

private:
    std::recursive_mutex m_mutex;
};

// Locks on construction and unlocks on destruction, also while an exception unwinds.
class Q7ScopedLock : public Q7Object {
public:
    explicit Q7ScopedLock(Q7MutexLockable* lockable);
    explicit Q7ScopedLock(Q7AutoLockable* lockable);
    Q7ScopedLock(const Q7ScopedLock&) = delete;
    Q7ScopedLock& operator=(const Q7ScopedLock&) = delete;
    ~Q7ScopedLock() override;

private:
    Q7MutexLockable* m_mutexLockable = nullptr;
    Q7AutoLockable* m_autoLockable = nullptr;
};

}  // namespace Morv
