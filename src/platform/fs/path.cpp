// The Windows-path mapper and the current folder.
#include "wsi/path.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "wsi/machine.h"
#include "wsi/process_table.h"

namespace wsi {

namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool isDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

struct CurrentFolder {
    std::mutex lock;
    bool ready = false;
    std::u16string path;
};

CurrentFolder& current() {
    static CurrentFolder* state = [] {
        auto* created = new CurrentFolder;
        onMachineReload([created] {
            std::lock_guard<std::mutex> guard(created->lock);
            created->ready = false;
        });
        return created;
    }();
    return *state;
}

bool isHostPath(std::u16string_view path) {
    return !path.empty() && path[0] == u'/' && (path.size() == 1 || !isSeparator(path[1]));
}

// Whether the path lies in the folder (or is it); both lexically normal.
bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto it = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;
        while (it != path.end() && it->empty()) ++it;
        if (it == path.end() || *it != part) return false;
        ++it;
    }
    return true;
}

// The folder as written and as reached through links (getcwd and /proc give the latter).
void addPlace(std::vector<std::filesystem::path>& places, const std::filesystem::path& folder) {
    if (folder.empty() || !folder.is_absolute()) return;
    places.push_back(folder.lexically_normal());
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(folder, ec);
    if (!ec && real != places.back()) places.push_back(real.lexically_normal());
}

// The host folders a program may name by their host paths: the machine itself, the
// program's own folder (GetModuleFileNameW gives it for a program outside the machine) and
// the stand-in's tools. Every other host path would reach the host beyond the machine.
bool isAllowedHostPath(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> places;
    addPlace(places, machine().root());
    std::error_code ec;
    addPlace(places, std::filesystem::read_symlink("/proc/self/exe", ec).parent_path());
    addPlace(places, toolsFolder());
    for (const auto& place : places)
        if (within(path, place)) return true;
    return false;
}

// The Windows form of the host's current folder when it lies in the machine's drives
// (also when reached through links); else the root of drive C: a process started
// elsewhere must not resolve its paths against the host's folders.
std::u16string currentFromHost(const std::string& cwd) {
    std::u16string path = windowsPath(cwd);
    if (!isHostPath(path)) return path;
    std::error_code ec;
    const auto drives = (machine().root() / "fs").lexically_normal();
    const auto real = std::filesystem::weakly_canonical(drives, ec);
    const std::filesystem::path host(cwd);
    if (!ec && within(host.lexically_normal(), real)) {
        path = windowsPath((drives / host.lexically_normal().lexically_relative(real)).string());
        if (!isHostPath(path)) return path;
    }
    return u"C:\\";
}

std::u16string readCurrent() {
    CurrentFolder& c = current();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.ready) {
        char buffer[4096];
        const char* cwd = ::getcwd(buffer, sizeof buffer);
        c.path = currentFromHost(cwd != nullptr ? cwd : "/");
        c.ready = true;
    }
    return c.path;
}

// A normalised path: a drive letter, the UNC root or a host path, and its components.
// Refused: a host path outside the allowed places that cannot be read as a Windows path.
struct Parsed {
    enum Kind { Drive, Unc, Host, Refused } kind = Drive;
    char16_t drive = u'C';
    std::vector<std::u16string> parts;
};

void appendComponents(Parsed& p, std::u16string_view text) {
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = i;
        while (j < text.size() && !isSeparator(text[j])) ++j;
        std::u16string part(text.substr(i, j - i));
        if (part.empty() || part == u".") {
        } else if (part == u"..") {
            // ".." never climbs above a drive's root or a share.
            const size_t floor = p.kind == Parsed::Unc ? 2 : 0;
            if (p.parts.size() > floor) p.parts.pop_back();
        } else {
            p.parts.push_back(std::move(part));
        }
        i = j + 1;
    }
}

Parsed hostParsed(std::u16string_view path) {
    Parsed p;
    p.kind = Parsed::Host;
    appendComponents(p, path);
    return p;
}

bool allowed(const Parsed& host) {
    std::filesystem::path path("/");
    for (const auto& part : host.parts) path /= toUtf8(part);
    return isAllowedHostPath(path);
}

Parsed parse(std::u16string_view path);

// The current folder as a base; a host folder was checked when it was made current.
Parsed currentBase() {
    const std::u16string folder = readCurrent();
    return isHostPath(folder) ? hostParsed(folder) : parse(folder);
}

Parsed parse(std::u16string_view path) {
    Parsed p;
    // "\\?\C:\..." and "\\.\C:\..." are the same paths without length limits;
    // "\\?\UNC\server\share" is a network path.
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
        isSeparator(path[3])) {
        std::u16string_view rest = path.substr(4);
        if (rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') && (rest[1] == u'N' || rest[1] == u'n') &&
            (rest[2] == u'C' || rest[2] == u'c') && isSeparator(rest[3])) {
            p.kind = Parsed::Unc;
            appendComponents(p, rest.substr(4));
            return p;
        }
        if (isHostPath(rest)) {
            p = hostParsed(rest);
            if (!allowed(p)) p.kind = Parsed::Refused;
            return p;
        }
        return parse(rest);
    }
    // Any other path starting with one "/" is rooted on the current drive, as on Windows.
    if (isHostPath(path)) {
        p = hostParsed(path);
        if (allowed(p)) return p;
    }
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == u':') {
        p.drive = static_cast<char16_t>(path[0] & ~0x20);
        std::u16string_view rest = path.substr(2);
        if (rest.empty() || !isSeparator(rest[0])) {
            // "C:name" is relative to the drive's current folder: its root here, or the
            // current folder when that is on the same drive.
            Parsed base = currentBase();
            if (base.kind == Parsed::Drive && base.drive == p.drive) p.parts = base.parts;
        }
        appendComponents(p, rest);
        return p;
    }
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        p.kind = Parsed::Unc;
        appendComponents(p, path.substr(2));
        return p;
    }
    Parsed base = currentBase();
    if (!path.empty() && isSeparator(path[0])) {
        // A host folder has no drive of its own: rooted paths go to the system drive.
        if (base.kind == Parsed::Host) base = Parsed();
        base.parts.resize(base.kind == Parsed::Unc ? std::min<size_t>(2, base.parts.size()) : 0);
    }
    appendComponents(base, path);
    if (base.kind == Parsed::Host && !allowed(base)) base.kind = Parsed::Refused;
    return base;
}

std::u16string format(const Parsed& p) {
    std::u16string out;
    if (p.kind == Parsed::Host || p.kind == Parsed::Refused) {
        for (const auto& part : p.parts) out += u"/" + part;
        if (out.empty()) out = u"/";
        // Kept in its "\\?\" form, so that it stays refused when used again.
        return p.kind == Parsed::Refused ? u"\\\\?\\" + out : out;
    }
    if (p.kind == Parsed::Unc) {
        out = u"\\";
        for (const auto& part : p.parts) out += u"\\" + part;
        return out;
    }
    out = std::u16string(1, p.drive) + u":";
    if (p.parts.empty()) return out + u"\\";
    for (const auto& part : p.parts) out += u"\\" + part;
    return out;
}

locale_t foldLocale() {
    static locale_t l = [] {
        locale_t created = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return created;
    }();
    return l;
}

// The entry of a folder whose name equals the wanted one without regard to case.
std::string findNoCase(const std::string& folder, const std::string& wanted) {
    const std::u16string wantedFolded = foldCase(toUtf16(wanted));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (foldCase(toUtf16(entry->d_name)) == wantedFolded) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

char16_t foldCase(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xD800 && c < 0xE000) return c;
    locale_t l = foldLocale();
    if (l == static_cast<locale_t>(0)) return c;
    const wint_t up = towupper_l(static_cast<wint_t>(c), l);
    return up < 0x10000 ? static_cast<char16_t>(up) : c;
}

std::u16string foldCase(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = foldCase(c);
    return out;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

std::u16string fullWindowsPath(std::u16string_view path) {
    if (path.empty()) return {};
    return format(parse(path));
}

std::string hostPath(const char16_t* windowsPath) {
    if (windowsPath == nullptr) return {};
    return hostPath(std::u16string_view(windowsPath));
}

std::string hostPath(std::u16string_view windowsPath) {
    if (windowsPath.empty()) return {};
    const Parsed p = parse(windowsPath);
    // No host path for a place outside the machine: every use of it fails as not found.
    if (p.kind == Parsed::Refused) return {};
    std::string out;
    if (p.kind == Parsed::Host) {
        out = "";
    } else {
        out = (machine().root() / "fs").string();
        out += p.kind == Parsed::Unc ? "/UNC" : "/" + toUtf8(std::u16string(1, p.drive));
    }
    bool exists = true;
    for (const auto& part : p.parts) {
        const std::string name = toUtf8(part);
        if (exists) {
            struct stat st {};
            const std::string exact = out + "/" + name;
            if (::lstat(exact.c_str(), &st) == 0) {
                out = exact;
                continue;
            }
            const std::string found = findNoCase(out.empty() ? "/" : out, name);
            if (!found.empty()) {
                out += "/" + found;
                continue;
            }
            exists = false;
        }
        out += "/" + name;
    }
    return out.empty() ? "/" : out;
}

std::u16string windowsPath(const std::string& host) {
    const std::filesystem::path normal = std::filesystem::path(host).lexically_normal();
    const std::filesystem::path drives = (machine().root() / "fs").lexically_normal();
    auto it = normal.begin();
    for (auto d = drives.begin(); d != drives.end(); ++d, ++it) {
        if (d->empty()) continue;
        if (it == normal.end() || *it != *d) return toUtf16(normal.string());
    }
    if (it == normal.end()) return toUtf16(normal.string());
    const std::string drive = it->string();
    ++it;
    std::u16string out;
    if (drive == "UNC") {
        out = u"\\";
    } else if (drive.size() == 1 && isDriveLetter(static_cast<char16_t>(drive[0]))) {
        out = toUtf16(drive) + u":";
    } else {
        return toUtf16(normal.string());
    }
    bool any = false;
    for (; it != normal.end(); ++it) {
        if (it->empty()) continue;
        out += u"\\" + toUtf16(it->string());
        any = true;
    }
    if (!any && drive != "UNC") out += u"\\";
    return out;
}

std::u16string currentFolder() { return readCurrent(); }

bool setCurrentFolder(std::u16string_view path) {
    const std::u16string full = fullWindowsPath(path);
    if (full.empty()) return false;
    const std::string host = hostPath(full);
    if (::chdir(host.c_str()) != 0) return false;
    CurrentFolder& c = current();
    std::lock_guard<std::mutex> guard(c.lock);
    // Keep the spelling of the folders as they exist.
    c.path = windowsPath(host);
    c.ready = true;
    return true;
}

namespace {

bool sameFile(const struct stat& a, const char* path) {
    struct stat b {};
    return ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool isRunningImage(const std::string& hostPath) {
    struct stat target {};
    if (::stat(hostPath.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return false;
    if (sameFile(target, "/proc/self/exe")) return true;
    // Only a file that can be run (or is named like a Windows image) can be a running image;
    // other files spare the look through the host's processes.
    const auto dot = hostPath.find_last_of('.');
    const std::u16string extension = dot == std::string::npos ? u"" : foldCase(toUtf16(hostPath.substr(dot)));
    if ((target.st_mode & 0111) == 0 && extension != u".EXE" && extension != u".DLL") return false;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    bool running = false;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        if (sameFile(target, (base + "/exe").c_str())) {
            running = true;
            break;
        }
        // A script runs under its interpreter: its path is one of the first arguments.
        std::ifstream cmdline(base + "/cmdline", std::ios::binary);
        std::string arg;
        for (int i = 0; i < 2 && std::getline(cmdline, arg, '\0'); ++i) {
            if (!arg.empty() && arg[0] == '/' && sameFile(target, arg.c_str())) {
                running = true;
                break;
            }
        }
        if (running) break;
    }
    ::closedir(proc);
    return running;
}

}  // namespace wsi
