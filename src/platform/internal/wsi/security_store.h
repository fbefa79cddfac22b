// The access-control list of each file and folder of the machine, kept with the file itself
// (the extended attribute user.wsi.dacl) so that it goes with the file when it is moved or
// deleted. The record is text: "WSI dacl 1", "protected" when nothing is inherited, then one
// line per entry "<A|D> <flags hex> <mask hex> <SID text>". A record that cannot be read
// fails closed (ERROR_INVALID_SECURITY_DESCR), never as "no list".
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// A binary SID from its text form and back; false / empty for a malformed one.
bool sidFromText(std::u16string_view text, std::string& sid);
std::u16string sidToText(const void* sid);
// Whether the bytes hold a valid SID of at most the given size.
bool validSid(const void* sid, size_t available = 8 + 4 * 15);

}  // namespace wsi
