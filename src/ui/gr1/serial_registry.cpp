/*
 * Hands out serial numbers from an atomic counter and tracks the live ones in a set guarded by a
 * reader-writer lock. Taking a number needs no lock; only the set does. A holder passes its own
 * variable to acquire() and later to release(), with 0 meaning that it holds nothing.
 */
#include "ui/gr1/serial_registry.h"

#include "Q7Foundation/Q7Singleton.h"

namespace Morv::gr1 {

namespace {

serial_registry& createSerialRegistry() {
    static serial_registry registry;
    return registry;
}

constinit Morv::Q7LazySingleton<serial_registry> serialRegistrySingleton(&createSerialRegistry);

// Returns the value before the increment. A failed exchange reloads value with the current
// counter, so the loop retries with fresh data and two threads cannot take the same step.
uint64_t takeNext(std::atomic<uint64_t>& counter) {
    uint64_t value = counter.load();
    while (!counter.compare_exchange_weak(value, value + 1)) {
    }
    return value;
}

}  // namespace

serial_registry& serial_registry::instance() {
    static Morv::Q7SingletonCache<serial_registry> cache;
    return cache(serialRegistrySingleton);
}

serial_registry::serial_registry(uint64_t first) : m_next(first) { InitializeSRWLock(&m_lock); }

serial_registry::~serial_registry() {
    AcquireSRWLockExclusive(&m_lock);
    m_serials.clear();
    ReleaseSRWLockExclusive(&m_lock);
}

uint64_t serial_registry::next() {
    const uint64_t value = takeNext(m_next);
    // After 0xFFFFFFFFFFFFFFFF the counter wraps to 0; that take is discarded and the second one
    // normally yields 1.
    return value != 0 ? value : takeNext(m_next);
}

// The variable itself is not guarded by the lock, so two threads must not pass the same one at
// once. False means that the new number was already in the set.
bool serial_registry::acquire(uint64_t& serial) {
    if (serial != 0) erase(serial);
    serial = next();
    AcquireSRWLockExclusive(&m_lock);
    const bool inserted = m_serials.insert(serial).second;
    ReleaseSRWLockExclusive(&m_lock);
    return inserted;
}

bool serial_registry::erase(uint64_t serial) {
    // An empty set answers at once; the look is taken under the shared lock, as another
    // thread may be inserting.
    AcquireSRWLockShared(&m_lock);
    const bool empty = m_serials.empty();
    ReleaseSRWLockShared(&m_lock);
    if (empty) return false;
    AcquireSRWLockExclusive(&m_lock);
    // The set may have changed between the two locks, so the result comes from this erase and not
    // from the earlier look.
    const bool erased = m_serials.erase(serial) != 0;
    ReleaseSRWLockExclusive(&m_lock);
    return erased;
}

bool serial_registry::release(uint64_t& serial) {
    if (serial == 0) return true;
    const bool erased = erase(serial);
    serial = 0;
    return erased;
}

size_t serial_registry::size() const {
    AcquireSRWLockShared(&m_lock);
    const size_t count = m_serials.size();
    ReleaseSRWLockShared(&m_lock);
    return count;
}

bool serial_registry::contains(uint64_t serial) const {
    AcquireSRWLockShared(&m_lock);
    const bool found = m_serials.count(serial) != 0;
    ReleaseSRWLockShared(&m_lock);
    return found;
}

}  // namespace Morv::gr1
