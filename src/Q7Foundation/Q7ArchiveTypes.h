// The archives' item types in one place: each stored type code with its width, the spelling of
// the text dump and the word of the XML form, and the one mapping from a scalar code to its C++
// type. The binary archive, the tree, the XML reader and writer, the dump and the invocation
// text all read their type facts from here.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "Q7Foundation/Q7String.h"

namespace Morv::archive_types {

// Item type codes as they are stored.
struct Type {
    enum Code : uint8_t {
        PATH = 0,
        BOOL = 1,
        INT8 = 2,
        UINT8 = 3,
        INT16 = 4,
        UINT16 = 5,
        INT32 = 6,
        UINT32 = 7,
        INT64 = 8,
        UINT64 = 9,
        FLOAT32 = 10,
        FLOAT64 = 11,
        BINARY = 12,
    };
};

struct TypeRow {
    uint8_t code;
    uint8_t width;          // bytes of one stored element; 0 for a group or binary data
    const char16_t* dumpName;
    std::string_view word;  // the "type" attribute of the XML form
    const char16_t* title;  // the conversions' name of the type, as in toInt8
};

inline constexpr TypeRow typeRows[] = {
    {Type::PATH, 0, u"PATH", "object", u"Object"},
    {Type::BOOL, 1, u"BOOL", "bool", u"Bool"},
    {Type::INT8, 1, u"INT8", "int8", u"Int8"},
    {Type::UINT8, 1, u"UINT8", "uint8", u"Uint8"},
    {Type::INT16, 2, u"INT16", "int16", u"Int16"},
    {Type::UINT16, 2, u"UINT16", "uint16", u"Uint16"},
    {Type::INT32, 4, u"INT32", "int32", u"Int32"},
    {Type::UINT32, 4, u"UINT32", "uint32", u"Uint32"},
    {Type::INT64, 8, u"INT64", "int64", u"Int64"},
    {Type::UINT64, 8, u"UINT64", "uint64", u"Uint64"},
    {Type::FLOAT32, 4, u"FLOAT32", "float32", u"Float32"},
    {Type::FLOAT64, 8, u"FLOAT64", "float64", u"Float64"},
    {Type::BINARY, 0, u"BINARY", "binary", u"Binary"},
};

inline constexpr uint32_t typeCount = static_cast<uint32_t>(std::size(typeRows));

// The row of a stored code; null for a code no archive writes.
constexpr const TypeRow* typeRow(uint8_t code) {
    return code < typeCount ? &typeRows[code] : nullptr;
}

// A scalar type: its C++ type and the text conversion that reads it from the XML form (a bool's
// text is a 32-bit number, true when not 0).
template <typename T, auto FromText>
struct Scalar {
    using type = T;
    static T fromText(const Q7String& text) {
        if constexpr (std::is_same_v<T, bool>) return (text.*FromText)() != 0;
        else return (text.*FromText)();
    }
};

// Calls scalar(Scalar<T, ...>{}) for a scalar code, or other() for a group, binary data or an
// unknown code, and gives back what the call gives.
template <typename OnScalar, typename OnOther>
constexpr decltype(auto) visitScalar(uint8_t code, OnScalar&& scalar, OnOther&& other) {
    switch (code) {
    case Type::BOOL: return scalar(Scalar<bool, &Q7String::toInt32>{});
    case Type::INT8: return scalar(Scalar<int8_t, &Q7String::toInt8>{});
    case Type::UINT8: return scalar(Scalar<uint8_t, &Q7String::toUint8>{});
    case Type::INT16: return scalar(Scalar<int16_t, &Q7String::toInt16>{});
    case Type::UINT16: return scalar(Scalar<uint16_t, &Q7String::toUint16>{});
    case Type::INT32: return scalar(Scalar<int32_t, &Q7String::toInt32>{});
    case Type::UINT32: return scalar(Scalar<uint32_t, &Q7String::toUint32>{});
    case Type::INT64: return scalar(Scalar<int64_t, &Q7String::toInt64>{});
    case Type::UINT64: return scalar(Scalar<uint64_t, &Q7String::toUint64>{});
    case Type::FLOAT32: return scalar(Scalar<float, &Q7String::toFloat32>{});
    case Type::FLOAT64: return scalar(Scalar<double, &Q7String::toFloat64>{});
    default: return other();
    }
}

// A number's text as printf writes it: integers in full, floating values with floatConversion
// ("%f", "%g").
template <typename T>
Q7String numberText(T value, const char16_t* floatConversion) {
    static_assert(!std::is_same_v<T, bool>);
    if constexpr (std::is_floating_point_v<T>) return withFormat(floatConversion, static_cast<double>(value));
    else if constexpr (sizeof(T) == 8 && std::is_signed_v<T>) return withFormat(u"%lld", static_cast<long long>(value));
    else if constexpr (sizeof(T) == 8) return withFormat(u"%llu", static_cast<unsigned long long>(value));
    else if constexpr (std::is_signed_v<T>) return withFormat(u"%d", static_cast<int32_t>(value));
    else return withFormat(u"%u", static_cast<uint32_t>(value));
}

// The code of a scalar C++ type; PATH for any other type.
template <typename T>
constexpr uint8_t codeOf() {
    for (uint32_t code = 0; code < typeCount; ++code) {
        const bool same = visitScalar(
            static_cast<uint8_t>(code), [](auto scalar) { return std::is_same_v<typename decltype(scalar)::type, T>; },
            [] { return false; });
        if (same) return static_cast<uint8_t>(code);
    }
    return Type::PATH;
}

// The table and the mapping agree: rows in code order, each scalar as wide as its C++ type.
inline constexpr bool tableAgrees = [] {
    for (uint32_t code = 0; code < typeCount; ++code) {
        const TypeRow& row = typeRows[code];
        if (row.code != code) return false;
        const uint32_t width = visitScalar(
            static_cast<uint8_t>(code), [](auto scalar) { return uint32_t{sizeof(typename decltype(scalar)::type)}; },
            [] { return uint32_t{0}; });
        if (width != row.width) return false;
    }
    return true;
}();
static_assert(tableAgrees, "archive type rows and scalar mapping disagree");

}  // namespace Morv::archive_types
