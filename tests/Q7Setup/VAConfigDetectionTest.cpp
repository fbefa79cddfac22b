/*
 * Checks detection rules, the zones or lines they watch and the sections that list them, against
 * hand-built content in binary and XML. The tests follow the layers of the data: zone or line
 * items go into a geometry list at key 3, that list into a rule, and rules into a named section.
 * Many checks concern content the record already holds. Absent lines are kept but absent intrusion
 * zones are emptied, and list elements that remain are read over in place, so they keep the
 * members the archive leaves out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7Setup/VAConfigDetection.h"
#include "VAConfigTestSupport.h"

namespace Morv::testing {
namespace {

// Serves both as the stored rule and as the source of the record's values. Its 300 is what comes
// back as condition.IgnoreInterval.
const Rule watchful{true, 7, 85, 300, 2};

// Copies member by member, so a field added to CrossingLine needs a line here, or the record and
// the stored line differ.
VAConfigGeneralLineInfo lineInfoOf(const CrossingLine& l) {
    VAConfigGeneralLineInfo info;
    info.Line = l.line;
    info.Name = l.name;
    info.Id = l.id;
    info.Classification = l.classification;
    info.Direction = l.direction;
    info.BoxBaseType = l.boxBase;
    return info;
}

TEST(VAConfigDetectionTest, ZoneAndLineRecords) {
    const VAConfigLoiteringZone loitering;
    EXPECT_EQ(loitering.Type, 2);
    EXPECT_EQ(loitering.Id, -1);
    // The 2 and the 0 are the default Type and MinTime. They are passed explicitly because VaZone
    // has only the members the zone classes share.
    expectStoredAndRead(loitering, loiteringZoneItems(VaZone{}, 2, 0));
    expectStoredAndRead(VAConfigIntrusionZone(), intrusionZoneItems(VaZone{}, 0));
    expectStoredAndRead(VAConfigGeneralLineInfo(), crossingLineItems(CrossingLine{}));

    // setZone fills the shared members; Type and MinTime belong to the loitering zone and are set
    // separately. Type is 1 here because 2 is the default and would not show a lost value.
    VAConfigLoiteringZone bench;
    setZone(bench, {u"Bench", 4, 3, true});
    bench.Type = 1;
    bench.MinTime = 90;
    expectStoredAndRead(bench, loiteringZoneItems({u"Bench", 4, 3, true}, 1, 90));
    VAConfigIntrusionZone gate;
    setZone(gate, {u"Gate", 2, 1, true});
    gate.Direction = 3;
    expectStoredAndRead(gate, intrusionZoneItems({u"Gate", 2, 1, true}, 3));
    // After the name come id 12, classification 5, direction 2 and box base type 1, all different,
    // so two swapped members would show.
    const CrossingLine fence{lineOf(0.1f, 0.5f, 0.9f, 0.5f), u"Fence", 12, 5, 2, 1};
    expectStoredAndRead(lineInfoOf(fence), crossingLineItems(fence));

    // Absent keys leave every member as it is, the base's included.
    for (bool xml : {false, true}) {
        VAConfigLoiteringZone read = bench;
        // Only key 81 is stored, so MinTime goes from 90 to 5. Type must stay at the held 1; a
        // reset would give 2.
        readFrom(xml, [](Q7Archive& a) { a.write<uint32_t>(81, 5, u"MinTime"); }, read);
        EXPECT_EQ(read.MinTime, 5u);
        EXPECT_EQ(read.Type, 1);
        EXPECT_EQ(read.Name, Q7String(u"Bench"));
        EXPECT_EQ(read.Id, 4);
    }
}

// Each rule class with geometry and without, in both forms; the zone classes differ, the
// rule's own items do not.
template <typename Item, typename Element>
void expectRuleForms(const std::vector<Element>& geometry, const Fill& stored, const Fill& emptyStored) {
    // Five instantiations share these lines, so the trace is what tells which rule class a failure
    // belongs to.
    SCOPED_TRACE(typeid(Item).name());
    Item rule = detectionRuleOf<Item>(watchful);
    rule.geometry = geometry;
    expectStoredAndRead(rule, detectionRule(watchful, stored));
    // Ties the defaults together: a new Item must store the same as Rule{} with no geometry.
    expectStoredAndRead(Item(), detectionRule(Rule{}, emptyStored));
    expectDamageSurvived(binaryOf(detectionRule(watchful, stored)), [] { return std::make_unique<Item>(); }, 40, 60);
}

TEST(VAConfigDetectionTest, EveryRuleClassInBothForms) {
    GeneralVAZoneInfo door;
    setZone(door, {u"Door", 1, 0, true});
    // The empty function adds nothing to the shared zone items, which is the whole stored form of
    // a plain zone.
    const Fill doorStored = vaZoneItems({u"Door", 1, 0, true}, [](Q7Archive&) {});
    // The second zone is a default one, so a list with a filled and an untouched element is
    // covered as well.
    expectRuleForms<VAConfigObjectDetectionItem>(std::vector{door, GeneralVAZoneInfo()},
                                                 zonesAt3({doorStored, vaZoneItems(VaZone{}, [](Q7Archive&) {})}),
                                                 zonesAt3({}));
    expectRuleForms<VAConfigFaceDetectionItem>(std::vector{door}, zonesAt3({doorStored}), zonesAt3({}));

    VAConfigIntrusionZone gate;
    setZone(gate, {u"Gate", 2, 1, true});
    gate.Direction = 1;
    expectRuleForms<VAConfigIntrusionItem>(std::vector{gate}, zonesAt3({intrusionZoneItems({u"Gate", 2, 1, true}, 1)}),
                                           zonesAt3({}));

    VAConfigLoiteringZone bench;
    setZone(bench, {u"Bench", 4, 3, true});
    bench.MinTime = 30;
    // bench leaves Type at its default, so both stored zones have type 2 and differ in MinTime, 30
    // against 0.
    expectRuleForms<VAConfigLoiteringItem>(std::vector{bench, VAConfigLoiteringZone()},
                                           zonesAt3({loiteringZoneItems({u"Bench", 4, 3, true}, 2, 30),
                                                     loiteringZoneItems(VaZone{}, 2, 0)}),
                                           zonesAt3({}));

    const CrossingLine fence{lineOf(0.1f, 0.5f, 0.9f, 0.5f), u"Fence", 12, 5, 2, 1};
    // Lines have their own list builder. Unlike an absent zone list, an absent line list keeps
    // what the rule held, as the cases further down show.
    expectRuleForms<VAConfigLineCrossingItem>(std::vector{lineInfoOf(fence)}, linesAt3({crossingLineItems(fence)}),
                                              linesAt3({}));
}

TEST(VAConfigDetectionTest, FaceAndObjectRulesWithTheSameMembersWriteTheSameBytes) {
    // Nothing in a rule's own items tells a face rule from an object rule. The section around it
    // does, so a rule stored under the wrong section would still read without complaint.
    auto face = detectionRuleOf<VAConfigFaceDetectionItem>(watchful);
    auto object = detectionRuleOf<VAConfigObjectDetectionItem>(watchful);
    face.geometry.resize(2);
    object.geometry.resize(2);
    face.geometry[1].Name = object.geometry[1].Name = u"Hall";
    EXPECT_EQ(binaryOf(face), binaryOf(object));
    EXPECT_EQ(xmlOf(face), xmlOf(object));
}

TEST(VAConfigDetectionTest, LineCrossingListsNoLinesAsAnEmptyArrayAndKeepsLinesWhenAbsent) {
    const VAConfigLineCrossingItem none;
    const std::string text = xmlOf(none);
    EXPECT_NE(text.find("LineArray type=\"array\" key=\"3\""), std::string::npos) << text;
    // The geometry function writes nothing, so equal bytes mean that an empty line list leaves no
    // trace in a binary archive. A reader cannot tell it from an absent one there and keeps its
    // lines.
    const Fill withoutKey3 = detectionRule(Rule{}, [](Q7Archive&) {});
    EXPECT_EQ(binaryOf(none), binaryOf(withoutKey3));

    const CrossingLine fence{lineOf(0.1f, 0.5f, 0.9f, 0.5f), u"Fence", 12, 5, 2, 1};
    const CrossingLine kerb{lineOf(0.0f, 0.9f, 1.0f, 0.9f), u"Kerb", 13, 0, 1, 0};
    struct Case {
        const char* what;
        Fill geometry;
        std::vector<const char16_t*> names;
    };
    // Every case is read over Fence and Kerb, in that order. The last one stores Kerb, Fence,
    // Kerb: the first two replace the held lines at their positions and the third is added.
    const Case cases[] = {
        {"absent: kept", [](Q7Archive&) {}, {u"Fence", u"Kerb"}},
        {"one stored over two", linesAt3({crossingLineItems(kerb)}), {u"Kerb"}},
        {"three stored over two", linesAt3({crossingLineItems(kerb), crossingLineItems(fence), crossingLineItems(kerb)}),
         {u"Kerb", u"Fence", u"Kerb"}},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            auto read = detectionRuleOf<VAConfigLineCrossingItem>(watchful);
            read.geometry = {lineInfoOf(fence), lineInfoOf(kerb)};
            readFrom(xml, detectionRule(Rule{}, c.geometry), read);
            ASSERT_EQ(read.geometry.size(), c.names.size()) << c.what;
            for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(read.geometry[i].Name, Q7String(c.names[i])) << c.what;
        }
    }
}

TEST(VAConfigDetectionTest, IntrusionZonesAreResizedInPlace) {
    struct Case {
        const char* what;
        Fill geometry;
        std::vector<uint8_t> directions;
    };
    // The stored zones leave out Direction: a kept zone keeps its own, a new one has 0.
    const Fill noDirection = vaZoneItems({u"Stored", 8, 0, true}, [](Q7Archive&) {});
    // The three held zones have directions 1, 2 and 3. Two stored zones without Direction give {1,
    // 2}, four give {1, 2, 3, 0}, and the 0 marks the zone that was added.
    const Case cases[] = {
        {"two stored over three", zonesAt3({intrusionZoneItems({u"A", 1, 0, true}, 4), intrusionZoneItems({u"B", 2, 0, false}, 5)}),
         {4, 5}},
        {"kept zones read over", zonesAt3({noDirection, noDirection}), {1, 2}},
        {"new zones default", zonesAt3({noDirection, noDirection, noDirection, noDirection}), {1, 2, 3, 0}},
        {"absent: emptied", [](Q7Archive&) {}, {}},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            VAConfigIntrusionItem read;
            read.geometry.resize(3);
            // Starts at 1 because 0 is the direction of a new zone; a held 0 could not be told
            // from a reset.
            for (uint8_t i = 0; i < 3; ++i) read.geometry[i].Direction = static_cast<uint8_t>(i + 1);
            readFrom(xml, detectionRule(Rule{}, c.geometry), read);
            ASSERT_EQ(read.geometry.size(), c.directions.size()) << c.what;
            for (size_t i = 0; i < c.directions.size(); ++i)
                EXPECT_EQ(read.geometry[i].Direction, c.directions[i]) << c.what << " " << i;
        }
    }
    // Repeats the first case in the binary form to check that a zone read in place also takes the
    // stored name and id, not just the direction.
    VAConfigIntrusionItem read;
    read.geometry.resize(3);
    readFrom(false, detectionRule(Rule{}, cases[0].geometry), read);
    EXPECT_EQ(read.geometry[1].Name, Q7String(u"B"));
    EXPECT_EQ(read.geometry[1].Id, 2);
}

TEST(VAConfigDetectionTest, OnlyTheIntervalOfTheIgnoreConditionIsStored) {
    auto rule = detectionRuleOf<VAConfigLoiteringItem>(watchful);
    // All three members are moved off their defaults, yet the bytes below must equal those of a
    // rule that never had them set. They are therefore lost on a store and read.
    rule.condition.UseIgnoreTime = true;
    rule.condition.IgnoreTimeBegin = 100;
    rule.condition.IgnoreTimeEnd = 200;
    EXPECT_EQ(binaryOf(rule), binaryOf(detectionRule(watchful, zonesAt3({}))));
    for (bool xml : {false, true}) {
        VAConfigLoiteringItem read;
        readFrom(xml, detectionRule(watchful, zonesAt3({})), read);
        EXPECT_EQ(read.condition.IgnoreInterval, 300);
        EXPECT_FALSE(read.condition.UseIgnoreTime);
        EXPECT_EQ(read.condition.IgnoreTimeBegin, 0u);
        // Absent key 5 leaves the interval.
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(1, false, u"Use"); }, read);
        EXPECT_EQ(read.condition.IgnoreInterval, 300);
    }
}

TEST(VAConfigDetectionTest, NamedSectionsWriteNothingForNoRulesAndReadInPlace) {
    // An empty named section leaves even the XML form without an array element, unlike an empty
    // line list inside a rule.
    expectStoredAndRead(VAConfigFaceDetection(), namedSection(u"FaceDetectionItem", {}));
    EXPECT_EQ(xmlOf(VAConfigFaceDetection()), xmlOf([](Q7Archive&) {}));

    VAConfigIntrusion section;
    section.items.resize(2);
    // The second rule stays a default one and matches Rule{} in the stored section.
    section.items[0] = detectionRuleOf<VAConfigIntrusionItem>(watchful);
    const Fill stored = namedSection(u"IntrusionItem", {detectionRule(watchful, zonesAt3({})), detectionRule(Rule{}, zonesAt3({}))});
    expectStoredAndRead(section, stored);
    expectDamageSurvived(binaryOf(stored), [] { return std::make_unique<VAConfigIntrusion>(); }, 40, 60);

    // A stored rule without key 6 keeps the kept rule's HighlightOption; no key 1 empties.
    const Fill partial = namedSection(u"IntrusionItem", {[](Q7Archive& a) { a.write<bool>(1, true, u"Use"); }});
    for (bool xml : {false, true}) {
        VAConfigIntrusion read = section;
        read.items[0].HighlightOption = 9;
        // Two rules are held and one is stored, so the list shrinks to one, and the survivor is
        // the first rule with its 9 still in place.
        readFrom(xml, partial, read);
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_EQ(read.items[0].HighlightOption, 9);
        readFrom(xml, [](Q7Archive&) {}, read);
        EXPECT_TRUE(read.items.empty());
    }
    // The larger count fits an unsigned 32-bit value but not a signed one, so both kinds of size
    // check are exercised.
    for (const Fill& claimed : {claimedList(1, 100000), claimedList(1, 4000000000u)}) {
        VAConfigLineCrossing read;
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claimed), read); }), Q7Archive::Corrupt);
    }
}

}  // namespace
}  // namespace Morv::testing
