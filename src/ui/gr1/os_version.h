// The Windows version the process runs on, with its display name and WOW64 state, and the
// check that the user is an administrator.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

class os_version {
public:
    // The process-wide record, built on first use.
    static const os_version& instance();

    os_version();
    void load();
    tstring edition_name() const;
    bool is_vista_or_later() const;
    bool is_at_least(DWORD major, DWORD minor) const;

    OSVERSIONINFOEXW info = {};
    tstring name;
    bool is_wow64 = false;
};

}  // namespace Morv::gr1

// True when the user belongs to the local Administrators group (with an elevated token).
bool isUserAdministrator();
