// The large-allocation guard of the damaged-read tests: a damaged count must never turn into a
// huge allocation, so while a guard is alive any allocation above the limit fails.
#pragma once

#include <cstddef>

namespace Morv::testing {

// The largest allocation a read of a stored product may ask for while guarded.
constexpr std::size_t kLargestGuardedAllocation = 16u << 20;

// Armed for its lifetime (guards nest): an allocation above the limit throws std::bad_alloc,
// which the damaged-read tests count as a fault since it is not the library's exception. A
// smaller limit stands for a process whose memory runs short halfway through a piece of work.
class LargeAllocationGuard {
public:
    explicit LargeAllocationGuard(std::size_t limit = kLargestGuardedAllocation);
    ~LargeAllocationGuard();
    LargeAllocationGuard(const LargeAllocationGuard&) = delete;
    LargeAllocationGuard& operator=(const LargeAllocationGuard&) = delete;

private:
    bool wasArmed_;
    std::size_t previousLimit_;
};

}  // namespace Morv::testing
