// A second, independent transcription of the analytics camera families 3040000, 2890000, 2970000
// and 3120000: every model written out again as plain field assignments on a camera of the
// category, compared column by column with what the catalogue builds, over a sweep of OEMs,
// firmware types and descriptors.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using R = Q7ProductInfoCaps::EncodingPerformanceCaps::ResolutionInfo;
using VCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
using ACodec = Q7ProductInfoCaps::AudioCodecInfo::Codec;

// The rows of the table of values set by all four, down to the counts.
void commonAccessRows(Q7ProductInfo_IpCamera& c) {
    // Values the four families share without any condition. Flags are written as 1 and 0 like the
    // counts, and 13778 for the authorities is 0x35D2.
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = 1; a.supportSSL = 1; a.supportRtp = 1; a.supportRtsp = 1; a.supportAdmin = 1;
    a.supportWatch = 1; a.supportSearch = 1; a.supportAudio = 1; a.supportRecord = 1; a.supportPelvane = 1;
    a.supportNamvo = 1; a.supportDdns = 0; a.supportOnvif = 1; a.supportVnc = 0; a.supportPush = 0;
    a.supportNemlo = 1; a.portType = 1; a.saveEncryptionType = 3;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = 1; c.basicInfo.hybrid = 0;
    auto& d = c.deviceCaps;
    d.cameraCount = 1; d.audioInCount = 1; d.audioOutCount = 1; d.alarmInCount = 1; d.alarmOutCount = 1;
    d.textInCount = 0;
    auto& u = c.remoteAccessCaps;
    u.adminCount = 2; u.watchCount = 8; u.searchCount = 1; u.recordCount = 1; u.audioInCount = 10;
    u.audioOutCount = 1; u.authorities = 13778;
    c.remoteAudioCaps.type = 4;
}

// The admin, watch, record, search and clip-copy rows of that table.
void commonServiceRows(Q7ProductInfo_IpCamera& c, bool on) {
    // The on flag decides two things in this function, the metadata search version and the
    // vaAnalyzeCaps values. The other rows are the same for all four families.
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = 0; ad.upgradeType = 2; ad.eventLog = 1; ad.debugLog = 1; ad.setupWithExclusion = 1;
    ad.setupWithExcludeVersion = 2; ad.partialSetup = 1; ad.partialSetupVersion = 1; ad.logType = 1;
    ad.logSearchFilter = 0; ad.deviceInfo = 0; ad.beepControl = 0; ad.uPnPCheckVersion = 1;
    ad.deviceControlVersion = 2; ad.dulvSetupType = 8; ad.setupType = 2;
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = 0; w.audioSync = 1; w.interactiveBandwidthControl = 0; w.xframe = 1;
    w.transferMultiStream = 1; w.tickType = 1; w.interactiveBandwidthControlVersion = 0; w.bandwidthTestType = 1;
    w.supportRequestKeyFrame = 1; w.imageQualitySettingVersion = 1; w.remoteAudioCommandVersion = 1;
    w.matVersion = 2;
    auto& r = c.remoteRecordCaps;
    r.timeSync = 1; r.retransfer = 1; r.adaptiveRecording = 0; r.remoteRecordVersion = 3;
    r.supportNetworkFailRecordingSchedule = 1;
    auto& s = c.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = 0; s.externalFandor = 0; s.audioPlay = 1;
    s.virtualChannelMap = 0; s.q7searchVersion = 3;
    // With the flag off nothing is written, so the field keeps its constructed value instead of
    // being set to 0 explicitly.
    if (on) s.vaMetadataSearchVersion = 1;
    auto& cl = c.remoteClipCopyCaps;
    cl.version = 2; cl.savePassword = 1; cl.encryptPassword = 1; cl.availableChannels = 1; cl.includeTextIn = 0;
    cl.excludePlayer = 0; cl.existPlayer = 1; cl.partialClip = 0; cl.assignOffset = 0;
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 1;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = 0; c.textInSearchCaps.transactionWise = 0;
    c.recordDbCaps.type = 3;
    if (on) {
        c.vaAnalyzeCaps.deviceCount = 1; c.vaAnalyzeCaps.cameraShareVersion = 0; c.vaAnalyzeCaps.vaEngineType = 5;
    }
}

// The table of values that differ, column f: 0 = 3040000, 1 = 2890000, 2 = 2970000, 3 = 3120000.
void differingRows(Q7ProductInfo_IpCamera& c, int f, bool on) {
    // Columns 2 and 3 are the PTZ families. Most rows below split on this flag, and the few that
    // don't test f directly.
    const bool ptz = f >= 2;
    c.remotePtzCaps.advancedPtz = ptz;
    if (ptz) c.remotePtzCaps.ptzPresetType = 1;
    if (!ptz) c.remotePtzCaps.ptzType = 1;
    if (f == 3) c.remoteAdminCaps.cameraWebSetupVersion = 2;
    c.remoteWatchCaps.streamCount = f == 1 ? 5 : 4;
    c.remoteWatchCaps.supportPivotQ7Setup = ptz ? 0 : 1;
    if (!ptz) c.remoteSearchCaps.textIndexSearchVersion = 1;
    // Clears bit 0, sets bit 3 and keeps the other bits, so 1 becomes 8 and 3 becomes 10.
    if (!ptz) c.remoteClipCopyCaps.includeData = (c.remoteClipCopyCaps.includeData & ~1u) | 8u;
    // Sets bit 3 without clearing bit 0, and does so for 3120000 with analytics on. For 2970000
    // includeData is left as constructed.
    if (f == 3 && on) c.remoteClipCopyCaps.includeData |= 8u;
    // The 2890000 models have their own maximum resolution and sensor rule, so transcribe writes
    // their encoding values itself.
    if (f == 1) return;
    auto& e = c.encodingPerformanceCaps;
    e.multiViewInfo.multiViewType = 1; e.multiViewInfo.minResolution = R(640, 360);
    e.multiViewInfo.maxResolution = R(2592, 1944);
    e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1; e.qualityType = 1;
    // 3040000 has 1 in every case. The PTZ families drop to 0 under OEM 200 or firmware type 3, so
    // OEM 410 gives 1 with type 0 and 0 with type 3.
    e.supportSensorFrameRate = f == 0 ? 1 : (c.oem == 200 || c.firmwareType == 3 ? 0 : 1);
    if (f == 2) c.applyCompatibleType61(0);
    else c.applyCompatibleType75(0);
}

// The sets, lists and maps.
void sets(Q7ProductInfo_IpCamera& c, int f, bool on) {
    // Fills the containers, apart from the event sets. The encoding sets come last because column
    // 1 returns before them and gets its resolutions in transcribe.
    const bool ptz = f >= 2;
    for (int v : {1, 4, 7}) c.videoCodecInfo.codecs.insert(VCodec(v));
    for (int v : {4, 5, 6, 14, 18}) c.audioCodecInfo.codecs.insert(ACodec(v));
    if (!ptz) for (int v : {16, 17}) c.audioCodecInfo.codecs.insert(ACodec(v));
    c.remoteAdminCaps.deviceControlTypes.insert(1);
    c.remoteAdminCaps.addressConfigurationTypes.insert({0, 1});
    c.remoteWatchCaps.commandTypes.insert(0);
    if (ptz) c.remoteWatchCaps.commandTypes.insert({2, 3, 5, 6});
    // These two commands need analytics as well as PTZ, so 2970000 under OEM 200 has 0, 2, 3, 5
    // and 6 without them.
    if (ptz && on) c.remoteWatchCaps.commandTypes.insert({8, 9});
    c.remoteWatchCaps.codecs.insert(2);
    if (ptz) c.remoteWatchCaps.codecs.insert(4);
    c.remoteRecordCaps.supportTypes.insert({0, 1, 2, 3, 7});
    c.remotePtzCaps.extraPtzCommands.push_back(ptz ? 1 : 0);
    // Indexing creates the entry, so the map holds key 9 with value 0, which is not the same as
    // having no key 9.
    c.remoteSearchCaps.serverSideLoaderVersion[9] = 0;
    if (!ptz) c.eventCaps.bestShotFrameTypes.insert(0);
    if (on) c.vaAnalyzeCaps.analyzeTypes.insert({3, 5, 6, 7, 14});
    // Three firmware types leave out analysis type 16. Just column 1 looks at this, and events
    // uses the same test for the matching event codes, so both copies must change together.
    const bool without16 = c.firmwareType == 2 || c.firmwareType == 16 || c.firmwareType == 1000;
    // The flag is true for every 2890000 camera, so these join 3, 5, 6, 7 and 14 to make nine
    // types, or ten with 16.
    if (f == 1) c.vaAnalyzeCaps.analyzeTypes.insert({15, 17, 18, 19});
    if (f == 1 && !without16) c.vaAnalyzeCaps.analyzeTypes.insert(16);
    if (f == 1) return;
    auto& e = c.encodingPerformanceCaps;
    // Empties the set first so that the result is exactly the eight sizes inserted next, whatever
    // the camera held before.
    e.resolutionInfo.clear();
    e.resolutionInfo.insert({R(640, 360), R(640, 480), R(1280, 720), R(1280, 960), R(1920, 1080), R(1920, 1440),
                             R(2592, 1456), R(2592, 1944)});
    // Skipped for the PTZ families under OEM 200; 3040000 gets both modes for every OEM.
    if (!ptz || c.oem != 200) e.resolutionModes.insert({R(2592, 1456), R(2592, 1944)});
}

void events(Q7ProductInfo_IpCamera& c, int f, bool on) {
    // Fills the search events and the camera events side by side. Columns 0 and 1 share a base
    // list, column 1 extends it, and the PTZ columns have lists of their own that depend on the
    // analytics flag.
    auto& s = c.remoteSearchCaps.events;
    auto& ev = c.eventCaps.events;
    const bool without16 = c.firmwareType == 2 || c.firmwareType == 16 || c.firmwareType == 1000;
    if (f <= 1) {
        s.insert({1, 2, 100, 102, 205, 206, 400, 500000, 500001, 800010, 800013, 800016});
        ev.insert({1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 205, 206, 400, 401, 200000, 200006, 200007, 200014, 300000,
                   500000, 500001, 800010, 800011, 800013, 800014, 800016, 800017, 1250000000, 1250000001});
    }
    if (f == 1) {
        // The search set takes the first code of each pair, such as 800022, while the event set
        // below takes both, 800022 and 800023.
        s.insert({800022, 800037, 800041, 800053});
        if (!without16) s.insert(800039);
        ev.insert({800022, 800023, 800037, 800038, 800041, 800042, 800053, 800054});
        if (!without16) ev.insert({800039, 800040});
    }
    if (f <= 1) return;
    s.insert({1, 2, 100, 205, 206, 500000, 500001});
    // Analytics adds seven search codes, and without it 104 and 105 take their place, so the two
    // variants do not contain each other.
    if (on) s.insert({102, 400, 700, 701, 800010, 800013, 800016});
    else s.insert({104, 105});
    ev.insert({1, 2, 3, 4, 10, 11, 100, 101, 205, 206, 200000, 200006, 200007, 200014, 300000, 500000, 500001,
               1250000000, 1250000001, 1280000000, 1280000001});
    if (on) ev.insert({102, 103, 400, 401, 800010, 800011, 800013, 800014, 800016, 800017});
    // For 2970000 the code 300011 comes with analytics being off, whereas 3120000 has it in both
    // variants.
    if (f == 2 && !on) ev.insert({105, 300011});
    if (f == 3) ev.insert(300011);
    if (f == 3 && !on) ev.insert({104, 105});
}

// The camera the second transcription builds for a model code.
Q7ProductInfo_IpCamera transcribe(uint32_t m, uint32_t oem, uint16_t fw, const CameraDescriptor& d) {
    // Integer division keeps the family: 2970002 / 10000 is 297, giving 2970000. Anything that is
    // not one of the first three families falls into column 3, so a new family needs its own test
    // here.
    const uint32_t family = m / 10000 * 10000;
    const int f = family == 3040000 ? 0 : family == 2890000 ? 1 : family == 2970000 ? 2 : 3;
    // Analytics is on unless a PTZ family meets its exception. OEM 411 with firmware type 1 turns
    // it off for both, and OEM 200 turns it off for 2970000 alone.
    bool on = true;
    if (f == 2) on = !(oem == 200 || (oem == 411 && fw == 1));
    if (f == 3) on = !(oem == 411 && fw == 1);
    Q7ProductInfo_IpCamera c(1, family, oem, fw, Q7String(u"case"), d);
    c.modelLine.push_back(m);
    c.cameraCaps.ipMode = d[0];
    c.ipModeCaps.ipMode = d[0];
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    c.cameraCaps.autoIris = d[4];
    commonAccessRows(c);
    commonServiceRows(c, on);
    differingRows(c, f, on);
    sets(c, f, on);
    events(c, f, on);
    if (f == 1) {
        // Block F and the model's sensor rule and compatibility type.
        const R maximum = m == 2890001 ? R(3840, 2160) : R(3328, 1872);
        auto& e = c.encodingPerformanceCaps;
        e.resolutionInfo.clear();
        e.resolutionInfo.insert({R(640, 360), R(1280, 720), R(1920, 1080), maximum});
        e.multiViewInfo.multiViewType = 1; e.multiViewInfo.minResolution = R(640, 360);
        e.multiViewInfo.maxResolution = maximum;
        e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1;
        e.qualityType = 1;
        // OEM 200 gives 0 for both models, but firmware type 3 matters to 2890002 alone: with OEM
        // 0 and type 3, 2890001 has 1 and 2890002 has 0.
        e.supportSensorFrameRate = m == 2890001 ? (oem == 200 ? 0 : 1) : (oem == 200 || fw == 3 ? 0 : 1);
        if (m == 2890001) c.applyCompatibleType72(0);
        else c.applyCompatibleType73(0);
    }
    // Runs for all four families after the rows above, so it works on a camera whose values are
    // already filled in.
    c.initCommonModelCaps(d, true, true, true);
    return c;
}

TEST(Family3040000TranscriptionTest, TheSecondTranscriptionMatchesOverASweep) {
    const uint32_t codes[] = {3040001, 3040002, 2890001, 2890002, 2970001, 2970002, 3120001, 3120002};
    // The OEMs and firmware types the rows test, and some they do not.
    const uint32_t oems[] = {0, 200, 410, 411};
    // Type 1 with OEM 411 reaches the variant without analytics, 3 the sensor frame rate rule, and
    // 16 and 1000 the cameras without analysis type 16.
    const uint16_t firmwareTypes[] = {0, 1, 3, 16, 1000};
    // Kinds 1 and 8 with the network alarm input, with and without auto-iris (the factory's kind
    // 2 is in the case tables).
    const CameraDescriptor descriptors[] = {{1, 1, 0, 1, 1}, {0, 8, 0, 1, 0}};
    int compared = 0;
    for (uint32_t code : codes) {
        for (uint32_t oem : oems) {
            for (uint16_t fw : firmwareTypes) {
                for (const auto& d : descriptors) {
                    BuildArguments arguments;
                    arguments.code = code;
                    arguments.oem = oem;
                    arguments.firmwareType = fw;
                    arguments.descriptor = d;
                    // Both sides receive the same code, OEM, firmware type and descriptor;
                    // otherwise a difference would say nothing about the rows.
                    const auto built = buildProduct(arguments);
                    const auto second = transcribe(code, oem, fw, d);
                    const auto differ = differingColumns(dumpColumns(*built), dumpColumns(second));
                    // EXPECT_TRUE lets the sweep go on after a mismatch, and the message names the
                    // case and the columns that differ.
                    EXPECT_TRUE(differ.empty()) << code << " oem " << oem << " fw " << fw << " kind " << int(d[1])
                                                << ": " << ::testing::PrintToString(differ);
                    ++compared;
                }
            }
        }
    }
    // Eight codes, four OEMs, five firmware types and two descriptors make 320; a changed list
    // needs its factor changed here.
    EXPECT_EQ(compared, 8 * 4 * 5 * 2);
}

}  // namespace
}  // namespace Morv
