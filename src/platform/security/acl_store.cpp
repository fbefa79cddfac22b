// The per-file access-control records and the binary and text forms of SIDs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>

#include "winerror.h"
#include "wsi/file_api.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/process_table.h"
#include "wsi/security_api.h"
#include "wsi/security_store.h"

namespace wsi {

namespace {

constexpr const char* kAttribute = "user.wsi.dacl";
constexpr const char* kHeader = "WSI dacl 1";

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::string binarySid(uint8_t authority, std::initializer_list<DWORD> subs) {
    std::string sid(8 + 4 * subs.size(), '\0');
    sid[0] = SID_REVISION;
    sid[1] = static_cast<char>(subs.size());
    sid[7] = static_cast<char>(authority);
    size_t at = 8;
    for (DWORD sub : subs) {
        std::memcpy(&sid[at], &sub, 4);
        at += 4;
    }
    return sid;
}

// What a folder or file that the machine was laid out with, and that no folder with a list of
// its own holds below the drive's root, stands for: Windows' own folders (the programs' folder,
// the Windows folder), where only the system and the administrators may change anything and
// users read and run.
DaclRecord defaultDacl(bool folder) {
    const BYTE flags = INHERITED_ACE | (folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0);
    DaclRecord dacl;
    dacl.entries = {
        {true, flags, FILE_ALL_ACCESS, binarySid(5, {18})},
        {true, flags, FILE_ALL_ACCESS, binarySid(5, {32, 544})},
        {true, flags, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, binarySid(5, {11})},
        {true, flags, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, binarySid(5, {32, 545})},
    };
    return dacl;
}

}  // namespace

DaclRecord tokenDefaultDacl() {
    DaclRecord dacl;
    dacl.entries.push_back({true, 0, FILE_ALL_ACCESS, binarySid(5, {18})});
    std::string own;
    if (equalNoCase(ownUser(), u"SYSTEM") || machine().isElevated())
        dacl.entries.push_back({true, 0, FILE_ALL_ACCESS, binarySid(5, {32, 544})});
    else if (sidFromText(toUtf16(machine().get("user", "sid")), own))
        dacl.entries.push_back({true, 0, FILE_ALL_ACCESS, own});
    return dacl;
}

DaclRecord driveRootDacl() {
    // The root of a Windows system drive: the system and the administrators everything, Users
    // read and run, and Authenticated Users may make folders in the root itself and change
    // (Modify) whatever is made in it, each passed on to files and folders below.
    const BYTE below = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    DaclRecord dacl;
    dacl.isProtected = true;
    dacl.entries = {
        {true, below, FILE_ALL_ACCESS, binarySid(5, {32, 544})},
        {true, below, FILE_ALL_ACCESS, binarySid(5, {18})},
        {true, below, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, binarySid(5, {32, 545})},
        {true, below | INHERIT_ONLY_ACE, FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE,
         binarySid(5, {11})},
        {true, 0, FILE_APPEND_DATA, binarySid(5, {11})},
    };
    return dacl;
}

std::vector<AceRecord> inheritedEntries(const DaclRecord& parent, bool folder) {
    std::vector<AceRecord> inherited;
    for (const AceRecord& ace : parent.entries) {
        const bool objects = (ace.flags & OBJECT_INHERIT_ACE) != 0;
        const bool containers = (ace.flags & CONTAINER_INHERIT_ACE) != 0;
        const bool once = (ace.flags & NO_PROPAGATE_INHERIT_ACE) != 0;
        AceRecord child = ace;
        if (!folder) {
            if (!objects) continue;
            child.flags = INHERITED_ACE;
        } else if (containers) {
            child.flags = INHERITED_ACE | (once ? 0 : ace.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
        } else if (objects && !once) {
            // Passed on through the folder to the files below it, not applying to the folder.
            child.flags = INHERITED_ACE | OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
        } else {
            continue;
        }
        inherited.push_back(std::move(child));
    }
    return inherited;
}

DaclRecord newObjectDacl(const std::optional<DaclRecord>& given, const DaclRecord& parent, bool folder) {
    DaclRecord dacl;
    if (parent.absent) {
        dacl.absent = true;
        return dacl;
    }
    if (given) {
        dacl.isProtected = given->isProtected;
        for (const AceRecord& ace : given->entries)
            if ((ace.flags & INHERITED_ACE) == 0) dacl.entries.push_back(ace);
    }
    if (!dacl.isProtected)
        for (AceRecord& ace : inheritedEntries(parent, folder)) dacl.entries.push_back(std::move(ace));
    if (!given && dacl.entries.empty()) return tokenDefaultDacl();
    return dacl;
}

bool parseDaclText(const std::string& text, DaclRecord& dacl) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line == "protected") {
            dacl.isProtected = true;
            continue;
        }
        if (line == "absent") {
            dacl.absent = true;
            continue;
        }
        std::istringstream fields(line);
        std::string kind, sid;
        unsigned flags = 0;
        unsigned long mask = 0;
        if (!(fields >> kind >> std::hex >> flags >> mask >> sid) || (kind != "A" && kind != "D") || flags > 0xFF ||
            mask > 0xFFFFFFFFul)
            return false;
        AceRecord ace;
        ace.allow = kind == "A";
        ace.flags = static_cast<BYTE>(flags);
        ace.mask = static_cast<DWORD>(mask);
        if (!sidFromText(toUtf16(sid), ace.sid)) return false;
        dacl.entries.push_back(std::move(ace));
    }
    return true;
}

namespace {

// The file or folder itself (a last link is followed inside the drive).
DWORD openObject(std::u16string_view windowsPath, Fd& fd, struct stat& st) {
    const auto path = drivePath(fullWindowsPath(windowsPath));
    if (!path) return ERROR_INVALID_NAME;
    fd = Fd(openBelow(*path, O_PATH));
    if (!fd || ::fstat(fd.get(), &st) != 0) return errorAt(errno, *path);
    return ERROR_SUCCESS;
}

}  // namespace

bool validSid(const void* sid, size_t available) {
    if (sid == nullptr || available < 8) return false;
    const auto* bytes = static_cast<const uint8_t*>(sid);
    return bytes[0] == SID_REVISION && bytes[1] <= SID_MAX_SUB_AUTHORITIES && 8u + 4u * bytes[1] <= available;
}

bool sidFromText(std::u16string_view text, std::string& sid) {
    const std::string narrow = toUtf8(text);
    if (narrow.size() < 4 || (narrow[0] != 'S' && narrow[0] != 's') || narrow[1] != '-') return false;
    std::vector<unsigned long long> parts;
    size_t at = 2;
    while (at <= narrow.size()) {
        size_t end = narrow.find('-', at);
        if (end == std::string::npos) end = narrow.size();
        const std::string part = narrow.substr(at, end - at);
        if (part.empty() || part.size() > 15 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        parts.push_back(std::stoull(part));
        at = end + 1;
    }
    // Revision, authority and at least one sub-authority.
    if (parts.size() < 3 || parts[0] != SID_REVISION || parts.size() - 2 > SID_MAX_SUB_AUTHORITIES ||
        parts[1] >= (1ull << 48))
        return false;
    sid.assign(8 + 4 * (parts.size() - 2), '\0');
    sid[0] = SID_REVISION;
    sid[1] = static_cast<char>(parts.size() - 2);
    for (int i = 0; i < 6; ++i) sid[2 + i] = static_cast<char>((parts[1] >> (8 * (5 - i))) & 0xFF);
    for (size_t i = 2; i < parts.size(); ++i) {
        if (parts[i] > 0xFFFFFFFFull) return false;
        const DWORD sub = static_cast<DWORD>(parts[i]);
        std::memcpy(&sid[8 + 4 * (i - 2)], &sub, 4);
    }
    return true;
}

std::u16string sidToText(const void* sid) {
    if (!validSid(sid)) return {};
    const auto* bytes = static_cast<const uint8_t*>(sid);
    unsigned long long authority = 0;
    for (int i = 0; i < 6; ++i) authority = (authority << 8) | bytes[2 + i];
    std::string text = "S-1-" + std::to_string(authority);
    for (int i = 0; i < bytes[1]; ++i) {
        DWORD sub = 0;
        std::memcpy(&sub, bytes + 8 + 4 * i, 4);
        text += "-" + std::to_string(sub);
    }
    return toUtf16(text);
}

// The access list a security descriptor carries (self-relative or absolute). None when it has
// no list or a null one (everybody may do everything: the hive's rules alone); false when it
// is malformed.
bool daclOfAttributes(const SECURITY_ATTRIBUTES* security, std::optional<DaclRecord>& out) {
    out.reset();
    if (security == nullptr || security->lpSecurityDescriptor == nullptr) return true;
    const auto* bytes = static_cast<const BYTE*>(security->lpSecurityDescriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    std::memcpy(&control, bytes + 2, sizeof control);
    if (bytes[0] != 1) return false;
    if ((control & SE_DACL_PRESENT) == 0) return true;
    PACL acl = nullptr;
    if ((control & SE_SELF_RELATIVE) != 0) {
        DWORD offset = 0;
        std::memcpy(&offset, bytes + offsetof(SECURITY_DESCRIPTOR_RELATIVE, Dacl), sizeof offset);
        if (offset != 0) acl = reinterpret_cast<PACL>(const_cast<BYTE*>(bytes) + offset);
    } else {
        // Revision, padding, control, then the owner, group, audit and access list pointers.
        std::memcpy(&acl, bytes + 4 + 3 * sizeof(void*), sizeof acl);
    }
    if (acl == nullptr) return true;
    DaclRecord record;
    if (!readAcl(acl, record.entries)) return false;
    std::erase_if(record.entries, [](const AceRecord& ace) { return (ace.flags & INHERITED_ACE) != 0; });
    record.isProtected = (control & SE_DACL_PROTECTED) != 0;
    out = std::move(record);
    return true;
}


bool sharedBeyondOwner(const DaclRecord& dacl) {
    if (!dacl.isProtected) return true;
    for (const char16_t* broad : {u"S-1-1-0", u"S-1-5-11", u"S-1-5-32-545"}) {
        std::string sid;
        if (!sidFromText(broad, sid)) continue;
        for (const AceRecord& ace : dacl.entries)
            if (ace.allow && ace.sid == sid) return true;
    }
    return false;
}

namespace {

// The record read through read, a host call answering as getxattr does for the record's
// attribute: a record of a few entries in one call, a longer one after a call asking its size.
// 1 when the object has a record (read into dacl), 0 when it has none, or a Windows error;
// hostError, when given, takes the host's errno of a read that failed otherwise than for want
// of a record.
template <typename Read>
DWORD readRecordWith(const Read& read, DaclRecord& dacl, bool& found, int* hostError = nullptr) {
    found = false;
    const auto failed = [hostError]() -> DWORD {
        if (errno == ENODATA || errno == ENOTSUP) return ERROR_SUCCESS;
        if (hostError != nullptr) *hostError = errno;
        return ERROR_ACCESS_DENIED;
    };
    char buffer[1024];
    std::string text;
    ssize_t got = read(buffer, sizeof buffer);
    if (got >= 0) {
        text.assign(buffer, static_cast<size_t>(got));
    } else if (errno == ERANGE) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return failed();
        text.assign(static_cast<size_t>(size), '\0');
        got = read(text.data(), text.size());
        if (got != size) return ERROR_INVALID_SECURITY_DESCR;
    } else {
        return failed();
    }
    DaclRecord parsed;
    if (!parseDaclText(text, parsed)) return ERROR_INVALID_SECURITY_DESCR;
    dacl = std::move(parsed);
    found = true;
    return ERROR_SUCCESS;
}

// The record of the object open at the descriptor. One opened for reading answers by itself,
// an O_PATH one, which the host does not read through, by its /proc/self/fd path.
DWORD readRecord(int fd, DaclRecord& dacl, bool& found, bool readable = false) {
    if (readable)
        return readRecordWith([fd](void* to, size_t size) { return ::fgetxattr(fd, kAttribute, to, size); }, dacl,
                              found);
    const std::string at = procPath(fd);
    return readRecordWith([&at](void* to, size_t size) { return ::getxattr(at.c_str(), kAttribute, to, size); },
                          dacl, found);
}

// The host's calls on an extended attribute of a name below a folder descriptor, and their
// argument, where its headers do not have them yet.
#ifndef SYS_setxattrat
#define SYS_setxattrat 463
#endif
#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif
struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};
// Set once the host answers that it has no such calls; then the name is reached through the
// folder's /proc/self/fd path, at the cost of a lookup of that path.
std::atomic<bool> noAttributeAtCalls{false};

// The record's attribute of the entry at path below the folder open at folder ("." for the
// folder itself, ".." for the one above it), a last link not followed.
template <typename AtCall, typename PathCall>
long onAttributeAt(int folder, const std::string& path, const AtCall& atCall, const PathCall& pathCall) {
    if (!noAttributeAtCalls.load(std::memory_order_relaxed)) {
        const long done = atCall(path.c_str());
        // A filter of the host's calls may refuse one it does not know.
        if (done >= 0 || (errno != ENOSYS && errno != EPERM)) return done;
        if (errno == ENOSYS) noAttributeAtCalls.store(true, std::memory_order_relaxed);
    }
    return pathCall((procPath(folder) + "/" + path).c_str());
}

ssize_t attributeAt(int folder, const std::string& path, void* to, size_t size) {
    return onAttributeAt(
        folder, path,
        [&](const char* at) {
            XattrArgs args{reinterpret_cast<uintptr_t>(to), static_cast<uint32_t>(size), 0};
            return ::syscall(SYS_getxattrat, folder, at, AT_SYMLINK_NOFOLLOW, kAttribute, &args, sizeof args);
        },
        [&](const char* at) { return static_cast<long>(::lgetxattr(at, kAttribute, to, size)); });
}

int setAttributeAt(int folder, const std::string& path, const std::string& text) {
    return static_cast<int>(onAttributeAt(
        folder, path,
        [&](const char* at) {
            XattrArgs args{reinterpret_cast<uintptr_t>(text.data()), static_cast<uint32_t>(text.size()), 0};
            return ::syscall(SYS_setxattrat, folder, at, AT_SYMLINK_NOFOLLOW, kAttribute, &args, sizeof args);
        },
        [&](const char* at) { return static_cast<long>(::lsetxattr(at, kAttribute, text.data(), text.size(), 0)); }));
}

// The record of the entry at path below the folder open at folder, as attributeAt reaches it.
DWORD readRecordAt(int folder, const std::string& path, DaclRecord& dacl, bool& found, int& hostError) {
    return readRecordWith([&](void* to, size_t size) { return attributeAt(folder, path, to, size); }, dacl, found,
                          &hostError);
}

// How many folders below its drive's folder (fs/<drive>) a host path of the machine lies; none
// for a path elsewhere or one the host marks as removed.
std::optional<size_t> depthBelowDrive(const std::string& host) {
    constexpr std::string_view removed = " (deleted)";
    if (host.size() >= removed.size() && host.compare(host.size() - removed.size(), removed.size(), removed) == 0)
        return std::nullopt;
    const std::string drives = (machine().root() / "fs").lexically_normal().string();
    if (host.size() <= drives.size() + 1 || host.compare(0, drives.size(), drives) != 0 || host[drives.size()] != '/')
        return std::nullopt;
    const size_t start = drives.size() + 1;
    const size_t end = host.find('/', start);
    const std::string_view drive(host.data() + start, (end == std::string::npos ? host.size() : end) - start);
    if (drive != "UNC" && (drive.size() != 1 || drive[0] < 'A' || drive[0] > 'Z')) return std::nullopt;
    size_t depth = 0;
    for (size_t slash = end; slash != std::string::npos; slash = host.find('/', slash + 1)) ++depth;
    return depth;
}

// The folders above an object, reached from a folder's descriptor held open: fd is the object's
// nearest folder (up 0) or the object itself, a folder (up 1). That nearest folder lies depth
// folders below its drive's root, which is read through root when given, else reached like the
// others.
struct HeldFolders {
    int fd = -1;
    int up = 0;
    size_t depth = 0;
    int root = -1;
};

// The list of an object without a record of its own: what it inherits, level by level, from the
// nearest folder above it with a record, below the drive's root; the machine's defaults where
// there is none. Each level is read in one host call through ".." from the held descriptor, so
// that it is one of the object's real folders whatever was renamed meanwhile, and no link is
// followed. A record found that way counts only while the descriptor still lies as deep as
// assumed: a rename that moved it would have the walk read a level too high. False where the walk
// cannot vouch for its answer (it moved, a level went, the host refused a read): the caller reads
// by path then.
bool inheritedFromHeld(const HeldFolders& held, bool folder, DaclRecord& dacl, bool& fromRecord, DWORD& error) {
    std::string steps = ".";  // from the held descriptor to the level
    const auto climb = [&steps] { steps = steps == "." ? ".." : steps + "/.."; };
    for (int i = 0; i < held.up; ++i) climb();
    DaclRecord above;
    bool has = false;
    bool throughParents = false;
    size_t level = 0;
    for (;; ++level) {
        if (level > 0) climb();
        int hostError = 0;
        if (level == held.depth && held.root >= 0) {
            error = readRecordAt(held.root, ".", above, has, hostError);
            throughParents = false;
        } else {
            error = readRecordAt(held.fd, steps, above, has, hostError);
            if (hostError != 0) return false;
            throughParents = steps != ".";
        }
        if (error != ERROR_SUCCESS || has || level == held.depth) break;
    }
    if (throughParents && (error != ERROR_SUCCESS || has)) {
        const auto now = depthBelowDrive(pathOfFd(held.fd));
        if (!now || *now != held.depth + static_cast<size_t>(held.up)) return false;
    }
    if (error != ERROR_SUCCESS) return true;
    fromRecord = has;
    if (!has) {
        dacl = defaultDacl(folder);
        return true;
    }
    for (size_t i = level; i-- > 0;) above = newObjectDacl(std::nullopt, above, true);
    dacl = newObjectDacl(std::nullopt, above, folder);
    return true;
}

// The list of a drive's root: its record, else Windows' list of a system drive's root.
DWORD rootDacl(int root, DaclRecord& dacl) {
    bool has = false;
    int hostError = 0;
    const DWORD error = readRecordAt(root, ".", dacl, has, hostError);
    if (error == ERROR_SUCCESS && !has) dacl = driveRootDacl();
    return error;
}

// The same as inheritedFromHeld, walking by path: each level is opened by its path below the
// drive's root. For what the walk through ".." cannot answer.
DWORD inheritedDacl(int drive, const std::string& relative, bool folder, DaclRecord& dacl, bool& fromRecord) {
    std::vector<std::string> levels;  // the object's folders, nearest first
    for (size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1))
        levels.push_back(relative.substr(0, slash));
    // The drive's root hands down only a list given to it (a medium without lists, say); its
    // implicit one does not reach the folders the machine was laid out with.
    levels.push_back(".");
    fromRecord = false;
    size_t found = levels.size();
    DaclRecord above;
    for (size_t i = 0; i < levels.size(); ++i) {
        // The drive's root is the folder its descriptor holds open. A folder is opened for
        // reading where it can be, so that its record is read without a lookup of its
        // /proc/self/fd path; one this process may not read is looked at through that path.
        bool readable = false;
        Fd fd;
        if (levels[i] != ".") {
            fd = Fd(openBelow(drive, levels[i], O_RDONLY | O_DIRECTORY));
            readable = static_cast<bool>(fd);
            if (!fd && errno == EACCES) fd = Fd(openBelow(drive, levels[i], O_PATH | O_DIRECTORY));
            if (!fd) break;
        }
        bool has = false;
        if (const DWORD error = readRecord(fd ? fd.get() : drive, above, has, readable); error != ERROR_SUCCESS)
            return error;
        if (has) {
            found = i;
            break;
        }
    }
    if (found == levels.size()) {
        dacl = defaultDacl(folder);
        return ERROR_SUCCESS;
    }
    for (size_t i = found; i-- > 0;) above = newObjectDacl(std::nullopt, above, true);
    dacl = newObjectDacl(std::nullopt, above, folder);
    fromRecord = true;
    return ERROR_SUCCESS;
}

// The list of the object at the path, looked up by path: for what the reads from a held folder
// leave to it.
DWORD readDaclOf(const DrivePath& path, DaclRecord& dacl, bool& fromRecord) {
    fromRecord = true;
    // Without a link on the way, the object lies where the path says; where a link led, it lies
    // in the folder it was reached in, which the host tells.
    Fd fd(openBelowWithoutLinks(path, O_PATH));
    const bool wherePathSays = static_cast<bool>(fd);
    if (!fd && errno == ELOOP) fd = Fd(openBelow(path, O_PATH));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return errorAt(errno, path);
    bool has = false;
    if (const DWORD error = readRecord(fd.get(), dacl, has); error != ERROR_SUCCESS || has) return error;
    if (wherePathSays) {
        if (path.isRoot()) {
            dacl = driveRootDacl();
            return ERROR_SUCCESS;
        }
        return inheritedDacl(path.root.get(), path.relative, S_ISDIR(st.st_mode), dacl, fromRecord);
    }
    const std::string host = pathOfFd(fd.get());
    const std::string drive = pathOfFd(path.root.get());
    if (host == drive) {
        dacl = driveRootDacl();
        return ERROR_SUCCESS;
    }
    if (host.size() <= drive.size() + 1 || host.compare(0, drive.size() + 1, drive + "/") != 0) {
        dacl = defaultDacl(S_ISDIR(st.st_mode));
        fromRecord = false;
        return ERROR_SUCCESS;
    }
    return inheritedDacl(path.root.get(), host.substr(drive.size() + 1), S_ISDIR(st.st_mode), dacl, fromRecord);
}

// The list of the object the lookup found, read from the folder it found it in: the object's
// record as an entry of that folder, else what it inherits through that folder's "..". False
// for a link (followed by path) or where anything but the plain case met the reads.
// fromRecord: the list is a record's, or inherited from one.
bool readFound(const NamedEntry& entry, DaclRecord& dacl, bool& fromRecord, DWORD& error) {
    fromRecord = true;
    const DrivePath& path = entry.path;
    if (!entry.found || !entry.folder || S_ISLNK(entry.st.st_mode)) return false;
    if (path.isRoot()) {
        error = rootDacl(path.root.get(), dacl);
        return true;
    }
    bool has = false;
    int hostError = 0;
    error = readRecordAt(entry.folder.get(), path.leaf(), dacl, has, hostError);
    if (hostError != 0) return false;
    if (error != ERROR_SUCCESS || has) return true;
    // A link on the way leaves the folder elsewhere than the path says: the host tells how deep it
    // lies, unless it is the drive's root, where no link can lead.
    const auto depth = path.parent() == "." ? std::optional<size_t>(0) : depthBelowDrive(pathOfFd(entry.folder.get()));
    if (!depth) return false;
    return inheritedFromHeld({entry.folder.get(), 0, *depth, path.root.get()}, S_ISDIR(entry.st.st_mode),
                             dacl, fromRecord, error);
}

// The list of the folder a new object at the path goes into, read from that folder opened
// without a link on the way. False where the folder is not plainly there (a link on the way, or
// not a folder): the caller reads by path then. A missing folder answers ERROR_PATH_NOT_FOUND.
bool folderListFor(const DrivePath& path, DaclRecord& dacl, bool& fromRecord, DWORD& error) {
    fromRecord = true;
    const std::string parent = path.parent();
    if (parent == ".") {
        error = rootDacl(path.root.get(), dacl);
        return true;
    }
    const Fd folder(openBelowWithoutLinks(DrivePath{path.root, parent}, O_PATH | O_DIRECTORY));
    if (!folder) {
        error = ERROR_PATH_NOT_FOUND;
        return errno == ENOENT;
    }
    bool has = false;
    int hostError = 0;
    error = readRecordAt(folder.get(), ".", dacl, has, hostError);
    if (hostError != 0) return false;
    if (error != ERROR_SUCCESS || has) return true;
    // The folder lies as deep as its path says; what it inherits comes through its "..".
    const size_t depth = static_cast<size_t>(std::count(parent.begin(), parent.end(), '/'));
    return inheritedFromHeld({folder.get(), 1, depth, path.root.get()}, true, dacl, fromRecord, error);
}

}  // namespace

DWORD readDacl(std::u16string_view windowsPath, DaclRecord& dacl) {
    const auto entry = namedEntry(fullWindowsPath(windowsPath));
    if (!entry) return ERROR_INVALID_NAME;
    bool fromRecord = false;
    DWORD error = ERROR_SUCCESS;
    if (readFound(*entry, dacl, fromRecord, error)) return error;
    return readDaclOf(entry->path, dacl, fromRecord);
}

DWORD readDaclOfOpen(int fd, DaclRecord& dacl) {
    bool has = false;
    // The handle's own descriptor answers by itself unless it is O_PATH (a link itself).
    const DWORD error = readRecordWith(
        [fd](void* to, size_t size) {
            const ssize_t got = ::fgetxattr(fd, kAttribute, to, size);
            return got < 0 && errno == EBADF ? ::getxattr(procPath(fd).c_str(), kAttribute, to, size) : got;
        },
        dacl, has);
    if (error != ERROR_SUCCESS || has) return error;
    // Without a record of its own it reads as what it inherits where the kernel finds it now: a
    // folder through its own "..", a file through the folder its path names.
    const std::string host = pathOfFd(fd);
    const std::u16string where = windowsPath(host);
    if (where.size() < 3 || where[1] != u':') return ERROR_PATH_NOT_FOUND;
    if (const auto depth = depthBelowDrive(host); depth && *depth > 0) {
        bool fromRecord = false;
        DWORD walked = ERROR_SUCCESS;
        if (inheritedFromHeld({fd, 1, *depth - 1, -1}, true, dacl, fromRecord, walked)) return walked;
    }
    return readDacl(where, dacl);
}

DWORD newObjectList(std::u16string_view windowsPath, const std::optional<DaclRecord>& given, bool folder,
                    std::optional<DaclRecord>& out) {
    out.reset();
    const auto path = drivePath(fullWindowsPath(windowsPath));
    if (!path) return ERROR_INVALID_NAME;
    return newObjectList(*path, given, folder, out);
}

DWORD newObjectList(const DrivePath& path, const std::optional<DaclRecord>& given, bool folder,
                    std::optional<DaclRecord>& out) {
    out.reset();
    DaclRecord above;
    bool fromRecord = false;
    DWORD error = ERROR_SUCCESS;
    if (!folderListFor(path, above, fromRecord, error)) error = readDaclOf({path.root, path.parent()}, above, fromRecord);
    // A folder that is not there fails the creation itself; a list that cannot be read fails it
    // closed.
    if (error != ERROR_SUCCESS)
        return error == ERROR_INVALID_SECURITY_DESCR || error == ERROR_ACCESS_DENIED ? error : ERROR_SUCCESS;
    // Below folders without a list of their own the object needs none either: it reads as what
    // it inherits (and no list is written for each of many files unpacked there).
    if (!given && !fromRecord) return ERROR_SUCCESS;
    out = newObjectDacl(given, above, folder);
    return ERROR_SUCCESS;
}

std::string daclText(const DaclRecord& dacl) {
    std::string text = std::string(kHeader) + "\n";
    if (dacl.isProtected) text += "protected\n";
    if (dacl.absent) text += "absent\n";
    for (const AceRecord& ace : dacl.entries) {
        char head[32];
        std::snprintf(head, sizeof head, "%s %02X %08X ", ace.allow ? "A" : "D", ace.flags, ace.mask);
        text += head + toUtf8(sidToText(ace.sid.data())) + "\n";
    }
    return text;
}

namespace {

DWORD mapGeneric(DWORD mask, const DWORD (&genericMap)[4]) {
    const DWORD generic[4] = {GENERIC_READ, GENERIC_WRITE, GENERIC_EXECUTE, GENERIC_ALL};
    DWORD mapped = mask & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    for (int i = 0; i < 4; ++i)
        if ((mask & generic[i]) != 0) mapped |= genericMap[i];
    return mapped;
}

std::vector<std::string> tokenSids() {
    std::vector<std::string> sids;
    const bool system = equalNoCase(ownUser(), u"SYSTEM");
    sids.push_back(binarySid(1, {0}));         // Everyone
    sids.push_back(binarySid(5, {11}));        // Authenticated Users
    sids.push_back(binarySid(5, {32, 545}));   // Users
    if (system) {
        sids.push_back(binarySid(5, {18}));
    } else {
        std::string own;
        if (sidFromText(toUtf16(machine().get("user", "sid")), own)) sids.push_back(own);
    }
    // A standard user's token, or an administrator's filtered one, lacks the group.
    if (system || machine().isElevated()) sids.push_back(binarySid(5, {32, 544}));
    return sids;
}

}  // namespace

bool tokenHolds(const std::string& sid) {
    const std::vector<std::string> sids = tokenSids();
    return std::find(sids.begin(), sids.end(), sid) != sids.end();
}

DWORD grantedAccess(const DaclRecord& dacl, DWORD desired, bool maximumAllowed, const DWORD (&genericMap)[4]) {
    desired = mapGeneric(desired, genericMap);
    if (dacl.absent) return maximumAllowed ? mapGeneric(GENERIC_ALL, genericMap) : desired;
    const std::vector<std::string> sids = tokenSids();
    DWORD granted = 0;
    DWORD denied = 0;
    for (const AceRecord& ace : dacl.entries) {
        if ((ace.flags & INHERIT_ONLY_ACE) != 0) continue;
        if (std::find(sids.begin(), sids.end(), ace.sid) == sids.end()) continue;
        const DWORD mask = mapGeneric(ace.mask, genericMap);
        if (ace.allow) granted |= mask & ~denied;
        else denied |= mask & ~granted;
        if (!maximumAllowed && (granted & desired) == desired) return desired;
    }
    if (maximumAllowed) return granted;
    return (granted & desired) == desired ? desired : 0;
}

namespace {

// Renews what the folder's files and folders inherit, down the tree, after its list changed:
// an object with a list of its own keeps its own entries and, unless its list is protected,
// takes the folder's inheritable ones in place of those it had inherited; an object without
// one reads as what it inherits anyway. Links are not followed.
void propagateBelow(int folder, const DaclRecord& list, int depth) {
    if (depth > 64) return;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The listing tells what most entries are; the host is asked only where it does not.
        if (entry->d_type == DT_LNK) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) continue;
            isFolder = S_ISDIR(st.st_mode);
        }
        // Most entries have no record: one look by name tells. One that has is changed through a
        // descriptor of its own, so that the record written is the one read.
        DaclRecord own;
        bool has = false;
        int hostError = 0;
        if (readRecordAt(folder, name, own, has, hostError) != ERROR_SUCCESS) continue;
        if (has && !own.isProtected) {
            const Fd child(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            if (!child || ::fstat(child.get(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            isFolder = S_ISDIR(st.st_mode);
            if (readRecord(child.get(), own, has) != ERROR_SUCCESS) continue;
            if (has && !own.isProtected) {
                std::erase_if(own.entries, [](const AceRecord& ace) { return (ace.flags & INHERITED_ACE) != 0; });
                for (AceRecord& ace : inheritedEntries(list, isFolder)) own.entries.push_back(std::move(ace));
                const std::string text = daclText(own);
                ::setxattr(procPath(child.get()).c_str(), kAttribute, text.data(), text.size(), 0);
            }
        }
        if (isFolder) {
            const Fd below(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (below) propagateBelow(below.get(), has ? own : newObjectDacl(std::nullopt, list, true), depth + 1);
        }
    }
    ::closedir(dir);
}

DWORD writeFailed() { return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED; }

}  // namespace

DWORD propagateInheritance(std::u16string_view windowsPath) {
    const auto path = drivePath(fullWindowsPath(windowsPath));
    if (!path) return ERROR_INVALID_NAME;
    const Fd folder(openBelow(*path, O_RDONLY | O_DIRECTORY));
    if (!folder) return ERROR_SUCCESS;
    DaclRecord list;
    bool fromRecord = false;
    if (const DWORD error = readDaclOf(*path, list, fromRecord); error != ERROR_SUCCESS) return error;
    propagateBelow(folder.get(), list, 0);
    return ERROR_SUCCESS;
}

DWORD writeDacl(std::u16string_view windowsPath, const DaclRecord& dacl) {
    Fd fd;
    struct stat st {};
    if (const DWORD error = openObject(windowsPath, fd, st); error != ERROR_SUCCESS) return error;
    const std::string text = daclText(dacl);
    if (::setxattr(procPath(fd.get()).c_str(), kAttribute, text.data(), text.size(), 0) != 0) return writeFailed();
    return ERROR_SUCCESS;
}

DWORD writeDaclOfOpen(int fd, const DaclRecord& dacl) {
    const std::string text = daclText(dacl);
    return ::fsetxattr(fd, kAttribute, text.data(), text.size(), 0) == 0 ? ERROR_SUCCESS : writeFailed();
}

DWORD writeDaclIn(int folder, const std::string& name, const DaclRecord& dacl) {
    return setAttributeAt(folder, name, daclText(dacl)) == 0 ? ERROR_SUCCESS : writeFailed();
}

DWORD replaceDacl(std::u16string_view windowsPath, const std::function<DaclRecord(const DaclRecord&)>& make) {
    const auto entry = namedEntry(fullWindowsPath(windowsPath));
    if (!entry) return ERROR_INVALID_NAME;
    DaclRecord current;
    bool fromRecord = false;
    DWORD error = ERROR_SUCCESS;
    if (readFound(*entry, current, fromRecord, error)) {
        if (error != ERROR_SUCCESS) return error;
        // Written and passed on where it was read, in the folder the lookup found.
        const DaclRecord record = make(current);
        const std::string name = entry->path.leaf();
        if (writeDaclIn(entry->folder.get(), name, record) == ERROR_SUCCESS) {
            if (S_ISDIR(entry->st.st_mode))
                if (const Fd below{::openat(entry->folder.get(), name.c_str(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)})
                    propagateBelow(below.get(), record, 0);
            return ERROR_SUCCESS;
        }
        if (const DWORD failed = writeDacl(windowsPath, record); failed != ERROR_SUCCESS) return failed;
        return propagateInheritance(windowsPath);
    }
    // A link, or what the reads from the folder could not answer: by path.
    if (const DWORD failed = readDaclOf(entry->path, current, fromRecord); failed != ERROR_SUCCESS) return failed;
    if (const DWORD failed = writeDacl(windowsPath, make(current)); failed != ERROR_SUCCESS) return failed;
    return propagateInheritance(windowsPath);
}

}  // namespace wsi
