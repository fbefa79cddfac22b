// The post-load rules of the camera families 2030000, 2220000 to 2910000, 490000 and its
// derived families, and 230000: a product of the factory is stored, edited, and read back both
// through the archive (by the factory) and through the stream (into a fresh product).
#include <gtest/gtest.h>

#include <functional>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/cameras/Family2030000.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using Edit = std::function<void(Q7ProductInfo&)>;

// Returns a reference into the product it is given, so what an edit sets through it is set on the
// product that gets stored.
Q7ProductInfo_IpCamera& camera(Q7ProductInfo& p) { return as<Q7ProductInfo_IpCamera>(p); }

// Sets only the code and leaves every other build argument at its default. The test with the empty
// model line calls it twice, for one product to store and a separate one to read into.
std::unique_ptr<Q7ProductInfo> fromFactory(uint32_t code) {
    BuildArguments arguments;
    arguments.code = code;
    return buildProduct(arguments);
}

// The edit is applied to the product before it is stored, and the result holds the products read
// back. Callers loop over all of them, so each expectation is checked for every way of reading.
std::vector<std::unique_ptr<Q7ProductInfo>> readBack(uint32_t code, uint32_t oem, const Edit& edit) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    auto back = reloadedProducts(arguments, edit);
    // The rules belong to the model's class, so the class is checked here for all callers: code
    // 2030001 must come back as Q7ProductInfo_Model2030001. The check is not fatal, and the
    // caller's own expectations still run after it.
    for (const auto& p : back) EXPECT_EQ(classNameOf(*p), "Q7ProductInfo_Model" + std::to_string(code));
    return back;
}

// With dual recording at 0 under OEM 220 or 620 the load clears supportRecord, and a recordCount
// of 1 drops to 0. Stored as true and 1 under 620, the pair reads back as false and 0; stored as
// true and 2, it reads back as false and 2.
TEST(WideFormatAndPtzCamerasTest, Family2030000WithdrawsRecordingAgainForOems220And620WithoutDualRecording) {
    struct Case {
        uint32_t oem;
        uint8_t dualRecording;
        uint8_t recordCount;
        bool supportRecord;       // after the load
        uint8_t recordCountAfter;
    };
    const Case cases[] = {
        {620, 0, 2, false, 2},  // only a count of 1 is taken back
        {620, 0, 1, false, 0}, {220, 0, 1, false, 0},
        {620, 1, 1, true, 1},   // dual recording keeps both
        {621, 0, 1, true, 1},   // another OEM keeps both
    };
    for (const auto& c : cases) {
        for (uint32_t code : {2030001u, 2030002u}) {
            // The lambda's p is the product about to be stored, while the loop's p is one already
            // read back. They share a name but are different objects.
            for (auto& p : readBack(code, c.oem, [&](Q7ProductInfo& p) {
                     auto& cam = camera(p);
                     // All three fields the expectations depend on are set here, so the outcome
                     // does not hang on what the factory gives the model.
                     cam.remoteRecordCaps.supportDualRecording = c.dualRecording;
                     cam.remoteAccessableCaps.supportRecord = true;
                     cam.remoteAccessCaps.recordCount = c.recordCount;
                 })) {
                auto& cam = camera(*p);
                EXPECT_EQ(cam.remoteAccessableCaps.supportRecord, c.supportRecord) << code << " oem " << c.oem;
                EXPECT_EQ(cam.remoteAccessCaps.recordCount, c.recordCountAfter) << code << " oem " << c.oem;
            }
        }
    }
}

// The rule fills in an engine type of 0 with 2, but only when deviceCount is above 0. Model
// 2030001 with one device reads back 2 and with none stays 0; 2560001 has no such rule and stays 0
// both times.
TEST(WideFormatAndPtzCamerasTest, TheAnalyticsEngineRuleRunsInTheFamiliesThatHaveIt) {
    struct Case {
        uint32_t code;
        bool rule;
    };
    const Case cases[] = {{2030001, true},  {2220003, true},  {2280001, true}, {2180001, true},
                          {2560001, false}, {2910001, false}, {230001, false}, {490001, false}};
    for (const auto& c : cases) {
        for (uint8_t devices : {1, 0}) {
            for (auto& p : readBack(c.code, 0, [&](Q7ProductInfo& p) {
                     camera(p).vaAnalyzeCaps.vaEngineType = 0;
                     camera(p).vaAnalyzeCaps.deviceCount = devices;
                 })) {
                // The conditional binds last, so this reads as (rule and devices above 0) ? 2 : 0.
                const uint8_t expected = c.rule && devices > 0 ? 2 : 0;
                // The cast to int makes the message show a number; a uint8_t would be streamed as
                // a character.
                EXPECT_EQ(camera(*p).vaAnalyzeCaps.vaEngineType, expected) << c.code << " devices " << int(devices);
            }
        }
    }
}

// Type 0 is stored each time, so a 1 after the load can only come from the rule. The derived
// families differ from their parents here: 540001 reads back 1, but 541001, 542001 and 543002 keep
// the 0.
TEST(WideFormatAndPtzCamerasTest, The490000TreeSetsPtzType1OnlyForItsPlainModelsOf490000540000630000And700000) {
    struct Case {
        uint32_t code;
        uint8_t ptzType;  // after a load of 0
    };
    const Case cases[] = {{490001, 1}, {490004, 1}, {540001, 1}, {540003, 1}, {541001, 0}, {542001, 0},
                          {543002, 0}, {630001, 1}, {631001, 0}, {700001, 1}, {701001, 0}};
    for (const auto& c : cases)
        for (auto& p : readBack(c.code, 0, [](Q7ProductInfo& p) { camera(p).remotePtzCaps.ptzType = 0; }))
            EXPECT_EQ(camera(*p).remotePtzCaps.ptzType, c.ptzType) << c.code;
}

// Both records are stored with {31, 33}, which shows the two removals apart. Entry 0 reads back as
// {31} for each code, while the default record becomes {31} for 542001 and 543003 and stays {31,
// 33} for the others.
TEST(WideFormatAndPtzCamerasTest, The490000TreeRemovesType33FromEntry0AndIn542000FromTheDefaultRecord) {
    struct Case {
        uint32_t code;
        bool defaultLoses33;
    };
    for (const Case& c : {Case{490001, false}, Case{540002, false}, Case{542001, true}, Case{543003, true},
                          Case{630001, false}, Case{701001, false}}) {
        for (auto& p : readBack(c.code, 0, [](Q7ProductInfo& p) {
                 auto& cam = camera(p);
                 // Indexing creates entry 0 if the factory product has none, so the edit works for
                 // each model in the table.
                 cam.encodingPerformanceCapsMap[0].compatibleTo = {31, 33};
                 cam.encodingPerformanceCaps.compatibleTo = {31, 33};
             })) {
            auto& cam = camera(*p);
            EXPECT_EQ(cam.encodingPerformanceCapsMap[0].compatibleTo, (std::set<uint8_t>{31})) << c.code;
            const std::set<uint8_t> expected = c.defaultLoses33 ? std::set<uint8_t>{31} : std::set<uint8_t>{31, 33};
            EXPECT_EQ(cam.encodingPerformanceCaps.compatibleTo, expected) << c.code;
        }
    }
}

// Stored without keyed records: the camera's reader gives key 0 a copy of the default record,
// and the family's rule takes type 33 out of it.
TEST(WideFormatAndPtzCamerasTest, The490000TreeReadsAnEmptyMapWithAnEntry0WithoutType33) {
    for (uint32_t code : {490003u, 542002u}) {
        for (auto& p : readBack(code, 0, [](Q7ProductInfo& p) {
                 camera(p).encodingPerformanceCapsMap.clear();
                 // Type 33 goes into the default record so that the copy made for key 0 starts
                 // with it; without this line the last expectation could pass with no rule at all.
                 camera(p).encodingPerformanceCaps.compatibleTo.insert(33);
             })) {
            auto& cam = camera(*p);
            // The size and the key are checked before the map is indexed, because operator[] would
            // itself add an absent entry 0 and hide the failure.
            ASSERT_EQ(cam.encodingPerformanceCapsMap.size(), 1u) << code;
            EXPECT_EQ(cam.encodingPerformanceCapsMap.count(0), 1u) << code;
            EXPECT_EQ(cam.encodingPerformanceCapsMap[0].compatibleTo.count(33), 0u) << code;
        }
    }
}

// Each model is read twice: an empty set is filled with the model's single method, 101 for 230004
// and 103 for the others, while a stored {1} comes back as {1} with nothing added.
TEST(WideFormatAndPtzCamerasTest, ReissueMethodsAreGivenOnlyToARecordReadWithoutOne) {
    // The first element fixes the type of the whole list as a pair of unsigned and int, so the
    // method is narrowed to uint8_t where it is compared.
    for (const auto& [code, method] : {std::pair{490002u, 103}, {541003u, 103}, {700001u, 103}, {230004u, 101}}) {
        for (auto& p : readBack(code, 0, [](Q7ProductInfo& p) { camera(p).remoteAdminCaps.passwordReissueMethods.clear(); }))
            EXPECT_EQ(camera(*p).remoteAdminCaps.passwordReissueMethods, std::set<uint8_t>{uint8_t(method)}) << code;
        for (auto& p : readBack(code, 0, [](Q7ProductInfo& p) { camera(p).remoteAdminCaps.passwordReissueMethods = {1}; }))
            EXPECT_EQ(camera(*p).remoteAdminCaps.passwordReissueMethods, std::set<uint8_t>{1}) << code;
    }
}

// Models 630001 and 631001 turn a stored installerMode of 0 into 1. The models of 490000 and
// 540000 get the same input and must leave it at 0, which ties the rule to its family.
TEST(WideFormatAndPtzCamerasTest, Family630000PutsACameraReadWithIpMode1IntoInstallerMode) {
    for (const auto& [code, installer] : {std::pair{630001u, 1}, {631001u, 1}, {490001u, 0}, {540001u, 0}}) {
        for (auto& p : readBack(code, 0, [](Q7ProductInfo& p) {
                 // Mode 1 goes into both records that hold an ipMode, so they agree when the rule
                 // runs, and installerMode is put to 0 so that a 1 afterwards is the rule's work.
                 camera(p).ipModeCaps.ipMode = 1;
                 camera(p).cameraCaps.ipMode = 1;
                 camera(p).ipModeCaps.installerMode = 0;
             }))
            EXPECT_EQ(camera(*p).ipModeCaps.installerMode, installer) << code;
    }
}

// Turns a plain number into the codec type, so that the sets below can be written by number.
Q7ProductInfoCaps::AudioCodecInfo::Codec audio(int32_t id) { return Q7ProductInfoCaps::AudioCodecInfo::Codec(id); }

TEST(WideFormatAndPtzCamerasTest, Family230000CompletesAudioCodec14AndAnUntypedEntry0ByItsModel) {
    for (auto& p : readBack(230001, 0, [](Q7ProductInfo& p) {
             camera(p).audioCodecInfo.codecs = {audio(4), audio(5)};
         }))
        EXPECT_EQ(camera(*p).audioCodecInfo.codecs, (std::set{audio(4), audio(5), audio(14)}));

    // Stored without keyed records and with an untyped default record: entry 0 and the default
    // record get the model's type.
    const auto untyped = [](Q7ProductInfo& p) {
        // The map is emptied so that entry 0 has to come from the default record, and that record
        // loses its type and both lists, which leaves the load to supply them.
        auto& cam = camera(p);
        cam.encodingPerformanceCapsMap.clear();
        cam.encodingPerformanceCaps.compatibleType = 0;
        cam.encodingPerformanceCaps.compatibleFrom.clear();
        cam.encodingPerformanceCaps.compatibleTo.clear();
    };
    // The type depends on the model: the same untyped record becomes type 13 for 230003 and type
    // 12 for 230005.
    for (const auto& [code, type] : {std::pair{230003u, 13}, {230005u, 12}}) {
        for (auto& p : readBack(code, 0, untyped)) {
            auto& cam = camera(*p);
            ASSERT_EQ(cam.encodingPerformanceCapsMap.count(0), 1u) << code;
            for (const auto* record : {&cam.encodingPerformanceCaps, &cam.encodingPerformanceCapsMap[0]})
                EXPECT_EQ(record->compatibleType, type) << code;
        }
    }
    // The two compatibility lists are completed together with the type; for type 13 they are {11,
    // 12, 13} and {13, 14}.
    for (auto& p : readBack(230003, 0, untyped)) {
        EXPECT_EQ(camera(*p).encodingPerformanceCaps.compatibleFrom, (std::set<uint8_t>{11, 12, 13}));
        EXPECT_EQ(camera(*p).encodingPerformanceCaps.compatibleTo, (std::set<uint8_t>{13, 14}));
    }
    // An entry 0 that has a type keeps it, also where the model's type differs.
    for (auto& p : readBack(230002, 0, [](Q7ProductInfo& p) {
             auto& cam = camera(p);
             // Both records are given a full set of type 12 values, so an overwritten entry 0
             // would show in its type or in its list.
             for (auto* record : {&cam.encodingPerformanceCaps, &cam.encodingPerformanceCapsMap[0]}) {
                 record->compatibleType = 12;
                 record->compatibleFrom = {11, 12};
                 record->compatibleTo = {12};
             }
         })) {
        EXPECT_EQ(camera(*p).encodingPerformanceCapsMap[0].compatibleType, 12);
        EXPECT_EQ(camera(*p).encodingPerformanceCapsMap[0].compatibleFrom, (std::set<uint8_t>{11, 12}));
    }
}

// A model line left empty by a damaged store: the rules that read the model code find none and
// change nothing of their own.
TEST(WideFormatAndPtzCamerasTest, AnEmptyModelLineReadsBackWithoutAModelRule) {
    // With their model lines intact, 490001, 540001, 630001 and 700001 would turn ptzType 0 into
    // 1, and 230003 would turn type 0 into 13. Here both values must stay 0.
    for (uint32_t code : {230003u, 490001u, 540001u, 630001u, 700001u}) {
        auto stored = fromFactory(code);
        auto& cam = camera(*stored);
        cam.modelLine.clear();
        cam.remotePtzCaps.ptzType = 0;
        cam.encodingPerformanceCapsMap.clear();
        cam.encodingPerformanceCaps.compatibleType = 0;
        // The fresh product starts with the model line the factory gave it, so the read must also
        // replace that line with the stored empty one before a rule looks at it.
        auto fresh = fromFactory(code);
        readStream(streamBytes(*stored), *fresh);
        EXPECT_EQ(camera(*fresh).remotePtzCaps.ptzType, 0) << code;
        EXPECT_EQ(camera(*fresh).encodingPerformanceCaps.compatibleType, 0) << code;
    }
}

// A resolution list given to the constructor replaces the family's own, whatever the
// descriptor says.
TEST(WideFormatAndPtzCamerasTest, AGivenResolutionListReplacesTheFamilysOwn) {
    const Q7ResolutionSet given{{800, 600}, {1600, 1200}};
    const Q7String name(u"given");
    // Two values of descriptor element 1 are tried with the same list, to show that the descriptor
    // does not change the outcome.
    for (uint8_t kind : {2, 8}) {
        CameraDescriptor d = Q7ProductInfo::makeCameraDescriptor(0);
        d[1] = kind;
        const std::unique_ptr<Q7ProductInfo_IpCamera> cameras[] = {
            std::make_unique<Q7ProductInfo_Family2030000>(2030001, 0, 0, name, d, given),
            std::make_unique<Q7ProductInfo_Family2220000>(2220002, 0, 0, name, d, given),
            std::make_unique<Q7ProductInfo_Family2560000>(2560001, 0, 0, name, d, given),
            std::make_unique<Q7ProductInfo_Family2280000>(2280003, 0, 0, name, d, given),
            std::make_unique<Q7ProductInfo_Family2180000>(2180001, 0, 0, name, d, given),
            std::make_unique<Q7ProductInfo_Family2910000>(2910001, 0, 0, name, d, given),
        };
        // The whole set is compared, so a family that merged its own sizes into the two given ones
        // would fail as well. The last entry of the model line tells the cameras apart in the
        // message.
        for (const auto& c : cameras) EXPECT_EQ(c->encodingPerformanceCaps.resolutionInfo, given) << c->modelLine.back();
    }
}

}  // namespace
}  // namespace Morv
