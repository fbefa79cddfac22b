// SQLite on the simulated machine: database names are Windows paths, as SQLite takes them on
// Windows. A file system for SQLite that turns each name into the file's place inside the
// machine (drive folders, current folder, case-insensitive look-up) and otherwise works as the
// engine's own. Registered as the default at start-up, so that every open and every ATTACH of
// the process goes through it.
#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <string>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

sqlite3_vfs engineVfs;
sqlite3_vfs machineVfs;

int fullPathname(sqlite3_vfs*, const char* name, int size, char* output) {
    const std::string mapped = hostPath(toUtf16(name ? std::string_view(name) : std::string_view()));
    // A name outside every place a program may reach opens nothing.
    if (mapped.empty() || mapped.size() + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
    std::memcpy(output, mapped.c_str(), mapped.size() + 1);
    return SQLITE_OK;
}

const bool registered = [] {
    if (sqlite3_initialize() != SQLITE_OK) return false;
    sqlite3_vfs* engine = sqlite3_vfs_find(nullptr);
    if (engine == nullptr) return false;
    engineVfs = *engine;
    // The engine's functions read their own data through the structure they are handed.
    machineVfs = engineVfs;
    machineVfs.zName = "wsi-machine";
    machineVfs.pNext = nullptr;
    machineVfs.xFullPathname = &fullPathname;
    return sqlite3_vfs_register(&machineVfs, 1) == SQLITE_OK;
}();

}  // namespace

bool sqliteUsesMachinePaths() {
    return registered;
}

}  // namespace wsi
