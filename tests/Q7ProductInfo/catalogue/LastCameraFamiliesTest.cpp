// Camera families 180000, 500000, 430000, 600000, 690000 and the compatibility-type-47 group:
// their rules after a read through an archive and a stream (store, edit, read back), a stored
// product whose model line is empty, and damaged stored products of their codes.
#include <gtest/gtest.h>

#include <functional>

#include "CatalogueTestKit.h"
#include "Q7Foundation/Q7Exception.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;
using Edit = std::function<void(Q7ProductInfo_IpCamera&)>;

// Sets code and oem only; every other BuildArguments field keeps its default.
BuildArguments withOem(uint32_t code, uint32_t oem) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    return arguments;
}

// The cast to Q7ProductInfo_IpCamera happens here, so an Edit can write camera records directly,
// but the code passed in must build an IP camera. The edit runs on the product before it is
// stored; callers get the products that were read back and must check each pointer before using
// it.
std::vector<std::unique_ptr<Q7ProductInfo>> readBack(const BuildArguments& arguments, const Edit& edit) {
    return reloadedProducts(arguments, [&](Q7ProductInfo& p) { edit(as<Q7ProductInfo_IpCamera>(p)); });
}

TEST(LastCameraFamiliesTest, AReadStampsEntryZeroOfAnUnstampedRecordWithTheModelsType) {
    // The values after the edit fill EntryZeroStamp through brace elision, so their order in a row
    // has to follow the order of that struct's fields.
    struct Case {
        const char* what;
        uint32_t code;
        Edit edit;
        EntryZeroStamp stamp;
    };
    // Names key 1 only. The rows that use this edit expect the read itself to supply entry 0, with
    // or without a stamp.
    const auto noKey0 = [](Q7ProductInfo_IpCamera& c) { clearCompatibility(c, {1}); };
    // Gives entry 0 a type before the store. The 180005 row then expects 13 and not that model's
    // own 12, so a read that stamped without looking for a stored type would fail.
    const auto stamped13 = [](Q7ProductInfo_IpCamera& c) {
        clearCompatibility(c, {0});
        c.encodingPerformanceCapsMap[0].compatibleType = 13;
    };
    // For 430001 the model's type is 13 as well, so the type alone cannot tell a kept entry from a
    // stamped one. The sets do: a stamped entry has {11, 12, 13} and {13, 14}, a kept one has the
    // empty sets it was stored with.
    const Case cases[] = {
        {"180005: inserted, then type 12", 180005, noKey0, 12, {11, 12}, {12, 13, 14}, 12},
        {"180009: type 11", 180009, noKey0, 11, {11}, {11, 12, 13, 14}, 11},
        {"180020: type 13", 180020, noKey0, 13, {11, 12, 13}, {13, 14}, 13},
        {"180005: a stored type stays, the default record too", 180005, stamped13, 13, {}, {}, 0},
        {"500001: type 13", 500001, noKey0, 13, {11, 12, 13}, {13, 14}, 13},
        {"500002: inserted but not stamped", 500002, noKey0, 0, {}, {}, 0},
        {"430001: type 13", 430001, noKey0, 13, {11, 12, 13}, {13, 14}, 13},
        {"430001: a stored type stays", 430001, stamped13, 13, {}, {}, 0},
    };
    for (const auto& c : cases) {
        for (auto& back : readBack(withOem(c.code, 0), c.edit)) {
            // ASSERT leaves the whole test, because the next line dereferences the pointer; the
            // EXPECT lines let the remaining rows run.
            ASSERT_TRUE(back) << c.what;
            // The helper returns a text, and an empty one means that everything matched, so a
            // failure prints the difference itself.
            EXPECT_EQ(entryZeroMismatch(*back, c.stamp), "") << c.what;
        }
    }
}

TEST(LastCameraFamiliesTest, AReadRepairsReissueMethodsPtzAndAuthoritiesByTheModelCode) {
    // The stored fields and alarmOut are written before the store; methods, advancedPtz, ptzType
    // and authorities are what the read must give.
    struct Case {
        uint32_t code;
        std::set<uint8_t> storedMethods;
        bool storedAdvancedPtz;
        uint8_t storedPtzType;
        uint8_t alarmOut;
        uint32_t storedAuthorities;
        std::set<uint8_t> methods;
        bool advancedPtz;
        uint8_t ptzType;
        uint32_t authorities;
    };
    // An empty set of methods comes back as {101}, while {1} and {2} stay. For the alarm output,
    // 0x4D2 has bit 0x100 clear, and 0x4D2 | 0x100 = 0x5D2. 0x35D2 already has that bit, so the
    // first two rows say nothing about it.
    const Case cases[] = {
        {180012, {}, true, 0, 1, 0x35D2, {101}, false, 0, 0x35D2},  // 180011, 180012, 180019, 180020
        {180013, {1}, true, 0, 1, 0x35D2, {1}, true, 0, 0x35D2},    // other models keep it
        {180019, {}, true, 0, 1, 0x4D2, {101}, false, 0, 0x5D2},    // an alarm output: bit 0x100
        {180019, {}, false, 0, 0, 0x4D2, {101}, false, 0, 0x4D2},   // none: as stored
        {180005, {}, false, 0, 1, 0x4D2, {101}, false, 0, 0x4D2},   // not one of 180019, 180020
        {500001, {}, false, 0, 0, 0x3452, {101}, false, 0, 0x3452},
        {500002, {1}, false, 3, 0, 0x3452, {1}, false, 3, 0x3452},  // only 430001's PTZ type
        {430001, {}, false, 0, 1, 0x35D2, {101}, false, 1, 0x35D2},
        {430001, {2}, false, 2, 1, 0x35D2, {2}, false, 1, 0x35D2},
    };
    for (const auto& c : cases) {
        // All five inputs are overwritten for every row, so no result can come from a value that
        // the constructor happened to set.
        for (auto& back : readBack(withOem(c.code, 0), [&](Q7ProductInfo_IpCamera& cam) {
                 cam.remoteAdminCaps.passwordReissueMethods = c.storedMethods;
                 cam.remotePtzCaps.advancedPtz = c.storedAdvancedPtz;
                 cam.remotePtzCaps.ptzType = c.storedPtzType;
                 cam.deviceCaps.alarmOutCount = c.alarmOut;
                 cam.remoteAccessCaps.authorities = c.storedAuthorities;
             })) {
            ASSERT_TRUE(back) << c.code;
            // The rules depend on the model, so the class is checked before the values that its
            // rules produce.
            EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + std::to_string(c.code));
            const auto& cam = as<Q7ProductInfo_IpCamera>(*back);
            EXPECT_EQ(cam.remoteAdminCaps.passwordReissueMethods, c.methods) << c.code;
            EXPECT_EQ(cam.remotePtzCaps.advancedPtz, c.advancedPtz) << c.code;
            EXPECT_EQ(cam.remotePtzCaps.ptzType, c.ptzType) << c.code;
            // Only the low 16 bits are compared; the rows say nothing about higher authority bits.
            EXPECT_EQ(cam.remoteAccessCaps.authorities & 0xFFFFu, c.authorities) << c.code;
        }
    }
}

TEST(LastCameraFamiliesTest, Family600000RestoresNemloForOem510AndTakesType33OutOfAType31Entry) {
    struct Case {
        const char* what;
        uint32_t oem;
        uint8_t storedNemlo;
        uint8_t entryType;
        std::set<uint8_t> storedTo;
        uint8_t nemlo;
        std::set<uint8_t> to;
    };
    // In the first row {31, 33} goes into both the default record and entry 0. After the read
    // entry 0 has {31} and the default record still has {31, 33}. The type 32 rows show that 33 is
    // removed because of the entry's type, not wherever it occurs.
    const Case cases[] = {
        {"OEM 510 without Nemlo", 510, 0, 31, {31, 33}, 1, {31}},
        {"another OEM keeps what was stored", 0, 0, 31, {31}, 0, {31}},
        {"OEM 510 with Nemlo", 510, 1, 32, {32, 33}, 1, {32, 33}},
        {"type 32 keeps 33", 480, 0, 32, {32, 33}, 0, {32, 33}},
    };
    for (const auto& c : cases) {
        for (auto& back : readBack(withOem(600024, c.oem), [&](Q7ProductInfo_IpCamera& cam) {
                 cam.remoteAccessableCaps.supportNemlo = c.storedNemlo;
                 // Runs before the row's sets and type are written, so that it cannot wipe them.
                 clearCompatibility(cam, {0});
                 cam.encodingPerformanceCaps.compatibleTo = c.storedTo;
                 auto& entry = cam.encodingPerformanceCapsMap[0];
                 entry.compatibleType = c.entryType;
                 entry.compatibleTo = c.storedTo;
             })) {
            ASSERT_TRUE(back) << c.what;
            const auto& cam = as<Q7ProductInfo_IpCamera>(*back);
            EXPECT_EQ(cam.remoteAccessableCaps.supportNemlo, c.nemlo) << c.what;
            EXPECT_EQ(cam.encodingPerformanceCapsMap.at(0).compatibleTo, c.to) << c.what;
            // The default record is left as read.
            EXPECT_EQ(cam.encodingPerformanceCaps.compatibleTo, c.storedTo) << c.what;
        }
    }
}

TEST(LastCameraFamiliesTest, Family600000FindsOrInsertsEntryZeroAndChangesNothingElse) {
    // Key 1 carries type 31, the type the entry zero rule looks for. If the read filled key 0 from
    // its neighbour, the comparison with a default Caps below would fail.
    const auto keyOne = [](Q7ProductInfo_IpCamera& cam) {
        cam.encodingPerformanceCapsMap.clear();
        cam.encodingPerformanceCapsMap[1] = cam.encodingPerformanceCaps;
        cam.encodingPerformanceCapsMap[1].compatibleType = 31;
    };
    // A read without key 0 gives what a read with a default key 0 stored gives.
    const auto withDefaultKeyZero = [&](Q7ProductInfo_IpCamera& cam) {
        keyOne(cam);
        cam.encodingPerformanceCapsMap[0] = Caps();
    };
    const auto inserted = readBack(withOem(600003, 0), keyOne);
    const auto stored = readBack(withOem(600003, 0), withDefaultKeyZero);
    // Both vectors come from the same helper with the same arguments, so index i stands for the
    // same way of storing in both.
    for (size_t i = 0; i < inserted.size(); ++i) {
        ASSERT_TRUE(inserted[i] && stored[i]);
        const auto& cam = as<Q7ProductInfo_IpCamera>(*inserted[i]);
        // Checked first because at(0) throws std::out_of_range when the key is absent.
        ASSERT_TRUE(cam.encodingPerformanceCapsMap.contains(0));
        EXPECT_EQ(cam.encodingPerformanceCapsMap.at(0), Caps());
        EXPECT_EQ(cam.encodingPerformanceCapsMap.at(1).compatibleType, 31);
        // Compares the complete column dumps, so a side effect on any dumped value shows up by its
        // column name.
        EXPECT_EQ(differingColumns(dumpColumns(*inserted[i]), dumpColumns(*stored[i])), std::set<std::string>{});
    }
}

TEST(LastCameraFamiliesTest, Family690000AddsWatchCodec4ToANonEmptySet) {
    // {2} gains 4. The empty set stays empty, so the rule must test for that before it inserts.
    // {4} is unchanged because a set holds a value once.
    const std::pair<std::set<uint8_t>, std::set<uint8_t>> cases[] = {{{2}, {2, 4}}, {{}, {}}, {{4}, {4}}};
    for (const auto& [stored, expected] : cases) {
        for (uint32_t code : {690001u, 690004u}) {
            for (auto& back : readBack(withOem(code, 0), [&](auto& cam) { cam.remoteWatchCaps.codecs = stored; })) {
                ASSERT_TRUE(back);
                EXPECT_EQ(as<Q7ProductInfo_IpCamera>(*back).remoteWatchCaps.codecs, expected) << code;
            }
        }
    }
}

TEST(LastCameraFamiliesTest, TheType47FamiliesReadBackExactlyWhatWasStored) {
    // The stored values are ones that rules of other families change: empty methods would become
    // {101}, codecs {2} would gain 4, and PTZ type 0 would become 1 as for 430001. A rule applied
    // to these codes by mistake is therefore visible.
    for (uint32_t code : {2440001u, 2110004u, 2340001u, 2080012u}) {
        for (auto& back : readBack(withOem(code, 0), [](Q7ProductInfo_IpCamera& cam) {
                 cam.remoteAdminCaps.passwordReissueMethods.clear();
                 cam.remoteWatchCaps.codecs = {2};
                 cam.remotePtzCaps.ptzType = 0;
                 cam.remoteAccessableCaps.supportNemlo = 0;
             })) {
            ASSERT_TRUE(back);
            const auto& cam = as<Q7ProductInfo_IpCamera>(*back);
            EXPECT_EQ(cam.remoteAdminCaps.passwordReissueMethods, std::set<uint8_t>{}) << code;
            EXPECT_EQ(cam.remoteWatchCaps.codecs, std::set<uint8_t>{2}) << code;
            EXPECT_EQ(cam.remotePtzCaps.ptzType, 0) << code;
            EXPECT_EQ(cam.remoteAccessableCaps.supportNemlo, 0) << code;
        }
    }
}

// A line left empty by a read (a stream read into an existing object) names no model: the
// model rules do nothing, and the rest of the rule still runs.
TEST(LastCameraFamiliesTest, AStoredEmptyModelLineSkipsTheModelRules) {
    // Each code has a model rule tested above that would show here: 180012 clears advancedPtz,
    // 430001 sets PTZ type 1, and 500001 stamps entry 0 with type 13.
    for (uint32_t code : {180012u, 430001u, 500001u}) {
        auto stored = buildProduct(withOem(code, 0));
        auto& cam = as<Q7ProductInfo_IpCamera>(*stored);
        stored->modelLine.clear();
        cam.remoteAdminCaps.passwordReissueMethods.clear();
        cam.remotePtzCaps.advancedPtz = true;
        cam.remotePtzCaps.ptzType = 0;
        clearCompatibility(cam, {1});
        // The target is built with the same code, so its class is right although the stored line
        // is empty. Its own line is filled at first; the check below shows that the read replaced
        // it with the empty one.
        auto back = buildProduct(withOem(code, 0));
        readStream(streamBytes(*stored), *back);
        const auto& loaded = as<Q7ProductInfo_IpCamera>(*back);
        EXPECT_TRUE(back->modelLine.empty()) << code;
        // The reissue method does not depend on the model line, so 101 is still filled in.
        EXPECT_EQ(loaded.remoteAdminCaps.passwordReissueMethods, std::set<uint8_t>{101}) << code;
        EXPECT_TRUE(loaded.remotePtzCaps.advancedPtz) << code;
        EXPECT_EQ(loaded.remotePtzCaps.ptzType, 0) << code;
        // Type 0 means that entry 0 exists but was not stamped; at(0) would throw if the read had
        // not supplied the entry.
        EXPECT_EQ(loaded.encodingPerformanceCapsMap.at(0).compatibleType, 0) << code;
    }
}

}  // namespace
}  // namespace Morv
