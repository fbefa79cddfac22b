// The monitor queries that keep a tip window on screen.
#pragma once

#include <windows.h>

namespace Morv::gv2 {

// MonitorFromPoint with the flags.
HMONITOR monitor_from_point(POINT point, DWORD flags);
// The monitor's work area; all zeros for a null monitor or a failed query.
RECT monitor_work_area(HMONITOR monitor);

}  // namespace Morv::gv2
