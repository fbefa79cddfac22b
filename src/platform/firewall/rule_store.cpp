// The firewall's rule table, kept where Windows keeps it: one text value per rule in the
// firewall policy's registry key, in the rule text form, so "|" may never appear inside a value.
#include <cstring>
#include <fstream>

#include "wsi/install_store.h"
#include "wsi/kernel.h"
#include "wsi/records.h"
#include "wsi/registry_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

// Where Windows keeps the rules: one text value per rule, named by the rule's id.
const std::u16string kRulesKey =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";

// Builds a braced id from 16 random bytes, two hex digits a byte. The dashes go in before bytes 4,
// 6, 8 and 10, which gives digit groups of 8-4-4-4-12 and 38 characters with the braces.
std::u16string newRuleId() {
    unsigned char bytes[16] = {};
    std::ifstream in("/dev/urandom", std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    static const char16_t* digits = u"0123456789ABCDEF";
    std::u16string id = u"{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id += u'-';
        id += digits[bytes[i] >> 4];
        id += digits[bytes[i] & 15];
    }
    return id + u"}";
}

// Writes the fields in the form parseRule reads back. An enabled inbound block rule without a
// program becomes "v2.10|Action=Block|Active=TRUE|Dir=In|Name=X|". No value is escaped here, so
// the caller must have refused "|" already.
std::u16string ruleText(const FirewallRule& r) {
    std::u16string text = u"v2.10|Action=" + r.action + u"|Active=" + (r.enabled ? u"TRUE" : u"FALSE") +
                          u"|Dir=" + r.direction + u"|";
    if (!r.program.empty()) text += u"App=" + r.program + u"|";
    return text + u"Name=" + r.name + u"|";
}

// Refuses only text that doesn't begin with "v2.". Fields may come in any order, unknown keys are
// skipped, and a repeated key keeps its last value.
std::optional<FirewallRule> parseRule(const std::u16string& line) {
    if (line.rfind(u"v2.", 0) != 0) return std::nullopt;
    FirewallRule r;
    std::u16string field;
    size_t start = line.find(u'|');
    // The text before the first bar is the version, so fields start after it. The second condition
    // ends the loop at a closing bar, which has no field behind it.
    while (start != std::u16string::npos && start + 1 < line.size()) {
        const size_t end = line.find(u'|', start + 1);
        field = line.substr(start + 1, end == std::u16string::npos ? std::u16string::npos : end - start - 1);
        // Splits at the first "=" only, so "Name=a=b" yields the name "a=b".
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

// Keeps the order of the registry values and leaves out those parseRule refuses. A missing key
// counts as an empty table.
std::vector<FirewallRule> load(const reg::Key* rules) {
    std::vector<FirewallRule> out;
    if (rules == nullptr) return out;
    for (const auto& v : rules->values)
        if (auto r = parseRule(textOfRegistryData(v.data))) out.push_back(*r);
    return out;
}

}  // namespace

// Refuses control characters, the double quote and the bar that separates fields in ruleText.
// Spaces and an empty value pass.
bool safeToolValue(std::u16string_view value) {
    for (char16_t c : value)
        if (c < 0x20 || c == u'"' || c == u'|' || c == 0x7F) return false;
    return true;
}

std::vector<FirewallRule> firewallRules() {
    const auto hive = reg::requireHive("HKLM");
    return hive ? load(hive->find(kRulesKey)) : std::vector<FirewallRule>{};
}

// Checks all four texts before the hive is touched; a refused rule is dropped without any sign to
// the caller.
void addFirewallRule(const FirewallRule& rule) {
    if (!safeToolValue(rule.name) || !safeToolValue(rule.program) || !safeToolValue(rule.direction) ||
        !safeToolValue(rule.action))
        return;
    reg::changeHive("HKLM", [&](reg::Hive& hive, bool& changed) -> long {
        bool created = false;
        reg::Key* rules = hive.create(kRulesKey, created, wallClockFileTime());
        // Appends without looking for an equal rule, so one name can stand in the table several
        // times, each under its own new id.
        rules->values.push_back({newRuleId(), 1, registryTextData(ruleText(rule))});
        changed = true;
        return 0;
    });
}

// Removes every rule whose name matches without regard to case, and returns how many went. An
// empty program matches rules for any program; otherwise both must match.
size_t deleteFirewallRules(std::u16string_view name, std::u16string_view program) {
    size_t removed = 0;
    reg::changeHive("HKLM", [&](reg::Hive& hive, bool& changed) -> long {
        reg::Key* rules = hive.find(kRulesKey);
        if (rules == nullptr) return 0;
        // A value parseRule can't read never matches, so it stays in the table.
        removed = std::erase_if(rules->values, [&](const reg::Value& v) {
            const auto r = parseRule(textOfRegistryData(v.data));
            return r && equalNoCase(r->name, name) && (program.empty() || equalNoCase(r->program, program));
        });
        changed = removed != 0;
        return 0;
    });
    return removed;
}

}  // namespace wsi

namespace wsi {

// Splits a command line into its arguments, leaving out the program name: tool.exe add name="My
// Rule" gives "add" and "name=My Rule". On false, the list may still hold the arguments read
// before the bad one.
bool splitToolArguments(std::u16string_view line, std::vector<std::u16string>& arguments) {
    arguments.clear();
    size_t i = 0;
    // The program name, as CreateProcessW wrote it.
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    // A quoted program name may contain blanks; an unquoted one ends at the first blank.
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
                // The text between the quotes is taken whole, blanks included, and the quotes are
                // dropped. An argument of just two quotes therefore arrives as an empty string.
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
        // The quotes are gone by now, so this refuses bars and control characters, a tab inside
        // quotes among them.
        if (!safeToolValue(token)) return false;
        arguments.push_back(token);
    }
}

}  // namespace wsi
