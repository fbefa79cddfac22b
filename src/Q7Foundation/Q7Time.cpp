/*
 * Checks calendar fields, packs them into two words and takes them apart again for conversion,
 * storage and text. The clock constructor and the field constructor both go through set, which
 * stores either a complete time or the fixed invalid pair. The packed factory and the stream
 * reader bypass that check, so isValid judges the stored fields afresh. No time zone is kept with
 * the value.
 */
#include "Q7Foundation/Q7Time.h"

#include <windows.h>

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7TimeFormatter.h"

namespace Morv {

namespace {

const int32_t cumulativeDays[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool isLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Gregorian leap years from 1970 up to, not including, year.
int64_t leapYearsBefore(int32_t year) {
    // Counts from year 1, then takes off the 477 leap years up to 1969. For 1973 that is 478 - 477
    // = 1, the year 1972.
    const auto upTo = [](int64_t y) { return y / 4 - y / 100 + y / 400; };  // leap years in [1, y]
    return upTo(year - 1) - upTo(1969);
}

// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ULL;

}  // namespace

const Q7Time Q7Time::earliest(1970, 1, 1, 0, 0, 0, 0);
const Q7Time Q7Time::latest(2096, 12, 31, 23, 59, 59, 999);

Q7Time::Q7Time() {
    FILETIME fileTime;
    GetSystemTimeAsFileTime(&fileTime);
    const uint64_t ticks = ((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime) -
                           kUnixEpochInFileTime;
    const int64_t milliseconds = static_cast<int64_t>(ticks / 10000);
    // The C runtime converts whole seconds only; the milliseconds left over are put back in the
    // call to set.
    const time_t seconds = static_cast<time_t>(milliseconds / 1000);
    struct tm local = {};
    if (localtime_s(&local, &seconds) != 0) {
        setInvalid();
        return;
    }
    set(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        static_cast<int32_t>(milliseconds - static_cast<int64_t>(seconds) * 1000));
}

Q7Time::Q7Time(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
               int32_t millisecond) {
    set(year, month, day, hour, minute, second, millisecond);
}

// Stores the words unchecked and keeps a month field of 13, unlike read.
Q7Time Q7Time::fromPacked(uint32_t value, uint16_t addedValue) {
    return Q7Time(Packed{}, value, addedValue);
}

Q7Time::~Q7Time() = default;

void Q7Time::set(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                 int32_t millisecond) {
    // The month is tested before daysInMonth, which asserts on one outside 1 to 12. The unsigned
    // casts also reject negative values: -1 becomes 4294967295.
    if (year < 1970 || year > 2096 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        static_cast<uint32_t>(hour) > 23 || static_cast<uint32_t>(minute) > 59 || static_cast<uint32_t>(second) > 59 ||
        millisecond < 0 || millisecond > 999) {
        setInvalid();
        return;
    }
    const uint32_t offset = static_cast<uint32_t>(year - 1970);
    // Six bits reach only to 2033; the rest goes into the upper six bits of the second word, so
    // 2050 (offset 80) is stored as 63 and 17. Filling this field first gives each year one form,
    // which operator== needs because it compares raw words.
    const uint32_t yearField = offset > 63 ? 63 : offset;
    const uint32_t extension = offset - yearField;
    m_value = (yearField << 26) | (static_cast<uint32_t>(month) << 22) | (static_cast<uint32_t>(day) << 17) |
              (static_cast<uint32_t>(hour) << 12) | (static_cast<uint32_t>(minute) << 6) | static_cast<uint32_t>(second);
    m_addedValue = static_cast<uint16_t>((extension << 10) | static_cast<uint32_t>(millisecond));
}

int32_t Q7Time::daysInMonth(int32_t year, int32_t month) {
    if (!(1 <= month && month <= 12))
        q7AssertionHandler(Q7String(u"1 <= month && month <= 12"), Q7String(), Q7String(u"Morv::Q7Time::daysInMonth"),
                           Q7String(u"Q7Foundation\\Q7Time"), 50);
    return cumulativeDays[month] - cumulativeDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

int32_t Q7Time::month() const {
    const int32_t field = static_cast<int32_t>((m_value >> 22) & 0xF);
    return field == 0 ? 13 : field;
}

bool Q7Time::isValid() const {
    const int32_t m = month();
    // Months 13 to 15 fit the four-bit field and must be turned away before daysInMonth. The year
    // needs no test: its two six-bit parts reach 2096 at most.
    if (m < 1 || m > 12) return false;
    const int32_t d = day();
    return d != 0 && d <= daysInMonth(year(), m) && hour() <= 23 && minute() <= 59 && second() <= 59 &&
           millisecond() <= 999;
}

void Q7Time::setInvalid() {
    // These words decode to month 13, day 0, 25:61:61 and 1000 milliseconds, so isValid fails on
    // them.
    m_value = invalidValue;
    m_addedValue = invalidAddedValue;
}

void Q7Time::setMillisecond(int32_t millisecond) {
    if (!isValid()) {
        setInvalid();
        return;
    }
    // The upper six bits belong to the year and must survive.
    m_addedValue = static_cast<uint16_t>((m_addedValue & 0xFC00) | (static_cast<uint32_t>(millisecond) & 0x3FF));
}

struct tm Q7Time::toTm() const {
    struct tm t = {};
    t.tm_sec = second();
    t.tm_min = minute();
    t.tm_hour = hour();
    t.tm_mday = day();
    t.tm_mon = month() - 1;
    t.tm_year = year() - 1900;
    t.tm_wday = 0;
    t.tm_yday = 0;
    t.tm_isdst = -1;
    return t;
}

struct tm Q7Time::toNormalizedTm() const {
    struct tm t = toTm();
    // Called for its effect on t: it fills in the weekday, the day of the year and the daylight
    // saving flag, which toTm leaves open.
    _mktime64(&t);
    return t;
}

// Counts the fields as they stand, without a time zone offset, and drops the milliseconds.
// 1972-03-01 gives 730 + 0 + 59 + 1 + 1 - 1 = 790 days.
int64_t Q7Time::secondsSince1970() const {
    int32_t y = year();
    y = y < 1970 ? 1970 : (y > 2096 ? 2096 : y);
    int32_t m = month();
    // Month 13, which also stands for an empty field, counts as December.
    m = m < 1 ? 1 : (m > 12 ? 12 : m);
    int64_t days = static_cast<int64_t>(y - 1970) * 365 + leapYearsBefore(y) + cumulativeDays[m - 1] +
                   (m > 2 && isLeapYear(y) ? 1 : 0) + day() - 1;
    return days * 86400 + static_cast<int64_t>(hour()) * 3600 + minute() * 60 + second();
}

// month() reads 0 and 13 alike, but operator== does not; folding 13 into 0 makes the two forms
// equal.
void Q7Time::clearMonth13() {
    if (((m_value >> 22) & 0xF) == 13) m_value &= ~(0xFu << 22);
}

void Q7Time::write(Q7Stream& stream) const {
    // From 2002 on the top bit is set and this number is negative; the cast in read restores the
    // same bits.
    stream.writeInt32(static_cast<int32_t>(m_value));
    stream.writeInt16(static_cast<int16_t>(m_addedValue));
}

void Q7Time::read(Q7Stream& stream) {
    m_value = static_cast<uint32_t>(stream.readInt32());
    m_addedValue = static_cast<uint16_t>(stream.readInt16());
    clearMonth13();
}

Q7String Q7Time::toString() const {
    if (isValid()) {
        Q7TimeFormatter formatter(withFormat(u"%@-%@-%@ %@:%@:%@.%@", &Q7TimeDirectives::Y(), &Q7TimeDirectives::m(),
                                             &Q7TimeDirectives::d(), &Q7TimeDirectives::H(), &Q7TimeDirectives::M(),
                                             &Q7TimeDirectives::S(), &Q7TimeDirectives::T()));
        return formatter.formatTime(*this);
    }
    // Normalising would alter fields that are out of range, so they are shown raw: the invalid
    // pair gives 1970-13-00 25:61:61.1000.
    return withFormat(u"%04d-%02d-%02d %02d:%02d:%02d.%04d", year(), month(), day(), hour(), minute(), second(),
                      millisecond());
}

}  // namespace Morv
