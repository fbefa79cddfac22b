// IP-camera families 910000, 720000, 570000 and 770000 and their models.
#include "Q7ProductInfo/catalogue/cameras/Family910000.h"

namespace Morv {

using namespace catalogue;

// ---- Family 910000 ----

Q7ProductInfo_Family910000::Q7ProductInfo_Family910000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 910000, oem, firmwareType, name, descriptor) {
    // The base only received the family code 910000; this adds the model's own.
    modelLine.push_back(modelCode);
    // Runs before the family's rows so that those have the last word on any field both set.
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    // Replaces the list instead of adding to it, so these five sizes are the whole of it; the
    // multi-view bounds are its first and last.
    replaceResolutions(encoder, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType32(0);
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    remotePtzCaps.advancedPtz = false;
    remoteAdminCaps.uPnPCheckVersion = 1;
    applyWatchRows(remoteWatchCaps);
    assign(remoteWatchCaps.imageQualitySettingVersion, remoteWatchCaps.remoteAudioCommandVersion)(1, 1);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 10, 11});
}

void Q7ProductInfo_Family910000::adjustCapsAfterLoad() {
    // Assigned whatever the record held; models not named keep the type they were loaded with.
    if (oneOf(modelCodeOf(*this), {910003, 910004, 910005})) remotePtzCaps.ptzType = 1;
}

// ---- Family 720000 ----

Q7ProductInfo_Family720000::Q7ProductInfo_Family720000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 720000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    apply1080pEncoder(*this);
    applyCompatibleType32(0);
    // The family turns search on itself and fills the search and clip-copy fields below, so its
    // model needs no call to applySearchAndAudio.
    remoteAccessableCaps.supportSearch = true;
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    addAudioCodecs(audioCodecInfo, {14, 5, 6});
    auto& d = deviceCaps;
    // No audio input but one output, one alarm contact each way and one PIR. The audio user counts
    // below follow the same pattern, 0 in and 1 out.
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.pirCount)(0, 1, 1, 1, 1);
    // OEM 590 allows four search users, all others one.
    remoteAccessCaps.searchCount = oem == 590 ? 4 : 1;
    auto& users = remoteAccessCaps;
    assign(users.audioInCount, users.audioOutCount, users.authorities)(0, 1, 0x3552);
    remotePtzCaps.advancedPtz = false;
    // Type 2 goes with output alone here; sub-family 750000 uses type 1 for input alone.
    remoteAudioCaps.type = 2;
    assign(remoteAdminCaps.eventLog, remoteAdminCaps.uPnPCheckVersion)(1, 1);
    add(remoteAdminCaps.deviceControlTypes, {1, 7, 9});
    remoteWatchCaps.audioSync = true;
    applyWatchRows(remoteWatchCaps);
    remoteWatchCaps.imageQualitySettingVersion = 1;
    searchFields(remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 0);
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 600, 601});
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteClipCopyCaps.includeData &= ~0x1u;
    // Holds the nine searchable events above and eight more, such as 101 and 300000, that are
    // raised but cannot be searched for.
    add(eventCaps.events,
        {1, 2, 100, 101, 104, 105, 205, 206, 600, 601, 300000, 3, 4, 200006, 200007, 400000, 400001});
    recordDbCaps.type = 3;
    // Both conditions must hold. An OEM 590 camera of another descriptor kind gets the larger
    // search count but not these three events.
    if (descriptorKind(descriptor) == 2 && oem == 590) add(eventCaps.events, {1240000000, 1240000001, 1240000002});
}

// ---- Family 570000 ----

Q7ProductInfo_Family570000::Q7ProductInfo_Family570000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 570000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    // Two resolution modes, each given by its largest resolution.
    auto& encoder = encodingPerformanceCaps;
    // Added to the list without emptying it first, unlike in family 910000. The second group below
    // is purely 4:3.
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    add(encoder.resolutionModes, {{1920, 1080}});
    add(encoder.resolutionInfo, {{320, 240}, {480, 360}, {800, 600}, {1280, 960}, {1600, 1200}, {2048, 1536}});
    add(encoder.resolutionModes, {{2048, 1536}});
    // The bounds span both groups: the smallest and the largest size both come from the 4:3 one.
    setMultiView(encoder, 1, {320, 240}, {2048, 1536});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType33(0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    remotePtzCaps.advancedPtz = false;
    // Default for the family; model 570001 clears this list again.
    append(remotePtzCaps.extraPtzCommands, {0});
    remoteAdminCaps.uPnPCheckVersion = 1;
    applyWatchRows(remoteWatchCaps);
    remoteWatchCaps.remoteAudioCommandVersion = 1;
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 1250000000, 1250000001});
}

// Applies to every loaded record of the family, typed or not; other values in compatibleFrom stay.
void Q7ProductInfo_Family570000::adjustCapsAfterLoad() { entry0(*this).compatibleFrom.erase(31); }

// ---- Family 770000 ----

Q7ProductInfo_Family770000::Q7ProductInfo_Family770000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor,
                                                       bool analytics)
    : Q7ProductInfo_IpCamera(1, 770000, oem, firmwareType, name, descriptor) {
    // 770001 and 770002 arrive with analytics false, 771001 and 771002 with true. All four give
    // the base the code 770000, so the flag and the model code are what tell them apart here.
    applyAnalyticsLineProfile(*this, modelCode, descriptor, analytics,
                              {.analyticsCode = 771000, .events10And11 = true, .clipWithoutData = false});
}

void Q7ProductInfo_Family770000::adjustCapsAfterLoad() {
    // Fills a gap only: a record that already has a reissue method keeps it, whereas the PTZ type
    // below is overwritten.
    addReissueMethodWhenNone(remoteAdminCaps, 103);
    if (oneOf(modelCodeOf(*this), {770001, 770002})) remotePtzCaps.ptzType = 1;
}

}  // namespace Morv

// ---- Models ----

namespace Morv::catalogue {
namespace {
// A model of 910000: search, audio and alarms with its authorities; group B models add PTZ.
void applyModel910000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, bool ptz) {
    // The two values differ in bit 0x80 alone: 910003 gets 0x35D2, 910001 gets 0x3552.
    applySearchAndAudio(c, descriptor, ptz ? 0x35D2 : 0x3552);
    if (ptz) {
        // Appends to the list and leaves advancedPtz at the false the family constructor set.
        append(c.remotePtzCaps.extraPtzCommands, {0});
        c.remotePtzCaps.ptzType = 1;
    }
    add(c.eventCaps.events, {10, 11});
    // Kept last, after the search, audio and PTZ values are in place.
    c.initCommonModelCaps(descriptor, true, true, true);
}
}  // namespace
}  // namespace Morv::catalogue

#define Q7_MODEL_910000(Code, Ptz) \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family910000) { applyModel910000(*this, descriptor, Ptz); }
// 910001, 910002 and 910008 are the models without PTZ; the other six have it.
Q7_MODEL_910000(910001, false)
Q7_MODEL_910000(910002, false)
Q7_MODEL_910000(910003, true)
Q7_MODEL_910000(910004, true)
Q7_MODEL_910000(910005, true)
Q7_MODEL_910000(910006, true)
Q7_MODEL_910000(910007, true)
Q7_MODEL_910000(910008, false)
Q7_MODEL_910000(910009, true)
#undef Q7_MODEL_910000

Q7_CAMERA_MODEL(Q7ProductInfo_Model720001, 720001, Q7ProductInfo_Family720000) {
    // The second flag is false, as for the 750000 models; the other families in this file pass
    // true.
    initCommonModelCaps(descriptor, true, false, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model570001, 570001, Q7ProductInfo_Family570000) {
    // Takes the authorities with bit 0x80, like the PTZ models of 910000.
    applySearchAndAudio(*this, descriptor, 0x35D2);
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
    remotePtzCaps.advancedPtz = true;
    // Drops the command 0 appended by the family constructor, so the model ends with advanced PTZ
    // and no extra commands; it has to come after that constructor's append.
    remotePtzCaps.extraPtzCommands.clear();
    initCommonModelCaps(descriptor, true, true, true);
}

// The Analytics flag is handed on to the family constructor, so it takes effect before this body
// runs. PTZ type 1 is set for all four models, with or without analytics.
#define Q7_MODEL_770000(Code, Analytics)                                                               \
    Q7_CAMERA_MODEL_FAMILY_FLAG(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family770000, Analytics) { \
        remotePtzCaps.ptzType = 1;                                                                     \
        initCommonModelCaps(descriptor, true, true, true);                                             \
    }
Q7_MODEL_770000(770001, false)
Q7_MODEL_770000(770002, false)
Q7_MODEL_770000(771001, true)
Q7_MODEL_770000(771002, true)
#undef Q7_MODEL_770000

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Sorted by code, so 570001 leads although family 910000 comes first above; 771001 follows 770002
// directly, being built on the same class.
constexpr std::array family910000Cameras = {
    camera<Q7ProductInfo_Model570001>(570001, 1),
    camera<Q7ProductInfo_Model720001>(720001, 0),
    camera<Q7ProductInfo_Model770001>(770001, 1),
    camera<Q7ProductInfo_Model770002>(770002, 1),
    camera<Q7ProductInfo_Model771001>(771001, 1),
    camera<Q7ProductInfo_Model771002>(771002, 1),
    camera<Q7ProductInfo_Model910001>(910001, 0),
    camera<Q7ProductInfo_Model910002>(910002, 0),
    camera<Q7ProductInfo_Model910003>(910003, 0),
    camera<Q7ProductInfo_Model910004>(910004, 0),
    camera<Q7ProductInfo_Model910005>(910005, 0),
    camera<Q7ProductInfo_Model910006>(910006, 0),
    camera<Q7ProductInfo_Model910007>(910007, 0),
    camera<Q7ProductInfo_Model910008>(910008, 0),
    camera<Q7ProductInfo_Model910009>(910009, 0),
};
// Checked at compile time: a misplaced or repeated code breaks the build.
static_assert(sortedAndUnique(family910000Cameras));

}  // namespace

// Hands out a view of the constant array, valid for the whole run of the program.
std::span<const Entry> family910000Entries() { return family910000Cameras; }

}  // namespace Morv::catalogue
