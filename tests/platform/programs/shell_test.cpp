// The shell: special folders, the small COM, the shell link object and its file format, and
// the taskbar's app-bar state.
#include <gtest/gtest.h>

#include "shellapi.h"
#include "shlobj.h"
#include "windows.h"
#include "wsi/shell_link.h"
#include "wsi/testkit_programs.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

// Exercises the simulated machine's shell both through the Win32 and COM calls a program would
// make and through the codec for shortcut files. The fixture tests build a machine, act on it
// through the API, and then check either what the API returns or what was left in the machine's
// own files. The two format tests need no machine: they assemble the expected bytes by hand with
// small helpers and compare them with what the encoder writes or the decoder reads. Wherever COM
// is used it must be initialized first and all objects released before it is uninitialized.
std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Writes the low byte of each code unit first and adds no terminator, so u"D" becomes 44 00.
// Callers append the zero bytes themselves where the format wants them.
std::string utf16le(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Every test gets its own machine, so a changed profile or a written shortcut in one test cannot
// affect another.
class Shell : public ::testing::Test {
protected:
    void SetUp() override { machine_ = MachineBuilder().build(); }
    void TearDown() override { machine_.reset(); }

    // Turns a folder number into a path in two steps, number to item list and item list to path.
    // The two failures give different marker strings instead of an assertion, so a comparison in
    // the caller shows which step failed.
    std::u16string special(int csidl) {
        PIDLIST_ABSOLUTE list = nullptr;
        if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) return u"<failed>";
        WCHAR path[264] = {};
        // The conversion has to come before the list is freed below. The list belongs to the
        // caller and is given back through the shell's allocator, which is itself reference
        // counted and released.
        const BOOL converted = SHGetPathFromIDListW(list, path);
        IMalloc* allocator = nullptr;
        if (SUCCEEDED(SHGetMalloc(&allocator))) {
            allocator->Free(list);
            allocator->Release();
        }
        return converted == TRUE ? std::u16string(path) : u"<no path>";
    }

    std::unique_ptr<TestMachine> machine_;
};

TEST_F(Shell, SpecialFoldersFollowTheProfile) {
    EXPECT_EQ(special(CSIDL_PROFILE), u"C:\\Users\\User");
    EXPECT_EQ(special(CSIDL_STARTUP), u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
    EXPECT_EQ(special(CSIDL_COMMON_PROGRAMS), u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(special(CSIDL_COMMON_STARTUP), u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
    EXPECT_EQ(special(0x7F), u"<failed>");
    machine_->setIni("user", "profile", "C:\\Users\\Ada");
    // rfind with position 0 can only match at the start, so this is a prefix test: the startup
    // folder must move with the profile on a machine that is already built.
    EXPECT_EQ(special(CSIDL_STARTUP).rfind(u"C:\\Users\\Ada\\", 0), 0u);
}

TEST_F(Shell, ComApartmentsAndTheShellLinkClass) {
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated initialization on the same thread answers S_FALSE but still counts. The refused
    // change of mode after it does not count, which is why the test ends with exactly two
    // CoUninitialize calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // Interface and class identifiers share one GUID type, so an interface identifier serves here
    // as a class that is not registered. The next check uses the right class with an interface it
    // does not offer, which must give a different error.
    EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IMalloc, &object), E_NOINTERFACE);
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object), S_OK);
    auto* link = static_cast<IShellLinkW*>(object);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    CLSID classId{};
    file->GetClassID(&classId);
    EXPECT_TRUE(classId == CLSID_ShellLink);
    file->Release();
    // A count of zero shows that the interface obtained by QueryInterface shared this object's
    // count and was given back. It holds only because file was released first.
    EXPECT_EQ(link->Release(), 0u);
    CoUninitialize();
    CoUninitialize();
}

// Creates the shortcut as the system does and reads its target back with a new object.
TEST_F(Shell, ShortcutRoundTrip) {
    const std::u16string folder = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\MALVO\\Utility";
    // Saving into a folder that does not exist is expected to fail further down, so this file is
    // written first to bring the folder into being.
    machine_->writeFile(folder + u"\\placeholder", "");
    const std::u16string target = u"C:\\Program Files\\MALVO\\Client\\LanguageSelector.exe";
    // The content is 11 bytes long including the newline; the size stored in the shortcut is
    // compared with that at the end.
    machine_->writeFile(target, "#!wsi-fake\n");
    const std::u16string linkFile = folder + u"\\Language Selector.lnk";

    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    link->SetPath(target.c_str());
    link->SetDescription(u"Language Selector");
    link->SetArguments(u"");
    link->SetShowCmd(1);
    link->SetWorkingDirectory(u"C:\\Program Files\\MALVO\\Client");
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    EXPECT_EQ(file->Save(linkFile.c_str(), TRUE), S_OK);
    EXPECT_EQ(file->Save(u"C:\\No\\Such\\Folder\\x.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    file->Release();
    link->Release();

    // The first object is gone, so whatever this one reports can only have come from the file.
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    // Both failing loads run before the good one on the same object, so they also show that a
    // failed load leaves it usable.
    EXPECT_EQ(file->Load(u"C:\\nowhere.lnk", 0), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    machine_->writeFile(u"C:\\broken.lnk", "not a shortcut");
    EXPECT_EQ(file->Load(u"C:\\broken.lnk", 0), E_FAIL);
    ASSERT_EQ(file->Load(linkFile.c_str(), 0), S_OK);
    WCHAR buffer[520] = {};
    EXPECT_EQ(link->GetPath(buffer, 519, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), target);
    // The length includes the terminator: 8 leaves room for the 7 characters of "C:\Prog". A path
    // cut short still counts as success.
    EXPECT_EQ(link->GetPath(buffer, 8, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Prog");
    link->GetDescription(buffer, 520);
    EXPECT_EQ(std::u16string(buffer), u"Language Selector");
    link->GetWorkingDirectory(buffer, 520);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Program Files\\MALVO\\Client");
    // The buffer still holds the working directory, so an empty result proves that the call wrote
    // a terminator.
    link->GetArguments(buffer, 520);
    EXPECT_EQ(std::u16string(buffer), u"");
    file->Release();
    link->Release();
    CoUninitialize();

    // Decoding the stored bytes directly reaches fields the test never set through the interface:
    // the archive attribute and the target's 11 bytes.
    const auto stored = decodeShellLink(machine_->readFile(linkFile));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fileAttributes, 0x20u);
    EXPECT_EQ(stored->fileSize, 11u);
}

// A target stored with a variable comes back expanded as the calling process has it (a 32-bit
// process on 64-bit Windows: the "(x86)" folder), or as stored when the raw path is asked for.
TEST_F(Shell, ATargetWithAVariableIsExpandedByTheCaller) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    const std::u16string stored = u"%ProgramFiles%\\MALVO\\Client\\Q7Client.exe";
    // Nothing is saved or loaded here. The object keeps the text as given, and each GetPath call
    // decides by its flag whether to expand it.
    link->SetPath(stored.c_str());
    WCHAR buffer[520] = {};
    EXPECT_EQ(link->GetPath(buffer, 519, nullptr, SLGP_RAWPATH), S_OK);
    EXPECT_EQ(std::u16string(buffer), stored);
    EXPECT_EQ(link->GetPath(buffer, 519, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Program Files (x86)\\MALVO\\Client\\Q7Client.exe");
    link->Release();
    CoUninitialize();
}

TEST(ShellLinkFormat, WritesHeaderLinkInfoAndUnicodeStrings) {
    ShellLinkData link;
    link.target = u"C:\\A\\b.exe";
    link.description = u"D";
    link.workingDirectory = u"C:\\A";
    // Comparing bytes catches a mistake that encoder and decoder share, which a round trip would
    // hide. The offsets add up as follows: header 0x24 plus 0x11 for the volume gives 0x35, plus
    // 11 for the path and its zero gives 0x40, plus 1 for the empty suffix gives 0x41, plus 22 for
    // the Unicode path gives 0x57, plus 2 gives the total of 0x59. The strings at the end carry a
    // count of characters, not bytes, and no terminator.
    const std::string expected =
        // Header: size, CLSID, flags (link info, name, working folder, Unicode), attributes,
        // three times, size, icon index, show command, hot key, reserved.
        bytesOf({0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46, 0x96, 0, 0, 0}) +
        std::string(4 + 24 + 4 + 4, '\0') + bytesOf({1, 0, 0, 0}) + std::string(2 + 10, '\0') +
        // Link information: size 0x59, header 0x24, flags, offsets of the volume, the base path,
        // (no network link), the suffix, the Unicode base path and the Unicode suffix.
        bytesOf({0x59, 0, 0, 0, 0x24, 0, 0, 0, 1, 0, 0, 0, 0x24, 0, 0, 0, 0x35, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0,
                 0x41, 0, 0, 0, 0x57, 0, 0, 0}) +
        // Volume: size 0x11, fixed drive, serial 0, label at 0x10, empty label.
        bytesOf({0x11, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0}) + std::string("C:\\A\\b.exe") +
        std::string(2, '\0') + utf16le(u"C:\\A\\b.exe") + std::string(4, '\0') +
        // Strings: description, working folder; then the terminal block.
        bytesOf({1, 0}) + utf16le(u"D") + bytesOf({4, 0}) + utf16le(u"C:\\A") + std::string(4, '\0');
    const std::string written = encodeShellLink(link);
    EXPECT_EQ(written, expected);
    const auto back = decodeShellLink(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->target, link.target);
    EXPECT_EQ(back->description, u"D");
    EXPECT_EQ(back->workingDirectory, u"C:\\A");
    EXPECT_TRUE(back->arguments.empty());
}

TEST(ShellLinkFormat, ReadsAnAnsiLinkInfoAfterAnIdList) {
    const std::string header = bytesOf({0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46,
                                        0x83, 0, 0, 0}) +  // ID list, link info, Unicode
                               std::string(4 + 24 + 4 + 4 + 4 + 2 + 10, '\0');
    // The item's size of 4 includes its own two bytes, and a zero size ends the list. That makes 6
    // bytes, the length put in front of the list below.
    const std::string idList = bytesOf({4, 0, 0xAA, 0xBB, 0, 0});  // skipped by its size
    // Header 0x1C: base "C:\Q7\" and suffix "Q7Client.exe".
    const std::string volume = bytesOf({0x11, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0});
    const std::string base = std::string("C:\\Q7\\") + '\0';
    const std::string suffix = std::string("Q7Client.exe") + '\0';
    // With a volume of 17 bytes the base starts at 28 + 17 = 45, the suffix at 45 + 7 = 52, and
    // the whole block is 52 + 13 = 65 bytes. Each value is written below as one byte followed by
    // three zeros, so it must stay under 256.
    const uint32_t baseAt = 0x1C + static_cast<uint32_t>(volume.size());
    const uint32_t suffixAt = baseAt + static_cast<uint32_t>(base.size());
    const uint32_t size = suffixAt + static_cast<uint32_t>(suffix.size());
    const std::string info = bytesOf({static_cast<int>(size), 0, 0, 0, 0x1C, 0, 0, 0, 1, 0, 0, 0, 0x1C, 0, 0, 0,
                                      static_cast<int>(baseAt), 0, 0, 0, 0, 0, 0, 0, static_cast<int>(suffixAt), 0, 0, 0}) +
                             volume + base + suffix;
    const auto link = decodeShellLink(header + bytesOf({static_cast<int>(idList.size()), 0}) + idList + info +
                                      std::string(4, '\0'));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->target, u"C:\\Q7\\Q7Client.exe");
    // 40 bytes is less than the header's 76, so decoding must yield nothing.
    EXPECT_FALSE(decodeShellLink(header.substr(0, 40)));
}

TEST_F(Shell, TaskbarStateIsARecord) {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), static_cast<UINT_PTR>(ABS_ALWAYSONTOP));
    data.lParam = ABS_AUTOHIDE;
    SHAppBarMessage(ABM_SETSTATE, &data);
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), static_cast<UINT_PTR>(ABS_AUTOHIDE));
    data.lParam = ABS_ALWAYSONTOP;
    SHAppBarMessage(ABM_SETSTATE, &data);
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), static_cast<UINT_PTR>(ABS_ALWAYSONTOP));
    // Reads the record from disk instead of asking the API again. Only the two set calls are
    // counted, not the three queries, and a missing entry would read as 0 and fail.
    const Ini taskbar = Ini::load(machine_->root() / "shell" / "taskbar.ini");
    EXPECT_EQ(taskbar.getInt("taskbar", "setStateCalls", 0), 2);
}

}  // namespace
