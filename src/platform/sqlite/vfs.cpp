// SQLite on the simulated machine: database names are Windows paths, as SQLite takes them on
// Windows. The engine makes the names of a database's side files (its journal, write-ahead log
// and shared-memory index) from the database's full name, and opens, tests and deletes them
// through the host calls of its file layer, not through ours. So the full name stays a Windows
// path, and each of those host calls is replaced by one that reads the name it is given as a
// Windows path and resolves it inside the machine's drive, as the kernel32 calls do: no name
// the engine makes, and no link planted at one, reaches the host. Registered as the default at
// start-up, so that every open and every ATTACH of the process goes through it.
#include <sqlcipher/sqlite3.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

sqlite3_vfs machineVfs;
// Whether every host call of the engine that takes a name reads it inside the machine; when not,
// no database opens at all.
bool confined = false;

std::optional<DrivePath> placeOf(const char* name) {
    if (name == nullptr) {
        errno = ENOENT;
        return std::nullopt;
    }
    return drivePath(toUtf16(name));
}

int openInMachine(const char* name, int flags, int mode) {
    const auto path = placeOf(name);
    return path ? openBelow(*path, flags, static_cast<mode_t>(mode)) : -1;
}

int accessInMachine(const char* name, int mode) {
    const auto path = placeOf(name);
    if (!path) return -1;
    const Fd fd(openBelow(*path, O_PATH));
    if (!fd) return -1;
    return mode == F_OK ? 0 : ::access(("/proc/self/fd/" + std::to_string(fd.get())).c_str(), mode);
}

int statInMachine(const char* name, struct stat* st) {
    const auto path = placeOf(name);
    return path && statBelow(*path, *st, true) ? 0 : -1;
}

int lstatInMachine(const char* name, struct stat* st) {
    const auto path = placeOf(name);
    return path && statBelow(*path, *st, false) ? 0 : -1;
}

// Removes the name itself (a link, never what it leads to).
int removeInMachine(const char* name, int flags) {
    const auto entry = namedEntry(toUtf16(name != nullptr ? name : ""));
    if (!entry) return -1;
    if (!entry->found) {
        errno = entry->error != 0 ? entry->error : ENOENT;
        return -1;
    }
    return ::unlinkat(entry->folder.get(), entry->path.leaf().c_str(), flags);
}

int unlinkInMachine(const char* name) { return removeInMachine(name, 0); }
int rmdirInMachine(const char* name) { return removeInMachine(name, AT_REMOVEDIR); }

int mkdirInMachine(const char* name, mode_t mode) {
    const auto entry = namedEntry(toUtf16(name != nullptr ? name : ""));
    if (!entry) return -1;
    if (!entry->folder) return -1;
    return ::mkdirat(entry->folder.get(), entry->path.leaf().c_str(), mode);
}

// The folder holding a file, opened to be flushed after the file's name changed.
int openFolderInMachine(const char* name, int* fd) {
    const auto path = placeOf(name);
    if (path) *fd = openBelow(path->root.get(), path->parent(), O_RDONLY | O_DIRECTORY);
    return path && *fd >= 0 ? SQLITE_OK : SQLITE_CANTOPEN;
}

// No link is read as a host path.
ssize_t readlinkInMachine(const char*, char*, size_t) {
    errno = EINVAL;
    return -1;
}

// The engine's own randomness reads a host device by name: taken from the kernel instead.
int randomness(sqlite3_vfs*, int size, char* output) {
    int filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(output + filled, static_cast<size_t>(size - filled), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<int>(n);
    }
    return filled;
}

// The full name the engine keeps and makes its side files' names from: the full Windows path.
int fullPathname(sqlite3_vfs*, const char* name, int size, char* output) {
    if (!confined) return SQLITE_CANTOPEN;
    const std::u16string given = toUtf16(name ? std::string_view(name) : std::string_view());
    // A name outside every place a program may reach opens nothing.
    if (!drivePath(given)) return SQLITE_CANTOPEN;
    const std::string full = toUtf8(fullWindowsPath(given));
    if (full.empty() || full.size() + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(output, full.c_str(), full.size() + 1);
    return SQLITE_OK;
}

// The engine's file layer calls the host through a table that it lets a program replace. Each
// call that takes a name is replaced, so that nothing the engine names is a host path. The
// table is the engine's for the whole process: its other file layers read names as Windows
// paths of the machine too.
bool replaceNamedCalls(sqlite3_vfs* engine) {
    if (engine->iVersion < 3 || engine->xSetSystemCall == nullptr) return false;
    struct Replacement {
        const char* name;
        sqlite3_syscall_ptr call;
        bool required;
    } const replacements[] = {
        {"open", reinterpret_cast<sqlite3_syscall_ptr>(&openInMachine), true},
        {"access", reinterpret_cast<sqlite3_syscall_ptr>(&accessInMachine), true},
        {"stat", reinterpret_cast<sqlite3_syscall_ptr>(&statInMachine), true},
        {"unlink", reinterpret_cast<sqlite3_syscall_ptr>(&unlinkInMachine), true},
        {"openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&openFolderInMachine), true},
        {"mkdir", reinterpret_cast<sqlite3_syscall_ptr>(&mkdirInMachine), true},
        {"rmdir", reinterpret_cast<sqlite3_syscall_ptr>(&rmdirInMachine), true},
        // Calls that later releases of the engine name: replaced where this one has them.
        {"lstat", reinterpret_cast<sqlite3_syscall_ptr>(&lstatInMachine), false},
        {"readlink", reinterpret_cast<sqlite3_syscall_ptr>(&readlinkInMachine), false},
    };
    for (const auto& r : replacements) {
        const int rc = engine->xSetSystemCall(engine, r.name, r.call);
        if (rc != SQLITE_OK && (r.required || rc != SQLITE_NOTFOUND)) return false;
    }
    // A name-taking call this table does not know would reach the host: refuse to start.
    for (const char* name = engine->xNextSystemCall(engine, nullptr); name != nullptr;
         name = engine->xNextSystemCall(engine, name)) {
        static const char* const nameless[] = {"close",  "getcwd",    "fstat",   "ftruncate", "fcntl",  "read",
                                               "pread",  "pread64",   "write",   "pwrite",    "pwrite64", "fchmod",
                                               "fallocate", "fchown", "geteuid", "mmap",      "munmap", "mremap",
                                               "getpagesize", "ioctl"};
        bool known = false;
        for (const auto& r : replacements) known = known || std::strcmp(r.name, name) == 0;
        for (const char* other : nameless) known = known || std::strcmp(other, name) == 0;
        if (!known) return false;
    }
    return true;
}

const bool registered = [] {
    if (sqlite3_initialize() != SQLITE_OK) return false;
    sqlite3_vfs* engine = sqlite3_vfs_find(nullptr);
    if (engine == nullptr) return false;
    confined = replaceNamedCalls(engine);
    // The engine's functions read their own data through the structure they are handed.
    machineVfs = *engine;
    machineVfs.zName = "wsi-machine";
    machineVfs.pNext = nullptr;
    machineVfs.xFullPathname = &fullPathname;
    machineVfs.xRandomness = &randomness;
    return sqlite3_vfs_register(&machineVfs, 1) == SQLITE_OK && confined;
}();

}  // namespace

bool sqliteUsesMachinePaths() {
    return registered;
}

}  // namespace wsi
