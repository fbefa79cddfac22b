// Persistent records declare their stored members once, as a table of field rows next to the
// members; the functions here walk such a table to archive, unarchive, write, read and compare
// the record. What a row cannot say (rules of older versions, values derived from other
// members) stays code in the record, beside its table.
//
// A row names the member, its key and its item name, and the type it is stored as when that
// differs from the member's own type. A record whose forms are just its table derives from
// RecordOf, which gives it archive, unarchive, write, read and comparison; a subclass adds its
// own level after its base's, in the same group. A record whose stream form takes its fields
// in another order than its archive form adds a second table, streamFields, which write and
// read walk instead:
//     class Point : public record::RecordOf<Point, Shape> {
//         ...
//         static constexpr auto fields = std::tuple{
//             record::field(&Point::x, 10, u"x"),
//             record::field<int8_t>(&Point::version, 1, u"Version"),
//         };
//     };
// Members are scalars (one item of the stored type; in the stream, the stored width), fixed
// arrays of scalars (an array item; in the stream, the elements without a count) or objects
// (an object item; in the stream, the object's own form). An absent item leaves its member as
// it is; the rule rows of Q7RecordRules.h say otherwise where a record needs it (a given
// value, zero or empty).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv::record {

template <typename Class, typename Member, typename Stored>
struct Field {
    Member Class::*member;
    uint8_t key;
    const char16_t* name;
};

// Stored defaults to the member's own type.
template <typename Stored = void, typename Class, typename Member>
constexpr auto field(Member Class::*member, uint8_t key, const char16_t* name) {
    using S = std::conditional_t<std::is_void_v<Stored>, Member, Stored>;
    return Field<Class, Member, S>{member, key, name};
}

template <typename T>
struct IsScalarArray : std::false_type {};
template <typename T, size_t N>
struct IsScalarArray<std::array<T, N>> : std::bool_constant<Q7Archive::isScalar<T>> {};

// One scalar in the stream at the width of its type; a bool is one byte, 0 or 1 (any other
// byte reads as true).
template <typename T>
void writeScalar(Q7Stream& stream, T value) {
    if constexpr (std::is_same_v<T, bool>) stream.writeInt8(value ? 1 : 0);
    else if constexpr (std::is_same_v<T, float>) stream.writeFloat32(value);
    else if constexpr (std::is_same_v<T, double>) stream.writeFloat64(value);
    else if constexpr (sizeof(T) == 1) stream.writeInt8(static_cast<int8_t>(value));
    else if constexpr (sizeof(T) == 2) stream.writeInt16(static_cast<int16_t>(value));
    else if constexpr (sizeof(T) == 4) stream.writeInt32(static_cast<int32_t>(value));
    else stream.writeInt64(static_cast<int64_t>(value));
}

template <typename T>
T readScalar(Q7Stream& stream) {
    if constexpr (std::is_same_v<T, bool>) return stream.readInt8() != 0;
    else if constexpr (std::is_same_v<T, float>) return stream.readFloat32();
    else if constexpr (std::is_same_v<T, double>) return stream.readFloat64();
    else if constexpr (sizeof(T) == 1) return static_cast<T>(stream.readInt8());
    else if constexpr (sizeof(T) == 2) return static_cast<T>(stream.readInt16());
    else if constexpr (sizeof(T) == 4) return static_cast<T>(stream.readInt32());
    else return static_cast<T>(stream.readInt64());
}

// Reads at most capacity elements of the scalar array at key, from element 0 on; elements
// beyond capacity are not read. Returns the stored count, or false when the item is absent.
template <typename T>
bool readArrayPrefix(Q7Archive& archive, uint8_t key, T* data, uint32_t capacity, Q7Archive::Name name,
                     uint32_t* stored = nullptr) {
    if (!archive.itemInfo(key)) return false;
    const uint32_t count = archive.readArrayCount(key, name);
    if (stored) *stored = count;
    const uint32_t n = std::min(count, capacity);
    if (n != 0) archive.readArray<T>(key, data, 0, n, name);
    return true;
}

// The element count of a list at key, refused as damage (code 3) when a binary archive could
// not hold that many element groups: every element takes at least one item header, so a
// hostile count never makes the reader allocate for elements that are not there.
inline uint32_t readListCount(Q7Archive& archive, uint8_t key, Q7Archive::Name name = {}) {
    const uint32_t count = archive.readArrayCount(key, name);
    if (!archive.isTreeArchive() && archive.stream() &&
        count > archive.stream()->size() / Q7Archive::itemHeaderSize)
        throw Q7Exception(u"Q7Archive::findItem(), the archive may be corrupt", Q7Archive::Corrupt);
    return count;
}

// A count read from a stream, refused (as a range error) when the elements, each taking at
// least minimumSize bytes, cannot all be in what is left of the stream.
inline uint32_t readStreamCount(Q7Stream& stream, uint32_t minimumSize, const char16_t* where) {
    const uint32_t count = static_cast<uint32_t>(stream.readInt32());
    const uint32_t left = stream.size() > stream.position() ? stream.size() - stream.position() : 0;
    if (static_cast<uint64_t>(count) * std::max<uint32_t>(minimumSize, 1) > left)
        throw Q7RangeException(where, {0, static_cast<int32_t>(left / std::max<uint32_t>(minimumSize, 1)),
                                       static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX))});
    return count;
}

// Every container a record reads, in either form, is filled afresh by fill and put in place
// only once the whole read succeeded: a read that fails, cut short or damaged, leaves the
// member as it was.
template <typename M, typename Fill>
void replaceWhenRead(M& member, Fill&& fill) {
    M read(member.get_allocator());
    fill(read);
    member.swap(read);
}

// ---- One row ----

// The object may be of a class derived from the row's class.
template <typename O, typename C, typename M, typename S>
void archiveField(Q7Archive& archive, const O& object, const Field<C, M, S>& f) {
    const M& value = static_cast<const C&>(object).*f.member;
    if constexpr (Q7Archive::isScalar<S>) {
        archive.write<S>(f.key, static_cast<S>(value), f.name);
    } else if constexpr (IsScalarArray<S>::value) {
        archive.writeArray(f.key, value.data(), static_cast<uint32_t>(value.size()), f.name);
    } else {
        static_assert(std::is_base_of_v<Q7Object, M>, "a field is a scalar, a scalar array or an object");
        archive.writeObject(f.key, value, f.name);
    }
}

// Returns whether the item was there.
template <typename O, typename C, typename M, typename S>
bool unarchiveField(Q7Archive& archive, O& object, const Field<C, M, S>& f) {
    M& value = static_cast<C&>(object).*f.member;
    if constexpr (Q7Archive::isScalar<S>) {
        S stored{};
        if (!archive.read<S>(f.key, stored, f.name)) return false;
        value = static_cast<M>(stored);
        return true;
    } else if constexpr (IsScalarArray<S>::value) {
        return readArrayPrefix(archive, f.key, value.data(), static_cast<uint32_t>(value.size()), f.name);
    } else {
        return archive.readObject(f.key, value, f.name);
    }
}

template <typename O, typename C, typename M, typename S>
void writeField(Q7Stream& stream, const O& object, const Field<C, M, S>& f) {
    const M& value = static_cast<const C&>(object).*f.member;
    if constexpr (Q7Archive::isScalar<S>) {
        writeScalar<S>(stream, static_cast<S>(value));
    } else if constexpr (IsScalarArray<S>::value) {
        for (const auto& element : value) writeScalar(stream, element);
    } else {
        value.write(stream);
    }
}

template <typename O, typename C, typename M, typename S>
void readField(Q7Stream& stream, O& object, const Field<C, M, S>& f) {
    M& value = static_cast<C&>(object).*f.member;
    if constexpr (Q7Archive::isScalar<S>) {
        value = static_cast<M>(readScalar<S>(stream));
    } else if constexpr (IsScalarArray<S>::value) {
        for (auto& element : value) element = readScalar<typename M::value_type>(stream);
    } else {
        value.read(stream);
    }
}

// Floats compare by their bits, so a stored NaN still equals its copy. A member record with
// an equality slot of its own is compared by it, as its owner compares it.
template <typename T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) return std::memcmp(&a, &b, sizeof(T)) == 0;
    else if constexpr (requires { a.equals(b); }) return a.equals(b);
    else return a == b;
}

template <typename O, typename C, typename M, typename S>
bool equalField(const O& a, const O& b, const Field<C, M, S>& f) {
    const M& x = static_cast<const C&>(a).*f.member;
    const M& y = static_cast<const C&>(b).*f.member;
    if constexpr (IsScalarArray<M>::value) {
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    } else {
        return sameValue(x, y);
    }
}

// ---- A whole table ----

template <typename O, typename Table>
void archiveFields(Q7Archive& archive, const O& object, const Table& table) {
    std::apply([&](const auto&... f) { (archiveField(archive, object, f), ...); }, table);
}

template <typename O, typename Table>
void unarchiveFields(Q7Archive& archive, O& object, const Table& table) {
    std::apply([&](const auto&... f) { (unarchiveField(archive, object, f), ...); }, table);
}

template <typename O, typename Table>
void writeFields(Q7Stream& stream, const O& object, const Table& table) {
    std::apply([&](const auto&... f) { (writeField(stream, object, f), ...); }, table);
}

template <typename O, typename Table>
void readFields(Q7Stream& stream, O& object, const Table& table) {
    std::apply([&](const auto&... f) { (readField(stream, object, f), ...); }, table);
}

template <typename O, typename Table>
bool equalFields(const O& a, const O& b, const Table& table) {
    return std::apply([&](const auto&... f) { return (equalField(a, b, f) && ...); }, table);
}

// ---- Records whose forms are their table ----

// The table the stream form walks: streamFields where a record has one, else its fields.
template <typename Derived>
constexpr const auto& streamTableOf() {
    if constexpr (requires { Derived::streamFields; }) return Derived::streamFields;
    else return Derived::fields;
}

// Each level writes its base's fields first, then its own.
template <typename Derived, typename Base = Q7Object>
class RecordOf : public Base {
public:
    using Base::Base;

    void archive(Q7Archive& archive) const override {
        Base::archive(archive);
        archiveFields(archive, derived(), Derived::fields);
    }
    void unarchive(Q7Archive& archive) override {
        Base::unarchive(archive);
        unarchiveFields(archive, derived(), Derived::fields);
    }
    void write(Q7Stream& stream) const override {
        Base::write(stream);
        writeFields(stream, derived(), streamTableOf<Derived>());
    }
    void read(Q7Stream& stream) override {
        Base::read(stream);
        readFields(stream, derived(), streamTableOf<Derived>());
    }

    // The fields of every level.
    bool sameFields(const Derived& other) const {
        if constexpr (requires(const Base& base) { base.sameFields(base); })
            if (!Base::sameFields(other)) return false;
        return equalFields(derived(), other, Derived::fields);
    }
    friend bool operator==(const Derived& a, const Derived& b) { return a.sameFields(b); }

private:
    const Derived& derived() const { return static_cast<const Derived&>(*this); }
    Derived& derived() { return static_cast<Derived&>(*this); }
};

// ---- Part of a table, chosen by key ----

// For records whose items interleave with lists or conditional items: the rows whose key the
// predicate accepts, in table order.
template <typename O, typename Table, typename Keys>
void archiveFieldsWhere(Q7Archive& archive, const O& object, const Table& table, Keys keys) {
    std::apply([&](const auto&... f) { ((keys(f.key) ? archiveField(archive, object, f) : void()), ...); }, table);
}

template <typename O, typename Table, typename Keys>
void unarchiveFieldsWhere(Q7Archive& archive, O& object, const Table& table, Keys keys) {
    std::apply([&](const auto&... f) { ((keys(f.key) ? void(unarchiveField(archive, object, f)) : void()), ...); },
               table);
}

template <typename O, typename Table, typename Keys>
void writeFieldsWhere(Q7Stream& stream, const O& object, const Table& table, Keys keys) {
    std::apply([&](const auto&... f) { ((keys(f.key) ? writeField(stream, object, f) : void()), ...); }, table);
}

template <typename O, typename Table, typename Keys>
void readFieldsWhere(Q7Stream& stream, O& object, const Table& table, Keys keys) {
    std::apply([&](const auto&... f) { ((keys(f.key) ? readField(stream, object, f) : void()), ...); }, table);
}

}  // namespace Morv::record
