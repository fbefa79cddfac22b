// Recorder families 100000 and 101000, hybrid-recorder families 102000 and 102100, and their
// models.
#include "Q7ProductInfo/catalogue/recorders/Family100000.h"

#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The repairs 100000 and 101000 share for their own models.
void repairStored100000(Q7ProductInfo_DVR& d) {
    // Zero stands for a version that was not set. It becomes 2, the value the family constructor
    // gives, while a nonzero stored version is kept.
    if (d.textInSearchCaps.version == 0) d.textInSearchCaps.version = 2;
    // The refill happens only when the list is completely empty, so a partial stored list stays as
    // it was loaded. These codes are not the constructor's: 202 and 300004 appear only here, while
    // 200005, 200006 and 200007 appear only there.
    if (d.remoteSearchCaps.events.empty())
        add(d.remoteSearchCaps.events, {1, 2, 100, 201, 202, 203, 300, 300001, 300002, 400000, 3, 100002, 200000,
                                        200001, 200003, 300003, 300004});
    replaceFirstAudioCodecBy7(d, {1});
    // A stored false does not survive this line, so the flag always ends up as the constructor
    // sets it.
    if (!d.remoteSearchCaps.archiveFandor) d.remoteSearchCaps.archiveFandor = true;
    // A mask of 0 takes 0x7FFDF, the constructor's value for a recorder without vnc. A nonzero
    // mask is kept bit for bit.
    if (d.remoteAccessCaps.authorities == 0) d.remoteAccessCaps.authorities = 0x7FFDF;
}

// The whole repair of the two hybrid families. Their constructor already sets the flag, so this
// matters when loaded data has put false over it.
void turnOnArchiveFandor(Q7ProductInfo_DVR& d) {
    if (!d.remoteSearchCaps.archiveFandor) d.remoteSearchCaps.archiveFandor = true;
}

// A model of 100000 or 101000: the family keeps the other counts.
void setModel100000(Q7ProductInfo_DVR& d, uint8_t cameras, uint8_t textIns, uint8_t audioIns) {
    // Runs on top of the family profile, which has already set one audio output and four alarm
    // outputs. Those two counts are not touched here.
    d.deviceCaps.cameraCount = cameras;
    // Zero means keep the family's count. Model 100001 passes 0 and stays at 4 audio inputs, while
    // 101001 passes 8 and gets 8. A model therefore cannot ask for zero audio inputs through this
    // parameter.
    if (audioIns) d.deviceCaps.audioInCount = audioIns;
    // Alarm inputs follow the cameras, but text inputs are passed separately because they can
    // differ: 100002 has 16 cameras, 16 alarm inputs and 14 text inputs.
    d.deviceCaps.alarmInCount = cameras;
    d.deviceCaps.textInCount = textIns;
}

// One row of numbers for a hybrid model. The model lines fill it by position through nested
// braces, so moving a member or an array slot changes the meaning of the numbers in those lines.
struct Hybrid102000 {
    std::array<uint8_t, 6> counts;  // camera, audio in, audio out, alarm in, alarm out, text in
    // The order is not that of counts: audio in comes last here and second there. {8, 8, 4, 4}
    // means 8 cameras, 8 alarm inputs, 4 alarm outputs and 4 audio inputs.
    std::array<uint8_t, 4> local;   // camera, alarm in, alarm out, audio in
    // One number serves all five network counts: cameras, alarm inputs and outputs, audio inputs
    // and outputs.
    uint8_t network;
    bool extraEvents;
};

// Totals and their local and network shares are written independently and not checked against each
// other. In every row below, total = local + network. The default row of 102001 gives cameras 16 =
// 8 + 8, audio in 12 = 4 + 8, audio out 9 = 1 + 8 and alarm out 12 = 4 + 8. A new row has to keep
// this sum by hand.
void setHybridModel102000(Q7ProductInfo_HybridDVR& d, const Hybrid102000& m) {
    const auto& c = m.counts;
    setCounts(d, c[0], c[1], c[2], c[3], c[4], c[5]);
    auto& hybrid = d.hybridDeviceCaps;
    hybrid.switchable = false;
    hybrid.localCameraCount = m.local[0];
    hybrid.localAlarmInCount = m.local[1];
    hybrid.localAlarmOutCount = m.local[2];
    hybrid.localAudioInCount = m.local[3];
    // The local audio output is fixed at one, which is why the audio-out total in each row is the
    // network number plus one: 17 for 16, 9 for 8, 5 for 4.
    hybrid.localAudioOutCount = 1;
    hybrid.networkCameraCount = hybrid.networkAlarmInCount = hybrid.networkAlarmOutCount = m.network;
    hybrid.networkAudioInCount = hybrid.networkAudioOutCount = m.network;
    // These codes extend the lists that the 102000 constructor has already filled, so the family
    // constructor must have run first. Model 102003 is the one that goes without them.
    if (m.extraEvents) {
        // The constructor already puts 204 in the event list, so only the search list needs it
        // here.
        add(d.remoteSearchCaps.events, {204, 200006, 200005});
        add(d.eventCaps.events, {200006, 200008, 300005, 300006, 300007, 200005});
    }
}

}  // namespace

// Sets the profile shared by all models of the family but leaves the camera, alarm-in and text-in
// counts open. Each model line has to supply those through setModel100000.
Q7ProductInfo_Family100000::Q7ProductInfo_Family100000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool vnc)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    // The model code goes in last because the fix-ups compare lastCode with model codes. For a
    // 101000 model the value pushed here is 101000, and the derived constructor then pushes the
    // real model behind it.
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportAudio = true;
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = false;
    // The vnc argument decides three things together: this flag, the encryption type 0 on the next
    // line, and one bit of the authorities mask further down.
    access.supportVnc = vnc;
    if (vnc) add(access.vncEncryptionType, {0});
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {7});
    // Four is the count that the 100000 models keep, since they pass 0 for audio inputs.
    deviceCaps.audioInCount = 4;
    deviceCaps.audioOutCount = 1;
    deviceCaps.alarmOutCount = 4;

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = users.audioOutCount = 1;
    // The two masks differ in the single bit 0x80000: 0x7FFDF | 0x80000 = 0xFFFDF.
    users.authorities = vnc ? 0xFFFDF : 0x7FFDF;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 0;
    watch.interactiveBandwidthControlVersion = 0;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 0;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = search.audioPlay = true;
    // Every code here is also in eventCaps below. The reverse does not hold: 4, 101 and 202, for
    // example, are in the event list but cannot be searched for.
    add(search.events, {1, 2, 100, 201, 203, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 300003,
                        200006, 200007, 200005});
    search.virtualChannelMap = 0;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 1;
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    auto& events = eventCaps.events;
    add(events, {1, 2, 100, 101, 200, 201, 202, 203, 204, 300, 301, 300000, 300001, 300002, 400000, 400001, 3, 4,
                 100002, 100003, 100000, 100001});
    addRange(events, 200000, 200004);
    add(events, {300003, 300004, 200006, 200007, 200008, 200005});
    eventCaps.type = 0;
    recordDbCaps.type = 2;
}

void Q7ProductInfo_Family100000::adjustCapsAfterLoad100000(Q7ProductInfo_DVR& d) {
    // The test is on the model code, so a recorder whose last code is 101001 skips this block even
    // though its class derives from this family.
    if (oneOf(lastCode(d), {100001, 100002, 100003})) {
        // Only the exact version 1.0.0 gets these two extra repairs. Other versions go straight to
        // repairStored100000 and keep their loaded bandwidth-control flag.
        if (d.swVersion == Q7String(u"1.0.0")) {
            if (d.remoteWatchCaps.interactiveBandwidthControl) d.remoteWatchCaps.interactiveBandwidthControl = false;
            repairAdminDefaults(d);
        }
        repairStored100000(d);
    }
    // Stands outside the model test, so it applies to any recorder passed in with supportVnc set.
    // It repeats what the constructor does, in case the load left the list without type 0.
    if (d.remoteAccessableCaps.supportVnc) add(d.remoteAccessableCaps.vncEncryptionType, {0});
}

Q7ProductInfo_Family101000::Q7ProductInfo_Family101000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool vnc)
    : Q7ProductInfo_Family100000(familyCode, oem, name, vnc) {
    // Inside this class familyCode is 101000, which hides the parent's 100000. The parent
    // constructor has therefore pushed 101000 as its model code, and the line now ends with
    // 101000, 101001 for model 101001.
    modelLine.push_back(modelCode);
}

void Q7ProductInfo_Family101000::adjustCapsAfterLoad101000(Q7ProductInfo_DVR& d) {
    // Uses the same repairs as the 100000 models, but with no part that depends on the software
    // version.
    if (oneOf(lastCode(d), {101001, 101002})) repairStored100000(d);
}

// Builds on the hybrid base and not on Family100000, so a value the two profiles have in common
// must be changed in both constructors. The device counts, total, local and network, are left to
// setHybridModel102000.
Q7ProductInfo_Family102000::Q7ProductInfo_Family102000(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool vnc)
    : Q7ProductInfo_HybridDVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = false;
    access.supportVnc = vnc;
    access.supportPush = 0;
    // The oem number alone decides this: 1 for oem 3 and 22, 0 for the rest.
    access.supportNemlo = oneOf(oem, {3, 22}) ? 1 : 0;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = true;
    basicInfo.nvrType = 0;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {1, 7, 4});
    append(hybridRelayCaps.relayTypes, {0, 1});

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = users.audioOutCount = 1;
    // Oem 480 has the bits 0x300000 on top of the common mask.
    users.authorities = oem == 480 ? 0x37FFDF : 0x7FFDF;
    // The bit is OR-ed in so that the oem's bits survive: 0x37FFDF becomes 0x3FFFDF, and 0x7FFDF
    // becomes 0xFFFDF.
    if (vnc) users.authorities |= 0x80000u;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.beepControl = 1;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = watch.transferMultiStream = false;
    watch.tickType = 1;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = search.audioPlay = true;
    add(search.events, {1, 2, 100, 104, 105, 205, 206, 500000, 201, 202, 203, 300, 300001, 300002, 400000, 3, 100002,
                        200000, 200001, 200003, 300003, 200007});

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = clip.partialClip = true;
    clip.assignOffset = false;
    clip.includeData = 1;
    clip.supportSliceLargeFile = 1;
    remoteArchiveCaps.version = 1;
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    auto& events = eventCaps.events;
    add(events, {1, 2, 100, 101, 104, 105, 205, 206, 500000, 500001, 200, 201, 202, 203, 204, 300, 301, 300000, 300001,
                 300002, 400000, 400001, 3, 4, 100002, 100003, 100000, 100001});
    addRange(events, 200000, 200004);
    // 200005, 200006, 200008 and 300005 to 300007 are left out on purpose of the profile:
    // setHybridModel102000 adds them for models with extraEvents.
    add(events, {300003, 300004, 200007});
    eventCaps.type = 1;
    recordDbCaps.type = 3;
}

void Q7ProductInfo_Family102000::adjustCapsAfterLoad102000(Q7ProductInfo_DVR& d) {
    // Recorders with last code 102003 or 102004 are not listed and keep the flag as loaded.
    if (oneOf(lastCode(d), {102001, 102002})) turnOnArchiveFandor(d);
}

Q7ProductInfo_Family102100::Q7ProductInfo_Family102100(uint32_t modelCode, uint32_t oem, const Q7String& name,
                                                       bool vnc)
    : Q7ProductInfo_Family102000(familyCode, oem, name, vnc) {
    // Same scheme as in 101000: the parent has pushed 102100, and the model code follows it.
    modelLine.push_back(modelCode);
    // Must come after the parent constructor, which sets supportNamvo to true and both supportDdns
    // and supportPush to off. Oem 140 swaps the first two, oem 440 turns on the third, and other
    // oems keep the 102000 values.
    if (oem == 140) {
        remoteAccessableCaps.supportNamvo = false;
        remoteAccessableCaps.supportDdns = true;
        // These two go into the event list only, not into the search list.
        add(eventCaps.events, {1200000000, 1200000001});
    } else if (oem == 440) {
        remoteAccessableCaps.supportPush = 1;
    }
    remoteAdminCaps.setupWithExclusion = true;
}

void Q7ProductInfo_Family102100::adjustCapsAfterLoad102100(Q7ProductInfo_DVR& d) {
    if (oneOf(lastCode(d), {102101, 102102})) turnOnArchiveFandor(d);
}

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model100001, 100001, Q7ProductInfo_Family100000) { setModel100000(*this, 8, 8, 0); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model100002, 100002, Q7ProductInfo_Family100000) { setModel100000(*this, 16, 14, 0); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model100003, 100003, Q7ProductInfo_Family100000) { setModel100000(*this, 4, 4, 0); }
// The nonzero last argument replaces the family's 4 audio inputs, here with 8 and in the next
// model with 16.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model101001, 101001, Q7ProductInfo_Family101000) { setModel100000(*this, 8, 8, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model101002, 101002, Q7ProductInfo_Family101000) { setModel100000(*this, 16, 14, 16); }

// camera / audio in / audio out / alarm in / alarm out / text in; local camera / alarm in /
// alarm out / audio in; network channels; extra events
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model102001, 102001, Q7ProductInfo_Family102000) {
    // Oem 480 doubles the network share from 8 to 16 and leaves the local share alone, so the
    // camera total grows from 16 to 24 and audio in from 12 to 20.
    if (oem == 480) setHybridModel102000(*this, {{24, 20, 17, 24, 20, 8}, {8, 8, 4, 4}, 16, true});
    else setHybridModel102000(*this, {{16, 12, 9, 16, 12, 8}, {8, 8, 4, 4}, 8, true});
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model102002, 102002, Q7ProductInfo_Family102000) {
    setHybridModel102000(*this, {{32, 20, 17, 32, 20, 16}, {16, 16, 4, 4}, 16, true});
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model102003, 102003, Q7ProductInfo_Family102000) {
    // The only row with a single local alarm output, hence the alarm-out total 5 = 1 + 4.
    setHybridModel102000(*this, {{8, 8, 5, 8, 5, 4}, {4, 4, 1, 4}, 4, false});
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model102004, 102004, Q7ProductInfo_Family102000) {
    // Has the channels of 102003 but four local alarm outputs, so alarm out is 8 = 4 + 4, and it
    // takes the extra events.
    setHybridModel102000(*this, {{8, 8, 5, 8, 8, 4}, {4, 4, 4, 4}, 4, true});
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model102101, 102101, Q7ProductInfo_Family102100) {
    // Differs from 102001 only in local audio inputs, 8 instead of 4. That raises the audio-in
    // totals to 24 = 8 + 16 and 16 = 8 + 8.
    if (oem == 480) setHybridModel102000(*this, {{24, 24, 17, 24, 20, 8}, {8, 8, 4, 8}, 16, true});
    else setHybridModel102000(*this, {{16, 16, 9, 16, 12, 8}, {8, 8, 4, 8}, 8, true});
}
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model102102, 102102, Q7ProductInfo_Family102100) {
    setHybridModel102000(*this, {{32, 32, 17, 32, 20, 16}, {16, 16, 4, 16}, 16, true});
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// A new model needs a row here as well as its model line above, placed by ascending code.
constexpr std::array recorders = {
    oemNameFlag<Q7ProductInfo_Model100001>(video, 100001, true),
    oemNameFlag<Q7ProductInfo_Model100002>(video, 100002, true),
    oemNameFlag<Q7ProductInfo_Model100003>(video, 100003, true),
    oemNameFlag<Q7ProductInfo_Model101001>(video, 101001, true),
    oemNameFlag<Q7ProductInfo_Model101002>(video, 101002, true),
    oemNameFlag<Q7ProductInfo_Model102001>(video, 102001, true),
    oemNameFlag<Q7ProductInfo_Model102002>(video, 102002, true),
    oemNameFlag<Q7ProductInfo_Model102003>(video, 102003, true),
    oemNameFlag<Q7ProductInfo_Model102004>(video, 102004, true),
    oemNameFlag<Q7ProductInfo_Model102101>(video, 102101, true),
    oemNameFlag<Q7ProductInfo_Model102102>(video, 102102, true),
};
// Evaluated at compile time, so a row out of order or a repeated code stops the build.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it without
// copying.
std::span<const Entry> family100000Entries() { return recorders; }

}  // namespace Morv::catalogue
