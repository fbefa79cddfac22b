// The keyed archive writes a Q7MemoryStream's buffer directly and any other stream through its
// virtual functions: both must give the same bytes and read them back alike, in either byte
// order, while the buffer grows and when a record is rewritten in place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"

namespace Morv::testing {
namespace {

// A memory stream of a derived class: the archive must call its overrides.
class CountingStream : public Q7MemoryStream {
public:
    using Q7MemoryStream::Q7MemoryStream;
    uint32_t readBytes(void* buffer, uint32_t count) override {
        ++reads;
        return Q7MemoryStream::readBytes(buffer, count);
    }
    uint32_t writeBytes(const void* data, uint32_t count) override {
        ++writes;
        return Q7MemoryStream::writeBytes(data, count);
    }
    uint32_t reads = 0;
    uint32_t writes = 0;
};

struct Element : Q7Object {
    int32_t id = 0;
    Q7String name;
    void archive(Q7Archive& a) const override {
        a.write(1, id);
        a.writeObject(2, name);
    }
    void unarchive(Q7Archive& a) override {
        a.read(1, id);
        a.readObject(2, name);
    }
    bool operator==(const Element& other) const { return id == other.id && name == other.name; }
};

struct Mixed : Q7Object {
    bool flag = false;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    Q7String text;
    std::vector<int16_t> shorts;
    std::vector<double> doubles;
    uint8_t blob[40] = {};
    std::vector<Element> elements;

    void fill() {
        flag = true;
        i8 = -7;
        u16 = 0xBEEF;
        i32 = -123456789;
        u64 = 0x0123456789ABCDEFull;
        f32 = 1.25f;
        f64 = -2.5e300;
        text = Q7String(u"Kamera \u00fc\u4e2d north");
        shorts = {1, -2, 3, -4, 0x7FFF};
        doubles = {0.5, -0.25, 1e-300};
        for (uint8_t i = 0; i < sizeof blob; ++i) blob[i] = static_cast<uint8_t>(i * 7);
        elements.resize(300);  // two levels of groups
        for (size_t i = 0; i < elements.size(); ++i) {
            elements[i].id = static_cast<int32_t>(i * 3);
            elements[i].name = withFormat(u"element %d", static_cast<int32_t>(i));
        }
    }
    void archive(Q7Archive& a) const override {
        a.write(1, flag);
        a.write(2, i8);
        a.write(3, u16);
        a.write(4, i32);
        a.write(5, u64);
        a.write(6, f32);
        a.write(7, f64);
        a.writeObject(8, text);
        a.writeArray(9, shorts.data(), static_cast<uint32_t>(shorts.size()));
        a.writeArray(10, doubles.data(), static_cast<uint32_t>(doubles.size()));
        a.writeBinary(11, blob, sizeof blob);
        a.writeObjects(12, elements.begin(), elements.end(), static_cast<uint32_t>(elements.size()));
    }
    void unarchive(Q7Archive& a) override {
        a.read(1, flag);
        a.read(2, i8);
        a.read(3, u16);
        a.read(4, i32);
        a.read(5, u64);
        a.read(6, f32);
        a.read(7, f64);
        a.readObject(8, text);
        shorts.resize(a.readArrayCount(9));
        a.readArray(9, shorts.data());
        doubles.resize(a.readArrayCount(10));
        a.readArray(10, doubles.data());
        a.readBinary(11, blob, sizeof blob);
        a.readVector(12, elements);
    }
    bool sameAs(const Mixed& o) const {
        return flag == o.flag && i8 == o.i8 && u16 == o.u16 && i32 == o.i32 && u64 == o.u64 && f32 == o.f32 &&
               f64 == o.f64 && text == o.text && shorts == o.shorts && doubles == o.doubles &&
               std::equal(std::begin(blob), std::end(blob), std::begin(o.blob)) && elements == o.elements;
    }
};

// Written twice into one archive: the second time every item is overwritten in place. A small
// buffer grows many times, each time to what the write needs; a roomy one takes every append
// in place.
void writeTwice(Q7MemoryStream& stream, const Mixed& record, bool appendOnly, uint32_t buffer) {
    stream.init(buffer, true, 0, false, 0);
    Q7Archive archive;
    if (appendOnly) archive.openWithOptions(stream, Q7Archive::defaultOptions());
    else archive.open(stream, true);
    archive.writeObject(1, record);
    if (!appendOnly) archive.writeObject(1, record);
}

Mixed readBack(Q7MemoryStream& stream) {
    stream.seek(0);
    Q7Archive archive;
    archive.open(stream, false);
    Mixed record;
    EXPECT_TRUE(archive.readObject(1, record));
    return record;
}

TEST(Q7ArchiveStreamKinds, MemoryStreamAndDerivedStreamHoldTheSameBytes) {
    Mixed record;
    record.fill();
    for (const uint8_t order : {Q7Stream::LittleEndian, Q7Stream::BigEndian}) {
        for (const bool appendOnly : {true, false}) {
            for (const uint32_t buffer : {16u, 1u << 16}) {
                SCOPED_TRACE(::testing::Message() << "byte order " << int(order) << ", append only " << appendOnly
                                                  << ", buffer " << buffer);
                Q7MemoryStream direct(order);
                CountingStream dispatched(order);
                writeTwice(direct, record, appendOnly, buffer);
                writeTwice(dispatched, record, appendOnly, buffer);
                EXPECT_GT(dispatched.writes, 1000u);
                EXPECT_EQ(bytesOf(direct), bytesOf(dispatched));

                EXPECT_TRUE(readBack(direct).sameAs(record));
                EXPECT_TRUE(readBack(dispatched).sameAs(record));
                EXPECT_GT(dispatched.reads, 1000u);
            }
        }
    }
}

// A stream whose buffer is the caller's cannot grow: a write past it fails as the stream's own
// write does, and the items before it are in place.
TEST(Q7ArchiveStreamKinds, FixedBufferRefusesWhatDoesNotFit) {
    std::vector<uint8_t> buffer(64, 0xCC);
    Q7MemoryStream stream;
    stream.initWithBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()), 0);
    Q7Archive archive;
    archive.open(stream, true);
    archive.write(1, int32_t{5});  // 30 + 14 bytes
    const uint8_t big[32] = {};
    EXPECT_THROW(archive.writeBinary(2, big, sizeof big), Q7RangeException);
    stream.seek(0);
    Q7Archive reader;
    reader.open(stream, false);
    int32_t value = 0;
    EXPECT_TRUE(reader.read(1, value));
    EXPECT_EQ(value, 5);
}

// An archive of a derived class: its scalar operations must be called for every typed read and
// write, with the name the caller gave, whatever stream it works on.
class RecordingArchive : public Q7Archive {
public:
    bool readValue(uint8_t key, uint8_t type, void* value, Name name) override {
        reads.push_back(key);
        return Q7Archive::readValue(key, type, value, name);
    }
    void writeValue(uint8_t key, uint8_t type, const void* value, Name name) override {
        writes.push_back(key);
        names.emplace_back(name);
        Q7Archive::writeValue(key, type, value, name);
    }
    std::vector<uint8_t> reads;
    std::vector<uint8_t> writes;
    std::vector<std::u16string> names;
};

TEST(Q7ArchiveStreamKinds, DerivedArchiveSeesEveryScalar) {
    for (const bool appendOnly : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "append only " << appendOnly);
        Q7MemoryStream stream;
        stream.init(4096, true, 0, false, 0);
        {
            RecordingArchive archive;
            if (appendOnly) archive.openWithOptions(stream, Q7Archive::defaultOptions());
            else archive.open(stream, true);
            archive.write(1, true);
            archive.write(2, int8_t{-2}, u"Small");
            archive.write(3, uint16_t{7});
            archive.write(4, int32_t{-9}, u"Offset");
            archive.write(5, uint64_t{11});
            archive.write(6, 2.5);
            EXPECT_EQ(archive.writes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(archive.names, (std::vector<std::u16string>{u"", u"Small", u"", u"Offset", u"", u""}));
        }
        stream.seek(0);
        RecordingArchive reader;
        reader.open(stream, false);
        bool flag = false;
        int8_t small = 0;
        uint16_t port = 0;
        int32_t offset = 0;
        uint64_t mask = 0;
        double scale = 0;
        EXPECT_TRUE(reader.read(1, flag));
        EXPECT_TRUE(reader.read(2, small));
        EXPECT_TRUE(reader.read(3, port));
        EXPECT_TRUE(reader.read(4, offset));
        EXPECT_TRUE(reader.read(5, mask));
        EXPECT_TRUE(reader.read(6, scale));
        EXPECT_EQ(reader.reads, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(flag);
        EXPECT_EQ(small, -2);
        EXPECT_EQ(port, 7);
        EXPECT_EQ(offset, -9);
        EXPECT_EQ(mask, 11u);
        EXPECT_EQ(scale, 2.5);
    }
}

// Writes an archive with write into a fresh stream, of the memory stream's own class or of a
// derived one, then reads it from the start with read.
template <typename Write, typename Read>
void writeThenRead(bool derived, Write&& write, Read&& read) {
    Q7MemoryStream direct;
    CountingStream dispatched;
    Q7MemoryStream& stream = derived ? dispatched : direct;
    stream.init(64, true, 0, false, 0);
    {
        Q7Archive archive;
        archive.open(stream, true);
        write(archive, stream);
    }
    stream.seek(0);
    Q7Archive reader;
    reader.open(stream, false);
    read(reader, stream);
}

// A stored bool byte other than 0 and 1 reads as true, and the bool then holds 1, from a memory
// stream's buffer as through the stream's functions.
TEST(Q7ArchiveStreamKinds, StoredBoolByteReadsAsZeroOrOne) {
    const struct {
        uint8_t stored;
        uint8_t held;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {0x80, 1}, {0xFF, 1}};
    for (const auto& c : cases) {
        for (const bool derived : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "stored " << int(c.stored) << ", derived stream " << derived);
            writeThenRead(
                derived,
                [&](Q7Archive& archive, Q7MemoryStream& stream) {
                    archive.write(1, false);
                    archive.write(2, int32_t{3});
                    // Behind the archive's header, the root and the item's own header.
                    stream.data()[Q7Archive::headerSize + 2 * Q7Archive::itemHeaderSize] = c.stored;
                },
                [&](Q7Archive& reader, Q7MemoryStream&) {
                    bool flag = c.held == 0;
                    EXPECT_TRUE(reader.read(1, flag));
                    uint8_t held = 0xEE;
                    std::memcpy(&held, &flag, 1);
                    EXPECT_EQ(held, c.held);
                    int32_t next = 0;
                    EXPECT_TRUE(reader.read(2, next));
                    EXPECT_EQ(next, 3);
                });
        }
    }
}

// A text's stored bytes as they are, valid UTF-8 or not.
struct StoredText : Q7Object {
    std::string bytes;
    void archive(Q7Archive& a) const override { Q7String::archiveUtf8Items(a, bytes); }
    void unarchive(Q7Archive&) override {}
};

// What reading a text from key 1 gave, with 5 stored behind it at key 2.
struct TextRead {
    bool found = false;
    std::u16string text;
    std::u16string error;
    uint32_t position = 0;
    int32_t next = 0;
};

// Writes group at key 1 and 5 at key 2, then reads a text from key 1 and, unless that failed,
// key 2, from a memory stream or through a derived one.
TextRead readTextFrom(const Q7Object& group, bool derived) {
    TextRead read;
    writeThenRead(
        derived,
        [&](Q7Archive& archive, Q7MemoryStream&) {
            archive.writeObject(1, group);
            archive.write(2, int32_t{5});
        },
        [&](Q7Archive& reader, Q7MemoryStream& stream) {
            Q7String text(u"old");
            try {
                read.found = reader.readObject(1, text);
            } catch (const Q7Exception& e) {
                read.error = e.toString().str();
            }
            read.text = text.str();
            read.position = stream.position();
            // A failed read leaves the archive inside the group.
            if (read.error.empty()) reader.read(2, read.next);
        });
    return read;
}

// The text read in place from a memory stream's buffer and copied out through a derived
// stream's functions must give the same string, answer and stream position; returns the first.
TextRead expectSameTextRead(const Q7Object& group) {
    const TextRead inPlace = readTextFrom(group, false);
    const TextRead copied = readTextFrom(group, true);
    EXPECT_EQ(inPlace.found, copied.found);
    EXPECT_EQ(inPlace.error, copied.error);
    EXPECT_EQ(inPlace.text, copied.text);
    // Where a failed read stops in the stream differs by stream kind and is no answer.
    if (inPlace.error.empty()) {
        EXPECT_EQ(inPlace.position, copied.position);
    }
    EXPECT_EQ(inPlace.next, copied.next);
    EXPECT_EQ(inPlace.next, inPlace.error.empty() ? 5 : 0);
    return inPlace;
}

// Every length around the in-place limit, and bytes that are not UTF-8.
TEST(Q7ArchiveStreamKinds, TextReadInPlaceEndsAsTheStreamReadEnds) {
    const std::string cases[] = {"", "north", "Kamera \xC3\xBC \xE4\xB8\xAD north", std::string(7, 'x'),
                                 std::string(2048, 'a'), std::string(2049, 'b'), "\xC3\x28 not UTF-8"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes");
        StoredText stored;
        stored.bytes = bytes;
        const TextRead read = expectSameTextRead(stored);
        EXPECT_TRUE(read.found);
        EXPECT_TRUE(read.error.empty());
    }
    // What the texts read as, once: the bytes decoded, and nothing for bytes that are not UTF-8.
    writeThenRead(
        false,
        [](Q7Archive& archive, Q7MemoryStream&) {
            StoredText sample;
            sample.bytes = "Kamera \xC3\xBC";
            archive.writeObject(1, sample);
            sample.bytes = "\xC3\x28";
            archive.writeObject(2, sample);
        },
        [](Q7Archive& reader, Q7MemoryStream&) {
            Q7String text;
            EXPECT_TRUE(reader.readObject(1, text));
            EXPECT_EQ(text.str(), u"Kamera \u00fc");
            EXPECT_TRUE(reader.readObject(2, text));
            EXPECT_TRUE(text.isEmpty());
        });
}

// A text group as damaged or foreign writers leave it: members in another order, one more or one
// missing, a count that is not the bytes' size.
struct TextGroup : Q7Object {
    std::function<void(Q7Archive&)> members;
    void archive(Q7Archive& a) const override { members(a); }
    void unarchive(Q7Archive&) override {}
};

TEST(Q7ArchiveStreamKinds, UnusualTextGroupsReadAsTheTextsOwnRead) {
    const char bytes[] = "north";
    const struct {
        const char* name;
        std::function<void(Q7Archive&)> members;
    } cases[] = {
        {"usual", [&](Q7Archive& a) { a.write(1, uint16_t{5}); a.writeBinary(2, bytes, 5); }},
        {"count 0 and bytes", [&](Q7Archive& a) { a.write(1, uint16_t{0}); a.writeBinary(2, bytes, 5); }},
        {"bytes before count", [&](Q7Archive& a) { a.writeBinary(2, bytes, 5); a.write(1, uint16_t{5}); }},
        {"another member first", [&](Q7Archive& a) { a.write(9, int32_t{1}); a.write(1, uint16_t{5}); a.writeBinary(2, bytes, 5); }},
        {"member between", [&](Q7Archive& a) { a.write(1, uint16_t{5}); a.write(9, int32_t{1}); a.writeBinary(2, bytes, 5); }},
        {"member behind", [&](Q7Archive& a) { a.write(1, uint16_t{5}); a.writeBinary(2, bytes, 5); a.writeBinary(3, bytes, 2); }},
        {"count larger than bytes", [&](Q7Archive& a) { a.write(1, uint16_t{5}); a.writeBinary(2, bytes, 3); }},
        {"count smaller than bytes", [&](Q7Archive& a) { a.write(1, uint16_t{3}); a.writeBinary(2, bytes, 5); }},
        {"bytes missing", [&](Q7Archive& a) { a.write(1, uint16_t{5}); }},
        {"count missing", [&](Q7Archive& a) { a.writeBinary(2, bytes, 5); }},
        {"count of another type", [&](Q7Archive& a) { a.write(1, uint32_t{5}); a.writeBinary(2, bytes, 5); }},
        {"bytes of another type", [&](Q7Archive& a) { a.write(1, uint16_t{4}); a.write(2, int32_t{7}); }},
        {"count twice", [&](Q7Archive& a) { a.write(1, uint16_t{5}); a.write(1, uint16_t{2}); a.writeBinary(2, bytes, 5); }},
        {"empty group", [](Q7Archive&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextGroup group;
        group.members = c.members;
        expectSameTextRead(group);
    }
}

// A text appended in place, its bytes encoded where they go, leaves the bytes and the stream
// position the text's own appends leave through a derived stream: for an empty text, texts of
// one, two, three and four bytes a character, and lengths around what the buffer's check allows.
TEST(Q7ArchiveStreamKinds, TextWrittenInPlaceEndsAsTheStreamWriteEnds) {
    const std::u16string cases[] = {u"", u"north", u"Kamera \u00fc \u4e2d \U0001F600", std::u16string(21844, u'a'),
                                    std::u16string(21845, u'b'), std::u16string(70000, u'c')};
    for (const std::u16string& text : cases) {
        SCOPED_TRACE(::testing::Message() << text.size() << " units");
        struct Written {
            std::vector<uint8_t> bytes;
            uint32_t position = 0;
        } written[2];
        for (const bool derived : {false, true}) {
            Q7MemoryStream direct;
            CountingStream dispatched;
            Q7MemoryStream& stream = derived ? dispatched : direct;
            stream.init(1u << 20, true, 0, false, 0);
            Q7Archive archive;
            archive.openWithOptions(stream, Q7Archive::defaultOptions());
            archive.write(1, int32_t{4});
            archive.writeObject(2, Q7String(text));
            written[derived].position = stream.position();
            archive.write(3, int32_t{5});
            written[derived].bytes = bytesOf(stream);

            stream.seek(0);
            Q7Archive reader;
            reader.open(stream, false);
            Q7String back;
            EXPECT_TRUE(reader.readObject(2, back));
            EXPECT_EQ(back.str(), text);
        }
        EXPECT_EQ(written[0].bytes, written[1].bytes);
        EXPECT_EQ(written[0].position, written[1].position);
    }
}

// A class derived from the text reads its group its own way, from any stream.
TEST(Q7ArchiveStreamKinds, DerivedTextReadsItsOwnWay) {
    struct MarkedText : Q7String {
        void unarchive(Q7Archive& a) override {
            Q7String::unarchive(a);
            str() += u"!";
        }
    };
    for (const bool derived : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "derived stream " << derived);
        writeThenRead(
            derived, [](Q7Archive& archive, Q7MemoryStream&) { archive.writeObject(1, Q7String(u"north")); },
            [](Q7Archive& reader, Q7MemoryStream&) {
                MarkedText text;
                EXPECT_TRUE(reader.readObject(1, text));
                EXPECT_EQ(text.str(), u"north!");
            });
    }
}

}  // namespace
}  // namespace Morv::testing
