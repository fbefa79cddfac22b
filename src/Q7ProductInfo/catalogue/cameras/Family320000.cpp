// IP-camera family 320000 and its models, each a combination of one block of every kind.
#include "Q7ProductInfo/catalogue/cameras/Family320000.h"

namespace Morv {

using namespace catalogue;

// Builds the capability record of a camera in two stages. The constructor writes the values shared
// by the family, with a few taken from the descriptor or the OEM code. Each model body then hands
// one table row to applyModelBlocks, which extends the lists begun here and overwrites single
// values such as the authorities, so it must run second. adjustCapsAfterLoad later derives some of
// the same values again from the model code, so a change to a row's video size or PTZ kind has to
// be repeated there. The sorted entry table at the end ties each code to its class.
Q7ProductInfo_Family320000::Q7ProductInfo_Family320000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 320000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    // The mode from the descriptor goes to both capability groups, which must agree.
    assign(cameraCaps.ipMode, ipModeCaps.ipMode)(descriptorIpMode(descriptor), descriptorIpMode(descriptor));
    auto& encoder = encodingPerformanceCaps;
    // Sizes common to HD and FHD models; applyVideoBlock adds 1920x1080 for FHD rows.
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}});
    assign(encoder.multiViewInfo.multiViewType, encoder.multiViewInfo.minResolution)(1, Resolution(352, 240));
    setEncoderValues(encoder, {1, 1, 1, 2, 1, 1, 1});
    auto& a = remoteAccessableCaps;
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp)(1, 1, 1, 1);
    a.saveEncryptionType = 2;
    assign(a.supportAdmin, a.supportWatch)(1, 1);
    assign(a.supportAudio, a.supportRecord, a.supportPelvane, a.supportNamvo)(0, 1, 1, 1);
    // Push and Nemlo start at 0; applyModelBlocks raises them for rows that carry the step when
    // the OEM matches.
    assign(a.supportDdns, a.supportOnvif, a.supportVnc, a.supportPush, a.supportNemlo)(0, 1, 0, 0, 0);
    characterSetCaps.characterSet = 0;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount)(1, 0);
    // The && binds tighter than ?:, so the value is 0 just for descriptor kind 1 combined with OEM
    // 200 or 520, and 1 in every other case.
    remoteWatchCaps.supportPivotQ7Setup = descriptorKind(descriptor) == 1 && oneOf(oem, {200, 520}) ? 0 : 1;
    assign(remoteAccessCaps.adminCount, remoteAccessCaps.watchCount, remoteAccessCaps.recordCount)(2, 10, 1);
    remotePtzCaps.advancedPtz = false;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType)(0, 2);
    assign(admin.debugLog, admin.setupWithExclusion, admin.setupWithExcludeVersion, admin.partialSetup,
           admin.partialSetupVersion, admin.logSearchFilter)(1, 1, 2, 1, 1, 0);
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.dulvSetupTypeDefault)(5, 5);
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 3, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    add(w.commandTypes, {0});
    assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    remoteArchiveCaps.version = 0;
    assign(textInSearchCaps.version, textInSearchCaps.matchWholeWord, textInSearchCaps.transactionWise)(0, 0, 0);
    // Base events only. The blocks append 1 to 4 for an alarm input, 200006 and 200007 for search,
    // and 500000 and 500001 for audio.
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    eventCaps.type = 0;
}

// Works from the model code and the current capability values, without access to the table rows.
// The code lists below therefore repeat facts of the table and must follow it when a model is
// added or changed.
void Q7ProductInfo_Family320000::adjustCapsAfterLoad() {
    const uint32_t m = modelCodeOf(*this);
    addReissueMethodWhenNone(remoteAdminCaps, 101);
    // ORs in the alarm-output bit and leaves the rest of the mask alone: 0x4D2 becomes 0x5D2,
    // while a mask that already has the bit stays as it is.
    if (oneOf(m, {320002, 320003, 320008}) && deviceCaps.alarmOutCount != 0) remoteAccessCaps.authorities |= 0x100u;
    // A type that is already set wins; only a zero is filled in. The split mirrors
    // applyVideoBlock: 320007 to 320009 are the HD rows and take type 12, the other models take
    // type 13.
    if (entry0(*this).compatibleType == 0) {
        if (oneOf(m, {320007, 320008, 320009})) applyCompatibleType12(0);
        else if ((m >= 320001 && m <= 320026) && !oneOf(m, {320007, 320008, 320009, 320013})) applyCompatibleType13(0);
    }
    // The exclusions cover the PtzNone and PtzList rows, so of the models in the table exactly the
    // PtzFull ones get PTZ type 1, as in applyModelBlocks.
    if (m >= 320001 && m <= 320026 &&
        !oneOf(m, {320005, 320011, 320013, 320014, 320015, 320016, 320017, 320023, 320025}))
        remotePtzCaps.ptzType = 1;
}

namespace {

enum Video : uint8_t { HD, FHD };
// The levels build on each other: PtzList adds the extra PTZ command, PtzFull adds that command
// and PTZ type 1, PtzNone adds neither.
enum Ptz : uint8_t { PtzNone, PtzList, PtzFull };
// The OEM-dependent steps a model takes.
enum OemSteps : uint8_t { None = 0, Nemlo200 = 1, Push520 = 2, Event200 = 4, External200 = 8 };
// Without this overload, joining two steps would give an int, which does not convert back to
// OemSteps in a table row. The casts to uint8_t keep the operator from calling itself. Nemlo200 |
// Event200 | External200 gives 1 + 4 + 8 = 13.
constexpr OemSteps operator|(OemSteps a, OemSteps b) { return static_cast<OemSteps>(uint8_t(a) | uint8_t(b)); }

// One model row: a block of every kind.
struct Blocks {
    // The fields are filled by position from the macro arguments, so their order must match the
    // table columns. Swapping two neighbours of the same type, such as search and audio, would
    // still compile.
    Video video;
    bool search;
    bool audio;
    // Stored as the input count, but the alarm events are added only when it equals 1.
    uint8_t alarmIn;
    uint8_t alarmOut;
    // Independent of search: 320026 has the log without search.
    bool eventLog;
    Ptz ptz;
    // The full mask, not a set of additions. In the table 0x100 goes with an alarm output and
    // 0x3000 with search: 0x4D2 for 320001, 0x5D2 with an output (320002), 0x34D2 with search
    // (320006), 0x35D2 with both (320022).
    uint32_t authorities;
    OemSteps oemSteps;
};

// Sets the largest multi-view size and the compatibility type together. HD adds no resolution
// because the constructor has already listed 1280x720.
void applyVideoBlock(Q7ProductInfo_IpCamera& c, Video video) {
    auto& encoder = c.encodingPerformanceCaps;
    if (video == FHD) {
        add(encoder.resolutionInfo, {{1920, 1080}});
        encoder.multiViewInfo.maxResolution = Resolution(1920, 1080);
        c.applyCompatibleType13(0);
    } else {
        encoder.multiViewInfo.maxResolution = Resolution(1280, 720);
        c.applyCompatibleType12(0);
    }
}

// Writes the search, clip-copy, record-database and failover values as one group, so that a model
// is consistently with or without search.
void applySearchBlock(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, const Blocks& b) {
    auto& search = c.remoteSearchCaps;
    auto& clip = c.remoteClipCopyCaps;
    auto& failover = c.sdRecordingCaps.remoteRecFailoverType;
    // Zeros are written explicitly instead of relying on defaults, and the return keeps the search
    // events from being added.
    if (!b.search) {
        c.remoteAccessableCaps.supportSearch = false;
        c.remoteAccessCaps.searchCount = 0;
        assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
               search.audioPlay, search.virtualChannelMap)(0, 0, 0, 0, 0, 0, 0);
        clipCopyFields(clip)(0, 0, 0, 0, 0, 0, 0, 0, 0);
        // Clears bit 0 and keeps the other bits, whereas the search branch below sets the whole
        // mask to 0.
        clip.includeData &= ~0x1u;
        c.recordDbCaps.type = 0;
        failover = 0;
        return;
    }
    c.remoteAccessableCaps.supportSearch = true;
    c.remoteAccessCaps.searchCount = 1;
    // audioPlay comes last here, unlike in the branch above, so that b.audio lines up with it. The
    // values pair with the members purely by position.
    assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
           search.virtualChannelMap, search.audioPlay)(2, 1, 2, 0, 0, 0, b.audio);
    add(search.events, {100, 104, 105, 205, 206});
    // Of the four alarm events that applyModelBlocks reports, just 1 and 2 are searchable.
    if (b.alarmIn == 1) add(search.events, {1, 2});
    if (b.audio) add(search.events, {500000, 500001});
    clipCopyFields(clip)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    clip.includeData = 0;
    add(c.eventCaps.events, {200006, 200007});
    c.recordDbCaps.type = 2;
    // Descriptor kind 1 with OEM 410 or 411 gives failover type 2; every other search model gets
    // 1.
    failover = Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1 && oneOf(c.oem, {410, 411}) ? 2 : 1;
}

// The flag doubles as a count: true gives one input and one output, false gives zero. The codecs
// and events are only appended, so a model without audio simply never receives them.
void applyAudioBlock(Q7ProductInfo_IpCamera& c, bool audio) {
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(audio, audio);
    // Ten users may take the audio input but one the output: (10, 1) with audio, (0, 0) without.
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(audio ? 10 : 0, audio);
    c.remoteWatchCaps.audioSync = audio;
    c.remoteAudioCaps.type = audio ? 4 : 0;
    if (audio) addAudioCodecs(c.audioCodecInfo, {4, 5, 14});
    if (audio) add(c.eventCaps.events, {500000, 500001});
}

// Applies one row to an object whose family constructor has already run. Lists grow, while counts,
// flags and the authority mask are replaced.
void applyModelBlocks(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, const Blocks& b) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    applyVideoBlock(c, b.video);
    applySearchBlock(c, descriptor, b);
    applyAudioBlock(c, b.audio);
    assign(c.deviceCaps.alarmInCount, c.deviceCaps.alarmOutCount)(b.alarmIn, b.alarmOut);
    if (b.alarmIn == 1) add(c.eventCaps.events, {1, 2, 3, 4});
    c.remoteAdminCaps.eventLog = b.eventLog;
    // PtzFull passes this test too, so it receives the command here and its type on the next step.
    if (b.ptz != PtzNone) append(c.remotePtzCaps.extraPtzCommands, {0});
    if (b.ptz == PtzFull) c.remotePtzCaps.ptzType = 1;
    c.remoteAccessCaps.authorities = b.authorities;
    // A step takes effect only if the row has its bit and the OEM matches. 320006 has Nemlo200 |
    // Push520 = 3: OEM 200 gets Nemlo, OEM 520 gets push, and any other OEM gets neither.
    if ((b.oemSteps & Nemlo200) && c.oem == 200) c.remoteAccessableCaps.supportNemlo = 1;
    if ((b.oemSteps & Push520) && c.oem == 520) c.remoteAccessableCaps.supportPush = 1;
    if ((b.oemSteps & Event200) && c.oem == 200) add(c.eventCaps.events, {300011});
    if ((b.oemSteps & External200) && c.oem == 200) add(c.eventCaps.externalInfoSupportType, {1});
}

// Names for the two bool columns, so that a table row can be read without counting positions.
constexpr bool Search = true, NoSearch = false, Audio = true, NoAudio = false;

}  // namespace
}  // namespace Morv

// ---- Models ----

#define Q7_MODEL_320000(Name, Code, ...)                                                      \
    Q7_CAMERA_MODEL(Name, Code, Q7ProductInfo_Family320000) {                                \
        applyModelBlocks(*this, descriptor, {__VA_ARGS__});                                   \
    }
//                                                        video search    audio    alarm  log ptz      authorities OEM steps
Q7_MODEL_320000(Q7ProductInfo_Model320001, 320001, FHD, NoSearch, Audio,   0, 0, 0, PtzFull, 0x4D2,  None)
Q7_MODEL_320000(Q7ProductInfo_Model320002, 320002, FHD, NoSearch, Audio,   1, 1, 0, PtzFull, 0x5D2,  None)
Q7_MODEL_320000(Q7ProductInfo_Model320003, 320003, FHD, NoSearch, NoAudio, 0, 1, 0, PtzFull, 0x5D2,  Nemlo200 | External200)
Q7_MODEL_320000(Q7ProductInfo_Model320004, 320004, FHD, NoSearch, NoAudio, 0, 0, 0, PtzFull, 0x4D2,  Nemlo200 | Event200 | External200)
Q7_MODEL_320000(Q7ProductInfo_Model320005, 320005, FHD, Search,   NoAudio, 0, 0, 1, PtzList, 0x34D2, None)
Q7_MODEL_320000(Q7ProductInfo_Model320006, 320006, FHD, Search,   NoAudio, 0, 0, 1, PtzFull, 0x34D2, Nemlo200 | Push520)
Q7_MODEL_320000(Q7ProductInfo_Model320007, 320007, HD,  NoSearch, Audio,   0, 0, 0, PtzFull, 0x4D2,  None)
Q7_MODEL_320000(Q7ProductInfo_Model320008, 320008, HD,  NoSearch, NoAudio, 0, 1, 0, PtzFull, 0x5D2,  Nemlo200 | Event200)
Q7_MODEL_320000(Q7ProductInfo_Model320009, 320009, HD,  NoSearch, NoAudio, 0, 0, 0, PtzFull, 0x4D2,  Nemlo200 | Event200)
Q7_MODEL_320000(Q7ProductInfo_Model320010, 320010, FHD, Search,   NoAudio, 0, 0, 1, PtzFull, 0x34D2, None)
Q7_MODEL_320000(Q7ProductInfo_Model320011, 320011, FHD, Search,   NoAudio, 0, 0, 1, PtzList, 0x3452, None)
Q7_MODEL_320000(Q7ProductInfo_Model320012, 320012, FHD, NoSearch, NoAudio, 0, 0, 0, PtzFull, 0x4D2,  Nemlo200 | Event200 | External200)
Q7_MODEL_320000(Q7ProductInfo_Model320014, 320014, FHD, NoSearch, Audio,   1, 1, 0, PtzNone, 0x552,  None)
Q7_MODEL_320000(Q7ProductInfo_Model320015, 320015, FHD, NoSearch, NoAudio, 0, 1, 0, PtzNone, 0x552,  Nemlo200)
Q7_MODEL_320000(Q7ProductInfo_Model320016, 320016, FHD, NoSearch, NoAudio, 0, 0, 0, PtzNone, 0x452,  Nemlo200)
Q7_MODEL_320000(Q7ProductInfo_Model320017, 320017, FHD, Search,   NoAudio, 0, 0, 1, PtzNone, 0x3452, Nemlo200)
Q7_MODEL_320000(Q7ProductInfo_Model320018, 320018, FHD, NoSearch, Audio,   1, 1, 0, PtzFull, 0x5D2,  None)
Q7_MODEL_320000(Q7ProductInfo_Model320019, 320019, FHD, NoSearch, NoAudio, 0, 1, 0, PtzFull, 0x5D2,  Nemlo200 | Event200 | External200)
Q7_MODEL_320000(Q7ProductInfo_Model320020, 320020, FHD, Search,   NoAudio, 0, 0, 1, PtzFull, 0x34D2, Nemlo200 | Push520)
Q7_MODEL_320000(Q7ProductInfo_Model320021, 320021, FHD, Search,   NoAudio, 0, 0, 1, PtzFull, 0x34D2, Nemlo200)
Q7_MODEL_320000(Q7ProductInfo_Model320022, 320022, FHD, Search,   NoAudio, 0, 1, 1, PtzFull, 0x35D2, Nemlo200)
Q7_MODEL_320000(Q7ProductInfo_Model320023, 320023, FHD, Search,   Audio,   1, 1, 1, PtzNone, 0x3552, Nemlo200)
Q7_MODEL_320000(Q7ProductInfo_Model320024, 320024, FHD, NoSearch, NoAudio, 0, 0, 0, PtzFull, 0x4D2,  Nemlo200 | Event200)
Q7_MODEL_320000(Q7ProductInfo_Model320025, 320025, FHD, NoSearch, Audio,   1, 1, 0, PtzNone, 0x552,  None)
Q7_MODEL_320000(Q7ProductInfo_Model320026, 320026, FHD, NoSearch, NoAudio, 0, 0, 1, PtzFull, 0x4D2,  None)
#undef Q7_MODEL_320000

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// The array size follows from the number of rows. The codes ascend, and 320013 has no entry.
constexpr std::array family320000Cameras = {
    camera<Q7ProductInfo_Model320001>(320001, 1),
    camera<Q7ProductInfo_Model320002>(320002, 1),
    camera<Q7ProductInfo_Model320003>(320003, 1),
    camera<Q7ProductInfo_Model320004>(320004, 1),
    camera<Q7ProductInfo_Model320005>(320005, 1),
    camera<Q7ProductInfo_Model320006>(320006, 1),
    camera<Q7ProductInfo_Model320007>(320007, 1),
    camera<Q7ProductInfo_Model320008>(320008, 1),
    camera<Q7ProductInfo_Model320009>(320009, 1),
    camera<Q7ProductInfo_Model320010>(320010, 1),
    camera<Q7ProductInfo_Model320011>(320011, 0),
    camera<Q7ProductInfo_Model320012>(320012, 1),
    camera<Q7ProductInfo_Model320014>(320014, 1),
    camera<Q7ProductInfo_Model320015>(320015, 1),
    camera<Q7ProductInfo_Model320016>(320016, 1),
    camera<Q7ProductInfo_Model320017>(320017, 1),
    camera<Q7ProductInfo_Model320018>(320018, 1),
    camera<Q7ProductInfo_Model320019>(320019, 1),
    camera<Q7ProductInfo_Model320020>(320020, 1),
    camera<Q7ProductInfo_Model320021>(320021, 1),
    camera<Q7ProductInfo_Model320022>(320022, 1),
    camera<Q7ProductInfo_Model320023>(320023, 1),
    camera<Q7ProductInfo_Model320024>(320024, 1),
    camera<Q7ProductInfo_Model320025>(320025, 0),
    camera<Q7ProductInfo_Model320026>(320026, 1),
};
// A row that is out of order or repeats a code stops the build here.
static_assert(sortedAndUnique(family320000Cameras));

}  // namespace

// The span points into the constant array above, which lives as long as the program, so callers
// may keep it.
std::span<const Entry> family320000Entries() { return family320000Cameras; }

}  // namespace Morv::catalogue
