/*
 * Checks how the Wi-Fi and user records are written to and read from the archive's binary and XML
 * forms. Expected forms are Fills that lay out the items by hand, and the records are compared
 * with them in both directions. Other tests read incomplete or odd forms into records that already
 * hold values, which shows what is replaced, emptied or kept. The last ones give damaged or
 * wrongly typed items, expect the archive's exception with a given code, and look for secrets in
 * the texts given out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "UwbConfigTestSupport.h"

namespace Morv::testing {
namespace {

// The byte array at key 5 of an object's binary form, read with the archive alone.
Bytes storedRawId(const Q7Object& network) {
    // The record writes itself, and the bytes are then read back without its own reading code. An
    // error made alike in writing and reading would cancel out in a round trip but shows here.
    const Bytes bytes = binaryOf(network);
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    // The parentheses matter: they make a vector of that many bytes, where braces would make a
    // vector of one byte with the count as its value.
    Bytes raw(archive.readArrayCount(5));
    // An empty vector has no storage to read into, so the read is left out when the count is 0.
    if (!raw.empty()) archive.readArray<uint8_t>(5, raw.data());
    return raw;
}

// ---- Networks ----

TEST(UwbWifiTest, NetworksInBothForms) {
    // A default network still writes six zero bytes of MAC address and an empty raw name.
    const UwbWifi::SsId fresh;
    EXPECT_EQ(fresh.MacAddress, (std::array<uint8_t, 6>{}));
    expectStoredAndRead(fresh, ssIdItems(Network{}));
    expectStoredAndRead(ssIdOf(office()), ssIdItems(office()));
    expectStoredAndRead(ssIdOf(hidden()), ssIdItems(hidden()));
}

// Writing fills key 5 from the Id when RawId is empty, and uses RawId alone when it is not.
// Reading takes what is stored, so a record written with an empty RawId comes back with a full
// one.
TEST(UwbWifiTest, TheRawNameIsTheTextsBytesWhenNoneIsHeld) {
    struct Case {
        const char* what;
        const char16_t* id;
        Bytes rawId;
        Bytes stored;
    };
    // The bytes are UTF-8. In the third case é (U+00E9) becomes C3 A9 and U+2615 becomes E2 98 95,
    // so six characters give nine bytes. The last case shows that the Id "abc" has no part in the
    // bytes once a raw name is held.
    const Case cases[] = {
        {"abc", u"abc", {}, {0x61, 0x62, 0x63}},
        {"nothing at all", u"", {}, {}},
        {"a text beyond ASCII", u"Caf\u00E9 \u2615", {}, {'C', 'a', 'f', 0xC3, 0xA9, ' ', 0xE2, 0x98, 0x95}},
        {"a raw name of its own", u"abc", {0x00, 0xFF}, {0x00, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Network n;
        n.id = c.id;
        n.rawId = c.rawId;
        n.stored = c.stored;
        const UwbWifi::SsId network = ssIdOf(n);
        EXPECT_EQ(storedRawId(network), c.stored);
        expectForms(network, ssIdItems(n));
        for (bool xml : {false, true}) {
            UwbWifi::SsId read;
            // Four old bytes, which match no case, make sure that the array is replaced and
            // resized, also when the stored one is empty.
            read.RawId = {9, 9, 9, 9};
            readFrom(xml, ssIdItems(n), read);
            EXPECT_EQ(read.RawId, c.stored);
        }
    }
    // Absent, the raw name is emptied.
    UwbWifi::SsId read = ssIdOf(hidden());
    // Only key 1 is stored here. The Id is replaced and the raw name emptied, while the signal
    // level keeps the 15 of hidden().
    readBinary(binaryOf([](Q7Archive& a) { writeText(a, 1, u"x", u"Id"); }), read);
    EXPECT_TRUE(read.RawId.empty());
    EXPECT_EQ(read.Id, Q7String(u"x"));
    EXPECT_EQ(read.SignalLevel, hidden().signal);
}

TEST(UwbWifiTest, AMacAddressOfAnotherLengthGivesAtMostSixBytes) {
    // Far longer than the six bytes of the member. The values wrap after 255, but the first six
    // are 1 to 6, which is all that may arrive.
    Bytes long4000(4000);
    for (size_t i = 0; i < long4000.size(); ++i) long4000[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        const char* what;
        // No value means that key 2 is missing altogether; an empty Bytes means that the item is
        // there with no elements. Both are expected to read as zeros.
        std::optional<Bytes> stored;
        std::array<uint8_t, 6> read;
    };
    const Case cases[] = {
        {"absent", std::nullopt, {0, 0, 0, 0, 0, 0}},
        {"no bytes", Bytes{}, {0, 0, 0, 0, 0, 0}},
        {"three bytes", Bytes{0xAA, 0xBB, 0xCC}, {0xAA, 0xBB, 0xCC, 0, 0, 0}},
        {"six bytes", Bytes{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"seven bytes", Bytes{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}},
        {"4,000 bytes", long4000, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        const Fill stored = [&](Q7Archive& a) {
            if (c.stored) byteArray(a, 2, u"MacAddress", *c.stored);
            // Written after the address, so that reading it correctly shows the reader is still in
            // its place after an address that was too short or too long.
            a.write<uint8_t>(4, 33, u"SignalLevel");
        };
        for (bool xml : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (xml ? " in XML" : " in binary"));
            UwbWifi::SsId read;
            // Set to a value found in no case, so the zeros expected after a short address must
            // come from the reading. Three stored bytes give AA BB CC 00 00 00, not AA BB CC EE EE
            // EE.
            read.MacAddress.fill(0xEE);
            readFrom(xml, stored, read);
            EXPECT_EQ(read.MacAddress, c.read);
            // Nothing beyond the six bytes was touched, and the items after it are read.
            EXPECT_EQ(read.SignalLevel, 33);
            // Written again, the record has the full six elements whatever length was read, and
            // the other items are at their defaults.
            EXPECT_EQ(binaryOf(read), binaryOf(ssIdItems({u"", {}, {}, c.read, u"", 33})));
        }
    }
}

// ---- The Wi-Fi settings ----

TEST(UwbWifiTest, TwoNetworksTheJoinedOneAndTheInterface) {
    const UwbWifi fresh;
    expectStoredAndRead(fresh, wifiItems({}, Network{}, u"", InterfaceValues{}));
    expectStoredAndRead(filledWifi(), filledWifiItems());
    UwbWifi read;
    // Reads once more from XML and looks at single values, among them a raw name with a zero byte,
    // which must come through the text form whole.
    readXml(xmlOf(filledWifiItems()), read);
    ASSERT_EQ(read.SsIdList.size(), 2u);
    EXPECT_EQ(read.SsIdList[1].RawId, (Bytes{0xFF, 0x00, 0x80}));
    EXPECT_EQ(read.Info.Password, Q7String(wifiPassword));
    EXPECT_EQ(read.InterfaceConfig.ExternalPort, 8080);
}

TEST(UwbWifiTest, AnEmptyNetworkListIsKeptFromBinaryAndEmptiedFromXml) {
    const Fill stored = wifiItems({}, office(), u"", InterfaceValues{});
    // Both searches find the same place, so no "SsIdList" stands before the "SsIdListArray". They
    // would also be equal if neither were found, which the next line rules out.
    EXPECT_EQ(xmlOf(stored).find("SsIdList"), xmlOf(stored).find("SsIdListArray"));
    EXPECT_NE(xmlOf(stored).find("SsIdListArray"), std::string::npos);
    for (bool xml : {false, true}) {
        // Starts with two networks and a password. The binary form of an empty list has no key 1,
        // so both networks stay; XML has an empty array and removes them. The empty password is a
        // stored item in either form and replaces the old one.
        UwbWifi read = filledWifi();
        readFrom(xml, stored, read);
        EXPECT_EQ(read.SsIdList.size(), xml ? 0u : 2u);
        EXPECT_EQ(read.Info.Password, Q7String(u""));
    }
    // A stored list of one keeps the first network's members that the stored one lacks.
    UwbWifi read = filledWifi();
    // The list shrinks from two networks to one, and the element that remains is read into, not
    // made anew. It takes the Id "New" and keeps office()'s cipher, but its address becomes zeros,
    // because a missing address is cleared.
    readBinary(binaryOf([](Q7Archive& a) { list(a, 1, u"SsIdList", {[](Q7Archive& x) { writeText(x, 1, u"New", u"Id"); }}); }),
               read);
    ASSERT_EQ(read.SsIdList.size(), 1u);
    EXPECT_EQ(read.SsIdList[0].Id, Q7String(u"New"));
    EXPECT_EQ(read.SsIdList[0].CipherType, Q7String(u"WPA2-PSK"));
    EXPECT_EQ(read.SsIdList[0].MacAddress, (std::array<uint8_t, 6>{}));
}

// ---- Users ----

TEST(UwbUserTest, UsersInBothForms) {
    const UwbUser fresh;
    expectStoredAndRead(fresh, userItems(User{}));
    expectStoredAndRead(userOf(owner()), userItems(owner()));
    expectStoredAndRead(userOf(guest()), userItems(guest()));
    // AuthInfo -1 is the INT8 -1 at key 13.
    for (bool xml : {false, true}) {
        UwbUser read;
        readFrom(xml, userItems(owner()), read);
        EXPECT_EQ(read.AuthInfo, -1);
        EXPECT_EQ(read.DeviceId, (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    }
    UwbUser read;
    // Reads key 13 straight from the record's own bytes with the archive, as a signed 8-bit item,
    // so the stored type is checked along with the value.
    int8_t stored = 0;
    Q7MemoryStream stream;
    load(stream, binaryOf(userOf(owner())));
    Q7Archive archive;
    archive.open(stream, false);
    EXPECT_TRUE(archive.read<int8_t>(13, stored));
    EXPECT_EQ(stored, -1);
}

// The items fall into two groups: keys 5, 6 and 9 are set to 0 when missing, the rest keep what
// the record held. The cases store one group each and leave the other out.
TEST(UwbUserTest, AbsentItems) {
    const User o = owner();
    struct Case {
        const char* what;
        Fill stored;
        int32_t authCam, authPush, mobileType;
    };
    const Case cases[] = {
        {"without 5, 6 and 9 the authorisations and the mobile type read as 0",
         [o](Q7Archive& a) {
             writeText(a, 1, u"other", u"Id");
             numbers<uint8_t>(a, 7, u"DeviceId", {7});
             a.write<int8_t>(13, 5, u"AuthInfo");
         },
         0, 0, 0},
        {"without the others they are kept",
         [o](Q7Archive& a) {
             a.write<int32_t>(5, 8, u"AuthCam");
             a.write<int32_t>(6, 9, u"AuthPush");
             a.write<int32_t>(9, 10, u"MobileType");
         },
         8, 9, 10},
    };
    for (const auto& c : cases) {
        for (bool xml : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (xml ? " in XML" : " in binary"));
            // The owner's 3, 1 and 2 differ from the values expected in both cases, so a number
            // left as it was would be noticed.
            UwbUser read = userOf(o);
            readFrom(xml, c.stored, read);
            EXPECT_EQ(read.AuthCam, c.authCam);
            EXPECT_EQ(read.AuthPush, c.authPush);
            EXPECT_EQ(read.MobileType, c.mobileType);
            // What stays absent keeps the owner's value.
            EXPECT_EQ(read.Password, Q7String(o.password));
            EXPECT_EQ(read.Email, Q7String(o.email));
            EXPECT_EQ(read.AppId, o.appId);
            EXPECT_EQ(read.RefreshTime, o.refreshTime);
        }
    }
}

TEST(UwbUserListTest, TheListAndTheContractNumbers) {
    expectStoredAndRead(UwbUserList(), userListItems({}, {}, {}));
    expectStoredAndRead(filledUserList(), filledUserListItems());
    // No users: no key 1 in a binary archive, so a list read from it keeps its users; an XML
    // archive holds an empty "UserList" array that empties the list. The same for the numbers.
    const Fill none = userListItems({}, {}, {});
    // A list with nothing in it writes no item at all, so its bytes equal those of an archive into
    // which nothing was written.
    EXPECT_EQ(binaryOf(UwbUserList()), binaryOf([](Q7Archive&) {}));
    for (bool xml : {false, true}) {
        // Starts with two users and two numbers of four bytes, so keeping and emptying give
        // different sizes.
        UwbUserList read = filledUserList();
        readFrom(xml, none, read);
        EXPECT_EQ(read.UserList.size(), xml ? 0u : 2u);
        EXPECT_EQ(read.CrtNo.size(), xml ? 0u : crtNumber.size());
        EXPECT_EQ(read.ContractNo.size(), xml ? 0u : contractNumber.size());
    }
    // A present array is resized to its count.
    UwbUserList read = filledUserList();
    // Covers both directions: the users go from two to one and the first number from four bytes to
    // one, while the second grows from four to six.
    readBinary(binaryOf(userListItems({guest()}, {1}, {2, 3, 4, 5, 6, 7})), read);
    ASSERT_EQ(read.UserList.size(), 1u);
    EXPECT_EQ(read.UserList[0].Id, Q7String(u"guest"));
    EXPECT_EQ(read.CrtNo, Bytes{1});
    EXPECT_EQ(read.ContractNo, (Bytes{2, 3, 4, 5, 6, 7}));
}

// ---- Bad input ----

// A byte array at key whose count claims more elements than its data holds.
Fill shortArray(uint8_t key, uint32_t claimed, const Bytes& data) {
    // Builds by hand the group that a binary array consists of: the element count at key 1 and the
    // bytes at key 2. The two are written separately, so the count need not fit the data. The
    // closing pathOut() returns to the level at which the group was opened.
    return [=](Q7Archive& a) {
        a.createGroup(key);
        a.pathInto(key);
        a.write<uint32_t>(1, claimed);
        a.writeBinary(2, data.data(), static_cast<uint32_t>(data.size()));
        a.pathOut();
    };
}

TEST(UwbWifiTest, BadInputIsTheArchivesException) {
    // Some cases refer to this array by reference, so it has to be declared before them and live
    // until their Fills have run.
    const int32_t wideBytes[] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* what;
        Fill stored;
        int32_t code;
    };
    // The codes separate three kinds of fault: Corrupt for a count the data cannot meet, WrongSize
    // for an array whose elements have another width, and WrongType for an item of another kind,
    // such as 16 bits where 8 are read.
    const Case ssIdCases[] = {
        {"a MAC address claiming more bytes than it holds", shortArray(2, 6, {1, 2, 3}), Q7Archive::Corrupt},
        {"a MAC address of 32-bit elements", [&](Q7Archive& a) { a.writeArray<int32_t>(2, wideBytes, 6); },
         Q7Archive::WrongSize},
        {"a MAC address as one number", [](Q7Archive& a) { a.write<uint32_t>(2, 7); }, Q7Archive::WrongType},
        {"a raw name claiming 4 GB", shortArray(5, 0xFFFFFFFFu, {1}), Q7Archive::Corrupt},
        {"a raw name claiming 100 bytes", shortArray(5, 100, {1, 2}), Q7Archive::Corrupt},
        {"a raw name as text", [](Q7Archive& a) { writeText(a, 5, u"abc", u"RawId"); }, Q7Archive::WrongType},
        {"a signal level of 16 bits", [](Q7Archive& a) { a.write<uint16_t>(4, 7); }, Q7Archive::WrongType},
        {"the name as a number", [](Q7Archive& a) { a.write<uint8_t>(1, 7); }, Q7Archive::WrongType},
    };
    for (const auto& c : ssIdCases) {
        // A new record for each case, so nothing read before one failure is present in the next.
        UwbWifi::SsId read;
        const int32_t code = archiveFailureCode([&] { readBinary(binaryOf(c.stored), read); });
        EXPECT_EQ(code, c.code) << c.what;
    }
    struct ListCase {
        const char* what;
        bool ofUsers;
        Fill stored;
        int32_t code;
    };
    const ListCase listCases[] = {
        {"a network list claiming 200,000 networks", false, claimedList(1, 200000), Q7Archive::Corrupt},
        {"a network list as a number", false, [](Q7Archive& a) { a.write<uint32_t>(1, 3); }, Q7Archive::WrongType},
        {"a user list claiming 4 billion users", true, claimedList(1, 0xFFFFFFF0u), Q7Archive::Corrupt},
        {"contract numbers claiming more bytes than held", true, shortArray(3, 1000, {1, 2, 3}), Q7Archive::Corrupt},
        {"a certificate number of 32-bit elements", true,
         [&](Q7Archive& a) { a.writeArray<int32_t>(2, wideBytes, 6); }, Q7Archive::WrongSize},
    };
    for (const auto& c : listCases) {
        UwbWifi wifi;
        UwbUserList users;
        // The two records are of different types, so one side is cast to the common base to give
        // the conditional a type; the other then converts to it.
        Q7Object& read = c.ofUsers ? static_cast<Q7Object&>(users) : wifi;
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(c.stored), read); }), c.code) << c.what;
        // A claimed count must not leave elements behind: after the failure the lists are as empty
        // as before, both in the record that was read and in the one that was not.
        EXPECT_TRUE(wifi.SsIdList.empty() && users.UserList.empty() && users.ContractNo.empty()) << c.what;
    }
    const Case userCases[] = {
        {"a device id claiming more bytes than held", shortArray(7, 50000, {1}), Q7Archive::Corrupt},
        {"an authorisation of 8 bits", [](Q7Archive& a) { a.write<uint8_t>(5, 1); }, Q7Archive::WrongType},
        {"AuthInfo of 32 bits", [](Q7Archive& a) { a.write<int32_t>(13, 1); }, Q7Archive::WrongType},
    };
    for (const auto& c : userCases) {
        UwbUser read;
        EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(c.stored), read); }), c.code) << c.what;
    }
    // The lambda makes a new record at each call, so a damaged read starts from defaults and not
    // from what an earlier one left.
    expectDamageSurvived(binaryOf(filledWifiItems()), [] { return std::make_unique<UwbWifi>(); }, 60, 100);
    expectDamageSurvived(binaryOf(filledUserListItems()), [] { return std::make_unique<UwbUserList>(); }, 60, 100);
}

// Passwords, addresses and numbers are kept as the stored form has them and appear in no text
// the records give out: no text form, and no exception text when a later item is bad.
TEST(UwbUserTest, SecretsAppearInNoTextForm) {
    EXPECT_TRUE(userOf(owner()).toString().isEmpty());
    EXPECT_TRUE(filledWifi().Info.toString().isEmpty());
    const User o = owner();
    // Four valid texts come first, then AuthCam as an 8-bit item where 32 bits are read. The
    // failure thus happens when the secrets are already in the record, which is when they could
    // reach the exception's text.
    const Fill bad = [o](Q7Archive& a) {
        writeText(a, 1, o.id, u"Id");
        writeText(a, 2, o.password, u"Password");
        writeText(a, 3, o.email, u"Email");
        writeText(a, 4, o.phone, u"Phone");
        a.write<uint8_t>(5, 1, u"AuthCam");
    };
    for (bool xml : {false, true}) {
        UwbUser read;
        try {
            readFrom(xml, bad, read);
            // Reached only if the read did not throw; without it the test would pass with no
            // exception text examined.
            ADD_FAILURE() << "an authorisation of another type is refused";
        } catch (const Q7Exception& e) {
            const std::u16string text = e.toString().str();
            // The owner's texts are used because none is empty: an empty text is found at position
            // 0 of any string, so guest() would make this check fail.
            for (const char16_t* secret : {o.password, o.email, o.phone})
                EXPECT_EQ(text.find(secret), std::u16string::npos);
        }
        // What was read before the failure keeps its new value.
        EXPECT_EQ(read.Password, Q7String(o.password));
    }
}

}  // namespace
}  // namespace Morv::testing
