// The exceptions of the library: each names the failing operation and carries a code.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7Exception : public Q7Object {
public:
    Q7Exception() = default;
    Q7Exception(const Q7String& where, int32_t code = 0, void* detail = nullptr);
    Q7Exception(const Q7Exception& other) = default;
    Q7Exception& operator=(const Q7Exception& other) = default;
    ~Q7Exception() override;

    Q7String toString() const override;
    // Stream form: the where-text, then the code; the kind's own record is not stored.
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // The stream form with a where-text too long for it cut to fit and marked so
    // (Q7String::writeShortened): a failure's report must not fail itself.
    void writeShortened(Q7Stream& stream) const;
    // Archive form: key 1 the where-text as an object, key 2 the code (INT32).
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    const Q7String& where() const { return m_where; }
    int32_t code() const { return m_code; }
    void* detail() const { return m_detail; }

protected:
    void setDetail(void* detail) { m_detail = detail; }

private:
    Q7String m_where;
    int32_t m_code = 0;
    void* m_detail = nullptr;
};

class Q7RangeException : public Q7Exception {
public:
    struct Range {
        int32_t minimum;
        int32_t maximum;
        int32_t value;
    };

    Q7RangeException(const Q7String& where, const Range& range);
    Q7RangeException(const Q7RangeException& other);
    Q7RangeException& operator=(const Q7RangeException& other);
    ~Q7RangeException() override;

    Q7String toString() const override;
    const Range& range() const { return m_range; }

private:
    Range m_range;
};

class Q7BadCastException : public Q7Exception {
public:
    Q7BadCastException(const Q7String& where, int32_t code = 0, void* detail = nullptr);
    ~Q7BadCastException() override;
};

class Q7BadAllocException : public Q7Exception {
public:
    Q7BadAllocException(const Q7String& where, uint32_t allocSize);
    Q7BadAllocException(const Q7BadAllocException& other);
    Q7BadAllocException& operator=(const Q7BadAllocException& other);
    ~Q7BadAllocException() override;

    Q7String toString() const override;
    uint32_t allocSize() const { return m_allocSize; }

private:
    uint32_t m_allocSize;
};

}  // namespace Morv
