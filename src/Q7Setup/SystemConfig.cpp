/*
 * Saves and restores the system settings in two layers. The inner records walk their fields tables
 * and handle every item listed there. The outer record walks subRecords instead, so that whole
 * sub-records can be left out according to the bound sub-category list. Both directions share the
 * same tables, which keeps writing and reading in step.
 */
#include "Q7Setup/SystemConfig.h"

namespace Morv {

void SystemConfigGeneral::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void SystemConfigGeneral::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void SystemConfigNtp::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void SystemConfigNtp::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void SystemConfigPower::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void SystemConfigPower::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void SystemConfigPasswordRecovery::Info::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void SystemConfigPasswordRecovery::Info::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void SystemConfigPasswordRecovery::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void SystemConfigPasswordRecovery::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// Each row gives a sub-category id, a stored name and a captureless function that returns a
// reference to the member inside the given record. The reference is what lets reading fill the
// record in place; returning a copy would lose the values. A further sub-record needs a row here
// and a larger array size in the header.
const std::array<setup::SubRecord<SystemConfig>, 4> SystemConfig::subRecords{{
    {1, u"General", [](SystemConfig& r) -> Q7Object& { return r.General; }},
    {2, u"Ntp", [](SystemConfig& r) -> Q7Object& { return r.Ntp; }},
    {3, u"Power", [](SystemConfig& r) -> Q7Object& { return r.Power; }},
    {4, u"PasswordRecovery", [](SystemConfig& r) -> Q7Object& { return r.PasswordRecovery; }},
}};

void SystemConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<SystemConfig>(archive, *this, subRecords);
}

void SystemConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<SystemConfig>(archive, *this, subRecords);
}

}  // namespace Morv
