// The catalogue tests' global allocation functions, which the large-allocation guard arms.
#include "AllocationGuard.h"

#include <atomic>

#include "RefusedAllocations.h"

namespace {

std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_limit{Morv::testing::kLargestGuardedAllocation};

bool aboveTheLimit(std::size_t size) {
    return g_armed.load(std::memory_order_relaxed) && size > g_limit.load(std::memory_order_relaxed);
}

// Set before any test runs: the guard only arms it.
const bool ruleSet = (Morv::testing::refuseAllocations(&aboveTheLimit), true);

}  // namespace

namespace Morv::testing {

LargeAllocationGuard::LargeAllocationGuard(std::size_t limit)
    : wasArmed_(g_armed.load()), previousLimit_(g_limit.exchange(limit)) {
    g_armed.store(true);
}

LargeAllocationGuard::~LargeAllocationGuard() {
    g_armed.store(wasArmed_);
    g_limit.store(previousLimit_);
}

}  // namespace Morv::testing
