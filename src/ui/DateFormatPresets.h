// The shared set of time formatters through which the user-facing texts show times: a date,
// a month and day, a compact date, a time of day and a compact time, built from the date
// order and the time type.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7TimeFormatter.h"

namespace Morv {

// A time formatter that starts with an empty pattern.
class DulvTimeFormatter : public Q7TimeFormatter {
public:
    DulvTimeFormatter() : Q7TimeFormatter(Q7String()) {}
    ~DulvTimeFormatter() override;
};

class DateFormatPresets {
public:
    // Date order 2 (year, month, day with "-"), time type 0 (24 hours).
    DateFormatPresets();
    DateFormatPresets(const DateFormatPresets&) = delete;
    DateFormatPresets& operator=(const DateFormatPresets&) = delete;

    // Stores both settings and sets the date, time, month-and-day and compact-date patterns.
    // Date orders 0 to 8 are month-day-year, day-month-year and year-month-day with "-", "/"
    // and "."; any other gives year-month-day with "-" and month/day. Time type 1 puts the
    // before/after-noon marker last, 2 first; any other is 24 hours. The compact time stays.
    void apply(uint32_t dateOrder, uint32_t timeType);

    // The process-wide set, built on first use.
    static const DateFormatPresets& instance();

    uint32_t dateOrder = 2;
    uint32_t timeType = 0;
    DulvTimeFormatter date;
    DulvTimeFormatter monthDay;
    DulvTimeFormatter compactDate;
    DulvTimeFormatter time;
    DulvTimeFormatter compactTime;
};

// The six date patterns without separators, built on first use: %Y%m%d, %m%d%Y, %d%m%Y,
// %y%m%d, %m%d%y and %d%m%y.
const std::vector<Q7String>& compactDatePatterns();

}  // namespace Morv
