// IP-camera families 2300000, 2240000, 2600000 and 2540000 and their models: one profile whose
// differing rows are a matrix with a column per family. The models of 2300000 and 2240000 carry
// the encoder values; those of 2600000 may add licence-plate recognition.
#include "Q7ProductInfo/catalogue/cameras/Family2300000.h"

#include "Q7ProductInfo/catalogue/cameras/NetworkCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2300000, F2240000, F2600000, F2540000 };

// 2600000 and 2540000: the 1080p list, multi-view, encoder values and the sensor-rate rule
// that the firmware type takes part in.
void apply1080pEncoder(Q7ProductInfo_IpCamera& c, Column f) {
    // Called from the family profile, so the models of these two families need no encoder block of
    // their own.
    auto& encoder = c.encodingPerformanceCaps;
    replaceResolutions(encoder, {{352, 240}, {640, 360}, {1280, 720}, {1920, 1080}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // Either condition alone switches the rate off. OEM 110 with firmware type 2 gives true, OEM
    // 110 with type 3 gives false, and OEM 200 gives false for any type.
    encoder.supportSensorFrameRate = !(c.oem == 200 || c.firmwareType == 3);
    if (f == F2600000) c.applyCompatibleType59(0);
    if (f == F2540000) c.applyCompatibleType47(0);
}

// Builds the rows of all four families in layers: encoder values for 2600000 and 2540000, the
// shared rows, the matrix row by row, the code lists, and last the removal of audio. Column f must
// belong to the family being built. For 2300000 and 2240000 the encoder part is left out here, and
// their models supply it through applyBlockA.
void applyFourStreamProfile(Q7ProductInfo_IpCamera& c, uint32_t modelCode, Column f) {
    if (f == F2600000 || f == F2540000) apply1080pEncoder(c, f);

    // The shared rows come first so that the assignments and the matrix below have the last word
    // on a field that both write.
    applyNetworkCameraBaseRows(c);
    applyAudioAlarmSearchBlock(c);
    auto& w = c.remoteWatchCaps;
    assign(w.streamCount, w.xframe, w.supportPivotQ7Setup, w.supportRequestKeyFrame)(4, 0, 1, 1);
    w.remoteAudioCommandVersion = 1;
    // Drops bit 0 only: 0x5 becomes 0x4.
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    auto& ptz = c.remotePtzCaps;
    // The rows that differ:                      2300000  2240000  2600000  2540000
    set(c.remoteAccessableCaps.supportAudio, f,    {0,       0,       1,       1});
    set(c.deviceCaps.alarmInCount, f,              {1,       1,       2,       1});
    set(c.remoteAccessCaps.authorities, f,         {0x3552,  0x35D2,  0x35D2,  0x3552});
    set(ptz.advancedPtz, f,                        {0,       0,       1,       0});
    set(ptz.ptzPresetType, f,                      {keep,    keep,    1,       keep});
    set(ptz.ptzType, f,                            {keep,    1,       2,       keep});
    set(w.imageQualitySettingVersion, f,           {1,       1,       1,       0});

    // Added for silent models too; the removal of audio at the end therefore has to stay after
    // this line.
    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    add(w.codecs, {1, 3});
    // 2600000 has the higher PTZ type and the advanced flag in the matrix, yet only 2240000 gets
    // this extra command.
    if (f == F2240000) append(ptz.extraPtzCommands, {0});
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    // Codes 201 and 202 go into the search list here and into the event list below; the two
    // additions belong together.
    if (f == F2540000) add(c.remoteSearchCaps.events, {201, 202});
    auto& events = c.eventCaps.events;
    add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
    if (f == F2240000) add(events, {1250000000, 1250000001, 1280000000, 1280000001});
    if (f == F2600000) add(events, {1250000000, 1250000001});
    if (f == F2540000) add(events, {201, 202});

    // The models ending in 3 and 4 of the twin families have no audio.
    if ((f == F2300000 || f == F2240000) && (modelCode % 10 == 3 || modelCode % 10 == 4)) c.removeAudioCaps();
}

// Sensor-rate rules: R1 with the firmware type, R2 by the OEM alone.
enum class SensorRule : uint8_t { R1, R2 };

// Block A: the 16:9 list up to maximum, multi-view from 640 x 360, the encoder values and the
// sensor-rate rule; then the compatibility type the maximum gives.
void applyBlockA(Q7ProductInfo_IpCamera& c, Resolution maximum, SensorRule rule) {
    auto& encoder = c.encodingPerformanceCaps;
    // The callers pass a maximum above 1920 x 1080, so it extends the three fixed sizes: 3072 x
    // 1728 gives a list of four that ends there.
    replaceResolutions(encoder, {{640, 360}, {1280, 720}, {1920, 1080}, maximum});
    applyEncoderRows(c, maximum);
    // The rules part only at firmware type 3: with OEM 110 and type 3, R1 gives false and R2 gives
    // true. OEM 200 gives false under both.
    encoder.supportSensorFrameRate = !(c.oem == 200 || (rule == SensorRule::R1 && c.firmwareType == 3));
    // Only the width is tested. 3840 x 2160 takes type 48; 3072 x 1728, like any other width,
    // takes type 52.
    if (maximum.width == 3840) c.applyCompatibleType48(0);
    else c.applyCompatibleType52(0);
}

// Block P: licence-plate recognition.
void applyBlockP(Q7ProductInfo_IpCamera& c) {
    add(c.eventCaps.events, {810001});
    add(c.eventCaps.anprEventSnapshotTypes, {0});
    add(c.remoteRecordCaps.supportTypes, {19});
    auto& anpr = c.anprSupportCaps;
    // The single recognition channel is a local one: a count of 1, made up of 1 local and 0
    // remote.
    assign(anpr.anprVersion, anpr.anprCount, anpr.localAnprCount, anpr.remoteAnprCount)(1, 1, 1, 0);
}

}  // namespace

// The family code and the column are given separately and must name the same family; a wrong
// column would still compile and fill in another family's rows. The model code is passed on for
// the rule about models ending in 3 and 4.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2300000, applyFourStreamProfile(*this, modelCode, F2300000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2240000, applyFourStreamProfile(*this, modelCode, F2240000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2600000, applyFourStreamProfile(*this, modelCode, F2600000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2540000, applyFourStreamProfile(*this, modelCode, F2540000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2300001, 2300001, Q7ProductInfo_Family2300000) {
    // The family constructor sets no encoder values for 2300000, so each of its models has to
    // apply this block.
    applyBlockA(*this, {3840, 2160}, SensorRule::R1);
    // Comes last in the models here, after their blocks and removals.
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2300002, 2300002, Q7ProductInfo_Family2300000) {
    applyBlockA(*this, {3072, 1728}, SensorRule::R1);
    initCommonModelCaps(descriptor, true, true, true);
}
// Has no removal of its own: 2300003 % 10 is 3, so the family profile has already taken the audio
// out.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2300003, 2300003, Q7ProductInfo_Family2300000) {
    applyBlockA(*this, {3840, 2160}, SensorRule::R1);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2300004, 2300004, Q7ProductInfo_Family2300000) {
    applyBlockA(*this, {3072, 1728}, SensorRule::R1);
    initCommonModelCaps(descriptor, true, true, true);
}

// Same maximum as 2300001 but with rule R2, so firmware type 3 does not switch the sensor rate
// off.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2240001, 2240001, Q7ProductInfo_Family2240000) {
    applyBlockA(*this, {3840, 2160}, SensorRule::R2);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2240002, 2240002, Q7ProductInfo_Family2240000) {
    applyBlockA(*this, {3072, 1728}, SensorRule::R2);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2240003, 2240003, Q7ProductInfo_Family2240000) {
    applyBlockA(*this, {3840, 2160}, SensorRule::R2);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2240004, 2240004, Q7ProductInfo_Family2240000) {
    applyBlockA(*this, {3072, 1728}, SensorRule::R2);
    initCommonModelCaps(descriptor, true, true, true);
}

// Block A is not needed here, as the family profile has already set the 1080p encoder values. This
// model keeps its audio and adds plate recognition.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2600001, 2600001, Q7ProductInfo_Family2600000) {
    applyBlockP(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
// The rule on the last digit covers only 2300000 and 2240000, so a silent model of this family has
// to remove its audio itself.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2600002, 2600002, Q7ProductInfo_Family2600000) {
    removeAudioCaps();
    applyBlockP(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2600003, 2600003, Q7ProductInfo_Family2600000) {
    initCommonModelCaps(descriptor, true, true, true);
}
// Neither audio nor plate recognition; 2600003 differs from it only in keeping the audio.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2600004, 2600004, Q7ProductInfo_Family2600000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2540001, 2540001, Q7ProductInfo_Family2540000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2540002, 2540002, Q7ProductInfo_Family2540000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Ordered by model code, not by the order of the classes above, so 2240000 comes first. The second
// argument is the same within a family: 1 for 2240000 and 2600000, 0 for the other two.
constexpr std::array fourStreamCameras = {
    camera<Q7ProductInfo_Model2240001>(2240001, 1), camera<Q7ProductInfo_Model2240002>(2240002, 1),
    camera<Q7ProductInfo_Model2240003>(2240003, 1), camera<Q7ProductInfo_Model2240004>(2240004, 1),
    camera<Q7ProductInfo_Model2300001>(2300001, 0), camera<Q7ProductInfo_Model2300002>(2300002, 0),
    camera<Q7ProductInfo_Model2300003>(2300003, 0), camera<Q7ProductInfo_Model2300004>(2300004, 0),
    camera<Q7ProductInfo_Model2540001>(2540001, 0), camera<Q7ProductInfo_Model2540002>(2540002, 0),
    camera<Q7ProductInfo_Model2600001>(2600001, 1), camera<Q7ProductInfo_Model2600002>(2600002, 1),
    camera<Q7ProductInfo_Model2600003>(2600003, 1), camera<Q7ProductInfo_Model2600004>(2600004, 1),
};
// A new model must be placed by its code, for example 2300005 after 2300004, or the build stops
// here.
static_assert(sortedAndUnique(fourStreamCameras));

}  // namespace

// Returns a view of the static array, without a copy; it remains valid as long as the program
// runs.
std::span<const Entry> family2300000Entries() { return fourStreamCameras; }

}  // namespace Morv::catalogue
