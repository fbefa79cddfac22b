// IP-camera family 690000 and its models 690001 to 690004: the top resolution 3840x2160 or
// 3072x1728, with audio (690001, 690002) or without (690003, 690004).
#include "Q7ProductInfo/catalogue/cameras/Family690000.h"

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

using namespace catalogue;

// Sets the values the four models have in common, including full audio. It leaves out the
// resolutions, because the largest one differs by model; each model constructor must call
// applyTopResolution afterwards.
Q7ProductInfo_Family690000::Q7ProductInfo_Family690000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 690000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyIpModeAndKind(*this, descriptor);
    copyAutoIris(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    assign(deviceCaps.cameraCount, deviceCaps.audioInCount, deviceCaps.audioOutCount)(1, 1, 1);
    assign(deviceCaps.alarmInCount, deviceCaps.alarmOutCount, deviceCaps.textInCount)(8, 2, 0);
    setAccessRows(remoteAccessableCaps);
    // Has to follow setAccessRows, which writes to the same block.
    remoteAccessableCaps.supportSearch = true;
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount)(2, 8, 1, 1);
    assign(users.audioInCount, users.audioOutCount, users.authorities)(10, 1, 0x35D2);
    remoteAudioCaps.type = 4;
    applyCameraAdminRows(remoteAdminCaps);
    // Written after the shared admin rows so that the event log is on whatever they set.
    remoteAdminCaps.eventLog = true;
    searchFields(remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    applyClipCopyRows(*this);
    recordDbCaps.type = 3;
    setEncoderValues(encodingPerformanceCaps, {1, 1, 2, 2, 2, 1, 1});
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    assign(remotePtzCaps.advancedPtz, remotePtzCaps.ptzPresetType)(1, 1);
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 1, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    assign(w.bandwidthTestType, w.supportRequestKeyFrame, w.supportPivotQ7Setup)(1, 1, 0);
    assign(w.imageQualitySettingVersion, w.remoteAudioCommandVersion)(1, 1);
    setRecordRows(remoteRecordCaps);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    eventCaps.type = 1;
    applyCompatibleType36(0);

    addAudioCodecs(audioCodecInfo, {4, 5, 6, 14});
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    // Clearing first makes the list exactly {1}; without it, commands left by the base class would
    // stay in front.
    remotePtzCaps.extraPtzCommands.clear();
    append(remotePtzCaps.extraPtzCommands, {1});
    add(remoteAdminCaps.deviceControlTypes, {1});
    add(remoteAdminCaps.addressConfigurationTypes, {0, 1});
    add(w.commandTypes, {0, 2, 3, 5, 6});
    add(w.codecs, {2, 4});
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 700, 701, 500000, 500001});
    add(eventCaps.events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 700, 701, 200006, 200007, 300000, 500000,
                           500001, 1250000000, 1250000001});
    // OEM 200 gets one event code on top of the common list.
    if (oem == 200) add(eventCaps.events, {300011});
}

namespace {

// The 16:9 list up to largest, and multi-view over it.
void applyTopResolution(Q7ProductInfo_IpCamera& c, Resolution largest) {
    // For 690002 this gives 640x360, 1280x720, 1920x1080 and 3072x1728. The largest entry is also
    // the upper multi-view bound below, so the two cannot drift apart.
    add(c.encodingPerformanceCaps.resolutionInfo, {{640, 360}, {1280, 720}, {1920, 1080}, largest});
    setMultiView(c.encodingPerformanceCaps, 1, {640, 360}, largest);
}

}  // namespace
}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model690001, 690001, Q7ProductInfo_Family690000) {
    // The family constructor has finished by now, so the model adds its resolutions first and then
    // runs the common model end.
    applyTopResolution(*this, {3840, 2160});
    initCommonModelCaps(descriptor, true, true, true);
}
// Differs from 690001 in the top resolution alone.
Q7_CAMERA_MODEL(Q7ProductInfo_Model690002, 690002, Q7ProductInfo_Family690000) {
    applyTopResolution(*this, {3072, 1728});
    initCommonModelCaps(descriptor, true, true, true);
}
// The family constructor gives audio to each model, so a model without it has to withdraw it here,
// after that constructor has run. The rest equals 690001.
Q7_CAMERA_MODEL(Q7ProductInfo_Model690003, 690003, Q7ProductInfo_Family690000) {
    removeAudioCaps();
    applyTopResolution(*this, {3840, 2160});
    initCommonModelCaps(descriptor, true, true, true);
}
// The 690002 resolutions with the audio withdrawn as in 690003.
Q7_CAMERA_MODEL(Q7ProductInfo_Model690004, 690004, Q7ProductInfo_Family690000) {
    removeAudioCaps();
    applyTopResolution(*this, {3072, 1728});
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// The codes must rise from line to line. Class and code are written separately, so check that both
// name the same model when copying a line.
constexpr std::array family690000Cameras = {
    camera<Q7ProductInfo_Model690001>(690001, 1),
    camera<Q7ProductInfo_Model690002>(690002, 1),
    camera<Q7ProductInfo_Model690003>(690003, 1),
    camera<Q7ProductInfo_Model690004>(690004, 1),
};
// Fails the build on a repeated or misplaced code.
static_assert(sortedAndUnique(family690000Cameras));

}  // namespace

// Refers to the static table above without copying it.
std::span<const Entry> family690000Entries() { return family690000Cameras; }

}  // namespace Morv::catalogue
