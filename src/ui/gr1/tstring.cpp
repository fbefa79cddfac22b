/*
 * Holds, formats, converts and stores the UTF-16 text of the helpers. The formatting methods all
 * end in vformat, which measures the result first and then prints it into a stack or heap buffer.
 * For storage, archive and write turn the text into UTF-8 through to_narrow, while unarchive and
 * read bring it back through to_wide. The two converters report failure as an empty string, so
 * these callers see failed and empty text alike.
 */
#include "ui/gr1/tstring.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Utf8.h"
#include <corecrt_wstdio.h>

namespace Morv::gr1 {

namespace {

// Counts UTF-16 units in vformat but bytes in read. vformat needs one unit for the terminator,
// read needs none.
constexpr size_t kStackUnits = 2048;

}  // namespace

std::u16string to_wide(const std::string& text, const std::locale& context) {
    std::u16string out;
    out.reserve(text.size() + 1);
    // A failed conversion discards whatever was already decoded, so callers get the whole text or
    // none of it.
    if (!Morv::decodeIn(context, text.data(), text.size(), out)) return std::u16string();
    return out;
}

std::string to_narrow(const std::u16string& text, const std::locale& context) {
    std::string out;
    // UTF-8 takes at most three bytes per UTF-16 unit (a surrogate pair is two units and four
    // bytes), so such text fits without growing the buffer.
    out.reserve((text.size() + 1) * 3);
    if (!Morv::encodeIn(context, text.data(), text.size(), out)) return std::string();
    return out;
}

tstring_<char16_t>& tstring_<char16_t>::operator=(const tstring_& other) {
    if (this != &other) {
        m_text = other.m_text;
        m_formatLimit = other.m_formatLimit;
    }
    return *this;
}

tstring_<char16_t>& tstring_<char16_t>::operator=(tstring_&& other) noexcept {
    m_text = std::move(other.m_text);
    m_formatLimit = other.m_formatLimit;
    return *this;
}

tstring_<char16_t>::tstring_(HMODULE module) {
    WCHAR shortBuffer[260];
    const DWORD n = GetModuleFileNameW(module, shortBuffer, 260);
    // A result of 259 or 260 may be a path cut short, so only up to 258 units are taken from here.
    // A failed call returns 0 and gives an empty text.
    if (n < 259) {
        m_text.assign(shortBuffer, n);
        return;
    }
    // A path that fills the first buffer is read again with more room and cut at its end.
    std::vector<WCHAR> longBuffer(1024, 0);
    // The size passed is one less than the buffer, so the last zeroed unit ends the text even when
    // the path fills all the rest.
    GetModuleFileNameW(module, longBuffer.data(), 1023);
    m_text = longBuffer.data();
}

tstring_<char16_t>::~tstring_() = default;

tstring_<char16_t> tstring_<char16_t>::from_format(const char16_t* format, ...) {
    tstring_ result;
    va_list arguments;
    va_start(arguments, format);
    result.vformat(format, arguments);
    va_end(arguments);
    return result;
}

tstring_<char16_t>& tstring_<char16_t>::append(const char16_t* text) {
    if (text != nullptr) m_text += text;
    return *this;
}

tstring_<char16_t>& tstring_<char16_t>::format(const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vformat(format, arguments);
    va_end(arguments);
    return *this;
}

// The piece is formatted apart and added last, so arguments may point into this string's own text
// and a format error adds nothing. The limit bounds the piece, not the total: with limit 5, a text
// of 10 units grows to 15 at most.
tstring_<char16_t>& tstring_<char16_t>::appendFormat(const char16_t* format, ...) {
    tstring_ piece;
    piece.m_formatLimit = m_formatLimit;
    va_list arguments;
    va_start(arguments, format);
    piece.vformat(format, arguments);
    va_end(arguments);
    m_text += piece.m_text;
    return *this;
}

tstring_<char16_t>& tstring_<char16_t>::vformat(const char16_t* format, va_list arguments) {
    // The counting pass also finds a format error: the text then stays as it was, also when a
    // limit is set, so that no unwritten buffer content can become text.
    va_list counting;
    // Each pass over the arguments uses up a va_list, so both the counting and the printing work
    // on a copy.
    va_copy(counting, arguments);
    const int needed = _vscwprintf(format, counting);
    va_end(counting);
    if (needed < 0) return *this;
    // A negative limit means none. For a result of 10 units, limit 4 keeps 4 and limit 100 keeps
    // 10.
    const size_t limit = m_formatLimit >= 0 ? static_cast<size_t>(m_formatLimit) : static_cast<size_t>(needed);
    const size_t kept = std::min(limit, static_cast<size_t>(needed));
    char16_t stackBuffer[kStackUnits];
    std::unique_ptr<char16_t[]> heapBuffer;
    char16_t* buffer = stackBuffer;
    // The buffer is sized by the limit, not by the result. Limit 2047 plus the terminator just
    // fills the stack buffer; from 2048 on the heap is used, and a failed allocation leaves the
    // text empty.
    if (limit >= kStackUnits) {
        heapBuffer.reset(new (std::nothrow) char16_t[limit + 1]);
        if (!heapBuffer) {
            m_text.clear();
            return *this;
        }
        buffer = heapBuffer.get();
    }
    va_list formatting;
    va_copy(formatting, arguments);
    // When the result is longer than the limit this writes limit + 1 units and no terminator,
    // which is why the text is then assigned by length.
    _vsnwprintf(buffer, limit + 1, format, formatting);
    va_end(formatting);
    m_text.assign(buffer, kept);
    return *this;
}

char16_t* tstring_<char16_t>::get_buffer(size_t n, char16_t fill) {
    // Existing text is kept up to the new length and only added units get the fill. n = 5 gives 8
    // units and n = 8 gives 12. The length stays rounded up until the caller trims it.
    m_text.resize((n / 4 + 1) * 4, fill);
    return m_text.data();
}

tstring_<char16_t>& tstring_<char16_t>::replace(const std::u16string& find, const std::u16string& replacement,
                                                 bool all) {
    // An empty search text would be found at every position, so the loop below would not end.
    if (find.empty()) return *this;
    size_t position = 0;
    while ((position = m_text.find(find, position)) != std::u16string::npos) {
        m_text.replace(position, find.size(), replacement);
        // Continuing behind the inserted text keeps a replacement that contains the search text,
        // such as "*" by "\*", from being matched again.
        position += replacement.size();
        if (!all) break;
    }
    return *this;
}

Morv::Q7String tstring_<char16_t>::move_to_string() {
    Morv::Q7String result(std::move(m_text));
    // A moved-from string has an unspecified value; clearing makes it reliably empty.
    m_text.clear();
    return result;
}

tstring_<char16_t>& tstring_<char16_t>::assign_narrow(const std::string& text, const std::locale& context) {
    m_text = to_wide(text, context);
    return *this;
}

Morv::Q7Object* tstring_<char16_t>::clone() const {
    // Only the text is carried over; the clone starts with format limit -1, that is, without one.
    return new tstring_(std::u16string(m_text));
}

// The byte layout of Q7String's binary form, except that an empty text writes nothing at all.
// Unlike Q7String it is the same on every kind of archive: a tree archive gets the items too.
void tstring_<char16_t>::archive(Morv::Q7Archive& archive) const {
    if (m_text.empty()) return;
    const std::string bytes = to_narrow(m_text, *Morv::utf8Locale);
    // An encoding failure gives no bytes, which is stored as the empty text.
    if (bytes.empty()) return;
    Morv::Q7String::archiveUtf8Items(archive, bytes);
}

void tstring_<char16_t>::unarchive(Morv::Q7Archive& archive) {
    // Cleared up front, so that the old text does not survive when the callback is not run.
    m_text.clear();
    Morv::Q7String::unarchiveUtf8Items(archive, [this](const char* bytes, uint32_t n) {
        m_text = to_wide(std::string(bytes, n), *Morv::utf8Locale);
    });
}

void tstring_<char16_t>::write(Morv::Q7Stream& stream) const {
    const std::string bytes = to_narrow(m_text, *Morv::utf8Locale);
    // The count is in UTF-8 bytes, not units: a single "é" is stored with count 2. Unlike archive,
    // an empty text still writes its count, 0.
    stream.writeInt32(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) stream.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void tstring_<char16_t>::read(Morv::Q7Stream& stream) {
    const uint32_t count = static_cast<uint32_t>(stream.readInt32());
    m_text.clear();
    if (count == 0) return;
    // The count comes from the stream: it must be there before a buffer is made for it.
    if (count > stream.size() - std::min(stream.size(), stream.position()))
        throw Morv::Q7RangeException(u"MemoryStream", {0, static_cast<int32_t>(stream.size() - 1),
                                                       static_cast<int32_t>(stream.position() + count)});
    char stackBuffer[kStackUnits];
    std::vector<char> heapBuffer;
    char* buffer = stackBuffer;
    if (count > kStackUnits) {
        heapBuffer.resize(count);
        buffer = heapBuffer.data();
    }
    stream.readExactly(buffer, count);
    m_text = to_wide(std::string(buffer, count), *Morv::utf8Locale);
}

// Mixes in one unit after another with wrapping 32-bit arithmetic, so the order of units counts;
// empty text gives 0. The format limit is left out, as it is in operator==, so equal strings have
// equal hashes.
uint32_t tstring_<char16_t>::hash() const {
    uint32_t h = 0;
    for (char16_t c : m_text) {
        h = h + c + 0x9e3779b9u;
        h ^= h >> 16;
        h *= 0x21f0aaadu;
        h ^= h >> 15;
        h *= 0x735a2d97u;
        h ^= h >> 15;
    }
    return h;
}

Morv::Q7String tstring_<char16_t>::toString() const {
    return Morv::Q7String(m_text);
}

}  // namespace Morv::gr1
