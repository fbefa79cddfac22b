/*
 * Builds the exceptions' texts and their stream form. The base carries a where-text, a code and an
 * untyped detail pointer it never frees; the range and allocation kinds aim that pointer at their
 * own member, and their toString reads the values back through it. Copying must therefore aim it
 * again, while the stream form holds the where-text and code alone.
 */
#include "Q7Foundation/Q7Exception.h"

#include "Q7Foundation/Q7Stream.h"

namespace Morv {

Q7Exception::Q7Exception(const Q7String& where, int32_t code, void* detail)
    : m_where(where), m_code(code), m_detail(detail) {}

Q7Exception::~Q7Exception() = default;

Q7String Q7Exception::toString() const {
    // The detail prints as an address cut to its low 32 bits.
    return withFormat(u"\"%@\", %d, 0x%x", &m_where, m_code, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_detail)));
}

Q7RangeException::Q7RangeException(const Q7String& where, const Range& range)
    : Q7Exception(where, 0), m_range(range) {
    setDetail(&m_range);
}

// The detail of a copy refers to the copy's own range.
Q7RangeException::Q7RangeException(const Q7RangeException& other)
    : Q7Exception(other), m_range(other.m_range) {
    setDetail(other.detail() ? &m_range : nullptr);
}

Q7RangeException& Q7RangeException::operator=(const Q7RangeException& other) {
    // This copies other's pointer, which leads into other and would dangle once that object is
    // gone, so the detail is aimed at this object's own range below.
    Q7Exception::operator=(other);
    m_range = other.m_range;
    setDetail(other.detail() ? &m_range : nullptr);
    return *this;
}

Q7RangeException::~Q7RangeException() = default;

Q7String Q7RangeException::toString() const {
    if (detail() == nullptr) return Q7Exception::toString();
    const Range& r = *static_cast<const Range*>(detail());
    // A file stream's seek to 2^31 arrives here as a negative value and prints
    // "FileStream::seek()", -2147483648 in [0, 2147483647].
    return withFormat(u"\"%@\", %d in [%d, %d]", &where(), r.value, r.minimum, r.maximum);
}

Q7BadCastException::Q7BadCastException(const Q7String& where, int32_t code, void* detail)
    : Q7Exception(where, code, detail) {}

Q7BadCastException::~Q7BadCastException() = default;

Q7BadAllocException::Q7BadAllocException(const Q7String& where, uint32_t allocSize)
    : Q7Exception(where, 0), m_allocSize(allocSize) {
    setDetail(&m_allocSize);
}

Q7BadAllocException::Q7BadAllocException(const Q7BadAllocException& other)
    : Q7Exception(other), m_allocSize(other.m_allocSize) {
    setDetail(other.detail() ? &m_allocSize : nullptr);
}

Q7BadAllocException& Q7BadAllocException::operator=(const Q7BadAllocException& other) {
    Q7Exception::operator=(other);
    m_allocSize = other.m_allocSize;
    setDetail(other.detail() ? &m_allocSize : nullptr);
    return *this;
}

Q7BadAllocException::~Q7BadAllocException() = default;

Q7String Q7BadAllocException::toString() const {
    if (detail() == nullptr) return Q7Exception::toString();
    return withFormat(u"\"%@\", allocSize=%u", &where(), *static_cast<const uint32_t*>(detail()));
}

}  // namespace Morv

namespace Morv {

void Q7Exception::write(Q7Stream& stream) const {
    m_where.write(stream);
    stream.writeInt32(m_code);
}

void Q7Exception::writeShortened(Q7Stream& stream) const {
    m_where.writeShortened(stream);
    stream.writeInt32(m_code);
}

void Q7Exception::read(Q7Stream& stream) {
    // The order must match write; the detail stays as it was.
    m_where.read(stream);
    m_code = stream.readInt32();
}

}  // namespace Morv
