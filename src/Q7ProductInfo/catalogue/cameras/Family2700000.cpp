// IP-camera families 2700000 (model 2700001) and 2730000 (model 2730001): live view, setup and
// remote recording, with audio, alarm I/O, search and clip copy written as absent. The two
// differ only in the port counts. Both read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2700000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2700000, F2730000 };

// Builds two view-oriented families from one profile. The fixed-camera rows go in first, and the
// audio, alarm, search and clip-copy fields are then overwritten with zero or false, so the order
// must not be reversed. The Column argument affects only two port counts; OEM and firmware decide
// the sensor and event rows. The model bodies afterwards remove audio and search again through the
// class's own methods and end with initCommonModelCaps.
void applyViewOnlyCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    copyAutoIris(c, descriptor);
    const bool oem200 = c.oem == 200;
    applyFixedCameraRows(c);
    c.remoteAccessableCaps.supportSearch = false;
    c.remoteAccessableCaps.supportAudio = false;
    c.deviceCaps.audioInCount = c.deviceCaps.audioOutCount = 0;
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 0;
    c.remoteAccessCaps.searchCount = 0;
    c.remoteAccessCaps.audioInCount = c.remoteAccessCaps.audioOutCount = 0;
    c.remoteAccessCaps.authorities = 0x0452;
    c.remoteAudioCaps.type = 0;
    c.remoteAdminCaps.eventLog = false;
    c.remoteWatchCaps.audioSync = false;
    c.remoteWatchCaps.xframe = false;
    c.remoteWatchCaps.remoteAudioCommandVersion = 0;
    auto& search = c.remoteSearchCaps;
    search.version = search.tickType = search.recInfoType = 0;
    search.archiveFandor = search.externalFandor = search.audioPlay = false;
    search.virtualChannelMap = 0;
    search.q7searchVersion = 0;
    auto& clip = c.remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = false;
    clip.includeTextIn = clip.excludePlayer = clip.existPlayer = false;
    clip.partialClip = clip.assignOffset = false;
    c.recordDbCaps.type = 0;

    // The rows that differ:                                   2700000  2730000
    set(c.portDeviceCaps.portCount, f,                          {2,       keep});
    set(c.portDeviceCaps.extenderPortCount, f,                  {1,       keep});

    auto& encoder = c.encodingPerformanceCaps;
    applySensorResolutions(c, {2592, 1456}, {2592, 1944}, !oem200);
    applyEncoderRows(c, {2592, 1944});
    // The condition groups as (oem200 or firmware 3), so OEM 3 gives 1 with firmware 1 and 0 with
    // firmware 3.
    encoder.supportSensorFrameRate = oem200 || c.firmwareType == 3 ? 0 : 1;
    c.applyCompatibleType54(0);
    add(c.remoteWatchCaps.codecs, {1, 3});
    // Empties the set so that no search event from an earlier step remains, in line with the
    // zeroed search fields above.
    search.events.clear();
    add(c.eventCaps.events, {100, 101, 300000, 1250000000, 1250000001});
    // The two OEM branches exclude each other: OEM 200 gets 300011, and the others get these four
    // events.
    if (!oem200) add(c.eventCaps.events, {104, 105, 205, 206});
    if (oem200) add(c.eventCaps.events, {300011});
}

}  // namespace

Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2700000, applyViewOnlyCameraProfile(*this, descriptor, F2700000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2730000, applyViewOnlyCameraProfile(*this, descriptor, F2730000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2700001, 2700001, Q7ProductInfo_Family2700000) {
    removeAudioCaps();
    removeSearchCaps();
    // Only the last flag is true here, and both models pass the same three values.
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2730001, 2730001, Q7ProductInfo_Family2730000) {
    removeAudioCaps();
    removeSearchCaps();
    initCommonModelCaps(descriptor, false, false, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2700000 = {
    camera<Q7ProductInfo_Model2700001>(2700001, 0),
    camera<Q7ProductInfo_Model2730001>(2730001, 0),
};
// Adding a model out of code order, or twice, fails at compile time.
static_assert(sortedAndUnique(family2700000));

}  // namespace

std::span<const Entry> family2700000Entries() { return family2700000; }

}  // namespace Morv::catalogue
