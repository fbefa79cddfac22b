// A second, independent transcription of the families 490000, 540000, 542000, 630000 and
// 700000 and of the families 2220000, 2560000, 2280000, 2180000 and 2910000: every model written
// out again as plain field assignments on a camera of the category, compared column by column
// with what the catalogue builds, over a sweep of OEMs, firmware types and descriptors.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using R = Q7ProductInfoCaps::EncodingPerformanceCaps::ResolutionInfo;
using VCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
using ACodec = Q7ProductInfoCaps::AudioCodecInfo::Codec;

// Adds to the codecs already in the record and clears nothing, so a caller that needs an empty
// list must clear it first. The plain numbers are cast straight to the enum with no range check.
void audioCodecs(Q7ProductInfo_IpCamera& c, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) c.audioCodecInfo.codecs.insert(ACodec(id));
}

// The connection, unit, admin rows both tables give alike (the audio flag apart).
void sharedRows(Q7ProductInfo_IpCamera& c) {
    // Both family functions call this right after their compatibility call, so where the two write
    // the same field the value here stands. supportAudio is left for the caller: the 490000 tree
    // sets it to false, the wide formats set it per family.
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = a.supportSSL = a.supportRtp = a.supportRtsp = true; a.portType = 1; a.saveEncryptionType = 3;
    a.supportAdmin = a.supportWatch = a.supportRecord = true; a.supportPelvane = a.supportNamvo = true;
    a.supportDdns = false; a.supportOnvif = true; a.supportVnc = false; a.supportPush = 0; a.supportNemlo = 1;
    c.characterSetCaps.characterSet = 1; c.basicInfo.standAlone = true; c.basicInfo.hybrid = false;
    c.deviceCaps.cameraCount = 1; c.deviceCaps.textInCount = 0;
    c.remoteAccessCaps.adminCount = 2; c.remoteAccessCaps.watchCount = 8; c.remoteAccessCaps.recordCount = 1;
    c.remotePtzCaps.advancedPtz = false;
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = false; ad.upgradeType = 2; ad.debugLog = true; ad.setupWithExclusion = true;
    ad.setupWithExcludeVersion = 2; ad.partialSetup = true; ad.partialSetupVersion = 1; ad.logType = 1;
    // deviceInfo is a starting value. blockM runs later and replaces it for the families derived
    // from 490000, while 490000 itself keeps false.
    ad.logSearchFilter = 0; ad.deviceInfo = false; ad.beepControl = 0; ad.uPnPCheckVersion = 1;
    ad.deviceControlVersion = 2; ad.dulvSetupType = 8; ad.setupType = 2;
}

// ---- 490000 and the families derived from it ----

void family490000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d) {
    // The IP mode goes into two records, and both take it from the same descriptor entry. The kind
    // in d[1] adds the installer mode for kind 1; for other kinds the field keeps what the
    // constructor left.
    c.cameraCaps.ipMode = d[0]; c.ipModeCaps.ipMode = d[0];
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    c.remoteWatchCaps.matVersion = 2;
    auto& e = c.encodingPerformanceCaps;
    e.multiViewInfo.multiViewType = 1; e.multiViewInfo.minResolution = R(352, 240); e.multiViewInfo.maxResolution = R(1920, 1080);
    e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1; e.qualityType = 1;
    // The encoding fields are set before this call and the shared rows after it. Keep that order:
    // a field written on both sides ends with whichever write comes last.
    c.applyCompatibleType31(0);
    sharedRows(c);
    auto& a = c.remoteAccessableCaps;
    a.supportAudio = false;
    auto& ad = c.remoteAdminCaps;
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = false; w.interactiveBandwidthControl = false; w.streamCount = 4; w.xframe = false;
    w.transferMultiStream = true; w.tickType = 1; w.interactiveBandwidthControlVersion = 0; w.bandwidthTestType = 1;
    w.supportPivotQ7Setup = 1;
    auto& r = c.remoteRecordCaps;
    r.timeSync = true; r.retransfer = true; r.adaptiveRecording = false; r.remoteRecordVersion = 3;
    r.supportNetworkFailRecordingSchedule = 1;
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = false; c.textInSearchCaps.transactionWise = false;
    c.eventCaps.type = 1;
    // Inserts into the set where the wide-format families assign theirs, so any resolution already
    // there stays beside these five.
    e.resolutionInfo.insert({R(352, 240), R(640, 360), R(704, 480), R(1280, 720), R(1920, 1080)});
    for (int32_t v : {1, 4, 7}) c.videoCodecInfo.codecs.insert(VCodec(v));
    c.remotePtzCaps.extraPtzCommands.push_back(0);
    ad.deviceControlTypes.insert(1);
    ad.addressConfigurationTypes.insert({0, 1});
    w.commandTypes.insert(0);
    r.supportTypes.insert({0, 1, 2, 3, 7});
    c.eventCaps.events.insert({100, 101, 104, 105, 205, 206, 300000});
}

// Block M, with the differences of derived family f (0 for 490000 itself).
void blockM(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d, uint32_t f, bool analytics) {
    // Runs after family490000 and relies on it: the event numbers are added to the ones that
    // function inserted, and deviceInfo overrides its value. Model 490001 passes f = 0 and so
    // skips each of the family-specific lines.
    c.remoteAccessableCaps.supportSearch = true;
    c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1; c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
    c.remoteAccessCaps.searchCount = 1; c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remoteAudioCaps.type = 4;
    c.remoteAdminCaps.eventLog = true;
    if (f != 0) c.remoteAdminCaps.deviceInfo = analytics;
    // Takes OEM, firmware type and descriptor kind as inputs, so for 700000 and 701000 models all
    // three axes of the sweep are handed to this row.
    if (f == 700000)
        Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(c.remoteAdminCaps, int32_t(c.oem), c.firmwareType, d[1],
                                                                     false, true);
    c.remoteWatchCaps.audioSync = true;
    c.remoteWatchCaps.supportRequestKeyFrame = 1;
    // 542000 is absent from this list although it shares the OEM 200 handling with 540000, so its
    // command version is not written here. The image quality version on the next line has a
    // narrower list still.
    if (f == 540000 || f == 630000 || f == 700000) c.remoteWatchCaps.remoteAudioCommandVersion = 1;
    if (f == 630000 || f == 700000) c.remoteWatchCaps.imageQualitySettingVersion = 1;
    auto& s = c.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false; s.audioPlay = true;
    s.virtualChannelMap = 0; s.q7searchVersion = 3;
    auto& cl = c.remoteClipCopyCaps;
    // Clears the lowest bit and keeps the others as they were, so this must stay a mask and not
    // become a plain assignment.
    cl.includeData &= ~1u;
    cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
    cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
    c.recordDbCaps.type = 3;
    audioCodecs(c, {4, 5, 6, 14});
    c.remoteWatchCaps.codecs.insert(2);
    s.events.insert({1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    c.eventCaps.events.insert({1, 2, 3, 4, 200006, 200007, 500000, 500001});
    if (f == 630000) c.eventCaps.events.insert({10, 11, 1250000000, 1250000001});
    if (f == 700000) c.eventCaps.events.insert({1250000000, 1250000001});
    c.cameraCaps.autoIris = d[4];
}

// Splits the model number into its line of ancestors. For 541003, sub is 541000, the odd thousand
// marks it as an analytics model, f becomes 540000, and modelLine receives 540000, 541000, 541003.
// For 540002 it receives 540000, 540002. The order of the pushes matters, parent before child.
void model490000Tree(Q7ProductInfo_IpCamera& c, uint32_t m, const CameraDescriptor& d) {
    family490000(c, d);
    const uint32_t sub = m / 1000 * 1000;  // 490000, 540000, 541000, ...
    // Models of 490000 itself finish here. They push just their own number and never reach the
    // analytics or OEM steps below, which belong to the derived families.
    if (sub == 490000) {
        c.modelLine.push_back(m);
        blockM(c, d, 0, false);
        c.remotePtzCaps.ptzType = 1;
        c.initCommonModelCaps(d, true, false, true);
        return;
    }
    // An odd thousand means analytics: 543002 gives 543, so its family is 542000, while 630001
    // gives 630 and stays in 630000.
    const bool analytics = (sub / 1000) % 2 == 1;
    const uint32_t f = analytics ? sub - 1000 : sub;
    c.modelLine.push_back(f);
    if (analytics) {
        c.modelLine.push_back(f + 1000);
        // The analytics events go in before blockM adds its own. blockM only inserts into both
        // event sets, so these survive it.
        c.vaAnalyzeCaps.deviceCount = 1; c.vaAnalyzeCaps.vaEngineType = 3;
        c.vaAnalyzeCaps.analyzeTypes.insert({4, 5, 6, 7});
        c.remoteSearchCaps.events.insert({102, 800013, 800014, 800016});
        c.eventCaps.events.insert({102, 103, 800013, 800014, 800016, 800017});
    }
    c.modelLine.push_back(m);
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    blockM(c, d, f, analytics);
    // Takes back the audio that blockM has just given, so it has to follow that call; placed
    // before it, blockM would fill the codecs, counts and events in again. f is the family, so the
    // analytics models 541000 and 543000 are covered too.
    if ((f == 540000 || f == 542000) && c.oem == 200) {
        c.audioCodecInfo.codecs.clear();
        c.deviceCaps.audioInCount = 0; c.deviceCaps.audioOutCount = 0;
        c.remoteAccessCaps.audioInCount = 0; c.remoteAccessCaps.audioOutCount = 0;
        c.remoteAudioCaps.type = 0; c.remoteWatchCaps.audioSync = false; c.remoteSearchCaps.audioPlay = false;
        // Of the events inserted so far only these two are withdrawn, from the search set and the
        // event set alike; the alarm and motion of all the other numbers is untouched.
        for (uint32_t e : {500000u, 500001u}) { c.remoteSearchCaps.events.erase(e); c.eventCaps.events.erase(e); }
        if (c.firmwareType == 1) c.eventCaps.events.insert(300011);
    }
    c.remotePtzCaps.ptzType = 1;
    // The flag depends on family and, for 540000, on analytics: 540001 gets true, 541001 gets
    // false, 542001 and 543002 get false, 630001 and 631001 both get true.
    const bool extended = f == 630000 || f == 700000 || (f == 540000 && !analytics);
    c.initCommonModelCaps(d, true, extended, true);
}

// ---- 2220000, 2560000, 2280000, 2180000 and 2910000 ----

void wideFormatFamily(Q7ProductInfo_IpCamera& c, uint32_t f, uint32_t m, const CameraDescriptor& d) {
    // Writes the family's columns before wideFormatModel applies those of the single model. Where
    // a family's models differ, as in 2220000, the column is left out here and filled in there. m
    // is needed just for the last line; everything else depends on f and the descriptor.
    c.cameraCaps.ipMode = d[0]; c.ipModeCaps.ipMode = d[0];
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    if (f != 2560000) c.cameraCaps.deWarpingType = 1;
    c.remoteWatchCaps.matVersion = 2;
    auto& e = c.encodingPerformanceCaps;
    // Each family assigns its whole resolution set, replacing what was there, and does so before
    // its compatibility call further down.
    if (f == 2220000) e.resolutionInfo = {R(640, 256), R(640, 512), R(1280, 1024), R(1920, 1536), R(2560, 1024), R(2560, 2048)};
    if (f == 2560000) e.resolutionInfo = {R(640, 512), R(2560, 2048)};
    if (f == 2280000)
        e.resolutionInfo = {R(736, 736), R(768, 384), R(768, 768), R(1472, 1472), R(2208, 2208), R(2944, 1472), R(2944, 2944)};
    if (f == 2180000)
        e.resolutionInfo = {R(512, 256), R(512, 512), R(736, 368), R(736, 736), R(2048, 1024), R(2048, 2048),
                            R(2208, 2208), R(2944, 1472), R(2944, 2944)};
    if (f == 2910000)
        e.resolutionInfo = {R(880, 440), R(880, 880), R(1760, 1760), R(2640, 2640), R(3520, 1760), R(3520, 3520)};
    e.multiViewInfo.multiViewType = 0; e.multiViewInfo.minResolution = R(0, 0); e.multiViewInfo.maxResolution = R(0, 0);
    e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1; e.qualityType = 1;
    // Each family makes exactly one of these calls; 2280000 and 2180000 share type 50. The shared
    // rows and the table of differences follow, so their assignments take precedence over it.
    if (f == 2220000) c.applyCompatibleType49(0);
    if (f == 2560000) c.applyCompatibleType54(0);
    if (f == 2280000 || f == 2180000) c.applyCompatibleType50(0);
    if (f == 2910000) c.applyCompatibleType68(0);

    sharedRows(c);
    auto& a = c.remoteAccessableCaps;
    auto& ad = c.remoteAdminCaps;
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = false; w.interactiveBandwidthControl = false; w.transferMultiStream = true; w.tickType = 1;
    w.interactiveBandwidthControlVersion = 0; w.bandwidthTestType = 1; w.supportRequestKeyFrame = 1;
    w.imageQualitySettingVersion = 1;
    auto& r = c.remoteRecordCaps;
    r.timeSync = true; r.retransfer = true; r.adaptiveRecording = false; r.remoteRecordVersion = 3;
    r.supportNetworkFailRecordingSchedule = 1;
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = false; c.textInSearchCaps.transactionWise = false;
    c.eventCaps.type = 1;
    for (int32_t v : {1, 4, 7}) c.videoCodecInfo.codecs.insert(VCodec(v));
    ad.deviceControlTypes.insert(1);
    ad.addressConfigurationTypes.insert({0, 1});
    w.commandTypes.insert(0);
    r.supportTypes.insert({0, 1, 2, 3, 7});

    // The table of differences, column by column.
    if (f != 2560000 && f != 2180000) e.supportSensorFrameRate = 1;
    a.supportAudio = f == 2560000;
    // 2220000 is skipped because its four models disagree on audio, alarm and authorities;
    // wideFormatModel writes these columns for them from its small tables.
    if (f != 2220000) {
        a.supportSearch = true;
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1; c.deviceCaps.alarmInCount = 1;
        c.deviceCaps.alarmOutCount = f == 2180000 ? 2 : 1;
        c.remoteAccessCaps.searchCount = 1; c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
        // The two masks differ in one bit, 0x80, which 2910000 has and the other families here
        // lack.
        c.remoteAccessCaps.authorities = f == 2910000 ? 0x31D2 : 0x3152;
        c.remoteAudioCaps.type = 4;
        ad.eventLog = true;
        c.recordDbCaps.type = 3;
        c.cameraCaps.autoIris = d[4];
    }
    if (f == 2910000) {
        c.remotePtzCaps.ptzType = 2;
        c.remotePtzCaps.extraPtzCommands.push_back(0);
        c.remoteSearchCaps.vaMetadataSearchVersion = 1;
        c.remoteSearchCaps.textIndexSearchVersion = 1;
        c.remoteSearchCaps.serverSideLoaderVersion[9] = 0;
        c.eventCaps.bestShotFrameTypes.insert(0);
    }
    // 2180000 is left out: its model sets audioSync for itself later, and the command version is
    // not written for it.
    if (f != 2180000) { w.audioSync = true; w.remoteAudioCommandVersion = 1; }
    // The stream count follows the descriptor kind in these two families: kind 8 gives 4, any
    // other kind gives 6. Of the swept descriptors the last one takes the first branch.
    if (f == 2220000 || f == 2560000) w.streamCount = d[1] == 8 ? 4 : 6;
    if (f == 2280000 || f == 2180000) w.streamCount = 4;
    if (f == 2910000) w.streamCount = 5;
    w.xframe = f == 2910000;
    if (f == 2220000 || f == 2280000) w.codecs.insert({1, 3});
    if (f == 2560000) w.codecs.insert(4);
    if (f == 2180000) w.codecs.insert({2, 4});
    if (f == 2910000) w.codecs.insert(2);
    auto& s = c.remoteSearchCaps;
    auto& cl = c.remoteClipCopyCaps;
    // 2220000 and 2180000 are missing here because wideFormatModel writes the same search and clip
    // copy rows for their models. A change to these values has to be made in all three places.
    if (f == 2560000 || f == 2280000 || f == 2910000) {
        s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false;
        s.audioPlay = true; s.virtualChannelMap = 0; s.q7searchVersion = 3;
        cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
        cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
        cl.includeData &= ~1u;
    }
    // Must come after the mask above, which clears bit 0 and leaves the rest. Starting from 1, the
    // value goes to 0 and then to 8.
    if (f == 2910000) cl.includeData |= 8u;

    if (f == 2910000) audioCodecs(c, {4, 5, 6, 14, 16, 17, 18});
    else if (f != 2220000) audioCodecs(c, {4, 5, 6, 14});
    if (f == 2560000 || f == 2280000) s.events.insert({1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    if (f == 2910000) s.events.insert({1, 2, 100, 102, 205, 206, 500000, 500001, 800010, 800013, 800016});
    auto& ev = c.eventCaps.events;
    // A partial list: the model step adds the rest. 2220004 gets 200006 and 200007 on top of these
    // nine, while 2220001 also gets the alarm and audio numbers.
    if (f == 2220000) ev.insert({100, 101, 104, 105, 205, 206, 300000, 1250000000, 1250000001});
    if (f == 2560000) ev.insert({1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
    if (f == 2280000)
        ev.insert({1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001, 1250000000,
                   1250000001});
    if (f == 2180000) ev.insert({1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
    if (f == 2910000)
        ev.insert({1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 205, 206, 200000, 200006, 200007, 200014, 300000, 500000,
                   500001, 800010, 800011, 800013, 800014, 800016, 800017, 1250000000, 1250000001});

    if (f != 2560000) c.cameraCaps.deWarpingControlType.insert({0, 1});
    auto& va = c.vaAnalyzeCaps;
    // 2910000 has its analysis whatever the descriptor kind. The other families get theirs for
    // every kind except 1, where the analysis fields stay as constructed.
    if (f == 2910000) {
        va.deviceCount = 1; va.cameraShareVersion = 0; va.vaEngineType = 5; va.analyzeTypes.insert({3, 5, 6, 7});
    } else if (d[1] != 1) {
        va.deviceCount = 1; va.analyzeTypes.insert(0); va.cameraShareVersion = 0; va.vaEngineType = 2;
    }
    // Sits after the audio rows, since those assignments would otherwise write the audio columns
    // of 2280002 again.
    if (m == 2280002) c.removeAudioCaps();
}

void wideFormatModel(Q7ProductInfo_IpCamera& c, uint32_t m, const CameraDescriptor& d) {
    auto& dc = c.deviceCaps;
    auto& u = c.remoteAccessCaps;
    auto& s = c.remoteSearchCaps;
    auto& cl = c.remoteClipCopyCaps;
    // Matches the 2220000 family by dropping the last digit. The index i runs from 0 for 2220001
    // to 3 for 2220004, and the tables below hold exactly four entries, so a further model needs a
    // new column in each of them.
    if (m / 10 == 222000) {
        const int i = int(m - 2220001);
        c.remoteAccessableCaps.supportSearch = true; u.searchCount = 1; c.remoteAdminCaps.eventLog = true;
        c.recordDbCaps.type = 3; cl.includeData &= ~1u; c.cameraCaps.autoIris = d[4];
        s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false;
        s.virtualChannelMap = 0; s.q7searchVersion = 3;
        cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
        cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
        // Read the tables by column. 2220002 has i = 1: one audio input, no output, no alarms, ten
        // audio-in users, audio type 1 and authorities 0x3052. The alarm table serves inputs and
        // outputs alike, and bit 0x100 of the authorities is set exactly where it holds 1.
        const uint8_t audioIn[] = {1, 1, 0, 0}, audioOut[] = {1, 0, 0, 0}, alarm[] = {1, 0, 1, 0};
        const uint8_t usersIn[] = {10, 10, 0, 0}, audioType[] = {4, 1, 0, 0};
        const uint32_t authorities[] = {0x3152, 0x3052, 0x3152, 0x3052};
        dc.audioInCount = audioIn[i]; dc.audioOutCount = audioOut[i]; dc.alarmInCount = alarm[i]; dc.alarmOutCount = alarm[i];
        u.audioInCount = usersIn[i]; u.audioOutCount = audioOut[i]; u.authorities = authorities[i];
        c.remoteAudioCaps.type = audioType[i];
        // Undoes what the family step set for all of 2220000, as the last two models have no
        // audio.
        if (i >= 2) { c.remoteWatchCaps.audioSync = false; c.remoteWatchCaps.remoteAudioCommandVersion = 0; }
        s.audioPlay = i < 2;
        if (i < 2) audioCodecs(c, {4, 5, 6, 14});
        // The event lists follow the tables: 1 and 2, and in the event set also 3, 4, 10 and 11,
        // appear for models with alarms; 500000 and 500001 for those with an audio input.
        if (i == 0) { s.events.insert({1, 2, 100, 104, 105, 205, 206, 500000, 500001});
                      c.eventCaps.events.insert({1, 2, 3, 4, 10, 11, 200006, 200007, 500000, 500001}); }
        if (i == 1) { s.events.insert({100, 104, 105, 205, 206, 500000, 500001});
                      c.eventCaps.events.insert({200006, 200007, 500000, 500001}); }
        if (i == 2) { s.events.insert({1, 2, 100, 104, 105, 205, 206});
                      c.eventCaps.events.insert({1, 2, 3, 4, 10, 11, 200006, 200007}); }
        if (i == 3) { s.events.insert({100, 104, 105, 205, 206}); c.eventCaps.events.insert({200006, 200007}); }
    }
    if (m == 2560002) c.removeAudioCaps();
    if (m / 10 == 228000 || m == 2910001) c.cameraCaps.autoIris = d[4];
    if (m == 2280002) c.removeAudioCaps();
    if (m == 2280003) {
        // Keeps the audio input and drops the output, with audio type 1, the same pairing 2220002
        // has in the tables above.
        dc.audioOutCount = 0; u.audioOutCount = 0; c.remoteAudioCaps.type = 1;
        c.removeAlarmIoCaps();
    }
    if (m == 2180001) {
        c.remoteWatchCaps.audioSync = true;
        s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false;
        s.audioPlay = true; s.virtualChannelMap = 0; s.q7searchVersion = 3;
        cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
        cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
        s.events.insert({1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        cl.includeData &= ~1u;
    }
    // Runs last for every wide-format model, after the family and model columns are in place. All
    // three flags are true here, unlike the 490000 tree, where the middle one varies.
    c.initCommonModelCaps(d, true, true, true);
}

Q7ProductInfo_IpCamera transcribe(uint32_t m, uint32_t oem, uint16_t fw, const CameraDescriptor& d) {
    // The threshold separates the two groups: the largest swept model of the 490000 tree is
    // 701001, the smallest wide one 2180001. Wide models round down to their own family, so
    // 2280003 gives 2280000; the others are all constructed as 490000, and model490000Tree records
    // the derived families.
    const bool wide = m > 2000000;
    const uint32_t family = wide ? m / 10000 * 10000 : 490000;
    Q7ProductInfo_IpCamera c(1, family, oem, fw, Q7String(u"case"), d);
    if (wide) {
        c.modelLine.push_back(m);
        wideFormatFamily(c, family, m, d);
        wideFormatModel(c, m, d);
    } else {
        model490000Tree(c, m, d);
    }
    return c;
}

TEST(WideFormatAnd490000TranscriptionTest, TheSecondTranscriptionMatchesOverASweep) {
    Sweep sweep;
    sweep.codes = {490001,  490004,  540001,  540002,  541001,  541003,  542001,  542003,  543002,  630001,  631001,  700001,
                   701001,  2220001, 2220002, 2220003, 2220004, 2560001, 2560002, 2280001, 2280002, 2280003, 2180001, 2910001};
    // The OEMs the rows and the common end test, and one they do not.
    sweep.oems = {0, 200, 411, 620};
    // In the rows written out here firmware type 1 alone makes a difference, together with OEM
    // 200; the type is also handed to the constructor and to the password recovery call.
    sweep.firmwareTypes = {0, 1, 3, 11};
    // Kinds 1, 2 (the factory's) and 8, with and without auto-iris and IP mode.
    sweep.descriptors = {{1, 1, 0, 1, 1}, {0, 2, 0, 0, 0}, {0, 2, 0, 1, 1}, {0, 8, 0, 0, 1}};
    int compared = 0;
    const auto failures = compareTranscription(
        sweep, [](uint32_t m, uint32_t oem, uint16_t fw, const CameraDescriptor& d) { return dumpColumns(transcribe(m, oem, fw, d)); },
        compared);
    // Reports each mismatch without stopping, so one run shows all the differing cases.
    for (const auto& failure : failures) ADD_FAILURE() << failure.where << ": " << failure.what;
    // Guards against a sweep that passes because it compared too little. The product is 24 models
    // by 4 OEMs by 4 firmware types by 4 descriptors, 1536 in all, and has to change with any list
    // above.
    EXPECT_EQ(compared, 24 * 4 * 4 * 4);
}

}  // namespace
}  // namespace Morv
