// kernel32's files and folders over the machine's drives, with the Windows rules the
// system depends on (sharing, read-only files, running images, wildcard listings).
#include <dirent.h>
#include <fnmatch.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "aclapi.h"
#include "wsi/base_api.h"
#include "wsi/crt_files.h"
#include "wsi/fault.h"
#include "winioctl.h"
#include "wsi/file_api.h"
#include "wsi/file_pauses.h"
#include "wsi/file_refusals.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"
#include "wsi/openfiles.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/process_table.h"
#include "wsi/security_store.h"
#include "wsi/short_names.h"

namespace {

constexpr int64_t kEpochDifference = 116444736000000000LL;

class FileObject : public wsi::KernelObject {
public:
    // deleteIn: the folder whose entry deleteName goes when the handle closes (or none);
    // linkAttributes: a link's attributes when the handle is the link itself, else 0.
    // volume: the handle is a whole drive's ("\\.\C:"), held as its root folder.
    FileObject(int fd, wsi::Fd deleteIn, std::string deleteName, DWORD linkAttributes = 0, bool volume = false)
        : fd_(fd),
          deleteIn_(std::move(deleteIn)),
          deleteName_(std::move(deleteName)),
          linkAttributes_(linkAttributes),
          volume_(volume) {}
    ~FileObject() override {
        ::close(fd_);  // also gives up the open's sharing locks
        if (deleteIn_) ::unlinkat(deleteIn_.get(), deleteName_.c_str(), 0);
    }
    int fd() const { return fd_; }
    // The rights the handle was opened with, as asked (the calls that need one look here).
    DWORD access() const { return access_; }
    void setAccess(DWORD access) { access_ = access; }
    DWORD linkAttributes() const { return linkAttributes_; }
    bool isVolume() const { return volume_; }
    // The device and inode of the descriptor when its open already looked at them: they never
    // change for an open descriptor.
    void setIdentity(dev_t device, ino_t inode) {
        device_ = device;
        inode_ = inode;
        identified_ = true;
    }
    bool identity(dev_t& device, ino_t& inode) const {
        device = device_;
        inode = inode_;
        return identified_;
    }

    // The byte ranges LockFileEx gave this handle, each as it was asked: Windows unlocks only a
    // range that matches one exactly, and the host merges the ranges of one open.
    struct LockedRange {
        uint64_t start;
        uint64_t length;
        bool exclusive;
    };
    std::mutex ranges;
    std::vector<LockedRange> locked;

private:
    int fd_;
    wsi::Fd deleteIn_;
    std::string deleteName_;
    DWORD linkAttributes_;
    DWORD access_ = 0;
    bool volume_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool identified_ = false;
};

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// A volume's serial number: the host device its files lie on, told apart for each machine, whose
// drives are volumes of their own even where the host keeps two machines on one device (a file
// of one machine never has the identity of another machine's file that reused its inode).
uint64_t volumeSerial(dev_t device) {
    uint64_t serial = 0xcbf29ce484222325ull;
    for (const char c : wsi::machine().root().native()) {
        serial ^= static_cast<uint8_t>(c);
        serial *= 0x100000001b3ull;
    }
    return serial ^ static_cast<uint64_t>(device) * 0x9e3779b97f4a7c15ull;
}

DWORD lockedAgainst(FileObject& f, uint64_t count, bool write);

BOOL failAt(const wsi::DrivePath& path) { return fail(wsi::errorAt(errno, path)); }

// What the lookup finds of the path below its drive, or the Windows error of a path that has
// none.
template <typename Lookup>
auto resolveWith(LPCWSTR fileName, Lookup lookup) -> decltype(lookup(fileName)) {
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    // Without the "\\?\" form, Windows takes no path of MAX_PATH characters or more.
    if (wsi::exceedsPathLimit(fileName, MAX_PATH)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    auto found = lookup(fileName);
    if (!found) SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : wsi::errorFromErrno(errno));
    return found;
}

// The path below its drive.
std::optional<wsi::DrivePath> resolve(LPCWSTR fileName) {
    return resolveWith(fileName, [](std::u16string_view name) { return wsi::drivePath(name); });
}

// The same, with what the lookup learnt of it (see wsi::drivePath).
std::optional<wsi::DrivePath> resolve(LPCWSTR fileName, wsi::PathLookup& found) {
    return resolveWith(fileName, [&found](std::u16string_view name) { return wsi::drivePath(name, found); });
}

// The same with the folder that holds the path's last name open, and that name looked at.
std::optional<wsi::NamedEntry> resolveEntry(LPCWSTR fileName) {
    return resolveWith(fileName, [](std::u16string_view name) { return wsi::namedEntry(name); });
}

// The Windows error of a name that was not found.
BOOL failAt(const wsi::NamedEntry& entry) { return fail(wsi::errorAt(entry.error, entry.path)); }

// A drive's root or a share's root: Windows never removes a root.
bool isRoot(const wsi::DrivePath& path, LPCWSTR fileName) {
    if (path.isRoot()) return true;
    std::u16string windows = wsi::fullWindowsPath(fileName);
    if (windows.rfind(u"\\\\?\\UNC\\", 0) == 0) windows = u"\\" + windows.substr(7);
    if (windows.size() > 1 && windows[0] == u'\\' && windows[1] == u'\\') {
        size_t parts = 0;
        for (size_t i = 1; i < windows.size(); ++i)
            if (windows[i - 1] == u'\\' && windows[i] != u'\\') ++parts;
        return parts <= 2;
    }
    return false;
}

FILETIME fileTimeOf(const struct timespec& ts) {
    const int64_t value = static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100 + kEpochDifference;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
    return ft;
}

// The hidden and system attributes, which the host has no room for, are kept in an extended
// attribute of the file; read-only is the host's own write permission for a file, and kept
// with the others for a folder, where Windows still lets files be made and deleted inside.
constexpr const char* kKeptAttributes = "user.wsi.attributes";
constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;

// The kept attributes of an entry of a folder (a link's own name has none).
DWORD keptAttributes(int folder, const char* name) {
    const std::string at = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    char text[16] = {};
    const ssize_t n = ::lgetxattr(at.c_str(), kKeptAttributes, text, sizeof text - 1);
    return n > 0 ? static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kKept : 0;
}

DWORD keptAttributes(int fd) {
    const std::string at = "/proc/self/fd/" + std::to_string(fd);
    char text[16] = {};
    const ssize_t n = ::getxattr(at.c_str(), kKeptAttributes, text, sizeof text - 1);
    return n > 0 ? static_cast<DWORD>(std::strtoul(text, nullptr, 16)) & kKept : 0;
}

bool keepAttributes(int fd, DWORD attributes, bool folder) {
    attributes &= folder ? kKept : kKept & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(attributes));
    return wsi::changeExtendedAttributes(fd, [&](const std::string& at) {
        if (attributes == 0) return ::removexattr(at.c_str(), kKeptAttributes) == 0 || errno == ENODATA;
        return ::setxattr(at.c_str(), kKeptAttributes, text, static_cast<size_t>(n), 0) == 0;
    });
}

DWORD attributesOf(const struct stat& st, DWORD kept = 0) {
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | kept;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE | (kept & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// A host symbolic link is a Windows link: one to an absolute path stands for a junction (a
// mount point, which always holds a full path), one to a relative path for a symbolic link.
DWORD reparseTag(int folder, const char* name) {
    char target[2];
    const ssize_t n = ::readlinkat(folder, name, target, sizeof target);
    return n > 0 && target[0] == '/' ? IO_REPARSE_TAG_MOUNT_POINT : IO_REPARSE_TAG_SYMLINK;
}

// Whether a link is a folder link: one that leads to a folder, or a junction, which is a
// folder also when what it leads to is gone.
bool isFolderLink(bool reached, const struct stat& target, int folder, const char* name) {
    if (reached) return S_ISDIR(target.st_mode);
    return reparseTag(folder, name) == IO_REPARSE_TAG_MOUNT_POINT;
}

// The attributes of a link, as Windows answers for a symbolic link or a junction: a reparse
// point, and a folder when it is a folder link.
DWORD linkAttributes(const wsi::DrivePath& path) {
    struct stat target {};
    const bool reached = wsi::statBelow(path, target);
    const wsi::Fd parent = wsi::openParent(path);
    const bool folder = isFolderLink(reached, target, parent.get(), path.leaf().c_str());
    return FILE_ATTRIBUTE_REPARSE_POINT | (folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
}

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether a file may be an image Windows maps: one that can be run, or named like a program or
// a library. Other files spare the look through the process table.
bool mayBeImage(const struct stat& st, const std::string& name) {
    if ((st.st_mode & 0111) != 0) return true;
    const auto dot = name.find_last_of('.');
    const std::u16string extension = dot == std::string::npos ? u"" : wsi::foldCase(wsi::toUtf16(name.substr(dot)));
    for (const char16_t* image : {u".EXE", u".DLL", u".OCX", u".SYS", u".CPL", u".DRV", u".SCR", u".AX"})
        if (extension == image) return true;
    return false;
}

// Whether a running process of the machine holds the entry as Windows processes do: a folder
// as its current folder (a host process's own, or a declared one's), a file as a library it
// has loaded (declared with the process). Such an entry cannot be deleted or removed.
bool heldByProcess(const struct stat& st, const std::string& name) {
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !mayBeImage(st, name)) return false;
    const auto same = [&st](const std::u16string& windows) {
        const auto path = windows.empty() ? std::nullopt : wsi::drivePath(windows);
        struct stat other {};
        return path && wsi::statBelow(*path, other) && sameEntry(st, other);
    };
    for (const wsi::ProcessRecord& r : wsi::liveProcessRecords()) {
        if (r.ended || r.hostPid != 0) continue;
        if (folder ? same(r.currentDirectory) : std::any_of(r.modules.begin(), r.modules.end(), same)) return true;
    }
    if (!folder) return false;
    // Every host process, this one too, by the folder it is in.
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return false;
    bool held = false;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        struct stat cwd {};
        if (::stat((std::string("/proc/") + entry->d_name + "/cwd").c_str(), &cwd) == 0 && sameEntry(st, cwd)) {
            held = true;
            break;
        }
    }
    ::closedir(proc);
    return held;
}

std::shared_ptr<FileObject> fileOf(HANDLE handle) {
    auto file = wsi::lookupHandleAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Copies an open file into a new or truncated entry of a folder; flushed to the disk before
// it returns when asked.
bool copyContents(int in, int folder, const std::string& name, mode_t mode, bool flush) {
    const wsi::Fd out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!out) return false;
    if (::lseek(in, 0, SEEK_SET) < 0) return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || ::write(out.get(), buffer, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::fchmod(out.get(), mode & 07777);
    return ok && (!flush || ::fsync(out.get()) == 0);
}

// chmod of the file a descriptor (O_PATH) names.
int changeMode(int fd, mode_t mode) {
    return ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode & 07777);
}

}  // namespace

namespace {

// The drive letter of a volume's device name ("\\.\C:"), 0 for any other name.
char16_t volumeLetter(LPCWSTR fileName) {
    if (fileName == nullptr) return 0;
    const std::u16string_view name(fileName);
    if (name.size() != 6 || name.substr(0, 4) != u"\\\\.\\" || name[5] != u':') return 0;
    const char16_t letter = name[4];
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z') ? letter : 0;
}

// A whole drive, opened as Windows opens a volume: only an elevated administrator may open it
// for writing, which is what flushing it needs. FlushFileBuffers then flushes every file of it.
HANDLE openVolume(char16_t letter, DWORD desiredAccess) {
    const bool wantsWrite = (desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    if (wantsWrite && !wsi::machine().isElevated()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const char16_t root[] = {letter, u':', u'\\', 0};
    const auto path = resolve(root);
    if (!path) return INVALID_HANDLE_VALUE;
    const int fd = wsi::openBelow(*path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(std::make_shared<FileObject>(fd, wsi::Fd(), std::string(), 0, true));
}

}  // namespace

namespace {

// A name found missing is made exclusively (O_EXCL), so that the open made it and has no other
// open to check; one that another caller made meanwhile starts the call over, where it is found.
// The last attempt makes the name as a plain create does.
constexpr int kCreateAttempts = 4;

HANDLE openFile(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                DWORD creationDisposition, DWORD flagsAndAttributes, int attempt) {
    const bool wantsWrite = (desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    const bool wantsRead = (desiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
    const bool truncatesExisting = creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    // An existing file is opened in the lookup itself: the path is resolved once, and the
    // lookup's open is the handle's. Its sharing guard is taken before it (the same guard, a
    // little earlier), so that no deletion or move of the name comes between the open and the
    // sharing check; only an open that shares deletion, which those would not wait for anyway,
    // takes the guard once the file is found. A file about to be made is looked for in its
    // folder's index of names.
    wsi::PathLookup found;
    std::optional<wsi::ShareGuard> guard;
    const bool guarded = wsi::sharingMatters(desiredAccess | (truncatesExisting ? GENERIC_WRITE : 0), shareMode);
    if (creationDisposition == CREATE_NEW) {
        found.fresh = true;
    } else {
        found.openAs = wantsWrite || truncatesExisting ? O_RDWR : O_RDONLY;
        if (guarded && (shareMode & FILE_SHARE_DELETE) == 0) guard.emplace();
    }
    const auto path = resolve(fileName, found);
    if (!found.opened) guard.reset();
    else if (guarded && !guard) guard.emplace();
    if (!path) return INVALID_HANDLE_VALUE;
    // A last name that is a link is opened as the link itself when asked, never followed, also
    // when a link takes the name's place after this look.
    const bool linkItself = (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
    struct stat st {};
    const bool exists = wsi::statBelow(*path, found, st, !linkItself);
    if (found.opened && !found.entry) {
        found.opened = false;
        guard.reset();
    }
    const bool isLink = exists && S_ISLNK(st.st_mode);
    const DWORD ownLinkAttributes = isLink ? linkAttributes(*path) : 0;
    const bool folderLike = (exists && S_ISDIR(st.st_mode)) || (ownLinkAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folderLike && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC;
    switch (creationDisposition) {
        case CREATE_NEW:
            if (exists) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            // Only a name looked for and not there at all (no link there either) is made so.
            if (!exists && found.missing && attempt + 1 < kCreateAttempts) flags |= O_EXCL;
            break;
        case OPEN_EXISTING: break;
        case TRUNCATE_EXISTING: break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    if (!exists && (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING)) {
        SetLastError(wsi::errorAt(ENOENT, *path, found));
        return INVALID_HANDLE_VALUE;
    }
    const bool truncates = exists && truncatesExisting;
    if (isLink && truncates) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (exists && !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0 && (wantsWrite || truncates)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A hidden or system file is replaced only by a caller that gives it the same attributes;
    // another open leaves them as they are, and spares the look.
    DWORD kept = 0;
    if (exists && !isLink && !S_ISDIR(st.st_mode) && creationDisposition == CREATE_ALWAYS) {
        if (found.entry) {
            kept = keptAttributes(found.entry.get());
        } else {
            const wsi::Fd parent = wsi::openParent(*path);
            kept = parent ? keptAttributes(parent.get(), path->leaf().c_str()) : 0;
        }
        if ((kept & ~flagsAndAttributes) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    const bool folder = exists && S_ISDIR(st.st_mode);
    // A new file takes the access list it is given and what it inherits from its folder; one
    // that keeps out everybody but its owner side is created for its owner alone on the host too.
    std::optional<wsi::DaclRecord> given;
    if (!exists) {
        std::optional<wsi::DaclRecord> explicitList;
        if (!wsi::daclOfAttributes(security, explicitList)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        if (const DWORD error = wsi::newObjectList(*path, explicitList, false, given); error != ERROR_SUCCESS) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
    }
    const mode_t mode = given && !wsi::sharedBeyondOwner(*given) ? 0600 : 0666;
    // The descriptor is readable whenever it can be, so that it can hold the sharing locks;
    // truncation waits until the sharing check has passed.
    int fd = -1;
    wsi::Fd owner;
    std::optional<std::pair<dev_t, ino_t>> openedIdentity;
    const DWORD checkedAccess = desiredAccess | (truncates ? GENERIC_WRITE : 0);
    {
        // An open that checks and holds nothing of the others' (a link itself, or one that only
        // looks at the file, sharing everything) cannot race with them.
        if (!found.opened && !isLink && wsi::sharingMatters(checkedAccess, shareMode)) guard.emplace();
        if (found.opened) {
            // The look (statBelow) was at this very descriptor.
            openedIdentity.emplace(st.st_dev, st.st_ino);
            fd = found.entry.release();
        } else if (folder) {
            fd = wsi::openBelow(*path, O_RDONLY | O_DIRECTORY);
        } else if (isLink) {
            fd = wsi::openBelow(*path, O_PATH | O_NOFOLLOW);
        } else {
            if (linkItself) flags |= O_NOFOLLOW;
            fd = wsi::openBelow(*path, flags | (wantsWrite || truncates ? O_RDWR : O_RDONLY), mode);
            if (fd < 0 && errno == EACCES && !wantsRead) fd = wsi::openBelow(*path, flags | O_WRONLY, mode);
        }
        if (fd < 0 && errno == EEXIST && creationDisposition != CREATE_NEW) {
            guard.reset();
            return openFile(fileName, desiredAccess, shareMode, security, creationDisposition, flagsAndAttributes,
                            attempt + 1);
        }
        if (fd < 0) {
            const DWORD code = wsi::errorAt(errno, *path);
            SetLastError(code == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : code);
            return INVALID_HANDLE_VALUE;
        }
        // Closed with the open's sharing locks whenever the open ends without a handle, a
        // refused allocation included.
        owner = wsi::Fd(fd);
        // A link itself holds no data, and no sharing locks; a folder's open refuses what it
        // does not share (its removal and renaming) as a file's does.
        // A file this open made (O_EXCL) inside the guard has no other open to check.
        const bool created = (flags & O_EXCL) != 0;
        if (const DWORD refused = isLink ? 0 : wsi::shareOpen(fd, checkedAccess, shareMode, created)) {
            owner = wsi::Fd();
            SetLastError(refused);
            return INVALID_HANDLE_VALUE;
        }
        guard.reset();
    }
    if (truncates && ::ftruncate(fd, 0) != 0) {
        const DWORD code = wsi::errorFromErrno(errno);
        owner = wsi::Fd();
        SetLastError(code);
        return INVALID_HANDLE_VALUE;
    }
    if (!exists && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0) ::fchmod(fd, mode & 0444);
    if ((!exists || creationDisposition == CREATE_ALWAYS) && !folder && !isLink &&
        ((flagsAndAttributes | kept) & kKept) != 0)
        keepAttributes(fd, flagsAndAttributes | kept, false);
    if (!exists && given) wsi::writeDaclOfOpen(fd, *given);
    wsi::Fd deleteIn;
    if ((flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0) deleteIn = wsi::openParent(*path);
    auto opened = std::make_shared<FileObject>(fd, std::move(deleteIn), path->leaf(), ownLinkAttributes);
    owner.release();  // the handle's now
    opened->setAccess(desiredAccess);
    if (openedIdentity) opened->setIdentity(openedIdentity->first, openedIdentity->second);
    HANDLE handle = wsi::insertHandle(std::move(opened));
    SetLastError(exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return handle;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    (void)templateFile;
    if (wsi::inFaultFilter())
        if (HANDLE handle = wsi::faultCreateFile(fileName, desiredAccess, creationDisposition, flagsAndAttributes))
            return handle;
    if (fileName != nullptr) wsi::noteFileCall(wsi::PausedCall::create, fileName);
    if (const char16_t letter = volumeLetter(fileName)) return openVolume(letter, desiredAccess);
    // Windows fails a call it has no memory for; it never throws.
    try {
        return openFile(fileName, desiredAccess, shareMode, security, creationDisposition, flagsAndAttributes, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
    (void)overlapped;
    auto f = fileOf(file);
    if (!f) return FALSE;
    wsi::noteFileCall(wsi::PausedCall::read, f->fd());
    if (const DWORD locked = lockedAgainst(*f, toRead, false)) return fail(locked);
    const ssize_t n = ::read(f->fd(), buffer, toRead);
    if (n < 0) return fail(wsi::errorFromErrno(errno));
    if (read != nullptr) *read = static_cast<DWORD>(n);
    return TRUE;
}

namespace {

struct Refusal {
    wsi::FileCall call;
    std::string pattern;
    DWORD error;
};
std::mutex refusalsLock;
std::vector<Refusal> refusals;
std::atomic<bool> anyRefusal{false};

}  // namespace

namespace wsi {

void refuseFileCall(FileCall call, const std::string& namePattern, DWORD error) {
    std::lock_guard<std::mutex> held(refusalsLock);
    refusals.push_back({call, namePattern, error});
    anyRefusal.store(true);
}

void clearRefusedFileCalls() {
    std::lock_guard<std::mutex> held(refusalsLock);
    refusals.clear();
    anyRefusal.store(false);
}

DWORD refusedFileCall(FileCall call, int fd) {
    if (!anyRefusal.load()) return 0;
    const std::string path = wsi::pathOfFd(fd);
    const std::string leaf = path.substr(path.find_last_of('/') + 1);
    std::lock_guard<std::mutex> held(refusalsLock);
    for (const Refusal& refusal : refusals)
        if (refusal.call == call && ::fnmatch(refusal.pattern.c_str(), leaf.c_str(), 0) == 0) return refusal.error;
    return 0;
}

}  // namespace wsi

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped) {
    (void)overlapped;
    if (wsi::isFaultFile(file)) return wsi::faultWriteFile(file, buffer, toWrite, written);
    auto f = fileOf(file);
    if (!f) return FALSE;
    if (const DWORD refused = wsi::refusedFileCall(wsi::FileCall::write, f->fd())) {
        if (written != nullptr) *written = 0;
        return fail(refused);
    }
    if (const DWORD locked = lockedAgainst(*f, toWrite, true)) {
        if (written != nullptr) *written = 0;
        return fail(locked);
    }
    size_t done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(f->fd(), static_cast<const char*>(buffer) + done, toWrite - done);
        if (n <= 0) {
            if (written != nullptr) *written = static_cast<DWORD>(done);
            // A file-size limit is a full disk to the program, as the run time's writes take it.
            return fail(n < 0 && errno != EFBIG ? wsi::errorFromErrno(errno) : ERROR_DISK_FULL);
        }
        done += static_cast<size_t>(n);
    }
    if (written != nullptr) *written = toWrite;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto f = fileOf(file);
    if (!f) return FALSE;
    if (const DWORD refused = wsi::refusedFileCall(wsi::FileCall::flush, f->fd())) return fail(refused);
    // What the disk refuses is reported, as Windows reports it.
    if ((f->isVolume() ? ::syncfs(f->fd()) : ::fsync(f->fd())) != 0) return fail(wsi::errorFromErrno(errno));
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
    auto f = fileOf(file);
    if (!f) return FALSE;
    const off_t position = ::lseek(f->fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(f->fd(), position) != 0) return fail(wsi::errorFromErrno(errno));
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
    auto f = fileOf(file);
    if (!f) return FALSE;
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) return fail(ERROR_INVALID_PARAMETER);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ::lseek(f->fd(), 0, SEEK_CUR) : ::lseek(f->fd(), 0, SEEK_END);
    if (base + distance.QuadPart < 0) return fail(ERROR_NEGATIVE_SEEK);
    const off_t position = ::lseek(f->fd(), static_cast<off_t>(base + distance.QuadPart), SEEK_SET);
    if (position < 0) return fail(wsi::errorFromErrno(errno));
    if (newPosition != nullptr) newPosition->QuadPart = position;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
    LARGE_INTEGER move;
    move.QuadPart = distanceHigh != nullptr
                        ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                static_cast<uint32_t>(distance))
                        : distance;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(file, move, &result, method)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(result.QuadPart >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(result.QuadPart & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    auto f = fileOf(file);
    if (!f) return FALSE;
    struct stat st {};
    if (::fstat(f->fd(), &st) != 0) return fail(wsi::errorFromErrno(errno));
    size->QuadPart = st.st_size;
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    if (information == nullptr) return fail(ERROR_INVALID_PARAMETER);
    struct stat st {};
    DWORD ownLinkAttributes = 0;
    DWORD kept = 0;
    if (wsi::isFaultFile(file)) {
        // A fault's filter: no lock, no memory (so no kept hidden or system attributes either).
        if (!wsi::faultFileStat(file, st, ownLinkAttributes)) return fail(wsi::errorFromErrno(errno));
    } else {
        auto f = fileOf(file);
        if (!f) return FALSE;
        if (::fstat(f->fd(), &st) != 0) return fail(wsi::errorFromErrno(errno));
        ownLinkAttributes = f->linkAttributes();
        if (!S_ISLNK(st.st_mode)) kept = keptAttributes(f->fd());
    }
    std::memset(information, 0, sizeof(*information));
    information->dwFileAttributes = ownLinkAttributes != 0 ? ownLinkAttributes : attributesOf(st, kept);
    information->ftCreationTime = fileTimeOf(st.st_ctim);
    information->ftLastAccessTime = fileTimeOf(st.st_atim);
    information->ftLastWriteTime = fileTimeOf(st.st_mtim);
    information->dwVolumeSerialNumber = static_cast<DWORD>(volumeSerial(st.st_dev));
    const bool folder = S_ISDIR(st.st_mode);
    const uint64_t size = folder || S_ISLNK(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    // The host counts a folder's entries that lead back to it; Windows counts names only.
    information->nNumberOfLinks = folder ? 1 : static_cast<DWORD>(st.st_nlink);
    const uint64_t index = static_cast<uint64_t>(st.st_ino);
    information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    information->nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFF);
    return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID information, DWORD size) {
    if (infoClass != FileIdInfo || information == nullptr) return fail(ERROR_INVALID_PARAMETER);
    if (size < sizeof(FILE_ID_INFO)) return fail(ERROR_BAD_LENGTH);
    dev_t device = 0;
    ino_t inode = 0;
    if (wsi::isFaultFile(file)) {
        struct stat st {};
        DWORD linkAttributes = 0;
        if (!wsi::faultFileStat(file, st, linkAttributes)) return fail(wsi::errorFromErrno(errno));
        device = st.st_dev;
        inode = st.st_ino;
    } else {
        auto f = fileOf(file);
        if (!f) return FALSE;
        if (!f->identity(device, inode)) {
            struct stat st {};
            if (::fstat(f->fd(), &st) != 0) return fail(wsi::errorFromErrno(errno));
            device = st.st_dev;
            inode = st.st_ino;
        }
    }
    auto* id = static_cast<FILE_ID_INFO*>(information);
    std::memset(id, 0, sizeof(*id));
    id->VolumeSerialNumber = volumeSerial(device);
    const uint64_t index = static_cast<uint64_t>(inode);
    for (int i = 0; i < 8; ++i) id->FileId.Identifier[i] = static_cast<BYTE>(index >> (8 * i));
    return TRUE;
}

DWORD GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo, PSID* owner,
                      PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* securityDescriptor) {
    if (objectType != SE_FILE_OBJECT || securityDescriptor == nullptr || (securityInfo & SACL_SECURITY_INFORMATION) != 0)
        return ERROR_INVALID_PARAMETER;
    const auto f = wsi::lookupHandleAs<FileObject>(handle);
    if (!f) return ERROR_INVALID_HANDLE;
    if ((f->access() & (READ_CONTROL | GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED)) == 0) return ERROR_ACCESS_DENIED;
    wsi::DaclRecord record;
    if (const DWORD error = wsi::readDaclOfOpen(f->fd(), record); error != ERROR_SUCCESS) return error;
    return wsi::handOutDescriptor(record, securityInfo, owner, group, dacl, sacl, securityDescriptor);
}

// The descriptor shares the handle's open, and with it the open's sharing locks, which stay
// until the descriptor is closed; the handle goes.
int _open_osfhandle(intptr_t osfhandle, int flags) {
    const HANDLE handle = reinterpret_cast<HANDLE>(osfhandle);
    const auto f = wsi::lookupHandleAs<FileObject>(handle);
    if (!f) {
        errno = EBADF;
        return -1;
    }
    const int fd = ::fcntl(f->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -1;
    if ((flags & _O_APPEND) != 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
    CloseHandle(handle);
    return fd;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR filePath, DWORD size, DWORD flags) {
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto f = fileOf(file);
    if (!f) return 0;
    // The kernel's own path of the open file: every link on the way resolved, inside the drive.
    const std::u16string path = wsi::windowsPath(wsi::pathOfFd(f->fd()));
    if (path.size() < 3 || path[1] != u':') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::u16string full = u"\\\\?\\" + path;
    if (filePath == nullptr || size < full.size() + 1) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(filePath, full.c_str(), (full.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(full.size());
}

BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                     LPDWORD bytesReturned, LPOVERLAPPED overlapped) {
    (void)inBuffer;
    (void)inSize;
    if (controlCode != FSCTL_GET_REPARSE_POINT || overlapped != nullptr) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    auto f = fileOf(device);
    if (!f) return FALSE;
    if (f->linkAttributes() == 0) {
        SetLastError(ERROR_NOT_A_REPARSE_POINT);
        return FALSE;
    }
    char target[4096];
    const ssize_t n = ::readlinkat(f->fd(), "", target, sizeof target - 1);
    if (n <= 0) {
        SetLastError(n == 0 ? ERROR_NOT_A_REPARSE_POINT : wsi::errorFromErrno(errno));
        return FALSE;
    }
    std::u16string text = wsi::toUtf16(std::string(target, static_cast<size_t>(n)));
    std::replace(text.begin(), text.end(), u'/', u'\\');
    // An absolute host target is a junction: a full path in the link's own drive.
    const bool junction = text[0] == u'\\';
    std::u16string substitute = text;
    std::u16string print = text;
    if (junction) {
        const std::u16string own = wsi::windowsPath(wsi::pathOfFd(f->fd()));
        if (own.size() < 2 || own[1] != u':') {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        print = own.substr(0, 2) + text;
        substitute = u"\\??\\" + print;
    }
    // Header (tag, data length, reserved), the four name offsets and lengths, a symbolic
    // link's flags, then the names, each ended by a terminator.
    const size_t header = 8;
    const size_t fields = junction ? 8 : 12;
    const size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(char16_t);
    const size_t total = header + fields + names;
    if (outBuffer == nullptr || outSize < header) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::vector<unsigned char> data(total, 0);
    const auto put16 = [&](size_t at, size_t value) {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(&data[at], &v, sizeof v);
    };
    const uint32_t tag = junction ? IO_REPARSE_TAG_MOUNT_POINT : IO_REPARSE_TAG_SYMLINK;
    std::memcpy(&data[0], &tag, sizeof tag);
    put16(4, fields + names);
    const size_t substituteBytes = substitute.size() * sizeof(char16_t);
    put16(8, 0);
    put16(10, substituteBytes);
    put16(12, substituteBytes + sizeof(char16_t));
    put16(14, print.size() * sizeof(char16_t));
    if (!junction) {
        const uint32_t relative = 1;  // SYMLINK_FLAG_RELATIVE: the stand-in's symbolic links are all relative
        std::memcpy(&data[16], &relative, sizeof relative);
    }
    std::memcpy(&data[header + fields], substitute.data(), substituteBytes);
    std::memcpy(&data[header + fields + substituteBytes + sizeof(char16_t)], print.data(),
                print.size() * sizeof(char16_t));
    if (outSize < total) {
        std::memcpy(outBuffer, data.data(), header);
        if (bytesReturned != nullptr) *bytesReturned = static_cast<DWORD>(header);
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    std::memcpy(outBuffer, data.data(), total);
    if (bytesReturned != nullptr) *bytesReturned = static_cast<DWORD>(total);
    return TRUE;
}

// Deleting a folder tree that holds the running program: listings come in NTFS order and
// the running image refuses deletion, both as on Windows, so a tree deletion that stops at
// its first failure stops at the running executable (or at the first entry before it that
// cannot go) exactly where Windows would; entries listed before it are gone.
BOOL DeleteFileW(LPCWSTR fileName) {
    if (fileName != nullptr) wsi::noteFileCall(wsi::PausedCall::remove, fileName);
    const auto entry = resolveEntry(fileName);
    if (!entry) return FALSE;
    if (!entry->found) return failAt(*entry);
    const wsi::DrivePath& path = entry->path;
    const wsi::Fd& folder = entry->folder;
    const std::string name = path.leaf();
    const struct stat& st = entry->st;
    if (S_ISDIR(st.st_mode) || path.isRoot()) return fail(ERROR_ACCESS_DENIED);
    // A folder link goes only as a folder does.
    if (S_ISLNK(st.st_mode) && (linkAttributes(path) & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(ERROR_ACCESS_DENIED);
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return fail(ERROR_ACCESS_DENIED);
    wsi::ShareGuard guard;
    if (S_ISREG(st.st_mode)) {
        const wsi::Fd file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file) {
            if (const DWORD blocked = wsi::sharingRefuses(file.get(), DELETE)) return fail(blocked);
        }
        if (wsi::isRunningImage(st, name) || heldByProcess(st, name)) return fail(ERROR_ACCESS_DENIED);
    }
    if (::unlinkat(folder.get(), name.c_str(), 0) != 0) return failAt(path);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    if (existingFileName == nullptr || newFileName == nullptr) return fail(ERROR_INVALID_PARAMETER);
    const auto from = resolve(existingFileName);
    if (!from) return FALSE;
    const auto to = resolve(newFileName);
    if (!to) return FALSE;
    const wsi::Fd in(wsi::openBelow(*from, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!in) return failAt(*from);
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) return fail(wsi::errorFromErrno(errno));
    if (S_ISDIR(source.st_mode)) return fail(ERROR_ACCESS_DENIED);
    struct stat target {};
    const bool exists = wsi::statBelow(*to, target);
    if (exists) {
        if (failIfExists) return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(target.st_mode) || (target.st_mode & S_IWUSR) == 0) return fail(ERROR_ACCESS_DENIED);
        // A hidden file is never copied over.
        const wsi::Fd existing(wsi::openBelow(*to, O_PATH));
        if (existing && (keptAttributes(existing.get()) & FILE_ATTRIBUTE_HIDDEN) != 0) return fail(ERROR_ACCESS_DENIED);
        if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) return fail(ERROR_SHARING_VIOLATION);
    }
    // The copy reads the source and writes the target as Windows does, so opens that share
    // neither refuse it.
    if (const DWORD refused = wsi::sharingRefuses(in.get(), GENERIC_READ)) return fail(refused);
    if (exists) {
        const wsi::Fd old(wsi::openBelow(*to, O_RDONLY | O_NONBLOCK | O_NOCTTY));
        if (old) {
            if (const DWORD refused = wsi::sharingRefuses(old.get(), GENERIC_WRITE)) return fail(refused);
        }
    }
    // The target's last name is resolved like every other: a link there leads inside the drive.
    const wsi::Fd out(wsi::openBelow(*to, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0666));
    if (!out) return failAt(*to);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || ::write(out.get(), buffer, static_cast<size_t>(n)) != n) return fail(wsi::errorFromErrno(errno));
    }
    ::fchmod(out.get(), source.st_mode & 07777);
    return TRUE;
}

namespace {

// Whether two descriptors reach one folder.
bool sameFolder(int a, int b) {
    if (a == b) return true;
    struct stat first {}, second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Flushes the entries of the folders that hold the two names to the disk, each folder once: 0,
// or the error. A folder already open for reading is flushed through that open.
DWORD syncFolders(const wsi::NamedEntry& from, const wsi::NamedEntry& to) {
    const bool once = sameFolder(from.folderFd, to.folderFd);
    for (const wsi::NamedEntry* entry : {&to, &from}) {
        wsi::Fd own;
        if (!entry->readable) {
            own = wsi::Fd(::openat(entry->folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!own) return wsi::errorFromErrno(errno);
        }
        const int synced = own ? own.get() : entry->folderFd;
        if (const DWORD refused = wsi::refusedFileCall(wsi::FileCall::flush, synced)) return refused;
        if (::fsync(synced) != 0) return wsi::errorFromErrno(errno);
        if (once) break;
    }
    return 0;
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    if (existingFileName == nullptr || newFileName == nullptr) return fail(ERROR_INVALID_PARAMETER);
    wsi::noteFileCall(wsi::PausedCall::move, newFileName);
    const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    // Each name is found with the folder that holds it open (for reading when the move is
    // written through, so that the same open flushes it); a name moved within its folder (every
    // save's temporary name) finds the folder once.
    const auto from = resolveWith(existingFileName, [writeThrough](std::u16string_view name) {
        return wsi::namedEntry(name, nullptr, writeThrough);
    });
    if (!from) return FALSE;
    const std::string fromName = from->path.leaf();
    const struct stat& source = from->st;
    // A folder that is a process's current folder cannot be renamed (looked at outside the guard).
    const bool heldFolder = from->found && S_ISDIR(source.st_mode) && heldByProcess(source, fromName);
    // The target is looked up inside the guard: what it finds there is what the move replaces.
    wsi::ShareGuard guard;
    const auto to = resolveWith(newFileName, [&from, writeThrough](std::u16string_view name) {
        return wsi::namedEntry(name, &*from, writeThrough);
    });
    if (!to) return FALSE;
    const int fromFolder = from->folderFd;
    const int toFolder = to->folderFd;
    const std::string toName = to->path.leaf();
    if (!from->found) return failAt(*from);
    if (toFolder < 0) return failAt(*to);
    if (from->path.isRoot() || to->path.isRoot()) return fail(ERROR_ACCESS_DENIED);
    if (heldFolder) return fail(ERROR_SHARING_VIOLATION);
    // The source stays open from its sharing check to after the move, which asks it what the
    // move leaves on it.
    wsi::Fd moved;
    if (S_ISREG(source.st_mode) || S_ISDIR(source.st_mode)) {
        moved = wsi::Fd(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (moved) {
            if (const DWORD blocked = wsi::sharingRefuses(moved.get(), DELETE)) return fail(blocked);
        }
    }
    const struct stat& target = to->st;
    const bool exists = to->found;
    const bool sameEntry = exists && source.st_dev == target.st_dev && source.st_ino == target.st_ino;
    if (exists && !sameEntry) {
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode) || (target.st_mode & S_IWUSR) == 0)
            return fail(ERROR_ACCESS_DENIED);
        if (S_ISREG(target.st_mode)) {
            const wsi::Fd file(::openat(toFolder, toName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (file) {
                if (const DWORD blocked = wsi::sharingRefuses(file.get(), DELETE)) return fail(blocked);
            }
            if (wsi::isRunningImage(target, toName)) return fail(ERROR_ACCESS_DENIED);
        }
    }
    if (::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0) {
        wsi::forgetShortName(toFolder, toName, fromFolder, fromName, moved.get());
        // Written through: the call returns once the folders' entries are on the disk.
        if (!writeThrough) return TRUE;
        const DWORD unsynced = syncFolders(*from, *to);
        return unsynced == 0 ? TRUE : fail(unsynced);
    }
    if (errno != EXDEV) return failAt(to->path);
    if ((flags & MOVEFILE_COPY_ALLOWED) == 0 || !S_ISREG(source.st_mode)) return fail(ERROR_NOT_SAME_DEVICE);
    // Across file systems: copy to a temporary name beside the target, then rename it.
    const std::string temp = toName + ".wsi-move." + std::to_string(::getpid());
    const wsi::Fd in(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in || !copyContents(in.get(), toFolder, temp, source.st_mode, writeThrough)) {
        const int saved = errno;
        ::unlinkat(toFolder, temp.c_str(), 0);
        return fail(wsi::errorFromErrno(saved));
    }
    if (::renameat(toFolder, temp.c_str(), toFolder, toName.c_str()) != 0) {
        const int saved = errno;
        ::unlinkat(toFolder, temp.c_str(), 0);
        return fail(wsi::errorFromErrno(saved));
    }
    ::unlinkat(fromFolder, fromName.c_str(), 0);
    // Written through: the copy's name and the source's removal reach the disk too.
    const DWORD unsynced = writeThrough ? syncFolders(*from, *to) : 0;
    return unsynced == 0 ? TRUE : fail(unsynced);
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security) {
    // A folder leaves room for a file name of 8.3 characters within MAX_PATH.
    if (pathName != nullptr && wsi::exceedsPathLimit(pathName, MAX_PATH - 12)) return fail(ERROR_FILENAME_EXCED_RANGE);
    const auto path = resolve(pathName);
    if (!path) return FALSE;
    if (path->isRoot()) return fail(ERROR_ALREADY_EXISTS);
    // The folder takes the list it is given and what it inherits from the folder that holds it,
    // unless its own list is protected.
    std::optional<wsi::DaclRecord> given;
    if (!wsi::daclOfAttributes(security, given)) return fail(ERROR_INVALID_PARAMETER);
    const wsi::Fd folder = wsi::openParent(*path);
    if (!folder) return fail(ERROR_PATH_NOT_FOUND);
    std::optional<wsi::DaclRecord> list;
    if (const DWORD error = wsi::newObjectList(pathName, given, true, list); error != ERROR_SUCCESS) return fail(error);
    const mode_t mode = list && !wsi::sharedBeyondOwner(*list) ? 0700 : 0777;
    if (::mkdirat(folder.get(), path->leaf().c_str(), mode) != 0) {
        if (errno == ENOENT) return fail(ERROR_PATH_NOT_FOUND);
        return failAt(*path);
    }
    if (list) wsi::writeDaclIn(folder.get(), path->leaf(), *list);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    const auto entry = resolveEntry(pathName);
    if (!entry) return FALSE;
    const wsi::DrivePath& path = entry->path;
    if (isRoot(path, pathName)) return fail(ERROR_ACCESS_DENIED);
    if (!entry->found) return failAt(*entry);
    const wsi::Fd& folder = entry->folder;
    const std::string name = path.leaf();
    const struct stat& st = entry->st;
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder is removed as the link; what it points to stays. A link whose
        // target is gone (or lies outside the machine) goes too, as a junction to a removed
        // volume does.
        struct stat target {};
        if (wsi::statBelow(path, target) && !S_ISDIR(target.st_mode)) return fail(ERROR_DIRECTORY);
        if (::unlinkat(folder.get(), name.c_str(), 0) != 0) return failAt(path);
        return TRUE;
    }
    if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
    // A read-only folder is not removed: its attribute must be cleared first.
    if ((keptAttributes(folder.get(), name.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) return fail(ERROR_ACCESS_DENIED);
    if (heldByProcess(st, name)) return fail(ERROR_SHARING_VIOLATION);
    wsi::ShareGuard guard;
    if (const wsi::Fd open{::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)})
        if (const DWORD blocked = wsi::sharingRefuses(open.get(), DELETE)) return fail(blocked);
    if (::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) == 0) return TRUE;
    if (errno != ENOTEMPTY && errno != EEXIST) return failAt(path);
    // A folder that holds nothing but the spellings of long names it once held is empty.
    if (const wsi::Fd inside{::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)}) {
        wsi::dropLoneNameRecord(inside.get());
        if (::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) == 0) return TRUE;
    }
    return fail(ERROR_DIR_NOT_EMPTY);
}

// A link is not followed: its attributes are those of a link (a reparse point, a folder when it
// leads to one), as Windows answers for a symbolic link or a junction.
DWORD GetFileAttributesW(LPCWSTR fileName) {
    wsi::PathLookup found;
    const auto path = resolve(fileName, found);
    if (!path) return INVALID_FILE_ATTRIBUTES;
    struct stat own {};
    if (!wsi::statBelow(*path, found, own, false)) {
        SetLastError(wsi::errorAt(errno, *path, found));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!S_ISLNK(own.st_mode)) {
        if (path->isRoot()) return attributesOf(own);
        if (found.entry) return attributesOf(own, keptAttributes(found.entry.get()));
        const wsi::Fd parent = wsi::openParent(*path);
        return attributesOf(own, parent ? keptAttributes(parent.get(), path->leaf().c_str()) : 0);
    }
    return linkAttributes(*path);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    if (fileName == nullptr) return fail(ERROR_INVALID_PARAMETER);
    const auto path = resolve(fileName);
    if (!path) return FALSE;
    const wsi::Fd file(wsi::openBelow(*path, O_PATH));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0) return failAt(*path);
    if (!path->isRoot() && !keepAttributes(file.get(), attributes, S_ISDIR(st.st_mode))) return fail(wsi::errorFromErrno(errno));
    if (S_ISDIR(st.st_mode)) return TRUE;
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
    if (changeMode(file.get(), mode) != 0) return fail(wsi::errorFromErrno(errno));
    return TRUE;
}

// ---- Listings ----

namespace {

// Whether a full path lies on the system drive, where names have short forms.
bool onSystemDrive(std::u16string_view full) {
    const size_t at = full.rfind(u"\\\\?\\", 0) == 0 ? 4 : 0;
    return full.size() >= at + 2 && (full[at] == u'C' || full[at] == u'c') && full[at + 1] == u':';
}

struct FoundEntry {
    std::u16string name;
    struct stat st;
    // A symbolic link shows as a reparse point, as a folder link does on Windows; tag is its
    // reparse tag (0 for other entries).
    bool link = false;
    DWORD tag = 0;
    DWORD kept = 0;  // hidden and system
    std::u16string shortName;  // its 8.3 name, when it has another
};

class FindObject : public wsi::KernelObject {
public:
    std::vector<FoundEntry> entries;
    size_t next = 0;
};

bool hasWildcards(std::u16string_view text) {
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

bool globMatch(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::u16string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace

namespace wsi {

// Windows' rules for a search pattern, both sides upper-cased: "*" and "*.*" match every
// name; a pattern ending in "." matches names without an extension; "name.*" also matches
// "name" alone.
bool matchesWildcard(std::u16string_view patternText, std::u16string_view nameText) {
    const std::u16string pattern = foldCase(patternText);
    const std::u16string name = foldCase(nameText);
    if (pattern == u"*" || pattern == u"*.*") return true;
    if (!pattern.empty() && pattern.back() == u'.' && pattern != u"." && pattern != u"..") {
        if (name.find(u'.') != std::u16string::npos && name != u"." && name != u"..") return false;
        return globMatch(std::u16string_view(pattern).substr(0, pattern.size() - 1), name);
    }
    if (globMatch(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, u".*") == 0 &&
        name.find(u'.') == std::u16string::npos)
        return globMatch(std::u16string_view(pattern).substr(0, pattern.size() - 2), name);
    return false;
}

}  // namespace wsi

namespace {

// A host name is listed only when Windows can have it and it leads back to the same entry: a
// name holding "\\" joined to its folder would name another file.
bool listable(const std::u16string& name, const char* disk) {
    if (!wsi::isWindowsName(name)) return false;
    // A long name goes through the folder's record (its digest is no UTF-8).
    return wsi::isLongDiskName(disk) || wsi::diskName(name) == disk;
}

void fillFindData(const FoundEntry& entry, LPWIN32_FIND_DATAW data) {
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = attributesOf(entry.st, entry.kept) | (entry.link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    data->dwReserved0 = entry.tag;
    data->ftCreationTime = fileTimeOf(entry.st.st_ctim);
    data->ftLastAccessTime = fileTimeOf(entry.st.st_atim);
    data->ftLastWriteTime = fileTimeOf(entry.st.st_mtim);
    if (!S_ISDIR(entry.st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(entry.st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    const size_t n = std::min<size_t>(entry.name.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, entry.name.data(), n * sizeof(WCHAR));
    const size_t shortLength = std::min<size_t>(entry.shortName.size(), 13);
    std::memcpy(data->cAlternateFileName, entry.shortName.data(), shortLength * sizeof(WCHAR));
}

}  // namespace

namespace {

struct ListingStep {
    std::mutex lock;
    std::function<void()> step;
};

ListingStep& listingStep() {
    static ListingStep* state = new ListingStep;
    return *state;
}

}  // namespace

namespace wsi {

void runAfterNextListing(std::function<void()> step) {
    ListingStep& s = listingStep();
    std::lock_guard<std::mutex> guard(s.lock);
    s.step = std::move(step);
}

}  // namespace wsi

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
    if (fileName == nullptr || *fileName == 0 || findData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view text(fileName);
    const size_t cut = text.find_last_of(u"\\/");
    std::u16string folder = cut == std::u16string_view::npos ? std::u16string(u".") : std::u16string(text.substr(0, cut + 1));
    std::u16string pattern(cut == std::u16string_view::npos ? text : text.substr(cut + 1));
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (wsi::exceedsPathLimit(text, MAX_PATH)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string fullFolder = wsi::fullWindowsPath(folder);
    // The folder is opened for reading in its lookup.
    wsi::PathLookup found;
    found.openAs = O_RDONLY | O_DIRECTORY;
    const auto path = wsi::drivePath(fullFolder, found);
    const wsi::Fd folderOpen(!path ? -1 : found.opened ? found.entry.release() : wsi::openBelow(*path, O_RDONLY | O_DIRECTORY));
    const int folderFd = folderOpen.get();
    if (!folderOpen) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const auto matches = [&pattern](const std::u16string& name, const std::u16string& shortName) {
        if (hasWildcards(pattern)) return wsi::matchesWildcard(pattern, name);
        return wsi::equalNoCase(pattern, name) || (!shortName.empty() && wsi::equalNoCase(pattern, shortName));
    };
    // The names first, as the listing gives them; only those the pattern matches are looked at.
    std::vector<wsi::ListedName> listed;
    bool longNames = false;
    wsi::listFolderKinds(folderFd, [&](const char* name, unsigned char type) {
        longNames = longNames || wsi::isLongDiskName(name);
        listed.push_back(wsi::ListedName{name, {}, type == DT_LNK});
    });
    // Only a folder that holds a long name has spellings to read; the record of them is no entry.
    const std::optional<wsi::FolderNames> names =
        longNames ? std::optional<wsi::FolderNames>(std::in_place, folderFd) : std::nullopt;
    for (wsi::ListedName& entry : listed) {
        if (names) entry.name = names->windowsName(entry.disk);
        else if (!wsi::isNameRecord(entry.disk)) entry.name = wsi::toUtf16(entry.disk);
    }
    // Each entry's own kind, and what a link in it leads to inside the drive.
    const std::string below = path->isRoot() ? std::string() : path->relative + "/";
    const bool systemDrive = onSystemDrive(fullFolder);
    const auto shortNames = systemDrive ? wsi::folderShortNames(folderFd, listed) : std::vector<std::pair<std::string, std::u16string>>();
    auto search = std::make_shared<FindObject>();
    std::vector<FoundEntry> entries;
    for (const wsi::ListedName& listedEntry : listed) {
        const char* name = listedEntry.disk.c_str();
        FoundEntry entry;
        entry.name = listedEntry.name;
        if (!listable(entry.name, name)) continue;
        entry.shortName = wsi::shortNameOf(shortNames, listedEntry.disk);
        if (!matches(entry.name, entry.shortName)) continue;
        struct stat own {};
        if (::fstatat(folderFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entry.link = S_ISLNK(own.st_mode);
        entry.st = own;
        entry.kept = entry.link ? 0 : keptAttributes(folderFd, name);
        if (entry.link) {
            entry.tag = reparseTag(folderFd, name);
            const wsi::Fd target(wsi::openBelow(path->root.get(), below + name, O_PATH));
            if (target) ::fstat(target.get(), &entry.st);
            // A junction whose target is gone is listed as the folder link it still is.
            if (!target && entry.tag == IO_REPARSE_TAG_MOUNT_POINT) entry.st.st_mode = S_IFDIR | 0777;
        }
        entries.push_back(std::move(entry));
    }
    // A folder below a root lists itself and the folder above it first, when the pattern takes them.
    const bool driveRoot = fullFolder.size() == 3 && fullFolder[1] == u':';
    const bool dots = !driveRoot && !path->isRoot();
    const bool dot = dots && matches(u".", {});
    const bool dotDot = dots && matches(u"..", {});
    struct stat folderStat {};
    if ((dot || dotDot) && ::fstat(folderFd, &folderStat) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::function<void()> step;
    {
        ListingStep& s = listingStep();
        std::lock_guard<std::mutex> guard(s.lock);
        step.swap(s.step);
    }
    if (step) step();
    // NTFS keeps a folder's names sorted by their upper-case forms (each folded once).
    std::vector<std::pair<std::u16string, size_t>> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order.emplace_back(wsi::foldCase(entries[i].name), i);
    std::sort(order.begin(), order.end());
    if (dots) {
        if (dot) search->entries.push_back(FoundEntry{u".", folderStat, false, 0, 0, {}});
        if (dotDot) {
            FoundEntry up{u"..", folderStat, false, 0, 0, {}};
            if (const wsi::Fd above(wsi::openBelow(path->root.get(), path->parent(), O_PATH)); above) ::fstat(above.get(), &up.st);
            search->entries.push_back(std::move(up));
        }
    }
    for (const auto& [key, index] : order) search->entries.push_back(std::move(entries[index]));
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fillFindData(search->entries[0], findData);
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return wsi::insertHandle(search);
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
    auto search = wsi::lookupHandleAs<FindObject>(find);
    if (!search) return fail(ERROR_INVALID_HANDLE);
    if (search->next >= search->entries.size()) return fail(ERROR_NO_MORE_FILES);
    fillFindData(search->entries[search->next++], findData);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!wsi::lookupHandleAs<FindObject>(find)) return fail(ERROR_INVALID_HANDLE);
    wsi::closeHandle(find);
    return TRUE;
}

// ---- Short and long forms of a path ----

namespace {

// The length of the full path's drive part ("C:\\" or "\\\\?\\C:\\"), 0 when it names no drive.
size_t drivePrefix(std::u16string_view full) {
    const size_t at = full.rfind(u"\\\\?\\", 0) == 0 ? 4 : 0;
    if (full.size() < at + 3 || full[at + 1] != u':' || full[at + 2] != u'\\') return 0;
    return at + 3;
}

// The path with each name replaced by its short form (or its long one): the names as the
// disk holds them, found as any path's are (a short name among them). Only drive C: has short
// names; a path elsewhere keeps its names. 0 with the error set when the path does not exist.
DWORD otherForm(LPCWSTR given, LPWSTR buffer, DWORD size, bool toShort) {
    if (given == nullptr) return fail(ERROR_INVALID_PARAMETER);
    const std::u16string full = wsi::fullWindowsPath(given);
    const auto path = resolve(given);
    if (!path) return 0;
    struct stat st {};
    if (!wsi::statBelow(*path, st)) return fail(wsi::errorAt(errno, *path));
    std::u16string out = full;
    const size_t prefix = drivePrefix(full);
    if (prefix > 0 && !path->isRoot() && onSystemDrive(full)) {
        out = full.substr(0, prefix);
        std::string folder = ".";
        size_t start = 0;
        const std::string& relative = path->relative;
        size_t given16 = prefix;
        while (start <= relative.size()) {
            const size_t slash = std::min(relative.find('/', start), relative.size());
            const std::string disk = relative.substr(start, slash - start);
            const size_t end16 = std::min(full.find(u'\\', given16), full.size());
            const std::u16string asGiven = full.substr(given16, end16 - given16);
            const wsi::Fd folderFd(wsi::openBelow(path->root.get(), folder, O_RDONLY | O_DIRECTORY));
            std::u16string name = asGiven;
            if (folderFd) {
                if (toShort) {
                    const std::u16string shortName = wsi::shortNameOf(wsi::folderShortNames(folderFd.get()), disk);
                    if (!shortName.empty()) name = shortName;
                } else {
                    name = wsi::FolderNames(folderFd.get()).windowsName(disk);
                }
            }
            out += (out.size() > prefix ? u"\\" : u"") + name;
            folder = folder == "." ? disk : folder + "/" + disk;
            start = slash + 1;
            given16 = end16 + 1;
        }
    }
    if (buffer == nullptr || out.size() + 1 > size) return static_cast<DWORD>(out.size() + 1);
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = 0;
    return static_cast<DWORD>(out.size());
}

}  // namespace

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) { return otherForm(longPath, shortPath, size, true); }

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) { return otherForm(shortPath, longPath, size, false); }

// ---- Folders of the system and the process ----

namespace {

// Copies a path into a caller's buffer: its length when it fits, else the size needed
// with the terminator.
DWORD giveText(const std::u16string& text, LPWSTR buffer, DWORD size) {
    if (buffer == nullptr || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(text.size());
}

}  // namespace

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return giveText(u"C:\\Windows", buffer, size); }
UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size) { return giveText(u"C:\\Windows", buffer, size); }
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return giveText(u"C:\\Windows\\System32", buffer, size); }

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
    const std::u16string profile = wsi::toUtf16(wsi::machine().get("user", "profile"));
    const std::u16string temp = profile + u"\\AppData\\Local\\Temp\\";
    wsi::makeFolders(temp);
    return giveText(temp, buffer, size);
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) { return giveText(wsi::currentFolder(), buffer, size); }

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
    if (pathName == nullptr || *pathName == 0) return fail(ERROR_INVALID_PARAMETER);
    const auto path = resolve(pathName);
    if (!path) return FALSE;
    struct stat st {};
    if (!wsi::statBelow(*path, st)) return failAt(*path);
    if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
    if (!wsi::setCurrentFolder(pathName)) return failAt(*path);
    return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string full = wsi::fullWindowsPath(fileName);
    const std::u16string_view given(fileName);
    if (!given.empty() && (given.back() == u'\\' || given.back() == u'/') && !full.empty() && full.back() != u'\\') full += u'\\';
    const DWORD result = giveText(full, buffer, size);
    if (filePart != nullptr && buffer != nullptr && result < size) {
        const size_t slash = full.find_last_of(u'\\');
        *filePart = (slash == std::u16string::npos || slash + 1 == full.size()) ? nullptr : buffer + slash + 1;
    }
    return result;
}

namespace wsi {

bool readWindowsFile(std::u16string_view path, std::string& bytes) {
    const std::u16string name(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[65536];
    DWORD read = 0;
    BOOL ok = TRUE;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0) bytes.append(buffer, read);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return ok != FALSE;
}

bool writeWindowsFile(std::u16string_view path, std::string_view bytes) {
    const std::u16string name(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return ok != FALSE;
}

}  // namespace wsi

namespace {

// A byte range of LockFileEx as the host's open-file-description locks take it: they belong
// to the open (the handle), not to the process, so two handles of one process exclude each
// other as on Windows, and they go with the handle when it closes or its process dies. The
// ranges stay below the sharing locks (wsi/openfiles.h), which sit at 2^62.
//
// As Windows documents it: an exclusive range overlaps no range locked before, a shared one
// only shared ones, also of the same handle; a range is unlocked only as it was locked (not a
// part, not two at once). The host merges the ranges of one open, so the handle keeps them as
// asked and the host's lock follows their union.
// The handle's file and the range asked; empty, with the error set, for a range Windows
// refuses or a handle that is no file's.
std::shared_ptr<FileObject> rangeOf(HANDLE file, const OVERLAPPED* overlapped, DWORD lowBytes, DWORD highBytes,
                                    uint64_t& start, uint64_t& length) {
    constexpr uint64_t limit = uint64_t(1) << 62;
    if (overlapped != nullptr) {
        start = static_cast<uint64_t>(overlapped->OffsetHigh) << 32 | overlapped->Offset;
        length = static_cast<uint64_t>(highBytes) << 32 | lowBytes;
    }
    if (overlapped == nullptr || length == 0 || start >= limit || length > limit - start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return fileOf(file);
}

bool overlaps(uint64_t aStart, uint64_t aLength, uint64_t bStart, uint64_t bLength) {
    return aStart < bStart + bLength && bStart < aStart + aLength;
}

int hostLock(int fd, short type, int command, uint64_t start, uint64_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = static_cast<off_t>(length);
    int result = 0;
    do {
        result = ::fcntl(fd, command, &range);
    } while (result != 0 && errno == EINTR);
    return result;
}

BOOL lockRange(HANDLE file, bool exclusive, bool wait, DWORD lowBytes, DWORD highBytes, LPOVERLAPPED overlapped) {
    uint64_t start = 0;
    uint64_t length = 0;
    const auto f = rangeOf(file, overlapped, lowBytes, highBytes, start, length);
    if (!f) return FALSE;
    {
        std::lock_guard<std::mutex> guard(f->ranges);
        for (const auto& held : f->locked)
            if ((exclusive || held.exclusive) && overlaps(start, length, held.start, held.length))
                return fail(ERROR_LOCK_VIOLATION);
    }
    // A wait happens outside the handle's list: another thread may unlock meanwhile.
    if (hostLock(f->fd(), exclusive ? F_WRLCK : F_RDLCK, wait ? F_OFD_SETLKW : F_OFD_SETLK, start, length) != 0) {
        if (errno == EAGAIN || errno == EACCES) return fail(ERROR_LOCK_VIOLATION);
        // A lock the handle's access does not allow (an exclusive one needs writing, a shared one
        // reading, on the host).
        return fail(errno == EBADF ? ERROR_ACCESS_DENIED : wsi::errorFromErrno(errno));
    }
    std::lock_guard<std::mutex> guard(f->ranges);
    f->locked.push_back({start, length, exclusive});
    return TRUE;
}

BOOL unlockRange(HANDLE file, DWORD lowBytes, DWORD highBytes, LPOVERLAPPED overlapped) {
    uint64_t start = 0;
    uint64_t length = 0;
    const auto f = rangeOf(file, overlapped, lowBytes, highBytes, start, length);
    if (!f) return FALSE;
    std::lock_guard<std::mutex> guard(f->ranges);
    const auto it = std::find_if(f->locked.begin(), f->locked.end(),
                                 [&](const auto& held) { return held.start == start && held.length == length; });
    if (it == f->locked.end()) return fail(ERROR_NOT_LOCKED);
    f->locked.erase(it);
    // The host keeps what other ranges of the handle still cover: only the rest is let go.
    uint64_t from = start;
    const uint64_t end = start + length;
    while (from < end) {
        uint64_t coveredTo = from;
        for (const auto& held : f->locked)
            if (held.start <= from && held.start + held.length > from) coveredTo = std::max(coveredTo, held.start + held.length);
        if (coveredTo > from) {
            from = std::min(coveredTo, end);
            continue;
        }
        uint64_t next = end;
        for (const auto& held : f->locked)
            if (held.start > from && held.start < next) next = held.start;
        if (hostLock(f->fd(), F_UNLCK, F_OFD_SETLK, from, next - from) != 0) return fail(wsi::errorFromErrno(errno));
        from = next;
    }
    return TRUE;
}

// Whether another handle's range keeps this handle from reading (an exclusive range) or writing
// (any range) the bytes at its position, or its own shared range keeps it from writing them.
DWORD lockedAgainst(FileObject& f, uint64_t count, bool write) {
    if (count == 0) return 0;
    bool ownRanges = false;
    {
        std::lock_guard<std::mutex> guard(f.ranges);
        ownRanges = !f.locked.empty();
    }
    if (!ownRanges) {
        // Most transfers meet no range at all: the host takes the probe from the position itself,
        // which spares asking for it. A range met is looked at again below, exactly.
        struct flock probe {};
        probe.l_type = write ? F_WRLCK : F_RDLCK;
        probe.l_whence = SEEK_CUR;
        probe.l_len = static_cast<off_t>(count);
        if (::fcntl(f.fd(), F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK) return 0;
    }
    const off_t at = ::lseek(f.fd(), 0, SEEK_CUR);
    if (at < 0) return 0;
    const uint64_t start = static_cast<uint64_t>(at);
    {
        std::lock_guard<std::mutex> guard(f.ranges);
        for (const auto& held : f.locked)
            if (write && !held.exclusive && overlaps(start, count, held.start, held.length)) return ERROR_LOCK_VIOLATION;
    }
    struct flock probe {};
    probe.l_type = write ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = at;
    probe.l_len = static_cast<off_t>(std::min<uint64_t>(count, (uint64_t(1) << 62) - std::min(start, uint64_t(1) << 62)));
    if (probe.l_len <= 0) return 0;
    if (::fcntl(f.fd(), F_OFD_GETLK, &probe) != 0) return 0;
    return probe.l_type == F_UNLCK ? 0 : ERROR_LOCK_VIOLATION;
}

}  // namespace

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD lowBytes, DWORD highBytes, LPOVERLAPPED overlapped) {
    if (reserved != 0) return fail(ERROR_INVALID_PARAMETER);
    if (auto f = fileOf(file)) wsi::noteFileCall(wsi::PausedCall::lock, f->fd());
    const bool exclusive = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0;
    const bool immediately = (flags & LOCKFILE_FAIL_IMMEDIATELY) != 0;
    return lockRange(file, exclusive, !immediately, lowBytes, highBytes, overlapped);
}

BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD lowBytes, DWORD highBytes, LPOVERLAPPED overlapped) {
    if (reserved != 0) return fail(ERROR_INVALID_PARAMETER);
    return unlockRange(file, lowBytes, highBytes, overlapped);
}
