/*
 * Stores the zones and lines of the detection rules through their field tables. A zone writes its
 * base part first and then its own rows, whose table holds nothing of the base, and reading
 * follows the same order.
 */
#include "Q7Setup/VAConfigDetection.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void VAConfigIntrusionZone::archive(Q7Archive& archive) const {
    GeneralVAZoneInfo::archive(archive);
    archiveTable(archive, *this);
}

void VAConfigIntrusionZone::unarchive(Q7Archive& archive) {
    GeneralVAZoneInfo::unarchive(archive);
    unarchiveTable(archive, *this);
}

void VAConfigLoiteringZone::archive(Q7Archive& archive) const {
    GeneralVAZoneInfo::archive(archive);
    archiveTable(archive, *this);
}

void VAConfigLoiteringZone::unarchive(Q7Archive& archive) {
    GeneralVAZoneInfo::unarchive(archive);
    unarchiveTable(archive, *this);
}

void VAConfigGeneralLineInfo::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigGeneralLineInfo::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

// Serves both object and face detection. Each of these four lines is the definition that an extern
// template declaration in the header relies on.
template class va::DetectionRule<va::Zones<GeneralVAZoneInfo>>;
template class va::DetectionRule<va::Zones<VAConfigIntrusionZone>>;
template class va::DetectionRule<va::Zones<VAConfigLoiteringZone>>;
template class va::DetectionRule<va::Lines>;

}  // namespace Morv
