// Helpers for the capability-record tests: stream bytes of item tables whose records stream a
// map or a one-byte count, the stored forms of a record checked against its items, and the
// description of a record's field table (key, name, type, fresh value, value after an empty
// group) for comparison with the table its record is defined by.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ItemTable.h"
#include "Q7Foundation/Q7RecordMoreRules.h"

namespace Morv::testing {

template <typename T>
bool sameCaps(const T& a, const T& b) {
    return record::equalFields(a, b, T::fields);
}

inline StoredItem boolItem(uint8_t key, const char* name, bool value) {
    return scalar(key, name, Q7Archive::Type::BOOL, value);
}
inline StoredItem byteItem(uint8_t key, const char* name, int64_t value) {
    return scalar(key, name, Q7Archive::Type::UINT8, value);
}

// Empty arrays are in the stream (as a count of 0) but not in the archive.
inline std::vector<StoredItem> withoutEmptyArrays(std::vector<StoredItem> items) {
    std::erase_if(items, [](const StoredItem& i) {
        return (i.kind == StoredItem::Array && i.values.empty()) ||
               (i.kind == StoredItem::Objects && i.elements.empty() && !i.keptWhenEmpty);
    });
    for (auto& i : items)
        if (i.kind == StoredItem::Object) i.members = withoutEmptyArrays(i.members);
    return items;
}

// How the stream differs from the plain item layout: the arrays whose count is one byte, and
// maps (key array, value array) streamed as one count, the keys, then the values.
struct StreamShape {
    std::vector<uint8_t> byteCounts;
    std::vector<std::pair<uint8_t, uint8_t>> maps;
};

inline Bytes capsStreamOf(const std::vector<StoredItem>& items, const StreamShape& shape = {}) {
    Bytes out;
    const auto has = [](const std::vector<uint8_t>& keys, uint8_t key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (const auto& item : items) {
        bool mapValues = false;
        for (const auto& m : shape.maps) mapValues = mapValues || m.second == item.key;
        if (item.kind == StoredItem::Array && (has(shape.byteCounts, item.key) || mapValues)) {
            if (!mapValues) out.push_back(static_cast<uint8_t>(item.values.size()));
            for (int64_t v : item.values) {
                const Bytes b = valueBytes(item.type, v);
                out.insert(out.end(), b.begin(), b.end());
            }
            continue;
        }
        const Bytes b = item.kind == StoredItem::Object ? capsStreamOf(item.members, shape) : streamOf({item});
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The three forms of the record equal the items' layouts; each read back into a fresh record
// gives expected (the record itself unless a read rule changes it).
template <typename T>
void expectCapsForms(const T& record, const std::vector<StoredItem>& items, const StreamShape& shape = {},
                     const T* expected = nullptr) {
    const T& want = expected ? *expected : record;
    expectStoredForms(record, withoutEmptyArrays(items), capsStreamOf(items, shape), [] { return T(); },
                      [&](const T& back, const T&) { return sameCaps(back, want); });
}

// ---- Field tables described ----

struct FieldRow {
    std::string record;
    int key;
    std::string name;
    std::string type;
    std::string fresh;
    std::string afterEmpty;
    bool operator==(const FieldRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FieldRow& r) {
    return out << r.record << " " << r.key << " \"" << r.name << "\" " << r.type << " fresh " << r.fresh
               << " after an empty group " << r.afterEmpty;
}

template <typename S>
std::string typeName() {
    return xmlTypeName(Q7Archive::typeOf<S>());
}

template <typename T>
std::string textOf(const T& value);

template <typename O, typename C, typename M, typename S>
std::string memberText(const O& o, const record::Row<C, M, S>& r) {
    return textOf(static_cast<const C&>(o).*r.member);
}
template <typename O, typename C, typename M>
std::string memberText(const O& o, const record::ObjectListRow<C, M>& r) {
    return textOf(static_cast<const C&>(o).*r.member);
}
template <typename O, typename C, typename M, typename SK, typename SV>
std::string memberText(const O& o, const record::MapRow<C, M, SK, SV>& r) {
    return textOf(static_cast<const C&>(o).*r.member);
}
template <typename O, typename R>
    requires requires(R r) { r.row; }
std::string memberText(const O& o, const R& r) {
    return memberText(o, r.row);
}

template <typename Table, typename O>
std::string fieldsText(const O& object, const Table& table) {
    std::string out = "(";
    bool first = true;
    std::apply([&](const auto&... r) { ((out += (first ? "" : ","), first = false, out += memberText(object, r)), ...); },
               table);
    return out + ")";
}

template <typename T>
std::string textOf(const T& value) {
    if constexpr (requires { T::fields; }) {
        return fieldsText(value, T::fields);
    } else if constexpr (requires { value.begin()->first; }) {
        std::string out = "{";
        for (const auto& [k, v] : value) out += (out.size() > 1 ? "," : "") + textOf(k) + ":" + textOf(v);
        return out + "}";
    } else if constexpr (requires { value.begin(); }) {
        std::string out = "{";
        for (const auto& v : value) out += (out.size() > 1 ? "," : "") + textOf(v);
        return out + "}";
    } else {
        return std::to_string(static_cast<int64_t>(value));
    }
}

template <typename C, typename M, typename S>
std::string rowType(const record::Row<C, M, S>&) {
    if constexpr (record::ListTraits<M>::value) return typeName<S>() + "[]";
    else if constexpr (Q7Archive::isScalar<S>) return typeName<S>();
    else return "object";
}
template <typename C, typename M>
std::string rowType(const record::ObjectListRow<C, M>&) {
    return "object[]";
}
template <typename C, typename M, typename SK, typename SV>
std::string rowType(const record::MapRow<C, M, SK, SV>&) {
    return typeName<SK>() + "[]:" + typeName<SV>() + "[]";
}
template <typename R>
    requires requires(R r) { r.row; }
std::string rowType(const R& r) {
    return rowType(r.row);
}

template <typename R>
std::string rowName(const R& r) {
    if constexpr (requires { r.row; }) return rowName(r.row);
    else return Q7String(r.name).toStdString();
}

// One row per field of T's table; make builds a fresh record.
template <typename T, typename Make>
std::vector<FieldRow> describeFields(const std::string& recordName, Make make) {
    const T fresh = make();
    T empty = make();
    readArchive(handArchiveOf({}), [&](Q7Archive& a) { empty.unarchive(a); });
    std::vector<FieldRow> rows;
    std::apply(
        [&](const auto&... r) {
            (rows.push_back({recordName, r.key, rowName(r), rowType(r), memberText(fresh, r), memberText(empty, r)}),
             ...);
        },
        T::fields);
    return rows;
}

template <typename T>
std::vector<FieldRow> describeFields(const std::string& recordName) {
    return describeFields<T>(recordName, [] { return T(); });
}

}  // namespace Morv::testing
