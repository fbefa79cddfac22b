// Helpers for the configuration record tests: stored forms laid out item by item, and the
// check that a record writes exactly those forms and reads them back from both archive kinds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "Q7Setup/ConfigurationCategory.h"
#include "SetupTestSupport.h"

namespace Morv::testing {

inline ConfigurationCategory::SubCategoryList subCategories(std::initializer_list<uint8_t> ids) {
    ConfigurationCategory::SubCategoryList list;
    for (uint8_t id : ids) list.push_back(std::make_shared<ConfigurationCategory::Category>(id));
    return list;
}

// A list of texts in the list form; empty, an empty array element in a tree and nothing in a binary archive.
inline void strings(Q7Archive& archive, uint8_t key, Q7Archive::Name name, std::vector<Q7String> texts) {
    if (texts.empty()) {
        archive.writeEmptyArray(key, name);
        return;
    }
    archive.createArrayGroup(key);
    archive.pathInto(key);
    archive.writeObjectCount(1, static_cast<uint32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) archive.writeObject(static_cast<uint8_t>(i + 2), texts[i], name);
    archive.finishObjectGroups(key, name);
    archive.pathOut();
}

// An array of numbers; empty, an empty array element in a tree and nothing in a binary archive.
template <typename T>
void numbers(Q7Archive& archive, uint8_t key, Q7Archive::Name name, std::vector<T> values) {
    if (values.empty()) archive.writeEmptyArray(key, name);
    else archive.writeArray<T>(key, values.data(), static_cast<uint32_t>(values.size()), name);
}

inline void object(Q7Archive& archive, uint8_t key, Q7Archive::Name name, const Fill& fill) {
    archive.writeObject(key, Items(fill), name);
}

// The record writes the expected items in both archive kinds, and a fresh record (from make)
// read from either form writes them again.
template <typename Record, typename Make>
void expectStoredForms(const Record& record, const Fill& expected, Make make) {
    const Bytes binary = binaryOf(expected);
    const std::string xml = xmlOf(expected);
    EXPECT_EQ(binaryOf(record), binary);
    EXPECT_EQ(xmlOf(record), xml);
    for (bool fromXml : {false, true}) {
        SCOPED_TRACE(fromXml ? "read from XML" : "read from binary");
        auto read = make();
        readFrom(fromXml, expected, *read);
        EXPECT_EQ(binaryOf(*read), binary);
        EXPECT_EQ(xmlOf(*read), xml);
    }
}

// Damaged copies of a record's binary form (cut short at about `cuts` places, `changes` copies
// with bytes changed at random) read into fresh records: every failure is an exception of the
// library's family, and what was read can be written again in both forms. Large records take
// fewer copies, so that the suite stays quick.
template <typename Make>
void expectDamageSurvived(const Bytes& bytes, Make make, size_t cuts = 120, int changes = 300) {
    const auto readDamaged = [&](const Bytes& damaged) {
        auto record = make();
        try {
            readBinary(damaged, *record);
        } catch (const Q7Exception&) {
        }
        binaryOf(*record);
        xmlOf(*record);
    };
    const size_t step = bytes.size() / cuts + 1;
    for (size_t n = 0; n < bytes.size(); n += step) readDamaged(Bytes(bytes.begin(), bytes.begin() + n));
    std::mt19937 random(20261214);
    for (int i = 0; i < changes; ++i) {
        Bytes damaged = bytes;
        for (int changes = 1 + i % 3; changes > 0; --changes)
            damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        readDamaged(damaged);
    }
}

// The items of a colour: red, green, blue and alpha at keys 30 to 33.
inline Fill colorItems(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    return [=](Q7Archive& a) {
        a.write<uint8_t>(30, red, u"Red");
        a.write<uint8_t>(31, green, u"Green");
        a.write<uint8_t>(32, blue, u"Blue");
        a.write<uint8_t>(33, alpha, u"Alpha");
    };
}

// The object form of one string: an element of a list of strings.
inline Fill text(const char16_t* value) {
    return [value](Q7Archive& a) { Q7String(value).archive(a); };
}

// A string item at key.
inline void writeText(Q7Archive& a, uint8_t key, const char16_t* value, const char16_t* name) {
    a.writeObject(key, Q7String(value), name);
}

// The record's binary bytes and XML text are exactly those of the laid-out items.
inline void expectForms(const Q7Object& record, const Fill& expected) {
    EXPECT_EQ(binaryOf(record), binaryOf(expected));
    EXPECT_EQ(xmlOf(record), xmlOf(expected));
}

// Reading fails with an exception of the archive's family, never anything worse; returns its
// code.
inline int32_t archiveFailureCode(const std::function<void()>& read) {
    try {
        read();
    } catch (const Q7Exception& e) {
        return e.code();
    }
    ADD_FAILURE() << "no exception";
    return -1;
}

}  // namespace Morv::testing
