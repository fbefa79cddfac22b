// IP-camera families 300000, 880000 and 393000, the sub-family 560000, and their models.
#include "Q7ProductInfo/catalogue/cameras/Family300000.h"

#include "Q7ProductInfo/catalogue/cameras/Family760000.h"

namespace Morv {

using namespace catalogue;

namespace {

// OEMs 220 and 620 sell these cameras without recording.
bool recordsForOem(uint32_t oem) { return !oneOf(oem, {220, 620}); }

// A record read for an OEM without recording keeps neither recording support nor its one
// record user.
void dropStoredRecording(Q7ProductInfo_IpCamera& c) {
    // The flag ends up false whichever way the test goes, so a second call on the same record
    // changes nothing.
    if (c.remoteAccessableCaps.supportRecord) c.remoteAccessableCaps.supportRecord = false;
    // Only a count of exactly 1 is reset; a stored count of 2 would stay as it is.
    if (c.remoteAccessCaps.recordCount == 1) c.remoteAccessCaps.recordCount = 0;
}

}  // namespace

// ---- Family 300000 ----

Q7ProductInfo_Family300000::Q7ProductInfo_Family300000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 300000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{432, 240}, {640, 360}, {864, 480}, {1280, 720}});
    setMultiView(encoder, 0, {0, 0}, {0, 0});
    setEncoderValues(encoder, {1, 1, 1, 2, 1, 1});
    auto& a = remoteAccessableCaps;
    // assign pairs members and values by position, so here saveEncryptionType gets 2. A member
    // added to the left list needs its value at the same place in the right one.
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp, a.saveEncryptionType)(1, 1, 0, 0, 2);
    assign(a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio, a.supportRecord)(1, 1, 0, 0, 0);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 0, 0);
    assign(a.supportPush, a.supportNemlo)(0, 0);
    characterSetCaps.characterSet = 0;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount)(1, 0);
    auto& users = remoteAccessCaps;
    // The search and record counts of 0 go with supportSearch and supportRecord being off above;
    // the three places that describe searching and recording should change together.
    assign(users.authorities, users.adminCount, users.watchCount, users.searchCount, users.recordCount)(
        0x452, 2, 10, 0, 0);
    remotePtzCaps.advancedPtz = false;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog)(0, 2, 0, 1);
    assign(admin.setupWithExclusion, admin.setupWithExcludeVersion, admin.partialSetup, admin.partialSetupVersion)(
        1, 2, 1, 1);
    admin.logSearchFilter = 0;
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 0, 0);
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault)(1, 1);
    // Clears one bit and leaves the rest, so a value of 0x3 becomes 0x2.
    remoteClipCopyCaps.includeData &= ~0x1u;
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 3, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    // Search is switched off for this family by supportSearch and searchCount above, and this call
    // takes the search and clip-copy side of the record along with them.
    withdrawSearchAndClipCopy(*this);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    eventCaps.type = 0;
    recordDbCaps.type = 0;
}

// Repairs a record after it has been read back. The models fall into two groups: 300001 to 300006
// with 300011, and 300007 to 300010 with 300012. They are the same groups that the model table
// further down marks with Kind2 false and true, so a new model has to be entered in both places or
// it gets only the reissue method step.
void Q7ProductInfo_Family300000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 101);
    const uint32_t model = modelCodeOf(*this);
    if ((model >= 300001 && model <= 300006) || model == 300011) {
        // Only a type of 0 is filled in; any other stored type is kept. Type 12 is also what
        // applyModel300000 gives these models, so the two must agree.
        if (entry0(*this).compatibleType == 0) applyCompatibleType12(0);
        // No OEM is tested here: this group loses stored recording for every OEM, which brings it
        // back to the constructor's supportRecord 0 and recordCount 0.
        dropStoredRecording(*this);
        // A stored 4 becomes the constructor's 3, while a stored 1 or 2 is left alone.
        if (remoteWatchCaps.streamCount == 4) remoteWatchCaps.streamCount = 3;
        // These are the constructor's four sizes again, so a change to one list has to be repeated
        // in the other. The 1080p group is not touched here and keeps the list it was read with.
        replaceResolutions(encodingPerformanceCaps, {{432, 240}, {640, 360}, {864, 480}, {1280, 720}});
    }
    // The compatibility type is the one thing repaired for this group; its recording flags, stream
    // count and resolutions stay as read.
    if (((model >= 300007 && model <= 300010) || model == 300012) && entry0(*this).compatibleType == 0)
        applyCompatibleType13(0);
}

// ---- Family 880000 ----

Q7ProductInfo_Family880000::Q7ProductInfo_Family880000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 880000, oem, firmwareType, name, descriptor) {
    // Read once from the descriptor, where any nonzero value counts as present. It decides three
    // things below: the network device's alarm input, two extra search events, and the event block
    // with its two support types.
    const bool networkAlarmIn = descriptorAlarmInput(descriptor) != 0;
    modelLine.push_back(modelCode);
    // The shared values go in first, so wherever a later line sets the same field, this family's
    // own value wins.
    applyShared550000Values(*this, descriptor);
    remoteWatchCaps.matVersion = 2;
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    apply1080pEncoder(*this);
    applyCompatibleType32(0);
    remoteAccessableCaps.supportSearch = true;
    remoteAccessCaps.authorities = 0x3552;
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    auto& d = deviceCaps;
    assign(d.audioInCount, d.alarmInCount, d.alarmOutCount, d.audioOutCount)(1, 1, 1, 1);
    if (networkAlarmIn) d.networkDeviceInfo.alarmInCount = 1;
    auto& users = remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount)(1, 10, 1);
    remoteAudioCaps.type = 4;
    remotePtzCaps.advancedPtz = false;
    assign(remoteAdminCaps.eventLog, remoteAdminCaps.uPnPCheckVersion)(1, 1);
    applyWatchRows(remoteWatchCaps);
    // OEM 520 gets version 0 and every other OEM gets 1.
    remoteWatchCaps.imageQualitySettingVersion = oem == 520 ? 0 : 1;
    assign(remoteWatchCaps.audioSync, remoteWatchCaps.remoteAudioCommandVersion)(1, 1);
    // The eight values are matched by position to the field order that searchFields defines, so
    // look there before changing, adding or moving one.
    searchFields(remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    add(remoteSearchCaps.events, {100, 104, 105, 205, 206, 500000, 500001, 1, 2});
    // The same two ids are added to eventCaps.events below under the same condition, which keeps
    // the search list and the event list in agreement.
    if (networkAlarmIn) add(remoteSearchCaps.events, {1000001, 1000000});
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteClipCopyCaps.includeData &= ~0x1u;
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 200006, 200007, 1, 2, 3, 4, 10, 11,
                           1250000000, 1250000001});
    // One more event for OEM 200 alone, independent of the alarm input tested next.
    if (oem == 200) add(eventCaps.events, {300011});
    if (networkAlarmIn) {
        add(eventCaps.events, {1000000, 1000001});
        add(eventCaps.networkEventSupportType, {3});
        add(eventCaps.externalInfoSupportType, {1});
    }
    recordDbCaps.type = 3;
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
}

// ---- Sub-family 560000 ----

Q7ProductInfo_Family560000::Q7ProductInfo_Family560000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family550000(560000, oem, firmwareType, name, descriptor) {
    // The base is Q7ProductInfo_Family550000, not the plain camera class, and its constructor is
    // not given the model code, so the code is recorded here.
    modelLine.push_back(modelCode);
    // The base constructor has finished by now, so these rows act on a record that already holds
    // the 550000 values and can replace them.
    applySubFamily750000Rows(*this, descriptor, false);
}

// ---- Family 393000 ----

Q7ProductInfo_Family393000::Q7ProductInfo_Family393000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 393000, oem, firmwareType, name, descriptor) {
    // Decided once from the OEM and used for both supportRecord and recordCount, so the flag and
    // the count cannot disagree.
    const bool records = recordsForOem(oem);
    modelLine.push_back(modelCode);
    // The same descriptor mode is written a second time to cameraCaps.ipMode just below; a change
    // to one must be made to the other.
    ipModeCaps.ipMode = descriptorIpMode(descriptor);
    setInstallerModeOfKind1(*this, descriptor);
    assign(cameraCaps.autoIris, cameraCaps.ipMode, cameraCaps.deWarpingType)(descriptorAutoIris(descriptor),
                                                                            descriptorIpMode(descriptor), 1);
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{512, 512}, {1024, 1024}, {1536, 1536}, {1024, 512}, {2048, 1024}, {2048, 2048},
                                 {2560, 2048}, {1280, 1024}, {640, 512}});
    setMultiView(encoder, 0, {0, 0}, {0, 0});
    setEncoderValues(encoder, {1, 1, 1, 1, 1, 1, 1});
    // The type and its two compatibility lists are written out here, where the other families in
    // these constructors call an applyCompatibleType function. All three values must stay the same
    // number.
    encoder.compatibleType = 41;
    add(encoder.compatibleFrom, {41});
    add(encoder.compatibleTo, {41});
    setAccessRows(remoteAccessableCaps);
    remoteAccessableCaps.supportSearch = true;
    remoteAccessableCaps.supportRecord = records;
    // The bool converts to a count: OEM 220 or 620 gives 0 record users, any other OEM gives 1.
    remoteAccessCaps.recordCount = records;
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount, deviceCaps.vaCount)(1, 0, 0);
    auto& users = remoteAccessCaps;
    // recordCount is missing from this row because it was already set from the OEM above; adding a
    // fixed number here would undo that choice.
    assign(users.adminCount, users.watchCount, users.searchCount, users.audioInCount, users.audioOutCount)(
        2, 8, 1, 10, 1);
    remotePtzCaps.advancedPtz = false;
    auto& admin = remoteAdminCaps;
    setAdminRows(admin);
    assign(admin.eventLog, admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(
        1, 0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType, admin.dynamicValidValueProtocol)(8, 2, 1);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 6, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    add(w.commandTypes, {0});
    w.bandwidthTestType = 1;
    add(w.codecs, {3, 1});
    w.supportRequestKeyFrame = 1;
    setRecordRows(remoteRecordCaps);
    auto& s = remoteSearchCaps;
    assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.virtualChannelMap, s.q7searchVersion,
           s.externalFandor)(4, 1, 2, 0, 0, 3, 0);
    // The mask keeps the other bits of includeData, so it depends on whatever value the field
    // already holds.
    remoteClipCopyCaps.includeData &= ~0x1u;
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(cameraCaps.deWarpingControlType, {0, 1});
    recordDbCaps.type = 3;
    applyOnboardAnalytics(*this, descriptor);
}

// Repairs a loaded record of any 393000 model, with no split by model code. The steps are
// independent of one another, and the recording step applies the same OEM test as the constructor,
// so a loaded record and a newly built one follow one rule.
void Q7ProductInfo_Family393000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 103);
    add(remoteRecordCaps.supportTypes, {7});
    // With a device count of 0 the engine type stays as it was read; with 1 or more it becomes 2,
    // whatever was stored.
    if (vaAnalyzeCaps.deviceCount > 0) vaAnalyzeCaps.vaEngineType = 2;
    // For OEM 220, a stored supportRecord of true and recordCount of 1 become false and 0, the
    // values the constructor would give.
    if (!recordsForOem(oem)) dropStoredRecording(*this);
}

}  // namespace Morv

// ---- Models ----

namespace Morv::catalogue {
namespace {

// A model of 300000: kind 2 streams 1080p; the audio models have one audio input.
void applyModel300000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, bool kind2, bool audio) {
    // Sets what separates one 300000 model from the next, on top of the family constructor's
    // values. The kind2 and audio flags are independent: 300007 has both, 300008 only kind2,
    // 300001 only audio and 300002 neither.
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    if (kind2) {
        // Types 13 and 12 are the ones adjustCapsAfterLoad restores for the same two groups of
        // models, so a new type here must be carried over there.
        c.applyCompatibleType13(0);
        // Goes in beside the constructor's four sizes, of which 1280x720 is the largest.
        add(c.encodingPerformanceCaps.resolutionInfo, {{1920, 1080}});
        c.remoteWatchCaps.supportPivotQ7Setup = 1;
    } else {
        c.applyCompatibleType12(0);
    }
    auto& d = c.deviceCaps;
    // The audio flag converts to 1 or 0 for the input count; audio output and both alarm counts
    // are 0 for every model of this family.
    assign(d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount)(audio, 0, 0, 0);
    // A model without audio adds no codec entry at all here, unlike 393000 below, which enters id
    // 0 in that case.
    if (audio) addAudioCodecs(c.audioCodecInfo, {4, 5});
    // This is the remote-access count, not the number of inputs on the device: an audio model has
    // 10 here against 1 in deviceCaps.
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(audio ? 10 : 0, 0);
    c.remoteAudioCaps.type = audio ? 1 : 0;
    c.remoteWatchCaps.audioSync = audio;
    if (audio) add(c.eventCaps.events, {500000, 500001});
}

// A model of 393000, with or without audio and alarm contacts.
void applyModel393000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, bool audio) {
    // Both branches set the same fields, so a field added to one needs a counterpart in the other.
    if (audio) {
        addAudioCodecs(c.audioCodecInfo, {4, 14, 5});
        assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount, c.deviceCaps.alarmInCount,
               c.deviceCaps.alarmOutCount)(1, 1, 1, 1);
        // 0x35D2 and the 0x34D2 of the silent branch differ in the single bit 0x100.
        c.remoteAccessCaps.authorities = 0x35D2;
        c.remoteAudioCaps.type = 4;
        c.remoteWatchCaps.audioSync = true;
        c.remoteSearchCaps.audioPlay = true;
        // The silent branch has the same list without 1, 2, 500000 and 500001.
        add(c.remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        // Compared with this list, the silent branch leaves out 1 to 4, 500000 and 500001 and
        // keeps the other nine ids.
        add(c.eventCaps.events,
            {100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 1, 2, 3, 4, 200006, 200007});
    } else {
        // A codec entry of id 0 stands for "no audio codec".
        addAudioCodecs(c.audioCodecInfo, {0});
        assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount, c.deviceCaps.alarmInCount,
               c.deviceCaps.alarmOutCount)(0, 0, 0, 0);
        c.remoteAccessCaps.authorities = 0x34D2;
        c.remoteAudioCaps.type = 0;
        c.remoteWatchCaps.audioSync = false;
        c.remoteSearchCaps.audioPlay = false;
        add(c.remoteSearchCaps.events, {100, 104, 105, 205, 206});
        add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 200006, 200007});
    }
    // From here on both kinds of model are treated alike, and initCommonModelCaps runs last, on a
    // record whose audio, alarm and event values are already in place.
    c.eventCaps.type = 1;
    c.initCommonModelCaps(descriptor, true, false, true);
}

}  // namespace
}  // namespace Morv::catalogue

// The class name is pasted together from the same Code that is passed as the model number, so the
// two cannot drift apart. The flags go to applyModel300000 in the order kind2, audio, and swapping
// them would still compile.
#define Q7_MODEL_300000(Code, Kind2, Audio)                                       \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family300000) { \
        applyModel300000(*this, descriptor, Kind2, Audio);                         \
    }
// Three models have audio: 300001, 300006 and 300007. The Kind2 column has to match the model
// ranges tested in adjustCapsAfterLoad.
Q7_MODEL_300000(300001, false, true)
Q7_MODEL_300000(300002, false, false)
Q7_MODEL_300000(300003, false, false)
Q7_MODEL_300000(300004, false, false)
Q7_MODEL_300000(300005, false, false)
Q7_MODEL_300000(300006, false, true)
Q7_MODEL_300000(300007, true, true)
Q7_MODEL_300000(300008, true, false)
Q7_MODEL_300000(300009, true, false)
Q7_MODEL_300000(300010, true, false)
Q7_MODEL_300000(300011, false, false)
Q7_MODEL_300000(300012, true, false)
#undef Q7_MODEL_300000

#define Q7_MODEL_880000(Code)                                                      \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family880000) { \
        initCommonModelCaps(descriptor, true, true, true);                         \
    }
Q7_MODEL_880000(880001)
Q7_MODEL_880000(880002)
Q7_MODEL_880000(880003)
Q7_MODEL_880000(880004)
#undef Q7_MODEL_880000

#define Q7_MODEL_560000(Code)                                                      \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family560000) { \
        initCommonModelCaps(descriptor, true, false, true);                        \
    }
Q7_MODEL_560000(560001)
Q7_MODEL_560000(560002)
Q7_MODEL_560000(560003)
Q7_MODEL_560000(560004)
#undef Q7_MODEL_560000

#define Q7_MODEL_393000(Code, Audio)                                                                            \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family393000) { applyModel393000(*this, descriptor, Audio); }
Q7_MODEL_393000(393001, true)
Q7_MODEL_393000(393002, true)
Q7_MODEL_393000(393003, true)
Q7_MODEL_393000(393004, true)
Q7_MODEL_393000(393005, false)
#undef Q7_MODEL_393000

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// One table serves all four families of these models. It is sorted by model code, so the 393000
// models stand between those of 300000 and 560000, although the macros above list them last.
constexpr std::array family300000Cameras = {
    camera<Q7ProductInfo_Model300001>(300001, 0),
    camera<Q7ProductInfo_Model300002>(300002, 0),
    camera<Q7ProductInfo_Model300003>(300003, 1),
    camera<Q7ProductInfo_Model300004>(300004, 0),
    camera<Q7ProductInfo_Model300005>(300005, 1),
    camera<Q7ProductInfo_Model300006>(300006, 0),
    camera<Q7ProductInfo_Model300007>(300007, 0),
    camera<Q7ProductInfo_Model300008>(300008, 0),
    camera<Q7ProductInfo_Model300009>(300009, 1),
    camera<Q7ProductInfo_Model300010>(300010, 1),
    camera<Q7ProductInfo_Model300011>(300011, 0),
    camera<Q7ProductInfo_Model300012>(300012, 1),
    camera<Q7ProductInfo_Model393001>(393001, 0),
    camera<Q7ProductInfo_Model393002>(393002, 0),
    camera<Q7ProductInfo_Model393003>(393003, 0),
    camera<Q7ProductInfo_Model393004>(393004, 0),
    camera<Q7ProductInfo_Model393005>(393005, 0),
    camera<Q7ProductInfo_Model560001>(560001, 0),
    camera<Q7ProductInfo_Model560002>(560002, 0),
    camera<Q7ProductInfo_Model560003>(560003, 0),
    camera<Q7ProductInfo_Model560004>(560004, 0),
    camera<Q7ProductInfo_Model880001>(880001, 0),
    camera<Q7ProductInfo_Model880002>(880002, 0),
    camera<Q7ProductInfo_Model880003>(880003, 0),
    camera<Q7ProductInfo_Model880004>(880004, 0),
};
// Checked at compile time: a duplicate code or a row in the wrong place, such as 393001 ahead of
// 300012, fails the build.
static_assert(sortedAndUnique(family300000Cameras));

}  // namespace

// The span only points at the table and copies nothing; it stays valid after the return because
// the array lives for the whole program.
std::span<const Entry> family300000Entries() { return family300000Cameras; }

}  // namespace Morv::catalogue
