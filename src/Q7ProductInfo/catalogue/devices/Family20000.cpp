// Video-server family 20000 and its models 20001 to 20005. 20005 has a table of its own.
#include "Q7ProductInfo/catalogue/devices/Family20000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Leaves out the alarm outputs, so each model has to set that count itself. The counts are eight
// bits wide: a value above 255 would not survive the call.
void setDeviceCounts(Q7ProductInfo_VideoServer& s, uint8_t cameras, uint8_t audioIn, uint8_t audioOut,
                     uint8_t alarmIn) {
    s.deviceCaps.cameraCount = cameras, s.deviceCaps.audioInCount = audioIn, s.deviceCaps.audioOutCount = audioOut;
    s.deviceCaps.alarmInCount = alarmIn;
}

// The rows the models 20001 to 20004 share; audio is 1 or 0 for both directions.
void applyServerModel(Q7ProductInfo_VideoServer& s, uint8_t cameras, bool audio, uint8_t alarmIn) {
    // The bool converts to a count of 1 or 0. For 20002 the call (4, true, 4) gives four cameras,
    // one audio input, one audio output and four alarm inputs.
    setDeviceCounts(s, cameras, audio, audio, alarmIn);
    // The remote audio counts follow the same flag, which is why 20005, whose remote and device
    // counts differ, does not use this helper.
    s.remoteAccessCaps.audioInCount = audio, s.remoteAccessCaps.audioOutCount = audio;
}

}  // namespace

// Sets what the models have in common; their bodies run afterwards and may override it. Camera,
// audio and alarm counts, audio support, the remote audio type and the record database type are
// not set here, so a new model must supply them.
Q7ProductInfo_Family20000::Q7ProductInfo_Family20000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_VideoServer(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = 1, access.supportSSL = 1, access.supportRtp = 0, access.supportRtsp = 0,
    access.saveEncryptionType = 1, access.supportAdmin = 1, access.supportWatch = 1, access.supportSearch = 0,
    access.supportRecord = 1, access.supportPelvane = 1, access.supportNamvo = 1, access.supportDdns = 0,
    access.supportOnvif = 0, access.supportVnc = 0;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = 1, basicInfo.hybrid = 0;
    using Codec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
    add(videoCodecInfo.codecs, {Codec(1, false), Codec(3, true), Codec(4, true)});
    addAudioCodecs(audioCodecInfo, {1});
    deviceCaps.textInCount = 0;
    auto& users = remoteAccessCaps;
    users.adminCount = 3, users.watchCount = 20, users.searchCount = 0, users.recordCount = 1;
    remotePtzCaps.advancedPtz = 1;
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = 0, admin.upgradeType = 2, admin.eventLog = 0, admin.debugLog = 1,
    admin.setupWithExclusion = 0, admin.partialSetup = 0, admin.partialSetupVersion = 0, admin.logSearchFilter = 0;
    auto& watch = remoteWatchCaps;
    watch.motionDrawing = 1, watch.audioSync = 0, watch.interactiveBandwidthControl = 1, watch.xframe = 0,
    watch.transferMultiStream = 0, watch.tickType = 1, watch.interactiveBandwidthControlVersion = 1;
    watch.setStreamCount(1, 0);
    // Clears the lowest bit only and keeps the others: 0x7 would become 0x6.
    remoteClipCopyCaps.includeData &= ~0x1u;
    remoteRecordCaps.timeSync = 1, remoteRecordCaps.retransfer = 1, remoteRecordCaps.adaptiveRecording = 1;
    auto& search = remoteSearchCaps;
    search.version = 0, search.tickType = 1, search.recInfoType = 0, search.archiveFandor = 0,
    search.externalFandor = 0, search.audioPlay = 0, search.virtualChannelMap = 0;
    auto& clip = remoteClipCopyCaps;
    clip.version = 0, clip.savePassword = 0, clip.encryptPassword = 0, clip.availableChannels = 0,
    clip.includeTextIn = 0, clip.excludePlayer = 0, clip.existPlayer = 0, clip.partialClip = 0, clip.assignOffset = 0;
    textInSearchCaps.version = 0, textInSearchCaps.matchWholeWord = 0, textInSearchCaps.transactionWise = 0;
    remoteArchiveCaps.version = 0;
    // The starting list for the models. 20001 and 20002 extend it, 20003 and 20004 keep it as it
    // is, and 20005 extends it and takes 203 and 204 out again.
    add(eventCaps.events, {100, 101, 203, 204, 300000});
    admin.regModePasswordResetType = 0;
}

// An empty model line is read as model 0, which is not in the list, so such a server is left
// unchanged, as is 20005.
void Q7ProductInfo_Family20000::adjustCapsAfterLoad(Q7ProductInfo_Family20000& server) {
    const uint32_t model = server.modelLine.empty() ? 0 : server.modelLine.back();
    if (!oneOf(model, {20001, 20002, 20003, 20004})) return;
    auto& events = server.eventCaps.events;
    add(events, {300000});
    // Event 3 stands for the pair: if it is present, nothing is added. Models 20003 and 20004 are
    // excluded because their constructors never add 3 or 4.
    if (oneOf(model, {20001, 20002}) && !events.contains(3)) add(events, {3, 4});
    auto& admin = server.remoteAdminCaps;
    // Only a zero is replaced, with the value the constructor gives; another stored upgrade type
    // stays.
    if (admin.upgradeType == 0) admin.upgradeType = 2;
    if (!admin.debugLog) admin.debugLog = 1;
}

}  // namespace Morv

// The family constructor has already run, so RTP, RTSP and ONVIF are switched on here over its
// zeros.
Q7_RECORDER_MODEL(Q7ProductInfo_Model20001, 20001, Q7ProductInfo_Family20000) {
    applyServerModel(*this, 1, true, 1);
    deviceCaps.alarmOutCount = 1;
    remoteAccessableCaps.supportRtp = 1, remoteAccessableCaps.supportRtsp = 1, remoteAccessableCaps.supportOnvif = 1,
    remoteAccessableCaps.supportAudio = 1;
    remoteAudioCaps.type = 4;
    add(eventCaps.events, {1, 2, 3, 4, 201, 202});
    recordDbCaps.type = 0;
}
// Differs from 20001 in having four cameras and four alarm inputs, and in leaving RTP, RTSP and
// ONVIF at the family's 0.
Q7_RECORDER_MODEL(Q7ProductInfo_Model20002, 20002, Q7ProductInfo_Family20000) {
    applyServerModel(*this, 4, true, 4);
    deviceCaps.alarmOutCount = 1;
    remoteAccessableCaps.supportAudio = 1;
    remoteAudioCaps.type = 4;
    add(eventCaps.events, {1, 2, 3, 4, 201, 202});
    recordDbCaps.type = 0;
}
// Has audio but no alarm inputs or outputs, and turns off the advanced PTZ that the family turned
// on.
Q7_RECORDER_MODEL(Q7ProductInfo_Model20003, 20003, Q7ProductInfo_Family20000) {
    applyServerModel(*this, 1, true, 0);
    remoteAccessableCaps.supportAudio = 1;
    remoteAudioCaps.type = 4;
    deviceCaps.alarmOutCount = 0;
    remotePtzCaps.advancedPtz = 0;
    recordDbCaps.type = 0;
}
// With audio false, the device and remote audio counts become 0. The support flag and the audio
// type are set to 0 to agree with them.
Q7_RECORDER_MODEL(Q7ProductInfo_Model20004, 20004, Q7ProductInfo_Family20000) {
    applyServerModel(*this, 1, false, 0);
    remoteAccessableCaps.supportAudio = 0;
    remoteAudioCaps.type = 0;
    deviceCaps.alarmOutCount = 0;
    remotePtzCaps.advancedPtz = 0;
    recordDbCaps.type = 0;
}
// Overrides much of the family's profile, so a change to a family value may not reach this model.
// Its remote audio counts are 20 in and 1 out against 1 and 1 on the device.
Q7_RECORDER_MODEL(Q7ProductInfo_Model20005, 20005, Q7ProductInfo_Family20000) {
    setDeviceCounts(*this, 1, 1, 1, 1), deviceCaps.alarmOutCount = 1;
    auto& access = remoteAccessableCaps;
    access.supportRtp = 1, access.supportRtsp = 1, access.supportSearch = 1, access.supportAudio = 0,
    access.supportOnvif = 1;
    auto& users = remoteAccessCaps;
    users.watchCount = 20, users.searchCount = 1, users.audioInCount = 20, users.audioOutCount = 1;
    remove(videoCodecInfo.codecs, {Q7ProductInfoCaps::VideoCodecInfo::Codec(3)});
    // The family's audio codec 1 has to be removed explicitly, since adding 5 and 4 would leave it
    // in the list.
    remove(audioCodecInfo.codecs, {Q7ProductInfoCaps::AudioCodecInfo::Codec(1)}), addAudioCodecs(audioCodecInfo, {5, 4});
    remoteAudioCaps.type = 4;
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = 0, admin.eventLog = 1, admin.setupWithExclusion = 1, admin.setupWithExcludeVersion = 2,
    admin.partialSetup = 1, admin.partialSetupVersion = 1;
    auto& watch = remoteWatchCaps;
    watch.audioSync = 1, watch.transferMultiStream = 1, watch.tickType = 1, watch.interactiveBandwidthControlVersion = 2;
    watch.setStreamCount(3, 0);
    auto& search = remoteSearchCaps;
    // The searchable events are a list of their own, and each of them is also in the event list
    // below. That list additionally holds 3, 4, 101, 200006, 200007 and 300000, so an event added
    // to one does not appear in the other.
    search.version = 2, search.tickType = 1, search.recInfoType = 2, search.archiveFandor = 0, search.externalFandor = 0,
    search.audioPlay = 1, add(search.events, {1, 2, 201, 202, 100, 104, 105, 205, 206, 500000, 500001});
    auto& clip = remoteClipCopyCaps;
    clip.includeData &= ~0x1u;
    clip.version = 2, clip.savePassword = 1, clip.encryptPassword = 1, clip.availableChannels = 1, clip.includeTextIn = 0,
    clip.excludePlayer = 0, clip.existPlayer = 1, clip.partialClip = 0, clip.assignOffset = 0;
    // The removal undoes two of the family's entries; the family's 100, 101 and 300000 stay beside
    // the events added here.
    add(eventCaps.events, {1, 2, 3, 4, 201, 202, 104, 105, 205, 206, 500000, 500001, 200006, 200007}),
        remove(eventCaps.events, {203, 204});
    // The other four models have type 0.
    recordDbCaps.type = 2;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Holds the models only; the bare family code 20000 has no entry here. Codes must ascend.
constexpr std::array servers = {
    oemName<Q7ProductInfo_Model20001>(video, 20001),
    oemName<Q7ProductInfo_Model20002>(video, 20002),
    oemName<Q7ProductInfo_Model20003>(video, 20003),
    oemName<Q7ProductInfo_Model20004>(video, 20004),
    oemName<Q7ProductInfo_Model20005>(video, 20005),
};
// Checked while compiling, so a code added twice or out of order is caught before the program
// runs.
static_assert(sortedAndUnique(servers));

}  // namespace

std::span<const Entry> family20000Entries() { return servers; }

}  // namespace Morv::catalogue
