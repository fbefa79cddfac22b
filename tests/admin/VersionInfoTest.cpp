/*
 * Pins down how a version text is split into line, digits, revision, build and an extra flag,
 * which texts supportsEventConfig accepts, and how the records that hold them are stored and
 * described. A table drives the splitting, and each row is parsed both directly and through a
 * VersionChecker built from a VersionInfo. The storage tests compare what is written with archives
 * and streams put together by hand, so an error shared by writer and reader still shows. Reads of
 * partial data then show which fields keep their old values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RecordTestSupport.h"
#include "StreamTestSupport.h"
#include "admin/VersionInfo.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

struct VersionCase {
    const char16_t* text;
    const char16_t* line;
    // Four code units are taken after ABC and five after QWR, so QWR12345X gives 12345 and X. They
    // need not be digits: 20a4 is kept as it stands.
    const char16_t* digits;
    const char16_t* revision;
    const char16_t* build;
    // Set when more than one character follows the digits; the revision then stays empty.
    // ABC20041R leaves 1R after 2004, two characters, so neither becomes the revision.
    bool extra;
    // What supportsEventConfig returns. ABC2004R passes and ABC2003 does not, while the QWR rows
    // fail even with 99999, so the digits are not weighed apart from the line.
    bool answer;
};

// Every version text the check meets, and what it makes of it.
const VersionCase versionCases[] = {
    {u"Server ABC2004R 117", u"ABC", u"2004", u"R", u"117", false, true},
    {u"Server ABC2003 117", u"ABC", u"2003", u"", u"117", false, false},
    {u"Server ABC20041R 117", u"ABC", u"2004", u"", u"117", true, true},
    {u"Server ABC2004RX 117", u"ABC", u"2004", u"", u"117", true, true},
    {u"Server ABC2005 1", u"ABC", u"2005", u"", u"1", false, true},
    {u"Server ABC1999R 1", u"ABC", u"1999", u"R", u"1", false, false},
    {u"Server ABC3000", u"ABC", u"3000", u"", u"", false, true},
    // Code units compare in order: a letter sorts above the digit it replaces.
    {u"Server ABC20a4R 1", u"ABC", u"20a4", u"R", u"1", false, true},
    {u"Server QWR12345X 9", u"QWR", u"12345", u"X", u"9", false, false},
    {u"Server QWR99999 9", u"QWR", u"99999", u"", u"9", false, false},
    {u"Server QWR123456Z 9", u"QWR", u"12345", u"", u"9", true, false},
    // Six characters are too few for a line.
    {u"Server ABC200 5", u"", u"", u"", u"5", false, false},
    {u"Server", u"", u"", u"", u"", false, false},
    {u"", u"", u"", u"", u"", false, false},
    // Runs of blanks separate like one blank.
    {u"  Server   ABC2004R   117  ", u"ABC", u"2004", u"R", u"117", false, true},
    {u"Server ABC2004R 117 more", u"ABC", u"2004", u"R", u"117", false, true},
};

TEST(VersionCheck, EachVersionTextTakesApartAndAnswers) {
    for (const VersionCase& c : versionCases) {
        SCOPED_TRACE(Q7String(c.text).toStdString());
        const VersionChecker::VersionString parsed{Q7String(c.text)};
        EXPECT_EQ(parsed.productLine, Q7String(c.line));
        EXPECT_EQ(parsed.versionDigits, Q7String(c.digits));
        EXPECT_EQ(parsed.revision, Q7String(c.revision));
        EXPECT_EQ(parsed.build, Q7String(c.build));
        EXPECT_EQ(parsed.hasExtra, c.extra);
        VersionInfo info;
        info.versionText = Q7String(c.text);
        EXPECT_EQ(VersionChecker::supportsEventConfig(info), c.answer);
        EXPECT_TRUE(VersionChecker(info).versionString.equals(parsed));
    }
}

TEST(VersionCheck, AnEmptyTextLeavesTheFieldsAndAnyOtherReplacesThemAll) {
    VersionChecker::VersionString parsed{Q7String(u"Server ABC20041R 117")};
    // An empty text makes parse return false and change nothing, so the values of the first text
    // survive, the extra flag included.
    EXPECT_FALSE(parsed.parse(Q7String()));
    EXPECT_EQ(parsed.versionDigits, Q7String(u"2004"));
    EXPECT_TRUE(parsed.hasExtra);
    // A single word counts as a parse although it names no line: the result is true and all the
    // fields go back to their defaults, or 2004 would linger from the earlier text.
    EXPECT_TRUE(parsed.parse(Q7String(u"Server")));
    EXPECT_TRUE(parsed.equals(VersionChecker::VersionString()));
    // A very long text is taken apart like any other.
    const Q7String longText(u"Server ABC2004" + std::u16string(100000, u'9') + u" 1");
    // Only the four units after ABC become digits; the 100000 nines behind them merely set the
    // flag.
    EXPECT_TRUE(parsed.parse(longText));
    EXPECT_EQ(parsed.versionDigits, Q7String(u"2004"));
    EXPECT_TRUE(parsed.hasExtra);
    VersionInfo info;
    info.versionText = Q7String(std::u16string(100000, u'x'));
    EXPECT_FALSE(VersionChecker::supportsEventConfig(info));
}

// Each entry of others differs from base in one field, so a comparison that skipped a field would
// fail for that entry.
TEST(VersionCheck, VersionStringsDifferInAnyFieldIncludingTheExtraFlag) {
    const VersionChecker::VersionString base{Q7String(u"Server ABC2004R 117")};
    auto changed = [&](auto change) {
        VersionChecker::VersionString other = base;
        change(other);
        return other;
    };
    const VersionChecker::VersionString others[] = {
        changed([](auto& v) { v.productLine = Q7String(u"ABD"); }),
        changed([](auto& v) { v.versionDigits = Q7String(u"2005"); }),
        changed([](auto& v) { v.revision = Q7String(u"S"); }),
        changed([](auto& v) { v.build = Q7String(u"118"); }),
        changed([](auto& v) { v.hasExtra = true; }),
    };
    for (const auto& other : others) {
        EXPECT_FALSE(base.equals(other));
        EXPECT_TRUE(base.differs(other));
    }
    EXPECT_TRUE(base.equals(base));
    EXPECT_FALSE(base.differs(base));
    std::unique_ptr<Q7Object> copy(base.clone());
    auto* cloned = dynamic_cast<VersionChecker::VersionString*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->equals(base));
}

VersionInfo sampleInfo() {
    VersionInfo info;
    info.number1 = -7;
    // Four different bytes, so a swapped byte order changes the value.
    info.number2 = 0x01020304;
    info.versionText = Q7String(u"Server ABC2004R 117");
    info.number3 = 42;
    return info;
}

void expectSameInfo(const VersionInfo& a, const VersionInfo& b) {
    EXPECT_EQ(a.number1, b.number1);
    EXPECT_EQ(a.number2, b.number2);
    EXPECT_EQ(a.versionText, b.versionText);
    EXPECT_EQ(a.number3, b.number3);
}

// The item keys 1 to 4 follow the order of the fields. They are written out here instead of taken
// from archive(), which is what they test.
std::vector<HandItem> infoItems() {
    return {scalarItem<int32_t>(1, -7), scalarItem<int32_t>(2, 0x01020304), stringItem(3, "Server ABC2004R 117"),
            scalarItem<int32_t>(4, 42)};
}

std::vector<HandItem> stringItems() {
    // The flag has key 4 and the build key 5, whereas stringStream puts the flag behind the build.
    return {stringItem(1, "ABC"), stringItem(2, "2004"), stringItem(3, "R"), scalarItem<bool>(4, false),
            stringItem(5, "117")};
}

// A stream has no keys, so the order and width of the values are all that tells the fields apart.
Bytes infoStream() {
    Bytes bytes;
    append<int32_t>(bytes, -7);
    append<int32_t>(bytes, 0x01020304);
    appendText(bytes, "Server ABC2004R 117");
    append<int32_t>(bytes, 42);
    return bytes;
}

Bytes stringStream() {
    Bytes bytes;
    for (const char* text : {"ABC", "2004", "R", "117"}) appendText(bytes, text);
    bytes.push_back(0);
    return bytes;
}

TEST(VersionRecords, ByteForByteInTheArchiveAndTheStream) {
    const VersionInfo info = sampleInfo();
    const VersionChecker checker(info);
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { info.archive(a); }), handArchive(infoItems()));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { checker.versionString.archive(a); }), handArchive(stringItems()));
    EXPECT_EQ(archiveBytes([&](Q7Archive& a) { checker.archive(a); }),
              handArchive({groupItem(1, infoItems()), groupItem(2, stringItems())}));
    EXPECT_EQ(streamBytes(info), infoStream());
    EXPECT_EQ(streamBytes(checker.versionString), stringStream());
    // The checker's stream is its two parts end to end, with nothing between them to mark the
    // groups that its archive has at keys 1 and 2.
    Bytes both = infoStream();
    const Bytes second = stringStream();
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(streamBytes(checker), both);

    VersionChecker fromBinary, fromXml, fromStream;
    readArchive(handArchive({groupItem(1, infoItems()), groupItem(2, stringItems())}),
                [&](Q7Archive& a) { fromBinary.unarchive(a); });
    roundTripXml(checker, fromXml);
    readStream(both, fromStream);
    for (const VersionChecker* back : {&fromBinary, &fromXml, &fromStream}) {
        expectSameInfo(back->versionInfo, info);
        EXPECT_TRUE(back->versionString.equals(checker.versionString));
    }
    std::unique_ptr<Q7Object> copy(checker.clone());
    auto* cloned = dynamic_cast<VersionChecker*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    expectSameInfo(cloned->versionInfo, info);
    EXPECT_TRUE(cloned->versionString.equals(checker.versionString));
}

TEST(VersionRecords, AMissingItemLeavesItsField) {
    VersionInfo info = sampleInfo();
    // Only key 2 is present: number2 becomes 9 and the other fields keep what sampleInfo gave
    // them.
    readArchive(handArchive({scalarItem<int32_t>(2, 9)}), [&](Q7Archive& a) { info.unarchive(a); });
    EXPECT_EQ(info.number1, -7);
    EXPECT_EQ(info.number2, 9);
    EXPECT_EQ(info.versionText, Q7String(u"Server ABC2004R 117"));
    VersionChecker::VersionString parsed{Q7String(u"Server ABC2004R 117")};
    readArchive(handArchive({scalarItem<bool>(4, true)}), [&](Q7Archive& a) { parsed.unarchive(a); });
    EXPECT_TRUE(parsed.hasExtra);
    EXPECT_EQ(parsed.build, Q7String(u"117"));
}

TEST(VersionRecords, AShortStreamEndsTheReadQuietlyKeepingWhatWasRead) {
    Bytes truncated = infoStream();
    // Both leading numbers, the two-byte text count and three bytes of the text remain. The read
    // stops inside the text, so number3 is not reached and keeps its 5.
    truncated.resize(4 + 4 + 2 + 3);
    VersionInfo info;
    info.number3 = 5;
    EXPECT_NO_THROW(readStream(truncated, info));
    EXPECT_EQ(info.number1, -7);
    EXPECT_EQ(info.number2, 0x01020304);
    EXPECT_EQ(info.number3, 5);
    // A text count far beyond the data is no reason to allocate it.
    Bytes huge;
    append<int32_t>(huge, 1);
    append<int32_t>(huge, 2);
    huge.push_back(0xFF);
    huge.push_back(0xFF);
    // The two bytes claim 65535 with no text behind them. The numbers before the count are still
    // taken, so number1 goes from -7 to 1.
    EXPECT_NO_THROW(readStream(huge, info));
    EXPECT_EQ(info.number1, 1);
}

TEST(VersionRecords, DescriptionsShowTheNumbersAndTheText) {
    const VersionInfo info = sampleInfo();
    EXPECT_EQ(info.toString(), Q7String(u"-7 16909060 Server ABC2004R 117 42"));
    EXPECT_EQ(VersionChecker(info).toString(), info.toString());
    const VersionInfo zero;
    // The empty text still has a blank on either side, hence the two blanks in a row.
    EXPECT_EQ(zero.toString(), Q7String(u"0 0  0"));
    const VersionInfo copy(info);
    expectSameInfo(copy, info);
}

}  // namespace
