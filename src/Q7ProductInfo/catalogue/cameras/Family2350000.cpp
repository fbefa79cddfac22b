// IP-camera families 2350000, 2710000, 2740000 and 970000 and their models: single-channel
// cameras without PTZ control or analytics, one profile whose differing rows are a matrix with a
// column per family. 2350000, 2710000 and 2740000 have no audio, alarms or search; 970000
// leaves them to its model. 970000 copies only the IP mode of the descriptor and reads back with
// the installer-mode rule; the others read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2350000.h"

#include "Q7ProductInfo/catalogue/cameras/CameraBlocks.h"
#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2350000, F2710000, F2740000, F970000 };

// Lays down the shared rows, then overrides them column by column, and finishes with the
// resolutions, the compatibility type and the code lists. It takes no descriptor: the other three
// constructors copy the auto-iris values before calling it, and 970000 leaves that to its model.
void applyPlainCameraProfile(Q7ProductInfo_IpCamera& c, Column f) {
    const bool oem200 = c.oem == 200;
    // 2710000 and 2740000, alike but for their port counts.
    const bool noSearch = f == F2710000 || f == F2740000;
    // Has to come before the matrix: a column marked keep holds on to what was set up to that
    // point, and the other columns overwrite it.
    applyFixedCameraRows(c);
    auto& access = c.remoteAccessableCaps;
    auto& users = c.remoteAccessCaps;
    auto& watch = c.remoteWatchCaps;
    auto& device = c.deviceCaps;
    access.supportAudio = false;
    watch.xframe = false;
    auto& encoder = c.encodingPerformanceCaps;
    setPtzEncoderValues(encoder);

    // The rows that differ:                          2350000  2710000  2740000  970000
    set(access.supportSearch, f,                      {0,       0,       0,       keep});
    set(device.audioInCount, f,                       {0,       0,       0,       keep});
    set(device.audioOutCount, f,                      {0,       0,       0,       keep});
    set(device.alarmInCount, f,                       {0,       0,       0,       keep});
    set(device.alarmOutCount, f,                      {0,       0,       0,       keep});
    set(users.searchCount, f,                         {0,       0,       0,       keep});
    set(users.audioInCount, f,                        {0,       0,       0,       keep});
    set(users.audioOutCount, f,                       {0,       0,       0,       keep});
    set(users.authorities, f,                         {0x452,   0x452,   0x452,   keep});
    set(c.remotePtzCaps.ptzType, f,                   {keep,    keep,    keep,    1});
    set(c.remoteAudioCaps.type, f,                    {keep,    0,       0,       keep});
    set(c.remoteAdminCaps.eventLog, f,                {0,       0,       0,       keep});
    set(watch.audioSync, f,                           {0,       0,       0,       keep});
    set(watch.remoteAudioCommandVersion, f,           {keep,    0,       0,       keep});
    // Zeroes the eight search fields in one go. 2350000 does not pass through here, although its
    // search support and search count are 0 in the matrix as well.
    if (noSearch) searchFields(c.remoteSearchCaps)(0, 0, 0, 0, 0, 0, 0, 0);
    if (noSearch) clipCopyFields(c.remoteClipCopyCaps)(0, 0, 0, 0, 0, 0, 0, 0, 0);
    set(c.recordDbCaps.type, f,                       {0,       0,       0,       keep});
    set(c.portDeviceCaps.portCount, f,                {keep,    2,       keep,    keep});
    set(c.portDeviceCaps.extenderPortCount, f,        {keep,    1,       keep,    keep});
    // The || binds tighter than the ?:, so either condition gives 0: firmware type 3 with OEM 110
    // gives 0, type 2 with OEM 110 gives 1. 970000 keeps the value it has.
    if (f != F970000) encoder.supportSensorFrameRate = c.firmwareType == 3 || oem200 ? 0 : 1;
    // The resolution list with its multi-view limits.
    if (f == F2350000) replaceWith1080pList(c);
    if (f != F2350000) {
        // The last argument is false only for 2710000 and 2740000 with OEM 200; 970000 passes true
        // for every OEM.
        applySensorResolutions(c, {2592, 1456}, {2592, 1944}, f == F970000 || !oem200);
        setMultiView(encoder, 1, {640, 360}, {2592, 1944});
    }
    // The three tests exclude one another and cover all four columns, so each family gets exactly
    // one type.
    if (f == F2350000) c.applyCompatibleType47(0);
    if (noSearch) c.applyCompatibleType54(0);
    if (f == F970000) c.applyCompatibleType38(0);

    if (f == F970000) append(c.remotePtzCaps.extraPtzCommands, {0});
    if (f != F970000) add(watch.codecs, {1, 3});
    if (f == F970000) add(watch.codecs, {2, 4});
    // Empties the list of anything the shared rows put in it; nothing further down in this profile
    // adds to it.
    if (noSearch) c.remoteSearchCaps.events.clear();
    auto& events = c.eventCaps.events;
    add(events, {100, 101, 300000});
    if (f != F970000) add(events, {1250000000, 1250000001});
    // Only OEM 200 goes without these four codes, and not in 970000, where its model also makes
    // them searchable.
    if (f == F970000 || !oem200) add(events, {104, 105, 205, 206});
    if (f == F970000) add(events, {10, 11});
    // Reserved for 2710000 and 2740000 under OEM 200; 2350000 does not get it.
    if (noSearch && oem200) add(events, {300011});
}

// Model 970001: one audio channel (not for OEM 200), one alarm channel and search.
void apply970001Rows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Runs after the family constructor and fills in what the matrix left at keep for 970000. OEM
    // 200 is tested row by row, because it loses the audio but keeps alarms and search.
    const bool oem200 = c.oem == 200;
    copyAutoIris(c, descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    if (!oem200) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    if (!oem200) applyAudioChannelRows(c);
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 1;
    c.remoteAdminCaps.eventLog = true;
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remoteAccessCaps.searchCount = 1;
    applySearchRows(c);
    // Set after the shared search rows so that this value stands. Under OEM 200 there is no audio
    // to play back.
    if (!oem200) c.remoteSearchCaps.audioPlay = true;
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206});
    // The same two codes are withheld from OEM 200 in the event list below; change both places
    // together.
    if (!oem200) add(c.remoteSearchCaps.events, {500000, 500001});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    applyClipCopyRows(c);
    if (!oem200) add(c.eventCaps.events, {500000, 500001});
    add(c.eventCaps.events, {1, 2, 3, 4, 200006, 200007});
    c.recordDbCaps.type = 3;
}

}  // namespace

// The second macro argument holds two statements, with the auto-iris values copied ahead of the
// profile. The column has to match the family code.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2350000, copyAutoIris(*this, descriptor); applyPlainCameraProfile(*this, F2350000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2710000, copyAutoIris(*this, descriptor); applyPlainCameraProfile(*this, F2710000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2740000, copyAutoIris(*this, descriptor); applyPlainCameraProfile(*this, F2740000))

// Only the IP mode: installation kind 1 does not put this family into installer mode.
Q7ProductInfo_Family970000::Q7ProductInfo_Family970000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 970000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    // The profile leaves audio, alarms and search open for this family; apply970001Rows settles
    // them afterwards.
    applyPlainCameraProfile(*this, F970000);
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2350001, 2350001, Q7ProductInfo_Family2350000) {
    // No removals are needed, since the matrix has already zeroed the audio, alarm and search
    // values of 2350000.
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2710001, 2710001, Q7ProductInfo_Family2710000) {
    removeAudioCaps();
    removeSearchCaps();
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2740001, 2740001, Q7ProductInfo_Family2740000) {
    removeAudioCaps();
    removeSearchCaps();
    initCommonModelCaps(descriptor, false, false, true);
}
// The rows that restore alarms and search come before the common step, as the removals do in the
// models above.
Q7_CAMERA_MODEL(Q7ProductInfo_Model970001, 970001, Q7ProductInfo_Family970000) {
    apply970001Rows(*this, descriptor);
    initCommonModelCaps(descriptor, true, false, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// 970001 stands first because its code is the smallest, although its family comes last in the
// matrix.
constexpr std::array family2350000 = {
    camera<Q7ProductInfo_Model970001>(970001, 1),
    camera<Q7ProductInfo_Model2350001>(2350001, 1),
    camera<Q7ProductInfo_Model2710001>(2710001, 0),
    camera<Q7ProductInfo_Model2740001>(2740001, 0),
};
// Compares the codes at compile time, so a wrongly placed or repeated model does not build.
static_assert(sortedAndUnique(family2350000));

}  // namespace

// Hands out the array itself as a read-only view; its static lifetime keeps the span valid.
std::span<const Entry> family2350000Entries() { return family2350000; }

}  // namespace Morv::catalogue
