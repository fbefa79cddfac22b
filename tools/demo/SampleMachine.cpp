#include "SampleMachine.h"

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "SuiteOnMachine.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/PackageWorkers.h"
#include "ui/ProductIdentity.h"
#include "wsi/path.h"
#include "wsi/testkit_programs.h"

namespace uninstall_demo {

namespace {

namespace fs = std::filesystem;
using namespace suite_on_machine;

const std::u16string kInstallFolder = kRoot + u"\\InstallUpdate";
const std::u16string kProgram = kInstallFolder + u"\\Uninstall.exe";
const std::u16string kUpdate = kRoot + u"\\Update";
const std::u16string kDatabase = kRoot + u"\\Server\\profile\\Admin_AuditLog.db";
const std::u16string kLauncherKey = u"SOFTWARE\\WOW6432Node\\MALVO\\MALVO_Launcher\\UI";
const std::u16string kBrowserEmulation =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
const std::u16string kStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::u16string kUserStartup =
    u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
constexpr int32_t kOem = 1012;
constexpr DWORD kUpdateServiceType = 0x80;  // the program type this uninstaller removes
constexpr int32_t kUninstallerProgramType = 2;

const char* const kAuditTable =
    "CREATE TABLE TB_AUDIT_LOG(KEY INTEGER PRIMARY KEY AUTOINCREMENT, TIME INTEGER, GUID1 TEXT, GUID2 TEXT, "
    "TYPE1 INTEGER, TYPE2 INTEGER, TYPE3 INTEGER, TYPE4 INTEGER, OBJECT BLOB);";

void setDword(HKEY root, const std::u16string& key, const std::u16string& name, DWORD value, REGSAM view) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("a registry key of the sample machine cannot be written");
    RegSetValueExW(handle, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(handle);
}

// The administration database as the server leaves it: its audit table, no rows yet.
void makeAuditDatabase() {
    sqlite3* db = nullptr;
    const std::string name = toUtf8(kDatabase);
    const bool ok = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, kAuditTable, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) throw std::runtime_error("the administration database of the sample machine cannot be made");
}

std::vector<std::string> auditRows() {
    std::vector<std::string> rows;
    if (GetFileAttributesW(kDatabase.c_str()) == INVALID_FILE_ATTRIBUTES) return {"(no administration database)"};
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const std::string name = toUtf8(kDatabase);
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT KEY, TYPE1, TYPE2, TYPE3, TYPE4, length(OBJECT) FROM TB_AUDIT_LOG ORDER BY KEY;",
                           -1, &statement, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("(the audit table cannot be read: ") + sqlite3_errmsg(db) + ")");
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row = "row " + std::to_string(sqlite3_column_int64(statement, 0)) + ": codes";
            for (int column = 1; column <= 4; ++column) row += " " + std::to_string(sqlite3_column_int64(statement, column));
            row += ", record of " + std::to_string(sqlite3_column_int64(statement, 5)) + " bytes";
            rows.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// A folder or key that still holds something: what it holds is listed instead.
bool holdsOthers(const wsi::testkit::MachineSnapshot& snapshot, const std::string& key, const std::u16string& owner) {
    if (key.rfind("folder ", 0) != 0 && key.rfind("regkey ", 0) != 0) return false;
    const std::u16string below = owner + u"\\";
    for (const auto& [other, item] : snapshot.items)
        if (item.owner.size() > below.size() && equalNoCase(std::u16string_view(item.owner).substr(0, below.size()), below))
            return true;
    return false;
}

std::u16string productMenu() {
    return kStartMenu + u"\\" + productDisplayName(kOem, 1, 0);
}

}  // namespace

const std::u16string& SampleMachine::program() { return kProgram; }

SampleMachine::SampleMachine(const SampleOptions& options) {
    wsi::testkit::MachineBuilder builder;
    // The real clock unless asked otherwise: a person watches the dialogs, and the whole
    // run takes seconds.
    builder.clockScale(options.clockScale)
        .architecture(true)
        .regDword("HKLM", kLauncherKey, u"OEM", kOem)
        // The user chose English in the language selector (this maker's builds start in Korean).
        .regDword("HKCU", u"Software\\MALVO\\MALVO_Launcher\\UI", u"LANGUAGE", 0)
        .regDword("HKLM", kBrowserEmulation, u"q7client.exe", 11001)
        .regDword("HKLM", kBrowserEmulation, u"q7conftool.exe", 11001);
    // What every Windows machine has: the stores' keys and the user's Startup folder.
    for (const char16_t* key : {u"SOFTWARE\\Classes\\Installer\\Products", u"SOFTWARE\\Classes\\Installer\\UpgradeCodes",
                                u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules"})
        builder.regKey("HKLM", key);
    builder.regKey("HKCU", u"Software").folder(kUserStartup).folder(kStartMenu + u"\\Startup");
    if (options.clockScale < 1) builder.windowsVersion(5, 1, 2600);
    if (options.certified) builder.regDword("HKLM", kLauncherKey, u"CERT", 0x40);
    machine_ = builder.build();
    // This program's own folder in the machine, made on first use: there before any snapshot.
    char16_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    systemTools(*machine_);
    pristine_ = snapshotMachine(*machine_);

    // The packages of the update service, described by the uninstaller's own catalogue (of a
    // build that is not certified: a certified one removes none of them).
    std::vector<InstalledPackage> installed;
    {
        const ProductIdentity previous = productIdentity;
        productIdentity = ProductIdentity{};
        productIdentity.set(kOem, 1);
        ZelboQpvManager catalogue;
        SuiteBuilder suite(kRoot);
        suite.programTypes(kUpdateServiceType).declaredProcesses(options.declaredProcesses);
        std::set<std::u16string> declared;
        for (int32_t id : ZelboQpvManager::selectPackagesForType(kUninstallerProgramType))
            suite.package(suitePackage(*packageEntries[id], {}, declared));
        installed = suite.install(*machine_);
        productIdentity = previous;
    }
    productsTakeTheirFiles(installed);

    // What the update service leaves while it is in use: downloads, its profile, packages
    // and dumps, its date value; the user's language choice.
    machine_->writeFile(kInstallFolder + u"\\Updates\\update-1.2.bin", "downloaded");
    machine_->writeFile(kUpdate + u"\\profile\\update.conf", "server=update.example\r\n");
    machine_->writeFile(kUpdate + u"\\UpdatePackages\\package-1.2.zip", "package");
    machine_->writeFile(kUpdate + u"\\crash.dmp", "dump");
    setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", u"UpdateServiceDate", 20261201, KEY_WOW64_32KEY);
    setDword(HKEY_CURRENT_USER, u"Software\\MALVO", u"Language", 0, 0);
    // Shortcuts: the client at start-up for the user and for everyone, the product's
    // Start-menu folder.
    const std::u16string client = kRoot + u"\\Client\\Q7Client.exe";
    bool shortcuts = makeShortcut(kUserStartup + u"\\Client.lnk", client);
    shortcuts = makeShortcut(kStartMenu + u"\\Startup\\Client.lnk", client) && shortcuts;
    shortcuts = makeShortcut(productMenu() + u"\\Update Client.lnk", programPath(u"Q7UpgradeClient")) && shortcuts;
    shortcuts = makeShortcut(productMenu() + u"\\Utillity\\Client.lnk", client) && shortcuts;
    if (!shortcuts) throw std::runtime_error("the shortcuts of the sample machine cannot be made");
    // The server's administration database, and a file of the user's.
    machine_->writeFile(kRoot + u"\\Server\\profile\\notes.txt", "the user's own notes");
    makeAuditDatabase();

    // The uninstaller, where the suite's installer puts it.
    fs::create_directories(fs::path(machine_->hostPath(kProgram)).parent_path());
    fs::copy_file(options.uninstaller, machine_->hostPath(kProgram));
    installed_ = snapshot();
}

SampleMachine::~SampleMachine() {
    endStartedPrograms();
    machine_.reset();
}

wsi::testkit::MachineSnapshot SampleMachine::snapshot() const {
    const fs::path image = machine_->hostPath(kProgram);
    const fs::path aside = machine_->root() / "program-aside";
    const bool present = fs::exists(image);
    if (present) fs::rename(image, aside);
    wsi::testkit::MachineSnapshot taken = snapshotMachine(*machine_);
    if (present) fs::rename(aside, image);
    return taken;
}

DWORD SampleMachine::run(const std::u16string& arguments) {
    const DWORD code = runAndWait(u"\"" + kProgram + u"\"" + (arguments.empty() ? u"" : u" " + arguments));
    systemToolsDone(std::chrono::seconds(30));
    return code;
}

RemovalSummary SampleMachine::summary() const {
    RemovalSummary out;
    const wsi::testkit::MachineSnapshot after = snapshot();
    out.changes = compareSnapshots(installed_, after).lines();
    for (const SnapshotChange& change : compareSnapshots(pristine_, installed_).changes) {
        if (change.kind != SnapshotChange::Added) continue;
        ++out.suiteItems;
        const auto now = after.items.find(change.key);
        if (now == after.items.end() || holdsOthers(after, now->first, now->second.owner)) continue;
        out.remains.push_back(change.key + (now->second.state.empty() ? "" : ": " + now->second.state));
    }
    if (fs::exists(machine_->hostPath(kProgram))) out.remains.push_back("file " + toUtf8(kProgram));
    for (const ProcessRecord& r : processes())
        if (running(r.id) && r.image.size() > kRoot.size() &&
            equalNoCase(std::u16string_view(r.image).substr(0, kRoot.size() + 1), kRoot + u"\\"))
            out.remains.push_back("running " + toUtf8(r.image) + " (process " + std::to_string(r.id) + ")");
    out.auditRows = auditRows();
    const fs::path folder = machine_->hostPath(kInstallFolder);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("uninstall_log_", 0) != 0) continue;
        out.logName = toUtf8(kInstallFolder) + "\\" + name;
        out.log += wsi::readWholeFile(entry.path());
    }
    return out;
}

std::string summaryText(const RemovalSummary& summary) {
    std::string text = "== What the removal changed on the machine (" + std::to_string(summary.changes.size()) +
                       " items):\n";
    for (const std::string& line : summary.changes) text += "  " + line + "\n";
    if (summary.changes.empty()) text += "  nothing\n";
    text += "== What remains of the " + std::to_string(summary.suiteItems) + " items the suite had put on the machine (" +
            std::to_string(summary.remains.size()) + "):\n";
    for (const std::string& line : summary.remains) text += "  " + line + "\n";
    if (summary.remains.empty()) text += "  nothing\n";
    text += "== The audit table of the administration database:\n";
    for (const std::string& line : summary.auditRows) text += "  " + line + "\n";
    if (summary.auditRows.empty()) text += "  no rows\n";
    if (summary.logName.empty()) {
        text += "== No log of the day is left in the install folder\n";
    } else {
        text += "== The day's log, " + summary.logName + ":\n" + summary.log;
        if (!summary.log.empty() && summary.log.back() != '\n') text += "\n";
    }
    return text;
}

}  // namespace uninstall_demo
