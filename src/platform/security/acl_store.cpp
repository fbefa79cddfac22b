// The per-file access-control records and the binary and text forms of SIDs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sstream>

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

// What a program folder gets at set-up, inherited from the folder of the programs: only the
// system and the administrators may change it, users read and run it.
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

DaclRecord driveRootInheritance(bool folder) {
    // The root of a Windows system drive grants the system and the administrators everything,
    // Users read and run, and Authenticated Users, for what is made in it, the right to change
    // (Modify), each inherited by files and folders below.
    const BYTE flags = INHERITED_ACE | (folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0);
    DaclRecord dacl;
    dacl.entries = {
        {true, flags, FILE_ALL_ACCESS, binarySid(5, {32, 544})},
        {true, flags, FILE_ALL_ACCESS, binarySid(5, {18})},
        {true, flags, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, binarySid(5, {32, 545})},
        {true, flags, FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE, binarySid(5, {11})},
    };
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

DWORD readDacl(std::u16string_view windowsPath, DaclRecord& dacl) {
    Fd fd;
    struct stat st {};
    if (const DWORD error = openObject(windowsPath, fd, st); error != ERROR_SUCCESS) return error;
    const std::string at = procPath(fd.get());
    const ssize_t size = ::getxattr(at.c_str(), kAttribute, nullptr, 0);
    if (size < 0) {
        if (errno != ENODATA && errno != ENOTSUP) return ERROR_ACCESS_DENIED;
        dacl = defaultDacl(S_ISDIR(st.st_mode));
        return ERROR_SUCCESS;
    }
    std::string text(static_cast<size_t>(size), '\0');
    const ssize_t got = ::getxattr(at.c_str(), kAttribute, text.data(), text.size());
    DaclRecord parsed;
    if (got != size || !parseDaclText(text, parsed)) return ERROR_INVALID_SECURITY_DESCR;
    dacl = std::move(parsed);
    return ERROR_SUCCESS;
}

std::string daclText(const DaclRecord& dacl) {
    std::string text = std::string(kHeader) + "\n";
    if (dacl.isProtected) text += "protected\n";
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

DWORD grantedAccess(const DaclRecord& dacl, DWORD desired, bool maximumAllowed, const DWORD (&genericMap)[4]) {
    desired = mapGeneric(desired, genericMap);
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

DWORD writeDacl(std::u16string_view windowsPath, const DaclRecord& dacl) {
    Fd fd;
    struct stat st {};
    if (const DWORD error = openObject(windowsPath, fd, st); error != ERROR_SUCCESS) return error;
    const std::string text = daclText(dacl);
    if (::setxattr(procPath(fd.get()).c_str(), kAttribute, text.data(), text.size(), 0) != 0)
        return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

}  // namespace wsi
