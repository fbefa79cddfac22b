// Byte, word and bit vectors in streams and archives: their exact bytes, the edges of bit
// packing, and damaged counts refused before anything is allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7Foundation/Q7Vectors.h"
#include "Q7TreedArchiveTestSupport.h"

namespace Morv {
namespace {

using namespace testing;

// Bits set at every third position, so that word edges meet set and clear bits.
std::vector<bool> pattern(size_t n) {
    // The loop steps by three from bit 0, so a length of 10 sets bits 0, 3, 6 and 9, and a length
    // of 0 gives an empty vector.
    std::vector<bool> bits(n, false);
    for (size_t i = 0; i < n; i += 3) bits[i] = true;
    return bits;
}

// Runs the writer on a fresh growable stream and copies out what it left there. The 16 is no upper
// limit: the edge test writes over 2,000 bytes to a stream set up the same way.
template <typename Write>
Bytes streamBytes(Write write) {
    Q7MemoryStream stream;
    initGrowable(stream, 16);
    write(stream);
    return bytesOf(stream);
}

// ---------------------------------------------------------------------------------------
// Streams

TEST(Q7VectorsStreamTest, ExactBytes) {
    // A stream vector is a 32-bit count, low byte first, followed by the elements without padding.
    // An empty vector still writes its four zero bytes, unlike in an archive, where it leaves no
    // trace.
    EXPECT_EQ(streamBytes([](Q7Stream& s) { writeByteVector({}, s); }), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(streamBytes([](Q7Stream& s) { writeByteVector({1, 0xFF, 3}, s); }), (Bytes{3, 0, 0, 0, 1, 0xFF, 3}));
    // The count is in elements, not bytes: two words give 2 and then eight bytes, with 0x12345678
    // stored as 78 56 34 12.
    EXPECT_EQ(streamBytes([](Q7Stream& s) { writeUint32Vector({0x12345678u, 0xFFFFFFFFu}, s); }),
              (Bytes{2, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(streamBytes([](Q7Stream& s) { writeUint32Vector({}, s); }), (Bytes{0, 0, 0, 0}));
    // Bits are not packed in the stream. Each takes a whole byte of 0 or 1, so ten bits need 4 +
    // 10 = 14 bytes.
    EXPECT_EQ(streamBytes([](Q7Stream& s) { writeBitVector(pattern(10), s); }),
              (Bytes{10, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(streamBytes([](Q7Stream& s) { writeBitVector({}, s); }), (Bytes{0, 0, 0, 0}));
}

TEST(Q7VectorsStreamTest, AnyByteOtherThanZeroSetsItsBit) {
    Q7MemoryStream stream;
    // The count of 4 covers the bytes 2, 0, 0xFF and 1. The 0xEE behind them belongs to whatever
    // follows and must stay unread, which is why the position ends at 4 + 4 = 8.
    load(stream, Bytes{4, 0, 0, 0, 2, 0, 0xFF, 1, 0xEE});
    // Starting with 50 set bits makes any bit left over from the old content show up in the
    // comparison.
    std::vector<bool> bits(50, true);
    readBitVector(bits, stream);
    EXPECT_EQ(bits, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(stream.position(), 8u);
}

TEST(Q7VectorsStreamTest, ReadingReplacesTheVector) {
    Q7MemoryStream stream;
    // Three vectors lie back to back: an empty byte vector (4 bytes), the bytes 1 and 2 (4 + 2
    // bytes) and an empty word vector (4 bytes). A read that took too much or too little would
    // make the next one start at the wrong count.
    load(stream, Bytes{0, 0, 0, 0, 2, 0, 0, 0, 1, 2, 0, 0, 0, 0});
    std::vector<uint8_t> bytes = {9, 9, 9};
    readByteVector(bytes, stream);
    EXPECT_TRUE(bytes.empty());
    readByteVector(bytes, stream);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
    std::vector<uint32_t> words = {5};
    readUint32Vector(words, stream);
    EXPECT_TRUE(words.empty());
}

// The parameter is the number of bits. Length 0 belongs in the list because it is the one length
// for which the archive holds no item at all.
class Q7BitVectorEdgeTest : public ::testing::TestWithParam<size_t> {};

// 31, 32 and 33 bits sit at the edge of a 32-bit word; 1,024 and 1,025 at the edge of the
// fixed scratch area; 2,000 go through a heap block.
TEST_P(Q7BitVectorEdgeTest, RoundTripsThroughStreamsAndArchives) {
    const std::vector<bool> bits = pattern(GetParam());
    Q7MemoryStream stream;
    initGrowable(stream, 16);
    writeBitVector(bits, stream);
    EXPECT_EQ(stream.size(), 4 + bits.size());
    stream.seek(0);
    // The target is filled with three set bits before each read, so that length 0 passes only if
    // the read really empties the vector.
    std::vector<bool> back(3, true);
    readBitVector(back, stream);
    EXPECT_EQ(back, bits);

    Q7MemoryStream archived;
    initGrowable(archived, 64);
    {
        Q7Archive archive;
        archive.openWithOptions(archived, Q7Archive::defaultOptions());
        archiveBitVector(9, bits, archive);
        archive.close();
    }
    archived.seek(0);
    Q7Archive reader;
    reader.open(archived, false);
    back.assign(3, true);
    unarchiveBitVector(9, back, reader);
    EXPECT_EQ(back, bits);
    // For an empty vector the key is absent from the archive, not present with a size of zero; for
    // any other length the item must be found.
    EXPECT_EQ(reader.itemInfo(9), !bits.empty());

    const std::string text = writeXml([&](Q7XmlArchive& a) { archiveBitVector(9, bits, a); });
    XmlReader xml(text);
    back.assign(3, true);
    unarchiveBitVector(9, back, xml.archive);
    EXPECT_EQ(back, bits);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Q7BitVectorEdgeTest, ::testing::Values(0, 1, 31, 32, 33, 1024, 1025, 2000));

// A count that the rest of the stream cannot hold is damage.
TEST(Q7VectorsStreamTest, ACountBeyondTheStreamIsRefusedBeforeAllocating) {
    // The expected error fields: left is the largest count that the rest of the stream could hold,
    // in elements and not bytes, and value is the damaged count as a signed 32-bit number.
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(Q7Stream&)> read;
        int32_t left;
        int32_t value;
    };
    // Seven bytes after the count hold only one whole word, so two words are refused with a
    // maximum of 1. A count of 0xFFFFFFFF is reported as -1. The count 0x40000000 times four bytes
    // is 2 to the power of 32, which wraps to 0 in 32 bits, so a check on the byte size in that
    // width would let it pass.
    const std::vector<Case> cases = {
        {"bytes", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3},
         [](Q7Stream& s) { std::vector<uint8_t> v; readByteVector(v, s); }, 3, -1},
        {"words", {2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7},
         [](Q7Stream& s) { std::vector<uint32_t> v; readUint32Vector(v, s); }, 1, 2},
        {"huge words", {0, 0, 0, 0x40, 1, 2, 3, 4},
         [](Q7Stream& s) { std::vector<uint32_t> v; readUint32Vector(v, s); }, 1, 0x40000000},
        {"bits", {4, 0, 0, 0, 1, 0, 1},
         [](Q7Stream& s) { std::vector<bool> v; readBitVector(v, s); }, 3, 4},
    };
    for (const Case& c : cases) {
        Q7MemoryStream stream;
        load(stream, c.bytes);
        const auto range = expectRange([&] { c.read(stream); }, u"Q7Stream::readVector");
        EXPECT_EQ(range.maximum, c.left) << c.what;
        EXPECT_EQ(range.value, c.value) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Archives

Bytes archiveBytes(const std::function<void(Q7Archive&)>& fill) {
    // A fill that writes nothing yields the bytes of an empty archive, which serves as the
    // baseline for the empty vectors below. The bytes are taken only after close.
    Q7MemoryStream stream;
    initGrowable(stream, 64);
    Q7Archive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    fill(archive);
    archive.close();
    return bytesOf(stream);
}

// One array item under the key: a group holding the count (UINT32 at key 1) and the elements
// as one BINARY item at key 2.
Bytes arrayArchive(uint8_t key, uint32_t count, const Bytes& data) {
    // Everything before the data has a fixed size, so the offsets can be written as constants. The
    // count occupies bytes 50 to 53, low byte first, and the header of the BINARY item begins at
    // 54, the offset that the count's own header carries.
    Bytes bytes = archiveHeader(30);
    appendHeader(bytes, key, Q7Archive::Type::PATH, 0, 40);
    appendHeader(bytes, 1, Q7Archive::Type::UINT32, 54, 4);
    append32(bytes, count);
    // The size here is in bytes while the count above is in elements: two int32 values give a
    // count of 2 and a size of 8.
    appendHeader(bytes, 2, Q7Archive::Type::BINARY, 0, static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

TEST(Q7VectorsArchiveTest, ExactBytesOfTheArrayItems) {
    // Signed and unsigned words share one binary layout, a count and raw bytes low byte first.
    // Nothing in these items tells the element type, so the caller has to read with the function
    // that matches the one used for writing.
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { archiveByteVector(5, {1, 2, 0xFF}, a); }),
              arrayArchive(5, 3, {1, 2, 0xFF}));
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { archiveInt32Vector(6, {-1, 2}, a); }),
              arrayArchive(6, 2, {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { archiveUint32Vector(7, {0x01020304u}, a); }),
              arrayArchive(7, 1, {4, 3, 2, 1}));
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { archiveBitVector(8, {true, false, true}, a); }),
              arrayArchive(8, 3, {1, 0, 1}));
}

TEST(Q7VectorsArchiveTest, AnEmptyVectorWritesNothingAndReadsBackEmpty) {
    const Bytes empty = archiveBytes([](Q7Archive&) {});
    EXPECT_EQ(archiveBytes([](Q7Archive& a) {
                  archiveByteVector(1, {}, a);
                  archiveInt32Vector(2, {}, a);
                  archiveUint32Vector(3, {}, a);
                  archiveBitVector(4, {}, a);
              }),
              empty);
    Q7MemoryStream stream;
    load(stream, empty);
    Q7Archive archive;
    archive.open(stream, false);
    // Each target holds one element beforehand. A missing key must empty the vector, whereas a
    // plain read of a missing key leaves its variable as it was.
    std::vector<uint8_t> bytes = {1};
    std::vector<int32_t> ints = {1};
    std::vector<uint32_t> words = {1};
    std::vector<bool> bits = {true};
    unarchiveByteVector(1, bytes, archive);
    unarchiveInt32Vector(2, ints, archive);
    unarchiveUint32Vector(3, words, archive);
    unarchiveBitVector(4, bits, archive);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(ints.empty());
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(bits.empty());
}

TEST(Q7VectorsArchiveTest, WordVectorsShowTheirElementTypeInXml) {
    const std::string text = writeXml([](Q7XmlArchive& a) {
        // The values are chosen so that a wrong signedness shows: 4294967295 would appear as -1 if
        // it were written as an int32, and -5 as 4294967291 if written as a uint32.
        archiveInt32Vector(1, {-5}, a);
        archiveUint32Vector(2, {4294967295u}, a);
        archiveByteVector(3, {7}, a);
        archiveBitVector(4, {true}, a);
    });
    EXPECT_NE(text.find("type=\"int32\" key=\"1\">-5<"), std::string::npos) << text;
    EXPECT_NE(text.find("type=\"uint32\" key=\"2\">4294967295<"), std::string::npos) << text;
    EXPECT_NE(text.find("type=\"uint8\" key=\"3\">7<"), std::string::npos) << text;
    EXPECT_NE(text.find("type=\"bool\" key=\"4\">"), std::string::npos) << text;

    XmlReader xml(text);
    std::vector<int32_t> ints;
    std::vector<uint32_t> words;
    std::vector<uint8_t> bytes;
    unarchiveInt32Vector(1, ints, xml.archive);
    unarchiveUint32Vector(2, words, xml.archive);
    unarchiveByteVector(3, bytes, xml.archive);
    EXPECT_EQ(ints, (std::vector<int32_t>{-5}));
    EXPECT_EQ(words, (std::vector<uint32_t>{4294967295u}));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7}));
}

TEST(Q7VectorsArchiveTest, ADamagedCountIsCorruptBeforeAllocating) {
    // Only the count is changed, from 3 to 0x7F000003, while the BINARY item still declares three
    // bytes. Opening succeeds, and the mismatch is found when the vector is read.
    Bytes bytes = arrayArchive(5, 3, {1, 2, 3});
    bytes[53] = 0x7F;  // the count's high byte: about two billion elements
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    std::vector<uint8_t> vector = {9};
    expectFailure([&] { unarchiveByteVector(5, vector, archive); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
}

}  // namespace
}  // namespace Morv
