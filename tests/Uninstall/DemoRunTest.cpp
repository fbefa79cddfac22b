// The demonstration program as a person meets it: run without a terminal (quietly) and under a
// pseudo-terminal with its dialogs answered from the keyboard, it prints a summary first (the
// exit code and its meaning, what the removal did by kind, what remains with the reason of
// each item), keeps what the stand-in's tools print in the machine's own log, and leaves the
// machine in its folder; and the summary's account of a removal that left things behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleMachine.h"
#include "wsi/machine.h"
#include "wsi/testkit_snapshot.h"

namespace {

namespace fs = std::filesystem;
using uninstall_demo::Leftover;
using uninstall_demo::RemovalSummary;

// A folder of the test's own, removed with everything in it at the end.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "demo-run-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct DemoOutput {
    int status = -1;
    std::string output;
};

// The demonstration with its output in a pipe and no terminal to read from.
DemoOutput runWithoutTerminal(const std::string& arguments) {
    DemoOutput run;
    const std::string command = std::string(UNINSTALL_DEMO_EXE) + " " + arguments + " </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The demonstration on a pseudo-terminal of 100 columns, a person answering its dialogs: the
// confirmation with OK (its default is Cancel), every other question and the end with Enter.
DemoOutput runInTerminal(const std::string& machineFolder) {
    DemoOutput run;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 40;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return run;
    if (child == 0) {
        ::setenv("TERM", "xterm", 1);
        ::execl(UNINSTALL_DEMO_EXE, UNINSTALL_DEMO_EXE, "--machine", machineFolder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const struct {
        const char* shown;
        const char* keys;
    } answers[] = {
        {"Are you sure you want to uninstall", "\x1b[D\r"},
        {"Do you want to remove all", "\r"},
        {"Click \"Close\" to exit", "\r"},
    };
    std::vector<bool> answered(std::size(answers), false);
    // Only a demonstration that hangs ends the reading; it is then stopped and the test fails.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) == 1) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // the demonstration has ended and closed the terminal
            run.output.append(buffer, static_cast<size_t>(n));
        }
        for (size_t i = 0; i < std::size(answers); ++i) {
            if (answered[i] || run.output.find(answers[i].shown) == std::string::npos) continue;
            answered[i] = true;
            const ssize_t written = ::write(master, answers[i].keys, std::char_traits<char>::length(answers[i].keys));
            (void)written;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(child, SIGKILL);
            break;
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The lines of the text from the first one starting with the heading up to the next heading.
std::vector<std::string> section(const std::string& text, const std::string& heading) {
    std::vector<std::string> lines;
    size_t start = text.find("\n" + heading);
    if (start == std::string::npos) return lines;
    start = text.find('\n', start + 1);
    while (start != std::string::npos && start + 1 < text.size() && text.compare(start + 1, 3, "== ") != 0) {
        const size_t end = text.find('\n', start + 1);
        std::string line = text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end;
    }
    return lines;
}

// The summary's sections in their order, each of the kinds of what the removal did, at most 25
// lines of it, the user's file as theirs and nothing of what the stand-in's tools print.
void expectSummary(const std::string& output, const fs::path& machine, bool certified) {
    const std::vector<std::string> headings = {
        "== Exit code 0: success",
        certified ? "== A certified build removes none of its own packages; it writes the removal's audit record:" : "",
        "== What the removal did:",
        "== What remains of the 46 items the suite had put there: ",
        "== Yours, kept (the removal leaves the user's own files alone): C:\\Program Files\\MALVO\\Server\\profile\\notes.txt",
        "== The full comparison, item by item with sizes, hashes and the registry's bookkeeping: " +
            (machine / "removal-comparison.txt").string(),
        "== The machine stays in " + machine.string() + " (its files: fs/C, its registry as text: registry/*.reg",
    };
    size_t at = 0;
    for (const std::string& heading : headings) {
        if (heading.empty()) continue;
        const size_t found = output.find(heading, at);
        EXPECT_NE(found, std::string::npos) << heading << "\n" << output;
        if (found != std::string::npos) at = found;
    }
    const std::vector<std::string> did = section(output, "== What the removal did:");
    EXPECT_LE(did.size(), 25u) << output;
    for (const char* kind : {"Programs stopped (", "Services removed (", "Installed products removed (", "Firewall rules removed (",
                             "Shortcuts and Start-menu entries removed: ", "Program files and folders removed: ",
                             "Registry keys removed: ", "Audit row: "})
        EXPECT_TRUE(std::any_of(did.begin(), did.end(), [&](const std::string& line) { return line.rfind("  " + std::string(kind), 0) == 0; }))
            << kind << "\n" << output;
    const std::vector<std::string> remains = section(output, "== What remains of the");
    for (const std::string& line : remains) {
        EXPECT_EQ(line.find("notes.txt"), std::string::npos) << line;
        EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
    }
    for (const char* tool : {"rule(s)", "Ok.", "[SC]", "SERVICE_NAME", "netsh", "msiexec", "sc |"})
        EXPECT_EQ(output.find(tool), std::string::npos) << tool << "\n" << output;
    // The machine stays, with the comparison item by item and the tools' output in its log.
    EXPECT_TRUE(fs::exists(machine / "registry" / "HKLM.reg"));
    const std::string comparison = wsi::readWholeFile(machine / "removal-comparison.txt");
    EXPECT_NE(comparison.find(certified ? "changed file C:\\Program Files\\MALVO\\Server\\profile\\Admin_AuditLog.db: size"
                                        : "removed service Q7UpdateServer: "),
              std::string::npos)
        << comparison;
    if (!certified) {
        EXPECT_NE(wsi::readWholeFile(machine / "tools.log").find("  netsh | Deleted 1 rule(s).\n"), std::string::npos);
    }
}

TEST(DemoRun, WithoutATerminalTheSummaryComesFirstAndTheMachineStays) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path machine = scratch.path() / "machine";
    const std::string where = "--machine " + machine.string();

    DemoOutput run = runWithoutTerminal(where);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("/quiet (quiet: no window, no question)"), std::string::npos) << run.output;
    expectSummary(run.output, machine, false);
    EXPECT_NE(run.output.find("== What remains of the 46 items the suite had put there: 5 (5 kept by design, 0 failed)"),
              std::string::npos)
        << run.output;

    // The machine of that run is never run over: a second run is refused and says how to start
    // afresh; --fresh removes it first.
    run = runWithoutTerminal(where + " --certified");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("The machine of an earlier run is still in " + machine.string()), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(machine / "removal-comparison.txt"));

    run = runWithoutTerminal(where + " --certified --fresh");
    EXPECT_EQ(run.status, 0) << run.output;
    // Said before the run, then the record it wrote, and what stays is no failure.
    const size_t said = run.output.find(
        "== A certified build: it removes none of its own packages and writes the removal's audit record");
    EXPECT_LT(said, run.output.find("== Running"));
    expectSummary(run.output, machine, true);
    EXPECT_NE(run.output.find("\n  row 1 (code 306308), "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n  kept by design, a certified build removes none of its packages: "), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(machine / "tools.log"));  // nothing of the suite's packages was removed

    // A folder that holds no machine is never removed.
    const fs::path other = scratch.path() / "other";
    fs::create_directories(other);
    run = runWithoutTerminal("--fresh --machine " + other.string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("holds no simulated machine"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(other));
}

// The round trip: the install's changes, the removal's, then what differs from the machine
// before the install, every item with the reason it differs and none unexplained.
TEST(DemoRun, TheInstallRoundTripShowsEachStageAndExplainsWhatDiffers) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const DemoOutput run = runWithoutTerminal("--install --machine " + (scratch.path() / "machine").string());
    EXPECT_EQ(run.status, 0) << run.output;
    size_t at = 0;
    for (const char* stage : {"== What the install changed", "added service Q7UpdateServer", "== Running",
                              "== The uninstaller ended with 0", "== What the removal changed",
                              "removed product {", "== What differs from the machine before the install",
                              "why: the install chain deletes the packages' source folder"}) {
        const size_t found = run.output.find(stage, at);
        ASSERT_NE(found, std::string::npos) << stage << "\n" << run.output;
        at = found;
    }
    EXPECT_EQ(run.output.find("NOT EXPECTED"), std::string::npos) << run.output;
}

TEST(DemoRun, UnderATerminalTheDialogsHaveItToThemselvesAndTheSummaryFollows) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path machine = scratch.path() / "machine";
    const DemoOutput run = runInTerminal(machine.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(answer its dialogs with the keyboard)"), std::string::npos) << run.output;
    for (const char* shown : {"Are you sure you want to uninstall", "Zelbo Update Service is being removed.",
                              "has been successfully removed."})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
    // Nothing of the stand-in's tools between the dialogs or across the progress bar.
    for (const char* tool : {"rule(s)", "Ok.", "[SC]", "SERVICE_NAME"})
        EXPECT_EQ(run.output.find(tool), std::string::npos) << tool << "\n" << run.output;
    // Everything after the last dialog is the summary.
    const size_t summary = run.output.find("== Exit code");
    ASSERT_NE(summary, std::string::npos) << run.output;
    EXPECT_GT(summary, run.output.rfind("has been successfully removed."));
    expectSummary(run.output.substr(summary - 1), machine, false);
}

// A removal that left things behind: each failed item with the log's line about it, a key
// with its values as one item, the service's registry entries told with the service, the
// user's file as theirs and not among the suite's remains.
TEST(DemoSummary, WhatFailedIsShownWithItsLogLine) {
    RemovalSummary summary;
    summary.exitCode = 1603;
    summary.suiteItems = 9;
    summary.stopped = {"Q7UpdateServer.exe"};
    summary.logName = "C:\\Program Files\\MALVO\\InstallUpdate\\uninstall_log_20261215.txt";
    summary.log =
        "[2026-12-15 10:00:00.000]BaseQpv::stopService [Q7UpdateServer]\r\n"
        "[2026-12-15 10:00:01.000]DeleteFile C:\\Program Files\\MALVO\\Update\\Q7Busy.dll failed (error 32)\r\n";
    using wsi::testkit::SnapshotChange;
    summary.changeItems = {
        {SnapshotChange::Removed, "file C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe", u"", "size 2048, hash 0", ""},
        {SnapshotChange::Removed, "folder C:\\Program Files\\MALVO\\Client", u"", "", ""},
        {SnapshotChange::Removed, "regkey HKCU\\Software\\MALVO", u"", "", ""},
        {SnapshotChange::Removed, "regvalue HKCU\\Software\\MALVO|Language", u"", "REG_DWORD 0x00000000", ""},
        {SnapshotChange::Removed, "regkey HKLM\\SYSTEM\\CurrentControlSet\\Services\\Q7UpdateServer", u"", "", ""},
    };
    const std::u16string root = u"C:\\Program Files\\MALVO";
    const struct {
        const char* item;
        std::u16string owner;
    } remains[] = {
        {"file C:\\Program Files\\MALVO\\Server\\profile\\notes.txt", root + u"\\Server\\profile\\notes.txt"},
        {"file C:\\Program Files\\MALVO\\Update\\Q7Busy.dll", root + u"\\Update\\Q7Busy.dll"},
        {"regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO", u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO"},
        {"regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Path", u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO"},
        {"regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|ProgramTypes", u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO"},
        {"service Q7Other", u"Q7Other"},
        {"regkey HKLM\\SYSTEM\\CurrentControlSet\\Services\\Q7Other", u"HKLM\\SYSTEM\\CurrentControlSet\\Services\\Q7Other"},
        {"file C:\\Program Files\\MALVO\\Server\\profile\\Admin_AuditLog.db", root + u"\\Server\\profile\\Admin_AuditLog.db"},
    };
    for (const auto& r : remains) summary.leftovers.push_back(uninstall_demo::leftoverOf(r.item, r.owner, summary));
    std::stable_sort(summary.leftovers.begin(), summary.leftovers.end(),
                     [](const Leftover& a, const Leftover& b) { return a.reason > b.reason; });
    summary.auditRows = {};

    EXPECT_EQ(uninstall_demo::summaryText(summary),
              "== Exit code 1603: the removal is incomplete: part of the suite is left behind\n"
              "== What the removal did:\n"
              "  Programs stopped (1): Q7UpdateServer.exe\n"
              "  Services removed (0): none\n"
              "  Installed products removed (0): none\n"
              "  Firewall rules removed (0): none\n"
              "  Shortcuts and Start-menu entries removed: 0 shortcuts\n"
              "  Program files and folders removed: 1 file (2048 bytes), 1 folder: C:\\Program Files\\MALVO\\Client\n"
              "  Registry keys removed: 1 key with 1 value (HKCU\\Software\\MALVO)\n"
              "  Audit row: none (this build asks for none)\n"
              "  The uninstaller's log: C:\\Program Files\\MALVO\\InstallUpdate\\uninstall_log_20261215.txt\n"
              "== What remains of the 8 items the suite had put there: 7 (1 kept by design, 6 failed)\n"
              "  FAILED file C:\\Program Files\\MALVO\\Update\\Q7Busy.dll\n"
              "      log: [2026-12-15 10:00:01.000]DeleteFile C:\\Program Files\\MALVO\\Update\\Q7Busy.dll failed (error 32)\n"
              "  FAILED regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO (with 2 values)\n"
              "      log: (no line of the log speaks of it)\n"
              "  FAILED service Q7Other\n"
              "      log: (no line of the log speaks of it)\n"
              "  kept by design, the server's administration database with its audit table: "
              "C:\\Program Files\\MALVO\\Server\\profile\\Admin_AuditLog.db\n"
              "== Yours, kept (the removal leaves the user's own files alone): C:\\Program Files\\MALVO\\Server\\profile\\notes.txt\n"
              "== The audit table of the administration database:\n"
              "  no rows\n"
              "== The day's log, C:\\Program Files\\MALVO\\InstallUpdate\\uninstall_log_20261215.txt:\n" +
                  summary.log);
}

}  // namespace
