// The operations of the keyed archive.
#include <cmath>
#include <cstring>
#include <limits>

#include "Q7ArchiveTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// The where-text of a look-up that meets an item of the wrong type or size. A damaged chain
// reports a longer text, so the two kinds of failure can be told apart by text as well as by code.
const char16_t* const findWhere = u"Q7Archive::findItem()";

// The tests share the fixture's stream and its writing archive. Those that read through a second
// archive call reopen() first and may then go on using reader.
class Q7ArchiveOperations : public NewArchive {};

// A record with a few members of its own.
struct Point : Q7Object {
    int32_t x = 0;
    int32_t y = 0;
    // Keys 1 and 2 count only within the group that writeObject() enters for the record, so they
    // cannot clash with the same keys outside it.
    void archive(Q7Archive& a) const override {
        a.write(1, x);
        a.write(2, y);
    }
    // The results of read() are ignored on purpose of the format's rule for absent items: a key
    // that is missing leaves the member as it was.
    void unarchive(Q7Archive& a) override {
        a.read(1, x);
        a.read(2, y);
    }
};

// Writes the value at key 1 and an array at key 2, then switches to the reader that reopen returns
// and compares. The caller owns both archives and the stream; context carries them through the
// plain function pointer, which cannot capture anything.
template <typename T>
void roundTripScalarAndArray(Q7Archive& writer, Q7Archive& (*reopen)(void*), void* context, T value) {
    // A zero between two equal values would expose elements that are swapped or shifted as one
    // block instead of one by one.
    const T values[] = {value, T{}, value};
    writer.write(1, value);
    writer.writeArray(2, values, 3);
    Q7Archive& reader = reopen(context);
    T back{};
    T arrayBack[3] = {};
    EXPECT_TRUE(reader.read(1, back));
    EXPECT_EQ(back, value);
    EXPECT_EQ(reader.readArrayCount(2), 3u);
    EXPECT_TRUE(reader.readArray(2, arrayBack));
    // Comparing bytes demands the exact representation, also for floating-point elements.
    EXPECT_EQ(0, std::memcmp(values, arrayBack, sizeof values));
}

}  // namespace

// Every scalar type, alone and as an array, in both byte orders.
TEST(Q7ArchiveInterface, EveryScalarTypeRoundTrips) {
    for (uint8_t order : {Q7Stream::LittleEndian, Q7Stream::BigEndian}) {
        SCOPED_TRACE(order);
        // Members are destroyed in reverse order, so the stream, declared first, outlives both
        // archives opened on it.
        struct Context {
            Q7MemoryStream stream;
            Q7Archive writer;
            Q7Archive reader;
        };
        // The argument's type selects the tested scalar type, which is why the calls below spell
        // out the type of each value.
        const auto run = [order](auto value) {
            // The temporary stream initialises the member directly, without a copy or move.
            Context c{Q7MemoryStream(order), {}, {}};
            initGrowable(c.stream);
            c.writer.open(c.stream, true);
            roundTripScalarAndArray(
                c.writer,
                [](void* p) -> Q7Archive& {
                    Context& c = *static_cast<Context*>(p);
                    // The writer leaves the stream behind its data; the reader has to start at the
                    // archive's first byte.
                    c.stream.seek(0);
                    c.reader.open(c.stream, false);
                    return c.reader;
                },
                &c, value);
            // Each stored item carries its type code and width.
            uint8_t type = 0;
            uint32_t size = 0;
            EXPECT_TRUE(c.reader.itemInfo(1, &type, &size));
            EXPECT_EQ(type, Q7Archive::typeOf<decltype(value)>());
            EXPECT_EQ(size, sizeof value);
        };
        // The integer values do not fit the next narrower type or the other signedness of the same
        // width: 200 is too large for int8_t and 60000 for int16_t. The double lies outside the
        // range of float. A wrong width or sign in storage would therefore change the result.
        run(true);
        run(int8_t{-100});
        run(uint8_t{200});
        run(int16_t{-30000});
        run(uint16_t{60000});
        run(int32_t{-2000000000});
        run(uint32_t{4000000000u});
        run(int64_t{-9000000000000000000LL});
        run(uint64_t{18000000000000000000ULL});
        run(1.5f);
        run(-2.25e300);
    }
}

// Each output starts with a recognisable value, so a read that touched it in spite of returning
// false would show.
TEST_F(Q7ArchiveOperations, AbsentItemsAreNoFailureAndLeaveOutputsUnchanged) {
    uint32_t value = 77;
    int16_t array[2] = {5, 6};
    uint8_t binary[3] = {1, 2, 3};
    Point point;
    point.x = 9;
    EXPECT_FALSE(archive.read(1, value));
    EXPECT_FALSE(archive.readArray(2, array));
    // An offset into an absent array is not a range failure: the missing item is noticed first.
    EXPECT_FALSE(archive.readArray(2, array, 1, 1));
    EXPECT_FALSE(archive.readBinary(3, binary, 3));
    EXPECT_FALSE(archive.readObject(4, point));
    EXPECT_FALSE(archive.findItem(5, Q7Archive::Type::UINT32, 4));
    EXPECT_FALSE(archive.itemInfo(6));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(array[0], 5);
    EXPECT_EQ(binary[2], 3);
    EXPECT_EQ(point.x, 9);
    // Looking for absent items adds nothing; the stream still holds just the header and the root.
    EXPECT_EQ(stream.size(), 30u);
}

TEST_F(Q7ArchiveOperations, WritingAKeyTwiceOverwritesUnlessAppending) {
    archive.write(1, uint32_t{1});
    archive.write(1, uint32_t{2});
    uint32_t value = 0;
    EXPECT_TRUE(reopen().read(1, value));
    EXPECT_EQ(value, 2u);
    // 30 + 14: the second write reused the item of the first, a ten-byte header and four bytes of
    // data.
    EXPECT_EQ(stream.size(), 44u);

    Q7MemoryStream appendStream;
    initGrowable(appendStream);
    Q7Archive appender;
    // The default options turn on append-only mode, in which write() adds an item without
    // replacing an earlier one with the same key.
    appender.openWithOptions(appendStream, Q7Archive::defaultOptions());
    EXPECT_TRUE(appender.isAppendOnly());
    EXPECT_TRUE(appender.isWriting());
    appender.write(1, uint32_t{1});
    appender.write(1, uint32_t{2});
    // 30 + 2 * 14: both items are stored.
    EXPECT_EQ(appendStream.size(), 58u);
    EXPECT_TRUE(appender.read(1, value));
    EXPECT_EQ(value, 1u);  // readers use the first member with the key
    // Closing ends the writing state.
    appender.close();
    EXPECT_FALSE(appender.isWriting());
}

// Look-ups in any order, after a chain was walked only in part, find the first member of each
// key; a write appends behind the chain's true last member; a break in the chain fails only
// the look-ups that reach it.
TEST(Q7ArchiveLookUps, AnyOrderAndPartlyWalkedChains) {
    // Four items of 11 bytes lie at 30, 41, 52 and 63. Key 1 occurs twice, at 41 with value 10 and
    // at 63 with value 11, so a search that does not return the first match is caught.
    Bytes bytes = archiveHeader(30);
    const uint8_t keys[] = {3, 1, 2, 1};
    const uint8_t values[] = {30, 10, 20, 11};
    for (int i = 0; i < 4; ++i) {
        // Each item links to the one 11 bytes on: for i = 0, from 30 to 41. The last link is 0 and
        // ends the chain.
        appendHeader(bytes, keys[i], Q7Archive::Type::UINT8, i == 3 ? 0 : 41 + 11 * i, 1);
        bytes.push_back(values[i]);
    }
    // An absent key gives -1, which no uint8_t value can equal.
    const auto read = [](Q7Archive& archive, uint8_t key) {
        uint8_t value = 0;
        return archive.read(key, value) ? int{value} : -1;
    };
    Q7MemoryStream stream;
    load(stream, bytes);
    {
        Q7Archive archive;
        archive.open(stream, false);
        // Key 2 is found past keys 3 and 1, so the next two look-ups have to go back. Key 4 then
        // takes the walk to the end, and the last two must still find the first match.
        for (const auto& [key, expected] : {std::pair{2, 20}, {1, 10}, {3, 30}, {4, -1}, {1, 10}, {2, 20}})
            EXPECT_EQ(read(archive, static_cast<uint8_t>(key)), expected) << int{key};
    }
    {
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        // This look-up stops at 41, leaving the items at 52 and 63 unvisited when the write
        // follows.
        EXPECT_EQ(read(archive, 1), 10);
        // An archive opened with false can still be written to; the flag only selects an existing
        // archive instead of a new one. Linking key 5 behind 41, where the walk stopped, would cut
        // off keys 2 and 1 at 52 and 63.
        archive.write(5, uint8_t{50});
        EXPECT_EQ(read(archive, 5), 50);
        EXPECT_EQ(read(archive, 4), -1);
        EXPECT_EQ(read(archive, 1), 10);
    }
    Bytes expected = bytes;
    // The old last member at 63 now leads to 74, where the loaded bytes ended.
    expected[63 + 2] = 74;
    appendHeader(expected, 5, Q7Archive::Type::UINT8, 0, 1);
    expected.push_back(50);
    EXPECT_EQ(bytesOf(stream), expected);

    // The second item links to 1000, far past the end of the stream. Everything up to that link is
    // still readable.
    Bytes broken = archiveHeader(30);
    appendHeader(broken, 1, Q7Archive::Type::UINT8, 41, 1);
    broken.push_back(1);
    appendHeader(broken, 2, Q7Archive::Type::UINT8, 1000, 1);
    broken.push_back(2);
    load(stream, broken);
    Q7Archive archive;
    archive.open(stream, false);
    // Key 2 matches before its own broken link is followed.
    EXPECT_EQ(read(archive, 2), 2);
    expectFailure([&] { read(archive, 3); }, Q7Archive::Corrupt, u"Q7Archive::findItem(), the archive may be corrupt");
    // The failure leaves the archive usable for keys that lie before the break.
    EXPECT_EQ(read(archive, 1), 1);
    // A write of a new key has to reach the last member in order to link from it, so it meets the
    // break as well.
    expectFailure([&] { archive.write(3, uint8_t{3}); }, Q7Archive::Corrupt,
                  u"Q7Archive::findItem(), the archive may be corrupt");
}

// Reading keys in the order they lie is the usual case: a key met again still gives its first
// item, and an item whose data runs past the stream's end is damage, for values and binary data.
TEST(Q7ArchiveLookUps, InChainOrderRepeatedKeysAndDataPastTheEnd) {
    // Both rows declare four bytes of data, once for a scalar and once for binary data, as the two
    // are read through different calls.
    struct Case {
        uint8_t type;
        uint32_t size;
    } cases[] = {{Q7Archive::Type::UINT32, 4}, {Q7Archive::Type::BINARY, 4}};
    for (const Case& c : cases) {
        Bytes bytes = archiveHeader(30);
        appendHeader(bytes, 1, Q7Archive::Type::UINT8, 41, 1);
        bytes.push_back(10);
        appendHeader(bytes, 1, Q7Archive::Type::UINT8, 52, 1);
        bytes.push_back(11);
        appendHeader(bytes, 2, c.type, 0, c.size);
        bytes.push_back(20);  // three of its bytes missing
        Q7MemoryStream stream;
        load(stream, bytes);
        Q7Archive archive;
        archive.open(stream, false);
        // The second pass asks for key 1 again, with another item of that key next in the chain.
        // It must give 10 again and not move on to the 11.
        for (int i = 0; i < 2; ++i) {
            uint8_t value = 0;
            EXPECT_TRUE(archive.read(1, value));
            EXPECT_EQ(value, 10);
        }
        uint8_t data[4] = {};
        uint32_t value = 0;
        // The header at 52 ends at 62 and promises data up to 66, but the stream ends at 63. Type
        // and size match the request, so only the check against the stream's end can refuse it.
        expectFailure(
            [&] {
                if (c.type == Q7Archive::Type::BINARY) archive.readBinary(2, data, c.size);
                else archive.read(2, value);
            },
            Q7Archive::Corrupt, u"Q7Archive::findItem(), the archive may be corrupt");
    }
}

TEST_F(Q7ArchiveOperations, WrongTypeAndWrongSize) {
    archive.write(1, uint32_t{1});
    const uint8_t four[4] = {}, six[6] = {};
    archive.writeBinary(2, four, 4);
    // Both types are four bytes wide; the stored type code alone makes the difference.
    expectFailure([&] { archive.write(1, int32_t{1}); }, Q7Archive::WrongType, findWhere);
    // Binary data keeps the size of its first write. Six bytes in place of four would run over
    // whatever follows.
    expectFailure([&] { archive.writeBinary(2, six, 6); }, Q7Archive::WrongSize, findWhere);
    uint8_t buffer[6];
    expectFailure([&] { archive.readBinary(2, buffer, 6); }, Q7Archive::WrongSize, findWhere);
    EXPECT_TRUE(archive.readBinary(2, buffer, 4));
    archive.writeBinary(2, six, 4);  // same size: rewritten in place
    // Header and root, the UINT32 item and the BINARY item, 14 bytes each. The refused writes
    // appended nothing.
    EXPECT_EQ(stream.size(), 30u + 14u + 14u);
}

TEST_F(Q7ArchiveOperations, RewritingAnArrayNeedsItsOldLength) {
    const int32_t three[] = {1, 2, 3}, four[] = {4, 5, 6, 7}, other[] = {7, 8, 9};
    archive.writeArray(1, three, 3);
    const uint32_t size = stream.size();
    // The same element count means the same data size, so count and elements are rewritten in
    // place.
    archive.writeArray(1, other, 3);
    EXPECT_EQ(stream.size(), size);
    int32_t back[4] = {};
    EXPECT_TRUE(archive.readArray(1, back));
    EXPECT_EQ(back[2], 9);

    archive.writeArray(2, four, 4);
    // Four elements hold 16 bytes and three need 12. A smaller array is refused just like a larger
    // one, because the sizes must be equal.
    expectFailure([&] { archive.writeArray(2, three, 3); }, Q7Archive::WrongSize, findWhere);
    // The count was rewritten before the data was found too large.
    archive.pathFromRoot({});
    // The path was reset first, so that key 2 is looked up in the root wherever the failed call
    // left the current group.
    EXPECT_EQ(archive.readArrayCount(2), 3u);
}

TEST_F(Q7ArchiveOperations, ArrayRanges) {
    const uint16_t five[] = {10, 11, 12, 13, 14};
    archive.writeArray(1, five, 5);
    uint16_t back[5] = {};
    // The last two arguments are offset and count, and a count of 0 means everything from the
    // offset on. Offset 2 of five elements gives 12, 13, 14, stored from the start of the output.
    EXPECT_TRUE(archive.readArray(1, back, 2, 0));
    EXPECT_EQ(back[0], 12);
    EXPECT_EQ(back[2], 14);
    EXPECT_TRUE(archive.readArray(1, back, 4, 1));
    EXPECT_EQ(back[0], 14);
    EXPECT_TRUE(archive.readArray(1, back, 5, 0));  // nothing from the end on

    struct Case {
        uint32_t offset, count;
        Q7RangeException::Range range;
    };
    // The exception names the argument that was out of range. Offset 5 with count 1 breaks the
    // offset range 0 to 4. Offset 3 leaves two elements, so count 3 breaks the range 1 to 2.
    // Offset 6 fails even with count 0, unlike offset 5, which is exactly the end.
    for (const Case& c : {Case{5, 1, {0, 4, 5}}, Case{3, 3, {1, 2, 3}}, Case{6, 0, {0, 4, 6}}}) {
        archive.pathFromRoot({});
        const auto r = expectRange([&] { archive.readArray(1, back, c.offset, c.count); }, u"read...Array");
        EXPECT_EQ(r.minimum, c.range.minimum);
        EXPECT_EQ(r.maximum, c.range.maximum);
        EXPECT_EQ(r.value, c.range.value);
    }
}

TEST_F(Q7ArchiveOperations, ReserveAndUpdateArrays) {
    // Reserving stores the count and a zeroed data area in advance; updateArray() can then fill it
    // piece by piece.
    archive.reserveArray<uint32_t>(1, 5);
    const uint32_t two[] = {0xAAAA, 0xBBBB};
    // Two elements from index 3 on: the count comes before the offset. They fill the last two of
    // the five places.
    archive.updateArray(1, two, 2, 3);
    // Ones instead of zeros, so that the zeros checked below must have come from the archive.
    uint32_t back[5] = {1, 1, 1, 1, 1};
    EXPECT_TRUE(archive.readArray(1, back));
    EXPECT_EQ(back[0], 0u);  // a reserved area starts out as zeros
    EXPECT_EQ(back[3], 0xAAAAu);
    EXPECT_EQ(back[4], 0xBBBBu);
    EXPECT_EQ(archive.readArrayCount(1), 5u);

    // Reserving again keeps the data area, also in append mode.
    const uint32_t size = stream.size();
    archive.reserveArray<uint32_t>(1, 5);
    EXPECT_EQ(stream.size(), size);

    archive.reserveArray<uint32_t>(2, 4);
    // Index 3 plus two elements ends at 5, past the four reserved. An update cannot enlarge the
    // array.
    expectFailure([&] { archive.updateArray(2, two, 2, 3); }, Q7Archive::WrongSize, u"updateArray");
    archive.pathFromRoot({});
    // An update does not create an array either; one has to be reserved or written before.
    expectFailure([&] { archive.updateArray(3, two, 2, 0); }, Q7Archive::MissingItem, u"updateArray");
}

// A plain write() in this mode would add a second item. Reserving must look for the key first, or
// a repeated call would lay a second, empty area behind the one already in use.
TEST_F(Q7ArchiveOperations, ReserveInAppendModeStillLooksUp) {
    Q7MemoryStream s;
    initGrowable(s);
    Q7Archive a;
    a.openWithOptions(s, Q7Archive::defaultOptions());
    a.reserveArray<uint8_t>(1, 3);
    const uint32_t size = s.size();
    a.reserveArray<uint8_t>(1, 3);
    EXPECT_EQ(s.size(), size);
}

TEST_F(Q7ArchiveOperations, Objects) {
    Point p;
    p.x = 3;
    p.y = -4;
    // The name has no effect on the look-up: the object is read back by key 1 alone.
    archive.writeObject(1, p, u"point");
    archive.write(2, true);
    Point back;
    EXPECT_TRUE(reopen().readObject(1, back));
    EXPECT_EQ(back.x, 3);
    EXPECT_EQ(back.y, -4);
    Point untouched;
    untouched.x = 42;
    // Key 2 holds a bool, not a group. The type is checked before the object reads its members, so
    // the object stays unchanged.
    expectFailure([&] { reader.readObject(2, untouched); }, Q7Archive::WrongType, findWhere);
    EXPECT_EQ(untouched.x, 42);

    // Writing into an existing group keeps what this write does not touch.
    struct OnlyX : Q7Object {
        void archive(Q7Archive& a) const override { a.write(1, int32_t{100}); }
    };
    // The existing group at key 1 is entered again and not replaced. Only x is rewritten; y keeps
    // the -4 stored by the first write.
    archive.writeObject(1, OnlyX());
    EXPECT_TRUE(archive.readObject(1, back));
    EXPECT_EQ(back.x, 100);
    EXPECT_EQ(back.y, -4);
}

TEST_F(Q7ArchiveOperations, Paths) {
    archive.createGroup(1);
    // Creating a group leaves the current group as it is; entering it is a separate step. Key 2
    // therefore becomes a member of group 1, and key 3 a member of group 2.
    archive.pathInto(1);
    archive.createGroup(2);
    archive.pathInto(2);
    archive.write(3, uint8_t{33});
    // The 0 ends the list of keys and is not entered: the path holds the root and two groups.
    archive.pathFromRoot(1, 2, 0);
    EXPECT_EQ(archive.path().size(), 3u);
    uint8_t value = 0;
    EXPECT_TRUE(archive.read(3, value));
    EXPECT_EQ(value, 33);

    // The form with a vector needs no end mark. It starts at the root again, whatever group was
    // current.
    archive.pathFromRoot(std::vector<uint8_t>{1});
    EXPECT_EQ(archive.path().size(), 2u);
    expectFailure([&] { archive.pathInto(9); }, Q7Archive::PathNotFound, u"Q7Archive::pathInto");
    // The missing key is noticed before the path changes, so a caller can catch the exception and
    // go on in the same group.
    EXPECT_EQ(archive.path().size(), 2u);
    archive.pathOut();
    archive.pathOut();  // at the root: nothing
    EXPECT_EQ(archive.path().size(), 1u);
    archive.pathInto(u"named");  // names are not stored in this form
    EXPECT_EQ(archive.path().size(), 1u);

    // Entering a scalar is refused: its size is no member link.
    archive.write(5, uint32_t{30});
    expectFailure([&] { archive.pathInto(5); }, Q7Archive::WrongType, findWhere);

    // A second group with the same key follows the first; readers use the first.
    archive.createGroup(1);
    archive.pathInto(1);
    // Key 2 exists only in the first group with key 1; the second one is empty. Finding it shows
    // which of the two was entered.
    EXPECT_TRUE(archive.itemInfo(2));
}

TEST_F(Q7ArchiveOperations, ItemInformation) {
    // The layout behind the numbers below: key 1 at 30 with two data bytes, key 2 at 42 with six,
    // key 3 at 58.
    archive.write(1, uint16_t{7});
    const char data[] = "abcdef";
    archive.writeBinary(2, data, 6);
    archive.createGroup(3);
    uint8_t type = 99;
    uint32_t size = 99;
    EXPECT_TRUE(archive.itemInfo(2, &type, &size));
    EXPECT_EQ(type, Q7Archive::Type::BINARY);
    EXPECT_EQ(size, 6u);
    EXPECT_TRUE(archive.itemInfo(3, &type, &size));
    EXPECT_EQ(type, Q7Archive::Type::PATH);
    // For a group the size is the link to its first member, so 0 means that it is empty.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(archive.readDataSize(2), 6u);
    EXPECT_EQ(archive.readDataPosition(1), 40u);
    EXPECT_FALSE(archive.itemInfo(u"name", &type, &size));
    Q7Archive::Item item;
    EXPECT_FALSE(archive.findItemRaw(u"name", item));
    EXPECT_TRUE(archive.findItemRaw(2, item));
    // The raw item gives stream positions: its header at 42 and the next item at 58. Its data
    // begins at 52, ten bytes behind the header.
    EXPECT_EQ(item.position, 42u);
    EXPECT_EQ(item.next, 58u);
    EXPECT_EQ(stream.position(), 52u);  // at the item's data
    EXPECT_FALSE(archive.isTreeArchive());
}

// Every failure code with its where-text.
TEST_F(Q7ArchiveOperations, FailureCodesAndWhereTexts) {
    // Keys 1 to 4 are set up so that each case below fails at one particular check. Key 1 is no
    // group, key 2 is a group without members, and key 3 is binary data.
    archive.write(1, uint32_t{1});
    archive.createGroup(2);  // a group without a count
    const uint8_t bytes[4] = {};
    archive.writeBinary(3, bytes, 4);
    archive.createGroup(4);
    archive.pathInto(4);
    archive.write(2, uint32_t{0});  // an array group whose data is not BINARY
    // The cases use keys of the root, so group 4 has to be left again.
    archive.pathOut();

    struct Case {
        const char* what;
        std::function<void()> f;
        // Written as plain numbers in the table, so that a change to the value of a named constant
        // fails here.
        int32_t code;
        const char16_t* where;
    };
    uint32_t u32 = 0;
    int32_t i32[1] = {};
    // The cases share one archive and run in order. The last one adds key 5, which no earlier case
    // uses.
    const Case cases[] = {
        {"bad magic", [&] { Q7MemoryStream s; load(s, {1, 2, 3, 4, 5}); Q7Archive a; a.open(s, false); },
         1, u"Q7Archive::readHeader()"},
        {"bad version", [&] { Q7MemoryStream s; Bytes b = archiveHeader(0, 2); load(s, b); Q7Archive a; a.open(s, false); },
         2, u"Q7Archive::readHeader()"},
        {"reserved byte", [&] { Q7MemoryStream s; Bytes b = archiveHeader(0); b[10] = 1; load(s, b); Q7Archive a; a.open(s, false); },
         3, u"Q7Archive::readHeader()"},
        {"path", [&] { archive.pathInto(7); }, 4, u"Q7Archive::pathInto"},
        {"array count", [&] { archive.readArrayCount(7); }, 5, u"readArrayCount"},
        {"array without count", [&] { archive.readArrayCount(2); }, 5, u"readArrayCount"},
        {"array data position", [&] { archive.readArrayDataPosition(7); }, 5, u"readArrayDataPosition"},
        {"data position", [&] { archive.readDataPosition(7); }, 5, u"readDataPosition"},
        {"data size", [&] { archive.readDataSize(7); }, 5, u"readDataSize"},
        {"update", [&] { archive.updateArray(7, i32, 1, 0); }, 5, u"updateArray"},
        {"update without data", [&] { archive.updateArray(2, i32, 1, 0); }, 5, u"updateArray"},
        {"read type", [&] { archive.read(1, i32[0]); }, 6, findWhere},
        {"array count type", [&] { archive.readArrayCount(1); }, 6, findWhere},
        {"object type", [&] { Point p; archive.writeObject(1, p); }, 6, findWhere},
        {"update type", [&] { archive.updateArray(4, i32, 1, 0); }, 6, u"updateArray"},
        {"scalar over binary", [&] { archive.read(3, u32); }, 6, findWhere},
        {"corrupt chain", [&] {
             Bytes b = archiveHeader(30);
             // The look-up of key 2 has to pass key 1 and follow its link to 1000, outside the
             // stream.
             appendHeader(b, 1, 3, 1000, 1);
             b.push_back(0);
             Q7MemoryStream s;
             load(s, b);
             Q7Archive a;
             a.open(s, false);
             a.itemInfo(2);
         },
         3, u"Q7Archive::findItem(), the archive may be corrupt"},
        {"size", [&] { uint8_t b[2]; archive.readBinary(3, b, 2); }, 7, findWhere},
        {"update size", [&] { archive.reserveArray<int32_t>(5, 1); archive.updateArray(5, i32, 1, 1); },
         7, u"updateArray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectFailure(c.f, c.code, c.where);
        // A case can fail after a group was entered; the next one must start from the root again.
        archive.pathFromRoot({});
    }
}

TEST_F(Q7ArchiveOperations, TextDump) {
    archive.write(1, uint32_t{5});
    archive.createGroup(2);
    // A group prints only its own line when it has no members.
    EXPECT_EQ(archive.toString().str(), u"{\n  [1:UINT32]=5\n  [2:PATH]\n}");

    archive.pathInto(2);
    archive.write(1, true);
    archive.write(2, int8_t{-1});
    archive.write(3, int16_t{-2});
    archive.write(4, uint16_t{65535});
    archive.write(5, int32_t{-3});
    archive.write(6, int64_t{-4000000000LL});
    archive.write(7, uint64_t{18446744073709551615ULL});
    archive.write(8, 0.5f);
    archive.write(9, 2.25);
    // Binary data has no readable form in the dump and appears as three dots.
    archive.writeBinary(10, "x", 1);
    archive.write(11, false);
    // The dump moves through the whole stream, so the position is kept here to check that it is
    // restored.
    const uint32_t position = stream.position();
    EXPECT_EQ(archive.toString().str(),
              u"{\n  [1:UINT32]=5\n  [2:PATH]\n    [1:BOOL]=true\n    [2:INT8]=-1\n    [3:INT16]=-2\n"
              u"    [4:UINT16]=65535\n    [5:INT32]=-3\n    [6:INT64]=-4000000000\n"
              u"    [7:UINT64]=18446744073709551615\n    [8:FLOAT32]=0.500000\n    [9:FLOAT64]=2.250000\n"
              u"    [10:BINARY]=...\n    [11:BOOL]=false\n}");
    EXPECT_EQ(stream.position(), position);
    EXPECT_EQ(archive.path().size(), 2u);  // the dump leaves the current group alone

    Q7Archive unopened;
    // An archive without a stream dumps like an empty one instead of failing.
    EXPECT_EQ(unopened.toString().str(), u"{\n}");
}

TEST_F(Q7ArchiveOperations, ScanVisitsInChainOrderDepthFirst) {
    // In the stream the order is group 1, key 2, key 3, key 4. A depth-first walk must visit keys
    // 3 and 4 before key 2.
    archive.createGroup(1);
    archive.write(2, uint8_t{9});
    archive.pathInto(1);
    archive.write(3, uint32_t{7});
    archive.writeBinary(4, "ab", 2);

    struct Recorder : Q7Archive::Scanner {
        std::vector<std::string> seen;
        void begin() override { seen.push_back("begin"); }
        void beginArchive(Q7Archive&) override { seen.push_back("archive"); }
        // Records depth, key and type, then a plus if a value was passed and a minus if not. The
        // depth is the scanner's own field, kept up to date by the running scan.
        void visitItem(uint8_t key, uint8_t type, const void* value) override {
            seen.push_back(std::to_string(depth) + ":" + std::to_string(key) + ":" + std::to_string(type) +
                           (value ? "+" : "-"));
        }
        void end() override { seen.push_back("end"); }
    };
    // Without a value buffer the scan has nowhere to put values and passes null for every item.
    Recorder noBuffer;
    archive.scan(noBuffer);
    EXPECT_EQ(noBuffer.seen, (std::vector<std::string>{"begin", "archive", "0:1:0-", "1:3:7-", "1:4:12-",
                                                        "0:2:3-", "end"}));

    // A buffer too small for a value is left alone.
    Recorder small;
    // Two bytes hold the UINT8 but not the UINT32. The fill value shows which bytes were written.
    uint8_t tiny[2] = {0xEE, 0xEE};
    small.valueBuffer = tiny;
    small.valueBufferSize = sizeof tiny;
    archive.scan(small);
    EXPECT_EQ(tiny[0], 9);  // the UINT8 fitted; the UINT32 did not
    // Key 2 is visited last and would hide an earlier write to the first byte. The second byte
    // shows that neither the UINT32 nor the two bytes of binary data were copied in.
    EXPECT_EQ(tiny[1], 0xEE);
}
