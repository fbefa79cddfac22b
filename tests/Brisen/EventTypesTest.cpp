/*
 * Pins the numeric layout of event types, in which a level-one value in the upper 16 bits is
 * joined by OR with a level-two number in the lower 16. Expected values are written as literals,
 * so renumbering a constant fails here or, for two sums, already at compile time.
 */
#include <gtest/gtest.h>

#include "Brisen/EventTypes.h"

using namespace Morv;

static_assert((Event::L1_SYSTEM | Event::L2_SERVICE_ADDED) == 0x207D0u);
static_assert((Event::L1_DEVICE | Event::L2_ALARMIN_ON) == 199808u);

TEST(EventTypes, FullTypesSplitIntoTheirLevels) {
    const uint32_t motion = Event::L1_DEVICE | Event::L2_CAMERA_MOTION_DETECTION_ON;
    // 0x30000 is 196608 and 0xC1C is 3100, so both literals give the same sum, 199708.
    EXPECT_EQ(motion, 0x30C1Cu);
    EXPECT_EQ(motion, 199708u);
    EXPECT_EQ(Event::levelNumberOf(motion), 3u);
    EXPECT_EQ(Event::level1Of(motion), static_cast<uint32_t>(Event::L1_DEVICE));
    EXPECT_EQ(Event::level2Of(motion), Event::L2_CAMERA_MOTION_DETECTION_ON);
    EXPECT_EQ(Event::L1_SYSTEM | Event::L2_SERVICE_ADDED, 133072u);
}

TEST(EventTypes, DeviceLevelIsTheUnsignedRangeOfLevelThree) {
    EXPECT_TRUE(Event::isDeviceType(0x30000u));
    EXPECT_TRUE(Event::isDeviceType(0x3FFFFu));
    EXPECT_FALSE(Event::isDeviceType(0x2FFFFu));
    EXPECT_FALSE(Event::isDeviceType(0x40000u));
    // The low bits equal the motion event's 0x30C1C, but the range test takes the whole value, so
    // the set top bit is not masked off.
    EXPECT_FALSE(Event::isDeviceType(0x80030C1Cu));
}

TEST(EventTypes, ValuesThatRecordsStoreAreExact) {
    EXPECT_EQ(Event::L2_SERVICE_ADDED, 2000);
    EXPECT_EQ(Event::L2_DEVICE_BATTERY_LOW, 2508);
    EXPECT_EQ(Event::L2_CAMERA_IGNORED_VIDEO_ANALYTICS_ON, 3116);
    EXPECT_EQ(Event::L2_CAMERA_FACE_DETECTION_ON, 3124);
    EXPECT_EQ(Event::L2_VA_EXCEED_VEHICLE_COUNT_OFF, 3559);
    EXPECT_EQ(Event::L2_INTERCOM_CALL_TO_SERVER_OFF, 3908);
    EXPECT_EQ(Event::L2_DVR_DISK_DISCONNECTED_OFF, 5019);
    EXPECT_EQ(Event::L2_DVR_DISK_DISCONNECTED_ON, 5020);
    EXPECT_EQ(Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES, 5032);
    // The name without a suffix shares 5032 with the ON form, while OFF is 5053: one state's
    // number cannot be derived from the other's.
    EXPECT_EQ(Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_ON, 5032);
    EXPECT_EQ(Event::L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_OFF, 5053);
    EXPECT_EQ(Event::L2_DVR_CHECK_HEATER_OFF, 5056);
    EXPECT_EQ(Event::L2_IOT_WATER_LEVEL_LOW_OFF, 10021);
    EXPECT_EQ(Event::L2_BOSCH_ALARM_PANEL, 11000);
}
