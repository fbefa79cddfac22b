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

// The bytes of kBase + 0 to kBase + 5 an open probes or holds, one bit each.
using Bytes = unsigned;

// Each run of adjacent bytes of the set as one range: one host call stands for each byte's
// own (a lock of a range is the lock of each of its bytes, and the host merges adjacent locks
// of one open anyway).
template <typename Each>
bool forEachRun(Bytes bytes, Each each) {
    for (off_t first = 0; bytes >> first != 0;) {
        if ((bytes >> first & 1u) == 0) {
            ++first;
            continue;
        }
        off_t end = first;
        while ((bytes >> end & 1u) != 0) ++end;
        if (!each(kBase + first, end - first)) return false;
        first = end;
    }
    return true;
}

// True when another open description holds a lock on a byte of the set.
bool held(int fd, Bytes bytes) {
    return !forEachRun(bytes, [fd](off_t start, off_t length) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = length;
        return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK;
    });
}

void hold(int fd, Bytes bytes) {
    forEachRun(bytes, [fd](off_t start, off_t length) {
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        ::fcntl(fd, F_OFD_SETLK, &lock);
        return true;
    });
}

Bytes byteOf(off_t byte) { return 1u << (byte - kBase); }

// ERROR_SHARING_VIOLATION when the access conflicts with what other opens refuse to share,
// or what they do conflicts with what this open refuses to share.
DWORD conflict(int fd, DWORD access, DWORD share, bool checkShare) {
    Bytes probed = 0;
    for (const Right& r : kRights) {
        if ((access & r.access) != 0) probed |= byteOf(r.refuses);
        if (checkShare && (share & r.share) == 0) probed |= byteOf(r.does);
    }
    return probed != 0 && held(fd, probed) ? ERROR_SHARING_VIOLATION : 0;
}

}  // namespace

bool sharingMatters(DWORD access, DWORD share) {
    for (const Right& r : kRights)
        if ((access & r.access) != 0 || (share & r.share) == 0) return true;
    return false;
}

DWORD shareOpen(int fd, DWORD access, DWORD share, bool created) {
    if (const DWORD refused = created ? 0 : conflict(fd, access, share, true)) return refused;
    Bytes kept = 0;
    for (const Right& r : kRights) {
        if ((access & r.access) != 0) kept |= byteOf(r.does);
        if ((share & r.share) == 0) kept |= byteOf(r.refuses);
    }
    hold(fd, kept);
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
