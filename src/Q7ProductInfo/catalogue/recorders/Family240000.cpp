// Network-recorder families 290000 and 240000, the sub-families 241000, 242000 and 243000, their
// models and their post-load fix-ups.
#include "Q7ProductInfo/catalogue/recorders/Family240000.h"

#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

// The family takes no firmware type and passes 0 to the base. Its rows do not depend on the OEM;
// networkAlarmIn is the one input that changes the capabilities set here.
Q7ProductInfo_Family290000::Q7ProductInfo_Family290000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, 0, name) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = access.supportAdmin = true;
    access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = access.supportPelvane = false;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 1;
    access.portType = 1;
    access.saveEncryptionType = 1;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    basicInfo.nvrType = 2;
    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {4});
    // Appended to the relay types the base constructor left, not assigned in their place.
    append(hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5});

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 6;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    users.authorities = 0x1463F5F;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 0;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    // The flag and the version belong together. Family 240000 turns both off, and its post-load
    // step sets both again for newer builds of OEM 200.
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logSearchFilter = 0;
    // Emptied on purpose, so that no reset type left by the base constructor is offered.
    admin.remoteResetTypes.clear();
    admin.deviceInfo = true;
    admin.beepControl = 0;
    admin.deviceControlVersion = 2;
    admin.dulvSetupType = 6;
    admin.dulvSetupTypeDefault = 5;
    add(admin.deviceControlTypes, {3});
    admin.crmRemoteControlType = 0;
    admin.crmRemoteDiagnosisType = 1;
    // The post-load step of this family puts the same two values back when a loaded object comes
    // with an empty list, so a change here must be made there too.
    add(admin.addressConfigurationTypes, {0, 1});
    admin.troubleshootDumpSupportType = 2;

    auto& watch = remoteWatchCaps;
    watch.streamCount = 1;
    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = watch.transferMultiStream = false;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    add(watch.commandTypes, {1, 4});
    watch.imageQualitySettingVersion = 1;

    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = true;
    search.q7searchVersion = 3;
    search.externalFandor = search.audioPlay = true;
    // The search list and the event list further down are written out separately. The codes here
    // also stand in eventCaps, while some there, such as 4, 101 and 1100000101, are absent here. A
    // new searchable event has to go in both.
    add(search.events, {1, 2, 3, 100, 104, 105, 201, 202, 205, 206, 300, 100002, 200000, 200001, 200003, 200005,
                        200007, 300001, 300002, 300003, 300004, 400000, 400004, 400005, 500000, 500001,
                        1100000100});
    search.virtualChannelMap = 1;
    search.streamCount = 2;
    search.baseChannel = 16;
    search.externalFandorVersion = 1;
    search.overwriteProtectionVersion = 1;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 3;
    remoteArchiveCaps.version = 1;
    localBackupSupportCaps.supportTypes.clear();
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 205, 206, 300, 301, 100000, 100001,
                           100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005, 200007, 200008, 300000,
                           300001, 300002, 300003, 300004, 400000, 400001, 400004, 400005, 500000, 500001,
                           1100000100, 1100000101});
    // Adds the capability rows alone; the number of network alarm inputs is set by the models,
    // which write 32 when their flag is on.
    if (networkAlarmIn) addNetworkAlarmInCaps(*this);
    eventCaps.type = 1;
    recordDbCaps.type = 3;
}

// Sets the values for an OEM without special rows and then adjusts them in the switch at the end.
// The sub-families run this constructor in full and undo parts of it, so a changed row here can
// reach 241000, 242000 and 243000.
Q7ProductInfo_Family240000::Q7ProductInfo_Family240000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, 0, name) {
    // A sub-family passes its familyCode here and pushes its own code afterwards, so modelLine
    // grows by one code for each level, from the general to the specific.
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = access.supportAdmin = true;
    access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = true;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.supportPush = 1;
    access.supportNemlo = 1;
    access.portType = 1;
    access.saveEncryptionType = 1;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    basicInfo.nvrType = 2;
    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {1, 4, 5, 6});
    append(hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5});

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 6;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // The default mask. The OEM rows below replace it whole and do not add to it, so a new bit for
    // every OEM must be entered in each of those rows as well.
    users.authorities = 0x7FFFF;
    remotePtzCaps.advancedPtz = true;
    remotePtzCaps.ptzPresetType = 1;
    append(remotePtzCaps.extraPtzCommands, {1});
    remoteAudioCaps.type = 4;
    remoteAudioCaps.audioListType = 1;
    remoteAudioCaps.extraChannelType = 4;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    // Off for all OEMs at construction; adjustCapsAfterLoad240000 turns it on for OEM 200 from a
    // given build.
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    replace(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 1;
    admin.uPnPCheckVersion = 1;
    admin.crmRemoteControlType = admin.crmRemoteDiagnosisType = admin.instantRecordingType = 0;
    admin.factoryDiagnosisSupportVersion = 1;
    admin.troubleshootDumpSupportType = 1;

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

    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = true;
    search.q7searchVersion = 2;
    search.externalFandor = search.audioPlay = true;
    search.virtualChannelMap = 1;
    search.externalFandorVersion = 1;
    // Must be changed together with eventCaps.events below, since the two lists are separate.
    // Codes such as 4, 101 and 300005 are in the event list and not here.
    add(search.events, {1, 2, 3, 100, 104, 105, 201, 202, 205, 206, 300, 400, 401, 600, 601, 700, 701, 100002,
                        200000, 200001, 200003, 200005, 200007, 300001, 300002, 300003, 300004, 400000, 400004,
                        400005, 500000, 500001, 700000, 700001});

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 1;
    localBackupSupportCaps.supportTypes.clear();
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 205, 206, 300, 301, 400, 401, 600, 601,
                           700, 701, 100000, 100001, 100002, 100003, 200000, 200001, 200002, 200003, 200004, 200005,
                           200007, 200008, 300000, 300001, 300002, 300003, 300004, 300005, 300006, 300007, 400000,
                           400001, 400004, 400005, 500000, 500001, 700000, 700001});
    eventCaps.type = 1;
    recordDbCaps.type = 3;

    // The OEM rows, on top of the values above.
    const auto vnc = [&] {
        // Flag and encryption type are set in one step, so that no OEM row can turn VNC on and
        // leave the type out. The post-load step keeps the same pairing for loaded objects.
        access.supportVnc = true;
        add(access.vncEncryptionType, {0});
    };
    const auto networkAlarms = [&] {
        // With the flag off, the OEM rows that call this leave the alarm count and event types as
        // they are.
        if (!networkAlarmIn) return;
        // Family 241000 lowers this count to 16 for the same two OEMs.
        deviceCaps.networkDeviceInfo.alarmInCount = 32;
        addNetworkAlarmInCaps(*this);
    };
    // The cases change rows already filled above, so the switch has to stay at the end. An OEM
    // that is not named keeps the general values.
    switch (oem) {
    case 2:
    case 3:
    case 4:
        vnc();
        // Adds 0x80000 to the default 0x7FFFF. The same bit is present in the masks of the other
        // OEMs that turn VNC on here.
        users.authorities = 0xFFFFF;
        break;
    case 110:
        vnc();
        // This is 0xFFFFF with 0x1000000 added; family 241000 takes that bit away again for this
        // OEM and for OEM 300.
        users.authorities = 0x10FFFFF;
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
        admin.crmRemoteDiagnosisType = 1;
        admin.troubleshootDumpSupportType = 2;
        add(remoteRecordCaps.additionalSupportBankTypes, {11});
        break;
    // This OEM has no VNC and keeps the default authority mask.
    case 140:
        access.supportNamvo = false;
        access.supportDdns = true;
        break;
    case 200:
        access.supportRtp = access.supportRtsp = false;
        vnc();
        users.authorities = 0x10FFFFF;
        admin.crmRemoteControlType = 1;
        admin.crmRemoteDiagnosisType = 1;
        admin.troubleshootDumpSupportType = 0;
        admin.remoteUpgradeProtocolVersion = 1;
        add(admin.passwordReissueMethods, {0, 1});
        // Added to both lists after they were built in full above. The next line then takes four
        // of the general codes out of both.
        addBothEvents(*this, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
        removeBothEvents(*this, {600, 601, 700, 701});
        networkAlarms();
        break;
    case 300:
        vnc();
        users.authorities = 0x10FFFFF;
        admin.crmRemoteDiagnosisType = 1;
        admin.troubleshootDumpSupportType = 2;
        add(remoteRecordCaps.additionalSupportBankTypes, {11});
        break;
    case 410:
        vnc();
        // Compared with the mask of OEM 110 this one also has 0x2000000.
        users.authorities = 0x30FFFFF;
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
        admin.crmRemoteDiagnosisType = 1;
        // Value 2 and the events 400002 and 400003 go together: family 241000 removes both, and
        // the post-load step of 240000 drops the events when the type is 1 or lower.
        admin.instantRecordingType = 2;
        admin.troubleshootDumpSupportType = 2;
        add(remoteRecordCaps.additionalSupportBankTypes, {11});
        addBothEvents(*this, {400002, 400003});
        networkAlarms();
        break;
    case 520:
        admin.troubleshootDumpSupportType = 0;
        snmpSupportCaps.version = 3;
        add(snmpSupportCaps.supportMibs, {20});
        // Removes two codes more than OEM 200 does, 400004 and 400005.
        removeBothEvents(*this, {600, 601, 700, 701, 400004, 400005});
        break;
    default:
        break;
    }
}

// Built by running family 240000 first and then taking back what its OEM switch gave, so the
// removals below must cover the rows added there.
Q7ProductInfo_Family241000::Q7ProductInfo_Family241000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool networkAlarmIn)
    : Q7ProductInfo_Family240000(familyCode, oem, name, networkAlarmIn) {
    modelLine.push_back(modelCode);
    // Undoes the value 2 of OEM 410, and the next line removes the two events that came with it.
    remoteAdminCaps.instantRecordingType = 0;
    removeBothEvents(*this, {400002, 400003});
    remoteSearchCaps.externalFandorVersion = 1;
    // Clears what OEMs 110 and 410 received. Family 242000 grants it to them again, so that step
    // depends on running after this one.
    remoteAccessCaps.support2FA = false;
    remoteAccessCaps.twoFAFunctions.clear();
    remoteRecordCaps.additionalSupportBankTypes.clear();
    // Needs the flag and one of the two OEMs, the same condition under which the parent wrote 32.
    if (networkAlarmIn && oneOf(oem, {200, 410})) deviceCaps.networkDeviceInfo.alarmInCount = 16;
    if (oneOf(oem, {110, 300})) {
        // Clears a single bit and leaves the others: 0x10FFFFF becomes 0xFFFFF. OEMs 200 and 410
        // hold the bit too and keep it.
        remoteAccessCaps.authorities &= ~0x1000000u;
        remoteAdminCaps.crmRemoteDiagnosisType = 0;
    }
}

namespace {

// The differences of 242000 from 241000; 243000 has them all but the OEM-300 authorities.
void apply242000(Q7ProductInfo_Family241000& d, uint32_t oem, uint8_t recorderType, bool withOem300) {
    auto& access = d.remoteAccessableCaps;
    auto& users = d.remoteAccessCaps;
    auto& admin = d.remoteAdminCaps;
    d.basicInfo.nvrType = recorderType;
    // Recorder type 1 has push off, and any other value has it on.
    access.supportPush = recorderType != 1 ? 1 : 0;
    admin.remoteUpgradeProtocolVersion = 0;
    // These OEMs got VNC from family 240000, so the flag and the encryption type are both taken
    // back.
    if (oneOf(oem, {2, 3, 4, 200})) {
        access.supportVnc = false;
        remove(access.vncEncryptionType, {0});
    }
    // Drops 0x80000 from the mask, in step with VNC being off for these OEMs. OEM 200 gets its own
    // mask further down.
    if (oneOf(oem, {2, 3, 4})) users.authorities = 0x7FFFF;
    if (oem == 110 || (withOem300 && oem == 300)) {
        users.authorities = 0x10FFFFF;
        admin.crmRemoteDiagnosisType = 1;
    }
    // Restores what the 241000 constructor cleared for these two OEMs; the bank type below comes
    // back in the same way, for OEM 300 as well.
    if (oneOf(oem, {110, 410})) {
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
    }
    if (oneOf(oem, {110, 300, 410})) add(d.remoteRecordCaps.additionalSupportBankTypes, {11});
    if (oem == 200) {
        // This is 0x10FFFFF without 0x80000, matching the VNC removal above. The lines after it
        // undo the remote control, diagnosis and password rows that family 240000 gave OEM 200.
        users.authorities = 0x107FFFF;
        admin.crmRemoteControlType = admin.crmRemoteDiagnosisType = 0;
        admin.passwordReissueMethods.clear();
    }
    // Comes on top of the six codes the 240000 constructor already removed for this OEM.
    if (oem == 520) removeBothEvents(d, {400, 401, 700000, 700001});
}

}  // namespace

Q7ProductInfo_Family242000::Q7ProductInfo_Family242000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       uint8_t recorderType, bool networkAlarmIn)
    : Q7ProductInfo_Family241000(familyCode, oem, name, networkAlarmIn) {
    // Pushed after the parents have pushed theirs, so the model's own code is the last one in
    // modelLine.
    modelLine.push_back(modelCode);
    apply242000(*this, oem, recorderType, true);
}

Q7ProductInfo_Family243000::Q7ProductInfo_Family243000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       uint8_t recorderType, bool networkAlarmIn)
    : Q7ProductInfo_Family241000(familyCode, oem, name, networkAlarmIn) {
    modelLine.push_back(modelCode);
    // Passes false, which is the one difference in this call from family 242000.
    apply242000(*this, oem, recorderType, false);
    // Set after the shared step and for every OEM, so the 0 that OEMs 200 and 520 inherited and
    // the default 1 are all replaced by 2.
    remoteAdminCaps.troubleshootDumpSupportType = 2;
}

void catalogue::adjustCapsAfterLoad290000(Q7ProductInfo_NVR& d) {
    restoreSwitchPorts(d, {{290001, 8}, {290002, 16}});
    // Fills the list just when the loaded object has none; a list that was loaded with values is
    // left alone.
    if (d.remoteAdminCaps.addressConfigurationTypes.empty()) add(d.remoteAdminCaps.addressConfigurationTypes, {0, 1});
}

// Repairs an object after its values have been loaded, so each step tests the loaded state or the
// OEM before it changes anything.
void catalogue::adjustCapsAfterLoad240000(Q7ProductInfo_NVR& d) {
    const uint32_t code = lastCode(d);
    // The range covers models 240001 to 240010, each with 8 ports. Later codes such as 240011 and
    // 240101 are left as loaded.
    if (code >= 240001 && code <= 240010) restoreSwitchPorts(d, {{code, 8}});
    // Keeps the rule that VNC comes with encryption type 0, as the constructor's vnc step does.
    if (d.remoteAccessableCaps.supportVnc) add(d.remoteAccessableCaps.vncEncryptionType, {0});
    // Erases every 0 in the list, and does nothing when there is none.
    if (d.oem == 520) std::erase(d.cloudSupportCaps.supportTypes, uint8_t{0});
    // Types 0 and 1 lose the two events, and type 2, which the constructor gives OEM 410, keeps
    // them.
    if (d.remoteAdminCaps.instantRecordingType <= 1) removeBothEvents(d, {400002, 400003});
    // The version must match exactly; any other version leaves the bank types as loaded.
    if (!oneOf(d.oem, {520, 200}) && d.swVersion == Q7String(u"3.2.0"))
        add(d.remoteRecordCaps.additionalSupportBankTypes, {11});
    // Zero is taken as not set. A version already above zero keeps its own list of handlings.
    if (d.remoteAccessableCaps.exceptionHandlingVersion == 0) {
        d.remoteAccessableCaps.exceptionHandlingVersion = 1;
        add(d.remoteAccessableCaps.exceptionHandlings, {0});
    }
    // The constructor leaves partial setup off, so an OEM-200 recorder with an earlier build stays
    // without it. Flag and version are set together.
    if (d.oem == 200 && buildAtLeast(d.swBuild, partialSetupBuild240000)) {
        d.remoteAdminCaps.partialSetup = true;
        d.remoteAdminCaps.partialSetupVersion = 2;
    }
}

void catalogue::adjustCapsAfterLoad241000(Q7ProductInfo_NVR& d) {
    // The port numbers repeat the last count that each model body passes to setChannels241000, so
    // the two places must be changed together.
    restoreSwitchPorts(d, {{241001, 4}, {241002, 8}, {241003, 8}});
    // Same rule as for 240000 but with a build threshold of its own.
    if (d.oem == 200 && buildAtLeast(d.swBuild, partialSetupBuild241000)) {
        d.remoteAdminCaps.partialSetup = true;
        d.remoteAdminCaps.partialSetupVersion = 2;
    }
}

void catalogue::adjustCapsAfterLoad242000(Q7ProductInfo_NVR& d) {
    // Covers the first three models of the family; the 2421 and 2422 codes are not in the table.
    restoreSwitchPorts(d, {{242001, 4}, {242002, 8}, {242003, 8}});
    if (!oneOf(d.oem, {520, 200}) && d.swVersion == Q7String(u"2.2.0"))
        add(d.remoteRecordCaps.additionalSupportBankTypes, {11});
}

namespace {

// The channel pattern of the 240000 models: N cameras, T text inputs, S switch ports.
void setChannels240000(Q7ProductInfo_NVR& d, uint8_t n, uint8_t t, uint8_t s) {
    // Totals are the local counts below plus one per channel. For n = 16 that is 17 audio inputs
    // and outputs, 20 alarm inputs (4 local and 16 network) and 17 alarm outputs.
    setCounts(d, n, n + 1, n + 1, n + 4, n + 1, t);
    // OEMs 200 and 520 are skipped, which leaves their count as it was and does not set it to
    // zero.
    if (!oneOf(d.oem, {200, 520})) d.deviceCaps.pirCount = n;
    setHybridCounts(d, {4, 1, 1, 1, n, n, n, n, n, s});
}

// The channel pattern of the 241000 and 242000 models; the latter also count PIR sensors.
void setChannels241000(Q7ProductInfo_NVR& d, uint8_t n, uint8_t s, bool pir) {
    // There is no local audio input in this pattern, so audio inputs equal n. For n = 4 the totals
    // are 4 audio inputs, 5 audio outputs, 8 alarm inputs and 5 alarm outputs, with 4 text inputs.
    setCounts(d, n, n, n + 1, n + 4, n + 1, n);
    if (pir && !oneOf(d.oem, {200, 520})) d.deviceCaps.pirCount = n;
    setHybridCounts(d, {4, 1, 0, 1, n, n, n, n, n, s});
}

// Does nothing for other OEMs, so model bodies can call it without a test of their own.
void oem200DeviceControl(Q7ProductInfo_NVR& d) {
    if (d.oem != 200) return;
    d.remoteAdminCaps.deviceControlVersion = 2;
    add(d.remoteAdminCaps.deviceControlTypes, {2});
}

void withoutVaEvents241000(Q7ProductInfo_NVR& d) {
    // Names the OEMs that lose the events. The function for 242000 below works the other way round
    // and names those that keep them.
    if (oneOf(d.oem, {110, 300, 410, 440})) removeBothEvents(d, {400, 401, 700000, 700001});
}

void withoutVaEvents242000(Q7ProductInfo_NVR& d) {
    // OEM 440 is not in the list and so loses the two codes, as does OEM 2. Codes 700000 and
    // 700001 are left alone here.
    if (!oneOf(d.oem, {110, 200, 300, 410, 520})) removeBothEvents(d, {400, 401});
}

// Adds to a list the family constructor has emptied, so the models that call it end with this one
// type.
void localBackup(Q7ProductInfo_NVR& d) { append(d.localBackupSupportCaps.supportTypes, {1}); }

// Undoes rows that the family constructor sets for OEM 200, so it has to run in the model body,
// after that constructor.
void withoutUpgradeAndReissue(Q7ProductInfo_NVR& d) {
    d.remoteAdminCaps.remoteUpgradeProtocolVersion = 0;
    d.remoteAdminCaps.passwordReissueMethods.clear();
}

// 242201 and 243001: no event 200007, no external info, and no network alarm inputs without
// the flag.
void withoutExternalInfo(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    removeBothEvents(d, {200007});
    d.eventCaps.externalInfoSupportType.clear();
    // With the flag on, the count from the earlier steps stays. Model 243001 relies on this
    // running before it writes its own 16.
    if (!networkAlarmIn) d.deviceCaps.networkDeviceInfo.alarmInCount = 0;
}

}  // namespace

}  // namespace Morv

// ---- Models ----

// camera, audio in, audio out, alarm in, alarm out, text in; hybrid local alarm in, out, audio
// in, out; network camera, alarm in, out, audio in, out; switch ports
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model290001, 290001, Q7ProductInfo_Family290000) {
    // Two local and eight network audio inputs make the 10 here, while all 16 alarm inputs are
    // local.
    catalogue::setCounts(*this, 8, 10, 8, 16, 3, 8);
    catalogue::setHybridCounts(*this, {16, 3, 2, 0, 8, 0, 0, 8, 8, 10});
    // The family constructor adds the alarm capabilities for the same flag but no number, so the
    // count is completed here.
    if (flag) deviceCaps.networkDeviceInfo.alarmInCount = 32;
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model290002, 290002, Q7ProductInfo_Family290000) {
    catalogue::setCounts(*this, 16, 18, 16, 16, 3, 16);
    catalogue::setHybridCounts(*this, {16, 3, 2, 0, 16, 0, 0, 16, 16, 18});
    if (flag) deviceCaps.networkDeviceInfo.alarmInCount = 32;
}

// N, T, S
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240001, 240001, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 16, 16, 8);
    // For OEM 200 this model gets device control type 2; the other models of 240000 do not call
    // it.
    oem200DeviceControl(*this);
}
// Cameras and text inputs differ here: 32 cameras, so 33 audio inputs and 36 alarm inputs, but 16
// text inputs.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240002, 240002, Q7ProductInfo_Family240000) { setChannels240000(*this, 32, 16, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240003, 240003, Q7ProductInfo_Family240000) { setChannels240000(*this, 16, 16, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240004, 240004, Q7ProductInfo_Family240000) { setChannels240000(*this, 32, 32, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240005, 240005, Q7ProductInfo_Family240000) { setChannels240000(*this, 16, 16, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240006, 240006, Q7ProductInfo_Family240000) { setChannels240000(*this, 32, 16, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240007, 240007, Q7ProductInfo_Family240000) { setChannels240000(*this, 16, 16, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240008, 240008, Q7ProductInfo_Family240000) { setChannels240000(*this, 32, 32, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240009, 240009, Q7ProductInfo_Family240000) { setChannels240000(*this, 8, 8, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240010, 240010, Q7ProductInfo_Family240000) { setChannels240000(*this, 8, 8, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240011, 240011, Q7ProductInfo_Family240000) {
    // Same counts as model 240001; what sets this model apart is local backup, and OEM 200 gets no
    // extra device control here.
    setChannels240000(*this, 16, 16, 8);
    localBackup(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240012, 240012, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 32, 32, 8);
    localBackup(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240013, 240013, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 8, 8, 8);
    localBackup(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240014, 240014, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 8, 8, 8);
    localBackup(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240015, 240015, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 16, 16, 8);
    localBackup(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240016, 240016, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 32, 32, 8);
    localBackup(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240101, 240101, Q7ProductInfo_Family240000) {
    // Sixteen switch ports here, where models 240001 to 240016 have 8.
    setChannels240000(*this, 16, 16, 16);
    localBackup(*this);
    // Matters for OEM 200, whose upgrade protocol and reissue methods come from the family
    // constructor that has already run.
    withoutUpgradeAndReissue(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model240102, 240102, Q7ProductInfo_Family240000) {
    setChannels240000(*this, 32, 16, 16);
    localBackup(*this);
    withoutUpgradeAndReissue(*this);
}

// N, S
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model241001, 241001, Q7ProductInfo_Family241000) {
    setChannels241000(*this, 4, 4, false);
    oem200DeviceControl(*this);
    withoutVaEvents241000(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model241002, 241002, Q7ProductInfo_Family241000) {
    setChannels241000(*this, 8, 8, false);
    oem200DeviceControl(*this);
    withoutVaEvents241000(*this);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model241003, 241003, Q7ProductInfo_Family241000) {
    // Sixteen cameras on 8 switch ports, so ports do not follow the channel count in this model.
    // Unlike the two smaller models it makes no OEM-200 device control change.
    setChannels241000(*this, 16, 8, false);
    withoutVaEvents241000(*this);
}

Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242001, 242001, Q7ProductInfo_Family242000) {
    setChannels241000(*this, 4, 4, true);
    // Runs after apply242000, so it works on the event lists the family has finished.
    withoutVaEvents242000(*this);
}
Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242002, 242002, Q7ProductInfo_Family242000) {
    setChannels241000(*this, 8, 8, true);
    withoutVaEvents242000(*this);
}
Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242003, 242003, Q7ProductInfo_Family242000) {
    setChannels241000(*this, 16, 8, true);
    withoutVaEvents242000(*this);
}
// The three 2421 models skip withoutVaEvents242000, so codes 400 and 401 stay for OEMs that lose
// them in models 242001 to 242003.
Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242101, 242101, Q7ProductInfo_Family242000) { setChannels241000(*this, 4, 4, true); }
Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242102, 242102, Q7ProductInfo_Family242000) { setChannels241000(*this, 8, 8, true); }
// Has 16 switch ports, where model 242003 has 8 for the same 16 cameras.
Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242103, 242103, Q7ProductInfo_Family242000) { setChannels241000(*this, 16, 16, true); }
Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model242201, 242201, Q7ProductInfo_Family242000) {
    setChannels241000(*this, 4, 4, true);
    withoutExternalInfo(*this, flag);
}

Q7_RECORDER_MODEL_TYPE_FLAG(Q7ProductInfo_Model243001, 243001, Q7ProductInfo_Family243000) {
    // All connections are on the network side, so the totals equal the network counts below. The
    // shared pattern of 241000 does not fit, as it would add 4 local alarm inputs and give 8.
    catalogue::setCounts(*this, 4, 4, 4, 4, 4, 4);
    if (!catalogue::oneOf(oem, {200, 520})) deviceCaps.pirCount = 4;
    catalogue::setHybridCounts(*this, {0, 0, 0, 0, 4, 4, 4, 4, 4, 4});
    remoteAdminCaps.beepControl = 0;
    // Comes before the next line, which sets the count when the flag is on. With the flag off this
    // leaves 0, and the next line does not run its assignment.
    withoutExternalInfo(*this, flag);
    if (flag && catalogue::oneOf(oem, {200, 410})) deviceCaps.networkDeviceInfo.alarmInCount = 16;
    if (oem == 410) {
        remoteWatchCaps.supportRequestKeyFrame = 1;
        catalogue::add(remoteWatchCaps.codecs, {1, 2, 3});
    }
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The order is by model code and not by family, which is why 290001 and 290002 close the list. The
// models of 242000 and 243000 use a different entry form, since their constructors also take a
// recorder type.
constexpr std::array recorders = {
    oemNameFlag<Q7ProductInfo_Model240001>(video, 240001, true),
    oemNameFlag<Q7ProductInfo_Model240002>(video, 240002, true),
    oemNameFlag<Q7ProductInfo_Model240003>(video, 240003, true),
    oemNameFlag<Q7ProductInfo_Model240004>(video, 240004, true),
    oemNameFlag<Q7ProductInfo_Model240005>(video, 240005, true),
    oemNameFlag<Q7ProductInfo_Model240006>(video, 240006, true),
    oemNameFlag<Q7ProductInfo_Model240007>(video, 240007, true),
    oemNameFlag<Q7ProductInfo_Model240008>(video, 240008, true),
    oemNameFlag<Q7ProductInfo_Model240009>(video, 240009, true),
    oemNameFlag<Q7ProductInfo_Model240010>(video, 240010, true),
    oemNameFlag<Q7ProductInfo_Model240011>(video, 240011, true),
    oemNameFlag<Q7ProductInfo_Model240012>(video, 240012, true),
    oemNameFlag<Q7ProductInfo_Model240013>(video, 240013, true),
    oemNameFlag<Q7ProductInfo_Model240014>(video, 240014, true),
    oemNameFlag<Q7ProductInfo_Model240015>(video, 240015, true),
    oemNameFlag<Q7ProductInfo_Model240016>(video, 240016, true),
    oemNameFlag<Q7ProductInfo_Model240101>(video, 240101, true),
    oemNameFlag<Q7ProductInfo_Model240102>(video, 240102, true),
    oemNameFlag<Q7ProductInfo_Model241001>(video, 241001, true),
    oemNameFlag<Q7ProductInfo_Model241002>(video, 241002, true),
    oemNameFlag<Q7ProductInfo_Model241003>(video, 241003, true),
    oemNameOptions<Q7ProductInfo_Model242001>(video, 242001, 2, 1),
    oemNameOptions<Q7ProductInfo_Model242002>(video, 242002, 2, 1),
    oemNameOptions<Q7ProductInfo_Model242003>(video, 242003, 2, 1),
    oemNameOptions<Q7ProductInfo_Model242101>(video, 242101, 2, 1),
    oemNameOptions<Q7ProductInfo_Model242102>(video, 242102, 2, 1),
    oemNameOptions<Q7ProductInfo_Model242103>(video, 242103, 2, 1),
    oemNameOptions<Q7ProductInfo_Model242201>(video, 242201, 2, 1),
    oemNameOptions<Q7ProductInfo_Model243001>(video, 243001, 2, 1),
    oemNameFlag<Q7ProductInfo_Model290001>(video, 290001, true),
    oemNameFlag<Q7ProductInfo_Model290002>(video, 290002, true),
};
// A misplaced or repeated code fails the build, so this check has to stay next to the table.
static_assert(sortedAndUnique(recorders));

}  // namespace

// Returns a view of the constant table, without a copy; the table has static storage and outlives
// every caller.
std::span<const Entry> family240000Entries() { return recorders; }

}  // namespace Morv::catalogue
