// The program's own place as the install root, taken only where the machine's records of the
// suite agree with it. A copy of the install folder in a user's downloads, with the user's own
// files beside it, run without "Path", without the suite's key, and after the suite is gone;
// and the suite's own program without "Path". The uninstaller runs as a process of the sample
// machine: the user's files stay, and the exit code says what was done.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleMachine.h"
#include "wsi/testkit.h"

namespace {

using uninstall_demo::Leftover;
using uninstall_demo::RemovalSummary;
using uninstall_demo::SampleMachine;
using uninstall_demo::SampleOptions;
using wsi::testkit::TestMachine;

const std::u16string kSuiteKey = u"SOFTWARE\\WOW6432Node\\MALVO";
const std::u16string kCopy = u"C:\\Users\\User\\Downloads\\MALVO";
const std::u16string kCopyProgram = kCopy + u"\\InstallUpdate\\Uninstall.exe";

// The user's own files beside the copy, one named like an older uninstall log, one where the
// suite keeps its downloads.
const std::vector<std::u16string> kUsersFiles = {
    kCopy + u"\\InstallUpdate\\uninstall_log_20200101.txt", kCopy + u"\\InstallUpdate\\notes.txt",
    kCopy + u"\\InstallUpdate\\Updates\\kept.bin", kCopy + u"\\Update\\profile\\mine.conf", kCopy + u"\\readme.txt"};

enum class Suite { WithoutPath, WithoutKey, Gone };

struct Agreement {
    const char* name = "";
    Suite suite = Suite::WithoutPath;
    bool fromCopy = true;  // run from the copy in the downloads, else the suite's own program
    DWORD exitCode = 0;
    std::string logHolds = "";
    friend void PrintTo(const Agreement& c, std::ostream* out) { *out << c.name; }
};

void deleteValue(const std::u16string& key, const char16_t* value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_WRITE | KEY_WOW64_64KEY, &handle), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(handle, value), ERROR_SUCCESS);
    RegCloseKey(handle);
}

// Deletes the key with every key below it, the deepest first.
void deleteKeyTree(const std::u16string& key) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle), ERROR_SUCCESS);
    std::vector<std::u16string> below;
    char16_t name[256] = {};
    for (DWORD size = 256; RegEnumKeyExW(handle, static_cast<DWORD>(below.size()), name, &size, nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_SUCCESS;
         size = 256)
        below.emplace_back(name, size);
    RegCloseKey(handle);
    for (const std::u16string& sub : below) deleteKeyTree(key + u"\\" + sub);
    ASSERT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
}

// The day's logs in the folder, joined; the user's older-log-named file left out.
std::string logsIn(const TestMachine& machine, const std::u16string& folder) {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(machine.hostPath(folder), ec))
        if (entry.path().filename().string().rfind("uninstall_log_2", 0) == 0 &&
            entry.path().filename() != "uninstall_log_20200101.txt")
            text += wsi::readWholeFile(entry.path());
    return text;
}

class RootAgreedByTheMachine : public ::testing::TestWithParam<Agreement> {};

TEST_P(RootAgreedByTheMachine, TheUsersFilesStayAndTheExitCodeIsHonest) {
    const Agreement& c = GetParam();
    SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    options.declaredProcesses = true;
    options.clockScale = 0.001;
    options.alter = [&](const TestMachine& machine) {
        for (const std::u16string& file : kUsersFiles) machine.writeFile(file, "the user's own");
        std::filesystem::copy_file(machine.hostPath(SampleMachine::program()), machine.hostPath(kCopyProgram));
        if (c.suite == Suite::WithoutPath) deleteValue(kSuiteKey, u"Path");
        if (c.suite == Suite::WithoutKey) deleteKeyTree(kSuiteKey);
    };
    SampleMachine sample(options);
    const TestMachine& machine = sample.machine();
    std::vector<std::string> before;
    if (c.suite == Suite::Gone) {
        // The suite removed completely first, by its own program.
        ASSERT_EQ(sample.run(u"/quiet"), 0u) << uninstall_demo::summaryText(sample.summary());
        before = sample.summary().changes;
    }
    const DWORD exitCode = sample.run(u"/quiet", c.fromCopy ? kCopyProgram : SampleMachine::program());
    const RemovalSummary summary = sample.summary();
    const std::string text = uninstall_demo::summaryText(summary);
    EXPECT_EQ(exitCode, c.exitCode) << text;

    if (!c.fromCopy) {
        // The whole suite went; the user's files beside the copy are no items of it.
        for (const Leftover& left : summary.leftovers)
            if (left.item.find(" " + wsi::toUtf8(kCopy) + "\\") == std::string::npos) {
                EXPECT_NE(left.reason, Leftover::Failed) << left.item << "\n" << text;
            }
        EXPECT_EQ(summary.log.find("Remains after the removal"), std::string::npos) << text;
        for (const std::u16string& file : kUsersFiles) EXPECT_EQ(machine.readFile(file), "the user's own");
        return;
    }
    for (const std::u16string& file : kUsersFiles) EXPECT_EQ(machine.readFile(file), "the user's own") << wsi::toUtf8(file);
    // The only change of this run is its own log beside the copy.
    for (const std::string& change : summary.changes) {
        if (std::find(before.begin(), before.end(), change) != before.end()) continue;
        EXPECT_NE(change.find("file " + wsi::toUtf8(kCopy) + "\\InstallUpdate\\uninstall_log_"), std::string::npos)
            << change << "\n" << text;
    }
    const std::string log = logsIn(machine, kCopy + u"\\InstallUpdate");
    EXPECT_NE(log.find(c.logHolds), std::string::npos) << log;
    EXPECT_EQ(log.find(c.exitCode == 0 ? "Nothing was removed" : "nothing to remove"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    ProgramsPlace, RootAgreedByTheMachine,
    ::testing::Values(
        Agreement{.name = "CopyWithoutPath",
                  .exitCode = 1603,
                  .logHolds = "Nothing was removed: the suite's key holds no value \"Path\"; nor is the program's "
                              "place: no service of the suite is registered below it"},
        Agreement{.name = "CopyWithoutTheSuitesKey",
                  .suite = Suite::WithoutKey,
                  .exitCode = 1603,
                  .logHolds = "Nothing was removed: the suite's key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO is not there; "
                              "nor is the program's place"},
        Agreement{.name = "CopyAfterTheSuiteIsGone",
                  .suite = Suite::Gone,
                  .logHolds = "There is nothing to remove: no key, service or installed product of the suite is left"},
        // The suite's own program: its service, registered below its place, agrees.
        Agreement{.name = "OwnProgramWithoutPath", .fromCopy = false}),
    [](const ::testing::TestParamInfo<Agreement>& info) { return std::string(info.param.name); });

}  // namespace
