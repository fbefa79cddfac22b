// Stream forms laid out by hand: little-endian values and the texts' counted UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "RecordTestSupport.h"

namespace Morv::testing {

template <typename T>
void append(Bytes& bytes, T value) {
    const Bytes one = littleEndian(value);
    bytes.insert(bytes.end(), one.begin(), one.end());
}

// A Q7String: its UTF-8 byte count in 16 bits, then the bytes.
inline void appendText(Bytes& bytes, const std::string& utf8) {
    append(bytes, static_cast<uint16_t>(utf8.size()));
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
}

}  // namespace Morv::testing
