#include "ui/gv2/monitor.h"

namespace Morv::gv2 {

namespace {

// The extended monitor record: the plain one followed by the device name.
struct monitor_info_ex : MONITORINFO {
    WCHAR szDevice[32];
};
static_assert(sizeof(monitor_info_ex) == 104, "the extended monitor record is 104 bytes");

}  // namespace

HMONITOR monitor_from_point(POINT point, DWORD flags) { return MonitorFromPoint(point, flags); }

RECT monitor_work_area(HMONITOR monitor) {
    if (monitor == nullptr) return RECT{0, 0, 0, 0};
    monitor_info_ex info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return RECT{0, 0, 0, 0};
    return info.rcWork;
}

}  // namespace Morv::gv2
