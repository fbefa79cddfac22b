// The fixed single-sensor camera families 2010000, 2320000, 2420000, 2700000, 2730000, 2990000,
// 2830000, 2650000, 2840000, 3130000, 2290000, 2230000, 990000, 2390000 and 2460000: their
// post-load fix-ups through an archive and a stream, the family steps no factory entry reaches,
// and stored products of their codes damaged item by item.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"
#include "DamagedReads.h"
#include "Q7ProductInfo/catalogue/cameras/Family2290000.h"
#include "Q7ProductInfo/catalogue/cameras/Family2320000.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// Every code of these families, and whether its family re-derives the installer mode.
struct Code {
    uint32_t code;
    bool installerModeRule;
};
constexpr Code codes[] = {
    {2010001, true},  {2010002, true},  {2010003, true},  {990001, true},   {990002, true},   {990003, true},
    {2390001, false}, {2320001, false}, {2420001, false}, {2420002, false}, {2420003, false}, {2700001, false},
    {2730001, false}, {2990001, false}, {2830001, false}, {2650001, false}, {2650002, false}, {2840001, false},
    {2840002, false}, {2840003, false}, {2840004, false}, {3130001, false}, {2290001, false}, {2290002, false},
    {2290003, false}, {2290004, false}, {2230001, false}, {2230002, false}, {2230003, false}, {2230004, false},
    {2460001, false}, {2460002, false}, {2460003, false}, {2460004, false},
};

Q7ProductInfo_IpCamera& camera(Q7ProductInfo& p) { return dynamic_cast<Q7ProductInfo_IpCamera&>(p); }

TEST(FixedCamerasTest, OnlyFamilies2010000And990000ReDeriveTheInstallerModeAfterARead) {
    struct Stored {
        uint8_t ipMode;
        uint8_t installerMode;
        // What the installer-mode rule gives, and what the plain fix-up gives.
        uint8_t withRule;
        uint8_t plain;
    };
    const Stored cases[] = {
        {1, 0, 1, 0},  // the rule fires; the plain fix-up keeps what was read
        {0, 0, 0, 0},  // another IP mode: as read
        {2, 0, 0, 0},
        {0, 1, 1, 1},  // an installer mode read is never cleared
    };
    for (const auto& [code, rule] : codes) {
        for (const auto& s : cases) {
            for (auto& back : reloaded(code, [&](Q7ProductInfo& p) {
                     auto& c = camera(p);
                     c.cameraCaps.ipMode = c.ipModeCaps.ipMode = s.ipMode;
                     c.ipModeCaps.installerMode = s.installerMode;
                 })) {
                ASSERT_TRUE(back);
                EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + std::to_string(code));
                EXPECT_EQ(camera(*back).ipModeCaps.installerMode, rule ? s.withRule : s.plain)
                    << code << " ipMode " << int(s.ipMode);
            }
        }
    }
}

TEST(FixedCamerasTest, ThePlainFixUpLeavesWhatWasReadAsTheCameraReadsIt) {
    // Analytics devices without an engine type stay so (no analytics-engine rule here), and the
    // stored values replace the constructor's.
    for (uint32_t code : {2990001u, 3130001u, 2460001u, 2730001u}) {
        for (auto& back : reloaded(code, [](Q7ProductInfo& p) {
                 auto& c = camera(p);
                 c.vaAnalyzeCaps.deviceCount = 2;
                 c.vaAnalyzeCaps.vaEngineType = 0;
                 c.encodingPerformanceCaps.supportSensorFrameRate = 7;
                 c.remoteAccessCaps.authorities = 0x2;
             })) {
            const auto& c = camera(*back);
            EXPECT_EQ(c.vaAnalyzeCaps.vaEngineType, 0) << code;
            EXPECT_EQ(c.vaAnalyzeCaps.deviceCount, 2) << code;
            EXPECT_EQ(c.encodingPerformanceCaps.supportSensorFrameRate, 7) << code;
            EXPECT_EQ(c.remoteAccessCaps.authorities, 0x2u) << code;
        }
    }
}

TEST(FixedCamerasTest, Families2290000And2230000TakeTheAudioOnlyFromTheirOwnThirdAndFourthModels) {
    const auto descriptor = Q7ProductInfo::makeCameraDescriptor(0);
    struct Case {
        uint32_t modelCode;
        bool audio;
    };
    // Exact codes: another family's ...003, an unlisted code of the family and the models with
    // audio keep it.
    for (const auto& c : {Case{2290001, true}, Case{2290002, true}, Case{2290003, false}, Case{2290004, false},
                          Case{2290005, true}, Case{2230003, true}, Case{2290000, true}}) {
        const Q7ProductInfo_Family2290000 family(c.modelCode, 0, 0, Q7String(), descriptor);
        EXPECT_EQ(family.deviceCaps.audioInCount, c.audio ? 1 : 0) << c.modelCode;
        EXPECT_EQ(family.audioCodecInfo.codecs.empty(), !c.audio) << c.modelCode;
        EXPECT_EQ(family.eventCaps.events.contains(500000), c.audio) << c.modelCode;
        EXPECT_EQ(family.modelLine, (std::vector<uint32_t>{4000, 2290000, c.modelCode}));
    }
    for (const auto& c : {Case{2230003, false}, Case{2230004, false}, Case{2230001, true}, Case{2290003, true}}) {
        const Q7ProductInfo_Family2230000 family(c.modelCode, 0, 0, Q7String(), descriptor);
        EXPECT_EQ(family.remoteAudioCaps.type, c.audio ? 4 : 0) << c.modelCode;
    }
}

TEST(FixedCamerasTest, Family2420000AddsCode300011ForOem200AsTheCameraAlreadyDid) {
    const auto descriptor = Q7ProductInfo::makeCameraDescriptor(0);
    for (uint32_t oem : {200u, 0u, 201u}) {
        const Q7ProductInfo_Family2420000 family(2420001, oem, 0, Q7String(), descriptor);
        EXPECT_EQ(family.eventCaps.events.contains(300011), oem == 200) << oem;
        EXPECT_EQ(family.eventCaps.events.contains(104), oem != 200) << oem;
        // The family object clones into the camera category with its values.
        const std::unique_ptr<Q7Object> clone(family.clone());
        EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_IpCamera");
        family.remoteAccessCaps.setAllAuthoritiesFromMask();
        EXPECT_EQ(differingColumns(dumpColumns(static_cast<const Q7ProductInfo&>(*clone)), dumpColumns(family)),
                  std::set<std::string>{});
    }
}

// ---- Damaged stored products ----

TEST(FixedCamerasTest, DamagedStoredProductsReadToAResultOrTheLibrarysException) {
    // The families share the camera's readers and differ after a read only in their fix-up: one
    // model with the installer-mode rule, and the plain one whose records hold the most.
    for (uint32_t code : {2010001u, 2990001u}) {
        SCOPED_TRACE(code);
        const DamageCounts counts = readDamagedForms(code);
        EXPECT_GT(counts.failures, 0);
        EXPECT_GT(counts.results, 0);
    }
}

}  // namespace
}  // namespace Morv
