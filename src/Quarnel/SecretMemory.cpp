#include "Quarnel/SecretMemory.h"

#include <openssl/crypto.h>

namespace Morv {

namespace {

template <typename Text>
void wipeWhole(Text& text) {
    // Within its capacity the buffer stays where it is: the whole of it is wiped.
    text.resize(text.capacity());
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size() * sizeof(typename Text::value_type));
    text.clear();
}

}  // namespace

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
