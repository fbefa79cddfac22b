/*
 * Checks how lists of objects and scalars survive a round trip through the binary archive, the XML
 * archive with its in-memory tree, and the plain stream form. A typical test builds elements whose
 * values follow from their index, writes them through an Archived helper, then reads them back or
 * walks the stored groups key by key. Archived keeps one memory stream, which has to be written
 * before it is read. Other tests feed damaged, cut or oversized input and require the reader's
 * container to stay as it was. The rest cover optional items with defaults and VariableType, which
 * holds an object's archive as a value.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveOptional.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7VariableType.h"
#include "Q7TreedArchiveTestSupport.h"
#include "RecordTestSupport.h"

using namespace Morv;

namespace {

// A small record: one INT32 at key 1.
struct Number : Q7Object {
    // The default of -1 lies outside the values that numbers() makes, so an element that was
    // created but not read stands out.
    Number(int32_t v = -1) : value(v) {}
    void archive(Q7Archive& a) const override { a.write<int32_t>(1, value); }
    void unarchive(Q7Archive& a) override { a.read<int32_t>(1, value); }
    void write(Q7Stream& s) const override { s.writeInt32(value); }
    void read(Q7Stream& s) override { value = s.readInt32(); }
    int32_t value;
};

// A record element whose stream read fails on the value 0, after taking it.
struct StreamPicky : Number {
    using Number::Number;
    // Matches the four bytes that Number::write puts out for its one INT32.
    static constexpr uint32_t streamSize = 4;
    void read(Q7Stream& s) override {
        // The value is taken before the check, so a reader working directly on the caller's
        // element would already have overwritten it when the exception leaves.
        Number::read(s);
        if (value == 0) throw Q7Exception(u"StreamPicky::read", 3);
    }
    // Lets the type live in a std::set, where two elements of the same value count as one.
    bool operator<(const StreamPicky& other) const { return value < other.value; }
};

// Element i holds the value i, so a lost, doubled or misplaced element shows as a mismatch at its
// index.
std::vector<Number> numbers(uint32_t n) {
    std::vector<Number> v;
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i) v.emplace_back(static_cast<int32_t>(i));
    return v;
}

// Holds one stream for a write followed by any number of reads. Each call opens its own Q7Archive
// on that stream, so no archive state passes from the writer to the reader.
struct Archived {
    Q7MemoryStream stream;
    // Large lists make megabytes: growing in large steps keeps the stream from being copied often.
    Archived() { stream.init(1024, true, 0, false, 1u << 20); }
    template <typename Write>
    Archived& write(Write w) {
        Q7Archive a;
        a.open(stream, true);
        w(a);
        // Not reached when w throws. A callback that expects an exception must therefore catch it
        // itself if the archive is to be closed.
        a.close();
        return *this;
    }
    template <typename Read>
    void read(Read r) {
        // The position is wherever the last write or read left it. Going back to the start lets
        // the same archive be read several times.
        stream.seek(0);
        Q7Archive a;
        a.open(stream, false);
        r(a);
    }
};

// The members of the list group at key 7: (key, type) in chain order.
std::vector<std::pair<uint8_t, uint8_t>> membersOf(Archived& archived, std::vector<uint8_t> path) {
    std::vector<std::pair<uint8_t, uint8_t>> members;
    archived.read([&](Q7Archive& a) {
        // Each key steps one group deeper, so {7, 2, 255} ends in group 255 of group 2 of the list
        // at key 7.
        for (uint8_t k : path) a.pathInto(k);
        // The counter is wider than a key on purpose: a uint8_t would wrap from 255 to 0 and the
        // loop would not end. Keys are probed in rising order, so back() of the result is the
        // highest key present.
        for (uint32_t key = 1; key <= 255; ++key) {
            uint8_t type = 0;
            if (a.itemInfo(static_cast<uint8_t>(key), &type)) members.emplace_back(static_cast<uint8_t>(key), type);
        }
    });
    return members;
}

}  // namespace

TEST(Q7ArchiveLists, LayoutAtTheBoundaries) {
    struct Case {
        // Up to 254 elements sit beside the count item, which fills the 255 one-byte keys. From
        // 255 on they move to sub-groups of up to 255: 256 elements give the count and two groups,
        // the last with one element. 64770 is 254 x 255, the most that two levels can hold.
        uint32_t n;
        uint32_t topMembers;  // count item plus elements or sub-groups
        // Zero marks a flat list, which has no sub-group to look into.
        uint32_t lastGroupMembers;
    } cases[] = {{0, 1, 0}, {1, 2, 0}, {254, 255, 0}, {255, 2, 255}, {256, 3, 1}, {64770, 255, 255}};
    for (const Case& c : cases) {
        const auto v = numbers(c.n);
        Archived archived;
        archived.write([&](Q7Archive& a) { a.writeObjects(7, v.begin(), v.end(), c.n); });
        const auto top = membersOf(archived, {7});
        ASSERT_EQ(top.size(), c.topMembers) << c.n;
        // The lowest key of the group belongs to the element count, not to an element.
        EXPECT_EQ(top[0].second, Q7Archive::Type::UINT32);
        if (c.lastGroupMembers != 0) {
            // The highest top-level key is the last sub-group. For 256 elements the keys are 1 for
            // the count and 2 and 3 for the groups, so the path is {7, 3}.
            const auto last = membersOf(archived, {7, top.back().first});
            EXPECT_EQ(last.size(), c.lastGroupMembers) << c.n;
        }
        std::vector<Number> back;
        archived.read([&](Q7Archive& a) { a.readVector(7, back); });
        // An assertion rather than an expectation, because the loop below indexes back up to c.n.
        ASSERT_EQ(back.size(), c.n);
        for (uint32_t i = 0; i < c.n; ++i) ASSERT_EQ(back[i].value, static_cast<int32_t>(i));
    }
}

TEST(Q7ArchiveLists, ThreeLevelsFrom64771) {
    const uint32_t n = 64771;
    const auto v = numbers(n);
    Archived archived;
    archived.write([&](Q7Archive& a) { a.writeObjects(7, v.begin(), v.end(), n); });
    // 254 x 255 + 1 elements: level-1 group 2 holds 254 full level-2 groups and one with a
    // single element.
    EXPECT_EQ(membersOf(archived, {7}).size(), 1u + 1u);
    // The count item stands only at the top level, so keys in here start at 1 and all 255 can be
    // groups. Groups 1 to 254 hold 254 x 255 = 64770 elements, and group 255 holds the one left
    // over.
    EXPECT_EQ(membersOf(archived, {7, 2}).size(), 255u);
    EXPECT_EQ(membersOf(archived, {7, 2, 1}).size(), 255u);
    EXPECT_EQ(membersOf(archived, {7, 2, 255}).size(), 1u);
    std::vector<Number> back;
    archived.read([&](Q7Archive& a) { a.readVector(7, back); });
    ASSERT_EQ(back.size(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(back[i].value, static_cast<int32_t>(i));
}

TEST(Q7ArchiveLists, ThreeLevelsSurviveTheXmlText) {
    // The smallest count that needs a third level, so the text has to carry the deepest nesting
    // tested here.
    const uint32_t n = 64771;
    const auto v = numbers(n);
    // About 9 MB of text: the stream grows in large steps so that it is not copied over and over.
    Q7MemoryStream out;
    out.init(1u << 20, true, 0, false, 4u << 20);
    {
        Q7XmlArchive writer;
        writer.openWithOptions(out, Q7Archive::defaultOptions());
        writer.writeObjects(7, v.begin(), v.end(), n);
        // Closing comes before the text is taken from out below; the block also ends the writer
        // before the reader starts.
        writer.close();
    }
    Morv::testing::XmlReader reader(std::string(reinterpret_cast<const char*>(out.data()), out.size()));
    std::vector<Number> back;
    reader.archive.readVector(7, back);
    ASSERT_EQ(back.size(), n);
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(back[i].value, static_cast<int32_t>(i));

    // The tree in memory reads back as well; opened without options it saves no text.
    Q7MemoryStream stream;
    Morv::testing::initGrowable(stream);
    Q7XmlArchive tree;
    tree.open(stream, true);
    tree.writeObjects(7, v.begin(), v.end(), n);
    // The count is the number of elements in the whole list, not of the group's direct members, of
    // which there are just two at this size.
    EXPECT_EQ(tree.readArrayCount(7), n);
    std::vector<Number> fromTree;
    tree.readVector(7, fromTree);
    EXPECT_EQ(fromTree.size(), n);
}

// The one- and two-level writers address sub-groups by a one-byte key: past 64,770 elements
// they refuse the list instead of wrapping the key.
TEST(Q7ArchiveLists, TwoLevelWritersRefuseMoreThan64770) {
    // One element more than two levels can hold. The cases with 64770 write a prefix of the same
    // vector.
    const auto v = numbers(64771);
    struct Case {
        // Serves both as the label of a failing case and as the place the exception is expected to
        // name.
        const char16_t* where;
        uint32_t n;
        std::function<void(Q7Archive&, uint32_t)> write;
    } cases[] = {
        {u"Q7Archive::writeObjects", 64770, [&](Q7Archive& a, uint32_t n) { a.writeObjects(7, v.data(), n, u"Item"); }},
        {u"Q7Archive::writeObjects", 64771, [&](Q7Archive& a, uint32_t n) { a.writeObjects(7, v.data(), n, u"Item"); }},
        {u"Q7Archive::writeObjectRange", 64770,
         [&](Q7Archive& a, uint32_t n) { a.writeObjectRange(7, v.begin(), v.begin() + n, u"Item"); }},
        {u"Q7Archive::writeObjectRange", 64771,
         [&](Q7Archive& a, uint32_t n) { a.writeObjectRange(7, v.begin(), v.begin() + n, u"Item"); }},
    };
    for (const Case& c : cases) {
        Archived archived;
        bool refused = false;
        archived.write([&](Q7Archive& a) {
            // The exception is caught inside the callback so that Archived::write goes on to close
            // the archive. The size check below then sees a finished archive.
            try {
                c.write(a, c.n);
            } catch (const Q7RangeException& e) {
                refused = true;
                EXPECT_EQ(e.where().str(), c.where);
                EXPECT_EQ(e.range().minimum, 0);
                // The limit is 254 sub-groups times 255 elements. The top level has 255 keys, and
                // one of them is taken by the count.
                EXPECT_EQ(e.range().maximum, 64770);
                EXPECT_EQ(e.range().value, static_cast<int32_t>(c.n));
            }
        });
        EXPECT_EQ(refused, c.n > 64770) << Q7String(c.where).toStdString() << " " << c.n;
        if (refused) {
            // Nothing was written: the archive is still the empty one.
            EXPECT_EQ(archived.stream.size(), 30u);
            continue;
        }
        const auto top = membersOf(archived, {7});
        // The count and 254 sub-groups use up every key, and the last group sits at 255. One more
        // group would need key 256, which does not fit in a byte.
        ASSERT_EQ(top.size(), 255u);
        EXPECT_EQ(top.back().first, 255);
        std::vector<Number> back;
        archived.read([&](Q7Archive& a) { a.readVector(7, back); });
        ASSERT_EQ(back.size(), c.n);
        EXPECT_EQ(back.back().value, static_cast<int32_t>(c.n - 1));
    }

    // A tree archive is refused the same way and keeps no trace of the list.
    Q7MemoryStream stream;
    Morv::testing::initGrowable(stream);
    Q7XmlArchive tree;
    tree.openWithOptions(stream, Q7Archive::defaultOptions());
    EXPECT_THROW(tree.writeObjects(7, v.data(), 64771, u"Item"), Q7RangeException);
    EXPECT_FALSE(tree.itemInfo(7));
}

TEST(Q7ArchiveLists, ReadObjectsFromAnOffset) {
    const auto v = numbers(600);
    Archived archived;
    archived.write([&](Q7Archive& a) { a.writeObjects(7, v.data(), 600, u"Item"); });
    Number two[2];
    // The arguments after the target are the offset of the first element and how many to read.
    // Offset 300 lies past the first sub-group, so the reader has to skip a whole group to reach
    // it.
    archived.read([&](Q7Archive& a) { EXPECT_TRUE(a.readObjects(7, two, 300, 2)); });
    EXPECT_EQ(two[0].value, 300);
    EXPECT_EQ(two[1].value, 301);
    // Element 300 lies in sub-group 3 at key 46.
    Number direct;
    archived.read([&](Q7Archive& a) {
        // Group 2 holds elements 0 to 254, so element 300 is number 45 of the next group, counted
        // from zero. Keys within a group start at 1, which makes it 46.
        a.pathInto(7);
        a.pathInto(3);
        a.readObject(46, direct);
    });
    EXPECT_EQ(direct.value, 300);

    archived.read([&](Q7Archive& a) {
        Number one[1];
        // Key 0 and key 9, where no list was written, give false. An exception is kept for a list
        // that exists but does not cover the requested range.
        EXPECT_FALSE(a.readObjects(0, one, 0, 1));
        EXPECT_FALSE(a.readObjects(9, one, 0, 1));
        try {
            a.readObjects(7, one, 600, 1);
            ADD_FAILURE();
        } catch (const Q7RangeException& e) {
            EXPECT_EQ(e.where().str(), u"Q7Archive::readObjects");
            // With 600 elements the last valid offset is 599, so an offset equal to the count is
            // already refused.
            EXPECT_EQ(e.range().maximum, 599);
            EXPECT_EQ(e.range().value, 600);
        }
    });
    archived.read([&](Q7Archive& a) {
        Number three[3];
        try {
            a.readObjects(7, three, 598, 3);
            ADD_FAILURE();
        } catch (const Q7RangeException& e) {
            // Here the offset is valid and the count is at fault: from element 598 on there are
            // 600 - 598 = 2 left, so the allowed range is 1 to 2.
            EXPECT_EQ(e.range().minimum, 1);
            EXPECT_EQ(e.range().maximum, 2);
            EXPECT_EQ(e.range().value, 3);
        }
    });
}

// A list written again under the same key replaces the one before, whatever the two lengths,
// on the binary archive, on the tree in memory and through the XML text.
TEST(Q7ArchiveLists, RewritingAListReplacesIt) {
    // Each entry lists the sizes of successive writes. The pairs shrink and grow a list within one
    // layout and across the change between flat and grouped; 254, 255, 254 crosses that limit and
    // comes back, and the pairs with 0 start or end empty.
    const std::vector<std::vector<uint32_t>> cases = {
        {10, 5}, {5, 10}, {600, 300}, {300, 600}, {10, 300}, {300, 10}, {254, 255, 254}, {0, 3}, {3, 0}};
    // Each write gets its own values, so that a stale element shows.
    const auto values = [](size_t write, uint32_t n) {
        std::vector<Number> v;
        // Writes are 1000 apart and no list is longer than 600, so their ranges do not overlap.
        // Element 3 of the second write is 1003, while a leftover from the first would read 3.
        for (uint32_t i = 0; i < n; ++i) v.emplace_back(static_cast<int32_t>(write * 1000 + i));
        return v;
    };
    const auto writeAll = [&](Q7Archive& a, const std::vector<uint32_t>& sizes) {
        for (size_t w = 0; w < sizes.size(); ++w) {
            const auto v = values(w, sizes[w]);
            a.writeObjects(7, v.begin(), v.end(), sizes[w]);
        }
    };
    const auto expectLast = [&](const std::vector<Number>& back, const std::vector<uint32_t>& sizes,
                                const char* where) {
        // Rebuilds the values of the last write from its index. For 254, 255, 254 that is write 2,
        // so the values run from 2000 to 2253.
        const auto expected = values(sizes.size() - 1, sizes.back());
        // A failed assertion leaves only this lambda, not the test, so the other forms and cases
        // are still checked.
        ASSERT_EQ(back.size(), expected.size()) << where;
        for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i].value, expected[i].value) << where << " " << i;
    };
    for (const auto& sizes : cases) {
        // Names just the first and last size, so the case of three writes appears as 254 then 254.
        SCOPED_TRACE(::testing::Message() << sizes.front() << " then " << sizes.back());
        Archived archived;
        archived.write([&](Q7Archive& a) { writeAll(a, sizes); });
        std::vector<Number> back;
        archived.read([&](Q7Archive& a) { a.readVector(7, back); });
        expectLast(back, sizes, "binary");

        Q7MemoryStream out;
        Morv::testing::initGrowable(out, 4096);
        {
            Q7XmlArchive tree;
            tree.openWithOptions(out, Q7Archive::defaultOptions());
            writeAll(tree, sizes);
            std::vector<Number> fromTree;
            // The tree is read while still open, before close, which checks the nodes in memory
            // apart from the text made from them.
            tree.readVector(7, fromTree);
            expectLast(fromTree, sizes, "tree");
            tree.close();
        }
        Morv::testing::XmlReader reader(std::string(reinterpret_cast<const char*>(out.data()), out.size()));
        std::vector<Number> fromText;
        reader.archive.readVector(7, fromText);
        expectLast(fromText, sizes, "text");
    }
}

// A long list rewritten again and again reuses its sub-groups instead of adding empty ones
// until the group's chain is too long to search.
TEST(Q7ArchiveLists, RewritingALongListLeavesNoOrphanGroups) {
    const auto v = numbers(600);
    Archived archived;
    archived.write([&](Q7Archive& a) {
        // Three sub-groups per write over 300 writes would come to 900 if none were reused, far
        // more than one-byte keys can number.
        for (int i = 0; i < 300; ++i) a.writeObjects(7, v.begin(), v.end(), 600);
    });
    // 600 elements split into groups of 255, 255 and 90, which with the count makes four members.
    EXPECT_EQ(membersOf(archived, {7}).size(), 1u + 3u);
    std::vector<Number> back;
    archived.read([&](Q7Archive& a) { a.readVector(7, back); });
    ASSERT_EQ(back.size(), 600u);
    EXPECT_EQ(back[599].value, 599);
}

TEST(Q7ArchiveLists, PointersAndStreamForm) {
    Number a(1), b(2);
    std::vector<const Number*> pointers = {&a, &b};
    Archived archived;
    // The iterators yield pointers here instead of objects. The list reads back into plain Number
    // elements all the same.
    archived.write([&](Q7Archive& ar) { ar.writeObjects(3, pointers.begin(), pointers.end(), 2); });
    std::vector<Number> back;
    archived.read([&](Q7Archive& ar) { ar.readVector(3, back); });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].value, 2);

    Q7MemoryStream s;
    s.init(16, true, 0, false, 0);
    Q7Stream::writeObjects(s, std::vector<Number>{Number(5), Number(6)});
    // Four bytes of count, then four for each of the two elements.
    EXPECT_EQ(s.size(), 4u + 8u);
    s.seek(0);
    std::vector<Number> streamed;
    Q7Stream::readObjects(&s, streamed);
    ASSERT_EQ(streamed.size(), 2u);
    EXPECT_EQ(streamed[0].value, 5);

    // A count larger than the stream could hold is refused before anything is made for it.
    Q7MemoryStream hostile;
    hostile.init(8, true, 0, false, 0);
    // The stream holds nothing but this count of 2,147,483,647, with no element bytes behind it.
    hostile.writeInt32(0x7FFFFFFF);
    hostile.seek(0);
    EXPECT_THROW(Q7Stream::readObjects(&hostile, streamed), Q7RangeException);
}

// A list whose element fails part way through its read leaves the list the reader had, never a
// mix of its old elements and the stored ones; a whole read still reads over the elements in
// place (an element's missing item keeps its value).
TEST(Q7ArchiveLists, AListReadThatFailsPartWayLeavesTheListAsItWas) {
    // Its read fails on the value 0, after taking it.
    struct Picky : Number {
        using Number::Number;
        void unarchive(Q7Archive& a) override {
            Number::unarchive(a);
            if (value == 0) throw Q7Exception(u"Picky::unarchive", 3);
        }
        void read(Q7Stream& s) override {
            Number::read(s);
            if (value == 0) throw Q7Exception(u"Picky::read", 3);
        }
    };
    // Gives the values 100, 101 and so on, with 0 at poisonAt: stored(4, 2) is 100, 101, 0, 103.
    // Constructing and writing a Picky of 0 works; only reading it throws.
    const auto stored = [](uint32_t count, uint32_t poisonAt) {
        std::vector<Picky> list;
        for (uint32_t i = 0; i < count; ++i) list.emplace_back(i == poisonAt ? 0 : static_cast<int32_t>(100 + i));
        return list;
    };
    struct Case {
        const char* what;
        uint32_t count;
        uint32_t poisonAt;
        bool stream;
    } cases[] = {
        {"a flat list", 4, 2, false},
        {"a list in sub-groups", 300, 290, false},
        {"the stream form", 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As long as the four stored elements of the short cases, so the size alone would not
        // reveal a partial read. The values 1 to 4 differ from all stored ones.
        const std::vector<Picky> before{Picky(1), Picky(2), Picky(3), Picky(4)};
        std::vector<Picky> list = before;
        const std::vector<Picky> written = stored(c.count, c.poisonAt);
        if (c.stream) {
            Q7MemoryStream s;
            s.init(64, true, 0, false, 0);
            Q7Stream::writeObjects(s, written);
            s.seek(0);
            EXPECT_THROW(Q7Stream::readObjects(&s, list), Q7Exception);
        } else {
            Archived archived;
            archived.write([&](Q7Archive& a) { a.writeObjects(7, written.begin(), written.end(), c.count); });
            EXPECT_THROW(archived.read([&](Q7Archive& a) { a.readVector(7, list); }), Q7Exception);
        }
        ASSERT_EQ(list.size(), before.size());
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].value, before[i].value) << i;
    }
    // A whole read: elements without their item keep the values of the elements in their place.
    struct Empty : Q7Object {};
    Archived holes;
    holes.write([&](Q7Archive& a) {
        const std::vector<Empty> empties(3);
        a.writeObjects(7, empties.begin(), empties.end(), 3);
    });
    // One element shorter than the stored list: the first two are read over in place, while the
    // third has to be created and so shows the default of -1.
    std::vector<Number> list{Number(1), Number(2)};
    holes.read([&](Q7Archive& a) { a.readVector(7, list); });
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].value, 1);
    EXPECT_EQ(list[1].value, 2);
    EXPECT_EQ(list[2].value, -1);
}

// A record's list of objects read from its stream form, whose element fails part way, leaves the
// list the record had, as its archive form does.
TEST(Q7ArchiveLists, ARecordsListReadFromAStreamThatFailsPartWayLeavesTheListAsItWas) {
    using Picky = StreamPicky;
    // Both members are filled from the same stored bytes through one holder, so the list and the
    // set go through the same failure.
    struct Holder {
        std::vector<Picky> list{Picky(1), Picky(2), Picky(3), Picky(4)};
        std::set<Picky> set{Picky(1), Picky(2)};
    } holder;
    // The third element fails, after two good ones that must not appear in the holder.
    const std::vector<Picky> written{Picky(101), Picky(102), Picky(0), Picky(103)};
    const auto readBack = [&](const auto& row) {
        Q7MemoryStream s;
        s.init(64, true, 0, false, 0);
        Q7Stream::writeObjects(s, written);
        s.seek(0);
        EXPECT_THROW(record::readField(s, holder, row), Q7Exception);
    };
    readBack(record::objects(&Holder::list, 1, u""));
    ASSERT_EQ(holder.list.size(), 4u);
    for (size_t i = 0; i < holder.list.size(); ++i) EXPECT_EQ(holder.list[i].value, static_cast<int32_t>(i + 1)) << i;
    readBack(record::objects(&Holder::set, 1, u""));
    ASSERT_EQ(holder.set.size(), 2u);
    // With a size of two, the smallest and the largest element describe the whole set.
    EXPECT_EQ(holder.set.begin()->value, 1);
    EXPECT_EQ(holder.set.rbegin()->value, 2);
}

// A record's list or map of scalars whose stored count has no data of its size behind it fails
// its read and keeps what the record had: never emptied.
TEST(Q7ArchiveLists, AScalarListWhoseDataFailsItsReadLeavesTheListAsItWas) {
    namespace kit = Morv::testing;
    using kit::groupItem;
    using kit::scalarItem;
    // Three elements counted, four bytes of data: too short for three UINT32, the wrong size
    // for three bytes.
    const auto damagedArray = [](uint8_t key) {
        // Item 1 is the count and item 2 the raw data. Three UINT32 would need 12 bytes and three
        // single bytes just 3, so the 4 bytes given fit neither.
        return groupItem(key, {scalarItem<uint32_t>(1, 3), {2, Q7Archive::Type::BINARY, kit::Bytes{1, 2, 3, 4}, {}}});
    };
    // Item 8: the values of a map whose keys, at item 9, read.
    const kit::Bytes damaged = kit::handArchive(
        {damagedArray(7), damagedArray(8), kit::arrayItem<uint32_t>(9, {1, 2, 3})});
    struct Holder {
        std::map<uint32_t, uint32_t> map{{5, 50}};
    } holder;
    // Copies taken before any read, as the cases work on the live containers through references.
    const std::map<uint32_t, uint32_t> map = holder.map;
    const std::vector<uint32_t> words{11, 12};
    const std::set<uint16_t> keys{31, 32};
    std::vector<uint32_t> wordList = words;
    std::set<uint16_t> keySet = keys;
    std::vector<int32_t> rowList{41, 42};
    const std::vector<int32_t> row = rowList;
    struct Case {
        const char* what;
        std::function<void(Q7Archive&)> read;
        // Compares the case's own container with its copy. The containers differ in type, so the
        // comparison is wrapped instead of the values being stored in the case.
        std::function<bool()> kept;
    } cases[] = {
        {"a record's list", [&](Q7Archive& a) { record::unarchiveList<uint32_t>(a, 7, wordList, {}); },
         [&] { return wordList == words; }},
        {"a record's list of another width", [&](Q7Archive& a) { record::unarchiveList<uint32_t>(a, 7, rowList, {}); },
         [&] { return rowList == row; }},
        {"a record's set", [&](Q7Archive& a) { record::unarchiveList<uint8_t>(a, 7, keySet, {}); },
         [&] { return keySet == keys; }},
        {"a record's map",
         [&](Q7Archive& a) { record::unarchiveField(a, holder, record::pairs<uint32_t, uint32_t>(&Holder::map, 9, u"", 8, u"")); },
         [&] { return holder.map == map; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the map case the keys at item 9 are readable and only the values at item 8 fail, so
        // the map must not change before both halves have been read.
        EXPECT_THROW(kit::readArchive(damaged, c.read), Q7Exception);
        EXPECT_TRUE(c.kept());
    }
}

TEST(Q7ArchiveOptional, DefaultsAreNotWrittenAndAreReadBack) {
    Archived archived;
    archived.write([&](Q7Archive& a) {
        // The last two arguments are the value and its default. Item 1 equals its default and is
        // left out, while item 2 holds 6 against a default of 5 and is written.
        ArchiveWriter::writeInt32(a, 1, 5, 5);
        ArchiveWriter::writeInt32(a, 2, 6, 5);
        ArchiveWriter::writeBool(a, 3, false, false);
        ArchiveWriter::writeInt8(a, 4, -1, 0);
    });
    archived.read([&](Q7Archive& a) {
        // x and b start out different from what they should end as, so the checks show that the
        // reader assigns the default when the item is absent.
        int32_t x = 0, y = 0;
        bool b = true;
        int8_t c = 0;
        // False means that the item was absent and the default was used, not that the read failed.
        EXPECT_FALSE(ArchiveReader::readInt32(a, 1, x, 5));
        EXPECT_EQ(x, 5);
        EXPECT_TRUE(ArchiveReader::readInt32(a, 2, y, 5));
        EXPECT_EQ(y, 6);
        EXPECT_FALSE(ArchiveReader::readBool(a, 3, b, false));
        EXPECT_FALSE(b);
        EXPECT_TRUE(ArchiveReader::readInt8(a, 4, c, 0));
        EXPECT_EQ(c, -1);
    });
    Q7String text(u"x");
    EXPECT_TRUE(hasValue(text));
    resetValue(text);
    EXPECT_FALSE(hasValue(text));
    Q7Time time(2024, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(hasValue(time));
    resetValue(time);
    EXPECT_FALSE(hasValue(time));
}

TEST(VariableType, HoldsAnObjectsArchive) {
    struct Empty : Q7Object {};
    const VariableType empty{Empty()};
    // An object without items still makes an archive of its own. That differs from a VariableType
    // without an object, which StoredForms sees at size 0.
    EXPECT_EQ(empty.size(), 40u);

    const VariableType seven{Number(7)};
    Number back;
    EXPECT_TRUE(seven.getObject(back));
    EXPECT_EQ(back.value, 7);
    // Equality goes by content: two values built separately from equal objects are equal.
    EXPECT_EQ(VariableType(Number(7)), seven);
    EXPECT_NE(VariableType(Number(8)), seven);
    EXPECT_NE(empty, seven);

    VariableType source{Number(1)};
    const VariableType copy = source;
    // The copy must not follow later changes to its source, so it still yields 1 below.
    source.setObject(Number(2));
    Number fromCopy;
    copy.getObject(fromCopy);
    EXPECT_EQ(fromCopy.value, 1);

    Number untouched(55);
    // Holding no object counts as success and leaves the target untouched. Damaged content, tested
    // next, leaves it untouched too but returns false.
    EXPECT_TRUE(VariableType().getObject(untouched));
    EXPECT_EQ(untouched.value, 55);
}

TEST(VariableType, DamagedBytesGiveFalse) {
    const VariableType seven{Number(7)};
    Q7MemoryStream s;
    s.init(64, true, 0, false, 0);
    seven.write(s);
    // Index 4 because four bytes come before the archive in the stream form; they are all that a
    // VariableType without an object writes.
    s.data()[4] ^= 0xFF;  // the first byte of the archive's magic
    s.seek(0);
    VariableType damaged;
    // Reading takes the damaged bytes without complaint. The damage comes out in getObject, when
    // the archive inside is opened.
    damaged.read(s);
    Number n(55);
    EXPECT_FALSE(damaged.getObject(n));
    EXPECT_EQ(n.value, 55);
}

TEST(VariableType, StoredForms) {
    const VariableType empty;
    Q7MemoryStream s;
    s.init(8, true, 0, false, 0);
    empty.write(s);
    EXPECT_EQ(s.size(), 4u);

    const VariableType seven{Number(7)};
    VariableType back;
    Archived archived;
    // Starts as true, so the expected false can only come from the lookup in the callback.
    bool emptyHasItem = true;
    archived.write([&](Q7Archive& a) {
        seven.archive(a);
    });
    archived.read([&](Q7Archive& a) { back.unarchive(a); });
    EXPECT_EQ(back, seven);
    Archived none;
    none.write([&](Q7Archive& a) { empty.archive(a); });
    none.read([&](Q7Archive& a) {
        emptyHasItem = a.itemInfo(1);
        // back still holds the seven from the read above. A missing item must clear it, or the old
        // object would survive the read.
        back.unarchive(a);
    });
    EXPECT_FALSE(emptyHasItem);
    EXPECT_EQ(back.size(), 0u);

    std::vector<VariableType> values = {seven, empty};
    Q7MemoryStream vs;
    vs.init(64, true, 0, false, 0);
    Q7Stream::writeObjects(vs, values);
    vs.seek(0);
    std::vector<VariableType> valuesBack;
    Q7Stream::readObjects(&vs, valuesBack);
    ASSERT_EQ(valuesBack.size(), 2u);
    EXPECT_EQ(valuesBack[0], seven);
}

namespace {

// Each kind of container row a record has, with what it holds before a read.
struct RowsOfEveryKind {
    // These starting values are smaller than the stored ones used below, and each container starts
    // one element short of its stored counterpart, so old and new contents cannot be confused.
    std::vector<int32_t> list{1, 2, 3};
    std::set<uint16_t> set{4, 5};
    std::map<uint32_t, uint32_t> map{{6, 60}, {7, 70}};
    std::vector<StreamPicky> objects{StreamPicky(8), StreamPicky(9)};
    std::set<StreamPicky> objectSet{StreamPicky(10)};
    std::vector<uint8_t> counted{7, 8, 9};
};

// Number has no equality operator, so containers of such elements are compared by their value
// member, and the others with their own ==. The four-iterator std::equal also returns false when
// the lengths differ.
template <typename T>
bool sameRow(const T& a, const T& b) {
    if constexpr (requires { a.begin()->value; })
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const auto& x, const auto& y) { return x.value == y.value; });
    else return a == b;
}

}  // namespace

// A row of every kind read from its stored form cut at every length, in both forms, is read
// whole or fails and keeps what the record held: never emptied, never a part of the stored
// elements.
TEST(Q7ArchiveLists, EveryKindOfRowReadFromACutInputIsReadWholeOrKeptAsItWas) {
    namespace kit = Morv::testing;
    // The values fit the narrower types some rows are stored in, and no StreamPicky is 0, so a
    // failed read comes from the cut and not from the element.
    RowsOfEveryKind stored;
    stored.list = {101, 102, 103, 104};
    stored.set = {111, 112, 113};
    stored.map = {{121, 1}, {122, 2}, {123, 3}};
    stored.objects = {StreamPicky(131), StreamPicky(132), StreamPicky(133)};
    stored.objectSet = {StreamPicky(141), StreamPicky(142)};
    stored.counted = {101, 102, 103, 104};
    // The row says how a container is stored, and the member pointer picks the same container for
    // the comparison. Both must name the same member.
    const auto check = [&](const char* what, const auto& row, auto member) {
        SCOPED_TRACE(what);
        const RowsOfEveryKind before;
        const kit::Bytes archived = kit::archiveBytes([&](Q7Archive& a) { record::archiveField(a, stored, row); });
        Q7MemoryStream written;
        kit::initGrowable(written);
        record::writeField(written, stored, row);
        const kit::Bytes streamed = kit::bytesOf(written);
        for (const bool archiveForm : {false, true}) {
            const kit::Bytes& whole = archiveForm ? archived : streamed;
            // Runs from empty input up to and including the full length, so the last round is the
            // uncut form.
            for (size_t cut = 0; cut <= whole.size(); ++cut) {
                SCOPED_TRACE(::testing::Message() << (archiveForm ? "archive" : "stream") << " cut at " << cut);
                // A fresh target for each cut keeps the result of one read from hiding that of the
                // next.
                RowsOfEveryKind target;
                const kit::Bytes bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
                bool read = true;
                try {
                    if (archiveForm) {
                        kit::readArchive(bytes, [&](Q7Archive& a) { record::unarchiveField(a, target, row); });
                    } else {
                        Q7MemoryStream s;
                        kit::load(s, bytes);
                        record::readField(s, target, row);
                    }
                } catch (const Q7Exception&) {
                    // Only a Q7Exception counts as a refusal; an exception of another kind leaves
                    // the lambda and fails the test.
                    read = false;
                }
                // A shortened input may still be accepted, but then the result has to equal the
                // full stored row. After a refusal it has to equal the starting values.
                EXPECT_TRUE(sameRow(target.*member, read ? stored.*member : before.*member));
                if (cut == whole.size()) {
                    // Without this, a reader that refused every input would pass the check above.
                    EXPECT_TRUE(read);
                }
            }
        }
    };
    // The template argument is the stored type, here narrower than the int32_t elements of the
    // member, so the read also converts.
    check("a scalar list", record::row<int16_t>(&RowsOfEveryKind::list, 1, u"list"), &RowsOfEveryKind::list);
    check("a set", record::row<uint8_t>(&RowsOfEveryKind::set, 2, u"set"), &RowsOfEveryKind::set);
    check("a map", record::pairs<uint32_t, uint16_t>(&RowsOfEveryKind::map, 3, u"keys", 4, u"values"),
          &RowsOfEveryKind::map);
    check("an object list", record::objects(&RowsOfEveryKind::objects, 5, u"objects"), &RowsOfEveryKind::objects);
    check("an object set", record::objects(&RowsOfEveryKind::objectSet, 6, u"objectSet"),
          &RowsOfEveryKind::objectSet);
    // Wraps an ordinary row so that its count takes one byte; the four stored elements are well
    // within that.
    check("a list with a one-byte count", record::countByte(record::row(&RowsOfEveryKind::counted, 7, u"counted")),
          &RowsOfEveryKind::counted);
}
