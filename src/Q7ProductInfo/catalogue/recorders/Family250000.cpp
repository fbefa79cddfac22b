// Recorder family 250000 and its nine models (4, 8 and 16 channels, each plain and in two
// partner variants), with the sub-families 251000 and 340000 that take its profile.
#include "Q7ProductInfo/catalogue/recorders/Family250000.h"

#include "Q7ProductInfo/catalogue/recorders/Family90000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Authority bit of the VNC viewer.
constexpr uint32_t vncAuthority = 0x80000;

// One number sets cameras, alarm inputs and text inputs, while audio is a fixed 4 in and 1 out
// whatever the channel count. With (16, 2, true) the device gets 16 cameras, 16 alarm inputs, 16
// text inputs, 2 alarm outputs, 4 audio inputs and 1 audio output. It overwrites these counts, so
// OEM exceptions to them must come after the call.
void setChannels250000(Q7ProductInfo_DVR& d, uint8_t n, uint8_t alarmOut, bool audio) {
    auto& device = d.deviceCaps;
    device.cameraCount = n;
    device.audioInCount = audio ? 4 : 0;
    device.audioOutCount = audio ? 1 : 0;
    device.alarmInCount = n;
    device.alarmOutCount = alarmOut;
    device.textInCount = n;
}

// Models 250007, 250001 and 250002; oem140 tells which OEM codes count as 140.
void setPlainModel250000(Q7ProductInfo_DVR& d, uint8_t n, bool audio, bool oem140) {
    setChannels250000(d, n, 2, audio);
    auto& users = d.remoteAccessCaps;
    // In hex the three values are 0xFBFDF here, 0x3FBFDF for OEM 480 and 0x7BFDF where oem140
    // holds. The last is the default without the vncAuthority bit 0x80000, and the OEM 480 value
    // is the default plus 0x300000.
    users.authorities = 1032159;
    if (d.oem == 480) users.authorities = 4177887;
    else if (oem140) users.authorities = 507871;
    else if (d.oem == 410) d.remoteAccessableCaps.supportPush = 1;
}

// The partner variants: no encrypted passwords and no VNC; T also has notifications.
enum class Partner { J, T };
// This undoes defaults that the family constructor has already set, so it must run after it. The
// encryption list is emptied together with the VNC flag, and 507871 (0x7BFDF) is the authority
// mask without the VNC bit, which keeps the three in agreement. Variant T leaves supportNamvo as
// the constructor decided it for the OEM.
void setPartnerModel250000(Q7ProductInfo_DVR& d, uint8_t n, bool audio, Partner partner) {
    setChannels250000(d, n, 2, audio);
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = false;
    access.saveEncryptionType = 0;
    if (partner == Partner::J) access.supportNamvo = false;
    access.supportVnc = false;
    access.vncEncryptionType.clear();
    if (partner == Partner::T) access.supportNemlo = 1;
    d.remoteAccessCaps.authorities = 507871;
}

// Without VNC support this returns early, so a recorder whose VNC is off gains neither an
// encryption type nor the authority bit.
void addVncEncryptionIfVnc(Q7ProductInfo_DVR& d, bool withAuthority) {
    if (!d.remoteAccessableCaps.supportVnc) return;
    add(d.remoteAccessableCaps.vncEncryptionType, {0});
    // The OR leaves the other authorities alone and can be repeated without harm: 0x7BFDF becomes
    // 0xFBFDF, and 0xFBFDF stays as it is.
    if (withAuthority) d.remoteAccessCaps.authorities |= vncAuthority;
}

}  // namespace

// The base class receives the family code, while the model code goes into modelLine. The body
// first sets the defaults and then the OEM exceptions; the model bodies later add channel counts
// and authorities on top, so a value set here may still be replaced.
Q7ProductInfo_Family250000::Q7ProductInfo_Family250000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool audio)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportPelvane = access.supportNamvo = access.supportVnc = true;
    access.supportAudio = access.supportRecord = access.supportDdns = access.supportOnvif = false;
    access.saveEncryptionType = 1;
    add(access.vncEncryptionType, {0});
    access.supportPush = 0;
    access.supportNemlo = 0;
    // These OEMs trade VNC and Namvo for DDNS. The encryption list was filled just above and has
    // to be cleared again, or it would name a type for a viewer that is switched off.
    if (oneOf(oem, {140, 141})) {
        access.supportNamvo = false;
        access.supportDdns = true;
        access.supportVnc = false;
        access.vncEncryptionType.clear();
    }
    // These three OEMs get push and Nemlo, whereas the longer list that follows gives Nemlo alone.
    // OEM 23 falls in the range 21 to 25 and so gets Nemlo without push. OEM 410 also leaves this
    // constructor without push, and gets it later from setPlainModel250000 or the 340000
    // constructor.
    if (oneOf(oem, {200, 242, 440})) access.supportPush = access.supportNemlo = 1;
    if ((oem >= 2 && oem <= 6) || (oem >= 21 && oem <= 25) ||
        oneOf(oem, {110, 120, 160, 180, 230, 243, 290, 300, 330, 410}))
        access.supportNemlo = 1;

    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    basicInfo.nvrType = 0;

    addVideoCodecs(videoCodecInfo, {4});
    // The audio argument must be followed through codecs, user counts, audio type, watch sync and
    // search playback, all in this constructor. The device's own audio counts are set separately
    // by setChannels250000, so both calls need the same answer.
    if (audio) addAudioCodecs(audioCodecInfo, {4});
    else audioCodecInfo.codecs.clear();

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = audio ? 10 : 0;
    users.audioOutCount = audio ? 1 : 0;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    add(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 1;

    remoteAudioCaps.type = audio ? 4 : 0;
    remoteWatchCaps.audioSync = audio;
    remoteSearchCaps.audioPlay = audio;

    auto& watch = remoteWatchCaps;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 1;
    watch.motionDrawing = watch.interactiveBandwidthControl = false;
    watch.interactiveBandwidthControlVersion = 0;

    remotePtzCaps.advancedPtz = true;
    remotePtzCaps.ptzPresetType = 1;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 2;
    search.externalFandor = true;
    add(search.events, {1, 2, 100, 201, 202, 203, 300, 400000, 3, 200000, 200001, 200003, 100002, 200005, 300001,
                        300002, 300003, 300004});
    // Code 300011 belongs to OEM 200 in both the search events and the general event list below.
    // The post-load fix-up adds it to the same two lists, so a change to one place needs the other
    // too.
    if (oem == 200) add(search.events, {300011});
    search.virtualChannelMap = 0;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 1;

    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = true;

    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 200, 201, 202, 203, 204, 300, 301, 400000, 400001, 100002, 100003,
                           100000, 100001});
    add(eventCaps.events, {200000, 200001, 200002, 200003, 200004, 200005, 200006, 200007, 200008});
    add(eventCaps.events, {300000, 300001, 300002, 300003, 300004, 300005, 300006, 300007});
    if (oem == 200) add(eventCaps.events, {300011});

    eventCaps.type = 1;
    recordDbCaps.type = 3;
}

// This works on the object passed in and repeats for loaded capabilities what the constructor
// decides for OEM 200 and VNC.
void Q7ProductInfo_Family250000::adjustCapsAfterLoad250000(Q7ProductInfo_DVR& d) {
    if (d.oem == 200) add(d.eventCaps.events, {300011});
    if (d.oem == 200) add(d.remoteSearchCaps.events, {300011});
    // The range 250001 to 250006 holds the 8 and 16 channel models; the 4 channel ones, 250007 to
    // 250009, fall outside it. The version must match exactly: 250005 at 1.0.1 gets search version
    // 1, while 250005 at 1.0.2 or 250007 at 1.0.1 keeps the value it had.
    const uint32_t model = modelCodeOf(d);
    // The first two releases searched with the older protocol.
    if (model >= 250001 && model <= 250006 && (d.swVersion == Q7String(u"1.0.0") || d.swVersion == Q7String(u"1.0.1")))
        d.remoteSearchCaps.q7searchVersion = 1;
    // False leaves the authorities untouched here, unlike in the 251000 and 340000 fix-ups, which
    // also set the VNC bit.
    addVncEncryptionIfVnc(d, false);
}

// The base constructor gets familyCode in place of a model code and pushes it to modelLine, so the
// line holds the family code followed by the model code. Audio is fixed to true, which is why
// these models take no flag.
Q7ProductInfo_Family251000::Q7ProductInfo_Family251000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family250000(familyCode, oem, name, true) {
    modelLine.push_back(modelCode);
    if (oem == 140) remoteAccessableCaps.supportNamvo = false;
    if (oem == 140) remoteAccessableCaps.supportDdns = true;
    // The base constructor turns VNC off and empties the encryption list for OEMs 140 and 141.
    // Both are restored here for every OEM, so this must stay after the base call; model 251002
    // switches them off again.
    remoteAccessableCaps.supportVnc = true;
    add(remoteAccessableCaps.vncEncryptionType, {0});
}

void Q7ProductInfo_Family251000::adjustCapsAfterLoad251000(Q7ProductInfo_DVR& d) { addVncEncryptionIfVnc(d, true); }

Q7ProductInfo_Family340000::Q7ProductInfo_Family340000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family250000(familyCode, oem, name, true) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    // This is the mask with the VNC bit 0x80000 set, matching VNC being switched on for every OEM
    // just above.
    remoteAccessCaps.authorities = 0xFBFDF;
    if (oneOf(oem, {360, 410, 440})) access.supportPush = 1;
    access.supportNemlo = 1;
    // This runs before the model body, where setChannels250000 writes audio counts of 4 and 1
    // again. The three models therefore zero those counts themselves for OEM 160.
    if (oem == 160) {
        removeRecorderAudio(*this);
        remoteWatchCaps.audioSync = false;
    }
}

void Q7ProductInfo_Family340000::adjustCapsAfterLoad340000(Q7ProductInfo_DVR& d) { addVncEncryptionIfVnc(d, true); }

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250007, 250007, Q7ProductInfo_Family250000) { setPlainModel250000(*this, 4, flag, oem == 140); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250001, 250001, Q7ProductInfo_Family250000) { setPlainModel250000(*this, 8, flag, oem == 140); }
// Here OEM 141 counts as 140 and gets authorities 507871; models 250007 and 250001 pass true for
// 140 alone.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250002, 250002, Q7ProductInfo_Family250000) { setPlainModel250000(*this, 16, flag, oneOf(oem, {140, 141})); }
// Model codes do not rise with channel count: in this variant 250009 has 4 channels, 250005 has 8
// and 250006 has 16.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250009, 250009, Q7ProductInfo_Family250000) { setPartnerModel250000(*this, 4, flag, Partner::J); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250005, 250005, Q7ProductInfo_Family250000) { setPartnerModel250000(*this, 8, flag, Partner::J); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250006, 250006, Q7ProductInfo_Family250000) { setPartnerModel250000(*this, 16, flag, Partner::J); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250008, 250008, Q7ProductInfo_Family250000) { setPartnerModel250000(*this, 4, flag, Partner::T); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250003, 250003, Q7ProductInfo_Family250000) { setPartnerModel250000(*this, 8, flag, Partner::T); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model250004, 250004, Q7ProductInfo_Family250000) { setPartnerModel250000(*this, 16, flag, Partner::T); }

Q7_RECORDER_MODEL(Q7ProductInfo_Model251001, 251001, Q7ProductInfo_Family251000) {
    setChannels250000(*this, 4, 1, true);
    remoteAccessCaps.authorities = 0xFBFDF;
}
// The hardware counts equal those of 251001. The family constructor has just enabled VNC, so the
// flag, the encryption list and the authority bit are all taken back here: 0x7BFDF is 0xFBFDF
// without 0x80000.
Q7_RECORDER_MODEL(Q7ProductInfo_Model251002, 251002, Q7ProductInfo_Family251000) {
    setChannels250000(*this, 4, 1, true);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = false;
    access.saveEncryptionType = 0;
    access.supportNamvo = access.supportVnc = false;
    access.vncEncryptionType.clear();
    remoteAccessCaps.authorities = 0x7BFDF;
}

// The 340000 models: channels, then the OEM changes.
Q7_RECORDER_MODEL(Q7ProductInfo_Model340001, 340001, Q7ProductInfo_Family340000) {
    setChannels250000(*this, 4, 1, true);
    // This has to follow setChannels250000, which would otherwise put the counts back to 4 and 1.
    if (oem == 160) deviceCaps.audioInCount = deviceCaps.audioOutCount = 0;
    if (oem == 410) remoteAdminCaps.dulvSetupType = 6;
    if (oem == 410) remoteAdminCaps.dulvSetupTypeDefault = 5;
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model340002, 340002, Q7ProductInfo_Family340000) {
    setChannels250000(*this, 8, 1, true);
    if (oem == 160) deviceCaps.audioInCount = deviceCaps.audioOutCount = 0;
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model340003, 340003, Q7ProductInfo_Family340000) {
    setChannels250000(*this, 16, 1, true);
    // For OEM 240 the shared counts are replaced after the call: 12 audio inputs instead of 4, and
    // 2 alarm outputs instead of 1. The 16 cameras and the single audio output stay.
    if (oem == 240) deviceCaps.audioInCount = 12;
    if (oem == 240) deviceCaps.alarmOutCount = 2;
    if (oem == 240) remoteAccessableCaps.supportPush = 1;
    if (oem == 160) deviceCaps.audioInCount = deviceCaps.audioOutCount = 0;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The array size is deduced, so a new model needs just its line, placed by code: 251003 would go
// between 251002 and 340001.
constexpr std::array recorders = {
    oemNameFlag<Q7ProductInfo_Model250001>(video, 250001, true),
    oemNameFlag<Q7ProductInfo_Model250002>(video, 250002, true),
    oemNameFlag<Q7ProductInfo_Model250003>(video, 250003, true),
    oemNameFlag<Q7ProductInfo_Model250004>(video, 250004, true),
    oemNameFlag<Q7ProductInfo_Model250005>(video, 250005, true),
    oemNameFlag<Q7ProductInfo_Model250006>(video, 250006, true),
    oemNameFlag<Q7ProductInfo_Model250007>(video, 250007, true),
    oemNameFlag<Q7ProductInfo_Model250008>(video, 250008, true),
    oemNameFlag<Q7ProductInfo_Model250009>(video, 250009, true),
    oemName<Q7ProductInfo_Model251001>(video, 251001),
    oemName<Q7ProductInfo_Model251002>(video, 251002),
    oemName<Q7ProductInfo_Model340001>(video, 340001),
    oemName<Q7ProductInfo_Model340002>(video, 340002),
    oemName<Q7ProductInfo_Model340003>(video, 340003),
};
// This is checked at compile time, so a table that fails the check stops the build rather than
// reaching a lookup.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to the constant table, which lives for the whole program, so callers may keep it
// and have nothing to free.
std::span<const Entry> family250000Entries() { return recorders; }

}  // namespace Morv::catalogue
