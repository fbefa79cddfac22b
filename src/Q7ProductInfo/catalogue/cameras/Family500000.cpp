// IP-camera families 500000 (models 500001 and 500002, no audio or alarm I/O) and 430000
// (model 430001, with PTZ, full-duplex audio and one alarm input and output).
#include "Q7ProductInfo/catalogue/cameras/Family500000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Builds the capability records of two camera families with one pair of routines, a Line value
// choosing between them where they differ. A family constructor runs applyFamilyRows, the model's
// body then runs applyModelRows over the result, and adjustCapsAfterLoad corrects a record after
// loading. The routines write straight into the camera's caps members, so a later step wins over
// an earlier one, and a model has to pass the Line of the family it derives from. A sorted factory
// table at the end lists the models.
enum Line : uint8_t { L500000, L430000 };

// Pivot setup off for an installer (descriptor kind 1) of OEM 200 or 520.
uint8_t pivotSetupOf(const Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // && binds tighter than ?:, so both conditions have to hold for 0: kind 1 with OEM 200 gives
    // 0, while kind 1 with OEM 510, or another kind with OEM 200, gives 1.
    return Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1 && oneOf(c.oem, {200, 520}) ? 0 : 1;
}

void applyFamilyRows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Line line) {
    copyDescriptorIpMode(c, descriptor);
    if (line == L500000) copyAutoIris(c, descriptor);
    auto& encoder = c.encodingPerformanceCaps;
    assign(encoder.multiViewInfo.multiViewType, encoder.multiViewInfo.minResolution)(1, Resolution(352, 240));
    // The shared rows go in before the family's own, so that the values set below have the last
    // word.
    applyThreeStreamCameraRows(c);
    auto& access = c.remoteAccessableCaps;
    // One OEM gets each service, in 500000 alone: OEM 520 ends with push 1 and Nemlo 0, OEM 200
    // with 0 and 1, other OEMs and family 430000 with 0 and 0.
    access.supportPush = line == L500000 && c.oem == 520 ? 1 : 0;
    access.supportNemlo = line == L500000 && c.oem == 200 ? 1 : 0;
    c.remotePtzCaps.advancedPtz = false;
    // Model 430001 gets this value and the pivot setup from the full branch of applyModelRows
    // instead; a change to either belongs in both places.
    if (line == L500000) c.remoteAdminCaps.uPnPCheckVersion = 1;
    if (line == L500000) c.remoteWatchCaps.supportPivotQ7Setup = pivotSetupOf(c, descriptor);
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 0;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}});
    if (line == L500000) c.audioCodecInfo.codecs.clear();
}

// The model rows; PTZ, audio and alarm I/O in 430001 alone.
void applyModelRows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Line line) {
    // Kept as an int because it serves as a flag, as a count and as a factor in the rows below.
    const int full = line == L430000 ? 1 : 0;
    copyAutoIris(c, descriptor);
    add(c.encodingPerformanceCaps.resolutionInfo, {{1920, 1080}});
    c.encodingPerformanceCaps.multiViewInfo.maxResolution = Resolution(1920, 1080);
    c.applyCompatibleType13(0);
    c.remoteAccessableCaps.supportSearch = true;
    auto& device = c.deviceCaps;
    assign(device.audioInCount, device.audioOutCount, device.alarmInCount, device.alarmOutCount)(full, full, full,
                                                                                                full);
    auto& users = c.remoteAccessCaps;
    // With full at 1 the counts are 2, 10 and 1; with 0 they are 1, 0 and 0.
    assign(users.searchCount, users.audioInCount, users.audioOutCount)(1 + full, 10 * full, full);
    // The two masks differ in the bits 0x180, which 430001 alone has.
    users.authorities = full ? 0x35D2u : 0x3452u;
    c.remoteAdminCaps.eventLog = true;
    c.remoteWatchCaps.audioSync = full;
    if (full) {
        c.remoteAdminCaps.uPnPCheckVersion = 1;
        c.remoteWatchCaps.supportPivotQ7Setup = pivotSetupOf(c, descriptor);
        c.remotePtzCaps.ptzType = 1;
        append(c.remotePtzCaps.extraPtzCommands, {0});
    } else {
        c.remotePtzCaps.advancedPtz = false;
    }
    c.remoteAudioCaps.type = full ? 4 : 0;
    auto& s = c.remoteSearchCaps;
    assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.externalFandor, s.audioPlay,
           s.virtualChannelMap)(2, 1, 2, 0, 0, full, 0);
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    // Raises the 0 that applyFamilyRows stored; 430001 keeps that 0.
    if (!full) c.remoteArchiveCaps.version = 1;
    c.recordDbCaps.type = 2;
    setFailoverOfInstallerOems(c, descriptor);
    if (full) {
        addAudioCodecs(c.audioCodecInfo, {4, 5, 14});
        add(s.events, {1, 2, 3, 4, 100, 104, 105, 205, 206, 500000, 500001});
        add(c.eventCaps.events, {1, 2, 3, 4, 200006, 200007, 500000, 500001});
    } else {
        add(s.events, {100, 104, 105, 205, 206});
        add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 200006, 200007, 300000});
        if (oneOf(c.oem, {200, 410, 411})) add(c.eventCaps.externalInfoSupportType, {1});
    }
}

// Reissue method 101 when none was stored; entry 0 found or inserted, and stamped with type 13
// for the one model that had none stored.
void adjustLine(Q7ProductInfo_IpCamera& c, uint32_t stampedModel) {
    addReissueMethodWhenNone(c.remoteAdminCaps, 101);
    // The left operand runs first, so entry 0 is looked up for each model, 500002 included. A
    // stored type other than 0 is kept.
    if (entry0(c).compatibleType == 0 && modelCodeOf(c) == stampedModel) c.applyCompatibleType13(0);
}

}  // namespace

Q7ProductInfo_Family500000::Q7ProductInfo_Family500000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 500000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyFamilyRows(*this, descriptor, L500000);
}

Q7ProductInfo_Family430000::Q7ProductInfo_Family430000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 430000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyFamilyRows(*this, descriptor, L430000);
}

void Q7ProductInfo_Family500000::adjustCapsAfterLoad() { adjustLine(*this, 500001); }

void Q7ProductInfo_Family430000::adjustCapsAfterLoad() {
    adjustLine(*this, 430001);
    // Unlike the compatibility type, this overwrites whatever value was loaded, with the same 1
    // that applyModelRows sets at construction.
    if (modelCodeOf(*this) == 430001) remotePtzCaps.ptzType = 1;
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model500001, 500001, Q7ProductInfo_Family500000) {
    applyModelRows(*this, descriptor, L500000);
}
// Same rows as 500001; the two part in adjustLine, where 500001 alone can be stamped with type 13.
Q7_CAMERA_MODEL(Q7ProductInfo_Model500002, 500002, Q7ProductInfo_Family500000) {
    applyModelRows(*this, descriptor, L500000);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model430001, 430001, Q7ProductInfo_Family430000) {
    applyModelRows(*this, descriptor, L430000);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family500000Cameras = {
    camera<Q7ProductInfo_Model430001>(430001, 1),
    camera<Q7ProductInfo_Model500001>(500001, 0),
    camera<Q7ProductInfo_Model500002>(500002, 0),
};
// A new entry has to go in at its place by model code, or the build stops; hence 430001 stands
// before 500001.
static_assert(sortedAndUnique(family500000Cameras));

}  // namespace

std::span<const Entry> family500000Entries() { return family500000Cameras; }

}  // namespace Morv::catalogue
