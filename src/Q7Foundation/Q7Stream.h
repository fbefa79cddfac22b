// Typed byte streams: records write themselves field by field, and the keyed binary archive
// lays its items out in one. Typed values are little-endian.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "Q7Foundation/Q7Object.h"

namespace Morv {

class Q7Stream : public Q7Object {
public:
    enum ByteOrder : uint8_t { LittleEndian = 0, BigEndian = 1 };

    explicit Q7Stream(uint8_t byteOrder = LittleEndian);
    ~Q7Stream() override;

    // Slots 15 to 23.
    virtual bool isOpen() const = 0;
    virtual uint32_t available() const;
    virtual uint32_t size() const = 0;
    virtual uint32_t position() const = 0;
    virtual void seek(uint32_t position) = 0;
    virtual uint32_t readBytes(void* buffer, uint32_t count) = 0;
    virtual uint32_t writeBytes(const void* data, uint32_t count) = 0;
    virtual void fill(uint8_t byte, uint32_t count) = 0;
    virtual void reset() = 0;

    // The typed reads' transfer: exactly count bytes or a range failure, the position back
    // where it was. readBytes itself may hand over fewer bytes (a file stream at the file's
    // end says so only in its count); values cannot be made of part of their bytes.
    void readExactly(void* buffer, uint32_t count);

    uint8_t byteOrder() const { return m_byteOrder; }
    bool swapsBytes() const { return m_swap; }
    void swap(Q7Stream& other);

    int8_t readInt8();
    int16_t readInt16();
    int32_t readInt32();
    int64_t readInt64();
    float readFloat32();
    double readFloat64();
    void writeInt8(int8_t value);
    void writeInt16(int16_t value);
    void writeInt32(int32_t value);
    void writeInt64(int64_t value);
    void writeFloat32(float value);
    void writeFloat64(double value);

    void readInt16Array(int16_t* values, uint32_t count);
    void readInt32Array(int32_t* values, uint32_t count);
    void readInt64Array(int64_t* values, uint32_t count);
    void readFloat32Array(float* values, uint32_t count);
    void readFloat64Array(double* values, uint32_t count);
    void writeInt16Array(const int16_t* values, uint32_t count);
    void writeInt32Array(const int32_t* values, uint32_t count);
    void writeInt64Array(const int64_t* values, uint32_t count);
    void writeFloat32Array(const float* values, uint32_t count);
    void writeFloat64Array(const double* values, uint32_t count);

    // Collections of objects: a uint32 count, then each element's own stream form.
    template <typename Collection>
    static void writeObjects(Q7Stream& stream, const Collection& collection);
    // Reading replaces the target by the stored elements once all of them are read (a read
    // that fails part way leaves it as it was); a set drops duplicates.
    template <typename T, typename Compare>
    static void readObjects(Q7Stream* stream, std::set<T, Compare>& set);
    template <typename T>
    static void readObjects(Q7Stream* stream, std::vector<T>& vector);

private:
    template <typename T>
    T readValue();
    template <typename T>
    void writeValue(T value);
    template <typename T>
    void readArray(T* values, uint32_t count);
    template <typename T>
    void writeArray(const T* values, uint32_t count);

    uint8_t m_byteOrder;
    bool m_swap;
};

class Q7MemoryStream : public Q7Stream {
public:
    explicit Q7MemoryStream(uint8_t byteOrder = LittleEndian);
    Q7MemoryStream(const Q7MemoryStream& other);
    Q7MemoryStream& operator=(const Q7MemoryStream& other);
    ~Q7MemoryStream() override;

    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // Archive form of the written bytes: key 1 the length (UINT32), key 2 the bytes.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool isOpen() const override { return m_data != nullptr; }
    uint32_t size() const override { return m_length; }
    uint32_t position() const override { return m_position; }
    void seek(uint32_t position) override { m_position = position; }
    uint32_t readBytes(void* buffer, uint32_t count) override;
    uint32_t writeBytes(const void* data, uint32_t count) override;
    void fill(uint8_t byte, uint32_t count) override;
    void reset() override;
    // Slot 24.
    virtual void advance(uint32_t count) {
        m_position += count;
        if (m_position > m_length) m_length = m_position;
    }

    void init(uint32_t size, bool growable, uint32_t maxSize, bool zeroFill, uint32_t growStep);
    void initWithBuffer(uint8_t* data, uint32_t capacity, uint32_t length);
    void release();
    void swap(Q7MemoryStream& other);
    void reallocIfNeeded(uint32_t required);
    // The stream will hold a secret: every buffer it owns is wiped before it is freed, when
    // it grows, is released or the stream goes, and growth doubles it at least.
    void wipeWhenFreed() { m_wipes = true; }

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t length() const { return m_length; }
    uint32_t initialSize() const { return m_initialSize; }
    // Whether the stream allocated its buffer (init), and so frees it, copies it and may grow
    // it; a caller's buffer (initWithBuffer) is none of these.
    bool ownsBuffer() const { return m_ownsBuffer; }

private:
    // Makes room for count bytes from the position and returns where they end; an end beyond
    // 32 bits is a range failure.
    uint32_t roomFromPosition(uint32_t count);

    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint32_t m_position = 0;
    uint32_t m_initialSize = 0;
    bool m_growable = false;
    bool m_ownsBuffer = false;
    uint32_t m_growStep = 0;
    bool m_zeroFill = false;
    uint32_t m_maxSize = 0;
    bool m_wipes = false;
};

}  // namespace Morv

namespace Morv {

namespace stream_lists {
// Every element takes at least smallestElement bytes (at least one), so a count beyond what is
// left for that many is damage: it is refused before anything is allocated for it.
uint32_t readCount(Q7Stream& stream, uint32_t smallestElement = 1);

// The least an element of T takes in a stream: its streamSize where it declares one.
template <typename T>
constexpr uint32_t smallestStored() {
    if constexpr (requires { T::streamSize; })
        return T::streamSize > 0 ? T::streamSize : 1;
    else
        return 1;
}

// Elements are added as they are read, the room reserved ahead staying small: an element's
// size in memory can be many times its smallest stored size, so the count alone must not size
// the collection.
constexpr uint32_t reserveAhead = 256;
}  // namespace stream_lists

template <typename Collection>
void Q7Stream::writeObjects(Q7Stream& stream, const Collection& collection) {
    stream.writeInt32(static_cast<int32_t>(collection.size()));
    for (const auto& element : collection) element.write(stream);
}

template <typename T, typename Compare>
void Q7Stream::readObjects(Q7Stream* stream, std::set<T, Compare>& set) {
    if (stream == nullptr) {
        set.clear();
        return;
    }
    std::set<T, Compare> fresh(set.key_comp());
    const uint32_t n = stream_lists::readCount(*stream, stream_lists::smallestStored<T>());
    for (uint32_t i = 0; i < n; ++i) {
        T element;
        element.read(*stream);
        fresh.insert(std::move(element));
    }
    set.swap(fresh);
}

template <typename T>
void Q7Stream::readObjects(Q7Stream* stream, std::vector<T>& vector) {
    if (stream == nullptr) {
        vector.clear();
        return;
    }
    std::vector<T> fresh;
    const uint32_t n = stream_lists::readCount(*stream, stream_lists::smallestStored<T>());
    fresh.reserve(std::min(n, stream_lists::reserveAhead));
    for (uint32_t i = 0; i < n; ++i) {
        fresh.emplace_back();
        fresh.back().read(*stream);
    }
    vector.swap(fresh);
}

}  // namespace Morv
