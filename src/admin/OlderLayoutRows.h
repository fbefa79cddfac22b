// Row kinds for settings records that still write and read the items of an older layout beside
// their current ones, and the stream table of a record whose stream takes the table's rows in
// another order than its archive:
//
//     static constexpr auto fields = std::tuple{
//         record::olderItem(&Settings::olderSwitch, 5),
//         record::orOlderLayout(record::field(&Settings::current, 17, u""), &Settings::readOlderItems),
//         record::field(&Settings::other, 18, u""),
//     };
//     static constexpr auto streamFields = record::rowsByKey<fields, 18, 17>();
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "Q7Foundation/Q7RecordMoreRules.h"

namespace Morv::record {

// ---- Items written for older readers ----

// An item made, when archiving, by a function of the record from its current members: written
// where older readers look for it (nothing when the function gives no object), read back only
// by the hook of the current item (orOlderLayout), without a stream form and not compared.
template <typename Class, typename Made>
struct OlderItemRow {
    Made (Class::*make)() const;
    uint8_t key;
};

template <typename Class, typename Made>
constexpr auto olderItem(Made (Class::*make)() const, uint8_t key) {
    return OlderItemRow<Class, Made>{make, key};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const OlderItemRow<C, M>& r) {
    const M made = (static_cast<const C&>(object).*r.make)();
    if constexpr (std::is_base_of_v<Q7Object, M>) {
        archive.writeObject(r.key, made, u"");
    } else if (made) {
        archive.writeObject(r.key, *made, u"");
    }
}
// Not looked for here: an archive of the current layout holds the item too, and is read from
// its current one.
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive&, O&, const OlderItemRow<C, M>&) {
    return false;
}
template <typename O, typename C, typename M>
void writeField(Q7Stream&, const O&, const OlderItemRow<C, M>&) {}
template <typename O, typename C, typename M>
void readField(Q7Stream&, O&, const OlderItemRow<C, M>&) {}
template <typename O, typename C, typename M>
bool equalField(const O&, const O&, const OlderItemRow<C, M>&) {
    return true;
}

// ---- Current items that older archives lack ----

// A row whose absent item means an archive of the older layout: the record's hook then reads
// the older items in its place. Otherwise the row does what it does.
template <typename R, typename Class>
struct OlderLayoutRow : Wrapped<R> {
    void (Class::*readOlder)(Q7Archive&);
};

template <typename R, typename Class>
constexpr auto orOlderLayout(R row, void (Class::*readOlder)(Q7Archive&)) {
    return OlderLayoutRow<R, Class>{{row, row.key}, readOlder};
}

// Returns whether the current item was there.
template <typename O, typename R, typename C>
bool unarchiveField(Q7Archive& archive, O& object, const OlderLayoutRow<R, C>& r) {
    if (unarchiveField(archive, object, r.row)) return true;
    (static_cast<C&>(object).*r.readOlder)(archive);
    return false;
}

// ---- A stream that takes the rows in another order ----

inline constexpr size_t noRow = static_cast<size_t>(-1);

// The index of the first row of the table with the key.
template <const auto& table>
constexpr size_t rowIndex(uint8_t key) {
    size_t found = noRow;
    size_t index = 0;
    std::apply([&](const auto&... r) { ((found = found == noRow && r.key == key ? index : found, ++index), ...); },
               table);
    return found;
}

// The rows of the table with the keys, in the order of the keys; rows of other keys are left
// out.
template <const auto& table, uint8_t... keys>
constexpr auto rowsByKey() {
    static_assert(((rowIndex<table>(keys) != noRow) && ...), "every key names a row of the table");
    return std::tuple{std::get<rowIndex<table>(keys)>(table)...};
}

}  // namespace Morv::record
