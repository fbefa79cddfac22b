// Field-table rows for the storing rules of the configuration records, walked by the record
// engine's table functions beside its own rows:
//
//     static constexpr auto fields = std::tuple{
//         record::field(&Item::Use, 1, u"Use"),
//         setup::list(&Item::Settings, 2, u"Settings"),
//         setup::emptyInTree(record::row(&Item::Bytes, 3, u"Bytes").keepWhenAbsent()),
//         setup::table(&Item::Tokens, 4, u"TokensKeys", 5, u"TokensValues"),
//         setup::emptied(setup::list(&Item::Zones, 6, u"Zones")),
//     };
//
// The records have no stream form, so these rows only archive and unarchive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Setup/RecordStorage.h"

namespace Morv::setup {

// ---- Lists of records held by value ----

// The list form; empty, it is nothing in a binary archive and an empty array element in a
// tree. Reading an absent list leaves it as it is; a present one is resized to the stored
// count and read in place.
template <typename Class, typename Member>
struct ListRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
};

template <typename Class, typename Member>
constexpr auto list(Member Class::*member, uint8_t key, const char16_t* name) {
    return ListRow<Class, Member>{member, key, name};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const ListRow<C, M>& r) {
    setup::archiveList(archive, r.key, static_cast<const C&>(object).*r.member, r.name);
}

template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const ListRow<C, M>& r) {
    return setup::unarchiveList(archive, r.key, static_cast<C&>(object).*r.member, r.name);
}

// ---- Arrays of numbers with the records' empty rule ----

// A rule row over a vector or set of numbers whose empty form is nothing in a binary archive
// and an empty array element in a tree; reading is the row's own.
template <typename R>
struct EmptyInTreeRow : record::Wrapped<R> {};

template <typename R>
constexpr auto emptyInTree(R row) {
    return EmptyInTreeRow<R>{{row, row.key}};
}

template <typename O, typename R>
void archiveField(Q7Archive& archive, const O& object, const EmptyInTreeRow<R>& r) {
    const auto& value = static_cast<const typename record::MemberClass<R>::type&>(object).*r.row.member;
    if (value.empty()) archive.writeEmptyArray(r.row.key, r.row.name);
    else record::archiveField(archive, object, r.row);
}

// ---- Lists read by another rule ----

template <typename O, typename C, typename M>
M& memberOf(O& object, M C::*member) {
    return static_cast<C&>(object).*member;
}

// A list row whose list is emptied before it is read: absent, the list is empty; present,
// every element is a new one.
template <typename R>
struct EmptiedRow : record::Wrapped<R> {};

template <typename R>
constexpr auto emptied(R row) {
    return EmptiedRow<R>{{row, row.key}};
}

template <typename O, typename R>
bool unarchiveField(Q7Archive& archive, O& object, const EmptiedRow<R>& r) {
    memberOf(object, r.row.member).clear();
    return unarchiveField(archive, object, r.row);
}

// A list row whose list is left as it is when the stored list holds no elements, as when it
// is absent.
template <typename R>
struct KeptWhenNoneRow : record::Wrapped<R> {};

template <typename R>
constexpr auto keptWhenNone(R row) {
    return KeptWhenNoneRow<R>{{row, row.key}};
}

template <typename O, typename R>
bool unarchiveField(Q7Archive& archive, O& object, const KeptWhenNoneRow<R>& r) {
    if (!archive.itemInfo(r.row.key) || archive.readArrayCount(r.row.key, r.row.name) == 0) return false;
    return unarchiveField(archive, object, r.row);
}

// ---- Keyed tables ----

namespace detail {

// One half of a table, the keys or the values: an array of numbers or a list of objects.
template <typename T, typename Map, typename Pick>
void archiveTableHalf(Q7Archive& archive, uint8_t key, const Map& map, Pick pick, Q7Archive::Name name) {
    if constexpr (Q7Archive::isScalar<T>) {
        std::vector<T> values;
        values.reserve(map.size());
        for (const auto& entry : map) values.push_back(pick(entry));
        archive.writeArray(key, values.data(), static_cast<uint32_t>(values.size()), name);
    } else {
        std::vector<const Q7Object*> objects;
        objects.reserve(map.size());
        for (const auto& entry : map) objects.push_back(&pick(entry));
        archive.writeObjectRange(key, objects.begin(), objects.end(), name);
    }
}

// The first count elements of one half.
template <typename T>
void unarchiveTableHalf(Q7Archive& archive, uint8_t key, std::vector<T>& out, uint32_t count, Q7Archive::Name name) {
    out.resize(count);
    if (count == 0) return;
    if constexpr (Q7Archive::isScalar<T>) archive.readArray<T>(key, out.data(), 0, count, name);
    else archive.readObjects(key, out.data(), 0, count, name);
}

}  // namespace detail

// A map stored as two parallel items in ascending key order: the keys as an array of numbers
// or a list of objects (texts), then the values likewise. An empty map writes nothing, in
// either archive kind. Reading empties the map and fills it only when both items are there;
// by default only with equal counts, a key stored twice keeping its later value.
template <typename Class, typename Map>
struct TableRow {
    Map Class::*member;
    uint8_t key;
    const char16_t* name;
    uint8_t valueKey;
    const char16_t* valueName;
    // A key stored twice keeps its first value.
    bool firstKept = false;
    // Counts that differ still give the pairs that both halves hold; every stored value is
    // read, and no key beyond the values.
    bool unequalPaired = false;

    constexpr TableRow keepingFirst() const {
        TableRow r = *this;
        r.firstKept = true;
        return r;
    }
    constexpr TableRow pairingUnequal() const {
        TableRow r = *this;
        r.unequalPaired = true;
        return r;
    }
};

template <typename Class, typename Map>
constexpr auto table(Map Class::*member, uint8_t keysKey, const char16_t* keysName, uint8_t valuesKey,
                     const char16_t* valuesName) {
    return TableRow<Class, Map>{member, keysKey, keysName, valuesKey, valuesName};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const TableRow<C, M>& r) {
    const M& map = static_cast<const C&>(object).*r.member;
    if (map.empty()) return;
    detail::archiveTableHalf<typename M::key_type>(
        archive, r.key, map, [](const auto& entry) -> const auto& { return entry.first; }, r.name);
    detail::archiveTableHalf<typename M::mapped_type>(
        archive, r.valueKey, map, [](const auto& entry) -> const auto& { return entry.second; }, r.valueName);
}

// Returns whether the map was read. The archive refuses counts larger than its data before
// anything is sized by them.
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const TableRow<C, M>& r) {
    M& map = static_cast<C&>(object).*r.member;
    map.clear();
    if (!archive.itemInfo(r.key) || !archive.itemInfo(r.valueKey)) return false;
    const uint32_t keyCount = archive.readArrayCount(r.key, r.name);
    const uint32_t valueCount = archive.readArrayCount(r.valueKey, r.valueName);
    if (keyCount != valueCount && !r.unequalPaired) return false;
    std::vector<typename M::key_type> keys;
    std::vector<typename M::mapped_type> values;
    detail::unarchiveTableHalf(archive, r.key, keys, std::min(keyCount, valueCount), r.name);
    detail::unarchiveTableHalf(archive, r.valueKey, values, valueCount, r.valueName);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (r.firstKept) map.emplace(keys[i], values[i]);
        else map[keys[i]] = values[i];
    }
    return true;
}

}  // namespace Morv::setup
