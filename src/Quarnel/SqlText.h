// How caller texts enter SQL: names checked against a plain-name rule, literal bodies and
// names quoted the way the engines quote them.
#pragma once

#include "Q7Foundation/Q7String.h"

namespace Morv {

// A plain name: an ASCII letter or "_", then letters, digits or "_"; at most 128 of them. The
// same wrapped in one pair of "", `` or [] counts as plain too (engines hand names back so).
bool isPlainSqlName(const Q7String& name);

// The body of a '...' literal: every "'" doubled; with backslashEscapes (MariaDB) every "\"
// doubled and a NUL written as "\0" as well.
Q7String sqlLiteralBody(const Q7String& text, bool backslashEscapes);

// A plain name unchanged; any other wrapped in the quote character, doubling that character
// inside.
Q7String sqlName(const Q7String& name, char16_t quote);

// The format's "%@" directives replaced by the argument and "%%" by "%"; everything else is
// kept as it stands, so a format from outside can never read arguments that are not there.
Q7String substituteObjectDirective(const Q7String& format, const Q7String& argument);

}  // namespace Morv
