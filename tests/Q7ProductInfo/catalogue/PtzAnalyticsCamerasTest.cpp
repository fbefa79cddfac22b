// The PTZ, analytics and fixed camera families 2550000, 2410000, 2690000, 940000, 2200000,
// 2310000, 3040000, 2890000, 2970000, 3120000, 2020000, 2570000, 2810000, 2870000, 2950000,
// 2350000, 2710000, 2740000, 970000, 2800000, 2780000, 3000000, 2660000, 2850000, 2120000,
// 2330000, 2430000, 2400000 and 2470000: their post-load fix-ups through an archive and a
// stream, the family rules that the common model steps hide, and damaged stored products.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"
#include "DamagedReads.h"
#include "RecordTestSupport.h"
#include "Q7ProductInfo/catalogue/cameras/Family2020000.h"
#include "Q7ProductInfo/catalogue/cameras/Family2350000.h"
#include "Q7ProductInfo/catalogue/cameras/Family2550000.h"
#include "Q7ProductInfo/catalogue/cameras/Family2800000.h"
#include "Q7ProductInfo/catalogue/cameras/Family2810000.h"
#include "Q7ProductInfo/catalogue/cameras/Family3040000.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// Every code of these families, and whether its family re-derives the installer mode.
struct Code {
    uint32_t code;
    bool installerModeRule;
};
constexpr Code codes[] = {
    {2550001, false}, {2550002, false}, {2550003, false}, {2550004, false}, {2410001, false}, {2410002, false},
    {2690001, false}, {2690002, false}, {2690003, false}, {2690004, false}, {940001, false},  {940002, false},
    {2200001, false}, {2200002, false}, {2310001, false}, {3040001, false}, {3040002, false}, {2890001, false},
    {2890002, false}, {2970001, false}, {2970002, false}, {3120001, false}, {3120002, false}, {2020001, true},
    {2020002, true},  {2570001, true},  {2810001, false}, {2870001, false}, {2870002, false}, {2950001, false},
    {2950002, false}, {2350001, false}, {2710001, false}, {2740001, false}, {970001, true},   {2800001, false},
    {2780001, false}, {2780002, false}, {3000001, false}, {2660001, false}, {2850001, false}, {2850002, false},
    {2120001, false}, {2120002, false}, {2120003, false}, {2120004, false}, {2330001, false}, {2430001, false},
    {2430002, false}, {2430003, false}, {2400001, false}, {2470001, false}, {2470002, false},
};

Q7ProductInfo_IpCamera& camera(Q7ProductInfo& p) { return dynamic_cast<Q7ProductInfo_IpCamera&>(p); }

// Stored values that no constructor gives and that the other fix-ups of the catalogue would
// change: an IP mode with or without the installer mode, analytics devices without an engine,
// no password-reissue method, no keyed encoder records, and odd PTZ and encoder values.
void editStored(Q7ProductInfo& p, uint8_t ipMode, uint8_t installerMode) {
    auto& c = camera(p);
    c.cameraCaps.ipMode = c.ipModeCaps.ipMode = ipMode;
    c.ipModeCaps.installerMode = installerMode;
    c.vaAnalyzeCaps.deviceCount = 2;
    c.vaAnalyzeCaps.vaEngineType = 0;
    c.remoteAdminCaps.passwordReissueMethods.clear();
    c.encodingPerformanceCapsMap.clear();
    c.encodingPerformanceCaps.compatibleType = 0;
    c.remotePtzCaps.extraPtzCommands = {7, 7};
    c.encodingPerformanceCaps.supportSensorFrameRate = 7;
    // Stored modes: an archive without them takes the largest resolution as its mode.
    c.encodingPerformanceCaps.resolutionModes = {{1, 1}};
    c.remoteAccessCaps.authorities = 0x2;
    c.remoteAccessCaps.setAllAuthoritiesFromMask();
}

// What the camera category itself makes of the stored product: the same values read into a
// plain camera, which has no fix-up of its own.
Columns readByTheCamera(const Q7ProductInfo& stored) {
    Q7ProductInfo_IpCamera plain(dynamic_cast<const Q7ProductInfo_IpCamera&>(stored));
    readStream(streamBytes(stored), plain);
    return dumpColumns(plain);
}

TEST(PtzAnalyticsCamerasTest, EveryCodeReadsBackAsTheCameraAndOnlyThreeFamiliesSetTheInstallerMode) {
    struct Stored {
        uint8_t ipMode;
        uint8_t installerMode;
    };
    // IP mode 1 puts the installer-mode families into installer mode; an installer mode read is
    // never cleared; any other IP mode keeps what was read.
    for (const Stored s : {Stored{1, 0}, Stored{0, 1}, Stored{2, 0}}) {
        for (const auto& [code, rule] : codes) {
            BuildArguments arguments;
            arguments.code = code;
            const auto stored = buildProduct(arguments);
            ASSERT_TRUE(stored) << code;
            editStored(*stored, s.ipMode, s.installerMode);
            const Columns plain = readByTheCamera(*stored);
            const bool fires = rule && s.ipMode == 1;
            const auto expectedChange =
                fires ? std::set<std::string>{"ipModeCaps.installerMode"} : std::set<std::string>{};
            for (const auto& back : reloaded(code, [&](Q7ProductInfo& p) { editStored(p, s.ipMode, s.installerMode); })) {
                ASSERT_TRUE(back) << code;
                EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + std::to_string(code));
                EXPECT_EQ(differingColumns(plain, dumpColumns(*back)), expectedChange)
                    << code << " ipMode " << int(s.ipMode);
                EXPECT_EQ(camera(*back).ipModeCaps.installerMode, fires ? 1 : s.installerMode) << code;
                EXPECT_EQ(camera(*back).vaAnalyzeCaps.vaEngineType, 0) << code;
            }
        }
    }
}

const CameraDescriptor factoryDescriptor = Q7ProductInfo::makeCameraDescriptor(1);

TEST(PtzAnalyticsCamerasTest, TheEvent300011RulesOfTheFamiliesHoldBeforeTheCommonModelStepsAddIt) {
    struct Case {
        const char* family;
        uint16_t firmwareType;
        bool has300011;
    };
    // Firmware 3 adds it in 2550000 and 2410000 only (OEM 200 is left out: the camera constructor
    // adds 300011 for it in every family).
    for (const auto& c : {Case{"2550000", 3, true}, Case{"2550000", 1, false}, Case{"2410000", 3, true},
                          Case{"2410000", 0, false}, Case{"2690000", 3, false}, Case{"2200000", 3, false},
                          Case{"2310000", 3, false}, Case{"940000", 3, false}}) {
        std::unique_ptr<Q7ProductInfo_IpCamera> family;
        const std::string f = c.family;
        if (f == "2550000") family.reset(new Q7ProductInfo_Family2550000(2550001, 0, c.firmwareType, {}, factoryDescriptor));
        if (f == "2410000") family.reset(new Q7ProductInfo_Family2410000(2410001, 0, c.firmwareType, {}, factoryDescriptor));
        if (f == "2690000") family.reset(new Q7ProductInfo_Family2690000(2690001, 0, c.firmwareType, {}, factoryDescriptor));
        if (f == "2200000") family.reset(new Q7ProductInfo_Family2200000(2200001, 0, c.firmwareType, {}, factoryDescriptor));
        if (f == "2310000") family.reset(new Q7ProductInfo_Family2310000(2310001, 0, c.firmwareType, {}, factoryDescriptor));
        if (f == "940000") family.reset(new Q7ProductInfo_Family940000(940001, 0, c.firmwareType, {}, factoryDescriptor));
        ASSERT_TRUE(family) << f;
        EXPECT_EQ(family->eventCaps.events.contains(300011), c.has300011) << f << " fw " << c.firmwareType;
    }
    // 2970000 without its analytics: 105 and 300011, not 104; 3120000: 300011 always.
    const Q7ProductInfo_Family2970000 off(2970001, 411, 1, {}, factoryDescriptor);
    EXPECT_TRUE(off.eventCaps.events.contains(300011));
    EXPECT_TRUE(off.eventCaps.events.contains(105));
    EXPECT_FALSE(off.eventCaps.events.contains(104));
    const Q7ProductInfo_Family2970000 on(2970001, 411, 3, {}, factoryDescriptor);
    EXPECT_FALSE(on.eventCaps.events.contains(300011));
    EXPECT_FALSE(on.eventCaps.events.contains(105));
    const Q7ProductInfo_Family3120000 always(3120001, 0, 0, {}, factoryDescriptor);
    EXPECT_TRUE(always.eventCaps.events.contains(300011));
    EXPECT_FALSE(always.eventCaps.events.contains(104));
}

TEST(PtzAnalyticsCamerasTest, Family940000RemovesTheAudioOfModel940002Only) {
    for (uint32_t model : {940001u, 940002u, 940003u, 2410002u}) {
        const Q7ProductInfo_Family940000 family(model, 0, 0, {}, factoryDescriptor);
        const bool audio = model != 940002;
        EXPECT_EQ(family.deviceCaps.audioInCount, audio ? 1 : 0) << model;
        EXPECT_EQ(family.audioCodecInfo.codecs.empty(), !audio) << model;
        EXPECT_EQ(family.remoteSearchCaps.events.contains(500000), audio) << model;
        EXPECT_EQ(family.modelLine, (std::vector<uint32_t>{4000, 940000, model}));
    }
}

TEST(PtzAnalyticsCamerasTest, TheFamily2020000SetsDualRecordingThatTheCommonModelStepsRecompute) {
    const Q7ProductInfo_Family2020000 family(2020001, 0, 0, {}, factoryDescriptor);
    EXPECT_EQ(family.remoteRecordCaps.supportDualRecording, 1);
    BuildArguments arguments;
    arguments.code = 2020001;
    EXPECT_EQ(camera(*buildProduct(arguments)).remoteRecordCaps.supportDualRecording, 0);
}

// The columns in which the family built for OEM 200 differs from the family built for OEM 0.
template <typename Family>
std::set<std::string> oem200Differences(uint32_t modelCode) {
    auto columns = differingColumns(dumpColumns(Family(modelCode, 0, 0, {}, factoryDescriptor)),
                                    dumpColumns(Family(modelCode, 200, 0, {}, factoryDescriptor)));
    columns.erase("oem");
    return columns;
}

// OEM 200 changes nothing of these families but the sensor frame rate (and the event 300011
// that the camera constructor adds for that OEM).
TEST(PtzAnalyticsCamerasTest, Oem200ChangesOnlyTheSensorFrameRateOfTheseFamilies) {
    const std::set<std::string> expected{"encodingPerformanceCaps.supportSensorFrameRate", "eventCaps.events"};
    EXPECT_EQ(oem200Differences<Q7ProductInfo_Family2810000>(2810001), expected);
    EXPECT_EQ(oem200Differences<Q7ProductInfo_Family2870000>(2870001), expected);
    EXPECT_EQ(oem200Differences<Q7ProductInfo_Family2950000>(2950001), expected);
    EXPECT_EQ(oem200Differences<Q7ProductInfo_Family2800000>(2800001), expected);
    EXPECT_EQ(oem200Differences<Q7ProductInfo_Family2660000>(2660001), expected);
}

TEST(PtzAnalyticsCamerasTest, DamagedStoredProductsReadToAResultOrTheLibrarysException) {
    // The readers are the camera's; a model with the most records of each fix-up: the larger
    // analytics with the loader versions (plain), and the licence-plate camera (installer mode).
    for (uint32_t code : {2950001u, 2570001u}) {
        SCOPED_TRACE(code);
        const DamageCounts counts = readDamagedForms(code);
        EXPECT_GT(counts.failures, 0);
        EXPECT_GT(counts.results, 0);
    }
}

}  // namespace
}  // namespace Morv
