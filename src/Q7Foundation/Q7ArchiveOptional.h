// Optional record members: writers skip a member equal to its default or without a value,
// readers store the default or reset the member when its item is absent.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Time.h"

namespace Morv {

struct ArchiveReader {
    static bool readBool(Q7Archive& archive, uint8_t key, bool& value, bool defaultValue);
    static bool readInt8(Q7Archive& archive, uint8_t key, int8_t& value, int8_t defaultValue);
    static bool readInt32(Q7Archive& archive, uint8_t key, int32_t& value, int32_t defaultValue);
};

struct ArchiveWriter {
    static void writeBool(Q7Archive& archive, uint8_t key, bool value, bool defaultValue);
    static void writeInt8(Q7Archive& archive, uint8_t key, int8_t value, int8_t defaultValue);
    static void writeInt32(Q7Archive& archive, uint8_t key, int32_t value, int32_t defaultValue);
};

bool hasValue(const Q7String& text);
bool hasValue(const Q7Time& time);
// Empties the string and gives back its storage.
void resetValue(Q7String& text);
void resetValue(Q7Time& time);

}  // namespace Morv
