#include "Uninstall/FirewallHelpers.h"

#include <string>

#include "Uninstall/ProcessHelpers.h"

namespace Morv {

namespace {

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

}  // namespace Morv
