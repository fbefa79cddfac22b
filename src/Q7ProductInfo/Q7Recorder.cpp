/*
 * Builds the recorder product classes and stores and loads their feature records on top of those
 * of the video server. Each caps operation calls its base class first and then handles its own
 * table, so data is written and read in the order video server, recorder, hybrid recorder. The
 * recorder level also adjusts the check protocol at the end of both of its readers, through a
 * virtual call that network recorders override. The network recorder adds no stored members of its
 * own and inherits the hybrid operations.
 */
#include "Q7ProductInfo/Q7Recorder.h"

#include "Q7Foundation/Q7Exception.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// ---- Recorder ----

Q7ProductInfo_DVR::Q7ProductInfo_DVR(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_VideoServer(vendor, categoryCode, oem, name) {
    // The base got the category code in the model's place, so the model itself is appended here.
    // Through the chain a network recorder appends 2000, 3000 and then its model.
    modelLine.push_back(model);
}

Q7ProductInfo_DVR::~Q7ProductInfo_DVR() = default;

void Q7ProductInfo_DVR::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_VideoServer::archiveCaps(archive);
    // The group is created if needed and left when path goes out of scope, so later items land
    // outside it.
    Q7Archive::ScopedPath path(archive, recorderPathKey, true);
    record::archiveFields(archive, *this, recorderPathFields);
}

void Q7ProductInfo_DVR::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_VideoServer::unarchiveCaps(archive);
    {
        // The inner braces end the scope, and with it the stay in the group, before the adjustment
        // runs. A missing group resets vehicleSupportCaps, so nothing of an earlier load remains.
        Q7Archive::ScopedPath path(archive, recorderPathKey, false);
        if (path.entered()) record::unarchiveFields(archive, *this, recorderPathFields);
        else vehicleSupportCaps = {};
    }
    // For a hybrid recorder this runs before items 80 to 82 are read, so an override cannot rely
    // on them.
    adjustCapsAfterLoad();
}

void Q7ProductInfo_DVR::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_VideoServer::writeCaps(stream);
    // The stream has no group: the same row follows the base data directly.
    record::writeFields(stream, *this, recorderPathFields);
}

void Q7ProductInfo_DVR::readCaps(Q7Stream& stream) {
    Q7ProductInfo_VideoServer::readCaps(stream);
    record::readFields(stream, *this, recorderPathFields);
    adjustCapsAfterLoad();
}

void Q7ProductInfo_DVR::adjustCapsAfterLoad() {
    // A stored 0 is treated like a missing value; 1 and higher are kept.
    if (remoteAdminCaps.remoteCheckProtocolType == 0) remoteAdminCaps.remoteCheckProtocolType = 2;
}

// ---- Hybrid recorder ----

Q7ProductInfo_HybridDVR::HybridDeviceCaps::~HybridDeviceCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_HybridDVR::HybridDeviceCaps)
Q7_TABLE_ARCHIVE(Q7ProductInfo_HybridDVR::HybridDeviceCaps)

Q7ProductInfo_HybridDVR::HybridRelayCaps::~HybridRelayCaps() = default;
Q7_TABLE_STREAM(Q7ProductInfo_HybridDVR::HybridRelayCaps)

void Q7ProductInfo_HybridDVR::HybridRelayCaps::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

// Older recorders stored the relay types as one bit mask: bit 0 for type 0, bit 1 for type 1.
void Q7ProductInfo_HybridDVR::HybridRelayCaps::unarchive(Q7Archive& archive) {
    // Cleared before the presence test, so a missing item 1 gives an empty list and not the
    // previous one.
    relayTypes.clear();
    if (!archive.itemInfo(1)) return;
    try {
        record::unarchiveFields(archive, *this, fields);
    } catch (const Q7Exception&) {
        // The failed list read may have added elements already. From here a mask of 3 gives {0,
        // 1}, a mask of 2 gives {1}, and higher bits are ignored.
        relayTypes.clear();
        uint8_t mask = 0;
        archive.read<uint8_t>(1, mask, u"relayType");
        if (mask & 0x01) relayTypes.push_back(0);
        if (mask & 0x02) relayTypes.push_back(1);
    }
}

Q7ProductInfo_HybridDVR::Q7ProductInfo_HybridDVR(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DVR(vendor, categoryCode, oem, name) {
    modelLine.push_back(model);
    // Holds for network recorders as well, since they are constructed through this class.
    basicInfo.hybrid = true;
}

Q7ProductInfo_HybridDVR::~Q7ProductInfo_HybridDVR() = default;

void Q7ProductInfo_HybridDVR::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_DVR::archiveCaps(archive);
    record::archiveFields(archive, *this, hybridFields);
}

void Q7ProductInfo_HybridDVR::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_DVR::unarchiveCaps(archive);
    // Item 82 is marked readByHook in the table, which is why it gets its own read below.
    record::unarchiveFields(archive, *this, hybridFields);
    // Without the item the client keeps its SFO version and has no metadata packing.
    if (!archive.readObject(82, clientSupportCaps, u"clientSupportCaps"))
        clientSupportCaps.vaMetadataObjectPackVersion = 0;
}

void Q7ProductInfo_HybridDVR::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_DVR::writeCaps(stream);
    record::writeFields(stream, *this, hybridFields);
}

void Q7ProductInfo_HybridDVR::readCaps(Q7Stream& stream) {
    Q7ProductInfo_DVR::readCaps(stream);
    record::readFields(stream, *this, hybridFields);
}

// ---- Network recorder ----

Q7ProductInfo_NVR::Q7ProductInfo_NVR(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                                     const Q7String& name)
    : Q7ProductInfo_HybridDVR(vendor, categoryCode, oem, name) {
    modelLine.push_back(model);
    // An inherited member cannot be set in the initializer list, and the parameter of the same
    // name hides it, hence this->.
    this->firmwareType = firmwareType;
}

Q7ProductInfo_NVR::~Q7ProductInfo_NVR() = default;

}  // namespace Morv
