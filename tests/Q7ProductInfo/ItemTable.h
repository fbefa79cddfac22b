// The stored forms of a record, laid out from a table of its items without the record's own
// writer: each item gives its binary archive item, its XML element and its stream bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RecordTestSupport.h"

namespace Morv::testing {

struct StoredItem {
    enum Kind { Scalar, Array, String, Object, Objects, Strings };
    Kind kind;
    uint8_t key;
    std::string name;
    // The scalar's or the elements' type code.
    uint8_t type;
    std::vector<int64_t> values;
    std::string text;
    // The items of an object, and the elements of a list of objects.
    std::vector<StoredItem> members = {};
    std::vector<std::vector<StoredItem>> elements = {};
    // A list of objects stored even when it is empty.
    bool keptWhenEmpty = false;
};

inline StoredItem scalar(uint8_t key, const std::string& name, uint8_t type, int64_t value) {
    return {StoredItem::Scalar, key, name, type, {value}, {}};
}
// A float32 scalar, held as its bits so that its binary and stream forms are its own.
inline StoredItem real32(uint8_t key, const std::string& name, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return scalar(key, name, Q7Archive::Type::FLOAT32, bits);
}
inline StoredItem array(uint8_t key, const std::string& name, uint8_t type, std::vector<int64_t> values) {
    return {StoredItem::Array, key, name, type, std::move(values), {}};
}
inline StoredItem string(uint8_t key, const std::string& name, const std::string& utf8) {
    return {StoredItem::String, key, name, 0, {}, utf8};
}

inline StoredItem object(uint8_t key, const std::string& name, std::vector<StoredItem> members) {
    return {StoredItem::Object, key, name, 0, {}, {}, std::move(members)};
}
inline StoredItem objects(uint8_t key, const std::string& name, std::vector<std::vector<StoredItem>> elements,
                          bool keptWhenEmpty = false) {
    return {StoredItem::Objects, key, name, 0, {}, {}, {}, std::move(elements), keptWhenEmpty};
}

// A list of texts (up to 254): each text an element of the list.
inline StoredItem strings(uint8_t key, const std::string& name, const std::vector<std::string>& texts) {
    StoredItem item{StoredItem::Strings, key, name, 0, {}, {}};
    for (size_t i = 0; i < texts.size(); ++i) item.members.push_back(string(static_cast<uint8_t>(i + 2), name, texts[i]));
    return item;
}

inline uint32_t widthOfType(uint8_t type) { return Q7Archive::widthOf(type); }

inline Bytes valueBytes(uint8_t type, int64_t value) {
    Bytes bytes;
    const uint32_t width = widthOfType(type);
    for (uint32_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return bytes;
}

inline HandItem handItemOf(const StoredItem& item) {
    switch (item.kind) {
    case StoredItem::Scalar: return {item.key, item.type, valueBytes(item.type, item.values[0]), {}};
    case StoredItem::Array: {
        Bytes data;
        for (int64_t v : item.values) {
            const Bytes one = valueBytes(item.type, v);
            data.insert(data.end(), one.begin(), one.end());
        }
        return groupItem(item.key, {scalarItem<uint32_t>(1, static_cast<uint32_t>(item.values.size())),
                                    {2, Q7Archive::Type::BINARY, data, {}}});
    }
    case StoredItem::String: return stringItem(item.key, item.text);
    case StoredItem::Object: {
        std::vector<HandItem> members;
        for (const auto& m : item.members) members.push_back(handItemOf(m));
        return groupItem(item.key, std::move(members));
    }
    case StoredItem::Objects: {
        // The count, then the elements at keys 2 to n+1, or above 254 in sub-groups 2, 3, ...
        // of up to 255 elements at keys 1 to 255.
        const size_t n = item.elements.size();
        std::vector<HandItem> members{scalarItem<uint32_t>(1, static_cast<uint32_t>(n))};
        for (size_t i = 0; i < n; ++i) {
            const HandItem element = handItemOf(object(static_cast<uint8_t>(n <= 254 ? i + 2 : i % 255 + 1), "",
                                                       item.elements[i]));
            if (n <= 254) members.push_back(element);
            else if (i % 255 == 0) members.push_back(groupItem(static_cast<uint8_t>(2 + i / 255), {element}));
            else members.back().members.push_back(element);
        }
        return groupItem(item.key, std::move(members));
    }
    case StoredItem::Strings: {
        std::vector<HandItem> members{scalarItem<uint32_t>(1, static_cast<uint32_t>(item.members.size()))};
        for (const auto& m : item.members) members.push_back(handItemOf(m));
        return groupItem(item.key, std::move(members));
    }
    }
    return {};
}

inline Bytes handArchiveOf(const std::vector<StoredItem>& items) {
    std::vector<HandItem> hand;
    for (const auto& item : items) hand.push_back(handItemOf(item));
    return handArchive(hand);
}

inline const char* xmlTypeName(uint8_t type) {
    static const char* const names[] = {"object", "bool",   "int8",  "uint8",   "int16",   "uint16",
                                        "int32",  "uint32", "int64", "uint64",  "float32", "float64"};
    return type < 12 ? names[type] : "binary";
}

inline std::string xmlName(const std::string& name) { return name.empty() ? "node" : name; }

// Floats in fixed notation with six decimals.
inline std::string xmlValue(uint8_t type, int64_t value) {
    if (type != Q7Archive::Type::FLOAT32) return std::to_string(value);
    const uint32_t bits = static_cast<uint32_t>(value);
    float real = 0;
    std::memcpy(&real, &bits, sizeof real);
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(real));
    return text;
}

inline std::string xmlScalar(const std::string& name, uint8_t key, uint8_t type, int64_t value, int depth) {
    const std::string tag = xmlName(name);
    return "\n" + std::string(depth, '\t') + "<" + tag + " type=\"" + xmlTypeName(type) + "\" key=\"" +
           std::to_string(key) + "\">" + xmlValue(type, value) + "</" + tag + ">";
}

// The elements of the items at the given depth (1 for the document's top level).
inline std::string xmlOf(const std::vector<StoredItem>& items, int depth = 1) {
    std::string out;
    const std::string indent = "\n" + std::string(depth, '\t');
    for (const auto& item : items) {
        switch (item.kind) {
        case StoredItem::Scalar: out += xmlScalar(item.name, item.key, item.type, item.values[0], depth); break;
        case StoredItem::String:
            out += indent + "<" + xmlName(item.name) + " type=\"string\" key=\"" + std::to_string(item.key) + "\">" +
                   item.text + "</" + xmlName(item.name) + ">";
            break;
        case StoredItem::Array: {
            const std::string tag = item.name + "Array";
            out += indent + "<" + tag + " type=\"array\" key=\"" + std::to_string(item.key) + "\">";
            for (int64_t v : item.values) out += xmlScalar(item.name, item.key, item.type, v, depth + 1);
            out += (item.values.empty() ? "" : indent) + "</" + tag + ">";
            break;
        }
        case StoredItem::Object:
            out += indent + "<" + xmlName(item.name) + " type=\"object\" key=\"" + std::to_string(item.key) + "\">" +
                   xmlOf(item.members, depth + 1) + (item.members.empty() ? "" : indent) + "</" +
                   xmlName(item.name) + ">";
            break;
        case StoredItem::Objects: {
            // Lists of up to 254 elements.
            const std::string tag = item.name + "Array";
            out += indent + "<" + tag + " type=\"array\" key=\"" + std::to_string(item.key) + "\">";
            for (size_t i = 0; i < item.elements.size(); ++i)
                out += xmlOf({object(static_cast<uint8_t>(i + 2), item.name, item.elements[i])}, depth + 1);
            out += (item.elements.empty() ? "" : indent) + "</" + tag + ">";
            break;
        }
        case StoredItem::Strings: {
            const std::string tag = item.name + "Array";
            out += indent + "<" + tag + " type=\"array\" key=\"" + std::to_string(item.key) + "\">" +
                   xmlOf(item.members, depth + 1) + (item.members.empty() ? "" : indent) + "</" + tag + ">";
            break;
        }
        }
    }
    return out;
}

inline std::string xmlDocumentOf(const std::vector<StoredItem>& items) { return document(xmlOf(items)); }

// The stream bytes: scalars at their width, arrays as a uint32 count and the elements, strings
// as a uint16 byte count and the UTF-8 bytes. Items listed in skip are left out.
inline Bytes streamOf(const std::vector<StoredItem>& items, const std::vector<uint8_t>& skip = {}) {
    Bytes out;
    for (const auto& item : items) {
        if (std::find(skip.begin(), skip.end(), item.key) != skip.end()) continue;
        switch (item.kind) {
        case StoredItem::Scalar: {
            const Bytes b = valueBytes(item.type, item.values[0]);
            out.insert(out.end(), b.begin(), b.end());
            break;
        }
        case StoredItem::Array: {
            append32(out, static_cast<uint32_t>(item.values.size()));
            for (int64_t v : item.values) {
                const Bytes b = valueBytes(item.type, v);
                out.insert(out.end(), b.begin(), b.end());
            }
            break;
        }
        case StoredItem::Object: {
            const Bytes b = streamOf(item.members);
            out.insert(out.end(), b.begin(), b.end());
            break;
        }
        case StoredItem::Objects: {
            append32(out, static_cast<uint32_t>(item.elements.size()));
            for (const auto& element : item.elements) {
                const Bytes b = streamOf(element);
                out.insert(out.end(), b.begin(), b.end());
            }
            break;
        }
        case StoredItem::Strings: {
            append32(out, static_cast<uint32_t>(item.members.size()));
            const Bytes b = streamOf(item.members);
            out.insert(out.end(), b.begin(), b.end());
            break;
        }
        case StoredItem::String: {
            const uint16_t n = static_cast<uint16_t>(item.text.size());
            out.push_back(static_cast<uint8_t>(n));
            out.push_back(static_cast<uint8_t>(n >> 8));
            out.insert(out.end(), item.text.begin(), item.text.end());
            break;
        }
        }
    }
    return out;
}

// The items without the ones under the given keys.
inline std::vector<StoredItem> without(std::vector<StoredItem> items, const std::vector<uint8_t>& keys) {
    std::erase_if(items, [&](const StoredItem& i) { return std::find(keys.begin(), keys.end(), i.key) != keys.end(); });
    return items;
}

inline std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// Reads the record from a stream that holds exactly the bytes, so reading past them fails.
template <typename T>
void readExactStream(const Bytes& bytes, T& record) {
    Bytes copy = bytes;
    copy.reserve(copy.size() + 1);  // a buffer even when there are no bytes
    Q7MemoryStream stream;
    stream.initWithBuffer(copy.data(), static_cast<uint32_t>(copy.size()), static_cast<uint32_t>(copy.size()));
    record.read(stream);
}

// The record's three forms: its binary archive, its XML text and its stream bytes, each equal
// to what the items lay out, and each read back into a fresh record equal to the original.
template <typename T, typename Make, typename Equal>
void expectStoredForms(const T& record, const std::vector<StoredItem>& items, const Bytes& stream, Make make,
                       Equal equal) {
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { record.archive(a); })), hex(handArchiveOf(items))) << "binary archive";
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { record.archive(a); }), xmlDocumentOf(items)) << "XML text";
    EXPECT_EQ(hex(streamBytes(record)), hex(stream)) << "stream";
    {
        T back = make();
        readArchive(handArchiveOf(items), [&](Q7Archive& a) { back.unarchive(a); });
        EXPECT_TRUE(equal(back, record)) << "read from the binary archive";
    }
    {
        T back = make();
        readXml(xmlDocumentOf(items), [&](Q7Archive& a) { back.unarchive(a); });
        EXPECT_TRUE(equal(back, record)) << "read from the XML text";
    }
    {
        T back = make();
        Q7MemoryStream in;
        load(in, stream);
        back.read(in);
        EXPECT_EQ(in.position(), in.size()) << "the stream read to its end";
        EXPECT_TRUE(equal(back, record)) << "read from the stream";
    }
}

}  // namespace Morv::testing
