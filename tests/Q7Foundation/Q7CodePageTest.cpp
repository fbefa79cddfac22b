// Narrow text in the code page of the locale it is converted in: the Windows code pages of
// the system's languages, the user's default locale of the machine, and the settable locale of
// narrow construction.
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Utf8.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

struct CodePageCase {
    uint32_t codePage;
    std::string bytes;
    std::u16string text;
};

const CodePageCase codePageCases[] = {
    {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
    {1251, "\xC0\xE1\xE2", u"\u0410\u0431\u0432"},
    {932, "\x82\xA0\x83\x41", u"\u3042\u30A2"},
    {949, "\xB0\xA1\xB3\xAA", u"\uAC00\uB098"},
};

}  // namespace

TEST(Q7CodePage, EncodeAndDecodeInTheLocalesCodePage) {
    for (const CodePageCase& c : codePageCases) {
        SCOPED_TRACE(c.codePage);
        const std::locale locale = codePageLocale(c.codePage);
        Q7String decoded;
        decoded.decode(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), locale);
        EXPECT_EQ(decoded.str(), c.text);
        EXPECT_EQ(Q7String(c.text).encode(locale), c.bytes);
        EXPECT_EQ(Q7String(c.bytes.c_str(), locale).str(), c.text);
    }
}

// Bytes the code page does not know, a double-byte character cut in half and a character
// without a form in the code page are conversion errors: the result is empty.
TEST(Q7CodePage, ConversionErrorsGiveEmptyText) {
    Q7String decoded(u"kept?");
    decoded.decode("\x82", 1, codePageLocale(932));
    EXPECT_TRUE(decoded.str().empty());
    EXPECT_EQ(Q7String(u"\u3042").encode(codePageLocale(1252)), "");
    EXPECT_EQ(Q7String(u"\u0410").encode(codePageLocale(1252)), "");
}

// Only the UTF-8 locale encodes unit by unit; a locale without a codec of the system converts
// through its own wide conversion, which for the classic locale knows ASCII only.
TEST(Q7CodePage, UnitByUnitUtf8OnlyInTheUtf8Locale) {
    EXPECT_EQ(Q7String(u"\u00E9").encode(*utf8Locale), "\xC3\xA9");
    EXPECT_EQ(Q7String(u"\u00E9").encode(codePageLocale(1252)), "\xE9");
    EXPECT_EQ(Q7String(u"abc").encode(std::locale::classic()), "abc");
    Q7String fromClassic(u"x");
    fromClassic.decode("abc", 3, std::locale::classic());
    EXPECT_EQ(fromClassic.str(), u"abc");
}

// The user's default locale converts in the machine's ANSI code page; once it is the
// conversion locale, narrow construction and toStdString follow it.
TEST(Q7CodePage, TheUserDefaultLocaleIsTheMachinesAnsiCodePage) {
    const auto machine = wsi::testkit::MachineBuilder().ansiCodePage(1251).build();
    const std::locale user = userDefaultLocale();
    EXPECT_EQ(Q7String(u"\u0410").encode(user), "\xC0");

    const std::locale before = conversionLocale();
    EXPECT_EQ(Q7String("\xC3\xA9").str(), u"\u00E9");
    setConversionLocale(user);
    EXPECT_EQ(Q7String("\xC0\xE1").str(), u"\u0410\u0431");
    EXPECT_EQ(Q7String(std::string("\xC0\xE1")).str(), u"\u0410\u0431");
    EXPECT_EQ(Q7String(u"\u0410").toStdString(), "\xC0");
    setConversionLocale(before);
    EXPECT_EQ(Q7String(u"\u0410").toStdString(), "\xD0\x90");
}

// The constructor from a standard string converts as decode does in the conversion locale,
// including the bytes after an embedded NUL; an empty one gives an empty string.
TEST(Q7CodePage, NarrowStandardStringsConvertLikeDecode) {
    const std::string bytes("a\xC3\xA9\0b", 5);
    Q7String decoded;
    decoded.decode(bytes.data(), static_cast<uint32_t>(bytes.size()), conversionLocale());
    EXPECT_EQ(Q7String(bytes).str(), decoded.str());
    EXPECT_EQ(Q7String(bytes).length(), 4u);
    EXPECT_TRUE(Q7String(std::string()).str().empty());
    EXPECT_TRUE(Q7String(std::string("\xFF")).str().empty());
}
