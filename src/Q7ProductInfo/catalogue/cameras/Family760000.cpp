// IP-camera families 760000, 790000, 920000 and 870000, the sub-family 620000 of 550000, and
// their models.
#include "Q7ProductInfo/catalogue/cameras/Family760000.h"

namespace Morv {

using namespace catalogue;

// Shared by 920000, 870000 and the analytics line profile, so an edit reaches all three. The
// multi-view bounds repeat the first and last resolution and must change with the list. 790000
// writes a list of its own up to 3840x2160.
void catalogue::apply1080pEncoder(Q7ProductInfo_IpCamera& c) {
    auto& encoder = c.encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
}

// Sets just these four values, leaving matVersion, audioSync and the image-quality setting to the
// callers because they are not the same for each family.
void catalogue::applyWatchRows(Q7ProductInfoCaps::RemoteWatchCaps& w) {
    w.streamCount = 4;
    w.supportPivotQ7Setup = 1;
    add(w.codecs, {2});
    w.supportRequestKeyFrame = 1;
}

namespace {

// Search of version 4 with audio play as given, and its events.
void applySearchWithEvents(Q7ProductInfoCaps::RemoteSearchCaps& s, bool audioPlay) {
    // The eighth value is the audio play flag; the first is the search version, 4. The events
    // below are the ones without audio, so callers with audio add 500000 and 500001 themselves.
    searchFields(s)(4, 1, 2, 0, 0, 3, 0, audioPlay);
    add(s.events, {1, 2, 100, 104, 105, 205, 206});
}

}  // namespace

// Builds a whole family from the shared 550000 values, the analytics rows and the options. The
// order matters: the shared values come first among the general rows, so the later lines can
// replace what they set.
void catalogue::applyAnalyticsLineProfile(Q7ProductInfo_IpCamera& c, uint32_t modelCode,
                                          const CameraDescriptor& descriptor, bool analytics,
                                          const AnalyticsLineOptions& options) {
    if (analytics) {
        // The analytics code goes in before the model code, so for 761001 the line receives 761000
        // and then 761001. A plain model such as 760001 receives its own code alone.
        c.modelLine.push_back(options.analyticsCode);
        assign(c.vaAnalyzeCaps.deviceCount, c.vaAnalyzeCaps.vaEngineType)(1, 3);
        add(c.vaAnalyzeCaps.analyzeTypes, {4, 5, 6, 7});
        // Adding to the sets this early does no harm, because the later rows for search and events
        // add to the same sets and do not replace them.
        add(c.remoteSearchCaps.events, {102, 800013, 800014, 800016});
        add(c.eventCaps.events, {102, 103, 800013, 800014, 800016, 800017});
    }
    c.modelLine.push_back(modelCode);
    // Has to stand before the specific rows below, which overwrite or extend the shared ones.
    applyShared550000Values(c, descriptor);
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteWatchCaps.matVersion = 2;
    apply1080pEncoder(c);
    c.applyCompatibleType31(0);
    c.remoteAccessableCaps.supportSearch = true;
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    addAudioCodecs(c.audioCodecInfo, {4, 14, 5, 6});
    auto& d = c.deviceCaps;
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(1, 1, 1, 1);
    auto& users = c.remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(1, 10, 1, 0x35D2);
    c.remotePtzCaps.advancedPtz = false;
    append(c.remotePtzCaps.extraPtzCommands, {0});
    c.remoteAudioCaps.type = 4;
    auto& admin = c.remoteAdminCaps;
    // deviceInfo takes the analytics flag, so it is 1 for 761001 to 761004 and 0 for 760001 to
    // 760004.
    assign(admin.eventLog, admin.deviceInfo, admin.uPnPCheckVersion)(1, analytics, 1);
    auto& w = c.remoteWatchCaps;
    w.audioSync = true;
    applyWatchRows(w);
    assign(w.imageQualitySettingVersion, w.remoteAudioCommandVersion)(1, 1);
    applySearchWithEvents(c.remoteSearchCaps, true);
    // Adds the two codes that the shared search events leave out, as this line has audio.
    add(c.remoteSearchCaps.events, {500000, 500001});
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    // The mask clears the lowest bit and leaves the others: 3 becomes 2 and 2 stays 2. Without the
    // option includeData is not touched here.
    if (options.clipWithoutData) c.remoteClipCopyCaps.includeData &= ~0x1u;
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 1, 2, 3, 4, 200006, 200007});
    if (options.events10And11) add(c.eventCaps.events, {10, 11});
    add(c.eventCaps.events, {1250000000, 1250000001});
    c.recordDbCaps.type = 3;
}

// ---- Family 760000 ----

Q7ProductInfo_Family760000::Q7ProductInfo_Family760000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor,
                                                       bool analytics)
    : Q7ProductInfo_IpCamera(1, 760000, oem, firmwareType, name, descriptor) {
    // With these options events 10 and 11 are left out and the lowest includeData bit is cleared.
    // The code 761000 is used when analytics is true and ignored otherwise.
    applyAnalyticsLineProfile(*this, modelCode, descriptor, analytics,
                              {.analyticsCode = 761000, .events10And11 = false, .clipWithoutData = true});
}

// The same fallback after loading as in family 740000.
void Q7ProductInfo_Family760000::adjustCapsAfterLoad() { addReissueMethodWhenNone(remoteAdminCaps, 103); }

// ---- Family 790000 ----

Q7ProductInfo_Family790000::Q7ProductInfo_Family790000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 790000, oem, firmwareType, name, descriptor) {
    // OEMs 220 and 620 sell it without recording.
    const bool records = !oneOf(oem, {220, 620});
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{320, 180}, {640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}});
    setMultiView(encoder, 1, {320, 180}, {3840, 2160});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType36(0);
    auto& a = remoteAccessableCaps;
    setAccessRows(a);
    // Comes after setAccessRows to replace some of its flags. supportRecord follows the OEM, and
    // the four others are switched off for this family.
    assign(a.supportRtp, a.supportRtsp, a.supportRecord, a.supportPelvane, a.supportOnvif)(0, 0, records, 0, 0);
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount)(1, 0);
    // records converts to a number: recordCount is 1 for most OEMs and 0 for 220 and 620, in step
    // with supportRecord above.
    assign(remoteAccessCaps.adminCount, remoteAccessCaps.watchCount, remoteAccessCaps.recordCount)(2, 8, records);
    remotePtzCaps.advancedPtz = false;
    auto& admin = remoteAdminCaps;
    setAdminRows(admin);
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault, admin.setupType)(1, 1, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.xframe)(0, 0, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(1, 1, 0, 1);
    add(w.commandTypes, {0});
    applyWatchRows(w);
    w.imageQualitySettingVersion = 1;
    auto& r = remoteRecordCaps;
    assign(r.timeSync, r.retransfer, r.adaptiveRecording, r.remoteRecordVersion)(1, 1, 0, 3);
    // The record types are added for OEMs 220 and 620 as well; for them the flag and the count
    // above carry the restriction.
    add(r.supportTypes, {0, 1, 2, 3, 7});
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    eventCaps.type = 1;
    recordDbCaps.type = 0;
}

// Repeats the OEM rule of the constructor, since values read from a record can bring recording
// back for 220 or 620. Other OEMs leave at the first line with their loaded values unchanged.
void Q7ProductInfo_Family790000::adjustCapsAfterLoad() {
    if (!oneOf(oem, {220, 620})) return;
    if (remoteAccessableCaps.supportRecord) remoteAccessableCaps.supportRecord = false;
    // Replaces a count of exactly 1, the value the constructor gives to recording OEMs. A loaded
    // count of 2 stays 2.
    if (remoteAccessCaps.recordCount == 1) remoteAccessCaps.recordCount = 0;
}

// ---- Family 920000 ----

Q7ProductInfo_Family920000::Q7ProductInfo_Family920000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 920000, oem, firmwareType, name, descriptor) {
    // OEM 200 sells it without audio.
    const bool audio = oem != 200;
    modelLine.push_back(modelCode);
    // Shared values first, then the rows of this family, so that the later lines win where both
    // write.
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    apply1080pEncoder(*this);
    applyCompatibleType32(0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    remotePtzCaps.advancedPtz = false;
    append(remotePtzCaps.extraPtzCommands, {0});
    remoteAdminCaps.uPnPCheckVersion = 1;
    applyWatchRows(remoteWatchCaps);
    remoteWatchCaps.imageQualitySettingVersion = 1;
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    // The codes 500000 and 500001 go with audio here and again in the search events below; OEM 200
    // gets neither.
    if (audio) add(eventCaps.events, {500000, 500001});
    add(eventCaps.events, {200006, 200007, 1, 2, 3, 4});
    // The two branches overlap on purpose of the values: event type 1, search and one alarm input
    // and output are set in both. A change to those has to be made twice. The first branch adds
    // audio, the second event 300011.
    if (audio) {
        add(eventCaps.events, {10, 11});
        eventCaps.type = 1;
        cameraCaps.autoIris = descriptorAutoIris(descriptor);
        remoteAccessableCaps.supportSearch = true;
        addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
        assign(deviceCaps.audioInCount, deviceCaps.audioOutCount, deviceCaps.alarmInCount, deviceCaps.alarmOutCount)(1, 1, 1, 1);
        assign(remoteAccessCaps.audioInCount, remoteAccessCaps.audioOutCount)(10, 1);
        remoteAudioCaps.type = 4;
        assign(remoteWatchCaps.audioSync, remoteWatchCaps.remoteAudioCommandVersion)(1, 1);
    } else {
        add(eventCaps.events, {300011});
        eventCaps.type = 1;
        cameraCaps.autoIris = descriptorAutoIris(descriptor);
        remoteAccessableCaps.supportSearch = true;
        // The audio counts, codecs and audio type are not written in this branch and stay as the
        // shared values and the base class left them.
        assign(deviceCaps.alarmInCount, deviceCaps.alarmOutCount)(1, 1);
    }
    remoteAdminCaps.eventLog = true;
    assign(remoteAccessCaps.authorities, remoteAccessCaps.searchCount)(0x35D2, 1);
    auto& s = remoteSearchCaps;
    assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.q7searchVersion, s.externalFandor)(4, 1, 2, 0, 3, 0);
    // For OEM 200 the flag keeps its earlier value; this line does not switch it off.
    if (audio) s.audioPlay = true;
    s.virtualChannelMap = 0;
    add(s.events, {1, 2, 100, 104, 105, 205, 206});
    if (audio) add(s.events, {500000, 500001});
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    // Clears the lowest bit alone, as the clip option of the analytics line does.
    remoteClipCopyCaps.includeData &= ~0x1u;
    recordDbCaps.type = 3;
}

void Q7ProductInfo_Family920000::adjustCapsAfterLoad() {
    // Gives the type that both model constructors set, so a loaded object matches a constructed
    // one. A third model of the family would have to be added to this list.
    if (oneOf(modelCodeOf(*this), {920001, 920002})) remotePtzCaps.ptzType = 1;
}

// ---- Family 870000 ----

Q7ProductInfo_Family870000::Q7ProductInfo_Family870000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 870000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    apply1080pEncoder(*this);
    applyCompatibleType39(0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    remotePtzCaps.advancedPtz = false;
    remoteAdminCaps.uPnPCheckVersion = 1;
    applyWatchRows(remoteWatchCaps);
    remoteWatchCaps.imageQualitySettingVersion = 1;
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    // OEM 200 gets 300011 and not the pair of large codes; other OEMs get the pair.
    if (oem == 200) add(eventCaps.events, {300011});
    else add(eventCaps.events, {1250000001, 1250000000});
    // For OEMs other than 200, firmware type 3 adds 300011 to the pair, which makes three extra
    // codes. OEM 200 already has 300011 from the line above, whatever its firmware type.
    if (oem != 200 && firmwareType == 3) add(eventCaps.events, {300011});
}

// ---- Sub-family 620000 ----

Q7ProductInfo_Family620000::Q7ProductInfo_Family620000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family550000(620000, oem, firmwareType, name, descriptor) {
    // The 550000 constructor is given the sub-family code 620000 and not the model code, so this
    // is where 620001 enters the line.
    modelLine.push_back(modelCode);
}

}  // namespace Morv

// ---- Models ----

#define Q7_MODEL_760000(Code, Analytics)                                                               \
    Q7_CAMERA_MODEL_FAMILY_FLAG(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family760000, Analytics) { \
        remotePtzCaps.ptzType = 1;                                                                     \
        initCommonModelCaps(descriptor, true, true, true);                                             \
    }
// The flag reaches the family constructor as its last argument: false for 760001 to 760004, true
// for 761001 to 761004. It has to match the code, because nothing in the macro derives one from
// the other.
Q7_MODEL_760000(760001, false)
Q7_MODEL_760000(760002, false)
Q7_MODEL_760000(760003, false)
Q7_MODEL_760000(760004, false)
Q7_MODEL_760000(761001, true)
Q7_MODEL_760000(761002, true)
Q7_MODEL_760000(761003, true)
Q7_MODEL_760000(761004, true)
#undef Q7_MODEL_760000

Q7_CAMERA_MODEL(Q7ProductInfo_Model790001, 790001, Q7ProductInfo_Family790000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    remoteAccessableCaps.supportSearch = false;
    // A camera without audio or alarm contacts; the zero counts, the zero user counts, audio type
    // 0 and audioSync off below say the same in different blocks and should change together.
    assign(deviceCaps.audioInCount, deviceCaps.audioOutCount, deviceCaps.alarmInCount, deviceCaps.alarmOutCount)(0, 0, 0, 0);
    auto& users = remoteAccessCaps;
    // 0x452 is 1106, the value the 820000 and 821000 models use.
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(0, 0, 0, 0x452);
    remoteAudioCaps.type = 0;
    // Stays on although the model has no search, unlike in kind S of the 681000 families.
    remoteAdminCaps.eventLog = true;
    remoteWatchCaps.audioSync = false;
    // The first two flags are false here, while the models with audio and alarms in this catalogue
    // source pass true for all three.
    initCommonModelCaps(descriptor, false, false, true);
}

// The PTZ type set here must agree with adjustCapsAfterLoad of the family, which names this model
// by its code.
Q7_CAMERA_MODEL(Q7ProductInfo_Model920001, 920001, Q7ProductInfo_Family920000) {
    remotePtzCaps.ptzType = 1;
    initCommonModelCaps(descriptor, true, true, true);
}
// Takes the same steps as 920001 and is named in the same load rule.
Q7_CAMERA_MODEL(Q7ProductInfo_Model920002, 920002, Q7ProductInfo_Family920000) {
    remotePtzCaps.ptzType = 1;
    initCommonModelCaps(descriptor, true, true, true);
}

// Live only: the search, audio and alarm values of the category withdrawn.
Q7_CAMERA_MODEL(Q7ProductInfo_Model870001, 870001, Q7ProductInfo_Family870000) { applyNoSearchVariant(*this, descriptor); }
// Built exactly like 870001; the code is the sole difference.
Q7_CAMERA_MODEL(Q7ProductInfo_Model870002, 870002, Q7ProductInfo_Family870000) { applyNoSearchVariant(*this, descriptor); }

// The sub-family constructor adds little beyond the model code, so this body sets the audio,
// alarm, search and event values on top of what family 550000 provides.
Q7_CAMERA_MODEL(Q7ProductInfo_Model620001, 620001, Q7ProductInfo_Family620000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    assign(remoteAccessableCaps.supportSearch, remoteAccessableCaps.supportUserIdCaseSensitive)(1, 0);
    // Codec 4 is not in this list, unlike in the 760000 and 920000 families.
    addAudioCodecs(audioCodecInfo, {14, 5, 6});
    assign(deviceCaps.audioInCount, deviceCaps.audioOutCount, deviceCaps.alarmInCount, deviceCaps.alarmOutCount)(1, 1, 1, 1);
    auto& users = remoteAccessCaps;
    // Paired by position: 8 for watching, 10 for searching, 8 for audio input and 1 for audio
    // output. The authorities 0x3552 are 13650, as in family 740000.
    assign(users.watchCount, users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(
        8, 10, 8, 1, 0x3552);
    remoteAudioCaps.type = 4;
    auto& admin = remoteAdminCaps;
    admin.eventLog = true;
    add(admin.addressConfigurationTypes, {0, 1});
    admin.remoteUpgradeProtocolVersion = 1;
    Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(admin, oem, firmwareType, descriptorKind(descriptor),
                                                                 false, true);
    remoteWatchCaps.audioSync = true;
    applySearchWithEvents(remoteSearchCaps, true);
    // The list has gaps: 1211000004, 1211000006, 1211000012 and 1211000013 are not search events
    // here, although the loop below enters them as camera events. That is why it is written out
    // and not looped.
    add(remoteSearchCaps.events, {500000, 500001, 1211000001, 1211000002, 1211000003, 1211000005, 1211000007,
                                  1211000008, 1211000009, 1211000010, 1211000011});
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteClipCopyCaps.includeData &= ~0x1u;
    add(eventCaps.events, {500000, 500001, 1, 2, 3, 4, 200006, 200007, 100002, 100003, 400000, 400001});
    // Enters thirteen codes, 1211000001 to 1211000013, both ends included. The values fit in
    // int32_t, so the counter does not overflow.
    for (int32_t event = 1211000001; event <= 1211000013; ++event) eventCaps.events.insert(event);
    add(eventCaps.events, {300016, 300017, 300018});
    recordDbCaps.type = 3;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Sorted by code across the families, so 620001 stands first although its class is defined last.
// The second argument is 1 for the models that set PTZ type 1 in their constructor and 0 for the
// others.
constexpr std::array family760000Cameras = {
    camera<Q7ProductInfo_Model620001>(620001, 0),
    camera<Q7ProductInfo_Model760001>(760001, 1),
    camera<Q7ProductInfo_Model760002>(760002, 1),
    camera<Q7ProductInfo_Model760003>(760003, 1),
    camera<Q7ProductInfo_Model760004>(760004, 1),
    camera<Q7ProductInfo_Model761001>(761001, 1),
    camera<Q7ProductInfo_Model761002>(761002, 1),
    camera<Q7ProductInfo_Model761003>(761003, 1),
    camera<Q7ProductInfo_Model761004>(761004, 1),
    camera<Q7ProductInfo_Model790001>(790001, 0),
    camera<Q7ProductInfo_Model870001>(870001, 0),
    camera<Q7ProductInfo_Model870002>(870002, 0),
    camera<Q7ProductInfo_Model920001>(920001, 1),
    camera<Q7ProductInfo_Model920002>(920002, 1),
};
// Checked while compiling, so a wrong order or a repeated code cannot reach a running program.
static_assert(sortedAndUnique(family760000Cameras));

}  // namespace

// Gives a view of the static table; nothing is copied and nothing has to be freed.
std::span<const Entry> family760000Entries() { return family760000Cameras; }

}  // namespace Morv::catalogue
