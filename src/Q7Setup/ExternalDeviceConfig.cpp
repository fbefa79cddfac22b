/*
 * Stores an external-device record through row tables: UwbConfig goes by its own fields, while
 * ExternalDeviceConfig hands the one-row subRecords table to the same pair of selective functions
 * in both directions.
 */
#include "Q7Setup/ExternalDeviceConfig.h"

namespace Morv {

void UwbConfig::archive(Q7Archive& archive) const { setup::archiveTable(archive, *this); }
void UwbConfig::unarchive(Q7Archive& archive) { setup::unarchiveTable(archive, *this); }

// Array size and row count must agree; a member without a row here is not stored.
const std::array<setup::SubRecord<ExternalDeviceConfig>, 1> ExternalDeviceConfig::subRecords{{
    {1, u"UwbConfig", [](ExternalDeviceConfig& r) -> Q7Object& { return r.Uwb; }},
}};

void ExternalDeviceConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<ExternalDeviceConfig>(archive, *this, subRecords);
}

void ExternalDeviceConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<ExternalDeviceConfig>(archive, *this, subRecords);
}

}  // namespace Morv
