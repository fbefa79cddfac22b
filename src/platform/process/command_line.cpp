// Splitting command lines as Windows programs do, and the module probing of CreateProcessW.
#include "wsi/command_line.h"

#include <cstring>

#include "wsi/base_api.h"
#include "wsi/process_api.h"
#include "shellapi.h"

namespace wsi {

namespace {
// Only these two characters separate arguments; a line feed is an ordinary character of an
// argument.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }
}  // namespace

// The first word follows simpler rules than the rest, and it is pushed even when empty, so the
// result has at least one item: an empty line gives one empty name.
std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> out;
    size_t i = 0;
    // The program name: no escapes, a quote only groups.
    std::u16string name;
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"') name += line[i++];
        // Steps over the closing quote; without one the name ran to the end of the line. Text
        // directly behind the quote starts the first argument, so "a"b gives a and b.
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !isBlank(line[i])) name += line[i++];
    }
    out.push_back(name);
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        // Blanks at the end of the line thus add no empty argument.
        if (i >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        // A blank ends the argument only outside quotes. An empty pair of quotes toggles twice and
        // leaves arg empty, which is still pushed as an argument.
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            if (line[i] == u'\\') {
                // Backslashes are counted as a run, because their meaning depends on whether a
                // quote follows the last of them.
                size_t count = 0;
                while (i < line.size() && line[i] == u'\\') {
                    ++count;
                    ++i;
                }
                if (i < line.size() && line[i] == u'"') {
                    // Each pair before a quote gives one backslash. Three and a quote give one
                    // backslash and a literal quote; two and a quote give one backslash, and the
                    // quote is left for the next pass to open or close a group.
                    arg.append(count / 2, u'\\');
                    if (count % 2 == 1) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    // Away from a quote backslashes stand for themselves, so paths such as
                    // C:\dir\x need no doubling.
                    arg.append(count, u'\\');
                }
            } else if (line[i] == u'"') {
                // Two quotes inside a group give one literal quote and the group stays open:
                // "a""b" becomes a"b.
                if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        out.push_back(arg);
    }
    return out;
}

// Lists the possible readings of an unquoted program name, shortest first, and createProcess takes
// the first that names a file. "C:\My Tools\run x" gives "C:\My", "C:\My Tools\run" and the whole
// line.
std::vector<ModuleCandidate> moduleCandidates(std::u16string_view line) {
    std::vector<ModuleCandidate> out;
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    line = line.substr(start);
    if (!line.empty() && line[0] == u'"') {
        // A quoted name leaves nothing to guess, so it is the only candidate. For "ab" the closing
        // quote is at 3 and the length is 3 - 1 = 2; without a closing quote the rest of the line
        // is taken.
        const size_t close = line.find(u'"', 1);
        out.push_back({std::u16string(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1))});
        return out;
    }
    // Cuts only at the first blank of a run, so several blanks in a row do not repeat a candidate.
    for (size_t i = 0; i < line.size(); ++i)
        if (isBlank(line[i]) && i > 0 && !isBlank(line[i - 1])) out.push_back({std::u16string(line.substr(0, i))});
    size_t end = line.size();
    while (end > 0 && isBlank(line[end - 1])) --end;
    // The size check avoids a duplicate when the line ends in blanks: for "a" with two blanks
    // behind it the loop has already added "a", and end is 1 as well.
    if (end > 0 && (out.empty() || out.back().module.size() != end))
        out.push_back({std::u16string(line.substr(0, end))});
    return out;
}

// A dot counts only in the last part of the path: "C:\v1.2\tool" gets ".exe", while "tool.com" and
// "tool." stay as they are.
std::u16string withDefaultExtension(std::u16string_view module) {
    const size_t slash = module.find_last_of(u"\\/");
    const size_t dot = module.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return std::u16string(module) + u".exe";
    return std::u16string(module);
}

}  // namespace wsi

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count) {
    if (count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> args;
    if (commandLine == nullptr || *commandLine == 0) {
        // An empty line gives the program's own path as its only argument.
        WCHAR self[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        args.push_back(self);
    } else {
        args = wsi::splitCommandLine(commandLine);
    }
    // One block: the pointer array followed by the texts, released by one LocalFree.
    size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
    // The extra one is each text's closing zero. For "a" and "bc" that makes 2 + 3 = 5 characters
    // behind three pointers.
    for (const auto& a : args) bytes += (a.size() + 1) * sizeof(WCHAR);
    auto* block = static_cast<LPWSTR*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, bytes));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The texts start behind the pointer array, including its closing null slot.
    auto* text = reinterpret_cast<WCHAR*>(block + args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i) {
        block[i] = text;
        std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
        text += args[i].size() + 1;
    }
    // Ends the array as in argv; this slot is not part of the count.
    block[args.size()] = nullptr;
    *count = static_cast<int>(args.size());
    return block;
}
