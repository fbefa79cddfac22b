// Stored forms built from item tables with the archive's own item primitives, never through
// the record under test, and records read from binary bytes and XML text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7TreedArchiveTestSupport.h"

namespace Morv::testing {

using Fill = std::function<void(Q7Archive&)>;

// An object item whose content the test writes item by item.
struct Items : Q7Object {
    explicit Items(Fill f) : fill(std::move(f)) {}
    void archive(Q7Archive& archive) const override { fill(archive); }
    Fill fill;
};

// A list in the list form: the count at key 1 and the elements at keys 2 on, each an object
// item with the list's name; an empty list is an empty array element in a tree archive and
// nothing in a binary one.
inline void list(Q7Archive& archive, uint8_t key, Q7Archive::Name name, const std::vector<Fill>& elements) {
    if (elements.empty()) {
        archive.writeEmptyArray(key, name);
        return;
    }
    // A list written again at the same key is rewritten in place, as the archive's lists are.
    archive.prepareListRewrite(key, static_cast<uint32_t>(elements.size()));
    if (!archive.findItem(key, Q7Archive::Type::PATH, 0)) archive.createArrayGroup(key);
    archive.pathInto(key);
    archive.writeObjectCount(1, static_cast<uint32_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i)
        archive.writeObject(static_cast<uint8_t>(i + 2), Items(elements[i]), name);
    archive.finishObjectGroups(key, name);
    archive.pathOut();
}

inline Bytes binaryOf(const Fill& fill) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    fill(archive);
    archive.close();
    return bytesOf(stream);
}

inline std::string xmlOf(const Fill& fill) {
    return writeXml([&](Q7XmlArchive& archive) { fill(archive); });
}

inline Bytes binaryOf(const Q7Object& record) {
    return binaryOf([&](Q7Archive& archive) { record.archive(archive); });
}

inline std::string xmlOf(const Q7Object& record) {
    return xmlOf([&](Q7Archive& archive) { record.archive(archive); });
}

inline void readBinary(const Bytes& bytes, Q7Object& record) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    record.unarchive(archive);
}

inline void readXml(const std::string& text, Q7Object& record) {
    XmlReader reader(text);
    record.unarchive(reader.archive);
}

// Reads the record from the binary form (false) or the XML form (true) of the items.
inline void readFrom(bool xml, const Fill& fill, Q7Object& record) {
    if (xml) readXml(xmlOf(fill), record);
    else readBinary(binaryOf(fill), record);
}

}  // namespace Morv::testing
