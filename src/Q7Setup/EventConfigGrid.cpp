#include "Q7Setup/EventConfigGrid.h"

#include <algorithm>

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

namespace {

// The bitmap form of a grid: ceil(columns x rows / 8) bytes; the cell of row r and column c,
// when on, is bit b = (r + 1) x columns - c - 1, in byte b / 8 from the least significant bit
// up. Each row's columns thus run from the last to the first, rows following each other
// without fill bits. Cells that the list lacks count as off.
std::vector<uint8_t> packGridBitmap(uint16_t columns, uint16_t rows, const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> bitmap((Q7SetupEventConfigGridItem::cellCount(columns, rows) + 7) / 8, 0);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t cell = r * columns + c;
            if (cell >= cells.size() || cells[cell] == 0) continue;
            const uint32_t b = (r + 1) * columns - c - 1;
            bitmap[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
        }
    }
    return bitmap;
}

// The item's own window: the condition under its four keys and, written after it, the
// day-time begin and end.
template <typename Item>
void archiveWindow(Q7Archive& archive, const Item& item) {
    const EventWindowKeys& k = Item::windowKeys;
    item.condition.archiveWithKeys(archive, k.interval, k.use, k.begin, k.end);
    archive.write<uint32_t>(k.dayBegin, item.DayTimeBegin, itemName::DayTimeBegin.str());
    archive.write<uint32_t>(k.dayEnd, item.DayTimeEnd, itemName::DayTimeEnd.str());
}

// The day-time window belongs to a stored condition: its begin is read only when any item of
// the condition was there, its end only when the begin was. Only an item holding all three
// has a window of its own; the others take the record's.
template <typename Item>
void unarchiveWindow(Q7Archive& archive, Item& item) {
    const EventWindowKeys& k = Item::windowKeys;
    const bool condition = item.condition.unarchiveWithKeys(archive, k.interval, k.use, k.begin, k.end);
    const bool begin = condition && archive.read<uint32_t>(k.dayBegin, item.DayTimeBegin, itemName::DayTimeBegin.str());
    const bool end = begin && archive.read<uint32_t>(k.dayEnd, item.DayTimeEnd, itemName::DayTimeEnd.str());
    item.hasOwnIgnoreCondition = condition && begin && end;
}

// Items stored before they had a window of their own take the record's, which holds the
// first item's: a missing item reads as false or 0, a missing interval as the given value.
template <typename Record>
void takeRecordWindow(Q7Archive& archive, Record& record, int32_t absentInterval) {
    if (record.items.empty() || record.items.front().hasOwnIgnoreCondition) return;
    const EventWindowKeys& k = Record::windowKeys;
    Q7SetupEventIgnoreCondition shared;
    shared.IgnoreInterval = absentInterval;
    shared.unarchiveWithKeys(archive, k.interval, k.use, k.begin, k.end);
    uint32_t dayBegin = 0;
    uint32_t dayEnd = 0;
    archive.read<uint32_t>(k.dayBegin, dayBegin, itemName::DayTimeBegin.str());
    archive.read<uint32_t>(k.dayEnd, dayEnd, itemName::DayTimeEnd.str());
    for (auto& item : record.items) {
        item.condition = shared;
        item.DayTimeBegin = dayBegin;
        item.DayTimeEnd = dayEnd;
    }
}

void writeDayTime(Q7Archive& archive, const EventWindowKeys& k, uint32_t begin, uint32_t end) {
    archive.write<uint32_t>(k.dayBegin, begin, itemName::DayTimeBegin.str());
    archive.write<uint32_t>(k.dayEnd, end, itemName::DayTimeEnd.str());
}

}  // namespace

// ---- Motion ----

void EventConfigMotion::MotionItem::archive(Q7Archive& archive) const {
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key == 1; });
    if (cells.empty()) {
        archive.writeEmptyArray(2, u"ZoneInfo");
        archive.writeEmptyArray(9, u"NewGridArea");
    } else {
        if (gridFromBitmap) {
            archive.writeArray<uint8_t>(2, cells.data(), static_cast<uint32_t>(cells.size()), u"Unused");
        } else {
            const std::vector<uint8_t> bitmap = packGridBitmap(GridSizeX, GridSizeY, cells);
            archive.writeArray<uint8_t>(2, bitmap.data(), static_cast<uint32_t>(bitmap.size()), u"ZoneInfo");
        }
        archive.writeArray<uint8_t>(9, cells.data(), static_cast<uint32_t>(cells.size()), u"NewGridArea");
    }
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key >= 3 && key <= 12; });
    archiveWindow(archive, *this);
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key > 12; });
}

void EventConfigMotion::MotionItem::unarchive(Q7Archive& archive) {
    record::unarchiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key == 1; });
    // The cells read now are bytes as stored; whether they are a bitmap is decided anew.
    cells.clear();
    gridFromBitmap = false;
    if (archive.itemInfo(9)) record::unarchiveList<uint8_t>(archive, 9, cells, u"NewGridArea");
    else if (archive.itemInfo(2)) record::unarchiveList<uint8_t>(archive, 2, cells, {});
    const record::Presence present =
        setup::unarchiveRowsWhere(archive, *this, fields, [](uint8_t key) { return key >= 3 && key <= 12; });
    hasPtzMotion = present[10];
    hasOwnGridSize = present[11];
    // A grid of its own is the one its bitmap is written for.
    if (present[11] || present[12]) cellCount(GridSizeX, GridSizeY);
    unarchiveWindow(archive, *this);
    record::unarchiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key > 12; });
}

bool EventConfigMotion::MotionItem::holdsBitmap() const {
    return gridFromBitmap || std::any_of(cells.begin(), cells.end(), [](uint8_t cell) { return cell > 1; });
}

void EventConfigMotion::MotionItem::unpackGridBitmap() {
    gridFromBitmap = holdsBitmap();
    if (!gridFromBitmap) return;
    const std::vector<uint8_t> bitmap = std::move(cells);
    cells.assign(cellCount(GridSizeX, GridSizeY), 0);
    for (uint32_t r = 0; r < GridSizeY; ++r) {
        for (uint32_t c = 0; c < GridSizeX; ++c) {
            const uint32_t b = (r + 1) * GridSizeX - c - 1;
            // A bitmap shorter than its grid leaves the remaining cells off.
            if (b / 8 < bitmap.size() && (bitmap[b / 8] >> (b % 8)) & 1) cells[r * GridSizeX + c] = 1;
        }
    }
}

void EventConfigMotion::archive(Q7Archive& archive) const {
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key <= 4; });
    if (!items.empty()) {
        const MotionItem& first = items.front();
        first.condition.archiveWithKeys(archive, 0, windowKeys.use, 0, 0);
        first.condition.archiveWithKeys(archive, windowKeys.interval, 0, 0, 0);
        writeDayTime(archive, windowKeys, first.DayTimeBegin, first.DayTimeEnd);
        first.condition.archiveWithKeys(archive, 0, 0, windowKeys.begin, windowKeys.end);
    }
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key == 9; });
}

void EventConfigMotion::unarchive(Q7Archive& archive) {
    const record::Presence present = record::unarchiveRows(archive, *this, fields);
    // Items without a grid size of their own are on the record's grid, and may hold the
    // bitmap of an older stored form. Only items just read are unpacked: the cells of an item
    // kept from an earlier read are unpacked already, and taking them for a bitmap again would
    // scramble them. The grids they unpack to are bounded together as the zero grids of new
    // items are, so that a few bytes per item cannot claim gigabytes.
    uint64_t unpacked = 0;
    for (MotionItem& item : items) {
        if (!present[9]) break;
        if (item.hasOwnGridSize) continue;
        const uint32_t cells = Q7SetupEventConfigGridItem::cellCount(GridSizeX, GridSizeY);
        if (item.holdsBitmap() && (unpacked += cells) > setup::maxNewGridCells)
            throw Q7RangeException(u"EventConfigMotion::unarchive",
                                   {0, static_cast<int32_t>(setup::maxNewGridCells),
                                    static_cast<int32_t>(std::min<uint64_t>(unpacked, INT32_MAX))});
        item.GridSizeX = GridSizeX;
        item.GridSizeY = GridSizeY;
        item.unpackGridBitmap();
    }
    takeRecordWindow(archive, *this, 0);
}

// ---- Face detection ----

void EventConfigFaceDetection::FaceDetectionItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }

void EventConfigFaceDetection::FaceDetectionItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

void EventConfigFaceDetection::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigFaceDetection::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

// ---- Trip zones ----

void EventConfigTripZone::TripZoneItem::archive(Q7Archive& archive) const {
    archiveTable(archive, *this);
    archiveWindow(archive, *this);
}

void EventConfigTripZone::TripZoneItem::unarchive(Q7Archive& archive) {
    unarchiveTable(archive, *this);
    unarchiveWindow(archive, *this);
}

void EventConfigTripZone::archive(Q7Archive& archive) const {
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key != 4; });
    if (!items.empty()) {
        const TripZoneItem& first = items.front();
        first.condition.archiveWithKeys(archive, windowKeys.interval, 0, 0, 0);
        writeDayTime(archive, windowKeys, first.DayTimeBegin, first.DayTimeEnd);
        first.condition.archiveWithKeys(archive, 0, windowKeys.use, windowKeys.begin, windowKeys.end);
    }
    record::archiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key == 4; });
}

void EventConfigTripZone::unarchive(Q7Archive& archive) {
    unarchiveTable(archive, *this);
    takeRecordWindow(archive, *this, -1);
}

// ---- Auto tracking ----

void EventConfigAutoTracking::AutoTrackingItem::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigAutoTracking::AutoTrackingItem::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void EventConfigAutoTracking::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void EventConfigAutoTracking::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
