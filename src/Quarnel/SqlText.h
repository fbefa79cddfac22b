// How caller texts enter SQL: names checked against a plain-name rule, literal bodies and
// names quoted the way the engines quote them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The text as UTF-8, the form every engine is handed paths and statements in.
std::string utf8(const Q7String& text);

// The text wrapped in the quote character, every quote character inside doubled: a name with
// " (or a literal with ') that stays one name (one literal) whatever it holds.
template <typename String>
String quotedSql(const String& text, typename String::value_type quote) {
    String quoted(1, quote);
    quoted.reserve(text.size() + 2);
    for (const auto c : text) {
        quoted += c;
        if (c == quote) quoted += c;
    }
    quoted += quote;
    return quoted;
}

// A plain name: an ASCII letter or "_", then letters, digits or "_"; at most 128 of them. The
// same wrapped in one pair of "", `` or [] counts as plain too (engines hand names back so).
bool isPlainSqlName(const Q7String& name);
// A plain name with at most one plain "schema." before it.
bool isPlainQualifiedSqlName(const Q7String& name);

// The body of a '...' literal: every "'" doubled; with backslashEscapes (MariaDB) every "\"
// doubled and a NUL written as "\0" as well.
Q7String sqlLiteralBody(const Q7String& text, bool backslashEscapes);

// A plain name unchanged; any other quoted with quotedSql.
Q7String sqlName(const Q7String& name, char16_t quote);

// One piece of a statement's text. Blanks and comments ("--" and "/* */"; with
// backslashEscapes "#", and "--" only before a blank) lie between pieces and are never part of
// one.
struct SqlToken {
    enum Kind { Word, QuotedName, Literal, Symbol } kind;
    // Word: letters, digits, "_" and "$"; QuotedName: "..." (without backslashEscapes), `...` or
    // [...]; Literal: '...' ("..." too with backslashEscapes); Symbol: any other one unit.
    std::u16string_view text;
};

// The statement's pieces in order, the quoted ones with their quotes. With backslashEscapes
// (MariaDB) a "\" inside a literal escapes the unit after it. An unclosed quote or comment
// runs to the end of the text.
std::vector<SqlToken> sqlTokens(const std::u16string& text, bool backslashEscapes);

// The name a Word or QuotedName token stands for, as the engine reads it: the quotes taken off
// and a doubled quote inside read as one. False for another kind of token, an unclosed quote
// or an empty name.
bool sqlNameOfToken(const SqlToken& token, std::u16string* name);

// The "?" placeholders of a statement that stand outside literals, quoted names and comments.
uint32_t sqlPlaceholderCount(const Q7String& text, bool backslashEscapes);

// The format's "%@" directives replaced by the argument and "%%" by "%"; everything else is
// kept as it stands, so a format from outside can never read arguments that are not there.
Q7String substituteObjectDirective(const Q7String& format, const Q7String& argument);

}  // namespace Morv
