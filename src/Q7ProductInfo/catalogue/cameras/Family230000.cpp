// IP-camera family 230000 and its models 230001 to 230006, which differ only in their largest
// resolution and the compatibility type that follows from it.
#include "Q7ProductInfo/catalogue/cameras/Family230000.h"

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

using namespace catalogue;

// Fills the capability tables that the six models share; the model bodies then call applyPtzModel
// for the resolutions, the multi-view limits and the compatibility type. The base class receives
// the family code 230000, so the model code is recorded separately in modelLine. Rows are
// constants unless the OEM, the descriptor kind or descriptor byte 2 decides them.
Q7ProductInfo_Family230000::Q7ProductInfo_Family230000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 230000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // No installer mode from the descriptor in this family.
    copyDescriptorIpMode(*this, descriptor);
    const uint8_t kind = descriptorKind(descriptor);
    // Byte 2: a camera with PTZ presets reports the preset events.
    const bool ptzEvents = descriptor[2] != 0;

    setEncoderValues(encodingPerformanceCaps, {1, 1, 1, 2, 1, 1, 1});
    auto& a = remoteAccessableCaps;
    // Fields and values are paired by position: saveEncryptionType gets 2 and the four before it
    // get 1. A field added to the first brackets needs its value at the same place in the second.
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp, a.saveEncryptionType)(1, 1, 1, 1, 2);
    assign(a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio, a.supportRecord)(1, 1, 1, 0, 1);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    characterSetCaps.characterSet = 0;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    auto& d = deviceCaps;
    assign(d.cameraCount, d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.textInCount)(1, 1, 1, 1,
                                                                                                           1, 0);
    auto& u = remoteAccessCaps;
    assign(u.adminCount, u.watchCount, u.searchCount, u.recordCount)(2, 10, 1, 1);
    // These counts belong to remoteAccessCaps, not to deviceCaps, which uses the same names:
    // audioInCount is 10 here and 1 there.
    assign(u.audioInCount, u.audioOutCount, u.authorities)(10, 1, 0x31D2);
    assign(remotePtzCaps.advancedPtz, remotePtzCaps.ptzPresetType)(1, 1);
    remoteAudioCaps.type = 4;
    auto& ad = remoteAdminCaps;
    assign(ad.remotePanicRecording, ad.upgradeType, ad.eventLog, ad.debugLog, ad.setupWithExclusion)(0, 2, 1, 1, 1);
    assign(ad.setupWithExcludeVersion, ad.partialSetup, ad.partialSetupVersion, ad.logSearchFilter)(2, 1, 1, 0);
    assign(ad.uPnPCheckVersion, ad.deviceControlVersion)(1, 2);
    auto& w = remoteWatchCaps;
    assign(w.streamCount, w.xframe, w.motionDrawing, w.audioSync, w.interactiveBandwidthControl)(4, 0, 0, 1, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    auto& s = remoteSearchCaps;
    assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.externalFandor, s.audioPlay)(2, 1, 2, 0, 0, 1);
    s.virtualChannelMap = 0;
    // Clears bit 0 and leaves the other bits as they were: 0x7 becomes 0x6, and 0x6 stays 0x6.
    remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteArchiveCaps.version = 1;
    clearTextInSearch(textInSearchCaps);
    recordDbCaps.type = 2;
    // The whole && expression is the condition, so the value is 2 only when both parts hold. Kind
    // 1 with OEM 410 gives 2; kind 1 with OEM 200, or another kind with OEM 410, gives 0.
    sdRecordingCaps.remoteRecFailoverType = kind == 1 && oneOf(oem, {110, 410, 411}) ? 2 : 0;

    addVideoCodecs(videoCodecInfo, {1, 4});
    addAudioCodecs(audioCodecInfo, {4, 5, 14});
    append(remotePtzCaps.extraPtzCommands, {1});
    add(ad.deviceControlTypes, {1});
    add(w.commandTypes, {0, 2, 3, 5});
    add(s.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    // Contains each code of the search list above, plus codes that are reported but cannot be
    // searched for, such as 300000.
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
    if (ptzEvents) add(eventCaps.events, {300003, 300004});
    // OEM 110 takes part in the failover rule above but not in this one.
    if (oneOf(oem, {410, 411})) add(eventCaps.externalInfoSupportType, {1});
}

namespace {

// The models with the 720p maximum take type 12, those with the 1080p maximum type 13; other
// codes none.
void applyModelCompatibility(Q7ProductInfo_IpCamera& c, uint32_t model) {
    // The two lists share no model, so at most one type is applied. They must agree with the
    // fullHd flags in the model bodies: 230001, 230004 and 230005 pass false, the other three
    // true.
    if (oneOf(model, {230001, 230004, 230005})) c.applyCompatibleType12(0);
    if (oneOf(model, {230002, 230003, 230006})) c.applyCompatibleType13(0);
}

// fullHd decides the sizes and model decides the compatibility type. Nothing here checks one
// against the other, so a caller must pass a matching pair.
void applyPtzModel(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d, uint32_t model, bool fullHd) {
    copyAutoIris(c, d);
    auto& encoder = c.encodingPerformanceCaps;
    encoder.resolutionInfo.insert({{352, 240}, {640, 360}, {704, 480}, {1280, 720}});
    if (fullHd) encoder.resolutionInfo.insert({1920, 1080});
    // The upper limit follows the same flag as the list above, so that multi-view does not name a
    // size the camera lacks: without fullHd both end at 1280 x 720.
    setMultiView(encoder, 1, {352, 240}, fullHd ? Resolution(1920, 1080) : Resolution(1280, 720));
    applyModelCompatibility(c, model);
}

}  // namespace

void Q7ProductInfo_Family230000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 101);
    // The constructor already lists codec 14; repeating it here covers stored tables that were
    // saved without it.
    addAudioCodecs(audioCodecInfo, {14});
    // A stored type other than 0 is kept. The return has to stay below the two additions, which
    // apply to entries with a type as well.
    if (entry0(*this).compatibleType != 0) return;
    // The tables were loaded, so the model comes from the object itself: 230003 gives type 13, and
    // a code outside the six leaves the type at 0.
    applyModelCompatibility(*this, modelCodeOf(*this));
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model230001, 230001, Q7ProductInfo_Family230000) { applyPtzModel(*this, descriptor, 230001, false); }
// The true flag adds 1920 x 1080 and raises the multi-view limit to it; code 230002 then selects
// type 13.
Q7_CAMERA_MODEL(Q7ProductInfo_Model230002, 230002, Q7ProductInfo_Family230000) { applyPtzModel(*this, descriptor, 230002, true); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model230003, 230003, Q7ProductInfo_Family230000) { applyPtzModel(*this, descriptor, 230003, true); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model230004, 230004, Q7ProductInfo_Family230000) { applyPtzModel(*this, descriptor, 230004, false); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model230005, 230005, Q7ProductInfo_Family230000) { applyPtzModel(*this, descriptor, 230005, false); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model230006, 230006, Q7ProductInfo_Family230000) { applyPtzModel(*this, descriptor, 230006, true); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array family230000Cameras = {
    camera<Q7ProductInfo_Model230001>(230001, 1), camera<Q7ProductInfo_Model230002>(230002, 1),
    camera<Q7ProductInfo_Model230003>(230003, 1), camera<Q7ProductInfo_Model230004>(230004, 1),
    camera<Q7ProductInfo_Model230005>(230005, 1), camera<Q7ProductInfo_Model230006>(230006, 1),
};
// Checked at compile time: a code out of order or entered twice stops the build.
static_assert(sortedAndUnique(family230000Cameras));

}  // namespace

// The span refers to a constant array with static lifetime, so it stays valid for the whole run
// and the caller frees nothing.
std::span<const Entry> family230000Entries() { return family230000Cameras; }

}  // namespace Morv::catalogue
