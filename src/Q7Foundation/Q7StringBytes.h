// How a Q7String's stored UTF-8 bytes become its text; shared by the text's own read and the
// archive's read of a text group in place.
#pragma once

#include <cstdint>
#include <string>

namespace Morv {

// The longest text whose bytes are read without a buffer of their own.
constexpr uint32_t textBytesInPlaceLimit = 2048;

// As decode with utf8Locale: an invalid byte leaves the text empty.
void decodeStoredText(const char* bytes, uint32_t count, std::u16string& text);

}  // namespace Morv
