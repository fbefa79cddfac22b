// PTZ camera families 2550000, 2410000, 2690000, 940000, 2200000 and 2310000 and their models:
// single-sensor PTZ cameras with one profile whose differing rows are a matrix with a column per
// family. 940000 gives its audio only to OEMs other than 200; 2550000 adds the events 700 and
// 701 for some OEM and firmware pairs. All read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2550000.h"

#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2550000, F2410000, F2690000, F940000, F2200000, F2310000 };

// One function builds six PTZ families, with the Column argument picking each family's value from
// the brace lists, so the enumerators and the list positions must stay in the same order. Common
// rows are written first, then the matrix values, then the codec, command and event sets, which
// grow by conditions on family, OEM and firmware. A family constructor calls it once; the model
// body then supplies the resolutions, and for 2550000 the compatibility type too, before
// initCommonModelCaps closes the set.
void applyPtzCameraProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    copyAutoIris(c, descriptor);
    const uint32_t oem = c.oem;
    const uint16_t fw = c.firmwareType;
    // The audio rows: every family but 940000 with OEM 200.
    const bool audio = f != F940000 || oem != 200;
    applyFixedCameraRows(c);
    auto& access = c.remoteAccessableCaps;
    auto& watch = c.remoteWatchCaps;
    auto& search = c.remoteSearchCaps;
    auto& events = c.eventCaps.events;
    access.supportSearch = true;
    // The same flag guards the audio channels, audio playback, audio codecs and events 500000 and
    // 500001, so these rows appear or stay out together.
    if (audio) applyAudioChannelRows(c);
    c.remoteAccessCaps.searchCount = 1;
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remotePtzCaps.advancedPtz = true;
    c.remotePtzCaps.ptzPresetType = 1;
    c.remoteAdminCaps.eventLog = true;
    watch.xframe = false;
    watch.supportPivotQ7Setup = 0;
    watch.remoteAudioCommandVersion = 1;
    applySearchRows(c);
    if (audio) search.audioPlay = true;
    applyClipCopyRows(c);
    c.recordDbCaps.type = 3;
    auto& encoder = c.encodingPerformanceCaps;
    setPtzEncoderValues(encoder);

    // The rows that differ:                2550000  2410000  2690000  940000  2200000  2310000
    set(access.supportAudio, f,             {1,       1,       1,       0,      1,       0});
    set(c.deviceCaps.alarmInCount, f,       {8,       8,       4,       8,      1,       8});
    set(c.deviceCaps.alarmOutCount, f,      {2,       2,       2,       2,      1,       2});
    // Computed once for two uses: the frame-rate row below and event 300011 further down. OEM 3
    // with firmware 1 gives false, OEM 3 with firmware 3 gives true, and OEM 200 gives true with
    // any firmware.
    const bool sensorRateOff = oem == 200 || fw == 3;
    // 940000 and 2310000 are left with whatever the earlier encoder rows put in this field; the
    // other four get 0 or 1 from the flag.
    if (f != F940000 && f != F2310000) encoder.supportSensorFrameRate = sensorRateOff ? 0 : 1;
    // 2550000 is left out because its models apply type 56 or 57 themselves, once their own
    // resolution list is in place.
    if (f != F2550000) c.applyCompatibleType40(0);

    if (audio) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    add(watch.commandTypes, {0, 2, 3, 5});
    if (f != F2310000) add(watch.commandTypes, {6});
    add(watch.codecs, {2, 4});
    append(c.remotePtzCaps.extraPtzCommands, {1});
    add(search.events, {1, 2, 100, 104, 105, 205, 206});
    if (audio) add(search.events, {500000, 500001});
    add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 1250000000, 1250000001});
    if (audio) add(events, {500000, 500001});
    // 2310000 gets neither this pair nor the next one, so its event set is the common list, the
    // audio events and 700 and 701.
    if (f != F940000 && f != F2310000) add(events, {200000, 200014});
    if (f == F2550000 || f == F2410000) add(events, {1280000000, 1280000001});

    // Event 300011: OEM 200 or firmware 3 in 2550000 and 2410000; OEM 200 in 940000.
    if ((f == F2550000 || f == F2410000) && sensorRateOff) add(events, {300011});
    if (f == F940000 && oem == 200) add(events, {300011});
    // Events 700 and 701: always in 940000 and 2310000; in 2550000 for firmware 3 with an OEM
    // of group A, or firmware 1 with OEM 3 or 410.
    if (f == F940000 || f == F2310000 || (f == F2550000 && adds700And701(oem, fw))) {
        add(search.events, {700, 701});
        add(events, {700, 701});
    }
}

}  // namespace

// Binds each family code to its matrix column. Passing another family's constant would still
// compile and would silently give this family the other one's values.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2550000, applyPtzCameraProfile(*this, descriptor, F2550000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2410000, applyPtzCameraProfile(*this, descriptor, F2410000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2690000, applyPtzCameraProfile(*this, descriptor, F2690000))
// The last step of 940000: model 940002 has no audio, whatever the rows above set.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(940000, applyPtzCameraProfile(*this, descriptor, F940000);
                                   if (modelCode == 940002) removeAudioCaps())
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2200000, applyPtzCameraProfile(*this, descriptor, F2200000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2310000, applyPtzCameraProfile(*this, descriptor, F2310000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2550001, 2550001, Q7ProductInfo_Family2550000) {
    // The 2550000 models choose their own resolution list and type: 3840x2160 goes with type 56
    // here and in 2550002, 3328x1872 with type 57 in 2550003 and 2550004.
    replaceWithResolutionListE(*this, {3840, 2160});
    applyCompatibleType56(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2550002, 2550002, Q7ProductInfo_Family2550000) {
    // This call is the one difference from 2550001. It comes after the family profile, which has
    // set the audio rows for 2550000 whatever the OEM.
    removeAudioCaps();
    replaceWithResolutionListE(*this, {3840, 2160});
    applyCompatibleType56(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2550003, 2550003, Q7ProductInfo_Family2550000) {
    replaceWithResolutionListE(*this, {3328, 1872});
    applyCompatibleType57(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2550004, 2550004, Q7ProductInfo_Family2550000) {
    // 2550004 stands to 2550003 as 2550002 does to 2550001: same list and type, audio removed.
    removeAudioCaps();
    replaceWithResolutionListE(*this, {3328, 1872});
    applyCompatibleType57(0);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2410001, 2410001, Q7ProductInfo_Family2410000) {
    // The compatibility type is not set here because the family profile has applied type 40
    // already; the same holds for the remaining models below.
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2410002, 2410002, Q7ProductInfo_Family2410000) {
    removeAudioCaps();
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2690001, 2690001, Q7ProductInfo_Family2690000) {
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2690002, 2690002, Q7ProductInfo_Family2690000) {
    removeAudioCaps();
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2690003, 2690003, Q7ProductInfo_Family2690000) {
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2690004, 2690004, Q7ProductInfo_Family2690000) {
    // 2690002 and 2690004 have the same body, as do 2690001 and 2690003, so within this family the
    // bodies differ only in whether audio is removed.
    removeAudioCaps();
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model940001, 940001, Q7ProductInfo_Family940000) {
    // Nothing is removed here: with OEM 200 the profile skipped the guarded audio rows, and with
    // other OEMs they stay.
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
// Its family has removed the audio.
Q7_CAMERA_MODEL(Q7ProductInfo_Model940002, 940002, Q7ProductInfo_Family940000) {
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2200001, 2200001, Q7ProductInfo_Family2200000) {
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2200002, 2200002, Q7ProductInfo_Family2200000) {
    removeAudioCaps();
    addResolutionListA(*this, {1920, 1080});
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2310001, 2310001, Q7ProductInfo_Family2310000) {
    // 3072x1728 is passed here, where the other users of list A in these families pass 1920x1080.
    addResolutionListA(*this, {3072, 1728});
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Entries are ordered by model code, not by matrix column, so the 940000 models come first and
// 2550000 sits between 2410000 and 2690000.
constexpr std::array family2550000 = {
    camera<Q7ProductInfo_Model940001>(940001, 1),
    camera<Q7ProductInfo_Model940002>(940002, 1),
    camera<Q7ProductInfo_Model2200001>(2200001, 1),
    camera<Q7ProductInfo_Model2200002>(2200002, 1),
    camera<Q7ProductInfo_Model2310001>(2310001, 1),
    camera<Q7ProductInfo_Model2410001>(2410001, 1),
    camera<Q7ProductInfo_Model2410002>(2410002, 1),
    camera<Q7ProductInfo_Model2550001>(2550001, 1),
    camera<Q7ProductInfo_Model2550002>(2550002, 1),
    camera<Q7ProductInfo_Model2550003>(2550003, 1),
    camera<Q7ProductInfo_Model2550004>(2550004, 1),
    camera<Q7ProductInfo_Model2690001>(2690001, 1),
    camera<Q7ProductInfo_Model2690002>(2690002, 1),
    camera<Q7ProductInfo_Model2690003>(2690003, 1),
    camera<Q7ProductInfo_Model2690004>(2690004, 1),
};
// Stops the build if a new entry is out of order or repeats a model code.
static_assert(sortedAndUnique(family2550000));

}  // namespace

std::span<const Entry> family2550000Entries() { return family2550000; }

}  // namespace Morv::catalogue
