// What the host that reads a setup may tell the records while they read: a process-wide
// pointer to its options, null unless such a host sets it. This system only ever reads it.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7RecordMoreRules.h"

namespace Morv {

class ConfigurationSet;

struct SetupReadingContext {
    // Whether readers store their "not set" values for items a stored setup lacks.
    uint8_t markMissingAsUnset = 0;
    // The setup the reader compares with.
    const ConfigurationSet* referenceSet = nullptr;
};

namespace setup {

// The context of the setup being read; null when no host set one.
SetupReadingContext* readingContext();
void setReadingContext(SetupReadingContext* context);

// The context's flag; without a context it counts as set.
bool markMissingAsUnset();

// A rule row whose value for an absent item is stored only while the reading context marks
// missing items as unset; otherwise an absent item leaves the member as it is.
template <typename R>
struct UnsetWhenMarkedRow : record::Wrapped<R> {};

template <typename R>
constexpr auto unsetWhenMarked(R row) {
    return UnsetWhenMarkedRow<R>{{row, row.key}};
}

template <typename O, typename R>
bool unarchiveField(Q7Archive& archive, O& object, const UnsetWhenMarkedRow<R>& r) {
    return record::unarchiveField(archive, object, markMissingAsUnset() ? r.row : r.row.keepWhenAbsent());
}

}  // namespace setup

}  // namespace Morv
