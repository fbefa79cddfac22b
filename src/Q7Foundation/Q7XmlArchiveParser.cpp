#include "Q7Foundation/Q7XmlArchiveParser.h"

#include <boost/property_tree/detail/rapidxml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Q7Foundation/Q7ArchiveTypes.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Q7Foundation/Q7XmlArchiveKeywords.h"

namespace Morv {

namespace {

namespace rapidxml = boost::property_tree::detail::rapidxml;
using Tables = rapidxml::internal::lookup_tables<0>;

const char16_t* const parseWhere = u"Q7XmlArchiveParser::parse";
const char16_t* const saveWhere = u"Q7XmlArchiveParser::save";
// Where the value conversion of an unknown failure is reported from.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
const char* const sourceFile = "Q7Foundation\\Q7XmlArchiveParser.cpp";

bool isSpace(char c) {
    return Tables::lookup_whitespace[static_cast<unsigned char>(c)];
}
bool isNameChar(char c) {
    return Tables::lookup_node_name[static_cast<unsigned char>(c)];
}
bool isAttributeNameChar(char c) {
    return Tables::lookup_attribute_name[static_cast<unsigned char>(c)];
}


// Equality of the short texts of markup (tag and attribute names, type names) without a call
// into the library, which costs more than the few bytes' comparison.
bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Compares byte by byte, so that the text's terminating zero ends the comparison before it
// reads past the buffer.
bool startsWith(const char* p, std::string_view prefix) {
    for (const char c : prefix)
        if (*p++ != c) return false;
    return true;
}

// As Q7String::decode with utf8Locale, whose codec this is, without looking the codec up for
// every name and value: an invalid byte gives an empty text.
Q7String decodeUtf8(const char* bytes, size_t count) {
    const char* const end = bytes + count;
    if (std::all_of(bytes, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return Q7String(std::u16string(bytes, end));
    std::u16string units;
    // A text never has more units than bytes: one allocation at most.
    units.reserve(count);
    if (!utf8DecodeUnits(bytes, count, units)) units.clear();
    return Q7String(std::move(units));
}

char16_t asciiLower(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// Q7String::equalsIgnoreCase, answered without the locale where plain ASCII decides: equal
// texts are equal in every locale, and two ASCII units that differ other than in case never
// upper-case to the same unit.
bool sameIgnoringCase(const Q7String& a, const Q7String& b) {
    if (a == b) return true;
    if (a.length() != b.length()) return false;
    for (uint32_t i = 0; i < a.length(); ++i) {
        const char16_t x = a.str()[i];
        const char16_t y = b.str()[i];
        if (x < 0x80 && y < 0x80 && asciiLower(x) != asciiLower(y)) return false;
    }
    return a.equalsIgnoreCase(b);
}

void appendUtf8(std::string& out, const Q7String& text) {
    utf8EncodeUnits(text.c_str(), text.length(), out);
}

void appendNumber(std::string& out, auto value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// "%f": fixed notation with six decimals, as the run time's printf makes it; the standard
// conversion gives the same digits for every finite value.
void appendFixed(std::string& out, double value) {
    char digits[400];
    if (std::isfinite(value)) {
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
        if (result.ec == std::errc()) {
            out.append(digits, result.ptr);
            return;
        }
    }
    const int n = std::snprintf(digits, sizeof digits, "%f", value);
    if (n > 0) out.append(digits, std::min<size_t>(static_cast<size_t>(n), sizeof digits - 1));
}

// Markup characters become entities. A zero unit becomes a character reference too: as a raw
// byte it would end the text for the reader. White space at either end of the text is written
// as character references as well: the reader trims white space that stands as itself around a
// text (the indentation between elements), so a text's own leading or trailing blanks would
// otherwise be lost. Inner white space is written as it is.
void appendEscaped(std::string& out, const Q7String& text) {
    const std::u16string& units = text.str();
    const auto isEdgeSpace = [](char16_t unit) { return unit < 0x80 && isSpace(static_cast<char>(unit)); };
    size_t first = 0;
    size_t last = units.size();
    while (first < last && isEdgeSpace(units[first])) ++first;
    while (last > first && isEdgeSpace(units[last - 1])) --last;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (i < first || i >= last) {
            out += "&#";
            appendNumber(out, static_cast<int32_t>(unit));
            out += ';';
            continue;
        }
        switch (unit) {
        case u'&': out += "&amp;"; break;
        case u'>': out += "&gt;"; break;
        case u'<': out += "&lt;"; break;
        case u'\0': out += "&#0;"; break;
        default:
            if (unit < 0x80) out += static_cast<char>(unit);
            else utf8EncodeUnits(&unit, 1, out);
        }
    }
}

void appendIndent(std::string& out, uint32_t depth) {
    out += '\n';
    out.append(depth, '\t');
}

// The reader takes a tag name up to white space, "/", ">", "?" or a zero byte, and a tag that
// starts with "!" or "?" as no element at all; a name that does either (or is empty) would
// give text that cannot be read back.
void checkWritableName(const Q7String& name) {
    std::string bytes;
    appendUtf8(bytes, name);
    if (bytes.empty() || bytes.front() == '!') throw Q7Exception(saveWhere);
    for (const char c : bytes)
        if (!isNameChar(c)) throw Q7Exception(saveWhere);
}

// The same check on a tag name already written, from start up to the first byte that ends it.
void checkWrittenName(const std::string& out, size_t start) {
    if (start >= out.size() || !isNameChar(out[start]) || out[start] == '!') throw Q7Exception(saveWhere);
}

void write(Q7Stream& stream, const std::string& bytes) {
    if (!bytes.empty()) stream.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

struct TypeWord {
    Q7String word;
    std::string_view bytes;
    uint8_t type;
    bool isArray;
    bool isString;
};

// The type names in the order they are tried: a group, an array, a string, then the archive's
// other types.
const std::vector<TypeWord>& typeWords() {
    static const std::vector<TypeWord> words = [] {
        std::vector<TypeWord> list;
        const auto add = [&list](std::string_view bytes, uint8_t type, bool isArray, bool isString) {
            list.push_back({Q7String(std::u16string(bytes.begin(), bytes.end())), bytes, type, isArray, isString});
        };
        add(archive_types::typeRows[Q7Archive::Type::PATH].word, Q7Archive::Type::PATH, false, false);
        add("array", Q7Archive::Type::PATH, true, false);
        add("string", Q7Archive::Type::PATH, false, true);
        for (const archive_types::TypeRow& row : archive_types::typeRows)
            if (row.code != Q7Archive::Type::PATH) add(row.word, row.code, false, false);
        return list;
    }();
    return words;
}

// The first type name the text matches, ignoring case; null for none.
const TypeWord* typeWordOf(const Q7String& text) {
    for (const TypeWord& word : typeWords())
        if (sameIgnoringCase(text, word.word)) return &word;
    return nullptr;
}

// Where the writer's spelling of each type name is looked for first: the place of the first
// word with the slot's hash.
struct TypeWordSlots {
    static constexpr size_t count = 64;
    static constexpr uint8_t none = 0xFF;

    static size_t slotOf(std::string_view bytes) {
        if (bytes.empty()) return 0;
        return (bytes.size() * 7 + static_cast<unsigned char>(bytes.front()) +
                static_cast<unsigned char>(bytes.back()) * 3) % count;
    }

    TypeWordSlots() {
        std::fill(std::begin(places), std::end(places), none);
        const std::vector<TypeWord>& words = typeWords();
        for (size_t i = 0; i < words.size(); ++i) {
            uint8_t& place = places[slotOf(words[i].bytes)];
            if (place == none) place = static_cast<uint8_t>(i);
        }
    }

    uint8_t places[count];
};

// The same for the text's bytes; the writer's own spelling is found without decoding.
const TypeWord* typeWordOf(std::string_view bytes) {
    static const TypeWordSlots slots;
    const std::vector<TypeWord>& words = typeWords();
    const uint8_t place = slots.places[TypeWordSlots::slotOf(bytes)];
    if (place != TypeWordSlots::none && sameBytes(bytes, words[place].bytes)) return &words[place];
    for (const TypeWord& word : words)
        if (sameBytes(bytes, word.bytes)) return &word;
    return typeWordOf(decodeUtf8(bytes.data(), bytes.size()));
}

// Lowers an attribute name as the conversion locale does. Names in lower-case ASCII, which is
// what the writer makes, are already lowered in every locale and skip the lock.
void lowerName(Q7String& name) {
    bool plain = true;
    for (const char16_t unit : name.str()) plain = plain && unit < 0x80 && asciiLower(unit) == unit;
    if (plain) return;
    Q7ScopedLock lock(&conversionLock());
    name.toLower(conversionLocale());
}

}  // namespace

Q7XmlArchiveParser::Q7XmlArchiveParser() = default;

Q7XmlArchiveParser::~Q7XmlArchiveParser() = default;

bool Q7XmlArchiveParser::fail(const char16_t* result) {
    m_lastResult = Q7String(result);
    return false;
}

// ---------------------------------------------------------------------------------------
// Reading

namespace {

// The reader's syntax errors carry its message, which the caller turns into the exception.
[[noreturn]] void syntaxError(const char* what) {
    throw std::runtime_error(what);
}

// Decimal digits with an optional minus, the form the writer makes; whatever else a number
// may look like goes through the string's own conversion.
template <typename T>
bool plainInteger(std::string_view text, T& value) {
    using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    size_t i = 0;
    bool negative = false;
    if (std::is_signed_v<T> && !text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    const size_t digits = text.size() - i;
    if (digits == 0 || digits > 18) return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    }
    const Wide wide = negative ? static_cast<Wide>(-static_cast<int64_t>(magnitude)) : static_cast<Wide>(magnitude);
    if (wide < static_cast<Wide>(std::numeric_limits<T>::min()) || wide > static_cast<Wide>(std::numeric_limits<T>::max()))
        return false;
    value = static_cast<T>(wide);
    return true;
}

// Fixed notation as the writer makes it ("-12.500000"); both conversions round correctly.
template <typename T>
bool plainFloat(std::string_view text, T& value) {
    if (text.empty() || text.size() > 64) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point && digits != 0 && i + 1 < text.size()) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

template <typename T>
T integerOf(std::string_view bytes, T (Q7String::*convert)() const) {
    T value;
    if (plainInteger(bytes, value)) return value;
    return (decodeUtf8(bytes.data(), bytes.size()).*convert)();
}

// The text of a scalar element as its value: the writer's own digits directly, any other
// spelling through the string conversion of the type.
template <typename S>
typename S::type scalarOf(std::string_view bytes) {
    using T = typename S::type;
    using Parsed = std::conditional_t<std::is_same_v<T, bool>, int32_t, T>;
    Parsed value;
    bool plain;
    if constexpr (std::is_floating_point_v<T>) plain = plainFloat(bytes, value);
    else plain = plainInteger(bytes, value);
    if (!plain) return S::fromText(decodeUtf8(bytes.data(), bytes.size()));
    if constexpr (std::is_same_v<T, bool>) return value != 0;
    else return value;
}

bool isScalarOrBinary(uint8_t type) {
    return type != Q7Archive::Type::PATH && type <= Q7Archive::Type::BINARY;
}

}  // namespace

// One pass over the text, in place: entities are expanded where they stand. It takes the text
// apart as a DOM reader in its usual setting does (white space around text trimmed, comments,
// declarations, processing instructions and document types skipped, only the first value of
// an element kept) and builds each element as its end tag is met, so no node tree of the text
// is held beside the elements. Syntax errors win over what the archive cannot take: after the
// first such failure nothing more is built, but the text is still checked to its end.
class Q7XmlArchiveParser::Reader {
public:
    Reader(Q7XmlArchiveParser& parser, Q7TreedArchiveElement& root) : m_parser(parser), m_root(root) {}

    bool read(char* text) {
        m_p = text;
        if (!m_parser.m_delegate) m_noDelegate = true;
        for (;;) {
            skipSpace();
            if (*m_p == 0) break;
            if (*m_p != '<') syntaxError("expected <");
            ++m_p;
            node();
            while (!m_open.empty()) contents();
        }
        if (m_noDelegate && m_sawElement) {
            m_parser.m_lastResult = Q7String(u"ParserResult::NO_PARSER_DELEGATE_ASSIGNED");
            q7AssertionHandler(Q7String(u"false"), Q7String(u"No delegate assigned"),
                               Q7String(u"Morv::Q7XmlArchiveParser::parseLoop"), Q7String(u"Q7XmlArchiveParser"), 410);
            return false;
        }
        if (m_deferred) std::rethrow_exception(m_deferred);
        return !m_failed;
    }

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };
    struct Open {
        // Null for an element that is only checked, not built.
        Q7TreedArchiveElement* element = nullptr;
        std::unique_ptr<Q7TreedArchiveElement> owned;
        // Child nodes of every kind: an array's count.
        uint32_t nodes = 0;
        // Element children after a text or CDATA child are checked but not built.
        bool childrenSkipped = false;
        bool hasValue = false;
        std::string_view value;
    };

    // The first byte from p on that keep refuses. The scans run on a local position: the
    // member would be stored again after every byte read, which may alias it.
    template <typename Keep>
    static char* past(char* p, Keep keep) {
        while (keep(*p)) ++p;
        return p;
    }

    void skipSpace() {
        m_p = past(m_p, isSpace);
    }

    // Moves behind the first occurrence of end.
    void skipPastOrFail(std::string_view end) {
        while (!startsWith(m_p, end)) {
            if (*m_p == 0) syntaxError("unexpected end of data");
            ++m_p;
        }
        m_p += end.size();
    }

    // Expands entity references in place up to the first byte that stops; returns the end
    // of the expanded text.
    template <typename Stop>
    char* expand(Stop stops) {
        char* src = m_p;
        while (!stops(*src) && *src != '&') ++src;
        char* dest = src;
        while (!stops(*src)) {
            if (src[0] == '&') {
                if (startsWith(src + 1, "amp;")) {
                    *dest++ = '&';
                    src += 5;
                    continue;
                }
                if (startsWith(src + 1, "apos;")) {
                    *dest++ = '\'';
                    src += 6;
                    continue;
                }
                if (startsWith(src + 1, "quot;")) {
                    *dest++ = '"';
                    src += 6;
                    continue;
                }
                if (startsWith(src + 1, "gt;")) {
                    *dest++ = '>';
                    src += 4;
                    continue;
                }
                if (startsWith(src + 1, "lt;")) {
                    *dest++ = '<';
                    src += 4;
                    continue;
                }
                if (src[1] == '#') {
                    const bool hex = src[2] == 'x';
                    src += hex ? 3 : 2;
                    unsigned long code = 0;
                    for (;;) {
                        const unsigned char digit = Tables::lookup_digits[static_cast<unsigned char>(*src)];
                        if (digit == 0xFF) break;
                        code = code * (hex ? 16 : 10) + digit;
                        ++src;
                    }
                    putCode(dest, code);
                    if (*src != ';') syntaxError("expected ;");
                    ++src;
                    continue;
                }
            }
            *dest++ = *src++;
        }
        m_p = src;
        return dest;
    }

    static void putCode(char*& dest, unsigned long code) {
        if (code < 0x80) {
            *dest++ = static_cast<char>(code);
        } else if (code < 0x800) {
            *dest++ = static_cast<char>(0xC0 | (code >> 6));
            *dest++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *dest++ = static_cast<char>(0xE0 | (code >> 12));
            *dest++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *dest++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x110000) {
            *dest++ = static_cast<char>(0xF0 | (code >> 18));
            *dest++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *dest++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *dest++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            syntaxError("invalid numeric character entity");
        }
    }

    // What follows a "<": a markup node or an element.
    void node() {
        if (*m_p == '?') {
            // Declaration or processing instruction, skipped alike.
            ++m_p;
            skipPastOrFail("?>");
            return;
        }
        if (*m_p == '!') {
            if (startsWith(m_p + 1, "--")) {
                m_p += 3;
                skipPastOrFail("-->");
                return;
            }
            if (startsWith(m_p + 1, "[CDATA[")) {
                m_p += 8;
                skipPastOrFail("]]>");
                if (!m_open.empty()) textChild(std::string_view());
                return;
            }
            if (startsWith(m_p + 1, "DOCTYPE") && isSpace(m_p[8])) {
                m_p += 9;
                doctype();
                return;
            }
            ++m_p;
            skipPastOrFail(">");
            return;
        }
        element();
    }

    void doctype() {
        while (*m_p != '>') {
            if (*m_p == 0) syntaxError("unexpected end of data");
            if (*m_p++ != '[') continue;
            for (int depth = 1; depth > 0; ++m_p) {
                if (*m_p == 0) syntaxError("unexpected end of data");
                if (*m_p == '[') ++depth;
                if (*m_p == ']') --depth;
            }
        }
        ++m_p;
    }

    // A text or CDATA child of the innermost open element; only the first non-empty text
    // becomes the element's value.
    void textChild(std::string_view text, bool isText = false) {
        Open& open = m_open.back();
        ++open.nodes;
        open.childrenSkipped = true;
        if (isText && (!open.hasValue || open.value.empty() || open.value[0] == 0)) {
            open.value = text;
            open.hasValue = true;
        }
    }

    // The element's start tag, behind its "<".
    void element() {
        const char* name = m_p;
        m_p = past(m_p, isNameChar);
        if (m_p == name) syntaxError("expected element name");
        const std::string_view tagName(name, static_cast<size_t>(m_p - name));
        skipSpace();
        m_plain.reset();
        m_attributes.clear();
        while (isAttributeNameChar(*m_p)) {
            const char* attributeName = m_p;
            m_p = past(m_p + 1, isAttributeNameChar);
            const std::string_view nameText(attributeName, static_cast<size_t>(m_p - attributeName));
            skipSpace();
            if (*m_p != '=') syntaxError("expected =");
            ++m_p;
            skipSpace();
            const char quote = *m_p;
            if (quote != '\'' && quote != '"') syntaxError("expected ' or \"");
            char* value = ++m_p;
            const char* end = expand([quote](char c) { return c == quote || c == 0; });
            if (*m_p != quote) syntaxError("expected ' or \"");
            ++m_p;
            takeAttribute(nameText, std::string_view(value, static_cast<size_t>(end - value)));
            skipSpace();
        }
        bool empty = false;
        if (*m_p == '/') {
            ++m_p;
            if (*m_p != '>') syntaxError("expected >");
            empty = true;
        } else if (*m_p != '>') {
            syntaxError("expected >");
        }
        ++m_p;

        const uint32_t level = static_cast<uint32_t>(m_open.size()) + 1;
        // Deeper text is refused as soon as it shows, whatever follows.
        if (!empty && level > maxNesting) throw Q7Exception(parseWhere);
        Open open;
        if (m_open.empty()) {
            m_sawElement = true;
            if (!m_documentSeen && !m_failed && !m_noDelegate) open.element = &m_root;
            m_documentSeen = true;
        } else {
            Open& parent = m_open.back();
            ++parent.nodes;
            if (parent.element && !parent.childrenSkipped && !m_failed) {
                if (level > maxNesting) {
                    defer(std::make_exception_ptr(Q7Exception(parseWhere)));
                } else if (parent.element != &m_root && isScalarOrBinary(parent.element->type())) {
                    // The writer keeps either a value or children: a value's children would
                    // not read back.
                    refuse(u"ParserResult::PARSE_FAIL_INVALID_TAG");
                } else {
                    open.owned = m_blocks.make();
                    open.element = open.owned.get();
                }
            }
        }
        if (open.element && !begin(*open.element, open.element == &m_root, tagName)) open.element = nullptr;
        m_open.push_back(std::move(open));
        if (empty) close();
    }

    // The text between tags until the innermost open element closes or a child starts.
    void contents() {
        skipSpace();
        for (;;) {
            if (*m_p == '<') {
                if (m_p[1] == '/') {
                    m_p = past(m_p + 2, isNameChar);
                    skipSpace();
                    if (*m_p != '>') syntaxError("expected >");
                    ++m_p;
                    close();
                    return;
                }
                ++m_p;
                node();
                return;
            }
            if (*m_p == 0) syntaxError("unexpected end of data");
            char* value = m_p;
            // Only white space that stands as itself is trimmed from the end; white space given
            // as a character reference (the writer's form of a text's own blanks at its ends)
            // is kept. Trailing raw blanks are copied unchanged, so they end the expanded text.
            // A text without entities, the usual case, needs no expanding.
            char* rawEnd = past(value, [](char c) { return c != '<' && c != '&' && c != 0; });
            const bool expanded = *rawEnd == '&';
            if (expanded) rawEnd = past(rawEnd, [](char c) { return c != '<' && c != 0; });
            const char* trailing = rawEnd;
            while (trailing > value && isSpace(trailing[-1])) --trailing;
            const char* end = trailing;
            if (expanded) end = expand([](char c) { return c == '<' || c == 0; }) - (rawEnd - trailing);
            else m_p = rawEnd;
            textChild(std::string_view(value, static_cast<size_t>(end - value)), true);
        }
    }

    void close() {
        Open open = std::move(m_open.back());
        m_open.pop_back();
        if (!open.element || m_failed) return;
        Q7TreedArchiveElement& element = *open.element;
        if (element.isArray()) element.setCount(open.nodes);
        if (!convertValue(element, open.hasValue ? open.value : std::string_view())) return;
        if (open.owned) m_parser.m_delegate->elementParsed(*m_open.back().element, std::move(open.owned));
    }

    void refuse(const char16_t* result) {
        if (!m_failed) m_parser.m_lastResult = Q7String(result);
        m_failed = true;
    }

    void defer(std::exception_ptr failure) {
        if (!m_failed) m_deferred = std::move(failure);
        m_failed = true;
    }

    // The attribute names the archive knows, in the order of their names.
    enum Known { DataSize, Encoding, Key, Type, Version, knownCount };

    // What a start tag's attributes come to: a later attribute of a name replaces an earlier
    // one, and the attributes take effect in the order of their names, an unknown one ending
    // the element (unless it is named "xml"). Only the last value of each known name and the
    // first unknown name in that order decide it, so they are gathered as the attributes are
    // read, in time and room that do not grow with their number.
    template <typename Text>
    struct TagAttributes {
        std::optional<std::string_view> values[knownCount];
        std::optional<Text> firstUnknown;

        // Field by field: a whole new value costs a block clear per start tag.
        void reset() {
            for (auto& value : values) value.reset();
            firstUnknown.reset();
        }

        void add(int known, Text&& name, std::string_view value) {
            if (known >= 0) values[known] = value;
            else if (!firstUnknown || name < *firstUnknown) firstUnknown = std::move(name);
        }
    };

    static constexpr std::string_view plainNames[knownCount] = {"datasize", "encoding", "key", "type", "version"};

    template <typename Text, size_t count>
    static int knownIndex(const Text (&names)[count], const Text& name) {
        const auto same = [&name](const Text& known) {
            if constexpr (std::is_same_v<Text, std::string_view>) return sameBytes(known, name);
            else return known == name;
        };
        const auto known = std::find_if(std::begin(names), std::end(names), same);
        return known != std::end(names) ? static_cast<int>(known - std::begin(names)) : -1;
    }

    // Names in lower-case ASCII, which is what the writer makes, are already what lowering in
    // any locale gives and are gathered at once; from the first name in another form on, the
    // rest wait for the lowering.
    // A known name is in that form already.
    void takeAttribute(std::string_view name, std::string_view value) {
        if (m_attributes.empty()) {
            const int known = knownIndex(plainNames, name);
            const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z'); };
            if (known >= 0 || std::all_of(name.begin(), name.end(), plain)) {
                m_plain.add(known, std::string_view(name), value);
                return;
            }
        }
        m_attributes.push_back({name, value});
    }

    // The element's name and attributes; false (with the archive's failure recorded) when
    // the archive cannot take them.
    bool begin(Q7TreedArchiveElement& element, bool isRoot, std::string_view tagName) {
        element.setName(nameOf(tagName));
        try {
            return m_attributes.empty() ? beginPlain(element, isRoot) : beginGeneral(element, isRoot);
        } catch (...) {
            defer(std::current_exception());
            return false;
        }
    }

    // Applies the data size and the key in the order of the names, up to the first unknown.
    template <typename Text, typename Convert>
    bool applyAttributes(Q7TreedArchiveElement& element, const TagAttributes<Text>& attributes,
                         const Text (&names)[knownCount], Convert convert) {
        const bool anyName = element.name() == xmlKeywordXml;
        for (int known = 0; known < knownCount; ++known) {
            if (!anyName && attributes.firstUnknown && *attributes.firstUnknown < names[known]) break;
            if (!attributes.values[known]) continue;
            if (known == DataSize) element.setDataSize(convert(*attributes.values[known], &Q7String::toUint32));
            if (known == Key) element.setKey(convert(*attributes.values[known], &Q7String::toUint8));
        }
        return anyName || !attributes.firstUnknown || fail(u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE");
    }

    // As beginGeneral, on the bytes.
    bool beginPlain(Q7TreedArchiveElement& element, bool isRoot) {
        const TagAttributes<std::string_view>& attributes = m_plain;
        if (!isRoot && !attributes.values[Key]) return fail(u"ParserResult::PARSE_FAILED_NO_KEY_ATTRIBUTE");
        if (!isRoot && !attributes.values[Type]) return fail(u"ParserResult::PARSE_FAILED_NO_TYPE_ATTRIBUTE");
        const TypeWord* word = attributes.values[Type] ? typeWordOf(*attributes.values[Type]) : nullptr;
        if (!applyType(element, word, isRoot)) return false;
        return applyAttributes(element, attributes, plainNames, [](std::string_view value, auto convert) {
            using T = decltype((Q7String().*convert)());
            return integerOf<T>(value, convert);
        });
    }

    // Names in other forms are lowered as the conversion locale does; those gathered before
    // the first of them are lowered already.
    bool beginGeneral(Q7TreedArchiveElement& element, bool isRoot) {
        static const Q7String names[knownCount] = {xmlKeywordDataSize, xmlKeywordEncoding, xmlKeywordKey, xmlKeywordType,
                                                   xmlKeywordVersion};
        TagAttributes<Q7String> attributes;
        std::copy(std::begin(m_plain.values), std::end(m_plain.values), std::begin(attributes.values));
        if (const auto& unknown = m_plain.firstUnknown) attributes.firstUnknown = decodeUtf8(unknown->data(), unknown->size());
        bool hasKey = !isRoot && m_plain.values[Key];
        bool hasType = !isRoot && m_plain.values[Type];
        for (const Attribute& attribute : m_attributes) {
            Q7String name = decodeUtf8(attribute.name.data(), attribute.name.size());
            lowerName(name);
            if (!isRoot) {
                hasKey = hasKey || sameIgnoringCase(name, xmlKeywordKey);
                hasType = hasType || sameIgnoringCase(name, xmlKeywordType);
            }
            const int known = knownIndex(names, name);
            attributes.add(known, std::move(name), attribute.value);
        }
        if (!isRoot && !hasKey) return fail(u"ParserResult::PARSE_FAILED_NO_KEY_ATTRIBUTE");
        if (!isRoot && !hasType) return fail(u"ParserResult::PARSE_FAILED_NO_TYPE_ATTRIBUTE");
        const std::optional<std::string_view>& type = attributes.values[Type];
        const Q7String typeText = type ? decodeUtf8(type->data(), type->size()) : Q7String();
        if (!applyType(element, typeWordOf(typeText), isRoot)) return false;
        return applyAttributes(element, attributes, names, [](std::string_view value, auto convert) {
            return (decodeUtf8(value.data(), value.size()).*convert)();
        });
    }

    bool applyType(Q7TreedArchiveElement& element, const TypeWord* word, bool isRoot) {
        if (!word) return isRoot || fail(u"ParserResult::PARSE_FAIL_INVALID_TAG");
        element.setType(word->type);
        if (word->isString) element.setString(true);
        if (word->isArray) element.setArray(true);
        return true;
    }

    bool fail(const char16_t* result) {
        refuse(result);
        return false;
    }

    // A document repeats a few tag names many times: each is decoded once and copied after.
    const Q7String& nameOf(std::string_view bytes) {
        DecodedName& slot = m_names[(bytes.size() * 31 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]))) %
                                    std::size(m_names)];
        if (!sameBytes(slot.bytes, bytes)) {
            slot.bytes.assign(bytes);
            slot.name = decodeUtf8(bytes.data(), bytes.size());
        }
        return slot.name;
    }

    // The element's text as its type's value.
    bool convertValue(Q7TreedArchiveElement& element, std::string_view bytes) {
        using Type = Q7Archive::Type;
        try {
            const uint8_t key = element.key();
            const Q7String& name = element.name();
            switch (element.type()) {
            case Type::PATH:
                if (element.isString()) {
                    Q7String text = decodeUtf8(bytes.data(), bytes.size());
                    const uint32_t length = text.length();
                    element.setValue(key, std::move(text), Type::PATH, true, length, name);
                } else {
                    // A group's size is the place of its members, which text does not have.
                    element.setDataSize(0);
                }
                break;
            case Type::BINARY: {
                Q7String text = decodeUtf8(bytes.data(), bytes.size());
                // Readers size their buffers by the data size, so it must not promise more
                // bytes than the text can hold.
                if (element.dataSize() > 3 * ((static_cast<uint64_t>(text.length()) + 3) / 4))
                    throw Q7BadCastException(parseWhere);
                element.setValue(key, std::move(text), Type::BINARY, false, element.dataSize(), name);
                break;
            }
            default:
                archive_types::visitScalar(
                    element.type(),
                    [&](auto scalar) { element.setValue(key, scalarOf<decltype(scalar)>(bytes), name); }, [] {});
                break;
            }
            return true;
        } catch (const Q7BadCastException&) {
            return fail(u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE");
        } catch (...) {
            if (!m_failed) m_parser.m_lastResult.format(u"ParserResult::PARSE_FAIL_UNKNOWN(%s:%d)", sourceFile, 385);
            m_failed = true;
            return false;
        }
    }

    Q7XmlArchiveParser& m_parser;
    Q7TreedArchiveElement& m_root;
    // The elements of the document are made together.
    Q7TreedArchiveElement::Blocks m_blocks;
    char* m_p = nullptr;
    std::vector<Open> m_open;
    // The attributes of the start tag being read: those gathered while every name is plain,
    // then the rest, from the first name in another form on.
    TagAttributes<std::string_view> m_plain;
    std::vector<Attribute> m_attributes;
    struct DecodedName {
        std::string bytes;
        Q7String name;
    };
    DecodedName m_names[16];
    bool m_failed = false;
    bool m_noDelegate = false;
    bool m_documentSeen = false;
    bool m_sawElement = false;
    std::exception_ptr m_deferred;
};

namespace {

// The reader works on a copy of the text, which it changes in place. The copy's memory serves
// the thread's next parse too, so that one document after another does not fault fresh pages
// in each time; a nested parse takes memory of its own, and very large copies are given back.
class TextCopy {
public:
    explicit TextCopy(size_t size) : m_room(std::move(spare())) {
        if (m_room.capacity < size) m_room = Room{std::make_unique_for_overwrite<char[]>(size), size};
    }
    ~TextCopy() {
        if (m_room.capacity <= keptBytes) spare() = std::move(m_room);
    }
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;
    char* data() { return m_room.bytes.get(); }

private:
    static constexpr size_t keptBytes = size_t{16} << 20;
    struct Room {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
    };
    static Room& spare() {
        thread_local Room room;
        return room;
    }
    Room m_room;
};

}  // namespace

bool Q7XmlArchiveParser::parse(Q7Stream& stream, Q7TreedArchiveElement& root) {
    m_lastResult.clear();
    try {
        const uint32_t size = stream.size();
        const uint32_t position = stream.position();
        const uint32_t count = size > position ? size - position : 0;
        TextCopy buffer(static_cast<size_t>(count) + 1);
        // A stream may hand over fewer bytes than it holds: the text ends where they end.
        const uint32_t read = count != 0 ? stream.readBytes(buffer.data(), count) : 0;
        buffer.data()[std::min(read, count)] = 0;
        char* text = buffer.data();
        // One byte order mark for the file and one more, which the reader always skipped.
        if (startsWith(text, byteOrderMark)) text += 3;
        if (startsWith(text, byteOrderMark)) text += 3;
        Reader reader(*this, root);
        return reader.read(text);
    } catch (const std::exception& exception) {
        throw Q7Exception(Q7String(exception.what()));
    } catch (...) {
        throw Q7Exception(parseWhere);
    }
}

// ---------------------------------------------------------------------------------------
// Writing

// The text being written, handed to the stream in large pieces. Only whole elements are
// committed, so that a failure leaves the stream with what was complete before it.
struct Q7XmlArchiveParser::Output {
    static constexpr size_t flushSize = 1 << 16;

    explicit Output(Q7Stream& target) : stream(target) {}

    void commit() {
        committed = bytes.size();
        if (committed >= flushSize) flush();
    }
    // Writes what was committed and drops the rest.
    void flush() {
        bytes.resize(committed);
        write(stream, bytes);
        bytes.clear();
        committed = 0;
    }

    Q7Stream& stream;
    std::string bytes;
    size_t committed = 0;
};

bool Q7XmlArchiveParser::save(Q7Stream& stream, const Q7TreedArchiveElement& root) {
    m_lastResult.clear();
    Output out(stream);
    try {
        const Q7TreedArchiveElement* rootTag = m_rootElement.get();
        const Q7String rootName = rootTag ? rootTag->tagName() : xmlKeywordRoot;
        checkWritableName(rootName);
        std::string& bytes = out.bytes;
        appendUtf8(bytes, xmlDeclaration);
        bytes += "\n<";
        appendUtf8(bytes, rootName);
        bytes += ' ';
        appendUtf8(bytes, xmlKeywordVersion);
        bytes += "=\"1\"";
        if (rootTag) {
            bytes += ' ';
            appendUtf8(bytes, xmlKeywordType);
            bytes += "=\"";
            appendUtf8(bytes, Q7TreedArchiveElement::typeName(rootTag->type()));
            bytes += "\" ";
            appendUtf8(bytes, xmlKeywordKey);
            bytes += "=\"";
            appendNumber(bytes, rootTag->key());
            bytes += '"';
        }
        bytes += '>';
        out.commit();
        for (const auto& child : root.children()) {
            if (!saveLoop(out, *child, 1)) {
                out.flush();
                return false;
            }
        }
        bytes += "\n</";
        appendUtf8(bytes, rootName);
        bytes += ">\n";
        out.commit();
        out.flush();
        return true;
    } catch (...) {
        try {
            out.flush();
        } catch (...) {
        }
        throw Q7Exception(saveWhere);
    }
}

bool Q7XmlArchiveParser::saveLoop(Output& output, const Q7TreedArchiveElement& element, uint32_t depth) {
    using Type = Q7Archive::Type;
    if (element.type() > Type::BINARY) {
        m_lastResult = Q7String(u"ParserResult::UNKNOWN_ELEMENT_DATA_TYPE");
        q7AssertionHandler(Q7String(u"false"), Q7String(u"Unknown element data type"),
                           Q7String(u"Morv::Q7XmlArchiveParser::saveLoop"), Q7String(u"Q7XmlArchiveParser"), 462);
        return false;
    }
    // The document element is the first level.
    if (depth + 1 > maxNesting) throw Q7Exception(saveWhere);

    std::string& out = output.bytes;
    appendIndent(out, depth);
    const size_t nameStart = out.size() + 1;
    element.appendTag(out, true);
    checkWrittenName(out, nameStart);
    if (!element.children().empty()) {
        output.commit();
        for (const auto& child : element.children())
            if (!saveLoop(output, *child, depth + 1)) return false;
        appendIndent(out, depth);
    } else if (element.isString() && element.type() == Type::PATH) {
        appendEscaped(out, element.toString());
    } else {
        switch (element.type()) {
        // Base64 text holds no markup; a parsed text that is not base64 must still read back.
        case Type::BINARY: appendEscaped(out, element.toString()); break;
        default:  // a group without children has no text
            archive_types::visitScalar(
                element.type(),
                [&](auto scalar) {
                    using T = typename decltype(scalar)::type;
                    const T value = element.template scalar<T>();
                    if constexpr (std::is_same_v<T, bool>) out += value ? '1' : '0';
                    else if constexpr (std::is_floating_point_v<T>) appendFixed(out, value);
                    else appendNumber(out, std::conditional_t<(sizeof(T) < 4), int32_t, T>{value});
                },
                [] {});
            break;
        }
    }
    element.appendTag(out, false);
    output.commit();
    return true;
}

}  // namespace Morv
