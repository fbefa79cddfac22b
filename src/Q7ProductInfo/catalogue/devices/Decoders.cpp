// Video-decoder families 70000, 410000, 730000, 2640000 and 3060000 and their models. The four
// later families are one table with a column each.
#include "Q7ProductInfo/catalogue/devices/Decoders.h"

namespace Morv {

using namespace catalogue;

namespace {

// Base category code of the four later families. Family 70000 hands its own family code to the
// base instead, so the two groups have differently built model lines.
constexpr uint32_t decoderCategory = 6000;

// The columns of the table of the later families.
enum Column : size_t { F410000, F730000, F2640000, F3060000 };

// Runs in the family constructors after the base is built and before a model's own body, so a
// model has only its camera count left to add. Each braced row is indexed by the column, so its
// order must match the enum: F2640000 is index 2 and gets character set 1, authorities 0x600B3 and
// log type 2.
void applyDecoderProfile(Q7ProductInfo_VideoDecoder& d, Column c) {
    // columns: 410000, 730000, 2640000, 3060000
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = 1, access.supportSSL = 1;
    access.supportRtp = 0, access.supportRtsp = 0;
    access.supportPush = 0, access.supportNemlo = 0;
    access.portType = 1, access.saveEncryptionType = 1;
    access.supportAdmin = 1;
    access.supportWatch = access.supportSearch = access.supportAudio = access.supportRecord = 0;
    access.supportPelvane = access.supportNamvo = access.supportDdns = access.supportOnvif = access.supportVnc = 0;
    set(d.characterSetCaps.characterSet, c, {0, 0, 1, 1});
    addVideoCodecs(d.videoCodecInfo, {4});
    // Family 410000 is left with codec 4 alone; the other three list 4 and 7.
    if (c != F410000) addVideoCodecs(d.videoCodecInfo, {7});
    addAudioCodecs(d.audioCodecInfo, {1, 4, 5, 6});
    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = users.searchCount = users.recordCount = users.audioInCount = users.audioOutCount = 0;
    set(users.authorities, c, {0x60403, 0x60403, 0x600B3, 0x600B3});
    // The single-bit values here add up to the authorities row of these two families: 1 + 2 + 16 +
    // 32 + 128 + 131072 + 262144 is 0x600B3. The remaining value, 35, combines 1, 2 and 32. A
    // change to one of the two places needs a look at the other.
    if (c == F2640000 || c == F3060000) add(users.allAuthorities, {1, 2, 16, 32, 35, 128, 131072, 262144});
    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = 0;
    admin.upgradeType = 2;
    admin.eventLog = 0;
    admin.debugLog = 1;
    admin.setupWithExclusion = 0, admin.setupWithExcludeVersion = 0;
    admin.partialSetup = 0, admin.partialSetupVersion = 0;
    set(admin.logType, c, {0, 0, 2, 2});
    admin.logSearchFilter = 0;
    // Emptied explicitly, because these are lists and would otherwise keep whatever the base
    // constructor had put in them.
    admin.remoteResetTypes.clear(), admin.deviceControlTypes.clear();
    admin.deviceInfo = 0, admin.beepControl = 0, admin.uPnPCheckVersion = 0;
    admin.deviceControlVersion = 0, admin.dulvSetupType = 0, admin.dulvSetupTypeDefault = 0;
}

}  // namespace

// Leaves the capabilities as the base built them. The constructor below delegates here, which puts
// the family code in the model line ahead of the model code.
Q7ProductInfo_Family70000::Q7ProductInfo_Family70000(uint32_t oem, const Q7String& name)
    : Q7ProductInfo_VideoDecoder(1, familyCode, oem, name) {}

// The delegated constructor finishes first, so the values below overwrite the base's. Upgrade type
// 2 and debug log 1 are repeated in adjustCapsAfterLoad and must be changed in both places.
Q7ProductInfo_Family70000::Q7ProductInfo_Family70000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family70000(oem, name) {
    modelLine.push_back(modelCode);
    auto& access = remoteAccessableCaps;
    access.encryptPassword = 1, access.supportSSL = 1;
    access.supportRtp = 0, access.supportRtsp = 0;
    access.saveEncryptionType = 1;
    access.supportAdmin = 1;
    access.supportWatch = access.supportSearch = access.supportAudio = access.supportRecord = access.supportPelvane = 0;
    access.supportNamvo = 1;
    access.supportDdns = access.supportOnvif = access.supportVnc = 0;
    characterSetCaps.characterSet = 0;
    using Codec = Q7ProductInfoCaps::VideoCodecInfo::Codec;
    // Codecs are built by hand here because the second argument differs: false for codec 1, true
    // for 3 and 4.
    add(videoCodecInfo.codecs, {Codec(1, false), Codec(3, true), Codec(4, true)});
    addAudioCodecs(audioCodecInfo, {1});
    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = 0;
    admin.upgradeType = 2;
    admin.eventLog = 0;
    admin.debugLog = 1;
    admin.setupWithExclusion = admin.partialSetup = 0, admin.partialSetupVersion = 0, admin.logSearchFilter = 0;
}

// Recognises a model by the last code of its line. A bare family ends in 70000 and is left alone,
// and the empty test must come first because back() on an empty line is undefined.
void Q7ProductInfo_Family70000::adjustCapsAfterLoad(Q7ProductInfo_Family70000& decoder) {
    if (decoder.modelLine.empty() || !oneOf(decoder.modelLine.back(), {70001, 70002})) return;
    auto& admin = decoder.remoteAdminCaps;
    // Zero counts as not stored, so a stored upgrade type of 1 stays 1.
    if (admin.upgradeType == 0) admin.upgradeType = 2;
    if (!admin.debugLog) admin.debugLog = 1;
}

// The unqualified familyCode resolves to the constant of the class being defined, so one body
// serves all four. The push order matters: family first, model last.
#define Q7_DECODER_FAMILY_CONSTRUCTOR(Name, column)                                             \
    Name::Name(uint32_t modelCode, uint32_t oem, const Q7String& name)                          \
        : Q7ProductInfo_VideoDecoder(1, decoderCategory, oem, name) {                           \
        modelLine.push_back(familyCode);                                                        \
        modelLine.push_back(modelCode);                                                         \
        applyDecoderProfile(*this, column);                                                     \
    }

Q7_DECODER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family410000, F410000)
Q7_DECODER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family730000, F730000)
Q7_DECODER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family2640000, F2640000)
Q7_DECODER_FAMILY_CONSTRUCTOR(Q7ProductInfo_Family3060000, F3060000)

#undef Q7_DECODER_FAMILY_CONSTRUCTOR

}  // namespace Morv

// The factory's construction of the two models of 70000: the family with the model's code,
// then the camera count.
Q7_RECORDER_MODEL(Q7ProductInfo_Model70001, 70001, Q7ProductInfo_Family70000) { functionCaps.cameraCount = 1; }
Q7_RECORDER_MODEL(Q7ProductInfo_Model70002, 70002, Q7ProductInfo_Family70000) { functionCaps.cameraCount = 1024; }
Q7_RECORDER_MODEL(Q7ProductInfo_Model410001, 410001, Q7ProductInfo_Family410000) { functionCaps.cameraCount = 16; }
Q7_RECORDER_MODEL(Q7ProductInfo_Model730001, 730001, Q7ProductInfo_Family730000) { functionCaps.cameraCount = 16; }
Q7_RECORDER_MODEL(Q7ProductInfo_Model2640001, 2640001, Q7ProductInfo_Family2640000) { functionCaps.cameraCount = 16; }
// The one later model with 25 cameras; the other three have 16.
Q7_RECORDER_MODEL(Q7ProductInfo_Model3060001, 3060001, Q7ProductInfo_Family3060000) { functionCaps.cameraCount = 25; }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t decoder = Q7ProductInfo::TYPE_VIDEO_DECODER;

// The bare family code: vendor 1 whatever the stored vendor.
Q7ProductInfo* buildFamily70000(const Entry&, const Input& in) { return new Q7ProductInfo_Family70000(in.oem, in.name); }

// Kept in ascending code order. The bare codes of the four later families have no entry here, only
// their models do.
constexpr std::array decoders = {
    category<Q7ProductInfo_VideoDecoder>(decoder, 6000),
    written(decoder, 70000, &buildFamily70000),
    written(decoder, 70001, &buildOemName<Q7ProductInfo_Model70001>),
    written(decoder, 70002, &buildOemName<Q7ProductInfo_Model70002>),
    oemName<Q7ProductInfo_Model410001>(decoder, 410001),
    oemName<Q7ProductInfo_Model730001>(decoder, 730001),
    oemName<Q7ProductInfo_Model2640001>(decoder, 2640001),
    oemName<Q7ProductInfo_Model3060001>(decoder, 3060001),
};
// A duplicate or misplaced code stops the build.
static_assert(sortedAndUnique(decoders));

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run.
std::span<const Entry> decoderEntries() { return decoders; }

}  // namespace Morv::catalogue
