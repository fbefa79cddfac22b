/*
 * Checks how the third-party settings record is stored in binary and XML form and read back. The
 * helpers build an expected form by hand in a Q7Archive, fullRecord holds the same values as
 * objects, and the tests compare the two results before reading the hand-built form into a fresh
 * record. A section is written or read only if the list behind the record's subCategories pointer
 * names its key, so tests of whole records set that pointer first. Later tests cover mask
 * replacement, empty lists, oversized counts and damaged bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/GeneralThirdPartyConfig.h"

namespace Morv::testing {
namespace {

using MotionItem = GeneralThirdPartyConfig::MotionConfig::MotionItem;

// Key 200 carries the code that selects the mask class. The width of each number is part of the
// form: Left takes four bytes here, and the damaged case further down fails by storing it in one.
void rectangleItems(Q7Archive& a, uint8_t type, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    a.write<uint8_t>(200, type, u"Type");
    a.writeObject(5, Q7String(u"zone"), u"Name");
    a.write<uint32_t>(1, left, u"Left");
    a.write<uint32_t>(2, top, u"Top");
    a.write<uint32_t>(3, width, u"Width");
    a.write<uint32_t>(4, height, u"Height");
}

// Type 1 has signed positions, so -4 is valid, and 64-bit sizes. The width 1ull << 40 is
// 1099511627776, more than 32 bits can hold, so a narrowed value would show up in the comparison.
void rectangle64Items(Q7Archive& a) {
    a.write<uint8_t>(200, 1, u"Type");
    a.writeObject(5, Q7String(u""), u"Name");
    a.write<int64_t>(1, -4, u"Left");
    a.write<int64_t>(2, 5, u"Top");
    a.write<uint64_t>(3, 1ull << 40, u"Width");
    a.write<uint64_t>(4, 7, u"Height");
}

// The returned Fill runs after this call has ended, so it captures copies, including one of the
// Fill behind the mask reference. Threshold goes out before Sensitivity although its key is
// higher. A null mask leaves key 5 out.
Fill windowItems(bool use, uint16_t threshold, uint16_t sensitivity, std::vector<Q7String> names, const Fill& mask) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint16_t>(3, threshold, u"Threshold");
        a.write<uint16_t>(2, sensitivity, u"Sensitivity");
        strings(a, 4, u"PresetNames", names);
        if (mask) object(a, 5, u"Window", mask);
    };
}

Fill zoneItems(bool use, uint16_t width, uint16_t height, std::vector<uint8_t> zone) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, use, u"Use");
        a.write<uint16_t>(2, width, u"Width");
        a.write<uint16_t>(3, height, u"Height");
        numbers<uint8_t>(a, 4, u"Zone", zone);
    };
}

Fill voviravItems(uint8_t mode, uint8_t time, uint8_t parameter) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, mode, u"PtzAutoRunMode");
        a.write<uint8_t>(2, time, u"PtzAutoRunActivationTime");
        a.write<uint8_t>(3, parameter, u"PtzAutoRunParameter");
    };
}

// Twelve entries match the 4 by 3 zone in fullRecord. Values such as 255 and 4 show that the bytes
// are kept as numbers, not reduced to 0 or 1.
const std::vector<uint8_t> twelveBytes{1, 0, 1, 0, 1, 1, 0, 0, 255, 2, 3, 4};

GenericVAWindow window(bool use, uint16_t threshold, uint16_t sensitivity, std::vector<Q7String> names,
                       std::shared_ptr<Q7Mask> mask) {
    GenericVAWindow w;
    w.Use = use;
    w.Threshold = threshold;
    w.Sensitivity = sensitivity;
    w.PresetNames = std::move(names);
    w.Window = std::move(mask);
    return w;
}

// Keep these values in step with motionItems and voviravItems(1, 60, 255), which spell out the
// same record. The mask type codes are not set here, yet 0 and 1 are expected in the stored form,
// so they come from the mask classes.
GeneralThirdPartyConfig fullRecord() {
    GeneralThirdPartyConfig r;
    auto rect = std::make_shared<Q7RectangleMask>();
    rect->Name = u"zone";
    rect->Left = 1;
    rect->Top = 2;
    rect->Width = 30;
    rect->Height = 40;
    auto rect64 = std::make_shared<Q7RectangleMask64>();
    rect64->Left = -4;
    rect64->Top = 5;
    rect64->Width = 1ull << 40;
    rect64->Height = 7;
    MotionItem item;
    item.Type = 3;
    item.Windows = {window(true, 500, 7, {u"door", u"gate"}, rect), window(false, 0, 0, {}, nullptr),
                    window(true, 1, 2, {u""}, rect64)};
    item.Zone.Use = true;
    item.Zone.Width = 4;
    item.Zone.Height = 3;
    item.Zone.Zone = twelveBytes;
    // The second item stays at its defaults, which motionItems expects as type 0, an empty window
    // list and a zone of zeros.
    r.Motion.MotionItems = {item, MotionItem()};
    r.Ptz.Vovirav.PtzAutoRunMode = 1;
    r.Ptz.Vovirav.PtzAutoRunActivationTime = 60;
    r.Ptz.Vovirav.PtzAutoRunParameter = 255;
    return r;
}

const Fill motionItems = [](Q7Archive& a) {
    list(a, 1, u"MotionItems",
         {[](Q7Archive& m) {
              m.write<uint8_t>(1, 3, u"Type");
              list(m, 2, u"Windows",
                   {windowItems(true, 500, 7, {u"door", u"gate"},
                                [](Q7Archive& w) { rectangleItems(w, 0, 1, 2, 30, 40); }),
                    windowItems(false, 0, 0, {}, nullptr), windowItems(true, 1, 2, {u""}, rectangle64Items)});
              object(m, 3, u"Zone", zoneItems(true, 4, 3, twelveBytes));
          },
          [](Q7Archive& m) {
              m.write<uint8_t>(1, 0, u"Type");
              list(m, 2, u"Windows", {});
              object(m, 3, u"Zone", zoneItems(false, 0, 0, {}));
          }});
};

TEST(ThirdPartyConfigTest, DefaultsAsTheRecordStarts) {
    const GeneralThirdPartyConfig r;
    EXPECT_EQ(r.version, 0u);
    EXPECT_EQ(r.categoryType, 255);
    EXPECT_EQ(r.subCategories, nullptr);
    // BaseConfig is the first base.
    EXPECT_EQ(static_cast<const void*>(static_cast<const BaseConfig*>(&r)), static_cast<const void*>(&r));
}

TEST(ThirdPartyConfigTest, FullRecordStoredFormsAndReadBack) {
    // The list order is 2, 1, and the expected form likewise puts Ptz before Motion: sections
    // follow the bound list, not their keys. The record holds just the list's address, so the list
    // must outlive it.
    const auto all = subCategories({2, 1});
    GeneralThirdPartyConfig record = fullRecord();
    record.subCategories = &all;
    const Fill expected = [](Q7Archive& a) {
        object(a, 2, u"Ptz", [](Q7Archive& p) { object(p, 1, u"Vovirav", voviravItems(1, 60, 255)); });
        object(a, 1, u"Motion", motionItems);
    };
    // The callback makes the records to read into. Each needs the list as well, since an unbound
    // record would skip both sections.
    expectStoredForms(record, expected, [&] {
        auto read = std::make_unique<GeneralThirdPartyConfig>();
        read->subCategories = &all;
        return read;
    });
    for (bool xml : {false, true}) {
        GeneralThirdPartyConfig read;
        read.subCategories = &all;
        readFrom(xml, expected, read);
        ASSERT_EQ(read.Motion.MotionItems.size(), 2u);
        const auto& windows = read.Motion.MotionItems[0].Windows;
        ASSERT_EQ(windows.size(), 3u);
        ASSERT_NE(dynamic_cast<Q7RectangleMask*>(windows[0].Window.get()), nullptr);
        EXPECT_EQ(dynamic_cast<Q7RectangleMask*>(windows[0].Window.get())->Height, 40u);
        EXPECT_EQ(windows[1].Window, nullptr);
        ASSERT_NE(dynamic_cast<Q7RectangleMask64*>(windows[2].Window.get()), nullptr);
        EXPECT_EQ(dynamic_cast<Q7RectangleMask64*>(windows[2].Window.get())->Left, -4);
        EXPECT_EQ(read.Motion.MotionItems[0].Zone.Zone, twelveBytes);
        EXPECT_EQ(read.Ptz.Vovirav.PtzAutoRunActivationTime, 60);
    }
}

TEST(ThirdPartyConfigTest, OnlyTheBoundSectionsAreWrittenAndRead) {
    GeneralThirdPartyConfig record = fullRecord();
    // The pointer is still null here, so even a filled record gives the same bytes as an archive
    // with nothing written.
    EXPECT_EQ(binaryOf(record), binaryOf([](Q7Archive&) {}));
    const auto ptzOnly = subCategories({2});
    record.subCategories = &ptzOnly;
    const Fill expected = [](Q7Archive& a) {
        object(a, 2, u"Ptz", [](Q7Archive& p) { object(p, 1, u"Vovirav", voviravItems(1, 60, 255)); });
    };
    EXPECT_EQ(binaryOf(record), binaryOf(expected));
    EXPECT_EQ(xmlOf(record), xmlOf(expected));
    const Fill both = [](Q7Archive& a) {
        object(a, 1, u"Motion", motionItems);
        object(a, 2, u"Ptz", [](Q7Archive& p) { object(p, 1, u"Vovirav", voviravItems(9, 9, 9)); });
    };
    // Motion comes first in this stored form but is not bound, so it must be passed over without
    // disturbing Ptz. The value 9 differs from the 1 in fullRecord.
    for (bool xml : {false, true}) {
        GeneralThirdPartyConfig read;
        read.subCategories = &ptzOnly;
        readFrom(xml, both, read);
        EXPECT_TRUE(read.Motion.MotionItems.empty());
        EXPECT_EQ(read.Ptz.Vovirav.PtzAutoRunMode, 9);
    }
}

TEST(ThirdPartyConfigTest, AWindowsMaskIsReplacedWhateverIsStored) {
    struct Case {
        const char* what;
        Fill mask;
        int kind;  // -1 none, else the stored type code
    };
    // Without key 5 the old mask is cleared, not kept, unlike a zone's bytes, which survive when
    // their key is absent.
    const std::vector<Case> cases = {
        {"no key 5", nullptr, -1},
        {"32-bit rectangle", [](Q7Archive& w) { rectangleItems(w, 0, 1, 2, 3, 4); }, 0},
        {"64-bit rectangle", rectangle64Items, 1},
        {"unknown type", [](Q7Archive& w) { rectangleItems(w, 7, 1, 2, 3, 4); }, -1},
        {"no type", [](Q7Archive& w) { w.write<uint32_t>(1, 5, u"Left"); }, -1},
        {"damaged rectangle", [](Q7Archive& w) {
             // Type 0 is known, but Left has the wrong width. The failure leaves a null mask and
             // does not escape readFrom, or the loop would end here.
             w.write<uint8_t>(200, 0, u"Type");
             w.write<uint8_t>(1, 5, u"Left");
         }, -1},
    };
    for (const Case& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            GenericVAWindow read;
            auto old = std::make_shared<Q7RectangleMask>();
            read.Window = old;
            // The old mask now has three owners: old, read.Window and copy.Window. The read must
            // drop one, leaving two. Filling the existing mask in place would keep the count at
            // three and change the copy as well.
            const GenericVAWindow copy = read;
            readFrom(xml, windowItems(true, 1, 2, {u"p"}, c.mask), read);
            // Items after the mask are still read: the mask reader leaves the group as it was.
            EXPECT_TRUE(read.Use);
            EXPECT_EQ(read.PresetNames.size(), 1u);
            if (c.kind < 0) {
                EXPECT_EQ(read.Window, nullptr);
            } else {
                ASSERT_NE(read.Window, nullptr);
                EXPECT_EQ(read.Window->Type, c.kind);
            }
            // The copy still shares the old mask.
            EXPECT_EQ(copy.Window, old);
            EXPECT_EQ(old.use_count(), 2);
        }
    }
}

TEST(ThirdPartyConfigTest, EmptyListsAndZoneBytes) {
    MotionItem item;
    const Fill expected = [](Q7Archive& m) {
        m.write<uint8_t>(1, 0, u"Type");
        list(m, 2, u"Windows", {});
        object(m, 3, u"Zone", zoneItems(false, 0, 0, {}));
    };
    EXPECT_EQ(binaryOf(item), binaryOf(expected));
    EXPECT_EQ(xmlOf(item), xmlOf(expected));
    EXPECT_NE(xmlOf(item).find("<WindowsArray type=\"array\" key=\"2\"></WindowsArray>"), std::string::npos);
    // The zone bytes are not checked against the size.
    GenericVAZone zone;
    zone.Width = 4;
    zone.Height = 3;
    zone.Zone = {1, 2};
    EXPECT_EQ(binaryOf(zone), binaryOf(zoneItems(false, 4, 3, {1, 2})));
    for (bool xml : {false, true}) {
        GenericVAZone read;
        read.Zone = {9, 9, 9};
        // Only Width is stored, so the earlier bytes stay. The next read stores twelve bytes,
        // which replace the three instead of being appended.
        readFrom(xml, [](Q7Archive& a) { a.write<uint16_t>(2, 8, u"Width"); }, read);
        EXPECT_EQ(read.Zone, (std::vector<uint8_t>{9, 9, 9}));
        readFrom(xml, zoneItems(true, 4, 3, twelveBytes), read);
        EXPECT_EQ(read.Zone, twelveBytes);
        GenericVAWindow w;
        w.PresetNames = {u"a", u"b", u"c"};
        readFrom(xml, windowItems(false, 0, 0, {u"x"}, nullptr), w);
        EXPECT_EQ(w.PresetNames, (std::vector<Q7String>{u"x"}));
    }
}

TEST(ThirdPartyConfigTest, HostileCountsAreRefused) {
    // Builds the array group by hand: item 1 is the count, item 2 the data. The count claims
    // 4000000000 entries over two bytes, and the read must throw.
    const Fill hugeZone = [](Q7Archive& a) {
        a.createGroup(4);
        a.pathInto(4);
        a.write<uint32_t>(1, 4000000000u);
        const uint8_t few[2] = {1, 2};
        a.writeBinary(2, few, 2);
        a.pathOut();
    };
    GenericVAZone zone;
    EXPECT_THROW(readBinary(binaryOf(hugeZone), zone), Q7Exception);
    // Here 70000 names are declared, but the group under key 2 that would hold them is empty. The
    // list must still be empty after the throw.
    const Fill hugeNames = [](Q7Archive& a) {
        a.createGroup(4);
        a.pathInto(4);
        a.write<uint32_t>(1, 70000u);
        a.createGroup(2);
        a.pathOut();
    };
    GenericVAWindow window;
    EXPECT_THROW(readBinary(binaryOf(hugeNames), window), Q7Exception);
    EXPECT_TRUE(window.PresetNames.empty());
}

TEST(ThirdPartyConfigTest, DamagedFormsFailOnlyWithTheArchiveFailure) {
    // Being static, the list can be used by the lambda below without a capture and outlives the
    // records it makes.
    static const auto all = subCategories({1, 2});
    GeneralThirdPartyConfig record = fullRecord();
    record.subCategories = &all;
    expectDamageSurvived(binaryOf(record), [] {
        auto read = std::make_unique<GeneralThirdPartyConfig>();
        read->subCategories = &all;
        return read;
    });
}

}  // namespace
}  // namespace Morv::testing
