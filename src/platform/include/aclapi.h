// The discretionary access-control lists of files and folders. Each file and folder of the
// machine keeps its list as a record of its own; one that never got a list has the list a
// program folder gets at set-up (LocalSystem and Administrators full control, Authenticated
// Users modify, Users read and execute, all inherited). A list handed out (the descriptor of
// GetNamedSecurityInfoW, the list of SetEntriesInAclW) is freed with LocalFree.
#pragma once

#include "accctrl.h"
#include "wsi/base_api.h"

DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo,
                            PSID* owner, PSID* group, PACL* dacl, PACL* sacl,
                            PSECURITY_DESCRIPTOR* securityDescriptor);
// The same of an open file or folder, by its handle (which needs READ_CONTROL); only
// SE_FILE_OBJECT handles are known.
DWORD GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo, PSID* owner,
                      PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* securityDescriptor);
DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION securityInfo,
                            PSID owner, PSID group, PACL dacl, PACL sacl);
// Merges the entries into the old list (may be null) in the order Windows keeps: explicit
// denials, explicit grants, then the inherited entries.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl);
