/*
 * Checks the stored form of the OnvifConfig record in the binary and XML archives, and what a
 * reader makes of whole, partial and damaged data. The Fill builders write the expected items by
 * hand into an archive, while fullRecord sets the same values on a record; the two descriptions
 * must agree, so a changed value or key belongs in both. Tests compare the two outputs, then read
 * hand-written items back into records that often already hold values, which shows what a read
 * replaces and what it keeps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/OnvifConfig.h"

namespace Morv::testing {
namespace {

using ProfileItem = OnvifConfig::Profile::ProfileItem;
using VideoItem = OnvifConfig::VideoCapability::VideoCapabilityItem;
using AudioItem = OnvifConfig::AudioCapability::AudioCapabilityItem;
using VideoEncoderItem = OnvifConfig::VideoEncoder::VideoEncoderItem;
using AudioEncoderItem = OnvifConfig::AudioEncoder::AudioEncoderItem;
using ProfileSection = class OnvifConfig::Profile;
using AudioCapabilitySection = class OnvifConfig::AudioCapability;
using VideoEncoderSection = class OnvifConfig::VideoEncoder;

Fill profileItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Changed");
        a.writeObject(2, Q7String(u"Main"), u"Name");
        a.writeObject(3, Q7String(u"prof0"), u"Token");
        // Key 5 goes in ahead of key 4: the items are not written in key order.
        a.writeObject(5, Q7String(u"audio0"), u"AudioToken");
        a.writeObject(4, Q7String(u"video0"), u"VideoToken");
        a.writeObject(6, Q7String(u"out0"), u"AudioOutputToken");
        a.writeObject(7, Q7String(u"dec0"), u"AudioDecoderToken");
    };
}

// Resolutions are stored as two arrays, so {1920, 1280} with {1080, 720} stands for 1920x1080 and
// 1280x720. Only widths is tested for being empty, so a caller passes both lists filled or both
// empty; empty ones leave out keys 2 and 3 altogether.
Fill videoCapabilityItems(std::vector<uint16_t> widths, std::vector<uint16_t> heights) {
    // Captures by copy, because the lambda runs after the parameters of this function are gone.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, 2, u"Codec");
        if (!widths.empty()) {
            numbers<uint16_t>(a, 2, u"Width", widths);
            numbers<uint16_t>(a, 3, u"Height", heights);
        }
        a.write<uint8_t>(4, 1, u"QualityMin");
        a.write<uint8_t>(5, 100, u"QualityMax");
        a.write<uint8_t>(6, 1, u"IpsMin");
        a.write<uint8_t>(7, 30, u"IpsMax");
    };
}

// Unlike the width and height pair, these arrays are independent and may differ in length:
// fullItems stores two sample rates beside one bit rate. Neither is left out when empty.
Fill audioCapabilityItems(std::vector<uint16_t> rates, std::vector<uint16_t> bitRates) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, 3, u"Codec");
        numbers<uint16_t>(a, 2, u"SampleRate", rates);
        numbers<uint16_t>(a, 3, u"BitRate", bitRates);
    };
}

Fill videoEncoderItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Changed");
        a.writeObject(2, Q7String(u"venc"), u"Token");
        a.write<uint16_t>(3, 1920, u"Width");
        a.write<uint16_t>(4, 1080, u"Height");
        a.write<uint8_t>(5, 2, u"Codec");
        a.write<uint8_t>(6, 70, u"Quality");
        a.write<uint8_t>(7, 25, u"Ips");
    };
}

Fill audioEncoderItems() {
    return [](Q7Archive& a) {
        // fullRecord never sets Changed on its audio encoder, so this false also stands for the
        // default of that field.
        a.write<bool>(1, false, u"Changed");
        a.writeObject(2, Q7String(u"aenc"), u"Token");
        a.write<uint8_t>(3, 1, u"Codec");
        a.write<uint16_t>(4, 8000, u"SampleRate");
        a.write<uint16_t>(5, 64, u"BitRate");
    };
}

// The fixed values repeat those in videoCapabilityItems (codec 2, quality 1 to 100, rate 1 to 30),
// so the two can be compared for any list of resolutions.
VideoItem videoCapability(std::vector<OnvifResolution> resolutions) {
    VideoItem v;
    v.Codec = 2;
    v.Resolutions = resolutions;
    v.QualityMin = 1;
    v.QualityMax = 100;
    v.IpsMin = 1;
    v.IpsMax = 30;
    return v;
}

OnvifConfig fullRecord() {
    OnvifConfig r;
    ProfileItem p;
    p.Changed = true;
    p.Name = u"Main";
    p.Token = u"prof0";
    p.VideoToken = u"video0";
    p.AudioToken = u"audio0";
    p.AudioOutputToken = u"out0";
    p.AudioDecoderToken = u"dec0";
    r.Profile.Item = {p};
    // The second capability has no resolutions, which puts an item without the Width and Height
    // arrays right after one that has them.
    r.VideoCapability.Item = {videoCapability({{1920, 1080}, {1280, 720}}), videoCapability({})};
    AudioItem audio;
    audio.Codec = 3;
    audio.SampleRate = {8000, 16000};
    audio.BitRate = {64};
    r.AudioCapability.Item = {audio};
    VideoEncoderItem venc;
    venc.Changed = true;
    venc.Token = u"venc";
    venc.Width = 1920;
    venc.Height = 1080;
    venc.Codec = 2;
    venc.Quality = 70;
    venc.Ips = 25;
    r.VideoEncoder.Item = {venc};
    AudioEncoderItem aenc;
    aenc.Token = u"aenc";
    aenc.Codec = 1;
    aenc.SampleRate = 8000;
    aenc.BitRate = 64;
    r.AudioEncoder.Item = {aenc};
    return r;
}

// The items expected for fullRecord. Each section is an object under its own key, 1 to 5, and
// holds its entries in a list named "Item" under key 1.
const Fill fullItems = [](Q7Archive& a) {
    object(a, 1, u"Profile", [](Q7Archive& s) { list(s, 1, u"Item", {profileItems()}); });
    object(a, 2, u"VideoCapability", [](Q7Archive& s) {
        list(s, 1, u"Item", {videoCapabilityItems({1920, 1280}, {1080, 720}), videoCapabilityItems({}, {})});
    });
    object(a, 3, u"AudioCapability",
           [](Q7Archive& s) { list(s, 1, u"Item", {audioCapabilityItems({8000, 16000}, {64})}); });
    object(a, 4, u"VideoEncoder", [](Q7Archive& s) { list(s, 1, u"Item", {videoEncoderItems()}); });
    object(a, 5, u"AudioEncoder", [](Q7Archive& s) { list(s, 1, u"Item", {audioEncoderItems()}); });
};

TEST(OnvifConfigTest, FullRecordStoredFormsAndReadBack) {
    const OnvifConfig record = fullRecord();
    EXPECT_EQ(record.version, 1u);
    expectStoredForms(record, fullItems, [] { return std::make_unique<OnvifConfig>(); });
    for (bool xml : {false, true}) {
        OnvifConfig read;
        readFrom(xml, fullItems, read);
        ASSERT_EQ(read.VideoCapability.Item.size(), 2u);
        EXPECT_EQ(read.VideoCapability.Item[0].Resolutions,
                  (std::vector<OnvifResolution>{{1920, 1080}, {1280, 720}}));
        EXPECT_EQ(read.Profile.Item[0].AudioToken.str(), u"audio0");
        EXPECT_EQ(read.AudioCapability.Item[0].SampleRate, (std::vector<uint16_t>{8000, 16000}));
    }
}

// The bound sub-category list has no influence on this record: with no list, an empty one, or one
// naming 2 and 9, all five sections are written in key order. OnvifSetup differs, as it follows
// its list.
TEST(OnvifConfigTest, AllFivePartsWhateverTheBoundList) {
    OnvifConfig record;
    const Fill emptySections = [](Q7Archive& a) {
        // The first element spells out the pair type, from which the type of the whole list is
        // deduced; the bare braces after it could not supply one.
        for (auto [key, name] : {std::pair<uint8_t, const char16_t*>{1, u"Profile"},
                                 {2, u"VideoCapability"},
                                 {3, u"AudioCapability"},
                                 {4, u"VideoEncoder"},
                                 {5, u"AudioEncoder"}})
            object(a, key, name, [](Q7Archive& s) { list(s, 1, u"Item", {}); });
    };
    const auto none = subCategories({});
    const auto some = subCategories({2, 9});
    // The cast gives the null pointer the same type as the two addresses, which the braced list
    // needs in order to deduce its element type.
    for (const ConfigurationCategory::SubCategoryList* bound : {static_cast<decltype(&none)>(nullptr), &none, &some}) {
        record.subCategories = bound;
        EXPECT_EQ(binaryOf(record), binaryOf(emptySections));
        EXPECT_EQ(xmlOf(record), xmlOf(emptySections));
    }
    // A record with no encoders: the group with nothing inside in binary, an empty "Item" in a tree.
    EXPECT_EQ(binaryOf(VideoEncoderSection()), binaryOf([](Q7Archive&) {}));
    EXPECT_NE(xmlOf(VideoEncoderSection()).find("<ItemArray type=\"array\" key=\"1\"></ItemArray>"),
              std::string::npos);
    // Reading: an absent section keeps its items.
    for (bool xml : {false, true}) {
        OnvifConfig read = fullRecord();
        // Section 4 is present but has no list inside, while Profile is missing altogether. In
        // both cases the item set by fullRecord has to survive the read.
        readFrom(xml, [](Q7Archive& a) { object(a, 4, u"VideoEncoder", [](Q7Archive&) {}); }, read);
        EXPECT_EQ(read.VideoEncoder.Item.size(), 1u);
        EXPECT_EQ(read.Profile.Item.size(), 1u);
    }
}

// Widths and heights are paired by index, and only when both arrays are there with equal counts.
// In the other cases the list read into keeps its earlier 640x480 rather than being cleared or cut
// to the shorter array.
TEST(OnvifConfigTest, ResolutionsAreTwoParallelArrays) {
    struct Case {
        const char* what;
        std::vector<uint16_t> widths;
        std::vector<uint16_t> heights;
        std::vector<OnvifResolution> read;
    };
    const std::vector<OnvifResolution> before{{640, 480}};
    const std::vector<Case> cases = {
        {"two of each", {1920, 1280}, {1080, 720}, {{1920, 1080}, {1280, 720}}},
        {"2 widths and 3 heights", {1920, 1280}, {1080, 720, 576}, before},
        {"widths only", {1920}, {}, before},
        {"neither", {}, {}, before},
    };
    for (const Case& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            const Fill stored = [&](Q7Archive& a) {
                // An empty array is not stored at all, so "widths only" means that key 3 is
                // absent, not that it has a count of zero.
                if (!c.widths.empty()) numbers<uint16_t>(a, 2, u"Width", c.widths);
                if (!c.heights.empty()) numbers<uint16_t>(a, 3, u"Height", c.heights);
            };
            VideoItem read;
            read.Resolutions = before;
            readFrom(xml, stored, read);
            EXPECT_EQ(read.Resolutions, c.read);
        }
    }
    // Nothing when empty, in a tree too.
    EXPECT_EQ(xmlOf(videoCapability({})), xmlOf(videoCapabilityItems({}, {})));
    EXPECT_EQ(xmlOf(videoCapability({})).find("Width"), std::string::npos);
}

// A read gives the list the stored size, here from three items down to one, but does not reset the
// item that stays. Its SampleRate, absent from the stored item, keeps 44100, while BitRate goes
// from one value to the three stored.
TEST(OnvifConfigTest, ListsAndArraysReadBySize) {
    const Fill stored = [](Q7Archive& a) {
        list(a, 1, u"Item", {[](Q7Archive& i) { numbers<uint16_t>(i, 3, u"BitRate", {32, 64, 128}); }});
    };
    for (bool xml : {false, true}) {
        AudioCapabilitySection read;
        read.Item.resize(3);
        read.Item[0].SampleRate = {44100};
        read.Item[0].BitRate = {1};
        readFrom(xml, stored, read);
        ASSERT_EQ(read.Item.size(), 1u);
        EXPECT_EQ(read.Item[0].SampleRate, (std::vector<uint16_t>{44100}));
        EXPECT_EQ(read.Item[0].BitRate, (std::vector<uint16_t>{32, 64, 128}));
    }
}

TEST(OnvifConfigTest, DamagedItemsRaiseTheArchiveFailure) {
    const Fill hugeWidths = [](Q7Archive& a) {
        for (uint8_t key : {2, 3}) {
            a.createGroup(key);
            a.pathInto(key);
            // Builds an array by hand: item 1 is the count, item 2 the data. The count claims
            // 4,000,000,000 values of two bytes, or 8,000,000,000 bytes, which is more than 32
            // bits can express, while two bytes follow.
            a.write<uint32_t>(1, 4000000000u);
            const uint8_t few[2] = {1, 2};
            a.writeBinary(2, few, 2);
            a.pathOut();
        }
    };
    VideoItem read;
    EXPECT_THROW(readBinary(binaryOf(hugeWidths), read), Q7Exception);
    // The failure has to come before the list is touched.
    EXPECT_TRUE(read.Resolutions.empty());
    const Fill hugeList = [](Q7Archive& a) {
        a.createGroup(1);
        a.pathInto(1);
        // A list that claims 300,000 entries and holds none; the read must fail without leaving
        // default items behind.
        a.write<uint32_t>(1, 300000u);
        a.pathOut();
    };
    ProfileSection profile;
    EXPECT_THROW(readBinary(binaryOf(hugeList), profile), Q7Exception);
    EXPECT_TRUE(profile.Item.empty());
}

TEST(OnvifConfigTest, DamagedFormsFailOnlyWithTheArchiveFailure) {
    expectDamageSurvived(binaryOf(fullRecord()), [] { return std::make_unique<OnvifConfig>(); });
}

}  // namespace
}  // namespace Morv::testing
