// Network-recorder families 2170000, 2171000, 2380000 and 2381000, their series and models.
#include "Q7ProductInfo/catalogue/recorders/Family2170000.h"

#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

using Ref = Reference2170000;

// oem 171 or 520, or oem 410 with firmware types 17, 22 or 23.
bool anprCondition(uint32_t oem, uint16_t fw) { return oneOf(oem, {171, 520}) || (oem == 410 && oneOf(fw, {17, 22, 23})); }

// Firmware that withholds text, audio and some events: oem 200 but firmware type 4, oem 3 with 31.
bool limitedFirmware(uint32_t oem, uint16_t fw) { return (oem == 200 && fw != 4) || (oem == 3 && fw == 31); }

// The network alarm-input OEMs; 2381000 adds 220.
bool networkAlarmOem(uint32_t oem, Ref r) {
    // OEM 220 counts only for the two 2381000 references, so the same OEM gets no network alarm
    // caps on 2170000, 2171000 or 2380000.
    return oneOf(oem, {171, 200, 410}) || ((r == Ref::F2381000 || r == Ref::Vehicle2381000) && oem == 220);
}

// Leaves remoteSearchCaps.events untouched, so codes added this way are listed as events without
// being offered in the search list. Moving a code between this helper and addBothEvents changes
// what can be searched for.
void addEventsOnly(Q7ProductInfo_NVR& d, std::initializer_list<int32_t> events) { add(d.eventCaps.events, events); }

// The event table of the shared profile (series 3 and 4 of 2381000 have lists of their own).
void addReferenceEvents(Q7ProductInfo_NVR& d, Ref r, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    const bool f2380 = r == Ref::F2380000;
    const bool f2381 = r == Ref::F2381000;
    // This runs while the family constructor is still active, so an override in a series or model
    // class could not take part in the answer.
    const bool va = d.hasVaSupport();
    addBothEvents(d, {1, 2, 3, 100, 201, 202, 100002, 200000, 200001, 200003, 200005, 200007, 300001, 300002, 300003,
                      300004, 300011, 400000});
    // 2381000 adds these with its extra-events flag.
    if (!f2380 && !f2381) addBothEvents(d, {200009, 200010, 200011, 200012});
    addEventsOnly(d, {4, 101, 200, 100000, 100001, 100003, 200002, 200004, 200008, 200013, 300000, 300005, 300006,
                      300007, 300024, 400001});
    // OEM 640 loses this group on 2171000 alone; on the other references it gets all four codes.
    // Only 100006 also goes through addBothEvents.
    if (!oneOf(oem, {2, 3, 4, 110, 180, 300, 520, 560, 590}) && !(r == Ref::F2171000 && oem == 640)) {
        addBothEvents(d, {100006});
        addEventsOnly(d, {100004, 100005, 100007});
    }
    // OEM 200 with firmware type 4 passes this test, and so does OEM 3 with any type but 31. The
    // inner test takes only 300 and 301 away from 2381000 on OEM 410 with type 30, which keeps
    // 104, 105, 205 and 206.
    if (!limitedFirmware(oem, fw)) {
        addBothEvents(d, {104, 205});
        addEventsOnly(d, {105, 206});
        if (!(f2381 && oem == 410 && fw == 30)) {
            addBothEvents(d, {300});
            addEventsOnly(d, {301});
        }
    }
    // The two branches differ for OEM 3 with firmware type 31: 2380000 keeps the audio events, the
    // other references lose them. OEM 520 loses them on 2380000 and 2381000 but keeps them on
    // 2170000 and 2171000.
    const bool audioEvents = f2380 ? !(oem == 520 || (oem == 200 && fw != 4))
                                   : !limitedFirmware(oem, fw) && !(f2381 && oem == 520);
    if (audioEvents) addBothEvents(d, {500000, 500001});
    // OEM 200 is left out here for every firmware type, including type 4, which limitedFirmware
    // would let through.
    if (f2380 && !oneOf(oem, {200, 520}) && !(oem == 3 && fw == 31)) {
        addBothEvents(d, {700});
        addEventsOnly(d, {701});
    }
    if (!f2380) {
        // The same OEM and firmware test switches on supportIntercom and adds device control type
        // 14 in applyReferenceCaps2170000, so a change here belongs in those two places as well.
        if (oneOf(oem, {2, 4, 180, 300, 410, 600}) || (oem == 3 && fw != 31)) {
            addBothEvents(d, {207, 208});
            for (int32_t code = 1100000; code <= 1100006; ++code) addBothEvents(d, {code});
        }
        // OEM 171 gets these six codes even without analytics support; the longer list below needs
        // the support itself.
        if (va || oem == 171) addBothEvents(d, {102, 103, 800013, 800014, 800016, 800017});
        if (va)
            addBothEvents(d, {400, 401, 800008, 800009, 800010, 800011, 800022, 800023, 800025, 800026, 800029,
                              800030, 800032, 800033, 800035, 800036, 800037, 800038, 800041, 800042, 800053, 800054,
                              800061, 800062});
        if ((oem == 3 && fw != 31) || (oem == 410 && oneOf(fw, {1, 17}))) addBothEvents(d, {800039, 800040});
        if (anprCondition(oem, fw)) addBothEvents(d, {810001, 810002});
        // Narrower than anprCondition: OEM 171 and 520 get 810001 and 810002 above but not these
        // two.
        if (oem == 410 && oneOf(fw, {17, 22, 23})) addBothEvents(d, {900001, 900002});
    }
    if (oneOf(oem, {171, 410})) addBothEvents(d, {400002, 400003});
    if (oem != 520) addBothEvents(d, {400004, 400005});
    if (oem == 410 && fw == 13) addBothEvents(d, {303, 304, 300023});
    if (oem == 410 && fw == 20) addBothEvents(d, {1260000000, 1260000001});
    if (oem == 200 && fw == 4) addBothEvents(d, {1210000000, 1210000001, 1210000002, 1210000003});
    // These go to the search list only. 2380000 skips the analytics block above, so its event list
    // gets none of these codes from this function.
    if (f2380 && oem == 410 && oneOf(fw, {17, 22, 23}))
        add(d.remoteSearchCaps.events, {800025, 800026, 800027, 800028, 800029, 800030, 800032, 800033});
    // Both gates must hold: the caller's flag and an OEM that networkAlarmOem accepts for this
    // reference.
    if (networkAlarmIn && networkAlarmOem(oem, r)) addBothEvents(d, {1000000, 1000001});
}

// The event lists of series 3 and 4 of 2381000.
void addVehicleEvents2381000(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    auto& events = d.eventCaps.events;
    auto& search = d.remoteSearchCaps.events;
    // The two lists are written out separately because they differ: 4, 101, 105, 200, 206 and 301,
    // for example, are events but are missing from the search codes below.
    add(events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 205, 206, 300, 301});
    addRange(events, 100000, 100007);
    addRange(events, 200000, 200005);
    add(events, {200007, 200008, 200013, 200014});
    addRange(events, 300000, 300007);
    add(events, {300025, 300026, 400000, 400001, 400004, 400005, 1100000100, 1100000101});
    add(search, {1, 2, 3, 100, 104, 201, 202, 205, 300, 100002, 100006, 200000, 200001, 200003, 200005, 200007});
    addRange(search, 300001, 300004);
    // 1100000101 is deliberately absent from the search codes, in line with the family
    // constructor, which also adds it to the event list only.
    add(search, {300025, 300026, 400000, 400004, 400005, 1100000100});
    // OEM 220 goes without both codes; for the others 300024 is an event only, while 300011 can be
    // searched for too.
    if (oem != 220) {
        add(events, {300011, 300024});
        add(search, {300011});
    }
    if (oem == 410) addBothEvents(d, {400002, 400003});
    // The test is spelled out instead of using limitedFirmware: OEM 3 with firmware type 31 keeps
    // the audio events on these series, and OEM 220 loses them.
    if (!oneOf(oem, {220, 520}) && !(oem == 200 && fw != 4)) addBothEvents(d, {500000, 500001});
    if (networkAlarmIn && networkAlarmOem(oem, Ref::Vehicle2381000)) addBothEvents(d, {1000000, 1000001});
}

}  // namespace

// Fills the caps from the OEM, the firmware type and the reference, which picks between rules that
// differ by family. It must run after setCommonNetworkRecorderCaps, since it clears or replaces
// some lists and only adds to others, and before the series and model steps, which overwrite some
// of its results.
void catalogue::applyReferenceCaps2170000(Q7ProductInfo_NVR& d, Reference2170000 r, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    const bool f2380 = r == Ref::F2380000;
    // Here the flag covers series 3 and 4 too, while the flag of the same name in
    // addReferenceEvents means F2381000 alone.
    const bool f2381 = r == Ref::F2381000 || r == Ref::Vehicle2381000;
    const bool vehicle = r == Ref::Vehicle2381000;
    // Series 3 and 4 of 2381000 take none of the video-analytics rows.
    const bool va = !vehicle && d.hasVaSupport();
    const bool oem220 = f2381 && oem == 220;
    // Firmware without VNC, two-factor login and password reissue method 1, with complex passwords.
    const bool secureFw = f2380 ? oneOf(fw, {3, 31}) : oneOf(fw, {3, 31, 33});
    // Firmware with the clip hash log; 2381000's firmware type 30 joins the list here alone.
    const bool hashFw = f2380 ? oneOf(fw, {3, 31}) : oneOf(fw, {3, 31, 33}) || (f2381 && fw == 30);
    // The lists share 1, 5, 6, 7, 8, 9, 12 and 35. Type 20 belongs to 2380000 only, type 27 to the
    // other families, and type 30 to 2381000.
    const bool recoveryFw = f2380 ? oneOf(fw, {1, 5, 6, 7, 8, 9, 12, 20, 35})
                                  : oneOf(fw, {1, 5, 6, 7, 8, 9, 12, 27, 35}) || (f2381 && fw == 30);
    // OEM 171 and 200 qualify with any firmware type; OEM 410 needs one from the list above.
    const bool recoveryOem = oneOf(oem, {171, 200}) || (oem == 410 && recoveryFw);
    // oem 200 but firmware type 4, oem 3 with 31, and for 2381000 firmware type 30.
    const bool withoutText = limitedFirmware(oem, fw) || (f2381 && fw == 30);

    auto& access = d.remoteAccessableCaps;
    access.supportWatch = access.supportPelvane = access.supportRtsp = true;
    // Firmware type matters for OEM 410 only. With type 33, OEM 410 keeps VNC on 2380000, whose
    // list is 3 and 31, and loses it on the other families.
    access.supportVnc = oneOf(oem, {171, 180, 200, 300, 600}) || oem220 || (oem == 410 && !secureFw);
    if (access.supportVnc) add(access.vncEncryptionType, {0});
    if (!f2380 && (oneOf(oem, {2, 4, 180, 300, 410, 600}) || (oem == 3 && fw != 31))) access.supportIntercom = 1;
    // Cleared first so that codecs left by the common settings do not stay in front of or beside
    // the list of this family.
    d.audioCodecInfo.codecs.clear();
    if (f2380) addAudioCodecs(d.audioCodecInfo, {4, 1, 5, 6});
    else addAudioCodecs(d.audioCodecInfo, {4, 1, 5, 6, 15, 16, 17, 18});
    append(d.hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5, 6});
    d.hybridDeviceCaps.localAudioInCount = f2380 ? 0 : 1;
    d.hybridDeviceCaps.localAudioOutCount = 1;

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 6;
    users.searchCount = 2;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // The starting mask has bits 0 to 18 and bit 27 set. The lines below only switch further bits
    // on.
    users.authorities = 0x807FFFF;
    // Bit 19 has exactly the condition of supportVnc above, so the two must change together.
    if (oneOf(oem, {171, 180, 200, 300, 600}) || oem220 || (oem == 410 && !secureFw)) users.authorities |= 0x80000;
    // The same condition is repeated below for crmRemoteDiagnosisType, so bit 24 and that type go
    // together. OEM 3 shows the family difference: 2380000 needs firmware type 31, the others
    // accept any type.
    const bool bit24 = f2380 ? oneOf(oem, {171, 180, 200, 300, 410, 600}) || (oem == 3 && fw == 31)
                             : oneOf(oem, {2, 3, 4, 171, 180, 200, 300, 410, 600}) || oem220;
    if (bit24) users.authorities |= 0x1000000;
    if (!vehicle && (oneOf(oem, {2, 3, 4, 171, 180, 300, 410, 560, 600}) || (r == Ref::F2171000 && oem == 640)))
        users.authorities |= 0x2000000;
    // On 2380000 the firmware type plays no part; on the other families types 3, 31 and 33 turn
    // two-factor login off for these OEMs. Series 3 and 4 of 2381000 are excluded by the next
    // test.
    const bool twoFactor = oneOf(oem, {171, 300, 410, 600}) && (f2380 || !secureFw);
    if (!vehicle && twoFactor) {
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
    }
    if (va) add(users.allAuthorities, {34});
    if (!f2380 && oem == 410 && oneOf(fw, {17, 22, 23})) add(users.allAuthorities, {36});
    add(users.allAuthorities, {33});
    // OEM 520 loses value 35 on 2380000 and 2381000 but keeps it on 2170000 and 2171000.
    if (!(oem == 200 && fw != 4) && !((f2380 || f2381) && oem == 520)) add(users.allAuthorities, {35});
    // Has to follow the last change to the mask in this function. The 2381000 constructor sets one
    // more bit later and therefore adds its value to allAuthorities by hand.
    users.setAllAuthoritiesFromMask();

    d.remoteAudioCaps.extraChannelType = 4;
    auto& admin = d.remoteAdminCaps;
    admin.beepControl = 1;
    admin.partialSetup = oem == 200;
    admin.partialSetupVersion = oem == 200 ? 2 : 0;
    const bool crmFw = f2380 ? oneOf(fw, {0, 1, 17, 22, 35}) : oneOf(fw, {0, 1, 17, 22, 27, 35});
    // OEM 200 gets 2 with any firmware type, OEM 410 gets 1 with a listed type only, and all else
    // gets 0. With type 27, OEM 410 gets 1 on 2170000 but 0 on 2380000.
    admin.crmRemoteControlType = oem == 200 ? 2 : (oem == 410 && crmFw) ? 1 : 0;
    const bool diagnosis = f2380 ? oneOf(oem, {171, 180, 200, 300, 410, 600}) || (oem == 3 && fw == 31)
                                 : oneOf(oem, {2, 3, 4, 171, 180, 200, 300, 410, 600}) || oem220;
    admin.crmRemoteDiagnosisType = diagnosis ? 1 : 0;
    admin.deviceControlTypes.clear();
    // Control types 5 and 6 come with version 2. The OEMs that can get 14 or 11 further down all
    // pass this test, so those types are not paired with version 0.
    if (!oneOf(oem, {200, 520}) && !(oem == 3 && fw == 31)) {
        add(admin.deviceControlTypes, {5, 6});
        admin.deviceControlVersion = 2;
    } else {
        admin.deviceControlVersion = 0;
    }
    if (!f2380 && (oneOf(oem, {2, 4, 180, 300, 410, 600}) || (oem == 3 && fw != 31)))
        add(admin.deviceControlTypes, {14});
    // Control type 11 and the protocol type on the next line share one condition and belong
    // together.
    if (oem == 410 && fw == 20) add(admin.deviceControlTypes, {11});
    if (oem == 410 && fw == 20) admin.selfGuardCommandProtocolType = 1;
    admin.instantRecordingType = oneOf(oem, {171, 410}) ? 2 : 0;
    // Series 3 and 4 of 2381000 do not keep this value: their family constructor sets it back to 0
    // after this function returns.
    admin.remoteUpgradeProtocolVersion = oneOf(oem, {171, 410}) ? 2 : oem == 200 ? 1 : 0;
    admin.troubleshootDumpSupportType = oem == 520 ? 1 : 2;
    admin.siProtocolSupportTypes.clear();
    if (oem == 410 && fw == 1004) add(admin.siProtocolSupportTypes, {1});
    // The list restarts from 98 and grows by rule. OEM 200 with firmware type 4 ends with 98, 1, 0
    // and 99; OEM 410 with type 3 keeps 98 alone, since type 3 is in the secure list and not in
    // the recovery list.
    replace(admin.passwordReissueMethods, {98});
    if (!secureFw) add(admin.passwordReissueMethods, {1});
    if (recoveryOem) add(admin.passwordReissueMethods, {0});
    if (oem == 200) add(admin.passwordReissueMethods, {99});
    if (recoveryOem) add(admin.mandatoryRecoveryAuthTypes, {0});
    if (oem == 200) add(admin.mandatoryRecoveryAuthTypes, {1});
    // The order of the branches matters for OEM 410, which is in both tests. With firmware type 9
    // it stops here and gets 2; with type 17 it falls to the next branch and gets 0. OEMs in
    // neither test get 1.
    if (oneOf(oem, {171, 520}) || (oem == 410 && recoveryFw)) admin.regModePasswordResetType = 2;
    else if (oneOf(oem, {180, 200, 300, 410})) admin.regModePasswordResetType = 0;
    else admin.regModePasswordResetType = 1;
    // The firmware test comes first, so OEM 180 or 600 gets 2 rather than 0 with a secure firmware
    // type.
    admin.passwordComplexityType = secureFw ? 2 : oneOf(oem, {180, 600}) ? 0 : 1;

    auto& search = d.remoteSearchCaps;
    search.audioPlay = true;
    if (va) search.vaMetadataSearchVersion = 1;
    d.remoteWatchCaps.remoteAudioCommandVersion = 1;

    auto& clip = d.remoteClipCopyCaps;
    // The value is a set of bits: 3 is bits 0 and 1, and 9 is bits 0 and 3. A 2170000 model with
    // analytics and the ANPR condition gets 9 | 4 = 13.
    if (vehicle) {
        clip.includeData = 3;
    } else {
        clip.includeData = va ? 9 : 1;
        if (!f2380 && anprCondition(oem, fw)) clip.includeData |= 0x4;
    }
    // Clears bit 0 alone and must come after the assignments above, which write the whole value: 9
    // becomes 8, and the 3 of series 3 and 4 becomes 2.
    if (withoutText) clip.includeData &= ~0x1u;
    clip.includeTextIn = !withoutText;
    if (hashFw) {
        clip.supportHashLog = true;
        // The cast is needed because the choice depends on a run-time flag, and a braced list does
        // not accept an int narrowed to uint8_t unless it is a constant.
        add(clip.supportEncryptAlgorithms, {static_cast<uint8_t>(f2380 ? 2 : 4)});
    }
    if (oneOf(oem, {171, 180, 300, 410})) add(d.remoteRecordCaps.additionalSupportBankTypes, {11});
    if (!f2380 && !vehicle && anprCondition(oem, fw)) d.anprSupportCaps.anprVersion = 1;
    if (!f2381) d.localBackupSupportCaps.supportTypes = {1};
    if (va) add(d.eventCaps.bestShotFrameTypes, {127});
    // The same gate as for events 1000000 and 1000001, so the network event types and their event
    // codes appear together.
    if (networkAlarmIn && networkAlarmOem(oem, r)) {
        add(d.eventCaps.networkEventSupportType, {3});
        add(d.eventCaps.externalInfoSupportType, {1});
    }
    if (networkAlarmIn && oem == 410 && fw == 20) add(d.commonServerInfo.dvrCommonInfo, {1});
    // OEM 410 has dual recording with any firmware type but 27. This is a default: 2170000 models
    // with more than 16 channels switch it off later, and the 2171000 model rule writes both
    // fields again.
    const bool dual = oneOf(oem, {2, 3, 4, 171, 180, 200, 300, 600}) || oem220 || (oem == 410 && fw != 27);
    d.remoteRecordCaps.supportDualRecording = dual;
    search.multiStreamSearchVersion = dual ? 1 : 0;
    // The two event builders exclude each other, so a code wanted on every series has to be added
    // to both.
    if (vehicle) addVehicleEvents2381000(d, networkAlarmIn);
    else addReferenceEvents(d, r, networkAlarmIn);
}

namespace {

// The family step of the four families: the recorder, the model code, the common settings.
void startNetworkRecorder(Q7ProductInfo_NVR& d, uint32_t modelCode) {
    // The base constructor was given the family code; the model code is appended behind whatever
    // it put into this list.
    d.modelLine.push_back(modelCode);
    setCommonNetworkRecorderCaps(d);
}

}  // namespace

Q7ProductInfo_Family2170000::Q7ProductInfo_Family2170000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    // The order is fixed: the base constructor supplies oem and firmwareType, the common settings
    // come next, and the reference rules then refine them.
    startNetworkRecorder(*this, modelCode);
    applyReferenceCaps2170000(*this, Ref::F2170000, networkAlarmIn);
}

// Depends on the OEM and firmware type alone, so the family step and the series constructor get
// the same answer.
bool Q7ProductInfo_Family2170000::hasVaSupport() const { return nvrVaSupport(oem, firmwareType); }

Q7ProductInfo_Family2170000Series1::Q7ProductInfo_Family2170000Series1(uint32_t modelCode, uint32_t oem,
                                                                       uint16_t firmwareType, const Q7String& name,
                                                                       uint8_t channelCount, bool networkAlarmIn)
    : Q7ProductInfo_Family2170000(modelCode, oem, firmwareType, name, networkAlarmIn) {
    // The series step derives its counts from the channel count and runs after the family step, so
    // its assignments win. The model classes of this family add nothing in their own bodies.
    const uint8_t n = channelCount;
    // Per-channel features stop at 16: 32 channels give 16, 8 channels give 8.
    const uint8_t m = std::min<uint8_t>(n, 16);
    // With 16 channels the arguments are 16, 17, 17, 20, 17 and 16. The added 4 and 1 match the
    // local alarm inputs and outputs that start the hybrid counts below.
    setCounts(*this, n, n + 1, n + 1, n + 4, n + 1, m);
    if (hasVaSupport()) deviceCaps.vaCount = n;
    if (oem == 410) {
        if (oneOf(firmwareType, {17, 22, 23})) {
            anprSupportCaps.anprCount = m;
            // One per four channels with a ceiling of 4: 8 channels give 2, 16 give 4, and 32
            // would give 8 but are held at 4.
            deviceCaps.alarmDeviceCount = std::min(n / 4, 4);
        }
    } else {
        if (oneOf(oem, {520, 171})) anprSupportCaps.anprCount = m;
        // Comes after setCounts so that the zero stands. limitedFirmware does not hold for OEM
        // 410, which is why that branch has no such line.
        if (limitedFirmware(oem, firmwareType)) deviceCaps.textInCount = 0;
    }
    setHybridCounts(*this, {4, 1, 1, 1, n, n, n, n, n, m});
    if (networkAlarmIn && oneOf(oem, {410, 200, 171})) {
        // Two per channel, at most 32: 8 channels give 16, while 16 and 32 channels both give 32.
        deviceCaps.networkDeviceInfo.alarmInCount = std::min(2 * n, 32);
        if (oem == 410 && firmwareType == 20) {
            // Here 32 is a floor, not a ceiling: 8 and 16 channels give 32, and 32 channels give
            // 64.
            deviceCaps.numericSensorCount = std::max(2 * n, 32);
            add(commonServerInfo.dvrCommonInfo, {1});
        }
    }
    // Takes back the OEM-based default of the family step. In this family only the 32-channel
    // models are affected, and both fields must be reset together.
    if (n > 16) {
        remoteRecordCaps.supportDualRecording = false;
        remoteSearchCaps.multiStreamSearchVersion = 0;
    }
    addBothEvents(*this, {200009, 200010, 200011, 200012});
}

Q7ProductInfo_Family2171000::Q7ProductInfo_Family2171000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    startNetworkRecorder(*this, modelCode);
    applyReferenceCaps2170000(*this, Ref::F2171000, networkAlarmIn);
}

bool Q7ProductInfo_Family2171000::hasVaSupport() const { return nvrVaSupport(oem, firmwareType); }

Q7ProductInfo_Family2171000Series1::Q7ProductInfo_Family2171000Series1(uint32_t modelCode, uint32_t oem,
                                                                       uint16_t firmwareType, const Q7String& name,
                                                                       uint8_t channelCount, uint8_t localAlarmIn,
                                                                       uint8_t localAlarmOut, bool networkAlarmIn)
    : Q7ProductInfo_Family2171000(modelCode, oem, firmwareType, name, networkAlarmIn) {
    const uint8_t n = channelCount;
    // The local alarm counts come from the model here. A 64-channel model with 4 and 1 passes 64,
    // 65, 65, 68, 65 and 16.
    setCounts(*this, n, n + 1, n + 1, n + localAlarmIn, n + localAlarmOut, 16);
    if (hasVaSupport()) deviceCaps.vaCount = n;
    // 16 and 4 can be constants because the smallest model of this series has 16 channels; a
    // smaller one would need the limits that the 2170000 series computes.
    if (oem == 410 && oneOf(firmwareType, {17, 22, 23})) {
        anprSupportCaps.anprCount = 16;
        deviceCaps.alarmDeviceCount = 4;
    }
    if (oem != 410) {
        if (oneOf(oem, {520, 171})) anprSupportCaps.anprCount = 16;
        if (limitedFirmware(oem, firmwareType)) deviceCaps.textInCount = 0;
    }
    // The last value, the switch ports, is 5 for the whole series whatever the channel count.
    setHybridCounts(*this, {localAlarmIn, localAlarmOut, 1, 1, n, n, n, n, n, 5});
    addBothEvents(*this, {200009, 200010, 200011, 200012});
}

Q7ProductInfo_Family2380000::Q7ProductInfo_Family2380000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    // This step sets no channel counts; the model bodies supply them through setCounts2380000 and
    // finishModel2380000.
    startNetworkRecorder(*this, modelCode);
    applyReferenceCaps2170000(*this, Ref::F2380000, networkAlarmIn);
}

Q7ProductInfo_Family2381000::Q7ProductInfo_Family2381000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, uint8_t channelCount,
                                                         bool extraEvents, bool vehicle, bool networkAlarmIn)
    : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {
    startNetworkRecorder(*this, modelCode);
    // The reference is chosen by model code, while the block below follows the vehicle argument. A
    // new model for series 3 or 4 must therefore fall into the code ranges of isSeries3Or4Model
    // and also pass the argument.
    const bool series3Or4 = isSeries3Or4Model(modelCode);
    applyReferenceCaps2170000(*this, series3Or4 ? Ref::Vehicle2381000 : Ref::F2381000, networkAlarmIn);
    // Must follow the reference rules, which have just set this version from the OEM.
    if (series3Or4) remoteAdminCaps.remoteUpgradeProtocolVersion = 0;
    if (extraEvents) addBothEvents(*this, {200009, 200010, 200011, 200012});
    if (vehicle) {
        // The mask has already been expanded by setAllAuthoritiesFromMask, so bit 22 has to be
        // entered in the list separately on the next line.
        remoteAccessCaps.authorities |= 0x400000;
        add(remoteAccessCaps.allAuthorities, {0x400000});
        // This and the next line override the 4 and the 1 written by the reference rules.
        remoteAudioCaps.extraChannelType = 0;
        remoteAdminCaps.beepControl = 0;
        remoteSearchCaps.streamCount = 2;
        remoteSearchCaps.baseChannel = 16;
        remoteSearchCaps.overwriteProtectionVersion = 1;
        remoteSearchCaps.localAudioRecordVersion = 1;
        addBothEvents(*this, {300025, 300026, 1100000100});
        add(eventCaps.events, {1100000101});
        remoteClipCopyCaps.includeData |= 0x2;
        vehicleSupportCaps.version = 1;
        add(vehicleSupportCaps.supportDataTypes, {0, 1, 2});
    }
    // The second channel rule.
    const uint8_t n = channelCount;
    deviceCaps.cameraCount = n;
    const bool withoutText = limitedFirmware(oem, firmwareType) || (oem == 410 && firmwareType == 30);
    // The series test comes first, so series 3 and 4 keep one text input per channel with any
    // firmware type.
    deviceCaps.textInCount = (!series3Or4 && withoutText) ? 0 : n;
    if (!series3Or4 && hasVaSupport()) deviceCaps.vaCount = n;
    // Unlike 2170000 there is no ceiling, as the models here stop at 16 channels. Alarm devices
    // are set for OEM 410 only: 16 channels give 4, 8 give 2 and 4 give 1.
    if (!series3Or4 && anprCondition(oem, firmwareType)) {
        anprSupportCaps.anprCount = n;
        if (oem == 410) deviceCaps.alarmDeviceCount = n / 4;
    }
    if (networkAlarmIn && oneOf(oem, {171, 200, 220, 410})) {
        // Two per channel with a floor of 16: 4 and 8 channels give 16, and 16 channels give 32.
        deviceCaps.networkDeviceInfo.alarmInCount = std::max(2 * n, 16);
        addBothEvents(*this, {1000000, 1000001});
    }
    if (networkAlarmIn && oem == 410 && firmwareType == 20) {
        // Four per channel with a ceiling of 32: 4 channels give 16, 8 give 32, and 16 would give
        // 64 but are held at 32.
        deviceCaps.numericSensorCount = std::min(4 * n, 32);
        add(commonServerInfo.dvrCommonInfo, {1});
    }
}

bool Q7ProductInfo_Family2381000::hasVaSupport() const { return nvrVaSupport(oem, firmwareType); }

bool Q7ProductInfo_Family2381000::isSeries3Or4Model(uint32_t modelCode) {
    // Both ranges include their ends, so 2381005 and 2381010 are outside while 2381006 and 2381009
    // are inside.
    return (modelCode >= 2381006 && modelCode <= 2381009) || (modelCode >= 2381106 && modelCode <= 2381109);
}

namespace {

// The model rule of 2171000: network alarm inputs A, numeric sensors S, dual recording off or
// by OEM.
enum class Dual : uint8_t { Off, ByOem };
// Called from the model body, after the family and series steps, so its values are the final ones.
// The flag must be the one the model received, or the network alarm count here would disagree with
// the events added by the family step.
void applyModelRule2171000(Q7ProductInfo_NVR& d, bool networkAlarmIn, uint8_t alarmIns, uint8_t sensors, Dual dual,
                           bool sensorEvents) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    if (networkAlarmIn && oneOf(oem, {410, 200, 171})) {
        d.deviceCaps.networkDeviceInfo.alarmInCount = alarmIns;
        if (oem == 410 && fw == 20) {
            d.deviceCaps.numericSensorCount = sensors;
            add(d.commonServerInfo.dvrCommonInfo, {1});
        }
    }
    // Decides afresh instead of reading the family's default, so Dual::Off clears a value that the
    // OEM rule had switched on, and both fields below are written either way.
    const bool on = dual == Dual::ByOem && (oneOf(oem, {2, 3, 4, 171, 180, 200, 300, 600}) || (oem == 410 && fw != 27));
    d.remoteRecordCaps.supportDualRecording = on;
    d.remoteSearchCaps.multiStreamSearchVersion = on ? 1 : 0;
    if (sensorEvents) addBothEvents(d, {300019, 300020});
}

// 2380000 and 2381000: camera, audio in, audio out, alarm in, alarm out; hybrid counts.
void setCounts2380000(Q7ProductInfo_NVR& d, std::array<uint8_t, 5> c, const HybridCounts& hybrid) {
    // The array order is positional, so a swapped pair in a model compiles without complaint.
    // These five assignments leave textInCount alone; 2381000 has set it in the family step, and
    // 2380000 sets it in finishModel2380000.
    d.deviceCaps.cameraCount = c[0];
    d.deviceCaps.audioInCount = c[1];
    d.deviceCaps.audioOutCount = c[2];
    d.deviceCaps.alarmInCount = c[3];
    d.deviceCaps.alarmOutCount = c[4];
    setHybridCounts(d, hybrid);
}

// The network-alarm and text-input rows of the 2380000 models.
void finishModel2380000(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    d.localBackupSupportCaps.supportTypes = {1};
    // Both models of 2380000 get 16 regardless of channels. OEM 220 is absent, as in
    // networkAlarmOem for this family.
    if (networkAlarmIn && oneOf(d.oem, {171, 200, 410})) d.deviceCaps.networkDeviceInfo.alarmInCount = 16;
    if (networkAlarmIn && d.oem == 410 && d.firmwareType == 20) {
        d.deviceCaps.numericSensorCount = 16;
        add(d.commonServerInfo.dvrCommonInfo, {1});
    }
    // Copies the camera count, so setCounts2380000 must have run first.
    d.deviceCaps.textInCount = limitedFirmware(d.oem, d.firmwareType) ? 0 : d.deviceCaps.cameraCount;
}

}  // namespace

}  // namespace Morv

// Models whose series takes counts between the name and the flag.
#define Q7_NVR_SERIES_MODEL(Name, Code, Series, ...)                                                         \
    Q7_MODEL_CLASS_(Name, Code, Series, (uint32_t oem, uint16_t firmwareType, const Q7String& name, bool flag)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,                  \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] bool flag)                      \
        : Q7ClonesAs<Name, Series>(Code, oem, firmwareType, name, __VA_ARGS__, flag)

// ---- Models ----

// n
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170001, 2170001, Q7ProductInfo_Family2170000Series1, 32) {}
// 16 channels is the largest size in this family that keeps the OEM's dual-recording setting.
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170002, 2170002, Q7ProductInfo_Family2170000Series1, 16) {}
// With 8 channels the series passes 8, 9, 9, 12, 9 and 8 as its counts.
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170003, 2170003, Q7ProductInfo_Family2170000Series1, 8) {}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170004, 2170004, Q7ProductInfo_Family2170000Series1, 32) {}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170005, 2170005, Q7ProductInfo_Family2170000Series1, 16) {}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170006, 2170006, Q7ProductInfo_Family2170000Series1, 8) {}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170101, 2170101, Q7ProductInfo_Family2170000Series1, 16) {}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2170102, 2170102, Q7ProductInfo_Family2170000Series1, 8) {}

// (n, a, b); A, S, D, events 300019 and 300020
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171001, 2171001, Q7ProductInfo_Family2171000Series1, 32, 16, 4) {
    // 32 channels, 32 network alarm inputs, 64 sensors. The alarm and sensor numbers take effect
    // only if the flag and the OEM allow them.
    applyModelRule2171000(*this, flag, 32, 64, Dual::Off, false);
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171002, 2171002, Q7ProductInfo_Family2171000Series1, 16, 16, 4) {
    applyModelRule2171000(*this, flag, 32, 32, Dual::ByOem, false);
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171003, 2171003, Q7ProductInfo_Family2171000Series1, 32, 16, 4) {
    // Differs from 2171001 only in adding events 300019 and 300020.
    applyModelRule2171000(*this, flag, 32, 64, Dual::Off, true);
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171101, 2171101, Q7ProductInfo_Family2171000Series1, 64, 4, 1) {
    // The 64-channel models get two network alarm inputs per channel, 128, while the sensors stay
    // at 64.
    applyModelRule2171000(*this, flag, 128, 64, Dual::Off, false);
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171102, 2171102, Q7ProductInfo_Family2171000Series1, 64, 4, 1) {
    applyModelRule2171000(*this, flag, 128, 64, Dual::Off, true);
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171201, 2171201, Q7ProductInfo_Family2171000Series1, 32, 4, 1) {
    // Dual recording follows the OEM here although the model has 32 channels, unlike 2171001,
    // which has it off.
    applyModelRule2171000(*this, flag, 32, 64, Dual::ByOem, false);
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2171202, 2171202, Q7ProductInfo_Family2171000Series1, 32, 4, 1) {
    applyModelRule2171000(*this, flag, 32, 64, Dual::ByOem, true);
}

// counts: camera, audio in, audio out, alarm in, alarm out; hybrid: local alarm in, out, audio
// in, out, network camera, alarm in, out, audio in, out, switch ports
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2380001, 2380001, Q7ProductInfo_Family2380000) {
    // The totals are network plus local counts: 12 alarm inputs are 8 + 4, 9 alarm outputs are 8 +
    // 1, 8 audio inputs are 8 + 0 and 9 audio outputs are 8 + 1. Changing a hybrid count means
    // changing its total as well.
    setCounts2380000(*this, {8, 8, 9, 12, 9}, {4, 1, 0, 1, 8, 8, 8, 8, 8, 8});
    finishModel2380000(*this, flag);
}
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model2380002, 2380002, Q7ProductInfo_Family2380000) {
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
    finishModel2380000(*this, flag);
}

// n, extra events, vehicle; counts and hybrid counts as 2380000's
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381001, 2381001, Q7ProductInfo_Family2381000Series1, 16, 0, 0) {
    // 17 audio inputs are 16 from the network and 1 local; series 2 has no local one and stays at
    // 16. The first count must equal the channel count in the macro, from which the family step
    // derived the text and network alarm counts.
    setCounts2380000(*this, {16, 17, 17, 20, 17}, {4, 1, 1, 1, 16, 16, 16, 16, 16, 16});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381002, 2381002, Q7ProductInfo_Family2381000Series2, 16, 0, 0) {
    setCounts2380000(*this, {16, 16, 17, 20, 17}, {4, 1, 0, 1, 16, 16, 16, 16, 16, 8});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381003, 2381003, Q7ProductInfo_Family2381000Series2, 8, 0, 0) {
    setCounts2380000(*this, {8, 8, 9, 12, 9}, {4, 1, 0, 1, 8, 8, 8, 8, 8, 8});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381004, 2381004, Q7ProductInfo_Family2381000Series2, 4, 0, 0) {
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381005, 2381005, Q7ProductInfo_Family2381000Series2, 4, 1, 0) {
    // The counts equal those of 2381004; the extra-events argument of 1 is what sets this model
    // apart.
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381006, 2381006, Q7ProductInfo_Family2381000Series3, 16, 0, 1) {
    // All 16 alarm inputs and 4 outputs are local, as the network alarm counts are 0. The 18 audio
    // inputs are 16 from the network and 2 local.
    setCounts2380000(*this, {16, 18, 16, 16, 4}, {16, 4, 2, 0, 16, 0, 0, 16, 16, 18});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381007, 2381007, Q7ProductInfo_Family2381000Series3, 8, 0, 1) {
    setCounts2380000(*this, {8, 10, 8, 16, 4}, {16, 4, 2, 0, 8, 0, 0, 8, 8, 10});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381008, 2381008, Q7ProductInfo_Family2381000Series4, 16, 0, 1) {
    // Series 4 halves the local alarms of series 3 to 8 in and 2 out, and has 2 switch ports
    // instead of 18.
    setCounts2380000(*this, {16, 18, 16, 8, 2}, {8, 2, 2, 0, 16, 0, 0, 16, 16, 2});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381009, 2381009, Q7ProductInfo_Family2381000Series4, 8, 0, 1) {
    setCounts2380000(*this, {8, 10, 8, 8, 2}, {8, 2, 2, 0, 8, 0, 0, 8, 8, 2});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381010, 2381010, Q7ProductInfo_Family2381000Series2, 16, 0, 0) {
    setCounts2380000(*this, {16, 16, 17, 20, 17}, {4, 1, 0, 1, 16, 16, 16, 16, 16, 8});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381011, 2381011, Q7ProductInfo_Family2381000Series2, 8, 0, 0) {
    setCounts2380000(*this, {8, 8, 9, 12, 9}, {4, 1, 0, 1, 8, 8, 8, 8, 8, 8});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381012, 2381012, Q7ProductInfo_Family2381000Series2, 4, 0, 0) {
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381013, 2381013, Q7ProductInfo_Family2381000Series2, 4, 1, 0) {
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381101, 2381101, Q7ProductInfo_Family2381000Series1, 16, 0, 0) {
    setCounts2380000(*this, {16, 17, 17, 20, 17}, {4, 1, 1, 1, 16, 16, 16, 16, 16, 16});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381102, 2381102, Q7ProductInfo_Family2381000Series2, 16, 0, 0) {
    setCounts2380000(*this, {16, 16, 17, 20, 17}, {4, 1, 0, 1, 16, 16, 16, 16, 16, 8});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381103, 2381103, Q7ProductInfo_Family2381000Series2, 8, 0, 0) {
    setCounts2380000(*this, {8, 8, 9, 12, 9}, {4, 1, 0, 1, 8, 8, 8, 8, 8, 8});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381104, 2381104, Q7ProductInfo_Family2381000Series2, 4, 0, 0) {
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381105, 2381105, Q7ProductInfo_Family2381000Series2, 4, 1, 0) {
    setCounts2380000(*this, {4, 4, 5, 8, 5}, {4, 1, 0, 1, 4, 4, 4, 4, 4, 4});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381106, 2381106, Q7ProductInfo_Family2381000Series3, 16, 0, 1) {
    setCounts2380000(*this, {16, 18, 16, 16, 4}, {16, 4, 2, 0, 16, 0, 0, 16, 16, 18});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381107, 2381107, Q7ProductInfo_Family2381000Series3, 8, 0, 1) {
    setCounts2380000(*this, {8, 10, 8, 16, 4}, {16, 4, 2, 0, 8, 0, 0, 8, 8, 10});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381108, 2381108, Q7ProductInfo_Family2381000Series4, 16, 0, 1) {
    setCounts2380000(*this, {16, 18, 16, 8, 2}, {8, 2, 2, 0, 16, 0, 0, 16, 16, 2});
}
Q7_NVR_SERIES_MODEL(Q7ProductInfo_Model2381109, 2381109, Q7ProductInfo_Family2381000Series4, 8, 0, 1) {
    setCounts2380000(*this, {8, 10, 8, 8, 2}, {8, 2, 2, 0, 8, 0, 0, 8, 8, 2});
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Entries must stay in ascending order without repeats, which the assertion below enforces at
// compile time. A model class without a row here is not offered through family2170000Entries.
constexpr std::array recorders = {
    oemFwNameFlag<Q7ProductInfo_Model2170001>(video, 2170001, true),
    oemFwNameFlag<Q7ProductInfo_Model2170002>(video, 2170002, true),
    oemFwNameFlag<Q7ProductInfo_Model2170003>(video, 2170003, true),
    oemFwNameFlag<Q7ProductInfo_Model2170004>(video, 2170004, true),
    oemFwNameFlag<Q7ProductInfo_Model2170005>(video, 2170005, true),
    oemFwNameFlag<Q7ProductInfo_Model2170006>(video, 2170006, true),
    oemFwNameFlag<Q7ProductInfo_Model2170101>(video, 2170101, true),
    oemFwNameFlag<Q7ProductInfo_Model2170102>(video, 2170102, true),
    oemFwNameFlag<Q7ProductInfo_Model2171001>(video, 2171001, true),
    oemFwNameFlag<Q7ProductInfo_Model2171002>(video, 2171002, true),
    oemFwNameFlag<Q7ProductInfo_Model2171003>(video, 2171003, true),
    oemFwNameFlag<Q7ProductInfo_Model2171101>(video, 2171101, true),
    oemFwNameFlag<Q7ProductInfo_Model2171102>(video, 2171102, true),
    oemFwNameFlag<Q7ProductInfo_Model2171201>(video, 2171201, true),
    oemFwNameFlag<Q7ProductInfo_Model2171202>(video, 2171202, true),
    oemFwNameFlag<Q7ProductInfo_Model2380001>(video, 2380001, true),
    oemFwNameFlag<Q7ProductInfo_Model2380002>(video, 2380002, true),
    oemFwNameFlag<Q7ProductInfo_Model2381001>(video, 2381001, true),
    oemFwNameFlag<Q7ProductInfo_Model2381002>(video, 2381002, true),
    oemFwNameFlag<Q7ProductInfo_Model2381003>(video, 2381003, true),
    oemFwNameFlag<Q7ProductInfo_Model2381004>(video, 2381004, true),
    oemFwNameFlag<Q7ProductInfo_Model2381005>(video, 2381005, true),
    oemFwNameFlag<Q7ProductInfo_Model2381006>(video, 2381006, true),
    oemFwNameFlag<Q7ProductInfo_Model2381007>(video, 2381007, true),
    oemFwNameFlag<Q7ProductInfo_Model2381008>(video, 2381008, true),
    oemFwNameFlag<Q7ProductInfo_Model2381009>(video, 2381009, true),
    oemFwNameFlag<Q7ProductInfo_Model2381010>(video, 2381010, true),
    oemFwNameFlag<Q7ProductInfo_Model2381011>(video, 2381011, true),
    oemFwNameFlag<Q7ProductInfo_Model2381012>(video, 2381012, true),
    oemFwNameFlag<Q7ProductInfo_Model2381013>(video, 2381013, true),
    oemFwNameFlag<Q7ProductInfo_Model2381101>(video, 2381101, true),
    oemFwNameFlag<Q7ProductInfo_Model2381102>(video, 2381102, true),
    oemFwNameFlag<Q7ProductInfo_Model2381103>(video, 2381103, true),
    oemFwNameFlag<Q7ProductInfo_Model2381104>(video, 2381104, true),
    oemFwNameFlag<Q7ProductInfo_Model2381105>(video, 2381105, true),
    oemFwNameFlag<Q7ProductInfo_Model2381106>(video, 2381106, true),
    oemFwNameFlag<Q7ProductInfo_Model2381107>(video, 2381107, true),
    oemFwNameFlag<Q7ProductInfo_Model2381108>(video, 2381108, true),
    oemFwNameFlag<Q7ProductInfo_Model2381109>(video, 2381109, true),
};
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const Entry> family2170000Entries() { return recorders; }

}  // namespace Morv::catalogue
