// The Windows-path mapper: drive C: is the folder fs/C/ of the machine.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wsi/types.h"

namespace wsi {

// A descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// The descriptor of a drive folder, shared by the paths on the drive: it stays open while a
// path holds it, even when the machine is reloaded meanwhile.
class DriveRoot {
public:
    DriveRoot() = default;
    explicit DriveRoot(std::shared_ptr<const Fd> fd) : fd_(std::move(fd)) {}
    int get() const { return fd_ ? fd_->get() : -1; }
    explicit operator bool() const { return fd_ && *fd_; }

private:
    std::shared_ptr<const Fd> fd_;
};

// A Windows path as the kernel resolves it: the descriptor of its drive folder (fs/C, or
// fs/UNC for "\\server\share") and the path below it. Every open goes through openat2 with
// RESOLVE_IN_ROOT from that descriptor, so a link inside the drive (absolute or relative,
// planted before or during a call) resolves inside the drive and never reaches the host or
// the machine's own files. "\" and "/" both separate; "." and ".." are resolved lexically
// (".." never climbs above the drive's root); each component that exists is found without
// regard to case, the others keep their spelling. A path starting with one "/" is rooted on
// the current drive, as on Windows. A relative path or a rooted path without a drive resolves
// against the current folder (C:\ when the process started outside the machine).
struct DrivePath {
    DriveRoot root;
    std::string relative;  // "." for the drive's root
    std::string leaf() const;    // the last name ("." for the root)
    std::string parent() const;  // the folder that holds it ("." at the top)
    bool isRoot() const { return relative == "."; }
};
// Whether Windows can have the name as one entry of a folder: not empty, not "." or "..", at
// most 255 units, no separator, wildcard, "<>|\":" or control character and no device name.
// A host name that fails it is never listed: joined to its folder it would name another
// entry, or none.
bool isWindowsName(std::u16string_view name);
// Empty (errno set) for an empty path, a name Windows refuses, or a drive the machine lacks.
std::optional<DrivePath> drivePath(std::u16string_view windowsPath);
// What drivePath's own lookup learnt of the path, kept by the call that asked so that it does
// not look again: entry is the last name (O_PATH, a last link not followed) when the whole path
// was found as given; missing says the path, as resolved, was looked for and is not there
// (ENOENT), and inFolder that the folder that would hold it was found, a folder.
//
// Two choices of the caller's, set before the call, spare later lookups:
// - openAs: the path as given is first opened with these flags (a last link not followed)
//   rather than looked at; opened then says entry is that open, for the caller to keep. A path
//   that cannot be opened so (a link, a folder asked for writing) is looked at as without it.
// - fresh: the last name is about to be made, so its folder's index of names is asked first,
//   and its answer stands for a look at the name as given.
struct PathLookup {
    Fd entry;
    bool missing = false;
    bool inFolder = false;
    int openAs = -1;
    bool opened = false;
    bool fresh = false;
};
std::optional<DrivePath> drivePath(std::u16string_view windowsPath, PathLookup& found);

// A path with the folder that holds its last name open (O_PATH), for the *at calls on the name
// (deleting or removing it): found, with the name's own stat (a link not followed), when it
// exists; else error is the errno of the failed lookup. Empty as drivePath.
struct NamedEntry {
    DrivePath path;
    Fd folder;          // the folder's own open; none when it is the one of the entry beside
    int folderFd = -1;  // the folder that holds the name, its own open or the one beside
    bool readable = false;  // folderFd is open for reading (a folder's flush needs that)
    bool found = false;
    struct stat st {};
    int error = 0;
};
std::optional<NamedEntry> namedEntry(std::u16string_view windowsPath);
// The same for a name whose folder may be the one of an entry already looked up (a file
// renamed within its folder): that folder's open serves, and stays the beside entry's. The
// folder is opened for reading when readable asks it and the host allows it.
std::optional<NamedEntry> namedEntry(std::u16string_view windowsPath, const NamedEntry* beside, bool readable);

// openat2 below a drive folder with RESOLVE_IN_ROOT. -1 with errno set.
int openBelow(int root, const std::string& relative, int flags, mode_t mode = 0);
int openBelow(const DrivePath& path, int flags, mode_t mode = 0);
// The same, refusing (ELOOP) a path with a link anywhere on the way: opened so, the entry lies
// exactly where the path says, below the drive's root.
int openBelowWithoutLinks(const DrivePath& path, int flags);
// The folder that holds the path's last name (O_PATH), for the *at calls on the name itself.
Fd openParent(const DrivePath& path);
// stat of the path (following a last link inside the drive) or of its last name itself.
bool statBelow(const DrivePath& path, struct stat& st, bool followLast = true);
// The same from what drivePath found: a last name that is no link is what following it
// reaches, so only a link is looked up again; a missing path fails (ENOENT) without a second
// look. found.entry stays open only when st is its own.
bool statBelow(const DrivePath& path, PathLookup& found, struct stat& st, bool followLast = true);
// Reads the entries of a folder open for reading at fd, from where its position stands (the
// start, for a fresh open), and hands each name but "." and ".." to each. Straight from the
// host, without the checks and the descriptor of a DIR stream. False when the host failed the
// listing (the names read until then were handed out).
bool listFolder(int fd, const std::function<void(const char* name)>& each);
// The same with each entry's kind as the listing gives it (DT_LNK for a link, DT_UNKNOWN when the
// file system does not tell).
bool listFolderKinds(int fd, const std::function<void(const char* name, unsigned char type)>& each);
// The host path a descriptor was opened on (inside the machine by construction).
std::string pathOfFd(int fd);
// Changes the extended attributes of the entry a descriptor (O_PATH, no link) names: change
// gets its /proc/self/fd path and answers whether it succeeded. The host asks for write
// permission, which a read-only file lacks: it is given for the change.
bool changeExtendedAttributes(int fd, const std::function<bool(const std::string& at)>& change);
// The Windows error for a failed call on the path: a missing file in an existing folder is
// ERROR_FILE_NOT_FOUND, a missing folder on the way ERROR_PATH_NOT_FOUND.
DWORD errorAt(int error, const DrivePath& path);
// The same, sparing the look at the folder when drivePath found it.
DWORD errorAt(int error, const DrivePath& path, const PathLookup& found);
// Creates the folder and its missing parents, inside the drive.
bool makeFolders(std::u16string_view windowsPath);

// Names longer than the host allows. Windows counts a name's length in UTF-16 units (255), the
// host in bytes (255), so a name of 100 CJK characters (300 UTF-8 bytes) cannot be stored as it
// is: such a name is kept on disk as 0xFE followed by the hexadecimal digest of its upper-case
// form (0xFE never occurs in UTF-8, so no other name can take it, and every spelling of the name
// finds it), and its spelling is kept in a record file of the folder, named 0xFE "names", which
// no Windows name can reach and which listings hide.
// Empty when the digest cannot be made: such a name names nothing.
std::string diskName(std::u16string_view name);
bool isLongDiskName(std::string_view diskName);
bool isNameRecord(std::string_view diskName);
// Notes the spelling of a long name in the record of the folder open at folderFd.
void rememberLongName(int folderFd, std::string_view diskName, std::u16string_view name);
// The Windows names of a folder's entries, read once from its record. A spelling is decoded
// only when its entry is asked for, so that notes of names gone since cost a listing next to
// nothing.
class FolderNames {
public:
    explicit FolderNames(int folderFd);
    // The Windows name of an entry; empty for the record itself, which no listing shows.
    std::u16string windowsName(std::string_view diskName) const;

private:
    // A line of the record: the disk name from disk to tab, the spelling from tab + 1 to end.
    struct Spelling {
        size_t disk = 0;
        size_t tab = 0;
        size_t end = 0;
    };
    std::string record_;
    std::vector<Spelling> spellings_;
};
// Removes the folder's name record when it is the only entry left, so that the folder can go.
void dropLoneNameRecord(int folderFd);

// A step run once, right after the next listing (FindFirstFileW) has read its folder: a test
// stages there what another process would do between a listing and the caller's next call.
void runAfterNextListing(std::function<void()> step);

// Whole-file read and write through the stand-in's own file functions, so that its objects and
// tools reach a program's files as the program would: by descriptor, inside the drive. False
// with the Windows error set.
bool readWindowsFile(std::u16string_view path, std::string& bytes);
bool writeWindowsFile(std::u16string_view path, std::string_view bytes);

// The host path of a Windows path, for the stand-in's own code that hands paths to host
// libraries: the existing part resolved inside the drive (links included), the missing
// rest appended. Empty when the path cannot be resolved or its first missing name is a
// dangling link (which would lead outside when created through).
std::string hostPath(std::u16string_view windowsPath);
std::string hostPath(const char16_t* windowsPath);

// The Windows form of a host path inside the machine's drives; other host paths unchanged.
std::u16string windowsPath(const std::string& hostPath);

// The lexically normalised absolute Windows path (current folder applied), with the dots and
// blanks Windows drops from names dropped; a "\\?\" path keeps its prefix and its names.
std::u16string fullWindowsPath(std::u16string_view path);
// Whether the path, made full, is too long for Windows without the "\\?\" form: limit or more
// characters (MAX_PATH for any path, its terminating null counted; 248 for a folder created).
bool exceedsPathLimit(std::u16string_view path, size_t limit);

// The current folder, in Windows form (a process started outside the machine begins in C:\).
std::u16string currentFolder();
bool setCurrentFolder(std::u16string_view path);  // also changes the host's folder

// Upper-case folding used for every name comparison of the file system and the registry.
char16_t foldCase(char16_t c);
std::u16string foldCase(std::u16string_view text);
bool equalNoCase(std::u16string_view a, std::u16string_view b);

// True when the file is the image of a running process (the executable of this process,
// or of any process on the host that runs it).
bool isRunningImage(const std::string& hostPath);
bool isRunningImage(const struct stat& file, const std::string& name);

}  // namespace wsi
