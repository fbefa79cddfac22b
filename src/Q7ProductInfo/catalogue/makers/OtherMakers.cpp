// Other makers' camera families and their models, the generic RTSP and UDP cameras, the
// partner video-server family 1040000 and the desktop products. The camera families share the
// outside-camera profile; the table of differences below gives each family's exceptions.
#include "Q7ProductInfo/catalogue/makers/OtherMakers.h"

namespace Morv {

using namespace catalogue;

namespace {

using VideoCodec = Q7ProductInfoCaps::VideoCodecInfo::Codec;

// A video codec with its VOL header.
VideoCodec vol(int32_t codec) { return VideoCodec(codec, true); }

// One descriptor serves every camera family below. It is a namespace-scope object, and the
// language promises no order between it and static objects of other source files, so a camera
// should not be built from a static initializer elsewhere.
const CameraDescriptor outsideDescriptor = Q7ProductInfo::makeCameraDescriptor(0);

// What a family changes of the outside-camera profile.
struct OutsideDifferences {
    // Copied into basicInfo as it is. The AXIS and RTSP rows turn it off.
    bool standAlone = true;
    // True leaves the remote audio input and output counts as the base constructor set them; false
    // sets both to 0. The AXIS and RTSP rows use true.
    bool keepRemoteAudioCounts = false;
    // True sets the encoding quality type to 1; false leaves the base value instead of writing 0.
    // HITRON is the one row that uses it.
    bool qualityType1 = false;
    uint8_t audioType = 0;
    bool existPlayer = false;
    // True leaves the watch tick type alone, false sets it to 1. The search tick type becomes 1 in
    // either case.
    bool keepWatchTick = false;
    // True writes 0 into the search channel map; false does not touch it.
    bool virtualChannelMap0 = false;
    // An initializer_list does not own its elements. The rows below are brace-initialised
    // constants, so their element arrays live as long as they do; a row built in a function and
    // returned would be left pointing at a dead array.
    std::initializer_list<uint32_t> events = {};
};

// columns:                            standAlone keepAudio quality1 audio existPlayer keepTick vcm0 events
const OutsideDifferences axis{false, true, false, 0, false, false, false, {}};
// The one row with qualityType1. It names no events, so a HITRON camera has those of the base
// constructor.
const OutsideDifferences hitron{true, false, true, 2, true, true, false, {}};
const OutsideDifferences tordane{true, false, false, 0, false, false, true, {}};
const OutsideDifferences rtsp{false, true, false, 0, false, false, true, {}};
// Takes every default above, for the families that need no exception: BASLER, MOBOTIX, PELCO and
// IQINVISION.
const OutsideDifferences plain{};
// Differs from the UDP row in its events alone; the UDP model adds 100, 101, 120 and 121 in its
// own body instead.
const OutsideDifferences halvik{true, false, false, 2, true, true, false, {1, 2, 100, 101, 120, 121}};
const OutsideDifferences udp{true, false, false, 2, true, true, false, {}};
const OutsideDifferences motionEvents{true, false, false, 0, false, false, false, {100, 101}};

// Runs after the base constructor and before the model's own body, so it replaces the category's
// defaults and a model can still override any row. A later change to a row here reaches every
// outside family, except where a model sets that row again.
void applyOutsideCameraProfile(Q7ProductInfo_IpCamera& c, const OutsideDifferences& f) {
    // Clears the lowest bit and keeps the others: 0x7 becomes 0x6.
    c.remoteClipCopyCaps.includeData &= ~0x1u;

    // Starts with live watching over RTP and RTSP and nothing else from this list. Switches that
    // are not named here, such as supportPush, keep the base constructor's value. Models with
    // audio turn supportAudio back on afterwards.
    auto& access = c.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportWatch = true;
    access.encryptPassword = access.supportSSL = access.supportAdmin = access.supportSearch = false;
    access.supportAudio = access.supportRecord = access.supportPelvane = access.supportNamvo = false;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;

    c.basicInfo.standAlone = f.standAlone;
    c.basicInfo.hybrid = false;
    c.deviceCaps.textInCount = 0;

    auto& users = c.remoteAccessCaps;
    users.watchCount = 1;
    users.adminCount = users.searchCount = users.recordCount = 0;
    // Skipped for AXIS and RTSP, so their remote counts may differ from 0 even though supportAudio
    // was just turned off.
    if (!f.keepRemoteAudioCounts) users.audioInCount = users.audioOutCount = 0;

    c.remotePtzCaps.advancedPtz = false;
    c.remoteAudioCaps.type = f.audioType;

    auto& watch = c.remoteWatchCaps;
    watch.streamCount = 1;
    // When this is skipped, applyTickRule can still bring a watch tick type of 0 up to the search
    // value of 1 after loading.
    if (!f.keepWatchTick) watch.tickType = 1;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = watch.xframe = false;
    watch.interactiveBandwidthControlVersion = 0;

    c.remoteRecordCaps.timeSync = c.remoteRecordCaps.retransfer = c.remoteRecordCaps.adaptiveRecording = false;

    auto& search = c.remoteSearchCaps;
    search.tickType = 1;
    search.version = 0;
    search.recInfoType = 0;
    search.archiveFandor = search.externalFandor = search.audioPlay = false;
    if (f.virtualChannelMap0) search.virtualChannelMap = 0;

    auto& clip = c.remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = false;
    clip.excludePlayer = clip.partialClip = clip.assignOffset = false;
    clip.existPlayer = f.existPlayer;
    c.remoteArchiveCaps.version = 0;

    if (f.qualityType1) c.encodingPerformanceCaps.qualityType = 1;
    // Adds to the events the base constructor left and removes none. With an empty list the insert
    // does nothing.
    c.eventCaps.events.insert(f.events.begin(), f.events.end());
}

// Counts in the order camera, audio in, audio out, alarm in, alarm out.
void setCounts(Q7ProductInfo_VideoServer& c, std::array<uint8_t, 5> counts) {
    // The array is positional: {4, 1, 0, 0, 0} means four cameras and one audio input. The text
    // input count is not part of it and is set by the callers or the profile.
    auto& device = c.deviceCaps;
    device.cameraCount = counts[0];
    device.audioInCount = counts[1];
    device.audioOutCount = counts[2];
    device.alarmInCount = counts[3];
    device.alarmOutCount = counts[4];
}

// An AXIS model after the family constructor: counts, events, its own codecs, audio.
void setAxisModel(Q7ProductInfo_AXIS& c, std::array<uint8_t, 5> counts, std::initializer_list<VideoCodec> video,
                  std::initializer_list<int32_t> audio, bool audioModel) {
    setCounts(c, counts);
    // Ties the alarm events to the alarm input, so the counts have to be set first. Model 1000013,
    // with counts {1, 0, 0, 0, 0}, gets 100 and 101 here but not 1 and 2.
    if (c.deviceCaps.alarmInCount > 0) add(c.eventCaps.events, {1, 2});
    add(c.eventCaps.events, {100, 101});
    // Both lists are emptied before the model's codecs go in, so whatever the base constructor
    // offered is gone and the arguments are the complete lists.
    c.videoCodecInfo.codecs.clear();
    c.audioCodecInfo.codecs.clear();
    c.videoCodecInfo.codecs.insert(video);
    addAudioCodecs(c.audioCodecInfo, audio);
    // A model without audio stops here and keeps the profile's values: supportAudio false and
    // audio type 0.
    if (!audioModel) return;
    // Undoes the profile's false, which is why this has to run after the family constructor.
    c.remoteAccessableCaps.supportAudio = true;
    c.remoteAccessCaps.audioInCount = 1;
    c.remoteAudioCaps.type = 4;
}

// A HITRON model: its counts and one video codec, 0 with its VOL header.
void setHitronModel(Q7ProductInfo_HITRON& c, std::array<uint8_t, 5> counts) {
    setCounts(c, counts);
    // Emptying both lists leaves the model with exactly one video codec and no audio codecs.
    c.videoCodecInfo.codecs.clear();
    c.audioCodecInfo.codecs.clear();
    c.videoCodecInfo.codecs.insert(vol(0));
}

// A Tordane model: one camera, no audio output or alarm output; remoteAudioIn tells whether
// the remote audio-input count follows the device's.
void setTordaneModel(Q7ProductInfo_Tordane& c, uint8_t audioIn, bool remoteAudioIn, uint8_t alarmIn,
                     std::initializer_list<VideoCodec> video, std::initializer_list<int32_t> audio) {
    c.deviceCaps.cameraCount = 1;
    c.deviceCaps.audioInCount = audioIn;
    // With false the remote count stays at the 0 the Tordane profile wrote.
    if (remoteAudioIn) c.remoteAccessCaps.audioInCount = audioIn;
    c.deviceCaps.alarmInCount = alarmIn;
    c.deviceCaps.audioOutCount = 0;
    c.deviceCaps.alarmOutCount = 0;
    // Unlike the AXIS and HITRON helpers, this does not clear first: the codecs join those the
    // base constructor left.
    c.videoCodecInfo.codecs.insert(video);
    addAudioCodecs(c.audioCodecInfo, audio);
}

// The RTSP models of Tordane: audio, RTSP, full events.
void setTordaneRtspModel(Q7ProductInfo_Tordane& c) {
    // Called after setTordaneModel by models 1021005 to 1021008, which all pass one alarm input;
    // the events 1 and 2 added below match that input. The audio type 1 replaces the profile's 0.
    c.remoteAccessableCaps.supportAudio = true;
    c.remoteAccessableCaps.supportRtsp = true;
    c.remoteAudioCaps.type = 1;
    add(c.eventCaps.events, {1, 2, 100, 101});
}

// The Tordane models the Tordane rule looks at.
bool isTordaneRtspModel(uint32_t model) { return model >= 1021005 && model <= 1021008; }

}  // namespace

// ---- Rules after loading ----

void catalogue::applyTickRule(Q7ProductInfo_VideoServer& c) {
    // Raises a watch tick type of 0 to 1 when the search side already uses 1. Search 1 with watch
    // 0 becomes 1 and 1; any other watch value, or a search value other than 1, leaves both as
    // stored.
    if (c.remoteSearchCaps.tickType == 1 && c.remoteWatchCaps.tickType == 0) c.remoteWatchCaps.tickType = 1;
}

void catalogue::applyMotionEventRule(Q7ProductInfo_IpCamera& c) {
    // Event 100 is tested for the pair: if it is stored without 101, nothing is added.
    if (!c.eventCaps.events.contains(100)) add(c.eventCaps.events, {100, 101});
}

void catalogue::applyAlarmEventRule(Q7ProductInfo_IpCamera& c) {
    // Works in one direction: a camera without an alarm input loses events 1 and 2, but one that
    // has an input does not gain them.
    if (c.deviceCaps.alarmInCount == 0) remove(c.eventCaps.events, {1, 2});
}

void catalogue::applyTordaneRule(Q7ProductInfo_IpCamera& c) {
    // Stands before the model test so that every camera given to this rule gets it, not just the
    // four RTSP models.
    applyTickRule(c);
    // An empty model line counts as model 0, which falls outside the range. Both ends are
    // included, so 1021005 and 1021008 pass while 1021004 and 1021009 return.
    if (!isTordaneRtspModel(c.modelLine.empty() ? 0 : c.modelLine.back())) return;
    auto& events = c.eventCaps.events;
    // A missing event 1 is taken as a missing alarm input, so the count is set to 1 along with the
    // events. If event 1 is present, the stored count is left alone.
    if (!events.contains(1)) {
        add(events, {1, 2});
        c.deviceCaps.alarmInCount = 1;
    }
    if (!events.contains(100)) add(events, {100, 101});
    // Restores the switch from the device's audio input count. The remote audio input count is not
    // touched, unlike in the AXIS rule.
    if (c.deviceCaps.audioInCount > 0 && !c.remoteAccessableCaps.supportAudio) c.remoteAccessableCaps.supportAudio = true;
}

// ---- AXIS ----

Q7ProductInfo_AXIS::NetworkVersionCaps::~NetworkVersionCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_AXIS::NetworkVersionCaps)

void Q7ProductInfo_AXIS::NetworkVersionCaps::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void Q7ProductInfo_AXIS::NetworkVersionCaps::unarchive(Q7Archive& archive) {
    // Both defaults must go in before the fields are read; set afterwards, they would overwrite
    // the versions just loaded.
    httpVersion = Q7String(u"1.0");
    rtspVersion = Q7String(u"1.0");
    record::unarchiveFields(archive, *this, fields);
}

// Builds the family object alone, without a model code and without the outside-camera profile. The
// factory uses it for code 1000000.
Q7ProductInfo_AXIS::Q7ProductInfo_AXIS(uint32_t oem, const Q7String& name)
    : Q7ProductInfo_IpCamera(vendorCode, familyCode, oem, 0, name, outsideDescriptor) {}

// Delegates to the family constructor, so base values come first; the profile then replaces them,
// and the model's body has the last word.
Q7ProductInfo_AXIS::Q7ProductInfo_AXIS(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_AXIS(oem, name) {
    modelLine.push_back(modelCode);
    applyOutsideCameraProfile(*this, axis);
}

Q7ProductInfo_AXIS::~Q7ProductInfo_AXIS() = default;

// Base fields first, then the AXIS fields, the same order in which unarchiveCaps takes them back.
void Q7ProductInfo_AXIS::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_IpCamera::archiveCaps(archive);
    record::archiveFields(archive, *this, axisFields);
}

void Q7ProductInfo_AXIS::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_IpCamera::writeCaps(stream);
    record::writeFields(stream, *this, axisFields);
}

// The rule comes last because it reads and corrects counts, events and access switches that the
// calls before it load. Run earlier, its corrections would be overwritten by the stored values.
void Q7ProductInfo_AXIS::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_IpCamera::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, axisFields);
    applyAxisRule();
}

// Ends in the same rule as unarchiveCaps, so a camera loaded from a stream gets the same
// corrections as one loaded from an archive.
void Q7ProductInfo_AXIS::readCaps(Q7Stream& stream) {
    Q7ProductInfo_IpCamera::readCaps(stream);
    record::readFields(stream, *this, axisFields);
    applyAxisRule();
}

// Each step uses the result of the one before, so the order matters: the alarm input count is
// settled first and the events follow from it. Model 1000004 stored with count 0 and no event 1
// first gets count 1 and then events 1 and 2. A model outside the list gets its count corrected
// when event 1 is stored. A stored count above 0 is never changed.
void Q7ProductInfo_AXIS::applyAxisRule() {
    applyTickRule(*this);
    auto& events = eventCaps.events;
    // An empty model line gives 0, which matches no code in the list below.
    const uint32_t model = modelLine.empty() ? 0 : modelLine.back();
    // Models with an alarm input that older releases stored without it.
    if (deviceCaps.alarmInCount == 0 &&
        (events.contains(1) || oneOf(model, {1000004, 1000005, 1000008, 1000009, 1000010, 1000011})))
        deviceCaps.alarmInCount = 1;
    if (deviceCaps.alarmInCount > 0 && !events.contains(1)) add(events, {1, 2});
    if (!events.contains(100)) add(events, {100, 101});
    // Acts when a device has an audio input but remote audio is off, and then sets the remote
    // count to 1 whatever it was. With remote audio already on, the stored remote count stays.
    if (deviceCaps.audioInCount > 0 && !remoteAccessableCaps.supportAudio) {
        remoteAccessCaps.audioInCount = 1;
        remoteAccessableCaps.supportAudio = true;
    }
}

// ---- The other camera families ----

#define Q7_DEFINE_OUTSIDE_CAMERA(Name, Differences)                                                    \
    Name::Name(uint32_t oem, const Q7String& name)                                                     \
        : Q7ProductInfo_IpCamera(vendorCode, familyCode, oem, 0, name, outsideDescriptor) {}           \
    Name::Name(uint32_t modelCode, uint32_t oem, const Q7String& name) : Name(oem, name) {             \
        modelLine.push_back(modelCode);                                                                \
        applyOutsideCameraProfile(*this, Differences);                                                 \
    }

// Each line defines two constructors: one for the bare family, which takes no profile, and one for
// a model, which appends its code and applies the named row of differences. The row is therefore
// the place to change a whole family, and the model's body the place to change one product.
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_HITRON, hitron)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_Tordane, tordane)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_RTSP, rtsp)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_BASLER, plain)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_MOBOTIX, plain)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_PELCO, plain)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_HALVIK, halvik)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_IQINVISION, plain)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_UDP, udp)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_CANON, motionEvents)
Q7_DEFINE_OUTSIDE_CAMERA(Q7ProductInfo_SONY, motionEvents)

#undef Q7_DEFINE_OUTSIDE_CAMERA

// ---- Partner video server ----

Q7ProductInfo_Family1040000::Q7ProductInfo_Family1040000(uint32_t oem, const Q7String& name)
    : Q7ProductInfo_VideoServer(1, familyCode, oem, name) {}

// Does not delegate to the constructor above, because the vendor differs: a model is built with
// partnerVendor, the bare family object with vendor 1. All capability values of the family are set
// here, so the bare object keeps the category's defaults.
Q7ProductInfo_Family1040000::Q7ProductInfo_Family1040000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_VideoServer(partnerVendor, familyCode, oem, name) {
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.supportWatch = true;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = false;
    access.supportAdmin = access.supportSearch = access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = access.supportDdns = access.supportOnvif = false;
    access.supportVnc = false;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    // Inserted without a clear, so these codecs join any the category constructor left.
    videoCodecInfo.codecs.insert({vol(3), vol(4)});
    addAudioCodecs(audioCodecInfo, {4, 13});
    remoteClipCopyCaps.includeData &= ~0x1u;
    // 32 cameras and one audio input, with no audio output and no alarm lines.
    setCounts(*this, {32, 1, 0, 0, 0});
    deviceCaps.textInCount = 0;

    auto& users = remoteAccessCaps;
    users.watchCount = 1;
    // Together with the watch count of 1 above, this leaves a single remote user, who can watch;
    // it agrees with the access block, where supportWatch is the one switch on.
    users.adminCount = users.searchCount = users.recordCount = users.audioInCount = users.audioOutCount = 0;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 0;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = admin.eventLog = admin.debugLog = admin.setupWithExclusion = false;
    admin.partialSetup = false;
    admin.upgradeType = 0;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    admin.dulvSetupType = 1;

    auto& watch = remoteWatchCaps;
    // One stream, matching the single watching user, and transferMultiStream is off below for the
    // same case.
    watch.streamCount = 1;
    watch.tickType = 1;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = watch.xframe = false;
    watch.transferMultiStream = false;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.tickType = 1;
    search.version = 0;
    search.recInfoType = 0;
    search.virtualChannelMap = 0;
    search.archiveFandor = search.externalFandor = search.audioPlay = false;

    // As the outside cameras.
    auto& clip = remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = false;
    clip.excludePlayer = clip.existPlayer = clip.partialClip = clip.assignOffset = false;
    remoteArchiveCaps.version = 0;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    // Event 100 goes in without 101 here, while the camera families use the two as a pair.
    add(eventCaps.events, {100, 120, 121});
}

// ---- Desktop products ----

Q7ProductInfo_DesktopCamera::Q7ProductInfo_DesktopCamera(uint32_t oem, const Q7String& name)
    : Q7ProductInfo_VideoServer(1, familyCode, oem, name) {}

// Sets no capabilities: the two desktop products differ so much that each one's body sets its own.
Q7ProductInfo_DesktopCamera::Q7ProductInfo_DesktopCamera(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DesktopCamera(oem, name) {
    modelLine.push_back(modelCode);
}

}  // namespace Morv

// ---- Models ----

// AXIS: counts (camera, audio in, audio out, alarm in, alarm out), video codecs, audio codecs.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXISCAMERA1000, 1000002, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 0, 0, 1, 0}, {vol(3)}, {}, false); }
// Four cameras and one alarm input, so setAxisModel also adds events 1 and 2.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXISENCODER4000, 1000003, Q7ProductInfo_AXIS) { setAxisModel(*this, {4, 0, 0, 1, 0}, {vol(3)}, {}, false); }
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_210, 1000004, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 0, 0, 1, 0}, {vol(1), vol(3), vol(5)}, {}, false); }
// The final true turns on remote audio with one input and audio type 4; the profile had switched
// it off.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_213_PTZ, 1000005, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 1, 0, 1, 0}, {vol(1), vol(3), vol(5)}, {3, 5, 10}, true); }
// The VOL flag belongs to each codec, not to the model: codec 1 is entered without it and codec 3
// with it.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_241Q, 1000006, Q7ProductInfo_AXIS) { setAxisModel(*this, {4, 0, 0, 1, 0}, {VideoCodec(1), vol(3)}, {}, false); }
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXISCAMERA_H264, 1000007, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 0, 0, 1, 0}, {VideoCodec(4)}, {}, false); }
// This model and the next three pass the same arguments and differ in class and code alone, so a
// correction to one probably concerns all four.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_P3301, 1000008, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 1, 0, 1, 0}, {VideoCodec(1), VideoCodec(4), VideoCodec(5)}, {4, 5, 11}, true); }
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_Q1755, 1000009, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 1, 0, 1, 0}, {VideoCodec(1), VideoCodec(4), VideoCodec(5)}, {4, 5, 11}, true); }
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_P3343, 1000010, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 1, 0, 1, 0}, {VideoCodec(1), VideoCodec(4), VideoCodec(5)}, {4, 5, 11}, true); }
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_P5534, 1000011, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 1, 0, 1, 0}, {VideoCodec(1), VideoCodec(4), VideoCodec(5)}, {4, 5, 11}, true); }
// Without a setAxisModel call the codecs and device counts stay as the base constructor left them.
// After loading, applyAxisRule still adds events 100 and 101 if they are missing.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_CAMERA, 1000012, Q7ProductInfo_AXIS) {}
// The one AXIS row with no alarm input.
Q7_OEM_NAME_MODEL(Q7ProductInfo_AXIS_M3007, 1000013, Q7ProductInfo_AXIS) { setAxisModel(*this, {1, 0, 0, 0, 0}, {VideoCodec(1), VideoCodec(4)}, {}, false); }

Q7_OEM_NAME_MODEL(Q7ProductInfo_HITRONCAMERA1000, 1010001, Q7ProductInfo_HITRON) { setHitronModel(*this, {1, 1, 0, 0, 0}); }
Q7_OEM_NAME_MODEL(Q7ProductInfo_HITRONENCODER4000, 1010002, Q7ProductInfo_HITRON) { setHitronModel(*this, {4, 1, 0, 0, 0}); }
// Skips setHitronModel, so the codec lists are not narrowed to codec 0 and keep the base
// constructor's content.
Q7_OEM_NAME_MODEL(Q7ProductInfo_HITRON_CAMERA, 1010003, Q7ProductInfo_HITRON) { deviceCaps.cameraCount = 1; }

// Tordane: audio in, whether the remote audio-input count follows, alarm in, video and audio
// codecs; then the columns a row names.
Q7_OEM_NAME_MODEL(Q7ProductInfo_TORDANE_BB_CAMERA1000, 1020001, Q7ProductInfo_Tordane) {
    setTordaneModel(*this, 1, true, 0, {vol(3)}, {});
    // The profile switched audio off and setTordaneModel does not turn it on, so the model has to.
    // The audio type stays at the profile's 0.
    remoteAccessableCaps.supportAudio = true;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model1020002, 1020002, Q7ProductInfo_Tordane) {
    setTordaneModel(*this, 1, true, 0, {vol(3)}, {4});
    remoteAccessableCaps.supportAudio = true;
    // Replaces the profile's 0. The models that pass audio codec 4 set this, here or through
    // setTordaneRtspModel.
    remoteAudioCaps.type = 1;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_TORDANE_WV_CAMERA1000, 1021001, Q7ProductInfo_Tordane) {
    // No audio input, and false keeps the remote count at the profile's 0.
    setTordaneModel(*this, 0, false, 0, {vol(3)}, {});
    // The profile turns RTSP on for every outside camera; models 1021001 to 1021004 turn it off
    // again.
    remoteAccessableCaps.supportRtsp = false;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model1021002, 1021002, Q7ProductInfo_Tordane) {
    setTordaneModel(*this, 1, true, 0, {vol(3)}, {4});
    remoteAccessableCaps.supportAudio = true;
    remoteAccessableCaps.supportRtsp = false;
    remoteAudioCaps.type = 1;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model1021003, 1021003, Q7ProductInfo_Tordane) {
    // Same values as 1021002 and 1021004; a change to one of the three has to be repeated in the
    // others to keep them equal.
    setTordaneModel(*this, 1, true, 0, {vol(3)}, {4});
    remoteAccessableCaps.supportAudio = true;
    remoteAccessableCaps.supportRtsp = false;
    remoteAudioCaps.type = 1;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model1021004, 1021004, Q7ProductInfo_Tordane) {
    setTordaneModel(*this, 1, true, 0, {vol(3)}, {4});
    remoteAccessableCaps.supportAudio = true;
    remoteAccessableCaps.supportRtsp = false;
    remoteAudioCaps.type = 1;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_TORDANE_WV_CAMERA_RTSP, 1021005, Q7ProductInfo_Tordane) {
    // Offers both video codecs; the next two models carry one of them each, 1021006 codec 3 and
    // 1021007 codec 4.
    setTordaneModel(*this, 1, true, 1, {VideoCodec(4), vol(3)}, {4});
    setTordaneRtspModel(*this);
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_TORDANE_WV_CAMERA_RTSP_MPEG4, 1021006, Q7ProductInfo_Tordane) {
    setTordaneModel(*this, 1, true, 1, {vol(3)}, {4});
    setTordaneRtspModel(*this);
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_TORDANE_WV_CAMERA_RTSP_H264, 1021007, Q7ProductInfo_Tordane) {
    setTordaneModel(*this, 1, true, 1, {VideoCodec(4)}, {4});
    setTordaneRtspModel(*this);
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model1021008, 1021008, Q7ProductInfo_Tordane) {
    // Has the video codecs of 1021005 and adds audio codec 5. It is also the last code of the
    // range that applyTordaneRule corrects.
    setTordaneModel(*this, 1, true, 1, {VideoCodec(4), vol(3)}, {4, 5});
    setTordaneRtspModel(*this);
    // Turns on what the profile switched off for every outside camera.
    remoteAccessableCaps.supportOnvif = true;
    remotePtzCaps.ptzPresetType = 1;
}
// Keeps the Tordane profile as it is. Its code lies just past the RTSP range, so applyTordaneRule
// gives it the tick rule and nothing more.
Q7_OEM_NAME_MODEL(Q7ProductInfo_TORDANE_WV_CAMERA, 1021009, Q7ProductInfo_Tordane) {}

// The single-camera models of the generic and outside families.
Q7_OEM_NAME_MODEL(Q7ProductInfo_RTSP_CAMERA, 1050001, Q7ProductInfo_RTSP) {
    // The profile does not set the camera count, so every single-camera model has to write its own
    // 1.
    deviceCaps.cameraCount = 1;
    deviceCaps.alarmInCount = 0;
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_BASLER_CAMERA, 1060001, Q7ProductInfo_BASLER) { deviceCaps.cameraCount = 1; }
Q7_OEM_NAME_MODEL(Q7ProductInfo_MOBOTIX_CAMERA, 1070001, Q7ProductInfo_MOBOTIX) { deviceCaps.cameraCount = 1; }
Q7_OEM_NAME_MODEL(Q7ProductInfo_PELCO_CAMERA, 1080001, Q7ProductInfo_PELCO) { deviceCaps.cameraCount = 1; }
Q7_OEM_NAME_MODEL(Q7ProductInfo_HALVIK_CAMERA, 1090001, Q7ProductInfo_HALVIK) { deviceCaps.cameraCount = 1; }
Q7_OEM_NAME_MODEL(Q7ProductInfo_IQINVISION_CAMERA, 1100001, Q7ProductInfo_IQINVISION) { deviceCaps.cameraCount = 1; }
Q7_OEM_NAME_MODEL(Q7ProductInfo_UDP_CAMERA, 1200001, Q7ProductInfo_UDP) {
    deviceCaps.cameraCount = 1;
    // The UDP row lists no events, so these are added by the model; a bare family object does not
    // have them.
    add(eventCaps.events, {100, 101, 120, 121});
}
Q7_OEM_NAME_MODEL(Q7ProductInfo_CANON_CAMERA, 1900001, Q7ProductInfo_CANON) { deviceCaps.cameraCount = 1; }
Q7_OEM_NAME_MODEL(Q7ProductInfo_SONY_CAMERA, 1910001, Q7ProductInfo_SONY) { deviceCaps.cameraCount = 1; }

// Empty because the family's model constructor has already set every value.
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model1040001, 1040001, Q7ProductInfo_Family1040000) {}

Q7_OEM_NAME_MODEL(Q7ProductInfo_DesktopCamera_1000, 350001, Q7ProductInfo_DesktopCamera) {
    auto& access = remoteAccessableCaps;
    // Grants watching and recording, both with SSL and password encryption; searching and
    // administration are refused, and the user counts below agree.
    access.encryptPassword = access.supportSSL = access.supportWatch = access.supportRecord = true;
    access.supportRtp = access.supportRtsp = access.supportAdmin = access.supportSearch = false;
    access.supportAudio = access.supportPelvane = access.supportNamvo = access.supportDdns = false;
    access.supportOnvif = access.supportVnc = false;
    characterSetCaps.characterSet = 1;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    addVideoCodecs(videoCodecInfo, {1, 4});
    audioCodecInfo.codecs.clear();
    // Passes the current audio output count back in, so setCounts writes the same value and that
    // count stays unchanged while the other four are set.
    setCounts(*this, {1, 0, deviceCaps.audioOutCount, 0, 0});
    deviceCaps.textInCount = 0;

    auto& users = remoteAccessCaps;
    // Four watching users and one recording user. The stream count further down is also 4.
    users.watchCount = 4;
    users.recordCount = 1;
    users.adminCount = users.searchCount = users.audioInCount = users.audioOutCount = 0;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 0;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = admin.eventLog = admin.debugLog = admin.setupWithExclusion = false;
    admin.partialSetup = admin.deviceInfo = false;
    admin.upgradeType = admin.setupWithExcludeVersion = admin.partialSetupVersion = admin.beepControl = 0;
    admin.uPnPCheckVersion = 0;
    admin.deviceControlVersion = 0;
    admin.dulvSetupType = 0;
    // Emptied because administration is off for this product, so no reset type is offered.
    admin.remoteResetTypes.clear();

    auto& watch = remoteWatchCaps;
    watch.streamCount = 4;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = watch.xframe = false;
    remoteRecordCaps.timeSync = true;
    remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.tickType = 1;
    search.version = search.recInfoType = 0;
    search.virtualChannelMap = 0;
    search.archiveFandor = search.externalFandor = search.audioPlay = false;
    // The search events are a separate set from eventCaps.events, so each has to be emptied on its
    // own.
    search.events.clear();

    auto& clip = remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = false;
    clip.excludePlayer = clip.existPlayer = clip.partialClip = clip.assignOffset = false;
    clip.includeData &= ~0x1u;
    remoteArchiveCaps.version = 0;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    // Leaves the product with no events at all, whatever the category constructor listed.
    eventCaps.events.clear();
    eventCaps.type = 0;
    recordDbCaps.type = 0;
}

// A playback product.
Q7_OEM_NAME_MODEL(Q7ProductInfo_Model350002, 350002, Q7ProductInfo_DesktopCamera) {
    basicInfo.standAlone = basicInfo.hybrid = basicInfo.analogHd = false;
    basicInfo.nvrType = basicInfo.analogHdType = 0;
    // Sixteen cameras; the audio output count is handed back unchanged, as in the product above.
    setCounts(*this, {16, 0, deviceCaps.audioOutCount, 0, 0});
    deviceCaps.textInCount = 0;
    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {13});
    characterSetCaps.characterSet = 1;

    auto& access = remoteAccessableCaps;
    // Searching is the only access switch left on, the reverse of product 350001, which watches
    // and records but does not search.
    access.supportSearch = true;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = false;
    access.supportAdmin = access.supportWatch = access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = access.supportDdns = access.supportOnvif = false;
    access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 0;
    access.portType = 1;

    auto& users = remoteAccessCaps;
    // The only user count above 0, to match the access switches.
    users.searchCount = 4;
    users.adminCount = users.watchCount = users.recordCount = users.audioInCount = users.audioOutCount = 0;

    auto& search = remoteSearchCaps;
    // The outside cameras and 350001 use search version 0. Here search is the product's one remote
    // function, so version, record information type and audio playback are all filled in.
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.audioPlay = true;
    search.archiveFandor = search.externalFandor = false;
    search.snapshotSearch = 0;
    search.virtualChannelMap = 0;
    search.q7searchVersion = 3;
    search.externalFandorVersion = 0;
    search.q7searchRemoteFrameTrackerVersion = 0;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    // These four are on here and off in 350001; the four on the next line are off in both.
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.existPlayer = true;
    clip.includeTextIn = clip.excludePlayer = clip.partialClip = clip.assignOffset = false;
    clip.supportSliceLargeFile = 0;
    clip.sizeMeasurerVersion = 0;
    recordDbCaps.type = 3;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The AXIS family object, and the two AXIS models the factory builds inline.
template <typename T>
Q7ProductInfo* buildInline(const Entry&, const Input& in) {
    // Works for a family and for a model alike, since both have an (OEM, name) constructor. The
    // caller receives a raw pointer and has to own the object.
    return new T(in.oem, in.name);
}

// Family codes such as 1010000 build the bare family object, without the profile, while the codes
// after them build full models. The Tordane models span two ranges, 102000x and 102100x, under the
// one family code 1020000.
constexpr std::array makers = {
    oemName<Q7ProductInfo_DesktopCamera>(video, 350000),
    oemName<Q7ProductInfo_DesktopCamera_1000>(video, 350001),
    oemName<Q7ProductInfo_Model350002>(video, 350002),
    written(video, 1000000, &buildInline<Q7ProductInfo_AXIS>, {.autoIris = 0, .vendor = 3}),
    written(video, 1000002, &buildInline<Q7ProductInfo_AXISCAMERA1000>),
    written(video, 1000003, &buildInline<Q7ProductInfo_AXISENCODER4000>),
    oemName<Q7ProductInfo_AXIS_210>(video, 1000004),
    oemName<Q7ProductInfo_AXIS_213_PTZ>(video, 1000005),
    oemName<Q7ProductInfo_AXIS_241Q>(video, 1000006),
    oemName<Q7ProductInfo_AXISCAMERA_H264>(video, 1000007),
    oemName<Q7ProductInfo_AXIS_P3301>(video, 1000008),
    oemName<Q7ProductInfo_AXIS_Q1755>(video, 1000009),
    oemName<Q7ProductInfo_AXIS_P3343>(video, 1000010),
    oemName<Q7ProductInfo_AXIS_P5534>(video, 1000011),
    oemName<Q7ProductInfo_AXIS_CAMERA>(video, 1000012),
    oemName<Q7ProductInfo_AXIS_M3007>(video, 1000013),
    oemName<Q7ProductInfo_HITRON>(video, 1010000),
    oemName<Q7ProductInfo_HITRONCAMERA1000>(video, 1010001),
    oemName<Q7ProductInfo_HITRONENCODER4000>(video, 1010002),
    oemName<Q7ProductInfo_HITRON_CAMERA>(video, 1010003),
    oemName<Q7ProductInfo_Tordane>(video, 1020000),
    oemName<Q7ProductInfo_TORDANE_BB_CAMERA1000>(video, 1020001),
    oemName<Q7ProductInfo_Model1020002>(video, 1020002),
    oemName<Q7ProductInfo_TORDANE_WV_CAMERA1000>(video, 1021001),
    oemName<Q7ProductInfo_Model1021002>(video, 1021002),
    oemName<Q7ProductInfo_Model1021003>(video, 1021003),
    oemName<Q7ProductInfo_Model1021004>(video, 1021004),
    oemName<Q7ProductInfo_TORDANE_WV_CAMERA_RTSP>(video, 1021005),
    oemName<Q7ProductInfo_TORDANE_WV_CAMERA_RTSP_MPEG4>(video, 1021006),
    oemName<Q7ProductInfo_TORDANE_WV_CAMERA_RTSP_H264>(video, 1021007),
    oemName<Q7ProductInfo_Model1021008>(video, 1021008),
    oemName<Q7ProductInfo_TORDANE_WV_CAMERA>(video, 1021009),
    oemName<Q7ProductInfo_Family1040000>(video, 1040000),
    oemName<Q7ProductInfo_Model1040001>(video, 1040001),
    oemName<Q7ProductInfo_RTSP>(video, 1050000),
    oemName<Q7ProductInfo_RTSP_CAMERA>(video, 1050001),
    oemName<Q7ProductInfo_BASLER>(video, 1060000),
    oemName<Q7ProductInfo_BASLER_CAMERA>(video, 1060001),
    oemName<Q7ProductInfo_MOBOTIX>(video, 1070000),
    oemName<Q7ProductInfo_MOBOTIX_CAMERA>(video, 1070001),
    oemName<Q7ProductInfo_PELCO>(video, 1080000),
    oemName<Q7ProductInfo_PELCO_CAMERA>(video, 1080001),
    oemName<Q7ProductInfo_HALVIK>(video, 1090000),
    oemName<Q7ProductInfo_HALVIK_CAMERA>(video, 1090001),
    oemName<Q7ProductInfo_IQINVISION>(video, 1100000),
    oemName<Q7ProductInfo_IQINVISION_CAMERA>(video, 1100001),
    oemName<Q7ProductInfo_UDP>(video, 1200000),
    oemName<Q7ProductInfo_UDP_CAMERA>(video, 1200001),
    oemName<Q7ProductInfo_CANON>(video, 1900000),
    oemName<Q7ProductInfo_CANON_CAMERA>(video, 1900001),
    oemName<Q7ProductInfo_SONY>(video, 1910000),
    oemName<Q7ProductInfo_SONY_CAMERA>(video, 1910001),
};
// Desktop codes come first because 350000 is the lowest. The build stops if a maker's block is put
// in out of order or a code is used twice.
static_assert(sortedAndUnique(makers));

}  // namespace

// Hands out a view of the constant table: no copy is made, and it stays valid for the whole run.
std::span<const Entry> otherMakersEntries() { return makers; }

}  // namespace Morv::catalogue
