/*
 * Checks the building blocks that records share: storing chosen sub-records, storing lists, the
 * common schedule and zone items, and zero-filled creation. Expected content is written item by
 * item through a Fill, a function that writes to an archive, and compared with what the record
 * writes in both binary and XML. The same Fills are then read into records whose members were
 * preset or left at their defaults, so an item that was skipped can be told from one that was
 * read. A selective record needs its subCategories pointer set before it is written or read; with
 * none it handles no sub-record.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordStorage.h"
#include "SetupTestSupport.h"

namespace Morv::testing {
namespace {

// A selective record of two sub-records, the way the category records are built.
struct Selective : Q7Object, BaseConfig {
    GeneralScheduleItem first;
    GeneralZoneInfo second;

    // Each row ties a sub-category number to an item name and to the member it stands for. The
    // number also serves as the item's key in the archive, and one table serves both directions,
    // so writing and reading cannot disagree.
    static constexpr std::array<setup::SubRecord<Selective>, 2> rows{{
        {1, u"First", [](Selective& r) -> Q7Object& { return r.first; }},
        {2, u"Second", [](Selective& r) -> Q7Object& { return r.second; }},
    }};
    void archive(Q7Archive& archive) const override { setup::archiveSelective<Selective>(archive, *this, rows); }
    void unarchive(Q7Archive& archive) override { setup::unarchiveSelective<Selective>(archive, *this, rows); }
};

// The values are captured by copy, since the Fill runs after this function has returned.
Fill scheduleItems(uint8_t day, uint32_t begin, uint32_t end) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(253, day, u"Day");
        a.write<uint32_t>(254, begin, u"Begin");
        a.write<uint32_t>(255, end, u"End");
    };
}

// The polygon is copied into the Fill, but only the pointer to the name is, so the name has to
// outlive the Fill. String literals do.
Fill zoneItems(const Q7PolygonF32& zone, const char16_t* name) {
    return [=](Q7Archive& a) {
        a.writeObject(1, zone, u"Zone");
        a.writeObject(2, Q7String(name), u"Name");
    };
}

// Keeps the order of the ids, which decides the order in which a selective record writes its
// items.
ConfigurationCategory::SubCategoryList subList(std::vector<uint8_t> ids) {
    ConfigurationCategory::SubCategoryList list;
    for (uint8_t id : ids) list.push_back(std::make_shared<ConfigurationCategory::Category>(id));
    return list;
}

Q7PolygonF32 triangle() {
    Q7PolygonF32 zone;
    zone.Points = {{1.0f, 2.0f}, {3.0f, 4.0f}, {5.0f, 0.5f}};
    return zone;
}

// With the list {2, 7, 1} the record writes Second, finds no row for 7 and passes over it, then
// writes First. The order comes from the list and not from the table.
TEST(RecordConventionsTest, ASelectiveRecordStoresWhatItsListNamesInListOrder) {
    Selective record;
    record.first.Day = 3;
    record.second.Name = u"door";
    // No list: an empty group.
    EXPECT_EQ(binaryOf([&](Q7Archive& a) { a.writeObject(9, record); }),
              binaryOf([](Q7Archive& a) { a.writeObject(9, Items([](Q7Archive&) {})); }));
    const auto list = subList({2, 7, 1});
    // The record stores the address only, so the list has to outlive each write and read made
    // through it.
    record.subCategories = &list;
    const Fill expected = [](Q7Archive& a) {
        a.writeObject(2, Items(zoneItems(Q7PolygonF32(), u"door")), u"Second");
        a.writeObject(1, Items(scheduleItems(3, 0, 0)), u"First");
    };
    EXPECT_EQ(binaryOf(record), binaryOf(expected));
    EXPECT_EQ(xmlOf(record), xmlOf(expected));

    // Reading walks the same list: an item the list does not name is not read.
    const auto onlyFirst = subList({1});
    // First is stored behind Second here, yet a list of {1} alone still finds it, so reading goes
    // by key and does not need the items that come earlier.
    for (bool xml : {false, true}) {
        Selective read;
        read.subCategories = &onlyFirst;
        readFrom(xml, expected, read);
        EXPECT_EQ(read.first.Day, 3);
        EXPECT_TRUE(read.second.Name.isEmpty());
        // With no list bound nothing is read, and Day keeps the 255 it was constructed with
        // although 3 is stored.
        Selective unbound;
        readFrom(xml, expected, unbound);
        EXPECT_EQ(unbound.first.Day, 255);
    }
}

TEST(RecordConventionsTest, BaseConfigStartsUnbound) {
    const BaseConfig base(17);
    EXPECT_EQ(base.categoryType, 255);
    EXPECT_EQ(base.version, 17u);
    EXPECT_EQ(base.subCategories, nullptr);
}

// A missing item leaves its member as it was. Only End is stored in the partial case, so Day stays
// at 255 and Begin at 0.
TEST(RecordConventionsTest, ScheduleItemStoredFormAndMissingItems) {
    GeneralScheduleItem item;
    item.Day = 2;
    item.Begin = 3600;
    item.End = 7200;
    EXPECT_EQ(binaryOf(item), binaryOf(scheduleItems(2, 3600, 7200)));
    EXPECT_EQ(xmlOf(item), xmlOf(scheduleItems(2, 3600, 7200)));
    for (bool xml : {false, true}) {
        GeneralScheduleItem read;
        readFrom(xml, [](Q7Archive& a) { a.write<uint32_t>(255, 9u, u"End"); }, read);
        EXPECT_EQ(read.Day, 255);
        EXPECT_EQ(read.Begin, 0u);
        EXPECT_EQ(read.End, 9u);
    }
    // Clearing brings back the constructed values, which for Day means 255 and not zero.
    item.clear();
    EXPECT_EQ(item.Day, 255);
    EXPECT_EQ(item.Begin, 0u);
    EXPECT_EQ(item.End, 0u);
}

// The stored form starts with the plain zone's items and adds Id and Classification behind them.
TEST(RecordConventionsTest, ZoneItemsStoredFormsAndMissingItems) {
    GeneralVAZoneInfo zone;
    zone.Zone = triangle();
    zone.Name = u"gate";
    zone.Id = 4;
    zone.Classification = 6;
    const Fill expected = [](Q7Archive& a) {
        // Runs the other Fill on the same archive, so items 1 and 2 land beside 21 and 22 in one
        // group and not in a nested one.
        zoneItems(triangle(), u"gate")(a);
        a.write<int32_t>(21, 4, u"Id");
        a.write<uint32_t>(22, 6u, u"Classification");
    };
    EXPECT_EQ(binaryOf(zone), binaryOf(expected));
    EXPECT_EQ(xmlOf(zone), xmlOf(expected));
    for (bool xml : {false, true}) {
        GeneralVAZoneInfo read;
        readFrom(xml, expected, read);
        EXPECT_EQ(read.Zone.Points.size(), 3u);
        EXPECT_EQ(read.Name.str(), u"gate");
        EXPECT_EQ(read.Classification, 6u);
        // Only the plain zone's items are stored here, so Id keeps its starting value of -1.
        GeneralVAZoneInfo partial;
        readFrom(xml, zoneItems(triangle(), u"x"), partial);
        EXPECT_EQ(partial.Id, -1);
        EXPECT_EQ(partial.Name.str(), u"x");
    }
    const GeneralVAZoneInfo copy(zone);
    EXPECT_EQ(copy.Id, 4);
    EXPECT_EQ(copy.Zone.Points.size(), 3u);
}

// A record holding a list of zones by value.
struct Zones : Q7Object {
    std::vector<GeneralVAZoneInfo> zones;
    // Writing and reading have to use the same key and name. The tree names the list's element by
    // adding Array to the name, giving ZoneArray.
    void archive(Q7Archive& archive) const override { setup::archiveList(archive, 5, zones, u"Zone"); }
    void unarchive(Q7Archive& archive) override { setup::unarchiveList(archive, 5, zones, u"Zone"); }
};

TEST(RecordConventionsTest, AnEmptyListIsANamedElementInATreeAndNothingInABinaryArchive) {
    const Zones empty;
    EXPECT_EQ(binaryOf(empty), binaryOf([](Q7Archive&) {}));
    const std::string text = xmlOf(empty);
    EXPECT_NE(text.find("ZoneArray"), std::string::npos) << text;
    for (bool xml : {false, true}) {
        Zones read;
        // Two elements are put in beforehand so the outcomes differ: the tree's empty list cuts
        // them to 0, while the binary archive has no item to read and leaves both.
        read.zones.resize(2);
        if (xml) readXml(xmlOf(Zones()), read);
        else readBinary(binaryOf(Zones()), read);
        // The tree's empty element is a list of no elements; the binary archive has none.
        EXPECT_EQ(read.zones.size(), xml ? 0u : 2u);
    }
}

TEST(RecordConventionsTest, APresentListIsResizedAndReadInPlace) {
    const Fill stored = [](Q7Archive& a) {
        // The first stored element holds only a Classification and the second only an Id, so each
        // leaves one member for the reader to preserve.
        list(a, 5, u"Zone",
             {[](Q7Archive& z) { z.write<uint32_t>(22, 7u); }, [](Q7Archive& z) { z.write<int32_t>(21, 8); }});
    };
    for (bool xml : {false, true}) {
        Zones read;
        // Three elements shrink to the stored two. The first keeps its Id of 5 and takes
        // Classification 7; the second takes Id 8 and keeps its Classification of 9.
        read.zones.resize(3);
        read.zones[0].Id = 5;
        read.zones[1].Classification = 9;
        readFrom(xml, stored, read);
        ASSERT_EQ(read.zones.size(), 2u);
        // In place: what an element's item does not hold stays as the element had it.
        EXPECT_EQ(read.zones[0].Id, 5);
        EXPECT_EQ(read.zones[0].Classification, 7u);
        EXPECT_EQ(read.zones[1].Id, 8);
        EXPECT_EQ(read.zones[1].Classification, 9u);
        // Starting from an empty list, the added elements are default ones, so an item that is not
        // stored reads as its default.
        Zones grown;
        readFrom(xml, stored, grown);
        ASSERT_EQ(grown.zones.size(), 2u);
        EXPECT_EQ(grown.zones[1].Classification, 0u);
    }
}

TEST(RecordConventionsTest, AListCountBeyondItsGroupIsRefused) {
    const Fill claimsFive = [](Q7Archive& a) {
        // Builds a list by hand: group 5 holds the count as item 1, followed by the elements'
        // groups. The count says 5 but only groups 2 and 3 exist.
        a.createGroup(5);
        a.pathInto(5);
        a.write<uint32_t>(1, 5u);
        a.createGroup(2);
        a.createGroup(3);
        a.pathOut();
    };
    Zones read;
    expectFailure([&] { readBinary(binaryOf(claimsFive), read); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
    // The failure must leave the list as it was, without five half-read elements in it.
    EXPECT_TRUE(read.zones.empty());
}

// A record whose defaulted constructor leaves one member to the zero fill.
struct Plain : Q7Object {
    // The constructor is defaulted where it is first declared, so value-initialising the record
    // zeroes it before the initialiser sets this member to 7. Giving the constructor a body would
    // lose the zeroing of the other two.
    uint32_t set = 7;
    uint32_t unset;
    bool flag;
    Plain() = default;
};

// Reuse of the freed block is likely but not certain, so the test makes several attempts. Without
// the zero fill, unset would probably read 0xABABABAB.
TEST(RecordConventionsTest, CreatedRecordsStartZeroFilled) {
    // Leave a pattern in memory of the same size, which a plain new would likely reuse.
    for (int i = 0; i < 4; ++i) {
        void* dirty = ::operator new(sizeof(Plain));
        std::memset(dirty, 0xAB, sizeof(Plain));
        ::operator delete(dirty);
        const auto record = setup::createRecord<Plain>();
        EXPECT_EQ(record->set, 7u);
        EXPECT_EQ(record->unset, 0u);
        EXPECT_FALSE(record->flag);
    }
}

}  // namespace
}  // namespace Morv::testing
