/*
 * Carries a port's settings to and from an archive through one shared field list.
 */
#include "Q7Setup/PortDevice.h"

namespace Morv {

void PortDevice::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void PortDevice::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
