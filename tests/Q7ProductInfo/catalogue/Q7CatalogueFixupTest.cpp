// The post-load rules of the catalogue families, through an archive and a stream: store, edit
// the stored values, read back.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/cameras/ParkingSeries.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;

TEST(Q7CatalogueFixupTest, TheInstallerModeRuleRunsAfterEveryReadOfAParkingCamera) {
    struct Case {
        uint32_t code;
        uint8_t ipMode;
        uint8_t storedInstallerMode;
        uint8_t expected;
    };
    const Case cases[] = {
        {2260001, 1, 0, 1},  // the rule fires
        {2260001, 2, 0, 0},  // another IP mode: as read
        {2260001, 0, 1, 1},  // an installer mode read is never cleared
        {2150002, 1, 0, 1},
        {2130001, 1, 0, 0},  // the plain fix-up of 2130000: as read
    };
    for (const auto& c : cases) {
        for (auto& back : reloadedProducts(c.code, [&](Q7ProductInfo& p) {
                 auto& camera = as<Q7ProductInfo_IpCamera>(p);
                 // The camera stores its IP mode in the camera record and copies it when read.
                 camera.cameraCaps.ipMode = c.ipMode;
                 camera.ipModeCaps.ipMode = c.ipMode;
                 camera.ipModeCaps.installerMode = c.storedInstallerMode;
             })) {
            ASSERT_TRUE(back);
            EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + std::to_string(c.code));
            EXPECT_EQ(as<Q7ProductInfo_IpCamera>(*back).ipModeCaps.installerMode, c.expected) << c.code;
        }
    }
}

TEST(Q7CatalogueFixupTest, RecorderModelsKeepTheRecorderCategorysRule) {
    // The recorder category turns a stored check protocol 0 into 2; the families add nothing.
    for (uint32_t code : {461001u, 460003u, 463004u}) {
        for (auto& back : reloadedProducts(code, [](Q7ProductInfo& p) {
                 as<Q7ProductInfo_DVR>(p).remoteAdminCaps.remoteCheckProtocolType = 0;
             }))
            EXPECT_EQ(as<Q7ProductInfo_DVR>(*back).remoteAdminCaps.remoteCheckProtocolType, 2) << code;
        for (auto& back : reloadedProducts(code, [](Q7ProductInfo& p) {
                 as<Q7ProductInfo_DVR>(p).remoteAdminCaps.remoteCheckProtocolType = 3;
             }))
            EXPECT_EQ(as<Q7ProductInfo_DVR>(*back).remoteAdminCaps.remoteCheckProtocolType, 3) << code;
    }
    // Stored values replace the constructor's: an edited count comes back as stored.
    for (auto& back : reloadedProducts(461002, [](Q7ProductInfo& p) { as<Q7ProductInfo_DVR>(p).deviceCaps.cameraCount = 5; }))
        EXPECT_EQ(as<Q7ProductInfo_DVR>(*back).deviceCaps.cameraCount, 5);
}

TEST(Q7CatalogueFixupTest, TheSharedAnalyticsEngineRuleSetsEngine2OnlyWhereNoneWasStored) {
    struct Case {
        uint8_t deviceCount;
        uint8_t engine;
        uint8_t expected;
    };
    for (const auto& c : {Case{1, 0, 2}, Case{0, 0, 0}, Case{3, 5, 5}}) {
        Q7ProductInfo_IpCamera camera(1, 2220000, 0, 0, Q7String(), Q7ProductInfo::makeCameraDescriptor(0));
        camera.vaAnalyzeCaps.deviceCount = c.deviceCount;
        camera.vaAnalyzeCaps.vaEngineType = c.engine;
        catalogue::applyAnalyticsEngineRule(camera);
        EXPECT_EQ(camera.vaAnalyzeCaps.vaEngineType, c.expected);
    }
}

TEST(Q7CatalogueFixupTest, AResolutionListReplacesTheFamilysOwnWhereTheFamilyReadsIt) {
    using Resolution = Q7ProductInfoCaps::EncodingPerformanceCaps::ResolutionInfo;
    const Q7ResolutionSet list{{1920, 1080}};
    const auto descriptor = Q7ProductInfo::makeCameraDescriptor(0);
    const Q7ProductInfo_Family2260000 fisheye(2260001, 0, 0, Q7String(), descriptor, list);
    EXPECT_EQ(fisheye.encodingPerformanceCaps.resolutionInfo, list);
    const Q7ProductInfo_Family2100000 box(2100001, 0, 0, Q7String(), descriptor, list);
    EXPECT_EQ(box.encodingPerformanceCaps.resolutionInfo.size(), 4u);
    EXPECT_FALSE(box.encodingPerformanceCaps.resolutionInfo.contains(Resolution(1920, 1080)));
    // A family object clones into the camera category, with the same values.
    const std::unique_ptr<Q7Object> clone(fisheye.clone());
    EXPECT_EQ(classNameOf(*clone), "Q7ProductInfo_IpCamera");
    fisheye.remoteAccessCaps.setAllAuthoritiesFromMask();  // as a copy does
    EXPECT_EQ(differingColumns(dumpColumns(static_cast<const Q7ProductInfo&>(*clone)), dumpColumns(fisheye)),
              std::set<std::string>{});
}

}  // namespace
}  // namespace Morv
