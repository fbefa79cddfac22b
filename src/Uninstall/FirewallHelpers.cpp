#include "Uninstall/FirewallHelpers.h"

#include <string>

#include "Q7Foundation/Q7String.h"

#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/ProcessHelpers.h"

namespace Morv {

namespace {

const char16_t kRulesKey[] =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";

// One field of a rule's text ("v2.10|Action=Allow|App=C:\\...|Name=...|").
std::u16string ruleField(const std::u16string& text, std::u16string_view field) {
    const std::u16string start = u"|" + std::u16string(field) + u"=";
    const size_t at = text.find(start);
    if (at == std::u16string::npos) return {};
    const size_t from = at + start.size();
    const size_t end = text.find(u'|', from);
    return text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
}

// netsh's parameters are kept to 1023 characters.
constexpr size_t kMaxParameters = 1023;

// A text that stays one argument between quotes: no quote of its own, and no backslash
// before the closing quote (it would escape it).
bool quotable(LPCWSTR text) {
    if (text == nullptr) return false;
    const std::u16string_view view(text);
    return view.find(u'"') == std::u16string_view::npos && (view.empty() || view.back() != u'\\');
}

}  // namespace

DWORD setFirewallRule(LPCWSTR programPath, LPCWSTR ruleName, bool add, DWORD timeout) {
    const bool forProgram = programPath != nullptr && programPath[0] != 0;
    if (!quotable(ruleName) || ((add || forProgram) && !quotable(programPath))) return ERROR_INVALID_NAME;
    std::u16string parameters;
    if (add)
        parameters = u"advfirewall firewall add rule name=\"" + std::u16string(ruleName) +
                     u"\" dir=in action=allow program=\"" + std::u16string(programPath) + u"\" enable=yes";
    else
        parameters = u"advfirewall firewall delete rule name=\"" + std::u16string(ruleName) + u"\"";
    // Only the rule for this program: another program's rule of the same name is not ours.
    if (!add && forProgram) parameters += u" program=\"" + std::u16string(programPath) + u"\"";
    if (parameters.size() > kMaxParameters) return ERROR_FILENAME_EXCED_RANGE;
    return shellExecuteAndWait(parameters.c_str(), timeout);
}

std::vector<ProgramFirewallRule> programFirewallRules() {
    std::vector<ProgramFirewallRule> rules;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRulesKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return rules;
    for (DWORD index = 0;; ++index) {
        char16_t name[256] = {};
        DWORD nameLength = 256;
        char16_t data[2048] = {};
        // One unit short, so that the text always ends.
        DWORD size = sizeof data - sizeof(char16_t);
        DWORD type = 0;
        const LSTATUS rc =
            RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        if (rc == ERROR_MORE_DATA) continue;  // no rule of a program is that long
        if (rc != ERROR_SUCCESS) break;
        if (type != REG_SZ) continue;
        const std::u16string text(data);
        ProgramFirewallRule rule{ruleField(text, u"Name"), ruleField(text, u"App")};
        if (!rule.program.empty()) rules.push_back(std::move(rule));
    }
    RegCloseKey(key);
    return rules;
}

std::u16string firewallRuleProgramPath(const ProgramFirewallRule& rule) {
    // The firewall service is a native component: it expands the text as a 64-bit process does.
    return fullLocalPath(nativeExpandedText(rule.program));
}

std::vector<ProgramFirewallRule> firewallRulesBelow(const std::u16string& fileName, const std::u16string& folder) {
    std::vector<ProgramFirewallRule> found;
    const Q7String name(fileName.c_str());
    for (ProgramFirewallRule& rule : programFirewallRules()) {
        if (!Q7String(rule.name.c_str()).equalsIgnoreCase(name)) continue;
        const std::u16string program = firewallRuleProgramPath(rule);
        const size_t slash = program.rfind(u'\\');
        if (slash == std::u16string::npos || !Q7String(program.substr(slash + 1).c_str()).equalsIgnoreCase(name)) continue;
        if (isSuiteItem(program, folder)) found.push_back(std::move(rule));
    }
    return found;
}

}  // namespace Morv
