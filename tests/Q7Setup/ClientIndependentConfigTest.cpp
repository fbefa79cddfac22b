/*
 * Checks how a record holding a list of per-channel picture settings is written to and read from
 * an archive, in binary and in XML. Plain arrays of nine numbers are the common currency: small
 * helpers turn them into channels, back into arrays, or into functions that write the expected
 * items by hand. Those functions nest, channel inside list inside record, so a test can compare
 * the class's own output with them or feed them to a reader. Reading channels through the whole
 * record also depends on a list of bound subcategories, which the record only points to.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "EventRecordTestSupport.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Setup/ClientIndependentConfig.h"
#include "Q7Setup/VideoConfig.h"

namespace Morv::testing {
namespace {

using Channel = ClientIndependentVideoConfig::ChannelConfig;
// Day mode, sharpness, brightness, saturation, gamma; night mode, sharpness, brightness, gamma.
using Values = std::array<uint8_t, 9>;

// Position i here, in cameraMembers, in channelNames and in Values means the same setting, and its
// archive key is i + 1. Reordering one table alone would pair values with the wrong member or
// name.
constexpr uint8_t Channel::*channelMembers[] = {
    &Channel::DayVideoMode,         &Channel::DaySharpenessCompensation,   &Channel::DayBrightnessCompensation,
    &Channel::DaySaturationCompensation, &Channel::DayGammaCompensation, &Channel::NightVideoMode,
    &Channel::NightSharpenessCompensation, &Channel::NightBrightnessCompensation, &Channel::NightGammaCompensation,
};

constexpr uint8_t VideoConfigCameraInfo::*cameraMembers[] = {
    &VideoConfigCameraInfo::DayVideoMode,
    &VideoConfigCameraInfo::DaySharpenessCompensation,
    &VideoConfigCameraInfo::DayBrightnessCompensation,
    &VideoConfigCameraInfo::DaySaturationCompensation,
    &VideoConfigCameraInfo::DayGammaCompensation,
    &VideoConfigCameraInfo::NightVideoMode,
    &VideoConfigCameraInfo::NightSharpenessCompensation,
    &VideoConfigCameraInfo::NightBrightnessCompensation,
    &VideoConfigCameraInfo::NightGammaCompensation,
};

constexpr const char16_t* channelNames[] = {
    u"DayVideoMode",        u"DaySharpenessCompensation",   u"DayBrightnessCompensation",
    u"DaySaturationCompensation", u"DayGammaCompensation", u"NightVideoMode",
    u"NightSharpenessCompensation", u"NightBrightnessCompensation", u"NightGammaCompensation",
};

// What a default-constructed channel holds. It differs from what a stored channel gets for a
// missing item, which is 255.
constexpr Values newChannel{1, 2, 1, 1, 0, 1, 2, 1, 0};

Values valuesOf(const Channel& c) {
    Values v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = c.*channelMembers[i];
    return v;
}

Channel channelOf(const Values& v) {
    Channel c;
    for (size_t i = 0; i < v.size(); ++i) c.*channelMembers[i] = v[i];
    return c;
}

// Keys 1 to 9 in order; key `without` (1 to 9) left out.
Fill channelItems(const Values& v, int without = 0) {
    // The values are captured by copy because the returned function runs after this call has
    // ended. Key k takes v[k - 1], so `without` = 3 drops v[2], the day brightness; the default 0
    // matches no key and all nine are written.
    return [v, without](Q7Archive& a) {
        for (uint8_t key = 1; key <= 9; ++key)
            if (key != without) a.write<uint8_t>(key, v[key - 1], channelNames[key - 1]);
    };
}

Fill videoItems(const std::vector<Fill>& channels) {
    return [channels](Q7Archive& a) { list(a, 1, u"ChannelConfigs", channels); };
}

// Puts the list one level deeper than videoItems does: key 1 of the record is the Video object,
// and key 1 inside that is the list.
Fill recordItems(const std::vector<Fill>& channels) {
    return [channels](Q7Archive& a) { object(a, 1, u"Video", videoItems(channels)); };
}

// Within each set all nine values differ, so two swapped members show up as a mismatch. The sets
// also cover the ends of the byte range, 0 and 255, and front has no 255 that could be mistaken
// for a missing item.
const Values front{0, 3, 4, 5, 6, 2, 7, 8, 9};
const Values back{255, 254, 10, 20, 30, 40, 50, 60, 70};

std::vector<Fill> threeChannels() { return {channelItems(front), channelItems(newChannel), channelItems(back)}; }

// The record keeps the address of `bound` and no copy, so the caller's list must outlive the
// record; passing a temporary would leave a dangling pointer.
std::unique_ptr<ClientIndependentConfig> boundTo(const ConfigurationCategory::SubCategoryList& bound) {
    auto record = std::make_unique<ClientIndependentConfig>();
    record->subCategories = &bound;
    return record;
}

TEST(ClientIndependentConfigTest, ANewRecordAndANewChannel) {
    const ClientIndependentConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 1u);
    EXPECT_EQ(record.subCategories, nullptr);
    EXPECT_FALSE(record.videoRead);
    EXPECT_TRUE(record.Video.ChannelConfigs.empty());
    expectForms(record, [](Q7Archive&) {});
    EXPECT_EQ(valuesOf(Channel()), newChannel);
}

// A channel's binary form byte by byte: the archive header, the root group, then nine items
// of ten header bytes (key, type, next item's position, size) and one value byte each.
TEST(ClientIndependentConfigTest, AChannelsBinaryBytes) {
    Bytes expected = archiveHeader(Q7Archive::headerSize + Q7Archive::itemHeaderSize);
    for (uint8_t key = 1; key <= 9; ++key) {
        // The current size is where this item's header starts, so the next item lies one header
        // and one value byte further on. Key 1 starts at 30 and points to 41; key 9 is the last
        // and holds 0.
        const uint32_t next = key == 9 ? 0 : static_cast<uint32_t>(expected.size()) + Q7Archive::itemHeaderSize + 1;
        appendHeader(expected, key, Q7Archive::typeOf<uint8_t>(), next, 1);
        expected.push_back(front[key - 1]);
    }
    ASSERT_EQ(expected.size(), 20u + 10u + 9u * 11u);
    EXPECT_EQ(binaryOf(channelOf(front)), expected);
    // Ties the handwritten items to the same bytes as the class's output, so the other tests can
    // use channelItems as a reference.
    EXPECT_EQ(binaryOf(channelItems(front)), expected);
    Channel read;
    readBinary(expected, read);
    EXPECT_EQ(valuesOf(read), front);
}

TEST(ClientIndependentConfigTest, ThreeChannelsInBothForms) {
    const auto bound = subCategories({1});
    auto record = boundTo(bound);
    record->Video.ChannelConfigs = {channelOf(front), Channel(), channelOf(back)};
    // The last argument makes a fresh record bound to the same list, since without subcategory 1
    // the channels would not be read back.
    expectStoredForms(*record, recordItems(threeChannels()), [&] { return boundTo(bound); });
    for (bool xml : {false, true}) {
        auto read = boundTo(bound);
        readFrom(xml, recordItems(threeChannels()), *read);
        ASSERT_EQ(read->Video.ChannelConfigs.size(), 3u);
        EXPECT_EQ(valuesOf(read->Video.ChannelConfigs[0]), front);
        EXPECT_EQ(valuesOf(read->Video.ChannelConfigs[2]), back);
        EXPECT_TRUE(read->videoRead);
    }
}

TEST(ClientIndependentConfigTest, AValueMissingFromAStoredChannelIs255) {
    for (int without = 1; without <= 9; ++without) {
        SCOPED_TRACE(without);
        Values expected = front;
        // With `without` = 3 the expected third value turns from 4 into 255, not into the 1 of a
        // new channel.
        expected[without - 1] = 255;
        for (bool xml : {false, true}) {
            // The list is read cleared first: the old channels' values do not survive.
            ClientIndependentVideoConfig read;
            read.ChannelConfigs = {channelOf(back), channelOf(back), channelOf(back)};
            readFrom(xml, videoItems({channelItems(front, without), channelItems(back)}), read);
            ASSERT_EQ(read.ChannelConfigs.size(), 2u);
            EXPECT_EQ(valuesOf(read.ChannelConfigs[0]), expected);
            EXPECT_EQ(valuesOf(read.ChannelConfigs[1]), back);
        }
    }
}

TEST(ClientIndependentConfigTest, AnEmptyChannelList) {
    const Fill none = videoItems({});
    // In binary an empty list leaves no trace, while the XML still names its array.
    EXPECT_EQ(binaryOf(none), binaryOf([](Q7Archive&) {}));
    EXPECT_NE(xmlOf(none).find("ChannelConfigsArray"), std::string::npos) << xmlOf(none);
    for (bool xml : {false, true}) {
        ClientIndependentVideoConfig read;
        // Four channels are there beforehand, so the list ends up empty only if reading clears it,
        // even in binary where no item announces it.
        read.ChannelConfigs.resize(4);
        readFrom(xml, none, read);
        EXPECT_TRUE(read.ChannelConfigs.empty());
        expectForms(read, none);
    }
}

TEST(ClientIndependentConfigTest, VideoReadTellsWhetherKey1WasThere) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bound;
        bool stored;
        bool before;
        bool videoRead;
        size_t channels;
    };
    // Two separate rules: the flag follows the presence of key 1, while the channels also need
    // subcategory 1 to be bound. The last case shows that reading never resets a flag that was
    // already set.
    const Case cases[] = {
        {"bound and stored", {1}, true, false, true, 3},
        {"stored but an empty bound list", {}, true, false, true, 0},
        {"stored and bound to other numbers", {2, 0}, true, false, true, 0},
        {"bound but not stored", {1}, false, false, false, 0},
        {"not stored, set before", {1}, false, true, true, 0},
    };
    for (const auto& c : cases) {
        ConfigurationCategory::SubCategoryList bound;
        for (uint8_t id : c.bound) bound.push_back(std::make_shared<ConfigurationCategory::Category>(id));
        // The archive without key 1 still has an item at key 2, so it is not simply empty.
        const Fill stored = c.stored ? recordItems(threeChannels()) : Fill([](Q7Archive& a) { a.write<uint8_t>(2, 1); });
        for (bool xml : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (xml ? " in XML" : " in binary"));
            auto read = boundTo(bound);
            read->videoRead = c.before;
            readFrom(xml, stored, *read);
            EXPECT_EQ(read->videoRead, c.videoRead);
            EXPECT_EQ(read->Video.ChannelConfigs.size(), c.channels);
        }
    }
    // Without any bound list too.
    ClientIndependentConfig unbound;
    readBinary(binaryOf(recordItems(threeChannels())), unbound);
    EXPECT_TRUE(unbound.videoRead);
    EXPECT_TRUE(unbound.Video.ChannelConfigs.empty());
}

TEST(ClientIndependentConfigTest, BadInputIsTheArchivesExceptionAndSetsNoFlag) {
    struct Case {
        const char* what;
        Fill video;
        int32_t code;
    };
    const Case cases[] = {
        {"a count of 100,000 channels", claimedList(1, 100000), Q7Archive::Corrupt},
        {"a count of 4 billion channels", claimedList(1, 0xFFFFFFF0u), Q7Archive::Corrupt},
        {"a channel value of 16 bits",
         [](Q7Archive& a) { list(a, 1, u"ChannelConfigs", {[](Q7Archive& x) { x.write<uint16_t>(3, 1); }}); },
         Q7Archive::WrongType},
        {"a channel that is a number",
         [](Q7Archive& a) {
             // Builds the list by hand: a group with a count of 1 at its key 1, then a plain
             // number at key 2 where the first channel's group belongs.
             a.createGroup(1);
             a.pathInto(1);
             a.write<uint32_t>(1, 1);
             a.write<uint8_t>(2, 1);
             a.pathOut();
         },
         Q7Archive::WrongType},
        {"the list as a number", [](Q7Archive& a) { a.write<uint32_t>(1, 3); }, Q7Archive::WrongType},
    };
    const auto bound = subCategories({1});
    for (const auto& c : cases) {
        auto read = boundTo(bound);
        const Fill stored = [&](Q7Archive& a) { object(a, 1, u"Video", c.video); };
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(stored), *read); }), c.code) << c.what;
        // Key 1 is present in all these archives, yet the flag stays false, so a failed read
        // cannot pass for a completed one.
        EXPECT_FALSE(read->videoRead) << c.what;
        // One channel may already have been added when its value fails, but the list must not grow
        // to the claimed count.
        EXPECT_TRUE(read->Video.ChannelConfigs.size() <= 1) << c.what;
    }
    expectDamageSurvived(binaryOf(recordItems(threeChannels())), [&] { return boundTo(bound); }, 60, 100);
}

// The nine values are the camera settings' items 54 to 62, in the same order, under the same
// names and with the same defaults, so that the set can take a camera's values for a channel.
TEST(ClientIndependentConfigTest, AChannelTakesACamerasPictureValues) {
    VideoConfigCameraInfo camera;
    Values fromCamera{};
    for (size_t i = 0; i < fromCamera.size(); ++i) {
        // Gives 11, 22 and so on up to 99: all distinct, none equal to a default, and all within a
        // byte.
        fromCamera[i] = static_cast<uint8_t>(11 * (i + 1));
        camera.*cameraMembers[i] = fromCamera[i];
    }
    Channel channel;
    channel.assignPicture(VideoConfigCameraInfo());
    EXPECT_EQ(valuesOf(channel), newChannel);
    channel.assignPicture(camera);
    EXPECT_EQ(valuesOf(channel), fromCamera);

    // The camera's item at key 53 + n holds the channel's value at key n.
    Q7MemoryStream stream;
    load(stream, binaryOf(camera));
    Q7Archive archive;
    archive.open(stream, false);
    for (uint8_t key = 1; key <= 9; ++key) {
        uint8_t value = 0;
        // Channel key 1 maps to camera key 54 and key 9 to 62. A missing item stops the test here,
        // before the comparison.
        ASSERT_TRUE(archive.read<uint8_t>(static_cast<uint8_t>(53 + key), value));
        EXPECT_EQ(value, fromCamera[key - 1]) << int(key);
    }
}

}  // namespace
}  // namespace Morv::testing
