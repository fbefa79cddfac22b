// Stored counts that callers size their storage by: a list or array that claims more
// elements than its group holds is refused before anything is allocated.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7TreedArchiveTestSupport.h"

namespace Morv::testing {
namespace {

const char16_t* const corrupt = u"Q7Archive::findItem(), the archive may be corrupt";

// A list group at key 3 holding the count item and the given number of member groups.
Bytes listGroup(uint32_t count, uint32_t members) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    archive.createGroup(3);
    archive.pathInto(3);
    archive.write<uint32_t>(1, count);
    for (uint32_t i = 0; i < members; ++i) archive.createGroup(static_cast<uint8_t>(i + 2));
    archive.pathOut();
    archive.close();
    return bytesOf(stream);
}

struct CountCase {
    const char* what;
    uint32_t count;
    uint32_t members;
    bool refused;
};

TEST(Q7ArchiveCountTest, AListCountIsBoundByItsGroupsMembers) {
    const CountCase cases[] = {
        {"all elements there", 3, 3, false},
        {"empty list", 0, 0, false},
        {"one element missing", 4, 3, true},
        {"no elements", 1, 0, true},
        {"255 in two sub-groups", 255, 1, false},
        {"510 in two sub-groups", 510, 2, false},
        {"511 in two sub-groups", 511, 2, true},
        {"three levels in one group", 65000, 1, false},
        {"three levels beyond", 65025u * 2 + 1, 2, true},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        Q7MemoryStream stream;
        // Room enough that only the group, not the stream's length, bounds the count.
        Bytes bytes = listGroup(c.count, c.members);
        bytes.resize(bytes.size() + 70000, 0);
        load(stream, bytes);
        Q7Archive archive;
        archive.open(stream, false);
        if (c.refused) expectFailure([&] { archive.readArrayCount(3); }, Q7Archive::Corrupt, corrupt);
        else EXPECT_EQ(archive.readArrayCount(3), c.count);
    }
}

TEST(Q7ArchiveCountTest, AnArrayCountIsBoundByItsDataBytes) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    const uint16_t values[3] = {1, 2, 3};
    archive.writeArray(4, values, 3);
    // The same data under a count that claims more than its six bytes.
    archive.writeArray(5, values, 3);
    archive.pathInto(5);
    archive.write<uint32_t>(1, 7u);
    archive.pathOut();
    archive.close();
    Q7Archive reader;
    stream.seek(0);
    reader.open(stream, false);
    EXPECT_EQ(reader.readArrayCount(4), 3u);
    expectFailure([&] { reader.readArrayCount(5); }, Q7Archive::Corrupt, corrupt);
}

TEST(Q7ArchiveCountTest, ATreeListCountItemBeyondItsGroupIsRefused) {
    const std::string text = writeXml([](Q7XmlArchive& a) {
        a.createGroup(3);
        a.pathInto(3);
        a.write<uint32_t>(1, 4000000000u);
        a.createGroup(2);
        a.pathOut();
    });
    XmlReader reader(text);
    std::vector<Point> points;
    expectFailure([&] { reader.archive.readVector(3, points); }, Q7Archive::Corrupt,
                  u"Q7TreedArchive::readArrayCount(), the archive may be corrupt");
    EXPECT_TRUE(points.empty());
}

// Reads the object at key 3 inside itself, as nested records do.
struct Nested : Q7Object {
    void unarchive(Q7Archive& archive) override {
        Nested inner;
        archive.readObject(3, inner);
    }
};

TEST(Q7ArchiveCountTest, AGroupLinkedInsideItselfIsRefused) {
    // The root's only member is the group at key 3, whose first member is that group again.
    Bytes bytes = archiveHeader(30);
    appendHeader(bytes, 3, Q7Archive::Type::PATH, 0, 30);
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    Nested record;
    expectFailure([&] { record.unarchive(archive); }, Q7Archive::Corrupt, corrupt);
}

TEST(Q7ArchiveCountTest, NestingDeeperThanTheLimitIsRefused) {
    // The XML form's nesting limit.
    const uint32_t limit = 256;
    for (uint32_t depth : {limit - 1, limit + 20}) {
        Q7MemoryStream stream;
        initGrowable(stream);
        Q7Archive writer;
        writer.open(stream, true);
        for (uint32_t i = 0; i < depth; ++i) {
            writer.createGroup(3);
            writer.pathInto(3);
        }
        writer.close();
        stream.seek(0);
        Q7Archive archive;
        archive.open(stream, false);
        Nested record;
        if (depth < limit) EXPECT_NO_THROW(record.unarchive(archive));
        else expectFailure([&] { record.unarchive(archive); }, Q7Archive::Corrupt, corrupt);
    }
}

TEST(Q7ArchiveCountTest, BeginWriteOpensForWritingWithTheOptions) {
    Q7MemoryStream viaAlias, viaOptions;
    initGrowable(viaAlias);
    initGrowable(viaOptions);
    Q7Archive a, b;
    a.beginWrite(viaAlias);
    b.openWithOptions(viaOptions, Q7Archive::defaultOptions());
    EXPECT_TRUE(a.isAppendOnly());
    a.write<uint8_t>(1, 2);
    b.write<uint8_t>(1, 2);
    a.close();
    b.close();
    EXPECT_EQ(bytesOf(viaAlias), bytesOf(viaOptions));
}

TEST(Q7StringNarrowTest, AssignNarrowEndsAtTheFirstZeroByte) {
    Q7String text(u"old");
    text.assignNarrow("caf\xC3\xA9\0tail");
    EXPECT_EQ(text.str(), u"caf\u00E9");
    text.assignNarrow("");
    EXPECT_TRUE(text.isEmpty());
    text.assignNarrow(nullptr);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(conversionLocaleName().empty());
}

}  // namespace
}  // namespace Morv::testing
