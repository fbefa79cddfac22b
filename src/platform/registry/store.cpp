// The registry's hive files.
//
// Text form of a hive file (registry/HKLM.reg, registry/HKCU.reg), close to a .reg export:
//
//   WSI registry hive 1
//   [SOFTWARE\WOW6432Node\MALVO]
//   "Path"="C:\\Program Files\\MALVO"
//   "ProgramTypes"=dword:00000081
//   @="the key's default value"
//   "Blob"=hex:01,02,ff
//   "List"=hex(7):61,00,00,00,00,00
//
// Every key has a line "[path]" (also keys without values, so they persist), below the
// key above it, sub-keys in the order of their upper-cased names. A path that a bare line
// cannot carry (a name with a line break, or a path starting with "\"") is written quoted,
// ["path"], with the escapes of quoted names; a "\\" in it is the separator. Value lines: a quoted
// name ("\\" and "\"" escaped) or "@" for the default value, "=", then the data: a quoted
// text for REG_SZ data that is a terminated UTF-16 text (escapes "\\", "\"", "\n", "\r"),
// "dword:" and eight hex digits for a four-byte REG_DWORD, "hex:" and bytes for
// REG_BINARY, "hex(t):" and bytes for any other type t or size. Texts are UTF-8 in the
// file (a leading byte-order mark is skipped). Lines starting with ";" are comments. The
// second line "; generation N" counts the writes: a process keeps a parsed hive only while the
// file carries the generation it parsed (a file without one, written by hand while no
// program runs, is parsed on every read). A key given an access list carries it in comment
// lines right below its key line, ";dacl " and a line of the list's record (see
// security_store.h), header first:
//
//   [SOFTWARE\MALVO\PasswordCipher]
//   ;dacl WSI dacl 1
//   ;dacl protected
//   ;dacl A 03 000F003F S-1-5-18
//
// so that a reader that knows nothing of them skips them. A key removed is noted below the
// generation line, with the generation of the write that removed it and its path quoted:
//
//   ; removed 7 "SOFTWARE\\MALVO\\Old"
//
// so that a handle opened on it earlier keeps failing (ERROR_KEY_DELETED) even once a key of
// the same path is made again.
#include "wsi/registry_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "wsi/base_api.h"
#include "wsi/registry_api.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi::reg {

namespace {
const char* kHeader = "WSI registry hive 1";
constexpr std::string_view kDaclLine = ";dacl ";
constexpr std::string_view kRemovedLine = "; removed ";
}

Key* Key::child(std::u16string_view name) const {
    auto it = children.find(foldCase(name));
    return it == children.end() ? nullptr : it->second.get();
}

Value* Key::value(std::u16string_view name) {
    for (Value& v : values)
        if (equalNoCase(v.name, name)) return &v;
    return nullptr;
}

const Value* Key::value(std::u16string_view name) const { return const_cast<Key*>(this)->value(name); }

std::unique_ptr<Key> Key::clone() const {
    auto copy = std::make_unique<Key>();
    copy->name = name;
    copy->values = values;
    copy->lastWrite = lastWrite;
    copy->dacl = dacl;
    for (const auto& [folded, c] : children) copy->children.emplace(folded, c->clone());
    return copy;
}

std::vector<std::u16string> splitPath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find(u'\\', i);
        if (j == std::u16string_view::npos) j = path.size();
        if (j > i) parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

namespace {

// The access list a new key gets from the one above it: the inheritable entries, marked
// inherited, passed further down unless they say not to.
std::optional<DaclRecord> inheritedList(const Key& parent) {
    if (!parent.dacl) return std::nullopt;
    DaclRecord out;
    for (const auto& ace : parent.dacl->entries) {
        if ((ace.flags & CONTAINER_INHERIT_ACE) == 0) continue;
        auto copy = ace;
        copy.flags = INHERITED_ACE;
        if ((ace.flags & NO_PROPAGATE_INHERIT_ACE) == 0)
            copy.flags |= static_cast<BYTE>(ace.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
        out.entries.push_back(std::move(copy));
    }
    if (out.entries.empty()) return std::nullopt;
    return out;
}

}  // namespace

Hive::Hive() : root_(std::make_unique<Key>()) {}
Hive::Hive(const Hive& other) : generation(other.generation), root_(other.root_->clone()), removals_(other.removals_) {}
Hive& Hive::operator=(const Hive& other) {
    root_ = other.root_->clone();
    generation = other.generation;
    removals_ = other.removals_;
    return *this;
}

bool Hive::removedSince(std::u16string_view path, uint64_t since) const {
    const auto parts = splitPath(path);
    for (const auto& removal : removals_) {
        if (removal.generation <= since || removal.parts.size() > parts.size()) continue;
        bool below = true;
        for (size_t i = 0; below && i < removal.parts.size(); ++i) below = foldCase(parts[i]) == removal.parts[i];
        if (below) return true;
    }
    return false;
}

Key* Hive::find(std::u16string_view path) const {
    Key* key = root_.get();
    for (const auto& part : splitPath(path)) {
        key = key->child(part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

Key* Hive::create(std::u16string_view path, bool& created, int64_t now) {
    created = false;
    Key* key = root_.get();
    for (const auto& part : splitPath(path)) {
        Key* next = key->child(part);
        if (next == nullptr) {
            auto fresh = std::make_unique<Key>();
            fresh->name = part;
            fresh->lastWrite = now;
            fresh->dacl = inheritedList(*key);
            next = fresh.get();
            key->children.emplace(foldCase(part), std::move(fresh));
            key->lastWrite = now;
            created = true;
        }
        key = next;
    }
    return key;
}

bool Hive::remove(std::u16string_view path) {
    auto parts = splitPath(path);
    if (parts.empty()) return false;
    const std::u16string last = parts.back();
    parts.pop_back();
    Key* parent = root_.get();
    for (const auto& part : parts) {
        parent = parent->child(part);
        if (parent == nullptr) return false;
    }
    if (parent->children.erase(foldCase(last)) == 0) return false;
    Removal removal{generation, {}};
    for (const auto& part : parts) removal.parts.push_back(foldCase(part));
    removal.parts.push_back(foldCase(last));
    // An earlier note of this key or of one below it says nothing this one does not: every
    // handle it would fail, this one fails. So the notes stay one per key removed, however
    // often a key is made and removed again.
    std::erase_if(removals_, [&removal](const Removal& earlier) {
        return earlier.generation <= removal.generation && earlier.parts.size() >= removal.parts.size() &&
               std::equal(removal.parts.begin(), removal.parts.end(), earlier.parts.begin());
    });
    removals_.push_back(std::move(removal));
    return true;
}

// ---- Text form ----

namespace {

std::string quote(std::u16string_view text) {
    std::string out = "\"";
    for (char c : toUtf8(text)) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
    return out + "\"";
}

// A text read from a quoted form starting at text[pos] == '"'; pos ends after the quote.
bool unquote(const std::string& text, size_t& pos, std::u16string& out) {
    if (pos >= text.size() || text[pos] != '"') return false;
    std::string bytes;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            out = toUtf16(bytes);
            return true;
        }
        if (c == '\\') {
            if (++pos >= text.size()) return false;
            c = text[pos];
            if (c == 'n') c = '\n';
            else if (c == 'r') c = '\r';
            else if (c != '\\' && c != '"') return false;
        }
        bytes.push_back(c);
    }
    return false;
}

// True when the bytes are a UTF-16 text with one terminator at the end and no other zero.
bool isCleanText(const std::string& data, std::u16string& text) {
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    text.assign(data.size() / 2 - 1, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    if (data[data.size() - 1] != 0 || data[data.size() - 2] != 0) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == 0) return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000) return false;
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
    }
    return true;
}

std::string hexBytes(const std::string& data) {
    std::string out;
    char piece[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(piece, sizeof piece, i == 0 ? "%02x" : ",%02x", static_cast<unsigned char>(data[i]));
        out += piece;
    }
    return out;
}

// A whole text of hex digits that fits; a damaged file must not end the process.
bool parseHex(std::string_view text, uint32_t& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseHexBytes(const std::string& text, std::string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
        if (i >= text.size()) break;
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return true;
}

// A key path as its line holds it: bare when it can be read back so (as every older file
// has it), quoted otherwise.
std::string keyLine(std::u16string_view path) {
    const bool bare = path.find_first_of(u"\r\n") == std::u16string_view::npos && (path.empty() || path[0] != u'"');
    return bare ? toUtf8(path) : quote(path);
}

void writeKey(const Key& key, const std::u16string& path, std::string& out) {
    for (const auto& [folded, child] : key.children) {
        const std::u16string childPath = path.empty() ? child->name : path + u"\\" + child->name;
        out += "\n[" + keyLine(childPath) + "]\n";
        if (child->dacl) {
            std::istringstream lines(daclText(*child->dacl));
            for (std::string line; std::getline(lines, line);) out += std::string(kDaclLine) + line + "\n";
        }
        for (const Value& v : child->values) {
            out += v.name.empty() ? "@" : quote(v.name);
            out += "=";
            std::u16string text;
            if (v.type == 1 && isCleanText(v.data, text)) {
                out += quote(text);
            } else if (v.type == 4 && v.data.size() == 4) {
                uint32_t dword;
                std::memcpy(&dword, v.data.data(), 4);
                char piece[16];
                std::snprintf(piece, sizeof piece, "dword:%08x", dword);
                out += piece;
            } else if (v.type == 3) {
                out += "hex:" + hexBytes(v.data);
            } else {
                char piece[24];
                std::snprintf(piece, sizeof piece, "hex(%x):", v.type);
                out += piece + hexBytes(v.data);
            }
            out += "\n";
        }
        writeKey(*child, childPath, out);
    }
}

}  // namespace

std::string Hive::text() const {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& removal : removals_) {
        std::u16string path;
        for (const auto& part : removal.parts) path += (path.empty() ? u"" : u"\\") + part;
        out += std::string(kRemovedLine) + std::to_string(removal.generation) + " " + quote(path) + "\n";
    }
    writeKey(*root_, u"", out);
    return out;
}

bool Hive::parse(const std::string& text, Hive& hive, std::string* error) {
    hive = Hive();
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    Key* key = nullptr;
    int number = 0;
    bool headerSeen = false;
    std::map<Key*, std::string> dacls;  // the record text of each key that carries one
    auto failAt = [&](const char* what) {
        if (error != nullptr) *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!headerSeen) {
            if (line != kHeader) return failAt("not a hive file");
            headerSeen = true;
            continue;
        }
        if (key != nullptr && line.rfind(kDaclLine, 0) == 0) {
            dacls[key] += line.substr(kDaclLine.size()) + "\n";
            continue;
        }
        if (line.rfind(kRemovedLine, 0) == 0) {
            const std::string rest = line.substr(kRemovedLine.size());
            const size_t blank = rest.find(' ');
            uint64_t when = 0;
            const auto [end, bad] = std::from_chars(rest.data(), rest.data() + (blank == std::string::npos ? rest.size() : blank), when);
            std::u16string path;
            size_t pos = blank == std::string::npos ? rest.size() : blank + 1;
            if (bad != std::errc() || blank == std::string::npos || end != rest.data() + blank || !unquote(rest, pos, path) ||
                pos != rest.size())
                return failAt("bad removal line");
            Removal removal{when, {}};
            for (const auto& part : splitPath(path)) removal.parts.push_back(foldCase(part));
            hive.removals_.push_back(std::move(removal));
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']') return failAt("key line without ']'");
            const std::string inner = line.substr(1, line.size() - 2);
            std::u16string path;
            size_t end = 0;
            if (!(unquote(inner, end, path) && end == inner.size())) path = toUtf16(inner);
            bool created = false;
            key = hive.create(path, created, 0);
            continue;
        }
        if (key == nullptr) return failAt("value outside a key");
        Value v;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!unquote(line, pos, v.name)) {
            return failAt("bad value name");
        }
        if (pos >= line.size() || line[pos] != '=') return failAt("'=' expected");
        ++pos;
        const std::string data = line.substr(pos);
        if (!data.empty() && data[0] == '"') {
            std::u16string textValue;
            size_t p = 0;
            if (!unquote(data, p, textValue) || p != data.size()) return failAt("bad text");
            v.type = 1;
            v.data.assign(reinterpret_cast<const char*>(textValue.c_str()), (textValue.size() + 1) * 2);
        } else if (data.rfind("dword:", 0) == 0) {
            uint32_t dword = 0;
            if (data.size() != 14 || !parseHex(std::string_view(data).substr(6), dword)) return failAt("bad dword");
            v.type = 4;
            v.data.assign(reinterpret_cast<const char*>(&dword), 4);
        } else if (data.rfind("hex:", 0) == 0) {
            v.type = 3;
            if (!parseHexBytes(data.substr(4), v.data)) return failAt("bad bytes");
        } else if (data.rfind("hex(", 0) == 0) {
            const size_t close = data.find("):");
            if (close == std::string::npos) return failAt("bad hex(type)");
            if (!parseHex(std::string_view(data).substr(4, close - 4), v.type)) return failAt("bad hex(type)");
            if (!parseHexBytes(data.substr(close + 2), v.data)) return failAt("bad bytes");
        } else {
            return failAt("unknown value form");
        }
        if (Value* existing = key->value(v.name)) *existing = v; else key->values.push_back(std::move(v));
    }
    if (!headerSeen && !text.empty()) return failAt("not a hive file");
    // A list that cannot be read makes the hive damaged: the key must not fall open.
    for (auto& [at, record] : dacls) {
        DaclRecord dacl;
        if (!parseDaclText(record, dacl)) {
            if (error != nullptr) *error = "bad access list of " + toUtf8(at->name);
            return false;
        }
        at->dacl = std::move(dacl);
    }
    return true;
}

// ---- The store ----

namespace {

// A parsed hive and the file it came from: its generation, and its size and modification
// time, so that a file changed in place (a line appended, its end cut off) is read anew.
struct Cached {
    uint64_t generation = 0;
    off_t size = 0;
    struct timespec modified {};
    std::shared_ptr<const Hive> hive;
};

bool sameFile(const Cached& cached, const struct stat& st) {
    return cached.size == st.st_size && cached.modified.tv_sec == st.st_mtim.tv_sec &&
           cached.modified.tv_nsec == st.st_mtim.tv_nsec;
}

constexpr std::string_view kGeneration = "; generation ";

// The generation a hive text carries on its second line; 0 when it carries none.
uint64_t generationOf(std::string_view text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) return 0;
    text.remove_prefix(first + 1);
    if (text.substr(0, kGeneration.size()) != kGeneration) return 0;
    text.remove_prefix(kGeneration.size());
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || (end != text.data() + text.size() && *end != '\n' && *end != '\r'))
        return 0;
    return value;
}

// The first bytes of a hive file: enough for its generation line.
std::string headOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(128, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

struct Cache {
    std::mutex lock;
    std::map<std::string, Cached> hives;
};

Cache& cache() {
    static Cache* c = [] {
        auto* created = new Cache;
        onMachineReload([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->hives.clear();
        });
        return created;
    }();
    return *c;
}

std::filesystem::path hiveFile(const std::string& name) { return machine().store("registry") / (name + ".reg"); }
std::filesystem::path lockFile(const std::string& name) { return machine().store("registry") / (name + ".lock"); }

void setValue(Key& key, const std::u16string& name, uint32_t type, const void* data, size_t size) {
    Value v{name, type, std::string(static_cast<const char*>(data), size)};
    if (Value* existing = key.value(name)) *existing = v; else key.values.push_back(v);
}

void setText(Key& key, const std::u16string& name, const std::u16string& text) {
    setValue(key, name, 1, text.c_str(), (text.size() + 1) * 2);
}

// What a machine's hive holds before anything was written to it: for HKLM the machine's
// time zone, under "Time Zones" (its "TZI" record of bias, standard and daylight bias and
// the two change dates, and its names) and as the current TimeZoneInformation.
std::shared_ptr<const Hive> freshHive(const std::string& name) {
    auto hive = std::make_shared<Hive>();
    if (name != "HKLM") return hive;
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    const std::u16string keyName = toUtf16(machine().get("time", "windowsZone"));
    bool created = false;
    Key* zones = hive->create(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\" + keyName, created, 0);
    struct {
        LONG bias, standardBias, daylightBias;
        SYSTEMTIME standardDate, daylightDate;
    } tzi{zone.Bias, zone.StandardBias, zone.DaylightBias, zone.StandardDate, zone.DaylightDate};
    static_assert(sizeof tzi == 44, "TZI record");
    setValue(*zones, u"TZI", 3, &tzi, sizeof tzi);
    setText(*zones, u"Std", zone.StandardName);
    setText(*zones, u"Dlt", zone.DaylightName);
    setText(*zones, u"Display", keyName);
    // The 32-bit view sees the same zones.
    Key* zones32 = hive->create(u"SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\" + keyName, created, 0);
    *zones32 = std::move(*zones->clone());
    Key* current = hive->create(u"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation", created, 0);
    setText(*current, u"TimeZoneKeyName", keyName);
    // Whether the clock follows daylight saving time: Windows 6 and later always hold the
    // flag; earlier versions write theirs only when the adjustment is switched off.
    const DWORD daylightDisabled = machine().getBool("time", "dynamicDaylightDisabled") ? 1 : 0;
    if (machine().getInt("windows", "major") >= 6)
        setValue(*current, u"DynamicDaylightTimeDisabled", 4, &daylightDisabled, 4);
    else if (daylightDisabled != 0)
        setValue(*current, u"DisableAutoDaylightTimeSet", 4, &daylightDisabled, 4);
    setValue(*current, u"Bias", 4, &zone.Bias, 4);
    return hive;
}

// Reads the file (the caller holds a lock); null and corrupt when it cannot be parsed.
// generation: the file's (0 for a missing file or one without).
std::shared_ptr<const Hive> load(const std::string& name, bool& corrupt, uint64_t* generation = nullptr) {
    corrupt = false;
    if (generation != nullptr) *generation = 0;
    const auto file = hiveFile(name);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return freshHive(name);
    const uint64_t carried = generationOf(headOf(file));
    if (generation != nullptr) *generation = carried;
    Cache& c = cache();
    if (carried != 0) {
        std::lock_guard<std::mutex> guard(c.lock);
        auto it = c.hives.find(name);
        if (it != c.hives.end() && it->second.generation == carried && sameFile(it->second, st)) return it->second.hive;
    }
    auto hive = std::make_shared<Hive>();
    std::string error;
    const std::string text = readWholeFile(file);
    // Every writer ends the text with a line end: a text without it lost its end.
    const bool torn = !text.empty() && text.back() != '\n';
    if (torn) error = "the last line is cut off";
    if (torn || !Hive::parse(text, *hive, &error)) {
        std::fprintf(stderr, "wsi: registry hive %s is not readable (%s)\n", file.c_str(), error.c_str());
        corrupt = true;
        return nullptr;
    }
    // The generation of the text parsed (the head read before may belong to an older file).
    const uint64_t parsed = generationOf(text);
    hive->generation = parsed;
    if (generation != nullptr) *generation = parsed;
    std::lock_guard<std::mutex> guard(c.lock);
    if (parsed != 0) c.hives[name] = Cached{parsed, st.st_size, st.st_mtim, hive}; else c.hives.erase(name);
    return hive;
}

}  // namespace

std::shared_ptr<const Hive> requireHive(const std::string& name) {
    bool corrupt = false;
    auto hive = readHive(name, &corrupt);
    if (corrupt || !hive) throw CorruptHive(name);
    return hive;
}

long changeHive(const std::string& name, const std::function<long(Hive&, bool& changed)>& change) {
    const long result = writeHive(name, change);
    if (result == ERROR_REGISTRY_CORRUPT) throw CorruptHive(name);
    if (result == ERROR_CANTWRITE) throw UnwritableStore("registry hive " + name);
    return result;
}

std::shared_ptr<const Hive> readHive(const std::string& name, bool* corrupt) {
    FileLock lock(lockFile(name), false);
    bool bad = false;
    auto hive = load(name, bad);
    if (corrupt != nullptr) *corrupt = bad;
    return hive;
}

long writeHive(const std::string& name, const std::function<long(Hive&, bool& changed)>& change) {
    FileLock lock(lockFile(name), true);
    if (!lock.held()) return ERROR_CANTWRITE;
    bool bad = false;
    uint64_t generation = 0;
    auto current = load(name, bad, &generation);
    if (bad) return ERROR_REGISTRY_CORRUPT;
    Hive copy(*current);
    copy.generation = generation + 1;
    bool changed = false;
    const long result = change(copy, changed);
    if (!changed) return result;
    // Temporary files left by a writer that was killed are of no use to anyone.
    const auto folder = hiveFile(name).parent_path();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(name + ".reg.tmp.", 0) == 0) std::filesystem::remove(entry.path(), ec);
    std::string text = copy.text();
    text.insert(text.find('\n') + 1, std::string(kGeneration) + std::to_string(generation + 1) + "\n");
    if (!writeFileAtomically(hiveFile(name), text)) return ERROR_CANTWRITE;
    return result;
}

}  // namespace wsi::reg
