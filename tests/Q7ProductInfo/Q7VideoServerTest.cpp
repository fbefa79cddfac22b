// The networked product and the video-server and video-decoder categories: their records under
// the item keys, both stored forms fresh and filled, absent items and groups, the password
// recovery rules after loading, copies, clones and the scoped group of the archive.
#include <gtest/gtest.h>

#include <typeinfo>

#include "CapsTestSupport.h"
#include "CategoryTestSupport.h"

namespace Morv {
namespace {

using namespace testing;
using Server = Q7ProductInfo_VideoServer;
using Decoder = Q7ProductInfo_VideoDecoder;

}  // namespace

namespace testing {
// Pairs each record of the remote-accessible base with its place in the archive: 0 for an item
// outside any group, then the item key and the stored name. The entries point into r, so the
// product must outlive the list. The server and decoder lists both start from these keys 40 to 45,
// and the derived classes' own keys begin at 60.
std::vector<CapsItem> remoteItems(const Q7ProductInfo_RemoteAccessable& r) {
    return {
        {0, 40, u"remoteAccessableCaps", &r.remoteAccessableCaps},
        {0, 41, u"characterSetCaps", &r.characterSetCaps},
        {0, 42, u"ipModeCaps", &r.ipModeCaps},
        {0, 43, u"snmpSupportCaps", &r.snmpSupportCaps},
        {0, 44, u"anprSupportCaps", &r.anprSupportCaps},
        {0, 45, u"sivraDeviceInfoCaps", &r.sivraDeviceInfoCaps},
    };
}

// Adds the server's own records to the base list: keys 60 to 79 at the top level, then keys 1 and
// 2 inside group 255. portDeviceCaps must stay last, because AbsentItemsAndGroupsGiveDefaults
// drops it with pop_back to leave the group with one record.
std::vector<CapsItem> serverItems(const Server& s) {
    auto items = remoteItems(s);
    const std::vector<CapsItem> own{
        {0, 60, u"basicInfo", &s.basicInfo},
        {0, 61, u"deviceCaps", &s.deviceCaps},
        {0, 62, u"remoteAccessCaps", &s.remoteAccessCaps},
        {0, 63, u"remotePtzCaps", &s.remotePtzCaps},
        {0, 64, u"remoteAudioCaps", &s.remoteAudioCaps},
        {0, 65, u"remoteWatchCaps", &s.remoteWatchCaps},
        {0, 66, u"remoteRecordCaps", &s.remoteRecordCaps},
        {0, 67, u"remoteSearchCaps", &s.remoteSearchCaps},
        {0, 68, u"remoteClipCopyCaps", &s.remoteClipCopyCaps},
        {0, 69, u"remoteArchiveCaps", &s.remoteArchiveCaps},
        {0, 70, u"eventCaps", &s.eventCaps},
        {0, 71, u"videoCodecInfo", &s.videoCodecInfo},
        {0, 72, u"audioCodecInfo", &s.audioCodecInfo},
        {0, 73, u"remoteAdminCaps", &s.remoteAdminCaps},
        {0, 74, u"textInSearchCaps", &s.textInSearchCaps},
        {0, 75, u"recordDbCaps", &s.recordDbCaps},
        {0, 76, u"localBackupSupportCaps", &s.localBackupSupportCaps},
        {0, 77, u"cloudSupportCaps", &s.cloudSupportCaps},
        {0, 78, u"streamChannelControlCaps", &s.streamChannelControlCaps},
        {0, 79, u"vaAnalyzeCaps", &s.vaAnalyzeCaps},
        {255, 1, u"commonServerInfo", &s.commonServerInfo},
        {255, 2, u"portDeviceCaps", &s.portDeviceCaps},
    };
    items.insert(items.end(), own.begin(), own.end());
    return items;
}

bool sameServer(const Server& a, const Server& b) { return sameProduct(a, b); }

// A video server with a value in several records, the grouped ones among them.
void fillServer(Server& s) {
    // The constructor already puts the model in the line, so a server built with model 1000 holds
    // it twice from here on; the line is a vector and keeps the duplicate.
    s.modelLine.push_back(1000);
    s.firmwareType = 2;
    s.swVersion = u"1.2";
    s.basicInfo.standAlone = true;
    s.basicInfo.analogHdType = 3;
    s.deviceCaps.cameraCount = 16;
    s.deviceCaps.numericSensorCount = 2;
    s.videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(4, true));
    s.audioCodecInfo.codecs.insert(Q7ProductInfoCaps::AudioCodecInfo::Codec(13));
    s.remoteAccessCaps.authorities = 0x101;
    // Setting the mask does not fill the set of single authorities, so it is split here: 0x101
    // gives 0x1 and 0x100. Copying a server makes the same split, and without this call a copy
    // would differ from its source.
    s.remoteAccessCaps.setAllAuthoritiesFromMask();
    s.remoteAdminCaps.passwordReissueMethods = {0};
    // Reissue method 0 makes loading add mandatory type 0, as the row with methods {0} and
    // mandatory {2} shows in the recovery table. Type 0 is already present here, so that rule adds
    // nothing and the filled server still matches itself after loading.
    s.remoteAdminCaps.mandatoryRecoveryAuthTypes = {0, 2};
    s.portDeviceCaps.portCount = 4;
    s.ipModeCaps.ipMode = 1;
    // Loading adds a map entry for the stream count when there is none. The filled server is
    // compared without a separate loaded copy, so its entries are set beforehand.
    s.remoteWatchCaps.setStreamCount(2, 0);
    s.remoteWatchCaps.setStreamCount(3, 1);
}

}  // namespace testing

namespace {

// Also serves as the factory for the objects that stored forms are read into, so it must return an
// unfilled server on each call.
Server freshServer() { return Server(1, 1000, 0, Q7String()); }

TEST(VideoServerTest, FreshServerHasTypeTwoAndDefaultRecords) {
    const Server s = freshServer();
    EXPECT_EQ(s.type, 2u);
    // The second constructor argument becomes the only entry of the model line.
    EXPECT_EQ(s.modelLine, std::vector<uint32_t>{1000});
    EXPECT_EQ(Decoder(1, 70000, 0, u"d").type, 3u);
}

TEST(VideoServerTest, StoredFormsFollowTheItemKeys) {
    const Server fresh = freshServer();
    // Loading gives the watch caps' own stream count a map entry.
    const Server loaded = loadedFresh(fresh);
    // The fresh server changes on its first load, so the state expected after reading is passed
    // separately from the state that was stored.
    expectProductForms<Server>(fresh, serverItems(fresh), freshServer, sameServer, &loaded);
    Server full(1, 1000, 0, u"Rec");
    fillServer(full);
    expectProductForms<Server>(full, serverItems(full), freshServer, sameServer);
}

TEST(VideoServerTest, DecoderStoredForms) {
    Decoder d(1, 70000, 5, u"Dec");
    // 1024 does not fit in one byte, so a form that narrowed the count to 8 bits would bring back
    // 0 and fail the comparison.
    d.functionCaps.cameraCount = 1024;
    d.videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(1));
    d.remoteAccessCaps.adminCount = 2;
    auto items = remoteItems(d);
    // The decoder reuses the server's key numbers for other records: 60 is videoCodecInfo here but
    // basicInfo in a server, and 62 is functionCaps instead of remoteAccessCaps. It has no group
    // 255.
    items.insert(items.end(), {{0, 60, u"videoCodecInfo", &d.videoCodecInfo},
                               {0, 61, u"audioCodecInfo", &d.audioCodecInfo},
                               {0, 62, u"functionCaps", &d.functionCaps},
                               {0, 63, u"remoteAdminCaps", &d.remoteAdminCaps},
                               {0, 64, u"remoteAccessCaps", &d.remoteAccessCaps}});
    // The target starts with model 0, OEM 0 and an empty name, unlike d, so a match shows that the
    // identity came from the stored data and not from the constructor.
    expectProductForms<Decoder>(
        d, items, [] { return Decoder(0, 0, 0, Q7String()); },
        sameProduct<Decoder>);
}

TEST(VideoServerTest, AbsentItemsAndGroupsGiveDefaults) {
    Server full(1, 1000, 0, u"Rec");
    fillServer(full);
    // Copying into the base type slices the server: only the identity part remains, and archiving
    // it writes none of the server's records.
    const Q7ProductInfo identity(full);
    // The identity alone: every record at its default.
    Server read = full;
    // The target begins as a filled copy, so a record that unarchive merely skipped would keep its
    // old value and show up as a difference.
    readArchive(archiveBytes([&](Q7Archive& a) { identity.archive(a); }), [&](Q7Archive& a) { read.unarchive(a); });
    Server expected(1, 1000, 0, u"Rec");
    // Assigns through the base reference, which replaces the identity, including the doubled model
    // line, and leaves the records of expected at their defaults.
    static_cast<Q7ProductInfo&>(expected) = identity;
    EXPECT_TRUE(sameServer(read, expected));

    // The group 255 without its second record.
    std::vector<CapsItem> items = serverItems(full);
    // Removes portDeviceCaps, so group 255 is still written but holds commonServerInfo alone.
    items.pop_back();
    Server partial = full;
    readArchive(archiveBytes([&](Q7Archive& a) { archiveLayout(a, full, items); }),
                [&](Q7Archive& a) { partial.unarchive(a); });
    EXPECT_EQ(streamBytes(partial.commonServerInfo), streamBytes(full.commonServerInfo));
    EXPECT_EQ(streamBytes(partial.portDeviceCaps), streamBytes(Q7ProductInfoCaps::PortDeviceCaps()));
    // Guards the check above: the filled record, with its port count of 4, must differ from a
    // default one, or a reset could not be told from a value that was kept.
    EXPECT_NE(streamBytes(full.portDeviceCaps), streamBytes(Q7ProductInfoCaps::PortDeviceCaps()));
}

TEST(VideoServerTest, ScopedPathForReadingEntersOnlyAGroupThatIsThere) {
    const Bytes bytes = archiveBytes([](Q7Archive& a) {
        // The last argument chooses the direction: true opens group 7 for writing, and false, as
        // used below, looks for an existing group.
        Q7Archive::ScopedPath p(a, 7, true);
        EXPECT_TRUE(p.entered());
        a.write<uint8_t>(1, 5, u"v");
    });
    readArchive(bytes, [](Q7Archive& a) {
        {
            // The failed scope ends with its own block before group 7 is tried. It must leave the
            // archive where it was, or the next scope would not find its group.
            Q7Archive::ScopedPath missing(a, 8, false);
            EXPECT_FALSE(missing.entered());
        }
        Q7Archive::ScopedPath there(a, 7, false);
        ASSERT_TRUE(there.entered());
        uint8_t v = 0;
        EXPECT_TRUE(a.read<uint8_t>(1, v, u"v"));
        EXPECT_EQ(v, 5);
    });
}

struct CameraLike : Server {
    using Server::Server;
    // Sends the password rules down their camera branch without building a real camera family.
    // With OEM 200, stored method {103} becomes {101} for this type and stays {103} for a plain
    // server.
    bool isCameraOrEncoder() const override { return true; }
};

// One row of the recovery table: the values stored, then the values expected once the rules have
// run. Rows are filled by position, so the order of the fields must match the table.
struct RecoveryCase {
    uint32_t oem;
    // Matters only together with some OEMs: 410 raises the reset type with firmware 1 and 3 but
    // not 2, and 171 with firmware 1 but not 3.
    uint16_t firmware;
    bool camera;
    // For the OEMs concerned 1 becomes 2, as in the first row with OEM 3; with OEM 0 the same
    // input stays 1.
    uint8_t reset;
    // OEM 22 turns {99} into {0, 1, 99} but leaves {99, 1} as it is, so a set that already has
    // method 1 is not extended.
    std::set<uint8_t> reissue;
    // A complexity of 0 becomes 1 when the reset type ends up as 2; a stored 3 is kept.
    uint8_t complexity;
    std::set<int8_t> mandatory;
    // 0 means the usage has not been decided yet. With OEM 200 and method 1, an empty mandatory
    // set becomes {1} with usage 2, while a stored {1} gives usage 1; a stored usage of 3 is kept.
    uint8_t usage;
    // Expected after loading.
    uint8_t resetAfter;
    std::set<uint8_t> reissueAfter;
    uint8_t complexityAfter;
    std::set<int8_t> mandatoryAfter;
    uint8_t usageAfter;
};

TEST(VideoServerTest, PasswordRecoveryRulesAfterLoading) {
    // oem, fw, camera, reset, reissue, complexity, mandatory, usage -> the same after loading
    const std::vector<RecoveryCase> cases{
        {3, 0, false, 1, {}, 0, {2}, 1, /**/ 2, {}, 1, {2}, 1},
        {0, 0, false, 1, {}, 0, {2}, 1, /**/ 1, {}, 0, {2}, 1},
        {520, 0, false, 1, {99}, 0, {}, 1, /**/ 2, {99}, 1, {}, 1},
        {22, 0, false, 1, {99}, 0, {}, 1, /**/ 2, {0, 1, 99}, 1, {0}, 1},
        {22, 0, false, 1, {99, 1}, 0, {}, 1, /**/ 2, {1, 99}, 1, {}, 1},
        {0, 0, false, 1, {99}, 0, {}, 1, /**/ 1, {99}, 0, {}, 1},
        {410, 1, false, 1, {}, 0, {}, 1, /**/ 2, {}, 1, {}, 1},
        {410, 3, false, 1, {}, 0, {}, 1, /**/ 2, {}, 1, {}, 1},
        {410, 2, false, 1, {}, 0, {}, 1, /**/ 1, {}, 0, {}, 1},
        {171, 1, false, 1, {}, 0, {}, 1, /**/ 2, {}, 1, {}, 1},
        {171, 3, false, 1, {}, 0, {}, 1, /**/ 1, {}, 0, {}, 1},
        {0, 0, false, 2, {}, 0, {}, 1, /**/ 2, {}, 1, {}, 1},
        {0, 0, false, 2, {}, 3, {}, 1, /**/ 2, {}, 3, {}, 1},
        {0, 0, false, 0, {0}, 0, {2}, 0, /**/ 0, {0}, 0, {0, 2}, 1},
        {200, 0, false, 2, {1}, 2, {}, 0, /**/ 2, {1}, 2, {1}, 2},
        {200, 0, false, 2, {1}, 2, {1}, 0, /**/ 2, {1}, 2, {1}, 1},
        {200, 0, false, 2, {1}, 2, {}, 3, /**/ 2, {1}, 2, {}, 3},
        {5, 0, false, 2, {1}, 2, {}, 0, /**/ 2, {1}, 2, {}, 1},
        {200, 0, true, 2, {103}, 2, {}, 1, /**/ 2, {101}, 2, {}, 1},
        {200, 0, true, 2, {103, 104}, 2, {}, 1, /**/ 2, {103, 104}, 2, {}, 1},
        {200, 0, false, 2, {103}, 2, {}, 1, /**/ 2, {103}, 2, {}, 1},
        {22, 0, true, 2, {103}, 2, {}, 1, /**/ 2, {103}, 2, {}, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        CameraLike camera(1, 4000, c.oem, u"c");
        Server recorder(1, 1000, c.oem, u"r");
        // Binding a reference keeps the dynamic type, so the camera's override is still the one
        // called; a Server copy would lose it.
        Server& s = c.camera ? static_cast<Server&>(camera) : recorder;
        s.firmwareType = c.firmware;
        auto& admin = s.remoteAdminCaps;
        admin.regModePasswordResetType = c.reset;
        admin.passwordReissueMethods = c.reissue;
        admin.passwordComplexityType = c.complexity;
        admin.mandatoryRecoveryAuthTypes = c.mandatory;
        admin.mandatoryRecoveryAuthTypesUsage = c.usage;
        // Stored before the rules, as an older writer left it.
        const Bytes stream = streamBytes(s);
        // Reading the product back into itself runs the rules as part of loading.
        readExactStream(stream, s);
        EXPECT_EQ(admin.regModePasswordResetType, c.resetAfter);
        EXPECT_EQ(admin.passwordReissueMethods, c.reissueAfter);
        EXPECT_EQ(admin.passwordComplexityType, c.complexityAfter);
        EXPECT_EQ(admin.mandatoryRecoveryAuthTypes, c.mandatoryAfter);
        EXPECT_EQ(admin.mandatoryRecoveryAuthTypesUsage, c.usageAfter);
        const Bytes once = streamBytes(admin);
        // Rules run on each load, so they must settle after one pass. A server that came out with
        // mandatory {1} and usage 2 must not be taken for one stored with {1} and moved to usage
        // 1.
        s.adjustPasswordRecoveryCaps();
        EXPECT_EQ(streamBytes(admin), once) << "a second time changes nothing";
    }
}

TEST(VideoServerTest, CopiesFillAllAuthoritiesAndClonesArePlain) {
    Server s = freshServer();
    s.remoteAccessCaps.authorities = 0x101;
    const Server copy(s);
    EXPECT_EQ(copy.remoteAccessCaps.allAuthorities, (std::set<int32_t>{0x1, 0x100}));
    // Only the copy gets the split set; the source is not modified.
    EXPECT_TRUE(s.remoteAccessCaps.allAuthorities.empty());
    for (const Q7ProductInfo* p : std::initializer_list<const Q7ProductInfo*>{
             &s, new Q7ProductInfo_RemoteAccessable(6, 1, 9300, 0, u"a"), new Decoder(1, 2, 3, u"d")}) {
        std::unique_ptr<Q7Object> clone(p->clone());
        // clone gives a plain Q7ProductInfo whatever the source's class, so the derived records
        // are not carried over. The cast on the next line relies on this.
        EXPECT_EQ(typeid(*clone), typeid(Q7ProductInfo));
        EXPECT_EQ(static_cast<Q7ProductInfo&>(*clone).modelLine, p->modelLine);
        // The first pointer refers to the local server and must not be deleted; the other two were
        // allocated in the list and belong to this loop.
        if (p != &s) delete p;
    }
}

TEST(VideoServerTest, CameraDescriptor) {
    // The argument lands in the last of the five places, and the others are fixed.
    EXPECT_EQ(Q7ProductInfo::makeCameraDescriptor(1), (CameraDescriptor{0, 2, 0, 0, 1}));
    EXPECT_EQ(Q7ProductInfo::makeCameraDescriptor(0), (CameraDescriptor{0, 2, 0, 0, 0}));
}

TEST(VideoServerTest, DamagedInputFails) {
    Server full(1, 1000, 0, u"Rec");
    fillServer(full);
    Bytes stream = streamBytes(full);
    // Covers a single missing byte, a loss of half the data and a cut near the start. Each must
    // raise the library's exception and not return a partly read server.
    for (size_t cut : {stream.size() - 1, stream.size() / 2, size_t{60}}) {
        Bytes shorter(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        Server back = freshServer();
        EXPECT_THROW(readExactStream(shorter, back), Q7Exception) << cut;
    }
    // An item of another type under a record's key.
    const Bytes wrong = archiveBytes([&](Q7Archive& a) {
        Q7ProductInfo(full).archive(a);
        // Key 61 holds the deviceCaps record in a server, so a number found there has to be
        // refused, unlike an absent key, which gives the default.
        a.write<uint32_t>(61, 7, u"deviceCaps");
    });
    Server back = freshServer();
    EXPECT_THROW(readArchive(wrong, [&](Q7Archive& a) { back.unarchive(a); }), Q7Exception);
}

}  // namespace
}  // namespace Morv
