#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7StringTokenizer.h"

using namespace Morv;

namespace {

std::vector<std::u16string> tokens(const Q7String& text, const char16_t* separators, bool dropEmpty) {
    Q7StringTokenizer tokenizer(text, separators, dropEmpty);
    std::vector<std::u16string> found;
    Q7String token;
    while (tokenizer.nextToken(token)) found.push_back(token.str());
    return found;
}

struct Case {
    const char16_t* text;
    const char16_t* separators;
    bool dropEmpty;
    std::vector<std::u16string> expected;
};

}  // namespace

TEST(Q7StringTokenizerTest, SplitsAtEachSeparatorCharacter) {
    const std::vector<Case> cases = {
        {u"a b", u" ", true, {u"a", u"b"}},
        {u"a  b", u" ", true, {u"a", u"b"}},
        {u"a  b", u" ", false, {u"a", u"", u"b"}},
        {u",a,", u",", false, {u"", u"a", u""}},
        {u",a,", u",", true, {u"a"}},
        {u"a", u",", false, {u"a"}},
        {u"a,,b", u",", true, {u"a", u"b"}},
        {u"a,,b", u",", false, {u"a", u"", u"b"}},
        {u",,,", u",", true, {}},
        {u",,", u",", false, {u"", u"", u""}},
        {u"", u",", true, {}},
        {u"", u",", false, {}},
        {u"", u"", false, {}},
        // Several characters separate each on its own, never as a pair.
        {u"a b,c", u" ,", true, {u"a", u"b", u"c"}},
        {u"CREATE TABLE TB_X (KEY INTEGER", u" (", true, {u"CREATE", u"TABLE", u"TB_X", u"KEY", u"INTEGER"}},
        {u"x( y", u" (", false, {u"x", u"", u"y"}},
        // No separator, or an empty separator text: the whole text is one token, blanks and
        // punctuation included (no character class of the locale takes part).
        {u" a\tb, c ", u"", true, {u" a\tb, c "}},
        {u" a\tb, c ", u"", false, {u" a\tb, c "}},
        {u" a\tb, c ", nullptr, true, {u" a\tb, c "}},
        {u"a\tb.c", u";", true, {u"a\tb.c"}},
        // Characters beyond Latin-1 are separators like any other.
        {u"x\u00e9y\u4e2dz", u"\u4e2d\u00e9", true, {u"x", u"y", u"z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokens(Q7String(c.text), c.separators, c.dropEmpty), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " drop " << c.dropEmpty;
    }
}

TEST(Q7StringTokenizerTest, TheEndLeavesTheTokenAsItWas) {
    const Q7String text(u"only");
    Q7StringTokenizer tokenizer(text, u" ", true);
    Q7String token(u"before");
    ASSERT_TRUE(tokenizer.nextToken(token));
    EXPECT_EQ(token.str(), u"only");
    EXPECT_FALSE(tokenizer.nextToken(token));
    EXPECT_EQ(token.str(), u"only");
    EXPECT_FALSE(tokenizer.nextToken(token));

    const Q7String empty;
    Q7StringTokenizer none(empty, u",", false);
    Q7String untouched(u"kept");
    EXPECT_FALSE(none.nextToken(untouched));
    EXPECT_EQ(untouched.str(), u"kept");
}

TEST(Q7StringTokenizerTest, WalksTheCallersTextWithoutCopyingIt) {
    // The tokenizer reads the caller's characters in place: a token made after the text was
    // rewritten in place (same length) shows the new characters.
    Q7String text(u"ab cd");
    Q7StringTokenizer tokenizer(text, u" ", true);
    Q7String token;
    ASSERT_TRUE(tokenizer.nextToken(token));
    EXPECT_EQ(token.str(), u"ab");
    // The second token was found ahead; the third has not been looked at yet.
    Q7String longer(u"ab cd ef");
    Q7StringTokenizer ahead(longer, u" ", true);
    ASSERT_TRUE(ahead.nextToken(token));
    longer.str()[6] = u'X';
    ASSERT_TRUE(ahead.nextToken(token));
    EXPECT_EQ(token.str(), u"cd");
    ASSERT_TRUE(ahead.nextToken(token));
    EXPECT_EQ(token.str(), u"Xf");
}
