/*
 * Checks how a key and value container turns a map into its archive, XML and stream forms and
 * back. A map goes in through assignFrom, which fills the keys in first and, for object values,
 * pointers in valueRefs; reading fills first and second, and assignTo rebuilds a map from those
 * two. The helpers lay out the expected bytes by hand, so the writer is compared with an
 * independent layout and the reader is fed from it. The later tests cover duplicate and missing
 * entries, cloning, the largest two-level list and counts larger than the data.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "StreamTestSupport.h"
#include "admin/PairVector.h"

using namespace Morv;
using namespace Morv::testing;
using namespace Morv::gr1::mpl::container_ar;

namespace {

VariableType valueOf(const std::u16string& text) {
    return VariableType(Q7String(text));
}

// The keys are odd numbers, 1, 3 and 5 for a count of 3, so they differ from the positions and a
// mix-up of the two shows.
std::map<uint32_t, VariableType> objectMap(uint32_t count) {
    std::map<uint32_t, VariableType> map;
    for (uint32_t i = 0; i < count; ++i) map[i * 2 + 1] = valueOf(u"value " + Q7String(std::to_string(i)).str());
    return map;
}

// An empty value is a group without members, not a group holding an array of length zero.
// Otherwise the bytes sit in an array at key 1 of the group.
HandItem valueItem(uint8_t key, const VariableType& value) {
    if (value.size() == 0) return groupItem(key, {});
    return groupItem(key, {arrayItem<uint8_t>(1, std::vector<uint8_t>(value.bytes(), value.bytes() + value.size()))});
}

// The list form: the count at key 1, then the elements at 2 to n+1, or above 254 in
// sub-groups of 255 from key 2 on.
HandItem listItem(uint8_t key, const std::vector<const VariableType*>& values) {
    std::vector<HandItem> members{scalarItem<uint32_t>(1, static_cast<uint32_t>(values.size()))};
    if (values.size() <= 254) {
        for (size_t i = 0; i < values.size(); ++i) members.push_back(valueItem(static_cast<uint8_t>(i + 2), *values[i]));
    } else {
        // With 300 values, group 2 takes indexes 0 to 254 at keys 1 to 255, and group 3 takes the
        // other 45 at keys 1 to 45. Element keys start at 1 here because a sub-group carries no
        // count of its own. The group key must fit in a byte, which limits this helper to 254
        // groups, or 64,770 values.
        for (size_t start = 0, group = 2; start < values.size(); start += 255, ++group) {
            std::vector<HandItem> elements;
            for (size_t i = start; i < values.size() && i < start + 255; ++i)
                elements.push_back(valueItem(static_cast<uint8_t>(i - start + 1), *values[i]));
            members.push_back(groupItem(static_cast<uint8_t>(group), std::move(elements)));
        }
    }
    return groupItem(key, std::move(members));
}

// The count is 32 bits whatever K is, while each key is appended as a K. Plain number values have
// the same layout, so this also builds the value half for NumberPairs.
template <typename K>
Bytes keyStream(const std::vector<K>& keys) {
    Bytes bytes;
    append<uint32_t>(bytes, static_cast<uint32_t>(keys.size()));
    for (K key : keys) append(bytes, key);
    return bytes;
}

// Each value is preceded by its own byte length, so an empty one is just a zero length. Pointers
// let callers pass the map's objects without copying them.
void appendValues(Bytes& bytes, const std::vector<const VariableType*>& values) {
    append<uint32_t>(bytes, static_cast<uint32_t>(values.size()));
    for (const VariableType* value : values) {
        append<uint32_t>(bytes, value->size());
        bytes.insert(bytes.end(), value->bytes(), value->bytes() + value->size());
    }
}

// The archive and stream forms are read from the hand-made bytes, while the XML comes from writing
// the container itself. With throughXml false the binary result stands in for the XML one and is
// simply checked twice.
template <typename PV>
void expectReadsBackFromEachForm(const PV& in, const Bytes& archived, const Bytes& streamed,
                                 const std::map<typename decltype(PV::first)::value_type,
                                                typename decltype(PV::second)::value_type>& map,
                                 bool throughXml = true) {
    PV fromBinary, fromXml, fromStream;
    readArchive(archived, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    if (throughXml) roundTripXml(in, fromXml);
    else fromXml = fromBinary;
    readStream(streamed, fromStream);
    for (const PV* back : {&fromBinary, &fromXml, &fromStream}) {
        // The parameter is a reference to const, so both are stripped to get a map that assignTo
        // can fill.
        std::remove_const_t<std::remove_reference_t<decltype(map)>> rebuilt;
        back->assignTo(rebuilt);
        EXPECT_TRUE(rebuilt == map);
        // A key read twice would collapse in the rebuilt map; the number of keys read reveals it.
        EXPECT_EQ(back->first.size(), map.size());
    }
}

TEST(PairVector, EmptyContainersWriteNothingAndReadBackEmpty) {
    NumberPairs numbers;
    ObjectPairs objects;
    SmallKeyObjectPairs small;
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { numbers.archive(a); }), handArchive({}));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { objects.archive(a); }), handArchive({}));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { small.archive(a); }), handArchive({}));
    // Eight zero bytes are two 32-bit counts of zero, one for the keys and one for the values.
    EXPECT_EQ(streamBytes(numbers), Bytes(8, 0));
    EXPECT_EQ(streamBytes(objects), Bytes(8, 0));
    // Absent items empty what a container held, and an empty key list empties the map.
    numbers.first = {1, 2};
    numbers.second = {3, 4};
    objects.first = {1};
    objects.second = {valueOf(u"x")};
    readArchive(handArchive({}), [&](Q7Archive& a) {
        numbers.unarchive(a);
        objects.unarchive(a);
    });
    EXPECT_TRUE(numbers.first.empty() && numbers.second.empty());
    EXPECT_TRUE(objects.first.empty() && objects.second.empty());
    // The entry present beforehand shows that assignTo replaces the map's contents and does not
    // merge into them.
    std::map<uint32_t, uint32_t> map{{5, 6}};
    numbers.assignTo(map);
    EXPECT_TRUE(map.empty());
}

TEST(PairVector, NumbersByNumberByteForByte) {
    const std::map<uint32_t, uint32_t> map{{1, 10}, {3, 30}, {0xFFFFFFFF, 7}};
    NumberPairs pairs;
    pairs.assignFrom(map);
    // Numbers are not held by reference, so nothing here depends on the map staying alive.
    EXPECT_TRUE(pairs.valueRefs.empty());
    const Bytes archived = handArchive({arrayItem<uint32_t>(1, {1, 3, 0xFFFFFFFF}), arrayItem<uint32_t>(2, {10, 30, 7})});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { pairs.archive(a); }), archived);
    Bytes streamed = keyStream<uint32_t>({1, 3, 0xFFFFFFFF});
    const Bytes values = keyStream<uint32_t>({10, 30, 7});
    streamed.insert(streamed.end(), values.begin(), values.end());
    EXPECT_EQ(streamBytes(pairs), streamed);
    expectReadsBackFromEachForm(pairs, archived, streamed, map);
}

TEST(PairVector, ThreeHundredObjectsGoInSubGroupsOf255And45AndReadBackInKeyOrder) {
    const std::map<uint32_t, VariableType> map = objectMap(300);
    ObjectPairs pairs;
    // The map must outlive every write of pairs, because valueRefs holds the addresses of its
    // elements.
    pairs.assignFrom(map);
    // Written from the map's own objects, not copies.
    ASSERT_EQ(pairs.valueRefs.size(), 300u);
    EXPECT_TRUE(pairs.second.empty());
    EXPECT_EQ(pairs.valueRefs.front(), &map.begin()->second);
    std::vector<uint32_t> keys;
    std::vector<const VariableType*> values;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
        values.push_back(&entry.second);
    }
    const Bytes archived = handArchive({arrayItem<uint32_t>(1, keys), listItem(2, values)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { pairs.archive(a); }), archived);
    Bytes streamed = keyStream(keys);
    appendValues(streamed, values);
    EXPECT_EQ(streamBytes(pairs), streamed);
    // The tree archive's text form is slow for hundreds of elements; the small maps cover it.
    expectReadsBackFromEachForm(pairs, archived, streamed, map, false);

    // Values held by the container itself take the same form.
    ObjectPairs owned;
    // No assignFrom here, so valueRefs stays empty and the writer has to take the values from
    // second.
    owned.first = keys;
    for (const VariableType* value : values) owned.second.push_back(*value);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { owned.archive(a); }), archived);
    EXPECT_EQ(streamBytes(owned), streamed);
}

TEST(PairVector, ObjectsBySmallNumberUseByteKeys) {
    // The keys include both ends of the byte range, and the empty value in the middle checks that
    // a zero-length element keeps its place in the list.
    const std::map<uint8_t, VariableType> map{{0, valueOf(u"zero")}, {2, VariableType()}, {255, valueOf(u"top")}};
    SmallKeyObjectPairs pairs;
    pairs.assignFrom(map);
    const std::vector<const VariableType*> values{&map.at(0), &map.at(2), &map.at(255)};
    const Bytes archived = handArchive({arrayItem<uint8_t>(1, {0, 2, 255}), listItem(2, values)});
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { pairs.archive(a); }), archived);
    Bytes streamed = keyStream<uint8_t>({0, 2, 255});
    appendValues(streamed, values);
    EXPECT_EQ(streamBytes(pairs), streamed);
    expectReadsBackFromEachForm(pairs, archived, streamed, map);
}

TEST(PairVector, ALaterDuplicateWinsAndKeysWithoutAValueAreDropped) {
    const VariableType a = valueOf(u"a"), b = valueOf(u"b"), c = valueOf(u"c");
    ObjectPairs objects;
    // Key 3 comes first with a and again with c, so c remains; key 1 gets b. The entry for 9 put
    // in the map below must disappear.
    readArchive(handArchive({arrayItem<uint32_t>(1, {3, 1, 3}), listItem(2, {&a, &b, &c})}),
                [&](Q7Archive& x) { objects.unarchive(x); });
    std::map<uint32_t, VariableType> map{{9, a}};
    objects.assignTo(map);
    EXPECT_TRUE(map == (std::map<uint32_t, VariableType>{{1, b}, {3, c}}));
    NumberPairs numbers;
    // Values pair with keys by position: 4 gets 40, 5 gets 50, and 6 and 7 have none.
    readArchive(handArchive({arrayItem<uint32_t>(1, {4, 5, 6, 7}), arrayItem<uint32_t>(2, {40, 50})}),
                [&](Q7Archive& x) { numbers.unarchive(x); });
    std::map<uint32_t, uint32_t> numberMap;
    numbers.assignTo(numberMap);
    EXPECT_TRUE(numberMap == (std::map<uint32_t, uint32_t>{{4, 40}, {5, 50}}));
    // Keys without values at all leave an empty map.
    readArchive(handArchive({arrayItem<uint32_t>(1, {4, 5})}), [&](Q7Archive& x) { numbers.unarchive(x); });
    // The container still held 40 and 50 from the read before, so an empty map also proves that an
    // absent value item clears them.
    numbers.assignTo(numberMap);
    EXPECT_TRUE(numberMap.empty());
}

TEST(PairVector, ACloneCopiesTheReferencesNotTheirObjects) {
    const std::map<uint32_t, VariableType> map = objectMap(3);
    ObjectPairs pairs;
    pairs.assignFrom(map);
    // Filling second as well as valueRefs makes the clone account for both.
    pairs.second.push_back(valueOf(u"own"));
    std::unique_ptr<Q7Object> copy(pairs.clone());
    auto* cloned = dynamic_cast<ObjectPairs*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    // This compares addresses, so the clone depends on the same map staying alive as the original
    // does.
    EXPECT_EQ(cloned->valueRefs, pairs.valueRefs);
    EXPECT_EQ(cloned->first, pairs.first);
    EXPECT_TRUE(cloned->second == pairs.second);
}

TEST(PairVector, FromElement64771TheListTakesAThirdLevel) {
    // 254 sub-groups of 255 hold 64,770 elements, the most that two levels can take.
    for (uint32_t count : {64770u, 64771u}) {
        SCOPED_TRACE(count);
        ObjectPairs pairs;
        pairs.second.resize(count);
        // Only the last element has content, so finding it in the right place shows that none was
        // lost or shifted.
        pairs.second.back() = valueOf(u"last");
        pairs.first.resize(count);
        for (uint32_t i = 0; i < count; ++i) pairs.first[i] = i;
        // Room for the whole archive from the start: growing step by step is slow here.
        Q7MemoryStream stream;
        initGrowable(stream, 8u << 20);
        Q7Archive writer;
        writer.open(stream, true);
        pairs.archive(writer);
        readArchive(bytesOf(stream), [&](Q7Archive& a) {
            // The last element: item 255 of sub-group 255 in two levels; in three, element
            // 64,771 is item 1 of group 255 under the first-level group 2.
            const std::vector<uint8_t> path =
                count == 64771u ? std::vector<uint8_t>{2, 2, 255, 1} : std::vector<uint8_t>{2, 255, 255};
            // The leading 2 is the list's own key in the container. For 64,771 elements,
            // second-level groups 1 to 254 hold the first 64,770, which leaves the last one alone
            // in group 255.
            for (uint8_t key : path) a.pathInto(key);
            uint8_t type = 0xFF;
            EXPECT_TRUE(a.itemInfo(1, &type));
            // The value's bytes are an array, and an array is itself stored as a group, hence a
            // path and not a scalar.
            EXPECT_EQ(type, Q7Archive::Type::PATH);
            // Each step in needs one step out, since unarchive looks up its items from the current
            // position.
            for (size_t i = 0; i < path.size(); ++i) a.pathOut();
            ObjectPairs back;
            // Stale elements must be replaced; if the reader appended to them, the size would be
            // count + 3.
            back.second.resize(3);
            back.unarchive(a);
            ASSERT_EQ(back.second.size(), count);
            EXPECT_TRUE(back.second.back() == valueOf(u"last"));
            EXPECT_EQ(back.first.back(), count - 1);
        });
    }
}

TEST(PairVector, CountsBeyondTheDataAreRefusedWithoutAllocating) {
    // Stream: a key count far beyond the data, then a value count beyond it.
    Bytes keys;
    // At four bytes a key this count needs 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so a
    // size check done that way would let it through.
    append<uint32_t>(keys, 0x40000000);
    NumberPairs numbers;
    EXPECT_THROW(readStream(keys, numbers), Q7Exception);
    // An empty key list is valid, so the reader gets past it to the value count. It is the same
    // four zero bytes for any key width, which lets the small-key container read them too.
    Bytes values = keyStream<uint32_t>({});
    append<uint32_t>(values, 0x7FFFFFFF);
    ObjectPairs objects;
    EXPECT_THROW(readStream(values, objects), Q7Exception);
    SmallKeyObjectPairs small;
    EXPECT_THROW(readStream(values, small), Q7Exception);
    // Archive: a list count far beyond the data.
    const Bytes list = handArchive({groupItem(2, {scalarItem<uint32_t>(1, 0x7FFFFFFF)})});
    EXPECT_THROW(readArchive(list, [&](Q7Archive& a) { objects.unarchive(a); }), Q7Exception);
    const Bytes array = handArchive({groupItem(1, {scalarItem<uint32_t>(1, 0x7FFFFFFF)})});
    EXPECT_THROW(readArchive(array, [&](Q7Archive& a) { numbers.unarchive(a); }), Q7Exception);
}

}  // namespace
