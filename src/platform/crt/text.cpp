// The C run time's text side: wcsftime with the Windows "#" flag, 32-bit number parsing,
// the "C" locale handle, the random source, and the machine's ANSI code page.
#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <sys/random.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "wsi/ansi.h"
#include "wsi/base_api.h"
#include "wsi/crt_text.h"
#include "corecrt_wstdio.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/sysinfo_api.h"

namespace {

// The host library's "C" locale, whatever locale the process has chosen; never freed.
locale_t hostCLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Leading zeros and blanks go; a field of zeros keeps one.
std::string withoutPadding(const std::string& text) {
    const size_t first = text.find_first_not_of("0 ");
    return first == std::string::npos ? "0" : text.substr(first);
}

// Letters that are other letters in the "C" locale: the plain form and the "#" form.
struct Composite {
    char letter;
    const char* plain;
    const char* alternate;
};
constexpr Composite kComposites[] = {
    {'c', "%m/%d/%y %H:%M:%S", "%#x, %X"},
    {'x', "%m/%d/%y", "%A, %B %#d, %Y"},
    {'X', "%H:%M:%S", "%H:%M:%S"},
    {'D', "%m/%d/%y", "%#m/%#d/%#y"},
    {'F', "%Y-%m-%d", "%#Y-%#m-%#d"},
    {'r', "%I:%M:%S %p", "%#I:%#M:%#S %p"},
    {'R', "%H:%M", "%#H:%#M"},
    {'T', "%H:%M:%S", "%#H:%#M:%#S"},
    {'h', "%b", "%b"},
    {'n', "\n", "\n"},
    {'t', "\t", "\t"},
};

// Letters the host library expands as the run time does, and those of them whose padding
// the "#" flag removes.
constexpr const char* kHostLetters = "aAbBCdegGHIjmMpSuUVwWyYzZ";
constexpr const char* kUnpaddedLetters = "deHIjmMSUVwWyY";

bool expandFormat(std::string_view format, const struct tm& time, std::string& out);

// One directive; false for a letter the run time rejects.
bool expandDirective(char letter, bool alternate, const struct tm& time, std::string& out) {
    if (letter == '%') {
        out += '%';
        return true;
    }
    for (const Composite& c : kComposites) {
        if (c.letter == letter) return expandFormat(alternate ? c.alternate : c.plain, time, out);
    }
    if (letter == 0 || std::strchr(kHostLetters, letter) == nullptr) return false;
    const char directive[3] = {'%', letter, 0};
    char piece[128];
    const size_t n = strftime_l(piece, sizeof piece, directive, &time, hostCLocale());
    const std::string text(piece, n);
    out += alternate && std::strchr(kUnpaddedLetters, letter) != nullptr ? withoutPadding(text) : text;
    return true;
}

bool expandFormat(std::string_view format, const struct tm& time, std::string& out) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const bool alternate = i + 1 < format.size() && format[i + 1] == '#';
        if (alternate) ++i;
        if (++i == format.size() || !expandDirective(format[i], alternate, time, out)) return false;
    }
    return true;
}

}  // namespace

size_t wcsftime(WCHAR* buffer, size_t size, const WCHAR* format, const struct tm* time) {
    if (buffer == nullptr || format == nullptr || time == nullptr || size == 0) return 0;
    std::u16string wide;
    std::string piece;
    for (const WCHAR* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            wide += *p;
            continue;
        }
        ++p;
        const bool alternate = *p == u'#';
        if (alternate) ++p;
        // A lone "%" at the end and letters outside ASCII are invalid like any unknown letter.
        piece.clear();
        if (*p == 0 || *p > 0x7F || !expandDirective(static_cast<char>(*p), alternate, *time, piece)) {
            buffer[0] = 0;
            return 0;
        }
        wide += wsi::toUtf16(piece);
    }
    if (wide.size() + 1 > size) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return wide.size();
}

namespace {

bool isSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int digitOf(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// Parses the magnitude and sign; overflow is reported when the magnitude exceeds limit.
uint64_t parseNumber(const WCHAR* text, WCHAR** end, int base, bool& negative, bool& overflow, uint64_t limit) {
    negative = false;
    overflow = false;
    const WCHAR* p = text;
    if (end != nullptr) *end = const_cast<WCHAR*>(text);
    if (text == nullptr || base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return 0;
    }
    while (isSpace(*p)) ++p;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digitOf(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const WCHAR* digits = p;
    uint64_t value = 0;
    while (digitOf(*p) < base) {
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitOf(*p));
        if (value > limit) overflow = true;
        if (value > (UINT64_MAX >> 6)) value = UINT64_MAX >> 6;
        ++p;
    }
    if (p == digits) return 0;  // no digits: end stays at the start
    if (end != nullptr) *end = const_cast<WCHAR*>(p);
    return value;
}

}  // namespace

LONG wcstol(const WCHAR* text, WCHAR** end, int base) {
    bool negative = false;
    bool overflow = false;
    const uint64_t value = parseNumber(text, end, base, negative, overflow, 0xFFFFFFFFull);
    if (overflow || (!negative && value > 0x7FFFFFFFull) || (negative && value > 0x80000000ull)) {
        errno = ERANGE;
        return negative ? INT32_MIN : INT32_MAX;
    }
    return negative ? static_cast<LONG>(-static_cast<int64_t>(value)) : static_cast<LONG>(value);
}

ULONG wcstoul(const WCHAR* text, WCHAR** end, int base) {
    bool negative = false;
    bool overflow = false;
    const uint64_t value = parseNumber(text, end, base, negative, overflow, 0xFFFFFFFFull);
    if (overflow) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    const auto result = static_cast<ULONG>(value);
    return negative ? static_cast<ULONG>(0u - result) : result;
}

int64_t _wcstoi64(const WCHAR* text, WCHAR** end, int base) {
    bool negative = false;
    bool overflow = false;
    const uint64_t value = parseNumber(text, end, base, negative, overflow, UINT64_MAX >> 7);
    if (overflow || (!negative && value > static_cast<uint64_t>(INT64_MAX))) {
        errno = ERANGE;
        return negative ? INT64_MIN : INT64_MAX;
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

int _wtoi(const WCHAR* text) { return static_cast<int>(wcstol(text, nullptr, 10)); }

int wcscmp(const WCHAR* a, const WCHAR* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

namespace {
// The run time compares without regard to case by lower-casing ASCII letters.
WCHAR lowerAscii(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c; }
}  // namespace

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const WCHAR x = lowerAscii(a[i]);
        const WCHAR y = lowerAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

struct __crt_locale_pointers {
    int category;
};

_locale_t _create_locale(int category, const char* locale) {
    if (locale == nullptr || (std::strcmp(locale, "C") != 0 && std::strcmp(locale, "") != 0)) return nullptr;
    return new __crt_locale_pointers{category};
}

void _free_locale(_locale_t locale) { delete locale; }

int rand_s(unsigned int* value) {
    if (value == nullptr) return EINVAL;
    return getrandom(value, sizeof *value, 0) == static_cast<ssize_t>(sizeof *value) ? 0 : EIO;
}

// ---- Code pages ----
//
// Narrow text is UTF-8 until the program makes the user's default locale its conversion
// locale; from then on it is in the user's ANSI code page, as on Windows. The machine names
// that code page (machine.ini [locale] ansiCodePage, 1252 by default); GetACP and the
// CP_ACP conversions below are the codec the program's own conversion facet uses.

namespace {

std::string iconvName(UINT codePage) {
    if (codePage == CP_ACP) codePage = GetACP();
    if (codePage == CP_OEMCP) codePage = GetOEMCP();
    switch (codePage) {
        case CP_UTF8: return "UTF-8";
        case 932: return "CP932";
        case 936: return "GBK";
        case 949: return "CP949";
        case 950: return "BIG5";
        case 20127: return "ASCII";
        case 28591: return "ISO-8859-1";
        default: return "CP" + std::to_string(codePage);
    }
}

// Converts with iconv; false when a character has no form in the target (or the input is
// not valid in the source) and strict is asked, else such characters become "?".
bool convert(const std::string& from, const std::string& to, const char* data, size_t size, std::string& out,
             bool strict, bool* usedDefault) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char buffer[1024];
    bool ok = true;
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            if (strict) {
                ok = false;
                break;
            }
            if (usedDefault != nullptr) *usedDefault = true;
            // Skip one unit of the input and put the default character.
            const size_t unit = from == "UTF-16LE" ? 2 : 1;
            if (to == "UTF-16LE") out.append("\xFD\xFF", 2); else out.push_back('?');
            in += std::min(unit, inLeft);
            inLeft -= std::min(unit, inLeft);
        }
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

int LCMapStringEx(LPCWSTR, DWORD flags, LPCWSTR source, int sourceSize, LPWSTR destination, int destinationSize,
                  void*, void*, LPARAM) {
    if (source == nullptr || sourceSize == 0 || sourceSize < -1 || destinationSize < 0 ||
        (destinationSize > 0 && destination == nullptr) || (flags & ~DWORD{LCMAP_LINGUISTIC_CASING}) != LCMAP_UPPERCASE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A size of -1 is a text ended by a null, which is mapped with it.
    const size_t size = sourceSize == -1 ? std::char_traits<char16_t>::length(source) + 1 : static_cast<size_t>(sourceSize);
    if (size > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (destinationSize == 0) return static_cast<int>(size);
    if (static_cast<size_t>(destinationSize) < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < size; ++i) destination[i] = wsi::foldCase(source[i]);
    return static_cast<int>(size);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int size, LPWSTR wide, int wideSize) {
    if (text == nullptr || wideSize < 0 || (wide == nullptr && wideSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = size < 0 ? std::strlen(text) + 1 : static_cast<size_t>(size);
    std::string bytes;
    if (!convert(iconvName(codePage), "UTF-16LE", text, length, bytes, (flags & MB_ERR_INVALID_CHARS) != 0, nullptr)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    const int units = static_cast<int>(bytes.size() / 2);
    if (wideSize == 0) return units;
    if (units > wideSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wide, bytes.data(), bytes.size());
    return units;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideSize, LPSTR text, int size,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    (void)flags;
    (void)defaultChar;
    if (wide == nullptr || size < 0 || (text == nullptr && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t units = wideSize < 0 ? wcslen(wide) + 1 : static_cast<size_t>(wideSize);
    std::string bytes;
    bool used = false;
    convert("UTF-16LE", iconvName(codePage), reinterpret_cast<const char*>(wide), units * 2, bytes, false, &used);
    if (usedDefaultChar != nullptr) *usedDefaultChar = used ? TRUE : FALSE;
    if (size == 0) return static_cast<int>(bytes.size());
    if (static_cast<int>(bytes.size()) > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(text, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

namespace wsi {

std::string toAnsi(std::u16string_view text) {
    std::string out;
    convert("UTF-16LE", iconvName(CP_ACP), reinterpret_cast<const char*>(text.data()), text.size() * 2, out, false, nullptr);
    return out;
}

std::u16string fromAnsi(std::string_view text) {
    std::string bytes;
    convert(iconvName(CP_ACP), "UTF-16LE", text.data(), text.size(), bytes, false, nullptr);
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

}  // namespace wsi
