#include "Quarnel/SqlText.h"

namespace Morv {

namespace {

bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isBareName(const std::u16string_view name) {
    if (name.empty() || name.size() > 128 || !isLetter(name[0])) return false;
    for (const char16_t c : name) {
        if (!isLetter(c) && !(c >= u'0' && c <= u'9')) return false;
    }
    return true;
}

}  // namespace

bool isPlainSqlName(const Q7String& name) {
    const std::u16string_view text(name.str());
    if (text.size() >= 2) {
        const char16_t open = text.front();
        const char16_t close = text.back();
        if ((open == u'"' && close == u'"') || (open == u'`' && close == u'`') || (open == u'[' && close == u']'))
            return isBareName(text.substr(1, text.size() - 2));
    }
    return isBareName(text);
}

Q7String sqlLiteralBody(const Q7String& text, bool backslashEscapes) {
    std::u16string body;
    body.reserve(text.length());
    for (const char16_t c : text.str()) {
        if (c == u'\'') {
            body += u"''";
        } else if (backslashEscapes && c == u'\\') {
            body += u"\\\\";
        } else if (backslashEscapes && c == 0) {
            body += u"\\0";
        } else {
            body += c;
        }
    }
    return Q7String(std::move(body));
}

std::string utf8(const Q7String& text) {
    return text.encode(*utf8Locale);
}

Q7String sqlName(const Q7String& name, char16_t quote) {
    if (isPlainSqlName(name)) return name;
    return Q7String(quotedSql(name.str(), quote));
}

Q7String substituteObjectDirective(const Q7String& format, const Q7String& argument) {
    const std::u16string& text = format.str();
    std::u16string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'@' || text[i + 1] == u'%')) {
            if (text[i + 1] == u'@')
                result += argument.str();
            else
                result += u'%';
            ++i;
        } else {
            result += text[i];
        }
    }
    return Q7String(std::move(result));
}

}  // namespace Morv
