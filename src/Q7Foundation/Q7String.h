// The text type of the system: a Q7Object holding UTF-16 code units.
#pragma once

#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <locale>
#include <mutex>
#include <string>
#include <string_view>

#include "Q7Foundation/Q7LazySingleton.h"
#include "Q7Foundation/Q7Object.h"

namespace Morv {

class Q7RecursiveMutex;

// The UTF-8 locale of the persistent forms, used without a lock; *utf8Locale is the locale.
extern constinit Q7LazySingleton<const std::locale> utf8Locale;

class Q7String : public Q7Object {
public:
    // "Not found" and "up to the end": -1 as an unsigned position.
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    Q7String() = default;
    Q7String(const Q7String& other);
    Q7String(Q7String&& other) noexcept;
    Q7String& operator=(const Q7String& other);
    Q7String& operator=(Q7String&& other) noexcept;
    Q7String(const char16_t* text);
    Q7String(const char16_t* text, uint32_t length);
    explicit Q7String(const std::u16string& text) : m_text(text) {}
    explicit Q7String(std::u16string&& text) : m_text(std::move(text)) {}
    // Narrow text is in the conversion locale (UTF-8 until the program sets another).
    Q7String(const char* text);
    explicit Q7String(const std::string& text);
    Q7String(const char* text, const std::locale& locale);
    ~Q7String() override;

    // Object operations.
    Q7Object* clone() const override;
    uint32_t hash() const override;
    Q7String toString() const override;
    // Stream form: u16 UTF-8 byte count, then the bytes. A text of more than 65,535 UTF-8
    // bytes is a Q7RangeException, with nothing written.
    void write(Q7Stream& stream) const override;
    // The same form, a longer text cut to fit and ending in the mark "[\u2026]" (never inside
    // a character): for a text that only informs, such as an exception's in a reply, never for
    // a stored record. Throws only what the stream throws.
    void writeShortened(Q7Stream& stream) const;
    // The least a text takes in a stream: its byte count.
    static constexpr uint32_t streamSize = 2;
    void read(Q7Stream& stream) override;
    // Archive form: key 1 the UTF-8 byte count (UINT16), key 2 the first 65,535 bytes, key 3
    // the rest; in a tree archive the text is the element's value.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    // The keyed items of the binary archive form, for texts that keep them on every kind of
    // archive. Reading hands the stored bytes to `take`, or nothing when the count or its bytes
    // are missing.
    static void archiveUtf8Items(Q7Archive& archive, std::string_view bytes);
    static void unarchiveUtf8Items(Q7Archive& archive, const std::function<void(const char*, uint32_t)>& take);

    // Conversion to narrow text.
    std::string toStdString() const;
    std::string encode(const std::locale& locale) const;
    void decode(const char* bytes, uint32_t count, const std::locale& locale);
    // Replaces the content with zero-terminated narrow text (UTF-8 unless told otherwise).
    void assignNarrow(const char* text, const std::locale& locale = *utf8Locale);

    // Number conversions. The whole text must spell a number of the target type (no blanks
    // skipped), else Q7BadCastException naming the operation. The 8-bit forms convert through
    // the 32-bit type of the same signedness and then raise Boost's numeric overflow error
    // (a std::bad_cast) for a value outside their range.
    int8_t toInt8() const;
    uint8_t toUint8() const;
    int16_t toInt16() const;
    uint16_t toUint16() const;
    int32_t toInt32() const;
    uint32_t toUint32() const;
    int64_t toInt64() const;
    uint64_t toUint64() const;
    float toFloat32() const;
    double toFloat64() const;

    // Hexadecimal text, two digits per byte: hexEncode replaces the content with upper-case
    // digits; hexDecode writes length / 2 bytes to output (a non-digit unit counts as 0; an odd
    // length throws Q7RangeException after the complete pairs).
    void hexEncode(const uint8_t* bytes, uint32_t count);
    void hexDecode(uint8_t* output) const;

    // Access, search and comparison; positions and lengths count code units.
    uint32_t length() const { return static_cast<uint32_t>(m_text.size()); }
    bool isEmpty() const { return m_text.empty(); }
    char16_t at(uint32_t index) const;
    Q7String substring(uint32_t start, uint32_t count = npos) const;
    uint32_t find(const Q7String& text, uint32_t start = 0) const;
    uint32_t findLast(const Q7String& text, uint32_t start = npos) const;
    uint32_t findFirstOf(const Q7String& set, uint32_t start = 0) const;
    uint32_t findLastOf(const Q7String& set, uint32_t start = npos) const;
    uint32_t findIgnoreCase(const Q7String& text) const;
    bool equalsIgnoreCase(const Q7String& text) const;
    uint32_t count(char16_t unit) const;

    bool operator==(const Q7String& other) const { return m_text == other.m_text; }
    bool operator!=(const Q7String& other) const { return m_text != other.m_text; }
    bool operator<(const Q7String& other) const { return m_text < other.m_text; }

    // Editing.
    Q7String& append(const Q7String& text);
    Q7String& append(const char16_t* text);
    Q7String& operator+=(const Q7String& text) { return append(text); }
    Q7String& operator+=(const char16_t* text) { return append(text); }
    Q7String operator+(const Q7String& text) const;
    Q7String operator+(const char16_t* text) const;
    Q7String& replace(const Q7String& from, const Q7String& to, bool all = false);
    void toLower(const std::locale& locale);
    void trimLeft();
    void trimRight();
    void clear() { m_text.clear(); }

    // Formatting with the printf directives and "%@" for any Q7Object.
    Q7String& format(const char16_t* format, ...);
    template <typename F, typename... Args>
        requires std::same_as<F, Q7String>
    Q7String& format(const F& formatText, Args... args) {
        return formatArgs(formatText.c_str(), args...);
    }
    Q7String& appendFormat(const char16_t* format, ...);
    Q7String& vformat(const char16_t* format, va_list args);

    // The units, terminated.
    const char16_t* c_str() const { return m_text.c_str(); }
    const std::u16string& str() const { return m_text; }
    std::u16string& str() { return m_text; }

private:
    Q7String& formatArgs(const char16_t* format, ...);

    std::u16string m_text;
};

Q7String operator+(const char16_t* left, const Q7String& right);

// A new string holding the formatted text.
Q7String withFormat(const char16_t* format, ...);

// The engine behind every formatting operation.
void _q7_wstring_vformat(Q7String& output, const char16_t* format, va_list args);

// The locale for narrow construction and toStdString, used under conversionLock. It converts
// as UTF-8 until a program sets another, usually the user's default locale at start-up.
const std::locale& conversionLocale();
void setConversionLocale(const std::locale& locale);
Q7RecursiveMutex& conversionLock();
// The name the conversion locale was chosen by; no caller chooses one, so it stays empty.
const std::string& conversionLocaleName();

}  // namespace Morv

template <>
struct std::hash<Morv::Q7String> {
    size_t operator()(const Morv::Q7String& s) const noexcept { return s.hash(); }
};
