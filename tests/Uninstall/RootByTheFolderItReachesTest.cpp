// The install root judged by the folder it reaches, on machines where links lead elsewhere: a
// "Path" that reaches the user profiles, the program data or another program's folder through
// a link, a suite moved and reached through a junction at its old place, and a copy of the
// install folder in a user's downloads run with a "Path" that is refused. The uninstaller runs
// as a process of the sample machine: other programs' and users' files in folders named as
// the suite's stay, and the run either removes the suite or touches nothing and says so with
// the exit code 1603. The program's own place is the root only where the machine's records of
// the suite agree with it: a copy in the downloads run without "Path", without the suite's key
// and after the suite is gone, and the suite's own program without "Path".
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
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

const std::u16string kRoot = u"C:\\Program Files\\MALVO";
const std::u16string kSuiteKey = u"SOFTWARE\\WOW6432Node\\MALVO";
const std::u16string kDownloads = u"C:\\Users\\User\\Downloads\\MALVO";

// The files another program or a user keeps in folders that carry the suite's names.
std::vector<std::u16string> othersBelow(const std::u16string& folder) {
    return {folder + u"\\InstallUpdate\\Updates\\other.bin", folder + u"\\Update\\profile\\other.conf",
            folder + u"\\Update\\UpdatePackages\\other.zip", folder + u"\\Update\\other.dmp",
            folder + u"\\Update\\other.dmz"};
}

void setPath(const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

// How far the host's clock is from today's noon (the machine's days are UTC).
int64_t toNoon() {
    constexpr int64_t day = 24 * 3600 * 1000;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return now / day * day + day / 2 - now;
}

struct Reach {
    const char* name = "";
    // Links made on the machine: where, and the folder of drive C: they lead to.
    std::vector<std::pair<std::u16string, std::u16string>> links = {};
    // System folders moved elsewhere, with a junction at their usual names: from, to.
    std::vector<std::pair<std::u16string, std::u16string>> moves = {};
    std::u16string path = u"";                // "Path" as the machine holds it
    std::u16string othersIn = u"";            // the folder whose others' files must stay
    std::u16string movedTo = u"";             // the suite moved there, a junction at its old place
    bool copyInDownloads = false;             // the uninstaller run from a copy in the downloads
    bool servicesAtMovedPlace = false;        // the services registered where the moved suite lies
    DWORD exitCode = 0;
    std::string logHolds = "";                // a line the run's log holds
    friend void PrintTo(const Reach& c, std::ostream* out) { *out << c.name; }
};

// The day's logs in the folder, joined; the user's file named like an older log left out.
std::string logsIn(const TestMachine& machine, const std::u16string& folder) {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(machine.hostPath(folder), ec))
        if (entry.path().filename().string().rfind("uninstall_log_2", 0) == 0 &&
            entry.path().filename() != "uninstall_log_20200101.txt")
            text += wsi::readWholeFile(entry.path());
    return text;
}

// The names of the keys right below the key of HKEY_LOCAL_MACHINE.
std::vector<std::u16string> subKeys(const std::u16string& key) {
    std::vector<std::u16string> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
        return names;
    char16_t name[256] = {};
    for (DWORD size = 256; RegEnumKeyExW(handle, static_cast<DWORD>(names.size()), name, &size, nullptr, nullptr,
                                         nullptr, nullptr) == ERROR_SUCCESS;
         size = 256)
        names.emplace_back(name, size);
    RegCloseKey(handle);
    return names;
}

// Registers every service whose program lies below the folder with its program below the other.
void registerServicesAt(const std::u16string& folder, const std::u16string& other) {
    const std::u16string services = u"SYSTEM\\CurrentControlSet\\Services";
    int moved = 0;
    for (const std::u16string& service : subKeys(services)) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (services + u"\\" + service).c_str(), 0,
                          KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
            continue;
        char16_t image[1024] = {};
        DWORD size = sizeof image - sizeof(char16_t);
        DWORD type = 0;
        if (RegQueryValueExW(key, u"ImagePath", nullptr, &type, reinterpret_cast<BYTE*>(image), &size) == ERROR_SUCCESS) {
            std::u16string line(image);
            const size_t at = line.find(folder + u"\\");
            if (at != std::u16string::npos) {
                line.replace(at, folder.size(), other);
                RegSetValueExW(key, u"ImagePath", 0, type, reinterpret_cast<const BYTE*>(line.c_str()),
                               static_cast<DWORD>((line.size() + 1) * sizeof(char16_t)));
                ++moved;
            }
        }
        RegCloseKey(key);
    }
    ASSERT_GT(moved, 0);
}

// The sample machine with the suite's programs as declared records and a fast clock.
SampleOptions quickSample() {
    SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    options.declaredProcesses = true;
    options.clockScale = 0.001;
    return options;
}

class RootByTheFolderItReaches : public ::testing::TestWithParam<Reach> {};

TEST_P(RootByTheFolderItReaches, OthersFilesStayAndTheExitCodeTellsWhatWasDone) {
    const Reach& c = GetParam();
    SampleOptions options = quickSample();
    const std::vector<std::u16string> others = othersBelow(c.othersIn);
    const std::u16string program =
        c.copyInDownloads ? kDownloads + u"\\InstallUpdate\\Uninstall.exe" : SampleMachine::program();
    const std::u16string olderLog = kDownloads + u"\\InstallUpdate\\uninstall_log_20200101.txt";
    options.alter = [&](const TestMachine& machine) {
        // The day's log is checked for the run's first lines: on the fast clock the run must not
        // reach the next day, which starts a new file and clears the older one.
        machine.setIni("clock", "wallOffsetMs", std::to_string(toNoon()));
        for (const auto& [from, to] : c.moves) {
            std::filesystem::create_directories(std::filesystem::path(machine.hostPath(to)).parent_path());
            std::filesystem::rename(machine.hostPath(from), machine.hostPath(to));
            machine.link(from, TestMachine::driveTarget(to));
        }
        for (const std::u16string& file : others) machine.writeFile(file, "others");
        // An empty "Client" of the other program, which the removal's empty-folder rule would take.
        std::filesystem::create_directories(machine.hostPath(c.othersIn + u"\\Client"));
        if (!c.movedTo.empty()) {
            std::filesystem::create_directories(std::filesystem::path(machine.hostPath(c.movedTo)).parent_path());
            std::filesystem::rename(machine.hostPath(kRoot), machine.hostPath(c.movedTo));
            machine.link(kRoot, TestMachine::driveTarget(c.movedTo));
            if (c.servicesAtMovedPlace) registerServicesAt(kRoot, c.movedTo);
        }
        for (const auto& [at, target] : c.links) machine.link(at, TestMachine::driveTarget(target));
        if (!c.path.empty()) setPath(c.path);
        if (c.copyInDownloads) {
            machine.writeFile(olderLog, "the user's own");
            std::filesystem::copy_file(machine.hostPath(SampleMachine::program()), machine.hostPath(program));
        }
    };
    SampleMachine sample(options);
    const TestMachine& machine = sample.machine();
    EXPECT_EQ(sample.run(u"/quiet", program), c.exitCode);
    const RemovalSummary summary = sample.summary();
    const std::string text = uninstall_demo::summaryText(summary);

    for (const std::u16string& file : others) EXPECT_EQ(machine.readFile(file), "others") << wsi::toUtf8(file) << text;
    EXPECT_TRUE(machine.exists(c.othersIn + u"\\Client")) << text;

    if (c.copyInDownloads) {
        // Refused: the only change is the log beside the copy, and the user's older file stays.
        EXPECT_EQ(machine.readFile(olderLog), "the user's own");
        for (const std::string& change : summary.changes) {
            EXPECT_NE(change.find("file " + wsi::toUtf8(kDownloads) + "\\InstallUpdate\\uninstall_log_"), std::string::npos)
                << change << "\n" << text;
        }
        const std::string log = logsIn(machine, kDownloads + u"\\InstallUpdate");
        EXPECT_NE(log.find(c.logHolds), std::string::npos) << log;
        return;
    }
    // The suite went: every item it had put there is gone or kept by design, and the log and the
    // exit code agree. The others' files and the links were put there with the suite, so the
    // summary counts them among its items. The machine's installer removal never deletes a
    // product's files through a link on their way, so a moved suite's files stay.
    std::vector<std::string> notTheSuites = {" " + wsi::toUtf8(c.othersIn) + "\\"};
    for (const auto& link : c.links) notTheSuites.push_back(" " + wsi::toUtf8(link.first));
    // What was moved with a system folder is judged through its junction by the log and the exit code.
    for (const auto& [from, to] : c.moves) {
        notTheSuites.push_back(" " + wsi::toUtf8(to) + "\\");
        notTheSuites.push_back("link " + wsi::toUtf8(from));
    }
    if (!c.movedTo.empty()) {
        notTheSuites.push_back("file " + wsi::toUtf8(c.movedTo) + "\\");
        notTheSuites.push_back("link " + wsi::toUtf8(kRoot));
    }
    for (const Leftover& left : summary.leftovers) {
        const bool others = std::any_of(notTheSuites.begin(), notTheSuites.end(),
                                        [&](const std::string& part) { return left.item.find(part) != std::string::npos; });
        if (!others) {
            EXPECT_NE(left.reason, Leftover::Failed) << left.item << "\n" << text;
        }
    }
    EXPECT_EQ(summary.log.find("Remains after the removal"), std::string::npos) << text;
    EXPECT_EQ(summary.log.find("Nothing was removed"), std::string::npos) << text;
    if (!c.logHolds.empty()) {
        EXPECT_NE(summary.log.find(c.logHolds), std::string::npos) << text;
    }
}

// A system folder moved elsewhere with a junction at its usual name, and "Path" naming the
// folder where it now lies (or one below it): refused for the reason given.
Reach movedAndNamed(const char* name, const std::u16string& from, const std::u16string& to, const std::u16string& below,
                    const std::string& refusal) {
    const std::u16string path = to + below;
    return Reach{.name = name,
                 .moves = {{from, to}},
                 .path = path,
                 .othersIn = path,
                 .logHolds = "(\"" + wsi::toUtf8(path) + "\") is no install root: " + refusal};
}

INSTANTIATE_TEST_SUITE_P(
    Links, RootByTheFolderItReaches,
    ::testing::Values(
        // Windows keeps junctions for old folder names: this one leads into the user profiles.
        Reach{.name = "PathThroughAnOldNameIntoTheProfiles",
              .links = {{u"C:\\Documents and Settings", u"C:\\Users"}},
              .path = u"C:\\Documents and Settings",
              .othersIn = u"C:\\Users",
              .logHolds = "the user profiles, reached through a link (C:\\Users)"},
        Reach{.name = "PathAJunctionOfTheProgramData",
              .links = {{u"C:\\ProgramData\\Application Data", u"C:\\ProgramData"}},
              .path = u"C:\\ProgramData\\Application Data",
              .othersIn = u"C:\\ProgramData",
              .logHolds = "a folder of the system's, reached through a link (C:\\ProgramData)"},
        Reach{.name = "PathALinkIntoAnotherProgram",
              .links = {{u"C:\\Suite", u"C:\\Program Files\\Other"}},
              .path = u"C:\\Suite",
              .othersIn = u"C:\\Program Files\\Other",
              .logHolds = "not the folder of this program's suite, reached through a link (C:\\Program Files\\Other)"},
        Reach{.name = "PathBelowALinkIntoAnotherProgram",
              .links = {{u"C:\\Apps", u"C:\\Program Files"}},
              .path = u"C:\\Apps\\Other",
              .othersIn = u"C:\\Program Files\\Other",
              .logHolds = "not the folder of this program's suite, reached through a link (C:\\Program Files\\Other)"},
        // Program data and user profiles moved to another folder, with a junction at the usual
        // name: a "Path" naming where they lie is refused as the folders are, and the suite's own
        // program removes the suite from its place.
        movedAndNamed("PathTheMovedProgramData", u"C:\\ProgramData", u"C:\\Data\\ProgramData", u"", "a folder of the system's"),
        movedAndNamed("PathTheMovedProfiles", u"C:\\Users", u"C:\\Data\\Users", u"", "the user profiles"),
        movedAndNamed("PathAProfileInTheMovedProfiles", u"C:\\Users", u"C:\\Data\\Users", u"\\User", "a user profile"),
        movedAndNamed("PathAMovedProfile", u"C:\\Users\\User", u"C:\\Profiles\\User", u"", "a user profile"),
        // A suite moved to another folder and reached through a junction at its old place is
        // still the suite.
        Reach{.name = "SuiteMovedAndReachedThroughAJunction",
              .othersIn = u"C:\\Program Files\\Other",
              .movedTo = u"C:\\Moved\\MALVO"},
        // Windows may write the moved suite's paths as the folder the junction reaches: its
        // services are found there too.
        Reach{.name = "SuiteMovedWithItsServicesWhereItLies",
              .othersIn = u"C:\\Program Files\\Other",
              .movedTo = u"C:\\Moved\\MALVO",
              .servicesAtMovedPlace = true},
        // "Path" in the short form Windows may write it in names the suite's folder all the same.
        Reach{.name = "PathInShortForm", .path = u"C:\\PROGRA~1\\MALVO", .othersIn = u"C:\\Program Files\\Other"},
        // Run from a copy elsewhere, the link into another program's folder has no fallback:
        // nothing is touched.
        Reach{.name = "PathALinkIntoAnotherProgramRunFromACopy",
              .links = {{u"C:\\Suite", u"C:\\Program Files\\Other"}},
              .path = u"C:\\Suite",
              .othersIn = u"C:\\Program Files\\Other",
              .copyInDownloads = true,
              .exitCode = 1603,
              .logHolds = "not the folder of this program's suite, reached through a link (C:\\Program Files\\Other); "
                          "nor is the program's place: no service of the suite is registered for a program in it"},
        // A copy of the install folder in a user's downloads, and a "Path" that is refused: the
        // machine's records put the suite elsewhere, so nothing is touched.
        Reach{.name = "CopyInTheDownloadsWithARefusedPath",
              .path = u"C:\\Program Files\\MALVO\\..",
              .othersIn = kDownloads,
              .copyInDownloads = true,
              .exitCode = 1603,
              .logHolds = "nor is the program's place: no service of the suite is registered for a program in it"}),
    [](const ::testing::TestParamInfo<Reach>& info) { return std::string(info.param.name); });

const std::u16string kCopy = kDownloads;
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
    bool preferenceLeft = false;  // the running user's own key is made again after the suite went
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
    for (const std::u16string& sub : subKeys(key)) deleteKeyTree(key + u"\\" + sub);
    ASSERT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
}

class RootAgreedByTheMachine : public ::testing::TestWithParam<Agreement> {};

TEST_P(RootAgreedByTheMachine, TheUsersFilesStayAndTheExitCodeIsHonest) {
    const Agreement& c = GetParam();
    SampleOptions options = quickSample();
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
        if (c.preferenceLeft) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\MALVO\\MALVO_Launcher\\UI", 0, nullptr, 0, KEY_WRITE,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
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
                              "place: no service of the suite is registered for a program in it"},
        Agreement{.name = "CopyWithoutTheSuitesKey",
                  .suite = Suite::WithoutKey,
                  .exitCode = 1603,
                  .logHolds = "Nothing was removed: the suite's key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO is not there; "
                              "nor is the program's place"},
        Agreement{.name = "CopyAfterTheSuiteIsGone",
                  .suite = Suite::Gone,
                  .logHolds = "There is nothing to remove: no key, service or installed product of the suite is left"},

        // The suite's own program: its service, registered for a program in its place, agrees.
        Agreement{.name = "OwnProgramWithoutPath", .fromCopy = false}),
    [](const ::testing::TestParamInfo<Agreement>& info) { return std::string(info.param.name); });

// A preference in the running user's profile is no installed suite: it stays, and the run says
// there is nothing to remove.
INSTANTIATE_TEST_SUITE_P(
    Preference, RootAgreedByTheMachine,
    ::testing::Values(Agreement{.name = "CopyWithOnlyAUsersPreferenceLeft",
                                .suite = Suite::Gone,
                                .preferenceLeft = true,
                                .logHolds = "The preference HKEY_CURRENT_USER\\Software\\MALVO of this user stays: it is "
                                            "no installed suite"}),
    [](const ::testing::TestParamInfo<Agreement>& info) { return std::string(info.param.name); });

}  // namespace
