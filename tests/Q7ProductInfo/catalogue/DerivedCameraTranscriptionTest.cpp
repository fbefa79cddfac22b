// A second, independent transcription of the families 920000, 880000, 393000 and of the four
// families 681000, 820000, 821000 and 680000: every model written out again as plain field
// assignments on a camera of the category, compared column by column with what the catalogue
// builds, over a sweep of OEMs, firmware types and descriptors.
#include <gtest/gtest.h>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using VCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
using ACodec = Q7ProductInfoCaps::AudioCodecInfo::Codec;
using Camera = Q7ProductInfo_IpCamera;

void videoCodecs(Camera& c, std::initializer_list<int> ids) {
    // The codecs are given as enumerator values and cast, which keeps the rows plain numbers.
    // Insert adds to what the camera's constructor already put in the set and does not replace it.
    for (int v : ids) c.videoCodecInfo.codecs.insert(VCodec(v));
}
void audioCodecs(Camera& c, std::initializer_list<int> ids) {
    for (int v : ids) c.audioCodecInfo.codecs.insert(ACodec(v));
}

// The 1080p encoder of 920000 and 880000, with compatibility type 32.
void encoder1080p(Camera& c) {
    auto& e = c.encodingPerformanceCaps;
    e.resolutionInfo.insert({{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    e.multiViewInfo.multiViewType = 1;
    e.multiViewInfo.minResolution = {352, 240};
    e.multiViewInfo.maxResolution = {1920, 1080};
    e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1; e.qualityType = 1;
    // The compatibility values are set by the camera's own method and not written out here. The 0
    // is passed on by every caller in these rows.
    c.applyCompatibleType32(0);
}

void recordRows(Q7ProductInfoCaps::RemoteRecordCaps& r) {
    r.timeSync = 1; r.retransfer = 1; r.adaptiveRecording = 0; r.remoteRecordVersion = 3;
    // The last field is why the four 681000 families do not call this helper: they write the same
    // other rows but leave the schedule support as the constructor set it.
    r.supportTypes.insert({0, 1, 2, 3, 7}); r.supportNetworkFailRecordingSchedule = 1;
}

// Access, character set, stand-alone, video codecs, one camera, users and no advanced PTZ: the
// rows 920000 and the four 681000 families write alike.
void lineRows(Camera& c, uint8_t watchCount) {
    // Search support, authorities and the search and audio counts are left out on purpose, because
    // the families differ in them: 920000 switches search on after this call, the 681000 line
    // switches it off. A caller has to write those itself.
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = 1; a.supportSSL = 1; a.supportRtp = 1; a.supportRtsp = 1; a.portType = 1;
    a.saveEncryptionType = 3; a.supportAdmin = 1; a.supportWatch = 1; a.supportAudio = 0; a.supportRecord = 1;
    a.supportPelvane = 1; a.supportNamvo = 1; a.supportDdns = 0; a.supportOnvif = 1; a.supportVnc = 0;
    a.supportPush = 0; a.supportNemlo = 1;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = 1; c.basicInfo.hybrid = 0;
    videoCodecs(c, {1, 4, 7});
    c.deviceCaps.cameraCount = 1; c.deviceCaps.textInCount = 0;
    // The watch count is the one value here that differs between callers: 8 for 920000 and 13 for
    // the four 681000 families.
    c.remoteAccessCaps.adminCount = 2; c.remoteAccessCaps.watchCount = watchCount; c.remoteAccessCaps.recordCount = 1;
    c.remotePtzCaps.advancedPtz = 0;
}

// The setup, control and watch rows 920000 and 880000 write alike.
void adminAndWatchRows(Camera& c) {
    // Panic recording, upgrade type, debug log, event log and setupWithExclusion are not written
    // here; both callers set them next to this call. No field is written in both places, so the
    // order of the two does not matter.
    auto& ad = c.remoteAdminCaps;
    ad.setupWithExcludeVersion = 2; ad.partialSetup = 1; ad.partialSetupVersion = 1; ad.logType = 1;
    ad.logSearchFilter = 0; ad.deviceInfo = 0; ad.beepControl = 0; ad.uPnPCheckVersion = 1;
    ad.deviceControlVersion = 2; ad.deviceControlTypes.insert(1); ad.dulvSetupType = 8; ad.setupType = 2;
    ad.addressConfigurationTypes.insert({0, 1});
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = 0; w.interactiveBandwidthControl = 0; w.streamCount = 4; w.xframe = 0;
    w.transferMultiStream = 1; w.tickType = 1; w.interactiveBandwidthControlVersion = 0; w.bandwidthTestType = 1;
    w.commandTypes.insert(0); w.supportPivotQ7Setup = 1; w.codecs.insert(2); w.supportRequestKeyFrame = 1;
}

// ---- 920000 ----

void family920000(Camera& c, uint32_t oem, const CameraDescriptor& d) {
    c.cameraCaps.ipMode = d[0];
    // The mode is held twice, in the camera's caps and in the IP mode caps, and both copies are
    // filled from position 0 of the descriptor. The column comparison would show one that was
    // forgotten.
    c.ipModeCaps.ipMode = d[0];
    // Only kind 1 sets installer mode; for other kinds the constructor's value stays.
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    c.remoteWatchCaps.matVersion = 2;
    encoder1080p(c);
    lineRows(c, 8);
    auto& a = c.remoteAccessableCaps;
    // This is a sequence and not a set: a second call would add a second 0 and show up as a
    // difference.
    c.remotePtzCaps.extraPtzCommands.push_back(0);
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = 0; ad.upgradeType = 2; ad.debugLog = 1; ad.setupWithExclusion = 1;
    adminAndWatchRows(c);
    auto& w = c.remoteWatchCaps;
    w.imageQualitySettingVersion = 1;
    recordRows(c.remoteRecordCaps);
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = 0; c.textInSearchCaps.transactionWise = 0;
    auto& ev = c.eventCaps.events;
    ev.insert({100, 101, 104, 105, 205, 206, 300000});
    // OEM 200 is the variant without audio. It misses these two events here, 10 and 11 below, the
    // audio codecs and counts, the audio playback flag and the same two events in the search rows.
    if (oem != 200) ev.insert({500000, 500001});
    ev.insert({200006, 200007, 1, 2, 3, 4});
    if (oem != 200) {
        ev.insert({10, 11});
        c.eventCaps.type = 1; c.cameraCaps.autoIris = d[4]; a.supportSearch = 1;
        audioCodecs(c, {4, 14, 5, 6});
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1;
        c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
        c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
        c.remoteAudioCaps.type = 4;
        w.audioSync = 1; w.remoteAudioCommandVersion = 1;
    } else {
        // The rows shared with the branch above are repeated so that each OEM variant can be read
        // in one piece. What this branch adds is event 300011; what it leaves out keeps the
        // constructor's values.
        ev.insert(300011);
        c.eventCaps.type = 1; c.cameraCaps.autoIris = d[4]; a.supportSearch = 1;
        c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
    }
    ad.eventLog = 1;
    c.remoteAccessCaps.authorities = 13778; c.remoteAccessCaps.searchCount = 1;
    auto& s = c.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = 0; s.q7searchVersion = 3; s.externalFandor = 0;
    if (oem != 200) s.audioPlay = 1;
    s.virtualChannelMap = 0;
    s.events.insert({1, 2, 100, 104, 105, 205, 206});
    if (oem != 200) s.events.insert({500000, 500001});
    auto& cl = c.remoteClipCopyCaps;
    cl.version = 2; cl.savePassword = 1; cl.encryptPassword = 1; cl.availableChannels = 1; cl.includeTextIn = 0;
    // The mask clears bit 0 of includeData and keeps the others, so a value of 3 would become 2.
    // An assignment would lose whatever the camera had set in the remaining bits.
    cl.excludePlayer = 0; cl.existPlayer = 1; cl.partialClip = 0; cl.assignOffset = 0; cl.includeData &= ~0x1u;
    c.recordDbCaps.type = 3;
    // Both models.
    c.remotePtzCaps.ptzType = 1;
    // Must stay the last step: the common end adjusts the finished camera, and rows written after
    // it would undo its changes.
    c.initCommonModelCaps(d, true, true, true);
}

// ---- 880000 ----

void family880000(Camera& c, uint32_t oem, const CameraDescriptor& d) {
    c.cameraCaps.ipMode = d[0];
    c.ipModeCaps.ipMode = d[0];
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    c.remoteWatchCaps.matVersion = 2;
    c.cameraCaps.autoIris = d[4];
    encoder1080p(c);
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = 1; a.supportSSL = 1; a.supportRtp = 1; a.supportRtsp = 1; a.portType = 1;
    a.saveEncryptionType = 3; a.supportAdmin = 1; a.supportWatch = 1; a.supportAudio = 0; a.supportRecord = 1;
    a.supportPelvane = 1; a.supportNamvo = 1; a.supportSearch = 1; a.supportDdns = 0; a.supportOnvif = 1;
    a.supportVnc = 0; a.supportPush = 0; a.supportNemlo = 1;
    // 13650 is 13778, the value of 920000, less 128.
    c.remoteAccessCaps.authorities = 13650;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = 1; c.basicInfo.hybrid = 0;
    videoCodecs(c, {1, 4, 7});
    auto& dv = c.deviceCaps;
    dv.cameraCount = 1; dv.audioInCount = 1; dv.alarmInCount = 1; dv.alarmOutCount = 1; dv.textInCount = 0;
    dv.audioOutCount = 1;
    // The descriptor is used as a yes or no here: 2 in position 3 would still give one input, not
    // two. The same test guards the search events and the event rows further down, so the four
    // places have to change together.
    if (d[3] != 0) dv.networkDeviceInfo.alarmInCount = 1;
    auto& u = c.remoteAccessCaps;
    u.adminCount = 2; u.watchCount = 8; u.searchCount = 1; u.recordCount = 1; u.audioInCount = 10; u.audioOutCount = 1;
    c.remoteAudioCaps.type = 4;
    c.remotePtzCaps.advancedPtz = 0;
    auto& ad = c.remoteAdminCaps;
    ad.eventLog = 1; ad.debugLog = 1; ad.remotePanicRecording = 0; ad.upgradeType = 2; ad.setupWithExclusion = 1;
    adminAndWatchRows(c);
    auto& w = c.remoteWatchCaps;
    // OEM 520 alone gets version 0, every other OEM gets 1. The sweep includes 520 for this row.
    w.imageQualitySettingVersion = oem == 520 ? 0 : 1;
    w.audioSync = 1; w.remoteAudioCommandVersion = 1;
    recordRows(c.remoteRecordCaps);
    auto& s = c.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = 0; s.virtualChannelMap = 0;
    s.q7searchVersion = 3; s.externalFandor = 0; s.audioPlay = 1;
    s.events.insert({100, 104, 105, 205, 206, 500000, 500001, 1, 2});
    if (d[3] != 0) s.events.insert({1000001, 1000000});
    auto& cl = c.remoteClipCopyCaps;
    cl.version = 2; cl.savePassword = 1; cl.encryptPassword = 1; cl.availableChannels = 1; cl.includeTextIn = 0;
    cl.excludePlayer = 0; cl.existPlayer = 1; cl.partialClip = 0; cl.assignOffset = 0; cl.includeData &= ~0x1u;
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = 0; c.textInSearchCaps.transactionWise = 0;
    c.eventCaps.events.insert({100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 200006, 200007, 1, 2, 3, 4, 10,
                               11, 1250000000, 1250000001});
    // Unlike 920000, this family keeps audio for OEM 200; the event is added to the full list and
    // nothing is taken away.
    if (oem == 200) c.eventCaps.events.insert(300011);
    if (d[3] != 0) {
        c.eventCaps.events.insert({1000000, 1000001});
        c.eventCaps.networkEventSupportType.insert(3);
        c.eventCaps.externalInfoSupportType.insert(1);
    }
    c.eventCaps.type = 1;
    c.recordDbCaps.type = 3;
    audioCodecs(c, {4, 14, 5, 6});
    c.initCommonModelCaps(d, true, true, true);
}

// ---- 393000 ----

void family393000(Camera& c, uint32_t model, uint32_t oem, const CameraDescriptor& d) {
    c.ipModeCaps.ipMode = d[0];
    if (d[1] == 1) c.ipModeCaps.installerMode = 1;
    c.cameraCaps.autoIris = d[4]; c.cameraCaps.ipMode = d[0]; c.cameraCaps.deWarpingType = 1;
    auto& e = c.encodingPerformanceCaps;
    e.resolutionInfo.insert({{512, 512}, {1024, 1024}, {1536, 1536}, {1024, 512}, {2048, 1024}, {2048, 2048},
                             {2560, 2048}, {1280, 1024}, {640, 512}});
    // Multi-view is written as off, with both limits at 0x0, so that values left by the
    // constructor cannot remain.
    e.multiViewInfo.multiViewType = 0;
    e.multiViewInfo.minResolution = {0, 0};
    e.multiViewInfo.maxResolution = {0, 0};
    e.encoding = 1; e.resolution = 1; e.quality = 1; e.bitrate = 1; e.ips = 1; e.performance = 1; e.qualityType = 1;
    // Type 41 is written out by hand, compatible only with itself in both directions unless the
    // constructor had already put something in the sets, since these are inserts.
    e.compatibleType = 41; e.compatibleFrom.insert(41); e.compatibleTo.insert(41);
    auto& a = c.remoteAccessableCaps;
    a.encryptPassword = 1; a.supportSSL = 1; a.supportRtp = 1; a.supportRtsp = 1; a.portType = 1;
    a.saveEncryptionType = 3; a.supportAdmin = 1; a.supportWatch = 1; a.supportSearch = 1; a.supportAudio = 0;
    a.supportPelvane = 1; a.supportNamvo = 1; a.supportDdns = 0; a.supportOnvif = 1; a.supportVnc = 0;
    a.supportPush = 0; a.supportNemlo = 1;
    // The flag and the record count always move together: OEMs 220 and 620 get false and 0, all
    // others true and 1. The sweep covers 620; 220 takes the same path.
    const bool noRecording = oem == 220 || oem == 620;
    a.supportRecord = !noRecording;
    c.remoteAccessCaps.recordCount = noRecording ? 0 : 1;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = 1; c.basicInfo.hybrid = 0;
    videoCodecs(c, {1, 4});
    c.deviceCaps.cameraCount = 1; c.deviceCaps.textInCount = 0; c.deviceCaps.vaCount = 0;
    auto& u = c.remoteAccessCaps;
    u.adminCount = 2; u.watchCount = 8; u.searchCount = 1; u.audioInCount = 10; u.audioOutCount = 1;
    c.remotePtzCaps.advancedPtz = 0;
    // The setup and watch rows are written out because adminAndWatchRows does not fit: it would
    // give four streams where this family has six, add codec 2 and switch on the pivot setup.
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = 0; ad.upgradeType = 2; ad.eventLog = 1; ad.debugLog = 1; ad.setupWithExclusion = 1;
    ad.setupWithExcludeVersion = 2; ad.partialSetup = 1; ad.partialSetupVersion = 1; ad.logType = 1;
    ad.logSearchFilter = 0; ad.deviceInfo = 0; ad.beepControl = 0; ad.uPnPCheckVersion = 1;
    ad.deviceControlVersion = 2; ad.deviceControlTypes.insert(1); ad.dulvSetupType = 8; ad.setupType = 2;
    ad.dynamicValidValueProtocol = 1; ad.addressConfigurationTypes.insert({0, 1});
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = 0; w.interactiveBandwidthControl = 0; w.streamCount = 6; w.xframe = 0;
    w.transferMultiStream = 1; w.tickType = 1; w.interactiveBandwidthControlVersion = 0; w.commandTypes.insert(0);
    w.bandwidthTestType = 1; w.codecs.insert({3, 1}); w.supportRequestKeyFrame = 1;
    recordRows(c.remoteRecordCaps);
    auto& s = c.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = 0; s.virtualChannelMap = 0;
    s.q7searchVersion = 3; s.externalFandor = 0;
    auto& cl = c.remoteClipCopyCaps;
    cl.includeData &= ~0x1u;
    cl.version = 2; cl.savePassword = 1; cl.encryptPassword = 1; cl.availableChannels = 1; cl.includeTextIn = 0;
    cl.excludePlayer = 0; cl.existPlayer = 1; cl.partialClip = 0; cl.assignOffset = 0;
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = 0; c.textInSearchCaps.transactionWise = 0;
    c.cameraCaps.deWarpingControlType.insert({0, 1});
    c.recordDbCaps.type = 3;
    // A kind 1 camera gets no analytics device, kinds 2 and 8 get one with engine type 2. The
    // common end at the bottom may still remove it again, which is why this has to be written
    // before that call.
    if (d[1] != 1) {
        c.vaAnalyzeCaps.deviceCount = 1; c.vaAnalyzeCaps.analyzeTypes.insert(0);
        c.vaAnalyzeCaps.cameraShareVersion = 0; c.vaAnalyzeCaps.vaEngineType = 2;
    }
    // 393005 is the one model without audio and alarms. Its zeros are written explicitly in the
    // other branch, so the result does not depend on what the constructor left. Its authorities,
    // 13522, are the 13778 of the other models less 256.
    if (model != 393005) {
        audioCodecs(c, {4, 14, 5});
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1;
        c.deviceCaps.alarmInCount = 1; c.deviceCaps.alarmOutCount = 1;
        u.authorities = 13778;
        c.remoteAudioCaps.type = 4;
        w.audioSync = 1;
        s.audioPlay = 1;
        s.events.insert({1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        c.eventCaps.events.insert({100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 1, 2, 3, 4, 200006, 200007});
    } else {
        audioCodecs(c, {0});
        c.deviceCaps.audioInCount = 0; c.deviceCaps.audioOutCount = 0;
        c.deviceCaps.alarmInCount = 0; c.deviceCaps.alarmOutCount = 0;
        u.authorities = 13522;
        c.remoteAudioCaps.type = 0;
        w.audioSync = 0;
        s.audioPlay = 0;
        s.events.insert({100, 104, 105, 205, 206});
        c.eventCaps.events.insert({100, 101, 104, 105, 205, 206, 300000, 200006, 200007});
    }
    c.eventCaps.type = 1;
    // The second flag is false here where 920000 and 880000 pass true.
    c.initCommonModelCaps(d, true, false, true);
}

// ---- 681000, 820000, 821000 and 680000 ----

void family681000Line(Camera& c, uint32_t family, uint32_t oem, uint16_t fw, const CameraDescriptor& d) {
    // At most one of the three is true. When none is, the family is 680000, so the last branch of
    // each choice below stands for it.
    const bool is681 = family == 681000, is820 = family == 820000, is821 = family == 821000;
    c.cameraCaps.ipMode = d[0];
    c.ipModeCaps.ipMode = d[0];
    auto& e = c.encodingPerformanceCaps;
    // This family line starts from an empty set, so the resolutions below are the complete list
    // and nothing from the constructor is mixed in. The other families only insert.
    e.resolutionInfo.clear();
    if (is681) e.resolutionInfo.insert({{640, 480}, {1600, 1200}, {2592, 1944}});
    else if (is820 || is821) e.resolutionInfo.insert({{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    else e.resolutionInfo.insert({{320, 240}, {640, 480}, {1600, 1200}, {2592, 1944}});
    e.multiViewInfo.multiViewType = 1;
    // The limits are the smallest and largest entry of the list chosen above: 681000 runs from
    // 640x480 to 2592x1944, 820000 and 821000 from 352x240 to 1920x1080, and 680000 from 320x240
    // to 2592x1944.
    e.multiViewInfo.minResolution = is681 ? Camera::Caps::ResolutionInfo{640, 480}
                                   : (is820 || is821) ? Camera::Caps::ResolutionInfo{352, 240}
                                                      : Camera::Caps::ResolutionInfo{320, 240};
    e.multiViewInfo.maxResolution = (is820 || is821) ? Camera::Caps::ResolutionInfo{1920, 1080}
                                                     : Camera::Caps::ResolutionInfo{2592, 1944};
    if (is681) c.applyCompatibleType38(0);
    else if (is820 || is821) c.applyCompatibleType32(0);
    else c.applyCompatibleType34(0);
    // Written after the compatibility call, so these seven values stand whatever that call may
    // have put in the same fields.
    e.encoding = 1; e.resolution = 1; e.quality = 2; e.bitrate = 2; e.ips = 2; e.performance = 1; e.qualityType = 1;
    lineRows(c, 13);
    // 681000 and 680000 form one pair and 820000 and 821000 the other. The first pair gets this
    // extra command, four device control types where the other has one, and password reissue
    // method 103.
    if (!is820 && !is821) c.remotePtzCaps.extraPtzCommands.push_back(0);
    auto& ad = c.remoteAdminCaps;
    ad.remotePanicRecording = 0; ad.upgradeType = 2; ad.deviceControlVersion = 2; ad.debugLog = 1;
    ad.setupWithExclusion = 1; ad.setupWithExcludeVersion = 2; ad.partialSetup = 1; ad.partialSetupVersion = 1;
    ad.logType = 1; ad.logSearchFilter = 0; ad.deviceInfo = 0; ad.beepControl = 0; ad.uPnPCheckVersion = 1;
    if (is820 || is821) ad.deviceControlTypes.insert(1);
    else ad.deviceControlTypes.insert({1, 4, 256, 257});
    ad.dulvSetupType = 8; ad.setupType = 2;
    ad.addressConfigurationTypes.insert({0, 1});
    if (!is820 && !is821) ad.passwordReissueMethods.insert(103);
    // This pairing is a different one: 681000 goes with 821000, here and for the image quality
    // version below. The values come from the library's own function, which takes OEM, firmware
    // type and camera kind, so the sweep has to vary all three.
    if (is681 || is821) Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(ad, oem, fw, d[1], false, true);
    auto& w = c.remoteWatchCaps;
    w.motionDrawing = 0; w.interactiveBandwidthControl = 0; w.streamCount = 4; w.xframe = 0;
    w.transferMultiStream = 1; w.tickType = 1; w.interactiveBandwidthControlVersion = 0; w.bandwidthTestType = 1;
    w.commandTypes.insert(0); w.supportPivotQ7Setup = 1;
    w.codecs.insert(2);
    // Codec 4 is added for 681000 alone; the other three families have just codec 2 from the line
    // before.
    if (is681) w.codecs.insert(4);
    w.supportRequestKeyFrame = 1;
    if (is681 || is821) w.imageQualitySettingVersion = 1;
    // The same values as recordRows except the network failure schedule, which these families do
    // not set. Calling the helper here would make that column differ.
    auto& r = c.remoteRecordCaps;
    r.timeSync = 1; r.retransfer = 1; r.adaptiveRecording = 0; r.remoteRecordVersion = 3;
    r.supportTypes.insert({0, 1, 2, 3, 7});
    c.remoteArchiveCaps.version = 0;
    c.textInSearchCaps.version = 0; c.textInSearchCaps.matchWholeWord = 0; c.textInSearchCaps.transactionWise = 0;
    c.eventCaps.events.insert({100, 101, 104, 105, 205, 206, 300000});
    c.eventCaps.type = 1;
}

// Kind A: audio and alarms; kind S: none. Authorities, alarm outputs and PTZ type by model.
void model681000Line(Camera& c, uint32_t m, const CameraDescriptor& d) {
    // Every code not listed is kind S, including all models of 820000 and 821000. A new model with
    // audio has to be added here, or it silently gets the rows without.
    const bool kindA = m == 681001 || m == 681003 || m == 681005 || m == 681006 || m == 680001 || m == 680003 ||
                       m == 680005 || m == 680007 || m == 680008 || m == 680009;
    const bool in680 = m / 1000 == 680;
    c.cameraCaps.autoIris = d[4];
    // Search is off for both kinds, and the search count, event log and record database type are 0
    // in either branch to match. lineRows left search support open for this line.
    c.remoteAccessableCaps.supportSearch = 0;
    if (kindA) {
        audioCodecs(c, {5, 6});
        c.deviceCaps.audioInCount = 1; c.deviceCaps.audioOutCount = 1; c.deviceCaps.alarmInCount = 1;
        c.deviceCaps.alarmOutCount = in680 ? 1 : 0;
        c.remoteAccessCaps.searchCount = 0; c.remoteAccessCaps.audioInCount = 10; c.remoteAccessCaps.audioOutCount = 1;
        // 1490 is 1234 plus 256. The larger value goes with the 680000 models, which also have the
        // one alarm output that the 681000 models lack.
        c.remoteAccessCaps.authorities = in680 ? 1490 : 1234;
        c.remoteAccessableCaps.supportVoip = 1;
        c.remotePtzCaps.ptzType = 1;
        c.remoteAudioCaps.type = 4;
        c.remoteAdminCaps.eventLog = 0;
        c.remoteWatchCaps.audioSync = 1;
        c.recordDbCaps.type = 0;
        // These go on top of the seven events family681000Line inserted, so that function has to
        // run first only for readability; both insert into the same set.
        c.eventCaps.events.insert({500000, 500001, 1, 2, 3, 4});
        c.eventCaps.networkEventSupportType.insert(3);
        c.eventCaps.networkAlarmEvents.insert({2, 3});
    } else {
        // The models of 820000 and 821000 differ from the other kind S models in two rows:
        // authorities 1106, which is 1234 less 128, and PTZ type 0 instead of 1.
        const bool live = m / 1000 == 820 || m / 1000 == 821;
        c.deviceCaps.audioInCount = 0; c.deviceCaps.audioOutCount = 0;
        c.deviceCaps.alarmInCount = 0; c.deviceCaps.alarmOutCount = 0;
        c.remoteAccessCaps.searchCount = 0; c.remoteAccessCaps.audioInCount = 0; c.remoteAccessCaps.audioOutCount = 0;
        c.remoteAccessCaps.authorities = live ? 1106 : 1234;
        c.remotePtzCaps.ptzType = live ? 0 : 1;
        c.remoteAdminCaps.eventLog = 0;
        c.remoteWatchCaps.audioSync = 0;
        c.recordDbCaps.type = 0;
    }
}

// The camera the second transcription builds for a model code.
Camera transcribe(uint32_t m, uint32_t oem, uint16_t fw, const CameraDescriptor& d) {
    const uint32_t thousands = m / 1000;
    // Most families span ten thousand codes, so 920002 / 10000 * 10000 gives 920000. The three
    // exceptions are families of one thousand: rounded the same way, 681001 would land in 680000,
    // 821001 in 820000 and 393005 in 390000.
    const uint32_t family = thousands == 681 || thousands == 821 || thousands == 393 ? thousands * 1000 : m / 10000 * 10000;
    // A plain camera of the category is constructed, not the catalogue's class for the model, so
    // no family or model constructor of the catalogue has a part in this side of the comparison.
    Camera c(1, family, oem, fw, Q7String(u"case"), d);
    c.modelLine.push_back(m);
    if (family == 920000) family920000(c, oem, d);
    else if (family == 880000) family880000(c, oem, d);
    else if (family == 393000) family393000(c, m, oem, d);
    else {
        // Every family not named above ends here and is written as one of the four. A sweep code
        // from a further family needs its own branch first: 790001 would otherwise get the rows of
        // 680000. The models of this line have no common end, so initCommonModelCaps is not
        // called.
        family681000Line(c, family, oem, fw, d);
        model681000Line(c, m, d);
    }
    return c;
}

TEST(DerivedCameraTranscriptionTest, TheSecondTranscriptionMatchesOverASweep) {
    Sweep sweep;
    // The codes take in both sides of each model split: 393005 beside its siblings with audio,
    // kind A and kind S models of 681000 and 680000, and two live models each of 820000 and
    // 821000.
    sweep.codes = {920001, 920002, 880001, 880004, 393001, 393004, 393005, 681001, 681002,
                   681006, 820001, 820002, 821001, 821002, 680001, 680004, 680009};
    // The OEMs the rows test (and 411, whose firmware type 1 strips analytics), and one they do not.
    sweep.oems = {0, 200, 411, 520, 620};
    sweep.firmwareTypes = {0, 1, 3};
    // Kinds 1, 2 (the factory's) and 8, with and without the network alarm input and auto-iris.
    sweep.descriptors = {{1, 1, 0, 1, 1}, {0, 2, 0, 0, 0}, {0, 2, 0, 1, 1}, {0, 8, 0, 0, 1}};
    int compared = 0;
    const auto columns = [](uint32_t m, uint32_t oem, uint16_t fw, const CameraDescriptor& d) {
        return dumpColumns(transcribe(m, oem, fw, d));
    };
    // Each difference is added as its own failure with the case it came from, so one run shows all
    // of them and does not stop at the first.
    for (const auto& failure : compareTranscription(sweep, columns, compared))
        ADD_FAILURE() << failure.where << ": " << failure.what;
    // 17 codes, 5 OEMs, 3 firmware types and 4 descriptors make 1020 cases. The count catches
    // combinations that were skipped, which would otherwise look like a match; it has to be
    // changed along with the lists above.
    EXPECT_EQ(compared, 17 * 5 * 3 * 4);
}

}  // namespace
}  // namespace Morv
