// The catalogue tests' global allocation functions, which the large-allocation guard arms.
#include "AllocationGuard.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_limit{Morv::testing::kLargestGuardedAllocation};

void* allocate(std::size_t size) {
    if (g_armed.load(std::memory_order_relaxed) && size > g_limit.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
