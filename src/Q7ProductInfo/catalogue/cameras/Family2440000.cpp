// IP-camera families 2440000, 2110000, 2340000 and 2080000 and their models. One profile whose
// differing rows are a matrix with a column per family: 2110000 and 2080000 are full cameras
// (2080000 with PTZ), 2440000 and 2340000 live cameras without audio, alarm I/O or search
// (2340000 zeroes those values itself, 2440000 leaves them to its model).
#include "Q7ProductInfo/catalogue/cameras/Family2440000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2440000, F2110000, F2340000, F2080000 };

// One pass for four families: shared rows, matrix, search and clip copy for the full cameras, the
// 1080p encoder values with compatibility type 47, then the code lists. Column f picks the matrix
// values and, through full, which of the blocks apply. The models afterwards only take parts away
// and run the common step.
void applyType47Profile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    copyAutoIris(c, descriptor);
    // Goes ahead of the matrix, because a keep there leaves the value from this point in place.
    // That matters above all for 2440000, whose column is keep in every row but the authorities.
    applyFixedCameraRows(c);
    // Separates the cameras with audio, alarms and search from the live ones. It steers the search
    // and clip-copy rows, the audio codecs, the search codes and the choice of event list.
    const bool full = f == F2110000 || f == F2080000;
    auto& access = c.remoteAccessableCaps;
    auto& device = c.deviceCaps;
    auto& users = c.remoteAccessCaps;
    auto& watch = c.remoteWatchCaps;
    // The rows that differ:                        2440000  2110000  2340000  2080000
    set(access.supportSearch, f,                     {keep,    1,       0,       1});
    set(access.supportAudio, f,                      {keep,    0,       0,       0});
    set(device.audioInCount, f,                      {keep,    1,       0,       1});
    set(device.audioOutCount, f,                     {keep,    1,       0,       1});
    set(device.alarmInCount, f,                      {keep,    1,       0,       1});
    set(device.alarmOutCount, f,                     {keep,    1,       0,       1});
    set(users.searchCount, f,                        {keep,    1,       0,       1});
    set(users.audioInCount, f,                       {keep,    10,      0,       10});
    set(users.audioOutCount, f,                      {keep,    1,       0,       1});
    set(users.authorities, f,                        {0x452,   0x3552,  0x452,   0x35D2});
    set(c.remotePtzCaps.ptzType, f,                  {keep,    keep,    keep,    1});
    set(c.remoteAudioCaps.type, f,                   {keep,    4,       keep,    4});
    set(c.remoteAdminCaps.eventLog, f,               {keep,    1,       0,       1});
    set(watch.audioSync, f,                          {keep,    1,       0,       1});
    set(watch.remoteAudioCommandVersion, f,          {keep,    1,       keep,    1});
    set(c.recordDbCaps.type, f,                      {keep,    3,       0,       3});
    watch.xframe = false;
    if (full) {
        applySearchRows(c);
        // Written after the shared search rows, so that playback of audio is on whatever they set.
        c.remoteSearchCaps.audioPlay = true;
        applyClipCopyRows(c);
        // Takes bit 0 out of the mask and keeps the rest, so 0x3 becomes 0x2.
        c.remoteClipCopyCaps.includeData &= ~0x1u;
    }

    auto& encoder = c.encodingPerformanceCaps;
    // The limits are the smallest and the largest size of the list set below; if that list
    // changes, these have to follow.
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    c.applyCompatibleType47(0);
    // OEM 200 switches the rate off in all four families. Firmware type 3 does so in three: with
    // OEM 110 and type 3, 2110000 gets 0 but 2080000 gets 1.
    const bool sensorRateOff = c.oem == 200 || (f != F2080000 && c.firmwareType == 3);
    encoder.supportSensorFrameRate = sensorRateOff ? 0 : 1;
    replaceResolutions(encoder, {{352, 240}, {640, 360}, {1280, 720}, {1920, 1080}});

    if (full) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (f == F2080000) append(c.remotePtzCaps.extraPtzCommands, {0});
    add(watch.codecs, {1, 3});
    // Each of these codes is also in the full event list below, so nothing can be searched for
    // that is not reported.
    if (full) add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    auto& events = c.eventCaps.events;
    // The full cameras get 104, 105, 205 and 206 for every OEM. The live ones get them only when
    // the OEM is not 200.
    if (full) {
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001,
                     1250000000, 1250000001});
    } else {
        add(events, {100, 101, 300000, 1250000000, 1250000001});
        if (c.oem != 200) add(events, {104, 105, 205, 206});
    }
    // Added on top of the full list, for the one family here that has a PTZ type in the matrix.
    if (f == F2080000) add(events, {1280000000, 1280000001});
}

}  // namespace

// Code and column have to name the same family in each of these lines. The compiler cannot catch a
// mix-up, since every column is a valid value.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2440000, applyType47Profile(*this, descriptor, F2440000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2110000, applyType47Profile(*this, descriptor, F2110000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2340000, applyType47Profile(*this, descriptor, F2340000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2080000, applyType47Profile(*this, descriptor, F2080000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2440001, 2440001, Q7ProductInfo_Family2440000) {
    // The family column is keep for audio, alarm and search values, so without these three
    // removals the model would retain what the shared rows gave it.
    removeAlarmIoCaps();
    removeAudioCaps();
    removeSearchCaps();
    initCommonModelCaps(descriptor, false, false, true);
}

// 2110004 to 2110008 without audio, 2110004 without alarm I/O as well.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110001, 2110001, Q7ProductInfo_Family2110000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110002, 2110002, Q7ProductInfo_Family2110000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110003, 2110003, Q7ProductInfo_Family2110000) {
    initCommonModelCaps(descriptor, true, true, true);
}
// The only model of 2110000 that loses its alarm I/O too; search stays.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110004, 2110004, Q7ProductInfo_Family2110000) {
    removeAudioCaps();
    removeAlarmIoCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
// From here to 2110008 the bodies are alike: audio removed, alarm I/O and search kept. The classes
// differ in their model code.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110005, 2110005, Q7ProductInfo_Family2110000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110006, 2110006, Q7ProductInfo_Family2110000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110007, 2110007, Q7ProductInfo_Family2110000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2110008, 2110008, Q7ProductInfo_Family2110000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2340001, 2340001, Q7ProductInfo_Family2340000) {
    // No removals as in 2440001, because the matrix has already written zeros for 2340000. The
    // flags are the same as there.
    initCommonModelCaps(descriptor, false, false, true);
}

// 2080006 to 2080010 without audio.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080001, 2080001, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080002, 2080002, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080003, 2080003, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080004, 2080004, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080005, 2080005, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}
// Audio is taken out after the family profile has added its codecs and counts, which is why the
// removal belongs in the model and not in the matrix.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080006, 2080006, Q7ProductInfo_Family2080000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080007, 2080007, Q7ProductInfo_Family2080000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080008, 2080008, Q7ProductInfo_Family2080000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080009, 2080009, Q7ProductInfo_Family2080000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080010, 2080010, Q7ProductInfo_Family2080000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
// The codes do not split neatly: 2080011 and 2080012 follow the silent group but keep their audio,
// like 2080001 to 2080005.
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080011, 2080011, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2080012, 2080012, Q7ProductInfo_Family2080000) {
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Sorted by code, so the order differs from that of the classes above: 2080000 leads and 2440001
// closes the list. The second argument is 1 for the models of 2080000 and 0 for the rest.
constexpr std::array type47Cameras = {
    camera<Q7ProductInfo_Model2080001>(2080001, 1),
    camera<Q7ProductInfo_Model2080002>(2080002, 1),
    camera<Q7ProductInfo_Model2080003>(2080003, 1),
    camera<Q7ProductInfo_Model2080004>(2080004, 1),
    camera<Q7ProductInfo_Model2080005>(2080005, 1),
    camera<Q7ProductInfo_Model2080006>(2080006, 1),
    camera<Q7ProductInfo_Model2080007>(2080007, 1),
    camera<Q7ProductInfo_Model2080008>(2080008, 1),
    camera<Q7ProductInfo_Model2080009>(2080009, 1),
    camera<Q7ProductInfo_Model2080010>(2080010, 1),
    camera<Q7ProductInfo_Model2080011>(2080011, 1),
    camera<Q7ProductInfo_Model2080012>(2080012, 1),
    camera<Q7ProductInfo_Model2110001>(2110001, 0),
    camera<Q7ProductInfo_Model2110002>(2110002, 0),
    camera<Q7ProductInfo_Model2110003>(2110003, 0),
    camera<Q7ProductInfo_Model2110004>(2110004, 0),
    camera<Q7ProductInfo_Model2110005>(2110005, 0),
    camera<Q7ProductInfo_Model2110006>(2110006, 0),
    camera<Q7ProductInfo_Model2110007>(2110007, 0),
    camera<Q7ProductInfo_Model2110008>(2110008, 0),
    camera<Q7ProductInfo_Model2340001>(2340001, 0),
    camera<Q7ProductInfo_Model2440001>(2440001, 0),
};
// Holds the list to strictly rising codes; a new 2080013 would go between 2080012 and 2110001.
static_assert(sortedAndUnique(type47Cameras));

}  // namespace

// The caller gets a read-only view of the static array, which needs no release and does not
// expire.
std::span<const Entry> family2440000Entries() { return type47Cameras; }

}  // namespace Morv::catalogue
