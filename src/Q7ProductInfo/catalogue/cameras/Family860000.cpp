// IP-camera families 860000, 360000 and 640000, the sub-families 400000, 520000 and 750000, and
// their models.
#include "Q7ProductInfo/catalogue/cameras/Family860000.h"

#include "Q7ProductInfo/catalogue/cameras/Family610000.h"
#include "Q7ProductInfo/catalogue/cameras/Family760000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Where 860000 and 640000 differ from the values of family 610000.
struct Line610000 {
    bool sensorResolutions;       // 610000's list (emptied first) and modes; else the 1080p list added
    uint8_t compatibleType;
    bool extraPtzCommand;         // one PTZ command 0 appended
    bool audioCommandVersion;     // remote audio command version 1
    bool events1250000000;        // events 1250000000 and 1250000001
    bool event300011ForOem200;
};

// Serves the constructors of 860000 and 640000. The shared 550000 values go in first and the rows
// below follow, so where both touch a field the value set here stands.
void applyLine610000(Q7ProductInfo_IpCamera& c, uint32_t modelCode, const CameraDescriptor& descriptor,
                     const Line610000& line) {
    // The base constructor was handed the family code, such as 860000, so the model's own code has
    // to be recorded here.
    c.modelLine.push_back(modelCode);
    applyShared550000Values(c, descriptor);
    c.remoteWatchCaps.matVersion = 2;
    auto& encoder = c.encodingPerformanceCaps;
    // 640000 takes the first branch with its own nine resolutions; 860000 takes the second, whose
    // helper brings the 1080p list.
    if (line.sensorResolutions) {
        replaceResolutions(encoder, {{320, 180}, {640, 360}, {1280, 720}, {1920, 1080}, {2592, 1456}, {320, 240},
                                     {640, 480}, {1280, 960}, {2592, 1944}});
        // The list holds a wide and a 4:3 group, and each mode is named by the largest size of its
        // group: 2592x1456 for the wide one, 2592x1944 for the other.
        add(encoder.resolutionModes, {{2592, 1456}, {2592, 1944}});
        // The bounds are the smallest and largest sizes of the list above; a change to the list
        // has to be carried over here.
        setMultiView(encoder, 1, {320, 180}, {2592, 1944});
        setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    } else {
        apply1080pEncoder(c);
    }
    // Types entry 0 at construction: 39 for 860000, 34 for 640000.
    c.applyCompatibleType(0, line.compatibleType);
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    c.remotePtzCaps.advancedPtz = false;
    if (line.extraPtzCommand) append(c.remotePtzCaps.extraPtzCommands, {0});
    c.remoteAdminCaps.uPnPCheckVersion = 1;
    applyWatchRows(c.remoteWatchCaps);
    if (line.audioCommandVersion) c.remoteWatchCaps.remoteAudioCommandVersion = 1;
    c.remoteWatchCaps.imageQualitySettingVersion = 1;
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    // An 860000 of OEM 200 gets ten events from this function: the seven above, these two and
    // 300011. With another OEM it gets nine, and a 640000 gets the seven alone.
    if (line.events1250000000) add(c.eventCaps.events, {1250000000, 1250000001});
    if (line.event300011ForOem200 && c.oem == 200) add(c.eventCaps.events, {300011});
}

// What 400000 and 520000 set after family 330000: PTZ with presets and command 1.
void applyPtzSubFamilyRows(Q7ProductInfo_IpCamera& c) {
    // 0x35D2 is 0x3552 plus bit 0x80, the same difference that separates the PTZ models of family
    // 910000 from its others.
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remotePtzCaps.advancedPtz = true;
    // Assigned rather than appended, so the list is exactly {1} whatever family 330000's
    // constructor left in it.
    c.remotePtzCaps.extraPtzCommands = {1};
    c.remotePtzCaps.ptzPresetType = 1;
    add(c.remoteWatchCaps.commandTypes, {2, 3, 5});
}

// The load rule of 400000 and 520000 after family 330000's.
void restorePtzSubFamily(Q7ProductInfo_IpCamera& c, std::initializer_list<uint32_t> models) {
    addReissueMethodWhenNone(c.remoteAdminCaps, 102);
    // A record that already carries a type keeps it. One of 400001 with type 0 gets 21, the type
    // its constructor applies; a model outside the caller's list stays untyped.
    if (entry0(c).compatibleType == 0 && oneOf(modelCodeOf(c), models)) c.applyCompatibleType21(0);
}

}  // namespace

// ---- Family 860000 ----

Q7ProductInfo_Family860000::Q7ProductInfo_Family860000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 860000, oem, firmwareType, name, descriptor) {
    // The base gets 860000 as its code, so the actual model code reaches the record only through
    // this call. The OEM rule for event 300011 reads the oem already stored by the base.
    applyLine610000(*this, modelCode, descriptor,
                    {.sensorResolutions = false,
                     .compatibleType = 39,
                     .extraPtzCommand = false,
                     .audioCommandVersion = false,
                     .events1250000000 = true,
                     .event300011ForOem200 = true});
}

// ---- Family 360000 ----

void catalogue::withdrawSearchAndClipCopy(Q7ProductInfo_IpCamera& c) {
    auto& s = c.remoteSearchCaps;
    // The first parentheses name the targets and the second give the values by position, so a
    // field added on one side needs its value at the same place on the other.
    assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.externalFandor, s.audioPlay,
           s.virtualChannelMap)(0, 0, 0, 0, 0, 0, 0);
    clipCopyFields(c.remoteClipCopyCaps)(0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Built without the shared 550000 values that 860000 and 640000 start from: the rows are written
// out here, and the two models add their resolutions, auto iris and compatibility type.
Q7ProductInfo_Family360000::Q7ProductInfo_Family360000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 360000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    setEncoderValues(encodingPerformanceCaps, {1, 1, 1, 2, 1, 1, 1});
    auto& a = remoteAccessableCaps;
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp, a.saveEncryptionType)(1, 1, 1, 1, 2);
    // Search and audio are off while recording is on. The user counts further down agree with
    // this: searchCount 0, recordCount 1 and both audio counts 0. Change them together.
    assign(a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio, a.supportRecord)(1, 1, 0, 0, 1);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    assign(a.supportPush, a.supportNemlo)(0, 0);
    characterSetCaps.characterSet = 0;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    audioCodecInfo.codecs.clear();
    auto& d = deviceCaps;
    // One camera and nothing else: no audio, alarm contacts or text input.
    assign(d.cameraCount, d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.textInCount)(
        1, 0, 0, 0, 0, 0);
    auto& users = remoteAccessCaps;
    // 0x452 lacks the bits 0x3000 that 0x3452, the value of sub-family 750000 with search, has in
    // addition.
    assign(users.authorities, users.adminCount, users.watchCount, users.searchCount)(0x452, 2, 10, 0);
    assign(users.recordCount, users.audioInCount, users.audioOutCount)(1, 0, 0);
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 0;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog)(0, 2, 0, 1);
    assign(admin.setupWithExclusion, admin.setupWithExcludeVersion, admin.partialSetup, admin.partialSetupVersion)(
        1, 2, 1, 1);
    admin.logSearchFilter = 0;
    // Emptied so that no reset type inherited from the base constructor remains.
    admin.remoteResetTypes.clear();
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 0);
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault)(5, 5);
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    add(w.commandTypes, {0});
    assign(w.bandwidthTestType, w.supportPivotQ7Setup)(0, 1);
    // Clears bit 0 alone and keeps the other bits: 0x3 would become 0x2.
    remoteClipCopyCaps.includeData &= ~0x1u;
    assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    // Completes what supportSearch 0 and searchCount 0 began, so that the search and clip-copy
    // blocks do not announce functions the access values deny.
    withdrawSearchAndClipCopy(*this);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    eventCaps.type = 0;
    // OEMs 410 and 411 alone get external info type 1 here; for the others the list stays as it
    // was.
    if (oneOf(oem, {410, 411})) add(eventCaps.externalInfoSupportType, {1});
    recordDbCaps.type = 0;
}

void Q7ProductInfo_Family360000::adjustCapsAfterLoad() {
    // Comes before the early return below, since a record with a typed entry 0 still needs its
    // reissue method.
    addReissueMethodWhenNone(remoteAdminCaps, 101);
    if (entry0(*this).compatibleType != 0) return;
    const uint32_t model = modelCodeOf(*this);
    // These must match the types the two model constructors apply, or a reloaded record would
    // differ from a fresh one. A 360000 record with another model code stays at type 0.
    if (model == 360001) applyCompatibleType12(0);
    else if (model == 360002) applyCompatibleType13(0);
}

// ---- Sub-family 400000 ----

Q7ProductInfo_Family400000::Q7ProductInfo_Family400000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family330000(400000, oem, firmwareType, name, descriptor) {
    // Family 330000's constructor saw 400000 as the model code, so the model itself is added
    // afterwards.
    modelLine.push_back(modelCode);
    applyPtzSubFamilyRows(*this);
}

// Chained behind family 330000's own load rule by the header's fix-up macro; the models listed are
// those whose constructors apply type 21.
void Q7ProductInfo_Family400000::adjustCapsAfterLoad() { restorePtzSubFamily(*this, {400001, 400002}); }

// ---- Sub-family 750000 ----

void catalogue::applySubFamily750000Rows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor,
                                         bool withImageQuality) {
    // Callers run this after the family 550000 constructor, because several rows replace values
    // for a camera without search with those for one that has it.
    setInstallerModeOfKind1(c, descriptor);
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    auto& d = c.deviceCaps;
    // Audio starts at zero for the whole sub-family; models with audio raise it again through
    // addAudioCaps, which therefore has to run later.
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(0, 0, 0, 0);
    c.remoteAdminCaps.eventLog = true;
    add(c.remoteAdminCaps.addressConfigurationTypes, {0, 1});
    c.remoteWatchCaps.audioSync = false;
    // With withImageQuality set, OEM 200 still keeps the version it had, and every other OEM gets
    // 1.
    if (withImageQuality && c.oem != 200) c.remoteWatchCaps.imageQualitySettingVersion = 1;
    c.remotePtzCaps.advancedPtz = false;
    auto& users = c.remoteAccessCaps;
    // One search user goes with supportSearch above. 0x3452 is 0x3552 without bit 0x100; family
    // 720000, which has an audio output, uses the latter.
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(1, 0, 0, 0x3452);
    c.remoteAudioCaps.type = 0;
    c.remoteRecordCaps.supportNetworkFailRecordingSchedule = 1;
    searchFields(c.remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 0);
    // A shorter list than the live events: 101 and 300000, which other families here raise as
    // events, are not searchable.
    add(c.remoteSearchCaps.events, {100, 104, 105, 205, 206});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    add(c.eventCaps.events, {200006, 200007});
    c.recordDbCaps.type = 3;
}

Q7ProductInfo_Family750000::Q7ProductInfo_Family750000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family550000(750000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applySubFamily750000Rows(*this, descriptor, true);
}

// Undoes the audio zeros of applySubFamily750000Rows, so it must follow the family constructor.
// Input only: both audioOutCount values stay 0, which goes with audio type 1.
void Q7ProductInfo_Family750000::addAudioCaps() {
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
    deviceCaps.audioInCount = 1;
    remoteAccessCaps.audioInCount = 10;
    remoteAudioCaps.type = 1;
    remoteWatchCaps.audioSync = true;
    remoteSearchCaps.audioPlay = true;
    // The same pair goes into the search list and the live list, so these events can be both
    // received and looked up.
    add(remoteSearchCaps.events, {500000, 500001});
    add(eventCaps.events, {500000, 500001});
}

// ---- Sub-family 520000 ----

Q7ProductInfo_Family520000::Q7ProductInfo_Family520000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family330000(520000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyPtzSubFamilyRows(*this);
}

void Q7ProductInfo_Family520000::adjustCapsAfterLoad() { restorePtzSubFamily(*this, {520001}); }

// ---- Family 640000 ----

Q7ProductInfo_Family640000::Q7ProductInfo_Family640000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 640000, oem, firmwareType, name, descriptor) {
    // The opposite choices to 860000 in every switch: own resolution list, one extra PTZ command
    // and the audio command version, but none of the optional events.
    applyLine610000(*this, modelCode, descriptor,
                    {.sensorResolutions = true,
                     .compatibleType = 34,
                     .extraPtzCommand = true,
                     .audioCommandVersion = true,
                     .events1250000000 = false,
                     .event300011ForOem200 = false});
}

void Q7ProductInfo_Family640000::adjustCapsAfterLoad() {
    applyInstallerModeRule(*this);
    // Set without looking at the loaded value, unlike the rules that only fill in a missing type.
    if (oneOf(modelCodeOf(*this), {640001, 640002})) remotePtzCaps.ptzType = 1;
}

}  // namespace Morv

// ---- Models ----

// Live only; the failover type set to none before the common end, which decides it again.
Q7_CAMERA_MODEL(Q7ProductInfo_Model860001, 860001, Q7ProductInfo_Family860000) {
    sdRecordingCaps.remoteRecFailoverType = 0;
    applyNoSearchVariant(*this, descriptor);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model860002, 860002, Q7ProductInfo_Family860000) {
    sdRecordingCaps.remoteRecFailoverType = 0;
    applyNoSearchVariant(*this, descriptor);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model360001, 360001, Q7ProductInfo_Family360000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    // The multi-view bounds below repeat the first and last size of this list.
    add(encodingPerformanceCaps.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}});
    setMultiView(encodingPerformanceCaps, 1, {352, 240}, {1280, 720});
    applyCompatibleType12(0);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model360002, 360002, Q7ProductInfo_Family360000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    // Adds 1920x1080 to the sizes of 360001, which also moves the upper multi-view bound.
    add(encodingPerformanceCaps.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(encodingPerformanceCaps, 1, {352, 240}, {1920, 1080});
    applyCompatibleType13(0);
}

// A model added to this family needs its code in the list of adjustCapsAfterLoad as well, or an
// untyped record of it would not get type 21 on load.
Q7_CAMERA_MODEL(Q7ProductInfo_Model400001, 400001, Q7ProductInfo_Family400000) { applyCompatibleType21(0); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model400002, 400002, Q7ProductInfo_Family400000) { applyCompatibleType21(0); }

// The audio values go in before the common end, which closes the body. Its three flags are the
// same with and without audio.
#define Q7_MODEL_750000(Code, Audio)                                                   \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family750000) {     \
        if (Audio) addAudioCaps();                                                      \
        initCommonModelCaps(descriptor, true, false, true);                             \
    }
// 750005 to 750008 have audio; the other six keep the zeros of the family constructor.
Q7_MODEL_750000(750001, false)
Q7_MODEL_750000(750002, false)
Q7_MODEL_750000(750003, false)
Q7_MODEL_750000(750004, false)
Q7_MODEL_750000(750005, true)
Q7_MODEL_750000(750006, true)
Q7_MODEL_750000(750007, true)
Q7_MODEL_750000(750008, true)
Q7_MODEL_750000(750009, false)
Q7_MODEL_750000(750010, false)
#undef Q7_MODEL_750000

Q7_CAMERA_MODEL(Q7ProductInfo_Model520001, 520001, Q7ProductInfo_Family520000) { applyCompatibleType21(0); }

// Both 640000 models take the values of 610001 on top of their family's and differ from each other
// only by code.
Q7_CAMERA_MODEL(Q7ProductInfo_Model640001, 640001, Q7ProductInfo_Family640000) { applyModel610001Values(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model640002, 640002, Q7ProductInfo_Family640000) { applyModel610001Values(*this, descriptor); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Ordered by model code across families, not in the order of the classes above: 360001 comes first
// and 860002 last. A new model goes at its numeric place.
constexpr std::array family860000Cameras = {
    camera<Q7ProductInfo_Model360001>(360001, 1),
    camera<Q7ProductInfo_Model360002>(360002, 1),
    camera<Q7ProductInfo_Model400001>(400001, 1),
    camera<Q7ProductInfo_Model400002>(400002, 1),
    camera<Q7ProductInfo_Model520001>(520001, 1),
    camera<Q7ProductInfo_Model640001>(640001, 1),
    camera<Q7ProductInfo_Model640002>(640002, 1),
    camera<Q7ProductInfo_Model750001>(750001, 0),
    camera<Q7ProductInfo_Model750002>(750002, 0),
    camera<Q7ProductInfo_Model750003>(750003, 0),
    camera<Q7ProductInfo_Model750004>(750004, 0),
    camera<Q7ProductInfo_Model750005>(750005, 0),
    camera<Q7ProductInfo_Model750006>(750006, 0),
    camera<Q7ProductInfo_Model750007>(750007, 0),
    camera<Q7ProductInfo_Model750008>(750008, 0),
    camera<Q7ProductInfo_Model750009>(750009, 0),
    camera<Q7ProductInfo_Model750010>(750010, 0),
    camera<Q7ProductInfo_Model860001>(860001, 0),
    camera<Q7ProductInfo_Model860002>(860002, 0),
};
// An entry out of order or a code listed twice stops the build here instead of surfacing in a
// lookup.
static_assert(sortedAndUnique(family860000Cameras));

}  // namespace

// The span refers to the constant array, which lives as long as the program, so callers may keep
// it without copying.
std::span<const Entry> family860000Entries() { return family860000Cameras; }

}  // namespace Morv::catalogue
