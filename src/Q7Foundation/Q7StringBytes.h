// A Q7String's archive form and how its stored UTF-8 bytes become its text; shared by the text's
// own write and read and the archive's write and read of a text group in place.
#pragma once

#include <cstdint>
#include <string>

namespace Morv {

// A text's group: its byte count (UINT16, at most textFirstPartLimit) at textCountKey, the first
// bytes (BINARY) at textBytesKey, and any bytes beyond the limit at textRestKey.
constexpr uint8_t textCountKey = 1;
constexpr uint8_t textBytesKey = 2;
constexpr uint8_t textRestKey = 3;
constexpr uint32_t textFirstPartLimit = 0xFFFF;

// The longest text whose bytes are read without a buffer of their own.
constexpr uint32_t textBytesInPlaceLimit = 2048;

// As decode with utf8Locale: an invalid byte leaves the text empty.
void decodeStoredText(const char* bytes, uint32_t count, std::u16string& text);

}  // namespace Morv
