/*
 * Splits a number of seconds into days, hours, minutes and seconds, and turns times into text by a
 * pattern of percent directives. The pattern builders only join directive texts; formatTime later
 * walks such a pattern, copies the plain text, writes the milliseconds and a given am or pm marker
 * itself, and leaves the other directives to wcsftime.
 */
#include "Q7Foundation/Q7TimeFormatter.h"

#include <windows.h>

#include <cstdlib>
#include <iostream>

#include "Q7Foundation/Q7Stream.h"

namespace Morv {

// Never destroyed, so that objects destroyed at exit can still format times.
#define Q7_TIME_DIRECTIVE(name, text)                          \
    const Q7String& Q7TimeDirectives::name() {                 \
        static const Q7String& directive = *new Q7String(text); \
        return directive;                                      \
    }
// T means milliseconds here and is written by formatTime; in the C library %T is the whole clock
// time.
Q7_TIME_DIRECTIVE(p, u"%p")
Q7_TIME_DIRECTIVE(d, u"%d")
Q7_TIME_DIRECTIVE(I, u"%I")
Q7_TIME_DIRECTIVE(H, u"%H")
Q7_TIME_DIRECTIVE(T, u"%T")
Q7_TIME_DIRECTIVE(M, u"%M")
Q7_TIME_DIRECTIVE(m, u"%m")
Q7_TIME_DIRECTIVE(S, u"%S")
Q7_TIME_DIRECTIVE(y, u"%y")
Q7_TIME_DIRECTIVE(Y, u"%Y")
#undef Q7_TIME_DIRECTIVE

namespace {

// The characters that end a directive. Anything between the percent sign and the first of them,
// such as the # in %#d, stays part of the directive.
const std::u16string& formatterLetters() {
    static const std::u16string& letters = *new std::u16string(u"@AaBbCcDdEeFGgHhIjklMmnOpRrSsTtUuVvWwXxYyZz");
    return letters;
}

// Gives a pattern, not a finished date: d, m and Y with '/' make %d/%m/%Y.
Q7String threePartFormat(const Q7String& a, char separator, const Q7String& b, const Q7String& c) {
    Q7String result;
    result.format(u"%@%c%@%c%@", &a, separator, &b, separator, &c);
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------

Q7TimeSpan::Q7TimeSpan(const Q7Time& a, const Q7Time& b) {
    // Negative when a is earlier than b. Milliseconds do not count, nor does a daylight saving
    // change between the two.
    setTotalSeconds(a.secondsSince1970() - b.secondsSince1970());
}

Q7TimeSpan::~Q7TimeSpan() = default;

// 100000 seconds give 1 day, 3 hours, 46 minutes and 40 seconds. Division truncates towards zero,
// so -90 becomes -1 minute and -30 seconds.
void Q7TimeSpan::setTotalSeconds(int64_t total) {
    days = static_cast<int32_t>(total / 86400);
    hours = static_cast<int32_t>((total / 3600) % 24);
    minutes = static_cast<int32_t>((total / 60) % 60);
    seconds = static_cast<int32_t>(total - (total / 60) * 60);
}

// Computes modulo 2^32. The span from Q7Time::earliest to Q7Time::latest, just under 46387 days,
// fits; a signed total would end near 24855 days.
uint32_t Q7TimeSpan::totalSeconds32() const {
    return static_cast<uint32_t>(seconds) + static_cast<uint32_t>(minutes) * 60u + static_cast<uint32_t>(hours) * 3600u +
           static_cast<uint32_t>(days) * 86400u;
}

int64_t Q7TimeSpan::totalSeconds() const {
    // The days are widened first, so the product is formed in 64 bits; unlike totalSeconds32, this
    // keeps the sign.
    return (static_cast<int64_t>(days) * 24 + hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds;
}

void Q7TimeSpan::write(Q7Stream& stream) const {
    stream.writeInt32(static_cast<int32_t>(totalSeconds32()));
}

void Q7TimeSpan::read(Q7Stream& stream) {
    // The step through uint32_t prevents sign extension: totals above 2147483647 would otherwise
    // come back negative.
    setTotalSeconds(static_cast<int64_t>(static_cast<uint32_t>(stream.readInt32())));
}

Q7String Q7TimeSpan::toString() const {
    return withFormat(u"%d-%d:%d:%d (total %lld seconds)", days, hours, minutes, seconds,
                      static_cast<long long>(totalSeconds()));
}

// ---------------------------------------------------------------------------------------

Q7TimeFormatter::~Q7TimeFormatter() = default;

// The strings are written without tags of their own, so read must take them in this same order.
void Q7TimeFormatter::write(Q7Stream& stream) const {
    m_format.write(stream);
    m_am.write(stream);
    m_pm.write(stream);
}

void Q7TimeFormatter::read(Q7Stream& stream) {
    m_format.read(stream);
    m_am.read(stream);
    m_pm.read(stream);
}

Q7String Q7TimeFormatter::toString() const {
    return withFormat(u"format=\"%@\", am=\"%@\", pm=\"%@\"", &m_format, &m_am, &m_pm);
}

Q7String Q7TimeFormatter::formatTime(const Q7Time& time) const {
    // Normalised so that directives for the weekday and the day of the year have values to show.
    const struct tm tm = time.toNormalizedTm();
    // Midnight counts as am, noon as pm.
    const Q7String& marker = time.hour() < 12 ? m_am : m_pm;
    const std::u16string& letters = formatterLetters();
    const std::u16string& pattern = m_format.str();
    Q7String result;
    size_t scan = 0;
    for (;;) {
        const size_t percent = pattern.find(u'%', scan);
        if (percent == std::u16string::npos) {
            result.str().append(pattern, scan, std::u16string::npos);
            return result;
        }
        // Copies up to and including the first percent sign and skips the second: 50%% comes out
        // as 50%.
        if (percent + 1 < pattern.size() && pattern[percent + 1] == u'%') {
            result.str().append(pattern, scan, percent + 1 - scan);
            scan = percent + 2;
            continue;
        }
        const size_t letter = pattern.find_first_of(letters, percent + 1);
        // Without a closing letter, as after a lone percent sign at the end, the whole process is
        // aborted; patterns must be well formed.
        if (letter == std::u16string::npos) {
            // A "%" that ends the pattern is followed by nothing, so nothing is shown after it.
            std::wcerr << L"Morv::Q7TimeFormatter::formatTime" << L"(): Unknown type " << L'"' << L'%';
            if (percent + 1 < pattern.size()) std::wcerr << static_cast<wchar_t>(pattern[percent + 1]);
            std::wcerr << L'"' << std::endl;
            std::abort();
        }
        result.str().append(pattern, scan, percent - scan);
        const char16_t which = pattern[letter];
        // With an empty marker, %p falls through to wcsftime, which supplies the locale's own
        // text.
        if (which == u'p' && !marker.isEmpty()) {
            result.append(marker);
        } else if (which == u'T') {
            result.appendFormat(u"%03u", static_cast<uint32_t>(time.millisecond()));
        } else {
            const std::u16string directive = pattern.substr(percent, letter + 1 - percent);
            WCHAR buffer[256];
            // The result is 0 when the text is empty or does not fit the buffer; nothing is
            // appended then.
            const size_t n = wcsftime(buffer, 256, directive.c_str(), &tm);
            result.str().append(buffer, n);
        }
        scan = letter + 1;
    }
}

// With PM as the marker, 13:05:09 shows as PM 01:05:09; the hour after midnight shows as 12.
Q7String Q7TimeFormatter::amPmFirstTimeFormat() {
    return withFormat(u"%@ %@:%@:%@", &Q7TimeDirectives::p(), &Q7TimeDirectives::I(), &Q7TimeDirectives::M(),
                      &Q7TimeDirectives::S());
}

Q7String Q7TimeFormatter::amPmLastTimeFormat() {
    return withFormat(u"%@:%@:%@ %@", &Q7TimeDirectives::I(), &Q7TimeDirectives::M(), &Q7TimeDirectives::S(),
                      &Q7TimeDirectives::p());
}

Q7String Q7TimeFormatter::hour24TimeFormat() {
    return withFormat(u"%@:%@:%@", &Q7TimeDirectives::H(), &Q7TimeDirectives::M(), &Q7TimeDirectives::S());
}

// 5 March 2024 with '/' gives 05/03/24. Two digits cannot tell 1996 from 2096.
Q7String Q7TimeFormatter::dayMonthShortYearFormat(char separator) {
    return threePartFormat(Q7TimeDirectives::d(), separator, Q7TimeDirectives::m(), Q7TimeDirectives::y());
}

Q7String Q7TimeFormatter::dayMonthYearFormat(char separator) {
    return threePartFormat(Q7TimeDirectives::d(), separator, Q7TimeDirectives::m(), Q7TimeDirectives::Y());
}

Q7String Q7TimeFormatter::monthDayShortYearFormat(char separator) {
    return threePartFormat(Q7TimeDirectives::m(), separator, Q7TimeDirectives::d(), Q7TimeDirectives::y());
}

Q7String Q7TimeFormatter::monthDayYearFormat(char separator) {
    return threePartFormat(Q7TimeDirectives::m(), separator, Q7TimeDirectives::d(), Q7TimeDirectives::Y());
}

// Fixed widths with the largest unit first: with one separator, such texts sort in date order.
Q7String Q7TimeFormatter::yearMonthDayFormat(char separator) {
    return threePartFormat(Q7TimeDirectives::Y(), separator, Q7TimeDirectives::m(), Q7TimeDirectives::d());
}

// Sorts by date only within one century, as 99 comes after 00.
Q7String Q7TimeFormatter::shortYearMonthDayFormat(char separator) {
    return threePartFormat(Q7TimeDirectives::y(), separator, Q7TimeDirectives::m(), Q7TimeDirectives::d());
}

}  // namespace Morv
