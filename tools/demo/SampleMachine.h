// The sample machine of the demonstration: a simulated machine with the suite installed as
// its installation leaves it (registry values, program files, running programs and services,
// installed products, firewall rules, start-up and Start-menu shortcuts, the update service's
// downloads and profile, the administration database with its audit table, a file of the
// user's), the uninstaller in "<install root>\InstallUpdate", and a summary of what a run of
// the uninstaller removed and what of the suite remains.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wsi/testkit.h"
#include "wsi/testkit_snapshot.h"

namespace uninstall_demo {

struct SampleOptions {
    // The uninstaller's executable on the host, copied into the machine.
    std::string uninstaller;
    // The host folder (not there yet) the machine is made in and kept in afterwards; empty:
    // a temporary folder, removed with the sample.
    std::filesystem::path keptIn;
    // The build asks for the removal's audit record (certification flag 0x40).
    bool certified = false;
    // For tests: the suite's programs and services as records of the process table without
    // a host process (they cost nothing to start, but do not answer stop requests, so the
    // uninstaller waits its full time for them), and a fast machine clock for those waits,
    // on Windows XP, where the program loads no skin (whose watchdog counts the machine's
    // ticks and would give up on the fast clock).
    bool declaredProcesses = false;
    double clockScale = 1;
    // For tests: changes the machine as installed (the machine is this process's while it
    // runs), before the picture of it that the summary compares with.
    std::function<void(const wsi::testkit::TestMachine&)> alter;
};

// What of the suite remains after the run, and why.
struct Leftover {
    enum Reason {
        Yours,          // the user's own file: never the suite's to remove
        KeptByDesign,   // the removal keeps it on purpose (the reason says why)
        Failed,         // the removal meant to remove it and did not
        NotReached,     // the run ended (cancelled, or stopped at an error) before its removal
    };
    Reason reason = Failed;
    std::string item;  // "<kind> <name>", as the full comparison names it
    // Why it is kept (KeptByDesign); for Failed the log line that speaks of it, or empty.
    std::string why;
};

// What a run did to the suite.
struct RemovalSummary {
    uint32_t exitCode = 0;
    bool certified = false;
    bool purged = false;
    // The suite's programs that ran before the run and no longer run.
    std::vector<std::string> stopped;
    // Every difference, as the snapshots compare it, for the grouped account.
    std::vector<wsi::testkit::SnapshotChange> changeItems;
    // The remains, sorted by their reason.
    std::vector<Leftover> leftovers;
    // The removal's audit record as the audit-log library reads it back (category, type,
    // name, time); empty without one.
    std::vector<std::string> auditRecord;
    // Every item that differs between the installed machine and the machine afterwards,
    // one line each ("removed ...", "added ...", "changed ...").
    std::vector<std::string> changes;
    // The items the suite had put on the machine that are still there.
    std::vector<std::string> remains;
    size_t suiteItems = 0;  // how many items the installation put on the machine
    // The rows of the audit table, one line each; a line saying why when it cannot be read.
    std::vector<std::string> auditRows;
    std::string logName;  // the day's log file; empty when there is none
    std::string log;
};

class SampleMachine {
public:
    // Builds the machine in a temporary folder and makes this process use it.
    explicit SampleMachine(const SampleOptions& options);
    // Ends the programs still running and removes the machine's folder.
    ~SampleMachine();
    SampleMachine(const SampleMachine&) = delete;
    SampleMachine& operator=(const SampleMachine&) = delete;

    const wsi::testkit::TestMachine& machine() const { return *machine_; }
    // The uninstaller's Windows path.
    static const std::u16string& program();

    // Runs the uninstaller with the arguments (its standard streams are this process's) and
    // waits for it: its exit code. programPath: a copy of the uninstaller placed elsewhere on
    // the machine, run instead of the installed one.
    DWORD run(const std::u16string& arguments, const std::u16string& programPath = program());

    // The machine's host folder.
    const std::filesystem::path& root() const;

    // What the run changed, against the machine as installed.
    RemovalSummary summary() const;

private:
    // The machine, with the program put aside meanwhile: its megabytes are not the suite's
    // data and would take long to read.
    wsi::testkit::MachineSnapshot snapshot() const;

    std::unique_ptr<wsi::testkit::TestMachine> machine_;
    wsi::testkit::MachineSnapshot pristine_;
    wsi::testkit::MachineSnapshot installed_;
    bool certified_ = false;
    bool purged_ = false;
    DWORD exitCode_ = 0;
    std::vector<std::pair<uint32_t, std::u16string>> runningBefore_;  // the suite's programs
};

// Why an item of the suite remains ("<kind> <name>" as the comparison names it, the path or
// name it belongs to), after the run the summary tells of (its exit code, the build, whether it
// purged, its log).
Leftover leftoverOf(const std::string& item, const std::u16string& owner, const RemovalSummary& summary);

// The meaning of the uninstaller's exit code, in a few words.
std::string exitCodeMeaning(uint32_t code);

// The summary as the demonstration prints it: the exit code and its meaning, what the removal
// did grouped by kind, what remains of the suite with the reason of each item, the audit table
// and the day's log.
std::string summaryText(const RemovalSummary& summary);

// The full account for a file: every item the run added, removed or changed (files with size
// and hash, registry keys and values, the stores' records), every item of the suite that
// remains, and the rows of the audit table.
std::string comparisonText(const RemovalSummary& summary);

}  // namespace uninstall_demo
