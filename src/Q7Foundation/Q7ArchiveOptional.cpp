/*
 * Reads and writes members that a record may leave out, through two templates that the typed entry
 * points forward to. Writing skips a value equal to the given default, and reading fills that
 * default in when the item can't be read, so both sides have to pass the same default. The string
 * and time helpers test for and restore the empty state.
 */
#include "Q7Foundation/Q7ArchiveOptional.h"

namespace Morv {

namespace {

template <typename T>
bool readOr(Q7Archive& archive, uint8_t key, T& value, T defaultValue) {
    // The result tells a stored value equal to the default from an absent one; value ends up the
    // same in both cases.
    if (archive.read<T>(key, value)) return true;
    value = defaultValue;
    return false;
}

template <typename T>
void writeUnlessDefault(Q7Archive& archive, uint8_t key, T value, T defaultValue) {
    if (value != defaultValue) archive.write<T>(key, value);
}

}  // namespace

bool ArchiveReader::readBool(Q7Archive& archive, uint8_t key, bool& value, bool defaultValue) {
    return readOr(archive, key, value, defaultValue);
}

bool ArchiveReader::readInt8(Q7Archive& archive, uint8_t key, int8_t& value, int8_t defaultValue) {
    return readOr(archive, key, value, defaultValue);
}

bool ArchiveReader::readInt32(Q7Archive& archive, uint8_t key, int32_t& value, int32_t defaultValue) {
    return readOr(archive, key, value, defaultValue);
}

void ArchiveWriter::writeBool(Q7Archive& archive, uint8_t key, bool value, bool defaultValue) {
    writeUnlessDefault(archive, key, value, defaultValue);
}

void ArchiveWriter::writeInt8(Q7Archive& archive, uint8_t key, int8_t value, int8_t defaultValue) {
    writeUnlessDefault(archive, key, value, defaultValue);
}

void ArchiveWriter::writeInt32(Q7Archive& archive, uint8_t key, int32_t value, int32_t defaultValue) {
    writeUnlessDefault(archive, key, value, defaultValue);
}

bool hasValue(const Q7String& text) {
    return !text.isEmpty();
}

bool hasValue(const Q7Time& time) {
    return time.isValid();
}

void resetValue(Q7String& text) {
    // The temporary takes the old buffer and frees it, whereas clear() would keep the capacity.
    std::u16string().swap(text.str());
}

void resetValue(Q7Time& time) {
    time.setInvalid();
}

}  // namespace Morv
