/*
 * Builds a recursive lock from a short-held SRW lock and condition variables. The SRW lock
 * protects only the bookkeeping; the long hold is expressed by m_owner and m_holdCount, which stay
 * set after lock() returns.
 */
#include "ui/gr1/sync_object.h"

#include <cerrno>
#include <system_error>

namespace Morv::gr1 {

sync_object::sync_object() {
    InitializeSRWLock(&m_lock);
    InitializeConditionVariable(&m_readers);
    InitializeConditionVariable(&m_writers);
}

void sync_object::lock() {
    const DWORD self = GetCurrentThreadId();
    AcquireSRWLockExclusive(&m_lock);
    if (m_owner == self) {
        if (m_holdCount == 0xFFFFFFFFu) {
            ReleaseSRWLockExclusive(&m_lock);
            throw std::system_error(EBUSY, std::generic_category());
        }
        ++m_holdCount;
    } else {
        // Tested again after each wake, since wakes can be spurious and another thread may take
        // the lock first. The sleep releases m_lock meanwhile.
        while (m_activeReaders != 0 || m_holdCount != 0) {
            ++m_waitingWriters;
            SleepConditionVariableSRW(&m_writers, &m_lock, INFINITE, 0);
            --m_waitingWriters;
        }
        m_owner = self;
        m_holdCount = 1;
    }
    ReleaseSRWLockExclusive(&m_lock);
}

// The caller is not compared with m_owner, so only the holder may call this.
void sync_object::unlock() {
    AcquireSRWLockExclusive(&m_lock);
    if (m_holdCount > 0 && --m_holdCount == 0) {
        m_owner = 0;
        if (m_waitingWriters > 0)
            WakeConditionVariable(&m_writers);
        else if (m_waitingReaders > 0)
            WakeAllConditionVariable(&m_readers);
    }
    ReleaseSRWLockExclusive(&m_lock);
}

}  // namespace Morv::gr1
