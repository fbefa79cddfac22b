// The demonstration: a sample machine with the suite installed, the uninstaller run on it
// (with its dialogs in the terminal when one is attached, else quietly), and what it removed
// and left.
//
//   uninstall_demo [--quiet] [--purge] [--certified] [--uninstaller <file>]
//     --quiet       the quiet run even in a terminal
//     --purge       "/purge": the update service's data goes too
//     --certified   a certified build, which writes the removal's audit record
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "SampleMachine.h"
#include "wsi/machine.h"

int main(int argc, char** argv) {
    uninstall_demo::SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    bool quiet = false;
    bool purge = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--purge") {
            purge = true;
        } else if (arg == "--certified") {
            options.certified = true;
        } else if (arg == "--uninstaller" && i + 1 < argc) {
            options.uninstaller = argv[++i];
        } else {
            std::cerr << "usage: " << argv[0] << " [--quiet] [--purge] [--certified] [--uninstaller <file>]\n";
            return 2;
        }
    }
    // Dialogs need a person at a terminal to answer them.
    const char* term = std::getenv("TERM");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || term == nullptr || std::strcmp(term, "dumb") == 0)
        quiet = true;

    try {
        uninstall_demo::SampleMachine sample(options);
        std::u16string arguments = quiet ? u"/quiet" : u"";
        if (purge) arguments += arguments.empty() ? u"/purge" : u" /purge";
        std::cout << "== A sample machine with the suite installed, in " << sample.machine().root().string() << "\n"
                  << "== Running \"" << wsi::toUtf8(uninstall_demo::SampleMachine::program()) << "\""
                  << (arguments.empty() ? "" : " " + wsi::toUtf8(arguments))
                  << (quiet ? " (quiet: no window, no question)" : " (answer its dialogs with the keyboard)") << "\n"
                  << std::flush;
        const DWORD code = sample.run(arguments);
        std::cout << "== Exit code: " << code << "\n"
                  << uninstall_demo::summaryText(sample.summary()) << std::flush;
    } catch (const std::exception& e) {
        std::cerr << "the demonstration failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
