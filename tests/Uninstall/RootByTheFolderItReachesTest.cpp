// The install root judged by the folder it reaches, on machines where links lead elsewhere: a
// "Path" that reaches the user profiles, the program data or another program's folder through
// a link, a suite moved and reached through a junction at its old place, and a copy of the
// install folder in a user's downloads run with a "Path" that is refused. The uninstaller runs
// as a process of the sample machine: other programs' and users' files in folders named as
// the suite's stay, and the run either removes the suite or touches nothing and says so with
// the exit code 1603.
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

// Registers every service whose program lies below the folder with its program below the other.
void registerServicesAt(const std::u16string& folder, const std::u16string& other) {
    const std::u16string services = u"SYSTEM\\CurrentControlSet\\Services";
    HKEY list = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, services.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &list), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    char16_t name[256] = {};
    for (DWORD size = 256; RegEnumKeyExW(list, static_cast<DWORD>(names.size()), name, &size, nullptr, nullptr, nullptr,
                                         nullptr) == ERROR_SUCCESS;
         size = 256)
        names.emplace_back(name, size);
    RegCloseKey(list);
    int moved = 0;
    for (const std::u16string& service : names) {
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

class RootByTheFolderItReaches : public ::testing::TestWithParam<Reach> {};

TEST_P(RootByTheFolderItReaches, OthersFilesStayAndTheExitCodeTellsWhatWasDone) {
    const Reach& c = GetParam();
    SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    options.declaredProcesses = true;
    options.clockScale = 0.001;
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
        std::string log;
        for (const auto& entry : std::filesystem::directory_iterator(machine.hostPath(kDownloads + u"\\InstallUpdate")))
            if (entry.path().filename().string().rfind("uninstall_log_2", 0) == 0 &&
                entry.path().filename() != "uninstall_log_20200101.txt")
                log += wsi::readWholeFile(entry.path());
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
        Reach{.name = "PathTheMovedProgramData",
              .moves = {{u"C:\\ProgramData", u"C:\\Data\\ProgramData"}},
              .path = u"C:\\Data\\ProgramData",
              .othersIn = u"C:\\Data\\ProgramData",
              .logHolds = "(\"C:\\Data\\ProgramData\") is no install root: a folder of the system's"},
        Reach{.name = "PathTheMovedProfiles",
              .moves = {{u"C:\\Users", u"C:\\Data\\Users"}},
              .path = u"C:\\Data\\Users",
              .othersIn = u"C:\\Data\\Users",
              .logHolds = "(\"C:\\Data\\Users\") is no install root: the user profiles"},
        Reach{.name = "PathAProfileInTheMovedProfiles",
              .moves = {{u"C:\\Users", u"C:\\Data\\Users"}},
              .path = u"C:\\Data\\Users\\User",
              .othersIn = u"C:\\Data\\Users\\User",
              .logHolds = "(\"C:\\Data\\Users\\User\") is no install root: a user profile"},
        Reach{.name = "PathAMovedProfile",
              .moves = {{u"C:\\Users\\User", u"C:\\Profiles\\User"}},
              .path = u"C:\\Profiles\\User",
              .othersIn = u"C:\\Profiles\\User",
              .logHolds = "(\"C:\\Profiles\\User\") is no install root: a user profile"},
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
        // Run from a copy elsewhere, the link into another program's folder has no fallback:
        // nothing is touched.
        Reach{.name = "PathALinkIntoAnotherProgramRunFromACopy",
              .links = {{u"C:\\Suite", u"C:\\Program Files\\Other"}},
              .path = u"C:\\Suite",
              .othersIn = u"C:\\Program Files\\Other",
              .copyInDownloads = true,
              .exitCode = 1603,
              .logHolds = "not the folder of this program's suite, reached through a link (C:\\Program Files\\Other); "
                          "nor is the program's place: no service of the suite is registered below it"},
        // A copy of the install folder in a user's downloads, and a "Path" that is refused: the
        // machine's records put the suite elsewhere, so nothing is touched.
        Reach{.name = "CopyInTheDownloadsWithARefusedPath",
              .path = u"C:\\Program Files\\MALVO\\..",
              .othersIn = kDownloads,
              .copyInDownloads = true,
              .exitCode = 1603,
              .logHolds = "nor is the program's place: no service of the suite is registered below it"}),
    [](const ::testing::TestParamInfo<Reach>& info) { return std::string(info.param.name); });

}  // namespace
