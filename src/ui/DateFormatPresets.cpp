/*
 * Turns a date order and a time type into patterns for a set of time formatters, and keeps one
 * shared set. The set's constructor runs apply, which derives field order and separator from the
 * date order and takes the compact date from a list of separator-free patterns, so building the
 * set also builds that list if nothing has asked for it yet. Both objects are function-local
 * statics, reached through a lazy singleton and a static cache in each accessor.
 */
#include "ui/DateFormatPresets.h"

#include "Q7Foundation/Q7Singleton.h"

namespace Morv {

namespace {

std::vector<Q7String>& createCompactDatePatterns() {
    static std::vector<Q7String> patterns = [] {
        const char separator = '-';
        // CompactDate indexes the first three entries, so their order must match the enum: year
        // first, month first, day first. The short-year forms follow.
        std::vector<Q7String> list = {
            Q7TimeFormatter::yearMonthDayFormat(separator),      Q7TimeFormatter::monthDayYearFormat(separator),
            Q7TimeFormatter::dayMonthYearFormat(separator),      Q7TimeFormatter::shortYearMonthDayFormat(separator),
            Q7TimeFormatter::monthDayShortYearFormat(separator), Q7TimeFormatter::dayMonthShortYearFormat(separator),
        };
        for (Q7String& pattern : list) pattern.replace(Q7String(u"-"), Q7String(), true);
        return list;
    }();
    return patterns;
}

Q7LazySingleton<std::vector<Q7String>> compactDatePatternsSingleton(&createCompactDatePatterns);

DateFormatPresets& createDateFormatPresets() {
    static DateFormatPresets presets;
    return presets;
}

Q7LazySingleton<DateFormatPresets> dateFormatPresetsSingleton(&createDateFormatPresets);

// Indexes into the compact date patterns.
enum CompactDate { yearMonthDay = 0, monthDayYear = 1, dayMonthYear = 2 };

// The month and day, in the order the date shows them.
Q7String monthDayPattern(bool dayFirst, char16_t separator) {
    // The two fields only trade places: dayFirst with '/' gives day, '/', month.
    const Q7String& first = dayFirst ? Q7TimeDirectives::d() : Q7TimeDirectives::m();
    const Q7String& second = dayFirst ? Q7TimeDirectives::m() : Q7TimeDirectives::d();
    return withFormat(u"%@%C%@", static_cast<const Q7Object*>(&first), static_cast<int>(separator),
                      static_cast<const Q7Object*>(&second));
}

}  // namespace

DulvTimeFormatter::~DulvTimeFormatter() = default;

const std::vector<Q7String>& compactDatePatterns() {
    static Q7SingletonCache<std::vector<Q7String>> cache;
    return cache(compactDatePatternsSingleton);
}

DateFormatPresets::DateFormatPresets() {
    apply(2, 0);
    // apply leaves compactTime alone, so without this line it would keep the empty pattern it
    // starts with.
    compactTime.setFormat(Q7TimeDirectives::H() + Q7TimeDirectives::M() + Q7TimeDirectives::S());
}

const DateFormatPresets& DateFormatPresets::instance() {
    static Q7SingletonCache<DateFormatPresets> cache;
    return cache(dateFormatPresetsSingleton);
}

void DateFormatPresets::apply(uint32_t order, uint32_t type) {
    // Both values are stored as given: an order of 12 reads back as 12 although the patterns fall
    // back.
    dateOrder = order;
    timeType = type;

    // Orders 0 to 8: three field orders with each of three separators.
    const bool known = order <= 8;
    // Order 5 gives 5 % 3 = 2, year first, and separators[5 / 3], which is entry 1, '/'. An
    // unknown order never indexes the array.
    const uint32_t fields = known ? order % 3 : 2;
    static const char separators[] = {'-', '/', '.'};
    const char separator = known ? separators[order / 3] : '-';
    const char16_t monthDaySeparator = known ? static_cast<char16_t>(separator) : u'/';

    const std::vector<Q7String>& compact = compactDatePatterns();
    Q7String datePattern;
    CompactDate compactIndex = yearMonthDay;
    switch (fields) {
    case 0:
        datePattern = Q7TimeFormatter::monthDayYearFormat(separator);
        compactIndex = monthDayYear;
        break;
    case 1:
        datePattern = Q7TimeFormatter::dayMonthYearFormat(separator);
        compactIndex = dayMonthYear;
        break;
    default:
        datePattern = Q7TimeFormatter::yearMonthDayFormat(separator);
        compactIndex = yearMonthDay;
        break;
    }

    date.setFormat(datePattern);
    switch (type) {
    case 1: time.setFormat(Q7TimeFormatter::amPmLastTimeFormat()); break;
    case 2: time.setFormat(Q7TimeFormatter::amPmFirstTimeFormat()); break;
    default: time.setFormat(Q7TimeFormatter::hour24TimeFormat()); break;
    }
    // The day leads only for day-month-year; both other field orders show the month first.
    monthDay.setFormat(monthDayPattern(fields == 1, monthDaySeparator));
    compactDate.setFormat(compact[compactIndex]);
}

}  // namespace Morv
