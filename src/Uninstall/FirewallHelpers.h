// Inbound firewall rules for programs, through netsh.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Morv {

// Adds a rule that lets the program receive connections, or (add false) deletes the rules of
// that name for that program (every rule of the name when no program is given). The rule name and the program path each go to netsh as one quoted argument:
// a text holding a quote, or ending in a backslash, is refused with ERROR_INVALID_NAME and
// netsh is not run. 0 or the error of starting netsh; netsh's own answer is not looked at.
DWORD setFirewallRule(LPCWSTR programPath, LPCWSTR ruleName, bool add, DWORD timeout);

// A rule for a program as the firewall keeps it, its name and program as they were written.
struct ProgramFirewallRule {
    std::u16string name;
    std::u16string program;
};

// The firewall's rules that name a program, read from where Windows keeps them; empty when
// they cannot be read.
std::vector<ProgramFirewallRule> programFirewallRules();

// The full path of the program a rule names, its environment variables expanded as the
// firewall expands them; empty when it names no full local path.
std::u16string firewallRuleProgramPath(const ProgramFirewallRule& rule);

// The rules named after the program file (ignoring case) whose program, made full, is a file of
// that name below the folder, however its path is written.
std::vector<ProgramFirewallRule> firewallRulesBelow(const std::u16string& fileName, const std::u16string& folder);

}  // namespace Morv
