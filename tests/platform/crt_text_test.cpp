// The run time's text functions with Windows behaviour, and the code-page codec.
#include <gtest/gtest.h>

#include <cerrno>

#include "windows.h"
#include "wsi/testkit.h"

using wsi::testkit::MachineBuilder;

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
    WCHAR small[4];
    EXPECT_EQ(wcsftime(small, 4, u"%Y-%m", &t), 0u);
}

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
        errno = 0;
        WCHAR* end = nullptr;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << wsi::toUtf8(c.text);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << wsi::toUtf8(c.text);
        EXPECT_EQ(errno == ERANGE, c.range) << wsi::toUtf8(c.text);
    }
    EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 4294967295u);
    EXPECT_EQ(_wtoi(u"12abc"), 12);
    EXPECT_EQ(_wcsicmp(u"Q7Client", u"q7client"), 0);
}

TEST(CodePages, TheMachinesAnsiCodePage) {
    {
        auto machine = MachineBuilder().build();
        EXPECT_EQ(wsi::toAnsi(u"caf\u00e9 \u20ac"), "caf\xe9 \x80");
        EXPECT_EQ(wsi::fromAnsi("caf\xe9 \x80"), u"caf\u00e9 \u20ac");
        char text[16];
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, 0, u"a\u4e2d", 2, text, 16, nullptr, &usedDefault);
        EXPECT_EQ(std::string(text, n), "a?");
        EXPECT_TRUE(usedDefault);
    }
    auto machine = MachineBuilder().ansiCodePage(1251).build();
    EXPECT_EQ(wsi::toAnsi(u"\u0416"), "\xc6");
    WCHAR wide[8];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xc6", -1, wide, 8), 2);
    EXPECT_EQ(std::u16string(wide), u"\u0416");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xff", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(WidePrintf, WindowsLettersOverUtf16) {
    WCHAR buffer[64];
    EXPECT_EQ(_snwprintf(buffer, 64, u"%s|%S|%c|%I64d|%5.1f", u"wide", "narrow", u'x', 1LL << 40, 2.5), 33);
    EXPECT_EQ(std::u16string(buffer), u"wide|narrow|x|1099511627776|  2.5");
    WCHAR small[4];
    EXPECT_EQ(_snwprintf(small, 4, u"%s", u"toolong"), -1);
    EXPECT_EQ(std::u16string(small, 4), u"tool");
}
