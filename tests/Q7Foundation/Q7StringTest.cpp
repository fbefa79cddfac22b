/*
 * Checks Q7String from the outside: hashing, UTF-8 in both directions, range errors, searching,
 * comparing, editing, cloning, and its stream and archive forms. Most tests walk a table of inputs
 * and expected results, or make a few direct calls and compare the text that comes out. Byte
 * results are turned into hex text before they are compared, and range errors are caught by a
 * helper that hands the reported limits back to the test. The stream tests depend on position:
 * they write first, seek back, then read in the order of writing.
 */
#include <gtest/gtest.h>

#include <string>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Utf8.h"
#include "LongTextCases.h"
#include "RecordTestSupport.h"

using namespace Morv;

namespace {

// The loop variable is unsigned so that bytes from 0x80 up do not become negative indexes into
// digits. The byte 0xC3 gives index 12 and then 3, hence "C3".
std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Checks where() and code() itself and leaves the numbers to the caller. If f returns normally,
// the failure is recorded and a range of zeros comes back, so the test goes on; an exception of
// another type passes through to the test framework.
template <typename F>
Q7RangeException::Range rangeThrownBy(F f, const char16_t* where) {
    try {
        f();
    } catch (const Q7RangeException& e) {
        EXPECT_EQ(e.where(), Q7String(where));
        EXPECT_EQ(e.code(), 0);
        return e.range();
    }
    ADD_FAILURE() << "no Q7RangeException";
    return {0, 0, 0};
}

}  // namespace

// Empty text leaves the FNV offset basis 0x811C9DC5 untouched. Every unit feeds two bytes, low
// byte first, so the zero high byte of an ASCII character counts too and the result differs from a
// hash over the UTF-8 text.
TEST(Q7StringHash, Fnv1aOverLittleEndianUnits) {
    struct Case {
        std::u16string text;
        uint32_t hash;
    } cases[] = {
        {u"", 0x811C9DC5u},
        // FNV-1a over the bytes 41 00, AC 20 and 4D 00 6F 00 72 00 76 00.
        {u"A", 0x6AD58324u},
        {u"\u20AC", 0x8892CC71u},
        {u"Morv", 0xB468D15Bu},
    };
    for (const Case& c : cases) EXPECT_EQ(Q7String(c.text).hash(), c.hash);
}

// U+1F600 is the unit pair D83D DE00. Encoded one at a time these give ED A0 BD and ED B8 80,
// where standard UTF-8 would join them into the four bytes F0 9F 98 80.
TEST(Q7StringUtf8, EncodesEachUnitByItself) {
    struct Case {
        std::u16string text;
        const char* hex;
    } cases[] = {
        {u"A", "41"},
        {u"\u00E9", "C3A9"},
        {u"\u20AC", "E282AC"},
        {u"\uFFFF", "EFBFBF"},
        // A surrogate pair becomes two three-byte sequences.
        {u"\U0001F600", "EDA0BDEDB880"},
        // Runs of plain ASCII, whole and broken by other units at either end of a block of eight.
        {u"ABCDEFGHIJKLMNOPQ", "4142434445464748494A4B4C4D4E4F5051"},
        {u"ABCDEFG\u00E9HIJKLMNO", "41424344454647C3A948494A4B4C4D4E4F"},
        {u"\u20ACBCDEFGHIJ", "E282AC42434445464748494A"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexOf(Q7String(c.text).toStdString()), c.hex);
}

// The four-byte sequence for 0x1F600 keeps only its low 16 bits, 0xF600. Some literals are split,
// as in "a\x80" "b", because a hex escape takes in each hex digit that follows it and would
// swallow the b.
TEST(Q7StringUtf8, DecodesValidAndRejectsInvalid) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
        // Four- to six-byte sequences yield one unit, the value modulo 65,536.
        {"\xF0\x9F\x98\x80", std::u16string(1, char16_t(0x1F600 & 0xFFFF))},
        // An incomplete sequence at the end is dropped.
        {"ab\xE2\x82", u"ab"},
        // Invalid bytes make the narrow constructor give an empty string.
        {"a\x80" "b", u""},
        {"a\xFE", u""},
        {"\xC3" "A", u""},
        // Runs of plain ASCII, whole and broken by other bytes at either end of a block of eight.
        {"ABCDEFGHIJKLMNOPQ", u"ABCDEFGHIJKLMNOPQ"},
        {"ABCDEFG\xC3\xA9HIJKLMNO", u"ABCDEFG\u00E9HIJKLMNO"},
        {"\xE2\x82\xAC" "BCDEFGHIJ", u"\u20AC" "BCDEFGHIJ"},
        {"ABCDEFGHIJ\xE2\x82", u"ABCDEFGHIJ"},
        {"ABCDEFGHIJ\x80", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Q7String(c.bytes.c_str()).str(), c.expected) << hexOf(c.bytes);
}

TEST(Q7StringUtf8, DecodeErrorLeavesTheStringEmpty) {
    std::u16string out;
    // The low-level decoder keeps what it decoded before the bad byte: the two units in front of
    // 0x80 stay in out, and nothing behind it is taken.
    EXPECT_FALSE(utf8DecodeUnits("ab\x80" "cd", 5, out));
    EXPECT_EQ(out, u"ab");
    // Appended behind what the string held, a block of ASCII included.
    out = u"x";
    // The 12 bytes are ten letters, the lead byte C3 and an A, which cannot continue the sequence.
    // The x from before and the ten letters remain.
    EXPECT_FALSE(utf8DecodeUnits("abcdefghij\xC3" "A", 12, out));
    EXPECT_EQ(out, u"xabcdefghij");
    Q7String s(u"old");
    // Unlike utf8DecodeUnits, decode drops everything on an error, both the old text and the xy
    // already read.
    s.decode("xy\xFF", 3, *utf8Locale);
    EXPECT_TRUE(s.isEmpty());
    // E2 82 still waits for a third byte. That is a cut-off end, not an error, so xy survives.
    s.decode("xy\xE2\x82", 4, *utf8Locale);
    EXPECT_EQ(s.str(), u"xy");
}

TEST(Q7StringRange, AtAndSubstringThrowWithTheirRanges) {
    const Q7String five(u"abcde");
    auto r = rangeThrownBy([&] { five.at(5); }, u"Q7String::at()");
    EXPECT_EQ(r.minimum, 0);
    EXPECT_EQ(r.maximum, 4);
    EXPECT_EQ(r.value, 5);

    // The reported value is the end, 2 + 4 = 6. An end equal to the length, as in substring(2, 3)
    // below, is still accepted.
    r = rangeThrownBy([&] { five.substring(2, 4); }, u"Q7String::substring()");
    EXPECT_EQ(r.maximum, 4);
    EXPECT_EQ(r.value, 6);

    // A start equal to the length is already out of range, even with no count given.
    r = rangeThrownBy([&] { five.substring(5); }, u"Q7String::substring()");
    EXPECT_EQ(r.value, 5);

    // The maximum is the length minus one, so an empty string reports -1 and refuses even start 0.
    r = rangeThrownBy([] { Q7String().substring(0, Q7String::npos); }, u"Q7String::substring()");
    EXPECT_EQ(r.maximum, -1);
    EXPECT_EQ(r.value, 0);

    // start + count is computed modulo 2^32.
    r = rangeThrownBy([&] { five.substring(1, 0xFFFFFFFEu); }, u"Q7String::substring()");
    EXPECT_EQ(static_cast<uint32_t>(r.value), 0xFFFFFFFFu);

    EXPECT_EQ(five.substring(2, 3).str(), u"cde");
    EXPECT_EQ(five.substring(1).str(), u"bcde");
    EXPECT_EQ(five.at(4), u'e');
}

// An empty search text matches at any position up to the length, so 6 is found and 7 is not, and
// findLast brings a start of 100 back to 6. An empty character set matches nothing. For the
// backward searches the second argument is the last position where a match may begin: from 3, "bc"
// is found at 1 and not at 4.
TEST(Q7StringSearch, FindFamily) {
    const Q7String s(u"abcabc");
    struct Case {
        uint32_t actual, expected;
    } cases[] = {
        {s.find(u"bc"), 1},
        {s.find(u"bc", 2), 4},
        {s.find(u"x"), Q7String::npos},
        {s.find(u"", 6), 6},
        {s.find(u"", 7), Q7String::npos},
        {s.findLast(u"bc"), 4},
        {s.findLast(u"bc", 3), 1},
        {s.findLast(u"", 100), 6},
        {s.findFirstOf(u"cx"), 2},
        {s.findFirstOf(u"", 0), Q7String::npos},
        {s.findFirstOf(u"a", 6), Q7String::npos},
        {s.findLastOf(u"a"), 3},
        {s.findLastOf(u"a", 2), 0},
        {Q7String().findLastOf(u"a"), Q7String::npos},
        {s.findIgnoreCase(u"CA"), 2},
        {s.findIgnoreCase(u"X"), Q7String::npos},
        {s.count(u'b'), 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(Q7StringCompare, EqualityOrderAndCase) {
    EXPECT_TRUE(Q7String(u"Hello").equalsIgnoreCase(u"hELLO"));
    EXPECT_TRUE(Q7String(u"\u00C9t\u00E9").equalsIgnoreCase(u"\u00E9T\u00C9"));
    EXPECT_FALSE(Q7String(u"abc").equalsIgnoreCase(u"abcd"));
    EXPECT_TRUE(Q7String(u"ab") < Q7String(u"abc"));
    EXPECT_TRUE(Q7String(u"abc") < Q7String(u"abd"));
    EXPECT_FALSE(Q7String(u"abc") < Q7String(u"abc"));
    // An embedded zero unit is an ordinary unit.
    const Q7String withZero(u"a\0b", 3);
    EXPECT_EQ(withZero.length(), 3u);
    EXPECT_NE(withZero, Q7String(u"a"));
}

TEST(Q7StringEdit, ReplaceTrimLowerAppend) {
    Q7String s(u"a-b-c");
    EXPECT_EQ(Q7String(s).replace(u"-", u"+").str(), u"a+b-c");
    EXPECT_EQ(Q7String(s).replace(u"-", u"--", true).str(), u"a--b--c");
    // Replaced text is not searched again. Each of the three units becomes two, giving six, where
    // a rescan would keep finding the a it had just put in.
    EXPECT_EQ(Q7String(u"aaa").replace(u"a", u"aa", true).str(), u"aaaaaa");
    Q7String t(u" \t padded \r\n");
    t.trimLeft();
    EXPECT_EQ(t.str(), u"padded \r\n");
    t.trimRight();
    EXPECT_EQ(t.str(), u"padded");
    Q7String lower(u"MiXeD");
    // The classic locale is passed in, so the result does not depend on the locale settings of the
    // machine.
    lower.toLower(std::locale::classic());
    EXPECT_EQ(lower.str(), u"mixed");
    EXPECT_EQ((u"x" + Q7String(u"y") + u"z").str(), u"xyz");
}

TEST(Q7StringObject, CloneToStringAndCopies) {
    const Q7String s(u"text");
    // The clone belongs to the caller, so the unique_ptr deletes it, through the base class.
    std::unique_ptr<Q7Object> copy(s.clone());
    ASSERT_NE(dynamic_cast<Q7String*>(copy.get()), nullptr);
    EXPECT_EQ(*dynamic_cast<Q7String*>(copy.get()), s);
    EXPECT_EQ(s.toString(), s);
    Q7String moved(std::move(Q7String(u"m")));
    EXPECT_EQ(moved.str(), u"m");
    Q7String& self = moved;
    // Assigning through the reference makes source and target the same object; the text must
    // survive that.
    moved = self;
    EXPECT_EQ(moved.str(), u"m");
}

TEST(Q7StringStream, LayoutIsCountThenUtf8) {
    Q7MemoryStream stream;
    stream.init(32, true, 0, false, 0);
    Q7String(u"").write(stream);
    Q7String(u"A\u00E9").write(stream);
    Q7String(u"\U0001F600").write(stream);
    const std::string bytes(reinterpret_cast<const char*>(stream.data()), stream.size());
    EXPECT_EQ(hexOf(bytes), "0000" "0300" "41C3A9" "0600" "EDA0BDEDB880");

    stream.seek(0);
    // The junk shows that reading an empty text replaces the old content instead of leaving it.
    Q7String a(u"junk"), b, c;
    a.read(stream);
    b.read(stream);
    c.read(stream);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b.str(), u"A\u00E9");
    EXPECT_EQ(c.str(), u"\U0001F600");
}

TEST(Q7StringStream, BigEndianCountAndLongText) {
    Q7MemoryStream stream(Q7Stream::BigEndian);
    stream.init(16, true, 0, false, 0);
    const Q7String longText(std::u16string(3000, u'x'));
    longText.write(stream);
    // 3000 is 0x0BB8, and each x is one byte in UTF-8. Big-endian order puts 0B first.
    EXPECT_EQ(stream.data()[0], 0x0B);
    EXPECT_EQ(stream.data()[1], 0xB8);
    stream.seek(0);
    Q7String back;
    back.read(stream);
    EXPECT_EQ(back, longText);
}

// The stream form counts UTF-8 bytes in 16 bits; the archive forms have no such limit. A text
// comes back whole, or writing it fails and leaves the stream as it was.
TEST(Q7StringStream, LongTextsComeBackWholeInEveryFormOrFailOnWrite) {
    for (const Morv::testing::LongTextCase& c : Morv::testing::longTextCases()) {
        SCOPED_TRACE(c.name);
        const Q7String text(c.units);
        Q7MemoryStream stream;
        stream.init(64, true, 0, false, 0);
        Q7String(u"before").write(stream);
        // Marks the end of the first text: the place to read back from, and the size that a
        // refused write must leave unchanged, its count included.
        const uint32_t written = stream.size();
        if (c.streamHolds) {
            text.write(stream);
            stream.seek(written);
            Q7String back;
            back.read(stream);
            EXPECT_TRUE(back == text);
        } else {
            const auto range = rangeThrownBy([&] { text.write(stream); }, u"Q7String::write");
            EXPECT_EQ(range.maximum, 65535);
            EXPECT_EQ(stream.size(), written);
        }
        // In the archives, as an item of a record.
        Q7String binary;
        // Runs for the texts the stream form refused as well, since the archives must hold them
        // all.
        Morv::testing::readArchive(Morv::testing::archiveBytes([&](Q7Archive& a) { a.writeObject(1, text); }),
                                   [&](Q7Archive& a) { a.readObject(1, binary); });
        EXPECT_TRUE(binary == text);
        Q7String xml;
        Morv::testing::readXml(Morv::testing::writeXml([&](Q7XmlArchive& a) { a.writeObject(1, text); }),
                               [&](Q7Archive& a) { a.readObject(1, xml); });
        EXPECT_TRUE(xml == text);
    }
}
