// IP-camera family 180000 and its models 180001 to 180020, each a row of blocks: recording and
// search (R, or live only L), no audio (A), a PTZ command (P), and a resolution set whose
// largest size gives the compatibility type.
#include "Q7ProductInfo/catalogue/cameras/Family180000.h"

namespace Morv {

using namespace catalogue;

Q7ProductInfo_Family180000::Q7ProductInfo_Family180000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 180000, oem, firmwareType, name, descriptor) {
    // adjustCapsAfterLoad finds the model by the last code of the line, so a code pushed after
    // this one would hide the model from its lists.
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    applyThreeStreamCameraRows(*this);
    // Written after the shared three-stream rows so that these zeros stand. applyModelRow sets
    // supportNemlo back to 1 for some models under OEM 200.
    assign(remoteAccessableCaps.supportPush, remoteAccessableCaps.supportNemlo)(0, 0);
    const bool installer = descriptorKind(descriptor) == 1;
    // The conditional covers the whole || expression: OEM 200 gives 0 for any kind, OEM 520 gives
    // 0 for kind 1 and 1 for other kinds, and the remaining OEMs give 1.
    remoteWatchCaps.supportPivotQ7Setup = oem == 200 || (oem == 520 && installer) ? 0 : 1;
    applyAudioChannelRows(*this);
    remoteAdminCaps.uPnPCheckVersion = 1;
    // Starting value for the recording models; applyRecordBlock puts it back to 0 for the
    // live-only ones.
    recordDbCaps.type = 2;
    setFailoverOfInstallerOems(*this, descriptor);
    addAudioCodecs(audioCodecInfo, {4, 5, 14});
    add(remoteAdminCaps.remoteResetTypes, {8});
    // Models with block A take both codes out again in applyNoAudioBlock.
    add(eventCaps.events, {500000, 500001});
}

void Q7ProductInfo_Family180000::adjustCapsAfterLoad() {
    const uint32_t m = modelCodeOf(*this);
    addReissueMethodWhenNone(remoteAdminCaps, 101);
    // Both models have one alarm output in their table row and bit 0x100 in their authorities. A
    // record read with an output but without the bit gets it here, and the other bits stay as
    // read.
    if (oneOf(m, {180019, 180020}) && deviceCaps.alarmOutCount != 0) remoteAccessCaps.authorities |= 0x100u;
    // These are the models that have block P but 0 in the PTZ column, so a record read with the
    // flag set is brought back to its row.
    if (oneOf(m, {180011, 180012, 180019, 180020}) && remotePtzCaps.advancedPtz) remotePtzCaps.advancedPtz = false;
    // A stored compatibility type wins; only 0 goes on to be derived from the model code.
    if (entry0(*this).compatibleType != 0) return;
    // The lists restate the sizes column of the model table: S2 gives type 11, S3 and S3w give 12,
    // S4 and S4w give 13. A new model, or one whose sizes change, has to be entered here as well,
    // because a code in no list gets no type.
    if (oneOf(m, {180009, 180010})) applyCompatibleType11(0);
    else if (oneOf(m, {180001, 180003, 180005, 180007, 180011, 180013, 180015, 180016})) applyCompatibleType12(0);
    else if (oneOf(m, {180002, 180004, 180006, 180008, 180012, 180014, 180017, 180018, 180019, 180020}))
        applyCompatibleType13(0);
}

namespace {

// The resolution sets; "w" adds 640x360.
enum Sizes : uint8_t { S2, S3, S3w, S4, S4w };
// The blocks a model applies.
enum Block : uint8_t { R = 1, L = 2, A = 4, P = 8, Reduced = 16 };
// The built-in | on these enumerators yields an int, which does not convert back to Block when a
// Row is brace-initialised. This overload keeps the type: R | Reduced | A | P is 1 + 16 + 4 + 8 =
// 29.
constexpr Block operator|(Block a, Block b) { return static_cast<Block>(uint8_t(a) | uint8_t(b)); }
// What a model adds for OEM 200.
enum Oem200 : uint8_t { None = 0, Nemlo = 1, NemloExternal = 2 };

// Filled by position from the arguments of Q7_MODEL_180000, so the field order here must match the
// columns of the model table. The authorities go with the other columns: rows with R carry 0x3000
// and rows with an alarm output carry 0x100, as in 0x35D2 = 0x3000 + 0x5D2.
struct Row {
    Sizes sizes;
    Block blocks;
    uint8_t alarmIn;
    uint8_t alarmOut;
    bool advancedPtz;
    uint32_t authorities;
    // Has an effect only when the camera's OEM is 200; NemloExternal includes what Nemlo does.
    Oem200 oem200;
};

// Builds the set in steps, each size adding to the smaller ones: S3w ends with 352x240, 704x480,
// 640x360 and 1280x720. The switch has no default, so a new Sizes value needs its own case to get
// a multi-view range and a compatibility type.
void applySizes(Q7ProductInfo_IpCamera& c, Sizes sizes) {
    auto& encoder = c.encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {704, 480}});
    if (sizes == S3w || sizes == S4w) add(encoder.resolutionInfo, {{640, 360}});
    if (sizes != S2) add(encoder.resolutionInfo, {{1280, 720}});
    if (sizes == S4 || sizes == S4w) add(encoder.resolutionInfo, {{1920, 1080}});
    switch (sizes) {
    case S2:
        // Two sizes only and no multi-view, hence type 0 with an empty range.
        setMultiView(encoder, 0, {0, 0}, {0, 0});
        c.applyCompatibleType11(0);
        break;
    case S3:
    case S3w:
        setMultiView(encoder, 1, {352, 240}, {1280, 720});
        c.applyCompatibleType12(0);
        break;
    case S4:
    case S4w:
        setMultiView(encoder, 1, {352, 240}, {1920, 1080});
        c.applyCompatibleType13(0);
        break;
    }
}

// Block R (recording and search; Reduced: model 180020's shorter event lists and archive 0), or
// block L (live only: the same fields at 0 but the search tick type, and no recording).
void applyRecordBlock(Q7ProductInfo_IpCamera& c, Block blocks) {
    // Only bit R is tested, so a row without it is treated as live only. The number doubles as a
    // factor below: 2 * on gives version 2 for a recording model and 0 for a live one.
    const int on = (blocks & R) ? 1 : 0;
    const bool reduced = blocks & Reduced;
    c.remoteAccessableCaps.supportSearch = on;
    c.remoteAccessCaps.searchCount = on;
    c.remoteAdminCaps.eventLog = on;
    auto& s = c.remoteSearchCaps;
    assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.externalFandor, s.audioPlay)(2 * on, 1, 2 * on,
                                                                                                  0, 0, on);
    clipCopyFields(c.remoteClipCopyCaps)(2 * on, on, on, on, 0, 0, on, 0, 0);
    c.remoteArchiveCaps.version = on && !reduced ? 1 : 0;
    if (!on) {
        // Takes back the type 2 that the family constructor set. The return then skips the event
        // lists, which belong to recording models.
        c.recordDbCaps.type = 0;
        c.sdRecordingCaps.remoteRecFailoverType = 0;
        return;
    }
    // applyNoAudioBlock removes 500000 and 500001 from eventCaps only, not from this search list;
    // the reduced list, used with block A, does not contain them.
    if (reduced) add(s.events, {100, 104, 105, 205, 206});
    else add(s.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    if (!reduced) add(c.eventCaps.events, {1, 2, 3, 4});
    add(c.eventCaps.events, {200006, 200007});
}

// Block A: no audio.
void applyNoAudioBlock(Q7ProductInfo_IpCamera& c) {
    // Undoes what the family constructor put in for audio, such as codecs 4, 5 and 14, so it has
    // to run after it.
    c.audioCodecInfo.codecs.clear();
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(0, 0);
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(0, 0);
    assign(c.remoteAudioCaps.type, c.remoteWatchCaps.audioSync)(0, 0);
    remove(c.eventCaps.events, {500000, 500001});
    if (c.oem == 200) add(c.eventCaps.events, {300011});
}

// Runs in the model's constructor body, when the family constructor has finished, so each value
// assigned here replaces the family's. applyNoAudioBlock comes after applyRecordBlock so that its
// removals act on the completed event list.
void applyModelRow(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, const Row& row) {
    copyAutoIris(c, descriptor);
    // Clears bit 0 and leaves the other bits as the family set them.
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    applySizes(c, row.sizes);
    applyRecordBlock(c, row.blocks);
    if (row.blocks & A) applyNoAudioBlock(c);
    if (row.blocks & P) append(c.remotePtzCaps.extraPtzCommands, {0});
    if (row.blocks & P) add(c.remoteWatchCaps.commandTypes, {2});
    assign(c.deviceCaps.alarmInCount, c.deviceCaps.alarmOutCount)(row.alarmIn, row.alarmOut);
    c.remotePtzCaps.advancedPtz = row.advancedPtz;
    // Assigned outright, not merged, so the table value must hold every authority bit the model
    // needs.
    c.remoteAccessCaps.authorities = row.authorities;
    if (row.oem200 != None && c.oem == 200) c.remoteAccessableCaps.supportNemlo = 1;
    if (row.oem200 == NemloExternal && c.oem == 200) add(c.eventCaps.externalInfoSupportType, {1});
}

}  // namespace
}  // namespace Morv

// ---- Models ----

#define Q7_MODEL_180000(Name, Code, ...)                            \
    Q7_CAMERA_MODEL(Name, Code, Q7ProductInfo_Family180000) {      \
        applyModelRow(*this, descriptor, {__VA_ARGS__});            \
    }
//                                                      sizes blocks              AI AO PTZ  auth    OEM 200
Q7_MODEL_180000(Q7ProductInfo_Model180001, 180001, S3,  R | P,              1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180002, 180002, S4,  R | P,              1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180003, 180003, S3w, L,                  0, 0, 0, 0x452,  None)
Q7_MODEL_180000(Q7ProductInfo_Model180004, 180004, S4w, L,                  0, 0, 0, 0x452,  None)
Q7_MODEL_180000(Q7ProductInfo_Model180005, 180005, S3,  R,                  1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180006, 180006, S4,  R,                  1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180007, 180007, S3,  R,                  1, 1, 0, 0x3552, None)
Q7_MODEL_180000(Q7ProductInfo_Model180008, 180008, S4,  R,                  1, 1, 0, 0x3552, None)
Q7_MODEL_180000(Q7ProductInfo_Model180009, 180009, S2,  R,                  1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180010, 180010, S2,  R,                  1, 1, 0, 0x3552, None)
Q7_MODEL_180000(Q7ProductInfo_Model180011, 180011, S3,  R | P,              1, 1, 0, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180012, 180012, S4,  R | P,              1, 1, 0, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180013, 180013, S3w, R | P,              1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180014, 180014, S4w, R | P,              1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180015, 180015, S3,  L | A,              0, 0, 0, 0x452,  Nemlo)
Q7_MODEL_180000(Q7ProductInfo_Model180016, 180016, S3,  R | P,              1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180017, 180017, S4,  R | P,              1, 1, 1, 0x35D2, None)
Q7_MODEL_180000(Q7ProductInfo_Model180018, 180018, S4w, L | A,              0, 0, 0, 0x452,  Nemlo)
Q7_MODEL_180000(Q7ProductInfo_Model180019, 180019, S4w, L | A | P,          0, 1, 0, 0x5D2,  NemloExternal)
Q7_MODEL_180000(Q7ProductInfo_Model180020, 180020, S4w, R | Reduced | A | P, 0, 1, 0, 0x35D2, None)
#undef Q7_MODEL_180000

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Listed by ascending code, one entry for each row of the model table. A model class without an
// entry here is not in the list that family180000Entries returns.
constexpr std::array family180000Cameras = {
    camera<Q7ProductInfo_Model180001>(180001, 1), camera<Q7ProductInfo_Model180002>(180002, 1),
    camera<Q7ProductInfo_Model180003>(180003, 1), camera<Q7ProductInfo_Model180004>(180004, 1),
    camera<Q7ProductInfo_Model180005>(180005, 1), camera<Q7ProductInfo_Model180006>(180006, 1),
    camera<Q7ProductInfo_Model180007>(180007, 1), camera<Q7ProductInfo_Model180008>(180008, 1),
    camera<Q7ProductInfo_Model180009>(180009, 1), camera<Q7ProductInfo_Model180010>(180010, 1),
    camera<Q7ProductInfo_Model180011>(180011, 1), camera<Q7ProductInfo_Model180012>(180012, 1),
    camera<Q7ProductInfo_Model180013>(180013, 1), camera<Q7ProductInfo_Model180014>(180014, 1),
    camera<Q7ProductInfo_Model180015>(180015, 1), camera<Q7ProductInfo_Model180016>(180016, 1),
    camera<Q7ProductInfo_Model180017>(180017, 1), camera<Q7ProductInfo_Model180018>(180018, 1),
    camera<Q7ProductInfo_Model180019>(180019, 1), camera<Q7ProductInfo_Model180020>(180020, 1),
};
// Checked while compiling, so a misplaced or repeated code stops the build.
static_assert(sortedAndUnique(family180000Cameras));

}  // namespace

// The span refers to the constant array above, which lives as long as the program, so callers may
// keep it.
std::span<const Entry> family180000Entries() { return family180000Cameras; }

}  // namespace Morv::catalogue
