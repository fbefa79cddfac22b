// The standard access-control lists on the machine's files and folders.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <windows.h>

#include "Uninstall/SecurityHelpers.h"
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
    void SetUp() override { machine_ = MachineBuilder().folder(kFolder).file(kFile, "MZ").build(); }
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

}  // namespace
