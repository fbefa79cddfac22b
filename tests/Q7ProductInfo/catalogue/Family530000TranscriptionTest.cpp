// A second, independent transcription of the network-recorder families 530000, 531000, 440000,
// 441000 and 840000: every model written out again as plain field assignments on a recorder of
// the category, compared column by column with what the catalogue builds, over a sweep of OEMs,
// firmware types and the network-alarm flag.
#include <gtest/gtest.h>

#include <span>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using VCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
using ACodec = Q7ProductInfoCaps::AudioCodecInfo::Codec;

// Builds the expected recorder for one sweep point in two layers and checks it against what
// buildProduct returns. compareSweep loops over OEM, firmware and flag, fills a Ctx, runs family
// for the rules a group shares, then modelAB or modelC for the values of one table row. The order
// matters: the model layer overwrites or clears values that the family layer set, and codes can be
// dropped from the event sets only after events has filled them. The steps all write to the one
// recorder passed by reference and only read the Ctx. A rule that tests a new OEM or firmware
// value is exercised only once the sweep lists near the end contain that value.
bool in(uint32_t v, std::initializer_list<uint32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The three groups: A = 530000 and 531000, B = 440000 and 441000, C = 840000.
enum class Group { A, B, C };

// One sweep point. The family number is kept beside the group because some rules split a group:
// OEM 520 loses authority 35 in 530000 but keeps it in 531000, although both are group A.
struct Ctx {
    Group g;
    uint32_t family;
    uint32_t o;
    uint16_t fw;
    bool alarms;
};

void add(std::set<int32_t>& s, std::span<const int32_t> codes) { s.insert(codes.begin(), codes.end()); }
// Erasing a code that is not in the set does nothing, so one drop list can serve sets that hold
// only some of its codes.
void drop(std::set<int32_t>& s, std::span<const int32_t> codes) {
    for (int32_t c : codes) s.erase(c);
}
// The event set and the search set receive the same codes here. Removals have no such pair
// function, because the search base list holds fewer codes and has its own shorter drop lists.
void addBoth(Q7ProductInfo_NVR& r, std::span<const int32_t> codes) {
    add(r.eventCaps.events, codes);
    add(r.remoteSearchCaps.events, codes);
}

constexpr int32_t kBaseEvents[] = {1,      2,      3,      4,      100,    101,    104,    105,    200,    201,   202,
                                   205,    206,    300,    301,    600,    601,    700,    701,    100000, 100001, 100002,
                                   100003, 100004, 100005, 100006, 100007, 200000, 200001, 200002, 200003, 200004, 200005,
                                   200007, 200008, 200013, 300000, 300001, 300002, 300003, 300004, 300005, 300006, 300007,
                                   300011, 300024, 400000, 400001, 400004, 400005, 500000, 500001, 700000, 700001};
// Every code here is also in kBaseEvents: 30 searchable codes out of 54 events. A code added only
// here would be searchable without being listed as an event.
constexpr int32_t kBaseSearch[] = {1,      2,      3,      100,    104,    201,    202,    205,    300,    600,
                                   700,    100002, 100006, 200000, 200001, 200003, 200005, 200007, 300001, 300002,
                                   300003, 300004, 300011, 400000, 400004, 400005, 500000, 500001, 700000, 700001};
// Taken off the base lists for group C before its OEM rules run. All 16 codes are in the 54 base
// events, which leaves 38; the search list below takes 11 from 30 and leaves 19.
constexpr int32_t kCNotEvents[] = {1, 2, 3, 4, 300, 301, 300003, 300004, 500000, 500001, 700000, 700001,
                                   100004, 100005, 100006, 100007};
constexpr int32_t kCNotSearch[] = {1, 2, 3, 300, 100006, 300003, 300004, 500000, 500001, 700000, 700001};
constexpr int32_t kP[] = {100004, 100005, 100006, 100007};
// The search counterpart of kP: of those four codes only 100006 is in kBaseSearch.
constexpr int32_t kP6[] = {100006};
constexpr int32_t kQ[] = {800003, 800004, 800005, 800006, 800008, 800009};
constexpr int32_t kVA[] = {800025, 800026, 800027, 800028, 800029, 800030, 800032, 800033};
constexpr int32_t kN[] = {1000000, 1000001};
constexpr int32_t kM[] = {1210000000, 1210000001, 1210000002, 1210000003};
constexpr int32_t kE1[] = {200009, 200010, 200011, 200012};
constexpr int32_t kE2[] = {1001000, 1001001, 1001002, 1001003, 1001004, 1001005};
constexpr int32_t kE3[] = {300019, 300020};
constexpr int32_t k900[] = {900001, 900002};
constexpr int32_t k810[] = {810001, 810002};
constexpr int32_t kRich[] = {102, 103, 400002, 400003, 800013, 800014, 800016, 800017, 810001, 810002, 900001, 900002};
constexpr int32_t k4000[] = {400002, 400003};
constexpr int32_t k4004[] = {400004, 400005};
constexpr int32_t k1260[] = {1260000000, 1260000001};
constexpr int32_t k7000[] = {700000, 700001};
constexpr int32_t k600E[] = {600, 601};
constexpr int32_t k600S[] = {600};
constexpr int32_t k700E[] = {600, 601, 700, 701, 700000, 700001};
constexpr int32_t k700S[] = {600, 700, 700000, 700001};
// Unlike k700E, this leaves out 700000 and 700001, which kCNotEvents has already removed for group
// C.
constexpr int32_t k700CE[] = {600, 601, 700, 701};
constexpr int32_t k700CS[] = {600, 700};
constexpr int32_t kCutE[] = {104, 105, 205, 206, 300, 301};
constexpr int32_t kCutS[] = {104, 205, 300};
constexpr int32_t k590E[] = {300, 301, 500000, 500001, 700000, 700001};
constexpr int32_t k590S[] = {300, 500000, 500001, 700000, 700001};
constexpr int32_t k13AB[] = {300023};
constexpr int32_t k13A[] = {300023, 303, 304};

// The adjustments of groups A and B (the first's "removes P" differs; the rest is as the tables).
void eventsAB(Q7ProductInfo_NVR& r, const Ctx& c) {
    // Each OEM matches at most one of the branches below, so the order of the branches is free;
    // only the steps inside one branch can affect each other.
    auto& e = r.eventCaps.events;
    auto& s = r.remoteSearchCaps.events;
    const bool a = c.g == Group::A;
    // Does nothing for group B, so the shared OEM branches below can call it without testing the
    // group, and group B keeps the kP codes.
    const auto removeP = [&] {
        if (a) { drop(e, kP); drop(s, kP6); }
    };
    const auto n = [&] {
        if (c.alarms) addBoth(r, kN);
    };
    const uint32_t o = c.o;
    if (in(o, {2, 4, 180, 560})) { addBoth(r, kQ); addBoth(r, k900); removeP(); }
    if (o == 3) removeP();
    if (o == 110) { addBoth(r, kQ); addBoth(r, k810); removeP(); }
    if (o == 171 && a) { n(); addBoth(r, kRich); addBoth(r, kQ); }
    if (o == 200) {
        n();
        drop(e, k700E); drop(s, k700S);
        // Group A with OEM 200 has two shapes. Firmware 4 keeps the kCutE codes and gains kM; any
        // other firmware loses the first and gets no kM. Group B behaves like firmware 4 whatever
        // the firmware.
        if (a && c.fw != 4) { drop(e, kCutE); drop(s, kCutS); }
        if (!a || c.fw == 4) addBoth(r, kM);
    }
    if (o == 220) { drop(e, k7000); drop(s, k7000); }
    if (o == 300) {
        addBoth(r, kQ);
        removeP();
        drop(e, k600E); drop(s, k600S);
        // Worked through for group A, firmware 22, from the base lists: events go 54 + 6 (kQ) - 4
        // (kP) - 2 (600, 601) + 8 (kVA) = 62, and search codes go 30 + 6 - 1 - 1 + 8 = 42.
        if (a && c.fw == 22) addBoth(r, kVA);
    }
    if (o == 410) {
        n(); addBoth(r, kRich); addBoth(r, kQ);
        if (a && in(c.fw, {0, 1, 2, 17, 22, 23})) addBoth(r, kVA);
        // Both arms are spelled out as spans because arrays of different lengths in a conditional
        // would decay to plain pointers and lose their sizes.
        if (c.fw == 13) addBoth(r, a ? std::span<const int32_t>(k13A) : std::span<const int32_t>(k13AB));
        if (a && c.fw == 20) addBoth(r, k1260);
    }
    if (o == 520) {
        if (a) addBoth(r, k810);
        removeP();
        drop(e, k4004); drop(s, k4004); drop(e, k700E); drop(s, k700S);
    }
    if (o == 590) { removeP(); drop(e, k590E); drop(s, k590S); }
    if (o == 600) { addBoth(r, kQ); addBoth(r, k900); drop(e, k7000); drop(s, k7000); }
}

void eventsC(Q7ProductInfo_NVR& r, const Ctx& c) {
    auto& e = r.eventCaps.events;
    auto& s = r.remoteSearchCaps.events;
    if (in(c.o, {171, 410})) addBoth(r, k4000);
    if (c.o == 200) { addBoth(r, kM); drop(e, k700CE); drop(s, k700CS); }
    if (c.o == 300) { drop(e, k600E); drop(s, k600S); }
    if (c.o == 520) { drop(e, k4004); drop(s, k4004); drop(e, k700CE); drop(s, k700CS); }
    // Here the alarm codes depend on OEM 200 or on firmware 20 with whatever OEM, whereas groups A
    // and B decide by OEM alone. This is why the sweep runs firmware 20 across the OEMs of family
    // 840000 and varies the flag there.
    if (c.alarms && (c.o == 200 || c.fw == 20)) addBoth(r, kN);
    if (c.o == 410 && c.fw == 20) addBoth(r, k1260);
}

void events(Q7ProductInfo_NVR& r, const Ctx& c) {
    // The base codes go in first, since the later steps drop from them. Group B gets kE1 here for
    // all its models; group A gets it only through a row's ev mask in modelAB.
    add(r.eventCaps.events, kBaseEvents);
    add(r.remoteSearchCaps.events, kBaseSearch);
    if (c.g == Group::B) addBoth(r, kE1);
    if (c.g == Group::C) {
        drop(r.eventCaps.events, kCNotEvents);
        drop(r.remoteSearchCaps.events, kCNotSearch);
        eventsC(r, c);
    } else {
        eventsAB(r, c);
    }
}

void accessRows(Q7ProductInfo_NVR& r, const Ctx& c) {
    const bool A = c.g == Group::A, B = c.g == Group::B, C = c.g == Group::C;
    const uint32_t o = c.o;
    const uint16_t fw = c.fw;
    const bool fw331 = in(fw, {3, 31});
    auto& a = r.remoteAccessableCaps;
    a.encryptPassword = a.supportSSL = a.supportRtp = true;
    a.supportRtsp = !C && o != 590;
    a.saveEncryptionType = 1;
    a.supportAdmin = a.supportWatch = a.supportSearch = true; a.supportAudio = false;
    a.supportRecord = false; a.supportPelvane = !C; a.supportNamvo = true; a.supportDdns = false; a.supportOnvif = false;
    if (C) a.supportVnc = o == 200;
    else a.supportVnc = in(o, {110, 180, 200, 300, 600}) || (A && o == 171) || (o == 410 && !fw331);
    // The encryption type is entered only where VNC is on, so a recorder without VNC keeps the set
    // as its constructor left it.
    if (a.supportVnc) a.vncEncryptionType.insert(0);
    a.supportPush = 1; a.supportNemlo = 1; a.portType = 1;
    r.characterSetCaps.characterSet = 0;
    r.basicInfo.standAlone = true; r.basicInfo.hybrid = false; r.basicInfo.nvrType = 2;
    r.videoCodecInfo.codecs.insert(VCodec(4)); r.videoCodecInfo.codecs.insert(VCodec(7));
    for (int32_t id : {4, 1, 5, 6}) r.audioCodecInfo.codecs.insert(ACodec(id));
    if (C) for (uint8_t t : {0, 4, 5}) r.hybridRelayCaps.relayTypes.push_back(t);
    else for (uint8_t t : {0, 1, 2, 4, 5, 6}) r.hybridRelayCaps.relayTypes.push_back(t);
    auto& u = r.remoteAccessCaps;
    // Group C is skipped because its counts differ by model; modelC fills them from the row.
    if (!C) { u.adminCount = 2; u.watchCount = 6; u.searchCount = 2; }
    u.recordCount = 0;
    u.audioInCount = C ? 0 : 10; u.audioOutCount = C ? 0 : 1;
    if (C) {
        u.authorities = in(o, {110, 171, 180, 300, 410}) ? 0x9077EFF : o == 200 ? 0x90F7EFF : o == 480 ? 0x8377EFF : 0x8077EFF;
    } else {
        // The default mask, which at most one of the OEM lines below replaces. In all three groups
        // bit 0x80000 is set exactly where supportVnc is true: OEM 410 gives 0xB0FFFFF with
        // firmware 0 but 0xB07FFFF with firmware 3 or 31, the two types that also switch VNC off.
        // A change to one rule needs the matching change in the other.
        u.authorities = 0x807FFFF;
        if (in(o, {2, 3, 4, 160, 560})) u.authorities = 0xA07FFFF;
        if (in(o, {110, 180, 300, 410}) || (A && o == 171)) u.authorities = (o == 410 && fw331) ? 0xB07FFFF : 0xB0FFFFF;
        if (o == 200) u.authorities = 0x90FFFFF;
        if (o == 480) u.authorities = 0x837FFFF;
        if (o == 600) u.authorities = 0xA0FFFFF;
    }
    u.allAuthorities.insert(33);
    if (!C) {
        // Authority 35 is the normal case, so the exceptions are listed. For OEM 200 only firmware
        // 4 keeps it, and this holds for group B as well, unlike the text-in rules, where the
        // firmware matters in group A only.
        const bool no35 = o == 590 || (o == 200 && fw != 4) || (c.family == 530000 && o == 520);
        if (!no35) u.allAuthorities.insert(35);
        if ((A && in(o, {2, 4, 171, 180, 410, 560, 600})) || (B && o == 410)) u.allAuthorities.insert({34, 36});
        if (in(o, {110, 300})) u.allAuthorities.insert(34);
    }
    // Called after the last assignment to authorities, so that it works on the final mask and not
    // on the default that an OEM line replaces.
    u.setAllAuthoritiesFromMask();
    if (in(o, {110, 300, 410}) || (!B && o == 171)) { u.support2FA = true; u.twoFAFunctions.insert({1, 2, 3}); }
}

void adminRows(Q7ProductInfo_NVR& r, const Ctx& c) {
    const bool A = c.g == Group::A, B = c.g == Group::B, C = c.g == Group::C;
    const uint32_t o = c.o;
    const uint16_t fw = c.fw;
    const bool fw331 = in(fw, {3, 31});
    const bool fw20 = o == 410 && fw == 20;
    auto& m = r.remoteAdminCaps;
    m.remotePanicRecording = true; m.upgradeType = 2; m.setupWithExclusion = true; m.setupWithExcludeVersion = 1;
    m.eventLog = true; m.debugLog = true;
    m.partialSetup = A && o == 200; m.partialSetupVersion = (A && o == 200) ? 2 : 0;
    m.logSearchFilter = 1;
    m.remoteResetTypes = {1, 2, 3, 4, 5, 6, 7};
    m.deviceInfo = true; m.beepControl = C ? 0 : 1; m.uPnPCheckVersion = 1;
    m.instantRecordingType = (o == 410 || (!B && o == 171)) ? 2 : 0;
    // Group A differs twice: OEM 200 gives 2 instead of 1, and OEM 410 also counts firmware 22. So
    // OEM 410 with firmware 22 gives 1 in group A and 0 in groups B and C.
    if (A) m.crmRemoteControlType = o == 200 ? 2 : (o == 410 && in(fw, {0, 1, 17, 22})) ? 1 : 0;
    else m.crmRemoteControlType = (o == 200 || (o == 410 && in(fw, {0, 1, 17}))) ? 1 : 0;
    m.setupType = 1;
    m.crmRemoteDiagnosisType = (in(o, {110, 180, 200, 300, 410}) || (!B && o == 171)) ? 1 : 0;
    m.dulvSetupType = 9; m.dulvSetupTypeDefault = 5;
    // Groups A and B start from an empty set whatever the constructor entered, while group C keeps
    // the constructor's entries and adds to them. For OEMs 200 and 520 in groups A and B the set
    // therefore stays empty.
    if (!C) m.deviceControlTypes.clear();
    if (!in(o, {200, 520})) m.deviceControlTypes.insert({5, 6});
    if (!B && fw20) m.deviceControlTypes.insert(11);
    m.remoteCheckProtocolType = 3;
    m.deviceControlVersion = in(o, {200, 520}) ? 0 : 2;
    // The firmware types that, for OEM 410, give password reset type 2 and reissue method 0.
    // Firmware 20 counts in groups A and C but not in B. watchRows repeats the same lists for the
    // mandatory recovery types, so both places must change together.
    const bool recFw = B ? in(fw, {1, 5, 6, 7, 8, 9, 12}) : in(fw, {1, 5, 6, 7, 8, 9, 12, 20});
    if (o == 410) m.regModePasswordResetType = recFw ? 2 : 0;
    else if (in(o, {110, 180, 200, 300})) m.regModePasswordResetType = 0;
    else if (o == 520 || (!B && o == 171)) m.regModePasswordResetType = 2;
    else m.regModePasswordResetType = 1;
    m.passwordReissueMethods.clear();
    // Group C reacts to firmware 3 alone, the other groups to 3 and 31. With firmware 31, method 1
    // is therefore present in group C and absent in A and B.
    if (C ? fw != 3 : !fw331) m.passwordReissueMethods.insert(1);
    m.passwordReissueMethods.insert(98);
    if (!B && o == 171) m.passwordReissueMethods.insert(0);
    if (o == 200) m.passwordReissueMethods.insert({0, 99});
    if (o == 410 && recFw) m.passwordReissueMethods.insert(0);
    m.remoteUpgradeProtocolVersion = (o == 410 || (!B && o == 171)) ? 2 : o == 200 ? 1 : 0;
    m.cameraRegMapExportVersion = 0; m.registerProtocolType = 0;
    m.addressConfigurationTypes = {0, 1};
    m.factoryDiagnosisSupportVersion = 1;
    m.troubleshootDumpSupportType = (in(o, {520, 590}) || (C && o == 200)) ? 1 : 2;
    if (!B && fw20) m.selfGuardCommandProtocolType = 1;
    m.mandatoryRecoveryAuthTypesUsage = o == 200 ? 2 : 1;
    m.passwordComplexityType = in(o, {180, 600}) ? 0 : 1;
    if (C) {
        // This and the branch below run after the OEM default and override it. With OEM 180 and
        // firmware 31, family 530000 ends at 2, while 531000, where only OEM 410 is affected,
        // stays at 0.
        if (o == 410 && fw == 3) m.passwordComplexityType = 2;
    } else if (fw331 && (in(c.family, {530000, 440000}) || o == 410)) {
        m.passwordComplexityType = 2;
    }
    if (c.family == 530000) m.siProtocolSupportTypes.clear();
}

void watchRows(Q7ProductInfo_NVR& r, const Ctx& c) {
    const bool B = c.g == Group::B, C = c.g == Group::C;
    const uint32_t o = c.o;
    auto& w = r.remoteWatchCaps;
    w.streamCount = 3; w.motionDrawing = false; w.audioSync = true; w.interactiveBandwidthControl = false;
    w.xframe = false; w.transferMultiStream = true; w.tickType = 1; w.interactiveBandwidthControlVersion = 0;
    w.commandTypes.insert({1, 4, 7});
    w.multicastVersion = 0; w.supportRequestKeyFrame = 1; w.imageQualitySettingVersion = 1; w.supportUseFrameAck = 1;
    if (!C) w.remoteAudioCommandVersion = 1;
    // These types belong to the admin capabilities although they are set among the watch rows.
    // They are inserted, not assigned, so entries from the constructor survive.
    auto& m = r.remoteAdminCaps;
    if (!B && o == 171) m.mandatoryRecoveryAuthTypes.insert(0);
    if (o == 200) m.mandatoryRecoveryAuthTypes.insert({0, 1});
    if (o == 410 && (B ? in(c.fw, {1, 5, 6, 7, 8, 9, 12}) : in(c.fw, {1, 5, 6, 7, 8, 9, 12, 20})))
        m.mandatoryRecoveryAuthTypes.insert(0);
    w.codecs.insert({1, 2, 3});
    r.remotePtzCaps.advancedPtz = true; r.remotePtzCaps.ptzPresetType = 1; r.remotePtzCaps.extraPtzCommands.push_back(1);
    r.remoteAudioCaps.type = 4; r.remoteAudioCaps.audioListType = 1; r.remoteAudioCaps.extraChannelType = 4;
}

void searchRows(Q7ProductInfo_NVR& r, const Ctx& c) {
    const bool A = c.g == Group::A, B = c.g == Group::B, C = c.g == Group::C;
    const uint32_t o = c.o;
    const uint16_t fw = c.fw;
    r.remoteRecordCaps.timeSync = r.remoteRecordCaps.retransfer = r.remoteRecordCaps.adaptiveRecording = false;
    // A group-wide default: modelAB may replace both this value and multiStreamSearchVersion for
    // models whose row has a non-zero dual. The two are kept equal in meaning in both places.
    const bool dual = !B && in(o, {171, 200, 410});
    r.remoteRecordCaps.supportDualRecording = dual;
    auto& s = r.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.archiveFandor = true; s.externalFandor = true; s.audioPlay = !C;
    s.q7searchVersion = 3; s.externalFandorVersion = 1;
    s.multiStreamSearchVersion = dual ? 1 : 0;
    s.serverSideLoaderVersion[9] = 0;
    events(r, c);
    if (in(o, {110, 180, 300, 410}) || (!B && o == 171)) r.remoteRecordCaps.additionalSupportBankTypes.insert(11);
    if ((A && in(o, {171, 410})) || (B && o == 410)) s.vaMetadataSearchVersion = 1;
    s.virtualChannelMap = 1;
    auto& k = r.remoteClipCopyCaps;
    k.version = 2; k.savePassword = k.encryptPassword = k.availableChannels = k.excludePlayer = k.existPlayer = true;
    k.partialClip = k.assignOffset = false;
    // The points where text-in is left out of clip copies; includeData then ends at 0 instead of
    // 1. modelAB uses the same condition to set the text-in count to 0 for groups A and B.
    const bool cut = o == 590 || (A && o == 200 && fw != 4);
    k.includeTextIn = !C && !cut;
    if (!C) {
        k.includeData = 1;
        if (o == 110 || (A && o == 520)) k.includeData = 5;
        if (o == 410 || (A && o == 171)) k.includeData = 13;
        if (cut) k.includeData = 0;
    }
    if (C ? fw == 3 : in(fw, {3, 31})) { k.supportHashLog = true; k.supportEncryptAlgorithms.insert(2); }
}

void lastRows(Q7ProductInfo_NVR& r, const Ctx& c) {
    const bool A = c.g == Group::A, B = c.g == Group::B, C = c.g == Group::C;
    const uint32_t o = c.o;
    r.remoteArchiveCaps.version = 1;
    // A default for groups A and B that modelAB empties again for rows with backup set. Group C
    // needs none, as modelC clears the set for all its models.
    if (!C) r.localBackupSupportCaps.supportTypes = {1};
    r.textInSearchCaps.version = 2; r.textInSearchCaps.matchWholeWord = false; r.textInSearchCaps.transactionWise = false;
    r.eventCaps.type = 1;
    r.streamChannelControlCaps.extraCommands.insert(0);
    r.recordDbCaps.type = 3;
    if ((A && in(o, {110, 171, 410, 520})) || (B && in(o, {110, 410}))) r.anprSupportCaps.anprVersion = 1;
    // Wider than the alarm-input rule in modelAB: OEM 200 in group B gets the network event types
    // here but no network alarm-input count there.
    const bool net = c.alarms && (A ? in(o, {171, 200, 410}) : B ? in(o, {200, 410}) : (o == 200 || c.fw == 20));
    if (net) { r.eventCaps.networkEventSupportType.insert(3); r.eventCaps.externalInfoSupportType.insert(1); }
    if (C) {
        auto& d = r.deviceCaps;
        // Group C has none of these local inputs and outputs, so they are zeroed explicitly.
        // modelC later sets only the camera, PIR, network-alarm and numeric-sensor counts and the
        // switch ports.
        d.audioInCount = d.audioOutCount = d.alarmInCount = d.alarmOutCount = d.textInCount = d.vaCount = 0;
        r.anprSupportCaps.anprCount = 0;
        auto& h = r.hybridDeviceCaps;
        h.switchable = false;
        h.localCameraCount = h.localAlarmInCount = h.localAlarmOutCount = h.localAudioInCount = h.localAudioOutCount = 0;
        h.networkAlarmInCount = h.networkAlarmOutCount = h.networkAudioInCount = h.networkAudioOutCount = 0;
    }
}

void family(Q7ProductInfo_NVR& r, const Ctx& c) {
    // The five steps write mostly separate fields, and the model step must follow them all.
    // Running it first would let lastRows refill the emptied backup types and searchRows undo a
    // row's dual value.
    accessRows(r, c);
    adminRows(r, c);
    watchRows(r, c);
    searchRows(r, c);
    lastRows(r, c);
}

// One model of groups A and B: anpr is 'a', 'b' or 'c'; ev a mask of E1 (1), E2 (2), E3 (4);
// dual -1 sets both dual values to 0, +1 to 1; backup true empties the local backup types.
struct RowAB {
    uint32_t code, family;
    uint8_t n, ain, aout, alin, alout, t, d;
    char anpr;
    uint8_t k, s, lain, laout, laudin, sw, ev;
    int dual;
    bool backup;
};

// Reading a row, 530303: 32 cameras, 33 audio inputs and outputs, 48 alarm inputs, 36 alarm
// outputs, 16 text-in channels; ev 5 is 1 + 4, so kE1 and kE3 are added and kE2 is not; dual -1
// turns dual recording off even for OEMs 171, 200 and 410.
constexpr RowAB kRowsAB[] = {
    {530001, 530000, 16, 17, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 1, 16, 1, 0, false},
    {530002, 530000, 32, 33, 33, 36, 33, 16, 4, 'a', 32, 64, 4, 1, 1, 16, 1, -1, false},
    {530003, 530000, 8, 9, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 1, 8, 1, 0, false},
    {530101, 530000, 4, 4, 5, 8, 5, 4, 1, 'a', 16, 16, 4, 1, 0, 4, 0, 0, true},
    {530102, 530000, 8, 8, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 0, 8, 0, 0, true},
    {530103, 530000, 16, 16, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 0, 8, 0, 0, true},
    {530104, 530000, 4, 4, 5, 8, 5, 4, 1, 'a', 16, 16, 4, 1, 0, 4, 1, 0, true},
    {530201, 530000, 8, 9, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 1, 8, 0, 0, true},
    {530202, 530000, 16, 17, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 1, 16, 0, 0, true},
    {530301, 530000, 16, 17, 17, 32, 20, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, 0, false},
    {530302, 530000, 32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 1, -1, false},
    {530303, 530000, 32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 5, -1, false},
    {531001, 531000, 16, 17, 17, 20, 17, 16, 4, 'a', 32, 32, 4, 1, 1, 16, 3, 0, false},
    {531002, 531000, 32, 33, 33, 36, 33, 16, 4, 'a', 32, 64, 4, 1, 1, 16, 3, -1, false},
    {531003, 531000, 8, 9, 9, 12, 9, 8, 2, 'a', 16, 32, 4, 1, 1, 8, 3, 0, false},
    {531301, 531000, 16, 17, 17, 32, 20, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 3, 0, false},
    {531302, 531000, 32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 3, -1, false},
    {531303, 531000, 32, 33, 33, 48, 36, 16, 4, 'b', 32, 0, 16, 4, 1, 5, 7, -1, false},
    {440001, 440000, 32, 33, 33, 36, 33, 16, 4, 'c', 64, 0, 4, 1, 1, 5, 0, 1, false},
    {440002, 440000, 64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 0, 0, false},
    {440003, 440000, 32, 33, 33, 36, 33, 16, 4, 'c', 64, 0, 4, 1, 1, 5, 4, 1, false},
    {440004, 440000, 64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 4, 0, false},
    {441001, 441000, 64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 2, 0, false},
    {441002, 441000, 64, 65, 65, 68, 65, 16, 4, 'c', 128, 0, 4, 1, 1, 5, 6, 0, false},
};

// Decides only the ANPR count; the version is set in lastRows by group. The columns differ within
// group A: for OEM 300 a column 'b' model gets a count of 16 while a column 'a' model keeps the
// constructor's value, and for OEM 520 it is the other way round.
bool anprOem(char column, uint32_t o) {
    if (column == 'a') return in(o, {110, 171, 410, 520});
    if (column == 'b') return in(o, {110, 171, 300, 410});
    return in(o, {110, 410});
}

void modelAB(Q7ProductInfo_NVR& r, const RowAB& row, const Ctx& c) {
    const bool A = c.g == Group::A;
    const uint32_t o = c.o;
    auto& d = r.deviceCaps;
    d.cameraCount = row.n; d.audioInCount = row.ain; d.audioOutCount = row.aout;
    d.alarmInCount = row.alin; d.alarmOutCount = row.alout;
    d.textInCount = (o == 590 || (A && o == 200 && c.fw != 4)) ? 0 : row.t;
    if (in(row.family, {531000, 441000})) d.nfoCount = 10;
    // For the OEMs left out, here and in the two rules below, the count is not set to 0 but stays
    // as the constructor made it.
    if (!in(o, {200, 300, 520})) d.pirCount = row.n;
    if (in(o, {2, 4, 110, 180, 300, 410, 560, 600}) || (A && o == 171)) d.vaCount = row.n;
    if (in(o, {2, 4, 180, 410, 560, 600}) || (A && o == 171)) d.alarmDeviceCount = row.d;
    if (anprOem(row.anpr, o)) r.anprSupportCaps.anprCount = row.t;
    if (c.alarms && (A ? in(o, {171, 200, 410}) : o == 410)) {
        d.networkDeviceInfo.alarmInCount = row.k;
        // A zero s means the model has no numeric sensors, so neither field is touched. With OEM
        // 410, firmware 20 and the flag on, 530001 gets 32 network alarm inputs and 32 sensors,
        // while 440002 gets 128 alarm inputs and no sensor entry.
        if (row.s && o == 410 && c.fw == 20) { d.numericSensorCount = row.s; r.commonServerInfo.dvrCommonInfo.insert(1); }
    }
    auto& h = r.hybridDeviceCaps;
    h.switchable = false; h.localCameraCount = 0; h.localAlarmInCount = row.lain; h.localAlarmOutCount = row.laout;
    h.localAudioInCount = row.laudin; h.localAudioOutCount = 1;
    h.networkCameraCount = h.networkAlarmInCount = h.networkAlarmOutCount = h.networkAudioInCount = h.networkAudioOutCount = row.n;
    h.switchPortCount = row.sw;
    if (row.ev & 2) addBoth(r, kE2);
    if (row.ev & 1) addBoth(r, kE1);
    if (row.ev & 4) addBoth(r, kE3);
    // Zero keeps what searchRows chose for the OEM. Non-zero overrides it for all OEMs: 440001 has
    // dual recording although group B otherwise has none.
    if (row.dual != 0) {
        r.remoteRecordCaps.supportDualRecording = row.dual > 0;
        r.remoteSearchCaps.multiStreamSearchVersion = row.dual > 0 ? 1 : 0;
    }
    if (row.backup) r.localBackupSupportCaps.supportTypes.clear();
}

// n serves as the camera, network camera, switch port and PIR count; s is the numeric sensor
// count, used only with OEM 410, firmware 20 and the flag on.
struct RowC { uint32_t code; uint8_t n, admin, watch, search, s; };
constexpr RowC kRowsC[] = {{840001, 4, 1, 3, 1, 16}, {840002, 4, 1, 3, 1, 16}, {840003, 8, 2, 6, 2, 32}};

void modelC(Q7ProductInfo_NVR& r, const RowC& row, const Ctx& c) {
    auto& d = r.deviceCaps;
    d.cameraCount = row.n;
    r.remoteAccessCaps.adminCount = row.admin; r.remoteAccessCaps.watchCount = row.watch;
    r.remoteAccessCaps.searchCount = row.search;
    if (!in(c.o, {200, 300, 520})) d.pirCount = row.n;
    r.hybridDeviceCaps.networkCameraCount = row.n; r.hybridDeviceCaps.switchPortCount = row.n;
    if (c.alarms && (c.o == 200 || c.fw == 20)) d.networkDeviceInfo.alarmInCount = 16;
    if (c.alarms && c.o == 410 && c.fw == 20) { d.numericSensorCount = row.s; r.commonServerInfo.dvrCommonInfo.insert(1); }
    r.localBackupSupportCaps.supportTypes.clear();
}

// The sweep: every OEM a row names, each with the firmware types its rows test (3 and 20 matter
// for every OEM only in family 840000; 3 and 31 are alike elsewhere), and both values of the
// network-alarm flag where a row tests it (the others take the factory's true).
constexpr uint32_t kOems[] = {0, 2, 3, 4, 110, 160, 171, 180, 200, 220, 300, 410, 480, 520, 560, 590, 600};
// Types that the rules treat alike are sampled, not listed in full: 1, 5 and 12 stand for the
// whole reset list 1, 5 to 9 and 12. A rule that splits such a list needs its new value added
// here.
constexpr uint16_t kFirmware410[] = {0, 1, 3, 5, 12, 13, 17, 20, 22, 31};
constexpr uint16_t kFirmware300[] = {0, 3, 22};
constexpr uint16_t kFirmware200[] = {0, 3, 4, 20};
constexpr uint16_t kFirmwareOther[] = {0, 31};
// Needs both 3 and 31, because group C tells them apart, and 20 for its alarm rule.
constexpr uint16_t kFirmwareOtherC[] = {0, 3, 20, 31};
// The other models of a family share its constructor: they sweep only what their rows test.
constexpr uint16_t kRowFirmware410[] = {0, 20};
// 4 is the firmware that changes the text-in count for OEM 200 in group A, a value modelAB sets.
constexpr uint16_t kRowFirmware200[] = {0, 4};
constexpr uint16_t kRowFirmwareC[] = {0, 20};
constexpr uint16_t kRowFirmwareOther[] = {0};
constexpr bool kBothFlags[] = {false, true};
constexpr bool kFactoryFlag[] = {true};

// The returned spans point into the constant arrays above, which have static storage, so they stay
// valid after the return.
std::span<const uint16_t> firmwareOf(uint32_t oem, uint32_t family, bool full) {
    if (!full) {
        if (oem == 410) return kRowFirmware410;
        if (oem == 200) return kRowFirmware200;
        return family == 840000 ? std::span<const uint16_t>(kRowFirmwareC) : std::span<const uint16_t>(kRowFirmwareOther);
    }
    if (oem == 410) return kFirmware410;
    if (oem == 300) return kFirmware300;
    if (oem == 200) return kFirmware200;
    return family == 840000 ? std::span<const uint16_t>(kFirmwareOtherC) : std::span<const uint16_t>(kFirmwareOther);
}

std::span<const bool> flagsOf(uint32_t oem, uint16_t fw, uint32_t family) {
    // Covers every point where a rule reads the alarm flag. A new rule that uses it for another
    // OEM must be added here, or it would be compared with the flag on only.
    return (in(oem, {171, 200, 410}) || (family == 840000 && fw == 20)) ? std::span<const bool>(kBothFlags)
                                                                         : std::span<const bool>(kFactoryFlag);
}

Group groupOf(uint32_t family) {
    return family == 840000 ? Group::C : in(family, {440000, 441000}) ? Group::B : Group::A;
}

// Compares the catalogue's product with the transcription for every sweep point; the full sweep
// for the first model of each family.
void compareSweep(uint32_t code, uint32_t fam, const std::function<void(Q7ProductInfo_NVR&, const Ctx&)>& model) {
    // Only codes ending in 001 qualify: 530101 % 1000 is 101 and takes the short sweep. In groups
    // A and B that means 61 points for the first model and 24 for each of the others.
    const bool full = code % 1000 == 1;
    int differences = 0;
    int points = 0;
    for (uint32_t oem : kOems)
        for (uint16_t fw : firmwareOf(oem, fam, full))
            for (bool flag : flagsOf(oem, fw, fam)) {
                BuildArguments arguments;
                arguments.code = code;
                arguments.oem = oem;
                arguments.firmwareType = fw;
                arguments.flag = flag;
                const auto actual = buildProduct(arguments);
                // Guards the dereference below. A null result ends the sweep of this one model,
                // since the assertion only returns from this function; the callers go on with the
                // next row.
                ASSERT_TRUE(actual) << code;
                // The name is copied from the actual product, so this comparison says nothing
                // about whether the name is right.
                Q7ProductInfo_NVR expected(1, fam, oem, fw, actual->name);
                expected.modelLine.push_back(code);
                const Ctx c{groupOf(fam), fam, oem, fw, flag};
                family(expected, c);
                model(expected, c);
                ++points;
                const auto differ = differingColumns(dumpColumns(expected), dumpColumns(*actual));
                // The count rises only for points that differ, because of the short circuit, and
                // only the first three are listed column by column. With ten differing points,
                // three are printed and the final check reports ten.
                if (!differ.empty() && ++differences <= 3) {
                    std::string list;
                    for (const auto& col : differ) list += " " + col;
                    ADD_FAILURE() << code << " oem " << oem << " fw " << fw << " flag " << flag << ":" << list;
                }
            }
    EXPECT_EQ(differences, 0) << code << " (of " << points << " points)";
}

void compareRows(Group group) {
    // The row is captured by reference, which is sound because compareSweep calls the function
    // only while it runs and the table is constant.
    for (const RowAB& row : kRowsAB)
        if (groupOf(row.family) == group)
            compareSweep(row.code, row.family, [&row](Q7ProductInfo_NVR& r, const Ctx& c) { modelAB(r, row, c); });
}

TEST(Family530000TranscriptionTest, Families530000And531000AgreeOverTheSweep) { compareRows(Group::A); }

TEST(Family530000TranscriptionTest, Families440000And441000AgreeOverTheSweep) { compareRows(Group::B); }

TEST(Family530000TranscriptionTest, Family840000AgreesOverTheSweep) {
    for (const RowC& row : kRowsC)
        compareSweep(row.code, 840000, [&row](Q7ProductInfo_NVR& r, const Ctx& c) { modelC(r, row, c); });
}

}  // namespace
}  // namespace Morv
