// Security descriptors for what holds secrets or rows in clear: only the named accounts get in.
#pragma once

#include <aclapi.h>
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Morv {

// An entry that sets the rights of the SID (a well-known one), passed on as the inheritance says.
EXPLICIT_ACCESS_W grantEntry(PSID sid, DWORD rights, DWORD inheritance);
// A self-relative descriptor whose access list, protected from inheritance, grants the rights to
// each of the well-known SIDs and to nobody else; empty when it cannot be built.
std::vector<uint8_t> protectedDescriptor(std::initializer_list<PSID> sids, DWORD rights, DWORD inheritance);
// The same with rights of each SID's own.
std::vector<uint8_t> protectedDescriptor(const std::vector<std::pair<PSID, DWORD>>& grants, DWORD inheritance);

}  // namespace Morv
