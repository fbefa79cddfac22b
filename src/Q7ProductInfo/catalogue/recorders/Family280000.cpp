// Hybrid-recorder families 280000 and 470000 and their models.
#include "Q7ProductInfo/catalogue/recorders/Family280000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

// Fills the capability profiles of two hybrid-recorder families and lists their models for the
// factory. Each family constructor writes the values its models share, with a few choices by OEM.
// The model bodies then add channel counts, so they rely on the family values being in place and
// may overwrite them. Event sets are built from a fixed list followed by OEM additions. A
// compile-time checked table at the end exposes the five models as a span.
Q7ProductInfo_Family280000::Q7ProductInfo_Family280000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_HybridDVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = access.supportVnc = false;
    access.supportNemlo = 1;
    // For other OEMs supportPush is not written here and keeps the value it had after the base
    // constructor.
    if (oneOf(oem, {410, 440})) access.supportPush = 1;
    access.portType = 1;
    characterSetCaps.characterSet = 1;
    // The models set hybrid again.
    basicInfo.standAlone = false;
    basicInfo.hybrid = false;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {5});
    // Holds for the models that are not hybrid; setModel280000 turns it on for 280011 and 280012.
    hybridDeviceCaps.switchable = false;

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 16;
    users.searchCount = 16;
    users.recordCount = 0;
    users.audioInCount = 16;
    users.audioOutCount = 1;
    remotePtzCaps.advancedPtz = true;
    remotePtzCaps.ptzPresetType = 1;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.beepControl = 0;
    admin.dulvSetupType = 7;
    admin.dulvSetupTypeDefault = 7;
    admin.instantRecordingType = 0;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 4;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    add(watch.codecs, {1, 2});
    watch.supportRequestKeyFrame = 1;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = true;
    search.q7searchVersion = 2;
    search.externalFandor = false;
    search.audioPlay = true;
    // The event set further down has these same codes plus 200003 and 300010, so a code added to
    // one list does not reach the other.
    add(search.events, {1, 100, 102, 201, 202, 203, 204, 120, 300, 1000000});
    search.virtualChannelMap = 0;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = true;
    clip.availableChannels = false;
    clip.includeTextIn = true;
    clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = true;
    remoteArchiveCaps.version = 1;

    add(eventCaps.events, {1, 100, 102, 201, 202, 203, 204, 120, 300, 200003, 300010, 1000000});
    add(eventCaps.networkEventSupportType, {1, 3});
    add(eventCaps.externalInfoSupportType, {1});
    eventCaps.type = 1;
    add(streamChannelControlCaps.extraCommands, {0});
    recordDbCaps.type = 3;
}

Q7ProductInfo_Family470000::Q7ProductInfo_Family470000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_HybridDVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    // a gates the 2FA settings and b gates bank type 11. b is a plus OEM 300, so OEM 300 gets the
    // bank type but no 2FA.
    const bool a = oneOf(oem, {410, 110});
    const bool b = oneOf(oem, {410, 110, 300});

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    access.supportPush = 1;
    access.supportNemlo = 1;
    access.portType = 1;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = true;
    basicInfo.nvrType = 3;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {4, 1, 5, 6});
    hybridDeviceCaps.switchable = true;
    append(hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5});

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 6;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // All three masks share bits 0 to 19 (0xFFFFF). OEM 110 adds bit 24, and OEM 410 adds bits 24
    // and 25.
    users.authorities = oem == 110 ? 0x10FFFFF : oem == 410 ? 0x30FFFFF : 0xFFFFF;
    if (a) {
        users.support2FA = 1;
        add(users.twoFAFunctions, {1, 2, 3});
    }

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    replace(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 1;
    admin.uPnPCheckVersion = 1;
    // Default for every OEM; the 410 branch just below overwrites it, so this line has to come
    // first.
    admin.instantRecordingType = 0;
    // OEMs 410 and 110 end with the same troubleshooting and CRM values and differ only in
    // instantRecordingType, 1 against 0. Each other OEM gets dump type 1 and diagnosis type 0.
    if (oem == 410) {
        admin.instantRecordingType = 1;
        admin.troubleshootDumpSupportType = 2;
        admin.crmRemoteControlType = 0;
        admin.crmRemoteDiagnosisType = 1;
    } else if (oem == 110) {
        admin.troubleshootDumpSupportType = 2;
        admin.crmRemoteControlType = 0;
        admin.crmRemoteDiagnosisType = 1;
    } else {
        admin.crmRemoteControlType = 0;
        admin.crmRemoteDiagnosisType = 0;
        admin.troubleshootDumpSupportType = 1;
    }
    admin.factoryDiagnosisSupportVersion = 1;

    auto& watch = remoteWatchCaps;
    watch.streamCount = 3;
    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    add(watch.commandTypes, {1, 4});
    watch.imageQualitySettingVersion = 1;

    remotePtzCaps.advancedPtz = true;
    remotePtzCaps.ptzPresetType = 1;
    append(remotePtzCaps.extraPtzCommands, {1});
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 4;

    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;
    // Other OEMs can still gain type 11 later, through adjustCapsAfterLoad470000.
    if (b) add(remoteRecordCaps.additionalSupportBankTypes, {11});

    // Added to each of the two event sets after its list.
    const auto addOemEvents = [oem](std::set<int32_t>& events) {
        // The four rows are independent tests, not a first-match chain. OEM 410 passes the first,
        // third and fourth and gains eight codes; OEM 200 passes the second and third and gains
        // seven; OEM 520 passes none; an OEM such as 110 passes the last two.
        if (oem == 410) add(events, {400002, 400003});
        if (oem == 200) add(events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
        if (oem != 520) add(events, {400004, 400005});
        if (oem != 200 && oem != 520) add(events, {600, 601, 700, 701});
    };

    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = true;
    search.q7searchVersion = 2;
    search.externalFandor = search.audioPlay = true;
    add(search.events, {1, 2, 100, 104, 105, 205, 206, 201, 202, 300, 400000, 3, 200000, 200001, 200003, 100002,
                        300001, 300002, 300003, 300004, 200007, 200005, 500000, 500001, 700000, 700001});
    addOemEvents(search.events);
    search.virtualChannelMap = 1;
    search.externalFandorVersion = 1;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 1;
    // A plain assignment, so anything the base constructor had put into supportTypes is dropped,
    // unlike the add calls around it.
    localBackupSupportCaps.supportTypes = {1};
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    auto& events = eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200, 201, 202, 300, 301, 400000, 400001, 100002, 100003,
                 100000, 100001, 200008});
    addRange(events, 200000, 200004);
    add(events, {300000, 300007, 300005, 300006});
    addRange(events, 300001, 300004);
    add(events, {200007, 200005, 500000, 500001, 700000, 700001});
    // Uses the same lambda as the search set, so the OEM codes of the two sets cannot drift apart
    // even though their base lists differ.
    addOemEvents(events);
    eventCaps.type = 1;
    recordDbCaps.type = 3;
}

// Depends on the loaded software version, which is why this cannot be settled in the constructor.
// The version must equal 1.2.0 exactly. OEMs 410, 110 and 300 already receive type 11 in the
// constructor, so the call matters for the remaining OEMs, for example 440; 520 and 200 are
// excluded.
void Q7ProductInfo_Family470000::adjustCapsAfterLoad470000(Q7ProductInfo_DVR& d) {
    if (d.oem != 520 && d.oem != 200 && d.swVersion == Q7String(u"1.2.0"))
        add(d.remoteRecordCaps.additionalSupportBankTypes, {11});
}

namespace {

// deviceCaps, then the network alarm channels.
void setModel280000(Q7ProductInfo_HybridDVR& d, bool hybrid, std::array<uint8_t, 6> c, uint8_t networkAlarms) {
    // Replaces the false left by the family constructor. Relay types are added for hybrid models
    // only.
    d.basicInfo.hybrid = hybrid;
    if (hybrid) append(d.hybridRelayCaps.relayTypes, {0, 1, 2, 4});
    // The six values are cameras, audio in, audio out, alarm in, alarm out and text in. For
    // 280011, {16, 16, 16, 32, 32, 16} means 16 cameras with 32 alarm inputs and 32 alarm outputs.
    setCounts(d, c[0], c[1], c[2], c[3], c[4], c[5]);
    d.deviceCaps.networkDeviceInfo.alarmInCount = d.deviceCaps.networkDeviceInfo.alarmOutCount = networkAlarms;
    // Models that are not hybrid stop here, so their hybridDeviceCaps keep what the constructors
    // gave them, including switchable = false.
    if (!hybrid) return;
    const uint8_t n = networkAlarms;
    auto& h = d.hybridDeviceCaps;
    h.switchable = true;
    // Local and network sides each get the full n. For 280011 the alarm inputs add up, 16 local
    // and 16 network making the 32 in deviceCaps, but cameras do not: both sides say 16 and
    // deviceCaps also says 16. Do not derive the device totals by adding the two sides.
    h.localCameraCount = h.localAlarmInCount = h.localAlarmOutCount = h.localAudioInCount = n;
    h.localAudioOutCount = 0;
    h.networkCameraCount = h.networkAlarmInCount = h.networkAlarmOutCount = n;
    h.networkAudioInCount = h.networkAudioOutCount = n;
    d.remoteWatchCaps.imageQualitySettingVersion = 1;
    // The family constructor adds no command types, so among these models only the hybrid ones
    // gain type 4 here.
    add(d.remoteWatchCaps.commandTypes, {4});
}

}  // namespace

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL(Q7ProductInfo_Model280001, 280001, Q7ProductInfo_Family280000) { setModel280000(*this, false, {16, 16, 1, 16, 16, 16}, 16); }
// Twice the channels of 280001, except that audio out stays at 1 and text in at 16.
Q7_RECORDER_MODEL(Q7ProductInfo_Model280002, 280002, Q7ProductInfo_Family280000) { setModel280000(*this, false, {32, 32, 1, 32, 32, 16}, 32); }
// As 280001 but hybrid: audio out rises from 1 to the camera count, and both alarm counts double
// because local and network alarms are counted together.
Q7_RECORDER_MODEL(Q7ProductInfo_Model280011, 280011, Q7ProductInfo_Family280000) { setModel280000(*this, true, {16, 16, 16, 32, 32, 16}, 16); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model280012, 280012, Q7ProductInfo_Family280000) { setModel280000(*this, true, {32, 32, 32, 64, 64, 16}, 32); }

Q7_RECORDER_MODEL(Q7ProductInfo_Model470001, 470001, Q7ProductInfo_Family470000) {
    // Here the device totals are the sums of the local and network counts set below: audio out 1 +
    // 32 = 33, alarm in 16 + 32 = 48, alarm out 4 + 32 = 36. Cameras and audio in are network
    // only, 0 + 32 = 32. Change a total and its two parts together.
    setCounts(*this, 32, 32, 33, 48, 36, 16);
    // For OEMs 200 and 520 pirCount is left as the constructors set it.
    if (!oneOf(oem, {200, 520})) deviceCaps.pirCount = 32;
    auto& h = hybridDeviceCaps;
    h.localCameraCount = 0;
    h.localAlarmInCount = 16;
    h.localAlarmOutCount = 4;
    h.localAudioInCount = 0;
    h.localAudioOutCount = 1;
    h.networkCameraCount = h.networkAlarmInCount = h.networkAlarmOutCount = 32;
    h.networkAudioInCount = h.networkAudioOutCount = 32;
    h.switchPortCount = 1;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Keep the rows in ascending model code and give each code one row; a new model goes in at its
// place by number.
constexpr std::array recorders = {
    oemName<Q7ProductInfo_Model280001>(video, 280001),
    oemName<Q7ProductInfo_Model280002>(video, 280002),
    oemName<Q7ProductInfo_Model280011>(video, 280011),
    oemName<Q7ProductInfo_Model280012>(video, 280012),
    oemName<Q7ProductInfo_Model470001>(video, 470001),
};
// Evaluated by the compiler, so a table that fails the check stops the build instead of causing a
// wrong result at run time.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span points at the constexpr array, which lives as long as the program, so callers may keep
// it. Nothing is copied and the entries are read-only.
std::span<const Entry> family280000Entries() { return recorders; }

}  // namespace Morv::catalogue
