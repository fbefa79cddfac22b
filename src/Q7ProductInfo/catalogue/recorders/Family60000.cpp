// Recorder family 60000 and its models.
#include "Q7ProductInfo/catalogue/recorders/Family60000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

// Fills in the baseline capabilities the family's models share: a recorder with one video codec,
// full event lists and text input in clip copies. The bodies of the single models then set their
// counts and take away or add what differs, so a value changed here reaches each model that
// doesn't override it. Settings are first written as for a unit with audio, and the last block
// withdraws them when the flag is false. adjustCapsAfterLoad60000 later repeats several of these
// values as repair defaults, so the two must be changed together.
Q7ProductInfo_Family60000::Q7ProductInfo_Family60000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                     bool audio)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = true;
    access.supportRtp = access.supportRtsp = false;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportAudio = true;
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = access.supportVnc = false;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;

    // Codec 3 is the common base; models 60002 to 60006 add codec 4 through addCodec4.
    videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(3, true));
    addAudioCodecs(audioCodecInfo, {1});

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = users.audioOutCount = 1;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = true;
    admin.debugLog = admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = true;
    watch.transferMultiStream = false;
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
    // Each of these 16 events also stands in eventCaps.events below. Keep it that way, because the
    // rebuild after load uses that list to decide which of 300 and 300001 to 300004 belong here.
    add(search.events, {1, 2, 100, 201, 202, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 300003,
                        300004});
    search.virtualChannelMap = 0;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 1;

    add(eventCaps.events, {1, 2, 100, 101, 201, 202, 300, 301, 300000, 300001, 300002, 400000, 400001, 3, 4, 100002,
                           100003, 100000, 100001, 200000, 200001, 200002, 200003, 200004, 300003, 300004});

    // Without audio, every audio setting made above has to be reversed, codecs and user counts
    // included; otherwise the capabilities would contradict each other. A new audio setting needs
    // its counterpart in the else branch.
    if (audio) {
        deviceCaps.audioInCount = 4;
        deviceCaps.audioOutCount = 1;
    } else {
        access.supportAudio = false;
        audioCodecInfo.codecs.clear();
        users.audioInCount = users.audioOutCount = 0;
        remoteAudioCaps.type = 0;
        search.audioPlay = false;
        deviceCaps.audioInCount = deviceCaps.audioOutCount = 0;
    }
}

// Repairs a recorder whose values may have been replaced since construction. Most steps act only
// on a value that looks unset, such as 0, false or an empty list, and put back what the
// constructor gives.
void Q7ProductInfo_Family60000::adjustCapsAfterLoad60000(Q7ProductInfo_DVR& d) {
    const uint32_t code = lastCode(d);
    auto& device = d.deviceCaps;
    // Only 0 and 2 are corrected to the family's single output; a count of 4, for example, stays.
    if (device.alarmOutCount == 0 || device.alarmOutCount == 2) device.alarmOutCount = 1;
    // Audio is reported as supported while both counts are 0, so the constructor's 4 inputs and 1
    // output return. One nonzero count is enough to leave both alone.
    if (oneOf(code, {60003, 60004}) && d.remoteAccessableCaps.supportAudio && device.audioInCount == 0 &&
        device.audioOutCount == 0) {
        device.audioInCount = 4;
        device.audioOutCount = 1;
    }
    // The models whose bodies switch panic recording off, such as 60002, 60005 and 60012, must
    // stay out of this list, or loading would switch it on again.
    if (oneOf(code, {60001, 60003, 60004, 60010, 60011, 60014, 60015}) && !d.remoteAdminCaps.remotePanicRecording)
        d.remoteAdminCaps.remotePanicRecording = true;
    if (code >= 60001 && code <= 60016) {
        if (d.remoteAdminCaps.upgradeType == 0) d.remoteAdminCaps.upgradeType = 2;
        if (!d.remoteAdminCaps.eventLog) d.remoteAdminCaps.eventLog = true;
        // These are the models set up with TextSearch::With; 60002 and 60007 to 60009 have no text
        // search and are left out.
        if (oneOf(code, {60001, 60003, 60004, 60005, 60006, 60010, 60011, 60012, 60013, 60016})) repairTextInVersion(d);
        auto& events = d.remoteSearchCaps.events;
        // An empty list is rebuilt from fixed events plus those of the 300 group that eventCaps
        // still holds. With the constructor's lists, 60002 ends with 11 events, since it dropped
        // all five optional ones, and 60012 with 14, lacking only 300001 and 300002.
        if (events.empty()) {
            const auto& held = d.eventCaps.events;
            add(events, {1, 2, 100, 201, 202});
            for (int32_t e : {300, 300001, 300002})
                if (held.contains(e)) events.insert(e);
            add(events, {400000, 3, 100002, 200000, 200001, 200003});
            for (int32_t e : {300003, 300004})
                if (held.contains(e)) events.insert(e);
        }
    }
    // The model body leaves type 2 for OEM 3 and 200 by OEM alone; here the software version or
    // build decides. Either one above its reference keeps type 2, while any other OEM falls back
    // to 1.
    if (code == 60002 && d.remoteSearchCaps.recInfoType == 2) {
        const bool newerFirmware = oneOf(d.oem, {3, 200}) &&
                                   (textAbove(d.swVersion, u"4.2.0") || textAbove(d.swBuild, referenceBuild60000));
        if (!newerFirmware) d.remoteSearchCaps.recInfoType = 1;
    }
}

namespace {

enum class TextSearch { With, Without };

// deviceCaps counts of a model: alarm output 1.
void setModel60000(Q7ProductInfo_DVR& d, uint8_t cameras, uint8_t textIns) {
    d.deviceCaps.cameraCount = cameras;
    // One alarm input per camera, whereas text inputs are given separately: 60003 has 16 cameras
    // and 16 alarm inputs but 10 text inputs.
    d.deviceCaps.alarmInCount = cameras;
    d.deviceCaps.alarmOutCount = 1;
    d.deviceCaps.textInCount = textIns;
}

void applyTextSearch(Q7ProductInfo_DVR& d, TextSearch text) {
    d.textInSearchCaps.version = text == TextSearch::With ? 2 : 0;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    // Clip copy must not offer text input that the model lacks. Only bit 0 of includeData is
    // cleared, so 1 becomes 0 and other bits would survive. With doesn't set these fields; it
    // relies on the constructor's values.
    if (text == TextSearch::Without) {
        d.remoteClipCopyCaps.includeTextIn = false;
        d.remoteClipCopyCaps.includeData &= ~0x1u;
    }
}

// 60007 to 60009: no panic recording, no recording-search events, no text search.
void setModel60007(Q7ProductInfo_DVR& d, uint8_t cameras) {
    setModel60000(d, cameras, 0);
    d.remoteAdminCaps.remotePanicRecording = false;
    remove(d.remoteSearchCaps.events, {300, 300001, 300002});
    // Both lists must lose the events: if they stayed in eventCaps, the rebuild after load could
    // bring them back into the search list. Event 301 occurs only in this one.
    remove(d.eventCaps.events, {300, 301, 300001, 300002});
    applyTextSearch(d, TextSearch::Without);
}

// 60012, 60013 and 60016.
void setModel60012(Q7ProductInfo_DVR& d, uint8_t cameras, uint8_t textIns) {
    setModel60000(d, cameras, textIns);
    d.remoteAdminCaps.remotePanicRecording = false;
    remove(d.remoteSearchCaps.events, {300001, 300002});
    d.remoteClipCopyCaps.includeTextIn = true;
    d.remoteClipCopyCaps.includeData = 1;
    applyTextSearch(d, TextSearch::With);
    remove(d.eventCaps.events, {300001, 300002});
}

void addCodec4(Q7ProductInfo_DVR& d) { addVideoCodecs(d.videoCodecInfo, {4}); }

}  // namespace

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60001, 60001, Q7ProductInfo_Family60000) {
    setModel60000(*this, 4, 4);
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model60002, 60002, Q7ProductInfo_Family60000) {
    addCodec4(*this);
    setModel60000(*this, 4, 0);
    auto& users = remoteAccessCaps;
    remoteAdminCaps.remotePanicRecording = false;
    // OEM 3, 22, 130 and 200 get 1, 3 and 1 users for admin, watch and search. Others get 2, 2 and
    // 2, except OEM 110 with 2, 1 and 1.
    if (oneOf(oem, {3, 22, 130, 200})) {
        users.adminCount = 1;
        users.watchCount = 3;
        users.searchCount = 1;
        if (oneOf(oem, {22, 130})) remoteSearchCaps.recInfoType = 1;
    } else {
        users.adminCount = 2;
        users.watchCount = oem == 110 ? 1 : 2;
        users.searchCount = oem == 110 ? 1 : 2;
        remoteSearchCaps.recInfoType = 1;
    }
    remove(remoteSearchCaps.events, {300, 300001, 300002, 300003, 300004});
    remove(eventCaps.events, {300, 301, 300001, 300002, 300003, 300004});
    applyTextSearch(*this, TextSearch::Without);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60003, 60003, Q7ProductInfo_Family60000) {
    addCodec4(*this);
    setModel60000(*this, 16, 10);
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60004, 60004, Q7ProductInfo_Family60000) {
    addCodec4(*this);
    setModel60000(*this, 8, 8);
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model60005, 60005, Q7ProductInfo_Family60000) {
    addCodec4(*this);
    setModel60000(*this, 16, 10);
    // Apart from this setting, the body matches that of 60003, as 60006 matches 60004.
    remoteAdminCaps.remotePanicRecording = false;
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model60006, 60006, Q7ProductInfo_Family60000) {
    addCodec4(*this);
    setModel60000(*this, 8, 8);
    remoteAdminCaps.remotePanicRecording = false;
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60007, 60007, Q7ProductInfo_Family60000) { setModel60007(*this, 16); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60008, 60008, Q7ProductInfo_Family60000) { setModel60007(*this, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60009, 60009, Q7ProductInfo_Family60000) { setModel60007(*this, 4); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60010, 60010, Q7ProductInfo_Family60000) {
    setModel60000(*this, 4, 4);
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60011, 60011, Q7ProductInfo_Family60000) {
    setModel60000(*this, 4, 4);
    applyTextSearch(*this, TextSearch::With);
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60012, 60012, Q7ProductInfo_Family60000) { setModel60012(*this, 16, 10); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60013, 60013, Q7ProductInfo_Family60000) { setModel60012(*this, 8, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model60016, 60016, Q7ProductInfo_Family60000) { setModel60012(*this, 4, 4); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Models defined with the FLAG macro use oemNameFlag, and 60002, 60005 and 60006 use oemName; a
// new entry has to follow its model's macro.
constexpr std::array recorders = {
    oemNameFlag<Q7ProductInfo_Model60001>(video, 60001, true),
    oemName<Q7ProductInfo_Model60002>(video, 60002),
    oemNameFlag<Q7ProductInfo_Model60003>(video, 60003, true),
    oemNameFlag<Q7ProductInfo_Model60004>(video, 60004, true),
    oemName<Q7ProductInfo_Model60005>(video, 60005),
    oemName<Q7ProductInfo_Model60006>(video, 60006),
    oemNameFlag<Q7ProductInfo_Model60007>(video, 60007, true),
    oemNameFlag<Q7ProductInfo_Model60008>(video, 60008, true),
    oemNameFlag<Q7ProductInfo_Model60009>(video, 60009, true),
    oemNameFlag<Q7ProductInfo_Model60010>(video, 60010, true),
    oemNameFlag<Q7ProductInfo_Model60011>(video, 60011, true),
    oemNameFlag<Q7ProductInfo_Model60012>(video, 60012, true),
    oemNameFlag<Q7ProductInfo_Model60013>(video, 60013, true),
    oemNameFlag<Q7ProductInfo_Model60016>(video, 60016, true),
};
// Stops the build when an entry is out of order or repeated, so a new model goes in at its numeric
// place.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to the constant table without copying it, and stays valid for the whole run.
std::span<const Entry> family60000Entries() { return recorders; }

}  // namespace Morv::catalogue
