// IP-camera families 990000 (models 990001 to 990003) and 2390000 (model 2390001). The family
// constructors leave alarm, search and clip copy to the models; the 990000 models get audio only
// when the OEM is not 200. Family 990000 reads back with the installer-mode rule, 2390000 with
// the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family990000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F990000, F2390000 };

void applyModelSearchCameraProfile(Q7ProductInfo_IpCamera& c, Column f) {
    applyFixedCameraRows(c);
    c.remoteAccessableCaps.supportAudio = false;
    c.remoteWatchCaps.xframe = false;
    c.remoteWatchCaps.remoteAudioCommandVersion = 1;

    // The rows that differ:                           990000   2390000
    applyEncoderRows(c, f == F990000 ? Resolution(2592, 1944) : Resolution(3072, 1728));
    set(c.remotePtzCaps.ptzType, f,                     {1,       keep});
    if (f == F990000) append(c.remotePtzCaps.extraPtzCommands, {0});
    if (f == F2390000) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (f == F990000) add(c.remoteWatchCaps.codecs, {2, 4});
    if (f == F2390000) add(c.remoteWatchCaps.codecs, {1, 3});
    if (f == F990000) applySensorResolutions(c, {2592, 1456}, {2592, 1944}, true);
    if (f == F2390000) applySensorResolutions(c, {2592, 1944}, {3072, 1728}, true);
    if (f == F990000) c.applyCompatibleType38(0);
    if (f == F2390000) c.applyCompatibleType52(0);

    add(c.eventCaps.events, {10, 11, 100, 101, 104, 105, 205, 206, 300000});
}

}  // namespace

Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(990000, applyModelSearchCameraProfile(*this, F990000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2390000, applyModelSearchCameraProfile(*this, F2390000))

namespace {

// The model rows; the 990000 models leave out the audio block for OEM 200 and 2390001 adds
// the PTZ values its family does not set.
void applyModelSearchRows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    const bool audio = f == F2390000 || c.oem != 200;
    copyAutoIris(c, descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    if (f == F990000 && audio) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (audio) applyAudioChannelRows(c);
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 1;
    if (f == F2390000) c.remotePtzCaps.ptzType = 1;
    if (f == F2390000) append(c.remotePtzCaps.extraPtzCommands, {0});
    c.remoteAdminCaps.eventLog = true;
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remoteAccessCaps.searchCount = 1;
    applySearchRows(c);
    if (audio) c.remoteSearchCaps.audioPlay = true;
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206});
    if (audio) add(c.remoteSearchCaps.events, {500000, 500001});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    applyClipCopyRows(c);
    add(c.eventCaps.events, {1, 2, 3, 4, 200006, 200007});
    if (audio) add(c.eventCaps.events, {500000, 500001});
    c.recordDbCaps.type = 3;
}

}  // namespace
}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model990001, 990001, Q7ProductInfo_Family990000) {
    applyModelSearchRows(*this, descriptor, F990000);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model990002, 990002, Q7ProductInfo_Family990000) {
    applyModelSearchRows(*this, descriptor, F990000);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model990003, 990003, Q7ProductInfo_Family990000) {
    applyModelSearchRows(*this, descriptor, F990000);
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2390001, 2390001, Q7ProductInfo_Family2390000) {
    applyModelSearchRows(*this, descriptor, F2390000);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family990000 = {
    camera<Q7ProductInfo_Model990001>(990001, 1),
    camera<Q7ProductInfo_Model990002>(990002, 1),
    camera<Q7ProductInfo_Model990003>(990003, 1),
    camera<Q7ProductInfo_Model2390001>(2390001, 1),
};
static_assert(sortedAndUnique(family990000));

}  // namespace

std::span<const Entry> family990000Entries() { return family990000; }

}  // namespace Morv::catalogue
