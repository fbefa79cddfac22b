// Updates in the order the install runs them (installPrerequisites, then install) over an
// installed version: media where Windows puts them (an administrators-only folder, a folder made
// in the drive's root, a profile's Downloads, a medium without lists), a package that is damaged
// or that others may change, a runtime that fails. The previous version stays or the result says
// that none is installed; nothing planted beside the media runs; no runtime is skipped quietly.
#include <gtest/gtest.h>

#include <windows.h>
#include <msi.h>

#include <string>
#include <vector>

#include "InstallMachine.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/SecurityHelpers.h"
#include "wsi/install_store.h"
#include "wsi/testkit_msi.h"
#include "wsi/testkit_security.h"

using namespace install_test;

namespace {

constexpr int32_t kMalvo = 2;  // the 2005 and 2015-2019 runtimes and an installer package
const std::u16string kOldCode = u"{11111111-2222-3333-4444-0000000000A1}";
const std::u16string kNewCode = u"{11111111-2222-3333-4444-0000000000A2}";
const std::u16string kPlanted = u"C:\\planted.txt";

enum class Media { AdministratorsOnly, FolderInDriveRoot, Downloads, WithoutLists };
enum class Update {
    Whole,
    DamagedPackage,
    DamagedPayload,
    OthersMayChangeIt,
    RuntimeFails,
    RootWithoutLists,
    RootOfAUser
};

const char* nameOf(Media m) {
    static const char* const names[] = {"AdministratorsOnly", "FolderInDriveRoot", "Downloads", "WithoutLists"};
    return names[static_cast<int>(m)];
}
const char* nameOf(Update u) {
    static const char* const names[] = {"Whole",        "DamagedPackage", "DamagedPayload", "OthersMayChangeIt",
                                        "RuntimeFails", "RootWithoutLists", "RootOfAUser"};
    return names[static_cast<int>(u)];
}

// Where the media lie, and the list Windows gives that place.
std::u16string mediaFolder(Media m) {
    switch (m) {
        case Media::AdministratorsOnly: return u"C:\\Program Files\\Setup\\Packages";
        case Media::FolderInDriveRoot: return u"C:\\MALVO Setup\\MALVO-5.1.4\\Packages";
        case Media::Downloads: return u"C:\\Users\\Admin\\Downloads\\MALVO 5.1\\Packages";
        case Media::WithoutLists: return u"C:\\Stick\\MALVO-5.1.4\\Packages";
    }
    return {};
}

class UpdateInInstallOrder : public InstallMachineTest,
                             public ::testing::WithParamInterface<std::tuple<Media, Update>> {
protected:
    Media media() const { return std::get<0>(GetParam()); }
    Update update() const { return std::get<1>(GetParam()); }

    MsiPackage package(const std::u16string& code, const std::string& version) {
        MsiPackage p;
        p.productCode = code;
        p.upgradeCode = entry(kMalvo).upgradeCode.str();
        p.name = u"MALVO";
        p.files = {{u"Server\\Q7Service.exe", "service " + version},
                   {u"Update\\Q7UpgradeManager.exe", "manager " + version}};
        p.registry = {u"HKLM\\SOFTWARE\\MALVO|MalvoVersionCode|[ProductCode]|32"};
        return p;
    }

    // The runtimes and the package of one version at the folder, with programs planted beside
    // them that would leave a mark if they ran.
    void layOut(const std::u16string& source, const std::u16string& code, const std::string& version,
                DWORD runtimeExit = 0) {
        const std::u16string folder = source + u"\\Malvo";
        for (const char16_t* file : {u"vcredist_2005\\vcredist_x86.exe", u"vcredist_2015_2019\\vc_redist.x86.exe",
                                     u"vcredist_2015_2019\\vc_redist.x64.exe"})
            fake(folder + u"\\" + file, installerDirectives(runtimeExit));
        writeMsiPackage(folder + u"\\Malvo.msi", package(code, version));
        const std::string mark = "write=" + toUtf8(kPlanted) + "|planted\n";
        for (const std::u16string& beside :
             {source + u"\\msiexec.exe", folder + u"\\msiexec.exe", folder + u"\\vcredist_2005\\msiexec.exe"})
            fake(beside, mark);
    }

    // true, or what stopped the chain.
    std::string runChain(const std::u16string& source) {
        ZelboBaseQpv& w = worker(kMalvo);
        w.sourceFolder = Q7String(source);
        if (!w.installPrerequisites()) return "prerequisites";
        int result = -1;
        if (!w.install(result)) return "install " + std::to_string(result);
        return "installed";
    }

    void placeMedia(const std::u16string& source) {
        switch (media()) {
            case Media::AdministratorsOnly: break;
            case Media::FolderInDriveRoot: ASSERT_TRUE(CreateDirectoryW(u"C:\\MALVO Setup", nullptr)); break;
            case Media::Downloads:
                std::filesystem::create_directories(machine_->hostPath(u"C:\\Users\\Admin\\Downloads"));
                // The profile's list, passed down: the user, the system and the administrators.
                setAcl(u"C:\\Users\\Admin", {true,
                                             {{true, 0x03, FILE_ALL_ACCESS, u"S-1-5-18"},
                                              {true, 0x03, FILE_ALL_ACCESS, u"S-1-5-32-544"},
                                              {true, 0x03, FILE_ALL_ACCESS, u"S-1-5-21-1004336348-1177238915-682003330-1001"}}});
                break;
            case Media::WithoutLists:
                std::filesystem::create_directories(machine_->hostPath(u"C:\\Stick"));
                setAcl(u"C:\\Stick", {true, {}, true});
                break;
        }
        std::filesystem::create_directories(machine_->hostPath(source));
        ASSERT_EQ(media() != Media::AdministratorsOnly, othersThanAdministratorsCanChange(source.c_str()));
    }
};

TEST_P(UpdateInInstallOrder, ThePreviousVersionStaysOrTheResultSaysNoneIs) {
    const std::u16string first = u"C:\\Program Files\\Setup\\First";
    layOut(first, kOldCode, "1");
    ASSERT_EQ(runChain(first), "installed");
    ASSERT_TRUE(productRecord(kOldCode));
    const size_t runtimesBefore = processesNamed(u"vcredist_x86.exe").size();

    const std::u16string source = mediaFolder(media());
    placeMedia(source);
    layOut(source, kNewCode, "2", update() == Update::RuntimeFails ? 1603 : 0);
    const std::u16string msi = source + u"\\Malvo\\Malvo.msi";
    switch (update()) {
        case Update::Whole: break;
        case Update::DamagedPackage: machine_->writeFile(msi, "[package]\nproductCode=not a code\n"); break;
        case Update::DamagedPayload:
            std::filesystem::remove(machine_->hostPath(source + u"\\Malvo\\payload\\Update\\Q7UpgradeManager.exe"));
            break;
        case Update::OthersMayChangeIt:
            setAcl(msi, {false, {{true, 0, FILE_GENERIC_READ | FILE_GENERIC_WRITE, u"S-1-5-11"}}});
            break;
        case Update::RuntimeFails: break;
        // The previous version's root on a volume without lists.
        case Update::RootWithoutLists: setAcl(kRoot, {true, {}, true}); break;
        // A root a user made in the drive's root: the list Windows gives its maker.
        case Update::RootOfAUser:
            setAcl(kRoot, {false,
                           {{true, 0x03, FILE_ALL_ACCESS, u"S-1-5-18"},
                            {true, 0x03, FILE_ALL_ACCESS, u"S-1-5-32-544"},
                            {true, 0x03, FILE_ALL_ACCESS, u"S-1-5-21-1004336348-1177238915-682003330-1001"}}});
            break;
    }

    const std::string outcome = runChain(source);
    const std::string log = installLog(log_, *machine_, kInstall);
    // A root others may change is made the administrators' and the update goes on, or it is refused.
    const bool rootOfOthers = update() == Update::RootWithoutLists || update() == Update::RootOfAUser;
    const bool installs = update() == Update::Whole || update() == Update::OthersMayChangeIt ||
                          (rootOfOthers && outcome == "installed");
    if (installs) {
        EXPECT_EQ(outcome, "installed");
        EXPECT_TRUE(productRecord(kNewCode));
        EXPECT_FALSE(productRecord(kOldCode));
        EXPECT_EQ(machine_->readFile(kRoot + u"\\Update\\Q7UpgradeManager.exe"), "manager 2");
        EXPECT_EQ(options_.noVersionInstalled, 0);
        EXPECT_FALSE(othersThanAdministratorsCanChange(kRoot.c_str()));
    } else if (update() == Update::DamagedPayload || (rootOfOthers && !productRecord(kOldCode))) {
        // Found only while installing, after the previous version went: the result says so.
        if (update() == Update::DamagedPayload) {
            EXPECT_EQ(outcome, "install 1603");
            EXPECT_NE(log.find("failed with 1603: no version"), std::string::npos);
        }
        EXPECT_NE(outcome, "installed");
        EXPECT_FALSE(productRecord(kNewCode));
        EXPECT_EQ(options_.noVersionInstalled, 1);
        EXPECT_NE(log.find("BaseQpv::install [Malvo] - failed with "), std::string::npos);
        EXPECT_NE(log.find(": no version of the package is installed"), std::string::npos);
    } else {
        EXPECT_NE(outcome, "installed");
        EXPECT_TRUE(productRecord(kOldCode));
        EXPECT_FALSE(productRecord(kNewCode));
        EXPECT_EQ(machine_->readFile(kRoot + u"\\Update\\Q7UpgradeManager.exe"), "manager 1");
        EXPECT_TRUE(removedProducts().empty());
        EXPECT_EQ(options_.noVersionInstalled, 0);
    }
    // Nothing planted beside the media ran, and no runtime was passed over quietly.
    EXPECT_FALSE(machine_->exists(kPlanted));
    for (const ProcessRecord& r : processes())
        EXPECT_EQ(r.image.find(source), std::u16string::npos) << toUtf8(r.image);
    if (outcome != "prerequisites") {
        EXPECT_EQ(processesNamed(u"vcredist_x86.exe").size(), runtimesBefore + 1);
        EXPECT_EQ(log.find("install fail"), std::string::npos);
    } else if (update() == Update::RuntimeFails) {
        EXPECT_NE(log.find("installVcredist2015_2019 install fail: vcredist_2005\\vcredist_x86.exe (exit code 1603)"),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MediaAndPackages, UpdateInInstallOrder,
    ::testing::Combine(::testing::Values(Media::AdministratorsOnly, Media::FolderInDriveRoot, Media::Downloads,
                                         Media::WithoutLists),
                       ::testing::Values(Update::Whole, Update::DamagedPackage, Update::DamagedPayload,
                                         Update::OthersMayChangeIt, Update::RuntimeFails, Update::RootWithoutLists,
                                         Update::RootOfAUser)),
    [](const ::testing::TestParamInfo<std::tuple<Media, Update>>& info) {
        return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param));
    });

}  // namespace
