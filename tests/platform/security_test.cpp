// Access-control lists of the machine's files and folders: SIDs in binary and text form,
// lists merged from explicit entries, protected and inherited entries, damaged records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aclapi.h"
#include "sddl.h"
#include "windows.h"
#include "security_descriptor.h"
#include "wsi/testkit.h"
#include "wsi/testkit_security.h"

using namespace wsi::testkit;

namespace {

const std::u16string kFolder = u"C:\\Program Files\\MALVO";

// Gives each test a fresh machine with one folder and one file in it. The machine lives as long as
// the fixture, so changes to lists do not carry over to the next test.
class Security : public ::testing::Test {
protected:
    void SetUp() override { machine_ = MachineBuilder().folder(kFolder).file(kFolder + u"\\a.txt", "a").build(); }
    std::unique_ptr<TestMachine> machine_;
};

// The converted text is allocated by the call and must go back through LocalFree, so it is copied
// first. A SID that can't be converted gives an empty text, which then fails the comparison in the
// caller.
std::u16string textOf(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return u"";
    std::u16string result(text);
    LocalFree(text);
    return result;
}

TEST(Sids, BinaryAndTextFormsAgree) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &admins));
    // Revision 1, two sub-authorities, the authority 5 in six bytes with the highest first, then
    // the sub-authorities with the lowest byte first: 0x20 is 32, and 0x20, 2 is 0x0220 = 544.
    // That makes 8 + 2 * 4 = 16 bytes.
    const BYTE expected[] = {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0};
    ASSERT_TRUE(IsValidSid(admins));
    ASSERT_EQ(GetLengthSid(admins), sizeof expected);
    EXPECT_EQ(std::memcmp(admins, expected, sizeof expected), 0);
    EXPECT_EQ(textOf(admins), u"S-1-5-32-544");
    BOOL member = FALSE;
    // Only the success of the call is checked; whether the user is an administrator is left open.
    EXPECT_TRUE(CheckTokenMembership(nullptr, admins, &member));

    PSID parsed = nullptr;
    // The leading letter may be lower case. The parsed SID is freed with LocalFree, the one from
    // AllocateAndInitializeSid with FreeSid.
    ASSERT_TRUE(ConvertStringSidToSidW(u"s-1-5-32-544", &parsed));
    EXPECT_TRUE(EqualSid(parsed, admins));
    LocalFree(parsed);
    FreeSid(admins);
    // In turn: too few parts, a revision other than 1, an empty last number, a wrong letter, a
    // number one above the 32-bit maximum of 4294967295, and a digit followed by a letter.
    for (const char16_t* bad : {u"S-1", u"S-2-5-18", u"S-1-5-", u"X-1-5-18", u"S-1-5-4294967296", u"S-1-5-1a"})
        EXPECT_FALSE(ConvertStringSidToSidW(bad, &parsed)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
    // The count of 1 fits the single sub-authority that follows, so the revision of 2 is what
    // makes this SID invalid.
    const BYTE broken[] = {2, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    EXPECT_FALSE(IsValidSid(const_cast<BYTE*>(broken)));
}

// Fills one explicit entry. The SID is only pointed to, so the caller must keep it until the list
// has been built. Unless told otherwise the entry isn't passed on to what lies below.
EXPLICIT_ACCESS_W entry(PSID sid, DWORD rights, ACCESS_MODE mode, DWORD inheritance = NO_INHERITANCE) {
    EXPLICIT_ACCESS_W e{};
    e.grfAccessPermissions = rights;
    e.grfAccessMode = mode;
    e.grfInheritance = inheritance;
    e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    e.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
    e.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    return e;
}

TEST_F(Security, EntriesMergeInWindowsOrderAndTheListIsSetProtectedOrNot) {
    // Flags 0x03 are object and container inheritance; 0x13 adds 0x10, which marks the entry as
    // inherited. The first value leaves the list unprotected, which matters when it is set again
    // further down.
    setAcl(kFolder, {false,
                     {{true, 0x03, GENERIC_READ, u"S-1-5-21-1-2-3-1001"},
                      {true, 0x03, GENERIC_WRITE, u"S-1-1-0"},
                      {true, 0x13, FILE_ALL_ACCESS, u"S-1-5-18"}}});
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // The list returned points into the descriptor, so sd must not be freed while current is in
    // use; it still serves as the base of the merge below.
    ASSERT_EQ(GetNamedSecurityInfoW(kFolder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &current, nullptr, &sd),
              0u);
    ASSERT_EQ(current->AceCount, 3u);
    EXPECT_EQ(static_cast<SECURITY_DESCRIPTOR_RELATIVE*>(sd)->Control & SE_DACL_PRESENT, SE_DACL_PRESENT);

    PSID everyone = nullptr, user = nullptr, users = nullptr;
    ConvertStringSidToSidW(u"S-1-1-0", &everyone);
    ConvertStringSidToSidW(u"S-1-5-21-1-2-3-1001", &user);
    ConvertStringSidToSidW(u"S-1-5-32-545", &users);
    // Applied to the three entries read above: Users gain an allowing and a denying entry,
    // Everyone's entry goes and adds nothing, and the single user's rights are widened. The
    // inherited system entry isn't named here and stays. That leaves 3 - 1 + 2 = 4 entries.
    EXPLICIT_ACCESS_W entries[] = {
        entry(users, GENERIC_READ, SET_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT),
        entry(everyone, 0, SET_ACCESS),              // no rights: Everyone's entries go
        entry(user, GENERIC_EXECUTE, GRANT_ACCESS),  // added to what it has
        entry(users, DELETE, DENY_ACCESS),
    };
    PACL merged = nullptr;
    ASSERT_EQ(SetEntriesInAclW(4, entries, current, &merged), 0u);
    ASSERT_TRUE(IsValidAcl(merged));
    std::vector<std::pair<BYTE, std::u16string>> seen;
    for (DWORD i = 0; i < merged->AceCount; ++i) {
        LPVOID ace = nullptr;
        ASSERT_TRUE(GetAce(merged, i, &ace));
        // Denying entries have the same layout as allowing ones, so one cast serves both; SidStart
        // is the first part of the SID, whose address stands for the whole.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        seen.emplace_back(allowed->Header.AceType, textOf(&allowed->SidStart));
    }
    // Denying entries come first, then the new allowing one, then those that were there before, in
    // their old order.
    EXPECT_EQ(seen, (std::vector<std::pair<BYTE, std::u16string>>{{ACCESS_DENIED_ACE_TYPE, u"S-1-5-32-545"},
                                                                  {ACCESS_ALLOWED_ACE_TYPE, u"S-1-5-32-545"},
                                                                  {ACCESS_ALLOWED_ACE_TYPE, u"S-1-5-21-1-2-3-1001"},
                                                                  {ACCESS_ALLOWED_ACE_TYPE, u"S-1-5-18"}}));
    LPVOID granted = nullptr;
    GetAce(merged, 2, &granted);
    // Entry 2 is the single user's: the read right it had and the execute right granted are joined
    // in one entry, still as generic bits and not yet as file rights.
    EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE*>(granted)->Mask, static_cast<DWORD>(GENERIC_READ | GENERIC_EXECUTE));

    // Not protected: the inherited entry of the folder stays; the one in the list is not taken.
    std::u16string name = kFolder;
    // The name is passed from a copy because the parameter is a pointer to writable text.
    ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                                    nullptr),
              0u);
    AclState state = acl(kFolder);
    EXPECT_FALSE(state.isProtected);
    // Of the four merged entries the one flagged as inherited is left out, which gives three, and
    // the folder's own inherited entry comes after them as the fourth.
    ASSERT_EQ(state.entries.size(), 4u);
    EXPECT_EQ(state.entries.back(), (AclEntry{true, 0x13, FILE_ALL_ACCESS, u"S-1-5-18"}));
    ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    merged, nullptr),
              0u);
    state = acl(kFolder);
    EXPECT_TRUE(state.isProtected);
    // A protected list takes nothing from above, and the inherited entry in the merged list is
    // again left out: 4 - 1 = 3.
    EXPECT_EQ(state.entries.size(), 3u);

    LocalFree(merged);
    LocalFree(sd);
    for (PSID sid : {everyone, user, users}) LocalFree(sid);
}

TEST_F(Security, MissingPathsBadArgumentsAndDamagedRecords) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // The folder in the name is missing too, so the error speaks of the path and not of the file.
    EXPECT_EQ(GetNamedSecurityInfoW(u"C:\\Missing\\a.txt", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &sd),
              static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // The folder exists, but a file path doesn't go with the object type of a registry key.
    EXPECT_EQ(GetNamedSecurityInfoW(kFolder.c_str(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &sd),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A file that never got a list has the set-up default, without Everyone.
    const AclState fresh = acl(kFolder + u"\\a.txt");
    EXPECT_EQ(fresh.entries.size(), 4u);
    // Exactly the inherited flag and no other: a file has nothing below it, so no inheritance
    // flags are kept on it.
    for (const auto& e : fresh.entries) EXPECT_EQ(e.flags, INHERITED_ACE);

    EXPLICIT_ACCESS_W byName{};
    // A trustee given by name isn't looked up, not even a well-known one like Everyone; the merge
    // reports that no SID was found for it.
    byName.grfAccessMode = SET_ACCESS;
    byName.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    byName.Trustee.ptstrName = const_cast<LPWSTR>(u"Everyone");
    PACL merged = nullptr;
    EXPECT_EQ(SetEntriesInAclW(1, &byName, nullptr, &merged), static_cast<DWORD>(ERROR_NONE_MAPPED));

    const std::string host = machine_->hostPath(kFolder + u"\\a.txt");
    const std::string damaged = "WSI dacl 1\nA 00 zz S-1-1-0\n";
    // The record is written straight to the attribute on the host, past the API, so that it can
    // hold something the API would not write: "zz" is no hexadecimal number. The file system of
    // the tests must support user attributes.
    ASSERT_EQ(::setxattr(host.c_str(), "user.wsi.dacl", damaged.data(), damaged.size(), 0), 0);
    // A damaged record is reported as an error; it isn't taken for a file without a list, which
    // would read as the default seen above.
    EXPECT_EQ(GetNamedSecurityInfoW((kFolder + u"\\a.txt").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &sd),
              static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
}

}  // namespace

// A new file takes the list it is created with; one that keeps everybody but the owner side out
// is its owner's alone on the host as well. An existing file keeps what it has.
TEST_F(Security, ANewFileTakesItsListAndAnOwnerOnlyListMakesItPrivate) {
    struct Case {
        const char16_t* name;
        bool withUsers;
        bool isProtected;
        mode_t mode;
    };
    // The owner's entry alone gives 0600 only when the list is protected. With read access for
    // Users it becomes 0644, and so it does without protection, since the entries inherited from
    // the folder then let others in as well.
    const Case cases[] = {
        {u"\\owner.txt", false, true, 0600},
        {u"\\users.txt", true, true, 0644},
        {u"\\inherits.txt", false, false, 0644},
    };
    // Fixes the mask so that the expected modes don't depend on the environment: 0666 without 022
    // is 0644. It belongs to the whole process, not to this test.
    const mode_t before = ::umask(022);
    for (const Case& c : cases) {
        // The variable hides the function of the same name even within its own initializer, so the
        // function has to be called with the leading colons.
        std::vector<BYTE> descriptor =
            c.withUsers ? ::descriptor({{u"S-1-3-4", SET_ACCESS, FILE_ALL_ACCESS}, {u"S-1-5-32-545", SET_ACCESS, GENERIC_READ}},
                                       c.isProtected)
                        : ::descriptor({{u"S-1-3-4", SET_ACCESS, FILE_ALL_ACCESS}}, c.isProtected);
        // Only the address of the descriptor is stored, so the vector must live until CreateFileW
        // has returned.
        SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
        const std::u16string path = kFolder + c.name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        struct stat info {};
        ASSERT_EQ(::stat(machine_->hostPath(path).c_str(), &info), 0);
        // st_mode also holds the file type; the mask leaves the permission bits.
        EXPECT_EQ(info.st_mode & 0777, c.mode) << std::string(path.begin(), path.end());
        const AclState state = acl(path);
        EXPECT_EQ(state.isProtected, c.isProtected);
        ASSERT_FALSE(state.entries.empty());
        // The entry given comes before inherited ones, so it is first in the unprotected case too.
        EXPECT_EQ(state.entries[0].sid, u"S-1-3-4");
    }
    // An existing file is opened as it is.
    std::vector<BYTE> empty(sizeof(SECURITY_DESCRIPTOR_RELATIVE), 0);
    // A zeroed header has revision 0 and is no valid descriptor; CreateDirectoryW refuses the same
    // bytes in the next test. That the open succeeds shows the descriptor isn't used for a file
    // that exists.
    SECURITY_ATTRIBUTES ignored = {sizeof(SECURITY_ATTRIBUTES), empty.data(), FALSE};
    HANDLE file = CreateFileW((kFolder + u"\\a.txt").c_str(), GENERIC_READ, 0, &ignored, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ::umask(before);
}

// A folder takes the list it is given. Made in a drive's root it also inherits the root's
// entries, as on Windows: there every signed-in user may change what is in a new folder,
// unless the folder's own list is protected. Deeper down it keeps the stand-in's inherited list.
TEST_F(Security, ANewFolderTakesItsListAndInheritsTheDriveRootsThere) {
    // Protected, as the helper does by default; the list for Users below is not, so it takes in
    // the root's entries.
    std::vector<BYTE> adminsOnly =
        ::descriptor({{u"S-1-5-18", SET_ACCESS, GENERIC_ALL}, {u"S-1-5-32-544", SET_ACCESS, GENERIC_ALL}});
    std::vector<BYTE> users = ::descriptor({{u"S-1-5-32-545", SET_ACCESS, GENERIC_READ}}, false);
    SECURITY_ATTRIBUTES protectedList = {sizeof(SECURITY_ATTRIBUTES), adminsOnly.data(), FALSE};
    SECURITY_ATTRIBUTES inheritingList = {sizeof(SECURITY_ATTRIBUTES), users.data(), FALSE};
    // Turns a list into short texts that keep the order and tell inherited entries from given
    // ones, so one comparison checks both.
    const auto sids = [](const AclState& state) {
        std::vector<std::u16string> out;
        for (const AclEntry& entry : state.entries)
            out.push_back(entry.sid + ((entry.flags & INHERITED_ACE) != 0 ? u" inherited" : u""));
        return out;
    };
    const std::vector<std::u16string> root = {u"S-1-5-32-544 inherited", u"S-1-5-18 inherited",
                                              u"S-1-5-32-545 inherited", u"S-1-5-11 inherited"};
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Plain", nullptr));
    EXPECT_EQ(sids(acl(u"C:\\Plain")), root);
    // Entry 3 is S-1-5-11, the signed-in users. It must hold the full set of write and delete
    // rights, hence the comparison with the whole mask and not just with zero.
    const AclEntry authenticated = acl(u"C:\\Plain").entries[3];
    EXPECT_EQ(authenticated.mask & (FILE_GENERIC_WRITE | DELETE), FILE_GENERIC_WRITE | DELETE);
    EXPECT_EQ(authenticated.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);

    ASSERT_TRUE(CreateDirectoryW(u"C:\\Guarded", &protectedList));
    EXPECT_TRUE(acl(u"C:\\Guarded").isProtected);
    EXPECT_EQ(sids(acl(u"C:\\Guarded")), (std::vector<std::u16string>{u"S-1-5-18", u"S-1-5-32-544"}));
    struct stat info {};
    ASSERT_EQ(::stat(machine_->hostPath(u"C:\\Guarded").c_str(), &info), 0);
    // With only the system and the administrators in a protected list, the host folder is closed
    // to group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(CreateDirectoryW(u"C:\\Shared", &inheritingList));
    std::vector<std::u16string> shared = {u"S-1-5-32-545"};
    // The given entry leads and the root's four follow in their own order, five in all.
    shared.insert(shared.end(), root.begin(), root.end());
    EXPECT_EQ(sids(acl(u"C:\\Shared")), shared);

    // Below the root: the list given, or none of its own.
    ASSERT_TRUE(CreateDirectoryW((kFolder + u"\\Guarded").c_str(), &protectedList));
    EXPECT_EQ(sids(acl(kFolder + u"\\Guarded")), (std::vector<std::u16string>{u"S-1-5-18", u"S-1-5-32-544"}));
    ASSERT_TRUE(CreateDirectoryW((kFolder + u"\\Plain").c_str(), nullptr));
    // Asked with no buffer, the call returns the size of the attribute; -1 means there is none.
    // The folder was made without a list, and below the root none is stored for it.
    EXPECT_EQ(::getxattr(machine_->hostPath(kFolder + u"\\Plain").c_str(), "user.wsi.dacl", nullptr, 0), -1);
    std::vector<BYTE> broken(sizeof(SECURITY_DESCRIPTOR_RELATIVE), 0);
    // Revision 0 again, but here the folder is new, so the descriptor is read and the call fails.
    SECURITY_ATTRIBUTES malformed = {sizeof(SECURITY_ATTRIBUTES), broken.data(), FALSE};
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Malformed", &malformed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

namespace {

// "<sid>[ <flags hex>]" of each entry, the inheritance flags (inherited, object, container,
// no-propagate, inherit-only) only.
std::vector<std::string> entriesOf(const std::u16string& path) {
    // SIDs in text form are plain ASCII, so taking them over character by character loses nothing.
    // An inherited entry with object and container inheritance reads "S-1-5-18 13".
    std::vector<std::string> out;
    for (const AclEntry& e : acl(path).entries) {
        std::string line(e.sid.begin(), e.sid.end());
        char flags[8];
        std::snprintf(flags, sizeof flags, " %02X", e.flags & 0x1F);
        out.push_back(line + flags);
    }
    return out;
}

// One folder's list and what a folder, a file, and a folder and a file one level deeper made in
// it through the API, and a file laid out on the host there, read as.
struct InheritanceRow {
    const char* what;
    std::function<void()> makeFolder;  // makes C:\Top
    // Expected lines in the form entriesOf gives, in the order of the list.
    std::vector<std::string> folder, file, deeperFolder, deeperFile;
};

}  // namespace

// A new folder or file takes the inheritable entries of the folder that holds it, as Windows
// passes them on, starting from Windows' list of a drive's root; a file laid out without a
// list reads as what it would inherit there.
TEST_F(Security, NewItemsTakeTheInheritableEntriesOfTheirFolder) {
    // The folder first inherits from the drive's root; setAcl then puts the row's list in its
    // place, so just those entries count for what is made below.
    const auto setTop = [](const AclState& state) {
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Top", nullptr));
        setAcl(u"C:\\Top", state);
    };
    // 13 is 10 for inherited plus 02 for containers and 01 for objects. A file keeps only the 10,
    // as it passes nothing on.
    const std::vector<std::string> fromRoot = {"S-1-5-32-544 13", "S-1-5-18 13", "S-1-5-32-545 13", "S-1-5-11 13"};
    const std::vector<std::string> fromRootFile = {"S-1-5-32-544 10", "S-1-5-18 10", "S-1-5-32-545 10", "S-1-5-11 10"};
    // An object-only entry (01) reaches a folder as 19: inherited 10, inherit-only 08 and object
    // 01, so it doesn't apply to the folder but goes on to files. A container-only entry (02)
    // becomes 12 on folders and is missing on files. With no-propagate (07) the first level gets a
    // bare 10, so nothing is left for the second; the 03 entry beside it goes on as usual.
    const InheritanceRow rows[] = {
        {"a folder made in the drive's root", [] { ASSERT_TRUE(CreateDirectoryW(u"C:\\Top", nullptr)); }, fromRoot,
         fromRootFile, fromRoot, fromRootFile},
        {"object and container entries", [&] { setTop({true, {{true, 0x03, FILE_ALL_ACCESS, u"S-1-5-11"}}}); },
         {"S-1-5-11 13"}, {"S-1-5-11 10"}, {"S-1-5-11 13"}, {"S-1-5-11 10"}},
        {"an object entry passes through folders as inherit-only",
         [&] { setTop({true, {{true, 0x01, FILE_ALL_ACCESS, u"S-1-5-11"}, {true, 0x02, FILE_ALL_ACCESS, u"S-1-5-18"}}}); },
         {"S-1-5-11 19", "S-1-5-18 12"}, {"S-1-5-11 10"}, {"S-1-5-11 19", "S-1-5-18 12"}, {"S-1-5-11 10"}},
        {"a no-propagate entry reaches one level",
         [&] { setTop({true, {{true, 0x07, FILE_ALL_ACCESS, u"S-1-5-11"}, {true, 0x03, FILE_ALL_ACCESS, u"S-1-5-18"}}}); },
         {"S-1-5-11 10", "S-1-5-18 13"}, {"S-1-5-11 10", "S-1-5-18 10"}, {"S-1-5-18 13"}, {"S-1-5-18 10"}},
        // Nothing to inherit: the creator's default, the system and the administrators.
        {"nothing inheritable", [&] { setTop({true, {{true, 0, FILE_ALL_ACCESS, u"S-1-5-11"}}}); },
         {"S-1-5-18 00", "S-1-5-32-544 00"}, {"S-1-5-18 00", "S-1-5-32-544 00"}, {"S-1-5-18 00", "S-1-5-32-544 00"},
         {"S-1-5-18 00", "S-1-5-32-544 00"}},
    };
    for (const InheritanceRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share the same names, and both CreateDirectoryW and CREATE_NEW fail on
        // something that exists, so the tree of the row before has to go first.
        std::filesystem::remove_all(machine_->hostPath(u"C:\\Top"));
        row.makeFolder();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\Folder", nullptr));
        HANDLE file = CreateFileW(u"C:\\Top\\File.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\Folder\\Deeper", nullptr));
        file = CreateFileW(u"C:\\Top\\Folder\\File.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        // Written on the host without a list, two folders below Top. It is expected to read like
        // the deeper file made through the API, so what it inherits must be worked out through
        // Laid and Out and not taken from Top directly.
        machine_->writeFile(u"C:\\Top\\Laid\\Out\\File.txt", "host");
        EXPECT_EQ(entriesOf(u"C:\\Top\\Folder"), row.folder);
        EXPECT_EQ(entriesOf(u"C:\\Top\\File.txt"), row.file);
        EXPECT_EQ(entriesOf(u"C:\\Top\\Folder\\Deeper"), row.deeperFolder);
        EXPECT_EQ(entriesOf(u"C:\\Top\\Folder\\File.txt"), row.deeperFile);
        EXPECT_EQ(entriesOf(u"C:\\Top\\Laid\\Out\\File.txt"), row.deeperFile);
    }
    // Folders the machine was laid out with stand for Windows' own: only the system and the
    // administrators change them, and what is made in them inherits that.
    machine_->writeFile(u"C:\\Windows\\System32\\laid.dll", "dll");
    // Made through the API in a folder that was laid out, so both ways for an item to come into
    // being are compared against the same rights.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\System32\\Made", nullptr));
    for (const char16_t* path : {u"C:\\Windows\\System32\\laid.dll", u"C:\\Windows\\System32\\Made"})
        for (const AclEntry& e : acl(path).entries)
            EXPECT_EQ(e.mask & (FILE_WRITE_DATA | DELETE), e.sid == u"S-1-5-18" || e.sid == u"S-1-5-32-544"
                                                               ? static_cast<DWORD>(FILE_WRITE_DATA | DELETE)
                                                               : 0u);
    // The root itself: users may make folders there, and may change what is made in it.
    const AclState root = acl(u"C:\\");
    EXPECT_TRUE(root.isProtected);
    ASSERT_EQ(root.entries.size(), 5u);
    // Inherit-only: signed-in users get these rights on what is made in the root, but not on the
    // root itself.
    EXPECT_EQ(root.entries[3].flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE);
    // On a folder this bit is the right to add subfolders. The entry is the fifth here, while a
    // folder made in the root inherits four, so it isn't passed on.
    EXPECT_EQ(root.entries[4].mask, static_cast<DWORD>(FILE_APPEND_DATA));
}

// Setting a folder's list by name renews what everything below it inherits; a protected list
// below keeps its own.
TEST_F(Security, AListSetByNameReachesWhatIsBelow) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Media", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Media\\Packages", nullptr));
    HANDLE file = CreateFileW(u"C:\\Media\\Packages\\setup.exe", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    std::vector<BYTE> adminsOnly =
        ::descriptor({{u"S-1-5-18", SET_ACCESS, GENERIC_ALL}, {u"S-1-5-32-544", SET_ACCESS, GENERIC_ALL}});
    // Made with its own protected list before Media's list changes; it serves as the source of the
    // new list and as the folder that must stay as it is.
    SECURITY_ATTRIBUTES guarded = {sizeof(SECURITY_ATTRIBUTES), adminsOnly.data(), FALSE};
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Media\\Guarded", &guarded));
    // The state before the change: the last entry came down from the drive's root through Media
    // and Packages. Without this check the later comparison wouldn't show that anything was
    // renewed.
    EXPECT_EQ(entriesOf(u"C:\\Media\\Packages\\setup.exe").back(), "S-1-5-11 10");
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // The list points into sd, so sd is freed only after the list has been set on Media.
    ASSERT_EQ(GetNamedSecurityInfoW(u"C:\\Media\\Guarded", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &list, nullptr, &sd),
              0u);
    std::u16string media = u"C:\\Media";
    // The protected flag cuts Media off from the drive's root. Without it the root's entries would
    // stay and be passed on beside the two new ones.
    ASSERT_EQ(SetNamedSecurityInfoW(media.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    list, nullptr),
              0u);
    LocalFree(sd);
    const std::vector<std::string> adminsFile = {"S-1-5-18 10", "S-1-5-32-544 10"};
    // The file lies two levels below Media, so the change went through Packages as well. The 03 of
    // the entries has become a bare 10 on a file.
    EXPECT_EQ(entriesOf(u"C:\\Media\\Packages\\setup.exe"), adminsFile);
    // Still 03 without the inherited 10: these are the folder's own entries and not copies handed
    // down from Media, although the SIDs are the same.
    EXPECT_EQ(entriesOf(u"C:\\Media\\Guarded"), (std::vector<std::string>{"S-1-5-18 03", "S-1-5-32-544 03"}));
}

// An object without a list of its own reads as what it inherits from the folders it really lies
// in: by a name that reaches it through a link, and through a handle after its folder moved.
TEST_F(Security, AnObjectInheritsFromTheFoldersItLiesIn) {
    // Laid out on the host, so neither Mid, Low nor the file has a list of its own; what they read
    // as depends on where they lie.
    machine_->writeFile(u"C:\\Top\\Mid\\Low\\f.txt", "f");
    machine_->writeFile(u"C:\\Elsewhere\\Deep\\keep.txt", "k");
    // Top is the one folder here that is given a list, with a single entry that the root's list
    // doesn't start with, so its effect is easy to tell from the defaults.
    setAcl(u"C:\\Top", {false, {{true, 0x03, FILE_ALL_ACCESS, u"S-1-5-11"}}});
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Top\\More", nullptr));
    // The target starts at the drive's root and isn't a full host path; the checks at the end
    // count on C:\Via leading to C:\Top\Mid. The link itself lies in the root, outside Top.
    std::filesystem::create_directory_symlink("/Top/Mid", machine_->hostPath(u"C:\\") + "/Via");
    // Sharing includes delete because both handles stay open while the folder above them is moved.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Reading the list takes no more than READ_CONTROL. A folder can be opened as a handle only
    // with the backup flag.
    const HANDLE folder =
        CreateFileW(u"C:\\Top\\Mid\\Low", READ_CONTROL, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const HANDLE file = CreateFileW(u"C:\\Top\\Mid\\Low\\f.txt", READ_CONTROL, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Reads a list through a handle and writes it in the same form as entriesOf, so both can be
    // held against one expectation. A failed read gives "unread", which matches no row.
    const auto byHandle = [](HANDLE handle) {
        PACL list = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        std::vector<std::string> out;
        if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr, &sd) !=
            ERROR_SUCCESS)
            return std::vector<std::string>{"unread"};
        for (DWORD i = 0; i < list->AceCount; ++i) {
            LPVOID raw = nullptr;
            GetAce(list, i, &raw);
            const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
            const std::u16string sid = textOf(const_cast<DWORD*>(&ace->SidStart));
            char flags[8];
            std::snprintf(flags, sizeof flags, " %02X", ace->Header.AceFlags & 0x1F);
            out.push_back(std::string(sid.begin(), sid.end()) + flags);
        }
        // The entries lie inside the descriptor, so it is freed only after their texts have been
        // copied.
        LocalFree(sd);
        return out;
    };
    const std::vector<std::string> fromTop = {"S-1-5-11 13"}, fileFromTop = {"S-1-5-11 10"};
    // The default for laid-out folders that no list covers. It differs from the list of the
    // drive's root in its order, so the two can't be mistaken for each other.
    const std::vector<std::string> laidOut = {"S-1-5-18 13", "S-1-5-32-544 13", "S-1-5-11 13", "S-1-5-32-545 13"};
    const std::vector<std::string> fileLaidOut = {"S-1-5-18 10", "S-1-5-32-544 10", "S-1-5-11 10", "S-1-5-32-545 10"};
    struct Row {
        const char* what;
        const char16_t* from;  // the folder Mid is moved from, to `to` (none: it stays)
        const char16_t* to;
        std::vector<std::string> folder, file;
    };
    // The order matters: each move starts where the one before ended. Mid goes from Top to
    // Top\More, which changes nothing, then to Elsewhere, where Top's entry gives way to the
    // default, and back to Top, where the entry returns.
    const Row rows[] = {
        {"where it was laid out", nullptr, u"C:\\Top\\Mid", fromTop, fileFromTop},
        {"moved deeper below the same list", u"C:\\Top\\Mid", u"C:\\Top\\More\\Mid", fromTop, fileFromTop},
        {"moved where no list is given", u"C:\\Top\\More\\Mid", u"C:\\Elsewhere\\Deep\\Mid", laidOut, fileLaidOut},
        {"moved back below the list", u"C:\\Elsewhere\\Deep\\Mid", u"C:\\Top\\Mid", fromTop, fileFromTop},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.from != nullptr) {
            ASSERT_TRUE(MoveFileExW(row.from, row.to, 0));
        }
        // Low is named anew from the place Mid has reached, while the handles are the ones opened
        // before the first move.
        const std::u16string low = std::u16string(row.to) + u"\\Low";
        // A handle must follow the object to its present folder; going by the path it was opened
        // with would fail in the second and third row.
        EXPECT_EQ(byHandle(folder), row.folder);
        EXPECT_EQ(byHandle(file), row.file);
        EXPECT_EQ(entriesOf(low), row.folder);
        EXPECT_EQ(entriesOf(low + u"\\f.txt"), row.file);
    }
    // Through the link, the folder it leads to counts, not the link's own.
    EXPECT_EQ(entriesOf(u"C:\\Via\\Low"), fromTop);
    // Relies on the last row having put Mid back under Top, where the link points. Had the link's
    // own place counted, the entries of the drive's root would show up here instead.
    EXPECT_EQ(entriesOf(u"C:\\Via\\Low\\f.txt"), fileFromTop);
    CloseHandle(folder);
    CloseHandle(file);
}
