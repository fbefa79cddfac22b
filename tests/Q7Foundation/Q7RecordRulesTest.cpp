// Rule rows of the record engine: absent-item rules, write rules, the stream rule, lists stored
// as another element type, and the presence that hooks receive.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace testing;
using Type = Q7Archive::Type;

// Shows how one table of rows drives four conversions, archive and stream, each written and read.
// Ruled gives each row a different rule, while Defaulted has rows left out of the archive at their
// default; both pass their table to the record functions. The tests compare written bytes with
// hand-built ones, read hand-built archives back into changed objects, and finally send an object
// through the binary, XML and stream forms. A separate test drives the archive's group path
// directly.
struct Ruled : Q7Object {
    uint8_t version = 1;
    int32_t zeroed = 5;
    int32_t fallback = 5;
    int32_t kept = 5;
    // Stored as one byte each.
    std::vector<int32_t> codes{300, 2};
    std::set<uint16_t> flags;
    Q7String text{u"t"};
    uint8_t hooked = 0;

    static constexpr auto fields = std::tuple{
        record::row(&Ruled::version, 128, u"version").keepWhenAbsent().writtenAs(3).notStreamed(),
        record::row(&Ruled::zeroed, 1, u"zeroed"),
        record::row(&Ruled::fallback, 2, u"fallback").absentAs(-9),
        record::row(&Ruled::kept, 3, u"kept").keepWhenAbsent(),
        record::row<uint8_t>(&Ruled::codes, 4, u"codes"),
        record::row(&Ruled::flags, 5, u"flags").whenNotEmpty(),
        record::row(&Ruled::text, 6, u"text"),
        record::row(&Ruled::hooked, 7, u"hooked").readByHook(),
    };

    void archive(Q7Archive& a) const override { record::archiveFields(a, *this, fields); }
    // Keeps the returned presence, which Defaulted does without: the hooked row leaves its member
    // untouched, so this is the trace that its item came.
    void unarchive(Q7Archive& a) override { present = record::unarchiveRows(a, *this, fields); }
    void write(Q7Stream& s) const override { record::writeFields(s, *this, fields); }
    void read(Q7Stream& s) override { record::readFields(s, *this, fields); }

    // Replaced whole by each unarchive. Ids 1 to 7 equal the rows' zero-based places in the tuple,
    // with version (id 128) at place 0; a row inserted between them would end that match.
    record::Presence present;
};

TEST(Q7RecordRulesTest, WriteRules) {
    Ruled r;
    // Differs from both the initial 1 and the constant 3, so the 3 expected below can come from
    // nowhere but writtenAs.
    r.version = 9;
    // The constant instead of the member, list elements at the stored width, no empty set.
    const Bytes expected = handArchive({
        scalarItem<uint8_t>(128, 3),
        scalarItem<int32_t>(1, 5),
        scalarItem<int32_t>(2, 5),
        scalarItem<int32_t>(3, 5),
        groupItem(4, {scalarItem<uint32_t>(1, 2), {2, Type::BINARY, Bytes{44, 2}, {}}}),
        stringItem(6, "t"),
        scalarItem<uint8_t>(7, 0),
    });
    // The code 300 is 256 + 44, so its stored byte is 44.
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { r.archive(a); }), expected);

    // Given out of order: the set iterates ascending, so the stream has 1 before 7.
    r.flags = {7, 1};
    Bytes stream;
    // The stream begins with zeroed, fallback and kept, since version is not streamed.
    for (int32_t v : {5, 5, 5}) append32(stream, static_cast<uint32_t>(v));
    append32(stream, 2);
    stream.insert(stream.end(), {44, 2});
    append32(stream, 2);
    stream.insert(stream.end(), {1, 0, 7, 0});
    stream.insert(stream.end(), {1, 0, 't', 0});
    EXPECT_EQ(streamBytes(r), stream);
}

TEST(Q7RecordRulesTest, AbsentRulesAndPresence) {
    Ruled r;
    // Values unlike the defaults make it visible whether a missing item keeps the member or clears
    // it.
    r.version = 4;
    r.flags = {3};
    readArchive(handArchive({scalarItem<uint8_t>(7, 8)}), [&](Q7Archive& a) { r.unarchive(a); });
    EXPECT_EQ(r.version, 4);
    EXPECT_EQ(r.zeroed, 0);
    EXPECT_EQ(r.fallback, -9);
    EXPECT_EQ(r.kept, 5);
    EXPECT_TRUE(r.codes.empty());
    EXPECT_TRUE(r.flags.empty());
    EXPECT_TRUE(r.text.isEmpty());
    // A row read by a hook is only reported.
    EXPECT_EQ(r.hooked, 0);
    EXPECT_TRUE(r.present[7]);
    EXPECT_FALSE(r.present[1]);

    // Stored elements widen back into the member; a set collapses repeats.
    readArchive(handArchive({groupItem(4, {scalarItem<uint32_t>(1, 3), {2, Type::BINARY, Bytes{255, 0, 255}, {}}}),
                             groupItem(5, {scalarItem<uint32_t>(1, 3), {2, Type::BINARY, Bytes{2, 0, 2, 0, 1, 0}, {}}})}),
                [&](Q7Archive& a) { r.unarchive(a); });
    // The stored byte is unsigned, so 255 comes back as 255 and not as -1.
    EXPECT_EQ(r.codes, (std::vector<int32_t>{255, 0, 255}));
    EXPECT_EQ(r.flags, (std::set<uint16_t>{1, 2}));
    EXPECT_TRUE(r.present[4] && r.present[5] && !r.present[7]);
}

// Members stored only when they differ from their default, which an absent item gives back.
struct Defaulted : Q7Object {
    int8_t result = 0;
    // Must equal the omittedWhen value of its row, or a fresh object would no longer archive to
    // nothing.
    int32_t index = -1;
    Q7String name;

    static constexpr auto fields = std::tuple{
        record::row(&Defaulted::result, 1, u"").omittedWhen(0),
        record::row(&Defaulted::index, 2, u"").omittedWhen(-1),
        record::row(&Defaulted::name, 3, u"").whenNotEmpty(),
    };

    void archive(Q7Archive& a) const override { record::archiveFields(a, *this, fields); }
    void unarchive(Q7Archive& a) override { record::unarchiveFields(a, *this, fields); }
    void write(Q7Stream& s) const override { record::writeFields(s, *this, fields); }
    void read(Q7Stream& s) override { record::readFields(s, *this, fields); }
};

TEST(Q7RecordRulesTest, DefaultsAreNotStoredAndAbsentItemsRestoreThem) {
    Defaulted d;
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { d.archive(a); }), handArchive({}));
    // The stream form always carries them.
    Bytes stream{0};
    append32(stream, 0xFFFFFFFFu);
    stream.insert(stream.end(), {0, 0});
    EXPECT_EQ(streamBytes(d), stream);

    d.result = -3;
    // Zero is stored here, because the row compares with -1 and not with zero.
    d.index = 0;
    d.name = u"n";
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { d.archive(a); }),
              handArchive({scalarItem<int8_t>(1, -3), scalarItem<int32_t>(2, 0), stringItem(3, "n")}));
    readArchive(handArchive({}), [&](Q7Archive& a) { d.unarchive(a); });
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.index, -1);
    EXPECT_TRUE(d.name.isEmpty());
}

TEST(Q7RecordRulesTest, PathOutToLeavesTheGroupsAFailedReadEntered) {
    const Bytes bytes = handArchive({groupItem(1, {groupItem(2, {groupItem(3, {})})}), scalarItem<int32_t>(4, 7)});
    readArchive(bytes, [](Q7Archive& a) {
        const size_t depth = a.path().size();
        a.pathInto(1);
        a.pathInto(2);
        a.pathInto(3);
        // One call leaves all three groups; item 4 lies beside group 1, so the read below finds it
        // only from the starting level.
        a.pathOutTo(depth);
        int32_t value = 0;
        EXPECT_TRUE(a.read<int32_t>(4, value));
        EXPECT_EQ(value, 7);
        a.pathOutTo(0);  // the root stays
        EXPECT_EQ(a.path().size(), depth);
    });
}

TEST(Q7RecordRulesTest, FormsRoundTripAndHostileCountsFail) {
    Ruled r;
    r.zeroed = -1;
    // Each code must fit one byte to come back equal; 300 would return as 44.
    r.codes = {1, 2, 3};
    r.flags = {65535};
    r.text = u"\u00e9";
    const auto equal = [](const Ruled& a, const Ruled& b) { return record::equalFields(a, b, Ruled::fields); };
    Ruled binary, xml, stream;
    roundTripBinary(r, binary);
    roundTripXml(r, xml);
    readStream(streamBytes(r), stream);
    // Both archive forms carry the constant 3, while r holds 1, so version is levelled before
    // comparing. The stream copy needs no such step: it keeps its initial 1.
    binary.version = xml.version = r.version;
    EXPECT_TRUE(equal(binary, r) && equal(xml, r) && equal(stream, r));

    Bytes hostile;
    for (int32_t v : {5, 5, 5}) append32(hostile, static_cast<uint32_t>(v));
    // The count of codes claims 4294967295 elements with no bytes behind it, and the read must
    // throw.
    append32(hostile, 0xFFFFFFFFu);
    EXPECT_THROW(readStream(hostile, stream), Q7RangeException);
}

}  // namespace
}  // namespace Morv
