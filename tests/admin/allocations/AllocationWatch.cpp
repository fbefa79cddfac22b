/*
 * Replaces the global new and delete so that allocations of the test program pass through allocate
 * and release, which keep their findings in global atomics. An AllocationWatch switches the
 * recording on and off, and an AllocationLimit sets the size above which allocate refuses. Without
 * either, the functions only pass on to malloc and free.
 */
#include "AllocationWatch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
std::atomic<size_t> g_marked{0};
// Filled before the watch begins and read only while it lasts.
std::vector<std::string>* g_markers = nullptr;
// 0: no limit.
std::atomic<size_t> g_limit{0};

void* allocate(std::size_t size) {
    if (g_watching.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once another thread has stored a size
        // at least as large.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    const size_t limit = g_limit.load(std::memory_order_relaxed);
    // The size was recorded above, so largest() also covers requests that are refused.
    if (limit != 0 && size > limit) throw std::bad_alloc();
    // malloc may return null for zero bytes, which operator new must not.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    if (p != nullptr && g_watching.load(std::memory_order_relaxed) && g_markers != nullptr) {
        const auto* bytes = static_cast<const char*>(p);
        const size_t size = malloc_usable_size(p);
        for (const std::string& marker : *g_markers) {
            if (std::search(bytes, bytes + size, marker.begin(), marker.end()) != bytes + size) {
                g_marked.fetch_add(1, std::memory_order_relaxed);
                // A block counts once, however many markers it holds.
                break;
            }
        }
    }
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace Morv::testing {

AllocationWatch::AllocationWatch(const std::vector<std::string>& markers) {
    g_markers = new std::vector<std::string>(markers);
    g_largest.store(0);
    g_marked.store(0);
    // Switched on last, so that copying the markers is not counted as a request of the test.
    g_watching.store(true);
}

AllocationWatch::~AllocationWatch() {
    // Switched off first: the list holds the markers itself, and freeing it would otherwise be
    // scanned.
    g_watching.store(false);
    delete g_markers;
    g_markers = nullptr;
}

size_t AllocationWatch::largest() const {
    return g_largest.load();
}

size_t AllocationWatch::markedFrees() const {
    return g_marked.load();
}

AllocationLimit::AllocationLimit(size_t limit) {
    g_limit.store(limit);
}

AllocationLimit::~AllocationLimit() {
    g_limit.store(0);
}

std::vector<std::string> textForms(const std::u16string& text) {
    std::string utf8;
    std::string units;
    for (char16_t unit : text) {
        // The markers are ASCII.
        utf8.push_back(static_cast<char>(unit));
        // Low byte first: the letter A becomes 41 00 in hex.
        units.push_back(static_cast<char>(unit & 0xFF));
        units.push_back(static_cast<char>(unit >> 8));
    }
    return {utf8, units};
}

}  // namespace Morv::testing
