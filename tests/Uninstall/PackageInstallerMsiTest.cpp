// The package installer on the machine's Windows Installer: a first install, an upgrade over
// a registered older version, a repair, an install that fails halfway, the handler's message
// table and progress parsing, and the removal of what it installed by msiexec.
#include <gtest/gtest.h>

#include <windows.h>
#include <msi.h>

#include <string>
#include <vector>

#include "ProgramMachineTest.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/PackageInstallerMsi.h"
#include "ui/ProductIdentity.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/presenter.h"
#include "wsi/service_store.h"
#include "wsi/testkit_msi.h"
#include "wsi/testkit_security.h"
#include "wsi/testkit_snapshot.h"

using namespace Morv;
using namespace wsi;
using namespace wsi::testkit;

namespace {

// The first two tests spell this path out in their expected log text, so a change here needs the
// same change there.
const std::u16string kRoot = u"C:\\Program Files\\MALVO";
const std::u16string kInstall = kRoot + u"\\Install";
const std::u16string kSource = u"C:\\Setup\\Packages";
const std::u16string kPackage = u"UpdateService";
// Shared by the old and the new product code. It is what ties two versions together: the upgrade
// test lists related products by it, and the msiexec test removes the product by it without naming
// a product code.
const std::u16string kUpgrade = u"{6E1C7B0A-33B1-4C49-9F7E-0A1B2C3D4E5F}";
const std::u16string kOldCode = u"{11111111-2222-3333-4444-000000000001}";
const std::u16string kNewCode = u"{11111111-2222-3333-4444-000000000002}";
const std::u16string kVersionValue = u"UpdateServiceVersionCode";
// updateService writes its values through the 32-bit view of HKLM\SOFTWARE\MALVO, which 64-bit
// Windows keeps under WOW6432Node, so the tests read them back here.
const std::u16string kSuiteKey32 = u"SOFTWARE\\WOW6432Node\\MALVO";
const std::u16string kProgramsList = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Describes a package whose file contents carry its version, for example "server 2.0.0".
// expectInstalled can then tell from the bytes on disk which version put a file there, not only
// that the file exists.
MsiPackage updateService(const std::u16string& code, const std::u16string& version) {
    MsiPackage p;
    p.productCode = code;
    p.upgradeCode = kUpgrade;
    p.name = u"MALVO Update Service";
    p.version = version;
    p.files = {{u"Update\\Q7UpdateServer.exe", "server " + toUtf8(version)},
               {u"Update\\Q7UpgradeManager.exe", "manager " + toUtf8(version)},
               {u"Update\\bin\\Q7Update.dll", "library " + toUtf8(version)}};
    // The bracketed names are filled in at install time. [ProductCode] becomes the package's own
    // code, which versionCode() reads back. [TARGETDIR]Update has no backslash between its parts
    // because the installer ends a directory property with one, so the result is C:\Program
    // Files\MALVO\Update.
    p.registry = {u"HKLM\\SOFTWARE\\MALVO|UpdateServiceVersionCode|[ProductCode]|32",
                  u"HKLM\\SOFTWARE\\MALVO|UpdateServicePath|[TARGETDIR]Update|32"};
    p.services = {{u"Q7UpdateServer", u"Update\\Q7UpdateServer.exe"}};
    p.firewallRules = {{u"Q7UpdateServer.exe", u"Update\\Q7UpdateServer.exe"}};
    return p;
}

// Only the folder varies and the file name stays the same: packagePath(u"X") gives
// C:\Setup\Packages\X\UpdateService.msi.
std::u16string packagePath(const std::u16string& middle = kPackage) {
    return kSource + u"\\" + middle + u"\\" + kPackage + u".msi";
}

class MsiInstaller : public ProgramMachineTest {
protected:
    // The base class runs first because the steps after it use machine_. The identity is saved
    // before a test can change it, so that TearDown can put it back.
    void SetUp() override {
        ProgramMachineTest::SetUp();
        // The install log is written to this folder, and log() reads it from there.
        std::filesystem::create_directories(machine_->hostPath(kInstall));
        presenter::setMode(presenter::Mode::DefaultButton);
        savedIdentity = productIdentity;
        // Keys every Windows machine has, so that a snapshot shows only what an install adds.
        for (const char16_t* path : {u"SOFTWARE\\Classes\\Installer\\Products", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes",
                                     u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", u"SOFTWARE\\MALVO",
                                     u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules"}) {
            // Under SOFTWARE the two views can be separate keys, so both are made. Where they are
            // one key, as under SYSTEM, the second call just opens what the first one created.
            for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
                HKEY key = nullptr;
                ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr), 0);
                RegCloseKey(key);
            }
        }

    }
    // Puts back what outlives a test object: the global identity, the environment variable, the
    // process's installer logging and the presenter mode. It belongs here and not at the end of
    // the tests that change them, because a failed ASSERT leaves a test early. The base class goes
    // last, as the reverse of SetUp.
    void TearDown() override {
        productIdentity = savedIdentity;
        SetEnvironmentVariableW(u"Q7Client.0776EFBF545305B2", nullptr);
        MsiEnableLogW(0, nullptr, 0);
        presenter::setMode(presenter::Mode::Automatic);
        ProgramMachineTest::TearDown();
    }

    // Uses a fresh installer for each call and destroys it before returning. That is why the debug
    // output expected by the tests has one "[END] ~PackageInstallerMsi" for every call of this
    // helper.
    UINT reinstall(int mode, bool hide = true) {
        PackageInstallerMsi installer;
        return installer.reinstall(kSource.c_str(), kRoot.c_str(), kInstall.c_str(), kPackage.c_str(), hide, mode);
    }
    std::string log() const { return machine_->readFile(kInstall + u"\\" + kPackage + u".log"); }
    // A missing value reads as an empty string, so a comparison with a product code fails as an
    // ordinary expectation instead of dereferencing an empty optional.
    std::u16string versionCode() const {
        const auto v = machine_->regValue("HKLM", kSuiteKey32, kVersionValue);
        return v ? v->text() : std::u16string();
    }
    static std::string transcript() { return readWholeFile(presenter::transcriptPath()); }
    // Checks one version from several sides: file contents, the version value, the product record,
    // the service and the firewall rule. Exactly one rule is expected, so after an upgrade a rule
    // left by the older version would show up as a second one.
    void expectInstalled(const std::u16string& code, const std::u16string& version) {
        const std::string v = toUtf8(version);
        EXPECT_EQ(machine_->readFile(kRoot + u"\\Update\\Q7UpdateServer.exe"), "server " + v);
        EXPECT_EQ(machine_->readFile(kRoot + u"\\Update\\bin\\Q7Update.dll"), "library " + v);
        EXPECT_EQ(versionCode(), code);
        // Guards the dereference below. A failure here returns from this helper only, and the
        // calling test goes on.
        ASSERT_TRUE(productRecord(code));
        EXPECT_EQ(productRecord(code)->version, version);
        EXPECT_TRUE(serviceRecord(u"Q7UpdateServer"));
        EXPECT_EQ(firewallRules().size(), 1u);
    }

    ProductIdentity savedIdentity;
};

TEST_F(MsiInstaller, WithoutARegisteredVersionThePackageIsInstalledAndRegistered) {
    writeMsiPackage(packagePath(), updateService(kNewCode, u"2.0.0"));
    EXPECT_EQ(reinstall(kMsiReinstallMode), 0u);
    expectInstalled(kNewCode, u"2.0.0");
    EXPECT_EQ(machine_->regValue("HKLM", kSuiteKey32, u"UpdateServicePath")->text(), kRoot + u"\\Update");
    // The service's image path is expected in quotes because it contains a blank, while the
    // program of the firewall rule below is a bare path.
    EXPECT_EQ(serviceRecord(u"Q7UpdateServer")->imagePath, u"\"" + kRoot + u"\\Update\\Q7UpdateServer.exe\"");
    EXPECT_EQ(firewallRules()[0].program, kRoot + u"\\Update\\Q7UpdateServer.exe");
    // Hidden from the programs list.
    EXPECT_EQ(machine_->regValue("HKLM", kProgramsList + kNewCode, u"SystemComponent")->dword(), 1u);
    EXPECT_EQ(machine_->regValue("HKLM", kProgramsList + kNewCode, u"DisplayVersion")->text(), u"2.0.0");
    EXPECT_TRUE(removedProducts().empty());
    // The log beside the install folder, verbose, with the property line as the installer got it.
    const std::string text = log();
    // rfind with position 0 can only match at the very start, so this checks that the log begins
    // with the line.
    EXPECT_EQ(text.rfind("=== Logging started: ", 0), 0u);
    // Matched character by character, including the two blanks before UILevel. Level 2 is
    // INSTALLUILEVEL_NONE, the value checked again further down.
    EXPECT_NE(text.find("Command Line: TARGETDIR=\"C:\\Program Files\\MALVO\" ARPSYSTEMCOMPONENT=1  UILevel=2 "
                        "MsiLogging=v MsiLogFileLocation=\"C:\\Program Files\\MALVO\\Install\\UpdateService.log\" "
                        "REBOOT=\"ReallySuppress\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Installation completed successfully."), std::string::npos);
    // The UI level stays "none" after the installer object is gone; nothing was shown.
    EXPECT_EQ(MsiSetInternalUI(INSTALLUILEVEL_NOCHANGE, nullptr), INSTALLUILEVEL_NONE);
    EXPECT_EQ(transcript(), "");
    // Compared as a whole: with no registered version to remove, a successful install adds no
    // uninstall or error line before the destructor's.
    EXPECT_EQ(machine_->debugOutput(), "[END] ~PackageInstallerMsi");
}

TEST_F(MsiInstaller, ThePropertyLineFollowsTheHideFlagAndTheViewerVariable) {
    // The variable counts only when it is exactly "True"; another case or a trailing blank leaves
    // the property out. The rows without it end in \r\n right after REBOOT, which proves that
    // nothing follows. In the first row a null value deletes the variable, and without the hide
    // flag ARPSYSTEMCOMPONENT=1 is gone from between TARGETDIR and UILevel.
    const struct {
        const char16_t* variable;
        bool hide;
        const char* expected;
    } cases[] = {
        {nullptr, false, "Command Line: TARGETDIR=\"C:\\Program Files\\MALVO\"  UILevel=2 "},
        {u"True", true, "REBOOT=\"ReallySuppress\" EXCLUDE_VNCVIEWER=1\r\n"},
        {u"true", true, "REBOOT=\"ReallySuppress\"\r\n"},
        {u"True ", true, "REBOOT=\"ReallySuppress\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        SetEnvironmentVariableW(u"Q7Client.0776EFBF545305B2", c.variable);
        writeMsiPackage(packagePath(), updateService(kNewCode, u"2.0.0"));
        PackageInstallerMsi installer;
        EXPECT_EQ(installer.install(kSource.c_str(), kRoot.c_str(), kInstall.c_str(), kPackage.c_str(), c.hide), 0u);
        EXPECT_NE(log().find(c.expected), std::string::npos) << log();
        // The programs list entry has to agree with the property line: the value is there when
        // hide is true and absent, not zero, when it is false.
        EXPECT_EQ(machine_->regValue("HKLM", kProgramsList + kNewCode, u"SystemComponent").has_value(), c.hide);
        // Each round must start without a registered product, or the next install would run over
        // the one before.
        ASSERT_EQ(removeProduct(kNewCode), 0u);
    }
}

TEST_F(MsiInstaller, TheRemoteManagementBrandLooksInItsProgramsFolder) {
    productIdentity.productType = productTypeClient;
    const std::u16string middle = rmsProgramName(productIdentity).str();
    ASSERT_FALSE(middle.empty());
    // If both names were the same, the second half of this test could not tell which folder was
    // searched.
    ASSERT_NE(middle, kPackage);
    writeMsiPackage(packagePath(middle), updateService(kNewCode, u"2.0.0"));
    EXPECT_EQ(reinstall(kMsiReinstallMode), 0u);
    expectInstalled(kNewCode, u"2.0.0");
    // With this type the installer looks in the UpdateService folder again. The package was
    // written only to the other folder, so opening it fails, and the debug output names the path
    // that was tried.
    productIdentity.productType = 1;
    ASSERT_EQ(removeProduct(kNewCode), 0u);
    EXPECT_EQ(reinstall(kMsiReinstallMode), static_cast<UINT>(ERROR_INSTALL_PACKAGE_OPEN_FAILED));
    EXPECT_NE(machine_->debugOutput().find("[MSI] package = " + toUtf8(packagePath()) + "\n"), std::string::npos);
}

TEST_F(MsiInstaller, AnUpgradeRemovesTheRegisteredOlderVersionFirst) {
    MsiPackage old = updateService(kOldCode, u"1.0.0");
    // This file and the service below exist only in the old package. Installing the new one over
    // it would not touch them, so their absence afterwards proves that the old version was really
    // removed.
    old.files.push_back({u"Update\\OnlyInOld.txt", "old"});
    old.services.push_back({u"Q7OldHelper", u"Update\\OnlyInOld.txt"});
    writeMsiPackage(packagePath(), old);
    ASSERT_EQ(reinstall(kMsiReinstallMode), 0u);
    expectInstalled(kOldCode, u"1.0.0");
    ASSERT_TRUE(machine_->exists(kRoot + u"\\Update\\OnlyInOld.txt"));

    writeMsiPackage(packagePath(), updateService(kNewCode, u"2.0.0"));
    EXPECT_EQ(reinstall(kMsiReinstallMode), 0u);
    expectInstalled(kNewCode, u"2.0.0");
    EXPECT_EQ(removedProducts(), std::vector<std::u16string>{kOldCode});
    EXPECT_FALSE(productRecord(kOldCode));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Update\\OnlyInOld.txt"));
    EXPECT_FALSE(serviceRecord(u"Q7OldHelper"));
    EXPECT_FALSE(machine_->regKeyExists("HKLM", kProgramsList + kOldCode));
    std::u16string related[2];
    // A product code is 38 characters with its braces, plus the terminating null.
    WCHAR buffer[39];
    ASSERT_EQ(MsiEnumRelatedProductsW(kUpgrade.c_str(), 0, 0, buffer), 0u);
    related[0] = buffer;
    EXPECT_EQ(related[0], kNewCode);
    // Index 1 has to be past the end: exactly one product is left under the upgrade code.
    EXPECT_EQ(MsiEnumRelatedProductsW(kUpgrade.c_str(), 0, 1, buffer), static_cast<UINT>(ERROR_NO_MORE_ITEMS));
}

// The Windows Installer runs a package with the system's rights: one that users who are not
// administrators may change, or that lies in a folder they may change, is installed from a copy
// of its folder that only the system and the administrators may change. A package that does
// not open as one is refused before the registered version is removed for it.
TEST_F(MsiInstaller, APackageUsersMayChangeIsInstalledFromACopyAndADamagedOneKeepsTheInstalledVersion) {
    writeMsiPackage(packagePath(), updateService(kOldCode, u"1.0.0"));
    ASSERT_EQ(reinstall(kMsiReinstallMode), 0u);
    writeMsiPackage(packagePath(), updateService(kNewCode, u"2.0.0"));
    // Keeps the good package's bytes so that the same 2.0.0 package can be put back after the
    // damaged attempt.
    const std::string whole = machine_->readFile(packagePath());
    machine_->writeFile(packagePath(), "[package]\nproductCode=damaged\n");
    EXPECT_EQ(reinstall(kMsiReinstallMode), static_cast<UINT>(ERROR_INSTALL_PACKAGE_INVALID));
    expectInstalled(kOldCode, u"1.0.0");
    // The order matters here: had the old version been removed before the package was opened, the
    // refused install would have left the machine with neither version.
    EXPECT_TRUE(removedProducts().empty());
    machine_->writeFile(packagePath(), whole);
    // S-1-5-11 is the well-known SID of Authenticated Users, here given write access.
    const AclState usersMayWrite{false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}};
    const std::u16string payload = kSource + u"\\" + kPackage + u"\\payload\\Update";
    // Covers the package file, its folder and one payload file, since what gets installed can be
    // changed through any of the three.
    for (const std::u16string& changeable : {packagePath(), kSource + u"\\" + kPackage, payload + u"\\Q7UpdateServer.exe"})
        setAcl(changeable, usersMayWrite);
    EXPECT_EQ(reinstall(kMsiReinstallMode), 0u);
    expectInstalled(kNewCode, u"2.0.0");
    EXPECT_EQ(removedProducts(), std::vector<std::u16string>{kOldCode});
}

TEST_F(MsiInstaller, AFailedRemovalOfTheOlderVersionIsReportedAndTheInstallStillRuns) {
    writeMsiPackage(packagePath(), updateService(kOldCode, u"1.0.0"));
    ASSERT_EQ(reinstall(kMsiReinstallMode), 0u);
    // Works on a copy of the record; the change takes effect only once it is saved back. From then
    // on removing this product fails with 1603, the code expected in the debug output below.
    ProductRecord stuck = *productRecord(kOldCode);
    stuck.removalError = 1603;
    saveProductRecord(stuck);
    MsiPackage next = updateService(kNewCode, u"2.0.0");
    next.services.clear();  // the old one's service stays with it
    writeMsiPackage(packagePath(), next);
    EXPECT_EQ(reinstall(kMsiReinstallMode), 0u);
    // Both products stay registered side by side, while the version value already names the new
    // one because its install wrote that value last.
    EXPECT_TRUE(productRecord(kOldCode));
    EXPECT_TRUE(productRecord(kNewCode));
    EXPECT_EQ(versionCode(), kNewCode);
    // The pieces run together because neither the destructor's text nor the product code is
    // followed by a line break. The removal error is only reported here; reinstall still returns
    // the install's own result, 0.
    EXPECT_EQ(machine_->debugOutput(), "[END] ~PackageInstallerMsi"
                                       "[MSI] Uninstall and package = UpdateService\n"
                                       "[MSI] Uninstall Component = " + toUtf8(kOldCode) +
                                           "[MSI] Uninstall error code = 1603\n"
                                           "[END] ~PackageInstallerMsi");
}

TEST_F(MsiInstaller, TheRepairModeRestoresTheRegisteredProductOnly) {
    writeMsiPackage(packagePath(), updateService(kOldCode, u"1.0.0"));
    ASSERT_EQ(reinstall(kMsiReinstallMode), 0u);
    // Damage: a file gone, one changed, a registry value and the service gone; a newer package
    // waits in the source folder but a repair does not install it.
    std::filesystem::remove(machine_->hostPath(kRoot + u"\\Update\\Q7UpdateServer.exe"));
    machine_->writeFile(kRoot + u"\\Update\\bin\\Q7Update.dll", "damaged");
    removeServiceRecord(u"Q7UpdateServer");
    HKEY key = nullptr;
    // The value has to be deleted in the 32-bit view, where the package wrote it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_WRITE | KEY_WOW64_32KEY, &key), 0);
    RegDeleteValueW(key, u"UpdateServicePath");
    RegCloseKey(key);
    writeMsiPackage(packagePath(), updateService(kNewCode, u"2.0.0"));

    EXPECT_EQ(reinstall(kMsiRepairMode), 0u);
    // Expects the 1.0.0 contents back, such as "server 1.0.0", although the package at the source
    // path is the 2.0.0 one by now.
    expectInstalled(kOldCode, u"1.0.0");
    EXPECT_TRUE(machine_->regValue("HKLM", kSuiteKey32, u"UpdateServicePath").has_value());
    EXPECT_FALSE(productRecord(kNewCode));
    EXPECT_TRUE(removedProducts().empty());
    // VERIFY appears for the repair mode, and the product is named by its registered code, not by
    // the code of the waiting package.
    EXPECT_EQ(machine_->debugOutput(), "[END] ~PackageInstallerMsiVERIFY"
                                       "[MSI] Reinstall package = UpdateService\n"
                                       "[MSI] Reinstall Component = " + toUtf8(kOldCode) +
                                           "[MSI] Reinstall error code = 0\n"
                                           "[END] ~PackageInstallerMsi");
}

// The install fails at its fourth action (after two files and one more): the handler is told,
// the log says why, and nothing of the half-installed product stays.
TEST_F(MsiInstaller, AnInstallThatFailsHalfwayLeavesNothingOfTheProduct) {
    // The package brings a file of the same name, so a rollback that merely deleted what it had
    // installed would lose this one.
    machine_->writeFile(kRoot + u"\\Update\\Q7UpgradeManager.exe", "a file of the user's, overwritten and put back");
    MsiPackage broken = updateService(kNewCode, u"2.0.0");
    broken.failAt = 5;  // three files and the first registry value are done
    // This number goes to the log and the handler. The install call itself returns the general
    // ERROR_INSTALL_FAILURE, 1603.
    broken.failError = 1920;
    broken.failText = u"Service 'Q7UpdateServer' (Q7UpdateServer) failed to start. Verify that you have sufficient privileges to start system services.";
    writeMsiPackage(packagePath(), broken);
    // Taken after the user's file and the package are in place, so that neither counts as a change
    // later.
    const MachineSnapshot before = snapshotMachine(*machine_);

    // Declared in the test and not through reinstall(), because the handler gets its address as
    // context and it must live through both installs.
    PackageInstallerMsi installer;
    // A handler that takes errors too (the installer's own filter takes progress only).
    MsiSetExternalUIW(&PackageInstallerMsi::uiHandler, INSTALLLOGMODE_PROGRESS | INSTALLLOGMODE_ERROR, &installer);
    EXPECT_EQ(installer.install(kSource.c_str(), kRoot.c_str(), kInstall.c_str(), kPackage.c_str(), true),
              static_cast<UINT>(ERROR_INSTALL_FAILURE));
    const std::string text = log();
    EXPECT_NE(text.find("Error 1920. Service 'Q7UpdateServer' (Q7UpdateServer) failed to start."), std::string::npos) << text;
    EXPECT_NE(text.find("Installation failed."), std::string::npos);
    EXPECT_NE(transcript().find("Service 'Q7UpdateServer' (Q7UpdateServer) failed to start."), std::string::npos)
        << transcript();
    EXPECT_NE(transcript().find("Error"), std::string::npos);
    EXPECT_NE(machine_->debugOutput().find("[MSI] error code = 1603\n"), std::string::npos);

    const SnapshotDifference changes = compareSnapshots(before, snapshotMachine(*machine_));
    // The install folder is left out because the log of the failed attempt stays there.
    EXPECT_EQ(changes.outside({kInstall}).text(), "");
    EXPECT_FALSE(productRecord(kNewCode));
    EXPECT_EQ(machine_->readFile(kRoot + u"\\Update\\Q7UpgradeManager.exe"), "a file of the user's, overwritten and put back");

    // Without a handler for errors the log still says why.
    MsiSetExternalUIW(&PackageInstallerMsi::uiHandler, INSTALLLOGMODE_PROGRESS, &installer);
    // The transcript still holds the error shown by the first attempt, so the second one is
    // checked by comparing with this text and not with an empty one.
    const std::string shownBefore = transcript();
    EXPECT_EQ(installer.install(kSource.c_str(), kRoot.c_str(), kInstall.c_str(), kPackage.c_str(), true),
              static_cast<UINT>(ERROR_INSTALL_FAILURE));
    EXPECT_NE(log().find("Error 1920."), std::string::npos);
    EXPECT_EQ(transcript(), shownBefore);
    EXPECT_EQ(compareSnapshots(before, snapshotMachine(*machine_)).outside({kInstall}).text(), "");
}

TEST_F(MsiInstaller, MsiexecRemovesAnInstalledProductCompletely) {
    const MachineSnapshot before = snapshotMachine(*machine_);
    writeMsiPackage(packagePath(), updateService(kNewCode, u"2.0.0"));
    // A second baseline that already contains the package. The difference checked after the
    // install then comes from the install, and the final comparison cannot pass merely because
    // nothing was ever installed.
    const MachineSnapshot withPackage = snapshotMachine(*machine_);
    ASSERT_EQ(reinstall(kMsiReinstallMode), 0u);
    EXPECT_FALSE(compareSnapshots(withPackage, snapshotMachine(*machine_)).outside({kInstall}).empty());
    MsiRemoval removal;
    EXPECT_TRUE(uninstallMsiProduct(kUpgrade.c_str(), &removal));
    EXPECT_EQ(removal.exitCode, 0u);
    EXPECT_FALSE(removal.remains);
    // Only the package in its source folder and the install log are left of it.
    EXPECT_EQ(compareSnapshots(before, snapshotMachine(*machine_)).outside({u"C:\\Setup", kInstall}).text(), "");
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Update"));
}

// A listener that records what the handler asks of it.
struct RecordingListener : InstallProgressListener {
    // Calls are kept as text in the order they arrive, so one vector comparison checks the kind,
    // the arguments, the order and that nothing extra was called.
    std::vector<std::string> calls;
    void setRange(int minimum, int maximum) override {
        calls.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void setStep(int step) override { calls.push_back("step " + std::to_string(step)); }
    void stepIt() override { calls.push_back("stepIt"); }
    void offsetPosition(int delta) override { calls.push_back("offset " + std::to_string(delta)); }
};

TEST_F(MsiInstaller, TheHandlerAnswersEachKindOfMessage) {
    PackageInstallerMsi installer;
    // The high byte holds the message kind and the low bits hold MB_ flags, as in 0x02000000 |
    // MB_YESNO. An answer of 0 leaves the message to the Windows Installer itself.
    const struct {
        UINT type;
        int expected;
    } cases[] = {
        {0x03000000, 1}, {0x04000000, 1}, {0x07000000, 1}, {0x05000000, 0}, {0x06000000, 0}, {0x08000000, 1},
        {0x09000000, 1}, {0x0C000000, 1}, {0x0D000000, 1}, {0x0E000000, 1}, {0x0F000000, 0}, {0x10000000, 0},
        // Message boxes answered with their default button.
        {0x00000000 | MB_OK, IDOK}, {0x01000000 | MB_OK | MB_ICONERROR, IDOK}, {0x02000000 | MB_YESNO, IDYES},
    };
    for (const auto& c : cases) EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, c.type, u"text"), c.expected) << std::hex << c.type;
    // A missing context or a missing text is answered with 0, even where the message kind is one
    // the handler parses.
    EXPECT_EQ(PackageInstallerMsi::uiHandler(nullptr, 0x0A000000, u"1: 0 2: 5"), 0);
    EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, 0x0A000000, nullptr), 0);
    const std::string shown = transcript();
    EXPECT_NE(shown.find("FatalError"), std::string::npos);
    EXPECT_NE(shown.find("Warning"), std::string::npos);
}

TEST_F(MsiInstaller, ProgressAndCommonDataMessagesAreParsed) {
    PackageInstallerMsi installer;
    RecordingListener listener;
    installer.listener = &listener;
    // The rows form one sequence: direction, script flag and the action data switch carry over
    // from row to row, so their order cannot change. A reset takes its range from the script flag
    // left by the reset before it and only then stores its own field 4. The first row thus gives
    // "range 0 0" despite its total of 1000, and the backward one gives "range 0 500" although its
    // field 4 is 0.
    const struct {
        const char16_t* message;
        UINT kind;
        std::vector<std::string> calls;
    } steps[] = {
        // A reset while no script runs: the range is the position; the script starts.
        {u"1: 0 2: 1000 3: 0 4: 1 ", INSTALLMESSAGE_PROGRESS, {"range 0 0"}},
        {u"1: 1 2: 25 3: 1 ", INSTALLMESSAGE_PROGRESS, {"step 25"}},
        {u"action data", INSTALLMESSAGE_ACTIONDATA, {"stepIt"}},
        {u"1: 2 2: 7 3: 99", INSTALLMESSAGE_PROGRESS, {"offset 7"}},
        // Backward: the range is the total (the script ran), steps and moves are negated.
        {u"1: 0 2: 500 3: 1 4: 0", INSTALLMESSAGE_PROGRESS, {"range 0 500"}},
        {u"1: 1 2: 10 3: 1", INSTALLMESSAGE_PROGRESS, {"step -10"}},
        {u"1: 2 2: 4", INSTALLMESSAGE_PROGRESS, {"offset -4"}},
        // Action info without data: action data no longer steps.
        {u"1: 1 2: 10 3: 0", INSTALLMESSAGE_PROGRESS, {}},
        {u"action data", INSTALLMESSAGE_ACTIONDATA, {}},
        // Not a digit, another field digit, cut short: nothing happens.
        {u"1: x 2: 5", INSTALLMESSAGE_PROGRESS, {}},
        {u"5: 1 2: 3", INSTALLMESSAGE_PROGRESS, {}},
        {u"1", INSTALLMESSAGE_PROGRESS, {}},
    };
    for (const auto& s : steps) {
        listener.calls.clear();
        // The answer is 1 for malformed messages too; they show only as an empty list of calls.
        EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, s.kind, s.message), 1);
        EXPECT_EQ(listener.calls, s.calls) << toUtf8(s.message);
    }
    // These values come from the backward reset. The malformed messages after it have not
    // disturbed them.
    EXPECT_EQ(installer.progressTotal, 500);
    EXPECT_EQ(installer.forward, 0);
    EXPECT_EQ(installer.scriptInProgress, 0);
    // Kind 2 stops after field 2: field 3 keeps the value of the message before.
    listener.calls.clear();
    EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, INSTALLMESSAGE_PROGRESS, u"1: 2 2: 4 3: 77"), 1);
    EXPECT_EQ(installer.progressField2, 4);
    // The 0 was left by "1: 1 2: 10 3: 0" in the table, the last message that carried a field 3.
    // Reading on here would have made it 77.
    EXPECT_EQ(installer.progressField3, 0);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"offset -4"});

    EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, INSTALLMESSAGE_COMMONDATA, u"1: 0 2: 1041 3: 932"), 1);
    EXPECT_EQ(installer.language, 1041);
    // Kind 1 is recorded as the kind but leaves the language alone, so 1041 stays.
    EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, INSTALLMESSAGE_COMMONDATA, u"1: 1 2: 1033"), 1);
    EXPECT_EQ(installer.commonDataKind, 1);
    EXPECT_EQ(installer.language, 1041);
    EXPECT_EQ(PackageInstallerMsi::uiHandler(&installer, INSTALLMESSAGE_COMMONDATA, u"1: 0 2: 70000"), 1);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(installer.language, 70000 & 0xFFFF);
}

TEST(ParseDecimalField, ConvertsLikeWtolAndStopsAtTheBlank) {
    // The cut is how far the pointer moved. It stops on the blank, not after it, and passes over
    // the rest of a field that is not a number: "12ab 9" gives 12 and moves by 4. A field without
    // leading digits gives 0, and a value too large for an int is held at INT32_MAX.
    const struct {
        const char16_t* text;
        int value;
        size_t cut;
    } cases[] = {{u"123 4", 123, 3}, {u"-17", -17, 3}, {u"12ab 9", 12, 4}, {u"", 0, 0}, {u"x", 0, 1}, {u"99999999999", INT32_MAX, 11}};
    for (const auto& c : cases) {
        // The function advances the pointer it is given, so each row uses its own copy and c.text
        // still marks the start for the distance below.
        const char16_t* p = c.text;
        EXPECT_EQ(parseDecimalField(p), c.value) << toUtf8(c.text);
        EXPECT_EQ(static_cast<size_t>(p - c.text), c.cut) << toUtf8(c.text);
    }
}

}  // namespace
