// The standard access-control lists on the machine's files and folders.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <windows.h>

#include <functional>

#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "wsi/testkit.h"
#include "wsi/testkit_security.h"

using namespace Morv;
using namespace wsi::testkit;

namespace {

constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
const std::u16string kFolder = u"C:\\Program Files\\MALVO\\Server";
const std::u16string kFile = u"C:\\Program Files\\MALVO\\Server\\Q7Service.exe";

class SecurityHelpers : public ::testing::Test {
protected:
    void SetUp() override { freshMachine(); }
    // The suite's folder and program alone, the administrators', as each row of a table starts.
    void freshMachine() {
        machine_.reset();
        machine_ = MachineBuilder().folder(kFolder).file(kFile, "MZ").build();
    }
    std::unique_ptr<TestMachine> machine_;
};

const AclEntry kEveryoneReads{true, kInherit, GENERIC_READ, u"S-1-1-0"};
const AclEntry kGuestReads{true, kInherit, GENERIC_READ, u"S-1-5-21-1-2-3-501"};

TEST_F(SecurityHelpers, AFolderLosesEveryoneAndKeepsOtherTrustees) {
    setAcl(kFolder, {false, {kEveryoneReads, kGuestReads, {true, kInherit, GENERIC_ALL, u"S-1-5-18"}}});
    ASSERT_TRUE(applyStandardAcl(kFolder.c_str(), false));
    const AclState after = acl(kFolder);
    EXPECT_TRUE(after.isProtected);
    EXPECT_EQ(after.entries, (std::vector<AclEntry>{
                                 {true, kInherit, GENERIC_ALL, u"S-1-5-18"},
                                 {true, kInherit, GENERIC_ALL, u"S-1-5-32-544"},
                                 {true, kInherit, GENERIC_READ | GENERIC_EXECUTE, u"S-1-5-11"},
                                 {true, kInherit, GENERIC_READ | GENERIC_EXECUTE, u"S-1-5-32-545"},
                                 kGuestReads,
                             }));
}

TEST_F(SecurityHelpers, AFolderWithoutEveryoneGetsNoEntryForItAndTheFlagGivesFullAccess) {
    ASSERT_TRUE(applyStandardFolderAcl(kFolder.c_str(), true));
    const AclState after = acl(kFolder);
    EXPECT_TRUE(after.isProtected);
    // What was inherited goes: the list is protected now.
    ASSERT_EQ(after.entries.size(), 4u);
    EXPECT_EQ(after.entries[2], (AclEntry{true, kInherit, GENERIC_ALL, u"S-1-5-11"}));
    for (const auto& e : after.entries) EXPECT_NE(e.sid, u"S-1-1-0");
}

TEST_F(SecurityHelpers, AFileGetsItsListFromTheEntriesAlone) {
    setAcl(kFile, {false, {{true, 0, GENERIC_READ, u"S-1-1-0"}, kGuestReads}});
    ASSERT_TRUE(applyStandardAcl(kFile.c_str(), true));
    const AclState after = acl(kFile);
    EXPECT_TRUE(after.isProtected);
    EXPECT_EQ(after.entries, (std::vector<AclEntry>{
                                 {true, 0, GENERIC_ALL, u"S-1-5-18"},
                                 {true, 0, GENERIC_ALL, u"S-1-5-32-544"},
                                 {true, 0, GENERIC_READ | GENERIC_EXECUTE, u"S-1-5-11"},
                                 {true, 0, GENERIC_READ, u"S-1-5-32-545"},
                             }));
}

TEST_F(SecurityHelpers, AMissingPathGivesFalseAndTouchesNothing) {
    EXPECT_FALSE(applyStandardAcl(u"C:\\Program Files\\MALVO\\Missing", true));
    EXPECT_FALSE(applyStandardFolderAcl(u"C:\\Program Files\\MALVO\\Missing", true));
    EXPECT_FALSE(applyStandardFileAcl(u"C:\\Program Files\\MALVO\\Missing\\a.exe"));
    EXPECT_FALSE(machine_->exists(u"C:\\Program Files\\MALVO\\Missing"));
}

TEST_F(SecurityHelpers, EveryoneIsFoundInAListAndNotInAnEmptyOrAbsentOne) {
    EXPECT_FALSE(aclHasEveryoneEntry(nullptr));
    auto listOf = [](const std::u16string& path) {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        EXPECT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &dacl, nullptr, &sd),
                  0u);
        const bool found = aclHasEveryoneEntry(dacl);
        LocalFree(sd);
        return found;
    };
    setAcl(kFolder, {true, {}});
    EXPECT_FALSE(listOf(kFolder));
    setAcl(kFolder, {true, {kGuestReads, {false, 0, GENERIC_ALL, u"s-1-1-0"}}});
    EXPECT_TRUE(listOf(kFolder));
}

// A program run with administrator rights is judged along the way Windows goes to open it:
// through every link, each target followed in turn. A folder that users may change on that way
// (also one met only inside a link's target, or one above an administrators' folder) lets them
// put something else under its names; a way that cannot be told is refused.
TEST_F(SecurityHelpers, AProgramIsJudgedAlongEveryLinkItsWayFollows) {
    const std::u16string suite = u"C:\\Program Files\\MALVO";
    const std::u16string program = suite + u"\\InstallUpdate\\UninstallAddOn.exe";
    const AclState usersMayWrite{false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}};
    const AclState administratorsOnly{true,
                                      {{true, kInherit, FILE_ALL_ACCESS, u"S-1-5-18"},
                                       {true, kInherit, FILE_ALL_ACCESS, u"S-1-5-32-544"},
                                       {true, kInherit, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, u"S-1-5-32-545"}}};
    const auto junction = [&](const std::u16string& at, const std::u16string& to) {
        machine_->link(at, TestMachine::driveTarget(to));
    };
    // The install folder leads through "Shared\A", and "A" back into the administrators' folder.
    const auto sharedLayout = [&](bool relative) {
        machine_->writeFile(kFolder + u"\\B\\UninstallAddOn.exe", "MZ");
        ASSERT_TRUE(CreateDirectoryW((suite + u"\\Shared").c_str(), nullptr));
        if (relative) {
            machine_->link(suite + u"\\Shared\\A", "../Server");
            machine_->link(suite + u"\\InstallUpdate", "Shared/A/B");
        } else {
            junction(suite + u"\\Shared\\A", kFolder);
            junction(suite + u"\\InstallUpdate", suite + u"\\Shared\\A\\B");
        }
    };
    const struct {
        const char* layout;
        std::function<void()> plant;
        bool others;
    } rows[] = {
        {"plain, the administrators' all the way",
         [&] { machine_->writeFile(program, "MZ"); }, false},
        {"through junctions, the administrators' all the way", [&] { sharedLayout(false); }, false},
        {"through symbolic links, the administrators' all the way", [&] { sharedLayout(true); }, false},
        {"through a junction whose target passes a folder users may change",
         [&] {
             sharedLayout(false);
             setAcl(suite + u"\\Shared", usersMayWrite);
         },
         true},
        {"through a symbolic link whose target passes a folder users may change",
         [&] {
             sharedLayout(true);
             setAcl(suite + u"\\Shared", usersMayWrite);
         },
         true},
        {"through links that lead to each other",
         [&] {
             junction(suite + u"\\InstallUpdate", suite + u"\\One");
             junction(suite + u"\\One", suite + u"\\Two");
             junction(suite + u"\\Two", suite + u"\\One");
         },
         true},
        {"in an administrators' folder made in the drive's root",
         [&] {
             ASSERT_TRUE(CreateDirectoryW(u"C:\\Apps", nullptr));
             ASSERT_TRUE(CreateDirectoryW(u"C:\\Apps\\MALVO", nullptr));
             setAcl(u"C:\\Apps\\MALVO", administratorsOnly);
             machine_->writeFile(u"C:\\Apps\\MALVO\\InstallUpdate\\UninstallAddOn.exe", "MZ");
             junction(suite + u"\\InstallUpdate", u"C:\\Apps\\MALVO\\InstallUpdate");
         },
         true},
        {"through a junction in a folder made in the drive's root",
         [&] {
             machine_->writeFile(kFolder + u"\\B\\UninstallAddOn.exe", "MZ");
             ASSERT_TRUE(CreateDirectoryW(u"C:\\Apps", nullptr));
             junction(u"C:\\Apps\\B", kFolder + u"\\B");
             junction(suite + u"\\InstallUpdate", u"C:\\Apps\\B");
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layout);
        freshMachine();
        row.plant();
        EXPECT_EQ(othersThanAdministratorsCanChangeProgram(program.c_str()), row.others);
    }
}

// The drive's root lets users make folders of their own: a program whose way passes it is
// others' only where they may take a name away there; where the way meets a name that is not
// there, it is others' where they may make that name.
TEST_F(SecurityHelpers, AProgramIsJudgedByWhatUsersMayDoWhereItsWayLooksUpANameOrMeetsNone) {
    // Users' entries for the root itself, as a machine may have them beside the protected
    // folders of programs.
    const AclState rootUsersMayModify{true,
                                      {{true, kInherit, FILE_ALL_ACCESS, u"S-1-5-32-544"},
                                       {true, kInherit, FILE_ALL_ACCESS, u"S-1-5-18"},
                                       {true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE,
                                        u"S-1-5-11"}}};
    AclState rootUsersOwnAll = rootUsersMayModify;
    rootUsersOwnAll.entries.back().mask = FILE_ALL_ACCESS;
    const struct {
        const char* layout;
        std::u16string program;
        std::function<void()> plant;
        bool others;
    } rows[] = {
        {"the root as Windows lays it out", kFile, [] {}, false},
        {"a root where users may change the root but take no name away", kFile,
         [&] { setAcl(u"C:\\", rootUsersMayModify); }, false},
        {"a root where users may delete or rename what it holds", kFile,
         [&] { setAcl(u"C:\\", rootUsersOwnAll); }, true},
        {"a program that is not there, in an administrators' folder", kFolder + u"\\Missing.exe", [] {}, false},
        {"a folder the root does not hold yet", u"C:\\Tools\\Setup.exe", [] {}, true},
        {"a program that is not there, in a folder made in the root",
         u"C:\\Apps\\Setup.exe", [] { ASSERT_TRUE(CreateDirectoryW(u"C:\\Apps", nullptr)); }, true},
        {"a program in the root itself", u"C:\\Setup.exe", [&] { machine_->writeFile(u"C:\\Setup.exe", "MZ"); },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layout);
        freshMachine();
        row.plant();
        EXPECT_EQ(othersThanAdministratorsCanChangeProgram(row.program.c_str()), row.others);
    }
}

// A program started with administrator rights takes the libraries that lie beside it before the
// system's own: a library there that users may write, or whose list they may change, is their
// code run with those rights as surely as the program itself would be.
TEST_F(SecurityHelpers, AProgramIsNotRunElevatedBesideALibraryUsersMayChange) {
    const std::u16string library = kFolder + u"\\Q7Core.dll";
    const struct {
        const char* layout;
        AclState list;
        bool others;
    } rows[] = {
        {"a library beside it, the administrators'",
         {true,
          {{true, 0, FILE_ALL_ACCESS, u"S-1-5-18"},
           {true, 0, FILE_ALL_ACCESS, u"S-1-5-32-544"},
           {true, 0, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, u"S-1-5-32-545"}}},
         false},
        {"a library beside it that users may write",
         {false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}},
         true},
        {"a library beside it whose list users may change",
         {false, {{true, 0, FILE_GENERIC_READ | WRITE_DAC, u"S-1-5-32-545"}}},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layout);
        freshMachine();
        machine_->writeFile(library, "MZ");
        setAcl(library, row.list);
        // The program and its folder are the administrators' alone.
        ASSERT_FALSE(othersThanAdministratorsCanChange(kFile.c_str()));
        ASSERT_FALSE(othersThanAdministratorsCanChange(kFolder.c_str()));
        const Q7String refusal = whyNotRunElevated(Q7String(kFile.c_str()), Q7String(u"C:\\Program Files\\MALVO"));
        EXPECT_EQ(!refusal.isEmpty(), row.others) << refusal.toStdString();
    }
}

}  // namespace
