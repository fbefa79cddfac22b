/*
 * Stores and reloads the alarm-output settings by walking each class's fields table, so the stored
 * items and their order are decided in the header.
 */
#include "Q7Setup/AlarmOutConfig.h"

namespace Morv {

void AlarmOutConfigAlarmOutItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AlarmOutConfigAlarmOutItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void AlarmOutConfigScheduleItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    GeneralScheduleItem::archive(archive);
}

void AlarmOutConfigScheduleItem::unarchive(Q7Archive& archive) {
    // Own fields first, then the base part, exactly as archive wrote them.
    record::unarchiveFields(archive, *this, fields);
    GeneralScheduleItem::unarchive(archive);
}

void AlarmOutConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void AlarmOutConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
