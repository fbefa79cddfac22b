// IP-camera families 210000, 890000 and 330000, the sub-family 420000, and their models.
#include "Q7ProductInfo/catalogue/cameras/Family210000.h"

namespace Morv {

using namespace catalogue;

namespace {

using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;

// A compatibility written out: the type, and the codes added to compatibleFrom and compatibleTo.
void setCompatibility(Caps& caps, uint8_t type, std::initializer_list<uint8_t> from, std::initializer_list<uint8_t> to) {
    // The type is overwritten, while the codes are inserted into whatever the two lists already
    // hold. A caller that wants exactly these codes must start from empty lists.
    caps.compatibleType = type;
    caps.compatibleFrom.insert(from);
    caps.compatibleTo.insert(to);
}

// The written-out compatibility of the models of 210000, by model code; false for other codes.
bool setCompatibility210000(Caps& caps, uint32_t model) {
    // The ranges don't overlap, and a code outside 210001 to 210011 leaves caps untouched. For
    // example, 210005 falls in the second range and gets type 12, from codes 12 and 11, to codes
    // 14, 13 and 12.
    if (oneOf(model, {210001, 210002})) setCompatibility(caps, 1, {1}, {1, 2, 4});
    else if (model >= 210003 && model <= 210006) setCompatibility(caps, 12, {12, 11}, {14, 13, 12});
    else if (model >= 210007 && model <= 210011) setCompatibility(caps, 13, {13, 12, 11}, {14, 13});
    else return false;
    // Reached when one of the ranges matched. The callers here drop the result, so an unknown code
    // simply keeps the compatibility it had.
    return true;
}

// Sets the multi-view type and both size limits to zero, for the VGA and 720p models.
void clearMultiView(Caps& encoder) { setMultiView(encoder, 0, {0, 0}, {0, 0}); }

}  // namespace

// ---- Family 210000 ----

Q7ProductInfo_Family210000::Q7ProductInfo_Family210000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 210000, oem, firmwareType, name, descriptor) {
    // The base class is given the family code 210000, and the model's own code is appended here.
    // adjustCapsAfterLoad later picks its rules by the model code.
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    setEncoderValues(encodingPerformanceCaps, {1, 1, 1, 2, 1, 1, 1});
    auto& a = remoteAccessableCaps;
    // The values match the fields by position, so a field added to the first list needs its value
    // at the same place in the second.
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp)(1, 1, 1, 1);
    a.saveEncryptionType = 2;
    // The models with audio leave supportAudio at 0 too; their audio shows in the counts, the
    // codecs and remoteAudioCaps.type.
    assign(a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio, a.supportRecord)(1, 1, 1, 0, 1);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    characterSetCaps.characterSet = 0;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    assign(deviceCaps.cameraCount, deviceCaps.textInCount)(1, 0);
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount)(2, 10, 1, 1);
    remotePtzCaps.advancedPtz = false;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType)(0, 2);
    assign(admin.eventLog, admin.debugLog, admin.setupWithExclusion, admin.partialSetup, admin.partialSetupVersion,
           admin.logSearchFilter)(1, 1, 1, 1, 1, 0);
    // Starting values that the HD models keep. applyVgaModel sets the version back to 0 and
    // empties the type list.
    admin.deviceControlVersion = 2;
    add(admin.deviceControlTypes, {1});
    auto& w = remoteWatchCaps;
    // The VGA models keep two streams, and the HD helpers raise this to 3 or 4. audioSync starts
    // on, and withoutAudio turns it off.
    assign(w.motionDrawing, w.audioSync, w.interactiveBandwidthControl, w.streamCount)(0, 1, 0, 2);
    assign(w.xframe, w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(0, 1, 1, 0);
    assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    auto& search = remoteSearchCaps;
    assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
           search.audioPlay)(2, 1, 2, 0, 0, 1);
    // The model helpers edit this list: applyHdModel takes 203 out, and withoutAudio takes out
    // 500000 and 500001. Check a changed code against both.
    add(search.events, {100, 203, 500000, 500001});
    // Clears bit 0 and keeps the other bits, so 0x7 would become 0x6.
    remoteClipCopyCaps.includeData &= ~0x1u;
    search.virtualChannelMap = 0;
    clipCopyFields(remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    remoteArchiveCaps.version = 1;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {100, 101, 203, 204, 300000, 200006, 200007, 500000, 500001});
    eventCaps.type = 0;
    recordDbCaps.type = 2;
    sdRecordingCaps.remoteRecFailoverType = 1;
}

// Completes capabilities that were read back. The audio type, the authorities and the
// compatibility are filled in just where they are still 0, so a stored value wins. The codec 14
// and event 300011 rules apply without such a test.
void Q7ProductInfo_Family210000::adjustCapsAfterLoad() {
    const uint32_t m = modelCodeOf(*this);
    addReissueMethodWhenNone(remoteAdminCaps, 101);
    // A 210001 with audioSync on and type 0 gets type 4, the value applyVgaModel sets. With
    // audioSync off the 0 stays, since 0 is then the right way to say there is no audio.
    if (oneOf(m, {210001, 210002}) && remoteWatchCaps.audioSync && remoteAudioCaps.type == 0) remoteAudioCaps.type = 4;
    if (remoteAccessCaps.authorities == 0) {
        // 210002 is built without alarm contacts, so its value is fixed. For the others bit 0x100
        // follows the alarm outputs: 0x3552 with at least one, 0x3452 with none.
        if (m == 210002) remoteAccessCaps.authorities = 0x3452;
        else if (m == 210001 || (m >= 210003 && m <= 210011))
            remoteAccessCaps.authorities = deviceCaps.alarmOutCount != 0 ? 0x3552 : 0x3452;
    }
    // 210011 is the one model of this family whose constructor lists codec 14, and the loaded
    // record gets it here as well.
    if (m == 210011) addAudioCodecs(audioCodecInfo, {14});
    // The search list alone loses 300011. The event list keeps it, which is where applyOem200Push
    // adds it.
    remove(remoteSearchCaps.events, {300011});
    // Entry 0 alone: the default record keeps what was read.
    if (Caps& entry = entry0(*this); entry.compatibleType == 0) setCompatibility210000(entry, m);
}

namespace {

// Models 210001 and 210002: the VGA models.
void applyVgaModel(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint32_t model) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    auto& encoder = c.encodingPerformanceCaps;
    // The family constructor adds no resolutions, so the list has to come from this helper or from
    // applyHdModel.
    add(encoder.resolutionInfo, {{320, 240}, {640, 480}});
    clearMultiView(encoder);
    encoder.qualityType = 0;
    setCompatibility210000(encoder, model);
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(1, 1);
    addAudioCodecs(c.audioCodecInfo, {4, 5});
    // Undoes the version 2 and type 1 of the family constructor. The list must be emptied as well,
    // or type 1 would remain beside version 0.
    c.remoteAdminCaps.deviceControlVersion = 0;
    c.remoteAdminCaps.deviceControlTypes.clear();
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(10, 1);
    c.remoteAudioCaps.type = 4;
}

// Models 210003 to 210011: alarm contacts and the search events of the HD models.
void applyHdModel(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, bool fullHd) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    add(c.encodingPerformanceCaps.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}});
    // The 720p models stop at 1280x720; 210007 to 210011 get this fifth size.
    if (fullHd) add(c.encodingPerformanceCaps.resolutionInfo, {{1920, 1080}});
    assign(c.deviceCaps.alarmInCount, c.deviceCaps.alarmOutCount)(1, 1);
    // Goes with the one alarm output set above: adjustCapsAfterLoad also gives 0x3552 when there
    // is an alarm output.
    c.remoteAccessCaps.authorities = 0x3552;
    // The family constructor put 203 in, so it is removed by its code. 500000 and 500001 remain in
    // the list until withoutAudio runs.
    remove(c.remoteSearchCaps.events, {203});
    add(c.remoteSearchCaps.events, {1, 2, 104, 105, 205, 206});
    remove(c.eventCaps.events, {203, 204});
    // Codes 3 and 4 go into the event list but not into the search list, the same split that
    // 210001 uses.
    add(c.eventCaps.events, {1, 2, 3, 4, 104, 105, 205, 206});
    assign(c.remoteAdminCaps.setupWithExcludeVersion, c.remoteAdminCaps.uPnPCheckVersion)(2, 1);
    add(c.remoteWatchCaps.commandTypes, {0});
    c.remoteWatchCaps.bandwidthTestType = 0;
}

// Sets the counts and the type alone. audioSync, audioPlay and the codes 500000 and 500001 are
// already on from the family constructor, and the codecs differ by model, so the caller adds them.
void withAudio(Q7ProductInfo_IpCamera& c) {
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(1, 1);
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(10, 1);
    c.remoteAudioCaps.type = 4;
}

// Takes back the audio defaults of the family constructor, including 500000 and 500001 in both
// event lists. The codec list needs no clearing, since that constructor adds no audio codecs.
void withoutAudio(Q7ProductInfo_IpCamera& c) {
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(0, 0);
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(0, 0);
    c.remoteWatchCaps.audioSync = false;
    c.remoteAudioCaps.type = 0;
    c.remoteSearchCaps.audioPlay = false;
    remove(c.remoteSearchCaps.events, {500000, 500001});
    remove(c.eventCaps.events, {500000, 500001});
}

// The OEM-200 rows of models 210004 to 210011 (streamCount apart).
void applyOem200Push(Q7ProductInfo_IpCamera& c) {
    // Callers needn't test the OEM themselves: for any other OEM nothing changes.
    if (c.oem != 200) return;
    assign(c.remoteAccessableCaps.supportPush, c.remoteAccessableCaps.supportNemlo)(1, 1);
    add(c.eventCaps.events, {300011});
}

// Models 210003 to 210006: HD, no multi-view; 210003 keeps its audio.
void applyHd720Model(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint32_t model) {
    applyHdModel(c, descriptor, false);
    // 210003 is left out even for OEM 200, so it gets neither the push flags nor event 300011.
    if (model != 210003) applyOem200Push(c);
    // 210006 has 4 streams and 210003 has 3 whatever the OEM. 210004 and 210005 have 4 for OEM 200
    // and 3 otherwise.
    const bool streams4 = model == 210006 || (model != 210003 && c.oem == 200);
    c.remoteWatchCaps.streamCount = streams4 ? 4 : 3;
    clearMultiView(c.encodingPerformanceCaps);
    setCompatibility210000(c.encodingPerformanceCaps, model);
    if (model == 210003) {
        withAudio(c);
        addAudioCodecs(c.audioCodecInfo, {4, 5});
    } else {
        withoutAudio(c);
    }
    c.remoteWatchCaps.supportPivotQ7Setup = 0;
}

// Models 210007 to 210011: full HD with a multi-view range; 210011 keeps its audio.
void applyHd1080Model(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint32_t model) {
    applyHdModel(c, descriptor, true);
    applyOem200Push(c);
    c.remoteWatchCaps.streamCount = 4;
    // The multi-view range stops at 1280x720, although the resolution list goes on to 1920x1080.
    setMultiView(c.encodingPerformanceCaps, 1, {352, 240}, {1280, 720});
    setCompatibility210000(c.encodingPerformanceCaps, model);
    if (model == 210011) {
        withAudio(c);
        // Code 14 comes on top of the two codecs of 210003. adjustCapsAfterLoad adds the same code
        // after loading, so the two places need to agree.
        addAudioCodecs(c.audioCodecInfo, {4, 14, 5});
        c.remoteWatchCaps.audioSync = true;
        c.remoteSearchCaps.audioPlay = true;
    } else {
        withoutAudio(c);
    }
    if (oneOf(c.oem, {410, 411})) add(c.eventCaps.externalInfoSupportType, {1});
    c.remoteWatchCaps.supportPivotQ7Setup = 1;
}

}  // namespace

// ---- Family 890000 ----

Q7ProductInfo_Family890000::Q7ProductInfo_Family890000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 890000, oem, firmwareType, name, descriptor) {
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    // Runs after the copy, so a descriptor of kind 1 ends with installer mode 1 whatever the copy
    // wrote.
    if (descriptorKind(descriptor) == 1) ipModeCaps.installerMode = 1;
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    add(encoder.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    // The range reaches the largest size in the list, unlike the full HD models of 210000, which
    // stop at 1280x720.
    setMultiView(encoder, 1, {352, 240}, {1920, 1080});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
    applyCompatibleType32(0);
    auto& a = remoteAccessableCaps;
    setAccessRows(a);
    characterSetCaps.characterSet = 1;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4, 7});
    auto& d = deviceCaps;
    assign(d.cameraCount, d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.textInCount)(
        1, 1, 1, 1, 1, 0);
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.recordCount)(2, 8, 1);
    remotePtzCaps.advancedPtz = false;
    auto& admin = remoteAdminCaps;
    setAdminRows(admin);
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion)(0, 0, 1, 2);
    add(admin.deviceControlTypes, {1});
    assign(admin.dulvSetupType, admin.setupType)(8, 2);
    add(admin.addressConfigurationTypes, {0, 1});
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion, w.bandwidthTestType)(1, 1, 0, 1);
    add(w.commandTypes, {0});
    w.supportPivotQ7Setup = 1;
    add(w.codecs, {2});
    w.supportRequestKeyFrame = 1;
    // OEM 520 gets version 0 and any other OEM version 1.
    w.imageQualitySettingVersion = oem == 520 ? 0 : 1;
    setRecordRows(remoteRecordCaps);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000, 500000, 500001, 200006, 200007, 1, 2, 3, 4, 10, 11,
                           1250000000, 1250000001});
    if (oem == 200) add(eventCaps.events, {300011});
    eventCaps.type = 1;
    cameraCaps.autoIris = descriptorAutoIris(descriptor);
    // Follows setAccessRows, so search ends up on whatever that helper wrote.
    a.supportSearch = true;
    addAudioCodecs(audioCodecInfo, {4, 14, 5, 6});
    assign(users.searchCount, users.audioInCount, users.audioOutCount)(1, 10, 1);
    users.authorities = 0x3552;
    remoteAudioCaps.type = 4;
    admin.eventLog = true;
    assign(w.audioSync, w.remoteAudioCommandVersion)(1, 1);
    searchFields(remoteSearchCaps)(4, 1, 2, 0, 0, 3, 0, 1);
    // Narrower than the event list: 3, 4, 10, 11 and 101, for example, are in eventCaps but not
    // here.
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    auto& clip = remoteClipCopyCaps;
    assign(clip.version, clip.savePassword, clip.encryptPassword, clip.availableChannels, clip.includeTextIn)(
        2, 1, 1, 1, 0);
    assign(clip.excludePlayer, clip.existPlayer, clip.partialClip, clip.assignOffset)(0, 1, 0, 0);
    clip.includeData &= ~0x1u;
    recordDbCaps.type = 3;
}

// ---- Family 330000 ----

Q7ProductInfo_Family330000::Q7ProductInfo_Family330000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_IpCamera(1, 330000, oem, firmwareType, name, descriptor) {
    // For a model of this family this is its own code. A sub-family passes its family code
    // instead: for 420001 this line appends 420000, and the constructor of 420000 then appends
    // 420001.
    modelLine.push_back(modelCode);
    copyDescriptorIpMode(*this, descriptor);
    auto& e = encodingPerformanceCaps;
    add(e.resolutionInfo, {{352, 240}, {640, 360}, {704, 480}, {1280, 720}, {1920, 1080}});
    setMultiView(e, 1, {352, 240}, {1920, 1080});
    assign(e.performance, e.qualityType, e.encoding, e.resolution, e.quality, e.bitrate, e.ips)(2, 1, 1, 1, 2, 2, 2);
    auto& a = remoteAccessableCaps;
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp)(1, 1, 1, 1);
    a.saveEncryptionType = 2;
    assign(a.supportAdmin, a.supportWatch, a.supportSearch, a.supportAudio, a.supportRecord)(1, 1, 1, 0, 1);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    assign(a.supportPush, a.supportNemlo)(0, 0);
    characterSetCaps.characterSet = 0;
    assign(basicInfo.standAlone, basicInfo.hybrid)(1, 0);
    addVideoCodecs(videoCodecInfo, {1, 4});
    addAudioCodecs(audioCodecInfo, {14, 5, 6});
    auto& d = deviceCaps;
    assign(d.cameraCount, d.audioInCount, d.audioOutCount, d.alarmInCount, d.alarmOutCount, d.textInCount)(
        1, 1, 1, 1, 1, 0);
    auto& users = remoteAccessCaps;
    assign(users.adminCount, users.watchCount, users.searchCount, users.recordCount, users.audioInCount,
           users.audioOutCount)(2, 10, 1, 1, 10, 1);
    remoteAudioCaps.type = 4;
    auto& admin = remoteAdminCaps;
    assign(admin.remotePanicRecording, admin.upgradeType, admin.eventLog, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion)(0, 2, 1, 1, 1, 2);
    assign(admin.partialSetup, admin.partialSetupVersion, admin.logSearchFilter)(1, 1, 0);
    // Empties whatever the base class put there, so the family starts with no reset types.
    admin.remoteResetTypes.clear();
    assign(admin.deviceInfo, admin.beepControl, admin.uPnPCheckVersion, admin.deviceControlVersion,
           admin.dulvSetupType, admin.dulvSetupTypeDefault)(0, 0, 1, 2, 5, 5);
    add(admin.deviceControlTypes, {1});
    auto& w = remoteWatchCaps;
    assign(w.streamCount, w.xframe, w.motionDrawing, w.audioSync, w.interactiveBandwidthControl)(4, 0, 0, 1, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    add(w.commandTypes, {0});
    assign(remoteRecordCaps.timeSync, remoteRecordCaps.retransfer, remoteRecordCaps.adaptiveRecording)(1, 1, 0);
    auto& search = remoteSearchCaps;
    assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
           search.audioPlay)(2, 1, 2, 0, 0, 1);
    // The constructor of 420000 empties this list, and applySearchProfile420000 puts the same
    // seven codes back from its own copy. A change here therefore doesn't reach those models.
    add(search.events, {1, 2, 100, 205, 206, 400, 401});
    remoteClipCopyCaps.includeData &= ~0x1u;
    assign(search.snapshotSearch, search.virtualChannelMap)(0, 0);
    auto& clip = remoteClipCopyCaps;
    assign(clip.version, clip.savePassword, clip.encryptPassword, clip.availableChannels, clip.includeTextIn)(
        2, 1, 1, 1, 0);
    assign(clip.excludePlayer, clip.existPlayer, clip.partialClip, clip.assignOffset)(0, 1, 0, 0);
    remoteArchiveCaps.version = 0;
    clearTextInSearch(textInSearchCaps);
    add(eventCaps.events, {1, 2, 3, 4, 100, 101, 205, 206, 300000, 200006, 200007, 400, 401});
    eventCaps.type = 0;
    recordDbCaps.type = 2;
    // Both conditions must hold. Kind 1 with OEM 300 gives type 2, while kind 1 with OEM 200, or
    // OEM 300 with another kind, gives 0.
    const bool failover = descriptorKind(descriptor) == 1 && oneOf(oem, {110, 300, 410, 411});
    sdRecordingCaps.remoteRecFailoverType = failover ? 2 : 0;
}

// A stored compatibility type is kept, and entry 0 gets type 21 when it still holds 0. The rule
// also runs for objects of 420000, whose model codes aren't in this list, so their compatibility
// is left to the sub-family's own rule.
void Q7ProductInfo_Family330000::adjustCapsAfterLoad() {
    addReissueMethodWhenNone(remoteAdminCaps, 102);
    if (entry0(*this).compatibleType == 0 && oneOf(modelCodeOf(*this), {330001, 330002, 330003}))
        applyCompatibleType21(0);
}

// ---- Sub-family 420000 ----

Q7ProductInfo_Family420000::Q7ProductInfo_Family420000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                       const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_Family330000(420000, oem, firmwareType, name, descriptor) {
    // The parent constructor has already appended 420000, so the model code comes last.
    modelLine.push_back(modelCode);
    remotePtzCaps.advancedPtz = false;
    append(remotePtzCaps.extraPtzCommands, {0});
    auto& w = remoteWatchCaps;
    assign(w.motionDrawing, w.interactiveBandwidthControl, w.streamCount, w.xframe)(0, 0, 4, 0);
    assign(w.transferMultiStream, w.tickType, w.interactiveBandwidthControlVersion)(1, 1, 0);
    add(w.commandTypes, {0});
    // The parent filled this list. It is emptied because 420001 has no search;
    // applySearchProfile420000 fills it again for 420002 to 420004.
    remoteSearchCaps.events.clear();
    // Follows the same split: 420001 stays without these two codes, and applySearchProfile420000
    // adds them for the other three models.
    remove(eventCaps.events, {200006, 200007});
}

void Q7ProductInfo_Family420000::adjustCapsAfterLoad() {
    const uint32_t m = modelCodeOf(*this);
    addReissueMethodWhenNone(remoteAdminCaps, 102);
    if (entry0(*this).compatibleType == 0 && oneOf(m, {420001, 420002, 420003})) applyCompatibleType21(0);
    // Set whatever was read, unlike the compatibility type, which is filled in when it is 0. The
    // value is the one startModel420000 gives a newly built model.
    if (oneOf(m, {420001, 420002, 420003, 420004})) remotePtzCaps.ptzType = 1;
}

namespace {

// Models of 330000: the PTZ of 330001, none of the others.
void applyModel330000(Q7ProductInfo_IpCamera& c, uint32_t authorities, bool advancedPtz) {
    // 330001 passes 0x35D2 and the other two 0x3552, a difference of bit 0x80. 330001 is also the
    // one that passes true for advancedPtz.
    c.remoteAccessCaps.authorities = authorities;
    c.remotePtzCaps.advancedPtz = advancedPtz;
    c.remotePtzCaps.extraPtzCommands.clear();
    c.applyCompatibleType21(0);
}

// What every model of 420000 sets first.
void startModel420000(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    c.cameraCaps.autoIris = Q7ProductInfo_IpCamera::descriptorAutoIris(descriptor);
    // Type 21 is also what the load rule falls back on for 420001 to 420003 when entry 0 holds 0.
    c.applyCompatibleType21(0);
    assign(c.deviceCaps.alarmInCount, c.deviceCaps.alarmOutCount, c.remoteAdminCaps.uPnPCheckVersion,
           c.remotePtzCaps.ptzType)(1, 1, 1, 1);
}

// The search profile of 420002 to 420004.
void applySearchProfile420000(Q7ProductInfo_IpCamera& c, bool audioPlay) {
    c.remoteAccessableCaps.supportSearch = true;
    // 0x35D2 is the 0x5D2 of 420001, the model without search, plus the bits 0x3000.
    assign(c.remoteAccessCaps.searchCount, c.remoteAccessCaps.authorities)(1, 0x35D2);
    c.remoteAdminCaps.eventLog = true;
    auto& search = c.remoteSearchCaps;
    // audioPlay is the one value that differs between the callers: 420004 passes false.
    assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
           search.audioPlay, search.virtualChannelMap)(2, 1, 2, 0, 0, audioPlay, 0);
    add(search.events, {100, 1, 2, 205, 206, 400, 401});
    clipCopyFields(c.remoteClipCopyCaps)(2, 1, 1, 1, 0, 0, 1, 0, 0);
    // Drops the whole mask, where the family constructors above clear bit 0 alone.
    c.remoteClipCopyCaps.includeData = 0;
    add(c.eventCaps.events, {200006, 200007});
}

// The audio rows of the models of 420000: one input and one output, or none.
void setAudio420000(Q7ProductInfo_IpCamera& c, bool audio) {
    // The flag converts to 1 or 0 and so serves as the count itself; the remote input count
    // becomes 10 or 0. The codec list isn't touched here, so a model without audio clears it
    // itself.
    assign(c.deviceCaps.audioInCount, c.deviceCaps.audioOutCount)(audio, audio);
    assign(c.remoteAccessCaps.audioInCount, c.remoteAccessCaps.audioOutCount)(audio ? 10 : 0, audio);
    c.remoteWatchCaps.audioSync = audio;
    c.remoteAudioCaps.type = audio ? 4 : 0;
}

}  // namespace
}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL(Q7ProductInfo_Model210001, 210001, Q7ProductInfo_Family210000) {
    applyVgaModel(*this, descriptor, 210001);
    // Alarm contacts and authorities go together: 210001 has one input, one output and 0x3552,
    // while 210002 has none and 0x3452. The load rule gives the same values to these two models.
    assign(deviceCaps.alarmInCount, deviceCaps.alarmOutCount, remoteAccessCaps.authorities)(1, 1, 0x3552);
    add(remoteSearchCaps.events, {1, 2});
    add(eventCaps.events, {1, 2, 3, 4});
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model210002, 210002, Q7ProductInfo_Family210000) {
    applyVgaModel(*this, descriptor, 210002);
    assign(deviceCaps.alarmInCount, deviceCaps.alarmOutCount, remoteAccessCaps.authorities)(0, 0, 0x3452);
}
// The code is passed again because the helper picks streams, audio and compatibility by it, so it
// must equal the code given to the macro.
Q7_CAMERA_MODEL(Q7ProductInfo_Model210003, 210003, Q7ProductInfo_Family210000) { applyHd720Model(*this, descriptor, 210003); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210004, 210004, Q7ProductInfo_Family210000) { applyHd720Model(*this, descriptor, 210004); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210005, 210005, Q7ProductInfo_Family210000) { applyHd720Model(*this, descriptor, 210005); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210006, 210006, Q7ProductInfo_Family210000) { applyHd720Model(*this, descriptor, 210006); }
// Among the full HD models the helper treats 210011 alone differently, so 210007 to 210010 differ
// just by code and descriptor.
Q7_CAMERA_MODEL(Q7ProductInfo_Model210007, 210007, Q7ProductInfo_Family210000) { applyHd1080Model(*this, descriptor, 210007); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210008, 210008, Q7ProductInfo_Family210000) { applyHd1080Model(*this, descriptor, 210008); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210009, 210009, Q7ProductInfo_Family210000) { applyHd1080Model(*this, descriptor, 210009); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210010, 210010, Q7ProductInfo_Family210000) { applyHd1080Model(*this, descriptor, 210010); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model210011, 210011, Q7ProductInfo_Family210000) { applyHd1080Model(*this, descriptor, 210011); }

// The three models of 890000 run the same step after the family constructor, which has already set
// sizes, codecs, audio and search.
Q7_CAMERA_MODEL(Q7ProductInfo_Model890001, 890001, Q7ProductInfo_Family890000) { initCommonModelCaps(descriptor, true, true, true); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model890002, 890002, Q7ProductInfo_Family890000) { initCommonModelCaps(descriptor, true, true, true); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model890003, 890003, Q7ProductInfo_Family890000) { initCommonModelCaps(descriptor, true, true, true); }

Q7_CAMERA_MODEL(Q7ProductInfo_Model330001, 330001, Q7ProductInfo_Family330000) { applyModel330000(*this, 0x35D2, true); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model330002, 330002, Q7ProductInfo_Family330000) { applyModel330000(*this, 0x3552, false); }
Q7_CAMERA_MODEL(Q7ProductInfo_Model330003, 330003, Q7ProductInfo_Family330000) { applyModel330000(*this, 0x3552, false); }

Q7_CAMERA_MODEL(Q7ProductInfo_Model420001, 420001, Q7ProductInfo_Family420000) {
    startModel420000(*this, descriptor);
    remoteClipCopyCaps.includeData &= ~0x1u;
    // This model has no search. The family constructors have already filled in search values, so
    // the flag, the user count, the event log, the search and clip-copy fields and the record
    // database type are each reset here.
    remoteAccessableCaps.supportSearch = false;
    // Audio remains although search is gone; the audio values are those setAudio420000 sets for
    // true.
    assign(deviceCaps.audioInCount, deviceCaps.audioOutCount)(1, 1);
    auto& users = remoteAccessCaps;
    assign(users.searchCount, users.audioInCount, users.audioOutCount, users.authorities)(0, 10, 1, 0x5D2);
    remoteAdminCaps.eventLog = false;
    remoteWatchCaps.audioSync = true;
    remoteAudioCaps.type = 4;
    auto& search = remoteSearchCaps;
    assign(search.version, search.tickType, search.recInfoType, search.archiveFandor, search.externalFandor,
           search.audioPlay, search.virtualChannelMap)(0, 0, 0, 0, 0, 0, 0);
    clipCopyFields(remoteClipCopyCaps)(0, 0, 0, 0, 0, 0, 0, 0, 0);
    recordDbCaps.type = 0;
    // Overrides the parent's choice, which is 2 for a descriptor of kind 1 with OEM 110, 300, 410
    // or 411.
    sdRecordingCaps.remoteRecFailoverType = 0;
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model420002, 420002, Q7ProductInfo_Family420000) {
    startModel420000(*this, descriptor);
    // Needed after the family constructor, which left the search events empty. The audio codecs
    // 14, 5 and 6 from family 330000 stay as they are.
    applySearchProfile420000(*this, true);
    setAudio420000(*this, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model420003, 420003, Q7ProductInfo_Family420000) {
    startModel420000(*this, descriptor);
    applySearchProfile420000(*this, true);
    setAudio420000(*this, true);
}
Q7_CAMERA_MODEL(Q7ProductInfo_Model420004, 420004, Q7ProductInfo_Family420000) {
    startModel420000(*this, descriptor);
    applySearchProfile420000(*this, false);
    // The codecs come from the constructor of 330000, and setAudio420000 doesn't remove them, so
    // they are cleared here.
    audioCodecInfo.codecs.clear();
    setAudio420000(*this, false);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Sorted by model code across the families, which is why 890000 stands last although its classes
// come earlier. A new model goes in at its numeric place, and the class and the code on a line
// must belong together.
constexpr std::array family210000Cameras = {
    camera<Q7ProductInfo_Model210001>(210001, 1),
    camera<Q7ProductInfo_Model210002>(210002, 1),
    camera<Q7ProductInfo_Model210003>(210003, 1),
    camera<Q7ProductInfo_Model210004>(210004, 1),
    camera<Q7ProductInfo_Model210005>(210005, 1),
    camera<Q7ProductInfo_Model210006>(210006, 1),
    camera<Q7ProductInfo_Model210007>(210007, 1),
    camera<Q7ProductInfo_Model210008>(210008, 1),
    camera<Q7ProductInfo_Model210009>(210009, 1),
    camera<Q7ProductInfo_Model210010>(210010, 1),
    camera<Q7ProductInfo_Model210011>(210011, 1),
    camera<Q7ProductInfo_Model330001>(330001, 1),
    camera<Q7ProductInfo_Model330002>(330002, 1),
    camera<Q7ProductInfo_Model330003>(330003, 1),
    camera<Q7ProductInfo_Model420001>(420001, 1),
    camera<Q7ProductInfo_Model420002>(420002, 1),
    camera<Q7ProductInfo_Model420003>(420003, 1),
    camera<Q7ProductInfo_Model420004>(420004, 1),
    camera<Q7ProductInfo_Model890001>(890001, 0),
    camera<Q7ProductInfo_Model890002>(890002, 0),
    camera<Q7ProductInfo_Model890003>(890003, 0),
};
// Stops the build when a code is out of order or listed twice.
static_assert(sortedAndUnique(family210000Cameras));

}  // namespace

// The span points into the constant array above, which lives as long as the program, so the caller
// neither copies nor owns the entries.
std::span<const Entry> family210000Entries() { return family210000Cameras; }

}  // namespace Morv::catalogue
