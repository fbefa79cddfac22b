// IP-camera families 2320000 (model 2320001) and 2420000 (models 2420001 to 2420003): one
// profile whose differing rows are a matrix with a column per family. Family 2420000 withholds
// its 5-megapixel modes and four event codes from OEM 200. Both read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2320000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2320000, F2420000 };

// Applies the shared rows first, then the values that depend on the family or on OEM 200. The
// descriptor is used only for the auto-iris values; the OEM is read from the object, which the
// base constructor has already set up.
void applyAudioAlarmCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    copyAutoIris(c, descriptor);
    const bool oem200 = c.oem == 200;
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    // Audio support and the authorities are written after the shared rows, so these values are the
    // ones that stand.
    c.remoteAccessableCaps.supportAudio = false;
    c.remoteAccessCaps.authorities = 0x3552;

    // The rows that differ:                                   2320000  2420000
    set(c.remoteWatchCaps.xframe, f,                            {0,       1});
    auto& encoder = c.encodingPerformanceCaps;
    if (f == F2320000) applySensorResolutions(c, {2592, 1944}, {3072, 1728}, true);
    // The last argument is the switch for the 5-megapixel modes: false for OEM 200 here, while
    // 2320000 passes true for every OEM.
    if (f == F2420000) applySensorResolutions(c, {2592, 1456}, {2592, 1944}, !oem200);
    applyEncoderRows(c, f == F2320000 ? Resolution(3072, 1728) : Resolution(2592, 1944));
    set(encoder.supportSensorFrameRate, f,                      {keep,    oem200 ? 0 : 1});
    if (f == F2320000) c.applyCompatibleType52(0);
    if (f == F2420000) c.applyCompatibleType54(0);

    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (f == F2320000) add(c.remoteWatchCaps.codecs, {1, 3});
    if (f == F2420000) add(c.remoteWatchCaps.codecs, {2});
    add(c.remoteSearchCaps.events, {1, 2, 100, 500000, 500001});
    // False only for 2420000 with OEM 200. The same test guards the event list below, so the four
    // codes appear in both lists or in neither.
    if (f == F2320000 || !oem200) add(c.remoteSearchCaps.events, {104, 105, 205, 206});
    add(c.eventCaps.events, {1, 2, 3, 4, 10, 11, 100, 101, 200006, 200007, 300000, 500000, 500001});
    if (f == F2320000 || !oem200) add(c.eventCaps.events, {104, 105, 205, 206});
    if (f == F2420000) add(c.eventCaps.events, {200000, 200014, 1250000000, 1250000001});
    // For OEM 200 this code joins the list in which 104, 105, 205 and 206 were left out.
    if (f == F2420000 && oem200) add(c.eventCaps.events, {300011});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
}

}  // namespace

// The column must match the family code; both constructors run the same profile and differ only in
// these two values.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2320000, applyAudioAlarmCameraProfile(*this, descriptor, F2320000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2420000, applyAudioAlarmCameraProfile(*this, descriptor, F2420000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2320001, 2320001, Q7ProductInfo_Family2320000) {
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2420001, 2420001, Q7ProductInfo_Family2420000) {
    initCommonModelCaps(descriptor, true, true, true);
}
// Differs from 2420001 only in losing its audio, which the family profile has set up before this
// body runs.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2420002, 2420002, Q7ProductInfo_Family2420000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
// Built for OEM 200: there without alarm I/O, audio and search.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2420003, 2420003, Q7ProductInfo_Family2420000) {
    // For other OEMs the family's alarm, audio and search rows stay. The closing call runs in both
    // cases, with the same flags.
    if (oem == 200) {
        removeAlarmIoCaps();
        removeAudioCaps();
        removeSearchCaps();
    }
    initCommonModelCaps(descriptor, false, false, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family2320000 = {
    camera<Q7ProductInfo_Model2320001>(2320001, 0),
    camera<Q7ProductInfo_Model2420001>(2420001, 0),
    camera<Q7ProductInfo_Model2420002>(2420002, 0),
    camera<Q7ProductInfo_Model2420003>(2420003, 0),
};
// Guards the order when a model is added: 2420004 would have to follow 2420003.
static_assert(sortedAndUnique(family2320000));

}  // namespace

// The view points into static storage, so callers may keep it but do not own it.
std::span<const Entry> family2320000Entries() { return family2320000; }

}  // namespace Morv::catalogue
