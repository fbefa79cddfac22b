// netsh: the firewall commands of the simulated machine,
//   advfirewall firewall add rule name=<n> dir=in|out action=allow|block [program=<path>] [enable=yes|no]
//   advfirewall firewall delete rule name=<n> [program=<path>]
// A command line with a misplaced quote or another unsafe character, an unknown key or a key
// given twice is refused as a whole. Deleting takes the name and, as Windows does, the
// program: given, only the rules of that name for that program go. What it prints goes into
// the machine's tools.log.
#include <ostream>
#include <set>

#include "wsi/registry_store.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/process_table.h"
#include "wsi/records.h"

namespace {

int run(std::ostream& out) {
    const std::u16string line = GetCommandLineW();
    std::vector<std::u16string> args;
    if (!wsi::splitToolArguments(line, args)) {
        out << "The command line holds a quote or character that is not allowed; nothing was changed.\n";
        return 1;
    }
    auto is = [&](size_t i, const char16_t* word) { return i < args.size() && wsi::equalNoCase(args[i], word); };
    // The firewall's rules are the machine's: changing them takes an elevated administrator.
    if (!wsi::machine().isElevated() && !wsi::equalNoCase(wsi::ownUser(), u"SYSTEM")) {
        out << "The requested operation requires elevation (Run as administrator).\n";
        return 1;
    }
    if (!is(0, u"advfirewall") || !is(1, u"firewall") || !is(3, u"rule") || !(is(2, u"add") || is(2, u"delete"))) {
        out << "The following command was not found: " << wsi::toUtf8(line) << "\n";
        return 1;
    }
    wsi::FirewallRule rule;
    bool haveName = false, haveDir = false, haveAction = false;
    std::set<std::u16string> seen;
    for (size_t i = 4; i < args.size(); ++i) {
        const size_t eq = args[i].find(u'=');
        if (eq == std::u16string::npos) {
            out << "A specified value is not valid.\n";
            return 1;
        }
        const std::u16string key = wsi::foldCase(args[i].substr(0, eq));
        // A key given twice means a value carried more arguments than its caller meant.
        if (!seen.insert(key).second) {
            out << "A specified value is not valid.\n";
            return 1;
        }
        const std::u16string value = args[i].substr(eq + 1);
        if (is(2, u"delete") && key != u"NAME" && key != u"PROGRAM") {
            out << "A specified value is not valid.\nUsage: delete rule name=<string> [program=<path>]\n";
            return 1;
        }
        if (key == u"NAME") {
            rule.name = value;
            haveName = !value.empty();
        } else if (key == u"DIR") {
            if (!wsi::equalNoCase(value, u"in") && !wsi::equalNoCase(value, u"out")) {
                out << "A specified value is not valid.\n";
                return 1;
            }
            rule.direction = wsi::equalNoCase(value, u"in") ? u"In" : u"Out";
            haveDir = true;
        } else if (key == u"ACTION") {
            if (!wsi::equalNoCase(value, u"allow") && !wsi::equalNoCase(value, u"block") && !wsi::equalNoCase(value, u"bypass")) {
                out << "A specified value is not valid.\n";
                return 1;
            }
            rule.action = wsi::equalNoCase(value, u"allow") ? u"Allow" : wsi::equalNoCase(value, u"block") ? u"Block" : u"Bypass";
            haveAction = true;
        } else if (key == u"PROGRAM") {
            rule.program = value;
        } else if (key == u"ENABLE") {
            rule.enabled = wsi::equalNoCase(value, u"yes");
        } else {
            out << "A specified value is not valid.\n";
            return 1;
        }
    }
    if (is(2, u"add")) {
        if (!haveName || !haveDir || !haveAction) {
            out << "A specified value is not valid.\nUsage: add rule name=<string> dir=in|out action=allow|block|bypass\n";
            return 1;
        }
        wsi::addFirewallRule(rule);
        out << "Ok.\n\n";
        return 0;
    }
    if (!haveName) {
        out << "A specified value is not valid.\nUsage: delete rule name=<string>\n";
        return 1;
    }
    const size_t removed = wsi::deleteFirewallRules(rule.name, rule.program);
    if (removed == 0) {
        out << "\nNo rules match the specified criteria.\n\n";
        return 1;
    }
    out << "\nDeleted " << removed << " rule(s).\nOk.\n\n";
    return 0;
}

}  // namespace

int main() { wsi::runTool("netsh", run); }
