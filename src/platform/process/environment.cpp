// The Windows environment of the process: a table of the stand-in (see wsi/environment.h).
#include "wsi/environment.h"

#include <mutex>
#include <utility>

#include "wsi/machine.h"
#include "wsi/path.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace wsi {

namespace {

// The lock guards the vector and every access after the filling takes it. The vector keeps the
// order in which variables arrived, and a lookup takes the first name that matches without regard
// to case.
struct Table {
    std::mutex lock;
    std::vector<std::pair<std::u16string, std::u16string>> variables;
};

// Filled once: from the block the starter gave, or, for a program started from the host, from
// the host environment as it is at the first use (the stand-in's own settings left out).
Table& table() {
    // A static's initializer runs once even when several threads arrive together, so the filling
    // needs no lock. The table is not deleted, which keeps it usable for code that runs while the
    // process exits.
    static Table* t = [] {
        auto* made = new Table;
        std::vector<std::string> entries;
        if (const auto given = controlVariable("WSI_ENVIRONMENT")) {
            entries = decodedEnvironment(*given);
        } else {
            for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
        }
        for (const auto& entry : entries) {
            // The search starts at the second character because a name may itself begin with "=":
            // "=C:=C:\dir" splits into "=C:" and "C:\dir". An entry without a later "=" is
            // dropped.
            const size_t eq = entry.find('=', 1);
            if (eq == std::string::npos || isControlName(std::string_view(entry).substr(0, eq))) continue;
            made->variables.emplace_back(toUtf16(entry.substr(0, eq)), toUtf16(entry.substr(eq + 1)));
        }
        return made;
    }();
    return *t;
}

// substr clips at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Returns a copy made under the lock, so a later change cannot reach it. No value means the
// variable is not set, which differs from one set to an empty text.
std::optional<std::u16string> windowsVariable(std::u16string_view name) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& [known, value] : t.variables)
        if (equalNoCase(known, name)) return value;
    return std::nullopt;
}

bool setWindowsVariable(std::u16string_view name, const std::optional<std::u16string>& value) {
    // windowsEnvironment joins name and value with "=", so a name holding one could not be told
    // from its value.
    if (name.empty() || name.find(u'=') != std::u16string_view::npos) return false;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto it = t.variables.begin(); it != t.variables.end(); ++it) {
        if (!equalNoCase(it->first, name)) continue;
        // The erase invalidates the iterator, so the function has to return before the loop
        // advances. A replaced value keeps the spelling of the name already in the table.
        if (value) it->second = *value; else t.variables.erase(it);
        return true;
    }
    if (value) t.variables.emplace_back(std::u16string(name), *value);
    // Removing a variable that is not there also counts as success.
    return true;
}

std::vector<std::u16string> windowsEnvironment() {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::vector<std::u16string> out;
    out.reserve(t.variables.size());
    for (const auto& [name, value] : t.variables) out.push_back(name + u"=" + value);
    return out;
}

// Entries joined by 0x01; "%" and 0x01 inside an entry written as "%25" and "%01".
std::string encodedEnvironment(const std::vector<std::string>& entries) {
    std::string out;
    for (const auto& entry : entries) {
        if (!out.empty()) out += '\x01';
        for (char c : entry) {
            // The escape sign is escaped too, so text that looks like an escape survives the round
            // trip: "%01" is written as "%2501", and decoding turns "%25" into "%" and leaves "01"
            // as it is.
            if (c == '%') out += "%25";
            else if (c == '\x01') out += "%01";
            else out += c;
        }
    }
    return out;
}

std::vector<std::string> decodedEnvironment(std::string_view encoded) {
    std::vector<std::string> out;
    // Without this the push after the loop would turn an empty text into one empty entry.
    if (encoded.empty()) return out;
    std::string entry;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '\x01') {
            out.push_back(std::move(entry));
            // A moved-from string has an unspecified value, so it is emptied before the next entry
            // is collected.
            entry.clear();
        } else if (c == '%' && encoded.substr(i + 1, 2) == "25") {
            entry += '%';
            i += 2;
        } else if (c == '%' && encoded.substr(i + 1, 2) == "01") {
            entry += '\x01';
            i += 2;
        } else {
            entry += c;
        }
    }
    // The last entry has no separator behind it to push it.
    out.push_back(std::move(entry));
    return out;
}

bool passesToHost(std::string_view entry) {
    // The "=" belongs to each name, so "PATHEXT=" does not pass as "PATH=". The comparison minds
    // the case, as host variables do.
    static constexpr std::string_view kNames[] = {"PATH=", "HOME=", "TERM=", "TMPDIR=", "LANG=", "LANGUAGE=",
                                                  "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=", "TSAN_OPTIONS="};
    for (const auto& name : kNames)
        if (startsWith(entry, name)) return true;
    // The locale categories (LC_ALL, LC_CTYPE, ...) name installed locales; LOCPATH is no such name.
    return startsWith(entry, "LC_") && entry.find('=') != std::string_view::npos;
}

}  // namespace wsi
