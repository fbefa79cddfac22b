// The uninstaller run as a real process of a fresh simulated machine, installed as the suite
// installs it: the program in "<install root>\InstallUpdate", "setup.config" in the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UninstallerRunMachine.h"
#include "../platform/security_descriptor.h"

namespace {

using namespace uninstallerrun;

const char* const notAdministrator = "Failed to run as administrator.";

// Without an answer the confirmation's default button, "Cancel", ends the run: nothing goes
// and the exit code is 1. The dialogs speak the user's stored language when the OEM offers it,
// else the OEM's own (Korean for OEM 1012).
TEST_F(UninstallerRun, ARunWithDialogsAsksFirstInTheUsersLanguage) {
    const struct {
        const char* name;
        std::optional<DWORD> stored;
        const char* question;
    } cases[] = {
        {"no stored language", std::nullopt, "\"업데이트 서비스을(를) 제거하시겠습니까?\""},
        {"a language OEM 1012 does not offer", 3, "\"업데이트 서비스을(를) 제거하시겠습니까?\""},
        {"English", 0, "\"Are you sure you want to uninstall Update Service?\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineBuilder builder = installed().file(root + u"\\Server\\server.exe", "x");
        if (c.stored) builder.regDword("HKCU", u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", *c.stored);
        build(builder);
        EXPECT_EQ(run(), 1u);
        const std::string shown = transcript();
        EXPECT_NE(shown.find("--- dialog 131 "), std::string::npos) << shown;
        EXPECT_NE(shown.find(std::string("  text 1000: ") + c.question), std::string::npos) << shown;
        EXPECT_NE(shown.find("  answer: press 2 (default)\n"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("--- dialog 135"), std::string::npos) << shown;
        EXPECT_EQ(log().find(notAdministrator), std::string::npos);
        // Nothing went: the product key is still there, and no folder goes at exit.
        EXPECT_TRUE(machine->exists(program));
        EXPECT_TRUE(machine->exists(root + u"\\Server\\server.exe"));
        EXPECT_TRUE(machine->regKeyExists("HKLM", suiteKey));
        // The skin was loaded with every apply option and is unloaded again at exit.
        EXPECT_NE(skinRecord().find("event=unload\n"), std::string::npos) << skinRecord();
        EXPECT_NE(skinRecord().find("applyOptions=15\n"), std::string::npos);
        machine.reset();
    }
}

// A first run holds the instance mutex; one whose list keeps the second out (a run of other
// rights) stops it all the same.
TEST_F(UninstallerRun, ASecondInstanceExitsAtOnceAndChangesNothing) {
    for (const bool keepsOut : {false, true}) {
        SCOPED_TRACE(keepsOut);
        build(installed());
        std::vector<BYTE> list = descriptor({{u"S-1-5-21-1004336348-1177238915-682003330-1013", SET_ACCESS, GENERIC_ALL}});
        SECURITY_ATTRIBUTES security = {sizeof security, list.data(), FALSE};
        HANDLE first = CreateMutexW(keepsOut ? &security : nullptr, TRUE, u"__ZELBO_UNINSTALLER__");
        ASSERT_NE(first, nullptr);
        // Not 0: the suite is still there, and a script reading the code must not take it as removed.
        EXPECT_EQ(run(u"/quiet"), 1618u);
        EXPECT_EQ(log(), "");
        EXPECT_FALSE(fs::exists(machine->root() / "ui" / "skin.ini"));
        EXPECT_TRUE(machine->exists(program));
        CloseHandle(first);
        // Once the first has ended, a run gets through.
        EXPECT_EQ(run(u"/quiet"), 0u);
        EXPECT_NE(log().find(removedLine), std::string::npos);
        machine.reset();
    }
}

TEST_F(UninstallerRun, ANonAdministratorIsToldUnlessQuietAndFails) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        // An older log of the install folder, which only a run that goes on to the removal clears.
        build(installed().administrator(false).file(installFolder + u"\\uninstall_log_20200101.txt", "older"));
        EXPECT_EQ(run(quiet ? u"/quiet" : u""), 1u);
        EXPECT_TRUE(machine->exists(installFolder + u"\\uninstall_log_20200101.txt"));
        const std::string text = log();
        EXPECT_NE(text.find(std::string("]") + notAdministrator), std::string::npos) << text;
        const std::string shown = transcript();
        if (quiet) {
            EXPECT_EQ(shown.find("--- dialog"), std::string::npos) << shown;
        } else {
            EXPECT_NE(shown.find(notAdministrator), std::string::npos) << shown;
            EXPECT_NE(shown.find("Please log in with administrator privileges and try again."), std::string::npos);
            EXPECT_NE(shown.find("\"OK\""), std::string::npos);
            EXPECT_NE(shown.find("icon 102: error"), std::string::npos) << shown;
        }
        // A failed run deletes nothing, also when the product key is gone.
        EXPECT_TRUE(machine->exists(program));
        machine.reset();
    }
}

// The identity comes from "setup.config" in the install root; any file that does not hold it
// leaves the registry's identity (OEM 1012 here, the MORV skin); OEM 43 takes the Ambro skin.
// The kit fails every load here, so the record keeps the INI asked for, and the run goes on
// unskinned.
TEST_F(UninstallerRun, TheIdentityComesFromSetupConfigOrElseTheRegistry) {
    const struct {
        const char* name;
        std::optional<std::string> content;
        const char* skin;
    } cases[] = {
        {"absent", std::nullopt, "ServerManagerMORV.ini"},
        {"empty", std::string(), "ServerManagerMORV.ini"},
        {"valid", setupConfig(identityObject("43")), "Q7SetupAmbro.ini"},
        {"valid, other OEM", setupConfig(identityObject("44")), "ServerManagerTYPE1.ini"},
        {"malformed", std::string("<root><setup type=\"object\" key=\"1\"><oem"), "ServerManagerMORV.ini"},
        {"not XML", std::string("\x01\x02garbage"), "ServerManagerMORV.ini"},
        {"no identity object", setupConfig("  <x type=\"int32\" key=\"2\">43</x>\r\n"), "ServerManagerMORV.ini"},
        {"an item of another type",
         setupConfig("  <setup type=\"object\" key=\"1\"><oem type=\"string\" key=\"1\">43</oem></setup>\r\n"),
         "ServerManagerMORV.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineBuilder builder = installed().set("uikit", "loadFails", "1");
        if (c.content) builder.file(root + u"\\setup.config", *c.content);
        build(builder);
        EXPECT_EQ(run(u"/quiet"), 0u);
        EXPECT_NE(skinRecord().find(std::string("ini=") + c.skin + "\n"), std::string::npos) << skinRecord();
        EXPECT_NE(log().find(removedLine), std::string::npos);
        machine.reset();
    }
}

TEST_F(UninstallerRun, BeforeVistaNoSkinIsLoaded) {
    build(installed().windowsVersion(5, 1, 2600));
    EXPECT_EQ(run(u"/quiet"), 0u);
    EXPECT_FALSE(fs::exists(machine->root() / "ui" / "skin.ini"));
    EXPECT_NE(log().find(removedLine), std::string::npos) << log();
}

// "Path" names the root even when the program lies elsewhere: the log goes below it.
TEST_F(UninstallerRun, TheRegistryPathWinsOverTheProgramsLocation) {
    build(installed(), u"C:\\Temp\\Copy\\Uninstall.exe");
    EXPECT_EQ(run(u"/quiet"), 0u);
    // The removal took the whole install tree but for the day's log, and nothing beside the copy.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(machine->hostPath(root)))
        left.push_back(fs::relative(entry.path(), machine->hostPath(root)).string());
    ASSERT_EQ(left.size(), 2u) << log();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left[0], "InstallUpdate");
    EXPECT_EQ(left[1].rfind("InstallUpdate/uninstall_log_", 0), 0u) << left[1];
    EXPECT_TRUE(machine->exists(u"C:\\Temp\\Copy\\Uninstall.exe"));
    EXPECT_FALSE(machine->exists(u"C:\\Temp\\InstallUpdate"));
}

// Once the removal took the product key, the install folder goes at exit, and the root too
// when nothing is left in it; without any record of the suite at the start, nothing goes.
TEST_F(UninstallerRun, WithTheProductKeyGoneTheInstallFolderGoesButNeverARootThatHoldsAnything) {
    const std::u16string copy = u"C:\\Temp\\Copy\\Uninstall.exe";
    // The root holds another file: the install folder goes, the root stays with it.
    build(installed().file(installFolder + u"\\Logs\\old.txt", "old").file(root + u"\\Bin\\keep.txt", "k"), copy);
    EXPECT_EQ(run(u"/quiet"), 0u);
    // But for the day's log, the run's account.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(machine->hostPath(installFolder)))
        left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("uninstall_log_", 0), 0u) << left[0];
    EXPECT_EQ(machine->readFile(root + u"\\Bin\\keep.txt"), "k");
    machine.reset();

    // A quiet run leaves the unpacked files that the list names: the list stays for a later
    // run with dialogs, the rest of the folder goes.
    build(installed()
              .file(installFolder + u"\\AdditionalFileList", "list")
              .file(installFolder + u"\\Logs\\old.txt", "old"),
          copy);
    EXPECT_EQ(run(u"/quiet"), 0u);
    EXPECT_EQ(machine->readFile(installFolder + u"\\AdditionalFileList"), "list");
    EXPECT_FALSE(machine->exists(installFolder + u"\\Logs"));
    machine.reset();

    // No key, service or product of the suite: the program's place is no root, there is nothing
    // to remove, and nothing beside the program is touched.
    build(MachineBuilder()
              .file(installFolder + u"\\Logs\\old.txt", "old")
              .file(installFolder + u"\\uninstall_log_20200101.txt", "older")
              .file(u"C:\\Program Files\\Other\\keep.txt", "k"));
    EXPECT_EQ(run(u"/quiet"), 0u);
    EXPECT_TRUE(machine->exists(program));
    EXPECT_EQ(machine->readFile(installFolder + u"\\Logs\\old.txt"), "old");
    EXPECT_EQ(machine->readFile(installFolder + u"\\uninstall_log_20200101.txt"), "older");
    EXPECT_TRUE(machine->exists(u"C:\\Program Files\\Other\\keep.txt"));
    EXPECT_NE(log().find("]There is nothing to remove: no key, service or installed product of the suite is left"),
              std::string::npos)
        << log();
}

// A run cancelled at the confirmation leaves the older logs of the install folder, whether the
// root came from "Path" or from the program's place (whose line is written before the question).
TEST_F(UninstallerRun, ACancelledRunLeavesTheOlderLogs) {
    const std::u16string service = u"SYSTEM\\CurrentControlSet\\Services\\Q7UpdateServer";
    const struct {
        const char* name;
        std::optional<std::u16string> path;
        const char* note;
    } cases[] = {
        {"the root from \"Path\"", root, ""},
        {"an unsound \"Path\"", root + u"\\..\\..", "]The install root is taken from the program's place"},
        {"no \"Path\"", std::nullopt, "]The install root is taken from the program's place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineBuilder builder = MachineBuilder()
                                     .regDword("HKLM", suiteKey, u"ProgramTypes", 128)
                                     .regDword("HKLM", launcherKey, u"OEM", 1012)
                                     .regString("HKLM", service, u"ImagePath", u"\"" + root + u"\\Update\\Q7UpdateServer.exe\"")
                                     .file(installFolder + u"\\uninstall_log_20200101.txt", "older");
        if (c.path) builder.regString("HKLM", suiteKey, u"Path", *c.path);
        build(builder);
        EXPECT_EQ(run(), 1u);
        EXPECT_EQ(machine->readFile(installFolder + u"\\uninstall_log_20200101.txt"), "older");
        EXPECT_NE(log().find(c.note), std::string::npos) << log();
        machine.reset();
    }
}

// A "Path" that is no folder of the suite's own, with the program where it gives no root either:
// the run ends before anything is touched, with 1603; the log beside the program says why and,
// with dialogs, an alert too.
TEST_F(UninstallerRun, AnUnsoundRootEndsTheRunBeforeAnythingIsTouched) {
    const std::u16string tools = u"C:\\Tools";
    const std::vector<std::u16string> others = {u"C:\\Update\\profile\\other.conf", u"C:\\InstallUpdate\\Updates\\other.bin",
                                                u"C:\\Program Files\\MALVO\\Update\\profile\\update.conf"};
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        MachineBuilder builder = MachineBuilder()
                                     .regString("HKLM", suiteKey, u"Path", u"C:\\Windows\\..")
                                     .regDword("HKLM", suiteKey, u"ProgramTypes", 128)
                                     .regDword("HKLM", launcherKey, u"OEM", 1012);
        for (const std::u16string& file : others) builder.file(file, "kept");
        build(builder, tools + u"\\Uninstall.exe");
        EXPECT_EQ(run(quiet ? u"/quiet /purge" : u"/purge"), 1603u);
        for (const std::u16string& file : others) EXPECT_EQ(machine->readFile(file), "kept");
        EXPECT_TRUE(machine->regValue("HKLM", suiteKey, u"Path").has_value());
        std::string text;
        for (const auto& entry : fs::directory_iterator(machine->hostPath(tools)))
            if (entry.path().filename().string().rfind("uninstall_log_", 0) == 0) text += wsi::readWholeFile(entry.path());
        const std::string why = "Nothing was removed: the value \"Path\" (\"C:\\Windows\\..\") is no install root: "
                                "not a folder below a drive root";
        EXPECT_NE(text.find("]" + why), std::string::npos) << text;
        const std::string shown = transcript();
        if (quiet) {
            EXPECT_EQ(shown.find("--- dialog"), std::string::npos) << shown;
        } else {
            EXPECT_NE(shown.find(why), std::string::npos) << shown;
            EXPECT_NE(shown.find("was not completely removed. The log is in C:\\Tools."), std::string::npos) << shown;
            // No confirmation: the run ended before it.
            EXPECT_EQ(shown.find("Are you sure"), std::string::npos) << shown;
        }
        machine.reset();
    }
}

// A "Path" that climbs to a drive root while the program lies in the suite's install folder,
// where the suite's service is registered too: the program's place gives the root, and the run
// removes the suite and nothing at the drive.
TEST_F(UninstallerRun, AnUnsoundPathGivesWayToTheProgramsPlace) {
    build(MachineBuilder()
              .regString("HKLM", suiteKey, u"Path", root + u"\\..\\..")
              .regString("HKLM", u"SYSTEM\\CurrentControlSet\\Services\\Q7UpdateServer", u"ImagePath",
                         u"\"" + root + u"\\Update\\Q7UpdateServer.exe\"")
              .regDword("HKLM", suiteKey, u"ProgramTypes", 128)
              .regDword("HKLM", launcherKey, u"OEM", 1012)
              .file(u"C:\\InstallUpdate\\Updates\\other.bin", "kept")
              .file(installFolder + u"\\Updates\\update.bin", "downloaded"));
    EXPECT_EQ(run(u"/quiet"), 0u);
    EXPECT_EQ(machine->readFile(u"C:\\InstallUpdate\\Updates\\other.bin"), "kept");
    EXPECT_FALSE(machine->exists(installFolder + u"\\Updates\\update.bin"));
    EXPECT_NE(log().find("]The install root is taken from the program's place, " + wsi::toUtf8(root)), std::string::npos)
        << log();
}

}  // namespace
