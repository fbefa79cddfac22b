// The IP camera category: its records and keyed encoder map in both stored forms, the map and
// version rules after loading, and the operations with which camera models finish their records.
#include <gtest/gtest.h>

#include <typeinfo>

#include "CapsTestSupport.h"
#include "CategoryTestSupport.h"
#include "Q7ProductInfo/Q7IpCamera.h"

namespace Morv {
namespace testing {
// The camera's own items follow the server items. Keys above those depend on the category: 80 is
// cameraCaps here but the encoder performance record in a video encoder. The entries point into c,
// which must outlive the list.
std::vector<CapsItem> cameraItems(const Q7ProductInfo_IpCamera& c) {
    auto items = serverItems(c);
    items.insert(items.end(), {{0, 80, u"cameraCaps", &c.cameraCaps},
                               {0, 81, u"encodingPerformanceCaps", &c.encodingPerformanceCaps},
                               {0, 82, u"sdRecordingCaps", &c.sdRecordingCaps}});
    return items;
}

// The keyed map after the records: keys at 83, records as a list at 84; in the stream a count
// and each key followed by its record.
LayoutTail mapTail(const std::map<int32_t, Q7ProductInfoCaps::EncodingPerformanceCaps>& map) {
    LayoutTail tail;
    std::vector<int32_t> keys;
    std::vector<Q7ProductInfoCaps::EncodingPerformanceCaps> values;
    // The count is written even for an empty map, whose stream tail is therefore just a zero
    // count.
    append32(tail.stream, static_cast<uint32_t>(map.size()));
    for (const auto& [k, v] : map) {
        // Keys and values are filled in the same pass, so index i in one list belongs to index i
        // in the other, in ascending key order.
        keys.push_back(k);
        values.push_back(v);
        append32(tail.stream, static_cast<uint32_t>(k));
        const Bytes b = streamBytes(v);
        tail.stream.insert(tail.stream.end(), b.begin(), b.end());
    }
    // An empty map leaves the archive part unset, so items 83 and 84 are absent instead of being
    // empty arrays. The lambda captures both vectors by value because it runs after this function
    // has returned.
    if (!map.empty())
        tail.archive = [keys, values](Q7Archive& a) {
            a.writeArray(83, keys.data(), static_cast<uint32_t>(keys.size()), u"encodingPerformanceCapsMapKey");
            a.writeObjects(84, values.data(), static_cast<uint32_t>(values.size()), u"encodingPerformanceCapsMapValue");
        };
    return tail;
}
}  // namespace testing

namespace {

using namespace testing;
using Camera = Q7ProductInfo_IpCamera;
using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;

Camera freshCamera(uint32_t oem = 0, uint16_t fw = 0) {
    return Camera(1, 4000, oem, fw, Q7String(), Q7ProductInfo::makeCameraDescriptor(0));
}

Caps capsWith(uint8_t encoding) {
    Caps c;
    c.encoding = encoding;
    c.resolutionInfo.insert({1920, 1080});
    c.resolutionModes.insert({1920, 1080});
    return c;
}

void fillCamera(Camera& c) {
    fillServer(c);
    // Loading makes ipModeCaps follow cameraCaps, and writing copies the watch version into
    // cameraCaps. Both pairs are set to equal values here, since otherwise the camera would not
    // come back the same after a round trip.
    c.cameraCaps.ipMode = 1;
    c.ipModeCaps.ipMode = 1;
    c.cameraCaps.deWarpingControlType = {4, 2};
    c.remoteWatchCaps.matVersion = 3;
    c.cameraCaps.matVersion = 3;
    // The set must not be empty: loading replaces an empty one with {0, 1, 2}.
    c.remoteAdminCaps.addressConfigurationTypes = {1};
    c.sdRecordingCaps.remoteRecFailoverType = 2;
    // Two keys with different compatibility types give the map tail more than one entry to keep in
    // order.
    c.setEncodingPerformanceCaps(0, capsWith(1), 1);
    c.setEncodingPerformanceCaps(2, capsWith(7), 12);
}

TEST(IpCameraTest, Construction) {
    // This camera differs from freshCamera() in OEM, firmware and descriptor. It has auto iris and
    // event 300011, and the fresh one has neither.
    const Camera c(1, 4000, 200, 3, u"c", Q7ProductInfo::makeCameraDescriptor(1));
    EXPECT_EQ(c.modelLine, (std::vector<uint32_t>{4000, 4000}));
    EXPECT_EQ(c.firmwareType, 3);
    EXPECT_TRUE(c.eventCaps.events.contains(300011));
    EXPECT_TRUE(c.cameraCaps.autoIris);
    EXPECT_FALSE(freshCamera().cameraCaps.autoIris);
    EXPECT_FALSE(freshCamera().eventCaps.events.contains(300011));
    EXPECT_EQ(c.portDeviceCaps.portCount, 1);
    EXPECT_EQ(c.remoteAdminCaps.cameraWebSetupVersion, 1);
    std::unique_ptr<Q7Object> clone(c.clone());
    // A camera's clone keeps its full type, which is what makes the cast on the next line valid.
    EXPECT_EQ(typeid(*clone), typeid(Camera));
    EXPECT_TRUE(sameProduct(static_cast<Camera&>(*clone), c));
}

TEST(IpCameraTest, StoredFormsFollowTheItemKeys) {
    const auto make = [] { return freshCamera(); };
    {
        const Camera fresh = freshCamera();
        Camera loaded = loadedFresh(fresh);
        // Loading does not return a fresh camera unchanged. The empty map gains key 0 with the
        // default record, the address types become {0, 1, 2} and the watch version becomes 1.
        loaded.encodingPerformanceCapsMap[0] = Caps();
        loaded.remoteAdminCaps.addressConfigurationTypes = {0, 1, 2};
        loaded.remoteWatchCaps.matVersion = 1;
        expectProductForms<Camera>(fresh, cameraItems(fresh), make, sameProduct<Camera>, &loaded, mapTail({}));
    }
    Camera full(1, 4000, 5, 0, u"Cam", Q7ProductInfo::makeCameraDescriptor(1));
    fillCamera(full);
    // A filled camera needs no separate expected state, hence the nullptr, but its map must be
    // described by the tail.
    expectProductForms<Camera>(full, cameraItems(full), make, sameProduct<Camera>, nullptr,
                               mapTail(full.encodingPerformanceCapsMap));
}

// Writing changes the camera being written: cameraCaps.matVersion takes the value of
// remoteWatchCaps.matVersion, so 3 becomes 1.
TEST(IpCameraTest, WritingCopiesTheWatchVersion) {
    Camera c = freshCamera();
    c.cameraCaps.matVersion = 3;
    c.remoteWatchCaps.matVersion = 1;
    // The bytes are ignored here; only the effect on c matters.
    streamBytes(c);
    EXPECT_EQ(c.cameraCaps.matVersion, 1);
    // The value goes back to 3 so that the archive form has to make the copy on its own and cannot
    // pass on the stream's result.
    c.cameraCaps.matVersion = 3;
    archiveBytes([&](Q7Archive& a) { c.archive(a); });
    EXPECT_EQ(c.cameraCaps.matVersion, 1);
}

TEST(IpCameraTest, MapAndVersionsAfterLoading) {
    Camera full(1, 4000, 5, 0, u"Cam", Q7ProductInfo::makeCameraDescriptor(1));
    fillCamera(full);
    const auto items = cameraItems(full);
    struct Case {
        const char* what;
        // Writes items 83 and 84, or just one of them, after the regular items. The lambdas
        // capture the vectors below by reference, so those must live as long as the cases.
        std::function<void(Q7Archive&)> tail;
        std::map<int32_t, Caps> expected;
    };
    const std::vector<int32_t> twice{5, 5};
    const std::vector<Caps> two{capsWith(8), capsWith(9)};
    const std::vector<int32_t> one{6};
    const std::vector<Caps> three{capsWith(1), capsWith(2), capsWith(3)};
    // The stored map counts only when both arrays are present. With keys or records alone, loading
    // falls back to a single entry at key 0 holding the default record.
    const std::vector<Case> cases{
        {"keys only", [&](Q7Archive& a) { a.writeArray(83, one.data(), 1, u"k"); }, {{0, full.encodingPerformanceCaps}}},
        {"records only", [&](Q7Archive& a) { a.writeObjects(84, two.data(), 2, u"v"); },
         {{0, full.encodingPerformanceCaps}}},
        {"a repeated key keeps the last",
         [&](Q7Archive& a) {
             a.writeArray(83, twice.data(), 2, u"k");
             // Both records go to key 5 in turn, so encoding 9 replaces encoding 8.
             a.writeObjects(84, two.data(), 2, u"v");
         },
         {{5, capsWith(9)}}},
        {"more records than keys",
         [&](Q7Archive& a) {
             a.writeArray(83, one.data(), 1, u"k");
             // Key 6 takes the first record, and the two without a key are dropped.
             a.writeObjects(84, three.data(), 3, u"v");
         },
         {{6, capsWith(1)}}},
        {"fewer records than keys",
         [&](Q7Archive& a) {
             a.writeArray(83, twice.data(), 2, u"k");
             // Only one of the three records is written for the keys 5 and 5. The second 5 has no
             // record, so an empty one overwrites the first, and encoding 1 is lost.
             a.writeObjects(84, three.data(), 1, u"v");
         },
         {{5, Caps()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Camera back = freshCamera();
        readArchive(archiveBytes([&](Q7Archive& a) { archiveLayout(a, full, items, {c.tail}); }),
                    [&](Q7Archive& a) { back.unarchive(a); });
        // The size is compared first because the loop below looks up expected keys only and would
        // miss an extra entry.
        ASSERT_EQ(back.encodingPerformanceCapsMap.size(), c.expected.size());
        for (const auto& [k, v] : c.expected) EXPECT_TRUE(back.encodingPerformanceCapsMap.at(k) == v) << k;
    }
    // A watch version stored as 255 takes the camera's; the IP mode follows the camera's.
    Camera odd = full;
    // 255 acts as "not set" for the watch version, so the camera's 4 must replace it.
    odd.remoteWatchCaps.matVersion = 255;
    odd.cameraCaps.matVersion = 4;
    odd.cameraCaps.ipMode = 2;
    // The cleared set and the two zeros are each replaced on loading: the set by {0, 1, 2}, and
    // the port count and web setup version by 1.
    odd.remoteAdminCaps.addressConfigurationTypes.clear();
    odd.portDeviceCaps.portCount = 0;
    odd.remoteAdminCaps.cameraWebSetupVersion = 0;
    Camera back = freshCamera();
    // The archive is laid out from the item list and not by the camera's own archive method, which
    // itself writes to cameraCaps.matVersion.
    readArchive(archiveBytes([&](Q7Archive& a) { archiveLayout(a, odd, cameraItems(odd)); }),
                [&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back.remoteWatchCaps.matVersion, 4);
    EXPECT_EQ(back.ipModeCaps.ipMode, 2);
    EXPECT_EQ(back.remoteAdminCaps.addressConfigurationTypes, (std::set<uint8_t>{0, 1, 2}));
    EXPECT_EQ(back.portDeviceCaps.portCount, 1);
    EXPECT_EQ(back.remoteAdminCaps.cameraWebSetupVersion, 1);
}

TEST(IpCameraTest, PasswordRecoveryOfOem200Cameras) {
    Camera c = freshCamera(200);
    // Method 103 has to be replaced by 101 on the way through the stream, not joined by it. The
    // OEM number 200 given to the constructor selects this rule.
    c.remoteAdminCaps.passwordReissueMethods = {103};
    readExactStream(streamBytes(c), c);
    EXPECT_EQ(c.remoteAdminCaps.passwordReissueMethods, (std::set<uint8_t>{101}));
}

struct InitCase {
    const char* what;
    uint32_t oem;
    uint16_t fw;
    // This descriptor goes to initCommonModelCaps; the camera itself is always built with
    // freshCamera()'s descriptor.
    CameraDescriptor descriptor;
    // Passed to initCommonModelCaps in this order.
    bool sd, extended, dual;
    // Prepares the camera between construction and the init call, so that init sees these values.
    // The check runs afterwards.
    std::function<void(Camera&)> before;
    std::function<void(const Camera&)> check;
};

TEST(IpCameraTest, CommonModelCaps) {
    const CameraDescriptor factory = Q7ProductInfo::makeCameraDescriptor(0);
    const CameraDescriptor kind8{0, 8, 0, 0, 0};
    const CameraDescriptor kind1Alarm{0, 1, 0, 1, 0};
    const auto none = [](Camera&) {};
    const std::vector<InitCase> cases{
        {"factory descriptor", 0, 0, factory, true, true, true, none,
         [](const Camera& c) {
             // All three flags are true here, yet failover, dual recording and backup stay at 0.
             // The flags alone do not turn them on; the descriptor has to allow them too.
             EXPECT_EQ(c.sdRecordingCaps.remoteRecFailoverType, 0);
             EXPECT_EQ(c.sdRecordingCaps.remoteRecMultiChannelFailoverType, 0);
             EXPECT_EQ(c.remoteRecordCaps.supportDualRecording, 0);
             EXPECT_EQ(c.remoteAccessCaps.backupCount, 0);
             EXPECT_TRUE(c.eventCaps.events.contains(300011));
             EXPECT_EQ(c.remoteWatchCaps.snapshotExportVersion, 2);
             EXPECT_EQ(c.remoteRecordCaps.supportAudioRecording, 0);
         }},
        {"kind 8 extended", 0, 0, kind8, true, true, true, none,
         [](const Camera& c) {
             // With the same flags, OEM and firmware as the case above, kind 8 alone brings
             // failover type 3, the backup and dual recording.
             EXPECT_EQ(c.sdRecordingCaps.remoteRecFailoverType, 3);
             EXPECT_EQ(c.sdRecordingCaps.remoteRecFailoverProtocols, (std::set<uint8_t>{0}));
             EXPECT_EQ(c.remoteAccessCaps.backupCount, 1);
             EXPECT_TRUE(c.eventCaps.events.contains(1000021));
             EXPECT_EQ(c.remoteRecordCaps.supportDualRecording, 1);
         }},
        {"kind 8 multi-channel, OEM 520", 520, 0, kind8, true, false, true,
         [](Camera& c) {
             // With two cameras and the extended flag off, failover moves to the multi-channel
             // field with type 1 and the single-channel type stays 0. Dual recording stays 0
             // although its flag is true.
             c.deviceCaps.cameraCount = 2;
             c.deviceCaps.audioInCount = 1;
         },
         [](const Camera& c) {
             EXPECT_EQ(c.sdRecordingCaps.remoteRecFailoverType, 0);
             EXPECT_EQ(c.sdRecordingCaps.remoteRecMultiChannelFailoverType, 1);
             EXPECT_EQ(c.remoteRecordCaps.supportDualRecording, 0);
             EXPECT_EQ(c.remoteRecordCaps.supportAudioRecording, 0);
         }},
        {"kind 1 alarm input, OEM 410", 410, 0, kind1Alarm, true, true, true,
         [](Camera& c) { c.deviceCaps.audioInCount = 1; },
         [](const Camera& c) {
             // Kind 1 gets failover type 2 where kind 8 got 3. The audio input set beforehand
             // leads to audio recording type 2 here, while the OEM 520 case with the same input
             // count stays at 0.
             EXPECT_EQ(c.sdRecordingCaps.remoteRecFailoverType, 2);
             EXPECT_EQ(c.remoteRecordCaps.supportDualRecording, 1);
             EXPECT_EQ(c.deviceCaps.networkDeviceInfo.alarmInCount, 1);
             EXPECT_TRUE(c.remoteSearchCaps.events.contains(1000001));
             EXPECT_EQ(c.eventCaps.networkEventSupportType, (std::set<uint8_t>{3}));
             EXPECT_EQ(c.remoteRecordCaps.supportAudioRecording, 2);
         }},
        {"kind 1, OEM 411 firmware 8, no SD", 411, 8, kind1Alarm, false, true, true, none,
         [](const Camera& c) {
             // Without SD there is no failover, but dual recording does not depend on SD and stays
             // on.
             EXPECT_EQ(c.sdRecordingCaps.remoteRecFailoverType, 0);
             EXPECT_EQ(c.remoteRecordCaps.supportDualRecording, 1);
         }},
        {"firmware 3 and 25, OEM 630", 630, 3, factory, false, false, false,
         [](Camera& c) {
             // Set to true beforehand so that the false afterwards shows init clearing it for this
             // camera.
             c.remoteAccessableCaps.supportPelvane = true;
             c.remoteAccessCaps.searchCount = 2;
         },
         [](const Camera& c) {
             EXPECT_FALSE(c.remoteAccessableCaps.supportPelvane);
             EXPECT_EQ(c.remoteClipCopyCaps.supportHashLog, 1);
             EXPECT_TRUE(c.eventCaps.events.contains(300021));
             EXPECT_EQ(c.remoteAdminCaps.unnamedValue40, 1);
             EXPECT_EQ(c.remoteAccessCaps.fandorWizardCount, 3);
         }},
        {"analytics removed", 411, 11, factory, true, false, false,
         [](Camera& c) {
             // Each value mixes what must go with what must stay. Event 800010 is dropped and 7
             // kept, includeData loses bit 8 so that 0xf becomes 0x7, and of the command types 8,
             // 9 and 10 only 10 remains. Events 104, 105 and 300011 are added by init, not left
             // over.
             c.vaAnalyzeCaps.deviceCount = 1;
             c.vaAnalyzeCaps.analyzeTypes = {3};
             c.eventCaps.events = {800010, 7};
             c.remoteSearchCaps.events = {400};
             c.remoteClipCopyCaps.includeData = 0xf;
             c.remoteWatchCaps.commandTypes = {8, 9, 10};
         },
         [](const Camera& c) {
             EXPECT_EQ(c.vaAnalyzeCaps.deviceCount, 0);
             EXPECT_TRUE(c.vaAnalyzeCaps.analyzeTypes.empty());
             EXPECT_EQ(c.vaAnalyzeCaps.vaRecognitionInfoVersion, 0);
             EXPECT_EQ(c.eventCaps.events, (std::set<int32_t>{7, 104, 105, 300011}));
             EXPECT_EQ(c.remoteSearchCaps.events, (std::set<int32_t>{104, 105}));
             EXPECT_EQ(c.remoteClipCopyCaps.includeData, 0x7u);
             EXPECT_EQ(c.remoteWatchCaps.commandTypes, (std::set<uint16_t>{10}));
         }},
        {"analytics kept", 410, 11, factory, true, false, false,
         [](Camera& c) { c.vaAnalyzeCaps.deviceCount = 1; },
         [](const Camera& c) {
             // Same firmware, descriptor and flags as the case above, but under OEM 410 the device
             // count survives and a recognition version of 1 is set.
             EXPECT_EQ(c.vaAnalyzeCaps.deviceCount, 1);
             EXPECT_EQ(c.vaAnalyzeCaps.vaRecognitionInfoVersion, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Camera camera = freshCamera(c.oem, c.fw);
        if (c.fw == 3) camera.firmwareType = 3;
        c.before(camera);
        camera.initCommonModelCaps(c.descriptor, c.sd, c.extended, c.dual);
        c.check(camera);
    }
    // The table row that mentions firmware 25 runs with firmware 3, so firmware 25 gets its own
    // camera here.
    Camera fw25 = freshCamera(0, 25);
    fw25.initCommonModelCaps(factory, false, false, false);
    EXPECT_TRUE(fw25.remoteAdminCaps.deviceControlTypes.contains(13));
}

TEST(IpCameraTest, RemoveOperationsKeepOtherBits) {
    Camera c = freshCamera();
    // 0x3101 holds the bits 0x2000, 0x1000, 0x100 and 0x1. Removing alarms clears 0x100 and gives
    // 0x3001; removing search clears 0x3000 and gives 0x101. Bit 0x1 survives both.
    c.remoteAccessCaps.authorities = 0x3101;
    c.deviceCaps.alarmInCount = 2;
    // Events 1 and 10 go with the alarm inputs and 500000 goes with audio; 5 and 200000 stay in
    // either case.
    c.eventCaps.events = {1, 10, 500000, 200000, 5};
    c.audioCodecInfo.codecs.insert(Q7ProductInfoCaps::AudioCodecInfo::Codec(3));
    c.remoteSearchCaps.events = {2, 500001, 9};
    // Each operation works on its own copy of c, so no result depends on an earlier removal.
    Camera alarm = c;
    alarm.removeAlarmIoCaps();
    EXPECT_EQ(alarm.remoteAccessCaps.authorities, 0x3001u);
    EXPECT_EQ(alarm.deviceCaps.alarmInCount, 0);
    EXPECT_EQ(alarm.eventCaps.events, (std::set<int32_t>{5, 200000, 500000}));
    Camera search = c;
    search.removeSearchCaps();
    EXPECT_EQ(search.remoteAccessCaps.authorities, 0x101u);
    EXPECT_TRUE(search.remoteSearchCaps.events.empty());
    EXPECT_EQ(search.recordDbCaps.type, 0);
    EXPECT_FALSE(search.remoteClipCopyCaps.existPlayer);
    Camera audio = c;
    audio.remoteAudioCaps.type = 4;
    audio.removeAudioCaps();
    EXPECT_TRUE(audio.audioCodecInfo.codecs.empty());
    EXPECT_EQ(audio.remoteAudioCaps.type, 0);
    // Audio removal reaches into the search events too: 500001 goes, while 2 and 9 stay.
    EXPECT_EQ(audio.remoteSearchCaps.events, (std::set<int32_t>{2, 9}));
    EXPECT_EQ(audio.eventCaps.events, (std::set<int32_t>{1, 5, 10, 200000}));
}

TEST(IpCameraTest, DamagedInputFails) {
    Camera full(1, 4000, 5, 0, u"Cam", Q7ProductInfo::makeCameraDescriptor(1));
    fillCamera(full);
    const Bytes stream = streamBytes(full);
    // The keyed map ends the stream, so the shorter cut of one byte falls inside the map's last
    // record.
    for (size_t cut : {stream.size() - 1, stream.size() - 40}) {
        Camera back = freshCamera();
        EXPECT_THROW(readExactStream(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), back),
                     Q7Exception);
    }
    // A map count far beyond the stream is refused before anything is allocated.
    Bytes huge = streamBytes(freshCamera());
    // A fresh camera has an empty map, so its stream ends with the four-byte count 0. Those bytes
    // are replaced by the largest positive 32-bit count, with no entries behind it.
    huge.resize(huge.size() - 4);
    append32(huge, 0x7fffffff);
    Camera back = freshCamera();
    EXPECT_THROW(readExactStream(huge, back), Q7Exception);
}

}  // namespace
}  // namespace Morv
