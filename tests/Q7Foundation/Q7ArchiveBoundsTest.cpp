// What no archive input may make the readers do: allocate by a size the input does not hold,
// read back a tree its own writer cannot save readably, or recurse without end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7TreedArchiveTestSupport.h"

namespace Morv {
namespace {

using namespace testing;
using Type = Q7Archive::Type;

const char16_t* const corrupt = u"Q7Archive::findItem(), the archive may be corrupt";

std::string inRoot(const std::string& elements) {
    return declaration + "<root version=\"1\">" + elements + "</root>";
}

// A group's "datasize" is no size of anything it holds: taken from the text, a wide string's
// second part sized by it asked for 4 GB.
TEST(Q7ArchiveBoundsTest, AGroupsDataSizeFromTheTextIsNotTaken) {
    const std::string text = inRoot(
        "<Count type=\"uint16\" key=\"1\">3000</Count>"
        "<First type=\"binary\" key=\"2\" datasize=\"3\">QUJD</First>"
        "<Rest type=\"object\" key=\"3\" datasize=\"4294967295\"></Rest>");
    XmlReader reader(text);
    EXPECT_EQ(reader.archive.readDataSize(3), 0u);
    std::string taken;
    Q7String::unarchiveUtf8Items(reader.archive, [&](const char* bytes, uint32_t n) { taken.assign(bytes, n); });
    // The first part promises 3,000 bytes and holds three; nothing beyond the text is read.
    EXPECT_LE(taken.size(), 3000u);
}

TEST(Q7ArchiveBoundsTest, ListCountsBeyondTheTextAreRefused) {
    for (const uint32_t count : {0xFFFFFFFFu, 50000000u}) {
        XmlReader reader(inRoot("<L type=\"object\" key=\"3\"><C type=\"uint32\" key=\"1\">" + std::to_string(count) +
                                "</C><E type=\"object\" key=\"2\"/></L>"));
        std::vector<Point> points;
        expectFailure([&] { reader.archive.readVector(3, points); }, Q7Archive::Corrupt,
                      u"Q7TreedArchive::readArrayCount(), the archive may be corrupt");
    }
}

// The writer keeps either an element's value or its children, so a value with element
// children would not read back once saved; a string's children do.
TEST(Q7ArchiveBoundsTest, ElementChildrenOfAValueAreRefused) {
    // The value may follow the children: it read, and once saved without it did not.
    for (const std::string type : {"int32", "binary\" datasize=\"0", "float64", "bool"}) {
        const std::string text =
            inRoot("<a type=\"" + type + "\" key=\"1\"><b type=\"int32\" key=\"2\">1</b>1</a>");
        expectOpenFailure(text, 8, u"ParserResult::PARSE_FAIL_INVALID_TAG");
    }
    // After the value's text the reader never took children, and the value saves as it was.
    XmlReader valueFirst(inRoot("<a type=\"int32\" key=\"1\">12<b type=\"int32\" key=\"2\">1</b></a>"));
    int32_t value = 0;
    EXPECT_TRUE(valueFirst.archive.read(1, value));
    EXPECT_EQ(value, 12);

    XmlReader stringWithChildren(inRoot("<s type=\"string\" key=\"1\"><b type=\"int32\" key=\"2\">1</b></s>"));
    const Q7String saved = stringWithChildren.archive.toString();
    XmlReader again(saved.encode(*utf8Locale));
    EXPECT_EQ(again.archive.toString(), saved);
}

// A record that holds its own kind.
struct Chain : Q7Object {
    void archive(Q7Archive& archive) const override { archive.writeObject(1, Chain()); }
};

TEST(Q7ArchiveBoundsTest, ARecordHoldingItsOwnKindIsRefusedAtTheNestingLimit) {
    Q7MemoryStream binary;
    initGrowable(binary);
    Q7Archive archive;
    archive.open(binary, true);
    expectFailure([&] { archive.writeObject(1, Chain()); }, Q7Archive::Corrupt,
                  u"Q7Archive::writeObject(), nested too deep");
    expectFailure([] { writeXml([](Q7XmlArchive& a) { a.writeObject(1, Chain()); }); }, Q7Archive::Corrupt,
                  u"Q7TreedArchive::writeObject(), nested too deep");
}

// As deep as objects may go, the tree still saves and reads back.
struct Levels : Q7Object {
    explicit Levels(uint32_t left) : m_left(left) {}
    void archive(Q7Archive& archive) const override {
        archive.write<int32_t>(2, static_cast<int32_t>(m_left));
        if (m_left > 1) archive.writeObject(1, Levels(m_left - 1));
    }
    void unarchive(Q7Archive& archive) override {
        int32_t left = 0;
        archive.read(2, left);
        ++reached;
        Levels inner(0);
        archive.readObject(1, inner);
    }
    uint32_t m_left;
    static inline uint32_t reached = 0;
};

TEST(Q7ArchiveBoundsTest, ObjectsAsDeepAsTheTextTakesSaveAndReadBack) {
    const uint32_t deepest = Q7Archive::maxNesting - 2;
    const std::string text = writeXml([&](Q7XmlArchive& a) { a.writeObject(1, Levels(deepest)); });
    XmlReader reader(text);
    Levels::reached = 0;
    Levels levels(0);
    EXPECT_TRUE(reader.archive.readObject(1, levels));
    EXPECT_EQ(Levels::reached, deepest);
    expectFailure([] { writeXml([](Q7XmlArchive& a) { a.writeObject(1, Levels(Q7Archive::maxNesting - 1)); }); },
                  Q7Archive::Corrupt, u"Q7TreedArchive::writeObject(), nested too deep");
}

// 20,000 groups nested in 200 KB: the dump would indent each line by its depth.
TEST(Q7ArchiveBoundsTest, TheDumpRefusesNestingBeyondTheLimit) {
    for (const uint32_t depth : {Q7Archive::maxNesting, Q7Archive::maxNesting + 1, 20000u}) {
        Bytes bytes = archiveHeader(30);
        for (uint32_t i = 0; i < depth; ++i) appendHeader(bytes, 1, Type::PATH, 0, i + 1 < depth ? 40 + 10 * i : 0);
        Q7MemoryStream stream;
        load(stream, bytes);
        Q7Archive archive;
        archive.open(stream, false);
        if (depth <= Q7Archive::maxNesting) {
            const Q7String dump = archive.toString();
            EXPECT_NE(dump.str().find(std::u16string(2 * depth, u' ') + u"[1:PATH]"), std::u16string::npos);
        } else {
            expectFailure([&] { archive.toString(); }, Q7Archive::Corrupt, corrupt);
        }
    }
}

}  // namespace
}  // namespace Morv
