// IP-camera families 220000 (with its sub-family 221000) and 310000 and their models. Neither
// family calls initCommonModelCaps: the older models set every value themselves, and both
// families restore their compatibility type in key 0 after a read.
#include "Q7ProductInfo/catalogue/cameras/Family220000.h"

#include "Q7Foundation/Q7Assert.h"

namespace Morv {

using namespace catalogue;

namespace {

// Builds the capability set of each older camera in two stages. The family constructor writes what
// its models share, and the model body then adds what differs: a profile column for 220000, a
// resolution step and perhaps a search block for 310000. Code ranges decide the encoder group and
// audio codecs of a 220000 model, so a new model code has to be entered in them as well as in the
// factory table. After a load, adjustCapsAfterLoad finds the model again from the end of modelLine
// and puts back its compatibility type.
struct CodeRange {
    // Both bounds are part of the range, so a single code is written with the same value twice, as
    // in {220021, 220021}.
    uint32_t first;
    uint32_t last;
};

// Checks the ranges one by one, so they may stand in any order and may even overlap. An empty list
// gives false, and so does a range whose first bound is above its last.
constexpr bool inRanges(uint32_t code, std::initializer_list<CodeRange> ranges) {
    for (const auto& r : ranges)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

// The encoder group of a model code of family 220000, named by the compatibility type it
// applies; 0 for a code of no group.
uint8_t encodingGroup220000(uint32_t code) {
    // The four groups share no code, so the order of these tests does not affect the result. Codes
    // 220005 and 220006 land here, while 220007 falls through to group 12.
    if (inRanges(code, {{220001, 220002}, {220005, 220006}, {220013, 220014}, {220023, 220024}, {220031, 220032},
                        {220035, 220036}, {220043, 220044}, {220053, 220054}}))
        return 11;
    // Neighbouring codes can belong to different groups: 220021 is here, but 220020 and 220022 are
    // in group 13. Widening a range to cover a gap would therefore move other models.
    if (inRanges(code, {{220003, 220004}, {220007, 220010}, {220015, 220018}, {220021, 220021}, {220025, 220027},
                        {220033, 220034}, {220037, 220040}, {220045, 220048}, {220051, 220051}, {220055, 220057},
                        {220067, 220070}}))
        return 12;
    // 220091 has no class of its own and is built as model 220084; both codes are in this group,
    // so either one leads to the same encoder setup.
    if (inRanges(code, {{220011, 220012}, {220019, 220020}, {220022, 220022}, {220028, 220028}, {220030, 220030},
                        {220041, 220042}, {220049, 220050}, {220052, 220052}, {220058, 220058}, {220060, 220062},
                        {220066, 220066}, {220071, 220089}, {220091, 220091}}))
        return 13;
    if (inRanges(code, {{221001, 221005}})) return 14;
    // The constructor path asserts on 0, while the path after a load takes it to mean that there
    // is no type to restore.
    return 0;
}

// The model codes of family 220000 with audio codecs 4, 5 and 14.
bool hasAudio220000(uint32_t code) {
    // The list covers some models that end up without codecs: 220030, 220060 to 220062 and 220066
    // get 4, 5 and 14 from the constructor and lose them again when profile 6 or 9 is applied.
    return inRanges(code, {{220009, 220012}, {220017, 220022}, {220027, 220028}, {220030, 220030}, {220039, 220042},
                           {220047, 220052}, {220057, 220058}, {220060, 220062}, {220066, 220066}, {220069, 220072},
                           {220075, 220080}, {220082, 220089}, {220091, 220091}, {221001, 221005}});
}

// Relies on the constructors pushing the model code last, after any sub-family code. An empty line
// gives 0, which belongs to no encoder group, so no compatibility type is restored for it.
uint32_t lastModelCode(const Q7ProductInfo& p) { return p.modelLine.empty() ? 0 : p.modelLine.back(); }

// The read-back rule both families share: a default password-reissue method, then key 0 of the
// keyed encoder records (inserted with default values when absent) gets the model's
// compatibility type unless one was stored. Type 0 applies nothing.
void restoreKeyZeroCompatibility(Q7ProductInfo_IpCamera& c, uint8_t compatibleType) {
    // Method 101 is a fallback for an empty list; a list that came with stored methods is left as
    // it is.
    if (c.remoteAdminCaps.passwordReissueMethods.empty()) add(c.remoteAdminCaps.passwordReissueMethods, {101});
    const auto& entry = c.encodingPerformanceCapsMap[0];
    // A stored type wins over the model's own: if key 0 holds 12 and the model calls for 13, it
    // stays 12. Only a 0 in the record lets the model's type in.
    if (entry.compatibleType != 0 || compatibleType == 0) return;
    c.applyCompatibleType(0, compatibleType);
}

// The profile columns of family 220000, and the three models whose own steps vary a profile.
enum Profile : size_t { P1, P2, P3, P4, P5, P6, P7, P8, P9 };
// Passed along with a profile column to change single rows of it. 220073 and 220074 build on
// column P6 and 220081 on P8; None leaves the column as written.
enum class OwnSteps { None, M220073, M220074, M220081 };

// SD-recording failover: 2 when descriptor byte 1 is 1 and the OEM is in the rule's set, else 1.
uint8_t failover(const Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor,
                 std::initializer_list<uint32_t> oems) {
    // The condition as a whole, kind and OEM together, selects 2. With kind 1 and OEM 300, the set
    // {110, 300, 410, 411} gives 2 and {410, 411} gives 1; with another kind both give 1.
    return Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1 && oneOf(c.oem, oems) ? 2 : 1;
}

// Called from a model body, so it replaces values the family constructor set provisionally, such
// as the audio client counts. A step tied to OwnSteps stands after the row it changes, because the
// row would otherwise overwrite it. Columns P3, P5 and P7 differ only in their failover entry, and
// so do P1 and P2.
void applyProfile220000(Q7ProductInfo_IpCamera& c, Profile p, const CameraDescriptor& descriptor,
                        OwnSteps own = OwnSteps::None) {
    const bool keepsAudioCodecs = own == OwnSteps::M220073 || own == OwnSteps::M220074;
    // P6 and P9 have no audio channels, yet the constructor may have added codecs for their model
    // codes, so the list is emptied here. P8 has no audio either but needs no clearing, since
    // hasAudio220000 names none of its models.
    if ((p == P6 || p == P9) && !keepsAudioCodecs) c.audioCodecInfo.codecs.clear();

    // The three sets are nested: 410 and 411 are in all of them, 110 is in the first two and 300
    // in the second alone. With kind 1, OEM 110 therefore gets 2 in profiles 1 to 4 and 7, but 1
    // in profiles 5 and 6.
    const uint8_t f1 = failover(c, descriptor, {110, 410, 411});
    const uint8_t f2 = failover(c, descriptor, {110, 300, 410, 411});
    const uint8_t f3 = failover(c, descriptor, {410, 411});
    auto& users = c.remoteAccessCaps;
    auto& search = c.remoteSearchCaps;
    auto& clip = c.remoteClipCopyCaps;
    // Columns:                                      P1      P2      P3      P4      P5      P6      P7      P8     P9
    set(c.remoteAccessableCaps.supportSearch, p,     {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(c.deviceCaps.audioInCount, p,                {1,      1,      1,      1,      1,      0,      1,      0,     0});
    set(c.deviceCaps.audioOutCount, p,               {1,      1,      1,      1,      1,      0,      1,      0,     0});
    set(c.deviceCaps.alarmInCount, p,                {1,      1,      1,      1,      1,      0,      1,      0,     0});
    set(c.deviceCaps.alarmOutCount, p,               {1,      1,      1,      1,      1,      0,      1,      0,     0});
    set(users.searchCount, p,                        {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(users.audioInCount, p,                       {10,     10,     10,     10,     10,     0,      10,     0,     0});
    set(users.audioOutCount, p,                      {1,      1,      1,      1,      1,      0,      1,      0,     0});
    set(users.authorities, p,                        {0x35D2, 0x35D2, 0x3552, 0x35D2, 0x3552, 0x3452, 0x3552, 0x452, 0x452});
    // Adds bit 0x80 to the P6 value 0x3452. That bit is set in just the cases that get advancedPtz
    // or the extra PTZ command further down, so the authorities and the PTZ rows have to change
    // together.
    if (own == OwnSteps::M220073) users.authorities = 0x34D2;
    // The same bit 0x80 on top of the P8 value 0x452.
    if (own == OwnSteps::M220081) users.authorities = 0x4D2;
    set(c.remoteAdminCaps.eventLog, p,               {1,      1,      1,      1,      1,      1,      1,      0,     0});
    // The P8 entry in the row above has just written 0, so the event log is switched back on after
    // it.
    if (own == OwnSteps::M220081) c.remoteAdminCaps.eventLog = true;
    set(c.remoteWatchCaps.audioSync, p,              {1,      1,      1,      1,      1,      0,      1,      0,     0});
    set(c.remotePtzCaps.advancedPtz, p,              {1,      1,      0,      0,      0,      0,      0,      0,     0});
    // Appends to the list instead of going through a row, so running the profile twice on one
    // object could add the command twice.
    if (p == P4 || own == OwnSteps::M220073 || own == OwnSteps::M220081) append(c.remotePtzCaps.extraPtzCommands, {0});
    set(c.remotePtzCaps.ptzType, p,                  {keep,   keep,   keep,   1,      keep,   keep,   keep,   keep,  keep});
    set(c.remoteAudioCaps.type, p,                   {4,      4,      4,      4,      4,      0,      4,      0,     0});
    set(search.version, p,                           {2,      2,      2,      2,      2,      2,      2,      0,     0});
    set(search.tickType, p,                          {1,      1,      1,      1,      1,      1,      1,      1,     1});
    set(search.recInfoType, p,                       {2,      2,      2,      2,      2,      2,      2,      0,     0});
    set(search.archiveFandor, p,                     {0,      0,      0,      0,      0,      0,      0,      0,     0});
    set(search.externalFandor, p,                    {0,      0,      0,      0,      0,      0,      0,      0,     0});
    set(search.audioPlay, p,                         {1,      1,      1,      1,      1,      0,      1,      0,     0});
    // Columns P1 to P9 have no row for this field, so the other models keep the value they already
    // had.
    if (own == OwnSteps::M220073 || own == OwnSteps::M220074) search.virtualChannelMap = 0;
    set(clip.version, p,                             {2,      2,      2,      2,      2,      2,      2,      0,     0});
    set(clip.savePassword, p,                        {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(clip.encryptPassword, p,                     {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(clip.availableChannels, p,                   {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(clip.includeTextIn, p,                       {0,      0,      0,      0,      0,      0,      0,      0,     0});
    set(clip.excludePlayer, p,                       {0,      0,      0,      0,      0,      0,      0,      0,     0});
    set(clip.existPlayer, p,                         {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(clip.partialClip, p,                         {0,      0,      0,      0,      0,      0,      0,      0,     0});
    set(clip.assignOffset, p,                        {0,      0,      0,      0,      0,      0,      0,      0,     0});
    if (own == OwnSteps::M220073) clip.includeData = 0;
    // Model 220073 skips the row, so its archive version stays as it was before the profile
    // instead of becoming the 1 of column P6.
    if (own != OwnSteps::M220073)
        set(c.remoteArchiveCaps.version, p,          {1,      1,      1,      1,      1,      1,      1,      0,     0});
    set(c.recordDbCaps.type, p,                      {2,      2,      2,      2,      2,      2,      2,      0,     0});
    set(c.sdRecordingCaps.remoteRecFailoverType, p,  {f1,     f2,     f1,     f2,     f3,     f3,     f2,     0,     0});

    // The event lists follow the audio and alarm columns: profiles with those channels take the
    // default case, and those without take one of the shorter lists.
    switch (p) {
    case P6:
        // The default search list without 1, 2, 500000 and 500001. P6 still has search, so it
        // needs a list of its own instead of sharing the case of P8 and P9.
        add(search.events, {100, 104, 105, 205, 206});
        add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 200006, 200007, 300000});
        break;
    case P8:
    // No search events are added, in line with supportSearch 0 in these two columns. Model 220081
    // comes through here as well, because it runs on P8.
    case P9: add(c.eventCaps.events, {100, 101, 104, 105, 205, 206, 300000}); break;
    // Reached by P1 to P5 and P7. A new profile without a case of its own would also land here and
    // get the full lists.
    default:
        add(search.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        add(c.eventCaps.events, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
        break;
    }
}

}  // namespace

// Sets the values that do not depend on a profile, plus those that follow from the model code, the
// OEM or the descriptor. The object is not complete afterwards: searchCount, authorities and the
// channel counts, among others, are filled in when the model body applies its profile.
Q7ProductInfo_Family220000::Q7ProductInfo_Family220000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, familyCode, oem, firmwareType, name, descriptor) {
    // For 221003 the line ends with the sub-family code and then 221003; for 220010 just the model
    // code is added. The sub-family code has to go first, since lastModelCode reads the final
    // entry.
    if (modelCode >= 221001 && modelCode <= 221005) modelLine.push_back(subFamilyCode);
    modelLine.push_back(modelCode);
    cameraCaps.ipMode = descriptorIpMode(descriptor);
    ipModeCaps.ipMode = descriptorIpMode(descriptor);
    // Resolutions and the compatibility type depend on the model code and not on the profile,
    // which is why they are settled here and have no row in the profile table.
    initEncodingPerformanceCaps(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 2;
    access.supportAdmin = access.supportWatch = true;
    // No profile row touches this flag, so it stays false here even for models whose column gives
    // them audio channels.
    access.supportAudio = false;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    // Push starts off for each OEM. Models 220066 and 220073 call setPushForOem520 at the end of
    // their own steps, after this value has been written.
    access.supportPush = 0;
    access.supportNemlo = oem == 200 ? 1 : 0;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    addVideoCodecs(videoCodecInfo, {1, 4});
    // The else branch empties the list, so a model outside the ranges starts its profile without
    // codecs whatever the base constructor put there.
    if (hasAudio220000(modelCode)) addAudioCodecs(audioCodecInfo, {4, 5, 14});
    else audioCodecInfo.codecs.clear();
    remoteAdminCaps.uPnPCheckVersion = 1;
    // Both conditions must hold: OEM 200 with descriptor kind 1 turns the setup off, while OEM 200
    // with another kind keeps it on.
    const bool pivotOff = descriptorKind(descriptor) == 1 && oneOf(oem, {200, 520});
    remoteWatchCaps.supportPivotQ7Setup = pivotOff ? 0 : 1;
    deviceCaps.cameraCount = 1;
    deviceCaps.textInCount = 0;
    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.recordCount = 1;
    // Provisional, like the line after it: each profile column has its own entry for both counts,
    // and P6, P8 and P9 bring them down to 0.
    users.audioInCount = 10;
    users.audioOutCount = 1;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logSearchFilter = 0;
    admin.remoteResetTypes.clear();
    admin.deviceInfo = false;
    admin.beepControl = 0;
    admin.deviceControlVersion = 2;
    add(admin.deviceControlTypes, {1});
    admin.dulvSetupType = 5;

    auto& watch = remoteWatchCaps;
    watch.streamCount = 3;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.motionDrawing = false;
    watch.interactiveBandwidthControl = false;
    watch.interactiveBandwidthControlVersion = 0;
    add(watch.commandTypes, {0});

    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = true;
    remoteRecordCaps.adaptiveRecording = false;
    // Sets the whole field to 0, whereas the constructor of family 310000 clears bit 0 alone.
    remoteClipCopyCaps.includeData = 0;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
}

// The group number does two jobs: it selects the resolutions and it is the compatibility type
// applied to key 0. Each higher group adds one resolution to the one before it, so group 13 ends
// with five: 352x240, 704x480, 640x360, 1280x720 and 1920x1080.
void Q7ProductInfo_Family220000::initEncodingPerformanceCaps(uint32_t modelCode) {
    auto& encoder = encodingPerformanceCaps;
    // Common to all groups, so the cases below list only what they add.
    add(encoder.resolutionInfo, {{352, 240}, {704, 480}});
    switch (encodingGroup220000(modelCode)) {
    case 11:
        add(encoder.resolutionInfo, {{640, 360}});
        // Group 11 has multi-view type 0 and therefore an empty 0x0 range, unlike the other three
        // groups.
        setMultiView(encoder, 0, {0, 0}, {0, 0});
        applyCompatibleType11(0);
        break;
    case 12:
        add(encoder.resolutionInfo, {{640, 360}, {1280, 720}});
        // In groups 12 to 14 the upper multi-view limit is the largest resolution of the group, so
        // the two have to be raised together.
        setMultiView(encoder, 1, {352, 240}, {1280, 720});
        applyCompatibleType12(0);
        break;
    case 13:
        add(encoder.resolutionInfo, {{640, 360}, {1280, 720}, {1920, 1080}});
        setMultiView(encoder, 1, {352, 240}, {1920, 1080});
        applyCompatibleType13(0);
        break;
    case 14:
        add(encoder.resolutionInfo, {{640, 360}, {1280, 720}, {1920, 1080}, {2304, 1296}});
        setMultiView(encoder, 1, {352, 240}, {2304, 1296});
        applyCompatibleType14(0);
        break;
    // Reached by a model code missing from encodingGroup220000. No compatibility type or
    // multi-view range is set in this case, so add a new code to the ranges there before giving it
    // a class.
    default:
        Q7ASSERT(false, u"not supported product model", u"Q7ProductInfo_Family220000::initEncodingPerformanceCaps");
        break;
    }
    // Stands after the switch because the seven values are the same for all groups; family 310000
    // uses the same seven.
    setEncoderValues(encoder, {1, 1, 1, 2, 1, 1, 1});
}

// Works from the stored model line because no model code is passed in. It asks the same group
// function as the constructor did, so a restored type matches the one the model was first built
// with.
void Q7ProductInfo_Family220000::adjustCapsAfterLoad() {
    const uint32_t model = lastModelCode(*this);
    restoreKeyZeroCompatibility(*this, encodingGroup220000(model));
    // These eight codes are the models that use profile 4, the one column that sets ptzType to 1.
    // The value is written again without looking at what was loaded, so a model moved to or from
    // profile 4 has to be changed in this list too.
    if (inRanges(model, {{220075, 220079}, {220087, 220089}})) remotePtzCaps.ptzType = 1;
}

// Generates one member function for each profile number by pasting it into two names: N = 3 gives
// applyModelProfile3, which passes column P3 and leaves the own steps at None.
#define Q7_MODEL_PROFILE_220000(N)                                                                            \
    void Q7ProductInfo_Family220000::applyModelProfile##N(Q7ProductInfo_Family220000& object,                \
                                                          const CameraDescriptor& descriptor) {              \
        applyProfile220000(object, P##N, descriptor);                                                         \
    }
// One line for each column of the enum. A tenth profile would need an enumerator, an entry in each
// row of the table and a line here.
Q7_MODEL_PROFILE_220000(1)
Q7_MODEL_PROFILE_220000(2)
Q7_MODEL_PROFILE_220000(3)
Q7_MODEL_PROFILE_220000(4)
Q7_MODEL_PROFILE_220000(5)
Q7_MODEL_PROFILE_220000(6)
Q7_MODEL_PROFILE_220000(7)
Q7_MODEL_PROFILE_220000(8)
Q7_MODEL_PROFILE_220000(9)
#undef Q7_MODEL_PROFILE_220000

void Q7ProductInfo_Family220000::applyOwnSteps220073(const CameraDescriptor& descriptor) {
    // Here and in the steps of 220074 the auto-iris value is copied before the profile; the other
    // models of the family copy it afterwards.
    copyAutoIris(descriptor);
    // Starts from column P6, then differs in the authorities, the extra PTZ command, the virtual
    // channel map and the archive version.
    applyProfile220000(*this, P6, descriptor, OwnSteps::M220073);
    // Follows the constructor's supportPush = 0, which would otherwise be the last write to that
    // field.
    setPushForOem520();
}

void Q7ProductInfo_Family220000::applyOwnSteps220074(const CameraDescriptor& descriptor) {
    copyAutoIris(descriptor);
    // Column P6 with far fewer changes than 220073: the authorities, the PTZ commands and the
    // archive version stay as the column has them.
    applyProfile220000(*this, P6, descriptor, OwnSteps::M220074);
}

void Q7ProductInfo_Family220000::applyOwnSteps220081(const CameraDescriptor& descriptor) {
    // P8 has no search, audio or alarm channels. The own steps keep it that way but turn on the
    // event log, raise the authorities to 0x4D2 and add PTZ command 0.
    applyProfile220000(*this, P8, descriptor, OwnSteps::M220081);
    copyAutoIris(descriptor);
}

// Describes a camera without search, audio or alarm channels, with nearly all values written out
// here. What is still open afterwards is the resolution list, the multi-view range, the
// compatibility type, the auto-iris value and the pivot setup, and the model bodies supply those.
Q7ProductInfo_Family310000::Q7ProductInfo_Family310000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, familyCode, oem, firmwareType, name, descriptor) {
    // There is no sub-family in this case, so the model code is the only entry this constructor
    // adds; adjustCapsAfterLoad depends on its being last.
    modelLine.push_back(modelCode);
    cameraCaps.ipMode = descriptorIpMode(descriptor);
    ipModeCaps.ipMode = descriptorIpMode(descriptor);
    setEncoderValues(encodingPerformanceCaps, {1, 1, 1, 2, 1, 1, 1});

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 2;
    access.supportAdmin = access.supportWatch = true;
    // Off for the family as a whole; model 310003 turns search back on through applyBlockS.
    access.supportSearch = access.supportAudio = false;
    access.supportRecord = access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = false;
    access.supportOnvif = true;
    access.supportVnc = false;
    // Push and the second service are off unless the OEM is 200.
    access.supportPush = access.supportNemlo = 0;
    // OEM 200 gets both flags here, while in family 220000 the same OEM gets supportNemlo but not
    // push.
    if (oem == 200) access.supportPush = access.supportNemlo = 1;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;
    addVideoCodecs(videoCodecInfo, {1, 4});
    audioCodecInfo.codecs.clear();

    deviceCaps.cameraCount = 1;
    deviceCaps.audioInCount = deviceCaps.audioOutCount = 0;
    deviceCaps.alarmInCount = deviceCaps.alarmOutCount = 0;
    deviceCaps.textInCount = 0;
    auto& users = remoteAccessCaps;
    // The same value as profiles 8 and 9 of family 220000. applyBlockS later replaces it with
    // 0x3452, which adds the bits 0x3000.
    users.authorities = 0x452;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 0;
    users.recordCount = 1;
    users.audioInCount = users.audioOutCount = 0;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 0;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = false;
    admin.upgradeType = 2;
    admin.eventLog = false;
    admin.debugLog = admin.setupWithExclusion = true;
    admin.setupWithExcludeVersion = 2;
    admin.partialSetup = true;
    admin.partialSetupVersion = 1;
    admin.logSearchFilter = 0;
    admin.remoteResetTypes.clear();
    admin.deviceInfo = false;
    admin.beepControl = 0;
    admin.uPnPCheckVersion = 1;
    admin.deviceControlVersion = 2;
    add(admin.deviceControlTypes, {1});
    admin.dulvSetupType = 5;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    // One stream more than the 3 of family 220000.
    watch.streamCount = 4;
    watch.xframe = false;
    watch.transferMultiStream = true;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    watch.bandwidthTestType = 0;
    add(watch.commandTypes, {0});

    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = true;
    remoteRecordCaps.adaptiveRecording = false;
    auto& search = remoteSearchCaps;
    search.version = search.tickType = search.recInfoType = 0;
    search.archiveFandor = search.externalFandor = false;
    search.audioPlay = false;
    search.virtualChannelMap = 0;
    auto& clip = remoteClipCopyCaps;
    clip.version = 0;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = false;
    clip.includeTextIn = clip.excludePlayer = clip.existPlayer = false;
    clip.partialClip = clip.assignOffset = false;
    // Touches bit 0 alone, so other bits set by the base survive: 0x3 would become 0x2. Model
    // 310003 later sets the whole field to 0 in applyBlockS.
    clip.includeData &= ~0x1u;
    remoteArchiveCaps.version = 0;
    textInSearchCaps.version = 0;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;
    eventCaps.type = 0;
    recordDbCaps.type = 0;
    // The same seven events as profiles 8 and 9 of family 220000; applyBlockS adds two more for
    // the model with search.
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    // For other OEMs the list stays as the base left it.
    if (oneOf(oem, {410, 411})) add(eventCaps.externalInfoSupportType, {1});
}

// Used by models 310002 and 310004. The outcome matches encoder group 12 of family 220000: the
// same four resolutions, the same range and the same type.
void Q7ProductInfo_Family310000::applyResolutionsR4() {
    add(encodingPerformanceCaps.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}});
    setMultiView(encodingPerformanceCaps, 1, {352, 240}, {1280, 720});
    // adjustCapsAfterLoad repeats this type for 310002 and 310004, so a model that switches to the
    // other resolution step has to move in that function as well.
    applyCompatibleType12(0);
}

// Used by the other five models. It adds 1920x1080 to the R4 list and raises the multi-view limit
// to match, with type 13 in place of 12.
void Q7ProductInfo_Family310000::applyResolutionsR5() {
    add(encodingPerformanceCaps.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(encodingPerformanceCaps, 1, {352, 240}, {1920, 1080});
    applyCompatibleType13(0);
}

// Turns the camera without search that the constructor describes into one with search, so it has
// to run after the constructor's zeros. Called by model 310003 alone. Many of the values equal
// those of profile 6 in family 220000, but remoteArchiveCaps.version is not touched and stays 0.
void Q7ProductInfo_Family310000::applyBlockS() {
    remoteAccessableCaps.supportSearch = true;
    remoteAccessCaps.searchCount = 1;
    remoteAccessCaps.authorities = 0x3452;
    remoteAdminCaps.eventLog = true;
    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = search.externalFandor = false;
    // Search is enabled but audio playback is not, as the camera still has no audio channels.
    search.audioPlay = false;
    search.snapshotSearch = 0;
    search.virtualChannelMap = 0;
    search.q7searchVersion = 0;
    recordDbCaps.type = 2;
    // Fixed at 1 without looking at the OEM, unlike the failover function that the 220000 profiles
    // use.
    sdRecordingCaps.remoteRecFailoverType = 1;
    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    // Drops the bits that the constructor left in place when it cleared bit 0.
    clip.includeData = 0;
    add(search.events, {100, 104, 105, 205, 206});
    // Joins the seven events from the constructor, which makes nine in total: the same set as
    // profile 6 of family 220000.
    add(eventCaps.events, {200006, 200007});
}

void Q7ProductInfo_Family310000::adjustCapsAfterLoad() {
    const uint32_t model = lastModelCode(*this);
    // Mirrors the choice between applyResolutionsR4 and applyResolutionsR5 in the model bodies.
    // 310004 gives 12 and 310005 gives 13; an unlisted code gives 0, and then nothing is restored.
    const uint8_t type = oneOf(model, {310002, 310004}) ? 12 : oneOf(model, {310001, 310003, 310005, 310006, 310007}) ? 13 : 0;
    restoreKeyZeroCompatibility(*this, type);
}

}  // namespace Morv

// ---- Models of family 220000: each applies one profile, or its own steps ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model220001, 220001, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
// Profile 8 is for models without search, audio or alarm channels. hasAudio220000 must not list a
// model that uses it, because this profile does not empty the codec list.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220002, 220002, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220003, 220003, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220004, 220004, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220005, 220005, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220006, 220006, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220007, 220007, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220008, 220008, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
// The first of the models with audio and search. Profile 3 differs from profile 7 in one value:
// with descriptor kind 1, OEM 300 gets failover 1 here and 2 there.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220009, 220009, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220010, 220010, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220011, 220011, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220012, 220012, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220013, 220013, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220014, 220014, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220015, 220015, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220016, 220016, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220017, 220017, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220018, 220018, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
// In encoder group 13 like 220020 but with profile 3 instead of 7: the profile does not follow
// from the group, and 220049 and 220050 are split the same way.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220019, 220019, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220020, 220020, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220021, 220021, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220022, 220022, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220023, 220023, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220024, 220024, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220025, 220025, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220026, 220026, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
// Profiles 1 and 2 are the two with advancedPtz. This model and 220057 use profile 1, whose
// failover set leaves out OEM 300.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220027, 220027, Q7ProductInfo_Family220000) { applyModelProfile1(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220028, 220028, Q7ProductInfo_Family220000) { applyModelProfile2(*this, descriptor); copyAutoIris(descriptor); }
// Profile 9 has the same rows as profile 8 but also empties the codec list, which matters here
// because hasAudio220000 includes this code.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220030, 220030, Q7ProductInfo_Family220000) { applyModelProfile9(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220031, 220031, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220032, 220032, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220033, 220033, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220034, 220034, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220035, 220035, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220036, 220036, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220037, 220037, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220038, 220038, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220039, 220039, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220040, 220040, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220041, 220041, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220042, 220042, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220043, 220043, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220044, 220044, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220045, 220045, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220046, 220046, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220047, 220047, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220048, 220048, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220049, 220049, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220050, 220050, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220051, 220051, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220052, 220052, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220053, 220053, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220054, 220054, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220055, 220055, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220056, 220056, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220057, 220057, Q7ProductInfo_Family220000) { applyModelProfile1(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220058, 220058, Q7ProductInfo_Family220000) { applyModelProfile2(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220060, 220060, Q7ProductInfo_Family220000) { applyModelProfile9(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220061, 220061, Q7ProductInfo_Family220000) { applyModelProfile9(*this, descriptor); copyAutoIris(descriptor); }
// Profile 6 keeps search but has no audio or alarm channels, and it clears the codecs that the
// constructor added for this code.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220062, 220062, Q7ProductInfo_Family220000) { applyModelProfile6(*this, descriptor); copyAutoIris(descriptor); }
// As 220062, plus the push rule for OEM 520, which has to come after the constructor has set push
// to 0.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220066, 220066, Q7ProductInfo_Family220000) { applyModelProfile6(*this, descriptor); copyAutoIris(descriptor); setPushForOem520(); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220067, 220067, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220068, 220068, Q7ProductInfo_Family220000) { applyModelProfile8(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220069, 220069, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220070, 220070, Q7ProductInfo_Family220000) { applyModelProfile3(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220071, 220071, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220072, 220072, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220073, 220073, Q7ProductInfo_Family220000) { applyOwnSteps220073(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220074, 220074, Q7ProductInfo_Family220000) { applyOwnSteps220074(descriptor); }
// Profile 4 sets ptzType to 1 and adds PTZ command 0. Models that use it must also be in the range
// list of adjustCapsAfterLoad.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220075, 220075, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220076, 220076, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220077, 220077, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220078, 220078, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220079, 220079, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220080, 220080, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220081, 220081, Q7ProductInfo_Family220000) { applyOwnSteps220081(descriptor); }
// Profile 5 has the narrowest failover set: with descriptor kind 1, just OEM 410 and 411 get 2.
Q7_CAMERA_MODEL(Q7ProductInfo_Model220082, 220082, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220083, 220083, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220084, 220084, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220085, 220085, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220086, 220086, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220087, 220087, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220088, 220088, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model220089, 220089, Q7ProductInfo_Family220000) { applyModelProfile4(*this, descriptor); copyAutoIris(descriptor); }
// The 221xxx codes form encoder group 14, which reaches 2304x1296, but they take their profiles
// from the same nine columns: 5, 7 and 2.
Q7_CAMERA_MODEL(Q7ProductInfo_Model221001, 221001, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model221002, 221002, Q7ProductInfo_Family220000) { applyModelProfile5(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model221003, 221003, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model221004, 221004, Q7ProductInfo_Family220000) { applyModelProfile7(*this, descriptor); copyAutoIris(descriptor); }
// The one model of the sub-family with advancedPtz, which comes with profile 2.
Q7_CAMERA_MODEL(Q7ProductInfo_Model221005, 221005, Q7ProductInfo_Family220000) { applyModelProfile2(*this, descriptor); copyAutoIris(descriptor); }

// ---- Models of family 310000: resolutions, then the OEM rule of the pivot setup ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model310001, 310001, Q7ProductInfo_Family310000) {
    // Read from the descriptor in each model body, as the family constructor does not set it.
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR5();
    remoteWatchCaps.supportPivotQ7Setup = 1;
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model310002, 310002, Q7ProductInfo_Family310000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR4();
    remoteWatchCaps.supportPivotQ7Setup = 1;
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model310003, 310003, Q7ProductInfo_Family310000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR5();
    // Depends on the OEM alone, whereas family 220000 also requires descriptor kind 1 before it
    // turns this setup off.
    remoteWatchCaps.supportPivotQ7Setup = oem == 520 ? 0 : 1;
    // The step that gives this model search; the other six keep the zeros from the constructor.
    applyBlockS();
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model310004, 310004, Q7ProductInfo_Family310000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR4();
    remoteWatchCaps.supportPivotQ7Setup = 1;
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model310005, 310005, Q7ProductInfo_Family310000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR5();
    // The excluded OEM differs from model to model: 200 here, but 520 for 310003.
    remoteWatchCaps.supportPivotQ7Setup = oem == 200 ? 0 : 1;
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model310006, 310006, Q7ProductInfo_Family310000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR5();
    remoteWatchCaps.supportPivotQ7Setup = 1;
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model310007, 310007, Q7ProductInfo_Family310000) {
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    applyResolutionsR5();
    remoteWatchCaps.supportPivotQ7Setup = 1;
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// One table for both families, in ascending order of model code. A model class without a row here
// is not offered by family220000Entries, so a new class needs its row at the right place.
constexpr std::array olderCameras = {
    camera<Q7ProductInfo_Model220001>(220001, 0),
    camera<Q7ProductInfo_Model220002>(220002, 0),
    camera<Q7ProductInfo_Model220003>(220003, 0),
    camera<Q7ProductInfo_Model220004>(220004, 0),
    camera<Q7ProductInfo_Model220005>(220005, 1),
    camera<Q7ProductInfo_Model220006>(220006, 1),
    camera<Q7ProductInfo_Model220007>(220007, 1),
    camera<Q7ProductInfo_Model220008>(220008, 1),
    camera<Q7ProductInfo_Model220009>(220009, 1),
    camera<Q7ProductInfo_Model220010>(220010, 1),
    camera<Q7ProductInfo_Model220011>(220011, 1),
    camera<Q7ProductInfo_Model220012>(220012, 1),
    camera<Q7ProductInfo_Model220013>(220013, 1),
    camera<Q7ProductInfo_Model220014>(220014, 1),
    camera<Q7ProductInfo_Model220015>(220015, 1),
    camera<Q7ProductInfo_Model220016>(220016, 1),
    camera<Q7ProductInfo_Model220017>(220017, 1),
    camera<Q7ProductInfo_Model220018>(220018, 1),
    camera<Q7ProductInfo_Model220019>(220019, 1),
    camera<Q7ProductInfo_Model220020>(220020, 1),
    camera<Q7ProductInfo_Model220021>(220021, 1),
    camera<Q7ProductInfo_Model220022>(220022, 1),
    camera<Q7ProductInfo_Model220023>(220023, 1),
    camera<Q7ProductInfo_Model220024>(220024, 1),
    camera<Q7ProductInfo_Model220025>(220025, 1),
    camera<Q7ProductInfo_Model220026>(220026, 1),
    camera<Q7ProductInfo_Model220027>(220027, 1),
    camera<Q7ProductInfo_Model220028>(220028, 1),
    camera<Q7ProductInfo_Model220030>(220030, 0),
    camera<Q7ProductInfo_Model220031>(220031, 0),
    camera<Q7ProductInfo_Model220032>(220032, 0),
    camera<Q7ProductInfo_Model220033>(220033, 0),
    camera<Q7ProductInfo_Model220034>(220034, 0),
    camera<Q7ProductInfo_Model220035>(220035, 1),
    camera<Q7ProductInfo_Model220036>(220036, 1),
    camera<Q7ProductInfo_Model220037>(220037, 1),
    camera<Q7ProductInfo_Model220038>(220038, 1),
    camera<Q7ProductInfo_Model220039>(220039, 1),
    camera<Q7ProductInfo_Model220040>(220040, 1),
    camera<Q7ProductInfo_Model220041>(220041, 1),
    camera<Q7ProductInfo_Model220042>(220042, 1),
    camera<Q7ProductInfo_Model220043>(220043, 1),
    camera<Q7ProductInfo_Model220044>(220044, 1),
    camera<Q7ProductInfo_Model220045>(220045, 1),
    camera<Q7ProductInfo_Model220046>(220046, 1),
    camera<Q7ProductInfo_Model220047>(220047, 1),
    camera<Q7ProductInfo_Model220048>(220048, 1),
    camera<Q7ProductInfo_Model220049>(220049, 1),
    camera<Q7ProductInfo_Model220050>(220050, 1),
    camera<Q7ProductInfo_Model220051>(220051, 1),
    camera<Q7ProductInfo_Model220052>(220052, 1),
    camera<Q7ProductInfo_Model220053>(220053, 1),
    camera<Q7ProductInfo_Model220054>(220054, 1),
    camera<Q7ProductInfo_Model220055>(220055, 1),
    camera<Q7ProductInfo_Model220056>(220056, 1),
    camera<Q7ProductInfo_Model220057>(220057, 1),
    camera<Q7ProductInfo_Model220058>(220058, 1),
    camera<Q7ProductInfo_Model220060>(220060, 0),
    camera<Q7ProductInfo_Model220061>(220061, 0),
    camera<Q7ProductInfo_Model220062>(220062, 1),
    camera<Q7ProductInfo_Model220066>(220066, 0),
    camera<Q7ProductInfo_Model220067>(220067, 1),
    camera<Q7ProductInfo_Model220068>(220068, 1),
    camera<Q7ProductInfo_Model220069>(220069, 1),
    camera<Q7ProductInfo_Model220070>(220070, 1),
    camera<Q7ProductInfo_Model220071>(220071, 1),
    camera<Q7ProductInfo_Model220072>(220072, 1),
    camera<Q7ProductInfo_Model220073>(220073, 1),
    camera<Q7ProductInfo_Model220074>(220074, 0),
    camera<Q7ProductInfo_Model220075>(220075, 1),
    camera<Q7ProductInfo_Model220076>(220076, 1),
    camera<Q7ProductInfo_Model220077>(220077, 1),
    camera<Q7ProductInfo_Model220078>(220078, 1),
    camera<Q7ProductInfo_Model220079>(220079, 1),
    camera<Q7ProductInfo_Model220080>(220080, 1),
    camera<Q7ProductInfo_Model220081>(220081, 1),
    camera<Q7ProductInfo_Model220082>(220082, 1),
    camera<Q7ProductInfo_Model220083>(220083, 1),
    camera<Q7ProductInfo_Model220084>(220084, 1),
    camera<Q7ProductInfo_Model220085>(220085, 1),
    camera<Q7ProductInfo_Model220086>(220086, 1),
    camera<Q7ProductInfo_Model220087>(220087, 1),
    camera<Q7ProductInfo_Model220088>(220088, 1),
    camera<Q7ProductInfo_Model220089>(220089, 1),
    // No class of its own: the factory builds model 220084 for it.
    alias(220091, camera<Q7ProductInfo_Model220084>(220084, 1)),
    camera<Q7ProductInfo_Model221001>(221001, 1),
    camera<Q7ProductInfo_Model221002>(221002, 1),
    camera<Q7ProductInfo_Model221003>(221003, 1),
    camera<Q7ProductInfo_Model221004>(221004, 1),
    camera<Q7ProductInfo_Model221005>(221005, 1),
    camera<Q7ProductInfo_Model310001>(310001, 1),
    camera<Q7ProductInfo_Model310002>(310002, 1),
    camera<Q7ProductInfo_Model310003>(310003, 1),
    camera<Q7ProductInfo_Model310004>(310004, 1),
    camera<Q7ProductInfo_Model310005>(310005, 1),
    camera<Q7ProductInfo_Model310006>(310006, 1),
    camera<Q7ProductInfo_Model310007>(310007, 1),
};
// Checked at compile time, so a row in the wrong place or a repeated code, such as a second
// 220091, stops the build.
static_assert(sortedAndUnique(olderCameras));

}  // namespace

// Returns a view of the static table without copying it, so the span stays valid for the whole
// run.
std::span<const Entry> family220000Entries() { return olderCameras; }

}  // namespace Morv::catalogue
