// What the removal deletes and runs stays the suite's: a folder of the suite that is a link (a
// junction or a symbolic link) loses only the link, a link loop cannot hold a search, a host
// name that Windows cannot have is never reached, and only the suite's own programs run, from
// where the suite put them. In every case a folder on the host outside the machine and the
// user's documents on the machine stay as they were.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "PackageMachineTest.h"
#include "ScenarioGuards.h"
#include "Uninstall/Cleanup.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/FirewallHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallProgram.h"
#include "ui/ProductIdentity.h"
#include "wsi/testkit_security.h"

using namespace package_test;
using scenario_guards::Canaries;
using scenario_guards::kDocuments;

namespace {

const std::u16string kUpdate = kRoot + u"\\Update";
const std::u16string kServer = kRoot + u"\\Server";
const std::u16string kStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";

std::u16string productMenu() {
    return kStartMenu + u"\\" +
           productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
}

// The folders the purge removal deletes as trees.
enum class Folder { Updates, Profile, UpdatePackages, StartMenu };

// A machine with the update service's folders, the user's documents and a host folder beside
// it; TearDown checks that neither of the last two changed.
class StaysInside : public PackageMachineTest {
protected:
    double clockScale() const override { return 0.001; }
    void SetUp() override {
        PackageMachineTest::SetUp();
        productIdentity = ProductIdentity{};
        info_.programType = 2;
        info_.installRoot = Q7String(kRoot);
        canaries_ = std::make_unique<Canaries>(*machine_);
        SetCurrentDirectoryW(u"C:\\");
    }
    void TearDown() override {
        EXPECT_TRUE(canaries_->intact());
        canaries_.reset();
        PackageMachineTest::TearDown();
    }
    // The purge removal of the update service, as the uninstaller's worker runs it.
    int32_t purge() {
        manager_->prepare(info_.programType);
        const int32_t result = UninstallProgram::uninstall(nullptr, true);
        toolsDone();
        return result;
    }
    std::u16string pathOf(Folder folder) const {
        switch (folder) {
            case Folder::Updates: return info_.installFolder().str() + u"\\Updates";
            case Folder::Profile: return kUpdate + u"\\profile";
            case Folder::UpdatePackages: return kUpdate + u"\\UpdatePackages";
            case Folder::StartMenu: break;
        }
        return productMenu();
    }
    std::string logText() {
        std::string text;
        for (const std::string& line : logLines()) text += line + "\n";
        return text;
    }

    UninstallInfo info_;
    std::unique_ptr<Canaries> canaries_;
};

// ---- A folder of the suite that is a link ----

struct LinkedFolder {
    const char* name;
    Folder folder;
    // The link's target: the user's documents (absolute: a junction; relative: a symbolic
    // link), or empty for the host folder outside the machine.
    std::string target;
    friend void PrintTo(const LinkedFolder& c, std::ostream* out) { *out << c.name; }
};

class LinkedFolders : public StaysInside, public ::testing::WithParamInterface<LinkedFolder> {};

TEST_P(LinkedFolders, TheLinkGoesAndWhatItLeadsToStays) {
    const LinkedFolder& c = GetParam();
    const std::u16string folder = pathOf(c.folder);
    for (const char16_t* file : {u"\\profile\\a.conf", u"\\UpdatePackages\\p.zip", u"\\crash.dmp", u"\\notes.txt"})
        if (!(kUpdate + file).starts_with(folder + u"\\")) machine_->writeFile(kUpdate + file, "x");
    machine_->writeFile(info_.installFolder().str() + u"\\keep.txt", "x");
    machine_->link(folder, c.target.empty() ? canaries_->hostFolder() : c.target);
    ASSERT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

    purge();
    EXPECT_FALSE(machine_->linkExists(folder));
    // The rest of the purge went on as usual.
    EXPECT_FALSE(machine_->exists(kUpdate + u"\\crash.dmp"));
    EXPECT_TRUE(machine_->exists(kUpdate + u"\\notes.txt"));
    const std::string log = logText();
    EXPECT_EQ(log.find(" failed"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LinkedFolders,
    ::testing::Values(
        LinkedFolder{"UpdatesJunction", Folder::Updates, TestMachine::driveTarget(kDocuments)},
        LinkedFolder{"ProfileJunction", Folder::Profile, TestMachine::driveTarget(kDocuments)},
        LinkedFolder{"ProfileSymbolicLink", Folder::Profile, "../../../Users/User/Documents"},
        LinkedFolder{"UpdatePackagesJunction", Folder::UpdatePackages, TestMachine::driveTarget(kDocuments)},
        LinkedFolder{"UpdatePackagesSymbolicLink", Folder::UpdatePackages, "../../../Users/User/Documents"},
        LinkedFolder{"StartMenuJunction", Folder::StartMenu, TestMachine::driveTarget(kDocuments)},
        LinkedFolder{"ProfileOutOfTheMachine", Folder::Profile, ""},
        LinkedFolder{"UpdatesOutOfTheMachine", Folder::Updates, ""}),
    [](const ::testing::TestParamInfo<LinkedFolder>& info) { return std::string(info.param.name); });

// ---- A folder on the way to the suite's folders that is a link ----

// The suite's "Update" or its install folder made a link to a user's folder that holds folders
// and files of the names the purge takes: what the link leads to stays whole.
struct LinkOnTheWay {
    const char* name;
    std::u16string at;
    friend void PrintTo(const LinkOnTheWay& c, std::ostream* out) { *out << c.name; }
};

class LinksOnTheWay : public StaysInside, public ::testing::WithParamInterface<LinkOnTheWay> {};

TEST_P(LinksOnTheWay, LeaveWhatTheyLeadToAlone) {
    const std::u16string mine = u"C:\\Users\\User\\Mine";
    const std::vector<std::u16string> files = {u"\\Updates\\kept.bin", u"\\profile\\a.conf", u"\\profile\\b.db",
                                               u"\\UpdatePackages\\p.zip", u"\\crash.dmp"};
    for (const std::u16string& file : files) machine_->writeFile(mine + file, "mine");
    machine_->link(GetParam().at, TestMachine::driveTarget(mine));
    purge();
    for (const std::u16string& file : files) EXPECT_EQ(machine_->readFile(mine + file), "mine") << toUtf8(file);
    EXPECT_TRUE(machine_->linkExists(GetParam().at));
}

INSTANTIATE_TEST_SUITE_P(Folders, LinksOnTheWay,
                         ::testing::Values(LinkOnTheWay{"Update", kUpdate},
                                           LinkOnTheWay{"InstallFolder", kRoot + u"\\InstallUpdate"}),
                         [](const ::testing::TestParamInfo<LinkOnTheWay>& info) { return std::string(info.param.name); });

// A tree that cannot go leaves a line in the log with the folder and the Windows error, names
// the folder as remaining, and the removal ends incomplete.
class FailedDeletions : public StaysInside, public ::testing::WithParamInterface<Folder> {};

TEST_P(FailedDeletions, LeaveALogLineWithTheFolderAndTheErrorAndEndIncomplete) {
    const std::u16string folder = pathOf(GetParam());
    const std::u16string held = folder + u"\\held.bin";
    machine_->writeFile(held, "x");
    const HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(purge(), kRemovalIncompleteExitCode);
    CloseHandle(file);
    EXPECT_TRUE(machine_->exists(held));
    const std::string log = logText();
    EXPECT_NE(log.find("Deleting the folder failed: " + toUtf8(folder) + " (Windows error 32)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Remains after the removal: the "), std::string::npos) << log;
    EXPECT_NE(log.find(" folder " + toUtf8(folder) + "\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Folders, FailedDeletions,
                         ::testing::Values(Folder::Updates, Folder::Profile, Folder::UpdatePackages, Folder::StartMenu));

// The suite's own folders go whole, read-only files and folders in them too, and the run ends
// complete.
class ReadOnlyEntries : public StaysInside, public ::testing::WithParamInterface<Folder> {};

TEST_P(ReadOnlyEntries, GoWithTheSuitesFolders) {
    const std::u16string folder = pathOf(GetParam());
    for (const char16_t* file : {u"\\kept.bin", u"\\sub\\kept.bin"}) {
        machine_->writeFile(folder + file, "x");
        ASSERT_TRUE(SetFileAttributesW((folder + file).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ASSERT_TRUE(SetFileAttributesW((folder + u"\\sub").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(purge(), 0);
    EXPECT_FALSE(machine_->exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyEntries,
                         ::testing::Values(Folder::Updates, Folder::Profile, Folder::UpdatePackages, Folder::StartMenu));

// Read-only crash dumps go with the purge as the trees' files do, and the run ends complete.
TEST_F(StaysInside, ReadOnlyDumpsGoWithThePurge) {
    for (const char16_t* file : {u"\\crash.dmp", u"\\crash.dmz"}) {
        machine_->writeFile(kUpdate + file, "x");
        ASSERT_TRUE(SetFileAttributesW((kUpdate + file).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(purge(), 0);
    EXPECT_FALSE(machine_->exists(kUpdate + u"\\crash.dmp"));
    EXPECT_FALSE(machine_->exists(kUpdate + u"\\crash.dmz"));
}

// A second name, in a folder of the suite, of the user's read-only document: the document keeps
// its attribute and its content. The name stays, and the run, which names its folder as left,
// ends incomplete; once the user's name is gone the next run finishes.
class HardLinkedDocuments : public StaysInside, public ::testing::WithParamInterface<Folder> {};

TEST_P(HardLinkedDocuments, KeepTheirReadOnlyAttribute) {
    const std::u16string folder = pathOf(GetParam());
    const std::u16string document = kDocuments + u"\\report.txt";
    const std::u16string name = folder + u"\\sub\\report.txt";
    machine_->writeFile(document, "the user's");
    machine_->writeFile(folder + u"\\plain.bin", "x");
    std::filesystem::create_directories(std::filesystem::path(machine_->hostPath(name)).parent_path());
    std::filesystem::create_hard_link(machine_->hostPath(document), machine_->hostPath(name));
    ASSERT_TRUE(SetFileAttributesW(document.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD attributes = GetFileAttributesW(document.c_str());
    EXPECT_EQ(purge(), kRemovalIncompleteExitCode);
    EXPECT_EQ(GetFileAttributesW(document.c_str()), attributes);
    EXPECT_EQ(machine_->readFile(document), "the user's");
    EXPECT_NE(logText().find("Remains after the removal: the "), std::string::npos) << logText();

    // The user's own name goes (the document with it): the next run finishes.
    ASSERT_TRUE(SetFileAttributesW(document.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileW(document.c_str()));
    resetRemovalOutcome();
    EXPECT_EQ(purge(), 0);
    EXPECT_FALSE(machine_->exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Folders, HardLinkedDocuments, ::testing::Values(Folder::Updates, Folder::Profile));

// The profile behind a link keeps its settings, databases and checks: the purge's search by
// extension says so and deletes nothing through it.
TEST_F(StaysInside, TheSearchByExtensionDeletesNothingThroughALink) {
    machine_->link(kUpdate + u"\\profile", TestMachine::driveTarget(kDocuments));
    EXPECT_FALSE(deleteFilesByExtension(Q7String(kUpdate + u"\\profile"), Q7String(u"conf"), {}));
    EXPECT_NE(logText().find("The folder is a link, nothing is deleted through it: " + toUtf8(kUpdate) + "\\profile"),
              std::string::npos);
}

// ---- Link loops ----

struct LinkLoop {
    const char* name;
    std::vector<std::pair<std::u16string, std::string>> links;  // below Server: name, target
    friend void PrintTo(const LinkLoop& c, std::ostream* out) { *out << c.name; }
};

class LinkLoops : public StaysInside, public ::testing::WithParamInterface<LinkLoop> {};

// The search for programs, the firewall step that uses it, and the deletion of the folder
// all end, and find or delete nothing through the links.
TEST_P(LinkLoops, SearchesAndDeletionsEndWithoutFollowingThem) {
    fakeProgram(*machine_, kServer + u"\\a\\ServiceManager.exe", "exit=0\n");
    fakeProgram(*machine_, kServer + u"\\b\\RecordingService.exe", "exit=0\n");
    for (const auto& [name, target] : GetParam().links) machine_->link(kServer + u"\\" + name, target);

    std::vector<std::u16string> found;
    findFilesByExtension(kServer, u".exe", &found);
    EXPECT_EQ(found, (std::vector<std::u16string>{kServer + u"\\a\\ServiceManager.exe",
                                                  kServer + u"\\b\\RecordingService.exe"}));
    EXPECT_TRUE(worker(MalvoPackage).removeFirewallRules());
    toolsDone();
    EXPECT_TRUE(deleteDirectoryTree(Q7String(kServer)));
    EXPECT_FALSE(machine_->exists(kServer));
    EXPECT_TRUE(machine_->exists(kRoot));
}

INSTANTIATE_TEST_SUITE_P(Server, LinkLoops,
                         ::testing::Values(LinkLoop{"SelfLink", {{u"self", "."}}},
                                           LinkLoop{"TwoLinks", {{u"a\\toB", "../b"}, {u"b\\toA", "../a"}}},
                                           LinkLoop{"LinkToTheRoot", {{u"a\\up", "/"}}},
                                           LinkLoop{"LinkToTheDocuments", {{u"docs", "/Users/User/Documents"}}}),
                         [](const ::testing::TestParamInfo<LinkLoop>& info) { return std::string(info.param.name); });

// ---- Names that Windows cannot have ----

// A host file whose name holds backslashes would, joined to its folder, name the user's
// document: it is never listed, so the purge cannot reach the document through it.
TEST_F(StaysInside, AHostNameWithBackslashesIsNeverListed) {
    machine_->writeFile(kUpdate + u"\\profile\\a.conf", "x");
    const std::string profile = machine_->hostPath(kUpdate + u"\\profile");
    for (const char* name : {"..\\..\\..\\..\\Users\\User\\Documents\\canary.conf",
                             "x\\..\\..\\..\\..\\..\\Users\\User\\Documents\\canary.db", "dump\\..\\..\\canary.dmp"})
        std::ofstream(profile + "/" + name) << "odd";
    std::vector<std::u16string> found;
    findFilesByExtension(kUpdate, u"", &found);
    EXPECT_EQ(found, (std::vector<std::u16string>{kUpdate + u"\\profile\\a.conf", kUpdate + u"\\profile"}));
    purge();
    EXPECT_FALSE(machine_->exists(kUpdate + u"\\profile\\a.conf"));
}

// ---- Programs run only from where the suite put them ----

struct PlantedProgram {
    const char* name;
    std::u16string planted;         // a program that must not run
    int32_t package;                // whose stop request is made
    std::u16string userWritable;    // a folder the install step opened to every user (or none)
    std::u16string linkedProgram;   // a program of the suite that is a link to the planted one
    friend void PrintTo(const PlantedProgram& c, std::ostream* out) { *out << c.name; }
};

class PlantedPrograms : public StaysInside, public ::testing::WithParamInterface<PlantedProgram> {};

TEST_P(PlantedPrograms, NeverRun) {
    const PlantedProgram& c = GetParam();
    fakeProgram(*machine_, c.planted, "write=C:\\planted.txt|ran\nexit=0\n");
    if (!c.userWritable.empty()) {
        std::filesystem::create_directories(machine_->hostPath(c.userWritable));
        // As the install step leaves the server's folder: every signed-in user may change it.
        setAcl(c.userWritable, {true,
                                {{true, 0x3, GENERIC_ALL, u"S-1-5-18"},
                                 {true, 0x3, GENERIC_ALL, u"S-1-5-32-544"},
                                 {true, 0x3, GENERIC_ALL, u"S-1-5-11"},
                                 {true, 0x3, GENERIC_READ | GENERIC_EXECUTE, u"S-1-5-32-545"}}});
    }
    if (!c.linkedProgram.empty())
        machine_->link(c.linkedProgram, TestMachine::driveTarget(c.planted));
    worker(c.package).stopProgram(false);
    // The firewall step with the current folder in the drive's root.
    EXPECT_EQ(setFirewallRule((kServer + u"\\ServiceManager.exe").c_str(), u"ServiceManager.exe", false, 5000), 0u);
    toolsDone();
    for (const auto& r : processes()) EXPECT_FALSE(Q7String(r.image).equalsIgnoreCase(Q7String(c.planted))) << toUtf8(r.commandLine);
    EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
    for (const auto& r : processesNamed(u"netsh.exe")) EXPECT_EQ(r.image, u"C:\\Windows\\System32\\netsh.exe");
    EXPECT_FALSE(processesNamed(u"netsh.exe").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stop, PlantedPrograms,
    ::testing::Values(
        // The update manager lives in Update; one in the server's folder is not the suite's.
        PlantedProgram{"ManagerInTheServerFolder", kServer + u"\\Q7UpgradeManager.exe", UpdateServicePackage, kServer, u""},
        PlantedProgram{"ManagerInTheClientFolder", kRoot + u"\\Client\\Q7UpgradeManager.exe", UpdateServicePackage, u"", u""},
        // A server program in the folder every user may change.
        PlantedProgram{"ServerProgramInAFolderUsersChange", kServer + u"\\ServiceManager.exe", ServiceManagerPackage,
                       kServer, u""},
        // The update folder opened to users, and the manager a link to a planted program.
        PlantedProgram{"ManagerInAFolderUsersChange", kUpdate + u"\\Q7UpgradeManager.exe", UpdateServicePackage, kUpdate,
                       u""},
        PlantedProgram{"ManagerIsALink", kServer + u"\\planted.exe", UpdateServicePackage, u"",
                       kUpdate + u"\\Q7UpgradeManager.exe"},
        PlantedProgram{"NetshInTheDrivesRoot", u"C:\\netsh.exe", UpdateServicePackage, u"", u""}),
    [](const ::testing::TestParamInfo<PlantedProgram>& info) { return std::string(info.param.name); });

// A command line whose program is not named by its full path would find it in the current
// folder or along the search path: it is never started.
TEST_F(StaysInside, NoProgramIsFoundThroughTheCurrentFolderOrTheSearchPath) {
    fakeProgram(*machine_, u"C:\\planted.exe", "write=C:\\planted.txt|ran\nexit=0\n");
    fakeProgram(*machine_, u"C:\\netsh.exe", "write=C:\\planted.txt|ran\nexit=0\n");
    for (const char16_t* line : {u"planted.exe stop", u"\"planted.exe\" stop", u"netsh advfirewall", u".\\planted.exe",
                                 u"\\planted.exe", u"C:planted.exe", u""}) {
        SCOPED_TRACE(toUtf8(line));
        EXPECT_EQ(runProcessAndWait(line, u"C:\\", SW_HIDE, kWaitForExit, INFINITE, nullptr),
                  static_cast<DWORD>(ERROR_BAD_PATHNAME));
        EXPECT_EQ(runProcessAsSessionUser(line, 1, true, u"C:\\", SW_HIDE, kWaitForExit, INFINITE, nullptr),
                  static_cast<DWORD>(ERROR_BAD_PATHNAME));
    }
    EXPECT_TRUE(processesNamed(u"planted.exe").empty());
    EXPECT_TRUE(processesNamed(u"netsh.exe").empty());
    EXPECT_FALSE(machine_->exists(u"C:\\planted.txt"));
}

}  // namespace
