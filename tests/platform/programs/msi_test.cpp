// Windows Installer: related products of an upgrade code, and msiexec removing a product
// with what its package declared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "msi.h"
#include "windows.h"
#include "wsi/testkit_msi.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_snapshot.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

// Installs and removes products on a simulated Windows machine, then checks both what went and
// what stayed. The fixture builds a fresh machine for each test. A test declares product records
// or writes a package, then runs msiexec as a program or calls the Msi functions directly. Results
// are read back from the machine: exit codes, files, registry, services and firewall rules.
// Removal works from the declared record, so a record must exist before msiexec is run, and
// undeclared neighbours serve as the proof that nothing else is touched.
const std::u16string kUpgrade = u"{6D2F1E0A-3B4C-4D5E-8F90-A1B2C3D4E5F6}";
// The registry checks use the packed form of these codes: the first three groups are reversed
// character by character, and in the last two each pair of digits is swapped. So
// 12345678-9ABC-DEF0-1234-56789ABCDEF0 becomes 87654321 CBA9 0FED 2143 6587A9CBED0F. Changing a
// code here means changing the packed literals in the tests as well.
const std::u16string kFirst = u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}";
const std::u16string kSecond = u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        // Path shares its registry key with UpdateServiceVersionCode, and readme.txt shares its
        // folder with the service program. No product declares either, so both must outlive a
        // removal.
        machine_ = MachineBuilder()
                       .clockScale(0.01)
                       .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"UpdateServiceVersionCode", u"1.2.3")
                       .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Path", u"C:\\Program Files\\MALVO")
                       .file(u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe", "#!wsi-fake\n")
                       .file(u"C:\\Program Files\\MALVO\\Update\\readme.txt", "keep")
                       .build();
        systemTools(*machine_);
    }
    void TearDown() override {
        // Started programs are ended before the machine they run on is destroyed.
        endStartedPrograms();
        machine_.reset();
    }


    // Declares one product together with the service and firewall rule its record names, so that a
    // removal has something of each kind to take away. Other.exe is a rule the record does not
    // name.
    void declareUpdateService() {
        ProductRecord p;
        p.productCode = kFirst;
        p.upgradeCode = kUpgrade;
        p.name = u"Update Service";
        p.files = {u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe"};
        // The trailing 32 selects the 32-bit registry view, so this entry means the value that
        // SetUp stores under SOFTWARE\WOW6432Node\MALVO.
        p.registryValues = {u"HKLM\\SOFTWARE\\MALVO|UpdateServiceVersionCode|32"};
        p.services = {u"Q7UpdateServer"};
        p.firewallRules = {u"Q7UpgradeServerService.exe"};
        declareProduct(p);
        ServiceRecord s;
        s.name = u"Q7UpdateServer";
        s.state = 4;
        declareService(s);
        // The rule's program is C:\x.exe and not the product's file, so a removal finds the rule
        // by its name alone.
        declareFirewallRule({u"Q7UpgradeServerService.exe", u"In", u"Allow", u"C:\\x.exe", true});
        declareFirewallRule({u"Other.exe", u"In", u"Allow", u"C:\\other.exe", true});
    }

    std::unique_ptr<TestMachine> machine_;
};

TEST_F(Installer, RelatedProductsInInstallationOrder) {
    // The higher code is declared first, so sorting by code would give the opposite order from the
    // installation order expected below.
    declareProduct({kSecond, kUpgrade, u"first installed", {}, {}, {}, {}});
    declareProduct({kFirst, kUpgrade, u"second installed", {}, {}, {}, {}});
    // A product code in braces takes 38 characters, plus one for the terminating null.
    WCHAR buffer[39] = {};
    ASSERT_EQ(MsiEnumRelatedProductsW(kUpgrade.c_str(), 0, 0, buffer), static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(buffer), kSecond);
    // The same upgrade code in lower case must find the same products.
    ASSERT_EQ(MsiEnumRelatedProductsW(u"{6d2f1e0a-3b4c-4d5e-8f90-a1b2c3d4e5f6}", 0, 1, buffer),
              static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(buffer), kFirst);
    // Two products are related, at indexes 0 and 1, so index 2 ends the enumeration. An unknown
    // but well-formed code ends it at index 0, while a code without braces is an invalid
    // parameter.
    EXPECT_EQ(MsiEnumRelatedProductsW(kUpgrade.c_str(), 0, 2, buffer), static_cast<UINT>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(MsiEnumRelatedProductsW(u"{00000000-0000-0000-0000-000000000000}", 0, 0, buffer),
              static_cast<UINT>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(MsiEnumRelatedProductsW(u"6D2F1E0A-3B4C-4D5E-8F90-A1B2C3D4E5F6", 0, 0, buffer),
              static_cast<UINT>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MsiInstallProductW(u"C:\\a.msi", u""), static_cast<UINT>(ERROR_INSTALL_PACKAGE_OPEN_FAILED));
    // Registered where the installer keeps related products: packed codes.
    EXPECT_TRUE(machine_->regValue("HKLM", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\A0E1F2D6C4B3E5D4F8091A2B3C4D5E6F",
                                   u"87654321CBA90FED21436587A9CBED0F"));
}

TEST_F(Installer, MsiexecRemovesTheProductWithWhatItDeclared) {
    declareUpdateService();
    const std::u16string line = u"msiexec /x \"" + kFirst + u"\" /qn REBOOT=\"ReallySuppress\"";
    EXPECT_EQ(runAndWait(line), 0u);
    EXPECT_FALSE(productRecord(kFirst));
    EXPECT_FALSE(machine_->regKeyExists("HKLM", u"SOFTWARE\\Classes\\Installer\\Products\\87654321CBA90FED21436587A9CBED0F"));
    // The upgrade code's key goes too, because this was the only product registered under it.
    EXPECT_FALSE(machine_->regKeyExists("HKLM", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes\\A0E1F2D6C4B3E5D4F8091A2B3C4D5E6F"));
    EXPECT_EQ(removedProducts(), std::vector<std::u16string>{kFirst});
    EXPECT_FALSE(machine_->exists(u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe"));
    EXPECT_TRUE(machine_->exists(u"C:\\Program Files\\MALVO\\Update\\readme.txt"));
    EXPECT_FALSE(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"UpdateServiceVersionCode"));
    EXPECT_TRUE(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Path"));
    EXPECT_FALSE(service(u"Q7UpdateServer"));
    const auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].name, u"Other.exe");
    EXPECT_NE(readWholeFile(machine_->root() / "tools.log").find("msiexec: " + toUtf8(line) + "\n"), std::string::npos);

    // The record is gone after the first removal, so the same command line now names an unknown
    // product.
    EXPECT_EQ(runAndWait(line), static_cast<DWORD>(ERROR_UNKNOWN_PRODUCT));
}

// A record may name any path; the removal deletes only files of the machine's drives.
TEST_F(Installer, MsiexecLeavesFilesOutsideTheMachine) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/wsi-outside-XXXXXX";
    // mkdtemp replaces the X characters inside the string itself, so the path may be copied from
    // pattern only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path outside = pattern;
    // Cleans up in a destructor because a failed ASSERT returns from the test early. The
    // error_code overload keeps a failed deletion from throwing there.
    struct RemoveAtEnd {
        std::filesystem::path folder;
        ~RemoveAtEnd() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } removeAtEnd{outside};
    std::filesystem::create_symlink(outside, machine_->hostPath(u"C:\\Program Files\\MALVO\\linked"));
    const std::string drives = (machine_->root() / "fs" / "C").string();
    struct Case {
        const char* victim;
        std::u16string declared;
    };
    // Three ways out of the machine: a plain host path, a climb with "..", and a link inside the
    // C: drive. The climb starts at root/fs/C, so three steps up reach the folder that holds root;
    // it names the victim when root lies in the same temporary folder as outside.
    const Case cases[] = {
        {"host.txt", toUtf16((outside / "host.txt").string())},
        {"climbs.txt", toUtf16(drives + "/../../../" + outside.filename().string() + "/climbs.txt")},
        {"linked.txt", u"C:\\Program Files\\MALVO\\linked\\linked.txt"},
    };
    // The first file is a genuine one on the C: drive; its deletion shows that the removal ran and
    // did not simply stop at the outside paths.
    ProductRecord p{kFirst, kUpgrade, u"Update Service", {u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe"}, {}, {}, {}};
    for (const auto& c : cases) {
        std::ofstream(outside / c.victim) << "host";
        p.files.push_back(c.declared);
    }
    declareProduct(p);
    EXPECT_EQ(runAndWait(u"msiexec /x " + kFirst + u" /qn"), 0u);
    EXPECT_FALSE(productRecord(kFirst));
    EXPECT_FALSE(machine_->exists(u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe"));
    for (const auto& c : cases) EXPECT_TRUE(std::filesystem::exists(outside / c.victim)) << toUtf8(c.declared);
}

// A link at the place of a product's file or folder is removed itself: what it leads to (a
// user's program or folder elsewhere on the machine) stays, and so does everything in it.
TEST_F(Installer, MsiexecRemovesALinkButNotWhatItLeadsTo) {
    const std::u16string update = u"C:\\Program Files\\MALVO\\Update";
    const std::u16string reports = u"C:\\Program Files\\MALVO\\Reports";
    const std::u16string user = u"C:\\Users\\Public\\Tools";
    machine_->writeFile(user + u"\\tool.exe", "user's");
    machine_->writeFile(user + u"\\report.dll", "user's");
    // An empty folder is the one that a plain folder removal could delete through the link, so it
    // is declared below as Reports\Empty.
    std::filesystem::create_directories(machine_->hostPath(user + u"\\Empty"));
    machine_->link(update + u"\\tool.exe", TestMachine::driveTarget(user + u"\\tool.exe"));
    machine_->link(reports, TestMachine::driveTarget(user));
    ProductRecord p{kFirst, kUpgrade, u"Update Service",
                    {update + u"\\Q7UpgradeServerService.exe", update + u"\\tool.exe", reports + u"\\report.dll"},
                    {}, {}, {}, {reports, reports + u"\\Empty"}};
    declareProduct(p);
    EXPECT_EQ(runAndWait(u"msiexec /x " + kFirst + u" /qn"), 0u);
    EXPECT_FALSE(productRecord(kFirst));
    EXPECT_FALSE(machine_->exists(update + u"\\Q7UpgradeServerService.exe"));
    for (const std::u16string& link : {update + u"\\tool.exe", reports}) EXPECT_FALSE(machine_->linkExists(link)) << toUtf8(link);
    // Read by the user's own path and not through the links, which are gone by now.
    for (const char16_t* kept : {u"\\tool.exe", u"\\report.dll"}) EXPECT_EQ(machine_->readFile(user + kept), "user's") << toUtf8(kept);
    EXPECT_TRUE(std::filesystem::is_directory(machine_->hostPath(user + u"\\Empty")));
}

// Two removals of one product at once: one removes it, the other finds it gone.
TEST_F(Installer, ConcurrentRemovalsRemoveOnce) {
    declareUpdateService();
    const std::u16string line = u"msiexec /x " + kFirst + u" /qn";
    // Both processes are started before either is waited for, so that the removals can overlap.
    PROCESS_INFORMATION started[2] = {};
    for (auto& pi : started) {
        // CreateProcessW may write to its command line, so each call gets its own modifiable copy.
        std::u16string copy = line;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessW(nullptr, copy.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    std::vector<DWORD> codes;
    for (auto& pi : started) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        codes.push_back(code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    // Either process may win, so the codes are sorted: 0 for the one that removed the product,
    // then ERROR_UNKNOWN_PRODUCT.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<DWORD>{0, ERROR_UNKNOWN_PRODUCT}));
    EXPECT_EQ(removedProducts(), std::vector<std::u16string>{kFirst});
}

// A package whose removal fails: msiexec answers its error and everything of it stays.
TEST_F(Installer, AProductWhoseRemovalFailsStaysWhole) {
    declareUpdateService();
    ProductRecord failing = *productRecord(kFirst);
    failing.removalError = 1603;
    // Declaring the same product code again replaces the record, which the next line confirms.
    declareProduct(failing);
    EXPECT_EQ(productRecord(kFirst)->removalError, 1603u);
    EXPECT_EQ(runAndWait(u"msiexec /x " + kFirst + u" /qn"), 1603u);
    EXPECT_TRUE(productRecord(kFirst));
    EXPECT_TRUE(removedProducts().empty());
    EXPECT_TRUE(service(u"Q7UpdateServer"));
    EXPECT_TRUE(machine_->exists(u"C:\\Program Files\\MALVO\\Update\\Q7UpgradeServerService.exe"));
    EXPECT_TRUE(machine_->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"UpdateServiceVersionCode"));
    EXPECT_EQ(firewallRules().size(), 2u);
}

TEST_F(Installer, MsiexecRefusesABrokenCommandLine) {
    declareUpdateService();
    // In turn: text after a closing quote, a code whose last group has 11 digits instead of 12,
    // and no product to remove at all.
    for (const char16_t* line : {u"msiexec /x \"{12345678-9ABC-DEF0-1234-56789ABCDEF0}\"x\" /qn",
                                 u"msiexec /x {12345678-9ABC-DEF0-1234-56789ABCDEF} /qn", u"msiexec /qn"}) {
        EXPECT_EQ(runAndWait(line), 1639u) << toUtf8(line);
    }
    EXPECT_TRUE(productRecord(kFirst));
}

}  // namespace

namespace {

// A package may only put files below the target folder and take them from its own folder:
// any other row fails the install, and nothing is written anywhere.
TEST_F(Installer, APackageRowThatLeavesItsFoldersFailsTheInstallWithNothingWritten) {
    // The file really exists, so the rows that name it as their source fail for where it lies and
    // not because it is missing.
    machine_->writeFile(u"C:\\Secret\\key.txt", "secret");
    // The first four rows have a bad target, the last three a bad source. The target a\.\b would
    // stay below the folder, yet its "." part is enough to refuse it.
    const struct {
        std::u16string target;
        std::u16string source;
    } rows[] = {
        {u"..\\..\\Windows\\evil.dll", u"payload\\a"}, {u"C:\\Windows\\evil.dll", u"payload\\a"},
        {u"\\Windows\\evil.dll", u"payload\\a"},           {u"a\\.\\b", u"payload\\a"},
        {u"ok.txt", u"..\\..\\..\\Secret\\key.txt"},      {u"ok.txt", u"C:\\Secret\\key.txt"},
        {u"ok.txt", u"payload\\missing"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toUtf8(row.target + u" <- " + row.source));
        MsiPackage package;
        package.productCode = kSecond;
        package.name = u"Hostile";
        package.files = {{u"first.txt", "first"}};
        writeMsiPackage(u"C:\\Setup\\Hostile\\Hostile.msi", package);
        // The second row as written by hand: the kit writes only rows of its own payload.
        {
            // The inner block closes the stream, so the added row is on disk before the install
            // reads the package. The first row then reads 2="..\..\Windows\evil.dll|payload\a".
            std::ofstream out(machine_->hostPath(u"C:\\Setup\\Hostile\\Hostile.msi"), std::ios::app);
            out << "\n[files]\n2=\"" << toUtf8(row.target) << "|" << toUtf8(row.source) << "\"\n";
        }
        // Taken after the package is written, so the package itself does not count as a change. As
        // first.txt is a valid row, an empty comparison also shows that it was not written before
        // the bad row failed the install.
        const MachineSnapshot before = snapshotMachine(*machine_);
        EXPECT_EQ(MsiInstallProductW(u"C:\\Setup\\Hostile\\Hostile.msi", u"TARGETDIR=\"C:\\Target\""),
                  static_cast<UINT>(ERROR_INSTALL_FAILURE));
        EXPECT_EQ(compareSnapshots(before, snapshotMachine(*machine_)).text(), "");
        EXPECT_FALSE(productRecord(kSecond));
    }
}

TEST_F(Installer, ALogThatCannotBeOpenedFailsTheInstall) {
    MsiPackage package;
    package.productCode = kSecond;
    package.name = u"Logged";
    package.files = {{u"a.txt", "a"}};
    writeMsiPackage(u"C:\\Setup\\Logged\\Logged.msi", package);
    // Enabling the log succeeds even though its folder does not exist; the failure appears only
    // when an install has to open the log, as 1622.
    ASSERT_EQ(MsiEnableLogW(7, u"C:\\No\\Such\\Folder\\Logged.log", 0), 0u);
    EXPECT_EQ(MsiInstallProductW(u"C:\\Setup\\Logged\\Logged.msi", u"TARGETDIR=C:\\Target"), 1622u);
    EXPECT_FALSE(machine_->exists(u"C:\\Target\\a.txt"));
    // The log setting lasts across calls, so it is switched off here. The same package then
    // installs, which shows that the log alone had stopped it.
    MsiEnableLogW(0, nullptr, 0);
    EXPECT_EQ(MsiInstallProductW(u"C:\\Setup\\Logged\\Logged.msi", u"TARGETDIR=C:\\Target"), 0u);
    EXPECT_EQ(machine_->readFile(u"C:\\Target\\a.txt"), "a");
    // Installed once: the same product again is another version.
    EXPECT_EQ(MsiInstallProductW(u"C:\\Setup\\Logged\\Logged.msi", u"TARGETDIR=C:\\Target"),
              static_cast<UINT>(ERROR_PRODUCT_VERSION));
    // The product is still installed, so getting this error instead of ERROR_PRODUCT_VERSION shows
    // that the unclosed quote is caught before the product is looked at.
    EXPECT_EQ(MsiInstallProductW(u"C:\\Setup\\Logged\\Logged.msi", u"TARGETDIR=\"C:\\Target"),
              static_cast<UINT>(ERROR_INVALID_COMMAND_LINE));
}

}  // namespace
