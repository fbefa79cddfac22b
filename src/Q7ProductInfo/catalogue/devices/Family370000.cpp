// Video-encoder families 370000, 2720000, 2090000 and 2680000 and their models. The last three
// share one profile whose differing rows are a matrix with a column per family.
#include "Q7ProductInfo/catalogue/devices/Family370000.h"

namespace Morv {

using namespace catalogue;

// The last three arguments share one type, so swapping them compiles without complaint. They
// decide the audio outputs, the PTZ rights and the IP mode. The base gets firmware type 0, as this
// family takes none from its caller.
Q7ProductInfo_Family370000::Q7ProductInfo_Family370000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       uint8_t audioOut, uint8_t ptz, uint8_t ipMode)
    : Q7ProductInfo_VideoEncoder(1, 370000, oem, 0, name) {
    modelLine.push_back(modelCode);
    // OEM 220 is the variant without remote recording. It gets record support 0, record count 0
    // and record version 1 with no support types added; other OEMs get 1, 1, version 3 and types 0
    // to 3.
    const bool oem220 = oem == 220;
    auto& e = encodingPerformanceCaps;
    // Targets and values are matched by position: encoding and performance get 1, the four between
    // them 2. A field inserted in one list needs its value at the same place in the other.
    assign(e.encoding, e.resolution, e.quality, e.bitrate, e.ips, e.performance)(1, 2, 2, 2, 2, 1);
    auto& a = remoteAccessableCaps;
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp, a.portType, a.saveEncryptionType,
           a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio)(1, 1, 1, 1, 1, 3, 1, 1, 0, 0);
    a.supportRecord = !oem220;
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc, a.supportPush,
           a.supportNemlo)(1, 1, 0, 0, 0, 0, 1);
    characterSetCaps.characterSet = 1;
    assign(ipModeCaps.ipMode, ipModeCaps.installerMode)(ipMode, 1);
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {4});
    // The four audio inputs are fixed, while the outputs follow the constructor's argument.
    assign(deviceCaps.audioInCount, deviceCaps.audioOutCount, deviceCaps.alarmInCount, deviceCaps.alarmOutCount,
           deviceCaps.textInCount)(4, audioOut, 0, 0, 0);
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.searchCount)(2, 8, 0);
    users.recordCount = oem220 ? 0 : 1;
    remotePtzCaps.advancedPtz = ptz != 0;
    assign(users.audioInCount, users.audioOutCount)(10, audioOut);
    // The two values differ by exactly 128, so 1746 is 1618 with that one bit added. It goes with
    // the advanced PTZ flag set above from the same argument.
    users.authorities = ptz != 0 ? 1746 : 1618;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion)(0, 2, 0, 1, 1, 2);
    // Depends on the same argument as the output counts: no audio output gives type 1, one or more
    // gives type 4.
    remoteAudioCaps.type = audioOut != 0 ? 4 : 1;
    assign(admin.partialSetup, admin.partialSetupVersion, admin.logType, admin.logSearchFilter)(1, 1, 1, 0);
    admin.remoteResetTypes.clear();
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion,
           admin.dulvSetupType, admin.dulvSetupTypeDefault)(0, 0, 0, 0, 8, 8);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = remoteWatchCaps;
    assign(w.streamCount, w.xframe, w.motionDrawing, w.audioSync, w.interactiveBandwidthControl,
           w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(
        4, 0, 0, 1, 0, 1, 1, 0, 1);
    add(w.commandTypes, {0});
    auto& record = remoteRecordCaps;
    assign(record.timeSync, record.retransfer, record.adaptiveRecording)(1, 0, 0);
    if (oem220) record.remoteRecordVersion = 1;
    if (!oem220) record.remoteRecordVersion = 3;
    // Must agree with the record version chosen above: the types are listed only with version 3.
    if (!oem220) add(record.supportTypes, {0, 1, 2, 3});
    auto& search = remoteSearchCaps;
    assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
           search.audioPlay)(0, 0, 0, 0, 0, 0);
    search.events.clear();
    // Only the lowest bit is cleared; the rest of the mask stays as the base left it.
    remoteClipCopyCaps.includeData &= ~0x1u;
    search.virtualChannelMap = 0;
    clipCopyFields(remoteClipCopyCaps)(0, 0, 0, 0, 0, 0, 0, 0, 0);
    assign(textInSearchCaps.version, textInSearchCaps.matchWholeWord, textInSearchCaps.transactionWise)(0, 0, 0);
    remoteArchiveCaps.version = 0;
    add(eventCaps.events, {100, 101, 201, 202, 205, 206, 300000, 300005, 300006, 300007});
    eventCaps.type = 1;
    recordDbCaps.type = 0;
}

// Brings a loaded encoder up to the current rules. Some steps fill in only what is missing, but
// the setup type is overwritten whatever was stored.
void Q7ProductInfo_Family370000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 103);
    // Repeats the constructor's rule for OEM 220 on stored data. An encoder stored with recording
    // on loses it and gets the constructor's three recording flags; one stored with it off is not
    // touched here.
    if (oem == 220 && remoteAccessableCaps.supportRecord) {
        remoteAccessableCaps.supportRecord = false;
        assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 0, 0);
    }
    remoteAdminCaps.setupType = 2;
    // Tested for emptiness so that a stored list with other entries is kept as it is, not merged
    // with the defaults.
    if (remoteAdminCaps.addressConfigurationTypes.empty()) add(remoteAdminCaps.addressConfigurationTypes, {0, 1});
    // The constructor itself writes 0, so an encoder stored with that value comes back with 1.
    if (remoteAdminCaps.uPnPCheckVersion == 0) remoteAdminCaps.uPnPCheckVersion = 1;
}

namespace {

// The matrix's columns.
enum Column : size_t { F2720000, F2090000, F2680000 };

// Needs a fully built base, because it reads the OEM and firmware type from the object. It runs
// before the model's body, so the camera counts in the matrix are defaults that a model may
// replace. Matrix rows follow the order of the enum, not the numeric order of the codes.
void applyCameraShapedEncoderProfile(Q7ProductInfo_VideoEncoder& c, Column f, const CameraDescriptor& descriptor) {
    // The IP mode comes from the descriptor, where family 370000 takes it as a plain argument.
    c.ipModeCaps.ipMode = Q7ProductInfo_IpCamera::descriptorIpMode(descriptor);
    auto& encoder = c.encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    // Family 2090000 stays with the five sizes above; the other two end up with ten.
    if (f != F2090000) add(encoder.resolutionInfo, {{480, 240}, {960, 240}, {960, 480}, {720, 240}, {720, 480}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // One value fills the type and both lists, so each encoder is listed as compatible with its
    // own type only: 43 for 2090000, 62 for the two others. Families 2720000 and 2680000 therefore
    // share a type.
    const uint8_t compatible = f == F2090000 ? 43 : 62;
    encoder.compatibleType = compatible;
    add(encoder.compatibleFrom, {compatible});
    add(encoder.compatibleTo, {compatible});
    auto& a = c.remoteAccessableCaps;
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp, a.supportPush, a.supportNemlo, a.portType,
           a.saveEncryptionType, a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio)(
        1, 1, 1, 1, 0, 1, 1, 3, 1, 1, 0, 0);
    // The rows that differ:                           2720000  2090000  2680000
    set(a.supportRecord, f,                              {1,       0,       0});
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    c.characterSetCaps.characterSet = 1;
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(0, 0);
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    set(c.deviceCaps.cameraCount, f,                     {8,       16,      16});
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.textInCount)(0, 0, 0, 0, 0);
    auto& admin = c.remoteAdminCaps;
    admin.deviceControlVersion = 2;
    auto& users = c.remoteAccessCaps;
    assign(users.adminCount, users.searchCount)(2, 0);
    set(users.watchCount, f,                             {8,       3,       3});
    set(users.recordCount, f,                            {1,       0,       0});
    // 1106 is 512 less than the 1618 of family 370000. It also lacks the 128 which that family
    // ties to PTZ, in line with the advanced PTZ flag being off here.
    assign(users.audioInCount, users.audioOutCount, users.authorities)(0, 0, 1106);
    c.remotePtzCaps.advancedPtz = false;
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion, admin.partialSetup, admin.partialSetupVersion, admin.logType,
           admin.logSearchFilter, admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion)(0, 2, 0, 1, 1, 2, 1, 1, 1,
                                                                                              0, 0, 0, 1);
    // Control type 1 is withheld from 2090000; type 12 goes to all three.
    if (f != F2090000) add(admin.deviceControlTypes, {1});
    add(admin.deviceControlTypes, {12});
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault, admin.setupType)(8, 8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    admin.troubleshootDumpSupportType = 2;
    // Must come after the base constructor has stored the OEM and firmware type, since both are
    // passed on. The cast turns the unsigned OEM code into the signed type given to this call.
    Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(admin, static_cast<int32_t>(c.oem), c.firmwareType,
                                                                 Q7ProductInfo_IpCamera::descriptorKind(descriptor),
                                                                 false, true);
    auto& w = c.remoteWatchCaps;
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl)(0, 0, 0);
    set(w.streamCount, f,                                {4,       2,       2});
    assign(w.xframe, w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(
        0, 1, 1, 0, 1);
    add(w.commandTypes, {0});
    w.supportPivotQ7Setup = 1;
    add(w.codecs, {2});
    assign(w.supportRequestKeyFrame, w.matVersion)(1, 2);
    auto& record = c.remoteRecordCaps;
    // Time synchronisation is set for all three families, including the two without recording.
    record.timeSync = true;
    // Matches the matrix, where only 2720000 has record support and a record count of 1. Giving
    // another family recording means changing those two rows and this condition together.
    if (f == F2720000) {
        assign(record.retransfer, record.adaptiveRecording, record.remoteRecordVersion, record.supportDualRecording)(
            1, 0, 3, 1);
        add(record.supportTypes, {0, 1, 2, 3, 7});
        record.supportNetworkFailRecordingSchedule = 1;
    }
    c.remoteArchiveCaps.version = 0;
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 201, 202});
    c.eventCaps.type = 1;
}

}  // namespace

// The code is pasted into both the class name and the column name, so constructor and column
// cannot drift apart. A family without a matching enumerator, such as F2720000 for 2720000, does
// not compile.
#define Q7_CAMERA_SHAPED_ENCODER_CONSTRUCTOR(Code)                                                                 \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor) \
        : Q7ProductInfo_VideoEncoder(1, Code, oem, firmwareType, name, descriptor) {                               \
        modelLine.push_back(modelCode);                                                                             \
        applyCameraShapedEncoderProfile(*this, F##Code, descriptor);                                               \
    }

// The descriptor is used twice, by the base constructor and by the profile. Model 2720001 gets
// 2720000 and then 2720001 in its line.
Q7_CAMERA_SHAPED_ENCODER_CONSTRUCTOR(2720000)
Q7_CAMERA_SHAPED_ENCODER_CONSTRUCTOR(2090000)
Q7_CAMERA_SHAPED_ENCODER_CONSTRUCTOR(2680000)

#undef Q7_CAMERA_SHAPED_ENCODER_CONSTRUCTOR

}  // namespace Morv

// ---- Models ----

Q7_MODEL_OEM_NAME_OPTIONS3(Q7ProductInfo_Model370001, 370001, Q7ProductInfo_Family370000) {
    // The family sets the audio, alarm and text counts but no camera count, so each model has to
    // give one.
    deviceCaps.cameraCount = 4;
}
Q7_MODEL_OEM_NAME_OPTIONS3(Q7ProductInfo_Model370002, 370002, Q7ProductInfo_Family370000) {
    deviceCaps.cameraCount = 8;
}
// Only the device's audio-output count changes: the remote count and the audio type keep what
// the audio-output argument gave them.
Q7_MODEL_OEM_NAME_OPTIONS3(Q7ProductInfo_Model370101, 370101, Q7ProductInfo_Family370000) {
    // Overrides the family's stand-alone value of 1.
    basicInfo.standAlone = false;
    // The audio inputs rise from the family's 4 to 16, one for each camera.
    assign(deviceCaps.cameraCount, deviceCaps.audioInCount, deviceCaps.audioOutCount)(16, 16, 0);
    auto& a = remoteAccessableCaps;
    // All five are on in the family, so they have to be switched off here one by one.
    assign(a.supportRtp, a.supportRtsp, a.supportPelvane, a.supportNamvo, a.supportNemlo)(0, 0, 0, 0, 0);
    // Replaces the family's 8 in both fields, keeping the type and its default equal.
    assign(remoteAdminCaps.dulvSetupType, remoteAdminCaps.dulvSetupTypeDefault)(1, 1);
    add(remoteWatchCaps.commandTypes, {0});
    remoteWatchCaps.supportRequestKeyFrame = 1;
}

// Equals the family's column in the matrix, so the count stays 8.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2720001, 2720001, Q7ProductInfo_Family2720000) { deviceCaps.cameraCount = 8; }
// Lowers the 16 that the family's column gave; without this line the model would report twice its
// cameras.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2090001, 2090001, Q7ProductInfo_Family2090000) { deviceCaps.cameraCount = 8; }
Q7_CAMERA_MODEL(Q7ProductInfo_Model2090002, 2090002, Q7ProductInfo_Family2090000) { deviceCaps.cameraCount = 16; }
// Also replaces a family value of 16, while 2680002 below restates it.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2680001, 2680001, Q7ProductInfo_Family2680000) { deviceCaps.cameraCount = 8; }
Q7_CAMERA_MODEL(Q7ProductInfo_Model2680002, 2680002, Q7ProductInfo_Family2680000) { deviceCaps.cameraCount = 16; }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t server = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Sorted by code and not in the order of the sections above, so the 2720000 family comes last.
// Only models are listed, no bare family code.
constexpr std::array encoders = {
    oemNameOptions<Q7ProductInfo_Model370001>(server, 370001, 0, 1, 0),
    oemNameOptions<Q7ProductInfo_Model370002>(server, 370002, 0, 1, 0),
    oemNameOptions<Q7ProductInfo_Model370101>(server, 370101, 0, 1, 0),
    camera<Q7ProductInfo_Model2090001>(2090001, 0),
    camera<Q7ProductInfo_Model2090002>(2090002, 0),
    camera<Q7ProductInfo_Model2680001>(2680001, 0),
    camera<Q7ProductInfo_Model2680002>(2680002, 0),
    camera<Q7ProductInfo_Model2720001>(2720001, 0),
};
// A new model appended at the end without regard to its code fails here at compile time.
static_assert(sortedAndUnique(encoders));

}  // namespace

// Hands out a view, not a copy; the array is constant and lives as long as the program.
std::span<const Entry> family370000Entries() { return encoders; }

}  // namespace Morv::catalogue
