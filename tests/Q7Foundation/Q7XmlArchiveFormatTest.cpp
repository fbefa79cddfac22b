// The exact text the XML archive writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Q7TreedArchiveTestSupport.h"

namespace Morv {
namespace {

using namespace testing;
using Element = Q7TreedArchiveElement;

// Pins down the text that comes out of a Q7XmlArchive, down to tabs and line breaks. Tests fill an
// archive through writeXml, which opens it on a memory stream, runs the fill and closes it, and
// compare the result with a literal or with document(). Single values come first, then nested
// groups, unnamed lists and names that need replacing, some of them read back by key through
// XmlReader. The last tests look at the tree before closing, and at the two ways saving is
// refused: an exception for too much depth, and a false result with an assertion report for an
// unknown type code.
TEST(Q7XmlArchiveFormatTest, EmptyTreeIsTheDeclarationAndAnEmptyRoot) {
    EXPECT_EQ(writeXml([](Q7XmlArchive&) {}),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<root version=\"1\">\n</root>\n");
}

TEST(Q7XmlArchiveFormatTest, RootElementNamesTheDocumentElement) {
    // A root element set by the caller brings its type and key into the start tag, which the
    // default root does not have. The type is written as "object" even though the element is
    // marked as an array.
    auto rootTag = std::make_shared<Element>();
    rootTag->setName(Q7String(u"ConfigurationSet"));
    rootTag->setKey(1);
    rootTag->setArray(true);  // only the type code shows
    EXPECT_EQ(writeXml([](Q7XmlArchive&) {}, rootTag),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<ConfigurationSet version=\"1\" type=\"object\" key=\"1\">\n</ConfigurationSet>\n");
}

// The line holds the element alone; the test puts the line break and the single tab in front of
// it.
struct LeafCase {
    const char* what;
    std::function<void(Q7XmlArchive&)> write;
    std::string line;
};

class Q7XmlArchiveLeafTest : public ::testing::TestWithParam<LeafCase> {};

TEST_P(Q7XmlArchiveLeafTest, WritesOneLineAtDepthOne) {
    EXPECT_EQ(writeXml(GetParam().write), document("\n\t" + GetParam().line)) << GetParam().what;
}

// The integers sit mostly at the ends of their ranges, where a wrong width or sign would show.
// Floating-point values have six fixed decimals, so 1e-7 loses its value and becomes 0.000000. In
// strings the characters &, < and > are escaped and quotes are not; a string that already reads
// "&lt;" becomes "&amp;lt;", so that decoding it once gives the original back. A zero unit is
// written as a character reference.
INSTANTIATE_TEST_SUITE_P(
    Values, Q7XmlArchiveLeafTest,
    ::testing::Values(
        LeafCase{"int32", [](Q7XmlArchive& a) { a.write(3, int32_t{-5}, u"Width"); },
                 "<Width type=\"int32\" key=\"3\">-5</Width>"},
        LeafCase{"bool", [](Q7XmlArchive& a) { a.write(1, true, u"On"); }, "<On type=\"bool\" key=\"1\">1</On>"},
        LeafCase{"int8", [](Q7XmlArchive& a) { a.write(2, int8_t{-128}, u"A"); }, "<A type=\"int8\" key=\"2\">-128</A>"},
        LeafCase{"uint8", [](Q7XmlArchive& a) { a.write(255, uint8_t{255}, u"A"); },
                 "<A type=\"uint8\" key=\"255\">255</A>"},
        LeafCase{"int16", [](Q7XmlArchive& a) { a.write(0, int16_t{-300}, u"A"); }, "<A type=\"int16\" key=\"0\">-300</A>"},
        LeafCase{"uint16", [](Q7XmlArchive& a) { a.write(4, uint16_t{65535}, u"A"); },
                 "<A type=\"uint16\" key=\"4\">65535</A>"},
        LeafCase{"uint32", [](Q7XmlArchive& a) { a.write(5, uint32_t{4294967295u}, u"A"); },
                 "<A type=\"uint32\" key=\"5\">4294967295</A>"},
        LeafCase{"int64", [](Q7XmlArchive& a) { a.write(6, int64_t{INT64_MIN}, u"A"); },
                 "<A type=\"int64\" key=\"6\">-9223372036854775808</A>"},
        LeafCase{"uint64", [](Q7XmlArchive& a) { a.write(7, uint64_t{UINT64_MAX}, u"A"); },
                 "<A type=\"uint64\" key=\"7\">18446744073709551615</A>"},
        LeafCase{"float32", [](Q7XmlArchive& a) { a.write(8, 0.5f, u"F"); }, "<F type=\"float32\" key=\"8\">0.500000</F>"},
        LeafCase{"float64 below six decimals", [](Q7XmlArchive& a) { a.write(9, 1e-7, u"F"); },
                 "<F type=\"float64\" key=\"9\">0.000000</F>"},
        LeafCase{"string with markup", [](Q7XmlArchive& a) { a.writeObject(1, Q7String(u"a<b&c>\"'"), u"S"); },
                 "<S type=\"string\" key=\"1\">a&lt;b&amp;c&gt;\"'</S>"},
        LeafCase{"string holding an entity", [](Q7XmlArchive& a) { a.writeObject(1, Q7String(u"&lt;"), u"S"); },
                 "<S type=\"string\" key=\"1\">&amp;lt;</S>"},
        LeafCase{"string outside ASCII", [](Q7XmlArchive& a) { a.writeObject(1, Q7String(u"\u00e9\u20ac"), u"S"); },
                 "<S type=\"string\" key=\"1\">\xC3\xA9\xE2\x82\xAC</S>"},
        LeafCase{"string holding a zero unit", [](Q7XmlArchive& a) { a.writeObject(1, Q7String(u"a\0b", 3), u"S"); },
                 "<S type=\"string\" key=\"1\">a&#0;b</S>"},
        LeafCase{"empty string", [](Q7XmlArchive& a) { a.writeObject(1, Q7String(), u"S"); },
                 "<S type=\"string\" key=\"1\"></S>"},
        LeafCase{"binary",
                 [](Q7XmlArchive& a) {
                     // Base64 turns the first three bytes into AQID and the remaining one into
                     // BA==. The datasize attribute holds the 4 bytes before encoding, not the 8
                     // characters of text.
                     const uint8_t bytes[] = {1, 2, 3, 4};
                     a.writeBinary(12, bytes, 4, u"Blob");
                 },
                 "<Blob type=\"binary\" key=\"12\" datasize=\"4\">AQIDBA==</Blob>"},
        LeafCase{"empty group", [](Q7XmlArchive& a) { a.createGroup(2); }, "<node type=\"object\" key=\"2\"></node>"},
        LeafCase{"empty array", [](Q7XmlArchive& a) { a.writeEmptyArray(3, u"Items"); },
                 "<ItemsArray type=\"array\" key=\"3\"></ItemsArray>"}));

TEST(Q7XmlArchiveFormatTest, NestedGroupsIndentOneTabPerLevel) {
    const std::string text = writeXml([](Q7XmlArchive& a) {
        // The object's own archive method supplies X and Y, and the group it creates stays in the
        // tree under key 2.
        a.writeObject(2, Point(1, -1), u"Origin");
        const int32_t values[] = {7, 8};
        // Entering key 2 again adds to the group just written, so the array lands behind X and Y
        // inside Origin. The matching pathOut returns to the level above.
        a.pathInto(uint8_t{2});
        // The name is used twice: with "Array" appended for the container, and unchanged for each
        // element. The elements also repeat the array's key, 5.
        a.writeArray(5, values, 2, u"Values");
        a.pathOut();
    });
    EXPECT_EQ(text, document("\n\t<Origin type=\"object\" key=\"2\">"
                             "\n\t\t<X type=\"int32\" key=\"1\">1</X>"
                             "\n\t\t<Y type=\"int32\" key=\"2\">-1</Y>"
                             "\n\t\t<ValuesArray type=\"array\" key=\"5\">"
                             "\n\t\t\t<Values type=\"int32\" key=\"5\">7</Values>"
                             "\n\t\t\t<Values type=\"int32\" key=\"5\">8</Values>"
                             "\n\t\t</ValuesArray>"
                             "\n\t</Origin>"));
}

TEST(Q7XmlArchiveFormatTest, ListsWithoutNamesStayReadable) {
    const std::vector<Point> points = {{1, 2}};
    // Without a name only the suffix "Array" is left for the list, and its element is called
    // "node". The element carries key 2 here and not the list's key 4, unlike the elements of
    // writeArray.
    const std::string text = writeXml([&](Q7XmlArchive& a) { a.writeObjects(4, points.begin(), points.end(), 1); });
    EXPECT_EQ(text, document("\n\t<Array type=\"array\" key=\"4\">"
                             "\n\t\t<node type=\"object\" key=\"2\">"
                             "\n\t\t\t<X type=\"int32\" key=\"1\">1</X>"
                             "\n\t\t\t<Y type=\"int32\" key=\"2\">2</Y>"
                             "\n\t\t</node>"
                             "\n\t</Array>"));
    XmlReader reader(text);
    std::vector<Point> back;
    reader.archive.readVector(4, back);
    EXPECT_EQ(back, (std::vector<Point>{{1, 2}}));
}

// A character that would end or change an XML name is written as "_"; the value is read back
// by its key.
TEST(Q7XmlArchiveFormatTest, NamesTheReaderCannotTakeBackAreWrittenWithUnderscores) {
    // Each bad character becomes exactly one underscore. An exclamation mark is replaced only at
    // the start of a name, so "!bang" changes and "a!b" does not, while a question mark is
    // replaced in both places.
    const struct {
        const char16_t* name;
        const char* written;
    } cases[] = {
        {u"Added Value", "Added_Value"}, {u"a/b", "a_b"},     {u"a>b", "a_b"},     {u"a?b", "a_b"},
        {u"tab\tbed", "tab_bed"},        {u"!bang", "_bang"}, {u"?query", "_query"}, {u"a!b", "a!b"},
    };
    for (const auto& c : cases) {
        const std::string text = writeXml([&](Q7XmlArchive& a) { a.write(1, int32_t{7}, c.name); });
        EXPECT_EQ(text, document(std::string("\n\t<") + c.written + " type=\"int32\" key=\"1\">7</" + c.written + ">"))
            << c.written;
        XmlReader reader(text);
        int32_t back = 0;
        reader.archive.read(1, back);
        EXPECT_EQ(back, 7) << c.written;
    }
}

TEST(Q7XmlArchiveFormatTest, ToStringShowsTheCurrentTree) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.write(3, int32_t{-5}, u"Width");
    // The text is built from the tree in memory, so it can be asked for in the middle of writing.
    // The stream stays empty.
    EXPECT_EQ(archive.toString(), Q7String(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<root version=\"1\">"
                                           u"\n\t<Width type=\"int32\" key=\"3\">-5</Width>\n</root>\n"));
    EXPECT_EQ(stream.size(), 0u);

    auto rootTag = std::make_shared<Element>();
    rootTag->setName(Q7String(u"Set"));
    archive.setRootElement(rootTag);
    // The declaration and its line break take 40 characters, so the document element starts at
    // index 40. The key is 0 because none was set on the new root.
    EXPECT_EQ(archive.toString().find(Q7String(u"<Set version=\"1\" type=\"object\" key=\"0\">")), 40u);
}

TEST(Q7XmlArchiveFormatTest, TreesDeeperThanTheReaderTakesAreRefused) {
    const auto nest = [](uint32_t levels) {
        // The levels are captured by value because the returned lambda runs after nest has
        // returned. Each pathInto makes the next group a child of the last one.
        return [levels](Q7XmlArchive& a) {
            for (uint32_t i = 0; i < levels; ++i) {
                a.createGroup(1);
                a.pathInto(uint8_t{1});
            }
        };
    };
    // The document element is one level of its own.
    EXPECT_NO_THROW(writeXml(nest(Q7XmlArchiveParser::maxNesting - 1)));
    expectFailure([&] { writeXml(nest(Q7XmlArchiveParser::maxNesting)); }, 0, u"Q7XmlArchiveParser::save");
}

TEST(Q7XmlArchiveFormatTest, UnknownTypeCodesAreReportedToTheAssertionHandler) {
    // The recorder has to be in place before save runs; its constructor also resets the record, so
    // the count of one call belongs to this test alone.
    AssertionRecorder recorder;
    Q7XmlArchiveParser parser;
    Element root;
    auto odd = std::make_unique<Element>();
    odd->setType(13);
    odd->setName(Q7String(u"Odd"));
    root.appendChild(std::move(odd));
    Q7MemoryStream stream;
    initGrowable(stream);
    // An unknown type code makes save return false instead of throwing. The reason is then found
    // in lastResult, and the handler is called once.
    EXPECT_FALSE(parser.save(stream, root));
    EXPECT_EQ(parser.lastResult(), Q7String(u"ParserResult::UNKNOWN_ELEMENT_DATA_TYPE"));
    const RecordedAssertion& report = AssertionRecorder::last();
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.condition, u"false");
    EXPECT_EQ(report.message, u"Unknown element data type");
    EXPECT_EQ(report.function, u"Morv::Q7XmlArchiveParser::saveLoop");
    EXPECT_EQ(report.file, u"Q7XmlArchiveParser");
    EXPECT_EQ(report.line, 462);
}

}  // namespace
}  // namespace Morv
