// Recorder families 450000 to 454000, 480000, 510000, 2270000, 2271000, 2360000 and 2361000 and
// their models.
#include "Q7ProductInfo/catalogue/recorders/Family450000.h"

#include "Q7ProductInfo/catalogue/recorders/Family980000.h"
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv {

using namespace catalogue;

// Builds the capability record of a recorder model in layers. A shared builder fills in the
// defaults, the family constructor applies family and OEM changes on top, and the model body sets
// the channel counts and trims what that model lacks. The layers write to the same
// Q7ProductInfo_DVR object, so a later step wins and the order of calls is part of the result.
// This builder also takes a set of differences, with which families 480000 and 510000 leave out or
// replace single defaults. The table at the end ties the model codes to the constructors.
void catalogue::buildCommonCaps450000(Q7ProductInfo_DVR& d, uint32_t, uint32_t oem,
                                      const Differences450000& differences) {
    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = false;
    access.supportRecord = false;
    access.supportPelvane = access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    // OEM 300 is not in this list. Family 451000 switches push on for it after this builder has
    // run.
    access.supportPush = oneOf(oem, {410, 242}) ? 1 : 0;
    access.supportNemlo = 1;

    d.characterSetCaps.characterSet = 0;

    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    d.basicInfo.nvrType = 0;
    d.basicInfo.analogHd = true;
    d.basicInfo.analogHdType = 1;

    addVideoCodecs(d.videoCodecInfo, {4});
    addAudioCodecs(d.audioCodecInfo, {4});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // Of the low 20 bits only 5 and 14 are clear. Later steps clear bits 8, 15 and 19 (0x100,
    // 0x8000 and 0x80000) in different combinations.
    users.authorities = 0xFBFDF;

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    add(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 1;
    if (differences.uPnPCheck) admin.uPnPCheckVersion = 1;
    if (oem == 410 && differences.oem410InstantRecording) admin.instantRecordingType = 2;
    // A negative value leaves the field untouched, while 0 is stored like any other version:
    // family 480000 passes -1 and skips this, family 510000 passes 0 and writes it.
    if (differences.factoryDiagnosis >= 0)
        admin.factoryDiagnosisSupportVersion = static_cast<uint8_t>(differences.factoryDiagnosis);

    auto& watch = d.remoteWatchCaps;
    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    // A count of zero or more from the caller wins over the OEM rule. A negative one means 1
    // stream for OEM 480 and 2 for other OEMs. Family 510000 passes 2, so OEM 480 gets 2 streams
    // there. The multi-stream switch is derived from the count, so 1 gives false and 2 gives true.
    const int streams = differences.streamCount >= 0 ? differences.streamCount : (oem == 480 ? 1 : 2);
    watch.transferMultiStream = streams > 1;
    watch.streamCount = static_cast<uint8_t>(streams);
    watch.tickType = 1;
    if (differences.watchCommandTypes) add(watch.commandTypes, {0});
    watch.interactiveBandwidthControlVersion = 0;

    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});

    d.remoteAudioCaps.type = 4;

    auto& record = d.remoteRecordCaps;
    record.timeSync = record.retransfer = record.adaptiveRecording = false;

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 2;
    search.externalFandor = true;
    search.audioPlay = true;
    // This list is narrower than the event list further down: it has 1 to 3 but not 4, 203 but not
    // 204, and 300 but not 301. Steps that drop a feature therefore remove different codes from
    // the two lists, and a change to one usually needs its counterpart in the other.
    add(search.events, {1, 2, 3, 100, 201, 202, 203, 300, 100002, 200000, 200001, 200003, 200005, 300001, 300002,
                        300003, 300004, 400000});
    if (oem == 410 && differences.oem410Events) add(search.events, {400002, 400003});
    if (oem == 410 && differences.oem410PrivacyZone) search.privacyZoneInfoVersion = 1;
    search.virtualChannelMap = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;

    d.remoteArchiveCaps.version = 1;

    d.textInSearchCaps.version = 2;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = true;

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 200, 201, 202, 203, 204, 300, 301, 100000, 100001, 100002, 100003});
    addRange(events, 200000, 200008);
    addRange(events, 300000, 300007);
    add(events, {400000, 400001});
    // Uses the same condition as the search list above, so that this step puts 400002 and 400003
    // in both lists or in neither.
    if (oem == 410 && differences.oem410Events) add(events, {400002, 400003});
    d.eventCaps.type = 1;

    d.recordDbCaps.type = 3;
}

// OEM-200 step of families 450000 and 451000. Audio is described in several places that have to
// agree, so the codecs, the audio type, the user counts, playback, the authority bits and the
// event codes are all changed here. It must run after the builder, which would otherwise put the
// removed codes back.
void catalogue::applyOem200Caps450000(Q7ProductInfo_DVR& d) {
    // Clears bits 8, 15 and 19, which turns the builder's 0xFBFDF into 0x73EDF.
    d.remoteAccessCaps.authorities &= ~(0x100u | 0x8000u | 0x80000u);
    auto& device = d.deviceCaps;
    device.audioInCount = device.audioOutCount = device.alarmInCount = device.alarmOutCount = 0;
    d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 0;
    auto& access = d.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = access.supportVnc = false;
    // The list is emptied together with the switch, so that no encryption type stays listed for a
    // VNC access that is off.
    access.vncEncryptionType.clear();
    access.supportPush = 1;
    d.remoteWatchCaps.transferMultiStream = true;
    d.remoteWatchCaps.streamCount = 2;
    d.remoteSearchCaps.audioPlay = false;
    add(d.remoteSearchCaps.events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    remove(d.remoteSearchCaps.events, {1, 2, 3, 203});
    add(d.eventCaps.events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    remove(d.eventCaps.events, {1, 2, 3, 4, 203, 204});
    d.audioCodecInfo.codecs.clear();
    d.remoteAudioCaps.type = 0;
}

// OEM-200 step of families 452000, 453000 and 454000. Unlike applyOem200Caps450000 it leaves the
// audio settings alone and ends with VNC on. Models without audio remove it later in their own
// finishing step.
void catalogue::applyOem200Caps452000(Q7ProductInfo_DVR& d) {
    auto& admin = d.remoteAdminCaps;
    // Only these two models get the password recovery settings. The choice depends on the model
    // code, which the family constructors put into modelLine before they run any capability step.
    if (oneOf(lastCode(d), {452003, 454003})) {
        replace(admin.passwordReissueMethods, {0, 1});
        replace(admin.mandatoryRecoveryAuthTypes, {0, 1});
        admin.mandatoryRecoveryAuthTypesUsage = 2;
        admin.regModePasswordResetType = 0;
    }
    admin.crmRemoteControlType = 1;
    admin.crmRemoteDiagnosisType = 1;
    admin.remoteUpgradeProtocolVersion = 1;
    d.remoteAccessCaps.authorities &= ~0x80000u;
    auto& access = d.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = false;
    // Families 453000 and 454000 have switched VNC off and emptied its list just before this call,
    // so both have to be set again here.
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    access.supportPush = 1;
    d.remoteWatchCaps.transferMultiStream = true;
    d.remoteWatchCaps.streamCount = 2;
    add(d.remoteSearchCaps.events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    remove(d.remoteSearchCaps.events, {203});
    add(d.eventCaps.events, {300011, 1210000000, 1210000001, 1210000002, 1210000003});
    remove(d.eventCaps.events, {203, 204});
}

namespace {

// The OEM-280 reduction of families 451000 and 452000.
void applyOem280Reduction450000(Q7ProductInfo_DVR& d) {
    // Has to run after addSearchEvents451000, because it takes back the codes 104 and 105 and the
    // privacy zone version set there. In the opposite order they would return.
    auto& access = d.remoteAccessableCaps;
    access.supportVnc = false;
    access.vncEncryptionType.clear();
    access.supportNemlo = 0;
    d.remoteAccessCaps.authorities &= ~0x80000u;
    remove(d.remoteSearchCaps.events, {300, 104});
    add(d.remoteSearchCaps.events, {300011});
    d.remoteSearchCaps.privacyZoneInfoVersion = 0;
    // Clears bit 0 only and would keep any other bit. The builder's value 1 becomes 0.
    d.remoteClipCopyCaps.includeData &= ~0x1u;
    d.remoteClipCopyCaps.includeTextIn = false;
    d.textInSearchCaps.version = 0;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    // The switch and the count are set as a pair, following the builder's rule that multi-stream
    // is true only above 1 stream.
    d.remoteWatchCaps.transferMultiStream = false;
    d.remoteWatchCaps.streamCount = 1;
    remove(d.eventCaps.events, {300, 301, 104, 105});
    add(d.eventCaps.events, {300011});
    d.deviceCaps.textInCount = 0;
}

// The unconditional changes of 451000 and 452000.
void addSearchEvents451000(Q7ProductInfo_DVR& d) {
    // 104 goes into both lists, 105 only into the event list, just as 4, 204 and 301 are kept out
    // of the search list.
    add(d.remoteSearchCaps.events, {104});
    d.remoteSearchCaps.privacyZoneInfoVersion = 1;
    add(d.eventCaps.events, {104, 105});
}

// Families 453000 and 454000, around their OEM changes.
void applyFamily453000(Q7ProductInfo_DVR& d) {
    const uint32_t oem = d.oem;
    auto& access = d.remoteAccessableCaps;
    // Has to come before the OEM-200 step, which turns VNC on again and adds type 0. If it ran
    // afterwards, OEM 200 would lose VNC.
    access.supportVnc = false;
    access.vncEncryptionType.clear();
    d.remoteWatchCaps.audioSync = false;
    d.remoteWatchCaps.supportRequestKeyFrame = 1;
    add(d.remoteWatchCaps.codecs, {2});
    if (oem == 200) applyOem200Caps452000(d);
    // OEM 200 already has the same three changes from the call above: no RTP, no RTSP, and 300011
    // in both lists.
    if (oem == 590) {
        access.supportRtp = access.supportRtsp = false;
        addBothEvents(d, {300011});
    }
    // From here on the settings apply whatever the OEM is and override the earlier layers.
    // beepControl, for example, falls from the builder's 1 to 0.
    d.remoteAdminCaps.beepControl = 0;
    d.remoteAdminCaps.uPnPCheckVersion = 1;
    add(d.remoteSearchCaps.events, {104});
    d.remoteClipCopyCaps.includeData &= ~0x1u;
    d.remoteSearchCaps.privacyZoneInfoVersion = 1;
    d.remoteSearchCaps.multiStreamSearchVersion = 1;
    d.remoteRecordCaps.supportDualRecording = 1;
    access.supportPelvane = false;
    // Text-in is described by the clip flag, the search version and the two match options, so
    // these are switched off together. The matching event codes go later, in finishReduced450000.
    d.remoteClipCopyCaps.includeTextIn = false;
    d.textInSearchCaps.version = 0;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    add(d.eventCaps.events, {104, 105});
}

// The no-audio finishing of models 450002, 451002, 452002 and 452003.
void finishNoAudio450000(Q7ProductInfo_DVR& d) {
    // For OEM 200 the constructors of families 450000 and 451000 have already made these changes,
    // so the step then repeats them. It matters for the other OEMs and for family 452000, whose
    // OEM-200 step keeps audio.
    d.audioCodecInfo.codecs.clear();
    // Bit 19 is left as it is, unlike in finishReduced450000. An unchanged builder mask of 0xFBFDF
    // becomes 0xF3EDF.
    d.remoteAccessCaps.authorities &= ~(0x100u | 0x8000u);
    d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 0;
    d.remoteSearchCaps.audioPlay = false;
    remove(d.remoteSearchCaps.events, {1, 2, 3});
    remove(d.eventCaps.events, {1, 2, 3, 4});
    d.remoteAudioCaps.type = 0;
}

// The reduced finishing of the models of 453000 and 454000.
void finishReduced450000(Q7ProductInfo_DVR& d, uint8_t watchCount) {
    d.audioCodecInfo.codecs.clear();
    auto& users = d.remoteAccessCaps;
    // Also clears bit 19, so the builder's 0xFBFDF ends as 0x73EDF.
    users.authorities &= ~(0x100u | 0x8000u | 0x80000u);
    users.watchCount = watchCount;
    users.searchCount = 1;
    users.audioInCount = users.audioOutCount = 0;
    add(users.allAuthorities, {37, 33});
    // Called only after the mask has been trimmed, so that it works from the final value and not
    // from the builder's wider one.
    users.setAllAuthoritiesFromMask();
    d.remoteSearchCaps.audioPlay = false;
    // Besides the codes 1 to 3 that finishNoAudio450000 removes, this drops 300, 300003 and
    // 300004. The event list below loses 4 and 301 as well.
    remove(d.remoteSearchCaps.events, {1, 2, 3, 300, 300003, 300004});
    remove(d.eventCaps.events, {1, 2, 3, 4, 300, 301, 300003, 300004});
    d.remoteAudioCaps.type = 0;
}

// A model of 453000 or 454000: no audio, alarm or text channel.
void setReducedModel450000(Q7ProductInfo_DVR& d, uint8_t cameras, bool variantBlock, bool flag,
                           uint8_t watchCount) {
    setCounts(d, cameras, 0, 0, 0, 0, 0);
    // The variant block needs three things: a model that allows it, the flag, and OEM 410. It runs
    // before the finishing step, so that the reduced user limits and event lists have the last
    // word.
    if (variantBlock && flag && d.oem == 410) applyVariantBlock(d, true);
    finishReduced450000(d, watchCount);
}

// What models 2360001 and 2361001 do after the builder.
void applyModel2360000(Q7ProductInfo_DVR& d, uint8_t cameras, bool flag) {
    const uint32_t oem = d.oem;
    auto& access = d.remoteAccessableCaps;
    // Follows the order of applyFamily453000, but from the model body: VNC goes off first, so that
    // the OEM-200 step can turn it on again.
    access.supportVnc = false;
    access.vncEncryptionType.clear();
    d.remoteWatchCaps.supportRequestKeyFrame = 1;
    add(d.remoteWatchCaps.codecs, {2});
    if (oem == 200) applyOem200Caps2360000(d);
    if (oem == 590) {
        access.supportRtp = access.supportRtsp = false;
        addBothEvents(d, {300011});
    }
    d.remoteClipCopyCaps.includeData &= ~0x1u;
    d.remoteAdminCaps.uPnPCheckVersion = 1;
    d.remoteSearchCaps.privacyZoneInfoVersion = 1;
    d.remoteSearchCaps.multiStreamSearchVersion = 1;
    d.remoteRecordCaps.supportDualRecording = 1;
    access.supportPelvane = false;
    d.remoteClipCopyCaps.includeTextIn = false;
    d.textInSearchCaps.version = 0;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;
    setCounts(d, cameras, 1, 1, 4, 1, 0);
    // Stands between the counts and the user limits, so that the limits below are written last.
    if (flag && oem == 410) applyVariantBlock(d, true);
    auto& users = d.remoteAccessCaps;
    users.authorities &= ~0x80000u;
    // Taken from the device and not from the cameras argument, so it has to be read after
    // setCounts.
    users.watchCount = d.deviceCaps.cameraCount;
    users.searchCount = 1;
    users.audioInCount = users.audioOutCount = 1;
    add(users.allAuthorities, {37, 33});
    // Has to follow the clearing of bit 19 above, so that it sees the final mask.
    users.setAllAuthoritiesFromMask();
    // The codes 1 to 4, which the no-audio steps remove, stay here, because these models keep one
    // audio user in each direction.
    remove(d.remoteSearchCaps.events, {300, 300003, 300004});
    remove(d.eventCaps.events, {300, 301, 300003, 300004});
}

// What models 2270001 and 2271001 set after the builder.
void setModel2270000(Q7ProductInfo_DVR& d, uint8_t cameras, bool flag) {
    // The counts are the same as in applyModel2360000, but the variant block is called with false
    // here and with true there.
    setCounts(d, cameras, 1, 1, 4, 1, 0);
    if (flag && d.oem == 410) applyVariantBlock(d, false);
}

}  // namespace

// Sets the full defaults of families 2270000 and 2271000. Much of what families 453000 and 454000
// change after their builder is already part of the defaults here: no VNC, watch codec 2, the key
// frame request, dual recording and the codes 104 and 105. The constructors of these families
// therefore need no further step after it.
void catalogue::buildCommonCaps2270000(Q7ProductInfo_DVR& d, uint32_t, uint32_t oem, uint16_t firmwareType) {
    // OEM 300 is treated like OEM 410 for instant recording and for 400002 and 400003, but not for
    // the password settings, which are tied to OEM 410 alone.
    const bool oem410or300 = oneOf(oem, {410, 300});

    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.saveEncryptionType = 1;
    access.supportAdmin = access.supportWatch = access.supportSearch = true;
    access.supportAudio = access.supportRecord = access.supportPelvane = false;
    access.supportNamvo = true;
    access.supportDdns = access.supportOnvif = access.supportVnc = false;
    access.vncEncryptionType.clear();
    access.supportPush = oneOf(oem, {410, 300, 242}) ? 1 : 0;
    access.supportNemlo = 1;

    d.characterSetCaps.characterSet = 0;
    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    d.basicInfo.nvrType = 0;
    d.basicInfo.analogHd = true;
    d.basicInfo.analogHdType = 1;

    addVideoCodecs(d.videoCodecInfo, {4, 7});
    addAudioCodecs(d.audioCodecInfo, {4});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    // This is the mask of buildCommonCaps450000 with bit 19 already cleared: 0xFBFDF less 0x80000.
    // It has to be in place before setAllAuthoritiesFromMask is called.
    users.authorities = 0x7BFDF;
    add(users.allAuthorities, {37, 33});
    users.setAllAuthoritiesFromMask();

    auto& admin = d.remoteAdminCaps;
    admin.remotePanicRecording = true;
    admin.upgradeType = 2;
    admin.eventLog = admin.debugLog = admin.setupWithExclusion = true;
    admin.partialSetup = false;
    admin.partialSetupVersion = 0;
    admin.logSearchFilter = 1;
    add(admin.remoteResetTypes, {1, 2, 3, 4, 5, 6, 7});
    admin.deviceInfo = true;
    admin.beepControl = 1;
    admin.uPnPCheckVersion = 1;
    admin.factoryDiagnosisSupportVersion = 1;
    if (oem410or300) admin.instantRecordingType = 2;
    // Both conditions must hold. OEM 410 with another firmware type keeps the values these two
    // fields had before.
    if (oem == 410 && firmwareType == 1) {
        admin.regModePasswordResetType = 2;
        admin.passwordComplexityType = 1;
    }

    auto& watch = d.remoteWatchCaps;
    watch.xframe = watch.motionDrawing = watch.interactiveBandwidthControl = false;
    watch.audioSync = true;
    // Both lines test for OEM 480, so it gets 1 stream with multi-stream off, and the other OEMs
    // get 2 with it on.
    watch.transferMultiStream = oem != 480;
    watch.streamCount = oem == 480 ? 1 : 2;
    watch.tickType = 1;
    add(watch.commandTypes, {0});
    watch.interactiveBandwidthControlVersion = 0;
    watch.supportRequestKeyFrame = 1;
    add(watch.codecs, {2});

    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});
    d.remoteAudioCaps.type = 4;

    auto& record = d.remoteRecordCaps;
    record.timeSync = record.retransfer = record.adaptiveRecording = false;
    record.supportDualRecording = 1;

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 2;
    search.externalFandor = true;
    search.audioPlay = true;
    // Leaves out 300, 300003 and 300004 from the start, in line with text-in being off below. The
    // 450000 list contains them, and its reduced models have to remove them.
    add(search.events, {1, 2, 3, 100, 104, 201, 202, 203, 100002, 200000, 200001, 200003, 200005, 300001, 300002,
                        400000});
    if (oem410or300) add(search.events, {400002, 400003});
    search.privacyZoneInfoVersion = 1;
    search.multiStreamSearchVersion = 1;
    search.virtualChannelMap = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = true;
    clip.includeTextIn = false;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 0;
    d.remoteArchiveCaps.version = 1;
    d.textInSearchCaps.version = 0;
    d.textInSearchCaps.matchWholeWord = d.textInSearchCaps.transactionWise = false;

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 104, 105, 200, 201, 202, 203, 204});
    addRange(events, 100000, 100003);
    addRange(events, 200000, 200008);
    // Listed one by one because 300003 and 300004 are left out, so a range from 300000 to 300007
    // would not fit.
    add(events, {300000, 300001, 300002, 300005, 300006, 300007, 400000, 400001});
    if (oem410or300) add(events, {400002, 400003});
    d.eventCaps.type = 1;
    d.recordDbCaps.type = 3;
}

// OEM-200 step of models 2360001 and 2361001, called from applyModel2360000 once VNC is off. The
// password recovery settings that applyOem200Caps452000 limits to two models are set here without
// a check of the model code. Partial setup version 2 and the dump type are added to them.
void catalogue::applyOem200Caps2360000(Q7ProductInfo_DVR& d) {
    auto& admin = d.remoteAdminCaps;
    replace(admin.passwordReissueMethods, {0, 1});
    replace(admin.mandatoryRecoveryAuthTypes, {0, 1});
    admin.mandatoryRecoveryAuthTypesUsage = 2;
    admin.regModePasswordResetType = 0;
    admin.partialSetup = true;
    admin.partialSetupVersion = 2;
    admin.crmRemoteControlType = 1;
    admin.crmRemoteDiagnosisType = 1;
    admin.remoteUpgradeProtocolVersion = 1;
    admin.troubleshootDumpSupportType = 2;
    d.remoteAccessCaps.authorities &= ~0x80000u;
    auto& access = d.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    access.supportPush = 1;
    d.remoteWatchCaps.transferMultiStream = true;
    d.remoteWatchCaps.streamCount = 2;
    addBothEvents(d, {300011});
}

// The OEM step comes after the builder because it removes codes and clears bits that the builder
// has just set.
Q7ProductInfo_Family450000::Q7ProductInfo_Family450000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    buildCommonCaps450000(*this, modelCode, oem);
    if (oem == 200) applyOem200Caps450000(*this);
}

// The family's own events come before the OEM steps, since OEM 280 removes them again. At most one
// of the three OEM blocks runs, as they test for different values.
Q7ProductInfo_Family451000::Q7ProductInfo_Family451000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    buildCommonCaps450000(*this, modelCode, oem);
    addSearchEvents451000(*this);
    if (oem == 200) applyOem200Caps450000(*this);
    if (oem == 280) applyOem280Reduction450000(*this);
    // Gives OEM 300 the values that the builder reserves for OEM 410: push, instant recording type
    // 2, and the codes 400002 and 400003 in both lists.
    if (oem == 300) {
        remoteAccessableCaps.supportPush = 1;
        remoteAdminCaps.instantRecordingType = 2;
        addBothEvents(*this, {400002, 400003});
    }
}

// Differs from family 451000 in two ways: OEM 200 uses the step that keeps audio and VNC, and OEM
// 300 gets no changes of its own.
Q7ProductInfo_Family452000::Q7ProductInfo_Family452000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    buildCommonCaps450000(*this, modelCode, oem);
    addSearchEvents451000(*this);
    if (oem == 200) applyOem200Caps452000(*this);
    if (oem == 280) applyOem280Reduction450000(*this);
}

Q7ProductInfo_Family453000::Q7ProductInfo_Family453000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    // The parameter hides the member of the same name. Without this-> the line would assign the
    // parameter to itself and leave the member unset.
    this->firmwareType = firmwareType;
    buildCommonCaps450000(*this, modelCode, oem);
    applyFamily453000(*this);
}

// Runs the same steps as family 453000 and differs in its family code. Only model 454003 is
// treated apart, by the model check in the OEM-200 step.
Q7ProductInfo_Family454000::Q7ProductInfo_Family454000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    this->firmwareType = firmwareType;
    buildCommonCaps450000(*this, modelCode, oem);
    applyFamily453000(*this);
}

// Turns off the optional parts of the builder. With a fixed count of 1 stream, multi-stream stays
// off for any OEM, and -1 leaves the factory diagnosis version unwritten.
Q7ProductInfo_Family480000::Q7ProductInfo_Family480000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    buildCommonCaps450000(*this, modelCode, oem,
                          {.uPnPCheck = false, .factoryDiagnosis = -1, .oem410InstantRecording = false,
                           .streamCount = 1, .watchCommandTypes = false, .oem410Events = false,
                           .oem410PrivacyZone = false});
}

// Keeps instant recording and the extra events for OEM 410, but not the privacy zone version. The
// stream count is fixed at 2, so the rule for OEM 480 does not apply.
Q7ProductInfo_Family510000::Q7ProductInfo_Family510000(uint32_t modelCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    buildCommonCaps450000(*this, modelCode, oem,
                          {.uPnPCheck = false, .factoryDiagnosis = 0, .oem410InstantRecording = true,
                           .streamCount = 2, .watchCommandTypes = false, .oem410Events = true,
                           .oem410PrivacyZone = false});
}

// Defines a family constructor that records the model code and the firmware type and then leaves
// the rest to the builder passed in. Both are stored before the builder runs, so it can rely on
// them in the object too.
#define Q7_FAMILY_WITH_BUILDER(Name, Build)                                                                   \
    Name::Name(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name)                 \
        : Q7ProductInfo_DVR(1, familyCode, oem, name) {                                                       \
        modelLine.push_back(modelCode);                                                                       \
        this->firmwareType = firmwareType;                                                                    \
        Build(*this, modelCode, oem, firmwareType);                                                           \
    }
// The four families share two builders, so a change to one builder reaches both of its families.
Q7_FAMILY_WITH_BUILDER(Q7ProductInfo_Family2270000, buildCommonCaps2270000)
Q7_FAMILY_WITH_BUILDER(Q7ProductInfo_Family2271000, buildCommonCaps2270000)
Q7_FAMILY_WITH_BUILDER(Q7ProductInfo_Family2360000, buildCommonCaps2360000)
Q7_FAMILY_WITH_BUILDER(Q7ProductInfo_Family2361000, buildCommonCaps2360000)
#undef Q7_FAMILY_WITH_BUILDER

}  // namespace Morv

// ---- Models ----

Q7_RECORDER_MODEL(Q7ProductInfo_Model450001, 450001, Q7ProductInfo_Family450000) { setCounts(*this, 4, 4, 1, 4, 1, 4); }
// setCounts runs in the model body, after the family constructor, so its values replace any device
// counts set there.
Q7_RECORDER_MODEL(Q7ProductInfo_Model450002, 450002, Q7ProductInfo_Family450000) {
    setCounts(*this, 4, 0, 0, 0, 0, 4);
    finishNoAudio450000(*this);
    // Set for this model only. Model 450001 does not get these two values from its family's
    // OEM-200 step.
    if (oem == 200) {
        remoteAdminCaps.regModePasswordResetType = 0;
        remoteAdminCaps.remoteUpgradeProtocolVersion = 1;
    }
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model451001, 451001, Q7ProductInfo_Family451000) {
    setCounts(*this, 4, 4, 1, 4, 1, 4);
    // The OEM-200 step in the family constructor has already zeroed these counts, but setCounts
    // has just filled them again, so they are cleared once more.
    if (oem == 200) deviceCaps.audioInCount = deviceCaps.audioOutCount = deviceCaps.alarmInCount = deviceCaps.alarmOutCount = 0;
    // Repeated for the same reason: the OEM-280 reduction set this to 0 before setCounts ran.
    if (oem == 280) deviceCaps.textInCount = 0;
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model451002, 451002, Q7ProductInfo_Family451000) {
    setCounts(*this, 4, 0, 0, 0, 0, 4);
    finishNoAudio450000(*this);
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model452001, 452001, Q7ProductInfo_Family452000) {
    setCounts(*this, 8, 4, 1, 8, 1, 8);
    // Restores the 0 from the OEM-280 reduction, which setCounts has overwritten.
    if (oem == 280) deviceCaps.textInCount = 0;
}
Q7_RECORDER_MODEL(Q7ProductInfo_Model452002, 452002, Q7ProductInfo_Family452000) {
    setCounts(*this, 8, 0, 0, 0, 0, 8);
    finishNoAudio450000(*this);
}
// The body matches that of model 452002. The two differ under OEM 200, where the family
// constructor gives only 452003 the password recovery settings.
Q7_RECORDER_MODEL(Q7ProductInfo_Model452003, 452003, Q7ProductInfo_Family452000) {
    setCounts(*this, 8, 0, 0, 0, 0, 8);
    finishNoAudio450000(*this);
}
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model453001, 453001, Q7ProductInfo_Family453000) { setReducedModel450000(*this, 4, true, flag, 4); }
// Passes false for the variant block, so the flag has no effect on this model. The same holds for
// 454002.
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model453002, 453002, Q7ProductInfo_Family453000) { setReducedModel450000(*this, 4, false, flag, 4); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model454001, 454001, Q7ProductInfo_Family454000) { setReducedModel450000(*this, 8, true, flag, 8); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model454002, 454002, Q7ProductInfo_Family454000) { setReducedModel450000(*this, 8, false, flag, 8); }
// Has 4 cameras and 4 watch users, although the other models of family 454000 have 8 of each.
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model454003, 454003, Q7ProductInfo_Family454000) { setReducedModel450000(*this, 4, true, flag, 4); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model454004, 454004, Q7ProductInfo_Family454000) { setReducedModel450000(*this, 8, true, flag, 8); }

Q7_RECORDER_MODEL(Q7ProductInfo_Model480001, 480001, Q7ProductInfo_Family480000) { setCounts(*this, 4, 4, 1, 4, 1, 4); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model510001, 510001, Q7ProductInfo_Family510000) { setCounts(*this, 16, 4, 1, 16, 2, 16); }
Q7_RECORDER_MODEL(Q7ProductInfo_Model510002, 510002, Q7ProductInfo_Family510000) { setCounts(*this, 8, 4, 1, 8, 2, 8); }

// These three settings belong to this model only; 2271001 does without them. They are written
// before the shared step, so a variant block would be applied on top of them.
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model2270001, 2270001, Q7ProductInfo_Family2270000) {
    remoteWatchCaps.supportUseFrameAck = 1;
    remoteAdminCaps.dulvSetupType = 9;
    remoteAdminCaps.remoteCheckProtocolType = 3;
    setModel2270000(*this, 4, flag);
}
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model2271001, 2271001, Q7ProductInfo_Family2271000) { setModel2270000(*this, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model2360001, 2360001, Q7ProductInfo_Family2360000) { applyModel2360000(*this, 4, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model2361001, 2361001, Q7ProductInfo_Family2361000) { applyModel2360000(*this, 8, flag); }

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// Each entry names a model class together with its code, and the two have to match. The two kinds
// of entry follow the constructors: models declared with firmware type and flag use oemFwNameFlag,
// the others oemName.
constexpr std::array recorders = {
    oemName<Q7ProductInfo_Model450001>(video, 450001),
    oemName<Q7ProductInfo_Model450002>(video, 450002),
    oemName<Q7ProductInfo_Model451001>(video, 451001),
    oemName<Q7ProductInfo_Model451002>(video, 451002),
    oemName<Q7ProductInfo_Model452001>(video, 452001),
    oemName<Q7ProductInfo_Model452002>(video, 452002),
    oemName<Q7ProductInfo_Model452003>(video, 452003),
    oemFwNameFlag<Q7ProductInfo_Model453001>(video, 453001, false),
    oemFwNameFlag<Q7ProductInfo_Model453002>(video, 453002, false),
    oemFwNameFlag<Q7ProductInfo_Model454001>(video, 454001, false),
    oemFwNameFlag<Q7ProductInfo_Model454002>(video, 454002, false),
    oemFwNameFlag<Q7ProductInfo_Model454003>(video, 454003, false),
    oemFwNameFlag<Q7ProductInfo_Model454004>(video, 454004, false),
    oemName<Q7ProductInfo_Model480001>(video, 480001),
    oemName<Q7ProductInfo_Model510001>(video, 510001),
    oemName<Q7ProductInfo_Model510002>(video, 510002),
    oemFwNameFlag<Q7ProductInfo_Model2270001>(video, 2270001, false),
    oemFwNameFlag<Q7ProductInfo_Model2271001>(video, 2271001, false),
    oemFwNameFlag<Q7ProductInfo_Model2360001>(video, 2360001, false),
    oemFwNameFlag<Q7ProductInfo_Model2361001>(video, 2361001, false),
};
// Stops the build if the table is out of order or holds a duplicate. A new model has to be
// inserted at its place, for example 452004 between 452003 and 453001.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span points at the constant table above, which lasts for the whole program, so callers may
// keep it.
std::span<const Entry> family450000Entries() { return recorders; }

}  // namespace Morv::catalogue
