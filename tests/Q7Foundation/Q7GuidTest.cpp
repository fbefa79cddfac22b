/*
 * Pins down the text, hash, order, archive and stream forms of GUIDWrapper, MORVGUID and Q7Uuid.
 * Most tests build a value from text through guidOf, write it, read it back into another object
 * and compare. The archive tests share throughArchive, which runs a write function and a read
 * function over the same memory stream; the stream tests rewind their stream by hand. Objects that
 * are read into often start with a different value, so a read that changed nothing would fail the
 * comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Guid.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7TreedArchiveTestSupport.h"

using namespace Morv;

namespace {

// Parsing accepts groups shorter than their full width, so tests can write a compact text such as
// 1-2-3-04050607-08090a0b.
GUID guidOf(const char16_t* text) {
    GUIDWrapper w;
    w.fromString(Q7String(text));
    return w.guid();
}

// Writes with one function, reads back with another, through a fresh archive.
template <typename Write, typename Read>
void throughArchive(Write write, Read read) {
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    Q7Archive out;
    out.open(stream, true);
    write(out);
    // The writer is closed before the rewind, so nothing more goes out once the stream is back at
    // its start for the reader.
    out.close();
    stream.seek(0);
    Q7Archive in;
    in.open(stream, false);
    read(in);
}

}  // namespace

TEST(GUIDWrapper, HashTextAndParse) {
    const GUIDWrapper g(guidOf(u"01234567-89ab-cdef-00112233-44556677"));
    // The first three groups are stored low byte first, so 01234567 becomes 67 45 23 01 and 89ab
    // becomes ab 89. The last two groups keep the byte order of the text.
    const uint8_t expectedBytes[16] = {0x67, 0x45, 0x23, 0x01, 0xab, 0x89, 0xef, 0xcd,
                                       0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(0, std::memcmp(&g.guid(), expectedBytes, 16));
    EXPECT_EQ(g.hash(), 0xef73e74fu);
    EXPECT_EQ(g.toString().str(), u"01234567-89ab-cdef-00112233-44556677");
    EXPECT_EQ(MORVGUID::nullGuid().hash(), 0xd48509afu);

    // A short text sets only the groups it holds: ff and 1 replace the first two, the third keeps
    // cdef from the earlier value, and the last eight bytes become zero. A text without even a
    // first group resets everything.
    GUIDWrapper partial(guidOf(u"01234567-89ab-cdef-00112233-44556677"));
    partial.fromString(Q7String(u"000000ff-0001"));
    EXPECT_EQ(partial.toString().str(), u"000000ff-0001-cdef-00000000-00000000");
    partial.fromString(Q7String(u"zz"));
    EXPECT_EQ(partial, GUIDWrapper());
}

TEST(GUIDWrapper, ArchiveKeepsOrRecomputesTheCachedHash) {
    const GUIDWrapper g(guidOf(u"01234567-89ab-cdef-00112233-44556677"));
    // The hash travels under key 254. If it is absent or 0 it is computed from the GUID; any other
    // number is kept as it stands, even 1234, which does not match the GUID.
    struct Case {
        bool writeHash;
        uint32_t storedHash;
        uint32_t expected;
    } cases[] = {{false, 0, 0xef73e74fu}, {true, 0, 0xef73e74fu}, {true, 1234, 1234}};
    for (const Case& c : cases) {
        GUIDWrapper back;
        throughArchive(
            [&](Q7Archive& a) {
                a.write<uint32_t>(1, g.guid().Data1);
                a.write<uint16_t>(2, g.guid().Data2);
                a.write<uint16_t>(3, g.guid().Data3);
                a.writeArray<uint8_t>(4, g.guid().Data4, 8);
                if (c.writeHash) a.write<uint32_t>(254, c.storedHash);
            },
            [&](Q7Archive& a) { back.unarchive(a); });
        // Holds in the 1234 case too, so equality does not look at the cached hash.
        EXPECT_EQ(back, g);
        EXPECT_EQ(back.hash(), c.expected);
    }
}

TEST(MORVGUID, NullValueForms) {
    const MORVGUID& null = MORVGUID::nullGuid();
    EXPECT_EQ(null.toString().str(), u"00000000-00000000-0000-0000-00000000-00000000");
    EXPECT_EQ(MORVGUID(), null);
    EXPECT_FALSE(hasValue(null));

    // Each variable starts at the opposite of what is expected, so a read that leaves it untouched
    // is noticed.
    uint32_t level = 99;
    bool flag = true;
    bool hasGuidGroup = false;
    MORVGUID back(7, GUIDWrapper(guidOf(u"1-2-3-04050607-08090a0b")));
    throughArchive([&](Q7Archive& a) { null.archive(a); },
                   [&](Q7Archive& a) {
                       // Keys can be read in any order: 128 comes before 2 here, and unarchive
                       // then goes back to the items already visited.
                       a.read<uint32_t>(1, level);
                       a.read<bool>(128, flag);
                       hasGuidGroup = a.itemInfo(2);
                       back.unarchive(a);
                   });
    EXPECT_EQ(level, 0u);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(hasGuidGroup);
    EXPECT_EQ(back, null);

    Q7MemoryStream s;
    s.init(8, true, 0, false, 0);
    null.write(s);
    // A null value is a single 0 byte in a stream, with no level or GUID after it.
    EXPECT_EQ(s.size(), 1u);
    EXPECT_EQ(s.data()[0], 0);
}

TEST(MORVGUID, ParseCompareAndOrder) {
    MORVGUID m;
    // The first group is the level and the remaining five are the GUID in GUIDWrapper's own text
    // form.
    m.fromString(Q7String(u"00000003-0000abcd-0001-0002-00000000-00000000"));
    EXPECT_EQ(m.level(), 3u);
    EXPECT_EQ(m.guid().toString().str(), u"0000abcd-0001-0002-00000000-00000000");
    m.fromString(Q7String(u"zz"));
    EXPECT_EQ(m, MORVGUID::nullGuid());
    // A proper GUID text has 36 characters. These 40 digits without a hyphen leave the GUID at its
    // default, yet the level in front of them is still taken.
    m.fromString(Q7String(u"00000005-" + std::u16string(40, u'1')));
    EXPECT_EQ(m.level(), 5u);
    EXPECT_EQ(m.guid(), GUIDWrapper());

    const GUIDWrapper g(guidOf(u"01234567-89ab-cdef-00112233-44556677"));
    const MORVGUID one(1, g), two(2, g);
    EXPECT_NE(one, two);
    EXPECT_TRUE(one < two);
    // The hash leaves out the level, so values that differ only there collide and must be told
    // apart by comparison.
    EXPECT_EQ(one.hash(), two.hash());
    const MORVGUID big(0x80000000u, g);
    EXPECT_TRUE(two < big);  // kinds compare as unsigned numbers
}

TEST(MORVGUID, ArchiveWithoutTheFlagAndStreamRoundTrip) {
    const MORVGUID value(3, GUIDWrapper(guidOf(u"0000abcd-0001-0002-00000000-00000001")));
    MORVGUID back;
    throughArchive(
        [&](Q7Archive& a) {
            a.write<uint32_t>(1, 3u);
            a.writeObject(2, value.guid());
        },
        [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back, value);

    Q7MemoryStream s;
    s.init(8, true, 0, false, 0);
    value.write(s);
    // One marker byte, four bytes of level and 20 for the wrapper, which is four more than the 16
    // bytes of the GUID itself. The stream began with room for 8, so it has to grow.
    EXPECT_EQ(s.size(), 1u + 4u + 20u);
    s.seek(0);
    MORVGUID streamed;
    streamed.read(s);
    EXPECT_EQ(streamed, value);
}

TEST(MORVGUID, OnlyAStoredFlagOf1MeansAValueFollows) {
    const MORVGUID stored(3, GUIDWrapper(guidOf(u"0000abcd-0001-0002-00000000-00000001")));
    const MORVGUID before(9, GUIDWrapper(guidOf(u"1-2-3-04050607-08090a0b")));
    // A missing flag counts as a value, so data without key 128 stays readable. Flags 0, 2 and
    // 0xff all give null, although a level and a GUID are stored beside them.
    struct Case {
        bool writeFlag;
        uint8_t flag;
        bool expectValue;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}, {true, 2, false}, {true, 0xff, false}};
    for (const Case& c : cases) {
        MORVGUID back = before;
        throughArchive(
            [&](Q7Archive& a) {
                a.write<uint32_t>(1, stored.level());
                a.writeObject(2, stored.guid());
                // The raw byte: a bool write could only store 0 or 1.
                if (c.writeFlag) a.writeValue(128, Q7Archive::Type::BOOL, &c.flag, {});
            },
            [&](Q7Archive& a) { back.unarchive(a); });
        EXPECT_EQ(back, c.expectValue ? stored : MORVGUID::nullGuid())
            << "flag " << (c.writeFlag ? static_cast<int>(c.flag) : -1);
    }
}

TEST(MORVGUID, ValueAndNullThroughTheXmlForm) {
    const MORVGUID value(3, GUIDWrapper(guidOf(u"0000abcd-0001-0002-00000000-00000001")));
    for (const MORVGUID& original : {value, MORVGUID::nullGuid()}) {
        const std::string text = Morv::testing::writeXml([&](Q7XmlArchive& a) { a.writeObject(1, original, u"Id"); });
        Morv::testing::XmlReader reader(text);
        MORVGUID back(9, GUIDWrapper(guidOf(u"1-2-3-04050607-08090a0b")));
        // A null value is still an item in the XML, so readObject has to report it as found.
        ASSERT_TRUE(reader.archive.readObject(1, back)) << text;
        EXPECT_EQ(back, original) << text;
    }
}

TEST(MORVGUID, SetsThroughArchiveAndStream) {
    std::set<MORVGUID> set;
    for (uint32_t i = 0; i < 300; ++i) {
        GUID g{};
        // Data1 runs down from 1000 to 701, so all 300 entries differ and reach the set out of
        // order.
        g.Data1 = 1000 - i;
        set.insert(MORVGUID(i % 3, GUIDWrapper(g)));
    }
    // The element already in the target must vanish: readObjects replaces the contents and does
    // not add to them.
    std::set<MORVGUID> back = {MORVGUID(9, GUIDWrapper())};
    throughArchive([&](Q7Archive& a) { a.writeObjects(5, set); }, [&](Q7Archive& a) { a.readObjects(5, back); });
    EXPECT_EQ(back, set);

    std::set<MORVGUID> empty, emptyBack = {MORVGUID(9, GUIDWrapper())};
    bool present = true;
    // An empty set stores no item at all, and reading the absent key must still clear the target.
    throughArchive([&](Q7Archive& a) { a.writeObjects(5, empty); },
                   [&](Q7Archive& a) {
                       present = a.itemInfo(5);
                       a.readObjects(5, emptyBack);
                   });
    EXPECT_FALSE(present);
    EXPECT_TRUE(emptyBack.empty());

    Q7MemoryStream s;
    s.init(64, true, 0, false, 0);
    Q7Stream::writeObjects(s, set);
    s.seek(0);
    std::set<MORVGUID> streamed;
    Q7Stream::readObjects(&s, streamed);
    EXPECT_EQ(streamed, set);
}

// A list's count sizes nothing ahead of its elements: a count as large as the bytes left, over
// bytes that each hold far less than one element each, fails without taking memory for the count.
TEST(MORVGUID, AStreamedListTakesMemoryOnlyForTheElementsItHolds) {
    // With every byte 0x01, each element's marker announces a value and takes 25 bytes. The 200000
    // bytes therefore hold 8000 elements, and reading the next one fails.
    const uint32_t count = 200000;
    std::vector<uint8_t> bytes(4 + count, 0x01);
    std::memcpy(bytes.data(), &count, 4);
    Q7MemoryStream s;
    s.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    std::vector<MORVGUID> list;
    EXPECT_ANY_THROW(Q7Stream::readObjects(&s, list));
    // The limit is about 1.6 million bytes. Reserving for the whole count would need at least 4
    // million, at 20 bytes or more for a level and a GUID.
    EXPECT_LT(list.capacity() * sizeof(MORVGUID), 8 * bytes.size());

    // A count beyond one byte for each element left is refused before anything is read.
    const uint32_t tooMany = count + 1;
    std::memcpy(bytes.data(), &tooMany, 4);
    s.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    EXPECT_THROW(Q7Stream::readObjects(&s, list), Q7RangeException);
    EXPECT_EQ(s.position(), 4u);
}

// Unlike a GUID, the bytes follow the text from the first digit on, so bytes()[0] is 0x12. Capital
// digits are accepted but printed small, and a text without hyphens is refused with the old value
// left in place.
TEST(Q7Uuid, TextHashAndForms) {
    EXPECT_EQ(Q7Uuid().hash(), 0u);
    Q7Uuid u;
    ASSERT_TRUE(u.fromString(Q7String(u"123E4567-e89b-12d3-a456-426614174000")));
    EXPECT_EQ(u.toString().str(), u"123e4567-e89b-12d3-a456-426614174000");
    EXPECT_EQ(u.bytes()[0], 0x12);
    EXPECT_FALSE(u.fromString(Q7String(u"123e4567e89b12d3a456426614174000")));
    EXPECT_EQ(u.bytes()[0], 0x12);

    Q7Uuid back;
    throughArchive([&](Q7Archive& a) { u.archive(a); }, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back, u);
    Q7MemoryStream s;
    s.init(8, true, 0, false, 0);
    u.write(s);
    EXPECT_EQ(s.size(), 16u);
}
