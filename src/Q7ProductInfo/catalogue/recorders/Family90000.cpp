// Recorder family 90000 with its sub-families 91000, 91100, 92000, 92100 and 93000, and the
// early stand-alone family 10200, with their models. The sub-families take the 90000 profile
// with their own code as its model code and change a few columns; all of them but 10200 repair
// stored values after loading.
#include "Q7ProductInfo/catalogue/recorders/Family90000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Builds the capability profiles of a group of recorder models and repairs profiles that come back
// from storage with older values. A family constructor fills in the broad defaults, a sub-family
// constructor edits them, and the model body then sets channel counts and the last differences, so
// a later step overwrites an earlier one and their order matters. The helpers in the unnamed
// namespace hold edits shared by several models. The static adjustCapsAfterLoad functions work on
// a finished object and pick their cases by model code, OEM and, in places, software version. The
// sorted table at the end hands the models to the factory.
const Q7String firstVersion(u"1.0.0");

// Overwrites all six counts at once. A caller that wants to keep an inherited count passes the
// current value back in, as models 90002, 92001 and 10201 do. Code that zeroes the audio counts
// has to run after this call.
void setChannels(Q7ProductInfo_DVR& d, uint8_t cameras, uint8_t audioIn, uint8_t audioOut, uint8_t alarmIn,
                 uint8_t alarmOut, uint8_t textIn) {
    auto& device = d.deviceCaps;
    device.cameraCount = cameras;
    device.audioInCount = audioIn;
    device.audioOutCount = audioOut;
    device.alarmInCount = alarmIn;
    device.alarmOutCount = alarmOut;
    device.textInCount = textIn;
}

// Both match options are switched off whatever the version is, so version 0 leaves the whole group
// at zero.
void setTextInSearch(Q7ProductInfo_DVR& d, uint8_t version) {
    d.textInSearchCaps.version = version;
    d.textInSearchCaps.matchWholeWord = false;
    d.textInSearchCaps.transactionWise = false;
}

// What older recorders of the line stored as zero.
void fillZeroAdminValues(Q7ProductInfo_DVR& d) {
    // Zero and false are read as "not stored", so a value that is already set stays as it is. An
    // upgradeType of 0 becomes 2, while an upgradeType of 1 is kept.
    auto& admin = d.remoteAdminCaps;
    if (!admin.remotePanicRecording) admin.remotePanicRecording = true;
    if (admin.upgradeType == 0) admin.upgradeType = 2;
    if (!admin.eventLog) admin.eventLog = true;
    // Depends on the channel counts: a recorder with 4 text inputs and version 0 gets version 2,
    // while one with no text inputs keeps 0.
    if (d.textInSearchCaps.version == 0 && d.deviceCaps.textInCount > 0) d.textInSearchCaps.version = 2;
}

void removeEvents300003And4(Q7ProductInfo_DVR& d) {
    // The 90000 profile lists 300003 among its search events but not 300004; its event list holds
    // both.
    remove(d.remoteSearchCaps.events, {300003, 300004});
    remove(d.eventCaps.events, {300003, 300004});
}

// The search events of the 91000 line.
void addSearchEvents91000(Q7ProductInfo_DVR& d) {
    // Used by the 91000 constructor and by its repair after loading, so a change here alters new
    // objects and rebuilt stored ones alike. Unlike the 90000 list it holds 300008, 300009 and the
    // 1210000000 group, and it leaves out 300003.
    add(d.remoteSearchCaps.events, {1, 2, 100, 201, 202, 203, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001,
                                    200003, 200005, 300008, 300009, 1210000000, 1210000001, 1210000002});
}

// The search events of the 92000 line.
void addSearchEvents92000(Q7ProductInfo_DVR& d) {
    // Shared by the 92000 constructor, the models and the load repair. It only adds, so a caller
    // that wants exactly this list must clear the old one first, as the 92000 constructor does.
    add(d.remoteSearchCaps.events, {100, 201, 202, 400000, 100002, 200000, 200001, 200003, 200005});
}

// Models 90001 and 90003.
void setModel90001(Q7ProductInfo_DVR& d, bool audio, bool with300011) {
    // The 90000 profile turns supportAudio on. It goes off here even for a model with audio, whose
    // audio shows in the codecs and counts instead.
    d.remoteAccessableCaps.supportAudio = false;
    setChannels(d, 4, 4, 1, 4, 1, 4);
    // 131039 is 0x1FFDF. The load repair puts the same value back when it finds 0, so the two must
    // change together.
    d.remoteAccessCaps.authorities = 131039;
    setTextInSearch(d, 2);
    d.remoteClipCopyCaps.excludePlayer = true;
    // This does not depend on the audio flag: a 90001 without audio still gets both values for OEM
    // 200, but not event 300011.
    if (with300011 && d.oem == 200) d.remoteAccessableCaps.supportPush = d.remoteAccessableCaps.supportNemlo = 1;
    if (audio) {
        d.remoteAccessCaps.audioInCount = 10;
        d.remoteWatchCaps.audioSync = true;
        if (with300011 && d.oem == 200) add(d.remoteSearchCaps.events, {300011});
        if (with300011 && d.oem == 200) add(d.eventCaps.events, {300011});
    } else {
        // Has to follow setChannels, which has just set 4 audio inputs and 1 output; both go back
        // to 0 here.
        removeRecorderAudio(d);
    }
}

// Both models of 91000.
void setModel91000(Q7ProductInfo_DVR& d) {
    auto& access = d.remoteAccessableCaps;
    access.supportAudio = false;
    if (d.oem == 200) access.supportPush = access.supportNemlo = 1;
    d.remoteAccessCaps.audioInCount = 10;
    setChannels(d, 4, 1, 1, 4, 1, 4);
    d.remoteWatchCaps.audioSync = true;
    setTextInSearch(d, 2);
    // The event list comes unchanged from the 90000 profile, so these two codes are still in it.
    // The search list was already rebuilt without them by the 91000 constructor.
    remove(d.eventCaps.events, {300003, 300004});
    // Event 300011 is added for every OEM here, but it becomes searchable only for OEM 200 on the
    // next line.
    add(d.eventCaps.events, {300008, 300009, 1210000000, 1210000001, 1210000002, 300011});
    if (d.oem == 200) add(d.remoteSearchCaps.events, {300011});
}

// Both models of 92000.
void setModel92000(Q7ProductInfo_DVR& d) {
    auto& access = d.remoteAccessableCaps;
    access.supportAudio = false;
    // OEM 360 gets both values, OEMs 3 and 22 only supportNemlo, and the others keep the zeros of
    // the 90000 profile.
    if (d.oem == 360) access.supportPush = access.supportNemlo = 1;
    if (oneOf(d.oem, {3, 22})) access.supportNemlo = 1;
    d.audioCodecInfo.codecs.clear();
    // Zeroes the audio and alarm counts but passes the text input count back in, so that column
    // keeps its inherited value.
    setChannels(d, 4, 0, 0, 0, 0, d.deviceCaps.textInCount);
    auto& users = d.remoteAccessCaps;
    // From here on the audio, panic recording and text-in settings inherited from 90000 are taken
    // back one by one. The load repair for 92001 uses the same watchCount of 3.
    users.watchCount = 3;
    users.audioInCount = users.audioOutCount = 0;
    users.authorities = 0x3C5F;
    d.remotePtzCaps.advancedPtz = false;
    d.remoteAudioCaps.type = 0;
    d.remoteAdminCaps.remotePanicRecording = false;
    d.remoteSearchCaps.recInfoType = 1;
    d.remoteSearchCaps.audioPlay = false;
    addSearchEvents92000(d);
    // Clears only the lowest bit. The 90000 profile stores 1, so the result here is 0, but other
    // bits would survive.
    d.remoteClipCopyCaps.includeData &= ~0x1u;
    d.remoteClipCopyCaps.includeTextIn = false;
    setTextInSearch(d, 0);
    remove(d.eventCaps.events, {1, 2, 3, 4, 203, 204, 300, 301, 300001, 300002, 300003, 300004});
}

// 93000 models: supportAudio false.
void audioLess(Q7ProductInfo_DVR& d) { d.remoteAccessableCaps.supportAudio = false; }

// 93000 models: fewer search events and no text-in search.
void reducedSearch(Q7ProductInfo_DVR& d) {
    // The repair for 93000 looks at whether 203 and 300 are in the event list when it rebuilds an
    // empty search list. Removing them from both lists together keeps these codes from coming back
    // after a load.
    remove(d.remoteSearchCaps.events, {203, 300});
    remove(d.eventCaps.events, {203, 204, 300, 301});
    d.remoteClipCopyCaps.includeTextIn = false;
    setTextInSearch(d, 0);
}

// 93000 models with the audio flag.
void audioBlock(Q7ProductInfo_DVR& d, bool audio) {
    // With the flag set, audioInCount rises from the inherited 1 to 10 and audioOutCount stays 1.
    // Without it the same columns are emptied as in removeRecorderAudio. Call this after
    // setChannels, which would otherwise write the device audio counts back.
    if (audio) {
        d.remoteWatchCaps.audioSync = true;
        d.remoteAccessCaps.audioInCount = 10;
    } else {
        d.audioCodecInfo.codecs.clear();
        d.deviceCaps.audioInCount = d.deviceCaps.audioOutCount = 0;
        d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 0;
        d.remoteAudioCaps.type = 0;
        d.remoteSearchCaps.audioPlay = false;
    }
}

// Models 93001 and 93002.
void setModel93001(Q7ProductInfo_DVR& d) {
    audioLess(d);
    // Set for every OEM, unlike models 93004 and 93005, where these two values depend on the OEM.
    d.remoteAccessableCaps.supportPush = d.remoteAccessableCaps.supportNemlo = 1;
    d.remoteAccessCaps.audioInCount = 10;
    d.remoteWatchCaps.audioSync = true;
    reducedSearch(d);
    d.remoteClipCopyCaps.includeData &= ~0x1u;
    d.remoteClipCopyCaps.excludePlayer = true;
}

// Models 93004 and 93005.
void setModel93004(Q7ProductInfo_DVR& d, bool audio) {
    audioLess(d);
    // The two lists overlap only in OEM 360, which gets both values. OEM 440 gets supportPush
    // alone, and OEMs 3 and 22 get supportNemlo alone.
    if (oneOf(d.oem, {360, 440})) d.remoteAccessableCaps.supportPush = 1;
    if (oneOf(d.oem, {360, 3, 22})) d.remoteAccessableCaps.supportNemlo = 1;
    d.remoteClipCopyCaps.excludePlayer = true;
    add(d.remoteSearchCaps.events, {303});
    add(d.eventCaps.events, {303, 304});
    setTextInSearch(d, 2);
    // Comes last because both callers run setChannels first with 4 audio inputs and 1 output, and
    // a false flag must reset those to 0.
    audioBlock(d, audio);
}

}  // namespace

// Clears the codecs, counts, audio type and audio playback, but leaves supportAudio and audioSync
// alone. Callers that need those off set them themselves, as model 92101 does for both.
void catalogue::removeRecorderAudio(Q7ProductInfo_VideoServer& d) {
    d.audioCodecInfo.codecs.clear();
    d.deviceCaps.audioInCount = d.deviceCaps.audioOutCount = 0;
    d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 0;
    d.remoteAudioCaps.type = 0;
    d.remoteSearchCaps.audioPlay = false;
}

// ---- 90000 ----

Q7ProductInfo_Family90000::Q7ProductInfo_Family90000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    // Every constructor in the chain appends the code it was given, from the base downwards. For
    // model 91101 this gives 91000, then 91100, then 91101.
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    // The models of this line that set supportAudio turn it off again, so true here is only the
    // starting value of the profile.
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportAudio = true;
    access.supportPelvane = access.supportNamvo = true;
    access.supportRecord = access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.saveEncryptionType = 1;
    access.supportPush = 0;
    access.supportNemlo = 0;
    characterSetCaps.characterSet = 0;

    basicInfo.standAlone = true;
    basicInfo.hybrid = false;

    addVideoCodecs(videoCodecInfo, {4});
    addAudioCodecs(audioCodecInfo, {5});

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 1;
    users.audioOutCount = 1;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 4;

    auto& admin = remoteAdminCaps;
    // Sub-families pass their own code, such as 91000 or 92000, as modelCode, so only model 90002
    // itself starts with false.
    admin.remotePanicRecording = modelCode != 90002;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = true;
    admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;
    // OEM 200 gets version 1 together with control type 0. The 91000 and 93000 constructors set
    // the version back to 0 afterwards, whatever the OEM.
    if (oem == 200) admin.deviceControlVersion = 1;
    if (oem == 200) add(admin.deviceControlTypes, {0});
    if (oem != 200) admin.deviceControlVersion = 0;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.xframe = watch.transferMultiStream = false;
    watch.streamCount = 1;
    watch.tickType = 0;
    watch.interactiveBandwidthControlVersion = 0;

    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 0;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.externalFandor = true;
    search.audioPlay = true;
    search.virtualChannelMap = 0;
    // Sub-families inherit this list. 91000 and 92000 clear it and add their own, while 93000
    // keeps it and removes only 300003 and 300004.
    add(search.events, {1, 2, 100, 201, 202, 203, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003,
                        200005, 300003});

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = clip.existPlayer = true;
    clip.excludePlayer = clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 2;

    // This list is wider than the search list, for example with 101, 204 and 301. Sub-families and
    // models mostly cut it down by code, so a code added here reaches all of them unless they
    // remove it.
    add(eventCaps.events, {1, 2, 100, 101, 201, 202, 203, 204, 300, 301, 300000, 300001, 300002, 400000, 400001, 3, 4,
                           100002, 100003, 100000, 100001, 200000, 200001, 200002, 200003, 200004, 200005, 200008,
                           300003, 300004, 300005, 300006, 300007});
}

void Q7ProductInfo_Family90000::adjustCapsAfterLoad90000(Q7ProductInfo_DVR& d) {
    auto& codecs = d.audioCodecInfo.codecs;
    // Runs before the model check below, so it applies to whatever model is passed in. Only the
    // first codec is looked at: if it is 1, the whole set is replaced by codec 5, the one the
    // constructor adds. The test for empty must come first because begin() is dereferenced.
    if (!codecs.empty() && codecs.begin()->codec == 1) replace(codecs, {Q7ProductInfoCaps::AudioCodecInfo::Codec(5)});

    const uint32_t model = modelCodeOf(d);
    if (!oneOf(model, {90001, 90002, 90003})) return;
    if (oneOf(model, {90001, 90002})) fillZeroAdminValues(d);

    auto& events = d.remoteSearchCaps.events;
    if (events.empty()) {
        add(events, {1, 2, 100, 201, 202});
        // Model 90002 removes these same four codes in its constructor, so a rebuilt list must
        // leave them out too.
        if (model != 90002) add(events, {203, 300, 300001, 300002});
        add(events, {400000, 3, 100002, 200000, 200001, 200003, 200005, 300003, 300004});
    } else if (events.contains(300004)) {
        events.erase(300004);
    }
    if (d.remoteAccessCaps.authorities == 0) d.remoteAccessCaps.authorities = 131039;
}

// ---- 91000 ----

Q7ProductInfo_Family91000::Q7ProductInfo_Family91000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family90000(familyCode, oem, name) {
    modelLine.push_back(modelCode);
    remoteAccessCaps.authorities = 131039;
    // The list inherited from 90000 has to go first, because the helper only adds and 300003 would
    // otherwise stay.
    remoteSearchCaps.events.clear();
    addSearchEvents91000(*this);
    remoteArchiveCaps.version = 1;
    // Undoes the version 1 that the 90000 constructor gives OEM 200. Model 91002 and family 91100
    // raise it again for every OEM.
    remoteAdminCaps.deviceControlVersion = 0;
}

void Q7ProductInfo_Family91000::adjustCapsAfterLoad91000(Q7ProductInfo_DVR& d) {
    // Family 91100 derives from this class but has codes outside this check, so its objects pass
    // through here unchanged.
    if (!oneOf(modelCodeOf(d), {91001, 91002})) return;
    fillZeroAdminValues(d);
    // Only stored profiles of OEM 200 lose these two codes, although the model constructors drop
    // them for every OEM.
    if (d.oem == 200) remove(d.eventCaps.events, {300003, 300004});
    if (d.remoteSearchCaps.events.empty()) addSearchEvents91000(d);
    // Puts back the constructor's own value, 131039, and only when nothing is set; any other
    // stored value stays.
    if (d.remoteAccessCaps.authorities == 0) d.remoteAccessCaps.authorities = 131039;
}

// ---- 91100 ----

Q7ProductInfo_Family91100::Q7ProductInfo_Family91100(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family91000(familyCode, oem, name) {
    modelLine.push_back(modelCode);
    remove(eventCaps.events, {203, 204});
    remoteAdminCaps.deviceControlVersion = 1;
    add(remoteAdminCaps.deviceControlTypes, {0});
    // Replaces the whole 91000 list. The new one is the same without 1, 2, 3 and 203.
    replace(remoteSearchCaps.events, {100, 201, 202, 300, 300001, 300002, 400000, 100002, 200000, 200001, 200003,
                                      200005, 300008, 300009, 1210000000, 1210000001, 1210000002});
}

// Builds an object for the family code itself, so no model code follows 91100 in modelLine. None
// of the edits of the other constructor apply: event codes 203 and 204 stay, and
// deviceControlVersion stays 0 as set by 91000.
Q7ProductInfo_Family91100::Q7ProductInfo_Family91100(uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family91000(familyCode, oem, name) {}

void Q7ProductInfo_Family91100::adjustCapsAfterLoad91100(Q7ProductInfo_DVR& d) {
    // Must match the value that the constructor of model 91101 sets. An object for 91100 itself is
    // not touched.
    if (modelCodeOf(d) == 91101 && d.remoteAccessCaps.authorities == 0) d.remoteAccessCaps.authorities = 0x17EDF;
}

// ---- 92000 and 92100 ----

Q7ProductInfo_Family92000::Q7ProductInfo_Family92000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family90000(familyCode, oem, name) {
    modelLine.push_back(modelCode);
    // Empties the 90000 list so that the nine codes of this line are all that remain.
    remoteSearchCaps.events.clear();
    addSearchEvents92000(*this);
    remoteArchiveCaps.version = 1;
}

void Q7ProductInfo_Family92000::adjustCapsAfterLoad92000(Q7ProductInfo_DVR& d) {
    const uint32_t model = modelCodeOf(d);
    auto& access = d.remoteAccessableCaps;
    if (model == 92001) {
        // These three rights and the watch count are corrected only for software version 1.0.0; a
        // later version keeps what was stored.
        if (d.swVersion == firstVersion) {
            access.supportAdmin = access.supportWatch = access.supportSearch = true;
            // 10 is the default of the 90000 profile and 3 the value of this model. Any other
            // count, such as 5, is left alone.
            if (d.remoteAccessCaps.watchCount == 10) d.remoteAccessCaps.watchCount = 3;
        }
        if (d.remoteSearchCaps.events.empty()) addSearchEvents92000(d);
    }
    // Applies to any software version and repeats the OEM 360 rule of setModel92000. A value other
    // than 0 is kept.
    if (oneOf(model, {92001, 92002}) && d.oem == 360 && access.supportPush == 0) access.supportPush = 1;
}

Q7ProductInfo_Family92100::Q7ProductInfo_Family92100(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family92000(familyCode, oem, name) {
    modelLine.push_back(modelCode);
}

void Q7ProductInfo_Family92100::adjustCapsAfterLoad92100(Q7ProductInfo_DVR& d) {
    auto& access = d.remoteAccessableCaps;
    // The same model and OEM pair gets both values in the constructor of 92101.
    if (modelCodeOf(d) != 92101 || !oneOf(d.oem, {360, 240})) return;
    // The two values are checked separately, so a profile with supportPush 1 and supportNemlo 0
    // gains only the second.
    if (access.supportPush == 0) access.supportPush = 1;
    if (access.supportNemlo == 0) access.supportNemlo = 1;
}

// ---- 93000 ----

Q7ProductInfo_Family93000::Q7ProductInfo_Family93000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_Family90000(familyCode, oem, name) {
    modelLine.push_back(modelCode);
    auto& admin = remoteAdminCaps;
    admin.deviceControlVersion = 0;
    admin.dulvSetupType = 6;
    admin.dulvSetupTypeDefault = 5;
    admin.setupWithExclusion = true;
    // The two values differ only in the bits 0x300000, which OEM 480 has in addition. Models
    // 93003, 93006 and 93007 clear bits from this value, so it has to be set before they run.
    remoteAccessCaps.authorities = oem == 480 ? 0x37FFDF : 0x7FFDF;
    removeEvents300003And4(*this);
}

void Q7ProductInfo_Family93000::adjustCapsAfterLoad93000(Q7ProductInfo_DVR& d) {
    const uint32_t model = modelCodeOf(d);
    // Models 93006 and 93007 lie outside the range and skip this block.
    if (model >= 93001 && model <= 93005) {
        if (d.swVersion == firstVersion && d.remoteWatchCaps.interactiveBandwidthControl)
            d.remoteWatchCaps.interactiveBandwidthControl = false;
        fillZeroAdminValues(d);
        auto& search = d.remoteSearchCaps.events;
        if (search.empty()) {
            add(search, {1, 2, 100, 201, 202});
            // 203 and 300 come back only if the stored event list still has them. Models 93001 to
            // 93003 drop both from that list, so their rebuilt search list stays without them,
            // while 93004 and 93005 keep both.
            if (d.eventCaps.events.contains(203)) add(search, {203});
            if (d.eventCaps.events.contains(300)) add(search, {300});
            add(search, {300001, 300002, 400000, 3, 100002, 200000, 200001, 200003, 200005});
        }
    }
    auto& access = d.remoteAccessableCaps;
    // Matches the OEM 360 case in setModel93004. OEM 440, which gets the same value there, is not
    // repaired here.
    if (oneOf(model, {93004, 93005}) && d.oem == 360 && access.supportPush == 0) access.supportPush = 1;
}

// ---- 10200 ----

Q7ProductInfo_Family10200::Q7ProductInfo_Family10200(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    // This family derives straight from the DVR base and takes nothing from the 90000 profile, so
    // a change there does not reach it.
    modelLine.push_back(modelCode);

    auto& access = remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = false;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    characterSetCaps.characterSet = 0;
    basicInfo.standAlone = true;
    basicInfo.hybrid = false;

    videoCodecInfo.codecs.insert(Q7ProductInfoCaps::VideoCodecInfo::Codec(2, true));
    // These counts are set here because both models read them back and pass them to setChannels,
    // where the other counts change.
    deviceCaps.audioInCount = 4;
    deviceCaps.audioOutCount = 1;

    auto& users = remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = users.audioOutCount = 0;
    remotePtzCaps.advancedPtz = true;
    remoteAudioCaps.type = 0;

    auto& admin = remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = true;
    admin.debugLog = admin.setupWithExclusion = admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 0;

    auto& watch = remoteWatchCaps;
    watch.motionDrawing = watch.audioSync = watch.interactiveBandwidthControl = false;
    watch.streamCount = 1;
    watch.xframe = true;
    watch.transferMultiStream = false;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    remoteRecordCaps.timeSync = remoteRecordCaps.retransfer = remoteRecordCaps.adaptiveRecording = false;

    auto& search = remoteSearchCaps;
    search.version = 2;
    search.tickType = 0;
    search.recInfoType = 1;
    search.archiveFandor = search.externalFandor = search.audioPlay = true;
    add(search.events, {1, 2, 100, 201, 202, 300, 300001, 300002, 400000, 3, 100002, 200000, 200001, 200003});
    search.virtualChannelMap = 0;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = false;
    clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    remoteArchiveCaps.version = 1;
    // Set directly in the family, since its models do not call setTextInSearch as most others do.
    textInSearchCaps.version = 2;
    textInSearchCaps.matchWholeWord = textInSearchCaps.transactionWise = false;

    add(eventCaps.events, {1, 2, 100, 101, 201, 202, 300, 301, 300000, 300001, 300002, 400000, 400001, 3, 4, 100002,
                           100003, 100000, 100001, 200000, 200001, 200002, 200003, 200004});
}

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model90001, 90001, Q7ProductInfo_Family90000) { setModel90001(*this, flag, true); }
// The factory table passes false for this model, while the other models with a flag get true.
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model90002, 90002, Q7ProductInfo_Family90000) {
    // The inherited audio counts go through unchanged, and with a false flag they are zeroed at
    // the end of this body.
    setChannels(*this, 4, deviceCaps.audioInCount, deviceCaps.audioOutCount, 4, 1, 0);
    remoteAccessCaps.watchCount = 2;
    // 64991 is 0xFDDF, which differs from the 0x1FFDF of models 90001 and 90003 by the bits
    // 0x10000 and 0x200.
    remoteAccessCaps.authorities = 64991;
    remoteSearchCaps.recInfoType = 1;
    remove(remoteSearchCaps.events, {203, 300, 300001, 300002});
    remoteClipCopyCaps.includeData &= ~0x1u;
    remoteClipCopyCaps.includeTextIn = false;
    remoteClipCopyCaps.excludePlayer = true;
    setTextInSearch(*this, 0);
    remove(eventCaps.events, {203, 204, 300, 301, 300001, 300002});
    if (!flag) remoteAccessableCaps.supportAudio = false;
    if (!flag) removeRecorderAudio(*this);
}
// Shares the body of 90001, but the false argument leaves out supportPush, supportNemlo and event
// 300011 for OEM 200.
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model90003, 90003, Q7ProductInfo_Family90000) { setModel90001(*this, flag, false); }

Q7_RECORDER_MODEL(Q7ProductInfo_Model91001, 91001, Q7ProductInfo_Family91000) {
    setModel91000(*this);
    remoteAdminCaps.deviceControlVersion = 0;
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model91002, 91002, Q7ProductInfo_Family91000) {
    setModel91000(*this);
    // The one difference from 91001: version 1 with control type 0, where 91001 stays at version
    // 0.
    remoteAdminCaps.deviceControlVersion = 1;
    add(remoteAdminCaps.deviceControlTypes, {0});
}

Q7_RECORDER_MODEL(Q7ProductInfo_Model91101, 91101, Q7ProductInfo_Family91100) {
    if (oem == 200) remoteAccessableCaps.supportPush = remoteAccessableCaps.supportNemlo = 1;
    setChannels(*this, 4, 1, 1, 0, 0, 4);
    remoteAccessCaps.authorities = 0x17EDF;
    setTextInSearch(*this, 2);
    // With no alarm inputs or outputs, this model also drops 1, 2, 3 and 4 from its events. The
    // family has already left 1, 2 and 3 out of the search list.
    remove(eventCaps.events, {1, 2, 300003, 300004, 3, 4});
    add(eventCaps.events, {300008, 300009, 1210000000, 1210000001, 1210000002, 300011});
    if (oem == 200) add(remoteSearchCaps.events, {300011});
}

Q7_RECORDER_MODEL(Q7ProductInfo_Model92001, 92001, Q7ProductInfo_Family92000) { setModel92000(*this); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model92002, 92002, Q7ProductInfo_Family92000) {
    setModel92000(*this);
    if (oem == 500) add(eventCaps.events, {300012, 300013, 300014});
}

// Derives from 92000 but does not call setModel92000, which would strip the audio. It repeats the
// shared settings and sets the audio columns itself.
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model92101, 92101, Q7ProductInfo_Family92100) {
    auto& access = remoteAccessableCaps;
    access.supportAudio = false;
    if (oneOf(oem, {360, 240})) access.supportPush = access.supportNemlo = 1;
    replace(audioCodecInfo.codecs, {Q7ProductInfoCaps::AudioCodecInfo::Codec(5)});
    setChannels(*this, 4, 4, 1, 0, 0, deviceCaps.textInCount);
    remoteAccessCaps.watchCount = 10;
    remoteAccessCaps.audioInCount = remoteAccessCaps.audioOutCount = 1;
    remoteAccessCaps.authorities = 0x3C5F;
    remotePtzCaps.advancedPtz = false;
    remoteAudioCaps.type = 4;
    remoteAdminCaps.remotePanicRecording = false;
    remoteWatchCaps.audioSync = true;
    remoteSearchCaps.recInfoType = 2;
    remoteSearchCaps.audioPlay = true;
    addSearchEvents92000(*this);
    remoteClipCopyCaps.includeData &= ~0x1u;
    remoteClipCopyCaps.includeTextIn = false;
    setTextInSearch(*this, 0);
    remove(eventCaps.events, {1, 2, 3, 4, 203, 204, 300, 301, 300001, 300002, 300003, 300004});
    // Must stay at the end, because it takes back the codec, counts, audio type, playback and
    // audioSync set above. The other settings, such as recInfoType 2, are the same with and
    // without audio.
    if (!flag) {
        access.supportAudio = false;
        removeRecorderAudio(*this);
        remoteWatchCaps.audioSync = false;
    }
}

Q7_RECORDER_MODEL(Q7ProductInfo_Model93001, 93001, Q7ProductInfo_Family93000) {
    setChannels(*this, 4, 4, 1, 4, 1, 0);
    remoteAdminCaps.deviceControlVersion = 0;
    setModel93001(*this);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model93002, 93002, Q7ProductInfo_Family93000) {
    setChannels(*this, 8, 8, 1, 8, 1, 0);
    remoteAdminCaps.deviceControlVersion = 0;
    setModel93001(*this);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model93003, 93003, Q7ProductInfo_Family93000) {
    setChannels(*this, 4, 1, 1, 4, 1, 0);
    remoteAdminCaps.deviceControlVersion = 0;
    // Clears two bits of the family value: 0x7FFDF becomes 0x6FDDF, and for OEM 480 0x37FFDF
    // becomes 0x36FDDF.
    remoteAccessCaps.authorities &= ~0x10200u;
    audioLess(*this);
    remoteAccessCaps.audioInCount = 10;
    remoteWatchCaps.audioSync = true;
    reducedSearch(*this);
    remoteClipCopyCaps.includeData &= ~0x1u;
    remoteClipCopyCaps.excludePlayer = true;
}
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model93004, 93004, Q7ProductInfo_Family93000) {
    setChannels(*this, 4, 4, 1, 4, 1, 4);
    remoteAdminCaps.deviceControlVersion = 0;
    setModel93004(*this, flag);
}
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model93005, 93005, Q7ProductInfo_Family93000) {
    // Twice the cameras, alarm inputs and text inputs of 93004, but still 4 audio inputs.
    setChannels(*this, 8, 4, 1, 8, 1, 8);
    remoteAdminCaps.deviceControlVersion = 0;
    setModel93004(*this, flag);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model93006, 93006, Q7ProductInfo_Family93000) {
    setChannels(*this, 4, 1, 1, 4, 1, 4);
    remoteAdminCaps.deviceControlVersion = 0;
    remoteAccessCaps.authorities &= ~0x10200u;
    audioLess(*this);
    remoteAccessCaps.audioInCount = 10;
    remoteAdminCaps.beepControl = 1;
    remoteWatchCaps.audioSync = true;
    remoteSearchCaps.recInfoType = 1;
    // Does not use reducedSearch, because this model keeps event 300 and text-in search and gives
    // up only 203 and, in the event list, 204.
    remove(remoteSearchCaps.events, {203});
    add(remoteSearchCaps.events, {303});
    remoteClipCopyCaps.includeTextIn = true;
    remoteClipCopyCaps.includeData = 1;
    setTextInSearch(*this, 2);
    add(eventCaps.events, {303, 304});
    remove(eventCaps.events, {203, 204});
}
Q7_RECORDER_MODEL_OWN_FLAG(Q7ProductInfo_Model93007, 93007, Q7ProductInfo_Family93000) {
    setChannels(*this, 4, 1, 1, 4, 1, 0);
    remoteAdminCaps.deviceControlVersion = 0;
    audioLess(*this);
    if (oem == 200) remoteAccessableCaps.supportPush = remoteAccessableCaps.supportNemlo = 1;
    remoteAccessCaps.authorities &= ~0x10200u;
    // OEM 200 keeps the type 2 of the 90000 profile; the others get 1.
    remoteSearchCaps.recInfoType = oem == 200 ? 2 : 1;
    remove(remoteSearchCaps.events, {203, 300});
    remoteClipCopyCaps.includeTextIn = false;
    remoteClipCopyCaps.includeData = 0;
    setTextInSearch(*this, 0);
    remove(eventCaps.events, {203, 204, 300, 301});
    // Added after the removals above and for OEM 200 only. Unlike the 91000 list, this group also
    // includes 1210000003.
    if (oem == 200) add(remoteSearchCaps.events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    if (oem == 200) add(eventCaps.events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    // Runs last so that a false flag can zero the 1 audio input and 1 output that setChannels set
    // at the top.
    audioBlock(*this, flag);
}

Q7_RECORDER_MODEL(Q7ProductInfo_Model10201, 10201, Q7ProductInfo_Family10200) {
    // Cameras, alarms and text inputs all become 9, while the audio counts keep the family's 4 and
    // 1.
    setChannels(*this, 9, deviceCaps.audioInCount, deviceCaps.audioOutCount, 9, 9, 9);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model10202, 10202, Q7ProductInfo_Family10200) {
    setChannels(*this, 16, deviceCaps.audioInCount, deviceCaps.audioOutCount, 16, 16, 16);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Entries must be in rising order of code with no code twice, or the check below stops the build.
// A new model goes in at its numeric place, whatever its family. 91100 is the only family code
// listed, and it uses the constructor without a model code.
constexpr std::array recorders = {
    oemName<Q7ProductInfo_Model10201>(video, 10201),
    oemName<Q7ProductInfo_Model10202>(video, 10202),
    oemNameFlag<Q7ProductInfo_Model90001>(video, 90001, true),
    oemNameFlag<Q7ProductInfo_Model90002>(video, 90002, false),
    oemNameFlag<Q7ProductInfo_Model90003>(video, 90003, true),
    oemName<Q7ProductInfo_Model91001>(video, 91001),
    oemName<Q7ProductInfo_Model91002>(video, 91002),
    oemName<Q7ProductInfo_Family91100>(video, 91100),
    oemName<Q7ProductInfo_Model91101>(video, 91101),
    oemName<Q7ProductInfo_Model92001>(video, 92001),
    oemName<Q7ProductInfo_Model92002>(video, 92002),
    oemNameFlag<Q7ProductInfo_Model92101>(video, 92101, true),
    oemName<Q7ProductInfo_Model93001>(video, 93001),
    oemName<Q7ProductInfo_Model93002>(video, 93002),
    oemName<Q7ProductInfo_Model93003>(video, 93003),
    oemNameFlag<Q7ProductInfo_Model93004>(video, 93004, true),
    oemNameFlag<Q7ProductInfo_Model93005>(video, 93005, true),
    oemName<Q7ProductInfo_Model93006>(video, 93006),
    oemNameFlag<Q7ProductInfo_Model93007>(video, 93007, true),
};
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller has nothing to free.
std::span<const Entry> family90000Entries() { return recorders; }

}  // namespace Morv::catalogue
