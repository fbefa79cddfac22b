// Code-to-text tables of the audit records: each row pairs a stored code (a leaf code, a
// reason, an event number) with the string-table id of its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Morv {

struct AuditLogCodeText {
    int64_t code;  // wide enough for unsigned leaf codes and signed reasons alike
    int32_t textId;
};

// The text id of the code's row, `missing` for a code without one.
template <size_t N>
constexpr int32_t textIdOf(int64_t code, const AuditLogCodeText (&table)[N], int32_t missing = -1) {
    for (const AuditLogCodeText& row : table)
        if (row.code == code) return row.textId;
    return missing;
}

}  // namespace Morv
