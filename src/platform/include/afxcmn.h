// The framework's common controls: image lists, the progress bar, and the data exchange of
// sliders, date and time pickers and month calendars with their time values.
#pragma once

#include "afxwin.h"

class CImageList : public CObject {
public:
    HIMAGELIST m_hImageList = nullptr;
    CImageList() = default;
    ~CImageList() override { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return this != nullptr ? m_hImageList : nullptr; }
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
        DeleteImageList();
        m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
        return m_hImageList != nullptr;
    }
    BOOL DeleteImageList() {
        if (m_hImageList == nullptr) return FALSE;
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
        return TRUE;
    }
    int Add(CBitmap* bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, *bitmap, mask); }
    int Add(CBitmap* bitmap, CBitmap* mask) {
        return ImageList_Add(m_hImageList, *bitmap, mask != nullptr ? static_cast<HBITMAP>(*mask) : nullptr);
    }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL Draw(CDC* dc, int index, POINT point, UINT style) {
        return ImageList_Draw(m_hImageList, index, dc->m_hDC, point.x, point.y, style);
    }
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CreateEx(0, PROGRESS_CLASSW, u"", style | WS_CHILD, rect, parent, id);
    }
    void SetRange(short low, short high) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
    void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// ---- Times ----

// A moment in seconds since 1970 (UTC); its calendar fields are local time.
class CTime {
public:
    CTime() = default;
    explicit CTime(__time64_t time) : m_time(time) {}
    // Local time; outside what the clock can hold the time is 0 (invalid).
    CTime(int year, int month, int day, int hour, int minute, int second);
    explicit CTime(const SYSTEMTIME& time);
    static CTime GetCurrentTime();

    __time64_t GetTime() const { return m_time; }
    // The local calendar fields; false when the time cannot be expressed.
    bool GetAsSystemTime(SYSTEMTIME& time) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    bool operator==(const CTime& other) const { return m_time == other.m_time; }
    bool operator!=(const CTime& other) const { return m_time != other.m_time; }

private:
    bool local(struct tm& fields) const;
    __time64_t m_time = 0;
};

// Automation dates: days since 30 December 1899, the time of day as the fraction; no time zone.
typedef double DATE;

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    explicit COleDateTime(const SYSTEMTIME& time);

    // Answers 0 when set; otherwise the value becomes invalid and 1 is answered.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    // False unless the value is valid.
    bool GetAsSystemTime(SYSTEMTIME& time) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    bool operator==(const COleDateTime& other) const {
        return m_status == other.m_status && (m_status != valid || m_dt == other.m_dt);
    }
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

// ---- Data exchange of the common controls ----

// The position of a trackbar.
void DDX_Slider(CDataExchange* dx, int id, int& value);
// The picker's time; a picker showing no time gives a CTime of 0 and a null COleDateTime,
// and a null COleDateTime clears a picker that allows it.
void DDX_DateTimeCtrl(CDataExchange* dx, int id, CTime& value);
void DDX_DateTimeCtrl(CDataExchange* dx, int id, COleDateTime& value);
// The calendar's selected day (time of day 0).
void DDX_MonthCalCtrl(CDataExchange* dx, int id, COleDateTime& value);
