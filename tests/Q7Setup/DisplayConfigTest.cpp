/*
 * Checks how a display record is written to and read from the binary and XML archives. Small
 * structs hold the values of a text or a placement. One group of helpers turns them into fills,
 * functions that write the expected stored form key by key, with colour nested in placement,
 * placement in text and text in the list. Another group puts the same values into real records or
 * compares records with them. The tests match the two sides, read the expected form back, read
 * partial forms over a filled record, and check the failure codes of malformed items.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7Setup/DisplayConfig.h"

namespace Morv::testing {
namespace {

struct Placement {
    float x, y;
    uint32_t fontSize;
    std::array<uint8_t, 4> color;
};
// The text is a bare pointer, and copies of this struct made by the fills copy just the pointer.
// Give it literals, which outlive every fill.
struct Text {
    bool enable;
    const char16_t* text;
    Placement placement;
};

// A new colour is not all zero: its alpha is 255.
const Placement newPlacement{0.0f, 0.0f, 0, {0, 0, 0, 255}};

// The placement is captured by value because the fill runs later, when the caller's argument may
// be gone. The keys and types here are the expected stored form and must change together with the
// record's own.
Fill itemInfoItems(const Placement& p) {
    return [p](Q7Archive& a) {
        a.write<float>(1, p.x, u"PosX");
        a.write<float>(2, p.y, u"PosY");
        a.write<uint32_t>(3, p.fontSize, u"FontSize");
        a.writeObject(4, Items(colorItems(p.color[0], p.color[1], p.color[2], p.color[3])), u"FontColor");
    };
}

Fill textItems(const Text& t) {
    return [t](Q7Archive& a) {
        a.write<bool>(1, t.enable, u"Enable");
        writeText(a, 2, t.text, u"Text");
        a.writeObject(3, Items(itemInfoItems(t.placement)), u"ItemInfo");
    };
}

// Everything is copied into the fill, but of the format that means the pointer, so pass a literal.
Fill dateTimeItems(bool enable, bool dayOfWeek, const char16_t* format, const Placement& p) {
    return [=](Q7Archive& a) {
        a.write<bool>(1, enable, u"Enable");
        a.write<bool>(2, dayOfWeek, u"ShowDayOfWeek");
        writeText(a, 3, format, u"DateTimeFormat");
        a.writeObject(4, Items(itemInfoItems(p)), u"ItemInfo");
    };
}

// The list is written even when there are no texts; what an empty one leaves behind depends on the
// archive kind, and the first test checks both outcomes.
Fill displayItems(const std::vector<Text>& texts, const Fill& dateTime) {
    return [=](Q7Archive& a) {
        std::vector<Fill> elements;
        for (const Text& t : texts) elements.push_back(textItems(t));
        list(a, 1, u"GeneralTexts", elements);
        a.writeObject(2, Items(dateTime), u"DateTime");
    };
}

void set(DisplayConfigItemInfo& info, const Placement& p) {
    info.PosX = p.x;
    info.PosY = p.y;
    info.FontSize = p.fontSize;
    info.FontColor = Q7RgbColor(p.color[0], p.color[1], p.color[2], p.color[3]);
}

DisplayConfigItemText textOf(const Text& t) {
    DisplayConfigItemText text;
    text.Enable = t.enable;
    text.Text = t.text;
    set(text.ItemInfo, t.placement);
    return text;
}

// Floats are compared exactly. The values are stored and read without arithmetic, so a form that
// rounded 0.05f on its way through text would fail here.
void expectPlacement(const DisplayConfigItemInfo& info, const Placement& p) {
    EXPECT_EQ(info.PosX, p.x);
    EXPECT_EQ(info.PosY, p.y);
    EXPECT_EQ(info.FontSize, p.fontSize);
    // The channels are gathered in the order of Placement's array, so one comparison covers all
    // four.
    const std::array<uint8_t, 4> color{info.FontColor.red, info.FontColor.green, info.FontColor.blue,
                                       info.FontColor.alpha};
    EXPECT_EQ(color, p.color);
}

void expectText(const DisplayConfigItemText& text, const Text& t) {
    EXPECT_EQ(text.Enable, t.enable);
    EXPECT_EQ(text.Text.str(), std::u16string(t.text));
    expectPlacement(text.ItemInfo, t.placement);
}

const Text welcome{true, u"Welcome", {0.25f, 0.75f, 24, {255, 255, 0, 200}}};
// A negative and a large position and a character outside Latin-1, to show that they come back as
// given, neither clamped nor replaced.
const Text exitSign{false, u"Exit \u2192", {-1.5f, 100.0f, 12, {0, 0, 0, 255}}};
// Four different channel values, so that two swapped channels cannot go unnoticed.
const Placement clock{0.9f, 0.05f, 16, {10, 20, 30, 40}};

TEST(DisplayConfigTest, ANewRecordInBothArchiveKinds) {
    const DisplayConfig record;
    EXPECT_EQ(record.categoryType, 255);
    EXPECT_EQ(record.version, 1u);
    expectPlacement(DisplayConfigItemText().ItemInfo, newPlacement);
    // Binary: only "DateTime"; a tree also holds an empty "GeneralTexts".
    const Fill dateTime = dateTimeItems(false, false, u"", newPlacement);
    EXPECT_EQ(binaryOf(record), binaryOf([&](Q7Archive& a) { a.writeObject(2, Items(dateTime), u"DateTime"); }));
    expectStoredForms(record, displayItems({}, dateTime), [] { return std::make_unique<DisplayConfig>(); });
    EXPECT_NE(xmlOf(record).find("GeneralTexts"), std::string::npos);
}

TEST(DisplayConfigTest, TwoTextsAndTheDateTimeStoredAndReadBack) {
    DisplayConfig record;
    record.GeneralTexts = {textOf(welcome), textOf(exitSign)};
    record.DateTime.Enable = true;
    record.DateTime.ShowDayOfWeek = true;
    record.DateTime.DateTimeFormat = u"yyyy-MM-dd HH:mm";
    set(record.DateTime.ItemInfo, clock);
    // A whole record: the bound list changes nothing.
    const auto unrelated = subCategories({3});
    // The record holds just a pointer to the list, so the list has to stay alive while the record
    // is stored below.
    record.subCategories = &unrelated;
    const Fill expected = displayItems({welcome, exitSign}, dateTimeItems(true, true, u"yyyy-MM-dd HH:mm", clock));
    const auto make = [] { return std::make_unique<DisplayConfig>(); };
    expectStoredForms(record, expected, make);
    expectDamageSurvived(binaryOf(record), make);
    for (bool xml : {false, true}) {
        DisplayConfig read;
        // Reads the form written by the fill, not the record's own output, so a wrong key used
        // alike in writing and reading cannot cancel itself out.
        readFrom(xml, expected, read);
        ASSERT_EQ(read.GeneralTexts.size(), 2u);
        expectText(read.GeneralTexts[0], welcome);
        expectText(read.GeneralTexts[1], exitSign);
        EXPECT_TRUE(read.DateTime.ShowDayOfWeek);
        EXPECT_EQ(read.DateTime.DateTimeFormat.str(), u"yyyy-MM-dd HH:mm");
        expectPlacement(read.DateTime.ItemInfo, clock);
    }
}

TEST(DisplayConfigTest, ReadingKeepsWhatIsNotStored) {
    // Read over a record that holds three texts (welcome, exitSign, welcome) and the clock.
    struct Case {
        const char* what;
        Fill stored;
        // The texts expected after the read, not the ones before it.
        std::vector<Text> texts;
        Placement clock;
    };
    // One text element with nothing but key 1; its text and placement are absent.
    const Fill onlyEnable = [](Q7Archive& t) { t.write<bool>(1, false, u"Enable"); };
    // The single stored element is read over the first of the three texts. Enable turns false,
    // while the text and placement of welcome stay, and the other two texts go.
    Text welcomeOff = welcome;
    welcomeOff.enable = false;
    const Case cases[] = {
        {"nothing", [](Q7Archive&) {}, {welcome, exitSign, welcome}, clock},
        {"a list of one text without ItemInfo", [&](Q7Archive& a) { list(a, 1, u"GeneralTexts", {onlyEnable}); },
         {welcomeOff}, clock},
        {"a date-time item with only a font size",
         [](Q7Archive& a) {
             // Only the font size is stored, two objects deep, so 16 becomes 99 while position and
             // colour stay.
             a.writeObject(2, Items([](Q7Archive& d) {
                               d.writeObject(4, Items([](Q7Archive& i) { i.write<uint32_t>(3, 99u, u"FontSize"); }),
                                             u"ItemInfo");
                           }),
                           u"DateTime");
         },
         {welcome, exitSign, welcome}, {clock.x, clock.y, 99, clock.color}},
        {"a font colour with only alpha",
         [](Q7Archive& a) {
             // The same one level deeper: of the colour 10, 20, 30, 40 just the alpha is stored,
             // and the result is 10, 20, 30, 1.
             a.writeObject(2, Items([](Q7Archive& d) {
                               d.writeObject(4, Items([](Q7Archive& i) {
                                                 i.writeObject(4, Items([](Q7Archive& c) {
                                                                   c.write<uint8_t>(33, 1, u"Alpha");
                                                               }),
                                                               u"FontColor");
                                             }),
                                             u"ItemInfo");
                           }),
                           u"DateTime");
         },
         {welcome, exitSign, welcome}, {clock.x, clock.y, clock.fontSize, {10, 20, 30, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool xml : {false, true}) {
            DisplayConfig read;
            // Filled anew for each archive kind, since the read changes the record and the second
            // kind must start from the same content.
            read.GeneralTexts = {textOf(welcome), textOf(exitSign), textOf(welcome)};
            set(read.DateTime.ItemInfo, clock);
            readFrom(xml, c.stored, read);
            ASSERT_EQ(read.GeneralTexts.size(), c.texts.size());
            for (size_t i = 0; i < c.texts.size(); ++i) expectText(read.GeneralTexts[i], c.texts[i]);
            expectPlacement(read.DateTime.ItemInfo, c.clock);
        }
    }
    // A new text read without ItemInfo is at 0, 0 with font size 0 in opaque black.
    for (bool xml : {false, true}) {
        DisplayConfig read;
        readFrom(xml, [&](Q7Archive& a) { list(a, 1, u"GeneralTexts", {onlyEnable}); }, read);
        ASSERT_EQ(read.GeneralTexts.size(), 1u);
        expectPlacement(read.GeneralTexts[0].ItemInfo, newPlacement);
    }
}

TEST(DisplayConfigTest, DamagedItemsFailWithTheArchivesException) {
    // A group at the key of the texts list that claims 300000000 elements and holds none. The path
    // must enter the group before the number is written and leave it afterwards.
    const Fill claims = [](Q7Archive& a) {
        a.createGroup(1);
        a.pathInto(1);
        a.write<uint32_t>(1, 300000000u);
        a.pathOut();
    };
    // One record takes all the failing reads in turn; the checks look at the failure code, not at
    // what the record holds afterwards.
    DisplayConfig read;
    EXPECT_EQ(archiveFailureCode([&] { readBinary(binaryOf(claims), read); }), Q7Archive::Corrupt);
    for (bool xml : {false, true}) {
        // A plain number stands where the nested colour object belongs, three levels down, so the
        // failure has to travel out through the placement and the list.
        const Fill wrongColor = [](Q7Archive& a) {
            list(a, 1, u"GeneralTexts", {[](Q7Archive& t) {
                     t.writeObject(3, Items([](Q7Archive& i) { i.write<int32_t>(4, 1, u"FontColor"); }), u"ItemInfo");
                 }});
        };
        const int32_t code = archiveFailureCode([&] { readFrom(xml, wrongColor, read); });
        // Either code is accepted for the colour; the number in place of the date-time object
        // below must give WrongType in both kinds.
        EXPECT_TRUE(code == Q7Archive::WrongType || code == Q7Archive::WrongSize) << code;
        EXPECT_EQ(archiveFailureCode([&] {
                      readFrom(xml, [](Q7Archive& a) { a.write<double>(2, 1.0, u"DateTime"); }, read);
                  }),
                  Q7Archive::WrongType);
    }
}

}  // namespace
}  // namespace Morv::testing
