// Gateway family 3090000: the whole recorder-like profile from OEM, firmware type, channel count
// and network alarm inputs, and its model 3090001.
#include "Q7ProductInfo/catalogue/recorders/Family3090000.h"

#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// Derives the whole capability profile of a gateway from its OEM, firmware type, camera count and
// network-alarm flag. The family constructor first works out a handful of conditions, then fills
// the capability blocks in numbered steps that reuse them. Later steps overwrite or extend earlier
// ones, so their order matters. The event and search sets are filled from common lists, then
// corrected by the OEM rows, and last extended for network alarm inputs. The model supplies 100
// cameras and its remaining channel counts, and a one-row table offers it to the factory.
constexpr std::initializer_list<int32_t> vaEvents3090000 = {
    102,    103,    400,    401,    800008, 800009, 800010, 800011, 800013, 800014, 800016, 800017, 800022, 800023, 800025,
    800026, 800029, 800030, 800032, 800033, 800035, 800036, 800037, 800038, 800041, 800042, 800053, 800054, 800061, 800062};

// For ranges that belong to both sets alike; going through one call keeps the two in step.
void addRangeBoth(Q7ProductInfo_VideoServer& d, int32_t first, int32_t last) {
    addRange(d.eventCaps.events, first, last);
    addRange(d.remoteSearchCaps.events, first, last);
}

// The OEM rows of both event sets: the first row that matches, then the removal of group R.
void applyOemEvents3090000(Q7ProductInfo_VideoServer& d, uint8_t n) {
    // Read from the object, not passed in, so the base constructor must have stored both before
    // this runs.
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    auto& events = d.eventCaps.events;
    auto& search = d.remoteSearchCaps.events;
    if (oem == 410) {
        addBothEvents(d, {400002, 400003, 207, 208});
        addRangeBoth(d, 1100000, 1100006);
        // Within OEM 410 the firmware tests are cumulative on top of the codes above, not
        // alternatives to them.
        if (fw == 13) addBothEvents(d, {300023, 303, 304});
        if (fw == 20) addBothEvents(d, {1260000000, 1260000001});
        if (oneOf(fw, {17, 22, 23})) {
            // Integer division: 100 cameras give 25, and fewer than 4 would give 0.
            d.deviceCaps.alarmDeviceCount = n / 4;
            addBothEvents(d, {810001, 810002, 900001, 900002});
            if (fw == 17) addBothEvents(d, {800039, 800040});
        }
        if (fw == 30) {
            // Without text inputs the matching events go too. The search list never held 301, so
            // only 300 is removed there.
            d.deviceCaps.textInCount = 0;
            remove(search, {300});
            remove(events, {300, 301});
        }
        if (fw == 1) addBothEvents(d, {800039, 800040});
    } else if (oem == 3 && fw == 31) {
        d.deviceCaps.textInCount = 0;
        // This OEM passes the a35 condition, so 500000 and 500001 were added earlier and must be
        // taken out here. The next row leaves them out of its removals because a35 is false there
        // and they were never added.
        remove(search, {104, 205, 300, 500000, 500001});
        remove(events, {104, 105, 205, 206, 300, 301, 500000, 500001});
    } else if (oem == 200 && fw != 4) {
        d.deviceCaps.textInCount = 0;
        remove(search, {104, 205, 300});
        remove(events, {104, 105, 205, 206, 300, 301});
    } else if (oem == 200) {
        // Reached with firmware 4 only, as the row above takes every other firmware of OEM 200.
        // Text inputs therefore stay.
        addBothEvents(d, {1210000000, 1210000001, 1210000002, 1210000003});
    } else if (oem == 520) {
        removeBothEvents(d, {400004, 400005});
        addBothEvents(d, {810001, 810002});
    } else if (oem == 171) {
        // The codes from 102 onwards are also in vaEvents3090000; listing them here gives them to
        // OEM 171 even when hasVaSupport is false.
        addBothEvents(d, {400002, 400003, 810001, 810002, 102, 103, 800013, 800014, 800016, 800017});
    } else if (oneOf(oem, {2, 4, 180, 300, 600}) || oem == 3) {
        // OEM 3 arrives here with any firmware but 31, which an earlier row has taken.
        addRangeBoth(d, 1100000, 1100006);
        addBothEvents(d, {207, 208});
        if (oem == 3) addBothEvents(d, {800039, 800040});
    }
    // Independent of the rows above. OEMs 110, 560 and 590 match no row yet still lose these
    // codes, while 600 matches one and keeps them.
    if (oneOf(oem, {2, 3, 4, 110, 180, 300, 520, 560, 590})) {
        remove(search, {100006});
        remove(events, {100004, 100005, 100006, 100007});
    }
}

}  // namespace

// Uses the stored members, so the constructor may call it only in its body, after the base
// constructor has set them.
bool Q7ProductInfo_Family3090000::hasVaSupport() const { return nvrVaSupport(oem, firmwareType); }

Q7ProductInfo_Family3090000::Q7ProductInfo_Family3090000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, uint8_t cameraCount,
                                                         bool networkAlarmIn)
    : Q7ProductInfo_Gateway(1, familyCode, oem, firmwareType, name) {
    modelLine.push_back(modelCode);
    const uint16_t fw = firmwareType;
    const uint8_t n = cameraCount;
    const bool va = hasVaSupport();
    // These three firmware types get no 2FA and no password reissue method 1, but complexity type
    // 2 and the hash log for clip copies.
    const bool secureFw = oneOf(fw, {3, 31, 33});
    // False for OEM 520 and for OEM 200 unless its firmware is 4. It decides authority 35 together
    // with events 500000 and 500001.
    const bool a35 = !(oem == 200 && fw != 4) && oem != 520;
    // Needs at most 16 cameras, so it is false for model 3090001 with its 100, whatever the OEM.
    const bool dr = n <= 16 && ((oem == 410 && fw != 27) || oneOf(oem, {2, 3, 4, 171, 180, 200, 220, 300, 600}));
    const bool na = networkAlarmIn && oneOf(oem, {171, 200, 220, 410});
    const bool anpr = (oem == 410 && oneOf(fw, {17, 22, 23})) || oneOf(oem, {171, 520});

    // 1
    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.saveEncryptionType = 1;
    if (oneOf(oem, {2, 4, 180, 300, 410, 600}) || (oem == 3 && fw != 31)) access.supportIntercom = 1;
    access.supportPush = access.supportNemlo = 1;
    access.portType = 1;
    characterSetCaps.characterSet = 1;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    basicInfo.nvrType = 2;
    // 2
    addVideoCodecs(videoCodecInfo, {4, 7});
    addAudioCodecs(audioCodecInfo, {4, 1, 5, 6, 15, 16, 17, 18});
    // 3
    deviceCaps.cameraCount = n;
    deviceCaps.textInCount = 16;
    if (networkAlarmIn && oem == 410 && fw == 20) {
        // 4 * n is computed as int, so 100 cameras give 400 without wrapping, and the cap of 32
        // makes the cast back to uint8_t lossless. 4 cameras give 16.
        deviceCaps.numericSensorCount = static_cast<uint8_t>(std::min(4 * n, 32));
        add(commonServerInfo.dvrCommonInfo, {1});
    }
    // 4
    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 6;
    users.searchCount = 0;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // Built in three steps: this base value, a replacement that adds bit 24, then an OR that adds
    // bit 25. OEM 410 ends with 0x0B07FFFF, OEM 200 with 0x0907FFFF, OEM 560 with 0x0A07FFFF and
    // OEM 520 with this value. The OR has to stay last, or the replacement would wipe it out.
    users.authorities = 0x0807FFFF;
    if (oneOf(oem, {2, 3, 4, 171, 180, 200, 220, 300, 410, 600})) users.authorities = 0x0907FFFF;
    if (oneOf(oem, {2, 3, 4, 171, 180, 300, 410, 560, 600})) users.authorities |= 0x02000000;
    if (oneOf(oem, {171, 300, 410, 600}) && !secureFw) {
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
    }
    // 5
    if (va) {
        deviceCaps.vaCount = n;
        add(users.allAuthorities, {34});
    }
    if (oem == 410 && oneOf(fw, {17, 22, 23})) add(users.allAuthorities, {36});
    add(users.allAuthorities, {33});
    if (a35) add(users.allAuthorities, {35});
    // Runs once the mask is final. The numbers 33 to 36 added by hand lie above its highest bit,
    // 27.
    users.setAllAuthoritiesFromMask();
    // 6
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 1;
    admin.partialSetup = oem == 200;
    admin.partialSetupVersion = oem == 200 ? 2 : 0;
    admin.logSearchFilter = 1;
    replace(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 0;
    admin.uPnPCheckVersion = 1;
    admin.crmRemoteControlType = admin.crmRemoteDiagnosisType = 0;
    admin.setupType = 1;
    admin.instantRecordingType = 0;
    admin.dulvSetupType = 9;
    admin.dulvSetupTypeDefault = 5;
    admin.deviceControlTypes.clear();
    admin.remoteCheckProtocolType = 3;
    admin.logType = 2;
    // 7
    if (oneOf(oem, {200, 520}) || (oem == 3 && fw == 31)) {
        // The list was cleared in step 6, so for these OEMs it stays empty, matching version 0.
        admin.deviceControlVersion = 0;
    } else {
        add(admin.deviceControlTypes, {5, 6});
        admin.deviceControlVersion = 2;
        if (oneOf(oem, {2, 3, 4, 180, 300, 410, 600})) add(admin.deviceControlTypes, {14});
        if (oem == 410 && fw == 20) {
            add(admin.deviceControlTypes, {11});
            admin.selfGuardCommandProtocolType = 1;
        }
    }
    // 8
    admin.regModePasswordResetType = 1;
    admin.passwordReissueMethods.clear();
    admin.remoteUpgradeProtocolVersion = 0;
    admin.cameraRegMapExportVersion = 0;
    admin.registerProtocolType = 0;
    replace(admin.addressConfigurationTypes, {0, 1});
    admin.factoryDiagnosisSupportVersion = 1;
    admin.troubleshootDumpSupportType = 2;
    if (!secureFw) add(admin.passwordReissueMethods, {1});
    add(admin.passwordReissueMethods, {98});
    // 9
    admin.mandatoryRecoveryAuthTypesUsage = oem == 200 ? 2 : 1;
    // Overrides defaults from steps 6 and 8, so it must come after both. An unlisted OEM keeps
    // them all.
    switch (oem) {
    case 410:
        admin.instantRecordingType = 2;
        admin.crmRemoteDiagnosisType = 1;
        // Method 0 goes into both the reissue and the recovery lists, together with reset type 2.
        // Firmware 20, for instance, is not listed and gets type 0.
        if (oneOf(fw, {1, 5, 6, 7, 8, 9, 12, 27, 30})) {
            add(admin.passwordReissueMethods, {0});
            add(admin.mandatoryRecoveryAuthTypes, {0});
            admin.regModePasswordResetType = 2;
        } else {
            admin.regModePasswordResetType = 0;
        }
        if (oneOf(fw, {0, 1, 17, 22, 27})) admin.crmRemoteControlType = 1;
        admin.remoteUpgradeProtocolVersion = 2;
        break;
    case 200:
        add(admin.passwordReissueMethods, {99, 0});
        add(admin.mandatoryRecoveryAuthTypes, {0, 1});
        admin.crmRemoteControlType = 2;
        admin.crmRemoteDiagnosisType = 1;
        admin.regModePasswordResetType = 0;
        admin.troubleshootDumpSupportType = 2;
        admin.remoteUpgradeProtocolVersion = 1;
        break;
    case 520:
        admin.regModePasswordResetType = 2;
        admin.troubleshootDumpSupportType = 1;
        break;
    case 300:
    case 180:
        admin.crmRemoteDiagnosisType = 1;
        admin.regModePasswordResetType = 0;
        break;
    case 171:
        admin.instantRecordingType = 2;
        admin.crmRemoteDiagnosisType = 1;
        add(admin.passwordReissueMethods, {0});
        add(admin.mandatoryRecoveryAuthTypes, {0});
        admin.regModePasswordResetType = 2;
        admin.remoteUpgradeProtocolVersion = 2;
        break;
    case 2:
    case 3:
    case 4:
    case 220:
    case 600:
        admin.crmRemoteDiagnosisType = 1;
        break;
    default:
        break;
    }
    // 10
    admin.passwordComplexityType = secureFw ? 2 : oneOf(oem, {180, 600}) ? 0 : 1;
    admin.siProtocolSupportTypes.clear();
    if (oem == 410 && fw == 1004) add(admin.siProtocolSupportTypes, {1});
    // 11
    auto& watch = remoteWatchCaps;
    watch.streamCount = 3;
    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    add(watch.commandTypes, {1, 4, 7});
    watch.multicastVersion = 0;
    watch.supportRequestKeyFrame = watch.imageQualitySettingVersion = watch.supportUseFrameAck = 1;
    watch.remoteAudioCommandVersion = 1;
    add(watch.codecs, {1, 2, 3});
    remotePtzCaps.advancedPtz = true;
    remotePtzCaps.ptzPresetType = 1;
    append(remotePtzCaps.extraPtzCommands, {1});
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 4;
    // 12
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;
    if (oneOf(oem, {171, 180, 300, 410})) add(remoteRecordCaps.additionalSupportBankTypes, {11});
    remoteRecordCaps.supportDualRecording = dr;
    // 13
    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = true;
    search.q7searchVersion = 3;
    search.externalFandorVersion = 1;
    search.externalFandor = search.audioPlay = true;
    search.serverSideLoaderVersion[9] = 0;
    search.multiStreamSearchVersion = dr ? 1 : 0;
    if (va) search.vaMetadataSearchVersion = 1;
    search.virtualChannelMap = 1;
    // 14 and 17: both event sets, then the OEM rows, then the network alarm inputs.
    add(search.events, {1, 2, 3, 100, 104, 201, 202, 205, 300, 100002, 100006, 200000, 200001, 200003, 200005, 200007,
                        300001, 300002, 300003, 300004, 300011, 400000, 400004, 400005});
    if (a35) add(search.events, {500000, 500001});
    if (va) add(search.events, vaEvents3090000);
    auto& events = eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 205, 206, 300, 301});
    addRange(events, 100000, 100007);
    addRange(events, 200000, 200005);
    add(events, {200007, 200008, 200013});
    addRange(events, 300000, 300007);
    add(events, {400000, 400001, 400004, 400005});
    if (a35) add(events, {500000, 500001});
    add(events, {300011, 300024});
    if (va) add(events, vaEvents3090000);
    // Must follow both lists, since it removes codes they add; a code added later would escape the
    // removal.
    applyOemEvents3090000(*this, n);
    if (na) {
        // Fixed at 32, independent of the camera count.
        deviceCaps.networkDeviceInfo.alarmInCount = 32;
        addNetworkAlarmInCaps(*this);
    }
    // 15
    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    // Bits combine here: 9 is bits 0 and 3, anpr adds bit 2, and the text-in test below clears bit
    // 0. With va, anpr and text in the result is 9 | 4 = 13; with va on firmware 30 and no anpr it
    // is 8.
    clip.includeData = va ? 9 : 1;
    if (anpr) {
        anprSupportCaps.anprCount = n;
        clip.includeData |= 0x4;
    }
    if (secureFw || fw == 30) {
        clip.supportHashLog = true;
        add(clip.supportEncryptAlgorithms, {4});
    }
    if ((oem == 200 && fw != 4) || (oem == 3 && fw == 31) || fw == 30) {
        // The flag and bit 0 of includeData are cleared together so that they agree.
        clip.includeTextIn = false;
        clip.includeData &= ~0x1u;
    }
    // 16
    remoteArchiveCaps.version = 1;
    localBackupSupportCaps.supportTypes.clear();
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    // 17 (the rest)
    if (va) add(eventCaps.bestShotFrameTypes, {127});
    eventCaps.type = 1;
    // 18
    add(streamChannelControlCaps.extraCommands, {0});
    if (anpr) anprSupportCaps.anprVersion = 1;
    recordDbCaps.type = 3;
}

}  // namespace Morv

// ---- Models ----

Q7_MODEL_CLASS_(Q7ProductInfo_Model3090001, 3090001, Q7ProductInfo_Family3090000,
                (uint32_t oem, uint16_t firmwareType, const Q7String& name, bool networkAlarmIn))
Morv::Q7ProductInfo_Model3090001::Q7ProductInfo_Model3090001(uint32_t oem, uint16_t firmwareType, const Q7String& name,
                                                             bool networkAlarmIn)
    : Q7ClonesAs<Q7ProductInfo_Model3090001, Q7ProductInfo_Family3090000>(3090001, oem, firmwareType, name, 100,
                                                                            networkAlarmIn) {
    // The family constructor sets the camera and text-in counts but not these four, so the model
    // has to.
    deviceCaps.audioInCount = deviceCaps.audioOutCount = deviceCaps.alarmInCount = deviceCaps.alarmOutCount = 100;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr std::array gateways = {
    oemFwNameFlag<Q7ProductInfo_Model3090001>(Q7ProductInfo::TYPE_VIDEO_SERVER, 3090001, true),
};
// Trivially true with one row; it starts to matter when a second model is added.
static_assert(sortedAndUnique(gateways));

}  // namespace

// The array has static storage, so the returned span never dangles.
std::span<const Entry> family3090000Entries() { return gateways; }

}  // namespace Morv::catalogue
