// The event capability record and the device capability records: their three stored forms
// against layouts built from the item tables, fresh and with every member set; absent items,
// the guarded event type, and bad input.
#include <gtest/gtest.h>

#include <climits>

#include "CapsTestSupport.h"
#include "Q7ProductInfo/Q7DeviceCaps.h"

namespace Morv {
namespace {

using namespace testing;
using namespace Q7ProductInfoCaps;
using Type = Q7Archive::Type;
using Values = std::vector<int64_t>;

StoredItem u8(uint8_t key, const char* name, int64_t value) { return byteItem(key, name, value); }

template <typename T>
T readFrom(const std::vector<StoredItem>& items, T record = T()) {
    // The helper drives unarchive through a hand-built archive. Its record parameter is a copy, so
    // tests can pass the same filled record again and compare the result with the untouched
    // original.
    readArchive(handArchiveOf(items), [&](Q7Archive& a) { record.unarchive(a); });
    return record;
}

// ---- EventCaps ----

std::vector<StoredItem> eventItems(bool full) {
    // Empties each list for the fresh form, so both forms share one table of keys, names and
    // types. The values are written in ascending order, because the record's sets are stored
    // sorted.
    const auto list = [full](Values values) { return full ? values : Values{}; };
    return {
        array(1, "events", Type::INT32, list({INT32_MIN, 3, 70000})),
        u8(2, "type", full ? 5 : 0),
        array(3, "networkEventSupportType", Type::UINT8, list({1, 2})),
        array(4, "externalInfoSupportType", Type::UINT8, list({255})),
        array(5, "userDefinedEvents", Type::UINT16, list({1, 65535})),
        array(6, "networkAlarmEvents", Type::INT32, list({-1})),
        array(7, "anprEventSnapshotTypes", Type::UINT8, list({0, 4})),
        array(8, "bestShotFrameTypes", Type::UINT8, list({9})),
    };
}

// Has to describe the same content as eventItems(true). The sets with several values are filled in
// descending order, for example 70000, 3, INT32_MIN, so the comparison also proves that storing
// sorts them, with the negative number first.
EventCaps fullEvent() {
    EventCaps c;
    c.events = {70000, 3, INT32_MIN};
    c.type = 5;
    c.networkEventSupportType = {2, 1};
    c.externalInfoSupportType = {255};
    c.userDefinedEvents = {65535, 1};
    c.networkAlarmEvents = {-1};
    c.anprEventSnapshotTypes = {4, 0};
    c.bestShotFrameTypes = {9};
    return c;
}

TEST(EventCapsTest, StoredFormsMatchTheItemTable) {
    expectCapsForms(EventCaps(), eventItems(false));
    expectCapsForms(fullEvent(), eventItems(true));
    // 29 bytes are seven sets with a four-byte count of 0 each, 28 bytes, plus one byte for the
    // type.
    EXPECT_EQ(hex(streamBytes(EventCaps())), hex(Bytes(29, 0)));
    // Only the type: a single item.
    EventCaps typed;
    typed.type = 3;
    // Empty sets leave no item in the archive: with seven of them empty and a type of 3, the
    // result equals an archive that holds item 2 alone.
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { typed.archive(a); })), hex(handArchiveOf({u8(2, "type", 3)})));
}

TEST(EventCapsTest, TheTypeIsGuarded) {
    EventCaps before = fullEvent();
    // 7 differs from the 5 in the item table and from the 9 stored with the wrong width, so the
    // checks can tell a kept type from one that was read.
    before.type = 7;
    // A type of another width leaves the type and still reads the sets after it; so does its
    // absence.
    for (const auto& typeItem : {std::vector<StoredItem>{scalar(2, "type", Type::UINT16, 9)}, std::vector<StoredItem>{}}) {
        // Takes out the type and item 6, then puts the replacement, if there is one, behind item
        // 1, the place that key 2 has in the order of the items.
        auto items = without(eventItems(true), {2, 6});
        items.insert(items.begin() + 1, typeItem.begin(), typeItem.end());
        for (bool xml : {false, true}) {
            // Each format starts from its own copy, so the XML pass does not see what the archive
            // pass left behind.
            EventCaps r = before;
            const auto reader = [&](Q7Archive& a) { r.unarchive(a); };
            if (xml) readXml(xmlDocumentOf(items), reader);
            else readArchive(handArchiveOf(items), reader);
            EXPECT_EQ(r.type, 7);
            EXPECT_EQ(r.bestShotFrameTypes, (std::set<uint8_t>{9}));
            // Without item 6 its set is emptied.
            EXPECT_TRUE(r.networkAlarmEvents.empty());
        }
    }
    // On a fresh record, keeping the type means keeping 0.
    EXPECT_EQ(readFrom<EventCaps>({}).type, 0);
    // A stream that ends at the type: the type stays and the next count fails.
    EventCaps s;
    s.type = 4;
    // The four zero bytes are the count of events. They are used up when the type is due, so the
    // type stays at 4 and the read throws at the count that follows it.
    EXPECT_THROW(readExactStream(Bytes(4, 0), s), Q7RangeException);
    EXPECT_EQ(s.type, 4);
}

// ---- The device capability records ----

// One record: its fresh form, and a record with every member set with its items.
struct DeviceCase {
    const char* name;
    // Hides the record type behind a plain call, which allows cases for different records to stand
    // in one array.
    std::function<void()> check;
};

// Builds the check for one record type. T has to be named at the call, since it cannot be deduced
// from a lambda passed for the std::function parameter. fill receives a fresh record, so a member
// it does not set keeps its default and must appear that way in fullItems.
template <typename T>
DeviceCase deviceCase(const char* name, std::vector<StoredItem> freshItems, std::function<void(T&)> fill,
                      std::vector<StoredItem> fullItems, size_t freshStreamSize) {
    // Captures by copy because the check runs later, when the parameters of this function are
    // gone.
    return {name, [=] {
                // Adds the record's name to failures raised while this check runs; without it a
                // failure inside the shared helper would not say which record it concerns.
                SCOPED_TRACE(name);
                expectCapsForms(T(), freshItems);
                T full;
                fill(full);
                expectCapsForms(full, fullItems);
                EXPECT_EQ(streamBytes(T()).size(), freshStreamSize);
            }};
}

// The last number of each case is the size of a fresh record in the stream. A list counts four
// bytes plus its elements: LocalBackupSupportCaps holds one entry and takes 5, and SDRecordingCaps
// takes 1 + 4 + 1 = 6. The full forms also show the kind of container: LocalBackupSupportCaps
// keeps 3, 1, 3 with its order and its duplicate, while CommonServerInfo turns 700, 1 into 1, 700.
TEST(DeviceCapsTest, StoredFormsMatchTheItemTables) {
    const auto u16 = [](uint8_t key, const char* name, int64_t v) { return scalar(key, name, Type::UINT16, v); };
    const DeviceCase cases[] = {
        deviceCase<AnprSupportCaps>(
            "AnprSupportCaps",
            {u8(1, "anprVersion", 0), u8(2, "anprCount", 0), u8(3, "localAnprCount", 0), u8(4, "remoteAnprCount", 0)},
            [](auto& c) { c.anprVersion = 1, c.anprCount = 2, c.localAnprCount = 3, c.remoteAnprCount = 255; },
            {u8(1, "anprVersion", 1), u8(2, "anprCount", 2), u8(3, "localAnprCount", 3), u8(4, "remoteAnprCount", 255)},
            4),
        deviceCase<CharacterSetCaps>("CharacterSetCaps", {u8(1, "characterSet", 0)},
                                     [](auto& c) { c.characterSet = 9; }, {u8(1, "characterSet", 9)}, 1),
        deviceCase<ClientSupportCaps>(
            "ClientSupportCaps", {u8(1, "sfoSupportVersion", 0), u8(2, "vaMetadataObjectPackVersion", 1)},
            [](auto& c) { c.sfoSupportVersion = 3, c.vaMetadataObjectPackVersion = 0; },
            {u8(1, "sfoSupportVersion", 3), u8(2, "vaMetadataObjectPackVersion", 0)}, 2),
        deviceCase<LocalBackupSupportCaps>("LocalBackupSupportCaps", {array(1, "supportTypes", Type::UINT8, {0})},
                                           [](auto& c) { c.supportTypes = {3, 1, 3}; },
                                           {array(1, "supportTypes", Type::UINT8, {3, 1, 3})}, 5),
        deviceCase<CloudSupportCaps>("CloudSupportCaps", {array(1, "supportTypes", Type::UINT8, {})},
                                     [](auto& c) { c.supportTypes = {2}; },
                                     {array(1, "supportTypes", Type::UINT8, {2})}, 4),
        deviceCase<CommonServerInfo>("CommonServerInfo", {array(1, "dvrCommonInfo", Type::UINT16, {})},
                                     [](auto& c) { c.dvrCommonInfo = {700, 1}; },
                                     {array(1, "dvrCommonInfo", Type::UINT16, {1, 700})}, 4),
        deviceCase<StreamChannelControlCaps>("StreamChannelControlCaps", {array(1, "extraCommands", Type::UINT16, {})},
                                             [](auto& c) { c.extraCommands = {65535}; },
                                             {array(1, "extraCommands", Type::UINT16, {65535})}, 4),
        deviceCase<SivraDeviceInfoCaps>("SivraDeviceInfoCaps", {u16(1, "deviceType", 0)},
                                        [](auto& c) { c.deviceType = 0x1234; }, {u16(1, "deviceType", 0x1234)}, 2),
        deviceCase<IpModeCaps>("IpModeCaps", {u8(1, "ipMode", 0), u8(2, "installerMode", 0), u8(3, "dualIpType", 1)},
                               [](auto& c) { c.ipMode = 2, c.installerMode = 3, c.dualIpType = 0; },
                               {u8(1, "ipMode", 2), u8(2, "installerMode", 3), u8(3, "dualIpType", 0)}, 3),
        deviceCase<NetworkDeviceInfoCaps>("NetworkDeviceInfoCaps", {u8(1, "alarmInCount", 0), u8(2, "alarmOutCount", 0)},
                                          [](auto& c) { c.alarmInCount = 16, c.alarmOutCount = 4; },
                                          {u8(1, "alarmInCount", 16), u8(2, "alarmOutCount", 4)}, 2),
        deviceCase<PortDeviceCaps>(
            "PortDeviceCaps", {u8(1, "portCount", 0), u8(2, "poePortCount", 0), u8(3, "extenderPortCount", 0)},
            [](auto& c) { c.portCount = 8, c.poePortCount = 4, c.extenderPortCount = 2; },
            {u8(1, "portCount", 8), u8(2, "poePortCount", 4), u8(3, "extenderPortCount", 2)}, 3),
        deviceCase<RecordDbCaps>("RecordDbCaps", {u8(1, "type", 2), u8(2, "bankVersion", 0)},
                                 [](auto& c) { c.type = 0, c.bankVersion = 3; },
                                 {u8(1, "type", 0), u8(2, "bankVersion", 3)}, 2),
        deviceCase<SDRecordingCaps>(
            "SDRecordingCaps",
            {u8(1, "remoteRecFailoverType", 0), array(2, "remoteRecFailoverProtocols", Type::UINT8, {}),
             u8(3, "remoteRecMultiChannelFailoverType", 0)},
            [](auto& c) { c.remoteRecFailoverType = 1, c.remoteRecFailoverProtocols = {9, 2}, c.remoteRecMultiChannelFailoverType = 3; },
            {u8(1, "remoteRecFailoverType", 1), array(2, "remoteRecFailoverProtocols", Type::UINT8, {2, 9}),
             u8(3, "remoteRecMultiChannelFailoverType", 3)},
            6),
        deviceCase<SnmpSupportCaps>("SnmpSupportCaps", {u8(1, "version", 0), array(2, "supportMibs", Type::UINT8, {})},
                                    [](auto& c) { c.version = 3, c.supportMibs = {200, 5, 17}; },
                                    {u8(1, "version", 3), array(2, "supportMibs", Type::UINT8, {5, 17, 200})}, 5),
        deviceCase<TextInSearchCaps>(
            "TextInSearchCaps",
            {u8(1, "version", 0), boolItem(2, "matchWholeWord", false), boolItem(3, "transactionWise", false)},
            [](auto& c) { c.version = 2, c.matchWholeWord = c.transactionWise = true; },
            {u8(1, "version", 2), boolItem(2, "matchWholeWord", true), boolItem(3, "transactionWise", true)}, 3),
        deviceCase<VehicleSupportCaps>(
            "VehicleSupportCaps", {u8(1, "version", 0), array(2, "supportDataTypes", Type::UINT8, {})},
            [](auto& c) { c.version = 1, c.supportDataTypes = {7}; },
            {u8(1, "version", 1), array(2, "supportDataTypes", Type::UINT8, {7})}, 5),
    };
    // The cases only store their checks; nothing is tested until this loop calls them.
    for (const auto& c : cases) c.check();
    // The version and the two flags take one byte each.
    EXPECT_EQ(hex(streamBytes(TextInSearchCaps())), hex(Bytes(3, 0)));
    EXPECT_EQ(hex(streamBytes(SivraDeviceInfoCaps())), hex(Bytes(2, 0)));
    // A fresh cloud record archives nothing at all.
    EXPECT_EQ(hex(archiveBytes([](Q7Archive& a) { CloudSupportCaps().archive(a); })), hex(handArchiveOf({})));
}

TEST(DeviceCapsTest, AbsentItems) {
    // Starting from fresh records, these lines separate three outcomes: type and dualIpType end at
    // their defaults 2 and 1, vaMetadataObjectPackVersion drops from 1 to 0, and the default entry
    // of LocalBackupSupportCaps is removed.
    EXPECT_EQ(readFrom<RecordDbCaps>({}).type, 2);
    EXPECT_EQ(readFrom<IpModeCaps>({}).dualIpType, 1);
    EXPECT_EQ(readFrom<ClientSupportCaps>({}).vaMetadataObjectPackVersion, 0);
    EXPECT_TRUE(readFrom<CloudSupportCaps>({}).supportTypes.empty());
    EXPECT_TRUE(readFrom<LocalBackupSupportCaps>({}).supportTypes.empty());
    PortDeviceCaps ports;
    ports.portCount = 8;
    ports.poePortCount = 4;
    ports.extenderPortCount = 2;
    // Each count was set to a value other than 0, so equality shows that an empty archive changes
    // none of them.
    EXPECT_TRUE(readFrom({}, ports) == ports);
    EXPECT_EQ(readFrom<SnmpSupportCaps>({u8(1, "version", 3)}).version, 3);
    SnmpSupportCaps snmp;
    snmp.version = 3;
    snmp.supportMibs = {1};
    // The opposite of the ports above: both members are reset, the version from 3 to 0 and the set
    // from {1} to empty.
    const auto absent = readFrom({}, snmp);
    EXPECT_EQ(absent.version, 0);
    EXPECT_TRUE(absent.supportMibs.empty());
    // The members that keep their value.
    ClientSupportCaps client;
    client.sfoSupportVersion = 4;
    EXPECT_EQ(readFrom({}, client).sfoSupportVersion, 4);
    SivraDeviceInfoCaps sivra;
    sivra.deviceType = 9;
    EXPECT_EQ(readFrom({}, sivra).deviceType, 9);
    TextInSearchCaps text;
    text.version = 5;
    text.matchWholeWord = true;
    // One record with both behaviours: the version keeps its 5, while matchWholeWord goes from
    // true to false when its item is absent. Treating the members alike would break one of the two
    // checks.
    const auto textBack = readFrom({}, text);
    EXPECT_EQ(textBack.version, 5);
    EXPECT_FALSE(textBack.matchWholeWord);
    VehicleSupportCaps vehicle;
    vehicle.version = 6;
    EXPECT_EQ(readFrom({}, vehicle).version, 6);
    NetworkDeviceInfoCaps network;
    network.alarmInCount = 3;
    network.alarmOutCount = 1;
    // Nothing is read here. reset is called directly and has to bring both counts back to those of
    // a fresh record.
    network.reset();
    EXPECT_TRUE(network == NetworkDeviceInfoCaps());
}

TEST(DeviceCapsBadInputTest, ShortStreamsAndWrongTypes) {
    const Bytes bytes = streamBytes(fullEvent());
    // Cuts the full stream at each length below its own, including 0. The sets are all filled, so
    // the cuts also fall between a count and its elements and inside an element.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EventCaps r;
        EXPECT_THROW(readExactStream(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)), r), Q7RangeException)
            << n;
    }
    // The braces make one byte of value 1, which is read as remoteRecFailoverType. The count of
    // the protocol list follows, 2147483647, with no elements behind it.
    Bytes hostile{1};
    append32(hostile, 0x7FFFFFFF);
    SDRecordingCaps sd;
    EXPECT_THROW(readStream(hostile, sd), Q7RangeException);
    EXPECT_THROW(readFrom<EventCaps>({u8(1, "events", 1)}), Q7Exception);
    // The same wrong width that EventCaps tolerates for its type is an error here, so the guard
    // belongs to that record and is not a general rule for items called type.
    EXPECT_THROW(readFrom<RecordDbCaps>({scalar(1, "type", Type::UINT16, 1)}), Q7Exception);
    // A single byte in place of the list throws, while the absent item only empties the list.
    EXPECT_THROW(readFrom<LocalBackupSupportCaps>({u8(1, "supportTypes", 1)}), Q7Exception);
}

}  // namespace
}  // namespace Morv
