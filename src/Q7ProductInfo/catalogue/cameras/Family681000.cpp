// IP-camera families 681000, 820000, 821000 and 680000 and their models. The four families
// share one profile; 681000 is the full one and the others differ in the options below.
#include "Q7ProductInfo/catalogue/cameras/Family681000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Where a family differs from 681000.
struct Profile681000 {
    // The first and last entries become the multi-view bounds, so the list needs at least one
    // resolution and must run from the smallest to the largest. It refers to an array that lives
    // until the end of the call in the family constructor, so applyProfile681000 may read it but a
    // profile must not be stored.
    std::initializer_list<Resolution> resolutions;  // the list after it is emptied
    uint8_t compatibleType;
    bool controlTypes4And256;    // device-control types 4, 256 and 257 beside 1
    bool extraPtzCommand;        // one PTZ command 0 appended
    bool reissueMethod103;       // 103 among the password reissue methods
    bool passwordRecovery;       // the password-recovery values of the OEM, firmware and kind
    bool watchCodec4;            // watch codec 4 beside 2
    bool imageQualitySetting;    // image-quality setting version 1
};

// Runs in the body of the family constructor, after the base constructor and before the body of
// the model constructor. A model's applyKindS or applyKindA can therefore add to these sets and
// overwrite these values. The search and audio counts, the authorities and the PTZ type are left
// to the models.
void applyProfile681000(Q7ProductInfo_IpCamera& c, uint32_t modelCode, const CameraDescriptor& descriptor,
                        const Profile681000& p) {
    // The base constructor is given the family code, so the model's own code has to enter the
    // object here.
    c.modelLine.push_back(modelCode);
    copyDescriptorIpMode(c, descriptor);
    auto& encoder = c.encodingPerformanceCaps;
    replaceResolutions(encoder, p.resolutions);
    // The bounds are the two ends of the list: 352x240 and 1920x1080 for 820000, 320x240 and
    // 2592x1944 for 680000. With an empty list both reads would fall outside it.
    setMultiView(encoder, 1, *p.resolutions.begin(), *(p.resolutions.end() - 1));
    c.applyCompatibleType(0, p.compatibleType);
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    setAccessRows(c.remoteAccessableCaps);
    c.characterSetCaps.characterSet = 1;
    // Fields and values pair up by position: standAlone takes 1 and hybrid 0. A field put into the
    // first list needs its value at the same place in the second.
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(1, 0);
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    assign(c.deviceCaps.cameraCount, c.deviceCaps.textInCount)(1, 0);
    assign(c.remoteAccessCaps.adminCount, c.remoteAccessCaps.watchCount, c.remoteAccessCaps.recordCount)(2, 13, 1);
    c.remotePtzCaps.advancedPtz = false;
    if (p.extraPtzCommand) append(c.remotePtzCaps.extraPtzCommands, {0});

    auto& admin = c.remoteAdminCaps;
    setAdminRows(admin);
    assign(admin.deviceControlVersion, admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion)(2, 0, 0, 1);
    add(admin.deviceControlTypes, {1});
    // 681000 and 680000 add 1, 4, 256 and 257 in total, while 820000 and 821000 add just 1.
    if (p.controlTypes4And256) add(admin.deviceControlTypes, {4, 256, 257});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    if (p.reissueMethod103) add(admin.passwordReissueMethods, {103});
    // The OEM and firmware type are read from the object, so this has to come after the base
    // constructor that received them. 681000 and 821000 take this branch.
    if (p.passwordRecovery)
        Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(
            admin, c.oem, c.firmwareType, Q7ProductInfo_IpCamera::descriptorKind(descriptor), false, true);

    auto& w = c.remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(1, 1, 0, 1);
    add(w.commandTypes, {0});
    w.supportPivotQ7Setup = 1;
    add(w.codecs, {2});
    if (p.watchCodec4) add(w.codecs, {4});
    w.supportRequestKeyFrame = 1;
    // With the option off the field is not written and keeps the value it had from the base class.
    if (p.imageQualitySetting) w.imageQualitySettingVersion = 1;

    auto& r = c.remoteRecordCaps;
    assign(r.timeSync, r.retransfer, r.adaptiveRecording, r.remoteRecordVersion)(1, 1, 0, 3);
    add(r.supportTypes, {0, 1, 2, 3, 7});
    c.remoteArchiveCaps.version = 0;
    clearTextInSearch(c.textInSearchCaps);
    // Kind A models add six more codes to these seven in their constructor; kind S models add
    // none.
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    c.eventCaps.type = 1;
}

// The load rule of 681000 and 680000: the PTZ type of the PTZ models and the network alarm
// events of the alarm models, as their constructors set them.
void restorePtzAndAlarms(Q7ProductInfo_IpCamera& c, std::initializer_list<uint32_t> ptzModels,
                         std::initializer_list<uint32_t> alarmModels) {
    // The load hook takes no arguments, so the model has to be recognised from the object itself.
    const uint32_t code = modelCodeOf(c);
    // The rule sets values but withdraws none: a model outside a list keeps what was loaded.
    // 681002 is in the first list alone and gets PTZ type 1 without alarm events, while 681001 is
    // in both and gets the two.
    if (oneOf(code, ptzModels)) c.remotePtzCaps.ptzType = 1;
    if (oneOf(code, alarmModels)) add(c.eventCaps.networkAlarmEvents, {2, 3});
}

}  // namespace

// ---- Families ----

Q7ProductInfo_Family681000::Q7ProductInfo_Family681000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 681000, oem, firmwareType, name, descriptor) {
    // The 4:3 profile with each option on. Designated initialisers must follow the field order of
    // Profile681000, and an option left out becomes false.
    applyProfile681000(*this, modelCode, descriptor,
                       {.resolutions = {{640, 480}, {1600, 1200}, {2592, 1944}},
                        .compatibleType = 38,
                        .controlTypes4And256 = true,
                        .extraPtzCommand = true,
                        .reissueMethod103 = true,
                        .passwordRecovery = true,
                        .watchCodec4 = true,
                        .imageQualitySetting = true});
}

void Q7ProductInfo_Family681000::adjustCapsAfterLoad() {
    // These lists repeat what the model rows below set: the first holds the models with PTZ type
    // 1, the second the kind A models. A new 681000 model has to be entered in both places, or a
    // loaded object will differ from a constructed one.
    restorePtzAndAlarms(*this, {681001, 681002, 681003, 681004, 681005, 681006}, {681001, 681003, 681005, 681006});
}

Q7ProductInfo_Family820000::Q7ProductInfo_Family820000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 820000, oem, firmwareType, name, descriptor) {
    // The profile with each option off. The models of this family have PTZ type 0 and no alarm
    // events, so the class has no load rule to go with it.
    applyProfile681000(*this, modelCode, descriptor,
                       {.resolutions = {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}},
                        .compatibleType = 32,
                        .controlTypes4And256 = false,
                        .extraPtzCommand = false,
                        .reissueMethod103 = false,
                        .passwordRecovery = false,
                        .watchCodec4 = false,
                        .imageQualitySetting = false});
}

Q7ProductInfo_Family821000::Q7ProductInfo_Family821000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 821000, oem, firmwareType, name, descriptor) {
    // Equal to 820000 except for the password-recovery values and the image-quality setting.
    applyProfile681000(*this, modelCode, descriptor,
                       {.resolutions = {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}},
                        .compatibleType = 32,
                        .controlTypes4And256 = false,
                        .extraPtzCommand = false,
                        .reissueMethod103 = false,
                        .passwordRecovery = true,
                        .watchCodec4 = false,
                        .imageQualitySetting = true});
}

Q7ProductInfo_Family680000::Q7ProductInfo_Family680000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 680000, oem, firmwareType, name, descriptor) {
    // The list of 681000 with 320x240 put in front, which also lowers the multi-view minimum to
    // 320x240. Password recovery, watch codec 4 and the image-quality setting are off here.
    applyProfile681000(*this, modelCode, descriptor,
                       {.resolutions = {{320, 240}, {640, 480}, {1600, 1200}, {2592, 1944}},
                        .compatibleType = 34,
                        .controlTypes4And256 = true,
                        .extraPtzCommand = true,
                        .reissueMethod103 = true,
                        .passwordRecovery = false,
                        .watchCodec4 = false,
                        .imageQualitySetting = false});
}

// 680002 has no class: neither PTZ nor network alarms.
void Q7ProductInfo_Family680000::adjustCapsAfterLoad() {
    // 680004 and 680006 are kind S with PTZ type 1, so they stand in the first list and not in the
    // second.
    restorePtzAndAlarms(*this, {680001, 680003, 680004, 680005, 680006, 680007, 680008, 680009},
                        {680001, 680003, 680005, 680007, 680008, 680009});
}

}  // namespace Morv

// ---- Models ----

namespace Morv::catalogue {
namespace {

// Kind S: no audio, alarm or search; authorities and PTZ type of its own.
void applyKindS(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint32_t authorities, uint8_t ptzType) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    // The family profile has already run setAccessRows, so this later write is the one that
    // stands. It goes together with searchCount 0 and record database type 0 below; a searchable
    // family such as 740000 sets true, 1 and 3.
    c.remoteAccessableCaps.supportSearch = false;
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(0, 0, 0, 0);
    auto& users = c.remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(0, 0, 0, authorities);
    // For the 680000 and 681000 models this value must agree with the first list of
    // restorePtzAndAlarms, which sets type 1 again after loading.
    c.remotePtzCaps.ptzType = ptzType;
    c.remoteAdminCaps.eventLog = false;
    c.remoteWatchCaps.audioSync = false;
    c.recordDbCaps.type = 0;
}

// Kind A: audio and alarms with network alarm events, no search; alarm outputs and authorities
// of its own.
void applyKindA(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint8_t alarmOutCount,
                uint32_t authorities) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = false;
    addAudioCodecs(c.audioCodecInfo, {5, 6});
    auto& d = c.deviceCaps;
    // The 681000 models pass 0 alarm outputs and the 680000 models 1; the single alarm input is
    // the same for both.
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(1, 1, 1, alarmOutCount);
    auto& users = c.remoteAccessCaps;
    // Search stays at 0 as in kind S, but audio gets 10 for input and 1 for output, to match the
    // audio counts set above.
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(0, 10, 1, authorities);
    c.remoteAccessableCaps.supportVoip = 1;
    c.remotePtzCaps.ptzType = 1;
    c.remoteAudioCaps.type = 4;
    c.remoteAdminCaps.eventLog = false;
    c.remoteWatchCaps.audioSync = true;
    c.recordDbCaps.type = 0;
    add(c.eventCaps.events, {500000, 500001, 1, 2, 3, 4});
    add(c.eventCaps.networkEventSupportType, {3});
    // The same two events that restorePtzAndAlarms adds after loading, so a change here has to be
    // made there too.
    add(c.eventCaps.networkAlarmEvents, {2, 3});
}

}  // namespace
}  // namespace Morv::catalogue

// The body runs after the family constructor and uses the name descriptor, which Q7_CAMERA_MODEL
// has to supply as a parameter. Code is pasted into the class name, so it must be a plain number.
#define Q7_MODEL_S(Code, Family, Authorities, Ptz) \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Family) { applyKindS(*this, descriptor, Authorities, Ptz); }
// The last two arguments stand in another order than in Q7_MODEL_S: here the authorities come
// last. Swapping them would still compile: 1490 cut to uint8_t gives 210 alarm outputs, and the
// authorities would become 1.
#define Q7_MODEL_A(Code, Family, AlarmOut, Authorities) \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Family) { applyKindA(*this, descriptor, AlarmOut, Authorities); }

// The authorities follow a pattern in these rows: 1106, 1234 and 1490 are 0x452, 0x4D2 and 0x5D2.
// Rows with PTZ type 1 carry 0x80, and those that also have an alarm output carry 0x100. Keep this
// in mind when copying a row for a new model.
Q7_MODEL_A(681001, Q7ProductInfo_Family681000, 0, 1234)
Q7_MODEL_S(681002, Q7ProductInfo_Family681000, 1234, 1)
Q7_MODEL_A(681003, Q7ProductInfo_Family681000, 0, 1234)
Q7_MODEL_S(681004, Q7ProductInfo_Family681000, 1234, 1)
Q7_MODEL_A(681005, Q7ProductInfo_Family681000, 0, 1234)
Q7_MODEL_A(681006, Q7ProductInfo_Family681000, 0, 1234)
Q7_MODEL_S(820001, Q7ProductInfo_Family820000, 1106, 0)
Q7_MODEL_S(820002, Q7ProductInfo_Family820000, 1106, 0)
Q7_MODEL_S(821001, Q7ProductInfo_Family821000, 1106, 0)
Q7_MODEL_S(821002, Q7ProductInfo_Family821000, 1106, 0)
Q7_MODEL_A(680001, Q7ProductInfo_Family680000, 1, 1490)
Q7_MODEL_A(680003, Q7ProductInfo_Family680000, 1, 1490)
Q7_MODEL_S(680004, Q7ProductInfo_Family680000, 1234, 1)
Q7_MODEL_A(680005, Q7ProductInfo_Family680000, 1, 1490)
Q7_MODEL_S(680006, Q7ProductInfo_Family680000, 1234, 1)
Q7_MODEL_A(680007, Q7ProductInfo_Family680000, 1, 1490)
Q7_MODEL_A(680008, Q7ProductInfo_Family680000, 1, 1490)
Q7_MODEL_A(680009, Q7ProductInfo_Family680000, 1, 1490)

#undef Q7_MODEL_S
#undef Q7_MODEL_A

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Ordered by model code, so the 680000 models come before those of 681000, unlike in the rows
// above. The second argument is 1 for the models that set PTZ type 1 and 0 for the others. The
// array size is deduced, so a new model needs just its line in the right place.
constexpr std::array family681000Cameras = {
    camera<Q7ProductInfo_Model680001>(680001, 1),
    camera<Q7ProductInfo_Model680003>(680003, 1),
    camera<Q7ProductInfo_Model680004>(680004, 1),
    camera<Q7ProductInfo_Model680005>(680005, 1),
    camera<Q7ProductInfo_Model680006>(680006, 1),
    camera<Q7ProductInfo_Model680007>(680007, 1),
    camera<Q7ProductInfo_Model680008>(680008, 1),
    camera<Q7ProductInfo_Model680009>(680009, 1),
    camera<Q7ProductInfo_Model681001>(681001, 1),
    camera<Q7ProductInfo_Model681002>(681002, 1),
    camera<Q7ProductInfo_Model681003>(681003, 1),
    camera<Q7ProductInfo_Model681004>(681004, 1),
    camera<Q7ProductInfo_Model681005>(681005, 1),
    camera<Q7ProductInfo_Model681006>(681006, 1),
    camera<Q7ProductInfo_Model820001>(820001, 0),
    camera<Q7ProductInfo_Model820002>(820002, 0),
    camera<Q7ProductInfo_Model821001>(821001, 0),
    camera<Q7ProductInfo_Model821002>(821002, 0),
};
// A model code entered twice or out of order stops the build here.
static_assert(sortedAndUnique(family681000Cameras));

}  // namespace

// The span points into a constant with static storage, so it stays valid after the return and the
// caller owns nothing.
std::span<const Entry> family681000Entries() { return family681000Cameras; }

}  // namespace Morv::catalogue
