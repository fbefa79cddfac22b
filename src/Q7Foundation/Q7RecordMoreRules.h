// More row kinds for the field-table engine of Q7Record.h and Q7RecordRules.h, for records that
// hold lists of objects and maps, keep rows in a group of their own, store a member through
// another object, hold a shared object made by type, count a list with one byte in the
// stream, read their newer members only while the stream still has data, or survive a damaged
// item.
// They sit in the same tables as rule rows and are walked by the same table functions:
//
//     static constexpr auto fields = std::tuple{
//         record::objects(&Caps::sizes, 7, u"sizes").whenNotEmpty(),
//         record::pairs<int32_t, uint8_t>(&Caps::counts, 20, u"countKey", 21, u"countValue"),
//         record::countByte(record::row(&Caps::algorithms, 14, u"algorithms").whenNotEmpty()),
//         record::whileData(record::row(&Caps::newer, 15, u"newer"), Absent::Keep),
//         record::guarded(record::row(&Caps::type, 2, u"type").keepWhenAbsent()),
//         record::group(3, record::row(&Caps::inner, 1, u"inner")),
//     };
//
// An element of an object list is a Q7Object with an equality (operator== or an equals slot)
// and a static streamSize, the least number of bytes its stream form takes.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"

namespace Morv::record {

// ---- Lists of objects ----

template <typename T>
struct ObjectListTraits : std::false_type {};
template <typename T, typename C, typename A>
struct ObjectListTraits<std::set<T, C, A>> : std::true_type {
    using Element = T;
};
template <typename T, typename A>
struct ObjectListTraits<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// The list layout of the archive (count at key 1, elements at keys 2 to n+1, in sub-groups
// above 254) and, in the stream, a uint32 count and the elements. A set keeps the first of
// equal elements; a vector keeps the stored order. Lists of any stored length are read.
template <typename Class, typename Member>
struct ObjectListRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    Written written = Written::Always;
    // A vector read from an archive keeps its leading elements and reads the stored ones over
    // them, so that an item missing from a stored element keeps what the element held.
    bool inPlace = false;
    // Lists longer than 64,770 elements are written on a third level of groups; without it
    // such a list is refused, as the two-level form cannot hold it.
    bool threeLevels = false;
    // An absent list is the archive's exception rather than an empty list.
    bool needed = false;

    constexpr ObjectListRow whenNotEmpty() const {
        ObjectListRow r = *this;
        r.written = Written::WhenNotEmpty;
        return r;
    }
    constexpr ObjectListRow anyLength() const {
        ObjectListRow r = *this;
        r.threeLevels = true;
        return r;
    }
    constexpr ObjectListRow required() const {
        ObjectListRow r = *this;
        r.needed = true;
        return r;
    }
    constexpr ObjectListRow readInPlace() const {
        ObjectListRow r = *this;
        r.inPlace = true;
        return r;
    }
};

template <typename Class, typename Member>
constexpr auto objects(Member Class::*member, uint8_t key, const char16_t* name) {
    static_assert(ObjectListTraits<Member>::value, "a set or a vector of objects");
    return ObjectListRow<Class, Member>{member, key, name};
}

template <typename O, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const ObjectListRow<C, M>& r) {
    const M& list = static_cast<const C&>(object).*r.member;
    if (r.written == Written::WhenNotEmpty && list.empty()) return;
    if (r.threeLevels && list.size() > archive_lists::twoLevelLimit)
        archive.writeObjects(r.key, list.begin(), list.end(), static_cast<uint32_t>(list.size()));
    else
        archive.writeObjectRange(r.key, list.begin(), list.end(), r.name);
}

// An absent list is emptied (or, required, is the archive's exception). The count is refused
// as damage before anything is allocated when the archive could not hold that many elements.
template <typename O, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const ObjectListRow<C, M>& r) {
    M& list = static_cast<C&>(object).*r.member;
    if constexpr (std::is_same_v<M, std::vector<typename ObjectListTraits<M>::Element>>) {
        if (r.inPlace) {
            if (!archive.itemInfo(r.key)) {
                list.clear();
                return false;
            }
            readListCount(archive, r.key, r.name);
            archive.readVector(r.key, list);
            return true;
        }
    }
    if (!r.needed && !archive.itemInfo(r.key)) {
        list.clear();
        return false;
    }
    // A tree read from text counts a three-level list only by its count item, which
    // readVector finds: a count of 0 here is no empty list there.
    readListCount(archive, r.key, r.name);
    replaceWhenRead(list, [&](M& read) {
        if constexpr (std::is_same_v<M, std::vector<typename ObjectListTraits<M>::Element>>) {
            archive.readVector(r.key, read);
        } else {
            std::vector<typename ObjectListTraits<M>::Element> elements;
            archive.readVector(r.key, elements);
            read.insert(elements.begin(), elements.end());
        }
    });
    return true;
}

template <typename O, typename C, typename M>
void writeField(Q7Stream& stream, const O& object, const ObjectListRow<C, M>& r) {
    const M& list = static_cast<const C&>(object).*r.member;
    writeScalar<uint32_t>(stream, static_cast<uint32_t>(list.size()));
    for (const auto& element : list) element.write(stream);
}

template <typename O, typename C, typename M>
void readField(Q7Stream& stream, O& object, const ObjectListRow<C, M>& r) {
    using T = typename ObjectListTraits<M>::Element;
    M& list = static_cast<C&>(object).*r.member;
    replaceWhenRead(list, [&](M& read) {
        const uint32_t count = readStreamCount(stream, T::streamSize, u"MemoryStream");
        if constexpr (std::is_same_v<M, std::vector<T>>) {
            read.resize(count);
            for (auto& element : read) element.read(stream);
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                T element;
                element.read(stream);
                read.insert(std::move(element));
            }
        }
    });
}

// Element by element, each as sameValue compares it.
template <typename O, typename C, typename M>
bool equalField(const O& a, const O& b, const ObjectListRow<C, M>& r) {
    const M& x = static_cast<const C&>(a).*r.member;
    const M& y = static_cast<const C&>(b).*r.member;
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const auto& p, const auto& q) { return sameValue(p, q); });
}

// ---- Maps ----

// An ordered map stored as two arrays of equal length, the keys first; neither is written when
// the map is empty. In the stream: a uint32 count, all keys, then all values. A later
// duplicate key overwrites an earlier one. Of key and value arrays of different lengths only
// the pairs both hold are taken.
template <typename Class, typename Member, typename SK, typename SV>
struct MapRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    uint8_t valueKey;
    const char16_t* valueName;
};

template <typename SK, typename SV, typename Class, typename Member>
constexpr auto pairs(Member Class::*member, uint8_t key, const char16_t* name, uint8_t valueKey,
                     const char16_t* valueName) {
    return MapRow<Class, Member, SK, SV>{member, key, name, valueKey, valueName};
}

template <typename O, typename C, typename M, typename SK, typename SV>
void archiveField(Q7Archive& archive, const O& object, const MapRow<C, M, SK, SV>& r) {
    const M& map = static_cast<const C&>(object).*r.member;
    if (map.empty()) return;
    std::vector<SK> keys;
    std::vector<SV> values;
    for (const auto& [k, v] : map) {
        keys.push_back(static_cast<SK>(k));
        values.push_back(static_cast<SV>(v));
    }
    archive.writeArray(r.key, keys.data(), static_cast<uint32_t>(keys.size()), r.name);
    archive.writeArray(r.valueKey, values.data(), static_cast<uint32_t>(values.size()), r.valueName);
}

template <typename M, typename K, typename V>
void fillMap(M& map, const std::vector<K>& keys, const std::vector<V>& values) {
    const size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i)
        map[static_cast<typename M::key_type>(keys[i])] = static_cast<typename M::mapped_type>(values[i]);
}

// Returns whether the key array was there. The map is replaced only once both arrays are read.
template <typename O, typename C, typename M, typename SK, typename SV>
bool unarchiveField(Q7Archive& archive, O& object, const MapRow<C, M, SK, SV>& r) {
    M& map = static_cast<C&>(object).*r.member;
    if (!archive.itemInfo(r.key)) {
        map.clear();
        return false;
    }
    replaceWhenRead(map, [&](M& read) {
        std::vector<SK> keys;
        std::vector<SV> values;
        unarchiveList<SK>(archive, r.key, keys, r.name);
        if (!keys.empty() && archive.itemInfo(r.valueKey))
            unarchiveList<SV>(archive, r.valueKey, values, r.valueName);
        fillMap(read, keys, values);
    });
    return true;
}

template <typename O, typename C, typename M, typename SK, typename SV>
void writeField(Q7Stream& stream, const O& object, const MapRow<C, M, SK, SV>& r) {
    const M& map = static_cast<const C&>(object).*r.member;
    writeScalar<uint32_t>(stream, static_cast<uint32_t>(map.size()));
    for (const auto& entry : map) writeScalar<SK>(stream, static_cast<SK>(entry.first));
    for (const auto& entry : map) writeScalar<SV>(stream, static_cast<SV>(entry.second));
}

template <typename O, typename C, typename M, typename SK, typename SV>
void readField(Q7Stream& stream, O& object, const MapRow<C, M, SK, SV>& r) {
    M& map = static_cast<C&>(object).*r.member;
    replaceWhenRead(map, [&](M& read) {
        const uint32_t count = readStreamCount(stream, sizeof(SK) + sizeof(SV), u"MemoryStream");
        std::vector<SK> keys(count);
        std::vector<SV> values(count);
        for (auto& k : keys) k = readScalar<SK>(stream);
        for (auto& v : values) v = readScalar<SV>(stream);
        fillMap(read, keys, values);
    });
}

template <typename O, typename C, typename M, typename SK, typename SV>
bool equalField(const O& a, const O& b, const MapRow<C, M, SK, SV>& r) {
    return static_cast<const C&>(a).*r.member == static_cast<const C&>(b).*r.member;
}

// ---- Groups ----

// Rows kept in a group of their own under a key: the group is entered and the table walked
// inside it; in the stream the table's fields follow on without a mark. Writing enters the
// group there is (or creates it), or, appended, always creates a new one; reading requires the
// group (the archive's exception when it is absent).
template <typename Table>
struct GroupRow {
    uint8_t key;
    Table table;
    bool appended = false;

    constexpr GroupRow appendedAlways() const {
        GroupRow r = *this;
        r.appended = true;
        return r;
    }
};

template <typename... Rows>
constexpr auto group(uint8_t key, Rows... rows) {
    return GroupRow<std::tuple<Rows...>>{key, std::tuple<Rows...>{rows...}};
}

template <typename O, typename T>
void archiveField(Q7Archive& archive, const O& object, const GroupRow<T>& r) {
    if (r.appended || !archive.itemInfo(r.key)) archive.createGroup(r.key);
    archive.pathInto(r.key);
    archiveFields(archive, object, r.table);
    archive.pathOut();
}
template <typename O, typename T>
bool unarchiveField(Q7Archive& archive, O& object, const GroupRow<T>& r) {
    archive.pathInto(r.key);
    unarchiveFields(archive, object, r.table);
    archive.pathOut();
    return true;
}
template <typename O, typename T>
void writeField(Q7Stream& stream, const O& object, const GroupRow<T>& r) {
    writeFields(stream, object, r.table);
}
template <typename O, typename T>
void readField(Q7Stream& stream, O& object, const GroupRow<T>& r) {
    readFields(stream, object, r.table);
}
template <typename O, typename T>
bool equalField(const O& a, const O& b, const GroupRow<T>& r) {
    return equalFields(a, b, r.table);
}

// ---- Members stored through another object ----

// A member whose stored form is that of an object of class P, made from the member for
// writing (P::assignFrom) and giving the member back after reading (P::assignTo); an absent
// item gives the member what an empty P gives. Written only when the member is not empty
// when the row says so.
template <typename P, typename Class, typename Member>
struct ConvertedRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    Written written = Written::Always;

    constexpr ConvertedRow whenNotEmpty() const {
        ConvertedRow r = *this;
        r.written = Written::WhenNotEmpty;
        return r;
    }
};

template <typename P, typename Class, typename Member>
constexpr auto storedAs(Member Class::*member, uint8_t key, const char16_t* name) {
    return ConvertedRow<P, Class, Member>{member, key, name};
}

template <typename O, typename P, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const ConvertedRow<P, C, M>& r) {
    const M& value = static_cast<const C&>(object).*r.member;
    if (r.written == Written::WhenNotEmpty && value.empty()) return;
    P stored;
    stored.assignFrom(value);
    archive.writeObject(r.key, stored, r.name);
}
template <typename O, typename P, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const ConvertedRow<P, C, M>& r) {
    P stored;
    const bool present = archive.readObject(r.key, stored, r.name);
    stored.assignTo(static_cast<C&>(object).*r.member);
    return present;
}
template <typename O, typename P, typename C, typename M>
void writeField(Q7Stream& stream, const O& object, const ConvertedRow<P, C, M>& r) {
    P stored;
    stored.assignFrom(static_cast<const C&>(object).*r.member);
    stored.write(stream);
}
template <typename O, typename P, typename C, typename M>
void readField(Q7Stream& stream, O& object, const ConvertedRow<P, C, M>& r) {
    P stored;
    stored.read(stream);
    stored.assignTo(static_cast<C&>(object).*r.member);
}
template <typename O, typename P, typename C, typename M>
bool equalField(const O& a, const O& b, const ConvertedRow<P, C, M>& r) {
    return static_cast<const C&>(a).*r.member == static_cast<const C&>(b).*r.member;
}

// ---- Shared objects made by what they hold ----

// A shared pointer to an object whose class the stored form decides, through the static
// functions of Kinds: fromArchive (archive, key) and fromStream (stream) make and read the
// object, equal compares two pointers. Archived only when present (an absent item empties the
// pointer); in the stream a presence byte, then the object.
template <typename Kinds, typename Class, typename Member>
struct HeldRow {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
};

template <typename Kinds, typename Class, typename Member>
constexpr auto held(Member Class::*member, uint8_t key, const char16_t* name) {
    return HeldRow<Kinds, Class, Member>{member, key, name};
}

template <typename O, typename K, typename C, typename M>
void archiveField(Q7Archive& archive, const O& object, const HeldRow<K, C, M>& r) {
    const M& value = static_cast<const C&>(object).*r.member;
    if (value) archive.writeObject(r.key, *value, r.name);
}
template <typename O, typename K, typename C, typename M>
bool unarchiveField(Q7Archive& archive, O& object, const HeldRow<K, C, M>& r) {
    M& value = static_cast<C&>(object).*r.member;
    const bool present = archive.itemInfo(r.key);
    if (present) value = K::fromArchive(archive, r.key);
    else value.reset();
    return present;
}
template <typename O, typename K, typename C, typename M>
void writeField(Q7Stream& stream, const O& object, const HeldRow<K, C, M>& r) {
    const M& value = static_cast<const C&>(object).*r.member;
    writeScalar<bool>(stream, value != nullptr);
    if (value) value->write(stream);
}
template <typename O, typename K, typename C, typename M>
void readField(Q7Stream& stream, O& object, const HeldRow<K, C, M>& r) {
    M& value = static_cast<C&>(object).*r.member;
    if (readScalar<uint8_t>(stream) != 0) value = K::fromStream(stream);
    else value.reset();
}
template <typename O, typename K, typename C, typename M>
bool equalField(const O& a, const O& b, const HeldRow<K, C, M>& r) {
    return K::equal(static_cast<const C&>(a).*r.member, static_cast<const C&>(b).*r.member);
}

// ---- Wrappers around a row that change its stream form or its failure handling ----

// A row wrapped to change part of what it does.
template <typename R>
struct Wrapped {
    R row;
    uint8_t key;
};

// A wrapper does what its row does unless it says otherwise below.
template <typename O, typename R>
void archiveField(Q7Archive& archive, const O& object, const Wrapped<R>& r) {
    archiveField(archive, object, r.row);
}
template <typename O, typename R>
bool unarchiveField(Q7Archive& archive, O& object, const Wrapped<R>& r) {
    return unarchiveField(archive, object, r.row);
}
template <typename O, typename R>
void writeField(Q7Stream& stream, const O& object, const Wrapped<R>& r) {
    writeField(stream, object, r.row);
}
template <typename O, typename R>
void readField(Q7Stream& stream, O& object, const Wrapped<R>& r) {
    readField(stream, object, r.row);
}
template <typename O, typename R>
bool equalField(const O& a, const O& b, const Wrapped<R>& r) {
    return equalField(a, b, r.row);
}

// The class that declares the wrapped row's member.
template <typename R>
struct MemberClass;
template <typename C, typename M, typename S>
struct MemberClass<Row<C, M, S>> {
    using type = C;
};
template <typename C, typename M>
struct MemberClass<ObjectListRow<C, M>> {
    using type = C;
};
template <typename C, typename M, typename SK, typename SV>
struct MemberClass<MapRow<C, M, SK, SV>> {
    using type = C;
};

// A list whose stream count is one byte. A list longer than 255 elements writes its first
// 255, so that the stream stays readable.
template <typename R>
struct CountByteRow : Wrapped<R> {};

template <typename R>
constexpr auto countByte(R row) {
    return CountByteRow<R>{{row, row.key}};
}

template <typename O, typename C, typename M, typename S>
void writeField(Q7Stream& stream, const O& object, const CountByteRow<Row<C, M, S>>& r) {
    const M& list = static_cast<const C&>(object).*r.row.member;
    const size_t n = std::min<size_t>(list.size(), 255);
    writeScalar<uint8_t>(stream, static_cast<uint8_t>(n));
    auto it = list.begin();
    for (size_t i = 0; i < n; ++i, ++it) writeScalar<S>(stream, static_cast<S>(*it));
}
template <typename O, typename C, typename M, typename S>
void readField(Q7Stream& stream, O& object, const CountByteRow<Row<C, M, S>>& r) {
    M& list = static_cast<C&>(object).*r.row.member;
    replaceWhenRead(list, [&](M& read) { readListElements<S>(stream, readScalar<uint8_t>(stream), read); });
}

// A member that streams written before it existed do not hold: it is read only while the
// stream has data left; at the end it becomes zero (empty) or keeps its value.
template <typename R>
struct WhileDataRow : Wrapped<R> {
    Absent atEnd;
};

template <typename R>
constexpr auto whileData(R row, Absent atEnd) {
    return WhileDataRow<R>{{row, row.key}, atEnd};
}

template <typename O, typename R>
void readField(Q7Stream& stream, O& object, const WhileDataRow<R>& r) {
    if (stream.available() != 0) {
        readField(stream, object, r.row);
    } else if (r.atEnd == Absent::Zero) {
        auto& value = static_cast<typename MemberClass<R>::type&>(object).*r.row.member;
        value = std::remove_reference_t<decltype(value)>{};
    }
}

// A read that may fail without ending the record's read: the failure of type E is caught and
// the member keeps the value it had. InArchive says whether the archive read is guarded too,
// or only the stream read.
template <typename R, typename E, bool InArchive>
struct GuardedRow : Wrapped<R> {};

template <typename R>
constexpr auto guarded(R row) {
    return GuardedRow<R, Q7Exception, true>{{row, row.key}};
}
template <typename R>
constexpr auto guardedInStream(R row) {
    return GuardedRow<R, Q7RangeException, false>{{row, row.key}};
}

// A failed read counts as an absent item.
template <typename O, typename R, typename E, bool A>
bool unarchiveField(Q7Archive& archive, O& object, const GuardedRow<R, E, A>& r) {
    if constexpr (!A) {
        return unarchiveField(archive, object, r.row);
    } else {
        auto& value = static_cast<typename MemberClass<R>::type&>(object).*r.row.member;
        const auto before = value;
        try {
            return unarchiveField(archive, object, r.row);
        } catch (const E&) {
            value = before;
            return false;
        }
    }
}
template <typename O, typename R, typename E, bool A>
void readField(Q7Stream& stream, O& object, const GuardedRow<R, E, A>& r) {
    try {
        readField(stream, object, r.row);
    } catch (const E&) {
    }
}

}  // namespace Morv::record
