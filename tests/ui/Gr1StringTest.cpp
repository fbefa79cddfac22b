/*
 * Exercises the wide string type tstring: formatting, locale conversions, editing, hashing, and
 * its stream and archive forms. The formatting and editing tests compare the resulting text
 * directly. The serialisation tests write a text, rewind the stream and read it back into a string
 * that usually holds other text already, so a read that leaves its target untouched shows up.
 * Exact byte sequences are checked besides the round trips, with Q7String's archive form as the
 * reference for tstring's. The last test covers Q7ConstString, whose clone and stored form are
 * those of a Q7String.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "ui/gr1/tstring.h"

using Morv::gr1::tstring;
using namespace Morv;

// In these formats %s and %c take wide arguments, %S and %C narrow ones. 2.25 lies exactly between
// 2.2 and 2.3 in binary and goes to the even digit; width 5 then adds two blanks in front.
TEST(Gr1String, FormatsWithTheRunTimesWideLetters) {
    struct Case {
        tstring actual;
        std::u16string expected;
    } cases[] = {
        {tstring::from_format(u"%s|%S|%d", u"wide", "narrow", 7), u"wide|narrow|7"},
        {tstring::from_format(u"%c%C", u'\u20AC', 'a'), u"\u20AC" u"a"},
        {tstring::from_format(u"%5.1f", 2.25), u"  2.2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual.str(), c.expected);
}

TEST(Gr1String, FormatLimitAndLongResults) {
    tstring limited;
    limited.setFormatLimit(8);
    // The full result would be 17 units, "12345678-9abcdef0"; the limit of 8 cuts it before the
    // dash.
    limited.format(u"%08x-%08x", 0x12345678u, 0x9ABCDEF0u);
    EXPECT_EQ(limited.str(), u"12345678");
    // The limit applies to the piece being appended, not to the whole text: eight units stay, and
    // "123456789" adds its first eight, which makes 16.
    limited.appendFormat(u"%d", 123456789);
    EXPECT_EQ(limited.str(), u"1234567812345678");

    // Without a limit a long result must arrive whole, so 3000 units go in and 3000 are expected
    // back.
    const std::u16string long3000(3000, u'q');
    const tstring big = tstring::from_format(u"%s", long3000.c_str());
    EXPECT_EQ(big.str(), long3000);

    // A format the run time refuses leaves the text as it was, with or without a limit.
    tstring kept(u"kept");
    kept.format(u"%k", 1);
    EXPECT_EQ(kept.str(), u"kept");
    kept.setFormatLimit(3);
    kept.format(u"%k", 1);
    EXPECT_EQ(kept.str(), u"kept");
}

// The narrow conversions of the Windows helpers honour the code page of the locale.
TEST(Gr1String, NarrowConversionsInTheLocalesCodePage) {
    EXPECT_EQ(gr1::to_wide("\xC0\xE1", codePageLocale(1251)), u"\u0410\u0431");
    EXPECT_EQ(gr1::to_narrow(u"\u3042", codePageLocale(932)), "\x82\xA0");
    EXPECT_EQ(gr1::to_wide("\xB0\xA1", codePageLocale(949)), u"\uAC00");
    EXPECT_EQ(gr1::to_narrow(u"\u20AC", codePageLocale(1252)), "\x80");
    // A Hangul syllable has no place in code page 1251. The result is empty, with no substitute
    // character such as a question mark.
    EXPECT_EQ(gr1::to_narrow(u"\uAC00", codePageLocale(1251)), "");
    EXPECT_EQ(gr1::to_wide("\xC3\xA9", *utf8Locale), u"\u00E9");
}

// Copies and moves, constructed or assigned, carry the limit with the text.
TEST(Gr1String, CopiesKeepTheFormatLimit) {
    tstring limited(u"x");
    limited.setFormatLimit(4);
    tstring assigned;
    assigned = limited;
    EXPECT_EQ(assigned.formatLimit(), 4);
    // Formatting shows that the copied limit is in force and not merely reported: eight units are
    // cut to four.
    assigned.format(u"%s", u"abcdefgh");
    EXPECT_EQ(assigned.str(), u"abcd");
    tstring moved;
    // The temporary makes this an assignment from an rvalue, whereas line by line the others here
    // assign or construct from a named string.
    moved = tstring(limited);
    EXPECT_EQ(moved.formatLimit(), 4);
    EXPECT_EQ(tstring(limited).formatLimit(), 4);
}

TEST(Gr1String, EditingOperations) {
    tstring s(u"aaa");
    // Text just put in is not searched again, or "a" to "aa" would never end. Each of the three
    // letters is replaced once, which gives six.
    s.replace(u"a", u"aa", true);
    EXPECT_EQ(s.str(), u"aaaaaa");
    tstring once(u"a-b-c");
    // With false only the first match is replaced, so the second dash stays.
    once.replace(u"-", u"+", false);
    EXPECT_EQ(once.str(), u"a+b-c");

    tstring empty;
    // The size asked for is not the resulting length. Asking for 5 on an empty text gives 8 fill
    // units, and asking for 4 on ten units keeps the first 8, with no fill added.
    empty.get_buffer(5, u' ');
    EXPECT_EQ(empty.str(), std::u16string(8, u' '));
    tstring four(u"abcdefghij");
    four.get_buffer(4, u'x');
    EXPECT_EQ(four.str(), u"abcdefgh");

    tstring appended(u"x");
    // Appending null adds nothing and still returns the string, so the chain goes on.
    appended.append(nullptr).append(u"y");
    EXPECT_EQ(appended.str(), u"xy");
    // Moving the text out leaves the source empty, which the next check relies on.
    EXPECT_EQ(appended.move_to_string().str(), u"xy");
    EXPECT_TRUE(appended.empty());
}

TEST(Gr1String, HashAndObjectOperations) {
    EXPECT_EQ(tstring().hash(), 0u);
    EXPECT_EQ(tstring(u"abc").hash(), 0x3f3d3b18u);
    tstring limited(u"t");
    limited.setFormatLimit(5);
    std::unique_ptr<Q7Object> copy(limited.clone());
    auto* typed = dynamic_cast<tstring*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->str(), u"t");
    // clone() brings the text only. The limit of 5 comes back as -1, unlike with the copy
    // constructor, which keeps it.
    EXPECT_EQ(typed->formatLimit(), -1);
    EXPECT_EQ(limited.toString().str(), u"t");
}

TEST(Gr1String, StreamFormHasA32BitCount) {
    Q7MemoryStream s;
    s.init(16, true, 0, false, 0);
    tstring(u"\u00E9a").write(s);
    tstring().write(s);
    // The count is in UTF-8 bytes, not in characters: U+00E9 takes two and "a" one, hence 3,
    // stored low byte first. No terminator follows, and an empty text is just four zero bytes.
    const uint8_t expected[] = {3, 0, 0, 0, 0xC3, 0xA9, 'a', 0, 0, 0, 0};
    ASSERT_EQ(s.size(), sizeof expected);
    EXPECT_EQ(0, memcmp(s.data(), expected, sizeof expected));
    s.seek(0);
    tstring a(u"x"), b(u"y");
    a.read(s);
    b.read(s);
    EXPECT_EQ(a.str(), u"\u00E9a");
    // The target held "y" before, so a count of zero must clear it.
    EXPECT_TRUE(b.empty());

    // A count larger than what follows fails before anything is allocated for it.
    Q7MemoryStream bad;
    bad.init(8, true, 0, false, 0);
    // As an unsigned count, -2 is 4,294,967,294, and no byte follows it in the stream.
    bad.writeInt32(-2);
    bad.seek(0);
    EXPECT_THROW(tstring().read(bad), Q7RangeException);
}

TEST(Gr1String, ArchiveFormWritesNothingForAnEmptyText) {
    // Archives one text, reopens the stream for reading and reports whether items 1, 2 and 3
    // exist, together with the text read back. Item 1 is the count; the bytes start in item 2 and
    // go on in item 3 if they must.
    const auto archived = [](const tstring& text) {
        Q7MemoryStream stream;
        stream.init(64, true, 0, false, 0);
        Q7Archive archive;
        archive.open(stream, true);
        text.archive(archive);
        archive.close();
        stream.seek(0);
        Q7Archive reader;
        reader.open(stream, false);
        uint8_t type = 0;
        uint32_t size = 0;
        const bool hasCount = reader.itemInfo(1, &type, &size);
        const bool hasSecond = reader.itemInfo(2);
        const bool hasThird = reader.itemInfo(3);
        // With no items to read, the old content must still be replaced by an empty text.
        tstring back(u"junk");
        back.unarchive(reader);
        return std::make_tuple(hasCount, hasSecond, hasThird, back.str());
    };
    EXPECT_EQ(archived(tstring()), std::make_tuple(false, false, false, std::u16string()));
    EXPECT_EQ(archived(tstring(u"abc")), std::make_tuple(true, true, false, std::u16string(u"abc")));
    // Each "z" is one byte in UTF-8, so this fills the first part exactly. One more, as in the
    // next case, calls for item 3.
    const std::u16string exact(65535, u'z');
    EXPECT_EQ(archived(tstring(std::u16string(exact))), std::make_tuple(true, true, false, exact));
    const std::u16string more(65536, u'z');
    EXPECT_EQ(archived(tstring(std::u16string(more))), std::make_tuple(true, true, true, more));
}

namespace {

// Taking a Q7Object lets tstring and Q7String pass through the same steps. The bytes are copied
// out because the stream ends with this function.
std::vector<uint8_t> binaryArchiveOf(const Q7Object& object) {
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    Q7Archive archive;
    archive.open(stream, true);
    object.archive(archive);
    archive.close();
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// Texts around the archive form's limits: multi-byte UTF-8, the 2048-byte stack buffer, and
// 65,535 bytes in the first BINARY part (the last one cut inside a two-byte character).
std::vector<std::u16string> archiveTexts() {
    // 65,534 z's and U+00E9 make 65,536 bytes, so the split separates the two bytes of that
    // character. 65,536 z's and the euro sign make 65,539, which leaves one z and the three bytes
    // of the sign for the next part.
    return {u"",
            u"abc",
            u"caf\u00E9 \u20AC <&>",
            std::u16string(2048, u'q'),
            std::u16string(2049, u'q'),
            std::u16string(65535, u'z'),
            std::u16string(65534, u'z') + u"\u00E9",
            std::u16string(65536, u'z') + u"\u20AC"};
}

}  // namespace

TEST(Gr1String, ArchiveFormHasTheBytesOfQ7StringsBinaryForm) {
    // "abc": the 30-byte empty archive, key 1 UINT16 3 at 30, key 2 BINARY "abc" at 42.
    const std::vector<uint8_t> abc = {
        0x47, 0x91, 0x56, 0x63, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
        0, 0, 0, 0, 0, 0, 30, 0, 0, 0,                                          // root
        1, 5, 42, 0, 0, 0, 2, 0, 0, 0, 3, 0,                                    // key 1
        2, 12, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};                          // key 2
    EXPECT_EQ(binaryArchiveOf(tstring(u"abc")), abc);

    for (const std::u16string& text : archiveTexts()) {
        if (text.empty()) continue;  // Q7String writes its count 0; tstring_ writes nothing
        EXPECT_EQ(binaryArchiveOf(tstring(std::u16string(text))), binaryArchiveOf(Q7String(text))) << text.size();
    }
}

TEST(Gr1String, ArchiveFormRoundTripsThroughBinaryAndXmlArchives) {
    for (const std::u16string& text : archiveTexts()) {
        Q7MemoryStream binaryStream;
        binaryStream.init(64, true, 0, false, 0);
        Q7Archive binary;
        binary.open(binaryStream, true);
        binary.writeObject(1, tstring(std::u16string(text)), u"Text");
        binaryStream.seek(0);
        Q7Archive binaryReader;
        binaryReader.open(binaryStream, false);
        tstring fromBinary(u"junk");
        // The object is found even for an empty text, though it then has no items inside, and
        // "junk" must go.
        ASSERT_TRUE(binaryReader.readObject(1, fromBinary));
        EXPECT_EQ(fromBinary.str(), text) << text.size();

        Q7MemoryStream xmlStream;
        xmlStream.init(256, true, 0, false, 0);
        {
            // The inner block closes and destroys the writer before the stream is rewound for the
            // reader.
            Q7XmlArchive xml;
            xml.openWithOptions(xmlStream, Q7Archive::defaultOptions());
            xml.writeObject(1, tstring(std::u16string(text)), u"Text");
            xml.close();
        }
        xmlStream.seek(0);
        Q7XmlArchive xmlReader;
        xmlReader.open(xmlStream, false);
        tstring fromXml(u"junk");
        ASSERT_TRUE(xmlReader.readObject(1, fromXml));
        EXPECT_EQ(fromXml.str(), text) << text.size();

        // The tree holds the items of the binary form, not a text value.
        xmlReader.pathInto(1);
        uint8_t countType = 0;
        uint8_t bytesType = 0;
        EXPECT_EQ(xmlReader.itemInfo(1, &countType), !text.empty());
        EXPECT_EQ(xmlReader.itemInfo(2, &bytesType), !text.empty());
        if (!text.empty()) {
            // The count item stays 16 bits wide even for the texts longer than 65,535 bytes.
            EXPECT_EQ(countType, Q7Archive::Type::UINT16);
            EXPECT_EQ(bytesType, Q7Archive::Type::BINARY);
        }
    }
}

TEST(Gr1String, NarrowConversionsThroughALocale) {
    EXPECT_EQ(gr1::to_wide("caf\xC3\xA9", *utf8Locale), u"caf\u00E9");
    // One invalid byte empties the whole result; the valid "bad" in front of it is not kept.
    EXPECT_EQ(gr1::to_wide("bad\xFF", *utf8Locale), u"");
    EXPECT_EQ(gr1::to_narrow(u"caf\u00E9", *utf8Locale), "caf\xC3\xA9");
    tstring s;
    s.assign_narrow("\xE2\x82\xAC", *utf8Locale);
    EXPECT_EQ(s.str(), u"\u20AC");
}

TEST(Q7ConstStringObject, ClonesToAQ7StringAndStoresAsOne) {
    static constexpr char16_t text[] = u"Client";
    const Q7ConstString record(text);
    std::unique_ptr<Q7Object> copy(record.clone());
    auto* asString = dynamic_cast<Q7String*>(copy.get());
    ASSERT_NE(asString, nullptr);
    EXPECT_EQ(asString->str(), u"Client");
    // The hash is 0 although the text is not empty, so it cannot tell one such record from
    // another.
    EXPECT_EQ(record.hash(), 0u);
    Q7MemoryStream s;
    s.init(16, true, 0, false, 0);
    record.write(s);
    s.seek(0);
    Q7String back;
    back.read(s);
    EXPECT_EQ(back.str(), u"Client");
}
