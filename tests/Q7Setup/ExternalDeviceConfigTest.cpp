/*
 * Checks how the UwbSecurity and ExternalDeviceConfig records are stored and read, in the binary
 * and the XML form. One set of test values is turned both into a record and into the expected
 * layout of items, and the two are compared. For reading, a layout is serialised and read into a
 * fresh record, or into a filled one where the test is about what is kept, reset or emptied.
 * ExternalDeviceConfig stores and reads its part only while subCategories points to a list with an
 * entry numbered 1, so tests bind that list first and keep it alive as long as the record is used.
 * The remaining tests feed in wrong types, false counts and damaged bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "UwbConfigTestSupport.h"

namespace Morv::testing {
namespace {

// The keys of the items at the top level of a binary form, in their stored order.
std::vector<int> topLevelKeys(const Bytes& bytes) {
    // Scans the bytes instead of reading a record, so the keys come out in the order in which they
    // are stored and not sorted. Items at a greater depth are skipped, so an object or a list
    // counts once, by its own key.
    struct Keys : Q7Archive::Scanner {
        std::vector<int> seen;
        void visitItem(uint8_t key, uint8_t, const void*) override {
            if (depth == 0) seen.push_back(key);
        }
    };
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    Keys keys;
    archive.scan(keys);
    return keys.seen;
}

// ---- Security ----

TEST(UwbSecurityTest, SecurityInBothFormsWithKeys18And12After11) {
    const UwbSecurity fresh;
    EXPECT_EQ(fresh.Mode, 0u);
    EXPECT_EQ(fresh.GpsInfo.Latitude, 0.0);
    EXPECT_TRUE(fresh.Actions.Guard.IrCutFilter == std::vector<uint8_t>{0});
    // Holds only while the defaults of the Security test struct equal those of the record. Other
    // tests lay out Security{} as the form of an untouched record, so a changed default has to be
    // changed in both.
    expectStoredAndRead(fresh, securityItems(Security{}));
    expectStoredAndRead(securityOf(filledSecurity()), securityItems(filledSecurity()));
    EXPECT_EQ(topLevelKeys(binaryOf(securityOf(filledSecurity()))),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 18, 12, 13, 14, 15, 16, 17}));
    // Keys 8 and 9 are gone, because an empty area list leaves no item in the binary form. Key 10
    // is missing from both lists, as the filled record has no baby areas either.
    EXPECT_EQ(topLevelKeys(binaryOf(fresh)),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 11, 18, 12, 13, 14, 15, 16, 17}));

    UwbSecurity read;
    // Several of these checks use literal values, so a field mixed up in the same way in
    // securityOf and securityItems would still show.
    readXml(xmlOf(securityItems(filledSecurity())), read);
    ASSERT_EQ(read.DetectArea.size(), 2u);
    EXPECT_EQ(read.DetectArea[1].Area, Q7Polygon({{10, 20}, {30, 40}, {-5, 60}}));
    EXPECT_EQ(read.GpsInfo.Longitude, -0.1278);
    EXPECT_EQ(read.Actions.Guard.NotifyMask, alarmAction.notifyMask);
    EXPECT_EQ(read.Actions.AutoJudge.AudioAlarm, 6);
    EXPECT_EQ(read.DelayTime, -30);
}

TEST(UwbSecurityTest, ModesAreStoredAsTheirLowByte) {
    struct Case {
        uint32_t held;
        uint8_t stored;
    };
    // The record holds 32 bits and the item 8, so the stored value is the held one modulo 256: 300
    // is 0x12C and leaves 0x2C, which is 44, while 256 leaves 0. 255 is the largest mode that
    // survives.
    const Case cases[] = {{300, 44}, {255, 255}, {256, 0}, {0x12345678u, 0x78}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        UwbSecurity security;
        security.Mode = c.held;
        security.PrivacyMode = c.held;
        security.AutoPrivacyMode = c.held;
        security.AutoJudgeMode = c.held;
        security.UseGps = c.held;
        Security stored;
        stored.modes.fill(c.stored);
        // Only the written forms are compared here. A record holding 300 reads back as 44 and so
        // would not equal itself; reading is checked below against the stored byte.
        expectForms(security, securityItems(stored));
        for (bool xml : {false, true}) {
            UwbSecurity read;
            readFrom(xml, securityItems(stored), read);
            for (uint32_t mode : {read.Mode, read.PrivacyMode, read.AutoPrivacyMode, read.AutoJudgeMode, read.UseGps})
                EXPECT_EQ(mode, c.stored);
        }
    }
}

TEST(UwbSecurityTest, AbsentItems) {
    // Starting from filled values makes a kept field differ from one that was reset to 0.
    const UwbSecurity filled = securityOf(filledSecurity());
    // Without keys 1 to 3, 5 and 6 the modes read as 0; without 11 the distance is kept; the
    // objects and the other numbers are kept too.
    const Fill some = [](Q7Archive& a) {
        object(a, 4, u"UserInfo", [](Q7Archive& x) { writeText(x, 1, u"other", u"Id"); });
        a.write<uint8_t>(18, 9, u"SetupStatus");
    };
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        // A new copy for each form, so that the XML round does not start from what the binary
        // round left.
        UwbSecurity read = filled;
        readFrom(xml, some, read);
        for (uint32_t mode : {read.Mode, read.PrivacyMode, read.AutoPrivacyMode, read.AutoJudgeMode, read.UseGps})
            EXPECT_EQ(mode, 0u);
        EXPECT_EQ(read.UserInfo.Id, Q7String(u"other"));
        EXPECT_EQ(read.SetupStatus, 9);
        EXPECT_EQ(read.Distance, filled.Distance);
        EXPECT_EQ(read.SmartMask, filled.SmartMask);
        EXPECT_EQ(read.GpsInfo.Latitude, filled.GpsInfo.Latitude);
        EXPECT_EQ(read.BabyAreaType, filled.BabyAreaType);
        EXPECT_EQ(read.Actions.Guard.RecordChannels, filled.Actions.Guard.RecordChannels);
        EXPECT_EQ(read.DetectArea.size(), 2u);
    }
}

TEST(UwbSecurityTest, EmptyAreaListsAreKeptFromBinaryAndEmptyFromXml) {
    const Fill none = securityItems(Security{});
    // The XML form names even the empty arrays, while the binary form has no trace of them. That
    // is why reading the same empty layout over a filled record empties its lists from XML and
    // leaves them alone from binary.
    const std::string xml = xmlOf(none);
    for (const char* name : {"DetectAreaArray", "PetAreaArray", "BabyAreaArray"})
        EXPECT_NE(xml.find(name), std::string::npos) << name;
    for (bool fromXml : {false, true}) {
        SCOPED_TRACE(fromXml ? "XML" : "binary");
        UwbSecurity read = securityOf(filledSecurity());
        // The filled record has one pet area; with this second one both lists hold two, and one
        // expected size serves for both.
        read.PetArea.push_back(areaOf({false, u"Kennel", {{1, 1}}, 3}));
        readFrom(fromXml, none, read);
        EXPECT_EQ(read.DetectArea.size(), fromXml ? 0u : 2u);
        EXPECT_EQ(read.PetArea.size(), fromXml ? 0u : 2u);
        // Empty from either form, because the filled record has no baby areas to keep.
        EXPECT_TRUE(read.BabyArea.empty());
    }
    // An empty "PetArea" array alone empties only the pet areas.
    const Fill onlyPets = [](Q7Archive& a) { a.writeEmptyArray(9, u"PetArea"); };
    UwbSecurity read = securityOf(filledSecurity());
    readXml(xmlOf(onlyPets), read);
    EXPECT_TRUE(read.PetArea.empty());
    EXPECT_EQ(read.DetectArea.size(), 2u);
    // A stored list of one over two areas: the first is read over, the second removed.
    read = securityOf(filledSecurity());
    readBinary(binaryOf([](Q7Archive& a) {
                   list(a, 8, u"DetectArea", {[](Q7Archive& x) { writeText(x, 2, u"Porch", u"Name"); }});
               }),
               read);
    ASSERT_EQ(read.DetectArea.size(), 1u);
    EXPECT_EQ(read.DetectArea[0].Name, Q7String(u"Porch"));
    // The stored element has only a name, so this colour can only come from the area that was
    // there before. An element built anew would have lost it.
    EXPECT_EQ(read.DetectArea[0].Color, 0xFF0000u);
}

// ---- The record ----

TEST(ExternalDeviceConfigTest, ARecordWithSecurityTwoNetworksAndTwoUsers) {
    const ExternalDeviceConfig fresh;
    EXPECT_EQ(fresh.categoryType, 255);
    EXPECT_EQ(fresh.version, 1u);
    EXPECT_EQ(fresh.subCategories, nullptr);
    expectForms(fresh, [](Q7Archive&) {});

    // The record keeps only a pointer to this list, so the list has to live as long as the records
    // that are bound to it.
    const auto bound = subCategories({1});
    ExternalDeviceConfig record;
    record.subCategories = &bound;
    record.Uwb = filledUwb();
    const Fill expected = [](Q7Archive& a) { object(a, 1, u"UwbConfig", filledUwbItems()); };
    // Records to read into must be bound too, since an unbound one reads nothing. That rules out
    // expectStoredAndRead, which makes plain new records, and calls for expectStoredForms with
    // this factory.
    const auto make = [&] {
        auto made = std::make_unique<ExternalDeviceConfig>();
        made->subCategories = &bound;
        return made;
    };
    expectStoredForms(record, expected, make);
    for (bool xml : {false, true}) {
        auto read = make();
        readFrom(xml, expected, *read);
        ASSERT_EQ(read->Uwb.Wifi.SsIdList.size(), 2u);
        ASSERT_EQ(read->Uwb.UserList.UserList.size(), 2u);
        EXPECT_EQ(read->Uwb.UserList.UserList[0].Email, Q7String(owner().email));
        EXPECT_EQ(read->Uwb.Security.PetArea.size(), 1u);
        // A network stored without a raw name reads back with its name's bytes.
        EXPECT_EQ(read->Uwb.Wifi.Info.SsId.RawId, (Bytes{'O', 'f', 'f', 'i', 'c', 'e'}));
    }
    expectDamageSurvived(binaryOf(expected), make, 60, 80);
}

TEST(ExternalDeviceConfigTest, OnlyBoundEntriesNumbered1) {
    ExternalDeviceConfig record;
    record.Uwb = filledUwb();
    const Fill stored = [](Q7Archive& a) { object(a, 1, u"UwbConfig", filledUwbItems()); };
    struct Case {
        const char* what;
        // An initializer_list does not own its elements. Here they live as long as the cases
        // array, so the cases are to be used in place and not copied out of this function.
        std::initializer_list<uint8_t> bound;
        bool acts;
    };
    const Case cases[] = {
        {"1", {1}, true},
        {"1 among others", {0, 2, 1, 20}, true},
        {"no 1", {0, 2, 3}, false},
        {"an empty list", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bound = subCategories(c.bound);
        // The bound list is new in each round, so the pointer has to be set again before the
        // record is used.
        record.subCategories = &bound;
        // The record is filled in all cases, so an empty form comes from the binding and not from
        // missing data. The explicit Fill gives both arms of the conditional the same type.
        expectForms(record, c.acts ? stored : Fill([](Q7Archive&) {}));
        for (bool xml : {false, true}) {
            ExternalDeviceConfig read;
            read.subCategories = &bound;
            readFrom(xml, stored, read);
            // The record starts without users, so 0 means that the stored part was passed over.
            EXPECT_EQ(read.Uwb.UserList.UserList.size(), c.acts ? 2u : 0u);
        }
    }
    // Unbound, nothing is read either.
    ExternalDeviceConfig read;
    // The record's subCategories is still null here, which has the same effect as a list without a
    // 1.
    readBinary(binaryOf(stored), read);
    EXPECT_TRUE(read.Uwb.Wifi.SsIdList.empty());
}

TEST(ExternalDeviceConfigTest, AnAbsentPartIsLeftAsItIs) {
    const auto bound = subCategories({1});
    // The number is the key of the part that is left out: 1 for the security, 2 for the network, 3
    // for the users. The other two are stored with default values.
    for (uint8_t kept = 1; kept <= 3; ++kept) {
        SCOPED_TRACE(kept);
        const Fill stored = [kept](Q7Archive& a) {
            object(a, 1, u"UwbConfig", [kept](Q7Archive& x) {
                if (kept != 1) object(x, 1, u"Security", securityItems(Security{}));
                if (kept != 2) object(x, 2, u"Wifi", wifiItems({}, Network{}, u"", InterfaceValues{}));
                if (kept != 3) object(x, 3, u"UserList", userListItems({}, {}, {}));
            });
        };
        ExternalDeviceConfig read;
        read.subCategories = &bound;
        read.Uwb = filledUwb();
        // From XML, where the empty lists of the parts that are there empty the record's.
        readXml(xmlOf(stored), read);
        // With kept at 2, for example, the mode goes from 2 to 0 and the users are emptied, while
        // the password stays. So each round shows both that the absent part is untouched and that
        // the others were read.
        EXPECT_EQ(read.Uwb.Security.Mode, kept == 1 ? 2u : 0u);
        EXPECT_EQ(read.Uwb.Wifi.Info.Password, Q7String(kept == 2 ? wifiPassword : u""));
        EXPECT_EQ(read.Uwb.UserList.UserList.size(), kept == 3 ? 2u : 0u);
    }
}

TEST(UwbSecurityTest, BadInputIsTheArchivesException) {
    struct Case {
        const char* what;
        Fill stored;
        int32_t code;
    };
    // The claimed lists hold no sub-groups at all, so nothing in the group backs their count. The
    // other cases store an item in another type than the one read; a width that differs counts as
    // such, so a 32-bit mode is refused and not cut to its low byte, and a float is not widened to
    // the latitude's double.
    const Case cases[] = {
        {"areas claiming 100,000 elements", claimedList(8, 100000), Q7Archive::Corrupt},
        {"areas claiming 4 billion elements", claimedList(10, 0xFFFFFFF0u), Q7Archive::Corrupt},
        {"an area that is a number", [](Q7Archive& a) { list(a, 9, u"PetArea", {[](Q7Archive& x) { x.write<uint8_t>(3, 1); }}); },
         Q7Archive::WrongType},
        {"a mode of 32 bits", [](Q7Archive& a) { a.write<uint32_t>(1, 300); }, Q7Archive::WrongType},
        {"a latitude of 32 bits",
         [](Q7Archive& a) { object(a, 7, u"GpsInfo", [](Q7Archive& x) { x.write<float>(1, 1.0f); }); },
         Q7Archive::WrongType},
        {"actions that are a number", [](Q7Archive& a) { a.write<uint32_t>(14, 1); }, Q7Archive::WrongType},
        {"the user as a number", [](Q7Archive& a) { a.write<uint8_t>(4, 1); }, Q7Archive::WrongType},
    };
    for (const auto& c : cases) {
        // A new record for each case, so that the lists checked below can only have been filled by
        // the failed read.
        UwbSecurity read;
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(c.stored), read); }), c.code) << c.what;
        // The pet areas are not part of this check: the case at key 9 fails while one of their
        // elements is being read.
        EXPECT_TRUE(read.DetectArea.empty() && read.BabyArea.empty()) << c.what;
    }
    // UwbSecurity needs no binding, so plain new records do here, unlike for ExternalDeviceConfig.
    expectDamageSurvived(binaryOf(securityItems(filledSecurity())), [] { return std::make_unique<UwbSecurity>(); }, 60,
                         100);
}

}  // namespace
}  // namespace Morv::testing
