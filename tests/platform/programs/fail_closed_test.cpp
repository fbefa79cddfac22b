// A damaged registry hive never reads as "nothing there": the services, installer and
// firewall functions and the stand-in tools fail with a corruption error, so a removal
// cannot skip everything and report success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <functional>

#include "msi.h"
#include "windows.h"
#include "winsvc.h"
#include "wsi/path.h"
#include "wsi/process_table.h"
#include "wsi/registry_store.h"
#include "wsi/testkit_programs.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

// The declared product carries both codes: the enumeration looks it up by this one, while msiexec
// is given the product code.
constexpr const char16_t* kUpgradeCode = u"{11111111-2222-3333-4444-555555555555}";
constexpr const char16_t* kProductCode = u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// The machine's tools, one service, one product and one firewall rule.
void declareRecords(const TestMachine& machine) {
    systemTools(machine);
    ServiceRecord s;
    s.name = u"Q7UpdateServer";
    declareService(s);
    ProductRecord p;
    p.productCode = kProductCode;
    p.upgradeCode = kUpgradeCode;
    p.name = u"Update service";
    declareProduct(p);
    FirewallRule rule;
    rule.name = u"Q7UpgradeServerService.exe";
    declareFirewallRule(rule);
}

// Gives each test its own machine holding the declared records. The hive is still sound after
// SetUp; a test damages it when it chooses to.
class FailClosed : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = MachineBuilder().clockScale(0.01).build();
        declareRecords(*machine_);
    }
    void TearDown() override {
        // Started programs are ended while the machine they run on still exists; only then is it
        // destroyed.
        endStartedPrograms();
        machine_.reset();
    }
    // One line of HKLM.reg made unreadable.
    void damageHive() const {
        // Append mode leaves every declared record in the file, so only the unreadable value,
        // whose "zz" is no hexadecimal number, can cause the failures. The temporary stream closes
        // at the end of the statement, so the line is on disk when this returns.
        std::ofstream(machine_->root() / "registry" / "HKLM.reg", std::ios::app) << "\"Broken\"=dword:zz\n";
    }
    std::unique_ptr<TestMachine> machine_;
};

TEST_F(FailClosed, TheServicesInstallerAndFirewallReportTheDamage) {
    damageHive();
    // Opening the manager succeeds even with the damaged hive; the corruption is expected from the
    // calls made through it.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    struct Case {
        const char* what;
        // Zero stands for success. Service calls yield GetLastError, the installer function its
        // own return value, and the tools their exit code, so one comparison serves all of them.
        std::function<DWORD()> call;  // the error the call reports
        DWORD expected;
    } cases[] = {
        {"OpenServiceW",
         [&]() -> DWORD {
             SC_HANDLE s = OpenServiceW(manager, u"Q7UpdateServer", SERVICE_ALL_ACCESS);
             if (s != nullptr) CloseServiceHandle(s);
             return s != nullptr ? 0 : GetLastError();
         },
         ERROR_REGISTRY_CORRUPT},
        {"OpenServiceW of a missing service",
         [&]() -> DWORD {
             // Here "does not exist" would be the ordinary answer, and a remover would take it for
             // work already done. The corruption has to win over it.
             SC_HANDLE s = OpenServiceW(manager, u"Missing", GENERIC_READ);
             return s != nullptr ? 0 : GetLastError();
         },
         ERROR_REGISTRY_CORRUPT},
        {"CreateServiceW",
         [&]() -> DWORD {
             // The name is not among the declared records, so an unreadable hive must not be taken
             // for one in which the name is free.
             SC_HANDLE s = CreateServiceW(manager, u"New", u"New", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                          SERVICE_AUTO_START, SERVICE_ERROR_IGNORE, u"C:\\new.exe", nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
             return s != nullptr ? 0 : GetLastError();
         },
         ERROR_REGISTRY_CORRUPT},
        {"MsiEnumRelatedProductsW",
         []() -> DWORD {
             // A braced GUID has 38 characters: 32 digits, 4 hyphens and 2 braces. The 39th holds
             // the terminator.
             WCHAR product[39] = {};
             return MsiEnumRelatedProductsW(kUpgradeCode, 0, 0, product);
         },
         ERROR_BAD_CONFIGURATION},
        {"msiexec /x", []() -> DWORD { return runAndWait(std::u16string(u"msiexec /x \"") + kProductCode + u"\" /qn"); }, 1},
        {"netsh delete rule",
         []() -> DWORD {
             // The exit code is the only sign a script gets. The expected value is 1 here and for
             // msiexec, whereas sc exits with the registry error itself.
             return runAndWait(u"netsh advfirewall firewall delete rule name=\"Q7UpgradeServerService.exe\"");
         },
         1},
        {"sc delete", []() -> DWORD { return runAndWait(u"sc delete Q7UpdateServer"); }, ERROR_REGISTRY_CORRUPT},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's name
    // tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    CloseServiceHandle(manager);
}

// A hive that was damaged after this process had read it: a bad value line appended, or its
// last line cut off (a torn write of another writer). The stores read it anew and answer the
// corruption as the registry functions do, never "does not exist" from what they saw before.
class DamagedAfterRead : public FailClosed, public ::testing::WithParamInterface<const char*> {
protected:
    void damage() const {
        const auto file = machine_->root() / "registry" / "HKLM.reg";
        // The whole text is read before the stream below truncates the same file.
        std::string text = readWholeFile(file);
        // The parameter is a C string; wrapping it compares the characters and not the pointers.
        if (std::string(GetParam()) == "appended") {
            text += "\"Broken\"=dword:zz\n";
        } else {
            // The last line loses its end: a value's data cut in the middle.
            ASSERT_GE(text.size(), 8u);
            // Drops the last five characters, so 200 become 195. The check above keeps the
            // unsigned subtraction from wrapping; when it fails it leaves only this method, with
            // the file untouched.
            text.resize(text.size() - 5);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
};

TEST_P(DamagedAfterRead, TheServicesAndTheInstallerReportTheCorruption) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    // Returns 0 when the service opens and the last error otherwise, so the same helper serves
    // before and after the damage.
    auto openService = [&](const char16_t* name) -> DWORD {
        SC_HANDLE s = OpenServiceW(manager, name, GENERIC_READ);
        if (s != nullptr) CloseServiceHandle(s);
        return s != nullptr ? 0 : GetLastError();
    };
    auto related = [] {
        WCHAR product[39] = {};
        return static_cast<DWORD>(MsiEnumRelatedProductsW(kUpgradeCode, 0, 0, product));
    };
    // Asks the registry directly, with no service or installer code between: the reference the
    // stores' answers are held against.
    auto openKey = [] {
        HKEY key = nullptr;
        const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &key);
        if (key != nullptr) RegCloseKey(key);
        return static_cast<DWORD>(rc);
    };
    // Read once while sound, so that anything this process keeps of the hive is warm.
    ASSERT_EQ(openService(u"Q7UpdateServer"), 0u);
    // Success here proves the product is found in the sound hive, so the later error can come only
    // from the damage.
    ASSERT_EQ(related(), 0u);
    ASSERT_EQ(openKey(), 0u);
    damage();
    EXPECT_EQ(openKey(), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(openService(u"Q7UpdateServer"), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(openService(u"Missing"), static_cast<DWORD>(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(related(), static_cast<DWORD>(ERROR_BAD_CONFIGURATION));
    CloseServiceHandle(manager);
}

// Only "appended" is compared by name; any other value added here would take the cutting branch.
INSTANTIATE_TEST_SUITE_P(Hive, DamagedAfterRead, ::testing::Values("appended", "cut"));

TEST_F(FailClosed, AByteOrderMarkIsRead) {
    const auto file = machine_->root() / "registry" / "HKCU.reg";
    // The three bytes of the UTF-8 mark stand directly before the header line. The escape \xBF
    // ends there because W is not a hexadecimal digit; a letter from A to F would be swallowed
    // into it.
    wsi::writeFileAtomically(file, "\xEF\xBB\xBFWSI registry hive 1\n[Software\\MALVO]\n\"Value\"=dword:00000007\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\MALVO", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(key);
}

// A hive rewritten in place with the same size and time is still read anew: the cache goes by
// the generation the file carries.
TEST_F(FailClosed, TheHiveCacheFollowsTheGeneration) {
    const auto file = machine_->root() / "registry" / "HKCU.reg";
    // Both arguments are single characters, so every version has the same length: write('2', '2')
    // differs from write('1', '1') only in the generation and the last digit of the value.
    auto write = [&](char digit, char generation) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "WSI registry hive 1\n; generation " << generation << "\n[Software\\MALVO]\n\"Value\"=dword:0000000" << digit
            << "\n";
    };
    auto read = [] {
        HKEY key = nullptr;
        DWORD value = 0;
        DWORD size = sizeof value;
        // A failed open gives a value no write uses, so it cannot pass for 1 or 2. A failed query
        // leaves 0, which also matches neither.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\MALVO", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFFu;
        RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(key);
        return static_cast<unsigned>(value);
    };
    write('1', '1');
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_EQ(read(), 1u);
    write('2', '2');
    // Puts back the access and modification times taken before the first read. With size and times
    // equal, the generation line is what tells the rewritten hive from the cached one; a stale
    // cache would answer 1 below.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(read(), 2u);
}

}  // namespace

namespace {

// Keeps one manager handle open through each test and provides a program set to run on, so that a
// started service does not end by itself.
class ServiceStore : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = MachineBuilder().clockScale(0.01).build();
        systemTools(*machine_);
        fakeProgram(*machine_, kProgram, "run=forever\n");
        manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager_, nullptr);
    }
    void TearDown() override {
        CloseServiceHandle(manager_);
        endStartedPrograms();
        machine_.reset();
    }
    SC_HANDLE create(const std::u16string& name) const {
        // The path contains spaces and is therefore quoted. Demand start means nothing runs until
        // a test calls StartServiceW. The joined string lives until the call returns, so its
        // pointer stays valid.
        return CreateServiceW(manager_, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                              SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, (u"\"" + kProgram + u"\"").c_str(), nullptr,
                              nullptr, nullptr, nullptr, nullptr);
    }
    const std::u16string kProgram = u"C:\\Program Files\\MALVO\\Update\\Service.exe";
    std::unique_ptr<TestMachine> machine_;
    SC_HANDLE manager_ = nullptr;
};

// Eight threads ask for the same name through one manager handle. A creator failing with another
// error is counted in neither total, so 1 and 7 together also rule out stray failures.
TEST_F(ServiceStore, OfConcurrentCreatorsOfOneNameOneSucceeds) {
    std::atomic<int> created{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> creators;
    for (int i = 0; i < 8; ++i)
        creators.emplace_back([&] {
            if (SC_HANDLE s = create(u"Raced")) {
                ++created;
                CloseServiceHandle(s);
            } else if (GetLastError() == ERROR_SERVICE_EXISTS) {
                ++refused;
            }
        });
    // The threads use the counters by reference, so all must have finished before the totals are
    // read.
    for (auto& t : creators) t.join();
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(refused.load(), 7);
}

TEST_F(ServiceStore, OddNamesKeepTheirState) {
    // State is kept in files named after the service, which makes these names awkward: 256 letters
    // exceed the usual 255-byte limit of a Linux file name, 120 accented letters take 240 bytes in
    // UTF-8, and one name holds a line break.
    for (const std::u16string& name : {std::u16string(256, u'S'), std::u16string(120, u'\u00e9'),
                                       std::u16string(u"Line\nBreak"), std::u16string(u"Caf\u00e9 Dienst")}) {
        SC_HANDLE s = create(name);
        ASSERT_NE(s, nullptr) << toUtf8(name);
        ASSERT_TRUE(StartServiceW(s, 0, nullptr)) << toUtf8(name) << " " << GetLastError();
        SERVICE_STATUS status{};
        ASSERT_TRUE(QueryServiceStatus(s, &status));
        // Any state but stopped will do, since the service may still be starting when it is
        // queried.
        EXPECT_NE(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << toUtf8(name);
        // The second start is refused only if the state stored by the first is found again under
        // the same name.
        EXPECT_FALSE(StartServiceW(s, 0, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING)) << toUtf8(name);
        CloseServiceHandle(s);
    }
}

TEST_F(ServiceStore, AStateThatCannotBeWrittenIsReported) {
    SC_HANDLE s = create(u"Unwritable");
    ASSERT_NE(s, nullptr);
    // A folder that cannot be replaced stands where the service's state file goes.
    const auto stateFile = machine_->root() / "services" / "UNWRITABLE.ini";
    // Clears whatever file stands there, since a folder cannot be created over it; removing
    // nothing is no error.
    std::filesystem::remove(stateFile);
    // The inner folder keeps the outer one from being empty, so neither a rename over it nor a
    // plain removal can clear the way.
    std::filesystem::create_directories(stateFile / "in-the-way");
    EXPECT_FALSE(StartServiceW(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE));
    // The program started for it does not run on unrecorded.
    int started = 0;
    for (const auto& process : wsi::processRecords()) {
        // The records cover every process of the machine, so only those whose image is the
        // service's program count, compared without regard to case.
        if (!wsi::equalNoCase(process.image, kProgram)) continue;
        ++started;
        // Ending a process is asynchronous, as on Windows: wait for it, within a generous bound.
        for (int i = 0; i < 1000 && wsi::processRunning(process.id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Reached once the process has ended, or after 1000 waits of 10 ms, about ten seconds.
        EXPECT_FALSE(wsi::processRunning(process.id)) << process.id;
    }
    // Guards the loop above: with no matching record it would check nothing and still pass. One
    // record shows the program was started and then ended.
    EXPECT_EQ(started, 1);
    CloseServiceHandle(s);
}

}  // namespace

namespace {

// A standard user's program changes none of the machine's own records, by the Windows
// functions or through the stand-in's tools.
TEST(StandardUser, CannotChangeTheMachinesRecords) {
    // Built here and not by a fixture, because this machine's user must lack administrator rights.
    // The records are declared through the testkit, which is not held to that user's rights.
    auto machine = MachineBuilder().administrator(false).clockScale(0.01).build();
    declareRecords(*machine);
    struct Case {
        const char* what;
        std::function<bool()> changed;  // true when the change went through
    } cases[] = {
        {"RegCreateKeyExW HKLM",
         [] {
             HKEY key = nullptr;
             const LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Planted", 0, nullptr, 0, KEY_WRITE, nullptr,
                                             &key, nullptr);
             if (rc == ERROR_SUCCESS) RegCloseKey(key);
             return rc == ERROR_SUCCESS;
         }},
        {"OpenSCManagerW for changes",
         [] {
             // The refusal is expected at the opening itself, because every right is requested
             // there.
             SC_HANDLE m = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
             if (m != nullptr) CloseServiceHandle(m);
             return m != nullptr;
         }},
        {"msiexec /x", [] { return runAndWait(std::u16string(u"msiexec /x ") + kProductCode + u" /qn") == 0; }},
        {"netsh delete rule",
         [] { return runAndWait(u"netsh advfirewall firewall delete rule name=Q7UpgradeServerService.exe") == 0; }},
        {"sc delete", [] { return runAndWait(u"sc delete Q7UpdateServer") == 0; }},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.changed()) << c.what;
    // A refusal alone is not enough, since a call might fail after removing something. The
    // declared product, rule and service must still be there, and the new key must not.
    EXPECT_TRUE(productRecord(kProductCode).has_value());
    EXPECT_EQ(firewallRules().size(), 1u);
    EXPECT_TRUE(service(u"Q7UpdateServer").has_value());
    EXPECT_FALSE(machine->regKeyExists("HKLM", u"SOFTWARE\\Planted"));
    // There is no fixture to do this, so it is done while the machine is still in scope.
    endStartedPrograms();
}

}  // namespace
