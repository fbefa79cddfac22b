// The global allocation functions of these tests, replaced so that a test can see what the
// heap is asked for: the largest block while it watches, and whether a block freed while it
// watches still holds a marker text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Morv::testing {

// Watches from construction to destruction; one at a time.
class AllocationWatch {
public:
    // markers: byte strings that no freed block may hold (none: nothing is scanned).
    explicit AllocationWatch(const std::vector<std::string>& markers = {});
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // The largest block asked for since the watch began.
    size_t largest() const;
    // How many freed blocks held a marker.
    size_t markedFrees() const;
};

// While it lasts, a block larger than the limit is refused with std::bad_alloc.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t limit);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

// The byte strings a text is held in: its UTF-8 and its UTF-16 units.
std::vector<std::string> textForms(const std::u16string& text);

}  // namespace Morv::testing
