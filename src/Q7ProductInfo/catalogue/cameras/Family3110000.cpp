// IP-camera families 3110000, 3020000, 3030000, 3050000, 2960000, 2900000 and 2980000 and their
// models: one profile whose differing rows are a matrix with a column per family. The first
// five carry a 5-megapixel encoder list of their own; the models of the last two set theirs.
#include "Q7ProductInfo/catalogue/cameras/Family3110000.h"

#include "Q7ProductInfo/catalogue/cameras/NetworkCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F3110000, F3020000, F3030000, F3050000, F2960000, F2900000, F2980000 };

// Depends on the order of the enum: columns 0 to 4 are the 5-megapixel families, 5 and 6 are
// 2900000 and 2980000. A new column must be placed on the right side of F2960000.
constexpr bool isFiveMegapixel(Column f) { return f <= F2960000; }

// The 5-megapixel encoder list and values, the sensor-rate rule and the compatibility type;
// 2960000 stores its record under the keys 0 to 3.
void applyFiveMegapixelEncoder(Q7ProductInfo_IpCamera& c, Column f) {
    applySensorResolutions(c, {2592, 1456}, {2592, 1944}, true);
    // The sensor rate is written after this call, so the rule below has the last word on it.
    applyEncoderRows(c, {2592, 1944});
    const bool oem200 = c.oem == 200;
    // The row has five cells for seven columns, so this function may be called only for families
    // that pass isFiveMegapixel. OEM 200 turns the rate off in 3110000 and 2960000, firmware type
    // 3 only in 2960000; the three between them have it on regardless.
    auto& rate = c.encodingPerformanceCaps.supportSensorFrameRate;
    // The sensor-rate rule:  3110000   3020000  3030000  3050000  2960000
    set(rate, f,              {!oem200,  1,       1,       1,       !(oem200 || c.firmwareType == 3)});
    // Comes last so that the record handed over for each key already holds the resolutions,
    // encoder values and sensor rate. The four keys agree with the cameraCount of 4 that 2960000
    // gets in the matrix.
    if (f != F2960000) c.applyCompatibleType75(0);
    else
        for (int32_t key = 0; key < 4; ++key) c.setEncodingPerformanceCaps(key, c.encodingPerformanceCaps, 71);
}

// The firmware types without the extra analytics codes of 2900000 and 2980000.
bool withExtraCodes(const Q7ProductInfo_IpCamera& c, Column f) {
    // True when the codes are present. Firmware type 16 separates the two families: 2900000 loses
    // the codes, 2980000 has them. Any other column would fall into the second test, so callers
    // first rule out the 5-megapixel families.
    return f == F2900000 ? !oneOf(c.firmwareType, {2, 16, 1000}) : !oneOf(c.firmwareType, {2, 1000});
}

// Adds the codes in layers: a base for all seven families, more for 2900000 and 2980000, and the
// extra ones when withExtraCodes allows. That one test governs search event 800039, events 800039
// and 800040 and analysis type 16, so they appear or vanish together.
void applyAnalyticsEventSets(Q7ProductInfo_IpCamera& c, Column f) {
    auto& searchEvents = c.remoteSearchCaps.events;
    add(searchEvents, {1, 2, 100, 102, 205, 206, 400, 500000, 500001, 800010, 800013, 800016});
    if (!isFiveMegapixel(f)) {
        add(searchEvents, {800022, 800037, 800041, 800053});
        if (withExtraCodes(c, f)) add(searchEvents, {800039});
    }
    // Creates key 9 if it is absent; all seven families need the entry, though its value is 0.
    c.remoteSearchCaps.serverSideLoaderVersion[9] = 0;
    auto& events = c.eventCaps.events;
    add(events, {1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 205, 206, 400, 401, 200000, 200006, 200007, 200014, 300000,
                 500000, 500001, 800010, 800011, 800013, 800014, 800016, 800017, 1250000000, 1250000001});
    if (!isFiveMegapixel(f)) {
        add(events, {800022, 800023, 800037, 800038, 800041, 800042, 800053, 800054});
        if (withExtraCodes(c, f)) add(events, {800039, 800040});
    }
    // 2960000 is the only family here without a best-shot frame type.
    if (f != F2960000) add(c.eventCaps.bestShotFrameTypes, {0});
    add(c.vaAnalyzeCaps.analyzeTypes, {3, 5, 6, 7, 14});
    if (!isFiveMegapixel(f)) {
        add(c.vaAnalyzeCaps.analyzeTypes, {15, 17, 18, 19});
        if (withExtraCodes(c, f)) add(c.vaAnalyzeCaps.analyzeTypes, {16});
    }
}

// The 5-megapixel families get their whole encoder block here. 2980000 gets only its encoder
// values and sensor rate, and 2900000 nothing, because the models of these two supply the rest
// through applyLargeSensorModel.
void applyAnalyticsCameraProfile(Q7ProductInfo_IpCamera& c, Column f) {
    if (isFiveMegapixel(f)) applyFiveMegapixelEncoder(c, f);
    // The models of 2980000 pass SensorRule::Family, which leaves these values in place. Only OEM
    // 200 turns the rate off; the firmware type has no say.
    if (f == F2980000) {
        setEncoderValues(c.encodingPerformanceCaps, {1, 1, 2, 2, 2, 1, 1});
        c.encodingPerformanceCaps.supportSensorFrameRate = c.oem != 200;
    }

    applyNetworkCameraBaseRows(c);
    applyAudioAlarmSearchBlock(c);
    auto& w = c.remoteWatchCaps;
    // Targets and values pair up by position, so the two lists must stay equally long and in the
    // same order.
    assign(w.xframe, w.supportPivotQ7Setup, w.supportRequestKeyFrame, w.imageQualitySettingVersion)(1, 1, 1, 1);
    w.remoteAudioCommandVersion = 1;
    c.remoteSearchCaps.vaMetadataSearchVersion = 1;
    assign(c.vaAnalyzeCaps.deviceCount, c.vaAnalyzeCaps.cameraShareVersion, c.vaAnalyzeCaps.vaEngineType)(1, 0, 5);
    auto& device = c.deviceCaps;
    auto& users = c.remoteAccessCaps;
    // The rows that differ:                    3110000  3020000  3030000  3050000  2960000  2900000  2980000
    set(device.cameraCount, f,                   {1,       1,       1,       1,       4,       1,       1});
    set(device.audioOutCount, f,                 {1,       1,       0,       1,       1,       1,       1});
    set(users.audioOutCount, f,                  {1,       1,       0,       1,       1,       1,       1});
    set(users.authorities, f,                    {0x3552,  0x3552,  0x3552,  0x35D2,  0x35D2,  0x35D2,  0x35D2});
    set(c.remotePtzCaps.ptzType, f,              {keep,    keep,    keep,    1,       1,       1,       keep});
    set(w.streamCount, f,                        {4,       4,       4,       4,       keep,    5,       5});
    // Stands in for the keep cell in the row above: this family has four cameras and stores a
    // stream count of 4 under each of the keys 0 to 3.
    if (f == F2960000)
        for (int32_t key = 0; key < 4; ++key) w.setStreamCount(4, key);
    set(w.bandwidthTestType, f,                  {1,       1,       1,       1,       2,       1,       1});
    set(c.remoteSearchCaps.textIndexSearchVersion, f, {1,  1,       1,       1,       keep,    1,       1});
    // 3110000 leaves bit 0x1 as the rows above set it; the other six clear it. Bit 0x8 is set for
    // all seven.
    if (f != F3110000) c.remoteClipCopyCaps.includeData &= ~0x1u;
    c.remoteClipCopyCaps.includeData |= 0x8u;

    // 3020000 differs only in lacking codecs 16 and 17.
    if (f == F3020000) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 18});
    else addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 16, 17, 18});
    // The same four families that have authorities 0x35D2. 2980000 is among them although its
    // ptzType cell is keep.
    if (oneOf(f, {F3050000, F2960000, F2900000, F2980000})) append(c.remotePtzCaps.extraPtzCommands, {0});
    add(w.codecs, {2});
    applyAnalyticsEventSets(c, f);
}

// The models of 2900000 and 2980000: the 16:9 list up to maximum and multi-view; the models of
// 2900000 also the encoder values and a sensor-rate rule (R1 with the firmware type, R2
// without); type 72 for 4K, else 73.
enum class SensorRule : uint8_t { Family, R1, R2 };

// Called from a model's constructor body, after the family profile, so what it writes replaces the
// family's values.
void applyLargeSensorModel(Q7ProductInfo_IpCamera& c, Resolution maximum, SensorRule rule) {
    auto& encoder = c.encodingPerformanceCaps;
    // The maximum closes the list, which for 2900002 reads 640x360, 1280x720, 1920x1080,
    // 3328x1872.
    replaceResolutions(encoder, {{640, 360}, {1280, 720}, {1920, 1080}, maximum});
    if (rule == SensorRule::Family) {
        setMultiView(encoder, 1, {640, 360}, maximum);
    } else {
        applyEncoderRows(c, maximum);
        // Written after applyEncoderRows so that the rule decides the final value. OEM 200 gives 0
        // under both rules; firmware type 3 gives 0 under R1 only.
        encoder.supportSensorFrameRate = !(c.oem == 200 || (rule == SensorRule::R1 && c.firmwareType == 3));
    }
    // Only the width is tested: 3840 selects type 72, and 3328 or any other width selects 73.
    if (maximum.width == 3840) c.applyCompatibleType72(0);
    else c.applyCompatibleType73(0);
}

}  // namespace

// The family number and its column are given separately in each line and must match; a wrong
// column would build the family with another one's rows.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3110000, applyAnalyticsCameraProfile(*this, F3110000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3020000, applyAnalyticsCameraProfile(*this, F3020000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3030000, applyAnalyticsCameraProfile(*this, F3030000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3050000, applyAnalyticsCameraProfile(*this, F3050000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2960000, applyAnalyticsCameraProfile(*this, F2960000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2900000, applyAnalyticsCameraProfile(*this, F2900000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2980000, applyAnalyticsCameraProfile(*this, F2980000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model3110001, 3110001, Q7ProductInfo_Family3110000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3020001, 3020001, Q7ProductInfo_Family3020000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3030001, 3030001, Q7ProductInfo_Family3030000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3050001, 3050001, Q7ProductInfo_Family3050000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2960001, 2960001, Q7ProductInfo_Family2960000) {
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2900001, 2900001, Q7ProductInfo_Family2900000) {
    // With R2 this 4K model keeps its sensor rate under firmware type 3, where 2900002 loses it.
    applyLargeSensorModel(*this, {3840, 2160}, SensorRule::R2);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2900002, 2900002, Q7ProductInfo_Family2900000) {
    applyLargeSensorModel(*this, {3328, 1872}, SensorRule::R1);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2980001, 2980001, Q7ProductInfo_Family2980000) {
    // The Family rule retains the encoder values and the OEM 200 rule from the constructor of
    // 2980000; R1 or R2 would overwrite the rate.
    applyLargeSensorModel(*this, {3840, 2160}, SensorRule::Family);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2980002, 2980002, Q7ProductInfo_Family2980000) {
    applyLargeSensorModel(*this, {3840, 2160}, SensorRule::Family);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2980003, 2980003, Q7ProductInfo_Family2980000) {
    applyLargeSensorModel(*this, {3328, 1872}, SensorRule::Family);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2980004, 2980004, Q7ProductInfo_Family2980000) {
    applyLargeSensorModel(*this, {3328, 1872}, SensorRule::Family);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// One list for the models of all seven families, in ascending order of model code and not in the
// order of the matrix columns.
constexpr std::array analyticsCameras = {
    camera<Q7ProductInfo_Model2900001>(2900001, 1), camera<Q7ProductInfo_Model2900002>(2900002, 1),
    camera<Q7ProductInfo_Model2960001>(2960001, 1), camera<Q7ProductInfo_Model2980001>(2980001, 1),
    camera<Q7ProductInfo_Model2980002>(2980002, 1), camera<Q7ProductInfo_Model2980003>(2980003, 1),
    camera<Q7ProductInfo_Model2980004>(2980004, 1), camera<Q7ProductInfo_Model3020001>(3020001, 0),
    camera<Q7ProductInfo_Model3030001>(3030001, 0), camera<Q7ProductInfo_Model3050001>(3050001, 0),
    camera<Q7ProductInfo_Model3110001>(3110001, 0),
};
// A misplaced or repeated model code fails here at compile time.
static_assert(sortedAndUnique(analyticsCameras));

}  // namespace

// Returns a view of the static array without copying the entries.
std::span<const Entry> family3110000Entries() { return analyticsCameras; }

}  // namespace Morv::catalogue
