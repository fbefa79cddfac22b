// Stored products damaged item by item: the bad-input runner that the camera family tests share.
#pragma once

#include <cstdint>

namespace Morv::testing {

struct DamageCounts {
    int results = 0;
    int failures = 0;
};

// Stores the product of code as the factory builds it and reads it back damaged: the archive cut
// before and after every item header, every item given another type, every size (or a group's
// first member) beyond the data; the stream cut at every byte and every word made a count larger
// than the data. Each read must give a product or the library's own exception; any other
// exception, among them an allocation above the guard's limit, fails the calling test. Counts
// both outcomes.
DamageCounts readDamagedForms(uint32_t code);

}  // namespace Morv::testing
