/*
 * Moves typed values through an abstract byte stream and implements a stream over memory. The
 * typed calls go through templates that transfer raw bytes with readBytes or writeBytes and
 * reverse them when the stream's byte order differs from the host's. The memory stream keeps a
 * buffer, a written length and a position: writes first make room, possibly moving the buffer,
 * then copy and advance, while reads stop at the written length. It must be given a buffer by init
 * or initWithBuffer before it can take data. Failures are thrown as exceptions, and counts read
 * from a stream are checked against its remaining bytes.
 */
#include "Q7Foundation/Q7Stream.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7WipedMemory.h"

namespace Morv {

namespace {

constexpr uint8_t hostByteOrder() {
    return std::endian::native == std::endian::little ? Q7Stream::LittleEndian : Q7Stream::BigEndian;
}

// Reverses the value in place through a byte pointer, which works for integers and floats alike:
// the bytes 01 02 03 04 become 04 03 02 01, and a single byte stays as it is.
template <typename T>
void reverseBytes(T& value) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
    std::reverse(bytes, bytes + sizeof(T));
}

}  // namespace

// The swap decision is made once here; afterwards the typed calls only test m_swap. A
// little-endian stream on a little-endian host never reverses anything.
Q7Stream::Q7Stream(uint8_t byteOrder) : m_byteOrder(byteOrder), m_swap(byteOrder != hostByteOrder()) {}

Q7Stream::~Q7Stream() = default;

uint32_t Q7Stream::available() const {
    return size() - position();
}

void Q7Stream::swap(Q7Stream& other) {
    std::swap(m_byteOrder, other.m_byteOrder);
    std::swap(m_swap, other.m_swap);
}

// The start is remembered so that a short read can be undone by seeking back. The caller's buffer
// may by then hold the bytes that did arrive, so its contents are not usable after a failure.
void Q7Stream::readExactly(void* buffer, uint32_t count) {
    const uint32_t start = position();
    const uint32_t done = readBytes(buffer, count);
    if (done == count) return;
    // Only a file stream hands over fewer bytes than asked: the memory stream refuses the read
    // itself.
    seek(start);
    // The exception carries signed 32-bit numbers, so positions above INT32_MAX are capped rather
    // than turning negative.
    const auto at = [](uint64_t value) { return static_cast<int32_t>(std::min<uint64_t>(value, INT32_MAX)); };
    // The numbers are the lowest valid index, the last one reached and the end asked for: starting
    // at 10, asking for 8 and getting 3 reports 0, 12 and 18.
    throw Q7RangeException(u"FileStream",
                           {0, at(static_cast<uint64_t>(start) + done) - 1, at(static_cast<uint64_t>(start) + count)});
}

template <typename T>
T Q7Stream::readValue() {
    T value;
    readExactly(&value, sizeof(T));
    if (m_swap) reverseBytes(value);
    return value;
}

template <typename T>
void Q7Stream::writeValue(T value) {
    if (m_swap) reverseBytes(value);
    writeBytes(&value, sizeof(T));
}

template <typename T>
void Q7Stream::readArray(T* values, uint32_t count) {
    readExactly(values, static_cast<uint32_t>(count * sizeof(T)));
    if (m_swap)
        for (uint32_t i = 0; i < count; ++i) reverseBytes(values[i]);
}

// Without swapping, the whole array goes out in one writeBytes call. With swapping, each element
// passes through writeValue, which reverses its own by-value copy, so the caller's const array is
// left untouched.
template <typename T>
void Q7Stream::writeArray(const T* values, uint32_t count) {
    if (!m_swap) {
        writeBytes(values, static_cast<uint32_t>(count * sizeof(T)));
        return;
    }
    for (uint32_t i = 0; i < count; ++i) writeValue(values[i]);
}

// The templates are private and their bodies are visible only here, so callers reach them through
// these named functions; a further value type needs its own functions beside them.
int8_t Q7Stream::readInt8() { return readValue<int8_t>(); }
int16_t Q7Stream::readInt16() { return readValue<int16_t>(); }
int32_t Q7Stream::readInt32() { return readValue<int32_t>(); }
int64_t Q7Stream::readInt64() { return readValue<int64_t>(); }
float Q7Stream::readFloat32() { return readValue<float>(); }
double Q7Stream::readFloat64() { return readValue<double>(); }
void Q7Stream::writeInt8(int8_t value) { writeValue(value); }
void Q7Stream::writeInt16(int16_t value) { writeValue(value); }
void Q7Stream::writeInt32(int32_t value) { writeValue(value); }
void Q7Stream::writeInt64(int64_t value) { writeValue(value); }
void Q7Stream::writeFloat32(float value) { writeValue(value); }
void Q7Stream::writeFloat64(double value) { writeValue(value); }

void Q7Stream::readInt16Array(int16_t* values, uint32_t count) { readArray(values, count); }
void Q7Stream::readInt32Array(int32_t* values, uint32_t count) { readArray(values, count); }
void Q7Stream::readInt64Array(int64_t* values, uint32_t count) { readArray(values, count); }
void Q7Stream::readFloat32Array(float* values, uint32_t count) { readArray(values, count); }
void Q7Stream::readFloat64Array(double* values, uint32_t count) { readArray(values, count); }
void Q7Stream::writeInt16Array(const int16_t* values, uint32_t count) { writeArray(values, count); }
void Q7Stream::writeInt32Array(const int32_t* values, uint32_t count) { writeArray(values, count); }
void Q7Stream::writeInt64Array(const int64_t* values, uint32_t count) { writeArray(values, count); }
void Q7Stream::writeFloat32Array(const float* values, uint32_t count) { writeArray(values, count); }
void Q7Stream::writeFloat64Array(const double* values, uint32_t count) { writeArray(values, count); }

// ---------------------------------------------------------------------------------------

Q7MemoryStream::Q7MemoryStream(uint8_t byteOrder) : Q7Stream(byteOrder) {}

// The byte order is handed to the base here because the assignment operator does not copy it: an
// assigned stream keeps the order it was created with.
Q7MemoryStream::Q7MemoryStream(const Q7MemoryStream& other) : Q7Stream(other.byteOrder()) {
    *this = other;
}

// An owned buffer is copied in full, capacity and growth settings included. A caller's buffer is
// only shared by pointer, so it must outlive both streams. Either way the copy starts at position
// 0.
Q7MemoryStream& Q7MemoryStream::operator=(const Q7MemoryStream& other) {
    if (this == &other) return *this;
    release();
    // A copy of a secret is one too.
    m_wipes = m_wipes || other.m_wipes;
    if (other.ownsBuffer()) {
        init(other.m_capacity, other.m_growable, other.m_maxSize, other.m_zeroFill, other.m_growStep);
        if (other.m_capacity != 0) std::memcpy(m_data, other.m_data, other.m_capacity);
        // init has just set the initial size to the copied capacity. The original value is put
        // back because it serves as the growth step when no step is set.
        m_initialSize = other.m_initialSize;
    } else {
        m_data = other.m_data;
        m_capacity = other.m_capacity;
    }
    m_length = other.m_length;
    m_position = 0;
    return *this;
}

Q7MemoryStream::~Q7MemoryStream() {
    release();
}

void Q7MemoryStream::init(uint32_t size, bool growable, uint32_t maxSize, bool zeroFill, uint32_t growStep) {
    // A stream that still owns a buffer gives it back first instead of leaking it.
    release();
    // malloc, so that growth can use realloc (below).
    auto* data = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    // The members are set only after the allocation succeeded, so a failure leaves the stream
    // released. A size of 0 still allocates one byte, which makes isOpen true while the capacity
    // stays 0.
    if (data == nullptr) throw Q7BadAllocException(u"Q7MemoryStream::init()", size);
    if (zeroFill) std::memset(data, 0, size);
    m_data = data;
    m_ownsBuffer = true;
    m_capacity = size;
    m_length = 0;
    m_position = 0;
    m_growable = growable;
    m_growStep = growStep;
    m_zeroFill = zeroFill;
    m_maxSize = maxSize;
    m_initialSize = size;
}

// The caller keeps ownership: release has cleared the ownership and growth flags, so this buffer
// is neither freed nor enlarged here. The length must not exceed the capacity, because reads are
// bounded by the length alone.
void Q7MemoryStream::initWithBuffer(uint8_t* data, uint32_t capacity, uint32_t length) {
    release();
    m_data = data;
    m_capacity = capacity;
    m_length = length;
}

// Wiping covers the capacity, not just the length, since reset lowers the length and leaves old
// bytes behind. Calling it twice is harmless, as the first call clears ownership. m_wipes is
// deliberately not among the cleared fields: the mark outlives the buffer.
void Q7MemoryStream::release() {
    if (m_ownsBuffer && m_wipes) wipeMemory(m_data, m_capacity);
    if (m_ownsBuffer) std::free(m_data);
    m_data = nullptr;
    m_ownsBuffer = false;
    m_capacity = 0;
    m_length = 0;
    m_position = 0;
    m_initialSize = 0;
    m_growable = false;
    m_growStep = 0;
    m_zeroFill = false;
    m_maxSize = 0;
}

void Q7MemoryStream::swap(Q7MemoryStream& other) {
    Q7Stream::swap(other);
    std::swap(m_data, other.m_data);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_length, other.m_length);
    std::swap(m_position, other.m_position);
    std::swap(m_initialSize, other.m_initialSize);
    std::swap(m_growable, other.m_growable);
    std::swap(m_ownsBuffer, other.m_ownsBuffer);
    std::swap(m_growStep, other.m_growStep);
    std::swap(m_zeroFill, other.m_zeroFill);
    std::swap(m_maxSize, other.m_maxSize);
    // The wipe mark travels with the buffer it protects, just as ownership does.
    std::swap(m_wipes, other.m_wipes);
}

void Q7MemoryStream::reallocIfNeeded(uint32_t required) {
    if (required <= m_capacity) return;
    const auto rangeError = [required](uint32_t limit) {
        return Q7RangeException(u"MemoryStream::reallocIfNeeded()",
                                {0, static_cast<int32_t>(limit - 1), static_cast<int32_t>(required)});
    };
    const uint64_t step = m_growStep != 0 ? m_growStep : m_initialSize;
    if (!m_ownsBuffer || !m_growable || step == 0) throw rangeError(m_capacity);
    // Rounds up to a multiple of the step that is strictly above the need: with a step of 16, 20
    // gives 32 and 32 gives 48. The sum is done in 64 bits so that it cannot wrap.
    uint64_t newSize = (required / step + 1) * step;
    // Each copy of a secret costs a wipe: few copies.
    if (m_wipes) newSize = std::max<uint64_t>(newSize, uint64_t{m_capacity} * 2);
    // The limit cuts the rounding short but not the need: with a step of 32 and a maximum of 50, a
    // need of 40 rounds to 64 and is cut to 50, while a need of 51 fails.
    if (m_maxSize != 0 && m_maxSize < newSize) {
        if (m_maxSize < required) throw rangeError(m_maxSize);
        newSize = m_maxSize;
    }
    // Beyond 32 bits the size cannot be represented: the allocation fails. Growth by a fixed step
    // would copy the whole buffer each time; realloc extends large blocks in place or remaps
    // their pages, so a long stream is not copied over and over. A failed realloc keeps the block.
    uint8_t* data = nullptr;
    if (newSize > 0xFFFFFFFFu) {
    } else if (!m_wipes) {
        data = static_cast<uint8_t*>(std::realloc(m_data, newSize));
    } else if ((data = static_cast<uint8_t*>(std::malloc(newSize))) != nullptr) {
        // Moved by hand: realloc would free the old block as it is.
        std::memcpy(data, m_data, m_capacity);
        wipeMemory(m_data, m_capacity);
        std::free(m_data);
    }
    if (data == nullptr)
        throw Q7BadAllocException(u"Q7MemoryStream::reallocIfNeeded()", static_cast<uint32_t>(newSize));
    // Only the added part is cleared; the bytes below the old capacity were carried over.
    if (m_zeroFill) std::memset(data + m_capacity, 0, newSize - m_capacity);
    m_data = data;
    m_capacity = static_cast<uint32_t>(newSize);
}

// The end is added up in 64 bits: position 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and
// pass as already having room.
uint32_t Q7MemoryStream::roomFromPosition(uint32_t count) {
    const uint64_t end = static_cast<uint64_t>(m_position) + count;
    if (end > 0xFFFFFFFFu)
        throw Q7RangeException(u"MemoryStream::reallocIfNeeded()",
                               {0, static_cast<int32_t>(m_capacity - 1), static_cast<int32_t>(end)});
    reallocIfNeeded(static_cast<uint32_t>(end));
    return static_cast<uint32_t>(end);
}

uint32_t Q7MemoryStream::readBytes(void* buffer, uint32_t count) {
    // Computed in 64 bits so that a huge count from damaged data cannot wrap past the check.
    // Bounded by the written length: the buffer behind it holds no data of the stream (unset
    // bytes of a grown buffer), and reading them would let a cut stream pass on whatever is there.
    const uint64_t end = static_cast<uint64_t>(m_position) + count;
    // With length 10 and position 8, asking for 4 ends at 12 and is refused with nothing copied
    // and the position unmoved. A position sought beyond the length fails even for a count of 0.
    if (end > m_length)
        throw Q7RangeException(u"MemoryStream", {0, static_cast<int32_t>(m_length - 1), static_cast<int32_t>(end)});
    if (count != 0) std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return count;
}

uint32_t Q7MemoryStream::writeBytes(const void* data, uint32_t count) {
    // Room comes first because growth may replace m_data; the destination address must be worked
    // out afterwards.
    roomFromPosition(count);
    if (count != 0) std::memcpy(m_data + m_position, data, count);
    advance(count);
    return count;
}

void Q7MemoryStream::fill(uint8_t byte, uint32_t count) {
    roomFromPosition(count);
    if (count != 0) std::memset(m_data + m_position, byte, count);
    m_position += count;
    m_length = std::max(m_length, m_position);
}

// Only the counters go back to zero; the buffer, its capacity and its bytes stay for reuse.
void Q7MemoryStream::reset() {
    m_length = 0;
    m_position = 0;
}

void Q7MemoryStream::write(Q7Stream& stream) const {
    stream.writeInt32(static_cast<int32_t>(m_length));
    if (m_length != 0) stream.writeBytes(m_data, m_length);
}

void Q7MemoryStream::read(Q7Stream& stream) {
    const uint32_t n = static_cast<uint32_t>(stream.readInt32());
    // A count beyond what the stream holds is damage: no buffer is sized from it.
    const uint32_t left = stream.size() > stream.position() ? stream.size() - stream.position() : 0;
    if (n > left) throw Q7RangeException(u"Q7MemoryStream::read", {0, static_cast<int32_t>(left), static_cast<int32_t>(n)});
    roomFromPosition(n);
    // The length and position are set only after this transfer, so if it throws, both keep their
    // former values, although the buffer's bytes may have changed.
    if (n != 0) stream.readExactly(m_data, n);
    m_position = 0;
    m_length = n;
}

}  // namespace Morv

namespace Morv {

uint32_t stream_lists::readCount(Q7Stream& stream, uint32_t smallestElement) {
    const uint32_t n = static_cast<uint32_t>(stream.readInt32());
    const uint32_t left = stream.size() > stream.position() ? stream.size() - stream.position() : 0;
    // Dividing the bytes left avoids the overflow that multiplying the count could cause, and the
    // minimum of 1 avoids dividing by zero. With 100 bytes left and elements of at least 8, 12 is
    // accepted and 13 refused. A negative stored count becomes a huge unsigned one and is refused
    // too.
    if (n > left / std::max<uint32_t>(smallestElement, 1))
        throw Q7RangeException(u"Q7Stream::readObjects", {0, static_cast<int32_t>(left), static_cast<int32_t>(n)});
    return n;
}

}  // namespace Morv
