// The pieces of the start-up and exit that the test process can drive itself: the command
// line, the suite's registry values and checks, the removal of empty folders, the exit
// clean-up and the uninstall log's listener lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/UninstallApp.h"
#include "wsi/testkit.h"
#include "wsi/testkit_programs.h"
#include "wsi/testkit_suite.h"
#include "ScenarioGuards.h"

namespace {

using namespace Morv;
using wsi::testkit::MachineBuilder;

TEST(UninstallCommandLine, UpdateModeAndSwitches) {
    const struct {
        const char16_t* line;
        int32_t update;
        bool quiet;
        bool purge;
    } cases[] = {
        {u"Uninstall.exe UPDATE", 1, false, false},
        {u"Uninstall.exe update", 0, false, false},
        {u"Uninstall.exe \" UPDATE\"", 0, false, false},
        {u"Uninstall.exe UPDATE /quiet", 0, true, false},
        {u"Uninstall.exe", 0, false, false},
        {u"Uninstall.exe \"  /QUIET \"", 0, true, false},
        {u"Uninstall.exe /Purge", 0, false, true},
        {u"Uninstall.exe /quiet/purge", 0, false, false},
        {u"Uninstall.exe /purge other /quiet", 0, true, true},
        {u"Uninstall.exe /quiet /purge", 0, true, true},
        {u"\"C:\\Program Files\\MALVO\\InstallUpdate\\Uninstall.exe\" /quietly", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Q7String(c.line).toStdString());
        const auto arguments = commandLineArguments(c.line);
        EXPECT_EQ(updateModeFor(arguments), c.update);
        UninstallInfo info;
        applySwitches(info, arguments);
        EXPECT_EQ(info.quiet, c.quiet);
        EXPECT_EQ(info.purge, c.purge);
    }
}

TEST(UninstallRegistry, ProgramNamesGetTheirExtension) {
    EXPECT_EQ(withExeExtension(u"service").str(), u"service.exe");
    EXPECT_EQ(withExeExtension(u"a.exe").str(), u"a.exe");
    EXPECT_EQ(withExeExtension(u"name.").str(), u"name..exe");
    EXPECT_EQ(withExeExtension(u"tool.cmd").str(), u"tool.cmd");
}

// The identity as "setup.config" holds it; a key the file lacks keeps the registry's default.
TEST(UninstallSetupConfig, TheIdentityObjectAndItsDefaults) {
    std::string text =
        "<root><setup type=\"object\" key=\"1\"><oem type=\"int32\" key=\"1\">43</oem></setup></root>";
    Q7MemoryStream stream;
    stream.initWithBuffer(reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                          static_cast<uint32_t>(text.size()));
    Q7XmlArchive archive;
    archive.open(stream, false);
    SetupType setup;
    EXPECT_TRUE(archive.readObject(1, setup));
    archive.close();
    EXPECT_EQ(setup.oem, 43);
    EXPECT_EQ(setup.type, 1);
    EXPECT_EQ(setup.cert, 0u);
}

class UninstallMachine : public ::testing::Test {
protected:
    void TearDown() override { machine.reset(); }
    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(UninstallMachine, TheSuiteValuesLiveInTheThirtyTwoBitView) {
    machine = MachineBuilder()
                  .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Path", u"D:\\Suite")
                  .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ServerVersionCode", u"4.2.1")
                  .regString("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Wide", u"abcdef")
                  .regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"Bytes", REG_BINARY, "\x01\x02\x03\x04")
                  .regString("HKLM", u"SOFTWARE\\MALVO", u"Path", u"C:\\Native")
                  .build();
    char16_t buffer[MAX_PATH + 1] = {};
    EXPECT_EQ(readInstallRootPath(buffer, MAX_PATH * sizeof(char16_t)), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buffer), u"D:\\Suite");

    EXPECT_EQ(writeProgramTypes(0x80), ERROR_SUCCESS);
    DWORD types = 0;
    EXPECT_EQ(readProgramTypes(types), ERROR_SUCCESS);
    EXPECT_EQ(types, 0x80u);
    ASSERT_TRUE(machine->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes"));
    EXPECT_EQ(machine->regValue("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes")->dword(), 0x80u);
    EXPECT_FALSE(machine->regValue("HKLM", u"SOFTWARE\\MALVO", u"ProgramTypes"));

    // Four bytes of any value, whatever its type; a longer value does not fit.
    DWORD bytes = 0;
    EXPECT_EQ(readRegistryDword(suiteRegistryKey, u"Bytes", bytes, HKEY_LOCAL_MACHINE, false), ERROR_SUCCESS);
    EXPECT_EQ(bytes, 0x04030201u);
    DWORD wide = 0;
    EXPECT_EQ(readRegistryDword(suiteRegistryKey, u"Wide", wide, HKEY_LOCAL_MACHINE, false), ERROR_MORE_DATA);
    DWORD untouched = 7;
    EXPECT_EQ(readRegistryDword(suiteRegistryKey, u"None", untouched, HKEY_LOCAL_MACHINE, false),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(untouched, 7u);

    Q7String code(u"kept");
    EXPECT_TRUE(isPackageInstalled(u"Server", &code));
    EXPECT_EQ(code.str(), u"4.2.1");
    EXPECT_TRUE(isPackageInstalled(u"Server", nullptr));
    code = Q7String(u"kept");
    EXPECT_FALSE(isPackageInstalled(u"Client", &code));
    EXPECT_EQ(code.str(), u"kept");

    EXPECT_EQ(deleteRegistryValue(suiteRegistryKey, u"ServerVersionCode", KEY_SET_VALUE | KEY_WOW64_32KEY,
                                  HKEY_LOCAL_MACHINE),
              ERROR_SUCCESS);
    EXPECT_FALSE(isPackageInstalled(u"Server", nullptr));
    EXPECT_EQ(deleteRegistryValue(u"SOFTWARE\\Nowhere", u"x", KEY_SET_VALUE, HKEY_LOCAL_MACHINE), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, suiteRegistryKey, KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
    EXPECT_EQ(registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false), ERROR_FILE_NOT_FOUND);
    // The native view's key is another key.
    EXPECT_EQ(registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, true), ERROR_SUCCESS);
}

TEST_F(UninstallMachine, TheNativeArchitecture) {
    machine = MachineBuilder().architecture(true).build();
    EXPECT_TRUE(isNativeX64());
    machine.reset();
    machine = MachineBuilder().architecture(false).build();
    EXPECT_FALSE(isNativeX64());
}

// The application object in the test process, with the install tree of a machine.
class ExitCleanUp : public UninstallMachine {
protected:
    static constexpr const char16_t* root = u"C:\\Program Files\\MALVO";
    // The program type is process-wide: later tests get it back as they found it.
    void SetUp() override {
        savedProgramType = setupProgramType;
        setupProgramType = updateServiceProgramType;
    }
    void TearDown() override {
        app.reset();
        UninstallMachine::TearDown();
        setupProgramType = savedProgramType;
    }
    void start(MachineBuilder builder) {
        machine = builder.build();
        app = std::make_unique<CUninstallApp>();
        app->uninstallInfo.installRoot = root;
    }
    std::unique_ptr<CUninstallApp> app;
    int32_t savedProgramType = 0;
};

TEST_F(ExitCleanUp, EmptyFoldersGoOnlyWhenTheyHoldNothing) {
    start(MachineBuilder().folder(u"C:\\Program Files\\MALVO\\Server\\Empty").folder(u"C:\\Program Files\\MALVO\\Client"));
    EXPECT_FALSE(removeFolderIfEmpty(u""));
    EXPECT_FALSE(removeFolderIfEmpty(u"Server"));
    EXPECT_TRUE(machine->exists(u"C:\\Program Files\\MALVO\\Server\\Empty"));
    EXPECT_FALSE(removeFolderIfEmpty(u"Update"));
    EXPECT_FALSE(removeFolderIfEmpty(installRootMarker.toString()));
    EXPECT_TRUE(removeFolderIfEmpty(u"Server\\Empty"));
    EXPECT_TRUE(removeFolderIfEmpty(u"Server"));
    EXPECT_TRUE(removeFolderIfEmpty(u"Client"));
    EXPECT_TRUE(removeFolderIfEmpty(installRootMarker.toString()));
    EXPECT_FALSE(machine->exists(root));
    // Without a root nothing is looked at.
    app->uninstallInfo.installRoot = Q7String();
    EXPECT_FALSE(removeFolderIfEmpty(u"Program Files"));
    EXPECT_TRUE(machine->exists(u"C:\\Program Files"));
}

// Only a product key that is truly gone lets the install folder go: a key that cannot be read
// (a damaged hive, a key the administrator may not open) may still belong to an installed
// suite. A list of unpacked files still on the machine stays with its folder.
TEST_F(ExitCleanUp, TheInstallTreeGoesOnlyAfterASuccessfulRunWithTheProductKeyGone) {
    using scenario_guards::HiveHarm;
    const struct {
        const char* name;
        bool keyKept;
        std::optional<HiveHarm> harm;
        int32_t failed;
        bool list;
        bool otherFile;
        bool folderGone;
        bool rootGone;
    } cases[] = {
        {"key gone", false, std::nullopt, 0, false, false, true, true},
        {"key gone, the root holds a file", false, std::nullopt, 0, false, true, true, false},
        {"key gone, the list of unpacked files stays", false, std::nullopt, 0, true, false, false, false},
        {"key gone, the day's log stays", false, std::nullopt, 0, false, false, false, false},
        {"key kept", true, std::nullopt, 0, false, false, false, false},
        {"key in a damaged hive", true, HiveHarm::Appended, 0, false, false, false, false},
        {"key in a hive cut off", true, HiveHarm::Cut, 0, false, false, false, false},
        {"key the administrator may not read", true, HiveHarm::Denied, 0, false, false, false, false},
        {"failed run", false, std::nullopt, 1, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineBuilder builder;
        builder.file(u"C:\\Program Files\\MALVO\\InstallUpdate\\Sub\\uninstall_log_20260101.txt", "old");
        if (c.list) builder.file(u"C:\\Program Files\\MALVO\\InstallUpdate\\AdditionalFileList", "list");
        const std::u16string dayLog = u"C:\\Program Files\\MALVO\\InstallUpdate\\uninstall_log_20260102.txt";
        const bool logStays = std::string(c.name) == "key gone, the day's log stays";
        if (logStays) builder.file(dayLog, "the run's account");
        if (c.keyKept) builder.regDword("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes", 128);
        if (c.otherFile) builder.file(u"C:\\Program Files\\MALVO\\keep.txt", "k");
        start(builder);
        const scenario_guards::Canaries canaries(*machine);
        if (c.harm) scenario_guards::harmHive(*machine, "HKLM", *c.harm, "SOFTWARE\\WOW6432Node\\MALVO");
        app->failed = c.failed;
        EXPECT_EQ(app->ExitInstance(), c.failed);
        EXPECT_EQ(machine->exists(u"C:\\Program Files\\MALVO\\InstallUpdate"), !c.folderGone);
        EXPECT_EQ(machine->exists(u"C:\\Program Files\\MALVO\\InstallUpdate\\AdditionalFileList"), c.list);
        if (logStays) {
            EXPECT_EQ(machine->readFile(dayLog), "the run's account");
        }
        // With the list or the log kept, the rest of the folder goes all the same.
        if (c.list || logStays) {
            EXPECT_FALSE(machine->exists(u"C:\\Program Files\\MALVO\\InstallUpdate\\Sub"));
        }
        EXPECT_EQ(machine->exists(root), !c.rootGone);
        EXPECT_TRUE(machine->exists(u"C:\\Program Files"));
        EXPECT_TRUE(canaries.intact());
        app.reset();
        machine.reset();
    }
}

TEST_F(ExitCleanUp, TheLogRecordsInstallFailures) {
    start(MachineBuilder().folder(u"C:\\Program Files\\MALVO\\InstallUpdate"));
    InstallFileLog& log = app->installLog;
    EXPECT_EQ(InstallFileLog::instance(), &log);
    EXPECT_EQ(::UninstallInfo::instance(), &app->uninstallInfo);
    EXPECT_FALSE(log.printf(u"dropped %d", 1));
    ASSERT_TRUE(log.start(app->uninstallInfo.installFolder(), u"uninstall", 0));
    EXPECT_TRUE(log.printf(u"kept %d", 2));
    InstallListener& listener = log;
    listener.onInstallFailed(7);
    listener.onPackageInstallError(3, u"Server", -5);
    listener.onPackageInstallError(3, nullptr, -5);
    log.stop();
    std::vector<Q7String> names;
    listFiles(app->uninstallInfo.installFolder(), u"txt", &names);
    ASSERT_EQ(names.size(), 1u);
    const std::string text = machine->readFile(app->uninstallInfo.installFolder().str() + u"\\" + names[0].str());
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(text.find("]kept 2"), std::string::npos) << text;
    EXPECT_NE(text.find("]onInstallFailed reason : 7"), std::string::npos);
    EXPECT_NE(text.find("]onPackageInstallError Server reason : 3, errorCode = -5"), std::string::npos);
    EXPECT_EQ(text.find("(null)"), std::string::npos);
}

// The install root is made full, and refused when it is no folder of the suite's own; the
// program's own place gives one only from "<root>\\InstallUpdate".
// A text given as "Path", the root taken from it (empty when refused) and the reason of a refusal.
struct RootCase {
    const char16_t* text;
    const char16_t* root;
    const char* reason;
};

void expectRootsJudged(const std::vector<RootCase>& cases) {
    for (const RootCase& c : cases) {
        SCOPED_TRACE(Q7String(c.text).toStdString());
        Q7String reason;
        EXPECT_EQ(checkedInstallRoot(Q7String(c.text), &reason).str(), std::u16string(c.root));
        EXPECT_EQ(reason.toStdString(), c.reason);
    }
}

TEST(InstallRoot, IsMadeFullOrRefusedWithItsReason) {
    const auto machine = MachineBuilder().build();
    expectRootsJudged({
        {u"C:\\Program Files\\MALVO\\", u"C:\\Program Files\\MALVO", ""},
        {u"d:/Suites//MALVO/.", u"D:\\Suites\\MALVO", ""},
        {u"C:\\Program Files\\MALVO\\Update\\..", u"C:\\Program Files\\MALVO", ""},
        {u"", u"", "it is empty"},
        {u"\\Program Files\\MALVO", u"", "not a full local path"},
        {u"C:MALVO", u"", "not a full local path"},
        {u"\\\\server\\share\\MALVO", u"", "not a full local path"},
        {u"C:\\", u"", "not a folder below a drive root"},
        {u"C:\\Program Files\\MALVO\\..\\..", u"", "not a folder below a drive root"},
        {u"C:\\Windows", u"", "the Windows folder"},
        {u"C:\\Windows\\System32\\MALVO", u"", "the Windows folder"},
        {u"C:\\Program Files\\MALVO\\..", u"", "a folder of the system's"},
        {u"C:\\Program Files (x86)", u"", "a folder of the system's"},
        // The native folders of a 64-bit Windows, which this 32-bit program calls "W6432".
        {u"C:\\Program Files\\Common Files", u"", "a folder of the system's"},
        {u"C:\\Program Files (x86)\\Common Files", u"", "a folder of the system's"},
        {u"C:\\ProgramData", u"", "a folder of the system's"},
        {u"C:\\Users", u"", "the user profiles"},
        {u"C:\\Users\\User", u"", "a user profile"},
    });
    // The profile is judged as Windows makes the path full.
    for (const char16_t* profile : {u"C:\\Users\\User\\", u"C:\\Users\\User\\.", u"C:/Users/User/"})
        EXPECT_EQ(std::u16string(systemFolderRefusal(profile)), u"a user profile") << Q7String(profile).toStdString();

    // The program's place gives a root only where the suite's registered service lies too.
    const Q7String program(u"C:\\Program Files\\MALVO\\installupdate\\Uninstall.exe");
    Q7String reason;
    EXPECT_TRUE(installRootOfProgramPlace(program, &reason).isEmpty());
    EXPECT_EQ(reason.toStdString(),
              "no service of the suite is registered for a program in it, and no installed product of the suite lies there");
    EXPECT_TRUE(suiteRecordLeft().isEmpty());
    wsi::ServiceRecord service;
    service.name = u"Q7UpdateServer";
    service.imagePath = u"\"C:\\Program Files\\MALVO\\Update\\Q7UpdateServer.exe\"";
    wsi::testkit::declareService(service);
    EXPECT_EQ(installRootOfProgramPlace(program).str(), u"C:\\Program Files\\MALVO");
    EXPECT_EQ(suiteRecordLeft().toStdString(), "the service Q7UpdateServer");
    EXPECT_TRUE(installRootOfProgramPlace(Q7String(u"C:\\Program Files\\MALVO\\Bin\\Uninstall.exe")).isEmpty());
    EXPECT_TRUE(installRootOfProgramPlace(Q7String(u"C:\\InstallUpdate\\Uninstall.exe")).isEmpty());
}

// The suite's service places the suite only at the folder whose "Update", "Server" or "Client"
// holds its program: a copy of the install folder above, below or beside the suite (a name that
// differs only by a last blank or period, a short or final spelling) takes no root.
TEST(InstallRoot, ProgramPlaceAgreedOnlyWhereTheServicePlacesTheSuite) {
    const auto machine = MachineBuilder().build();
    for (const char16_t* folder : {u"C:\\Video\\MALVO\\Update", u"C:\\Video\\MALVO \\InstallUpdate",
                                   u"C:\\Video\\MALVO..\\InstallUpdate", u"C:\\Video\\InstallUpdate"})
        std::filesystem::create_directories(machine->hostPath(folder));
    wsi::ServiceRecord service;
    service.name = u"Q7UpdateServer";
    service.imagePath = u"\"C:\\Video\\MALVO\\Update\\Q7UpdateServer.exe\" -service";
    wsi::testkit::declareService(service);
    const struct {
        const char16_t* program;
        const char16_t* root;
    } cases[] = {
        {u"C:\\Video\\MALVO\\InstallUpdate\\Uninstall.exe", u"C:\\Video\\MALVO"},
        {u"\\\\?\\C:\\Video\\MALVO\\InstallUpdate\\Uninstall.exe", u"C:\\Video\\MALVO"},
        {u"C:\\Video\\InstallUpdate\\Uninstall.exe", u""},
        {u"C:\\Video\\MALVO\\Update\\InstallUpdate\\Uninstall.exe", u""},
        {u"C:\\Video\\MALVO\\InstallUpdate\\InstallUpdate\\Uninstall.exe", u""},
        {u"C:\\Video\\MALVO \\InstallUpdate\\Uninstall.exe", u""},
        {u"C:\\Video\\MALVO..\\InstallUpdate\\Uninstall.exe", u""},
        {u"\\\\?\\C:\\Video\\MALVO.\\InstallUpdate\\Uninstall.exe", u""},
        // As the loader names the program: its names as they are.
        {u"C:\\Video\\MALVO.\\InstallUpdate\\Uninstall.exe", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Q7String(c.program).toStdString());
        Q7String reason;
        EXPECT_EQ(installRootOfProgramPlace(Q7String(c.program), &reason).str(), std::u16string(c.root));
        EXPECT_EQ(reason.isEmpty(), std::u16string(c.root).size() > 0) << reason.toStdString();
    }
    EXPECT_TRUE(suiteServiceRegisteredAt(Q7String(u"C:\\Video\\MALVO")));
    EXPECT_FALSE(suiteServiceRegisteredAt(Q7String(u"C:\\Video")));
    EXPECT_FALSE(suiteServiceRegisteredAt(Q7String(u"C:\\Video\\MALVO \\")));
}

// A user's own preference is no installed suite; the machine's key is, whatever it holds.
TEST(InstallRoot, AUsersPreferenceIsNoRecordOfTheSuite) {
    {
        const auto machine =
            MachineBuilder().regDword("HKCU", u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", 0).build();
        EXPECT_TRUE(suiteRecordLeft().isEmpty()) << suiteRecordLeft().toStdString();
    }
    const auto machine = MachineBuilder().regDword("HKLM", u"SOFTWARE\\WOW6432Node\\MALVO", u"ProgramTypes", 0).build();
    EXPECT_EQ(suiteRecordLeft().toStdString(), "the key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO");
}

// Without the suite's service, an installed product of the suite agrees with the program's place
// only where its entry in the programs list puts it; a product of another maker never does.
TEST(InstallRoot, ProgramPlaceAgreedByTheInstalledProductsPlace) {
    const Q7String program(u"C:\\Suites\\MALVO\\InstallUpdate\\Uninstall.exe");
    const struct {
        const char* name;
        const char16_t* upgradeCode;
        const char16_t* location;  // the entry's "InstallLocation"; null: no entry
        bool view64;
        const char16_t* root;
    } cases[] = {
        {"TheSuitesProductAtTheRoot", u"{EF02F536-D558-4315-A768-E3079F669666}", u"C:\\Suites\\MALVO\\", true,
         u"C:\\Suites\\MALVO"},
        {"AtTheRootInThe32BitView", u"{EF02F536-D558-4315-A768-E3079F669666}", u"c:/suites/malvo", false,
         u"C:\\Suites\\MALVO"},
        // A product installed in a folder below places no suite at the folder above it.
        {"BelowTheRoot", u"{EF02F536-D558-4315-A768-E3079F669666}", u"C:\\Suites\\MALVO\\Update\\", true, u""},
        {"AtAFolderBesideWithABlank", u"{EF02F536-D558-4315-A768-E3079F669666}", u"C:\\Suites\\MALVO \\", true, u""},
        {"TheSuitesProductElsewhere", u"{EF02F536-D558-4315-A768-E3079F669666}", u"C:\\Program Files\\MALVO\\", true, u""},
        {"TheSuitesProductWithoutEntry", u"{EF02F536-D558-4315-A768-E3079F669666}", nullptr, true, u""},
        {"AnotherMakersProductAtTheRoot", u"{00000000-1111-2222-3333-444444444444}", u"C:\\Suites\\MALVO\\", true, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto machine = MachineBuilder().architecture(true).build();
        wsi::ProductRecord product;
        product.upgradeCode = c.upgradeCode;
        product.productCode = wsi::testkit::productCodeFor(c.upgradeCode);
        product.name = u"Product";
        wsi::testkit::declareProduct(product);
        const std::u16string key = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product.productCode;
        if (c.location != nullptr) {
            HKEY entry = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                                      KEY_WRITE | (c.view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY), nullptr, &entry, nullptr),
                      ERROR_SUCCESS);
            const std::u16string location(c.location);
            RegSetValueExW(entry, u"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                           static_cast<DWORD>((location.size() + 1) * sizeof(char16_t)));
            RegCloseKey(entry);
        }
        EXPECT_EQ(installRootOfProgramPlace(program).str(), std::u16string(c.root));
        // The suite's product is a record of the suite wherever it lies.
        const bool suites = std::u16string(c.upgradeCode)[1] != u'0';
        EXPECT_EQ(suiteRecordLeft().isEmpty(), !suites);
    }
}

// System folders moved to another folder, with a junction at their usual names, are refused as
// the folders they are; a root beside them is not.
TEST(InstallRoot, SystemFoldersMovedBehindJunctionsAreRefusedWhereTheyLie) {
    const auto machine = MachineBuilder().build();
    namespace fs = std::filesystem;
    // From, to.
    const std::pair<const char16_t*, const char16_t*> moves[] = {
        {u"C:\\ProgramData", u"C:\\Data\\ProgramData"},
        {u"C:\\Users", u"C:\\Data\\Users"},
        {u"C:\\Data\\Users\\Other", u"C:\\Profiles\\Other"},
        {u"C:\\Windows", u"C:\\System\\Windows"},
    };
    for (const char16_t* folder : {u"C:\\ProgramData\\Microsoft", u"C:\\Users\\User\\Downloads",
                                   u"C:\\Users\\Other\\Documents", u"C:\\Windows\\System32"})
        fs::create_directories(machine->hostPath(folder));
    for (const auto& [from, to] : moves) {
        fs::create_directories(fs::path(machine->hostPath(to)).parent_path());
        fs::rename(machine->hostPath(from), machine->hostPath(to));
        machine->link(from, wsi::testkit::TestMachine::driveTarget(to));
    }
    expectRootsJudged({
        {u"C:\\Data\\ProgramData", u"", "a folder of the system's"},
        {u"C:\\Data", u"", "the user profiles"},
        {u"C:\\Data\\Users", u"", "the user profiles"},
        {u"C:\\Data\\Users\\User", u"", "a user profile"},
        {u"C:\\Profiles\\Other", u"", "a user profile"},
        {u"C:\\Profiles", u"", "a user profile"},
        {u"C:\\System\\Windows\\MALVO", u"", "the Windows folder"},
        {u"C:\\System", u"", "the Windows folder"},
        // What the junctions do not reach stays a folder like any other.
        {u"C:\\Data\\MALVO", u"C:\\Data\\MALVO", ""},
        {u"C:\\Data\\ProgramData\\MALVO", u"C:\\Data\\ProgramData\\MALVO", ""},
        {u"C:\\Profiles\\Other\\Downloads\\MALVO", u"C:\\Profiles\\Other\\Downloads\\MALVO", ""},
    });
}

// A root is judged by the folder it reaches through links: a refused folder is refused, and a
// link elsewhere is taken only for the folder whose install folder holds the running program
// (a suite moved and reached through a link at its old place).
TEST(InstallRoot, ThroughALinkIsJudgedByTheFolderItReaches) {
    const auto machine = MachineBuilder().build();
    for (const char16_t* folder : {u"C:\\Users\\User", u"C:\\Program Files\\Other\\InstallUpdate",
                                   u"C:\\Moved\\MALVO\\InstallUpdate", u"C:\\Windows\\System32"})
        std::filesystem::create_directories(machine->hostPath(folder));
    const struct {
        const char16_t* link;
        const char16_t* target;
    } links[] = {
        {u"C:\\Documents and Settings", u"C:\\Users"},
        {u"C:\\ProgramData\\Application Data", u"C:\\ProgramData"},
        {u"C:\\Suite", u"C:\\Program Files\\Other"},
        {u"C:\\Program Files\\MALVO", u"C:\\Moved\\MALVO"},
        {u"C:\\Sys", u"C:\\Windows\\System32"},
    };
    for (const auto& l : links) machine->link(l.link, wsi::testkit::TestMachine::driveTarget(l.target));
    // A link that leads off every drive of the machine (as to a network share).
    machine->link(u"C:\\Share", (machine->root().parent_path() / "elsewhere").string());
    const std::u16string suiteProgram = u"C:\\Program Files\\MALVO\\InstallUpdate\\Uninstall.exe";
    const struct {
        const char16_t* text;
        std::u16string program;
        const char16_t* root;
        const char* reason;
    } cases[] = {
        {u"C:\\Documents and Settings", suiteProgram, u"", "the user profiles, reached through a link (C:\\Users)"},
        {u"C:\\Documents and Settings\\User\\", suiteProgram, u"", "a user profile, reached through a link (C:\\Users\\User)"},
        {u"C:\\ProgramData\\Application Data", suiteProgram, u"",
         "a folder of the system's, reached through a link (C:\\ProgramData)"},
        {u"C:\\Sys\\MALVO", suiteProgram, u"", "the Windows folder, reached through a link (C:\\Windows\\System32\\MALVO)"},
        {u"C:\\Suite", suiteProgram, u"",
         "not the folder of this program's suite, reached through a link (C:\\Program Files\\Other)"},
        // The running program is the other program's folder's own only when it lies there.
        {u"C:\\Suite", u"C:\\Suite\\InstallUpdate\\Uninstall.exe", u"C:\\Suite", ""},
        {u"C:\\Program Files\\MALVO", suiteProgram, u"C:\\Program Files\\MALVO", ""},
        {u"C:\\Program Files\\MALVO\\", u"C:\\Moved\\MALVO\\InstallUpdate\\Uninstall.exe", u"C:\\Program Files\\MALVO", ""},
        {u"C:\\Program Files\\MALVO", u"C:\\Users\\User\\MALVO\\InstallUpdate\\Uninstall.exe", u"",
         "not the folder of this program's suite, reached through a link (C:\\Moved\\MALVO)"},
        {u"C:\\Program Files\\MALVO", u"", u"", "not the folder of this program's suite, reached through a link (C:\\Moved\\MALVO)"},
        {u"C:\\Share\\MALVO", suiteProgram, u"", "the folder it reaches through a link cannot be told"},
        {u"\\\\?\\C:\\Program Files\\MALVO", u"\\\\?\\C:\\Moved\\MALVO\\InstallUpdate\\Uninstall.exe",
         u"C:\\Program Files\\MALVO", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Q7String(c.text).toStdString() + " run from " + Q7String(c.program.c_str()).toStdString());
        Q7String reason;
        EXPECT_EQ(checkedInstallRoot(Q7String(c.text), &reason, Q7String(c.program.c_str())).str(), std::u16string(c.root));
        EXPECT_EQ(reason.toStdString(), c.reason);
    }
}

}  // namespace
