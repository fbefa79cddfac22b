// IP-camera families 610000, 50000, 130000 and 170000 and their models. The model classes of
// 50000, 130000 and 170000 only tell the model apart from its family; the family constructors
// select by model code.
#include "Q7ProductInfo/catalogue/cameras/Family610000.h"

#include "Q7ProductInfo/catalogue/recorders/Family90000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Builds the capability records of four camera families in stages. A family constructor sets what
// the family shares and picks some values by model code; the model's own body then runs on that
// object and completes or overrides fields. Later, adjustCapsAfterLoad goes over capabilities that
// were read back and fills in values that are zero, empty or missing. Constructor and fixup each
// hold their own copy of such values, for example authorities 1490 or 1234, so a change to one
// normally has to be made in the other. The sorted table at the end offers one entry per model to
// the factory.
const Q7String firstRelease(u"1.0.0");
// The fixups compare swVersion with these two strings for equality, so a rule tied to one of them
// hits that single version. A camera that reports 1.1.1 or 1.2.0 matches neither.
const Q7String secondRelease(u"1.1.0");

// Both ends are inclusive: a range of 50001 to 50006 covers six codes.
bool inRange(uint32_t code, uint32_t first, uint32_t last) { return code >= first && code <= last; }

// The three blocks leave gaps: 50007 to 50010 and 50017 to 50020 are not models. The ranges have
// to agree with the 50000 models declared further down, because the fixup skips its model repairs
// for any other code.
bool isModel50000(uint32_t code) {
    return inRange(code, 50001, 50006) || inRange(code, 50011, 50016) || inRange(code, 50021, 50026);
}
// The first and third block. The middle one, 50011 to 50016, is the group that gets the lower
// authorities value and no advanced PTZ.
bool isGroupA50000(uint32_t code) { return inRange(code, 50001, 50006) || inRange(code, 50021, 50026); }

// The compatibility type of a 50000 model: 4, 3, 2, 13, 12, 11, or none.
void applyCompatibility50000(Q7ProductInfo_IpCamera& c, uint32_t code) {
    // The first three branches pair codes ten apart, so 50001 and 50011 share type 4. In the third
    // block just the even codes have a type; 50021, 50023 and 50025 fall through all branches and
    // keep whatever the record already holds.
    if (oneOf(code, {50001, 50002, 50011, 50012})) c.applyCompatibleType4(0);
    else if (oneOf(code, {50003, 50004, 50013, 50014})) c.applyCompatibleType3(0);
    else if (oneOf(code, {50005, 50006, 50015, 50016})) c.applyCompatibleType2(0);
    else if (code == 50022) c.applyCompatibleType13(0);
    else if (code == 50024) c.applyCompatibleType12(0);
    else if (code == 50026) c.applyCompatibleType11(0);
}

// Odd codes are the 60 Hz models, even codes the 50 Hz ones.
void addResolutionsByStandard(Q7ProductInfo_IpCamera& c, uint32_t code, uint32_t first) {
    // Covers the six codes from first to first + 5 and adds nothing for others. Parity is taken
    // from the full code, not from its offset: with first = 130001, code 130003 gets 352x240 and
    // 704x480, while 130004 gets 352x288 and 704x576. The insert adds to the sizes already
    // present.
    if (!inRange(code, first, first + 5)) return;
    if (code % 2 == 1) c.encodingPerformanceCaps.resolutionInfo.insert({{352, 240}, {704, 480}});
    else c.encodingPerformanceCaps.resolutionInfo.insert({{352, 288}, {704, 576}});
}

// Shared by the three families with two streams. 610000 sets its watch values itself, with four
// streams and a codec list.
void setPlainWatch(Q7ProductInfo_IpCamera& c) {
    auto& watch = c.remoteWatchCaps;
    watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    watch.streamCount = 2;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
}

// 130000 and 170000: no search and no clip copy.
void setNoSearch(Q7ProductInfo_IpCamera& c) {
    // Leaves clip.includeData alone, so the callers clear its lowest bit themselves. It also
    // leaves supportSearch and searchCount to them; those have to be turned off separately for the
    // record to be consistent.
    auto& search = c.remoteSearchCaps;
    search.version = 0;
    search.tickType = 1;
    search.recInfoType = 0;
    search.archiveFandor = search.externalFandor = search.audioPlay = false;
    search.virtualChannelMap = 0;
    auto& clip = c.remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = false;
    clip.excludePlayer = clip.existPlayer = clip.partialClip = clip.assignOffset = false;
}

void setOlderAccess(Q7ProductInfo_IpCamera& c) {
    // Does not touch supportSearch or supportAudio, because the families differ there. Every
    // caller sets supportSearch itself; supportAudio is set by the 50000 and 170000 constructors
    // and, for 130000, by setModel130000.
    auto& access = c.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = true;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    c.characterSetCaps.characterSet = 0;
    c.basicInfo.standAlone = true;
    c.basicInfo.hybrid = false;
}

// The parameters carry the differences between the families: 50000 passes true for all three flags
// and partial setup version 1, while 130000 and 170000 pass false and 0. Keep partialSetup and its
// version in step when adding a caller.
void setOlderAdmin(Q7ProductInfo_IpCamera& c, bool eventLog, bool setupWithExclusion, bool partialSetup,
                   uint8_t partialSetupVersion) {
    auto& admin = c.remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.eventLog = eventLog;
    admin.debugLog = true;
    admin.setupWithExclusion = setupWithExclusion;
    admin.partialSetup = partialSetup;
    admin.partialSetupVersion = partialSetupVersion;
    admin.logSearchFilter = 0;
}

void fillUpnpCheckVersion(Q7ProductInfo_IpCamera& c) {
    // Zero counts as not set. Any other value that was read stays as it is.
    if (c.remoteAdminCaps.uPnPCheckVersion == 0) c.remoteAdminCaps.uPnPCheckVersion = 1;
}

}  // namespace

// ---- 610000 ----

Q7ProductInfo_Family610000::Q7ProductInfo_Family610000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 610000, oem, firmwareType, name, descriptor) {
    // The base constructor receives the family code 610000, so the concrete model code has to be
    // recorded here as well.
    modelLine.push_back(modelCode);
    cameraCaps.ipMode = ipModeCaps.ipMode = descriptorIpMode(descriptor);
    // Any other descriptor kind leaves installerMode as the base constructor set it. The fixup
    // applies its own installer mode rule again after loading.
    if (descriptorKind(descriptor) == 1) ipModeCaps.installerMode = 1;
    remoteWatchCaps.matVersion = 2;

    auto& encoder = encodingPerformanceCaps;
    // Five wide 16:9 sizes come first, then four 4:3 sizes. 2592x1456 and 2592x1944 are the
    // largest of each shape, and these two also become the resolution modes below.
    replaceResolutions(encoder, {{320, 180}, {640, 360}, {1280, 720}, {1920, 1080}, {2592, 1456}, {320, 240},
                                 {640, 480}, {1280, 960}, {2592, 1944}});
    encoder.resolutionModes.insert({{2592, 1456}, {2592, 1944}});
    // The two sizes are the smallest and the largest of the list above, so a change to that list
    // may have to be followed here.
    setMultiView(encoder, 1, {320, 180}, {2592, 1944});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType34(0);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.portType = 1;
    access.saveEncryptionType = 3;
    access.supportAdmin = access.supportWatch = true;
    // This flag stays false here even though applyModel610001Values later adds audio codecs and
    // audio counts; that function does not assign it.
    access.supportAudio = false;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    access.supportPush = 0;
    access.supportNemlo = 1;
    characterSetCaps.characterSet = 1;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    deviceCaps.cameraCount = 1;
    deviceCaps.textInCount = 0;
    remoteAccessCaps.adminCount = 2;
    remoteAccessCaps.watchCount = 8;
    remoteAccessCaps.recordCount = 1;
    remotePtzCaps.advancedPtz = false;
    append(remotePtzCaps.extraPtzCommands, {0});

    auto& admin = remoteAdminCaps;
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
    admin.uPnPCheckVersion = 1;
    admin.deviceControlVersion = 2;
    add(admin.deviceControlTypes, {1});
    admin.dulvSetupType = 8;
    admin.setupType = 2;
    add(admin.addressConfigurationTypes, {0, 1});

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.interactiveBandwidthControl = false;
    watch.streamCount = 4;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    watch.bandwidthTestType = 1;
    add(watch.commandTypes, {0});
    watch.supportPivotQ7Setup = 1;
    add(watch.codecs, {2});
    watch.supportRequestKeyFrame = 1;
    watch.remoteAudioCommandVersion = 1;

    auto& record = remoteRecordCaps;
    record.timeSync = record.retransfer = true;
    record.adaptiveRecording = false;
    record.remoteRecordVersion = 3;
    add(record.supportTypes, {0, 1, 2, 3, 7});
    record.supportNetworkFailRecordingSchedule = 1;

    remoteArchiveCaps.version = 0;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    // The events the whole family has. Events 1 to 4, 200006, 200007 and the pair 500000 and
    // 500001 are added by applyModel610001Values, the last two not for OEM 200.
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 1250000000, 1250000001});
    eventCaps.type = 1;
}

void Q7ProductInfo_Family610000::adjustCapsAfterLoad(Q7ProductInfo_IpCamera& c) {
    applyInstallerModeRule(c);
    // Sets the same PTZ type as applyModel610001Values, so a different value in loaded data does
    // not survive. Change both places together.
    if (modelCodeOf(c) == 610001) c.remotePtzCaps.ptzType = 1;
}

void catalogue::applyModel610001Values(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    // The descriptor gives a number, and any nonzero value turns the flag on.
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor) != 0;
    c.remoteAccessableCaps.supportSearch = true;
    // Everything that depends on audio sits in this block: codecs, counts, sync, playback and the
    // events 500000 and 500001 in both the search list and the general list. For OEM 200 these
    // fields keep what the family and base constructors left, so new audio values belong inside
    // the block.
    if (c.oem != 200) {
        addAudioCodecs(c.audioCodecInfo, {4, 14, 5, 6});
        c.deviceCaps.audioInCount = c.deviceCaps.audioOutCount = 1;
        c.remoteAccessCaps.audioInCount = 10;
        c.remoteAccessCaps.audioOutCount = 1;
        c.remoteAudioCaps.type = 4;
        c.remoteWatchCaps.audioSync = true;
        c.remoteSearchCaps.audioPlay = true;
        add(c.remoteSearchCaps.events, {500000, 500001});
        add(c.eventCaps.events, {500000, 500001});
    }
    c.deviceCaps.alarmInCount = c.deviceCaps.alarmOutCount = 1;
    c.remoteAdminCaps.eventLog = true;
    c.remotePtzCaps.ptzType = 1;
    c.remoteAccessCaps.authorities = 13778;
    c.remoteAccessCaps.searchCount = 1;
    auto& search = c.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 3;
    search.externalFandor = false;
    search.virtualChannelMap = 0;
    add(search.events, {1, 2, 100, 104, 105, 205, 206});
    auto& clip = c.remoteClipCopyCaps;
    // Clears the lowest bit and keeps the others, so 3 becomes 2 and 2 stays 2. A plain assignment
    // would lose the remaining bits.
    clip.includeData &= ~0x1u;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    add(c.eventCaps.events, {1, 2, 3, 4, 200006, 200007});
    c.recordDbCaps.type = 3;
    c.initCommonModelCaps(descriptor, true, true, true);
}

// ---- 50000 ----

Q7ProductInfo_Family50000::Q7ProductInfo_Family50000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                     const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 50000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // Decides two values below, authorities and advancedPtz. The fixup works out the group again
    // from the model code, for authorities alone.
    const bool groupA = isGroupA50000(modelCode);

    // These sizes are the same for every model of the family, unlike 130000 and 170000, where they
    // follow the parity of the code.
    encodingPerformanceCaps.resolutionInfo.insert({{352, 240}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(encodingPerformanceCaps, 0, {0, 0}, {0, 0});
    applyCompatibility50000(*this, modelCode);

    setOlderAccess(*this);
    remoteAccessableCaps.supportSearch = true;
    remoteAccessableCaps.supportAudio = false;
    addVideoCodecs(videoCodecInfo, {1, 4});
    addAudioCodecs(audioCodecInfo, {4, 5});

    auto& device = deviceCaps;
    device.cameraCount = device.audioInCount = device.audioOutCount = device.alarmInCount = device.alarmOutCount = 1;
    device.textInCount = 0;
    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = users.recordCount = 1;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // The two values differ by 128. Model 50003 is in group A and gets 13778; model 50013 is not
    // and gets 13650.
    users.authorities = groupA ? 13778 : 13650;
    remotePtzCaps.advancedPtz = groupA;
    remoteAudioCaps.type = 4;

    setOlderAdmin(*this, true, true, true, 1);
    setPlainWatch(*this);
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = true;
    remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = false;
    search.audioPlay = true;
    add(search.events, {1, 2, 100, 203, 500000, 500001});
    search.virtualChannelMap = 0;

    auto& clip = remoteClipCopyCaps;
    clip.includeData &= ~0x1u;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    remoteArchiveCaps.version = 1;
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 203, 204, 300000, 200006, 200007, 500000, 500001});
}

// The repairs run in a fixed order, since the search events below depend on the general events
// completed first. Values are mostly replaced when zero, false or empty, so settings that were
// read stay. The last two steps lie outside the model check and run for any code.
void Q7ProductInfo_Family50000::adjustCapsAfterLoad(Q7ProductInfo_IpCamera& c) {
    const uint32_t model = modelCodeOf(c);
    if (isModel50000(model)) {
        auto& events = c.eventCaps.events;
        if (c.swVersion == firstRelease) c.remoteWatchCaps.motionDrawing = false;
        // The presence of 500000 stands for the pair: if it is missing, both events are added. The
        // lines for 3 and 4 work the same way, but for every version.
        if (c.swVersion == secondRelease && !events.contains(500000)) add(events, {500000, 500001});
        if (!events.contains(3)) add(events, {3, 4});
        if (!events.contains(300000)) add(events, {300000});
        auto& audio = c.audioCodecInfo.codecs;
        // The size test comes first so that begin() is not dereferenced on an empty set. A 1.1.0
        // camera that lists codec 4 alone ends with 4 and 5, as the constructor sets it; a list
        // with two or more codecs is left alone.
        if (c.swVersion == secondRelease && audio.size() == 1 && audio.begin()->codec == 4) addAudioCodecs(c.audioCodecInfo, {5});
        auto& admin = c.remoteAdminCaps;
        if (admin.upgradeType == 0) admin.upgradeType = 2;
        if (!admin.eventLog) admin.eventLog = true;
        if (!admin.debugLog) admin.debugLog = true;
        if (c.remoteRecordCaps.adaptiveRecording) c.remoteRecordCaps.adaptiveRecording = false;
        // The constructor sets the two video codecs 1 and 4. A loaded set of three loses codec 3,
        // so 1, 3, 4 becomes 1, 4. If codec 3 is not among the three, the erase by value removes
        // nothing.
        if (c.videoCodecInfo.codecs.size() == 3) c.videoCodecInfo.codecs.erase(Q7ProductInfoCaps::VideoCodecInfo::Codec(3));
        auto& search = c.remoteSearchCaps.events;
        // Needs the general events already repaired. With version 1.1.0, no event 500000 and an
        // empty search list, the step above adds 500000 and 500001, and the list here then becomes
        // 1, 2, 100, 203, 500000, 500001, the same as in the constructor. A list with even one
        // event is kept.
        if (search.empty()) {
            add(search, {1, 2, 100, 203});
            if (events.contains(500000)) add(search, {500000, 500001});
        }
        // Must give the same result as the choice in the constructor. For example, a stored 0
        // becomes 13650 for model 50012 and 13778 for 50022.
        if (c.remoteAccessCaps.authorities == 0) c.remoteAccessCaps.authorities = isGroupA50000(model) ? 13778 : 13650;
    }
    // Safe to run for every code, because applyCompatibility50000 does nothing for a code it does
    // not list. Models 50021, 50023 and 50025 have no type there, so this condition leads to no
    // change for them.
    if (c.encodingPerformanceCapsMap[0].compatibleType == 0) applyCompatibility50000(c, model);
    fillUpnpCheckVersion(c);
}

// ---- 130000 ----

Q7ProductInfo_Family130000::Q7ProductInfo_Family130000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 130000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    setOlderAccess(*this);
    // Together with searchCount 0 and setNoSearch below, this takes search away completely;
    // changing one of the three alone gives a record that contradicts itself.
    remoteAccessableCaps.supportSearch = false;
    addResolutionsByStandard(*this, modelCode, 130001);
    auto& encoder = encodingPerformanceCaps;
    encoder.compatibleType = 2;
    add(encoder.compatibleFrom, {1, 2});
    add(encoder.compatibleTo, {2, 4});
    addVideoCodecs(videoCodecInfo, {1, 4});
    addAudioCodecs(audioCodecInfo, {4, 5});

    auto& device = deviceCaps;
    // audioOutCount is missing from this chain on purpose of the model split: setModel130000 sets
    // it, along with the audio type and the output user count.
    device.cameraCount = device.audioInCount = device.alarmInCount = device.alarmOutCount = 1;
    device.textInCount = 0;
    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 0;
    users.recordCount = 1;
    users.audioInCount = 10;
    users.authorities = 1490;
    remotePtzCaps.advancedPtz = true;

    setOlderAdmin(*this, false, false, false, 0);
    setPlainWatch(*this);
    remoteClipCopyCaps.includeData &= ~0x1u;
    setNoSearch(*this);
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = true;
    remoteRecordCaps.adaptiveRecording = false;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    remoteArchiveCaps.version = 0;
    add(eventCaps.events, {1, 2, 100, 101, 203, 204, 300000, 3, 4, 500000, 500001});
    recordDbCaps.type = 0;
}

void Q7ProductInfo_Family130000::adjustCapsAfterLoad(Q7ProductInfo_IpCamera& c) {
    // Codes outside the six models skip these repairs but still get the compatibility values and
    // the uPnP check version below.
    if (inRange(modelCodeOf(c), 130001, 130006)) {
        auto& audio = c.audioCodecInfo.codecs;
        // Unlike in family 50000, this repair is not tied to a version: any loaded set that holds
        // codec 4 alone gains codec 5.
        if (audio.size() == 1 && audio.begin()->codec == 4) addAudioCodecs(c.audioCodecInfo, {5});
        auto& access = c.remoteAccessableCaps;
        if (c.swVersion == secondRelease && !access.supportRtp) access.supportRtp = true;
        if (c.swVersion == secondRelease && !access.supportRtsp) access.supportRtsp = true;
        if (c.remoteAdminCaps.upgradeType == 0) c.remoteAdminCaps.upgradeType = 2;
        if (!c.remoteAdminCaps.debugLog) c.remoteAdminCaps.debugLog = true;
        if (c.remoteAccessCaps.authorities == 0) c.remoteAccessCaps.authorities = 1490;
    }
    // Only the keyed entry: the default record keeps what was read.
    auto& profile = c.encodingPerformanceCapsMap[0];
    // A nonzero type means the entry was filled, and its type and both lists then stay untouched.
    // Type and lists are written together so that they always describe the same compatibility; the
    // constructor sets the same numbers on encodingPerformanceCaps.
    if (profile.compatibleType == 0) {
        profile.compatibleType = 2;
        add(profile.compatibleFrom, {2, 1});
        add(profile.compatibleTo, {2, 4});
    }
    fillUpnpCheckVersion(c);
}

// ---- 170000 ----

Q7ProductInfo_Family170000::Q7ProductInfo_Family170000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 170000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    setOlderAccess(*this);
    remoteAccessableCaps.supportSearch = false;
    remoteAccessableCaps.supportAudio = false;
    addResolutionsByStandard(*this, modelCode, 170001);
    setMultiView(encodingPerformanceCaps, 0, {0, 0}, {0, 0});
    addVideoCodecs(videoCodecInfo, {1, 4});
    addAudioCodecs(audioCodecInfo, {4, 5});
    remoteClipCopyCaps.includeData &= ~0x1u;

    auto& device = deviceCaps;
    device.cameraCount = device.audioInCount = device.audioOutCount = 1;
    // No alarm input or output here, and the event list below is that of 130000 without events 1
    // to 4.
    device.alarmInCount = device.alarmOutCount = device.textInCount = 0;
    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 0;
    users.recordCount = 1;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // The fixup repeats this number for models whose loaded value is 0.
    users.authorities = 1234;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;

    setOlderAdmin(*this, false, false, false, 0);
    setPlainWatch(*this);
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = true;
    remoteRecordCaps.adaptiveRecording = false;
    setNoSearch(*this);
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    remoteArchiveCaps.version = 0;
    add(eventCaps.events, {100, 101, 203, 204, 300000, 500000, 500001});
    recordDbCaps.type = 0;
}

void Q7ProductInfo_Family170000::adjustCapsAfterLoad(Q7ProductInfo_IpCamera& c) {
    // The model range limits the authorities repair, while the uPnP check version is filled for
    // any code of the family.
    if (c.remoteAccessCaps.authorities == 0 && inRange(modelCodeOf(c), 170001, 170006)) c.remoteAccessCaps.authorities = 1234;
    fillUpnpCheckVersion(c);
}

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model610001, 610001, Q7ProductInfo_Family610000) { applyModel610001Values(*this, descriptor); }

// 50000: the auto-iris flag is the model's, whatever the descriptor says.
#define Q7_MODEL_50000(Code) \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family50000) { cameraCaps.autoIris = Code % 2 == 1; }
// The parity test makes 50001 true and 50002 false. A new code also needs a row in the cameras
// table, a place in the ranges of isModel50000 and, where it applies, a branch in
// applyCompatibility50000.
Q7_MODEL_50000(50001)
Q7_MODEL_50000(50002)
Q7_MODEL_50000(50003)
Q7_MODEL_50000(50004)
Q7_MODEL_50000(50005)
Q7_MODEL_50000(50006)
Q7_MODEL_50000(50011)
Q7_MODEL_50000(50012)
Q7_MODEL_50000(50013)
Q7_MODEL_50000(50014)
Q7_MODEL_50000(50015)
Q7_MODEL_50000(50016)
Q7_MODEL_50000(50021)
Q7_MODEL_50000(50022)
Q7_MODEL_50000(50023)
Q7_MODEL_50000(50024)
Q7_MODEL_50000(50025)
Q7_MODEL_50000(50026)
#undef Q7_MODEL_50000

// 130000: no audio support; one-way audio without output for 130001 and 130002, else full duplex.
namespace Morv::catalogue {
namespace {
// Finishes what the family constructor left open, so it has to run after it, as it does from the
// model bodies. audioInCount stays 1 from the family in both cases. Model 130002 ends with no
// audio output and type 1, model 130003 with one output and type 4.
void setModel130000(Q7ProductInfo_IpCamera& c, bool duplex, const CameraDescriptor& descriptor) {
    c.remoteAccessableCaps.supportAudio = false;
    c.deviceCaps.audioOutCount = duplex ? 1 : 0;
    c.remoteAccessCaps.audioOutCount = duplex ? 1 : 0;
    c.remoteAudioCaps.type = duplex ? 4 : 1;
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor) != 0;
}
}  // namespace
}  // namespace Morv::catalogue

Q7_CAMERA_MODEL(Q7ProductInfo_Model130001, 130001, Q7ProductInfo_Family130000) { setModel130000(*this, false, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model130002, 130002, Q7ProductInfo_Family130000) { setModel130000(*this, false, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model130003, 130003, Q7ProductInfo_Family130000) { setModel130000(*this, true, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model130004, 130004, Q7ProductInfo_Family130000) { setModel130000(*this, true, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model130005, 130005, Q7ProductInfo_Family130000) { setModel130000(*this, true, descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model130006, 130006, Q7ProductInfo_Family130000) { setModel130000(*this, true, descriptor); }

// 170000: the descriptor's auto-iris flag, as the camera constructor gave it.
#define Q7_MODEL_170000(Code)                                                               \
    Q7_CAMERA_MODEL(Q7ProductInfo_Model##Code, Code, Q7ProductInfo_Family170000) {          \
        cameraCaps.autoIris = descriptorAutoIris(descriptor) != 0;                          \
    }
Q7_MODEL_170000(170001)
Q7_MODEL_170000(170002)
Q7_MODEL_170000(170003)
Q7_MODEL_170000(170004)
Q7_MODEL_170000(170005)
Q7_MODEL_170000(170006)
#undef Q7_MODEL_170000

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// The array length is deduced, so adding a row needs no count to be changed. Rows stand in
// ascending order of code, which is why 610001 comes last although its family is defined first.
constexpr std::array cameras = {
    camera<Q7ProductInfo_Model50001>(50001, 0),
    camera<Q7ProductInfo_Model50002>(50002, 0),
    camera<Q7ProductInfo_Model50003>(50003, 0),
    camera<Q7ProductInfo_Model50004>(50004, 0),
    camera<Q7ProductInfo_Model50005>(50005, 0),
    camera<Q7ProductInfo_Model50006>(50006, 0),
    camera<Q7ProductInfo_Model50011>(50011, 0),
    camera<Q7ProductInfo_Model50012>(50012, 0),
    camera<Q7ProductInfo_Model50013>(50013, 0),
    camera<Q7ProductInfo_Model50014>(50014, 0),
    camera<Q7ProductInfo_Model50015>(50015, 0),
    camera<Q7ProductInfo_Model50016>(50016, 0),
    camera<Q7ProductInfo_Model50021>(50021, 0),
    camera<Q7ProductInfo_Model50022>(50022, 0),
    camera<Q7ProductInfo_Model50023>(50023, 0),
    camera<Q7ProductInfo_Model50024>(50024, 0),
    camera<Q7ProductInfo_Model50025>(50025, 0),
    camera<Q7ProductInfo_Model50026>(50026, 0),
    camera<Q7ProductInfo_Model130001>(130001, 1),
    camera<Q7ProductInfo_Model130002>(130002, 1),
    camera<Q7ProductInfo_Model130003>(130003, 1),
    camera<Q7ProductInfo_Model130004>(130004, 1),
    camera<Q7ProductInfo_Model130005>(130005, 1),
    camera<Q7ProductInfo_Model130006>(130006, 1),
    camera<Q7ProductInfo_Model170001>(170001, 0),
    camera<Q7ProductInfo_Model170002>(170002, 0),
    camera<Q7ProductInfo_Model170003>(170003, 1),
    camera<Q7ProductInfo_Model170004>(170004, 1),
    camera<Q7ProductInfo_Model170005>(170005, 1),
    camera<Q7ProductInfo_Model170006>(170006, 1),
    camera<Q7ProductInfo_Model610001>(610001, 1),
};
// Checked while compiling, which is possible because the table is constexpr. A row in the wrong
// place or a code listed twice stops the build instead of showing up at run time.
static_assert(sortedAndUnique(cameras));

}  // namespace

// The span points into the table without copying it. The table has static storage, so the view
// stays valid for the whole run of the program.
std::span<const Entry> family610000Entries() { return cameras; }

}  // namespace Morv::catalogue
