/*
 * Sets up a simulated machine with the update service installed, runs the uninstaller on it and
 * tells in plain text what went and what stayed. The constructor snapshots the machine before and
 * after the install, run() keeps the exit code and the programs that were running, and summary()
 * takes a third snapshot. The first two give the items the suite brought, the last two what the
 * removal did. Every item still there gets a reason from its path, the kind of run and the log.
 * The text functions at the end work on the finished RemovalSummary alone and need no machine.
 */
#include "SampleMachine.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "SuiteOnMachine.h"
#include "Quarnel/EncryptionArchive.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/PackageWorkers.h"
#include "auditlog/AuditLogService.h"
#include "ui/ProductIdentity.h"
#include "wsi/path.h"
#include "wsi/testkit_programs.h"

namespace uninstall_demo {

namespace {

namespace fs = std::filesystem;
using namespace suite_on_machine;

// These paths are built from one another in the order they are defined, so kInstallFolder has to
// stay above kProgram.
const std::u16string kInstallFolder = kRoot + u"\\InstallUpdate";
const std::u16string kProgram = kInstallFolder + u"\\Uninstall.exe";
const std::u16string kUpdate = kRoot + u"\\Update";
const std::u16string kDatabase = kRoot + u"\\Server\\profile\\Admin_AuditLog.db";
const std::u16string kUserFile = kRoot + u"\\Server\\profile\\notes.txt";
const std::u16string kLauncherKey = u"SOFTWARE\\WOW6432Node\\MALVO\\MALVO_Launcher\\UI";
const std::u16string kBrowserEmulation =
    u"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
const std::u16string kStartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
const std::u16string kUserStartup =
    u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
// Goes into the launcher's registry key, the product identity and the name of the Start-menu
// folder. The three must agree, hence the one constant.
constexpr int32_t kOem = 1012;
constexpr DWORD kUpdateServiceType = 0x80;  // the program type this uninstaller removes
// Not interchangeable with the value above: this one selects packages in the catalogue, while 0x80
// is what the SuiteBuilder is given as the program type.
constexpr int32_t kUninstallerProgramType = 2;

// auditRows and auditRecord name these columns in their queries, so a change here has to be
// carried over there. AUTOINCREMENT makes KEY grow with each insert, so ordering by it gives the
// order of writing.
const char* const kAuditTable =
    "CREATE TABLE TB_AUDIT_LOG(KEY INTEGER PRIMARY KEY AUTOINCREMENT, TIME INTEGER, GUID1 TEXT, GUID2 TEXT, "
    "TYPE1 INTEGER, TYPE2 INTEGER, TYPE3 INTEGER, TYPE4 INTEGER, OBJECT BLOB);";

// The view picks the registry side: KEY_WOW64_32KEY writes to the 32-bit one, 0 leaves the choice
// to the process's default. A key that cannot be opened or made ends the setup with an exception.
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
    // Closed on both paths: SQLite usually hands out a connection even when opening fails, and
    // closing a null one does nothing.
    sqlite3_close(db);
    if (!ok) throw std::runtime_error("the administration database of the sample machine cannot be made");
}

// Troubles come back as a text in parentheses in place of rows, so an empty result means one thing
// only: the table was read and holds no rows.
std::vector<std::string> auditRows() {
    std::vector<std::string> rows;
    if (GetFileAttributesW(kDatabase.c_str()) == INVALID_FILE_ATTRIBUTES) return {"(no administration database)"};
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const std::string name = toUtf8(kDatabase);
    // When opening fails the second call is skipped and statement stays null, which
    // sqlite3_finalize accepts. The error text is read from the connection, so it has to be
    // fetched before the close.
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
    // Only containers can hold others; a file, value or service is always reported itself.
    if (key.rfind("folder ", 0) != 0 && key.rfind("regkey ", 0) != 0) return false;
    // The closing backslash keeps neighbours apart: "C:\A" holds "C:\A\x" but not "C:\AB". The
    // size test below also leaves out the container itself, whose owner is shorter than this text.
    const std::u16string below = owner + u"\\";
    for (const auto& [other, item] : snapshot.items)
        if (item.owner.size() > below.size() && equalNoCase(std::u16string_view(item.owner).substr(0, below.size()), below))
            return true;
    return false;
}

std::u16string productMenu() {
    return kStartMenu + u"\\" + productDisplayName(kOem, 1, 0);
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view start) {
    return text.size() >= start.size() && equalNoCase(text.substr(0, start.size()), start);
}

// Keys of a snapshot are UTF-8, paths UTF-16, hence the two forms. The converted strings live
// until the end of the full expression, so the views on them stay valid during the call.
bool startsWithNoCase(const std::string& text, const std::string& start) {
    return startsWithNoCase(std::u16string_view(toUtf16(text)), std::u16string_view(toUtf16(start)));
}

// The backslash demands something inside the root: neither the root itself nor a folder such as
// "MALVO2" beside it counts.
bool isSuitePath(const std::u16string& path) {
    return startsWithNoCase(path, kRoot + u"\\");
}

// The record the removal wrote, read back through the audit-log library.
std::vector<std::string> auditRecord() {
    // Unlike auditRows this returns nothing when the database is missing or unreadable, so callers
    // take an empty result as "no record". Rows with another TYPE4 appear in auditRows only.
    std::vector<std::string> lines;
    if (GetFileAttributesW(kDatabase.c_str()) == INVALID_FILE_ATTRIBUTES) return lines;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const std::string name = toUtf8(kDatabase);
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT KEY, OBJECT FROM TB_AUDIT_LOG WHERE TYPE4 = 306308 ORDER BY KEY;", -1, &statement,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // A new object for each row, so that nothing read from one row can show in the next.
            Morv::AuditLogServiceSetupSystem record(1);
            const std::string row = "row " + std::to_string(sqlite3_column_int64(statement, 0));
            if (!Morv::readArchiveBlob(sqlite3_column_blob(statement, 1),
                                       static_cast<uint32_t>(sqlite3_column_bytes(statement, 1)), record)) {
                // One unreadable record does not end the listing. Its line also begins with "row
                // ", which whatItDid counts on.
                lines.push_back(row + ": the record cannot be read");
                continue;
            }
            // As the server's audit viewer lists it: category, type, name and detail.
            std::string texts;
            // Empty texts are left out, so the list shows no stray commas.
            for (const Morv::Q7String& text :
                 {record.categoryText(), record.typeText(), record.nameText(), record.detailText()})
                if (!text.isEmpty()) texts += (texts.empty() ? "" : ", ") + text.toStdString();
            lines.push_back(row + " (code " + std::to_string(record.leafCode()) + "), " +
                            record.recordTime().toString().toStdString() + ": " + texts);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return lines;
}

// The names by which the log may speak of an item: its whole name, then its last part.
std::vector<std::string> namesOf(const std::string& item) {
    // An item is its kind, a space and its name, for example "running C:\S\a.exe (process 12)".
    // That one gives the names "C:\S\a.exe" and "a.exe": the process part is cut because the log
    // would not write it that way.
    const size_t space = item.find(' ');
    std::string name = space == std::string::npos ? item : item.substr(space + 1);
    if (item.rfind("running ", 0) == 0) name = name.substr(0, name.rfind(" (process "));
    if (item.rfind("firewall ", 0) == 0) name = name.substr(0, name.find('|'));
    // A value is sought by its own name alone: "regvalue HKLM\K|Path" gives just "Path", without
    // the key.
    if (item.rfind("regvalue ", 0) == 0) return {name.substr(name.find('|') + 1)};
    std::vector<std::string> names = {name};
    // A key as the program names it, without the hive; a file by its name alone (a folder's
    // or key's last part would match the lines of everything inside).
    if (item.rfind("regkey ", 0) == 0) names.push_back(name.substr(name.find('\\') + 1));
    const size_t slash = name.rfind('\\');
    if ((item.rfind("file ", 0) == 0 || item.rfind("running ", 0) == 0) && slash != std::string::npos)
        names.push_back(name.substr(slash + 1));
    return names;
}

// The first line of the log that speaks of the item; empty when none does.
std::string logLineAbout(const std::string& item, const std::string& log) {
    // The names form the outer loop, so a line with the whole name anywhere in the log wins over
    // an earlier line that has only the last part.
    for (const std::string& name : namesOf(item)) {
        // Both sides are folded, since the log may write a path in another case than the snapshot.
        const std::u16string wanted = foldCase(toUtf16(name));
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            // The last line may lack its line break; without this its end would be npos and the
            // step to the next start would go wrong.
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (foldCase(toUtf16(line)).find(wanted) != std::u16string::npos) return line;
            start = end + 1;
        }
    }
    return {};
}

// What the update service gathers while in use, which only "/purge" removes.
bool isUpdateServiceData(const std::u16string& path) {
    // Matches what lies inside the two folders, not the folders themselves. That suffices, because
    // summary() drops a folder that still holds something and passes on only its contents.
    return startsWithNoCase(path, kUpdate + u"\\profile\\") || startsWithNoCase(path, kUpdate + u"\\UpdatePackages\\") ||
           equalNoCase(path, kUpdate + u"\\crash.dmp");
}

}  // namespace

// The first rule that fits decides, so the order carries meaning. A crash.dmp left by a run
// without "/purge" that ended with exit code 1 counts as kept by design, not as not reached. Exit
// code, log and both flags of the summary must be filled in before the call.
Leftover leftoverOf(const std::string& item, const std::u16string& owner, const RemovalSummary& summary) {
    if (equalNoCase(owner, kUserFile)) return {Leftover::Yours, item, "the user's own file"};
    if (equalNoCase(owner, kDatabase))
        return {Leftover::KeptByDesign, item, "the server's administration database with its audit table"};
    if (equalNoCase(owner, kProgram))
        return {Leftover::KeptByDesign, item, "the uninstaller itself, still running while the removal ends"};
    if (summary.certified)
        return {Leftover::KeptByDesign, item, "a certified build removes none of its packages"};
    if (!summary.purged && isUpdateServiceData(owner))
        return {Leftover::KeptByDesign, item, "the update service's data, kept without \"/purge\" (tools/demo.sh --purge)"};
    if (summary.exitCode == 1)
        return {Leftover::NotReached, item, "not removed: the run ended before (exit code 1)"};
    // What no rule explains is a failure. The reason stays empty when the log says nothing about
    // the item, and the text functions allow for that.
    return {Leftover::Failed, item, logLineAbout(item, summary.log)};
}


const std::u16string& SampleMachine::program() { return kProgram; }

// The order of the steps decides what is reported: whatever is there before pristine_ belongs to
// Windows, whatever is added between it and installed_ counts as the suite's, and later
// differences are the removal's.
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
    if (!options.keptIn.empty()) builder.keptIn(options.keptIn);
    // Kept as a member because summary() needs it long after the options have gone.
    certified_ = options.certified;
    machine_ = builder.build();
    // This program's own folder in the machine, made on first use: there before any snapshot.
    char16_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Set up ahead of the first snapshot, so that the tools do not count as items the suite
    // brought.
    systemTools(*machine_);
    pristine_ = snapshotMachine(*machine_);

    // The packages of the update service, described by the uninstaller's own catalogue (of a
    // build that is not certified: a certified one removes none of them).
    std::vector<InstalledPackage> installed;
    {
        // The identity is a global that the catalogue depends on. It is set aside here, replaced
        // for the description of the packages and put back at the end of the block.
        const ProductIdentity previous = productIdentity;
        // Starting from an empty identity drops whatever flags the calling program had set, a
        // certified build's among them.
        productIdentity = ProductIdentity{};
        productIdentity.set(kOem, 1);
        // Must be alive while packageEntries is used in the loop below; it goes with the end of
        // the block, and only the list of installed packages is carried out of it.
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
    // Written to the 32-bit view, unlike the user's language below, which takes the default view.
    setDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MALVO", u"UpdateServiceDate", 20261201, KEY_WOW64_32KEY);
    setDword(HKEY_CURRENT_USER, u"Software\\MALVO", u"Language", 0, 0);
    // Shortcuts: the client at start-up for the user and for everyone, the product's
    // Start-menu folder.
    const std::u16string client = kRoot + u"\\Client\\Q7Client.exe";
    bool shortcuts = makeShortcut(kUserStartup + u"\\Client.lnk", client);
    // The call stands to the left of "&&", so every shortcut is attempted even after one has
    // failed, and a single check at the end covers all four.
    shortcuts = makeShortcut(kStartMenu + u"\\Startup\\Client.lnk", client) && shortcuts;
    shortcuts = makeShortcut(productMenu() + u"\\Update Client.lnk", programPath(u"Q7UpgradeClient")) && shortcuts;
    shortcuts = makeShortcut(productMenu() + u"\\Utillity\\Client.lnk", client) && shortcuts;
    if (!shortcuts) throw std::runtime_error("the shortcuts of the sample machine cannot be made");
    // The server's administration database, and a file of the user's.
    machine_->writeFile(kUserFile, "the user's own notes");
    // SQLite makes the file but not its folder, so this has to follow the user's notes, which are
    // written to the same folder.
    makeAuditDatabase();

    // The uninstaller, where the suite's installer puts it.
    fs::create_directories(fs::path(machine_->hostPath(kProgram)).parent_path());
    fs::copy_file(options.uninstaller, machine_->hostPath(kProgram));
    // Runs before the last snapshot, so the caller's alterations belong to the installed state and
    // are not taken for work of the removal.
    if (options.alter) options.alter(*machine_);
    // Uses the member function, which hides the uninstaller. Both sides of a later comparison must
    // be taken that way, or the program would show up as a difference.
    installed_ = snapshot();
}

// Programs still running belong to the machine, so they are ended before it is taken down.
SampleMachine::~SampleMachine() {
    endStartedPrograms();
    machine_.reset();
}

// Moves the uninstaller's program aside while the picture is taken, so that it is never an item of
// a snapshot; summary() adds it by hand. Although const, this touches the disk, so the uninstaller
// must not be started meanwhile. A program that is already gone is simply not moved.
wsi::testkit::MachineSnapshot SampleMachine::snapshot() const {
    const fs::path image = machine_->hostPath(kProgram);
    const fs::path aside = machine_->root() / "program-aside";
    const bool present = fs::exists(image);
    if (present) fs::rename(image, aside);
    wsi::testkit::MachineSnapshot taken = snapshotMachine(*machine_);
    if (present) fs::rename(aside, image);
    return taken;
}

const fs::path& SampleMachine::root() const { return machine_->root(); }

DWORD SampleMachine::run(const std::u16string& arguments, const std::u16string& programPath) {
    // Holds the state before this run only; without clearing, programs of an earlier run would be
    // reported as stopped again.
    runningBefore_.clear();
    // Noted before the start because a process that has ended can no longer be told from one that
    // was not running at all.
    for (const ProcessRecord& r : processes())
        if (running(r.id) && isSuitePath(r.image)) runningBefore_.emplace_back(r.id, r.image);
    // foldCase gives upper case, hence the spelling of the text sought. "/purge", "/Purge" and
    // "/PURGE" all match, wherever they stand among the arguments.
    purged_ = foldCase(arguments).find(u"/PURGE") != std::u16string::npos;
    // The program's path holds a space ("Program Files") and needs its quotes; the arguments
    // follow unquoted, and without any there is no trailing space.
    exitCode_ = runAndWait(u"\"" + programPath + u"\"" + (arguments.empty() ? u"" : u" " + arguments));
    // Gives the system's tools up to thirty seconds to finish, so that summary() does not compare
    // a machine that is still changing.
    systemToolsDone(std::chrono::seconds(30));
    return exitCode_;
}

// Describes the latest run(), whose exit code and purge flag it copies first. The leftovers are
// worked out near the end because leftoverOf reads those fields and the log.
RemovalSummary SampleMachine::summary() const {
    RemovalSummary out;
    out.exitCode = exitCode_;
    out.certified = certified_;
    out.purged = purged_;
    const wsi::testkit::MachineSnapshot after = snapshot();
    const SnapshotDifference difference = compareSnapshots(installed_, after);
    out.changes = difference.lines();
    out.changeItems = difference.changes;
    std::vector<std::pair<std::string, std::u16string>> remaining;  // item, owner
    // Additions between the first two snapshots are the suite's items. Entries that existed before
    // and were merely changed by the install are not counted.
    for (const SnapshotChange& change : compareSnapshots(pristine_, installed_).changes) {
        if (change.kind != SnapshotChange::Added) continue;
        // Counts the user's own file too, since it was put there between the same snapshots;
        // summaryText takes it off again.
        ++out.suiteItems;
        const auto now = after.items.find(change.key);
        // Skips what is gone, and also a container that still holds something: with "C:\A" and
        // "C:\A\x" both left, only the latter is reported.
        if (now == after.items.end() || holdsOthers(after, now->first, now->second.owner)) continue;
        // The line shown may carry the state after the key, while the leftover's item is the key
        // alone. comparisonText relies on the line beginning with that key.
        out.remains.push_back(change.key + (now->second.state.empty() ? "" : ": " + now->second.state));
        remaining.emplace_back(change.key, now->second.owner);
    }
    // Missing from every snapshot, so it is checked on the disk. It therefore counts among what
    // remains but not in suiteItems.
    if (fs::exists(machine_->hostPath(kProgram))) {
        out.remains.push_back("file " + toUtf8(kProgram));
        remaining.emplace_back(out.remains.back(), kProgram);
    }
    for (const ProcessRecord& r : processes()) {
        if (!isSuitePath(r.image)) continue;
        if (running(r.id)) {
            // namesOf cuts the name at " (process ", so this wording and that one belong together.
            out.remains.push_back("running " + toUtf8(r.image) + " (process " + std::to_string(r.id) + ")");
            remaining.emplace_back(out.remains.back(), r.image);
        }
    }
    // A program counts as stopped if the very process seen before the run has ended; a new process
    // of the same program does not alter that.
    for (const auto& [id, image] : runningBefore_)
        if (!running(id)) out.stopped.push_back(toUtf8(image.substr(image.rfind(u'\\') + 1)));
    out.auditRows = auditRows();
    out.auditRecord = auditRecord();
    const fs::path folder = machine_->hostPath(kInstallFolder);
    std::error_code ec;
    // With the error code given, a missing folder yields no entries instead of an exception: a
    // complete removal may have taken it.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("uninstall_log_", 0) != 0) continue;
        // When a run passes midnight and leaves two logs, their texts are joined in the order of
        // the directory, while the name is that of the last one read.
        out.logName = toUtf8(kInstallFolder) + "\\" + name;
        out.log += wsi::readWholeFile(entry.path());
    }
    for (const auto& [item, owner] : remaining) out.leftovers.push_back(leftoverOf(item, owner, out));
    // Puts the reasons with the higher enumerators first. The stable sort keeps the items of one
    // reason in the order in which they were found.
    std::stable_sort(out.leftovers.begin(), out.leftovers.end(),
                     [](const Leftover& a, const Leftover& b) { return a.reason > b.reason; });
    return out;
}

// 1603 and 1618 are also Windows Installer's codes, for a failed installation and for one already
// in progress; the texts give the uninstaller's sense of them.
std::string exitCodeMeaning(uint32_t code) {
    switch (code) {
        case 0: return "success: the removal is done";
        case 1: return "failure: the removal was cancelled, stopped by an error, or lacked administrator rights";
        case 1603: return "the removal is incomplete: part of the suite is left behind";
        case 1618: return "another run of the uninstaller is at work: this one changed nothing";
        default: return "an exit code the uninstaller does not give";
    }
}

namespace {

std::string joined(const std::vector<std::string>& items, const char* separator = ", ") {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

// Zero takes the plural: "0 files", "1 file", "2 files".
std::string counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Each unit is used from ten upwards and fractions are cut off: 10239 stays "10239 bytes", 10240
// becomes "10 KB", and 10485760 is the first to read "10 MB".
std::string sizeText(uint64_t bytes) {
    if (bytes < 10 * 1024) return counted(bytes, "byte", "bytes");
    if (bytes < 10 * 1024 * 1024) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// The name of a snapshot key without its kind; and the "size N" of a file's state.
std::string nameOf(const std::string& key) { return key.substr(key.find(' ') + 1); }

// strtoull stops at the first character that is no digit, so text after the number does no harm. A
// state of another form counts as 0 bytes.
uint64_t sizeOf(const std::string& state) {
    return state.rfind("size ", 0) == 0 ? std::strtoull(state.c_str() + 5, nullptr, 10) : 0;
}

// The registry entries by which the services, products and firewall rules are kept: reported
// with those, and item by item only in the full comparison.
bool isBookkeeping(const std::string& key) {
    const std::string name = nameOf(key);
    // The closing backslashes limit this to entries below the two stores; the stores' own keys are
    // reported like any other.
    for (const char* store : {"HKLM\\SYSTEM\\CurrentControlSet\\Services\\", "HKLM\\SOFTWARE\\Classes\\Installer\\"})
        if (startsWithNoCase(name, store)) return true;
    return false;
}

bool endsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && startsWithNoCase(text.substr(text.size() - end.size()), end);
}

// A shortcut or Start-menu folder named from the Start menu on ("Startup\Client.lnk").
std::string menuName(const std::string& path) {
    // The owner is added only for the Startup folder, because that one exists twice:
    // "Startup\Client.lnk (the user's)" and "Startup\Client.lnk (all users')" would otherwise look
    // the same.
    const std::string programs = "\\Start Menu\\Programs\\";
    const size_t at = path.find(programs);
    if (at == std::string::npos) return path;
    const std::string name = path.substr(at + programs.size());
    if (name.rfind("Startup\\", 0) != 0) return name;
    return name + (startsWithNoCase(path, "C:\\Users\\") ? " (the user's)" : " (all users')");
}

// Paths in one folder are named once from it: "in C:\a: b, c\d".
std::string pathList(const std::vector<std::string>& paths) {
    if (paths.size() < 2) return joined(paths);
    // Begins with the first path's folder, closing backslash included, and is cut back one folder
    // at a time until all paths start with it. For "C:\a\b\x" and "C:\a\c\y" it goes from
    // "C:\a\b\" to "C:\a\", which gives "in C:\a: b\x, c\y".
    std::string common = paths.front().substr(0, paths.front().rfind('\\') + 1);
    for (const std::string& path : paths)
        while (!common.empty() && !startsWithNoCase(path, common)) common = common.substr(0, common.rfind('\\', common.size() - 2) + 1);
    // A bare drive such as "C:\" has three characters and is not worth naming once; the same test
    // catches paths with nothing in common.
    if (common.size() < 4) return joined(paths);
    std::vector<std::string> rest;
    for (const std::string& path : paths) rest.push_back(path.substr(common.size()));
    return "in " + common.substr(0, common.size() - 1) + ": " + joined(rest);
}

// Keys and folders whose parent went too are told by that parent.
std::vector<std::string> topmost(const std::vector<std::string>& names) {
    std::vector<std::string> top;
    for (const std::string& name : names) {
        // Only a shorter name can be a parent, so a name never hides itself. Of "C:\a", "C:\a\b"
        // and "C:\ab" the first and the last are kept.
        const bool below = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
            return other.size() < name.size() && startsWithNoCase(name, other + "\\");
        });
        if (!below) top.push_back(name);
    }
    return top;
}

// What the removal did, one line per kind.
std::vector<std::string> whatItDid(const RemovalSummary& summary) {
    // A single pass sorts the changes into these lists by kind, and the lines are written
    // afterwards in a fixed order, whatever the order of the changes.
    std::vector<std::string> services, products, rules, shortcuts, addedShortcuts, menus, folders, keys, changed, added;
    std::map<std::string, std::vector<std::string>> valuesOfKeptKeys;
    size_t files = 0, keyValues = 0;
    uint64_t bytes = 0;
    std::vector<std::string> removedKeys;
    for (const SnapshotChange& c : summary.changeItems) {
        const std::string kind = c.key.substr(0, c.key.find(' '));
        const std::string name = nameOf(c.key);
        // The order of the tests below matters: shortcuts come before other files, Start-menu
        // folders before other folders, and bookkeeping entries are dropped before the general
        // keys and values are collected.
        if (c.kind == SnapshotChange::Removed) {
            if (kind == "service") services.push_back(name);
            else if (kind == "product") {
                // The state before the removal holds the product's name in quotes: with "Tool" in
                // it, the item "product {1}" is listed as "Tool {1}". Without a quote the code
                // alone is shown.
                const size_t quote = c.before.find('"');
                products.push_back(quote == std::string::npos ? name
                                                              : c.before.substr(quote + 1, c.before.find('"', quote + 1) - quote - 1) +
                                                                    " " + name);
            } else if (kind == "firewall") rules.push_back(name.substr(0, name.find('|')));
            else if (kind == "file" && endsWithNoCase(name, ".lnk")) shortcuts.push_back(menuName(name));
            else if (kind == "file") {
                ++files;
                bytes += sizeOf(c.before);
            } else if (kind == "folder" && name.find("\\Start Menu\\") != std::string::npos) menus.push_back(name);
            else if (kind == "folder") folders.push_back(name);
            else if (isBookkeeping(c.key)) continue;
            else if (kind == "regkey") removedKeys.push_back(name);
            else if (kind == "regvalue") {
                const std::string key = name.substr(0, name.find('|'));
                // A value whose key went as well is only counted. One taken out of a key that
                // stays is named under that key, since nothing else in the text would tell of it.
                const bool keyWent = std::any_of(summary.changeItems.begin(), summary.changeItems.end(), [&](const SnapshotChange& other) {
                    return other.kind == SnapshotChange::Removed && other.key == "regkey " + key;
                });
                if (keyWent) ++keyValues;
                else valuesOfKeptKeys[key].push_back(name.substr(name.find('|') + 1));
            }
        } else if (c.kind == SnapshotChange::Added) {
            // A new Start-menu folder is left out here, and so is the day's log, which has a line
            // of its own further down.
            if (kind == "file" && endsWithNoCase(name, ".lnk")) addedShortcuts.push_back(menuName(name));
            else if (kind == "folder" && name.find("\\Start Menu\\") != std::string::npos) continue;
            else if (kind == "file" && name == summary.logName) continue;
            else added.push_back(c.key);
        } else if (equalNoCase(toUtf16(name), kDatabase)) {
            changed.push_back(name + " (the audit table)");
        } else {
            changed.push_back(c.key);
        }
    }
    auto listed = [](const std::vector<std::string>& items) { return items.empty() ? std::string("none") : joined(items); };
    std::vector<std::string> lines;
    lines.push_back("Programs stopped (" + std::to_string(summary.stopped.size()) + "): " + listed(summary.stopped));
    lines.push_back("Services removed (" + std::to_string(services.size()) + "): " + listed(services));
    lines.push_back("Installed products removed (" + std::to_string(products.size()) + "): " + listed(products));
    lines.push_back("Firewall rules removed (" + std::to_string(rules.size()) + "): " + listed(rules));
    std::vector<std::string> menuNames;
    for (const std::string& menu : menus) menuNames.push_back(menuName(menu));
    lines.push_back("Shortcuts and Start-menu entries removed: " + counted(shortcuts.size(), "shortcut", "shortcuts") +
                    (shortcuts.empty() ? "" : " (" + joined(shortcuts) + ")") +
                    (menuNames.empty() ? "" : ", " + counted(menuNames.size(), "Start-menu folder", "Start-menu folders") +
                                                   " (" + joined(menuNames) + ")"));
    if (!addedShortcuts.empty()) lines.push_back("Shortcuts added: " + joined(addedShortcuts));
    // The counts cover every folder removed, but only the uppermost are named. The registry line
    // below does the same with keys.
    const std::vector<std::string> topFolders = topmost(folders);
    lines.push_back("Program files and folders removed: " + counted(files, "file", "files") + " (" + sizeText(bytes) + "), " +
                    counted(folders.size(), "folder", "folders") + (topFolders.empty() ? "" : ": " + joined(topFolders)));
    const std::vector<std::string> topKeys = topmost(removedKeys);
    std::string registry = "Registry keys removed: " + counted(removedKeys.size(), "key", "keys") + " with " +
                           counted(keyValues, "value", "values") + (topKeys.empty() ? "" : " (" + joined(topKeys) + ")");
    // Only the last part of the key is shown: a value taken from "HKCU\Software\MALVO" reads "from
    // MALVO: Language".
    for (const auto& [key, values] : valuesOfKeptKeys)
        registry += "; from " + key.substr(key.rfind('\\') + 1) + ": " + joined(values);
    lines.push_back(registry);
    if (!changed.empty()) lines.push_back("Changed: " + joined(changed));
    if (!added.empty()) lines.push_back("Added: " + joined(added));
    std::vector<std::string> rows;
    // Cuts "row 3 (code N), ..." down to "row 3". A line about an unreadable record has no " ("
    // and is shown whole.
    for (const std::string& line : summary.auditRecord)
        if (line.rfind("row ", 0) == 0) rows.push_back(line.substr(0, line.find(" (")));
    lines.push_back("Audit row: " + (rows.empty() ? std::string(summary.certified ? "none written" : "none (this build asks for none)")
                                                  : joined(rows) + " written into the server's audit table"));
    lines.push_back("The uninstaller's log: " + (summary.logName.empty() ? std::string("none") : summary.logName));
    return lines;
}

// What remains, one line per reason; failures one per item with the log's line about it.
std::vector<std::string> whatRemains(const RemovalSummary& summary) {
    std::vector<std::string> lines;
    std::map<std::string, std::vector<std::string>> kept;  // by reason
    // The map sorts by text, so this list keeps the order in which the reasons first appear among
    // the leftovers.
    std::vector<std::string> keptOrder;
    // A failed key stands for its values; a service, product or rule for its registry entries.
    std::map<std::string, size_t> valuesOfFailedKeys;
    // A pass of its own, because a value may stand before its key in the list; all failed keys
    // must be known before the values are assigned to them.
    for (const Leftover& l : summary.leftovers)
        if (l.reason == Leftover::Failed && l.item.rfind("regkey ", 0) == 0) valuesOfFailedKeys[nameOf(l.item)] = 0;
    std::vector<const Leftover*> failed;
    for (const Leftover& l : summary.leftovers) {
        if (l.reason == Leftover::Failed) {
            if (isBookkeeping(l.item)) continue;
            if (l.item.rfind("regvalue ", 0) == 0) {
                // Looks up the part before the bar, so "regvalue HKLM\K|Path" is counted under
                // "HKLM\K". If that key is not itself a failed item, the value gets its own line.
                const auto key = valuesOfFailedKeys.find(nameOf(l.item).substr(0, nameOf(l.item).find('|')));
                if (key != valuesOfFailedKeys.end()) {
                    ++key->second;
                    continue;
                }
            }
            // Points into summary.leftovers, which is not changed here, so the pointers stay valid
            // to the end of the function.
            failed.push_back(&l);
        } else if (l.reason != Leftover::Yours) {
            // Items that were not reached bring a complete text of their own and take no prefix.
            // The user's files are passed over here, as summaryText lists them separately.
            const std::string why = l.reason == Leftover::KeptByDesign ? "kept by design, " + l.why : l.why;
            if (kept.count(why) == 0) keptOrder.push_back(why);
            kept[why].push_back(l.item);
        }
    }
    for (const Leftover* l : failed) {
        const auto key = l->item.rfind("regkey ", 0) == 0 ? valuesOfFailedKeys.find(nameOf(l->item)) : valuesOfFailedKeys.end();
        const std::string values = key == valuesOfFailedKeys.end() || key->second == 0
                                       ? std::string()
                                       : " (with " + counted(key->second, "value", "values") + ")";
        lines.push_back("FAILED " + l->item + values + "\n      log: " +
                        (l->why.empty() ? "(no line of the log speaks of it)" : l->why));
    }
    for (const std::string& why : keptOrder) {
        const std::vector<std::string>& items = kept[why];
        // Up to four items are named, from five on they are only counted by kind, for example "6
        // items (4 files, 2 registry values)".
        if (items.size() <= 4) {
            std::vector<std::string> names;
            for (const std::string& item : items) names.push_back(nameOf(item));
            lines.push_back(why + ": " + pathList(names));
            continue;
        }
        std::map<std::string, size_t> kinds;
        for (const std::string& item : items) ++kinds[item.substr(0, item.find(' '))];
        static const std::map<std::string, std::pair<const char*, const char*>> words = {
            {"file", {"file", "files"}},
            {"folder", {"folder", "folders"}},
            {"link", {"link", "links"}},
            {"regkey", {"registry key", "registry keys"}},
            {"regvalue", {"registry value", "registry values"}},
            {"running", {"program running", "programs running"}},
            {"service", {"service", "services"}},
            {"product", {"installed product", "installed products"}},
            {"firewall", {"firewall rule", "firewall rules"}},
        };
        std::vector<std::string> counts;
        for (const auto& [kind, n] : kinds) {
            // A kind that is not in the table is shown with its raw word, so a new kind of
            // snapshot item still gets counted.
            const auto word = words.find(kind);
            counts.push_back(word == words.end() ? std::to_string(n) + " " + kind
                                                 : counted(n, word->second.first, word->second.second));
        }
        lines.push_back(why + ": " + std::to_string(items.size()) + " items (" + joined(counts) + ")");
    }
    return lines;
}

}  // namespace

std::string summaryText(const RemovalSummary& summary) {
    std::string text = "== Exit code " + std::to_string(summary.exitCode) + ": " + exitCodeMeaning(summary.exitCode) + "\n";
    // A certified build gets its audit record at the top and no table of rows at the end; for the
    // other builds it is the reverse.
    if (summary.certified) {
        text += "== A certified build removes none of its own packages; it writes the removal's audit record:\n";
        for (const std::string& line : summary.auditRecord) text += "  " + line + "\n";
        if (summary.auditRecord.empty()) text += "  no record was written (the log says why)\n";
    }
    text += "== What the removal did:\n";
    for (const std::string& line : whatItDid(summary)) text += "  " + line + "\n";

    size_t failed = 0, kept = 0, notReached = 0;
    std::vector<std::string> yours;
    for (const Leftover& l : summary.leftovers) {
        if (l.reason == Leftover::Failed) ++failed;
        else if (l.reason == Leftover::KeptByDesign) ++kept;
        else if (l.reason == Leftover::NotReached) ++notReached;
        else yours.push_back(nameOf(l.item));
    }
    // The user's file is in suiteItems but is not the suite's, so it is taken off: 50 items with
    // one of the user's are given as 49. The uninstaller and running programs are among what
    // remains without being in that first number.
    text += "== What remains of the " + std::to_string(summary.suiteItems - yours.size()) +
            " items the suite had put there: " + std::to_string(failed + kept + notReached) + " (" +
            std::to_string(kept) + " kept by design, " + std::to_string(failed) + " failed" +
            (notReached == 0 ? std::string() : ", " + std::to_string(notReached) + " not reached") + ")\n";
    for (const std::string& line : whatRemains(summary)) text += "  " + line + "\n";
    if (failed + kept + notReached == 0) text += "  nothing\n";
    if (!yours.empty()) text += "== Yours, kept (the removal leaves the user's own files alone): " + joined(yours) + "\n";
    if (!summary.certified) {
        text += "== The audit table of the administration database:\n";
        for (const std::string& line : summary.auditRows) text += "  " + line + "\n";
        if (summary.auditRows.empty()) text += "  no rows\n";
    }
    if (summary.logName.empty()) {
        text += "== No log of the day is left in the install folder\n";
    } else {
        text += "== The day's log, " + summary.logName + ":\n" + summary.log;
        // The log may end without a line break; one is added then, so that text printed afterwards
        // starts on a new line.
        if (!summary.log.empty() && summary.log.back() != '\n') text += "\n";
    }
    return text;
}

// The full listing beside summaryText: every change and every remaining item has its own line,
// bookkeeping entries included, and the user's file stays in the number of items.
std::string comparisonText(const RemovalSummary& summary) {
    std::string text = "The machine after the removal (exit code " + std::to_string(summary.exitCode) + ": " +
                       exitCodeMeaning(summary.exitCode) + "), compared with the machine as installed.\n\n" +
                       "What the removal changed, item by item (" + std::to_string(summary.changes.size()) + "):\n";
    for (const std::string& line : summary.changes) text += "  " + line + "\n";
    if (summary.changes.empty()) text += "  nothing\n";
    text += "\nWhat remains of the " + std::to_string(summary.suiteItems) + " items put there with the suite (" +
            std::to_string(summary.remains.size()) + "):\n";
    for (const std::string& line : summary.remains) {
        const auto l = std::find_if(summary.leftovers.begin(), summary.leftovers.end(),
                                    [&](const Leftover& leftover) { return line.rfind(leftover.item, 0) == 0; });
        // Stays empty when no leftover belongs to the line, and the item is then printed without a
        // second line.
        std::string why;
        if (l != summary.leftovers.end())
            why = l->reason == Leftover::Yours          ? "yours"
                  : l->reason == Leftover::Failed       ? "FAILED" + (l->why.empty() ? "" : "; log: " + l->why)
                  : l->reason == Leftover::KeptByDesign ? "kept by design, " + l->why
                                                        : l->why;
        text += "  " + line + (why.empty() ? "" : "\n      " + why) + "\n";
    }
    if (summary.remains.empty()) text += "  nothing\n";
    text += "\nThe rows of the audit table:\n";
    for (const std::string& line : summary.auditRows) text += "  " + line + "\n";
    if (summary.auditRows.empty()) text += "  no rows\n";
    return text;
}

}  // namespace uninstall_demo
