// The list layout of the keyed archive, for any element type that is a Q7Object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <set>
#include <type_traits>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"

namespace Morv {

namespace archive_lists {

// Elements are objects or pointers to objects.
template <typename T>
const Q7Object& objectOf(const T& element) {
    return element;
}
template <typename T>
const Q7Object& objectOf(T* const& element) {
    return *element;
}

constexpr uint32_t flatLimit = 254;
constexpr uint32_t twoLevelLimit = 254u * 255u;           // 64,770
constexpr uint32_t threeLevelLimit = 254u * 255u * 255u;  // 16,516,350

// The three layouts, by element count.
enum class Form { Flat, TwoLevel, ThreeLevel };
constexpr Form formOf(uint32_t count) {
    return count <= flatLimit ? Form::Flat : count <= twoLevelLimit ? Form::TwoLevel : Form::ThreeLevel;
}

// Sub-group keys are one byte: the one- and two-level forms cannot hold more than this.
inline void checkTwoLevelCount(uint64_t count, const char16_t* where) {
    if (count > twoLevelLimit)
        throw Q7RangeException(where, {0, static_cast<int32_t>(twoLevelLimit),
                                       static_cast<int32_t>(std::min<uint64_t>(count, INT32_MAX))});
}

// The UINT32 count item at key 1 of the group at key; 0 when it has none.
inline uint32_t countItemOf(Q7Archive& archive, uint8_t key) {
    archive.pathInto(key);
    uint8_t type = Q7Archive::Type::PATH;
    uint32_t count = 0;
    if (archive.itemInfo(1, &type) && type == Q7Archive::Type::UINT32) archive.read<uint32_t>(1, count);
    archive.pathOut();
    archive.refuseCountBeyondGroup(key, count);
    return count;
}

// A list whose count names an element it does not hold is damage (code 3).
[[noreturn]] void refuseMissingElement();

}  // namespace archive_lists

template <typename Visit>
bool Q7Archive::visitObjects(uint8_t key, uint32_t offset, uint32_t count, Name name, Visit visit) {
    const uint8_t k = resolveKey(key, name);
    if (k == 0) return false;
    if (!findItem(k, Type::PATH, 0)) return false;
    pathInto(k);
    uint32_t n = 0;
    readObjectCount(k, n, name);
    uint32_t m;
    const auto rangeError = [](int32_t minimum, int32_t maximum, int32_t value) {
        return Q7RangeException(u"Q7Archive::readObjects", {minimum, maximum, value});
    };
    if (count > 0) {
        if (offset >= n) throw rangeError(0, static_cast<int32_t>(n - 1), static_cast<int32_t>(offset));
        if (static_cast<uint64_t>(offset) + count > n)
            throw rangeError(1, static_cast<int32_t>(n - offset), static_cast<int32_t>(count));
        m = count;
    } else {
        if (offset > n) throw rangeError(0, static_cast<int32_t>(n - 1), static_cast<int32_t>(offset));
        m = n - offset;
    }
    if (n <= archive_lists::flatLimit) {
        for (uint32_t i = 0; i < m; ++i) visit(static_cast<uint8_t>(offset + i + 2), i);
    } else {
        prepareObjectGroups(k);
        uint32_t entered = 0;
        for (uint32_t e = offset; e < offset + m; ++e) {
            const uint32_t group = 2 + e / 255;
            if (group != entered) {
                if (entered != 0) pathOut();
                pathInto(static_cast<uint8_t>(group));
                entered = group;
            }
            visit(static_cast<uint8_t>(e % 255 + 1), e - offset);
        }
        if (entered != 0) pathOut();
        releaseObjectGroups(k);
    }
    pathOut();
    return true;
}

template <typename T>
bool Q7Archive::readObjects(uint8_t key, T* elements, uint32_t offset, uint32_t count, Name name) {
    return visitObjects(key, offset, count, name,
                        [&](uint8_t elementKey, uint32_t i) { readObject(elementKey, elements[i], name); });
}

template <typename T>
void Q7Archive::readVector(uint8_t key, std::vector<T>& vector) {
    readList(key, vector, {});
}

template <typename T>
void Q7Archive::readList(uint8_t key, std::vector<T>& vector, Name name) {
    uint32_t n = 0;
    if (itemInfo(key)) {
        n = readArrayCount(key, name);
        // A tree archive read from text knows the count of a three-level list only from its
        // count item: the list group is a plain group, whose count field the text does not keep.
        if (n == 0 && isTreeArchive()) n = archive_lists::countItemOf(*this, key);
    }
    // The count only says how many elements to look for: the list grows by the elements
    // found, so a count the list does not hold allocates nothing ahead of its bytes. Each
    // element starts as a copy of the vector's element in its place, where there is one.
    std::vector<T> fresh;
    const size_t kept = std::is_copy_constructible_v<T> ? vector.size() : 0;
    uint32_t read = 0;
    const auto readNext = [&](uint8_t elementKey) {
        if constexpr (std::is_copy_constructible_v<T>) {
            if (read < kept) fresh.push_back(vector[read]);
            else fresh.emplace_back();
        } else {
            fresh.emplace_back();
        }
        if (!readObject(elementKey, fresh.back(), name)) archive_lists::refuseMissingElement();
        ++read;
    };
    try {
        if (n == 0) {
        } else if (n <= archive_lists::twoLevelLimit) {
            visitObjects(key, 0, 0, name, [&](uint8_t elementKey, uint32_t) { readNext(elementKey); });
        } else {
            pathInto(key);
            for (uint32_t first = 2; first <= 255 && read < n; ++first) {
                pathInto(static_cast<uint8_t>(first));
                for (uint32_t second = 1; second <= 255 && read < n; ++second) {
                    pathInto(static_cast<uint8_t>(second));
                    for (uint32_t element = 1; element <= 255 && read < n; ++element)
                        readNext(static_cast<uint8_t>(element));
                    pathOut();
                }
                pathOut();
            }
            pathOut();
        }
    } catch (const std::bad_alloc&) {
        // Memory that runs out on a stored list is the archive's failure to its reader.
        throw Q7BadAllocException(u"Q7Archive::readVector",
                                  static_cast<uint32_t>(std::min<uint64_t>(uint64_t{n} * sizeof(T), UINT32_MAX)));
    }
    vector.swap(fresh);
}

template <typename Iterator>
void Q7Archive::writeObjects(uint8_t key, Iterator first, Iterator last, uint32_t n) {
    if (n <= archive_lists::twoLevelLimit) {
        writeObjectRange(key, first, last, {});
        return;
    }
    prepareListRewrite(key, n);
    addGroup(key);
    pathInto(key);
    // The count as an item of its own: a tree archive's text form keeps items but not the
    // count field that the list hook sets, and the tree in memory wants the field as well.
    write<uint32_t>(1, n);
    if (isTreeArchive()) writeObjectCount(1, n);
    Iterator it = first;
    uint32_t written = 0;
    const uint32_t total = n < archive_lists::threeLevelLimit ? n : archive_lists::threeLevelLimit;
    for (uint32_t level1 = 2; level1 <= 255 && written < total; ++level1) {
        addGroup(static_cast<uint8_t>(level1));
        pathInto(static_cast<uint8_t>(level1));
        for (uint32_t level2 = 1; level2 <= 255 && written < total; ++level2) {
            addGroup(static_cast<uint8_t>(level2));
            pathInto(static_cast<uint8_t>(level2));
            for (uint32_t element = 1; element <= 255 && written < total && it != last; ++element, ++it, ++written)
                writeObject(static_cast<uint8_t>(element), archive_lists::objectOf(*it), {});
            pathOut();
        }
        pathOut();
    }
    pathOut();
}

template <typename T>
void Q7Archive::writeObjects(uint8_t key, const T* first, uint32_t count, Name name) {
    archive_lists::checkTwoLevelCount(count, u"Q7Archive::writeObjects");
    prepareListRewrite(key, count);
    if (!findItem(key, Type::PATH, 0)) createArrayGroup(key);
    pathInto(key);
    writeObjectCount(1, count);
    if (count <= archive_lists::flatLimit) {
        for (uint32_t i = 0; i < count; ++i) writeObject(static_cast<uint8_t>(i + 2), first[i], name);
    } else {
        for (uint32_t start = 0, group = 2; start < count; start += 255, ++group) {
            createSubGroup(static_cast<uint8_t>(group));
            pathInto(static_cast<uint8_t>(group));
            for (uint32_t i = start; i < count && i < start + 255; ++i)
                writeObject(static_cast<uint8_t>(i - start + 1), first[i], name);
            pathOut();
        }
    }
    finishObjectGroups(key, name);
    pathOut();
}

template <typename Iterator>
void Q7Archive::writeObjectRange(uint8_t key, Iterator first, Iterator last, Name name) {
    const uint64_t counted = static_cast<uint64_t>(std::distance(first, last));
    archive_lists::checkTwoLevelCount(counted, u"Q7Archive::writeObjectRange");
    const uint32_t n = static_cast<uint32_t>(counted);
    prepareListRewrite(key, n);
    if (!findItem(key, Type::PATH, 0)) createArrayGroup(key);
    pathInto(key);
    writeObjectCount(1, n);
    Iterator it = first;
    if (n <= archive_lists::flatLimit) {
        for (uint32_t i = 0; it != last; ++i, ++it)
            writeObject(static_cast<uint8_t>(i + 2), archive_lists::objectOf(*it), name);
    } else {
        for (uint32_t group = 2; it != last; ++group) {
            createSubGroup(static_cast<uint8_t>(group));
            pathInto(static_cast<uint8_t>(group));
            for (uint32_t element = 1; element <= 255 && it != last; ++element, ++it)
                writeObject(static_cast<uint8_t>(element), archive_lists::objectOf(*it), name);
            pathOut();
        }
    }
    finishObjectGroups(key, name);
    pathOut();
}

template <typename T, typename Compare>
void Q7Archive::writeObjects(uint8_t key, const std::set<T, Compare>& set) {
    if (set.empty()) return;
    writeObjects(key, set.begin(), set.end(), static_cast<uint32_t>(set.size()));
}

template <typename T, typename Compare>
void Q7Archive::readObjects(uint8_t key, std::set<T, Compare>& set) {
    std::vector<T> elements;
    readVector(key, elements);
    std::set<T, Compare> result;
    for (T& element : elements) result.insert(std::move(element));
    set.swap(result);
}

}  // namespace Morv
