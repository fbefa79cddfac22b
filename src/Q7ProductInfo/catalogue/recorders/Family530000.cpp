// Network-recorder families 530000, 531000, 440000, 441000 and 840000 and their models. The five
// families are one profile in three groups; the rows say where a group or a family differs.
#include "Q7ProductInfo/catalogue/recorders/Family530000.h"

#include "Q7ProductInfo/catalogue/recorders/NetworkRecorderRules.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

using F = Family530000;

// These codes are in the base event set, and 100006 is in the search set as well. Family 840000
// and many OEMs of group A drop them; group B keeps them for every OEM.
constexpr std::initializer_list<int32_t> eventsP = {100004, 100005, 100006, 100007};
// The OEM rows that add events410 do not need this list, because events410 contains its six codes.
constexpr std::initializer_list<int32_t> eventsQ = {800003, 800004, 800005, 800006, 800008, 800009};
constexpr std::initializer_list<int32_t> eventsVa = {800025, 800026, 800027, 800028, 800029, 800030, 800032, 800033};
// Added only when the model's network alarm flag is on. buildCommonCaps530000 sets
// networkEventSupportType under the same OEM and firmware conditions, so the two have to change
// together.
constexpr std::initializer_list<int32_t> eventsN = {1000000, 1000001};
// For OEM 200 only: with firmware type 4 in group A, with any firmware type in groups B and C.
constexpr std::initializer_list<int32_t> eventsM = {1210000000, 1210000001, 1210000002, 1210000003};
// What OEMs 171 and 410 add to both sets in groups A and B (without N).
constexpr std::initializer_list<int32_t> events410 = {102,    103,    400002, 400003, 800003, 800004, 800005,
                                                      800006, 800008, 800009, 800013, 800014, 800016, 800017,
                                                      810001, 810002, 900001, 900002};

// For codes that belong in the event set and the search set alike. Where the two differ,
// removeEach takes a separate list for each.
void addBoth(Q7ProductInfo_NVR& d, std::initializer_list<int32_t> events) { addBothEvents(d, events); }

// Removes the events from eventCaps.events and the search codes from remoteSearchCaps.events.
void removeEach(Q7ProductInfo_NVR& d, std::initializer_list<int32_t> events, std::initializer_list<int32_t> search) {
    // The lists differ because the search set often holds just the first code of a pair: 600 and
    // 601 are events, but only 600 can be searched, so removing the pair takes {600, 601} here and
    // {600} for the search.
    remove(d.eventCaps.events, events);
    remove(d.remoteSearchCaps.events, search);
}

// Fills both sets before any OEM row runs; the adjustEvents functions then add to them or remove
// from them.
void addBaseEvents(Q7ProductInfo_NVR& d, F f) {
    auto& events = d.eventCaps.events;
    auto& search = d.remoteSearchCaps.events;
    add(events, {1,      2,      3,      4,      100,    101,    104,    105,    200,    201,    202,
                 205,    206,    300,    301,    600,    601,    700,    701,    100000, 100001, 100002,
                 100003, 100004, 100005, 100006, 100007, 200000, 200001, 200002, 200003, 200004, 200005,
                 200007, 200008, 200013, 300000, 300001, 300002, 300003, 300004, 300005, 300006, 300007,
                 300011, 300024, 400000, 400001, 400004, 400005, 500000, 500001, 700000, 700001});
    add(search, {1,      2,      3,      100,    104,    201,    202,    205,    300,    600,
                 700,    100002, 100006, 200000, 200001, 200003, 200005, 200007, 300001, 300002,
                 300003, 300004, 300011, 400000, 400004, 400005, 500000, 500001, 700000, 700001});
    // Group B gets these four codes from its family. In group A they come from the e1 column of
    // the model table, so the rows of group B leave that column at 0.
    if (f == F::F440000 || f == F::F441000) addBoth(d, {200009, 200010, 200011, 200012});
    // Family 840000 starts from the full sets and loses these codes for every OEM. That is why
    // adjustEventsGroupC never has to remove 700000 or 500000, as the other two groups do.
    if (f == F::F840000) {
        remove(events, {1, 2, 3, 4, 300, 301, 300003, 300004, 500000, 500001, 700000, 700001});
        remove(events, eventsP);
        remove(search, {1, 2, 3, 300, 100006, 300003, 300004, 500000, 500001, 700000, 700001});
    }
}

// Turns the base sets into those of one OEM and needs addBaseEvents to have run, since most cases
// remove codes. An OEM without a case, such as 160 or 480, keeps the base sets.
void adjustEventsGroupA(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    const uint16_t fw = d.firmwareType;
    switch (d.oem) {
    case 2:
    case 4:
    case 180:
    case 560:
        addBoth(d, eventsQ);
        addBoth(d, {900001, 900002});
        removeEach(d, eventsP, {100006});
        break;
    case 3:
        removeEach(d, eventsP, {100006});
        break;
    case 110:
        addBoth(d, eventsQ);
        addBoth(d, {810001, 810002});
        removeEach(d, eventsP, {100006});
        break;
    case 171:
        if (networkAlarmIn) addBoth(d, eventsN);
        addBoth(d, events410);
        break;
    case 200:
        if (networkAlarmIn) addBoth(d, eventsN);
        removeEach(d, {600, 601, 700, 701, 700000, 700001}, {600, 700, 700000, 700001});
        // Firmware type 4 decides between two forms of OEM 200. With any other type the recorder
        // also loses its text codes 300 and 301 here, its text in clips through oem200Limited and
        // its text channels in applyModel530000. The three tests must agree.
        if (fw != 4) removeEach(d, {104, 105, 205, 206, 300, 301}, {104, 205, 300});
        if (fw == 4) addBoth(d, eventsM);
        break;
    case 220:
        removeBothEvents(d, {700000, 700001});
        break;
    case 300:
        addBoth(d, eventsQ);
        removeEach(d, eventsP, {100006});
        removeEach(d, {600, 601}, {600});
        if (fw == 22) addBoth(d, eventsVa);
        break;
    case 410:
        if (networkAlarmIn) addBoth(d, eventsN);
        addBoth(d, events410);
        // These additions depend on the firmware type and do not exclude what was added above, but
        // at most one of the three conditions holds for a given type.
        if (oneOf(fw, {0, 1, 2, 17, 22, 23})) addBoth(d, eventsVa);
        if (fw == 13) addBoth(d, {300023, 303, 304});
        if (fw == 20) addBoth(d, {1260000000, 1260000001});
        break;
    case 520:
        addBoth(d, {810001, 810002});
        removeEach(d, eventsP, {100006});
        removeEach(d, {400004, 400005, 600, 601, 700, 701, 700000, 700001}, {400004, 400005, 600, 700, 700000, 700001});
        break;
    case 590:
        removeEach(d, eventsP, {100006});
        removeEach(d, {300, 301, 500000, 500001, 700000, 700001}, {300, 500000, 500001, 700000, 700001});
        break;
    // Unlike OEMs 2, 4, 180 and 560, which receive the same additions, OEM 600 keeps eventsP and
    // loses 700000 and 700001.
    case 600:
        addBoth(d, eventsQ);
        addBoth(d, {900001, 900002});
        removeBothEvents(d, {700000, 700001});
        break;
    default:
        break;
    }
}

// A shorter version of the group A rules. OEMs 3 and 171 have no case and keep the base sets, OEM
// 200 does not depend on the firmware type, and firmware type 13 of OEM 410 brings 300023 without
// 303 and 304.
void adjustEventsGroupB(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    switch (d.oem) {
    case 2:
    case 4:
    case 180:
    case 560:
        addBoth(d, eventsQ);
        addBoth(d, {900001, 900002});
        break;
    case 110:
        addBoth(d, eventsQ);
        addBoth(d, {810001, 810002});
        break;
    case 200:
        if (networkAlarmIn) addBoth(d, eventsN);
        addBoth(d, eventsM);
        removeEach(d, {600, 601, 700, 701, 700000, 700001}, {600, 700, 700000, 700001});
        break;
    case 220:
        removeBothEvents(d, {700000, 700001});
        break;
    case 300:
        addBoth(d, eventsQ);
        removeEach(d, {600, 601}, {600});
        break;
    case 410:
        if (networkAlarmIn) addBoth(d, eventsN);
        addBoth(d, events410);
        if (d.firmwareType == 13) addBoth(d, {300023});
        break;
    case 520:
        removeEach(d, {400004, 400005, 600, 601, 700, 701, 700000, 700001}, {400004, 400005, 600, 700, 700000, 700001});
        break;
    case 590:
        removeEach(d, {300, 301, 500000, 500001, 700000, 700001}, {300, 500000, 500001, 700000, 700001});
        break;
    case 600:
        addBoth(d, eventsQ);
        addBoth(d, {900001, 900002});
        removeBothEvents(d, {700000, 700001});
        break;
    default:
        break;
    }
}

// Written as separate conditions because several can hold for one recorder: OEM 410 with firmware
// type 20 and network alarms gets 400002 and 400003, then eventsN, then the two 1260000000 codes.
void adjustEventsGroupC(Q7ProductInfo_NVR& d, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    if (oneOf(oem, {171, 410})) addBoth(d, {400002, 400003});
    if (oem == 200) {
        addBoth(d, eventsM);
        removeEach(d, {600, 601, 700, 701}, {600, 700});
    }
    if (oem == 300) removeEach(d, {600, 601}, {600});
    if (oem == 520) removeEach(d, {400004, 400005, 600, 601, 700, 701}, {400004, 400005, 600, 700});
    // Firmware type 20 is enough here whatever the OEM, while groups A and B decide by the OEM
    // alone.
    if (networkAlarmIn && (oem == 200 || fw == 20)) addBoth(d, eventsN);
    if (oem == 410 && fw == 20) addBoth(d, {1260000000, 1260000001});
}

}  // namespace

// Called from the family constructors, after the base class has stored the OEM and the firmware
// type that are read from d. It sets what depends on family, OEM and firmware type; the model's
// body then writes the channel counts and may override dual recording and local backup. Within it,
// order matters for the authority mask and for the events.
void catalogue::buildCommonCaps530000(Q7ProductInfo_NVR& d, Family530000 f, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    // Exactly one of a, b and c is true for a family, so a condition such as !c means groups A and
    // B together.
    const bool a = f == F::F530000 || f == F::F531000;
    const bool b = f == F::F440000 || f == F::F441000;
    const bool c = f == F::F840000;
    // With these firmware types OEM 410 has no VNC in groups A and B, and these groups leave out
    // password reissue method 1 and support the hash log. Group C tests type 3 alone in some of
    // these places.
    const bool fw3or31 = oneOf(fw, {3, 31});
    // Group B drops OEM 171 from most OEM lists of group A.
    const bool oem171 = oem == 171 && !b;
    // Firmware types of OEM 410 with password recovery; group B's lack 20.
    const bool recovery410 = oem == 410 && (oneOf(fw, {1, 5, 6, 7, 8, 9, 12}) || (!b && fw == 20));

    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = true;
    access.supportRtsp = !c && oem != 590;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = false;
    access.supportRecord = false;
    access.supportPelvane = !c;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = false;
    access.supportVnc = c ? oem == 200
                          : oneOf(oem, {110, 180, 200, 300, 600}) || oem171 || (oem == 410 && !fw3or31);
    // The encryption type is added only with VNC. In this profile authority bit 0x80000 also
    // follows supportVnc, so a new OEM in that condition needs a matching mask below.
    if (access.supportVnc) add(access.vncEncryptionType, {0});
    access.supportPush = access.supportNemlo = 1;
    access.portType = 1;
    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    d.basicInfo.nvrType = 2;
    addVideoCodecs(d.videoCodecInfo, {4, 7});
    addAudioCodecs(d.audioCodecInfo, {4, 1, 5, 6});
    if (c) append(d.hybridRelayCaps.relayTypes, {0, 4, 5});
    else append(d.hybridRelayCaps.relayTypes, {0, 1, 2, 4, 5, 6});

    auto& users = d.remoteAccessCaps;
    // Group C gets its user counts from applyModel840000, because they differ between its models.
    if (!c) {
        users.adminCount = 2;
        users.watchCount = 6;
        users.searchCount = 2;
    }
    users.recordCount = 0;
    users.audioInCount = c ? 0 : 10;
    users.audioOutCount = c ? 0 : 1;
    if (c) {
        // For OEM 200, OEM 480 and the default, group C's mask is that of groups A and B without
        // bits 0x8000 and 0x100: 0x807FFFF becomes 0x8077EFF.
        users.authorities = oneOf(oem, {110, 171, 180, 300, 410}) ? 0x9077EFF
                            : oem == 200                          ? 0x90F7EFF
                            : oem == 480                          ? 0x8377EFF
                                                                  : 0x8077EFF;
    } else if (oneOf(oem, {2, 3, 4, 160, 560})) {
        users.authorities = 0xA07FFFF;
    } else if (oneOf(oem, {110, 180, 300, 410}) || oem171) {
        // With firmware type 3 or 31, OEM 410 loses only bit 0x80000, in line with its missing
        // VNC.
        users.authorities = oem == 410 && fw3or31 ? 0xB07FFFF : 0xB0FFFFF;
    } else {
        users.authorities = oem == 200 ? 0x90FFFFF : oem == 480 ? 0x837FFFF : oem == 600 ? 0xA0FFFFF : 0x807FFFF;
    }
    add(users.allAuthorities, {33});
    if (!c) {
        // The OEM-200 part of this test has no group condition, so group B leaves out 35 as well
        // unless the firmware type is 4. For OEM 520 only family 530000 leaves it out; 531000 adds
        // it.
        const bool without35 = oem == 590 || (oem == 200 && fw != 4) || (f == F::F530000 && oem == 520);
        if (!without35) add(users.allAuthorities, {35});
        if (b ? oem == 410 : oneOf(oem, {2, 4, 171, 180, 410, 560, 600})) add(users.allAuthorities, {34, 36});
        if (oneOf(oem, {110, 300})) add(users.allAuthorities, {34});
    }
    // Comes after the branches above because the list is filled from the finished mask.
    users.setAllAuthoritiesFromMask();

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 1;
    admin.eventLog = admin.debugLog = true;
    if (oneOf(oem, {110, 300, 410}) || oem171) {
        users.support2FA = true;
        add(users.twoFAFunctions, {1, 2, 3});
    }
    admin.partialSetup = a && oem == 200;
    admin.partialSetupVersion = a && oem == 200 ? 2 : 0;
    admin.logSearchFilter = 1;
    replace(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = c ? 0 : 1;
    admin.uPnPCheckVersion = 1;
    admin.instantRecordingType = (oem == 410 || oem171) ? 2 : 0;
    // OEM 200 gets 2 in group A but 1 in groups B and C, and firmware type 22 of OEM 410 counts in
    // group A only.
    if (a) admin.crmRemoteControlType = oem == 200 ? 2 : (oem == 410 && oneOf(fw, {0, 1, 17, 22})) ? 1 : 0;
    else admin.crmRemoteControlType = (oem == 200 || (oem == 410 && oneOf(fw, {0, 1, 17}))) ? 1 : 0;
    admin.setupType = 1;
    admin.crmRemoteDiagnosisType = (oneOf(oem, {110, 180, 200, 300, 410}) || oem171) ? 1 : 0;
    admin.dulvSetupType = 9;
    admin.dulvSetupTypeDefault = 5;
    // Group C adds to what the category holds; A and B start from nothing.
    if (!c) admin.deviceControlTypes.clear();
    // OEMs 200 and 520 get neither these control types nor a control version: deviceControlVersion
    // below is 0 for the same two. Keep both lists of OEMs equal.
    if (!oneOf(oem, {200, 520})) add(admin.deviceControlTypes, {5, 6});
    if (!b && oem == 410 && fw == 20) add(admin.deviceControlTypes, {11});
    admin.remoteCheckProtocolType = 3;
    admin.deviceControlVersion = oneOf(oem, {200, 520}) ? 0 : 2;
    // The first match wins. OEM 171 shows the effect of the group: in 530000 oem171 is true and
    // gives 2, in 440000 it is false and the chain falls through to 1.
    if (oneOf(oem, {110, 180, 200, 300})) admin.regModePasswordResetType = 0;
    else if (oem == 520 || oem171) admin.regModePasswordResetType = 2;
    else if (oem == 410) admin.regModePasswordResetType = recovery410 ? 2 : 0;
    else admin.regModePasswordResetType = 1;
    // The list is emptied first, so the result depends on these rows alone. OEM 410 with firmware
    // type 5 gets 1, 98 and 0; with type 3 in family 530000 it gets just 98.
    admin.passwordReissueMethods.clear();
    if (c ? fw != 3 : !fw3or31) add(admin.passwordReissueMethods, {1});
    add(admin.passwordReissueMethods, {98});
    if (oem171) add(admin.passwordReissueMethods, {0});
    if (oem == 200) add(admin.passwordReissueMethods, {0, 99});
    if (recovery410) add(admin.passwordReissueMethods, {0});
    admin.remoteUpgradeProtocolVersion = (oem == 410 || oem171) ? 2 : oem == 200 ? 1 : 0;
    admin.cameraRegMapExportVersion = 0;
    admin.registerProtocolType = 0;
    replace(admin.addressConfigurationTypes, {0, 1});
    admin.factoryDiagnosisSupportVersion = 1;
    admin.troubleshootDumpSupportType = (oneOf(oem, {520, 590}) || (c && oem == 200)) ? 1 : 2;
    if (!b && oem == 410 && fw == 20) admin.selfGuardCommandProtocolType = 1;
    admin.mandatoryRecoveryAuthTypesUsage = oem == 200 ? 2 : 1;
    admin.passwordComplexityType = oneOf(oem, {180, 600}) ? 0 : 1;
    // Overrides the 0 or 1 set just above. In 530000 and 440000 firmware types 3 and 31 give 2 for
    // every OEM, in 531000 and 441000 only for OEM 410. So OEM 180 with type 31 gets 2 in 530000
    // and 0 in 531000.
    if (c) {
        if (oem == 410 && fw == 3) admin.passwordComplexityType = 2;
    } else if (fw3or31 && (f == F::F530000 || f == F::F440000 || oem == 410)) {
        admin.passwordComplexityType = 2;
    }
    if (f == F::F530000) admin.siProtocolSupportTypes.clear();

    auto& watch = d.remoteWatchCaps;
    watch.streamCount = 3;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    add(watch.commandTypes, {1, 4, 7});
    watch.multicastVersion = 0;
    watch.supportRequestKeyFrame = watch.imageQualitySettingVersion = watch.supportUseFrameAck = 1;
    if (!c) watch.remoteAudioCommandVersion = 1;
    if (oem171) add(admin.mandatoryRecoveryAuthTypes, {0});
    if (oem == 200) add(admin.mandatoryRecoveryAuthTypes, {0, 1});
    if (recovery410) add(admin.mandatoryRecoveryAuthTypes, {0});
    add(watch.codecs, {1, 2, 3});
    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});
    d.remoteAudioCaps.type = 4;
    d.remoteAudioCaps.audioListType = 1;
    d.remoteAudioCaps.extraChannelType = 4;
    auto& record = d.remoteRecordCaps;
    record.timeSync = record.retransfer = record.adaptiveRecording = false;
    // The family's default, which multiStreamSearchVersion below follows. Group B always starts
    // with it off; a model row can override both values together.
    const bool dual = !b && oneOf(oem, {171, 200, 410});
    record.supportDualRecording = dual;

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = true;
    search.audioPlay = !c;
    search.q7searchVersion = 3;
    search.externalFandorVersion = 1;
    search.multiStreamSearchVersion = dual ? 1 : 0;
    search.serverSideLoaderVersion[9] = 0;
    // The base events have to be in place before the adjustEvents call further down.
    addBaseEvents(d, f);
    if (oneOf(oem, {110, 180, 300, 410}) || oem171) add(record.additionalSupportBankTypes, {11});
    if (!c && (oem == 410 || oem171)) search.vaMetadataSearchVersion = 1;
    search.virtualChannelMap = 1;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    // True only in group A. OEM 200 in group B keeps text in its clips and gets includeData 1
    // whatever its firmware type.
    const bool oem200Limited = a && oem == 200 && fw != 4;
    clip.includeTextIn = !c && oem != 590 && !oem200Limited;
    if (!c) {
        // Each larger value keeps the bits of the smaller one: 1, then 5 with bit 4 added, then 13
        // with bit 8 added. Bit 4 is set for the same OEMs that get anprVersion 1 below, and bit 8
        // for those that get vaMetadataSearchVersion 1 above.
        if (oem == 590 || oem200Limited) clip.includeData = 0;
        else if (oem == 410 || oem171) clip.includeData = 13;
        else if (oem == 110 || (a && oem == 520)) clip.includeData = 5;
        else clip.includeData = 1;
    }
    if (c ? fw == 3 : fw3or31) {
        clip.supportHashLog = true;
        add(clip.supportEncryptAlgorithms, {2});
    }
    d.remoteArchiveCaps.version = 1;
    if (!c) d.localBackupSupportCaps.supportTypes = {1};
    d.textInSearchCaps.version = 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    // The OEM rows come last for the events. Run before addBaseEvents, their removals would find
    // nothing and the base codes would stay.
    if (a) adjustEventsGroupA(d, networkAlarmIn);
    if (b) adjustEventsGroupB(d, networkAlarmIn);
    if (c) adjustEventsGroupC(d, networkAlarmIn);
    d.eventCaps.type = 1;
    add(d.streamChannelControlCaps.extraCommands, {0});
    d.recordDbCaps.type = 3;
    if (b ? oneOf(oem, {110, 410}) : a && (oneOf(oem, {110, 410, 520}) || oem171)) d.anprSupportCaps.anprVersion = 1;
    // Repeats, group by group, the conditions under which the adjustEvents functions add eventsN,
    // so that the support types and the events appear together.
    const bool networkEvents = c ? (oem == 200 || fw == 20) : b ? oneOf(oem, {200, 410}) : oneOf(oem, {171, 200, 410});
    if (networkAlarmIn && networkEvents) {
        add(d.eventCaps.networkEventSupportType, {3});
        add(d.eventCaps.externalInfoSupportType, {1});
    }
    // Group C has no audio, alarm or text channels of its own. The camera, network camera and
    // switch port counts are passed back as they stand, so that only the others become 0;
    // applyModel840000 writes those three afterwards.
    if (c) {
        setCounts(d, d.deviceCaps.cameraCount, 0, 0, 0, 0, 0);
        d.deviceCaps.vaCount = 0;
        d.anprSupportCaps.anprCount = 0;
        setHybridCounts(d, {0, 0, 0, 0, d.hybridDeviceCaps.networkCameraCount, 0, 0, 0, 0,
                            d.hybridDeviceCaps.switchPortCount});
    }
}

// The five constructors differ only in the group value they pass on. The base class receives the
// firmware type directly, so it is already stored when the profile reads it.
#define Q7_FAMILY_530000_CONSTRUCTOR(Name, Which)                                                            \
    Name::Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name, bool networkAlarmIn) \
        : Q7ProductInfo_NVR(1, familyCode, oem, firmwareType, name) {                                        \
        modelLine.push_back(modelCode);                                                                      \
        buildCommonCaps530000(*this, Which, networkAlarmIn);                                                 \
    }
Q7_FAMILY_530000_CONSTRUCTOR(Q7ProductInfo_Family530000, F::F530000)
Q7_FAMILY_530000_CONSTRUCTOR(Q7ProductInfo_Family531000, F::F531000)
Q7_FAMILY_530000_CONSTRUCTOR(Q7ProductInfo_Family440000, F::F440000)
Q7_FAMILY_530000_CONSTRUCTOR(Q7ProductInfo_Family441000, F::F441000)
Q7_FAMILY_530000_CONSTRUCTOR(Q7ProductInfo_Family840000, F::F840000)
#undef Q7_FAMILY_530000_CONSTRUCTOR

namespace {

// One row of the model table of groups A and B.
struct ModelRow530000 {
    // The totals include the cameras' own channels: audioIn, alarmIn and alarmOut are n plus the
    // matching local count, and audioOut is n plus 1. Model 530301 has 16 cameras and 16 local
    // alarm inputs, hence 32. textIn is also the ANPR count, and alarmDevices is a quarter of it.
    // Keep these relations when adding a row.
    uint8_t n, audioIn, audioOut, alarmIn, alarmOut, textIn, alarmDevices;
    char anpr;  // 'a', 'b' or 'c'
    uint8_t networkAlarms, sensors;  // sensors 0: none
    uint8_t localAlarmIn, localAlarmOut, localAudioIn, switchPorts;
    bool e1, e2, e3;
    // Two flags give dual recording three states: off, on, or neither, which leaves the value
    // chosen by the family for the OEM. If both were set, withDual would win.
    bool withoutDual, withDual, withoutLocalBackup;
};

// Column a includes OEM 520, column b has OEM 300 in its place, and any other letter is treated as
// c.
bool anprOem(char column, uint32_t oem) {
    switch (column) {
    case 'a': return oneOf(oem, {110, 171, 410, 520});
    case 'b': return oneOf(oem, {110, 171, 300, 410});
    default: return oneOf(oem, {110, 410});
    }
}

// Runs after the family constructor, so what it writes replaces the family's values. groupB and
// nfo come from the model list and are not derived from the family code.
void applyModel530000(Q7ProductInfo_NVR& d, const ModelRow530000& r, bool groupB, bool nfo, bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    auto& device = d.deviceCaps;
    device.cameraCount = r.n;
    device.audioInCount = r.audioIn;
    device.audioOutCount = r.audioOut;
    device.alarmInCount = r.alarmIn;
    device.alarmOutCount = r.alarmOut;
    const bool withoutText = oem == 590 || (!groupB && oem == 200 && fw != 4);
    device.textInCount = withoutText ? 0 : r.textIn;
    if (nfo) device.nfoCount = 10;
    if (!oneOf(oem, {200, 300, 520})) device.pirCount = r.n;
    if (oneOf(oem, {2, 4, 110, 180, 300, 410, 560, 600}) || (!groupB && oem == 171)) device.vaCount = r.n;
    if (oneOf(oem, {2, 4, 180, 410, 560, 600}) || (!groupB && oem == 171)) device.alarmDeviceCount = r.alarmDevices;
    if (anprOem(r.anpr, oem)) d.anprSupportCaps.anprCount = r.textIn;
    // In group B only OEM 410 gets the count, although the family's network events also cover OEM
    // 200 there.
    if (networkAlarmIn && (groupB ? oem == 410 : oneOf(oem, {171, 200, 410}))) {
        device.networkDeviceInfo.alarmInCount = r.networkAlarms;
        // Sensors need three things: a row with a count, OEM 410 and firmware type 20. With
        // network alarms on, 530001 then gets 32, while 530301 has 0 in its row and skips the
        // step.
        if (r.sensors != 0 && oem == 410 && fw == 20) {
            device.numericSensorCount = r.sensors;
            add(d.commonServerInfo.dvrCommonInfo, {1});
        }
    }
    setHybridCounts(d, {r.localAlarmIn, r.localAlarmOut, r.localAudioIn, 1, r.n, r.n, r.n, r.n, r.n, r.switchPorts});
    if (r.e2) addBothEvents(d, {1001000, 1001001, 1001002, 1001003, 1001004, 1001005});
    if (r.e1) addBothEvents(d, {200009, 200010, 200011, 200012});
    if (r.e3) addBothEvents(d, {300019, 300020});
    // Both fields are written together to keep the recording and the search side in step, as in
    // buildCommonCaps530000.
    if (r.withoutDual || r.withDual) {
        d.remoteRecordCaps.supportDualRecording = r.withDual;
        d.remoteSearchCaps.multiStreamSearchVersion = r.withDual ? 1 : 0;
    }
    // Takes back the support type 1 that buildCommonCaps530000 gave groups A and B.
    if (r.withoutLocalBackup) d.localBackupSupportCaps.supportTypes.clear();
}

// N, audio in, out, alarm in, out, T, D, anpr, K, S, local alarm in, out, local audio in, switch
// ports; events E1, E2, E3; dual recording off, on; local backup emptied
constexpr ModelRow530000 m530001 = {16, 17, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 1, 16, 1, 0, 0, 0, 0, 0};
// The 32-camera models of group A switch dual recording off for every OEM, and their text channels
// stay at 16.
constexpr ModelRow530000 m530002 = {32, 33, 33, 36, 33, 16, 4, 'a', 32, 64, 4, 1, 1, 16, 1, 0, 0, 1, 0, 0};
constexpr ModelRow530000 m530003 = {8, 9, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 1, 8, 1, 0, 0, 0, 0, 0};
// The 5301 rows have no local audio input, so their audio input total equals the camera count, 4
// here. 530104 repeats this row with e1 added.
constexpr ModelRow530000 m530101 = {4, 4, 5, 8, 5, 4, 1, 'a', 16, 16, 4, 1, 0, 4, 0, 0, 0, 0, 0, 1};
constexpr ModelRow530000 m530102 = {8, 8, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 0, 8, 0, 0, 0, 0, 0, 1};
constexpr ModelRow530000 m530103 = {16, 16, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 0, 8, 0, 0, 0, 0, 0, 1};
constexpr ModelRow530000 m530104 = {4, 4, 5, 8, 5, 4, 1, 'a', 16, 16, 4, 1, 0, 4, 1, 0, 0, 0, 0, 1};
constexpr ModelRow530000 m530201 = {8, 9, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 1, 8, 0, 0, 0, 0, 0, 1};
constexpr ModelRow530000 m530202 = {16, 17, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 1, 16, 0, 0, 0, 0, 0, 1};
// The 5303 and 5313 rows have 16 local alarm inputs and 4 outputs, no numeric sensors, and use
// ANPR column b.
constexpr ModelRow530000 m530301 = {16, 17, 17, 32, 20, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 0, 0, 0, 0, 0};
constexpr ModelRow530000 m530302 = {32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 0, 0, 1, 0, 0};
constexpr ModelRow530000 m530303 = {32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 0, 1, 1, 0, 0};
// Each 531000 row is the 530000 row with the same last three digits plus e2, so a change to one
// usually belongs in the other.
constexpr ModelRow530000 m531001 = {16, 17, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 1, 16, 1, 1, 0, 0, 0, 0};
constexpr ModelRow530000 m531002 = {32, 33, 33, 36, 33, 16, 4, 'a', 32, 64, 4, 1, 1, 16, 1, 1, 0, 1, 0, 0};
constexpr ModelRow530000 m531003 = {8, 9, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 1, 8, 1, 1, 0, 0, 0, 0};
constexpr ModelRow530000 m531301 = {16, 17, 17, 32, 20, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 1, 0, 0, 0, 0};
constexpr ModelRow530000 m531302 = {32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 1, 0, 1, 0, 0};
constexpr ModelRow530000 m531303 = {32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 1, 1, 1, 0, 0};
// In group B the 32-camera models switch dual recording on for every OEM, while the 64-camera ones
// keep the family's value, which is off.
constexpr ModelRow530000 m440001 = {32, 33, 33, 36, 33, 16, 4, 'c', 64, 0, 4, 1, 1, 5, 0, 0, 0, 0, 1, 0};
constexpr ModelRow530000 m440002 = {64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 0, 0, 0, 0, 0, 0};
constexpr ModelRow530000 m440003 = {32, 33, 33, 36, 33, 16, 4, 'c', 64, 0, 4, 1, 1, 5, 0, 0, 1, 0, 1, 0};
constexpr ModelRow530000 m440004 = {64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 0, 0, 1, 0, 0, 0};
constexpr ModelRow530000 m441001 = {64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 0, 1, 0, 0, 0, 0};
constexpr ModelRow530000 m441002 = {64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 0, 1, 1, 0, 0, 0};

// Group C: cameras, admin, watch and search users, numeric sensors.
void applyModel840000(Q7ProductInfo_NVR& d, uint8_t n, std::array<uint8_t, 3> users, uint8_t sensors,
                      bool networkAlarmIn) {
    const uint32_t oem = d.oem;
    const uint16_t fw = d.firmwareType;
    d.deviceCaps.cameraCount = n;
    d.remoteAccessCaps.adminCount = users[0];
    d.remoteAccessCaps.watchCount = users[1];
    d.remoteAccessCaps.searchCount = users[2];
    if (!oneOf(oem, {200, 300, 520})) d.deviceCaps.pirCount = n;
    // Only these two hybrid counts are written; the rest keep the zeros set by
    // buildCommonCaps530000.
    d.hybridDeviceCaps.networkCameraCount = n;
    d.hybridDeviceCaps.switchPortCount = n;
    // The count is 16 whatever the number of cameras, under the same condition as the network
    // events of group C.
    if (networkAlarmIn && (oem == 200 || fw == 20)) d.deviceCaps.networkDeviceInfo.alarmInCount = 16;
    if (networkAlarmIn && oem == 410 && fw == 20) {
        d.deviceCaps.numericSensorCount = sensors;
        add(d.commonServerInfo.dvrCommonInfo, {1});
    }
    // Group C's profile adds no local backup type, so this makes sure that none is left from the
    // base class.
    d.localBackupSupportCaps.supportTypes.clear();
}

}  // namespace

}  // namespace Morv

// ---- Models ----

#define Q7_MODEL_530000(Code, Family, GroupB, Nfo)                                                      \
    Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family##Family) { \
        applyModel530000(*this, m##Code, GroupB, Nfo, flag);                                           \
    }
// The model code also picks the table row, since m##Code becomes m530001. The third argument must
// be true for 440000 and 441000 and the last one for 531000 and 441000; a wrong value would still
// compile and give the model the rules of another group.
Q7_MODEL_530000(530001, 530000, false, false)
Q7_MODEL_530000(530002, 530000, false, false)
Q7_MODEL_530000(530003, 530000, false, false)
Q7_MODEL_530000(530101, 530000, false, false)
Q7_MODEL_530000(530102, 530000, false, false)
Q7_MODEL_530000(530103, 530000, false, false)
Q7_MODEL_530000(530104, 530000, false, false)
Q7_MODEL_530000(530201, 530000, false, false)
Q7_MODEL_530000(530202, 530000, false, false)
Q7_MODEL_530000(530301, 530000, false, false)
Q7_MODEL_530000(530302, 530000, false, false)
Q7_MODEL_530000(530303, 530000, false, false)
Q7_MODEL_530000(531001, 531000, false, true)
Q7_MODEL_530000(531002, 531000, false, true)
Q7_MODEL_530000(531003, 531000, false, true)
Q7_MODEL_530000(531301, 531000, false, true)
Q7_MODEL_530000(531302, 531000, false, true)
Q7_MODEL_530000(531303, 531000, false, true)
Q7_MODEL_530000(440001, 440000, true, false)
Q7_MODEL_530000(440002, 440000, true, false)
Q7_MODEL_530000(440003, 440000, true, false)
Q7_MODEL_530000(440004, 440000, true, false)
Q7_MODEL_530000(441001, 441000, true, true)
Q7_MODEL_530000(441002, 441000, true, true)
#undef Q7_MODEL_530000

// N; admin, watch, search users; S
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model840001, 840001, Q7ProductInfo_Family840000) {
    // 840001 and 840002 pass the same values, so in this table they differ by model code alone.
    applyModel840000(*this, 4, {1, 3, 1}, 16, flag);
}
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model840002, 840002, Q7ProductInfo_Family840000) {
    applyModel840000(*this, 4, {1, 3, 1}, 16, flag);
}
Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Q7ProductInfo_Model840003, 840003, Q7ProductInfo_Family840000) {
    // Twice the cameras, users and sensors of the 4-camera models; the user counts equal those of
    // groups A and B.
    applyModel840000(*this, 8, {2, 6, 2}, 32, flag);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The rows go by ascending model code, not in the order of the families above, so 440001 comes
// before 530001 and a new model belongs at its place by number.
constexpr std::array recorders = {
    oemFwNameFlag<Q7ProductInfo_Model440001>(video, 440001, true),
    oemFwNameFlag<Q7ProductInfo_Model440002>(video, 440002, true),
    oemFwNameFlag<Q7ProductInfo_Model440003>(video, 440003, true),
    oemFwNameFlag<Q7ProductInfo_Model440004>(video, 440004, true),
    oemFwNameFlag<Q7ProductInfo_Model441001>(video, 441001, true),
    oemFwNameFlag<Q7ProductInfo_Model441002>(video, 441002, true),
    oemFwNameFlag<Q7ProductInfo_Model530001>(video, 530001, true),
    oemFwNameFlag<Q7ProductInfo_Model530002>(video, 530002, true),
    oemFwNameFlag<Q7ProductInfo_Model530003>(video, 530003, true),
    oemFwNameFlag<Q7ProductInfo_Model530101>(video, 530101, true),
    oemFwNameFlag<Q7ProductInfo_Model530102>(video, 530102, true),
    oemFwNameFlag<Q7ProductInfo_Model530103>(video, 530103, true),
    oemFwNameFlag<Q7ProductInfo_Model530104>(video, 530104, true),
    oemFwNameFlag<Q7ProductInfo_Model530201>(video, 530201, true),
    oemFwNameFlag<Q7ProductInfo_Model530202>(video, 530202, true),
    oemFwNameFlag<Q7ProductInfo_Model530301>(video, 530301, true),
    oemFwNameFlag<Q7ProductInfo_Model530302>(video, 530302, true),
    oemFwNameFlag<Q7ProductInfo_Model530303>(video, 530303, true),
    oemFwNameFlag<Q7ProductInfo_Model531001>(video, 531001, true),
    oemFwNameFlag<Q7ProductInfo_Model531002>(video, 531002, true),
    oemFwNameFlag<Q7ProductInfo_Model531003>(video, 531003, true),
    oemFwNameFlag<Q7ProductInfo_Model531301>(video, 531301, true),
    oemFwNameFlag<Q7ProductInfo_Model531302>(video, 531302, true),
    oemFwNameFlag<Q7ProductInfo_Model531303>(video, 531303, true),
    oemFwNameFlag<Q7ProductInfo_Model840001>(video, 840001, true),
    oemFwNameFlag<Q7ProductInfo_Model840002>(video, 840002, true),
    oemFwNameFlag<Q7ProductInfo_Model840003>(video, 840003, true),
};
// Checked while compiling: a misplaced or repeated code fails the build and cannot reach a lookup.
static_assert(sortedAndUnique(recorders));

}  // namespace

// Returns a view of the constexpr array without copying it; the array exists for the whole run of
// the program.
std::span<const Entry> family530000Entries() { return recorders; }

}  // namespace Morv::catalogue
