// The load rules of the derived camera families 760000 to 393000 and 392000: a product of the
// factory is stored, edited and read back through the archive (by the factory) and through the
// stream (into a fresh product of the same code); and the family constructors' own conditions
// where a model's common end would hide them.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/cameras/Family300000.h"
#include "Q7ProductInfo/catalogue/cameras/Family760000.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using Edit = std::function<void(Q7ProductInfo&)>;

Q7ProductInfo_IpCamera& camera(Q7ProductInfo& p) { return as<Q7ProductInfo_IpCamera>(p); }

BuildArguments argumentsOf(uint32_t code, uint32_t oem) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    return arguments;
}

// Both read-backs keep the model's class.
std::vector<std::unique_ptr<Q7ProductInfo>> readBack(uint32_t code, const Edit& edit, uint32_t oem = 0) {
    // One product comes back through the archive and one through the stream. The count matters
    // because the callers only loop over the result: an empty vector would let all their checks
    // pass unseen. It is an EXPECT since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    auto back = reloadedProducts(argumentsOf(code, oem), edit);
    EXPECT_EQ(back.size(), 2u) << code;
    for (const auto& p : back) EXPECT_EQ(classNameOf(*p), "Q7ProductInfo_Model" + std::to_string(code));
    return back;
}

// Stored without keyed encoder records and with an empty default record: the reader makes an
// untyped entry 0 of it.
void untypedEncoder(Q7ProductInfo& p) {
    camera(p).encodingPerformanceCapsMap.clear();
    camera(p).encodingPerformanceCaps = Q7ProductInfoCaps::EncodingPerformanceCaps();
}

// Each row stores a type, reads the product back both ways and names the type that must come out.
// Rows storing 0 and expecting 1 prove the restoring rule; rows storing 0 and expecting 0 prove
// that a model is left out of it; rows storing 1 prove that reading does not reset a type either.
TEST(DerivedCameraFamiliesTest, OnlyTheNamedModelsGetTheirPtzTypeBackAfterLoading) {
    struct Case {
        uint32_t code;
        uint8_t stored;
        uint8_t expected;
    };
    const Case cases[] = {
        {920002, 0, 1}, {910003, 0, 1}, {910004, 0, 1}, {910005, 0, 1},
        // Models that set the type when built but are not restored.
        {910006, 0, 0}, {910009, 0, 0}, {760001, 0, 0}, {761001, 0, 0}, {771001, 0, 0},
        {770001, 0, 1}, {770002, 0, 1}, {681002, 0, 1}, {681006, 0, 1}, {680004, 0, 1}, {680009, 0, 1},
        {640001, 0, 1}, {640002, 0, 1}, {392001, 0, 1},
        // No rule: a stored type stays.
        {820001, 1, 1}, {821001, 1, 1}, {870001, 1, 1}, {750001, 0, 0},
    };
    for (const auto& c : cases)
        for (auto& p : readBack(c.code, [&](Q7ProductInfo& p) { camera(p).remotePtzCaps.ptzType = c.stored; }))
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, c.expected) << c.code;
}

// Both fields are wiped before storing, so the values found afterwards can only come from the load
// rule. The ten codes of the first loop must get events 2 and 3 and type 1 back; the four of the
// second must keep their empty event set, which shows that the rule goes by model and not by
// family.
TEST(DerivedCameraFamiliesTest, AlarmModelsGetTheirNetworkAlarmEventsBack) {
    const auto clear = [](Q7ProductInfo& p) {
        camera(p).eventCaps.networkAlarmEvents.clear();
        camera(p).remotePtzCaps.ptzType = 0;
    };
    for (uint32_t code : {681001u, 681003u, 681005u, 681006u, 680001u, 680003u, 680005u, 680007u, 680008u, 680009u}) {
        for (auto& p : readBack(code, clear)) {
            EXPECT_EQ(camera(*p).eventCaps.networkAlarmEvents, (std::set<int32_t>{2, 3})) << code;
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, 1) << code;
        }
    }
    for (uint32_t code : {681002u, 681004u, 680004u, 680006u})
        for (auto& p : readBack(code, clear)) EXPECT_TRUE(camera(*p).eventCaps.networkAlarmEvents.empty()) << code;
}

// The stream is used alone here because it reads into an object that already exists, while the
// archive lets the factory choose the class from what was stored.
TEST(DerivedCameraFamiliesTest, TheCodeWithoutAClassIsLeftAsStoredByFamily680000) {
    // A record whose line ends in 680002, read into an object of the family.
    auto product = buildProduct(argumentsOf(680001, 0));
    auto& stored = camera(*product);
    // Only the last code of the line changes; the object stays a 680001. With 680001 at the end
    // the same wiped fields would come back as {2, 3} and 1, as the test above shows, so the
    // outcome depends on the stored line and not on the class.
    stored.modelLine.back() = 680002;
    stored.eventCaps.networkAlarmEvents.clear();
    stored.remotePtzCaps.ptzType = 0;
    // A 680001 is built with events 2 and 3 and type 1, so the empty set and the 0 expected below
    // must have been read from the stream and then left alone by the load rule.
    auto fresh = buildProduct(argumentsOf(680001, 0));
    readStream(streamBytes(*product), *fresh);
    EXPECT_EQ(camera(*fresh).modelLine.back(), 680002u);
    EXPECT_TRUE(camera(*fresh).eventCaps.networkAlarmEvents.empty());
    EXPECT_EQ(camera(*fresh).remotePtzCaps.ptzType, 0);
}

// For OEMs 220 and 620 the support flag is dropped whatever the count, but the count is cleared
// only when it is exactly 1: a stored 1 becomes 0 and a stored 2 stays 2. OEM 1 is the control,
// where both stored values survive.
TEST(DerivedCameraFamiliesTest, OemsWithoutRecordingDropAStoredRecordingSupport) {
    struct Case {
        uint32_t code;
        uint32_t oem;
        uint8_t storedCount;
        bool expectedSupport;
        uint8_t expectedCount;
    };
    const Case cases[] = {
        {790001, 620, 1, false, 0}, {790001, 220, 1, false, 0}, {790001, 620, 2, false, 2}, {790001, 1, 1, true, 1},
        {393001, 620, 1, false, 0}, {393005, 220, 1, false, 0}, {393001, 620, 2, false, 2}, {393001, 1, 1, true, 1},
    };
    for (const auto& c : cases) {
        const Edit edit = [&](Q7ProductInfo& p) {
            // Support is switched on by hand because a product built for such an OEM may already
            // lack it, and then there would be nothing for the load rule to drop.
            camera(p).remoteAccessableCaps.supportRecord = true;
            camera(p).remoteAccessCaps.recordCount = c.storedCount;
        };
        for (auto& p : readBack(c.code, edit, c.oem)) {
            EXPECT_EQ(camera(*p).remoteAccessableCaps.supportRecord, c.expectedSupport) << c.code << " " << c.oem;
            EXPECT_EQ(camera(*p).remoteAccessCaps.recordCount, c.expectedCount) << c.code << " " << c.oem;
        }
    }
}

// The set comes back as {7} alone, not as the five types a new 393000 camera has: loading adds the
// one type and does not rebuild the rest. The engine, stored as 5, is put back to 2, but only
// while the camera has an analytics device.
TEST(DerivedCameraFamiliesTest, Family393000RestoresRecordTypeSevenAndTheAnalyticsEngine) {
    for (auto& p : readBack(393002, [](Q7ProductInfo& p) {
             camera(p).remoteRecordCaps.supportTypes.clear();
             camera(p).vaAnalyzeCaps.vaEngineType = 5;
         })) {
        EXPECT_EQ(camera(*p).remoteRecordCaps.supportTypes, std::set<int32_t>{7});
        EXPECT_EQ(camera(*p).vaAnalyzeCaps.vaEngineType, 2);
    }
    // Without analytics devices the stored engine stays.
    for (auto& p : readBack(393002, [](Q7ProductInfo& p) {
             // Same stored engine as above with the device count at 0, so the count is what
             // decides between 2 and 5.
             camera(p).vaAnalyzeCaps.deviceCount = 0;
             camera(p).vaAnalyzeCaps.vaEngineType = 5;
         }))
        EXPECT_EQ(camera(*p).vaAnalyzeCaps.vaEngineType, 5);
}

TEST(DerivedCameraFamiliesTest, Family570000KeysEntryZeroNeverCompatibleFrom31) {
    for (auto& p : readBack(570001, [](Q7ProductInfo& p) {
             auto& entry = camera(p).encodingPerformanceCapsMap[0];
             // Two values are stored so that the check can tell removing 31 from clearing the set:
             // {31, 33} must come back as {33}.
             entry.compatibleFrom = {31, 33};
         }))
        EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleFrom, std::set<uint8_t>{33});
    // A map stored without key 0 gets an empty one.
    for (auto& p : readBack(570001, [](Q7ProductInfo& p) {
             auto& c = camera(p);
             c.encodingPerformanceCapsMap.clear();
             // Entry 5 is a copy of the default record. That lets the last check compare the two
             // after loading: if the rule for key 0 had taken 31 out of only one of them, their
             // counts of 31 would differ.
             c.encodingPerformanceCapsMap[5] = c.encodingPerformanceCaps;
         })) {
        const auto& map = camera(*p).encodingPerformanceCapsMap;
        // An ASSERT, because at(0) on a map without the key would throw and end the test with a
        // less useful message.
        ASSERT_TRUE(map.contains(0));
        EXPECT_TRUE(map.at(0).compatibleFrom.empty());
        EXPECT_EQ(map.at(0).compatibleType, 0);
        // The default record is not touched.
        EXPECT_EQ(camera(*p).encodingPerformanceCaps.compatibleFrom.count(31),
                  map.at(5).compatibleFrom.count(31));
    }
}

TEST(DerivedCameraFamiliesTest, TheLiveOnly720pModelsOf300000LoseWhatTheyCannotDo) {
    const Edit stored = [](Q7ProductInfo& p) {
        auto& c = camera(p);
        // The edit gives every model more than the two restricted ones may keep, so each rule has
        // something to take away: five resolutions become four by losing 1920x1080, four streams
        // become three, and recording goes from 1 to 0.
        c.encodingPerformanceCaps.resolutionInfo = {{432, 240}, {640, 360}, {864, 480}, {1280, 720}, {1920, 1080}};
        c.remoteWatchCaps.streamCount = 4;
        c.remoteAccessCaps.recordCount = 1;
        c.remoteAccessableCaps.supportRecord = true;
    };
    for (uint32_t code : {300003u, 300011u}) {
        for (auto& p : readBack(code, stored)) {
            auto& c = camera(*p);
            EXPECT_EQ(c.encodingPerformanceCaps.resolutionInfo.size(), 4u) << code;
            EXPECT_FALSE(c.encodingPerformanceCaps.resolutionInfo.contains({1920, 1080})) << code;
            EXPECT_EQ(c.remoteWatchCaps.streamCount, 3) << code;
            EXPECT_EQ(c.remoteAccessCaps.recordCount, 0) << code;
            EXPECT_FALSE(c.remoteAccessableCaps.supportRecord) << code;
        }
    }
    // 300008 belongs to the same family and gets the same edit, yet keeps its values. This shows
    // that the limits belong to the two models above and not to the whole family.
    for (auto& p : readBack(300008, stored)) {
        auto& c = camera(*p);
        EXPECT_EQ(c.encodingPerformanceCaps.resolutionInfo.size(), 5u);
        EXPECT_EQ(c.remoteWatchCaps.streamCount, 4);
        EXPECT_EQ(c.remoteAccessCaps.recordCount, 1);
    }
}

// The type given to an untyped entry is chosen by model, not by family alone: 360001 gets 12 but
// 360002 gets 13, and within 300000 the codes 300007 and 300012 get 13 where 300001 and 300011 get
// 12.
TEST(DerivedCameraFamiliesTest, AnUntypedEntryZeroGetsTheTypeOfItsModel) {
    struct Case {
        uint32_t code;
        int type;
    };
    const Case cases[] = {
        {360001, 12}, {360002, 13}, {400001, 21}, {400002, 21}, {520001, 21},
        {300001, 12}, {300011, 12}, {300007, 13}, {300012, 13},
    };
    for (const auto& c : cases)
        for (auto& p : readBack(c.code, untypedEncoder))
            EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleType, c.type) << c.code;
    // A typed entry keeps its type.
    for (uint32_t code : {360001u, 520001u, 300003u})
        for (auto& p : readBack(code, [](Q7ProductInfo& p) { camera(p).encodingPerformanceCapsMap[0].compatibleType = 7; }))
            EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleType, 7) << code;
}

TEST(DerivedCameraFamiliesTest, InstallerModeFollowsAStoredIpModeWhereTheFamilyHasTheRule) {
    const auto stored = [](uint8_t ipMode) {
        // The mode is captured by value because the returned lambda runs after this call has
        // ended; a reference to the parameter would dangle by then.
        return [=](Q7ProductInfo& p) {
            // The camera's own copy is the one the reader keeps.
            camera(p).cameraCaps.ipMode = camera(p).ipModeCaps.ipMode = ipMode;
            // Cleared in every case, so that a 1 found after loading is the work of the rule and
            // not a value that was stored.
            camera(p).ipModeCaps.installerMode = 0;
        };
    };
    for (uint32_t code : {620001u, 560003u, 640001u}) {
        for (auto& p : readBack(code, stored(1))) EXPECT_EQ(camera(*p).ipModeCaps.installerMode, 1) << code;
        // The same models with a stored mode of 0 must stay at 0, which rules out a reader that
        // sets installer mode regardless.
        for (auto& p : readBack(code, stored(0))) EXPECT_EQ(camera(*p).ipModeCaps.installerMode, 0) << code;
    }
    // 750000 reads as its parent does: no such rule.
    for (auto& p : readBack(750001, stored(1))) EXPECT_EQ(camera(*p).ipModeCaps.installerMode, 0);
}

// Only a format with named items can lack a single one, so this test goes through XML: the product
// is written, the element is cut from the text and the rest is read by the factory.
TEST(DerivedCameraFamiliesTest, AMissingSetupTypeReadsAsTheFamilysFallback) {
    struct Case {
        uint32_t code;
        uint8_t expected;
    };
    // 790000 and 300000 fall back to 1; 360000 to 5; 760000 keeps the record's default 5.
    for (const auto& c : {Case{790001, 1}, Case{300005, 1}, Case{360001, 5}, Case{760001, 5}}) {
        const auto stored = buildProduct(argumentsOf(c.code, 0));
        // 9 is none of the expected values. Were the element still read, the result would be 9 and
        // not pass for a fallback.
        camera(*stored).remoteAdminCaps.dulvSetupType = 9;
        const std::string xml = writeXml([&](Q7XmlArchive& a) { a.writeObject(1, *stored); });
        const std::string without =
            std::regex_replace(xml, std::regex("<dulvSetupType [^<>]*>[^<>]*</dulvSetupType>"), "");
        // A shorter text proves that the pattern matched. Otherwise the test would read the
        // complete XML and say nothing about a missing element.
        ASSERT_LT(without.size(), xml.size()) << c.code;
        std::unique_ptr<Q7ProductInfo> back;
        readXml(without, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        ASSERT_TRUE(back);
        EXPECT_EQ(camera(*back).remoteAdminCaps.dulvSetupType, c.expected) << c.code;
    }
}

// ---- What a model's common end hides ----

CameraDescriptor descriptorWith(uint8_t kind, uint8_t networkAlarmIn) {
    // Starts from the descriptor the product class itself makes and changes only the two positions
    // these tests depend on, so the other positions keep their usual values.
    CameraDescriptor d = Q7ProductInfo::makeCameraDescriptor(0);
    d[1] = kind;
    d[3] = networkAlarmIn;
    return d;
}

// Read together, the rows say that OEM 200 loses events 1250000000 and 1250000001 whatever the
// firmware type, and that event 300011 needs either OEM 200 or firmware type 3: OEM 1 has it with
// type 3 and lacks it with type 0.
TEST(DerivedCameraFamiliesTest, Family870000ChoosesItsEventsByOemAndFirmwareType) {
    struct Case {
        uint32_t oem;
        uint16_t firmwareType;
        bool events1250000000;
        bool event300011;
    };
    const Case cases[] = {{200, 0, false, true}, {200, 3, false, true}, {1, 3, true, true}, {1, 0, true, false}};
    for (const auto& c : cases) {
        // The family class is constructed directly and not through the factory, so no model
        // constructor runs after it and the events are seen as the family left them.
        const Q7ProductInfo_Family870000 family(870001, c.oem, c.firmwareType, u"x", descriptorWith(2, 0));
        const auto& events = family.eventCaps.events;
        EXPECT_EQ(events.contains(1250000000), c.events1250000000) << c.oem << " " << c.firmwareType;
        EXPECT_EQ(events.contains(1250000001), c.events1250000000) << c.oem << " " << c.firmwareType;
        EXPECT_EQ(events.contains(300011), c.event300011) << c.oem << " " << c.firmwareType;
    }
}

// The two objects differ only in position 3 of the descriptor. With 0 there, the input count, both
// alarm events and the external info type must all be absent; with 1 they must all appear
// together, in the event rows and in the search rows.
TEST(DerivedCameraFamiliesTest, Family880000AddsTheNetworkAlarmInputOnlyWhenTheDescriptorHasOne) {
    const Q7ProductInfo_Family880000 without(880001, 0, 0, u"x", descriptorWith(2, 0));
    EXPECT_EQ(without.deviceCaps.networkDeviceInfo.alarmInCount, 0);
    EXPECT_FALSE(without.eventCaps.events.contains(1000000));
    EXPECT_FALSE(without.remoteSearchCaps.events.contains(1000001));
    EXPECT_TRUE(without.eventCaps.externalInfoSupportType.empty());
    const Q7ProductInfo_Family880000 with(880001, 0, 0, u"x", descriptorWith(2, 1));
    EXPECT_EQ(with.deviceCaps.networkDeviceInfo.alarmInCount, 1);
    EXPECT_TRUE(with.eventCaps.events.contains(1000000) && with.eventCaps.events.contains(1000001));
    EXPECT_TRUE(with.remoteSearchCaps.events.contains(1000000) && with.remoteSearchCaps.events.contains(1000001));
    // Compared as a whole set, so an additional type would fail here, which a contains check would
    // let through.
    EXPECT_EQ(with.eventCaps.networkEventSupportType, std::set<uint8_t>{3});
    EXPECT_EQ(with.eventCaps.externalInfoSupportType, std::set<uint8_t>{1});
}

}  // namespace
}  // namespace Morv
