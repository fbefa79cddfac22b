/*
 * Checks how a recording record and its four sections are stored, read back and defended against
 * damaged archives. Fill functions describe the expected items by key, type, value and order, and
 * fullRecord builds the record that must produce exactly those items in binary and in XML. The
 * other tests read partial archives into records with preset members, which shows which members a
 * missing item leaves alone and which it resets. The record works through its bound sub-category
 * list, so each test that expects sections to be stored or read binds one first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/RecordingConfig.h"

namespace Morv::testing {
namespace {

using Setting = RecordingConfigSchedule::Setting;
using ScheduleItem = RecordingConfigSchedule::ScheduleItem;
using SimpleItem = RecordingSimpleScheduleItem;

// One recording setting as stored. The advanced schedule's event lists and the pre-event items
// both use this form, so a change of key or width here affects both.
Fill settingItems(uint8_t ips, uint8_t quality, uint8_t resolution, uint16_t dwell, uint32_t profile) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, ips, u"Ips");
        a.write<uint8_t>(2, quality, u"Quality");
        a.write<uint8_t>(3, resolution, u"Resolution");
        a.write<uint16_t>(4, dwell, u"Dwell");
        a.write<uint32_t>(5, profile, u"Profile");
    };
}

// Takes its arguments in the same order as settingItems, so equal argument lists describe the same
// setting as a record and as stored items.
Setting setting(uint8_t ips, uint8_t quality, uint8_t resolution, uint16_t dwell, uint32_t profile) {
    Setting s;
    s.Ips = ips;
    s.Quality = quality;
    s.Resolution = resolution;
    s.Dwell = dwell;
    s.Profile = profile;
    return s;
}

// Writes straight into the current group and opens none of its own. Both kinds of schedule item
// end with these three.
void dayItems(Q7Archive& a, uint8_t day, uint32_t begin, uint32_t end) {
    a.write<uint8_t>(253, day, u"Day");
    a.write<uint32_t>(254, begin, u"Begin");
    a.write<uint32_t>(255, end, u"End");
}

// The same channels are stored twice, once as 16-bit and once as 32-bit numbers. The two lists
// have to be given in the same order and length.
void channelSetItems(Q7Archive& a, std::vector<uint16_t> narrow, std::vector<int32_t> wide) {
    // An empty set writes neither array, so only its empty group remains.
    if (narrow.empty()) return;
    a.writeArray<uint16_t>(1, narrow.data(), static_cast<uint32_t>(narrow.size()), u"Uint16Channels");
    a.writeArray<int32_t>(2, wide.data(), static_cast<uint32_t>(wide.size()), u"Int32Channels");
}

// A simple item of defaults but for the day and the channels, in the written order.
Fill simpleItems(uint32_t mask, std::vector<uint16_t> narrow, std::vector<int32_t> wide, uint8_t day) {
    // The order is part of the expectation, as the binary forms are compared whole. The mask has
    // key 2 but is written after item 10, just before the channel set.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, 1, u"Mode");
        a.write<uint8_t>(3, 30, u"Ips");
        a.write<uint8_t>(4, 2, u"TimelapseQuality");
        a.write<uint8_t>(5, 1, u"TimelapseResolution");
        a.write<uint8_t>(6, 30, u"EventIps");
        a.write<uint8_t>(7, 2, u"EventQuality");
        a.write<uint8_t>(8, 1, u"EventResolution");
        a.write<uint32_t>(9, 0, u"TimelapseProfile");
        a.write<uint32_t>(10, 0, u"EventProfile");
        a.write<uint32_t>(2, mask, u"Channels");
        // The inner function copies both lists, so it does not depend on the enclosing function's
        // parameters.
        object(a, 12, u"ChannelSet", [=](Q7Archive& c) { channelSetItems(c, narrow, wide); });
        dayItems(a, day, 0, 0);
    };
}

// Neighbouring byte members get different values, 8 to 12, so two that were swapped would show.
// 300 and 65000 do not fit in one byte and so test the 16-bit width.
Fill generalItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Recycle");
        a.write<uint16_t>(2, 300, u"EventDwellTime");
        a.write<bool>(3, true, u"UseDeInterlace");
        a.write<uint16_t>(4, 30, u"AutoDeletionPeriod");
        a.write<uint16_t>(5, 65000, u"TimelapseRecordLimit");
        a.write<bool>(6, true, u"RecordAudio");
        a.write<bool>(7, true, u"UsePanicRecord");
        a.write<uint8_t>(8, 8, u"PanicRecordDuration");
        a.write<uint8_t>(9, 9, u"PanicRecordIps");
        a.write<uint8_t>(10, 10, u"PanicRecordQuality");
        a.write<uint8_t>(11, 11, u"PanicRecordResolution");
        a.write<uint8_t>(12, 12, u"Resolution");
    };
}

// Mode has key 4 but comes before the lists with keys 2 and 3, so the items do not follow key
// order.
Fill scheduleItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"ScheduleOn");
        a.write<uint8_t>(4, 2, u"Mode");
        // The lists without settings are spelled out as well: a tree holds an empty element for
        // each, while a binary archive holds nothing.
        list(a, 2, u"AdvancedScheduleItem", {[](Q7Archive& item) {
                 list(item, 1, u"TimelapseRecord", {settingItems(1, 2, 3, 4, 5), settingItems(6, 7, 8, 9, 10)});
                 list(item, 2, u"AlarmInEventRecord", {});
                 // The largest 32-bit number, which a narrower or signed handling of Profile would
                 // change.
                 list(item, 3, u"MotionEventRecord", {settingItems(11, 0, 0, 0, 0xFFFFFFFF)});
                 list(item, 4, u"VidieoLossEventRecord", {});
                 list(item, 5, u"VideoBlindEventRecord", {});
                 // 513 is 0x0201, so its two bytes differ. Swapped they would read as 258.
                 list(item, 6, u"TextInEventRecord", {settingItems(0, 0, 0, 513, 0)});
                 dayItems(item, 6, 3600, 7200);
             }});
        // Channel 3 gives the mask 1 << 3 = 8. Channel 40 has no bit in a 32-bit mask, so only the
        // channel set carries it.
        list(a, 3, u"SimpleScheduleItem", {simpleItems(8, {3, 40}, {3, 40}, 1)});
    };
}

// The second element is a default item. It is still written in full with zeros, so its place in
// the list is kept.
Fill preEventItems() {
    return [](Q7Archive& a) {
        list(a, 1, u"PreEventItem",
             {[](Q7Archive& item) {
                  item.write<bool>(1, true, u"Use");
                  object(item, 2, u"Setting", settingItems(4, 3, 2, 1, 7));
              },
              [](Q7Archive& item) {
                  item.write<bool>(1, false, u"Use");
                  object(item, 2, u"Setting", settingItems(0, 0, 0, 0, 0));
              }});
    };
}

// The keys go from 10 to 12 with no item 11. 70000 needs more than 16 bits, and the arrays include
// 255 and 65535, the largest values of their element types.
Fill sdItems() {
    return [](Q7Archive& a) {
        a.write<bool>(1, true, u"Enable");
        a.write<bool>(2, true, u"RecordAudio");
        a.write<uint32_t>(3, 5, u"PreEventDuration");
        a.write<uint32_t>(4, 70000, u"PostEventDuration");
        numbers<uint8_t>(a, 5, u"Schedule", {1, 0, 255});
        a.write<uint8_t>(6, 1, u"NormalStream");
        a.write<uint8_t>(7, 2, u"EventStream");
        a.write<uint8_t>(8, 3, u"SchedulePreference");
        a.write<uint8_t>(9, 4, u"FailoverMode");
        a.write<uint8_t>(10, 0, u"OverwriteMode");
        numbers<uint16_t>(a, 12, u"VARecordData", {7, 65535});
        a.write<uint8_t>(13, 6, u"VAMetadataRecordMode");
    };
}

// The record that matches generalItems, scheduleItems, preEventItems and sdItems value for value.
// A value changed here has to be changed there too. The sub-category list is left unbound, so a
// test has to bind one before storing the record.
RecordingConfig fullRecord() {
    RecordingConfig r;
    auto& g = r.General;
    g.Recycle = g.UseDeInterlace = g.RecordAudio = g.UsePanicRecord = true;
    g.EventDwellTime = 300;
    g.AutoDeletionPeriod = 30;
    g.TimelapseRecordLimit = 65000;
    g.PanicRecordDuration = 8;
    g.PanicRecordIps = 9;
    g.PanicRecordQuality = 10;
    g.PanicRecordResolution = 11;
    g.Resolution = 12;
    r.Schedule.ScheduleOn = true;
    r.Schedule.Mode = 2;
    ScheduleItem advanced;
    // The three lists not set here stay empty, as scheduleItems expects.
    advanced.TimelapseRecord = {setting(1, 2, 3, 4, 5), setting(6, 7, 8, 9, 10)};
    advanced.MotionEventRecord = {setting(11, 0, 0, 0, 0xFFFFFFFF)};
    advanced.TextInEventRecord = {setting(0, 0, 0, 513, 0)};
    advanced.Day = 6;
    advanced.Begin = 3600;
    advanced.End = 7200;
    r.Schedule.AdvancedScheduleItem = {advanced};
    SimpleItem simple;
    // Inserted with the higher channel first, though stored as {3, 40}: the set orders its
    // channels by itself.
    simple.ChannelSet.insert(40);
    simple.ChannelSet.insert(3);
    simple.Day = 1;
    r.Schedule.SimpleScheduleItem = {simple};
    RecordingPreEventItem first;
    first.Use = true;
    first.Setting = setting(4, 3, 2, 1, 7);
    // The second item is left at its defaults and matches the all-zero element in preEventItems.
    r.PreEvent.PreEventItem = {first, RecordingPreEventItem()};
    auto& sd = r.SdRecording;
    sd.Enable = sd.RecordAudio = true;
    sd.PreEventDuration = 5;
    sd.PostEventDuration = 70000;
    sd.Schedule = {1, 0, 255};
    sd.NormalStream = 1;
    sd.EventStream = 2;
    sd.SchedulePreference = 3;
    sd.FailoverMode = 4;
    // Zero differs from the constructed value of 1, so a read that skipped this item would be
    // noticed.
    sd.OverwriteMode = 0;
    sd.VARecordData = {7, 65535};
    sd.VAMetadataRecordMode = 6;
    return r;
}

TEST(RecordingConfigTest, DefaultsAsTheRecordStarts) {
    const RecordingConfig r;
    EXPECT_EQ(r.version, 1u);
    EXPECT_EQ(r.categoryType, 255);
    EXPECT_EQ(r.subCategories, nullptr);
    // A new record starts with 1 here, but reading an archive without this item gives 255; the
    // test of missing SD items shows that.
    EXPECT_EQ(r.SdRecording.OverwriteMode, 1);
    const SimpleItem simple;
    EXPECT_EQ(simple.Day, 255);
    EXPECT_EQ(simple.Mode, 1);
    EXPECT_EQ(simple.Ips, 30);
    EXPECT_EQ(simple.EventQuality, 2);
    EXPECT_EQ(simple.EventResolution, 1);
    EXPECT_EQ(ScheduleItem().Day, 255);
}

// The sections are bound in the order 4, 1, 3, 2 and must be stored in that order.
TEST(RecordingConfigTest, FullRecordStoredFormsAndReadBack) {
    const auto all = subCategories({4, 1, 3, 2});
    RecordingConfig record = fullRecord();
    record.subCategories = &all;
    const Fill expected = [](Q7Archive& a) {
        object(a, 4, u"SdRecording", sdItems());
        object(a, 1, u"General", generalItems());
        object(a, 3, u"PreEvent", preEventItems());
        object(a, 2, u"Schedule", scheduleItems());
    };
    // The function passed last makes the record to read into. It binds the same list, because an
    // unbound record would read nothing and could not match.
    expectStoredForms(record, expected, [&] {
        auto read = std::make_unique<RecordingConfig>();
        read->subCategories = &all;
        return read;
    });
    // Checks single members as well, so that the values themselves are compared and not just the
    // stored forms.
    for (bool xml : {false, true}) {
        RecordingConfig read;
        read.subCategories = &all;
        readFrom(xml, expected, read);
        EXPECT_EQ(read.General.Resolution, 12);
        // The sizes are asserted before indexing, so a list that was not read ends the test here
        // and not with an access past its end.
        ASSERT_EQ(read.Schedule.SimpleScheduleItem.size(), 1u);
        EXPECT_EQ(read.Schedule.SimpleScheduleItem[0].ChannelSet.toString().str(), u"{3, 40}");
        ASSERT_EQ(read.Schedule.AdvancedScheduleItem.size(), 1u);
        EXPECT_EQ(read.Schedule.AdvancedScheduleItem[0].TextInEventRecord[0].Dwell, 513);
        EXPECT_EQ(read.Schedule.AdvancedScheduleItem[0].End, 7200u);
        EXPECT_EQ(read.SdRecording.OverwriteMode, 0);
        EXPECT_EQ(read.SdRecording.VARecordData, (std::vector<uint16_t>{7, 65535}));
    }
    // Copies hold their own lists.
    RecordingConfig copy(record);
    // Clearing a list in the copy must not change what the source stores.
    copy.Schedule.AdvancedScheduleItem[0].TimelapseRecord.clear();
    EXPECT_EQ(binaryOf(record), binaryOf(expected));
}

// The list {2, 9, 4} names two real sections and the number 9, which belongs to none and is passed
// over both in writing and in reading.
TEST(RecordingConfigTest, OnlyTheBoundSectionsAreWrittenAndRead) {
    RecordingConfig record = fullRecord();
    // Unbound: an empty group.
    EXPECT_EQ(binaryOf([&](Q7Archive& a) { a.writeObject(12, record, u"RecordingConfig"); }),
              binaryOf([](Q7Archive& a) { object(a, 12, u"RecordingConfig", [](Q7Archive&) {}); }));
    const auto some = subCategories({2, 9, 4});
    record.subCategories = &some;
    const Fill expected = [](Q7Archive& a) {
        object(a, 2, u"Schedule", scheduleItems());
        object(a, 4, u"SdRecording", sdItems());
    };
    EXPECT_EQ(binaryOf(record), binaryOf(expected));
    EXPECT_EQ(xmlOf(record), xmlOf(expected));
    // All four sections are stored this time, so whatever is absent after reading was left out
    // because of the list and not because it was missing.
    const Fill everything = [](Q7Archive& a) {
        object(a, 1, u"General", generalItems());
        object(a, 2, u"Schedule", scheduleItems());
        object(a, 3, u"PreEvent", preEventItems());
        object(a, 4, u"SdRecording", sdItems());
    };
    for (bool xml : {false, true}) {
        RecordingConfig read;
        read.subCategories = &some;
        // The archive holds 300 for this member. Keeping 77 shows that the General section was not
        // read at all.
        read.General.EventDwellTime = 77;
        readFrom(xml, everything, read);
        EXPECT_EQ(read.General.EventDwellTime, 77);
        EXPECT_TRUE(read.PreEvent.PreEventItem.empty());
        EXPECT_EQ(read.SdRecording.PostEventDuration, 70000u);
        EXPECT_TRUE(read.Schedule.ScheduleOn);
        // Without a list even the stored sections are passed over, and the members keep their
        // defaults.
        RecordingConfig unbound;
        readFrom(xml, everything, unbound);
        EXPECT_FALSE(unbound.Schedule.ScheduleOn);
        EXPECT_FALSE(unbound.SdRecording.Enable);
    }
}

// Channels can be stored as a 32-bit mask, as a set, or as both. The set decides whenever its
// group is present, even when empty; the mask is used only without it.
TEST(RecordingConfigTest, ChannelsOfASimpleItem) {
    struct Case {
        const char* what;
        Fill stored;
        // Null marks the case with all 32 channels, which is checked by count and mask instead of
        // by a long text.
        const char16_t* channels;
    };
    // The mask 9 has bits 0 and 3 set, which gives the channels {0, 3}.
    const std::vector<Case> cases = {
        {"only the older mask", [](Q7Archive& a) { a.write<uint32_t>(2, 9, u"Channels"); }, u"{0, 3}"},
        {"mask with every bit", [](Q7Archive& a) { a.write<uint32_t>(2, 0xFFFFFFFF, u"Channels"); }, nullptr},
        {"the set wins over the mask",
         [](Q7Archive& a) {
             // This mask alone would give channel 0. Its absence from the result shows that the
             // two are not merged.
             a.write<uint32_t>(2, 1, u"Channels");
             object(a, 12, u"ChannelSet", [](Q7Archive& c) { channelSetItems(c, {5, 64}, {5, 64}); });
         },
         u"{5, 64}"},
        {"an empty set and a mask", 
         [](Q7Archive& a) {
             a.write<uint32_t>(2, 1, u"Channels");
             // The group exists but holds no arrays. It still counts as a stored set, so the
             // result is empty and not {0}.
             object(a, 12, u"ChannelSet", [](Q7Archive&) {});
         },
         u"{}"},
        {"neither", [](Q7Archive&) {}, u"{}"},
    };
    for (const Case& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            SimpleItem read;
            // Channel 7 is put in first. Reading has to remove it even when nothing is stored, so
            // the old channels are replaced and not added to.
            read.ChannelSet.insert(7);
            readFrom(xml, c.stored, read);
            if (c.channels) {
                EXPECT_EQ(read.ChannelSet.toString().str(), c.channels);
            } else {
                EXPECT_EQ(read.ChannelSet.count(), 32u);
                EXPECT_EQ(read.channelMask(), 0xFFFFFFFFu);
            }
        }
    }
    // Channels 3 and 40: the mask holds only the one below 32.
    SimpleItem item;
    item.ChannelSet.insert(3);
    item.ChannelSet.insert(40);
    // A negative channel has no mask bit, so the mask stays 8. It sorts before 3, and its 16-bit
    // form wraps to 65536 - 5 = 65531, while the 32-bit array keeps -5.
    item.ChannelSet.insert(-5);
    item.Day = 2;
    const Fill withSet = simpleItems(8, {static_cast<uint16_t>(-5), 3, 40}, {-5, 3, 40}, 2);
    EXPECT_EQ(binaryOf(item), binaryOf(withSet));
    EXPECT_EQ(xmlOf(item), xmlOf(withSet));
}

// Missing items do not all behave alike: OverwriteMode becomes 255, VARecordData is emptied, and
// Schedule and FailoverMode keep what they held.
TEST(RecordingConfigTest, SdRecordingMissingItems) {
    struct Case {
        const char* what;
        Fill stored;
        uint8_t overwrite;
        std::vector<uint8_t> schedule;
        std::vector<uint16_t> vaData;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [](Q7Archive&) {}, 255, {9}, {}},
        {"overwrite mode stored", [](Q7Archive& a) { a.write<uint8_t>(10, 2, u"OverwriteMode"); }, 2, {9}, {}},
        {"arrays stored",
         [](Q7Archive& a) {
             numbers<uint8_t>(a, 5, u"Schedule", {4, 5});
             numbers<uint16_t>(a, 12, u"VARecordData", {6});
         },
         255,
         {4, 5},
         {6}},
    };
    for (const Case& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            RecordingConfigSDRecording read;
            // The presets differ from both the defaults and the stored values, so a kept, a reset
            // and a read member can be told apart.
            read.Schedule = {9};
            read.VARecordData = {1, 2, 3};
            read.FailoverMode = 4;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.OverwriteMode, c.overwrite);
            EXPECT_EQ(read.Schedule, c.schedule);
            // With no array stored, the three preset numbers must be gone, unlike the 9 in
            // Schedule, which stays.
            EXPECT_EQ(read.VARecordData, c.vaData);
            EXPECT_EQ(read.FailoverMode, 4);
        }
    }
}

// The two forms treat an empty list differently, and that affects reading: the tree can say that a
// list is empty, while in binary it looks the same as one that was not stored.
TEST(RecordingConfigTest, EmptyListsAreNothingInBinaryAndEmptyElementsInATree) {
    const RecordingConfigSchedule schedule;
    const Fill expected = [](Q7Archive& a) {
        a.write<bool>(1, false, u"ScheduleOn");
        a.write<uint8_t>(4, 0, u"Mode");
        // Passing no elements makes the helper write what an empty list leaves in each form, so
        // one Fill serves both comparisons.
        list(a, 2, u"AdvancedScheduleItem", {});
        list(a, 3, u"SimpleScheduleItem", {});
    };
    EXPECT_EQ(binaryOf(schedule), binaryOf(expected));
    EXPECT_EQ(xmlOf(schedule), xmlOf(expected));
    EXPECT_NE(xmlOf(schedule).find("<AdvancedScheduleItemArray type=\"array\" key=\"2\"></AdvancedScheduleItemArray>"),
              std::string::npos);
    // Spells out the binary form without the two lists, which proves that they add nothing to it.
    EXPECT_EQ(binaryOf(schedule), binaryOf([](Q7Archive& a) {
                  a.write<bool>(1, false, u"ScheduleOn");
                  a.write<uint8_t>(4, 0, u"Mode");
              }));
    const RecordingConfigSDRecording sd;
    // Arrays of plain numbers follow the same rule as lists of items and leave an empty element
    // under their own key.
    EXPECT_NE(xmlOf(sd).find("<ScheduleArray type=\"array\" key=\"5\"></ScheduleArray>"), std::string::npos);
    EXPECT_NE(xmlOf(sd).find("<VARecordDataArray type=\"array\" key=\"12\"></VARecordDataArray>"), std::string::npos);
}

// The stored count sets the size of the list, but elements that already exist are read over and
// not built anew.
TEST(RecordingConfigTest, AStoredListReplacesTheCountAndIsReadInPlace) {
    const Fill stored = [](Q7Archive& a) {
        // Each stored element holds a single item, so the rest of its members show what was there
        // before reading.
        list(a, 3, u"SimpleScheduleItem",
             {[](Q7Archive& i) { i.write<uint8_t>(3, 10, u"Ips"); }, [](Q7Archive& i) { i.write<uint8_t>(253, 4, u"Day"); }});
    };
    for (bool xml : {false, true}) {
        RecordingConfigSchedule read;
        // Five items shrink to two. The presets 12 and 11 differ from the default of 30, so a
        // rebuilt element would be noticed.
        read.SimpleScheduleItem.resize(5);
        read.SimpleScheduleItem[0].EventIps = 12;
        read.SimpleScheduleItem[1].Ips = 11;
        readFrom(xml, stored, read);
        ASSERT_EQ(read.SimpleScheduleItem.size(), 2u);
        EXPECT_EQ(read.SimpleScheduleItem[0].Ips, 10);
        EXPECT_EQ(read.SimpleScheduleItem[0].EventIps, 12);
        EXPECT_EQ(read.SimpleScheduleItem[1].Ips, 11);
        EXPECT_EQ(read.SimpleScheduleItem[1].Day, 4);
        // A grown list gets default items.
        RecordingConfigSchedule grown;
        // Here the elements have to be created, so the members without a stored item hold 30 from
        // construction.
        readFrom(xml, stored, grown);
        ASSERT_EQ(grown.SimpleScheduleItem.size(), 2u);
        EXPECT_EQ(grown.SimpleScheduleItem[0].EventIps, 30);
        EXPECT_EQ(grown.SimpleScheduleItem[1].Ips, 30);
    }
}

// Sizes in an archive cannot be relied on. Each damaged form has to end in the archive's own
// exception and not in a huge allocation or a read past the data.
TEST(RecordingConfigTest, DamagedItemsRaiseTheArchiveFailure) {
    // A list claiming more elements than its group holds.
    const Fill claimsMore = [](Q7Archive& a) {
        // Group 1 is the pre-event list. Its count claims 4000000000 elements, while one group
        // follows.
        a.createGroup(1);
        a.pathInto(1);
        a.write<uint32_t>(1, 4000000000u);
        a.createGroup(2);
        a.pathOut();
    };
    RecordingConfigPreEvent preEvent;
    EXPECT_THROW(readBinary(binaryOf(claimsMore), preEvent), Q7Exception);
    // The list is still empty after the failure, so it was not left enlarged to the claimed count.
    EXPECT_TRUE(preEvent.PreEventItem.empty());
    // An array declaring four billion bytes in a few.
    const Fill hugeArray = [](Q7Archive& a) {
        // An array is stored as a group with its byte size as item 1 and its bytes as item 2. The
        // size here claims far more than the 3 bytes present.
        a.createGroup(5);
        a.pathInto(5);
        a.write<uint32_t>(1, 4000000000u);
        const uint8_t few[3] = {1, 2, 3};
        a.writeBinary(2, few, 3);
        a.pathOut();
    };
    RecordingConfigSDRecording sd;
    EXPECT_THROW(readBinary(binaryOf(hugeArray), sd), Q7Exception);
    // An item of another type.
    RecordingConfigGeneral general;
    // Item 2 of this section is the 16-bit EventDwellTime. Stored as 32 bits it is refused for its
    // type, even though the value 5 would fit.
    expectFailure([&] { readBinary(binaryOf([](Q7Archive& a) { a.write<uint32_t>(2, 5); }), general); },
                  Q7Archive::WrongType, u"Q7Archive::findItem()");
}

// Starts from the bytes of a full record, so that damage can fall on lists, arrays, nested groups
// and plain items.
TEST(RecordingConfigTest, DamagedFormsFailOnlyWithTheArchiveFailure) {
    // Being static, the list can be used by the function below without a capture and stays alive
    // for each record that points to it.
    static const auto all = subCategories({1, 2, 3, 4});
    RecordingConfig record = fullRecord();
    record.subCategories = &all;
    expectDamageSurvived(binaryOf(record), [] {
        auto read = std::make_unique<RecordingConfig>();
        // Binding all four sections makes the read reach the whole archive. An unbound record
        // would pass over the sections and any damage inside them.
        read->subCategories = &all;
        return read;
    });
}

}  // namespace
}  // namespace Morv::testing
