#include <gtest/gtest.h>

#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Time.h"
#include "Q7Foundation/Q7TimeFormatter.h"

using namespace Morv;

namespace {

struct Fields {
    int32_t year, month, day, hour, minute, second, millisecond;
};

bool isInvalidValue(const Q7Time& t) {
    return t.value() == Q7Time::invalidValue && t.addedValue() == Q7Time::invalidAddedValue;
}

}  // namespace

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
    EXPECT_TRUE(Q7Time(2024, 2, 29, 0, 0, 0, 0).isValid());
}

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
    t.setMillisecond(1023);
    EXPECT_FALSE(t.isValid());
    t.setMillisecond(5);
    EXPECT_TRUE(isInvalidValue(t));
}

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
    EXPECT_EQ(s.data()[4], 7);
    EXPECT_EQ(s.data()[5], 4);
    // A stored month of 13 comes back as the month field 0: still month 13, still invalid.
    s.writeInt32(static_cast<int32_t>((13u << 22) | (1u << 17)));
    s.writeInt16(0);
    s.seek(0);
    Q7Time a, b;
    a.read(s);
    b.read(s);
    EXPECT_EQ(a, t);
    EXPECT_EQ((b.value() >> 22) & 0xF, 0u);
    EXPECT_EQ(b.month(), 13);
    EXPECT_FALSE(b.isValid());
}

TEST(Q7Time, NowIsAValidTime) {
    const Q7Time now;
    EXPECT_TRUE(now.isValid());
    EXPECT_GE(now.year(), 2024);
}

TEST(Q7TimeDeathTest, DaysInMonthAssertsOnABadMonth) {
    EXPECT_DEATH(Q7Time::daysInMonth(2024, 13), "");
}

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
    EXPECT_EQ(back.days, 49710);
    EXPECT_EQ(back.hours, 6);
    EXPECT_EQ(back.minutes, 26);
    EXPECT_EQ(back.seconds, 46);
    EXPECT_EQ(back.totalSeconds(), 4294967206LL);
}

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

TEST(Q7TimeFormatterDeathTest, PatternEndingInAPercentAborts) {
    const Q7TimeFormatter f(Q7String(u"%Y %"));
    EXPECT_DEATH(f.formatTime(Q7Time(2024, 1, 1, 0, 0, 0, 0)), "Unknown type");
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
    EXPECT_EQ(back.toString(), f.toString());
}
