// IP-camera families 2800000, 2780000, 3000000, 2660000 and 2850000 and their models: fixed
// single-channel cameras with an analytics engine of type 5, one profile whose differing rows
// are a matrix with a column per family. 2800000 and 2780000 reach 1920x1080, the others
// 2592x1944. The models add nothing of their own. All read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2800000.h"

#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2800000, F2780000, F3000000, F2660000, F2850000 };

void applyAnalyticsFixedProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    const bool full1080 = f == F2800000 || f == F2780000;
    copyAutoIris(c, descriptor);
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    c.remoteAccessableCaps.supportAudio = true;
    c.remoteWatchCaps.xframe = true;
    applyEngine5(c);
    auto& encoder = c.encodingPerformanceCaps;
    setPtzEncoderValues(encoder);

    // The rows that differ:                      2800000  2780000  3000000  2660000  2850000
    set(c.remoteAccessCaps.authorities, f,        {0x3552,  0x35D2,  0x3552,  0x35D2,  0x35D2});
    set(c.remotePtzCaps.ptzType, f,               {keep,    1,       keep,    1,       1});
    // Bit 0x1 cleared where the family reports a PTZ type; 0x8 set in all five.
    if (f == F2780000 || f == F2660000 || f == F2850000) c.remoteClipCopyCaps.includeData &= ~0x1u;
    c.remoteClipCopyCaps.includeData |= 0x8u;
    const bool sensorRateOff = c.oem == 200 || (f == F2660000 && c.firmwareType == 3);
    encoder.supportSensorFrameRate = sensorRateOff ? 0 : 1;
    // The resolution list with its multi-view limits.
    if (full1080) replaceWith1080pList(c);
    if (!full1080) {
        applySensorResolutions(c, {2592, 1456}, {2592, 1944}, true);
        setMultiView(encoder, 1, {640, 360}, {2592, 1944});
    }
    if (full1080) c.applyCompatibleType63(0);
    if (!full1080) c.applyCompatibleType61(0);

    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (f != F2660000) addAudioCodecs(c.audioCodecInfo, {18});
    if (f == F2780000 || f == F2660000 || f == F2850000) append(c.remotePtzCaps.extraPtzCommands, {0});
    add(c.remoteWatchCaps.codecs, {2});
    // Inserted when absent, then set.
    c.remoteSearchCaps.serverSideLoaderVersion[9] = 0;
    addCameraEvents(c);
    addAnalyticsEvents(c);
}

}  // namespace

Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2800000, applyAnalyticsFixedProfile(*this, descriptor, F2800000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2780000, applyAnalyticsFixedProfile(*this, descriptor, F2780000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3000000, applyAnalyticsFixedProfile(*this, descriptor, F3000000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2660000, applyAnalyticsFixedProfile(*this, descriptor, F2660000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2850000, applyAnalyticsFixedProfile(*this, descriptor, F2850000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2800001, 2800001, Q7ProductInfo_Family2800000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2780001, 2780001, Q7ProductInfo_Family2780000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2780002, 2780002, Q7ProductInfo_Family2780000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3000001, 3000001, Q7ProductInfo_Family3000000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2660001, 2660001, Q7ProductInfo_Family2660000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2850001, 2850001, Q7ProductInfo_Family2850000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2850002, 2850002, Q7ProductInfo_Family2850000) {
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2800000 = {
    camera<Q7ProductInfo_Model2660001>(2660001, 0),
    camera<Q7ProductInfo_Model2780001>(2780001, 1),
    camera<Q7ProductInfo_Model2780002>(2780002, 1),
    camera<Q7ProductInfo_Model2800001>(2800001, 0),
    camera<Q7ProductInfo_Model2850001>(2850001, 0),
    camera<Q7ProductInfo_Model2850002>(2850002, 0),
    camera<Q7ProductInfo_Model3000001>(3000001, 0),
};
static_assert(sortedAndUnique(family2800000));

}  // namespace

std::span<const Entry> family2800000Entries() { return family2800000; }

}  // namespace Morv::catalogue
