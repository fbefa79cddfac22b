// 8.3 short names on the system drive, made as NTFS makes them with short-name generation on.
//
// A name that is itself an 8.3 name (one to eight characters, then a dot and one to three, of
// the characters an 8.3 name allows, in any case) has no other. Every other entry of a folder
// of drive C: gets one the first time its folder is looked at for short names, and keeps it
// as long as it keeps its name in that folder, so a name stays what it was given as other names
// come and go. A short name belongs to one name in one folder, not to the file: the file's
// second names (hard links) in this or other folders have short names of their own. It is kept
// with the file (an extended attribute) under a key made of the folder's identity and the name. It is formed as NTFS forms it: the first six characters of the name that an
// 8.3 name allows (upper-cased, blanks and dots dropped, "+,;=[]" and characters beyond ASCII
// made "_"), "~1" to "~4", and the first three such characters after the last dot as the
// extension; once those four are taken, the first two characters, four hexadecimal digits of a
// hash of the name and "~1" (to "~9"). Names without one are given theirs in the order of the
// folder's listing. The hash is this stand-in's own (FNV-1a of the upper-cased name folded to
// 16 bits): NTFS's is not documented, so a hashed form is deterministic but not Windows' own.
// Links keep no attributes and have no short name.
#include "wsi/short_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

constexpr std::string_view kKeyPrefix = "user.wsi.short.";

// The key of an entry's short name: the folder (device and index) and the name in it.
std::string shortNameKey(const struct stat& folder, const std::string& disk) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    const uint64_t device = folder.st_dev, index = folder.st_ino;
    mix(&device, sizeof device);
    mix(&index, sizeof index);
    mix(disk.data(), disk.size());
    static constexpr char digits[] = "0123456789abcdef";
    std::string key(kKeyPrefix);
    for (int shift = 60; shift >= 0; shift -= 4) key += digits[(h >> shift) & 15];
    return key;
}

std::string shortNameKey(int folderFd, const std::string& disk) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) return {};
    return shortNameKey(folder, disk);
}

bool allowedInShortName(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
    return c < 0x80 && c != 0 && std::strchr("!#$%&'()-@^_`{}~", static_cast<char>(c)) != nullptr;
}

// The characters of a name that go into its short form.
std::u16string shortCharacters(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        c = foldCase(c);
        if (c == u' ' || c == u'.') continue;
        out += allowedInShortName(c) ? c : u'_';
    }
    return out;
}

std::string entryPath(int folderFd, const std::string& disk) {
    return "/proc/self/fd/" + std::to_string(folderFd) + "/" + disk;
}

std::u16string storedShortName(int folderFd, const struct stat& folder, const std::string& disk) {
    char text[64] = {};
    const std::string key = shortNameKey(folder, disk);
    const ssize_t n = ::lgetxattr(entryPath(folderFd, disk).c_str(), key.c_str(), text, sizeof text - 1);
    return n > 0 ? toUtf16(std::string_view(text, static_cast<size_t>(n))) : std::u16string();
}

uint16_t nameHash(std::u16string_view name) {
    uint32_t h = 2166136261u;
    for (char16_t c : foldCase(name)) {
        h = (h ^ (c & 0xFF)) * 16777619u;
        h = (h ^ (c >> 8)) * 16777619u;
    }
    return static_cast<uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

// The short names NTFS would try for the name, in its order.
std::vector<std::u16string> candidates(std::u16string_view name) {
    const size_t dot = name.rfind(u'.');
    const bool hasExtension = dot != std::u16string_view::npos && dot > 0;
    std::u16string base = shortCharacters(hasExtension ? name.substr(0, dot) : name);
    const std::u16string extension = hasExtension ? shortCharacters(name.substr(dot + 1)).substr(0, 3) : u"";
    if (base.empty()) base = u"_";
    const std::u16string tail = extension.empty() ? u"" : u"." + extension;
    std::vector<std::u16string> out;
    for (char16_t n = u'1'; n <= u'4'; ++n) out.push_back(base.substr(0, 6) + u"~" + n + tail);
    static const char16_t* digits = u"0123456789ABCDEF";
    const uint16_t h = nameHash(name);
    std::u16string hashed = base.substr(0, 2);
    for (int shift = 12; shift >= 0; shift -= 4) hashed += digits[(h >> shift) & 15];
    for (char16_t n = u'1'; n <= u'9'; ++n) out.push_back(hashed + u"~" + n + tail);
    return out;
}

}  // namespace

bool isShortForm(std::u16string_view name) {
    const size_t dot = name.find(u'.');
    const std::u16string_view base = name.substr(0, dot);
    const std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::u16string_view::npos && extension.empty()) return false;
    for (std::u16string_view part : {base, extension})
        for (char16_t c : part)
            if (!allowedInShortName(foldCase(c))) return false;
    return true;
}

namespace {

struct Entry {
    std::string disk;
    std::u16string name;
    std::u16string shortName;  // kept with the entry; empty when it has none yet
};

// Puts the entries in NTFS's order, where names are given; a short name is unique in its folder,
// so one kept by two entries (or an entry's own 8.3 name) stays with the first, and the second
// goes without. True when every entry has one.
bool settle(std::vector<Entry>& entries, std::set<std::u16string>& taken) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return foldCase(a.name) < foldCase(b.name); });
    bool every = true;
    for (auto& entry : entries) {
        if (!entry.shortName.empty() && !taken.insert(foldCase(entry.shortName)).second) entry.shortName.clear();
        every = every && !entry.shortName.empty();
    }
    return every;
}

std::vector<std::pair<std::string, std::u16string>> namesOf(const std::vector<Entry>& entries) {
    std::vector<std::pair<std::string, std::u16string>> out;
    for (const auto& entry : entries)
        if (!entry.shortName.empty()) out.emplace_back(entry.disk, entry.shortName);
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::u16string>> folderShortNames(int folderFd) {
    const Fd listing(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return {};
    // Names are given under the folder's lock, so that two processes give no name twice.
    while (::flock(listing.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat folder {};
    if (::fstat(listing.get(), &folder) != 0) return {};
    const FolderNames names(listing.get());
    std::vector<Entry> entries;
    std::set<std::u16string> taken;
    listFolderKinds(listing.get(), [&](const char* disk, unsigned char type) {
        const std::u16string name = names.windowsName(disk);
        if (!isWindowsName(name)) return;
        struct stat st {};
        if (type == DT_LNK ||
            (type == DT_UNKNOWN && (::fstatat(listing.get(), disk, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))))
            return;
        if (isShortForm(name)) {
            taken.insert(foldCase(name));
            return;
        }
        entries.push_back(Entry{disk, name, storedShortName(listing.get(), folder, disk)});
    });
    settle(entries, taken);
    for (auto& entry : entries) {
        if (!entry.shortName.empty()) continue;
        for (const auto& candidate : candidates(entry.name)) {
            if (taken.count(candidate) != 0) continue;
            const std::string text = toUtf8(candidate);
            const std::string key = shortNameKey(folder, entry.disk);
            const Fd named(::openat(listing.get(), entry.disk.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!named || !changeExtendedAttributes(named.get(), [&](const std::string& at) {
                    return ::setxattr(at.c_str(), key.c_str(), text.data(), text.size(), 0) == 0;
                }))
                break;
            entry.shortName = candidate;
            taken.insert(candidate);
            break;
        }
    }
    return namesOf(entries);
}

std::vector<std::pair<std::string, std::u16string>> folderShortNames(int folderFd, const std::vector<ListedName>& listed) {
    // Where every entry has its name already, they are read as they are, without the lock that
    // giving names takes; an entry without one sends the folder to the lock, listed anew there.
    std::vector<Entry> entries;
    std::set<std::u16string> taken;
    struct stat folder {};
    bool identified = false;
    for (const ListedName& entry : listed) {
        if (!isWindowsName(entry.name) || entry.link) continue;
        if (isShortForm(entry.name)) {
            taken.insert(foldCase(entry.name));
            continue;
        }
        if (!identified && ::fstat(folderFd, &folder) != 0) return folderShortNames(folderFd);
        identified = true;
        entries.push_back(Entry{entry.disk, entry.name, storedShortName(folderFd, folder, entry.disk)});
    }
    if (!settle(entries, taken)) return folderShortNames(folderFd);
    return namesOf(entries);
}

std::u16string shortNameOf(const std::vector<std::pair<std::string, std::u16string>>& shortNames, std::string_view disk) {
    for (const auto& [entry, shortName] : shortNames)
        if (entry == disk) return shortName;
    return {};
}

namespace {

// Whether the file open at fd may keep a short name: false only when it keeps none at all.
bool mayKeepShortName(int fd) {
    char names[4096];
    const ssize_t n = ::flistxattr(fd, names, sizeof names);
    if (n < 0) return true;
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        if (std::string_view(names + at).substr(0, kKeyPrefix.size()) == kKeyPrefix) return true;
    return false;
}

}  // namespace

void forgetShortName(int folderFd, const std::string& disk, int formerFolderFd, const std::string& formerDisk, int movedFd) {
    // A file that keeps no short name at all (one renamed before any listing gave it one, as a
    // save's temporary file) has none to forget: asked through its open, it spares the folder's.
    if (movedFd >= 0 && !mayKeepShortName(movedFd)) return;
    const std::string key = shortNameKey(formerFolderFd, formerDisk);
    if (key.empty()) return;
    // Removed at the entry's own name (a link there is not followed), in one call; only a
    // read-only file, whose attributes the host changes with its write permission alone, is
    // opened to be given it for the change.
    if (::lremovexattr(entryPath(folderFd, disk).c_str(), key.c_str()) == 0 || errno != EACCES) return;
    const Fd named(::openat(folderFd, disk.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!named) return;
    changeExtendedAttributes(named.get(), [&key](const std::string& at) {
        return ::removexattr(at.c_str(), key.c_str()) == 0 || errno == ENODATA;
    });
}

std::string entryOfShortName(int folderFd, std::u16string_view shortName) {
    // Every short name made here holds a "~".
    if (shortName.find(u'~') == std::u16string_view::npos || !isShortForm(shortName)) return {};
    for (const auto& [disk, given] : folderShortNames(folderFd))
        if (equalNoCase(given, shortName)) return disk;
    return {};
}

}  // namespace wsi
