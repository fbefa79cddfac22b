// IP-camera families 2290000 and 2230000 and their models 2290001 to 2290004 and 2230001 to
// 2230004. The families set no resolutions or encoder values: each model sets its sensor's. The
// families take the audio from their ...003 and ...004 models. Both read back with the plain
// fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2290000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2290000, F2230000 };

void applyModelEncodedCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f,
                                    uint32_t modelCode) {
    copyAutoIris(c, descriptor);
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    c.remoteAccessableCaps.supportAudio = false;
    c.remoteWatchCaps.xframe = false;

    // The rows that differ:                           2290000  2230000
    set(c.remoteAccessCaps.authorities, f,              {0x3552,  0x35D2});
    set(c.remotePtzCaps.ptzType, f,                     {keep,    1});
    if (f == F2230000) append(c.remotePtzCaps.extraPtzCommands, {0});
    if (f == F2230000) add(c.eventCaps.events, {1250000000, 1250000001, 1280000000, 1280000001});

    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    add(c.remoteWatchCaps.codecs, {1, 3});
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    add(c.eventCaps.events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
    c.remoteClipCopyCaps.includeData &= ~0x1u;

    // Exact codes: the family's own models without audio.
    const uint32_t family = f == F2290000 ? 2290000 : 2230000;
    if (modelCode == family + 3 || modelCode == family + 4) c.removeAudioCaps();
}

}  // namespace

Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2290000, applyModelEncodedCameraProfile(*this, descriptor, F2290000, modelCode))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2230000, applyModelEncodedCameraProfile(*this, descriptor, F2230000, modelCode))

namespace {

// A model's sensor: 3840x2160 with compatibility type 48, or 3072x1728 with type 52.
enum class Sensor { Uhd, Wide3m };

// The sensor's four resolutions (after emptying), the encoder block up to the largest, the
// sensor-frame-rate flag and the sensor's compatibility type.
void applySensor(Q7ProductInfo_IpCamera& c, Sensor sensor, bool firmware3SensorRateOff) {
    const Resolution largest = sensor == Sensor::Uhd ? Resolution(3840, 2160) : Resolution(3072, 1728);
    replaceResolutions(c.encodingPerformanceCaps, {{640, 360}, {1280, 720}, {1920, 1080}, largest});
    applyEncoderRows(c, largest);
    const bool sensorRateOff = c.oem == 200 || (firmware3SensorRateOff && c.firmwareType == 3);
    c.encodingPerformanceCaps.supportSensorFrameRate = sensorRateOff ? 0 : 1;
    if (sensor == Sensor::Uhd) c.applyCompatibleType48(0);
    else c.applyCompatibleType52(0);
}

}  // namespace
}  // namespace Morv

// ---- Models ----

// Family 2290000: firmware type 3 turns the sensor frame rate off too.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2290001, 2290001, Q7ProductInfo_Family2290000) {
    applySensor(*this, Sensor::Uhd, true);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2290002, 2290002, Q7ProductInfo_Family2290000) {
    applySensor(*this, Sensor::Wide3m, true);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2290003, 2290003, Q7ProductInfo_Family2290000) {
    applySensor(*this, Sensor::Uhd, true);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2290004, 2290004, Q7ProductInfo_Family2290000) {
    applySensor(*this, Sensor::Wide3m, true);
    initCommonModelCaps(descriptor, true, true, true);
}

// Family 2230000: only OEM 200 turns the sensor frame rate off.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2230001, 2230001, Q7ProductInfo_Family2230000) {
    applySensor(*this, Sensor::Uhd, false);
    // Hash-log step.
    if (firmwareType == 3) {
        remoteClipCopyCaps.supportHashLog = 1;
        add(remoteClipCopyCaps.supportEncryptAlgorithms, {2});
    } else {
        remoteClipCopyCaps.supportHashLog = 0;
    }
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2230002, 2230002, Q7ProductInfo_Family2230000) {
    applySensor(*this, Sensor::Wide3m, false);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2230003, 2230003, Q7ProductInfo_Family2230000) {
    applySensor(*this, Sensor::Uhd, false);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2230004, 2230004, Q7ProductInfo_Family2230000) {
    applySensor(*this, Sensor::Wide3m, false);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2290000 = {
    camera<Q7ProductInfo_Model2230001>(2230001, 1),
    camera<Q7ProductInfo_Model2230002>(2230002, 1),
    camera<Q7ProductInfo_Model2230003>(2230003, 1),
    camera<Q7ProductInfo_Model2230004>(2230004, 1),
    camera<Q7ProductInfo_Model2290001>(2290001, 0),
    camera<Q7ProductInfo_Model2290002>(2290002, 0),
    camera<Q7ProductInfo_Model2290003>(2290003, 0),
    camera<Q7ProductInfo_Model2290004>(2290004, 0),
};
static_assert(sortedAndUnique(family2290000));

}  // namespace

std::span<const Entry> family2290000Entries() { return family2290000; }

}  // namespace Morv::catalogue
