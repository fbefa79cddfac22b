/*
 * Writes and reads the analytics record and its channel items, and packs a product information
 * into a byte vector and back. The record works through one table that leads from a sub-category
 * number to the section member, used for both directions. A channel item goes through its fields
 * tuple, whose product information row calls the two packing functions here.
 */
#include "Q7Setup/VAConfig.h"

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

namespace va {

// The object goes in under key 1, the key productInfoFromArchive asks for, so the two must change
// together.
std::vector<uint8_t> productInfoArchive(const Q7ProductInfo& info) {
    Q7MemoryStream stream;
    // Growable from 512 bytes, which most product informations fit.
    stream.init(512, true, 0, false, 0);
    Q7Archive inner;
    inner.open(stream, true);
    inner.writeObject(1, info, u"");
    // Closing comes before the copy, so that anything the archive still puts into the stream at
    // that point is in the image.
    inner.close();
    // The bytes are copied out because the stream is local and ends with this function.
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// The vector must stay alive and unchanged until the return, since the stream works on its memory;
// the result is owned by the returned pointer.
std::shared_ptr<Q7ProductInfo> productInfoFromArchive(std::vector<uint8_t>& bytes) {
    Q7MemoryStream stream;
    const auto size = static_cast<uint32_t>(bytes.size());
    stream.initWithBuffer(bytes.data(), size, size);
    Q7Archive inner;
    inner.open(stream, false);
    return std::shared_ptr<Q7ProductInfo>(Q7ProductInfo::createFromArchive(inner, 1));
}

}  // namespace va

void VAConfigGeneralItem::archive(Q7Archive& archive) const { setup::archiveTable(archive, *this); }
void VAConfigGeneralItem::unarchive(Q7Archive& archive) { setup::unarchiveTable(archive, *this); }

// Each accessor returns a reference into the record it is given, so the static table holds no
// state and serves all records. A new section needs an entry here and a larger array size in the
// header.
const std::array<setup::SubRecord<VAConfig>, 13> VAConfig::subRecords{{
    {1, u"General", [](VAConfig& r) -> Q7Object& { return r.General; }},
    {2, u"PeopleCounting", [](VAConfig& r) -> Q7Object& { return r.PeopleCounting; }},
    {3, u"HeatMap", [](VAConfig& r) -> Q7Object& { return r.HeatMap; }},
    {4, u"QueueManagement", [](VAConfig& r) -> Q7Object& { return r.QueueManagement; }},
    {5, u"CrowdDetection", [](VAConfig& r) -> Q7Object& { return r.CrowdDetection; }},
    {6, u"SocialDistance", [](VAConfig& r) -> Q7Object& { return r.SocialDistance; }},
    {7, u"MaskRule", [](VAConfig& r) -> Q7Object& { return r.MaskRule; }},
    {8, u"QueueMonitoring", [](VAConfig& r) -> Q7Object& { return r.QueueMonitoring; }},
    {9, u"ObjectDetection", [](VAConfig& r) -> Q7Object& { return r.ObjectDetection; }},
    {10, u"Intrusion", [](VAConfig& r) -> Q7Object& { return r.Intrusion; }},
    {11, u"LineCrossing", [](VAConfig& r) -> Q7Object& { return r.LineCrossing; }},
    {12, u"Loitering", [](VAConfig& r) -> Q7Object& { return r.Loitering; }},
    {13, u"FaceDetection", [](VAConfig& r) -> Q7Object& { return r.FaceDetection; }},
}};

void VAConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<VAConfig>(archive, *this, subRecords);
}

void VAConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<VAConfig>(archive, *this, subRecords);
}

}  // namespace Morv
