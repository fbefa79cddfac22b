/*
 * Checks how the system, notification schedule and third-party notification records are stored and
 * read, in binary and in XML. The storing tests build a record in code and its expected stored
 * form beside it as a Fill, compare the two, then read the Fill back and look at single members. A
 * Fill is a function that writes items to a Q7Archive, so one description serves both forms. Other
 * tests read partial, oddly shaped or wrongly typed Fills into records that already hold values,
 * which pins what a read keeps, replaces or refuses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EventConfigTestSupport.h"
#include "Q7Setup/EventConfigSystem.h"

namespace Morv::testing {
namespace {

using CheckSchedule = class EventConfigSystem::RecordCheckSchedule;

// ---- System ----

struct ActionMember {
    uint8_t key;
    // A pointer to member, so that one loop can set or check every action as record.*member.
    EventConfigActionToTake EventConfigSystem::*member;
};

// One row for each action item of the system record. The 13 keys of 1 to 34 that are missing here
// belong to its plain numbers, its intervals and its check windows. A new action item needs a row
// here, and the counts in the item table test have to follow.
const ActionMember systemActions[] = {
    {2, &EventConfigSystem::SystemAliveAction},      {3, &EventConfigSystem::PanicRecordAction},
    {4, &EventConfigSystem::SystemBootUpAction},     {5, &EventConfigSystem::SystemRestartAction},
    {7, &EventConfigSystem::RecordCheckAction},      {9, &EventConfigSystem::AlarmInBadAction},
    {11, &EventConfigSystem::DiskAlmostFullAction},  {12, &EventConfigSystem::DiskFullAction},
    {14, &EventConfigSystem::DiskBadAction},         {17, &EventConfigSystem::DiskSmartAction},
    {18, &EventConfigSystem::DiskConfigChangeAction}, {19, &EventConfigSystem::FanErrorAction},
    {20, &EventConfigSystem::DiskInOutAction},       {21, &EventConfigSystem::EstaIscsiDisconntAction},
    {23, &EventConfigSystem::DiskTemperatureAction}, {28, &EventConfigSystem::UpgradeFoundAction},
    {29, &EventConfigSystem::UpgradeSuccessAction},  {30, &EventConfigSystem::UpgradeFailAction},
    {31, &EventConfigSystem::DayAction},             {32, &EventConfigSystem::NightAction},
    {34, &EventConfigSystem::LogAlmostFullAction},
};

// An action that tells its key.
Action actionFor(uint8_t key) {
    // Each value is derived from the key, so an action stored or read under the wrong key shows up
    // as a mismatch. Key 31, for instance, gives alarmOut 31, notifyMask 1031, ptzPreset 31 and
    // irCut 1, because 31 % 3 is 1.
    Action a;
    a.alarmOut = key;
    a.notifyMask = 1000u + key;
    a.ptzPreset = static_cast<int8_t>(key);
    a.irCut = {static_cast<uint8_t>(key % 3)};
    return a;
}

TEST(EventConfigSystemTest, TheItemTableHoldsEveryKeyOnce) {
    std::set<uint8_t> keys;
    size_t actions = 0;
    for (const SystemItem& item : systemItems) {
        keys.insert(item.key);
        if (item.kind == SystemKind::Action) ++actions;
    }
    // The set drops duplicates, so 34 rows with 34 distinct keys, a lowest of 1 and a highest of
    // 34 together prove that the keys are exactly 1 to 34, without gap or repeat.
    EXPECT_EQ(std::size(systemItems), 34u);
    EXPECT_EQ(keys.size(), 34u);
    EXPECT_EQ(*keys.begin(), 1);
    EXPECT_EQ(*keys.rbegin(), 34);
    // The item table and systemActions must both come to 21 actions; a row added to just one of
    // them fails one of these two counts.
    EXPECT_EQ(actions, 21u);
    EXPECT_EQ(std::size(systemActions), 21u);
}

TEST(EventConfigSystemTest, ANewAndAFullRecordInBothForms) {
    const EventConfigSystem fresh;
    EXPECT_EQ(fresh.DiskAlmostFullPercent, 50);
    EXPECT_EQ(fresh.DiskBadPercent, 50);
    EXPECT_EQ(fresh.DiskTemperature, 50);
    EXPECT_EQ(fresh.LogAlmostFullPercent, 0);
    expectStoredAndRead(fresh, systemRecord({}));
    // Both lists are empty in a new record, yet their elements must still appear in the XML text.
    const std::string text = xmlOf(fresh);
    for (const char* element : {"AlarmInCheckIntervalArray type=\"array\" key=\"8\"",
                                "RecordCheckScheduleArray type=\"array\" key=\"6\""})
        EXPECT_NE(text.find(element), std::string::npos) << element << '\n' << text;

    EventConfigSystem record;
    record.CheckSystemAlive = true;
    record.SystemAliveCheckInterval = 300;
    record.CheckAlarmInBad = true;
    record.AlarmInCheckInterval = {10, 20, 65535};
    record.DiskAlmostFullPercent = 90;
    record.DiskBadPercent = 7;
    record.TemperatureType = 1;
    record.DiskTemperature = 65;
    record.CheckFanError = true;
    record.CheckDiskInOut = true;
    record.RecordCheckScheduleOn = true;
    // The second window is left untouched to match the {} in values.windows, and its Day is
    // expected back as 255.
    record.RecordCheckSchedule.resize(2);
    record.RecordCheckSchedule[0].Day = 1;
    record.RecordCheckSchedule[0].BeginTime = 3600;
    record.RecordCheckSchedule[0].EndTime = 7200;
    record.RecordCheckSchedule[0].Interval = 15;
    record.LogAlmostFullPercent = 80;
    SystemValues values;
    // Pairs of item key and stored value: {10, 90} is DiskAlmostFullPercent and {13, 7} is
    // DiskBadPercent. These 11 numbers, the intervals, the windows and the 21 actions together
    // cover all 34 items.
    values.numbers = {{24, 1}, {1, 300}, {25, 1}, {10, 90}, {13, 7}, {15, 1}, {16, 65},
                      {27, 1}, {26, 1}, {22, 1}, {33, 80}};
    values.intervals = {10, 20, 65535};
    values.windows = {{1, 3600, 7200, 15}, {}};
    for (const ActionMember& a : systemActions) {
        // Both sides get their action from the same key: the record in its own type through
        // actionOf, the expected values in the helper's type.
        record.*a.member = actionOf(actionFor(a.key));
        values.actions[a.key] = actionFor(a.key);
    }
    const Fill expected = systemRecord(values);
    // Damaged forms of the record are read in the event configuration's test.
    expectStoredAndRead(record, expected);

    for (bool xml : {false, true}) {
        EventConfigSystem read;
        readFrom(xml, expected, read);
        // actionFor puts the key into alarmOut, so the channel tells which item a member was read
        // from; DayAction, for example, must hold 31.
        for (const ActionMember& a : systemActions) EXPECT_EQ((read.*a.member).AlarmOutChannel, a.key);
        EXPECT_EQ(read.AlarmInCheckInterval, (std::vector<uint16_t>{10, 20, 65535}));
        ASSERT_EQ(read.RecordCheckSchedule.size(), 2u);
        EXPECT_EQ(read.RecordCheckSchedule[1].Day, 255);
        EXPECT_EQ(read.LogAlmostFullPercent, 80);
    }
}

TEST(EventConfigSystemTest, AbsentItemsLeaveTheirMembers) {
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        EventConfigSystem record;
        // These presets differ from a new record's values, so a read that reset absent items would
        // be noticed. DiskBadPercent is 12 here, where a new record has 50.
        record.RecordCheckSchedule.resize(1);
        record.RecordCheckSchedule[0].Day = 3;
        record.AlarmInCheckInterval = {5};
        record.DayAction.AlarmOutChannel = 9;
        record.DiskBadPercent = 12;
        // Without keys 6, 8, 31 and 13 the windows, intervals, day action and percentage stay.
        readFrom(xml, [](Q7Archive& a) { a.write<uint8_t>(10, 77, u"DiskAlmostFullPercent"); }, record);
        EXPECT_EQ(record.DiskAlmostFullPercent, 77);
        EXPECT_EQ(record.DiskBadPercent, 12);
        ASSERT_EQ(record.RecordCheckSchedule.size(), 1u);
        EXPECT_EQ(record.RecordCheckSchedule[0].Day, 3);
        EXPECT_EQ(record.AlarmInCheckInterval, (std::vector<uint16_t>{5}));
        EXPECT_EQ(record.DayAction.AlarmOutChannel, 9u);

        // New windows start with Day 255; a window kept in place keeps what its element lacks.
        readFrom(xml, [](Q7Archive& a) {
            // Two elements are read into a list that holds one window. The first carries only
            // Interval, so window 0 becomes 30 and keeps Day 3; the second carries only BeginTime
            // and lands in a window that the read has to add.
            list(a, 6, u"RecordCheckSchedule", {[](Q7Archive& w) { w.write<uint16_t>(4, 30, u"Interval"); },
                                                [](Q7Archive& w) { w.write<uint32_t>(2, 60u, u"BeginTime"); }});
        }, record);
        ASSERT_EQ(record.RecordCheckSchedule.size(), 2u);
        EXPECT_EQ(record.RecordCheckSchedule[0].Day, 3);
        EXPECT_EQ(record.RecordCheckSchedule[0].Interval, 30);
        EXPECT_EQ(record.RecordCheckSchedule[1].Day, 255);
        EXPECT_EQ(record.RecordCheckSchedule[1].BeginTime, 60u);
    }
    expectStoredAndRead(CheckSchedule(), checkWindowItems({}));
}

// ---- Notification schedule ----

TEST(EventConfigNotificationScheduleTest, TheActionHasNoNameAndTheDayFollows) {
    EventConfigNotificationSchedule record;
    record.items.resize(2);
    // This reference stays valid because items is not resized again; the loop at the end copies
    // from it for each form.
    auto& weekend = record.items[0];
    weekend.Action = actionOf(alarmAction);
    weekend.AudioAlarmForCamera = {-1, 3, 32767};
    weekend.Day = 6;
    weekend.Begin = 28800;
    weekend.End = 64800;
    const Fill expected =
        notificationScheduleRecord({scheduleItem({alarmAction, {-1, 3, 32767}, 6, 28800, 64800}), scheduleItem({})});
    expectStoredAndRead(record, expected);
    expectStoredAndRead(EventConfigNotificationSchedule(), notificationScheduleRecord({}));
    expectDamageSurvived(binaryOf(expected), [] { return std::make_unique<EventConfigNotificationSchedule>(); }, 60,
                         100);

    for (bool xml : {false, true}) {
        EventConfigNotificationSchedule read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 2u);
        EXPECT_EQ(read.items[0].Action.NotifyMask, alarmAction.notifyMask);
        EXPECT_EQ(read.items[0].Day, 6);
        EXPECT_EQ(read.items[1].Day, 255);
        // Without key 2 the audio alarms stay; without 253 the day.
        EventConfigNotificationSchedule::ScheduleItem item = weekend;
        // Only key 254 is stored, so Begin goes from 28800 to 1 while the rest of the copied item
        // must survive.
        readFrom(xml, [](Q7Archive& a) { a.write<uint32_t>(254, 1u, u"Begin"); }, item);
        EXPECT_EQ(item.AudioAlarmForCamera, (std::vector<int16_t>{-1, 3, 32767}));
        EXPECT_EQ(item.Day, 6);
        EXPECT_EQ(item.Begin, 1u);
    }
}

// ---- Third-party notifications ----

const Targets siteA{1, {Q7String(u"10.0.0.5"), Q7String(u"alarm.example")}, {8080, 443}};
// Has neither addresses nor ports, which exercises empty lists inside an item that is itself
// present.
const Targets siteB{2, {}, {}};

// Turns the helper's Targets into the record's own item type; same() makes the matching comparison
// after a read.
EventConfigThirdPartyNotificationItem itemOf(const Targets& t) {
    EventConfigThirdPartyNotificationItem item;
    item.type = t.type;
    item.IPList = t.ips;
    item.PortList = t.ports;
    return item;
}

// The lists are compared element by element, so equal entries in another order do not match.
bool same(const EventConfigThirdPartyNotificationItem& item, const Targets& t) {
    return item.type == t.type && item.IPList == t.ips && item.PortList == t.ports;
}

TEST(EventConfigThirdPartyNotificationTest, AFullRecordInBothForms) {
    EventConfigThirdPartyNotification record;
    // The middle camera gets no items but keeps its place, so the third camera's map must come
    // back at index 2.
    record.items.resize(3);
    record.items[0].items = {{5, itemOf(siteA)}, {2, itemOf(siteB)}};
    record.items[2].items = {{-4, itemOf(siteB)}};
    // A map {5: A, 2: B} stores the numbers [2, 5] and the items [B, A]; an empty one nothing.
    const Fill expected = thirdPartyRecord({perCameraItems({2, 5}, {targetItems(siteB), targetItems(siteA)}),
                                            perCameraItems({}, {}), perCameraItems({-4}, {targetItems(siteB)})});
    expectStoredAndRead(record, expected);
    expectStoredAndRead(EventConfigThirdPartyNotification(), thirdPartyRecord({}));
    expectDamageSurvived(binaryOf(expected), [] { return std::make_unique<EventConfigThirdPartyNotification>(); },
                         60, 100);
    // The names of both lists, NotificationItemKeys and NotificationItemValues, contain this text,
    // so one search shows that an empty map writes neither.
    const std::string text = xmlOf(EventConfigThirdPartyNotificationPerCamera());
    EXPECT_EQ(text.find("NotificationItem"), std::string::npos) << text;
    // An item's empty lists are empty arrays in the tree form.
    const std::string item = xmlOf(itemOf(siteB));
    EXPECT_NE(item.find("IPListArray type=\"array\" key=\"2\""), std::string::npos) << item;
    EXPECT_NE(item.find("PortListArray type=\"array\" key=\"3\""), std::string::npos) << item;

    for (bool xml : {false, true}) {
        EventConfigThirdPartyNotification read;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.items.size(), 3u);
        ASSERT_EQ(read.items[0].items.size(), 2u);
        EXPECT_TRUE(same(read.items[0].items.at(5), siteA));
        EXPECT_TRUE(same(read.items[0].items.at(2), siteB));
        EXPECT_TRUE(read.items[1].items.empty());
        EXPECT_TRUE(same(read.items[2].items.at(-4), siteB));

        // Absent lists of an item stay as they were.
        EventConfigThirdPartyNotificationItem kept = itemOf(siteA);
        readFrom(xml, [](Q7Archive& a) { a.write<uint8_t>(1, 9, u"type"); }, kept);
        EXPECT_TRUE(same(kept, {9, siteA.ips, siteA.ports}));
    }
}

// Numbers and items are stored as two lists and paired by position, up to the end of the shorter
// one. Numbers {7} with items A, B and C give {7: A}, and numbers {8, 9, 10} with item B alone
// give {8: B}. When a number repeats, the first pair wins, so {4, 4} with A and B gives {4: A}.
// The order of the stored numbers does not matter.
TEST(EventConfigThirdPartyNotificationTest, StoredMapsOfEveryShape) {
    const Fill a = targetItems(siteA);
    const Fill b = targetItems(siteB);
    const Fill c = targetItems({3, {Q7String(u"c")}, {1}});
    struct Case {
        const char* what;
        Fill stored;
        std::map<int32_t, char> expected;  // 'A', 'B' or 'C'
    };
    const Case cases[] = {
        {"ascending", perCameraItems({2, 5}, {b, a}), {{2, 'B'}, {5, 'A'}}},
        {"not ascending", perCameraItems({5, 2}, {a, b}), {{2, 'B'}, {5, 'A'}}},
        {"a number stored twice keeps its first item", perCameraItems({4, 4}, {a, b}), {{4, 'A'}}},
        {"three times", perCameraItems({1, 1, 1}, {c, b, a}), {{1, 'C'}}},
        {"fewer numbers than items", perCameraItems({7}, {a, b, c}), {{7, 'A'}}},
        {"more numbers than items", perCameraItems({8, 9, 10}, {b}), {{8, 'B'}}},
        {"no numbers", [&](Q7Archive& s) { list(s, 2, u"NotificationItemValues", {a}); }, {}},
        {"no items", [](Q7Archive& s) { numbers<int32_t>(s, 1, u"NotificationItemKeys", {1, 2}); }, {}},
        {"no elements in either", perCameraItems({}, {}), {}},
    };
    // Resolves the letters of a case to the targets an item must hold. The entry for C repeats the
    // values given to c above and has to change with them.
    const std::map<char, Targets> targets{{'A', siteA}, {'B', siteB}, {'C', {3, {Q7String(u"c")}, {1}}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (bool xml : {false, true}) {
            EventConfigThirdPartyNotificationPerCamera read;
            // This old entry must be gone after every read, even when neither list is stored: the
            // map is replaced as a whole, unlike the lists inside an item, which stay when absent.
            read.items = {{99, itemOf(siteA)}};
            readFrom(xml, k.stored, read);
            // Only this size check proves that entry 99 is gone and that surplus numbers or items
            // made no entry; the loop below looks up just the expected keys.
            ASSERT_EQ(read.items.size(), k.expected.size()) << (xml ? "XML" : "binary");
            for (const auto& [key, which] : k.expected) EXPECT_TRUE(same(read.items.at(key), targets.at(which)));
        }
    }
}

TEST(EventConfigThirdPartyNotificationTest, BadInputFailsWithTheArchivesException) {
    // Half a million numbers declared in a few bytes.
    const Fill declared = [](Q7Archive& a) {
        // Writes the group of a number list by hand, with the count at 1 and the raw bytes at 2.
        // The count claims 500000 numbers of four bytes, 2000000 bytes in all, but only 8 bytes
        // follow, enough for two.
        a.createGroup(1);
        a.pathInto(1);
        a.write<uint32_t>(1, 500000u);
        const uint8_t few[8] = {};
        a.writeBinary(2, few, sizeof few);
        // Leaves group 1 first, so that the items are written beside it at key 2 and not inside
        // it.
        a.pathOut();
        list(a, 2, u"NotificationItemValues", {targetItems(siteA)});
    };
    EventConfigThirdPartyNotificationPerCamera read;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(declared), read); }), Q7Archive::Corrupt);
    // The failed read must not leave entries behind, although a valid item was stored next to the
    // bad numbers.
    EXPECT_TRUE(read.items.empty());

    struct Case {
        const char* what;
        Fill stored;
    };
    // Each case has a single wrong element type and is otherwise well formed, so the exception can
    // be put down to that one list.
    const Case cases[] = {
        {"numbers of another type",
         [](Q7Archive& a) {
             numbers<uint16_t>(a, 1, u"NotificationItemKeys", {1});
             list(a, 2, u"NotificationItemValues", {targetItems(siteA)});
         }},
        {"items that are numbers",
         [](Q7Archive& a) {
             numbers<int32_t>(a, 1, u"NotificationItemKeys", {1});
             numbers<int32_t>(a, 2, u"NotificationItemValues", {1});
         }},
        {"an item's addresses that are numbers",
         [](Q7Archive& a) {
             numbers<int32_t>(a, 1, u"NotificationItemKeys", {1});
             list(a, 2, u"NotificationItemValues",
                  {[](Q7Archive& i) { numbers<uint16_t>(i, 2, u"IPList", {1}); }});
         }},
        {"ports of another type",
         [](Q7Archive& a) {
             numbers<int32_t>(a, 1, u"NotificationItemKeys", {1});
             list(a, 2, u"NotificationItemValues",
                  {[](Q7Archive& i) { numbers<int32_t>(i, 3, u"PortList", {1}); }});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            // A new record for each form keeps one failed read from affecting the next. Only the
            // exception's type is checked here, not its code.
            EventConfigThirdPartyNotificationPerCamera r;
            EXPECT_THROW(readFrom(xml, c.stored, r), Q7Exception) << (xml ? "XML" : "binary");
        }
    }
    // A list of cameras counted beyond its group.
    EventConfigThirdPartyNotification cameras;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claimedList(1, 100000000u)), cameras); }),
              Q7Archive::Corrupt);
}

}  // namespace
}  // namespace Morv::testing
