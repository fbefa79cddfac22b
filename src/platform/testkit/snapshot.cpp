// The test kit's whole-machine snapshot and its difference.
#include "wsi/testkit_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "wsi/install_store.h"
#include "wsi/path.h"
#include "wsi/registry_store.h"
#include "wsi/service_store.h"
#include "wsi/shell_link.h"

namespace wsi::testkit {

namespace {

namespace fs = std::filesystem;

// Pads with zeros to the given width but never shortens: hex(10, 2) gives "0a". A 64-bit value
// needs at most 16 digits, which fits the buffer along with the end mark.
std::string hex(uint64_t value, int digits) {
    char text[20];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

// FNV-1a, 64 bits: enough to tell contents apart in a test, with no library.
uint64_t contentHash(std::string_view bytes) {
    // The empty content hashes to this start value; each byte is mixed in before the
    // multiplication, so the order of the bytes matters.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A text on one line: quotes, backslashes stay; control characters are escaped.
std::string oneLine(std::u16string_view text) {
    std::string out = "\"";
    for (char16_t c : text) {
        // A raw line break would split one change over several lines of the difference. Other
        // control characters get two hex digits, so a tab becomes \x09.
        if (c == u'\n')
            out += "\\n";
        else if (c == u'\r')
            out += "\\r";
        else if (c < 0x20)
            out += "\\x" + hex(c, 2);
        else
            out += toUtf8(std::u16string_view(&c, 1));
    }
    return out + "\"";
}

// Data of up to 64 bytes is shown in full, so that a difference can be read directly: "AB" gives
// "2 bytes: 41 42". Longer data is told apart by its size and hash alone.
std::string bytesText(const std::string& data) {
    if (data.size() > 64) return std::to_string(data.size()) + " bytes, hash " + hex(contentHash(data), 16);
    std::string out = std::to_string(data.size()) + " bytes:";
    for (unsigned char byte : data) out += " " + hex(byte, 2);
    return out;
}

// The UTF-16 units of registry data, when it is a whole number of them.
std::optional<std::u16string> unitsOf(const std::string& data) {
    if (data.size() % 2 != 0) return std::nullopt;
    std::u16string units(data.size() / 2, u'\0');
    // Copied rather than cast, because the bytes of a std::string need not be aligned for 16-bit
    // units.
    std::memcpy(units.data(), data.data(), data.size());
    return units;
}

// Shows a value in the form of its type when the data fits that type. Data that does not fit
// leaves the switch by break and is shown as raw bytes at the end, so malformed values are
// compared as well and not dropped.
std::string valueText(const reg::Value& value) {
    switch (value.type) {
        case 1:
        case 2: {
            auto units = unitsOf(value.data);
            // A text without its end mark is shown as raw bytes, which keeps it distinct from the
            // same text with one. Just one end mark is taken off; a second one would appear as
            // \x00.
            if (!units || units->empty() || units->back() != 0) break;
            units->pop_back();
            return std::string(value.type == 1 ? "REG_SZ " : "REG_EXPAND_SZ ") + oneLine(*units);
        }
        case 4: {
            // A number of the wrong size is not stretched or cut; it goes to the raw form.
            if (value.data.size() != 4) break;
            uint32_t number = 0;
            std::memcpy(&number, value.data.data(), 4);
            return "REG_DWORD 0x" + hex(number, 8);
        }
        case 7: {
            auto units = unitsOf(value.data);
            if (!units) break;
            std::string out = "REG_MULTI_SZ";
            size_t start = 0;
            // The list ends at the first empty string. The units a, 0, b, 0, 0 give REG_MULTI_SZ
            // "a", "b".
            while (start < units->size() && (*units)[start] != 0) {
                size_t end = units->find(u'\0', start);
                // A last string without an end mark runs to the end of the data.
                if (end == std::u16string::npos) end = units->size();
                out += (start == 0 ? " " : ", ") + oneLine(std::u16string_view(*units).substr(start, end - start));
                start = end + 1;
            }
            return out;
        }
        case 11: {
            if (value.data.size() != 8) break;
            uint64_t number = 0;
            std::memcpy(&number, value.data.data(), 8);
            return "REG_QWORD 0x" + hex(number, 16);
        }
        default: break;
    }
    // Type 3 is binary by nature and comes here through the default case. For the rest the type's
    // number is shown, so a REG_DWORD with two bytes reads "type 4, 2 bytes: ..." and differs from
    // a well-formed one.
    return (value.type == 3 ? std::string("REG_BINARY") : "type " + std::to_string(value.type)) + ", " +
           bytesText(value.data);
}

// The item's owner is the key's path without the value name, so that naming a key in
// SnapshotDifference::outside covers its values too. The default value, which has no name, is
// shown as @.
void addValues(MachineSnapshot& snapshot, const reg::Key& key, const std::u16string& path) {
    for (const reg::Value& value : key.values) {
        const std::string name = value.name.empty() ? "@" : toUtf8(value.name);
        snapshot.items["regvalue " + toUtf8(path) + "|" + name] = {path, valueText(value)};
    }
}

// The key gets an item of its own with an empty state, so that a key without values or subkeys is
// still noticed when it comes or goes. The path is built from the child's own name and not from
// the folded name the map is ordered by.
void addKey(MachineSnapshot& snapshot, const reg::Key& key, const std::u16string& path) {
    snapshot.items["regkey " + toUtf8(path)] = {path, ""};
    addValues(snapshot, key, path);
    for (const auto& [folded, child] : key.children) addKey(snapshot, *child, path + u"\\" + child->name);
}

// The hive names are gathered first, so no hive is read while the folder is being listed. A
// registry folder that cannot be opened gives no names and so no items.
void addRegistry(MachineSnapshot& snapshot, const fs::path& folder) {
    std::error_code ec;
    std::vector<std::string> hives;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".reg") hives.push_back(entry.path().stem().string());
    for (const std::string& name : hives) {
        bool corrupt = false;
        const auto hive = reg::readHive(name, &corrupt);
        // A damaged hive becomes a single item in place of its keys. If it was sound in the
        // earlier snapshot, the difference shows its keys as removed and the hive as added.
        if (!hive || corrupt) {
            snapshot.items["hive " + name] = {toUtf16(name), "damaged"};
            continue;
        }
        const reg::Key& root = hive->root();
        const std::u16string hiveName = toUtf16(name);
        // The hive's root has no key item, only its values and the keys below it.
        addValues(snapshot, root, hiveName);
        for (const auto& [folded, child] : root.children) addKey(snapshot, *child, hiveName + u"\\" + child->name);
    }
}

// The text holds what counts as a change of a file: size, content hash, the read-only mark and,
// for shortcuts, where they lead. Times are not part of it, so rewriting a file with the same
// content shows no change.
std::string fileText(const fs::path& host, const struct stat& st) {
    bool ok = false;
    const std::string content = readWholeFile(host, &ok);
    std::string text = "size " + std::to_string(st.st_size);
    text += ok ? ", hash " + hex(contentHash(content), 16) : ", unreadable";
    if ((st.st_mode & S_IWUSR) == 0) text += ", read-only";
    // Only readable files with the extension .lnk, in any case, are decoded. The hash would tell
    // that a shortcut changed but not what it points to; one that cannot be decoded keeps the
    // plain text.
    if (!ok || !equalNoCase(toUtf16(host.extension().string()), u".lnk")) return text;
    if (const auto link = decodeShellLink(content)) {
        text += ", shortcut to " + oneLine(link->target);
        if (!link->arguments.empty()) text += " " + oneLine(link->arguments);
    }
    return text;
}

void addDrive(MachineSnapshot& snapshot, const fs::path& drive, const std::string& letter) {
    std::error_code ec;
    // Without the option to follow folder links the walk stays inside the drive's folder, and a
    // link is recorded as a link and not as what it leads to.
    for (auto it = fs::recursive_directory_iterator(drive, fs::directory_options::none, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Host names below the drive folder are the Windows names.
        std::string windows = letter + ":" + it->path().string().substr(drive.string().size());
        // With the drive folder fs/C and the letter C, the host file fs/C/Windows/a.txt becomes
        // C:\Windows\a.txt.
        std::replace(windows.begin(), windows.end(), '/', '\\');
        const std::u16string owner = toUtf16(windows);
        struct stat st {};
        // lstat describes the link itself and not its target. An entry that vanished since it was
        // listed is passed over.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            std::error_code linkError;
            snapshot.items["link " + windows] = {owner, "to " + fs::read_symlink(it->path(), linkError).string()};
        } else if (S_ISDIR(st.st_mode)) {
            snapshot.items["folder " + windows] = {owner, (st.st_mode & S_IWUSR) == 0 ? "read-only" : ""};
        } else if (S_ISREG(st.st_mode)) {
            snapshot.items["file " + windows] = {owner, fileText(it->path(), st)};
        } else {
            snapshot.items["special " + windows] = {owner, ""};
        }
    }
}

// True for the name itself and for what lies under it, without regard to case. C:\App covers
// c:\app and C:\App\x but not C:\Apple, since a backslash must follow the prefix unless the prefix
// ends in one. An empty prefix covers nothing.
bool below(std::u16string_view name, std::u16string_view prefix) {
    if (prefix.empty() || name.size() < prefix.size()) return false;
    if (!equalNoCase(name.substr(0, prefix.size()), prefix)) return false;
    return name.size() == prefix.size() || name[prefix.size()] == u'\\' || prefix.back() == u'\\';
}

}  // namespace

// Files are walked in the given machine's folder, but hives, services, products and firewall rules
// are read from the stores this process uses now. The machine passed in must therefore be the one
// in use, or the snapshot mixes two machines.
MachineSnapshot snapshotMachine(const TestMachine& machine) {
    MachineSnapshot snapshot;
    std::error_code ec;
    for (const auto& drive : fs::directory_iterator(machine.root() / "fs", ec))
        if (drive.is_directory()) addDrive(snapshot, drive.path(), drive.path().filename().string());
    addRegistry(snapshot, machine.root() / "registry");
    for (const ServiceRecord& service : serviceRecords()) {
        // The process id is not part of the text, so a service that was restarted between two
        // snapshots does not show as changed for that reason.
        snapshot.items["service " + toUtf8(service.name)] = {
            service.name, "display " + oneLine(service.displayName) + ", image " + oneLine(service.imagePath) +
                              ", start " + std::to_string(service.startType) + ", state " +
                              std::to_string(service.state) + (service.deletePending ? ", marked for deletion" : "")};
    }
    for (const ProductRecord& product : productRecords())
        snapshot.items["product " + toUtf8(product.productCode)] = {
            product.productCode, "name " + oneLine(product.name) + ", upgrade code " + toUtf8(product.upgradeCode)};
    std::map<std::string, int> seen;
    for (const FirewallRule& rule : firewallRules()) {
        // The first rule of a name and program keeps the plain key, and the second gets the ending
        // |#2. If the first of two such rules is removed, the second moves up to the plain key and
        // the difference reports |#2 as removed.
        std::string key = "firewall " + toUtf8(rule.name) + "|" + toUtf8(rule.program);
        // Rules of one name and program are told apart by their order.
        if (const int count = ++seen[key]; count > 1) key += "|#" + std::to_string(count);
        snapshot.items[key] = {rule.name, "direction " + toUtf8(rule.direction) + ", action " +
                                              toUtf8(rule.action) + (rule.enabled ? ", enabled" : ", disabled")};
    }
    return snapshot;
}

// An empty state is left out for added and removed items, and shown as (nothing) in a change. A
// folder C:\A that became read-only gives "changed folder C:\A: (nothing) -> read-only".
std::string SnapshotChange::line() const {
    switch (kind) {
        case Added: return "added " + key + (after.empty() ? "" : ": " + after);
        case Removed: return "removed " + key + (before.empty() ? "" : ": " + before);
        case Changed: break;
    }
    return "changed " + key + ": " + (before.empty() ? "(nothing)" : before) + " -> " +
           (after.empty() ? "(nothing)" : after);
}

std::vector<std::string> SnapshotDifference::lines() const {
    std::vector<std::string> out;
    for (const SnapshotChange& change : changes) out.push_back(change.line());
    return out;
}

std::string SnapshotDifference::text() const {
    std::string out;
    for (const SnapshotChange& change : changes) out += change.line() + "\n";
    return out;
}

// Judges by the owner and not by the key, so the names may be file paths, registry key paths
// starting with the hive, service names, product codes or names of firewall rules. What is kept
// stays in its order.
SnapshotDifference SnapshotDifference::outside(const std::vector<std::u16string>& names) const {
    SnapshotDifference kept;
    for (const SnapshotChange& change : changes) {
        bool covered = false;
        for (const std::u16string& prefix : names) covered = covered || below(change.owner, prefix);
        if (!covered) kept.changes.push_back(change);
    }
    return kept;
}

// Walks both item lists side by side, which works only because both are ordered by key. With a and
// b before, and b and c after, a is removed, b is compared and c is added. The changes come out in
// key order.
SnapshotDifference compareSnapshots(const MachineSnapshot& before, const MachineSnapshot& after) {
    SnapshotDifference difference;
    auto old = before.items.begin();
    auto now = after.items.begin();
    while (old != before.items.end() || now != after.items.end()) {
        // The smaller key cannot occur later on the other side, so it is missing there; when one
        // side is used up, the rest of the other is reported item by item.
        if (now == after.items.end() || (old != before.items.end() && old->first < now->first)) {
            difference.changes.push_back({SnapshotChange::Removed, old->first, old->second.owner, old->second.state, {}});
            ++old;
        } else if (old == before.items.end() || now->first < old->first) {
            difference.changes.push_back({SnapshotChange::Added, now->first, now->second.owner, {}, now->second.state});
            ++now;
        } else {
            // Items with the same key are compared by state alone; equal ones leave no trace in
            // the result.
            if (old->second.state != now->second.state)
                difference.changes.push_back(
                    {SnapshotChange::Changed, old->first, now->second.owner, old->second.state, now->second.state});
            ++old;
            ++now;
        }
    }
    return difference;
}

}  // namespace wsi::testkit
