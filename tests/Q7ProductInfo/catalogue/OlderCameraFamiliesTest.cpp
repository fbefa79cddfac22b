// Camera families 220000, 310000, 3080000 to 2820000 and 2070000 to 2140000: their read-back
// rules through an archive and a stream (store, edit, read back), the assertion on a model code
// of no encoder group, and damaged stored products of their codes.
#include <gtest/gtest.h>

#include <functional>

#include "CatalogueTestKit.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7ProductInfo/catalogue/cameras/Family220000.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;

std::unique_ptr<Q7ProductInfo> camera(uint32_t code) {
    BuildArguments arguments;
    arguments.code = code;
    return buildProduct(arguments);
}

Q7ProductInfo_IpCamera& asCamera(Q7ProductInfo& p) { return dynamic_cast<Q7ProductInfo_IpCamera&>(p); }

// The camera of code, edited, stored, then read back twice: by the factory from an archive, and
// from a stream into a fresh camera of the same code.
std::vector<std::unique_ptr<Q7ProductInfo>> readBack(uint32_t code,
                                                     const std::function<void(Q7ProductInfo_IpCamera&)>& edit) {
    auto stored = camera(code);
    edit(asCamera(*stored));
    std::vector<std::unique_ptr<Q7ProductInfo>> out;
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, *stored); }),
                [&](Q7Archive& a) { out.push_back(Q7ProductInfo::createFromArchive(a, 1)); });
    out.push_back(camera(code));
    readStream(streamBytes(*stored), *out.back());
    return out;
}

TEST(OlderCameraFamiliesTest, AReadRestoresTheGroupsCompatibilityTypeInKeyZeroUnlessOneWasStored) {
    struct Case {
        const char* what;
        uint32_t code;
        std::function<void(Q7ProductInfo_IpCamera&)> edit;
        EntryZeroStamp stamp;
    };
    const Case cases[] = {
        {"no key 0: inserted, then stamped", 220011, [](auto& c) { clearCompatibility(c, {1}); }, 13, {11, 12, 13},
         {13, 14}, 13},
        {"an empty map: key 0 from the default record, then stamped", 220011,
         [](auto& c) { clearCompatibility(c, {}); }, 13, {11, 12, 13}, {13, 14}, 13},
        {"key 0 with type 12: as read, default record too", 220011,
         [](auto& c) {
             clearCompatibility(c, {0});
             c.encodingPerformanceCapsMap[0].compatibleType = 12;
         },
         12, {}, {}, 0},
        {"stamping only adds to what was read", 221002,
         [](auto& c) {
             clearCompatibility(c, {0});
             c.encodingPerformanceCapsMap[0].compatibleFrom = {1};
         },
         14, {1, 11, 12, 13, 14}, {14}, 14},
        {"group 11", 220001, [](auto& c) { clearCompatibility(c, {2}); }, 11, {11}, {11, 12, 13, 14}, 11},
        {"the alias 220091 is of group 13", 220091, [](auto& c) { clearCompatibility(c, {}); }, 13, {11, 12, 13},
         {13, 14}, 13},
        {"310006: type 13", 310006, [](auto& c) { clearCompatibility(c, {1}); }, 13, {11, 12, 13}, {13, 14}, 13},
        {"310002: type 12", 310002, [](auto& c) { clearCompatibility(c, {}); }, 12, {11, 12}, {12, 13, 14}, 12},
        {"310003 with key 0 of type 12 stored", 310003,
         [](auto& c) {
             clearCompatibility(c, {0});
             c.encodingPerformanceCapsMap[0].compatibleType = 12;
         },
         12, {}, {}, 0},
    };
    for (const auto& c : cases) {
        for (auto& back : readBack(c.code, c.edit)) {
            ASSERT_TRUE(back) << c.what;
            EXPECT_EQ(entryZeroMismatch(*back, c.stamp), "") << c.what;
        }
    }
}

TEST(OlderCameraFamiliesTest, AReadGivesAnEmptyReissueSetMethod101AndThePtzModelsPtzType1) {
    struct Case {
        uint32_t code;
        std::set<uint8_t> storedMethods;
        uint8_t storedPtzType;
        std::set<uint8_t> methods;
        uint8_t ptzType;
    };
    const Case cases[] = {
        {220001, {}, 0, {101}, 0},
        {220001, {1}, 0, {1}, 0},
        {310004, {}, 0, {101}, 0},
        {310004, {1, 3}, 0, {1, 3}, 0},
        {220076, {}, 0, {101}, 1},   // 220075 to 220079 and 220087 to 220089: PTZ type 1
        {220088, {1}, 3, {1}, 1},
        {220082, {}, 0, {101}, 0},   // other models keep what was stored
        {220082, {}, 2, {101}, 2},
        {221005, {}, 0, {101}, 0},
    };
    for (const auto& c : cases) {
        for (auto& back : readBack(c.code, [&](auto& cam) {
                 cam.remoteAdminCaps.passwordReissueMethods = c.storedMethods;
                 cam.remotePtzCaps.ptzType = c.storedPtzType;
             })) {
            ASSERT_TRUE(back) << c.code;
            EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + std::to_string(c.code));
            EXPECT_EQ(asCamera(*back).remoteAdminCaps.passwordReissueMethods, c.methods) << c.code;
            EXPECT_EQ(asCamera(*back).remotePtzCaps.ptzType, c.ptzType) << c.code;
        }
    }
}

TEST(OlderCameraFamiliesTest, AStoredModelCodeOfNoGroupSkipsTheStampAndAssertsNothing) {
    // A model line that no group knows (or none at all) reaches the rule only through a stream
    // read into an existing object: the factory would not build the family for it.
    for (const std::vector<uint32_t>& line :
         {std::vector<uint32_t>{4000, 220000, 220029}, std::vector<uint32_t>{}, std::vector<uint32_t>{310000}}) {
        auto stored = camera(220011);
        stored->modelLine = line;
        clearCompatibility(asCamera(*stored), {1});
        asCamera(*stored).remotePtzCaps.ptzType = 0;
        auto back = camera(220011);
        readStream(streamBytes(*stored), *back);
        const auto& cam = asCamera(*back);
        EXPECT_EQ(cam.modelLine, line);
        ASSERT_TRUE(cam.encodingPerformanceCapsMap.contains(0));
        EXPECT_EQ(cam.encodingPerformanceCapsMap.at(0).compatibleType, 0);
        EXPECT_EQ(cam.encodingPerformanceCaps.compatibleType, 0);
        EXPECT_EQ(cam.remoteAdminCaps.passwordReissueMethods, std::set<uint8_t>{101});
    }
}

TEST(OlderCameraFamiliesTest, TheOtherFamiliesApplyTheInstallerModeRuleOrNothing) {
    struct Case {
        uint32_t code;
        uint8_t expected;  // installer mode after reading IP mode 1 and installer mode 0
    };
    const Case cases[] = {{2070001, 1}, {2190002, 1}, {2190003, 1}, {2060001, 1}, {2140001, 1},
                          {950001, 0},  {3080001, 0}, {2790001, 0}, {2770002, 0}, {2450001, 0},
                          {2530002, 0}, {2820001, 0}, {220001, 0},  {310001, 0}};
    for (const auto& c : cases) {
        for (auto& back : readBack(c.code, [](auto& cam) {
                 cam.cameraCaps.ipMode = cam.ipModeCaps.ipMode = 1;
                 cam.ipModeCaps.installerMode = 0;
                 // The analytics-engine rule is not these families': a stored 0 stays.
                 cam.vaAnalyzeCaps.deviceCount = 1;
                 cam.vaAnalyzeCaps.vaEngineType = 0;
             })) {
            ASSERT_TRUE(back) << c.code;
            EXPECT_EQ(asCamera(*back).ipModeCaps.installerMode, c.expected) << c.code;
            EXPECT_EQ(asCamera(*back).vaAnalyzeCaps.vaEngineType, 0) << c.code;
        }
    }
}

struct AssertionReport {
    Q7String condition, message, function;
    int count = 0;
};
AssertionReport lastReport;

void recordAssertion(const Q7String& condition, const Q7String& message, const Q7String& function, const Q7String&,
                     int32_t) {
    lastReport.condition = condition;
    lastReport.message = message;
    lastReport.function = function;
    ++lastReport.count;
}

TEST(OlderCameraFamiliesTest, AFamilyCodeOfNoEncoderGroupIsReportedAsNotSupported) {
    const Q7AssertionHandler previous = q7AssertionHandler;
    q7AssertionHandler = &recordAssertion;
    const std::set<uint32_t> noGroup{220000, 220029, 220059, 220063, 220064, 220065, 220090, 220092, 221000, 221006};
    std::vector<uint32_t> codes(noGroup.begin(), noGroup.end());
    for (uint32_t code = 220001; code <= 220091; ++code) codes.push_back(code);
    for (uint32_t code = 221001; code <= 221005; ++code) codes.push_back(code);
    for (uint32_t code : codes) {
        lastReport = {};
        const Q7ProductInfo_Family220000 family(code, 0, 0, Q7String(), Q7ProductInfo::makeCameraDescriptor(1));
        EXPECT_EQ(lastReport.count, noGroup.contains(code) ? 1 : 0) << code;
        if (lastReport.count == 0) continue;
        EXPECT_EQ(lastReport.condition, Q7String(u"false"));
        EXPECT_EQ(lastReport.message, Q7String(u"not supported product model"));
        EXPECT_EQ(lastReport.function, Q7String(u"Q7ProductInfo_Family220000::initEncodingPerformanceCaps"));
    }
    q7AssertionHandler = previous;
}

// One representative code of every family of these files.
constexpr uint32_t representatives[] = {220084, 221003, 220073, 310003, 3080001, 2770001,
                                        2450002, 2820001, 2070001, 2190002, 950001, 2140001};
// The codes whose stored forms are cut and flipped: an older camera with its own read-back rule
// and a newer one with the most items stored (keyed records, lists and maps). The fuzz target
// goes on from their seeds.
constexpr uint32_t damaged[] = {220084, 2190002};

// Reads bytes as a stored product: a product or the library's exception, never anything else.
// Returns whether a product came back.
bool readsOrThrows(const Bytes& bytes) {
    try {
        std::unique_ptr<Q7ProductInfo> made;
        readArchive(bytes, [&](Q7Archive& a) { made = Q7ProductInfo::createFromArchive(a, 1); });
        return true;
    } catch (const Q7Exception&) {
        return false;
    }
}

bool streamReadsOrThrows(uint32_t code, const Bytes& bytes) {
    auto into = camera(code);
    try {
        readStream(bytes, *into);
        return true;
    } catch (const Q7Exception&) {
        return false;
    }
}

TEST(OlderCameraFamiliesTest, DamagedStoredCamerasReadToAResultOrTheLibrarysException) {
    for (uint32_t code : damaged) {
        const auto original = camera(code);
        const Bytes archived = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *original); });
        const Bytes streamed = streamBytes(*original);
        int results = 0, failures = 0;
        // Cuts a few bytes apart: every item is cut inside and after.
        for (size_t cut = 0; cut < archived.size(); cut += 5)
            (readsOrThrows(Bytes(archived.begin(), archived.begin() + static_cast<std::ptrdiff_t>(cut))) ? results
                                                                                                           : failures)++;
        for (size_t cut = 0; cut < streamed.size(); cut += 7)
            (streamReadsOrThrows(code, Bytes(streamed.begin(), streamed.begin() + static_cast<std::ptrdiff_t>(cut)))
                 ? results
                 : failures)++;
        // Flipped bytes give items of other types and lengths and counts beyond the data.
        for (size_t at = 0; at < archived.size(); at += 4) {
            Bytes bytes = archived;
            bytes[at] ^= at % 2 == 0 ? 0x80 : 0xFF;
            (readsOrThrows(bytes) ? results : failures)++;
        }
        for (size_t at = 0; at < streamed.size(); at += 5) {
            Bytes bytes = streamed;
            bytes[at] ^= 0xFF;
            (streamReadsOrThrows(code, bytes) ? results : failures)++;
        }
        EXPECT_GT(failures, 0) << code;
        EXPECT_GT(results, 0) << code;
    }
}

TEST(OlderCameraFamiliesTest, AStreamedKeyedRecordCountBeyondTheDataIsRefused) {
    // With no keyed records stored, the stream ends with their 32-bit count.
    for (uint32_t code : representatives) {
        auto stored = camera(code);
        asCamera(*stored).encodingPerformanceCapsMap.clear();
        Bytes bytes = streamBytes(*stored);
        ASSERT_GE(bytes.size(), 4u);
        for (uint32_t count : {1u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            for (size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(count >> (8 * i));
            auto into = camera(code);
            EXPECT_THROW(readStream(bytes, *into), Q7Exception) << code << " " << count;
        }
    }
}

}  // namespace
}  // namespace Morv
