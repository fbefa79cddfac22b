// The install side of the Windows Installer: a package is a description file of the machine
// (an INI text; see testkit_msi.h for its form) with its payload files beside it. Installing
// runs its actions in order (files, registry values, services, firewall rules) through the
// Windows functions, so everything stays inside the machine; an action that fails is
// reported to the external handler and the log, and everything done so far is rolled back.
// A successful install registers the product with what its removal takes away, an entry in
// the programs list and a cached copy of the package that a repair reads again.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "msi.h"
#include "windows.h"
#include "winsvc.h"
#include "wsi/install_store.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_table.h"
#include "wsi/records.h"
#include "wsi/registry_store.h"
#include "wsi/service_store.h"

namespace wsi {

namespace {

// Carries out the Msi calls over one settings record and one session lock. The setters change the
// settings under settingsMutex, and each Session copies them when it is built, so a change made
// during a run reaches only later sessions. Installing, repairing and removing go through
// inSession, which turns a second concurrent run away. installProduct parses the package, runs its
// actions through a common step with undos kept in a Transaction, then stores the resolved actions
// with cachePackage. reinstallProduct reads those back through cachedPackage, and configureProduct
// leaves the removal itself to removeProduct.
struct InstallerSettings {
    INSTALLUILEVEL level = INSTALLUILEVEL_DEFAULT;
    INSTALLUI_HANDLERW handler = nullptr;
    DWORD filter = 0;
    LPVOID context = nullptr;
    DWORD logMode = 0;
    std::u16string logPath;
    DWORD logAttributes = 0;
};

// Held only while fields are copied or changed, not while the external handler runs, so a handler
// can call the Msi setters without a deadlock on it.
std::mutex settingsMutex;
InstallerSettings settings;
// One install, repair or removal of this process at a time, as the installer service allows.
std::mutex sessionMutex;

constexpr DWORD kLogOpenFailed = 1622;     // ERROR_INSTALL_LOG_FAILURE
constexpr DWORD kSourceAbsent = 1612;      // ERROR_INSTALL_SOURCE_ABSENT
// The announced total and the single steps must use the same unit: three actions announce 300 and
// advance by 100 each.
constexpr DWORD kTicksPerAction = 100;

InstallerSettings currentSettings() {
    std::lock_guard<std::mutex> guard(settingsMutex);
    return settings;
}

// Folds only a to z, by subtracting 32 ('a' 97 becomes 'A' 65); other letters stay as they are,
// whatever the locale.
std::u16string upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return text;
}

// NAME=value or NAME="value with blanks", separated by blanks; "" inside quotes is one quote.
bool parseProperties(std::u16string_view line, std::map<std::u16string, std::u16string>& out) {
    // i is the start of the next unread piece. For TARGETDIR="C:\My App" X=1 the first round
    // stores C:\My App and stops at the blank, and the second round stores X as 1.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ') ++i;
        if (i >= line.size()) break;
        const size_t equals = line.find(u'=', i);
        // A word without an equals sign, or an equals sign without a name before it, makes the
        // whole line invalid.
        if (equals == std::u16string_view::npos || equals == i) return false;
        const std::u16string name = upper(std::u16string(line.substr(i, equals - i)));
        // The name reaches from i to the next equals sign, so a stray word ends up inside it: FOO
        // A=1 gives the name "FOO A", which the blank gives away.
        if (name.find(u' ') != std::u16string::npos || name.find(u'"') != std::u16string::npos) return false;
        i = equals + 1;
        std::u16string value;
        if (i < line.size() && line[i] == u'"') {
            ++i;
            for (;;) {
                // The text ended before the closing quote.
                if (i >= line.size()) return false;
                if (line[i] == u'"') {
                    // A doubled quote stands for one and does not end the value: "a""b" gives a"b.
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += line[i++];
            }
            // Text glued to the closing quote, as in X="a"b, is refused rather than read as a new
            // property.
            if (i < line.size() && line[i] != u' ') return false;
        } else {
            while (i < line.size() && line[i] != u' ') {
                if (line[i] == u'"') return false;
                value += line[i++];
            }
        }
        // The last of several equal names wins. Names were folded to upper case, so a=1 A=2 leaves
        // A with 2. An empty value, as in X=, is stored too.
        out[name] = value;
    }
    return true;
}

// A path below a folder of the package or the target: no drive, no root, no step up.
bool safeRelativePath(const std::u16string& path) {
    // The colon test catches drive letters and also alternate stream names, wherever they stand in
    // the path.
    if (path.empty() || path[0] == u'\\' || path[0] == u'/' || path.find(u':') != std::u16string::npos) return false;
    size_t start = 0;
    // The bound includes size() so that a trailing separator yields one last empty part: "a\"
    // gives "a", then "", and is refused.
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = path.size();
        // Trailing dots and blanks are dropped, as Windows ignores them at the end of a name. That
        // turns ".", ".." and ".. " into empty parts, so one test refuses them together with
        // doubled separators: "a\..\b" fails at its second part.
        std::u16string part = path.substr(start, end - start);
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
        if (part.empty()) return false;
        start = end + 1;
    }
    return true;
}

// No value means the file could not be opened or read; an empty file gives an empty string. The
// install relies on this difference when it decides whether an undo restores or deletes.
std::optional<std::string> readWindowsFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string out;
    char buffer[65536];
    DWORD read = 0;
    // A successful read of zero bytes is the end of the file. Keeping the result of ReadFile in ok
    // separates that from a failed read, whose partial content is thrown away.
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr) != FALSE) && read > 0) out.append(buffer, read);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return out;
}

DWORD writeWindowsFile(const std::u16string& path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file, so a caller that wants the old content back must
    // have read it before.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD written = 0;
    const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // The error is taken before CloseHandle, which may change the last error.
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    // A write that succeeds but stores fewer bytes sets no error, so it is reported as
    // ERROR_WRITE_FAULT.
    return ok && written == bytes.size() ? ERROR_SUCCESS : (error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
}

bool isFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "C:\a\b" gives "C:\a", and a path without a backslash gives an empty string, which is where the
// recursion of makeFolderTree ends.
std::u16string folderOf(const std::u16string& path) {
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// A registry row of a package: "<root>\<key>|<name>|<data>[|32|64]"; data "dword:<hex>" is a
// DWORD, anything else text.
struct RegistryRow {
    // Set only to one of the two roots registryRow accepts; rootName holds its short form, so the
    // product record and the cached package spell it the same way.
    HKEY root = nullptr;
    std::u16string rootName;
    std::u16string key;
    std::u16string name;
    std::u16string data;
    // "32", "64", or empty for the default view of the process.
    std::u16string view;
};

// Gives at least one part, and keeps empty ones: "a||b" is "a", "", "b". There is no escape for a
// bar, so no field can contain one.
std::vector<std::u16string> splitBars(const std::u16string& text) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find(u'|', start);
        parts.push_back(text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
        if (bar == std::u16string::npos) return parts;
        start = bar + 1;
    }
}

// "hklm\Software\X|Ver|dword:1f|64" gives root HKLM, key Software\X, name Ver, data dword:1f and
// view 64. The key ends up without its root, as RegCreateKeyExW wants it. An unknown root or a
// wrong number of parts gives no value.
std::optional<RegistryRow> registryRow(const std::u16string& text) {
    const auto parts = splitBars(text);
    if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
    RegistryRow row;
    const size_t slash = parts[0].find(u'\\');
    if (slash == std::u16string::npos) return std::nullopt;
    row.rootName = upper(parts[0].substr(0, slash));
    if (row.rootName == u"HKLM" || row.rootName == u"HKEY_LOCAL_MACHINE") {
        row.root = HKEY_LOCAL_MACHINE;
        row.rootName = u"HKLM";
    } else if (row.rootName == u"HKCU" || row.rootName == u"HKEY_CURRENT_USER") {
        row.root = HKEY_CURRENT_USER;
        row.rootName = u"HKCU";
    } else {
        return std::nullopt;
    }
    row.key = parts[0].substr(slash + 1);
    row.name = parts[1];
    row.data = parts[2];
    if (parts.size() == 4) {
        // A bar inside the data makes a fourth part as well; unless that part is exactly 32 or 64
        // the row is refused instead of being written cut short.
        if (parts[3] != u"32" && parts[3] != u"64") return std::nullopt;
        row.view = parts[3];
    }
    return row;
}

// Without a view no flag is added. Creating, undoing and deleting must all use the same flags, or
// they would act on different keys.
REGSAM viewOf(const std::u16string& view) {
    return view == u"64" ? KEY_WOW64_64KEY : view == u"32" ? KEY_WOW64_32KEY : 0;
}

struct PackageFile {
    std::u16string target;  // relative to TARGETDIR
    std::u16string source;  // relative to the package's folder
};

struct Package {
    std::u16string productCode;
    std::u16string upgradeCode;
    std::u16string name;
    std::u16string version;
    // Number of the action that is made to fail, counted from 1 across all kinds; 0 therefore
    // fails none.
    int64_t failAt = 0;
    DWORD failError = 0;
    std::u16string failText;
    std::vector<PackageFile> files;
    // Kept as text, because the [Name] tokens can be filled in only once the target folder is
    // known. A malformed row shows up as a failed action, not as an invalid package.
    std::vector<std::u16string> registry;
    std::vector<std::pair<std::u16string, std::u16string>> services;  // name, program below TARGETDIR
    std::vector<std::pair<std::u16string, std::u16string>> firewall;  // rule, program below TARGETDIR
};

// Only the values count; the keys just give the order in which the ini lists them, and that
// becomes the order of the actions.
std::vector<std::u16string> listOf(const Ini& ini, const char* section) {
    std::vector<std::u16string> out;
    for (const auto& key : ini.keys(section)) out.push_back(unquoteValue(ini.get(section, key)));
    return out;
}

std::optional<Package> parsePackage(const std::string& text) {
    const Ini ini = Ini::parse(text);
    Package p;
    p.productCode = canonicalGuid(unquoteValue(ini.get("package", "productCode")));
    // The product code is required, since the record, the cache folder and the programs list entry
    // are all found by it.
    if (p.productCode.empty()) return std::nullopt;
    const std::u16string upgrade = unquoteValue(ini.get("package", "upgradeCode"));
    p.upgradeCode = canonicalGuid(upgrade);
    // A missing upgrade code is fine, but one that is present and malformed spoils the package.
    if (!upgrade.empty() && p.upgradeCode.empty()) return std::nullopt;
    p.name = unquoteValue(ini.get("package", "name"));
    p.version = unquoteValue(ini.get("package", "version"));
    p.failAt = ini.getInt("package", "failAt", 0);
    p.failError = static_cast<DWORD>(ini.getInt("package", "failError", ERROR_INSTALL_FAILURE));
    p.failText = unquoteValue(ini.get("package", "failText"));
    for (const auto& row : listOf(ini, "files")) {
        const auto parts = splitBars(row);
        // Only the shape is checked here. Whether the two paths stay inside their folders is
        // tested when the action runs, so a bad path leads to a rollback instead of a refused
        // package.
        if (parts.size() != 2) return std::nullopt;
        p.files.push_back({parts[0], parts[1]});
    }
    p.registry = listOf(ini, "registry");
    for (const char* section : {"services", "firewall"})
        for (const auto& row : listOf(ini, section)) {
            const auto parts = splitBars(row);
            // The name must be there; an empty program passes here and is refused by
            // safeRelativePath when the action runs.
            if (parts.size() != 2 || parts[0].empty()) return std::nullopt;
            (std::string(section) == "services" ? p.services : p.firewall).push_back({parts[0], parts[1]});
        }
    return p;
}

std::u16string twoDigits(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u", value);
    return toUtf16(buffer);
}

// One install, repair or removal: its log and its messages to the external handler.
class Session {
public:
    // The settings are copied once, so handler, filter and log stay the same for the whole session
    // even if another thread changes them.
    explicit Session(bool verbose) : settings_(currentSettings()), verbose_(verbose) {}
    // Closing here gives each early return of the callers its final log line and releases the
    // file.
    ~Session() { close(); }

    // False when the log that was asked for cannot be opened.
    bool open() {
        // No log was asked for, which is a success: log_ stays invalid, and write and close then
        // do nothing.
        if (settings_.logPath.empty() || settings_.logMode == 0) return true;
        log_ = CreateFileW(settings_.logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           (settings_.logAttributes & INSTALLLOGATTRIBUTES_APPEND) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log_ == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER zero = {};
        // OPEN_ALWAYS starts at the beginning of an existing file, so without this move appending
        // would overwrite the earlier log. For a new file it changes nothing.
        SetFilePointerEx(log_, zero, nullptr, FILE_END);
        write(u"=== Logging started: " + timeText() + u" ===");
        return true;
    }

    void close() {
        // Makes a second call harmless, such as the destructor after an explicit close.
        if (log_ == INVALID_HANDLE_VALUE) return;
        write(u"=== Logging stopped: " + timeText() + u" ===");
        CloseHandle(log_);
        log_ = INVALID_HANDLE_VALUE;
    }

    // Logged when the log takes the kind (or verbosely); given to the handler when its filter
    // takes the kind. The handler's answer, or 0 when no handler took it.
    int message(UINT type, const std::u16string& text) {
        // The top byte of the type is the kind of message and the low bits carry message box
        // flags. INSTALLMESSAGE_ERROR with MB_OK and MB_ICONERROR gives kind 1 and bit 2, and log
        // mode and filter are masks of such bits.
        const DWORD kind = type >> 24;
        const DWORD bit = 1u << kind;
        // Verbose logging takes all kinds except progress, which would flood the log; progress is
        // logged only when its own bit is in the mode.
        if ((settings_.logMode & bit) != 0 || (verbose_ && kind != (INSTALLMESSAGE_PROGRESS >> 24)))
            write(text);
        if (settings_.handler != nullptr && (settings_.filter & bit) != 0)
            return settings_.handler(settings_.context, type, text.c_str());
        return 0;
    }

    // Builds the numbered field text the handler parses: progress(0, 300, 0, 1) gives "1: 0 2: 300
    // 3: 0 4: 1 ". A first field of 0 sets the total, 1 describes the coming action and 2 advances
    // the bar. Fields not given are left out, not sent as zero.
    void progress(DWORD field1, DWORD field2, std::optional<DWORD> field3 = std::nullopt,
                  std::optional<DWORD> field4 = std::nullopt) {
        std::u16string text = u"1: " + toUtf16(std::to_string(field1)) + u" 2: " + toUtf16(std::to_string(field2));
        if (field3) text += u" 3: " + toUtf16(std::to_string(*field3));
        if (field4) text += u" 4: " + toUtf16(std::to_string(*field4));
        message(INSTALLMESSAGE_PROGRESS, text + u" ");
    }

    // The number goes into the text, as in "Error 1310. ...", because the type has no room for it.
    int error(DWORD number, const std::u16string& text) {
        return message(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR,
                       u"Error " + toUtf16(std::to_string(number)) + u". " + text);
    }

private:
    static std::u16string timeText() {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return twoDigits(t.wMonth) + u"/" + twoDigits(t.wDay) + u"/" + toUtf16(std::to_string(t.wYear)) + u"  " +
               twoDigits(t.wHour) + u":" + twoDigits(t.wMinute) + u":" + twoDigits(t.wSecond);
    }

    void write(const std::u16string& line) {
        if (log_ == INVALID_HANDLE_VALUE) return;
        // Lines are stored as UTF-8 with CRLF. The result of the write is not looked at, so a full
        // disk does not stop an install on account of its log.
        const std::string bytes = toUtf8(line) + "\r\n";
        DWORD written = 0;
        WriteFile(log_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

    InstallerSettings settings_;
    bool verbose_;
    HANDLE log_ = INVALID_HANDLE_VALUE;
};

// The SYSTEM account may install without being elevated.
bool mayInstall() { return machine().isElevated() || equalNoCase(ownUser(), u"SYSTEM"); }

// What an install did, undone in reverse order when a later action fails.
class Transaction {
public:
    // An undo runs long after the action that registered it has returned, so it must own copies of
    // what it needs.
    void done(std::function<void()> undo) { undo_.push_back(std::move(undo)); }
    void rollback() {
        // Reverse order matters: a file is deleted before the folder made for it, and a value
        // written twice goes back through its middle state to the first one. Clearing the list
        // keeps a second rollback from undoing again.
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
        undo_.clear();
    }

private:
    std::vector<std::function<void()>> undo_;
};

// The resolved actions of a package, as installed and as a repair applies them again.
struct ResolvedPackage {
    // Holds the bytes that were written, so the cache gets the same content even if the source
    // file changes afterwards.
    std::vector<std::pair<std::u16string, std::string>> files;  // absolute path, content
    std::vector<RegistryRow> registry;
    std::vector<std::pair<std::u16string, std::u16string>> services;  // name, program path
    std::vector<std::pair<std::u16string, std::u16string>> firewall;  // rule, program path
};

std::u16string substitute(std::u16string text, const std::map<std::u16string, std::u16string>& values) {
    for (const auto& [name, value] : values) {
        const std::u16string token = u"[" + name + u"]";
        // The search goes on behind the inserted value, so a value that contains its own token
        // cannot loop forever. Tokens are matched with regard to case, and unknown ones stay in
        // the text.
        for (size_t at = text.find(token); at != std::u16string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    return text;
}

// Creates the folders of the path that are missing, noting each one created.
bool makeFolderTree(const std::u16string& folder, std::vector<std::u16string>& created) {
    // The empty path ends the recursion above the topmost part.
    if (folder.empty() || isFolder(folder)) return true;
    // Parents come first, so the list runs from outer to inner: with C:\A present, C:\A\B\C adds
    // C:\A\B and then C:\A\B\C. Whoever removes them must go backwards.
    if (!makeFolderTree(folderOf(folder), created)) return false;
    // Someone else may have made the folder since the check. That is good enough to go on, but it
    // is not noted, so a rollback leaves it alone.
    if (!CreateDirectoryW(folder.c_str(), nullptr)) return isFolder(folder);
    created.push_back(folder);
    return true;
}

std::string registryBytes(const RegistryRow& row, DWORD& type) {
    // Searching backwards from position 0 tests only the start of the text. The prefix must be in
    // lower case; "DWORD:1" would be stored as text.
    if (row.data.rfind(u"dword:", 0) == 0) {
        type = REG_DWORD;
        // The digits after the prefix are hexadecimal: "dword:1f" gives 31, stored as the four
        // bytes of the DWORD.
        const DWORD value = static_cast<DWORD>(std::stoul(toUtf8(row.data.substr(6)), nullptr, 16));
        return std::string(reinterpret_cast<const char*>(&value), 4);
    }
    type = REG_SZ;
    return registryTextData(row.data);
}

// Writes one value; the undo puts back what was there.
DWORD writeRegistryRow(const RegistryRow& row, Transaction* transaction) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    const REGSAM view = viewOf(row.view);
    // Opens the key or creates it; the disposition says which, and the undo needs that to know
    // whether the key is its own to delete.
    LSTATUS status = RegCreateKeyExW(row.root, row.key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE | view, nullptr,
                                     &key, &disposition);
    if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
    DWORD oldType = 0;
    DWORD oldSize = 0;
    // Asked without a buffer first, to learn type and size. The old value has to be saved before
    // RegSetValueExW replaces it.
    const bool existed = RegQueryValueExW(key, row.name.c_str(), nullptr, &oldType, nullptr, &oldSize) == ERROR_SUCCESS;
    std::string oldData(oldSize, '\0');
    if (existed && oldSize > 0)
        RegQueryValueExW(key, row.name.c_str(), nullptr, &oldType, reinterpret_cast<BYTE*>(oldData.data()), &oldSize);
    DWORD type = 0;
    const std::string bytes = registryBytes(row, type);
    status = RegSetValueExW(key, row.name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
    // A repair passes no transaction, and what it writes stays even if a later step fails.
    if (transaction != nullptr)
        transaction->done([row, existed, oldType, oldData, view, created = disposition == REG_CREATED_NEW_KEY] {
            HKEY k = nullptr;
            if (RegOpenKeyExW(row.root, row.key.c_str(), 0, KEY_WRITE | view, &k) == ERROR_SUCCESS) {
                if (existed)
                    RegSetValueExW(k, row.name.c_str(), 0, oldType, reinterpret_cast<const BYTE*>(oldData.data()),
                                   static_cast<DWORD>(oldData.size()));
                else
                    RegDeleteValueW(k, row.name.c_str());
                RegCloseKey(k);
            }
            // Runs after the value is gone and the handle closed. A key that existed before the
            // install is kept.
            if (created) RegDeleteKeyExW(row.root, row.key.c_str(), view, 0);
        });
    return ERROR_SUCCESS;
}

DWORD installService(const std::u16string& name, const std::u16string& program) {
    ServiceRecord record;
    record.name = name;
    record.displayName = name;
    // The quotes keep a program path with blanks, such as C:\My App\svc.exe, from being split into
    // program and arguments.
    record.imagePath = u"\"" + program + u"\"";
    return createServiceRecord(record);
}

// Both name and program must agree, so a rule of the same name for another program does not count
// as present.
bool hasFirewallRule(const std::u16string& name, const std::u16string& program) {
    for (const auto& rule : firewallRules())
        if (equalNoCase(rule.name, name) && equalNoCase(rule.program, program)) return true;
    return false;
}

// The cached package: the resolved actions, each file's content beside them.
void cachePackage(const Package& package, const ResolvedPackage& resolved) {
    namespace fs = std::filesystem;
    const fs::path folder = productCacheFolder(package.productCode);
    std::error_code ec;
    // The folder is emptied first, so numbered files of an earlier package with more entries
    // cannot linger.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    Ini ini;
    ini.set("package", "name", quoteValue(package.name));
    for (size_t i = 0; i < resolved.files.size(); ++i) {
        // The number ties an ini entry to its content: the path under key 1 belongs to 1.bin.
        const std::string key = std::to_string(i + 1);
        ini.set("files", key, quoteValue(resolved.files[i].first));
        writeFileAtomically(folder / (key + ".bin"), resolved.files[i].second);
    }
    for (size_t i = 0; i < resolved.registry.size(); ++i) {
        const RegistryRow& r = resolved.registry[i];
        // Written in the form registryRow reads, with the tokens already filled in. The view part
        // is left out when empty, because registryRow would refuse an empty fourth part.
        ini.set("registry", std::to_string(i + 1),
                quoteValue(r.rootName + u"\\" + r.key + u"|" + r.name + u"|" + r.data + (r.view.empty() ? u"" : u"|" + r.view)));
    }
    for (size_t i = 0; i < resolved.services.size(); ++i)
        ini.set("services", std::to_string(i + 1), quoteValue(resolved.services[i].first + u"|" + resolved.services[i].second));
    for (size_t i = 0; i < resolved.firewall.size(); ++i)
        ini.set("firewall", std::to_string(i + 1), quoteValue(resolved.firewall[i].first + u"|" + resolved.firewall[i].second));
    // Written last, since cachedPackage takes the presence of this file as the sign that there is
    // a cache.
    writeFileAtomically(folder / "package.ini", ini.text());
}

// Loads everything before the caller changes anything, so a missing content file or a malformed
// row stops the repair at its start and not halfway. name is set as soon as the ini is read, even
// if a later entry is refused.
std::optional<ResolvedPackage> cachedPackage(std::u16string_view productCode, std::u16string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = productCacheFolder(productCode);
    if (!fs::exists(folder / "package.ini")) return std::nullopt;
    const Ini ini = Ini::load(folder / "package.ini");
    name = unquoteValue(ini.get("package", "name"));
    ResolvedPackage out;
    for (const auto& key : ini.keys("files")) {
        std::ifstream in(folder / (key + ".bin"), std::ios::binary);
        if (!in) return std::nullopt;
        out.files.push_back({unquoteValue(ini.get("files", key)),
                             std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    for (const auto& row : listOf(ini, "registry")) {
        auto r = registryRow(row);
        if (!r) return std::nullopt;
        out.registry.push_back(*r);
    }
    for (const char* section : {"services", "firewall"})
        for (const auto& row : listOf(ini, section)) {
            const auto parts = splitBars(row);
            if (parts.size() != 2) return std::nullopt;
            (std::string(section) == "services" ? out.services : out.firewall).push_back({parts[0], parts[1]});
        }
    return out;
}

// Gives the letters of MSILOGGING in upper case, or nothing when it is absent. The callers look
// for V: MSILOGGING=iv turns verbose logging on.
std::u16string verboseFlag(const std::map<std::u16string, std::u16string>& properties) {
    const auto it = properties.find(u"MSILOGGING");
    return it == properties.end() ? std::u16string() : upper(it->second);
}

// Arguments, command line, log, package, rights and an existing installation are checked in that
// order, all before the first action, so those returns have nothing to roll back. The log opens
// before the package is read so that a package that cannot be read is still logged.
UINT installProduct(LPCWSTR packagePath, LPCWSTR commandLine) {
    if (packagePath == nullptr) return ERROR_INVALID_PARAMETER;
    std::map<std::u16string, std::u16string> properties;
    if (!parseProperties(commandLine == nullptr ? u"" : commandLine, properties)) return ERROR_INVALID_COMMAND_LINE;
    Session session(verboseFlag(properties).find(u'V') != std::u16string::npos);
    if (!session.open()) return kLogOpenFailed;
    session.message(INSTALLMESSAGE_INFO, u"Command Line: " + std::u16string(commandLine == nullptr ? u"" : commandLine));
    const std::u16string path = packagePath;
    const auto text = readWindowsFile(path);
    if (!text) {
        session.error(ERROR_INSTALL_PACKAGE_OPEN_FAILED,
                      u"This installation package could not be opened: " + path + u". Verify that the package exists and that you can access it.");
        return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    }
    const auto package = parsePackage(*text);
    if (!package) {
        session.error(ERROR_INSTALL_PACKAGE_INVALID, u"This installation package could not be opened: " + path + u". It is not a valid package.");
        return ERROR_INSTALL_PACKAGE_INVALID;
    }
    if (!mayInstall()) {
        session.error(ERROR_INSTALL_PACKAGE_REJECTED, u"This installation is forbidden by system policy.");
        return ERROR_INSTALL_PACKAGE_REJECTED;
    }
    // The test goes by product code alone, so the same version is refused like any other.
    if (productRecord(package->productCode)) {
        session.error(ERROR_PRODUCT_VERSION, u"Another version of this product is already installed. Installation of this version cannot continue.");
        return ERROR_PRODUCT_VERSION;
    }
    // Without TARGETDIR the files go below the drive root. Trailing backslashes are trimmed, but
    // not below three characters, so "C:\" keeps its own: "C:\App\\" becomes "C:\App" and then
    // "C:\App\" with exactly one.
    std::u16string target = properties.count(u"TARGETDIR") != 0 ? properties[u"TARGETDIR"] : u"C:\\";
    while (target.size() > 3 && target.back() == u'\\') target.pop_back();
    const std::u16string targetWithSlash = target.back() == u'\\' ? target : target + u"\\";
    const std::u16string sourceFolder = folderOf(path);
    // What registry rows may use in brackets. TARGETDIR ends in a backslash, so a row writes
    // [TARGETDIR]app.exe without one. File, service and firewall rows are not substituted.
    const std::map<std::u16string, std::u16string> values = {{u"ProductCode", package->productCode},
                                                             {u"UpgradeCode", package->upgradeCode},
                                                             {u"ProductName", package->name},
                                                             {u"ProductVersion", package->version},
                                                             {u"TARGETDIR", targetWithSlash}};
    const DWORD actions = static_cast<DWORD>(package->files.size() + package->registry.size() + package->services.size() +
                                             package->firewall.size());
    session.message(INSTALLMESSAGE_COMMONDATA, u"1: 0 2: 1033 3: 1252 ");
    session.progress(0, actions * kTicksPerAction, 0, 1);
    session.message(INSTALLMESSAGE_INFO, u"Product: " + package->name + u" -- Installation started.");

    Transaction transaction;
    ResolvedPackage resolved;
    std::vector<std::u16string> folders;
    // Runs on across all four loops: with two files and three registry rows, failAt 4 hits the
    // second registry row.
    int64_t action = 0;
    // Runs one action; false after its failure was reported and everything rolled back.
    auto step = [&](const std::u16string& actionName, const std::u16string& data,
                    const std::function<std::optional<std::pair<DWORD, std::u16string>>()>& run) {
        ++action;
        session.message(INSTALLMESSAGE_ACTIONSTART, u"Action: " + actionName);
        session.progress(1, kTicksPerAction, 1);
        session.message(INSTALLMESSAGE_ACTIONDATA, data);
        std::optional<std::pair<DWORD, std::u16string>> failure;
        // A planned failure takes the place of the action, which then does nothing itself; what
        // came before is rolled back for real.
        if (action == package->failAt) failure = std::make_pair(package->failError, package->failText);
        else failure = run();
        if (failure) {
            session.error(failure->first, failure->second);
            session.message(INSTALLMESSAGE_INFO, u"Rollback: undoing the actions done so far.");
            // Also undoes what the failing action registered before it failed, such as folders
            // made for a file that could not be written.
            transaction.rollback();
            session.message(INSTALLMESSAGE_INFO, u"Product: " + package->name + u" -- Installation failed.");
            return false;
        }
        session.progress(2, kTicksPerAction);
        return true;
    };

    for (const PackageFile& file : package->files) {
        const std::u16string destination = targetWithSlash + file.target;
        const bool ok = step(u"InstallFiles", u"File: " + destination, [&]() -> std::optional<std::pair<DWORD, std::u16string>> {
            // Tested inside the action, so that a bad path in a later file also rolls back the
            // earlier ones.
            if (!safeRelativePath(file.target) || !safeRelativePath(file.source))
                return std::make_pair(1325u, u"'" + file.target + u"' is not a valid file name of this package.");
            const std::u16string source = sourceFolder + u"\\" + file.source;
            const auto content = readWindowsFile(source);
            if (!content)
                return std::make_pair(1311u, u"Source file not found: " + source + u". Verify that the file exists and that you can access it.");
            std::vector<std::u16string> created;
            if (!makeFolderTree(folderOf(destination), created))
                return std::make_pair(1310u, u"Error writing to file: " + destination + u". Verify that you have access to that directory.");
            // Registered before the file is written, so a failed write still removes the new
            // folders. RemoveDirectoryW refuses a folder that is not empty, which spares one that
            // others have put files in.
            transaction.done([created] {
                for (auto it = created.rbegin(); it != created.rend(); ++it) RemoveDirectoryW(it->c_str());
            });
            folders.insert(folders.end(), created.begin(), created.end());
            // Must come before the write, which empties the file. The undo puts this content back,
            // or deletes the file when there was none.
            const auto previous = readWindowsFile(destination);
            if (writeWindowsFile(destination, *content) != ERROR_SUCCESS)
                return std::make_pair(1310u, u"Error writing to file: " + destination + u". Verify that you have access to that directory.");
            transaction.done([destination, previous] {
                if (previous) writeWindowsFile(destination, *previous);
                else DeleteFileW(destination.c_str());
            });
            resolved.files.push_back({destination, *content});
            return std::nullopt;
        });
        if (!ok) return ERROR_INSTALL_FAILURE;
    }
    for (const std::u16string& text : package->registry) {
        // Resolved outside the action because its message shows the key. A row that cannot be
        // parsed is shown as raw text and fails inside the action, where the rollback happens.
        const auto row = registryRow(substitute(text, values));
        const bool ok = step(u"WriteRegistryValues", u"Key: " + (row ? row->key : text), [&]() -> std::optional<std::pair<DWORD, std::u16string>> {
            if (!row) return std::make_pair(1406u, u"Could not write value of " + text + u".");
            // writeRegistryRow registers its own undo, and only after the value was written.
            if (writeRegistryRow(*row, &transaction) != ERROR_SUCCESS)
                return std::make_pair(1406u, u"Could not write value " + row->name + u" to key " + row->rootName + u"\\" + row->key +
                                                 u". Verify that you have sufficient access to that key.");
            resolved.registry.push_back(*row);
            return std::nullopt;
        });
        if (!ok) return ERROR_INSTALL_FAILURE;
    }
    // Named copies: older compilers cannot capture structured bindings in a lambda.
    for (const auto& service : package->services) {
        const std::u16string& name = service.first;
        const std::u16string& program = service.second;
        const std::u16string programPath = targetWithSlash + program;
        const bool ok = step(u"InstallServices", u"Service: " + name, [&]() -> std::optional<std::pair<DWORD, std::u16string>> {
            // The path test comes first, so no service is created for a program outside the target
            // folder.
            if (!safeRelativePath(program) || installService(name, programPath) != ERROR_SUCCESS)
                return std::make_pair(1923u, u"Service '" + name + u"' (" + name +
                                                 u") could not be installed. Verify that you have sufficient privileges to install system services.");
            // Registered only after the service was created; otherwise a rollback could remove a
            // service of that name that was there before.
            transaction.done([name = name] { removeServiceRecord(name); });
            resolved.services.push_back({name, programPath});
            return std::nullopt;
        });
        if (!ok) return ERROR_INSTALL_FAILURE;
    }
    for (const auto& firewallRule : package->firewall) {
        const std::u16string& rule = firewallRule.first;
        const std::u16string& program = firewallRule.second;
        const std::u16string programPath = targetWithSlash + program;
        const bool ok = step(u"ConfigureFirewall", u"Rule: " + rule, [&]() -> std::optional<std::pair<DWORD, std::u16string>> {
            // The rule name must pass safeToolValue before it is handed on, in addition to the
            // path test for the program.
            if (!safeRelativePath(program) || !safeToolValue(rule))
                return std::make_pair(1603u, u"The firewall rule '" + rule + u"' could not be added.");
            addFirewallRule({rule, u"In", u"Allow", programPath, true});
            transaction.done([rule = rule, programPath] { deleteFirewallRules(rule, programPath); });
            resolved.firewall.push_back({rule, programPath});
            return std::nullopt;
        });
        if (!ok) return ERROR_INSTALL_FAILURE;
    }

    // From here on nothing is rolled back: the transaction is simply dropped, and its end runs no
    // undo.
    ProductRecord record;
    record.productCode = package->productCode;
    record.upgradeCode = package->upgradeCode;
    record.name = package->name;
    record.version = package->version;
    for (const auto& file : resolved.files) record.files.push_back(file.first);
    // Removal needs only where a value is, so the data is left out: "HKLM\Software\X|Ver|64".
    for (const auto& r : resolved.registry)
        record.registryValues.push_back(r.rootName + u"\\" + r.key + u"|" + r.name + (r.view.empty() ? u"" : u"|" + r.view));
    for (const auto& s : resolved.services) record.services.push_back(s.first);
    for (const auto& f : resolved.firewall) record.firewallRules.push_back(f.first);
    record.folders = folders;
    // Comes before the record, because the record is what makes the product count as installed and
    // open to repair.
    cachePackage(*package, resolved);
    saveProductRecord(record);
    HKEY entry = nullptr;
    // The entry goes to the 64-bit view whatever the process is. If it cannot be created, the
    // install still counts as successful.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, programsListKey(package->productCode).c_str(), 0, nullptr, 0,
                        KEY_WRITE | KEY_WOW64_64KEY, nullptr, &entry, nullptr) == ERROR_SUCCESS) {
        const auto setText = [&](const char16_t* name, const std::u16string& value) {
            const std::string data = registryTextData(value);
            RegSetValueExW(entry, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        };
        setText(u"DisplayName", package->name);
        setText(u"DisplayVersion", package->version);
        setText(u"InstallLocation", targetWithSlash);
        // Looking up a missing property adds it as empty, which is not "1", so the product is
        // hidden from the list only on request.
        if (properties[u"ARPSYSTEMCOMPONENT"] == u"1") {
            const DWORD one = 1;
            RegSetValueExW(entry, u"SystemComponent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        }
        RegCloseKey(entry);
    }
    session.message(INSTALLMESSAGE_INFO, u"Product: " + package->name + u" -- Installation completed successfully.");
    return ERROR_SUCCESS;
}

UINT reinstallProduct(LPCWSTR product, DWORD mode) {
    // The null test must come first, as canonicalGuid is given the text. Its result only tells
    // whether the code is well formed.
    if (product == nullptr || canonicalGuid(product).empty()) return ERROR_INVALID_PARAMETER;
    Session session(false);
    if (!session.open()) return kLogOpenFailed;
    if (!productRecord(product)) return ERROR_UNKNOWN_PRODUCT;
    if (!mayInstall()) {
        session.error(ERROR_INSTALL_PACKAGE_REJECTED, u"This installation is forbidden by system policy.");
        return ERROR_INSTALL_PACKAGE_REJECTED;
    }
    std::u16string name;
    const auto cached = cachedPackage(product, name);
    if (!cached) {
        session.error(kSourceAbsent, u"The installation source for this product is not available.");
        return kSourceAbsent;
    }
    session.progress(0, static_cast<DWORD>(cached->files.size() + cached->registry.size()) * kTicksPerAction, 0, 1);
    for (const auto& [path, content] : cached->files) {
        session.progress(1, kTicksPerAction, 1);
        const auto present = readWindowsFile(path);
        // The mode bits add up. FILEREPLACE writes every file, FILEVERIFY and FILEEXACT write a
        // missing or different one, and FILEMISSING only a missing one. A changed file under
        // FILEMISSING alone is thus left as it is.
        bool replace = (mode & REINSTALLMODE_FILEREPLACE) != 0;
        if ((mode & (REINSTALLMODE_FILEVERIFY | REINSTALLMODE_FILEEXACT)) != 0) replace = replace || !present || *present != content;
        if ((mode & REINSTALLMODE_FILEMISSING) != 0) replace = replace || !present;
        if (replace) {
            // The list is only there to satisfy makeFolderTree; a repair has no rollback. If the
            // folder cannot be made, the write below fails and is reported.
            std::vector<std::u16string> created;
            makeFolderTree(folderOf(path), created);
            if (writeWindowsFile(path, content) != ERROR_SUCCESS) {
                session.error(1310, u"Error writing to file: " + path + u". Verify that you have access to that directory.");
                return ERROR_INSTALL_FAILURE;
            }
            session.message(INSTALLMESSAGE_INFO, u"Repaired file: " + path);
        }
        session.progress(2, kTicksPerAction);
    }
    for (const RegistryRow& row : cached->registry) {
        // Each root has its own mode bit, so a repair of machine data leaves the user's values
        // alone and the other way round.
        const bool wanted = row.root == HKEY_CURRENT_USER ? (mode & REINSTALLMODE_USERDATA) != 0
                                                          : (mode & REINSTALLMODE_MACHINEDATA) != 0;
        if (wanted && writeRegistryRow(row, nullptr) != ERROR_SUCCESS) {
            session.error(1406, u"Could not write value " + row.name + u" to key " + row.rootName + u"\\" + row.key + u".");
            return ERROR_INSTALL_FAILURE;
        }
    }
    // Services and firewall rules count as machine data. Only missing ones are added again; an
    // existing service keeps its settings even if its program differs from the cached one.
    if ((mode & REINSTALLMODE_MACHINEDATA) != 0) {
        for (const auto& [service, program] : cached->services)
            if (!serviceRecord(service)) installService(service, program);
        for (const auto& [rule, program] : cached->firewall)
            if (!hasFirewallRule(rule, program)) addFirewallRule({rule, u"In", u"Allow", program, true});
    }
    session.message(INSTALLMESSAGE_INFO, u"Product: " + name + u" -- Configuration completed successfully.");
    return ERROR_SUCCESS;
}

UINT configureProduct(LPCWSTR product, int, INSTALLSTATE state, LPCWSTR commandLine) {
    if (product == nullptr || canonicalGuid(product).empty()) return ERROR_INVALID_PARAMETER;
    std::map<std::u16string, std::u16string> properties;
    if (!parseProperties(commandLine == nullptr ? u"" : commandLine, properties)) return ERROR_INVALID_COMMAND_LINE;
    Session session(verboseFlag(properties).find(u'V') != std::u16string::npos);
    if (!session.open()) return kLogOpenFailed;
    // Read before the removal, because the messages after it still need the product's name.
    const auto record = productRecord(product);
    if (!record) return ERROR_UNKNOWN_PRODUCT;
    // For a known product the default state asks for no change. Apart from that only
    // INSTALLSTATE_ABSENT, the removal, is accepted.
    if (state == INSTALLSTATE_DEFAULT) return ERROR_SUCCESS;
    if (state != INSTALLSTATE_ABSENT) return ERROR_INVALID_PARAMETER;
    if (!mayInstall()) {
        session.error(ERROR_INSTALL_PACKAGE_REJECTED, u"This installation is forbidden by system policy.");
        return ERROR_INSTALL_PACKAGE_REJECTED;
    }
    session.progress(0, kTicksPerAction, 0, 1);
    const DWORD result = removeProduct(product);
    if (result != ERROR_SUCCESS) {
        session.error(result, u"The removal of " + record->name + u" failed.");
        session.message(INSTALLMESSAGE_INFO, u"Product: " + record->name + u" -- Removal failed.");
        return result;
    }
    session.progress(2, kTicksPerAction);
    session.message(INSTALLMESSAGE_INFO, u"Product: " + record->name + u" -- Removal completed successfully.");
    return ERROR_SUCCESS;
}

// Runs one session of this process at a time; a damaged store fails closed.
template <typename F>
UINT inSession(F run) {
    // Does not wait: a second caller gets ERROR_INSTALL_ALREADY_RUNNING at once. The lock is held
    // until the run has returned.
    std::unique_lock<std::mutex> lock(sessionMutex, std::try_to_lock);
    if (!lock.owns_lock()) return ERROR_INSTALL_ALREADY_RUNNING;
    UINT error = ERROR_SUCCESS;
    // The callback notes the failure in error, and that takes precedence over whatever value came
    // back as the result.
    const UINT result = reg::failClosed<UINT>(ERROR_BAD_CONFIGURATION, run, [&](DWORD) { error = ERROR_BAD_CONFIGURATION; });
    return error != ERROR_SUCCESS ? error : result;
}

}  // namespace

}  // namespace wsi

using namespace wsi;

INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window) {
    std::lock_guard<std::mutex> guard(settingsMutex);
    const INSTALLUILEVEL previous = settings.level;
    // No owner window is kept, so the caller gets null back.
    if (window != nullptr) *window = nullptr;
    // With INSTALLUILEVEL_NOCHANGE the call only asks for the current level.
    if (level != INSTALLUILEVEL_NOCHANGE) settings.level = level;
    return previous;
}

INSTALLUI_HANDLERW MsiSetExternalUIW(INSTALLUI_HANDLERW handler, DWORD messageFilter, LPVOID context) {
    std::lock_guard<std::mutex> guard(settingsMutex);
    const INSTALLUI_HANDLERW previous = settings.handler;
    settings.handler = handler;
    // Without a handler the filter is cleared too, so a mask left by the last handler does not
    // stay behind.
    settings.filter = handler != nullptr ? messageFilter : 0;
    settings.context = context;
    return previous;
}

UINT MsiEnableLogW(DWORD logMode, LPCWSTR logFile, DWORD logAttributes) {
    std::lock_guard<std::mutex> guard(settingsMutex);
    // Either a null file or a mode of 0 turns logging off.
    if (logFile == nullptr || logMode == 0) {
        settings.logMode = 0;
        settings.logPath.clear();
        return ERROR_SUCCESS;
    }
    settings.logMode = logMode;
    // Only the name is stored; the file is opened by the next session. A path that cannot be
    // opened therefore shows up as kLogOpenFailed from that call, not here.
    settings.logPath = logFile;
    settings.logAttributes = logAttributes;
    return ERROR_SUCCESS;
}

UINT MsiInstallProductW(LPCWSTR packagePath, LPCWSTR commandLine) {
    return inSession([&] { return installProduct(packagePath, commandLine); });
}

// Works outside inSession, so it can run during an install, and it writes no log. It checks only
// what parsePackage checks: a package with a malformed registry row or an absent payload file
// still passes.
UINT MsiVerifyPackageW(LPCWSTR packagePath) {
    if (packagePath == nullptr) return ERROR_INVALID_PARAMETER;
    const auto text = readWindowsFile(packagePath);
    if (!text) return ERROR_INSTALL_PACKAGE_OPEN_FAILED;
    return parsePackage(*text) ? ERROR_SUCCESS : ERROR_INSTALL_PACKAGE_INVALID;
}

UINT MsiReinstallProductW(LPCWSTR product, DWORD reinstallMode) {
    return inSession([&] { return reinstallProduct(product, reinstallMode); });
}

UINT MsiConfigureProductExW(LPCWSTR product, int installLevel, INSTALLSTATE installState, LPCWSTR commandLine) {
    return inSession([&] { return configureProduct(product, installLevel, installState, commandLine); });
}
