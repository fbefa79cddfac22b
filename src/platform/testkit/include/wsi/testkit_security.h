// The test kit's access-control lists: give a file or folder of the current machine a list,
// and read back the list a run left on it.
#pragma once

#include <string>
#include <vector>

#include "wsi/types.h"

namespace wsi::testkit {

struct AclEntry {
    bool allow = true;
    BYTE flags = 0;
    DWORD mask = 0;
    std::u16string sid;  // text form, "S-1-1-0"
    bool operator==(const AclEntry&) const = default;
};

struct AclState {
    bool isProtected = false;
    std::vector<AclEntry> entries;
    // No list at all, as on a volume without lists: everyone may do everything, and what is
    // made below has none either.
    bool absent = false;
};

void setAcl(const std::u16string& windowsPath, const AclState& acl);
// Throws when the path is missing or its record cannot be read.
AclState acl(const std::u16string& windowsPath);

}  // namespace wsi::testkit
