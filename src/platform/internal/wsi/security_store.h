// The access-control list of each file and folder of the machine, kept with the file itself
// (the extended attribute user.wsi.dacl) so that it goes with the file when it is moved or
// deleted. The record is text: "WSI dacl 1", "protected" when nothing is inherited, then one
// line per entry "<A|D> <flags hex> <mask hex> <SID text>". A record that cannot be read
// fails closed (ERROR_INVALID_SECURITY_DESCR), never as "no list".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wsi/security_api.h"
#include "wsi/types.h"

namespace wsi {

struct DrivePath;

struct AceRecord {
    bool allow = true;
    BYTE flags = 0;
    DWORD mask = 0;
    std::string sid;  // binary, as in an entry
};

struct DaclRecord {
    bool isProtected = false;
    std::vector<AceRecord> entries;
    // A volume without access lists (a FAT stick, a disc): no list at all, which lets everyone
    // do everything; what is made on it has none either. Its record reads "absent".
    bool absent = false;
};

// 0 or a Windows error. A file or folder without a record reads as what it inherits from the
// nearest folder above it with one (below the drive's root), else as the machine's default
// for the folders it was laid out with (only the system and the administrators may change
// them); a drive's root without a record reads as Windows' list of a system drive's root.
DWORD readDacl(std::u16string_view windowsPath, DaclRecord& dacl);
DWORD writeDacl(std::u16string_view windowsPath, const DaclRecord& dacl);
// The list of the file or folder open at the host descriptor: its own record, else what it
// inherits where it lies now.
DWORD readDaclOfOpen(int fd, DaclRecord& dacl);
// The record of a file or folder just made: the one open at the host descriptor (not O_PATH),
// or the entry name (no link) of the folder open at folder.
DWORD writeDaclOfOpen(int fd, const DaclRecord& dacl);
DWORD writeDaclIn(int folder, const std::string& name, const DaclRecord& dacl);
// After a folder's list changed: what the files and folders below it inherit is renewed, as
// Windows does when a list is set by name.
DWORD propagateInheritance(std::u16string_view windowsPath);
// Sets the list of the file or folder at the path to what make answers from its current list,
// and renews what is below it (propagateInheritance), the object looked up once.
DWORD replaceDacl(std::u16string_view windowsPath, const std::function<DaclRecord(const DaclRecord&)>& make);

// The access list a security descriptor carries (self-relative or absolute). None when it has
// no list or a null one; false when it is malformed.
bool daclOfAttributes(const SECURITY_ATTRIBUTES* security, std::optional<DaclRecord>& out);
// The list of a drive's root without a record of its own, as Windows sets up its system drive.
DaclRecord driveRootDacl();
// The entries a new file or folder inherits from its folder's list, as Windows passes them on:
// an object-inherit entry to files, a container-inherit entry to folders (passed further
// unless it is for one level), an object-inherit entry through a folder as inherit-only.
std::vector<AceRecord> inheritedEntries(const DaclRecord& parent, bool folder);
// The list of a new object: the given list (its own entries) with what it inherits from its
// folder's list unless the given list is protected; without a given list and anything to
// inherit, the creator's token's default (the system and the administrators, or the user).
DaclRecord newObjectDacl(const std::optional<DaclRecord>& given, const DaclRecord& parent, bool folder);
// The list to write on an object about to be made at the path: none (out empty) where it reads
// as what it inherits without a record of its own. 0 or a Windows error.
DWORD newObjectList(std::u16string_view windowsPath, const std::optional<DaclRecord>& given, bool folder,
                    std::optional<DaclRecord>& out);
// The same for a path already found below its drive (a file about to be made spares a second
// lookup of its name).
DWORD newObjectList(const DrivePath& path, const std::optional<DaclRecord>& given, bool folder,
                    std::optional<DaclRecord>& out);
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

// Whether the calling process's token holds the SID (binary) as an enabled group or as its user,
// as grantedAccess counts them.
bool tokenHolds(const std::string& sid);
// The list an object made without one and inheriting nothing gets: the creator's token's
// default, the system and the administrators (an elevated or SYSTEM creator) or the user, each
// with every right.
DaclRecord tokenDefaultDacl();

// The entries of a list in the Windows layout (null: none); false when it is malformed.
bool readAcl(ACL* acl, std::vector<AceRecord>& entries);

// A self-relative descriptor with the parts asked for: the list, the owner (Administrators)
// and the group (SYSTEM).
std::string selfRelativeDescriptor(const DaclRecord& dacl, SECURITY_INFORMATION parts);

// The descriptor GetNamedSecurityInfoW and GetSecurityInfo hand out (freed with LocalFree), with
// the parts asked for pointed into it. 0 or a Windows error.
DWORD handOutDescriptor(const DaclRecord& record, SECURITY_INFORMATION parts, PSID* owner, PSID* group, PACL* dacl,
                        PACL* sacl, PSECURITY_DESCRIPTOR* securityDescriptor);

// A binary SID from its text form and back; false / empty for a malformed one.
bool sidFromText(std::u16string_view text, std::string& sid);
std::u16string sidToText(const void* sid);
// Whether the bytes hold a valid SID of at most the given size.
bool validSid(const void* sid, size_t available = 8 + 4 * 15);

}  // namespace wsi
