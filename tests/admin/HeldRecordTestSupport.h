// Archives laid out by hand for the settings records that keep objects per kind: the list
// form of elements, GUID records, and VariableType values holding a record at item 1.
#pragma once

#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "StreamTestSupport.h"
#include "Q7Foundation/Q7Guid.h"
#include "Q7Foundation/Q7VariableType.h"

namespace Morv::testing {

// The list form of up to 254 elements: the count at key 1, the element groups at 2 to n+1.
inline HandItem listOf(uint8_t key, const std::vector<std::vector<HandItem>>& elements) {
    std::vector<HandItem> members{scalarItem<uint32_t>(1, static_cast<uint32_t>(elements.size()))};
    for (size_t i = 0; i < elements.size(); ++i) members.push_back(groupItem(static_cast<uint8_t>(i + 2), elements[i]));
    return groupItem(key, std::move(members));
}

inline std::vector<HandItem> stringMembers(const std::string& utf8) {
    return stringItem(0, utf8).members;
}

// A GUID record with its kind: level at 1, the GUID's group at 2, the value flag at 128.
inline std::vector<HandItem> guidMembers(uint32_t level, const GUID& guid) {
    const std::vector<uint8_t> data4(guid.Data4, guid.Data4 + 8);
    return {scalarItem<uint32_t>(1, level),
            groupItem(2, {scalarItem<uint32_t>(1, guid.Data1), scalarItem<uint16_t>(2, guid.Data2),
                          scalarItem<uint16_t>(3, guid.Data3), arrayItem<uint8_t>(4, data4),
                          scalarItem<uint32_t>(254, GUIDWrapper::hashOf(guid))}),
            scalarItem<bool>(128, true)};
}

inline GUID guidOf(uint32_t seed) {
    GUID g{};
    g.Data1 = 0x10203040u + seed;
    g.Data2 = static_cast<uint16_t>(0x5060 + seed);
    g.Data3 = 0x7080;
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(seed * 16 + i);
    return g;
}

// The bytes of a value holding a record whose items are these.
inline Bytes heldBytes(const std::vector<HandItem>& items) {
    return handArchive({groupItem(1, items)});
}

inline VariableType heldValue(const std::vector<HandItem>& items) {
    const Bytes bytes = heldBytes(items);
    VariableType value;
    readArchive(handArchive({arrayItem<uint8_t>(1, bytes)}), [&](Q7Archive& a) { value.unarchive(a); });
    return value;
}

inline Bytes bytesOf(const VariableType& value) {
    return Bytes(value.bytes(), value.bytes() + value.size());
}

// A value as an element of the list form: its bytes as a UINT8 array at key 1.
inline std::vector<HandItem> valueMembers(const Bytes& bytes) {
    if (bytes.empty()) return {};
    return {arrayItem<uint8_t>(1, bytes)};
}

inline void appendValue(Bytes& stream, const Bytes& bytes) {
    append<uint32_t>(stream, static_cast<uint32_t>(bytes.size()));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
}

// The tree archive's text of items without names, one "node" line each, from rows of type
// name, key and value text.
struct XmlRow {
    std::string type;
    int key;
    std::string value;
};

inline std::string unnamedXml(const std::vector<XmlRow>& rows) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<root version=\"1\">\n";
    for (const XmlRow& row : rows)
        text += "\t<node type=\"" + row.type + "\" key=\"" + std::to_string(row.key) + "\">" + row.value + "</node>\n";
    return text + "</root>\n";
}

}  // namespace Morv::testing
