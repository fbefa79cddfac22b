/*
 * Checks the record that gathers the twenty event sub-categories, and above all how its list of
 * sub-category numbers decides what is stored and read. memberForms describes the stored form of
 * each member, and fullRecord() builds a record with the same values; the two must agree.
 * eventConfigForm() joins chosen member forms into the form of a whole record, which the tests
 * compare with what a record stores or read into a new one. A record has to be given its list
 * through subCategories before it stores or reads any member.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EventConfigTestSupport.h"
#include "Q7Setup/EventConfig.h"

namespace Morv::testing {
namespace {

// The item name of each sub-category.
const std::map<uint8_t, const char16_t*> memberNames{
    {1, u"AlarmIn"},        {2, u"Motion"},          {3, u"VideoLoss"},         {4, u"VideoBlind"},
    {5, u"TextIn"},         {6, u"System"},          {7, u"Audio"},             {8, u"Tripzone"},
    {9, u"Tampering"},      {10, u"NotificationSchedule"}, {11, u"FaceDetection"}, {12, u"NetworkFailover"},
    {13, u"VALoss"},        {14, u"PIR"},            {15, u"AutoTracking"},     {16, u"LineCrossing"},
    {17, u"Loitering"},     {18, u"ObjectDetection"}, {19, u"ThirdPartyNotification"}, {20, u"Intrusion"},
};

// Writes four consecutive keys: with first 1, the image sizes go to 1 and 2 and the grid sizes to
// 3 and 4. The grid sizes are fixed at 0, so this only suits records whose grid is left unset.
void gridSizes(Q7Archive& a, uint8_t first, uint16_t imageX, uint16_t imageY) {
    a.write<uint16_t>(first, imageX, u"ImageSizeX");
    a.write<uint16_t>(static_cast<uint8_t>(first + 1), imageY, u"ImageSizeY");
    a.write<uint16_t>(static_cast<uint8_t>(first + 2), 0, u"GridSizeX");
    a.write<uint16_t>(static_cast<uint8_t>(first + 3), 0, u"GridSizeY");
}

// The System values of fullRecord(): CheckSystemAlive at 24, DiskAlmostFullPercent 85 at 10, the
// day action at 31, one interval and one window. Items not named here are expected at their
// defaults. It must stay above memberForms, which passes it to systemRecord() while being
// initialised.
const SystemValues systemValues{{{24, 1}, {10, 85}}, {{31, alarmAction}}, {60}, {{2, 0, 86399, 10}}};
// IgnoreInterval 15 and an ignore time in use from 0 to 3600, as fullRecord() sets them on
// LineCrossing.condition.
const Condition lineCondition{15, true, 0, 3600};

// The stored form of each member of the record that fullRecord() builds.
const std::map<uint8_t, Fill> memberForms{
    {1, [](Q7Archive& a) {
         list(a, 1, u"AlarmInItem", {});
         a.write<int8_t>(2, -1, u"PanicRecordAlarmIn");
         a.write<float>(3, 0.0f, u"NetworkLossIgnoreTime");
     }},
    {2, [](Q7Archive& a) {
         gridSizes(a, 1, 704, 480);
         list(a, 9, u"MotionItem", {});
     }},
    {3, [](Q7Archive& a) {
         list(a, 1, u"VideoLossItem", {});
         a.write<bool>(2, false, u"UseIgnoringTime");
         a.write<uint32_t>(3, 0u, u"IgnoreTimeBegin");
         a.write<uint32_t>(4, 0u, u"IgnoreTimeEnd");
         a.write<uint16_t>(5, 0, u"Obscuration");
     }},
    {4, [](Q7Archive& a) {
         list(a, 1, u"VideoBlindItem", {});
         a.write<bool>(2, false, u"UseIgnoreTime");
         a.write<uint32_t>(3, 0u, u"IgnoreTimeBegin");
         a.write<uint32_t>(4, 0u, u"IgnoreTimeEnd");
     }},
    {5, [](Q7Archive& a) { list(a, 1, u"TextIn", {}); }},
    {6, systemRecord(systemValues)},
    // One audio source: the list, and its items beside it. (Without items the record's binary
    // form would read back as one default source.)
    {7, [](Q7Archive& a) {
         // Used twice below: as the only element of the list at 200, and again directly in the
         // audio group, where its keys 1 to 8 stand beside that list.
         const Fill source = [](Q7Archive& i) {
             i.write<bool>(1, true, u"Use");
             i.write<uint8_t>(2, 1, u"Sensitivity");
             i.write<float>(3, 0.0f, u"ActivationTime");
             i.write<bool>(4, false, u"UseIgnoreTime");
             i.write<uint32_t>(5, 0u, u"IgnoreTimeBegin");
             i.write<uint32_t>(6, 0u, u"IgnoreTimeEnd");
             i.write<uint8_t>(7, 0, u"IgnoreInterval");
             i.writeObject(8, Items(actionItems(Action{})), u"Action");
         };
         list(a, 200, u"AudioItem", {source});
         source(a);
     }},
    {8, [](Q7Archive& a) {
         a.write<uint16_t>(5, 0, u"GridSizeX");
         a.write<uint16_t>(6, 0, u"GridSizeY");
         list(a, 4, u"TripZoneItem", {});
     }},
    {9, [](Q7Archive& a) { list(a, 1, u"TamperingItem", {}); }},
    {10, notificationScheduleRecord({scheduleItem({alarmAction, {2}, 0, 0, 86400})})},
    {11, [](Q7Archive& a) {
         gridSizes(a, 1, 0, 0);
         // The keys do not ascend here: 6 comes before 5, and 10 and 11 come before 7. Keep this
         // order, since the record's own output is compared with this form.
         a.write<int32_t>(6, -1, u"IgnoreInterval");
         a.write<bool>(5, false, u"UseIgnoreTime");
         a.write<uint32_t>(10, 0u, u"IgnoreTimeBegin");
         a.write<uint32_t>(11, 0u, u"IgnoreTimeEnd");
         a.write<uint32_t>(7, 0u, u"DayTimeBegin");
         a.write<uint32_t>(8, 0u, u"DayTimeEnd");
         list(a, 9, u"FaceDetectionItem", {});
         a.writeObject(12, Items(engineItems(0, 0)), u"VAEngine");
     }},
    {12, [](Q7Archive& a) { list(a, 1, u"Item", {}); }},
    {13, [](Q7Archive&) {}},
    {14, [](Q7Archive& a) {
         a.write<bool>(1, false, u"UseIgnoreTime");
         a.write<uint32_t>(2, 0u, u"IgnoreTimeBegin");
         a.write<uint32_t>(3, 0u, u"IgnoreTimeEnd");
         // The only value in this group that differs from a new record; fullRecord() sets the same
         // 7.
         a.write<int32_t>(4, 7, u"IgnoreInterval");
         list(a, 5, u"PIRItem", {});
     }},
    {15, [](Q7Archive& a) { gridSizes(a, 1, 0, 0); }},
    {16, lineCrossingRecord(lineCondition, {crossingItem({true, {Line{}}, {}, 2})})},
    {17, loiteringRecord(Condition{}, 22, 15, {})},
    {18, objectDetectionRecord(Condition{}, 0, 0, {}, 55, 45)},
    {19, thirdPartyRecord({perCameraItems({3}, {targetItems({1, {Q7String(u"10.1.1.1")}, {80}})})})},
    {20, intrusionRecord({-1, true, 0, 0}, {intrusionItem({true, 1, {intrusionZone({u"Gate"}, 1)}, {}})})},
};

// A record whose members differ from their defaults where memberForms says so.
std::unique_ptr<EventConfig> fullRecord() {
    // Each value set below has its counterpart in memberForms or in the constants used there.
    // Changing one side alone makes the comparisons fail.
    auto r = std::make_unique<EventConfig>();
    r->Motion.ImageSizeX = 704;
    r->Motion.ImageSizeY = 480;
    r->System.CheckSystemAlive = true;
    r->System.DiskAlmostFullPercent = 85;
    r->System.DayAction = actionOf(alarmAction);
    r->System.AlarmInCheckInterval = {60};
    // The window's BeginTime is not set below, and systemValues expects it to be 0.
    r->System.RecordCheckSchedule.resize(1);
    r->System.RecordCheckSchedule[0].Day = 2;
    r->System.RecordCheckSchedule[0].EndTime = 86399;
    r->System.RecordCheckSchedule[0].Interval = 10;
    r->NotificationSchedule.items.resize(1);
    r->NotificationSchedule.items[0].Action = actionOf(alarmAction);
    r->NotificationSchedule.items[0].AudioAlarmForCamera = {2};
    // Set explicitly although it is 0, because a new schedule item starts with Day 255.
    r->NotificationSchedule.items[0].Day = 0;
    r->NotificationSchedule.items[0].End = 86400;
    r->Audio.items.resize(1);
    r->Audio.items[0].Use = true;
    r->PIR.IgnoreInterval = 7;
    r->LineCrossing.condition.IgnoreInterval = 15;
    r->LineCrossing.condition.UseIgnoreTime = true;
    r->LineCrossing.condition.IgnoreTimeEnd = 3600;
    r->LineCrossing.items.resize(1);
    r->LineCrossing.items[0].Use = true;
    r->LineCrossing.items[0].Sensitivity = 2;
    r->LineCrossing.items[0].lines.resize(1);
    r->Loitering.GridSizeX = 22;
    r->Loitering.GridSizeY = 15;
    r->ObjectDetection.VAEngine.SensitivityDay = 55;
    r->ObjectDetection.VAEngine.SensitivityNight = 45;
    r->ThirdPartyNotification.items.resize(1);
    // The first items[3] creates the map entry for number 3; the next two lines fill in that same
    // entry.
    r->ThirdPartyNotification.items[0].items[3].type = 1;
    r->ThirdPartyNotification.items[0].items[3].IPList = {Q7String(u"10.1.1.1")};
    r->ThirdPartyNotification.items[0].items[3].PortList = {80};
    r->Intrusion.condition.UseIgnoreTime = true;
    r->Intrusion.items.resize(1);
    r->Intrusion.items[0].Use = true;
    r->Intrusion.items[0].zones.resize(1);
    r->Intrusion.items[0].zones[0].Name = u"Gate";
    r->Intrusion.items[0].zones[0].Direction = 1;
    return r;
}

// The record's group: each listed sub-category the record knows, in list order, as an object
// at its number under its name.
Fill eventConfigForm(std::initializer_list<uint8_t> ids) {
    // The numbers are copied into a vector that the returned function owns, because the array
    // behind an initializer_list does not outlive the call that passed it.
    const std::vector<uint8_t> list(ids);
    return [list](Q7Archive& a) {
        // Numbers without a name are skipped before memberForms.at(), which would throw for them.
        // The list {2, 21, 0} therefore writes only Motion.
        for (uint8_t id : list)
            if (memberNames.count(id)) a.writeObject(id, Items(memberForms.at(id)), memberNames.at(id));
    };
}

TEST(EventConfigTest, ANewRecordIsUnboundAndStoresNothing) {
    const EventConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 2u);
    EXPECT_EQ(record.subCategories, nullptr);
    expectForms(record, [](Q7Archive&) {});
    // Unbound, nothing is read either.
    for (bool xml : {false, true}) {
        EventConfig read;
        // The stored group does hold ImageSizeX 704 and CheckSystemAlive true, so the untouched
        // defaults below show that neither member was read.
        readFrom(xml, eventConfigForm({2, 6}), read);
        EXPECT_EQ(read.Motion.ImageSizeX, 0);
        EXPECT_FALSE(read.System.CheckSystemAlive);
    }
    EXPECT_EQ(setup::createRecord<EventConfig>()->version, 2u);
}

TEST(EventConfigTest, BoundToAllTwentySubCategories) {
    // Static, because the records keep only a pointer to this list, and because the bound lambda
    // can then use it without a capture.
    static const auto all = subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    auto record = fullRecord();
    record->subCategories = &all;
    const Fill expected = eventConfigForm({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    const auto bound = [] {
        // Makes an empty record that already has its list. A plain new EventConfig would ignore
        // everything stored, and the comparisons after reading would fail.
        auto r = std::make_unique<EventConfig>();
        r->subCategories = &all;
        return r;
    };
    expectStoredForms(*record, expected, bound);
    expectDamageSurvived(binaryOf(expected), bound, 40, 60);

    for (bool xml : {false, true}) {
        auto read = bound();
        readFrom(xml, expected, *read);
        EXPECT_EQ(read->Motion.ImageSizeX, 704);
        EXPECT_EQ(read->System.DiskAlmostFullPercent, 85);
        EXPECT_EQ(read->System.DayAction.NotifyMask, alarmAction.notifyMask);
        EXPECT_EQ(read->PIR.IgnoreInterval, 7);
        EXPECT_EQ(read->Loitering.GridSizeY, 15);
        EXPECT_EQ(read->ObjectDetection.VAEngine.SensitivityNight, 45u);
        EXPECT_EQ(read->ThirdPartyNotification.items.at(0).items.at(3).PortList, (std::vector<uint16_t>{80}));
        EXPECT_EQ(read->Intrusion.items.at(0).zones.at(0).Direction, 1);
    }
}

TEST(EventConfigTest, OnlyTheBoundSubCategoriesInListOrder) {
    struct Case {
        const char* what;
        // bound is the list given to the record, stored the sub-categories expected in its output.
        // They differ only where a number has no member: {2, 21, 0} stores just 2, and 255 is
        // dropped from the analytics list.
        std::initializer_list<uint8_t> bound;
        std::initializer_list<uint8_t> stored;
    };
    const Case cases[] = {
        {"system then video loss", {6, 3}, {6, 3}},
        {"numbers outside 1 to 20 are skipped", {2, 21, 0}, {2}},
        {"backwards", {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
         {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"an empty list", {}, {}},
        {"the analytics records", {16, 17, 18, 20, 255}, {16, 17, 18, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must live as long as record and read, since both are given only its address.
        const auto ids = subCategories(c.bound);
        auto record = fullRecord();
        record->subCategories = &ids;
        const Fill expected = eventConfigForm(c.stored);
        expectForms(*record, expected);
        // Reading with the same list reads only the listed members, from the whole record's form.
        for (bool xml : {false, true}) {
            EventConfig read;
            read.subCategories = &ids;
            readFrom(xml, eventConfigForm({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}), read);
            // Tells whether this case binds a sub-category, which selects between the stored value
            // and the default in the checks below.
            const auto listed = [&](uint8_t id) {
                for (uint8_t b : c.bound)
                    if (b == id) return true;
                return false;
            };
            // With {6, 3}, for example, ImageSizeX stays 0 and CheckSystemAlive becomes true,
            // although the stored form holds values for both.
            EXPECT_EQ(read.Motion.ImageSizeX, listed(2) ? 704 : 0);
            EXPECT_EQ(read.System.CheckSystemAlive, listed(6));
            EXPECT_EQ(read.PIR.IgnoreInterval, listed(14) ? 7 : 0);
            EXPECT_EQ(read.LineCrossing.items.size(), listed(16) ? 1u : 0u);
            EXPECT_EQ(read.Loitering.GridSizeX, listed(17) ? 22 : 0);
            EXPECT_EQ(read.ThirdPartyNotification.items.size(), listed(19) ? 1u : 0u);
            EXPECT_EQ(read.Intrusion.items.size(), listed(20) ? 1u : 0u);
            // Storing the record again with the same list must give the same bytes. This also
            // covers the members without a check of their own above, and the order in which they
            // are written.
            EXPECT_EQ(binaryOf(read), binaryOf(expected));
        }
    }
}

TEST(EventConfigTest, MembersAreFoundByKey) {
    const auto motionOnly = subCategories({2});
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        // A group without key 2 leaves the motion record as it was.
        EventConfig read;
        read.subCategories = &motionOnly;
        // A value that no stored form here contains, so it shows whether the motion record was
        // left alone or overwritten.
        read.Motion.GridSizeX = 9;
        readFrom(xml, eventConfigForm({6}), read);
        EXPECT_EQ(read.Motion.GridSizeX, 9);
        // Stored under another name, key 2 still reads into the motion record.
        readFrom(xml, [](Q7Archive& a) { a.writeObject(2, Items(memberForms.at(2)), u"Movement"); }, read);
        EXPECT_EQ(read.Motion.ImageSizeX, 704);
        // The stored motion form carries a GridSizeX of 0, written by gridSizes(), so the preset 9
        // must be gone. That shows the member was found by its key despite the other name.
        EXPECT_EQ(read.Motion.GridSizeX, 0);
    }
}

}  // namespace
}  // namespace Morv::testing
