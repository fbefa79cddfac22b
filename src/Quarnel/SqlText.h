// How caller texts enter SQL: names checked against a plain-name rule, literal bodies and
// names quoted the way the engines quote them.
#pragma once

#include <string>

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

// The body of a '...' literal: every "'" doubled; with backslashEscapes (MariaDB) every "\"
// doubled and a NUL written as "\0" as well.
Q7String sqlLiteralBody(const Q7String& text, bool backslashEscapes);

// A plain name unchanged; any other quoted with quotedSql.
Q7String sqlName(const Q7String& name, char16_t quote);

// The format's "%@" directives replaced by the argument and "%%" by "%"; everything else is
// kept as it stands, so a format from outside can never read arguments that are not there.
Q7String substituteObjectDirective(const Q7String& format, const Q7String& argument);

}  // namespace Morv
