// Texts at the edge of the stream form's 16-bit byte count, for every form that holds texts.
#pragma once

#include <string>
#include <vector>

namespace Morv::testing {

struct LongTextCase {
    const char* name;
    std::u16string units;
    // Whether the stream form can hold it (at most 65,535 UTF-8 bytes).
    bool streamHolds;
};

inline std::vector<LongTextCase> longTextCases() {
    return {
        {"65,535 ASCII bytes", std::u16string(65535, u'y'), true},
        {"65,536 ASCII bytes", std::u16string(65536, u'y'), false},
        {"21,846 three-byte characters", std::u16string(21846, u'\u20AC'), false},
    };
}

}  // namespace Morv::testing
