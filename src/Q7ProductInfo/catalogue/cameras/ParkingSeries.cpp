// The parking-camera series and its families 2260000, 3010000, 2100000, 2480000 and 2150000,
// with their models. Every family reads back with the installer-mode rule.
#include "Q7ProductInfo/catalogue/cameras/ParkingSeries.h"

namespace Morv {

using namespace catalogue;

// Builds the parking cameras in three layers that C++ runs in a fixed order: the series
// constructor writes a full set of defaults, the family constructor records the model code and
// amends them, and the model body makes the last changes. Scalars are simply overwritten by a
// later layer, but entries in sets and lists stay until a layer removes or clears them. Bodies
// that strip channels do so before initCommonModelCaps, which closes the work on each model, in
// the model body or, for family 3010000, in the family constructor. A sorted table at the end
// offers the models to the catalogue.
Q7ProductInfo_IpCameraParkingSeries::Q7ProductInfo_IpCameraParkingSeries(uint32_t familyCode, uint32_t oem,
                                                                         uint16_t firmwareType, const Q7String& name,
                                                                         const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, familyCode, oem, firmwareType, name, descriptor) {
    // IP mode goes into both records and must match in them. The installation kind is not read
    // here; startFisheyeFamily does that for its two families.
    ipModeCaps.ipMode = descriptorIpMode(descriptor);
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    cameraCaps.ipMode = descriptorIpMode(descriptor);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportPush = 0;
    access.supportNemlo = 1;
    access.portType = 1;
    access.saveEncryptionType = 3;
    access.supportAdmin = access.supportWatch = true;
    // Search starts switched off, in step with searchCount 0 and recordDbCaps.type 0 below; a
    // model that gains search has to change all three.
    access.supportSearch = access.supportAudio = false;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    access.supportVoip = 1;
    characterSetCaps.characterSet = 1;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    addAudioCodecs(audioCodecInfo, {5, 6});

    deviceCaps.cameraCount = 1;
    deviceCaps.audioInCount = 1;
    deviceCaps.audioOutCount = 1;
    deviceCaps.alarmInCount = 1;
    // One alarm input but no output; family 2260000 raises this to 1.
    deviceCaps.alarmOutCount = 0;
    deviceCaps.textInCount = 0;
    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 13;
    users.searchCount = 0;
    users.recordCount = 1;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // 1234 is 0x4D2, the bits 0x400, 0x80, 0x40, 0x10 and 0x02. Families 2260000 and 2150000 edit
    // single bits of it, so a new value here changes their results too.
    users.authorities = 1234;

    remotePtzCaps.advancedPtz = false;
    append(remotePtzCaps.extraPtzCommands, {0});
    remotePtzCaps.ptzType = 1;
    remoteAdminCaps.deviceControlVersion = 2;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    // Leaves eventLog untouched, so the next line has to settle it.
    applyCameraAdminRows(admin);
    admin.eventLog = false;
    // The widest set of the series. The fisheye families take out 257 and 12, which leaves 1, 4
    // and 256; the box families take out 12 only; family 2150000 keeps all five.
    add(admin.deviceControlTypes, {1, 4, 256, 257, 12});
    add(admin.addressConfigurationTypes, {0, 1});

    // The stream count is not written here: the fisheye and box families set one for the camera,
    // and family 2150000 sets one for each sensor.
    auto& watch = remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    // Family 2150000 keeps this 2; the fisheye and box families overwrite it with 1.
    watch.bandwidthTestType = 2;
    add(watch.commandTypes, {0});
    watch.supportPivotQ7Setup = 1;
    add(watch.codecs, {2, 4});
    watch.supportRequestKeyFrame = 1;
    watch.imageQualitySettingVersion = 1;
    watch.matVersion = 1;

    auto& record = remoteRecordCaps;
    record.timeSync = record.retransfer = true;
    record.adaptiveRecording = false;
    record.remoteRecordVersion = 3;
    add(record.supportTypes, {0, 1, 2, 3, 7});
    remoteArchiveCaps.version = 0;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    // Events 1 to 4 are the ones model 2260003 takes out again when it drops its alarm input.
    add(eventCaps.events, {4, 3, 2, 1, 500001, 500000, 101, 100, 300000, 206, 205, 105, 104});
    eventCaps.type = 1;
    add(eventCaps.networkAlarmEvents, {3, 2});
    add(eventCaps.networkEventSupportType, {3});
    recordDbCaps.type = 0;
}

namespace {

// The rows families 2260000 and 3010000 share up to their PTZ rows.
void startFisheyeFamily(Q7ProductInfo_IpCamera& c, std::initializer_list<Resolution> own,
                        const Q7ResolutionSet& resolutions, void (Q7ProductInfo_IpCamera::*compatibleType)(int32_t),
                        const CameraDescriptor& descriptor) {
    // Passes on the caller's resolution set beside the family's own list, where the box families
    // ignore that set. The member-function pointer lets each family pick its compatible type: 50
    // for 2260000, 74 for 3010000, both called with 0.
    auto& encoder = c.encodingPerformanceCaps;
    setResolutionsOrList(encoder, own, resolutions);
    // Zero in place of the 1 the box families pass, and so no size range: both sizes are 0 x 0.
    setMultiView(encoder, 0, {0, 0}, {0, 0});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    (c.*compatibleType)(0);
    // Needed because the series constructor copies IP mode and auto iris but not the kind. Any
    // kind other than 1 leaves installerMode as it was.
    if (Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1) c.ipModeCaps.installerMode = 1;
    c.cameraCaps.deWarpingType = 1;
    add(c.cameraCaps.deWarpingControlType, {0, 1});
    // The series has already put in 1, 4 and 7, and adding does not take anything out. Without the
    // clear, codec 4 would remain beside 1 and 7.
    c.videoCodecInfo.codecs.clear();
    addVideoCodecs(c.videoCodecInfo, {1, 7});
}

// The rows families 2260000 and 3010000 share after their PTZ rows.
void endFisheyeFamily(Q7ProductInfo_IpCamera& c, uint8_t remoteAudioCommandVersion) {
    // Undoes part of the series set, so it relies on the series constructor having run, which the
    // base-class order ensures.
    remove(c.remoteAdminCaps.deviceControlTypes, {257, 12});
    c.remoteWatchCaps.streamCount = 3;
    c.remoteWatchCaps.bandwidthTestType = 1;
    c.remoteWatchCaps.supportPivotQ7Setup = 0;
    // The one value here that the two families do not share: 2260000 passes 1, 3010000 passes 0.
    c.remoteWatchCaps.remoteAudioCommandVersion = remoteAudioCommandVersion;
    c.remoteWatchCaps.matVersion = 2;
    c.remoteRecordCaps.supportNetworkFailRecordingSchedule = 1;
    // Added on top of the thirteen events of the series, not in place of them.
    add(c.eventCaps.events, {1250000001, 1250000000});
}

// Families 2100000 and 2480000: four resolutions whatever the list.
void startBoxFamily(Q7ProductInfo_IpCamera& c, void (Q7ProductInfo_IpCamera::*compatibleType)(int32_t)) {
    auto& encoder = c.encodingPerformanceCaps;
    // The multi-view range below uses the first and last of these sizes, 640 x 480 and 2592 x
    // 1944, so a change to either end belongs in both calls.
    replaceResolutions(encoder, {{640, 480}, {1280, 960}, {1600, 1200}, {2592, 1944}});
    setMultiView(encoder, 1, {640, 480}, {2592, 1944});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    (c.*compatibleType)(0);
    // Keeps 257, unlike the fisheye families: 1, 4, 256 and 257 remain.
    remove(c.remoteAdminCaps.deviceControlTypes, {12});
    c.remoteWatchCaps.streamCount = 4;
    c.remoteWatchCaps.bandwidthTestType = 1;
}

// The two encoder records of the multi-sensor models of family 2150000.
Q7ProductInfoCaps::EncodingPerformanceCaps record2150000(bool wide) {
    // Starts from a fresh record, so nothing in the camera's own encoder record carries over to
    // the sensors.
    Q7ProductInfoCaps::EncodingPerformanceCaps r;
    if (wide) {
        r.resolutionInfo = {{640, 360}, {704, 480}, {1280, 720}, {1920, 1080}};
        setMultiView(r, 1, {640, 360}, {1920, 1080});
    } else {
        // The same four sizes and multi-view range as startBoxFamily, written into a separate
        // record.
        r.resolutionInfo = {{640, 480}, {1280, 960}, {1600, 1200}, {2592, 1944}};
        setMultiView(r, 1, {640, 480}, {2592, 1944});
    }
    setEncoderValues(r, {1, 1, 2, 2, 2, 1, 1});
    return r;
}

}  // namespace

Q7ProductInfo_Family2260000::Q7ProductInfo_Family2260000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor,
                                                         const Q7ResolutionSet& resolutions)
    : Q7ProductInfo_IpCameraParkingSeries(2260000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // The family's own sizes: one small square, one 2:1 and one full square.
    startFisheyeFamily(*this, {{768, 768}, {2944, 1472}, {2944, 2944}}, resolutions,
                       &Q7ProductInfo_IpCamera::applyCompatibleType50, descriptor);
    deviceCaps.alarmOutCount = 1;
    // Clears 0x400 and 0x80, then sets 0x100: the series value 0x4D2 becomes 0x052 and then 0x152.
    // The other bits pass through unchanged.
    remoteAccessCaps.authorities &= ~0x480u;
    remoteAccessCaps.authorities |= 0x100u;
    // The series appended command 0, so setting ptzType to 0 alone would leave that command in the
    // list.
    remotePtzCaps.extraPtzCommands.clear();
    remotePtzCaps.ptzType = 0;
    endFisheyeFamily(*this, 1);
}

Q7ProductInfo_Family3010000::Q7ProductInfo_Family3010000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor,
                                                         const Q7ResolutionSet& resolutions)
    : Q7ProductInfo_IpCameraParkingSeries(3010000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    startFisheyeFamily(*this, {{880, 880}, {3520, 3520}}, resolutions, &Q7ProductInfo_IpCamera::applyCompatibleType74,
                       descriptor);
    remotePtzCaps.advancedPtz = true;
    // Cleared first so that the list ends as exactly one 0, whatever the series put there.
    remotePtzCaps.extraPtzCommands.clear();
    append(remotePtzCaps.extraPtzCommands, {0});
    remotePtzCaps.ptzPresetType = 1;
    remotePtzCaps.ptzType = 2;
    endFisheyeFamily(*this, 0);
    portDeviceCaps.portCount = 2;
    portDeviceCaps.poePortCount = 0;
    portDeviceCaps.extenderPortCount = 1;
    remoteAccessableCaps.supportOnvif = false;
    // The series gave every family an audio channel and an alarm input, so they are taken away
    // here, after the shared rows and before the closing call. Moving these calls ahead of
    // endFisheyeFamily would let it write events and audio values after the removal.
    removeAudioCaps();
    removeAlarmIoCaps();
    removeSearchCaps();
    // Made here rather than in the models, whose bodies are therefore empty. A model that needs
    // changes before this call cannot make them in its own body, which runs later.
    initCommonModelCaps(descriptor, false, false, false);
}

// The resolution set is unnamed because startBoxFamily fixes the sizes; the parameter stays so
// that the same model macro fits every family of the series.
Q7ProductInfo_Family2100000::Q7ProductInfo_Family2100000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor,
                                                         const Q7ResolutionSet&)
    : Q7ProductInfo_IpCameraParkingSeries(2100000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    startBoxFamily(*this, &Q7ProductInfo_IpCamera::applyCompatibleType38);
}

// Matches family 2100000 but for compatible type 54 instead of 38 and the network-failure
// recording schedule.
Q7ProductInfo_Family2480000::Q7ProductInfo_Family2480000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor,
                                                         const Q7ResolutionSet&)
    : Q7ProductInfo_IpCameraParkingSeries(2480000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    startBoxFamily(*this, &Q7ProductInfo_IpCamera::applyCompatibleType54);
    remoteRecordCaps.supportNetworkFailRecordingSchedule = 1;
}

Q7ProductInfo_Family2150000::Q7ProductInfo_Family2150000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor,
                                                         const Q7ResolutionSet&)
    : Q7ProductInfo_IpCameraParkingSeries(2150000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // Clears one bit: 0x4D2 becomes 0x452, or 1234 becomes 1106. No encoder rows are written in
    // this constructor; the model bodies supply them through setSensors2150000.
    remoteAccessCaps.authorities &= ~0x80u;
    remotePtzCaps.extraPtzCommands.clear();
    remotePtzCaps.ptzType = 0;
}

namespace {

// A multi-sensor model of family 2150000: sensors 0 and 1 wide, sensor 2 the 4:3 one.
void setSensors2150000(Q7ProductInfo_IpCamera& c, uint8_t sensors) {
    c.deviceCaps.cameraCount = sensors;
    // Gives each sensor key from 0 up to sensors - 1 a stream count of 3, so three sensors use
    // keys 0, 1 and 2.
    for (int32_t key = 0; key < sensors; ++key) c.remoteWatchCaps.setStreamCount(3, key);
    const auto wide = record2150000(true);
    // Records 0 and 1 are written without looking at the count, so sensors must be at least 2.
    c.setEncodingPerformanceCaps(0, wide, 45);
    c.setEncodingPerformanceCaps(1, wide, 45);
    // Model 2150001 passes 3 and gets this record; model 2150002 passes 2 and does not. A count of
    // 4 would give key 3 streams but no encoder record.
    if (sensors > 2) c.setEncodingPerformanceCaps(2, record2150000(false), 44);
}

// Models 2480005 to 2480008: no alarm or audio channel.
void stripAlarmAndAudio(Q7ProductInfo_IpCamera& c) {
    c.removeAlarmIoCaps();
    c.removeAudioCaps();
}

}  // namespace
}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2260001, 2260001, Q7ProductInfo_Family2260000) {
    initCommonModelCaps(descriptor, false, false, false);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2260002, 2260002, Q7ProductInfo_Family2260000) {
    initCommonModelCaps(descriptor, false, false, false);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2260003, 2260003, Q7ProductInfo_Family2260000) {
    // Touches the alarm input only: the body does not write alarmOutCount, which the family set to
    // 1. The four events go with the input, and audio is removed before the closing call.
    deviceCaps.alarmInCount = 0;
    remove(eventCaps.events, {1, 2, 3, 4});
    removeAudioCaps();
    initCommonModelCaps(descriptor, false, false, false);
}

// Empty because the family constructor has already made the initCommonModelCaps call.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model3010001, 3010001, Q7ProductInfo_Family3010000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model3010002, 3010002, Q7ProductInfo_Family3010000) {}

// The box families pass true as the last flag; families 2260000, 3010000 and 2150000 pass false
// there.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2100001, 2100001, Q7ProductInfo_Family2100000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2100002, 2100002, Q7ProductInfo_Family2100000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2100003, 2100003, Q7ProductInfo_Family2100000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2100004, 2100004, Q7ProductInfo_Family2100000) { initCommonModelCaps(descriptor, false, false, true); }

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480001, 2480001, Q7ProductInfo_Family2480000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480002, 2480002, Q7ProductInfo_Family2480000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480003, 2480003, Q7ProductInfo_Family2480000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480004, 2480004, Q7ProductInfo_Family2480000) { initCommonModelCaps(descriptor, false, false, true); }
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480005, 2480005, Q7ProductInfo_Family2480000) {
    // Strips what the series constructor filled in; models 2480001 to 2480004 skip this and keep
    // their alarm and audio rows.
    stripAlarmAndAudio(*this);
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480006, 2480006, Q7ProductInfo_Family2480000) {
    stripAlarmAndAudio(*this);
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480007, 2480007, Q7ProductInfo_Family2480000) {
    stripAlarmAndAudio(*this);
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2480008, 2480008, Q7ProductInfo_Family2480000) {
    stripAlarmAndAudio(*this);
    initCommonModelCaps(descriptor, false, false, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2150001, 2150001, Q7ProductInfo_Family2150000) {
    setSensors2150000(*this, 3);
    initCommonModelCaps(descriptor, false, false, false);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2150002, 2150002, Q7ProductInfo_Family2150000) {
    setSensors2150000(*this, 2);
    initCommonModelCaps(descriptor, false, false, false);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Ordered by model code, not by the order of the constructors above: a model 2150003 would go
// between 2150002 and 2260001. The second argument is 0 for the two fisheye families and 1 for the
// others.
constexpr std::array parkingCameras = {
    cameraResolutions<Q7ProductInfo_Model2100001>(2100001, 1),
    cameraResolutions<Q7ProductInfo_Model2100002>(2100002, 1),
    cameraResolutions<Q7ProductInfo_Model2100003>(2100003, 1),
    cameraResolutions<Q7ProductInfo_Model2100004>(2100004, 1),
    cameraResolutions<Q7ProductInfo_Model2150001>(2150001, 1),
    cameraResolutions<Q7ProductInfo_Model2150002>(2150002, 1),
    cameraResolutions<Q7ProductInfo_Model2260001>(2260001, 0),
    cameraResolutions<Q7ProductInfo_Model2260002>(2260002, 0),
    cameraResolutions<Q7ProductInfo_Model2260003>(2260003, 0),
    cameraResolutions<Q7ProductInfo_Model2480001>(2480001, 1),
    cameraResolutions<Q7ProductInfo_Model2480002>(2480002, 1),
    cameraResolutions<Q7ProductInfo_Model2480003>(2480003, 1),
    cameraResolutions<Q7ProductInfo_Model2480004>(2480004, 1),
    cameraResolutions<Q7ProductInfo_Model2480005>(2480005, 1),
    cameraResolutions<Q7ProductInfo_Model2480006>(2480006, 1),
    cameraResolutions<Q7ProductInfo_Model2480007>(2480007, 1),
    cameraResolutions<Q7ProductInfo_Model2480008>(2480008, 1),
    cameraResolutions<Q7ProductInfo_Model3010001>(3010001, 0),
    cameraResolutions<Q7ProductInfo_Model3010002>(3010002, 0),
};
// Turns a misplaced or repeated entry into a build error instead of a wrong lookup at run time.
static_assert(sortedAndUnique(parkingCameras));

}  // namespace

// The span points into a constant array with static storage, so callers may keep it for the life
// of the program.
std::span<const Entry> parkingSeriesEntries() { return parkingCameras; }

}  // namespace Morv::catalogue
