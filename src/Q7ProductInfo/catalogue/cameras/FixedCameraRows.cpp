// The rows the fixed single-sensor camera families write alike.
#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv::catalogue {

// Writes fixed values into the capability records of a camera object, one block of related fields
// per function, so that camera families can share them. A family constructor first copies what the
// model's descriptor says, then lays down the common rows and the encoder and sensor sizes; audio,
// alarm, search and clip copy come from further blocks on top. The blocks return nothing and check
// nothing. Scalars are overwritten, so the last writer wins, while the codec, control and command
// sets are added to.
void copyIpModeAndKind(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    c.cameraCaps.ipMode = Q7ProductInfo_IpCamera::descriptorIpMode(descriptor);
    c.ipModeCaps.ipMode = Q7ProductInfo_IpCamera::descriptorIpMode(descriptor);
    // Written for kind 1 only; with another kind installerMode keeps the value it had before the
    // call.
    if (Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1) c.ipModeCaps.installerMode = 1;
}

void copyAutoIris(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
}

// Leaves eventLog alone, so it has to be set elsewhere: applyAudioAlarmSearchRows turns it on, the
// parking series turns it off.
void applyCameraAdminRows(Q7ProductInfoCaps::RemoteAdminCaps& admin) {
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logType = 1;
    admin.logSearchFilter = 0;
    admin.deviceInfo = false;
    admin.beepControl = 0;
    admin.uPnPCheckVersion = 1;
    admin.deviceControlVersion = 2;
    admin.dulvSetupType = 8;
    admin.setupType = 2;
}

// Does not write supportAudio, supportSearch, the PTZ type or the alarm and audio counts; those
// are left to the family or model.
void applyFixedCameraRows(Q7ProductInfo_IpCamera& c) {
    auto& access = c.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = true;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 1;
    access.portType = 1;
    access.saveEncryptionType = 3;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = true;
    c.basicInfo.hybrid = false;
    c.deviceCaps.cameraCount = 1;
    c.deviceCaps.textInCount = 0;
    c.remoteAccessCaps.adminCount = 2;
    c.remoteAccessCaps.watchCount = 8;
    c.remoteAccessCaps.recordCount = 1;
    c.remotePtzCaps.advancedPtz = false;

    auto& admin = c.remoteAdminCaps;
    applyCameraAdminRows(admin);

    auto& watch = c.remoteWatchCaps;
    watch.motionDrawing = false;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 4;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    watch.bandwidthTestType = 1;
    watch.supportPivotQ7Setup = 1;
    watch.supportRequestKeyFrame = 1;
    watch.imageQualitySettingVersion = 1;
    watch.matVersion = 2;

    auto& record = c.remoteRecordCaps;
    record.timeSync = record.retransfer = true;
    record.adaptiveRecording = false;
    record.remoteRecordVersion = 3;
    record.supportNetworkFailRecordingSchedule = 1;
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 1;
    c.textInSearchCaps.version = 0;
    c.textInSearchCaps.matchWholeWord = c.textInSearchCaps.transactionWise = false;

    // These calls add to sets, so a family that wants fewer entries has to remove them afterwards.
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    add(admin.deviceControlTypes, {1});
    add(admin.addressConfigurationTypes, {0, 1});
    add(watch.commandTypes, {0});
    add(record.supportTypes, {0, 1, 2, 3, 7});
}

void applyAudioChannelRows(Q7ProductInfo_IpCamera& c) {
    c.deviceCaps.audioInCount = 1;
    c.deviceCaps.audioOutCount = 1;
    // Differs from the device count on purpose of the record: one input on the device, ten users
    // on the remote side.
    c.remoteAccessCaps.audioInCount = 10;
    c.remoteAccessCaps.audioOutCount = 1;
    c.remoteAudioCaps.type = 4;
    c.remoteWatchCaps.audioSync = true;
}

void applyAudioAlarmSearchRows(Q7ProductInfo_IpCamera& c) {
    c.remoteAccessableCaps.supportSearch = true;
    applyAudioChannelRows(c);
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 1;
    c.remoteAccessCaps.searchCount = 1;
    c.remoteAdminCaps.eventLog = true;
    c.remoteWatchCaps.remoteAudioCommandVersion = 1;
    // Does not write audioPlay, hence the separate line after it; a model without audio can use
    // the block alone, as family 990000 does for OEM 200.
    applySearchRows(c);
    c.remoteSearchCaps.audioPlay = true;
    applyClipCopyRows(c);
    c.recordDbCaps.type = 3;
}

void applySearchRows(Q7ProductInfo_IpCamera& c) {
    auto& search = c.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = false;
    search.virtualChannelMap = 0;
    search.q7searchVersion = 3;
}

void applyClipCopyRows(Q7ProductInfo_IpCamera& c) {
    auto& clip = c.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
}

void applyEncoderRows(Q7ProductInfo_IpCamera& c, Resolution maximum) {
    // The minimum is fixed and the maximum varies: family 990000 passes 2592 x 1944, family
    // 2390000 passes 3072 x 1728.
    setMultiView(c.encodingPerformanceCaps, 1, {640, 360}, maximum);
    setEncoderValues(c.encodingPerformanceCaps, {1, 1, 2, 2, 2, 1, 1});
}

void applySensorResolutions(Q7ProductInfo_IpCamera& c, Resolution secondLargest, Resolution largest,
                            bool withModes) {
    auto& encoder = c.encodingPerformanceCaps;
    // For family 990000 the list becomes the six common sizes, then 2592 x 1456 and 2592 x 1944,
    // eight in all. Sizes added before this call are lost, so extra ones must come after it.
    replaceResolutions(encoder, {{640, 360}, {640, 480}, {1280, 720}, {1280, 960}, {1920, 1080}, {1920, 1440},
                                 secondLargest, largest});
    // Inserted rather than replaced, so modes put in earlier stay.
    if (withModes) encoder.resolutionModes.insert({secondLargest, largest});
}

}  // namespace Morv::catalogue
