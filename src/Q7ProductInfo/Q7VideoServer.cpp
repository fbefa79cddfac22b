/*
 * Stores, loads and copies the capability records of network products, video servers and video
 * decoders. Each hook runs its base class's hook and then walks its own class's static table, so
 * the general records come before the specific ones, and a reader has to take the same steps as
 * its writer. An archive holds the records as keyed items, a stream holds them in plain table
 * order. After either kind of load a video server also corrects its password-recovery settings, by
 * rules that build on one another.
 */
#include "Q7ProductInfo/Q7VideoServer.h"

#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// ---- Remote-accessable ----

Q7ProductInfo_RemoteAccessable::Q7ProductInfo_RemoteAccessable(uint32_t type, uint32_t vendor, uint32_t model,
                                                               uint32_t oem, const Q7String& name)
    : Q7ProductInfo(type, vendor, model, oem, name) {}

Q7ProductInfo_RemoteAccessable::~Q7ProductInfo_RemoteAccessable() = default;

void Q7ProductInfo_RemoteAccessable::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo::archiveCaps(archive);
    // capsFields is this class's own table even when the object is a video server or decoder,
    // because a static member is bound to the class whose code names it.
    record::archiveFields(archive, *this, capsFields);
}

void Q7ProductInfo_RemoteAccessable::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, capsFields);
}

void Q7ProductInfo_RemoteAccessable::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo::writeCaps(stream);
    record::writeFields(stream, *this, capsFields);
}

// A stream is read in sequence, so the base call and the table must come in the same order as in
// writeCaps, or records would be filled from the wrong bytes.
void Q7ProductInfo_RemoteAccessable::readCaps(Q7Stream& stream) {
    Q7ProductInfo::readCaps(stream);
    record::readFields(stream, *this, capsFields);
}

// ---- Video server ----

Q7ProductInfo_VideoServer::BasicInfo::~BasicInfo() = default;
Q7_TABLE_STREAM(Q7ProductInfo_VideoServer::BasicInfo)
Q7_TABLE_ARCHIVE(Q7ProductInfo_VideoServer::BasicInfo)

Q7ProductInfo_VideoServer::DeviceCaps::~DeviceCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_VideoServer::DeviceCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_VideoServer::DeviceCaps)

Q7ProductInfo_VideoServer::Q7ProductInfo_VideoServer(uint32_t vendor, uint32_t model, uint32_t oem,
                                                     const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_VIDEO_SERVER, vendor, model, oem, name) {}

// Written out because the body has to work on the copied members. A record added to the class must
// be added to this list too, or copies would silently hold its default values.
Q7ProductInfo_VideoServer::Q7ProductInfo_VideoServer(const Q7ProductInfo_VideoServer& other)
    : Q7ProductInfo_RemoteAccessable(other),
      basicInfo(other.basicInfo),
      videoCodecInfo(other.videoCodecInfo),
      audioCodecInfo(other.audioCodecInfo),
      deviceCaps(other.deviceCaps),
      remoteAccessCaps(other.remoteAccessCaps),
      remotePtzCaps(other.remotePtzCaps),
      remoteAudioCaps(other.remoteAudioCaps),
      remoteAdminCaps(other.remoteAdminCaps),
      remoteWatchCaps(other.remoteWatchCaps),
      remoteRecordCaps(other.remoteRecordCaps),
      remoteSearchCaps(other.remoteSearchCaps),
      remoteClipCopyCaps(other.remoteClipCopyCaps),
      remoteArchiveCaps(other.remoteArchiveCaps),
      eventCaps(other.eventCaps),
      textInSearchCaps(other.textInSearchCaps),
      recordDbCaps(other.recordDbCaps),
      localBackupSupportCaps(other.localBackupSupportCaps),
      cloudSupportCaps(other.cloudSupportCaps),
      streamChannelControlCaps(other.streamChannelControlCaps),
      vaAnalyzeCaps(other.vaAnalyzeCaps),
      commonServerInfo(other.commonServerInfo),
      portDeviceCaps(other.portDeviceCaps) {
    remoteAccessCaps.setAllAuthoritiesFromMask();
}

Q7ProductInfo_VideoServer::~Q7ProductInfo_VideoServer() = default;

void Q7ProductInfo_VideoServer::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_RemoteAccessable::archiveCaps(archive);
    record::archiveFields(archive, *this, capsFields);
    // Opened only after the main table is written, so that just the two server records land in the
    // group.
    Q7Archive::ScopedPath path(archive, serverPathKey, true);
    record::archiveFields(archive, *this, serverPathFields);
}

void Q7ProductInfo_VideoServer::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_RemoteAccessable::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, capsFields);
    {
        Q7Archive::ScopedPath path(archive, serverPathKey, false);
        if (path.entered()) {
            record::unarchiveFields(archive, *this, serverPathFields);
        } else {
            // An archive without the group resets both records, so an object loaded a second time
            // keeps nothing of them from the earlier load.
            commonServerInfo = {};
            portDeviceCaps = {};
        }
    }
    adjustPasswordRecoveryCaps();
}

void Q7ProductInfo_VideoServer::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_RemoteAccessable::writeCaps(stream);
    record::writeFields(stream, *this, capsFields);
    // The stream form has no group: the two server records follow the main table directly, and
    // readCaps expects them there.
    record::writeFields(stream, *this, serverPathFields);
}

void Q7ProductInfo_VideoServer::readCaps(Q7Stream& stream) {
    Q7ProductInfo_RemoteAccessable::readCaps(stream);
    record::readFields(stream, *this, capsFields);
    record::readFields(stream, *this, serverPathFields);
    adjustPasswordRecoveryCaps();
}

// Group A qualifies with every firmware type, the other codes only with the listed ones. Outside
// the group, 410 with type 3 gives true and 171 with type 3 gives false.
bool Q7ProductInfo_VideoServer::isPasswordPolicyProduct(uint32_t oem, uint16_t firmwareType) {
    if (isOemGroupA(oem)) return true;
    if (oem == 410) return firmwareType == 1 || firmwareType == 3;
    return oem == 171 && firmwareType == 1;
}

// For a policy product whose OEM is neither 200 nor 520, reset type 1, complexity 0, methods {99},
// no mandatory types and usage 0 become type 2, complexity 1, methods {0, 1, 99}, mandatory {0}
// and usage 1.
void Q7ProductInfo_VideoServer::adjustPasswordRecoveryCaps() {
    auto& admin = remoteAdminCaps;
    auto& reissue = admin.passwordReissueMethods;
    auto& mandatory = admin.mandatoryRecoveryAuthTypes;
    const bool policy = isPasswordPolicyProduct(oem, firmwareType);
    if (policy && admin.regModePasswordResetType == 1) admin.regModePasswordResetType = 2;
    // Must precede the mandatory step below, which reacts to the 0 added here.
    if (reissue.contains(99) && !reissue.contains(0) && !reissue.contains(1) && policy && oem != 520)
        reissue.insert({0, 1});
    // Follows the raise from 1 to 2 above, so a type raised just now gets its complexity as well.
    if (admin.regModePasswordResetType == 2 && admin.passwordComplexityType == 0) admin.passwordComplexityType = 1;
    if (reissue.contains(0)) mandatory.insert(0);
    // Has to run before the default below, which turns usage 0 into 1 and would keep this rule
    // from ever firing.
    if (oem == 200 && reissue.contains(1) && !mandatory.contains(1) && admin.mandatoryRecoveryAuthTypesUsage == 0) {
        mandatory.insert(1);
        admin.mandatoryRecoveryAuthTypesUsage = 2;
    }
    if (admin.mandatoryRecoveryAuthTypesUsage == 0) admin.mandatoryRecoveryAuthTypesUsage = 1;
    // Applies only where a derived class overrides isCameraOrEncoder. Methods {1, 103} become {1,
    // 101}; 101 is added even if 103 was not there, and a set with 104 stays as it is.
    if (oem == 200 && isCameraOrEncoder() && !reissue.contains(104)) {
        reissue.erase(103);
        reissue.insert(101);
    }
}

// ---- Video decoder ----

Q7ProductInfo_VideoDecoder::FunctionCaps::~FunctionCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_VideoDecoder::FunctionCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_VideoDecoder::FunctionCaps)

Q7ProductInfo_VideoDecoder::Q7ProductInfo_VideoDecoder(uint32_t vendor, uint32_t model, uint32_t oem,
                                                       const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_VIDEO_DECODER, vendor, model, oem, name) {}

Q7ProductInfo_VideoDecoder::Q7ProductInfo_VideoDecoder(const Q7ProductInfo_VideoDecoder& other)
    : Q7ProductInfo_RemoteAccessable(other),
      videoCodecInfo(other.videoCodecInfo),
      audioCodecInfo(other.audioCodecInfo),
      functionCaps(other.functionCaps),
      remoteAdminCaps(other.remoteAdminCaps),
      remoteAccessCaps(other.remoteAccessCaps) {
    remoteAccessCaps.setAllAuthoritiesFromMask();
}

Q7ProductInfo_VideoDecoder::~Q7ProductInfo_VideoDecoder() = default;

void Q7ProductInfo_VideoDecoder::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_RemoteAccessable::archiveCaps(archive);
    record::archiveFields(archive, *this, capsFields);
}

// The decoder has no group and no correction step after loading, so its remoteAdminCaps stays as
// it was read.
void Q7ProductInfo_VideoDecoder::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_RemoteAccessable::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, capsFields);
}

void Q7ProductInfo_VideoDecoder::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_RemoteAccessable::writeCaps(stream);
    record::writeFields(stream, *this, capsFields);
}

void Q7ProductInfo_VideoDecoder::readCaps(Q7Stream& stream) {
    Q7ProductInfo_RemoteAccessable::readCaps(stream);
    record::readFields(stream, *this, capsFields);
}

}  // namespace Morv
