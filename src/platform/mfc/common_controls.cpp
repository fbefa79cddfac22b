// Times for the framework (CTime, COleDateTime) and the data exchange of the common controls
// that hold a position or a time.
#include <cmath>

#include "afxcmn.h"
#include "wsi/calendar.h"

namespace {

using wsi::civilFromDays;
using wsi::daysFromCivil;

// Month is checked before daysInMonth is asked, so that function only sees 1 to 12. A second of 60
// is refused, so a leap second counts as invalid.
bool validFields(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1) return false;
    return day <= wsi::daysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// The automation day number of 30 December 1899, counted from 1970.
const int64_t dateEpoch = daysFromCivil(1899, 12, 30);

// The fields are in calendar terms, month and day counted from 1. The weekday goes unchanged into
// SYSTEMTIME::wDayOfWeek, which counts from Sunday as 0.
struct Fields {
    int year, month, day, hour, minute, second, weekday;
};

// The calendar fields of an automation date. Before the epoch the day counts backwards
// while the fraction still counts forwards into the day.
Fields fieldsOf(DATE date) {
    int64_t days = static_cast<int64_t>(date);  // towards zero
    // The fraction is taken without its sign: -1.25 gives day -1 and 0.25, which is 21600 seconds,
    // so 29 December 1899 at 06:00. Rounding to whole seconds hides the small error of a double,
    // which would otherwise show 05:59:59.
    int64_t seconds = std::llround(std::fabs(date - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a full day, as 0.999999 does with 86399.9 seconds. The carry goes to the
    // next day, also before the epoch, because the time of day runs forwards there too; without it
    // the hour would read 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    Fields f{};
    const int64_t civil = days + dateEpoch;
    civilFromDays(civil, f.year, f.month, f.day);
    f.hour = static_cast<int>(seconds / 3600);
    f.minute = static_cast<int>(seconds / 60 % 60);
    f.second = static_cast<int>(seconds % 60);
    f.weekday = wsi::weekdayOfDays(civil);
    return f;
}

}  // namespace

// ---- CTime ----

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
    // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // -1 lets the run-time library decide whether daylight saving time applies on that day. With 0
    // the fields would be taken as standard time, and a summer time would come out an hour off.
    fields.tm_isdst = -1;
    const __time64_t time = _mktime64(&fields);
    // A time that cannot be converted becomes 0, the value that DDX_DateTimeCtrl shows as no date.
    m_time = time == -1 ? 0 : time;
}

// The milliseconds and the day of the week are not carried over; the weekday follows from the
// date.
CTime::CTime(const SYSTEMTIME& time)
    : CTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond) {}

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }

// Converts to the machine's local time. The library call answers 0 for success, hence the
// comparison; when this returns false the fields must not be used.
bool CTime::local(struct tm& fields) const { return _localtime64_s(&fields, &m_time) == 0; }

// Leaves the caller's structure untouched when the time cannot be converted.
bool CTime::GetAsSystemTime(SYSTEMTIME& time) const {
    struct tm fields {};
    if (!local(fields)) return false;
    // Clearing first sets the milliseconds to 0, since CTime holds whole seconds.
    time = SYSTEMTIME{};
    time.wYear = static_cast<WORD>(fields.tm_year + 1900);
    time.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    time.wDay = static_cast<WORD>(fields.tm_mday);
    time.wHour = static_cast<WORD>(fields.tm_hour);
    time.wMinute = static_cast<WORD>(fields.tm_min);
    time.wSecond = static_cast<WORD>(fields.tm_sec);
    return true;
}

// Each getter converts the time anew and answers -1 when that fails. The expression is evaluated
// inside the getter and names its local variable fields.
#define CTIME_FIELD(name, expression)          \
    int CTime::name() const {                  \
        struct tm fields {};                   \
        return local(fields) ? (expression) : -1; \
    }
CTIME_FIELD(GetYear, fields.tm_year + 1900)
CTIME_FIELD(GetMonth, fields.tm_mon + 1)
CTIME_FIELD(GetDay, fields.tm_mday)
CTIME_FIELD(GetHour, fields.tm_hour)
CTIME_FIELD(GetMinute, fields.tm_min)
CTIME_FIELD(GetSecond, fields.tm_sec)
#undef CTIME_FIELD

// ---- COleDateTime ----

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The result is not looked at here: impossible fields leave the object with the status
    // invalid, which the caller has to ask for.
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time) {
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

// Answers 0 when the date was set and 1 when it was refused. A refused date also clears the former
// value, so no old date stays behind an invalid status.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 100 || year > 9999 || !validFields(year, month, day, hour, minute, second)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    const double days = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - dateEpoch);
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // The reverse of fieldsOf: before the epoch the fraction is subtracted. 29 December 1899 at
    // 06:00 is day -1 with 0.25, stored as -1.25; adding would give -0.75, which reads back as 30
    // December at 18:00.
    m_dt = days >= 0 ? days + fraction : days - fraction;
    m_status = valid;
    return 0;
}

// False for a null date as well as an invalid one, with the caller's structure left as it was.
// DDX_DateTimeCtrl therefore tests for null before it calls this.
bool COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
    if (m_status != valid) return false;
    const Fields f = fieldsOf(m_dt);
    time = SYSTEMTIME{};
    time.wYear = static_cast<WORD>(f.year);
    time.wMonth = static_cast<WORD>(f.month);
    time.wDayOfWeek = static_cast<WORD>(f.weekday);
    time.wDay = static_cast<WORD>(f.day);
    time.wHour = static_cast<WORD>(f.hour);
    time.wMinute = static_cast<WORD>(f.minute);
    time.wSecond = static_cast<WORD>(f.second);
    return true;
}

// The getters decode the day number on each call and answer -1 unless the status is valid.
int COleDateTime::GetYear() const { return m_status == valid ? fieldsOf(m_dt).year : -1; }
int COleDateTime::GetMonth() const { return m_status == valid ? fieldsOf(m_dt).month : -1; }
int COleDateTime::GetDay() const { return m_status == valid ? fieldsOf(m_dt).day : -1; }
int COleDateTime::GetHour() const { return m_status == valid ? fieldsOf(m_dt).hour : -1; }
int COleDateTime::GetMinute() const { return m_status == valid ? fieldsOf(m_dt).minute : -1; }
int COleDateTime::GetSecond() const { return m_status == valid ? fieldsOf(m_dt).second : -1; }

// ---- Data exchange ----

void DDX_Slider(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    // The flag gives the direction in all these exchange functions: set, the control is read into
    // the variable; clear, the variable is shown in the control.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, TBM_GETPOS, 0, 0));
    else
        ::SendMessageW(control, TBM_SETPOS, TRUE, value);
}

// CTime has no status of its own, so 0 stands for no date: the control is then set to none, and so
// is one whose time cannot be converted.
void DDX_DateTimeCtrl(CDataExchange* dx, int id, CTime& value) {
    HWND control = dx->PrepareCtrl(id);
    SYSTEMTIME time{};
    if (dx->m_bSaveAndValidate) {
        const LRESULT shown = ::SendMessageW(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        // A control without a date and a failed query both end in the same empty CTime.
        value = shown == GDT_VALID ? CTime(time) : CTime();
    } else if (value.GetTime() == 0 || !value.GetAsSystemTime(time)) {
        ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    } else {
        ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    }
}

// Unlike the CTime form, this one keeps an unset date (null) apart from a failed query (invalid).
void DDX_DateTimeCtrl(CDataExchange* dx, int id, COleDateTime& value) {
    HWND control = dx->PrepareCtrl(id);
    SYSTEMTIME time{};
    if (dx->m_bSaveAndValidate) {
        const LRESULT shown = ::SendMessageW(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        if (shown == GDT_VALID) {
            value = COleDateTime(time);
        } else {
            value.m_dt = 0;
            value.SetStatus(shown == GDT_NONE ? COleDateTime::null : COleDateTime::invalid);
        }
    } else if (value.GetStatus() == COleDateTime::null) {
        ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    } else if (value.GetAsSystemTime(time)) {
        ::SendMessageW(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    } else {
        // Only an invalid date gets here, as null was handled above. It fails the exchange instead
        // of being shown as an empty control.
        dx->Fail();
    }
}

// A month calendar has no state for no date, so on the way to the control a null date fails just
// as an invalid one does.
void DDX_MonthCalCtrl(CDataExchange* dx, int id, COleDateTime& value) {
    HWND control = dx->PrepareCtrl(id);
    SYSTEMTIME time{};
    if (dx->m_bSaveAndValidate) {
        if (::SendMessageW(control, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&time)) != FALSE) {
            // Only the day is taken; the time of day is set to midnight whatever the control
            // filled in.
            value = COleDateTime(time.wYear, time.wMonth, time.wDay, 0, 0, 0);
        } else {
            value.m_dt = 0;
            value.SetStatus(COleDateTime::invalid);
        }
    } else if (value.GetAsSystemTime(time)) {
        ::SendMessageW(control, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&time));
    } else {
        dx->Fail();
    }
}
