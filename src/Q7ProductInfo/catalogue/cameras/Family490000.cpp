// IP-camera family 490000, its derived families 540000, 542000, 630000 and 700000 and their
// models. Every derived constructor runs the 490000 constructor, then block M (the values the
// 490000 models add) with its differences, a matrix with a column per family.
#include "Q7ProductInfo/catalogue/cameras/Family490000.h"

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"
#include "Q7ProductInfo/catalogue/cameras/NetworkCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F490000, F540000, F542000, F630000, F700000 };

// Block M and the differences of the derived families; analytics is the derived family's flag.
void applyBlockM(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d, Column f, bool analytics) {
    // A 490000 model keeps its earlier deviceInfo, so the analytics argument has no effect for it.
    // A derived family always overwrites the value, with false as well as true.
    const bool derived = f != F490000;
    if (derived) c.remoteAdminCaps.deviceInfo = analytics;
    if (f == F700000)
        Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(
            c.remoteAdminCaps, static_cast<int32_t>(c.oem), c.firmwareType, Q7ProductInfo_IpCamera::descriptorKind(d),
            false, true);
    applyAudioAlarmSearchBlock(c);
    c.remoteAccessCaps.authorities = 0x35D2;
    c.remoteWatchCaps.supportRequestKeyFrame = 1;
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    // The rows that differ:                             490000  540000  542000  630000  700000
    set(c.remoteWatchCaps.remoteAudioCommandVersion, f,  {keep,   1,      keep,   1,      1});
    set(c.remoteWatchCaps.imageQualitySettingVersion, f, {keep,   keep,   keep,   1,      1});
    // removeOemAudioCaps clears this list again for some OEM 200 cameras, so it has to run after
    // this block.
    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    add(c.remoteWatchCaps.codecs, {2});
    add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    // 100, 104, 105, 205 and 206 appear only in the search list above because the 490000
    // constructor has already put them into the event list.
    add(c.eventCaps.events, {1, 2, 3, 4, 200006, 200007, 500000, 500001});
    // 630000 shares the last two codes with 700000 and alone gets 10 and 11.
    if (f == F630000) add(c.eventCaps.events, {10, 11, 1250000000, 1250000001});
    if (f == F700000) add(c.eventCaps.events, {1250000000, 1250000001});
    copyAutoIris(c, d);
}

// Block V: the video-analytics engine of an analytics model.
void applyBlockV(Q7ProductInfo_IpCamera& c) {
    // Called only for analytics models, before block M. Both steps append to the same event lists,
    // so neither discards the other's codes.
    c.vaAnalyzeCaps.deviceCount = 1;
    c.vaAnalyzeCaps.vaEngineType = 3;
    add(c.vaAnalyzeCaps.analyzeTypes, {4, 5, 6, 7});
    add(c.remoteSearchCaps.events, {102, 800013, 800014, 800016});
    // 103 and 800017 are reported as events but are not among the searchable ones added above.
    add(c.eventCaps.events, {102, 103, 800013, 800014, 800016, 800017});
}

// The derived family's constructor after the 490000 constructor.
void buildDerivedFamily(Q7ProductInfo_Family490000& c, uint32_t familyCode, uint32_t modelCode,
                        const CameraDescriptor& d, bool analytics, Column f) {
    // An analytics model gets an extra level in its model line, the family code plus 1000. For
    // 541001 the 490000 constructor appends 540000, this branch 541000 and the step after it
    // 541001; for 540001 the middle code is absent.
    if (analytics) {
        c.modelLine.push_back(familyCode + 1000);
        applyBlockV(c);
    }
    // The most specific code goes last, after the family and analytics codes.
    c.modelLine.push_back(modelCode);
    setInstallerModeOfKind1(c, d);
    applyBlockM(c, d, f, analytics);
    // Must follow block M, which adds the audio codecs and events that this call takes out. 630000
    // and 700000 keep their audio for OEM 200 too.
    if ((f == F540000 || f == F542000) && c.oem == 200) c.removeOemAudioCaps();
}

}  // namespace

// ---- Family 490000 ----

Q7ProductInfo_Family490000::Q7ProductInfo_Family490000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 490000, oem, firmwareType, name, descriptor) {
    // For a derived family this is the family code, such as 540000, not the code of the final
    // model; buildDerivedFamily appends that one later.
    modelLine.push_back(modelCode);
    copyIpModeAndKind(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType31(0);
    applyNetworkCameraBaseRows(*this);
    auto& w = remoteWatchCaps;
    assign(w.streamCount, w.xframe, w.supportPivotQ7Setup)(4, 0, 1);
    // The largest size equals the multi-view maximum set above, 1920x1080.
    encoder.resolutionInfo.insert({{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    append(remotePtzCaps.extraPtzCommands, {0});
    // The part of the event list that every family here shares; blocks V and M append the rest.
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
}

// Undoes the audio share of block M: codecs, counts, flags and the two audio events in both lists.
// Alarm and search values stay untouched.
void Q7ProductInfo_Family490000::removeOemAudioCaps() {
    audioCodecInfo.codecs.clear();
    assign(deviceCaps.audioInCount, deviceCaps.audioOutCount)(0, 0);
    assign(remoteAccessCaps.audioInCount, remoteAccessCaps.audioOutCount)(0, 0);
    assign(remoteAudioCaps.type, remoteWatchCaps.audioSync, remoteSearchCaps.audioPlay)(0, 0, 0);
    remove(remoteSearchCaps.events, {500000, 500001});
    remove(eventCaps.events, {500000, 500001});
    // Only firmware type 1 receives this event in exchange.
    if (firmwareType == 1) add(eventCaps.events, {300011});
}

// The PTZ list names the four 490000 models only. Codes of derived models never match it, which is
// why the derived families have PTZ rules of their own.
void Q7ProductInfo_Family490000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 103);
    entry0(*this).compatibleTo.erase(33);
    if (oneOf(modelCodeOf(*this), {490001, 490002, 490003, 490004})) remotePtzCaps.ptzType = 1;
}

// ---- Derived families ----

#define Q7_FAMILY_490000_DERIVED_CONSTRUCTOR(Code)                                                                  \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor, \
                                                           bool analytics)                                         \
        : Q7ProductInfo_Family490000(Code, oem, firmwareType, name, descriptor) {                                  \
        buildDerivedFamily(*this, Code, modelCode, descriptor, analytics, F##Code);                                 \
    }

// The code does three jobs: it names the class, it is passed to the 490000 constructor as the
// model code, and pasted after F it picks the matrix column, here F540000. A new derived family
// therefore needs a Column enumerator with the matching name.
Q7_FAMILY_490000_DERIVED_CONSTRUCTOR(540000)
Q7_FAMILY_490000_DERIVED_CONSTRUCTOR(542000)
Q7_FAMILY_490000_DERIVED_CONSTRUCTOR(630000)
Q7_FAMILY_490000_DERIVED_CONSTRUCTOR(700000)

#undef Q7_FAMILY_490000_DERIVED_CONSTRUCTOR

void Q7ProductInfo_Family540000::adjustCapsAfterLoad() {
    // Lists the models without analytics; 541001 to 541003 take their PTZ type from finishPtzModel
    // during construction.
    if (oneOf(modelCodeOf(*this), {540001, 540002, 540003})) remotePtzCaps.ptzType = 1;
}

// Removes compatibility 33 for all models of the family, with no check of the model code.
void Q7ProductInfo_Family542000::adjustCapsAfterLoad() { encodingPerformanceCaps.compatibleTo.erase(33); }

void Q7ProductInfo_Family630000::adjustCapsAfterLoad() {
    // The installer-mode rule applies to the whole family, the PTZ type below to 630001 alone.
    applyInstallerModeRule(*this);
    if (modelCodeOf(*this) == 630001) remotePtzCaps.ptzType = 1;
}

// 701001 is not matched here and relies on the type set by finishPtzModel.
void Q7ProductInfo_Family700000::adjustCapsAfterLoad() {
    if (modelCodeOf(*this) == 700001) remotePtzCaps.ptzType = 1;
}

namespace {

// The end of every model of this file: PTZ type 1 and the common call with the model's flags.
void finishPtzModel(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d, bool sdRecording, bool extendedFailover) {
    c.remotePtzCaps.ptzType = 1;
    c.initCommonModelCaps(d, sdRecording, extendedFailover, true);
}

// A model of 490000: block M, then the end.
void finish490000Model(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d) {
    // Block M cannot move into the 490000 constructor: derived families run that constructor too
    // and would then get the block twice, first with the wrong column.
    applyBlockM(c, d, F490000, false);
    finishPtzModel(c, d, true, false);
}

}  // namespace
}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model490001, 490001, Q7ProductInfo_Family490000) { finish490000Model(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model490002, 490002, Q7ProductInfo_Family490000) { finish490000Model(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model490003, 490003, Q7ProductInfo_Family490000) { finish490000Model(*this, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model490004, 490004, Q7ProductInfo_Family490000) { finish490000Model(*this, descriptor); }

// Analytics flag, then the common flags of the table.
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model540001, 540001, Q7ProductInfo_Family540000, false) { finishPtzModel(*this, descriptor, true, true); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model540002, 540002, Q7ProductInfo_Family540000, false) { finishPtzModel(*this, descriptor, true, true); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model540003, 540003, Q7ProductInfo_Family540000, false) { finishPtzModel(*this, descriptor, true, true); }
// The analytics models of 540000 pass false for extended failover, where 540001 to 540003 pass
// true.
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model541001, 541001, Q7ProductInfo_Family540000, true) { finishPtzModel(*this, descriptor, true, false); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model541002, 541002, Q7ProductInfo_Family540000, true) { finishPtzModel(*this, descriptor, true, false); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model541003, 541003, Q7ProductInfo_Family540000, true) { finishPtzModel(*this, descriptor, true, false); }

// In this family extended failover is false with and without analytics.
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model542001, 542001, Q7ProductInfo_Family542000, false) { finishPtzModel(*this, descriptor, true, false); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model542002, 542002, Q7ProductInfo_Family542000, false) { finishPtzModel(*this, descriptor, true, false); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model542003, 542003, Q7ProductInfo_Family542000, false) { finishPtzModel(*this, descriptor, true, false); }
// The 543 codes use the class of 542000 with the analytics flag set; 543001 gets 543000 as the
// extra code in its model line.
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model543001, 543001, Q7ProductInfo_Family542000, true) { finishPtzModel(*this, descriptor, true, false); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model543002, 543002, Q7ProductInfo_Family542000, true) { finishPtzModel(*this, descriptor, true, false); }
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model543003, 543003, Q7ProductInfo_Family542000, true) { finishPtzModel(*this, descriptor, true, false); }

Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model630001, 630001, Q7ProductInfo_Family630000, false) { finishPtzModel(*this, descriptor, true, true); }
// Passes the same two flags as 630001, so the analytics engine and its events are the main
// difference between them.
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model631001, 631001, Q7ProductInfo_Family630000, true) { finishPtzModel(*this, descriptor, true, true); }

Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model700001, 700001, Q7ProductInfo_Family700000, false) { finishPtzModel(*this, descriptor, true, true); }
// With analytics on, deviceInfo becomes true and block V runs, while 700001 gets false and no
// engine.
Q7_CAMERA_MODEL_ANALYTICS(Q7ProductInfo_Model701001, 701001, Q7ProductInfo_Family700000, true) { finishPtzModel(*this, descriptor, true, true); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// One table for all five families, ordered by model code and not grouped by class: the analytics
// models 541001 to 541003 stand between 540003 and 542001.
constexpr std::array family490000Cameras = {
    camera<Q7ProductInfo_Model490001>(490001, 1), camera<Q7ProductInfo_Model490002>(490002, 1),
    camera<Q7ProductInfo_Model490003>(490003, 1), camera<Q7ProductInfo_Model490004>(490004, 1),
    camera<Q7ProductInfo_Model540001>(540001, 1), camera<Q7ProductInfo_Model540002>(540002, 1),
    camera<Q7ProductInfo_Model540003>(540003, 1), camera<Q7ProductInfo_Model541001>(541001, 1),
    camera<Q7ProductInfo_Model541002>(541002, 1), camera<Q7ProductInfo_Model541003>(541003, 1),
    camera<Q7ProductInfo_Model542001>(542001, 1), camera<Q7ProductInfo_Model542002>(542002, 1),
    camera<Q7ProductInfo_Model542003>(542003, 1), camera<Q7ProductInfo_Model543001>(543001, 1),
    camera<Q7ProductInfo_Model543002>(543002, 1), camera<Q7ProductInfo_Model543003>(543003, 1),
    camera<Q7ProductInfo_Model630001>(630001, 1), camera<Q7ProductInfo_Model631001>(631001, 1),
    camera<Q7ProductInfo_Model700001>(700001, 1), camera<Q7ProductInfo_Model701001>(701001, 1),
};
// Fails the build if a model is inserted out of code order or listed twice.
static_assert(sortedAndUnique(family490000Cameras));

}  // namespace

// Returns a view without copying; the array has static storage, so the view never dangles.
std::span<const Entry> family490000Entries() { return family490000Cameras; }

}  // namespace Morv::catalogue
