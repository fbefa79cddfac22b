// The compatibility types a camera's encoder performance is stamped with: every code from 0 to
// 255 against the list of handled types and their sets, the named single-type operations, and
// how the keyed records and the default record follow each other.
#include <gtest/gtest.h>

#include "Q7ProductInfo/Q7EncodingCompatibility.h"

namespace Morv {
namespace {

using Caps = Q7ProductInfoCaps::EncodingPerformanceCaps;
using Codes = std::set<uint8_t>;

// The ranges add up to 51 types. Codes 46, 62 and 67 are single gaps between them, so joining
// neighbouring ranges would accept codes that have no row.
bool handled(int t) {
    const auto in = [t](int lo, int hi) { return t >= lo && t <= hi; };
    return in(1, 4) || in(11, 14) || t == 21 || in(31, 45) || in(47, 61) || in(63, 66) || in(68, 75);
}

// The sets of type t as the catalogue's camera families know them.
std::pair<Codes, Codes> setsOf(int t) {
    // For a code that handled() rejects this still returns {code} twice, so callers have to check
    // handled() first.
    const auto code = static_cast<uint8_t>(t);
    // Types 1 to 4 and 11 to 14 form two ordered groups of four. Type t is compatible from the
    // group's first type up to t, and to t up to the group's last. For t = 12 the base is 11,
    // which gives from {11, 12} and to {12, 13, 14}.
    if ((t >= 1 && t <= 4) || (t >= 11 && t <= 14)) {
        const int base = t <= 4 ? 1 : 11;
        Codes from, to;
        for (int c = base; c <= t; ++c) from.insert(static_cast<uint8_t>(c));
        for (int c = t; c <= base + 3; ++c) to.insert(static_cast<uint8_t>(c));
        return {from, to};
    }
    // Type 35 also accepts 32, but the link is one-way: the sets of 32 hold 32 alone.
    if (t == 35) return {{35, 32}, {35}};
    return {{code}, {code}};
}

TEST(EncodingCompatibilityTest, EveryCodeAppliesItsRowOrNothing) {
    size_t handledCount = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int t = 0; t <= 255; ++t) {
        SCOPED_TRACE(t);
        Caps caps;
        // None of 200, 9 and 250 is a handled type, so the preset values cannot be mistaken for
        // something the call wrote.
        caps.compatibleType = 200;
        caps.compatibleFrom = {9};
        caps.compatibleTo = {250};
        const bool applied = q7ApplyCompatibleType(caps, static_cast<uint8_t>(t));
        ASSERT_EQ(applied, handled(t));
        ASSERT_EQ(q7FindCompatibleType(static_cast<uint8_t>(t)) != nullptr, handled(t));
        // A code without a row must leave the record exactly as it was, not clear it.
        if (!handled(t)) {
            EXPECT_EQ(caps.compatibleType, 200);
            EXPECT_EQ(caps.compatibleFrom, Codes{9});
            EXPECT_EQ(caps.compatibleTo, Codes{250});
            continue;
        }
        ++handledCount;
        auto [from, to] = setsOf(t);
        // The sets are merged and the type is replaced, so the preset 9 and 250 have to survive
        // next to the new codes while 200 disappears.
        from.insert(9);
        to.insert(250);
        EXPECT_EQ(caps.compatibleType, t);
        EXPECT_EQ(caps.compatibleFrom, from);
        EXPECT_EQ(caps.compatibleTo, to);
        // A second time changes nothing.
        const Caps once = caps;
        q7ApplyCompatibleType(caps, static_cast<uint8_t>(t));
        EXPECT_TRUE(caps == once);
    }
    // Each handled code was found once, so equal sizes mean that the table has no duplicate row
    // and none outside these ranges.
    EXPECT_EQ(handledCount, q7CompatibleTypes().size());
}

TEST(EncodingCompatibilityTest, NamedOperationsApplyTheirType) {
    using H = Q7EncodingPerformanceHolder;
    // The list pairs a type number with the operation named after it, which catches an operation
    // that applies a neighbour's type. It covers 39 of the 51 handled types; 41, 43 and 51, for
    // example, are not in it.
    const std::vector<std::pair<int, void (H::*)(int32_t)>> ops{
        {1, &H::applyCompatibleType1},   {2, &H::applyCompatibleType2},   {3, &H::applyCompatibleType3},
        {4, &H::applyCompatibleType4},   {11, &H::applyCompatibleType11}, {12, &H::applyCompatibleType12},
        {13, &H::applyCompatibleType13}, {14, &H::applyCompatibleType14}, {21, &H::applyCompatibleType21},
        {31, &H::applyCompatibleType31}, {32, &H::applyCompatibleType32}, {33, &H::applyCompatibleType33},
        {34, &H::applyCompatibleType34}, {35, &H::applyCompatibleType35}, {36, &H::applyCompatibleType36},
        {37, &H::applyCompatibleType37}, {38, &H::applyCompatibleType38}, {39, &H::applyCompatibleType39},
        {40, &H::applyCompatibleType40}, {42, &H::applyCompatibleType42}, {47, &H::applyCompatibleType47},
        {48, &H::applyCompatibleType48}, {49, &H::applyCompatibleType49}, {50, &H::applyCompatibleType50},
        {52, &H::applyCompatibleType52}, {54, &H::applyCompatibleType54}, {55, &H::applyCompatibleType55},
        {56, &H::applyCompatibleType56}, {57, &H::applyCompatibleType57}, {58, &H::applyCompatibleType58},
        {59, &H::applyCompatibleType59}, {61, &H::applyCompatibleType61}, {63, &H::applyCompatibleType63},
        {64, &H::applyCompatibleType64}, {68, &H::applyCompatibleType68}, {72, &H::applyCompatibleType72},
        {73, &H::applyCompatibleType73}, {74, &H::applyCompatibleType74}, {75, &H::applyCompatibleType75},
    };
    ASSERT_EQ(ops.size(), 39u);
    for (const auto& [type, op] : ops) {
        SCOPED_TRACE(type);
        H camera;
        // The entry has to exist beforehand, because these operations stamp a keyed record but do
        // not create one.
        camera.encodingPerformanceCapsMap[3] = Caps();
        (camera.*op)(3);
        const auto [from, to] = setsOf(type);
        // One call stamps both the default record and the record under the given key. Both start
        // with empty sets, so they must equal the type's sets exactly.
        for (const Caps* c : {&camera.encodingPerformanceCaps, &camera.encodingPerformanceCapsMap[3]}) {
            EXPECT_EQ(c->compatibleType, type);
            EXPECT_EQ(c->compatibleFrom, from);
            EXPECT_EQ(c->compatibleTo, to);
        }
    }
}

// The optional from set preloads compatibleFrom, so a test can tell merging from replacing.
Caps capsWith(uint8_t encoding, Codes from = {}) {
    Caps c;
    c.encoding = encoding;
    c.ips = 30;
    c.compatibleFrom = std::move(from);
    return c;
}

TEST(EncodingCompatibilityTest, KeyedRecordsAndTheDefaultRecord) {
    {
        Q7EncodingPerformanceHolder camera;
        // Type 0 is not handled, so the record is stored without a stamp. Key 0 also copies it
        // into the default record.
        camera.setEncodingPerformanceCaps(0, capsWith(5), 0);
        EXPECT_TRUE(camera.encodingPerformanceCapsMap.at(0) == capsWith(5));
        EXPECT_TRUE(camera.encodingPerformanceCaps == capsWith(5));
    }
    {
        Q7EncodingPerformanceHolder camera;
        // Type 46 lies in the gap between 45 and 47. With neither a valid type nor key 0, the
        // default record stays untouched.
        camera.setEncodingPerformanceCaps(2, capsWith(5), 46);
        EXPECT_TRUE(camera.encodingPerformanceCapsMap.at(2) == capsWith(5));
        EXPECT_TRUE(camera.encodingPerformanceCaps == Caps());
    }
    {
        Q7EncodingPerformanceHolder camera;
        // Under key 1 the preset 7 merges with {11, 12}. The default record receives only the
        // stamp of type 12, neither the 7 nor the encoding 5.
        camera.setEncodingPerformanceCaps(1, capsWith(5, {7}), 12);
        const Caps& one = camera.encodingPerformanceCapsMap.at(1);
        EXPECT_EQ(one.compatibleType, 12);
        EXPECT_EQ(one.compatibleFrom, (Codes{7, 11, 12}));
        EXPECT_EQ(one.compatibleTo, (Codes{12, 13, 14}));
        EXPECT_EQ(one.encoding, 5);
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleType, 12);
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleFrom, (Codes{11, 12}));
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleTo, (Codes{12, 13, 14}));
        // This has to be a copy: the reference still points at the live map element and would
        // follow any change made by the next call.
        const Caps entryOne = one;

        camera.setEncodingPerformanceCaps(0, capsWith(6), 1);
        EXPECT_TRUE(camera.encodingPerformanceCapsMap.at(1) == entryOne);
        // Had the new record been merged into the default, the codes 11 to 14 from type 12 would
        // still be in its sets.
        Caps expected = capsWith(6);
        expected.compatibleType = 1;
        expected.compatibleFrom = {1};
        expected.compatibleTo = {1, 2, 3, 4};
        EXPECT_TRUE(camera.encodingPerformanceCapsMap.at(0) == expected);
        // The key-0 record replaces the default, dropping what key 1 added to it.
        EXPECT_TRUE(camera.encodingPerformanceCaps == expected);
    }
    {
        Q7EncodingPerformanceHolder camera;
        // Key 9 has no record, so the operation stamps the default alone and adds nothing to the
        // map.
        camera.applyCompatibleType12(9);
        EXPECT_FALSE(camera.encodingPerformanceCapsMap.contains(9));
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleType, 12);
        // A second stamp adds to the first: {11, 12} and {32, 35} join in the from set, while
        // compatibleType keeps just the last type, 35.
        camera.applyCompatibleType35(9);
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleFrom, (Codes{11, 12, 32, 35}));
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleTo, (Codes{12, 13, 14, 35}));
        EXPECT_EQ(camera.encodingPerformanceCaps.compatibleType, 35);
    }
}

}  // namespace
}  // namespace Morv
