// The run time's wide printf family over UTF-16, with the Windows letters and widths.
// Numbers and floating-point values are formatted by the C library's narrow printf with a
// rebuilt directive, so flags, width and precision keep their C meaning; texts and
// characters are padded here, since they are UTF-16.
#include "corecrt_wstdio.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Formats a UTF-16 format string and its arguments into a growing string, which the public
// functions then measure or copy into the caller's buffer. The main loop copies plain text and,
// for each directive, first parses flags, width, precision and size, then formats the value. Both
// steps take arguments from one va_list passed by reference, so a "*" width, a "*" precision and
// the value must be read in that order. One rejected directive fails the whole call, and the
// public functions answer -1.
enum class Size { Default, Char, Short, Long32, Long64, Pointer, LongDouble, Wide, Narrow };

// In width and precision, -1 means not given. That differs from 0: "%.0f" prints no decimals,
// while "%f" keeps the C default of six.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    char16_t letter = 0;
};

// The cast to unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes U+00E9,
// not U+FFE9.
void appendNarrow(std::u16string& out, const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

// Width is a minimum, so a longer piece is never cut. For "ab", "%5s" puts three spaces in front,
// "%05s" gives "000ab" and "%-5s" puts the spaces behind; "-" wins over "0".
void pad(std::u16string& out, const Directive& d, const std::u16string& piece) {
    const bool left = d.flags.find('-') != std::string::npos;
    // The Windows run time pads texts and characters with zeros too when asked to.
    const char16_t fill = (!left && d.flags.find('0') != std::string::npos) ? u'0' : u' ';
    const size_t width = d.width > 0 ? static_cast<size_t>(d.width) : 0;
    // Comparing first keeps the unsigned subtraction from wrapping when the piece is longer than
    // the width.
    const size_t padding = piece.size() < width ? width - piece.size() : 0;
    if (!left) out.append(padding, fill);
    out += piece;
    if (left) out.append(padding, u' ');
}

// Puts the parsed parts back in C order with the host's length modifier in place of the Windows
// one: "%-8.3I64d" becomes "%-8.3lld".
std::string narrowDirective(const Directive& d, const char* lengthModifier, char letter) {
    std::string spec = "%" + d.flags;
    if (d.width >= 0) spec += std::to_string(d.width);
    if (d.precision >= 0) spec += "." + std::to_string(d.precision);
    spec += lengthModifier;
    spec += letter;
    return spec;
}

// T must match the conversion in spec, because snprintf takes the value on trust: long long types
// go with "ll", double with no modifier.
template <typename T>
void appendNumber(std::u16string& out, const std::string& spec, T value) {
    char stackBuffer[512];
    int n = std::snprintf(stackBuffer, sizeof stackBuffer, spec.c_str(), value);
    if (n < 0) return;
    // snprintf answers the full length without the null even when it cut the text. Up to 511
    // characters fit here; "%600d" answers 600 and is formatted again into 601 bytes.
    if (static_cast<size_t>(n) < sizeof stackBuffer) {
        appendNarrow(out, stackBuffer, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    appendNarrow(out, big.data(), static_cast<size_t>(n));
}

// Parses the directive that starts behind a '%'; returns false for an unknown letter.
bool parseDirective(const char16_t*& p, Directive& d, va_list& args) {
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
        if (d.flags.find(static_cast<char>(*p)) == std::string::npos) d.flags.push_back(static_cast<char>(*p));
        ++p;
    }
    if (*p == u'*') {
        int w = va_arg(args, int);
        if (w < 0) {
            // A negative "*" width means left alignment: -6 for "%*d" acts as "%-6d".
            d.flags.push_back('-');
            w = -w;
        }
        d.width = w;
        ++p;
    } else if (*p >= u'0' && *p <= u'9') {
        // Leading zeros were already taken as the "0" flag, so "%08d" arrives here with only the 8
        // left.
        d.width = 0;
        while (*p >= u'0' && *p <= u'9') d.width = d.width * 10 + (*p++ - u'0');
    }
    if (*p == u'.') {
        ++p;
        d.precision = 0;
        if (*p == u'*') {
            int v = va_arg(args, int);
            // A negative "*" precision counts as not given, whereas a "." without digits leaves
            // precision 0.
            d.precision = v < 0 ? -1 : v;
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') d.precision = d.precision * 10 + (*p++ - u'0');
        }
    }
    // The longer prefixes must be tested before their first letters. Otherwise "I64d" would match
    // the bare "I" and leave "6" as the letter, which is rejected.
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        d.size = Size::Long64;
        p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
        d.size = Size::Long32;
        p += 3;
    } else if (p[0] == u'h' && p[1] == u'h') {
        d.size = Size::Char;
        p += 2;
    } else if (p[0] == u'l' && p[1] == u'l') {
        d.size = Size::Long64;
        p += 2;
    } else if (*p == u'h') {
        d.size = Size::Short;
        ++p;
    } else if (*p == u'l') {
        d.size = Size::Long32;
        ++p;
    } else if (*p == u'w') {
        d.size = Size::Wide;
        ++p;
    } else if (*p == u'L') {
        d.size = Size::LongDouble;
        ++p;
    } else if (*p == u'j') {
        d.size = Size::Long64;
        ++p;
    } else if (*p == u'I' || *p == u'z' || *p == u't') {
        d.size = Size::Pointer;
        ++p;
    }
    d.letter = *p;
    // The format ended inside the directive. p stays on the null, so nothing reads beyond it;
    // unknown letters are refused later, in formatDirective.
    if (d.letter == 0) return false;
    ++p;
    return true;
}

// Takes exactly one argument for each letter it knows, which keeps later directives in step with
// theirs.
bool formatDirective(std::u16string& out, const Directive& d, va_list& args) {
    const char letter = static_cast<char>(d.letter);
    switch (d.letter) {
    case u'd':
    case u'i': {
        long long v;
        switch (d.size) {
        // Variable arguments narrower than int arrive as int, so they are read as int and then cut
        // to size: 300 with "%hhd" prints 44.
        case Size::Char: v = static_cast<signed char>(va_arg(args, int)); break;
        case Size::Short: v = static_cast<short>(va_arg(args, int)); break;
        case Size::Long64: v = va_arg(args, long long); break;
        // "I", "z" and "t" are 32 bits wide in the 32-bit program.
        case Size::Pointer: v = static_cast<int32_t>(va_arg(args, int)); break;
        default: v = static_cast<int32_t>(va_arg(args, int)); break;
        }
        appendNumber(out, narrowDirective(d, "ll", letter), v);
        return true;
    }
    case u'o':
    case u'u':
    case u'x':
    case u'X': {
        unsigned long long v;
        switch (d.size) {
        case Size::Char: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
        case Size::Short: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
        case Size::Long64: v = va_arg(args, unsigned long long); break;
        case Size::Pointer: v = static_cast<uint32_t>(va_arg(args, unsigned)); break;
        default: v = static_cast<uint32_t>(va_arg(args, unsigned)); break;
        }
        // The value has been cut to its size and widened without sign, so "ll" suits every case:
        // -1 prints as ffff with "%hx" and as ffffffff with "%x".
        appendNumber(out, narrowDirective(d, "ll", letter), v);
        return true;
    }
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A': {
        // "L" is double on Windows.
        const double v = va_arg(args, double);
        appendNumber(out, narrowDirective(d, "", letter), v);
        return true;
    }
    case u'c':
    case u'C': {
        // The lower-case letter means a wide character and the capital a narrow one; "h" forces
        // narrow, "l" and "w" force wide. The same rule serves "s" and "S" below.
        const bool narrow = d.size == Size::Short || d.size == Size::Char ||
                            (d.letter == u'C' && d.size != Size::Long32 && d.size != Size::Wide);
        const unsigned v = va_arg(args, unsigned);
        std::u16string piece(1, narrow ? static_cast<char16_t>(static_cast<unsigned char>(v))
                                       : static_cast<char16_t>(v & 0xFFFF));
        pad(out, d, piece);
        return true;
    }
    case u's':
    case u'S': {
        const bool narrow = d.size == Size::Short || d.size == Size::Char ||
                            (d.letter == u'S' && d.size != Size::Long32 && d.size != Size::Wide);
        std::u16string piece;
        const void* ptr = va_arg(args, const void*);
        const size_t limit = d.precision >= 0 ? static_cast<size_t>(d.precision) : SIZE_MAX;
        if (ptr == nullptr) {
            piece = u"(null)";
            if (piece.size() > limit) piece.resize(limit);
        } else if (narrow) {
            // The "C" locale of the run time maps each byte to the unit of the same value.
            const unsigned char* s = static_cast<const unsigned char*>(ptr);
            // The limit is tested before the unit is read, so "%.3s" can print three units that
            // have no null behind them.
            for (size_t i = 0; i < limit && s[i] != 0; ++i) piece.push_back(s[i]);
        } else {
            const char16_t* s = static_cast<const char16_t*>(ptr);
            for (size_t i = 0; i < limit && s[i] != 0; ++i) piece.push_back(s[i]);
        }
        pad(out, d, piece);
        return true;
    }
    case u'p': {
        // A pointer prints as upper-case hexadecimal with all its digits.
        const uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        char digits[2 * sizeof(uintptr_t) + 1];
        std::snprintf(digits, sizeof digits, "%0*llX", static_cast<int>(2 * sizeof(uintptr_t)),
                      static_cast<unsigned long long>(v));
        std::u16string piece;
        appendNarrow(piece, digits, std::strlen(digits));
        Directive plain = d;
        // Without this, pad would fill with zeros and the pointer would seem to have more digits.
        plain.flags.erase(std::remove(plain.flags.begin(), plain.flags.end(), '0'), plain.flags.end());
        pad(out, plain, piece);
        return true;
    }
    case u'n':
        // The Windows run time refuses "%n" by default; it writes nothing here.
        (void)va_arg(args, void*);
        return true;
    default:
        return false;
    }
}

// Formats the whole text; false when the format holds an unknown directive.
bool formatAll(std::u16string& out, const char16_t* format, va_list& args) {
    for (const char16_t* p = format; *p != 0;) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        // Only an adjacent "%%" is a percent sign; "%5%" goes through the parser and is rejected.
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Directive d;
        if (!parseDirective(p, d, args) || !formatDirective(out, d, args)) return false;
    }
    return true;
}

}  // namespace

size_t wcslen(const WCHAR* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

int _vscwprintf(const WCHAR* format, va_list args) {
    std::u16string out;
    va_list copy;
    // Formatting uses up the copy, so the caller can measure with args and then format with the
    // same list.
    va_copy(copy, args);
    const bool ok = formatAll(out, format, copy);
    va_end(copy);
    return ok ? static_cast<int>(out.size()) : -1;
}

int _scwprintf(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = _vscwprintf(format, args);
    va_end(args);
    return n;
}

// With a count of 5, "abcd" is stored with its null and answers 4, "abcde" fills the buffer
// without a null and answers 5, and "abcdef" stores the first five units without a null and
// answers -1.
int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    std::u16string out;
    va_list copy;
    va_copy(copy, args);
    const bool ok = formatAll(out, format, copy);
    va_end(copy);
    if (!ok) {
        if (count > 0) buffer[0] = 0;
        return -1;
    }
    const size_t n = out.size() < count ? out.size() : count;
    std::memcpy(buffer, out.data(), n * sizeof(WCHAR));
    if (out.size() < count) {
        buffer[out.size()] = 0;
        return static_cast<int>(out.size());
    }
    return out.size() == count ? static_cast<int>(count) : -1;
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

int vswprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    if (buffer == nullptr || count == 0) return -1;
    const int n = _vsnwprintf(buffer, count, format, args);
    // An answer equal to count means there was no room for the null, so it fails too; the buffer
    // is emptied instead of keeping cut text.
    if (n < 0 || static_cast<size_t>(n) >= count) {
        buffer[0] = 0;
        return -1;
    }
    return n;
}

int swprintf_s(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vswprintf_s(buffer, count, format, args);
    va_end(args);
    return n;
}
