// Global allocation functions for a test program that refuses allocations on purpose: linked
// into a program of its own, since they replace the program's operator new and delete.
#pragma once

#include <cstddef>

namespace Morv::testing {

// Whether an allocation of the size is refused (std::bad_alloc); called on the allocating
// thread for every allocation while set.
using AllocationRefusal = bool (*)(std::size_t size);

// The rule in force from now on, or none (nullptr); the previous rule.
AllocationRefusal refuseAllocations(AllocationRefusal rule);

}  // namespace Morv::testing
