#include <gtest/gtest.h>

#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Time.h"
#include "Q7Foundation/Q7TimeFormatter.h"
#include "Q7TreedArchiveTestSupport.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Arguments of the Q7Time constructor, in its order. They are signed so that a table can also
// carry the -1 that the constructor has to reject.
struct Fields {
    int32_t year, month, day, hour, minute, second, millisecond;
};

// Stricter than !isValid(): both halves must hold the invalid constants. A time read with a stored
// month of 13 is not valid either, yet keeps other bits.
bool isInvalidValue(const Q7Time& t) {
    return t.value() == Q7Time::invalidValue && t.addedValue() == Q7Time::invalidAddedValue;
}

// A root of scalar items, each written by the archive's own layout: key, type, next, size, data.
struct ScalarItem {
    uint8_t key;
    uint8_t type;
    uint64_t value;
    // How many low bytes of value are written, and also the size given in the item header: 4 for
    // UINT32, 2 for UINT16.
    uint32_t width;
};

// Builds the bytes without the archive's own writer, so that a comparison notices a change of
// layout. The first item begins right after the archive header and the root's item header; with no
// items that offset is 0.
Bytes archiveOf(std::initializer_list<ScalarItem> items) {
    Bytes bytes = archiveHeader(items.size() == 0 ? 0 : Q7Archive::headerSize + Q7Archive::itemHeaderSize);
    size_t left = items.size();
    for (const ScalarItem& item : items) {
        // Where this item ends and the next one begins, counted from the start of the archive. It
        // has to be taken before appendHeader makes bytes longer.
        const auto end = static_cast<uint32_t>(bytes.size()) + Q7Archive::itemHeaderSize + item.width;
        // The count goes down before the test, so the last item gets 0 and ends the chain. With
        // widths 4 and 2, a start S and a header of H bytes, the first item points to S + H + 4
        // and the second holds 0.
        appendHeader(bytes, item.key, item.type, --left == 0 ? 0 : end, item.width);
        appendLittleEndian(bytes, item.value, static_cast<int>(item.width));
    }
    return bytes;
}

// What the object held before matters to the caller: for a missing item its unarchive may keep the
// old field or reset it.
void unarchiveFrom(const Bytes& bytes, Q7Object& object) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    object.unarchive(archive);
}

// The elements a tree archive holds after the object archived itself at its root; only the
// tree is looked at, not the XML text it would be saved as.
struct ElementForm {
    uint8_t key;
    uint8_t type;
    std::u16string name;
    bool operator==(const ElementForm&) const = default;
};

// Lists only the direct children of the root, in tree order. Their keys, types and names are
// copied, as the result outlives the local archive.
std::vector<ElementForm> elementsOf(const Q7Object& object) {
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    object.archive(archive);
    std::vector<ElementForm> forms;
    for (const auto& element : archive.root().children()) {
        forms.push_back({element->key(), element->type(), element->name().str()});
    }
    return forms;
}

// googletest finds this function through the namespace of its argument, so it has to stay in the
// one of ElementForm. The casts are needed because a uint8_t would be printed as a character.
void PrintTo(const ElementForm& form, std::ostream* os) {
    *os << "{key " << int(form.key) << ", type " << int(form.type) << ", \"" << Q7String(form.name).toStdString()
        << "\"}";
}

}  // namespace

// From the top, the value packs 6 bits of years since 1970, 4 of month, 5 of day, 5 of hour, 6 of
// minute and 6 of second. The added value holds the milliseconds in its low 10 bits and the years
// beyond 2033 above them. For 2096 the 126 years split into 63 and 63, so the added value is 63 *
// 1024 + 999 = 65511.
TEST(Q7Time, PackedFormsOfTheBoundaries) {
    struct Case {
        Fields f;
        uint32_t value;
        uint16_t addedValue;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0}, 0x00420000u, 0},
        {{2096, 12, 31, 23, 59, 59, 999}, 0xFF3F7EFBu, 65511},
        {{2033, 12, 31, 23, 59, 59, 999}, (63u << 26) | (12u << 22) | (31u << 17) | (23u << 12) | (59u << 6) | 59u, 999},
        {{2034, 1, 1, 0, 0, 0, 0}, (63u << 26) | (1u << 22) | (1u << 17), 1u << 10},
    };
    for (const Case& c : cases) {
        const Q7Time t(c.f.year, c.f.month, c.f.day, c.f.hour, c.f.minute, c.f.second, c.f.millisecond);
        EXPECT_EQ(t.value(), c.value) << c.f.year;
        EXPECT_EQ(t.addedValue(), c.addedValue) << c.f.year;
        EXPECT_EQ(t.year(), c.f.year);
        EXPECT_TRUE(t.isValid());
    }
    EXPECT_EQ(Q7Time::earliest.value(), 0x00420000u);
    EXPECT_EQ(Q7Time::latest.addedValue(), 65511);
}

// A field out of range neither throws nor carries over into the next one: the whole time takes the
// invalid value. 2100-02-29 is out twice, as the years end at 2096 and 2100 is no leap year.
TEST(Q7Time, ValidationGivesTheInvalidValue) {
    const Fields invalid[] = {
        {2097, 1, 1, 0, 0, 0, 0},   {1969, 12, 31, 23, 59, 59, 0}, {2100, 2, 29, 0, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0, 0},  {2024, 13, 1, 0, 0, 0, 0},     {2024, 0, 1, 0, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},      {2024, 1, 1, -1, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0},  {2024, 1, 1, 0, 60, 0, 0},     {2024, 1, 1, 0, 0, -1, 0},
        {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const Fields& f : invalid) {
        const Q7Time t(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond);
        EXPECT_TRUE(isInvalidValue(t)) << f.year << "-" << f.month << "-" << f.day;
        EXPECT_FALSE(t.isValid());
    }
    // The leap day of 2024 passes, so 2023-02-29 above fails by the leap year rule and not because
    // of the day 29 itself.
    EXPECT_TRUE(Q7Time(2024, 2, 29, 0, 0, 0, 0).isValid());
}

// Hour 25, minute 61, second 61 and millisecond 1000 are out of range but still fit in their 5, 6,
// 6 and 10 bits, so the getters and toString can show them as they are.
TEST(Q7Time, InvalidValueReadsAsItsOddFields) {
    Q7Time t(2024, 1, 1, 0, 0, 0, 0);
    t.setInvalid();
    EXPECT_EQ(t.year(), 1970);
    EXPECT_EQ(t.month(), 13);
    EXPECT_EQ(t.day(), 0);
    EXPECT_EQ(t.hour(), 25);
    EXPECT_EQ(t.minute(), 61);
    EXPECT_EQ(t.second(), 61);
    EXPECT_EQ(t.millisecond(), 1000);
    EXPECT_EQ(t.toString().str(), u"1970-13-00 25:61:61.1000");
}

TEST(Q7Time, SetMillisecond) {
    Q7Time t(2024, 5, 1, 13, 45, 10, 0);
    t.setMillisecond(123);
    EXPECT_EQ(t.millisecond(), 123);
    // 1023 is the largest number that ten bits can hold, but it is above 999, so it makes the time
    // invalid.
    t.setMillisecond(1023);
    EXPECT_FALSE(t.isValid());
    // A later millisecond in range does not bring the old date back: both halves hold the invalid
    // constants.
    t.setMillisecond(5);
    EXPECT_TRUE(isInvalidValue(t));
}

// Milliseconds are dropped, so half a second gives 0. 1 March 2000 is 11017 days after the start
// of 1970, the leap day of 2000 included, and 11017 * 86400 = 951868800. The last result is above
// 2^31 - 1 and needs more than 32 signed bits.
TEST(Q7Time, SecondsSince1970TakesTheFieldsAsUniversalTime) {
    EXPECT_EQ(Q7Time(1970, 1, 1, 0, 0, 0, 500).secondsSince1970(), 0);
    EXPECT_EQ(Q7Time(2000, 3, 1, 0, 0, 0, 0).secondsSince1970(), 951868800);
    EXPECT_EQ(Q7Time(2024, 5, 1, 13, 45, 10, 0).secondsSince1970(), 1714571110);
    EXPECT_EQ(Q7Time(2096, 12, 31, 23, 59, 59, 0).secondsSince1970(), 4007836799LL);
}

TEST(Q7Time, StreamFormAndMonth13) {
    Q7MemoryStream s;
    s.init(16, true, 0, false, 0);
    const Q7Time t(2034, 1, 1, 0, 0, 0, 7);
    t.write(s);
    ASSERT_EQ(s.size(), 6u);
    // The four bytes of the value come first, then the added value with its low byte first: 2034
    // is one year beyond 2033, so (1 << 10) | 7 = 0x0407 is stored as 07 04.
    EXPECT_EQ(s.data()[4], 7);
    EXPECT_EQ(s.data()[5], 4);
    // A stored month of 13 comes back as the month field 0: still month 13, still invalid.
    s.writeInt32(static_cast<int32_t>((13u << 22) | (1u << 17)));
    s.writeInt16(0);
    // Back to the start: a takes the first six bytes, b the six written by hand after them.
    s.seek(0);
    Q7Time a, b;
    a.read(s);
    b.read(s);
    EXPECT_EQ(a, t);
    EXPECT_EQ((b.value() >> 22) & 0xF, 0u);
    EXPECT_EQ(b.month(), 13);
    EXPECT_FALSE(b.isValid());
}

TEST(Q7Time, ArchiveForm) {
    const Q7Time t(2034, 5, 1, 13, 45, 10, 7);
    const uint32_t value = (63u << 26) | (5u << 22) | (1u << 17) | (13u << 12) | (45u << 6) | 10u;
    const uint16_t addedValue = (1u << 10) | 7u;
    ASSERT_EQ(t.value(), value);
    ASSERT_EQ(t.addedValue(), addedValue);
    EXPECT_EQ(archivedAtRoot(t),
              archiveOf({{1, Q7Archive::Type::UINT32, value, 4}, {2, Q7Archive::Type::UINT16, addedValue, 2}}));
    EXPECT_EQ(elementsOf(t), (std::vector<ElementForm>{{1, Q7Archive::Type::UINT32, u"Value"},
                                                       {2, Q7Archive::Type::UINT16, u"Added Value"}}));
    // Starts from another valid date, so equality with t shows that both items were read.
    Q7Time back(2024, 1, 1, 0, 0, 0, 0);
    unarchiveFrom(archivedAtRoot(t), back);
    EXPECT_EQ(back, t);
}

// The two halves treat a missing item differently: without key 1 the value stays as it was,
// without key 2 the added value becomes 0. The start in 2096 makes this visible, as its added
// value of 65511 is neither 0 nor 123.
TEST(Q7Time, UnarchiveOfMissingItemsAndMonth13) {
    const Q7Time start(2096, 12, 31, 23, 59, 59, 999);  // extension 63, millisecond 999
    const uint32_t may2033 = (63u << 26) | (5u << 22) | (1u << 17) | (13u << 12);
    const uint32_t month13 = (13u << 22) | (1u << 17);
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t value;
        uint16_t addedValue;
    } cases[] = {
        // Without key 2 the milliseconds and the year extension are 0.
        {"only key 1", archiveOf({{1, Q7Archive::Type::UINT32, may2033, 4}}), may2033, 0},
        {"only key 2", archiveOf({{2, Q7Archive::Type::UINT16, 123, 2}}), start.value(), 123},
        {"neither", archiveOf({}), start.value(), 0},
        // A stored month of 13 comes back as the month field 0.
        {"month 13", archiveOf({{1, Q7Archive::Type::UINT32, month13, 4}, {2, Q7Archive::Type::UINT16, 5, 2}}),
         1u << 17, 5},
    };
    for (const Case& c : cases) {
        Q7Time t = start;
        unarchiveFrom(c.bytes, t);
        EXPECT_EQ(t.value(), c.value) << c.what;
        EXPECT_EQ(t.addedValue(), c.addedValue) << c.what;
    }
    Q7Time t;
    unarchiveFrom(cases[0].bytes, t);
    // 1970 + 63 from the value and 0 from the added value.
    EXPECT_EQ(t.year(), 2033);
    EXPECT_EQ(t.millisecond(), 0);
    EXPECT_TRUE(t.isValid());
    unarchiveFrom(cases[3].bytes, t);
    EXPECT_EQ(t.month(), 13);
    EXPECT_FALSE(t.isValid());
}

// The default constructor takes the current time, so the test can only give a lower bound for the
// year.
TEST(Q7Time, NowIsAValidTime) {
    const Q7Time now;
    EXPECT_TRUE(now.isValid());
    EXPECT_GE(now.year(), 2024);
}

// Here a bad month ends the process, while the constructor turns it into the invalid value. The
// empty pattern accepts any message.
TEST(Q7TimeDeathTest, DaysInMonthAssertsOnABadMonth) {
    EXPECT_DEATH(Q7Time::daysInMonth(2024, 13), "");
}

// A span is the first time minus the second: 86400 + 7200 + 180 + 4 = 93784 seconds. For -90
// seconds the minutes and the seconds both carry the minus, -1 and -30.
TEST(Q7TimeSpan, FieldsCarryTheSignOfTheSpan) {
    const Q7Time t(2024, 5, 1, 10, 0, 0, 0);
    const Q7Time later(2024, 5, 2, 12, 3, 4, 0);
    const Q7TimeSpan span(later, t);
    EXPECT_EQ(span.days, 1);
    EXPECT_EQ(span.hours, 2);
    EXPECT_EQ(span.minutes, 3);
    EXPECT_EQ(span.seconds, 4);
    EXPECT_EQ(span.toString().str(), u"1-2:3:4 (total 93784 seconds)");

    const Q7TimeSpan negative(t, Q7Time(2024, 5, 1, 10, 1, 30, 0));
    EXPECT_EQ(negative.days, 0);
    EXPECT_EQ(negative.hours, 0);
    EXPECT_EQ(negative.minutes, -1);
    EXPECT_EQ(negative.seconds, -30);

    // The stored forms keep 32 unsigned bits: a negative span does not come back negative.
    Q7MemoryStream s;
    s.init(8, true, 0, false, 0);
    negative.write(s);
    s.seek(0);
    Q7TimeSpan back;
    back.read(s);
    // -90 is stored as 2^32 - 90 = 4294967206. Taking 49710 days out of it leaves 23206 seconds,
    // which are 6 hours, 26 minutes and 46 seconds.
    EXPECT_EQ(back.days, 49710);
    EXPECT_EQ(back.hours, 6);
    EXPECT_EQ(back.minutes, 26);
    EXPECT_EQ(back.seconds, 46);
    EXPECT_EQ(back.totalSeconds(), 4294967206LL);
}

// One unnamed item with key 1 holds the total seconds; the four fields are worked out again from
// it on reading.
TEST(Q7TimeSpan, ArchiveFormKeepsTheTotalInThirtyTwoUnsignedBits) {
    const Q7Time t(2024, 5, 1, 10, 0, 0, 0);
    struct Case {
        Q7TimeSpan span;
        uint32_t stored;
        int32_t days, hours, minutes, seconds;
    } cases[] = {
        {Q7TimeSpan(Q7Time(2024, 5, 2, 12, 3, 4, 0), t), 93784, 1, 2, 3, 4},
        {Q7TimeSpan(t, Q7Time(2024, 5, 1, 10, 1, 30, 0)), 4294967206u, 49710, 6, 26, 46},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archivedAtRoot(c.span), archiveOf({{1, Q7Archive::Type::UINT32, c.stored, 4}})) << c.stored;
        EXPECT_EQ(elementsOf(c.span), (std::vector<ElementForm>{{1, Q7Archive::Type::UINT32, u""}}));
        Q7TimeSpan back;
        unarchiveFrom(archivedAtRoot(c.span), back);
        EXPECT_EQ(back.days, c.days) << c.stored;
        EXPECT_EQ(back.hours, c.hours) << c.stored;
        EXPECT_EQ(back.minutes, c.minutes) << c.stored;
        EXPECT_EQ(back.seconds, c.seconds) << c.stored;
    }
}

// %T gives the milliseconds in three digits here, not the time of day as in strftime. The # drops
// a leading zero, so %#d gives 1 where %m gives 05. With empty AM and PM texts %p still gives AM.
TEST(Q7TimeFormatter, Patterns) {
    const Q7Time afternoon(2024, 5, 1, 13, 45, 10, 7);
    const Q7Time morning(2024, 5, 1, 9, 5, 0, 0);
    struct Case {
        const char16_t* pattern;
        const Q7Time* time;
        const char16_t* am;
        const char16_t* pm;
        std::u16string expected;
    } cases[] = {
        {u"%Y-%m-%d %H:%M:%S.%T", &afternoon, u"", u"", u"2024-05-01 13:45:10.007"},
        {u"%I:%M %p", &afternoon, u"AM", u"PM", u"01:45 PM"},
        {u"%I:%M %p", &morning, u"AM", u"PM", u"09:05 AM"},
        {u"%I:%M %p", &morning, u"", u"", u"09:05 AM"},
        {u"100%%", &morning, u"", u"", u"100%"},
        {u"%#d.%m.", &morning, u"", u"", u"1.05."},
        {u"%A %y", &afternoon, u"", u"", u"Wednesday 24"},
    };
    for (const Case& c : cases) {
        Q7TimeFormatter f{Q7String(c.pattern)};
        f.setAm(c.am);
        f.setPm(c.pm);
        EXPECT_EQ(f.formatTime(*c.time).str(), c.expected) << Q7String(c.pattern).toStdString();
    }
    EXPECT_EQ(afternoon.toString().str(), u"2024-05-01 13:45:10.007");
}

// In %Ey the specifier ends at the letter E, so y stays as plain text. In %1d the 1 only stands
// before the letter, so the d is dropped along with it.
TEST(Q7TimeFormatter, HandsEveryOtherLetterToTheRunTime) {
    const Q7Time t(2024, 5, 1, 13, 45, 10, 7);
    struct Case {
        const char16_t* pattern;
        const char16_t* expected;
    } cases[] = {
        {u"%F %R", u"2024-05-01 13:45"},
        {u"%#x, %X.%T", u"Wednesday, May 1, 2024, 13:45:10.007"},
        {u"%D%n%e", u"05/01/24\n 1"},
        // The run time rejects these: they add nothing and the rest goes on.
        {u"[%k][%Ey][%1d]", u"[][y][]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Q7TimeFormatter{Q7String(c.pattern)}.formatTime(t).str(), c.expected)
            << Q7String(c.pattern).toStdString();
    }
}

// Apart from %%, a specifier needs a letter, with at most one other character before it. Otherwise
// the message quotes the percent and that one character, so %-1 is reported as %-. The messages
// are regular expressions, hence the escaped brackets.
TEST(Q7TimeFormatterDeathTest, PercentWithoutAKnownLetterAborts) {
    struct Case {
        const char16_t* pattern;
        const char* message;
    } cases[] = {
        {u"%Y %", "Morv::Q7TimeFormatter::formatTime\\(\\): Unknown type \"%\"\n"},
        {u"%1", "Morv::Q7TimeFormatter::formatTime\\(\\): Unknown type \"%1\"\n"},
        {u"%d.%#", "Morv::Q7TimeFormatter::formatTime\\(\\): Unknown type \"%#\"\n"},
        {u"%H:%-1 ", "Morv::Q7TimeFormatter::formatTime\\(\\): Unknown type \"%-\"\n"},
    };
    for (const Case& c : cases) {
        const Q7TimeFormatter f{Q7String(c.pattern)};
        EXPECT_DEATH(f.formatTime(Q7Time(2024, 1, 1, 0, 0, 0, 0)), c.message) << c.message;
    }
}

TEST(Q7TimeFormatter, PatternBuildersAndStoredForms) {
    EXPECT_EQ(Q7TimeFormatter::amPmFirstTimeFormat().str(), u"%p %I:%M:%S");
    EXPECT_EQ(Q7TimeFormatter::amPmLastTimeFormat().str(), u"%I:%M:%S %p");
    EXPECT_EQ(Q7TimeFormatter::hour24TimeFormat().str(), u"%H:%M:%S");
    EXPECT_EQ(Q7TimeFormatter::dayMonthShortYearFormat('.').str(), u"%d.%m.%y");
    EXPECT_EQ(Q7TimeFormatter::dayMonthYearFormat('/').str(), u"%d/%m/%Y");
    EXPECT_EQ(Q7TimeFormatter::monthDayShortYearFormat('-').str(), u"%m-%d-%y");
    EXPECT_EQ(Q7TimeFormatter::monthDayYearFormat('/').str(), u"%m/%d/%Y");
    EXPECT_EQ(Q7TimeFormatter::yearMonthDayFormat('-').str(), u"%Y-%m-%d");
    EXPECT_EQ(Q7TimeFormatter::shortYearMonthDayFormat('/').str(), u"%y/%m/%d");

    Q7TimeFormatter f(Q7String(u"%H"));
    f.setAm(u"vm");
    f.setPm(u"nm");
    EXPECT_EQ(f.toString().str(), u"format=\"%H\", am=\"vm\", pm=\"nm\"");
    Q7MemoryStream s;
    s.init(8, true, 0, false, 0);
    f.write(s);
    s.seek(0);
    Q7TimeFormatter back;
    back.read(s);
    // toString shows all three strings, so equal texts mean that format, am and pm all came back.
    EXPECT_EQ(back.toString(), f.toString());
}

TEST(Q7TimeFormatter, ArchiveFormHoldsTheThreeStrings) {
    Q7TimeFormatter f(Q7String(u"%H"));
    f.setAm(u"vm");
    f.setPm(u"nm");
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { f.archive(a); }),
              document("\n\t<format type=\"string\" key=\"1\">%H</format>"
                       "\n\t<am type=\"string\" key=\"2\">vm</am>"
                       "\n\t<pm type=\"string\" key=\"3\">nm</pm>"));

    // In the binary archive each string is an object item in its own archive form.
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive archive;
    archive.open(stream, true);
    f.archive(archive);
    const char16_t* texts[] = {u"%H", u"vm", u"nm"};
    for (uint8_t key = 1; key <= 3; ++key) {
        uint8_t type = 99;
        // The items are looked up by key in the archive that has just been written, without
        // reopening it. A missing key ends the test.
        ASSERT_TRUE(archive.itemInfo(key, &type)) << int(key);
        EXPECT_EQ(type, Q7Archive::Type::PATH) << int(key);
        Q7String text;
        EXPECT_TRUE(archive.readObject(key, text));
        EXPECT_EQ(text.str(), texts[key - 1]);
    }
    EXPECT_FALSE(archive.itemInfo(4));

    Q7TimeFormatter back;
    // The same bytes then go through a second archive on a new stream into a fresh formatter.
    unarchiveFrom(bytesOf(stream), back);
    EXPECT_EQ(back.toString(), f.toString());
}
