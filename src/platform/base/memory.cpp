// Memory blocks (fixed and moveable ones are the same: a block with its size in front),
// MulDiv and the interlocked operations.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wsi/base_api.h"

namespace {

// Hands out heap blocks that carry their size and a marker word just in front of the pointer the
// caller gets. The Local and Global functions share the same helpers: allocate writes the header,
// headerOf steps back to it and checks the marker, and release frees through it, so a block from
// one family works with the other. MulDiv and the interlocked functions stand apart and keep no
// state; the latter act on the caller's variable with sequentially consistent order.
struct BlockHeader {
    size_t size;
    size_t magic;
};
constexpr size_t kMagic = 0x57534D454D424C4BULL;

HLOCAL allocate(UINT flags, SIZE_T bytes) {
    // A request for 0 bytes still gets one byte behind the header, while size records the 0 that
    // was asked for.
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (bytes ? bytes : 1)));
    if (header == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->size = bytes;
    header->magic = kMagic;
    if ((flags & LMEM_ZEROINIT) != 0) std::memset(header + 1, 0, bytes);
    return header + 1;
}

// Takes the exact pointer allocate returned, since the header is found by stepping back one
// BlockHeader from it.
BlockHeader* headerOf(HLOCAL memory) {
    if (memory == nullptr) return nullptr;
    auto* header = static_cast<BlockHeader*>(memory) - 1;
    return header->magic == kMagic ? header : nullptr;
}

HLOCAL release(HLOCAL memory) {
    if (memory == nullptr) return nullptr;
    BlockHeader* header = headerOf(memory);
    if (header == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Success is reported as null, so handing the handle back is the failure signal.
        return memory;
    }
    header->magic = 0;
    std::free(header);
    return nullptr;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return allocate(flags, bytes); }
LPVOID LocalLock(HLOCAL memory) { return headerOf(memory) != nullptr ? memory : nullptr; }
BOOL LocalUnlock(HLOCAL memory) {
    (void)memory;
    // No lock count is kept. FALSE together with NO_ERROR tells the caller "unlocked" rather than
    // "failed".
    SetLastError(NO_ERROR);
    return FALSE;  // the block is no longer locked
}
HLOCAL LocalFree(HLOCAL memory) { return release(memory); }
SIZE_T LocalSize(HLOCAL memory) {
    BlockHeader* header = headerOf(memory);
    return header != nullptr ? header->size : 0;
}
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return allocate(flags, bytes); }
LPVOID GlobalLock(HGLOBAL memory) { return LocalLock(memory); }
BOOL GlobalUnlock(HGLOBAL memory) { return LocalUnlock(memory); }
HGLOBAL GlobalFree(HGLOBAL memory) { return release(memory); }
SIZE_T GlobalSize(HGLOBAL memory) { return LocalSize(memory); }

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    // Rounded half away from zero, as Windows does.
    long long result = product / denominator;
    const long long remainder = product % denominator;
    // 5 * 3 / 2 leaves 7 remainder 1, and 1 * 2 >= 2 moves it to 8. The sign comes from the
    // operands because a quotient of 0 has none.
    if (std::llabs(remainder) * 2 >= std::llabs(static_cast<long long>(denominator)))
        result += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Returns the value before the addition, unlike InterlockedIncrement, which returns the new one.
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    // On a mismatch the builtin stores the current value in comparand, so returning it gives the
    // old value either way: target 5, comparand 3 returns 5 and leaves 5.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
LONGLONG InterlockedCompareExchange64(LONGLONG volatile* target, LONGLONG exchange, LONGLONG comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
LONGLONG InterlockedIncrement64(LONGLONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
