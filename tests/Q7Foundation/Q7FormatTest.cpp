#include <gtest/gtest.h>

#include <string>

#include "Q7Foundation/Q7String.h"

using namespace Morv;

TEST(Q7Format, ObjectDirectiveAndNumbers) {
    const Q7String name(u"camera");
    EXPECT_EQ(withFormat(u"\"%@\", %d, 0x%x", &name, 7, 255).str(), u"\"camera\", 7, 0xff");
    EXPECT_EQ(withFormat(u"%@", static_cast<const Q7Object*>(nullptr)).str(), u"(null)");
    // Flags, width and precision do not limit an object's text.
    EXPECT_EQ(withFormat(u"[%5.2@]", &name).str(), u"[camera]");
}

TEST(Q7Format, PercentPercentTakesNoArgument) {
    EXPECT_EQ(withFormat(u"100%% of %d", 5).str(), u"100% of 5");
    EXPECT_EQ(withFormat(u"%%").str(), u"%");
    EXPECT_EQ(withFormat(u"no directives").str(), u"no directives");
}

TEST(Q7Format, IntegerWidths) {
    const long long big = 0x123456789LL;
    struct Case {
        Q7String actual;
        std::u16string expected;
    } cases[] = {
        {withFormat(u"%lld", big), u"4886718345"},
        {withFormat(u"%I64d", big), u"4886718345"},
        {withFormat(u"%llx|%d", big, 3), u"123456789|3"},
        // A single "l" is 32 bits, as on Windows.
        {withFormat(u"%lu|%d", 0xFFFFFFFFu, 4), u"4294967295|4"},
        {withFormat(u"%d", -5), u"-5"},
        {withFormat(u"%u", -1), u"4294967295"},
        {withFormat(u"%05d|%-4d|%+d", 42, 7, 3), u"00042|7   |+3"},
        {withFormat(u"%08X", 0xBEEFu), u"0000BEEF"},
        {withFormat(u"%o", 8), u"10"},
        {withFormat(u"%hd", 70000), u"4464"},
        // "z", "t" and a bare "I" are 32 bits, as in the 32-bit program.
        {withFormat(u"%zd|%Id|%tu", -1, -2, 0xFFFFFFFFu), u"-1|-2|4294967295"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual.str(), c.expected);
}

TEST(Q7Format, FloatingPoint) {
    EXPECT_EQ(withFormat(u"%.2f", 3.14159).str(), u"3.14");
    EXPECT_EQ(withFormat(u"%g", 0.5).str(), u"0.5");
    EXPECT_EQ(withFormat(u"%e", 1.0).str(), u"1.000000e+00");
    EXPECT_EQ(withFormat(u"%6.1f|", 2.25f).str(), u"   2.2|");
}

TEST(Q7Format, CharactersAndTexts) {
    const std::string narrow300(300, 'n');
    const std::u16string wide300(300, u'w');
    struct Case {
        Q7String actual;
        std::u16string expected;
    } cases[] = {
        // "%c" and "%s" are narrow, "%C" and "%S" wide.
        {withFormat(u"%c%C", 'a', u'\u20AC'), u"a\u20AC"},
        {withFormat(u"%s", "caf\xC3\xA9"), u"caf\u00E9"},
        // Width and precision do not apply to narrow text.
        {withFormat(u"[%3.1s]", "abcdef"), u"[abcdef]"},
        {withFormat(u"[%-6S]", u"ab"), u"[ab    ]"},
        {withFormat(u"[%.2S]", u"abcdef"), u"[ab]"},
        {withFormat(u"%s", narrow300.c_str()), std::u16string(300, u'n')},
        {withFormat(u"%S", wide300.c_str()), wide300},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual.str(), c.expected);
}

TEST(Q7Format, PiecesAreCutAt255Units) {
    EXPECT_EQ(withFormat(u"%300d", 1).length(), 255u);
    // The wide-text buffer is only as large as the text needs, so padding is cut too.
    EXPECT_EQ(withFormat(u"%-400S|", u"x").length(), 255u + 1u);
    const std::u16string wide300(300, u'w');
    EXPECT_EQ(withFormat(u"%-310S|", wide300.c_str()).length(), 300u + 1u);
}

TEST(Q7Format, LettersWithoutArgumentAppendNothing) {
    EXPECT_EQ(withFormat(u"a%Db%Oc%Ud%ne%d", 9).str(), u"abcde9");
}

TEST(Q7Format, AnythingUpToTheLetterBelongsToTheDirective) {
    // "% word" ends at the 'o' of "word" and formats the argument as octal.
    EXPECT_EQ(withFormat(u"% word", 8).str(), u"10rd");
}

TEST(Q7Format, WrappersReplaceAppendAndTakeAQ7StringFormat) {
    Q7String s(u"old");
    s.format(u"%d-%d", 1, 2);
    EXPECT_EQ(s.str(), u"1-2");
    s.appendFormat(u"+%S", u"x");
    EXPECT_EQ(s.str(), u"1-2+x");
    const Q7String pattern(u"<%d>");
    s.format(pattern, 5);
    EXPECT_EQ(s.str(), u"<5>");
}

TEST(Q7FormatDeathTest, UnknownDirectiveEndsTheProcess) {
    // A "%" at the end names the terminator as the unit that follows it.
    EXPECT_DEATH(withFormat(u"%"), "Morv::_q7_wstring_vformat\\(\\): Unknown type \"%");
    EXPECT_DEATH(withFormat(u"abc %k"), "Morv::_q7_wstring_vformat\\(\\): Unknown type \"%k\"\n");
}
