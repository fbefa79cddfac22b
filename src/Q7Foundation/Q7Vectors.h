// Plain vectors of records (bytes, 32-bit words, flags), stored by one family of functions
// instead of loops in every record.
//
// Stream forms: a uint32 count, then the bytes, the 32-bit values, or one byte (1 or 0) per
// flag. Archive forms: one array item under the caller's key with an empty name, of UINT8,
// INT32, UINT32 or BOOL elements; an empty vector writes nothing, and an absent item reads
// back as an empty vector.
//
// A stored count larger than what is left to read is damage: it is refused with
// Q7RangeException (streams) or the archive's Corrupt failure before anything is allocated.
// Other read failures are those of the stream or archive, and leave the vector as far as it
// was filled.
#pragma once

#include <cstdint>
#include <vector>

namespace Morv {

class Q7Archive;
class Q7Stream;

void writeByteVector(const std::vector<uint8_t>& vector, Q7Stream& stream);
void readByteVector(std::vector<uint8_t>& vector, Q7Stream& stream);
void writeUint32Vector(const std::vector<uint32_t>& vector, Q7Stream& stream);
void readUint32Vector(std::vector<uint32_t>& vector, Q7Stream& stream);
void writeBitVector(const std::vector<bool>& vector, Q7Stream& stream);
void readBitVector(std::vector<bool>& vector, Q7Stream& stream);

void archiveByteVector(uint8_t key, const std::vector<uint8_t>& vector, Q7Archive& archive);
void unarchiveByteVector(uint8_t key, std::vector<uint8_t>& vector, Q7Archive& archive);
void archiveInt32Vector(uint8_t key, const std::vector<int32_t>& vector, Q7Archive& archive);
void unarchiveInt32Vector(uint8_t key, std::vector<int32_t>& vector, Q7Archive& archive);
void archiveUint32Vector(uint8_t key, const std::vector<uint32_t>& vector, Q7Archive& archive);
void unarchiveUint32Vector(uint8_t key, std::vector<uint32_t>& vector, Q7Archive& archive);
void archiveBitVector(uint8_t key, const std::vector<bool>& vector, Q7Archive& archive);
void unarchiveBitVector(uint8_t key, std::vector<bool>& vector, Q7Archive& archive);

}  // namespace Morv
