// The administration and federation services' older configuration files converted into their
// setup files on a simulated machine: the port carried over, the service's product in the
// setup file, and the old file kept until the setup file is complete.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "Q7ProductInfo/Q7ServiceProductInfo.h"
#include "Q7Setup/ConfigurationSet.h"
#include "Q7Setup/Q7SetupFile.h"
#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/PackageWorkers.h"
#include "admin/ConfigFile.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"
#include "wsi/testkit.h"

namespace {

using namespace Morv;
using wsi::testkit::MachineBuilder;
using wsi::testkit::TestMachine;

const std::u16string kRoot = u"C:\\Program Files\\MALVO";
const std::u16string kServer = kRoot + u"\\Server";
const std::u16string kAdminConfig = u"AdministrationServiceConfig.conf";
const std::u16string kFederationConfig = u"FederationServiceConfig.conf";
const std::u16string kAdminSetup = u"AdministrationServiceRegistry.dat";
const std::u16string kFederationSetup = u"FederationServiceRegistry.dat";
// OEM 4 carries the OEM number 120 in the services' product informations.
constexpr int32_t kOem = 4;
constexpr uint32_t kOemNumber = 120;
constexpr int32_t kGermanIndex = 1;

// A service's file that holds its address but no port item.
class PortlessConfig : public ConfigFile {
public:
    using ConfigFile::ConfigFile;
    void archive(Q7Archive& archive) const override { archive.writeObject(2, Q7String(u"10.1.2.3"), u""); }
};

enum class OldFile { None, Port12345, Portless, Damaged };

// What a setup file holds, read back as the service reads it.
struct SetupBack {
    bool opened = false;
    std::shared_ptr<Q7ProductInfo> product;
    uint32_t productCode = 0;
    std::map<uint32_t, uint32_t> ports;
};

class ServiceSetupConversion : public ::testing::Test {
protected:
    void SetUp() override {
        savedIdentity_ = productIdentity;
        savedTable_ = currentStringTable;
        productIdentity.oemCode = kOem;
        newMachine();
    }
    void TearDown() override {
        productIdentity = savedIdentity_;
        currentStringTable = savedTable_;
        machine_.reset();
    }

    void newMachine() {
        machine_.reset();
        machine_ = MachineBuilder().folder(kServer).build();
    }

    static std::u16string server(const std::u16string& name) { return kServer + u"\\" + name; }

    // Writes the service's old file as the service itself stores it.
    void writeOldFile(int32_t packageId, OldFile kind) {
        const bool federation = packageId == FederationServicePackage;
        const Q7String name(federation ? kFederationConfig : kAdminConfig);
        const Q7String folder(kServer);
        if (kind == OldFile::Port12345) {
            std::unique_ptr<AdministrationServiceConfig> config =
                federation ? std::make_unique<FederationServiceConfig>(name, folder)
                           : std::make_unique<AdministrationServiceConfig>(name, folder);
            config->listeningPort = 12345;
            config->save();
        } else if (kind == OldFile::Portless) {
            PortlessConfig(name, folder).save();
        } else if (kind == OldFile::Damaged) {
            machine_->writeFile(server(name.str()), "\x01\x02 not an archive");
        }
    }

    bool convert(int32_t packageId) {
        ZelboBaseQpv worker(packageId);
        worker.setPaths(Q7String(kRoot), Q7String(kRoot + u"\\Install"));
        return worker.convertServiceConfiguration();
    }

    static SetupBack readSetup(const std::u16string& path) {
        SetupBack back;
        Q7SetupFile reader(Q7SetupFile::FORMAT_BINARY);
        if (!reader.backEnd().openFile(Q7String(path), true)) return back;
        back.product = reader.backEnd().productInfo();
        ConfigurationSet set(back.product.get());
        set.unarchive(reader.backEnd().archive());
        reader.close();
        back.opened = true;
        back.productCode = set.Product;
        back.ports = set.networkConfig().lan.PortMap;
        return back;
    }

    // The names in the Server folder.
    std::set<std::u16string> serverFiles() const {
        std::set<std::u16string> names;
        const std::filesystem::path folder = machine_->hostPath(kServer);
        if (!std::filesystem::exists(folder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            names.insert(std::u16string(name.begin(), name.end()));
        }
        return names;
    }

    std::unique_ptr<TestMachine> machine_;
    ProductIdentity savedIdentity_;
    StringTable savedTable_ = nullptr;
};

// Service type 1 is the administration service's product 30011, type 11 the federation
// service's 30001; the other ports are the service's defaults.
void expectServiceSetup(const SetupBack& back, int32_t packageId, uint32_t port, const std::u16string& name) {
    const bool federation = packageId == FederationServicePackage;
    ASSERT_TRUE(back.opened);
    ASSERT_TRUE(back.product);
    if (federation)
        EXPECT_EQ(typeid(*back.product), typeid(Q7ProductInfo_Zelbo_FederationService));
    else
        EXPECT_EQ(typeid(*back.product), typeid(Q7ProductInfo_Zelbo_AdminService));
    EXPECT_EQ(back.productCode, federation ? 30001u : 30011u);
    EXPECT_EQ(back.product->oem, kOemNumber);
    EXPECT_EQ(back.product->name, Q7String(name));
    const std::map<uint32_t, uint32_t> ports = {{7, port}, {8, 11002}, {9, 11004}, {10, 11003}};
    EXPECT_EQ(back.ports, ports);
}

TEST_F(ServiceSetupConversion, TheOldFilesPortBecomesTheSetupFilesServicePort) {
    struct Case {
        int32_t packageId;
        OldFile old;
        uint32_t port;
    };
    const Case cases[] = {
        {AdministrationServicePackage, OldFile::Port12345, 12345},
        {AdministrationServicePackage, OldFile::Portless, 11001},
        {AdministrationServicePackage, OldFile::Damaged, 11001},
        {FederationServicePackage, OldFile::Port12345, 12345},
        {FederationServicePackage, OldFile::Portless, 11000},
        {FederationServicePackage, OldFile::Damaged, 11000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "package " << c.packageId << " old file " << static_cast<int>(c.old));
        newMachine();
        writeOldFile(c.packageId, c.old);
        const bool federation = c.packageId == FederationServicePackage;
        const std::u16string setup = federation ? kFederationSetup : kAdminSetup;
        ASSERT_TRUE(convert(c.packageId));
        // The old file is gone and nothing but the setup file is left.
        EXPECT_EQ(serverFiles(), std::set<std::u16string>{setup});
        expectServiceSetup(readSetup(server(setup)), c.packageId, c.port,
                           federation ? u"Federation Service" : u"Administration Service");
    }
}

// The service's display name is the text of the language in use.
TEST_F(ServiceSetupConversion, TheServicesNameIsInTheCurrentLanguage) {
    currentStringTable = stringTableForLanguage(kGermanIndex, kOem, 0);
    ASSERT_NE(currentStringTable, nullptr);
    writeOldFile(AdministrationServicePackage, OldFile::Port12345);
    writeOldFile(FederationServicePackage, OldFile::Portless);
    ASSERT_TRUE(convert(AdministrationServicePackage));
    ASSERT_TRUE(convert(FederationServicePackage));
    expectServiceSetup(readSetup(server(kAdminSetup)), AdministrationServicePackage, 12345, u"Verwaltungsdienst");
    expectServiceSetup(readSetup(server(kFederationSetup)), FederationServicePackage, 11000, u"Verbunddienst");
}

// Nothing to convert: true, and nothing is created, not even the Server folder.
TEST_F(ServiceSetupConversion, WithoutAnOldFileNothingIsCreated) {
    for (int32_t id : {AdministrationServicePackage, FederationServicePackage}) {
        EXPECT_TRUE(convert(id)) << id;
        EXPECT_TRUE(serverFiles().empty()) << id;
    }
    machine_.reset();
    machine_ = MachineBuilder().folder(kRoot).build();
    for (int32_t id : {AdministrationServicePackage, FederationServicePackage}) {
        EXPECT_TRUE(convert(id)) << id;
        EXPECT_FALSE(machine_->exists(kServer)) << id;
    }
}

// Only the administration and federation packages have a file to convert: the others leave
// both old files where they are.
TEST_F(ServiceSetupConversion, OtherPackagesConvertNothing) {
    writeOldFile(AdministrationServicePackage, OldFile::Port12345);
    writeOldFile(FederationServicePackage, OldFile::Port12345);
    const std::string admin = machine_->readFile(server(kAdminConfig));
    const std::string federation = machine_->readFile(server(kFederationConfig));
    const int32_t others[] = {-1, 0, UpdateServicePackage, MalvoPackage, 5, PersonMatchServicePackage,
                              MalvoClientPackage, MalvoClientCommonPackage, packageCount};
    for (int32_t id : others) {
        EXPECT_TRUE(convert(id)) << id;
        EXPECT_EQ(serverFiles(), (std::set<std::u16string>{kAdminConfig, kFederationConfig})) << id;
    }
    EXPECT_EQ(machine_->readFile(server(kAdminConfig)), admin);
    EXPECT_EQ(machine_->readFile(server(kFederationConfig)), federation);
}

// A read-only old file is read, and it goes once the setup file is written: a later run finds
// nothing to convert over the setup the service keeps.
TEST_F(ServiceSetupConversion, AReadOnlyOldFileIsConvertedAndGoes) {
    writeOldFile(AdministrationServicePackage, OldFile::Port12345);
    const std::u16string old = server(kAdminConfig);
    ASSERT_TRUE(SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_FALSE(DeleteFileW(old.c_str()));
    ASSERT_TRUE(convert(AdministrationServicePackage));
    EXPECT_EQ(serverFiles(), std::set<std::u16string>{kAdminSetup});
    expectServiceSetup(readSetup(server(kAdminSetup)), AdministrationServicePackage, 12345, u"Administration Service");
}

// A read-only old file that has a second name (a user's own hard link) keeps its attribute and
// its name: the attribute belongs to the user's file too.
TEST_F(ServiceSetupConversion, AReadOnlyOldFileWithASecondNameKeepsItsAttribute) {
    writeOldFile(AdministrationServicePackage, OldFile::Port12345);
    const std::u16string old = server(kAdminConfig);
    const std::u16string users = u"C:\\Users\\mine.conf";
    std::filesystem::create_directories(machine_->hostPath(u"C:\\Users"));
    std::filesystem::create_hard_link(machine_->hostPath(old), machine_->hostPath(users));
    ASSERT_TRUE(SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(convert(AdministrationServicePackage));
    const DWORD attributes = GetFileAttributesW(users.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
}

// A second run finds no old file and leaves the setup file as the first run wrote it.
TEST_F(ServiceSetupConversion, ASecondRunChangesNothing) {
    writeOldFile(FederationServicePackage, OldFile::Port12345);
    ASSERT_TRUE(convert(FederationServicePackage));
    const std::string written = machine_->readFile(server(kFederationSetup));
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(convert(FederationServicePackage));
    EXPECT_EQ(machine_->readFile(server(kFederationSetup)), written);
    EXPECT_EQ(serverFiles(), std::set<std::u16string>{kFederationSetup});
}

// When the setup file cannot be written, the old file stays with the service's settings and
// the setup file that was there is untouched; once the cause is gone a second run converts.
TEST_F(ServiceSetupConversion, AFailedSaveKeepsTheOldFileForTheNextRun) {
    enum class Cause { HeldOpen, ReadOnlySetup, FolderInTheWay };
    for (const Cause cause : {Cause::HeldOpen, Cause::ReadOnlySetup, Cause::FolderInTheWay}) {
        SCOPED_TRACE(static_cast<int>(cause));
        newMachine();
        writeOldFile(AdministrationServicePackage, OldFile::Port12345);
        const std::u16string setup = server(kAdminSetup);
        const std::string old = machine_->readFile(server(kAdminConfig));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (cause == Cause::FolderInTheWay) {
            ASSERT_TRUE(CreateDirectoryW(setup.c_str(), nullptr));
        } else {
            machine_->writeFile(setup, "the running service's setup");
        }
        if (cause == Cause::HeldOpen) {
            // The running service holds its setup file: it may be read and written, not replaced.
            held = CreateFileW(setup.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        } else if (cause == Cause::ReadOnlySetup) {
            ASSERT_TRUE(SetFileAttributesW(setup.c_str(), FILE_ATTRIBUTE_READONLY));
        }

        EXPECT_FALSE(convert(AdministrationServicePackage));
        EXPECT_EQ(machine_->readFile(server(kAdminConfig)), old);
        EXPECT_EQ(serverFiles(), (std::set<std::u16string>{kAdminConfig, kAdminSetup}));
        if (cause != Cause::FolderInTheWay) {
            EXPECT_EQ(machine_->readFile(setup), "the running service's setup");
        }

        if (cause == Cause::HeldOpen) CloseHandle(held);
        if (cause == Cause::ReadOnlySetup) SetFileAttributesW(setup.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (cause == Cause::FolderInTheWay) RemoveDirectoryW(setup.c_str());
        ASSERT_TRUE(convert(AdministrationServicePackage));
        EXPECT_EQ(serverFiles(), std::set<std::u16string>{kAdminSetup});
        expectServiceSetup(readSetup(setup), AdministrationServicePackage, 12345, u"Administration Service");
    }
}

}  // namespace
