// Files found by extension, the program's folder, the installers' work folder and the shell's
// deletion of a tree.
#include <gtest/gtest.h>

#include <shellapi.h>
#include <windows.h>

#include <filesystem>

#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace wsi::testkit;

namespace {

const std::u16string kRoot = u"C:\\Program Files\\MALVO";

class FileSystemHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = MachineBuilder()
                       .file(kRoot + u"\\Server\\x\\a.exe", "MZ")
                       .file(kRoot + u"\\Server\\b.EXE", "MZ")
                       .file(kRoot + u"\\Server\\notes", "text")
                       .folder(kRoot + u"\\Server\\tools.exe")
                       .program(kRoot + u"\\InstallUpdate\\uninstall.exe")
                       .build();
    }
    std::unique_ptr<TestMachine> machine_;
};

TEST_F(FileSystemHelpers, FilesAreFoundByTheirExactExtensionContentsBeforeTheirFolder) {
    std::vector<std::u16string> found;
    findFilesByExtension(kRoot + u"\\Server", u".exe", &found);
    EXPECT_EQ(found, (std::vector<std::u16string>{kRoot + u"\\Server\\tools.exe", kRoot + u"\\Server\\x\\a.exe"}));

    found.clear();
    findFilesByExtension(kRoot + u"\\Server", u"", &found);
    EXPECT_EQ(found, (std::vector<std::u16string>{kRoot + u"\\Server\\b.EXE", kRoot + u"\\Server\\notes",
                                                  kRoot + u"\\Server\\tools.exe", kRoot + u"\\Server\\x\\a.exe",
                                                  kRoot + u"\\Server\\x"}));
    findFilesByExtension(kRoot + u"\\Missing", u"", &found);  // nothing, no failure
    findFilesByExtension(kRoot + u"\\Server", u".exe", nullptr);
    EXPECT_EQ(found.size(), 5u);
}

TEST_F(FileSystemHelpers, TheModuleFolderIsTheProgramsPathWithoutItsName) {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_EQ(moduleFolder(folder, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(folder), kRoot + u"\\InstallUpdate");
}

// The work folder never takes over what is at its place already.
TEST_F(FileSystemHelpers, TheWorkFolderIsFreshAndGoesWithItsContents) {
    machine_->writeFile(u"C:\\Zelbo_temp_xdpr\\vcredist.msi", "planted");
    WCHAR before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    std::u16string first;
    {
        TempFolder work(u"Zelbo_temp_xdpr");
        ASSERT_TRUE(work.created());
        first = work.path();
        EXPECT_EQ(first.rfind(u"C:\\Zelbo_temp_xdpr_", 0), 0u);
        EXPECT_EQ(first.size(), std::u16string(u"C:\\Zelbo_temp_xdpr_").size() + 16);
        EXPECT_EQ(work.previousDirectory(), std::u16string(before));
        WCHAR current[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, current);
        EXPECT_EQ(std::u16string(current), first);

        machine_->writeFile(first + u"\\sub\\vcredist.msi", "unpacked");
        SetFileAttributesW((first + u"\\sub\\vcredist.msi").c_str(), FILE_ATTRIBUTE_READONLY);
        // A link inside leads out of the folder; only the link goes.
        std::filesystem::create_directory_symlink(machine_->hostPath(u"C:\\Program Files"),
                                                  machine_->hostPath(first + u"\\outside"));
        SetCurrentDirectoryW(before);
        EXPECT_EQ(work.remove(), 0);
        EXPECT_FALSE(machine_->exists(first));
    }
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Server\\x\\a.exe"));
    EXPECT_EQ(machine_->readFile(u"C:\\Zelbo_temp_xdpr\\vcredist.msi"), "planted");
    TempFolder second(u"Zelbo_temp_xdpr");
    EXPECT_NE(second.path(), first);
    SetCurrentDirectoryW(before);
    EXPECT_EQ(second.remove(), 0);
}

TEST_F(FileSystemHelpers, TheShellDeletesOnlyWhatExistsAndReportsTheRest) {
    std::u16string from = kRoot + u"\\Missing";
    from.push_back(0);
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    EXPECT_EQ(SHFileOperationW(&operation), static_cast<int>(ERROR_FILE_NOT_FOUND));

    std::u16string two = kRoot + u"\\Server\\x";
    two.push_back(0);
    two += kRoot + u"\\Server\\*.EXE";
    two.push_back(0);
    operation.pFrom = two.c_str();
    EXPECT_EQ(SHFileOperationW(&operation), 0);
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\x"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\b.EXE"));
    EXPECT_FALSE(machine_->exists(kRoot + u"\\Server\\tools.exe"));
    EXPECT_TRUE(machine_->exists(kRoot + u"\\Server\\notes"));
    operation.wFunc = FO_COPY;
    EXPECT_EQ(SHFileOperationW(&operation), static_cast<int>(ERROR_CALL_NOT_IMPLEMENTED));
}

// Paths made full as Windows makes them, and compared so.
TEST(WindowsPaths, AreMadeFullAndComparedAsWindowsMakesThem) {
    const struct {
        const char16_t* text;
        const char16_t* full;
    } full[] = {
        {u"C:\\Program Files\\MALVO\\", u"C:\\Program Files\\MALVO"},
        {u"c:/program files//malvo/", u"C:\\program files\\malvo"},
        {u"C:\\Program Files\\.\\MALVO\\Update\\..", u"C:\\Program Files\\MALVO"},
        {u"C:\\Program Files\\MALVO\\..\\..", u"C:\\"},
        {u"C:\\..\\..\\Windows", u"C:\\Windows"},
        // The last name loses its dots and blanks unless a separator follows; another name
        // loses one dot.
        {u"C:\\MALVO. \\Server.", u"C:\\MALVO. \\Server"},
        {u"C:\\MALVO.\\Server. .", u"C:\\MALVO\\Server"},
        {u"C:\\MALVO ", u"C:\\MALVO"},
        {u"C:\\MALVO \\", u"C:\\MALVO \\"},
        {u"C:\\MALVO..\\Server", u"C:\\MALVO..\\Server"},
        {u"C:\\MALVO..\\Server\\..", u"C:\\MALVO..\\"},
        {u"C:", u""},
        {u"C:MALVO", u""},
        {u"\\Program Files\\MALVO", u""},
        {u"\\\\server\\share\\MALVO", u""},
        {u"MALVO", u""},
        {u"", u""},
    };
    for (const auto& c : full) EXPECT_EQ(fullLocalPath(c.text), std::u16string(c.full)) << wsi::toUtf8(c.text);

    const std::u16string root = u"C:\\Program Files\\MALVO";
    const struct {
        const char16_t* path;
        bool below;
    } below[] = {
        {u"C:\\Program Files\\MALVO\\Update\\a.exe", true},
        {u"c:/PROGRAM FILES/malvo/update/a.exe", true},
        {u"C:\\Program Files\\MALVO\\Server\\..\\Update\\a.exe", true},
        {u"C:\\Program Files\\MALVO\\..\\Other\\a.exe", false},
        {u"C:\\Program Files\\MALVO\\Update\\..\\..", false},
        {u"C:\\Program Files\\MALVO", false},
        {u"C:\\Program Files\\MALVOX\\a.exe", false},
        {u"C:\\Program Files\\MALVO \\Tools\\a.exe", false},
        {u"C:\\Program Files\\MALVO. \\a.exe", false},
        {u"C:\\Program Files\\MALVO.\\Update\\a.exe", true},
        {u"C:\\Program Files\\MALVO\\Update. \\a.exe", true},
        {u"D:\\Program Files\\MALVO\\a.exe", false},
        {u"Program Files\\MALVO\\a.exe", false},
    };
    for (const auto& c : below) EXPECT_EQ(isPathBelow(c.path, root), c.below) << wsi::toUtf8(c.path);
    // A folder given with its separator, or climbing back to itself, is the same folder.
    EXPECT_TRUE(isPathBelow(u"C:\\Program Files\\MALVO\\a.exe", root + u"\\"));
    EXPECT_TRUE(isPathBelow(u"C:\\Program Files\\MALVO\\a.exe", root + u"\\Update\\.."));
    EXPECT_FALSE(isPathBelow(u"C:\\Windows\\a.exe", u"C:\\"));
    // A folder whose name ends in a blank lies in its parent like any other.
    EXPECT_EQ(parentOf(fullLocalPath(u"C:\\Users\\Bob \\")), u"C:\\Users");
    EXPECT_EQ(parentOf(fullLocalPath(u"C:\\Users\\Bob")), u"C:\\Users");
}

// The program a command line runs, as Windows finds it: quoted, or the first text up to a blank
// that names a file.
TEST_F(FileSystemHelpers, ACommandLineRunsTheProgramWindowsFinds) {
    const struct {
        const char16_t* line;
        std::u16string program;
    } cases[] = {
        {u"\"C:\\Program Files\\MALVO\\Server\\b.EXE\" -service", kRoot + u"\\Server\\b.EXE"},
        {u"  C:\\Program Files\\MALVO\\Server\\b.EXE -service", kRoot + u"\\Server\\b.EXE"},
        {u"C:\\Program Files\\MALVO\\Server\\b -service", kRoot + u"\\Server\\b.exe"},
        {u"C:\\Program Files\\MALVO\\Gone\\c.exe -service", kRoot + u"\\Gone\\c.exe"},
        {u"C:\\Program Files\\MALVO\\Gone\\c", kRoot + u"\\Gone\\c"},
        {u"\"C:\\unclosed", u"C:\\unclosed"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(commandLineProgram(c.line), c.program) << wsi::toUtf8(c.line);
    // A program planted where an unquoted line's first blank cuts it is what Windows runs.
    machine_->writeFile(u"C:\\Program.exe", "MZ");
    EXPECT_EQ(commandLineProgram(u"C:\\Program Files\\MALVO\\Server\\b.EXE -service"), u"C:\\Program.exe");
}

TEST_F(FileSystemHelpers, EnvironmentVariablesAreExpandedAsWindowsExpandsThem) {
    EXPECT_EQ(expandedEnvironmentText(u"%SystemDrive%\\Program Files\\MALVO"), kRoot);
    EXPECT_EQ(expandedEnvironmentText(u"%windir%\\System32"), u"C:\\Windows\\System32");
    EXPECT_EQ(expandedEnvironmentText(u"%NoSuchVariable%\\MALVO"), u"%NoSuchVariable%\\MALVO");
    EXPECT_EQ(expandedEnvironmentText(u"100% sure"), u"100% sure");
    EXPECT_EQ(expandedEnvironmentText(u"%%"), u"%%");
}

// This 32-bit program has the "(x86)" folders as its own on 64-bit Windows; the machine's
// native components (service manager, firewall, shell) expand the same text to the native
// folders there, and on 32-bit Windows both are the one folder of programs.
TEST_F(FileSystemHelpers, StoredTextIsExpandedAsTheComponentThatUsesItExpandsIt) {
    const std::u16string text = u"%ProgramFiles%|%PROGRAMFILES%\\MALVO|%CommonProgramFiles%|%ProgramFiles(x86)%|%x%";
    const struct {
        const char* name;
        const char* architecture;
        const char* bits;
        std::u16string own;
        std::u16string native;
    } cases[] = {
        {"32-bit program on 64-bit Windows", "x64", "32",
         u"C:\\Program Files (x86)|C:\\Program Files (x86)\\MALVO|C:\\Program Files (x86)\\Common Files|"
         u"C:\\Program Files (x86)|%x%",
         u"C:\\Program Files|C:\\Program Files\\MALVO|C:\\Program Files\\Common Files|C:\\Program Files (x86)|%x%"},
        {"64-bit program", "x64", "64",
         u"C:\\Program Files|C:\\Program Files\\MALVO|C:\\Program Files\\Common Files|C:\\Program Files (x86)|%x%",
         u"C:\\Program Files|C:\\Program Files\\MALVO|C:\\Program Files\\Common Files|C:\\Program Files (x86)|%x%"},
        {"32-bit Windows", "x86", "32",
         u"C:\\Program Files|C:\\Program Files\\MALVO|C:\\Program Files\\Common Files|%ProgramFiles(x86)%|%x%",
         u"C:\\Program Files|C:\\Program Files\\MALVO|C:\\Program Files\\Common Files|%ProgramFiles(x86)%|%x%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine_->setIni("system", "architecture", c.architecture);
        machine_->setIni("system", "processBits", c.bits);
        EXPECT_EQ(expandedEnvironmentText(text), c.own);
        EXPECT_EQ(nativeExpandedText(text), c.native);
    }
}

// However its "%" signs stand, a text is read as the machine's native components read it: the
// same text expanded by a 64-bit program is what the 32-bit one must get.
TEST_F(FileSystemHelpers, StrayPercentSignsAreReadAsTheNativeComponentsReadThem) {
    const std::u16string texts[] = {
        u"%%ProgramFiles%Nope\\", u"%%%ProgramFiles%\\MALVO", u"100%% %ProgramFiles%", u"%x%ProgramFiles%",
        u"%ProgramFiles%%CommonProgramFiles%", u"%ProgramFiles%%", u"%%", u"a%b%c%ProgramFiles%", u"%%%%ProgramFiles%%",
    };
    machine_->setIni("system", "architecture", "x64");
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(wsi::toUtf8(text));
        machine_->setIni("system", "processBits", "64");
        const std::u16string native = expandedEnvironmentText(text);
        machine_->setIni("system", "processBits", "32");
        EXPECT_EQ(wsi::toUtf8(nativeExpandedText(text)), wsi::toUtf8(native));
    }
}

// A path is below a folder in whichever form Windows writes either: as written, or as the
// folder a junction on its way reaches.
TEST_F(FileSystemHelpers, APathIsBelowAFolderInEitherFormOfBoth) {
    std::filesystem::create_directories(machine_->hostPath(u"C:\\Moved\\MALVO\\Server"));
    std::filesystem::create_directories(machine_->hostPath(u"C:\\Program Files\\Other"));
    machine_->link(u"C:\\Suite", TestMachine::driveTarget(u"C:\\Moved\\MALVO"));
    machine_->link(u"C:\\Program Files\\MALVO\\Elsewhere", TestMachine::driveTarget(u"C:\\Program Files\\Other"));
    const struct {
        const char16_t* path;
        const char16_t* folder;
        bool below;
    } cases[] = {
        {u"C:\\Suite\\Server\\a.exe", u"C:\\Suite", true},
        {u"C:\\Moved\\MALVO\\Server\\a.exe", u"C:\\Suite", true},
        {u"\\??\\C:\\Moved\\MALVO\\Server\\a.exe", u"C:\\Suite", true},
        {u"C:\\Suite\\Server\\a.exe", u"C:\\Moved\\MALVO", true},
        {u"C:\\Suite", u"C:\\Moved\\MALVO", false},
        {u"C:\\Moved\\Other\\a.exe", u"C:\\Suite", false},
        // Through a link in the folder to another folder, a path reaches out of it.
        {u"C:\\Program Files\\Other\\a.exe", u"C:\\Program Files\\MALVO", false},
        {u"C:\\Program Files\\MALVO\\Elsewhere\\a.exe", u"C:\\Program Files\\MALVO", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.path) + " in " + wsi::toUtf8(c.folder));
        EXPECT_EQ(liesBelow(c.path, c.folder), c.below);
        EXPECT_EQ(liesAtOrBelow(c.path, c.folder), c.below || std::u16string(c.path) == u"C:\\Suite");
    }
}

// A name loses its last blank or period only where Windows trims it: a folder beside the
// suite whose name differs by one is another folder, whether it exists or not, and a final
// path holds its names as they are.
TEST_F(FileSystemHelpers, ANameIsTrimmedOnlyWhereWindowsTrimsIt) {
    std::filesystem::create_directories(machine_->hostPath(u"C:\\Video\\MALVO\\Client"));
    std::filesystem::create_directories(machine_->hostPath(u"\\\\?\\C:\\Video\\MALVO.\\Client"));
    const std::u16string suite = u"C:\\Video\\MALVO";
    const struct {
        const char16_t* path;
        bool below;
    } cases[] = {
        {u"C:\\Video\\MALVO\\Client\\Q7Client.exe", true},
        {u"C:\\Video\\MALVO.\\Client\\Q7Client.exe", true},  // one period before a separator goes
        {u"C:\\Video\\MALVO\\Client \\Q7Client.exe", true},
        {u"C:\\Video\\MALVO \\Client\\Q7Client.exe", false},  // "MALVO " is not there
        {u"C:\\Video\\MALVO  \\x", false},
        {u"C:\\Video\\MALVO..\\x", false},  // "MALVO." is there
        {u"C:\\Video\\MALVO...\\x", false},  // "MALVO.." is not
        {u"\\\\?\\C:\\Video\\MALVO.\\Client\\Q7Client.exe", false},
        {u"\\??\\C:\\Video\\MALVO \\x", false},
        {u"\\\\?\\C:\\Video\\MALVO\\Client\\Q7Client.exe", true},
        {u"\\\\?\\C:\\Video\\MALVO\\..\\Other\\x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wsi::toUtf8(c.path));
        EXPECT_EQ(liesBelow(c.path, suite), c.below);
        EXPECT_EQ(isSuiteItem(c.path, suite), c.below);
    }
    // The folder "MALVO." as opening it reaches it, and the paths through it.
    const std::u16string dotted = resolvedPath(u"\\\\?\\C:\\Video\\MALVO.");
    EXPECT_EQ(dotted, u"C:\\Video\\MALVO..\\");
    EXPECT_FALSE(isSameFolder(dotted, suite));
    EXPECT_TRUE(liesBelow(u"C:\\Video\\MALVO..\\Client\\x.exe", dotted));
    EXPECT_EQ(reachedPath(u"C:\\Video\\MALVO..\\Client\\Gone\\x.exe"), u"C:\\Video\\MALVO..\\Client\\Gone\\x.exe");
    EXPECT_EQ(reachedPath(u"C:\\Video\\MALVO \\Client\\x.exe"), u"C:\\Video\\MALVO \\Client\\x.exe");
    EXPECT_EQ(fullLocalPath(u"\\\\?\\C:\\Video\\MALVO "), u"C:\\Video\\MALVO \\");
    EXPECT_EQ(fullLocalPath(u"\\\\?\\C:\\Video\\MALVO/x"), u"");
}

}  // namespace
