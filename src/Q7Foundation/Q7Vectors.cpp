/*
 * Moves vectors to and from streams and archives as counted elements. Readers learn the count
 * first, through readCount or arrayCount, then assign a cleared vector of that size and fill it,
 * so earlier content is gone even when the filling fails. Words and bytes are read straight into
 * the vector, while flags pass through a byte buffer that expand makes for writing and pack turns
 * back into flags after reading.
 */
#include "Q7Foundation/Q7Vectors.h"

#include <boost/container/small_vector.hpp>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

namespace {

// Flags travel as one byte each; vectors of up to 1,024 flags are expanded without a heap block.
using FlagBytes = boost::container::small_vector<uint8_t, 1024>;

// Reads a stored count and refuses one that the rest of the stream cannot hold, so damaged
// data never makes a vector of it.
uint32_t readCount(Q7Stream& stream, uint32_t width) {
    const uint32_t n = static_cast<uint32_t>(stream.readInt32());
    const uint32_t size = stream.size();
    const uint32_t position = stream.position();
    // A position beyond the end counts as nothing left instead of wrapping to a huge number.
    const uint32_t left = size > position ? size - position : 0;
    // Dividing avoids the overflow of n * width: with 10 bytes left and width 4, 10 / 4 allows 2
    // elements and 3 are refused, while 0x40000001 * 4 would wrap to 4 and pass.
    if (n > left / width)
        throw Q7RangeException(u"Q7Stream::readVector", {0, static_cast<int32_t>(left / width), static_cast<int32_t>(n)});
    return n;
}

// A std::vector<bool> has no plain array of flags to hand to a stream, so each flag gets a byte of
// its own.
FlagBytes expand(const std::vector<bool>& vector) {
    FlagBytes bytes(vector.size(), 0);
    for (size_t i = 0; i < vector.size(); ++i) bytes[i] = vector[i] ? 1 : 0;
    return bytes;
}

// Sets flags but does not clear them: the vector must already hold at least as many elements as
// there are bytes, all false. A nonzero byte counts as true, so 1, 0, 2 gives true, false, true.
void pack(const FlagBytes& bytes, std::vector<bool>& vector) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != 0) vector[i] = true;
}

// The element count of the array item under the key, 0 when there is none.
uint32_t arrayCount(uint8_t key, Q7Archive& archive) {
    return archive.itemInfo(key) ? archive.readArrayCount(key) : 0;
}

template <typename T>
void archiveWords(uint8_t key, const std::vector<T>& vector, Q7Archive& archive) {
    if (!vector.empty()) archive.writeArray<T>(key, vector.data(), static_cast<uint32_t>(vector.size()));
}

template <typename T>
void unarchiveWords(uint8_t key, std::vector<T>& vector, Q7Archive& archive) {
    const uint32_t n = arrayCount(key, archive);
    // Done for a count of 0 too, so that an absent item empties a vector that held something.
    vector.assign(n, 0);
    if (n != 0) archive.readArray<T>(key, vector.data());
}

}  // namespace

void writeByteVector(const std::vector<uint8_t>& vector, Q7Stream& stream) {
    const uint32_t n = static_cast<uint32_t>(vector.size());
    stream.writeInt32(static_cast<int32_t>(n));
    if (n != 0) stream.writeBytes(vector.data(), n);
}

void readByteVector(std::vector<uint8_t>& vector, Q7Stream& stream) {
    const uint32_t n = readCount(stream, 1);
    vector.assign(n, 0);
    if (n != 0) stream.readExactly(vector.data(), n);
}

void writeUint32Vector(const std::vector<uint32_t>& vector, Q7Stream& stream) {
    const uint32_t n = static_cast<uint32_t>(vector.size());
    stream.writeInt32(static_cast<int32_t>(n));
    // Signed and unsigned words of one width may alias, and the bits stay as they are: 0xFFFFFFFF
    // travels as -1.
    stream.writeInt32Array(reinterpret_cast<const int32_t*>(vector.data()), n);
}

void readUint32Vector(std::vector<uint32_t>& vector, Q7Stream& stream) {
    const uint32_t n = readCount(stream, 4);
    vector.assign(n, 0);
    if (n != 0) stream.readInt32Array(reinterpret_cast<int32_t*>(vector.data()), n);
}

void writeBitVector(const std::vector<bool>& vector, Q7Stream& stream) {
    const uint32_t n = static_cast<uint32_t>(vector.size());
    stream.writeInt32(static_cast<int32_t>(n));
    if (n == 0) return;
    const FlagBytes bytes = expand(vector);
    stream.writeBytes(bytes.data(), n);
}

void readBitVector(std::vector<bool>& vector, Q7Stream& stream) {
    const uint32_t n = readCount(stream, 1);
    vector.assign(n, false);
    if (n == 0) return;
    FlagBytes bytes(n, 0);
    stream.readExactly(bytes.data(), n);
    // Unpacked only after the whole read, so a failed read leaves n false flags.
    pack(bytes, vector);
}

void archiveByteVector(uint8_t key, const std::vector<uint8_t>& vector, Q7Archive& archive) {
    // The element type of the vector selects T, and so the type of the archived array.
    archiveWords(key, vector, archive);
}

void unarchiveByteVector(uint8_t key, std::vector<uint8_t>& vector, Q7Archive& archive) {
    unarchiveWords(key, vector, archive);
}

void archiveInt32Vector(uint8_t key, const std::vector<int32_t>& vector, Q7Archive& archive) {
    archiveWords(key, vector, archive);
}

void unarchiveInt32Vector(uint8_t key, std::vector<int32_t>& vector, Q7Archive& archive) {
    unarchiveWords(key, vector, archive);
}

void archiveUint32Vector(uint8_t key, const std::vector<uint32_t>& vector, Q7Archive& archive) {
    archiveWords(key, vector, archive);
}

void unarchiveUint32Vector(uint8_t key, std::vector<uint32_t>& vector, Q7Archive& archive) {
    unarchiveWords(key, vector, archive);
}

void archiveBitVector(uint8_t key, const std::vector<bool>& vector, Q7Archive& archive) {
    if (vector.empty()) return;
    const FlagBytes bytes = expand(vector);
    archive.writeValues(key, Q7Archive::Type::BOOL, bytes.data(), static_cast<uint32_t>(bytes.size()), {});
}

void unarchiveBitVector(uint8_t key, std::vector<bool>& vector, Q7Archive& archive) {
    const uint32_t n = arrayCount(key, archive);
    vector.assign(n, false);
    if (n == 0) return;
    FlagBytes bytes(n, 0);
    archive.readValues(key, Q7Archive::Type::BOOL, bytes.data(), 0, 0, {});
    pack(bytes, vector);
}

}  // namespace Morv
