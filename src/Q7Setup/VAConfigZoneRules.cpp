/*
 * Stores the crowd, social-distance and mask rules, each through its own field table. The base
 * they share has only the leading rows, so each rule passes itself as its concrete type to reach
 * the full table.
 */
#include "Q7Setup/VAConfigZoneRules.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void VAConfigCrowdDetectionItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigCrowdDetectionItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void VAConfigSocialDistanceItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigSocialDistanceItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void VAConfigMaskRuleItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void VAConfigMaskRuleItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
