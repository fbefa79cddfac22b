// IP-camera families 740000, 810000 and 2580000 and their models. 2580000 is 810000 with its
// video rows, compatibility type, authorities and watch commands changed.
#include "Q7ProductInfo/catalogue/cameras/Family740000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The full-HD encoder rows 740000 and 810000 open with.
void applyFullHdEncoder(Q7ProductInfo_IpCamera& c) {
    // applyFamily810000Profile spells out the same resolutions, bounds and encoder values in its
    // branch for 810000, so a change meant for both families has to be made in both places.
    auto& encoder = c.encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
}

// The remote-access flags of the three families; only supportSearch differs.
void setAccessFlags(Q7ProductInfo_IpCamera& c, bool search) {
    setAccessRows(c.remoteAccessableCaps);
    // Must come after setAccessRows, which fills the same block. 740000 passes true, the other two
    // families false.
    c.remoteAccessableCaps.supportSearch = search;
}

// Watch rows up to the command types that the three families share.
void setWatchStart(Q7ProductInfoCaps::RemoteWatchCaps& w) {
    // Nine fields against nine values, paired by position: audioSync is the second and gets 1,
    // streamCount is the fourth and gets 4. The command types are left to the callers because
    // 2580000 adds none.
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl, w.streamCount, w.xframe, w.transferMultiStream,
           w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(0, 1, 0, 4, 0, 1, 1, 0, 1);
}

// Family 810000's table; with2580000 applies the rows family 2580000 changes, in their places.
void applyFamily810000Profile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, bool with2580000) {
    // Both families run through this one sequence, and the flag is tested at the rows that differ.
    // A row added outside those tests therefore changes 810000 and 2580000 alike.
    copyDescriptorIpMode(c, descriptor);
    c.remoteWatchCaps.matVersion = 2;
    auto& encoder = c.encodingPerformanceCaps;
    if (with2580000) {
        // Compared with 810000 the list loses 352x240 at the bottom and gains 3840x2160 at the
        // top, so both still have five entries.
        add(encoder.resolutionInfo, {{640, 360}, {704, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}});
        // The bounds repeat the first and last entry of the list above and have to be changed with
        // it.
        setMultiView(encoder, 1, {640, 360}, {3840, 2160});
    } else {
        add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
        setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    }
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    if (with2580000) c.applyCompatibleType58(0);
    else c.applyCompatibleType32(0);
    // Without search here, searchCount is 0 and the record database type 0 further down; the three
    // belong together.
    setAccessFlags(c, false);
    c.characterSetCaps.characterSet = 1;
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(1, 0);
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    addAudioCodecs(c.audioCodecInfo, {4, 14, 5, 6});
    c.deviceCaps.cameraCount = 1;
    c.remoteAdminCaps.deviceControlVersion = 2;
    c.deviceCaps.textInCount = 0;
    auto& users = c.remoteAccessCaps;
    // Audio input gets 10 but audio output 0, in line with applySingleAudioInput, which gives the
    // models one input and no output.
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount, users.audioInCount,
           users.audioOutCount)(2, 8, 0, 1, 10, 0);
    // 1042 is 0x412 and 1106 is 0x452, so the two values differ in the single bit 0x40.
    users.authorities = with2580000 ? 1042 : 1106;
    c.remotePtzCaps.advancedPtz = false;
    c.remoteAudioCaps.type = 4;
    auto& admin = c.remoteAdminCaps;
    // Thirteen fields against thirteen values, so count positions before editing: upgradeType is
    // the second and gets 2, eventLog the third and gets 0. The 740000 constructor has the same
    // row with eventLog 1 and deviceControlVersion added at the end.
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion, admin.partialSetup, admin.partialSetupVersion, admin.logType,
           admin.logSearchFilter, admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion)(0, 2, 0, 1, 1, 2, 1, 1, 1,
                                                                                              0, 0, 0, 1);
    // 740000 adds type 1 alone; types 5 and 6 belong to the families of this profile.
    add(admin.deviceControlTypes, {1, 5, 6});
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault, admin.setupType)(8, 8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    assign(admin.remoteKeyboardMouseControlVersion, admin.troubleshootDumpSupportType)(1, 2);
    // Needs the OEM and firmware type already in the object, and takes the kind from the
    // descriptor because that is where the camera's kind is described.
    Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(admin, static_cast<int32_t>(c.oem), c.firmwareType,
                                                                 Q7ProductInfo_IpCamera::descriptorKind(descriptor),
                                                                 false, true);
    auto& watch = c.remoteWatchCaps;
    setWatchStart(watch);
    // 2580000 gets no command type from this profile; in exchange it lists functions 0 to 4 as
    // unsupported a few lines below.
    if (!with2580000) add(watch.commandTypes, {0});
    watch.supportPivotQ7Setup = 1;
    add(watch.codecs, {2});
    watch.supportRequestKeyFrame = 1;
    if (with2580000) add(watch.unsupportedFunctions, {0, 1, 2, 3, 4});
    setRecordRows(c.remoteRecordCaps);
    c.remoteArchiveCaps.version = 0;
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 201, 202});
    c.eventCaps.type = 1;
    c.recordDbCaps.type = 0;
}

// What the models of 810000 and 2580000 set: one audio input, no output or alarm contact.
void applySingleAudioInput(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Runs in the model constructor, after the family profile. The profile sets cameraCount and
    // textInCount in the same block, so these four counts complete it.
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount, c.deviceCaps.alarmInCount,
           c.deviceCaps.alarmOutCount)(1, 0, 0, 0);
}

// What the models of 740000 set: audio and alarm contacts, then the common model end.
void applyModel740000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount, c.deviceCaps.alarmInCount,
           c.deviceCaps.alarmOutCount)(1, 1, 1, 1);
    // The last step of the model constructor, after the counts and the iris have been set.
    c.initCommonModelCaps(descriptor, true, true, true);
}

}  // namespace

Q7ProductInfo_Family740000::Q7ProductInfo_Family740000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 740000, oem, firmwareType, name, descriptor) {
    // The base class knows the object as 740000; this adds the code that tells 740001, 740002 and
    // 740003 apart.
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    applyFullHdEncoder(*this);
    applyCompatibleType32(0);
    // Search is on in this family, which is why search fields, search events, clip copy and record
    // database type 3 follow below, unlike in the 810000 profile.
    setAccessFlags(*this, true);
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount)(1, 0);
    auto& users = remoteAccessCaps;
    // Seven fields and seven values by position, ending with the authorities 13650, which is
    // 0x3552.
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount, users.audioInCount,
           users.audioOutCount, users.authorities)(2, 8, 1, 1, 10, 1, 13650);
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 4;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion, admin.partialSetup, admin.partialSetupVersion, admin.logType,
           admin.logSearchFilter, admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion,
           admin.deviceControlVersion)(0, 2, 1, 1, 1, 2, 1, 1, 1, 0, 0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    admin.troubleshootDumpSupportType = 2;
    auto& watch = remoteWatchCaps;
    setWatchStart(watch);
    add(watch.commandTypes, {0});
    watch.supportPivotQ7Setup = 1;
    add(watch.codecs, {2});
    watch.supportRequestKeyFrame = 1;
    setRecordRows(remoteRecordCaps);
    auto& search = remoteSearchCaps;
    searchFields(search)(4, 1, 2, 0, 0, 3, 0, 1);
    add(search.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    // Clears the lowest bit and keeps the others: 3 becomes 2, 1 becomes 0, and 2 stays 2.
    remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    // These are the eleven event codes of the 810000 profile plus 1 to 4, 200006 and 200007.
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 1, 2, 3, 4, 200006, 200007, 201, 202});
    eventCaps.type = 1;
    recordDbCaps.type = 3;
}

// Applies after loading and leaves a method that was read in place; method 103 is a fallback for a
// record with none.
void Q7ProductInfo_Family740000::adjustCapsAfterLoad() { addReissueMethodWhenNone(remoteAdminCaps, 103); }

Q7ProductInfo_Family810000::Q7ProductInfo_Family810000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 810000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // The flag false selects the 810000 rows: 1920x1080 at the top, compatibility type 32,
    // authorities 1106.
    applyFamily810000Profile(*this, descriptor, false);
}

Q7ProductInfo_Family2580000::Q7ProductInfo_Family2580000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 2580000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // The flag true selects the changed rows: 3840x2160 at the top, compatibility type 58,
    // authorities 1042.
    applyFamily810000Profile(*this, descriptor, true);
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model740001, 740001, Q7ProductInfo_Family740000) { applyModel740000(*this, descriptor); }
// The three 740000 models take identical steps and differ in their code alone.
Q7_CAMERA_MODEL(Q7ProductInfo_Model740002, 740002, Q7ProductInfo_Family740000) { applyModel740000(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model740003, 740003, Q7ProductInfo_Family740000) { applyModel740000(*this, descriptor); }

Q7_CAMERA_MODEL(Q7ProductInfo_Model810001, 810001, Q7ProductInfo_Family810000) {
    applySingleAudioInput(*this, descriptor);
}

// The same counts as 810001; what sets the two apart comes from their family constructors.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2580001, 2580001, Q7ProductInfo_Family2580000) {
    applySingleAudioInput(*this, descriptor);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// The order is by number, not by text, so 2580001 comes after 810001. None of these models sets
// PTZ type 1, and the second argument is 0 throughout.
constexpr std::array family740000Cameras = {
    camera<Q7ProductInfo_Model740001>(740001, 0),
    camera<Q7ProductInfo_Model740002>(740002, 0),
    camera<Q7ProductInfo_Model740003>(740003, 0),
    camera<Q7ProductInfo_Model810001>(810001, 0),
    camera<Q7ProductInfo_Model2580001>(2580001, 0),
};
// Breaks the build when a new line is put in the wrong place or repeats a code.
static_assert(sortedAndUnique(family740000Cameras));

}  // namespace

// The table has static storage, so the returned span outlives the call.
std::span<const Entry> family740000Entries() { return family740000Cameras; }

}  // namespace Morv::catalogue
