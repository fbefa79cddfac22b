// The printf-like engine of Q7String: "%@" prints any Q7Object, "%s" takes UTF-8 text, and
// every other directive is handed, one at a time, to the run time's wide printf.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include <corecrt_wstdio.h>

namespace Morv {

namespace {

// These letters end a directive. Flags, width, precision and the prefixes l or I64 before them
// belong to it, so adding l here would cut "%lld" short at "%l".
const std::u16string& conversionLetters() {
    static const std::u16string letters = u"@diouxXDOUeEfFgGaACcSspn";
    return letters;
}

constexpr size_t kPieceUnits = 256;

// Formats one directive with one argument into the piece buffer; a piece keeps at most
// 255 units, as the buffer's last unit is always the terminator.
template <typename T>
void appendPiece(Q7String& output, char16_t* piece, size_t units, const std::u16string& directive, T argument) {
    _snwprintf(piece, units, directive.c_str(), argument);
    piece[units - 1] = 0;
    output.append(piece);
}

// Ends the program, because without a known letter the type of the argument, and so the place of
// those after it, cannot be told. A lone percent sign closing a format comes here too.
[[noreturn]] void unknownDirective(char16_t unitAfterPercent) {
    std::wcerr << L"Morv::_q7_wstring_vformat" << L"(): Unknown type " << L'"' << L'%'
               << static_cast<wchar_t>(unitAfterPercent) << L'"' << std::endl;
    std::abort();
}

}  // namespace

// Copies plain text up to a percent sign, then lets the directive's letter choose the type va_arg
// takes, so arguments must match the format in order and type. The output is emptied first and
// must not be one of its own arguments.
void _q7_wstring_vformat(Q7String& output, const char16_t* format, va_list args) {
    output.clear();
    const std::u16string& letters = conversionLetters();
    char16_t piece[kPieceUnits];
    const char16_t* scan = format;
    for (;;) {
        const char16_t* percent = scan;
        while (*percent != 0 && *percent != u'%') ++percent;
        if (*percent == 0) {
            output.append(scan);
            return;
        }
        // The range ends just after the first percent sign, so "100%% of" gives "100% of" and
        // takes no argument.
        if (percent[1] == u'%') {
            output.str().append(scan, percent + 1);
            scan = percent + 2;
            continue;
        }
        const char16_t* letter = percent + 1;
        while (*letter != 0 && letters.find(*letter) == std::u16string::npos) ++letter;
        if (*letter == 0) unknownDirective(percent[1]);

        output.str().append(scan, percent);
        std::u16string directive(percent, letter + 1);
        const size_t n = directive.size();
        switch (*letter) {
        case u'@': {
            // Objects come by pointer. The directive itself goes unused, so a width or flag in it
            // has no effect.
            const Q7Object* object = va_arg(args, const Q7Object*);
            output.append(object ? object->toString() : Q7String(u"(null)"));
            break;
        }
        case u'd':
        case u'i':
        case u'o':
        case u'u':
        case u'x':
        case u'X': {
            // Only these two prefixes take 64 bits from the argument list. "%08llx" has n = 6, so
            // the two units at index 3 are "ll", and it becomes "%08I64x". A single l needs no
            // case, since long is as wide as int on Windows.
            const bool i64 = n >= 5 && directive.compare(n - 4, 3, u"I64") == 0;
            const bool ll = n >= 4 && directive.compare(n - 3, 2, u"ll") == 0;
            if (ll) directive.replace(n - 3, 2, u"I64");
            if (i64 || ll)
                appendPiece(output, piece, kPieceUnits, directive, va_arg(args, long long));
            else
                appendPiece(output, piece, kPieceUnits, directive, va_arg(args, int));
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            appendPiece(output, piece, kPieceUnits, directive, va_arg(args, double));
            break;
        case u'c':
            // The wide printf on Windows takes c as a wide character and C as a narrow one, the
            // reverse of this engine, so the two letters are swapped.
            directive.back() = u'C';
            appendPiece(output, piece, kPieceUnits, directive, va_arg(args, int));
            break;
        case u'C':
            directive.back() = u'c';
            appendPiece(output, piece, kPieceUnits, directive, va_arg(args, int));
            break;
        case u's': {
            const char* text = va_arg(args, const char*);
            output.append(Q7String(text));
            break;
        }
        case u'S': {
            const char16_t* text = va_arg(args, const char16_t*);
            directive.back() = u's';
            // Counts the terminator: a text of 255 units still fits the stack piece, one of 256
            // needs a vector of 257. The text must not be null, as wcslen reads it.
            const size_t units = std::max(kPieceUnits, wcslen(text) + 1);
            if (units == kPieceUnits) {
                appendPiece(output, piece, units, directive, text);
            } else {
                std::vector<char16_t> big(units);
                appendPiece(output, big.data(), units, directive, text);
            }
            break;
        }
        case u'p':
            appendPiece(output, piece, kPieceUnits, directive, va_arg(args, void*));
            break;
        default:  // D O U n: nothing, and no argument
            break;
        }
        scan = letter + 1;
    }
}

Q7String& Q7String::vformat(const char16_t* format, va_list args) {
    _q7_wstring_vformat(*this, format, args);
    return *this;
}

Q7String& Q7String::format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    _q7_wstring_vformat(*this, format, args);
    va_end(args);
    return *this;
}

Q7String& Q7String::formatArgs(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    _q7_wstring_vformat(*this, format, args);
    va_end(args);
    return *this;
}

// Formats into a separate piece because the engine empties its output. This string's old text is
// kept and may even be an argument.
Q7String& Q7String::appendFormat(const char16_t* format, ...) {
    Q7String piece;
    va_list args;
    va_start(args, format);
    _q7_wstring_vformat(piece, format, args);
    va_end(args);
    return append(piece);
}

Q7String withFormat(const char16_t* format, ...) {
    Q7String result;
    va_list args;
    va_start(args, format);
    _q7_wstring_vformat(result, format, args);
    va_end(args);
    return result;
}

}  // namespace Morv
