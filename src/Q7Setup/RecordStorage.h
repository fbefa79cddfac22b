// How every configuration record stores itself: lists with the empty-list rule, lists read
// in place or into fresh elements, the selective walk over the record's bound sub-category
// list, and value-initialised creation. Records use these and never spell the rules again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Setup/BaseConfig.h"

namespace Morv::setup {

namespace detail {

template <typename T>
const Q7Object* objectPointer(const T& element) {
    return &element;
}
template <typename T>
const Q7Object* objectPointer(const std::shared_ptr<T>& element) {
    return element.get();
}

// A new shared element that reads itself, so that a list of pointers reads through the list
// reader like a list of values.
template <typename T>
struct FreshElement : Q7Object {
    std::shared_ptr<T> element = std::make_shared<T>();
    void unarchive(Q7Archive& archive) override { element->unarchive(archive); }
};

}  // namespace detail

// A list in the list form; an empty one becomes an empty array element in a tree archive
// and nothing in a binary one. Elements are objects or shared pointers to objects.
template <typename List>
void archiveList(Q7Archive& archive, uint8_t key, const List& list, Q7Archive::Name name) {
    if (list.empty()) {
        archive.writeEmptyArray(key, name);
        return;
    }
    std::vector<const Q7Object*> elements;
    elements.reserve(list.size());
    for (const auto& element : list) elements.push_back(detail::objectPointer(element));
    archive.writeObjectRange(key, elements.begin(), elements.end(), name);
}

// A list written only when it holds elements, in either archive kind.
template <typename List>
void archiveListIfAny(Q7Archive& archive, uint8_t key, const List& list, Q7Archive::Name name) {
    if (!list.empty()) archiveList(archive, key, list, name);
}

// A list held by value: absent, it is left as it was; present, it takes the stored count
// (surplus elements destroyed, new ones default-constructed as they are read) and every
// element reads itself in place. Returns whether the list was there.
template <typename T>
bool unarchiveList(Q7Archive& archive, uint8_t key, std::vector<T>& list, Q7Archive::Name name) {
    if (!archive.itemInfo(key)) return false;
    archive.readList(key, list, name);
    return true;
}

// A list of shared elements: absent, it is left as it was; present, it is replaced by new
// default elements, each read from its stored one. Nodes shared with other lists therefore
// keep their content.
template <typename T>
bool unarchiveFreshList(Q7Archive& archive, uint8_t key, std::vector<std::shared_ptr<T>>& list,
                        Q7Archive::Name name) {
    if (!archive.itemInfo(key)) return false;
    std::vector<detail::FreshElement<T>> read;
    archive.readList(key, read, name);
    list.clear();
    list.reserve(read.size());
    for (auto& element : read) list.push_back(std::move(element.element));
    return true;
}

// One sub-record of a selective record: its sub-category id, which is also its key, its
// item name and where the record holds it.
template <typename Record>
struct SubRecord {
    uint8_t id;
    const char16_t* name;
    Q7Object& (*of)(Record&);
};

// A selective record stores only the sub-records its bound list names, in list order; ids it
// does not know are skipped, and without a bound list nothing is written.
template <typename Record>
void archiveSelective(Q7Archive& archive, const Record& record, std::span<const SubRecord<Record>> rows) {
    const BaseConfig& base = record;
    if (!base.subCategories) return;
    for (const auto& entry : *base.subCategories) {
        for (const SubRecord<Record>& row : rows) {
            if (row.id != entry->type) continue;
            archive.writeObject(row.id, row.of(const_cast<Record&>(record)), row.name);
            break;
        }
    }
}

// The same walk for reading: each named sub-record reads its item, when present.
template <typename Record>
void unarchiveSelective(Q7Archive& archive, Record& record, std::span<const SubRecord<Record>> rows) {
    const BaseConfig& base = record;
    if (!base.subCategories) return;
    for (const auto& entry : *base.subCategories) {
        for (const SubRecord<Record>& row : rows) {
            if (row.id != entry->type) continue;
            archive.readObject(row.id, row.of(record), row.name);
            break;
        }
    }
}

// A top-level record as the set creates it. Value-initialisation zero-fills the whole object
// before the constructor runs when the record's default constructor is not user-provided
// (defaulted, with member initialisers for its defaults), so a member that nothing sets
// starts at 0, false or empty.
template <typename T, typename... Args>
std::unique_ptr<T> createRecord(Args&&... args) {
    return std::unique_ptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Morv::setup
