// Rows of the catalogue's two-way tables and the one way every such table is filled.
#pragma once

#include <cstdint>
#include <span>

#include "Q7Foundation/Q7String.h"

namespace Morv::Event {

// One row with its two constants as written in the source, so a duplicate report can name
// them and the line they stand on.
template <typename Left, typename Right>
struct TableRow {
    Left left;
    Right right;
    const char* leftText;
    const char* rightText;
    const char* file;
    int32_t line;
};

#define EVENT_TABLE_ROW(left, right) {left, right, #left, #right, __FILE__, __LINE__}

// Reports a row whose two keys are both present already ("duplicated event").
void reportDuplicatedRow(const char* leftText, const char* rightText, const char16_t* function, const char* file,
                         int32_t line);

// Fills the table row by row. A row whose two keys are both present is reported; the table
// refuses any row with a key already present on either side, and such a row changes nothing.
template <typename Bimap, typename Left, typename Right>
void fillTwoWayTable(Bimap& bimap, std::span<const TableRow<Left, Right>> rows, const char16_t* function) {
    for (const TableRow<Left, Right>& row : rows) {
        if (bimap.left.find(row.left) != bimap.left.end() && bimap.right.find(row.right) != bimap.right.end())
            reportDuplicatedRow(row.leftText, row.rightText, function, row.file, row.line);
        bimap.insert(typename Bimap::value_type(row.left, row.right));
    }
}

}  // namespace Morv::Event
