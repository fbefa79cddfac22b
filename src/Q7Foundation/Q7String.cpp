/*
 * Holds the text as UTF-16 units in m_text and gives it construction, hashing, searching, editing
 * and a counted stream form. Narrow bytes enter through decode and leave through encode, each with
 * an explicit locale. The narrow constructors without a locale argument and toStdString use one
 * shared, replaceable conversion locale, so they hold conversionLock for the whole conversion. The
 * stream methods use the separate utf8Locale instead, so written texts do not depend on what
 * setConversionLocale was given.
 */
#include "Q7Foundation/Q7String.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Q7Foundation/Q7WipedMemory.h"

namespace Morv {

namespace {

const std::locale& utf8LocaleObject() {
    static const std::locale locale = makeUtf8Locale();
    return locale;
}

// Upper-cases one unit through the wide character classification of a locale.
char16_t upperUnit(const std::ctype<wchar_t>& ctype, char16_t unit) {
    // The facet maps one unit to one unit, so a mapping that lengthens the text, such as sharp s
    // to SS, is not made, and a surrogate pair is seen as two separate halves.
    return static_cast<char16_t>(ctype.toupper(static_cast<wchar_t>(unit)));
}

// The locale whose classification the case-insensitive operations use: the conversion
// locale, or C.UTF-8 where the user's locale is the plain "C" one, whose wide tables only
// know ASCII.
const std::ctype<wchar_t>& caseTable() {
    // Chosen once, at the first call; a conversion locale set afterwards does not change it.
    static const std::locale locale = [] {
        const std::locale& conv = conversionLocale();
        // A locale assembled from facets has the name "*" and so is used as it is.
        if (conv.name() != "C" && conv.name() != "POSIX") return conv;
        try {
            // The constructor throws where the system has no locale of this name; the conversion
            // locale then serves after all.
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return conv;
        }
    }();
    // The facet lives as long as a locale that holds it; the static copy above keeps the returned
    // reference valid.
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

[[noreturn]] void abortOnStdException() {
    std::abort();
}

}  // namespace

// Being constinit, this needs no run-time initialisation, so static initialisers in other source
// files can already use it; the locale itself is built at the first call of utf8LocaleObject.
constinit Q7LazySingleton<const std::locale> utf8Locale(&utf8LocaleObject);

namespace {

std::locale& conversionLocaleObject() {
    // A separate object from the one in utf8LocaleObject: this one may be assigned to, that one is
    // const.
    static std::locale locale = makeUtf8Locale();
    return locale;
}

}  // namespace

// The reference is to the live object that setConversionLocale overwrites, so hold conversionLock
// for as long as it is used.
const std::locale& conversionLocale() {
    return conversionLocaleObject();
}

void setConversionLocale(const std::locale& locale) {
    Q7ScopedLock guard(&conversionLock());
    conversionLocaleObject() = locale;
}

Q7RecursiveMutex& conversionLock() {
    static Q7RecursiveMutex lock;
    return lock;
}

const std::string& conversionLocaleName() {
    static const std::string name;
    return name;
}

Q7String::Q7String(const Q7String& other) : Q7Object(other), m_text(other.m_text) {}

// The Q7Object base is copied, since other is an lvalue here; the text alone is moved.
Q7String::Q7String(Q7String&& other) noexcept : Q7Object(other), m_text(std::move(other.m_text)) {}

Q7String& Q7String::operator=(const Q7String& other) {
    // The base's assignment is not called: just the text changes.
    if (this != &other) m_text = other.m_text;
    return *this;
}

Q7String& Q7String::operator=(Q7String&& other) noexcept {
    m_text = std::move(other.m_text);
    return *this;
}

// The text must be non-null and terminated. Running out of memory ends the process here, whereas
// the constructor with a length lets the exception out.
Q7String::Q7String(const char16_t* text) {
    try {
        m_text = text;
    } catch (const std::exception&) {
        abortOnStdException();
    }
}

Q7String::Q7String(const char16_t* text, uint32_t length) : m_text(text, length) {}

Q7String::Q7String(const char* text) {
    try {
        Q7ScopedLock guard(&conversionLock());
        decode(text, static_cast<uint32_t>(std::char_traits<char>::length(text)), conversionLocale());
    } catch (const std::exception&) {
        abortOnStdException();
    }
}

// Unlike the constructor from a C string, a failure here (memory exhaustion) reaches the
// caller; the lock is let go on every path.
Q7String::Q7String(const std::string& text) {
    Q7ScopedLock guard(&conversionLock());
    decode(text.data(), static_cast<uint32_t>(text.size()), conversionLocale());
}

// Takes no lock, as the locale is the caller's and not the shared one.
Q7String::Q7String(const char* text, const std::locale& locale) {
    decode(text, static_cast<uint32_t>(std::char_traits<char>::length(text)), locale);
}

Q7String::~Q7String() = default;

Q7Object* Q7String::clone() const {
    return new Q7String(*this);
}

uint32_t Q7String::hash() const {
    // 32-bit FNV-1a over the low byte, then the high byte, of each unit. Shifting rather than
    // reading memory makes the result independent of byte order. An empty text gives the start
    // value.
    uint32_t h = 0x811C9DC5u;
    for (char16_t unit : m_text) {
        h = (h ^ (unit & 0xFF)) * 16777619u;
        h = (h ^ (unit >> 8)) * 16777619u;
    }
    return h;
}

Q7String Q7String::toString() const {
    return *this;
}

std::string Q7String::toStdString() const {
    Q7ScopedLock guard(&conversionLock());
    return encode(conversionLocale());
}

std::string Q7String::encode(const std::locale& locale) const {
    std::string out;
    // Three bytes per unit is the most UTF-8 needs: a surrogate pair takes four bytes for its two
    // units.
    out.reserve(m_text.size() * 3);
    // A text that cannot be converted comes back empty, which the caller cannot tell from an empty
    // text.
    if (!encodeIn(locale, m_text.data(), m_text.size(), out)) return std::string();
    return out;
}

void Q7String::decode(const char* bytes, uint32_t count, const std::locale& locale) {
    // An invalid byte leaves the string empty; an incomplete sequence at the end is dropped
    // and what came before it kept.
    m_text.clear();
    if (!decodeIn(locale, bytes, count, m_text)) m_text.clear();
}

void Q7String::assignNarrow(const char* text, const std::locale& locale) {
    // Null counts as an empty text.
    decode(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0, locale);
}

char16_t Q7String::at(uint32_t index) const {
    // On an empty text every index fails, and length() - 1 wraps, so the range is reported as 0 to
    // -1.
    if (index >= length())
        throw Q7RangeException(u"Q7String::at()", {0, static_cast<int32_t>(length() - 1), static_cast<int32_t>(index)});
    return m_text[index];
}

Q7String Q7String::substring(uint32_t start, uint32_t count) const {
    const uint32_t len = length();
    // A start equal to the length fails too, even with count 0; hexDecode relies on this to report
    // an odd length.
    if (start >= len)
        throw Q7RangeException(u"Q7String::substring()", {0, static_cast<int32_t>(len - 1), static_cast<int32_t>(start)});
    if (count != npos) {
        // With length 5, start 1 and count 5 give end 6 and throw. Start 2 and count 0xFFFFFFFE
        // wrap to end 0 and pass; the std::min below then cuts the count to 3.
        const uint32_t end = start + count;  // modulo 2^32, as the bound check expects
        if (end > len)
            throw Q7RangeException(u"Q7String::substring()", {0, static_cast<int32_t>(len - 1), static_cast<int32_t>(end)});
    }
    return Q7String(m_text.substr(start, std::min(count, len - start)));
}

uint32_t Q7String::find(const Q7String& text, uint32_t start) const {
    const size_t pos = m_text.find(text.m_text, start);
    return pos == std::u16string::npos ? npos : static_cast<uint32_t>(pos);
}

uint32_t Q7String::findLast(const Q7String& text, uint32_t start) const {
    // The 32-bit npos must be widened to the string's own. The start is the last place a match may
    // begin: "ab" in "abab" from 1 is found at 0.
    const size_t from = start == npos ? std::u16string::npos : start;
    const size_t pos = m_text.rfind(text.m_text, from);
    return pos == std::u16string::npos ? npos : static_cast<uint32_t>(pos);
}

uint32_t Q7String::findFirstOf(const Q7String& set, uint32_t start) const {
    if (set.m_text.empty() || start >= length()) return npos;
    const size_t pos = m_text.find_first_of(set.m_text, start);
    return pos == std::u16string::npos ? npos : static_cast<uint32_t>(pos);
}

uint32_t Q7String::findLastOf(const Q7String& set, uint32_t start) const {
    // Without the check for an empty text, length() - 1 below would wrap.
    if (set.m_text.empty() || m_text.empty()) return npos;
    const size_t pos = m_text.find_last_of(set.m_text, std::min<size_t>(start, length() - 1));
    return pos == std::u16string::npos ? npos : static_cast<uint32_t>(pos);
}

uint32_t Q7String::findIgnoreCase(const Q7String& text) const {
    const std::ctype<wchar_t>& ctype = caseTable();
    const auto equal = [&ctype](char16_t a, char16_t b) { return upperUnit(ctype, a) == upperUnit(ctype, b); };
    const auto it = std::search(m_text.begin(), m_text.end(), text.m_text.begin(), text.m_text.end(), equal);
    // An empty search text is found at 0, even in an empty text, where begin and end are the same.
    return it == m_text.end() && !text.m_text.empty() ? npos : static_cast<uint32_t>(it - m_text.begin());
}

bool Q7String::equalsIgnoreCase(const Q7String& text) const {
    // Upper-casing keeps the number of units, so texts of different lengths cannot match.
    if (length() != text.length()) return false;
    const std::ctype<wchar_t>& ctype = caseTable();
    for (size_t i = 0; i < m_text.size(); ++i)
        if (upperUnit(ctype, m_text[i]) != upperUnit(ctype, text.m_text[i])) return false;
    return true;
}

uint32_t Q7String::count(char16_t unit) const {
    return static_cast<uint32_t>(std::count(m_text.begin(), m_text.end(), unit));
}

Q7String& Q7String::append(const Q7String& text) {
    m_text += text.m_text;
    return *this;
}

Q7String& Q7String::append(const char16_t* text) {
    m_text += text;
    return *this;
}

Q7String Q7String::operator+(const Q7String& text) const {
    Q7String result(*this);
    result.m_text += text.m_text;
    return result;
}

Q7String Q7String::operator+(const char16_t* text) const {
    Q7String result(*this);
    result.m_text += text;
    return result;
}

Q7String operator+(const char16_t* left, const Q7String& right) {
    return Q7String(left) + right;
}

Q7String& Q7String::replace(const Q7String& from, const Q7String& to, bool all) {
    // An empty search text would be found everywhere; nothing is replaced then.
    if (from.m_text.empty()) return *this;
    size_t pos = 0;
    while ((pos = m_text.find(from.m_text, pos)) != std::u16string::npos) {
        m_text.replace(pos, from.m_text.size(), to.m_text);
        // Going past the inserted text keeps it from being searched again: replacing all "a" by
        // "aa" in "aba" gives "aabaa" and ends.
        pos += to.m_text.size();
        if (!all) break;
    }
    return *this;
}

void Q7String::toLower(const std::locale& locale) {
    const std::ctype<wchar_t>& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    for (char16_t& unit : m_text) unit = static_cast<char16_t>(ctype.tolower(static_cast<wchar_t>(unit)));
}

void Q7String::trimLeft() {
    // A copy of the program's global locale, not the conversion locale; it decides what counts as
    // a blank and must outlive the facet reference.
    const std::locale global;
    const std::ctype<wchar_t>& ctype = std::use_facet<std::ctype<wchar_t>>(global);
    size_t i = 0;
    while (i < m_text.size() && ctype.is(std::ctype_base::space, static_cast<wchar_t>(m_text[i]))) ++i;
    m_text.erase(0, i);
}

void Q7String::trimRight() {
    const std::locale global;
    const std::ctype<wchar_t>& ctype = std::use_facet<std::ctype<wchar_t>>(global);
    size_t n = m_text.size();
    while (n > 0 && ctype.is(std::ctype_base::space, static_cast<wchar_t>(m_text[n - 1]))) --n;
    m_text.erase(n);
}

}  // namespace Morv

namespace Morv {

namespace {

constexpr size_t streamTextLimit = 0xFFFF;
// "[\u2026]" in UTF-8.
constexpr char cutMark[] = "[\xE2\x80\xA6]";

// Where bytes may be cut to keep at most limit of them: before the first byte of a character,
// and not between the halves of a surrogate pair (each half is a sequence ED A0..BF xx).
size_t cutPoint(const std::string& bytes, size_t limit) {
    // Plain char may be signed, and the comparisons with 0x80 and above need unsigned values.
    const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    size_t cut = limit;
    while (cut > 0 && (at(cut) & 0xC0) == 0x80) --cut;
    // For 61 ED A0 BD ED B8 80 and limit 5, the loop steps back to 4, the start of the low half;
    // the high half lies at 1, so the cut becomes 1 and the pair goes whole.
    if (cut >= 3 && cut + 1 < bytes.size() && at(cut) == 0xED && (at(cut + 1) & 0xF0) == 0xB0 && at(cut - 3) == 0xED &&
        (at(cut - 2) & 0xF0) == 0xA0)
        cut -= 3;
    return cut;
}

// A text's UTF-8 copy, which may be a password's: wiped when it goes.
struct WipedBytes {
    std::string bytes;
    // The capacity, not the size, is wiped, because shortening leaves the cut bytes behind the new
    // end.
    ~WipedBytes() { wipeMemory(bytes.data(), bytes.capacity()); }
};

// The count and the bytes; the caller has made sure they fit.
void writeCounted(Q7Stream& stream, const char* bytes, size_t count) {
    // Counts above 32767 travel as negative numbers with the same bits: 40000 is written as
    // -25536, and read casts it back.
    stream.writeInt16(static_cast<int16_t>(static_cast<uint16_t>(count)));
    if (count != 0) stream.writeBytes(bytes, static_cast<uint32_t>(count));
}

}  // namespace

void Q7String::write(Q7Stream& stream) const {
    WipedBytes utf8{encode(*utf8Locale)};
    const std::string& bytes = utf8.bytes;
    // The count is 16 bits: a longer text cannot be written whole, and a cut one would read
    // back as another text. Nothing is written then.
    if (bytes.size() > streamTextLimit)
        throw Q7RangeException(u"Q7String::write", {0, 0xFFFF, static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX))});
    writeCounted(stream, bytes.data(), bytes.size());
}

void Q7String::writeShortened(Q7Stream& stream) const {
    WipedBytes utf8{encode(*utf8Locale)};
    std::string& bytes = utf8.bytes;
    if (bytes.size() > streamTextLimit) {
        // The mark is 5 bytes without its terminator, so at most 65530 bytes of text stay and the
        // total fits the count. The append stays within the existing capacity, so no unwiped
        // buffer is left by a reallocation.
        bytes.resize(cutPoint(bytes, streamTextLimit - (sizeof cutMark - 1)));
        bytes.append(cutMark);
    }
    writeCounted(stream, bytes.data(), bytes.size());
}

void Q7String::read(Q7Stream& stream) {
    // Cleared first, so an exception from the stream leaves an empty text and not the old one.
    m_text.clear();
    const uint16_t count = static_cast<uint16_t>(stream.readInt16());
    if (count == 0) return;
    char stackBuffer[2048];
    std::vector<char> heapBuffer;
    char* buffer = stackBuffer;
    // Up to 2048 bytes fit the stack buffer; a longer text gets a heap buffer of its exact size.
    if (count > sizeof stackBuffer) {
        heapBuffer.resize(count);
        buffer = heapBuffer.data();
    }
    stream.readExactly(buffer, count);
    decode(buffer, count, *utf8Locale);
}

}  // namespace Morv
