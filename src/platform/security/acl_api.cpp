// advapi32's access-control functions over the per-file records.
#include <cstring>
#include <string>
#include <vector>

#include "aclapi.h"
#include "sddl.h"
#include "windows.h"
#include "wsi/machine.h"
#include "wsi/security_store.h"

namespace {

// Translates between the per-file list records, kept as vectors of entries, and the packed ACLs,
// SIDs and security descriptors that Windows callers exchange. Incoming ACLs are checked by
// IsValidAcl before readAcl turns them into entries; outgoing ones are measured with aclSize and
// then laid down by writeAcl. The named-object calls fetch or replace a record through the store,
// while SetEntriesInAclW works purely in memory. Results handed to callers live in LocalAlloc
// blocks that the caller releases.
constexpr size_t kAceFixed = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);

// The length is passed explicitly because a binary SID contains zero bytes. A SID that fails
// validation has length 0 and gives an empty string.
std::string sidBytes(PSID sid) { return std::string(static_cast<const char*>(sid), GetLengthSid(sid)); }

using wsi::readAcl;

// Must agree with what writeAcl lays down, since callers allocate exactly this much. One entry for
// S-1-5-18, a 12-byte SID, takes 8 + 12 = 20 bytes, so the whole list takes 8 + 20 = 28.
size_t aclSize(const std::vector<wsi::AceRecord>& entries) {
    size_t size = sizeof(ACL);
    for (const auto& e : entries) size += kAceFixed + e.sid.size();
    return size;
}

// Writes the list at the place given (room for aclSize bytes).
void writeAcl(const std::vector<wsi::AceRecord>& entries, BYTE* at) {
    // The ACL's reserved fields are not written here, so the memory must already be zeroed, as
    // both callers arrange.
    auto* acl = reinterpret_cast<ACL*>(at);
    acl->AclRevision = ACL_REVISION;
    acl->AclSize = static_cast<WORD>(aclSize(entries));
    acl->AceCount = static_cast<WORD>(entries.size());
    BYTE* next = at + sizeof(ACL);
    for (const auto& e : entries) {
        ACE_HEADER header{static_cast<BYTE>(e.allow ? ACCESS_ALLOWED_ACE_TYPE : ACCESS_DENIED_ACE_TYPE), e.flags,
                          static_cast<WORD>(kAceFixed + e.sid.size())};
        std::memcpy(next, &header, sizeof header);
        std::memcpy(next + sizeof header, &e.mask, sizeof e.mask);
        std::memcpy(next + kAceFixed, e.sid.data(), e.sid.size());
        next += header.AceSize;
    }
}

bool isFileObject(LPCWSTR name, SE_OBJECT_TYPE type) { return name != nullptr && type == SE_FILE_OBJECT; }

}  // namespace

namespace wsi {

// Appends to entries and leaves what is there in place. A null list succeeds and adds nothing, so
// a caller for whom null means something else has to test for it first. Validation comes before
// the loop, which is why the result of GetAce is not checked.
bool readAcl(PACL acl, std::vector<AceRecord>& entries) {
    if (acl == nullptr) return true;
    if (!IsValidAcl(acl)) return false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        LPVOID raw = nullptr;
        GetAce(acl, i, &raw);
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        entries.push_back({ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceFlags, ace->Mask,
                           sidBytes(const_cast<DWORD*>(&ace->SidStart))});
    }
    return true;
}

// Builds one block in the order header, list, owner, group, and records each part as an offset
// from the block's start, so the bytes stay valid wherever they are copied. With a 28-byte list
// the header ends at 20, the owner starts at 48 and, being 16 bytes long, puts the group at 64;
// the total is 76.
std::string selfRelativeDescriptor(const DaclRecord& record, SECURITY_INFORMATION parts) {
    // The machine's objects belong to the Administrators, their group is SYSTEM.
    std::string ownerSid, groupSid;
    if ((parts & OWNER_SECURITY_INFORMATION) != 0) sidFromText(u"S-1-5-32-544", ownerSid);
    if ((parts & GROUP_SECURITY_INFORMATION) != 0) sidFromText(u"S-1-5-18", groupSid);
    // An absent list leaves the present flag clear and the offset 0. A list that exists but has no
    // entries is still written, as a bare ACL header: the first lets everybody in, the second
    // nobody.
    const bool withDacl = (parts & DACL_SECURITY_INFORMATION) != 0 && !record.absent;
    const size_t head = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
    const size_t aclBytes = withDacl ? aclSize(record.entries) : 0;
    std::string block(head + aclBytes + ownerSid.size() + groupSid.size(), '\0');
    auto* at = reinterpret_cast<BYTE*>(block.data());
    SECURITY_DESCRIPTOR_RELATIVE sd = {};
    sd.Revision = 1;
    sd.Control = SE_SELF_RELATIVE;
    if (withDacl) {
        sd.Control |= SE_DACL_PRESENT | (record.isProtected ? SE_DACL_PROTECTED : 0);
        sd.Dacl = static_cast<DWORD>(head);
        writeAcl(record.entries, at + head);
    }
    if (!ownerSid.empty()) {
        sd.Owner = static_cast<DWORD>(head + aclBytes);
        std::memcpy(at + sd.Owner, ownerSid.data(), ownerSid.size());
    }
    if (!groupSid.empty()) {
        sd.Group = static_cast<DWORD>(head + aclBytes + ownerSid.size());
        std::memcpy(at + sd.Group, groupSid.data(), groupSid.size());
    }
    // The header goes in last because its offsets and control bits are filled in while the parts
    // are placed.
    std::memcpy(at, &sd, sizeof sd);
    return block;
}

}  // namespace wsi

BOOL IsValidSid(PSID sid) { return wsi::validSid(sid) ? TRUE : FALSE; }

DWORD GetLengthSid(PSID sid) {
    // The second byte of a SID counts its sub-authorities, four bytes each after a fixed eight:
    // S-1-5-32-544 has two, giving 8 + 8 = 16.
    return wsi::validSid(sid) ? 8u + 4u * static_cast<const BYTE*>(sid)[1] : 0u;
}

BOOL EqualSid(PSID a, PSID b) {
    if (!wsi::validSid(a) || !wsi::validSid(b)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // Clears the error so that a caller getting FALSE can tell two different SIDs from an invalid
    // one.
    SetLastError(ERROR_SUCCESS);
    return GetLengthSid(a) == GetLengthSid(b) && std::memcmp(a, b, GetLengthSid(a)) == 0;
}

BOOL IsValidAcl(PACL acl) {
    if (acl == nullptr || acl->AclRevision < ACL_REVISION || acl->AclSize < sizeof(ACL)) return FALSE;
    const BYTE* at = reinterpret_cast<const BYTE*>(acl) + sizeof(ACL);
    const BYTE* end = reinterpret_cast<const BYTE*>(acl) + acl->AclSize;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER header{};
        // The fixed part must fit in what remains before the header is read from it.
        if (end - at < static_cast<ptrdiff_t>(kAceFixed)) return FALSE;
        std::memcpy(&header, at, sizeof header);
        // The lower bound keeps the subtraction on the next line from wrapping and makes each
        // round move forward; the upper bound keeps the entry inside AclSize.
        if (header.AceSize < kAceFixed || header.AceSize > end - at) return FALSE;
        if (!wsi::validSid(at + kAceFixed, header.AceSize - kAceFixed)) return FALSE;
        at += header.AceSize;
    }
    return TRUE;
}

// The pointer handed back lies inside the caller's own list and is not to be freed. Entries vary
// in length, so the index is reached by adding up sizes: index 2 behind entries of 20 and 24 bytes
// lies at 8 + 44 = 52.
BOOL GetAce(PACL acl, DWORD index, LPVOID* ace) {
    if (ace == nullptr || !IsValidAcl(acl) || index >= acl->AceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BYTE* at = reinterpret_cast<BYTE*>(acl) + sizeof(ACL);
    for (DWORD i = 0; i < index; ++i) at += reinterpret_cast<ACE_HEADER*>(at)->AceSize;
    *ace = at;
    return TRUE;
}

BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text) {
    if (text == nullptr || !wsi::validSid(sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    const std::u16string form = wsi::sidToText(sid);
    // One extra character holds the terminator; S-1-5-18 needs nine.
    auto* out = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (form.size() + 1) * sizeof(WCHAR)));
    if (out == nullptr) return FALSE;
    std::memcpy(out, form.c_str(), (form.size() + 1) * sizeof(WCHAR));
    *text = out;
    return TRUE;
}

BOOL ConvertStringSidToSidW(LPCWSTR text, PSID* sid) {
    std::string binary;
    if (text == nullptr || sid == nullptr || !wsi::sidFromText(text, binary)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    *sid = LocalAlloc(LMEM_FIXED, binary.size());
    if (*sid == nullptr) return FALSE;
    std::memcpy(*sid, binary.data(), binary.size());
    return TRUE;
}

DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo,
                            PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                            PSECURITY_DESCRIPTOR* securityDescriptor) {
    // The descriptor pointer is required because the other results point into its block, and the
    // caller needs it to free them.
    if (!isFileObject(objectName, objectType) || securityDescriptor == nullptr ||
        (securityInfo & SACL_SECURITY_INFORMATION) != 0)
        return ERROR_INVALID_PARAMETER;
    wsi::DaclRecord record;
    // An object without a record of its own still answers here, with its inherited or default
    // list.
    if (const DWORD error = wsi::readDacl(objectName, record); error != ERROR_SUCCESS) return error;
    return wsi::handOutDescriptor(record, securityInfo, owner, group, dacl, sacl, securityDescriptor);
}

DWORD wsi::handOutDescriptor(const DaclRecord& record, SECURITY_INFORMATION securityInfo, PSID* owner, PSID* group,
                             PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* securityDescriptor) {
    const std::string bytes = wsi::selfRelativeDescriptor(record, securityInfo);
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes.size()));
    if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(block, bytes.data(), bytes.size());
    const auto* sd = reinterpret_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(block);
    // Offset 0 means the part was not asked for or, for the list, is absent; the caller then gets
    // null. Otherwise the pointers share the one block and die with it.
    if (dacl != nullptr) *dacl = sd->Dacl != 0 ? reinterpret_cast<PACL>(block + sd->Dacl) : nullptr;
    if (owner != nullptr) *owner = sd->Owner != 0 ? block + sd->Owner : nullptr;
    if (group != nullptr) *group = sd->Group != 0 ? block + sd->Group : nullptr;
    if (sacl != nullptr) *sacl = nullptr;
    *securityDescriptor = block;
    return ERROR_SUCCESS;
}

DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo,
                            PSID owner, PSID group, PACL dacl, PACL sacl) {
    (void)owner;
    (void)group;
    (void)sacl;
    if (!isFileObject(objectName, objectType)) return ERROR_INVALID_PARAMETER;
    // Only the list of the file or folder itself is kept; owners and audit lists are not.
    if ((securityInfo & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION)) != 0)
        return ERROR_CALL_NOT_IMPLEMENTED;
    if ((securityInfo & DACL_SECURITY_INFORMATION) == 0) return ERROR_SUCCESS;
    wsi::DaclRecord record;
    // Null is refused here because readAcl would take it for an empty list, turning access for
    // everybody into access for nobody.
    if (dacl == nullptr || !readAcl(dacl, record.entries)) return ERROR_INVALID_ACL;
    // Entries marked inherited in the given list are not taken; inheritance comes from above.
    std::erase_if(record.entries, [](const wsi::AceRecord& ace) { return (ace.flags & INHERITED_ACE) != 0; });
    // The new list depends on the current one, so it is built inside the callback; replaceDacl
    // then writes it and renews what objects below a folder inherit.
    return wsi::replaceDacl(objectName, [&](const wsi::DaclRecord& current) {
        wsi::DaclRecord next = record;
        // A request to protect wins and drops the inherited entries. With neither protection flag
        // given, the object keeps its present state.
        if ((securityInfo & PROTECTED_DACL_SECURITY_INFORMATION) != 0) {
            next.isProtected = true;
        } else {
            // An unprotected list keeps what the object inherited.
            next.isProtected = (securityInfo & UNPROTECTED_DACL_SECURITY_INFORMATION) == 0 && current.isProtected;
            // Inherited entries go behind the explicit ones, as access checks take entries in list
            // order.
            if (!next.isProtected)
                for (const auto& ace : current.entries)
                    if ((ace.flags & INHERITED_ACE) != 0) next.entries.push_back(ace);
        }
        return next;
    });
}

// Applies the requests in order to a working copy of the old list, then merges everything into a
// new block. The old list is left untouched, and newAcl is set only on success.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl) {
    if (newAcl == nullptr || (count > 0 && entries == nullptr)) return ERROR_INVALID_PARAMETER;
    std::vector<wsi::AceRecord> old;
    if (!readAcl(oldAcl, old)) return ERROR_INVALID_ACL;
    std::vector<wsi::AceRecord> denials, grants;
    // Inherited entries are spared: they belong to a folder above and cannot be changed through
    // this object's list.
    auto forget = [&old](const std::string& sid, bool allowOnly) {
        std::erase_if(old, [&](const wsi::AceRecord& ace) {
            return (ace.flags & INHERITED_ACE) == 0 && ace.sid == sid && (!allowOnly || ace.allow);
        });
    };
    for (ULONG i = 0; i < count; ++i) {
        const EXPLICIT_ACCESS_W& entry = entries[i];
        if (entry.Trustee.TrusteeForm != TRUSTEE_IS_SID) return ERROR_NONE_MAPPED;
        // For this trustee form the name field carries a SID pointer instead of text.
        PSID sid = entry.Trustee.ptstrName;
        if (!wsi::validSid(sid)) return ERROR_INVALID_SID;
        const std::string bytes = sidBytes(sid);
        // Keeps the four inheritance bits and clears INHERITED_ACE, so a new entry counts as
        // explicit in the merge below.
        const BYTE flags = static_cast<BYTE>(entry.grfInheritance & 0x0F);
        switch (entry.grfAccessMode) {
        case GRANT_ACCESS: {
            // Adds to what the trustee is granted already.
            DWORD mask = entry.grfAccessPermissions;
            // The old rights must be gathered before forget removes them. Explicit grants of 0x1
            // and 0x2 plus a request for 0x4 become a single entry of 0x7, carrying the request's
            // inheritance flags.
            for (const auto& ace : old)
                if ((ace.flags & INHERITED_ACE) == 0 && ace.allow && ace.sid == bytes) mask |= ace.mask;
            forget(bytes, true);
            if (mask != 0) grants.push_back({true, flags, mask, bytes});
            break;
        }
        case SET_ACCESS:
            // Replaces every explicit entry of the trustee; no rights leave none at all.
            forget(bytes, false);
            // Requests made earlier in the same call for this trustee are cancelled too, so the
            // last SET_ACCESS stands.
            std::erase_if(denials, [&](const wsi::AceRecord& ace) { return ace.sid == bytes; });
            std::erase_if(grants, [&](const wsi::AceRecord& ace) { return ace.sid == bytes; });
            if (entry.grfAccessPermissions != 0) grants.push_back({true, flags, entry.grfAccessPermissions, bytes});
            break;
        case DENY_ACCESS:
            denials.push_back({false, flags, entry.grfAccessPermissions, bytes});
            break;
        case REVOKE_ACCESS:
            forget(bytes, false);
            std::erase_if(grants, [&](const wsi::AceRecord& ace) { return ace.sid == bytes; });
            break;
        default:
            return ERROR_INVALID_PARAMETER;
        }
    }
    std::vector<wsi::AceRecord> merged;
    auto take = [&merged](const std::vector<wsi::AceRecord>& from, int kind) {
        // kind 0: explicit denials, 1: explicit grants, 2: inherited entries
        for (const auto& ace : from) {
            const bool inherited = (ace.flags & INHERITED_ACE) != 0;
            if ((kind == 2) == inherited && (kind == 2 || ace.allow == (kind == 1))) merged.push_back(ace);
        }
    };
    // Explicit denials come first, then explicit grants, then inherited entries in their old
    // order. A check settles each right by the first entry that mentions it, so a denial placed
    // after a grant would have no effect.
    take(denials, 0);
    take(old, 0);
    take(grants, 1);
    take(old, 1);
    take(old, 2);
    const size_t size = aclSize(merged);
    // AclSize is a 16-bit field; a larger list would be written with a truncated size.
    if (size > 0xFFFF) return ERROR_INVALID_PARAMETER;
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size));
    if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    writeAcl(merged, block);
    *newAcl = reinterpret_cast<PACL>(block);
    return ERROR_SUCCESS;
}
