// The post-load fix-ups of the network recorders 290000, 240000 and its sub-families, 380000
// and 270000: each product is stored, edited, and read back by archive and by stream.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/recorders/Family240000.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// Each test spoils chosen fields of a built recorder and checks what reading it back restores. The
// edit lambda runs on the product before it is stored, and the loop applies the same expectations
// to every copy that comes back, with nvr giving the recorder view on both sides. Where a rule
// depends on model, OEM or version, inputs that must stay as stored sit next to those that must
// change, so a fix-up that reaches too far fails as well as one that is missing. The tests share
// no state and can run in any order.
Q7ProductInfo_NVR& nvr(Q7ProductInfo& p) { return as<Q7ProductInfo_NVR>(p); }

// Sets the code and OEM and leaves the other arguments at their defaults, for rules that depend on
// the OEM as well as the model.
BuildArguments at(uint32_t code, uint32_t oem) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    return arguments;
}

// A stored switch-port count of 0 becomes the model's default for the listed codes only.
TEST(NetworkRecorderFixupTest, ASwitchPortCountOfZeroBecomesTheModelsDefault) {
    struct Case {
        uint32_t code;
        uint8_t after;
    };
    // Neighbouring codes may differ: 240010 gets 8 back while 240011 keeps its 0, so the default
    // hangs on the exact code and not on the family alone.
    const Case cases[] = {{290001, 8}, {290002, 16}, {240001, 8}, {240010, 8}, {240011, 0}, {241001, 4},
                          {241003, 8}, {242001, 4}, {242002, 8}, {242101, 0}, {270001, 4}, {270002, 1},
                          {270003, 0}, {2250001, 0}};
    for (const Case& c : cases) {
        for (auto& back : reloaded(c.code, [](Q7ProductInfo& p) { nvr(p).hybridDeviceCaps.switchPortCount = 0; }))
            EXPECT_EQ(nvr(*back).hybridDeviceCaps.switchPortCount, c.after) << c.code;
        // A stored count other than 0 stays.
        for (auto& back : reloaded(c.code, [](Q7ProductInfo& p) { nvr(p).hybridDeviceCaps.switchPortCount = 3; }))
            EXPECT_EQ(nvr(*back).hybridDeviceCaps.switchPortCount, 3) << c.code;
    }
}

TEST(NetworkRecorderFixupTest, Family240000RepairsOnEveryRead) {
    // The analytics events follow the stored instant-recording type.
    for (auto& back : reloadedProducts(at(240002, 410), [](Q7ProductInfo&) {}))
        EXPECT_TRUE(nvr(*back).eventCaps.events.count(400002)) << "kept with type 2";
    // Type 1 in place of the kept type 2 must take the analytics codes away again. The two checks
    // look at different sets: 400002 in the recorded events and 400003 in the searchable ones.
    for (auto& back : reloadedProducts(at(240002, 410),
                                       [](Q7ProductInfo& p) { nvr(p).remoteAdminCaps.instantRecordingType = 1; })) {
        EXPECT_FALSE(nvr(*back).eventCaps.events.count(400002));
        EXPECT_FALSE(nvr(*back).remoteSearchCaps.events.count(400003));
    }
    // OEM 520 drops every cloud type 0, the rest keep their order.
    for (auto& back : reloadedProducts(at(240002, 520),
                                       [](Q7ProductInfo& p) { nvr(p).cloudSupportCaps.supportTypes = {0, 2, 0, 3}; }))
        EXPECT_EQ(nvr(*back).cloudSupportCaps.supportTypes, (std::vector<uint8_t>{2, 3}));
    // The same kind of list under OEM 2 keeps its 0, which shows that the removal belongs to OEM
    // 520.
    for (auto& back : reloadedProducts(at(240002, 2),
                                       [](Q7ProductInfo& p) { nvr(p).cloudSupportCaps.supportTypes = {0, 2}; }))
        EXPECT_EQ(nvr(*back).cloudSupportCaps.supportTypes, (std::vector<uint8_t>{0, 2}));
    // VNC brings encryption type 0; a missing exception-handling version becomes 1.
    for (auto& back : reloadedProducts(at(240002, 2), [](Q7ProductInfo& p) {
             // All three fields are emptied before storing, so the values checked below can only
             // come from the read.
             nvr(p).remoteAccessableCaps.vncEncryptionType.clear();
             nvr(p).remoteAccessableCaps.exceptionHandlingVersion = 0;
             nvr(p).remoteAccessableCaps.exceptionHandlings.clear();
         })) {
        EXPECT_EQ(nvr(*back).remoteAccessableCaps.vncEncryptionType, (std::set<uint8_t>{0}));
        EXPECT_EQ(nvr(*back).remoteAccessableCaps.exceptionHandlingVersion, 1);
        // The list of exception handlings is refilled with 0 along with the version, not left
        // empty.
        EXPECT_EQ(nvr(*back).remoteAccessableCaps.exceptionHandlings, (std::set<uint16_t>{0}));
    }
}

TEST(NetworkRecorderFixupTest, FirmwareVersionsAddTheBankTypeOnlyToTheirOwnFamily) {
    struct Case {
        uint32_t code;
        uint32_t oem;
        const char16_t* version;
        bool bank11;
    };
    // The version has to match as a whole: 3.2.0 adds bank type 11 to 240002, but 3.2.01, which
    // merely starts with it, does not. 242002 gets the bank type at 2.2.0 and at 3.2.0, while
    // 241001 does not get it at 2.2.0.
    const Case cases[] = {{240002, 0, u"3.2.0", true},   {240002, 0, u"3.2.01", false}, {240002, 200, u"3.2.0", false},
                          {240002, 520, u"3.2.0", false}, {242002, 0, u"2.2.0", true},   {241001, 0, u"2.2.0", false},
                          {243001, 0, u"2.2.0", true},    {242002, 0, u"3.2.0", true}};
    for (const Case& c : cases) {
        const auto edit = [&](Q7ProductInfo& p) {
            p.swVersion = Q7String(c.version);
            // Cleared so that a bank type 11 found after reading was added by the fix-up and not
            // by the build.
            nvr(p).remoteRecordCaps.additionalSupportBankTypes.clear();
        };
        for (auto& back : reloadedProducts(at(c.code, c.oem), edit))
            EXPECT_EQ(nvr(*back).remoteRecordCaps.additionalSupportBankTypes.count(11) == 1, c.bank11) << c.code;
    }
}

// OEM 200: a build at or above the family's reference build turns on partial setup; a proper
// prefix of it or a smaller build does not.
TEST(NetworkRecorderFixupTest, Oem200BuildsAtOrAboveTheReferenceTurnOnPartialSetup) {
    // The references come from the catalogue's own constants, so the cases built from them move
    // when the constants change. The literal cases do not: they need the 240000 reference to sort
    // above AA and no higher than ZZ.
    const std::u16string reference240 = catalogue::partialSetupBuild240000;
    const std::u16string reference241 = catalogue::partialSetupBuild241000;
    struct Case {
        uint32_t code;
        std::u16string build;
        bool partial;
    };
    // Builds compare as text, not as numbers. The reference followed by -9 sorts after the
    // reference and counts, its first six characters sort before it and do not, and an empty build
    // sorts before everything.
    const Case cases[] = {{240002, reference240, true},
                          {240002, reference240 + u"-9", true},
                          {240002, reference240.substr(0, 6), false},
                          {240002, u"", false},
                          {240002, u"ZZ", true},
                          {240002, u"AA", false},
                          // The sub-family's own reference is higher: its earlier builds take it
                          // from the 240000 rule only.
                          {241001, reference241, true},
                          {242002, u"ZZZZZZZ", true}};
    for (const Case& c : cases) {
        const auto edit = [&](Q7ProductInfo& p) {
            p.swBuild = Q7String(c.build);
            // Both fields are reset so that a true flag and a version of 2 must have been set
            // while reading.
            nvr(p).remoteAdminCaps.partialSetup = false;
            nvr(p).remoteAdminCaps.partialSetupVersion = 0;
        };
        for (auto& back : reloadedProducts(at(c.code, 200), edit)) {
            EXPECT_EQ(nvr(*back).remoteAdminCaps.partialSetup, c.partial) << c.code;
            // Flag and version move together: 2 with partial setup, 0 without it.
            EXPECT_EQ(nvr(*back).remoteAdminCaps.partialSetupVersion, c.partial ? 2 : 0) << c.code;
        }
    }
    // Another OEM is never changed.
    for (auto& back : reloadedProducts(at(240002, 0), [](Q7ProductInfo& p) { p.swBuild = Q7String(u"ZZ"); }))
        EXPECT_FALSE(nvr(*back).remoteAdminCaps.partialSetup);
}

TEST(NetworkRecorderFixupTest, Families290000And380000RestoreTheAddressTypes) {
    // One model stands for each family; the emptied set must come back as exactly 0 and 1.
    for (uint32_t code : {290001u, 380002u})
        for (auto& back : reloaded(code, [](Q7ProductInfo& p) { nvr(p).remoteAdminCaps.addressConfigurationTypes.clear(); }))
            EXPECT_EQ(nvr(*back).remoteAdminCaps.addressConfigurationTypes, (std::set<uint8_t>{0, 1})) << code;
    // 2250000 has no fix-up: the stored empty set stays.
    for (auto& back : reloaded(2250001, [](Q7ProductInfo& p) { nvr(p).remoteAdminCaps.addressConfigurationTypes.clear(); }))
        EXPECT_TRUE(nvr(*back).remoteAdminCaps.addressConfigurationTypes.empty());
}

// The version is stored as 0 for both OEMs, so the 1 expected for OEM 540 comes from the read, and
// OEM 0 shows that other OEMs are not given it.
TEST(NetworkRecorderFixupTest, Family380000GivesOem540SegmentLessSearch) {
    for (uint32_t oem : {540u, 0u})
        for (auto& back : reloadedProducts(at(380001, oem),
                                           [](Q7ProductInfo& p) { nvr(p).remoteSearchCaps.segmentLessSearchVersion = 0; }))
            EXPECT_EQ(nvr(*back).remoteSearchCaps.segmentLessSearchVersion, oem == 540 ? 1 : 0) << oem;
}

TEST(NetworkRecorderFixupTest, Family270000RepairsItsFirstTwoModelsOnly) {
    struct Case {
        uint32_t code;
        uint32_t oem;
        const char16_t* version;
        uint8_t q7search;
        bool rtsp;
    };
    // 270002 and 270003 are read with the same OEM and version, so the code alone explains why the
    // first drops to search version 1 without RTSP and the second keeps 2 and RTSP. For 270001 the
    // version must match whole: 1.1.0 and 1.2.0 lower the search version, 1.1.01 does not.
    const Case cases[] = {{270001, 0, u"1.1.0", 1, true}, {270001, 0, u"1.2.0", 1, true}, {270001, 0, u"1.1.01", 2, true},
                          {270002, 3, u"1.1.0", 1, false}, {270003, 3, u"1.1.0", 2, true}, {270004, 0, u"1.2.0", 2, true}};
    for (const Case& c : cases) {
        const auto edit = [&](Q7ProductInfo& p) {
            p.swVersion = Q7String(c.version);
            // Search version 2 and RTSP on are the values an untouched model must still show, so a
            // repair is visible as a change to 1 or to false.
            nvr(p).remoteSearchCaps.q7searchVersion = 2;
            nvr(p).remoteAccessableCaps.supportRtsp = true;
        };
        for (auto& back : reloadedProducts(at(c.code, c.oem), edit)) {
            EXPECT_EQ(nvr(*back).remoteSearchCaps.q7searchVersion, c.q7search) << c.code;
            EXPECT_EQ(nvr(*back).remoteAccessableCaps.supportRtsp, c.rtsp) << c.code;
        }
    }
}

// The channel-count families have no fix-up: what is stored is what is read.
TEST(NetworkRecorderFixupTest, ChannelCountFamiliesKeepWhatIsStored) {
    for (uint32_t code : {2170001u, 2171001u, 2381006u, 530001u, 840001u, 3090001u})
        for (auto& back : reloaded(code, [](Q7ProductInfo& p) {
                 // 77 stands apart from a built value: 2170001, for example, has 32 cameras, and
                 // its analytics count is either that number or left unset.
                 as<Q7ProductInfo_VideoServer>(p).deviceCaps.vaCount = 77;
                 as<Q7ProductInfo_VideoServer>(p).eventCaps.events.clear();
             })) {
            EXPECT_EQ(as<Q7ProductInfo_VideoServer>(*back).deviceCaps.vaCount, 77) << code;
            // An event list emptied on purpose must stay empty, so a later fix-up that refills it
            // for one of these families fails here.
            EXPECT_TRUE(as<Q7ProductInfo_VideoServer>(*back).eventCaps.events.empty()) << code;
        }
}

}  // namespace
}  // namespace Morv
