// advapi32's registry over the hive files: handles, views, access rights.
//
// Views: on 64-bit Windows a 32-bit program's HKLM\SOFTWARE is HKLM\SOFTWARE\WOW6432Node
// unless it asks for KEY_WOW64_64KEY; HKCU and HKLM\SYSTEM are shared. A handle keeps the
// view it was opened in, and keys opened below it stay in that view unless the call asks
// for another. Rights: a user who is not elevated reads HKLM but cannot open it for
// writing, create, change or delete anything in it (ERROR_ACCESS_DENIED). A key created with
// a security descriptor keeps its access list in the hive; opening it then also takes the
// rights asked for from that list, for the caller's token. Keys created below it inherit the
// list's inheritable entries. Keys without a list follow the rules above alone.
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "shlwapi.h"
#include "wsi/base_api.h"
#include "wsi/machine.h"
#include "wsi/path.h"
#include "wsi/registry_api.h"
#include "wsi/registry_store.h"
#include "wsi/security_store.h"

namespace {

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 /*DELETE*/ |
                                0x00040000 /*WRITE_DAC*/ | 0x00080000 /*WRITE_OWNER*/;
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericAll = 0x10000000;

// A handle names the key it was opened on: the hive's generation then, so that the key's
// removal afterwards (by any process) makes the handle fail, also once a key of the same
// path is made again, as Windows answers ERROR_KEY_DELETED for a key marked for deletion.
struct KeyHandle {
    std::string hive;    // "HKLM", "HKCU", or "HKU" for the users' root
    std::u16string path; // stored path inside the hive
    REGSAM access = 0;
    bool view32 = false;
    uint64_t generation = 0;
};

// The key a handle names in the hive as it stands; null when it was removed since.
template <typename HiveT>
auto keyOf(HiveT& hive, const KeyHandle& handle) -> decltype(hive.find(handle.path)) {
    if (hive.removedSince(handle.path, handle.generation)) return nullptr;
    return hive.find(handle.path);
}

struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, KeyHandle> keys;
    uintptr_t next = 0x1000;
};

HandleTable& handles() {
    static HandleTable* t = new HandleTable;
    return *t;
}

bool defaultView32() { return wsi::machine().isWow64Process(); }

REGSAM expand(REGSAM sam, const std::string& hive) {
    REGSAM rights = sam & ~static_cast<REGSAM>(KEY_WOW64_RES);
    if ((rights & kGenericRead) != 0) rights |= KEY_READ;
    if ((rights & kGenericWrite) != 0) rights |= KEY_WRITE;
    if ((rights & kGenericAll) != 0) rights |= KEY_ALL_ACCESS;
    if ((rights & MAXIMUM_ALLOWED) != 0)
        rights |= (hive == "HKLM" && !wsi::machine().isElevated()) ? KEY_READ : KEY_ALL_ACCESS;
    return rights;
}

bool mayWrite(const std::string& hive) { return hive != "HKLM" || wsi::machine().isElevated(); }

bool lookup(HKEY key, KeyHandle& out) {
    const auto value = reinterpret_cast<uintptr_t>(key);
    switch (static_cast<uint32_t>(value)) {
        case 0x80000000u: out = {"HKLM", u"SOFTWARE\\Classes", KEY_ALL_ACCESS, defaultView32()}; return true;
        case 0x80000001u: out = {"HKCU", u"", KEY_ALL_ACCESS, defaultView32()}; return true;
        case 0x80000002u: out = {"HKLM", u"", KEY_ALL_ACCESS, defaultView32()}; return true;
        case 0x80000003u: out = {"HKU", u"", KEY_ALL_ACCESS, defaultView32()}; return true;
        default: break;
    }
    auto& t = handles();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.keys.find(value);
    if (it == t.keys.end()) return false;
    out = it->second;
    return true;
}

std::u16string join(const std::u16string& base, LPCWSTR sub) {
    std::u16string out = base;
    if (sub != nullptr)
        for (const auto& part : wsi::reg::splitPath(sub)) out += (out.empty() ? u"" : u"\\") + part;
    return out;
}

// The hive and stored path a key name reaches, with the view applied. False when the name
// leads nowhere (an unknown user under HKU).
bool resolve(const KeyHandle& parent, LPCWSTR sub, REGSAM sam, KeyHandle& out) {
    out = parent;
    out.path = join(parent.path, sub);
    if ((sam & KEY_WOW64_64KEY) != 0) out.view32 = false;
    if ((sam & KEY_WOW64_32KEY) != 0) out.view32 = true;
    if (!wsi::machine().is64BitWindows()) out.view32 = false;
    if (out.hive == "HKU") {
        auto parts = wsi::reg::splitPath(out.path);
        if (parts.empty()) return true;
        if (!wsi::equalNoCase(parts[0], wsi::toUtf16(wsi::machine().get("user", "sid")))) return false;
        out.hive = "HKCU";
        parts.erase(parts.begin());
        out.path.clear();
        for (const auto& part : parts) out.path += (out.path.empty() ? u"" : u"\\") + part;
    }
    if (out.hive == "HKLM" && out.view32) {
        auto parts = wsi::reg::splitPath(out.path);
        if (!parts.empty() && wsi::equalNoCase(parts[0], u"SOFTWARE") &&
            (parts.size() < 2 || !wsi::equalNoCase(parts[1], u"WOW6432Node"))) {
            parts.insert(parts.begin() + 1, u"WOW6432Node");
            out.path.clear();
            for (const auto& part : parts) out.path += (out.path.empty() ? u"" : u"\\") + part;
        }
    }
    return true;
}

HKEY addHandle(const KeyHandle& key) {
    auto& t = handles();
    std::lock_guard<std::mutex> guard(t.lock);
    const uintptr_t value = t.next;
    t.next += 4;
    t.keys.emplace(value, key);
    return reinterpret_cast<HKEY>(value);
}

std::shared_ptr<const wsi::reg::Hive> hiveOf(const KeyHandle& key, LSTATUS& error) {
    bool corrupt = false;
    auto hive = wsi::reg::readHive(key.hive, &corrupt);
    error = corrupt ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;
    return hive;
}

int64_t nowFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

LSTATUS copyOut(const std::string& data, LPBYTE buffer, LPDWORD size) {
    if (size == nullptr) return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    const DWORD needed = static_cast<DWORD>(data.size());
    if (buffer == nullptr) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, data.data(), data.size());
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS copyName(const std::u16string& name, LPWSTR buffer, LPDWORD size) {
    if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
    if (*size < name.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

constexpr DWORD kKeyGenericMap[4] = {KEY_READ, KEY_WRITE, KEY_READ, KEY_ALL_ACCESS};

// Narrows a handle's rights to what the key's list grants; false when it does not grant
// every right asked for (all of them but MAXIMUM_ALLOWED's).
bool allowedByList(const wsi::reg::Key& key, REGSAM sam, REGSAM& access) {
    if (!key.dacl) return true;
    const DWORD specific = access & ~(kGenericRead | kGenericWrite | kGenericAll | 0x20000000 | MAXIMUM_ALLOWED);
    if ((sam & MAXIMUM_ALLOWED) != 0) {
        const DWORD granted = wsi::grantedAccess(*key.dacl, 0, true, kKeyGenericMap);
        const DWORD asked = expand(sam & ~static_cast<REGSAM>(MAXIMUM_ALLOWED), "") &
                            ~(kGenericRead | kGenericWrite | kGenericAll | 0x20000000);
        if ((granted & asked) != asked || (granted & specific) == 0) return false;
        access = granted & specific;
        return true;
    }
    return wsi::grantedAccess(*key.dacl, specific, false, kKeyGenericMap) == specific;
}

// The list a key without its own is shown with: what the hive's rules amount to (everything
// for the system and the administrators, and for the user in the user's hive; reading for the
// users in the machine's hive).
wsi::DaclRecord hiveList(const std::string& hive) {
    const BYTE flags = INHERITED_ACE | CONTAINER_INHERIT_ACE;
    std::vector<std::pair<std::u16string, DWORD>> grants = {{u"S-1-5-18", KEY_ALL_ACCESS}, {u"S-1-5-32-544", KEY_ALL_ACCESS}};
    if (hive == "HKLM") grants.push_back({u"S-1-5-32-545", KEY_READ});
    else grants.push_back({wsi::toUtf16(wsi::machine().get("user", "sid")), KEY_ALL_ACCESS});
    wsi::DaclRecord out;
    for (const auto& [text, mask] : grants) {
        std::string sid;
        if (wsi::sidFromText(text, sid)) out.entries.push_back({true, flags, mask, sid});
    }
    return out;
}

// Opens or creates (create true) a key.
LSTATUS openKey(HKEY parent, LPCWSTR sub, REGSAM sam, bool create, PHKEY result, LPDWORD disposition,
                const SECURITY_ATTRIBUTES* security = nullptr) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyHandle base;
    if (!lookup(parent, base)) return ERROR_INVALID_HANDLE;
    KeyHandle target;
    if (!resolve(base, sub, sam, target)) return ERROR_FILE_NOT_FOUND;
    target.access = expand(sam, target.hive);
    target.generation = 0;
    if (target.hive == "HKU") {
        if (!target.path.empty() || create) return ERROR_FILE_NOT_FOUND;
        *result = addHandle(target);
        return ERROR_SUCCESS;
    }
    if ((target.access & kWriteRights) != 0 && !mayWrite(target.hive)) return ERROR_ACCESS_DENIED;
    LSTATUS error = ERROR_SUCCESS;
    auto hive = hiveOf(target, error);
    if (error != ERROR_SUCCESS) return error;
    // A key below a handle's key that was removed is reached through nothing.
    const bool baseGone = base.hive == target.hive && hive->removedSince(base.path, base.generation);
    if (baseGone) return ERROR_KEY_DELETED;
    target.generation = hive->generation;
    const wsi::reg::Key* found = hive->find(target.path);
    bool exists = found != nullptr;
    if (!exists && !create) return ERROR_FILE_NOT_FOUND;
    if (exists && !allowedByList(*found, sam, target.access)) return ERROR_ACCESS_DENIED;
    if (!exists) {
        if (!mayWrite(target.hive)) return ERROR_ACCESS_DENIED;
        // A key's name holds at most 255 UTF-16 units.
        for (const auto& part : wsi::reg::splitPath(target.path))
            if (part.size() > 255) return ERROR_INVALID_PARAMETER;
        std::optional<wsi::DaclRecord> given;
        if (!wsi::daclOfAttributes(security, given)) return ERROR_INVALID_PARAMETER;
        const LSTATUS written = wsi::reg::writeHive(target.hive, [&](wsi::reg::Hive& h, bool& changed) -> long {
            if (base.hive == target.hive && h.removedSince(base.path, base.generation)) return ERROR_KEY_DELETED;
            // Made by another program meanwhile: opened as it stands, in the hive as read. Nothing
            // is written, so the next write (which may remove it) takes this write's generation.
            if (wsi::reg::Key* made = h.find(target.path)) {
                exists = true;
                target.generation = h.generation - 1;
                return allowedByList(*made, sam, target.access) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
            }
            target.generation = h.generation;
            bool created = false;
            wsi::reg::Key* key = h.create(target.path, created, nowFileTime());
            if (given) {
                // An unprotected list adds what the key inherited.
                if (!given->isProtected && key->dacl)
                    given->entries.insert(given->entries.end(), key->dacl->entries.begin(), key->dacl->entries.end());
                key->dacl = std::move(given);
            }
            changed = true;
            return ERROR_SUCCESS;
        });
        if (written != ERROR_SUCCESS) return written;
    }
    if (disposition != nullptr) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = addHandle(target);
    return ERROR_SUCCESS;
}

// Checks a handle for an operation that needs the given rights.
LSTATUS useKey(HKEY key, REGSAM needed, bool writes, KeyHandle& out) {
    if (!lookup(key, out)) return ERROR_INVALID_HANDLE;
    if (out.hive == "HKU") return writes ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    if ((out.access & needed) != needed) return ERROR_ACCESS_DENIED;
    if (writes && !mayWrite(out.hive)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// The stored key behind a handle, for reading; the hive snapshot keeps it alive.
LSTATUS readKey(HKEY key, REGSAM needed, std::shared_ptr<const wsi::reg::Hive>& hive, const wsi::reg::Key*& found) {
    KeyHandle k;
    if (LSTATUS rc = useKey(key, needed, false, k)) return rc;
    LSTATUS error = ERROR_SUCCESS;
    hive = hiveOf(k, error);
    if (error != ERROR_SUCCESS) return error;
    found = keyOf(*hive, k);
    return found == nullptr ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

void giveTime(int64_t value, PFILETIME time) {
    if (time == nullptr) return;
    time->dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFF);
    time->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    (void)options;
    return openKey(key, subKey, desired, false, result, nullptr);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM desired,
                        const LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
    (void)reserved;
    (void)keyClass;
    (void)options;
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    return openKey(key, subKey, desired, true, result, disposition, security);
}

LSTATUS RegCloseKey(HKEY key) {
    const auto value = reinterpret_cast<uintptr_t>(key);
    if (static_cast<uint32_t>(value) >= 0x80000000u && static_cast<uint32_t>(value) <= 0x80000003u) return ERROR_SUCCESS;
    auto& t = handles();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.keys.erase(value) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    (void)reserved;
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<const wsi::reg::Hive> hive;
    const wsi::reg::Key* found = nullptr;
    if (LSTATUS rc = readKey(key, KEY_QUERY_VALUE, hive, found)) return rc;
    const wsi::reg::Value* value = found->value(valueName != nullptr ? valueName : u"");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->type;
    return copyOut(value->data, data, dataSize);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
    (void)reserved;
    KeyHandle k;
    if (LSTATUS rc = useKey(key, KEY_SET_VALUE, true, k)) return rc;
    if (data == nullptr && dataSize > 0) return ERROR_NOACCESS;
    const std::u16string name = valueName != nullptr ? valueName : u"";
    const std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? dataSize : 0);
    return wsi::reg::writeHive(k.hive, [&](wsi::reg::Hive& h, bool& changed) -> long {
        wsi::reg::Key* found = keyOf(h, k);
        if (found == nullptr) return ERROR_KEY_DELETED;
        if (wsi::reg::Value* existing = found->value(name)) {
            existing->type = type;
            existing->data = bytes;
        } else {
            found->values.push_back({name, type, bytes});
        }
        found->lastWrite = nowFileTime();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    KeyHandle k;
    if (LSTATUS rc = useKey(key, KEY_SET_VALUE, true, k)) return rc;
    const std::u16string name = valueName != nullptr ? valueName : u"";
    return wsi::reg::writeHive(k.hive, [&](wsi::reg::Hive& h, bool& changed) -> long {
        wsi::reg::Key* found = keyOf(h, k);
        if (found == nullptr) return ERROR_KEY_DELETED;
        for (auto it = found->values.begin(); it != found->values.end(); ++it) {
            if (wsi::equalNoCase(it->name, name)) {
                found->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {

LSTATUS deleteKey(HKEY key, LPCWSTR subKey, REGSAM view, bool recursive) {
    KeyHandle base;
    if (!lookup(key, base)) return ERROR_INVALID_HANDLE;
    KeyHandle target;
    if (!resolve(base, subKey, view, target)) return ERROR_FILE_NOT_FOUND;
    if (target.hive == "HKU") return ERROR_ACCESS_DENIED;
    if (base.hive == target.hive && base.hive != "HKU") {
        LSTATUS error = ERROR_SUCCESS;
        const auto hive = hiveOf(base, error);
        if (error != ERROR_SUCCESS) return error;
        if (hive->removedSince(base.path, base.generation)) return ERROR_KEY_DELETED;
    }
    if (wsi::reg::splitPath(target.path).empty()) return ERROR_ACCESS_DENIED;  // a hive's root stays
    if (!mayWrite(target.hive)) return ERROR_ACCESS_DENIED;
    return wsi::reg::writeHive(target.hive, [&](wsi::reg::Hive& h, bool& changed) -> long {
        // Checked again as written: the handle's key may have gone (and come again) meanwhile.
        if (base.hive == target.hive && h.removedSince(base.path, base.generation)) return ERROR_KEY_DELETED;
        wsi::reg::Key* found = h.find(target.path);
        if (found == nullptr) return ERROR_FILE_NOT_FOUND;
        if (!recursive && !found->children.empty()) return ERROR_ACCESS_DENIED;
        changed = h.remove(target.path);
        return ERROR_SUCCESS;
    });
}

}  // namespace

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    return deleteKey(key, subKey, 0, false);
}

LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM desired, DWORD reserved) {
    (void)reserved;
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    return deleteKey(key, subKey, desired & KEY_WOW64_RES, false);
}

LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey) { return deleteKey(key, subKey, 0, true); }

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classSize, PFILETIME lastWriteTime) {
    (void)reserved;
    std::shared_ptr<const wsi::reg::Hive> hive;
    const wsi::reg::Key* found = nullptr;
    if (LSTATUS rc = readKey(key, KEY_ENUMERATE_SUB_KEYS, hive, found)) return rc;
    if (index >= found->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = found->children.begin();
    std::advance(it, index);
    const LSTATUS rc = copyName(it->second->name, name, nameSize);
    if (rc != ERROR_SUCCESS) return rc;
    if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = 0;
    if (classSize != nullptr) *classSize = 0;
    giveTime(it->second->lastWrite, lastWriteTime);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    (void)reserved;
    std::shared_ptr<const wsi::reg::Hive> hive;
    const wsi::reg::Key* found = nullptr;
    if (LSTATUS rc = readKey(key, KEY_QUERY_VALUE, hive, found)) return rc;
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    const wsi::reg::Value& value = found->values[index];
    if (LSTATUS rc = copyName(value.name, valueName, valueNameSize)) return rc;
    if (type != nullptr) *type = value.type;
    return copyOut(value.data, data, dataSize);
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                         PFILETIME lastWriteTime) {
    (void)reserved;
    std::shared_ptr<const wsi::reg::Hive> hive;
    const wsi::reg::Key* found = nullptr;
    if (LSTATUS rc = readKey(key, KEY_QUERY_VALUE, hive, found)) return rc;
    DWORD longestKey = 0;
    for (const auto& [folded, child] : found->children) longestKey = std::max<DWORD>(longestKey, static_cast<DWORD>(child->name.size()));
    DWORD longestName = 0;
    DWORD longestData = 0;
    for (const auto& v : found->values) {
        longestName = std::max<DWORD>(longestName, static_cast<DWORD>(v.name.size()));
        longestData = std::max<DWORD>(longestData, static_cast<DWORD>(v.data.size()));
    }
    if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = 0;
    if (classSize != nullptr) *classSize = 0;
    if (subKeys != nullptr) *subKeys = static_cast<DWORD>(found->children.size());
    if (maxSubKeyLength != nullptr) *maxSubKeyLength = longestKey;
    if (maxClassLength != nullptr) *maxClassLength = 0;
    if (values != nullptr) *values = static_cast<DWORD>(found->values.size());
    if (maxValueNameLength != nullptr) *maxValueNameLength = longestName;
    if (maxValueLength != nullptr) *maxValueLength = longestData;
    if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
    giveTime(found->lastWrite, lastWriteTime);
    return ERROR_SUCCESS;
}

LSTATUS RegGetKeySecurity(HKEY key, SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor, LPDWORD size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    if ((parts & SACL_SECURITY_INFORMATION) != 0) return ERROR_PRIVILEGE_NOT_HELD;
    KeyHandle k;
    if (!lookup(key, k)) return ERROR_INVALID_HANDLE;
    std::shared_ptr<const wsi::reg::Hive> hive;
    const wsi::reg::Key* found = nullptr;
    if (LSTATUS rc = readKey(key, READ_CONTROL, hive, found)) return rc;
    const std::string bytes = wsi::selfRelativeDescriptor(found->dacl ? *found->dacl : hiveList(k.hive), parts);
    if (descriptor == nullptr || *size < bytes.size()) {
        *size = static_cast<DWORD>(bytes.size());
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(descriptor, bytes.data(), bytes.size());
    *size = static_cast<DWORD>(bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS RegSetKeySecurity(HKEY key, SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor) {
    if (descriptor == nullptr) return ERROR_INVALID_PARAMETER;
    // Only the list of the key itself is kept; owners and audit lists are not.
    if ((parts & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION)) != 0)
        return ERROR_CALL_NOT_IMPLEMENTED;
    if ((parts & DACL_SECURITY_INFORMATION) == 0) return ERROR_SUCCESS;
    KeyHandle k;
    if (LSTATUS rc = useKey(key, WRITE_DAC, true, k)) return rc;
    const SECURITY_ATTRIBUTES sa = {sizeof sa, descriptor, FALSE};
    std::optional<wsi::DaclRecord> given;
    if (!wsi::daclOfAttributes(&sa, given)) return ERROR_INVALID_PARAMETER;
    return wsi::reg::writeHive(k.hive, [&](wsi::reg::Hive& h, bool& changed) -> long {
        wsi::reg::Key* found = keyOf(h, k);
        if (found == nullptr) return ERROR_KEY_DELETED;
        if (given) {
            if ((parts & PROTECTED_DACL_SECURITY_INFORMATION) != 0) given->isProtected = true;
            if ((parts & UNPROTECTED_DACL_SECURITY_INFORMATION) != 0) given->isProtected = false;
            // An unprotected list keeps what the key inherited.
            if (!given->isProtected)
                for (const auto& ace : (found->dacl ? *found->dacl : hiveList(k.hive)).entries)
                    if ((ace.flags & INHERITED_ACE) != 0) given->entries.push_back(ace);
        }
        // A null list: the hive's rules alone, as for a key that never had one.
        found->dacl = std::move(given);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegFlushKey(HKEY key) {
    std::shared_ptr<const wsi::reg::Hive> hive;
    const wsi::reg::Key* found = nullptr;
    return readKey(key, 0, hive, found);
}
