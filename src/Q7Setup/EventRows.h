// Rows of the field-table engine for what the event records store beyond the common rows: a
// list whose first element is also stored on its own for older readers, an ignore condition
// kept in the record's own group, a read that reports which of some rows were present, and
// lists of grid items whose new elements start from the record's grid.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Setup/RecordRows.h"
#include "Q7Setup/RecordStorage.h"

namespace Morv::setup {

// A uint8 list stored whole at one key and, for readers that knew a single value, its first
// element at another, both under one name; an empty list writes neither. Reading empties the
// list and takes the whole list, else the single value, else one element of 0.
template <typename Class>
struct LeadingListRow {
    std::vector<uint8_t> Class::*member;
    uint8_t firstKey;
    uint8_t key;
    const char16_t* name;
};

template <typename Class>
constexpr auto leadingList(std::vector<uint8_t> Class::*member, uint8_t firstKey, uint8_t key, const char16_t* name) {
    return LeadingListRow<Class>{member, firstKey, key, name};
}

template <typename O, typename C>
void archiveField(Q7Archive& archive, const O& object, const LeadingListRow<C>& r) {
    const std::vector<uint8_t>& list = static_cast<const C&>(object).*r.member;
    if (list.empty()) return;
    archive.write<uint8_t>(r.firstKey, list.front(), r.name);
    record::archiveList<uint8_t>(archive, r.key, list, r.name);
}

// Returns whether either item was there.
template <typename O, typename C>
bool unarchiveField(Q7Archive& archive, O& object, const LeadingListRow<C>& r) {
    std::vector<uint8_t>& list = static_cast<C&>(object).*r.member;
    list.clear();
    if (archive.itemInfo(r.key)) {
        record::unarchiveList<uint8_t>(archive, r.key, list, r.name);
        return true;
    }
    uint8_t first = 0;
    const bool present = archive.read<uint8_t>(r.firstKey, first, r.name);
    list.push_back(first);
    return present;
}

// An ignore condition whose four fields are items of the record's own group, under the keys
// the record gives them (the interval's is the row's key). Reading reports whether any of
// them was there.
template <typename Class, typename Condition>
struct ConditionRow {
    Condition Class::*member;
    uint8_t key;
    uint8_t useKey;
    uint8_t beginKey;
    uint8_t endKey;
};

template <typename Class, typename Condition>
constexpr auto ignoreCondition(Condition Class::*member, uint8_t intervalKey, uint8_t useKey, uint8_t beginKey,
                               uint8_t endKey) {
    return ConditionRow<Class, Condition>{member, intervalKey, useKey, beginKey, endKey};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const ConditionRow<C, M>& r) {
    (static_cast<const C&>(object).*r.member).archiveWithKeys(archive, r.key, r.useKey, r.beginKey, r.endKey);
}

template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const ConditionRow<C, M>& r) {
    return (static_cast<C&>(object).*r.member).unarchiveWithKeys(archive, r.key, r.useKey, r.beginKey, r.endKey);
}

// The forms of a record or item that its table says completely.
template <typename T>
void archiveTable(Q7Archive& archive, const T& object) {
    record::archiveFields(archive, object, T::fields);
}
template <typename T>
void unarchiveTable(Q7Archive& archive, T& object) {
    record::unarchiveFields(archive, object, T::fields);
}

// unarchiveFieldsWhere that also returns the keys whose items were present.
template <typename O, typename Table, typename Keys>
record::Presence unarchiveRowsWhere(Q7Archive& archive, O& object, const Table& table, Keys keys) {
    record::Presence present;
    std::apply([&](const auto&... r) { ((keys(r.key) ? void(present[r.key] = unarchiveField(archive, object, r)) : void()), ...); },
               table);
    return present;
}

// The zero grids that the new items of one list may hold together, and the grids that the
// items of one record may unpack to: 256 grids of the largest size. A count or bitmaps that a
// damaged archive claims can then not make the reader allocate gigabytes.
inline constexpr uint64_t maxNewGridCells = 256u * 65536u;

// A list of grid items read in place, whose new elements start as items on the record's grid,
// all cells off; absent, the list is left as it was. Returns whether it was there. The items
// are read into a copy that replaces the list only once all of them are read.
template <typename T>
bool unarchiveGridList(Q7Archive& archive, uint8_t key, std::vector<T>& list, Q7Archive::Name name, uint16_t columns,
                       uint16_t rows) {
    if (!archive.itemInfo(key)) return false;
    const uint32_t n = archive.readArrayCount(key, name);
    std::vector<T> read;
    if (n > list.size()) {
        const T prototype(columns, rows);
        const uint64_t cells = uint64_t{n - list.size()} * prototype.cells.size();
        if (cells > maxNewGridCells)
            throw Q7RangeException(u"setup::unarchiveGridList", {0, static_cast<int32_t>(maxNewGridCells),
                                                                  static_cast<int32_t>(std::min<uint64_t>(cells, INT32_MAX))});
        read = list;
        read.resize(n, prototype);
    } else {
        read.assign(list.begin(), list.begin() + n);
    }
    if (n != 0) archive.readObjects(key, read.data(), 0, 0, name);
    list.swap(read);
    return true;
}

}  // namespace Morv::setup

namespace Morv::setup {

// A list of grid items whose new elements start on the record's grid, given by two of the
// record's members. Written as setup::list writes; read through unarchiveGridList.
template <typename Class, typename T>
struct GridListRow {
    std::vector<T> Class::*member;
    uint8_t key;
    const char16_t* name;
    uint16_t Class::*columns;
    uint16_t Class::*rows;
};

template <typename Class, typename T>
constexpr auto gridListOf(std::vector<T> Class::*member, uint8_t key, const char16_t* name,
                          uint16_t Class::*columns, uint16_t Class::*rows) {
    return GridListRow<Class, T>{member, key, name, columns, rows};
}

template <typename O, typename C, typename T>
void archiveField(Q7Archive& archive, const O& object, const GridListRow<C, T>& r) {
    archiveList(archive, r.key, static_cast<const C&>(object).*r.member, r.name);
}

template <typename O, typename C, typename T>
bool unarchiveField(Q7Archive& archive, O& object, const GridListRow<C, T>& r) {
    C& record = static_cast<C&>(object);
    return unarchiveGridList(archive, r.key, record.*r.member, r.name, record.*r.columns, record.*r.rows);
}

}  // namespace Morv::setup
