// The rows that the three-stream camera families write alike.
#include "Q7ProductInfo/catalogue/cameras/ThreeStreamCameraRows.h"

namespace Morv::catalogue {

// Each assign call pairs its targets with the values in the second brackets by position, so a
// field added to one list needs its value at the same place in the other.
void applyThreeStreamCameraRows(Q7ProductInfo_IpCamera& c) {
    setEncoderValues(c.encodingPerformanceCaps, {1, 1, 1, 2, 1, 1, 1});
    auto& a = c.remoteAccessableCaps;
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp)(1, 1, 1, 1);
    a.saveEncryptionType = 2;
    assign(a.supportAdmin, a.supportWatch, a.supportAudio, a.supportRecord)(1, 1, 0, 1);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    c.characterSetCaps.characterSet = 0;
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(1, 0);
    assign(c.deviceCaps.cameraCount, c.deviceCaps.textInCount)(1, 0);
    assign(c.remoteAccessCaps.adminCount, c.remoteAccessCaps.watchCount, c.remoteAccessCaps.recordCount)(2, 10, 1);
    auto& admin = c.remoteAdminCaps;
    // Read by position, upgradeType and setupWithExcludeVersion get 2, remotePanicRecording gets 0
    // and the other four get 1.
    assign(admin.remotePanicRecording, admin.upgradeType, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion, admin.partialSetup, admin.partialSetupVersion)(0, 2, 1, 1, 2, 1, 1);
    assign(admin.logSearchFilter, admin.deviceInfo, admin.beepControl, admin.deviceControlVersion)(0, 0, 0, 2);
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault)(5, 5);
    auto& w = c.remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 3, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    assign(c.remoteRecordCaps.timeSync, c.remoteRecordCaps.retransfer, c.remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    // The camera reports no text-in channel, textInCount being 0 above, and its text-in search
    // record is cleared as well.
    clearTextInSearch(c.textInSearchCaps);
    addVideoCodecs(c.videoCodecInfo, {1, 4});
    add(admin.deviceControlTypes, {1});
    add(w.commandTypes, {0});
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
}

void setFailoverOfInstallerOems(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Reads c.oem, so the OEM must be stored in the camera before this call. Both conditions
    // together choose type 2: kind 1 with OEM 410 gives 2, while kind 1 with OEM 3, or another
    // kind with OEM 410, gives 1.
    const bool installer = Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1;
    c.sdRecordingCaps.remoteRecFailoverType = installer && oneOf(c.oem, {110, 410, 411}) ? 2 : 1;
}

}  // namespace Morv::catalogue
