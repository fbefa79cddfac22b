/*
 * Gives the counting, heat-map and queue rules their archive methods, all of which pass the object
 * to the shared table helpers. The static type of the object selects the fields tuple, so each
 * class needs its own pair even though the bodies look alike. Keys, order and defaults are set in
 * the header alone.
 */
#include "Q7Setup/VAConfigCounting.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void VAConfigPeopleCountingItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigPeopleCountingItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void VAConfigHeatMapItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigHeatMapItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void VAConfigQueueManagementZoneInfo::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigQueueManagementZoneInfo::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void VAConfigQueueManagementItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigQueueManagementItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void VAConfigQueueMonitoringItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigQueueMonitoringItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
