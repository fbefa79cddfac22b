// Recorder line 110000 to 111300 and its models.
#include "Q7ProductInfo/catalogue/recorders/Family110000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// Builds the capability profile of each recorder model in layers and corrects profiles that were
// filled by a load. The family constructors run from the base family outwards, each overwriting
// rows its base wrote, and the model body then sets channel counts and OEM rows. The static
// fix-ups work the other way: they take a filled object, return unless its last code is one of
// their own models, and change only particular values. Both paths write the same caps members, so
// a later write wins and the order of the rows matters. The bits below are flags in
// remoteAccessCaps.authorities.
constexpr uint32_t bit17 = 0x20000, bit18 = 0x40000, bit19 = 0x80000, bit20 = 0x100000, bit21 = 0x200000;

// Both flags take the same value. Rows for devices without text inputs pass version 0 together
// with false.
void setTextInSearch(Q7ProductInfo_DVR& d, uint8_t version, bool flags) {
    d.textInSearchCaps.version = version;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = flags;
}

// Without the text inputs' search: no text-in events, no text in clips.
void removeTextSearch(Q7ProductInfo_DVR& d, std::initializer_list<int32_t> searchEvents,
                      std::initializer_list<int32_t> events) {
    // The two lists are separate because the search set and the event set hold different codes:
    // 301 and 204, for example, are only ever removed from the event set.
    remove(d.remoteSearchCaps.events, searchEvents);
    // Clears bit 0 and leaves the other bits alone, so the 1 stored by the 110000 constructor
    // becomes 0.
    d.remoteClipCopyCaps.includeData &= ~0x1u;
    d.remoteClipCopyCaps.includeTextIn = false;
    remove(d.eventCaps.events, events);
}

// The plain-protocol rows of OEM 280 that models 110001, 110002, 111001 and 111002 share.
void applyOem280Model110000(Q7ProductInfo_DVR& d) {
    // Callers run this after their general rows, because it overwrites them: supportAudio goes
    // from false to true, while the text input count, audioSync and excludePlayer are turned off
    // again. Called earlier, those changes would be lost.
    auto& access = d.remoteAccessableCaps;
    d.deviceCaps.textInCount = 0;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = false;
    access.saveEncryptionType = 0;
    access.supportAudio = true;
    // From the constructor's 0xFFFDF this leaves 0x9FFDF. If the caller has already cleared bit19
    // for a model without VNC, the result is 0x1FFDF.
    d.remoteAccessCaps.authorities &= ~(bit17 | bit18);
    d.remoteAccessCaps.watchCount = 4;
    d.remoteWatchCaps.audioSync = false;
    removeTextSearch(d, {300, 200005}, {300, 301, 200005});
    d.remoteClipCopyCaps.excludePlayer = false;
    setTextInSearch(d, 0, false);
}

// An empty search-event set is filled with refill (and 300 and 200005 where the event set holds
// them and withHeld says so); true when it was filled.
bool refillSearchEvents(Q7ProductInfo_DVR& d, std::initializer_list<int32_t> refill,
                        std::initializer_list<int32_t> whenHeld) {
    auto& events = d.remoteSearchCaps.events;
    // A set with even one code in it counts as loaded and is left as it is. The false result is
    // what sends the caller on to trimSearchEvents.
    if (!events.empty()) return false;
    add(events, refill);
    // These codes follow the event set as it stands now, so a fix-up has to take a code out of
    // eventCaps before it calls this, or the code comes back as a search event.
    for (int32_t e : whenHeld)
        if (d.eventCaps.events.contains(e)) events.insert(e);
    return true;
}

// The trim of a search-event set that was not empty: 202 (only with an older build where a
// reference is given) and 300004 go.
void trimSearchEvents(Q7ProductInfo_DVR& d, const char16_t* referenceBuild) {
    // A null reference removes 202 whatever the build is. With a reference the test is strictly
    // "less than", so a build equal to the reference keeps 202.
    if (!referenceBuild || d.swBuild < Q7String(referenceBuild)) remove(d.remoteSearchCaps.events, {202});
    remove(d.remoteSearchCaps.events, {300004});
}

// Only the exact version 1.1.0 is affected; any other version keeps the value that was loaded.
void dropInteractiveBandwidthControlOf110(Q7ProductInfo_DVR& d) {
    if (d.swVersion == Q7String(u"1.1.0") && d.remoteWatchCaps.interactiveBandwidthControl)
        d.remoteWatchCaps.interactiveBandwidthControl = false;
}

}  // namespace

// Holds the rows common to the whole line. It leaves camera and text input counts, supportAudio,
// supportVnc, audioSync and the text search settings unset, so a derived family or model has to
// supply them.
Q7ProductInfo_Family110000::Q7ProductInfo_Family110000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    // Each family passes its own familyCode down as the modelCode of its base, so the line grows
    // from general to specific. For model code 111301 the pushes are 111000, 111100, 111300 and
    // 111301, and the fix-ups recognise a model by the last one.
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    // Goes with recordCount 0 below: remote recording is neither offered nor given any
    // connections.
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = false;
    access.supportPush = 0;
    access.supportNemlo = 0;

    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {7});

    deviceCaps.audioInCount = 4;
    deviceCaps.audioOutCount = 1;
    deviceCaps.alarmInCount = 4;
    deviceCaps.alarmOutCount = 1;

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 1;
    users.audioOutCount = 1;
    // Bits 0 to 19 without bit 5. Later rows clear bit17, bit18 or bit19 from this value, or add
    // bit20 and bit21, which lie above it.
    users.authorities = 0xFFFDF;

    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = true;
    admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    admin.beepControl = 1;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.interactiveBandwidthControl = false;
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
    // 300004 is not in this starting set, which agrees with trimSearchEvents taking it out of
    // loaded sets.
    add(search.events, {1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002,
                        300003, 400000});

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 2;

    auto& events = eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 201, 202, 203, 204, 300, 301});
    addRange(events, 100000, 100003);
    addRange(events, 200000, 200005);
    addRange(events, 300000, 300007);
    add(events, {400000, 400001});
    // This tests the constructor argument, so the choice is made once for all families stacked on
    // this one.
    if (oem != 280) add(events, {200008});
}

// Completes the profile that the constructor left open for the two four-camera models. The OEM 280
// block has to stay last, since it reverses several of the rows before it.
void Q7ProductInfo_Family110000::buildModelCaps(uint32_t oem, bool vnc) {
    auto& access = remoteAccessableCaps;
    access.supportAudio = false;
    remoteAdminCaps.debugLog = true;
    remoteWatchCaps.audioSync = true;
    deviceCaps.cameraCount = 4;
    deviceCaps.textInCount = 4;
    setTextInSearch(*this, 2, true);
    access.supportVnc = vnc;
    // OEM 170 uses encryption type 1 and the others type 0. Without VNC the matching authority
    // goes too: 0xFFFDF without bit19 is 0x7FFDF.
    if (vnc) add(access.vncEncryptionType, {oem == 170 ? uint8_t{1} : uint8_t{0}});
    else remoteAccessCaps.authorities &= ~bit19;
    remoteClipCopyCaps.excludePlayer = true;
    if (oem == 280) {
        applyOem280Model110000(*this);
        // These three rows are not part of the shared helper, because models 111001 and 111002
        // call it as well and keep their own VNC choice and debug log.
        access.supportVnc = false;
        access.vncEncryptionType.clear();
        remoteAdminCaps.debugLog = false;
    }
}

// Leaves everything but 110001 untouched, 110002 included. Event codes are removed first and the
// search set is handled last, because the refill reads the event set.
void Q7ProductInfo_Family110000::adjustCapsAfterLoad110000(Q7ProductInfo_DVR& d) {
    if (lastCode(d) != 110001) return;
    replaceFirstAudioCodecBy7(d, {4, 10});
    dropInteractiveBandwidthControlOf110(d);
    repairAdminDefaults(d);
    repairTextInVersion(d);
    // Must precede the refill. For OEM 280 with an empty search set and 300 among the events, the
    // refill then yields its 16 fixed codes plus 300, but not 200005.
    if (d.oem == 280) remove(d.eventCaps.events, {200005});
    // Trimming is skipped after a refill, as it would take out 202 and 300004, which this list has
    // just put in.
    if (!refillSearchEvents(d, {1, 2, 3, 100, 201, 202, 203, 100002, 200000, 200001, 200003, 300001, 300002, 300003,
                                300004, 400000},
                            {300, 200005}))
        trimSearchEvents(d, nullptr);
}

// Starts from the 110000 profile and adds VNC, debug log and text search as defaults, which the
// sub-families and models may switch off again.
Q7ProductInfo_Family111000::Q7ProductInfo_Family111000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool audio)
    : Q7ProductInfo_Family110000(familyCode, oem, name) {
    modelLine.push_back(modelCode);
    remoteAccessableCaps.supportVnc = true;
    add(remoteAccessableCaps.vncEncryptionType, {oem == 170 ? uint8_t{1} : uint8_t{0}});
    remoteAdminCaps.debugLog = true;
    // Only OEM 200 gets device control; for the others version 0 goes with no control type being
    // added.
    if (oem == 200) {
        remoteAdminCaps.deviceControlVersion = 1;
        add(remoteAdminCaps.deviceControlTypes, {0});
    } else {
        remoteAdminCaps.deviceControlVersion = 0;
    }
    remoteAdminCaps.dulvSetupType = 6;
    setTextInSearch(*this, 2, true);
    // Audio is spread over several caps groups, and all of these rows belong together. Codec 7,
    // the 4 inputs and 1 output, the access counts and audio type 4 that the base set are all
    // withdrawn here.
    if (!audio) {
        remoteAccessableCaps.supportAudio = false;
        audioCodecInfo.codecs.clear();
        deviceCaps.audioInCount = deviceCaps.audioOutCount = 0;
        remoteAccessCaps.audioInCount = remoteAccessCaps.audioOutCount = 0;
        remoteAudioCaps.type = 0;
        remoteSearchCaps.audioPlay = false;
    }
}

// Serves 111001 and 111002. The count and event corrections come before the search set is handled,
// since the refill copies 300 and 200005 only if they are still in the event set.
void Q7ProductInfo_Family111000::adjustCapsAfterLoad111000(Q7ProductInfo_DVR& d) {
    const uint32_t code = lastCode(d);
    if (code != 111001 && code != 111002) return;
    replaceFirstAudioCodecBy7(d, {4, 10});
    // A stored 1 equals the base constructor's value, whereas these models are built with 2. Any
    // other stored count is kept.
    if (d.deviceCaps.alarmOutCount == 1) d.deviceCaps.alarmOutCount = 2;
    if (d.swVersion == Q7String(u"1.1.0")) {
        if (d.remoteWatchCaps.interactiveBandwidthControl) d.remoteWatchCaps.interactiveBandwidthControl = false;
        // Eight inputs are right for 111001 but half of what 111002 has, hence the test on the
        // code.
        if (code == 111002 && d.deviceCaps.alarmInCount == 8) d.deviceCaps.alarmInCount = 16;
        if (d.oem == 240) {
            d.remoteAccessableCaps.supportRtp = d.remoteAccessableCaps.supportRtsp = false;
            remove(d.eventCaps.events, {200005});
        }
        if (oneOf(d.oem, {280, 140})) remove(d.eventCaps.events, {200005});
    }
    repairAdminDefaults(d);
    repairTextInVersion(d);
    // This refill list has no 202, unlike the one for 110001. A set that was not empty can keep
    // 202 if its build does not sort before the reference.
    if (!refillSearchEvents(d, {1, 2, 3, 100, 201, 203, 100002, 200000, 200001, 200003, 300001, 300002, 300003, 400000},
                            {300, 200005}))
        trimSearchEvents(d, referenceBuild111000);
}

// Passes audio down first, so the base has already stripped the audio rows when it is false. The
// rest mostly overrides base values, such as beepControl and logSearchFilter from 1 to 0 and the
// archive version from 2 to 1.
Q7ProductInfo_Family111100::Q7ProductInfo_Family111100(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool audio)
    : Q7ProductInfo_Family111000(familyCode, oem, name, audio) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = true;
    access.supportVnc = false;
    // The two lists differ on purpose in effect: OEM 440 gets push without supportNemlo, while 242
    // and 360 get both.
    if (oneOf(oem, {242, 440, 360})) access.supportPush = 1;
    if (oneOf(oem, {242, 360})) access.supportNemlo = 1;
    if (oem == 440) remoteAccessCaps.audioInCount = 10;
    remoteAccessCaps.authorities &= ~bit19;
    remoteAdminCaps.debugLog = true;
    remoteAdminCaps.setupWithExclusion = false;
    remoteAdminCaps.beepControl = 0;
    remoteAdminCaps.dulvSetupType = 5;
    remoteClipCopyCaps.excludePlayer = false;
    setTextInSearch(*this, 2, false);
    add(eventCaps.events, {200005});
    // Has to follow setTextInSearch above, which has just set both flags to false for every OEM.
    if (oem == 241) textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = true;
    // For these OEMs model 111101 also sets its text input count to 0, so the two places must be
    // changed together.
    if (oneOf(oem, {240, 242})) {
        removeTextSearch(*this, {203, 300}, {203, 204, 300, 301});
        textInSearchCaps.version = 0;
    }
    // Runs after bit19 was cleared, so OEM 480 ends with 0x7FFDF plus 0x300000, which is 0x37FFDF.
    if (oem == 480) remoteAccessCaps.authorities |= bit20 | bit21;
    remoteAdminCaps.logSearchFilter = 0;
    remoteArchiveCaps.version = 1;
}

// Applies to 111101 only. Models 111301 and 111302 are built on the same family but return at the
// first test.
void Q7ProductInfo_Family111100::adjustCapsAfterLoad111100(Q7ProductInfo_DVR& d) {
    if (lastCode(d) != 111101) return;
    auto& access = d.remoteAccessableCaps;
    if (d.swVersion == Q7String(u"1.2.0") || d.swVersion == Q7String(u"1.2.2")) {
        // Only a 0 is raised, so a higher stored level survives.
        if (access.supportPush == 0) access.supportPush = 1;
        if (access.supportNemlo == 0) access.supportNemlo = 1;
    }
    dropInteractiveBandwidthControlOf110(d);
    // 200005 has to go before the refill, which would otherwise copy it into an empty search set.
    // Here 300 is in the fixed list and does not depend on the event set.
    if (d.oem == 240 && (d.swVersion == Q7String(u"1.0.0") || d.swVersion == Q7String(u"1.0.1") ||
                         d.swVersion == Q7String(u"1.0.2")))
        remove(d.eventCaps.events, {200005, 300005, 300006, 300007});
    repairAdminDefaults(d);
    repairTextInVersion(d);
    if (!refillSearchEvents(d, {1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 300001, 300002,
                                300003, 300004, 400000},
                            {200005}))
        trimSearchEvents(d, referenceBuild111100);
    replaceFirstAudioCodecBy7(d, {10});
}

// Always asks the base for the audio rows, then takes out VNC and text search for every OEM.
Q7ProductInfo_Family111200::Q7ProductInfo_Family111200(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family111000(familyCode, oem, name, true) {
    modelLine.push_back(modelCode);
    remoteAccessableCaps.supportVnc = false;
    // This is the base value 0xFFFDF without bit19, in step with supportVnc being false.
    remoteAccessCaps.authorities = 0x7FFDF;
    remoteAdminCaps.debugLog = true;
    removeTextSearch(*this, {203, 300}, {203, 204, 300, 301});
    remoteClipCopyCaps.excludePlayer = false;
    setTextInSearch(*this, 0, false);
    remoteAdminCaps.logSearchFilter = 0;
    remoteArchiveCaps.version = 1;
}

// The refill puts in 200005 unconditionally, as no codes depend on the event set. The null
// reference makes the trim drop 202 for any build: {1, 202, 300004} becomes {1}.
void Q7ProductInfo_Family111200::adjustCapsAfterLoad111200(Q7ProductInfo_DVR& d) {
    const uint32_t code = lastCode(d);
    if (code != 111201 && code != 111202) return;
    if (!refillSearchEvents(d, {1, 2, 3, 100, 201, 202, 100002, 200000, 200001, 200003, 200005, 300001, 300002, 300003,
                                300004, 400000},
                            {}))
        trimSearchEvents(d, nullptr);
    replaceFirstAudioCodecBy7(d, {10});
}

Q7ProductInfo_Family111300::Q7ProductInfo_Family111300(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool audio)
    : Q7ProductInfo_Family111100(familyCode, oem, name, audio) {
    modelLine.push_back(modelCode);
    remoteAccessableCaps.supportAudio = false;
    deviceCaps.alarmInCount = 4;
    deviceCaps.alarmOutCount = 1;
    // With audio the base leaves 4 inputs, which are cut to 1 here. Without it the base has
    // already set the count to 0, and this block must not raise it.
    if (audio) {
        deviceCaps.audioInCount = 1;
        remoteWatchCaps.audioSync = true;
    }
    recordDbCaps.type = 2;
    remoteArchiveCaps.version = 1;
}

namespace {

// What models 111001 and 111002 set.
void buildModelCaps111001(Q7ProductInfo_DVR& d, uint8_t channels, bool vnc, bool audio) {
    const uint32_t oem = d.oem;
    auto& access = d.remoteAccessableCaps;
    d.deviceCaps.cameraCount = channels;
    d.deviceCaps.alarmInCount = channels;
    d.deviceCaps.alarmOutCount = 2;
    d.deviceCaps.textInCount = channels;
    access.supportAudio = false;
    access.supportVnc = vnc;
    // The early return repeats the two rows that follow below and skips only rows that belong to
    // other OEMs.
    if (vnc && oem == 170) {
        add(access.vncEncryptionType, {1});
        d.remoteWatchCaps.audioSync = audio;
        d.remoteClipCopyCaps.excludePlayer = true;
        return;
    }
    if (vnc) add(access.vncEncryptionType, {0});
    else d.remoteAccessCaps.authorities &= ~bit19;
    d.remoteWatchCaps.audioSync = audio;
    d.remoteClipCopyCaps.excludePlayer = true;
    // Placed after the general rows because it resets the text input count, supportAudio,
    // audioSync and excludePlayer that they have just written.
    if (oem == 280) applyOem280Model110000(d);
    if (oem == 140) {
        access.supportDdns = true;
        add(d.eventCaps.events, {1200000000, 1200000001});
    }
    // With VNC the result is 0x3FFFDF; without it bit19 is already gone and the result is
    // 0x37FFDF.
    if (oem == 480) d.remoteAccessCaps.authorities |= bit20 | bit21;
    if (oem == 200) {
        access.supportPush = 1;
        access.supportNemlo = 1;
        addBothEvents(d, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    }
}

// Sets excludePlayer back to true after the family constructor made it false. The text input count
// of 0 matches the family's removal of text search.
void setModel111200(Q7ProductInfo_DVR& d, uint8_t channels) {
    d.deviceCaps.cameraCount = channels;
    d.deviceCaps.alarmInCount = channels;
    d.deviceCaps.alarmOutCount = 2;
    d.deviceCaps.textInCount = 0;
    d.remoteAccessableCaps.supportAudio = false;
    d.remoteWatchCaps.audioSync = true;
    d.remoteClipCopyCaps.excludePlayer = true;
}

}  // namespace

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model110001, 110001, Q7ProductInfo_Family110000) { buildModelCaps(oem, flag); }
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model110002, 110002, Q7ProductInfo_Family110000) { buildModelCaps(oem, flag); }
Q7_RECORDER_MODEL_AUDIO_VNC(Q7ProductInfo_Model111001, 111001, Q7ProductInfo_Family111000) { buildModelCaps111001(*this, 8, vnc, audio); }
Q7_RECORDER_MODEL_AUDIO_VNC(Q7ProductInfo_Model111002, 111002, Q7ProductInfo_Family111000) { buildModelCaps111001(*this, 16, vnc, audio); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model111101, 111101, Q7ProductInfo_Family111100) {
    deviceCaps.cameraCount = 16;
    deviceCaps.alarmInCount = 16;
    deviceCaps.alarmOutCount = 1;
    deviceCaps.textInCount = 16;
    // Overrides the 16 text inputs set just above, so this block has to stay below the general
    // counts.
    if (oneOf(oem, {240, 242})) {
        deviceCaps.textInCount = 0;
        deviceCaps.audioInCount = 8;
    }
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model111201, 111201, Q7ProductInfo_Family111200) { setModel111200(*this, 8); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model111202, 111202, Q7ProductInfo_Family111200) { setModel111200(*this, 16); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model111301, 111301, Q7ProductInfo_Family111300) { deviceCaps.cameraCount = deviceCaps.textInCount = 8; }
// Alarm counts are not scaled with the cameras: both 111300 models keep the family's 4 inputs and
// 1 output.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model111302, 111302, Q7ProductInfo_Family111300) { deviceCaps.cameraCount = deviceCaps.textInCount = 16; }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The alias registers 111001's entry under 111003, so a device of that code is built as model
// 111001.
constexpr std::array recorders = {
    oemNameFlag<Q7ProductInfo_Model110001>(video, 110001, false),
    oemNameFlag<Q7ProductInfo_Model110002>(video, 110002, false),
    oemNameOptions<Q7ProductInfo_Model111001>(video, 111001, 1, 0),
    oemNameOptions<Q7ProductInfo_Model111002>(video, 111002, 1, 0),
    alias(111003, oemNameOptions<Q7ProductInfo_Model111001>(video, 111001, 1, 0)),
    oemNameFlag<Q7ProductInfo_Model111101>(video, 111101, true),
    oemName<Q7ProductInfo_Model111201>(video, 111201),
    oemName<Q7ProductInfo_Model111202>(video, 111202),
    oemNameFlag<Q7ProductInfo_Model111301>(video, 111301, true),
    oemNameFlag<Q7ProductInfo_Model111302>(video, 111302, true),
};
// Stops the build if an entry is out of code order or a code occurs twice, so a new model has to
// be inserted at its sorted place.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run.
std::span<const Entry> family110000Entries() { return recorders; }

}  // namespace Morv::catalogue
