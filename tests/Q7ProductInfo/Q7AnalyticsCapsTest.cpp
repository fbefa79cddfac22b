// The video-analytics and mobile-streaming capability records: their three stored forms
// against layouts built from the item tables, fresh and with every member set; the validity
// of a video source, absent items, long resolution lists and bad input.
#include <gtest/gtest.h>

#include "CapsTestSupport.h"
#include "Q7ProductInfo/Q7AnalyticsCaps.h"

namespace Morv {
namespace {

using namespace testing;
using namespace Q7ProductInfoCaps;
using Type = Q7Archive::Type;
using Resolution = EncodingPerformanceCaps::ResolutionInfo;
using Spec = VAAnalyzeCaps::VideoSourceSpec;

// Builds item tables for the analyze and mobile-streaming records and holds the records' writers
// and readers to them. Sizes nest in source specs and specs in the analyze table, which then
// yields the expected bytes and XML. analyzeItems(true) and fullAnalyze state the same values
// separately, so a change to one needs the other. Loading a partial table over a filled record
// shows which members an absent item resets.
std::vector<StoredItem> sizeItems(int64_t width, int64_t height) {
    return {scalar(1, "width", Type::UINT32, width), scalar(2, "height", Type::UINT32, height)};
}

std::vector<StoredItem> specItems(int64_t width, int64_t height, int64_t ips) {
    return {object(1, "resolution", sizeItems(width, height)), byteItem(2, "ips", ips)};
}

// The record is taken by value, so the caller's filled one stays unchanged and the returned copy
// shows what loading did to it.
template <typename T>
T readFrom(const std::vector<StoredItem>& items, T record = T()) {
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { record.unarchive(a); });
    return record;
}

std::vector<StoredItem> analyzeItems(bool full) {
    // When full is false every scalar becomes 0 and the type list is empty, which is the expected
    // form of a default record; keys and types stay the same.
    const auto v = [full](int64_t set) { return full ? set : 0; };
    return {
        byteItem(1, "deviceCount", v(2)),
        array(2, "analyzeTypes", Type::UINT16, full ? std::vector<int64_t>{3, 40000} : std::vector<int64_t>{}),
        byteItem(3, "cameraShareVersion", v(4)),
        byteItem(4, "vaEngineType", v(5)),
        object(5, "minimumVideoSourceSpec", specItems(v(320), v(240), v(1))),
        object(6, "maximumVideoSourceSpec", specItems(v(3840), v(2160), v(60))),
        byteItem(7, "vaRecognitionInfoVersion", v(6)),
    };
}

VAAnalyzeCaps fullAnalyze() {
    VAAnalyzeCaps c;
    c.deviceCount = 2;
    // Assigned in descending order while the table lists 3 before 40000, so the record must write
    // ascending values. 40000 also exceeds the signed 16-bit range.
    c.analyzeTypes = {40000, 3};
    c.cameraShareVersion = 4;
    c.vaEngineType = 5;
    c.minimumVideoSourceSpec = Spec({320, 240}, 1);
    c.maximumVideoSourceSpec = Spec({3840, 2160}, 60);
    c.vaRecognitionInfoVersion = 6;
    return c;
}

TEST(VAAnalyzeCapsTest, StoredFormsMatchTheItemTable) {
    expectCapsForms(VAAnalyzeCaps(), analyzeItems(false));
    expectCapsForms(fullAnalyze(), analyzeItems(true));
    // 26 bytes: the empty list still takes its 4-byte count, and each source takes 9, two 4-byte
    // sizes and one byte for ips.
    EXPECT_EQ(streamBytes(VAAnalyzeCaps()).size(), 1u + 4 + 1 + 1 + 9 + 9 + 1);
}

TEST(VAAnalyzeCapsTest, ValidSourcesAndAbsentItems) {
    EXPECT_FALSE(Spec({1920, 1080}, 0).isValid());
    EXPECT_FALSE(Spec({0, 1080}, 30).isValid());
    EXPECT_FALSE(Spec({1920, 0}, 30).isValid());
    EXPECT_TRUE(Spec({640, 360}, 1).isValid());

    // Starting from filled sources makes the reset visible: with items 5 and 6 absent, 320x240 and
    // 3840x2160 must not survive.
    const auto noSpecs = readFrom(without(analyzeItems(true), {5, 6}), fullAnalyze());
    EXPECT_TRUE(noSpecs.minimumVideoSourceSpec == Spec());
    EXPECT_TRUE(noSpecs.maximumVideoSourceSpec == Spec());
    // deviceCount is the exception among the scalars checked here: it keeps its earlier 2 when
    // absent, while cameraShareVersion falls to 0.
    EXPECT_EQ(readFrom(without(analyzeItems(true), {1}), fullAnalyze()).deviceCount, 2);
    const auto empty = readFrom({}, fullAnalyze());
    EXPECT_EQ(empty.deviceCount, 2);
    EXPECT_TRUE(empty.analyzeTypes.empty());
    EXPECT_EQ(empty.cameraShareVersion, 0);
    EXPECT_EQ(empty.vaRecognitionInfoVersion, 0);
    // A source without its items keeps them.
    const Spec kept = readFrom({}, Spec({8, 9}, 10));
    // The reset of absent sources above thus belongs to loading the enclosing record, not to the
    // source's own unarchive.
    EXPECT_TRUE(kept == Spec({8, 9}, 10));
    const Spec ipsOnly = readFrom({byteItem(2, "ips", 3)}, Spec({8, 9}, 10));
    EXPECT_TRUE(ipsOnly == Spec({8, 9}, 3));
}

std::vector<std::vector<StoredItem>> sizeList(const std::vector<Resolution>& sizes) {
    std::vector<std::vector<StoredItem>> out;
    for (const auto& s : sizes) out.push_back(sizeItems(s.width, s.height));
    return out;
}

TEST(MobileStreamingCapsTest, StoredForms) {
    expectCapsForms(MobileStreamingCaps(), {objects(1, "resolutions", {})});
    EXPECT_EQ(hex(streamBytes(MobileStreamingCaps())), hex(Bytes(4, 0)));
    MobileStreamingCaps c;
    // The repeated 1280x720 and the unsorted order must both survive, so the list may be neither
    // sorted nor made unique.
    c.resolutions = {{1280, 720}, {640, 360}, {1280, 720}};
    expectCapsForms(c, {objects(1, "resolutions", sizeList(c.resolutions))});
    // Without the item the list is emptied.
    EXPECT_TRUE(readFrom({}, c).resolutions.empty());
}

TEST(MobileStreamingCapsTest, LongListsInSubGroups) {
    MobileStreamingCaps c;
    for (uint32_t i = 0; i < 300; ++i) c.resolutions.push_back({i, 300 - i});
    // Sub-groups 2 (255 elements) and 3 (45 elements) under item 1.
    const std::vector<StoredItem> items{objects(1, "resolutions", sizeList(c.resolutions))};
    // expectCapsForms does not fit here: xmlOf numbers elements i + 2 in one byte, which wraps to
    // 0 at the 255th element. XML is therefore only round-tripped.
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { c.archive(a); })), hex(handArchiveOf(items)));
    MobileStreamingCaps back;
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back == c);
    MobileStreamingCaps xml;
    roundTripXml(c, xml);
    EXPECT_TRUE(xml == c);
    MobileStreamingCaps streamed;
    readStream(streamBytes(c), streamed);
    EXPECT_TRUE(streamed == c);
}

TEST(AnalyticsCapsBadInputTest, ShortStreamsAndHostileCounts) {
    const Bytes bytes = streamBytes(fullAnalyze());
    // Tries every cut from 0 bytes to one short of the whole, so each member's read meets the end
    // of the stream.
    for (size_t n = 0; n < bytes.size(); ++n) {
        VAAnalyzeCaps r;
        EXPECT_THROW(readExactStream(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), r), Q7RangeException)
            << n;
    }
    // A count the stream cannot hold is refused before the list is resized, and the list keeps
    // what it held.
    Bytes hostile;
    append32(hostile, 0x7FFFFFFF);
    // Eight bytes hold just one resolution, far fewer than the count claims.
    hostile.resize(hostile.size() + 8, 0);
    MobileStreamingCaps m;
    m.resolutions = {{1, 1}};
    EXPECT_THROW(readStream(hostile, m), Q7RangeException);
    EXPECT_EQ(m.resolutions.size(), 1u);
    // An item that is present but holds a byte where a group belongs must throw, unlike an absent
    // one.
    EXPECT_THROW(readFrom<VAAnalyzeCaps>({byteItem(5, "minimumVideoSourceSpec", 1)}), Q7Exception);
    EXPECT_THROW(readFrom<MobileStreamingCaps>({byteItem(1, "resolutions", 1)}), Q7Exception);
}

}  // namespace
}  // namespace Morv
