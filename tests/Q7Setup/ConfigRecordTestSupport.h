// Helpers for the tests of the category records: bound sub-category lists, string items,
// and the check that a record's two stored forms are the ones the test lays out.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "Q7Setup/ConfigurationCategory.h"
#include "SetupTestSupport.h"

namespace Morv::testing {

inline ConfigurationCategory::SubCategoryList subCategoryList(std::initializer_list<uint8_t> ids) {
    ConfigurationCategory::SubCategoryList list;
    for (uint8_t id : ids) list.push_back(std::make_shared<ConfigurationCategory::Category>(id));
    return list;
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
