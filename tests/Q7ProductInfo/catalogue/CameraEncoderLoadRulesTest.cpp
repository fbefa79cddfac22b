// The load rules of the encoder families 370000 to 2680000 and of the camera families 740000 to
// 850000: a product of the factory is stored, edited and read back through the archive (by the
// factory) and through the stream (into a fresh product of the same code).
#include <gtest/gtest.h>

#include <functional>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/cameras/Family210000.h"
#include "Q7ProductInfo/catalogue/cameras/Family550000.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using Edit = std::function<void(Q7ProductInfo&)>;

// Builds a product from its model code and OEM alone, leaving the other build arguments at their
// defaults. Tests change the result afterwards, so stored values can differ from anything the
// factory would set.
std::unique_ptr<Q7ProductInfo> fromFactory(uint32_t code, uint32_t oem = 0) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    return buildProduct(arguments);
}

// Both read-backs of the edited product.
std::vector<std::unique_ptr<Q7ProductInfo>> readBack(uint32_t code, const Edit& edit, uint32_t oem = 0) {
    // The edit comes after construction and before storing, so the load rules meet exactly the
    // values the test chose.
    auto stored = fromFactory(code, oem);
    edit(*stored);
    std::vector<std::unique_ptr<Q7ProductInfo>> back;
    // First result: the factory picks the class from the archive itself, so nothing but the stored
    // bytes decides what is created.
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, *stored); }),
                [&](Q7Archive& a) { back.push_back(Q7ProductInfo::createFromArchive(a, 1)); });
    // Second result: a stream is read into an existing object, so one of the same code and OEM
    // must be made first. Callers loop over both results, and a rule therefore has to hold on
    // either path.
    back.push_back(fromFactory(code, oem));
    readStream(streamBytes(*stored), *back.back());
    for (const auto& p : back) EXPECT_EQ(classNameOf(*p), "Q7ProductInfo_Model" + std::to_string(code));
    return back;
}

// The video-server base is shared by the encoders and cameras tested here, so this works for each
// code in the tables. The cast is to a reference: a product of another kind throws std::bad_cast
// instead of giving null.
Q7ProductInfoCaps::RemoteAdminCaps& admin(Q7ProductInfo& p) {
    return dynamic_cast<Q7ProductInfo_VideoServer&>(p).remoteAdminCaps;
}
Q7ProductInfo_IpCamera& camera(Q7ProductInfo& p) { return dynamic_cast<Q7ProductInfo_IpCamera&>(p); }
// Needed for codes such as 370001, whose recording values are reached through the encoder class
// and not the camera class.
Q7ProductInfo_VideoEncoder& encoder(Q7ProductInfo& p) { return dynamic_cast<Q7ProductInfo_VideoEncoder&>(p); }

// Stored without keyed encoder records and with an untyped default record: the map comes back
// with an untyped entry 0.
void untypedEncoder(Q7ProductInfo& p) {
    auto& c = camera(p);
    // With no keyed records stored, loading has only the default record to build entry 0 from.
    // That record is made untyped below, which is the condition the compatibility rules look for.
    c.encodingPerformanceCapsMap.clear();
    c.encodingPerformanceCaps.compatibleType = 0;
    c.encodingPerformanceCaps.compatibleFrom.clear();
    c.encodingPerformanceCaps.compatibleTo.clear();
}

TEST(CameraEncoderLoadRulesTest, AFamilyGivesAReissueMethodOnlyToARecordReadWithoutOne) {
    struct Case {
        uint32_t code;
        int method;  // -1: the family has no such rule
    };
    const Case cases[] = {
        {740002, 103}, {370001, 103}, {370101, 103}, {320001, 101}, {320012, 101}, {210003, 101},
        {330001, 102}, {420002, 102}, {420004, 102}, {390001, 103}, {391001, 103},
        {810001, -1},  {2580001, -1}, {2090001, -1}, {890001, -1},  {550001, -1}, {780001, -1},
        {710001, -1},  {670001, -1},  {850001, -1},  {2610001, -1},
        // The derived camera families.
        {760001, 103}, {761004, 103}, {770002, 103}, {771001, 103}, {360001, 101}, {360002, 101},
        {400001, 102}, {520001, 102}, {300001, 101}, {300012, 101}, {393005, 103}, {392001, 103},
        {790001, -1},  {920001, -1},  {870001, -1},  {620001, -1},  {910001, -1},  {720001, -1},
        {570001, -1},  {681002, -1},  {820001, -1},  {821001, -1},  {680001, -1},  {860001, -1},
        {750005, -1},  {640001, -1},  {880001, -1},  {560001, -1},
    };
    for (const auto& c : cases) {
        // An empty set is what triggers the rule: 740002 comes back with {103}, while 810001,
        // marked -1, stays empty.
        for (auto& p : readBack(c.code, [](Q7ProductInfo& p) { admin(p).passwordReissueMethods.clear(); })) {
            const std::set<uint8_t> expected =
                c.method < 0 ? std::set<uint8_t>{} : std::set<uint8_t>{static_cast<uint8_t>(c.method)};
            EXPECT_EQ(admin(*p).passwordReissueMethods, expected) << c.code;
        }
        // 98 is not a method any family in the table assigns. Getting exactly {98} back shows that
        // a stored set is neither replaced nor extended.
        for (auto& p : readBack(c.code, [](Q7ProductInfo& p) { admin(p).passwordReissueMethods = {98}; }))
            EXPECT_EQ(admin(*p).passwordReissueMethods, std::set<uint8_t>{98}) << c.code;
    }
}

TEST(CameraEncoderLoadRulesTest, Encoder370000ReDerivesRecordingAndSetupValues) {
    // OEM 220 loses a stored recording support; another OEM keeps it.
    for (uint32_t oem : {220u, 221u}) {
        for (auto& p : readBack(370001, [](Q7ProductInfo& p) {
                 auto& e = encoder(p);
                 // Each value is the opposite of what OEM 220 should end with, so a rule that did
                 // not run could not pass unnoticed.
                 e.remoteAccessableCaps.supportRecord = true;
                 e.remoteRecordCaps.retransfer = true;
                 e.remoteRecordCaps.adaptiveRecording = true;
                 e.remoteRecordCaps.timeSync = false;
             }, oem)) {
            auto& e = encoder(*p);
            EXPECT_EQ(e.remoteAccessableCaps.supportRecord, oem != 220) << oem;
            EXPECT_EQ(e.remoteRecordCaps.retransfer, oem != 220) << oem;
            EXPECT_EQ(e.remoteRecordCaps.adaptiveRecording, oem != 220) << oem;
            // Time sync moves the other way from the rest: stored as false, it comes back true for
            // OEM 220 and stays false for 221.
            EXPECT_EQ(e.remoteRecordCaps.timeSync, oem == 220) << oem;
        }
    }
    // The setup values: type 2 always, address types and UPnP version only when missing.
    for (auto& p : readBack(370002, [](Q7ProductInfo& p) {
             admin(p).setupType = 5;
             // An empty set and version 0 count as missing here, and loading fills them with {0,
             // 1} and 1.
             admin(p).addressConfigurationTypes.clear();
             admin(p).uPnPCheckVersion = 0;
         })) {
        EXPECT_EQ(admin(*p).setupType, 2);
        EXPECT_EQ(admin(*p).addressConfigurationTypes, (std::set<uint8_t>{0, 1}));
        EXPECT_EQ(admin(*p).uPnPCheckVersion, 1);
    }
    for (auto& p : readBack(370101, [](Q7ProductInfo& p) {
             // The same family rule with values present: {7} and 3 are not defaults, so their
             // return shows that only missing values are filled.
             admin(p).addressConfigurationTypes = {7};
             admin(p).uPnPCheckVersion = 3;
         })) {
        EXPECT_EQ(admin(*p).addressConfigurationTypes, std::set<uint8_t>{7});
        EXPECT_EQ(admin(*p).uPnPCheckVersion, 3);
    }
    // The camera-shaped encoders keep every value as read.
    for (auto& p : readBack(2090001, [](Q7ProductInfo& p) {
             // The same edit that 370002 would correct to type 2 and version 1; family 2090000 has
             // no such rule and returns both unchanged.
             admin(p).setupType = 5;
             admin(p).uPnPCheckVersion = 0;
         })) {
        EXPECT_EQ(admin(*p).setupType, 5);
        EXPECT_EQ(admin(*p).uPnPCheckVersion, 0);
    }
}

TEST(CameraEncoderLoadRulesTest, Family320000ReDerivesByModelCode) {
    // The alarm-output authority of 320002, 320003 and 320008.
    struct Authority {
        // The rule adds one authority bit when there is an alarm output: 1234 + 256 = 1490. Two
        // outputs on 320003 add the same single bit, no output on 320008 adds none, and 320001 is
        // not covered even with an output.
        uint32_t code;
        uint8_t alarmOut;
        uint32_t expected;
    };
    for (const auto& c : {Authority{320008, 1, 1490}, Authority{320008, 0, 1234}, Authority{320003, 2, 1490},
                          Authority{320001, 1, 1234}}) {
        for (auto& p : readBack(c.code, [&](Q7ProductInfo& p) {
                 camera(p).deviceCaps.alarmOutCount = c.alarmOut;
                 camera(p).remoteAccessCaps.authorities = 1234;
             }))
            EXPECT_EQ(camera(*p).remoteAccessCaps.authorities, c.expected) << c.code;
    }
    // An untyped entry 0 gets type 13 (12 for the HD models); a typed one is kept.
    struct Typed {
        uint32_t code;
        uint8_t type;
        std::set<uint8_t> from, to;
    };
    for (const auto& c : {Typed{320022, 13, {11, 12, 13}, {13, 14}}, Typed{320007, 12, {11, 12}, {12, 13, 14}},
                          Typed{320026, 13, {11, 12, 13}, {13, 14}}}) {
        for (auto& p : readBack(c.code, untypedEncoder)) {
            // at throws if loading made no entry 0, so a missing entry fails the test instead of
            // being created empty.
            const auto& entry = camera(*p).encodingPerformanceCapsMap.at(0);
            EXPECT_EQ(entry.compatibleType, c.type) << c.code;
            EXPECT_EQ(entry.compatibleFrom, c.from) << c.code;
            EXPECT_EQ(entry.compatibleTo, c.to) << c.code;
            // This family types the default record along with entry 0; family 210000 below changes
            // the entry only.
            EXPECT_EQ(camera(*p).encodingPerformanceCaps.compatibleType, c.type) << c.code;
        }
    }
    for (auto& p : readBack(320022, [](Q7ProductInfo& p) {
             untypedEncoder(p);
             // Puts back a keyed entry 0 with type 21 after the map was cleared. The default
             // record is still untyped, so the test shows that the entry's own type decides
             // whether the rule applies.
             camera(p).setEncodingPerformanceCaps(0, camera(p).encodingPerformanceCaps, 21);
         }))
        EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleType, 21);
    // The PTZ type: 1 for the full-PTZ models whatever was stored; the others keep theirs.
    for (uint32_t code : {320001u, 320005u, 320011u, 320023u}) {
        // 3 is stored for all four codes; only 320001 is changed, to 1.
        for (auto& p : readBack(code, [](Q7ProductInfo& p) { camera(p).remotePtzCaps.ptzType = 3; }))
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, code == 320001 ? 1 : 3) << code;
    }
}

TEST(CameraEncoderLoadRulesTest, Family210000ReDerivesByModelCode) {
    // The audio type of the VGA models with audio sync.
    for (uint32_t code : {210001u, 210002u, 210003u}) {
        // Audio sync with type 0 is the state the rule corrects: 210001 and 210002 get type 4, and
        // 210003 keeps 0.
        for (auto& p : readBack(code, [](Q7ProductInfo& p) {
                 camera(p).remoteWatchCaps.audioSync = true;
                 camera(p).remoteAudioCaps.type = 0;
             }))
            EXPECT_EQ(camera(*p).remoteAudioCaps.type, code == 210003 ? 0 : 4) << code;
    }
    // Authorities read as 0.
    struct Authority {
        uint32_t code;
        uint8_t alarmOut;
        uint32_t expected;
    };
    // The full value is 0x3452 plus bit 0x100 for an alarm output, which makes 0x3552. 210001 gets
    // the bit with one output and not with none, while 210002 stays at 0x3452 even with one
    // output.
    for (const auto& c : {Authority{210002, 1, 0x3452}, Authority{210001, 0, 0x3452}, Authority{210001, 1, 0x3552},
                          Authority{210011, 1, 0x3552}, Authority{210007, 0, 0x3452}}) {
        for (auto& p : readBack(c.code, [&](Q7ProductInfo& p) {
                 camera(p).deviceCaps.alarmOutCount = c.alarmOut;
                 camera(p).remoteAccessCaps.authorities = 0;
             }))
            EXPECT_EQ(camera(*p).remoteAccessCaps.authorities, c.expected) << c.code;
    }
    // Only a mask of 0 is replaced; the single bit 0x10 counts as a stored value and is kept.
    for (auto& p : readBack(210004, [](Q7ProductInfo& p) { camera(p).remoteAccessCaps.authorities = 0x10; }))
        EXPECT_EQ(camera(*p).remoteAccessCaps.authorities, 0x10u);
    // Codec 14 for 210011 alone; search event 300011 never survives, the event list's does.
    for (uint32_t code : {210011u, 210010u}) {
        // The event goes into both lists so that one read shows the difference: it is removed from
        // the search events and left in the event list. The codec list is emptied because only
        // 210011 gets an entry back.
        for (auto& p : readBack(code, [](Q7ProductInfo& p) {
                 camera(p).audioCodecInfo.codecs.clear();
                 camera(p).remoteSearchCaps.events.insert(300011);
                 camera(p).eventCaps.events.insert(300011);
             })) {
            EXPECT_EQ(camera(*p).audioCodecInfo.codecs.size(), code == 210011 ? 1u : 0u) << code;
            EXPECT_FALSE(camera(*p).remoteSearchCaps.events.contains(300011)) << code;
            EXPECT_TRUE(camera(*p).eventCaps.events.contains(300011)) << code;
        }
    }
    // Entry 0's written-out compatibility; the default record keeps what was read.
    struct Typed {
        uint32_t code;
        uint8_t type;
        std::set<uint8_t> to;
    };
    // Three models, three compatibility sets: 210001 gets type 1 with {1, 2, 4}, 210005 type 12
    // with {12, 13, 14}, and 210009 type 13 with {13, 14}.
    for (const auto& c : {Typed{210001, 1, {1, 2, 4}}, Typed{210005, 12, {12, 13, 14}}, Typed{210009, 13, {13, 14}}}) {
        for (auto& p : readBack(c.code, untypedEncoder)) {
            EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleType, c.type) << c.code;
            EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleTo, c.to) << c.code;
            EXPECT_EQ(camera(*p).encodingPerformanceCaps.compatibleType, 0) << c.code;
        }
    }
}

TEST(CameraEncoderLoadRulesTest, SubFamiliesRunTheirParentsRuleFirst) {
    // Type 21 for the untyped entry 0 of 330001 to 330003 and 420001 to 420003, not 420004;
    // the PTZ type 1 for every model of 420000.
    for (uint32_t code : {330001u, 330003u, 420001u, 420003u, 420004u}) {
        // Both edits go in together, so each read has to pass the parent's rule and the
        // sub-family's own without one undoing the other.
        for (auto& p : readBack(code, [](Q7ProductInfo& p) {
                 untypedEncoder(p);
                 camera(p).remotePtzCaps.ptzType = 0;
             })) {
            EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleType, code == 420004 ? 0 : 21) << code;
            // The comparison splits the list by family: both 330000 codes keep the stored 0, and
            // the 420000 codes get 1, including 420004, which the type rule above leaves out.
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, code >= 420000 ? 1 : 0) << code;
        }
    }
    // Type 42 for 390001 alone: 391001 keeps its untyped entry 0; the PTZ type of 391001.
    for (uint32_t code : {390001u, 391001u}) {
        for (auto& p : readBack(code, [](Q7ProductInfo& p) {
                 untypedEncoder(p);
                 camera(p).remotePtzCaps.ptzType = 0;
             })) {
            EXPECT_EQ(camera(*p).encodingPerformanceCapsMap.at(0).compatibleType, code == 390001 ? 42 : 0) << code;
            // Here the default record follows entry 0: both become 42 for 390001, and both stay
            // untyped for 391001.
            EXPECT_EQ(camera(*p).encodingPerformanceCaps.compatibleType, code == 390001 ? 42 : 0) << code;
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, code == 391001 ? 1 : 0) << code;
        }
    }
    // A sub-family of another file runs the parents' constructors with its code, and their
    // rules with its models' codes.
    const Q7ProductInfo_Family330000 sub(400000, 0, 0, Q7String(), Q7ProductInfo::makeCameraDescriptor(1));
    // Each constructor level adds its code in order, from the common 4000 through the parent to
    // the code passed in. The parent class used directly must therefore accept a code that is not
    // its own.
    EXPECT_EQ(sub.modelLine, (std::vector<uint32_t>{4000, 330000, 400000}));
    const Q7ProductInfo_Family391000 sub391(393000, 0, 0, Q7String(), Q7ProductInfo::makeCameraDescriptor(1));
    // One level deeper: 390000 and 391000 both come before the passed 393000, so the order runs
    // from the most general to the most specific.
    EXPECT_EQ(sub391.modelLine, (std::vector<uint32_t>{4000, 390000, 391000, 393000}));
}

TEST(CameraEncoderLoadRulesTest, WatchCodecInstallerModeAndAnalyticsRules) {
    // Watch codec 4 joins any other in 710000, 660000 and 670000, not in 780000 or 850000.
    struct Codecs {
        uint32_t code;
        std::set<uint8_t> stored, expected;
    };
    // Codec 4 is added only to a set that already has something in it: for 710001 {2} becomes {2,
    // 4}, but an empty set stays empty. 780001 and 850001 return {2} untouched.
    for (const auto& c : {Codecs{710001, {2}, {2, 4}}, Codecs{710001, {}, {}}, Codecs{660001, {2}, {2, 4}},
                          Codecs{670002, {3}, {3, 4}}, Codecs{780001, {2}, {2}}, Codecs{850001, {2}, {2}}}) {
        for (auto& p : readBack(c.code, [&](Q7ProductInfo& p) { camera(p).remoteWatchCaps.codecs = c.stored; }))
            EXPECT_EQ(camera(*p).remoteWatchCaps.codecs, c.expected) << c.code;
    }
    // Installer mode follows IP mode 1 in 660000 only.
    for (uint32_t code : {660001u, 710001u}) {
        for (auto& p : readBack(code, [](Q7ProductInfo& p) {
                 // The mode is set in both records that hold it, so the result does not depend on
                 // which of them the rule reads. Installer mode starts at 0 to make the change to
                 // 1 visible.
                 camera(p).cameraCaps.ipMode = camera(p).ipModeCaps.ipMode = 1;
                 camera(p).ipModeCaps.installerMode = 0;
             }))
            EXPECT_EQ(camera(*p).ipModeCaps.installerMode, code == 660001 ? 1 : 0) << code;
    }
    // The PTZ type of 710001 and 660001.
    for (uint32_t code : {660001u, 710001u})
        for (auto& p : readBack(code, [](Q7ProductInfo& p) { camera(p).remotePtzCaps.ptzType = 0; }))
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, 1) << code;
    // Engine 2 for analytics read without an engine, in 670000 and 850000.
    struct Engine {
        uint32_t code;
        uint8_t devices, engine, expected;
    };
    // The rule needs a device count above 0 and an engine of 0. 670001 with one device gets engine
    // 2 and with none keeps 0; 850001 keeps its stored 5, and 780001 has no such rule.
    for (const auto& c : {Engine{670001, 1, 0, 2}, Engine{670001, 0, 0, 0}, Engine{850002, 1, 0, 2},
                          Engine{850002, 0, 0, 0}, Engine{850001, 2, 5, 5}, Engine{780001, 1, 0, 0}}) {
        for (auto& p : readBack(c.code, [&](Q7ProductInfo& p) {
                 camera(p).vaAnalyzeCaps.deviceCount = c.devices;
                 camera(p).vaAnalyzeCaps.vaEngineType = c.engine;
             }))
            EXPECT_EQ(camera(*p).vaAnalyzeCaps.vaEngineType, c.expected) << c.code;
    }
}

TEST(CameraEncoderLoadRulesTest, AResolutionListReplacesTheDewarpingFamiliesOwn) {
    const Q7ResolutionSet list{{1024, 768}, {2048, 1536}};
    // Both kinds must treat the list alike. makeCameraDescriptor already puts 2 in place 1, so
    // only the pass with 8 really changes the descriptor.
    for (uint8_t kind : {2, 8}) {
        CameraDescriptor descriptor = Q7ProductInfo::makeCameraDescriptor(0);
        descriptor[1] = kind;
        // The family class is built directly, because the list is a constructor argument and no
        // stored data is involved. The result must equal the list exactly, so the family's own
        // resolutions are replaced and not merged.
        const Q7ProductInfo_Family850000 given(850001, 0, 0, Q7String(), descriptor, list);
        EXPECT_EQ(given.encodingPerformanceCaps.resolutionInfo, list);
        const Q7ProductInfo_Family850000 own(850001, 0, 0, Q7String(), descriptor, {});
        // An empty list means that none was given: the family falls back to its own six
        // resolutions instead of ending with no resolution at all.
        EXPECT_EQ(own.encodingPerformanceCaps.resolutionInfo.size(), 6u);
    }
}

}  // namespace
}  // namespace Morv
