// Helpers shared by the archive tests: a growable stream, raw bytes, hand-made archives and
// the failure checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv::testing {

using Bytes = std::vector<uint8_t>;

inline void initGrowable(Q7MemoryStream& stream, uint32_t size = 64) {
    stream.init(size, true, 0, false, 0);
}

inline Bytes bytesOf(const Q7MemoryStream& stream) {
    return Bytes(stream.data(), stream.data() + stream.size());
}

inline void appendLittleEndian(Bytes& bytes, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The bytes of a new binary archive after the object archived itself at its root.
inline Bytes archivedAtRoot(const Q7Object& object) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    object.archive(archive);
    return bytesOf(stream);
}

inline void append32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A little-endian item header.
inline void appendHeader(Bytes& bytes, uint8_t key, uint8_t type, uint32_t next, uint32_t size) {
    bytes.push_back(key);
    bytes.push_back(type);
    append32(bytes, next);
    append32(bytes, size);
}

// The archive header and a root whose first member lies at firstChild.
inline Bytes archiveHeader(uint32_t firstChild, uint8_t version = 1) {
    Bytes bytes;
    append32(bytes, Q7Archive::magic);
    bytes.push_back(version);
    bytes.resize(20, 0);
    appendHeader(bytes, 0, 0, 0, firstChild);
    return bytes;
}

// A stream holding the bytes, positioned at 0.
inline void load(Q7MemoryStream& stream, const Bytes& bytes) {
    initGrowable(stream, static_cast<uint32_t>(bytes.size()) + 1);
    if (!bytes.empty()) stream.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.seek(0);
}

// Runs f and checks that it throws a Q7Exception with the code and where-text.
inline void expectFailure(const std::function<void()>& f, int32_t code, const char16_t* where) {
    try {
        f();
    } catch (const Q7RangeException& e) {
        ADD_FAILURE() << "range exception instead of code " << code;
        return;
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(e.where().str(), std::u16string(where));
        return;
    }
    ADD_FAILURE() << "no exception, expected code " << code;
}

inline Q7RangeException::Range expectRange(const std::function<void()>& f, const char16_t* where) {
    try {
        f();
    } catch (const Q7RangeException& e) {
        EXPECT_EQ(e.where().str(), std::u16string(where));
        return e.range();
    }
    ADD_FAILURE() << "no range exception";
    return {};
}

// An archive open for writing at the start of its own growable stream, and a reader for it.
class NewArchive : public ::testing::Test {
protected:
    void SetUp() override {
        initGrowable(stream);
        archive.open(stream, true);
    }

    // A second archive reading what has been written.
    Q7Archive& reopen() {
        stream.seek(0);
        reader.open(stream, false);
        return reader;
    }

    Q7MemoryStream stream;
    Q7Archive archive;
    Q7Archive reader;
};

}  // namespace Morv::testing
