/*
 * Tests the tree archive through Q7XmlArchive. Writes build elements below the root, and reads
 * take them back from the same tree, so most tests need neither a close nor any parsing. They look
 * at the elements directly as well as through the archive, which shows how scalars, text, binary
 * data, arrays and object lists are laid out. Keys are resolved in the group the archive currently
 * stands in, so tests move that path and return it to the root where needed. The lifetime tests at
 * the end settle when a tree is saved to its stream and when it is dropped.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "Q7TreedArchiveTestSupport.h"
#include "Q7Foundation/Q7Exception.h"

namespace Morv {
namespace {

using namespace testing;
using Element = Q7TreedArchiveElement;
using Type = Q7Archive::Type;

// A tree archive open for writing into its own stream.
class TreeArchive : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream has to be set up before the archive opens on it.
        initGrowable(stream);
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
    }

    const Element& root() const { return archive.root(); }
    // at() throws on a missing child, so a failed write shows up as a test failure and not as a
    // read past the end.
    const Element& child(size_t i) const { return *root().children().at(i); }

    // Must stay declared before the archive. Members are destroyed in reverse order, and the
    // archive's destructor still saves into this stream.
    Q7MemoryStream stream;
    Q7XmlArchive archive;
};

TEST_F(TreeArchive, ScalarRewriteKeepsOneElementAndAnotherTypeIsRefused) {
    archive.write(1, int32_t{5}, u"First");
    // The same key and type reuse the element: value and name are both replaced, and no second
    // child appears.
    archive.write(1, int32_t{6}, u"Second");
    ASSERT_EQ(root().children().size(), 1u);
    EXPECT_EQ(child(0).toInt32(), 6);
    EXPECT_EQ(child(0).name(), Q7String(u"Second"));

    // The type is compared before anything is stored, so the refused write leaves the 6 and its
    // type in place.
    expectFailure([&] { archive.write(1, uint32_t{7}, u"Third"); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    EXPECT_EQ(child(0).toInt32(), 6);
    EXPECT_EQ(child(0).type(), Type::INT32);
}

TEST_F(TreeArchive, ScalarsOfEveryTypeReadBackExactly) {
    // Each key equals the type number of its value, which lets the loop below use the key as the
    // expected type.
    archive.write(1, true);
    archive.write(2, int8_t{-128});
    archive.write(3, uint8_t{255});
    archive.write(4, int16_t{-32768});
    archive.write(5, uint16_t{65535});
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type and the braces would reject it.
    archive.write(6, int32_t{-2147483647 - 1});
    archive.write(7, uint32_t{4294967295u});
    archive.write(8, int64_t{INT64_MIN});
    archive.write(9, uint64_t{UINT64_MAX});
    // 1.5 and -2.25 have exact binary forms, so the comparisons below can use plain equality.
    archive.write(10, 1.5f);
    archive.write(11, -2.25);
    // Byte widths in key order, found at key - 1: key 8 is an int64 and looks at index 7, which
    // holds 8.
    const uint32_t widths[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    for (uint8_t key = 1; key <= 11; ++key) {
        uint8_t type = 0;
        uint32_t size = 0;
        ASSERT_TRUE(archive.itemInfo(key, &type, &size));
        EXPECT_EQ(type, key);
        EXPECT_EQ(size, widths[key - 1]);
    }
    bool b = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    // The type of each variable selects the overload and must match the stored type exactly.
    EXPECT_TRUE(archive.read(1, b) && archive.read(2, i8) && archive.read(3, u8) && archive.read(4, i16) &&
                archive.read(5, u16) && archive.read(6, i32) && archive.read(7, u32) && archive.read(8, i64) &&
                archive.read(9, u64) && archive.read(10, f32) && archive.read(11, f64));
    EXPECT_TRUE(b);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_EQ(u32, UINT32_MAX);
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(f64, -2.25);
}

TEST_F(TreeArchive, AbsentItemsLeaveTheOutputAndWrongTypesThrow) {
    archive.write(1, int32_t{5});
    // The start value 42 and the point (1, 2) would show any write to the output. An absent key
    // returns false, while a key of another type throws.
    int32_t value = 42;
    EXPECT_FALSE(archive.read(2, value));
    EXPECT_EQ(value, 42);
    Point point(1, 2);
    EXPECT_FALSE(archive.readObject(9, point));
    EXPECT_EQ(point, Point(1, 2));

    uint32_t wrong = 0;
    expectFailure([&] { archive.read(1, wrong); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    expectFailure([&] { archive.readObject(1, point); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    expectFailure([&] { archive.writeObject(1, point); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    const uint8_t bytes[2] = {1, 2};
    expectFailure([&] { archive.writeBinary(1, bytes, 2); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    expectFailure([&] { archive.findItem(1, Type::PATH, 0); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    // The size argument is not compared: 999 is accepted for a 4-byte item.
    EXPECT_TRUE(archive.findItem(1, Type::INT32, 999));
    EXPECT_FALSE(archive.findItem(2, Type::INT32, 4));
}

TEST_F(TreeArchive, FailureTable) {
    archive.write(1, int32_t{5});
    archive.writeObject(2, Point(1, 2), u"P");
    uint8_t buffer[8] = {};
    expectFailure([&] { archive.pathInto(uint8_t{9}); }, Q7Archive::PathNotFound, u"Q7TreedArchive::pathInto");
    // Key 1 exists but holds a scalar, and entering it is reported as a path not found, not as a
    // wrong type.
    expectFailure([&] { archive.pathInto(uint8_t{1}); }, Q7Archive::PathNotFound, u"Q7TreedArchive::pathInto");
    expectFailure([&] { archive.pathInto(u"Q"); }, Q7Archive::PathNotFound, u"Q7TreedArchive::pathInto");
    // The place texts are matched as they stand: readBinary gives its name without parentheses for
    // a wrong type and with them for a missing item. Anyone changing these strings has to change
    // the table too.
    expectFailure([&] { archive.readBinary(1, buffer, 8); }, Q7Archive::WrongType, u"Q7TreedArchive::readBinary");
    expectFailure([&] { archive.readBinary(9, buffer, 8); }, Q7Archive::MissingItem, u"Q7TreedArchive::readBinary()");
    expectFailure([&] { archive.readDataSize(9); }, Q7Archive::MissingItem, u"Q7TreedArchive::readDataSize()");
    expectFailure([&] { archive.readArrayCount(9); }, Q7Archive::MissingItem, u"readArrayCount");
    // Positions in a stream mean nothing in a tree, also for keys that exist.
    expectFailure([&] { archive.readDataPosition(1); }, Q7Archive::Corrupt,
                  u"Q7TreedArchive::readDataPosition(uint8 key) not supported");
    expectFailure([&] { archive.readArrayDataPosition(2); }, Q7Archive::Corrupt,
                  u"Q7TreedArchive::readArrayDataPosition(uint8 key) is not supported!!");
    // So are reserved data areas: nothing is written in their place.
    const size_t children = root().children().size();
    const int32_t values[2] = {1, 2};
    expectFailure([&] { archive.reserveArray<int32_t>(4, 2); }, Q7Archive::Corrupt,
                  u"Q7TreedArchive::reserveArray() not supported");
    expectFailure([&] { archive.updateArray<int32_t>(4, values, 2, 0); }, Q7Archive::Corrupt,
                  u"Q7TreedArchive::updateArray() not supported");
    EXPECT_EQ(root().children().size(), children);
    EXPECT_EQ(archive.path().size(), 1u);
}

TEST_F(TreeArchive, GroupsAndPaths) {
    archive.createGroup(3);
    // createGroup does not look for an existing group, so key 3 now appears twice. pathInto(3)
    // then enters the first, which is why the value ends up in child 0 and child 1 stays empty.
    archive.createGroup(3);
    EXPECT_EQ(root().children().size(), 2u);
    archive.pathInto(uint8_t{3});
    archive.write(1, int32_t{7}, u"Inside");
    EXPECT_EQ(archive.path().size(), 2u);
    archive.pathOut();
    archive.pathOut();  // at the root nothing happens
    EXPECT_EQ(archive.path().size(), 1u);
    EXPECT_EQ(child(0).children().size(), 1u);
    EXPECT_TRUE(child(1).children().empty());

    // The 0 ends the argument list and is not a key. Groups 4 and 5 do not exist yet and are
    // created on the way, which gives a path of three: the root, 4 and 5.
    archive.pathFromRoot(4, 5, 0);
    archive.write(1, true, u"Deep");
    EXPECT_EQ(archive.path().size(), 3u);
    // The vector form needs no closing 0. It finds the groups made above and adds none: the root
    // still has three children, two with key 3 and one with key 4.
    archive.pathFromRoot(std::vector<uint8_t>{4, 5});
    bool deep = false;
    EXPECT_TRUE(archive.read(1, deep));
    EXPECT_TRUE(deep);
    EXPECT_EQ(root().children().size(), 3u);

    archive.pathFromRoot(std::vector<uint8_t>{});
    archive.writeObject(6, Point(3, 4), u"Named");
    archive.pathInto(u"Named");
    int32_t x = 0;
    EXPECT_TRUE(archive.read(1, x));
    EXPECT_EQ(x, 3);
    // Names are looked up in the current group, so the path must leave "Named" before it can be
    // found again.
    archive.pathOut();
    uint8_t type = 99;
    uint32_t size = 99;
    EXPECT_TRUE(archive.itemInfo(u"Named", &type, &size));
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(archive.itemInfo(u"Missing", &type, &size));
    Q7Archive::Item item;
    // A tree has no stream positions, so findItemRaw fills in the key and leaves this number as it
    // was.
    item.position = 1234;
    EXPECT_TRUE(archive.findItemRaw(u"Named", item));
    EXPECT_EQ(item.key, 6);
    EXPECT_EQ(item.position, 1234u);
}

TEST_F(TreeArchive, ArraysAreGroupsOfNamedElements) {
    const int32_t values[] = {10, 20, 30};
    // The group gets the name with "Array" added, while each element keeps the plain name and
    // repeats the key of the array.
    archive.writeArray(5, values, 3, u"Int32Channels");
    const Element& group = child(0);
    EXPECT_EQ(group.name(), Q7String(u"Int32ChannelsArray"));
    EXPECT_TRUE(group.isArray());
    EXPECT_EQ(group.count(), 3u);
    ASSERT_EQ(group.children().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Element& element = *group.children()[i];
        EXPECT_EQ(element.key(), 5);
        EXPECT_EQ(element.type(), Type::INT32);
        EXPECT_EQ(element.name(), Q7String(u"Int32Channels"));
        EXPECT_EQ(element.toInt32(), values[i]);
    }
    EXPECT_EQ(archive.readArrayCount(5), 3u);

    std::array<int32_t, 3> out = {0, 0, -1};
    // The last two arguments are start and count, and a count of 0 means up to the end. Starting
    // at 1 puts 20 and 30 into the first two slots, and the -1 in the third shows that nothing
    // more was written.
    EXPECT_TRUE(archive.readArray(5, out.data(), 1, 0));
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], 30);
    EXPECT_EQ(out[2], -1);
    EXPECT_TRUE(archive.readArray(5, out.data()));
    EXPECT_EQ(out, (std::array<int32_t, 3>{10, 20, 30}));
    // Nothing is read from a start at or past the end when the count is open.
    EXPECT_TRUE(archive.readArray(5, out.data(), 7, 0));
    EXPECT_FALSE(archive.readArray(6, out.data()));

    // Rewriting replaces the elements; another element type is refused.
    const int32_t fewer[] = {1};
    archive.writeArray(5, fewer, 1, u"Int32Channels");
    EXPECT_EQ(child(0).children().size(), 1u);
    const double other[] = {1.0};
    expectFailure([&] { archive.writeArray(5, other, 1, u"X"); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
    double doubles[1];
    // Goes back to the root, because key 5 has to be looked up there and a write that throws
    // midway can leave the path inside the array.
    archive.pathFromRoot(std::vector<uint8_t>{});
    expectFailure([&] { archive.readArray(5, doubles); }, Q7Archive::WrongType, u"Q7TreedArchive::findItem()");
}

TEST_F(TreeArchive, ArrayRangesAreChecked) {
    const uint16_t values[] = {1, 2};
    archive.writeArray(1, values, 2, u"V");
    uint16_t out[4] = {};
    // With an explicit count the start is checked: two elements allow starts 0 to 1, so 2 is
    // reported with those limits.
    const auto startPastEnd = expectRange([&] { archive.readArray(1, out, 2, 2); }, u"read...Array");
    EXPECT_EQ(startPastEnd.value, 2);
    EXPECT_EQ(startPastEnd.minimum, 0);
    EXPECT_EQ(startPastEnd.maximum, 1);
    archive.pathFromRoot(std::vector<uint8_t>{});
    // The allowed count depends on the start. From index 1 only one element is left, so both
    // limits are 1 and a count of 2 fails.
    const auto countPastEnd = expectRange([&] { archive.readArray(1, out, 1, 2); }, u"read...Array");
    EXPECT_EQ(countPastEnd.value, 2);
    EXPECT_EQ(countPastEnd.minimum, 1);
    EXPECT_EQ(countPastEnd.maximum, 1);
}

TEST_F(TreeArchive, BinaryDataIsBase64WithItsSize) {
    const uint8_t four[] = {0xDE, 0xAD, 0xBE, 0xEF};
    archive.writeBinary(7, four, 4, u"Blob");
    ASSERT_EQ(root().children().size(), 1u);
    // Four bytes make one full group of three and one single byte, hence eight characters ending
    // in two padding signs. dataSize still reports the 4 raw bytes.
    EXPECT_EQ(child(0).toString(), Q7String(u"3q2+7w=="));
    EXPECT_EQ(child(0).dataSize(), 4u);
    EXPECT_EQ(child(0).type(), Type::BINARY);
    EXPECT_EQ(archive.readDataSize(7), 4u);

    uint8_t large[10];
    // The filler shows that a buffer larger than the data is accepted and that the bytes after the
    // fourth stay untouched.
    std::memset(large, 0x55, sizeof large);
    EXPECT_TRUE(archive.readBinary(7, large, sizeof large));
    EXPECT_EQ(std::memcmp(large, four, 4), 0);
    for (size_t i = 4; i < 10; ++i) EXPECT_EQ(large[i], 0x55);
    // One byte short of the stored 4, so the read is refused instead of cut off.
    uint8_t small[3];
    expectFailure([&] { archive.readBinary(7, small, 3); }, Q7Archive::WrongSize, u"Q7TreedArchive::readBinary()");

    const uint8_t two[] = {0x01, 0x02};
    // A rewrite may change the length: the same element takes the new text, and its size drops
    // from 4 to 2.
    archive.writeBinary(7, two, 2, u"Blob");
    ASSERT_EQ(root().children().size(), 1u);
    EXPECT_EQ(child(0).toString(), Q7String(u"AQI="));
    EXPECT_EQ(child(0).dataSize(), 2u);

    // A null pointer is accepted together with size 0, both for writing and for reading.
    archive.writeBinary(8, nullptr, 0, u"Empty");
    EXPECT_EQ(child(1).toString(), Q7String(u""));
    EXPECT_TRUE(archive.readBinary(8, nullptr, 0));
}

TEST_F(TreeArchive, StringsAndExceptionsUseTheirArchiveForms) {
    archive.writeObject(1, Q7String(u"Caf\u00e9"), u"Name");
    EXPECT_TRUE(child(0).isString());
    EXPECT_EQ(child(0).type(), 0);
    // The size counts UTF-16 units, not encoded bytes: the accented letter is one unit, so the
    // word has 4, while UTF-8 would need 5.
    EXPECT_EQ(child(0).dataSize(), 4u);
    EXPECT_EQ(child(0).name(), Q7String(u"Name"));
    Q7String text;
    EXPECT_TRUE(archive.readObject(1, text));
    EXPECT_EQ(text, Q7String(u"Caf\u00e9"));

    archive.writeObject(2, Q7Exception(u"Somewhere::failed()", 6), u"Failure");
    Q7Exception exception;
    EXPECT_TRUE(archive.readObject(2, exception));
    EXPECT_EQ(exception.where(), Q7String(u"Somewhere::failed()"));
    EXPECT_EQ(exception.code(), 6);

    // A group that holds no text does not read as one.
    archive.writeObject(3, Point(1, 2), u"P");
    // Groups and text share type 0, so the type check lets this through. The failure comes later,
    // from the element's own conversion, and so has code 0 and not WrongType.
    expectFailure([&] { archive.readObject(3, text); }, 0, u"Q7TreedArchiveElement::toString");
}

TEST_F(TreeArchive, ShortListsHoldTheirElementsAtKeysTwoOnWithoutACount) {
    const std::vector<Point> points = {{1, 1}, {2, 2}, {3, 3}};
    archive.writeObjects(4, points.data(), 3, u"Point");
    const Element& list = child(0);
    EXPECT_TRUE(list.isArray());
    EXPECT_EQ(list.name(), Q7String(u"PointArray"));
    EXPECT_EQ(list.count(), 3u);
    ASSERT_EQ(list.children().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Keys run 2, 3, 4 for the three points. No child takes key 1, and the number of elements
        // is held by the list element itself.
        EXPECT_EQ(list.children()[i]->key(), i + 2);
        EXPECT_EQ(list.children()[i]->name(), Q7String(u"Point"));
    }
    std::vector<Point> back;
    archive.readVector(4, back);
    EXPECT_EQ(back, points);
}

// A long list is read through sub-groups of 255, and left flat again afterwards, so that a
// tree saved after a read writes the same text as one saved before.
TEST_F(TreeArchive, LongListsStayFlatWhenWrittenAndRead) {
    std::vector<Point> points;
    for (int32_t i = 0; i < 300; ++i) points.emplace_back(i, -i);
    archive.writeObjects(4, points.begin(), points.end(), 300);
    // This reference is kept across all the reads below, so a read may rearrange the children for
    // a while but must not replace the list element.
    const Element& list = child(0);
    // A sub-group left behind would change the number of children, and an element not handed back
    // properly would show a wrong key or parent.
    const auto expectFlat = [&] {
        EXPECT_EQ(list.count(), 300u);
        ASSERT_EQ(list.children().size(), 300u);
        for (const auto& element : list.children()) {
            EXPECT_EQ(element->key(), 0);
            EXPECT_EQ(element->parent(), &list);
        }
    };
    expectFlat();

    std::vector<Point> back;
    archive.readVector(4, back);
    EXPECT_EQ(back, points);
    expectFlat();

    // The second read starts from what the first one left, so it fails if the flat form was not
    // fully restored.
    std::vector<Point> again;
    archive.readVector(4, again);
    EXPECT_EQ(again, points);
    std::vector<Point> slice(2);
    // Chosen to cross a sub-group border: with 255 elements in each, index 254 is the last of the
    // first and 255 opens the second.
    ASSERT_TRUE(archive.readObjects(4, slice.data(), 254, 2));
    EXPECT_EQ(slice, (std::vector<Point>{{254, -254}, {255, -255}}));
    expectFlat();
}

TEST_F(TreeArchive, EmptyArraysShowOnlyOnce) {
    archive.writeEmptyArray(3, u"Items");
    // Key 3 is already there, so this call does nothing and the first name stays.
    archive.writeEmptyArray(3, u"Other");
    archive.write(4, int32_t{1});
    // A key held by another type is left alone as well. Unlike writeArray, this call does not
    // throw on the mismatch.
    archive.writeEmptyArray(4, u"Taken");
    ASSERT_EQ(root().children().size(), 2u);
    EXPECT_TRUE(child(0).isArray());
    EXPECT_EQ(child(0).name(), Q7String(u"ItemsArray"));
    EXPECT_EQ(child(1).type(), Type::INT32);
}

// Collects what scan visits.
struct Visits : Q7Archive::Scanner {
    std::vector<std::string> lines;
    uint64_t buffer = 0;
    // The scanner points at a member of this very object, so a copy would go on using the first
    // one's buffer. Eight bytes hold the widest scalar.
    Visits() {
        valueBuffer = &buffer;
        valueBufferSize = sizeof buffer;
    }
    void begin() override { lines.push_back("begin"); }
    void visitItem(uint8_t key, uint8_t type, const void* value) override {
        std::string line = std::string(depth, ' ') + std::to_string(key) + ":" + std::to_string(type);
        // The value is read only for int32, the one scalar type this test writes. For other types
        // the pointer is not touched.
        if (type == Type::INT32) line += "=" + std::to_string(*static_cast<const int32_t*>(value));
        lines.push_back(line);
    }
    void end() override { lines.push_back("end"); }
};

TEST_F(TreeArchive, ScanWalksTheTreeDepthFirstAndKeepsThePosition) {
    archive.write(1, int32_t{-4});
    archive.writeObject(2, Point(5, 6));
    archive.writeEmptyArray(3);
    // Scanning from inside group 2 shows both halves of the rule: the visit still starts at the
    // root, and afterwards key 2 is again the 6 inside the group.
    archive.pathInto(uint8_t{2});
    Visits visits;
    archive.scan(visits);
    // Each leading space is one level of depth, so the two coordinates appear indented directly
    // after their group "2:0" and before item 3.
    EXPECT_EQ(visits.lines, (std::vector<std::string>{"begin", "1:6=-4", "2:0", " 1:6=5", " 2:6=6", "3:0", "end"}));
    int32_t y = 0;
    EXPECT_TRUE(archive.read(2, y));
    EXPECT_EQ(y, 6);

    // An archive that was never opened can be scanned too, and gives just the two end marks.
    Q7XmlArchive empty;
    Visits none;
    empty.scan(none);
    EXPECT_EQ(none.lines, (std::vector<std::string>{"begin", "end"}));
}

TEST(Q7TreedArchiveLifetimeTest, OnlyAnArchiveOpenedWithOptionsWritesOnClose) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7XmlArchive archive;
    // Opened this way the archive accepts writes, but close drops the tree and leaves the stream
    // empty.
    archive.open(stream, true);
    archive.write(1, int32_t{5});
    archive.close();
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_TRUE(archive.root().children().empty());

    // The same archive can be opened again after a close. The only change is the way of opening,
    // so that alone decides whether bytes reach the stream.
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.write(1, int32_t{5});
    archive.close();
    EXPECT_GT(stream.size(), 0u);
    EXPECT_TRUE(archive.root().children().empty());
    EXPECT_FALSE(archive.isWriting());
}

TEST(Q7TreedArchiveLifetimeTest, DestructorSavesAnUnclosedArchiveAndSwallowsAFailure) {
    Q7MemoryStream stream;
    initGrowable(stream);
    {
        Q7XmlArchive archive;
        archive.openWithOptions(stream, Q7Archive::defaultOptions());
        archive.write(1, int32_t{5}, u"Five");
    }
    // Built only after the block has ended, since it is the archive's destructor that fills the
    // stream. The length is passed because the bytes need not end in a zero.
    const std::string text(reinterpret_cast<const char*>(stream.data()), stream.size());
    EXPECT_NE(text.find("<Five type=\"int32\" key=\"1\">5</Five>"), std::string::npos);

    // A stream that cannot grow fails the save; the destructor must not let it out.
    uint8_t small[8];
    Q7MemoryStream fixed;
    fixed.initWithBuffer(small, sizeof small, 0);
    EXPECT_NO_THROW({
        Q7XmlArchive archive;
        archive.openWithOptions(fixed, Q7Archive::defaultOptions());
        archive.write(1, int32_t{5}, u"Five");
    });
}

// An archive destroyed by an exception that ends its writer's work (memory refused, any
// standard exception of a record's code) writes nothing: a part of a tree would read as a whole.
TEST(Q7TreedArchiveLifetimeTest, AnArchiveEndedByAnExceptionSavesNothing) {
    Q7MemoryStream stream;
    initGrowable(stream);
    // The archive is opened and filled like the one that saves itself in the test above. The only
    // difference is that its destructor runs while an exception unwinds the stack.
    EXPECT_THROW(
        {
            Q7XmlArchive archive;
            archive.openWithOptions(stream, Q7Archive::defaultOptions());
            archive.write(1, int32_t{5}, u"Five");
            throw std::bad_alloc();
        },
        std::bad_alloc);
    EXPECT_EQ(stream.size(), 0u);
}

TEST(Q7TreedArchiveLifetimeTest, ACallersParserOutlivesTheArchive) {
    // Lives outside the block so that it can be examined after the archive is gone. The archive
    // registers itself as delegate on construction and must withdraw on destruction, or the parser
    // would keep a pointer to a dead object.
    Q7XmlArchiveParser parser;
    {
        Q7XmlArchive archive(&parser);
        EXPECT_EQ(parser.delegate(), &archive);
        EXPECT_TRUE(archive.isTreeArchive());
    }
    EXPECT_EQ(parser.delegate(), nullptr);
}

}  // namespace
}  // namespace Morv
