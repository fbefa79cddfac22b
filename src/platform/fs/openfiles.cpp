// The sharing rules of Windows opens.
#include "wsi/openfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "wsi/file_api.h"
#include "wsi/path.h"
#include "winerror.h"

namespace wsi {

namespace {

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteAccess = DELETE | GENERIC_ALL;

// One byte per right says "an open does this", one more "an open refuses to share this".
constexpr off_t kBase = off_t(1) << 62;
struct Right {
    DWORD access;
    DWORD share;
    off_t does;
    off_t refuses;
};
constexpr Right kRights[] = {
    {kReadAccess, FILE_SHARE_READ, kBase + 0, kBase + 3},
    {kWriteAccess, FILE_SHARE_WRITE, kBase + 1, kBase + 4},
    {kDeleteAccess, FILE_SHARE_DELETE, kBase + 2, kBase + 5},
};

// True when another open description holds a lock on the byte.
bool held(int fd, off_t byte) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

bool hold(int fd, off_t byte) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// ERROR_SHARING_VIOLATION when the access conflicts with what other opens refuse to share,
// or what they do conflicts with what this open refuses to share.
DWORD conflict(int fd, DWORD access, DWORD share, bool checkShare) {
    for (const Right& r : kRights) {
        if ((access & r.access) != 0 && held(fd, r.refuses)) return ERROR_SHARING_VIOLATION;
        if (checkShare && (share & r.share) == 0 && held(fd, r.does)) return ERROR_SHARING_VIOLATION;
    }
    return 0;
}

}  // namespace

DWORD shareOpen(int fd, DWORD access, DWORD share) {
    if (const DWORD refused = conflict(fd, access, share, true)) return refused;
    for (const Right& r : kRights) {
        if ((access & r.access) != 0) hold(fd, r.does);
        if ((share & r.share) == 0) hold(fd, r.refuses);
    }
    return 0;
}

DWORD sharingRefuses(const std::string& hostPath, DWORD access) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    const DWORD refused = sharingRefuses(fd, access);
    ::close(fd);
    return refused;
}

DWORD sharingRefuses(int fd, DWORD access) {
    return conflict(fd, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false);
}

namespace {

// Each thread keeps its own open of the machine's sharing lock file: a guard then costs the
// lock and its release, not a lookup of the file each time. A lock belongs to its open, so
// the threads of one process keep each other out as processes do, and a forked child, whose
// locks through its parent's open would be the parent's, opens the file again.
Fd& lockOpen() {
    return threadMachineState<Fd>();
}

int lockFile() {
    Fd& kept = lockOpen();
    if (!kept) kept = Fd(::open((machine().store("objects") / "share.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    return kept.get();
}

}  // namespace

ShareGuard::ShareGuard() : fd_(lockFile()) {
    if (fd_ >= 0) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

ShareGuard::~ShareGuard() {
    // Only while the thread's open is still the one locked: in a child forked inside the guard
    // the number may name another file by now.
    if (fd_ >= 0 && fd_ == lockOpen().get()) ::flock(fd_, LOCK_UN);
}

DWORD errorFromErrno(int error, const std::string& hostPath) {
    switch (error) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: {
            // No host path at all: the path names a place outside the machine.
            if (hostPath.empty()) return ERROR_PATH_NOT_FOUND;
            const auto slash = hostPath.find_last_of('/');
            struct stat st {};
            if (slash != std::string::npos && slash > 0 &&
                (::stat(hostPath.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
                return ERROR_PATH_NOT_FOUND;
            return ERROR_FILE_NOT_FOUND;
        }
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        // A name Windows refuses (reserved device, "<>|\"*?").
        case EILSEQ: return ERROR_INVALID_NAME;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENOSPC: return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        // A running image cannot be opened for writing: Windows says it is in use.
        case EBUSY:
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        default: return ERROR_INVALID_PARAMETER;
    }
}

// The read-only attribute is the file's owner write permission.
bool isReadOnly(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace wsi
