// IP-camera families 2810000, 2870000 and 2950000 and their models: single-channel PTZ cameras
// with eight alarm inputs, one profile whose differing rows are a matrix with a column per
// family. 2810000 and 2950000 carry an analytics engine of type 5 except for OEM 411 with
// firmware 1; 2870000 adds the events 700 and 701 for some OEM and firmware pairs. The models
// differ only in their resolution list and compatibility type. All read back with the plain
// fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2810000.h"

#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2810000, F2870000, F2950000 };

void applyAlarmPtzCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    const uint32_t oem = c.oem;
    const uint16_t fw = c.firmwareType;
    // Tested once, before any value is set.
    const bool analytics = f != F2870000 && !(oem == 411 && fw == 1);
    copyAutoIris(c, descriptor);
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    auto& watch = c.remoteWatchCaps;
    auto& ptz = c.remotePtzCaps;
    c.remoteAccessableCaps.supportAudio = true;
    c.deviceCaps.alarmInCount = 8;
    c.deviceCaps.alarmOutCount = 2;
    c.remoteAccessCaps.authorities = 0x35D2;
    ptz.advancedPtz = true;
    ptz.ptzPresetType = 1;
    // The command list ends as exactly [1], whatever it held.
    ptz.extraPtzCommands.clear();
    append(ptz.extraPtzCommands, {1});
    watch.supportPivotQ7Setup = 0;
    auto& encoder = c.encodingPerformanceCaps;
    setPtzEncoderValues(encoder);
    encoder.supportSensorFrameRate = oem == 200 ? 0 : 1;

    // The rows that differ:                  2810000  2870000  2950000
    set(watch.streamCount, f,                 {4,       4,       5});
    set(watch.xframe, f,                      {0,       0,       1});

    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (f != F2870000) addAudioCodecs(c.audioCodecInfo, {18});
    if (f == F2950000) addAudioCodecs(c.audioCodecInfo, {16, 17});
    add(watch.commandTypes, {0, 2, 3, 5, 6});
    add(watch.codecs, {2, 4});
    // Inserted when absent, then set.
    if (f != F2870000) c.remoteSearchCaps.serverSideLoaderVersion[9] = 0;
    if (f == F2950000) add(c.eventCaps.bestShotFrameTypes, {0});
    addCameraEvents(c);

    if (analytics) {
        applyEngine5(c);
        if (f == F2950000) c.remoteSearchCaps.textIndexSearchVersion = 1;
        c.remoteClipCopyCaps.includeData |= 0x8u;
        add(watch.commandTypes, {8, 9});
        addAnalyticsEvents(c);
        // 2950000 leaves out analysis type 16 and its events for firmware types 2 and 1000.
        if (f == F2950000) addExtendedAnalytics(c, !oneOf(fw, {2, 1000}));
    } else {
        add(c.remoteSearchCaps.events, {104, 105});
        add(c.eventCaps.events, {104, 105});
    }
    if (f == F2870000 && adds700And701(oem, fw)) {
        add(c.remoteSearchCaps.events, {700, 701});
        add(c.eventCaps.events, {700, 701});
    }
}

}  // namespace

Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2810000, applyAlarmPtzCameraProfile(*this, descriptor, F2810000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2870000, applyAlarmPtzCameraProfile(*this, descriptor, F2870000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2950000, applyAlarmPtzCameraProfile(*this, descriptor, F2950000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2810001, 2810001, Q7ProductInfo_Family2810000) {
    replaceWithResolutionListE(*this, {2688, 1520});
    applyCompatibleType64(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2870001, 2870001, Q7ProductInfo_Family2870000) {
    replaceWithResolutionListE(*this, {3840, 2160});
    applyCompatibleType56(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2870002, 2870002, Q7ProductInfo_Family2870000) {
    replaceWithResolutionListE(*this, {3328, 1872});
    applyCompatibleType57(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2950001, 2950001, Q7ProductInfo_Family2950000) {
    replaceWithResolutionListE(*this, {3840, 2160});
    applyCompatibleType72(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2950002, 2950002, Q7ProductInfo_Family2950000) {
    replaceWithResolutionListE(*this, {3328, 1872});
    applyCompatibleType73(0);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2810000 = {
    camera<Q7ProductInfo_Model2810001>(2810001, 1),
    camera<Q7ProductInfo_Model2870001>(2870001, 1),
    camera<Q7ProductInfo_Model2870002>(2870002, 1),
    camera<Q7ProductInfo_Model2950001>(2950001, 1),
    camera<Q7ProductInfo_Model2950002>(2950002, 1),
};
static_assert(sortedAndUnique(family2810000));

}  // namespace

std::span<const Entry> family2810000Entries() { return family2810000; }

}  // namespace Morv::catalogue
