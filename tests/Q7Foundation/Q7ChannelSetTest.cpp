// Channel sets, spots and scopes: blocks, iteration, text, and their stored forms.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Q7Foundation/Q7ChannelSet.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace testing;

// Inserts one channel at a time in the order given, so a test can hand unsorted and repeated
// channels to insert().
Q7ChannelSet setOf(std::initializer_list<int32_t> channels) {
    Q7ChannelSet set;
    for (int32_t c : channels) set.insert(c);
    return set;
}

std::vector<int32_t> channelsOf(const Q7ChannelSet& set) {
    std::vector<int32_t> channels;
    for (auto it = set.begin(); !(it == set.end()); ++it) channels.push_back(*it);
    return channels;
}

// Bit i of a mask stands for channel base + i, so each pair spells out exactly which channels a
// block holds.
std::vector<std::pair<int32_t, uint32_t>> blocksOf(const Q7ChannelSet& set) {
    std::vector<std::pair<int32_t, uint32_t>> blocks;
    for (const auto& block : set.blocks()) blocks.emplace_back(block.base, block.mask);
    return blocks;
}

TEST(Q7ChannelSet, BaseIsTheLargestMultipleOf32NotAboveTheChannel) {
    // The base rounds toward minus infinity, not toward zero as C++ division does: -1 belongs to
    // -32 and -33 to -64. 70000 is 2187 * 32 + 16, hence 69984. INT_MIN is itself a multiple of
    // 32, so the lowest block starts there without underflow.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},      {31, 0},     {32, 32},   {70000, 69984}, {-1, -32}, {-32, -32},
        {-33, -64},  {-64, -64},  {INT_MAX, INT_MAX - 31},    {INT_MIN, INT_MIN}, {INT_MIN + 31, INT_MIN},
    };
    for (const auto& [channel, base] : cases) EXPECT_EQ(Q7ChannelSet::baseOf(channel), base) << channel;
}

TEST(Q7ChannelSet, InsertKeepsOneSortedBlockPerBase) {
    const Q7ChannelSet set = setOf({5, 3, 40, 3});
    // The second 3 sets a bit that is already set and must not be counted again.
    EXPECT_EQ(set.count(), 3u);
    EXPECT_EQ(set.toString(), Q7String(u"{3, 5, 40}"));
    EXPECT_EQ(set.blockCount(), 2u);
    // Channels 3 and 5 give 0x08 | 0x20 = 0x28 in block 0; 40 is bit 8 of block 32, hence 0x100.
    EXPECT_EQ(blocksOf(set), (std::vector<std::pair<int32_t, uint32_t>>{{0, 0x28}, {32, 0x100}}));

    // -1 lies 31 above its base -32, so it takes the top bit of the mask.
    EXPECT_EQ(blocksOf(setOf({-1})), (std::vector<std::pair<int32_t, uint32_t>>{{-32, 0x80000000u}}));
    EXPECT_EQ(setOf({-1}).toString(), Q7String(u"{-1}"));
    EXPECT_EQ(setOf({31, 32}).blockCount(), 2u);
    // 100 is 96 + 4, giving mask 16. Block 0 is created second but has to be stored first.
    EXPECT_EQ(blocksOf(setOf({100, 1})), (std::vector<std::pair<int32_t, uint32_t>>{{0, 2}, {96, 16}}));
    // The ends of the 32-bit range, and a block inserted between two others.
    const Q7ChannelSet wide = setOf({INT_MAX, INT_MIN, 64, -33, 0});
    EXPECT_EQ(channelsOf(wide), (std::vector<int32_t>{INT_MIN, -33, 0, 64, INT_MAX}));
    EXPECT_EQ(wide.blockCount(), 5u);
    EXPECT_EQ(Q7ChannelSet().toString(), Q7String(u"{}"));
}

TEST(Q7ChannelSet, InsertRangeTakesSixteenAndThirtyTwoBitChannels) {
    Q7ChannelSet set;
    // 65535 must widen as an unsigned value; read as signed 16 bits it would become -1. The second
    // call adds to the set instead of replacing it.
    const uint16_t narrow[] = {65535, 1, 1};
    const int32_t wide[] = {-7, 1};
    set.insertRange(narrow, 3);
    set.insertRange(wide, 2);
    EXPECT_EQ(channelsOf(set), (std::vector<int32_t>{-7, 1, 65535}));
}

TEST(Q7ChannelSet, IteratorWalksBlocksAndBitsInOrder) {
    Q7ChannelSet set = setOf({0, 31, 32, 1000});
    Q7ChannelSet::Iterator it(set);
    // Walks by first() and next() directly. The step from 31 to 32 crosses into the next block,
    // and the one from 32 to 1000 jumps to a block that is not adjacent.
    it.first();
    EXPECT_EQ(*it, 0);
    it.next();
    EXPECT_EQ(*it, 31);
    it.next();
    EXPECT_EQ(*it, 32);
    it.next();
    EXPECT_EQ(*it, 1000);
    it.next();
    EXPECT_TRUE(it == set.end());
    Q7ChannelSet empty;
    Q7ChannelSet::Iterator none(empty);
    // With no block to stand on, first() already lands on the end position.
    none.first();
    EXPECT_TRUE(none == empty.end());
}

TEST(Q7ChannelSet, CopiesHoldTheirOwnBlocks) {
    Q7ChannelSet original = setOf({1, 2, 100});
    Q7ChannelSet copy(original);
    // 3 falls into block 0, which both sets have, so a shared block would make it appear in the
    // copy as well.
    original.insert(3);
    EXPECT_EQ(copy.toString(), Q7String(u"{1, 2, 100}"));
    EXPECT_EQ(copy.blockCount(), 2u);
    EXPECT_FALSE(copy == original);
}

TEST(Q7ChannelSet, ArchiveFormHoldsBothWidthsByteForByte) {
    // Each channel is stored twice: key 1 holds its low 16 bits, key 2 the full value. 70000 -
    // 65536 = 4464, and -1 becomes 65535. Both arrays follow the order of the set, so 65535 comes
    // before 4464.
    const Bytes expected = handArchive({
        arrayItem<uint16_t>(1, {65535, 4464}),
        arrayItem<int32_t>(2, {-1, 70000}),
    });
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { setOf({70000, -1}).archive(a); }), expected);
    // An empty set writes nothing.
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { Q7ChannelSet().archive(a); }), handArchive({}));
}

TEST(Q7ChannelSet, ReadingPrefersThirtyTwoBitChannelsAndReplacesTheSet) {
    Q7ChannelSet set = setOf({500});
    // 4464 is what remains of 70000 in 16 bits. Merging both arrays would leave it in the set as a
    // false channel, and 500 must be gone too.
    readArchive(handArchive({arrayItem<uint16_t>(1, {4464}), arrayItem<int32_t>(2, {70000})}),
                [&](Q7Archive& a) { set.unarchive(a); });
    EXPECT_EQ(set.toString(), Q7String(u"{70000}"));
    // Without key 2 the 16-bit array is used, and its channels need not be sorted.
    readArchive(handArchive({arrayItem<uint16_t>(1, {9, 7})}), [&](Q7Archive& a) { set.unarchive(a); });
    EXPECT_EQ(set.toString(), Q7String(u"{7, 9}"));
    // An archive without either array is how an empty set is stored, so reading one has to clear
    // the set.
    readArchive(handArchive({}), [&](Q7Archive& a) { set.unarchive(a); });
    EXPECT_EQ(set.count(), 0u);
    EXPECT_EQ(set.blockCount(), 0u);
}

TEST(Q7ChannelSet, EveryFormReadsBack) {
    expectRoundTrips(setOf({70000, -1, 0, 5, INT_MIN, INT_MAX}));
    expectRoundTrips(Q7ChannelSet());
    // The stream form is a 32-bit count followed by the channels as 32-bit values in ascending
    // order. Unlike the archive form, it writes a count of zero for an empty set.
    const Bytes stream = streamBytes(setOf({2, 1}));
    EXPECT_EQ(stream, (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(streamBytes(Q7ChannelSet()), (Bytes{0, 0, 0, 0}));
    Q7ChannelSet replaced = setOf({40});
    readStream(stream, replaced);
    EXPECT_EQ(replaced.toString(), Q7String(u"{1, 2}"));
}

TEST(Q7ChannelSet, HostileCountsEndInTheLibrarysError) {
    // 10 million channels declared in 4 bytes of stream.
    Q7ChannelSet set;
    EXPECT_THROW(readStream(Bytes{0x80, 0x96, 0x98, 0x00}, set), Q7RangeException);
    // An array count far beyond the archive.
    Bytes bytes = handArchive({arrayItem<int32_t>(2, {1})});
    // Counted from the end: 4 data bytes, a 10-byte item header, then the 4 bytes of the count.
    // The two writes together declare 9,961,727 channels.
    bytes[bytes.size() - 4 - 10 - 4] = 0xFF;  // the count's low byte; count 0x000000FF with 4 data bytes
    bytes[bytes.size() - 4 - 10 - 2] = 0x98;  // now 0x009800FF
    expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { set.unarchive(a); }); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
    // A count that fits the stream but not the data: the stored data has another size.
    Bytes small = handArchive({arrayItem<int32_t>(2, {1})});
    // Two 32-bit channels need 8 bytes where 4 are stored. This is reported as WrongSize, not as
    // Corrupt.
    small[small.size() - 4 - 10 - 4] = 2;
    expectFailure([&] { readArchive(small, [&](Q7Archive& a) { set.unarchive(a); }); }, Q7Archive::WrongSize,
                  u"Q7Archive::findItem()");
}

TEST(Q7ChannelSet, ALargeStoredSetReadsInOnePass) {
    // 100,000 channels in as many blocks, in the ascending order every writer uses.
    Bytes bytes = littleEndian<uint32_t>(100000);
    // 1600000 is a multiple of 32, so every channel is the base of its own block, from -1600000 up
    // to 1599968.
    for (int32_t i = 0; i < 100000; ++i) {
        const Bytes channel = littleEndian<int32_t>(i * 32 - 1600000);
        bytes.insert(bytes.end(), channel.begin(), channel.end());
    }
    Q7ChannelSet set;
    readStream(bytes, set);
    EXPECT_EQ(set.count(), 100000u);
    EXPECT_EQ(set.blockCount(), 100000u);
    EXPECT_EQ(*set.begin(), -1600000);
    EXPECT_EQ(streamBytes(set), bytes);
}

// ---- Spots and scopes ----

Q7Spot spotAt(uint32_t id, int day, uint32_t value) {
    // Only the day changes within the time, so spots made for different days differ in time.
    Q7Spot spot;
    spot.id = id;
    spot.time = Q7Time(2024, 5, day, 13, 45, 10, 250);
    spot.value = value;
    return spot;
}

TEST(Q7Spot, NewSpotHasNoIdAndTheInvalidTime) {
    const Q7Spot spot;
    EXPECT_EQ(spot.id, 4294967295u);
    EXPECT_FALSE(spot.time.isValid());
    EXPECT_EQ(spot.value, 0u);
    EXPECT_FALSE(spot.isValid());
    // Only the start is compared, because the rest contains the text of an invalid time.
    EXPECT_TRUE(spot.toString().str().starts_with(u"(4294967295) "));
    EXPECT_EQ(spot.hash(), 0u);
}

TEST(Q7Spot, ValidityNeedsAnIdAndAValidTime) {
    // Each condition is broken alone on an otherwise valid spot, so neither check can hide behind
    // the other.
    Q7Spot spot = spotAt(7, 1, 9);
    EXPECT_TRUE(spot.isValid());
    spot.id = Q7Spot::noId;
    EXPECT_FALSE(spot.isValid());
    spot = spotAt(7, 1, 9);
    spot.time.setInvalid();
    EXPECT_FALSE(spot.isValid());
}

TEST(Q7Spot, ResetKeepsTheValue) {
    Q7Spot spot = spotAt(7, 1, 9);
    spot.reset();
    EXPECT_EQ(spot.id, Q7Spot::noId);
    EXPECT_FALSE(spot.time.isValid());
    // A reset spot is therefore not the same as a new one, whose value is 0.
    EXPECT_EQ(spot.value, 9u);
}

TEST(Q7Spot, TextIsIdTimeAndValue) {
    const Q7Spot spot = spotAt(7, 1, 9);
    EXPECT_EQ(spot.toString(), withFormat(u"(7) %@ 9", &spot.time));
}

TEST(Q7Spot, ArchiveFormByteForByte) {
    const Q7Spot spot = spotAt(7, 1, 9);
    // The time is a group under key 2 with keys of its own, so its inner 1 and 2 do not clash with
    // the outer ones.
    const Bytes expected = handArchive({
        scalarItem<uint32_t>(1, 7),
        groupItem(2, {scalarItem<uint32_t>(1, spot.time.value()), scalarItem<uint16_t>(2, spot.time.addedValue())}),
        scalarItem<uint32_t>(3, 9),
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { spot.archive(a); }), expected);
    // The stream form has no keys: id, time and value follow each other directly, so their order
    // is the format.
    Bytes stream = littleEndian<uint32_t>(7);
    const Bytes time = streamBytes(spot.time);
    stream.insert(stream.end(), time.begin(), time.end());
    const Bytes value = littleEndian<uint32_t>(9);
    stream.insert(stream.end(), value.begin(), value.end());
    EXPECT_EQ(streamBytes(spot), stream);
}

TEST(Q7Spot, EveryFormReadsBackAndAbsentItemsKeepTheirFields) {
    expectRoundTrips(spotAt(7, 1, 9));
    expectRoundTrips(Q7Spot());
    Q7Spot spot = spotAt(7, 1, 9);
    // Only key 3 is present, so the id and time set before the call have to survive it.
    readArchive(handArchive({scalarItem<uint32_t>(3, 11)}), [&](Q7Archive& a) { spot.unarchive(a); });
    Q7Spot expected = spotAt(7, 1, 9);
    expected.value = 11;
    EXPECT_TRUE(spot == expected);
}

TEST(Q7Scope, TextJoinsTheSpotsAndResetResetsBoth) {
    Q7Scope scope;
    scope.begin = spotAt(1, 1, 2);
    scope.end = spotAt(3, 2, 4);
    EXPECT_EQ(scope.toString(), scope.begin.toString() + Q7String(u" ~ ") + scope.end.toString());
    expectRoundTrips(scope);
    // A scope adds nothing to its two spots: in the archive they are objects under keys 1 and 2,
    // in the stream they simply follow each other.
    const Bytes expected = archiveBytes([&](Q7Archive& a) {
        a.writeObject(1, scope.begin);
        a.writeObject(2, scope.end);
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { scope.archive(a); }), expected);
    Bytes stream = streamBytes(scope.begin);
    const Bytes second = streamBytes(scope.end);
    stream.insert(stream.end(), second.begin(), second.end());
    EXPECT_EQ(streamBytes(scope), stream);
    scope.reset();
    EXPECT_FALSE(scope.begin.isValid());
    EXPECT_FALSE(scope.end.isValid());
    // The values outlive the reset, as they do for a single spot.
    EXPECT_EQ(scope.begin.value, 2u);
    EXPECT_EQ(scope.end.value, 4u);
}

}  // namespace
}  // namespace Morv
