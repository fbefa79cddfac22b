/*
 * Checks how the crowd, social distance and mask rules are stored and read back, in binary and in
 * XML. A record is built through its members with zoneRuleOf, and its stored form is laid out
 * separately with zoneRuleItem; the two must agree. Other cases read a stored form over a record
 * that already holds different values, which shows whether reading replaces, resets or keeps a
 * member. The platforms list supplies the zones for both sides.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Q7Setup/VAConfigZoneRules.h"
#include "VAConfigTestSupport.h"

namespace Morv::testing {
namespace {

// Three different polygons and names, so a lost, repeated or reordered zone changes the
// comparison.
const std::vector<NamedZone> platforms{{triangle(0.0f), u"Platform 1"}, {triangle(0.1f), u"Platform 2"},
                                       {triangle(0.2f), u"Bridge"}};

TEST(VAConfigZoneRulesTest, TheThreeRulesInBothForms) {
    auto crowd = zoneRuleOf<VAConfigCrowdDetectionItem>(true, 4, platforms);
    crowd.Confidence = 55;
    crowd.MaxPeople = 120;
    // A negative value shows that the item is treated as signed.
    crowd.MinStayTime = -2;
    auto distance = zoneRuleOf<VAConfigSocialDistanceItem>(true, 6, platforms);
    distance.Sensitivity = -3;
    distance.Confidence = 90;
    distance.IgnoreInterval = 600;
    auto mask = zoneRuleOf<VAConfigMaskRuleItem>(false, 1, {platforms[2]});
    mask.Condition = 2;
    mask.Confidence = 10;
    mask.IgnoreInterval = 45;

    // These numbers repeat the members set above in key order, so change both together: 55, 120
    // and -2 are Confidence, MaxPeople and MinStayTime.
    const Fill crowdStored = zoneRuleItem(true, 4, platforms, crowdItems(55, 120, int16_t{-2}));
    const Fill distanceStored = zoneRuleItem(true, 6, platforms, socialDistanceItems(-3, 90, 600));
    const Fill maskStored = zoneRuleItem(false, 1, {platforms[2]}, maskRuleItems(2, 10, 45));
    expectStoredAndRead(crowd, crowdStored);
    expectStoredAndRead(distance, distanceStored);
    expectStoredAndRead(mask, maskStored);
    // Defaults, without zones: no key 3 in either form.
    expectStoredAndRead(VAConfigCrowdDetectionItem(), zoneRuleItem(false, 0, {}, crowdItems(0, -1, int16_t{-1})));
    expectStoredAndRead(VAConfigSocialDistanceItem(), zoneRuleItem(false, 0, {}, socialDistanceItems(0, 0, -1)));
    expectStoredAndRead(VAConfigMaskRuleItem(), zoneRuleItem(false, 0, {}, maskRuleItems(0, 0, -1)));
    for (const std::string& text :
         {xmlOf(VAConfigCrowdDetectionItem()), xmlOf(VAConfigSocialDistanceItem()), xmlOf(VAConfigMaskRuleItem())})
        EXPECT_EQ(text.find("key=\"3\""), std::string::npos) << text;
    // The mask rule never writes key 6.
    EXPECT_EQ(xmlOf(mask).find("key=\"6\""), std::string::npos);

    expectDamageSurvived(binaryOf(distanceStored), [] { return std::make_unique<VAConfigSocialDistanceItem>(); }, 60,
                         100);
}

TEST(VAConfigZoneRulesTest, ZonesComeBackInTheirOrderAtPositionsTwoOn) {
    const auto distance = zoneRuleOf<VAConfigSocialDistanceItem>(true, 6, platforms);
    // The key 3 group holds the count at key 1 and the zones at keys 2, 3 and 4, in order.
    Q7MemoryStream stream;
    load(stream, binaryOf(distance));
    Q7Archive archive;
    archive.open(stream, false);
    // Enters the group at key 3, so the keys read below are relative to it; pathOut leaves it
    // again.
    archive.pathInto(3);
    uint32_t count = 0;
    EXPECT_TRUE(archive.read<uint32_t>(1, count));
    EXPECT_EQ(count, 3u);
    for (uint8_t key = 2; key <= 4; ++key) {
        GeneralZoneInfo zone;
        ASSERT_TRUE(archive.readObject(key, zone));
        // Key 1 holds the count, so the zone at key 2 is platforms[0] and the one at key 4 is
        // platforms[2].
        EXPECT_EQ(zone.Name, Q7String(platforms[key - 2].name));
        EXPECT_EQ(zone.Zone, platforms[key - 2].polygon);
    }
    archive.pathOut();

    for (bool xml : {false, true}) {
        // Starts with one renamed zone. Appending would give four zones, and reusing the old
        // element could leave its name behind; three zones with the stored names rule out both.
        VAConfigSocialDistanceItem read = zoneRuleOf<VAConfigSocialDistanceItem>(false, 0, {platforms[1]});
        read.ZoneInfo[0].Name = u"kept?";
        readFrom(xml, zoneRuleItem(true, 6, platforms, socialDistanceItems(0, 0, -1)), read);
        ASSERT_EQ(read.ZoneInfo.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(read.ZoneInfo[i].Name, Q7String(platforms[i].name));
    }
}

TEST(VAConfigZoneRulesTest, AbsentKeys) {
    struct Case {
        const char* what;
        Fill stored;
        size_t zones;
        int16_t minStay;
    };
    const Case cases[] = {
        {"no key 6: MinStayTime -1", zoneRuleItem(true, 1, platforms, crowdItems(1, 2, std::nullopt)), 3, -1},
        {"a stored -2 is signed", zoneRuleItem(true, 1, platforms, crowdItems(1, 2, int16_t{-2})), 3, -2},
        {"no key 3: the zones are emptied", zoneRuleItem(true, 1, {}, crowdItems(1, 2, int16_t{300})), 0, 300},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            // The start values differ from the expected ones: a MinStayTime of 500 that reads as
            // -1 was reset, not kept, and the one zone held here must vanish when key 3 is absent.
            auto read = zoneRuleOf<VAConfigCrowdDetectionItem>(false, 9, {platforms[0]});
            read.MinStayTime = 500;
            read.MaxPeople = 7;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.ZoneInfo.size(), c.zones) << c.what;
            EXPECT_EQ(read.MinStayTime, c.minStay) << c.what;
            EXPECT_EQ(read.MaxPeople, 2) << c.what;
        }
    }
    // The other keys, when absent, keep the members.
    for (bool xml : {false, true}) {
        auto read = zoneRuleOf<VAConfigMaskRuleItem>(true, 9, {});
        read.Condition = 3;
        read.IgnoreInterval = 12;
        // Confidence alone is stored, so the other members have to come through with the values
        // set before reading.
        readFrom(xml, [](Q7Archive& a) { a.write<uint8_t>(5, 44, u"Confidence"); }, read);
        EXPECT_TRUE(read.Use);
        EXPECT_EQ(read.TriggerEvent, 9);
        EXPECT_EQ(read.Condition, 3);
        EXPECT_EQ(read.Confidence, 44);
        EXPECT_EQ(read.IgnoreInterval, 12);
    }
}

TEST(VAConfigZoneRulesTest, SectionsHoldTheirRulesAsItems) {
    VAConfigMaskRule section;
    // One item with a zone and one default item, so the section holds elements with and without
    // key 3.
    section.items = {zoneRuleOf<VAConfigMaskRuleItem>(true, 2, {platforms[0]}), VAConfigMaskRuleItem()};
    expectStoredAndRead(section, itemSection({zoneRuleItem(true, 2, {platforms[0]}, maskRuleItems(0, 0, -1)),
                                              zoneRuleItem(false, 0, {}, maskRuleItems(0, 0, -1))}));
    expectStoredAndRead(VAConfigCrowdDetection(), itemSection({}));
    expectStoredAndRead(VAConfigSocialDistance(), itemSection({}));
}

}  // namespace
}  // namespace Morv::testing
