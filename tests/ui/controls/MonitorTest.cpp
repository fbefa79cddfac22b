// The work area of the monitor under a point.
#include <windows.h>

#include "ControlsMachine.h"
#include "ui/gv2/monitor.h"

using namespace Morv;

namespace {

// Looks up the monitor under a point and the work area it leaves for windows, on a machine given a
// work area that starts 30 pixels down. The lookup's flag decides what a point outside the monitor
// gives: null or the nearest one.
class Monitor : public controlstest::ControlsMachine {};

TEST_F(Monitor, WorkAreaOfTheMonitorUnderAPoint) {
    wsi::testkit::MachineBuilder builder;
    builder.set("screen", "workArea", "0,30,1920,1080");
    build(builder);
    const HMONITOR inside = gv2::monitor_from_point(POINT{100, 100}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(inside, nullptr);
    const RECT work = gv2::monitor_work_area(inside);
    EXPECT_EQ(work.top, 30);
    EXPECT_EQ(work.right, 1920);
    EXPECT_EQ(gv2::monitor_from_point(POINT{-5000, 0}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(gv2::monitor_from_point(POINT{-5000, 0}, MONITOR_DEFAULTTONEAREST), inside);
}

TEST_F(Monitor, NullOrUnknownMonitorGivesAnEmptyArea) {
    for (HMONITOR monitor : {static_cast<HMONITOR>(nullptr), reinterpret_cast<HMONITOR>(uintptr_t{0x77})}) {
        const RECT work = gv2::monitor_work_area(monitor);
        // The four values joined by OR are 0 only if each of them is 0.
        EXPECT_EQ(work.left | work.top | work.right | work.bottom, 0);
    }
}

}  // namespace
