// Spans between two times, and strftime-like text forms of a time with a millisecond
// directive (%T) and chosen texts for before and after noon (%p).
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Time.h"

namespace Morv {

// The two-character directives the pattern builders are made from.
struct Q7TimeDirectives {
    static const Q7String& p();
    static const Q7String& d();
    static const Q7String& I();
    static const Q7String& H();
    static const Q7String& T();
    static const Q7String& M();
    // In strftime, %M is the minute and %m the month, so this accessor differs from the one above
    // by case alone, and swapping the two still compiles.
    static const Q7String& m();
    static const Q7String& S();
    static const Q7String& y();
    static const Q7String& Y();
};

class Q7TimeSpan : public Q7Object {
public:
    Q7TimeSpan() = default;
    // a minus b.
    Q7TimeSpan(const Q7Time& a, const Q7Time& b);
    ~Q7TimeSpan() override;

    void setTotalSeconds(int64_t total);
    // In 32 bits, as the stored forms keep it.
    uint32_t totalSeconds32() const;
    // Signed and 64 bits wide; the 32-bit form is unsigned and ends at 4294967295 seconds, about
    // 136 years, so a negative total cannot be told from a large one there.
    int64_t totalSeconds() const;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    Q7String toString() const override;

    // The four parts are public and independent: assigning one does not adjust the others, so the
    // type itself does not hold hours below 24 or minutes below 60.
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
};

class Q7TimeFormatter : public Q7Object {
public:
    Q7TimeFormatter() = default;
    // Sets the pattern alone; both noon texts stay default-constructed, so a pattern with %p needs
    // setAm and setPm before formatTime.
    explicit Q7TimeFormatter(const Q7String& format) : m_format(format) {}
    ~Q7TimeFormatter() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    Q7String toString() const override;

    Q7String formatTime(const Q7Time& time) const;

    // The three getters return references into this formatter, so a result must not outlive it.
    const Q7String& format() const { return m_format; }
    const Q7String& am() const { return m_am; }
    const Q7String& pm() const { return m_pm; }
    void setFormat(const Q7String& format) { m_format = format; }
    void setAm(const Q7String& am) { m_am = am; }
    void setPm(const Q7String& pm) { m_pm = pm; }

    // The builders are static and return a pattern by value; it takes effect only once given to
    // the constructor or setFormat.
    static Q7String amPmFirstTimeFormat();
    static Q7String amPmLastTimeFormat();
    static Q7String hour24TimeFormat();
    static Q7String dayMonthShortYearFormat(char separator);
    static Q7String dayMonthYearFormat(char separator);
    static Q7String monthDayShortYearFormat(char separator);
    static Q7String monthDayYearFormat(char separator);
    static Q7String yearMonthDayFormat(char separator);
    static Q7String shortYearMonthDayFormat(char separator);

private:
    Q7String m_format;
    Q7String m_am;
    Q7String m_pm;
};

}  // namespace Morv
