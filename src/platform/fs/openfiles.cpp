// The table of open files and the Windows sharing rules.
#include "wsi/openfiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "wsi/file_api.h"
#include "winerror.h"

namespace wsi {

namespace {

struct OpenRecord {
    FileIdentity id;
    DWORD access;
    DWORD share;
};

struct OpenTable {
    std::mutex lock;
    std::map<uint64_t, OpenRecord> records;
    uint64_t next = 1;
};

OpenTable& table() {
    static OpenTable* t = new OpenTable;
    return *t;
}

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteAccess = DELETE | GENERIC_ALL;

bool conflicts(DWORD access, DWORD otherShare) {
    if ((access & kReadAccess) != 0 && (otherShare & FILE_SHARE_READ) == 0) return true;
    if ((access & kWriteAccess) != 0 && (otherShare & FILE_SHARE_WRITE) == 0) return true;
    if ((access & kDeleteAccess) != 0 && (otherShare & FILE_SHARE_DELETE) == 0) return true;
    return false;
}

bool same(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

}  // namespace

bool identityOf(const std::string& hostPath, FileIdentity& id) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return false;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return true;
}

bool identityOf(int fd, FileIdentity& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return true;
}

DWORD registerOpen(const FileIdentity& id, DWORD access, DWORD share, uint64_t& token) {
    OpenTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& [key, record] : t.records) {
        if (!same(record.id, id)) continue;
        if (conflicts(access, record.share) || conflicts(record.access, share))
            return ERROR_SHARING_VIOLATION;
    }
    token = t.next++;
    t.records.emplace(token, OpenRecord{id, access, share});
    return 0;
}

void unregisterOpen(uint64_t token) {
    OpenTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.records.erase(token);
}

DWORD deleteBlockedBy(const FileIdentity& id) {
    OpenTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& [key, record] : t.records)
        if (same(record.id, id) && (record.share & FILE_SHARE_DELETE) == 0) return ERROR_SHARING_VIOLATION;
    return 0;
}

DWORD errorFromErrno(int error, const std::string& hostPath) {
    switch (error) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: {
            if (!hostPath.empty()) {
                const auto slash = hostPath.find_last_of('/');
                struct stat st {};
                if (slash != std::string::npos && slash > 0 &&
                    (::stat(hostPath.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
                    return ERROR_PATH_NOT_FOUND;
            }
            return ERROR_FILE_NOT_FOUND;
        }
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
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
        case EBUSY: return ERROR_SHARING_VIOLATION;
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
