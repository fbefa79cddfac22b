// One generated table of machines for the rule of the suite's folder: the suite in a folder of
// programs, in a folder of its own, or beside another installation whose folder name differs
// only by a last blank or period; the uninstaller run from its own place or from a copy above,
// below or beside the suite; "Path" present, absent or naming another folder; the suite's key,
// services and products present or not; an obstacle at one step or none. For every row the
// uninstaller runs as a process twice, "/quiet /purge", the obstacle gone before the second run:
// nothing that is not the suite's changes, each exit code agrees with what is left of the suite,
// the log of every run stays, and the second run ends with 0 with the suite gone.
// A second table runs the suite with its unpacked files and add-on uninstaller in each mode (with
// dialogs, quiet, update, purge, a certified build) with an obstacle at the steps after the
// packages: a listed file held open or read-only, a read-only dump, an add-on or its folder that
// users may change.
#include <gtest/gtest.h>

#include <msi.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AdditionalFileListFile.h"
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "SuiteOnMachine.h"
#include "Uninstall/FirewallHelpers.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/PackageWorkers.h"
#include "ui/ProductIdentity.h"
#include "wsi/machine.h"
#include "wsi/testkit.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_security.h"

namespace {

namespace fs = std::filesystem;
using namespace suite_on_machine;
using wsi::testkit::MachineBuilder;
using wsi::testkit::TestMachine;

constexpr int32_t kOem = 1012;
constexpr DWORD kIncomplete = 1603;
const std::u16string kSuiteKey = u"SOFTWARE\\WOW6432Node\\MALVO";
const std::u16string kStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::u16string kCommonStartup = kStartMenu + u"\\Startup";
const std::u16string kUserStartup = u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
const std::u16string kOtherPath = u"C:\\Other\\MALVO";
const std::u16string kAddOnMark = u"C:\\Marks\\addon-ran.txt";

enum class Place { ProgramFiles, Custom, BesideBlank, BesideDot };
enum class From { Own, Above, Below, Beside };
enum class PathValue { Present, Absent, Other };
enum class Obstacle {
    None,
    HeldShortcut,
    NoNetsh,
    HeldListedFile,
    ReadOnlyListedFile,
    ReadOnlyDump,
    AddOnUsersMayChange,
    AddOnFolderUsersMayChange
};
// How the uninstaller is run: "/quiet /purge" (the first table's), with dialogs (and "/purge"),
// "/quiet", "UPDATE", and a certified build's "/quiet /purge".
enum class Mode { Purge, Dialogs, Quiet, Update, Certified };

struct Row {
    Place place = Place::Custom;
    From from = From::Own;
    PathValue path = PathValue::Present;
    bool key = true;
    bool services = true;
    bool products = true;
    Obstacle obstacle = Obstacle::None;
    Mode mode = Mode::Purge;
    // The installation unpacked files of its own (listed in "AdditionalFileList") and left an
    // add-on uninstaller.
    bool unpacked = false;
};

std::string rowName(const Row& r);

void PrintTo(const Row& r, std::ostream* out) { *out << rowName(r); }

std::string rowName(const Row& r) {
    static const char* const places[] = {"ProgramFiles", "Custom", "BesideBlank", "BesideDot"};
    static const char* const froms[] = {"Own", "Above", "Below", "Beside"};
    static const char* const paths[] = {"Path", "NoPath", "OtherPath"};
    static const char* const obstacles[] = {"",
                                            "HeldShortcut",
                                            "NoNetsh",
                                            "HeldListedFile",
                                            "ReadOnlyListedFile",
                                            "ReadOnlyDump",
                                            "AddOnUsersMayChange",
                                            "AddOnFolderUsersMayChange"};
    static const char* const modes[] = {"Purge", "Dialogs", "Quiet", "Update", "Certified"};
    std::string name = std::string(places[static_cast<int>(r.place)]) + "From" + froms[static_cast<int>(r.from)] +
                       paths[static_cast<int>(r.path)];
    if (!r.key) name += "NoKey";
    if (!r.services) name += "NoServices";
    if (!r.products) name += "NoProducts";
    if (r.unpacked) name += std::string("Unpacked") + modes[static_cast<int>(r.mode)];
    return name + obstacles[static_cast<int>(r.obstacle)];
}

std::u16string rootOf(Place place) { return place == Place::ProgramFiles ? kRoot : u"C:\\Video\\MALVO"; }

// Another installation beside the suite, whose folder name differs only by a last blank or
// period ("MALVO " or "MALVO."), as Windows spells a path through that folder.
std::optional<std::u16string> neighbourOf(Place place) {
    if (place == Place::BesideBlank) return u"C:\\Video\\MALVO ";
    if (place == Place::BesideDot) return u"C:\\Video\\MALVO..";
    return std::nullopt;
}

// The folder that takes the place of the suite's root for a copy of the uninstaller.
std::u16string copyRootOf(const Row& r) {
    const std::u16string root = rootOf(r.place);
    switch (r.from) {
        case From::Own: break;
        case From::Above: return root.substr(0, root.rfind(u'\\'));
        case From::Below: return root + u"\\Update";
        case From::Beside:
            if (const auto neighbour = neighbourOf(r.place)) return *neighbour;
            return root + u"-copy";
    }
    return root;
}

// The path with its names as they are, as Windows reports a running program's image: the folder
// "MALVO.", written "MALVO..\" in the ordinary form, is "MALVO.\" there.
std::u16string namesAsTheyAre(std::u16string path) {
    if (const size_t at = path.find(u"MALVO..\\"); at != std::u16string::npos) path.replace(at, 8, u"MALVO.\\");
    return path;
}

std::u16string productMenu() { return kStartMenu + u"\\" + productDisplayName(kOem, 1, 0); }

// The user's files where a removal from a wrong root would take them: beside the copy, and
// in the folder another "Path" names.
std::vector<std::u16string> usersFiles(const Row& r) {
    std::vector<std::u16string> files;
    if (r.from != From::Own) {
        const std::u16string copy = copyRootOf(r);
        for (const char16_t* file : {u"\\InstallUpdate\\my-notes.txt", u"\\InstallUpdate\\Updates\\saved-offer.pdf",
                                     u"\\Update\\profile\\mine.conf", u"\\Update\\UpdatePackages\\mine.zip",
                                     u"\\Update\\mine.dmp"})
            files.push_back(copy + file);
    }
    if (r.path == PathValue::Other)
        for (const char16_t* file : {u"\\InstallUpdate\\Updates\\theirs.bin", u"\\Update\\profile\\theirs.conf"})
            files.push_back(kOtherPath + file);
    return files;
}

void deleteKeyTree(const std::u16string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) == ERROR_SUCCESS) {
        std::vector<std::u16string> subs;
        char16_t name[256] = {};
        for (DWORD size = 256; RegEnumKeyExW(handle, static_cast<DWORD>(subs.size()), name, &size, nullptr, nullptr,
                                             nullptr, nullptr) == ERROR_SUCCESS;
             size = 256)
            subs.emplace_back(name, size);
        RegCloseKey(handle);
        for (const std::u16string& sub : subs) deleteKeyTree(key + u"\\" + sub);
    }
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_64KEY, 0);
}

void setText(const std::u16string& key, const char16_t* name, const std::u16string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
}

// Whether every item a run's log names as remaining is a firewall rule: on the fast clock the
// firewall's tool has a twentieth of a second, and on a loaded machine it may still be at work
// when the run looks again, which the run then says.
bool namesOnlyFirewallRules(const std::string& log) {
    const std::string remains = "Remains after the removal: ";
    bool any = false;
    for (size_t at = log.find(remains); at != std::string::npos; at = log.find(remains, at + 1)) {
        if (log.compare(at + remains.size(), 18, "the firewall rule ") != 0) return false;
        any = true;
    }
    return any;
}

class SuiteFolderMachines : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        const Row& r = GetParam();
        root_ = rootOf(r.place);
        MachineBuilder builder;
        // A hundred virtual milliseconds a real one: the programs, declared without a process,
        // are waited for their full minute, and the firewall's tool still has its half second.
        builder.clockScale(0.01)
            .architecture(true)
            .windowsVersion(5, 1, 2600)
            .regDword("HKLM", kSuiteKey + u"\\MALVO_Launcher\\UI", u"OEM", kOem)
            .regDword("HKCU", u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", 0)
            .folder(kUserStartup)
            .folder(kCommonStartup)
            .folder(kAddOnMark.substr(0, kAddOnMark.rfind(u'\\')));
        for (const char16_t* key : {u"SOFTWARE\\Classes\\Installer\\Products", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes",
                                    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
                                    u"FirewallRules"})
            builder.regKey("HKLM", key);
        machine_ = builder.build();
        wsi::testkit::systemTools(*machine_);
        installSuite(r);
        placeOthers(r);
        if (r.path == PathValue::Absent) deleteValue(u"Path");
        if (r.path == PathValue::Other) setText(kSuiteKey, u"Path", kOtherPath);
        if (!r.key) deleteKeyTree(kSuiteKey);
        if (r.unpacked) installUnpacked();
        program_ = r.from == From::Own ? ownProgram() : copyRootOf(r) + u"\\InstallUpdate\\Uninstall.exe";
        if (r.from != From::Own) copyProgram(program_);
    }
    void TearDown() override {
        if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
        wsi::testkit::endStartedPrograms();
        wsi::setControlVariable("WSI_UI_SCRIPT", std::nullopt);
        machine_.reset();
        productIdentity = ProductIdentity{};
    }

    std::u16string ownProgram() const { return root_ + u"\\InstallUpdate\\Uninstall.exe"; }
    void copyProgram(const std::u16string& at) const {
        fs::create_directories(fs::path(machine_->hostPath(at)).parent_path());
        fs::copy_file(UNINSTALLER_EXE, machine_->hostPath(at), fs::copy_options::overwrite_existing);
    }
    static void deleteValue(const char16_t* name) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, KEY_WRITE | KEY_WOW64_64KEY, &handle),
                  ERROR_SUCCESS);
        RegDeleteValueW(handle, name);
        RegCloseKey(handle);
    }

    // The update service's packages as their installation leaves them at the root, with what
    // they gather in use, the client at start-up and the product's Start-menu folder.
    void installSuite(const Row& r) {
        productIdentity = ProductIdentity{};
        productIdentity.set(kOem, 1);
        ZelboQpvManager catalogue;
        SuiteBuilder suite(root_);
        suite.programTypes(0x80).declaredProcesses(true);
        std::set<std::u16string> declared;
        for (int32_t id : ZelboQpvManager::selectPackagesForType(2)) {
            SuitePackage package = suitePackage(*packageEntries[id], {}, declared, root_);
            if (!r.services) package.services.clear();
            if (!r.products) package.upgradeCode.clear();
            package.productServices.clear();
            suite.package(package);
        }
        installed_ = suite.install(*machine_);
        productsTakeTheirFiles(installed_);
        // Without its product a package is not registered either: a product's removal takes
        // its version value with it.
        if (!r.products)
            for (const InstalledPackage& p : installed_) deleteValue((p.package.name + u"VersionCode").c_str());
        for (const InstalledPackage& p : installed_) {
            if (!p.productCode.empty())
                setText(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + p.productCode, u"InstallLocation",
                        root_ + u"\\");
            for (const FirewallRule& rule : p.package.firewallRules) suiteRules_.push_back(rule);
            for (const SuiteService& s : p.package.services) services_.push_back(s.name);
            if (!p.productCode.empty()) upgradeCodes_.push_back(p.package.upgradeCode);
        }
        machine_->writeFile(root_ + u"\\InstallUpdate\\Updates\\update-1.2.bin", "downloaded");
        machine_->writeFile(root_ + u"\\Update\\profile\\update.conf", "x");
        machine_->writeFile(root_ + u"\\Update\\crash.dmp", "x");
        const std::u16string client = root_ + u"\\Client\\Q7Client.exe";
        ASSERT_TRUE(makeShortcut(kUserStartup + u"\\Client.lnk", client));
        ASSERT_TRUE(makeShortcut(kCommonStartup + u"\\Client.lnk", client));
        ASSERT_TRUE(makeShortcut(productMenu() + u"\\Update Client.lnk", programPath(u"Q7UpgradeClient", root_)));
        copyProgram(ownProgram());
        // The identity beside the install folder, so that it stays when the suite's key is gone.
        machine_->writeFile(root_ + u"\\setup.config",
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root version=\"1\">\r\n"
                            "  <setup type=\"object\" key=\"1\">\r\n    <oem type=\"int32\" key=\"1\">1012</oem>\r\n"
                            "    <type type=\"int32\" key=\"2\">1</type>\r\n    <cert type=\"uint32\" key=\"3\">" +
                                std::string(r.mode == Mode::Certified ? "64" : "0") + "</cert>\r\n"
                            "  </setup>\r\n</root>\r\n");
    }

    // What is not the suite's: another installation beside it with its start-up shortcut and
    // firewall rule, and the user's files.
    void placeOthers(const Row& r) {
        if (const auto neighbour = neighbourOf(r.place)) {
            for (const char16_t* file : {u"\\Client\\Q7Client.exe", u"\\InstallUpdate\\Updates\\theirs.bin",
                                         u"\\Update\\profile\\theirs.conf", u"\\Server\\theirs.txt"})
                machine_->writeFile(*neighbour + file, "theirs");
            const std::u16string client = *neighbour + u"\\Client\\Q7Client.exe";
            ASSERT_TRUE(makeShortcut(kUserStartup + u"\\Theirs.lnk", client));
            ASSERT_FALSE(suiteRules_.empty());
            othersRule_ = FirewallRule{suiteRules_.front().name, u"In", u"Allow",
                                       *neighbour + u"\\Update\\" + suiteRules_.front().name, true};
            wsi::testkit::declareFirewallRule(othersRule_);
            // Its update manager runs; Windows names its image with the names as they are.
            const std::u16string manager = programPath(u"Q7UpgradeManager", *neighbour);
            machine_->writeFile(manager, "theirs");
            othersManager_ = wsi::testkit::declareProcess(namesAsTheyAre(manager), 1, u"User");
        }
        for (const std::u16string& file : usersFiles(r)) machine_->writeFile(file, "mine");
    }

    std::u16string addOn() const { return root_ + u"\\InstallUpdate\\UninstallAddOn.exe"; }
    std::vector<std::u16string> unpackedFiles() const {
        return {root_ + u"\\Codecs\\codec.dll", root_ + u"\\Codecs\\codec.cfg"};
    }
    std::u16string listFile() const { return root_ + u"\\InstallUpdate\\AdditionalFileList"; }

    // Files the installation unpacked itself, their list, and an add-on uninstaller that leaves
    // a mark when it runs.
    void installUnpacked() {
        std::vector<Q7String> listed;
        for (const std::u16string& file : unpackedFiles()) {
            machine_->writeFile(file, "unpacked");
            listed.emplace_back(file.c_str());
        }
        writeList(listed);
        wsi::testkit::fakeProgram(*machine_, addOn(), "write=" + toUtf8(kAddOnMark) + "|ran\n");
        // As the installer leaves the install folder in a folder of its own: only the system and
        // the administrators may change it.
        const wsi::testkit::AclState administratorsOnly{
            true, {{true, 0x3, GENERIC_ALL, u"S-1-5-18"}, {true, 0x3, GENERIC_ALL, u"S-1-5-32-544"}}};
        for (const std::u16string& path : {root_, root_ + u"\\InstallUpdate", addOn()})
            wsi::testkit::setAcl(path, administratorsOnly);
    }
    void writeList(const std::vector<Q7String>& paths) const {
        additional_file_list::writeList(Q7String(listFile().c_str()), paths);
    }
    std::set<Q7String> listed() const {
        std::set<Q7String> entries;
        Q7File file;
        if (!file.open(Q7String(listFile().c_str()), false)) return entries;
        Q7FileStream stream;
        stream.init(&file);
        Q7Archive archive;
        archive.open(stream, false);
        archive.readObjects(1, entries);
        archive.close();
        file.close();
        return entries;
    }
    static void setReadOnly(const std::u16string& path, bool readOnly) {
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
    }

    void placeObstacle(Obstacle obstacle) {
        const wsi::testkit::AclState usersMayWrite{
            false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE, u"S-1-5-11"}}};
        switch (obstacle) {
            case Obstacle::HeldListedFile:
                // Shared for reading only: its deletion fails with a sharing violation.
                held_ = CreateFileW(unpackedFiles().front().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr);
                ASSERT_NE(held_, INVALID_HANDLE_VALUE);
                break;
            case Obstacle::ReadOnlyListedFile: setReadOnly(unpackedFiles().front(), true); break;
            case Obstacle::ReadOnlyDump: setReadOnly(root_ + u"\\Update\\crash.dmp", true); break;
            case Obstacle::AddOnUsersMayChange:
            case Obstacle::AddOnFolderUsersMayChange:
                changedAcl_ = obstacle == Obstacle::AddOnUsersMayChange ? addOn() : root_ + u"\\InstallUpdate";
                keptAcl_ = wsi::testkit::acl(changedAcl_);
                wsi::testkit::setAcl(changedAcl_, usersMayWrite);
                break;
            default: break;
        }
        if (obstacle == Obstacle::HeldShortcut) {
            const std::u16string link = productMenu() + u"\\Update Client.lnk";
            held_ = CreateFileW(link.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held_, INVALID_HANDLE_VALUE);
        }
        if (obstacle == Obstacle::NoNetsh) {
            ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\netsh.exe"));
        }
    }
    void removeObstacle() {
        if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
        held_ = INVALID_HANDLE_VALUE;
        if (!changedAcl_.empty()) wsi::testkit::setAcl(changedAcl_, keptAcl_);
        changedAcl_.clear();
        wsi::testkit::systemTools(*machine_);
    }

    DWORD run(const std::u16string& program, Mode mode = Mode::Purge) {
        // A program in the folder "MALVO." is started by its final path: the stand-in's process
        // start reads a path it made full again, and would take one period off the name again.
        const std::u16string names = namesAsTheyAre(program);
        const std::u16string image = names == program ? program : u"\\\\?\\" + names;
        std::u16string arguments = u" /quiet /purge";
        if (mode == Mode::Quiet) arguments = u" /quiet";
        if (mode == Mode::Update) arguments = u" UPDATE";
        if (mode == Mode::Dialogs) {
            // Confirmed; "/purge" spares the purge question; the completion closed.
            arguments = u" /purge";
            const fs::path script = machine_->root() / "ui-script.txt";
            std::ofstream(script) << "dialog 131: press IDOK\nevery dialog 132: default\n";
            wsi::setControlVariable("WSI_UI_SCRIPT", script.string());
        }
        const DWORD code = wsi::testkit::runAndWait(u"\"" + image + u"\"" + arguments);
        wsi::setControlVariable("WSI_UI_SCRIPT", std::nullopt);
        systemToolsDone(std::chrono::seconds(30));
        return code;
    }

    // Every item of the suite that a run knows by name and is still there; purged, the update
    // service's data too. What a certified build keeps by design (its packages, with their
    // records, shortcuts and the suite's key) is not looked for in its rows.
    std::vector<std::string> suiteLeft(bool purged = true) const {
        std::vector<std::string> left;
        const Row& r = GetParam();
        if (r.unpacked) {
            for (const std::u16string& file : unpackedFiles())
                if (machine_->exists(file)) left.push_back("the additional file " + toUtf8(file));
            if (machine_->exists(addOn())) left.push_back("the add-on uninstaller");
            if (purged && machine_->exists(root_ + u"\\Update\\crash.dmp")) left.push_back("the crash dump");
        }
        if (r.mode == Mode::Certified) {
            if (machine_->exists(root_ + u"\\InstallUpdate\\Updates")) left.push_back("the downloaded updates");
            if (purged && machine_->exists(root_ + u"\\Update\\profile")) left.push_back("the update service's profile");
            return left;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            left.push_back("the suite's key");
        }
        for (const std::u16string& name : services_)
            if (wsi::testkit::service(name)) left.push_back("the service " + toUtf8(name));
        for (const std::u16string& code : upgradeCodes_) {
            WCHAR product[40] = {};
            if (MsiEnumRelatedProductsW(code.c_str(), 0, 0, product) == ERROR_SUCCESS) left.push_back("a product");
        }
        for (const std::u16string& path : {kUserStartup + u"\\Client.lnk", kCommonStartup + u"\\Client.lnk", productMenu(),
                                           root_ + u"\\InstallUpdate\\Updates"})
            if (machine_->exists(path)) left.push_back(toUtf8(path));
        if (purged && machine_->exists(root_ + u"\\Update\\profile")) left.push_back(toUtf8(root_ + u"\\Update\\profile"));
        for (const Morv::ProgramFirewallRule& rule : Morv::programFirewallRules())
            for (const FirewallRule& suite : suiteRules_)
                if (rule.program == suite.program) left.push_back("the firewall rule for " + toUtf8(rule.program));
        return left;
    }

    // Nothing that is not the suite's changed.
    void expectOthersKept(const Row& r, const std::string& when) const {
        for (const std::u16string& file : usersFiles(r)) EXPECT_EQ(machine_->readFile(file), "mine") << when << toUtf8(file);
        if (const auto neighbour = neighbourOf(r.place)) {
            for (const char16_t* file : {u"\\Client\\Q7Client.exe", u"\\InstallUpdate\\Updates\\theirs.bin",
                                         u"\\Update\\profile\\theirs.conf", u"\\Server\\theirs.txt"})
                EXPECT_EQ(machine_->readFile(*neighbour + file), "theirs") << when << toUtf8(file);
            EXPECT_TRUE(machine_->exists(kUserStartup + u"\\Theirs.lnk")) << when;
            bool ruleKept = false;
            for (const Morv::ProgramFirewallRule& rule : Morv::programFirewallRules())
                ruleKept = ruleKept || rule.program == othersRule_.program;
            EXPECT_TRUE(ruleKept) << when << "the other installation's firewall rule";
            EXPECT_TRUE(wsi::testkit::running(othersManager_)) << when << "the other installation's update manager";
        }
    }

    // The log of a run: beside the program when its own install folder is gone.
    std::string logOf(const std::u16string& program) const {
        std::string text;
        std::error_code ec;
        for (const std::u16string& folder : {root_ + u"\\InstallUpdate", program.substr(0, program.rfind(u'\\'))})
            for (const auto& entry : fs::directory_iterator(machine_->hostPath(folder), ec))
                if (entry.path().filename().string().rfind("uninstall_log_", 0) == 0)
                    text += wsi::readWholeFile(entry.path());
        return text;
    }

    // The day's log of the suite's install folder.
    std::string dayLog() const {
        std::string text;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(machine_->hostPath(root_ + u"\\InstallUpdate"), ec))
            if (entry.path().filename().string().rfind("uninstall_log_", 0) == 0) text += wsi::readWholeFile(entry.path());
        return text;
    }

    // The run after the obstacle went ends with 0, the suite gone and nothing else changed; the
    // earlier run's log (its first lines given) is still there.
    void expectTheNextRunFinishes(const Row& r, const std::string& earlierLog = {}) {
        const std::u16string second = machine_->exists(ownProgram()) ? ownProgram() : program_;
        DWORD last = run(second);
        EXPECT_NE((logOf(program_) + logOf(second)).find(earlierLog), std::string::npos) << "the earlier run's log stays";
        std::vector<std::string> afterSecond = suiteLeft();
        std::string text;
        for (const std::string& item : afterSecond) text += "  left: " + item + "\n";
        text += logOf(second);
        // The firewall's tool late again: the run named its rules and kept the key, and the next
        // run finishes.
        if (last != 0 && namesOnlyFirewallRules(text)) {
            last = run(second);
            afterSecond = suiteLeft();
            text += logOf(second);
        }
        expectOthersKept(r, "second run: ");
        EXPECT_EQ(last, 0u) << text;
        EXPECT_TRUE(afterSecond.empty()) << text;
    }

    std::u16string root_;
    std::u16string program_;
    std::unique_ptr<TestMachine> machine_;
    std::vector<InstalledPackage> installed_;
    std::vector<FirewallRule> suiteRules_;
    std::vector<std::u16string> services_;
    std::vector<std::u16string> upgradeCodes_;
    FirewallRule othersRule_;
    DWORD othersManager_ = 0;
    HANDLE held_ = INVALID_HANDLE_VALUE;
    std::u16string changedAcl_;
    wsi::testkit::AclState keptAcl_;
};

TEST_P(SuiteFolderMachines, OnlyTheSuiteGoesAndTheExitCodesTellWhatIsLeft) {
    const Row& r = GetParam();
    placeObstacle(r.obstacle);
    const std::vector<std::string> before = suiteLeft();
    const DWORD first = run(program_);
    const std::vector<std::string> afterFirst = suiteLeft();
    std::string text;
    for (const std::string& item : afterFirst) text += "  left: " + item + "\n";
    text += logOf(program_);
    const std::string firstLog = logOf(program_);
    EXPECT_FALSE(firstLog.empty()) << "the first run's log stays";
    expectOthersKept(r, "first run: ");
    // The exit code agrees with what is left: 0 only with nothing of the suite left.
    if (first == 0) {
        EXPECT_TRUE(afterFirst.empty()) << text;
    } else {
        EXPECT_EQ(first, kIncomplete) << text;
        EXPECT_FALSE(afterFirst.empty()) << text;
    }
    // Where the machine's records agree on the root, the run removes the suite (but what the
    // obstacle holds); where they do not, it touches nothing of the suite.
    const bool agreed = (r.key && r.path == PathValue::Present) || ((r.services || r.products) && r.from == From::Own);
    if (agreed && r.obstacle == Obstacle::None && first != 0) {
        EXPECT_TRUE(namesOnlyFirewallRules(text)) << text;
    } else if (agreed) {
        EXPECT_EQ(first, r.obstacle == Obstacle::None ? 0u : kIncomplete) << text;
    } else {
        EXPECT_EQ(afterFirst, before) << text;
    }

    removeObstacle();
    expectTheNextRunFinishes(r, firstLog.substr(0, 400));
}

// A run killed at the step where the suite's last record went: its services deleted, its
// installed products removed, nothing after them done yet. The next run finds the suite's folder
// all the same, removes the rest and ends with 0.
class KilledRuns : public SuiteFolderMachines {
protected:
    bool anySuiteProduct() const {
        for (const std::u16string& code : upgradeCodes_) {
            WCHAR product[40] = {};
            if (MsiEnumRelatedProductsW(code.c_str(), 0, 0, product) == ERROR_SUCCESS) return true;
        }
        return false;
    }

    // Runs the program with an installer tool that never ends by itself: the test does each
    // product's removal with the machine's own tool and lets the run go on, until no product of
    // the suite is left; then it kills the run while that last removal is still "at work".
    void runKilledOnceTheLastProductWent(const std::u16string& program) {
        const std::u16string tool = u"C:\\Tools\\msiexec.exe";
        machine_->writeFile(tool, "#!wsi-msiexec\n");
        wsi::testkit::fakeProgram(*machine_, u"C:\\Windows\\System32\\msiexec.exe", "run=forever\n");
        ASSERT_TRUE(anySuiteProduct());
        std::u16string line = u"\"" + program + u"\" /quiet /purge";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        CloseHandle(pi.hThread);
        // By their order of creation: an ended program's id may be given to the next.
        std::set<uint64_t> removed;
        for (bool killed = false; !killed;) {
            std::optional<ProcessRecord> removal;
            const bool seen = wsi::testkit::eventually(
                [&] {
                    for (const ProcessRecord& p : processesNamed(u"msiexec.exe"))
                        if (running(p.id) && removed.insert(p.sequence).second) {
                            removal = p;
                            return true;
                        }
                    return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
                },
                std::chrono::minutes(3));
            if (!seen || !removal) {
                TerminateProcess(pi.hProcess, 1);
                CloseHandle(pi.hProcess);
                FAIL() << "the run ended, or never removed a product, before its last product went";
            }
            // The product's removal as the machine's installer does it, with the run's arguments.
            const std::u16string& command = removal->commandLine;
            EXPECT_EQ(wsi::testkit::runAndWait(u"\"" + tool + u"\"" + command.substr(command.find(u'"', 1) + 1)), 0u);
            killed = !anySuiteProduct();
            if (killed) {
                TerminateProcess(pi.hProcess, 1);
                WaitForSingleObject(pi.hProcess, INFINITE);
            }
            if (HANDLE fake = OpenProcess(PROCESS_TERMINATE, FALSE, removal->id)) {
                TerminateProcess(fake, 0);
                CloseHandle(fake);
            }
        }
        CloseHandle(pi.hProcess);
    }
};

TEST_P(KilledRuns, TheNextRunFindsTheSuitesFolderAndRemovesTheRest) {
    const Row& r = GetParam();
    runKilledOnceTheLastProductWent(program_);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(anySuiteProduct());
    expectOthersKept(r, "killed run: ");
    removeObstacle();
    systemToolsDone(std::chrono::seconds(30));
    expectTheNextRunFinishes(r);
}

// The suite with its unpacked files and add-on uninstaller, run in each mode with an obstacle at
// a step after the packages. A run without dialogs leaves the unpacked files and the add-on (a
// run with dialogs removes them): it keeps the suite's keys and ends with 1603. With dialogs the
// run ends with 0 only when nothing is left: a listed file that stays keeps its entry, an add-on
// that users may change is not run. Then, the obstacle gone, a run with dialogs ends with 0 with
// the suite gone; the day's log keeps the account of both runs.
class LaterSteps : public SuiteFolderMachines {};

TEST_P(LaterSteps, EveryModeDecidesAfterItsLastStep) {
    const Row& r = GetParam();
    placeObstacle(r.obstacle);
    if (HasFatalFailure()) return;
    const bool purges = r.mode == Mode::Purge || r.mode == Mode::Dialogs || r.mode == Mode::Certified;
    const DWORD first = run(program_, r.mode);
    const std::vector<std::string> afterFirst = suiteLeft(purges);
    const std::string firstLog = dayLog();
    std::string text;
    for (const std::string& item : afterFirst) text += "  left: " + item + "\n";
    text += firstLog;
    expectOthersKept(r, "first run: ");
    EXPECT_FALSE(machine_->exists(kAddOnMark) && r.mode != Mode::Dialogs) << "only a run with dialogs runs the add-on";
    // The exit code agrees with what is left, and the keys stay while anything is.
    if (first == 0) {
        EXPECT_TRUE(afterFirst.empty()) << text;
    } else {
        EXPECT_EQ(first, kIncomplete) << text;
        EXPECT_FALSE(afterFirst.empty()) << text;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS)
            << "the suite's key stays for the next run\n"
            << text;
        if (key != nullptr) RegCloseKey(key);
    }
    if (purges) {
        EXPECT_FALSE(machine_->exists(root_ + u"\\Update\\crash.dmp")) << text;
    }
    if (r.mode != Mode::Dialogs) {
        // The unpacked files stay for a run with dialogs, named, with their list.
        EXPECT_EQ(first, kIncomplete) << text;
        for (const std::u16string& file : unpackedFiles()) {
            EXPECT_TRUE(machine_->exists(file)) << toUtf8(file);
            EXPECT_NE(firstLog.find("]Remains after the removal: the additional file " + toUtf8(file)), std::string::npos)
                << text;
        }
        EXPECT_EQ(listed().size(), unpackedFiles().size());
    } else if (r.obstacle == Obstacle::HeldListedFile) {
        EXPECT_EQ(first, kIncomplete) << text;
        const std::u16string held = unpackedFiles().front();
        EXPECT_TRUE(machine_->exists(held));
        EXPECT_FALSE(machine_->exists(unpackedFiles().back()));
        // Only the entry of the file that stays is kept.
        EXPECT_EQ(listed(), std::set<Q7String>{Q7String(held.c_str())});
        EXPECT_NE(firstLog.find("]Remains after the removal: the additional file " + toUtf8(held)), std::string::npos)
            << text;
    } else if (r.obstacle == Obstacle::AddOnUsersMayChange || r.obstacle == Obstacle::AddOnFolderUsersMayChange) {
        EXPECT_EQ(first, kIncomplete) << text;
        EXPECT_FALSE(machine_->exists(kAddOnMark)) << "an add-on users may change ran with administrator rights";
        EXPECT_TRUE(machine_->exists(addOn()));
        EXPECT_NE(firstLog.find("]Remains after the removal: the add-on uninstaller " + toUtf8(addOn()) +
                                ", not run: users who are not administrators may change it or its folder"),
                  std::string::npos)
            << text;
    } else {
        EXPECT_EQ(first, 0u) << text;
        EXPECT_TRUE(machine_->exists(kAddOnMark));
    }

    removeObstacle();
    const DWORD last = run(ownProgram(), Mode::Dialogs);
    const std::vector<std::string> afterLast = suiteLeft(true);
    const std::string lastLog = dayLog();
    text.clear();
    for (const std::string& item : afterLast) text += "  left: " + item + "\n";
    text += lastLog;
    expectOthersKept(r, "second run: ");
    EXPECT_EQ(last, 0u) << text;
    EXPECT_TRUE(afterLast.empty()) << text;
    EXPECT_TRUE(machine_->exists(kAddOnMark)) << text;
    // The day's log holds the first run's account and the second's after it.
    EXPECT_EQ(lastLog.compare(0, firstLog.size(), firstLog), 0) << text;
    EXPECT_GT(lastLog.size(), firstLog.size()) << text;
}

// The rows, generated in four groups (each its own suite, so that they run side by side):
// every place of the suite run from each place of the program; copies without "Path" or with
// one naming another folder; each set of records with the suite's own program; each obstacle.
std::vector<Row> placeRows() {
    std::vector<Row> rows;
    for (Place place : {Place::ProgramFiles, Place::Custom, Place::BesideBlank, Place::BesideDot})
        for (From from : {From::Own, From::Above, From::Below, From::Beside}) rows.push_back(Row{place, from});
    return rows;
}

std::vector<Row> copyRows() {
    std::vector<Row> rows;
    for (PathValue path : {PathValue::Absent, PathValue::Other}) {
        for (From from : {From::Above, From::Below, From::Beside}) rows.push_back(Row{Place::Custom, from, path});
        for (Place place : {Place::BesideBlank, Place::BesideDot}) rows.push_back(Row{place, From::Beside, path});
    }
    rows.push_back(Row{Place::Custom, From::Above, PathValue::Absent, false});
    rows.push_back(Row{Place::BesideDot, From::Beside, PathValue::Present, true, false, false});
    return rows;
}

std::vector<Row> recordRows() {
    std::vector<Row> rows;
    // Without "Path" or without the key, either kind of record agrees with the own program.
    for (PathValue path : {PathValue::Absent, PathValue::Other})
        for (const auto& [services, products] : {std::pair{true, false}, std::pair{false, true}})
            rows.push_back(Row{Place::Custom, From::Own, path, true, services, products});
    rows.push_back(Row{Place::BesideBlank, From::Own, PathValue::Absent, false, true, false});
    rows.push_back(Row{Place::BesideDot, From::Own, PathValue::Absent, false, false, true});
    // "Path" is the only record left (a run that could not finish left it).
    rows.push_back(Row{Place::Custom, From::Own, PathValue::Present, true, false, false});
    return rows;
}

std::vector<Row> obstacleRows() {
    std::vector<Row> rows;
    for (Obstacle obstacle : {Obstacle::HeldShortcut, Obstacle::NoNetsh}) {
        rows.push_back(Row{Place::ProgramFiles, From::Own, PathValue::Present, true, true, true, obstacle});
        rows.push_back(Row{Place::BesideBlank, From::Own, PathValue::Present, true, true, true, obstacle});
        rows.push_back(Row{Place::BesideDot, From::Beside, PathValue::Present, true, true, true, obstacle});
    }
    // Run from the program's place without "Path": the next run finds the root by the "Path"
    // this one leaves, also without the key at all.
    rows.push_back(Row{Place::Custom, From::Own, PathValue::Absent, true, true, true, Obstacle::HeldShortcut});
    rows.push_back(Row{Place::BesideBlank, From::Own, PathValue::Absent, false, true, true, Obstacle::NoNetsh});
    return rows;
}

// Killed runs: the root taken from the program's place (no "Path", no key, a "Path" naming
// another folder; the products the only record), and one with "Path".
std::vector<Row> killedRows() {
    return {Row{Place::Custom, From::Own, PathValue::Absent},
            Row{Place::BesideBlank, From::Own, PathValue::Absent, false},
            Row{Place::Custom, From::Own, PathValue::Other},
            Row{Place::BesideDot, From::Own, PathValue::Absent, true, false, true},
            Row{Place::ProgramFiles, From::Own, PathValue::Present}};
}

std::string nameOf(const ::testing::TestParamInfo<Row>& info) { return rowName(info.param); }

INSTANTIATE_TEST_SUITE_P(Places, SuiteFolderMachines, ::testing::ValuesIn(placeRows()), nameOf);
INSTANTIATE_TEST_SUITE_P(Copies, SuiteFolderMachines, ::testing::ValuesIn(copyRows()), nameOf);
INSTANTIATE_TEST_SUITE_P(Records, SuiteFolderMachines, ::testing::ValuesIn(recordRows()), nameOf);
INSTANTIATE_TEST_SUITE_P(Obstacles, SuiteFolderMachines, ::testing::ValuesIn(obstacleRows()), nameOf);

INSTANTIATE_TEST_SUITE_P(Killed, KilledRuns, ::testing::ValuesIn(killedRows()), nameOf);

// Each mode with the suite in a folder of programs and one in a folder of its own, without an
// obstacle; each obstacle of the later steps in the modes it bears on.
std::vector<Row> laterStepRows() {
    std::vector<Row> rows;
    auto row = [](Place place, Mode mode, Obstacle obstacle) {
        Row r{place, From::Own, PathValue::Present, true, true, true, obstacle};
        r.mode = mode;
        r.unpacked = true;
        return r;
    };
    for (Mode mode : {Mode::Dialogs, Mode::Quiet, Mode::Update, Mode::Purge, Mode::Certified})
        rows.push_back(row(Place::ProgramFiles, mode, Obstacle::None));
    for (Obstacle obstacle : {Obstacle::HeldListedFile, Obstacle::ReadOnlyListedFile, Obstacle::ReadOnlyDump,
                              Obstacle::AddOnUsersMayChange, Obstacle::AddOnFolderUsersMayChange})
        rows.push_back(row(Place::ProgramFiles, Mode::Dialogs, obstacle));
    for (Mode mode : {Mode::Purge, Mode::Certified}) rows.push_back(row(Place::ProgramFiles, mode, Obstacle::ReadOnlyDump));
    rows.push_back(row(Place::ProgramFiles, Mode::Quiet, Obstacle::HeldListedFile));
    rows.push_back(row(Place::BesideDot, Mode::Dialogs, Obstacle::HeldListedFile));
    return rows;
}

INSTANTIATE_TEST_SUITE_P(LaterSteps, LaterSteps, ::testing::ValuesIn(laterStepRows()), nameOf);

}  // namespace
