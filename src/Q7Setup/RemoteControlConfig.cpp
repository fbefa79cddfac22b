/*
 * Saves and restores the remote-control settings and the remote display nested in them, with one
 * fields table per class driving both directions so that they cannot drift apart.
 */
#include "Q7Setup/RemoteControlConfig.h"

namespace Morv {

void RdsConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RdsConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void RemoteControlConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void RemoteControlConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
