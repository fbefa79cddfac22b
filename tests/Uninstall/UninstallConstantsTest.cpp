// The uninstaller's own start-up names: the install folders, the root marker, the package
// folders of the installed-file list and the names of its registry value and list file.
#include <gtest/gtest.h>

#include <string>

#include "Uninstall/UninstallConstants.h"

namespace {

using namespace Morv;

TEST(UninstallConstants, TheInstallFoldersAndTheRootMarker) {
    const struct {
        const Q7ConstString& record;
        const char16_t* text;
    } folders[] = {
        {clientFolderName, u"Client"},
        {installFolderName, u"Install"},
        {serverFolderName, u"Server"},
        {updateFolderName, u"Update"},
        {installRootMarker, u"~!@#$%^&*()_+MALVOROOT"},
    };
    for (const auto& f : folders) {
        EXPECT_EQ(f.record.toString().str(), f.text);
        EXPECT_EQ(f.record.length(), std::char_traits<char16_t>::length(f.text));
    }
    EXPECT_EQ(installRootMarker.length(), 22u);
    // A copy is the caller's: changing it leaves the record as it was.
    Q7String copy = clientFolderName.toString();
    copy.append(u"X");
    EXPECT_EQ(clientFolderName.toString().str(), u"Client");
}

TEST(UninstallConstants, PackageFoldersValueAndListNames) {
    EXPECT_EQ(protectedPackageFolder.str(), u"\\..\\DistributePackage\\_protected");
    EXPECT_EQ(protectedPackageFolderX64.str(), u"\\..\\DistributePackage\\_protected\\x64");
    EXPECT_EQ(utilityPackageFolder.str(), u"\\..\\DistributePackage\\_utility");
    EXPECT_EQ(preinstalledServiceVersionValue.str(), u"PreinstalledServiceVersion");
    EXPECT_EQ(additionalFileListName.str(), u"AdditionalFileList");
}

}  // namespace
