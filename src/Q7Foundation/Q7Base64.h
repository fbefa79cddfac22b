// Bytes to and from base64 text: the standard alphabet with "=" padding, no line breaks.
#pragma once

#include <cstdint>

namespace Morv {

// Writes 4 * ceil(count / 3) characters and a terminating NUL to output.
void base64Encode(char* output, const uint8_t* bytes, uint32_t count);

// Decodes the NUL-terminated text into output, writing at most capacity bytes (the bytes a
// text holds beyond that are dropped). A leading "+ " is skipped and a text that then starts
// with a carriage return holds nothing. Returns the number of bytes written, or -1 when a
// group of four characters is malformed (the bytes of the groups before it are written).
int32_t base64Decode(uint8_t* output, uint32_t capacity, const char* text);

}  // namespace Morv
