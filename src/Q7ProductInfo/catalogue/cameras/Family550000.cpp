// IP-camera families 550000, 390000 and 850000, the sub-family 391000, and their models. The
// three families start from one set of shared values.
#include "Q7ProductInfo/catalogue/cameras/Family550000.h"

namespace Morv {

using namespace catalogue;

// Fills the capability records of these cameras in layers. A family constructor first runs the
// shared values here, then its own encoder, codec and compatibility values; the model's body then
// applies one profile: no search, search only, or search with audio. A later layer overwrites
// scalar values of an earlier one, so the order matters. Each model ends with one call of
// initCommonModelCaps, made by the two profiles without audio themselves and by the model's body
// after the audio profile. Families 390000 and 391000 also correct a record after loading.
void catalogue::applyShared550000Values(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    copyDescriptorIpMode(c, descriptor);
    setInstallerModeOfKind1(c, descriptor);
    setAccessRows(c.remoteAccessableCaps);
    c.characterSetCaps.characterSet = 1;
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(1, 0);
    assign(c.deviceCaps.cameraCount, c.deviceCaps.textInCount)(1, 0);
    assign(c.remoteAccessCaps.adminCount, c.remoteAccessCaps.watchCount, c.remoteAccessCaps.recordCount)(2, 8, 1);
    auto& admin = c.remoteAdminCaps;
    setAdminRows(admin);
    // setAdminRows comes first, so these values stand whatever it wrote to the same fields.
    assign(admin.deviceInfo, admin.beepControl, admin.deviceControlVersion)(0, 0, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = c.remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.xframe)(0, 0, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(1, 1, 0, 1);
    add(w.commandTypes, {0});
    setRecordRows(c.remoteRecordCaps);
    c.remoteArchiveCaps.version = 0;
    clearTextInSearch(c.textInSearchCaps);
    c.eventCaps.type = 1;
}

// Withdraws by writing zeros over each value, so it gives the same result whatever the family
// constructor left in those fields. It makes the closing initCommonModelCaps call itself: a model
// that uses it should set its own values before calling it and not make that call again. Live-only
// models of other families run it too, so a change here reaches them.
void catalogue::applyNoSearchVariant(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Clears bit 0 and keeps the other bits: 0x7 would become 0x6.
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = false;
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(0, 0, 0, 0);
    auto& users = c.remoteAccessCaps;
    // 0x452 is the 0x3452 of the search-only model without the bits 0x3000.
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(0, 0, 0, 0x452);
    c.remoteAdminCaps.eventLog = false;
    c.remoteWatchCaps.audioSync = false;
    c.remoteAudioCaps.type = 0;
    searchFields(c.remoteSearchCaps)(0, 0, 0, 0, 0, 0, 0, 0);
    clipCopyFields(c.remoteClipCopyCaps)(0, 0, 0, 0, 0, 0, 0, 0, 0);
    c.recordDbCaps.type = 0;
    c.initCommonModelCaps(descriptor, false, false, true);
}

// Stops short of initCommonModelCaps, because its callers still have audio codecs and values of
// their own to add; each of them makes that call as its last step. The authorities are a parameter
// since the mask differs: 0x35D2 for 390001 and 391001, 0x3152 for the 850000 models.
void catalogue::applySearchAndAudio(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint32_t authorities) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(1, 1, 1, 1);
    auto& users = c.remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(1, 10, 1, authorities);
    c.remoteAdminCaps.eventLog = true;
    c.remoteWatchCaps.audioSync = true;
    c.remoteAudioCaps.type = 4;
    // The arguments are matched by position. The last one is 1 here and 0 in
    // applySearchOnlyVariant, the profile without audio.
    searchFields(c.remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    add(c.eventCaps.events, {500000, 500001, 1, 2, 3, 4, 200006, 200007});
    c.recordDbCaps.type = 3;
}

// ---- Family 550000 ----

Q7ProductInfo_Family550000::Q7ProductInfo_Family550000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 550000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // The shared values go in before the family's own, which may then replace them.
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    // Smallest and largest size repeat the ends of the resolution list above; a change to that
    // list may need one here.
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType32(0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    remotePtzCaps.advancedPtz = false;
    remoteAdminCaps.uPnPCheckVersion = 1;
    remoteWatchCaps.streamCount = 4;
    remoteWatchCaps.supportPivotQ7Setup = 1;
    add(remoteWatchCaps.codecs, {2});
    remoteWatchCaps.supportRequestKeyFrame = 1;
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    // OEM 200 gets one event on top of the common list.
    if (oem == 200) add(eventCaps.events, {300011});
}

namespace {

// Model 550003: search without audio or alarm contacts.
void applySearchOnlyVariant(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Mixes the two other profiles: search, clip-copy and record-database values as in
    // applySearchAndAudio, save for the last search field, and zero audio and alarm counts as in
    // applyNoSearchVariant.
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(0, 0, 0, 0);
    auto& users = c.remoteAccessCaps;
    // One search user and no audio users; 0x3452 is the no-search mask 0x452 plus the bits 0x3000.
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(1, 0, 0, 0x3452);
    c.remoteAdminCaps.eventLog = false;
    c.remoteWatchCaps.audioSync = false;
    c.remoteAudioCaps.type = 0;
    c.remoteRecordCaps.supportNetworkFailRecordingSchedule = 1;
    searchFields(c.remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 0);
    // The list of applySearchAndAudio less 1, 2, 500000 and 500001.
    add(c.remoteSearchCaps.events, {100, 104, 105, 205, 206});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    add(c.eventCaps.events, {200006, 200007});
    c.recordDbCaps.type = 3;
    // Closes the model, so the body of 550003 has nothing to add after this profile.
    c.initCommonModelCaps(descriptor, false, false, true);
}

// The audio and search profile of 390001 and 391001, but for its last step, the common end.
void applyAudioAndSearchProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    applySearchAndAudio(c, descriptor, 0x35D2);
    // The constructor of 390000 sets the multi-view type and the smallest size but not the
    // largest. A new model of that family that does not use this profile has to set it itself.
    c.encodingPerformanceCaps.multiViewInfo.maxResolution = Resolution(3840, 2160);
    c.remoteAdminCaps.uPnPCheckVersion = 1;
    addAudioCodecs(c.audioCodecInfo, {4, 14, 5});
}

}  // namespace

// ---- Family 390000 and sub-family 391000 ----

Q7ProductInfo_Family390000::Q7ProductInfo_Family390000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 390000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyShared550000Values(*this, descriptor);
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}});
    // Only type and minimum; the maximum follows in applyAudioAndSearchProfile.
    assign(encoder.multiViewInfo.multiViewType, encoder.multiViewInfo.minResolution)(1, Resolution(352, 240));
    setEncoderValues(encoder, {1, 1, 1, 1, 1, 1, 1});
    applyCompatibleType42(0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    // Family 391000 derives from this one and switches the value off again in its own constructor.
    remotePtzCaps.advancedPtz = true;
    remoteWatchCaps.streamCount = 4;
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
}

void Q7ProductInfo_Family390000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 103);
    // Repairs a record that loaded with type 0 by giving it the type the constructor sets. The
    // model check keeps the sub-family models, whose readers run this routine too, from being
    // stamped.
    if (entry0(*this).compatibleType == 0 && modelCodeOf(*this) == 390001) applyCompatibleType42(0);
}

// Passes 391000 to the parent as its model code, so the parent's constructor appends 391000 to the
// model line and this one appends the model: for 391001 the line ends 391000, 391001.
Q7ProductInfo_Family391000::Q7ProductInfo_Family391000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family390000(391000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // Has to follow the parent's constructor, which set true.
    remotePtzCaps.advancedPtz = false;
}

void Q7ProductInfo_Family391000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 103);
    // Overwrites the loaded value. Sub-families in this line run the routine as well, and the
    // check leaves their PTZ type alone.
    if (modelCodeOf(*this) == 391001) remotePtzCaps.ptzType = 1;
}

// ---- Family 850000 ----

Q7ProductInfo_Family850000::Q7ProductInfo_Family850000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor,
                                                       const Q7ResolutionSet& resolutions)
    : Q7ProductInfo_IpCamera(1, 850000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyShared550000Values(*this, descriptor);
    cameraCaps.deWarpingType = 1;
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    // The two lists share five sizes; the first has 640x256 besides, the second 1280x512. They are
    // passed by position, so swapping them changes the result.
    setDewarpingResolutions(encoder, resolutions, descriptor,
                            {{640, 256}, {640, 512}, {1280, 1024}, {1920, 1536}, {2560, 1024}, {2560, 2048}},
                            {{640, 512}, {1280, 1024}, {1920, 1536}, {1280, 512}, {2560, 1024}, {2560, 2048}});
    // Type 0 with both sizes zero, where 550000 and 390000 use type 1 with a smallest size of
    // 352x240.
    setMultiView(encoder, 0, {0, 0}, {0, 0});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType38(0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    remotePtzCaps.advancedPtz = false;
    remoteAdminCaps.uPnPCheckVersion = 1;
    auto& w = remoteWatchCaps;
    // A descriptor of kind 8 gives 4 streams, any other kind 6.
    w.streamCount = descriptorKind(descriptor) == 8 ? 4 : 6;
    add(w.codecs, {2, 4});
    assign(w.supportRequestKeyFrame, w.imageQualitySettingVersion, w.remoteAudioCommandVersion)(1, 1, 1);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 10, 11});
    add(cameraCaps.deWarpingControlType, {0, 1});
    // Runs at the end of the constructor, so before the model's audio, search and closing calls.
    applyOnboardAnalytics(*this, descriptor);
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model550001, 550001, Q7ProductInfo_Family550000) { applyNoSearchVariant(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model550002, 550002, Q7ProductInfo_Family550000) { applyNoSearchVariant(*this, descriptor); }
// The one 550000 model here that can search; the other three run applyNoSearchVariant.
Q7_CAMERA_MODEL(Q7ProductInfo_Model550003, 550003, Q7ProductInfo_Family550000) { applySearchOnlyVariant(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model550004, 550004, Q7ProductInfo_Family550000) { applyNoSearchVariant(*this, descriptor); }

Q7_CAMERA_MODEL(Q7ProductInfo_Model390001, 390001, Q7ProductInfo_Family390000) {
    applyAudioAndSearchProfile(*this, descriptor);
    add(remoteWatchCaps.codecs, {3, 1});
    remoteWatchCaps.supportRequestKeyFrame = 1;
    // Last, after the codecs and the key-frame value are in place. The flags are the same as for
    // 391001; the 850000 models pass true for the second one too.
    initCommonModelCaps(descriptor, true, false, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model391001, 391001, Q7ProductInfo_Family391000) {
    applyAudioAndSearchProfile(*this, descriptor);
    add(remoteAdminCaps.addressConfigurationTypes, {0, 1});
    append(remotePtzCaps.extraPtzCommands, {0});
    // The same value that adjustCapsAfterLoad of family 391000 writes again after a load; keep the
    // two equal.
    remotePtzCaps.ptzType = 1;
    initCommonModelCaps(descriptor, true, false, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model850001, 850001, Q7ProductInfo_Family850000) {
    // 0x3152 is 0x35D2, the mask of 390001, without the bits 0x480.
    applySearchAndAudio(*this, descriptor, 0x3152);
    addAudioCodecs(audioCodecInfo, {14, 4, 5, 6});
    initCommonModelCaps(descriptor, true, true, true);
}
// Same steps as 850001, so a change to one model probably belongs in the other.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model850002, 850002, Q7ProductInfo_Family850000) {
    applySearchAndAudio(*this, descriptor, 0x3152);
    addAudioCodecs(audioCodecInfo, {14, 4, 5, 6});
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// The 850000 models go through cameraResolutions because their constructors take a resolution set
// besides the usual arguments.
constexpr std::array family550000Cameras = {
    camera<Q7ProductInfo_Model390001>(390001, 1),
    camera<Q7ProductInfo_Model391001>(391001, 1),
    camera<Q7ProductInfo_Model550001>(550001, 0),
    camera<Q7ProductInfo_Model550002>(550002, 0),
    camera<Q7ProductInfo_Model550003>(550003, 0),
    camera<Q7ProductInfo_Model550004>(550004, 0),
    cameraResolutions<Q7ProductInfo_Model850001>(850001, 0),
    cameraResolutions<Q7ProductInfo_Model850002>(850002, 0),
};
// Stops the build when a model is added out of order or twice.
static_assert(sortedAndUnique(family550000Cameras));

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and the caller
// owns nothing.
std::span<const Entry> family550000Entries() { return family550000Cameras; }

}  // namespace Morv::catalogue
