// Local calendar time with milliseconds, packed into one 32-bit and one 16-bit word; years
// 1970 to 2096, and one fixed invalid value for anything else.
#pragma once

#include <cstdint>
#include <ctime>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Time : public Q7Object {
public:
    static constexpr uint32_t invalidValue = 106365;  // 0x00019F7D
    static constexpr uint16_t invalidAddedValue = 1000;

    // The current local time.
    Q7Time();
    static Q7Time now() { return Q7Time(); }
    // The packed form when every field is in range, else the invalid value.
    Q7Time(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
           int32_t millisecond);
    static Q7Time fromPacked(uint32_t value, uint16_t addedValue);
    ~Q7Time() override;

    static const Q7Time earliest;
    static const Q7Time latest;

    static int32_t daysInMonth(int32_t year, int32_t month);

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    Q7String toString() const override;

    bool isValid() const;
    void setInvalid();
    void setMillisecond(int32_t millisecond);
    struct tm toTm() const;
    struct tm toNormalizedTm() const;
    int64_t secondsSince1970() const;

    uint32_t value() const { return m_value; }
    uint16_t addedValue() const { return m_addedValue; }
    int32_t year() const { return static_cast<int32_t>((m_value >> 26) + (m_addedValue >> 10) + 1970); }
    // A month field of 0 reads as 13.
    int32_t month() const;
    int32_t day() const { return static_cast<int32_t>((m_value >> 17) & 0x1F); }
    int32_t hour() const { return static_cast<int32_t>((m_value >> 12) & 0x1F); }
    int32_t minute() const { return static_cast<int32_t>((m_value >> 6) & 0x3F); }
    int32_t second() const { return static_cast<int32_t>(m_value & 0x3F); }
    int32_t millisecond() const { return static_cast<int32_t>(m_addedValue & 0x3FF); }

    bool operator==(const Q7Time& other) const {
        return m_value == other.m_value && m_addedValue == other.m_addedValue;
    }

private:
    struct Packed {};
    Q7Time(Packed, uint32_t value, uint16_t addedValue) : m_value(value), m_addedValue(addedValue) {}
    void set(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond);
    // A stored month of 13 reads back as the month field 0.
    void clearMonth13();

    uint32_t m_value = invalidValue;
    uint16_t m_addedValue = invalidAddedValue;
};

}  // namespace Morv
