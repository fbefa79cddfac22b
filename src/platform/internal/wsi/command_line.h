// The Windows command-line rules: how a program's arguments are split, and which module
// names CreateProcessW tries for a command line without an application name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wsi {

// The rules of CommandLineToArgvW: the program name ends at the first blank, or at the
// closing quote when it starts with one, with no escapes; then arguments are separated by
// blanks and tabs, quotes group, 2n backslashes before a quote give n backslashes and a
// grouping quote, 2n+1 give n backslashes and a literal quote, and "" inside a quoted part
// gives a literal quote.
std::vector<std::u16string> splitCommandLine(std::u16string_view commandLine);

// One way of reading the module from a command line: the module text as written (quotes
// removed) and whether more candidates may follow when it does not exist.
struct ModuleCandidate {
    std::u16string module;
};

// The module names CreateProcessW tries, in order: for a quoted start the quoted text only;
// otherwise the text up to each blank in turn, and finally the whole line.
std::vector<ModuleCandidate> moduleCandidates(std::u16string_view commandLine);

// ".exe" is added when the last component has no extension.
std::u16string withDefaultExtension(std::u16string_view module);

}  // namespace wsi
