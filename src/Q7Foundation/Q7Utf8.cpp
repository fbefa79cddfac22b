#include "Q7Foundation/Q7Utf8.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace Morv {

std::locale::id Q7WideCodec::id;

void utf8EncodeUnits(const char16_t* units, size_t count, std::string& out) {
    const size_t from = out.size();
    out.resize(from + utf8Length(units, count));
    utf8EncodeUnitsTo(units, count, out.data() + from);
}

size_t utf8Length(const char16_t* units, size_t count) {
    size_t length = count;
    for (size_t i = 0; i < count; ++i) length += static_cast<size_t>(units[i] >= 0x80) + (units[i] >= 0x800);
    return length;
}

namespace {

// Plain ASCII goes eight units or bytes at a time; a block that holds anything else is taken
// unit by unit.
constexpr size_t block = 8;
typedef uint16_t BlockUnits __attribute__((vector_size(16)));
typedef uint8_t BlockBytes __attribute__((vector_size(8)));

bool asciiUnits(const char16_t* units) {
    uint64_t first;
    uint64_t second;
    std::memcpy(&first, units, 8);
    std::memcpy(&second, units + 4, 8);
    return ((first | second) & 0xFF80FF80FF80FF80ull) == 0;
}

bool asciiBytes(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return (word & 0x8080808080808080ull) == 0;
}

// One block of ASCII units as its bytes, and back.
void narrowBlock(const char16_t* units, char* bytes) {
    BlockUnits wide;
    std::memcpy(&wide, units, sizeof wide);
    const BlockBytes narrow = __builtin_convertvector(wide, BlockBytes);
    std::memcpy(bytes, &narrow, sizeof narrow);
}

void widenBlock(const unsigned char* bytes, char16_t* units) {
    BlockBytes narrow;
    std::memcpy(&narrow, bytes, sizeof narrow);
    const BlockUnits wide = __builtin_convertvector(narrow, BlockUnits);
    std::memcpy(units, &wide, sizeof wide);
}

char* encodeUnit(unsigned u, char* at) {
    if (u < 0x80) {
        *at++ = static_cast<char>(u);
    } else if (u < 0x800) {
        *at++ = static_cast<char>(0xC0 | (u >> 6));
        *at++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *at++ = static_cast<char>(0xE0 | (u >> 12));
        *at++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    return at;
}

}  // namespace

size_t utf8EncodeUnitsTo(const char16_t* units, size_t count, char* out) {
    char* at = out;
    size_t i = 0;
    for (; count - i >= block; i += block) {
        if (asciiUnits(units + i)) {
            narrowBlock(units + i, at);
            at += block;
        } else {
            for (size_t k = 0; k < block; ++k) at = encodeUnit(units[i + k], at);
        }
    }
    // The rest of a text of a block or more that was ASCII so far: its last block, which
    // overlaps bytes already written with the same values.
    if (i < count && count >= block && static_cast<size_t>(at - out) == i && asciiUnits(units + count - block)) {
        narrowBlock(units + count - block, out + count - block);
        return count;
    }
    // Otherwise four ASCII units at once, then one by one.
    uint64_t four;
    if (count - i >= 4 && (std::memcpy(&four, units + i, 8), (four & 0xFF80FF80FF80FF80ull) == 0)) {
        for (size_t k = 0; k < 4; ++k) at[k] = static_cast<char>(units[i + k]);
        at += 4;
        i += 4;
    }
    for (; i < count; ++i) at = encodeUnit(units[i], at);
    return static_cast<size_t>(at - out);
}

bool utf8DecodeUnits(const char* bytes, size_t count, std::u16string& out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    // Room for one unit a byte, the most the bytes can give, cut back to what was decoded.
    const size_t start = out.size();
    out.resize(start + count);
    char16_t* const units = out.data();
    size_t at = start;
    size_t i = 0;
    bool valid = true;
    while (i < count) {
        if (count - i >= block && asciiBytes(p + i)) {
            widenBlock(p + i, units + at);
            at += block;
            i += block;
            continue;
        }
        // The rest of a text of a block or more that was ASCII so far: its last block, which
        // overlaps units already written with the same values.
        if (count - i < block && count >= block && at - start == i && asciiBytes(p + count - block)) {
            widenBlock(p + count - block, units + start + count - block);
            at = start + count;
            break;
        }
        uint32_t four;
        if (count - i >= 4 && (std::memcpy(&four, p + i, 4), (four & 0x80808080u) == 0)) {
            for (size_t k = 0; k < 4; ++k) units[at + k] = static_cast<char16_t>(p[i + k]);
            at += 4;
            i += 4;
            continue;
        }
        const unsigned lead = p[i];
        if (lead < 0x80) {
            units[at++] = static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        if (lead < 0xC0 || lead > 0xFD) {
            valid = false;
            break;
        }
        size_t extra;
        unsigned value;
        if (lead < 0xE0) {
            extra = 1;
            value = lead & 0x1F;
        } else if (lead < 0xF0) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead < 0xF8) {
            extra = 3;
            value = lead & 0x07;
        } else if (lead < 0xFC) {
            extra = 4;
            value = lead & 0x03;
        } else {
            extra = 5;
            value = lead & 0x01;
        }
        if (count - i - 1 < extra) {
            // An incomplete sequence at the end is dropped, but its bytes must still be
            // continuation bytes.
            for (size_t k = i + 1; k < count; ++k)
                if ((p[k] & 0xC0) != 0x80) valid = false;
            break;
        }
        for (size_t k = 1; k <= extra && valid; ++k) {
            const unsigned c = p[i + k];
            if ((c & 0xC0) != 0x80) valid = false;
            value = (value << 6) | (c & 0x3F);
        }
        if (!valid) break;
        units[at++] = static_cast<char16_t>(value & 0xFFFF);
        i += extra + 1;
    }
    out.resize(at);
    return valid;
}

bool Q7Utf8Codec::encode(const char16_t* units, size_t count, std::string& out) const {
    utf8EncodeUnits(units, count, out);
    return true;
}

bool Q7Utf8Codec::decode(const char* bytes, size_t count, std::u16string& out) const {
    return utf8DecodeUnits(bytes, count, out);
}

bool Q7CodePageCodec::encode(const char16_t* units, size_t count, std::string& out) const {
    if (count == 0) return true;
    if (count > static_cast<size_t>(INT32_MAX)) return false;
    const int n = static_cast<int>(count);
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, units, n, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(size));
    const int written = WideCharToMultiByte(m_codePage, WC_NO_BEST_FIT_CHARS, units, n, out.data() + start, size,
                                            nullptr, nullptr);
    out.resize(start + static_cast<size_t>(std::max(written, 0)));
    return written == size;
}

bool Q7CodePageCodec::decode(const char* bytes, size_t count, std::u16string& out) const {
    if (count == 0) return true;
    if (count > static_cast<size_t>(INT32_MAX)) return false;
    const int n = static_cast<int>(count);
    const int size = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0);
    if (size <= 0) return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(size));
    const int written = MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes, n, out.data() + start, size);
    out.resize(start + static_cast<size_t>(std::max(written, 0)));
    return written == size;
}

namespace {

// A locale without a codec converts through its standard wide conversion, whose wide
// characters are code points: surrogate pairs are joined before and split after it.
bool encodeThroughCodecvt(const std::locale& locale, const char16_t* units, size_t count, std::string& out) {
    using Codecvt = std::codecvt<wchar_t, char, std::mbstate_t>;
    const Codecvt& codecvt = std::use_facet<Codecvt>(locale);
    std::wstring wide;
    wide.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    std::mbstate_t state{};
    std::string buffer(wide.size() * static_cast<size_t>(std::max(codecvt.max_length(), 1)) + 1, '\0');
    const wchar_t* next = nullptr;
    char* end = nullptr;
    const auto result = codecvt.out(state, wide.data(), wide.data() + wide.size(), next, buffer.data(),
                                    buffer.data() + buffer.size(), end);
    out.append(buffer.data(), static_cast<size_t>(end - buffer.data()));
    return result == Codecvt::ok || (result == Codecvt::noconv && wide.empty());
}

bool decodeThroughCodecvt(const std::locale& locale, const char* bytes, size_t count, std::u16string& out) {
    using Codecvt = std::codecvt<wchar_t, char, std::mbstate_t>;
    const Codecvt& codecvt = std::use_facet<Codecvt>(locale);
    std::mbstate_t state{};
    std::wstring wide(count + 1, L'\0');
    const char* next = nullptr;
    wchar_t* end = nullptr;
    const auto result = codecvt.in(state, bytes, bytes + count, next, wide.data(), wide.data() + wide.size(), end);
    for (const wchar_t* c = wide.data(); c < end; ++c) {
        const char32_t point = static_cast<char32_t>(*c);
        if (point >= 0x10000 && point <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
    }
    return result == Codecvt::ok || (result == Codecvt::noconv && count == 0);
}

}  // namespace

bool encodeIn(const std::locale& locale, const char16_t* units, size_t count, std::string& out) {
    if (std::has_facet<Q7WideCodec>(locale)) return std::use_facet<Q7WideCodec>(locale).encode(units, count, out);
    return encodeThroughCodecvt(locale, units, count, out);
}

bool decodeIn(const std::locale& locale, const char* bytes, size_t count, std::u16string& out) {
    if (std::has_facet<Q7WideCodec>(locale)) return std::use_facet<Q7WideCodec>(locale).decode(bytes, count, out);
    return decodeThroughCodecvt(locale, bytes, count, out);
}

std::locale codePageLocale(uint32_t codePage) {
    return std::locale(std::locale::classic(), new Q7CodePageCodec(codePage));
}

namespace {

// The host's own default locale lends its classification only; the classic one when the
// environment names a locale that the host does not have.
std::locale hostLocale() {
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();
    }
}

}  // namespace

std::locale userDefaultLocale() {
    return std::locale(hostLocale(), new Q7CodePageCodec(GetACP()));
}

std::locale makeUtf8Locale() {
    return std::locale(hostLocale(), new Q7Utf8Codec);
}

}  // namespace Morv
