// Network-recorder families 2250000, 380000, 650000 and 270000, their models and the fix-ups of
// 380000 and 270000.
#include "Q7ProductInfo/catalogue/recorders/Family2250000.h"

#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// What all four families set: the recorder type, the user counts but watchers, the record and
// archive versions, no local backup and no reset types.
void setShared2250000(Q7ProductInfo_NVR& d, uint32_t modelCode) {
    // The base constructor gets only the family code, so the model code is appended here.
    // adjustCapsAfterLoad270000 later tells its models apart by the last code.
    d.modelLine.push_back(modelCode);
    d.localBackupSupportCaps.supportTypes.clear();
    // Family 650000 fills this list again with its own seven types, so this clearing has to run
    // before the rest of its constructor.
    d.remoteAdminCaps.remoteResetTypes.clear();
    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    // watchCount is left out because it differs: 270000 sets 10, the other three set 6.
    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    d.remoteRecordCaps.timeSync = d.remoteRecordCaps.retransfer = d.remoteRecordCaps.adaptiveRecording = false;
    d.remoteArchiveCaps.version = 1;
    d.eventCaps.type = 1;
    d.recordDbCaps.type = 3;
}

// remoteAccessableCaps in the tables' order: encryptPassword, supportSSL, supportRtp,
// supportRtsp, supportAdmin; supportWatch, supportSearch, supportAudio, supportRecord,
// supportPelvane; supportNamvo, supportDdns, supportOnvif, supportVnc, supportPush.
void setAccess(Q7ProductInfo_NVR& d, std::array<uint8_t, 15> v) {
    // Position alone decides which capability a value reaches. A list that is too short still
    // compiles and leaves the tail at 0. For example, 270000 passes 1 at index 7 and at index 9,
    // so it gets supportAudio and supportPelvane, which 2250000 leaves at 0.
    auto& a = d.remoteAccessableCaps;
    a.encryptPassword = v[0];
    a.supportSSL = v[1];
    a.supportRtp = v[2];
    a.supportRtsp = v[3];
    a.supportAdmin = v[4];
    a.supportWatch = v[5];
    a.supportSearch = v[6];
    a.supportAudio = v[7];
    a.supportRecord = v[8];
    a.supportPelvane = v[9];
    a.supportNamvo = v[10];
    a.supportDdns = v[11];
    a.supportOnvif = v[12];
    a.supportVnc = v[13];
    a.supportPush = v[14];
}

// remotePanicRecording, upgradeType, eventLog, debugLog, setupWithExclusion: 1, 2, 1, 1, 1.
void setAdminBasics(Q7ProductInfo_NVR& d) {
    // The four constructors set partialSetup, partialSetupVersion, logSearchFilter, deviceInfo and
    // beepControl themselves after this call, because those values differ between families.
    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
}

// streamCount 1, no xframe, no motion drawing, audio sync, no bandwidth control, no multiple
// streams, tick type 1, bandwidth-control version 0.
void setSingleStreamWatch(Q7ProductInfo_NVR& d) {
    // This stream count belongs to live watching. The one in remoteSearchCaps is separate, and
    // 2250000 and 650000 set it to 2.
    auto& watch = d.remoteWatchCaps;
    watch.streamCount = 1;
    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = watch.transferMultiStream = false;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
}

// version 2, password saved and encrypted, available channels; then the given text-in flag,
// players, no partial clip or offset, and the given data bits.
void setClipCopy(Q7ProductInfo_NVR& d, bool includeTextIn, uint8_t includeData) {
    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = includeTextIn;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    // Taken as bits, 3 (2250000 and 650000) sets the two lowest, 1 (380000) sets the lowest alone,
    // and 0 (270000) sets none.
    clip.includeData = includeData;
}

// Sets the text-in search version, which is 2 for three families and 0 for 270000, whose models
// also have no text inputs. Whole-word and per-transaction matching are off in all four.
void setTextInSearch(Q7ProductInfo_NVR& d, uint8_t version) {
    d.textInSearchCaps.version = version;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
}

}  // namespace

// Fills in what both 2250000 models have in common. Channel counts are not set here: the model's
// own body does that through setChannels2250000, which runs after this constructor and may rely on
// everything set in it.
Q7ProductInfo_Family2250000::Q7ProductInfo_Family2250000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                         bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, 0, name) {
    setShared2250000(*this, modelCode);
    setAccess(*this, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0});
    // These three fields are outside the fifteen that setAccess writes, so each family has to set
    // the ones it needs by hand.
    remoteAccessableCaps.supportNemlo = 1;
    remoteAccessableCaps.portType = 1;
    remoteAccessableCaps.saveEncryptionType = 1;
    basicInfo.nvrType = 2;
    addVideoCodecs(videoCodecInfo, {4, 7});
    addAudioCodecs(audioCodecInfo, {4});
    append(hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5});
    remoteAccessCaps.watchCount = 6;
    remoteAccessCaps.authorities = 0x1463F5F;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 0;
    setAdminBasics(*this);
    auto& admin = remoteAdminCaps;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logSearchFilter = 0;
    admin.deviceInfo = true;
    admin.beepControl = 0;
    admin.deviceControlVersion = 2;
    admin.dulvSetupType = 6;
    admin.dulvSetupTypeDefault = 5;
    add(admin.deviceControlTypes, {3});
    admin.crmRemoteControlType = 0;
    admin.crmRemoteDiagnosisType = 1;
    admin.factoryDiagnosisSupportVersion = 1;
    admin.troubleshootDumpSupportType = 2;
    add(admin.addressConfigurationTypes, {0, 1});
    setSingleStreamWatch(*this);
    remoteWatchCaps.imageQualitySettingVersion = 1;
    add(remoteWatchCaps.commandTypes, {1, 4});
    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = search.audioPlay = true;
    search.virtualChannelMap = 1;
    search.q7searchVersion = 3;
    search.streamCount = 2;
    // Neither model body changes this value, so 2250001 reports 24 as well, although it has 16
    // cameras.
    search.baseChannel = 24;
    search.externalFandorVersion = 1;
    search.overwriteProtectionVersion = 1;
    // The searchable codes are a subset of eventCaps.events below. Codes such as 4, 101 and 200
    // appear only in the event list. Keep the subset when adding a code here.
    add(search.events, {1, 2, 3, 100, 104, 105, 201, 202, 205, 206, 300, 100002, 200000, 200001, 200003, 200005,
                        200007, 200009, 200010, 200011, 200012, 300001, 300002, 400000, 400004, 400005, 500000,
                        500001, 1100000100});
    setClipCopy(*this, true, 3);
    setTextInSearch(*this, 2);
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 205, 206, 300, 301, 100000, 100001,
                           100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005, 200007, 200008, 200009,
                           200010, 200011, 200012, 300000, 300001, 300002, 400000, 400001, 400004, 400005, 500000,
                           500001, 1100000100, 1100000101});
    // OEM 620 does without these four codes, which stand in both lists above. The removal has to
    // follow the two add calls, since they would otherwise bring the codes back.
    if (oem == 620) removeBothEvents(*this, {400004, 400005, 500000, 500001});
    // This is one half of the flag's effect. The other half, the count of 32 network alarm inputs,
    // is set in setChannels2250000, so both need the same flag value.
    if (networkAlarmIn) addNetworkAlarmInCaps(*this);
}

// Takes no network-alarm flag, unlike 2250000 and 650000. Two OEMs deviate from the common
// profile, and their changes come last so that they act on finished lists and values.
Q7ProductInfo_Family380000::Q7ProductInfo_Family380000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_NVR(1, familyCode, oem, 0, name) {
    setShared2250000(*this, modelCode);
    setAccess(*this, {1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0});
    remoteAccessableCaps.supportNemlo = 1;
    remoteAccessableCaps.portType = 1;
    remoteAccessableCaps.saveEncryptionType = 1;
    basicInfo.nvrType = 1;
    addVideoCodecs(videoCodecInfo, {255});
    addAudioCodecs(audioCodecInfo, {255});
    append(hybridRelayCaps.relayTypes, {0, 1, 2, 4});
    remoteAccessCaps.watchCount = 6;
    remoteAccessCaps.authorities = 0x63FDF;
    remotePtzCaps.advancedPtz = true;
    remotePtzCaps.ptzPresetType = 1;
    append(remotePtzCaps.extraPtzCommands, {1});
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 4;
    setAdminBasics(*this);
    auto& admin = remoteAdminCaps;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logSearchFilter = 0;
    admin.deviceInfo = false;
    admin.beepControl = 1;
    // adjustCapsAfterLoad380000 puts the same pair back when the list is empty after loading, so
    // change both places together.
    add(admin.addressConfigurationTypes, {0, 1});
    setSingleStreamWatch(*this);
    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = search.audioPlay = true;
    search.virtualChannelMap = 1;
    search.q7searchVersion = 2;
    // Here too the searchable codes are a subset of the event list. Code 200007, for instance, is
    // an event of this family but is not searchable, while 2250000 has it in both lists.
    add(search.events, {1, 2, 3, 100, 104, 105, 120, 121, 201, 202, 205, 206, 300, 100002, 200000, 200001, 200003,
                        200005, 300001, 300002, 300003, 300004, 400000, 400004, 400005, 500000, 500001});
    setClipCopy(*this, true, 1);
    setTextInSearch(*this, 2);
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 120, 121, 200, 201, 202, 205, 206, 300, 301, 100000,
                           100001, 100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005, 200007, 200008,
                           300000, 300001, 300002, 300003, 300004, 400000, 400001, 400004, 400005, 500000, 500001});
    // OEM 520 loses only these two codes; 500000 and 500001 stay. As in 2250000, the removal must
    // come after both lists are filled.
    if (oem == 520) removeBothEvents(*this, {400004, 400005});
    // The reference search still points at remoteSearchCaps, so this changes the object itself.
    // adjustCapsAfterLoad380000 applies the same value again if loading leaves it at 0.
    if (oem == 540) search.segmentLessSearchVersion = 1;
}

// Resembles 2250000 but writes many zeros and empties lists explicitly, so the result does not
// depend on what the base class put there. Some search values set here are only defaults, which
// 650003 and 650004 override in their bodies.
Q7ProductInfo_Family650000::Q7ProductInfo_Family650000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, 0, name) {
    setShared2250000(*this, modelCode);
    setAccess(*this, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0});
    remoteAccessableCaps.supportNemlo = 1;
    remoteAccessableCaps.portType = 1;
    remoteAccessableCaps.saveEncryptionType = 0;
    basicInfo.nvrType = 2;
    addVideoCodecs(videoCodecInfo, {4, 7});
    addAudioCodecs(audioCodecInfo, {1, 4, 5, 6});
    append(hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5});
    remoteAccessCaps.watchCount = 6;
    remoteAccessCaps.authorities = 0x947BF7F;
    remotePtzCaps.advancedPtz = false;
    remotePtzCaps.ptzPresetType = 0;
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 0;
    setAdminBasics(*this);
    auto& admin = remoteAdminCaps;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    admin.deviceInfo = true;
    admin.beepControl = 0;
    admin.uPnPCheckVersion = 1;
    admin.deviceControlVersion = 0;
    admin.dulvSetupType = 6;
    admin.dulvSetupTypeDefault = 5;
    // setShared2250000 emptied this list at the top of the constructor, so these types survive
    // only because they are set after that call.
    replace(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceControlTypes.clear();
    admin.passwordReissueMethods.clear();
    admin.crmRemoteControlType = 0;
    admin.crmRemoteDiagnosisType = 1;
    admin.setupType = 1;
    admin.instantRecordingType = 0;
    admin.regModePasswordResetType = 1;
    admin.remoteUpgradeProtocolVersion = 0;
    admin.factoryDiagnosisSupportVersion = 1;
    admin.troubleshootDumpSupportType = 2;
    add(admin.addressConfigurationTypes, {0, 1});
    setSingleStreamWatch(*this);
    remoteWatchCaps.multicastVersion = 0;
    remoteWatchCaps.imageQualitySettingVersion = 1;
    add(remoteWatchCaps.commandTypes, {1, 4});
    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = search.audioPlay = true;
    search.virtualChannelMap = 1;
    search.q7searchVersion = 3;
    // 650003 resets this and baseChannel to 0, and 650004 raises baseChannel to 24. The other four
    // models keep 2 and 16, including those with 8 cameras.
    search.streamCount = 2;
    search.baseChannel = 16;
    search.externalFandorVersion = 1;
    search.overwriteProtectionVersion = 1;
    add(search.events, {1, 2, 3, 100, 104, 105, 201, 202, 205, 206, 300, 100002, 200000, 200001, 200003, 200005,
                        200007, 300001, 300002, 300003, 300004, 300025, 300026, 400000, 400004, 400005, 500000,
                        500001, 1100000100});
    setClipCopy(*this, true, 3);
    // setClipCopy does not touch this field, so it is set separately.
    remoteClipCopyCaps.sizeMeasurerVersion = 0;
    setTextInSearch(*this, 2);
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 205, 206, 300, 301, 100000, 100001,
                           100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005, 200007, 200008, 300000,
                           300001, 300002, 300003, 300004, 300005, 300006, 300007, 300025, 300026, 400000, 400001,
                           400004, 400005, 500000, 500001, 1100000100, 1100000101});
    // As in 2250000, the matching count of 32 is set by the channel helper, here
    // setChannels650000.
    if (networkAlarmIn) addNetworkAlarmInCaps(*this);
}

// The only one of the four families with supportAudio on and without text-in data in clip copies.
// The OEM changes at the end reverse some of the access values set at the start, so they must stay
// behind setAccess.
Q7ProductInfo_Family270000::Q7ProductInfo_Family270000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_NVR(1, familyCode, oem, 0, name) {
    setShared2250000(*this, modelCode);
    setAccess(*this, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0});
    remoteAccessableCaps.supportNemlo = 0;
    remoteAccessableCaps.saveEncryptionType = 1;
    basicInfo.nvrType = 1;
    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {4});
    append(hybridRelayCaps.relayTypes, {0, 1, 2});
    remoteAccessCaps.watchCount = 10;
    remoteAccessCaps.authorities = 0x7BF5F;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;
    setAdminBasics(*this);
    auto& admin = remoteAdminCaps;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.deviceInfo = false;
    admin.beepControl = 0;
    setSingleStreamWatch(*this);
    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    // The other three families switch this on together with externalFandor; here it is off, which
    // is why the assignment is split.
    search.archiveFandor = false;
    search.externalFandor = search.audioPlay = true;
    search.virtualChannelMap = 0;
    search.q7searchVersion = 2;
    add(search.events, {1, 2, 100, 104, 105, 201, 202, 205, 206, 100002, 200000, 200001, 200003, 300001, 300002,
                        300003, 300004, 400000});
    setClipCopy(*this, false, 0);
    setTextInSearch(*this, 0);
    add(eventCaps.events, {1, 2, 100, 101, 104, 105, 200, 201, 202, 205, 206, 100000, 100001, 100002, 100003,
                           200000, 200001, 200002, 200003, 200004, 200007, 300000, 300001, 300002, 300003, 300004,
                           400000, 400001});
    // setAccess above left RTSP on and push off, and supportNemlo was set to 0. These three OEMs
    // get the opposite of all three values.
    if (oneOf(oem, {3, 200, 520})) {
        remoteAccessableCaps.supportRtsp = false;
        remoteAccessableCaps.supportPush = 1;
        remoteAccessableCaps.supportNemlo = 1;
    }
    // OEM 200 also matches the block above. It therefore ends with RTSP and supportPelvane off,
    // push and supportNemlo at 1, and the extra code 300011, which neither list had before.
    if (oem == 200) remoteAccessableCaps.supportPelvane = false;
    if (oem == 200) addBothEvents(*this, {300011});
}

// Fills gaps in caps that have been loaded over the constructor's values. Each step first checks
// for an empty list or a zero, so a value that did arrive is kept and a second run changes
// nothing.
void catalogue::adjustCapsAfterLoad380000(Q7ProductInfo_NVR& d) {
    if (d.remoteAdminCaps.addressConfigurationTypes.empty()) add(d.remoteAdminCaps.addressConfigurationTypes, {0, 1});
    if (d.oem == 540 && d.remoteSearchCaps.segmentLessSearchVersion == 0) d.remoteSearchCaps.segmentLessSearchVersion = 1;
}

// Corrects loaded caps for two of the four models. 270003 and 270004 return before any step, so a
// correction meant for them has to go above the model check.
void catalogue::adjustCapsAfterLoad270000(Q7ProductInfo_NVR& d) {
    const uint32_t code = lastCode(d);
    if (code != 270001 && code != 270002) return;
    // The match is exact: 1.1.0 and 1.2.0 drop to version 1, while 1.2.1 keeps the value it has,
    // which is 2 from the constructor unless loading changed it.
    if (d.swVersion == Q7String(u"1.1.0") || d.swVersion == Q7String(u"1.2.0")) d.remoteSearchCaps.q7searchVersion = 1;
    if (d.oem == 3) d.remoteAccessableCaps.supportRtsp = false;
    // The port numbers repeat the second argument that the 270001 and 270002 models give to
    // setChannels270000. Change them in both places.
    restoreSwitchPorts(d, {{270001, 4}, {270002, 1}});
}

namespace {

// 2250000: camera, audio in, audio out, alarm in, alarm out, text in; network cameras (and
// network audio); switch ports.
void setChannels2250000(Q7ProductInfo_NVR& d, uint8_t n, uint8_t t, bool networkAlarmIn) {
    // With n = 24 and t = 16, as for 2250002, the device counts are 24, 24, 24, 1, 1 and 16. Both
    // alarm counts are fixed at 1 and match the local 1 and 1 that open the next list.
    setCounts(d, n, n, n, 1, 1, t);
    setHybridCounts(d, {1, 1, 0, 0, n, 0, 0, n, n, 13});
    // The number is fixed and does not grow with n, so 2250001 and 2250002 both get 32.
    if (networkAlarmIn) d.deviceCaps.networkDeviceInfo.alarmInCount = 32;
}

// 380000: every count N but text inputs; no local channels, no switch ports.
void setChannels380000(Q7ProductInfo_NVR& d, uint8_t n, uint8_t t) {
    // For 380004, n = 32 and t = 16 give five counts of 32 and 16 text inputs. With no local
    // channels, the network counts in the next call have to equal n.
    setCounts(d, n, n, n, n, n, t);
    setHybridCounts(d, {0, 0, 0, 0, n, n, n, n, n, 0});
}

// 650000: the device counts, local alarm inputs and outputs, network cameras, switch ports.
void setChannels650000(Q7ProductInfo_NVR& d, std::array<uint8_t, 6> counts, uint8_t localIn, uint8_t localOut,
                       uint8_t network, uint8_t switchPorts, bool networkAlarmIn) {
    if (networkAlarmIn) d.deviceCaps.networkDeviceInfo.alarmInCount = 32;
    // Nothing is derived or checked here, so the caller must keep the numbers consistent. In the
    // models below, counts[0] equals network, counts[1] is network + 2 to match the fixed 2 in the
    // next call, counts[3] equals localIn and counts[4] equals localOut.
    setCounts(d, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
    setHybridCounts(d, {localIn, localOut, 2, 0, network, 0, 0, network, network, switchPorts});
}

// 270000: N cameras, S switch ports.
void setChannels270000(Q7ProductInfo_NVR& d, uint8_t n, uint8_t s) {
    // Each total is the n network channels plus the local ones listed in the next call. With n = 8
    // this gives 8, 8, 8 + 1 = 9, 8 + 4 = 12, 8 + 1 = 9 and no text inputs.
    setCounts(d, n, n, n + 1, n + 4, n + 1, 0);
    setHybridCounts(d, {4, 1, 0, 1, n, n, n, n, n, s});
}

}  // namespace

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model2250001, 2250001, Q7ProductInfo_Family2250000) {
    // The flag is handed on as networkAlarmIn, so true also gives the model its 32 network alarm
    // inputs.
    setChannels2250000(*this, 16, 16, flag);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model2250002, 2250002, Q7ProductInfo_Family2250000) {
    setChannels2250000(*this, 24, 16, flag);
}

// N, T
Q7_RECORDER_MODEL(Q7ProductInfo_Model380001, 380001, Q7ProductInfo_Family380000) { setChannels380000(*this, 4, 4); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model380002, 380002, Q7ProductInfo_Family380000) { setChannels380000(*this, 8, 8); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model380003, 380003, Q7ProductInfo_Family380000) { setChannels380000(*this, 16, 16); }
// Text inputs follow the camera count up to 16 and stop there, so this model has 32 cameras but 16
// text inputs.
Q7_RECORDER_MODEL(Q7ProductInfo_Model380004, 380004, Q7ProductInfo_Family380000) { setChannels380000(*this, 32, 16); }

Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model650001, 650001, Q7ProductInfo_Family650000) {
    // Eight cameras with 10 audio inputs (8 + 2), 16 alarm inputs and 4 alarm outputs, both all
    // local, and 10 switch ports.
    setChannels650000(*this, {8, 10, 8, 16, 4, 8}, 16, 4, 8, 10, flag);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model650002, 650002, Q7ProductInfo_Family650000) {
    setChannels650000(*this, {16, 18, 16, 16, 4, 16}, 16, 4, 16, 18, flag);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model650003, 650003, Q7ProductInfo_Family650000) {
    setChannels650000(*this, {32, 34, 32, 16, 4, 16}, 16, 4, 32, 18, flag);
    // The family constructor has already set 2 and 16. This body runs after it, so the zeros are
    // what remain for the 32-camera model.
    remoteSearchCaps.streamCount = 0;
    remoteSearchCaps.baseChannel = 0;
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model650004, 650004, Q7ProductInfo_Family650000) {
    setChannels650000(*this, {24, 26, 24, 16, 4, 16}, 16, 4, 24, 18, flag);
    // Replaces the family's 16 with this model's own camera count; the search stream count stays
    // at 2.
    remoteSearchCaps.baseChannel = 24;
}
// 650101 and 650102 have the camera counts of 650001 and 650002, but half the alarm inputs and
// outputs (8 and 2) and only 2 switch ports.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model650101, 650101, Q7ProductInfo_Family650000) {
    setChannels650000(*this, {8, 10, 8, 8, 2, 8}, 8, 2, 8, 2, flag);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model650102, 650102, Q7ProductInfo_Family650000) {
    setChannels650000(*this, {16, 18, 16, 8, 2, 16}, 8, 2, 16, 2, flag);
}

// N, S
Q7_RECORDER_MODEL(Q7ProductInfo_Model270001, 270001, Q7ProductInfo_Family270000) { setChannels270000(*this, 4, 4); }
// Eight cameras but a single switch port, unlike 270004, which has eight of each.
Q7_RECORDER_MODEL(Q7ProductInfo_Model270002, 270002, Q7ProductInfo_Family270000) { setChannels270000(*this, 8, 1); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model270003, 270003, Q7ProductInfo_Family270000) {
    setChannels270000(*this, 4, 4);
    // Goes into the event list only, so for OEM 520 the code is reported as an event but is not
    // added to the searchable ones.
    if (oem == 520) catalogue::add(eventCaps.events, {200008});
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model270004, 270004, Q7ProductInfo_Family270000) {
    setChannels270000(*this, 8, 8);
    if (oem == 520) catalogue::add(eventCaps.events, {200008});
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Entries stand in ascending order of model code, so a new model goes in at its place by number,
// not at the end. Models whose constructor takes the network-alarm flag use oemNameFlag, and each
// such entry here passes true.
constexpr std::array recorders = {
    oemName<Q7ProductInfo_Model270001>(video, 270001),
    oemName<Q7ProductInfo_Model270002>(video, 270002),
    oemName<Q7ProductInfo_Model270003>(video, 270003),
    oemName<Q7ProductInfo_Model270004>(video, 270004),
    oemName<Q7ProductInfo_Model380001>(video, 380001),
    oemName<Q7ProductInfo_Model380002>(video, 380002),
    oemName<Q7ProductInfo_Model380003>(video, 380003),
    oemName<Q7ProductInfo_Model380004>(video, 380004),
    oemNameFlag<Q7ProductInfo_Model650001>(video, 650001, true),
    oemNameFlag<Q7ProductInfo_Model650002>(video, 650002, true),
    oemNameFlag<Q7ProductInfo_Model650003>(video, 650003, true),
    oemNameFlag<Q7ProductInfo_Model650004>(video, 650004, true),
    oemNameFlag<Q7ProductInfo_Model650101>(video, 650101, true),
    oemNameFlag<Q7ProductInfo_Model650102>(video, 650102, true),
    oemNameFlag<Q7ProductInfo_Model2250001>(video, 2250001, true),
    oemNameFlag<Q7ProductInfo_Model2250002>(video, 2250002, true),
};
// Checked at compile time: a misplaced or repeated entry stops the build instead of disturbing a
// lookup at run time.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span points into the constant array above, which lives as long as the program, so callers
// may keep it and nothing is copied.
std::span<const Entry> family2250000Entries() { return recorders; }

}  // namespace Morv::catalogue
