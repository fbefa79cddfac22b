// Security descriptors for what holds secrets or rows in clear: only the named accounts get in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Morv {

// A self-relative descriptor whose access list, protected from inheritance, grants the rights to
// each of the well-known SIDs and to nobody else; empty when it cannot be built.
std::vector<uint8_t> protectedDescriptor(std::initializer_list<PSID> sids, DWORD rights, DWORD inheritance);
// The same with rights of each SID's own.
std::vector<uint8_t> protectedDescriptor(const std::vector<std::pair<PSID, DWORD>>& grants, DWORD inheritance);

}  // namespace Morv
