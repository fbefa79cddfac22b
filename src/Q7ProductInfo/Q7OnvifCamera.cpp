/*
 * Saves and loads an ONVIF camera's capability records in two forms: an archive that finds items
 * by key and a stream that relies on order alone. Most records get their code from their field
 * tables through one macro, while the event record has its own because a list sits in the middle
 * of its table. The camera's hooks run the IP camera's hook first and then their own table. Both
 * readers end by filling in values that depend on what was loaded at either level.
 */
#include "Q7ProductInfo/Q7OnvifCamera.h"

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// Scope is the enclosing class, Name the record's own name.
#define Q7_ONVIF_TABLE_RECORD(Scope, Name) \
    Scope::Name::~Name() = default;        \
    Q7_TABLE_STREAM(Scope::Name)           \
    Q7_TABLE_ARCHIVE(Scope::Name)

using Onvif = Q7ProductInfo_ONVIF_NVT;
using OnvifDevice = Onvif::OnvifDeviceCaps;
using OnvifSystem = OnvifDevice::OnvifSystemCaps;
using OnvifMedia = Onvif::OnvifMediaCaps;

Q7_ONVIF_TABLE_RECORD(Onvif, OnvifAnalyticsCaps)
Q7_ONVIF_TABLE_RECORD(Onvif, OnvifDeviceCaps)
Q7_ONVIF_TABLE_RECORD(OnvifDevice, OnvifNetworkCaps)
Q7_ONVIF_TABLE_RECORD(OnvifDevice, OnvifSystemCaps)
Q7_ONVIF_TABLE_RECORD(OnvifSystem, OnvifVersion)
Q7_ONVIF_TABLE_RECORD(OnvifDevice, OnvifIoCaps)
Q7_ONVIF_TABLE_RECORD(OnvifDevice, OnvifSecurityCaps)
Q7_ONVIF_TABLE_RECORD(Onvif, OnvifImagingCaps)
Q7_ONVIF_TABLE_RECORD(Onvif, OnvifMediaCaps)
Q7_ONVIF_TABLE_RECORD(OnvifMedia, OnvifRealTimeStreamingCaps)
Q7_ONVIF_TABLE_RECORD(Onvif, OnvifPtzCaps)
Q7_ONVIF_TABLE_RECORD(Onvif, RtspCaps)

// ---- Event capabilities: the table around the list of event types ----

namespace {

// The table holds keys 1 to 4 and 6 to 7. This test picks the first group and the next one the
// second; key 5 matches neither, so the list is handled by hand between them.
bool beforeEventTypes(uint8_t key) { return key < Onvif::OnvifEventCaps::eventTypesKey; }
bool afterEventTypes(uint8_t key) { return key > Onvif::OnvifEventCaps::eventTypesKey; }

}  // namespace

Onvif::OnvifEventCaps::~OnvifEventCaps() = default;

void Onvif::OnvifEventCaps::archive(Q7Archive& archive) const {
    record::archiveFieldsWhere(archive, *this, fields, beforeEventTypes);
    archive.writeObjectRange(eventTypesKey, eventTypes.begin(), eventTypes.end(), u"eventTypes");
    record::archiveFieldsWhere(archive, *this, fields, afterEventTypes);
}

void Onvif::OnvifEventCaps::unarchive(Q7Archive& archive) {
    record::unarchiveFieldsWhere(archive, *this, fields, beforeEventTypes);
    // An absent list keeps the event types the record holds.
    if (archive.itemInfo(eventTypesKey)) {
        // A stored count of 0 empties the list here, unlike in the stream, where it leaves the old
        // entries.
        if (record::readListCount(archive, eventTypesKey, u"eventTypes") == 0) eventTypes.clear();
        else archive.readVector(eventTypesKey, eventTypes);
    }
    record::unarchiveFieldsWhere(archive, *this, fields, afterEventTypes);
}

void Onvif::OnvifEventCaps::write(Q7Stream& stream) const {
    record::writeFieldsWhere(stream, *this, fields, beforeEventTypes);
    // The stream has no key for the list, so read must take this four-byte count at the same
    // place, between the two field groups.
    record::writeScalar<uint32_t>(stream, static_cast<uint32_t>(eventTypes.size()));
    for (const auto& type : eventTypes) type.write(stream);
    record::writeFieldsWhere(stream, *this, fields, afterEventTypes);
}

void Onvif::OnvifEventCaps::read(Q7Stream& stream) {
    record::readFieldsWhere(stream, *this, fields, beforeEventTypes);
    // A count of 0, or one negative as a signed number, reads no text and keeps the list.
    const int32_t count = stream.readInt32();
    if (count > 0) {
        // Every text takes at least its two-byte length.
        const uint32_t left = stream.size() > stream.position() ? stream.size() - stream.position() : 0;
        // Checked before the resize, so a damaged count cannot ask for a huge list. With 10 bytes
        // left at most 5 texts fit: a count of 6 needs 12 and throws.
        if (static_cast<uint64_t>(count) * 2 > left)
            throw Q7RangeException(u"MemoryStream", {0, static_cast<int32_t>(left / 2), count});
        eventTypes.resize(static_cast<size_t>(count));
        for (auto& type : eventTypes) type.read(stream);
    }
    record::readFieldsWhere(stream, *this, fields, afterEventTypes);
}

// ---- The camera ----

Q7ProductInfo_ONVIF_NVT::Q7ProductInfo_ONVIF_NVT(const Q7String& name, uint32_t vendor, uint32_t model, uint32_t oem)
    : Q7ProductInfo_IpCamera(vendor, model, oem, 0, name, makeCameraDescriptor(0)) {}

Q7ProductInfo_ONVIF_NVT::~Q7ProductInfo_ONVIF_NVT() = default;

void Q7ProductInfo_ONVIF_NVT::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo_IpCamera::archiveCaps(archive);
    record::archiveFields(archive, *this, onvifFields);
}

void Q7ProductInfo_ONVIF_NVT::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo_IpCamera::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, onvifFields);
    // Must come last: it compares inherited tick types and looks at the media record just read.
    adjustLoadedCaps();
}

void Q7ProductInfo_ONVIF_NVT::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo_IpCamera::writeCaps(stream);
    record::writeFields(stream, *this, onvifFields);
}

void Q7ProductInfo_ONVIF_NVT::readCaps(Q7Stream& stream) {
    Q7ProductInfo_IpCamera::readCaps(stream);
    record::readFields(stream, *this, onvifFields);
    adjustLoadedCaps();
}

void Q7ProductInfo_ONVIF_NVT::adjustLoadedCaps() {
    // Only a search type of 1 is carried over, and only onto a watch type of 0; other combinations
    // stay as loaded.
    if (remoteSearchCaps.tickType == 1 && remoteWatchCaps.tickType == 0) remoteWatchCaps.tickType = 1;
    // A nonzero decoder type is kept. For 0, the name decides, in any letter case: 1 if it
    // contains the text, otherwise 3, which is also the member's default.
    if (onvifMediaCaps.decoderType == 0)
        onvifMediaCaps.decoderType = name.findIgnoreCase(Q7String(u"tordane wv")) != Q7String::npos ? 1 : 3;
}

}  // namespace Morv
