/*
 * Stores and reads the analytics event records by handing each object's table of rows to shared
 * helpers. A record's table leads to its items, and theirs to the lines, zones and actions, so one
 * call on the record covers the whole tree. The two zone types derived from GeneralVAZoneInfo list
 * only their added member in the table, so the base part takes a separate call first.
 */
#include "Q7Setup/EventConfigAnalytics.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void EventConfigLineCrossing::LineInfo::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigLineCrossing::LineInfo::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigLineCrossing::LineCrossingItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigLineCrossing::LineCrossingItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigLineCrossing::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigLineCrossing::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigLoiteringZone::archive(Q7Archive& archive) const {
    // Qualified so that the base version runs; an unqualified call would come back to this
    // function without end.
    GeneralVAZoneInfo::archive(archive);
    archiveTable(archive, *this);
}

void EventConfigLoiteringZone::unarchive(Q7Archive& archive) {
    GeneralVAZoneInfo::unarchive(archive);
    unarchiveTable(archive, *this);
}

// Matches the extern template declaration in the header, which keeps other source files from
// instantiating this base of LoiteringItem themselves.
template class Q7SetupEventConfigZoneItem<EventConfigLoiteringZone>;

void EventConfigLoitering::LoiteringItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigLoitering::LoiteringItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigLoitering::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
// The grid size at keys 4 and 5 is read before the list at key 7, whose items are built on that
// grid; with the list row first they would get the old size.
void EventConfigLoitering::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigObjectCalibration::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigObjectCalibration::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigObjectDetection::ObjectDetectionItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigObjectDetection::ObjectDetectionItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigObjectDetection::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigObjectDetection::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigIntrusion::IntrusionZone::archive(Q7Archive& archive) const {
    GeneralVAZoneInfo::archive(archive);
    archiveTable(archive, *this);
}

void EventConfigIntrusion::IntrusionZone::unarchive(Q7Archive& archive) {
    GeneralVAZoneInfo::unarchive(archive);
    // Key 81 shares a group with the base zone's keys and must differ from all of them.
    unarchiveTable(archive, *this);
}

void EventConfigIntrusion::IntrusionItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigIntrusion::IntrusionItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigIntrusion::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigIntrusion::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
