// The fixed single-sensor camera families 2010000, 2320000, 2420000, 2700000, 2730000, 2990000,
// 2830000, 2650000, 2840000, 3130000, 2290000, 2230000, 990000, 2390000 and 2460000: their
// post-load fix-ups through an archive and a stream, the family steps no factory entry reaches,
// and stored products of their codes damaged item by item.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/cameras/Family2290000.h"
#include "Q7ProductInfo/catalogue/cameras/Family2320000.h"
#include "RecordTestSupport.h"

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

std::unique_ptr<Q7ProductInfo> product(uint32_t code) {
    BuildArguments arguments;
    arguments.code = code;
    return buildProduct(arguments);
}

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

// Where every item header of a binary archive lies, walking the groups from the root.
std::vector<uint32_t> itemPositions(const Bytes& bytes) {
    const auto at32 = [&](uint32_t p) {
        return uint32_t(bytes[p]) | uint32_t(bytes[p + 1]) << 8 | uint32_t(bytes[p + 2]) << 16 |
               uint32_t(bytes[p + 3]) << 24;
    };
    std::vector<uint32_t> out;
    std::vector<uint32_t> groups{Q7Archive::headerSize};
    while (!groups.empty()) {
        const uint32_t group = groups.back();
        groups.pop_back();
        for (uint32_t p = at32(group + 6); p != 0; p = at32(p + 2)) {
            if (p + Q7Archive::itemHeaderSize > bytes.size() || out.size() > bytes.size()) {
                ADD_FAILURE() << "not an archive this walk knows";
                return out;
            }
            out.push_back(p);
            if (bytes[p + 1] == Q7Archive::Type::PATH) groups.push_back(p);
        }
    }
    return out;
}

// Reads bytes; a result, or the library's own exception.
template <typename Read>
void readDamaged(const Bytes& bytes, Read read, int& results, int& failures) {
    try {
        read(bytes);
        ++results;
    } catch (const Q7Exception&) {
        ++failures;
    }
}

void put32(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(FixedCamerasTest, DamagedStoredProductsReadToAResultOrTheLibrarysException) {
    // The families share the camera's readers and differ after a read only in their fix-up: one
    // model with the installer-mode rule, and the plain one whose records hold the most.
    for (uint32_t code : {2010001u, 2990001u}) {
        SCOPED_TRACE(code);
        const auto stored = product(code);
        int results = 0, failures = 0;

        const Bytes archived = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *stored); });
        const auto fromArchive = [](const Bytes& bytes) {
            readArchive(bytes, [](Q7Archive& a) {
                // What was read stores again.
                if (const auto back = Q7ProductInfo::createFromArchive(a, 1))
                    archiveBytes([&](Q7Archive& out) { out.writeObject(1, *back); });
            });
        };
        const auto items = itemPositions(archived);
        ASSERT_GT(items.size(), 100u);
        for (const uint32_t p : items) {
            // Cut before the item and after its header.
            readDamaged(Bytes(archived.begin(), archived.begin() + p), fromArchive, results, failures);
            readDamaged(Bytes(archived.begin(), archived.begin() + p + Q7Archive::itemHeaderSize), fromArchive,
                        results, failures);
            // An item of the wrong type: a group where a value was, a value where a group was.
            for (uint8_t type : {uint8_t(Q7Archive::Type::PATH), uint8_t(Q7Archive::Type::BINARY)}) {
                if (archived[p + 1] == type) type = Q7Archive::Type::UINT32;
                Bytes bytes = archived;
                bytes[p + 1] = type;
                readDamaged(bytes, fromArchive, results, failures);
            }
            // A size, or a group's first member, beyond the data.
            for (uint32_t size : {uint32_t(archived.size()), 0x7FFFFFF0u}) {
                Bytes bytes = archived;
                put32(bytes, p + 6, size);
                readDamaged(bytes, fromArchive, results, failures);
            }
        }

        // The stream: cut at every byte, and every word a count larger than the data.
        const Bytes streamed = streamBytes(*stored);
        const auto fromStream = [code](const Bytes& bytes) {
            const auto into = product(code);
            readStream(bytes, *into);
        };
        for (size_t n = 0; n < streamed.size(); ++n)
            readDamaged(Bytes(streamed.begin(), streamed.begin() + static_cast<std::ptrdiff_t>(n)), fromStream,
                        results, failures);
        for (size_t at = 0; at + 4 <= streamed.size(); ++at) {
            Bytes bytes = streamed;
            put32(bytes, at, 0x7FFFFFF0u);
            readDamaged(bytes, fromStream, results, failures);
        }
        EXPECT_GT(failures, 0);
        EXPECT_GT(results, 0);
    }
}

}  // namespace
}  // namespace Morv
