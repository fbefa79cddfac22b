// The registry: values and their size rules, keys, views, rights, and the hive files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "shlwapi.h"
#include "windows.h"
#include "wsi/machine.h"
#include "wsi/registry_store.h"
#include "wsi/testkit.h"
#include "wsi/testkit_programs.h"

using wsi::testkit::MachineBuilder;

namespace {

// Creates the key when it is missing, writes one DWORD and returns the first code that is not
// ERROR_SUCCESS, so a test can expect a refusal from either step. The handle is closed even when
// the write fails. With view left at 0 the process's default view applies, which for a 32-bit
// program moves HKLM SOFTWARE paths under WOW6432Node.
LSTATUS setDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value, REGSAM view = 0) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | view, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc;
}

// Each test gets a fresh machine, since gtest constructs the fixture anew for it. The two MALVO
// keys in HKLM hold different values on purpose: Path, ProgramTypes and Odd exist only under
// WOW6432Node and Native only in the 64-bit branch, so the value a query finds tells which view it
// went through. Adding a value or subkey here shifts the counts, the enumerated names and the hive
// text expected below.
class Registry : public ::testing::Test {
protected:
    std::unique_ptr<wsi::testkit::TestMachine> machine =
        MachineBuilder()
            .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Path", u"C:\\Program Files\\MALVO")
            .regDword("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes", 0x81)
            .regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Odd", REG_BINARY, "\x01\x02\x03")
            .regKey("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO\\MALVO_Launcher\\UI")
            .regDword("HKLM", u"SOFTWARE\\MALVO", u"Native", 64)
            .regDword("HKCU", u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", 3)
            .build();
};

}  // namespace

// The size argument goes in as the buffer's capacity in bytes and comes back as the length of the
// stored data, so it has to be set again before a call that reuses it. Without a buffer the call
// only reports type and length.
TEST_F(Registry, QueriesFollowTheWindowsSizeRules) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 46u);  // 22 characters and the terminator
    WCHAR small[4];
    // Four WCHARs are 8 bytes, too few for the 46 stored. The answer is ERROR_MORE_DATA, and size
    // still comes back as 46, so a caller can allocate and ask again.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<LPBYTE>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 46u);
    WCHAR path[260];
    size = sizeof path;
    // The value was stored as Path and is asked for as path: value names match without regard to
    // case.
    EXPECT_EQ(RegQueryValueExW(key, u"path", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(path), u"C:\\Program Files\\MALVO");
    // A DWORD read into four bytes whatever the stored type.
    DWORD value = 0;
    size = sizeof value;
    // Odd holds three bytes, so the four-byte buffer is large enough and the call succeeds. The
    // caller learns only from type and size that it got 3 bytes of REG_BINARY and not a DWORD.
    EXPECT_EQ(RegQueryValueExW(key, u"Odd", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A data buffer without a size is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<LPBYTE>(path), nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    // The closed handle is refused as invalid, which differs from the ERROR_KEY_DELETED given for
    // an open handle whose key has gone.
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

// Each row writes through the API and then looks in the named hive at the full stored path. The
// view flags override the default, a path that already names WOW6432Node is not redirected a
// second time, and SYSTEM and HKEY_CURRENT_USER are not split by view.
TEST_F(Registry, ThirtyTwoBitProgramsSeeSoftwareThroughWow6432Node) {
    struct Case {
        HKEY root;
        const char16_t* path;
        REGSAM view;
        const char* hive;
        const char16_t* stored;
    } cases[] = {
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", 0, "HKLM", u"SOFTWARE\\WOW6432Node\\Test"},
        {HKEY_LOCAL_MACHINE, u"Software\\Test", KEY_WOW64_32KEY, "HKLM", u"SOFTWARE\\WOW6432Node\\Test"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", KEY_WOW64_64KEY, "HKLM", u"SOFTWARE\\Test"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\Direct", 0, "HKLM", u"SOFTWARE\\WOW6432Node\\Direct"},
        {HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Test", 0, "HKLM", u"SYSTEM\\CurrentControlSet\\Test"},
        {HKEY_CURRENT_USER, u"Software\\Test", 0, "HKCU", u"Software\\Test"},
    };
    for (const auto& c : cases) {
        // A failed write ends the test at once, while a value stored in the wrong place lets the
        // remaining rows run; both messages name the path.
        ASSERT_EQ(setDword(c.root, c.path, u"V", 1, c.view), ERROR_SUCCESS) << wsi::toUtf8(c.path);
        EXPECT_TRUE(machine->regValue(c.hive, c.stored, u"V").has_value()) << wsi::toUtf8(c.path);
    }
    HKEY key = nullptr;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Native was seeded only in the 64-bit branch, so reading 64 here shows that the flag also
    // governs opening a key, not just creating one.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Native", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 64u);
    RegCloseKey(key);
}

// The inner block ends the life of the first machine before the second is built. A 64-bit program
// gets the plain path unless it asks for KEY_WOW64_32KEY; on 32-bit Windows there is only one
// view, so the same flag changes nothing and T lands directly under SOFTWARE.
TEST(RegistryViews, SixtyFourBitProgramsAndThirtyTwoBitWindowsAreNotRedirected) {
    {
        auto machine = MachineBuilder().architecture(true, 64).build();
        ASSERT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\T", u"V", 1), ERROR_SUCCESS);
        EXPECT_TRUE(machine->regKeyExists("HKLM", u"SOFTWARE\\T"));
        ASSERT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\T32", u"V", 1, KEY_WOW64_32KEY), ERROR_SUCCESS);
        EXPECT_TRUE(machine->regKeyExists("HKLM", u"SOFTWARE\\WOW6432Node\\T32"));
    }
    auto machine = MachineBuilder().architecture(false, 32).build();
    ASSERT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\T", u"V", 1, KEY_WOW64_32KEY), ERROR_SUCCESS);
    EXPECT_TRUE(machine->regKeyExists("HKLM", u"SOFTWARE\\T"));
}

TEST_F(Registry, KeysAreCreatedDeletedAndEnumerated) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The fixture seeded this key under WOW6432Node, where the default view leads, so creating it
    // only opens it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO\\MALVO_Launcher\\UI", 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
    // Neither b nor c exists yet: one call makes the whole path, and the disposition speaks of the
    // last key in it. The key b made on the way shows up in the enumeration below.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO\\b\\c", 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    // The size counts characters here, not bytes, and returns as the name's length without the
    // terminator. It is declared inside the loop so that each call starts from the full 512.
    for (DWORD i = 0;; ++i) {
        WCHAR name[512];
        DWORD size = 512;
        const LSTATUS rc = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(name, size);
    }
    // Subkeys come in alphabetical order without regard to case, not in creation order: b was made
    // after MALVO_Launcher but is listed first. A plain comparison of character codes would put
    // the capital M before the small b.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"b", u"MALVO_Launcher"}));
    WCHAR tiny[2];
    DWORD tinySize = 2;
    // Index 1 is MALVO_Launcher, 14 characters and a terminator, which two characters cannot hold.
    EXPECT_EQ(RegEnumKeyExW(key, 1, tiny, &tinySize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // RegDeleteKeyW removes only a key without subkeys, so b is refused while c is there. Deleting
    // c succeeds once, and the repeat finds no such key.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\MALVO\\b"), ERROR_ACCESS_DENIED);  // has sub-keys
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\MALVO\\b\\c"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\WOW6432Node\\MALVO\\b\\c"), ERROR_FILE_NOT_FOUND);
    // The whole tree goes with SHDeleteKeyW, in the default (32-bit) view; the open handle
    // then refers to a deleted key.
    EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO"), ERROR_SUCCESS);
    // SHDeleteKeyW followed the default view, so only the WOW6432Node tree went. The 64-bit key of
    // the same name has to survive.
    EXPECT_FALSE(machine->regKeyExists("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO"));
    EXPECT_TRUE(machine->regKeyExists("HKLM", u"SOFTWARE\\MALVO"));
    DWORD size = 0;
    // The handle opened before the deletion reports that its key was deleted, while opening the
    // path afresh or deleting it again reports that no key is found.
    EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(key);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ValuesAreDeletedAndEnumeratedInCreationOrder) {
    HKEY key = nullptr;
    // Both rights are needed on this one handle: KEY_WRITE to delete a value, KEY_READ to
    // enumerate and to query the counts.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ | KEY_WRITE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"Odd"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"Odd"), ERROR_FILE_NOT_FOUND);
    std::vector<std::u16string> names;
    WCHAR name[64];
    DWORD nameSize = 64;
    // The call overwrites nameSize with the length of the name it returned, so the loop step puts
    // it back to 64. Otherwise the 4 left by Path would be too small for ProgramTypes.
    for (DWORD i = 0; RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i, nameSize = 64)
        names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Path", u"ProgramTypes"}));
    DWORD subKeys = 0;
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // Only direct children count: MALVO_Launcher is one, and UI below it is not included. The two
    // values are what remains after Odd was deleted.
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(values, 2u);
    RegCloseKey(key);
}

// The token is read from the machine's settings, so changing the ini takes effect in the running
// process. Opening for writing, creating and deleting a tree are each refused in HKLM, and the
// tree must still be there afterwards, while HKEY_CURRENT_USER stays writable.
TEST_F(Registry, ANonElevatedUserReadsButCannotWriteTheMachineHive) {
    machine->setIni("user", "elevated", "0");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ, &key), ERROR_SUCCESS);
    const DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", u"V", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(machine->regKeyExists("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO"));
    EXPECT_EQ(setDword(HKEY_CURRENT_USER, u"Software\\MALVO", u"V", 1), ERROR_SUCCESS);
    // A handle opened for reading cannot write even for an elevated user.
    machine->setIni("user", "elevated", "1");
    // The handle is opened anew after the elevation changed, so the refusal below comes from its
    // KEY_READ access alone and not from the user's rights.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

// Compares the whole file byte for byte, the generation number included, so adding or removing a
// write above the comparison means checking that number as well.
TEST_F(Registry, TheHiveFileIsReadableText) {
    ASSERT_EQ(setDword(HKEY_CURRENT_USER, u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", 7), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Text", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    // Holds quotes and a closing backslash, the two characters a quoted string must escape: in the
    // file they become \" and \\.
    const char16_t text[] = u"say \"hi\"\\";
    RegSetValueExW(key, u"Quote", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    // A null name addresses the key's default value, written as @ in the file. The 4 bytes are the
    // letter d and its terminator, two bytes each.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"d"), 4);
    // The literal's own terminator serves as the final null of the list: a, 0, b, 0, 0 are five
    // units, or 10 bytes. REG_MULTI_SZ is type 7, so the file shows hex(7) followed by those ten
    // bytes, low byte first.
    const char16_t multi[] = u"a\0b\0";
    RegSetValueExW(key, u"Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
    RegCloseKey(key);
    EXPECT_EQ(wsi::readWholeFile(machine->root() / "registry" / "HKCU.reg"),
              "WSI registry hive 1\n"
              "; generation 6\n"
              "\n[Software]\n"
              "\n[Software\\MALVO]\n"
              "\n[Software\\MALVO\\MALVO_Launcher]\n"
              "\n[Software\\MALVO\\MALVO_Launcher\\UI]\n"
              "\"LANGUAGE\"=dword:00000007\n"
              "\n[Software\\Text]\n"
              "\"Quote\"=\"say \\\"hi\\\"\\\\\"\n"
              "@=\"d\"\n"
              "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n");
    // Written by hand, read by the program.
    wsi::writeFileAtomically(machine->root() / "registry" / "HKCU.reg",
                             "WSI registry hive 1\n; by hand\n[Software\\Hand]\n\"N\"=dword:0000002a\n\"T\"=\"x\\\\y\"\n");
    DWORD value = 0;
    DWORD size = 4;
    // The process has already used this hive, yet it must see the replaced file and not an earlier
    // parsed copy. The hand-written text has no generation line and no line for the parent key
    // Software, and the key is found although its case differs.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\hand", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    RegCloseKey(key);
    EXPECT_EQ(machine->regValue("HKCU", u"Software\\Hand", u"T")->text(), u"x\\y");
}

// Names that a bare key line cannot carry are written so that the hive reads back whole.
TEST_F(Registry, KeyNamesWithLineBreaksAndQuotesRoundTrip) {
    // Each name would break a naive key line. The third, for example, contains a line break
    // followed by [x], which written bare would read back as a key of its own. Others begin or end
    // with the quotes and brackets that delimit such lines.
    const std::u16string paths[] = {
        u"Software\\a\nb", u"Software\\cr\r", u"Software\\\r\n[x]\n", u"\"top\"",
        u"\"top\"\\in]",  u"[Software]",     u"Software\\say \"hi\"\\x",
    };
    DWORD n = 0;
    // The keys get the values 1 to 7, one each, so two names that collapsed into the same key
    // would show up as a wrong number when read back.
    for (const auto& path : paths) ASSERT_EQ(setDword(HKEY_CURRENT_USER, path.c_str(), u"N", ++n), ERROR_SUCCESS) << wsi::toUtf8(path);
    // The hive stays usable, and every key reads back from the file with its value.
    ASSERT_EQ(setDword(HKEY_CURRENT_USER, u"Software\\After", u"N", 99), ERROR_SUCCESS);
    wsi::reg::Hive hive;
    std::string error;
    // Parses the file directly, so that a failure carries the parser's message, and looks each key
    // up by its original unescaped path.
    ASSERT_TRUE(wsi::reg::Hive::parse(wsi::readWholeFile(machine->root() / "registry" / "HKCU.reg"), hive, &error)) << error;
    n = 0;
    for (const auto& path : paths) {
        ++n;
        const wsi::reg::Key* key = hive.find(path);
        ASSERT_NE(key, nullptr) << wsi::toUtf8(path);
        EXPECT_EQ(machine->regValue("HKCU", path, u"N")->dword(), n) << wsi::toUtf8(path);
    }
    // The value seeded by the fixture must come through all these rewrites unchanged.
    EXPECT_EQ(machine->regValue("HKCU", u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE")->dword(), 3u);
}

// A damaged hive file is reported as such, never ends the program.
TEST_F(Registry, ADamagedHiveIsReportedCorrupt) {
    // Several entries aim at lenient number parsing. The first three dwords have exactly eight
    // characters, so a length check alone would pass them, and a sign or an 0x prefix is something
    // strtoul accepts. The fourth has too few digits. The type 100000000 is hexadecimal for 2 to
    // the 32nd, one more than a DWORD can hold. The last ones leave a bracket or quote open or
    // name an unknown kind of data.
    const char* damaged[] = {
        "\"V\"=dword:zzzzzzzz", "\"V\"=dword:-0000001", "\"V\"=dword:0x00002a", "\"V\"=dword:2a",
        "\"V\"=hex(zz):01",     "\"V\"=hex():01",       "\"V\"=hex(-1):01",     "\"V\"=hex(100000000):01",
        "\"V\"=hex(7):0g",      "[Software\\Open",      "\"V",                   "\"V\"=other",
    };
    for (const char* line : damaged) {
        wsi::writeFileAtomically(machine->root() / "registry" / "HKCU.reg",
                                 std::string("WSI registry hive 1\n[Software\\Bad]\n") + line + "\n");
        HKEY key = nullptr;
        // Reading and writing both report the damage. The write has to fail as well, since it
        // would otherwise rewrite the hive from whatever part could be parsed.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Bad", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT) << line;
        EXPECT_EQ(setDword(HKEY_CURRENT_USER, u"Software\\Bad", u"W", 1), ERROR_REGISTRY_CORRUPT) << line;
    }
    // The same hive with a sound line reads.
    wsi::writeFileAtomically(machine->root() / "registry" / "HKCU.reg",
                             "WSI registry hive 1\n[Software\\Bad]\n\"V\"=hex(b):01,02\n");
    // The number in the brackets is hexadecimal, so b is type 11. Two bytes are accepted for it:
    // the parser does not hold the data's length against the type.
    EXPECT_EQ(machine->regValue("HKCU", u"Software\\Bad", u"V")->type, 0xBu);
}

TEST_F(Registry, AnotherProcessSeesTheWrites) {
    ChildProcess writer({WSI_TEST_HELPER, "regset", "SOFTWARE\\Shared", "Count", "17"});
    ASSERT_EQ(writer.wait(), 0);
    HKEY key = nullptr;
    // The helper's key is looked for in the 64-bit view; the default view of this process would
    // search under WOW6432Node.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Count", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 17u);
    // This process's later write is seen by the next one too.
    ASSERT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared", u"Mine", 5, KEY_WOW64_64KEY), ERROR_SUCCESS);
    ChildProcess again({WSI_TEST_HELPER, "regset", "SOFTWARE\\Shared", "Count", "18"});
    ASSERT_EQ(again.wait(), 0);
    // The second helper run changed Count only. That Mine is still there shows that a writer
    // starts from the hive's current content, including what another process added since.
    EXPECT_EQ(machine->regValue("HKLM", u"SOFTWARE\\Shared", u"Mine")->dword(), 5u);
    EXPECT_EQ(machine->regValue("HKLM", u"SOFTWARE\\Shared", u"Count")->dword(), 18u);
    RegCloseKey(key);
}

// A key made and removed again and again leaves one note of its removal in its hive, not one a
// cycle, and a handle opened before all of them still finds its key gone.
TEST_F(Registry, AKeyRemovedAgainAndAgainLeavesOneNote) {
    // Counts lines that begin with the note's prefix in all files of the registry directory, so a
    // note in another hive would raise the number too.
    const auto notes = [this] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(machine->root() / "registry")) {
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) count += line.rfind("; removed ", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    // Closes its handle at once, so that old is the only handle this test keeps open across the
    // cycles.
    const auto make = [](const char16_t* path) {
        HKEY key = nullptr;
        const LSTATUS made = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (made == ERROR_SUCCESS) RegCloseKey(key);
        return made;
    };
    HKEY old = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Cycle\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &old, nullptr),
              ERROR_SUCCESS);
    // Sub has to go first, because RegDeleteKeyW refuses a key that has subkeys. Fifty rounds make
    // 100 deletions of two paths, for which a single note may remain. The last step of a round
    // makes Key again, so at the end the path exists and old must still not reach it.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(make(u"Software\\Cycle\\Key\\Sub"), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Cycle\\Key\\Sub"), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Cycle\\Key"), ERROR_SUCCESS);
        ASSERT_EQ(make(u"Software\\Cycle\\Key"), ERROR_SUCCESS);
    }
    EXPECT_EQ(notes(), 1u);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(old, u"V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(old);
}

// A key another process deleted is gone for the handles opened on it, also once a key of the
// same path is made again: Windows answers ERROR_KEY_DELETED to every use of such a handle but
// closing it, and the new key is left as it is.
TEST_F(Registry, AHandleToAKeyAnotherProcessDeletedStaysDeleted) {
    HKEY old = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Old", 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &old, nullptr),
              ERROR_SUCCESS);
    // The helper removes Shared with Old below it, and the next one makes the same path again with
    // Count 1. From here on the path names a live key, so a handle that merely looked up its path
    // would wrongly work.
    ChildProcess deleter({WSI_TEST_HELPER, "regdelete", "SOFTWARE\\Shared"});
    ASSERT_EQ(deleter.wait(), 0);
    ChildProcess maker({WSI_TEST_HELPER, "regset", "SOFTWARE\\Shared\\Old", "Count", "1"});
    ASSERT_EQ(maker.wait(), 0);

    const DWORD value = 9;
    DWORD size = sizeof value;
    DWORD read = 0;
    WCHAR name[64];
    DWORD nameSize = 64;
    HKEY sub = nullptr;
    // The calls run in order while the array is being initialised, and only then are the results
    // compared. One wrong answer therefore does not keep the others from being tried, and each
    // failure names its call.
    struct Row {
        const char* call;
        LSTATUS result;
    } rows[] = {
        {"RegCreateKeyExW", RegCreateKeyExW(old, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr)},
        {"RegOpenKeyExW", RegOpenKeyExW(old, u"", 0, KEY_READ, &sub)},
        {"RegSetValueExW", RegSetValueExW(old, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value)},
        {"RegQueryValueExW", RegQueryValueExW(old, u"Count", nullptr, nullptr, reinterpret_cast<LPBYTE>(&read), &size)},
        {"RegEnumValueW", RegEnumValueW(old, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr)},
        {"RegDeleteValueW", RegDeleteValueW(old, u"Count")},
        {"RegDeleteKeyW", RegDeleteKeyW(old, u"Sub")},
        {"RegFlushKey", RegFlushKey(old)},
    };
    for (const auto& row : rows) EXPECT_EQ(row.result, ERROR_KEY_DELETED) << row.call;
    EXPECT_EQ(RegCloseKey(old), ERROR_SUCCESS);

    // Looks for traces of the calls above in the new key: Count was not deleted, V was not set and
    // Sub was not created.
    EXPECT_EQ(machine->regValue("HKLM", u"SOFTWARE\\Shared\\Old", u"Count")->dword(), 1u);
    EXPECT_FALSE(machine->regValue("HKLM", u"SOFTWARE\\Shared\\Old", u"V"));
    HKEY fresh = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Old\\Sub", 0, KEY_READ | KEY_WOW64_64KEY, &fresh),
              ERROR_FILE_NOT_FOUND);
    // A handle opened on the new key uses it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Old", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &fresh),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(fresh, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(fresh);
}

namespace {
// How many lock requests wait for the lock file (its blocked requests in /proc/locks).
int waitersFor(const std::filesystem::path& lockFile) {
    // A lock request that is blocked appears in /proc/locks with an arrow, and the file's inode
    // ends the device field. Matching the colon before and the space after the number keeps inode
    // 12 from matching 512 or 123. A lock file that does not exist yet counts as having no
    // waiters.
    struct stat st {};
    if (::stat(lockFile.c_str(), &st) != 0) return 0;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    std::ifstream in("/proc/locks");
    int waiting = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(" -> ") != std::string::npos && line.find(inode) != std::string::npos) ++waiting;
    return waiting;
}
}  // namespace

// Two programs create the same key at once: the one that finds it made by the other opens it,
// and its handle names that key like the other's, so a deletion afterwards reaches both, also
// once a key of the same path is made again.
TEST_F(Registry, AKeyTwoProgramsCreateAtOnceIsOneKeyToBoth) {
    const auto lockFile = wsi::machine().store("registry") / "HKLM.lock";
    // Both read the hive before either writes: a reader's hold keeps their writes waiting.
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    HKEY keys[2] = {};
    DWORD dispositions[2] = {};
    // Starts from a value that is not ERROR_SUCCESS, so a result that was never stored cannot pass
    // for a success.
    LSTATUS results[2] = {~0L, ~0L};
    std::vector<std::thread> creators;
    for (int i = 0; i < 2; ++i)
        creators.emplace_back([&, i] {
            // The index is captured by value because the loop changes it, the arrays by reference
            // because they outlive the threads, which are joined below. Each thread writes only
            // its own elements.
            results[i] = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Both", 0, nullptr, 0,
                                         KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &keys[i], &dispositions[i]);
        });
    // The outcome is kept and asserted only after the lock is released and the threads are joined.
    // An assertion failing here would return with joinable threads, whose destructors end the
    // whole program.
    const bool bothWait = wsi::testkit::eventually([&] { return waitersFor(lockFile) == 2; }, std::chrono::seconds(60));
    ::flock(held, LOCK_UN);
    ::close(held);
    for (auto& creator : creators) creator.join();
    ASSERT_TRUE(bothWait);
    ASSERT_EQ(results[0], ERROR_SUCCESS);
    ASSERT_EQ(results[1], ERROR_SUCCESS);
    // Either thread may win, so the sum is compared: 1 for created and 2 for opened make 3,
    // whereas two creations would give 2 and two openings 4.
    EXPECT_EQ(dispositions[0] + dispositions[1], static_cast<DWORD>(REG_CREATED_NEW_KEY + REG_OPENED_EXISTING_KEY));

    ChildProcess deleter({WSI_TEST_HELPER, "regdelete", "SOFTWARE\\Shared\\Both"});
    ASSERT_EQ(deleter.wait(), 0);
    ChildProcess maker({WSI_TEST_HELPER, "regset", "SOFTWARE\\Shared\\Both", "Count", "1"});
    ASSERT_EQ(maker.wait(), 0);
    const DWORD value = 9;
    // Both handles must be refused, whichever thread made the key. The one that found it made must
    // have taken on the identity of the stored key, not that of the key it was about to create.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(dispositions[i] == REG_CREATED_NEW_KEY ? "the handle of the one that made it" : "the handle of the one that found it");
        EXPECT_EQ(RegSetValueExW(keys[i], u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_KEY_DELETED);
        RegCloseKey(keys[i]);
    }
    EXPECT_FALSE(machine->regValue("HKLM", u"SOFTWARE\\Shared\\Both", u"V"));
}

// A deletion through a handle is checked against the key as the deletion writes: when another
// program deleted the handle's key and made it again while the deleting program waited to write,
// the handle's key is gone (Windows: ERROR_KEY_DELETED) and the new key's subkey stays.
TEST_F(Registry, ADeletionThroughAHandleNeverReachesTheKeyMadeAgain) {
    ASSERT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Old\\Sub", u"Count", 1, KEY_WOW64_64KEY), ERROR_SUCCESS);
    // The helper opens its handle, reports it and then waits for a line, so the lock below can be
    // in place before it starts deleting.
    ChildProcess deleter({WSI_TEST_HELPER, "regdeletelater", "SOFTWARE\\Shared\\Old", "Sub"});
    ASSERT_EQ(deleter.readLine(), "opened");
    // The deleter reads the hive, then waits to write behind this reader's hold, and is stopped
    // there while the key is deleted and made again.
    const auto lockFile = wsi::machine().store("registry") / "HKLM.lock";
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    deleter.writeLine("go");
    const bool waits = wsi::testkit::eventually([&] { return waitersFor(lockFile) == 1; }, std::chrono::seconds(60));
    ::kill(deleter.pid(), SIGSTOP);
    // SIGSTOP takes effect with a delay, so the state is polled before the lock is released;
    // otherwise the deleter could still finish its write. In /proc's stat line the state follows
    // the command name, which stands in parentheses and may contain any character, hence the
    // search for the last one. In "12 (helper) T" the T is two places after it.
    const bool stopped = wsi::testkit::eventually([&] {
        std::ifstream in("/proc/" + std::to_string(deleter.pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'T';
    }, std::chrono::seconds(60));
    ::flock(held, LOCK_UN);
    ::close(held);
    // Expectations rather than assertions up to the SIGCONT: returning early would skip the signal
    // that lets the stopped helper go on.
    EXPECT_TRUE(waits);
    EXPECT_TRUE(stopped);
    ChildProcess other({WSI_TEST_HELPER, "regdelete", "SOFTWARE\\Shared\\Old"});
    EXPECT_EQ(other.wait(), 0);
    // Count is 2 this time, which tells the new subkey from the first one, whose Count was 1.
    EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Shared\\Old\\Sub", u"Count", 2, KEY_WOW64_64KEY), ERROR_SUCCESS);
    ::kill(deleter.pid(), SIGCONT);
    // The helper prints the code its deletion returned. Its exit code is 0 all the same, so the
    // refusal shows only in this line.
    EXPECT_EQ(deleter.readLine(), std::to_string(ERROR_KEY_DELETED));
    EXPECT_EQ(deleter.wait(), 0);
    const auto kept = machine->regValue("HKLM", u"SOFTWARE\\Shared\\Old\\Sub", u"Count");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->dword(), 2u);
}

// Each round waits until the helper says it is writing and kills it at a different moment, from
// 500 microseconds in round 0 to 13800 in round 19, to hit different stages of a write. The file
// must parse every time and still hold the key seeded by the fixture.
TEST_F(Registry, AWriterKilledHalfwayNeverLeavesATornHive) {
    for (int round = 0; round < 20; ++round) {
        ChildProcess writer({WSI_TEST_HELPER, "regloop", "SOFTWARE\\Busy"});
        ASSERT_EQ(writer.readLine(), "writing");
        std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 700));
        writer.kill9();
        // Waits for the killed process to be gone, so that the file is read when that writer can
        // no longer touch it.
        writer.wait();
        wsi::reg::Hive hive;
        std::string error;
        ASSERT_TRUE(wsi::reg::Hive::parse(wsi::readWholeFile(machine->root() / "registry" / "HKLM.reg"), hive, &error))
            << "round " << round << ": " << error;
        EXPECT_NE(hive.find(u"SOFTWARE\\WOW6432Node\\MALVO"), nullptr);
    }
    // The next writer works on and clears what the killed ones left.
    ASSERT_EQ(setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\After", u"V", 1), ERROR_SUCCESS);
    // A killed writer may leave its temporary file behind; after one successful write no such file
    // may remain in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(machine->root() / "registry"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST(RegistryTimeZones, AFreshMachineDescribesItsZone) {
    auto machine = MachineBuilder().timeZone("Europe/Berlin", "W. Europe Standard Time").build();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\W. Europe Standard Time",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The TZI value is a packed structure: three LONG biases of 4 bytes each, then the standard
    // and the daylight SYSTEMTIME of 16 bytes each, 44 in all.
    BYTE tzi[44];
    DWORD size = sizeof tzi;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"TZI", nullptr, &type, tzi, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 44u);
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    LONG bias = 0;
    std::memcpy(&bias, tzi, 4);
    // The bias is what must be added to local time to get UTC, in minutes, so a zone one hour
    // ahead of UTC has -60.
    EXPECT_EQ(bias, -60);
    // The dates start after the 12 bytes of biases, the daylight one 16 bytes later at 28.
    // Comparing them with GetTimeZoneInformation makes sure that the registry and the API describe
    // the same changeover rules.
    EXPECT_EQ(std::memcmp(tzi + 12, &zone.StandardDate, sizeof(SYSTEMTIME)), 0);
    EXPECT_EQ(std::memcmp(tzi + 28, &zone.DaylightDate, sizeof(SYSTEMTIME)), 0);
    WCHAR text[64];
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"Std", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"W. Europe Standard Time");
    RegCloseKey(key);
    // Besides the description of the zone, the machine names its current zone under SYSTEM, a
    // branch that is the same in both views.
    EXPECT_EQ(machine->regValue("HKLM", u"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation", u"TimeZoneKeyName")->text(),
              u"W. Europe Standard Time");
}
