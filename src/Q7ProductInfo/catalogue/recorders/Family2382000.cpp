// Network-recorder families 2382000, 3100000, 2383000 and 2384000, their series and models.
#include "Q7ProductInfo/catalogue/recorders/Family2382000.h"

#include "Q7ProductInfo/catalogue/recorders/Family2170000.h"
#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The recorder before the shared profile: rows the profile sets but a family leaves alone
// return to these values.
using Before = Q7ProductInfo_NVR;

// The family step: the model code, the common settings and the profile of family 2170000.
// Returns the object as it stood before the profile.
Before startFrom2170000(Q7ProductInfo_NVR& d, uint32_t modelCode, bool networkAlarmIn) {
    // Each family constructor passes in its own modelCode here, so the code joins modelLine before
    // any settings are applied.
    d.modelLine.push_back(modelCode);
    setCommonNetworkRecorderCaps(d);
    // The copy is taken between the common settings and the profile. A row restored from it
    // therefore returns to its common network-recorder value, not to a blank object. Taken one
    // line later, the copy would hold the profile's values and every restore below would do
    // nothing.
    Before before(d);
    // The profile writes over d in place. The channel-count families pass false for networkAlarmIn
    // and add their own network alarm rows for OEM 410 later.
    applyReferenceCaps2170000(d, Reference2170000::F2170000, networkAlarmIn);
    return before;
}

// Both event lists go back together, which drops whatever the profile put in them. Call this
// before adding a family's own events, because a later call would wipe those too.
void restoreEvents(Q7ProductInfo_NVR& d, const Before& b) {
    d.eventCaps.events = b.eventCaps.events;
    d.remoteSearchCaps.events = b.remoteSearchCaps.events;
}

// This must run before a family adds its own network event types. The OEM-410 rows of the
// channel-count families add 3 and 1 to these lists after the reset.
void restoreNetworkEventTypes(Q7ProductInfo_NVR& d, const Before& b) {
    d.eventCaps.networkEventSupportType = b.eventCaps.networkEventSupportType;
    d.eventCaps.externalInfoSupportType = b.eventCaps.externalInfoSupportType;
}

// The flag and the function list are restored as a pair, so the list never describes functions
// from a profile whose flag has been taken back.
void restoreTwoFactor(Q7ProductInfo_NVR& d, const Before& b) {
    d.remoteAccessCaps.support2FA = b.remoteAccessCaps.support2FA;
    d.remoteAccessCaps.twoFAFunctions = b.remoteAccessCaps.twoFAFunctions;
}

// allAuthorities as before the profile, the listed entries, then every bit of authorities.
void setAllAuthorities(Q7ProductInfo_NVR& d, const Before& b, std::initializer_list<int32_t> entries) {
    // The mask in users.authorities must be final before this call, since the list is filled from
    // it. A bit set in the mask afterwards has to be added to allAuthorities by hand, as
    // applyVehicleRecorderCaps does with 0x400000.
    auto& users = d.remoteAccessCaps;
    users.allAuthorities = b.remoteAccessCaps.allAuthorities;
    users.allAuthorities.insert(entries);
    users.setAllAuthoritiesFromMask();
}

// ---- Family 2382000 ----

bool networkAlarm2382000(uint32_t oem, uint16_t fw, bool networkAlarmIn) {
    // The caller's flag is necessary but not enough. With the flag set, OEM 200 passes on any
    // firmware type and OEM 410 passes with firmware type 20 but not with 0. With the flag clear,
    // the result is false for every OEM.
    return networkAlarmIn && (oem == 200 || fw == 20);
}

// Sets the access rows, then the authority mask, then the list derived from that mask, and
// two-factor support last. OEM and firmware type are read from the object, so the base constructor
// must already have stored them.
void setAccess2382000(Q7ProductInfo_NVR& d, const Before& b) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    auto& access = d.remoteAccessableCaps;
    access.supportPelvane = access.supportRtsp = false;
    access.supportVnc = oem == 200;
    // The list is reset before OEM 200 adds type 0. Other OEMs have VNC off and keep the list as
    // it was before the profile.
    access.vncEncryptionType = b.remoteAccessableCaps.vncEncryptionType;
    if (oem == 200) add(access.vncEncryptionType, {0});
    access.supportIntercom = oem == 410 ? 1 : b.remoteAccessableCaps.supportIntercom;
    auto& users = d.remoteAccessCaps;
    users.audioInCount = users.audioOutCount = 0;
    // The base mask is widened per OEM. OEM 200 gets both extra bits, so 0x8077EFF becomes
    // 0x80F7EFF and then 0x90F7EFF. OEM 410 gets just the second and ends at 0x9077EFF, and OEM
    // 520 keeps the base mask.
    users.authorities = 0x8077EFF;
    if (oem == 200) users.authorities |= 0x80000;
    if (oneOf(oem, {2, 3, 4, 171, 180, 200, 300, 410})) users.authorities |= 0x1000000;
    // Stays below the mask changes above, because the list takes its bits from the finished mask.
    setAllAuthorities(d, b, {33});
    // The restore clears the profile's two-factor rows first, so an OEM or firmware type outside
    // the test below keeps the earlier values. OEM 410 with firmware type 0 gets functions 1, 2
    // and 3, while OEM 410 with firmware type 31 gets none of them here.
    restoreTwoFactor(d, b);
    if (oneOf(oem, {171, 300, 410}) && !oneOf(fw, {3, 31, 33})) {
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
    }
}

void setCounts2382000(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    // The network camera and switch port counts are passed back in unchanged while the other
    // hybrid counts go to zero. The models write their real numbers through setModel2382000 after
    // this constructor step.
    setHybridCounts(d, {0, 0, 0, 0, d.hybridDeviceCaps.networkCameraCount, 0, 0, 0, 0,
                        d.hybridDeviceCaps.switchPortCount});
    // Camera count is kept in the same way; audio, alarm and text inputs and outputs become zero.
    setCounts(d, d.deviceCaps.cameraCount, 0, 0, 0, 0, 0);
    d.deviceCaps.vaCount = 0;
    d.anprSupportCaps.anprCount = 0;
    // Uses the narrowed condition, not the raw flag. OEM 3 with firmware type 0 gets no 16 inputs
    // here even when networkAlarmIn is true.
    if (networkAlarm2382000(d.oem, d.firmwareType, networkAlarmIn)) d.deviceCaps.networkDeviceInfo.alarmInCount = 16;
}

// Rows of the profile this family leaves at the recorder's values.
void restoreUnset2382000(Q7ProductInfo_NVR& d, const Before& b) {
    // These are plain copies from the snapshot, so a row added to the profile later also reaches
    // this family unless it is listed here or set by one of the other steps.
    d.deviceCaps.numericSensorCount = b.deviceCaps.numericSensorCount;
    d.deviceCaps.alarmDeviceCount = b.deviceCaps.alarmDeviceCount;
    // Restores just the version; setCounts2382000 has already set anprCount to zero.
    d.anprSupportCaps.anprVersion = b.anprSupportCaps.anprVersion;
    d.commonServerInfo.dvrCommonInfo = b.commonServerInfo.dvrCommonInfo;
    d.remoteAdminCaps.siProtocolSupportTypes = b.remoteAdminCaps.siProtocolSupportTypes;
    d.localBackupSupportCaps.supportTypes = b.localBackupSupportCaps.supportTypes;
    d.remoteWatchCaps.remoteAudioCommandVersion = b.remoteWatchCaps.remoteAudioCommandVersion;
    d.remoteSearchCaps.vaMetadataSearchVersion = b.remoteSearchCaps.vaMetadataSearchVersion;
    d.eventCaps.bestShotFrameTypes = b.eventCaps.bestShotFrameTypes;
    d.remoteClipCopyCaps.includeData = b.remoteClipCopyCaps.includeData;
}

// Rebuilds the remote administration rows from OEM and firmware type. Lists are emptied or reset
// before their conditional entries are added, so nothing from the profile survives in them.
void setAdmin2382000(Q7ProductInfo_NVR& d, const Before& b) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    auto& admin = d.remoteAdminCaps;
    admin.beepControl = 0;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    // OEM 200 has remote control on every firmware type, while OEM 410 has it for the listed ones.
    // OEM 410 with firmware type 17 gives 1 and with 20 gives 0.
    admin.crmRemoteControlType = (oem == 200 || (oem == 410 && oneOf(fw, {0, 1, 17, 26, 35}))) ? 1 : 0;
    admin.crmRemoteDiagnosisType = oneOf(oem, {2, 3, 4, 171, 180, 200, 300, 410}) ? 1 : 0;
    // After the clear, the list depends on the tests alone. OEM 410 with firmware type 20 ends
    // with 5, 6, 14 and 11, while OEM 200, or OEM 3 with firmware type 31, ends with an empty
    // list.
    admin.deviceControlTypes.clear();
    if (!oneOf(oem, {200, 520}) && !(oem == 3 && fw == 31)) add(admin.deviceControlTypes, {5, 6});
    if (oem == 410) add(admin.deviceControlTypes, {14});
    if (oem == 410 && fw == 20) add(admin.deviceControlTypes, {11});
    // The profile's password-recovery rows with this family's firmware list.
    const bool recoveryOem = oneOf(oem, {171, 200}) || (oem == 410 && oneOf(fw, {1, 5, 6, 7, 8, 9, 12, 20, 35}));
    // Method 98 is the starting point and the rest depend on firmware type and OEM. OEM 200 with
    // firmware type 0 ends with 98, 1, 0 and 99; OEM 410 with firmware type 31 stays at 98 alone,
    // because 31 is in the excluded list and not in the recovery list.
    replace(admin.passwordReissueMethods, {98});
    if (!oneOf(fw, {3, 31, 33})) add(admin.passwordReissueMethods, {1});
    if (recoveryOem) add(admin.passwordReissueMethods, {0});
    if (oem == 200) add(admin.passwordReissueMethods, {99});
    // Follows the same recoveryOem test as method 0 above, so the recovery method and its required
    // authentication type appear together. A change to that firmware list moves both.
    admin.mandatoryRecoveryAuthTypes = b.remoteAdminCaps.mandatoryRecoveryAuthTypes;
    if (recoveryOem) add(admin.mandatoryRecoveryAuthTypes, {0});
    if (oem == 200) add(admin.mandatoryRecoveryAuthTypes, {1});
    // The order of the branches matters for OEM 410. With firmware type 5 it is a recovery OEM and
    // takes 2 here; with firmware type 0 it falls to the next branch and takes 0. OEM 200 is a
    // recovery OEM too but is not named here, so it takes 0. OEM 3 reaches the last branch and
    // takes 1.
    if (oem == 171 || oem == 520 || (oem == 410 && recoveryOem)) admin.regModePasswordResetType = 2;
    else if (oneOf(oem, {180, 200, 300, 410})) admin.regModePasswordResetType = 0;
    else admin.regModePasswordResetType = 1;
    admin.troubleshootDumpSupportType = oneOf(oem, {200, 520}) ? 1 : 2;
}

// Builds both event lists from the snapshot upward. Codes passed to addBothEvents go to the event
// list and the search list, while those passed to add go to eventCaps alone.
void setEvents2382000(Q7ProductInfo_NVR& d, const Before& b, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    restoreEvents(d, b);
    auto& events = d.eventCaps.events;
    addBothEvents(d, {100, 201, 202, 100002, 200000, 200001, 200003, 200005, 200007, 300001, 300002, 300011, 400000});
    add(events, {101, 200, 100000, 100001, 100003, 200002, 200004, 200008, 200013, 300000, 300005, 300006, 300007,
                 300024, 400001});
    // OEM 3 with firmware type 4 or 31 goes without these four codes. The first two belong to both
    // lists, the last two to eventCaps alone.
    if (!(oem == 3 && oneOf(fw, {4, 31}))) {
        addBothEvents(d, {104, 205});
        add(events, {105, 206});
    }
    if (oem == 410) {
        addBothEvents(d, {207, 208});
        // The upper bound is included, so the loop adds seven codes, 1100000 to 1100006, to both
        // lists.
        for (int32_t code = 1100000; code <= 1100006; ++code) addBothEvents(d, {code});
    }
    if (oem == 200) addBothEvents(d, {1210000000, 1210000001, 1210000002, 1210000003});
    if (oem == 410 && fw == 20) addBothEvents(d, {1260000000, 1260000001});
    if (oneOf(oem, {171, 410})) addBothEvents(d, {400002, 400003});
    if (oem != 520) addBothEvents(d, {400004, 400005});
    // The reset has to come before the network alarm step, so that it cannot take away anything
    // that step adds. The profile received the raw networkAlarmIn flag, and this family then
    // applies its narrower condition from a clean start.
    restoreNetworkEventTypes(d, b);
    if (networkAlarm2382000(oem, fw, networkAlarmIn)) addNetworkAlarmInCaps(d);
}

}  // namespace

Q7ProductInfo_Family2382000::Q7ProductInfo_Family2382000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    // Everything below writes over the profile, so this call comes first, and the snapshot it
    // returns must outlive the steps that restore from it.
    const Before before = startFrom2170000(*this, modelCode, networkAlarmIn);
    setAccess2382000(*this, before);
    setCounts2382000(*this, networkAlarmIn);
    // The profile's relay types are dropped by going back to the snapshot, and then this family's
    // own three are appended.
    hybridRelayCaps.relayTypes = before.hybridRelayCaps.relayTypes;
    append(hybridRelayCaps.relayTypes, {0, 4, 5});
    restoreUnset2382000(*this, before);
    setAdmin2382000(*this, before);
    remoteClipCopyCaps.includeTextIn = false;
    remoteSearchCaps.audioPlay = false;
    // OEM 3 qualifies with firmware type 4 and no other. The same result drives the recording flag
    // and the multi-stream search version, which keeps the two in step.
    const bool dual = oneOf(oem, {171, 200, 410}) || (oem == 3 && firmwareType == 4);
    remoteRecordCaps.supportDualRecording = dual;
    remoteSearchCaps.multiStreamSearchVersion = dual ? 1 : 0;
    setEvents2382000(*this, before, networkAlarmIn);
}

// ---- Families 3100000, 2383000 and 2384000 ----

namespace {

// Rows of the profile the channel-count families leave at the recorder's values.
void restoreUnsetChannelFamily(Q7ProductInfo_NVR& d, const Before& b) {
    // The callers run this straight after the profile and before their own rows, because several
    // rows reset here are filled again afterwards, among them the VNC encryption types and the
    // network event types.
    d.remoteAccessableCaps.vncEncryptionType = b.remoteAccessableCaps.vncEncryptionType;
    d.remoteAccessableCaps.supportIntercom = b.remoteAccessableCaps.supportIntercom;
    restoreTwoFactor(d, b);
    d.remoteAdminCaps.mandatoryRecoveryAuthTypes = b.remoteAdminCaps.mandatoryRecoveryAuthTypes;
    d.remoteAdminCaps.selfGuardCommandProtocolType = b.remoteAdminCaps.selfGuardCommandProtocolType;
    d.remoteClipCopyCaps.supportHashLog = b.remoteClipCopyCaps.supportHashLog;
    d.remoteClipCopyCaps.supportEncryptAlgorithms = b.remoteClipCopyCaps.supportEncryptAlgorithms;
    d.anprSupportCaps.anprVersion = b.anprSupportCaps.anprVersion;
    d.anprSupportCaps.anprCount = b.anprSupportCaps.anprCount;
    d.commonServerInfo.dvrCommonInfo = b.commonServerInfo.dvrCommonInfo;
    d.localBackupSupportCaps.supportTypes = b.localBackupSupportCaps.supportTypes;
    d.eventCaps.bestShotFrameTypes = b.eventCaps.bestShotFrameTypes;
    d.remoteRecordCaps.additionalSupportBankTypes = b.remoteRecordCaps.additionalSupportBankTypes;
    // Added on top of the restored list, so OEM 410 has bank type 11 whatever the profile held.
    if (d.oem == 410) add(d.remoteRecordCaps.additionalSupportBankTypes, {11});
    restoreNetworkEventTypes(d, b);
}

// Recording two streams and searching them are switched together; a recorder with one and not the
// other cannot be described through this helper.
void setDualRecording(Q7ProductInfo_NVR& d, bool on) {
    d.remoteRecordCaps.supportDualRecording = on;
    d.remoteSearchCaps.multiStreamSearchVersion = on ? 1 : 0;
}

// The events both lists of the channel-count families hold, and those of eventCaps only.
void addChannelFamilyEvents(Q7ProductInfo_NVR& d) {
    auto& events = d.eventCaps.events;
    // Each code here goes to the event list and the search list. Code 1 is in both, whereas 4 and
    // 101 below go to eventCaps alone.
    addBothEvents(d, {1, 2, 3, 100, 104, 201, 202, 205, 300, 100002, 100006, 200000, 200001, 200003, 200005, 200007,
                      300001, 300002, 300003, 300004, 300011, 400000, 400004, 400005});
    add(events, {4, 101, 105, 200, 206, 301});
    // The ranges overlap codes already added above, such as 100002 and 200000. Those codes are in
    // the search list because of the earlier call, not because of the ranges.
    addRange(events, 100000, 100007);
    addRange(events, 200000, 200005);
    add(events, {200008, 200013, 200014});
    addRange(events, 300000, 300007);
    add(events, {300024, 400001});
}

void setEvents3100000(Q7ProductInfo_NVR& d, const Before& b) {
    // The restore comes first, or it would remove the shared events added on the next line.
    restoreEvents(d, b);
    addChannelFamilyEvents(d);
    if (d.oem == 410) addBothEvents(d, {400002, 400003, 1000000, 1000001});
}

}  // namespace

Q7ProductInfo_Family3100000::Q7ProductInfo_Family3100000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, uint8_t channelCount)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    const Before before = startFrom2170000(*this, modelCode, false);
    const uint8_t n = channelCount;
    // Resets the network event type lists as well, so it must stay above the OEM-410 block that
    // adds to them.
    restoreUnsetChannelFamily(*this, before);
    remoteAccessableCaps.supportWatch = remoteAccessableCaps.supportVnc = false;
    remoteAccessCaps.watchCount = remoteAccessCaps.audioInCount = remoteAccessCaps.audioOutCount = 0;
    remoteAccessCaps.searchCount = 25;
    // Assigned in full, so no bit of the profile's mask remains, and set before setAllAuthorities
    // reads it.
    remoteAccessCaps.authorities = 0x907BFFF;
    setAllAuthorities(*this, before, {33, 35});
    // One number drives cameras, audio and alarms in both directions, with no text input. Model
    // 3100001 passes 100 and so gets 100 of each.
    setCounts(*this, n, n, n, n, n, 0);
    // The four local counts are zero and the network side carries all n, which agrees with the
    // totals on the line above. The switch port count stays at 2 whatever n is.
    setHybridCounts(*this, {0, 0, 0, 0, n, n, n, n, n, 2});
    if (oem == 410) {
        deviceCaps.networkDeviceInfo.alarmInCount = 32;
        add(eventCaps.networkEventSupportType, {3});
        add(eventCaps.externalInfoSupportType, {1});
    }
    auto& admin = remoteAdminCaps;
    admin.crmRemoteControlType = 0;
    admin.crmRemoteDiagnosisType = oneOf(oem, {2, 3, 4, 410}) ? 1 : 0;
    replace(admin.deviceControlTypes, {5, 6});
    admin.deviceControlVersion = 2;
    admin.instantRecordingType = oem == 410 ? 2 : 0;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.remoteUpgradeProtocolVersion = 2;
    admin.troubleshootDumpSupportType = 2;
    replace(admin.passwordReissueMethods, {98, 99});
    // The firmware lists of this line and the next differ in 33. Firmware type 33 keeps method 1
    // but takes complexity type 2, while 3 and 31 lose the method and also take type 2.
    if (!oneOf(firmwareType, {3, 31})) add(admin.passwordReissueMethods, {1});
    admin.passwordComplexityType = oneOf(firmwareType, {3, 31, 33}) ? 2 : 1;
    admin.regModePasswordResetType = oem == 410 ? 0 : 1;
    remoteClipCopyCaps.includeData = 1;
    remoteClipCopyCaps.includeTextIn = true;
    setDualRecording(*this, true);
    remoteSearchCaps.localAudioRecordVersion = remoteSearchCaps.overwriteProtectionVersion = 1;
    remoteSearchCaps.textIndexSearchVersion = remoteSearchCaps.vaMetadataSearchVersion = 0;
    // Starts again from the snapshot's events, so no earlier step of this constructor may add
    // events that should last.
    setEvents3100000(*this, before);
}

namespace {

// The rows families 2383000 and 2384000 share; vehicle is 2383000's version.
void applyVehicleRecorderCaps(Q7ProductInfo_NVR& d, const Before& b, uint8_t n, bool vehicle) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    // Must agree with Q7ProductInfo_Family2383000::hasVaSupport, which makes the same OEM test.
    const bool va = vehicle && oem == 410;
    // OEM 620 takes the OEM-410 rows of 2384000.
    const bool oem410 = vehicle ? oem == 410 : oneOf(oem, {410, 620});
    restoreUnsetChannelFamily(d, b);
    auto& users = d.remoteAccessCaps;
    // VNC needs family 2383000, OEM 410 and a firmware type other than 3 or 31. The encryption
    // type added below relies on restoreUnsetChannelFamily having reset the list already.
    const bool vnc = vehicle && oem == 410 && !oneOf(fw, {3, 31});
    d.remoteAccessableCaps.supportVnc = vnc;
    if (vnc) add(d.remoteAccessableCaps.vncEncryptionType, {0});
    if (vehicle) {
        // For OEM 410 with firmware type 0 the mask grows from 0x807FFFF to 0x80FFFFF and then
        // 0x90FFFFF; the later 0x400000 makes it 0x94FFFFF. With firmware type 3 there is no VNC
        // bit, and the final mask is 0x947FFFF.
        users.authorities = 0x807FFFF;
        if (vnc) users.authorities |= 0x80000;
        if (oneOf(oem, {2, 3, 4, 410})) users.authorities |= 0x1000000;
    } else {
        users.authorities = 0x907BFFF;
    }
    // Entry 34 goes with video analytics and is absent when va is false.
    if (va) setAllAuthorities(d, b, {33, 35, 34});
    else setAllAuthorities(d, b, {33, 35});
    // This bit is set after allAuthorities has been filled from the mask, so the next line adds it
    // to the list as well. Without that line the mask and the list would disagree.
    users.authorities |= 0x400000;
    add(users.allAuthorities, {0x400000});

    auto& admin = d.remoteAdminCaps;
    admin.beepControl = 0;
    admin.crmRemoteControlType = 0;
    // Partial setup and its version change together: off with 0 for 2383000, on with 1 for
    // 2384000.
    admin.partialSetup = !vehicle;
    admin.partialSetupVersion = vehicle ? 0 : 1;
    admin.remoteUpgradeProtocolVersion = 0;
    // OEM 620 counts here for 2384000 alone, in line with the oem410 flag above.
    const bool diagnosis = oneOf(oem, {2, 3, 4, 410}) || (!vehicle && oem == 620);
    admin.crmRemoteDiagnosisType = diagnosis ? 1 : 0;
    admin.instantRecordingType = oem410 ? 2 : 0;
    replace(admin.deviceControlTypes, {5, 6});
    admin.deviceControlVersion = 2;
    admin.troubleshootDumpSupportType = 2;
    admin.passwordComplexityType = 1;
    replace(admin.passwordReissueMethods, {98});
    if (!oneOf(fw, {3, 31})) add(admin.passwordReissueMethods, {1});
    admin.regModePasswordResetType = oem410 ? 0 : 1;
    // These two go back to the snapshot here and not in restoreUnsetChannelFamily, because family
    // 3100000 calls that function too and does not restore them.
    d.deviceCaps.alarmDeviceCount = b.deviceCaps.alarmDeviceCount;
    d.deviceCaps.numericSensorCount = b.deviceCaps.numericSensorCount;

    auto& clip = d.remoteClipCopyCaps;
    clip.includeData = va ? 11 : 3;
    clip.includeTextIn = true;
    // Family 2384000 records two streams for every OEM, family 2383000 for OEM 410 alone.
    setDualRecording(d, vehicle ? oem == 410 : true);
    auto& search = d.remoteSearchCaps;
    search.localAudioRecordVersion = search.overwriteProtectionVersion = 1;
    search.textIndexSearchVersion = 0;
    if (va) {
        // One analytics channel per camera channel, so a 16-channel model gets 16.
        d.deviceCaps.vaCount = n;
        search.vaMetadataSearchVersion = 1;
    } else {
        search.vaMetadataSearchVersion = b.remoteSearchCaps.vaMetadataSearchVersion;
    }
    if (vehicle) {
        d.vehicleSupportCaps.version = 1;
        add(d.vehicleSupportCaps.supportDataTypes, {0, 1, 2, 3, 4});
    }
    if (oem == 410) {
        // For 2383000 the network alarm inputs follow the size: 16 channels give 32 and 8 channels
        // give 16. For 2384000 the number is 32 regardless of n. The test is on OEM 410 itself, so
        // OEM 620 gets none of this block.
        d.deviceCaps.networkDeviceInfo.alarmInCount = vehicle ? 2 * n : 32;
        add(d.eventCaps.networkEventSupportType, {3});
        add(d.eventCaps.externalInfoSupportType, {1});
    }
    // The series constructors pass these same values, 2, 0, 0 and 0, to setHybridCounts
    // afterwards. A change to one of them has to be made in the series as well.
    d.hybridDeviceCaps.localAudioInCount = 2;
    d.hybridDeviceCaps.localAudioOutCount = 0;
    d.hybridDeviceCaps.networkAlarmInCount = d.hybridDeviceCaps.networkAlarmOutCount = 0;

    // Dropping the profile's events comes before every addition below; the shared list follows,
    // then the rows that depend on analytics and OEM.
    restoreEvents(d, b);
    addChannelFamilyEvents(d);
    addBothEvents(d, {300025, 300026, 1100000100});
    add(d.eventCaps.events, {1100000101});
    if (va)
        addBothEvents(d, {102, 103, 400, 401, 800008, 800009, 800010, 800011, 800013, 800014, 800016, 800017, 800025,
                          800026, 800029, 800030, 800032, 800033, 800035, 800036, 800053, 800054, 800061, 800062});
    if (oem == 410) addBothEvents(d, {400002, 400003, 1000000, 1000001});
}

}  // namespace

Q7ProductInfo_Family2383000::Q7ProductInfo_Family2383000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, uint8_t channelCount)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    // The alarm flag is always false here; the network alarm inputs of OEM 410 come from
    // applyVehicleRecorderCaps instead.
    const Before before = startFrom2170000(*this, modelCode, false);
    applyVehicleRecorderCaps(*this, before, channelCount, true);
}

// Repeats the test behind va in applyVehicleRecorderCaps. If one is changed alone, the reported
// support and the analytics counts and events no longer match.
bool Q7ProductInfo_Family2383000::hasVaSupport() const { return oem == 410; }

// Series 1: n cameras, n + 2 audio inputs, 16 alarm inputs, 4 alarm outputs, n + 2 switch ports.
Q7ProductInfo_Family2383000Series1::Q7ProductInfo_Family2383000Series1(uint32_t modelCode, uint32_t oem,
                                                                       uint16_t firmwareType, const Q7String& name,
                                                                       uint8_t channelCount)
    : Q7ProductInfo_Family2383000(modelCode, oem, firmwareType, name, channelCount) {
    const uint8_t n = channelCount;
    // The totals are the local and network counts of the next line added up: for n = 16, two local
    // and 16 network audio inputs give 18, and the 16 alarm inputs are all local.
    setCounts(*this, n, n + 2, n, 16, 4, n);
    // The sum n + 2 is an int, and a braced list rejects narrowing a non-constant int to a byte,
    // hence the cast. For n = 8 it gives 10 switch ports.
    setHybridCounts(*this, {16, 4, 2, 0, n, 0, 0, n, n, static_cast<uint8_t>(n + 2)});
}

// Series 2: as series 1 with 8 alarm inputs, 2 alarm outputs and 2 switch ports.
Q7ProductInfo_Family2383000Series2::Q7ProductInfo_Family2383000Series2(uint32_t modelCode, uint32_t oem,
                                                                       uint16_t firmwareType, const Q7String& name,
                                                                       uint8_t channelCount)
    : Q7ProductInfo_Family2383000(modelCode, oem, firmwareType, name, channelCount) {
    const uint8_t n = channelCount;
    setCounts(*this, n, n + 2, n, 8, 2, n);
    // The last value is fixed at 2 and does not grow with n, so the 16-channel and 8-channel
    // models of this series have the same number of switch ports.
    setHybridCounts(*this, {8, 2, 2, 0, n, 0, 0, n, n, 2});
}

Q7ProductInfo_Family2384000::Q7ProductInfo_Family2384000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, uint8_t channelCount)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    const Before before = startFrom2170000(*this, modelCode, false);
    applyVehicleRecorderCaps(*this, before, channelCount, false);
}

// n cameras, n + 2 audio inputs, one alarm input and output, 13 switch ports.
Q7ProductInfo_Family2384000Series1::Q7ProductInfo_Family2384000Series1(uint32_t modelCode, uint32_t oem,
                                                                       uint16_t firmwareType, const Q7String& name,
                                                                       uint8_t channelCount)
    : Q7ProductInfo_Family2384000(modelCode, oem, firmwareType, name, channelCount) {
    const uint8_t n = channelCount;
    // For n = 16 this gives 18 audio inputs, made of the 2 local and 16 network inputs set on the
    // next line.
    setCounts(*this, n, n + 2, n, 1, 1, n);
    setHybridCounts(*this, {1, 1, 2, 0, n, 0, 0, n, n, 13});
}

}  // namespace Morv

// Models whose family or series takes a channel count after the name.
#define Q7_NVR_CHANNEL_MODEL(Name, Code, Series, Channels)                                           \
    Q7_MODEL_CLASS_(Name, Code, Series, (uint32_t oem, uint16_t firmwareType, const Q7String& name)) \
    Morv::Name::Name(uint32_t oem, uint16_t firmwareType, const Q7String& name)                      \
        : Q7ClonesAs<Name, Series>(Code, oem, firmwareType, name, Channels)

// ---- Models ----

namespace Morv::catalogue {
namespace {
// The models of 2382000: cameras (and network cameras and switch ports), admin, watch, search users.
void setModel2382000(Q7ProductInfo_NVR& d, uint8_t cameras, uint8_t admins, uint8_t watchers, uint8_t searchers) {
    // Runs in the model's constructor body, after the family constructor has zeroed the other
    // counts, so these values are final. One number fills all three fields.
    d.deviceCaps.cameraCount = d.hybridDeviceCaps.networkCameraCount = d.hybridDeviceCaps.switchPortCount = cameras;
    d.remoteAccessCaps.adminCount = admins;
    d.remoteAccessCaps.watchCount = watchers;
    d.remoteAccessCaps.searchCount = searchers;
}
}  // namespace
}  // namespace Morv::catalogue

Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2382001, 2382001, Q7ProductInfo_Family2382000) {
    // Four cameras, four network cameras and four switch ports, with one administrator, three
    // watching users and one searching user.
    catalogue::setModel2382000(*this, 4, 1, 3, 1);
}
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2382002, 2382002, Q7ProductInfo_Family2382000) {
    catalogue::setModel2382000(*this, 8, 2, 6, 2);
}
// The channel count is passed down to the family constructor, which multiplies nothing and uses
// 100 directly for cameras, audio and alarms.
Q7_NVR_CHANNEL_MODEL(Q7ProductInfo_Model3100001, 3100001, Q7ProductInfo_Family3100000Series1, 100) {}
Q7_NVR_CHANNEL_MODEL(Q7ProductInfo_Model2383001, 2383001, Q7ProductInfo_Family2383000Series1, 16) {}
Q7_NVR_CHANNEL_MODEL(Q7ProductInfo_Model2383002, 2383002, Q7ProductInfo_Family2383000Series1, 8) {}
// Has the same 16 channels as model 2383001 but belongs to series 2, so it has 2 switch ports
// where that model has 18, and 8 alarm inputs where that model has 16.
Q7_NVR_CHANNEL_MODEL(Q7ProductInfo_Model2383003, 2383003, Q7ProductInfo_Family2383000Series2, 16) {}
Q7_NVR_CHANNEL_MODEL(Q7ProductInfo_Model2383004, 2383004, Q7ProductInfo_Family2383000Series2, 8) {}
Q7_NVR_CHANNEL_MODEL(Q7ProductInfo_Model2384001, 2384001, Q7ProductInfo_Family2384000Series1, 16) {}

#undef Q7_NVR_CHANNEL_MODEL

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Entries are kept in rising order of model code, whatever their family, so a new model goes in by
// its code and not at the end. The two models of 2382000 use the form with a flag because their
// family constructor takes networkAlarmIn.
constexpr std::array recorders = {
    oemFwNameFlag<Q7ProductInfo_Model2382001>(video, 2382001, true),
    oemFwNameFlag<Q7ProductInfo_Model2382002>(video, 2382002, true),
    oemFwName<Q7ProductInfo_Model2383001>(video, 2383001),
    oemFwName<Q7ProductInfo_Model2383002>(video, 2383002),
    oemFwName<Q7ProductInfo_Model2383003>(video, 2383003),
    oemFwName<Q7ProductInfo_Model2383004>(video, 2383004),
    oemFwName<Q7ProductInfo_Model2384001>(video, 2384001),
    oemFwName<Q7ProductInfo_Model3100001>(video, 3100001),
};
// An entry out of order or with a repeated code stops the build here instead of misleading a
// lookup at run time.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span points at the constant array above, which has static storage, so callers may keep it
// for the life of the program.
std::span<const Entry> family2382000Entries() { return recorders; }

}  // namespace Morv::catalogue
