/*
 * Gives the ONVIF record, its five sections and their items a stored form by passing each object,
 * with its class's own table of rows, to the shared record helpers. Both directions at a level use
 * the same table, so writing and reading go through the rows in one order. The record's table
 * names the sections and each section's table names its item list, which is how the three levels
 * connect; a stored member is added in those tables, not here.
 */
#include "Q7Setup/OnvifConfig.h"

namespace Morv {

void OnvifConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// Before :: only types and namespaces are considered, so this names the class even though
// OnvifConfig has a data member called Profile.
void OnvifConfig::Profile::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::Profile::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// The name fields is looked up from the innermost class outwards, so this is ProfileItem's table,
// not that of Profile or OnvifConfig.
void OnvifConfig::Profile::ProfileItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::Profile::ProfileItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::VideoCapability::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::VideoCapability::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// This table mixes plain rows with a ResolutionsRow, whose own archiveField writes two arrays for
// the one member.
void OnvifConfig::VideoCapability::VideoCapabilityItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::VideoCapability::VideoCapabilityItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::AudioCapability::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::AudioCapability::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::AudioCapability::AudioCapabilityItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::AudioCapability::AudioCapabilityItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::VideoEncoder::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::VideoEncoder::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::VideoEncoder::VideoEncoderItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::VideoEncoder::VideoEncoderItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::AudioEncoder::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::AudioEncoder::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifConfig::AudioEncoder::AudioEncoderItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifConfig::AudioEncoder::AudioEncoderItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
