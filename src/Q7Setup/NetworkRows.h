// A base for records that are just their table, and field-table rows for storing rules that the network records add to those of RecordRows.h:
//
//     static constexpr auto fields = std::tuple{
//         setup::clearedList(&Address::DnsServer, 5, u"DnsServer"),
//         setup::texts(&Discovery::Scopes, 2, u"Scopes"),
//         setup::mergedTable<uint32_t, uint32_t>(&Lan::PortMap, 2, u"PortType", 3, u"PortValue"),
//     };
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "Q7Setup/RecordRows.h"

namespace Morv::setup {

// A record whose stored form is just its table of rows, Derived::fields: archive writes the rows
// in table order and unarchive reads them in the same order. It has no stream form.
template <typename Derived>
class TableRecord : public Q7Object {
public:
    void archive(Q7Archive& archive) const override {
        record::archiveFields(archive, static_cast<const Derived&>(*this), Derived::fields);
    }
    void unarchive(Q7Archive& archive) override {
        record::unarchiveFields(archive, static_cast<Derived&>(*this), Derived::fields);
    }
};

// ---- Lists emptied when absent ----

// The list form of setup::list; reading an absent list empties it instead of keeping it.
template <typename Class, typename Member>
struct ClearedListRow : ListRow<Class, Member> {};

template <typename Class, typename Member>
constexpr auto clearedList(Member Class::*member, uint8_t key, const char16_t* name) {
    return ClearedListRow<Class, Member>{{member, key, name}};
}

template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const ClearedListRow<C, M>& r) {
    M& list = static_cast<C&>(object).*r.member;
    if (setup::unarchiveList(archive, r.key, list, r.name)) return true;
    list.clear();
    return false;
}

// ---- Sets of texts ----

// A set of texts, ordered by their UTF-16 code units, stored as a list of texts in that order
// (empty: an empty array element in a tree, nothing in a binary archive). Reading an absent
// list keeps the set; a present one replaces it, repeated texts collapsing into one.
template <typename Class>
struct TextSetRow {
    std::set<Q7String> Class::*member;
    uint8_t key;
    const char16_t* name;
};

template <typename Class>
constexpr auto texts(std::set<Q7String> Class::*member, uint8_t key, const char16_t* name) {
    return TextSetRow<Class>{member, key, name};
}

template <typename O, typename C>
void archiveField(Q7Archive& archive, const O& object, const TextSetRow<C>& r) {
    setup::archiveList(archive, r.key, static_cast<const C&>(object).*r.member, r.name);
}

template <typename O, typename C>
bool unarchiveField(Q7Archive& archive, O& object, const TextSetRow<C>& r) {
    std::vector<Q7String> stored;
    if (!setup::unarchiveList(archive, r.key, stored, r.name)) return false;
    std::set<Q7String>& set = static_cast<C&>(object).*r.member;
    set.clear();
    set.insert(stored.begin(), stored.end());
    return true;
}

// ---- Number tables merged on reading ----

// An ordered map of numbers stored as two arrays of equal length in ascending key order, the
// keys first; an empty map is two empty array elements in a tree and nothing in a binary
// archive. Reading needs both arrays once the key array is there (a missing value array is the
// archive's missing-item failure); equal non-zero counts merge the pairs into the map, keys
// not stored keeping their values, and unequal counts leave the map as it was.
template <typename Class, typename Map, typename SK, typename SV>
struct MergedTableRow : record::Wrapped<record::MapRow<Class, Map, SK, SV>> {};

template <typename SK, typename SV, typename Class, typename Map>
constexpr auto mergedTable(Map Class::*member, uint8_t keysKey, const char16_t* keysName, uint8_t valuesKey,
                           const char16_t* valuesName) {
    return MergedTableRow<Class, Map, SK, SV>{
        {record::pairs<SK, SV>(member, keysKey, keysName, valuesKey, valuesName), keysKey}};
}

template <typename O, typename C, typename M, typename SK, typename SV>
void archiveField(Q7Archive& archive, const O& object, const MergedTableRow<C, M, SK, SV>& r) {
    if (!(static_cast<const C&>(object).*r.row.member).empty()) {
        record::archiveField(archive, object, r.row);
        return;
    }
    archive.writeEmptyArray(r.row.key, r.row.name);
    archive.writeEmptyArray(r.row.valueKey, r.row.valueName);
}

// Returns whether the key array was there. The archive refuses counts larger than its data
// before anything is sized by them.
template <typename O, typename C, typename M, typename SK, typename SV>
bool unarchiveField(Q7Archive& archive, O& object, const MergedTableRow<C, M, SK, SV>& r) {
    const auto& row = r.row;
    if (!archive.itemInfo(row.key)) return false;
    const uint32_t keyCount = archive.readArrayCount(row.key, row.name);
    const uint32_t valueCount = archive.readArrayCount(row.valueKey, row.valueName);
    std::vector<SK> keys(keyCount);
    std::vector<SV> values(valueCount);
    if (keyCount != 0) archive.readArray<SK>(row.key, keys.data(), 0, keyCount, row.name);
    if (valueCount != 0) archive.readArray<SV>(row.valueKey, values.data(), 0, valueCount, row.valueName);
    if (keyCount != 0 && keyCount == valueCount) record::fillMap(static_cast<C&>(object).*row.member, keys, values);
    return true;
}

}  // namespace Morv::setup
