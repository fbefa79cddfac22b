// Recorder families 10100, 120000, 140000, 150000, 160000 and 190000 and their models. The
// families 140000, 160000 and 190000 set the base profile of 150000 with the differences marked
// by their conditions.
#include "Q7ProductInfo/catalogue/recorders/Family10100.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// Selects which family's differences applyBaseProfile150000 applies. Each of the four constructors
// passes its own value.
enum class Base { F140000, F150000, F160000, F190000 };

// A line without a condition reaches all four families, so a change for one of them needs a
// condition. The profile appends to codec and event lists and is meant to run once, from the
// constructor.
void applyBaseProfile150000(Q7ProductInfo_DVR& d, Base base) {
    // There is no constant for 150000: it is the plain case in which all three are false.
    const bool f140 = base == Base::F140000;
    const bool f160 = base == Base::F160000;
    const bool f190 = base == Base::F190000;

    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = false;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    // 160000 and 190000 go without audio access. The same condition sets their audio user counts
    // and remoteAudioCaps.type to 0 below, while codec 1 and audioPlay are still set for all four
    // families.
    access.supportAudio = !(f160 || f190);
    access.supportRecord = false;
    access.supportPelvane = !f190;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;

    addVideoCodecs(d.videoCodecInfo, {f160 ? 2 : 3});
    addAudioCodecs(d.audioCodecInfo, {1});

    // The 190000 models set only cameras, alarm inputs and text inputs, so the other three counts
    // must come from here. The models of 150000 and 160000 set all six themselves.
    if (f190) {
        d.deviceCaps.audioInCount = 2;
        d.deviceCaps.audioOutCount = 1;
        d.deviceCaps.alarmOutCount = 2;
    }

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    // The conditional operator binds more loosely than ||, so this reads (f160 || f190) ? 0 : 1,
    // and both counts get the result.
    users.audioInCount = users.audioOutCount = f160 || f190 ? 0 : 1;

    d.remotePtzCaps.advancedPtz = !f190;
    d.remoteAudioCaps.type = f160 || f190 ? 0 : 4;

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = true;
    admin.debugLog = admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;

    auto& watch = d.remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = true;
    watch.transferMultiStream = false;
    // This varies by family, whereas the tickType of the search below is 0 for all four.
    watch.tickType = f140 || f190 ? 1 : 0;
    watch.interactiveBandwidthControlVersion = 0;
    d.remoteRecordCaps.timeSync = d.remoteRecordCaps.retransfer = d.remoteRecordCaps.adaptiveRecording = false;

    auto& search = d.remoteSearchCaps;
    search.version = 2;
    search.tickType = 0;
    search.recInfoType = f160 || f190 ? 1 : 2;
    search.archiveFandor = !(f160 || f190);
    search.externalFandor = true;
    search.audioPlay = true;
    search.virtualChannelMap = 0;
    add(search.events, {1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 300001, 300002, 400000});
    // 140000 can search for 102 and 203. Their neighbours 103 and 204 are added only to its event
    // list below.
    if (f140) add(search.events, {102, 203});

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = f190;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    d.remoteArchiveCaps.version = 1;
    // Version 0 is the intended value for 190000, and its fix-up leaves it alone.
    d.textInSearchCaps.version = f190 ? 0 : 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 201, 202, 300, 301});
    addRange(events, 100000, 100003);
    addRange(events, 200000, 200004);
    add(events, {300000, 300001, 300002, 400000, 400001});
    if (f140) add(events, {102, 103, 203, 204});
    // Takes the whole recorder and not one list. The refill list in adjustCapsAfterLoad190000
    // accordingly holds 200005 too.
    if (f190) addBothEvents(d, {200005});
    if (f190) d.recordDbCaps.type = 1;

    // The one 140000 model has an empty body, so all six counts have to be set here.
    if (f140) {
        auto& device = d.deviceCaps;
        device.cameraCount = 16;
        device.audioInCount = 16;
        device.audioOutCount = 1;
        device.alarmInCount = 16;
        device.alarmOutCount = 16;
        device.textInCount = 16;
    }
}

// Models 150001 to 150003 built without audio.
void removeAudio150000(Q7ProductInfo_DVR& d) {
    // Takes back the audio settings of the base profile and the audio counts of setCounts, so it
    // has to run after both. Run earlier, it would be overwritten.
    d.remoteAccessableCaps.supportAudio = false;
    // Drops codec 1, which the base profile adds for every family.
    d.audioCodecInfo.codecs.clear();
    d.deviceCaps.audioInCount = d.deviceCaps.audioOutCount = 0;
    d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 0;
    d.remoteAudioCaps.type = 0;
    d.remoteSearchCaps.audioPlay = false;
}

void setModel150000(Q7ProductInfo_DVR& d, uint8_t channels, bool audio) {
    // One number serves cameras, alarm inputs, alarm outputs and text inputs; audio is fixed at 4
    // in and 1 out. Model 150001 thus gets 8, 4, 1, 8, 8, 8.
    setCounts(d, channels, 4, 1, channels, channels, channels);
    if (!audio) removeAudio150000(d);
}

// Models 120001 to 120004 and 190001, 190002 keep the family's other counts.
void setCameras(Q7ProductInfo_DVR& d, uint8_t cameras, bool alarmInsToo) {
    d.deviceCaps.cameraCount = cameras;
    // The 120000 models pass false and keep the family's 8 alarm inputs, so 120002 has 16 cameras
    // and 8 alarm inputs. The 190000 models pass true, since their family sets no alarm-in count.
    if (alarmInsToo) d.deviceCaps.alarmInCount = cameras;
    d.deviceCaps.textInCount = cameras;
}

}  // namespace

Q7ProductInfo_Family150000::Q7ProductInfo_Family150000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    // The model lines still have to add the device counts, which the profile leaves unset for this
    // family.
    applyBaseProfile150000(*this, Base::F150000);
}

Q7ProductInfo_Family140000::Q7ProductInfo_Family140000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyBaseProfile150000(*this, Base::F140000);
}

Q7ProductInfo_Family160000::Q7ProductInfo_Family160000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyBaseProfile150000(*this, Base::F160000);
}

Q7ProductInfo_Family190000::Q7ProductInfo_Family190000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    // Pushed behind the family code, where the fix-up below looks for it through lastCode.
    modelLine.push_back(modelCode);
    applyBaseProfile150000(*this, Base::F190000);
}

void Q7ProductInfo_Family190000::adjustCapsAfterLoad190000(Q7ProductInfo_DVR& d) {
    // Recorders with another last code are left exactly as loaded.
    if (!oneOf(lastCode(d), {190001, 190002})) return;
    // A list with even one code is kept. The refill equals the constructor's search list: the
    // shared codes of the base profile plus 200005.
    if (d.remoteSearchCaps.events.empty())
        add(d.remoteSearchCaps.events,
            {1, 2, 3, 100, 201, 202, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 400000});
}

// Sets its whole profile itself and shares nothing with applyBaseProfile150000, so changes there
// do not reach this family.
Q7ProductInfo_Family10100::Q7ProductInfo_Family10100(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = false;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = access.supportPelvane = false;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;

    // No audio codec is added, in line with supportAudio being false.
    addVideoCodecs(videoCodecInfo, {2});

    // All six counts are set here, which is why the four model bodies are empty. Only 10104
    // differs: it gets 1 audio input, while 10101 to 10103 get 4.
    setCounts(*this, 4, modelCode == 10104 ? 1 : 4, 1, 4, 2, 4);

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = users.audioOutCount = 0;

    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 0;
    auto& admin = remoteAdminCaps;
    admin.eventLog = true;
    admin.debugLog = admin.remotePanicRecording = false;
    // The other families in these constructors use 2.
    admin.upgradeType = 1;
    admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.dulvSetupType = 3;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 1;
    search.tickType = 2;
    search.recInfoType = 1;
    search.archiveFandor = false;
    search.externalFandor = true;
    search.audioPlay = true;
    search.virtualChannelMap = 0;
    // Only four codes can be searched for, although the event list below is the same as the common
    // one of the base profile.
    add(search.events, {1, 100, 201, 300});

    auto& clip = remoteClipCopyCaps;
    clip.version = 1;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = false;
    clip.excludePlayer = clip.existPlayer = clip.partialClip = clip.assignOffset = false;
    // Clears bit 0 and keeps the other bits, so 3 would become 2 and 1 would become 0. The other
    // profiles assign 1 outright.
    clip.includeData &= ~0x1u;
    remoteArchiveCaps.version = 1;
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    auto& events = eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 201, 202, 300, 301});
    addRange(events, 100000, 100003);
    addRange(events, 200000, 200004);
    add(events, {300000, 300001, 300002, 400000, 400001});
    recordDbCaps.type = 1;
}

Q7ProductInfo_Family120000::Q7ProductInfo_Family120000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportAudio = true;
    access.supportRecord = access.supportPelvane = false;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {7});

    // Two is also the count to which the fix-up brings back a stored 4.
    deviceCaps.audioInCount = 2;
    deviceCaps.audioOutCount = 1;
    // Applies to every model of the family whatever its camera count, because the model lines do
    // not change alarm inputs.
    deviceCaps.alarmInCount = 8;
    deviceCaps.alarmOutCount = 2;

    auto& users = remoteAccessCaps;
    // Oem 220 is the one exception, with 6 administrators in place of 2.
    users.adminCount = oem == 220 ? 6 : 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = users.audioOutCount = 1;
    users.authorities = 0x463FDF;

    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = true;
    admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.deviceInfo = true;
    add(admin.remoteResetTypes, {2});

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 0;
    watch.interactiveBandwidthControlVersion = 0;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 0;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.externalFandor = true;
    search.audioPlay = true;
    search.virtualChannelMap = 0;
    add(search.events, {1, 2, 3, 100, 201, 202, 203, 204, 300, 100002});
    addRange(search.events, 200000, 200005);
    // 1100000100 can be searched for, but its neighbour 1100000101 is only in the event list. The
    // fix-up removes the latter from loaded search lists.
    add(search.events, {300001, 300002, 300003, 400000, 1100000100});

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 2;
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    auto& events = eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 201, 202, 203, 204, 300, 301});
    addRange(events, 100000, 100003);
    addRange(events, 200000, 200005);
    add(events, {200008});
    addRange(events, 300000, 300007);
    add(events, {400000, 400001, 1100000100, 1100000101});
}

void Q7ProductInfo_Family120000::adjustCapsAfterLoad120000(Q7ProductInfo_DVR& d) {
    // A recorder with last code 120004 returns here and gets none of the repairs below.
    if (!oneOf(lastCode(d), {120001, 120002, 120003})) return;
    replaceFirstAudioCodecBy7(d, {4, 10});
    // Only the exact version 1.1.0 loses this flag. The repairs that follow, including
    // repairAdminDefaults, run for every version, unlike in family 100000.
    if (d.swVersion == Q7String(u"1.1.0") && d.remoteWatchCaps.interactiveBandwidthControl)
        d.remoteWatchCaps.interactiveBandwidthControl = false;
    // Only a stored 4 is replaced; other counts, zero included, stay.
    if (d.deviceCaps.audioInCount == 4) d.deviceCaps.audioInCount = 2;
    repairAdminDefaults(d);
    repairTextInVersion(d);
    auto& events = d.remoteSearchCaps.events;
    // The two branches exclude each other but agree in the result: the refill list contains none
    // of the three codes that the other branch removes. A loaded list otherwise keeps its codes.
    if (events.empty())
        add(events, {1, 2, 3, 100, 201, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300003,
                     400000});
    else
        remove(events, {202, 300004, 1100000101});
}

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL(Q7ProductInfo_Model10101, 10101, Q7ProductInfo_Family10100) {}
Q7_RECORDER_MODEL(Q7ProductInfo_Model10102, 10102, Q7ProductInfo_Family10100) {}
Q7_RECORDER_MODEL(Q7ProductInfo_Model10103, 10103, Q7ProductInfo_Family10100) {}
Q7_RECORDER_MODEL(Q7ProductInfo_Model10104, 10104, Q7ProductInfo_Family10100) {}

// The counts for audio and alarms come from the family constructor; only cameras and text inputs
// are given here.
Q7_RECORDER_MODEL(Q7ProductInfo_Model120001, 120001, Q7ProductInfo_Family120000) { setCameras(*this, 8, false); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model120002, 120002, Q7ProductInfo_Family120000) { setCameras(*this, 16, false); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model120003, 120003, Q7ProductInfo_Family120000) { setCameras(*this, 4, false); }
// Same counts as 120001, but the post-load fix-up does not cover this code.
Q7_RECORDER_MODEL(Q7ProductInfo_Model120004, 120004, Q7ProductInfo_Family120000) { setCameras(*this, 8, false); }

Q7_RECORDER_MODEL(Q7ProductInfo_Model140001, 140001, Q7ProductInfo_Family140000) {}

// The flag is handed on as the audio choice: false makes setModel150000 strip the audio settings
// again.
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model150001, 150001, Q7ProductInfo_Family150000) { setModel150000(*this, 8, flag); }
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model150002, 150002, Q7ProductInfo_Family150000) { setModel150000(*this, 16, flag); }
// Same numbers as 150002; only the code differs.
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model150003, 150003, Q7ProductInfo_Family150000) { setModel150000(*this, 16, flag); }

// Alarm outputs stay at 2 in both models, while cameras, alarm inputs and text inputs grow
// together.
Q7_RECORDER_MODEL(Q7ProductInfo_Model160001, 160001, Q7ProductInfo_Family160000) { setCounts(*this, 8, 4, 1, 8, 2, 8); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model160002, 160002, Q7ProductInfo_Family160000) { setCounts(*this, 16, 4, 1, 16, 2, 16); }

// True makes the alarm inputs follow the cameras, so this model has 4 of each and the next one 8.
Q7_RECORDER_MODEL(Q7ProductInfo_Model190001, 190001, Q7ProductInfo_Family190000) { setCameras(*this, 4, true); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model190002, 190002, Q7ProductInfo_Family190000) { setCameras(*this, 8, true); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The array deduces its element type, so both helpers must yield the same type. The 150000 models
// use oemNameFlag because their model lines take a flag; the others use oemName.
constexpr std::array recorders = {
    oemName<Q7ProductInfo_Model10101>(video, 10101),
    oemName<Q7ProductInfo_Model10102>(video, 10102),
    oemName<Q7ProductInfo_Model10103>(video, 10103),
    oemName<Q7ProductInfo_Model10104>(video, 10104),
    oemName<Q7ProductInfo_Model120001>(video, 120001),
    oemName<Q7ProductInfo_Model120002>(video, 120002),
    oemName<Q7ProductInfo_Model120003>(video, 120003),
    oemName<Q7ProductInfo_Model120004>(video, 120004),
    oemName<Q7ProductInfo_Model140001>(video, 140001),
    oemNameFlag<Q7ProductInfo_Model150001>(video, 150001, true),
    oemNameFlag<Q7ProductInfo_Model150002>(video, 150002, true),
    oemNameFlag<Q7ProductInfo_Model150003>(video, 150003, true),
    oemName<Q7ProductInfo_Model160001>(video, 160001),
    oemName<Q7ProductInfo_Model160002>(video, 160002),
    oemName<Q7ProductInfo_Model190001>(video, 190001),
    oemName<Q7ProductInfo_Model190002>(video, 190002),
};
// Stops the build when a new row breaks the ascending order or repeats a code.
static_assert(sortedAndUnique(recorders));

}  // namespace

// Returns a view of the static table, not a copy.
std::span<const Entry> family10100Entries() { return recorders; }

}  // namespace Morv::catalogue
