// Number conversions, hexadecimal and base64 encodings, and path splitting.
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>

#include <array>
#include <cstring>
#include <functional>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Base64.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Path.h"
#include "Q7Foundation/Q7String.h"

using namespace Morv;

namespace {

// Each conversion by the name it has in its where-text; the result printed as text so that one
// table holds every target type.
template <typename T>
std::string printed(T value) {
    std::ostringstream out;
    // The unary plus promotes 8-bit integers to int. Without it the stream would print them as
    // characters, so 65 would appear as "A".
    out << +value;
    return out.str();
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its keys also form the expected where-text, so they must match the method names
// exactly.
const std::map<std::string, std::function<std::string(const Q7String&)>>& conversions() {
    static const std::map<std::string, std::function<std::string(const Q7String&)>> table = {
        {"toInt8", [](const Q7String& s) { return printed(s.toInt8()); }},
        {"toUint8", [](const Q7String& s) { return printed(s.toUint8()); }},
        {"toInt16", [](const Q7String& s) { return printed(s.toInt16()); }},
        {"toUint16", [](const Q7String& s) { return printed(s.toUint16()); }},
        {"toInt32", [](const Q7String& s) { return printed(s.toInt32()); }},
        {"toUint32", [](const Q7String& s) { return printed(s.toUint32()); }},
        {"toInt64", [](const Q7String& s) { return printed(s.toInt64()); }},
        {"toUint64", [](const Q7String& s) { return printed(s.toUint64()); }},
        {"toFloat32", [](const Q7String& s) { return printed(s.toFloat32()); }},
        {"toFloat64", [](const Q7String& s) { return printed(s.toFloat64()); }},
    };
    return table;
}

struct NumberCase {
    const char* operation;
    const char16_t* text;
    const char* expected;  // nullptr: Q7BadCastException naming the operation
};

// Unsigned targets accept a minus sign and wrap, as long as the magnitude fits: "-65535" becomes
// 65536 - 65535 = 1, while "-65536" is rejected. An 8-bit value that fits 32 bits but not 8 does
// not belong here, because it fails with another exception type.
const NumberCase numberCases[] = {
    {"toInt8", u"-128", "-128"},
    {"toInt8", u"127", "127"},
    {"toInt8", u"x", nullptr},
    {"toInt8", u"", nullptr},
    {"toInt8", u"99999999999", nullptr},  // beyond 32 bits: the text conversion fails first
    {"toUint8", u"255", "255"},
    {"toUint8", u"+0", "0"},
    {"toUint8", u"0x1", nullptr},
    {"toInt16", u"32767", "32767"},
    {"toInt16", u"-32768", "-32768"},
    {"toInt16", u"32768", nullptr},
    {"toInt16", u" 1", nullptr},
    {"toInt16", u"1 ", nullptr},
    {"toInt16", u"", nullptr},
    {"toUint16", u"-1", "65535"},
    {"toUint16", u"-65535", "1"},
    {"toUint16", u"65536", nullptr},
    {"toUint16", u"-65536", nullptr},
    {"toUint16", u"-0", "0"},
    {"toUint16", u"+65535", "65535"},
    {"toUint16", u"-4294967295", nullptr},  // wraps to 1 at 32 bits, yet far out of range
    {"toInt16", u"-32769", nullptr},
    {"toInt16", u"0000000000032767", "32767"},
    {"toInt16", u"2147483648", nullptr},
    // A stray unit before a run of digits: rejected without the parser overflowing on the way.
    {"toInt16", u"\uFFFF12345", nullptr},
    {"toUint16", u"\uFFFF12345", nullptr},
    {"toUint16", u"\uFFFF1234", nullptr},
    {"toInt32", u"+2147483647", "2147483647"},
    {"toInt32", u"-2147483649", nullptr},
    {"toInt32", u"1.0", nullptr},
    {"toInt32", u"-", nullptr},
    {"toUint32", u"-1", "4294967295"},
    {"toUint32", u"4294967296", nullptr},
    {"toInt64", u"-9223372036854775808", "-9223372036854775808"},
    {"toInt64", u"9223372036854775808", nullptr},
    {"toUint64", u"18446744073709551615", "18446744073709551615"},
    {"toUint64", u"-1", "18446744073709551615"},
    {"toUint64", u"18446744073709551616", nullptr},
    {"toFloat32", u"1.5", "1.5"},
    {"toFloat32", u"-2.5e3", "-2500"},
    {"toFloat32", u"inf", "inf"},
    {"toFloat32", u"1e40", nullptr},
    {"toFloat32", u"1.5x", nullptr},
    {"toFloat32", u"", nullptr},
    {"toFloat64", u".5", "0.5"},
    {"toFloat64", u"5.", "5"},
    {"toFloat64", u"-INFINITY", "-inf"},
    {"toFloat64", u"nan", "nan"},
    {"toFloat64", u"1e", nullptr},
    {"toFloat64", u" 1.0", nullptr},
    {"toFloat64", u"0x10", nullptr},
};

TEST(Q7StringNumbers, ConvertOrThrowBadCastNamingTheOperation) {
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE(std::string(c.operation) + " of \"" + Q7String(c.text).toStdString() + "\"");
        // at() throws on an operation missing from the table, so a misspelled name fails the test
        // instead of skipping the case.
        const auto& convert = conversions().at(c.operation);
        const Q7String text(c.text);
        if (c.expected != nullptr) {
            EXPECT_EQ(convert(text), c.expected);
            continue;
        }
        try {
            convert(text);
            ADD_FAILURE() << "no exception";
        } catch (const Q7BadCastException& e) {
            // For "toInt16" the where-text is "Q7String::toInt16()". Code 0 and a null detail show
            // that the exception carries nothing beyond the name of the operation.
            EXPECT_EQ(e.where(), Q7String((std::string("Q7String::") + c.operation + "()").c_str()));
            EXPECT_EQ(e.code(), 0);
            EXPECT_EQ(e.detail(), nullptr);
        }
        // Reached only by the failing cases: a conversion that throws must leave its source text
        // unchanged.
        EXPECT_EQ(text, Q7String(c.text));
    }
}

// The 8-bit conversions work in two stages: text to a 32-bit number, then narrowing to 8 bits.
// "99999999999" fails in the first stage with Q7BadCastException, while "200" passes it and fails
// in the second with Boost's exception. Callers have to handle both.
TEST(Q7StringNumbers, EightBitRangeErrorIsBoostsOverflowNotBadCast) {
    struct Case {
        const char* operation;
        const char16_t* text;
        const char* message;
    };
    const Case cases[] = {
        {"toInt8", u"200", "bad numeric conversion: positive overflow"},
        {"toInt8", u"128", "bad numeric conversion: positive overflow"},
        {"toInt8", u"-129", "bad numeric conversion: negative overflow"},
        {"toUint8", u"256", "bad numeric conversion: positive overflow"},
        // "-1" becomes the 32-bit maximum first, which is far above 255.
        {"toUint8", u"-1", "bad numeric conversion: positive overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " of \"" + Q7String(c.text).toStdString() + "\"");
        try {
            conversions().at(c.operation)(Q7String(c.text));
            ADD_FAILURE() << "no exception";
        } catch (const Q7BadCastException&) {
            ADD_FAILURE() << "became Q7BadCastException";
        } catch (const boost::numeric::bad_numeric_cast& e) {
            EXPECT_STREQ(e.what(), c.message);
            // Boost's exception derives from std::bad_cast, so a handler for that standard type
            // catches it as well.
            EXPECT_NE(dynamic_cast<const std::bad_cast*>(&e), nullptr);
        }
    }
}

// Thousands separators count where the current global locale groups digits.
class GroupingPunct : public std::numpunct<wchar_t> {
protected:
    wchar_t do_thousands_sep() const override { return L','; }
    // The string holds the character with value 3, not the digit "3". It asks for groups of three
    // digits counted from the right, and the last size given repeats for all further groups.
    std::string do_grouping() const override { return "\3"; }
};

TEST(Q7StringNumbers, IntegersAcceptTheGlobalLocalesThousandsSeparators) {
    // The classic locale defines no grouping, so the same kind of text that is accepted below is
    // rejected here.
    EXPECT_THROW(Q7String(u"1,000").toInt32(), Q7BadCastException);
    // The new locale takes ownership of the facet, so nothing deletes it here. The global locale
    // affects the whole process, which is why the previous one is kept.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    int32_t grouped = 0;
    // The macro records an exception instead of letting it leave the test, so the line that
    // restores the global locale is still reached.
    EXPECT_NO_THROW(grouped = Q7String(u"1,000,000").toInt32());
    // A separator must be followed by complete groups; "1,00" has only two digits after it.
    EXPECT_THROW(Q7String(u"1,00").toInt32(), Q7BadCastException);
    std::locale::global(previous);
    EXPECT_EQ(grouped, 1000000);
}

TEST(Q7StringHex, EncodesUpperCaseAndDecodesEitherCase) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char16_t* encoded;
    };
    const Case cases[] = {
        {{}, u""},
        {{0x0A, 0xFF}, u"0AFF"},
        {{0x00, 0x10, 0x7F, 0x80, 0xC3}, u"00107F80C3"},
    };
    for (const Case& c : cases) {
        // The old content shows that hexEncode() replaces the text instead of appending to it,
        // even when there are no bytes to encode.
        Q7String text(u"previous content");
        text.hexEncode(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(text, Q7String(c.encoded));

        // The additional byte is a guard. hexDecode() is given no capacity, so the caller must
        // provide half as many bytes as the text has digits.
        std::vector<uint8_t> decoded(c.bytes.size() + 1, 0xEE);
        Q7String lower(c.encoded);
        // The encoder produces capitals, so the text is lowered to exercise the other case in the
        // decoder.
        lower.toLower(std::locale::classic());
        lower.hexDecode(decoded.data());
        EXPECT_EQ(std::vector<uint8_t>(decoded.begin(), decoded.end() - 1), c.bytes);
        EXPECT_EQ(decoded.back(), 0xEE) << "wrote beyond length / 2";
    }
}

TEST(Q7StringHex, NonDigitsCountAsZero) {
    uint8_t out[3] = {};
    // The pairs are "G1", "z-" and "x0". A digit next to a non-digit still counts: "G1" gives 0 *
    // 16 + 1 = 1.
    Q7String(u"G1z-x0").hexDecode(out);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[2], 0x00);
}

TEST(Q7StringHex, OddLengthThrowsRangeAfterTheCompletePairs) {
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    try {
        // "0a" is decoded and written first. The next pair would cover indexes 2 and 3, but the
        // last index is 2, hence a range of 0 to 2 and the value 3.
        Q7String(u"0aF").hexDecode(out);
        ADD_FAILURE() << "no exception";
    } catch (const Q7RangeException& e) {
        EXPECT_EQ(e.where(), Q7String(u"Q7String::substring()"));
        EXPECT_EQ(e.range().minimum, 0);
        EXPECT_EQ(e.range().maximum, 2);
        EXPECT_EQ(e.range().value, 3);
    }
    EXPECT_EQ(out[0], 0x0A);
    // The output is not rolled back: the first byte stays written, and the byte of the incomplete
    // pair is untouched.
    EXPECT_EQ(out[1], 0xEE);
}

TEST(Q7Base64, EncodesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        const uint32_t n = static_cast<uint32_t>(std::strlen(plain));
        // Every started group of three bytes takes four characters; the other two places are for
        // the NUL and a guard. For n = 4 that is 4 * 2 + 2 = 10.
        std::vector<char> out(4 * ((n + 2) / 3) + 2, '#');
        base64Encode(out.data(), reinterpret_cast<const uint8_t*>(plain), n);
        EXPECT_STREQ(out.data(), encoded);
        EXPECT_EQ(out.back(), '#') << "wrote beyond the text and its NUL";

        // Here too one byte more than the stated capacity serves as a guard.
        std::vector<uint8_t> back(n + 1, 0xEE);
        const int32_t count = base64Decode(back.data(), n, encoded);
        if (n == 0) {
            EXPECT_EQ(count, -1);  // an empty text is no group
        } else {
            EXPECT_EQ(count, static_cast<int32_t>(n));
            EXPECT_EQ(std::memcmp(back.data(), plain, n), 0);
        }
        EXPECT_EQ(back[n], 0xEE);
    }
}

TEST(Q7Base64, EncodesEveryByteValue) {
    std::array<uint8_t, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    // 256 bytes are 85 full groups and one byte over, so 86 groups of four characters, 344 in all,
    // plus the NUL.
    char text[4 * 86 + 1];
    base64Encode(text, bytes.data(), 256);
    EXPECT_EQ(std::strlen(text), 344u);
    EXPECT_EQ(std::string(text, 8), "AAECAwQF");
    // Offset 336 is the start of the 85th group, whose bytes begin at 84 * 3 = 252. The tail also
    // covers both special characters, "+" and "/".
    EXPECT_EQ(std::string(text + 336), "/P3+/w==");  // FC FD FE, then FF padded
    std::array<uint8_t, 256> back{};
    EXPECT_EQ(base64Decode(back.data(), 256, text), 256);
    EXPECT_EQ(back, bytes);
}

// The result is the number of bytes written, or -1 for malformed text. Groups decoded before the
// error stay in the buffer, so a caller that gets -1 must not assume that the buffer is unchanged.
TEST(Q7Base64, DecodeCases) {
    struct Case {
        const char* text;
        int32_t result;
        std::vector<uint8_t> bytes;  // written, in order
    };
    // A leading "+" and blank are skipped as a prefix. A carriage return where a group would start
    // ends the text normally, even before the first group, which gives 0. A text with no group and
    // no carriage return gives -1.
    const Case cases[] = {
        {"AAAA", 3, {0, 0, 0}},
        {"", -1, {}},
        {"\rZm9v", 0, {}},
        {"+ Zm9v", 3, {'f', 'o', 'o'}},
        {"+ \r", 0, {}},
        {"+Zm9", 3, {0xF9, 0x99, 0xBD}},         // "+" without the blank is an ordinary character
        {"Zm9v\rZm9v", 3, {'f', 'o', 'o'}},      // a carriage return after a group ends the text
        {"Zg==Zm9v", 1, {'f'}},                  // padding ends the text
        {"Zm8=Zm9v", 2, {'f', 'o'}},
        {"Zm9vYmFy", 6, {'f', 'o', 'o', 'b', 'a', 'r'}},
        {"Zm9", -1, {}},                         // the NUL inside the group
        {"Zm9vZ", -1, {'f', 'o', 'o'}},          // the second group is cut short
        {"Zm9v=m9v", -1, {'f', 'o', 'o'}},       // padding in a leading position
        {"Zm-v", -1, {}},
        {"Zm9v Zm9v", -1, {'f', 'o', 'o'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> out(16, 0xEE);
        EXPECT_EQ(base64Decode(out.data(), 16, c.text), c.result);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.bytes.size()), c.bytes);
        // The byte after the expected ones must be untouched, so a group that fails leaves no
        // partial output.
        EXPECT_EQ(out[c.bytes.size()], 0xEE);
    }
}

TEST(Q7Base64, DecodeNeverWritesBeyondTheCapacity) {
    // The result is cut to the capacity and does not report the size needed: with capacity 4 the
    // text yields "foob" and 4. A result equal to the capacity can therefore mean an exact fit or
    // a shortened output.
    for (uint32_t capacity = 0; capacity <= 6; ++capacity) {
        SCOPED_TRACE(capacity);
        // Eight bytes leave at least two guards behind the largest capacity tried.
        std::vector<uint8_t> out(8, 0xEE);
        EXPECT_EQ(base64Decode(out.data(), capacity, "Zm9vYmFy"), static_cast<int32_t>(capacity));
        EXPECT_EQ(std::memcmp(out.data(), "foobar", capacity), 0);
        for (uint32_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
    }
    uint8_t one = 0xEE;
    // The buffer is full after the first byte, yet the invalid second group still turns the result
    // into -1.
    EXPECT_EQ(base64Decode(&one, 1, "Zm9v!!!!"), -1);  // still checked to the end
    EXPECT_EQ(one, 'f');
}

// A function that changes a path in place, as one that returns the changed copy.
std::function<Q7String(const Q7String&)> onCopy(void (*change)(Q7String&)) {
    // The function pointer is captured by value, so the returned object stays usable after
    // onCopy() has ended.
    return [change](const Q7String& path) {
        Q7String changed(path);
        change(changed);
        return changed;
    };
}

TEST(Q7Path, SplitsAtEitherSeparatorAndTheLastDot) {
    // Three of the functions return a new string and two change their argument. Wrapping the
    // latter gives all five one signature, so a single table of cases can drive them.
    const std::map<std::string, std::function<Q7String(const Q7String&)>> functions = {
        {"pathExtension", pathExtension},
        {"pathBaseName", pathBaseName},
        {"pathLastComponent", pathLastComponent},
        {"pathStripTrailingSeparator", onCopy(pathStripTrailingSeparator)},
        {"pathRemoveLastComponent", onCopy(pathRemoveLastComponent)},
    };
    struct Case {
        const char* function;
        const char16_t* path;
        const char16_t* expected;
    };
    // pathBaseName returns the path unchanged when no name remains, as for a trailing separator or
    // a leading dot. Stripping never removes a separator that is the whole path.
    // pathRemoveLastComponent ignores one trailing separator before it cuts, so "C:\Folder\Sub\"
    // and "C:\Folder\Sub" both give "C:\Folder". It leaves a path without a separator as it is and
    // keeps a leading one.
    const Case cases[] = {
        {"pathExtension", u"C:\\Folder\\notes.txt", u"txt"},
        {"pathExtension", u"C:\\Folder\\notes.", u""},
        {"pathExtension", u"C:\\Folder\\notes", u""},
        {"pathExtension", u"archive.tar.gz", u"gz"},
        {"pathExtension", u"", u""},

        {"pathBaseName", u"C:\\Folder\\notes.txt", u"notes"},
        {"pathBaseName", u"C:/Folder/notes.txt", u"notes"},
        {"pathBaseName", u"notes.txt", u"notes"},
        {"pathBaseName", u"notes", u"notes"},
        {"pathBaseName", u"C:\\Folder\\", u"C:\\Folder\\"},
        {"pathBaseName", u"C:\\Folder\\.profile", u"C:\\Folder\\.profile"},
        {"pathBaseName", u"C:\\My.Folder\\notes", u"notes"},  // the last "." lies in a folder name
        {"pathBaseName", u"C:\\My.Folder\\", u"C:\\My.Folder\\"},
        {"pathBaseName", u"", u""},

        {"pathLastComponent", u"C:\\Folder\\Sub\\", u"Sub"},
        {"pathLastComponent", u"C:\\Folder\\Sub", u"Sub"},
        {"pathLastComponent", u"C:/Folder/Sub/", u"Sub"},
        {"pathLastComponent", u"Sub\\", u"Sub"},
        {"pathLastComponent", u"Sub", u"Sub"},
        {"pathLastComponent", u"\\", u"\\"},
        {"pathLastComponent", u"\\Sub", u"Sub"},
        {"pathLastComponent", u"", u""},

        {"pathStripTrailingSeparator", u"C:\\Folder\\", u"C:\\Folder"},
        {"pathStripTrailingSeparator", u"C:/Folder/", u"C:/Folder"},
        {"pathStripTrailingSeparator", u"C:\\Folder\\\\", u"C:\\Folder\\"},  // one separator only
        {"pathStripTrailingSeparator", u"C:\\Folder", u"C:\\Folder"},
        {"pathStripTrailingSeparator", u"\\", u"\\"},
        {"pathStripTrailingSeparator", u"/", u"/"},
        {"pathStripTrailingSeparator", u"", u""},

        {"pathRemoveLastComponent", u"C:\\Folder\\Sub\\", u"C:\\Folder"},
        {"pathRemoveLastComponent", u"C:\\Folder\\Sub", u"C:\\Folder"},
        {"pathRemoveLastComponent", u"C:\\Folder", u"C:"},
        {"pathRemoveLastComponent", u"C:/Folder/Sub/", u"C:/Folder"},
        {"pathRemoveLastComponent", u"notes.txt", u"notes.txt"},
        {"pathRemoveLastComponent", u"C:\\Root\\InstallUpdate\\Uninstall.exe", u"C:\\Root\\InstallUpdate"},
        {"pathRemoveLastComponent", u"\\Folder", u"\\"},
        {"pathRemoveLastComponent", u"\\", u"\\"},
        {"pathRemoveLastComponent", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " of \"" + Q7String(c.path).toStdString() + "\"");
        // Both sides are compared as narrow strings, so a mismatch is printed as readable text.
        EXPECT_EQ(functions.at(c.function)(Q7String(c.path)).toStdString(), Q7String(c.expected).toStdString());
    }
}

}  // namespace
