// Inbound firewall rules for programs, through netsh.
#pragma once

#include <windows.h>

namespace Morv {

// Adds a rule that lets the program receive connections, or (add false) deletes the rules of
// that name for that program (every rule of the name when no program is given). The rule name and the program path each go to netsh as one quoted argument:
// a text holding a quote, or ending in a backslash, is refused with ERROR_INVALID_NAME and
// netsh is not run. 0 or the error of starting netsh; netsh's own answer is not looked at.
DWORD setFirewallRule(LPCWSTR programPath, LPCWSTR ruleName, bool add, DWORD timeout);

}  // namespace Morv
