/*
 * Applies one block of search, audio, alarm and clip-copy rows to a camera, testing the OEM once
 * and skipping the audio and alarm steps for OEM 200.
 */
#include "Q7ProductInfo/catalogue/cameras/SearchAudioBlock.h"

namespace Morv::catalogue {

void applySearchAudioBlock(Q7ProductInfo_IpCamera& c) {
    const bool oem200 = c.oem == 200;
    c.remoteAccessableCaps.supportSearch = true;
    c.remoteAccessCaps.searchCount = 1;
    // The two masks differ in one bit, 0x100, which OEM 200 lacks.
    c.remoteAccessCaps.authorities = oem200 ? 0x3452u : 0x3552u;
    if (!oem200) {
        addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
        applyAudioChannelRows(c);
        c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 1;
    }
    applySearchRows(c);
    if (!oem200) c.remoteSearchCaps.audioPlay = true;
    add(c.remoteSearchCaps.events, {100});
    if (!oem200) add(c.remoteSearchCaps.events, {1, 2, 104, 105, 205, 206, 500000, 500001});
    // Clears bit 0 only; the other bits of includeData stay as they were.
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    applyClipCopyRows(c);
    if (!oem200) add(c.eventCaps.events, {1, 2, 3, 4, 200006, 200007, 500000, 500001});
    c.recordDbCaps.type = 3;
}

}  // namespace Morv::catalogue
