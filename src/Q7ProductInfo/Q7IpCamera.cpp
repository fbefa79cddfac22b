/*
 * Builds the record of one IP camera, saves and loads it in two forms, a keyed archive and a
 * sequential stream, and adjusts it per model. Both writers let the base class go first, refresh
 * one version field, then write the camera's table and the keyed encoder map. Both readers follow
 * the same order, rebuild the map and finish in copyLoadedVersions, which ends with
 * normalizeLoadedCaps. The remaining methods edit the shared capability records in place, so their
 * results depend on what the model has set before the call.
 */
#include "Q7ProductInfo/Q7IpCamera.h"

#include <vector>

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

Q7ProductInfo_IpCamera::CameraCaps::~CameraCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_IpCamera::CameraCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_IpCamera::CameraCaps)

Q7ProductInfo_IpCamera::Q7ProductInfo_IpCamera(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                                               const Q7String& name, const CameraDescriptor& descriptor)
    : Q7ProductInfo_VideoServer(vendor, categoryCode, oem, name) {
    // Goes in behind whatever the base constructor has already put in the line, so the order of
    // the entries depends on the base running first.
    modelLine.push_back(model);
    this->firmwareType = firmwareType;
    if (oem == 200) eventCaps.events.insert(300011);
    // Any nonzero byte counts as true. A zero byte turns the member's default of true into false.
    cameraCaps.autoIris = descriptorAutoIris(descriptor) != 0;
    portDeviceCaps.portCount = 1;
    portDeviceCaps.poePortCount = 0;
    portDeviceCaps.extenderPortCount = 0;
    remoteAdminCaps.cameraWebSetupVersion = 1;
}

Q7ProductInfo_IpCamera::~Q7ProductInfo_IpCamera() = default;

// The method is const, yet syncMatVersion changes cameraCaps.matVersion, which is mutable for this
// purpose. That copy has to come before archiveFields, or the old version would be stored.
void Q7ProductInfo_IpCamera::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_VideoServer::archiveCaps(archive);
    syncMatVersion();
    record::archiveFields(archive, *this, cameraFields);
    // An empty map stores neither array. unarchiveCaps then finds no keys and builds the map from
    // the default record.
    if (encodingPerformanceCapsMap.empty()) return;
    std::vector<int32_t> keys;
    std::vector<Caps> values;
    // The two arrays are parallel: index i of one belongs to index i of the other. A map {0: a, 5:
    // b} becomes keys [0, 5] and values [a, b].
    for (const auto& [key, caps] : encodingPerformanceCapsMap) {
        keys.push_back(key);
        values.push_back(caps);
    }
    archive.writeArray(mapKeysKey, keys.data(), static_cast<uint32_t>(keys.size()), u"encodingPerformanceCapsMapKey");
    archive.writeObjects(mapValuesKey, values.data(), static_cast<uint32_t>(values.size()),
                         u"encodingPerformanceCapsMapValue");
}

void Q7ProductInfo_IpCamera::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_VideoServer::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, cameraFields);
    encodingPerformanceCapsMap.clear();
    // Both arrays must be present. With only one of them the pairs can't be rebuilt, so the
    // default record is used instead.
    if (archive.itemInfo(mapKeysKey) && archive.itemInfo(mapValuesKey)) {
        const uint32_t n = archive.readArrayCount(mapKeysKey, u"encodingPerformanceCapsMapKey");
        std::vector<int32_t> keys(n);
        // Sized by the keys and filled with default records. With three keys and two stored
        // records, the third key ends up with a default one.
        std::vector<Caps> values(n);
        if (n > 0) {
            archive.readArray<int32_t>(mapKeysKey, keys.data(), 0, n, u"encodingPerformanceCapsMapKey");
            // Only as many records as there are keys are read; further ones are ignored.
            uint32_t stored = 0;
            {
                // The inner braces end this path's lifetime before readObjects runs below.
                Q7Archive::ScopedPath list(archive, mapValuesKey, false);
                archive.readObjectCount(mapValuesKey, stored, u"encodingPerformanceCapsMapValue");
            }
            const uint32_t count = std::min(n, stored);
            if (count > 0)
                archive.readObjects(mapValuesKey, values.data(), 0, count, u"encodingPerformanceCapsMapValue");
        }
        // If a key occurs twice, the later record replaces the earlier one.
        for (uint32_t i = 0; i < n; ++i) encodingPerformanceCapsMap[keys[i]] = values[i];
    } else {
        mapFromDefaultRecord();
    }
    copyLoadedVersions();
}

void Q7ProductInfo_IpCamera::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_VideoServer::writeCaps(stream);
    syncMatVersion();
    record::writeFields(stream, *this, cameraFields);
    // The count is written even when it is zero, unlike in the archive form, because readCaps
    // always expects it at this position.
    record::writeScalar<uint32_t>(stream, static_cast<uint32_t>(encodingPerformanceCapsMap.size()));
    for (const auto& [key, caps] : encodingPerformanceCapsMap) {
        record::writeScalar<int32_t>(stream, key);
        caps.write(stream);
    }
}

// Items must be taken in the order writeCaps put them: base, camera table, count, then key and
// record in turn. A change to one method needs the same change in the other.
void Q7ProductInfo_IpCamera::readCaps(Q7Stream& stream) {
    Q7ProductInfo_VideoServer::readCaps(stream);
    record::readFields(stream, *this, cameraFields);
    encodingPerformanceCapsMap.clear();
    // Each entry takes at least its key and a record's least stream size.
    const uint32_t count = record::readStreamCount(stream, 4, u"MemoryStream");
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t key = record::readScalar<int32_t>(stream);
        // Declared inside the loop, so each entry starts from a default record and nothing carries
        // over from the one before.
        Caps caps;
        caps.read(stream);
        encodingPerformanceCapsMap[key] = caps;
    }
    if (count == 0) mapFromDefaultRecord();
    copyLoadedVersions();
}

void Q7ProductInfo_IpCamera::mapFromDefaultRecord() {
    encodingPerformanceCapsMap.clear();
    encodingPerformanceCapsMap[0] = encodingPerformanceCaps;
}

// The IP mode is always taken from the camera's record, the watch version only when it reads 255.
// Normalizing comes last so that it also sees the copied value: watch 255 with camera 0 gives 0,
// which then becomes 1, while a watch version of 2 stays 2.
void Q7ProductInfo_IpCamera::copyLoadedVersions() {
    ipModeCaps.ipMode = cameraCaps.ipMode;
    if (remoteWatchCaps.matVersion == 255) remoteWatchCaps.matVersion = cameraCaps.matVersion;
    normalizeLoadedCaps();
}

// Only empty or zero values are replaced, so a stored zero can't be told from one never set.
// Calling it again changes nothing.
void Q7ProductInfo_IpCamera::normalizeLoadedCaps() {
    if (remoteAdminCaps.addressConfigurationTypes.empty()) remoteAdminCaps.addressConfigurationTypes = {0, 1, 2};
    if (remoteWatchCaps.matVersion == 0) remoteWatchCaps.matVersion = 1;
    if (portDeviceCaps.portCount == 0) portDeviceCaps.portCount = 1;
    if (remoteAdminCaps.cameraWebSetupVersion == 0) remoteAdminCaps.cameraWebSetupVersion = 1;
}

namespace {

template <typename Set>
void eraseAll(Set& set, std::initializer_list<typename Set::value_type> values) {
    // Erasing a value the set doesn't hold does nothing, so callers can list values a model may
    // never have had.
    for (const auto& v : values) set.erase(v);
}

}  // namespace

// Reads cameraCount, audioInCount, searchCount and the analytics deviceCount, so the model must
// have set these, and run any strip method that zeroes them, before this call.
void Q7ProductInfo_IpCamera::initCommonModelCaps(const CameraDescriptor& descriptor, bool hasSdRecording,
                                                 bool extendedFailover, bool dualRecording) {
    const uint32_t o = oem;
    const uint16_t fw = firmwareType;
    const uint8_t kind = descriptorKind(descriptor);
    Q7ProductInfoCaps::RemoteAdminCaps::initPasswordRecoveryCaps(remoteAdminCaps, static_cast<int32_t>(o), fw, kind,
                                                                  false, true);

    // Kind 8 qualifies for every oem, kind 1 only for the four listed.
    const bool failoverKind = kind == 8 || (kind == 1 && (o == 110 || o == 300 || o == 410 || o == 411));
    if (hasSdRecording && failoverKind) {
        remoteAccessCaps.backupCount = 1;
        eventCaps.events.insert({1000020, 1000021});
        sdRecordingCaps.remoteRecFailoverType = extendedFailover && kind == 8 ? 3 : 2;
        // Several cameras move failover from the single-channel field to the multi-channel one.
        // Kind 8 with extendedFailover gives 3 and 0 for one camera, but 0 and 1 for four.
        if (deviceCaps.cameraCount > 1) {
            sdRecordingCaps.remoteRecFailoverType = 0;
            sdRecordingCaps.remoteRecMultiChannelFailoverType = 1;
        } else {
            sdRecordingCaps.remoteRecMultiChannelFailoverType = 0;
        }
        sdRecordingCaps.remoteRecFailoverProtocols.insert(0);
    } else {
        sdRecordingCaps.remoteRecFailoverType = 0;
        sdRecordingCaps.remoteRecMultiChannelFailoverType = 0;
    }

    // For kind 1, oem 411 qualifies only with firmware type 8, while 410 and 200 qualify with any.
    // Kind 8 qualifies unless the oem is 520.
    const bool dualKind = (kind == 8 && o != 520) || (kind == 1 && (o == 410 || o == 200 || (o == 411 && fw == 8)));
    remoteRecordCaps.supportDualRecording = dualRecording && dualKind ? 1 : 0;

    if (descriptorAlarmInput(descriptor) != 0) {
        deviceCaps.networkDeviceInfo.alarmInCount = 1;
        eventCaps.events.insert({1000000, 1000001});
        eventCaps.networkEventSupportType.insert(3);
        eventCaps.externalInfoSupportType.insert(1);
        remoteSearchCaps.events.insert({1000000, 1000001});
    }

    // Depends on audioInCount as it stands now: after removeAudioCaps it is 0, so the result is 0.
    remoteRecordCaps.supportAudioRecording = o != 520 && deviceCaps.audioInCount > 0 ? 2 : 0;
    if (fw == 25) remoteAdminCaps.deviceControlTypes.insert(13);
    remoteWatchCaps.snapshotExportVersion = 2;
    remoteWatchCaps.snapshotExportTypes.insert(0);
    if (o == 630) {
        remoteAdminCaps.unnamedSet39.insert({0, 1});
        remoteAdminCaps.unnamedValue40 = 1;
    }
    if (fw == 3) {
        remoteAccessableCaps.supportPelvane = false;
        remoteWatchCaps.remoteAudioCommandVersion = 0;
        remoteClipCopyCaps.supportHashLog = 1;
        remoteClipCopyCaps.supportEncryptAlgorithms.insert(2);
        eventCaps.events.insert(300021);
    }
    remoteAccessCaps.fandorWizardCount = remoteAccessCaps.searchCount > 0 ? 3 : 0;
    eventCaps.events.insert(300011);

    if (vaAnalyzeCaps.deviceCount == 0) return;
    // Only oem 411 with firmware type 1, 11 or 19 goes on to lose its analytics below. Oem 411
    // with type 8 gets version 1 and returns here.
    if (o != 411 || (fw != 1 && fw != 11 && fw != 19)) {
        vaAnalyzeCaps.vaRecognitionInfoVersion = 1;
        return;
    }
    if (hasSdRecording) {
        remoteSearchCaps.events.insert({104, 105});
        eraseAll(remoteSearchCaps.events,
                 {800010, 800013, 800016, 102, 400, 800022, 800053, 800037, 800041, 800039});
        // Clears bit 3 alone; the other bits of the mask stay.
        remoteClipCopyCaps.includeData &= ~0x8u;
        remoteSearchCaps.vaMetadataSearchVersion = 0;
        remoteSearchCaps.textIndexSearchVersion = 0;
    }
    eraseAll(remoteWatchCaps.commandTypes, {8, 9});
    eventCaps.events.insert({104, 105});
    eraseAll(eventCaps.events, {800010, 800011, 800013, 800014, 800016, 800017, 102, 103, 400, 401, 800022, 800023,
                                800053, 800054, 800037, 800038, 800041, 800042, 800039, 800040});
    // With the count at zero, a repeated call returns at the deviceCount test above.
    vaAnalyzeCaps.deviceCount = 0;
    vaAnalyzeCaps.cameraShareVersion = 0;
    vaAnalyzeCaps.vaEngineType = 0;
    vaAnalyzeCaps.vaRecognitionInfoVersion = 0;
    vaAnalyzeCaps.analyzeTypes.clear();
}

// Clears bit 8 of the authorities and leaves the rest. The network alarm input set by
// initCommonModelCaps, with its events 1000000 and 1000001, is not touched.
void Q7ProductInfo_IpCamera::removeAlarmIoCaps() {
    remoteAccessCaps.authorities &= ~0x100u;
    deviceCaps.alarmInCount = 0;
    deviceCaps.alarmOutCount = 0;
    eraseAll(remoteSearchCaps.events, {2, 1});
    eraseAll(eventCaps.events, {4, 3, 2, 1, 11, 10});
}

// Audio is described in several records at once, so counts, flags and events are all reset
// together to keep them in agreement.
void Q7ProductInfo_IpCamera::removeAudioCaps() {
    audioCodecInfo.codecs.clear();
    deviceCaps.audioInCount = 0;
    deviceCaps.audioOutCount = 0;
    remoteAccessCaps.audioInCount = 0;
    remoteAccessCaps.audioOutCount = 0;
    remoteAccessableCaps.supportAudio = false;
    remoteAccessableCaps.supportVoip = 0;
    remoteAudioCaps.type = 0;
    remoteWatchCaps.audioSync = false;
    remoteWatchCaps.remoteAudioCommandVersion = 0;
    remoteSearchCaps.audioPlay = false;
    eraseAll(remoteSearchCaps.events, {500000, 500001});
    eraseAll(eventCaps.events, {500000, 500001});
}

// Clears bits 12 and 13 of the authorities. The search events are emptied whole, including those
// an earlier initCommonModelCaps added, while eventCaps loses just the four listed.
void Q7ProductInfo_IpCamera::removeSearchCaps() {
    remoteAccessCaps.authorities &= ~0x3000u;
    remoteAccessableCaps.supportSearch = false;
    remoteAccessCaps.searchCount = 0;
    remoteAdminCaps.eventLog = false;
    auto& s = remoteSearchCaps;
    s.version = 0;
    s.tickType = 0;
    s.recInfoType = 0;
    s.archiveFandor = false;
    s.externalFandor = false;
    s.audioPlay = false;
    s.virtualChannelMap = 0;
    s.q7searchVersion = 0;
    s.events.clear();
    auto& c = remoteClipCopyCaps;
    c.version = 0;
    c.savePassword = c.encryptPassword = c.availableChannels = c.includeTextIn = false;
    c.excludePlayer = c.existPlayer = c.partialClip = c.assignOffset = false;
    eraseAll(eventCaps.events, {200007, 200006, 200000, 200014});
    recordDbCaps.type = 0;
}

}  // namespace Morv
