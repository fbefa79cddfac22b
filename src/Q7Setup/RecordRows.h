// Field-table rows for the storing rules of the configuration records, walked by the record
// engine's table functions beside its own rows:
//
//     static constexpr auto fields = std::tuple{
//         record::field(&Item::Use, 1, u"Use"),
//         setup::list(&Item::Settings, 2, u"Settings"),
//         setup::emptyInTree(record::row(&Item::Bytes, 3, u"Bytes").keepWhenAbsent()),
//         setup::table(&Item::Tokens, 4, u"TokensKeys", 5, u"TokensValues"),
//     };
//
// The records have no stream form, so these rows only archive and unarchive.
#pragma once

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

// ---- String-keyed tables ----

// A map from a text to a value, stored as two parallel items in ascending key order: the keys
// as a list of texts, the values as a list of texts or records, or as an array of numbers. An
// empty map writes nothing, in either archive kind. Reading empties the map and fills it only
// when both items are there with equal counts; a key stored twice keeps its later value.
template <typename Class, typename Map>
struct TableRow {
    Map Class::*member;
    uint8_t key;
    const char16_t* name;
    uint8_t valueKey;
    const char16_t* valueName;
};

template <typename Class, typename Map>
constexpr auto table(Map Class::*member, uint8_t keysKey, const char16_t* keysName, uint8_t valuesKey,
                     const char16_t* valuesName) {
    return TableRow<Class, Map>{member, keysKey, keysName, valuesKey, valuesName};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const TableRow<C, M>& r) {
    using Value = typename M::mapped_type;
    const M& map = static_cast<const C&>(object).*r.member;
    if (map.empty()) return;
    std::vector<const Q7Object*> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(&entry.first);
    archive.writeObjectRange(r.key, keys.begin(), keys.end(), r.name);
    if constexpr (Q7Archive::isScalar<Value>) {
        std::vector<Value> values;
        values.reserve(map.size());
        for (const auto& entry : map) values.push_back(entry.second);
        archive.writeArray(r.valueKey, values.data(), static_cast<uint32_t>(values.size()), r.valueName);
    } else {
        std::vector<const Q7Object*> values;
        values.reserve(map.size());
        for (const auto& entry : map) values.push_back(&entry.second);
        archive.writeObjectRange(r.valueKey, values.begin(), values.end(), r.valueName);
    }
}

// Returns whether the map was read. The archive refuses counts larger than its data before
// anything is sized by them.
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const TableRow<C, M>& r) {
    using Key = typename M::key_type;
    using Value = typename M::mapped_type;
    M& map = static_cast<C&>(object).*r.member;
    map.clear();
    if (!archive.itemInfo(r.key) || !archive.itemInfo(r.valueKey)) return false;
    const uint32_t count = archive.readArrayCount(r.key, r.name);
    if (archive.readArrayCount(r.valueKey, r.valueName) != count) return false;
    if (count == 0) return true;
    std::vector<Key> keys(count);
    std::vector<Value> values(count);
    archive.readObjects(r.key, keys.data(), 0, count, r.name);
    if constexpr (Q7Archive::isScalar<Value>) archive.readArray<Value>(r.valueKey, values.data(), 0, count, r.valueName);
    else archive.readObjects(r.valueKey, values.data(), 0, count, r.valueName);
    for (uint32_t i = 0; i < count; ++i) map[keys[i]] = values[i];
    return true;
}

}  // namespace Morv::setup
