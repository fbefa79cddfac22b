#include "Q7Foundation/Q7XmlArchiveParser.h"

#include <boost/property_tree/detail/rapidxml.hpp>

#include <charconv>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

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
bool isTextChar(char c) {
    return Tables::lookup_text[static_cast<unsigned char>(c)];
}
bool isAttributeValueChar(char c, char quote) {
    const unsigned char index = static_cast<unsigned char>(c);
    return quote == '\'' ? Tables::lookup_attribute_data_1[index] : Tables::lookup_attribute_data_2[index];
}

void skipSpace(const char*& p) {
    while (isSpace(*p)) ++p;
}

// Compares byte by byte, so that the text's terminating zero ends the comparison before it
// reads past the buffer.
bool startsWith(const char* p, std::string_view prefix) {
    for (const char c : prefix)
        if (*p++ != c) return false;
    return true;
}

// Moves p behind the first occurrence of end; false when the text ends first.
bool skipPast(const char*& p, std::string_view end) {
    while (!startsWith(p, end)) {
        if (*p == 0) return false;
        ++p;
    }
    p += end.size();
    return true;
}

// The reader descends one call level per nested element, so a text must not nest deeper than
// the limit. This walk takes the text apart exactly as the reader does with the options used
// here, without building anything, and answers false as soon as the nesting passes the limit.
// Where the reader would stop with an error the walk stops too and answers true: the reader
// then never gets deeper than the walk has seen.
bool nestingWithin(const char* p, uint32_t limit) {
    uint32_t depth = 0;
    for (;;) {
        skipSpace(p);
        if (depth == 0) {
            if (*p != '<') return true;
        } else {
            while (isTextChar(*p)) ++p;
            if (*p != '<') return true;
            if (p[1] == '/') {
                p += 2;
                while (isNameChar(*p)) ++p;
                skipSpace(p);
                if (*p != '>') return true;
                ++p;
                --depth;
                continue;
            }
        }
        ++p;  // '<'
        if (*p == '?') {
            // Declaration or processing instruction, skipped alike.
            if (!skipPast(++p, "?>")) return true;
            continue;
        }
        if (*p == '!') {
            if (p[1] == '-' && p[2] == '-') {
                p += 3;
                if (!skipPast(p, "-->")) return true;
            } else if (startsWith(p + 1, "[CDATA[")) {
                p += 8;
                if (!skipPast(p, "]]>")) return true;
            } else if (startsWith(p + 1, "DOCTYPE") && isSpace(p[8])) {
                p += 9;
                while (*p != '>') {
                    if (*p == 0) return true;
                    if (*p++ != '[') continue;
                    for (int brackets = 1; brackets > 0; ++p) {
                        if (*p == 0) return true;
                        if (*p == '[') ++brackets;
                        if (*p == ']') --brackets;
                    }
                }
                ++p;
            } else {
                if (!skipPast(++p, ">")) return true;
            }
            continue;
        }
        const char* name = p;
        while (isNameChar(*p)) ++p;
        if (p == name) return true;
        skipSpace(p);
        while (isAttributeNameChar(*p)) {
            while (isAttributeNameChar(*p)) ++p;
            skipSpace(p);
            if (*p != '=') return true;
            ++p;
            skipSpace(p);
            const char quote = *p;
            if (quote != '\'' && quote != '"') return true;
            ++p;
            while (isAttributeValueChar(*p, quote)) ++p;
            if (*p != quote) return true;
            ++p;
            skipSpace(p);
        }
        if (*p == '/') {
            if (p[1] != '>') return true;
            p += 2;
        } else if (*p == '>') {
            ++p;
            if (++depth > limit) return false;
        } else {
            return true;
        }
    }
}

// As Q7String::decode with utf8Locale, whose codec this is, without looking the codec up for
// every name and value: an invalid byte gives an empty text.
Q7String decodeUtf8(const char* bytes, size_t count) {
    std::u16string units;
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

// "%f": fixed notation with six decimals, as the run time's printf makes it.
void appendFixed(std::string& out, double value) {
    char digits[400];
    const int n = std::snprintf(digits, sizeof digits, "%f", value);
    if (n > 0) out.append(digits, std::min<size_t>(static_cast<size_t>(n), sizeof digits - 1));
}

// Markup characters become entities. A zero unit becomes a character reference too: as a raw
// byte it would end the text for the reader.
void appendEscaped(std::string& out, const Q7String& text) {
    for (const char16_t unit : text.str()) {
        switch (unit) {
        case u'&': out += "&amp;"; break;
        case u'>': out += "&gt;"; break;
        case u'<': out += "&lt;"; break;
        case u'\0': out += "&#0;"; break;
        default: utf8EncodeUnits(&unit, 1, out);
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

void write(Q7Stream& stream, const std::string& bytes) {
    if (!bytes.empty()) stream.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

struct TypeWord {
    Q7String word;
    uint8_t type;
    bool isArray;
    bool isString;
};

// The type names in the order they are tried.
const std::vector<TypeWord>& typeWords() {
    static const std::vector<TypeWord> words = {
        {Q7String(u"object"), 0, false, false},   {Q7String(u"array"), 0, true, false},
        {Q7String(u"string"), 0, false, true},    {Q7String(u"bool"), 1, false, false},
        {Q7String(u"int8"), 2, false, false},     {Q7String(u"uint8"), 3, false, false},
        {Q7String(u"int16"), 4, false, false},    {Q7String(u"uint16"), 5, false, false},
        {Q7String(u"int32"), 6, false, false},    {Q7String(u"uint32"), 7, false, false},
        {Q7String(u"int64"), 8, false, false},    {Q7String(u"uint64"), 9, false, false},
        {Q7String(u"float32"), 10, false, false}, {Q7String(u"float64"), 11, false, false},
        {Q7String(u"binary"), 12, false, false},
    };
    return words;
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

bool Q7XmlArchiveParser::parse(Q7Stream& stream, Q7TreedArchiveElement& root) {
    m_lastResult.clear();
    try {
        const uint32_t size = stream.size();
        const uint32_t position = stream.position();
        const uint32_t count = size > position ? size - position : 0;
        std::vector<char> buffer(static_cast<size_t>(count) + 1, 0);
        if (count != 0) stream.readBytes(buffer.data(), count);
        char* text = buffer.data();
        if (startsWith(text, byteOrderMark)) text += 3;

        // The reader skips one more byte order mark of its own.
        const char* start = text;
        if (startsWith(start, byteOrderMark)) start += 3;
        if (!nestingWithin(start, maxNesting)) throw Q7Exception(parseWhere);

        // The document carries a 64 KiB pool, too large for a thread's stack.
        auto document = std::make_unique<rapidxml::xml_document<char>>();
        document->parse<rapidxml::parse_trim_whitespace>(text);
        const Node* node = document->first_node();
        while (node && node->type() != rapidxml::node_element) node = node->next_sibling();
        // A text without any element gives an empty tree.
        if (!node) return true;
        return parseLoop(*node, root, root, 1);
    } catch (const std::exception& exception) {
        throw Q7Exception(Q7String(exception.what()));
    } catch (...) {
        throw Q7Exception(parseWhere);
    }
}

bool Q7XmlArchiveParser::parseLoop(const Node& node, Q7TreedArchiveElement& element, Q7TreedArchiveElement& parent,
                                   uint32_t depth) {
    if (!m_delegate) {
        m_lastResult = Q7String(u"ParserResult::NO_PARSER_DELEGATE_ASSIGNED");
        q7AssertionHandler(Q7String(u"false"), Q7String(u"No delegate assigned"),
                           Q7String(u"Morv::Q7XmlArchiveParser::parseLoop"), Q7String(u"Q7XmlArchiveParser"), 410);
        return false;
    }
    const bool isRoot = &element == &parent;
    element.setName(decodeUtf8(node.name(), node.name_size()));

    std::map<Q7String, Q7String> attributes;
    bool hasKey = false;
    bool hasType = false;
    for (const auto* attribute = node.first_attribute(); attribute; attribute = attribute->next_attribute()) {
        Q7String name = decodeUtf8(attribute->name(), attribute->name_size());
        lowerName(name);
        if (!isRoot) {
            hasKey = hasKey || sameIgnoringCase(name, xmlKeywordKey);
            hasType = hasType || sameIgnoringCase(name, xmlKeywordType);
        }
        attributes[name] = decodeUtf8(attribute->value(), attribute->value_size());
    }
    if (!isRoot && !hasKey) return fail(u"ParserResult::PARSE_FAILED_NO_KEY_ATTRIBUTE");
    if (!isRoot && !hasType) return fail(u"ParserResult::PARSE_FAILED_NO_TYPE_ATTRIBUTE");

    const auto typeAttribute = attributes.find(xmlKeywordType);
    const Q7String typeText = typeAttribute != attributes.end() ? typeAttribute->second : Q7String();
    const TypeWord* typeWord = nullptr;
    for (const TypeWord& word : typeWords()) {
        if (sameIgnoringCase(typeText, word.word)) {
            typeWord = &word;
            break;
        }
    }
    if (typeWord) {
        element.setType(typeWord->type);
        if (typeWord->isString) element.setString(true);
        if (typeWord->isArray) {
            element.setArray(true);
            uint32_t count = 0;
            for (const Node* child = node.first_node(); child; child = child->next_sibling()) ++count;
            element.setCount(count);
        }
    } else if (!isRoot) {
        return fail(u"ParserResult::PARSE_FAIL_INVALID_TAG");
    }

    for (const auto& [name, value] : attributes) {
        if (name == xmlKeywordDataSize) {
            element.setDataSize(value.toUint32());
        } else if (name == xmlKeywordKey) {
            element.setKey(value.toUint8());
        } else if (name != xmlKeywordVersion && name != xmlKeywordType && name != xmlKeywordEncoding &&
                   element.name() != xmlKeywordXml) {
            return fail(u"ParserResult::PARSE_FAIL_INVALID_ATTRIBUTE");
        }
    }

    if (!convertValue(node, element)) return false;

    for (const Node* child = node.first_node(); child && child->type() == rapidxml::node_element;
         child = child->next_sibling()) {
        if (depth >= maxNesting) throw Q7Exception(parseWhere);
        auto childElement = std::make_unique<Q7TreedArchiveElement>();
        if (!parseLoop(*child, *childElement, element, depth + 1)) return false;
        m_delegate->elementParsed(element, std::move(childElement));
    }
    return true;
}

bool Q7XmlArchiveParser::convertValue(const Node& node, Q7TreedArchiveElement& element) {
    using Type = Q7Archive::Type;
    try {
        const Q7String text = decodeUtf8(node.value(), node.value_size());
        const uint8_t key = element.key();
        const Q7String& name = element.name();
        if (element.type() == Type::PATH) {
            if (element.isString()) element.setValue(key, text, Type::PATH, true, text.length(), name);
            return true;
        }
        switch (element.type()) {
        case Type::BOOL: element.setValue(key, text.toInt32() != 0, name); break;
        case Type::INT8: element.setValue(key, text.toInt8(), name); break;
        case Type::UINT8: element.setValue(key, text.toUint8(), name); break;
        case Type::INT16: element.setValue(key, text.toInt16(), name); break;
        case Type::UINT16: element.setValue(key, text.toUint16(), name); break;
        case Type::INT32: element.setValue(key, text.toInt32(), name); break;
        case Type::UINT32: element.setValue(key, text.toUint32(), name); break;
        case Type::INT64: element.setValue(key, text.toInt64(), name); break;
        case Type::UINT64: element.setValue(key, text.toUint64(), name); break;
        case Type::FLOAT32: element.setValue(key, text.toFloat32(), name); break;
        case Type::FLOAT64: element.setValue(key, text.toFloat64(), name); break;
        case Type::BINARY:
            // Readers size their buffers by the data size, so it must not promise more bytes
            // than the text can hold.
            if (element.dataSize() > 3 * ((static_cast<uint64_t>(text.length()) + 3) / 4))
                throw Q7BadCastException(parseWhere);
            element.setValue(key, text, Type::BINARY, false, element.dataSize(), name);
            break;
        default: break;
        }
        return true;
    } catch (const Q7BadCastException&) {
        return fail(u"ParserResult::PARSE_FAIL_INVALID_TAG_DATATYPE");
    } catch (...) {
        m_lastResult.format(u"ParserResult::PARSE_FAIL_UNKNOWN(%s:%d)", sourceFile, 385);
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Writing

bool Q7XmlArchiveParser::save(Q7Stream& stream, const Q7TreedArchiveElement& root) {
    m_lastResult.clear();
    try {
        const Q7TreedArchiveElement* rootTag = m_rootElement.get();
        const Q7String rootName = rootTag ? rootTag->tagName() : xmlKeywordRoot;
        checkWritableName(rootName);
        std::string out;
        appendUtf8(out, xmlDeclaration);
        out += "\n<";
        appendUtf8(out, rootName);
        out += ' ';
        appendUtf8(out, xmlKeywordVersion);
        out += "=\"1\"";
        if (rootTag) {
            out += ' ';
            appendUtf8(out, xmlKeywordType);
            out += "=\"";
            appendUtf8(out, Q7TreedArchiveElement::typeName(rootTag->type()));
            out += "\" ";
            appendUtf8(out, xmlKeywordKey);
            out += "=\"";
            appendNumber(out, rootTag->key());
            out += '"';
        }
        out += '>';
        write(stream, out);
        for (const auto& child : root.children())
            if (!saveLoop(stream, *child, 1)) return false;
        out = "\n</";
        appendUtf8(out, rootName);
        out += ">\n";
        write(stream, out);
        return true;
    } catch (...) {
        throw Q7Exception(saveWhere);
    }
}

bool Q7XmlArchiveParser::saveLoop(Q7Stream& stream, const Q7TreedArchiveElement& element, uint32_t depth) {
    using Type = Q7Archive::Type;
    if (element.type() > Type::BINARY) {
        m_lastResult = Q7String(u"ParserResult::UNKNOWN_ELEMENT_DATA_TYPE");
        q7AssertionHandler(Q7String(u"false"), Q7String(u"Unknown element data type"),
                           Q7String(u"Morv::Q7XmlArchiveParser::saveLoop"), Q7String(u"Q7XmlArchiveParser"), 462);
        return false;
    }
    // The document element is the first level.
    if (depth + 1 > maxNesting) throw Q7Exception(saveWhere);
    checkWritableName(element.tagName());

    std::string out;
    appendIndent(out, depth);
    element.appendTag(out, true);
    if (!element.children().empty()) {
        write(stream, out);
        for (const auto& child : element.children())
            if (!saveLoop(stream, *child, depth + 1)) return false;
        out.clear();
        appendIndent(out, depth);
    } else if (element.isString() && element.type() == Type::PATH) {
        appendEscaped(out, element.toString());
    } else {
        switch (element.type()) {
        case Type::BOOL: out += element.toBool() ? '1' : '0'; break;
        case Type::INT8: appendNumber(out, int32_t{element.toInt8()}); break;
        case Type::UINT8: appendNumber(out, int32_t{element.toUint8()}); break;
        case Type::INT16: appendNumber(out, int32_t{element.toInt16()}); break;
        case Type::UINT16: appendNumber(out, int32_t{element.toUint16()}); break;
        case Type::INT32: appendNumber(out, element.toInt32()); break;
        case Type::UINT32: appendNumber(out, element.toUint32()); break;
        case Type::INT64: appendNumber(out, element.toInt64()); break;
        case Type::UINT64: appendNumber(out, element.toUint64()); break;
        case Type::FLOAT32: appendFixed(out, element.toFloat32()); break;
        case Type::FLOAT64: appendFixed(out, element.toFloat64()); break;
        // Base64 text holds no markup; a parsed text that is not base64 must still read back.
        case Type::BINARY: appendEscaped(out, element.toString()); break;
        default: break;  // a group without children
        }
    }
    element.appendTag(out, false);
    write(stream, out);
    return true;
}

}  // namespace Morv
