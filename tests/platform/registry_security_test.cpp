// Keys created with a security descriptor: the hive keeps their access list, and opening them
// takes the rights asked for from it, for the caller's token.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "aclapi.h"
#include "child_process.h"
#include "security_descriptor.h"
#include "sddl.h"
#include "windows.h"
#include "wsi/registry_store.h"
#include "wsi/testkit.h"

using wsi::testkit::MachineBuilder;

namespace {

constexpr const char16_t* kProtected = u"SOFTWARE\\MALVO\\Locked";

std::vector<BYTE> administratorsOnly() {
    return descriptor({{u"S-1-5-18", SET_ACCESS, KEY_ALL_ACCESS}, {u"S-1-5-32-544", SET_ACCESS, KEY_ALL_ACCESS}});
}

LSTATUS createWith(HKEY root, const char16_t* path, std::vector<BYTE>& sd, DWORD* disposition = nullptr) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, sd.data(), FALSE};
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &sa, &key, disposition);
    if (rc != ERROR_SUCCESS) return rc;
    const BYTE secret[] = {1, 2, 3};
    rc = RegSetValueExW(key, u"Secret", 0, REG_BINARY, secret, sizeof secret);
    RegCloseKey(key);
    return rc;
}

// Opens the key (with RegOpenKeyExW, or RegCreateKeyExW when create) and reads its value.
LSTATUS readSecret(HKEY root, const char16_t* path, REGSAM sam = KEY_READ, bool create = false) {
    HKEY key = nullptr;
    const LSTATUS rc =
        create ? RegCreateKeyExW(root, path, 0, nullptr, 0, sam | KEY_WOW64_64KEY, nullptr, &key, nullptr)
               : RegOpenKeyExW(root, path, 0, sam | KEY_WOW64_64KEY, &key);
    if (rc != ERROR_SUCCESS) return rc;
    BYTE data[8];
    DWORD size = sizeof data;
    const LSTATUS read = RegQueryValueExW(key, u"Secret", nullptr, nullptr, data, &size);
    RegCloseKey(key);
    return read;
}

class RegistrySecurity : public ::testing::Test {
protected:
    std::unique_ptr<wsi::testkit::TestMachine> machine =
        MachineBuilder().regDword("HKLM", u"SOFTWARE\\MALVO", u"Open", 1).build();

    void user(bool administrator, bool elevated) const {
        machine->setIni("user", "administrator", administrator ? "1" : "0");
        machine->setIni("user", "elevated", elevated ? "1" : "0");
    }
};

}  // namespace

// Who reads a key that only the system and the administrators may use.
TEST_F(RegistrySecurity, OnlyAnElevatedAdministratorReadsAnAdministratorsOnlyKey) {
    auto sd = administratorsOnly();
    DWORD disposition = 0;
    ASSERT_EQ(createWith(HKEY_LOCAL_MACHINE, kProtected, sd, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    struct Case {
        const char* who;
        bool administrator, elevated;
        REGSAM sam;
        bool create;
        LSTATUS expected;
    } cases[] = {
        {"elevated administrator", true, true, KEY_READ, false, ERROR_SUCCESS},
        {"elevated administrator, maximum allowed", true, true, MAXIMUM_ALLOWED, false, ERROR_SUCCESS},
        {"elevated administrator, create opens", true, true, KEY_READ, true, ERROR_SUCCESS},
        {"administrator not elevated", true, false, KEY_READ, false, ERROR_ACCESS_DENIED},
        {"administrator not elevated, query only", true, false, KEY_QUERY_VALUE, false, ERROR_ACCESS_DENIED},
        {"administrator not elevated, generic read", true, false, GENERIC_READ, false, ERROR_ACCESS_DENIED},
        {"administrator not elevated, maximum allowed", true, false, MAXIMUM_ALLOWED, false, ERROR_ACCESS_DENIED},
        {"administrator not elevated, create opens", true, false, KEY_READ, true, ERROR_ACCESS_DENIED},
        {"standard user", false, false, KEY_READ, false, ERROR_ACCESS_DENIED},
        {"standard user, create opens", false, false, KEY_READ, true, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        user(c.administrator, c.elevated);
        EXPECT_EQ(readSecret(HKEY_LOCAL_MACHINE, kProtected, c.sam, c.create), c.expected) << c.who;
        // A key without a list stays readable for everybody.
        EXPECT_EQ(readSecret(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO"), ERROR_FILE_NOT_FOUND) << c.who;
    }
}

// The list is the key's own: rights it does not grant are refused even where the hive's rules
// would allow them, a denial comes before a grant, and keys made below inherit it.
TEST_F(RegistrySecurity, TheListDecidesEachRight) {
    auto readOnly = descriptor({{u"S-1-5-32-545", SET_ACCESS, KEY_READ},
                                {u"S-1-1-0", DENY_ACCESS, KEY_SET_VALUE},
                                {u"S-1-5-11", SET_ACCESS, KEY_ALL_ACCESS}});
    SECURITY_ATTRIBUTES sa = {sizeof sa, readOnly.data(), FALSE};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly", 0, nullptr, 0, KEY_READ, &sa, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
    // Everything but setting values: the handle cannot set one.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly", 0, MAXIMUM_ALLOWED, &key), ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(key, u"Below\\Deeper", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly\\Below\\Deeper", 0, KEY_SET_VALUE, &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\ReadOnly\\Below\\Deeper", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // The descriptor of a key that exists already is not taken.
    auto locked = administratorsOnly();
    DWORD disposition = 0;
    ASSERT_EQ(createWith(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", locked, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    user(true, false);
    EXPECT_EQ(readSecret(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO"), ERROR_SUCCESS);
}

// The hive file carries the list in lines that a reader without it skips as comments; a
// damaged list makes the hive damaged rather than the key open.
TEST_F(RegistrySecurity, TheHiveKeepsTheList) {
    auto sd = administratorsOnly();
    ASSERT_EQ(createWith(HKEY_LOCAL_MACHINE, kProtected, sd), ERROR_SUCCESS);
    const auto file = machine->root() / "registry" / "HKLM.reg";
    const std::string text = wsi::readWholeFile(file);
    EXPECT_NE(text.find("\n[SOFTWARE\\MALVO\\Locked]\n"
                        ";dacl WSI dacl 1\n"
                        ";dacl protected\n"
                        ";dacl A 03 000F003F S-1-5-18\n"
                        ";dacl A 03 000F003F S-1-5-32-544\n"
                        "\"Secret\"=hex:01,02,03\n"),
              std::string::npos)
        << text;
    wsi::reg::Hive hive;
    std::string error;
    ASSERT_TRUE(wsi::reg::Hive::parse(text, hive, &error)) << error;
    const wsi::reg::Key* key = hive.find(kProtected);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->dacl.has_value());
    EXPECT_TRUE(key->dacl->isProtected);
    ASSERT_EQ(key->dacl->entries.size(), 2u);
    EXPECT_EQ(key->dacl->entries[1].mask, static_cast<DWORD>(KEY_ALL_ACCESS));
    EXPECT_EQ(wsi::sidToText(key->dacl->entries[1].sid.data()), u"S-1-5-32-544");
    EXPECT_FALSE(hive.find(u"SOFTWARE\\MALVO")->dacl.has_value());
    // Written back, the text is the same but for the generation line.
    const std::string again = hive.text();
    EXPECT_EQ(again, text.substr(0, text.find('\n') + 1) + text.substr(text.find('\n', text.find('\n') + 1) + 1));
    // Read in a later run, the list still holds.
    machine->setIni("user", "elevated", "0");
    EXPECT_EQ(readSecret(HKEY_LOCAL_MACHINE, kProtected), ERROR_ACCESS_DENIED);
    // (Without a generation line, as by hand, so that no process keeps its parsed copy.)
    std::string damaged = again;
    damaged.replace(damaged.find(";dacl A 03 000F003F S-1-5-18"), 28, ";dacl A 03 000F003F S-1-x-18");
    wsi::writeFileAtomically(file, damaged);
    machine->setIni("user", "elevated", "1");
    EXPECT_EQ(readSecret(HKEY_LOCAL_MACHINE, kProtected), ERROR_REGISTRY_CORRUPT);
}

// Another program of a standard user is refused the key too.
TEST_F(RegistrySecurity, AStandardUsersProgramCannotReadTheKey) {
    auto sd = administratorsOnly();
    ASSERT_EQ(createWith(HKEY_LOCAL_MACHINE, kProtected, sd), ERROR_SUCCESS);
    ChildProcess admin({WSI_TEST_HELPER, "regread", "SOFTWARE\\MALVO\\Locked"});
    EXPECT_EQ(admin.wait(), ERROR_SUCCESS);
    user(false, false);
    ChildProcess standard({WSI_TEST_HELPER, "regread", "SOFTWARE\\MALVO\\Locked"});
    EXPECT_EQ(standard.wait(), ERROR_ACCESS_DENIED);
    ChildProcess open({WSI_TEST_HELPER, "regread", "SOFTWARE\\MALVO"});
    EXPECT_EQ(open.wait(), ERROR_SUCCESS);
}

// The list read back and changed through the key's handle.
TEST_F(RegistrySecurity, TheListIsReadAndChangedThroughTheHandle) {
    auto sd = administratorsOnly();
    ASSERT_EQ(createWith(HKEY_LOCAL_MACHINE, kProtected, sd), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProtected, 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
    DWORD size = 0;
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> got(size);
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, got.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(got, sd);
    // Changing it takes the right to change the list.
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, got.data()), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    // A key without a list of its own shows the hive's rules: the users read the machine's keys.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
    size = 0;
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, nullptr, &size),
              ERROR_INSUFFICIENT_BUFFER);
    got.assign(size, 0);
    ASSERT_EQ(RegGetKeySecurity(key, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, got.data(), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    SECURITY_DESCRIPTOR_RELATIVE header;
    std::memcpy(&header, got.data(), sizeof header);
    auto* acl = reinterpret_cast<PACL>(got.data() + header.Dacl);
    ASSERT_EQ(acl->AceCount, 3);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, 2, &ace));
    EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask, static_cast<DWORD>(KEY_READ));
    EXPECT_EQ(wsi::sidToText(got.data() + header.Owner), u"S-1-5-32-544");

    // A user's key closed to a program without elevation, then opened again with a null list.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd.data()), ERROR_SUCCESS);
    user(true, false);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &other), ERROR_ACCESS_DENIED);
    SECURITY_DESCRIPTOR_RELATIVE open = {1, 0, SE_DACL_PRESENT | SE_SELF_RELATIVE, 0, 0, 0, 0};
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Mine", 0, KEY_READ, &other), ERROR_SUCCESS);
    RegCloseKey(other);
}
