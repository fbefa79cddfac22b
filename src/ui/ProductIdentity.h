// The identity of the installed build (OEM, product type, certificate flags, wording variant)
// and the names derived from it.
//
// The record is filled once on the user-interface thread at start-up, before any worker
// thread starts, and only read afterwards; there is no lock.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

struct ProductIdentity {
    int32_t oemCode = 0;        // 0 to 55 or 1000 to 1022
    uint32_t productType = 1;   // 0 to 9; 7 is the remote-access client, 9 the mobile player
    uint32_t certFlags = 0;     // option bits of the build; 0x40 and 0x80 select second names
    int32_t variant = 0;        // wording variant; 20 selects the second Japanese wording

    // Stores each value that is in range and keeps the old one of a refused field; true only
    // when both were stored. The caller sets certFlags (and variant) itself.
    bool set(int32_t oemCode, uint32_t productType);
};

// The process-wide identity.
extern ProductIdentity productIdentity;

constexpr uint32_t productTypeClient = 7;
constexpr uint32_t productTypeMobilePlayer = 9;

// The product's display name; never null.
const char16_t* productDisplayName(int32_t oemCode, uint32_t productType, uint32_t certFlags);

// The name the installed program is shown under (shortcuts, dialogs).
Q7String clientProgramName(const ProductIdentity& identity);

// The file name of the player program, without ".exe".
const char16_t* playerProgramName(int32_t oemCode);

// The folder name of the client's installer package.
Q7String rmsProgramName(const ProductIdentity& identity);

// The OEM number that the suite's service product informations carry.
int32_t oemSiteCode(int32_t oemCode, uint32_t productType);

// The name of the device name-registration service of the OEM's devices; some come from the
// current string table.
const char16_t* nameServiceKindName(int32_t oemCode);

// The default server of that name service.
void nameServiceDefaultServer(int32_t oemCode, Q7String& host, uint16_t& port);

}  // namespace Morv
