// Analytics camera families 3040000, 2890000, 2970000 and 3120000 and their models: cameras with
// an analytics engine of type 5, one profile whose differing rows are a matrix with a column per
// family. The PTZ families 2970000 and 3120000 switch their analytics off for some OEM and
// firmware pairs; 2890000 leaves some analytics out for three firmware types. All read back with
// the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family3040000.h"

#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F3040000, F2890000, F2970000, F3120000 };

// Whether the family has its analytics with this OEM and firmware type.
bool analyticsOn(Column f, uint32_t oem, uint16_t fw) {
    const bool off411 = oem == 411 && fw == 1;
    if (f == F2970000) return !(oem == 200 || off411);
    if (f == F3120000) return !off411;
    return true;
}

void applyAnalyticsCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    const uint32_t oem = c.oem;
    const uint16_t fw = c.firmwareType;
    const bool on = analyticsOn(f, oem, fw);
    const bool ptz = f == F2970000 || f == F3120000;
    copyAutoIris(c, descriptor);
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    auto& watch = c.remoteWatchCaps;
    auto& search = c.remoteSearchCaps;
    auto& ptzCaps = c.remotePtzCaps;
    c.remoteAccessableCaps.supportAudio = true;
    c.remoteAccessCaps.authorities = 0x35D2;
    watch.xframe = true;
    if (on) applyEngine5(c);

    // The rows that differ:                          3040000  2890000  2970000  3120000
    set(ptzCaps.advancedPtz, f,                       {0,       0,       1,       1});
    set(ptzCaps.ptzPresetType, f,                     {keep,    keep,    1,       1});
    set(ptzCaps.ptzType, f,                           {1,       1,       keep,    keep});
    set(c.remoteAdminCaps.cameraWebSetupVersion, f,   {keep,    keep,    keep,    2});
    set(watch.streamCount, f,                         {4,       5,       4,       4});
    set(watch.supportPivotQ7Setup, f,                 {1,       1,       0,       0});
    set(search.textIndexSearchVersion, f,             {1,       1,       keep,    keep});
    // Bit 0x1 cleared in 3040000 and 2890000; 0x8 set there and, with its analytics, in 3120000.
    if (!ptz) c.remoteClipCopyCaps.includeData &= ~0x1u;
    if (!ptz || (f == F3120000 && on)) c.remoteClipCopyCaps.includeData |= 0x8u;

    // The encoder: 2890000 leaves it to its models.
    if (f != F2890000) {
        auto& encoder = c.encodingPerformanceCaps;
        applySensorResolutions(c, {2592, 1456}, {2592, 1944}, !ptz || oem != 200);
        setMultiView(encoder, 1, {640, 360}, {2592, 1944});
        setPtzEncoderValues(encoder);
        encoder.supportSensorFrameRate = ptz && (oem == 200 || fw == 3) ? 0 : 1;
        if (f == F2970000) c.applyCompatibleType61(0);
        else c.applyCompatibleType75(0);
    }

    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 18});
    if (!ptz) addAudioCodecs(c.audioCodecInfo, {16, 17});
    if (ptz) add(watch.commandTypes, {0, 2, 3, 5, 6});
    if (ptz && on) add(watch.commandTypes, {8, 9});
    add(watch.codecs, {2});
    if (ptz) add(watch.codecs, {4});
    append(ptzCaps.extraPtzCommands, {int16_t(ptz ? 1 : 0)});
    // Inserted when absent, then set.
    search.serverSideLoaderVersion[9] = 0;
    if (!ptz) add(c.eventCaps.bestShotFrameTypes, {0});

    addCameraEvents(c);
    if (on) addAnalyticsEvents(c);
    // 2890000 leaves out analysis type 16 and its events for firmware types 2, 16 and 1000.
    if (f == F2890000) addExtendedAnalytics(c, !oneOf(fw, {2, 16, 1000}));
    if (ptz) add(c.eventCaps.events, {1280000000, 1280000001});
    if (ptz && on) add(search.events, {700, 701});
    if (ptz && !on) add(search.events, {104, 105});
    if (f == F2970000 && !on) add(c.eventCaps.events, {105, 300011});
    if (f == F3120000) add(c.eventCaps.events, {300011});
    if (f == F3120000 && !on) add(c.eventCaps.events, {104, 105});
}

// The encoder block of the 2890000 models: list E up to maximum and the encoder values.
void apply2890000Encoder(Q7ProductInfo_IpCamera& c, Resolution maximum) {
    replaceWithResolutionListE(c, maximum);
    setPtzEncoderValues(c.encodingPerformanceCaps);
}

}  // namespace

Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3040000, applyAnalyticsCameraProfile(*this, descriptor, F3040000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2890000, applyAnalyticsCameraProfile(*this, descriptor, F2890000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2970000, applyAnalyticsCameraProfile(*this, descriptor, F2970000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(3120000, applyAnalyticsCameraProfile(*this, descriptor, F3120000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model3040001, 3040001, Q7ProductInfo_Family3040000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3040002, 3040002, Q7ProductInfo_Family3040000) {
    initCommonModelCaps(descriptor, true, true, true);
}
// The firmware type plays no part in the sensor frame rate of this model.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2890001, 2890001, Q7ProductInfo_Family2890000) {
    apply2890000Encoder(*this, {3840, 2160});
    encodingPerformanceCaps.supportSensorFrameRate = oem == 200 ? 0 : 1;
    applyCompatibleType72(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2890002, 2890002, Q7ProductInfo_Family2890000) {
    apply2890000Encoder(*this, {3328, 1872});
    encodingPerformanceCaps.supportSensorFrameRate = oem == 200 || firmwareType == 3 ? 0 : 1;
    applyCompatibleType73(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2970001, 2970001, Q7ProductInfo_Family2970000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2970002, 2970002, Q7ProductInfo_Family2970000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3120001, 3120001, Q7ProductInfo_Family3120000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model3120002, 3120002, Q7ProductInfo_Family3120000) {
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family3040000 = {
    camera<Q7ProductInfo_Model2890001>(2890001, 1),
    camera<Q7ProductInfo_Model2890002>(2890002, 1),
    camera<Q7ProductInfo_Model2970001>(2970001, 1),
    camera<Q7ProductInfo_Model2970002>(2970002, 1),
    camera<Q7ProductInfo_Model3040001>(3040001, 1),
    camera<Q7ProductInfo_Model3040002>(3040002, 1),
    camera<Q7ProductInfo_Model3120001>(3120001, 1),
    camera<Q7ProductInfo_Model3120002>(3120002, 1),
};
static_assert(sortedAndUnique(family3040000));

}  // namespace

std::span<const Entry> family3040000Entries() { return family3040000; }

}  // namespace Morv::catalogue
