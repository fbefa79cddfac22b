// The Windows-path mapper and the current folder.
#include "wsi/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <mutex>
#include <vector>

#include "wsi/machine.h"
#include "wsi/name_index.h"
#include "wsi/openfiles.h"
#include "wsi/short_names.h"
#include "winerror.h"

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

// The Windows form of the host's current folder when it lies in the machine's drives
// (also when reached through links); else the root of drive C: a process started
// elsewhere must not resolve its paths against the host's folders.
std::u16string currentFromHost(const std::string& cwd) {
    std::u16string path = windowsPath(cwd);
    if (!path.empty() && path[0] != u'/') return path;
    std::error_code ec;
    const auto drives = (machine().root() / "fs").lexically_normal();
    const auto real = std::filesystem::weakly_canonical(drives, ec);
    const std::filesystem::path host(cwd);
    const auto relative = host.lexically_normal().lexically_relative(real);
    if (!ec && !relative.empty() && *relative.begin() != "..") {
        path = windowsPath((drives / relative).string());
        if (!path.empty() && path[0] != u'/') return path;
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

// A normalised path: a drive letter or the UNC root, and its components; verbatim for a
// "\\?\" path, whose names are taken as written.
struct Parsed {
    enum Kind { Drive, Unc } kind = Drive;
    char16_t drive = u'C';
    bool verbatim = false;
    std::vector<std::u16string> parts;
};

// Windows drops the dots and blanks that end the last name of a path not ending in a
// separator, and one dot that ends any other name; a "\\?\" path keeps its names as written
// ("C:\MALVO \x" lies in the folder "MALVO ").
//
// A "\\?\" path goes to the file system as written: only "\" separates its names ("/" is a
// character of a name, which no name may hold), and "." and ".." are names the file system
// refuses rather than steps to follow, so such a path never leaves its drive.
void appendComponents(Parsed& p, std::u16string_view text, bool verbatim) {
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = i;
        while (j < text.size() && !(verbatim ? text[j] == u'\\' : isSeparator(text[j]))) ++j;
        std::u16string part(text.substr(i, j - i));
        if (verbatim && !part.empty()) {
            p.parts.push_back(std::move(part));
        } else if (part.empty() || part == u".") {
        } else if (part == u"..") {
            // ".." never climbs above a drive's root or a share.
            const size_t floor = p.kind == Parsed::Unc ? 2 : 0;
            if (p.parts.size() > floor) p.parts.pop_back();
        } else {
            if (!verbatim && j >= text.size()) {
                while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
            } else if (!verbatim && part.back() == u'.') {
                part.pop_back();
            }
            if (!part.empty()) p.parts.push_back(std::move(part));
        }
        i = j + 1;
    }
}

Parsed parse(std::u16string_view path);

// The current folder holds its names as they exist (a name may end in a blank or a dot).
Parsed currentBase() {
    const std::u16string current = readCurrent();
    const bool unc = current.size() > 2 && isSeparator(current[0]) && isSeparator(current[1]);
    Parsed p = parse((unc ? u"\\\\?\\UNC\\" + current.substr(2) : u"\\\\?\\" + current));
    p.verbatim = false;
    return p;
}

Parsed parse(std::u16string_view path) {
    Parsed p;
    // "\\?\C:\..." is the same path without length limits, its names as written;
    // "\\.\C:\..." the same path made full as any other; "\\?\UNC\server\share" is a
    // network path.
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == u'?' || path[2] == u'.') &&
        isSeparator(path[3])) {
        const bool verbatim = path[2] == u'?';
        std::u16string_view rest = path.substr(4);
        if (rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') && (rest[1] == u'N' || rest[1] == u'n') &&
            (rest[2] == u'C' || rest[2] == u'c') && isSeparator(rest[3])) {
            p.kind = Parsed::Unc;
            p.verbatim = verbatim;
            appendComponents(p, rest.substr(4), verbatim);
            return p;
        }
        if (verbatim && rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == u':') {
            p.drive = static_cast<char16_t>(rest[0] & ~0x20);
            p.verbatim = true;
            appendComponents(p, rest.substr(2), true);
            return p;
        }
        return parse(rest);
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
        appendComponents(p, rest, false);
        return p;
    }
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        p.kind = Parsed::Unc;
        appendComponents(p, path.substr(2), false);
        return p;
    }
    Parsed base = currentBase();
    if (!path.empty() && isSeparator(path[0])) {
        base.parts.resize(base.kind == Parsed::Unc ? std::min<size_t>(2, base.parts.size()) : 0);
    }
    appendComponents(base, path, false);
    return base;
}

// The full path; a verbatim one keeps its "\\?\", as Windows makes it full.
std::u16string format(const Parsed& p, bool withPrefix = true) {
    std::u16string out;
    const bool prefix = withPrefix && p.verbatim;
    if (p.kind == Parsed::Unc) {
        out = prefix ? u"\\\\?\\UNC" : u"\\";
        for (const auto& part : p.parts) out += u"\\" + part;
        return out;
    }
    out = (prefix ? u"\\\\?\\" : u"") + std::u16string(1, p.drive) + u":";
    if (p.parts.empty()) return out + u"\\";
    for (const auto& part : p.parts) out += u"\\" + part;
    // A last name ending in a blank or a dot keeps it only before a separator.
    if (!p.verbatim && (p.parts.back().back() == u' ' || p.parts.back().back() == u'.')) out += u"\\";
    return out;
}

locale_t foldLocale() {
    static locale_t l = [] {
        locale_t created = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return created;
    }();
    return l;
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

bool exceedsPathLimit(std::u16string_view path, size_t limit) {
    if (path.empty()) return false;
    const Parsed p = parse(path);
    if (p.verbatim) return false;
    // A path that is not full ("name", "\\name", "C:name") is limited as given too.
    const bool full = (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == u':' && isSeparator(path[2])) ||
                      (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
    return format(p, false).size() >= limit || (!full && path.size() >= limit);
}

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

std::string DrivePath::leaf() const {
    const size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

std::string DrivePath::parent() const {
    const size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : relative.substr(0, slash);
}

namespace {

int openResolved(int root, const std::string& relative, int flags, mode_t mode, uint64_t resolve) {
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS | resolve;
    for (;;) {
        const long fd = ::syscall(SYS_openat2, root, relative.empty() ? "." : relative.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // The kernel asks for a retry when a rename raced with the lookup.
        if (errno != EAGAIN && errno != EINTR) return -1;
    }
}

}  // namespace

int openBelow(int root, const std::string& relative, int flags, mode_t mode) {
    return openResolved(root, relative, flags, mode, 0);
}

int openBelow(const DrivePath& path, int flags, mode_t mode) { return openBelow(path.root.get(), path.relative, flags, mode); }

int openBelowWithoutLinks(const DrivePath& path, int flags) {
    return openResolved(path.root.get(), path.relative, flags, 0, RESOLVE_NO_SYMLINKS);
}

Fd openParent(const DrivePath& path) { return Fd(openBelow(path.root.get(), path.parent(), O_PATH | O_DIRECTORY)); }

bool statBelow(const DrivePath& path, struct stat& st, bool followLast) {
    const Fd fd(openBelow(path, O_PATH | (followLast ? 0 : O_NOFOLLOW)));
    return fd && ::fstat(fd.get(), &st) == 0;
}

bool statBelow(const DrivePath& path, PathLookup& found, struct stat& st, bool followLast) {
    if (found.entry && ::fstat(found.entry.get(), &st) == 0 && (!followLast || !S_ISLNK(st.st_mode))) return true;
    found.entry = Fd();
    if (found.missing) {
        errno = ENOENT;
        return false;
    }
    return statBelow(path, st, followLast);
}

bool listFolderKinds(int fd, const std::function<void(const char* name, unsigned char type)>& each) {
    alignas(struct dirent64) char buffer[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            each(entry->d_name, entry->d_type);
        }
    }
}

bool listFolder(int fd, const std::function<void(const char* name)>& each) {
    return listFolderKinds(fd, [&each](const char* name, unsigned char) { each(name); });
}

std::string pathOfFd(int fd) {
    char buffer[8192];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

bool changeExtendedAttributes(int fd, const std::function<bool(const std::string& at)>& change) {
    const std::string at = "/proc/self/fd/" + std::to_string(fd);
    if (change(at)) return true;
    struct stat st {};
    if (errno != EACCES || ::fstat(fd, &st) != 0 || S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) return false;
    if (::chmod(at.c_str(), (st.st_mode | S_IWUSR) & 07777) != 0) return false;
    const bool done = change(at);
    const int error = errno;
    ::chmod(at.c_str(), st.st_mode & 07777);
    errno = error;
    return done;
}

DWORD errorAt(int error, const DrivePath& path, const PathLookup& found) {
    if (error == ENOENT && found.missing && found.inFolder) return ERROR_FILE_NOT_FOUND;
    return errorAt(error, path);
}

DWORD errorAt(int error, const DrivePath& path) {
    if (error != ENOENT && error != ENOTDIR) return errorFromErrno(error);
    struct stat st {};
    const Fd parent(openBelow(path.root.get(), path.parent(), O_PATH));
    if (!parent || ::fstat(parent.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
}

namespace {

// Windows' rules for one name of a path: "<>|\"*?" and control characters are refused, as
// are the device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension);
// at most 255 UTF-16 units. A name may end in dots or blanks (made through "\\?\", or a
// folder name before a separator).
bool reservedDevice(std::u16string_view name) {
    std::u16string_view given = name.substr(0, name.find(u'.'));
    while (!given.empty() && given.back() == u' ') given.remove_suffix(1);
    // Every device name has three or four letters: other names spare the case folding.
    if (given.size() != 3 && given.size() != 4) return false;
    char16_t folded[4];
    for (size_t i = 0; i < given.size(); ++i) folded[i] = foldCase(given[i]);
    const std::u16string_view stem(folded, given.size());
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL") return true;
    return stem.size() == 4 && (stem.substr(0, 3) == u"COM" || stem.substr(0, 3) == u"LPT") && stem[3] >= u'1' &&
           stem[3] <= u'9';
}

}  // namespace

bool isWindowsName(std::u16string_view name) {
    if (name.empty() || name.size() > 255 || name == u"." || name == u".." || reservedDevice(name)) return false;
    for (char16_t c : name) {
        switch (c) {
            case u'<': case u'>': case u'|': case u'"': case u'*': case u'?': case u':': case u'\\': case u'/':
                return false;
            default:
                if (c < 0x20) return false;
        }
    }
    return true;
}

// errno for a name Windows refuses (ERROR_INVALID_NAME).
constexpr int kInvalidName = EILSEQ;

namespace {

// The names on the disk joined by "/", as given.
std::string spelledAsGiven(const std::vector<std::u16string>& parts) {
    std::string relative;
    for (const auto& part : parts) {
        if (!relative.empty()) relative += '/';
        relative += diskName(part);
    }
    return relative;
}

// Each thread keeps the drive folders it opened while the machine lasts, so that a call starts
// from its drive's open instead of looking up the machine's folders again. A drive folder is
// the root the lookups are confined to, and no call removes or renames a drive's root.
struct DriveOpens {
    static constexpr size_t kUnc = 26;
    std::shared_ptr<const Fd> drives[kUnc + 1];
};

Fd openDriveFolder(const Parsed& p) {
    const std::string drives = (machine().root() / "fs").string();
    const std::string folder = drives + "/" + (p.kind == Parsed::Unc ? std::string("UNC") : toUtf8(std::u16string(1, p.drive)));
    Fd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd && p.kind == Parsed::Unc && errno == ENOENT) {
        ::mkdir(folder.c_str(), 0755);
        fd = Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return fd;
}

// The drive folder of the path; empty when the machine lacks the drive (not kept, so a drive
// made later is found).
DriveRoot driveFolder(const Parsed& p) {
    const size_t slot = p.kind == Parsed::Unc ? DriveOpens::kUnc : static_cast<size_t>(p.drive - u'A');
    if (slot > DriveOpens::kUnc) return DriveRoot();  // parse() gives only the letters A to Z
    std::shared_ptr<const Fd>& kept = threadMachineState<DriveOpens>().drives[slot];
    if (!kept) {
        Fd fd = openDriveFolder(p);
        if (!fd) return DriveRoot();
        kept = std::make_shared<const Fd>(std::move(fd));
    }
    return DriveRoot(kept);
}

// The parsed path, its names checked against Windows' rules, and its drive folder open; empty
// (errno set) for an empty path, a name Windows refuses, or a drive the machine lacks.
std::optional<DrivePath> openDrive(std::u16string_view windowsPath, Parsed& p) {
    if (windowsPath.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    p = parse(windowsPath);
    for (auto& part : p.parts) {
        if (part.size() > 255) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        if (!isWindowsName(part)) {
            errno = kInvalidName;
            return std::nullopt;
        }
        // A name the host cannot hold as it is needs its digest (UTF-8 takes at most three
        // bytes a unit, so shorter names spare the look).
        if (part.size() * 3 > 255 && diskName(part).empty()) {
            errno = EIO;
            return std::nullopt;
        }
    }
    DrivePath out;
    out.root = driveFolder(p);
    if (!out.root) {
        errno = ENOENT;
        return std::nullopt;
    }
    return out;
}

// Each existing name in its own spelling, found without regard to case; the first missing
// one and the rest as given. missing: the whole path as given, when it was just looked for (as
// below, its last link not followed) and not found, so that the same look is not made again.
// inFolder: set when the last name was looked for in its folder, open as a folder, and not found.
// indexFirst: the last name, in a folder found as given, is asked of the folder's index before
// it is looked at as given; an answer of the index stands for that look.
void findNames(DrivePath& out, const Parsed& p, const std::string* missing = nullptr, bool* inFolder = nullptr,
               bool indexFirst = false) {
    std::string relative;
    bool exists = true;
    size_t first = 0;
    // The folder of the last name, open for reading when found as given in the first look.
    Fd lastFolder;
    // A new name in a folder given as it is spelled (every file about to be made) is looked
    // for in that folder alone: the folder's one lookup stands for each of its names'.
    if (p.parts.size() >= 2) {
        const std::string folder =
            spelledAsGiven(std::vector<std::u16string>(p.parts.begin(), p.parts.end() - 1));
        // Opened for reading first, as the look for the last name needs it: found so, it exists.
        lastFolder = Fd(openBelow(out.root.get(), folder, O_RDONLY | O_DIRECTORY));
        if (lastFolder || Fd(openBelow(out.root.get(), folder, O_PATH | O_NOFOLLOW))) {
            relative = folder;
            first = p.parts.size() - 1;
        }
    }
    for (size_t i = first; i < p.parts.size(); ++i) {
        const std::u16string& part = p.parts[i];
        const std::string name = diskName(part);
        const std::string exact = relative.empty() ? name : relative + "/" + name;
        if (exists) {
            const bool last = i + 1 == p.parts.size();
            const bool lookedFor = last && missing != nullptr && exact == *missing;
            // A long name's digest already ignores case: its look as given is the answer.
            const bool askIndex = last && indexFirst && lastFolder && !isLongDiskName(name);
            const auto asGiven = [&] { return Fd(openBelow(out.root.get(), exact, O_PATH | O_NOFOLLOW)); };
            if (!lookedFor && !askIndex && asGiven()) {
                relative = exact;
                continue;
            }
            if (isLongDiskName(name)) {
                // Its digest already ignores case; note the spelling for when it is made.
                if (const Fd folder{openBelow(out.root.get(), relative.empty() ? "." : relative, O_RDONLY | O_DIRECTORY)})
                    rememberLongName(folder.get(), name, part);
                exists = false;
                relative = exact;
                continue;
            }
            std::string found;
            const Fd folder = last && lastFolder ? std::move(lastFolder)
                                                 : Fd(openBelow(out.root.get(), relative, O_RDONLY | O_DIRECTORY));
            if (folder) {
                const std::u16string wanted = foldCase(part);
                if (findFoldedEntry(folder.get(), wanted, found) == IndexAnswer::unknown) {
                    // Without the index's answer, the name as given is looked at first after all.
                    if (askIndex && asGiven()) {
                        relative = exact;
                        continue;
                    }
                    found.clear();
                    if (DIR* dir = ::fdopendir(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
                        while (dirent* entry = ::readdir(dir)) {
                            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
                            if (foldCase(toUtf16(entry->d_name)) == wanted) {
                                found = entry->d_name;
                                break;
                            }
                        }
                        ::closedir(dir);
                    }
                }
                // On the system drive a name may be an entry's short name.
                if (found.empty() && p.kind == Parsed::Drive && p.drive == u'C') found = entryOfShortName(folder.get(), part);
            }
            if (!found.empty()) {
                relative = relative.empty() ? found : relative + "/" + found;
                continue;
            }
            if (last && folder && inFolder != nullptr) *inFolder = true;
            exists = false;
        }
        relative = exact;
    }
    out.relative = relative.empty() ? "." : relative;
}

}  // namespace

std::optional<DrivePath> drivePath(std::u16string_view windowsPath, PathLookup& found) {
    const int openAs = found.openAs;
    const bool fresh = found.fresh;
    found = PathLookup();
    found.openAs = openAs;
    found.fresh = fresh;
    Parsed p;
    auto out = openDrive(windowsPath, p);
    if (!out) return out;
    // A path whose every name exists as given is found in one lookup: the kernel resolves
    // each name on the way inside the drive, so every shorter part exists as given too.
    std::string relative = spelledAsGiven(p.parts);
    if (p.parts.empty()) {
        findNames(*out, p);
        return out;
    }
    // A name about to be made is looked for in its folder's index, which answers without a
    // look at the name as given (the index is the folder as it stands).
    if (fresh && p.parts.size() >= 2) {
        bool inFolder = false;
        findNames(*out, p, nullptr, &inFolder, true);
        found.missing = inFolder && out->relative == relative;
        found.inFolder = found.missing;
        return out;
    }
    if (openAs >= 0) {
        // Opened as asked, the entry is found and open in one lookup. Only a name that is not
        // there fails it as the look would; another failure (a link, a folder opened for
        // writing, an open the host refuses) leaves the look to decide.
        found.entry = Fd(openBelow(out->root.get(), relative, openAs | O_NOFOLLOW));
        found.opened = static_cast<bool>(found.entry);
        if (!found.entry && errno != ENOENT) found.entry = Fd(openBelow(out->root.get(), relative, O_PATH | O_NOFOLLOW));
    } else {
        found.entry = Fd(openBelow(out->root.get(), relative, O_PATH | O_NOFOLLOW));
    }
    if (found.entry) {
        out->relative = std::move(relative);
        return out;
    }
    const bool absent = errno == ENOENT;
    bool inFolder = false;
    findNames(*out, p, &relative, &inFolder);
    // Nothing found in another case either: the first look is the path's answer.
    found.missing = absent && out->relative == relative;
    found.inFolder = found.missing && inFolder;
    return out;
}

std::optional<DrivePath> drivePath(std::u16string_view windowsPath) {
    PathLookup found;
    return drivePath(windowsPath, found);
}

std::optional<NamedEntry> namedEntry(std::u16string_view windowsPath) { return namedEntry(windowsPath, nullptr, false); }

std::optional<NamedEntry> namedEntry(std::u16string_view windowsPath, const NamedEntry* beside, bool readable) {
    Parsed p;
    auto path = openDrive(windowsPath, p);
    if (!path) return std::nullopt;
    NamedEntry out;
    out.path = std::move(*path);
    // The folder of the path as it stands, and the name in it (a link not followed). The
    // folder of the entry beside is the same open when it is found by the same path.
    const auto lookAt = [&out, beside, readable] {
        const std::string parent = out.path.parent();
        if (beside != nullptr && beside->folderFd >= 0 && beside->path.root.get() == out.path.root.get() &&
            beside->path.parent() == parent) {
            out.folder = Fd();
            out.folderFd = beside->folderFd;
            out.readable = beside->readable;
        } else {
            out.folder = Fd(readable ? openBelow(out.path.root.get(), parent, O_RDONLY | O_DIRECTORY) : -1);
            out.readable = static_cast<bool>(out.folder);
            // A folder the host does not let this process read is still found.
            if (!out.folder && (!readable || (errno != ENOENT && errno != ENOTDIR))) out.folder = openParent(out.path);
            out.folderFd = out.folder.get();
        }
        out.found = out.folderFd >= 0 && ::fstatat(out.folderFd, out.path.leaf().c_str(), &out.st, AT_SYMLINK_NOFOLLOW) == 0;
        return out.found;
    };
    // A name whose folder and own name exist as given: the folder's lookup stands for the
    // whole path's (the name itself is looked at without following a link, as the whole
    // path's lookup does), so the folder is found once.
    std::string asGiven;
    bool missing = false;  // its folder found, and no such name in it
    if (!p.parts.empty()) {
        asGiven = spelledAsGiven(p.parts);
        out.path.relative = asGiven;
        if (lookAt()) return out;
        missing = out.folderFd >= 0 && errno == ENOENT;
    }
    findNames(out.path, p, missing ? &asGiven : nullptr);
    // Nothing found in another case: the look just made is the answer.
    if (missing && out.path.relative == asGiven) {
        out.error = ENOENT;
        return out;
    }
    if (!lookAt()) out.error = errno;
    return out;
}

bool makeFolders(std::u16string_view windowsPath) {
    auto path = drivePath(windowsPath);
    if (!path) return false;
    std::string prefix;
    size_t start = 0;
    const std::string& relative = path->relative;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        prefix = relative.substr(0, slash);
        if (prefix != ".") {
            struct stat st {};
            const Fd existing(openBelow(path->root.get(), prefix, O_PATH));
            if (!existing || ::fstat(existing.get(), &st) != 0) {
                const size_t cut = prefix.find_last_of('/');
                const Fd parent(openBelow(path->root.get(), cut == std::string::npos ? "." : prefix.substr(0, cut),
                                          O_PATH | O_DIRECTORY));
                const std::string leaf = cut == std::string::npos ? prefix : prefix.substr(cut + 1);
                if (!parent || (::mkdirat(parent.get(), leaf.c_str(), 0777) != 0 && errno != EEXIST)) return false;
            } else if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
        }
        start = slash + 1;
    }
    return true;
}

std::string hostPath(const char16_t* windowsPath) {
    if (windowsPath == nullptr) return {};
    return hostPath(std::u16string_view(windowsPath));
}

std::string hostPath(std::u16string_view windowsPath) {
    auto path = drivePath(windowsPath);
    if (!path) return {};
    // The longest existing part, resolved by the kernel inside the drive.
    std::string existing = path->relative;
    std::string rest;
    for (;;) {
        const Fd fd(openBelow(path->root.get(), existing, O_PATH));
        if (fd) {
            const std::string real = pathOfFd(fd.get());
            if (real.empty()) return {};
            return rest.empty() ? real : real + "/" + rest;
        }
        // A dangling link would lead wherever it points once something is created through it.
        struct stat st {};
        if (Fd link{openBelow(path->root.get(), existing, O_PATH | O_NOFOLLOW)}; link && ::fstat(link.get(), &st) == 0)
            return {};
        if (existing == ".") return {};
        const size_t slash = existing.find_last_of('/');
        const std::string leaf = slash == std::string::npos ? existing : existing.substr(slash + 1);
        rest = rest.empty() ? leaf : leaf + "/" + rest;
        existing = slash == std::string::npos ? "." : existing.substr(0, slash);
    }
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
    std::filesystem::path folder = drives / drive;
    for (; it != normal.end(); ++it) {
        if (it->empty()) continue;
        const std::string name = it->string();
        std::u16string shown = toUtf16(name);
        if (isLongDiskName(name))
            if (const Fd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)})
                shown = FolderNames(fd.get()).windowsName(name);
        out += u"\\" + shown;
        folder /= name;
        any = true;
    }
    if (!any && drive != "UNC") out += u"\\";
    return out;
}

std::u16string currentFolder() { return readCurrent(); }

bool setCurrentFolder(std::u16string_view path) {
    auto drive = drivePath(path);
    if (!drive) return false;
    const Fd folder(openBelow(*drive, O_PATH | O_DIRECTORY));
    if (!folder || ::fchdir(folder.get()) != 0) return false;
    CurrentFolder& c = current();
    std::lock_guard<std::mutex> guard(c.lock);
    // Keep the spelling of the folders as they exist.
    c.path = windowsPath(pathOfFd(folder.get()));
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
    if (::stat(hostPath.c_str(), &target) != 0) return false;
    return isRunningImage(target, hostPath);
}

bool isRunningImage(const struct stat& target, const std::string& name) {
    if (!S_ISREG(target.st_mode)) return false;
    // The process's own image stays the same file for its whole life: looked at once.
    static const struct stat self = [] {
        struct stat st {};
        if (::stat("/proc/self/exe", &st) != 0) st.st_mode = 0;
        return st;
    }();
    if (S_ISREG(self.st_mode) && self.st_dev == target.st_dev && self.st_ino == target.st_ino) return true;
    // Only a file that can be run (or is named like a Windows image) can be a running image;
    // other files spare the look through the host's processes.
    const auto dot = name.find_last_of('.');
    const std::u16string extension = dot == std::string::npos ? u"" : foldCase(toUtf16(name.substr(dot)));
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
