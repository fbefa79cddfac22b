// The test kit's whole-machine snapshot: what it records of files, folders, shortcuts,
// registry keys and values, services, products and firewall rules, and the difference of two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shlwapi.h"
#include "windows.h"
#include "wsi/shell_link.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_snapshot.h"

using wsi::testkit::compareSnapshots;
using wsi::testkit::MachineBuilder;
using wsi::testkit::snapshotMachine;

namespace {

// Each test starts from the same small machine, takes a snapshot, changes something, takes a
// second one and reads the difference of the two. The expected texts are exact, so a change to a
// file, value or name built here also changes the sizes, hashes and lines that the tests below
// spell out.
class Snapshot : public ::testing::Test {
protected:
    // The literals holding zero bytes are given with their length, since a plain C string would
    // end at the first zero. The twelve bytes of List are UTF-16 little-endian: "a", a terminator,
    // "bc", a terminator and the closing empty string. MALVO2 shares its first letters with MALVO
    // so that a test can tell a name's prefix from a folder above it.
    std::unique_ptr<wsi::testkit::TestMachine> machine =
        MachineBuilder()
            .file(u"C:\\Program Files\\MALVO\\Server\\a.dll", "abc")
            .file(u"C:\\Program Files\\MALVO\\Server\\same.txt", "1234")
            .file(u"C:\\Program Files\\MALVO2\\keep.txt", "keep")
            .file(u"C:\\Data\\fixed.bin", "a", true)
            .folder(u"C:\\Empty")
            .regDword("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes", 0x81)
            .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Path", u"C:\\Program Files\\MALVO")
            .regValue("HKCU", u"Software\\Tools", u"", 3, std::string("\x01\xff", 2))
            .regValue("HKCU", u"Software\\Tools", u"List", 7, std::string("a\0\0\0b\0c\0\0\0\0\0", 12))
            .build();
};

TEST_F(Snapshot, AnUnchangedMachineHasNoDifference) {
    const auto first = snapshotMachine(*machine);
    // Reading through the Windows functions changes nothing.
    HKEY key = nullptr;
    // The program asks for SOFTWARE\MALVO and is led to the key under WOW6432Node, the name under
    // which the snapshots record it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(u"C:\\Program Files\\MALVO\\Server\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    const auto second = snapshotMachine(*machine);
    const auto difference = compareSnapshots(first, second);
    EXPECT_TRUE(difference.empty()) << difference.text();
    EXPECT_EQ(difference.text(), "");
}

TEST_F(Snapshot, WhatItRecords) {
    const auto items = snapshotMachine(*machine).items;
    // An item's key is its kind, a space and its name; a registry value's name follows its key
    // after a "|", and "@" stands for the value without a name. Folders and registry keys have an
    // empty state.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"folder C:\\Program Files\\MALVO\\Server", ""},
        {"folder C:\\Empty", ""},
        {"file C:\\Program Files\\MALVO\\Server\\a.dll", "size 3, hash e71fa2190541574b"},
        {"file C:\\Data\\fixed.bin", "size 1, hash af63dc4c8601ec8c, read-only"},
        {"regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO", ""},
        {"regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|ProgramTypes", "REG_DWORD 0x00000081"},
        {"regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Path", "REG_SZ \"C:\\Program Files\\MALVO\""},
        {"regvalue HKCU\\Software\\Tools|@", "REG_BINARY, 2 bytes: 01 ff"},
        {"regvalue HKCU\\Software\\Tools|List", "REG_MULTI_SZ \"a\", \"bc\""},
    };
    // Only the listed items are looked up, so others in the snapshot, such as parent folders, do
    // not matter. The count is asserted first because at() throws for a missing key.
    for (const auto& [key, state] : expected) {
        ASSERT_EQ(items.count(key), 1u) << key;
        EXPECT_EQ(items.at(key).state, state) << key;
    }
}

TEST_F(Snapshot, EveryKindOfChangeOnItsOwnLine) {
    const auto before = snapshotMachine(*machine);
    // "abc" becomes "abd", still three bytes, so only the hash can show this change.
    machine->writeFile(u"C:\\Program Files\\MALVO\\Server\\a.dll", "abd");
    machine->writeFile(u"C:\\Program Files\\MALVO\\Server\\new.txt", "");
    ASSERT_TRUE(DeleteFileW(u"C:\\Program Files\\MALVO\\Server\\same.txt"));
    ASSERT_TRUE(RemoveDirectoryW(u"C:\\Empty"));
    wsi::ShellLinkData link;
    link.target = u"C:\\Program Files\\MALVO\\Client\\Q7Client.exe";
    link.arguments = u"/start";
    // The Startup folder and the two above it do not exist yet. Writing the file makes them, which
    // is why three added folders are expected below.
    machine->writeFile(u"C:\\Users\\User\\Startup\\Client.Lnk", wsi::encodeShellLink(link));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_WRITE, &key), ERROR_SUCCESS);
    const DWORD types = 0x80;
    // The value goes from 0x81 to 0x80 while its key stays, so the difference names the value and
    // has no line for the key.
    RegSetValueExW(key, u"ProgramTypes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types), sizeof types);
    RegDeleteValueW(key, u"Path");
    RegCloseKey(key);
    wsi::ServiceRecord service;
    service.name = u"MalvoServer";
    service.imagePath = u"C:\\Program Files\\MALVO\\Server\\Server.exe";
    wsi::testkit::declareService(service);
    wsi::ProductRecord product;
    product.productCode = u"{11111111-2222-3333-4444-555555555555}";
    product.upgradeCode = u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    product.name = u"Malvo Server";
    wsi::testkit::declareProduct(product);
    wsi::FirewallRule rule;
    rule.name = u"Malvo Server";
    rule.program = u"C:\\Program Files\\MALVO\\Server\\Server.exe";
    wsi::testkit::declareFirewallRule(rule);
    // The same rule is declared a second time on purpose. Both records have the same name and
    // program, so the second gets "|#2" in its key and is not lost behind the first.
    wsi::testkit::declareFirewallRule(rule);

    // The stores' own registry keys left out, so that their records speak for them.
    const auto difference = compareSnapshots(before, snapshotMachine(*machine))
                                .outside({u"HKLM\\SYSTEM\\CurrentControlSet\\Services", u"hklm\\software\\classes"});
    const std::string program = "C:\\Program Files\\MALVO\\Server\\Server.exe";
    // The lines follow the order of the items' keys, not of the kind of change: file, firewall,
    // folder, product, regvalue, service, and by name within each kind. Changed, added and removed
    // lines therefore stand mixed.
    const std::vector<std::string> expected = {
        "changed file C:\\Program Files\\MALVO\\Server\\a.dll: size 3, hash e71fa2190541574b -> size 3, hash "
        "e71fa71905415fca",
        "added file C:\\Program Files\\MALVO\\Server\\new.txt: size 0, hash cbf29ce484222325",
        "removed file C:\\Program Files\\MALVO\\Server\\same.txt: size 4, hash 1fabbdf10314a21d",
        "",  // the shortcut, checked below
        "added firewall Malvo Server|" + program + ": direction In, action Allow, enabled",
        "added firewall Malvo Server|" + program + "|#2: direction In, action Allow, enabled",
        "removed folder C:\\Empty",
        "added folder C:\\Users",
        "added folder C:\\Users\\User",
        "added folder C:\\Users\\User\\Startup",
        "added product {11111111-2222-3333-4444-555555555555}: name \"Malvo Server\", upgrade code "
        "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}",
        "removed regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Path: REG_SZ \"C:\\Program Files\\MALVO\"",
        "changed regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|ProgramTypes: REG_DWORD 0x00000081 -> REG_DWORD 0x00000080",
        "added service MalvoServer: display \"MalvoServer\", image \"" + program + "\", start 2, state 1",
    };
    const auto lines = difference.lines();
    // This must stop the test on a mismatch, because the loop and lines[3] below index both lists
    // by the same positions.
    ASSERT_EQ(lines.size(), expected.size()) << difference.text();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!expected[i].empty()) {
            EXPECT_EQ(lines[i], expected[i]);
        }
    const std::string shortcut = lines[3];
    // A search from the end limited to position 0 asks whether the line starts with this text. The
    // size is taken from encoding the same link again, and the hash is left open.
    EXPECT_EQ(shortcut.rfind("added file C:\\Users\\User\\Startup\\Client.Lnk: size " +
                                 std::to_string(wsi::encodeShellLink(link).size()) + ", hash ",
                             0),
              0u)
        << shortcut;
    EXPECT_NE(shortcut.find(", shortcut to \"C:\\Program Files\\MALVO\\Client\\Q7Client.exe\" \"/start\""),
              std::string::npos)
        << shortcut;
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    EXPECT_EQ(difference.text(), text);
}

TEST_F(Snapshot, TheNamesLeftOutAndWhatLiesBelowThem) {
    const auto before = snapshotMachine(*machine);
    machine->writeFile(u"C:\\Program Files\\MALVO\\Server\\a.dll", "changed");
    // This file lies in a sibling folder whose name merely begins with "MALVO"; leaving out the
    // install root must not take it along.
    machine->writeFile(u"C:\\Program Files\\MALVO2\\keep.txt", "changed");
    machine->writeFile(u"C:\\Program Files\\MALVO\\b.dll", "new");
    HKEY key = nullptr;
    // A "|" is allowed in a key's name, so this sibling of MALVO is recorded with the same text a
    // value named Other of MALVO would have. Only the item's kind tells them apart.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO|Other", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The key goes with its two values, giving three removed lines, while the sibling made above
    // stays.
    ASSERT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO"), ERROR_SUCCESS);
    const auto difference = compareSnapshots(before, snapshotMachine(*machine));
    // The field left holds the start of each line that must remain, up to the state, in whatever
    // order is easiest to read.
    const struct {
        const char* name;
        std::vector<std::u16string> names;
        std::vector<std::string> left;
    } cases[] = {
        {"nothing left out", {}, {}},
        {"the install root, in other letters",
         {u"c:\\program files\\malvo"},
         {"changed file C:\\Program Files\\MALVO2\\keep.txt", "added regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Other",
          "removed regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO", "removed regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Path",
          "removed regvalue HKLM\\SOFTWARE\\WOW6432Node\\MALVO|ProgramTypes"}},
        {"a folder with its separator, and a key",
         {u"C:\\Program Files\\", u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO"},
         // A key whose name only begins with the key's name and a "|" is no key below it.
         {"added regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Other"}},
        {"a key alone", {u"HKLM\\SOFTWARE\\WOW6432Node\\MALVO"},
         {"changed file C:\\Program Files\\MALVO\\Server\\a.dll", "added file C:\\Program Files\\MALVO\\b.dll",
          "changed file C:\\Program Files\\MALVO2\\keep.txt", "added regkey HKLM\\SOFTWARE\\WOW6432Node\\MALVO|Other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto left = difference.outside(c.names);
        // With no names given, nothing may be dropped or altered, so whole lines are compared,
        // states included.
        if (c.names.empty()) {
            EXPECT_EQ(left.lines(), difference.lines());
            continue;
        }
        std::vector<std::string> starts;
        // The cut is at a colon followed by a space, so the colon of "C:\" does not end the name.
        // A line without a state has no such place and is kept whole.
        for (const auto& line : left.lines()) starts.push_back(line.substr(0, line.find(": ")));
        std::sort(starts.begin(), starts.end());
        std::vector<std::string> wanted = c.left;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(starts, wanted) << left.text();
    }
}

TEST_F(Snapshot, ADamagedHiveIsOneLine) {
    const auto before = snapshotMachine(*machine);
    // The hive's file is overwritten directly on the host, past the registry functions, with text
    // that cannot be read as a hive.
    ASSERT_TRUE(wsi::writeFileAtomically(machine->root() / "registry" / "HKCU.reg", "not a hive\n"));
    const auto after = snapshotMachine(*machine);
    EXPECT_EQ(after.items.at("hive HKCU").state, "damaged");
    const std::string text = compareSnapshots(before, after).text();
    // A readable hive has no item of its own, so the damage shows as an added one, and the values
    // that can no longer be read show as removed.
    EXPECT_NE(text.find("added hive HKCU: damaged\n"), std::string::npos) << text;
    EXPECT_NE(text.find("removed regvalue HKCU\\Software\\Tools|@: REG_BINARY, 2 bytes: 01 ff\n"), std::string::npos)
        << text;
}

}  // namespace
