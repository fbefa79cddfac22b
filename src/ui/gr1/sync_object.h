// The recursive exclusive lock of the Windows helpers: one thread holds it, possibly several
// times over; waiting writers are woken before waiting readers when the last hold ends.
#pragma once

#include <windows.h>

#include <cstdint>

namespace Morv::gr1 {

class sync_object {
public:
    sync_object();
    sync_object(const sync_object&) = delete;
    sync_object& operator=(const sync_object&) = delete;

    // The holder may lock again; past 0xFFFFFFFF holds it throws std::system_error (EBUSY).
    void lock();
    // Gives up one hold; unlocking a free lock does nothing.
    void unlock();

    uint32_t hold_count() const { return m_holdCount; }
    DWORD owner() const { return m_owner; }

private:
    SRWLOCK m_lock;
    CONDITION_VARIABLE m_readers;
    int32_t m_activeReaders = 0;
    int32_t m_waitingReaders = 0;
    CONDITION_VARIABLE m_writers;
    uint32_t m_holdCount = 0;
    int32_t m_waitingWriters = 0;
    DWORD m_owner = 0;
};

// Holds a sync_object for the life of a scope.
class sync_guard {
public:
    explicit sync_guard(sync_object& object) : m_object(object) { m_object.lock(); }
    ~sync_guard() { m_object.unlock(); }
    sync_guard(const sync_guard&) = delete;
    sync_guard& operator=(const sync_guard&) = delete;

private:
    sync_object& m_object;
};

}  // namespace Morv::gr1
