// Self-relative security descriptors for the tests that create objects with one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "aclapi.h"
#include "sddl.h"
#include "windows.h"

namespace {

struct Grant {
    const char16_t* sid;
    ACCESS_MODE mode;
    DWORD rights;
};

// A self-relative descriptor with the given entries, inheritable by sub-keys.
inline std::vector<BYTE> descriptor(std::initializer_list<Grant> grants, bool isProtected = true) {
    std::vector<EXPLICIT_ACCESS_W> entries;
    // The entries hold only pointers to the SIDs, so these are kept until SetEntriesInAclW has
    // built the list and are freed at the end.
    std::vector<PSID> sids;
    for (const Grant& g : grants) {
        PSID sid = nullptr;
        EXPECT_TRUE(ConvertStringSidToSidW(g.sid, &sid));
        sids.push_back(sid);
        EXPLICIT_ACCESS_W e = {};
        e.grfAccessPermissions = g.rights;
        e.grfAccessMode = g.mode;
        e.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        // With TRUSTEE_IS_SID this field carries the SID's address, not a text, hence the cast.
        e.Trustee.ptstrName = static_cast<LPWSTR>(sid);
        entries.push_back(e);
    }
    PACL acl = nullptr;
    EXPECT_EQ(SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_RELATIVE header = {};
    header.Revision = 1;
    header.Control = SE_DACL_PRESENT | SE_SELF_RELATIVE | (isProtected ? SE_DACL_PROTECTED : 0);
    // An offset from the start of the descriptor, not a pointer: the list follows the 20-byte
    // header directly, so it is 20. The owner, group and SACL offsets stay 0, which means they are
    // absent.
    header.Dacl = sizeof header;
    // One block holds header and list, so the result can be copied or moved freely; AclSize covers
    // the list's own header and its entries.
    std::vector<BYTE> out(sizeof header + acl->AclSize);
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + sizeof header, acl, acl->AclSize);
    LocalFree(acl);
    for (PSID sid : sids) LocalFree(sid);
    return out;
}

}  // namespace
