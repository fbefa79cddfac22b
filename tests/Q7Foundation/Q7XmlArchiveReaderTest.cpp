// What the XML archive accepts, tolerates and rejects when it reads a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7TreedArchiveTestSupport.h"

namespace Morv {
namespace {

using namespace testing;
using Element = Q7TreedArchiveElement;
using Type = Q7Archive::Type;

// Gives XML texts to a Q7XmlArchive and checks either the tree and values that result or the
// failure that open throws. Texts are put together from element(), which makes one tag, and
// document(), which adds the declaration and a root; XmlReader opens them, after which values are
// read by key or the root's children are inspected. Texts to be refused go through
// expectOpenFailure, where code 8 comes with a ParserResult text and code 0 with other failures.
// Later tests take elements out of their trees, probe the nesting limit and use Q7XmlArchiveParser
// directly.
std::string element(const std::string& name, const std::string& attributes, const std::string& text) {
    // Nothing is escaped or checked here. The text can therefore hold nested elements, entities or
    // CDATA, and the attributes can be repeated or malformed on purpose.
    return "\n\t<" + name + " " + attributes + ">" + text + "</" + name + ">";
}

TEST(Q7XmlArchiveReaderTest, EmptyDocumentElementGivesAnEmptyNamedRoot) {
    // The document element may do without a key and a type, which elements below it must have.
    XmlReader reader(declaration + "<root version=\"1\"></root>");
    const Element& root = reader.archive.root();
    EXPECT_EQ(root.name(), Q7String(u"root"));
    EXPECT_TRUE(root.children().empty());
    int32_t value = 9;
    // A read that finds no item returns false and leaves the variable untouched, so a caller can
    // set a default beforehand.
    EXPECT_FALSE(reader.archive.read(1, value));
    EXPECT_EQ(value, 9);
    Point point(1, 1);
    EXPECT_FALSE(reader.archive.readObject(1, point));
}

TEST(Q7XmlArchiveReaderTest, TextsWithoutAnElementGiveAnEmptyTree) {
    // A text without any element is not an error, not even an empty one. The last sample shows
    // that an element spelled inside a CDATA section is not taken for one.
    for (const std::string& text : std::vector<std::string>{"", "  \n\t", declaration, "<!-- only a comment -->",
                                                           "<?pi x?><!DOCTYPE d>",
                                                           "<![CDATA[<a key=\"1\" type=\"int32\">1</a>]]>"}) {
        XmlReader reader(text);
        EXPECT_TRUE(reader.archive.root().children().empty()) << text;
    }
}

TEST(Q7XmlArchiveReaderTest, ByteOrderMarkIsSkipped) {
    const std::string body = document(element("A", "type=\"int32\" key=\"1\"", "12"));
    // EF BB BF is the UTF-8 byte order mark, placed before the declaration as the first bytes of
    // the text.
    XmlReader reader("\xEF\xBB\xBF" + body);
    int32_t value = 0;
    EXPECT_TRUE(reader.archive.read(1, value));
    EXPECT_EQ(value, 12);
}

TEST(Q7XmlArchiveReaderTest, ElementsAreFoundByKeyNotByName) {
    // The tag names play no part in the lookup. Attribute names and type names are accepted in any
    // case, as in TYPE="INT32", and a bool is a number for which 2 also counts as true; the word
    // "true" is refused further down.
    XmlReader reader(document(element("Anything", "type=\"uint16\" key=\"7\"", "65535") +
                              element("Else", "TYPE=\"INT32\" Key=\"8\"", "-3") +
                              element("Flag", "type=\"bool\" key=\"9\"", "2")));
    uint16_t u16 = 0;
    int32_t i32 = 0;
    bool flag = false;
    EXPECT_TRUE(reader.archive.read(7, u16));
    EXPECT_TRUE(reader.archive.read(8, i32));
    EXPECT_TRUE(reader.archive.read(9, flag));
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(i32, -3);
    EXPECT_TRUE(flag);
}

// One document after another on the same thread: each ends where its own bytes end, and
// names of the same length and first letter stay apart.
TEST(Q7XmlArchiveReaderTest, EachTextIsReadAloneAndKeepsItsNames) {
    // "Ab" and "Ac" agree in length and first letter, so a lookup of known names that compared
    // only those would mix them up. "Ab" comes twice to show that a repeated name is still right
    // after another one in between.
    const std::string longer = document(element("Ab", "type=\"int32\" key=\"1\"", "1") +
                                        element("Ac", "type=\"int32\" key=\"2\"", "2") +
                                        element("Ab", "type=\"int32\" key=\"3\"", "3"));
    const std::string shorter = document(element("Ac", "type=\"int32\" key=\"4\"", "4"));
    // The second text has to be the shorter one: bytes left over from the first would then lie
    // right behind its end, where reading too far would pick them up.
    ASSERT_LT(shorter.size(), longer.size());
    {
        XmlReader first(longer);
        // The reference points into the tree that the reader's archive holds, so it is used only
        // inside this block.
        const auto& children = first.archive.root().children();
        ASSERT_EQ(children.size(), 3u);
        const char16_t* const names[] = {u"Ab", u"Ac", u"Ab"};
        for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->name(), Q7String(names[i])) << i;
    }
    XmlReader second(shorter);
    const auto& children = second.archive.root().children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->name(), Q7String(u"Ac"));
    EXPECT_EQ(children[0]->key(), 4);
}

TEST(Q7XmlArchiveReaderTest, StringsAreDecodedOnceAndTrimmed) {
    // Blanks at both ends are dropped and each entity is decoded once. The unknown "&bogus;" stays
    // as it is instead of causing a failure, and a CDATA section adds nothing to a string.
    XmlReader reader(document(element("S", "type=\"string\" key=\"1\"", "  a&lt;b&amp;c&#233;&#x20AC;&bogus;  ") +
                              element("E", "type=\"string\" key=\"2\"", "") +
                              element("C", "type=\"string\" key=\"3\"", "<![CDATA[hidden]]>")));
    Q7String text;
    EXPECT_TRUE(reader.archive.readObject(1, text));
    EXPECT_EQ(text, Q7String(u"a<b&c\u00e9\u20ac&bogus;"));
    const Element& s = *reader.archive.root().children()[0];
    EXPECT_TRUE(s.isString());
    // The size of a string counts its UTF-16 units and not the bytes of the file: the decoded text
    // has 14 units but would take 17 bytes in UTF-8.
    EXPECT_EQ(s.dataSize(), text.length());
    // The variable still holds the first string here, so an empty element must replace it and
    // still report that it was found.
    EXPECT_TRUE(reader.archive.readObject(2, text));
    EXPECT_EQ(text, Q7String());
    EXPECT_TRUE(reader.archive.readObject(3, text));
    EXPECT_EQ(text, Q7String());
}

TEST(Q7XmlArchiveReaderTest, WhatWasReadWritesBackToTheSameTree) {
    // Three values that are easily lost on the way: a zero unit inside a string, a binary element
    // with datasize 0 whose text consists of markup characters, and a negative infinity.
    XmlReader reader(document(element("S", "type=\"string\" key=\"1\"", "a&#0;b") +
                              element("B", "type=\"binary\" key=\"2\" datasize=\"0\"", "&lt;x&amp;") +
                              element("F", "type=\"float32\" key=\"3\"", "-inf")));
    Q7String text;
    EXPECT_TRUE(reader.archive.readObject(1, text));
    EXPECT_EQ(text, Q7String(u"a\0b", 3));
    const Q7String written = reader.archive.toString();
    XmlReader again(written.toStdString());
    // The comparison is between the first and the second output, not with the input, whose layout
    // need not survive.
    EXPECT_EQ(again.archive.toString(), written);
    EXPECT_TRUE(again.archive.readObject(1, text));
    EXPECT_EQ(text, Q7String(u"a\0b", 3));
    // With a datasize of 0 the text of the binary element is kept as text, and it has been escaped
    // again on writing.
    EXPECT_EQ(again.archive.root().children().at(1)->toString(), Q7String(u"<x&"));
}

TEST(Q7XmlArchiveReaderTest, AttributesAndTheDocumentElement) {
    // Attribute values are decoded too, so "&#51;" is the digit 3 and gives key 3. An element
    // named "xml" may carry an unknown attribute such as id, which is refused on others.
    XmlReader reader(declaration +
                     "<Set Version=\"7\" type=\"array\" key=\"&#51;\" encoding=\"x\">"
                     "<xml id=\"1\" key=\"4\" type=\"object\"/>"
                     "<A key=\"5\" type=\"int8\" key=\"6\">-1</A>"
                     "text after the elements ends them"
                     "<B key=\"7\" type=\"int8\">1</B>"
                     "</Set>");
    const Element& root = reader.archive.root();
    EXPECT_EQ(root.name(), Q7String(u"Set"));
    EXPECT_EQ(root.key(), 3);
    EXPECT_TRUE(root.isArray());
    // The count covers all four child nodes, the text included, while the list of children ends at
    // the text and therefore holds only the first two elements. Code that sizes a buffer by one
    // and fills it from the other has to allow for the difference.
    EXPECT_EQ(root.count(), 4u);
    ASSERT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.children()[0]->name(), Q7String(u"xml"));
    // The last spelling of an attribute counts.
    EXPECT_EQ(root.children()[1]->key(), 6);
}

TEST(Q7XmlArchiveReaderTest, ArraysAndBinaryDataReadBack) {
    // The line breaks and tabs between the array's elements are not counted as nodes, so the count
    // is 2. The text "3q2+7w==" stands for the bytes DE AD BE EF.
    XmlReader reader(document(element("VArray", "type=\"array\" key=\"4\"",
                                      "\n\t\t<V type=\"float64\" key=\"4\">1.5</V>"
                                      "\n\t\t<V type=\"float64\" key=\"4\">-2e3</V>\n\t") +
                              element("Blob", "type=\"binary\" key=\"5\" datasize=\"4\"", "3q2+7w==") +
                              element("Short", "type=\"binary\" key=\"6\" datasize=\"1\"", "!!!!")));
    EXPECT_EQ(reader.archive.readArrayCount(4), 2u);
    double values[2] = {};
    EXPECT_TRUE(reader.archive.readArray(4, values));
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], -2000.0);
    EXPECT_EQ(reader.archive.readDataSize(5), 4u);
    uint8_t bytes[4] = {};
    EXPECT_TRUE(reader.archive.readBinary(5, bytes, 4));
    EXPECT_EQ(bytes[0], 0xDE);
    EXPECT_EQ(bytes[3], 0xEF);
    // Text that is no base64 reads as zeros.
    uint8_t one = 0x77;
    EXPECT_TRUE(reader.archive.readBinary(6, &one, 1));
    EXPECT_EQ(one, 0);
}

TEST(Q7XmlArchiveReaderTest, ArrayReadsStayWithinTheCountCallersSizeBy) {
    // The first element has two children with fitting keys but is typed as an object and not as an
    // array. The second is an array with one element followed by text.
    XmlReader reader(document(element("G", "type=\"object\" key=\"1\"",
                                      "<V type=\"int32\" key=\"1\">1</V><V type=\"int32\" key=\"1\">2</V>") +
                              element("A", "type=\"array\" key=\"2\"", "<V type=\"int32\" key=\"2\">3</V>text")));
    EXPECT_EQ(reader.archive.readArrayCount(1), 0u);
    int32_t guard[2] = {-1, -1};
    // For a group that is no array the count is 0. The read still returns true but must write
    // nothing, since a caller going by the count would have passed no room for it.
    EXPECT_TRUE(reader.archive.readArray(1, guard));
    EXPECT_EQ(guard[0], -1);

    // Every child node counts, but only the elements before the first text are read.
    ASSERT_EQ(reader.archive.readArrayCount(2), 2u);
    int32_t values[2] = {-1, -1};
    EXPECT_TRUE(reader.archive.readArray(2, values));
    // Only the first slot is filled. The second keeps its -1, so callers should give the array its
    // defaults before reading.
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], -1);
}

// A later spelling of an attribute replaces an earlier one, in the writer's lower case and in
// any other, and each element keeps its own.
TEST(Q7XmlArchiveReaderTest, TheLastSpellingOfAnAttributeCounts) {
    // Each element would give a different result if an earlier spelling won: A would be a string,
    // B would have key 2 and C would be an int32 with key 4. D would claim 9 bytes although "AQI="
    // holds only two.
    XmlReader reader(document(element("A", "type=\"string\" key=\"1\" type=\"int32\"", "7") +
                              element("B", "KEY=\"2\" type=\"int32\" Key=\"3\"", "8") +
                              element("C", "key=\"4\" Type=\"int32\" key=\"5\" TYPE=\"uint8\"", "9") +
                              element("D", "type=\"binary\" key=\"6\" datasize=\"9\" datasize=\"2\"", "AQI=")));
    const auto& children = reader.archive.root().children();
    ASSERT_EQ(children.size(), 4u);
    const struct Expected {
        uint8_t key;
        uint8_t type;
    } expected[] = {{1, Type::INT32}, {3, Type::INT32}, {5, Type::UINT8}, {6, Type::BINARY}};
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->key(), expected[i].key) << i;
        EXPECT_EQ(children[i]->type(), expected[i].type) << i;
    }
    int32_t value = 0;
    EXPECT_TRUE(reader.archive.read(1, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(reader.archive.readDataSize(6), 2u);
}

// A hundred thousand attributes on one element read as a few do: an element named "xml"
// takes them, its last "key" counts; on any other element they are refused.
TEST(Q7XmlArchiveReaderTest, AnElementWithAHundredThousandAttributesIsRead) {
    // Builds distinct attributes from the given letter, a0="0" up to a99999="99999", each with a
    // blank in front.
    const auto many = [](const char* first) {
        std::string attributes;
        for (int i = 0; i < 100000; ++i)
            attributes += std::string(" ") + first + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        return attributes;
    };
    // Lower-case and upper-case names are both tried, because the result must not depend on the
    // spelling.
    for (const char* first : {"a", "A"}) {
        SCOPED_TRACE(first);
        // The key is given before and after the long run of attributes. The last one must win, so
        // nothing is found under key 1 and 42 is found under key 2.
        XmlReader reader(document(element("xml", "key=\"1\" type=\"int32\"" + many(first) + " key=\"2\"", "42") +
                                  element("B", "key=\"3\" type=\"int32\"", "43")));
        int32_t value = 0;
        EXPECT_FALSE(reader.archive.read(1, value));
        EXPECT_TRUE(reader.archive.read(2, value));
        EXPECT_EQ(value, 42);
        EXPECT_TRUE(reader.archive.read(3, value));
        EXPECT_EQ(value, 43);
        expectOpenFailure(document(element("A", "key=\"1\" type=\"int32\"" + many(first), "42")), 8,
                          u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE");
    }
}

// The code and the where-text are both compared exactly; what only labels the case when it fails.
struct RejectCase {
    const char* what;
    std::string text;
    int32_t code;
    std::u16string where;
};

class Q7XmlArchiveRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Q7XmlArchiveRejectTest, OpenThrows) {
    SCOPED_TRACE(GetParam().what);
    expectOpenFailure(GetParam().text, GetParam().code, GetParam().where);
}

// Reported for 8-bit numbers outside their range, such as 300 for uint8 or -129 for int8, whereas
// 32768 for int16 gives PARSE_FAIL_INVALID_TAG_DATATYPE. The text is compared whole, including the
// file and the number in brackets.
const std::u16string unknownFailure = u"ParserResult::PARSE_FAIL_UNKNOWN(Q7Foundation\\Q7XmlArchiveParser.cpp:385)";

// The order runs from faults in a single element to faults in the XML itself. Code 8 goes with
// what an element says: a missing key or type, an unknown name, or a value that does not fit its
// type, such as a datasize of 4 over "AQI=", which decodes to two bytes. Code 0 goes with keys and
// sizes that cannot be converted and with broken markup. A key of 256 is a number too large for
// its eight bits and reports an overflow, while "x" is no number and reports the parse function.
INSTANTIATE_TEST_SUITE_P(
    Results, Q7XmlArchiveRejectTest,
    ::testing::Values(
        RejectCase{"no key", document(element("A", "type=\"int32\"", "1")), 8,
                   u"ParserResult::PARSE_FAILED_NO_KEY_ATTRIBUTE"},
        RejectCase{"no type", document(element("A", "key=\"1\"", "1")), 8, u"ParserResult::PARSE_FAILED_NO_TYPE_ATTRIBUTE"},
        RejectCase{"unknown type", document(element("A", "key=\"1\" type=\"int128\"", "1")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_TAG"},
        RejectCase{"unknown attribute", document(element("A", "key=\"1\" type=\"int32\" id=\"2\"", "1")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE"},
        RejectCase{"unknown attribute on the document element", declaration + "<root id=\"1\"></root>", 8,
                   u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE"},
        RejectCase{"unknown attribute given twice", document(element("A", "id=\"1\" key=\"1\" type=\"int32\" id=\"2\"", "1")),
                   8, u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE"},
        // Attributes take effect in the order of their names: an unknown name before "key"
        // ends the element before the key is converted, one after it only after.
        RejectCase{"unknown attribute before a bad key", document(element("A", "type=\"int32\" key=\"x\" a=\"1\"", "1")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE"},
        RejectCase{"unknown attribute after a bad key", document(element("A", "z=\"1\" type=\"int32\" key=\"x\"", "1")), 0,
                   u"Q7XmlArchiveParser::parse"},
        RejectCase{"unknown spelled attribute before a bad key",
                   document(element("A", "Type=\"int32\" key=\"x\" A=\"1\"", "1")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE"},
        RejectCase{"a good key given again as a bad one", document(element("A", "key=\"1\" type=\"int32\" KEY=\"x\"", "1")),
                   0, u"Q7XmlArchiveParser::parse"},
        RejectCase{"bool spelled out", document(element("A", "key=\"1\" type=\"bool\"", "true")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE"},
        RejectCase{"uint8 not a number", document(element("A", "key=\"1\" type=\"uint8\"", "x")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE"},
        RejectCase{"int16 out of range", document(element("A", "key=\"1\" type=\"int16\"", "32768")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE"},
        RejectCase{"float with a tail", document(element("A", "key=\"1\" type=\"float32\"", "1.5x")), 8,
                   u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE"},
        RejectCase{"uint8 out of range", document(element("A", "key=\"1\" type=\"uint8\"", "300")), 8, unknownFailure},
        RejectCase{"int8 out of range", document(element("A", "key=\"1\" type=\"int8\"", "-129")), 8, unknownFailure},
        RejectCase{"binary size beyond its text", document(element("B", "key=\"1\" type=\"binary\" datasize=\"4\"", "AQI=")),
                   8, u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE"},
        RejectCase{"key above 255", document(element("A", "key=\"256\" type=\"int32\"", "1")), 0,
                   u"bad numeric conversion: positive overflow"},
        RejectCase{"key not a number", document(element("A", "key=\"x\" type=\"int32\"", "1")), 0,
                   u"Q7XmlArchiveParser::parse"},
        RejectCase{"datasize not a number", document(element("A", "key=\"1\" type=\"binary\" datasize=\"-\"", "")), 0,
                   u"Q7XmlArchiveParser::parse"},
        RejectCase{"text after the document element", document("") + "tail", 0, u"expected <"},
        RejectCase{"unclosed element", declaration + "<root><A key=\"1\" type=\"int32\">1</A>", 0,
                   u"unexpected end of data"},
        RejectCase{"empty tag name", declaration + "<root>< key=\"1\"/></root>", 0, u"expected element name"},
        RejectCase{"attribute without quotes", declaration + "<root key=1></root>", 0, u"expected ' or \""},
        RejectCase{"attribute without value", declaration + "<root key></root>", 0, u"expected ="},
        RejectCase{"broken start tag", declaration + "<root key=\"1\"/x></root>", 0, u"expected >"},
        RejectCase{"character reference beyond Unicode", declaration + "<root>&#x110000;</root>", 0,
                   u"invalid numeric character entity"},
        RejectCase{"character reference without end", declaration + "<root>&#65</root>", 0, u"expected ;"}));

TEST(Q7XmlArchiveReaderTest, ObjectWhoseFirstChildIsTextKeepsNoChildren) {
    XmlReader reader(document(element("O", "type=\"object\" key=\"1\"", "text<A type=\"int32\" key=\"1\">1</A>")));
    // The text comes first, so the element behind it is not taken over. The group itself is still
    // there, and no failure is raised.
    const Element& group = *reader.archive.root().children().at(0);
    EXPECT_TRUE(group.children().empty());
}

TEST(Q7XmlArchiveReaderTest, AFailedParseKeepsTheElementsHandedOverBeforeIt) {
    // C lacks its key and stops the parse. A and B had already been added to the tree by then,
    // while the well-formed D and E are never reached.
    const std::string text = document(element("A", "type=\"int32\" key=\"1\"", "1") +
                                      element("B", "type=\"int32\" key=\"2\"", "2") +
                                      element("C", "type=\"int32\"", "3") +
                                      element("D", "type=\"int32\" key=\"4\"", "4") +
                                      element("E", "type=\"int32\" key=\"5\"", "5"));
    Q7MemoryStream stream;
    loadText(stream, text);
    Q7XmlArchive archive;
    EXPECT_THROW(archive.open(stream, false), Q7Exception);
    // After a failed open the tree is neither empty nor complete, so callers must not take its
    // content for a whole document.
    ASSERT_EQ(archive.root().children().size(), 2u);
    EXPECT_EQ(archive.root().children()[1]->name(), Q7String(u"B"));
}

// Parsed elements are owned like any others: they stay whole after their document is gone,
// move into trees made by hand, and go in any order, whichever document made them.
TEST(Q7XmlArchiveReaderTest, ParsedElementsOutliveTheirDocumentAndMoveBetweenTrees) {
    // Makes 300 groups below one element, each with a number counted up from first and a string.
    // The keys run through 1 to 200 and start again, since a key cannot exceed 255; groups 0 and
    // 200 therefore share key 1, and the checks below go by position instead.
    const auto records = [](int32_t first) {
        std::string groups;
        for (int32_t i = 0; i < 300; ++i)
            groups += element("R", "type=\"object\" key=\"" + std::to_string(1 + i % 200) + "\"",
                              element("V", "type=\"int32\" key=\"1\"", std::to_string(first + i)) +
                                  element("S", "type=\"string\" key=\"2\"", "text number " + std::to_string(i)));
        return document(element("L", "type=\"object\" key=\"1\"", groups));
    };
    // Both are declared outside the block so that they outlive the two readers and their archives.
    Element kept;
    Element::Children taken;
    {
        XmlReader one(records(1000));
        XmlReader two(records(5000));
        taken = one.archive.root().children().at(0)->takeChildren();
        Element::Children others = two.archive.root().children().at(0)->takeChildren();
        // Every other record of the second document joins a tree made by hand.
        for (size_t i = 0; i < others.size(); i += 2) kept.appendChild(std::move(others[i]));
        // The clone leaves the original as the last entry of the taken vector and brings the tree
        // to 150 + 1 = 151 children.
        kept.appendChild(taken.back()->cloneTree());
    }
    ASSERT_EQ(taken.size(), 300u);
    ASSERT_EQ(kept.children().size(), 151u);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i]->firstChild(1)->toInt32(), static_cast<int32_t>(1000 + i));
        EXPECT_EQ(taken[i]->firstChild(2)->toString().toStdString(), "text number " + std::to_string(i));
    }
    // Every second record was moved, so position i holds 5000 + 2 * i, for example 5006 at
    // position 3.
    for (size_t i = 0; i < 150; ++i) EXPECT_EQ(kept.children()[i]->firstChild(1)->toInt32(), static_cast<int32_t>(5000 + 2 * i));
    EXPECT_EQ(kept.children().back()->firstChild(1)->toInt32(), 1299);
    // Removals, a clear and a move back, then the rest goes with the vector and the tree.
    EXPECT_TRUE(kept.removeChild(1));
    taken.front()->removeAllChildren();
    // Moving the element out leaves its slot in the vector, so the later entries keep their
    // positions. The tree now holds elements from both documents.
    kept.appendChild(std::move(taken[1]));
    // Destroys a hundred elements from the middle while their neighbours live on. The range starts
    // at 100, so entry 2 is still record 1002 at the end.
    taken.erase(taken.begin() + 100, taken.begin() + 200);
    // Clearing the tree destroys elements of both documents together, in another order than they
    // were made in.
    kept.clear();
    EXPECT_TRUE(kept.children().empty());
    EXPECT_EQ(taken[2]->firstChild(1)->toInt32(), 1002);
}

// Adds no root of its own, so the outermost g is the document element and counts as one of the
// levels.
std::string nested(uint32_t levels) {
    std::string text;
    for (uint32_t i = 0; i < levels; ++i) text += "<g type=\"object\" key=\"1\">";
    for (uint32_t i = 0; i < levels; ++i) text += "</g>";
    return text;
}

TEST(Q7XmlArchiveReaderTest, NestingIsBoundedBeforeTheReaderDescends) {
    const uint32_t limit = Q7XmlArchiveParser::maxNesting;
    {
        XmlReader reader(nested(limit));
        const Element* deepest = &reader.archive.root();
        // Counting starts at 1 because the root itself is the first level; the loop then follows
        // the first child down to an element without children.
        uint32_t levels = 1;
        while (!deepest->children().empty()) {
            deepest = deepest->children().front().get();
            ++levels;
        }
        EXPECT_EQ(levels, limit);
    }
    expectOpenFailure(nested(limit + 1), 0, u"Q7XmlArchiveParser::parse");
    // Far deeper than any stack would take, and unclosed.
    std::string deep;
    // The text is unclosed and its tags have neither key nor type. Getting the nesting failure and
    // not one of those shows that the depth is checked first.
    for (int i = 0; i < 1000000; ++i) deep += "<a>";
    expectOpenFailure(deep, 0, u"Q7XmlArchiveParser::parse");
    // Markup inside comments, sections and values does not count.
    std::string hidden = "<r>";
    // Each round adds four spellings of "<a>" that open nothing. If they counted as open elements,
    // even one per round would exceed the limit.
    for (uint32_t i = 0; i < limit + 10; ++i) hidden += "<!--<a>--><![CDATA[<a>]]><?p <a>?><x v='<a>'/>";
    hidden += "</r>";
    XmlReader reader(hidden);
    // The x elements have no key and no type, so opening would have failed if they had been
    // converted. The content of r starts with a comment, and no children are kept.
    EXPECT_EQ(reader.archive.root().children().size(), 0u);
}

TEST(Q7XmlArchiveReaderTest, ParsingWithoutADelegateIsReported) {
    // The recorder must exist before parse is called, as it takes the place of the handler only
    // while it lives.
    AssertionRecorder recorder;
    Q7XmlArchiveParser parser;
    Q7MemoryStream stream;
    loadText(stream, "<root/>");
    Element root;
    // A parser used on its own has no delegate to hand elements to. It returns false and leaves
    // the reason in lastResult, where a faulty text opened through an archive throws.
    EXPECT_FALSE(parser.parse(stream, root));
    EXPECT_EQ(parser.lastResult(), Q7String(u"ParserResult::NO_PARSER_DELEGATE_ASSIGNED"));
    const RecordedAssertion& report = AssertionRecorder::last();
    EXPECT_EQ(report.calls, 1);
    EXPECT_EQ(report.message, u"No delegate assigned");
    EXPECT_EQ(report.function, u"Morv::Q7XmlArchiveParser::parseLoop");
    EXPECT_EQ(report.file, u"Q7XmlArchiveParser");
    EXPECT_EQ(report.line, 410);
}

TEST(Q7XmlArchiveReaderTest, ReadsFromTheStreamPositionOnAndForgetsTheLastFailure) {
    Q7MemoryStream stream;
    loadText(stream, "garbage" + document(element("A", "type=\"int32\" key=\"1\"", "5")));
    // Seven is the length of "garbage". Reading begins at the current position and not at the
    // start of the stream, so an archive can follow other data.
    stream.seek(7);
    Q7XmlArchive archive;
    archive.open(stream, false);
    int32_t value = 0;
    EXPECT_TRUE(archive.read(1, value));
    EXPECT_EQ(value, 5);

    // The test owns the parser and passes only its address, so that lastResult can be examined
    // after a failure. It is declared before the archive and therefore outlives it.
    Q7XmlArchiveParser parser;
    Q7XmlArchive failing(&parser);
    Q7MemoryStream bad;
    loadText(bad, document(element("A", "type=\"int32\"", "1")));
    EXPECT_THROW(failing.open(bad, false), Q7Exception);
    EXPECT_EQ(parser.lastResult(), Q7String(u"ParserResult::PARSE_FAILED_NO_KEY_ATTRIBUTE"));
    // The archive is closed after the failed open and then used again with the same parser. A
    // successful open empties lastResult, so a text found there belongs to the latest attempt.
    failing.close();
    Q7MemoryStream good;
    loadText(good, document(""));
    failing.open(good, false);
    EXPECT_TRUE(parser.lastResult().isEmpty());
}

}  // namespace
}  // namespace Morv
