// The smaller device categories and their families through their stored forms: what a read
// keeps, resets and repairs, how they clone, and that damaged stored products of them end in a
// result or the archive's exception.
#include <gtest/gtest.h>

#include <algorithm>

#include "CatalogueTestKit.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/catalogue/devices/AnalyticsBoxes.h"
#include "Q7ProductInfo/catalogue/devices/Decoders.h"
#include "Q7ProductInfo/catalogue/devices/Family20000.h"
#include "Q7ProductInfo/catalogue/devices/Keyboard.h"
#include "Q7ProductInfo/catalogue/devices/Kvx.h"
#include "Q7ProductInfo/catalogue/devices/Lamps.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// The product goes under key 1, the key rebuilt() reads from, so the two must change together.
Bytes archived(const Q7ProductInfo& p) {
    return archiveBytes([&](Q7Archive& a) { a.writeObject(1, p); });
}

// The class of the result comes from the stored type and model line, not from the caller. The
// pointer can stay null and the read can throw, so callers check it before use.
std::unique_ptr<Q7ProductInfo> rebuilt(const Bytes& bytes) {
    std::unique_ptr<Q7ProductInfo> out;
    readArchive(bytes, [&](Q7Archive& a) { out = Q7ProductInfo::createFromArchive(a, 1); });
    return out;
}

// Only the code is set, the other arguments keep their defaults. Each call builds a new object, so
// a test may change one without touching the next.
std::unique_ptr<Q7ProductInfo> product(uint32_t code) {
    BuildArguments arguments;
    arguments.code = code;
    return buildProduct(arguments);
}

// A stored product of the type and line that holds only the records every networked product
// has (items 40 to 45).
Bytes baseRecordsOnly(uint32_t type, const std::vector<uint32_t>& line) {
    // The object is no category class, so it writes none of the category's own items. Its type and
    // line still make rebuilt() choose the category or model class, whose reader then finds its
    // items missing.
    Q7ProductInfo_RemoteAccessable stored(type, 1, 0, 0, Q7String(u"stored"));
    // The line is set after construction because it replaces whatever the constructor put there.
    // The last known code in it decides the class that is built.
    stored.modelLine = line;
    // The 2 is a marker: after a read it shows whether a class kept this base record (a lamp does)
    // or ended with another one (a switch has 0).
    stored.snmpSupportCaps.version = 2;
    return archived(stored);
}

// clone() hands over ownership, and the temporary pointer lives until the end of the full
// expression, so the clone still exists while its class name is taken.
std::string cloneClass(const Q7ProductInfo& p) { return classNameOf(*std::unique_ptr<Q7Object>(p.clone())); }

TEST(Q7CatalogueDeviceCategoriesTest, Keyboard80001RepairsItsStoredAdministrationAnd80002DoesNot) {
    // The two optional values are set or left out together: only storedUpgradeType is tested
    // before both are dereferenced.
    struct Case {
        uint32_t code;
        std::optional<uint8_t> storedUpgradeType;  // none: the stored product has no item 61
        std::optional<std::set<uint8_t>> storedAddressTypes;
        uint8_t upgradeType;
        bool debugLog;
        std::set<uint8_t> addressTypes;
    };
    // The upgrade type and the debug log depend on the code, the address types do not. For 80001 a
    // stored 0 becomes 2 and the log is switched on, while 80002 keeps 0 and false. An empty or
    // missing address set becomes {0, 1} for both codes, and the stored {2} stays. In the last row
    // the 3 is kept, yet the log is still switched on.
    const Case cases[] = {
        {80001, std::nullopt, std::nullopt, 2, true, {0, 1}},
        {80002, std::nullopt, std::nullopt, 0, false, {0, 1}},
        {80001, 0, std::set<uint8_t>{}, 2, true, {0, 1}},
        {80002, 0, std::set<uint8_t>{}, 0, false, {0, 1}},
        {80001, 3, std::set<uint8_t>{2}, 3, true, {2}},  // a stored value other than 0 stays
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Q7ProductInfo>> backs;
        if (!c.storedUpgradeType) {
            // The line ends with the model's code, so the model's own reader runs and not only
            // that of family 80000.
            backs.push_back(rebuilt(baseRecordsOnly(Q7ProductInfo::TYPE_KEYBOARD, {80000, c.code})));
        } else {
            backs = reloadedProducts(c.code, [&](Q7ProductInfo& p) {
                auto& admin = as<Q7ProductInfo_Keyboard>(p).remoteAdminCaps;
                admin.upgradeType = *c.storedUpgradeType;
                // Stored as false, so a true after the read can only come from the repair.
                admin.debugLog = false;
                admin.addressConfigurationTypes = *c.storedAddressTypes;
            });
        }
        for (auto& back : backs) {
            ASSERT_TRUE(back);
            const auto& keyboard = as<Q7ProductInfo_Keyboard>(*back);
            EXPECT_EQ(keyboard.remoteAdminCaps.upgradeType, c.upgradeType) << c.code;
            EXPECT_EQ(keyboard.remoteAdminCaps.debugLog, c.debugLog) << c.code;
            // Compared as a whole set, so a repair that added 0 and 1 to a stored {2} would fail
            // here.
            EXPECT_EQ(keyboard.remoteAdminCaps.addressConfigurationTypes, c.addressTypes) << c.code;
        }
    }
    // Without item 60 the device count is 0, not the model's 999.
    const auto back = rebuilt(baseRecordsOnly(Q7ProductInfo::TYPE_KEYBOARD, {80000, 80001}));
    EXPECT_EQ(as<Q7ProductInfo_Keyboard>(*back).functionCaps.deviceCount, 0u);
    // The model clones into itself; the family and the category have no clone of their own.
    EXPECT_EQ(cloneClass(*product(80002)), "Q7ProductInfo_Model80002");
    EXPECT_EQ(cloneClass(Q7ProductInfo_Family80000(80001, 0, Q7String())), "Q7ProductInfo");
}

TEST(Q7CatalogueDeviceCategoriesTest, LampRecordsHaveNoNameAndKeepTheirValuesWhenMissing) {
    // The line runs from the category 9200 over the family 960000 to the model 960001, and the
    // stored product has none of the items 60 to 63.
    const auto back = rebuilt(baseRecordsOnly(Q7ProductInfo::TYPE_LAMP_DEVICE, {9200, 960000, 960001}));
    ASSERT_TRUE(back);
    EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model960001");
    const auto& lamp = as<Q7ProductInfo_LampDevice>(*back);
    // These values can only be the constructor's, since nothing was stored for them. A lamp keeps
    // them, where a keyboard, switch or decoder resets a missing record.
    EXPECT_EQ(lamp.item63.type, 2);
    EXPECT_EQ(lamp.item63.audioListType, 1);
    EXPECT_EQ(lamp.item62.authorities, 18u);
    EXPECT_EQ(lamp.item61.upgradeType, 2);
    // Only the base records are read: the SNMP record comes from the archive.
    EXPECT_EQ(lamp.snmpSupportCaps.version, 2);

    // The four items stand under their keys with an empty name, and are found by key again.
    auto stored = product(2490001);
    // Both products are built from the same code, so without a changed value they would be equal
    // before the round trip and the comparison would prove nothing.
    as<Q7ProductInfo_LampDevice>(*stored).item61.upgradeType = 7;
    as<Q7ProductInfo_LampDevice>(*stored).item60.cameraCount = 3;
    readArchive(archived(*stored), [](Q7Archive& a) {
        // Item keys are looked up inside the entered object, so the path must be open while
        // itemInfo() is asked. The assertion after it leaves only this lambda, not the test.
        Q7Archive::ScopedPath info(a, 1, false);
        ASSERT_TRUE(info.entered());
        for (uint8_t key : {60, 61, 62, 63}) EXPECT_TRUE(a.itemInfo(key)) << int(key);
    });
    auto fresh = product(2490001);
    roundTripXml(*stored, *fresh);
    // The result is the set of columns that differ, so a failure names the fields that were lost.
    EXPECT_EQ(differingColumns(dumpColumns(*fresh), dumpColumns(*stored)), std::set<std::string>{});

    // Models clone into themselves; families and the category into the plain identity.
    EXPECT_EQ(cloneClass(*stored), "Q7ProductInfo_Model2490001");
    // The cast from Q7Object is not checked at run time. It relies on the clone being a
    // Q7ProductInfo, which the class name compared just before shows.
    EXPECT_EQ(differingColumns(dumpColumns(static_cast<const Q7ProductInfo&>(
                                   *std::unique_ptr<Q7Object>(stored->clone()))),
                               dumpColumns(*stored)),
              std::set<std::string>{});
    // The constructors of the lamp family and of the category take a camera descriptor, so one is
    // made for both.
    const auto descriptor = Q7ProductInfo::makeCameraDescriptor(0);
    EXPECT_EQ(cloneClass(Q7ProductInfo_Family960000(960001, 0, 0, Q7String(), descriptor)), "Q7ProductInfo");
    EXPECT_EQ(cloneClass(Q7ProductInfo_LampDevice(1, 9200, 0, 0, Q7String(), descriptor)), "Q7ProductInfo");
}

TEST(Q7CatalogueDeviceCategoriesTest, KvxFamilyClonesIntoTheCategoryAndModelsIntoThemselves) {
    // The vendor 5 and the name are given so that the column comparison has values to lose: the
    // clone changes its class but must keep its data.
    Q7ProductInfo_KVX_Base family(800002, 5, Q7String(u"unit"));
    const std::unique_ptr<Q7Object> clone(family.clone());
    EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_KVX");
    EXPECT_EQ(differingColumns(dumpColumns(static_cast<const Q7ProductInfo&>(*clone)), dumpColumns(family)),
              std::set<std::string>{});
    EXPECT_EQ(cloneClass(*product(800001)), "Q7ProductInfo_Model800001");
    const auto master = product(800001);
    // Repeated codes are kept in a model line: 8000 stands twice before the model's code, and a
    // line without the repetition would not be equal.
    EXPECT_EQ(master->modelLine, (std::vector<uint32_t>{8000, 8000, 800001}));
    EXPECT_EQ(master->vendor, 1u);
}

TEST(Q7CatalogueDeviceCategoriesTest, MobileStreamersResetWhatTheyLackAndCloneTheirOwnList) {
    // Without items 40 and 60 an Android streamer has osType 0 and no resolutions.
    Q7ProductInfo stored(Q7ProductInfo::TYPE_MOBILE_STREAMER, 1, 1400000, 0, Q7String());
    // A plain identity with a streamer's type and line: the factory finds 1402000 and builds the
    // Android class, which then reads an archive without any streamer item.
    stored.modelLine = {1400000, 1402000};
    const auto back = rebuilt(archived(stored));
    ASSERT_TRUE(back);
    EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_AndroidStreamer");
    EXPECT_EQ(as<Q7ProductInfo_MobileStreamer>(*back).osType, 0u);

    // An empty list is a record without its item 1, read back empty.
    const auto empty = product(1401000);
    readArchive(archived(*empty), [](Q7Archive& a) {
        // The second path is entered inside the first, so the order of the two declarations
        // matters: item 60 is looked for within the product. They are left in reverse order when
        // the lambda ends.
        Q7Archive::ScopedPath info(a, 1, false);
        Q7Archive::ScopedPath streaming(a, 60, false);
        ASSERT_TRUE(streaming.entered());
        EXPECT_FALSE(a.itemInfo(1));
    });

    auto android = product(1402000);
    // A reference into the product, not a copy: clearing it further down empties the original's
    // list, which is how the clone's independence is tested.
    auto& list = as<Q7ProductInfo_MobileStreamer>(*android).mobileStreamingCaps.resolutions;
    // The repeated 1280 by 720 is deliberate. The list must keep order and duplicates, so three
    // entries are expected back, where a set would leave two.
    list = {{1280, 720}, {1280, 720}, {640, 480}};
    as<Q7ProductInfo_MobileStreamer>(*android).osVersion = Q7String(u"14.2");
    // Assigning through the category type copies that class's part and its bases into the product
    // to be stored. The object assigned to keeps its own class.
    for (auto& again : reloadedProducts(1402000, [&](Q7ProductInfo& p) {
             as<Q7ProductInfo_MobileStreamer>(p) = as<Q7ProductInfo_MobileStreamer>(*android);
         }))
        EXPECT_EQ(differingColumns(dumpColumns(*again), dumpColumns(*android)), std::set<std::string>{});
    std::unique_ptr<Q7Object> clone(android->clone());
    EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_AndroidStreamer");
    auto& cloned = dynamic_cast<Q7ProductInfo_MobileStreamer&>(*clone);
    EXPECT_EQ(cloned.mobileStreamingCaps.resolutions, list);
    list.clear();
    // Still three entries after the original's list was cleared, so the clone does not share it.
    EXPECT_EQ(cloned.mobileStreamingCaps.resolutions.size(), 3u);
}

TEST(Q7CatalogueDeviceCategoriesTest, ASwitchStoresItsSnmpRecordTwiceAndReadsItFromItsOwnItem) {
    // The family's function record writes both items; the category's empty set only item 2.
    for (const auto& [code, hasNegotiations] : {std::pair{900001u, true}, std::pair{7000u, false}}) {
        // The flag is captured by a copy of the same name because C++17 does not let a lambda
        // capture a structured binding directly.
        readArchive(archived(*product(code)), [&, hasNegotiations = hasNegotiations](Q7Archive& a) {
            Q7Archive::ScopedPath info(a, 1, false);
            Q7Archive::ScopedPath function(a, 61, false);
            ASSERT_TRUE(function.entered());
            // Item 1 is there for 900001 and missing for 7000: an empty set is stored by leaving
            // its item out, not as an empty array.
            EXPECT_EQ(a.itemInfo(1), hasNegotiations);
            EXPECT_TRUE(a.itemInfo(2));
        });
    }
    // Key 43 without key 62: no SNMP record; without key 60: no ports, whatever the model set.
    const auto back = rebuilt(baseRecordsOnly(Q7ProductInfo::TYPE_SWITCH, {7000, 900000, 900002}));
    ASSERT_TRUE(back);
    EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model900002");
    // Version 2 was stored among the base records, so the 0 shows that a switch does not end with
    // that one. A lamp read from the same kind of archive keeps the 2.
    EXPECT_EQ(as<Q7ProductInfo_Switch>(*back).snmpSupportCaps.version, 0);
    EXPECT_EQ(as<Q7ProductInfo_Switch>(*back).deviceCaps.portCount, 0);

    // The stream holds the record at two places, and reads both.
    const auto model = product(900001);
    // The bytes of the record alone serve as the search pattern in the whole product. The pattern
    // must not be empty, or it would match at every position.
    const Bytes snmp = streamBytes(as<Q7ProductInfo_Switch>(*model).snmpSupportCaps);
    const Bytes whole = streamBytes(*model);
    int copies = 0;
    // The search goes on one byte after each match, so overlapping matches would count too. The
    // step is valid because the loop ends before it when nothing is found.
    for (auto at = whole.begin(); (at = std::search(at, whole.end(), snmp.begin(), snmp.end())) != whole.end(); ++at)
        ++copies;
    EXPECT_EQ(copies, 2);
    for (auto& again : reloadedProducts(900001, [](Q7ProductInfo& p) { as<Q7ProductInfo_Switch>(p).snmpSupportCaps.version = 3; }))
        EXPECT_EQ(as<Q7ProductInfo_Switch>(*again).snmpSupportCaps.version, 3);

    // A clone keeps the model's class and has sets of its own.
    std::unique_ptr<Q7Object> clone(model->clone());
    EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_Model900001");
    // The 9 goes into the original after cloning. The clone must still hold exactly {1, 2}, which
    // a shared set would not.
    as<Q7ProductInfo_Switch>(*model).functionCaps.supportNegotiations.insert(9);
    EXPECT_EQ(dynamic_cast<Q7ProductInfo_Switch&>(*clone).functionCaps.supportNegotiations, (std::set<uint8_t>{1, 2}));
}

TEST(Q7CatalogueDeviceCategoriesTest, AnalyticsBoxesRepairTheirStoredRecordsByFamily) {
    using Spec = Q7ProductInfoCaps::VAAnalyzeCaps::VideoSourceSpec;
    // The first three values after the code are stored, the want values are expected after the
    // read.
    struct Case {
        uint32_t code;
        Spec minimum, maximum;
        uint8_t engine;
        Spec wantMinimum, wantMaximum;
        uint8_t wantEngine;
    };
    const Spec none;
    // For 580001 a maximum whose second value is 0 gets 30 and keeps its size, while a minimum
    // with width 0 is replaced as a whole: (0, 240) with 5 becomes (640, 360) with 10. The engine
    // becomes 1 from 7 and from 0 alike. 581001 fills unset specs with defaults of its own, leaves
    // complete ones and keeps the engine. 582001 changes none of the three.
    const Case cases[] = {
        {580001, Spec({320, 240}, 5), Spec({3840, 2160}, 0), 7, Spec({320, 240}, 5), Spec({3840, 2160}, 30), 1},
        {580001, Spec({0, 240}, 5), Spec({1280, 720}, 15), 0, Spec({640, 360}, 10), Spec({1280, 720}, 15), 1},
        {581001, none, none, 7, Spec({640, 360}, 10), Spec({1920, 1080}, 10), 7},
        {581001, Spec({320, 240}, 5), Spec({2560, 1440}, 12), 2, Spec({320, 240}, 5), Spec({2560, 1440}, 12), 2},
        {582001, none, none, 7, none, none, 7},  // the two-port families repair only ports
    };
    for (const auto& c : cases) {
        for (auto& back : reloadedProducts(c.code, [&](Q7ProductInfo& p) {
                 auto& box = as<Q7ProductInfo_VADevice>(p);
                 box.analyzeCaps.minimumVideoSourceSpec = c.minimum;
                 box.analyzeCaps.maximumVideoSourceSpec = c.maximum;
                 box.analyzeCaps.vaEngineType = c.engine;
                 // Emptied before storing, so a reset type 4 found afterwards was added by the
                 // read.
                 box.remoteAdminCaps.remoteResetTypes.clear();
             })) {
            const auto& va = as<Q7ProductInfo_VADevice>(*back).analyzeCaps;
            EXPECT_EQ(va.minimumVideoSourceSpec, c.wantMinimum) << c.code;
            EXPECT_EQ(va.maximumVideoSourceSpec, c.wantMaximum) << c.code;
            EXPECT_EQ(va.vaEngineType, c.wantEngine) << c.code;
            const bool resetType4 = as<Q7ProductInfo_VADevice>(*back).remoteAdminCaps.remoteResetTypes.contains(4);
            // Of the three codes tested only 580001 gets the type 4 back, the others must keep the
            // set without it.
            EXPECT_EQ(resetType4, c.code == 580001) << c.code;
        }
    }
    // Both arrays hold the port count, the PoE port count and the extender port count, in this
    // order.
    struct Ports {
        uint32_t code;
        uint8_t stored[3];
        uint8_t want[3];
    };
    // A stored port count of 0 makes the families of 582001 and 583001 replace all three numbers:
    // {0, 3, 5} becomes {2, 0, 1}, so the 3 and the 5 are lost. With a port count of 1 nothing is
    // touched, and 580001 keeps even the 0.
    const Ports ports[] = {
        {582001, {0, 3, 5}, {2, 0, 1}},
        {583001, {0, 3, 5}, {2, 0, 1}},
        {582001, {1, 3, 5}, {1, 3, 5}},
        {580001, {0, 3, 5}, {0, 3, 5}},
    };
    for (const auto& c : ports) {
        for (auto& back : reloadedProducts(c.code, [&](Q7ProductInfo& p) {
                 auto& stored = as<Q7ProductInfo_VADevice>(p).portDeviceCaps;
                 stored.portCount = c.stored[0], stored.poePortCount = c.stored[1], stored.extenderPortCount = c.stored[2];
             })) {
            const auto& read = as<Q7ProductInfo_VADevice>(*back).portDeviceCaps;
            // The extra parentheses keep the macro from splitting its arguments at the commas
            // inside the braces.
            EXPECT_EQ((std::array{read.portCount, read.poePortCount, read.extenderPortCount}),
                      (std::array{c.want[0], c.want[1], c.want[2]}))
                << c.code;
        }
    }
    // The category: one port until a stored product without item 65 is read.
    const auto category = product(9000);
    EXPECT_EQ(as<Q7ProductInfo_VADevice>(*category).portDeviceCaps.portCount, 1);
    EXPECT_EQ(category->firmwareType, 0);
    const auto back = rebuilt(baseRecordsOnly(Q7ProductInfo::TYPE_VA_DEVICE, {9000, 9000}));
    EXPECT_EQ(as<Q7ProductInfo_VADevice>(*back).portDeviceCaps.portCount, 0);
    // The missing access record is reset to no authorities.
    EXPECT_EQ(as<Q7ProductInfo_VADevice>(*back).remoteAccessCaps.authorities, 0u);
    // A clone holds every bit of the authorities in allAuthorities.
    auto& source = as<Q7ProductInfo_VADevice>(*category);
    // 0x12 is 0x10 plus 0x2, so the clone's set must hold 2 and 16. Only the mask is changed here,
    // and the set is filled while cloning.
    source.remoteAccessCaps.authorities = 0x12;
    const std::unique_ptr<Q7Object> clone(source.clone());
    EXPECT_EQ(dynamic_cast<const Q7ProductInfo_VADevice&>(*clone).remoteAccessCaps.allAuthorities,
              (std::set<int32_t>{0x2, 0x10}));
}

TEST(Q7CatalogueDeviceCategoriesTest, DecodersResetMissingRecordsAndRepairTheTwoModelsOf70000) {
    const auto back = rebuilt(baseRecordsOnly(Q7ProductInfo::TYPE_VIDEO_DECODER, {6000, 410000, 410001}));
    ASSERT_TRUE(back);
    EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model410001");
    const auto& decoder = as<Q7ProductInfo_VideoDecoder>(*back);
    // Each record missing from the archive ends empty or zero, so nothing the constructor of
    // 410001 set in them may show through.
    EXPECT_TRUE(decoder.videoCodecInfo.codecs.empty());
    EXPECT_TRUE(decoder.audioCodecInfo.codecs.empty());
    EXPECT_EQ(decoder.functionCaps.cameraCount, 0u);
    // Compared field by field with a default record, so a single field left over from the model
    // fails the check.
    EXPECT_TRUE(record::equalFields(decoder.remoteAdminCaps, Q7ProductInfoCaps::RemoteAdminCaps(),
                                    Q7ProductInfoCaps::RemoteAdminCaps::fields));
    EXPECT_EQ(decoder.remoteAccessCaps.authorities, 0u);
    EXPECT_TRUE(decoder.remoteAccessCaps.allAuthorities.empty());

    struct Case {
        uint32_t code;
        uint8_t upgradeType;
        uint8_t wantUpgradeType;
        bool wantDebugLog;
    };
    // Only 70001 and 70002 are repaired: 0 becomes 2 and the debug log is switched on. A stored 3
    // stays, but the log is switched on all the same. The family code 70000 and a model of another
    // family keep what was stored.
    for (const auto& c : {Case{70001, 0, 2, true}, Case{70002, 0, 2, true}, Case{70002, 3, 3, true},
                          Case{70000, 0, 0, false}, Case{410001, 0, 0, false}}) {
        for (auto& again : reloadedProducts(c.code, [&](Q7ProductInfo& p) {
                 as<Q7ProductInfo_VideoDecoder>(p).remoteAdminCaps.upgradeType = c.upgradeType;
                 as<Q7ProductInfo_VideoDecoder>(p).remoteAdminCaps.debugLog = false;
             })) {
            EXPECT_EQ(as<Q7ProductInfo_VideoDecoder>(*again).remoteAdminCaps.upgradeType, c.wantUpgradeType) << c.code;
            EXPECT_EQ(as<Q7ProductInfo_VideoDecoder>(*again).remoteAdminCaps.debugLog, c.wantDebugLog) << c.code;
        }
    }

    // The copy fills the authority set from the mask.
    auto model = product(3060001);
    // The bit is added to the mask only, so the 4 expected in the clone's set proves that the set
    // follows the mask.
    as<Q7ProductInfo_VideoDecoder>(*model).remoteAccessCaps.authorities |= 0x4;
    const std::unique_ptr<Q7Object> clone(model->clone());
    EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_Model3060001");
    const auto& copy = dynamic_cast<const Q7ProductInfo_VideoDecoder&>(*clone);
    EXPECT_EQ(copy.functionCaps.cameraCount, 25u);
    // 35 is not a single bit but 32 + 2 + 1, so splitting the mask into bits does not account for
    // it. A change to how the set is filled must keep such a member.
    EXPECT_EQ(copy.remoteAccessCaps.allAuthorities, (std::set<int32_t>{1, 2, 4, 16, 32, 35, 128, 131072, 262144}));
    // Unlike the model 3060001, the family code 70000 clones into the plain identity, so the
    // decoder's own records are not in that clone.
    EXPECT_EQ(cloneClass(*product(70000)), "Q7ProductInfo");
}

TEST(Q7CatalogueDeviceCategoriesTest, VideoServers20001To20004RepairTheirEventsAndAdministration) {
    struct Case {
        uint32_t code;
        std::set<int32_t> storedEvents;
        uint8_t upgradeType;
        std::set<int32_t> wantEvents;
        uint8_t wantUpgradeType;
    };
    // 300000 is added for 20001 to 20003. 20001 lacks 3 and gets both 3 and 4, so {1, 2} becomes
    // {1, 2, 3, 4, 300000}. 20003 lacks 3 as well but gets only 300000. 20004 already has 300000
    // and gains nothing, not even 3. An upgrade type of 0 becomes 2, and the 5 stays.
    const Case cases[] = {
        {20001, {1, 2}, 0, {1, 2, 3, 4, 300000}, 2},
        {20002, {1, 2, 3}, 5, {1, 2, 3, 300000}, 5},  // 3 is there: 4 is not added
        {20003, {1, 2}, 0, {1, 2, 300000}, 2},
        {20004, {300000}, 0, {300000}, 2},
        {20005, {1, 2}, 0, {1, 2}, 0},  // no repair at all
    };
    for (const auto& c : cases) {
        for (auto& back : reloadedProducts(c.code, [&](Q7ProductInfo& p) {
                 auto& server = as<Q7ProductInfo_VideoServer>(p);
                 server.eventCaps.events = c.storedEvents;
                 server.remoteAdminCaps.upgradeType = c.upgradeType;
                 server.remoteAdminCaps.debugLog = false;
             })) {
            const auto& server = as<Q7ProductInfo_VideoServer>(*back);
            EXPECT_EQ(server.eventCaps.events, c.wantEvents) << c.code;
            EXPECT_EQ(server.remoteAdminCaps.upgradeType, c.wantUpgradeType) << c.code;
            // The debug log does not depend on the upgrade type: 20002 keeps its 5 and still has
            // the log switched on.
            EXPECT_EQ(server.remoteAdminCaps.debugLog, c.code != 20005) << c.code;
        }
    }
    EXPECT_EQ(cloneClass(*product(20005)), "Q7ProductInfo_Model20005");
    EXPECT_EQ(cloneClass(Q7ProductInfo_Family20000(20001, 0, Q7String())), "Q7ProductInfo");
}

// A networked product whose own items stand where the categories keep their records, as
// scalars instead of records.
class WrongTypes : public Q7ProductInfo_RemoteAccessable {
public:
    using Q7ProductInfo_RemoteAccessable::Q7ProductInfo_RemoteAccessable;
    // The base items are written first and correctly, so a read gets past them and meets the wrong
    // types only at the category's own keys.
    void archiveCaps(Q7Archive& archive) const override {
        Q7ProductInfo_RemoteAccessable::archiveCaps(archive);
        // Keys 60 to 65 span the items these categories use, such as 60 to 63 of a lamp and 65 of
        // an analytics box. The value has all bits set, the largest number a reader could take for
        // a count.
        for (uint8_t key = 60; key <= 65; ++key) archive.write<uint32_t>(key, 0xFFFFFFFFu, Q7Archive::Name(u"x"));
    }
};

// Each code of these categories stored, then cut at every byte, with bits flipped and with
// items of the wrong type: every read ends in an object or in the archive's exception.
TEST(Q7CatalogueDeviceCategoriesTest, DamagedStoredProductsOfTheseCategoriesReadOrFailCleanly) {
    // One code of each category and each kind of family.
    const uint32_t codes[] = {80001, 960001, 800001, 1402000, 900001, 583001, 70001, 3060001, 3070001, 20005};
    int results = 0, failures = 0;
    // Only Q7Exception counts as a failed read. Another exception leaves the test and fails it,
    // and a null product counts as a result.
    const auto attempt = [&](const std::function<void()>& read) {
        try {
            read();
            ++results;
        } catch (const Q7Exception&) {
            ++failures;
        }
    };
    for (uint32_t code : codes) {
        SCOPED_TRACE(code);
        auto made = product(code);
        ASSERT_TRUE(made);
        // Counts that the damage can turn into large ones.
        if (auto* s = dynamic_cast<Q7ProductInfo_Switch*>(made.get())) s->functionCaps.supportNegotiations = {1, 2, 3};
        // The cast gives null for the other codes, so the list is set only for the streamer.
        if (auto* m = dynamic_cast<Q7ProductInfo_MobileStreamer*>(made.get()))
            m->mobileStreamingCaps.resolutions = {{1280, 720}, {640, 480}};
        const Bytes good = archived(*made);
        // The second form of the same product. It is read into an object that already exists,
        // while the archive form makes its own.
        const Bytes flat = streamBytes(*made);
        // Every byte of the smaller products; some 150 places spread over the larger ones.
        const size_t archiveStep = std::max<size_t>(1, good.size() / 150);
        // At least 1, or a product under 150 bytes would give a step of 0 and a loop without end.
        // With 3000 bytes the step is 20, and below 300 bytes it is 1.
        const size_t streamStep = std::max<size_t>(1, flat.size() / 150);
        // Starts with an empty archive and stays below the full size, so each attempt lacks at
        // least one byte.
        for (size_t cut = 0; cut < good.size(); cut += archiveStep)
            attempt([&] { rebuilt(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))); });
        for (size_t at = 0; at < good.size(); at += archiveStep + 2) {
            Bytes bytes = good;
            // Inverts all eight bits of one byte, in a fresh copy each time, so each attempt has a
            // single damaged place.
            bytes[at] ^= 0xFF;
            attempt([&] { rebuilt(bytes); });
        }
        for (size_t cut = 0; cut < flat.size(); cut += streamStep) {
            attempt([&] {
                // A new product for each attempt, because a read that throws may leave its target
                // half filled.
                auto fresh = product(code);
                readStream(Bytes(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(cut)), *fresh);
            });
        }
        for (size_t at = 0; at < flat.size(); at += streamStep + 2) {
            Bytes bytes = flat;
            // Only the top bit changes, which makes a small number large: a byte of 3 becomes 131.
            bytes[at] ^= 0x80;
            attempt([&] { readStream(bytes, *product(code)); });
        }
        // Type and line are those of the real product, so the factory builds the real class and
        // its reader meets the scalars.
        WrongTypes wrong(made->type, 1, 0, 0, Q7String());
        wrong.modelLine = made->modelLine;
        attempt([&] { rebuilt(archived(wrong)); });
    }
    // Both counters must have moved: without results the damage only ever led to refusals, without
    // failures it was never noticed.
    EXPECT_GT(results, 0);
    EXPECT_GT(failures, 0);

    // A count far beyond the data is refused before anything is allocated.
    Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F};
    Q7ProductInfo_Switch::FunctionCaps function;
    // The record is read on its own, so the bytes stand where its count is expected. An allocation
    // error instead of Q7Exception would fail the check.
    EXPECT_THROW(readStream(huge, function), Q7Exception);
    Q7ProductInfoCaps::MobileStreamingCaps streaming;
    EXPECT_THROW(readStream(huge, streaming), Q7Exception);
}

}  // namespace
}  // namespace Morv
