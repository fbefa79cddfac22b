// The firewall's rule table: one rule a line in firewall/rules.txt, in the text form Windows
// keeps its rules in, so "|" may never appear inside a value.
#include <sstream>

#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

std::filesystem::path folder() { return machine().store("firewall"); }
std::filesystem::path lockFile() { return folder() / ".lock"; }

std::u16string ruleText(const FirewallRule& r) {
    std::u16string text = u"v2.10|Action=" + r.action + u"|Active=" + (r.enabled ? u"TRUE" : u"FALSE") +
                          u"|Dir=" + r.direction + u"|";
    if (!r.program.empty()) text += u"App=" + r.program + u"|";
    return text + u"Name=" + r.name + u"|";
}

std::optional<FirewallRule> parseRule(const std::u16string& line) {
    if (line.rfind(u"v2.", 0) != 0) return std::nullopt;
    FirewallRule r;
    std::u16string field;
    size_t start = line.find(u'|');
    while (start != std::u16string::npos && start + 1 < line.size()) {
        const size_t end = line.find(u'|', start + 1);
        field = line.substr(start + 1, end == std::u16string::npos ? std::u16string::npos : end - start - 1);
        const size_t eq = field.find(u'=');
        if (eq != std::u16string::npos) {
            const std::u16string key = field.substr(0, eq), value = field.substr(eq + 1);
            if (key == u"Action") r.action = value;
            else if (key == u"Active") r.enabled = value == u"TRUE";
            else if (key == u"Dir") r.direction = value;
            else if (key == u"App") r.program = value;
            else if (key == u"Name") r.name = value;
        }
        start = end;
    }
    return r;
}

std::vector<FirewallRule> load() {
    std::vector<FirewallRule> out;
    std::istringstream in(readWholeFile(folder() / "rules.txt"));
    std::string line;
    while (std::getline(in, line))
        if (auto r = parseRule(toUtf16(line))) out.push_back(*r);
    return out;
}

void store(const std::vector<FirewallRule>& rules) {
    std::string text;
    for (const auto& r : rules) text += toUtf8(ruleText(r)) + "\n";
    writeFileAtomically(folder() / "rules.txt", text);
}

}  // namespace

bool safeToolValue(std::u16string_view value) {
    for (char16_t c : value)
        if (c < 0x20 || c == u'"' || c == u'|' || c == 0x7F) return false;
    return true;
}

std::vector<FirewallRule> firewallRules() {
    FileLock lock(lockFile(), false);
    return load();
}

void addFirewallRule(const FirewallRule& rule) {
    if (!safeToolValue(rule.name) || !safeToolValue(rule.program) || !safeToolValue(rule.direction) ||
        !safeToolValue(rule.action))
        return;
    FileLock lock(lockFile(), true);
    auto rules = load();
    rules.push_back(rule);
    store(rules);
}

size_t deleteFirewallRules(std::u16string_view name, std::u16string_view program) {
    FileLock lock(lockFile(), true);
    auto rules = load();
    const size_t before = rules.size();
    std::erase_if(rules, [&](const FirewallRule& r) {
        return equalNoCase(r.name, name) && (program.empty() || equalNoCase(r.program, program));
    });
    const size_t removed = before - rules.size();
    if (removed != 0) store(rules);
    return removed;
}

}  // namespace wsi

namespace wsi {

bool splitToolArguments(std::u16string_view line, std::vector<std::u16string>& arguments) {
    arguments.clear();
    size_t i = 0;
    // The program name, as CreateProcessW wrote it.
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i < line.size() && line[i] == u'"') {
        const size_t close = line.find(u'"', i + 1);
        if (close == std::u16string_view::npos) return false;
        i = close + 1;
    } else {
        while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
    }
    for (;;) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        if (i >= line.size()) return true;
        std::u16string token;
        bool quotedOnce = false;
        while (i < line.size() && line[i] != u' ' && line[i] != u'\t') {
            const char16_t c = line[i];
            if (c == u'"') {
                // Opens only at the start of the token or of its value, and only once.
                const bool atValue = token.empty() || token.back() == u'=';
                if (!atValue || quotedOnce) return false;
                const size_t close = line.find(u'"', i + 1);
                if (close == std::u16string_view::npos) return false;
                token.append(line.substr(i + 1, close - i - 1));
                quotedOnce = true;
                i = close + 1;
                // The closing quote must end the token.
                if (i < line.size() && line[i] != u' ' && line[i] != u'\t') return false;
                continue;
            }
            token += c;
            ++i;
        }
        if (!safeToolValue(token)) return false;
        arguments.push_back(token);
    }
}

}  // namespace wsi
