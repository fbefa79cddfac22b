// msiexec: removes an installed product of the simulated machine with what its package
// declared (files, registry values, services, firewall rules):
//   msiexec /x <product code> [/qn|/quiet] [/norestart] [PROPERTY=value ...]
// Exit codes: 0 removed, 1605 not installed, 1639 a bad command line. Installing is not
// offered (1619 for /i). What it prints goes into the machine's tools.log.
#include <ostream>

#include "msi.h"
#include "wsi/registry_store.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/process_table.h"
#include "wsi/records.h"

namespace {
constexpr int kInvalidCommandLine = 1639;
constexpr int kPackageNotOpened = 1619;
constexpr int kForbidden = 1625;  // ERROR_INSTALL_PACKAGE_REJECTED
}  // namespace

namespace {

// Windows Installer says nothing on the console; its result is the exit code.
int run(std::ostream&) {
    const std::u16string line = GetCommandLineW();
    std::vector<std::u16string> args;
    if (!wsi::splitToolArguments(line, args)) return kInvalidCommandLine;
    std::u16string product;
    bool remove = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        if (a.size() >= 2 && (a[0] == u'/' || a[0] == u'-')) {
            const std::u16string option = wsi::foldCase(a.substr(1));
            if (option[0] == u'X') {
                remove = true;
                if (option.size() > 1) product = a.substr(2);
                else if (i + 1 < args.size()) product = args[++i];
            } else if (option[0] == u'I') {
                return kPackageNotOpened;
            } else if (option[0] == u'Q' || option == u"QUIET" || option == u"NORESTART" || option == u"PASSIVE") {
                // UI level and restart behaviour mean nothing here.
            } else {
                return kInvalidCommandLine;
            }
        } else if (a.find(u'=') == std::u16string::npos) {
            return kInvalidCommandLine;
        }
    }
    if (!remove || wsi::canonicalGuid(product).empty()) return kInvalidCommandLine;
    // Removing a product of the machine takes an elevated administrator (or SYSTEM).
    if (!wsi::machine().isElevated() && !wsi::equalNoCase(wsi::ownUser(), u"SYSTEM")) return kForbidden;
    return static_cast<int>(wsi::removeProduct(product));
}

}  // namespace

int main() { wsi::runTool("msiexec", run); }
