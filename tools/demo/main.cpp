// The demonstration: a sample machine with the suite installed, the uninstaller run on it
// (with its dialogs in the terminal when one is attached, else quietly), and a summary of what
// it removed and left. The machine stays in its folder afterwards for a look inside.
//
//   uninstall_demo [--install] [--quiet] [--purge] [--certified] [--fresh] [--machine <folder>] [--uninstaller <file>]
//     --install     the round trip instead: the update service installed on a fresh machine
//                   through the package workers, then removed by the uninstaller (quietly), and
//                   what differs from the machine before the install, each item with its reason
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
#include <memory>
#include <set>
#include <string>

#include "InstallRoundTrip.h"
#include "SampleMachine.h"
#include "Uninstall/AdditionalFileManager.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/UninstallInfo.h"
#include "wsi/testkit_programs.h"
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

void printChanges(const char* title, const wsi::testkit::SnapshotDifference& difference) {
    std::cout << "== " << title << " (" << difference.changes.size() << " items)\n";
    for (const std::string& line : difference.lines()) std::cout << "  " << line << "\n";
}

// The round trip of the update service on a fresh machine kept in the folder.
int installRoundTrip(const uninstall_demo::SampleOptions& options) {
    using namespace install_round_trip;
    namespace tk = wsi::testkit;
    std::unique_ptr<tk::TestMachine> machine = tk::MachineBuilder().folder(kInstallLogs).keptIn(options.keptIn).build();
    tk::systemTools(*machine);
    settleMachineBaseline();
    Morv::InstallFileLog log;
    log.start(Morv::Q7String(kInstallLogs), Morv::Q7String(u"install"), 1000);
    Morv::AdditionalFileManager files;
    Morv::InstallOptions installOptions;
    UpdateServiceManager serviceManager;
    Morv::installOptions = &installOptions;
    Morv::serviceManagerProvider = &serviceManager;
    std::cout << "== A fresh machine in " << machine->root().string() << ", with the update service's install media in "
              << wsi::toUtf8(kMedia) << "\n";
    {
        Morv::ZelboQpvManager manager;
        layOutMedia(*machine);
        const tk::MachineSnapshot before = tk::snapshotMachine(*machine);
        std::cout << "== Installing the update service's packages through the package workers: runtimes, installer "
                     "package, step chain\n"
                  << std::flush;
        const std::string failure = installThroughTheWorkers();
        if (!failure.empty()) {
            std::cerr << "the install failed: " << failure << "\n";
            return 1;
        }
        log.stop();
        installerOwnPart(*machine, options.uninstaller);
        const tk::MachineSnapshot installed = tk::snapshotMachine(*machine);
        printChanges("What the install changed", tk::compareSnapshots(before, installed));
        std::cout << "== Running \"" << wsi::toUtf8(kUninstaller) << "\" /quiet\n" << std::flush;
        const DWORD exitCode = tk::runAndWait(u"\"" + kUninstaller + u"\" /quiet");
        std::cout << "== The uninstaller ended with " << exitCode << " (" << uninstall_demo::exitCodeMeaning(exitCode)
                  << ")\n";
        const tk::MachineSnapshot after = tk::snapshotMachine(*machine);
        printChanges("What the removal changed", tk::compareSnapshots(installed, after));
        const tk::SnapshotDifference left = tk::compareSnapshots(before, after);
        std::cout << "== What differs from the machine before the install (" << left.changes.size() << " items)\n";
        const std::set<std::string> keys = changeKeys(left);
        for (const KeptItem& item : keptItems())
            if (keys.count(item.change) != 0) std::cout << "  " << item.change << "\n      why: " << item.reason << "\n";
        for (const std::string& key : keys) {
            bool named = false;
            for (const KeptItem& item : keptItems()) named = named || key == item.change;
            if (!named) std::cout << "  " << key << "\n      NOT EXPECTED: no rule keeps it\n";
        }
        tk::endStartedPrograms();
    }
    Morv::installOptions = nullptr;
    Morv::serviceManagerProvider = nullptr;
    std::cout << lookInside(machine->root()) << std::flush;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    uninstall_demo::SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    options.keptIn = DEMO_MACHINE_FOLDER;
    bool quiet = false;
    bool purge = false;
    bool fresh = false;
    bool install = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--install") {
            install = true;
        } else if (arg == "--quiet") {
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
                      << " [--install] [--quiet] [--purge] [--certified] [--fresh] [--machine <folder>] [--uninstaller <file>]\n";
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
        if (install) return installRoundTrip(options);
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
