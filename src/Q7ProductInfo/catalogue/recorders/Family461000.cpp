// Recorder families 460000, 461000, 462000 and 463000 and their models. The four share one
// profile: 462000 adds a video codec, 463000 and the older 460000 differ in the rows marked by
// their conditions.
#include "Q7ProductInfo/catalogue/recorders/Family461000.h"

namespace Morv {

using namespace catalogue;

namespace {

// Each family constructor hands its value to applyProfile461000, and most model bodies hand one to
// setModelChannels. Nothing ties the two together or checks them against familyCode, so a model
// must pass the value of the family it derives from: 463002 derives from
// Q7ProductInfo_Family463000 and passes F463000.
enum class Line { F460000, F461000, F462000, F463000 };

// Runs inside the family constructor, before the model's own body, and takes the OEM code from d.
// It works in layers: a base value first, then the family and OEM rows that correct it, then the
// OEM-200 overlays at the end. The later row wins, so a base assignment moved below its correction
// would undo it. The device's channel counts are left to the model.
void applyProfile461000(Q7ProductInfo_DVR& d, Line line) {
    const uint32_t oem = d.oem;
    const bool older = line == Line::F460000;
    const bool f463 = line == Line::F463000;
    // The older family has no rows for OEM 590 and 280, and its OEM-410 rows are not OEM 300's.
    const bool oem590 = !older && oem == 590;
    const bool oem280 = !older && oem == 280;
    // Outside 460000 this also holds for OEM 300. A 461000 recorder of OEM 300 therefore gets
    // push, instant recording type 2 and events 400002 and 400003, while a 460000 one gets none of
    // them from these rows.
    const bool oem410 = older ? oem == 410 : oneOf(oem, {410, 300});

    auto& access = d.remoteAccessableCaps;
    access.encryptPassword = access.supportSSL = access.supportRtp = access.supportRtsp = true;
    access.supportAdmin = access.supportWatch = access.supportSearch = access.supportPelvane = true;
    access.supportNamvo = access.supportVnc = true;
    access.supportAudio = f463;
    access.supportRecord = access.supportDdns = access.supportOnvif = false;
    access.saveEncryptionType = 1;
    add(access.vncEncryptionType, {0});
    access.supportPush = 0;
    access.supportNemlo = 1;
    // 463000 has its own, wider OEM list, which also takes in 2, 3, 4 and 600. OEM 200 is in
    // neither list; its overlays switch push on at the end.
    if (f463 ? oneOf(oem, {2, 3, 4, 300, 410, 600}) : oem410) access.supportPush = 1;
    if (oem590) {
        access.supportRtp = access.supportRtsp = access.supportPelvane = false;
        // The encryption types go together with VNC: where VNC is switched off, the list is
        // emptied as well. 463000 keeps both.
        if (!f463) access.supportVnc = false;
        if (!f463) access.vncEncryptionType.clear();
    }
    if (oem280) {
        if (!f463) access.supportVnc = false;
        if (!f463) access.vncEncryptionType.clear();
        access.supportNemlo = 0;
    }

    auto& watch = d.remoteWatchCaps;
    // The older family gets the same command type further down, after the stream settings, so
    // exactly one of the two rows runs for a recorder.
    if (!older) add(watch.commandTypes, {0});
    d.characterSetCaps.characterSet = 0;

    d.basicInfo.standAlone = true;
    d.basicInfo.hybrid = false;
    d.basicInfo.nvrType = 0;
    d.basicInfo.analogHd = true;
    d.basicInfo.analogHdType = 1;

    addVideoCodecs(d.videoCodecInfo, {4});
    if (line == Line::F462000 || f463) addVideoCodecs(d.videoCodecInfo, {7});
    addAudioCodecs(d.audioCodecInfo, {4});

    auto& users = d.remoteAccessCaps;
    users.adminCount = 2;
    users.watchCount = 10;
    users.searchCount = 2;
    users.recordCount = 0;
    users.audioInCount = 10;
    users.audioOutCount = 1;
    users.authorities = 1032159;
    if (oem590) users.audioInCount = users.audioOutCount = 0;
    // 1032159 is 0xFBFDF and 507871 is 0x7BFDF, so OEMs 590 and 280 lose just the bit 0x80000
    // here, the same one that applyOem200RecorderProfile clears. In 463000 they keep it.
    if (oem590 && !f463) users.authorities = 507871;
    if (oem280 && !f463) users.authorities = 507871;
    if (!older) add(users.allAuthorities, {37, 33});
    // The mask must have its OEM value by now, because the list is filled from it. A later change
    // to the mask has to be made in the list too, as applyOem200RecorderProfile does with 524288.
    if (!older) users.setAllAuthoritiesFromMask();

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
    if (!older) admin.factoryDiagnosisSupportVersion = 1;
    if (oem410) admin.instantRecordingType = 2;
    if (f463) admin.dulvSetupType = 9;
    if (f463) admin.remoteCheckProtocolType = 3;

    watch.xframe = watch.motionDrawing = false;
    watch.audioSync = true;
    watch.interactiveBandwidthControl = false;
    if (!older) watch.supportRequestKeyFrame = 1;
    watch.tickType = 1;
    watch.interactiveBandwidthControlVersion = 0;
    // The stream count and the multi-stream flag must agree: one stream goes with false, two with
    // true. oem280 is not set for the older family, so a 460000 recorder of OEM 280 still gets two
    // streams.
    watch.streamCount = oem == 480 || oem280 ? 1 : 2;
    watch.transferMultiStream = !(oem == 480 || oem280);
    // The casts keep the conditional a uint8_t. Plain 0 and 2 would make it an int, and a braced
    // list of uint8_t does not accept a non-constant int.
    if (!older) add(watch.codecs, {oem280 ? uint8_t{0} : uint8_t{2}});
    if (f463) watch.supportUseFrameAck = 1;
    if (older) add(watch.commandTypes, {0});

    d.remotePtzCaps.advancedPtz = true;
    d.remotePtzCaps.ptzPresetType = 1;
    append(d.remotePtzCaps.extraPtzCommands, {1});
    d.remoteAudioCaps.type = 4;

    auto& record = d.remoteRecordCaps;
    record.timeSync = record.retransfer = record.adaptiveRecording = false;
    // Dual recording and multiStreamSearchVersion below follow the same condition, 1 for 463000
    // and 0 for 461000 and 462000. The older family leaves both as they were.
    if (!older) record.supportDualRecording = f463 ? 1 : 0;

    auto& search = d.remoteSearchCaps;
    search.version = 4;
    search.tickType = 1;
    search.recInfoType = 2;
    search.archiveFandor = false;
    search.q7searchVersion = 2;
    search.externalFandor = true;
    search.audioPlay = true;
    add(search.events, {1, 2, 100, 201, 202, 300, 400000, 3, 200000, 200001, 200003, 100002, 200005, 300001, 300002,
                        300003, 300004});
    // The search set takes the first code of a pair and the event set below takes both: 205 here
    // and 205, 206 there, or 203 here and 203, 204 there. Change the two sets together.
    add(search.events, {f463 ? 205 : 203});
    if (line == Line::F461000 || line == Line::F462000) add(search.events, {104});
    if (!older) search.privacyZoneInfoVersion = 1;
    if (!older) search.multiStreamSearchVersion = f463 ? 1 : 0;
    search.virtualChannelMap = 0;
    if (oem410) add(search.events, {400003, 400002});
    if (oem590) search.audioPlay = false;
    if (oem590) remove(search.events, {300});
    if (oem590) add(search.events, {300011});
    // 463000 was never given 104, so for that family only 300 is there to be taken out.
    if (oem280) remove(search.events, {300, 104});
    if (oem280) add(search.events, {300011});
    if (oem280) search.privacyZoneInfoVersion = 0;

    auto& clip = d.remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.availableChannels = clip.includeTextIn = true;
    clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = false;
    clip.includeData = 1;
    // OEMs 590 and 280 have no text input, which shows in several places that must stay in step:
    // these two clip fields, the three textIn fields below, and textInCount in setModelChannels.
    if (oem590 || oem280) clip.includeTextIn = false;
    if (oem590 || oem280) clip.includeData = 0;

    d.remoteArchiveCaps.version = 1;

    auto& textIn = d.textInSearchCaps;
    textIn.version = oem590 || oem280 ? 0 : 2;
    textIn.matchWholeWord = textIn.transactionWise = !(oem590 || oem280);

    auto& events = d.eventCaps.events;
    add(events, {1, 2, 3, 4, 100, 101, 200, 201, 202, 300, 301, 400000, 400001, 100002, 100003, 100000, 100001});
    add(events, {200000, 200001, 200002, 200003, 200004, 200005, 200006, 200007, 200008});
    add(events, {300000, 300001, 300002, 300003, 300004, 300005, 300006, 300007});
    if (f463) add(events, {205, 206});
    else add(events, {203, 204});
    if (line == Line::F461000 || line == Line::F462000) add(events, {104, 105});
    if (oem410) add(events, {400002, 400003});
    if (oem590) remove(events, {300, 301});
    if (oem590) add(events, {300011});
    if (oem280) remove(events, {300, 301, 104, 105});
    if (oem280) add(events, {300011});

    d.eventCaps.type = 1;
    d.recordDbCaps.type = 3;

    // The overlay has to come after the base rows, since it switches off flags that they set and
    // removes events that they add.
    if (oem == 200 && !older) applyOem200RecorderProfile(d);
    // A second layer for 463000 on top of the one just applied. It replaces values set by the f463
    // rows above, for example dulvSetupType 9 by 5 and remoteCheckProtocolType 3 by 2, so it
    // cannot move ahead of either.
    if (oem == 200 && f463) {
        admin.partialSetup = true;
        admin.partialSetupVersion = 2;
        admin.dulvSetupType = 5;
        admin.remoteCheckProtocolType = 2;
        watch.supportUseFrameAck = 0;
        remove(events, {300, 301});
        // Only the lowest bit is cleared. The base value is 1, so the result here is 0.
        clip.includeData &= ~0x1u;
        textIn.version = 0;
        textIn.matchWholeWord = textIn.transactionWise = false;
        clip.includeTextIn = false;
        // This authority goes into the list only; the mask is not given the bit 0x1000000.
        add(users.allAuthorities, {16777216});
        // The four 1210000000 codes were added by the overlay a moment ago and are taken out
        // again, so of the codes it added only 300011 remains in both sets.
        remove(search.events, {300, 1210000002, 1210000000, 1210000003, 1210000001, 205});
        remove(events, {1210000002, 1210000000, 1210000003, 1210000001, 205, 206});
    }
    // The older family takes the reduced profile in place of the OEM-200 one, not in addition to
    // it.
    if (oem == 200 && older) applyReducedRecorderProfile(d);
}

// The model code after the family's, the firmware type, then the profile.
void startFamily(Q7ProductInfo_DVR& d, uint32_t modelCode, uint16_t firmwareType, Line line) {
    d.modelLine.push_back(modelCode);
    // The type is stored for readers of the recorder; no row of applyProfile461000 depends on it.
    d.firmwareType = firmwareType;
    applyProfile461000(d, line);
}

// The channels of a model with N cameras, and its variant and OEM rows.
void setModelChannels(Q7ProductInfo_DVR& d, Line line, uint8_t n, bool flag) {
    auto& device = d.deviceCaps;
    device.cameraCount = n;
    device.audioInCount = 4;
    device.audioOutCount = 1;
    device.alarmInCount = n;
    device.alarmOutCount = 4;
    device.textInCount = n;
    // At most one branch runs. The OEM-410 branch stands first so that it also reaches 460000; the
    // empty branch then keeps that family away from the rows below. With OEM 590, model 461001
    // ends with 8 cameras, 8 alarm inputs and no audio or text channels, while 460002 keeps 4
    // audio inputs and 8 text channels.
    if (flag && d.oem == 410) {
        device.networkDeviceInfo.alarmInCount = n;
        add(d.remoteSearchCaps.events, {1000000, 1000001});
        add(d.eventCaps.events, {1000000, 1000001});
        add(d.eventCaps.networkEventSupportType, {3});
    } else if (line == Line::F460000) {
        // The older family's models have no other OEM rows.
    } else if (d.oem == 590) {
        device.audioInCount = device.audioOutCount = 0;
        device.textInCount = 0;
    } else if (d.oem == 280 || (line == Line::F463000 && d.oem == 200)) {
        device.textInCount = 0;
    }
}

// The four extra events of the 463000 models with text search.
void addTextSearchEvents463000(Q7ProductInfo_DVR& d) {
    // Models 463002 and 463004 call this after setting their channels. It is the one thing here
    // that sets them apart from 463001 and 463003, which have the same 8 and 16 cameras.
    add(d.remoteSearchCaps.events, {200009, 200010, 200011, 200012});
    add(d.eventCaps.events, {200009, 200010, 200011, 200012});
}

// The video-only models 460003 and 460006: no audio or alarm channel.
void setVideoOnlyModel460000(Q7ProductInfo_DVR& d, uint8_t n) {
    auto& device = d.deviceCaps;
    device.cameraCount = n;
    device.audioInCount = device.audioOutCount = device.alarmInCount = device.alarmOutCount = 0;
    device.textInCount = n;
    // The family constructor has already applied the reduced profile for OEM 200, so two admin
    // fields are enough here.
    if (d.oem == 200) {
        d.remoteAdminCaps.regModePasswordResetType = 0;
        d.remoteAdminCaps.remoteUpgradeProtocolVersion = 1;
    }
    if (d.oem == 410) {
        // For OEM 410 the family constructor did not apply the reduced profile, so it is applied
        // here and then partly taken back: its added events leave, 203 and 204 return, and RTP,
        // RTSP and VNC come on again. supportPelvane, audio play and the audio codecs stay off.
        // The corrections below must follow the call, or it would overwrite them.
        applyReducedRecorderProfile(d);
        remove(d.remoteSearchCaps.events, {300011, 1210000002, 1210000000, 1210000003, 1210000001});
        add(d.remoteSearchCaps.events, {203});
        remove(d.eventCaps.events, {300011, 1210000002, 1210000000, 1210000003, 1210000001});
        add(d.eventCaps.events, {203, 204});
        d.remoteAudioCaps.audioListType = 0;
        d.remoteAudioCaps.type = 0;
        d.remoteAudioCaps.extraChannelType = 0;
        d.remoteAccessableCaps.supportRtp = d.remoteAccessableCaps.supportRtsp = true;
        d.remoteAccessableCaps.supportVnc = true;
    }
}

}  // namespace

// Changes a recorder whose base profile is already set: it touches only the fields that differ and
// removes events by code. Called before the base rows it would be overwritten by them.
void catalogue::applyOem200RecorderProfile(Q7ProductInfo_DVR& d) {
    auto& admin = d.remoteAdminCaps;
    admin.crmRemoteControlType = 1;
    admin.crmRemoteDiagnosisType = 1;
    admin.remoteUpgradeProtocolVersion = 1;
    admin.troubleshootDumpSupportType = 2;
    add(admin.passwordReissueMethods, {1, 0});
    add(admin.mandatoryRecoveryAuthTypes, {0, 1});
    admin.mandatoryRecoveryAuthTypesUsage = 2;
    admin.regModePasswordResetType = 0;

    // Mask and list are kept in step by hand: 0x80000 is 524288. The base mask 0xFBFDF becomes
    // 0x7BFDF.
    d.remoteAccessCaps.authorities &= ~0x80000u;
    remove(d.remoteAccessCaps.allAuthorities, {524288});

    auto& access = d.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = false;
    access.supportVnc = true;
    add(access.vncEncryptionType, {0});
    access.supportPush = 1;

    d.remoteWatchCaps.transferMultiStream = true;
    d.remoteWatchCaps.streamCount = 2;

    add(d.remoteSearchCaps.events, {300011, 1210000002, 1210000000, 1210000003, 1210000001});
    remove(d.remoteSearchCaps.events, {203});
    add(d.eventCaps.events, {300011, 1210000002, 1210000000, 1210000003, 1210000001});
    remove(d.eventCaps.events, {203, 204});
}

// Like the OEM-200 profile, this expects a filled recorder. It also zeroes the device's audio and
// alarm counts, so counts assigned after the call replace these zeros; setVideoOnlyModel460000
// sets its own before calling it.
void catalogue::applyReducedRecorderProfile(Q7ProductInfo_DVR& d) {
    // Three bits go at once: 0xFBFDF becomes 0x73EDF. The authority list is not changed; both
    // calls in this file are for 460000, whose profile does not fill that list.
    d.remoteAccessCaps.authorities &= ~(0x100u | 0x8000u | 0x80000u);

    auto& device = d.deviceCaps;
    device.audioInCount = device.audioOutCount = device.alarmInCount = device.alarmOutCount = 0;
    d.remoteAccessCaps.audioInCount = d.remoteAccessCaps.audioOutCount = 0;

    auto& access = d.remoteAccessableCaps;
    access.supportRtp = access.supportRtsp = access.supportPelvane = access.supportVnc = false;
    access.vncEncryptionType.clear();
    access.supportPush = 1;

    d.remoteWatchCaps.transferMultiStream = true;
    d.remoteWatchCaps.streamCount = 2;

    d.remoteSearchCaps.audioPlay = false;
    add(d.remoteSearchCaps.events, {300011, 1210000002, 1210000000, 1210000003, 1210000001});
    // Codes 1, 2, 3 and 203 leave the search set. The event set also loses 4 and 204, which the
    // search set of this profile does not hold.
    remove(d.remoteSearchCaps.events, {3, 1, 2, 203});
    add(d.eventCaps.events, {300011, 1210000002, 1210000000, 1210000003, 1210000001});
    remove(d.eventCaps.events, {3, 4, 1, 2, 203, 204});

    // This must follow addAudioCodecs of the base profile, which would otherwise put codec 4 back.
    d.audioCodecInfo.codecs.clear();
}

// Does the work of startFamily by hand, because this family's constructor has no firmware type to
// store.
Q7ProductInfo_Family460000::Q7ProductInfo_Family460000(uint32_t modelCode, uint32_t oem, const Q7String& name, bool)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    modelLine.push_back(modelCode);
    applyProfile461000(*this, Line::F460000);
}

Q7ProductInfo_Family461000::Q7ProductInfo_Family461000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    startFamily(*this, modelCode, firmwareType, Line::F461000);
}

Q7ProductInfo_Family462000::Q7ProductInfo_Family462000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    startFamily(*this, modelCode, firmwareType, Line::F462000);
}

Q7ProductInfo_Family463000::Q7ProductInfo_Family463000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name)
    : Q7ProductInfo_DVR(1, familyCode, oem, name) {
    startFamily(*this, modelCode, firmwareType, Line::F463000);
}

}  // namespace Morv

// ---- Models ----


Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model460001, 460001, Q7ProductInfo_Family460000) { setModelChannels(*this, Line::F460000, 16, flag); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model460002, 460002, Q7ProductInfo_Family460000) { setModelChannels(*this, Line::F460000, 8, flag); }
// The variant flag is not passed on: it makes no difference to the video-only models 460003 and
// 460006.
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model460003, 460003, Q7ProductInfo_Family460000) { setVideoOnlyModel460000(*this, 8); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model460004, 460004, Q7ProductInfo_Family460000) { setModelChannels(*this, Line::F460000, 8, flag); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model460005, 460005, Q7ProductInfo_Family460000) { setModelChannels(*this, Line::F460000, 16, flag); }
Q7_RECORDER_MODEL_FLAG(Q7ProductInfo_Model460006, 460006, Q7ProductInfo_Family460000) { setVideoOnlyModel460000(*this, 16); }

// In this family odd model codes have 8 cameras and even ones 16.
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461001, 461001, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461002, 461002, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 16, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461003, 461003, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461004, 461004, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 16, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461005, 461005, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461006, 461006, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 16, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461007, 461007, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model461008, 461008, Q7ProductInfo_Family461000) { setModelChannels(*this, Line::F461000, 16, flag); }

// The odd and even pattern of 461000 does not hold here: 462001 and 462002 have 8 cameras, 462003
// and 462004 have 16.
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model462001, 462001, Q7ProductInfo_Family462000) { setModelChannels(*this, Line::F462000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model462002, 462002, Q7ProductInfo_Family462000) { setModelChannels(*this, Line::F462000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model462003, 462003, Q7ProductInfo_Family462000) { setModelChannels(*this, Line::F462000, 16, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model462004, 462004, Q7ProductInfo_Family462000) { setModelChannels(*this, Line::F462000, 16, flag); }

Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model463001, 463001, Q7ProductInfo_Family463000) { setModelChannels(*this, Line::F463000, 8, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model463002, 463002, Q7ProductInfo_Family463000) {
    setModelChannels(*this, Line::F463000, 8, flag);
    addTextSearchEvents463000(*this);
}
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model463003, 463003, Q7ProductInfo_Family463000) { setModelChannels(*this, Line::F463000, 16, flag); }
Q7_RECORDER_MODEL_FW_FLAG(Q7ProductInfo_Model463004, 463004, Q7ProductInfo_Family463000) {
    setModelChannels(*this, Line::F463000, 16, flag);
    addTextSearchEvents463000(*this);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t video = Q7ProductInfo::TYPE_VIDEO_SERVER;

// The helper must match the model's constructor: the 460000 models take no firmware type and use
// oemNameFlag, the others use oemFwNameFlag. The array's size follows from the rows, so a new
// model needs just its row, placed by ascending code.
constexpr std::array recorders = {
    oemNameFlag<Q7ProductInfo_Model460001>(video, 460001, false),
    oemNameFlag<Q7ProductInfo_Model460002>(video, 460002, false),
    oemNameFlag<Q7ProductInfo_Model460003>(video, 460003, false),
    oemNameFlag<Q7ProductInfo_Model460004>(video, 460004, false),
    oemNameFlag<Q7ProductInfo_Model460005>(video, 460005, false),
    oemNameFlag<Q7ProductInfo_Model460006>(video, 460006, false),
    oemFwNameFlag<Q7ProductInfo_Model461001>(video, 461001, false),
    oemFwNameFlag<Q7ProductInfo_Model461002>(video, 461002, false),
    oemFwNameFlag<Q7ProductInfo_Model461003>(video, 461003, false),
    oemFwNameFlag<Q7ProductInfo_Model461004>(video, 461004, false),
    oemFwNameFlag<Q7ProductInfo_Model461005>(video, 461005, false),
    oemFwNameFlag<Q7ProductInfo_Model461006>(video, 461006, false),
    oemFwNameFlag<Q7ProductInfo_Model461007>(video, 461007, false),
    oemFwNameFlag<Q7ProductInfo_Model461008>(video, 461008, false),
    oemFwNameFlag<Q7ProductInfo_Model462001>(video, 462001, false),
    oemFwNameFlag<Q7ProductInfo_Model462002>(video, 462002, false),
    oemFwNameFlag<Q7ProductInfo_Model462003>(video, 462003, false),
    oemFwNameFlag<Q7ProductInfo_Model462004>(video, 462004, false),
    oemFwNameFlag<Q7ProductInfo_Model463001>(video, 463001, false),
    oemFwNameFlag<Q7ProductInfo_Model463002>(video, 463002, false),
    oemFwNameFlag<Q7ProductInfo_Model463003>(video, 463003, false),
    oemFwNameFlag<Q7ProductInfo_Model463004>(video, 463004, false),
};
// A row out of order or a repeated code stops the build here.
static_assert(sortedAndUnique(recorders));

}  // namespace

// The span refers to the constexpr array, which lives as long as the program, so callers may keep
// it.
std::span<const Entry> family461000Entries() { return recorders; }

}  // namespace Morv::catalogue
