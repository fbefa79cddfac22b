// The clean-up after the packages: files by extension, folders with their parents, start-up
// shortcuts in every profile, compatibility values and the suite's keys, the Start-menu
// folders and the language selector's shortcut, each on a simulated machine.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include "Q7Foundation/Q7FileSystem.h"
#include "RemovalMachineTest.h"
#include "ScenarioGuards.h"
#include "Uninstall/Cleanup.h"
#include "ui/gr1/shell.h"
#include "wsi/testkit_snapshot.h"

namespace {

using namespace Morv;
using wsi::testkit::MachineBuilder;

const std::u16string startMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
// It starts with a backslash so that it can be appended straight to a profile folder such as
// C:\Users\User.
const std::u16string startupBelowProfile = u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
const std::u16string commonStartup = startMenu + u"\\Startup";
// Windows keeps compatibility settings here as values named after the full path of a program, so
// the tests look a program up by value name and not by subkey.
const std::u16string layersKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

// Worked out at each call because the folder name follows productIdentity, which a test may
// change. Call it after start() and after any such change, or the path names another folder.
std::u16string productMenu() {
    return startMenu + u"\\" + productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
}

// A failed assertion here leaves only this helper. The calling test runs on with the failure
// recorded, so later checks on the link may fail as well.
void makeShortcut(const std::u16string& link, const std::u16string& target) {
    ASSERT_EQ(gr1::shell::create_shortcut(gr1::tstring(target.c_str()), gr1::tstring(link.c_str()), gr1::tstring(),
                                          gr1::tstring(), nullptr, nullptr, SW_SHOWNORMAL),
              S_OK)
        << Q7String(link).toStdString();
}

class Cleanup : public RemovalMachineTest {};


TEST_F(Cleanup, FilesByExtension) {
    const std::u16string folder = u"C:\\Data\\profile";
    const struct {
        const char* name;
        const char16_t* extension;
        // Parts of file names, compared without regard to case: "A." spares a.db because that name
        // contains "a.", while B.DB does not contain it and goes.
        std::set<Q7String> exclusions;
        // True when at least one file matched. It does not promise that the file went: the test
        // with the held file gets true as well.
        bool result;
        std::set<std::u16string> gone;
    } cases[] = {
        {"db files", u"db", {}, true, {u"a.db", u"B.DB"}},
        {"conf files", u"conf", {}, true, {u"setup.conf"}},
        {"excluded by a part of the name, in any case", u"db", {u"A."}, true, {u"B.DB"}},
        {"no match", u"dmp", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The machine is built anew for each case, since the one before has deleted files. The
        // file named just "db" has no extension and must survive a search for the extension db.
        start(MachineBuilder()
                  .file(folder + u"\\a.db", "1")
                  .file(folder + u"\\B.DB", "2")
                  .file(folder + u"\\setup.conf", "3")
                  .file(folder + u"\\notes.txt", "4")
                  .file(folder + u"\\db", "5"));
        EXPECT_EQ(deleteFilesByExtension(Q7String(folder.c_str()), Q7String(c.extension), c.exclusions), c.result);
        // Goes through the whole folder and not just the expected losses, so a file deleted by
        // mistake fails the case too.
        for (const char16_t* name : {u"a.db", u"B.DB", u"setup.conf", u"notes.txt", u"db"})
            EXPECT_EQ(machine->exists(folder + u"\\" + name), c.gone.count(name) == 0) << narrow(name);
    }
    // A folder that does not exist gives the same false as a folder without a match.
    start(MachineBuilder());
    EXPECT_FALSE(deleteFilesByExtension(u"C:\\Missing", u"db", {}));
}

TEST_F(Cleanup, AFileThatCannotBeDeletedIsLoggedWithItsError) {
    // The third argument makes locked.dmp read-only. The three files stand for a deletion that
    // needs the attribute dealt with, one that must fail and one that is plain.
    start(MachineBuilder()
              .file(u"C:\\Data\\locked.dmp", "1", true)
              .file(u"C:\\Data\\open.dmp", "2")
              .file(u"C:\\Data\\free.dmp", "3"));
    {
        // The handle has to live until the deletion has run, hence the inner block. It is closed
        // again before the checks below.
        const HeldOpen open(u"C:\\Data\\open.dmp");
        ASSERT_TRUE(open.isOpen());
        // Still true although open.dmp stays: the failure is told by the log and not by the
        // result.
        EXPECT_TRUE(deleteFilesByExtension(u"C:\\Data", u"dmp", {}));
    }
    // A read-only file goes as the tree deletions take theirs; one held open stays.
    EXPECT_FALSE(machine->exists(u"C:\\Data\\locked.dmp"));
    EXPECT_TRUE(machine->exists(u"C:\\Data\\open.dmp"));
    EXPECT_FALSE(machine->exists(u"C:\\Data\\free.dmp"));
    const std::string text = logText();
    // Error 32 is the Windows sharing violation, which is what a file held open by someone else
    // gives.
    EXPECT_TRUE(logHolds(text, "Deleting the file failed: C:\\Data\\open.dmp (Windows error 32)"));
    // Files that did go must not be named in the log, so that a reader can take a named file as
    // one left behind.
    EXPECT_EQ(text.find("locked.dmp"), std::string::npos) << text;
    EXPECT_EQ(text.find("free.dmp"), std::string::npos) << text;
}

TEST_F(Cleanup, FoldersWithTheirParents) {
    // The cases below cover a path with no part present, a folder already there, and a new folder
    // under a present one.
    start(MachineBuilder().file(u"C:\\file.txt", "x").folder(u"C:\\Present"));
    EXPECT_TRUE(createFolderWithParents(gr1::tstring(u"C:\\One\\Two\\Three"), nullptr));
    EXPECT_TRUE(machine->exists(u"C:\\One\\Two\\Three"));
    // A folder that already exists counts as success, so a caller need not look first.
    EXPECT_TRUE(createFolderWithParents(gr1::tstring(u"C:\\Present"), nullptr));
    EXPECT_TRUE(createFolderWithParents(gr1::tstring(u"C:\\Present\\New"), nullptr));
    EXPECT_TRUE(machine->exists(u"C:\\Present\\New"));
    // Below a file, and on a drive that is not there.
    EXPECT_FALSE(createFolderWithParents(gr1::tstring(u"C:\\file.txt\\Sub"), nullptr));
    // The bare drive is the end of the walk up through the parents. With nothing there to build
    // on, it must fail, and so must the deeper path in the next line.
    EXPECT_FALSE(createFolderWithParents(gr1::tstring(u"Q:"), nullptr));
    EXPECT_FALSE(createFolderWithParents(gr1::tstring(u"Q:\\A\\B"), nullptr));
}

TEST_F(Cleanup, StartUpShortcutsOfTheClientInEveryProfile) {
    // Two profiles have a Startup folder. NoStartup has none and desktop.ini is a file among the
    // profiles; the search must pass over both and still return true.
    const std::u16string user = u"C:\\Users\\User" + startupBelowProfile;
    const std::u16string other = u"C:\\Users\\Other" + startupBelowProfile;
    start(MachineBuilder()
              .folder(user)
              .folder(other)
              .folder(u"C:\\Users\\NoStartup\\Desktop")
              .file(u"C:\\Users\\desktop.ini", "not a profile")
              .folder(commonStartup)
              .file(user + u"\\Q7Client.exe", "a program, not a shortcut"));
    // Only a client below the install root is the suite's: a client of another installation
    // or a user's copy elsewhere keeps its shortcut.
    const struct {
        std::u16string link;
        std::u16string target;
        // The target decides, not the link's name. It must lie below the install root and its file
        // name without the last extension must be q7client, both in any case. Q7CLIENT.bat
        // therefore matches, while Q7Client.exe.bak leaves "Q7Client.exe" and Q7ClientHelper.exe
        // leaves a longer name, so those two links stay.
        bool deleted;
    } shortcuts[] = {
        {user + u"\\Client.lnk", u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe", true},
        {user + u"\\Helper.lnk", u"C:\\Program Files\\MALVO\\Client\\Q7ClientHelper.exe", false},
        {user + u"\\Other.lnk", u"C:\\Tools\\Other.exe", false},
        {other + u"\\Viewer.lnk", u"C:\\program files\\malvo\\Bin\\q7client.EXE", true},
        {other + u"\\Elsewhere.lnk", u"D:\\Elsewhere\\q7client.EXE", false},
        {other + u"\\Copy.lnk", u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe.bak", false},
        {commonStartup + u"\\All.LNK", u"C:\\Program Files\\MALVO\\Client\\Q7CLIENT.bat", true},
        {commonStartup + u"\\NoExtension.lnk", u"C:\\Bin\\Q7Client", false},
        {commonStartup + u"\\Neighbour.lnk", u"C:\\Program Files\\MALVO2\\Client\\Q7Client.exe", false},
        // The root's name with a trailing blank is another folder on Windows: a user's.
        {commonStartup + u"\\Blank.lnk", u"C:\\Program Files\\MALVO \\Tools\\Q7Client.exe", false},
        {commonStartup + u"\\Notepad.lnk", u"C:\\Windows\\notepad.exe", false},
    };
    // Needs the machine that start() has built, and has to be in place before the removal so that
    // intact() can compare afterwards.
    const scenario_guards::Canaries canaries(*machine);
    for (const auto& s : shortcuts) makeShortcut(s.link, s.target);
    // This link has no target that could be read, so it cannot be shown to be the suite's and has
    // to stay.
    machine->writeFile(commonStartup + u"\\Broken.lnk", "not a shortcut");
    EXPECT_TRUE(removeStartupShortcuts());
    for (const auto& s : shortcuts) EXPECT_EQ(machine->exists(s.link), !s.deleted) << narrow(s.link);
    EXPECT_TRUE(machine->exists(user + u"\\Q7Client.exe"));
    EXPECT_TRUE(machine->exists(commonStartup + u"\\Broken.lnk"));
    // Links that are kept, the unreadable one included, are no failures and must not be logged as
    // such.
    EXPECT_EQ(logText().find("failed"), std::string::npos);
    EXPECT_TRUE(canaries.intact());
}

TEST_F(Cleanup, AStartUpShortcutThatStaysIsLogged) {
    const std::u16string user = u"C:\\Users\\User" + startupBelowProfile;
    start(MachineBuilder().folder(user));
    makeShortcut(user + u"\\Client.lnk", u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe");
    {
        // The handle blocks the deletion but not the reading of the target: the log line expected
        // below can only come once the link has been recognised as the client's.
        const HeldOpen open(user + u"\\Client.lnk");
        ASSERT_TRUE(open.isOpen());
        EXPECT_TRUE(removeStartupShortcuts());
    }
    EXPECT_TRUE(machine->exists(user + u"\\Client.lnk"));
    const std::string text = logText();
    EXPECT_TRUE(
        logHolds(text, "Deleting the start-up shortcut failed: " + narrow(user) + "\\Client.lnk (Windows error 32)"));
}

struct CompatibilityCase {
    const char* name;
    // Chooses the simulated version: true gives 10.0.19045, false gives 6.1.7601, where the
    // compatibility values are left alone.
    bool windows8;
    // The service manager's file name as spelled on disk and in the registry. Its letter case
    // matters to the outcome.
    const char16_t* managerFile;
    bool userKey;
    // False in the case without a user key, although the machine key is deleted there and no
    // failure is logged.
    bool result;
};

class CompatibilityValues : public RemovalMachineTest {
protected:
    // The outcome of one case as the process's exit code: the number of mismatches.
    int run(const CompatibilityCase& c) {
        // Runs in a child process, where a failed gtest expectation would not count in the parent.
        // Mismatches are therefore counted by hand and returned.
        const std::u16string server = std::u16string(root) + u"\\Server\\";
        MachineBuilder builder;
        if (c.windows8)
            builder.windowsVersion(10, 0, 19045);
        else
            builder.windowsVersion(6, 1, 7601);
        // Sub gives the suite's key a subkey, so the deletion has to take a whole tree. The 64-bit
        // MALVO key and MALVO2 are near misses that a wrong view or a bare prefix comparison would
        // take.
        builder.file(server + u"Q7Server.exe")
            .file(server + u"ZelboClipPlayer.exe")
            .file(server + c.managerFile)
            .file(server + u"readme.txt")
            .regString("HKLM", suiteKey32, u"Path", root)
            .regDword("HKLM", std::u16string(suiteKey32) + u"\\Sub", u"Value", 1)
            .regDword("HKLM", u"SOFTWARE\\MALVO", u"Native", 1)
            .regDword("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO2", u"Near", 1);
        // The values carry the same data, so nothing but the program path in the value name can
        // tell them apart.
        for (const char16_t* name : {u"Q7Server.exe", u"ZelboClipPlayer.exe", c.managerFile, u"readme.txt"})
            builder.regString("HKLM", layersKey, server + name, u"~ RUNASADMIN");
        builder.regString("HKLM", layersKey, u"C:\\Other\\Tool.exe", u"~ RUNASADMIN");
        if (c.userKey) builder.regDword("HKCU", u"SOFTWARE\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", 9);
        start(builder);
        // Taken after start() so that the comparison shows what the removal changed and not what
        // building the machine wrote.
        const auto before = wsi::testkit::snapshotMachine(*machine);

        int mismatches = 0;
        const auto expect = [&](bool condition, const char* what) {
            if (condition) return;
            std::fprintf(stderr, "%s: %s\n", c.name, what);
            ++mismatches;
        };
        const auto layer = [&](const std::u16string& name) { return machine->regValue("HKLM", layersKey, name).has_value(); };
        expect(removeAppCompatEntriesAndProductKeys() == c.result, "result");
        // The exemption is an exact, case-sensitive match. On Windows 10, ServiceManager.exe keeps
        // its value, but SERVICEMANAGER.exe gives managerKept false and the expectation below
        // becomes !true || false, so its value must be gone. On Windows 7 the first half is true
        // and the spelling does not matter.
        const bool managerKept = std::u16string(c.managerFile) == u"ServiceManager.exe";
        expect(layer(server + u"Q7Server.exe") == !c.windows8, "server program's value");
        expect(layer(server + u"ZelboClipPlayer.exe"), "player's value kept");
        expect(layer(server + c.managerFile) == (!c.windows8 || managerKept), "service manager's value");
        expect(layer(server + u"readme.txt"), "a value of no program kept");
        expect(layer(u"C:\\Other\\Tool.exe"), "another program's value kept");
        expect(!machine->regKeyExists("HKLM", suiteKey32), "machine key gone");
        // Also holds where the case never made a user key: the removal must not leave one behind.
        expect(!machine->regKeyExists("HKCU", u"SOFTWARE\\MALVO"), "user key gone");
        // The other view and a key with a longer name stay.
        expect(machine->regKeyExists("HKLM", u"SOFTWARE\\MALVO"), "64-bit view kept");
        expect(machine->regKeyExists("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO2"), "longer name kept");
        expect(logText().find("failed") == std::string::npos, "nothing logged");
        // The layers key is left out of this comparison as a whole, which is why its values are
        // checked one by one above.
        const auto outside = wsi::testkit::compareSnapshots(before, wsi::testkit::snapshotMachine(*machine))
                                 .outside({u"HKLM\\" + layersKey, u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO",
                                           u"HKCU\\SOFTWARE\\MALVO", logFolder});
        expect(outside.empty(), "nothing else changed");
        if (!outside.empty()) std::fprintf(stderr, "%s", outside.text().c_str());
        // The child ends through _Exit, so gtest never reaches the fixture's own TearDown. Without
        // this call its clean-up would not happen.
        TearDown();
        return mismatches;
    }
};

// The Windows version is read once per process, so each case runs in a child of its own.
TEST_F(CompatibilityValues, AndTheSuiteKeys) {
    // In this style the child starts the test program afresh instead of carrying on from a fork,
    // so it does not inherit a Windows version that an earlier test in the parent has already
    // read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CompatibilityCase cases[] = {
        {"Windows 10", true, u"ServiceManager.exe", true, true},
        {"Windows 7: no compatibility value is touched", false, u"ServiceManager.exe", true, true},
        {"the service manager in other letters loses its value", true, u"SERVICEMANAGER.exe", true, true},
        {"no key of the user", true, u"ServiceManager.exe", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                // An exception would otherwise reach the parent as "threw" and nothing more.
                int mismatches = 1;
                try {
                    // mismatches starts at 1, so an exception leaves an exit code that fails the
                    // case. A normal return replaces it with the real count.
                    mismatches = run(c);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s: threw %s\n", c.name, e.what());
                }
                std::_Exit(mismatches);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(Cleanup, AKeyThatCannotBeDeletedIsLoggedWithItsError) {
    start(MachineBuilder().regDword("HKLM", suiteKey32, u"ProgramTypes", 2));
    // Must follow start(), which sets up the registry files. Overwriting the user's hive with text
    // makes work on HKEY_CURRENT_USER fail while the machine's hive stays readable.
    wsi::writeFileAtomically(machine->root() / "registry" / "HKCU.reg", "not a hive\n");
    // A failure in the user's hive turns the result false but must not keep the machine key from
    // being deleted, as the next line checks.
    EXPECT_FALSE(removeAppCompatEntriesAndProductKeys());
    EXPECT_FALSE(machine->regKeyExists("HKLM", suiteKey32));
    const std::string text = logText();
    EXPECT_TRUE(
        logHolds(text, "Deleting the registry key failed: HKEY_CURRENT_USER\\SOFTWARE\\MALVO (Windows error 1015)"));
    EXPECT_EQ(text.find("HKEY_LOCAL_MACHINE"), std::string::npos) << text;
}

TEST_F(Cleanup, StartMenuFolders) {
    const struct {
        const char* name;
        std::u16string package;
        bool productGone;
    } cases[] = {
        {"nothing left", u"", true},
        {"Malvo left", u"Malvo", false},
        {"CommonPrograms left", u"CommonPrograms", false},
        {"UpdateService left", u"UpdateService", false},
        {"another package left", u"Server", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineBuilder builder;
        // A package counts as installed through its version value: "Malvo" becomes
        // MalvoVersionCode. Malvo, CommonPrograms and UpdateService keep the product's folder;
        // Server does not.
        if (!c.package.empty()) builder.regString("HKLM", suiteKey32, c.package + u"VersionCode", u"5.1.4");
        start(builder);
        const std::u16string product = productMenu();
        machine->writeFile(product + u"\\Utillity\\Tool.lnk", "x");
        machine->writeFile(product + u"\\Utility\\Language Selector.lnk", "x");
        machine->writeFile(product + u"\\Client.lnk", "x");
        machine->writeFile(startMenu + u"\\Other Product\\App.lnk", "x");
        const auto before = wsi::testkit::snapshotMachine(*machine);
        EXPECT_TRUE(removeStartMenuFolders());
        const auto outside =
            wsi::testkit::compareSnapshots(before, wsi::testkit::snapshotMachine(*machine)).outside({product, logFolder});
        EXPECT_TRUE(outside.empty()) << outside.text();
        // The Utillity folder goes in each case, even where a remaining package keeps the
        // product's folder and the Utility folder beside it.
        EXPECT_FALSE(machine->exists(product + u"\\Utillity"));
        EXPECT_EQ(machine->exists(product + u"\\Utility\\Language Selector.lnk"), !c.productGone);
        EXPECT_EQ(machine->exists(product), !c.productGone);
        EXPECT_TRUE(machine->exists(startMenu + u"\\Other Product\\App.lnk"));
    }
}

TEST_F(Cleanup, AStartMenuFolderThatStaysIsLogged) {
    // No package is installed, so the product's folder is due to go as well as Utillity.
    start(MachineBuilder());
    const std::u16string utillity = productMenu() + u"\\Utillity";
    machine->writeFile(utillity + u"\\Tool.lnk", "x");
    {
        const HeldOpen open(utillity + u"\\Tool.lnk");
        ASSERT_TRUE(open.isOpen());
        EXPECT_TRUE(removeStartMenuFolders());
    }
    EXPECT_TRUE(machine->exists(utillity + u"\\Tool.lnk"));
    const std::string text = logText();
    EXPECT_TRUE(logHolds(text, "Deleting the folder failed: " + narrow(utillity) + " (Windows error 32)"));
    // One held file produces two log lines, since the folder above cannot go either while Utillity
    // is still in it.
    EXPECT_TRUE(logHolds(text, "Deleting the folder failed: " + narrow(productMenu()) + " (Windows error 32)"));
}

// An empty folder that cannot be removed (it is the current folder) stays, and the log says so.
TEST_F(Cleanup, AnEmptyFolderThatStaysIsLogged) {
    const std::u16string server = std::u16string(root) + u"\\Server";
    start(MachineBuilder().folder(server));
    // Windows keeps a handle open on a process's current folder, so removing it fails with a
    // sharing violation even though it is empty.
    ASSERT_TRUE(SetCurrentDirectoryW(server.c_str()));
    // The argument is relative to the install root: "Server" means the folder built above.
    EXPECT_FALSE(removeFolderIfEmpty(u"Server"));
    // The current folder belongs to the whole process. Leaving it here would keep the folder held
    // after this test.
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    EXPECT_TRUE(machine->exists(server));
    const std::string text = logText();
    EXPECT_TRUE(logHolds(text, "Deleting the empty folder failed: " + narrow(server) + " (Windows error 32)"));
}

TEST_F(Cleanup, LanguageSelectorShortcut) {
    const std::u16string program = std::u16string(root) + u"\\Client\\LanguageSelector.exe";
    const struct {
        const char* name;
        std::u16string package;
        bool program;
        bool shortcut;
        // The OEM value depends on UpdateService alone and is written even when the program is
        // missing. The shortcut needs both a shared package and the program.
        bool oemWritten;
    } cases[] = {
        {"no shared package", u"", true, false, false},
        {"CommonPrograms", u"CommonPrograms", true, true, false},
        {"UpdateService", u"UpdateService", true, true, true},
        {"UpdateService without the program", u"UpdateService", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineBuilder builder;
        if (!c.package.empty()) builder.regString("HKLM", std::u16string(suiteKey32), c.package + u"VersionCode", u"5.1.4");
        if (c.program) builder.file(program, "#!wsi-fake\n");
        start(builder);
        // Set before productMenu() is called, because the menu folder's name is derived from it.
        // The same 43 is expected back from the registry below.
        productIdentity.oemCode = 43;
        const std::u16string link = productMenu() + u"\\Utility\\Language Selector.lnk";
        // True even where there is nothing to restore, so the result alone does not tell whether a
        // shortcut was made.
        EXPECT_TRUE(restoreLanguageSelectorShortcut());
        EXPECT_EQ(machine->exists(link), c.shortcut);
        if (c.shortcut) {
            EXPECT_EQ(gr1::shell::shortcut_target(gr1::tstring(link.c_str())).str(), program);
        }
        const auto oem = machine->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO\\MALVO_Launcher\\UI", u"OEM");
        // Presence is settled first: a missing value is right in two of the cases, and the number
        // is read only when there is one.
        ASSERT_EQ(oem.has_value(), c.oemWritten);
        if (oem) {
            EXPECT_EQ(oem->dword(), 43u);
        }
    }
}

}  // namespace
