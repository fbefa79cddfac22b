// The byte layout of the keyed binary archive.
#include "Q7ArchiveTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// An item header takes ten bytes: key, type, a four-byte link to the next item and a four-byte
// size. A group keeps the position of its first member in the size field, so the root's 0x1E leads
// to the item at 30. That item has key 1, type 7, no next item and four bytes of data: 20 + 10 +
// 10 + 4 = 44 bytes.
const Bytes workedExample44 = {
    0x47, 0x91, 0x56, 0x63, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00,                  // root at 20
    0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,                  // item at 30
    0x05, 0x00, 0x00, 0x00,                                                      // value at 40
};

// The tests of this file that start from a new archive.
class Q7ArchiveFormat : public NewArchive {};

}  // namespace

TEST_F(Q7ArchiveFormat, WorkedExampleByteForByte) {
    // Opening for writing has already stored the 20-byte header and the root's ten bytes, before
    // any item exists.
    EXPECT_EQ(stream.size(), 30u);
    archive.write(1, uint32_t{5});
    EXPECT_EQ(bytesOf(stream), workedExample44);

    // The second item goes to the end at 44, and the item at 30 must be patched to lead to it. The
    // patch lands at byte 32 because the link follows the key and type bytes.
    archive.write(2, true);
    Bytes expected = workedExample44;
    expected[32] = 0x2C;  // the next field of the item at 30 now leads to 44
    const Bytes added = {0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01};
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(bytesOf(stream), expected);
    // 44 bytes, plus a ten-byte item header, plus one byte for the bool.
    EXPECT_EQ(stream.size(), 55u);
}

TEST_F(Q7ArchiveFormat, EmptyArchiveIsThirtyBytes) {
    // A first-member link of 0 marks the root as empty. The dump prints only the braces, as the
    // root itself gets no line.
    EXPECT_EQ(bytesOf(stream), archiveHeader(0));
    EXPECT_EQ(archive.toString().str(), u"{\n}");
}

// Links are absolute stream positions; positions that callers see are relative to the archive.
TEST(Q7ArchiveLayout, ArchiveAtAnOffsetUsesAbsoluteLinks) {
    Q7MemoryStream stream;
    initGrowable(stream);
    // Eight foreign bytes come first. The archive takes the stream's position at open as its base,
    // so every absolute link below is 8 higher than in an archive at the start.
    stream.writeInt64(0x1122334455667788LL);
    Q7Archive archive;
    archive.open(stream, true);
    EXPECT_EQ(archive.basePosition(), 8u);
    archive.write(1, uint32_t{5});
    const uint32_t values[] = {7, 8};
    archive.writeArray(2, values, 2);
    // The path holds absolute positions: 8 + 20 for the root. The read...Position calls subtract
    // the base: the item at 38 has its data at 48, reported as 40.
    EXPECT_EQ(archive.path().front().position, 28u);
    EXPECT_EQ(archive.readDataPosition(1), 40u);
    // The array group lies at 44 relative to the base. Its own header (10), the count item (10 +
    // 4) and the header of the data item (10) put the elements 34 bytes further on.
    EXPECT_EQ(archive.readArrayDataPosition(2), 44u + 34u);

    // The root header starts at 28 and its size field six bytes later, at 34. In little-endian
    // order the low byte comes first, so one byte is enough to check each link.
    const Bytes bytes = bytesOf(stream);
    EXPECT_EQ(bytes[8 + 26], 38);  // the root's first child, counted from the start of the stream
    EXPECT_EQ(bytes[38 + 2], 52);  // the next field of the item at 38

    // A reader must be opened where the archive begins; opened at 0 it would take the foreign
    // bytes for the magic.
    stream.seek(8);
    Q7Archive reader;
    reader.open(stream, false);
    uint32_t value = 0;
    uint32_t back[2] = {};
    EXPECT_TRUE(reader.read(1, value));
    EXPECT_TRUE(reader.readArray(2, back));
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(back[1], 8u);
}

TEST(Q7ArchiveLayout, FirstItemPositionsDoNotDependOnTheBase) {
    for (uint32_t base : {0u, 3u, 100u}) {
        Q7MemoryStream stream;
        initGrowable(stream);
        // The filler moves the base by 0, 3 or 100 bytes, so an unaligned start is covered too.
        stream.fill(0xAA, base);
        Q7Archive archive;
        archive.open(stream, true);
        const uint8_t values[] = {1, 2, 3};
        archive.writeArray(9, values, 3);
        EXPECT_EQ(archive.readArrayDataPosition(9), 64u);
        EXPECT_EQ(archive.readDataPosition(9), 40u);
        // The group's three headers are contiguous: the elements lie 34 bytes behind it.
        EXPECT_EQ(stream.data()[base + 64], 1);
        // The last of the three one-byte elements, which shows that they are stored without
        // padding.
        EXPECT_EQ(stream.data()[base + 66], 3);
    }
}

// The second write finds key 1 with the same type and size and replaces the four data bytes at 40
// in place. Nothing is appended and no link changes; the new value is stored low byte first.
TEST_F(Q7ArchiveFormat, RewritingAScalarChangesOnlyItsData) {
    archive.write(1, uint32_t{5});
    archive.write(2, true);
    Bytes expected = bytesOf(stream);
    archive.write(1, uint32_t{0xA1B2C3D4});
    expected[40] = 0xD4;
    expected[41] = 0xC3;
    expected[42] = 0xB2;
    expected[43] = 0xA1;
    EXPECT_EQ(bytesOf(stream), expected);
}

// A stream in the other byte order reverses every multi-byte field, header and values alike.
TEST(Q7ArchiveLayout, OtherByteOrderReversesEveryField) {
    // The byte order belongs to the stream, not to the archive. Fields of one byte, such as
    // version, key and type, look the same in both orders.
    Q7MemoryStream stream(Q7Stream::BigEndian);
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    archive.write(1, uint32_t{5});
    archive.write(2, true);
    archive.write(3, int16_t{-2});
    const Bytes expected = {
        0x63, 0x56, 0x91, 0x47, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E,
        0x01, 0x07, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x04,
        0x00, 0x00, 0x00, 0x05,
        0x02, 0x01, 0x00, 0x00, 0x00, 0x37, 0x00, 0x00, 0x00, 0x01,
        0x01,
        0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
        0xFF, 0xFE,
    };
    // The links read 0x1E = 30, 0x2C = 44 and 0x37 = 55, and -2 is stored as FF FE.
    EXPECT_EQ(bytesOf(stream), expected);

    // The same stream is read back, so its byte order applies again without the reader being told.
    stream.seek(0);
    Q7Archive reader;
    reader.open(stream, false);
    uint32_t u = 0;
    bool b = false;
    int16_t s = 0;
    EXPECT_TRUE(reader.read(1, u));
    EXPECT_TRUE(reader.read(2, b));
    EXPECT_TRUE(reader.read(3, s));
    EXPECT_EQ(u, 5u);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, -2);
}

TEST(Q7ArchiveLayout, HeaderCheck) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        int32_t code;  // 0: accepted
    };
    // Offsets in the 30 bytes: magic 0 to 3, version 4, reserved 5 to 19, root key 20, root type
    // 21, root next 22 to 25, first member 26 to 29. A cut inside the magic counts as a bad magic;
    // a cut after the version counts as damage.
    const Case cases[] = {
        {"version 1", [](Bytes&) {}, 0},
        {"version 0", [](Bytes& b) { b[4] = 0; }, 0},
        {"version 2", [](Bytes& b) { b[4] = 2; }, Q7Archive::BadVersion},
        {"magic", [](Bytes& b) { b[0] = 0x48; }, Q7Archive::BadMagic},
        {"last reserved byte", [](Bytes& b) { b[19] = 1; }, Q7Archive::Corrupt},
        {"first reserved byte", [](Bytes& b) { b[5] = 0x80; }, Q7Archive::Corrupt},
        {"root key", [](Bytes& b) { b[20] = 1; }, Q7Archive::Corrupt},
        {"root type", [](Bytes& b) { b[21] = 7; }, Q7Archive::Corrupt},
        {"root next is ignored", [](Bytes& b) { b[22] = 9; }, 0},
        {"header cut at 29 bytes", [](Bytes& b) { b.resize(29); }, Q7Archive::Corrupt},
        {"header cut after the version", [](Bytes& b) { b.resize(5); }, Q7Archive::Corrupt},
        {"header cut inside the magic", [](Bytes& b) { b.resize(3); }, Q7Archive::BadMagic},
        {"no bytes at all", [](Bytes& b) { b.clear(); }, Q7Archive::BadMagic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = archiveHeader(0);
        c.damage(bytes);
        Q7MemoryStream stream;
        load(stream, bytes);
        Q7Archive archive;
        if (c.code == 0) {
            archive.open(stream, false);
            // Version 0 is accepted and reported as stored, not raised to 1.
            EXPECT_EQ(archive.version(), bytes[4]);
            EXPECT_FALSE(archive.itemInfo(1));
        } else {
            expectFailure([&] { archive.open(stream, false); }, c.code, u"Q7Archive::readHeader()");
        }
    }
}

// The key search looks at 255 members at most.
TEST(Q7ArchiveLayout, SearchBoundOf255Members) {
    for (uint32_t members : {255u, 256u}) {
        Q7MemoryStream stream;
        initGrowable(stream, 4096);
        Q7Archive archive;
        // Append mode is needed here: otherwise each write of key 1 would replace the one before
        // and the chain would stay one item long.
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
        for (uint32_t i = 0; i < members; ++i) archive.write(1, uint8_t(i));
        // Key 2 is absent, so the search runs on until the chain ends or the bound stops it. With
        // 255 members it meets the end and reports an absent item; with a 256th still ahead it
        // gives up and reports damage.
        if (members == 255) {
            EXPECT_FALSE(archive.itemInfo(2));
        } else {
            expectFailure([&] { archive.itemInfo(2); }, Q7Archive::Corrupt,
                          u"Q7Archive::findItem(), the archive may be corrupt");
        }
        // The first member is still found: the search stops there.
        uint8_t first = 99;
        EXPECT_TRUE(archive.read(1, first));
        EXPECT_EQ(first, 0);
    }
}

TEST_F(Q7ArchiveFormat, EmptyArrayIsACountAndAnEmptyBinary) {
    // The element type has to be named because a null pointer does not supply it. With a count of
    // 0 the null pointer is accepted.
    archive.writeArray<int32_t>(4, nullptr, 0);
    Bytes expected = archiveHeader(30);
    appendHeader(expected, 4, 0, 0, 40);
    appendHeader(expected, 1, 7, 54, 4);
    append32(expected, 0);
    appendHeader(expected, 2, 12, 0, 0);
    EXPECT_EQ(bytesOf(stream), expected);
    // A stored count of 0 differs from a missing array, for which readArrayCount() throws.
    EXPECT_EQ(archive.readArrayCount(4), 0u);
}

// Items append at the end of the stream wherever their group lies; only the link that leads
// to them is rewritten.
TEST_F(Q7ArchiveFormat, ChainsSpreadOverTheStream) {
    // createGroup() does not enter the group, so key 2 becomes its sibling in the root.
    archive.createGroup(1);
    archive.write(2, uint8_t{0x22});
    archive.pathInto(1);
    archive.write(7, uint8_t{0x77});
    archive.pathOut();
    archive.write(3, uint8_t{0x33});
    // Group 1 is entered again after key 3 was written, so key 8 lands behind key 3 in the stream
    // but is linked from key 7.
    archive.pathInto(1);
    archive.write(8, uint8_t{0x88});

    Bytes expected = archiveHeader(30);
    appendHeader(expected, 1, 0, 40, 51);     // 30: group 1, first member at 51
    appendHeader(expected, 2, 3, 62, 1);      // 40: key 2, next is key 3 at 62
    expected.push_back(0x22);
    appendHeader(expected, 7, 3, 73, 1);      // 51: key 7 inside group 1, next is key 8 at 73
    expected.push_back(0x77);
    appendHeader(expected, 3, 3, 0, 1);       // 62
    expected.push_back(0x33);
    appendHeader(expected, 8, 3, 0, 1);       // 73
    expected.push_back(0x88);
    EXPECT_EQ(bytesOf(stream), expected);
    // The dump follows links, not stream order: key 8 at 73 is printed before key 2 at 40.
    EXPECT_EQ(archive.toString().str(),
              u"{\n  [1:PATH]\n    [7:UINT8]=119\n    [8:UINT8]=136\n  [2:UINT8]=34\n  [3:UINT8]=51\n}");
}
