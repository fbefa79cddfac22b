// Memory that may hold a secret (a record's archived password, say) is overwritten before it
// goes back to the heap, so that no copy outlives its use in the process's free memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string.h>

namespace Morv {

// Overwrites size bytes with zeros; the compiler may not drop it as a dead store.
inline void wipeMemory(void* data, size_t size) {
    if (data != nullptr && size != 0) explicit_bzero(data, size);
}

// The standard allocator, wiping each block before it frees it.
template <typename T>
struct WipingAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = WipingAllocator<U>;
    };

    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}

    void deallocate(T* data, size_t count) {
        wipeMemory(data, count * sizeof(T));
        std::allocator<T>::deallocate(data, count);
    }
};

template <typename T, typename U>
bool operator==(const WipingAllocator<T>&, const WipingAllocator<U>&) {
    return true;
}

}  // namespace Morv
