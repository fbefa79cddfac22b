// IP-camera family 600000 and its 31 models 600001 to 600032 (there is no 600011). Each model
// is a row: a resolution column, a compatibility type, the blocks S (search, with one of three
// search-event lists), N (no audio), L (no alarm input), A (address types), U (audio service)
// and P (no PTZ command), the resulting alarm counts and authorities, and a few extra values.
#include "Q7ProductInfo/catalogue/cameras/Family600000.h"

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"

namespace Morv {

using namespace catalogue;

// Describes a camera family as one full default plus a table of differences. The constructor sets
// up a camera with audio, alarm contacts and PTZ command but no search; each model then hands its
// table row to applyModelRow, which switches search on and takes audio, alarm input or the PTZ
// command away. Since blocks edit what the constructor left, a changed default reaches each model
// whose row does not override it. adjustCapsAfterLoad makes two corrections on a loaded record,
// and the factory table lists the models.
Q7ProductInfo_Family600000::Q7ProductInfo_Family600000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 600000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    const bool oem480 = oem == 480;
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {704, 480}, {1280, 720}, {1920, 1080}});
    // Rows with sizes Fp or F5 add 640x360 for any descriptor; for the plain column F this line is
    // what brings it in.
    if (descriptorKind(descriptor) == 1) add(encoder.resolutionInfo, {{640, 360}});
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    if (oem480) add(encoder.resolutionInfo, {{2304, 1296}, {2592, 1520}});
    // Has to follow the general setMultiView call above, whose type 1 and sizes it replaces with
    // zeros for OEM 480.
    if (oem480) setMultiView(encoder, 0, {0, 0}, {0, 0});

    setAccessRows(remoteAccessableCaps);
    // Set after setAccessRows so that the family starts without search; block S turns it on again,
    // together with the search count and event log that are also off here.
    remoteAccessableCaps.supportSearch = false;
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    assign(deviceCaps.cameraCount, deviceCaps.audioInCount, deviceCaps.audioOutCount)(1, 1, 1);
    assign(deviceCaps.alarmInCount, deviceCaps.alarmOutCount, deviceCaps.textInCount)(1, 1, 0);
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount)(2, 8, 0, 1);
    // A starting value only: applyModelRow writes the row's authorities over it for each model.
    assign(users.audioInCount, users.audioOutCount, users.authorities)(10, 1, 0x5D2);
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 4;
    applyCameraAdminRows(remoteAdminCaps);
    // Follows applyCameraAdminRows so that the false stands; block S sets it to true.
    remoteAdminCaps.eventLog = false;
    remoteAdminCaps.dulvSetupTypeDefault = 8;
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 1, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    assign(w.bandwidthTestType, w.supportPivotQ7Setup)(1, 1);
    auto& record = remoteRecordCaps;
    assign(record.timeSync, record.retransfer, record.adaptiveRecording, record.remoteRecordVersion)(1, 1, 0, 3);
    assign(remoteArchiveCaps.version, recordDbCaps.type, eventCaps.type)(0, 0, 1);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    addAudioCodecs(audioCodecInfo, {5, 6, 14});
    // Block P empties this list again.
    append(remotePtzCaps.extraPtzCommands, {0});
    add(remoteAdminCaps.deviceControlTypes, {1});
    add(w.commandTypes, {0});
    add(record.supportTypes, {0, 1, 2, 3, 7});
    // Blocks edit this list later: L takes out 1 to 4, N takes out 500000 and 500001, and S adds
    // 200006 and 200007.
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 300000, 500000, 500001});

    // Last: OEMs 480 and 580 have the audio and DDNS services but neither Namvo nor Nemlo.
    if (oneOf(oem, {480, 580}))
        assign(remoteAccessableCaps.supportAudio, remoteAccessableCaps.supportNamvo, remoteAccessableCaps.supportDdns,
               remoteAccessableCaps.supportNemlo)(1, 0, 1, 0);
}

void Q7ProductInfo_Family600000::adjustCapsAfterLoad() {
    // For OEM 510 a loaded 0 becomes 1; any other loaded value is kept.
    if (oem == 510 && remoteAccessableCaps.supportNemlo == 0) remoteAccessableCaps.supportNemlo = 1;
    auto& entry = entry0(*this);
    // Type 31 is what the rows of 600023 and 600024 set; records of other types keep 33 if they
    // list it.
    if (entry.compatibleType == 31) entry.compatibleTo.erase(33);
}

namespace {

// Resolution columns: the family's list (F), with 640x360 (Fp), with the 5-megapixel sizes
// too (F5), or a list of the model's own.
enum Sizes : uint8_t { F, Fp, F5, O20, O23, O24 };
// One bit for each block, so that a row can hold any combination and applyModelRow can test each
// with &. A new block needs the next free bit, 64, which still fits uint8_t.
enum Block : uint8_t { S = 1, N = 2, L = 4, A = 8, U = 16, P = 32 };
// The built-in | would give an int, which does not convert back to Block in a row's braces. Here S
// | N | L | A is 1 + 2 + 4 + 8 = 15, still of type Block.
constexpr Block operator|(Block a, Block b) { return static_cast<Block>(uint8_t(a) | uint8_t(b)); }
// Named because a plain 0 does not convert to the enum in a row.
constexpr Block NoBlock = static_cast<Block>(0);
// Block S's search-event list.
enum Events : uint8_t { E9, E7, E5 };
// The extra values of the last column.
enum Also : uint8_t { None, SdFailover, AdvancedPtz, Mat2, Mat1, Mat2Reissue };

// Filled from the macro's arguments by position, so the members have to stay in the order of the
// table's columns. Sizes, compatibility type, authorities and the extra value count in each row;
// the events are read only with block S and the alarm counts only with block L.
struct Row {
    Sizes sizes;
    uint8_t compatibleType;  // 0: no call
    Block blocks;
    Events events;
    // Without block L the family's counts of 1 and 1 stay, which is what those rows show in the
    // table.
    uint8_t alarmIn;
    uint8_t alarmOut;
    uint32_t authorities;
    Also also;
};

// Works in two ways: Fp and F5 add to the list the constructor built, whereas O20, O23 and O24
// throw it away and set their own, with both multi-view limits to match. F changes nothing.
void applySizes(Q7ProductInfo_IpCamera& c, Sizes sizes) {
    auto& encoder = c.encodingPerformanceCaps;
    auto& view = encoder.multiViewInfo;
    switch (sizes) {
    case F: break;
    case Fp: add(encoder.resolutionInfo, {{640, 360}}); break;
    case F5:
        add(encoder.resolutionInfo, {{640, 360}, {2304, 1296}, {2592, 1520}});
        // Only the largest size changes; the smallest stays as the constructor left it.
        view.maxResolution = Resolution(2304, 1296);
        break;
    case O20:
        // replace also drops sizes the constructor added for a kind 1 descriptor or OEM 480.
        replace(encoder.resolutionInfo, {{320, 240}, {640, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
        assign(view.minResolution, view.maxResolution)(Resolution(320, 240), Resolution(1920, 1080));
        break;
    case O23:
        replace(encoder.resolutionInfo, {{320, 240}, {640, 480}, {1280, 960}});
        assign(view.minResolution, view.maxResolution)(Resolution(320, 240), Resolution(1280, 960));
        break;
    case O24:
        replace(encoder.resolutionInfo, {{384, 288}, {768, 576}});
        assign(view.minResolution, view.maxResolution)(Resolution(384, 288), Resolution(768, 576));
        break;
    }
}

// Block S: search and recording. Its authority bits 0x3000 are in the row's authorities.
void applySearchBlock(Q7ProductInfo_IpCamera& c, Events events) {
    c.remoteAccessableCaps.supportSearch = true;
    c.remoteAccessCaps.searchCount = 1;
    c.remoteAdminCaps.eventLog = true;
    // The last field is 0 for E5, the list without 500000 and 500001, and 1 for the other two.
    searchFields(c.remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, events == E5 ? 0 : 1);
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    c.recordDbCaps.type = 3;
    add(c.eventCaps.events, {200006, 200007});
    auto& searchEvents = c.remoteSearchCaps.events;
    switch (events) {
    // E9 is the full list; E7 leaves out 1 and 2, and E5 leaves out 500000 and 500001 as well. The
    // choice has to suit the row's other blocks: the rows with S and L use E7, or E5 when N is
    // there too.
    case E9: add(searchEvents, {1, 2, 100, 104, 105, 205, 206, 500000, 500001}); break;
    case E7: add(searchEvents, {100, 104, 105, 205, 206, 500000, 500001}); break;
    case E5: add(searchEvents, {100, 104, 105, 205, 206}); break;
    }
}

// Block N: no audio channels; the codec set and the audio service stay.
void applyNoAudioBlock(Q7ProductInfo_IpCamera& c) {
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(0, 0);
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount, c.remoteWatchCaps.audioSync)(0, 0, 0);
    auto& audio = c.remoteAudioCaps;
    assign(audio.type, audio.audioListType, audio.extraChannelType)(0, 0, 0);
    // Touches the event list only, not the search events. A row with both S and N therefore has to
    // choose E5, as 600018 and 600019 do.
    remove(c.eventCaps.events, {500000, 500001});
}

// Holds values that fit no block. A row can name just one, which is why the pair of Mat2Reissue,
// version 2 and reissue method 103, has a case of its own.
void applyAlso(Q7ProductInfo_IpCamera& c, Also also) {
    switch (also) {
    case None: break;
    case SdFailover:
        add(c.eventCaps.events, {400000, 400001, 1000020, 1000021});
        c.sdRecordingCaps.remoteRecFailoverType = 2;
        add(c.sdRecordingCaps.remoteRecFailoverProtocols, {1});
        break;
    // The constructor set this to false; 600023 and 600024 are the rows that turn it on.
    case AdvancedPtz: c.remotePtzCaps.advancedPtz = true; break;
    case Mat2: c.remoteWatchCaps.matVersion = 2; break;
    case Mat1: c.remoteWatchCaps.matVersion = 1; break;
    case Mat2Reissue:
        c.remoteWatchCaps.matVersion = 2;
        add(c.remoteAdminCaps.passwordReissueMethods, {103});
        break;
    }
}

// Runs in the model's body, after the family constructor. Traced for 600018 (F5, 35, S | N | L |
// A, E5, 0, 0, 0x34D2): three sizes are added, entry 0 gets type 35, search is switched on with
// five search events, the audio counts go to 0 and 500000 and 500001 leave the event list, both
// alarm counts become 0 and events 1 to 4 go, the address types 0 and 1 are added, and the
// authorities become 0x34D2.
void applyModelRow(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, const Row& row) {
    copyAutoIris(c, descriptor);
    applySizes(c, row.sizes);
    // The rows of 600003 to 600006 have 0 and so get no compatibility type from this step.
    if (row.compatibleType != 0) c.applyCompatibleType(0, row.compatibleType);
    if (row.blocks & S) applySearchBlock(c, row.events);
    if (row.blocks & N) applyNoAudioBlock(c);
    if (row.blocks & L) {
        // The output count is the row's own, since losing the input does not mean losing the
        // output: 600012 has 0 inputs and 1 output.
        assign(c.deviceCaps.alarmInCount, c.deviceCaps.alarmOutCount)(row.alarmIn, row.alarmOut);
        remove(c.eventCaps.events, {1, 2, 3, 4});
    }
    if (row.blocks & A) add(c.remoteAdminCaps.addressConfigurationTypes, {0, 1});
    if (row.blocks & U) c.remoteAccessableCaps.supportAudio = 1;
    if (row.blocks & P) c.remotePtzCaps.extraPtzCommands.clear();
    // Replaces the whole mask, so switching a block in a row does not adjust it. In the table the
    // bits 0x3000 go with block S, and 0x100 is missing from the rows with L; a new row should
    // keep to that.
    c.remoteAccessCaps.authorities = row.authorities;
    applyAlso(c, row.also);
}

}  // namespace
}  // namespace Morv

// ---- Models ----

#define Q7_MODEL_600000(Name, Code, ...)                       \
    Q7_CAMERA_MODEL(Name, Code, Q7ProductInfo_Family600000) { \
        applyModelRow(*this, descriptor, {__VA_ARGS__});       \
    }
//                                                      sizes compat blocks                  search AI AO auth    also
Q7_MODEL_600000(Q7ProductInfo_Model600001, 600001, F,   32, S,                     E9, 1, 1, 0x35D2, None)
Q7_MODEL_600000(Q7ProductInfo_Model600002, 600002, F,   32, NoBlock,               E9, 1, 1, 0x5D2,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600003, 600003, F,   0,  NoBlock,               E9, 1, 1, 0x5D2,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600004, 600004, F,   0,  NoBlock,               E9, 1, 1, 0x5D2,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600005, 600005, F,   0,  S,                     E9, 1, 1, 0x35D2, None)
Q7_MODEL_600000(Q7ProductInfo_Model600006, 600006, F,   0,  S,                     E9, 1, 1, 0x35D2, None)
Q7_MODEL_600000(Q7ProductInfo_Model600007, 600007, F5,  35, S | A | U,             E9, 1, 1, 0x35D2, None)
Q7_MODEL_600000(Q7ProductInfo_Model600008, 600008, F5,  35, N | L | A,             E9, 0, 0, 0x4D2,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600009, 600009, F5,  35, N | L | A,             E9, 0, 0, 0x452,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600010, 600010, Fp,  32, S | A | U,             E9, 1, 1, 0x35D2, None)
Q7_MODEL_600000(Q7ProductInfo_Model600012, 600012, Fp,  32, N | L | A,             E9, 0, 1, 0x452,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600013, 600013, Fp,  32, S | L | A,             E7, 0, 0, 0x3452, SdFailover)
Q7_MODEL_600000(Q7ProductInfo_Model600014, 600014, Fp,  32, S | L | A,             E7, 0, 0, 0x3452, SdFailover)
Q7_MODEL_600000(Q7ProductInfo_Model600015, 600015, Fp,  32, A | U,                 E9, 1, 1, 0x5D2,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600016, 600016, F5,  35, A | U,                 E9, 1, 1, 0x5D2,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600017, 600017, F5,  35, N | L | A,             E9, 0, 0, 0x452,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600018, 600018, F5,  35, S | N | L | A,         E5, 0, 0, 0x34D2, None)
Q7_MODEL_600000(Q7ProductInfo_Model600019, 600019, F5,  35, S | N | L | A,         E5, 0, 0, 0x3452, None)
Q7_MODEL_600000(Q7ProductInfo_Model600020, 600020, O20, 32, A | U | P,             E9, 1, 1, 0x552,  None)
Q7_MODEL_600000(Q7ProductInfo_Model600021, 600021, Fp,  32, S | A | U | P,         E9, 1, 1, 0x3552, None)
Q7_MODEL_600000(Q7ProductInfo_Model600022, 600022, Fp,  32, S | A | U | P,         E9, 1, 1, 0x3552, None)
Q7_MODEL_600000(Q7ProductInfo_Model600023, 600023, O23, 31, S | A | U | P,         E9, 1, 1, 0x35D2, AdvancedPtz)
Q7_MODEL_600000(Q7ProductInfo_Model600024, 600024, O24, 31, S | A | U | P,         E9, 1, 1, 0x35D2, AdvancedPtz)
Q7_MODEL_600000(Q7ProductInfo_Model600025, 600025, Fp,  32, N | L | A | P,         E9, 0, 1, 0x452,  Mat2)
Q7_MODEL_600000(Q7ProductInfo_Model600026, 600026, Fp,  32, N | L | A | P,         E9, 0, 1, 0x452,  Mat2)
Q7_MODEL_600000(Q7ProductInfo_Model600027, 600027, Fp,  32, N | L | A | P,         E9, 0, 1, 0x452,  Mat1)
Q7_MODEL_600000(Q7ProductInfo_Model600028, 600028, Fp,  32, N | L | A | P,         E9, 0, 1, 0x452,  Mat1)
Q7_MODEL_600000(Q7ProductInfo_Model600029, 600029, Fp,  32, N | L | A,             E9, 0, 1, 0x4D2,  Mat2Reissue)
Q7_MODEL_600000(Q7ProductInfo_Model600030, 600030, Fp,  32, N | L | A,             E9, 0, 1, 0x4D2,  Mat2Reissue)
Q7_MODEL_600000(Q7ProductInfo_Model600031, 600031, Fp,  32, N | L | A,             E9, 0, 1, 0x4D2,  Mat2Reissue)
Q7_MODEL_600000(Q7ProductInfo_Model600032, 600032, Fp,  32, N | L | A | P,         E9, 0, 1, 0x452,  Mat2Reissue)
#undef Q7_MODEL_600000

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// A model needs an entry here as well as its row in the table above; the code is written in both
// and has to agree.
constexpr std::array family600000Cameras = {
    camera<Q7ProductInfo_Model600001>(600001, 0), camera<Q7ProductInfo_Model600002>(600002, 0),
    camera<Q7ProductInfo_Model600003>(600003, 0), camera<Q7ProductInfo_Model600004>(600004, 0),
    camera<Q7ProductInfo_Model600005>(600005, 0), camera<Q7ProductInfo_Model600006>(600006, 0),
    camera<Q7ProductInfo_Model600007>(600007, 0), camera<Q7ProductInfo_Model600008>(600008, 0),
    camera<Q7ProductInfo_Model600009>(600009, 0), camera<Q7ProductInfo_Model600010>(600010, 0),
    camera<Q7ProductInfo_Model600012>(600012, 0), camera<Q7ProductInfo_Model600013>(600013, 0),
    camera<Q7ProductInfo_Model600014>(600014, 0), camera<Q7ProductInfo_Model600015>(600015, 0),
    camera<Q7ProductInfo_Model600016>(600016, 0), camera<Q7ProductInfo_Model600017>(600017, 0),
    camera<Q7ProductInfo_Model600018>(600018, 0), camera<Q7ProductInfo_Model600019>(600019, 0),
    camera<Q7ProductInfo_Model600020>(600020, 0), camera<Q7ProductInfo_Model600021>(600021, 0),
    camera<Q7ProductInfo_Model600022>(600022, 0), camera<Q7ProductInfo_Model600023>(600023, 0),
    camera<Q7ProductInfo_Model600024>(600024, 0), camera<Q7ProductInfo_Model600025>(600025, 0),
    camera<Q7ProductInfo_Model600026>(600026, 0), camera<Q7ProductInfo_Model600027>(600027, 0),
    camera<Q7ProductInfo_Model600028>(600028, 0), camera<Q7ProductInfo_Model600029>(600029, 0),
    camera<Q7ProductInfo_Model600030>(600030, 0), camera<Q7ProductInfo_Model600031>(600031, 0),
    camera<Q7ProductInfo_Model600032>(600032, 0),
};
// Checks order and repeats at build time; a gap such as the one at 600011 is allowed.
static_assert(sortedAndUnique(family600000Cameras));

}  // namespace

// Views the static table above, so the span can be kept without copying.
std::span<const Entry> family600000Entries() { return family600000Cameras; }

}  // namespace Morv::catalogue
