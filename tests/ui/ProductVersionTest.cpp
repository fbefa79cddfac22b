/*
 * Checks how an identity becomes a record of version, line code, build and date texts, with one
 * joined display text and a packed 64-bit version number. The product type picks the row of texts,
 * while the other identity values are carried through unchanged. The constructor or setProduct()
 * fills the whole record; displayText keeps the join made at that moment, and displayString()
 * joins the fields afresh. versionNumberOf() is also tested on its own and answers 0 for a text it
 * can't use.
 */
#include "ui/ProductVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace Morv {
namespace {

ProductIdentity identity(int32_t oemCode, uint32_t productType, uint32_t certFlags) {
    ProductIdentity id;
    id.oemCode = oemCode;
    id.productType = productType;
    id.certFlags = certFlags;
    return id;
}

// Builds the expected packed value: "5.1.4" has 51 in the upper 32 bits and 4 in the lower. The
// cast must come before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t number(uint32_t high, uint32_t low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

TEST(ProductVersion, RowsPerProductType) {
    struct Case {
        const char16_t* version;
        const char16_t* lineCode;
        const char16_t* build;
        const char16_t* date;
        const char16_t* displayText;
        uint64_t versionNumber;
    };
    const Case beta = {u"4.1.0", u"QWB", u"4100BETA", u"20220915", u"4.1.0 QWB4100BETA 20220915", number(41, 0)};
    // Two spaces remain in the display text because the separators are written even when every
    // part is empty.
    const Case none = {u"", u"", u"", u"", u"  ", 0};
    const Case release = {u"5.1.4", u"QWX", u"5132", u"20260901", u"5.1.4 QWX5132 20260901", number(51, 4)};
    // Only types 7 to 9 have empty texts; 10 and the largest value get the release row again.
    const std::pair<uint32_t, Case> cases[] = {
        {0, beta},    {1, release}, {2, release}, {3, release}, {4, release},       {5, release},
        {6, release}, {7, none},    {8, none},    {9, none},    {10, release}, {0xFFFFFFFFu, release},
    };
    for (const auto& [type, c] : cases) {
        SCOPED_TRACE(type);
        const ProductVersion v(identity(1012, type, 0xC0));
        EXPECT_EQ(v.oemCode, 1012);
        EXPECT_EQ(v.productType, type);
        EXPECT_EQ(v.certFlags, 0xC0u);
        EXPECT_EQ(v.version.str(), c.version);
        EXPECT_EQ(v.lineCode.str(), c.lineCode);
        EXPECT_EQ(v.build.str(), c.build);
        EXPECT_EQ(v.date.str(), c.date);
        EXPECT_EQ(v.displayText.str(), c.displayText);
        EXPECT_EQ(v.displayString().str(), c.displayText);
        EXPECT_EQ(v.versionNumber, c.versionNumber);
    }
    // Takes the halves apart without number(), so an error in that helper can't hide here.
    EXPECT_EQ(ProductVersion(identity(0, 3, 0)).versionNumber >> 32, 51u);
    EXPECT_EQ(ProductVersion(identity(0, 3, 0)).versionNumber & 0xFFFFFFFFu, 4u);
}

// A record used again for another product keeps nothing of the first.
TEST(ProductVersion, SetProductReplacesEveryValue) {
    ProductVersion v(identity(0, 0, 0));
    // Goes from a type with texts to one without, so any field that setProduct() fails to
    // overwrite shows up.
    v.setProduct(-3, 8, 0x40);
    EXPECT_EQ(v.oemCode, -3);
    EXPECT_EQ(v.productType, 8u);
    EXPECT_EQ(v.certFlags, 0x40u);
    EXPECT_TRUE(v.version.isEmpty());
    EXPECT_TRUE(v.lineCode.isEmpty());
    EXPECT_TRUE(v.build.isEmpty());
    EXPECT_TRUE(v.date.isEmpty());
    EXPECT_EQ(v.displayText.str(), u"  ");
    EXPECT_EQ(v.versionNumber, 0u);

    v.setProduct(5, 2, 0);
    EXPECT_EQ(v.displayText.str(), u"5.1.4 QWX5132 20260901");
    EXPECT_EQ(v.versionNumber, number(51, 4));
}

// The display text follows the fields at the time it is asked for.
TEST(ProductVersion, DisplayStringJoinsLineCodeAndBuild) {
    ProductVersion v(identity(0, 1, 0));
    v.lineCode = Q7String(u"QWR");
    v.build = Q7String(u"%s%d");  // taken as text, never as a format
    // Only displayString() sees the edited fields; displayText still holds the join made by the
    // constructor.
    EXPECT_EQ(v.displayString().str(), u"5.1.4 QWR%s%d 20260901");
    EXPECT_EQ(v.displayText.str(), u"5.1.4 QWX5132 20260901");
}

TEST(ProductVersion, VersionNumberOf) {
    // Dots are skipped wherever they stand, and exactly three ASCII digits must remain: "51.4"
    // leaves 5, 1, 4 and gives 51 and 4, while "5.1" leaves two digits and gives 0.
    const std::pair<const char16_t*, uint64_t> cases[] = {
        {u"5.1.4", number(51, 4)},
        {u"4.1.0", number(41, 0)},
        {u"0.0.9", number(0, 9)},
        {u"9.9.9", number(99, 9)},
        {u"514", number(51, 4)},
        {u"..5..1..4..", number(51, 4)},
        {u"51.4", number(51, 4)},
        {u"10.2.3", 0},  // four digits without the dots
        {u"5.1", 0},
        {u"5.1.4.0", 0},
        {u"", 0},
        {u"...", 0},
        {u"a.b.c", 0},
        {u"5.1.x", 0},
        {u"-.1.2", 0},  // a sign is no digit
        {u"+.1.2", 0},
        {u"5 .1", 0},
        {u"\x0665.1.4", 0},  // a digit of another script
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(versionNumberOf(Q7String(text)), expected) << Q7String(text).toStdString();
    }
    const Q7String text(u"5.1.4");
    // The argument must keep its dots, although the parse passes over them.
    versionNumberOf(text);
    EXPECT_EQ(text.str(), u"5.1.4");
}

TEST(ProductVersion, LineCodeRecords) {
    const std::pair<const Q7ConstString*, const char16_t*> cases[] = {
        {&productLineCodeQWB, u"QWB"},
        {&productLineCodeQWR, u"QWR"},
        {&productLineCodeQWX, u"QWX"},
    };
    for (const auto& [record, text] : cases) {
        EXPECT_EQ(record->length(), 3u);
        Q7String copy = record->toString();
        EXPECT_EQ(copy.str(), text);
        // Changing the copy must not reach the shared record, so toString() has to hand out
        // independent text.
        copy.append(u"!");
        EXPECT_EQ(record->toString().str(), text);
    }
}

}  // namespace
}  // namespace Morv
