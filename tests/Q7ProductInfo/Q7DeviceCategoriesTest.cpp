// The gateway, video-encoder and access-control categories: model lines, both stored forms
// fresh and filled, the encoder's password policy and the access-control counts when absent.
#include <gtest/gtest.h>

#include <typeinfo>

#include "CapsTestSupport.h"
#include "CategoryTestSupport.h"
#include "Q7ProductInfo/Q7DeviceCategories.h"

namespace Morv {
namespace {

using namespace testing;
using Gateway = Q7ProductInfo_Gateway;
using Encoder = Q7ProductInfo_VideoEncoder;
using Access = Q7ProductInfo_AccessControl;

// The constructor argument after the first ends up in modelLine twice, so model 3100 gives {3100,
// 3100}. The type code is fixed by the category: 2 for the encoder and 6 for access control.
TEST(DeviceCategoriesTest, ModelLinesAndClones) {
    const Gateway g(1, 3100, 0, 2, u"g");
    EXPECT_EQ(g.modelLine, (std::vector<uint32_t>{3100, 3100}));
    EXPECT_EQ(g.firmwareType, 2);
    EXPECT_FALSE(g.hasVaSupport());
    const Encoder e(1, 5000, 0, 1, u"e");
    EXPECT_EQ(e.modelLine, (std::vector<uint32_t>{5000, 5000}));
    EXPECT_EQ(e.type, 2u);
    const Access a(1, 9300, 0, u"a");
    EXPECT_EQ(a.modelLine, (std::vector<uint32_t>{9300, 9300}));
    EXPECT_EQ(a.type, 6u);
    std::unique_ptr<Q7Object> gc(g.clone()), ec(e.clone()), ac(a.clone());
    EXPECT_EQ(typeid(*gc), typeid(Gateway));
    EXPECT_EQ(typeid(*ec), typeid(Encoder));
    // typeid of the dereferenced pointer gives the dynamic type. An access-control clone is a
    // plain Q7ProductInfo, unlike the other two, so it must not be cast down to Access.
    EXPECT_EQ(typeid(*ac), typeid(Q7ProductInfo));
}

TEST(DeviceCategoriesTest, StoredFormsFollowTheItemKeys) {
    {
        // The object to load into starts with model 0 and an empty name, so it does not already
        // hold the model 3100 under test.
        const auto make = [] { return Gateway(0, 0, 0, 0, Q7String()); };
        const Gateway fresh(1, 3100, 0, 0, u"");
        // A fresh product has its own expected state after loading, passed as the last argument.
        // The filled product further down is given none.
        const Gateway loaded = loadedFresh(fresh);
        expectProductForms<Gateway>(fresh, serverItems(fresh), make, sameProduct<Gateway>, &loaded);
        Gateway full(1, 3100, 7, 4, u"G");
        fillServer(full);
        expectProductForms<Gateway>(full, serverItems(full), make, sameProduct<Gateway>);
    }
    {
        const auto make = [] { return Encoder(0, 0, 0, 0, Q7String()); };
        // The encoder adds one item, at key 80, after the server items. The entries hold pointers
        // into e, so the encoder must outlive the list.
        const auto items = [](const Encoder& e) {
            auto list = serverItems(e);
            list.push_back({0, 80, u"encodingPerformanceCaps", &e.encodingPerformanceCaps});
            return list;
        };
        const Encoder fresh(1, 5000, 0, 0, u"");
        const Encoder loaded = loadedFresh(fresh);
        expectProductForms<Encoder>(fresh, items(fresh), make, sameProduct<Encoder>, &loaded);
        Encoder full(1, 5000, 7, 4, u"E");
        fillServer(full);
        full.encodingPerformanceCaps.encoding = 3;
        full.encodingPerformanceCaps.compatibleFrom = {1};
        expectProductForms<Encoder>(full, items(full), make, sameProduct<Encoder>);
    }
    {
        const auto make = [] { return Access(0, 0, 0, Q7String()); };
        // Access control builds its list from nothing instead of extending serverItems. Item 60
        // must stay last, because the check without counts removes it with pop_back.
        const auto items = [](const Access& a) {
            return std::vector<CapsItem>{
                {0, 40, u"remoteAccessableCaps", &a.remoteAccessableCaps},
                {0, 41, u"characterSetCaps", &a.characterSetCaps},
                {0, 42, u"ipModeCaps", &a.ipModeCaps},
                {0, 43, u"snmpSupportCaps", &a.snmpSupportCaps},
                {0, 44, u"anprSupportCaps", &a.anprSupportCaps},
                {0, 45, u"sivraDeviceInfoCaps", &a.sivraDeviceInfoCaps},
                {0, 60, u"deviceCaps", &a.deviceCaps},
            };
        };
        const Access fresh(1, 9300, 0, u"");
        expectProductForms<Access>(fresh, items(fresh), make, sameProduct<Access>);
        Access full(1, 9300, 3, u"A");
        full.deviceCaps.accessZoneCount = 4;
        full.deviceCaps.readerCount = 9;
        full.ipModeCaps.ipMode = 2;
        expectProductForms<Access>(full, items(full), make, sameProduct<Access>);
        // The record streams as two bytes, accessZoneCount before readerCount, so 4 and 9 give {4,
        // 9}.
        EXPECT_EQ(hex(streamBytes(full.deviceCaps)), hex(Bytes{4, 9}));
        // Without item 60 both counts are 0.
        auto withoutCounts = items(full);
        withoutCounts.pop_back();
        // The target starts as a copy of full with counts 4 and 9. Ending at 0 therefore proves
        // that unarchive resets the counts when the item is absent and does not just leave them
        // alone.
        Access back = full;
        readArchive(archiveBytes([&](Q7Archive& a) { archiveLayout(a, full, withoutCounts); }),
                    [&](Q7Archive& a) { back.unarchive(a); });
        EXPECT_EQ(back.deviceCaps.accessZoneCount, 0);
        EXPECT_EQ(back.deviceCaps.readerCount, 0);
    }
}

TEST(DeviceCategoriesTest, EncoderPasswordPolicy) {
    struct Case {
        uint32_t oem;
        uint16_t fw;
        // The stored pair is what goes into the stream, and the pair below it is what must come
        // out after reading.
        uint8_t storedReset, storedComplexity;
        uint8_t reset, complexity;
    };
    // OEM 410 turns a stored 0/0 into 2/1 with firmware 1 but leaves it at 0/0 with firmware 3. A
    // stored reset type 1 becomes 2 for OEMs 410 and 590, yet stays 1 for OEM 0. A stored
    // complexity of 3 survives for OEM 520 while its reset type rises from 0 to 2.
    const std::vector<Case> cases{
        {410, 1, 0, 0, 2, 1}, {410, 3, 0, 0, 0, 0}, {410, 3, 1, 0, 2, 1}, {3, 0, 5, 0, 2, 1},
        {520, 0, 0, 3, 2, 3}, {590, 0, 0, 0, 0, 0}, {590, 0, 1, 0, 2, 1}, {0, 0, 2, 0, 2, 1},
        {0, 0, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.oem << "/" << c.fw << "/" << int(c.storedReset));
        Encoder e(1, 5000, c.oem, c.fw, u"e");
        // These are set after construction because the constructor can already apply the policy,
        // as the OEM 3 encoder below shows.
        e.remoteAdminCaps.regModePasswordResetType = c.storedReset;
        e.remoteAdminCaps.passwordComplexityType = c.storedComplexity;
        const Bytes stream = streamBytes(e);
        Encoder back(1, 5000, c.oem, c.fw, u"e");
        readExactStream(stream, back);
        EXPECT_EQ(back.remoteAdminCaps.regModePasswordResetType, c.reset);
        EXPECT_EQ(back.remoteAdminCaps.passwordComplexityType, c.complexity);
    }
    const Encoder fresh(1, 5000, 3, 0, u"e");
    EXPECT_EQ(fresh.remoteAdminCaps.regModePasswordResetType, 2);
    EXPECT_EQ(fresh.remoteAdminCaps.passwordComplexityType, 1);
    // OEM 200 encoders swap reissue method 103 for 101 as cameras do.
    Encoder oem200(1, 5000, 200, 0, u"e");
    oem200.remoteAdminCaps.passwordReissueMethods = {103};
    // The bytes are complete before reading starts, so one object can be both source and target.
    readExactStream(streamBytes(oem200), oem200);
    EXPECT_EQ(oem200.remoteAdminCaps.passwordReissueMethods, (std::set<uint8_t>{101}));
}

TEST(DeviceCategoriesTest, DamagedInputFails) {
    Access full(1, 9300, 3, u"A");
    const Bytes stream = streamBytes(full);
    Access back(0, 0, 0, Q7String());
    // One missing byte is enough to fail; the reader must not fill the gap with a default.
    EXPECT_THROW(readExactStream(Bytes(stream.begin(), stream.end() - 1), back), Q7Exception);
    const Bytes wrong = archiveBytes([&](Q7Archive& a) {
        // Copying full into a Q7ProductInfo slices it, so only the base items are archived. Key 60
        // then gets a number where a record belongs: an absent item is accepted, but one of the
        // wrong kind throws.
        Q7ProductInfo(full).archive(a);
        a.write<uint32_t>(60, 7, u"deviceCaps");
    });
    EXPECT_THROW(readArchive(wrong, [&](Q7Archive& a) { back.unarchive(a); }), Q7Exception);
}

}  // namespace
}  // namespace Morv
