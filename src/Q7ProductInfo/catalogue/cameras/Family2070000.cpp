// IP-camera families 2070000, 2190000 and 950000 and the single-stream families 2060000 and
// 2140000, with their models. Family 2190000 carries the full-camera block F that model 2070001
// adds to its family; model 2190002 and family 2140000 carry the same licence-plate block.
#include "Q7ProductInfo/catalogue/cameras/Family2070000.h"

#include "Q7ProductInfo/catalogue/cameras/CameraDescriptorRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F2070000, F2190000, F950000 };
// A separate enum type, so a single-stream column cannot be passed to applyFullHdProfile without a
// cast. The values 0 and 1 pick the entry in the supportPelvane row.
enum SingleStreamColumn : size_t { F2060000, F2140000 };

// Block F: PTZ, audio, two alarm channels, search and clip copy.
void applyBlockF(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Reached in two ways: through applyFullHdProfile for family 2190000, and from the constructor
    // of model 2070001. In both cases applyServices has already run, so the values here are
    // written last.
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = true;
    c.deviceCaps.audioInCount = c.deviceCaps.audioOutCount = 1;
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 2;
    auto& users = c.remoteAccessCaps;
    users.searchCount = 1;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // Written as a whole value, not merged with earlier bits. It contains all the bits of 0x452
    // from block L and of 0x512 from the single-stream profile.
    users.authorities = 0x35D2;
    c.remotePtzCaps.advancedPtz = true;
    c.remotePtzCaps.ptzType = 2;
    c.remoteAudioCaps.type = 4;
    c.remoteAdminCaps.eventLog = true;
    c.remoteWatchCaps.audioSync = true;
    c.remoteWatchCaps.supportRequestKeyFrame = 1;
    auto& search = c.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = false;
    search.audioPlay = true;
    search.virtualChannelMap = 0;
    search.q7searchVersion = 3;
    auto& clip = c.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    c.recordDbCaps.type = 3;
    // Empties the list, so commands added before this block do not survive it.
    c.remotePtzCaps.extraPtzCommands.clear();
    clip.includeData &= ~0x1u;
    addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});
    add(c.remoteWatchCaps.codecs, {2, 4});
    add(search.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    // Adds just the events that applyFullHdProfile has not listed; 100, 104, 105, 205 and 206 are
    // already among the live events by then. The search list above has no such earlier step and
    // names them itself.
    add(c.eventCaps.events, {1, 2, 3, 4, 10, 11, 200006, 200007, 500000, 500001});
}

// Block N: the licence-plate recognition of the ANPR cameras.
void applyAnprBlock(Q7ProductInfo_IpCamera& c) {
    // The counts have to agree: a total of 1 is one local plus zero remote. Record type 19 joins
    // types 0, 1, 2, 3 and 7 on model 2190002, and type 0 on family 2140000.
    auto& anpr = c.anprSupportCaps;
    anpr.anprVersion = 1;
    anpr.anprCount = 1;
    anpr.localAnprCount = 1;
    anpr.remoteAnprCount = 0;
    add(c.eventCaps.events, {810001});
    add(c.eventCaps.anprEventSnapshotTypes, {0});
    add(c.remoteRecordCaps.supportTypes, {19});
}

// Block L: a live-only camera without audio, alarm channels, search or recording database.
void applyBlockL(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // Writes zeros and false outright, so the result does not depend on what the base or family
    // left in these fields. Recording is not touched: supportRecord and the recordCount of 1 from
    // applyServices remain.
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    c.remoteAccessableCaps.supportSearch = false;
    c.deviceCaps.audioInCount = c.deviceCaps.audioOutCount = 0;
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 0;
    c.remoteAccessCaps.searchCount = c.remoteAccessCaps.audioInCount = c.remoteAccessCaps.audioOutCount = 0;
    c.remoteAdminCaps.eventLog = false;
    c.remoteWatchCaps.audioSync = false;
    c.remoteAudioCaps.type = 0;
    auto& search = c.remoteSearchCaps;
    search.version = search.tickType = search.recInfoType = 0;
    search.archiveFandor = search.externalFandor = search.audioPlay = false;
    search.virtualChannelMap = search.q7searchVersion = 0;
    auto& clip = c.remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = false;
    clip.includeTextIn = clip.excludePlayer = clip.existPlayer = false;
    clip.partialClip = clip.assignOffset = false;
    c.recordDbCaps.type = 0;
    c.remoteAccessCaps.authorities = 0x452;
}

// What every family of this file sets alike.
void applyServices(Q7ProductInfo_IpCamera& c) {
    // Runs before the profile's own rows and leaves to them what differs, such as streamCount,
    // uPnPCheckVersion and the video codecs. The false supportAudio does not mean that there are
    // no audio channels: block F leaves it alone and still sets audioInCount to 1.
    auto& access = c.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = true;
    access.supportAudio = false;
    access.supportRecord = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    access.supportPush = 0;
    access.portType = 1;
    access.saveEncryptionType = 3;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = true;
    c.basicInfo.hybrid = false;
    c.deviceCaps.cameraCount = 1;
    c.deviceCaps.textInCount = 0;
    c.remoteAccessCaps.adminCount = 2;
    c.remoteAccessCaps.watchCount = 8;
    c.remoteAccessCaps.recordCount = 1;

    auto& admin = c.remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logType = 1;
    admin.logSearchFilter = 0;
    admin.deviceInfo = false;
    admin.beepControl = 0;
    admin.deviceControlVersion = 2;
    admin.dulvSetupType = 8;
    admin.setupType = 2;
    add(admin.deviceControlTypes, {1});
    add(admin.addressConfigurationTypes, {0, 1});

    auto& watch = c.remoteWatchCaps;
    watch.motionDrawing = false;
    watch.interactiveBandwidthControl = false;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    watch.bandwidthTestType = 1;
    watch.supportPivotQ7Setup = 1;
    watch.matVersion = 2;
    add(watch.commandTypes, {0});

    auto& record = c.remoteRecordCaps;
    record.timeSync = record.retransfer = true;
    record.adaptiveRecording = false;
    record.remoteRecordVersion = 3;
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 1;
}

// Sets up the encoder first, then the shared services, then the rows by column. Block F follows
// the matrix for 2190000, while 2070000 leaves that block to its model.
void applyFullHdProfile(Q7ProductInfo_IpCamera& c, Column f, const CameraDescriptor& descriptor) {
    auto& encoder = c.encodingPerformanceCaps;
    if (f == F950000) add(encoder.resolutionInfo, {{352, 240}});
    add(encoder.resolutionInfo, {{640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    // The two sizes are the smallest and largest of the list just built: 352x240 to 1920x1080 for
    // 950000, and 640x360 to 1920x1080 for the others. Resolution is spelled out because a braced
    // list cannot be an operand of the conditional operator.
    setMultiView(encoder, 1, f == F950000 ? Resolution(352, 240) : Resolution(640, 360), {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    if (f == F950000) c.applyCompatibleType39(0);
    else c.applyCompatibleType40(0);

    applyServices(c);
    auto& access = c.remoteAccessableCaps;
    access.supportPelvane = access.supportNamvo = true;
    access.supportNemlo = 1;
    auto& admin = c.remoteAdminCaps;
    admin.uPnPCheckVersion = 1;
    auto& watch = c.remoteWatchCaps;
    watch.streamCount = 4;
    c.remoteRecordCaps.supportNetworkFailRecordingSchedule = 1;
    c.textInSearchCaps.version = 0;
    c.textInSearchCaps.matchWholeWord = c.textInSearchCaps.transactionWise = false;
    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    add(c.remoteRecordCaps.supportTypes, {0, 1, 2, 3, 7});

    // The rows that differ:                       2070000  2190000  950000
    set(c.remotePtzCaps.advancedPtz, f,             {keep,    keep,    0});
    set(watch.supportRequestKeyFrame, f,            {keep,    keep,    1});
    set(watch.imageQualitySettingVersion, f,        {1,       0,       1});
    set(watch.remoteAudioCommandVersion, f,         {1,       1,       keep});
    // The other two columns need no codec here because block F brings 2 and 4. The same goes for
    // the keep entries of supportRequestKeyFrame, which block F sets to 1.
    if (f == F950000) add(watch.codecs, {2});
    add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    if (f != F950000) add(c.eventCaps.events, {1250000000, 1250000001});
    // Family 2190000 is the full camera of block F.
    if (f == F2190000) applyBlockF(c, descriptor);
    // This OEM rule is repeated in applySingleStreamProfile, so a change to it has to be made in
    // both places.
    if (c.oem == 200) add(c.eventCaps.events, {300011});
}

// With a single resolution there is no call to setMultiView, and streamCount is 1 instead of 4.
// Both families share all values except supportPelvane and the licence-plate block, which 2140000
// alone has.
void applySingleStreamProfile(Q7ProductInfo_IpCamera& c, SingleStreamColumn f) {
    auto& encoder = c.encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{1920, 1080}});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    c.applyCompatibleType40(0);

    applyServices(c);
    auto& access = c.remoteAccessableCaps;
    access.supportSearch = false;
    access.supportNamvo = false;
    access.supportNemlo = 0;
    // Columns:                                    2060000  2140000
    set(access.supportPelvane, f,                   {0,       1});
    if (f == F2140000) applyAnprBlock(c);
    // No audio, but one alarm input and two outputs. This differs from block L, which has no alarm
    // channels and whose authorities 0x452 lack the bit 0x100 found in 0x512 below.
    c.deviceCaps.audioInCount = c.deviceCaps.audioOutCount = 0;
    c.deviceCaps.alarmInCount = 1;
    c.deviceCaps.alarmOutCount = 2;
    auto& users = c.remoteAccessCaps;
    users.searchCount = 0;
    users.audioInCount = users.audioOutCount = 0;
    users.authorities = 0x512;
    c.remoteAudioCaps.type = 0;
    c.remoteAdminCaps.eventLog = false;
    c.remoteAdminCaps.uPnPCheckVersion = 0;
    auto& watch = c.remoteWatchCaps;
    watch.audioSync = false;
    watch.streamCount = 1;
    watch.supportRequestKeyFrame = 1;
    watch.imageQualitySettingVersion = 1;
    watch.supportPostEventFrame = 1;
    c.recordDbCaps.type = 0;
    addVideoCodecs(c.videoCodecInfo, {1});
    add(c.remoteRecordCaps.supportTypes, {0});
    // Block F also has 3 and 4 beside these four, and the full-HD events such as 100 and 300000
    // are not added for single-stream cameras.
    add(c.eventCaps.events, {1, 2, 10, 11});
    if (c.oem == 200) add(c.eventCaps.events, {300011});
}

}  // namespace

// Profile is pasted into the constructor body, so the argument may use this and descriptor. Its
// commas do not split the macro argument because they stand inside the call's parentheses.
#define Q7_FULL_HD_FAMILY_CONSTRUCTOR(Code, Profile)                                                              \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor) \
        : Q7ProductInfo_IpCamera(1, Code, oem, firmwareType, name, descriptor) {                                   \
        modelLine.push_back(modelCode);                                                                             \
        copyIpModeAndInstallerFlag(*this, descriptor);                                                              \
        Profile;                                                                                                    \
    }

// The column is written out by hand here and must match the family code in front of it, since the
// macro does not derive one from the other.
Q7_FULL_HD_FAMILY_CONSTRUCTOR(2070000, applyFullHdProfile(*this, F2070000, descriptor))
Q7_FULL_HD_FAMILY_CONSTRUCTOR(2190000, applyFullHdProfile(*this, F2190000, descriptor))
Q7_FULL_HD_FAMILY_CONSTRUCTOR(950000, applyFullHdProfile(*this, F950000, descriptor))
Q7_FULL_HD_FAMILY_CONSTRUCTOR(2060000, applySingleStreamProfile(*this, F2060000))
Q7_FULL_HD_FAMILY_CONSTRUCTOR(2140000, applySingleStreamProfile(*this, F2140000))

#undef Q7_FULL_HD_FAMILY_CONSTRUCTOR

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model2070001, 2070001, Q7ProductInfo_Family2070000) {
    // Gives this model what family 2190000 has from its own constructor. In the matrix the two
    // families still differ in imageQualitySettingVersion, 1 here and 0 there.
    applyBlockF(*this, descriptor);
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2190002, 2190002, Q7ProductInfo_Family2190000) {
    // Block F is already in place from the family constructor, so the licence-plate block is the
    // one addition that separates this model from 2190003.
    applyAnprBlock(*this);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2190003, 2190003, Q7ProductInfo_Family2190000) {
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model950001, 950001, Q7ProductInfo_Family950000) {
    applyBlockL(*this, descriptor);
    // The first two arguments are false for the three models whose supportSearch is false, 950001,
    // 2060001 and 2140001, and true for the other three in this part.
    initCommonModelCaps(descriptor, false, false, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2060001, 2060001, Q7ProductInfo_Family2060000) {
    initCommonModelCaps(descriptor, false, false, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2140001, 2140001, Q7ProductInfo_Family2140000) {
    initCommonModelCaps(descriptor, false, false, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Sorted by model code, so 950001 comes first although its family is the last column of the
// matrix.
constexpr std::array fullHdCameras = {
    camera<Q7ProductInfo_Model950001>(950001, 1),
    camera<Q7ProductInfo_Model2060001>(2060001, 0),
    camera<Q7ProductInfo_Model2070001>(2070001, 1),
    camera<Q7ProductInfo_Model2140001>(2140001, 0),
    camera<Q7ProductInfo_Model2190002>(2190002, 1),
    camera<Q7ProductInfo_Model2190003>(2190003, 1),
};
static_assert(sortedAndUnique(fullHdCameras));

}  // namespace

// Returns a view of the static table, not a copy, so it can be kept for the life of the program.
std::span<const Entry> family2070000Entries() { return fullHdCameras; }

}  // namespace Morv::catalogue
