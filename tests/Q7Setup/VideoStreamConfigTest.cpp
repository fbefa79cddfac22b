/*
 * Checks how camera stream records are stored and read back, in the binary and the XML archive
 * alike. A test fills a record by hand and sets it against a Fill, a function that writes the
 * expected items straight into an archive; the reading tests go the other way and feed such a Fill
 * to a record that already holds other values. Two layouts matter throughout: the list of streams,
 * and an older form with one primary and one secondary stream whose use and record flags are
 * folded into a single stream type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "VideoConfigTestSupport.h"

namespace Morv::testing {
namespace {

TEST(VideoStreamConfigTest, NewRecordsHoldTheirDefaults) {
    const VideoConfigStreaming streaming;
    ASSERT_EQ(streaming.CameraStream.size(), 1u);
    EXPECT_EQ(streaming.MaxEncodePerformanceTotal, 0u);
    const CameraStream& camera = streaming.CameraStream[0];
    EXPECT_TRUE(camera.CameraStreamConfig.empty());
    EXPECT_EQ(camera.MaxFrameRate, 30);
    // The seventh argument, 25, has to end up both in the frame rate and, as 25.0, in
    // FrameRateReal. A stream made without arguments leaves FrameRateReal at 0.
    const StreamConfig stream(true, false, 1, 2, 3, 4, 25, 640, 480);
    EXPECT_EQ(stream.FrameRateReal, 25.0f);
    EXPECT_EQ(stream.Width, 640);
    EXPECT_EQ(stream.QualityKBps, 0u);
    EXPECT_EQ(StreamConfig().FrameRateReal, 0.0f);
}

TEST(VideoStreamConfigTest, ACameraWithTwoStreamsWritesTheOlderFormBesideTheList) {
    CameraStream record;
    record.CameraStreamConfig = {streamOf(mainStream), streamOf(subStream)};
    record.MultiViewCellWidth = 4;
    record.MultiViewCellHeight = 3;
    record.MaxEncodePerformance = 800;
    record.MaxEncodePerformanceEx = 900;
    record.MaxFrameRate = 60;
    // The five numbers follow the order of the fields set above: cell width, cell height, the two
    // performance values and the frame rate. The last argument is -1 where no older form is
    // expected, as in the single-stream case below.
    const Fill expected = cameraStreamItems({mainStream, subStream}, {4, 3, 800, 900, 60}, 1);
    const auto make = [] { return std::make_unique<CameraStream>(); };
    expectStoredForms(record, expected, make);
    expectDamageSurvived(binaryOf(record), make);
    for (bool xml : {false, true}) {
        CameraStream read;
        // The expected items hold both layouts, yet two streams come back rather than four: the
        // list is taken and the older form beside it adds nothing.
        readFrom(xml, expected, read);
        ASSERT_EQ(read.CameraStreamConfig.size(), 2u);
        expectStream(read.CameraStreamConfig[0], mainStream);
        expectStream(read.CameraStreamConfig[1], subStream);
        EXPECT_EQ(read.MaxFrameRate, 60);
    }
    // One stream: no older form.
    CameraStream single;
    single.CameraStreamConfig = {streamOf(mainStream)};
    expectForms(single, cameraStreamItems({mainStream}, {0, 0, 0, 0, 30}, -1));
}

TEST(VideoStreamConfigTest, TheStreamTypeOfTheOlderForm) {
    struct Case {
        bool firstUse, firstRecords, secondUse, secondRecords;
        uint8_t type;
    };
    // In these rows the type is 2 whenever the second stream is unused. It is 1 only when both are
    // used, the first records and the second does not. What remains gives 0, including both
    // recording, and a first stream that records without being used.
    const Case cases[] = {
        {true, true, false, false, 2},  {true, false, true, false, 0}, {true, true, true, false, 1},
        {true, true, true, true, 0},    {false, true, true, false, 0}, {true, false, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.firstUse << c.firstRecords << c.secondUse << c.secondRecords);
        Stream first = mainStream, second = subStream;
        first.use = c.firstUse;
        first.record = c.firstRecords;
        second.use = c.secondUse;
        second.record = c.secondRecords;
        CameraStream record;
        record.CameraStreamConfig = {streamOf(first), streamOf(second)};
        // Calling archiveLegacy alone keeps the list and the other camera items out of the
        // comparison, so a difference here can only come from the older form.
        EXPECT_EQ(binaryOf([&](Q7Archive& a) { record.archiveLegacy(a); }), binaryOf(legacyItems(c.type, first, second)));
    }
}

TEST(VideoStreamConfigTest, TheOlderFormIsReadWhereTheListIsAbsent) {
    // Read over a record that held values of its own.
    const auto held = [] {
        CameraStream record;
        // Three streams, one more than the older form can give, so that a read which appended to
        // the list or only overwrote its front would show in the size.
        record.CameraStreamConfig = {streamOf(mainStream), streamOf(subStream), streamOf(mainStream)};
        record.MultiViewCellWidth = 7;
        record.MaxFrameRate = 15;
        return record;
    };
    struct Case {
        const char* what;
        Fill stored;
        std::vector<Stream> streams;
    };
    const auto legacy = [](uint8_t type, const Stream& a, const Stream& b) { return legacyItems(type, a, b); };
    Stream first = mainStream, second = subStream;
    // The older form carries compression, resolution, quality, bit rate and frame rate. The last
    // three fields are expected as zero, and the flags come from the stream type instead of the
    // stored stream.
    const auto plain = [](const Stream& s, bool use, bool record) {
        Stream p{use, record, s.compression, s.resolution, s.quality, s.bitrate, s.frameRate, 0, 0, 0};
        return p;
    };
    // Type 0 reads as both streams used with the second recording, type 1 as both used with the
    // first recording, type 2 as the first alone used and recording, and the unknown type 9 as
    // neither. The flags need not survive a round trip: two used streams that both record are
    // written as type 0, which reads back with only the second recording.
    const Case cases[] = {
        {"type 0", legacy(0, first, second), {plain(first, true, false), plain(second, true, true)}},
        {"type 1", legacy(1, first, second), {plain(first, true, true), plain(second, true, false)}},
        {"type 2", legacy(2, first, second), {plain(first, true, true), plain(second, false, false)}},
        {"type 9", legacy(9, first, second), {plain(first, false, false), plain(second, false, false)}},
        {"type 2 without secondary items",
         [&](Q7Archive& a) {
             // Only the primary items follow this type. The second stream is then expected with
             // the first one's values but both flags off, so missing secondary items fall back to
             // the primary ones.
             a.write<uint8_t>(1, 2, u"StreamType");
             legacyStreamItems(a, 2, u"Primary", first);
         },
         {plain(first, true, true), plain(first, false, false)}},
        {"only the stream type: two zero streams, both used", [](Q7Archive& a) { a.write<uint8_t>(1, 0, u"StreamType"); },
         {plain({}, true, false), plain({}, true, true)}},
        {"only a secondary item", [](Q7Archive& a) { a.write<uint8_t>(9, 4, u"SecondaryStreamQuality"); },
         {plain({}, true, false), plain({0, 0, 0, 0, 4, 0, 0, 0, 0, 0}, true, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            CameraStream read = held();
            readFrom(xml, c.stored, read);
            // The size is asserted first because the loop below indexes both lists.
            ASSERT_EQ(read.CameraStreamConfig.size(), c.streams.size());
            for (size_t i = 0; i < c.streams.size(); ++i) expectStream(read.CameraStreamConfig[i], c.streams[i]);
            // Items 13 to 17 are not read with the older form.
            EXPECT_EQ(read.MultiViewCellWidth, 7u);
            EXPECT_EQ(read.MaxFrameRate, 15);
        }
    }
    // A record stored without streams has neither the list nor the older items in a binary
    // archive: it reads back without streams, not as two streams made up from nothing.
    CameraStream empty;
    empty.MaxFrameRate = 12;
    for (bool xml : {false, true}) {
        CameraStream read;
        readFrom(xml, [&](Q7Archive& a) { empty.archive(a); }, read);
        EXPECT_TRUE(read.CameraStreamConfig.empty());
        EXPECT_EQ(read.MaxFrameRate, 12);
        // Nothing stored at all: the held streams stay and the limits are read as absent.
        CameraStream kept = held();
        readFrom(xml, [](Q7Archive&) {}, kept);
        EXPECT_EQ(kept.CameraStreamConfig.size(), 3u);
        EXPECT_EQ(kept.MaxFrameRate, 15);
    }
    // A fresh record keeps its 30 frames per second.
    CameraStream fresh;
    readBinary(binaryOf(legacy(2, first, second)), fresh);
    EXPECT_EQ(fresh.MaxFrameRate, 30);
    EXPECT_EQ(fresh.CameraStreamConfig.size(), 2u);
}

TEST(VideoStreamConfigTest, AStreamWithoutItsExactFrameRateTakesTheFrameRate) {
    for (bool xml : {false, true}) {
        StreamConfig read;
        // A held exact rate must not outlive a stored plain one: 7.5 has to give way to 25.
        read.FrameRateReal = 7.5f;
        readFrom(xml, [](Q7Archive& a) { a.write<uint8_t>(7, 25, u"FrameRate"); }, read);
        EXPECT_EQ(read.FrameRateReal, 25.0f);
        // Read last: an exact rate stored before the frame rate still wins.
        StreamConfig exact;
        readFrom(xml, [](Q7Archive& a) {
            a.write<float>(18, 29.97f, u"FrameRateReal");
            a.write<uint8_t>(7, 30, u"FrameRate");
        }, exact);
        EXPECT_EQ(exact.FrameRateReal, 29.97f);
        EXPECT_EQ(exact.FrameRate, 30);
        // Without either, the held frame rate.
        StreamConfig none;
        // FrameRateReal starts at 0 here, so the 12.0 expected below can only come from the held
        // frame rate.
        none.FrameRate = 12;
        readFrom(xml, [](Q7Archive&) {}, none);
        EXPECT_EQ(none.FrameRateReal, 12.0f);
    }
}

TEST(VideoStreamConfigTest, StreamingListsAndTheirTotal) {
    VideoConfigStreaming record;
    // The first camera stays without streams, so the list must also keep a camera that has nothing
    // to show in its own stream list.
    record.CameraStream.resize(2);
    record.CameraStream[1].CameraStreamConfig = {streamOf(subStream)};
    record.MaxEncodePerformanceTotal = 4000;
    const Fill expected = streamingItems({cameraStreamItems({}, {0, 0, 0, 0, 30}, -1),
                                          cameraStreamItems({subStream}, {0, 0, 0, 0, 30}, -1)},
                                         4000);
    expectStoredForms(record, expected, [] { return std::make_unique<VideoConfigStreaming>(); });
    for (bool xml : {false, true}) {
        VideoConfigStreaming read;
        // The two members treat absence differently: the total falls back to 0 instead of keeping
        // this 9, while the camera list keeps the one entry it was made with.
        read.MaxEncodePerformanceTotal = 9;
        readFrom(xml, [](Q7Archive&) {}, read);
        EXPECT_EQ(read.MaxEncodePerformanceTotal, 0u);
        EXPECT_EQ(read.CameraStream.size(), 1u);
    }
    // Ten million cameras declared in a few bytes are refused before anything is sized.
    const Fill claims = [](Q7Archive& a) {
        // Only the count of the list is written, with no camera behind it.
        a.createGroup(1);
        a.pathInto(1);
        a.write<uint32_t>(1, 10000000u);
        a.pathOut();
    };
    VideoConfigStreaming read;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claims), read); }), Q7Archive::Corrupt);
    // The list still has its single default camera, which shows that the count was turned down
    // before the list was resized.
    EXPECT_EQ(read.CameraStream.size(), 1u);
}

}  // namespace
}  // namespace Morv::testing
