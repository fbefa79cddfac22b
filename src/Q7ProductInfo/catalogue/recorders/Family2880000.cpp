// Network-recorder families 2880000 and 2881000 and their models.
#include "Q7ProductInfo/catalogue/recorders/Family2880000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The variant rows of one event set, after its list.
void applyVariantEvents2880000(std::set<int32_t>& events, uint32_t oem, uint16_t firmwareType, bool variant,
                               std::initializer_list<int32_t> oem4Removals) {
    // The variant flag counts for OEM 410 only; 410 without it reaches the second test, fails it
    // and changes nothing. OEM 4 loses the given codes whatever its flag. The caller passes the
    // removals because the two sets hold different codes: 100006 for searching, 100004 to 100007
    // for events.
    if (variant && oem == 410) {
        add(events, {1000000, 1000001});
        if (firmwareType == 20) add(events, {1260000000, 1260000001});
    } else if (oem == 4) {
        remove(events, oem4Removals);
    }
}

}  // namespace

// Shared by the constructors of both families, which pass everything it decides on as arguments;
// the model code is unnamed because it plays no part. It leaves deviceCaps and hybridDeviceCaps
// alone: setCounts2880000 fills those afterwards from the more derived constructors.
void catalogue::buildCommonCaps2880000(Q7ProductInfo_NVR& d, uint32_t, uint32_t oem, uint16_t firmwareType,
                                       bool variant) {
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportAudio = true;
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = false;
    // OEM 4 gets no VNC, so its list of VNC encryption types is left untouched as well.
    if (oem == 4) {
        access.supportVnc = false;
    } else {
        access.supportVnc = true;
        add(access.vncEncryptionType, {0});
    }
    access.supportPush = 1;
    access.supportNemlo = 1;
    access.portType = 1;

    d.characterSetCaps.characterSet = 1;
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = true;
    d.basicInfo.nvrType = 3;
    d.basicInfo.analogHd = true;
    d.basicInfo.analogHdType = 1;

    addVideoCodecs(d.videoCodecInfo, {4, 7});
    addAudioCodecs(d.audioCodecInfo, {4, 1, 5, 6, 15, 16, 17, 18});
    append(d.hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5, 6});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 6;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // The masks differ in one bit: OEM 4 lacks bit 19 (0x80000). Bit 5 is clear in both.
    users.authorities = oem == 4 ? 0xB07FFDF : 0xB0FFFDF;
    if (oneOf(oem, {410, 600})) {
        users.support2FA = 1;
        add(users.twoFAFunctions, {1, 2, 3});
    }
    // These numbers lie above 27, the highest bit set in either mask, so they are listed by hand
    // instead of coming from the mask.
    add(users.allAuthorities, {33, 35, 37});
    // Takes no argument and works from the members, so it has to follow the assignment of
    // authorities; any later change to the mask would need another call.
    users.setAllAuthoritiesFromMask();

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 1;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    add(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    // Defaults that the OEM branches below overwrite. An OEM named in none of them, for example
    // 520, keeps both zeros.
    admin.crmRemoteControlType = admin.crmRemoteDiagnosisType = 0;
    admin.deviceInfo = true;
    admin.beepControl = 1;
    admin.uPnPCheckVersion = 1;
    admin.factoryDiagnosisSupportVersion = 1;
    admin.dulvSetupType = 9;
    admin.dulvSetupTypeDefault = 5;
    admin.remoteCheckProtocolType = 3;
    admin.troubleshootDumpSupportType = 2;
    admin.logType = 2;
    replace(admin.deviceControlTypes, {5, 6});
    admin.deviceControlVersion = 2;
    replace(admin.passwordReissueMethods, {98});
    admin.remoteUpgradeProtocolVersion = admin.cameraRegMapExportVersion = admin.registerProtocolType = 0;
    replace(admin.addressConfigurationTypes, {0, 1});
    admin.mandatoryRecoveryAuthTypesUsage = 1;

    // Used in the OEM 410 branch only.
    const bool passwordFirmware = oneOf(firmwareType, {1, 15, 20, 24});
    // Method 98 is there for every firmware and method 1 joins it except on 3, 31 and 33. OEM 410
    // with firmware 20 ends with 98, 1 and 0, while OEM 410 with firmware 3 keeps 98 alone.
    if (!oneOf(firmwareType, {3, 31, 33})) add(admin.passwordReissueMethods, {1});
    // Only OEMs 300 and 410 write instantRecordingType. For the others it keeps the value from the
    // base constructor, as no default is set above.
    if (oem == 300) {
        admin.instantRecordingType = 2;
        admin.crmRemoteDiagnosisType = 1;
    } else if (oneOf(oem, {2, 3, 4, 171, 180, 600})) {
        admin.crmRemoteDiagnosisType = 1;
    } else if (oem == 410) {
        admin.remoteUpgradeProtocolVersion = 2;
        admin.instantRecordingType = 2;
        admin.crmRemoteDiagnosisType = 1;
        if (passwordFirmware) {
            admin.regModePasswordResetType = 2;
            admin.passwordComplexityType = 1;
            add(admin.passwordReissueMethods, {0});
        }
        // This list is separate from passwordFirmware. Firmware 1 is in both and gets both sets of
        // changes, firmware 20 gets only the password part, and firmware 22 only this one.
        if (oneOf(firmwareType, {0, 1, 17, 22, 27})) admin.crmRemoteControlType = 1;
        if (firmwareType == 20) {
            add(admin.deviceControlTypes, {11});
            admin.selfGuardCommandProtocolType = 2;
            admin.deviceControlVersion = 2;
        }
    }

    auto& watch = d.remoteWatchCaps;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 3;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    add(watch.commandTypes, {0, 1, 4, 7});
    watch.multicastVersion = 0;
    watch.supportRequestKeyFrame = 1;
    watch.imageQualitySettingVersion = 1;
    add(watch.codecs, {1, 2, 3});
    watch.supportUseFrameAck = 1;
    watch.remoteAudioCommandVersion = 1;

    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});

    d.remoteAudioCaps.type = 4;
    d.remoteAudioCaps.audioListType = 1;
    d.remoteAudioCaps.extraChannelType = 4;

    auto& record = d.remoteRecordCaps;
    record.timeSync = record.retransfer = record.adaptiveRecording = false;
    record.supportDualRecording = 1;
    if (oem == 410) add(record.additionalSupportBankTypes, {11});

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.virtualChannelMap = 1;
    search.q7searchVersion = 3;
    search.externalFandorVersion = 1;
    search.externalFandor = search.audioPlay = true;
    search.localAudioRecordVersion = 1;
    search.multiStreamSearchVersion = 1;
    add(search.events, {3, 1, 2, 100, 205, 201, 202, 300, 400004, 400005, 400000, 200000, 200001, 200003, 200005,
                        100002, 100006, 300001, 300002, 300003, 300004, 300011});
    if (oneOf(oem, {300, 410})) add(search.events, {400003, 400002});
    // Has to follow the list above, which contains 100006; run earlier, the removal for OEM 4
    // would be undone when the list is added.
    applyVariantEvents2880000(search.events, oem, firmwareType, variant, {100006});

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    d.remoteArchiveCaps.version = 1;
    d.textInSearchCaps.version = 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 205, 206, 200, 201, 202, 300, 301, 400004, 400005, 400000, 400001, 100002,
                 100003, 100000, 100001, 200008, 200013, 200000, 200001, 200002, 200003, 200004, 200005, 200007});
    addRange(events, 300000, 300007);
    add(events, {300011, 300024, 100004, 100005, 100006, 100007});
    if (oneOf(oem, {300, 410})) add(events, {400002, 400003});
    // Same condition as the first row of applyVariantEvents2880000, but these two lists exist for
    // the event set only, so they stay out of the shared helper.
    if (variant && oem == 410) {
        add(d.eventCaps.networkEventSupportType, {3});
        add(d.eventCaps.externalInfoSupportType, {1});
    }
    applyVariantEvents2880000(events, oem, firmwareType, variant, {100004, 100005, 100006, 100007});

    d.eventCaps.type = 1;
    add(d.streamChannelControlCaps.extraCommands, {0});
    d.recordDbCaps.type = 3;
}

void catalogue::adjustCapsAfterLoad2880000(Q7ProductInfo_NVR& d) {
    if (d.swVersion == Q7String(u"8.8.0")) d.remoteSearchCaps.privacyZoneInfoVersion = 0;
    if (d.hwVersion == Q7String(u"0.0")) d.hwVersion = Q7String();
}

namespace {

// In localAlarmIns and localAlarmOuts a zero means keep the present value, not no channels; the
// other numbers are written as they stand.
struct Counts2880000 {
    std::array<uint8_t, 6> device;  // camera, audio in, audio out, alarm in, alarm out, text in
    uint8_t localAlarmIns, localAlarmOuts;
    uint8_t network;  // cameras, alarm in and out, audio in and out, analogue cameras
};

// deviceCaps first, then the variant block, then hybridDeviceCaps.
void setCounts2880000(Q7ProductInfo_NVR& d, const Counts2880000& c, bool variant, bool variantBlock) {
    const auto& n = c.device;
    setCounts(d, n[0], n[1], n[2], n[3], n[4], n[5]);
    // variantBlock is false when a base class constructor has already run this block for the same
    // object. The extra counts apply to OEM 410 with the variant flag; numeric sensors also need
    // firmware 20.
    if (variantBlock && variant && d.oem == 410) {
        d.deviceCaps.networkDeviceInfo.alarmInCount = 16;
        if (d.firmwareType == 20) {
            d.deviceCaps.numericSensorCount = 16;
            add(d.commonServerInfo.dvrCommonInfo, {1});
        }
    }
    auto& h = d.hybridDeviceCaps;
    h.switchable = true;
    h.localCameraCount = 0;
    h.localAudioInCount = 4;
    h.localAudioOutCount = 1;
    h.switchPortCount = 1;
    // Skipping zero lets a model change its other counts and still inherit the alarm channels of
    // its count class.
    if (c.localAlarmIns) h.localAlarmInCount = c.localAlarmIns;
    if (c.localAlarmOuts) h.localAlarmOutCount = c.localAlarmOuts;
    // One number serves all six network-side counts. With 4 local audio inputs and 1 local output
    // fixed above, device audio in should be network + 4 and audio out network + 1, as 20 and 17
    // are for 16.
    h.networkCameraCount = h.networkAlarmInCount = h.networkAlarmOutCount = c.network;
    h.networkAudioInCount = h.networkAudioOutCount = h.analogCameraCount = c.network;
}

}  // namespace

// The two constructors differ only in class name and family code. The parameter firmwareType hides
// the member of the same name, so without this-> the assignment would only set the parameter to
// itself.
#define Q7_FAMILY_2880000_CONSTRUCTOR(Name, Code)                                                              \
    Name::Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name, bool variant)    \
        : Q7ProductInfo_NVR(1, Code, oem, firmwareType, name) {                                                \
        modelLine.push_back(modelCode);                                                                        \
        this->firmwareType = firmwareType;                                                                     \
        buildCommonCaps2880000(*this, modelCode, oem, firmwareType, variant);                                  \
    }
Q7_FAMILY_2880000_CONSTRUCTOR(Q7ProductInfo_Family2880000, 2880000)
Q7_FAMILY_2880000_CONSTRUCTOR(Q7ProductInfo_Family2881000, 2881000)
#undef Q7_FAMILY_2880000_CONSTRUCTOR

// camera / audio in / audio out / alarm in / alarm out / text in; local alarm in / out; network
Q7ProductInfo_Family2881000A::Q7ProductInfo_Family2881000A(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                           const Q7String& name, bool variant)
    : Q7ProductInfo_Family2881000(modelCode, oem, firmwareType, name, variant) {
    // Alarm totals are local plus network: 8 + 16 = 24 in and 1 + 16 = 17 out.
    setCounts2880000(*this, {{16, 20, 17, 24, 17, 16}, 8, 1, 16}, variant, true);
}

Q7ProductInfo_Family2881000B::Q7ProductInfo_Family2881000B(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                           const Q7String& name, bool variant)
    : Q7ProductInfo_Family2881000(modelCode, oem, firmwareType, name, variant) {
    // Differs from the A class in alarms only: 16 + 16 = 32 in and 4 + 16 = 20 out.
    setCounts2880000(*this, {{16, 20, 17, 32, 20, 16}, 16, 4, 16}, variant, true);
}

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2880001, 2880001, Q7ProductInfo_Family2880000) {
    // The smallest set: with 4 network channels, audio is 4 + 4 = 8 in and 1 + 4 = 5 out, and the
    // alarms give the same totals.
    setCounts2880000(*this, {{4, 8, 5, 8, 5, 4}, 4, 1, 4}, flag, true);
}
// The body is empty because the A constructor has already set every count.
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2881001, 2881001, Q7ProductInfo_Family2881000A) {}
// Keeps the local alarm channels and the variant block of its count class.
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2881002, 2881002, Q7ProductInfo_Family2881000A) {
    // Second call on the same object. It replaces the 16-channel totals with those for 8, and the
    // alarm totals still rest on the inherited 8 local inputs and 1 output: 8 + 8 = 16 and 1 + 8 =
    // 9.
    setCounts2880000(*this, {{8, 12, 9, 16, 9, 8}, 0, 0, 8}, flag, false);
}
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2881004, 2881004, Q7ProductInfo_Family2881000B) {}
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2881005, 2881005, Q7ProductInfo_Family2881000B) {
    // The only difference from 2881004: four more codes, added to the event set and the search set
    // together.
    addBothEvents(*this, {200009, 200010, 200011, 200012});
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The rows must stay in ascending model code without repeats, or the check below stops the build.
// 2880001 is the one row whose last argument is true.
constexpr std::array recorders = {
    oemFwNameFlag<Q7ProductInfo_Model2880001>(video, 2880001, true),
    oemFwNameFlag<Q7ProductInfo_Model2881001>(video, 2881001, false),
    oemFwNameFlag<Q7ProductInfo_Model2881002>(video, 2881002, false),
    oemFwNameFlag<Q7ProductInfo_Model2881004>(video, 2881004, false),
    oemFwNameFlag<Q7ProductInfo_Model2881005>(video, 2881005, false),
};
static_assert(sortedAndUnique(recorders));

}  // namespace

// Refers to the static table without copying it, so the span stays valid for the whole run.
std::span<const Entry> family2880000Entries() { return recorders; }

}  // namespace Morv::catalogue
