/*
 * Stores, restores and compares the per-category format versions, all through one fields table, so
 * a counter left out of it is ignored by all three.
 */
#include "Q7Setup/SetupVersion.h"

namespace Morv {

void SetupVersion::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void SetupVersion::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

bool SetupVersion::isOlderThan(const SetupVersion& other) const {
    // One smaller counter is enough, so this is no ordering: with camera 1 against 2 and network
    // 17 against 16, each version is older than the other. Equal versions give false.
    return std::apply([&](const auto&... f) { return ((this->*f.member < other.*f.member) || ...); }, fields);
}

}  // namespace Morv
