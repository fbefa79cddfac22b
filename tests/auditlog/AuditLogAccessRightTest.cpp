/*
 * Tests the access right records of the audit log in their stored forms and in the texts they
 * show. Expected archives and streams are written item by item and compared with what a record
 * writes, after which the record must read back unchanged. Missing groups, wrong item types and
 * counts beyond the data must end in an exception. The text tests change the language or the names
 * of GUIDs midway, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogAccessRight.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The codes above the leaf, outermost first: 302301 lies under 300000, 302000 and 302300. A record
// derives them from its own code, the one thing its constructor is given.
const std::vector<uint32_t> addressPath{300000, 302000, 302300};

AuditLogServiceAccessRightAddress addressRecord() {
    AuditLogServiceAccessRightAddress record(302301);
    record.setTime(recordTestTime());
    record.setRight(guid(4, 0x77), u"operators");
    // One range per index across the three lists: A1 to B1 is allowed, A2 to B2 is denied.
    record.setRanges({true, false}, {u"A1", u"A2"}, {u"B1", u"B2"});
    return record;
}

// The address record: the base part, the service's empty group 6, the right's group 7 and
// the ranges as a BOOL array and two text lists.
Bytes addressRecordBytes() {
    return archiveBytes([](Q7Archive& a) {
        writeBaseItems(a, addressPath, 302301);
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, guid(4, 0x77));
        a.writeObject(2, Q7String(u"operators"));
        // Back to the top level first, or group 8 would be created inside group 7.
        a.pathOut();
        a.createGroup(8);
        a.pathInto(8);
        // A plain array, because std::vector<bool> packs its elements and has no bool pointer to
        // give.
        const bool flags[] = {true, false};
        a.writeArray(1, flags, 2);
        const Q7String starts[] = {u"A1", u"A2"};
        const Q7String ends[] = {u"B1", u"B2"};
        a.writeObjectRange(2, std::begin(starts), std::end(starts));
        a.writeObjectRange(3, std::begin(ends), std::end(ends));
        a.pathOut();
    });
}

TEST(AuditLogAccessRightForms, AddressArchiveByteForByteAndBack) {
    const AuditLogServiceAccessRightAddress record = addressRecord();
    EXPECT_EQ(record.path(), addressPath);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { record.archive(a); }), addressRecordBytes());
    expectRoundTrips<AuditLogServiceAccessRightAddress>(record, [](const auto& back, const auto&) {
        EXPECT_EQ(back.recordAllowFlags(), (std::vector<bool>{true, false}));
        EXPECT_EQ(back.recordEndAddresses(), (std::vector<Q7String>{u"B1", u"B2"}));
    });

    // Lists of unequal length keep their own lengths.
    AuditLogServiceAccessRightAddress uneven(302302);
    // Three flags, one start and no end: each list carries its own count, so nothing is padded or
    // cut to a common length.
    uneven.setRanges({true, false, true}, {u"a"}, {});
    expectRoundTrips<AuditLogServiceAccessRightAddress>(uneven, [](const auto& back, const auto&) {
        EXPECT_EQ(back.recordAllowFlags().size(), 3u);
        EXPECT_EQ(back.recordStartAddresses().size(), 1u);
        EXPECT_TRUE(back.recordEndAddresses().empty());
    });
}

TEST(AuditLogAccessRightForms, AddressStreamByteForByte) {
    const AuditLogServiceAccessRightAddress record = addressRecord();
    // The stream has neither keys nor groups. Each list opens with a four-byte count, and a flag
    // takes a single byte after it.
    const Bytes expected = streamOf([](Q7Stream& s) {
        writeBaseStream(s, addressPath, 302301);
        guid(4, 0x77).write(s);
        Q7String(u"operators").write(s);
        s.writeInt32(2);
        s.writeInt8(1);
        s.writeInt8(0);
        for (const auto& list : {std::vector<Q7String>{u"A1", u"A2"}, std::vector<Q7String>{u"B1", u"B2"}}) {
            s.writeInt32(2);
            for (const Q7String& text : list) text.write(s);
        }
    });
    EXPECT_EQ(streamOf([&](Q7Stream& s) { record.write(s); }), expected);
    expectTruncatedStreamsRefused(record, [] { return std::make_unique<AuditLogServiceAccessRightAddress>(0); });
}

TEST(AuditLogAccessRightForms, EmptyListsWriteNothingAndReadBackEmpty) {
    AuditLogServiceAccessRightAuth auth(302201);
    auth.setRight(MORVGUID::nullGuid(), u"");
    const Bytes bytes = archiveBytes([](Q7Archive& a) {
        const uint32_t path[] = {300000, 302000, 302200};
        a.writeArray(1, path, 3);
        a.write<uint32_t>(2, 302201);
        // Only the right is set on this record, so items 3 and 4 hold the values it was
        // constructed with.
        a.write<uint16_t>(3, 256);
        a.write<int64_t>(4, -1);
        a.createGroup(5);
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, MORVGUID::nullGuid());
        a.writeObject(2, Q7String());
        a.pathOut();
        // The group is written although the list in it has no item, so a reader can enter it and
        // find the list empty.
        a.createGroup(8);
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { auth.archive(a); }), bytes);
    AuditLogServiceAccessRightAuth back(0);
    // Filled beforehand, because a read that merely passed over the missing item would leave 1 and
    // 2 in place.
    back.setAuthorities({1, 2});
    readArchive(bytes, [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_TRUE(back.recordAuthorities().empty());

    AuditLogServiceAccessRightAddress address(302302);
    AuditLogServiceAccessRightAddress addressBack(0);
    addressBack.setRanges({true}, {u"x"}, {u"y"});
    readArchive(archiveBytes([&](Q7Archive& a) { address.archive(a); }), [&](Q7Archive& a) { addressBack.unarchive(a); });
    EXPECT_TRUE(addressBack.recordAllowFlags().empty());
    EXPECT_TRUE(addressBack.recordStartAddresses().empty());
    EXPECT_TRUE(addressBack.recordEndAddresses().empty());
}

TEST(AuditLogAccessRightForms, AuthAndDeviceRoundTrips) {
    AuditLogServiceAccessRightAuth auth(302202);
    auth.setRight(guid(2, 5), u"r");
    auth.setAuthorities({10, 400, -7, 2});
    auth.setTime(recordTestTime());
    // The codes are an INT32 array item.
    const Bytes expected = archiveBytes([](Q7Archive& a) {
        writeBaseItems(a, {300000, 302000, 302200}, 302202);
        a.createGroup(6);
        a.createGroup(7);
        a.pathInto(7);
        a.writeObject(1, guid(2, 5));
        a.writeObject(2, Q7String(u"r"));
        a.pathOut();
        a.createGroup(8);
        a.pathInto(8);
        const int32_t codes[] = {10, 400, -7, 2};
        a.writeArray(1, codes, 4);
        a.pathOut();
    });
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { auth.archive(a); }), expected);
    expectRoundTrips<AuditLogServiceAccessRightAuth>(auth, [](const auto& a, const auto& b) {
        EXPECT_EQ(a.path(), (std::vector<uint32_t>{300000, 302000, 302200}));
        EXPECT_EQ(a.right(), b.right());
        EXPECT_EQ(a.recordAuthorities(), b.recordAuthorities());
    });
    Bytes stream = streamOf([&](Q7Stream& s) { auth.write(s); });
    // The authority list ends the stream: a count of four bytes and four codes of four bytes each
    // make the 20.
    EXPECT_EQ(Bytes(stream.end() - 20, stream.end()), streamOf([](Q7Stream& s) {
                  s.writeInt32(4);
                  for (int32_t code : {10, 400, -7, 2}) s.writeInt32(code);
              }));
    // A count the stream cannot hold is refused before anything is sized.
    stream[stream.size() - 20] = 0xff;
    stream[stream.size() - 19] = 0xff;
    Q7MemoryStream in;
    loadExactly(in, stream);
    AuditLogServiceAccessRightAuth back(0);
    EXPECT_THROW(back.read(in), Q7RangeException);

    AuditLogServiceAccessRightDevice device(302101);
    device.setRight(guid(2, 6), u"r2");
    // A device right names two more things, each by a GUID and a stored name. All of them differ,
    // so that swapped members show up.
    device.setFirst(guid(3, 1), u"cam");
    device.setSecond(guid(3, 2), u"group");
    expectRoundTrips<AuditLogServiceAccessRightDevice>(device, [](const auto& a, const auto& b) {
        EXPECT_EQ(a.path(), (std::vector<uint32_t>{300000, 302000, 302100}));
        EXPECT_EQ(a.recordRightName(), b.recordRightName());
        EXPECT_EQ(a.first(), b.first());
        EXPECT_EQ(a.recordFirstName(), b.recordFirstName());
        EXPECT_EQ(a.second(), b.second());
        EXPECT_EQ(a.recordSecondName(), b.recordSecondName());
    });
}

TEST(AuditLogAccessRightForms, MissingGroupsAreRefused) {
    AuditLogServiceAccessRight plain(302000);
    // The base record lacks a group that the authority record has to enter. An empty group reads
    // as an empty list, but an absent one is an error.
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { plain.archive(a); });
    AuditLogServiceAccessRightAuth auth(0);
    expectFailure([&] { readArchive(bytes, [&](Q7Archive& a) { auth.unarchive(a); }); }, Q7Archive::PathNotFound,
                  u"Q7Archive::pathInto");
    // A list stored as a single number.
    const Bytes wrong = archiveBytes([](Q7Archive& a) {
        a.createGroup(5);
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
        a.pathInto(8);
        // The authority list is read from key 1 as an INT32 array, so a lone INT32 there has the
        // right key and the wrong form.
        a.write<int32_t>(1, 5);
        a.pathOut();
    });
    EXPECT_THROW(readArchive(wrong, [&](Q7Archive& a) { auth.unarchive(a); }), Q7Exception);

    // A text list whose count its archive cannot hold.
    const Bytes hostile = archiveBytes([](Q7Archive& a) {
        a.createGroup(5);
        a.createGroup(6);
        a.createGroup(7);
        a.createGroup(8);
        a.pathInto(8);
        // Key 2 holds the start addresses, stored as a group whose item 1 is the count. It claims
        // 60 texts and contains none, and the read must get through the empty groups before it to
        // find that out.
        a.createGroup(2);
        a.pathInto(2);
        a.write<uint32_t>(1, 60);
        a.pathOut();
        a.pathOut();
    });
    AuditLogServiceAccessRightAddress address(0);
    expectFailure([&] { readArchive(hostile, [&](Q7Archive& a) { address.unarchive(a); }); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
}

class AuditLogAccessRightTexts : public AuditLogTextTest {};

TEST_F(AuditLogAccessRightTexts, DetailByLeafCode) {
    struct Case {
        uint32_t code;
        const char16_t* detail;
    };
    const Case cases[] = {
        {302101, u"Device Access Authority has been added."}, {302102, u"Device Access Authority has been deleted."},
        {302201, u"Permission has been added."},              {302202, u"Permission has been deleted."},
        {302301, u"IP Access has been set."},                 {302302, u"IP Access has been removed."},
        {302000, u""},                                        {302303, u""},
    };
    // The code alone picks the sentence, whichever of these classes holds it. 302000 is no leaf
    // and 302303 has no sentence, so both give an empty text. The address record is left out
    // because it adds lines of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(AuditLogServiceAccessRight(c.code).detailText(), Q7String(c.detail)) << c.code;
        EXPECT_EQ(AuditLogServiceAccessRightDevice(c.code).detailText(), Q7String(c.detail)) << c.code;
        EXPECT_EQ(AuditLogServiceAccessRightAuth(c.code).detailText(), Q7String(c.detail)) << c.code;
    }
    AuditLogServiceAccessRight record(302101);
    EXPECT_EQ(record.categoryText(), Q7String(u"Authority"));
    EXPECT_TRUE(record.typeText().isEmpty());
    EXPECT_EQ(AuditLogServiceAccessRightDevice(302101).typeText(), Q7String(u"Device"));
}

TEST_F(AuditLogAccessRightTexts, AddressDetailLines) {
    struct Case {
        uint32_t code;
        std::vector<bool> flags;
        std::vector<Q7String> starts;
        std::vector<Q7String> ends;
        const char16_t* detail;
    };
    // A line break follows the sentence even when no range comes after it, and further breaks
    // stand only between ranges. The shortest list sets the number of ranges: three flags with two
    // starts and two ends give two lines, one flag with no end gives none. A code without a
    // sentence, such as 302309, still keeps the break.
    const Case cases[] = {
        {302301, {true, false}, {u"A1", u"A2"}, {u"B1", u"B2"},
         u"IP Access has been set.\n    \tAllow-A1~B1\n    \tDeny-A2~B2"},
        {302301, {}, {}, {}, u"IP Access has been set.\n"},
        {302302, {true, true, false}, {u"a", u"b"}, {u"c", u"d"}, u"IP Access has been removed.\n    \tAllow-a~c\n    \tAllow-b~d"},
        {302309, {false}, {u"a"}, {u"c"}, u"\n    \tDeny-a~c"},
        {302301, {true}, {u"a", u"b"}, {}, u"IP Access has been set.\n"},
    };
    for (const Case& c : cases) {
        AuditLogServiceAccessRightAddress record(c.code);
        record.setRanges(c.flags, c.starts, c.ends);
        EXPECT_EQ(record.detailText(), Q7String(c.detail));
    }
    useGerman();
    AuditLogServiceAccessRightAddress record = addressRecord();
    EXPECT_EQ(record.detailText(), Q7String(u"IP-Zugriff wurde festgelegt.\n    \tZulassen-A1~B1\n    \tVerweigern-A2~B2"));
}

TEST_F(AuditLogAccessRightTexts, AuthorityList) {
    // These must match the arguments of productDisplayName below, since the connection entry
    // contains the product's name.
    productIdentity.oemCode = 0;
    productIdentity.productType = 1;
    productIdentity.certFlags = 0;
    const Q7String product(productDisplayName(0, 1, 0));
    const Q7String connection = Q7String().format(u"%@ Setup Connection", &product);
    struct Case {
        std::vector<int32_t> codes;
        Q7String target;
    };
    // A code without a name is skipped and leaves no blank line: 9999 vanishes between 400 and
    // 401, and 2 and -1 together give an empty text. Each entry is indented by four blanks, with a
    // line break between entries and none at the end.
    const Case cases[] = {
        {{10, 2}, Q7String(u"    ").append(connection)},
        {{}, u""},
        {{2, -1}, u""},
        {{1, 400, 9999, 401}, u"    Storage Setup\n    Live Watch\n    PTZ Control"},
        {{2, 100}, u"    Device Setup"},
    };
    for (const Case& c : cases) {
        AuditLogServiceAccessRightAuth record(302201);
        record.setAuthorities(c.codes);
        EXPECT_EQ(record.targetText(), c.target);
    }
    EXPECT_EQ(AuditLogServiceAccessRightAuth::authorityText(508), english(5846));

    useGerman();
    AuditLogServiceAccessRightAuth record(302201);
    // The second value is 1, the code of Storage Setup above. Having 10 come before 1 shows that
    // the lines keep the order of the codes given and are not sorted.
    record.setAuthorities({10, 43 - 42});
    EXPECT_EQ(record.targetText(), Q7String().format(u"    Verbindung zur %@-Einrichtung\n    Speichereinrichtung", &product));
}

TEST_F(AuditLogAccessRightTexts, NamesAndTargets) {
    AuditLogServiceAccessRightDevice device(302101);
    device.setRight(guid(1, 0xa), u"stored right");
    // Set to show that it is not used: nameText of a device record gives the right, not the user.
    device.setUserName(u"admin");
    EXPECT_EQ(device.targetText(), Q7String(u"-"));  // nothing named, the hyphen stands
    EXPECT_EQ(device.nameText(), Q7String(u"stored right"));
    device.setFirst(guid(2, 0xb), u"cam");
    device.setSecond(MORVGUID::nullGuid(), u"group");
    EXPECT_EQ(device.targetText(), Q7String(u"cam-group"));

    // From here a GUID has a current name, n and its second number in hex, and that name goes
    // before the stored one: 0xa turns "stored right" into "na".
    nameGuidsByNumber();
    EXPECT_EQ(device.nameText(), Q7String(u"na"));
    EXPECT_EQ(device.targetText(), Q7String(u"nb-group"));  // the null GUID has no name

    AuditLogServiceAccessRightAuth auth(302201);
    // With a null GUID the stored name remains the fallback, although names are available now.
    auth.setRight(MORVGUID::nullGuid(), u"stored");
    EXPECT_EQ(auth.nameText(), Q7String(u"stored"));

    // The address record names its user and shows the right as its target.
    AuditLogServiceAccessRightAddress address(302301);
    address.setRight(guid(1, 0xc), u"stored");
    address.setUserName(u"admin");
    address.setUserAddress(u"10.0.0.5");
    EXPECT_EQ(address.targetText(), Q7String(u"nc"));
    EXPECT_EQ(address.nameText(), Q7String(u"admin(10.0.0.5)"));
}

}  // namespace
