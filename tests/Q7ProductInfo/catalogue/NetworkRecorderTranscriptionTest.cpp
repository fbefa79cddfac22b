// A second, independent transcription of the network-recorder families 2170000 and 2171000
// with the common network-recorder settings: every model written out again as plain field assignments
// on a recorder of the category, compared column by column with what the catalogue builds,
// over a sweep of OEMs, firmware types and the network-alarm flag.
#include <gtest/gtest.h>

#include <span>

#include "CatalogueTestKit.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using VCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
using ACodec = Q7ProductInfoCaps::AudioCodecInfo::Codec;

// Rebuilds the expected recorder by hand and compares it with the built one at every combination
// of OEM, firmware type and flag. For each point compareSweep creates a bare recorder and passes
// it through common, shared2170, events2170 and then series2170 or series2171. The recorder is the
// only state these steps share: they read the OEM and firmware type from it and write their
// settings into it. The series step has to come last, because it replaces the dual-recording
// result that shared2170 leaves. The alarms argument is the sweep's flag.
bool in(uint32_t v, std::initializer_list<uint32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// For events that are both raised and searchable; the same codes go into the two sets.
void both(Q7ProductInfo_NVR& r, std::initializer_list<int32_t> codes) {
    r.eventCaps.events.insert(codes);
    r.remoteSearchCaps.events.insert(codes);
}
// For events that can be raised but not searched, so a code put here by mistake shows up as a
// difference in the search events.
void onlyEvents(Q7ProductInfo_NVR& r, std::initializer_list<int32_t> codes) { r.eventCaps.events.insert(codes); }

// ---- 2170000 and 2171000 ----

void common(Q7ProductInfo_NVR& r) {
    r.basicInfo.standAlone = true; r.basicInfo.hybrid = false; r.basicInfo.nvrType = 2;
    r.characterSetCaps.characterSet = 1;
    auto& a = r.remoteAccessableCaps;
    a.encryptPassword = a.supportSSL = a.supportRtp = a.supportAdmin = a.supportSearch = a.supportNamvo = true;
    a.supportNemlo = 1; a.supportPush = 1; a.portType = 1; a.saveEncryptionType = 1;
    // Values of false and 0 are written out too, so the expectation does not rest on what the
    // constructor leaves behind.
    a.supportAudio = a.supportRecord = a.supportDdns = a.supportOnvif = false;
    r.videoCodecInfo.codecs.insert(VCodec(4)); r.videoCodecInfo.codecs.insert(VCodec(7));
    r.remoteAccessCaps.recordCount = 0;
    // push_back adds to a list, so common may run only once per recorder; compareSweep creates a
    // new one for each point.
    r.remotePtzCaps.advancedPtz = true; r.remotePtzCaps.ptzPresetType = 1; r.remotePtzCaps.extraPtzCommands.push_back(1);
    r.remoteAudioCaps.type = 4; r.remoteAudioCaps.audioListType = 1;
    auto& m = r.remoteAdminCaps;
    m.remotePanicRecording = true; m.upgradeType = 2; m.eventLog = true; m.debugLog = true;
    m.setupWithExclusion = true; m.setupWithExcludeVersion = 1; m.logType = 2; m.logSearchFilter = 1;
    m.remoteResetTypes = {1, 2, 3, 4, 5, 6, 7};
    m.deviceInfo = true; m.uPnPCheckVersion = 1; m.dulvSetupType = 9; m.dulvSetupTypeDefault = 5;
    m.remoteCheckProtocolType = 3; m.factoryDiagnosisSupportVersion = 1; m.setupType = 1;
    m.registerProtocolType = 0; m.cameraRegMapExportVersion = 0; m.addressConfigurationTypes = {0, 1};
    // The one setting in common that depends on the OEM: 2 for OEM 200 and 1 for the others.
    m.mandatoryRecoveryAuthTypesUsage = r.oem == 200 ? 2 : 1;
    auto& w = r.remoteWatchCaps;
    w.motionDrawing = false; w.interactiveBandwidthControl = false; w.xframe = false;
    w.interactiveBandwidthControlVersion = 0; w.multicastVersion = 0;
    w.audioSync = true; w.transferMultiStream = true; w.tickType = 1; w.supportRequestKeyFrame = 1;
    w.imageQualitySettingVersion = 1; w.supportUseFrameAck = 1; w.streamCount = 3;
    w.commandTypes.insert({1, 4, 7}); w.codecs.insert({1, 2, 3});
    r.remoteRecordCaps.timeSync = r.remoteRecordCaps.retransfer = r.remoteRecordCaps.adaptiveRecording = false;
    auto& s = r.remoteSearchCaps;
    s.version = 4; s.tickType = 1; s.recInfoType = 2; s.q7searchVersion = 3;
    s.archiveFandor = true; s.externalFandor = true; s.externalFandorVersion = 1; s.virtualChannelMap = 1;
    s.serverSideLoaderVersion[9] = 0;
    auto& c = r.remoteClipCopyCaps;
    c.version = 2; c.savePassword = c.encryptPassword = c.availableChannels = c.excludePlayer = c.existPlayer = true;
    c.partialClip = c.assignOffset = false;
    r.remoteArchiveCaps.version = 1;
    r.eventCaps.type = 1;
    r.textInSearchCaps.version = 2; r.textInSearchCaps.matchWholeWord = false; r.textInSearchCaps.transactionWise = false;
    r.recordDbCaps.type = 3;
    r.streamChannelControlCaps.extraCommands.insert(0);
    r.hybridDeviceCaps.switchable = false; r.hybridDeviceCaps.localCameraCount = 0;
}

// Decides whether the recorder has video analytics; the shared settings, the events and both
// series steps ask it, so a change here moves the counts and the event lists together. OEM 410
// qualifies by firmware type (17 yes, 20 no), OEM 3 with everything but type 31, and the last five
// OEMs with any type.
bool vaOf(uint32_t oem, uint16_t fw) {
    return (oem == 410 && in(fw, {0, 1, 2, 17, 22, 23})) || (oem == 3 && fw != 31) || in(oem, {2, 4, 180, 300, 600});
}

// Settings that depend on OEM and firmware type but not on the model. The f2171 argument matters
// for one thing here, an extra authority bit for OEM 640.
void shared2170(Q7ProductInfo_NVR& r, bool f2171, bool alarms) {
    const uint32_t o = r.oem;
    const uint16_t fw = r.firmwareType;
    const bool va = vaOf(o, fw);
    // The plate-recognition condition; it also decides a clip-copy bit and the version further
    // down, and the counts in the series steps repeat it.
    const bool anpr = in(o, {171, 520}) || (o == 410 && in(fw, {17, 22, 23}));
    auto& a = r.remoteAccessableCaps;
    a.supportWatch = a.supportPelvane = a.supportRtsp = true;
    // The same condition adds authority 0x80000 below, so the two have to be changed together.
    a.supportVnc = in(o, {171, 180, 200, 300, 600}) || (o == 410 && !in(fw, {3, 31, 33}));
    if (a.supportVnc) a.vncEncryptionType.insert(0);
    if (in(o, {2, 4, 180, 300, 410, 600}) || (o == 3 && fw != 31)) a.supportIntercom = 1;
    for (int32_t id : {4, 1, 5, 6, 15, 16, 17, 18}) r.audioCodecInfo.codecs.insert(ACodec(id));
    // The relay types are an ordered list, so the sequence counts as well as the content; 3 is
    // left out.
    for (uint8_t t : {0, 1, 2, 4, 5, 6}) r.hybridRelayCaps.relayTypes.push_back(t);
    r.hybridDeviceCaps.localAudioInCount = 1; r.hybridDeviceCaps.localAudioOutCount = 1;
    auto& u = r.remoteAccessCaps;
    u.adminCount = 2; u.watchCount = 6; u.searchCount = 2; u.audioInCount = 10; u.audioOutCount = 1;
    // Bits 0 to 18 and bit 27. The additions below use bits 19, 24 and 25, which are still clear,
    // and each happens at most once, so += works like setting a bit. OEM 171 ends at 0x807FFFF +
    // 0x80000 + 0x1000000 + 0x2000000 = 0xB0FFFFF.
    u.authorities = 0x807FFFF;
    if (in(o, {171, 180, 200, 300, 600}) || (o == 410 && !in(fw, {3, 31, 33}))) u.authorities += 0x80000;
    if (in(o, {2, 3, 4, 171, 180, 200, 300, 410, 600})) u.authorities += 0x1000000;
    if (in(o, {2, 3, 4, 171, 180, 300, 410, 560, 600}) || (f2171 && o == 640)) u.authorities += 0x2000000;
    if (in(o, {171, 300, 410, 600}) && !in(fw, {3, 31, 33})) { u.support2FA = true; u.twoFAFunctions.insert({1, 2, 3}); }
    if (va) u.allAuthorities.insert(34);
    if (o == 410 && in(fw, {17, 22, 23})) u.allAuthorities.insert(36);
    u.allAuthorities.insert(33);
    if (!(o == 200 && fw != 4)) u.allAuthorities.insert(35);
    // Must follow the last change to authorities, since each set bit is copied into the set as its
    // own value, such as 1, 2 or 4. The codes 33 to 36 are not powers of two and cannot clash with
    // these. The unsigned 1u keeps the shift to bit 31 well defined.
    for (int bit = 0; bit < 32; ++bit) if (u.authorities & (1u << bit)) u.allAuthorities.insert(int32_t(1u << bit));
    r.remoteAudioCaps.extraChannelType = 4;
    auto& m = r.remoteAdminCaps;
    m.beepControl = 1;
    m.partialSetup = o == 200; m.partialSetupVersion = o == 200 ? 2 : 0;
    m.crmRemoteControlType = o == 200 ? 2 : (o == 410 && in(fw, {0, 1, 17, 22, 27, 35})) ? 1 : 0;
    m.crmRemoteDiagnosisType = in(o, {2, 3, 4, 171, 180, 200, 300, 410, 600}) ? 1 : 0;
    m.deviceControlTypes.clear();
    // Types 5 and 6 decide the version; 14 and 11 are added afterwards without touching it. OEM
    // 200 ends with no types and version 0, OEM 410 with firmware type 20 with 5, 6, 11 and 14 and
    // version 2.
    if (!(in(o, {200, 520}) || (o == 3 && fw == 31))) { m.deviceControlTypes.insert({5, 6}); m.deviceControlVersion = 2; }
    else m.deviceControlVersion = 0;
    if (in(o, {2, 4, 180, 300, 410, 600}) || (o == 3 && fw != 31)) m.deviceControlTypes.insert(14);
    if (o == 410 && fw == 20) { m.deviceControlTypes.insert(11); m.selfGuardCommandProtocolType = 1; }
    m.instantRecordingType = in(o, {171, 410}) ? 2 : 0;
    m.remoteUpgradeProtocolVersion = in(o, {171, 410}) ? 2 : o == 200 ? 1 : 0;
    m.troubleshootDumpSupportType = o == 520 ? 1 : 2;
    m.siProtocolSupportTypes.clear();
    if (o == 410 && fw == 1004) m.siProtocolSupportTypes.insert(1);
    const bool rec = in(o, {171, 200}) || (o == 410 && in(fw, {1, 5, 6, 7, 8, 9, 12, 27, 35}));
    // 98 is there for everyone and the rest is added by condition. OEM 200 with firmware type 0
    // gets 0, 1, 98 and 99; with type 31 it loses the 1.
    m.passwordReissueMethods = {98};
    if (!in(fw, {3, 31, 33})) m.passwordReissueMethods.insert(1);
    if (rec) { m.passwordReissueMethods.insert(0); m.mandatoryRecoveryAuthTypes.insert(0); }
    if (o == 200) { m.passwordReissueMethods.insert(99); m.mandatoryRecoveryAuthTypes.insert(1); }
    // The order of the branches matters for OEM 410, which both name: firmware type 5 stops here
    // with 2, while type 4 falls through to the next branch and gets 0.
    if (in(o, {171, 520}) || (o == 410 && in(fw, {1, 5, 6, 7, 8, 9, 12, 27, 35}))) m.regModePasswordResetType = 2;
    else if (in(o, {180, 200, 300, 410})) m.regModePasswordResetType = 0;
    else m.regModePasswordResetType = 1;
    // The firmware type is tested before the OEM: OEM 180 gets 2 with type 31 and 0 with type 0.
    m.passwordComplexityType = in(fw, {3, 31, 33}) ? 2 : in(o, {180, 600}) ? 0 : 1;
    r.remoteSearchCaps.audioPlay = true;
    if (va) r.remoteSearchCaps.vaMetadataSearchVersion = 1;
    r.remoteWatchCaps.remoteAudioCommandVersion = 1;
    // The OEMs without text-in. The series steps repeat this condition to set the text-in count to
    // 0, and the events use its opposite.
    const bool cut = (o == 200 && fw != 4) || (o == 3 && fw == 31);
    auto& c = r.remoteClipCopyCaps;
    // A bit mask: 1 is the base, 8 comes with analytics and 4 with plate recognition. OEM 410 with
    // firmware type 17 gets 9 | 4 = 13. The base bit is removed last, so OEM 200 with type 0 goes
    // from 1 to 0.
    c.includeData = va ? 9 : 1;
    if (anpr) c.includeData |= 4;
    if (cut) c.includeData &= ~1u;
    c.includeTextIn = !cut;
    if (in(fw, {3, 31, 33})) { c.supportHashLog = true; c.supportEncryptAlgorithms.insert(4); }
    if (in(o, {171, 180, 300, 410})) r.remoteRecordCaps.additionalSupportBankTypes.insert(11);
    if (anpr) r.anprSupportCaps.anprVersion = 1;
    r.localBackupSupportCaps.supportTypes = {1};
    if (va) r.eventCaps.bestShotFrameTypes.insert(127);
    if (alarms && in(o, {171, 200, 410})) { r.eventCaps.networkEventSupportType.insert(3); r.eventCaps.externalInfoSupportType.insert(1); }
    if (alarms && o == 410 && fw == 20) r.commonServerInfo.dvrCommonInfo.insert(1);
    // A first answer from OEM and firmware type alone; the series step may still turn it off for
    // the model. The multi-stream search version has to follow the same value.
    const bool dual = in(o, {2, 3, 4, 171, 180, 200, 300, 600}) || (o == 410 && fw != 27);
    r.remoteRecordCaps.supportDualRecording = dual;
    r.remoteSearchCaps.multiStreamSearchVersion = dual ? 1 : 0;
}

// This step only inserts, so the order of its lines does not matter. It repeats several conditions
// of shared2170, and a rule changed there usually needs the same change here.
void events2170(Q7ProductInfo_NVR& r, bool f2171, bool alarms) {
    const uint32_t o = r.oem;
    const uint16_t fw = r.firmwareType;
    const bool va = vaOf(o, fw);
    both(r, {1, 2, 3, 100, 201, 202, 100002, 200000, 200001, 200003, 200005, 200007, 200009, 200010, 200011, 200012,
             300001, 300002, 300003, 300004, 300011, 400000});
    onlyEvents(r, {4, 101, 200, 100000, 100001, 100003, 200002, 200004, 200008, 200013, 300000, 300005, 300006, 300007,
                   300024, 400001});
    // A list of exclusions, so an OEM it does not name gets these events. OEM 640 loses them in
    // 2171000 but keeps them in 2170000.
    if (!in(o, {2, 3, 4, 110, 180, 300, 520, 560, 590}) && !(f2171 && o == 640)) { both(r, {100006}); onlyEvents(r, {100004, 100005, 100007}); }
    if (!((o == 200 && fw != 4) || (o == 3 && fw == 31))) { both(r, {104, 205, 300, 500000, 500001}); onlyEvents(r, {105, 206, 301}); }
    if (in(o, {2, 4, 180, 300, 410, 600}) || (o == 3 && fw != 31))
        both(r, {207, 208, 1100000, 1100001, 1100002, 1100003, 1100004, 1100005, 1100006});
    if (va || o == 171) both(r, {102, 103, 800013, 800014, 800016, 800017});
    if (va) both(r, {400, 401, 800008, 800009, 800010, 800011, 800022, 800023, 800025, 800026, 800029, 800030, 800032, 800033,
                     800035, 800036, 800037, 800038, 800041, 800042, 800053, 800054, 800061, 800062});
    if (in(o, {171, 410})) both(r, {400002, 400003});
    if (o != 520) both(r, {400004, 400005});
    // Narrower than the analytics condition for OEM 410: firmware type 22 has the analytics events
    // above but not these two.
    if ((o == 3 && fw != 31) || (o == 410 && in(fw, {1, 17}))) both(r, {800039, 800040});
    if (in(o, {171, 520}) || (o == 410 && in(fw, {17, 22, 23}))) both(r, {810001, 810002});
    if (o == 410 && in(fw, {17, 22, 23})) both(r, {900001, 900002});
    if (o == 410 && fw == 13) both(r, {303, 304, 300023});
    if (o == 410 && fw == 20) both(r, {1260000000, 1260000001});
    if (o == 200 && fw == 4) both(r, {1210000000, 1210000001, 1210000002, 1210000003});
    if (alarms && in(o, {171, 200, 410})) both(r, {1000000, 1000001});
}

void series2170(Q7ProductInfo_NVR& r, uint8_t n, bool alarms) {
    const uint32_t o = r.oem;
    const uint16_t fw = r.firmwareType;
    // The channel count capped at 16, used for the text-in, plate-recognition and switch-port
    // counts.
    const uint8_t m = n < 16 ? n : 16;
    auto& d = r.deviceCaps;
    // The totals are network channels plus the local connectors set below: with 32 channels there
    // are 33 audio inputs, 36 alarm inputs and 16 text inputs.
    d.cameraCount = n; d.audioInCount = d.audioOutCount = d.alarmOutCount = n + 1; d.alarmInCount = n + 4; d.textInCount = m;
    if (vaOf(o, fw)) d.vaCount = n;
    if (o == 410) {
        // One alarm device for every four channels, at most 4: 8 channels give 2, 16 give 4, and
        // 32 also give 4.
        if (in(fw, {17, 22, 23})) { r.anprSupportCaps.anprCount = m; d.alarmDeviceCount = n / 4 < 4 ? n / 4 : 4; }
    } else {
        if (in(o, {520, 171})) r.anprSupportCaps.anprCount = m;
        // Has to come after the count was set to m above, which it overrides.
        if ((o == 200 && fw != 4) || (o == 3 && fw == 31)) d.textInCount = 0;
    }
    auto& h = r.hybridDeviceCaps;
    h.switchable = false; h.localCameraCount = 0; h.localAlarmInCount = 4; h.localAlarmOutCount = 1;
    h.localAudioInCount = 1; h.localAudioOutCount = 1;
    h.networkCameraCount = h.networkAlarmInCount = h.networkAlarmOutCount = h.networkAudioInCount = h.networkAudioOutCount = n;
    h.switchPortCount = m;
    if (alarms && in(o, {410, 200, 171})) {
        // Twice the channels but at most 32: 8 channels give 16, 16 and 32 channels both give 32.
        d.networkDeviceInfo.alarmInCount = 2 * n < 32 ? 2 * n : 32;
        // Here 32 is the lower limit instead: 8 and 16 channels give 32 sensors, 32 channels give
        // 64.
        if (o == 410 && fw == 20) { d.numericSensorCount = 2 * n > 32 ? 2 * n : 32; r.commonServerInfo.dvrCommonInfo.insert(1); }
    }
    // Overrides what shared2170 decided from the OEM: the 32-channel models have no dual recording
    // for any OEM. Run before shared2170, this would be undone.
    if (n > 16) { r.remoteRecordCaps.supportDualRecording = false; r.remoteSearchCaps.multiStreamSearchVersion = 0; }
    both(r, {200009, 200010, 200011, 200012});
}

// One model of 2171000. The a and b members are the local alarm inputs and outputs, alarms and
// sensors the counts used when the flag is set, dualByOem lets the OEM rule for dual recording
// apply, and events adds two more event codes. The rows are filled by position, so the order of
// the members must match them.
struct Row2171 { uint32_t code; uint8_t n, a, b, alarms, sensors; bool dualByOem, events; };

void series2171(Q7ProductInfo_NVR& r, const Row2171& row, bool alarms) {
    const uint32_t o = r.oem;
    const uint16_t fw = r.firmwareType;
    const uint8_t n = row.n;
    auto& d = r.deviceCaps;
    // 2171001 has 32 channels with 16 and 4 local connectors, which makes 48 alarm inputs and 36
    // outputs; 2171101 has 64 with 4 and 1, which makes 68 and 65.
    d.cameraCount = n; d.audioInCount = d.audioOutCount = n + 1; d.alarmInCount = n + row.a; d.alarmOutCount = n + row.b;
    d.textInCount = 16;
    if (vaOf(o, fw)) d.vaCount = n;
    if (o == 410 && in(fw, {17, 22, 23})) { r.anprSupportCaps.anprCount = 16; d.alarmDeviceCount = 4; }
    if (o != 410) {
        if (in(o, {520, 171})) r.anprSupportCaps.anprCount = 16;
        if ((o == 200 && fw != 4) || (o == 3 && fw == 31)) d.textInCount = 0;
    }
    auto& h = r.hybridDeviceCaps;
    h.switchable = false; h.localCameraCount = 0; h.localAlarmInCount = row.a; h.localAlarmOutCount = row.b;
    h.localAudioInCount = 1; h.localAudioOutCount = 1;
    h.networkCameraCount = h.networkAlarmInCount = h.networkAlarmOutCount = h.networkAudioInCount = h.networkAudioOutCount = n;
    // Fixed at 5 for every row, unlike 2170000, where it follows the channel count.
    h.switchPortCount = 5;
    both(r, {200009, 200010, 200011, 200012});
    // The model rule.
    if (alarms && in(o, {410, 200, 171})) {
        // Taken from the row because the 2170000 formulas do not hold here: 2171101 with 64
        // channels has 128 network alarm inputs and 64 sensors, where they would give 32 and 128.
        d.networkDeviceInfo.alarmInCount = row.alarms;
        if (o == 410 && fw == 20) { d.numericSensorCount = row.sensors; r.commonServerInfo.dvrCommonInfo.insert(1); }
    }
    // Replaces the value from shared2170. The row decides, not the channel count: 2171001 and
    // 2171201 both have 32 channels, but only the second may record dual streams.
    const bool on = row.dualByOem && (in(o, {2, 3, 4, 171, 180, 200, 300, 600}) || (o == 410 && fw != 27));
    r.remoteRecordCaps.supportDualRecording = on;
    r.remoteSearchCaps.multiStreamSearchVersion = on ? 1 : 0;
    if (row.events) both(r, {300019, 300020});
}

// The sweep: every OEM any row names and both flags; OEM 410 with every firmware type a row
// names, the other OEMs with the firmware types their rows test.
constexpr uint32_t kOems[] = {0, 2, 3, 4, 110, 160, 171, 180, 200, 220, 300, 410, 480, 520, 560, 590, 600, 640};
constexpr uint16_t kFirmware410[] = {0, 1, 3, 4, 5, 13, 17, 20, 22, 27, 31, 33, 35, 1004};
// Type 4 tests the exception for OEM 200, 31 the one for OEM 3, and 31 and 33 the password rules.
// A rule for a further firmware type is compared only once that type is added to the matching
// list.
constexpr uint16_t kFirmwareOther[] = {0, 4, 31, 33};

std::unique_ptr<Q7ProductInfo> built(uint32_t code, uint32_t oem, uint16_t fw, bool flag) {
    BuildArguments arguments;
    arguments.code = code;
    arguments.oem = oem;
    arguments.firmwareType = fw;
    arguments.flag = flag;
    return buildProduct(arguments);
}

// Compares the catalogue's product with the transcription for every sweep point.
void compareSweep(uint32_t code, uint32_t family, const std::function<void(Q7ProductInfo_NVR&, bool)>& transcribe) {
    // Counts the sweep points that differ, not the columns. A model has 17 OEMs with 4 firmware
    // types and one with 14, each with both flag values, which makes 164 points.
    int differences = 0;
    for (uint32_t oem : kOems)
        for (uint16_t fw : oem == 410 ? std::span<const uint16_t>(kFirmware410) : std::span<const uint16_t>(kFirmwareOther))
            for (bool flag : {false, true}) {
                const auto actual = built(code, oem, fw, flag);
                // The name is copied from the built product, so this comparison says nothing about
                // names. A new recorder per point keeps settings from one OEM from leaking into
                // the next.
                Q7ProductInfo_NVR expected(1, family, oem, fw, actual->name);
                expected.modelLine.push_back(code);
                transcribe(expected, flag);
                const auto differ = differingColumns(dumpColumns(expected), dumpColumns(*actual));
                // The counter rises only when columns differ, and the first three such points are
                // reported with their column names. One wrong rule can fail many points, so the
                // rest appear just in the total below.
                if (!differ.empty() && ++differences <= 3) {
                    std::string list;
                    for (const auto& c : differ) list += " " + c;
                    ADD_FAILURE() << code << " oem " << oem << " fw " << fw << " flag " << flag << ":" << list;
                }
            }
    EXPECT_EQ(differences, 0) << code;
}

TEST(NetworkRecorderTranscriptionTest, Family2170000AgreesOverTheSweep) {
    // Each code with its channel count, the one thing series2170 needs to know about the model.
    const std::pair<uint32_t, uint8_t> models[] = {{2170001, 32}, {2170002, 16}, {2170003, 8}, {2170004, 32},
                                                   {2170005, 16}, {2170006, 8},  {2170101, 16}, {2170102, 8}};
    for (const auto& [code, n] : models)
        compareSweep(code, 2170000, [n = n](Q7ProductInfo_NVR& r, bool alarms) {
            common(r);
            shared2170(r, false, alarms);
            events2170(r, false, alarms);
            series2170(r, n, alarms);
        });
}

TEST(NetworkRecorderTranscriptionTest, Family2171000AgreesOverTheSweep) {
    // 2171001 and 2171003 differ only in the last value, the extra events, and so do 2171101 and
    // 2171102, and 2171201 and 2171202.
    const Row2171 rows[] = {{2171001, 32, 16, 4, 32, 64, false, false}, {2171002, 16, 16, 4, 32, 32, true, false},
                            {2171003, 32, 16, 4, 32, 64, false, true},  {2171101, 64, 4, 1, 128, 64, false, false},
                            {2171102, 64, 4, 1, 128, 64, false, true},  {2171201, 32, 4, 1, 32, 64, true, false},
                            {2171202, 32, 4, 1, 32, 64, true, true}};
    // The lambda may hold the row by reference because compareSweep finishes using it before it
    // returns.
    for (const Row2171& row : rows)
        compareSweep(row.code, 2171000, [&row](Q7ProductInfo_NVR& r, bool alarms) {
            common(r);
            shared2170(r, true, alarms);
            events2170(r, true, alarms);
            series2171(r, row, alarms);
        });
}

}  // namespace
}  // namespace Morv
