// Field-table rows for the storing rules of the configuration records, walked by the record
// engine's table functions beside its own rows:
//
//     static constexpr auto fields = std::tuple{
//         record::field(&Item::Use, 1, u"Use"),
//         setup::list(&Item::Settings, 2, u"Settings"),
//         setup::emptyInTree(record::row(&Item::Bytes, 3, u"Bytes").keepWhenAbsent()),
//         setup::table(&Item::Tokens, 4, u"TokensKeys", 5, u"TokensValues"),
//         setup::emptied(setup::list(&Item::Zones, 6, u"Zones")),
//         setup::freshList(&Item::Regions, 6, u"Regions"),
//         setup::numberMap(&Item::Levels, 7, u"LevelType", 8, u"Level").emptyInTree(),
//     };
//
// The records have no stream form, so these rows only archive and unarchive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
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

// The list form of setup::list, read into new elements: the list is emptied before reading,
// so an absent list leaves none and no element keeps what it held before. The row may write an
// empty list as nothing in a tree archive too.
template <typename Class, typename Member>
struct FreshListRow : ListRow<Class, Member> {
    bool onlyWhenNotEmpty = false;

    constexpr FreshListRow whenNotEmpty() const {
        FreshListRow r = *this;
        r.onlyWhenNotEmpty = true;
        return r;
    }
};

template <typename Class, typename Member>
constexpr auto freshList(Member Class::*member, uint8_t key, const char16_t* name) {
    return FreshListRow<Class, Member>{{member, key, name}};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const FreshListRow<C, M>& r) {
    const M& list = static_cast<const C&>(object).*r.member;
    if (r.onlyWhenNotEmpty) setup::archiveListIfAny(archive, r.key, list, r.name);
    else setup::archiveList(archive, r.key, list, r.name);
}

template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const FreshListRow<C, M>& r) {
    M& list = static_cast<C&>(object).*r.member;
    list.clear();
    return setup::unarchiveList(archive, r.key, list, r.name);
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

// ---- Items kept only in binary archives ----

// A row that a tree archive neither receives nor gives back: there the member stays as it is.
template <typename R>
struct BinaryOnlyRow : record::Wrapped<R> {};

template <typename R>
constexpr auto binaryOnly(R row) {
    return BinaryOnlyRow<R>{{row, row.key}};
}

template <typename O, typename R>
void archiveField(Q7Archive& archive, const O& object, const BinaryOnlyRow<R>& r) {
    if (!archive.isTreeArchive()) record::archiveField(archive, object, r.row);
}

template <typename O, typename R>
bool unarchiveField(Q7Archive& archive, O& object, const BinaryOnlyRow<R>& r) {
    return !archive.isTreeArchive() && record::unarchiveField(archive, object, r.row);
}

// ---- Elements of parallel items ----

namespace detail {

// What get gives for each element of a range, as an array item when it is a number and as a
// list of objects otherwise.
template <typename T, typename Range, typename Get>
void archiveElements(Q7Archive& archive, uint8_t key, const Range& range, Get get, Q7Archive::Name name) {
    if constexpr (Q7Archive::isScalar<T>) {
        std::vector<T> stored;
        stored.reserve(range.size());
        for (const auto& element : range) stored.push_back(static_cast<T>(get(element)));
        archive.writeArray(key, stored.data(), static_cast<uint32_t>(stored.size()), name);
    } else {
        std::vector<const Q7Object*> stored;
        stored.reserve(range.size());
        for (const auto& element : range) stored.push_back(&get(element));
        archive.writeObjectRange(key, stored.begin(), stored.end(), name);
    }
}

// The first count elements of the array or list at key into elements, which holds as many.
template <typename T>
void readElements(Q7Archive& archive, uint8_t key, std::vector<T>& elements, uint32_t count, Q7Archive::Name name) {
    if (count == 0) return;
    if constexpr (Q7Archive::isScalar<T>) archive.readArray<T>(key, elements.data(), 0, count, name);
    else archive.readObjects(key, elements.data(), 0, count, name);
}

inline constexpr auto mapKey = [](const auto& entry) -> const auto& { return entry.first; };
inline constexpr auto mapValue = [](const auto& entry) -> const auto& { return entry.second; };

}  // namespace detail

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
    detail::archiveElements<typename M::key_type>(archive, r.key, map, detail::mapKey, r.name);
    detail::archiveElements<typename M::mapped_type>(archive, r.valueKey, map, detail::mapValue, r.valueName);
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
    std::vector<typename M::key_type> keys(std::min(keyCount, valueCount));
    std::vector<typename M::mapped_type> values(valueCount);
    detail::readElements(archive, r.key, keys, static_cast<uint32_t>(keys.size()), r.name);
    detail::readElements(archive, r.valueKey, values, valueCount, r.valueName);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (r.firstKept) map.emplace(keys[i], values[i]);
        else map[keys[i]] = values[i];
    }
    return true;
}

// ---- Number-keyed tables ----

// An ordered map from a number to a number or a record, stored as two parallel items in
// ascending key order: the keys as an array, the values as an array or a list of records.
// An empty map writes nothing, or, when the row says so, two empty array elements in a tree.
// Reading takes the map only when both items are there with equal counts: it is emptied and
// filled, a key stored twice keeping its later value (or its first, when the row says so).
// Otherwise the map is emptied, unless the row keeps it for a missing half or for counts that
// differ.
template <typename Class, typename Map>
struct NumberMapRow {
    using Value = typename Map::mapped_type;

    Map Class::*member;
    uint8_t key;
    const char16_t* name;
    uint8_t valueKey;
    const char16_t* valueName;
    bool emptyElements = false;
    bool keptWhenHalfMissing = false;
    bool keptWhenCountsDiffer = false;
    bool firstOfRepeatedKept = false;
    // What a record value read from the list starts as; default-constructed when null.
    Value (*newValue)() = nullptr;

    constexpr NumberMapRow emptyInTree() const {
        NumberMapRow r = *this;
        r.emptyElements = true;
        return r;
    }
    constexpr NumberMapRow keptWhenAHalfIsMissing() const {
        NumberMapRow r = *this;
        r.keptWhenHalfMissing = true;
        return r;
    }
    constexpr NumberMapRow keptWhenTheCountsDiffer() const {
        NumberMapRow r = *this;
        r.keptWhenCountsDiffer = true;
        return r;
    }
    constexpr NumberMapRow firstKept() const {
        NumberMapRow r = *this;
        r.firstOfRepeatedKept = true;
        return r;
    }
    constexpr NumberMapRow valuesStartAs(Value (*make)()) const {
        NumberMapRow r = *this;
        r.newValue = make;
        return r;
    }
};

template <typename Class, typename Map>
constexpr auto numberMap(Map Class::*member, uint8_t keysKey, const char16_t* keysName, uint8_t valuesKey,
                         const char16_t* valuesName) {
    static_assert(Q7Archive::isScalar<typename Map::key_type>, "the keys are numbers");
    return NumberMapRow<Class, Map>{member, keysKey, keysName, valuesKey, valuesName};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const NumberMapRow<C, M>& r) {
    const M& map = static_cast<const C&>(object).*r.member;
    if (map.empty()) {
        if (r.emptyElements) {
            archive.writeEmptyArray(r.key, r.name);
            archive.writeEmptyArray(r.valueKey, r.valueName);
        }
        return;
    }
    detail::archiveElements<typename M::key_type>(archive, r.key, map, detail::mapKey, r.name);
    detail::archiveElements<typename M::mapped_type>(archive, r.valueKey, map, detail::mapValue, r.valueName);
}

// Returns whether the key item was there. The archive refuses counts larger than its data
// before anything is sized by them.
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const NumberMapRow<C, M>& r) {
    using Key = typename M::key_type;
    using Value = typename M::mapped_type;
    M& map = static_cast<C&>(object).*r.member;
    const bool present = archive.itemInfo(r.key);
    if (!present || !archive.itemInfo(r.valueKey)) {
        if (!r.keptWhenHalfMissing) map.clear();
        return present;
    }
    const uint32_t count = archive.readArrayCount(r.key, r.name);
    if (archive.readArrayCount(r.valueKey, r.valueName) != count) {
        if (!r.keptWhenCountsDiffer) map.clear();
        return true;
    }
    std::vector<Key> keys(count);
    std::vector<Value> values(count, r.newValue ? r.newValue() : Value{});
    detail::readElements(archive, r.key, keys, count, r.name);
    detail::readElements(archive, r.valueKey, values, count, r.valueName);
    map.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (r.firstOfRepeatedKept) map.emplace(keys[i], std::move(values[i]));
        else map.insert_or_assign(keys[i], std::move(values[i]));
    }
    return true;
}

// ---- Older flat forms written beside a list of records ----

// One member of every element of a list, stored as an array of numbers (or as a list of
// texts) in list order, for readers that knew only the flat form; an empty list is an empty
// array element in a tree and nothing in a binary archive. The record reads it back itself,
// through readColumn, since what the column means depends on the items beside it.
template <typename Stored, typename Class, typename Element, typename Member>
struct ColumnRow {
    std::vector<Element> Class::*list;
    Member Element::*member;
    uint8_t key;
    const char16_t* name;
};

template <typename Stored, typename Class, typename Element, typename Member>
constexpr auto column(std::vector<Element> Class::*list, Member Element::*member, uint8_t key, const char16_t* name) {
    return ColumnRow<Stored, Class, Element, Member>{list, member, key, name};
}

template <typename O, typename S, typename C, typename E, typename M>
void archiveField(Q7Archive& archive, const O& object, const ColumnRow<S, C, E, M>& r) {
    static_assert(Q7Archive::isScalar<S> || std::is_same_v<S, M>, "a column of objects holds the objects themselves");
    const std::vector<E>& list = static_cast<const C&>(object).*r.list;
    if (list.empty()) archive.writeEmptyArray(r.key, r.name);
    else detail::archiveElements<S>(archive, r.key, list, [&](const E& element) -> const M& { return element.*r.member; }, r.name);
}

// The table walk only reports whether the column is there.
template <typename O, typename S, typename C, typename E, typename M>
bool unarchiveField(Q7Archive& archive, O&, const ColumnRow<S, C, E, M>& r) {
    return archive.itemInfo(r.key);
}

// The stored column, when it is there; an absent one reads as empty.
template <typename S, typename C, typename E, typename M>
bool readColumn(Q7Archive& archive, const ColumnRow<S, C, E, M>& r, std::vector<S>& column) {
    column.clear();
    if (!archive.itemInfo(r.key)) return false;
    if constexpr (Q7Archive::isScalar<S>) record::unarchiveList<S>(archive, r.key, column, r.name);
    else setup::unarchiveList(archive, r.key, column, r.name);
    return true;
}

// One member of an embedded record, stored as an item of its own for readers that knew only
// that item; reading an absent item sets the member to zero.
template <typename Class, typename Part, typename Member>
struct PartRow {
    Part Class::*part;
    Member Part::*member;
    uint8_t key;
    const char16_t* name;
};

template <typename Class, typename Part, typename Member>
constexpr auto part(Part Class::*part, Member Part::*member, uint8_t key, const char16_t* name) {
    static_assert(Q7Archive::isScalar<Member>, "a scalar member of the embedded record");
    return PartRow<Class, Part, Member>{part, member, key, name};
}

template <typename O, typename C, typename P, typename M>
void archiveField(Q7Archive& archive, const O& object, const PartRow<C, P, M>& r) {
    archive.write<M>(r.key, static_cast<const C&>(object).*r.part.*r.member, r.name);
}

template <typename O, typename C, typename P, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const PartRow<C, P, M>& r) {
    M value{};
    const bool present = archive.read<M>(r.key, value, r.name);
    static_cast<C&>(object).*r.part.*r.member = value;
    return present;
}

}  // namespace Morv::setup
