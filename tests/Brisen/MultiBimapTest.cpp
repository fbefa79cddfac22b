/*
 * Checks that a many-to-many relation keeps its two indexes, forward from the first value and
 * backward from the second, in step through single inserts, range inserts and failed ones. Small
 * helpers read one key's partners from either side. For the failure test, an allocator driven by a
 * shared countdown replaces the one in the sets, so that an insert can be broken off at a chosen
 * allocation.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "Brisen/MultiBimap.h"

using namespace Morv;

namespace {

typedef MultiBimap<int32_t, int32_t> Relation;

// Looks up with find, so asking for an unknown key gives an empty set and adds no entry to the
// relation.
std::set<int32_t> forwardOf(const Relation& relation, int32_t a) {
    const auto found = relation.forward().find(a);
    return found == relation.forward().end() ? std::set<int32_t>() : found->second;
}

std::set<int32_t> backwardOf(const Relation& relation, int32_t b) {
    const auto found = relation.backward().find(b);
    return found == relation.backward().end() ? std::set<int32_t>() : found->second;
}

// Fails the allocation that the countdown reaches zero on.
int allocationsBeforeFailure = -1;

// The countdown is shared by every instantiation: -1 never fails, 0 throws at once, and 1 lets one
// allocation pass before the next throws. It stays at 0 after a throw, so a test must set it back
// to -1 before it inserts normally again.
template <typename T>
struct FailingAllocator {
    typedef T value_type;
    FailingAllocator() = default;
    // A set rebinds its allocator from the element type to its internal node type, which needs
    // this conversion.
    template <typename U>
    FailingAllocator(const FailingAllocator<U>&) {}
    T* allocate(size_t n) {
        if (allocationsBeforeFailure == 0) throw std::bad_alloc();
        if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
    // The allocator holds no state of its own, so memory taken through one copy may be returned
    // through another.
    bool operator==(const FailingAllocator&) const { return true; }
};

template <typename T>
using FailingSet = std::set<T, std::less<T>, FailingAllocator<T>>;

}  // namespace

TEST(MultiBimap, APairInsertedTwiceIsHeldOnce) {
    Relation relation;
    relation.insert(10, 3100);
    relation.insert(10, 3100);
    EXPECT_EQ(relation.count(), 1);
    EXPECT_EQ(forwardOf(relation, 10), (std::set<int32_t>{3100}));
    EXPECT_EQ(backwardOf(relation, 3100), (std::set<int32_t>{10}));
}

TEST(MultiBimap, ManyToManyFromBothSides) {
    Relation relation;
    relation.insert(10, 3100);
    relation.insert(12, 3100);
    EXPECT_EQ(relation.count(), 2);
    EXPECT_EQ(forwardOf(relation, 10), (std::set<int32_t>{3100}));
    EXPECT_EQ(forwardOf(relation, 12), (std::set<int32_t>{3100}));
    EXPECT_EQ(backwardOf(relation, 3100), (std::set<int32_t>{10, 12}));

    relation.insert(10, 3101);
    EXPECT_EQ(relation.count(), 3);
    EXPECT_EQ(forwardOf(relation, 10), (std::set<int32_t>{3100, 3101}));
    EXPECT_EQ(backwardOf(relation, 3101), (std::set<int32_t>{10}));
    // Three pairs, but two keys on each side: 10 and 12 forward, 3100 and 3101 backward.
    EXPECT_EQ(relation.forward().size(), 2u);
    EXPECT_EQ(relation.backward().size(), 2u);
    // Keys order by signed value.
    relation.insert(-5, 3100);
    EXPECT_EQ(relation.forward().begin()->first, -5);
}

TEST(MultiBimap, RangesInsertInOrderAndAnEmptyRangeDoesNothing) {
    Relation relation;
    const std::vector<std::pair<int32_t, int32_t>> none;
    relation.insert(none.begin(), none.end());
    EXPECT_EQ(relation.count(), 0);
    EXPECT_TRUE(relation.forward().empty());
    EXPECT_TRUE(relation.backward().empty());

    // The third pair repeats the first, so four entries leave three pairs.
    const std::pair<int32_t, int32_t> pairs[] = {{1, 7}, {2, 7}, {1, 7}, {1, 8}};
    relation.insert(std::begin(pairs), std::end(pairs));
    EXPECT_EQ(relation.count(), 3);
    EXPECT_EQ(backwardOf(relation, 7), (std::set<int32_t>{1, 2}));
    EXPECT_EQ(forwardOf(relation, 1), (std::set<int32_t>{7, 8}));
}

TEST(MultiBimap, DeletesThroughItsBase) {
    struct Derived : Relation {};
    Relation* relation = new Derived;
    relation->insert(1, 2);
    // Deleting through the base pointer is defined only if the base's destructor is virtual.
    delete relation;
}

// A failed allocation leaves the pairs inserted before it, no half pair and no empty set.
TEST(MultiBimap, AFailedInsertLeavesTheRelationAsItWas) {
    MultiBimap<int32_t, int32_t, std::map, std::map, FailingSet, FailingSet> relation;
    relation.insert(1, 2);
    // At failAt 1 the forward side already holds 3 with 4 when the backward side throws, so the
    // insert has to take that entry back.
    for (int failAt = 0; failAt < 2; ++failAt) {
        // failAt 0: the forward set's node for b; 1: the backward set's node for a.
        allocationsBeforeFailure = failAt;
        EXPECT_THROW(relation.insert(3, 4), std::bad_alloc) << failAt;
        allocationsBeforeFailure = -1;
        EXPECT_EQ(relation.count(), 1) << failAt;
        ASSERT_EQ(relation.forward().size(), 1u) << failAt;
        EXPECT_EQ(relation.forward().begin()->first, 1);
        ASSERT_EQ(relation.backward().size(), 1u) << failAt;
        EXPECT_EQ(relation.backward().begin()->first, 2);
    }
    // Key 1 already exists here: undoing the failed insert must keep its set with the partner 2,
    // not drop the whole entry.
    allocationsBeforeFailure = 0;
    EXPECT_THROW(relation.insert(1, 4), std::bad_alloc);
    allocationsBeforeFailure = -1;
    EXPECT_EQ(relation.forward().begin()->second.size(), 1u);
    // The pair that failed twice now goes in, which shows that the failures left the relation
    // usable.
    relation.insert(3, 4);
    EXPECT_EQ(relation.count(), 2);
}
