// The suite as other installers, repairs and moves leave it: "Path" written with a separator at
// its end, in other case with forward slashes, climbing with "..", naming a drive root, without
// its drive or empty; the service's program as an expandable value, with "..", in other case,
// with arguments, unquoted while a program lies where Windows looks first, in the object
// manager's form, or as plain text holding a variable; the firewall rule's program and the
// start-up shortcut's target through "%ProgramFiles%", which the machine's 64-bit components
// expand to the native folder, or in another spelling; a purge that cannot delete a package.
// Each is run by the
// uninstaller as a process of the sample machine: nothing outside the suite changes, and every
// item of the suite is removed or named in the log as remaining, with the exit code 1603.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SampleMachine.h"
#include "SuiteOnMachine.h"
#include "wsi/testkit.h"
#include "wsi/testkit_programs.h"

namespace {

using uninstall_demo::Leftover;
using uninstall_demo::RemovalSummary;
using uninstall_demo::SampleMachine;
using uninstall_demo::SampleOptions;
using wsi::testkit::TestMachine;

const std::u16string kRoot = u"C:\\Program Files\\MALVO";
const std::u16string kSuiteKey = u"SOFTWARE\\WOW6432Node\\MALVO";
const std::u16string kServiceKey = u"SYSTEM\\CurrentControlSet\\Services\\Q7UpdateServer";
const std::u16string kRulesKey =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";
const std::u16string kUserStartup =
    u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";

// Files of others where the suite's folder names meet a root that climbs or is a drive root.
const std::vector<std::u16string> kCanaries = {
    u"C:\\InstallUpdate\\Updates\\other.bin",          u"C:\\Update\\profile\\other.conf",
    u"C:\\Update\\UpdatePackages\\other.zip",           u"C:\\Update\\other.dmp",
    u"C:\\Program Files\\InstallUpdate\\Updates\\a.bin", u"C:\\Program Files\\Update\\profile\\a.conf",
    u"C:\\Program Files\\Other\\Update\\other.dmp",
};
// Another program's rule and service of the suite's names, outside the suite.
const std::u16string kOtherProgram = u"C:\\Program Files\\Other\\Q7UpgradeServerService.exe";
// What Windows starts first for "C:\Program Files\... -k ..." written without quotes.
const std::u16string kPlanted = u"C:\\Program.exe";

void setText(HKEY root, const std::u16string& key, const std::u16string& name, const std::u16string& value,
             DWORD type = REG_SZ) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
}

// Rewrites the program of the suite's firewall rule of that name, as another tool would have
// written it.
void rewriteRuleProgram(const std::u16string& ruleName, const std::u16string& program) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRulesKey.c_str(), 0, KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS);
    std::vector<std::pair<std::u16string, std::u16string>> rewritten;
    for (DWORD index = 0;; ++index) {
        char16_t name[256] = {};
        DWORD nameLength = 256;
        char16_t data[2048] = {};
        DWORD size = sizeof data - sizeof(char16_t);
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) !=
            ERROR_SUCCESS)
            break;
        std::u16string text(data);
        // The suite's rule only, not another program's of the same name.
        if (text.find(u"|Name=" + ruleName + u"|") == std::u16string::npos || text.find(u"|App=" + kRoot + u"\\") == std::u16string::npos)
            continue;
        const size_t app = text.find(u"|App=");
        ASSERT_NE(app, std::u16string::npos);
        const size_t end = text.find(u'|', app + 5);
        text.replace(app + 5, end - app - 5, program);
        rewritten.emplace_back(name, text);
    }
    ASSERT_FALSE(rewritten.empty());
    for (const auto& [name, text] : rewritten)
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

struct Spelling {
    const char* name = "";
    std::optional<std::u16string> path = std::nullopt;        // "Path" as the machine holds it
    std::optional<std::u16string> service = std::nullopt;     // the service's program as registered
    std::optional<std::u16string> ruleProgram = std::nullopt;  // the firewall rule's program
    std::optional<std::u16string> shortcutTarget = std::nullopt;
    DWORD serviceType = REG_EXPAND_SZ;  // how the service's program is stored
    // A program at the drive's root that Windows would start for an unquoted path with blanks.
    bool plantedProgram = false;
    bool readOnlyPackage = false;  // a downloaded package marked read-only
    bool heldPackage = false;      // a downloaded package another program holds open
    const char16_t* arguments = u"/quiet";
    DWORD exitCode = 0;
    // Lines the log must hold (each after "Remains after the removal: ").
    std::vector<std::string> remains = {};
    // Items that are not the suite's and stay (a part of the item's line), and lines the log
    // holds about them.
    std::vector<std::string> kept = {};
    std::vector<std::string> logHolds = {};
    friend void PrintTo(const Spelling& c, std::ostream* out) { *out << c.name; }
};

class SuiteAsWindowsSpellsIt : public ::testing::TestWithParam<Spelling> {};

TEST_P(SuiteAsWindowsSpellsIt, NothingOutsideChangesAndWhatRemainsIsReported) {
    const Spelling& c = GetParam();
    SampleOptions options;
    options.uninstaller = UNINSTALLER_EXE;
    options.declaredProcesses = true;
    options.clockScale = 0.001;
    options.alter = [&c](const TestMachine& machine) {
        for (const std::u16string& canary : kCanaries) machine.writeFile(canary, "others");
        machine.writeFile(kOtherProgram, "another vendor's program");
        wsi::testkit::declareFirewallRule({u"Q7UpgradeServerService.exe", u"In", u"Allow", kOtherProgram, true});
        if (c.path) setText(HKEY_LOCAL_MACHINE, kSuiteKey, u"Path", *c.path);
        if (c.service) setText(HKEY_LOCAL_MACHINE, kServiceKey, u"ImagePath", *c.service, c.serviceType);
        if (c.plantedProgram) wsi::testkit::fakeProgram(machine, kPlanted, "write=C:\\planted.txt|ran\nexit=0\n");
        if (c.ruleProgram) rewriteRuleProgram(u"Q7UpgradeServerService.exe", *c.ruleProgram);
        if (c.shortcutTarget) {
            DeleteFileW((kUserStartup + u"\\Client.lnk").c_str());
            ASSERT_TRUE(suite_on_machine::makeShortcut(kUserStartup + u"\\Client.lnk", *c.shortcutTarget));
        }
        if (c.readOnlyPackage)
            SetFileAttributesW((kRoot + u"\\Update\\UpdatePackages\\package-1.2.zip").c_str(), FILE_ATTRIBUTE_READONLY);
    };
    SampleMachine sample(options);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.heldPackage) {
        held = CreateFileW((kRoot + u"\\Update\\UpdatePackages\\package-1.2.zip").c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(sample.run(c.arguments), c.exitCode);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    const RemovalSummary summary = sample.summary();
    const std::string text = uninstall_demo::summaryText(summary);

    for (const std::u16string& canary : kCanaries) EXPECT_EQ(sample.machine().readFile(canary), "others") << text;
    EXPECT_TRUE(sample.machine().exists(kOtherProgram));
    const auto rules = wsi::firewallRules();
    EXPECT_TRUE(std::any_of(rules.begin(), rules.end(), [](const auto& r) { return r.program == kOtherProgram; }))
        << text;

    // Every item of the suite the run meant to remove is gone, or the exit code says it is not.
    // (The others' files were put there with the suite, so the summary counts them among its items.)
    auto others = [&summary, &c](const std::string& item) {
        // The item with its state: another program's rule names that program.
        std::string line = item;
        for (const std::string& remain : summary.remains)
            if (remain.rfind(item, 0) == 0) line = remain;
        if (line.find(wsi::toUtf8(kOtherProgram)) != std::string::npos) return true;
        for (const std::string& kept : c.kept)
            if (line.find(kept) != std::string::npos) return true;
        return std::any_of(kCanaries.begin(), kCanaries.end(),
                           [&](const std::u16string& canary) { return line.find(wsi::toUtf8(canary)) != std::string::npos; });
    };
    for (const Leftover& left : summary.leftovers)
        if (left.reason == Leftover::Failed && !others(left.item)) {
            EXPECT_EQ(c.exitCode, 1603u) << left.item << "\n" << text;
        }
    // The planted program never ran, with the service's account or any other.
    EXPECT_FALSE(sample.machine().exists(u"C:\\planted.txt")) << text;
    for (const std::string& line : c.logHolds)
        EXPECT_NE(summary.log.find("]" + line), std::string::npos) << line << "\n" << text;
    for (const std::string& item : c.remains)
        EXPECT_NE(summary.log.find("]Remains after the removal: " + item), std::string::npos) << item << "\n" << text;
    if (c.exitCode == 0) {
        EXPECT_EQ(summary.log.find("Remains after the removal"), std::string::npos) << text;
    }
}

const std::string kProgramsRoot = "C:\\Program Files\\MALVO";

INSTANTIATE_TEST_SUITE_P(
    Spellings, SuiteAsWindowsSpellsIt,
    ::testing::Values(
        Spelling{.name = "PathWithASeparatorAtItsEnd", .path = u"C:\\Program Files\\MALVO\\"},
        Spelling{.name = "PathInOtherCaseWithForwardSlashes", .path = u"c:/program files/malvo"},
        Spelling{.name = "PathWithDotComponents", .path = u"C:\\Program Files\\.\\MALVO\\Update\\.."},
        Spelling{.name = "PathClimbingToTheDrive", .path = u"C:\\Program Files\\MALVO\\..\\.."},
        Spelling{.name = "PathClimbingToProgramFiles", .path = u"C:\\Program Files\\MALVO\\.."},
        Spelling{.name = "PathADriveRoot", .path = u"C:\\"},
        Spelling{.name = "PathWithoutItsDrive", .path = u"\\Program Files\\MALVO"},
        Spelling{.name = "PathRelative", .path = u"MALVO"},
        Spelling{.name = "PathEmpty", .path = u""},
        // A sound "Path" that is not where the machine's records place the suite: the program's
        // place, where they do, is the root, and the suite goes.
        Spelling{.name = "PathNamingAnotherFolder",
                 .path = u"C:\\Old\\MALVO",
                 .logHolds = {"The install root is taken from the program's place, C:\\Program Files\\MALVO, since the "
                              "value \"Path\" (\"C:\\Old\\MALVO\") is no install root: the machine's records of the "
                              "suite place it elsewhere"}},
        Spelling{.name = "ServiceExpandable",
                 .service = u"\"%SystemDrive%\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe\""},
        Spelling{.name = "ServiceWithDotDot",
                 .service = u"\"C:\\Program Files\\MALVO\\Server\\..\\Update\\Q7UpdateServer.exe\""},
        Spelling{.name = "ServiceOtherCaseForwardSlashesArguments",
                 .service = u"c:/program files/malvo/update/q7updateserver.exe -service"},
        // A service registered without quotes, while a program lies where Windows looks first:
        // the registration is still the suite's and goes.
        Spelling{.name = "ServiceUnquotedWithBlanksAndAProgramAtTheDrivesRoot",
                 .service = u"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe -k service",
                 .plantedProgram = true,
                 .kept = {"C:\\Program.exe"}},
        Spelling{.name = "ServiceInTheObjectManagersForm",
                 .service = u"\"\\??\\C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe\""},
        // The 64-bit service manager expands "%ProgramFiles%" to the native folder.
        Spelling{.name = "ServiceThroughProgramFiles",
                 .service = u"\"%ProgramFiles%\\MALVO\\Update\\Q7UpdateServer.exe\""},
        // A plain text is not expanded: it names no program of the suite's, and stays.
        Spelling{.name = "ServicePlainTextWithAVariable",
                 .service = u"%SystemDrive%\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe",
                 .serviceType = REG_SZ,
                 .kept = {"Q7UpdateServer"},
                 .logHolds = {"ZelboBaseQpv::deleteServices [UpdateService] - service [Q7UpdateServer] kept: its program "
                              "is not below the install root"}},
        // The firewall and the shell are 64-bit: "%ProgramFiles%" is the native folder for them.
        Spelling{.name = "RuleThroughAVariable",
                 .ruleProgram = u"%ProgramFiles%\\MALVO\\Update\\Q7UpgradeServerService.exe"},
        Spelling{.name = "ShortcutThroughProgramFiles", .shortcutTarget = u"%ProgramFiles%\\MALVO\\Client\\Q7Client.exe"},
        Spelling{.name = "RuleInOtherCase",
                 .ruleProgram = u"c:\\PROGRAM FILES\\malvo\\update\\Q7UpgradeServerService.exe"},
        Spelling{.name = "ShortcutTargetSpelledOtherwise",
                 .shortcutTarget = u"C:\\Program Files\\MALVO\\Update\\..\\Client\\Q7Client.exe"},
        // The suite's own folders go whole, a read-only file in them too.
        Spelling{.name = "PurgeTakesAReadOnlyPackage", .readOnlyPackage = true, .arguments = u"/quiet /purge"},
        Spelling{.name = "PurgeWithAPackageHeldOpen",
                 .heldPackage = true,
                 .arguments = u"/quiet /purge",
                 .exitCode = 1603,
                 .remains = {"the folder " + kProgramsRoot + "\\Update\\UpdatePackages"}},
        Spelling{.name = "PurgeOfAMachineSpelledOtherwise",
                 .path = u"c:/program files/malvo/",
                 .service = u"%SystemDrive%\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe",
                 .arguments = u"/quiet /purge"}),
    [](const ::testing::TestParamInfo<Spelling>& info) { return std::string(info.param.name); });

}  // namespace
