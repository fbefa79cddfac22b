// The codec and encoding-performance capability records: their three stored forms against
// layouts built from the item tables, fresh and with every member set; the order of frame
// sizes and codecs, the resolution-mode fallback of older records, and bad input.
#include <gtest/gtest.h>

#include "CapsTestSupport.h"
#include "Q7ProductInfo/Q7CodecCaps.h"

namespace Morv {
namespace {

using namespace testing;
using namespace Q7ProductInfoCaps;
using Type = Q7Archive::Type;
using Resolution = EncodingPerformanceCaps::ResolutionInfo;
using Values = std::vector<int64_t>;

// The parameters are 64 bits wide so that a full unsigned width such as 0xFFFFFFFF arrives as a
// positive number.
std::vector<StoredItem> sizeItems(int64_t width, int64_t height) {
    return {scalar(1, "width", Type::UINT32, width), scalar(2, "height", Type::UINT32, height)};
}

// Takes the record by value and returns it after the read, so the caller's own object stays as it
// was. With the default argument the read starts from a fresh record; passing a filled one shows
// what absent items do to values already there. Exceptions from the read pass through, which the
// bad-input tests rely on.
template <typename T>
T readFrom(const std::vector<StoredItem>& items, T record = T()) {
    // The archive is built from the items and not by the record's own archive method, so an error
    // made alike in writing and reading cannot cancel out.
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { record.unarchive(a); });
    return record;
}

TEST(CodecCapsTest, StoredFormsMatchTheItemTable) {
    expectCapsForms(AudioCodecInfo(), {objects(1, "codecs", {}, true)});
    expectCapsForms(VideoCodecInfo(), {objects(1, "codecs", {}, true)});
    AudioCodecInfo audio;
    audio.codecs = {AudioCodecInfo::Codec(255), AudioCodecInfo::Codec(2)};
    // The ids go in as 255, 2 and are stored as 2, 255. The order is that of unsigned values:
    // taken as a signed byte, 255 would be -1 and come first.
    expectCapsForms(audio, {objects(1, "codecs", {{byteItem(1, "codec", 2)}, {byteItem(1, "codec", 255)}})});
    VideoCodecInfo video;
    video.codecs = {VideoCodecInfo::Codec(9, true), VideoCodecInfo::Codec(1)};
    // Codec(1) leaves out the second argument and is expected to store volHeader as false.
    expectCapsForms(video, {objects(1, "codecs", {{byteItem(1, "codec", 1), boolItem(3, "volHeader", false)},
                                                  {byteItem(1, "codec", 9), boolItem(3, "volHeader", true)}})});
    // An empty set still takes four bytes in the stream, its count of 0.
    EXPECT_EQ(hex(streamBytes(VideoCodecInfo())), hex(Bytes(4, 0)));
}

// Gives the absent-item check a set that is not empty beforehand, so that emptying it can be seen.
AudioCodecInfo audioWith(int32_t id) {
    AudioCodecInfo a;
    a.codecs.insert(AudioCodecInfo::Codec(id));
    return a;
}

// The id alone decides whether two codecs are the same; volHeader does not take part. The second
// insert of id 4 is therefore dropped and the flag of the first one stays.
TEST(CodecCapsTest, AnIdOccursOnce) {
    VideoCodecInfo video;
    video.codecs.insert(VideoCodecInfo::Codec(4, true));
    video.codecs.insert(VideoCodecInfo::Codec(4, false));
    // ASSERT and not EXPECT, because the next line dereferences begin(), which is undefined for an
    // empty set.
    ASSERT_EQ(video.codecs.size(), 1u);
    EXPECT_TRUE(video.codecs.begin()->volHeader);
    // Stored duplicates keep the first.
    const auto read = readFrom<VideoCodecInfo>(
        {objects(1, "codecs", {{byteItem(1, "codec", 4), boolItem(3, "volHeader", false)},
                               {byteItem(1, "codec", 4), boolItem(3, "volHeader", true)}})});
    ASSERT_EQ(read.codecs.size(), 1u);
    // The flags are in the opposite order to the inserts above, false before true, so the first
    // entry wins by position and not because of its flag.
    EXPECT_FALSE(read.codecs.begin()->volHeader);
    // A codec without its items: id 0, no header.
    const auto bare = readFrom<VideoCodecInfo>({objects(1, "codecs", {{}})});
    ASSERT_EQ(bare.codecs.size(), 1u);
    EXPECT_EQ(bare.codecs.begin()->codec, 0);
    // Without the item the set is emptied.
    EXPECT_TRUE(readFrom<AudioCodecInfo>({}, audioWith(3)).codecs.empty());
}

TEST(CodecCapsTest, FrameSizesAreOrderedByWidthThenHeight) {
    // 1280 occurs with two heights to test the second criterion. 0x80000001 has the top bit set:
    // unsigned it is the largest width and sorts last, while a signed comparison would make it
    // negative and put it first.
    const std::set<Resolution> sizes{{1920, 1080}, {1280, 960}, {0x80000001u, 1}, {1280, 720}};
    const std::vector<Resolution> expected{{1280, 720}, {1280, 960}, {1920, 1080}, {0x80000001u, 1}};
    // The form with four iterators also compares the lengths, so a lost size would fail.
    EXPECT_TRUE(std::equal(sizes.begin(), sizes.end(), expected.begin(), expected.end()));
}

// Lists the items of a fresh record or of the one fullPerformance builds; the two functions must
// change together. The scalars have different values, so two members swapped in reading or writing
// would show.
std::vector<StoredItem> performanceItems(bool full) {
    const auto v = [full](int64_t set) { return full ? set : 0; };
    const auto u8 = [](uint8_t key, const char* name, int64_t value) { return byteItem(key, name, value); };
    return {
        u8(1, "encoding", v(1)),
        u8(2, "resolution", v(2)),
        u8(3, "quality", v(3)),
        u8(4, "bitrate", v(4)),
        u8(5, "ips", v(5)),
        u8(6, "performance", v(6)),
        objects(7, "resolutionInfo", full ? std::vector{sizeItems(640, 480), sizeItems(1920, 1080)}
                                          : std::vector<std::vector<StoredItem>>{}),
        object(8, "multiViewInfo", {u8(1, "multiViewType", v(7)), object(2, "minResolution", sizeItems(v(8), v(9))),
                                    object(3, "maxResolution", sizeItems(v(0xFFFFFFFF), v(11)))}),
        u8(9, "qualityType", v(12)),
        u8(10, "compatibleType", v(13)),
        array(11, "compatibleFrom", Type::UINT8, full ? Values{1, 200} : Values{}),
        array(12, "compatibleTo", Type::UINT8, full ? Values{0} : Values{}),
        objects(13, "resolutionModes", full ? std::vector<std::vector<StoredItem>>{sizeItems(320, 240)}
                                           : std::vector<std::vector<StoredItem>>{}),
        u8(14, "supportSensorFrameRate", v(14)),
    };
}

// Keys 11 and 12 are compatibleFrom and compatibleTo, whose counts take one byte in the stream,
// while the two size lists use four.
const StreamShape performanceShape{{11, 12}, {}};

EncodingPerformanceCaps fullPerformance() {
    EncodingPerformanceCaps c;
    c.encoding = 1;
    c.resolution = 2;
    c.quality = 3;
    c.bitrate = 4;
    c.ips = 5;
    c.performance = 6;
    // Sizes and compatibility values are assigned out of order on purpose of the check:
    // performanceItems lists them ascending, 640 before 1920 and 1 before 200.
    c.resolutionInfo = {{1920, 1080}, {640, 480}};
    c.multiViewInfo.multiViewType = 7;
    c.multiViewInfo.minResolution = {8, 9};
    c.multiViewInfo.maxResolution = {0xFFFFFFFFu, 11};
    c.qualityType = 12;
    c.compatibleType = 13;
    c.compatibleFrom = {200, 1};
    c.compatibleTo = {0};
    c.resolutionModes = {{320, 240}};
    c.supportSensorFrameRate = 14;
    return c;
}

TEST(EncodingPerformanceCapsTest, StoredFormsMatchTheItemTable) {
    expectCapsForms(EncodingPerformanceCaps(), performanceItems(false), performanceShape);
    expectCapsForms(fullPerformance(), performanceItems(true), performanceShape);
    // Term by term: six single bytes, the four-byte count of resolutionInfo, the multi-view object
    // with one byte and four 32-bit numbers, qualityType, compatibleType, two one-byte counts, the
    // four-byte count of resolutionModes and the last byte, 36 in all.
    EXPECT_EQ(streamBytes(EncodingPerformanceCaps()).size(), 6u + 4 + 17 + 1 + 1 + 1 + 1 + 4 + 1);
    expectCapsForms(Resolution(1, 0xFFFFFFFFu), sizeItems(1, 0xFFFFFFFF));
}

TEST(EncodingPerformanceCapsTest, ResolutionModesOfOlderRecords) {
    struct Case {
        const char* what;
        std::vector<StoredItem> items;
        std::set<Resolution> modes;
    };
    const auto sizes = objects(7, "resolutionInfo", {sizeItems(640, 480), sizeItems(1920, 1080)});
    const Case cases[] = {
        {"no modes stored: the largest frame size", {sizes}, {{1920, 1080}}},
        {"modes stored", {sizes, objects(13, "resolutionModes", {sizeItems(1, 2)})}, {{1, 2}}},
        {"an empty mode list stays empty", {sizes, objects(13, "resolutionModes", {}, true)}, {}},
        {"neither", {}, {}},
    };
    for (const auto& c : cases) {
        // The record starts with the mode 320x240, so a case that expects other modes, or none,
        // also shows that the old one was replaced.
        EncodingPerformanceCaps r = fullPerformance();
        EXPECT_EQ(readFrom(c.items, r).resolutionModes, c.modes) << c.what;
        EncodingPerformanceCaps x = fullPerformance();
        readXml(xmlDocumentOf(c.items), [&](Q7Archive& a) { x.unarchive(a); });
        EXPECT_EQ(x.resolutionModes, c.modes) << c.what << " xml";
    }
    // The stream holds the modes as they are, without a fallback.
    EncodingPerformanceCaps noModes = fullPerformance();
    // The sizes 640x480 and 1920x1080 remain in the record, so a fallback in the stream reader
    // would show up as 1920x1080.
    noModes.resolutionModes.clear();
    EncodingPerformanceCaps back;
    readStream(streamBytes(noModes), back);
    EXPECT_TRUE(back.resolutionModes.empty());
    // Without item 8 the multi-view capability is all 0.
    const auto noView = readFrom<EncodingPerformanceCaps>({}, fullPerformance());
    EXPECT_TRUE(noView.multiViewInfo == EncodingPerformanceCaps::MultiViewInfo());
}

TEST(EncodingPerformanceCapsTest, CompatibilitySetsBeyondTheCountByte) {
    EncodingPerformanceCaps c;
    // The counter is an int because a uint8_t wraps from 255 to 0 and would never reach 256.
    for (int i = 0; i < 256; ++i) c.compatibleTo.insert(static_cast<uint8_t>(i));
    EncodingPerformanceCaps back;
    readExactStream(streamBytes(c), back);
    // All 256 possible values go in and 255 come back, the most a one-byte count can state. The
    // member checked next lies behind the set in the stream, so surplus bytes of the set would
    // shift it.
    EXPECT_EQ(back.compatibleTo.size(), 255u);
    EXPECT_EQ(back.supportSensorFrameRate, 0);
}

TEST(CodecCapsBadInputTest, ShortStreamsAndHostileCounts) {
    const Bytes bytes = streamBytes(fullPerformance());
    // Tries each proper prefix, from no bytes at all to one byte short, so the stream ends once
    // inside or before each member.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EncodingPerformanceCaps r;
        EXPECT_THROW(readExactStream(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), r), Q7RangeException)
            << n;
    }
    // The four bytes are a count of 4294967295 with no codec behind it.
    Bytes hostile;
    append32(hostile, 0xFFFFFFFFu);
    VideoCodecInfo v;
    EXPECT_THROW(readStream(hostile, v), Q7RangeException);
    // A list count beyond what the archive could hold is damage.
    VideoCodecInfo a;
    // Written as try and catch because the error code is checked too, which EXPECT_THROW cannot
    // do.
    try {
        readArchive(handArchive({groupItem(1, {scalarItem<uint32_t>(1, 0x00FFFFFFu)})}),
                    [&](Q7Archive& archive) { a.unarchive(archive); });
        ADD_FAILURE() << "a hostile count read";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), Q7Archive::Corrupt);
    }
    // Item 8 is present but holds a byte where an object is due. This throws, whereas the absent
    // item above reads as zeros.
    EXPECT_THROW(readFrom<EncodingPerformanceCaps>({byteItem(8, "multiViewInfo", 1)}), Q7Exception);
}

}  // namespace
}  // namespace Morv
