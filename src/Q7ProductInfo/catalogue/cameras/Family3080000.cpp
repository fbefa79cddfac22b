// IP-camera families 3080000, 2790000, 2770000, 2450000, 2530000 and 2820000 and their models:
// one profile whose differing rows are a matrix with a column per family. The models only
// remove audio (2450002, 2530002) and finish with initCommonModelCaps.
#include "Q7ProductInfo/catalogue/cameras/Family3080000.h"

#include "Q7ProductInfo/catalogue/cameras/CameraDescriptorRules.h"

namespace Morv {

using namespace catalogue;

namespace {

// The matrix's columns.
enum Column : size_t { F3080000, F2790000, F2770000, F2450000, F2530000, F2820000 };

// The matrix rows for vaAnalyzeCaps hold keep in exactly the two columns excluded here, so a new
// family has to be settled in both places. The result also gates clip bit 0x8, loader key 9, the
// analysis types and the choice of event lists.
constexpr bool hasAnalytics(Column f) { return f != F2450000 && f != F2530000; }

// Writes the encoder block from the column and from the OEM and firmware type already stored in
// the camera. The compatibility type is applied last, once the block is complete.
void applyEncoder(Q7ProductInfo_IpCamera& c, Column f) {
    auto& encoder = c.encodingPerformanceCaps;
    // Sizes left by the base constructor are dropped, so the list ends up with the sizes of the
    // family's case. resolutionModes is not cleared; 2450000 and 2820000 add to it and the other
    // families leave it as it was.
    encoder.resolutionInfo.clear();
    switch (f) {
    // Four sizes, all 4:3; this family has no wide sizes.
    case F3080000: add(encoder.resolutionInfo, {{640, 480}, {1280, 960}, {1920, 1440}, {2592, 1944}}); break;
    case F2450000:
    case F2820000:
        // Wide and 4:3 sizes alternate, and the two modes added below are the largest of each
        // shape.
        add(encoder.resolutionInfo, {{640, 360}, {640, 480}, {1280, 720}, {1280, 960}, {1920, 1080}, {1920, 1440},
                                     {2592, 1456}, {2592, 1944}});
        add(encoder.resolutionModes, {{2592, 1456}, {2592, 1944}});
        break;
    // Covers 2790000, 2770000 and 2530000. A column added to the enum without a case of its own
    // also lands here and gets 1920x1080 as its largest size.
    default: add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {1280, 720}, {1920, 1080}}); break;
    }
    // The multi-view range repeats the smallest and largest size of the list chosen in the switch,
    // so a change to a list has to be carried over here. For 2530000 the range is 352x240 to
    // 1920x1080.
    const Resolution minimum = f == F3080000 ? Resolution(640, 480)
                               : f == F2450000 || f == F2820000 ? Resolution(640, 360)
                                                                : Resolution(352, 240);
    const bool largest2592 = f == F3080000 || f == F2450000 || f == F2820000;
    setMultiView(encoder, 1, minimum, largest2592 ? Resolution(2592, 1944) : Resolution(1920, 1080));
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    // OEM 200 turns the sensor frame rate off in all six families; firmware type 3 does so in all
    // but 2790000 and 2770000. With another OEM and firmware type 3, 2450000 therefore gets 0
    // while 2770000 gets 1.
    const bool sensorRateOffFw3 = f != F2790000 && f != F2770000;
    const bool sensorRateOff = c.oem == 200 || (sensorRateOffFw3 && c.firmwareType == 3);
    encoder.supportSensorFrameRate = sensorRateOff ? 0 : 1;
    //                        3080000  2790000  2770000  2450000  2530000  2820000
    const uint8_t types[] = {75,      63,      63,      54,      55,      61};
    // The column is used directly as the array index, so the entries must follow the order of the
    // enum: F2530000 is 4 and picks 55. The index is not checked, and a new column needs its own
    // entry.
    c.applyCompatibleType(0, types[f]);
}

// Runs in the family constructor, after the base class is built. It writes the values common to
// all six families first, then the matrix rows, then the code lists, so a model's constructor body
// can still take things away afterwards.
void applyAudioAlarmProfile(Q7ProductInfo_IpCamera& c, Column f) {
    applyEncoder(c, f);

    auto& access = c.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportAudio = true;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 1;
    access.portType = 1;
    access.saveEncryptionType = 3;
    c.characterSetCaps.characterSet = 1;
    c.basicInfo.standAlone = true;
    c.basicInfo.hybrid = false;
    c.deviceCaps.cameraCount = 1;
    c.deviceCaps.audioInCount = c.deviceCaps.audioOutCount = 1;
    c.deviceCaps.textInCount = 0;
    auto& users = c.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 8;
    users.searchCount = 1;
    users.recordCount = 1;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    c.remotePtzCaps.advancedPtz = false;
    c.remoteAudioCaps.type = 4;

    auto& admin = c.remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logType = 1;
    admin.logSearchFilter = 0;
    admin.deviceInfo = false;
    admin.beepControl = 0;
    admin.uPnPCheckVersion = 1;
    admin.deviceControlVersion = 2;
    admin.dulvSetupType = 8;
    admin.setupType = 2;

    auto& watch = c.remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    watch.bandwidthTestType = 1;
    watch.supportPivotQ7Setup = 1;
    watch.supportRequestKeyFrame = 1;
    watch.imageQualitySettingVersion = 1;
    watch.remoteAudioCommandVersion = 1;
    watch.matVersion = 2;

    auto& record = c.remoteRecordCaps;
    record.timeSync = record.retransfer = true;
    record.adaptiveRecording = false;
    record.remoteRecordVersion = 3;
    record.supportNetworkFailRecordingSchedule = 1;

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
    c.remoteArchiveCaps.version = 0;
    c.eventCaps.type = 1;
    c.textInSearchCaps.version = 0;
    c.textInSearchCaps.matchWholeWord = c.textInSearchCaps.transactionWise = false;
    c.recordDbCaps.type = 3;

    // Each row below is read at the family's column: 2770000 is column 2 and gets one alarm input
    // and authorities 0x35D2, which differs from 0x3552 only in bit 0x80. Nothing earlier in this
    // function writes a field that has a keep cell, so such a field stays as it stood when the
    // profile began.
    auto& va = c.vaAnalyzeCaps;
    // The rows that differ:                       3080000  2790000  2770000  2450000  2530000  2820000
    set(access.supportVoip, f,                      {1,       keep,    keep,    keep,    keep,    keep});
    set(access.supportIntercom, f,                  {1,       keep,    keep,    keep,    keep,    keep});
    set(c.deviceCaps.alarmInCount, f,               {3,       1,       1,       2,       2,       1});
    set(c.deviceCaps.alarmOutCount, f,              {2,       1,       1,       2,       2,       1});
    set(users.authorities, f,                       {0x3552,  0x3552,  0x35D2,  0x35D2,  0x35D2,  0x3552});
    set(c.remotePtzCaps.ptzType, f,                 {keep,    keep,    1,       keep,    keep,    keep});
    set(watch.streamCount, f,                       {5,       4,       4,       4,       4,       4});
    set(watch.xframe, f,                            {1,       1,       1,       0,       0,       1});
    set(search.vaMetadataSearchVersion, f,          {1,       1,       1,       keep,    keep,    1});
    set(search.textIndexSearchVersion, f,           {1,       keep,    keep,    keep,    keep,    keep});
    set(va.deviceCount, f,                          {1,       1,       1,       keep,    keep,    1});
    set(va.cameraShareVersion, f,                   {0,       0,       0,       keep,    keep,    0});
    set(va.vaEngineType, f,                         {5,       5,       5,       keep,    keep,    5});
    // Both lines change single bits and preserve the rest of the mask. Starting from 0x3, 2770000
    // would end with 0xA, 2790000 with 0xB because it retains bit 0x1, and 2450000 with 0x2
    // because it has no analytics.
    if (f != F2790000) clip.includeData &= ~0x1u;
    if (hasAnalytics(f)) clip.includeData |= 0x8u;

    addVideoCodecs(c.videoCodecInfo, {1, 4, 7});
    // 3080000 shares only codecs 5 and 6 with the other families. Codec 18 belongs to 2790000 and
    // 2770000; the default case gives 2450000, 2530000 and 2820000 the same list without it.
    switch (f) {
    case F3080000: addAudioCodecs(c.audioCodecInfo, {5, 6, 15}); break;
    case F2790000:
    case F2770000: addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 18}); break;
    default: addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14}); break;
    }
    // The same single family that gets ptzType 1 in the matrix; the two belong together.
    if (f == F2770000) append(c.remotePtzCaps.extraPtzCommands, {0});
    add(admin.deviceControlTypes, {1});
    if (f == F3080000) add(admin.deviceControlTypes, {14});
    add(admin.addressConfigurationTypes, {0, 1});
    add(watch.commandTypes, {0});
    // These are the two families without analytics, the same ones that have xframe 0 in the
    // matrix.
    if (f == F2450000 || f == F2530000) add(watch.codecs, {1, 3});
    else add(watch.codecs, {2});
    add(record.supportTypes, {0, 1, 2, 3, 7});
    // The assignment matters even though the value is 0: it makes sure that key 9 exists. The
    // families without analytics gain no such entry here.
    if (hasAnalytics(f)) search.serverSideLoaderVersion[9] = 0;
    if (f == F3080000) add(c.eventCaps.bestShotFrameTypes, {0});
    if (hasAnalytics(f)) add(va.analyzeTypes, {3, 5, 6, 7, 14});

    auto& events = c.eventCaps.events;
    // The two branches are complete lists, not a base and an extension. Codes 102, 103, 400 and
    // 401 occur only with analytics, 104 and 105 only without. Some codes in the event list, such
    // as 101 and 800011, are left out of the search list on purpose of the data: only 100 and
    // 800010 can be searched for.
    if (hasAnalytics(f)) {
        add(search.events, {1, 2, 100, 102, 205, 206, 400, 500000, 500001, 800010, 800013, 800016});
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 205, 206, 400, 401, 200000, 200006, 200007, 200014,
                     300000, 500000, 500001, 800010, 800011, 800013, 800014, 800016, 800017, 1250000000, 1250000001});
    } else {
        add(search.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
        // With this pair 2450000 is the one family of the six that lacks codes 1250000000 and
        // 1250000001.
        if (f == F2530000) add(events, {1250000000, 1250000001});
    }
    if (f == F3080000) {
        // Both lists get the same eleven codes. The loop goes over pointers so that the lists
        // themselves are changed and not copies; inside it the name set means the pointer and
        // hides the matrix helper.
        for (auto* set : {&search.events, &events})
            add(*set, {207, 208, 1100000, 1100001, 1100002, 1100003, 1100004, 1100005, 1100006, 1100007, 1100008});
    }
}

}  // namespace

// Code is pasted into both the class name and the column name, so each family needs an enumerator
// F followed by its number. The base class receives the family code, while the code of the actual
// model goes into modelLine: a 2450002 is built with 2450000 and records 2450002 there.
#define Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(Code)                                                                     \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor) \
        : Q7ProductInfo_IpCamera(1, Code, oem, firmwareType, name, descriptor) {                                   \
        modelLine.push_back(modelCode);                                                                             \
        copyIpModeAndInstallerFlag(*this, descriptor);                                                              \
        applyAudioAlarmProfile(*this, F##Code);                                                                     \
    }

Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(3080000)
Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(2790000)
Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(2770000)
Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(2450000)
Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(2530000)
Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR(2820000)

#undef Q7_AUDIO_ALARM_FAMILY_CONSTRUCTOR

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model3080001, 3080001, Q7ProductInfo_Family3080000) {
    // The family constructor has finished by the time a model's body runs, so this step works on
    // the completed profile.
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2790001, 2790001, Q7ProductInfo_Family2790000) {
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2770001, 2770001, Q7ProductInfo_Family2770000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2770002, 2770002, Q7ProductInfo_Family2770000) {
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2450001, 2450001, Q7ProductInfo_Family2450000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2450002, 2450002, Q7ProductInfo_Family2450000) {
    // The family profile has just switched audio on, with one input, one output and codecs 4, 5, 6
    // and 14, so the removal has to come after it. It also precedes the common step, which then
    // sees the camera without audio.
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2530001, 2530001, Q7ProductInfo_Family2530000) {
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model2530002, 2530002, Q7ProductInfo_Family2530000) {
    // Same order as in 2450002: after the family has set up audio, before the common step.
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL(Q7ProductInfo_Model2820001, 2820001, Q7ProductInfo_Family2820000) {
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Ordered by model code, not by matrix column. A new model goes in at its numerical place.
constexpr std::array audioAlarmCameras = {
    camera<Q7ProductInfo_Model2450001>(2450001, 1),
    camera<Q7ProductInfo_Model2450002>(2450002, 1),
    camera<Q7ProductInfo_Model2530001>(2530001, 1),
    camera<Q7ProductInfo_Model2530002>(2530002, 1),
    camera<Q7ProductInfo_Model2770001>(2770001, 1),
    camera<Q7ProductInfo_Model2770002>(2770002, 1),
    camera<Q7ProductInfo_Model2790001>(2790001, 0),
    camera<Q7ProductInfo_Model2820001>(2820001, 0),
    camera<Q7ProductInfo_Model3080001>(3080001, 0),
};
// Stops the build when an entry is out of order or a code appears twice.
static_assert(sortedAndUnique(audioAlarmCameras));

}  // namespace

// The span refers to the constant array above, which lives as long as the program, so callers may
// hold on to it.
std::span<const Entry> family3080000Entries() { return audioAlarmCameras; }

}  // namespace Morv::catalogue
