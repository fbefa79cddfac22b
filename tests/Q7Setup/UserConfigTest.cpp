/*
 * Checks the stored forms of the user settings: users, groups with their rights, and the rights of
 * anonymous visitors. Group rights exist twice, as small numbers in Authority and as bit values in
 * AuthoritiesI32, and bitOfNumber is the tests' own table linking the two. As in the other record
 * tests, hand-built archive items are compared with what a filled record writes, then read back.
 * The two forms differ on purpose: binary keeps every group, while XML drops those with every
 * right, together with some of their users. Further tests cover older rights data, absent items,
 * password secrecy and damaged input.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/UserConfig.h"

namespace Morv::testing {
namespace {

// The rights table as the format defines it, in three columns of ten.
constexpr uint32_t bitOfNumber[30] = {
    0x00000001, 0x00000002, 0x00000040, 0x00000400, 0x00000080, 0x00000100, 0x00000200, 0x00100000,
    0x00001000, 0x00002000, 0x00000010, 0x00000004, 0x00000008, 0x00004000, 0x00008000, 0x00010000,
    0x00000800, 0x00020000, 0x00040000, 0x00080000, 0x00200000, 0x00400000, 0x00000020, 0x00800000,
    0x80000000, 0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x40000000,
};

UserConfigUser user(uint32_t group, const char16_t* name, const char16_t* password, bool noWarning = false) {
    UserConfigUser u;
    u.GroupId = group;
    u.Name = name;
    u.Password = password;
    u.NoPasswordWarning = noWarning;
    return u;
}

// The lambda captures the two text pointers, not the text, so callers must pass literals or other
// strings that outlive the returned Fill.
Fill userItems(uint32_t group, const char16_t* name, const char16_t* password, bool noWarning = false) {
    return [=](Q7Archive& a) {
        a.write<uint32_t>(1, group, u"GroupId");
        a.writeObject(2, Q7String(name), u"Name");
        a.writeObject(3, Q7String(password), u"Password");
        a.write<bool>(4, noWarning, u"NoPasswordWarning");
    };
}

UserConfigGroup group(uint32_t id, const char16_t* name, std::set<int32_t> bits, std::set<uint16_t> app,
                      bool all = false) {
    UserConfigGroup g;
    g.Id = id;
    g.Name = name;
    // The bits are joined into one mask so that setAuthoritiesFromMask can derive the numbers:
    // 0x1, 0x40 and allBit give 0x80000041, hence numbers 0, 2 and 24. AuthoritiesI32 is assigned
    // afterwards because that call also adds single bits to it; a combined value such as
    // 0x7FFFFFFF would otherwise be joined by its separate bits.
    uint32_t mask = 0;
    for (int32_t bit : bits) mask |= static_cast<uint32_t>(bit);
    g.setAuthoritiesFromMask(mask);
    g.AuthoritiesI32 = bits;
    g.AppAuthority = app;
    g.HasAllMask = all;
    return g;
}

Fill groupItems(uint32_t id, const char16_t* name, std::vector<uint8_t> numbers_, std::vector<uint16_t> app,
                std::vector<int32_t> bits, bool all = false) {
    return [=](Q7Archive& a) {
        a.write<uint32_t>(1, id, u"Id");
        a.writeObject(2, Q7String(name), u"Name");
        numbers<uint8_t>(a, 3, u"Authority", numbers_);
        numbers<uint16_t>(a, 4, u"AppAuthority", app);
        numbers<int32_t>(a, 5, u"AuthoritiesI32", bits);
        a.write<bool>(6, all, u"HasAllMask");
    };
}

Fill generalItems(std::vector<uint16_t> anonymous) {
    return [=](Q7Archive& a) { numbers<uint16_t>(a, 1, u"AnonymousAuthority", anonymous); };
}

// As a signed number this is -2147483648, the smallest int32_t, so it comes first in a
// std::set<int32_t> although it is the highest bit. In the table it belongs to number 24.
constexpr int32_t allBit = static_cast<int32_t>(0x80000000u);

TEST(UserConfigTest, AuthorityTableBothWays) {
    for (uint32_t n = 0; n < 30; ++n) {
        ASSERT_TRUE(UserConfigGroup::authorityBit(n).has_value()) << n;
        EXPECT_EQ(*UserConfigGroup::authorityBit(n), bitOfNumber[n]) << n;
        UserConfigGroup g;
        // A leftover number that must vanish: the call rebuilds Authority from the mask alone.
        g.Authority = {99};
        g.setAuthoritiesFromMask(bitOfNumber[n]);
        EXPECT_EQ(g.Authority, (std::set<uint8_t>{static_cast<uint8_t>(n)}));
        EXPECT_EQ(g.AuthoritiesI32, (std::set<int32_t>{static_cast<int32_t>(bitOfNumber[n])}));
    }
    for (uint32_t n : {30u, 31u, 255u, 0xFFFFFFFFu}) EXPECT_FALSE(UserConfigGroup::authorityBit(n).has_value()) << n;
    // The two bits without a number give nothing; the whole mask gives every number.
    UserConfigGroup g;
    g.setAuthoritiesFromMask(0x30000000);
    EXPECT_TRUE(g.Authority.empty());
    EXPECT_TRUE(g.AuthoritiesI32.empty());
    // Seeds a value that is no single right. The full mask then adds its 30 bit values, making 31
    // entries, whereas Authority is rebuilt and holds 30.
    g.AuthoritiesI32 = {0x30000000};
    g.setAuthoritiesFromMask(0xFFFFFFFF);
    EXPECT_EQ(g.Authority.size(), 30u);
    // Not emptied first.
    EXPECT_EQ(g.AuthoritiesI32.size(), 31u);
    EXPECT_EQ(*g.AuthoritiesI32.begin(), allBit);
}

TEST(UserConfigTest, DefaultsAsTheRecordStarts) {
    const UserConfig record;
    EXPECT_EQ(record.version, 1u);
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(UserConfigUser().GroupId, 0xFFFFFFFFu);
    EXPECT_EQ(UserConfigGroup().Id, 0xFFFFFFFFu);
    EXPECT_FALSE(UserConfigGroup().HasAllMask);
}

UserConfig fullRecord() {
    UserConfig record;
    record.User = {user(1, u"operator", u"pa\u00dfw\u00f6rt <&>", true), user(0xFFFFFFFF, u"guest", u"")};
    // The first group has HasAllMask and allBit, but its AppAuthority lacks 0, so it does not
    // count as having every right. That keeps it and its user in the XML form, and one expected
    // form serves for both.
    record.UserGroup = {group(1, u"Operators", {0x1, 0x40, allBit}, {5, 700}, true), UserConfigGroup()};
    record.General.AnonymousAuthority = {3, 1};
    return record;
}

// Sets are written in ascending order, so the anonymous rights given as 3, 1 appear as 1, 3, and
// allBit precedes 0x1.
const Fill fullItems = [](Q7Archive& a) {
    list(a, 1, u"User",
         {userItems(1, u"operator", u"pa\u00dfw\u00f6rt <&>", true), userItems(0xFFFFFFFF, u"guest", u"")});
    list(a, 2, u"UserGroup",
         {groupItems(1, u"Operators", {0, 2, 24}, {5, 700}, {allBit, 0x1, 0x40}, true),
          groupItems(0xFFFFFFFF, u"", {}, {}, {})});
    object(a, 3, u"General", generalItems({1, 3}));
};

TEST(UserConfigTest, FullRecordStoredFormsAndReadBack) {
    // Whatever the bound list says, all three parts.
    const auto bound = subCategories({7});
    UserConfig record = fullRecord();
    // Key 7 matches none of the three parts, and the records made for reading have no list at all;
    // neither makes a difference for this record.
    record.subCategories = &bound;
    expectStoredForms(record, fullItems, [] { return std::make_unique<UserConfig>(); });
    for (bool xml : {false, true}) {
        UserConfig read;
        readFrom(xml, fullItems, read);
        ASSERT_EQ(read.User.size(), 2u);
        // The password is the plain string it was.
        EXPECT_EQ(read.User[0].Password.str(), u"pa\u00dfw\u00f6rt <&>");
        ASSERT_EQ(read.UserGroup.size(), 2u);
        EXPECT_EQ(read.UserGroup[0].Authority, (std::set<uint8_t>{0, 2, 24}));
        EXPECT_TRUE(read.UserGroup[0].HasAllMask);
        EXPECT_EQ(read.General.AnonymousAuthority, (std::set<uint16_t>{1, 3}));
    }
}

TEST(UserConfigTest, TheTreeFormLeavesOutGroupsWithEveryRight) {
    UserConfig record;
    record.User = {user(1, u"a", u"x"), user(2, u"b", u"y"), user(3, u"c", u"z"), user(1, u"d", u"w")};
    // Admins and Also both have every right, and Admins comes first. XML therefore drops both
    // groups, but only users a and d, who belong to group 1. User c stays although its group 3 is
    // gone, and Plain is kept with user b.
    record.UserGroup = {group(2, u"Plain", {0x1}, {0}), group(1, u"Admins", {}, {0}, true),
                        group(3, u"Also", {allBit}, {0, 5})};
    const Fill binary = [](Q7Archive& a) {
        list(a, 1, u"User", {userItems(1, u"a", u"x"), userItems(2, u"b", u"y"), userItems(3, u"c", u"z"),
                             userItems(1, u"d", u"w")});
        list(a, 2, u"UserGroup",
             {groupItems(2, u"Plain", {0}, {0}, {1}), groupItems(1, u"Admins", {}, {0}, {}, true),
              groupItems(3, u"Also", {24}, {0, 5}, {allBit})});
        object(a, 3, u"General", generalItems({}));
    };
    // Only the first such group's users go; every such group goes.
    const Fill tree = [](Q7Archive& a) {
        list(a, 1, u"User", {userItems(2, u"b", u"y"), userItems(3, u"c", u"z")});
        list(a, 2, u"UserGroup", {groupItems(2, u"Plain", {0}, {0}, {1})});
        object(a, 3, u"General", generalItems({}));
    };
    // Taken before the XML is made, so the last comparison can show that leaving groups out did
    // not alter the record.
    const Bytes before = binaryOf(record);
    EXPECT_EQ(before, binaryOf(binary));
    EXPECT_EQ(xmlOf(record), xmlOf(tree));
    // The record itself does not change.
    EXPECT_EQ(record.User.size(), 4u);
    EXPECT_EQ(record.UserGroup.size(), 3u);
    EXPECT_EQ(binaryOf(record), before);
}

TEST(UserConfigTest, WhichGroupsHaveEveryRight) {
    struct Case {
        bool hasAllMask;
        std::set<int32_t> bits;
        std::set<uint16_t> app;
        bool every;
    };
    // Every right takes two things: 0 in AppAuthority, and either HasAllMask or allBit among the
    // bit values. The third and fourth cases fail for want of the 0. The fifth has 0x7FFFFFFF,
    // which sets the other 31 bits but is not allBit.
    const std::vector<Case> cases = {
        {true, {}, {0}, true},          {false, {allBit}, {0, 5}, true}, {false, {allBit}, {5}, false},
        {true, {}, {}, false},          {false, {0x7FFFFFFF}, {0}, false}, {false, {allBit, 1}, {0}, true},
    };
    for (const Case& c : cases) {
        const UserConfigGroup g = group(1, u"g", c.bits, c.app, c.hasAllMask);
        EXPECT_EQ(g.hasEveryRight(), c.every);
        UserConfig record;
        record.UserGroup = {g};
        record.User = {user(1, u"u", u"p")};
        UserConfig read;
        readXml(xmlOf(record), read);
        EXPECT_EQ(read.UserGroup.size(), c.every ? 0u : 1u);
        EXPECT_EQ(read.User.size(), c.every ? 0u : 1u);
    }
}

TEST(UserConfigTest, ReadingTheRightsOfAGroup) {
    std::vector<uint8_t> first25;
    std::vector<uint8_t> all30;
    // Numbers 0 to 24 go to first25 and 25 to 29 to all30; the insert below then puts the first
    // part in front, so all30 runs from 0 to 29.
    for (uint8_t n = 0; n < 30; ++n) (n < 25 ? first25 : all30).push_back(n);
    all30.insert(all30.begin(), first25.begin(), first25.end());
    std::vector<uint8_t> first26 = all30;
    first26.resize(26);
    std::set<int32_t> bits25;
    for (uint8_t n : first25) bits25.insert(static_cast<int32_t>(bitOfNumber[n]));

    // An empty bits set beside numbers that are not empty means that only the count of bit values
    // is compared.
    struct Case {
        const char* what;
        Fill stored;
        std::set<uint8_t> numbers;
        std::set<int32_t> bits;
        bool hasAll;
    };
    const auto older = [](std::vector<uint8_t> numbers_) {
        return [=](Q7Archive& a) { numbers<uint8_t>(a, 3, u"Authority", numbers_); };
    };
    // Older data has only key 3. Bit values are derived from the numbers, and a number without a
    // bit, such as 200, stays in Authority. With no stored flag, HasAllMask becomes true for 25 or
    // 30 numbers, but not for 26. With key 5 present, each value is looked up whole: 0x10 gives
    // 10, while 0x3 is kept but gives no number, not 0 and 1.
    const std::vector<Case> cases = {
        {"older numbers", older({0, 2, 3}), {0, 2, 3}, {0x1, 0x40, 0x400}, false},
        {"older, 25 numbers", older(first25), {first25.begin(), first25.end()}, bits25, true},
        {"older, 26 numbers", older(first26), {first26.begin(), first26.end()}, {}, false},
        {"older, 30 numbers", older(all30), {all30.begin(), all30.end()}, {}, true},
        {"older, 25 numbers and a stored flag",
         [=](Q7Archive& a) {
             // The same 25 numbers would turn the flag on; the stored false takes precedence.
             older(first25)(a);
             a.write<bool>(6, false, u"HasAllMask");
         },
         {first25.begin(), first25.end()},
         bits25,
         false},
        {"older number without a bit", older({0, 200}), {0, 200}, {0x1}, false},
        {"current bit values",
         [](Q7Archive& a) { numbers<int32_t>(a, 5, u"AuthoritiesI32", {0x3, 0x10, allBit}); },
         {10, 24},
         {0x3, 0x10, allBit},
         false},
        {"current form wins over the older",
         [](Q7Archive& a) {
             // Key 3 offers 1 and 2, but key 5 decides: 0x40 gives number 2, and 0 is kept as a
             // bit value without a number.
             numbers<uint8_t>(a, 3, u"Authority", {1, 2});
             numbers<int32_t>(a, 5, u"AuthoritiesI32", {0x40, 0});
         },
         {2},
         {0, 0x40},
         false},
        {"no rights stored", [](Q7Archive&) {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(c.what);
            UserConfigGroup read;
            // Old contents that must not survive. Even when nothing is stored, the rights are
            // emptied and the flag turns false, unlike the user and group lists of a record, which
            // keep what they held.
            read.Authority = {7};
            read.AuthoritiesI32 = {0x100};
            read.AppAuthority = {9};
            read.HasAllMask = true;
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.Authority, c.numbers);
            if (!c.bits.empty() || c.numbers.empty()) EXPECT_EQ(read.AuthoritiesI32, c.bits);
            else EXPECT_EQ(read.AuthoritiesI32.size(), c.numbers.size());
            EXPECT_EQ(read.HasAllMask, c.hasAll);
            EXPECT_TRUE(read.AppAuthority.empty());
        }
    }
}

TEST(UserConfigTest, BitValuesAreWrittenInSignedOrder) {
    UserConfigGroup g;
    g.AuthoritiesI32 = {0x1, allBit, 0x40000000};
    g.Authority = {0, 24, 29};
    g.AppAuthority = {300, 2};
    EXPECT_EQ(binaryOf(g), binaryOf(groupItems(0xFFFFFFFF, u"", {0, 24, 29}, {2, 300}, {allBit, 1, 0x40000000})));
    EXPECT_EQ(xmlOf(g), xmlOf(groupItems(0xFFFFFFFF, u"", {0, 24, 29}, {2, 300}, {allBit, 1, 0x40000000})));
    EXPECT_NE(xmlOf(g).find("\t<AuthoritiesI32Array type=\"array\" key=\"5\">\n"
                            "\t\t<AuthoritiesI32 type=\"int32\" key=\"5\">-2147483648</AuthoritiesI32>\n"
                            "\t\t<AuthoritiesI32 type=\"int32\" key=\"5\">1</AuthoritiesI32>\n"
                            "\t\t<AuthoritiesI32 type=\"int32\" key=\"5\">1073741824</AuthoritiesI32>\n"
                            "\t</AuthoritiesI32Array>\n"),
              std::string::npos)
        << xmlOf(g);
}

TEST(UserConfigTest, AnonymousRightsAndAbsentItems) {
    const UserConfigGeneral empty;
    // An empty set adds nothing to the binary form, while XML matches the empty list that the
    // helper writes.
    EXPECT_EQ(binaryOf(empty), binaryOf([](Q7Archive&) {}));
    EXPECT_EQ(xmlOf(empty), xmlOf(generalItems({})));
    for (bool xml : {false, true}) {
        UserConfigGeneral read;
        read.AnonymousAuthority = {4};
        readFrom(xml, [](Q7Archive&) {}, read);
        EXPECT_EQ(read.AnonymousAuthority, (std::set<uint16_t>{4}));
        // The repeated 8 collapses in the set, and the earlier 4 is gone: a stored list replaces
        // the old one.
        readFrom(xml, generalItems({8, 2, 8}), read);
        EXPECT_EQ(read.AnonymousAuthority, (std::set<uint16_t>{2, 8}));
        // Absent lists and fields keep what the record held.
        UserConfig record = fullRecord();
        readFrom(xml, [](Q7Archive&) {}, record);
        EXPECT_EQ(record.User.size(), 2u);
        EXPECT_EQ(record.UserGroup.size(), 2u);
        UserConfigUser u = user(4, u"n", u"p");
        readFrom(xml, [](Q7Archive& a) { a.write<bool>(4, true, u"NoPasswordWarning"); }, u);
        EXPECT_EQ(u.GroupId, 4u);
        EXPECT_EQ(u.Password.str(), u"p");
        EXPECT_TRUE(u.NoPasswordWarning);
    }
}

TEST(UserConfigTest, PasswordsStayOutOfTextForms) {
    const UserConfig record = fullRecord();
    // Leaves off the closing <&> of the stored password, so a copy with those characters escaped
    // would still be found.
    const std::u16string secret = u"pa\u00dfw\u00f6rt";
    for (const Q7Object* object : {static_cast<const Q7Object*>(&record), static_cast<const Q7Object*>(&record.User[0])})
        EXPECT_EQ(object->toString().str().find(secret), std::u16string::npos);
    // A damaged item after the password: the failure's text does not carry it.
    const Fill damaged = [](Q7Archive& a) {
        a.writeObject(3, Q7String(u"pa\u00dfw\u00f6rt"), u"Password");
        // One byte is written as a number where the form has a bool, so reading fails at an item
        // stored after the password.
        a.write<uint8_t>(4, 1, u"NoPasswordWarning");
    };
    UserConfigUser read;
    try {
        readBinary(binaryOf(damaged), read);
        ADD_FAILURE() << "no exception";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.toString().str().find(secret), std::u16string::npos);
        EXPECT_EQ(e.where().str().find(secret), std::u16string::npos);
    }
}

TEST(UserConfigTest, HostileCountsAreRefused) {
    // An authority array of four billion entries declared in a few bytes.
    const Fill hugeAuthority = [](Q7Archive& a) {
        a.createGroup(3);
        a.pathInto(3);
        a.write<uint32_t>(1, 4000000000u);
        const uint8_t few[4] = {1, 2, 3, 4};
        a.writeBinary(2, few, 4);
        a.pathOut();
    };
    UserConfigGroup g;
    EXPECT_THROW(readBinary(binaryOf(hugeAuthority), g), Q7Exception);
    // The same for the bit values and for a user list.
    const Fill hugeBits = [](Q7Archive& a) {
        // Declares 0xFFFFFFFF values with no data item. At four bytes each, the size would not fit
        // in 32 bits, so a check on a wrapped product would not be enough.
        a.createGroup(5);
        a.pathInto(5);
        a.write<uint32_t>(1, 0xFFFFFFFFu);
        a.pathOut();
    };
    EXPECT_THROW(readBinary(binaryOf(hugeBits), g), Q7Exception);
    const Fill hugeUsers = [](Q7Archive& a) {
        a.createGroup(1);
        a.pathInto(1);
        a.write<uint32_t>(1, 0xFFFFFFF0u);
        // The group meant for the users stays empty under a count of 0xFFFFFFF0, and no user may
        // be left in the record after the throw.
        a.createGroup(2);
        a.pathOut();
    };
    UserConfig record;
    EXPECT_THROW(readBinary(binaryOf(hugeUsers), record), Q7Exception);
    EXPECT_TRUE(record.User.empty());
}

TEST(UserConfigTest, DamagedFormsFailOnlyWithTheArchiveFailure) {
    // Unlike the third-party record, this one needs no bound list for its parts to be read, so a
    // plain new record is enough.
    expectDamageSurvived(binaryOf(fullRecord()), [] { return std::make_unique<UserConfig>(); });
}

}  // namespace
}  // namespace Morv::testing
