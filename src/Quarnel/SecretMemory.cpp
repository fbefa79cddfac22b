#include "Quarnel/SecretMemory.h"

#include <alloca.h>
#include <openssl/crypto.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace Morv {

namespace {

template <typename Text>
void wipeWhole(Text& text) {
    // Within its capacity the buffer stays where it is: the whole of it is wiped.
    text.resize(text.capacity());
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size() * sizeof(typename Text::value_type));
    text.clear();
}

// How deep below a frame the calls that handle secrets reach: the engine's statement machine,
// its page codec and the cipher library's key derivation.
constexpr size_t stackWipeBytes = 64 * 1024;
// Left untouched above the end of the thread's stack.
constexpr size_t stackMargin = 16 * 1024;

// The lowest address of the calling thread's stack; learnt once per thread.
uintptr_t stackLow() {
    thread_local uintptr_t low = 0;
    thread_local bool known = false;
    if (known) return low;
    known = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return low = UINTPTR_MAX;
    void* address = nullptr;
    size_t size = 0;
    low = pthread_attr_getstack(&attributes, &address, &size) == 0 ? reinterpret_cast<uintptr_t>(address) : UINTPTR_MAX;
    pthread_attr_destroy(&attributes);
    return low;
}

}  // namespace

__attribute__((noinline)) void wipeStackBelow() {
    volatile char mark = 0;
    const uintptr_t here = reinterpret_cast<uintptr_t>(&mark);
    const uintptr_t low = stackLow();
    if (low == UINTPTR_MAX || here <= low + stackMargin) return;
    const size_t size = std::min<size_t>(stackWipeBytes, here - low - stackMargin);
    void* area = alloca(size);
    OPENSSL_cleanse(area, size);
}

void cleanse(std::string& text) {
    wipeWhole(text);
}

void cleanse(std::u16string& text) {
    wipeWhole(text);
}

void cleanse(Q7String& text) {
    wipeWhole(text.str());
}

void cleanse(std::vector<std::string>& texts) {
    for (std::string& text : texts) wipeWhole(text);
    texts.clear();
}

}  // namespace Morv
