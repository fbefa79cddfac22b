// The demonstration's sample machine and its summary: the uninstaller run quietly on the suite
// as installed removes the update service whole and leaves the user's and the server's files
// and the update service's data; a certified build removes no package and writes its record
// into the audit table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SampleMachine.h"

namespace {

using uninstall_demo::RemovalSummary;
using uninstall_demo::SampleMachine;
using uninstall_demo::SampleOptions;

// A line of the item: the whole line, or the item's key followed by its state; a start ending
// in "|" stands for any rule of that name.
bool has(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(start, 0) == 0 &&
               (line.size() == start.size() || line[start.size()] == ':' || start.back() == '|' || line[start.size()] == ' ');
    });
}

std::vector<std::string> keysOf(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    for (const std::string& line : lines) keys.push_back(line.substr(0, line.find(':', line.find(' ') + 3)));
    return keys;
}

const std::string kRoot = "C:\\Program Files\\MALVO";
const std::string kUpdateServiceProduct = "{635F20FE-855D-5134-7A86-3E70F9666966}";

TEST(DemoSampleMachine, AQuietRunRemovesTheUpdateServiceAndTheSummarySaysWhatRemains) {
    const std::vector<std::string> userAndServerFiles = {
        "file " + kRoot + "\\Server\\profile\\Admin_AuditLog.db", "file " + kRoot + "\\Server\\profile\\notes.txt"};
    const std::vector<std::string> updateServiceData = {"file " + kRoot + "\\Update\\UpdatePackages\\package-1.2.zip",
                                                        "file " + kRoot + "\\Update\\crash.dmp",
                                                        "file " + kRoot + "\\Update\\profile\\update.conf"};
    const std::string program = "file " + kRoot + "\\InstallUpdate\\Uninstall.exe";
    const struct {
        const char* name;
        bool certified;
    } cases[] = {
        {"quiet", false},
        {"certified", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleOptions options;
        options.uninstaller = UNINSTALLER_EXE;
        options.certified = c.certified;
        options.declaredProcesses = true;
        options.clockScale = 0.001;
        SampleMachine sample(options);
        EXPECT_EQ(sample.run(u"/quiet"), 0u);
        const RemovalSummary summary = sample.summary();
        const std::string text = uninstall_demo::summaryText(summary);

        // The services, product, firewall rule, shortcuts and keys of the suite.
        const std::vector<std::string> removedByPackages = {
            "removed service Q7UpdateServer",
            "removed product " + kUpdateServiceProduct,
            "removed firewall Q7UpgradeServerService.exe|",
            "removed file " + kRoot + "\\Update\\Q7UpgradeServerService.exe",
            "removed file C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\Client.lnk",
            "removed file C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\Client.lnk",
            "removed folder C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Zelbo",
            "removed regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO",
            "removed regkey HKCU\\Software\\MALVO",
        };
        for (const std::string& line : removedByPackages) EXPECT_EQ(has(summary.changes, line), !c.certified) << line << "\n" << text;
        // The downloaded updates go in every run.
        EXPECT_TRUE(has(summary.changes, "removed file " + kRoot + "\\InstallUpdate\\Updates\\update-1.2.bin")) << text;

        std::vector<std::string> remains;
        if (c.certified) {
            EXPECT_GT(summary.remains.size(), 30u) << text;
            EXPECT_TRUE(has(summary.remains, "product " + kUpdateServiceProduct)) << text;
            EXPECT_TRUE(has(summary.remains, "running " + kRoot + "\\Update\\Q7UpdateServer.exe")) << text;
            EXPECT_TRUE(has(summary.changes, "changed file " + kRoot + "\\Server\\profile\\Admin_AuditLog.db")) << text;
            EXPECT_EQ(summary.auditRows,
                      std::vector<std::string>{"row 1: codes 300000 301000 306300 306308, record of 367 bytes"});
            continue;
        }
        // What the suite installed and the removal leaves: the server's and the user's files, the
        // update service's data (no purge) and the program's own file; nothing runs.
        remains = userAndServerFiles;
        remains.insert(remains.end(), updateServiceData.begin(), updateServiceData.end());
        remains.push_back(program);
        EXPECT_EQ(keysOf(summary.remains), remains) << text;
        EXPECT_TRUE(summary.auditRows.empty()) << text;
        EXPECT_NE(summary.log.find("BaseQpv::uninstall [UpdateService]"), std::string::npos) << text;
        EXPECT_NE(text.find("== The day's log, " + kRoot + "\\InstallUpdate\\uninstall_log_"), std::string::npos) << text;
    }
}

}  // namespace
