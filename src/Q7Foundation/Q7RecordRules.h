// Rule rows for the field-table engine of Q7Record.h: a row that also says what reading does
// when its item is absent, whether and how archiving writes it, and whether it takes part in
// the stream form. Rule rows sit in the same tables as plain field rows and are walked by the
// same archiveFields, unarchiveFields, writeFields, readFields and equalFields.
//
//     static constexpr auto fields = std::tuple{
//         record::row(&Caps::version, 128, u"version").keepWhenAbsent().writtenAs(1).notStreamed(),
//         record::row(&Caps::count, 1, u"count").absentAs(1),
//         record::row(&Caps::time, 4, u"time").whenNotEmpty(),
//         record::row(&Caps::codes, 2, u"codes").whenNotEmpty(),
//         record::row(&Caps::index, 3, u"index").omittedWhen(-1),
//     };
//
// Besides scalars and objects a rule row holds a list of scalars: a std::vector or an ordered
// std::set of them. A list is an array item of its element type (the count at key 1, the
// packed elements at key 2) and, in the stream, a uint32 count followed by the elements. A
// set is emptied before it is read, and equal stored elements collapse into one.
//
// An object that can be without a value (a text, a time, a GUID) is written, with
// whenNotEmpty, only when it has one, and is reset to none when its item is absent.
//
// Unlike a plain field row, an absent item sets its member to zero (false, empty, no value)
// unless the row says otherwise: absentAs gives it a value, keepWhenAbsent leaves it. What a
// row cannot say stays a named hook beside the table; unarchiveRows tells such a hook which
// items were there.
#pragma once

#include <bitset>
#include <set>
#include <vector>

#include "Q7Foundation/Q7Record.h"

namespace Morv::record {

// What unarchive leaves in a member whose item is absent.
enum class Absent : uint8_t {
    Zero,   // zero, false or empty
    Value,  // the row's fallback value
    Keep,   // the member keeps what it held (a hook beside the table may decide)
};

enum class Written : uint8_t {
    Always,
    WhenNotEmpty,    // lists and texts
    Constant,        // always, as the row's constant instead of the member
    UnlessFallback,  // scalars: only when the member is not the row's fallback value
};

template <typename T>
struct ListTraits : std::false_type {};
template <typename T, typename C, typename A>
struct ListTraits<std::set<T, C, A>> : std::bool_constant<Q7Archive::isScalar<T>> {
    static void add(std::set<T, C, A>& list, T value) { list.insert(value); }
};
template <typename T, typename A>
struct ListTraits<std::vector<T, A>> : std::bool_constant<Q7Archive::isScalar<T>> {
    static void add(std::vector<T, A>& list, T value) { list.push_back(value); }
};

template <typename Class, typename Member, typename Stored>
struct Row {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
    Absent absent = Absent::Zero;
    Written written = Written::Always;
    // The value of Absent::Value and of Written::Constant.
    int64_t fallback = 0;
    int64_t constant = 0;
    bool streamed = true;
    // False when a hook beside the table reads the item itself.
    bool unarchived = true;

    constexpr Row keepWhenAbsent() const {
        Row r = *this;
        r.absent = Absent::Keep;
        return r;
    }
    constexpr Row absentAs(int64_t value) const {
        Row r = *this;
        r.absent = Absent::Value;
        r.fallback = value;
        return r;
    }
    constexpr Row whenNotEmpty() const {
        Row r = *this;
        r.written = Written::WhenNotEmpty;
        return r;
    }
    // Written only when the member is not `value`, which an absent item reads back as.
    constexpr Row omittedWhen(int64_t value) const {
        Row r = absentAs(value);
        r.written = Written::UnlessFallback;
        return r;
    }
    constexpr Row writtenAs(int64_t value) const {
        Row r = *this;
        r.written = Written::Constant;
        r.constant = value;
        return r;
    }
    constexpr Row notStreamed() const {
        Row r = *this;
        r.streamed = false;
        return r;
    }
    constexpr Row readByHook() const {
        Row r = *this;
        r.unarchived = false;
        return r;
    }
};

// Stored is the item type of a scalar, or the element type of a list; it defaults to the
// member's own (element) type.
template <typename Stored = void, typename Class, typename Member>
constexpr auto row(Member Class::*member, uint8_t key, const char16_t* name) {
    if constexpr (ListTraits<Member>::value) {
        using S = std::conditional_t<std::is_void_v<Stored>, typename Member::value_type, Stored>;
        return Row<Class, Member, S>{member, key, name};
    } else {
        using S = std::conditional_t<std::is_void_v<Stored>, Member, Stored>;
        return Row<Class, Member, S>{member, key, name};
    }
}

// ---- Lists ----

template <typename S, typename List>
void archiveList(Q7Archive& archive, uint8_t key, const List& list, Q7Archive::Name name) {
    std::vector<S> stored;
    stored.reserve(list.size());
    for (const auto& element : list) stored.push_back(static_cast<S>(element));
    const S none{};
    archive.writeArray(key, stored.empty() ? &none : stored.data(), static_cast<uint32_t>(stored.size()), name);
}

// Replaces the list with the array at key, which must be there, once the whole array is read:
// a read that fails leaves the list as it was. The archive bounds the count by its data, so a
// damaged count cannot make this allocate beyond the archive's size.
template <typename S, typename List>
void unarchiveList(Q7Archive& archive, uint8_t key, List& list, Q7Archive::Name name) {
    replaceWhenRead(list, [&](List& read) {
        const uint32_t count = archive.readArrayCount(key, name);
        if (count == 0) return;
        std::vector<S> stored(count);
        archive.readArray<S>(key, stored.data(), 0, count, name);
        for (S element : stored) ListTraits<List>::add(read, static_cast<typename List::value_type>(element));
    });
}

template <typename S, typename List>
void writeList(Q7Stream& stream, const List& list) {
    writeScalar<uint32_t>(stream, static_cast<uint32_t>(list.size()));
    for (const auto& element : list) writeScalar<S>(stream, static_cast<S>(element));
}

// The count's elements, added to the fresh list of a replaceWhenRead.
template <typename S, typename List>
void readListElements(Q7Stream& stream, uint32_t count, List& read) {
    for (uint32_t i = 0; i < count; ++i)
        ListTraits<List>::add(read, static_cast<typename List::value_type>(readScalar<S>(stream)));
}

// A count larger than what is left of the stream is refused before anything is allocated; a
// read that fails leaves the list as it was.
template <typename S, typename List>
void readList(Q7Stream& stream, List& list) {
    replaceWhenRead(list, [&](List& read) {
        readListElements<S>(stream, readStreamCount(stream, sizeof(S), u"MemoryStream"), read);
    });
}

// ---- One rule row ----

// Whether an object written only when not empty has something to write: a value that can be
// without one says so by hasValue (a time that is not valid, the null GUID), others by
// isEmpty; the rest always have.
template <typename M>
bool hasContent(const M& value) {
    if constexpr (requires { hasValue(value); }) return hasValue(value);
    else if constexpr (requires { value.isEmpty(); }) return !value.isEmpty();
    else return true;
}

template <typename O, typename C, typename M, typename S>
void archiveField(Q7Archive& archive, const O& object, const Row<C, M, S>& r) {
    const M& value = static_cast<const C&>(object).*r.member;
    if constexpr (ListTraits<M>::value) {
        if (r.written == Written::WhenNotEmpty && value.empty()) return;
        archiveList<S>(archive, r.key, value, r.name);
    } else if constexpr (Q7Archive::isScalar<S>) {
        if (r.written == Written::UnlessFallback && static_cast<S>(value) == static_cast<S>(r.fallback)) return;
        archive.write<S>(r.key, r.written == Written::Constant ? static_cast<S>(r.constant) : static_cast<S>(value),
                         r.name);
    } else {
        static_assert(std::is_base_of_v<Q7Object, M>, "a row is a scalar, a list of scalars or an object");
        if (r.written == Written::WhenNotEmpty && !hasContent(value)) return;
        archive.writeObject(r.key, value, r.name);
    }
}

template <typename M>
void applyAbsent(M& value, Absent absent, int64_t fallback) {
    if (absent == Absent::Keep) return;
    if constexpr (requires { resetValue(value); }) {
        resetValue(value);
    } else if constexpr (ListTraits<M>::value || !Q7Archive::isScalar<M>) {
        value = M{};
    } else {
        value = absent == Absent::Value ? static_cast<M>(fallback) : M{};
    }
}

// Returns whether the item was there.
template <typename O, typename C, typename M, typename S>
bool unarchiveField(Q7Archive& archive, O& object, const Row<C, M, S>& r) {
    M& value = static_cast<C&>(object).*r.member;
    if (!r.unarchived) return archive.itemInfo(r.key);
    bool present;
    if constexpr (ListTraits<M>::value) {
        present = archive.itemInfo(r.key);
        if (present) unarchiveList<S>(archive, r.key, value, r.name);
    } else if constexpr (Q7Archive::isScalar<S>) {
        S stored{};
        present = archive.read<S>(r.key, stored, r.name);
        if (present) value = static_cast<M>(stored);
    } else {
        present = archive.readObject(r.key, value, r.name);
    }
    if (!present) applyAbsent(value, r.absent, r.fallback);
    return present;
}

template <typename O, typename C, typename M, typename S>
void writeField(Q7Stream& stream, const O& object, const Row<C, M, S>& r) {
    if (!r.streamed) return;
    const M& value = static_cast<const C&>(object).*r.member;
    if constexpr (ListTraits<M>::value) writeList<S>(stream, value);
    else if constexpr (Q7Archive::isScalar<S>) writeScalar<S>(stream, static_cast<S>(value));
    else value.write(stream);
}

template <typename O, typename C, typename M, typename S>
void readField(Q7Stream& stream, O& object, const Row<C, M, S>& r) {
    if (!r.streamed) return;
    M& value = static_cast<C&>(object).*r.member;
    if constexpr (ListTraits<M>::value) readList<S>(stream, value);
    else if constexpr (Q7Archive::isScalar<S>) value = static_cast<M>(readScalar<S>(stream));
    else value.read(stream);
}

template <typename O, typename C, typename M, typename S>
bool equalField(const O& a, const O& b, const Row<C, M, S>& r) {
    const M& x = static_cast<const C&>(a).*r.member;
    const M& y = static_cast<const C&>(b).*r.member;
    if constexpr (ListTraits<M>::value) return x == y;
    else return sameValue(x, y);
}

// ---- A whole table, telling hooks what was there ----

using Presence = std::bitset<256>;

// unarchiveFields that also returns the keys whose items were present.
template <typename O, typename Table>
Presence unarchiveRows(Q7Archive& archive, O& object, const Table& table) {
    Presence present;
    std::apply([&](const auto&... r) { ((present[r.key] = unarchiveField(archive, object, r)), ...); }, table);
    return present;
}

// unarchiveRows for a record that reads its rows in another order than it writes them; the
// order is a list of row indices. It matters only for what a failing read leaves behind.
template <size_t... Order, typename O, typename Table>
Presence unarchiveRowsInOrder(Q7Archive& archive, O& object, const Table& table) {
    Presence present;
    ((present[std::get<Order>(table).key] = unarchiveField(archive, object, std::get<Order>(table))), ...);
    return present;
}

}  // namespace Morv::record
