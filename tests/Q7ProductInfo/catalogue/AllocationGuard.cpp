// The catalogue tests' global allocation functions, which the large-allocation guard arms.
#include "AllocationGuard.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_armed{false};

void* allocate(std::size_t size) {
    if (g_armed.load(std::memory_order_relaxed) && size > Morv::testing::kLargestGuardedAllocation)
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

LargeAllocationGuard::LargeAllocationGuard() : wasArmed_(g_armed.exchange(true)) {}

LargeAllocationGuard::~LargeAllocationGuard() { g_armed.store(wasArmed_); }

}  // namespace Morv::testing
