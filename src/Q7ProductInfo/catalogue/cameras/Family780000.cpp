// IP-camera families 780000, 710000, 660000 and 670000 and their models. 710000 and 660000 set
// the same values but for their events, and their models the same values.
#include "Q7ProductInfo/catalogue/cameras/Family780000.h"

namespace Morv {

using namespace catalogue;

// ---- Family 780000 ----

Q7ProductInfo_Family780000::Q7ProductInfo_Family780000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 780000, oem, firmwareType, name, descriptor) {
    // The base constructor is given the family code 780000, so the model's own code is appended
    // here. Model 780001 passes 780000 up and then adds 780001.
    modelLine.push_back(modelCode);
    setInstallerModeOfKind1(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    // This family reads auto-iris itself, so its model bodies need not; in the other three
    // families the value is set at model level.
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    // Audio is granted here for the whole family. Models without it, 780003 and 780004, withdraw
    // it in their own constructor bodies, which run after this one.
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
    auto& d = deviceCaps;
    // The second parenthesis gives the values in the order of the fields in the first: one audio
    // input, one audio output, four alarm inputs and two alarm outputs. A field inserted on the
    // left needs its value at the same place on the right.
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(1, 1, 4, 2);
    remoteAccessableCaps.supportSearch = true;
    auto& users = remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount)(1, 10, 1);
    users.authorities = 0x35D2;
    remotePtzCaps.advancedPtz = true;
    append(remotePtzCaps.extraPtzCommands, {1});
    remotePtzCaps.ptzPresetType = 1;
    remoteAudioCaps.type = 4;
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    // The bounds repeat the smallest and largest sizes of the list above, so a new size outside
    // 352x240 to 1920x1080 means changing both lines.
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // The record fields are written out one by one, while the 4K profile and family 670000 call
    // setRecordRows. A change to that helper does not reach this family.
    auto& record = remoteRecordCaps;
    assign(record.timeSync, record.retransfer, record.adaptiveRecording, record.remoteRecordVersion)(1, 1, 0, 3);
    add(record.supportTypes, {0, 1, 2, 3, 7});
    assign(record.supportNetworkFailRecordingSchedule, record.supportDualRecording)(1, 1);
    auto& admin = remoteAdminCaps;
    admin.eventLog = true;
    add(admin.addressConfigurationTypes, {0, 1});
    setAdminRows(admin);
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 1, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(1, 1, 0, 1);
    // Codec 2 alone; the 4K profile and family 670000 add codec 4 as well.
    add(w.codecs, {2});
    assign(w.supportRequestKeyFrame, w.supportPivotQ7Setup)(1, 0);
    add(w.commandTypes, {0, 2, 3, 5, 6});
    // OEM 520 gets version 0 and the other OEMs get 1. The 4K profile and family 670000 use 1
    // without looking at the OEM.
    w.imageQualitySettingVersion = oem == 520 ? 0 : 1;
    w.remoteAudioCommandVersion = 1;
    searchFields(remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001, 700, 701});
    // Clears bit 0 and keeps the other bits as the base left them, so a mask of 0x7 would become
    // 0x6.
    remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    copyDescriptorIpMode(*this, descriptor);
    // Each event offered for search above is also in this list. The list is wider: codes such as
    // 10, 11, 101 and 300000 are family events that the search list does not offer.
    add(eventCaps.events, {1, 2, 10, 11, 100, 101, 104, 105, 500000, 500001, 205, 206, 700, 701, 300000, 3, 4,
                           200006, 200007, 1250000000, 1250000001, 300003, 300004});
    setAccessRows(remoteAccessableCaps);
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount)(1, 0);
    assign(users.adminCount, users.watchCount, users.recordCount)(2, 8, 1);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    eventCaps.type = 1;
    recordDbCaps.type = 3;
}

// ---- Families 710000 and 660000 ----

namespace {

// With bool as the underlying type only the values 0 and 1 fit, so a third family would need a
// wider type. The enum is unscoped, which lets the constructors pass F710000 or F660000 directly.
enum Family4K : bool { F710000, F660000 };

// Called from the family constructor on the object being built. It leaves the audio codecs, search
// fields and alarm counts to apply4KModel, which runs later from the model's constructor body and
// may extend or overwrite what is set here.
void apply4KProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Family4K f) {
    copyDescriptorIpMode(c, descriptor);
    c.remoteWatchCaps.matVersion = 2;
    setInstallerModeOfKind1(c, descriptor);
    auto& encoder = c.encodingPerformanceCaps;
    // The sizes come in two groups: 16:9 up to 3840x2160 here, then 4:3 up to 4000x3000 below.
    // Only the largest of each group is also added to resolutionModes.
    add(encoder.resolutionInfo, {{640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}});
    add(encoder.resolutionModes, {{3840, 2160}});
    add(encoder.resolutionInfo, {{640, 480}, {1280, 960}, {2592, 1944}, {4000, 3000}});
    add(encoder.resolutionModes, {{4000, 3000}});
    setMultiView(encoder, 1, {640, 360}, {4000, 3000});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // Runs before the rows below, so where both write the same field the row's value stands.
    // Moving this call to the end could change the result.
    c.applyCompatibleType36(0);
    setAccessRows(c.remoteAccessableCaps);
    c.characterSetCaps.characterSet = 1;
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(1, 0);
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    assign(c.deviceCaps.cameraCount, c.deviceCaps.textInCount)(1, 0);
    assign(c.remoteAccessCaps.adminCount, c.remoteAccessCaps.watchCount, c.remoteAccessCaps.recordCount)(2, 8, 1);
    // Family 780000 does the opposite here: advanced PTZ is on and the extra command is 1 instead
    // of 0.
    c.remotePtzCaps.advancedPtz = false;
    append(c.remotePtzCaps.extraPtzCommands, {0});
    auto& admin = c.remoteAdminCaps;
    setAdminRows(admin);
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = c.remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(1, 1, 0, 1);
    add(w.commandTypes, {0});
    w.supportPivotQ7Setup = 1;
    add(w.codecs, {2, 4});
    assign(w.supportRequestKeyFrame, w.imageQualitySettingVersion, w.remoteAudioCommandVersion)(1, 1, 1);
    setRecordRows(c.remoteRecordCaps);
    c.remoteArchiveCaps.version = 0;
    clearTextInSearch(c.textInSearchCaps);
    // The two lists differ only in events 10 and 11, which 660000 has and 710000 lacks. An event
    // meant for both families must be added to both lists.
    if (f == F710000) add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 1250000000, 1250000001});
    if (f == F660000)
        add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 10, 11, 1250000000, 1250000001});
    c.eventCaps.type = 1;
}

// Models 710001 and 660001: search, audio, alarm contacts, PTZ.
void apply4KModel(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Called through the class name because this is a free function, not a member of the camera
    // class.
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    // The same four codes as in family 780000, but 14 comes first here and 4 comes first there.
    addAudioCodecs(c.audioCodecInfo, {14, 4, 5, 6});
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(1, 1, 1, 1);
    auto& users = c.remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(1, 10, 1, 0x35D2);
    // adjustCapsAfterLoad of both families sets the same value again for 710001 and 660001, so a
    // new PTZ type has to be changed in all three places.
    c.remotePtzCaps.ptzType = 1;
    c.remoteAudioCaps.type = 4;
    c.remoteAdminCaps.eventLog = true;
    c.remoteWatchCaps.audioSync = true;
    add(c.remoteWatchCaps.codecs, {2});
    c.remoteWatchCaps.supportRequestKeyFrame = 1;
    searchFields(c.remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    // Events 1, 2, 500000 and 500001 join the family's event list only in the eventCaps line
    // below; the other searchable ones are already there from apply4KProfile.
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    // Bit 0 of includeData is left as it was, whereas families 780000 and 670000 clear it.
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    add(c.eventCaps.events, {500000, 500001, 1, 2, 3, 4, 200006, 200007});
    c.recordDbCaps.type = 3;
    // Each model in the document's catalogue ends its constructor with this call, after its other
    // values are in place. Keep new assignments above it.
    c.initCommonModelCaps(descriptor, true, true, true);
}

}  // namespace

Q7ProductInfo_Family710000::Q7ProductInfo_Family710000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 710000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    apply4KProfile(*this, descriptor, F710000);
}

// Corrects caps after a load, when the values set by the constructor cannot be relied on. The PTZ
// type depends on the exact model code, so another model added to this family would need its own
// condition.
void Q7ProductInfo_Family710000::adjustCapsAfterLoad() {
    addWatchCodec4WhenAny(*this);
    if (modelCodeOf(*this) == 710001) remotePtzCaps.ptzType = 1;
}

Q7ProductInfo_Family660000::Q7ProductInfo_Family660000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 660000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    apply4KProfile(*this, descriptor, F660000);
}

// Works as in family 710000, but applies the installer-mode rule first.
void Q7ProductInfo_Family660000::adjustCapsAfterLoad() {
    applyInstallerModeRule(*this);
    addWatchCodec4WhenAny(*this);
    if (modelCodeOf(*this) == 660001) remotePtzCaps.ptzType = 1;
}

// ---- Family 670000 ----

Q7ProductInfo_Family670000::Q7ProductInfo_Family670000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor,
                                                       const Q7ResolutionSet& resolutions)
    : Q7ProductInfo_IpCamera(1, 670000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    setInstallerModeOfKind1(*this, descriptor);
    cameraCaps.deWarpingType = 1;
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    // The two lists share five sizes and are not interchangeable: 800x368 is only in the first and
    // 1600x736 only in the second. The resolution set comes from the model through the
    // constructor's extra parameter.
    setDewarpingResolutions(encoder, resolutions, descriptor,
                            {{800, 368}, {800, 736}, {1600, 1472}, {3200, 1472}, {2400, 2208}, {3200, 2944}},
                            {{800, 736}, {1600, 1472}, {2400, 2208}, {1600, 736}, {3200, 1472}, {3200, 2944}});
    // No multi-view range: the flag and both bounds are zero, where the other families pass 1 with
    // their smallest and largest size.
    setMultiView(encoder, 0, {0, 0}, {0, 0});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // As with type 36 in the 4K profile, the rows that follow take precedence over anything this
    // call sets in the same fields.
    applyCompatibleType37(0);
    setAccessRows(remoteAccessableCaps);
    remoteAccessableCaps.supportSearch = true;
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    addAudioCodecs(audioCodecInfo, {14, 4, 5, 6});
    auto& d = deviceCaps;
    // The alarm counts are not symmetrical: one input but two outputs. The last value, 0, is the
    // text-in count.
    assign(d.cameraCount, d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.textInCount)(
        1, 1, 1, 1, 2, 0);
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount, users.audioInCount,
           users.audioOutCount)(2, 8, 1, 1, 10, 1);
    // This is the 0x35D2 of the other families without 0x0400 and 0x0080.
    users.authorities = 0x3152;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 4;
    auto& admin = remoteAdminCaps;
    // These admin fields are set directly, where family 780000 and the 4K profile call
    // setAdminRows. A change to that helper therefore has to be repeated here if this family is to
    // follow it.
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion)(0, 2, 1, 1, 1, 2);
    assign(admin.partialSetup, admin.partialSetupVersion, admin.logType, admin.logSearchFilter)(1, 1, 1, 0);
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl)(0, 1, 0);
    // The stream count depends on the descriptor: kind 8 gives 4 streams, any other kind gives 6.
    w.streamCount = descriptorKind(descriptor) == 8 ? 4 : 6;
    assign(w.xframe, w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(
        0, 1, 1, 0, 1);
    add(w.commandTypes, {0});
    add(w.codecs, {2, 4});
    assign(w.supportRequestKeyFrame, w.imageQualitySettingVersion, w.remoteAudioCommandVersion)(1, 1, 1);
    setRecordRows(remoteRecordCaps);
    searchFields(remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteClipCopyCaps.includeData &= ~0x1u;
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 500000, 500001, 1, 2, 3, 4, 200006, 200007, 300000, 10, 11,
                           1250000000, 1250000001});
    eventCaps.type = 1;
    add(cameraCaps.deWarpingControlType, {0, 1});
    recordDbCaps.type = 3;
    // Placed last so that it works on the finished event, search and watch rows.
    applyOnboardAnalytics(*this, descriptor);
}

// Loaded caps go through the codec 4 step shared with the 4K families and then the analytics rule.
// No model code is tested, so 670001 to 670003 are treated alike.
void Q7ProductInfo_Family670000::adjustCapsAfterLoad() {
    addWatchCodec4WhenAny(*this);
    applyAnalyticsEngineRule(*this);
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model780001, 780001, Q7ProductInfo_Family780000) {
    // Runs in the model body, after the family constructor has filled its rows, so its values win
    // over the family's where they overlap. The 4K profile and family 670000 have the reverse
    // order.
    applyCompatibleType31(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model780002, 780002, Q7ProductInfo_Family780000) {
    applyCompatibleType31(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model780003, 780003, Q7ProductInfo_Family780000) {
    // The family constructor has already added the audio codecs and counts by this point, so they
    // can be taken away here.
    removeAudioCaps();
    applyCompatibleType31(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model780004, 780004, Q7ProductInfo_Family780000) {
    removeAudioCaps();
    applyCompatibleType31(0);
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model710001, 710001, Q7ProductInfo_Family710000) { apply4KModel(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model660001, 660001, Q7ProductInfo_Family660000) { apply4KModel(*this, descriptor); }

// This macro form also carries a resolution set to the family constructor, which 670000 needs for
// its dewarping sizes. The three 670000 models have identical bodies and differ in code.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model670001, 670001, Q7ProductInfo_Family670000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model670002, 670002, Q7ProductInfo_Family670000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model670003, 670003, Q7ProductInfo_Family670000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Entries stand in ascending order of model code across the families, not grouped as the classes
// are above. A 670004 would go between 670003 and 710001.
constexpr std::array family780000Cameras = {
    camera<Q7ProductInfo_Model660001>(660001, 1),
    cameraResolutions<Q7ProductInfo_Model670001>(670001, 0),
    cameraResolutions<Q7ProductInfo_Model670002>(670002, 0),
    cameraResolutions<Q7ProductInfo_Model670003>(670003, 0),
    camera<Q7ProductInfo_Model710001>(710001, 1),
    camera<Q7ProductInfo_Model780001>(780001, 1),
    camera<Q7ProductInfo_Model780002>(780002, 1),
    camera<Q7ProductInfo_Model780003>(780003, 1),
    camera<Q7ProductInfo_Model780004>(780004, 1),
};
// Checked at compile time, so a misplaced or repeated entry stops the build.
static_assert(sortedAndUnique(family780000Cameras));

}  // namespace

// Returns a view without copying. The array has static storage, so the span stays valid for the
// whole run of the program.
std::span<const Entry> family780000Entries() { return family780000Cameras; }

}  // namespace Morv::catalogue
