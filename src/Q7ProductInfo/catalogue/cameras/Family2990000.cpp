// IP-camera families 2990000, 2830000, 2650000, 2840000 and 3130000 and their models: fixed
// cameras with an analytics engine of type 5, one profile whose differing rows are a matrix with
// a column per family. All read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2990000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2990000, F2830000, F2650000, F2840000, F3130000 };

// Fills the capability record for five camera families in one pass: the shared rows first, then
// the values chosen by column f, then the lists of codecs, resolutions and events. Each family
// constructor calls it with its own column, and the nine models add only a call to
// initCommonModelCaps, so a change here reaches all of them. The column is the index into the
// braces of each set row, so the enum order and the matrix columns must stay in step.
void applyAnalyticsFixedCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    copyAutoIris(c, descriptor);
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    c.remoteAccessableCaps.supportAudio = true;
    c.remoteWatchCaps.xframe = true;
    c.remoteSearchCaps.vaMetadataSearchVersion = 1;
    c.vaAnalyzeCaps.deviceCount = 1;
    c.vaAnalyzeCaps.cameraShareVersion = 0;
    c.vaAnalyzeCaps.vaEngineType = 5;
    auto& encoder = c.encodingPerformanceCaps;
    // This runs before supportSensorFrameRate is set through the encoder reference, so the value
    // chosen further down is the one that stays.
    applyEncoderRows(c, {2592, 1944});

    // The rows that differ:                           2990000  2830000  2650000  2840000  3130000
    set(c.remoteAccessCaps.authorities, f,              {0x3552,  0x35D2,  0x35D2,  0x35D2,  0x3552});
    set(c.remotePtzCaps.ptzType, f,                     {keep,    1,       1,       1,       keep});
    set(c.remoteSearchCaps.textIndexSearchVersion, f,   {keep,    keep,    keep,    keep,    1});
    // Bit 0x1 cleared in the three PTZ families; 0x8 set in all five; the other bits kept.
    if (f == F2830000 || f == F2650000 || f == F2840000) c.remoteClipCopyCaps.includeData &= ~0x1u;
    // A start value of 0x3 ends as 0xA in the three families that clear bit 0x1, and as 0xB in the
    // other two.
    c.remoteClipCopyCaps.includeData |= 0x8u;
    // OEM 200 switches the rate off in every column, firmware type 3 only in 2830000 and 2650000.
    // A 2840000 camera with firmware type 3 therefore still reports 1 unless its OEM is 200.
    const bool sensorRateOff = c.oem == 200 || (c.firmwareType == 3 && (f == F2830000 || f == F2650000));
    encoder.supportSensorFrameRate = sensorRateOff ? 0 : 1;
    if (f != F3130000) c.applyCompatibleType61(0);
    if (f == F3130000) c.applyCompatibleType75(0);

    // There is no default case: a column added to the enum without a label here would get no audio
    // codecs from this step.
    switch (f) {
    case F2990000: case F2840000: addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 18}); break;
    case F2830000: case F2650000: addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14}); break;
    case F3130000: addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 16, 17, 18}); break;
    }
    // The same three families take ptzType 1 and lose clip-copy bit 0x1 above, so a change to this
    // set has to be made in all three places.
    if (f == F2830000 || f == F2650000 || f == F2840000) append(c.remotePtzCaps.extraPtzCommands, {0});
    if (f == F3130000) add(c.eventCaps.bestShotFrameTypes, {0});

    applySensorResolutions(c, {2592, 1456}, {2592, 1944}, true);
    add(c.remoteWatchCaps.codecs, {2});
    // Inserted when absent, then set.
    c.remoteSearchCaps.serverSideLoaderVersion[9] = 0;
    // Each id in this search list is also in the eventCaps list below, which goes further with ids
    // such as 3, 4 and 300000.
    add(c.remoteSearchCaps.events, {1, 2, 100, 102, 205, 206, 400, 500000, 500001, 800010, 800013, 800016});
    add(c.eventCaps.events, {1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 205, 206, 400, 401, 200000, 200006, 200007, 200014,
                             300000, 500000, 500001, 800010, 800011, 800013, 800014, 800016, 800017, 1250000000,
                             1250000001});
    add(c.vaAnalyzeCaps.analyzeTypes, {3, 5, 6, 7, 14});
}

}  // namespace

// The family number and the column are given separately, so both must name the same family; a
// mismatch would still compile and apply another family's row values.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2990000, applyAnalyticsFixedCameraProfile(*this, descriptor, F2990000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2830000, applyAnalyticsFixedCameraProfile(*this, descriptor, F2830000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2650000, applyAnalyticsFixedCameraProfile(*this, descriptor, F2650000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2840000, applyAnalyticsFixedCameraProfile(*this, descriptor, F2840000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3130000, applyAnalyticsFixedCameraProfile(*this, descriptor, F3130000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2990001, 2990001, Q7ProductInfo_Family2990000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2830001, 2830001, Q7ProductInfo_Family2830000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2650001, 2650001, Q7ProductInfo_Family2650000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2650002, 2650002, Q7ProductInfo_Family2650000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2840001, 2840001, Q7ProductInfo_Family2840000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2840002, 2840002, Q7ProductInfo_Family2840000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2840003, 2840003, Q7ProductInfo_Family2840000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2840004, 2840004, Q7ProductInfo_Family2840000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3130001, 3130001, Q7ProductInfo_Family3130000) {
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Rows are ordered by model code across all five families, not by the enum's column order, so
// 2650001 comes first although its family is the third column.
constexpr std::array family2990000 = {
    camera<Q7ProductInfo_Model2650001>(2650001, 0),
    camera<Q7ProductInfo_Model2650002>(2650002, 0),
    camera<Q7ProductInfo_Model2830001>(2830001, 1),
    camera<Q7ProductInfo_Model2840001>(2840001, 0),
    camera<Q7ProductInfo_Model2840002>(2840002, 0),
    camera<Q7ProductInfo_Model2840003>(2840003, 0),
    camera<Q7ProductInfo_Model2840004>(2840004, 0),
    camera<Q7ProductInfo_Model2990001>(2990001, 0),
    camera<Q7ProductInfo_Model3130001>(3130001, 0),
};
// A row that is repeated or out of order stops the build. A model 2840005, for example, would have
// to go between 2840004 and 2990001.
static_assert(sortedAndUnique(family2990000));

}  // namespace

std::span<const Entry> family2990000Entries() { return family2990000; }

}  // namespace Morv::catalogue
