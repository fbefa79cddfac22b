// The access-control list of each file and folder of the machine, kept with the file itself
// (the extended attribute user.wsi.dacl) so that it goes with the file when it is moved or
// deleted. The record is text: "WSI dacl 1", "protected" when nothing is inherited, then one
// line per entry "<A|D> <flags hex> <mask hex> <SID text>". A record that cannot be read
// fails closed (ERROR_INVALID_SECURITY_DESCR), never as "no list".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wsi/security_api.h"
#include "wsi/types.h"

namespace wsi {

struct AceRecord {
    bool allow = true;
    BYTE flags = 0;
    DWORD mask = 0;
    std::string sid;  // binary, as in an entry
};

struct DaclRecord {
    bool isProtected = false;
    std::vector<AceRecord> entries;
};

// 0 or a Windows error; a file or folder without a record gets the default list.
DWORD readDacl(std::u16string_view windowsPath, DaclRecord& dacl);
DWORD writeDacl(std::u16string_view windowsPath, const DaclRecord& dacl);

// The access list a security descriptor carries (self-relative or absolute). None when it has
// no list or a null one; false when it is malformed.
bool daclOfAttributes(const SECURITY_ATTRIBUTES* security, std::optional<DaclRecord>& out);
// What a file or folder made in the root of a drive without a descriptor of its own (or with
// one that is not protected) inherits there, as Windows sets up its system drive's root.
DaclRecord driveRootInheritance(bool folder);
// Whether a list lets anyone but the file's owner side in: it inherits, or it grants Everyone,
// Authenticated Users or Users. A new host file whose list does not is created 0600.
bool sharedBeyondOwner(const DaclRecord& dacl);

// The record's text form (header line first) and back, for stores that keep records inside
// their own files (the registry's hives).
std::string daclText(const DaclRecord& dacl);
bool parseDaclText(const std::string& text, DaclRecord& dacl);

// The rights a list grants the calling process, checked as Windows does: entries in order,
// only those naming a SID of the token (the user's own SID, Everyone, Authenticated Users,
// Users, SYSTEM for a process running as SYSTEM, Administrators only while elevated or as
// SYSTEM), inherit-only entries skipped, a denial of a right not yet granted refusing it.
// Generic rights in entries and in desired are first mapped by genericMap (read, write,
// execute, all). With maximumAllowed every right the list grants is answered; otherwise
// desired when all of it is granted, else 0.
DWORD grantedAccess(const DaclRecord& dacl, DWORD desired, bool maximumAllowed, const DWORD (&genericMap)[4]);

// The entries of a list in the Windows layout (null: none); false when it is malformed.
bool readAcl(ACL* acl, std::vector<AceRecord>& entries);

// A self-relative descriptor with the parts asked for: the list, the owner (Administrators)
// and the group (SYSTEM).
std::string selfRelativeDescriptor(const DaclRecord& dacl, SECURITY_INFORMATION parts);

// A binary SID from its text form and back; false / empty for a malformed one.
bool sidFromText(std::u16string_view text, std::string& sid);
std::u16string sidToText(const void* sid);
// Whether the bytes hold a valid SID of at most the given size.
bool validSid(const void* sid, size_t available = 8 + 4 * 15);

}  // namespace wsi
