/*
 * Builds a self-relative security descriptor in one byte vector: a header followed directly by the
 * access list that SetEntriesInAclW makes from the grants. The overload taking plain SIDs pairs
 * each with the same rights and hands over to the other.
 */
#include "Q7Foundation/ProtectedDescriptor.h"

#include <aclapi.h>

#include <cstring>

namespace Morv {

EXPLICIT_ACCESS_W grantEntry(PSID sid, DWORD rights, DWORD inheritance) {
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = rights;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = inheritance;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // With TRUSTEE_IS_SID this field holds the SID pointer itself, so the SID must outlive the
    // entry's use.
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    return entry;
}

std::vector<uint8_t> protectedDescriptor(std::initializer_list<PSID> sids, DWORD rights, DWORD inheritance) {
    std::vector<std::pair<PSID, DWORD>> grants;
    for (PSID sid : sids) grants.emplace_back(sid, rights);
    return protectedDescriptor(grants, inheritance);
}

std::vector<uint8_t> protectedDescriptor(const std::vector<std::pair<PSID, DWORD>>& grants, DWORD inheritance) {
    std::vector<uint8_t> descriptor;
    std::vector<EXPLICIT_ACCESS_W> entries;
    for (const auto& [sid, rights] : grants) {
        // One null SID yields an empty result, not a descriptor lacking that grant.
        if (sid == nullptr) return descriptor;
        entries.push_back(grantEntry(sid, rights, inheritance));
    }
    PACL acl = nullptr;
    if (SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl) == ERROR_SUCCESS &&
        acl != nullptr) {
        SECURITY_DESCRIPTOR_RELATIVE header = {};
        header.Revision = 1;
        header.Control = SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_SELF_RELATIVE;
        // An offset from the descriptor's start, not a pointer: the header takes 20 bytes, so a
        // 52-byte list fills bytes 20 to 71. Owner, group and SACL stay 0, meaning absent.
        header.Dacl = sizeof header;
        descriptor.resize(sizeof header + acl->AclSize);
        std::memcpy(descriptor.data(), &header, sizeof header);
        std::memcpy(descriptor.data() + sizeof header, acl, acl->AclSize);
    }
    // LocalFree accepts null, so the failure path needs no check.
    LocalFree(acl);
    return descriptor;
}

}  // namespace Morv
