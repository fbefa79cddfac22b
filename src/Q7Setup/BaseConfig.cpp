/*
 * Moves the shared schedule and zone items in and out of an archive through their field tables.
 */
#include "Q7Setup/BaseConfig.h"

namespace Morv {

void GeneralScheduleItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GeneralScheduleItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// Restores the members' initial values; items a derived schedule adds are not touched.
void GeneralScheduleItem::clear() {
    Day = 255;
    Begin = 0;
    End = 0;
}

void GeneralZoneInfo::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GeneralZoneInfo::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// This class's table repeats Zone and Name, so calling the base version as well would write keys 1
// and 2 twice.
void GeneralVAZoneInfo::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GeneralVAZoneInfo::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
