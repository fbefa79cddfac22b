// The C run time's descriptors and streams over the machine's drives.
#include "wsi/crt_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "wsi/base_api.h"
#include "wsi/file_api.h"
#include "wsi/file_pauses.h"
#include "wsi/openfiles.h"
#include "wsi/path.h"

namespace {

DWORD shareOf(int shareFlag) {
    switch (shareFlag) {
        case _SH_DENYRW: return 0;
        case _SH_DENYWR: return FILE_SHARE_READ;
        case _SH_DENYRD: return FILE_SHARE_WRITE;
        default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

int errnoFromError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_INVALID_PARAMETER: return EINVAL;
        default: return EACCES;
    }
}

// As CreateFileW, a name found missing is made exclusively, and one made by another caller
// meanwhile starts the open over; the last attempt makes it as a plain create does.
constexpr int kCreateAttempts = 4;

int openOnce(const WCHAR* fileName, int openFlag, int shareFlag, int permission, int attempt) {
    const int accessMode = openFlag & (_O_WRONLY | _O_RDWR);
    const bool createsOnly = (openFlag & _O_CREAT) != 0 && (openFlag & _O_EXCL) != 0;
    // As CreateFileW: an existing file is opened in the lookup itself, inside the sharing guard
    // (taken a little earlier), and a file about to be made is looked for in its folder's index.
    wsi::PathLookup found;
    std::optional<wsi::ShareGuard> guard;
    if (createsOnly) {
        found.fresh = true;
    } else {
        found.openAs = (accessMode == _O_RDONLY ? O_RDONLY : O_RDWR) | ((openFlag & _O_APPEND) != 0 ? O_APPEND : 0);
        guard.emplace();
    }
    const auto path = wsi::drivePath(fileName, found);
    if (!found.opened) guard.reset();
    if (!path) return -1;
    struct stat st {};
    const bool exists = wsi::statBelow(*path, found, st);
    if (found.opened && !found.entry) {
        found.opened = false;
        guard.reset();
    }
    if (exists && (openFlag & _O_CREAT) != 0 && (openFlag & _O_EXCL) != 0) {
        errno = EEXIST;
        return -1;
    }
    if (!exists && (openFlag & _O_CREAT) == 0) {
        errno = ENOENT;
        return -1;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return -1;
    }
    const bool truncates = (openFlag & _O_TRUNC) != 0;
    if (exists && (accessMode != _O_RDONLY || truncates) && (st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return -1;
    }
    const DWORD access = accessMode == _O_RDWR ? (GENERIC_READ | GENERIC_WRITE)
                         : accessMode == _O_WRONLY ? GENERIC_WRITE
                                                   : GENERIC_READ;
    // Readable whenever possible, so that the descriptor can hold the sharing locks; the
    // truncation waits until the sharing check has passed.
    int flags = O_CLOEXEC | (accessMode == _O_RDONLY ? O_RDONLY : O_RDWR);
    if ((openFlag & _O_APPEND) != 0) flags |= O_APPEND;
    if ((openFlag & _O_CREAT) != 0) flags |= O_CREAT;
    if ((openFlag & _O_EXCL) != 0 || ((openFlag & _O_CREAT) != 0 && found.missing && attempt + 1 < kCreateAttempts))
        flags |= O_EXCL;
    int fd = -1;
    {
        if (found.opened) {
            fd = found.entry.release();  // the lookup's open, made as this one would be
        } else {
            guard.emplace();
            fd = wsi::openBelow(*path, flags, 0666);
            if (fd < 0 && errno == EACCES && accessMode == _O_WRONLY) fd = wsi::openBelow(*path, (flags & ~O_RDWR) | O_WRONLY, 0666);
            if (fd < 0 && errno == EEXIST && (openFlag & _O_EXCL) == 0) {
                guard.reset();
                return openOnce(fileName, openFlag, shareFlag, permission, attempt + 1);
            }
            if (fd < 0) return -1;
        }
        // A file this open made (O_EXCL) inside the guard has no other open to check.
        if (wsi::shareOpen(fd, access | (truncates ? GENERIC_WRITE : 0), shareOf(shareFlag), (flags & O_EXCL) != 0) != 0) {
            ::close(fd);
            errno = EACCES;
            return -1;
        }
        guard.reset();
    }
    if (truncates && ::ftruncate(fd, 0) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    if (!exists && (permission & _S_IWRITE) == 0) ::fchmod(fd, 0444);
    return fd;
}

// Opens a host file with Windows rules: read-only files refuse writing, and the open holds
// its sharing locks. Returns the descriptor, or -1 with errno set.
int openShared(const WCHAR* fileName, int openFlag, int shareFlag, int permission) {
    // The run time hands the name to the file functions, which take no plain path of MAX_PATH
    // characters or more; Windows reports that as a missing file.
    if (fileName == nullptr || *fileName == 0 || wsi::exceedsPathLimit(fileName, MAX_PATH)) {
        errno = ENOENT;
        return -1;
    }
    // An open of CreateFileW's, which the run time makes it on Windows.
    wsi::noteFileCall(wsi::PausedCall::create, fileName);
    return openOnce(fileName, openFlag, shareFlag, permission, 0);
}

}  // namespace

// A file created for writing only (_O_WRONLY) or for reading and writing (_O_RDWR) is
// opened as asked; both forms of the library's file creation (with or without a write-only
// choice) map onto these flags, read-write being the default.
errno_t _wsopen_s(int* fd, const WCHAR* fileName, int openFlag, int shareFlag, int permission) {
    if (fd == nullptr) return EINVAL;
    *fd = openShared(fileName, openFlag, shareFlag, permission);
    return *fd < 0 ? errno : 0;
}

int _wopen(const WCHAR* fileName, int openFlag, int permission) {
    int fd = -1;
    const errno_t error = _wsopen_s(&fd, fileName, openFlag, _SH_DENYNO, permission);
    if (error != 0) errno = error;
    return fd;
}

int _read(int fd, void* buffer, unsigned int count) {
    // A read of ReadFile's, which the run time makes it on Windows.
    wsi::noteFileCall(wsi::PausedCall::read, fd);
    const ssize_t n = ::read(fd, buffer, count);
    return n < 0 ? -1 : static_cast<int>(n);
}

// Windows writes a file's buffer whole or fails (ENOSPC when the disk is full). The host may
// stop short, at a file-size limit or a full disk: the rest is tried again, and what cannot be
// written makes the call fail instead of answering a short count.
int _write(int fd, const void* buffer, unsigned int count) {
    const char* data = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0 || errno == EFBIG) errno = ENOSPC;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int64_t _lseeki64(int fd, int64_t offset, int origin) {
    const int whence = origin == SEEK_SET ? SEEK_SET : origin == SEEK_CUR ? SEEK_CUR : origin == SEEK_END ? SEEK_END : -1;
    if (whence < 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int64_t>(::lseek(fd, static_cast<off_t>(offset), whence));
}

int64_t _telli64(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }

int64_t _filelengthi64(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

errno_t _chsize_s(int fd, int64_t size) {
    if (size < 0) return EINVAL;
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

// Closing the descriptor also gives up its sharing locks.
int _close(int fd) { return ::close(fd) == 0 ? 0 : -1; }

int _commit(int fd) { return ::fsync(fd) == 0 ? 0 : -1; }

// ---- Streams ----

namespace {

struct StreamCookie {
    int fd = -1;
    bool text = false;
    std::string pending;  // bytes read from the file, not yet given to the stream
    size_t next = 0;
};

ssize_t streamWrite(void* cookie, const char* data, size_t size) {
    auto* s = static_cast<StreamCookie*>(cookie);
    std::string translated;
    const char* out = data;
    size_t outSize = size;
    if (s->text) {
        translated.reserve(size + size / 8);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') translated.push_back('\r');
            translated.push_back(data[i]);
        }
        out = translated.data();
        outSize = translated.size();
    }
    size_t done = 0;
    while (done < outSize) {
        const ssize_t n = ::write(s->fd, out + done, outSize - done);
        if (n <= 0) return done == 0 ? -1 : 0;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

// Makes at least want bytes available in pending when the file has them; false on an error.
bool fill(StreamCookie* s, size_t want) {
    if (s->next > 0) {
        s->pending.erase(0, s->next);
        s->next = 0;
    }
    while (s->pending.size() < want) {
        char chunk[65536];
        const ssize_t n = ::read(s->fd, chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) break;
        s->pending.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

// Text mode reads CR LF as LF; a CR that is not followed by LF stays.
ssize_t streamRead(void* cookie, char* buffer, size_t size) {
    auto* s = static_cast<StreamCookie*>(cookie);
    if (!s->text) return ::read(s->fd, buffer, size);
    size_t got = 0;
    while (got < size) {
        if (s->next + 2 > s->pending.size() && !fill(s, 2)) return got == 0 ? -1 : static_cast<ssize_t>(got);
        if (s->next >= s->pending.size()) break;
        char c = s->pending[s->next++];
        if (c == '\r' && s->next < s->pending.size() && s->pending[s->next] == '\n') {
            c = '\n';
            ++s->next;
        }
        buffer[got++] = c;
    }
    return static_cast<ssize_t>(got);
}

int streamSeek(void* cookie, off64_t* position, int whence) {
    auto* s = static_cast<StreamCookie*>(cookie);
    // The file is ahead of the stream by what was read but not given yet.
    const size_t ahead = s->pending.size() - s->next;
    if (ahead > 0) ::lseek(s->fd, -static_cast<off_t>(ahead), SEEK_CUR);
    s->pending.clear();
    s->next = 0;
    const off_t result = ::lseek(s->fd, static_cast<off_t>(*position), whence);
    if (result < 0) return -1;
    *position = result;
    return 0;
}

int streamClose(void* cookie) {
    auto* s = static_cast<StreamCookie*>(cookie);
    const int rc = ::close(s->fd);
    delete s;
    return rc;
}

}  // namespace

FILE* _wfsopen(const WCHAR* fileName, const WCHAR* mode, int shareFlag) {
    if (mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    int openFlag = 0;
    bool text = true;
    bool plus = false;
    const char16_t kind = mode[0];
    for (const WCHAR* m = mode + 1; *m != 0 && *m != u','; ++m) {
        if (*m == u'+') plus = true;
        if (*m == u'b') text = false;
        if (*m == u't') text = true;
    }
    switch (kind) {
        case u'r': openFlag = plus ? _O_RDWR : _O_RDONLY; break;
        case u'w': openFlag = (plus ? _O_RDWR : _O_WRONLY) | _O_CREAT | _O_TRUNC; break;
        case u'a': openFlag = (plus ? _O_RDWR : _O_WRONLY) | _O_CREAT | _O_APPEND; break;
        default: errno = EINVAL; return nullptr;
    }
    const int fd = openShared(fileName, openFlag, shareFlag, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    auto* cookie = new StreamCookie{fd, text, {}, 0};
    cookie_io_functions_t functions{streamRead, streamWrite, streamSeek, streamClose};
    std::string narrowMode(1, static_cast<char>(kind));
    if (plus) narrowMode += '+';
    FILE* stream = fopencookie(cookie, narrowMode.c_str(), functions);
    if (stream == nullptr) {
        streamClose(cookie);
        errno = ENOMEM;
        return nullptr;
    }
    return stream;
}

FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode) { return _wfsopen(fileName, mode, _SH_DENYNO); }

errno_t _wfopen_s(FILE** stream, const WCHAR* fileName, const WCHAR* mode) {
    if (stream == nullptr) return EINVAL;
    *stream = _wfopen(fileName, mode);
    return *stream != nullptr ? 0 : errno;
}

int _wremove(const WCHAR* fileName) {
    if (DeleteFileW(fileName)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

int _wunlink(const WCHAR* fileName) { return _wremove(fileName); }

int _wrename(const WCHAR* oldName, const WCHAR* newName) {
    if (MoveFileExW(oldName, newName, MOVEFILE_COPY_ALLOWED)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

int _wmkdir(const WCHAR* folder) {
    if (CreateDirectoryW(folder, nullptr)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

int _wrmdir(const WCHAR* folder) {
    if (RemoveDirectoryW(folder)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

int _wchdir(const WCHAR* folder) {
    if (SetCurrentDirectoryW(folder)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

int _wstat64(const WCHAR* path, struct _stat64* buffer) {
    if (path == nullptr || buffer == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::u16string text(path);
    // A trailing separator is accepted only for folders, as on Windows.
    bool wantsFolder = false;
    while (text.size() > 3 && (text.back() == u'\\' || text.back() == u'/')) {
        text.pop_back();
        wantsFolder = true;
    }
    struct stat st {};
    wsi::PathLookup found;
    const auto resolved = wsi::exceedsPathLimit(path, MAX_PATH) ? std::nullopt : wsi::drivePath(text, found);
    if (!resolved || !wsi::statBelow(*resolved, found, st) || (wantsFolder && !S_ISDIR(st.st_mode))) {
        errno = ENOENT;
        return -1;
    }
    std::memset(buffer, 0, sizeof(*buffer));
    buffer->st_dev = static_cast<uint32_t>(st.st_dev);
    buffer->st_ino = st.st_ino;
    buffer->st_mode = static_cast<uint16_t>((S_ISDIR(st.st_mode) ? _S_IFDIR : _S_IFREG) | _S_IREAD |
                                            ((st.st_mode & S_IWUSR) != 0 ? _S_IWRITE : 0));
    buffer->st_nlink = static_cast<int16_t>(st.st_nlink);
    buffer->st_size = st.st_size;
    buffer->st_atim = st.st_atim;
    buffer->st_mtim = st.st_mtim;
    buffer->st_ctim = st.st_ctim;
    return 0;
}

int _wstat(const WCHAR* path, struct _stat* buffer) { return _wstat64(path, buffer); }
