// The rows the network-camera families write alike.
#include "Q7ProductInfo/catalogue/cameras/NetworkCameraRows.h"

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv::catalogue {

// Fills a network camera's capability records in layers: a base block, then an optional block for
// audio, alarm, search and clip copy. It borrows the admin, audio, search and clip-copy blocks of
// the fixed cameras, so a change to those reaches both lines. The base block belongs first, as the
// families build on its rows.
void applyNetworkCameraBaseRows(Q7ProductInfo_IpCamera& c) {
    setAccessRows(c.remoteAccessableCaps);
    c.characterSetCaps.characterSet = 1;
    assign(c.basicInfo.standAlone, c.basicInfo.hybrid)(1, 0);
    assign(c.deviceCaps.cameraCount, c.deviceCaps.textInCount)(1, 0);
    auto& users = c.remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.recordCount)(2, 8, 1);
    c.remotePtzCaps.advancedPtz = false;
    applyCameraAdminRows(c.remoteAdminCaps);
    auto& w = c.remoteWatchCaps;
    // Targets and values pair up by position, so both lists must keep the same order: the first
    // two flags get 0, transferMultiStream and tickType get 1.
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.transferMultiStream, w.tickType)(0, 0, 1, 1);
    assign(w.interactiveBandwidthControlVersion, w.bandwidthTestType, w.matVersion)(0, 1, 2);
    setRecordRows(c.remoteRecordCaps);
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 1;
    clearTextInSearch(c.textInSearchCaps);

    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    add(c.remoteAdminCaps.deviceControlTypes, {1});
    add(c.remoteAdminCaps.addressConfigurationTypes, {0, 1});
    add(w.commandTypes, {0});
}

void applyAudioAlarmSearchBlock(Q7ProductInfo_IpCamera& c) {
    c.remoteAccessableCaps.supportSearch = true;
    applyAudioChannelRows(c);
    assign(c.deviceCaps.alarmInCount, c.deviceCaps.alarmOutCount)(1, 1);
    c.remoteAccessCaps.searchCount = 1;
    c.remoteAdminCaps.eventLog = true;
    applySearchAndClipCopyBlock(c);
    c.recordDbCaps.type = 3;
}

void applySearchAndClipCopyBlock(Q7ProductInfo_IpCamera& c) {
    applySearchRows(c);
    c.remoteSearchCaps.audioPlay = true;
    applyClipCopyRows(c);
}

}  // namespace Morv::catalogue
