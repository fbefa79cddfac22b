// Rows of the field-table engine for what configuration records store beyond scalars and
// objects: lists of records in the configuration list form, and ordered maps of records kept
// as two parallel lists. They sit in the same tables as the engine's own rows:
//
//     static constexpr auto fields = std::tuple{
//         record::field(&Example::dwell, 1, u"DwellTime"),
//         setup::listOf(&Example::outputs, 3, u"AlarmOutList"),
//         setup::mapOf(&Example::contacts, 3, u"Id", 4, u"Info"),
//     };
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/RecordStorage.h"

namespace Morv::setup {

// A list of records held by value. Written in the list form, an empty one as an empty array
// element in a tree archive and nothing in a binary one (or, whenNotEmpty, nothing in either);
// read in place, resized to the stored count, and left as it was when absent.
template <typename Class, typename Member>
struct ListRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    record::Written written = record::Written::Always;

    constexpr ListRow whenNotEmpty() const {
        ListRow r = *this;
        r.written = record::Written::WhenNotEmpty;
        return r;
    }
};

template <typename Class, typename T>
constexpr auto listOf(std::vector<T> Class::*member, uint8_t key, const char16_t* name) {
    static_assert(std::is_base_of_v<Q7Object, T>, "a list of records");
    return ListRow<Class, std::vector<T>>{member, key, name};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const ListRow<C, M>& r) {
    const M& list = static_cast<const C&>(object).*r.member;
    if (r.written == record::Written::WhenNotEmpty) archiveListIfAny(archive, r.key, list, r.name);
    else archiveList(archive, r.key, list, r.name);
}

template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const ListRow<C, M>& r) {
    return unarchiveList(archive, r.key, static_cast<C&>(object).*r.member, r.name);
}

// An ordered map from one record to another, stored as the list of keys and then the list of
// values, in map order; nothing when the map is empty, in either archive kind. Reading empties
// the map and takes the pairs only when both lists are there with the same count; a key that
// occurs twice keeps the value of its last occurrence.
template <typename Class, typename Member>
struct MapRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    uint8_t valueKey;
    const char16_t* valueName;
};

template <typename Class, typename K, typename V, typename Compare>
constexpr auto mapOf(std::map<K, V, Compare> Class::*member, uint8_t key, const char16_t* name, uint8_t valueKey,
                     const char16_t* valueName) {
    static_assert(std::is_base_of_v<Q7Object, K> && std::is_base_of_v<Q7Object, V>, "a map of records");
    return MapRow<Class, std::map<K, V, Compare>>{member, key, name, valueKey, valueName};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const MapRow<C, M>& r) {
    const M& map = static_cast<const C&>(object).*r.member;
    if (map.empty()) return;
    std::vector<const Q7Object*> keys;
    std::vector<const Q7Object*> values;
    keys.reserve(map.size());
    values.reserve(map.size());
    for (const auto& [k, v] : map) {
        keys.push_back(&k);
        values.push_back(&v);
    }
    archive.writeObjectRange(r.key, keys.begin(), keys.end(), r.name);
    archive.writeObjectRange(r.valueKey, values.begin(), values.end(), r.valueName);
}

// Returns whether the pairs were taken. The archive refuses a count larger than its list's
// group can hold, so the two lists are sized only for elements that are really stored.
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const MapRow<C, M>& r) {
    M& map = static_cast<C&>(object).*r.member;
    map.clear();
    if (!archive.itemInfo(r.key) || !archive.itemInfo(r.valueKey)) return false;
    if (archive.readArrayCount(r.key, r.name) != archive.readArrayCount(r.valueKey, r.valueName)) return false;
    std::vector<typename M::key_type> keys;
    std::vector<typename M::mapped_type> values;
    unarchiveList(archive, r.key, keys, r.name);
    unarchiveList(archive, r.valueKey, values, r.valueName);
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) map.insert_or_assign(keys[i], values[i]);
    return true;
}

}  // namespace Morv::setup
