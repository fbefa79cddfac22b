// Recorder families 200000, 203000, 204000, 202000, 201000 and the two of code 260000, and their
// models. 201000 is 202000's profile in the hybrid category with the differences marked by its
// condition; the recorder form of 260000 is the hybrid one's without its hybrid rows.
#include "Q7ProductInfo/catalogue/recorders/Family200000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The profile 200000, 203000 and 204000 share.
void applyCommonProfile200000(Q7ProductInfo_DVR& d, bool f203) {
    // Needed for one row only, event 300010 near the end. The audio access rows are left to the
    // callers: the 200000 constructor sets them by OEM, and setAudioModel203000 sets them for the
    // other two families.
    const uint32_t oem = d.oem;
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = false;
    access.supportSSL = true;
    // The only rows that depend on f203: RTP and RTSP are on for 203000 and off for 200000 and
    // 204000.
    access.supportRtp = access.supportRtsp = f203;
    // In step with adminCount 0 below, just as supportRecord is with recordCount 0.
    access.supportAdmin = false;
    access.supportWatch = access.supportSearch = true;
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = false;
    d.basicInfo.hybrid = false;

    d.videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(3, true));
    // Codec 1 is the common minimum; the 200000 constructor adds codec 7 for OEM 0.
    addAudioCodecs(d.audioCodecInfo, {1});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 0;
    users.watchCount = 16;
    users.searchCount = 10;
    users.recordCount = 0;

    d.remotePtzCaps.advancedPtz = true;

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 3;
    admin.eventLog = true;
    admin.debugLog = admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.dulvSetupType = 4;

    auto& watch = d.remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 2;
    watch.interactiveBandwidthControlVersion = 0;
    d.remoteRecordCaps.timeSync = d.remoteRecordCaps.retransfer = d.remoteRecordCaps.adaptiveRecording = false;

    auto& search = d.remoteSearchCaps;
    search.version = 1;
    search.tickType = 2;
    search.recInfoType = 3;
    // The same value that adjustCapsAfterLoad200000 restores on a loaded profile, so the two have
    // to agree.
    search.archiveFandor = true;
    search.externalFandor = false;
    search.audioPlay = true;
    search.virtualChannelMap = 0;
    add(search.events, {1, 100, 201, 202, 300});

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = true;
    clip.availableChannels = false;
    clip.includeTextIn = true;
    clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;

    d.textInSearchCaps.version = 1;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    d.remoteArchiveCaps.version = 1;

    // Holds the search codes above plus 200003, which is an event here but cannot be searched for.
    add(d.eventCaps.events, {1, 100, 201, 202, 300, 200003});
    if (oem != 200) add(d.eventCaps.events, {300010});
    d.recordDbCaps.type = 1;
}

// Models 203001 and 204001: audio again.
void setAudioModel203000(Q7ProductInfo_DVR& d, uint8_t audioIns, uint8_t textIns) {
    // The arguments are cameras, audio inputs, audio outputs, alarm inputs, alarm outputs and text
    // inputs. Only the audio and text inputs differ between the two models.
    setCounts(d, 16, audioIns, 1, 16, 16, textIns);
    d.remoteAccessableCaps.supportAudio = true;
    // The access counts are 10 for both models, whatever number of audio inputs the device has.
    d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 10;
    d.remoteAudioCaps.type = 4;
    addBothEvents(d, {102});
}

// Family 202000, and 201000 (hybrid) with its differences.
void applyProfile202000(Q7ProductInfo_DVR& d, bool f201) {
    // 201000 has no OEM conditions.
    const uint32_t oem = f201 ? 0 : d.oem;
    // From here on the local oem decides most rows. Being 0 for 201000, it takes the general
    // branch of each test, so RTP, RTSP and audio are on and push is off.
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = false;
    access.supportSSL = true;
    // Off for OEM 390 and 460, on for the rest.
    access.supportRtp = access.supportRtsp = !oneOf(oem, {390, 460});
    access.supportAdmin = false;
    access.supportWatch = access.supportSearch = true;
    // For OEM 390 this goes with the audio access counts and the remote audio type below, which
    // become 0 as well. Change the three places together.
    access.supportAudio = oem != 390;
    access.supportRecord = false;
    access.supportPelvane = oem != 460;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.supportPush = oem == 200 ? 1 : 0;
    access.supportNemlo = 0;
    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = false;
    d.basicInfo.hybrid = f201;

    // The else further down belongs to the second test only. So 201000 gets codecs 3 and 4 through
    // direct inserts, while 202000 gets codec 4 alone through addVideoCodecs.
    if (f201) d.videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(3, true));
    if (f201) d.videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(4, true));
    else addVideoCodecs(d.videoCodecInfo, {4});
    addAudioCodecs(d.audioCodecInfo, {7});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 0;
    users.watchCount = 16;
    users.searchCount = 10;
    users.recordCount = 0;
    // OEM 390 gets 0 for both counts, and any other OEM gets 10.
    users.audioInCount = users.audioOutCount = oem == 390 ? 0 : 10;
    d.remotePtzCaps.advancedPtz = true;
    d.remoteAudioCaps.type = oem == 390 ? 0 : 4;

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 3;
    admin.eventLog = true;
    admin.debugLog = admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.dulvSetupType = 4;
    admin.dulvSetupTypeDefault = 4;

    auto& watch = d.remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 2;
    watch.interactiveBandwidthControlVersion = 0;
    d.remoteRecordCaps.timeSync = d.remoteRecordCaps.retransfer = d.remoteRecordCaps.adaptiveRecording = false;

    auto& search = d.remoteSearchCaps;
    search.version = 1;
    search.tickType = 2;
    search.recInfoType = 3;
    search.archiveFandor = true;
    search.externalFandor = false;
    search.audioPlay = true;
    add(search.events, {1, 100, 102, 201, 202, 300});
    // For 201000 code 120 comes from the profile, here and in the event set below. The 202000
    // models add it in their own bodies instead.
    if (f201) add(search.events, {120});
    search.virtualChannelMap = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = true;
    clip.availableChannels = false;
    clip.includeTextIn = true;
    clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    d.textInSearchCaps.version = 1;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    d.remoteArchiveCaps.version = 1;

    add(d.eventCaps.events, {1, 100, 102, 201, 202, 300, 200003});
    if (f201) add(d.eventCaps.events, {120});
    // Reads d.oem and not the local oem, so OEM 200 goes without 300010 in 201000 too.
    if (d.oem != 200) add(d.eventCaps.events, {300010});
    d.recordDbCaps.type = 1;
}

// The hybrid family 260000 and, without its hybrid rows, its recorder form.
void applyProfile260000(Q7ProductInfo_DVR& d, Q7ProductInfo_HybridDVR* hybrid) {
    // The hybrid pointer acts both as the switch for the hybrid rows and as the access to members
    // that only the hybrid class has. When it is set, it refers to the same object as d.
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    // The condition groups as (hybrid and OEM 440), so the recorder form gets 0 for every OEM.
    access.supportPush = hybrid && d.oem == 440 ? 1 : 0;
    access.supportNemlo = 1;
    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = hybrid != nullptr;
    d.basicInfo.nvrType = 0;

    addVideoCodecs(d.videoCodecInfo, {4});
    addAudioCodecs(d.audioCodecInfo, {1, 7, 4});
    // Only the hybrid class is reached for relay types, hence the null test before the pointer is
    // used.
    if (hybrid) append(hybrid->hybridRelayCaps.relayTypes, {0, 1});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // Bits 0 to 19 without bit 5. Bit 19 stays set, in line with supportVnc being true; in the
    // 110000 line that bit is cleared for models without VNC.
    users.authorities = 0xFFFDF;
    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    d.remoteAudioCaps.type = 4;

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.beepControl = 1;

    auto& watch = d.remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 0;
    d.remoteRecordCaps.timeSync = d.remoteRecordCaps.retransfer = d.remoteRecordCaps.adaptiveRecording = false;

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 2;
    search.externalFandor = true;
    search.audioPlay = true;
    add(search.events, {1, 2, 100, 201, 202, 203, 300, 400000, 3, 200000, 200001, 200003, 100002, 300001, 300002,
                        300003, 300004, 200006, 200007, 200005});
    // The hybrid form can search for these five codes in addition to the 20 above. The event set
    // below gets the same five and also 500001, which is not searchable.
    if (hybrid) add(search.events, {104, 105, 205, 206, 500000});
    search.virtualChannelMap = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    d.remoteArchiveCaps.version = 1;
    d.textInSearchCaps.version = 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 200, 201, 202, 203, 204, 300, 301, 400000, 400001, 100002, 100003, 100000,
                 100001});
    addRange(events, 200000, 200004);
    addRange(events, 300000, 300004);
    // These codes are added singly because the recorder and hybrid forms share them; the ones
    // special to the hybrid form follow in the next row.
    add(events, {200006, 200007, 200005, 200008, 300005, 300006, 300007});
    if (hybrid) add(events, {104, 105, 205, 206, 500000, 500001});
    d.eventCaps.type = 1;
    d.recordDbCaps.type = 3;
}

// The hybrid models of 260000: four network channels of each kind.
void setHybridModel260000(Q7ProductInfo_HybridDVR& d, uint8_t cameras, uint8_t textIns, uint8_t local) {
    // The totals are the sums of the local and network parts set below: audio inputs 4 + 4 = 8,
    // audio outputs 1 + 4 = 5 and alarm outputs 2 + 4 = 6. Changing a part means changing its
    // total here.
    setCounts(d, cameras, 8, 5, cameras, 6, textIns);
    auto& hybrid = d.hybridDeviceCaps;
    hybrid.switchable = false;
    // Cameras and alarm inputs share one local number, and the caller's camera total must be that
    // number plus 4.
    hybrid.localCameraCount = hybrid.localAlarmInCount = local;
    hybrid.localAlarmOutCount = 2;
    hybrid.localAudioInCount = 4;
    hybrid.localAudioOutCount = 1;
    hybrid.networkCameraCount = hybrid.networkAlarmInCount = hybrid.networkAlarmOutCount = 4;
    hybrid.networkAudioInCount = hybrid.networkAudioOutCount = 4;
}

}  // namespace

// Brings a loaded profile back to the value the constructors set. It tests no model code, so it
// acts on any object passed to it, and a second call changes nothing.
void catalogue::adjustCapsAfterLoad200000(Q7ProductInfo_DVR& d) {
    if (!d.remoteSearchCaps.archiveFandor) d.remoteSearchCaps.archiveFandor = true;
}

// Runs the common profile first and then adds the audio rows that the profile leaves open.
Q7ProductInfo_Family200000::Q7ProductInfo_Family200000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyCommonProfile200000(*this, false);
    // OEM 390 has no remote audio, so the access counts and the audio type below are 0 for it as
    // well.
    remoteAccessableCaps.supportAudio = oem != 390;
    // OEM 0 gets these on top of the common codecs, ending with video codecs 3 and 4 and audio
    // codecs 1 and 7.
    if (oem == 0) {
        videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(4, true));
        addAudioCodecs(audioCodecInfo, {7});
    }
    remoteAccessCaps.audioInCount = remoteAccessCaps.audioOutCount = oem == 390 ? 0 : 10;
    remoteAudioCaps.type = oem == 390 ? 0 : 4;
    addBothEvents(*this, {102});
}

// Sets no audio support or audio access counts itself; model 203001 fills them in through
// setAudioModel203000.
Q7ProductInfo_Family203000::Q7ProductInfo_Family203000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyCommonProfile200000(*this, true);
}

// The same profile as 200000 without that family's OEM audio rows. Model 204001 supplies the audio
// part.
Q7ProductInfo_Family204000::Q7ProductInfo_Family204000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyCommonProfile200000(*this, false);
}

// OEM differences are settled inside the profile function, so the constructor needs no conditions
// of its own.
Q7ProductInfo_Family202000::Q7ProductInfo_Family202000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyProfile202000(*this, false);
}

void Q7ProductInfo_Family202000::adjustCapsAfterLoad202000(Q7ProductInfo_DVR& d) { adjustCapsAfterLoad200000(d); }

// Derives from the hybrid class, because model 201001 fills hybridDeviceCaps; the profile function
// itself touches only the members of the plain recorder class.
Q7ProductInfo_Family201000::Q7ProductInfo_Family201000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_HybridDVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyProfile202000(*this, true);
}

void Q7ProductInfo_Family201000::adjustCapsAfterLoad201000(Q7ProductInfo_DVR& d) { adjustCapsAfterLoad200000(d); }

// Hands over the same object twice, as the recorder to fill and as the hybrid to extend. The base
// class is complete before this body runs, so its hybrid members can already be written.
Q7ProductInfo_Family260000::Q7ProductInfo_Family260000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_HybridDVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyProfile260000(*this, this);
}

// Type 0 is what the constructor adds for VNC. A loaded profile with VNC switched off is left
// unchanged.
void Q7ProductInfo_Family260000::adjustCapsAfterLoad260000(Q7ProductInfo_DVR& d) {
    if (d.remoteAccessableCaps.supportVnc) add(d.remoteAccessableCaps.vncEncryptionType, {0});
}

// The null pointer leaves out the relay types and hybrid event codes and sets basicInfo.hybrid to
// false. It shares familyCode with the usual recorder base, not with the hybrid class.
Q7ProductInfo_Family260000_NoHybrid::Q7ProductInfo_Family260000_NoHybrid(uint32_t modelCode, uint32_t oem,
                                                                       const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyProfile260000(*this, nullptr);
}

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL(Q7ProductInfo_Model200001, 200001, Q7ProductInfo_Family200000) {
    // One audio input and 16 of everything else except the single audio output. The 10 remote
    // audio connections from the family constructor are not changed by this.
    setCounts(*this, 16, 1, 1, 16, 16, 16);
    addBothEvents(*this, {120});
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model200002, 200002, Q7ProductInfo_Family200000) {
    // Cameras, audio inputs and alarms double to 32, but text inputs stay at 16.
    setCounts(*this, 32, 32, 1, 32, 32, 16);
    addBothEvents(*this, {120});
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model203001, 203001, Q7ProductInfo_Family203000) { setAudioModel203000(*this, 16, 16); }
// One audio input and 4 text inputs, against 16 and 16 for 203001; the remaining rows are the
// same.
Q7_RECORDER_MODEL(Q7ProductInfo_Model204001, 204001, Q7ProductInfo_Family204000) { setAudioModel203000(*this, 1, 4); }

Q7_RECORDER_MODEL(Q7ProductInfo_Model202002, 202002, Q7ProductInfo_Family202000) {
    setCounts(*this, 16, 16, 1, 16, 16, 16);
    addBothEvents(*this, {120});
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model202003, 202003, Q7ProductInfo_Family202000) {
    // Text inputs stay at 16 here as well, although there are 32 cameras.
    setCounts(*this, 32, 32, 1, 32, 32, 16);
    addBothEvents(*this, {120});
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model201001, 201001, Q7ProductInfo_Family201000) {
    // The total stays 16 even when 16 local and 16 network cameras are listed below, so here it is
    // not the sum of the two parts as it is for the 260000 models.
    setCounts(*this, 16, 16, 1, 16, 16, 16);
    auto& hybrid = hybridDeviceCaps;
    // OEM 110 is the purely local form: it cannot switch and has no network cameras. Both rows
    // test the same OEM and belong together.
    hybrid.switchable = oem != 110;
    hybrid.networkCameraCount = oem == 110 ? 0 : 16;
    hybrid.localCameraCount = hybrid.localAlarmInCount = 16;
    hybrid.localAlarmOutCount = 1;
    hybrid.localAudioInCount = hybrid.localAudioOutCount = 16;
    hybrid.networkAlarmInCount = hybrid.networkAlarmOutCount = 0;
    hybrid.networkAudioInCount = hybrid.networkAudioOutCount = 0;
}

// The arguments are total cameras, text inputs and local cameras: 8 local plus 4 network make 12.
Q7_RECORDER_MODEL(Q7ProductInfo_Model260001, 260001, Q7ProductInfo_Family260000) { setHybridModel260000(*this, 12, 8, 8); }
// 16 local plus 4 network cameras make 20; the text inputs follow the local number.
Q7_RECORDER_MODEL(Q7ProductInfo_Model260002, 260002, Q7ProductInfo_Family260000) { setHybridModel260000(*this, 20, 16, 16); }
// 4 local plus 4 network cameras make 8.
Q7_RECORDER_MODEL(Q7ProductInfo_Model260003, 260003, Q7ProductInfo_Family260000) { setHybridModel260000(*this, 8, 4, 4); }
// The 4 audio inputs, 1 audio output and 2 alarm outputs equal the local part of the hybrid
// models. With no network part, the camera total is simply the model's own number.
Q7_RECORDER_MODEL(Q7ProductInfo_Model261001, 261001, Q7ProductInfo_Family260000_NoHybrid) { setCounts(*this, 8, 4, 1, 8, 2, 8); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model261002, 261002, Q7ProductInfo_Family260000_NoHybrid) { setCounts(*this, 16, 4, 1, 16, 2, 16); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model261003, 261003, Q7ProductInfo_Family260000_NoHybrid) { setCounts(*this, 4, 4, 1, 4, 2, 4); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Each model defined above needs its entry here, with the class and the code matching, and the
// entries have to stay in ascending order of code.
constexpr std::array recorders = {
    oemName<Q7ProductInfo_Model200001>(video, 200001),
    oemName<Q7ProductInfo_Model200002>(video, 200002),
    oemName<Q7ProductInfo_Model201001>(video, 201001),
    oemName<Q7ProductInfo_Model202002>(video, 202002),
    oemName<Q7ProductInfo_Model202003>(video, 202003),
    oemName<Q7ProductInfo_Model203001>(video, 203001),
    oemName<Q7ProductInfo_Model204001>(video, 204001),
    oemName<Q7ProductInfo_Model260001>(video, 260001),
    oemName<Q7ProductInfo_Model260002>(video, 260002),
    oemName<Q7ProductInfo_Model260003>(video, 260003),
    oemName<Q7ProductInfo_Model261001>(video, 261001),
    oemName<Q7ProductInfo_Model261002>(video, 261002),
    oemName<Q7ProductInfo_Model261003>(video, 261003),
};
// Checked at compile time, so a misplaced or repeated code fails the build and not a lookup.
static_assert(sortedAndUnique(recorders));

}  // namespace

// Hands out a view of the table without copying it. The table has static storage, so callers may
// keep the span.
std::span<const Entry> family200000Entries() { return recorders; }

}  // namespace Morv::catalogue
