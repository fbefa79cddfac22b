/*
 * Checks the set of five time formatters that a date order and a time type select: first their
 * patterns, then the texts they produce, their stream form and the shared instance. The tests
 * build their own set, call apply on it and compare all five patterns through one helper, so a
 * pattern changed by mistake shows up as well. Two things outlive a test: the current string
 * table, which one test switches and puts back, and the shared set, which is expected to hold the
 * starting patterns still.
 */
#include "ui/DateFormatPresets.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Stream.h"
#include "ui/StringTable.h"

namespace Morv {
namespace {

struct Patterns {
    const char16_t* date;
    const char16_t* monthDay;
    const char16_t* compactDate;
    const char16_t* time;
    const char16_t* compactTime;
};

void expectPatterns(const DateFormatPresets& presets, const Patterns& expected) {
    EXPECT_EQ(presets.date.format().str(), expected.date);
    EXPECT_EQ(presets.monthDay.format().str(), expected.monthDay);
    EXPECT_EQ(presets.compactDate.format().str(), expected.compactDate);
    EXPECT_EQ(presets.time.format().str(), expected.time);
    EXPECT_EQ(presets.compactTime.format().str(), expected.compactTime);
}

TEST(DateFormatPresets, StartsWithYearMonthDayAnd24Hours) {
    const DateFormatPresets presets;
    EXPECT_EQ(presets.dateOrder, 2u);
    EXPECT_EQ(presets.timeType, 0u);
    expectPatterns(presets, {u"%Y-%m-%d", u"%m-%d", u"%Y%m%d", u"%H:%M:%S", u"%H%M%S"});
    // Empty am and pm texts are what lets the C library's own "AM" and "PM" appear where a pattern
    // has %p.
    for (const DulvTimeFormatter* f : {&presets.date, &presets.monthDay, &presets.compactDate, &presets.time,
                                       &presets.compactTime}) {
        EXPECT_TRUE(f->am().isEmpty());
        EXPECT_TRUE(f->pm().isEmpty());
    }
    // A formatter on its own has no pattern, so the patterns above come from the preset set and
    // not from the formatter's default.
    EXPECT_TRUE(DulvTimeFormatter().format().isEmpty());
}

TEST(DateFormatPresets, DatePatternsPerDateOrder) {
    struct Case {
        uint32_t dateOrder;
        const char16_t* date;
        const char16_t* monthDay;
        const char16_t* compactDate;
    };
    const Case cases[] = {
        {0, u"%m-%d-%Y", u"%m-%d", u"%m%d%Y"},
        {1, u"%d-%m-%Y", u"%d-%m", u"%d%m%Y"},
        {2, u"%Y-%m-%d", u"%m-%d", u"%Y%m%d"},
        {3, u"%m/%d/%Y", u"%m/%d", u"%m%d%Y"},
        {4, u"%d/%m/%Y", u"%d/%m", u"%d%m%Y"},
        {5, u"%Y/%m/%d", u"%m/%d", u"%Y%m%d"},
        {6, u"%m.%d.%Y", u"%m.%d", u"%m%d%Y"},
        {7, u"%d.%m.%Y", u"%d.%m", u"%d%m%Y"},
        {8, u"%Y.%m.%d", u"%m.%d", u"%Y%m%d"},
        // Any other order: "-" in the date, "/" between month and day.
        {9, u"%Y-%m-%d", u"%m/%d", u"%Y%m%d"},
        {12, u"%Y-%m-%d", u"%m/%d", u"%Y%m%d"},
        {0xFFFFFFFFu, u"%Y-%m-%d", u"%m/%d", u"%Y%m%d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateOrder);
        DateFormatPresets presets;
        // The time type stays 0, so the two time patterns must be the same in every row.
        presets.apply(c.dateOrder, 0);
        EXPECT_EQ(presets.dateOrder, c.dateOrder);
        expectPatterns(presets, {c.date, c.monthDay, c.compactDate, u"%H:%M:%S", u"%H%M%S"});
    }
}

TEST(DateFormatPresets, TimePatternsPerTimeType) {
    const std::pair<uint32_t, const char16_t*> cases[] = {
        {0, u"%H:%M:%S"}, {1, u"%I:%M:%S %p"}, {2, u"%p %I:%M:%S"},
        {3, u"%H:%M:%S"}, {7, u"%H:%M:%S"},    {0xFFFFFFFFu, u"%H:%M:%S"},
    };
    // Type 1 puts %p behind the 12-hour time and type 2 puts it in front; any other value, such as
    // 3 or 7, falls back to 24 hours.
    for (const auto& [type, pattern] : cases) {
        DateFormatPresets presets;
        presets.apply(2, type);
        EXPECT_EQ(presets.timeType, type);
        EXPECT_EQ(presets.time.format().str(), pattern) << type;
    }
}

TEST(DateFormatPresets, ApplyReplacesFourPatternsAndKeepsTheCompactTime) {
    DateFormatPresets presets;
    // Differs from the starting %H%M%S, so an apply that wrote the compact time would be noticed.
    presets.compactTime.setFormat(Q7String(u"%H.%M"));
    presets.apply(8, 1);
    expectPatterns(presets, {u"%Y.%m.%d", u"%m.%d", u"%Y%m%d", u"%I:%M:%S %p", u"%H.%M"});
    // Runs on the same object: the unknown order 9 and type 7 must replace the dots and the
    // 12-hour time left by the call before, not keep them.
    presets.apply(9, 7);
    expectPatterns(presets, {u"%Y-%m-%d", u"%m/%d", u"%Y%m%d", u"%H:%M:%S", u"%H.%M"});
    presets.apply(4, 2);
    expectPatterns(presets, {u"%d/%m/%Y", u"%d/%m", u"%d%m%Y", u"%p %I:%M:%S", u"%H.%M"});
}

TEST(DateFormatPresets, CompactDatePatterns) {
    const std::vector<std::u16string> expected = {u"%Y%m%d", u"%m%d%Y", u"%d%m%Y", u"%y%m%d", u"%m%d%y", u"%d%m%y"};
    const std::vector<Q7String>& patterns = compactDatePatterns();
    // Has to stop the test on a mismatch, because the loop below indexes patterns up to the
    // expected size.
    ASSERT_EQ(patterns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(patterns[i].str(), expected[i]) << i;
    // Both calls must return the same vector; callers share one list.
    EXPECT_EQ(&compactDatePatterns(), &patterns);
}

// The patterns and the C library's before/after-noon texts take nothing from the string
// table: a time reads the same whichever language is in force.
TEST(DateFormatPresets, TimesReadTheSameInEveryLanguage) {
    struct Case {
        uint32_t dateOrder;
        uint32_t timeType;
        Q7Time time;
        // The last text stays in 24-hour form whatever the time type: with type 1 the afternoon
        // reads 01:45:10 PM but 134510.
        Patterns texts;  // formatted by date, month-and-day, compact date, time, compact time
    };
    // The final argument, 7, appears in none of the expected texts.
    const Q7Time afternoon(2024, 5, 1, 13, 45, 10, 7);
    const Q7Time morning(2031, 12, 24, 9, 5, 0, 0);
    const Case cases[] = {
        {2, 0, afternoon, {u"2024-05-01", u"05-01", u"20240501", u"13:45:10", u"134510"}},
        {7, 1, afternoon, {u"01.05.2024", u"01.05", u"01052024", u"01:45:10 PM", u"134510"}},
        {3, 2, morning, {u"12/24/2031", u"12/24", u"12242031", u"AM 09:05:00", u"090500"}},
        {9, 1, morning, {u"2031-12-24", u"12/24", u"20311224", u"09:05:00 AM", u"090500"}},
    };
    // The table is global to the program, so it is put back at the end. The checks in between are
    // EXPECTs, which do not return early; an ASSERT that failed would skip the restore.
    const StringTable saved = currentStringTable;
    for (const StringTable language : {stringTables[0], stringTables[1]}) {
        currentStringTable = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << (language == stringTables[0] ? "en" : "de")
                                            << " order " << c.dateOrder << " type " << c.timeType);
            // Built after the language switch, so that a text picked up during construction would
            // show too.
            DateFormatPresets presets;
            presets.apply(c.dateOrder, c.timeType);
            EXPECT_EQ(presets.date.formatTime(c.time).str(), c.texts.date);
            EXPECT_EQ(presets.monthDay.formatTime(c.time).str(), c.texts.monthDay);
            EXPECT_EQ(presets.compactDate.formatTime(c.time).str(), c.texts.compactDate);
            EXPECT_EQ(presets.time.formatTime(c.time).str(), c.texts.time);
            EXPECT_EQ(presets.compactTime.formatTime(c.time).str(), c.texts.compactTime);
        }
    }
    currentStringTable = saved;
}

// The presets keep the time formatter's stream form: pattern, am and pm texts.
TEST(DateFormatPresets, StreamFormOfAPreset) {
    const DateFormatPresets presets;
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    presets.date.write(stream);
    const std::vector<uint8_t> bytes(stream.data(), stream.data() + stream.size());
    // A two-byte length, low byte first, then the 8 pattern characters at one byte each; the four
    // zeros are the empty am and pm texts as two lengths of 0.
    const std::vector<uint8_t> expected = {8, 0, '%', 'Y', '-', '%', 'm', '-', '%', 'd', 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    stream.seek(0);
    DulvTimeFormatter back;
    back.read(stream);
    EXPECT_EQ(back.format().str(), u"%Y-%m-%d");
}

TEST(DateFormatPresets, OneSharedSetBuiltOnce) {
    constexpr int threadCount = 8;
    // Sized before the threads start and written by each at its own index, so no lock is needed.
    std::vector<const DateFormatPresets*> seen(threadCount, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DateFormatPresets::instance(); });
    // All writes to seen are finished and visible only after the joins.
    for (std::thread& t : threads) t.join();
    const DateFormatPresets& shared = DateFormatPresets::instance();
    for (const DateFormatPresets* p : seen) EXPECT_EQ(p, &shared);
    EXPECT_EQ(shared.dateOrder, 2u);
    EXPECT_EQ(shared.timeType, 0u);
    expectPatterns(shared, {u"%Y-%m-%d", u"%m-%d", u"%Y%m%d", u"%H:%M:%S", u"%H%M%S"});
}

}  // namespace
}  // namespace Morv
