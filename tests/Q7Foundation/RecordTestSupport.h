// Helpers for the value-record tests: round trips through both archive kinds and the stream,
// and archives laid out by hand, item by item, the way the binary format describes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7TreedArchiveTestSupport.h"

namespace Morv::testing {

// The binary archive bytes of what fill writes, into a stream that grows by growStep bytes.
inline Bytes archiveBytes(const std::function<void(Q7Archive&)>& fill, uint32_t growStep = 64) {
    Q7MemoryStream stream;
    initGrowable(stream, growStep);
    Q7Archive archive;
    archive.open(stream, true);
    fill(archive);
    return bytesOf(stream);
}

// Reads a binary archive of the bytes with read.
inline void readArchive(const Bytes& bytes, const std::function<void(Q7Archive&)>& read) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    read(archive);
}

// Reads the XML text with read.
inline void readXml(const std::string& text, const std::function<void(Q7Archive&)>& read) {
    XmlReader reader(text);
    read(reader.archive);
}

template <typename T>
void roundTripBinary(const T& in, T& out, uint32_t growStep = 64) {
    readArchive(archiveBytes([&](Q7Archive& a) { in.archive(a); }, growStep),
                [&](Q7Archive& a) { out.unarchive(a); });
}

template <typename T>
void roundTripXml(const T& in, T& out) {
    readXml(writeXml([&](Q7XmlArchive& a) { in.archive(a); }), [&](Q7Archive& a) { out.unarchive(a); });
}

template <typename T>
Bytes streamBytes(const T& in) {
    Q7MemoryStream stream;
    initGrowable(stream);
    in.write(stream);
    return bytesOf(stream);
}

template <typename T>
void readStream(const Bytes& bytes, T& out) {
    Q7MemoryStream stream;
    load(stream, bytes);
    out.read(stream);
}

// The three forms each read back into a fresh T equal to the original.
template <typename T>
void expectRoundTrips(const T& in) {
    {
        T out;
        roundTripBinary(in, out);
        EXPECT_TRUE(out == in) << "binary archive";
    }
    {
        T out;
        roundTripXml(in, out);
        EXPECT_TRUE(out == in) << "XML archive";
    }
    {
        T out;
        readStream(streamBytes(in), out);
        EXPECT_TRUE(out == in) << "stream";
    }
}

// ---- Archives laid out by hand ----

// One item: a scalar or binary with its data bytes, or a group with its members.
struct HandItem {
    uint8_t key;
    uint8_t type;
    Bytes data;
    std::vector<HandItem> members;
};

template <typename T>
Bytes littleEndian(T value) {
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

template <typename T>
HandItem scalarItem(uint8_t key, T value) {
    return {key, Q7Archive::typeOf<T>(), littleEndian(value), {}};
}

inline HandItem groupItem(uint8_t key, std::vector<HandItem> members) {
    return {key, Q7Archive::Type::PATH, {}, std::move(members)};
}

// An array: its count at key 1, its elements in one BINARY at key 2.
template <typename T>
HandItem arrayItem(uint8_t key, const std::vector<T>& values) {
    Bytes data;
    for (T value : values) {
        const Bytes one = littleEndian(value);
        data.insert(data.end(), one.begin(), one.end());
    }
    return groupItem(key, {scalarItem<uint32_t>(1, static_cast<uint32_t>(values.size())),
                           {2, Q7Archive::Type::BINARY, data, {}}});
}

// A string: its UTF-8 count at key 1 and, when not empty, its bytes at key 2.
inline HandItem stringItem(uint8_t key, const std::string& utf8) {
    std::vector<HandItem> members{scalarItem<uint16_t>(1, static_cast<uint16_t>(utf8.size()))};
    if (!utf8.empty()) members.push_back({2, Q7Archive::Type::BINARY, Bytes(utf8.begin(), utf8.end()), {}});
    return groupItem(key, std::move(members));
}

// Each item appended at the end, its group's or previous sibling's link pointing at it.
inline void layOut(Bytes& bytes, const std::vector<HandItem>& items) {
    size_t previous = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const HandItem& item = items[i];
        const uint32_t position = static_cast<uint32_t>(bytes.size());
        if (i != 0) {
            for (int b = 0; b < 4; ++b) bytes[previous + 2 + b] = static_cast<uint8_t>(position >> (8 * b));
        }
        const bool group = item.type == Q7Archive::Type::PATH;
        const uint32_t size = group ? (item.members.empty() ? 0 : position + Q7Archive::itemHeaderSize)
                                    : static_cast<uint32_t>(item.data.size());
        appendHeader(bytes, item.key, item.type, 0, size);
        bytes.insert(bytes.end(), item.data.begin(), item.data.end());
        if (group) layOut(bytes, item.members);
        previous = position;
    }
}

inline Bytes handArchive(const std::vector<HandItem>& items) {
    Bytes bytes = archiveHeader(items.empty() ? 0 : Q7Archive::headerSize + Q7Archive::itemHeaderSize);
    layOut(bytes, items);
    return bytes;
}

}  // namespace Morv::testing
