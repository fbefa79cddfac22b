/*
 * Stores and loads the shared event items by passing each class's static field table to the record
 * functions, so keys and names are changed in the table, not here. The action is read in a
 * different order than it is written, and the ignore condition can also go under a caller's keys.
 * The grid items only check and allocate their cells here.
 */
#include "Q7Setup/EventConfigItems.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Morv {

void EventConfigActionToTake::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

// By key, except that the off channel comes after the image transfer: the order in which
// older readers met them.
void EventConfigActionToTake::unarchive(Q7Archive& archive) {
    // The numbers are positions in the table, not keys: position 1 is AlarmOutOffChannel with key
    // 14, read after position 13, ImageTransfer with key 13. Inserting or moving a row shifts
    // these positions.
    record::unarchiveRowsInOrder<0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 14, 15>(archive, *this, fields);
}

void Q7SetupEventIgnoreCondition::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void Q7SetupEventIgnoreCondition::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

namespace {

// Each row of the condition's table under the caller's key instead of its own; rows whose
// key is 0 are left out.
template <typename Each>
void withKeys(const std::array<uint8_t, 4>& keys, Each each) {
    size_t i = 0;
    // The rows are taken by value, so setting a key leaves the shared table unchanged. The comma
    // fold runs left to right and i advances for skipped rows too: keys {5, 0, 6, 7} put the
    // interval at 5, skip the use flag, and put begin at 6 and end at 7.
    std::apply([&](auto... row) { ((row.key = keys[i++], row.key != 0 ? each(row) : void()), ...); },
               Q7SetupEventIgnoreCondition::fields);
}

}  // namespace

void Q7SetupEventIgnoreCondition::archiveWithKeys(Q7Archive& archive, uint8_t intervalKey, uint8_t useKey,
                                                  uint8_t beginKey, uint8_t endKey) const {
    withKeys({intervalKey, useKey, beginKey, endKey}, [&](const auto& row) { record::archiveField(archive, *this, row); });
}

bool Q7SetupEventIgnoreCondition::unarchiveWithKeys(Q7Archive& archive, uint8_t intervalKey, uint8_t useKey,
                                                    uint8_t beginKey, uint8_t endKey) {
    bool any = false;
    withKeys({intervalKey, useKey, beginKey, endKey},
             [&](const auto& row) { any = record::unarchiveField(archive, *this, row) || any; });
    return any;
}

void Q7SetupEventVAEngine::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void Q7SetupEventVAEngine::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

uint32_t Q7SetupEventConfigGridItem::cellCount(uint16_t columns, uint16_t rows) {
    // Widening first keeps the product out of signed int: 65535 x 65535 is 4294836225, which fits
    // uint32_t but not int32_t, hence the clamp in the exception. 256 x 256 passes, 257 x 256
    // throws.
    const uint32_t count = uint32_t{columns} * rows;
    if (count > maxCells)
        throw Q7RangeException(u"Q7SetupEventConfigGridItem::cellCount",
                               {0, static_cast<int32_t>(maxCells), static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX))});
    return count;
}

Q7SetupEventConfigGridItem::Q7SetupEventConfigGridItem(uint16_t columns, uint16_t rows, std::vector<uint8_t> cells)
    : GridSizeX(columns), GridSizeY(rows), cells(std::move(cells)) {}

// cellCount throws before the vector allocates anything.
Q7SetupEventConfigGridItem::Q7SetupEventConfigGridItem(uint16_t columns, uint16_t rows)
    : GridSizeX(columns), GridSizeY(rows), cells(cellCount(columns, rows), 0) {}

// The header declares these two instantiations extern, so their code is emitted here for the files
// that include it.
template class Q7SetupEventConfigZoneItem<GeneralZoneInfo>;
template class Q7SetupEventConfigZoneItem<GeneralVAZoneInfo>;

}  // namespace Morv
