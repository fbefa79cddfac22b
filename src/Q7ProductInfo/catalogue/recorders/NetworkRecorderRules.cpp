/*
 * Fills and repairs the capability values that network and hybrid recorders have in common. The
 * functions keep no state of their own: they write into the product they are given, or answer a
 * question about an OEM, firmware type or build text. Setup code writes settings and counts
 * directly, whereas the switch-port repair changes only a missing value and finds it through the
 * last code of the model line. The product's OEM and model line must therefore be set before these
 * functions are called.
 */
#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv::catalogue {

// The events go into both event groups, but the two support types exist only on the eventCaps
// side.
void addNetworkAlarmInCaps(Q7ProductInfo_VideoServer& d) {
    addBothEvents(d, {1000000, 1000001});
    add(d.eventCaps.networkEventSupportType, {3});
    add(d.eventCaps.externalInfoSupportType, {1});
}

void setHybridCounts(Q7ProductInfo_HybridDVR& d, const HybridCounts& c) {
    auto& h = d.hybridDeviceCaps;
    h.switchable = false;
    h.localCameraCount = 0;
    h.localAlarmInCount = c.localAlarmIn;
    h.localAlarmOutCount = c.localAlarmOut;
    h.localAudioInCount = c.localAudioIn;
    h.localAudioOutCount = c.localAudioOut;
    h.networkCameraCount = c.networkCamera;
    h.networkAlarmInCount = c.networkAlarmIn;
    h.networkAlarmOutCount = c.networkAlarmOut;
    h.networkAudioInCount = c.networkAudioIn;
    h.networkAudioOutCount = c.networkAudioOut;
    // A count of 0 written here is indistinguishable from a missing one: restoreSwitchPorts
    // replaces it if the model is in its list.
    h.switchPortCount = c.switchPorts;
}

void restoreSwitchPorts(Q7ProductInfo_HybridDVR& d, std::initializer_list<SwitchPortDefault> defaults) {
    // Any stored count other than 0 wins over the model's default.
    if (d.hybridDeviceCaps.switchPortCount != 0) return;
    const uint32_t code = lastCode(d);
    // A code that is not listed leaves the count at 0. If a code is listed twice, the later entry
    // wins, because the loop does not stop at a match.
    for (const auto& entry : defaults)
        if (entry.code == code) d.hybridDeviceCaps.switchPortCount = entry.ports;
}

// Negating "less than" makes an equal build pass, unlike textAbove, which is strict. The
// comparison is by text: "4.10" is not at least "4.2", since '1' sorts before '2'.
bool buildAtLeast(const Q7String& build, const char16_t* reference) { return !(build < Q7String(reference)); }

}  // namespace Morv::catalogue

namespace Morv::catalogue {

bool nvrVaSupport(uint32_t oem, uint16_t firmwareType) {
    // OEMs 410 and 3 are decided by firmware type and return before the general list. Firmware
    // type 15 gives false for OEM 410 but true for OEM 3, and an OEM outside all three rules, such
    // as 200, gives false.
    if (oem == 410) return oneOf(firmwareType, {0, 1, 2, 17, 22, 23});
    if (oem == 3) return firmwareType != 31;
    return oneOf(oem, {2, 4, 180, 300, 600});
}

// Leaves the counts in deviceCaps alone, so the caller has to supply them.
void setCommonNetworkRecorderCaps(Q7ProductInfo_NVR& d) {
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    d.basicInfo.nvrType = 2;
    d.characterSetCaps.characterSet = 1;
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportAdmin = access.supportSearch = true;
    access.supportNamvo = true;
    access.supportNemlo = access.supportPush = 1;
    access.portType = 1;
    access.saveEncryptionType = 1;
    access.supportAudio = access.supportRecord = access.supportDdns = access.supportOnvif = false;
    addVideoCodecs(d.videoCodecInfo, {4, 7});
    d.remoteAccessCaps.recordCount = 0;
    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});
    d.remoteAudioCaps.type = 4;
    d.remoteAudioCaps.audioListType = 1;

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 1;
    admin.logType = 2;
    admin.logSearchFilter = 1;
    replace(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.uPnPCheckVersion = 1;
    admin.dulvSetupType = 9;
    admin.dulvSetupTypeDefault = 5;
    admin.remoteCheckProtocolType = 3;
    admin.factoryDiagnosisSupportVersion = 1;
    admin.setupType = 1;
    admin.registerProtocolType = 0;
    admin.cameraRegMapExportVersion = 0;
    replace(admin.addressConfigurationTypes, {0, 1});
    // The one row here that depends on the OEM; it reads d.oem, which must already be set.
    admin.mandatoryRecoveryAuthTypesUsage = d.oem == 200 ? 2 : 1;

    auto& watch = d.remoteWatchCaps;
    watch.motionDrawing = watch.interactiveBandwidthControl = watch.xframe = false;
    watch.interactiveBandwidthControlVersion = watch.multicastVersion = 0;
    watch.audioSync = watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.supportRequestKeyFrame = watch.imageQualitySettingVersion = watch.supportUseFrameAck = 1;
    watch.streamCount = 3;
    add(watch.commandTypes, {1, 4, 7});
    add(watch.codecs, {1, 2, 3});

    d.remoteRecordCaps.timeSync = d.remoteRecordCaps.retransfer = d.remoteRecordCaps.adaptiveRecording = false;
    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.q7searchVersion = 3;
    search.archiveFandor = search.externalFandor = true;
    search.externalFandorVersion = 1;
    search.virtualChannelMap = 1;
    search.serverSideLoaderVersion[9] = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    d.remoteArchiveCaps.version = 1;
    d.eventCaps.type = 1;
    d.textInSearchCaps.version = 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    d.recordDbCaps.type = 3;
    add(d.streamChannelControlCaps.extraCommands, {0});
    // The same two values that setHybridCounts writes, so the two functions may run in either
    // order.
    d.hybridDeviceCaps.switchable = false;
    d.hybridDeviceCaps.localCameraCount = 0;
}

}  // namespace Morv::catalogue
