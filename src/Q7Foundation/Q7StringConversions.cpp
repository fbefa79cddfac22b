// Text to numbers and bytes to and from hexadecimal text.
#include <boost/lexical_cast.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include <cstdint>
#include <string>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

namespace {

// Boost's lexical_cast reads numbers only through the wide stream facets of the standard
// library, which exist for wchar_t but not for char16_t; each UTF-16 unit is therefore
// carried over as one wchar_t, unchanged, for the parse alone.
template <typename T>
T parseNumber(const std::u16string& text, const char16_t* where) {
    const std::wstring wide(text.begin(), text.end());
    try {
        return boost::lexical_cast<T>(wide);
    } catch (const boost::bad_lexical_cast&) {
        throw Q7BadCastException(where);
    }
}

int hexDigitValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    return 0;
}

}  // namespace

int8_t Q7String::toInt8() const {
    return boost::numeric_cast<int8_t>(parseNumber<int32_t>(m_text, u"Q7String::toInt8()"));
}

uint8_t Q7String::toUint8() const {
    return boost::numeric_cast<uint8_t>(parseNumber<uint32_t>(m_text, u"Q7String::toUint8()"));
}

// The 16-bit conversions parse at 32 bits and check the range themselves: Boost's parser
// multiplies 16-bit digits in int, which overflows on a long text with a stray unit in it.
int16_t Q7String::toInt16() const {
    const int32_t value = parseNumber<int32_t>(m_text, u"Q7String::toInt16()");
    if (value < INT16_MIN || value > INT16_MAX) throw Q7BadCastException(u"Q7String::toInt16()");
    return static_cast<int16_t>(value);
}

// As Boost's unsigned parse, a minus sign wraps: "-1" is 65535, "-65535" is 1, "-65536" fails.
uint16_t Q7String::toUint16() const {
    const uint32_t value = parseNumber<uint32_t>(m_text, u"Q7String::toUint16()");
    const bool negative = !m_text.empty() && m_text[0] == u'-';
    const uint32_t magnitude = negative ? 0u - value : value;
    if (magnitude > UINT16_MAX) throw Q7BadCastException(u"Q7String::toUint16()");
    return static_cast<uint16_t>(value);
}

int32_t Q7String::toInt32() const {
    return parseNumber<int32_t>(m_text, u"Q7String::toInt32()");
}

uint32_t Q7String::toUint32() const {
    return parseNumber<uint32_t>(m_text, u"Q7String::toUint32()");
}

int64_t Q7String::toInt64() const {
    return parseNumber<int64_t>(m_text, u"Q7String::toInt64()");
}

uint64_t Q7String::toUint64() const {
    return parseNumber<uint64_t>(m_text, u"Q7String::toUint64()");
}

float Q7String::toFloat32() const {
    return parseNumber<float>(m_text, u"Q7String::toFloat32()");
}

double Q7String::toFloat64() const {
    return parseNumber<double>(m_text, u"Q7String::toFloat64()");
}

void Q7String::hexEncode(const uint8_t* bytes, uint32_t count) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    m_text.clear();
    m_text.reserve(2 * static_cast<size_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        m_text.push_back(digits[bytes[i] >> 4]);
        m_text.push_back(digits[bytes[i] & 0x0F]);
    }
}

void Q7String::hexDecode(uint8_t* output) const {
    const uint32_t len = length();
    for (uint32_t i = 0; i < len; i += 2) {
        // A lone last unit has no partner: substring reports it as the range error.
        if (i + 1 == len) (void)substring(i + 1, 1);
        *output++ = static_cast<uint8_t>(hexDigitValue(m_text[i]) * 16 + hexDigitValue(m_text[i + 1]));
    }
}

}  // namespace Morv
