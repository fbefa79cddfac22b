// The demonstration: a sample machine with the suite installed, the uninstaller run on it
// (with its dialogs in the terminal when one is attached, else quietly), and a summary of what
// it removed and left. The machine stays in its folder afterwards for a look inside.
//
//   uninstall_demo [--quiet] [--purge] [--certified] [--fresh] [--machine <folder>] [--uninstaller <file>]
//     --quiet       the quiet run even in a terminal
//     --purge       "/purge": the update service's data goes too
//     --certified   a certified build, which writes the removal's audit record
//     --fresh       removes the machine of an earlier run first
//     --machine     the folder the machine is made and kept in (default: the build's demo-machine)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "SampleMachine.h"
#include "wsi/machine.h"

namespace {

// What the machine's folder holds, and how to start again.
std::string lookInside(const std::filesystem::path& root) {
    std::error_code ec;
    const bool tools = std::filesystem::exists(root / "tools.log", ec);
    return "== The machine stays in " + root.string() + " (its files: fs/C, its registry as text: registry/*.reg" +
           (tools ? ", what the stand-in tools printed: tools.log" : "") +
           "); tools/demo.sh --fresh runs the demo again on a fresh one\n";
}

}  // namespace

int main(int argc, char** argv) {
    uninstall_demo::SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    options.keptIn = DEMO_MACHINE_FOLDER;
    bool quiet = false;
    bool purge = false;
    bool fresh = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--purge") {
            purge = true;
        } else if (arg == "--certified") {
            options.certified = true;
        } else if (arg == "--fresh") {
            fresh = true;
        } else if (arg == "--machine" && i + 1 < argc) {
            options.keptIn = std::filesystem::absolute(argv[++i]);
        } else if (arg == "--uninstaller" && i + 1 < argc) {
            options.uninstaller = argv[++i];
        } else {
            std::cerr << "usage: " << argv[0]
                      << " [--quiet] [--purge] [--certified] [--fresh] [--machine <folder>] [--uninstaller <file>]\n";
            return 2;
        }
    }
    // Dialogs need a person at a terminal to answer them.
    const char* term = std::getenv("TERM");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || term == nullptr || std::strcmp(term, "dumb") == 0)
        quiet = true;

    try {
        std::error_code ec;
        if (std::filesystem::exists(options.keptIn, ec)) {
            if (!fresh) {
                std::cerr << "The machine of an earlier run is still in " << options.keptIn.string()
                          << ". Look at it there, or run the demo again with --fresh (tools/demo.sh --fresh), which "
                             "removes it and starts on a fresh one.\n";
                return 2;
            }
            wsi::testkit::removeKeptMachine(options.keptIn);
        }
        uninstall_demo::SampleMachine sample(options);
        std::u16string arguments = quiet ? u"/quiet" : u"";
        if (purge) arguments += arguments.empty() ? u"/purge" : u" /purge";
        std::cout << "== A sample machine with the suite installed, in " << sample.root().string() << "\n";
        if (options.certified)
            std::cout << "== A certified build: it removes none of its own packages and writes the removal's audit "
                         "record into the server's database\n";
        std::cout << "== Running \"" << wsi::toUtf8(uninstall_demo::SampleMachine::program()) << "\""
                  << (arguments.empty() ? "" : " " + wsi::toUtf8(arguments))
                  << (quiet ? " (quiet: no window, no question)" : " (answer its dialogs with the keyboard)") << "\n"
                  << std::flush;
        sample.run(arguments);
        const uninstall_demo::RemovalSummary summary = sample.summary();
        const std::filesystem::path comparison = sample.root() / "removal-comparison.txt";
        std::ofstream(comparison, std::ios::binary) << uninstall_demo::comparisonText(summary);
        std::cout << uninstall_demo::summaryText(summary)
                  << "== The full comparison, item by item with sizes, hashes and the registry's bookkeeping: "
                  << comparison.string() << "\n"
                  << lookInside(sample.root()) << std::flush;
    } catch (const std::exception& e) {
        std::cerr << "the demonstration failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
