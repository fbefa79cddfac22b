// msiexec: removes an installed product of the simulated machine with what its package
// declared (files, registry values, services, firewall rules):
//   msiexec /x <product code> [/qn|/quiet] [/norestart] [PROPERTY=value ...]
// Exit codes: 0 removed, 1605 not installed, 1639 a bad command line. Installing is not
// offered (1619 for /i).
#include <iostream>

#include <cstdio>

#include "msi.h"
#include "wsi/registry_store.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/records.h"

namespace {
constexpr int kInvalidCommandLine = 1639;
constexpr int kPackageNotOpened = 1619;
}  // namespace

namespace {

int run() {
    const std::u16string line = GetCommandLineW();
    wsi::appendToolLog("msiexec", line);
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
    return static_cast<int>(wsi::removeProduct(product));
}

}  // namespace

// The full 32-bit exit code goes into the process table.
int main() {
    // A damaged store fails the tool; it never reports success over records it could not read.
    ExitProcess(static_cast<UINT>(wsi::reg::failClosed<int>(1, [] { return run(); }, [](DWORD code) {
        std::fprintf(stderr, "the machine's registry cannot be %s (error %u)\n", code == 1013 ? "written" : "read",
                     static_cast<unsigned>(code));
    })));
}
