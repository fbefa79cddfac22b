// A second, independent transcription of the families 210000, 890000, 330000 and 420000: every
// model written out again as plain field assignments on a camera of the category, compared
// column by column with what the catalogue builds, over a sweep of OEMs, firmware types and
// descriptors.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using R = Q7ProductInfoCaps::EncodingPerformanceCaps::ResolutionInfo;
using VCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
using ACodec = Q7ProductInfoCaps::AudioCodecInfo::Codec;

// Linear membership test over a short literal list, and an empty list gives false. family330000
// uses it to pick the OEMs that get failover type 2.
bool in(uint32_t v, std::initializer_list<uint32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// Sets the values shared by 210001 to 210011. It must run before model210000, which overwrites
// some of these fields and erases some of the events inserted here; run the other way round, the
// erased events would come back and the overrides would be lost.
void family210000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d) {
    c.cameraCaps.ipMode = d[0];
    c.ipModeCaps.ipMode = d[0];
    auto& e = c.encodingPerformanceCaps;
    // The value 1 for qualityType holds from 210003 up, since model210000 puts it back to 0 for
    // 210001 and 210002.
    e.encoding = 1; e.resolution = 1; e.quality = 1; e.bitrate = 2; e.ips = 1; e.performance = 1; e.qualityType = 1;
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = a.supportSSL = a.supportRtp = a.supportRtsp = true;
    a.saveEncryptionType = 2;
    a.supportAdmin = a.supportWatch = a.supportSearch = true; a.supportAudio = false; a.supportRecord = true;
    a.supportPelvane = a.supportNamvo = true; a.supportDdns = false; a.supportOnvif = true; a.supportVnc = false;
    c.characterSetCaps.characterSet = 0;
    c.basicInfo.standAlone = true; c.basicInfo.hybrid = false;
    c.videoCodecInfo.codecs.insert(VCodec(1)); c.videoCodecInfo.codecs.insert(VCodec(4));
    c.deviceCaps.cameraCount = 1; c.deviceCaps.textInCount = 0;
    auto& u = c.remoteAccessCaps;
    u.adminCount = 2; u.watchCount = 10; u.searchCount = 1; u.recordCount = 1;
    c.remotePtzCaps.advancedPtz = false;
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = false; ad.upgradeType = 2;
    ad.eventLog = ad.debugLog = ad.setupWithExclusion = ad.partialSetup = true; ad.partialSetupVersion = 1; ad.logSearchFilter = 0;
    ad.deviceControlVersion = 2;
    // The type 1 entry and version 2 above belong together: model210000 clears the set and zeroes
    // the version for 210001 and 210002, so a change to one needs the other.
    ad.deviceControlTypes.insert(1);
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = false; w.audioSync = true; w.interactiveBandwidthControl = false; w.streamCount = 2;
    w.xframe = false; w.transferMultiStream = true; w.tickType = 1; w.interactiveBandwidthControlVersion = 0;
    c.remoteRecordCaps.timeSync = true; c.remoteRecordCaps.retransfer = true; c.remoteRecordCaps.adaptiveRecording = false;
    auto& s = c.remoteSearchCaps;
    s.version = 2; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false; s.audioPlay = true;
    // This is a starting set that the model step trims. From 210003 up, 203 is erased, and the
    // models without audio also lose 500000 and 500001.
    s.events.insert({100, 203, 500000, 500001});
    auto& cl = c.remoteClipCopyCaps;
    // Clears bit 0 and keeps whatever other bits the camera already carries, so 9 would become 8.
    // A plain assignment of 0 would also wipe the other bits and could show up as a differing
    // column.
    cl.includeData &= ~1u;
    s.virtualChannelMap = 0;
    cl.version = 2;
    cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
    cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
    c.remoteArchiveCaps.version = 1;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = false; c.textInSearchCaps.transactionWise = false;
    // Both 203 and 204 are present here for 210001 and 210002; the later models erase the pair.
    // The two 500000 codes stay for models with audio.
    c.eventCaps.events.insert({100, 101, 203, 204, 300000, 200006, 200007, 500000, 500001});
    c.eventCaps.type = 0;
    c.recordDbCaps.type = 2;
    c.sdRecordingCaps.remoteRecFailoverType = 1;
}

// Applies the model's differences on top of family210000, in three groups that each end the
// function: up to 210002, 210003 to 210006, and 210007 upward. The range tests have no upper
// check, so a code above 210011 would be handled as one of the last group.
void model210000(Q7ProductInfo_IpCamera& c, uint32_t m, const CameraDescriptor& d) {
    auto& e = c.encodingPerformanceCaps;
    if (m <= 210002) {
        c.cameraCaps.autoIris = d[4];
        e.resolutionInfo.insert({R(320, 240), R(640, 480)});
        e.multiViewInfo.multiViewType = 0; e.multiViewInfo.minResolution = R(0, 0); e.multiViewInfo.maxResolution = R(0, 0);
        // Overrides the 1 written by family210000, which is why the family step has to come first.
        e.qualityType = 0;
        e.compatibleType = 1; e.compatibleFrom.insert(1); e.compatibleTo.insert({1, 2, 4});
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1;
        c.audioCodecInfo.codecs.insert(ACodec(4)); c.audioCodecInfo.codecs.insert(ACodec(5));
        // Takes back both device control values of the family step. Zeroing the version alone
        // would leave type 1 in the set and the set column would differ.
        c.remoteAdminCaps.deviceControlVersion = 0; c.remoteAdminCaps.deviceControlTypes.clear();
        c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
        c.remoteAudioCaps.type = 4;
        // 210001 and 210002 differ in the alarm values alone: one input and output against none,
        // the alarm events 1 to 4, and the authorities. 13650 is 0x3552 and 13394 is 0x3452, so
        // the two numbers are one bit, 0x100, apart.
        if (m == 210001) {
            c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
            c.remoteAccessCaps.authorities = 13650;
            c.remoteSearchCaps.events.insert({1, 2});
            c.eventCaps.events.insert({1, 2, 3, 4});
        } else {
            c.deviceCaps.alarmInCount = 0; c.deviceCaps.alarmOutCount = 0;
            c.remoteAccessCaps.authorities = 13394;
        }
        return;
    }
    // 210003 to 210011
    c.cameraCaps.autoIris = d[4];
    // The four sizes common to 210003 through 210011; the next line adds 1920 by 1080 from 210007
    // on, so those models end with five.
    e.resolutionInfo.insert({R(352, 240), R(640, 360), R(704, 480), R(1280, 720)});
    if (m >= 210007) e.resolutionInfo.insert(R(1920, 1080));
    c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
    c.remoteAccessCaps.authorities = 13650;
    // Drops the 203 that the family step inserted. With audio the search set ends as 1, 2, 100,
    // 104, 105, 205, 206, 500000 and 500001; withoutAudio later removes the last two.
    c.remoteSearchCaps.events.erase(203);
    c.remoteSearchCaps.events.insert({1, 2, 104, 105, 205, 206});
    // Both 203 and 204 go here, while the search set above held just 203. Erasing a value that is
    // absent from a set does nothing, so the order of these two erasures is free.
    c.eventCaps.events.erase(203); c.eventCaps.events.erase(204);
    c.eventCaps.events.insert({1, 2, 3, 4, 104, 105, 205, 206});
    c.remoteAdminCaps.setupWithExcludeVersion = 2; c.remoteAdminCaps.uPnPCheckVersion = 1;
    c.remoteWatchCaps.commandTypes.insert(0);
    c.remoteWatchCaps.bandwidthTestType = 0;
    // Writes the counts and the audio type but no codecs, because the codec set differs between
    // the two callers: 210003 takes 4 and 5, 210011 takes 4, 5 and 14. Sync and playback need no
    // change, as the family step already turned them on.
    const auto withAudio = [&] {
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1;
        c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
        c.remoteAudioCaps.type = 4;
    };
    // Undoes what family210000 assumed about audio as well as zeroing the counts: sync, playback
    // and the events 500000 and 500001 in both sets. A new audio field set in the family step
    // needs its opposite here, or the silent models would keep it.
    const auto withoutAudio = [&] {
        c.deviceCaps.audioInCount = 0; c.deviceCaps.audioOutCount = 0;
        c.remoteAccessCaps.audioInCount = 0; c.remoteAccessCaps.audioOutCount = 0;
        c.remoteWatchCaps.audioSync = false;
        c.remoteAudioCaps.type = 0;
        c.remoteSearchCaps.audioPlay = false;
        c.remoteSearchCaps.events.erase(500000); c.remoteSearchCaps.events.erase(500001);
        c.eventCaps.events.erase(500000); c.eventCaps.events.erase(500001);
    };
    // The return leaves the lambda, not model210000, so callers can invoke it for any OEM and
    // carry on. It is not called for 210003, which therefore has no push values or event 300011
    // from this function even under OEM 200.
    const auto oem200 = [&] {
        if (c.oem != 200) return;
        c.remoteAccessableCaps.supportPush = 1; c.remoteAccessableCaps.supportNemlo = 1;
        c.eventCaps.events.insert(300011);
    };
    if (m <= 210006) {
        // Stream counts for this group: 210003 has 3 for every OEM and 210006 has 4 for every OEM,
        // while 210004 and 210005 have 4 under OEM 200 and 3 otherwise. So 210004 with OEM 200
        // gives 4, and with OEM 300 gives 3.
        if (m == 210003) c.remoteWatchCaps.streamCount = 3;
        else if (m == 210006) { oem200(); c.remoteWatchCaps.streamCount = 4; }
        else { oem200(); c.remoteWatchCaps.streamCount = c.oem == 200 ? 4 : 3; }
        e.multiViewInfo.multiViewType = 0; e.multiViewInfo.minResolution = R(0, 0); e.multiViewInfo.maxResolution = R(0, 0);
        e.compatibleType = 12; e.compatibleFrom.insert({12, 11}); e.compatibleTo.insert({14, 13, 12});
        // 210003 is the one model of this group with audio, so 210004, 210005 and 210006 take the
        // path that strips the family's audio values.
        if (m == 210003) {
            withAudio();
            c.audioCodecInfo.codecs.insert(ACodec(4)); c.audioCodecInfo.codecs.insert(ACodec(5));
        } else {
            withoutAudio();
        }
        c.remoteWatchCaps.supportPivotQ7Setup = 0;
        // Returning here keeps the values below, such as stream count 4, compatibility type 13 and
        // the setup flag 1, away from 210003 to 210006.
        return;
    }
    // From here on the code is 210007 or higher. The OEM 200 additions apply to the whole group,
    // with no exception like 210003.
    oem200();
    c.remoteWatchCaps.streamCount = 4;
    // The multi-view limit stays at 1280 by 720 although the resolution set of these models goes
    // up to 1920 by 1080.
    e.multiViewInfo.multiViewType = 1; e.multiViewInfo.minResolution = R(352, 240); e.multiViewInfo.maxResolution = R(1280, 720);
    e.compatibleType = 13; e.compatibleFrom.insert({13, 12, 11}); e.compatibleTo.insert({14, 13});
    // 210011 alone keeps audio in this group. Sync and playback are already true from the family
    // step, so the two lines that set them again just spell out the final values.
    if (m == 210011) {
        withAudio();
        c.audioCodecInfo.codecs.insert({ACodec(4), ACodec(14), ACodec(5)});
        c.remoteWatchCaps.audioSync = true;
        c.remoteSearchCaps.audioPlay = true;
    } else {
        withoutAudio();
    }
    // Reached by 210007 to 210011 only, because the earlier groups have returned; OEM 410 on
    // 210005 gets no entry from here.
    if (c.oem == 410 || c.oem == 411) c.eventCaps.externalInfoSupportType.insert(1);
    c.remoteWatchCaps.supportPivotQ7Setup = 1;
}

// Holds the complete values of 890001 to 890003. There is no model step for this family, so the
// three cameras differ in their modelLine entry and otherwise take the same assignments;
// transcribe adds the shared initialisation afterwards.
void family890000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d) {
    c.cameraCaps.ipMode = d[0]; c.ipModeCaps.ipMode = d[0];
    // Written for kind 1 alone. For kinds 2 and 8 the camera keeps the value it was constructed
    // with.
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    c.remoteWatchCaps.matVersion = 2;
    auto& e = c.encodingPerformanceCaps;
    e.resolutionInfo.insert({R(352, 240), R(640, 360), R(704, 480), R(1280, 720), R(1920, 1080)});
    e.multiViewInfo.multiViewType = 1; e.multiViewInfo.minResolution = R(352, 240); e.multiViewInfo.maxResolution = R(1920, 1080);
    e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1; e.qualityType = 1;
    // The compatibility values come from the camera's own helper, so they are not spelled out here
    // as plain fields.
    c.applyCompatibleType32(0);
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = a.supportSSL = a.supportRtp = a.supportRtsp = true;
    a.portType = 1; a.saveEncryptionType = 3;
    a.supportAdmin = a.supportWatch = true; a.supportAudio = false; a.supportRecord = true;
    a.supportPelvane = a.supportNamvo = true; a.supportDdns = false; a.supportOnvif = true; a.supportVnc = false;
    a.supportPush = 0; a.supportNemlo = 1;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = true; c.basicInfo.hybrid = false;
    for (int v : {1, 4, 7}) c.videoCodecInfo.codecs.insert(VCodec(v));
    auto& dc = c.deviceCaps;
    dc.cameraCount = 1; dc.audioInCount = 1; dc.audioOutCount = 1; dc.alarmInCount = 1; dc.alarmOutCount = 1; dc.textInCount = 0;
    c.remoteAccessCaps.adminCount = 2; c.remoteAccessCaps.watchCount = 8; c.remoteAccessCaps.recordCount = 1;
    c.remotePtzCaps.advancedPtz = false;
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = false; ad.upgradeType = 2; ad.debugLog = true; ad.setupWithExclusion = true; ad.setupWithExcludeVersion = 2;
    ad.partialSetup = true; ad.partialSetupVersion = 1; ad.logType = 1; ad.logSearchFilter = 0;
    ad.deviceInfo = false; ad.beepControl = 0; ad.uPnPCheckVersion = 1; ad.deviceControlVersion = 2;
    ad.deviceControlTypes.insert(1);
    ad.dulvSetupType = 8; ad.setupType = 2;
    ad.addressConfigurationTypes.insert({0, 1});
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = false; w.interactiveBandwidthControl = false; w.streamCount = 4; w.xframe = false;
    w.transferMultiStream = true; w.tickType = 1; w.interactiveBandwidthControlVersion = 0; w.bandwidthTestType = 1;
    w.commandTypes.insert(0);
    w.supportPivotQ7Setup = 1;
    w.codecs.insert(2);
    w.supportRequestKeyFrame = 1;
    // OEM 520 is the single exception and gets 0. This is why 520 is in the list of OEMs the test
    // sweeps.
    w.imageQualitySettingVersion = c.oem == 520 ? 0 : 1;
    auto& r = c.remoteRecordCaps;
    r.timeSync = true; r.retransfer = true; r.adaptiveRecording = false; r.remoteRecordVersion = 3;
    r.supportTypes.insert({0, 1, 2, 3, 7});
    r.supportNetworkFailRecordingSchedule = 1;
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = false; c.textInSearchCaps.transactionWise = false;
    c.eventCaps.events.insert({100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 200006, 200007, 1, 2, 3, 4, 10, 11,
                               1250000000, 1250000001});
    // This family ties just the event 300011 to OEM 200; supportPush stays 0 and supportNemlo
    // stays 1 for all OEMs, unlike the oem200 step of 210003's neighbours.
    if (c.oem == 200) c.eventCaps.events.insert(300011);
    c.eventCaps.type = 1;
    c.cameraCaps.autoIris = d[4];
    a.supportSearch = true;
    for (int v : {4, 14, 5, 6}) c.audioCodecInfo.codecs.insert(ACodec(v));
    c.remoteAccessCaps.searchCount = 1; c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
    // The same number as the 13650 used for the 210000 models, written in hexadecimal.
    c.remoteAccessCaps.authorities = 0x3552;
    c.remoteAudioCaps.type = 4;
    ad.eventLog = true;
    w.audioSync = true; w.remoteAudioCommandVersion = 1;
    auto& s = c.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.virtualChannelMap = 0; s.q7searchVersion = 3;
    s.externalFandor = false; s.audioPlay = true;
    s.events.insert({1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    auto& cl = c.remoteClipCopyCaps;
    cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
    cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
    cl.includeData &= ~1u;
    c.recordDbCaps.type = 3;
}

// Base values for 330001 to 330003 and also for 420001 to 420004, which are built on this family.
// A change here reaches both groups unless subFamily420000 or model420000 overwrites it.
void family330000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d) {
    c.cameraCaps.ipMode = d[0]; c.ipModeCaps.ipMode = d[0];
    auto& e = c.encodingPerformanceCaps;
    e.resolutionInfo.insert({R(352, 240), R(640, 360), R(704, 480), R(1280, 720), R(1920, 1080)});
    e.multiViewInfo.multiViewType = 1; e.multiViewInfo.minResolution = R(352, 240); e.multiViewInfo.maxResolution = R(1920, 1080);
    e.performance = 2; e.qualityType = 1; e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2;
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = a.supportSSL = a.supportRtp = a.supportRtsp = true;
    a.saveEncryptionType = 2;
    a.supportAdmin = a.supportWatch = a.supportSearch = true; a.supportAudio = false; a.supportRecord = true;
    a.supportPelvane = a.supportNamvo = true; a.supportDdns = false; a.supportOnvif = true; a.supportVnc = false;
    a.supportPush = 0; a.supportNemlo = 0;
    c.characterSetCaps.characterSet = 0;
    c.basicInfo.standAlone = true; c.basicInfo.hybrid = false;
    c.videoCodecInfo.codecs.insert(VCodec(1)); c.videoCodecInfo.codecs.insert(VCodec(4));
    // 420004 has no audio and clears this set again in model420000; the other codes keep the three
    // entries.
    for (int v : {14, 5, 6}) c.audioCodecInfo.codecs.insert(ACodec(v));
    auto& dc = c.deviceCaps;
    dc.cameraCount = 1; dc.audioInCount = 1; dc.audioOutCount = 1; dc.alarmInCount = 1; dc.alarmOutCount = 1; dc.textInCount = 0;
    auto& u = c.remoteAccessCaps;
    u.adminCount = 2; u.watchCount = 10; u.searchCount = 1; u.recordCount = 1; u.audioInCount = 10; u.audioOutCount = 1;
    c.remoteAudioCaps.type = 4;
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = false; ad.upgradeType = 2; ad.eventLog = true; ad.debugLog = true; ad.setupWithExclusion = true;
    ad.setupWithExcludeVersion = 2;
    ad.partialSetup = true; ad.partialSetupVersion = 1; ad.logSearchFilter = 0;
    ad.remoteResetTypes.clear();
    ad.deviceInfo = false; ad.beepControl = 0; ad.uPnPCheckVersion = 1; ad.deviceControlVersion = 2; ad.dulvSetupType = 5;
    ad.dulvSetupTypeDefault = 5;
    ad.deviceControlTypes.insert(1);
    auto& w = c.remoteWatchCaps;
    w.streamCount = 4; w.xframe = false; w.motionDrawing = false; w.audioSync = true; w.interactiveBandwidthControl = false;
    w.transferMultiStream = true; w.tickType = 1; w.interactiveBandwidthControlVersion = 0;
    w.commandTypes.insert(0);
    c.remoteRecordCaps.timeSync = true; c.remoteRecordCaps.retransfer = true; c.remoteRecordCaps.adaptiveRecording = false;
    auto& s = c.remoteSearchCaps;
    s.version = 2; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false; s.audioPlay = true;
    // subFamily420000 empties this set. 420002 to 420004 then insert the same seven codes again,
    // while 420001 stays empty.
    s.events.insert({1, 2, 100, 205, 206, 400, 401});
    c.remoteClipCopyCaps.includeData &= ~1u;
    s.snapshotSearch = 0; s.virtualChannelMap = 0;
    auto& cl = c.remoteClipCopyCaps;
    cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
    cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false;
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = false; c.textInSearchCaps.transactionWise = false;
    c.eventCaps.events.insert({1, 2, 3, 4, 100, 101, 205, 206, 300000, 200006, 200007, 400, 401});
    c.eventCaps.type = 0;
    c.recordDbCaps.type = 2;
    // Both conditions must hold: descriptor entry 1 equal to 1 and an OEM from the list. Kind 1
    // with OEM 110 gives 2, kind 1 with OEM 200 gives 0, and kind 8 with OEM 110 gives 0. 420001
    // later resets it to 0.
    c.sdRecordingCaps.remoteRecFailoverType = (d[1] == 1 && in(c.oem, {110, 300, 410, 411})) ? 2 : 0;
}

// Middle step for the 420000 codes, run after family330000 and before model420000. It removes the
// search-related events so that a model with search has to add them back.
void subFamily420000(Q7ProductInfo_IpCamera& c) {
    c.remotePtzCaps.advancedPtz = false;
    // Appends to a list, so running this step twice on one camera would leave two entries.
    c.remotePtzCaps.extraPtzCommands.push_back(0);
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = false; w.interactiveBandwidthControl = false; w.streamCount = 4; w.xframe = false;
    w.transferMultiStream = true; w.tickType = 1; w.interactiveBandwidthControlVersion = 0;
    w.commandTypes.insert(0);
    c.remoteSearchCaps.events.clear();
    // The model step restores these two codes for 420002 to 420004. If this ran after it, those
    // models would lose them.
    c.eventCaps.events.erase(200006); c.eventCaps.events.erase(200007);
}

// Last step for 420001 to 420004. 420001 has no search and returns early with the search,
// clip-copy and database values zeroed; the other three share one path on which 420004 is the
// model without audio.
void model420000(Q7ProductInfo_IpCamera& c, uint32_t m, const CameraDescriptor& d) {
    c.cameraCaps.autoIris = d[4];
    c.applyCompatibleType21(0);
    c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
    c.remoteAdminCaps.uPnPCheckVersion = 1;
    c.remotePtzCaps.ptzType = 1;
    auto& s = c.remoteSearchCaps;
    auto& cl = c.remoteClipCopyCaps;
    if (m == 420001) {
        cl.includeData &= ~1u;
        c.remoteAccessableCaps.supportSearch = false;
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1;
        c.remoteAccessCaps.searchCount = 0; c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
        // Compared with the 0x35D2 of the searching models, this lacks the bits 0x3000; the
        // remaining bits are equal.
        c.remoteAccessCaps.authorities = 0x5D2;
        c.remoteAdminCaps.eventLog = false;
        c.remoteWatchCaps.audioSync = true;
        c.remoteAudioCaps.type = 4;
        // Everything family330000 set for search has to be taken back field by field, since that
        // step has already filled it in for every 420000 code.
        s.version = 0; s.tickType = 0; s.recInfoType = 0; s.archiveFandor = false; s.externalFandor = false; s.audioPlay = false;
        s.virtualChannelMap = 0;
        cl.version = 0;
        cl.savePassword = cl.encryptPassword = cl.availableChannels = cl.includeTextIn = false;
        cl.excludePlayer = cl.existPlayer = cl.partialClip = cl.assignOffset = false;
        c.recordDbCaps.type = 0;
        // Overrides the 2 that family330000 may have chosen from the kind and the OEM.
        c.sdRecordingCaps.remoteRecFailoverType = 0;
        return;
    }
    c.remoteAccessableCaps.supportSearch = true;
    c.remoteAccessCaps.searchCount = 1;
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remoteAdminCaps.eventLog = true;
    s.version = 2; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = false; s.externalFandor = false;
    s.audioPlay = m != 420004; s.virtualChannelMap = 0;
    s.events.insert({100, 1, 2, 205, 206, 400, 401});
    cl.version = 2; cl.savePassword = cl.encryptPassword = cl.availableChannels = true; cl.includeTextIn = false;
    // Assigns 0 to includeData, where 420001 and the family step clear bit 0 and keep the rest.
    cl.excludePlayer = false; cl.existPlayer = true; cl.partialClip = false; cl.assignOffset = false; cl.includeData = 0;
    c.eventCaps.events.insert({200006, 200007});
    const bool audio = m != 420004;
    if (!audio) c.audioCodecInfo.codecs.clear();
    // The flag converts to a count of 1 or 0, so 420004 gets no inputs or outputs and the others
    // get one of each.
    c.deviceCaps.audioInCount = audio; c.deviceCaps.audioOutCount = audio;
    c.remoteAccessCaps.audioInCount = audio ? 10 : 0; c.remoteAccessCaps.audioOutCount = audio;
    c.remoteWatchCaps.audioSync = audio;
    c.remoteAudioCaps.type = audio ? 4 : 0;
}

// The camera the second transcription builds for a model code.
Q7ProductInfo_IpCamera transcribe(uint32_t m, uint32_t oem, uint16_t fw, const CameraDescriptor& d) {
    // Integer division drops the last four digits: 210011 / 10000 is 21, giving 210000. The 420000
    // codes are sent to 330000 instead, because their cameras are built on that family.
    const uint32_t family = m >= 420000 && m < 430000 ? 330000 : m / 10000 * 10000;
    Q7ProductInfo_IpCamera c(1, family, oem, fw, Q7String(u"case"), d);
    // The intermediate entry goes in before the model code, so 420003 appends 420000 and then
    // 420003, while 330002 appends itself alone.
    if (family == 330000 && m > 420000) c.modelLine.push_back(420000);
    c.modelLine.push_back(m);
    // There is no default case: a code from another family would come back as the bare constructed
    // camera, so a new family needs its own case here.
    switch (family) {
    case 210000:
        family210000(c, d);
        model210000(c, m, d);
        break;
    case 890000:
        family890000(c, d);
        c.initCommonModelCaps(d, true, true, true);
        break;
    case 330000:
        family330000(c, d);
        if (m > 420000) {
            // General to specific: the family values, then the 420000 step that removes events,
            // then the model that adds some back.
            subFamily420000(c);
            model420000(c, m, d);
        } else {
            // 330001 is the model with advanced PTZ and its authorities carry one more bit, 0x80,
            // than the 0x3552 of 330002 and 330003.
            c.remoteAccessCaps.authorities = m == 330001 ? 0x35D2 : 0x3552;
            c.remotePtzCaps.advancedPtz = m == 330001;
            c.remotePtzCaps.extraPtzCommands.clear();
            c.applyCompatibleType21(0);
        }
        break;
    }
    return c;
}

TEST(Family210000TranscriptionTest, TheSecondTranscriptionMatchesOverASweep) {
    // Eleven, three, three and four codes, 21 in all. Adding one means raising the first factor of
    // the count checked at the end.
    const uint32_t codes[] = {210001, 210002, 210003, 210004, 210005, 210006, 210007, 210008, 210009, 210010, 210011,
                              890001, 890002, 890003, 330001, 330002, 330003, 420001, 420002, 420003, 420004};
    // The OEMs the rows test, and one they do not.
    const uint32_t oems[] = {0, 110, 200, 300, 410, 411, 520};
    // transcribe passes the firmware type to the constructor and tests it nowhere else, so a
    // catalogue row that depended on type 3 would appear as a difference.
    const uint16_t firmwareTypes[] = {0, 3};
    // Kinds 1, 2 (the factory's) and 8, with and without the network alarm input and auto-iris.
    const CameraDescriptor descriptors[] = {{1, 1, 0, 1, 1}, {0, 2, 0, 0, 0}, {0, 2, 0, 1, 1}, {0, 8, 0, 0, 1}};
    int compared = 0;
    // ADD_FAILURE does not stop the test, so one run lists every mismatching case with its
    // columns.
    for (const auto& m : compareTranscription(codes, oems, firmwareTypes, descriptors, transcribe, compared))
        ADD_FAILURE() << m.where << ": " << ::testing::PrintToString(m.columns);
    // Without this count a sweep that compared nothing would pass. The product is 1176 cases.
    EXPECT_EQ(compared, 21 * 7 * 2 * 4);
}

}  // namespace
}  // namespace Morv
