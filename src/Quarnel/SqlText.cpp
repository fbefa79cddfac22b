/*
 * Decides which caller texts may stand in a statement as they are, quotes or escapes the others,
 * and splits finished statements into tokens. Names pass through the plain-name check first, and
 * sqlName quotes only what fails it. sqlTokens is the one scanner here: sqlPlaceholderCount counts
 * over its output, and sqlNameOfToken turns one of its tokens back into a name. The
 * backslashEscapes flag has to match the engine that will run the text, since it decides where a
 * literal ends.
 */
#include "Quarnel/SqlText.h"

#include <algorithm>

namespace Morv {

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and an accented letter is
// refused.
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
    // A lone quote character must not pass as its own opening and closing. An empty pair of quotes
    // gets through to isBareName, which refuses the empty name.
    if (text.size() >= 2) {
        const char16_t open = text.front();
        const char16_t close = text.back();
        if ((open == u'"' && close == u'"') || (open == u'`' && close == u'`') || (open == u'[' && close == u']'))
            return isBareName(text.substr(1, text.size() - 2));
    }
    return isBareName(text);
}

bool isPlainQualifiedSqlName(const Q7String& name) {
    const std::u16string& text = name.str();
    // Only the first dot splits: "a.b.c" becomes "a" and "b.c", and the second part fails on its
    // dot. ".t" fails on its empty first part.
    const size_t dot = text.find(u'.');
    if (dot == std::u16string::npos) return isPlainSqlName(name);
    // A name in quotes never holds a "." here: plain names have none.
    return isPlainSqlName(Q7String(text.substr(0, dot))) && isPlainSqlName(Q7String(text.substr(dot + 1)));
}

// The tokens are views into the text passed in, which must outlive them unchanged.
std::vector<SqlToken> sqlTokens(const std::u16string& text, bool backslashEscapes) {
    std::vector<SqlToken> tokens;
    const size_t n = text.size();
    size_t i = 0;
    auto isWordUnit = [](char16_t c) {
        return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'$' || c > 0x7F;
    };
    while (i < n) {
        const char16_t c = text[i];
        // Reads as NUL at the last unit, so the two-character tests below need no bounds check of
        // their own.
        const char16_t next = i + 1 < n ? text[i + 1] : u'\0';
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v') {
            ++i;
        } else if ((c == u'-' && next == u'-' && (!backslashEscapes || i + 2 >= n || text[i + 2] <= u' ')) ||
                   (backslashEscapes && c == u'#')) {
            // MariaDB reads "--" as a comment only before a blank or a control character.
            while (i < n && text[i] != u'\n') ++i;
        } else if (c == u'/' && next == u'*') {
            const size_t end = text.find(u"*/", i + 2);
            i = end == std::u16string::npos ? n : end + 2;
        } else if (isWordUnit(c)) {
            // Units above 0x7F count as word units, which keeps both halves of a surrogate pair in
            // one token. A "." does not, so "1.5" gives Word, Symbol, Word.
            const size_t start = i;
            while (i < n && isWordUnit(text[i])) ++i;
            tokens.push_back({SqlToken::Word, std::u16string_view(text).substr(start, i - start)});
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const char16_t close = c == u'[' ? u']' : c;
            const bool literal = c == u'\'' || (c == u'"' && backslashEscapes);
            const size_t start = i++;
            while (i < n) {
                if (literal && backslashEscapes && text[i] == u'\\') {
                    i += 2;
                } else if (text[i] == close) {
                    // A doubled quote stands for itself inside the quotes.
                    if (close != u']' && i + 1 < n && text[i + 1] == close) {
                        // Skipping both units keeps 'it''s' one token. Brackets are left out of
                        // this rule: "[a]" ends at its first "]".
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    ++i;
                }
            }
            // A backslash as the last unit moves i to n + 1; this brings it back to the end of the
            // text.
            i = std::min(i, n);
            tokens.push_back({literal ? SqlToken::Literal : SqlToken::QuotedName,
                              std::u16string_view(text).substr(start, i - start)});
        } else {
            tokens.push_back({SqlToken::Symbol, std::u16string_view(text).substr(i, 1)});
            ++i;
        }
    }
    return tokens;
}

bool sqlNameOfToken(const SqlToken& token, std::u16string* name) {
    if (token.kind == SqlToken::Word) {
        *name = std::u16string(token.text);
        return true;
    }
    if (token.kind != SqlToken::QuotedName || token.text.size() < 2) return false;
    const char16_t close = token.text.front() == u'[' ? u']' : token.text.front();
    std::u16string read;
    // The closing quote stays in the view, so the loop can tell a closed name from an unclosed
    // one: "a""b" reads as a"b, while "a"" uses up its last two quotes as a doubled pair and
    // fails.
    const std::u16string_view inner = token.text.substr(1);
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != close) {
            read += inner[i];
        } else if (i + 1 == inner.size()) {
            *name = std::move(read);
            return !name->empty();
        } else if (close != u']' && inner[i + 1] == close) {
            read += close;
            ++i;
        } else {
            return false;
        }
    }
    // The closing quote never came.
    return false;
}

uint32_t sqlPlaceholderCount(const Q7String& text, bool backslashEscapes) {
    uint32_t count = 0;
    for (const SqlToken& token : sqlTokens(text.str(), backslashEscapes))
        if (token.kind == SqlToken::Symbol && token.text == u"?") ++count;
    return count;
}

// The caller adds the surrounding quotes. Where the engine reads backslash escapes, an undoubled
// "\" at the end would swallow the closing quote.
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

// A name already wrapped in quotes counts as plain and is not wrapped twice. quotedSql closes with
// the character it opens with, so "[" does not fit as the quote.
Q7String sqlName(const Q7String& name, char16_t quote) {
    if (isPlainSqlName(name)) return name;
    return Q7String(quotedSql(name.str(), quote));
}

// One pass from left to right, and inserted text is not scanned again: "%%@" gives "%@", and a
// "%@" inside the argument stays as it is.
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
