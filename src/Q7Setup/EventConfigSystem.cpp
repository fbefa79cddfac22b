/*
 * Connects the system, schedule and third-party notification records to their field tables, which
 * set the keys, names and order of what is stored. Writing and reading go through the same table,
 * so a changed row affects both directions.
 */
#include "Q7Setup/EventConfigSystem.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void EventConfigSystem::RecordCheckSchedule::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigSystem::RecordCheckSchedule::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigSystem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
// An item that is absent keeps the member's current value: without key 10, a fresh object still
// has DiskAlmostFullPercent 50, while a reused one keeps what it held before.
void EventConfigSystem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigNotificationSchedule::ScheduleItem::archive(Q7Archive& archive) const {
    archiveTable(archive, *this);
    // The table holds only this class's own rows, so the base part must be stored separately. The
    // qualified call bypasses virtual dispatch, which would come back to this override.
    GeneralScheduleItem::archive(archive);
}

void EventConfigNotificationSchedule::ScheduleItem::unarchive(Q7Archive& archive) {
    unarchiveTable(archive, *this);
    // Reads in the order archive writes: own rows first, then the base.
    GeneralScheduleItem::unarchive(archive);
}

void EventConfigNotificationSchedule::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigNotificationSchedule::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigThirdPartyNotificationItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigThirdPartyNotificationItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigThirdPartyNotificationPerCamera::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigThirdPartyNotificationPerCamera::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigThirdPartyNotification::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigThirdPartyNotification::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
