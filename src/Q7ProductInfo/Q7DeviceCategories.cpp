/*
 * Builds gateway, encoder and access-control products and carries their capabilities through
 * archives and streams. In the encoder and access-control hooks the base class goes first and the
 * class's own table second, in writing and reading alike. The encoder adds a last step on
 * construction and after both kinds of reading: it derives password settings from the OEM code and
 * firmware type.
 */
#include "Q7ProductInfo/Q7DeviceCategories.h"

#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// ---- Gateway ----

Q7ProductInfo_Gateway::Q7ProductInfo_Gateway(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                                             const Q7String& name)
    : Q7ProductInfo_VideoServer(vendor, categoryCode, oem, name) {
    // The base constructor gets categoryCode, not the model, so the specific model enters only
    // here.
    modelLine.push_back(model);
    this->firmwareType = firmwareType;
}

// ---- Video encoder ----

Q7ProductInfo_VideoEncoder::Q7ProductInfo_VideoEncoder(uint32_t vendor, uint32_t model, uint32_t oem,
                                                       uint16_t firmwareType, const Q7String& name)
    : Q7ProductInfo_VideoServer(vendor, categoryCode, oem, name) {
    modelLine.push_back(model);
    this->firmwareType = firmwareType;
    // Must follow the firmwareType assignment, since the rule for OEM 410 depends on it.
    applyPasswordPolicy();
}

Q7ProductInfo_VideoEncoder::Q7ProductInfo_VideoEncoder(uint32_t vendor, uint32_t model, uint32_t oem,
                                                       uint16_t firmwareType, const Q7String& name,
                                                       const CameraDescriptor&)
    : Q7ProductInfo_VideoEncoder(vendor, model, oem, firmwareType, name) {}

Q7ProductInfo_VideoEncoder::~Q7ProductInfo_VideoEncoder() = default;

void Q7ProductInfo_VideoEncoder::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_VideoServer::archiveCaps(archive);
    record::archiveFields(archive, *this, encoderFields);
}

void Q7ProductInfo_VideoEncoder::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_VideoServer::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, encoderFields);
    // Loaded settings may differ from those the constructor derived, so the policy is applied
    // again, after everything is read.
    applyPasswordPolicy();
}

void Q7ProductInfo_VideoEncoder::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_VideoServer::writeCaps(stream);
    record::writeFields(stream, *this, encoderFields);
}

void Q7ProductInfo_VideoEncoder::readCaps(Q7Stream& stream) {
    // Must mirror writeCaps: reading the encoder rows first would consume the base class's data.
    Q7ProductInfo_VideoServer::readCaps(stream);
    record::readFields(stream, *this, encoderFields);
    applyPasswordPolicy();
}

void Q7ProductInfo_VideoEncoder::applyPasswordPolicy() {
    auto& admin = remoteAdminCaps;
    // OEM 410 falls under the policy only with firmware type 1; the other listed codes do so with
    // any firmware type.
    const bool policy = oem == 3 || oem == 22 || oem == 200 || oem == 411 || oem == 520 ||
                        (oem == 410 && firmwareType == 1);
    if (policy) admin.regModePasswordResetType = 2;
    // Tests the value, not policy, so a reset type of 2 that came from stored data gets a
    // complexity rule for any OEM. Only 0 is replaced: 0 becomes 1, while 3 stays 3. Applying the
    // policy twice therefore gives the same result as once.
    if (admin.regModePasswordResetType == 2 && admin.passwordComplexityType == 0) admin.passwordComplexityType = 1;
}

// ---- Access control ----

Q7ProductInfo_AccessControl::DeviceCaps::~DeviceCaps() = default;
// The qualified name suits these two macros but could not follow the tilde in Q7_TABLE_FORMS, so
// the destructor is written out.
Q7_TABLE_STREAM(Q7ProductInfo_AccessControl::DeviceCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_AccessControl::DeviceCaps)

Q7ProductInfo_AccessControl::Q7ProductInfo_AccessControl(uint32_t vendor, uint32_t model, uint32_t oem,
                                                         const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_ACCESS_CONTROL, vendor, categoryCode, oem, name) {
    modelLine.push_back(model);
}

Q7ProductInfo_AccessControl::~Q7ProductInfo_AccessControl() = default;

void Q7ProductInfo_AccessControl::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_RemoteAccessable::archiveCaps(archive);
    record::archiveFields(archive, *this, accessFields);
}

void Q7ProductInfo_AccessControl::unarchiveCaps(Q7Archive& archive) {
    // The direct base is Q7ProductInfo_RemoteAccessable, so no video-server capabilities are
    // loaded, and no policy step follows.
    Q7ProductInfo_RemoteAccessable::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, accessFields);
}

void Q7ProductInfo_AccessControl::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_RemoteAccessable::writeCaps(stream);
    record::writeFields(stream, *this, accessFields);
}

void Q7ProductInfo_AccessControl::readCaps(Q7Stream& stream) {
    Q7ProductInfo_RemoteAccessable::readCaps(stream);
    record::readFields(stream, *this, accessFields);
}

}  // namespace Morv
