// The run time's text functions with Windows behaviour, and the code-page codec.
#include <gtest/gtest.h>

#include <cerrno>

#include "windows.h"
#include "wsi/ansi.h"
#include "wsi/testkit.h"

using wsi::testkit::MachineBuilder;

// wcsftime prints the fields as they stand, so the weekday and day of the year are filled in by
// hand. tm_yday counts from zero: 31 + 29 + 4 = 64 for 5 March 2024, which %j shows as 65.
TEST(WideTime, HashFlagDropsLeadingZeros) {
    struct tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    t.tm_wday = 2;
    t.tm_yday = 64;
    struct Case {
        const char16_t* format;
        const char16_t* text;
    } cases[] = {
        {u"%d.%m.%Y", u"05.03.2024"},
        {u"%#d.%#m.%Y %#H:%M", u"5.3.2024 7:03"},
        {u"%A %B %y %%", u"Tuesday March 24 %"},
        {u"%#j", u"65"},
    };
    for (const auto& c : cases) {
        WCHAR buffer[64];
        const size_t n = wcsftime(buffer, 64, c.format, &t);
        EXPECT_EQ(std::u16string(buffer, n), c.text) << wsi::toUtf8(c.format);
    }
    // "2024-03" takes seven units and a terminator, so four are too few and the result is 0.
    WCHAR small[4];
    EXPECT_EQ(wcsftime(small, 4, u"%Y-%m", &t), 0u);
}

namespace {

// A local time normalised by the run time, so the weekday, day of the year and zone are set.
struct tm localTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets _mktime64 work out daylight saving itself; the call writes the
    // normalised fields back into t.
    t.tm_isdst = -1;
    _mktime64(&t);
    return t;
}

// Also checks that the returned count stops exactly at the terminator. Formats passed here must
// give fewer than 128 units and no embedded null.
std::u16string formatted(const char16_t* format, const struct tm& t) {
    WCHAR buffer[128];
    const size_t n = wcsftime(buffer, 128, format, &t);
    EXPECT_EQ(n, std::u16string(buffer).size()) << wsi::toUtf8(format);
    return std::u16string(buffer, n);
}

}  // namespace

TEST(WideTime, EveryLetterInTheCLocale) {
    auto machine = MachineBuilder().build();  // local time is UTC
    // A Wednesday afternoon, and a Sunday morning whose ISO week still belongs to 2004.
    const struct tm wednesday = localTime(2024, 5, 1, 13, 45, 10);
    // The Thursday of this ISO week is 30 December 2004, so %G gives 2004 and %V gives 53 while %Y
    // gives 2005. %U is 01 because a Sunday opens its week, and %W is 00 because the year has had
    // no Monday yet.
    const struct tm sunday = localTime(2005, 1, 2, 9, 5, 3);
    ASSERT_EQ(wednesday.tm_wday, 3);
    ASSERT_EQ(sunday.tm_wday, 0);
    // One format with the text expected for each date. With the flag, numbers lose their padding,
    // while %c and %x switch to the long date. For the Wednesday, day 121 counted from zero, %U is
    // (121 + 7 - 3) / 7 = 17 and %W is (121 + 7 - 2) / 7 = 18.
    struct Case {
        const char16_t* format;
        const char16_t* wednesday;
        const char16_t* sunday;
    } cases[] = {
        {u"%a", u"Wed", u"Sun"},
        {u"%A", u"Wednesday", u"Sunday"},
        {u"%b", u"May", u"Jan"},
        {u"%B", u"May", u"January"},
        {u"%c", u"05/01/24 13:45:10", u"01/02/05 09:05:03"},
        {u"%#c", u"Wednesday, May 1, 2024, 13:45:10", u"Sunday, January 2, 2005, 09:05:03"},
        {u"%C", u"20", u"20"},
        {u"%d", u"01", u"02"},
        {u"%#d", u"1", u"2"},
        {u"%D", u"05/01/24", u"01/02/05"},
        {u"%#D", u"5/1/24", u"1/2/5"},
        {u"%e", u" 1", u" 2"},
        {u"%#e", u"1", u"2"},
        {u"%F", u"2024-05-01", u"2005-01-02"},
        {u"%#F", u"2024-5-1", u"2005-1-2"},
        {u"%g", u"24", u"04"},
        {u"%G", u"2024", u"2004"},
        {u"%h", u"May", u"Jan"},
        {u"%H", u"13", u"09"},
        {u"%#H", u"13", u"9"},
        {u"%I", u"01", u"09"},
        {u"%#I", u"1", u"9"},
        {u"%j", u"122", u"002"},
        {u"%#j", u"122", u"2"},
        {u"%m", u"05", u"01"},
        {u"%#m", u"5", u"1"},
        {u"%M", u"45", u"05"},
        {u"%#M", u"45", u"5"},
        {u"%n", u"\n", u"\n"},
        {u"%p", u"PM", u"AM"},
        {u"%r", u"01:45:10 PM", u"09:05:03 AM"},
        {u"%#r", u"1:45:10 PM", u"9:5:3 AM"},
        {u"%R", u"13:45", u"09:05"},
        {u"%#R", u"13:45", u"9:5"},
        {u"%S", u"10", u"03"},
        {u"%#S", u"10", u"3"},
        {u"%t", u"\t", u"\t"},
        {u"%T", u"13:45:10", u"09:05:03"},
        {u"%#T", u"13:45:10", u"9:5:3"},
        {u"%u", u"3", u"7"},
        {u"%U", u"17", u"01"},
        {u"%#U", u"17", u"1"},
        {u"%V", u"18", u"53"},
        {u"%#V", u"18", u"53"},
        {u"%w", u"3", u"0"},
        {u"%W", u"18", u"00"},
        {u"%#W", u"18", u"0"},
        {u"%x", u"05/01/24", u"01/02/05"},
        {u"%#x", u"Wednesday, May 1, 2024", u"Sunday, January 2, 2005"},
        {u"%X", u"13:45:10", u"09:05:03"},
        {u"%y", u"24", u"05"},
        {u"%#y", u"24", u"5"},
        {u"%Y", u"2024", u"2005"},
        {u"%#Y", u"2024", u"2005"},
        {u"%z", u"+0000", u"+0000"},
        {u"%Z", u"UTC", u"UTC"},
        {u"%%", u"%", u"%"},
        // The flag changes nothing on names, markers, the short forms and the zone.
        {u"%#a %#B %#p %#X %#u %#w %#g %#G %#z %#Z %#% %#h", u"Wed May PM 13:45:10 3 3 24 2024 +0000 UTC % May",
         u"Sun January AM 09:05:03 7 0 04 2004 +0000 UTC % Jan"},
        {u"at %H:%M \U0001F600 %%d", u"at 13:45 \U0001F600 %d", u"at 09:05 \U0001F600 %d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.format, wednesday), c.wednesday) << wsi::toUtf8(c.format);
        EXPECT_EQ(formatted(c.format, sunday), c.sunday) << wsi::toUtf8(c.format);
    }
}

// One bad specifier spoils the whole result, even after a valid one as in "%Y %P", and a lone
// percent at the end counts as bad. U+0164 has the low byte 0x64, the letter d, so cutting it to
// eight bits would print the day.
TEST(WideTime, UnknownLettersGiveAnEmptyResult) {
    auto machine = MachineBuilder().build();
    const struct tm t = localTime(2024, 5, 1, 13, 45, 10);
    // A letter outside ASCII must not be taken for the ASCII letter of its low byte.
    for (const char16_t* format : {u"%k", u"%l", u"%s", u"%E", u"%Ey", u"%Oy", u"%q", u"%Y %", u"%#", u"%\u0164",
                                   u"%Y %P"}) {
        // Filled beforehand, so a null in the first unit shows that the failing call cleared the
        // buffer.
        WCHAR buffer[32] = u"untouched";
        EXPECT_EQ(wcsftime(buffer, 32, format, &t), 0u) << wsi::toUtf8(format);
        EXPECT_EQ(buffer[0], 0) << wsi::toUtf8(format);
    }
}

TEST(WideTime, ResultMustFitWithItsTerminator) {
    auto machine = MachineBuilder().build();
    const struct tm t = localTime(2024, 5, 1, 13, 45, 10);
    WCHAR buffer[16] = u"untouched";
    // "2024" needs four units plus the terminator: five are enough, four give 0 and an empty
    // string.
    EXPECT_EQ(wcsftime(buffer, 5, u"%Y", &t), 4u);
    EXPECT_EQ(std::u16string(buffer), u"2024");
    EXPECT_EQ(wcsftime(buffer, 4, u"%Y", &t), 0u);
    EXPECT_EQ(buffer[0], 0);
    // An empty format gives 0 as well, so the return value alone does not tell failure from an
    // empty result.
    EXPECT_EQ(wcsftime(buffer, 16, u"", &t), 0u);
    EXPECT_EQ(buffer[0], 0);
}

// Values outside 32 bits are clamped to the nearest limit with ERANGE, yet all their digits are
// consumed: "2147483648" gives 2147483647 and 10 units. In "  -42z" the two spaces, the sign and
// two digits make 5; "xyz" converts nothing, so the end pointer stays at the start.
TEST(WideNumbers, LongIsThirtyTwoBits) {
    struct Case {
        const char16_t* text;
        int base;
        LONG value;
        size_t consumed;
        bool range;
    } cases[] = {
        {u"ff", 16, 255, 2, false},
        {u"0x1A", 16, 26, 4, false},
        {u"  -42z", 10, -42, 5, false},
        {u"2147483647", 10, 2147483647, 10, false},
        {u"2147483648", 10, 2147483647, 10, true},
        {u"-2147483649", 10, INT32_MIN, 11, true},
        {u"FFFFFFFFF", 16, 2147483647, 9, true},
        {u"xyz", 16, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A successful conversion does not clear errno, so an ERANGE left by one row would spoil
        // the next.
        errno = 0;
        WCHAR* end = nullptr;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << wsi::toUtf8(c.text);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << wsi::toUtf8(c.text);
        EXPECT_EQ(errno == ERANGE, c.range) << wsi::toUtf8(c.text);
    }
    // The largest unsigned 32-bit value fits here without clamping.
    EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 4294967295u);
    EXPECT_EQ(_wtoi(u"12abc"), 12);
    EXPECT_EQ(_wcsicmp(u"Q7Client", u"q7client"), 0);
}

TEST(CodePages, TheMachinesAnsiCodePage) {
    {
        auto machine = MachineBuilder().build();
        // Each accented letter or sign becomes a single byte of the code page: 0xE9 for the e,
        // 0x80 for the euro.
        EXPECT_EQ(wsi::toAnsi(u"caf\u00e9 \u20ac"), "caf\xe9 \x80");
        EXPECT_EQ(wsi::fromAnsi("caf\xe9 \x80"), u"caf\u00e9 \u20ac");
        char text[16];
        BOOL usedDefault = FALSE;
        // U+4E2D has no place in this code page, so the default character "?" replaces it and the
        // flag is set. With the length given as 2, no terminator is written, hence the string
        // built from n.
        const int n = WideCharToMultiByte(CP_ACP, 0, u"a\u4e2d", 2, text, 16, nullptr, &usedDefault);
        EXPECT_EQ(std::string(text, n), "a?");
        EXPECT_TRUE(usedDefault);
    }
    // The same calls now follow code page 1251, where U+0416 is the byte 0xC6.
    auto machine = MachineBuilder().ansiCodePage(1251).build();
    EXPECT_EQ(wsi::toAnsi(u"\u0416"), "\xc6");
    WCHAR wide[8];
    // A length of -1 takes in the terminator, so one letter counts as 2 and wide can be read as a
    // string.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xc6", -1, wide, 8), 2);
    EXPECT_EQ(std::u16string(wide), u"\u0416");
    // 0xFF cannot occur in UTF-8; the flag makes the call fail instead of putting a replacement
    // character.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xff", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(WidePrintf, WindowsLettersOverUtf16) {
    WCHAR buffer[64];
    // In the wide function %s takes a wide string and %S a narrow one, while %I64d carries 1 <<
    // 40, too big for 32 bits. The count is 4 + 6 + 1 + 13 + 5 characters plus four bars, 33.
    EXPECT_EQ(_snwprintf(buffer, 64, u"%s|%S|%c|%I64d|%5.1f", u"wide", "narrow", u'x', 1LL << 40, 2.5), 33);
    EXPECT_EQ(std::u16string(buffer), u"wide|narrow|x|1099511627776|  2.5");
    WCHAR small[4];
    // A result that does not fit gives -1 but still fills all four units, leaving no terminator,
    // so the text is read by length.
    EXPECT_EQ(_snwprintf(small, 4, u"%s", u"toolong"), -1);
    EXPECT_EQ(std::u16string(small, 4), u"tool");
}

// Names upper-cased as the file system compares them: every letter that has an upper case, not
// only the basic Latin ones, the same whatever the process's locale; the size asked first.
TEST(CaseMapping, UpperCaseByTheFileSystemsRules) {
    const struct {
        const char16_t* text;
        const char16_t* upper;
    } cases[] = {
        {u"settings.cfg", u"SETTINGS.CFG"},
        {u"caf\u00e9", u"CAF\u00c9"},
        {u"\u0434\u0430\u043d\u043d\u044b\u0435", u"\u0414\u0410\u041d\u041d\u042b\u0415"},
        {u"\u00df~1", u"\u00df~1"},  // no single upper case letter: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.text));
        // Without a buffer the call returns the size needed. The length of -1 includes the
        // terminator, so "settings.cfg" asks for 13.
        const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, c.text, -1, nullptr, 0, nullptr, nullptr, 0);
        ASSERT_EQ(size, static_cast<int>(std::char_traits<char16_t>::length(c.text)) + 1);
        std::u16string mapped(static_cast<size_t>(size), u'?');
        ASSERT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, c.text, -1, mapped.data(), size, nullptr, nullptr, 0),
                  size);
        // mapped holds the terminator too, so the expected text gets one appended before
        // comparing.
        EXPECT_EQ(mapped, std::u16string(c.upper) + u'\0');
    }
    // Three units cannot go into two: the call returns 0 instead of a shortened text.
    char16_t small[2];
    EXPECT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, u"abc", 3, small, 2, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // With no mapping flag the parameter error is expected even though the buffer is also too
    // small, so the flags are judged before the size.
    EXPECT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, 0, u"abc", 3, small, 2, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
