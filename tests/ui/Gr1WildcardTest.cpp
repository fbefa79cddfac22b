// File-name wildcard patterns: their regular-expression text, and folders listed by them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ui/gr1/trace.h"
#include "ui/gr1/wildcard.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

using wsi::testkit::MachineBuilder;

// Cuts each unit to one char, which is enough for the ASCII names in failure messages.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The expression is anchored at both ends, and characters with a meaning in expressions are
// escaped. A backslash in a pattern is an ordinary character, not an escape: the two characters \?
// become an escaped backslash followed by a dot, so the question mark stays a wildcard.
TEST(WildcardToRegex, EscapesAndWildcards) {
    struct Case {
        std::u16string pattern;
        std::u16string expression;
    };
    const Case cases[] = {
        {u"*.lnk", u"^.*\\.lnk$"},
        {u"a?c(1).txt", u"^a.c\\(1\\)\\.txt$"},
        {u"a+b(1)[2]{3}^$.x", u"^a\\+b\\(1\\)\\[2\\]\\{3\\}\\^\\$\\.x$"},
        {u"x|y/z", u"^x\\|y\\/z$"},
        {u"\\?", u"^\\\\.$"},
        {u"\\*", u"^\\\\.*$"},
        {u"**", u"^.*.*$"},
        {u"", u"^$"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gr1::wildcard_to_regex(gr1::tstring(std::u16string(c.pattern))).str(), c.expression)
            << narrow(c.pattern);
        // The string built from a wildcard pattern holds the same text.
        const gr1::tstring pattern(std::u16string(c.pattern));
        // Wrapping the pattern in wildcard_pattern selects the converting constructor; a plain
        // tstring would be copied as it is.
        EXPECT_EQ(gr1::tstring(gr1::wildcard_pattern{pattern}).str(), c.expression);
    }
}

TEST(WildcardRegex, BackslashBeforeQuestionMarkMatchesABackslashAndAnyCharacter) {
    std::unique_ptr<std::wregex> expression;
    ASSERT_TRUE(gr1::wildcard_regex(expression, gr1::tstring(u"\\?"), std::regex_constants::icase));
    // Stops the test here if no expression was stored, since the lines below dereference it.
    ASSERT_TRUE(expression);
    EXPECT_TRUE(std::regex_match(std::wstring(L"\\x"), *expression));
    EXPECT_FALSE(std::regex_match(std::wstring(L"x"), *expression));
}

// The new expression replaces the old one only once it has been built. The same pointer and a
// match that still works show that the caller keeps a usable expression after a failure.
TEST(WildcardRegex, AFailedBuildKeepsThePreviousExpression) {
    std::unique_ptr<std::wregex> expression;
    ASSERT_TRUE(gr1::wildcard_regex(expression, gr1::tstring(u"*.txt"), std::regex_constants::icase));
    const std::wregex* previous = expression.get();
    // In the basic grammar "\{" opens an interval, and "\{3\}" after "^" has nothing to repeat.
    EXPECT_FALSE(gr1::wildcard_regex(expression, gr1::tstring(u"{3}"), std::regex_constants::basic));
    EXPECT_EQ(expression.get(), previous);
    // Upper case matches "*.txt" because the first build asked for icase.
    EXPECT_TRUE(std::regex_match(std::wstring(L"A.TXT"), *expression));
}

TEST(WildcardRegex, AFailedBuildIsTracedWhenTheSinkShowsLevelTwo) {
    auto machine = MachineBuilder().build();
    auto& sink = gr1::trace_sink::instance();
    // This test has no fixture to prepare the shared sink, so it switches the outputs on by hand
    // and off again below. Left on, they would reach into later tests.
    sink.threshold = 2;
    sink.consoleOutput = true;
    sink.debuggerOutput = true;
    std::unique_ptr<std::wregex> expression;
    EXPECT_FALSE(gr1::wildcard_regex(expression, gr1::tstring(u"{3}"), std::regex_constants::basic));
    sink.threshold = -1;
    sink.consoleOutput = false;
    sink.debuggerOutput = false;
    EXPECT_FALSE(expression);
    // rfind with position 0 can only match at the very start, so this asks whether the output
    // begins with the prefix. The rest of the message is not compared.
    EXPECT_EQ(machine->debugOutput().rfind("regex.failed: ", 0), 0u) << machine->debugOutput();
}

// Each name in a folder of its own, listed with the pattern.
TEST(FindFiles, PatternsAndNames) {
    struct Case {
        std::u16string pattern;
        std::u16string name;
        bool listed;
    };
    // An empty pattern and "*.*" list everything, even a name without a dot, although the
    // expression for an empty pattern is "^$". "*.**" gets no such treatment: its dot must be
    // present, so "noext" fails and "a.b" passes. Letter case does not matter, and the whole name
    // has to match, which rules out "Client.lnk.bak".
    const Case cases[] = {
        {u"*.lnk", u"Client.lnk", true},
        {u"*.lnk", u"CLIENT.LNK", true},
        {u"*.lnk", u"Client.lnk.bak", false},
        {u"*.lnk", u"lnk", false},
        {u"?.txt", u"a.txt", true},
        {u"?.txt", u"ab.txt", false},
        {u"?.txt", u".txt", false},
        {u"a+b(1)[2]{3}^$.x", u"a+b(1)[2]{3}^$.x", true},
        {u"a+b(1)[2]{3}^$.x", u"A+B(1)[2]{3}^$.X", true},
        {u"a+b(1)[2]{3}^$.x", u"aab(1)[2]{3}^$.x", false},
        {u"a+b(1)[2]{3}^$.x", u"ab1.x", false},
        {u"*", u"noext", true},
        {u"*.*", u"noext", true},
        {u"", u"noext", true},
        {u"**", u"noext", true},
        {u"*.**", u"noext", false},
        {u"*.**", u"a.b", true},
        {u"Q7Client*", u"q7client.exe", true},
        {u"Q7Client*", u"xQ7Client.exe", false},
    };
    MachineBuilder builder;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The row number picks the folder letter: row 0 uses C:\t\a and the last, row 18, uses
        // C:\t\s. With one file in each folder, a row cannot see the names of another.
        const std::u16string index(1, static_cast<char16_t>(u'a' + i));
        builder.file(u"C:\\t\\" + index + u"\\" + cases[i].name, "x");
    }
    // Kept in scope through the loop below, since the listings read the files this machine was
    // built with.
    auto machine = builder.build();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::u16string folder = u"C:\\t\\" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        std::vector<std::u16string> list;
        gr1::find_files(folder, gr1::tstring(std::u16string(cases[i].pattern)), list);
        // Entries come back as full paths, the folder joined to the name as it was created, not as
        // the pattern spells it.
        const std::vector<std::u16string> expected =
            cases[i].listed ? std::vector<std::u16string>{folder + u"\\" + cases[i].name}
                            : std::vector<std::u16string>{};
        EXPECT_EQ(list, expected) << narrow(cases[i].pattern) << " / " << narrow(cases[i].name);
    }
}

TEST(FindFiles, EveryEntryOfTheFolderButNotOfItsSubFolders) {
    auto machine = MachineBuilder()
                       .file(u"C:\\Start\\one.lnk")
                       .file(u"C:\\Start\\two.LNK")
                       .file(u"C:\\Start\\readme")
                       .file(u"C:\\Start\\Sub\\deep.lnk")
                       .build();
    std::vector<std::u16string> all;
    gr1::find_files(u"C:\\Start", gr1::tstring(u"*"), all);
    // Sorted so that the check does not depend on the listing order. "Sub" comes first because
    // capitals sort before small letters.
    std::sort(all.begin(), all.end());
    // The subfolder is listed as an entry itself, but deep.lnk inside it is not.
    EXPECT_EQ(all, (std::vector<std::u16string>{u"C:\\Start\\Sub", u"C:\\Start\\one.lnk", u"C:\\Start\\readme",
                                                u"C:\\Start\\two.LNK"}));

    // Listing appends; a folder given with its backslash joins without a second one.
    std::vector<std::u16string> links{u"kept"};
    gr1::find_files(u"C:\\Start\\", gr1::tstring(u"*.lnk"), links);
    gr1::find_files(u"C:\\Start\\", gr1::tstring(u"*.lnk"), links);
    // One entry from before and two from each of the two calls make five; repeated paths are not
    // removed.
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0], u"kept");
    // The sort starts after the first entry, which has to stay in front to show that the calls
    // appended.
    std::sort(links.begin() + 1, links.end());
    EXPECT_EQ(links[1], u"C:\\Start\\one.lnk");
    EXPECT_EQ(links[2], u"C:\\Start\\one.lnk");
    EXPECT_EQ(links[3], u"C:\\Start\\two.LNK");
    EXPECT_EQ(links[4], u"C:\\Start\\two.LNK");
}

// None of the three reports an error to the caller: a folder that is not there, a file given as a
// folder, and an empty path all leave the list as it was.
TEST(FindFiles, AMissingFolderOrAFileAddsNothing) {
    auto machine = MachineBuilder().file(u"C:\\Start\\one.lnk").build();
    std::vector<std::u16string> list{u"kept"};
    gr1::find_files(u"C:\\Nowhere", gr1::tstring(u"*"), list);
    gr1::find_files(u"C:\\Start\\one.lnk", gr1::tstring(u"*"), list);
    gr1::find_files(u"", gr1::tstring(u"*"), list);
    EXPECT_EQ(list, std::vector<std::u16string>{u"kept"});
}

// The directory entries "." and ".." must not appear, or this list would not be empty.
TEST(FindFiles, AnEmptyFolderListsNothing) {
    auto machine = MachineBuilder().folder(u"C:\\Empty").build();
    std::vector<std::u16string> list;
    gr1::find_files(u"C:\\Empty", gr1::tstring(u"*"), list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
