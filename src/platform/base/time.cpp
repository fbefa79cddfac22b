// Time on the machine's virtual clock: sleeps, tick counts, the wall clock with its offset,
// local time in the machine's zone.
#include <cstring>
#include <ctime>
#include <string>

#include "wsi/base_api.h"
#include "wsi/fault.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"

namespace {

// Converts between the virtual clock's FILETIME count, Unix seconds and broken-down calendar
// fields. Clock readings come from wsi::wallClockFileTime, pass through 64-bit arithmetic on the
// two constants here, and reach the calendar through the C library's UTC or local functions. Local
// results depend on the TZ setting, which wsi::machine() puts in place, so it has to run before
// localtime_r or mktime. GetTimeZoneInformation works the other way round: it probes the C library
// across a year to recover the zone's offsets and change dates.
constexpr int64_t kEpochDifference = 116444736000000000LL;
// Both constants count 100-nanosecond units, as FILETIME does; kEpochDifference is the span from
// 1601 to 1970.
constexpr int64_t kTicksPerSecond = 10000000LL;

int64_t fromFileTime(const FILETIME& ft) {
    // The high half is widened before the shift, or its bits would be lost. A set top bit makes
    // the result negative, which FileTimeToSystemTime rejects.
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME toFileTime(int64_t value) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
    return ft;
}

void fillSystemTime(const struct tm& t, int milliseconds, SYSTEMTIME* out) {
    // struct tm counts years from 1900 and months from 0, SYSTEMTIME from 0 and 1; both count
    // weekdays from Sunday as 0.
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
}

// Seconds east of UTC in the machine's zone at a moment.
long zoneOffsetAt(time_t moment) {
    (void)wsi::machine();  // sets TZ
    struct tm local {};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
}

}  // namespace

void Sleep(DWORD milliseconds) { wsi::sleepVirtual(milliseconds); }

DWORD SleepEx(DWORD milliseconds, BOOL alertable) {
    (void)alertable;
    wsi::sleepVirtual(milliseconds);
    // Zero means the whole interval passed; alertable has no effect on the result.
    return 0;
}

DWORD GetTickCount() { return wsi::tickCount32(); }
ULONGLONG GetTickCount64() { return wsi::tickCount64(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    // The counter is the wall clock in 100-nanosecond units, so it must stay paired with the
    // kTicksPerSecond frequency: a difference of 25,000,000 is 2.5 seconds.
    counter->QuadPart = static_cast<LONGLONG>(wsi::wallClockFileTime());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = kTicksPerSecond;
    return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME time) { *time = toFileTime(wsi::wallClockFileTime()); }

void GetSystemTime(LPSYSTEMTIME time) {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    FileTimeToSystemTime(&ft, time);
}

void GetLocalTime(LPSYSTEMTIME time) {
    // Inside a fault filter the time comes from wsi::faultLocalTime, and the zone conversion below
    // is not entered.
    if (wsi::inFaultFilter()) {
        wsi::faultLocalTime(time);
        return;
    }
    FILETIME ft;
    FILETIME local;
    GetSystemTimeAsFileTime(&ft);
    FileTimeToLocalFileTime(&ft, &local);
    FileTimeToSystemTime(&local, time);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    const int64_t value = fromFileTime(*fileTime);
    if (value < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t unix100 = value - kEpochDifference;
    int64_t seconds = unix100 / kTicksPerSecond;
    int64_t rest = unix100 % kTicksPerSecond;
    // Division truncates toward zero, so moments before 1970 need a borrow: -1 gives 0 seconds and
    // rest -1, which becomes second -1 and rest 9,999,999, or 23:59:59.999.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    const time_t t = static_cast<time_t>(seconds);
    struct tm utc {};
    gmtime_r(&t, &utc);
    fillSystemTime(utc, static_cast<int>(rest / 10000), systemTime);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    const SYSTEMTIME& s = *systemTime;
    if (s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1 || s.wDay > 31 || s.wHour > 23 ||
        s.wMinute > 59 || s.wSecond > 59 || s.wMilliseconds > 999 || s.wYear < 1601) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct tm t {};
    t.tm_year = s.wYear - 1900;
    t.tm_mon = s.wMonth - 1;
    t.tm_mday = s.wDay;
    t.tm_hour = s.wHour;
    t.tm_min = s.wMinute;
    t.tm_sec = s.wSecond;
    // timegm reads the fields as UTC, so TZ plays no part. wDayOfWeek is not used.
    const time_t seconds = timegm(&t);
    *fileTime = toFileTime(static_cast<int64_t>(seconds) * kTicksPerSecond + kEpochDifference +
                           s.wMilliseconds * 10000LL);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime) {
    const int64_t value = fromFileTime(*fileTime);
    // The offset is the one in force at the converted moment, not the one in force now.
    const time_t moment = static_cast<time_t>((value - kEpochDifference) / kTicksPerSecond);
    *localFileTime = toFileTime(value + zoneOffsetAt(moment) * kTicksPerSecond);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
    const int64_t value = fromFileTime(*localFileTime);
    // The offset depends on the UTC moment being sought, so it is looked up twice. With +1 h
    // turning to +2 h at 01:00 UTC, local 01:30 first finds +2 h, steps back to 23:30 UTC, finds
    // +1 h there and yields 00:30 UTC.
    const time_t guess = static_cast<time_t>((value - kEpochDifference) / kTicksPerSecond);
    *fileTime = toFileTime(value - zoneOffsetAt(guess - zoneOffsetAt(guess)) * kTicksPerSecond);
    return TRUE;
}

namespace {

// A zone change in "day of week in month" form, as the zone's rule gives it: the local
// time before the change, the week 1 to 4 or 5 for the last one.
SYSTEMTIME ruleDate(time_t change, long offsetBefore) {
    SYSTEMTIME rule{};
    const time_t localBefore = change + offsetBefore;
    struct tm t {};
    // The offset is already added, so gmtime_r gives the wall clock reading without applying the
    // zone again.
    gmtime_r(&localBefore, &t);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int monthDays = days[t.tm_mon];
    const int year = t.tm_year + 1900;
    if (t.tm_mon == 1 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) monthDays = 29;
    rule.wMonth = static_cast<WORD>(t.tm_mon + 1);
    rule.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    // A weekday with no further occurrence in the month counts as the last. In a 31-day month day
    // 25 gives 5, since 25 + 7 > 31, while day 8 gives (8 - 1) / 7 + 1 = 2.
    rule.wDay = static_cast<WORD>(t.tm_mday + 7 > monthDays ? 5 : (t.tm_mday - 1) / 7 + 1);
    rule.wHour = static_cast<WORD>(t.tm_hour);
    rule.wMinute = static_cast<WORD>(t.tm_min);
    return rule;
}

void copyName(WCHAR (&target)[32], const std::string& name) {
    const std::u16string wide = wsi::toUtf16(name);
    // Longer names are cut to 31 units, which leaves room for the terminator.
    const size_t n = std::min<size_t>(wide.size(), 31);
    std::memcpy(target, wide.data(), n * sizeof(WCHAR));
    target[n] = 0;
}

}  // namespace

// The zone comes from machine.ini; the registry's "Time Zones" key is not generated (only
// the install side scans it), nor is network information (IP helper) simulated yet.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info) {
    const wsi::Machine& m = wsi::machine();
    // Fields not set later stay zero: StandardBias, the years in both dates, and the dates
    // themselves when the zone has no pair of changes.
    std::memset(info, 0, sizeof(*info));
    const time_t now = static_cast<time_t>((wsi::wallClockFileTime() - kEpochDifference) / kTicksPerSecond);
    struct tm nowLocal {};
    localtime_r(&now, &nowLocal);
    struct tm jan {};
    jan.tm_year = nowLocal.tm_year;
    jan.tm_mday = 1;
    // Starts 14 hours before midnight UTC because the easternmost zones, at UTC+14, enter the year
    // that early.
    const time_t yearStart = timegm(&jan) - 14 * 3600;
    // Find the zone's changes of this year, hour by hour.
    time_t toDaylight = 0;
    time_t toStandard = 0;
    long standardOffset = zoneOffsetAt(yearStart);
    long daylightOffset = standardOffset;
    struct tm probe {};
    localtime_r(&yearStart, &probe);
    bool dst = probe.tm_isdst > 0;
    long offset = probe.tm_gmtoff;
    for (time_t t = yearStart + 3600; t < yearStart + 367 * 24 * 3600; t += 3600) {
        localtime_r(&t, &probe);
        const bool nowDst = probe.tm_isdst > 0;
        if (nowDst != dst) {
            // Narrow the change to the minute.
            time_t lo = t - 3600;
            time_t hi = t;
            // lo keeps the old state and hi the new one, so hi ends on the change or less than a
            // minute after it. A change on the half hour is hit by the first midpoint, and hi then
            // stays there.
            while (hi - lo > 60) {
                const time_t mid = lo + (hi - lo) / 2;
                struct tm midTm {};
                localtime_r(&mid, &midTm);
                if ((midTm.tm_isdst > 0) == dst) lo = mid; else hi = mid;
            }
            // offset still holds the value from an hour earlier, so each change supplies both
            // sides: 3600 before and 7200 after, for example.
            if (nowDst) {
                toDaylight = hi;
                standardOffset = offset;
                daylightOffset = probe.tm_gmtoff;
            } else {
                toStandard = hi;
                daylightOffset = offset;
                standardOffset = probe.tm_gmtoff;
            }
            dst = nowDst;
        }
        // Has to follow the change test, which needs the previous hour's offset.
        offset = probe.tm_gmtoff;
    }
    const std::string zone = m.get("time", "windowsZone");
    std::string daylightName = zone;
    if (auto pos = daylightName.find("Standard"); pos != std::string::npos)
        daylightName.replace(pos, 8, "Daylight");
    copyName(info->StandardName, m.ini().get("time", "standardName", zone));
    copyName(info->DaylightName, m.ini().get("time", "daylightName", daylightName));
    // Bias is minutes to add to local time to get UTC, hence the sign: an offset of 3600 seconds
    // gives -60.
    info->Bias = static_cast<LONG>(-standardOffset / 60);
    // A single change in the year makes no yearly pair, so the offset in force now replaces the
    // one found by the scan.
    if (toDaylight == 0 || toStandard == 0) {
        info->Bias = static_cast<LONG>(-zoneOffsetAt(now) / 60);
        return TIME_ZONE_ID_UNKNOWN;
    }
    info->DaylightBias = static_cast<LONG>(-(daylightOffset - standardOffset) / 60);
    // Each date is read on the clock in use just before the change, so the offsets are crossed: an
    // end of daylight time at 01:00 UTC with 7200 becomes 03:00.
    info->StandardDate = ruleDate(toStandard, daylightOffset);
    info->DaylightDate = ruleDate(toDaylight, standardOffset);
    return nowLocal.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

__time64_t _time64(__time64_t* result) {
    const __time64_t now = (wsi::wallClockFileTime() - kEpochDifference) / kTicksPerSecond;
    if (result != nullptr) *result = now;
    return now;
}

int _localtime64_s(struct tm* result, const __time64_t* time) {
    // Null arguments and times before 1970 return 22 and leave result untouched.
    if (result == nullptr || time == nullptr || *time < 0) return 22;
    (void)wsi::machine();
    const time_t t = static_cast<time_t>(*time);
    return localtime_r(&t, result) != nullptr ? 0 : 22;
}

// Unlike _localtime64_s this needs no machine() call, as UTC does not depend on TZ.
int _gmtime64_s(struct tm* result, const __time64_t* time) {
    if (result == nullptr || time == nullptr || *time < 0) return 22;
    const time_t t = static_cast<time_t>(*time);
    return gmtime_r(&t, result) != nullptr ? 0 : 22;
}

__time64_t _mktime64(struct tm* time) {
    (void)wsi::machine();
    // mktime also normalises the caller's fields in place and returns -1 when the time cannot be
    // represented.
    return static_cast<__time64_t>(mktime(time));
}

int localtime_s(struct tm* result, const time_t* time) {
    // Only time is checked here because it is dereferenced next; a null result is caught by
    // _localtime64_s.
    if (time == nullptr) return 22;
    const __time64_t t = *time;
    return _localtime64_s(result, &t);
}
