/*
 * Checks how the counting and queue records are stored in a binary archive and in XML, and how
 * they read back. A plain description such as PeopleCounting or HeatMap goes through a builder
 * that yields the expected archive content, the same values are set on the record under test, and
 * the two are compared. Further reads go over a record that already holds other values, which
 * shows whether an absent key resets a member. Lists whose count claims more than the data holds
 * must fail with Corrupt and leave no elements behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7Setup/VAConfigCounting.h"
#include "VAConfigTestSupport.h"

namespace Morv::testing {
namespace {

// Works on the binary form of the stored items. The helper gets a factory instead of a record, so
// it can start from a new Record and no state of an earlier read leaks into the next.
template <typename Record>
void expectDamageOf(const Fill& stored) {
    expectDamageSurvived(binaryOf(stored), [] { return std::make_unique<Record>(); }, 60, 100);
}

// The ratio of 1.25 and the limit of 40 differ from the defaults 0.6 and -1, so a read that should
// restore a default cannot pass by leaving the member alone.
PeopleCounting doorCounter() {
    PeopleCounting p;
    p.use = true;
    p.head = rectangleOf(0.1f, 0.2f, 0.3f, 0.4f);
    p.area = triangle(0.0f);
    p.axis = lineOf(0.0f, 0.5f, 1.0f, 0.5f);
    p.ratio = 1.25f;
    p.crossing = lineOf(0.2f, 0.8f, 0.8f, 0.8f);
    p.in = Q7PointF32(0.5f, 0.9f);
    p.out = Q7PointF32(0.5f, 0.7f);
    p.trigger = 3;
    p.maxPeople = 40;
    p.channelType = 2;
    // Channel 33 does not fit into one 32-bit word together with 1 and 4, so the member set has to
    // reach past its first 32 channels.
    p.members = channelsOf({1, 4, 33});
    p.confidence = 70;
    p.detectionType = 1;
    return p;
}

// The record twin of a PeopleCounting. A field added there needs its line here too, or the item
// keeps its default and no longer matches the stored form of doorCounter().
VAConfigPeopleCountingItem itemOf(const PeopleCounting& p) {
    VAConfigPeopleCountingItem item;
    item.Use = p.use;
    item.HeadPosition = p.head;
    item.AllArea = p.area;
    item.MajorAxis = p.axis;
    item.AxisAspectRatio = p.ratio;
    item.CrossingLine = p.crossing;
    item.PointIn = p.in;
    item.PointOut = p.out;
    item.TriggerEvent = p.trigger;
    item.MaxPeople = p.maxPeople;
    item.ChannelType = p.channelType;
    item.MemberChannels = p.members;
    item.Confidence = p.confidence;
    item.DetectionType = p.detectionType;
    return item;
}

TEST(VAConfigCountingTest, PeopleCountingItemsInBothForms) {
    const VAConfigPeopleCountingItem fresh;
    EXPECT_FLOAT_EQ(fresh.AxisAspectRatio, 0.6f);
    EXPECT_EQ(fresh.MaxPeople, -1);
    expectStoredAndRead(fresh, peopleCountingItem(PeopleCounting{}));
    for (bool xml : {false, true}) {
        // The item starts with 1.25 and 40, so the 0.6 and -1 expected below can come only from
        // the read.
        VAConfigPeopleCountingItem read = itemOf(doorCounter());
        readFrom(xml, peopleCountingItem(PeopleCounting{}), read);
        // An exact comparison, not EXPECT_FLOAT_EQ: the XML text has to carry enough digits to
        // give back the same float.
        EXPECT_EQ(read.AxisAspectRatio, 0.6f);
        EXPECT_EQ(read.MaxPeople, -1);
    }

    const Fill door = peopleCountingItem(doorCounter());
    expectStoredAndRead(itemOf(doorCounter()), door);
    expectDamageOf<VAConfigPeopleCountingItem>(door);
}

TEST(VAConfigCountingTest, PeopleCountingWithoutTheLaterKeysReadsTheirDefaults) {
    PeopleCounting older = doorCounter();
    for (bool xml : {false, true}) {
        VAConfigPeopleCountingItem read = itemOf(doorCounter());
        // The false leaves the later keys out of the archive although older still has values for
        // them. The read must then give up the held 3, 40, 2, three channels, 70 and 1 for
        // defaults, of which MaxPeople is the one that is not zero.
        readFrom(xml, peopleCountingItem(older, false), read);
        EXPECT_EQ(read.TriggerEvent, 0);
        EXPECT_EQ(read.MaxPeople, -1);
        EXPECT_EQ(read.ChannelType, 0);
        EXPECT_EQ(read.MemberChannels.count(), 0u);
        EXPECT_EQ(read.Confidence, 0);
        EXPECT_EQ(read.DetectionType, 0);
        // The earlier keys are read as stored.
        EXPECT_EQ(read.CrossingLine, older.crossing);
        EXPECT_EQ(read.AxisAspectRatio, 1.25f);
    }
}

TEST(VAConfigCountingTest, HeatMapItems) {
    // The values are positional: 30 is the cooldown, 3600 and 7200 bound the ignore time, 15 is
    // the record duration and 60 the confidence, as the assignments below show.
    HeatMap lobby{true, {triangle(0.0f), triangle(0.05f)}, 30, true, 3600, 7200, 15, 60};
    VAConfigHeatMapItem item;
    item.Use = true;
    item.Zone = lobby.zones;
    item.Cooldown = 30;
    item.UseIgnoreTime = true;
    item.IgnoreTimeBegin = 3600;
    item.IgnoreTimeEnd = 7200;
    item.RecordDuration = 15;
    item.Confidence = 60;
    expectStoredAndRead(item, heatMapItem(lobby));
    expectDamageOf<VAConfigHeatMapItem>(heatMapItem(lobby));

    // No zones: no key 2 in either form (not even an empty array element).
    const VAConfigHeatMapItem fresh;
    // RecordDuration starts at 1 and not at 0, which is also what an archive without key 10 must
    // give.
    EXPECT_EQ(fresh.RecordDuration, 1);
    expectStoredAndRead(fresh, heatMapItem(HeatMap{}));
    EXPECT_EQ(xmlOf(fresh).find("key=\"2\""), std::string::npos) << xmlOf(fresh);

    struct Case {
        const char* what;
        Fill stored;
        size_t zones;
        uint16_t recordDuration;
    };
    // Each case is read over item, which holds two zones and a RecordDuration of 15. In the first
    // case the final false keeps the 9 from being written, so the expected 1 is the default and
    // neither the 9 nor the held 15.
    const Case cases[] = {
        {"no key 10: RecordDuration 1", heatMapItem(HeatMap{true, {triangle(0.0f)}, 1, false, 0, 0, 9, 0}, false), 1, 1},
        {"no key 2: the zones are emptied", heatMapItem(HeatMap{false, {}, 0, false, 0, 0, 9, 0}), 0, 9},
        {"one zone read into an item of two", heatMapItem(HeatMap{false, {triangle(0.3f)}, 0, false, 0, 0, 4, 0}), 1, 4},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            // A new copy for each form, so that the second read again starts from two zones.
            VAConfigHeatMapItem read = item;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.Zone.size(), c.zones) << c.what;
            EXPECT_EQ(read.RecordDuration, c.recordDuration) << c.what;
        }
    }
}

TEST(VAConfigCountingTest, QueueManagementItemsKeepTheirKeyOrderAndZoneNames) {
    // The two zones have opposite flags, true and false here against false and true below, so a
    // mix-up of UseMaxWaitTime and UseMaxPeople would show.
    const QueueZone till{triangle(0.0f), 90.5f, 6, true, false, lineOf(0, 0, 1, 1), 0.75f, u"Till 1"};
    const QueueZone info{triangle(0.1f), 30.0f, 2, false, true, lineOf(0, 1, 1, 0), 0.5f, u"Information desk"};
    const QueueManagement shop{true, 2, {till, info}, 12.5f, rectangleOf(0.4f, 0.4f, 0.6f, 0.6f)};

    VAConfigQueueManagementItem item;
    item.Use = true;
    item.Mode = 2;
    item.IgnoreTime = 12.5f;
    item.HeadPosition = shop.head;
    item.ZoneInfo.resize(2);
    // Zones are matched by position, since the stored list keeps the order till, info.
    for (size_t i = 0; i < 2; ++i) {
        const QueueZone& z = shop.zones[i];
        auto& zone = item.ZoneInfo[i];
        zone.Zone = z.zone;
        zone.MaxWaitTime = z.maxWait;
        zone.MaxPeople = z.maxPeople;
        zone.UseMaxWaitTime = z.useMaxWait;
        zone.UseMaxPeople = z.useMaxPeople;
        zone.MajorAxis = z.axis;
        zone.AxisAspectRatio = z.ratio;
        zone.Name = z.name;
    }
    expectStoredAndRead(item, queueManagementItem(shop));
    expectDamageOf<VAConfigQueueManagementItem>(queueManagementItem(shop));
    expectStoredAndRead(VAConfigQueueManagementItem(), queueManagementItem(QueueManagement{}));

    for (bool xml : {false, true}) {
        VAConfigQueueManagementItem read;
        readFrom(xml, queueManagementItem(shop), read);
        ASSERT_EQ(read.ZoneInfo.size(), 2u);
        EXPECT_EQ(read.ZoneInfo[0].Name, Q7String(u"Till 1"));
        EXPECT_EQ(read.ZoneInfo[1].Name, Q7String(u"Information desk"));
        EXPECT_EQ(read.ZoneInfo[1].MaxWaitTime, 30.0f);

        // No key 7: Mode 0; no key 2: no zones.
        QueueManagement older = shop;
        older.zones.clear();
        // Reads over the item filled just before, with Mode 2 and two zones, so the 0 and the
        // empty list are the effect of the absent keys.
        readFrom(xml, queueManagementItem(older, false), read);
        EXPECT_EQ(read.Mode, 0);
        EXPECT_TRUE(read.ZoneInfo.empty());
    }
}

TEST(VAConfigCountingTest, QueueMonitoringItems) {
    const QueueMonitoring hall{true, 5, {{triangle(0.0f), u"Hall"}, {triangle(0.2f), u"Stairs"}}, 8, 15, 80};
    VAConfigQueueMonitoringItem item;
    item.Use = true;
    item.TriggerEvent = 5;
    setZones(item.ZoneInfo, hall.zones);
    item.MidCongestion = 8;
    item.HighCongestion = 15;
    item.Confidence = 80;
    expectStoredAndRead(item, queueMonitoringItem(hall));
    expectStoredAndRead(VAConfigQueueMonitoringItem(), queueMonitoringItem(QueueMonitoring{}));
    expectDamageOf<VAConfigQueueMonitoringItem>(queueMonitoringItem(hall));
}

// The "Item" sections: an empty list is an empty array element in a tree archive and nothing
// in a binary one; a stored list replaces the items (none kept) and an absent one empties it.
TEST(VAConfigCountingTest, ItemSectionsListTheirItemsAndReadThemClearedFirst) {
    VAConfigHeatMap empty;
    expectStoredAndRead(empty, itemSection({}));
    EXPECT_EQ(binaryOf(empty), binaryOf([](Q7Archive&) {}));
    EXPECT_NE(xmlOf(empty).find("ItemArray type=\"array\" key=\"1\""), std::string::npos) << xmlOf(empty);

    // Three held items are more than any case stores. With two stored, appending would give five
    // and a list that never shrinks would give three, so a count of 2 proves the replacement.
    VAConfigHeatMap held;
    held.items.resize(3);
    for (auto& item : held.items) item.Cooldown = 77;
    const HeatMap stored{true, {}, 5, false, 0, 0, 2, 0};
    struct Case {
        const char* what;
        Fill section;
        size_t count;
    };
    const Case cases[] = {
        {"two stored items", itemSection({heatMapItem(stored), heatMapItem(stored)}), 2},
        {"an empty list", itemSection({}), 0},
        {"no key 1", [](Q7Archive&) {}, 0},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            VAConfigHeatMap read = held;
            readFrom(xml, c.section, read);
            ASSERT_EQ(read.items.size(), c.count) << c.what;
            // New items: what a stored item lacks is the default, never a kept item's value.
            for (const auto& item : read.items) EXPECT_EQ(item.Cooldown, 5) << c.what;
        }
    }

    VAConfigPeopleCounting counting;
    // The second item is a default one, so the section is checked with a filled and an untouched
    // item side by side.
    counting.items = {itemOf(doorCounter()), VAConfigPeopleCountingItem()};
    expectStoredAndRead(counting, itemSection({peopleCountingItem(doorCounter()), peopleCountingItem({})}));
}

TEST(VAConfigCountingTest, CountsLargerThanTheDataAreRefused) {
    // The second count is above 2147483647, the largest signed 32-bit value, so it would turn
    // negative if it were handled as an int.
    for (const Fill& stored : {claimedList(1, 100000), claimedList(1, 3000000000u)}) {
        VAConfigQueueMonitoring section;
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(stored), section); }), Q7Archive::Corrupt);
        EXPECT_TRUE(section.items.empty());
    }
    // A valid key 1 comes before the bad zone list at key 2, so the read has already succeeded in
    // part when it fails.
    const Fill zones = [](Q7Archive& a) {
        a.write<bool>(1, true, u"Use");
        claimedList(2, 500000)(a);
    };
    VAConfigQueueManagementItem item;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(zones), item); }), Q7Archive::Corrupt);
    // A failed read is not rolled back: Use keeps its new value, while the refused list leaves no
    // zones.
    EXPECT_TRUE(item.Use);
    EXPECT_TRUE(item.ZoneInfo.empty());
}

}  // namespace
}  // namespace Morv::testing
