// Special folders, shortcut files, the module's file name and folder, and locale facts.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ui/gr1/shell.h"
#include "wsi/shell_link.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

using wsi::testkit::MachineBuilder;

TEST(Gr1Shell, SpecialFoldersOfTheMachine) {
    // The profile folder is set here so that the first check compares with a known value; the
    // common programs folder comes from the machine's defaults.
    auto machine = MachineBuilder().set("user", "profile", "C:\\Users\\Ada").build();
    EXPECT_EQ(gr1::shell::special_folder(nullptr, CSIDL_PROFILE).str(), u"C:\\Users\\Ada");
    EXPECT_EQ(gr1::shell::special_folder(nullptr, CSIDL_COMMON_PROGRAMS).str(),
              u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    // An id without a folder gives an empty string rather than an error.
    EXPECT_TRUE(gr1::shell::special_folder(nullptr, 0x7F).empty());
}

TEST(Gr1Shell, ShortcutIsWrittenInTheShellLinkFormatAndReadBack) {
    auto machine = MachineBuilder().folder(u"C:\\Links").build();
    const HRESULT result = gr1::shell::create_shortcut(
        gr1::tstring(u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe"), gr1::tstring(u"C:\\Links\\Client.lnk"),
        gr1::tstring(u"/minimized"), gr1::tstring(u"The client"), u"C:\\Program Files\\MALVO\\Client",
        u"C:\\Program Files\\MALVO\\Client\\client.ico", SW_SHOWMAXIMIZED);
    ASSERT_EQ(result, S_OK);
    // A real shell link: the 76-byte header with the link class's identifier.
    const std::string bytes = machine->readFile(u"C:\\Links\\Client.lnk");
    // The length of 20 is given because the text contains zeros; without it the string would end
    // after its first character. The first four bytes are the header size, 0x4C = 76, low byte
    // first, and the other 16 are the class identifier.
    const std::string header("\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 20);
    ASSERT_GE(bytes.size(), 76u);
    EXPECT_EQ(bytes.substr(0, 20), header);
    // Decoded separately from the code under test, so that a mistake made alike in writing and
    // reading cannot hide; shortcut_target then covers the reading side.
    const auto link = wsi::decodeShellLink(bytes);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->target, u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe");
    EXPECT_EQ(link->arguments, u"/minimized");
    EXPECT_EQ(link->description, u"The client");
    EXPECT_EQ(link->workingDirectory, u"C:\\Program Files\\MALVO\\Client");
    EXPECT_EQ(link->iconLocation, u"C:\\Program Files\\MALVO\\Client\\client.ico");
    EXPECT_EQ(link->iconIndex, 0);
    EXPECT_EQ(link->showCommand, static_cast<uint32_t>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(gr1::shell::shortcut_target(gr1::tstring(u"C:\\Links\\Client.lnk")).str(),
              u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe");

    // Without working folder and icon those stay empty; an existing file is overwritten.
    ASSERT_EQ(gr1::shell::create_shortcut(gr1::tstring(u"C:\\Other.exe"), gr1::tstring(u"C:\\Links\\Client.lnk"),
                                          gr1::tstring(), gr1::tstring(), nullptr, nullptr, SW_SHOWNORMAL),
              S_OK);
    // Read from the same path as before: the first link's folder and icon must be gone, not merged
    // into the new file.
    const auto plain = wsi::decodeShellLink(machine->readFile(u"C:\\Links\\Client.lnk"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->target, u"C:\\Other.exe");
    EXPECT_TRUE(plain->workingDirectory.empty());
    EXPECT_TRUE(plain->iconLocation.empty());
}

TEST(Gr1Shell, EmptyTargetOrPathCreatesNothing) {
    auto machine = MachineBuilder().folder(u"C:\\Links").build();
    // S_FALSE counts as success for the SUCCEEDED macro, so a caller that must know whether a file
    // was made has to compare with S_OK.
    EXPECT_EQ(gr1::shell::create_shortcut(gr1::tstring(), gr1::tstring(u"C:\\Links\\a.lnk"), gr1::tstring(),
                                          gr1::tstring(), nullptr, nullptr, SW_SHOWNORMAL),
              S_FALSE);
    EXPECT_EQ(gr1::shell::create_shortcut(gr1::tstring(u"C:\\a.exe"), gr1::tstring(), gr1::tstring(),
                                          gr1::tstring(), nullptr, nullptr, SW_SHOWNORMAL),
              S_FALSE);
    EXPECT_FALSE(machine->exists(u"C:\\Links\\a.lnk"));
}

TEST(Gr1Shell, ShortcutPathIsCutTo259Characters) {
    const std::u16string folder = u"C:\\Links\\" + std::u16string(120, u'f');
    auto machine = MachineBuilder().folder(folder).build();
    // The folder has 9 + 120 = 129 characters, and the whole path 129 + 1 + 150 + 4 = 284.
    const std::u16string longPath = folder + u"\\" + std::u16string(150, u'a') + u".lnk";
    ASSERT_EQ(gr1::shell::create_shortcut(gr1::tstring(u"C:\\a.exe"), gr1::tstring(std::u16string(longPath)),
                                          gr1::tstring(), gr1::tstring(), nullptr, nullptr, SW_SHOWNORMAL),
              S_OK);
    // 25 characters are lost, the ".lnk" among them, so the file ends in 129 times "a" and has no
    // extension. 259 is the Windows MAX_PATH of 260 without the closing zero.
    const std::u16string cut = longPath.substr(0, 259);
    EXPECT_TRUE(machine->exists(cut));
    EXPECT_EQ(gr1::shell::shortcut_target(gr1::tstring(std::u16string(cut))).str(), u"C:\\a.exe");
}

TEST(Gr1Shell, UnreadableShortcutsHaveNoTarget) {
    // A file with the wrong content and a file that does not exist give the same empty answer.
    auto machine = MachineBuilder().file(u"C:\\broken.lnk", "not a shortcut").build();
    EXPECT_TRUE(gr1::shell::shortcut_target(gr1::tstring(u"C:\\broken.lnk")).empty());
    EXPECT_TRUE(gr1::shell::shortcut_target(gr1::tstring(u"C:\\missing.lnk")).empty());
}

// The program's path is given by WSI_EXE_PATH while the test program lies outside the machine.
class ModulePath : public ::testing::Test {
protected:
    void SetUp() override { machine_ = MachineBuilder().build(); }
    void TearDown() override {
        // Done here and not in the tests, so that the variable is cleared even when an ASSERT has
        // ended a test early.
        wsi::setControlVariable("WSI_EXE_PATH", std::nullopt);
        machine_.reset();
    }
    // Builds a path of exactly the given length, which must be at least 7 for "C:\" and ".exe", as
    // the subtraction below is unsigned. For 30, one folder brings 3 to 10 characters; 16 times
    // "p" and the extension then fill it up to 30.
    static std::u16string pathOfLength(size_t length) {
        std::u16string path = u"C:\\";
        while (path.size() + 8 + 12 < length) path += u"folder\\";  // 7 units per folder
        path += std::u16string(length - path.size() - 4, u'p');
        path += u".exe";
        return path;
    }
    static void setProgram(const std::u16string& path) {
        // Copies each unit into one char, which is right only for ASCII paths such as those of
        // pathOfLength.
        wsi::setControlVariable("WSI_EXE_PATH", std::string(path.begin(), path.end()));
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
};

TEST_F(ModulePath, NamesThatFillTheFirstBufferAreReadAgain) {
    // The lengths surround 1024: a name of 1023 and its closing zero just fit into 1024 units,
    // 1024 and 1025 do not, and 5000 is far beyond one doubling.
    for (size_t length : {30u, 1023u, 1024u, 1025u, 5000u}) {
        const std::u16string path = pathOfLength(length);
        ASSERT_EQ(path.size(), length);
        setProgram(path);
        EXPECT_EQ(gr1::module_file_name(nullptr).str(), path) << length;
        // The folder keeps its last backslash, hence the + 1.
        EXPECT_EQ(gr1::module_folder(nullptr).str(), path.substr(0, path.rfind(u'\\') + 1)) << length;
    }
}

TEST_F(ModulePath, UnknownModuleGivesEmptyNameAndFolder) {
    HMODULE unknown = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x1234560));
    EXPECT_TRUE(gr1::module_file_name(unknown).empty());
    EXPECT_TRUE(gr1::module_folder(unknown).empty());
}

TEST(Locale, MeasurementSystem) {
    struct Case {
        const char* measure;
        bool metric;
    };
    // Only "1" means non-metric; "2", which is neither of the two defined values, counts as
    // metric.
    for (const Case& c : {Case{"0", true}, Case{"1", false}, Case{"2", true}}) {
        auto machine = MachineBuilder().set("locale", "measure", c.measure).build();
        EXPECT_EQ(gr1::locale_info(LOCALE_IMEASURE, nullptr).str(),
                  std::u16string(c.measure, c.measure + 1));
        EXPECT_EQ(gr1::is_metric_system(), c.metric) << c.measure;
    }
}

TEST(Locale, FailedQueryIsEmpty) {
    auto machine = MachineBuilder().build();
    EXPECT_TRUE(gr1::locale_info(0x7FFF, nullptr).empty());
    // A query that succeeds on the same machine shows that the empty answer above is due to the
    // unknown type, not to missing locale data.
    EXPECT_FALSE(gr1::locale_info(LOCALE_SNAME, nullptr).empty());
}

}  // namespace
