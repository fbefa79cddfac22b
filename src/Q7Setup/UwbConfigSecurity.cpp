/*
 * Connects the UWB security records to the archive: each pair of methods hands its own object to
 * the shared table helpers, so the keys, order and absent-item rules come from the class's fields
 * tuple and a format change belongs there.
 */
#include "Q7Setup/UwbConfigSecurity.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void UwbUserInfo::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbUserInfo::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbGpsInfo::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbGpsInfo::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbDetectionArea::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbDetectionArea::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbSecurityAction::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbSecurityAction::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
// The five modes go out as one byte each, so a mode of 300 would be stored as 44 (300 - 256).
void UwbSecurity::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbSecurity::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
