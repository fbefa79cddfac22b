// IP-camera families 2020000 and 2570000 and their models. 2020000 leaves audio, alarms and
// search to its models (the search and audio block, reduced for OEM 200); 2570000 is a
// licence-plate camera with one 1080p stream, no audio and no search. Neither family copies the
// auto-iris byte again. Both read back with the installer-mode rule.
#include "Q7ProductInfo/catalogue/cameras/Family2020000.h"

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"
#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"
#include "Q7ProductInfo/catalogue/cameras/SearchAudioBlock.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2020000, F2570000 };

// f selects the position in each brace list, 0 for 2020000 and 1 for 2570000, and keep leaves the
// field as it stands. The shared rows come first and the matrix follows, so a matrix value
// replaces a shared one. Whatever is kept here is left for the model constructors.
void applyInstallerCameraProfile(Q7ProductInfo_IpCamera& c, Column f) {
    const bool oem200 = c.oem == 200;
    auto& access = c.remoteAccessableCaps;
    auto& users = c.remoteAccessCaps;
    auto& admin = c.remoteAdminCaps;
    auto& watch = c.remoteWatchCaps;
    auto& record = c.remoteRecordCaps;
    // Sets supportNamvo and supportNemlo to 1 for both families. The matrix turns them to 0 for
    // 2570000, so this call has to stay ahead of it.
    setAccessRows(access);
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = true;
    c.basicInfo.hybrid = false;
    c.deviceCaps.cameraCount = 1;
    c.deviceCaps.textInCount = 0;
    assign(users.adminCount, users.watchCount, users.recordCount)(2, 8, 1);
    applyCameraAdminRows(admin);
    assign(watch.motionDrawing, watch.interactiveBandwidthControl, watch.xframe, watch.transferMultiStream)(0, 0, 0, 1);
    assign(watch.tickType, watch.interactiveBandwidthControlVersion, watch.bandwidthTestType)(1, 0, 1);
    assign(watch.supportPivotQ7Setup, watch.supportRequestKeyFrame, watch.imageQualitySettingVersion)(1, 1, 1);
    watch.matVersion = 2;
    // setRecordRows would write the same four values, but it also inserts types 1, 2, 3 and 7 and
    // turns on the network-failure schedule, which 2570000 does not get here.
    assign(record.timeSync, record.retransfer, record.adaptiveRecording, record.remoteRecordVersion)(1, 1, 0, 3);
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 1;
    auto& encoder = c.encodingPerformanceCaps;
    // Shared encoder values go in before the family-specific multi-view range, compatibility type
    // and resolutions.
    setPtzEncoderValues(encoder);

    // The rows that differ:                                 2020000  2570000
    set(access.supportSearch, f,                             {keep,    0});
    set(access.supportNamvo, f,                              {1,       0});
    set(access.supportNemlo, f,                              {1,       0});
    // 2020000 leaves the whole record untouched; 2570000 counts one plate channel, a local one,
    // and no remote one.
    auto& anpr = c.anprSupportCaps;
    set(anpr.anprVersion, f,                                 {keep,    1});
    set(anpr.anprCount, f,                                   {keep,    1});
    set(anpr.localAnprCount, f,                              {keep,    1});
    set(anpr.remoteAnprCount, f,                             {keep,    0});
    set(c.deviceCaps.audioInCount, f,                        {keep,    0});
    set(c.deviceCaps.audioOutCount, f,                       {keep,    0});
    set(c.deviceCaps.alarmInCount, f,                        {keep,    1});
    set(c.deviceCaps.alarmOutCount, f,                       {keep,    2});
    set(users.searchCount, f,                                {keep,    0});
    set(users.audioInCount, f,                               {keep,    0});
    set(users.audioOutCount, f,                              {keep,    0});
    set(users.authorities, f,                                {keep,    0x5D2});
    set(c.remotePtzCaps.advancedPtz, f,                      {0,       keep});
    set(c.remoteAudioCaps.type, f,                           {keep,    0});
    // 2020000 writes no event log for OEM 200.
    set(admin.eventLog, f,                                   {oem200 ? keep : 1, 0});
    set(admin.uPnPCheckVersion, f,                           {1,       0});
    set(watch.audioSync, f,                                  {keep,    0});
    set(watch.streamCount, f,                                {4,       1});
    set(watch.supportPostEventFrame, f,                      {keep,    1});
    set(record.supportNetworkFailRecordingSchedule, f,       {1,       keep});
    set(record.supportDualRecording, f,                      {1,       keep});
    // Calls that write several fields at once do not fit the two-column form, so they test the
    // column instead.
    if (f == F2020000) clearTextInSearch(c.textInSearchCaps);
    set(c.recordDbCaps.type, f,                              {keep,    0});
    // The upper limit equals the larger size passed to applySensorResolutions below; a change of
    // sensor size has to reach both places.
    if (f == F2020000) setMultiView(encoder, 1, {640, 360}, {2592, 1944});
    if (f == F2020000) c.applyCompatibleType38(0);
    if (f == F2570000) c.applyCompatibleType40(0);

    addVideoCodecs(c.videoCodecInfo, {1});
    if (f == F2020000) addVideoCodecs(c.videoCodecInfo, {4, 7});
    add(admin.deviceControlTypes, {1});
    add(admin.addressConfigurationTypes, {0, 1});
    add(watch.commandTypes, {0});
    if (f == F2020000) add(watch.codecs, {2, 4});
    add(record.supportTypes, {0});
    if (f == F2020000) add(record.supportTypes, {1, 2, 3, 7});
    if (f == F2570000) add(record.supportTypes, {19});
    // The last argument is false for OEM 200, while the multi-view range above is set without
    // regard to the OEM.
    if (f == F2020000) applySensorResolutions(c, {2592, 1456}, {2592, 1944}, !oem200);
    if (f == F2570000) encoder.resolutionInfo.insert({1920, 1080});
    if (f == F2570000) add(c.eventCaps.anprEventSnapshotTypes, {0});
    auto& events = c.eventCaps.events;
    if (f == F2020000) add(events, {100, 101, 300000});
    // Brings 2020000 to nine event codes added here, against three for OEM 200.
    if (f == F2020000 && !oem200) add(events, {10, 11, 104, 105, 205, 206});
    // 2570000 works the other way round: five codes for every OEM, and a sixth, 300011, for OEM
    // 200.
    if (f == F2570000) add(events, {1, 2, 10, 11, 810001});
    if (f == F2570000 && oem200) add(events, {300011});
}

}  // namespace

// Each family constructor passes its own column. A further family needs a new enumerator at the
// end and a value in the same position of every matrix row.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2020000, applyInstallerCameraProfile(*this, F2020000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2570000, applyInstallerCameraProfile(*this, F2570000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2020001, 2020001, Q7ProductInfo_Family2020000) {
    // The family constructor has already run and kept supportSearch, searchCount and the audio and
    // alarm counts, so the model has to supply them.
    applySearchAudioBlock(*this);
    initCommonModelCaps(descriptor, true, false, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2020002, 2020002, Q7ProductInfo_Family2020000) {
    applySearchAudioBlock(*this);
    initCommonModelCaps(descriptor, true, false, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2570001, 2570001, Q7ProductInfo_Family2570000) {
    // No search and audio block here: the family profile has already written 0 for search and
    // audio, one alarm input and two alarm outputs. The first argument is false, where the 2020000
    // models pass true.
    initCommonModelCaps(descriptor, false, false, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// One table serves both families. 2570001 follows 2020002 to keep the codes ascending, as the
// assertion below requires.
constexpr std::array family2020000 = {
    camera<Q7ProductInfo_Model2020001>(2020001, 1),
    camera<Q7ProductInfo_Model2020002>(2020002, 1),
    camera<Q7ProductInfo_Model2570001>(2570001, 0),
};
static_assert(sortedAndUnique(family2020000));

}  // namespace

// Returns the entries of family 2570000 too, so that family needs no function of its own.
std::span<const Entry> family2020000Entries() { return family2020000; }

}  // namespace Morv::catalogue
