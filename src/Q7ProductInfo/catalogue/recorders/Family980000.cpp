// Recorder families 980000 to 982000, 2370000 to 2372000, 2750000 and 2751000 and their models,
// and the four shared capability builders. The builders are one profile: 2370000 and 2750000
// differ from 980000, and 2360000 from 980000, in the rows marked by their conditions.
#include "Q7ProductInfo/catalogue/recorders/Family980000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The four values choose rows inside one builder. B2370000 and B2750000 take the same branch in
// each condition except the one that sets supportPush, so a new difference between those two needs
// its own test of b.
enum class Profile { B980000, B2370000, B2750000, B2360000 };

// Fills the capability groups of d in place, choosing rows by OEM, firmware type and profile. A
// row whose condition fails is skipped, so that field keeps whatever d already held. For the
// families constructed here it runs in the family constructor, and model-specific values are
// written over it afterwards.
void buildCommonCaps(Q7ProductInfo_DVR& d, uint32_t oem, uint16_t firmwareType, Profile b) {
    const bool b980 = b == Profile::B980000;
    const bool b2360 = b == Profile::B2360000;
    // Covers both later profiles: B2750000 also gets dulvSetupType 9, remoteCheckProtocolType 3,
    // frame acknowledgement and the longer list of password firmware types.
    const bool b2370 = b == Profile::B2370000 || b == Profile::B2750000;
    // 2360000 has the OEM-300 rows of the others only for OEM 410.
    const bool oem410or300 = b2360 ? oem == 410 : oneOf(oem, {300, 410});

    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = !b980;
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    // Each branch assigns 0 or 1, so no earlier value survives. OEM 2 gets 1 under B2750000 but 0
    // under the other three profiles, and OEM 300 gets 0 only under B2360000. OEM 200 is in none
    // of the lists; applyOem200Caps2371000 switches push on for it later.
    if (b == Profile::B2750000) access.supportPush = oneOf(oem, {2, 3, 4, 242, 300, 410, 600}) ? 1 : 0;
    else if (b2360) access.supportPush = oneOf(oem, {242, 410}) ? 1 : 0;
    else access.supportPush = oneOf(oem, {242, 300, 410}) ? 1 : 0;
    access.supportNemlo = 1;

    d.characterSetCaps.characterSet = 0;

    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    d.basicInfo.nvrType = 0;
    d.basicInfo.analogHd = true;
    d.basicInfo.analogHdType = 1;

    addVideoCodecs(d.videoCodecInfo, {4, 7});
    addAudioCodecs(d.audioCodecInfo, {4});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // In binary the low 20 bits are set except 0x20 and 0x4000. The OEM-200 variant later clears
    // 0x80000 as well.
    users.authorities = 0xFBFDF;
    if (!b2360) add(users.allAuthorities, {37, 33});
    // Comes after the assignment of authorities because it works from that mask. The 2360000
    // profile skips both this step and the two explicit entries above.
    if (!b2360) users.setAllAuthoritiesFromMask();

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    add(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 1;
    admin.uPnPCheckVersion = 1;
    if (oem410or300) admin.instantRecordingType = 2;
    admin.factoryDiagnosisSupportVersion = 1;
    if (b2370) admin.dulvSetupType = 9;
    if (b2370) admin.remoteCheckProtocolType = 3;
    // The firmware type matters only together with OEM 410. With firmware type 15, a 2370000
    // recorder of OEM 410 gets reset type 2 and complexity type 1, while a 980000 recorder of the
    // same OEM keeps its earlier values, since that profile accepts type 1 alone.
    const bool passwordFirmware = b2370 ? oneOf(firmwareType, {1, 15, 20, 24}) : firmwareType == 1;
    if (oem == 410 && passwordFirmware) {
        admin.regModePasswordResetType = 2;
        admin.passwordComplexityType = 1;
    }

    auto& watch = d.remoteWatchCaps;
    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    // These two rows belong together: OEM 480 has one stream and no multi-stream transfer, every
    // other OEM two streams with transfer. Change both conditions at once.
    watch.streamCount = oem == 480 ? 1 : 2;
    watch.transferMultiStream = oem != 480;
    watch.tickType = 1;
    add(watch.commandTypes, {0});
    watch.interactiveBandwidthControlVersion = 0;
    if (!b2360) watch.supportRequestKeyFrame = 1;
    if (!b2360) add(watch.codecs, {2});
    if (b2370) watch.supportUseFrameAck = 1;

    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});

    d.remoteAudioCaps.type = 4;

    auto& record = d.remoteRecordCaps;
    record.timeSync = record.retransfer = record.adaptiveRecording = false;

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 2;
    search.externalFandor = true;
    search.audioPlay = true;
    // The searchable events are kept apart from the events in eventCaps further down, and the two
    // lists differ: 101 and 200, for example, appear only there. An event meant for both has to be
    // added in both places.
    add(search.events, {1, 2, 100, 201, 202, 300, 400000, 3, 200000, 200001, 200003, 100002, 200005, 300001, 300002,
                        300003, 300004});
    // Only 104 becomes searchable; eventCaps gets 104 and 105 for the same profile. The next row
    // follows the same pattern, with 203 here and 203 and 204 there.
    if (b980) add(search.events, {104});
    if (!b2360) add(search.events, {203});
    if (oem410or300) add(search.events, {400003, 400002});
    // Not the same test as oem410or300: the three other profiles get this version for every OEM,
    // while 2360000 gets it for OEM 410 only.
    if (!b2360 || oem == 410) search.privacyZoneInfoVersion = 1;
    if (!b2360) search.multiStreamSearchVersion = 1;
    search.virtualChannelMap = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;

    d.remoteArchiveCaps.version = 1;

    d.textInSearchCaps.version = 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = true;

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 200, 201, 202, 300, 301, 400000, 400001, 100002, 100003, 100000, 100001});
    if (b980) add(events, {104, 105});
    if (!b2360) add(events, {203, 204});
    // Both ends are included, so this adds nine events, 200000 to 200008, and the next row eight,
    // 300000 to 300007. Event 300011 lies outside and is added only by the OEM-200 variant.
    addRange(events, 200000, 200008);
    addRange(events, 300000, 300007);
    if (oem410or300) add(events, {400002, 400003});
    d.eventCaps.type = 1;

    d.recordDbCaps.type = 3;
}

// The counts of a model: cameras, four audio inputs, one audio output, alarm inputs, one alarm
// output and text inputs.
void setCounts980000(Q7ProductInfo_DVR& d, uint8_t cameras, uint8_t alarmIns) {
    // The camera count is passed a second time as the text-input count. For 2372001 the call with
    // 16 and 4 gives 16 cameras, 16 text inputs, 4 alarm inputs, 4 audio inputs and one output of
    // each kind.
    setCounts(d, cameras, 4, 1, alarmIns, 1, cameras);
}

}  // namespace

// The unnamed parameter keeps the four builders on one signature, which lets the constructor macro
// below call whichever builder it is given with the same arguments.
void catalogue::buildCommonCaps980000(Q7ProductInfo_DVR& d, uint32_t, uint32_t oem, uint16_t firmwareType) {
    buildCommonCaps(d, oem, firmwareType, Profile::B980000);
}
void catalogue::buildCommonCaps2370000(Q7ProductInfo_DVR& d, uint32_t, uint32_t oem, uint16_t firmwareType) {
    buildCommonCaps(d, oem, firmwareType, Profile::B2370000);
}
void catalogue::buildCommonCaps2750000(Q7ProductInfo_DVR& d, uint32_t, uint32_t oem, uint16_t firmwareType) {
    buildCommonCaps(d, oem, firmwareType, Profile::B2750000);
}
void catalogue::buildCommonCaps2360000(Q7ProductInfo_DVR& d, uint32_t, uint32_t oem, uint16_t firmwareType) {
    buildCommonCaps(d, oem, firmwareType, Profile::B2360000);
}

// Changes a profile that buildCommonCaps has already filled, so it must run after the builder,
// which would otherwise overwrite it. For OEM 200 it turns dulvSetupType from 9 to 5,
// remoteCheckProtocolType from 3 to 2, supportUseFrameAck from 1 to 0 and supportPush from 0 to 1.
void catalogue::applyOem200Caps2371000(Q7ProductInfo_DVR& d) {
    auto& admin = d.remoteAdminCaps;
    replace(admin.passwordReissueMethods, {0, 1});
    replace(admin.mandatoryRecoveryAuthTypes, {0, 1});
    admin.mandatoryRecoveryAuthTypesUsage = 2;
    admin.regModePasswordResetType = 0;
    admin.partialSetup = true;
    admin.partialSetupVersion = 2;
    admin.crmRemoteControlType = 1;
    admin.crmRemoteDiagnosisType = 1;
    admin.remoteUpgradeProtocolVersion = 1;
    admin.troubleshootDumpSupportType = 2;
    admin.dulvSetupType = 5;
    admin.remoteCheckProtocolType = 2;

    // Clears one bit and keeps the rest: 0xFBFDF becomes 0x7BFDF. The same authority is removed
    // from allAuthorities below, because changing the mask does not by itself change that
    // collection.
    d.remoteAccessCaps.authorities &= ~0x80000u;
    d.remoteWatchCaps.supportUseFrameAck = 0;
    remove(d.remoteAccessCaps.allAuthorities, {0x80000});
    add(d.remoteAccessCaps.allAuthorities, {0x1000000});

    auto& access = d.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    access.supportPush = 1;

    add(d.remoteSearchCaps.events, {300011});
    remove(d.remoteSearchCaps.events, {203});
    add(d.eventCaps.events, {300011});
    // Takes back what the builder added for the 2370000 and 2750000 profiles: 203 from the
    // searchable events, 203 and 204 from the device events.
    remove(d.eventCaps.events, {203, 204});
}

// The model code is appended last because lastCode and modelCodeOf read the model from the end of
// the line. The parameter firmwareType hides the member of the same name, hence this->. Inside the
// constructor, familyCode is the constant of the class being defined, so one body serves every
// family.
#define Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Name, Build)                                                  \
    Name::Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name)               \
        : Q7ProductInfo_DVR(1, familyCode, oem, name) {                                                     \
        modelLine.push_back(modelCode);                                                                     \
        this->firmwareType = firmwareType;                                                                  \
        Build(*this, modelCode, oem, firmwareType);                                                         \
    }

// Families that share a builder differ at this step only in their family code; counts, dual
// recording and OEM variants are left to the models.
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family980000, buildCommonCaps980000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family981000, buildCommonCaps980000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family982000, buildCommonCaps980000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family2370000, buildCommonCaps2370000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family2371000, buildCommonCaps2370000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family2372000, buildCommonCaps2370000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family2750000, buildCommonCaps2750000)
Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family2751000, buildCommonCaps2750000)

#undef Q7_BUILT_RECORDER_FAMILY_CONSTRUCTOR

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model980001, 980001, Q7ProductInfo_Family980000) {
    // The 980000 builder skips these three rows, so this model sets them itself, to the values the
    // 2370000 profile has. Models 981001 and 982001 do not set them.
    remoteWatchCaps.supportUseFrameAck = 1;
    remoteAdminCaps.dulvSetupType = 9;
    remoteAdminCaps.remoteCheckProtocolType = 3;
    setCounts980000(*this, 4, 4);
    remoteRecordCaps.supportDualRecording = 1;
}
Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model981001, 981001, Q7ProductInfo_Family981000) {
    setCounts980000(*this, 8, 8);
    remoteRecordCaps.supportDualRecording = 1;
}
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model982001, 982001, Q7ProductInfo_Family982000) {
    setCounts980000(*this, 16, 16);
    // Needs both the flag and OEM 410. The block writes the network alarm-input count, a different
    // field from the 16 alarm inputs set above, so the two counts stand side by side.
    if (flag && oem == 410) applyVariantBlock(*this, true);
    // The 16-channel model has no dual recording.
    remoteRecordCaps.supportDualRecording = 0;
}
Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model2370001, 2370001, Q7ProductInfo_Family2370000) {
    setCounts980000(*this, 4, 4);
    remoteRecordCaps.supportDualRecording = 1;
}
Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model2371001, 2371001, Q7ProductInfo_Family2371000) {
    // The family constructor has already run the builder, so the variant can overwrite its rows.
    // It touches no device counts, which leaves the setCounts980000 call independent of it.
    if (oem == 200) applyOem200Caps2371000(*this);
    setCounts980000(*this, 8, 8);
    remoteRecordCaps.supportDualRecording = 1;
}
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model2372001, 2372001, Q7ProductInfo_Family2372000) {
    // Sixteen cameras but four alarm inputs, unlike 982001, which has sixteen of each.
    setCounts980000(*this, 16, 4);
    if (flag && oem == 410) applyVariantBlock(*this, true);
    remoteRecordCaps.supportDualRecording = 1;
}
Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model2750001, 2750001, Q7ProductInfo_Family2750000) {
    setCounts980000(*this, 4, 4);
    remoteRecordCaps.supportDualRecording = 1;
}
Q7_RECORDER_MODEL_FW(Q7ProductInfo_Model2751001, 2751001, Q7ProductInfo_Family2751000) {
    // Shares the variant with 2371001. This works because both builders leave the same values for
    // OEM 200, push included.
    if (oem == 200) applyOem200Caps2371000(*this);
    setCounts980000(*this, 8, 8);
    remoteRecordCaps.supportDualRecording = 1;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Each model above needs an entry here, placed by ascending code.
constexpr std::array recorders = {
    oemFwName<Q7ProductInfo_Model980001>(video, 980001),
    oemFwName<Q7ProductInfo_Model981001>(video, 981001),
    oemFwNameFlag<Q7ProductInfo_Model982001>(video, 982001, false),
    oemFwName<Q7ProductInfo_Model2370001>(video, 2370001),
    oemFwName<Q7ProductInfo_Model2371001>(video, 2371001),
    oemFwNameFlag<Q7ProductInfo_Model2372001>(video, 2372001, false),
    oemFwName<Q7ProductInfo_Model2750001>(video, 2750001),
    oemFwName<Q7ProductInfo_Model2751001>(video, 2751001),
};
// Stops the build when an entry is out of order or a code appears twice; a code such as 2371001
// has to stand between 2370001 and 2372001.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to an array with static storage, so it stays valid for the whole run and callers
// own nothing.
std::span<const Entry> family980000Entries() { return recorders; }

}  // namespace Morv::catalogue
