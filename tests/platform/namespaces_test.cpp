// Named mutexes' access lists, private namespaces and their boundaries, elevation per process,
// and the access list of an open folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "aclapi.h"
#include "sddl.h"
#include "security_descriptor.h"
#include "windows.h"
#include "wsi/testkit.h"
#include "wsi/testkit_fork.h"

using wsi::testkit::MachineBuilder;

namespace {

using Other = wsi::testkit::ForkedProgram;

// What a call that hands out a handle answered; the handle is closed unless kept.
std::string answer(HANDLE handle, bool keep = false) {
    const std::string text =
        handle != nullptr ? "ok " + std::to_string(GetLastError()) : "failed " + std::to_string(GetLastError());
    if (handle != nullptr && !keep) CloseHandle(handle);
    return text;
}

constexpr const char16_t* kAdministrators = u"S-1-5-32-544";
constexpr const char16_t* kSystem = u"S-1-5-18";
constexpr const char16_t* kAuthenticatedUsers = u"S-1-5-11";
constexpr const char16_t* kSomeoneElse = u"S-1-5-21-1004336348-1177238915-682003330-1013";

HANDLE boundary(const char16_t* name, std::initializer_list<const char16_t*> sids) {
    HANDLE made = CreateBoundaryDescriptorW(name, 0);
    for (const char16_t* text : sids) {
        PSID sid = nullptr;
        EXPECT_TRUE(ConvertStringSidToSidW(text, &sid));
        EXPECT_TRUE(AddSIDToBoundaryDescriptor(&made, sid));
        LocalFree(sid);
    }
    return made;
}

}  // namespace

// What another process is answered when it asks for a mutex made first with a list, or with
// the creator's token's default list (the system and the administrators for an elevated
// creator, the system and the user for one that is not).
TEST(MutexLists, AMutexsListKeepsOutWhomItDoesNotGrant) {
    const auto machine = MachineBuilder().build();
    enum class List { Default, UsersMayWait, SomeoneElseOnly };
    struct Case {
        const char* name;
        bool creatorElevated;  // the other process has the other elevation
        List list;
        DWORD asked;           // 0: CreateMutexW, which asks every right
        bool open;             // OpenMutexW rather than a create
        std::string expected;
    };
    const Case cases[] = {
        {"an elevated creator's default keeps out one without elevation", true, List::Default, 0, false,
         "failed 5"},
        {"an elevated creator's default, opened without elevation", true, List::Default, SYNCHRONIZE, true,
         "failed 5"},
        {"one without elevation lets in its elevated self", false, List::Default, 0, false, "ok 183"},
        {"users may wait and release: asked only that", true, List::UsersMayWait, SYNCHRONIZE | MUTEX_MODIFY_STATE,
         false, "ok 183"},
        {"users may wait and release: asked for every right", true, List::UsersMayWait, 0, false, "failed 5"},
        {"someone else's only, asked by the elevated", false, List::SomeoneElseOnly, 0, false, "failed 5"},
        {"someone else's only, opened by the elevated", false, List::SomeoneElseOnly, SYNCHRONIZE, true,
         "failed 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = u"Global\\ListedMutex";
        const auto create = [&c, &name] {
            std::vector<BYTE> list;
            if (c.list == List::UsersMayWait)
                list = descriptor({{kSystem, SET_ACCESS, GENERIC_ALL},
                                   {kAdministrators, SET_ACCESS, GENERIC_ALL},
                                   {kAuthenticatedUsers, SET_ACCESS, SYNCHRONIZE | MUTEX_MODIFY_STATE}});
            if (c.list == List::SomeoneElseOnly) list = descriptor({{kSomeoneElse, SET_ACCESS, GENERIC_ALL}});
            SECURITY_ATTRIBUTES security = {sizeof security, list.data(), FALSE};
            return CreateMutexW(list.empty() ? nullptr : &security, TRUE, name.c_str());
        };
        const auto ask = [&c, &name] {
            if (c.open) return answer(OpenMutexW(c.asked, FALSE, name.c_str()));
            return answer(c.asked == 0 ? CreateMutexW(nullptr, FALSE, name.c_str())
                                       : CreateMutexExW(nullptr, name.c_str(), 0, c.asked));
        };
        // The test itself runs elevated: the forked process plays the other side.
        if (c.creatorElevated) {
            const HANDLE mine = create();
            ASSERT_NE(mine, nullptr);
            Other other(false, [&ask](Other& self) { self.send(ask()); });
            ASSERT_TRUE(other.started());
            EXPECT_EQ(other.receive(), c.expected);
            CloseHandle(mine);
        } else {
            Other other(false, [&create](Other& self) {
                const HANDLE made = create();
                self.send(answer(made, true));
                self.receive();
            });
            ASSERT_TRUE(other.started());
            ASSERT_EQ(other.receive(), "ok 0");
            EXPECT_EQ(ask(), c.expected);
        }
    }
}

// A process inside the administrators' boundary makes the namespace and its objects; one whose
// token lacks the group can neither make nor find it, and its own names never reach inside.
TEST(PrivateNamespaces, OnlyProcessesInsideTheBoundaryReachTheirObjects) {
    const auto machine = MachineBuilder().build();
    std::vector<BYTE> list = descriptor({{kSystem, SET_ACCESS, GENERIC_ALL}, {kAdministrators, SET_ACCESS, GENERIC_ALL}});
    SECURITY_ATTRIBUTES security = {sizeof security, list.data(), FALSE};
    HANDLE bounds = boundary(u"Turns", {kAdministrators});
    const HANDLE space = CreatePrivateNamespaceW(&security, bounds, u"Ours");
    ASSERT_NE(space, nullptr) << GetLastError();
    const HANDLE inside = CreateMutexW(&security, TRUE, u"Ours\\turn");
    ASSERT_NE(inside, nullptr) << GetLastError();
    EXPECT_EQ(GetLastError(), 0u);
    // The same last name outside is another object.
    const HANDLE outside = CreateMutexW(nullptr, FALSE, u"turn");
    EXPECT_EQ(GetLastError(), 0u);
    // A second creator of the same boundary is told it exists; a name with an unknown prefix
    // names no folder of objects.
    EXPECT_EQ(CreatePrivateNamespaceW(&security, bounds, u"Again"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Unknown\\turn"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    struct Case {
        const char* name;
        bool elevated;
        const char16_t* boundaryName;
        std::vector<std::string> expected;  // create namespace, open namespace, the mutex inside
    };
    const Case cases[] = {
        {"elevated, same boundary", true, u"Turns", {"failed 183", "ok 0", "ok 183"}},
        {"without elevation", false, u"Turns", {"failed 5", "failed 5", "failed 3"}},
        {"elevated, another boundary's name", true, u"Others", {"ok 0", "ok 0", "ok 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Other other(c.elevated, [&c](Other& self) {
            HANDLE theirs = boundary(c.boundaryName, {kAdministrators});
            std::vector<BYTE> own = descriptor({{kSystem, SET_ACCESS, GENERIC_ALL}, {kAdministrators, SET_ACCESS, GENERIC_ALL}});
            SECURITY_ATTRIBUTES ownSecurity = {sizeof ownSecurity, own.data(), FALSE};
            const HANDLE made = CreatePrivateNamespaceW(&ownSecurity, theirs, u"Mine");
            self.send(answer(made, true));
            const HANDLE opened = made != nullptr ? made : OpenPrivateNamespaceW(theirs, u"Mine");
            self.send(made != nullptr ? "ok 0" : answer(opened, true));
            // Initial ownership is only a creator's: taken here, it shows the names were not shared.
            const HANDLE turn = CreateMutexW(nullptr, TRUE, u"Mine\\turn");
            self.send(answer(turn, true));
            self.receive();
            DeleteBoundaryDescriptor(theirs);
        });
        ASSERT_TRUE(other.started());
        for (const std::string& expected : c.expected) EXPECT_EQ(other.receive(), expected);
    }

    // Once every handle is closed, the namespace is gone.
    for (HANDLE h : {inside, outside, space}) CloseHandle(h);
    EXPECT_EQ(OpenPrivateNamespaceW(bounds, u"Ours"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Made again, and destroyed by its creator: no one opens it after; who held it keeps it.
    const HANDLE again = CreatePrivateNamespaceW(&security, bounds, u"Ours");
    ASSERT_NE(again, nullptr) << GetLastError();
    const HANDLE kept = OpenPrivateNamespaceW(bounds, u"Kept");
    ASSERT_NE(kept, nullptr) << GetLastError();
    EXPECT_TRUE(ClosePrivateNamespace(again, PRIVATE_NAMESPACE_FLAG_DESTROY));
    EXPECT_EQ(OpenPrivateNamespaceW(bounds, u"Ours"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // One made after it stays when the destroyed one's last holder lets go.
    const HANDLE anew = CreatePrivateNamespaceW(&security, bounds, u"New");
    ASSERT_NE(anew, nullptr) << GetLastError();
    CloseHandle(kept);
    EXPECT_EQ(answer(OpenPrivateNamespaceW(bounds, u"Found")), "ok 0");
    CloseHandle(anew);
    DeleteBoundaryDescriptor(bounds);
}

// The groups of a process that runs without elevation lack the administrators, also where the
// machine's user is an elevated administrator by default.
TEST(Elevation, AProcessMayRunWithoutElevationBesideElevatedOnes) {
    const auto machine = MachineBuilder().build();
    Other other(false, [](Other& self) { self.send(IsUserAnAdmin() ? "admin" : "user"); });
    ASSERT_TRUE(other.started());
    EXPECT_EQ(other.receive(), "user");
    EXPECT_TRUE(IsUserAnAdmin());
}

// An open folder's access list, read through its handle, is the list its name reads; a handle
// opened without READ_CONTROL cannot read it.
TEST(HandleSecurity, AnOpenFoldersListIsTheListItsNameReads) {
    const auto machine = MachineBuilder().folder(u"C:\\Program Files\\Suite").build();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Shared", nullptr));
    for (const char16_t* folder : {u"C:\\Program Files\\Suite", u"C:\\Shared"}) {
        SCOPED_TRACE(wsi::toUtf8(folder));
        PSECURITY_DESCRIPTOR byName = nullptr;
        PACL nameList = nullptr;
        ASSERT_EQ(GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &nameList,
                                        nullptr, &byName),
                  static_cast<DWORD>(ERROR_SUCCESS));
        const HANDLE open = CreateFileW(folder, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(open, INVALID_HANDLE_VALUE);
        PSECURITY_DESCRIPTOR byHandle = nullptr;
        PACL handleList = nullptr;
        PSID owner = nullptr;
        ASSERT_EQ(GetSecurityInfo(open, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner,
                                  nullptr, &handleList, nullptr, &byHandle),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_NE(handleList, nullptr);
        ASSERT_NE(owner, nullptr);
        ASSERT_EQ(handleList->AclSize, nameList->AclSize);
        EXPECT_EQ(std::memcmp(handleList, nameList, nameList->AclSize), 0);
        LocalFree(byHandle);
        LocalFree(byName);
        CloseHandle(open);
        const HANDLE bare = CreateFileW(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(bare, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetSecurityInfo(bare, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &handleList,
                                  nullptr, &byHandle),
                  static_cast<DWORD>(ERROR_ACCESS_DENIED));
        CloseHandle(bare);
    }
}
