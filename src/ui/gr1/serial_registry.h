// The process-wide registry of the serial numbers that window helper objects hold: it hands
// out 64-bit serials (never 0) and keeps the set of those in use.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <unordered_set>

namespace Morv::gr1 {

class serial_registry {
public:
    // The one registry, created on first use.
    static serial_registry& instance();

    // The counter starts at the given value (1 for the process's registry).
    explicit serial_registry(uint64_t first = 1);
    ~serial_registry();
    serial_registry(const serial_registry&) = delete;
    serial_registry& operator=(const serial_registry&) = delete;

    // The next serial; a counter that wrapped to 0 skips it.
    uint64_t next();
    // Gives the variable a fresh serial (erasing the one it held) and records it.
    bool acquire(uint64_t& serial);
    // True when the serial was recorded.
    bool erase(uint64_t serial);
    // Forgets the variable's serial and sets it to 0; true for a variable that held none.
    bool release(uint64_t& serial);

    size_t size() const;
    bool contains(uint64_t serial) const;

private:
    std::atomic<uint64_t> m_next;
    std::unordered_set<uint64_t> m_serials;
    mutable SRWLOCK m_lock;
};

}  // namespace Morv::gr1
