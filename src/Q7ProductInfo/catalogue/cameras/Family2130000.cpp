// IP-camera families 2130000, 2670000, 2210000 and 2590000 and their models: one profile whose
// differing rows are a matrix with a column per family.
#include "Q7ProductInfo/catalogue/cameras/Family2130000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2130000, F2670000, F2210000, F2590000 };

// Runs from the family constructor, so a model's body can still override what is written here.
// Each set row picks entry f of its list, so the list order must match the enum: column F2210000
// is index 2 and gives authorities 13394. A keep entry leaves the field as earlier steps left it.
void applySingleSensorProfile(Q7ProductInfo_IpCamera& c, Column f) {
    // Goes first so that the assignments below win wherever both write the same field.
    applyFixedCameraRows(c);
    auto& access = c.remoteAccessableCaps;
    auto& users = c.remoteAccessCaps;
    auto& admin = c.remoteAdminCaps;
    auto& watch = c.remoteWatchCaps;
    auto& search = c.remoteSearchCaps;
    access.supportSearch = true;
    users.searchCount = 1;
    admin.eventLog = true;
    watch.audioSync = true;
    applySearchRows(c);
    applyClipCopyRows(c);
    // Clears bit 0 and leaves the other bits, so 0x3 would become 0x2. It follows
    // applyClipCopyRows so that nothing written there can bring the bit back.
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    c.recordDbCaps.type = 3;

    // The rows that differ:                     2130000  2670000  2210000  2590000
    set(access.supportAudio, f,                   {0,       1,       0,       0});
    set(access.supportVoip, f,                    {keep,    1,       keep,    keep});
    set(access.supportIntercom, f,                {keep,    1,       keep,    keep});
    set(c.deviceCaps.audioInCount, f,             {1,       1,       1,       0});
    set(c.deviceCaps.audioOutCount, f,            {1,       1,       0,       0});
    set(c.deviceCaps.alarmInCount, f,             {1,       1,       1,       0});
    set(c.deviceCaps.alarmOutCount, f,            {1,       2,       1,       0});
    set(users.audioInCount, f,                    {10,      10,      10,      0});
    set(users.audioOutCount, f,                   {1,       1,       0,       0});
    set(users.authorities, f,                     {13650,   13650,   13394,   13394});
    set(c.remoteAudioCaps.type, f,                {4,       4,       1,       4});
    set(watch.xframe, f,                          {0,       1,       0,       0});
    set(watch.remoteAudioCommandVersion, f,       {1,       1,       keep,    1});
    set(search.audioPlay, f,                      {1,       1,       1,       0});
    auto& encoder = c.encodingPerformanceCaps;
    set(encoder.multiViewInfo.multiViewType, f,   {1,       1,       1,       keep});
    // Family 2590000 is left out of these three steps; its model 2590001 supplies the range and
    // the encoder values through applyBlockF.
    if (f != F2590000) encoder.multiViewInfo.minResolution = f == F2210000 ? Resolution(272, 240) : Resolution(352, 240);
    if (f != F2590000) encoder.multiViewInfo.maxResolution = Resolution(1920, 1080);
    if (f != F2590000) setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // Either condition alone turns the sensor frame rate off: OEM 200 gives 0 whatever the
    // firmware type. The flag matters to the 2130000 and 2670000 columns, since the other two are
    // keep.
    const bool sensorRateOff = c.oem == 200 || c.firmwareType == 3;
    set(encoder.supportSensorFrameRate, f,        {sensorRateOff ? 0 : 1, sensorRateOff ? 0 : 1, keep, keep});
    // Family 2590000 gets no compatibility type here; model 2590001 applies type 48 itself.
    if (f == F2130000 || f == F2210000) c.applyCompatibleType47(0);
    if (f == F2670000) c.applyCompatibleType59(0);

    if (f == F2130000 || f == F2210000) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (f == F2670000) addAudioCodecs(c.audioCodecInfo, {5, 6, 14, 15});
    if (f == F2670000) add(admin.deviceControlTypes, {14});
    add(watch.codecs, {1, 3});
    if (f == F2670000) add(watch.codecs, {2});
    if (f == F2130000 || f == F2670000) {
        // The set is emptied first, so these two families end with exactly four resolutions.
        // Family 2210000 inserts without clearing, so entries already present stay.
        encoder.resolutionInfo.clear();
        encoder.resolutionInfo.insert({{352, 240}, {640, 360}, {1280, 720}, {1920, 1080}});
    }
    if (f == F2210000) {
        encoder.resolutionInfo.insert({{272, 240}, {352, 240}, {480, 360}, {640, 360}, {960, 720}, {1280, 720},
                                       {1440, 1080}, {1920, 1080}});
        encoder.resolutionModes.insert({{1440, 1080}, {1920, 1080}});
    }

    auto& searchEvents = search.events;
    // 2670000 extends the 2130000 list, 2210000 drops codes 1 and 2 from it, and 2590000 drops
    // 500000 and 500001 as well.
    switch (f) {
    case F2130000: add(searchEvents, {1, 2, 100, 104, 105, 205, 206, 500000, 500001}); break;
    case F2670000:
        add(searchEvents, {1, 2, 100, 104, 105, 205, 206, 500000, 500001, 207, 208, 1100000, 1100001, 1100002,
                           1100003, 1100004, 1100005, 1100006, 1100007, 1100008});
        break;
    case F2210000: add(searchEvents, {100, 104, 105, 205, 206, 500000, 500001}); break;
    case F2590000: add(searchEvents, {100, 104, 105, 205, 206}); break;
    }
    auto& events = c.eventCaps.events;
    // Each family's list here holds all of its search events and more, so a code added to the
    // switch above has to be added here to keep that. 2670000 does not extend 2130000 this time:
    // it lacks 1280000000 and 1280000001.
    switch (f) {
    case F2130000:
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001,
                     1250000000, 1250000001, 1280000000, 1280000001});
        break;
    case F2670000:
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 207, 208, 200000, 200006, 200007, 200014,
                     300000, 500000, 500001, 1100000, 1100001, 1100002, 1100003, 1100004, 1100005, 1100006, 1100007,
                     1100008, 1250000000, 1250000001});
        break;
    case F2210000:
        add(events, {100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
        break;
    case F2590000: add(events, {100, 101, 104, 105, 205, 206, 300000}); break;
    }

    // Comes after the rows because they write audio settings for this family too, such as
    // remoteAudioCaps.type 4 and audioSync; called earlier, its work on those fields would be
    // overwritten.
    if (f == F2590000) c.removeAudioCaps();
}

}  // namespace

// The profile runs while the family base is being built, before the body of a model class derived
// from it.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2130000, applySingleSensorProfile(*this, F2130000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2670000, applySingleSensorProfile(*this, F2670000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2210000, applySingleSensorProfile(*this, F2210000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2590000, applySingleSensorProfile(*this, F2590000))

namespace {

// Models 2210001, 2210003 to 2210005: no audio and no alarm channels.
void stripAudioAndAlarmCounts(Q7ProductInfo_IpCamera& c) {
    c.removeAudioCaps();
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 0;
}

// Block F: the 16:9 encoder list up to maximum.
void applyBlockF(Q7ProductInfo_IpCamera& c, Resolution maximum) {
    auto& encoder = c.encodingPerformanceCaps;
    // The one caller passes 3840x2160, which gives a four-step list and a multi-view range from
    // 640x360 to 3840x2160.
    replaceResolutions(encoder, {{640, 360}, {1280, 720}, {1920, 1080}, maximum});
    setMultiView(encoder, 1, {640, 360}, maximum);
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
}

}  // namespace
}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2130001, 2130001, Q7ProductInfo_Family2130000) {
    // Takes the 2130000 profile as it is. In each model body here initCommonModelCaps is the last
    // call, so it runs on caps the model has already adjusted.
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2130002, 2130002, Q7ProductInfo_Family2130000) {
    removeAudioCaps();
    // Of the four 2130000 models, this one alone gives up alarm I/O as well as audio.
    removeAlarmIoCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2130003, 2130003, Q7ProductInfo_Family2130000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2130004, 2130004, Q7ProductInfo_Family2130000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2670001, 2670001, Q7ProductInfo_Family2670000) {
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2210001, 2210001, Q7ProductInfo_Family2210000) {
    stripAudioAndAlarmCounts(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2210002, 2210002, Q7ProductInfo_Family2210000) {
    // Audio stays here, unlike in the other 2210000 models, so the helper that also strips audio
    // is not used.
    deviceCaps.alarmInCount = deviceCaps.alarmOutCount = 0;
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2210003, 2210003, Q7ProductInfo_Family2210000) {
    stripAudioAndAlarmCounts(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2210004, 2210004, Q7ProductInfo_Family2210000) {
    stripAudioAndAlarmCounts(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2210005, 2210005, Q7ProductInfo_Family2210000) {
    stripAudioAndAlarmCounts(*this);
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2590001, 2590001, Q7ProductInfo_Family2590000) {
    // Fills the encoder fields that the profile skips for family 2590000; without it the
    // multi-view range would stay as the shared rows left it.
    applyBlockF(*this, {3840, 2160});
    applyCompatibleType48(0);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Rows run by model code, not by the class order above: 2670001 comes last although its class is
// defined before the 2210000 models.
constexpr std::array singleSensorCameras = {
    camera<Q7ProductInfo_Model2130001>(2130001, 0),
    camera<Q7ProductInfo_Model2130002>(2130002, 0),
    camera<Q7ProductInfo_Model2130003>(2130003, 0),
    camera<Q7ProductInfo_Model2130004>(2130004, 0),
    camera<Q7ProductInfo_Model2210001>(2210001, 0),
    camera<Q7ProductInfo_Model2210002>(2210002, 0),
    camera<Q7ProductInfo_Model2210003>(2210003, 0),
    camera<Q7ProductInfo_Model2210004>(2210004, 0),
    camera<Q7ProductInfo_Model2210005>(2210005, 0),
    camera<Q7ProductInfo_Model2590001>(2590001, 0),
    camera<Q7ProductInfo_Model2670001>(2670001, 0),
};
// Stops the build when a row is out of order or a code appears twice.
static_assert(sortedAndUnique(singleSensorCameras));

}  // namespace

// The span points into the static array, so no copy is made and it stays valid for the whole run.
std::span<const Entry> family2130000Entries() { return singleSensorCameras; }

}  // namespace Morv::catalogue
