/*
 * Replaces the program's operator new and delete, so that a rule set through refuseAllocations can
 * make a chosen allocation throw std::bad_alloc before malloc is tried.
 */
#include "RefusedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made during static initialisation already find a valid "no
// rule".
std::atomic<Morv::testing::AllocationRefusal> g_rule{nullptr};

void* allocate(std::size_t size) {
    const Morv::testing::AllocationRefusal rule = g_rule.load(std::memory_order_relaxed);
    if (rule != nullptr && rule(size)) throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhaustion here, so zero bytes ask for one.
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

AllocationRefusal refuseAllocations(AllocationRefusal rule) { return g_rule.exchange(rule); }

}  // namespace Morv::testing
