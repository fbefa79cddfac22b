// The network information record: defaults, copies, its current stored forms byte for byte,
// and archives of every older version written item by item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7NetworkInfo.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace testing;
using Uri = Q7NetworkInfo::Uri;

Uri uri(int i) {
    const Q7String n = withFormat(u"%d", i);
    return Uri(Q7String(u"rtsp://cam/") + n, Q7String(u"http://cam/") + n, Q7String(u"profile") + n);
}

// A record with every field away from its default.
Q7NetworkInfo filled() {
    Q7NetworkInfo info;
    info.AddressType = 2;
    info.ResolveAddressType = 1;
    info.CommandProtocolType = 3;
    info.MediaStreamingProtocolType = 4;
    info.MediaRecordProtocolType = 5;
    info.MediaSearchProtocolType = 6;
    info.Address = u"192.0.2.10";
    info.UserId = u"admin";
    // The non-ASCII letter shows the text encoding: the archive test expects it as the two bytes
    // C3 A4, which is UTF-8.
    info.Password = u"pässword";
    info.ExtraServerAddress = u"relay.example";
    info.MacAddress = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    // Ports run from 8000 to 8012. The last must not be 0, because reading replaces a zero in
    // entry 12 with entry 6 and the record would no longer come back equal.
    for (uint16_t i = 0; i < 13; ++i) info.Port[i] = static_cast<uint16_t>(8000 + i);
    info.ProfileToken = u"main";
    info.RtrpUri = u"rtsp://cam/main";
    // Left empty, this text would come back from an archive as a copy of RtrpUri, and the round
    // trip would fail.
    info.HttpRtspUri = u"http://cam/main";
    // Four paths, the number the stream form writes. The empty one in the middle shows that a gap
    // keeps its place.
    info.OnvifServicePath = {u"/onvif/device", u"/onvif/media", u"", u"/onvif/ptz"};
    info.OnvifExtraServicePath = {u"/onvif/events", u"/onvif/analytics"};
    info.ResolvedAddress = u"198.51.100.7";
    // Groups of two and one: stored flat, the three Uris have the start indexes 0 and 2 that the
    // archive test expects under key 23.
    info.UriGroups = {{uri(1), uri(2)}, {uri(3)}};
    info.UriIndex = {1, 2, 3, 4};
    info.EncryptionType = 2;
    info.IsControlCenterId = true;
    // The top bit is set, so the value survives only if it is handled as unsigned 32-bit.
    info.OnvifAuthType = 0x80000001u;
    info.MorvProtoTlsType = 9;
    return info;
}

TEST(Q7NetworkInfo, DefaultsAreThoseOfANewRecord) {
    const Q7NetworkInfo info;
    EXPECT_EQ(info.version.value, 772u);
    // 0x0304 is 3 * 256 + 4 = 772, the same number the new record above holds. The thresholds used
    // by the older archives below, such as 513 and 769, are on this scale.
    EXPECT_EQ(Q7NetworkInfo::Version().value, 0x0304u);
    EXPECT_EQ(Q7NetworkInfo::Version(256).value, 256u);
    // -1 means not set and differs from a stored 0: reading turns some media types from -1 into 0
    // when the command protocol is 0.
    for (int32_t type : {info.AddressType, info.ResolveAddressType, info.CommandProtocolType,
                         info.MediaStreamingProtocolType, info.MediaRecordProtocolType, info.MediaSearchProtocolType})
        EXPECT_EQ(type, -1);
    for (const Q7String* text : {&info.Address, &info.UserId, &info.Password, &info.ExtraServerAddress,
                                 &info.ProfileToken, &info.RtrpUri, &info.HttpRtspUri, &info.ResolvedAddress})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(info.MacAddress, (std::array<uint8_t, 6>{}));
    EXPECT_EQ(info.Port, (std::array<uint16_t, 13>{}));
    // Both path lists start as four empty strings, not as empty lists, so a list read with count 0
    // can be told from one that was left alone.
    EXPECT_EQ(info.OnvifServicePath, std::vector<Q7String>(4));
    EXPECT_EQ(info.OnvifExtraServicePath, std::vector<Q7String>(4));
    EXPECT_TRUE(info.UriGroups.empty());
    EXPECT_EQ(info.UriIndex, (std::array<uint32_t, 4>{}));
    EXPECT_EQ(info.EncryptionType, 0);
    EXPECT_FALSE(info.IsControlCenterId);
    EXPECT_EQ(info.OnvifAuthType, 0u);
    EXPECT_EQ(info.MorvProtoTlsType, 0);
    EXPECT_EQ(info.hash(), 0u);
    EXPECT_TRUE(info.toString().isEmpty());
    const Uri empty;
    EXPECT_TRUE(empty.rtspTcpUri.isEmpty() && empty.httpRtspUri.isEmpty() && empty.profileToken.isEmpty());
    // A Uri and a version yield null from clone(), while a whole record yields a full copy, as the
    // copy test below checks.
    EXPECT_EQ(static_cast<const Q7Object&>(empty).clone(), nullptr);
    EXPECT_EQ(Q7NetworkInfo::Version().clone(), nullptr);
}

// The two ways of copying differ only in the version: a constructed copy takes 300 from the
// source, an assigned one stays at its own 772.
TEST(Q7NetworkInfo, CopyConstructionTakesTheVersionAndCopyAssignmentKeepsItsOwn) {
    Q7NetworkInfo source = filled();
    source.version.value = 300;
    const Q7NetworkInfo constructed(source);
    EXPECT_TRUE(constructed == source);
    EXPECT_EQ(constructed.version.value, 300u);

    Q7NetworkInfo assigned;
    assigned = source;
    EXPECT_EQ(assigned.version.value, 772u);
    // The version is evened out by hand first, so the comparison is about the other fields whether
    // or not equality looks at the version.
    assigned.version.value = 300;
    EXPECT_TRUE(assigned == source);

    // Assigning a record to itself must not empty its strings or lists before they are copied.
    Q7NetworkInfo& self = assigned;
    assigned = self;
    EXPECT_TRUE(assigned == source);

    // clone() hands over a new object through a base pointer. The unique_ptr owns it, and the cast
    // shows that the dynamic type is the full record.
    std::unique_ptr<Q7Object> copy(source.clone());
    auto* cloned = dynamic_cast<Q7NetworkInfo*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(*cloned == source);
}

TEST(Q7NetworkInfo, EveryFormReadsBack) {
    expectRoundTrips(filled());
    // A new record survives the rules applied on reading: entry 12 of the ports takes entry 6,
    // which is 0 as well, and HttpRtspUri takes an RtrpUri that is empty too.
    expectRoundTrips(Q7NetworkInfo());
    // The stream form writes exactly four service paths and keeps the others' count.
    Q7NetworkInfo info = filled();
    // A new record starts with four empty extra paths, so the count 0 has to be stored and applied
    // for this list to come back empty.
    info.OnvifExtraServicePath.clear();
    expectRoundTrips(info);
}

// ---- The current archive form, laid out by hand ----

HandItem stringsItem(uint8_t key, const std::vector<std::string>& texts) {
    // A list is a group: key 1 holds the count and the elements follow from key 2. Two texts thus
    // give key 1 = 2, then keys 2 and 3.
    std::vector<HandItem> members{scalarItem<uint32_t>(1, static_cast<uint32_t>(texts.size()))};
    // Keys are one byte and start at 2, so this helper can lay out at most 254 texts before a key
    // wraps round.
    for (size_t i = 0; i < texts.size(); ++i) members.push_back(stringItem(static_cast<uint8_t>(i + 2), texts[i]));
    return groupItem(key, std::move(members));
}

// A stored Uri is a group of three texts: the rtsp address under key 1, the http address under 2
// and the profile under 3.
HandItem uriItem(uint8_t key, int i) {
    const std::string n = std::to_string(i);
    return groupItem(key, {stringItem(1, "rtsp://cam/" + n), stringItem(2, "http://cam/" + n),
                           stringItem(3, "profile" + n)});
}

// Items are expected in the order they are written, which is not the order of their keys: the Uri
// list, key 19, comes after key 22. Moving a write in the record changes the bytes and fails here,
// even if every key stays the same.
TEST(Q7NetworkInfo, ArchiveFormByteForByte) {
    std::vector<uint16_t> ports;
    // The same 8000 to 8012 that filled() puts into the record.
    for (uint16_t i = 0; i < 13; ++i) ports.push_back(static_cast<uint16_t>(8000 + i));
    const Bytes expected = handArchive({
        groupItem(1, {scalarItem<int32_t>(1, 772)}),
        scalarItem<int32_t>(2, 2),
        stringItem(3, "192.0.2.10"),
        stringItem(4, "admin"),
        stringItem(5, "p\xC3\xA4ssword"),
        stringItem(6, "relay.example"),
        arrayItem<uint8_t>(7, {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}),
        arrayItem<uint16_t>(8, ports),
        scalarItem<int32_t>(9, 3),
        scalarItem<int32_t>(10, 4),
        stringItem(11, "main"),
        stringItem(12, "rtsp://cam/main"),
        stringsItem(13, {"/onvif/device", "/onvif/media", "", "/onvif/ptz"}),
        scalarItem<int32_t>(14, 5),
        scalarItem<int32_t>(15, 6),
        stringsItem(16, {"/onvif/events", "/onvif/analytics"}),
        stringItem(17, "198.51.100.7"),
        stringItem(18, "http://cam/main"),
        arrayItem<uint32_t>(20, {1, 2, 3, 4}),
        scalarItem<uint8_t>(21, 2),
        scalarItem<int32_t>(22, 1),
        groupItem(19, {scalarItem<uint32_t>(1, 3), uriItem(2, 1), uriItem(3, 2), uriItem(4, 3)}),
        arrayItem<uint8_t>(23, {0, 2}),
        scalarItem<uint32_t>(24, 0x80000001u),
        scalarItem<bool>(25, true),
        scalarItem<uint8_t>(26, 9),
    });
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { filled().archive(a); }), expected);
}

// The stream form has no keys, so a field is known only by its place. Integers are little-endian,
// and a text is a 16-bit length followed by its bytes. Inserting or moving a field shifts all that
// follows and makes earlier streams unreadable.
TEST(Q7NetworkInfo, StreamFormByteForByte) {
    Q7NetworkInfo info;
    info.AddressType = 1;
    info.Address = u"h";
    info.MacAddress = {1, 2, 3, 4, 5, 6};
    // 554 is 0x022A, stored as 2A 02, so this entry shows the byte order. Entry 12 gets its own
    // nonzero value to be told from it.
    info.Port[6] = 554;
    info.Port[12] = 80;
    info.OnvifServicePath[1] = u"p";
    info.OnvifExtraServicePath = {u"e"};
    info.UriGroups = {{Uri(u"r", u"", u"t")}};
    info.UriIndex = {0, 1, 0, 0};
    info.EncryptionType = 3;
    info.IsControlCenterId = true;
    Bytes expected;
    const auto add = [&](std::initializer_list<uint8_t> bytes) { expected.insert(expected.end(), bytes); };
    const auto add32 = [&](uint32_t v) { append32(expected, v); };
    add32(772);
    add32(1);
    // The text "h" takes three bytes, 1 0 and the letter. Each of the three empty texts after it
    // is just a length of 0 0.
    add({1, 0, 'h', 0, 0, 0, 0, 0, 0});  // Address, UserId, Password, ExtraServerAddress
    add({1, 2, 3, 4, 5, 6});
    // Thirteen ports of two bytes each, without a count. Entry 6 gives 2A 02, entry 12 gives 50
    // 00, the others 00 00.
    for (int i = 0; i < 13; ++i) add({static_cast<uint8_t>(i == 6 ? 0x2A : i == 12 ? 80 : 0), static_cast<uint8_t>(i == 6 ? 2 : 0)});
    // An unset type, -1, is four bytes of FF. This record leaves five types unset, and five such
    // words appear in the expected bytes. Their values are equal, so this test cannot notice two
    // of them changing places.
    add32(0xFFFFFFFFu);
    add32(0xFFFFFFFFu);
    add({0, 0, 0, 0});                   // ProfileToken, RtrpUri
    add({0, 0, 1, 0, 'p', 0, 0, 0, 0});  // the four service paths, no count
    add32(0xFFFFFFFFu);
    add32(0xFFFFFFFFu);
    // Unlike the service paths, the extra paths carry a 32-bit count, here 1, before their texts.
    add32(1);
    add({1, 0, 'e'});
    add({0, 0, 0, 0});  // ResolvedAddress, HttpRtspUri
    // The number of Uris over all groups, followed by the three texts of each: "r", an empty one
    // and "t".
    add32(1);
    add({1, 0, 'r', 0, 0, 1, 0, 't'});
    // The four entries of UriIndex, 0 1 0 0, again without a count.
    add32(0);
    add32(1);
    add32(0);
    add32(0);
    add({3});
    add32(0xFFFFFFFFu);
    // The number of groups, followed by one byte for each group's start index: a single group that
    // starts at Uri 0.
    add32(1);
    add({0});
    add32(0);
    // IsControlCenterId as one byte, then MorvProtoTlsType.
    add({1, 0});
    EXPECT_EQ(streamBytes(info), expected);
}

// ---- Uri groups ----

TEST(Q7NetworkInfo, GroupsAreStoredFlatWithTheirStartIndexesAndEmptyOnesAreDropped) {
    Q7NetworkInfo info;
    // Sizes 2, 0 and 3 give five Uris and the start indexes 0, 2 and 2. The empty group shares its
    // start with the one after it.
    info.UriGroups = {{uri(1), uri(2)}, {}, {uri(3), uri(4), uri(5)}};
    readArchive(archiveBytes([&](Q7Archive& a) { info.archive(a); }), [](Q7Archive& a) {
        EXPECT_EQ(a.readArrayCount(19), 5u);
        uint8_t separators[3] = {};
        // The count is checked before the read because the buffer holds just three bytes. A failed
        // ASSERT leaves only this lambda, and the test then goes on with the round trips.
        ASSERT_EQ(a.readArrayCount(23), 3u);
        a.readArray<uint8_t>(23, separators);
        EXPECT_EQ(Bytes(separators, separators + 3), (Bytes{0, 2, 2}));
    });
    // A group ends where the next one starts, so the second spans 2 to 2, holds nothing and is not
    // rebuilt. Writing and reading back therefore gives two groups, not three.
    const std::vector<Q7NetworkInfo::UriGroup> expected{{uri(1), uri(2)}, {uri(3), uri(4), uri(5)}};
    Q7NetworkInfo out;
    roundTripBinary(info, out);
    EXPECT_EQ(out.UriGroups, expected);
    Q7NetworkInfo fromXml;
    roundTripXml(info, fromXml);
    EXPECT_EQ(fromXml.UriGroups, expected);
    Q7NetworkInfo fromStream;
    readStream(streamBytes(info), fromStream);
    EXPECT_EQ(fromStream.UriGroups, expected);
}

TEST(Q7NetworkInfo, GroupsWithoutUrisStoreNoUriAndReadAsNothing) {
    Q7NetworkInfo info;
    // One group with no Uri differs from no group at all: it still stores its start index, so key
    // 23 has count 1 while key 19 has count 0.
    info.UriGroups = {{}};
    readArchive(archiveBytes([&](Q7Archive& a) { info.archive(a); }), [](Q7Archive& a) {
        EXPECT_EQ(a.readArrayCount(19), 0u);
        EXPECT_EQ(a.readArrayCount(23), 1u);
    });
    // Without any group, key 19 still holds count 0 and key 23 is absent.
    readArchive(archiveBytes([](Q7Archive& a) { Q7NetworkInfo().archive(a); }), [](Q7Archive& a) {
        EXPECT_EQ(a.readArrayCount(19), 0u);
        EXPECT_FALSE(a.itemInfo(23));
    });
    // Starting from a record with groups shows that an empty stored list neither clears them nor
    // adds an empty one.
    Q7NetworkInfo out = filled();
    roundTripBinary(info, out);
    EXPECT_EQ(out.UriGroups, filled().UriGroups);
}

// Groups are added on reading, not replaced, so reading twice into one record doubles them. A
// caller who wants just the stored groups has to start from a record without any.
TEST(Q7NetworkInfo, ReadingAppendsTheStoredGroupsToThoseHeld) {
    Q7NetworkInfo stored;
    stored.UriGroups = {{uri(7)}};
    const std::vector<Q7NetworkInfo::UriGroup> expected{{uri(1), uri(2)}, {uri(3)}, {uri(7)}};
    Q7NetworkInfo out = filled();
    // The stored start index 0 counts within the stored list. The new group lands behind the two
    // held ones, and theirs keep their Uris.
    roundTripBinary(stored, out);
    EXPECT_EQ(out.UriGroups, expected);
    // Filled again, since the read above has already added a group to this record.
    out = filled();
    readStream(streamBytes(stored), out);
    EXPECT_EQ(out.UriGroups, expected);
}

// ---- Archives of every version, written item by item ----

// What a writer of an older version stored: only the items that version had.
struct OlderArchive {
    // This has to stay the first member: OlderArchive{300} sets it by aggregate initialization and
    // leaves the rest at their defaults.
    uint32_t version;
    bool withVersion = true;
    int32_t addressType = 2;
    int32_t command = 1;
    int32_t streaming = 2;
    // Entry 6 is 554 and entry 12 is 0, the combination in which reading copies the one to the
    // other.
    std::vector<uint16_t> ports{1, 2, 3, 4, 5, 6, 554, 8, 9, 10, 11, 12, 0};
    // Two paths, fewer than the four a record holds, so reading has to fill up with empty ones.
    std::vector<Q7String> servicePaths{u"/a", u"/b"};
    std::vector<Q7String> extraPaths{u"/x", u"/y", u"/z"};
    Q7String rtrp = u"rtsp://old";
    // Empty by default, so that reading has to fall back to RtrpUri.
    Q7String http = u"";
    // These three switches leave out a list that the version should have, for the checks that
    // reading then fails.
    bool withExtraPaths = true;
    bool withUris = true;
    bool withUriIndex = true;

    // Writes the items a version had, by thresholds that mix > and >=. Version 513, for example,
    // has keys 14 and 15 but not yet 16, and 770 has the Uris of key 19 but not the index of key
    // 20. Keys 5 and 6 are never written, so each successful read also shows that the record
    // accepts an archive without them.
    void write(Q7Archive& a) const {
        if (withVersion) {
            a.createGroup(1);
            a.pathInto(1);
            a.write<int32_t>(1, static_cast<int32_t>(version), u"version");
            // Leaves the version's group again. Without this the items below would be written
            // inside group 1 instead of beside it.
            a.pathOut();
        }
        a.write<int32_t>(2, addressType, u"AddressType");
        a.writeObject(3, Q7String(u"10.0.0.1"), u"Address");
        a.writeObject(4, Q7String(u"user"), u"UserId");
        const uint8_t mac[6] = {6, 5, 4, 3, 2, 1};
        a.writeArray<uint8_t>(7, mac, 6, u"MacAddress");
        a.writeArray<uint16_t>(8, ports.data(), static_cast<uint32_t>(ports.size()), u"Port");
        // Version 256 is the only tested one below this limit, and its archives hold no protocol
        // types, profile token, RtrpUri or service paths.
        if (version > 256) {
            a.write<int32_t>(9, command, u"CommandProtocolType");
            a.write<int32_t>(10, streaming, u"MediaStreamingProtocolType");
            a.writeObject(11, Q7String(u"token"), u"ProfileToken");
            a.writeObject(12, rtrp, u"RtrpUri");
            a.writeObjects(13, servicePaths.data(), static_cast<uint32_t>(servicePaths.size()), u"OnvifServicePath");
        }
        if (version >= 513) {
            a.write<int32_t>(14, 7, u"MediaRecordProtocolType");
            a.write<int32_t>(15, 8, u"MediaSearchProtocolType");
        }
        if (version > 513 && withExtraPaths)
            a.writeObjects(16, extraPaths.data(), static_cast<uint32_t>(extraPaths.size()), u"OnvifExtraServicePath");
        a.writeObject(17, Q7String(u"10.0.0.2"), u"ResolvedAddress");
        a.writeObject(18, http, u"HttpRtspUri");
        if (version > 769 && withUris) {
            const std::vector<Uri> uris{uri(1), uri(2), uri(3)};
            a.writeObjects(19, uris.data(), 3, u"Uri");
        }
        if (version >= 771 && withUriIndex) {
            const uint32_t index[4] = {5, 6, 7, 8};
            a.writeArray<uint32_t>(20, index, 4, u"UriIndex");
        }
        if (version >= 772) {
            a.write<uint8_t>(21, 1, u"EncryptionType");
            a.write<int32_t>(22, 2, u"ResolveAddressType");
            // Start indexes 0 and 1 over the three Uris split them into one group of one and one
            // of two.
            const uint8_t separators[2] = {0, 1};
            a.writeArray<uint8_t>(23, separators, 2, u"UriSeparatorIndex");
            a.write<uint32_t>(24, 3, u"OnvifAuthType");
            a.write<bool>(25, true, u"IsControlCenterId");
            a.write<uint8_t>(26, 4, u"MorvProtoTlsType");
        }
    }
};

// A record read from the older archive; it starts away from the defaults so that what the
// reading leaves alone shows.
Q7NetworkInfo readOlder(const OlderArchive& older, bool xml) {
    Q7NetworkInfo info;
    info.OnvifServicePath = {u"keep1", u"keep2", u"keep3", u"keep4"};
    info.OnvifExtraServicePath = {u"extra"};
    info.UriIndex = {9, 9, 9, 9};
    info.RtrpUri = u"rtsp://own";
    // Protocol types 11 to 14 match no stored value, so a result tells whether a field was read,
    // derived or left alone.
    info.CommandProtocolType = 11;
    info.MediaStreamingProtocolType = 12;
    info.MediaRecordProtocolType = 13;
    info.MediaSearchProtocolType = 14;
    // A version that no archive here holds, to show that the stored one directs the reading but is
    // not taken over.
    info.version.value = 1;
    const auto read = [&](Q7Archive& a) { info.unarchive(a); };
    // The same items go through either kind of archive, so both must follow the same rules for
    // older versions.
    if (xml) readXml(writeXml([&](Q7XmlArchive& a) { older.write(a); }), read);
    else readArchive(archiveBytes([&](Q7Archive& a) { older.write(a); }), read);
    return info;
}

class OlderVersions : public ::testing::TestWithParam<bool> {
protected:
    Q7NetworkInfo read(const OlderArchive& older) { return readOlder(older, GetParam()); }
    void expectMissing(const OlderArchive& older) {
        // The failure names readArrayCount because an absent list is noticed when its count is
        // asked for. The switched-off items, keys 16, 19 and 20, are all lists of this kind.
        expectFailure([&] { read(older); }, Q7Archive::MissingItem, u"readArrayCount");
    }
};

// The oldest layout stores no protocol types, and they become 0 rather than keeping 11 to 14.
// Lists it does not know, such as the service paths, keep what the record held.
TEST_P(OlderVersions, Version256) {
    const Q7NetworkInfo info = read({256});
    EXPECT_EQ(info.version.value, 1u);  // the record keeps its own version
    EXPECT_EQ(info.AddressType, 2);
    EXPECT_EQ(info.Address, Q7String(u"10.0.0.1"));
    EXPECT_EQ(info.UserId, Q7String(u"user"));
    EXPECT_EQ(info.MacAddress, (std::array<uint8_t, 6>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(info.Port[12], 554);  // stored 0: entry 6's value
    EXPECT_EQ(info.CommandProtocolType, 0);
    EXPECT_EQ(info.MediaStreamingProtocolType, 0);
    EXPECT_EQ(info.MediaRecordProtocolType, 0);
    EXPECT_EQ(info.MediaSearchProtocolType, 0);
    EXPECT_EQ(info.OnvifServicePath, (std::vector<Q7String>{u"keep1", u"keep2", u"keep3", u"keep4"}));
    EXPECT_EQ(info.OnvifExtraServicePath, std::vector<Q7String>{u"extra"});
    EXPECT_EQ(info.ResolvedAddress, Q7String(u"10.0.0.2"));
    EXPECT_EQ(info.HttpRtspUri, Q7String(u"rtsp://own"));  // empty: a copy of RtrpUri
    // Without a stored index the first two entries become 0 and 1, and the last two are not
    // touched, so the 9s remain.
    EXPECT_EQ(info.UriIndex, (std::array<uint32_t, 4>{0, 1, 9, 9}));
    EXPECT_TRUE(info.UriGroups.empty());
    // The first version's own address-type codes.
    const std::pair<int32_t, int32_t> codes[] = {{7, 3}, {5, 0}, {2, 2}, {1, 1}, {0, 0}, {-1, 0}};
    // Only version 256 translates its codes: 7 becomes 3, while 5 and -1 become 0. The same
    // archive marked 772 must give each code back unchanged, even -1.
    for (const auto& [stored, read256] : codes) {
        OlderArchive older{256};
        older.addressType = stored;
        EXPECT_EQ(read(older).AddressType, read256) << stored;
        older.version = 772;
        EXPECT_EQ(read(older).AddressType, stored) << stored;
    }
}

TEST_P(OlderVersions, Version300) {
    const Q7NetworkInfo info = read({300});
    EXPECT_EQ(info.CommandProtocolType, 1);
    EXPECT_EQ(info.MediaStreamingProtocolType, 2);
    // No record type is stored before 513, so it follows the streaming type, 2. The search type is
    // reset to -1 instead of keeping the 14 held before.
    EXPECT_EQ(info.MediaRecordProtocolType, 2);
    EXPECT_EQ(info.MediaSearchProtocolType, -1);
    EXPECT_EQ(info.ProfileToken, Q7String(u"token"));
    EXPECT_EQ(info.RtrpUri, Q7String(u"rtsp://old"));
    EXPECT_EQ(info.HttpRtspUri, Q7String(u"rtsp://old"));
    EXPECT_EQ(info.OnvifServicePath, (std::vector<Q7String>{u"/a", u"/b", u"", u""}));
    EXPECT_EQ(info.OnvifExtraServicePath, std::vector<Q7String>{u"extra"});
    EXPECT_EQ(info.UriIndex, (std::array<uint32_t, 4>{0, 1, 9, 9}));

    // With streaming 0 the derived record type is 0 too, and the search type becomes 0 instead of
    // -1.
    OlderArchive noStreaming{300};
    noStreaming.streaming = 0;
    const Q7NetworkInfo zero = read(noStreaming);
    EXPECT_EQ(zero.MediaRecordProtocolType, 0);
    EXPECT_EQ(zero.MediaSearchProtocolType, 0);

    // Command 0 also turns the search type into 0, but streaming was stored as 2 and stays, and
    // the record type still follows it.
    OlderArchive noCommand{300};
    noCommand.command = 0;
    const Q7NetworkInfo command0 = read(noCommand);
    EXPECT_EQ(command0.MediaRecordProtocolType, 2);
    EXPECT_EQ(command0.MediaSearchProtocolType, 0);
    EXPECT_EQ(command0.MediaStreamingProtocolType, 2);
}

TEST_P(OlderVersions, Version513) {
    const Q7NetworkInfo info = read({513});
    EXPECT_EQ(info.MediaRecordProtocolType, 7);
    EXPECT_EQ(info.MediaSearchProtocolType, 8);
    // Extra paths come only after version 513, so the one the record held is kept.
    EXPECT_EQ(info.OnvifExtraServicePath, std::vector<Q7String>{u"extra"});
}

TEST_P(OlderVersions, Version600) {
    const Q7NetworkInfo info = read({600});
    EXPECT_EQ(info.OnvifExtraServicePath, (std::vector<Q7String>{u"/x", u"/y", u"/z"}));
    EXPECT_TRUE(info.UriGroups.empty());
    EXPECT_EQ(info.UriIndex, (std::array<uint32_t, 4>{0, 1, 9, 9}));
    // A stored list of length 0 empties the record's list. A list that is absent, as in the next
    // check, is an error in this version.
    OlderArchive noExtra{600};
    noExtra.extraPaths.clear();
    EXPECT_TRUE(read(noExtra).OnvifExtraServicePath.empty());
    OlderArchive missing{600};
    missing.withExtraPaths = false;
    expectMissing(missing);
}

TEST_P(OlderVersions, Version770) {
    const Q7NetworkInfo info = read({770});
    // Uris are stored from 770 on, but their index only from 771, so the entries are still derived
    // here.
    EXPECT_EQ(info.UriIndex, (std::array<uint32_t, 4>{0, 1, 9, 9}));
    // Without separators the three Uris form one group.
    EXPECT_EQ(info.UriGroups, (std::vector<Q7NetworkInfo::UriGroup>{{uri(1), uri(2), uri(3)}}));
    // The Uri list is mandatory once the version has it, even though older archives without it
    // read well.
    OlderArchive missing{770};
    missing.withUris = false;
    expectMissing(missing);
}

TEST_P(OlderVersions, Version771) {
    const Q7NetworkInfo info = read({771});
    EXPECT_EQ(info.UriIndex, (std::array<uint32_t, 4>{5, 6, 7, 8}));
    EXPECT_EQ(info.EncryptionType, 0);
    // From 771 on the index has to be stored; the fallback 0 and 1 is not used in its place.
    OlderArchive missing{771};
    missing.withUriIndex = false;
    expectMissing(missing);
}

TEST_P(OlderVersions, Version772) {
    const Q7NetworkInfo info = read({772});
    EXPECT_EQ(info.version.value, 1u);
    EXPECT_EQ(info.EncryptionType, 1);
    EXPECT_EQ(info.ResolveAddressType, 2);
    EXPECT_EQ(info.OnvifAuthType, 3u);
    EXPECT_TRUE(info.IsControlCenterId);
    EXPECT_EQ(info.MorvProtoTlsType, 4);
    EXPECT_EQ(info.UriGroups, (std::vector<Q7NetworkInfo::UriGroup>{{uri(1)}, {uri(2), uri(3)}}));
    // An archive without key 1 reads as the current version.
    OlderArchive unversioned{772};
    unversioned.withVersion = false;
    // Both reads start from the same prepared record, so equality means that every rule was chosen
    // as for 772. Read as version 256, for instance, the command type would be 0, not 1.
    EXPECT_TRUE(read(unversioned) == info);
}

// Runs each test above twice, and the last argument names the runs Binary and Xml in place of
// numbers.
INSTANTIATE_TEST_SUITE_P(BothArchives, OlderVersions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xml" : "Binary"; });

// ---- Fields read by rules ----

TEST(Q7NetworkInfo, PortsReadWhatIsStoredUpToThirteen) {
    OlderArchive shortPorts{772};
    shortPorts.ports = {1, 2, 3, 4, 5, 6, 7};
    Q7NetworkInfo info = readOlder(shortPorts, false);
    // Seven stored ports fill entries 0 to 6 and the rest stay 0. Entry 12 is then 0 and takes
    // entry 6, which is 7.
    EXPECT_EQ(info.Port, (std::array<uint16_t, 13>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 7}));
    OlderArchive longPorts{772};
    longPorts.ports = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    info = readOlder(longPorts, false);
    // Of fifteen stored ports the last two are dropped. Entry 12 holds 13, not 0, so nothing is
    // copied into it.
    EXPECT_EQ(info.Port, (std::array<uint16_t, 13>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // The stream form applies the same rule.
    Q7NetworkInfo stored;
    stored.Port[6] = 554;
    Q7NetworkInfo fromStream;
    readStream(streamBytes(stored), fromStream);
    EXPECT_EQ(fromStream.Port[12], 554);
}

TEST(Q7NetworkInfo, MoreThanFourServicePathsKeepTheFirstFour) {
    OlderArchive many{772};
    many.servicePaths = {u"1", u"2", u"3", u"4", u"5", u"6"};
    // Six paths are cut to four in both kinds of archive, as two are filled up to four in the
    // version 300 test.
    EXPECT_EQ(readOlder(many, false).OnvifServicePath, (std::vector<Q7String>{u"1", u"2", u"3", u"4"}));
    EXPECT_EQ(readOlder(many, true).OnvifServicePath, (std::vector<Q7String>{u"1", u"2", u"3", u"4"}));
}

TEST(Q7NetworkInfo, OnlyTheArchiveFillsAnEmptyHttpRtspUri) {
    Q7NetworkInfo stored;
    stored.RtrpUri = u"rtsp://x";
    Q7NetworkInfo out;
    roundTripBinary(stored, out);
    EXPECT_EQ(out.HttpRtspUri, Q7String(u"rtsp://x"));
    Q7NetworkInfo fromStream;
    readStream(streamBytes(stored), fromStream);
    // A stream gives the empty text back as it was stored, so a record can differ after reading
    // depending on the form it went through.
    EXPECT_TRUE(fromStream.HttpRtspUri.isEmpty());
}

TEST(Q7NetworkInfo, CommandProtocolZeroSetsUnsetMediaProtocols) {
    Q7NetworkInfo stored;
    stored.CommandProtocolType = 0;
    // This type is set, so it must keep its 5 while the two types at -1 become 0.
    stored.MediaRecordProtocolType = 5;
    for (const bool viaStream : {false, true}) {
        Q7NetworkInfo out;
        if (viaStream) readStream(streamBytes(stored), out);
        else roundTripBinary(stored, out);
        EXPECT_EQ(out.MediaStreamingProtocolType, 0);
        EXPECT_EQ(out.MediaRecordProtocolType, 5);
        EXPECT_EQ(out.MediaSearchProtocolType, 0);
    }
}

// ---- Damaged input ----

TEST(Q7NetworkInfo, HostileCountsAreRefused) {
    // The stream form with 10 million Uris declared and nothing behind them.
    Q7NetworkInfo info;
    // The stream of a new record, whose Uri count is 0. It is damaged below at just that count.
    Bytes bytes = streamBytes(Q7NetworkInfo());
    // Where the Uri count lies: the first byte in which a record with one Uri differs.
    Q7NetworkInfo one;
    one.UriGroups = {{Uri()}};
    const Bytes withOne = streamBytes(one);
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == withOne[at]) ++at;
    ASSERT_LT(at, bytes.size());
    // 10,000,000 is 0x00989680, little-endian 80 96 98 00. The fourth byte is 0 already, so three
    // are enough.
    bytes[at] = 0x80;
    bytes[at + 1] = 0x96;
    bytes[at + 2] = 0x98;
    EXPECT_THROW(readStream(bytes, info), Q7RangeException);

    // The archive form with the Uri list's count far beyond the archive.
    OlderArchive older{772};
    Bytes archive = archiveBytes([&](Q7Archive& a) {
        older.write(a);
        // Steps back into the finished Uri list, whose count lies under key 1, as in
        // stringsItem(). Only three Uris follow it, under keys 2 to 4.
        a.pathInto(19);
        a.write<uint32_t>(1, 10000000u);
        a.pathOut();
    });
    expectFailure([&] { readArchive(archive, [&](Q7Archive& a) { info.unarchive(a); }); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
}

TEST(Q7NetworkInfo, SeparatorsPointingPastTheUrisAreCutToTheList) {
    // Separators 0, 200, 1 over three Uris: the second runs past the list, the third goes back.
    const Bytes damaged = archiveBytes([](Q7Archive& a) {
        // Version 771 writes no key 23 of its own, so the damaged one below is the only one. The
        // result shows that reading honours it in this version too.
        OlderArchive{771}.write(a);
        const uint8_t separators[3] = {0, 200, 1};
        a.writeArray<uint8_t>(23, separators, 3, u"UriSeparatorIndex");
    });
    Q7NetworkInfo info;
    readArchive(damaged, [&](Q7Archive& a) { info.unarchive(a); });
    // The first group runs from 0 to 200, cut to 3, and gets all three Uris. The second starts
    // past the end, is empty and is dropped. The third runs from 1 to the end and repeats Uris 2
    // and 3.
    EXPECT_EQ(info.UriGroups, (std::vector<Q7NetworkInfo::UriGroup>{{uri(1), uri(2), uri(3)}, {uri(2), uri(3)}}));
}

}  // namespace
}  // namespace Morv
