// IP-camera families 2120000, 2330000, 2430000, 2400000 and 2470000 and their models: fixed
// single-channel cameras without analytics, one profile whose differing rows are a matrix with a
// column per family. They report audio counts and codecs but no audio support. 2430000 has
// reduced events and no 5-megapixel modes for OEM 200, and its model 2430003 removes alarms,
// audio and search for that OEM. All read back with the plain fix-up.
#include "Q7ProductInfo/catalogue/cameras/Family2120000.h"

#include "Q7ProductInfo/catalogue/cameras/PtzCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2120000, F2330000, F2430000, F2400000, F2470000 };

// Runs in the family constructors. The shared rows come first, so the rows chosen by f and the OEM
// are written over them. For resolutions and compatibility the five columns fall into three
// groups: 2120000 alone, 2330000 with 2400000, and 2430000 with 2470000. A new column has to be
// placed in one of them, or it gets neither.
void applyAudioReportingProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Column f) {
    // 2430000 with OEM 200 leaves four event codes and its modes out.
    const bool reduced = f == F2430000 && c.oem == 200;
    const bool wide = f == F2330000 || f == F2400000;
    copyAutoIris(c, descriptor);
    applyFixedCameraRows(c);
    applyAudioAlarmSearchRows(c);
    // Stands after applyAudioAlarmSearchRows, so the flag ends up off whatever that helper wrote.
    // The codecs added further down are independent of it.
    c.remoteAccessableCaps.supportAudio = false;
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    auto& encoder = c.encodingPerformanceCaps;
    setPtzEncoderValues(encoder);

    // The rows that differ:                      2120000  2330000  2430000  2400000  2470000
    set(c.remoteAccessCaps.authorities, f,        {0x35D2,  0x3552,  0x3552,  0x35D2,  0x35D2});
    set(c.remotePtzCaps.ptzType, f,               {1,       keep,    keep,    1,       1});
    set(c.remoteWatchCaps.xframe, f,              {0,       0,       1,       0,       1});
    // 2330000 and 2400000 keep the value they have. The other three families get 0 for OEM 200 and
    // 1 for any other OEM.
    if (!wide) encoder.supportSensorFrameRate = c.oem == 200 ? 0 : 1;
    // The resolution list with its multi-view limits.
    if (f == F2120000) replaceWith1080pList(c);
    if (wide) {
        applySensorResolutions(c, {2592, 1944}, {3072, 1728}, true);
        // The upper limit equals the larger 3072x1728 size passed above; the lower one is 640x360
        // for both groups.
        setMultiView(encoder, 1, {640, 360}, {3072, 1728});
    }
    if (f == F2430000 || f == F2470000) {
        // The last argument is false for 2430000 with OEM 200 alone, so 2470000 keeps the full
        // list for that OEM too.
        applySensorResolutions(c, {2592, 1456}, {2592, 1944}, !reduced);
        setMultiView(encoder, 1, {640, 360}, {2592, 1944});
    }
    // One of the three calls runs for each column, giving entry 0 type 47, 52 or 54.
    if (f == F2120000) c.applyCompatibleType47(0);
    if (wide) c.applyCompatibleType52(0);
    if (f == F2430000 || f == F2470000) c.applyCompatibleType54(0);

    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    // The same three families whose ptzType is set to 1 in the matrix.
    if (f == F2120000 || f == F2400000 || f == F2470000) append(c.remotePtzCaps.extraPtzCommands, {0});
    // The split follows the xframe row: the two families with xframe 1 get codec 2, the others 1
    // and 3.
    if (f == F2430000 || f == F2470000) add(c.remoteWatchCaps.codecs, {2});
    else add(c.remoteWatchCaps.codecs, {1, 3});
    auto& events = c.eventCaps.events;
    add(c.remoteSearchCaps.events, {1, 2, 100, 500000, 500001});
    // 2430000 with OEM 200 ends with the five search codes above; with another OEM it has nine.
    if (!reduced) add(c.remoteSearchCaps.events, {104, 105, 205, 206});
    add(events, {1, 2, 3, 4, 10, 11, 100, 101, 200006, 200007, 300000, 500000, 500001});
    if (!reduced) add(events, {104, 105, 205, 206});
    // The reduced profile loses 104, 105, 205 and 206 but gains 300011, so it isn't simply a
    // subset of the full one.
    if (reduced) add(events, {300011});
    if (!wide) add(events, {1250000000, 1250000001});
    if (f == F2430000 || f == F2470000) add(events, {200000, 200014});
    if (f == F2470000) add(events, {1280000000, 1280000001});
}

}  // namespace

// The macro takes the family code and the constructor's body. The column must name the same family
// as the code, since the profile picks its rows by the column alone.
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2120000, applyAudioReportingProfile(*this, descriptor, F2120000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2330000, applyAudioReportingProfile(*this, descriptor, F2330000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2430000, applyAudioReportingProfile(*this, descriptor, F2430000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2400000, applyAudioReportingProfile(*this, descriptor, F2400000))
Q7_FIXED_CAMERA_FAMILY_CONSTRUCTOR(2470000, applyAudioReportingProfile(*this, descriptor, F2470000))

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2120001, 2120001, Q7ProductInfo_Family2120000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2120002, 2120002, Q7ProductInfo_Family2120000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2120003, 2120003, Q7ProductInfo_Family2120000) {
    // The family profile adds audio codecs for each model, so a model without audio removes its
    // audio capabilities again.
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2120004, 2120004, Q7ProductInfo_Family2120000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2330001, 2330001, Q7ProductInfo_Family2330000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2430001, 2430001, Q7ProductInfo_Family2430000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2430002, 2430002, Q7ProductInfo_Family2430000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2430003, 2430003, Q7ProductInfo_Family2430000) {
    // The other OEMs keep alarms, audio and search. For OEM 200 this comes on top of the reduced
    // events and modes that the family constructor has already chosen.
    if (oem == 200) {
        removeAlarmIoCaps();
        removeAudioCaps();
        removeSearchCaps();
    }
    // Passes false for the first two flags whatever the OEM, unlike the other models here.
    initCommonModelCaps(descriptor, false, false, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2400001, 2400001, Q7ProductInfo_Family2400000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2470001, 2470001, Q7ProductInfo_Family2470000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2470002, 2470002, Q7ProductInfo_Family2470000) {
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Sorted by code, so 2400001 stands before 2430001 although its family is defined later.
constexpr std::array family2120000 = {
    camera<Q7ProductInfo_Model2120001>(2120001, 1),
    camera<Q7ProductInfo_Model2120002>(2120002, 1),
    camera<Q7ProductInfo_Model2120003>(2120003, 1),
    camera<Q7ProductInfo_Model2120004>(2120004, 1),
    camera<Q7ProductInfo_Model2330001>(2330001, 0),
    camera<Q7ProductInfo_Model2400001>(2400001, 1),
    camera<Q7ProductInfo_Model2430001>(2430001, 0),
    camera<Q7ProductInfo_Model2430002>(2430002, 0),
    camera<Q7ProductInfo_Model2430003>(2430003, 0),
    camera<Q7ProductInfo_Model2470001>(2470001, 0),
    camera<Q7ProductInfo_Model2470002>(2470002, 0),
};
// A misplaced or repeated model code fails here at compile time.
static_assert(sortedAndUnique(family2120000));

}  // namespace

// Hands out a view of the constant array, which stays valid for the whole run of the program.
std::span<const Entry> family2120000Entries() { return family2120000; }

}  // namespace Morv::catalogue
