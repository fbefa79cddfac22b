// The ONVIF camera: its seven ONVIF records laid out by hand from their item tables, the camera's
// stored forms after those of the IP camera, the adjustments after loading, and the partner
// variants and compatible cameras of other makers.
#include <gtest/gtest.h>

#include <typeinfo>

#include "CapsTestSupport.h"
#include "CategoryTestSupport.h"
#include "Q7ProductInfo/Q7OnvifCamera.h"

namespace Morv {
namespace {

using namespace testing;
using Type = Q7Archive::Type;
using Onvif = Q7ProductInfo_ONVIF_NVT;
using Analytics = Onvif::OnvifAnalyticsCaps;
using Device = Onvif::OnvifDeviceCaps;
using System = Device::OnvifSystemCaps;
using Version = System::OnvifVersion;
using Events = Onvif::OnvifEventCaps;
using Imaging = Onvif::OnvifImagingCaps;
using Media = Onvif::OnvifMediaCaps;
using Ptz = Onvif::OnvifPtzCaps;
using Rtsp = Onvif::RtspCaps;

// Lays out the expected archive items and stream bytes of the ONVIF records by hand and compares
// them with what the records write and read back. Small helpers build single items, flag groups
// and whole records, which expectOnvifForms hands on to the shared form check. The camera tests
// take the IP camera's items, append the seven ONVIF records under keys 100 to 106, and then look
// at the values that loading adjusts. The last tests construct the partner and compatible cameras
// and compare their clones, both by class and by content.
StoredItem int32Item(uint8_t key, const char* name, int64_t value) { return scalar(key, name, Type::INT32, value); }

// The record's three forms equal the items (arrays listed in byteCounts stream a one-byte
// count), and each reads back equal to the record.
template <typename T>
void expectOnvifForms(const T& record, const std::vector<StoredItem>& items,
                      const std::vector<uint8_t>& byteCounts = {}) {
    // The archive omits an empty array while the stream still writes its count, so the items are
    // filtered for the first form and passed whole for the second.
    expectStoredForms(record, withoutEmptyArrays(items), capsStreamOf(items, {byteCounts, {}}), [] { return T(); },
                      [](const T& a, const T& b) { return a == b; });
}

// Keys come from the position: the first name gets key 1. The values need at least as many entries
// as the names, since values[i] is read without a range check.
std::vector<StoredItem> flags(const std::vector<const char*>& names, const std::vector<bool>& values) {
    std::vector<StoredItem> items;
    for (size_t i = 0; i < names.size(); ++i) items.push_back(boolItem(static_cast<uint8_t>(i + 1), names[i], values[i]));
    return items;
}

// The order is part of the layout, because flags numbers the names from 1: ipFilter is item 1 and
// useSSL item 6. Moving a name would renumber the items after it.
const std::vector<const char*> networkNames{"ipFilter", "zeroConfiguration", "ipVersion6", "dynDns", "digest", "useSSL"};
// These take keys 1 to 6; the tests append the version list as item 7 of the same group.
const std::vector<const char*> systemNames{"discoveryResolve", "discoveryBye",  "remoteDiscovery",
                                           "systemBackup",     "systemLogging", "firmwareUpgrade"};
// Seven names, so the value lists that go with them need seven entries and not six as for the two
// lists above. The _x002e in a name is stored as spelled.
const std::vector<const char*> securityNames{"tls1_x002e1", "tls1_x002e2",   "onBoardKeyGeneration", "x_x002e509Token",
                                             "samlToken",   "kerberosToken", "relToken"};

// One version inside the supportedVersions list: each entry is a group of its own whose keys start
// again at 1.
std::vector<StoredItem> versionItems(int32_t major, int32_t minor) {
    return {int32Item(1, "majorVersion", major), int32Item(2, "minorVersion", minor)};
}

// Fresh members are zero, false or empty, with one exception: the decoder type of the media record
// starts at 3.
TEST(OnvifRecordsTest, FreshRecordsFollowTheirItemTables) {
    expectOnvifForms(Analytics(), {string(1, "address", ""), boolItem(2, "ruleSupport", false),
                                   boolItem(3, "analyticsModuleSupport", false)});
    const std::vector<bool> six(6, false);
    expectOnvifForms(
        Device(), {string(1, "address", ""), object(2, "onvifNetworkCaps", flags(networkNames, six)),
                   object(3, "onvifSystemCaps",
                          [&] {
                              // The group is built in place because a list of another type has to
                              // follow the six flags, which flags alone cannot express.
                              auto items = flags(systemNames, six);
                              items.push_back(objects(7, "supportedVersions", {}, true));
                              return items;
                          }()),
                   object(4, "onvifIoCaps", {int32Item(1, "inputConnectors", 0), int32Item(2, "relayOutputs", 0)}),
                   object(5, "onvifSecurityCaps", flags(securityNames, std::vector<bool>(7, false))),
                   byteItem(6, "cameraCount", 0), byteItem(7, "audioInCount", 0), byteItem(8, "audioOutCount", 0)});
    expectOnvifForms(Events(), {string(1, "address", ""), boolItem(2, "wsSubscriptionPolicy", false),
                                boolItem(3, "wsPullPoint", false),
                                boolItem(4, "wsPausableSubscriptionManagerInterface", false),
                                strings(5, "eventTypes", {}), boolItem(6, "metaDataStream", false),
                                byteItem(7, "metaDataStreamType", 0)});
    expectOnvifForms(Imaging(), {string(1, "address", "")});
    expectOnvifForms(Media(), {string(1, "address", ""),
                               object(2, "onvifRealTimeStreamingCaps",
                                      {boolItem(1, "rtpMulticast", false), boolItem(2, "rtpTcp", false),
                                       boolItem(3, "rtpRtspTcp", false)}),
                               byteItem(3, "decoderType", 3), byteItem(4, "g726BitPack", 0),
                               byteItem(5, "mediaServiceType", 0)});
    // No aux commands: no item 3, and a zero count byte in the stream.
    expectOnvifForms(Ptz(), {string(1, "address", ""), boolItem(2, "usePtz", false), array(3, "auxCommands", Type::INT32, {}),
                             boolItem(4, "useHome", false)},
                     {3});
    expectOnvifForms(Rtsp(), {byteItem(1, "aliveCheckMethod", 0), byteItem(2, "imageStopMethod", 0)});
    // Two length bytes of the empty address, usePtz, the one-byte command count and useHome make
    // five bytes. A four-byte count would give eight.
    EXPECT_EQ(hex(streamBytes(Ptz())), "00 00 00 00 00 ");
}

// A device record with some members set and their neighbours left at the default, so that two
// swapped items would show up. It also serves as the used record that the tests of absent items
// read into.
Device filledDevice() {
    Device d;
    d.address = u"http://10.0.0.5/onvif/device_service";
    d.onvifNetworkCaps.zeroConfiguration = d.onvifNetworkCaps.useSSL = true;
    d.onvifSystemCaps.systemLogging = true;
    // Entered from highest to lowest, while the stored form expects the reverse. The order is
    // numeric: 2.6 comes before 2.40, which a comparison as text would turn round.
    d.onvifSystemCaps.supportedVersions = {{2, 40}, {2, 6}, {1, 0}};
    d.onvifIoCaps.inputConnectors = 2;
    // A negative number shows that the item keeps its sign in the archive and in the stream.
    d.onvifIoCaps.relayOutputs = -1;
    d.onvifSecurityCaps.tls1_x002e2 = d.onvifSecurityCaps.x_x002e509Token = true;
    d.cameraCount = 4;
    d.audioOutCount = 1;
    return d;
}

TEST(OnvifRecordsTest, FilledRecordsFollowTheirItemTables) {
    Analytics a;
    a.address = u"http://h/analytics";
    a.analyticsModuleSupport = true;
    expectOnvifForms(a, {string(1, "address", "http://h/analytics"), boolItem(2, "ruleSupport", false),
                         boolItem(3, "analyticsModuleSupport", true)});

    // Versions are stored by major, then minor number: 1.0, 2.6, 2.40.
    expectOnvifForms(
        filledDevice(),
        {string(1, "address", "http://10.0.0.5/onvif/device_service"),
         object(2, "onvifNetworkCaps", flags(networkNames, {false, true, false, false, false, true})),
         object(3, "onvifSystemCaps",
                [&] {
                    // The fifth flag is systemLogging, the only one of this group that
                    // filledDevice sets.
                    auto items = flags(systemNames, {false, false, false, false, true, false});
                    items.push_back(objects(7, "supportedVersions",
                                            {versionItems(1, 0), versionItems(2, 6), versionItems(2, 40)}));
                    return items;
                }()),
         object(4, "onvifIoCaps", {int32Item(1, "inputConnectors", 2), int32Item(2, "relayOutputs", -1)}),
         object(5, "onvifSecurityCaps", flags(securityNames, {false, true, false, true, false, false, false})),
         byteItem(6, "cameraCount", 4), byteItem(7, "audioInCount", 0), byteItem(8, "audioOutCount", 1)});

    Events e;
    e.address = u"http://h/events";
    e.wsPullPoint = true;
    // The same text appears twice and the list is unsorted. Event types keep their order and
    // repeats, unlike the versions above, which are stored sorted.
    e.eventTypes = {u"tns1:VideoSource/MotionAlarm", u"tns1:Device/Trigger/DigitalInput", u"tns1:VideoSource/MotionAlarm"};
    e.metaDataStream = true;
    e.metaDataStreamType = 2;
    expectOnvifForms(e, {string(1, "address", "http://h/events"), boolItem(2, "wsSubscriptionPolicy", false),
                         boolItem(3, "wsPullPoint", true), boolItem(4, "wsPausableSubscriptionManagerInterface", false),
                         strings(5, "eventTypes",
                                 {"tns1:VideoSource/MotionAlarm", "tns1:Device/Trigger/DigitalInput",
                                  "tns1:VideoSource/MotionAlarm"}),
                         boolItem(6, "metaDataStream", true), byteItem(7, "metaDataStreamType", 2)});

    Media m;
    m.address = u"m";
    m.onvifRealTimeStreamingCaps.rtpRtspTcp = true;
    // Zero differs from the default 3, so this shows that a stored 0 is read by the record as 0
    // and not taken for an absent item.
    m.decoderType = 0;
    m.g726BitPack = 1;
    m.mediaServiceType = 2;
    expectOnvifForms(m, {string(1, "address", "m"),
                         object(2, "onvifRealTimeStreamingCaps",
                                {boolItem(1, "rtpMulticast", false), boolItem(2, "rtpTcp", false),
                                 boolItem(3, "rtpRtspTcp", true)}),
                         byteItem(3, "decoderType", 0), byteItem(4, "g726BitPack", 1),
                         byteItem(5, "mediaServiceType", 2)});

    Ptz p;
    p.address = u"p";
    p.usePtz = true;
    // Repeats, order and sign of the commands must survive. The {3} passed below marks item 3 as
    // the array whose stream count is a single byte.
    p.auxCommands = {7, -3, 7};
    p.useHome = true;
    expectOnvifForms(p, {string(1, "address", "p"), boolItem(2, "usePtz", true),
                         array(3, "auxCommands", Type::INT32, {7, -3, 7}), boolItem(4, "useHome", true)},
                     {3});

    Rtsp r;
    r.aliveCheckMethod = 3;
    r.imageStopMethod = 1;
    expectOnvifForms(r, {byteItem(1, "aliveCheckMethod", 3), byteItem(2, "imageStopMethod", 1)});
}

TEST(OnvifRecordsTest, AbsentItems) {
    // An empty group: every member takes its "absent" value, the event types stay as they were.
    Device d = filledDevice();
    // The target is a filled record, so equality with a fresh Device proves that reading reset the
    // members rather than leaving them alone.
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { d.unarchive(a); });
    EXPECT_TRUE(d == Device());
    Events e;
    e.eventTypes = {u"kept"};
    e.wsPullPoint = true;
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { e.unarchive(a); });
    EXPECT_EQ(e.eventTypes, std::vector<Q7String>{u"kept"});
    EXPECT_FALSE(e.wsPullPoint);
    Media m;
    // Starting from 2 shows that the missing item really sets the value, and that it sets 3 and
    // not 0.
    m.decoderType = 2;
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { m.unarchive(a); });
    EXPECT_EQ(m.decoderType, 3);
    Ptz p;
    // Here absence must clear the list: an empty command list is archived without its item, so
    // keeping the old commands would make an empty list read back as a full one.
    p.auxCommands = {1};
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { p.unarchive(a); });
    EXPECT_TRUE(p.auxCommands.empty());

    // A device group without "onvifSystemCaps" clears its flags and versions, and only those.
    d = filledDevice();
    // The group holds only the network flags, all true. filledDevice leaves ipFilter false, so
    // finding it true below proves that the item was read and not merely kept.
    readArchive(handArchiveOf({object(2, "onvifNetworkCaps", flags(networkNames, std::vector<bool>(6, true)))}),
                [&](Q7Archive& a) { d.unarchive(a); });
    EXPECT_TRUE(d.onvifSystemCaps == System());
    EXPECT_TRUE(d.onvifNetworkCaps.ipFilter);

    // A stored empty list empties the event types.
    e.eventTypes = {u"x"};
    readArchive(handArchiveOf({strings(5, "eventTypes", {})}), [&](Q7Archive& a) { e.unarchive(a); });
    EXPECT_TRUE(e.eventTypes.empty());
}

TEST(OnvifRecordsTest, EventTypeCountsInTheStream) {
    struct Case {
        int32_t count;
        std::vector<Q7String> expected;
    };
    // A count of zero or less leaves the list as it was; a positive count replaces it. This
    // differs from the archive, where a stored empty list empties the member, so a record that is
    // reused for stream reading can carry its old event types along.
    const std::vector<Case> cases{{0, {u"kept"}}, {-1, {u"kept"}}, {INT32_MIN, {u"kept"}}, {1, {u"ab"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes bytes{0, 0, 0, 0, 0};  // empty address, three flags
        append32(bytes, static_cast<uint32_t>(c.count));
        // One string: a two-byte length with the low byte first, here 2, then the two characters.
        if (c.count > 0) bytes.insert(bytes.end(), {2, 0, 'a', 'b'});
        // The stream flag and its type follow the list. Reading them as true and 4 shows that the
        // reader stopped at the right byte after each kind of count.
        bytes.insert(bytes.end(), {1, 4});
        Events e;
        e.eventTypes = {u"kept"};
        readExactStream(bytes, e);
        EXPECT_EQ(e.eventTypes, c.expected);
        EXPECT_TRUE(e.metaDataStream);
        EXPECT_EQ(e.metaDataStreamType, 4);
    }
    // A count larger than the stream holds is refused before anything is allocated.
    Bytes hostile{0, 0, 0, 0, 0};
    // The stream ends right after the count, so not one of the announced strings is there.
    append32(hostile, 0x7FFFFFFF);
    Events e;
    EXPECT_THROW(readExactStream(hostile, e), Q7RangeException);
}

// The count is one byte, so the writer stops at 255 entries: of the 300 commands 0 to 299 the
// stream keeps 0 to 254 and drops the last 45. Code that needs longer lists has to use the
// archive.
TEST(OnvifRecordsTest, TheStreamHoldsAtMost255AuxCommands) {
    Ptz p;
    for (int32_t i = 0; i < 300; ++i) p.auxCommands.push_back(i);
    const Bytes bytes = streamBytes(p);
    // Empty address 2, usePtz 1, count 1, commands 1020 and useHome 1 make 1025 bytes.
    EXPECT_EQ(bytes.size(), 2u + 1 + 1 + 255 * 4 + 1);
    // The count sits at index 3, behind the two length bytes and usePtz.
    EXPECT_EQ(bytes[3], 255);
    Ptz back;
    readExactStream(bytes, back);
    EXPECT_EQ(back.auxCommands, std::vector<int32_t>(p.auxCommands.begin(), p.auxCommands.begin() + 255));
    // The archive keeps them all.
    Ptz fromArchive;
    readArchive(archiveBytes([&](Q7Archive& a) { p.archive(a); }), [&](Q7Archive& a) { fromArchive.unarchive(a); });
    EXPECT_EQ(fromArchive.auxCommands, p.auxCommands);
}

TEST(OnvifRecordsTest, WrongItemTypesAndShortStreamsFail) {
    Media m;
    // The value 1 would fit the one-byte member, but the item's type has to match exactly; the
    // archive does not convert.
    EXPECT_THROW(readArchive(handArchiveOf({scalar(3, "decoderType", Type::INT32, 1)}), [&](Q7Archive& a) { m.unarchive(a); }),
                 Q7Exception);
    const Bytes full = streamBytes(filledDevice());
    // Cuts the stream at every length short of the whole, so that the end falls inside each member
    // in turn. The full length is left out because it reads without failure.
    for (size_t n = 0; n < full.size(); ++n) {
        Device d;
        EXPECT_THROW(readExactStream(Bytes(full.begin(), full.begin() + static_cast<long>(n)), d), Q7RangeException)
            << n;
    }
}

// ---- The camera ----

std::vector<CapsItem> onvifItems(const Onvif& c) {
    // The items point into the camera passed in, so that camera has to outlive the returned list.
    auto items = cameraItems(c);
    // The seven records are appended last and in stream order. The stored-form test relies on this
    // when it splits the list seven items from the end.
    items.insert(items.end(), {{0, 100, u"onvif", &c.onvifAnalyticsCaps},
                               {0, 101, u"onvifDeviceCaps", &c.onvifDeviceCaps},
                               {0, 102, u"onvifEventCaps", &c.onvifEventCaps},
                               {0, 103, u"onvifImagingCaps", &c.onvifImagingCaps},
                               {0, 104, u"onvifMediaCaps", &c.onvifMediaCaps},
                               {0, 105, u"onvifPtzCaps", &c.onvifPtzCaps},
                               {0, 106, u"rtspCaps", &c.rtspCaps}});
    return items;
}

// The camera's records stream after the keyed encoder map, which follows the IP camera's own.
LayoutTail onvifTail(const Onvif& c) {
    LayoutTail tail = mapTail(c.encodingPerformanceCapsMap);
    // The order here is the layout, since a stream carries no keys. It has to match the order in
    // which the camera writes its records, the same as keys 100 to 106.
    for (const Q7Object* r : std::initializer_list<const Q7Object*>{
             &c.onvifAnalyticsCaps, &c.onvifDeviceCaps, &c.onvifEventCaps, &c.onvifImagingCaps, &c.onvifMediaCaps,
             &c.onvifPtzCaps, &c.rtspCaps}) {
        Q7MemoryStream s;
        initGrowable(s);
        r->write(s);
        const Bytes b = bytesOf(s);
        tail.stream.insert(tail.stream.end(), b.begin(), b.end());
    }
    return tail;
}

// The generic constants amount to vendor 5, model 1030001 and OEM 1000, which the construction
// test pins as numbers.
Onvif genericCamera(const Q7String& name = u"Cam") {
    return Onvif(name, Onvif::genericVendor, Onvif::genericModel, Onvif::genericOem);
}

TEST(OnvifCameraTest, Construction) {
    const Onvif c = genericCamera();
    EXPECT_EQ(c.type, 2u);
    EXPECT_EQ(c.vendor, 5u);
    EXPECT_EQ(c.oem, 1000u);
    EXPECT_EQ(c.firmwareType, 0);
    // The line starts with 4000 and ends with the model passed to the constructor.
    EXPECT_EQ(c.modelLine, (std::vector<uint32_t>{4000, 1030001}));
    EXPECT_FALSE(c.cameraCaps.autoIris);
    EXPECT_TRUE(c.onvifDeviceCaps == Device());
    EXPECT_EQ(c.onvifMediaCaps.decoderType, 3);
}

TEST(OnvifCameraTest, StoredFormsFollowTheIpCamera) {
    const auto make = [] { return genericCamera(); };
    // The camera's items in the product's group; its stream after the IP camera's map.
    const auto check = [&](const Onvif& c, const Onvif* loaded) {
        auto items = onvifItems(c);
        // The check wants the IP camera's part and the ONVIF part apart, because the keyed encoder
        // map is written between them.
        const std::vector<CapsItem> camera(items.begin(), items.end() - 7);
        const std::vector<CapsItem> onvif(items.end() - 7, items.end());
        LayoutTail tail = onvifTail(c);
        const LayoutTail map = mapTail(c.encodingPerformanceCapsMap);
        // onvifTail extends the stream bytes only, so its archive step still writes just the map.
        // It is replaced by one that writes the map first and then the seven records. The captured
        // copies hold pointers into c, which stays alive during the check.
        tail.archive = [map, onvif](Q7Archive& a) {
            map.archive(a);
            for (const auto& i : onvif) a.writeObject(i.key, *i.record, i.name);
        };
        expectProductForms<Onvif>(c, camera, make, sameProduct<Onvif>, loaded, tail);
    };
    {
        // A fresh camera does not read back equal to itself, because loading fills in values. The
        // expected result is therefore built separately: a default entry 0 in the encoder map,
        // address types 0, 1 and 2, and matVersion 1 for remote watching.
        const Onvif fresh = genericCamera();
        Onvif loaded = loadedFresh(fresh);
        loaded.encodingPerformanceCapsMap[0] = Q7ProductInfoCaps::EncodingPerformanceCaps();
        loaded.remoteAdminCaps.addressConfigurationTypes = {0, 1, 2};
        loaded.remoteWatchCaps.matVersion = 1;
        check(fresh, &loaded);
    }
    Onvif full = genericCamera(u"Dome");
    fillServer(full);
    // The next lines set by hand the members that loading would otherwise fill in or align, such
    // as map entry 0 and the IP mode held in two places. The camera then needs no separate
    // expected copy, and null is passed for it.
    full.encodingPerformanceCapsMap[0] = full.encodingPerformanceCaps;
    full.remoteAdminCaps.addressConfigurationTypes = {1};
    full.remoteWatchCaps.matVersion = 2;
    full.cameraCaps.matVersion = 2;
    full.cameraCaps.ipMode = full.ipModeCaps.ipMode;
    full.onvifAnalyticsCaps.ruleSupport = true;
    full.onvifDeviceCaps = filledDevice();
    full.onvifEventCaps.eventTypes = {u"a", u"b"};
    full.onvifImagingCaps.address = u"img";
    full.onvifMediaCaps.decoderType = 2;
    full.onvifPtzCaps.auxCommands = {1, 2};
    full.rtspCaps.imageStopMethod = 1;
    check(full, nullptr);

    // Item 100 is written as "onvif".
    const std::string xml = writeXml([&](Q7XmlArchive& a) { full.archive(a); });
    EXPECT_NE(xml.find("<onvif type=\"object\" key=\"100\">"), std::string::npos);
}

// The camera's archive with its media record (or none) and the two tick types.
Bytes storedCamera(const Q7String& name, std::optional<uint8_t> decoderType, uint8_t searchTick, uint8_t watchTick) {
    Onvif c = genericCamera(name);
    c.remoteSearchCaps.tickType = searchTick;
    c.remoteWatchCaps.tickType = watchTick;
    if (decoderType) c.onvifMediaCaps.decoderType = *decoderType;
    Bytes bytes = archiveBytes([&](Q7Archive& a) { c.archive(a); });
    if (decoderType) return bytes;
    // Without item 104.
    return archiveBytes([&](Q7Archive& a) {
        // Copying into the base class cuts off the ONVIF records, so this archives the IP camera's
        // items alone. The loop then adds the records from key 100 on, except the media record.
        Q7ProductInfo_IpCamera camera(c);
        camera.archive(a);
        for (const auto& i : onvifItems(c))
            if (i.key >= 100 && i.key != 104) a.writeObject(i.key, *i.record, i.name);
    });
}

TEST(OnvifCameraTest, AdjustmentsAfterLoading) {
    struct Case {
        const char* what;
        Q7String name;
        std::optional<uint8_t> decoderType;
        uint8_t searchTick, watchTick;
        // The value in the target before reading. It matters in the rows without a media record; a
        // stored record overwrites it.
        uint8_t previousDecoder;
        uint8_t expectedDecoder, expectedWatchTick;
    };
    // A decoder type of 0 is replaced after loading: by 1 if the name contains the text in
    // whatever case, otherwise by 3, as for the name with a hyphen. Other values stay. A watch
    // tick of 0 becomes 1 if the search tick is 1; a search tick of 0 or 2 does not change it.
    const std::vector<Case> cases{
        {"the maker's text in capitals", u"TORDANE WV-S1131", 0, 0, 0, 3, 1, 0},
        {"the text anywhere", u"xTorDane wv", 0, 0, 0, 3, 1, 0},
        {"a name without the text", u"Tordane-WV", 0, 0, 0, 3, 3, 0},
        {"a stored 2 stays", u"tordane wv", 2, 0, 0, 3, 2, 0},
        {"no media record keeps the previous value", u"x", std::nullopt, 0, 0, 2, 2, 0},
        {"no media record, previous 0, becomes 1 by name", u"tordane wv", std::nullopt, 0, 0, 0, 1, 0},
        {"search tick 1 raises watch tick 0", u"x", 3, 1, 0, 3, 3, 1},
        {"search tick 0 leaves watch tick 0", u"x", 3, 0, 0, 3, 3, 0},
        {"search tick 2 leaves watch tick 0", u"x", 3, 2, 0, 3, 3, 0},
        {"watch tick 2 stays", u"x", 3, 1, 2, 3, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = storedCamera(c.name, c.decoderType, c.searchTick, c.watchTick);
        // The target starts without a name, so the 1 can only come from the name just loaded. The
        // adjustment thus has to run after the name and the media record are read.
        Onvif back = genericCamera(u"");
        back.onvifMediaCaps.decoderType = c.previousDecoder;
        readArchive(bytes, [&](Q7Archive& a) { back.unarchive(a); });
        EXPECT_EQ(back.onvifMediaCaps.decoderType, c.expectedDecoder);
        EXPECT_EQ(back.remoteWatchCaps.tickType, c.expectedWatchTick);
        // A stream has no keys and cannot leave a record out, so the rows without a media record
        // apply to the archive alone.
        if (!c.decoderType) continue;
        // The stream reads the same way.
        Onvif stored = genericCamera(c.name);
        // Set directly and never loaded, this camera still streams its raw values; the adjustment
        // happens in the camera that reads them.
        stored.remoteSearchCaps.tickType = c.searchTick;
        stored.remoteWatchCaps.tickType = c.watchTick;
        stored.onvifMediaCaps.decoderType = *c.decoderType;
        Onvif streamed = genericCamera(u"");
        readExactStream(streamBytes(stored), streamed);
        EXPECT_EQ(streamed.onvifMediaCaps.decoderType, c.expectedDecoder);
        EXPECT_EQ(streamed.remoteWatchCaps.tickType, c.expectedWatchTick);
    }
    // A media group without item 3 reads decoder type 3.
    Onvif c = genericCamera();
    c.onvifMediaCaps.decoderType = 0;
    // Calling the capability step directly lets the group consist of item 104 alone, without the
    // identity items.
    readArchive(handArchiveOf({object(104, "onvifMediaCaps", {})}), [&](Q7Archive& a) { c.Onvif::unarchiveCaps(a); });
    EXPECT_EQ(c.onvifMediaCaps.decoderType, 3);
}

TEST(OnvifCameraTest, AShortStreamFailsBeforeTheAdjustments) {
    Onvif c = genericCamera(u"tordane wv");
    // With this name a decoder type of 0 would be turned into 1 by a complete read.
    c.onvifMediaCaps.decoderType = 0;
    Bytes bytes = streamBytes(c);
    bytes.pop_back();  // the last byte of the RTSP record
    Onvif back = genericCamera(u"");
    back.onvifMediaCaps.decoderType = 2;
    EXPECT_THROW(readExactStream(bytes, back), Q7RangeException);
    // The media record was read before the failure, so its 0 has replaced the 2. It did not become
    // 1, because the exception left the reader before the adjustments. A failed read therefore
    // leaves a partly changed camera.
    EXPECT_EQ(back.onvifMediaCaps.decoderType, 0);
}

// ---- Variants and compatible cameras ----

TEST(OnvifCameraTest, PartnerVariantsCloneAsTheOnvifCamera) {
    const Q7ProductInfo_Model1031001 a(u"A", 5, 1031001, 1010);
    const Q7ProductInfo_Model1031002 b(u"B", 5, 1031002, 1010);
    // The model appears twice: once from the generic camera's own construction and once more for
    // the variant.
    EXPECT_EQ(a.modelLine, (std::vector<uint32_t>{4000, 1031001, 1031001}));
    EXPECT_EQ(b.modelLine, (std::vector<uint32_t>{4000, 1031002, 1031002}));
    EXPECT_EQ(a.vendor, 5u);
    EXPECT_EQ(a.oem, 1010u);
    for (const Onvif* v : {static_cast<const Onvif*>(&a), static_cast<const Onvif*>(&b)}) {
        std::unique_ptr<Q7Object> clone(v->clone());
        // The clone is a plain ONVIF camera and no longer of the variant's class. Code that must
        // recognise a variant after cloning has to go by the model line, which is kept.
        EXPECT_EQ(typeid(*clone), typeid(Onvif));
        EXPECT_TRUE(sameProduct<Onvif>(static_cast<const Onvif&>(*clone), *v));
    }
}

template <typename T>
void expectCompatibleCamera(uint32_t vendor, uint32_t model, uint32_t oem) {
    SCOPED_TRACE(model);
    // Only the name is passed; vendor, model and OEM code come from the class itself.
    T c(u"Cam");
    // A value other than the default, so that the comparison with the clone shows that the ONVIF
    // records are copied too.
    c.onvifDeviceCaps.cameraCount = 2;
    EXPECT_EQ(c.type, 2u);
    EXPECT_EQ(c.vendor, vendor);
    EXPECT_EQ(c.oem, oem);
    EXPECT_EQ(c.firmwareType, 0);
    EXPECT_EQ(c.modelLine, (std::vector<uint32_t>{4000, model}));
    EXPECT_FALSE(c.cameraCaps.autoIris);
    std::unique_ptr<Q7Object> clone(c.clone());
    // These cameras clone as their own class, unlike the partner variants above.
    EXPECT_EQ(typeid(*clone), typeid(T));
    EXPECT_TRUE(sameProduct<Onvif>(static_cast<const Onvif&>(*clone), c));
}

TEST(OnvifCameraTest, CompatibleCamerasOfOtherMakers) {
    // The arguments are vendor, model and OEM code. The code is 0 except for model 2000001 with
    // 410 and model 1970001 with 1030.
    expectCompatibleCamera<Q7ProductInfo_Model1300001>(13, 1300001, 0);
    expectCompatibleCamera<Q7ProductInfo_360VISION_CAMERA>(14, 1600001, 0);
    expectCompatibleCamera<Q7ProductInfo_COHU_CAMERA>(15, 1700001, 0);
    expectCompatibleCamera<Q7ProductInfo_Model1800001>(16, 1800001, 0);
    expectCompatibleCamera<Q7ProductInfo_REDVISION_CAMERA>(19, 1610001, 0);
    expectCompatibleCamera<Q7ProductInfo_FLIR_CAMERA>(20, 1920001, 0);
    expectCompatibleCamera<Q7ProductInfo_MORVCOMPATIBLE_CAMERA>(21, 2000001, 410);
    expectCompatibleCamera<Q7ProductInfo_ArecontVision_CAMERA>(22, 1930001, 0);
    expectCompatibleCamera<Q7ProductInfo_MORVLite_CAMERA>(23, 1970001, 1030);
    expectCompatibleCamera<Q7ProductInfo_Esca_CAMERA>(24, 1940001, 0);
    // The generic camera's own clone.
    const Onvif generic = genericCamera();
    std::unique_ptr<Q7Object> clone(generic.clone());
    EXPECT_EQ(typeid(*clone), typeid(Onvif));
    EXPECT_TRUE(sameProduct(static_cast<const Onvif&>(*clone), generic));
}

}  // namespace
}  // namespace Morv
