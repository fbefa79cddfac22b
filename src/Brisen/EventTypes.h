// The two-level event types: where an event comes from (level 1) and which event it is
// (level 2). A full event type is the level-1 value OR the level-2 value; its high 16 bits are
// the level number, its low 16 bits the level-2 value. The values are stored in records and
// are the keys of every table of the catalogue, so none of them may change.
#pragma once

#include <cstdint>

namespace Morv::Event {

// Each carries its level number in bits 16 to 31.
enum TYPE_LEVEL1 : uint32_t {
    L1_SYSTEM = 0x20000,
    L1_DEVICE = 0x30000,
};

// Level-2 values compare as signed 32-bit integers. Blocks by family: 2000 services, 2500
// devices, 3100 camera detections and states, 3200 alarm inputs, 3300 audio, 3400 text input,
// 3500 video analytics, 3600 PIR, 3700 ANPR, 3800 alarm box, 3900 intercom, 4100 alarm
// outputs, 5000 recorder status, 7000 SECOM, 7500 SiPass, 8000 SPC, 8500 RUVEK, 9000 VELMOR,
// 10000 IoT sensors, 11000 Bosch alarm panel. Not every number of a block is named (3117 to
// 3123 are not). 5032 has two names: the protocol table uses L2_DVR_LOGIN_FAILED_SEVERAL_TIMES,
// the on/off table L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_ON. The disk-disconnected pair runs the
// other way: its OFF type is 5019, its ON type 5020.
enum TYPE_LEVEL2 : int32_t {
    L2_SERVICE_ADDED = 2000,                              // 0x7D0
    L2_SERVICE_CONNECTED = 2001,                          // 0x7D1
    L2_SERVICE_DISCONNECTED = 2002,                       // 0x7D2
    L2_DEVICE_CONNECTED = 2500,                           // 0x9C4
    L2_DEVICE_DISCONNECTED = 2501,                        // 0x9C5
    L2_DEVICE_CONNECT_FAIL = 2502,                        // 0x9C6
    L2_DEVICE_ADDED = 2503,                               // 0x9C7
    L2_DEVICE_MODIFIED = 2504,                            // 0x9C8
    L2_DEVICE_REMOVED = 2505,                             // 0x9C9
    L2_NETWORK_CAMERA_CONNECTED = 2506,                   // 0x9CA
    L2_NETWORK_CAMERA_DISCONNECTED = 2507,                // 0x9CB
    L2_DEVICE_BATTERY_LOW = 2508,                         // 0x9CC
    L2_CAMERA_MOTION_DETECTION_ON = 3100,                 // 0xC1C
    L2_CAMERA_MOTION_DETECTION_OFF = 3101,                // 0xC1D
    L2_CAMERA_OBJECT_DETECTION_ON = 3102,                 // 0xC1E
    L2_CAMERA_OBJECT_DETECTION_OFF = 3103,                // 0xC1F
    L2_CAMERA_VIDEO_LOSS_ON = 3104,                       // 0xC20
    L2_CAMERA_VIDEO_LOSS_OFF = 3105,                      // 0xC21
    L2_CAMERA_VIDEO_BLIND_ON = 3106,                      // 0xC22
    L2_CAMERA_VIDEO_BLIND_OFF = 3107,                     // 0xC23
    L2_CAMERA_IGNORED_MOTION_ON = 3108,                   // 0xC24
    L2_CAMERA_VIDEO_ANALYTICS_ON = 3109,                  // 0xC25
    L2_CAMERA_VIDEO_ANALYTICS_OFF = 3110,                 // 0xC26
    L2_CAMERA_TRIPZONE_ON = 3111,                         // 0xC27
    L2_CAMERA_TRIPZONE_OFF = 3112,                        // 0xC28
    L2_CAMERA_TAMPER_ON = 3113,                           // 0xC29
    L2_CAMERA_TAMPER_OFF = 3114,                          // 0xC2A
    L2_CAMERA_IGNORED_TRIPZONE_ON = 3115,                 // 0xC2B
    L2_CAMERA_IGNORED_VIDEO_ANALYTICS_ON = 3116,          // 0xC2C
    L2_CAMERA_FACE_DETECTION_ON = 3124,                   // 0xC34
    L2_CAMERA_IGNORED_FACE_DETECTION_ON = 3125,           // 0xC35
    L2_CAMERA_FACE_DETECTION_OFF = 3126,                  // 0xC36
    L2_CAMERA_INSTANT_RECORD_ON = 3127,                   // 0xC37
    L2_CAMERA_INSTANT_RECORD_OFF = 3128,                  // 0xC38
    L2_CAMERA_RECORD_BAD_ON = 3129,                       // 0xC39
    L2_CAMERA_RECORD_BAD_OFF = 3130,                      // 0xC3A
    L2_CAMERA_FAN_ERROR_ON = 3131,                        // 0xC3B
    L2_CAMERA_FAN_ERROR_OFF = 3132,                       // 0xC3C
    L2_CAMERA_AUTO_TRACKING_ON = 3133,                    // 0xC3D
    L2_CAMERA_AUTO_TRACKING_OFF = 3134,                   // 0xC3E
    L2_CAMERA_IGNORED_OBJECT_DETECTION_ON = 3135,         // 0xC3F
    L2_CAMERA_RADIO_METRY_ALARM_ON = 3136,                // 0xC40
    L2_CAMERA_RADIO_METRY_ALARM_OFF = 3137,               // 0xC41
    L2_CAMERA_TAMPERING_SWITCH_ON = 3138,                 // 0xC42
    L2_CAMERA_TAMPERING_SWITCH_OFF = 3139,                // 0xC43
    L2_CAMERA_FACE_DETECTION_BLACK_LIST_ON = 3140,        // 0xC44
    L2_CAMERA_FACE_DETECTION_BLACK_LIST_OFF = 3141,       // 0xC45
    L2_CAMERA_FACE_DETECTION_WHITE_LIST_ON = 3142,        // 0xC46
    L2_CAMERA_FACE_DETECTION_WHITE_LIST_OFF = 3143,       // 0xC47
    L2_ALARMIN_ON = 3200,                                 // 0xC80
    L2_ALARMIN_OFF = 3201,                                // 0xC81
    L2_NETWORK_ALARMIN_ON = 3202,                         // 0xC82
    L2_NETWORK_ALARMIN_OFF = 3203,                        // 0xC83
    L2_ALARMIN_BAD = 3204,                                // 0xC84
    L2_ALARM_RESET_IN = 3205,                             // 0xC85
    L2_USER_DEFINED_ALARMIN_ON = 3206,                    // 0xC86
    L2_USER_DEFINED_ALARMIN_OFF = 3207,                   // 0xC87
    L2_ALARMIN_BAD_OFF = 3208,                            // 0xC88
    L2_AUDIO_ON = 3300,                                   // 0xCE4
    L2_AUDIO_OFF = 3301,                                  // 0xCE5
    L2_AUDIO_IGNORED_AUDIO_ON = 3302,                     // 0xCE6
    L2_TEXT_IN_ON = 3400,                                 // 0xD48
    L2_TEXT_IN_OFF = 3401,                                // 0xD49
    L2_TEXT_IN_BAD_ON = 3402,                             // 0xD4A
    L2_TEXT_IN_BAD_OFF = 3403,                            // 0xD4B
    L2_VA_PEOPLE_COUNT_SETUP_CHANGED = 3500,              // 0xDAC
    L2_VA_PEOPLE_COUNT_IN = 3501,                         // 0xDAD
    L2_VA_PEOPLE_COUNT_OUT = 3502,                        // 0xDAE
    L2_VA_QUEUE_MAX_OBJECT_EXCEED_ON = 3503,              // 0xDAF
    L2_VA_QUEUE_MAX_OBJECT_EXCEED_OFF = 3504,             // 0xDB0
    L2_VA_QUEUE_MAX_WAIT_TIME_EXCEED_ON = 3505,           // 0xDB1
    L2_VA_QUEUE_MAX_WAIT_TIME_EXCEED_OFF = 3506,          // 0xDB2
    L2_VA_INIT = 3507,                                    // 0xDB3
    L2_VA_LOSS_ON = 3508,                                 // 0xDB4
    L2_VA_LOSS_OFF = 3509,                                // 0xDB5
    L2_VA_INTRUSION_ON = 3510,                            // 0xDB6
    L2_VA_INTRUSION_OFF = 3511,                           // 0xDB7
    L2_VA_IGNORED_INTRUSION_ON = 3512,                    // 0xDB8
    L2_VA_LOITERING_ON = 3513,                            // 0xDB9
    L2_VA_LOITERING_OFF = 3514,                           // 0xDBA
    L2_VA_IGNORED_LOITERING_ON = 3515,                    // 0xDBB
    L2_VA_LINE_CROSSING_ON = 3516,                        // 0xDBC
    L2_VA_LINE_CROSSING_OFF = 3517,                       // 0xDBD
    L2_VA_IGNORED_LINE_CROSSING_ON = 3518,                // 0xDBE
    L2_VA_FALL_DETECTION_ON = 3519,                       // 0xDBF
    L2_VA_FALL_DETECTION_OFF = 3520,                      // 0xDC0
    L2_VA_IGNORED_FALL_DETECTION_ON = 3521,               // 0xDC1
    L2_VA_EXCEED_OCCUPANCY_LIMIT_ON = 3522,               // 0xDC2
    L2_VA_EXCEED_OCCUPANCY_LIMIT_OFF = 3523,              // 0xDC3
    L2_VA_CROWD_DETECTION_ON = 3524,                      // 0xDC4
    L2_VA_CROWD_DETECTION_OFF = 3525,                     // 0xDC5
    L2_VA_SOCIAL_DISTANCING_VIOLATION_ON = 3526,          // 0xDC6
    L2_VA_SOCIAL_DISTANCING_VIOLATION_OFF = 3527,         // 0xDC7
    L2_VA_IGNORED_SOCIAL_DISTANCING_VIOLATION_ON = 3528,  // 0xDC8
    L2_VA_MASK_RULE_VIOLATION_ON = 3529,                  // 0xDC9
    L2_VA_MASK_RULE_VIOLATION_OFF = 3530,                 // 0xDCA
    L2_VA_IGNORED_MASK_RULE_VIOLATION_ON = 3531,          // 0xDCB
    L2_VA_ABANDONED_OBJECT_DETECTION_ON = 3532,           // 0xDCC
    L2_VA_ABANDONED_OBJECT_DETECTION_OFF = 3533,          // 0xDCD
    L2_VA_VIOLENCE_DETECTION_ON = 3534,                   // 0xDCE
    L2_VA_VIOLENCE_DETECTION_OFF = 3535,                  // 0xDCF
    L2_VA_REMOVED_OBJECT_DETECTION_ON = 3536,             // 0xDD0
    L2_VA_REMOVED_OBJECT_DETECTION_OFF = 3537,            // 0xDD1
    L2_VA_QUEUE_CONGESTION_LEVEL_HIGH_ON = 3538,          // 0xDD2
    L2_VA_QUEUE_CONGESTION_LEVEL_HIGH_OFF = 3539,         // 0xDD3
    L2_VA_FIRE_DETECTION_ON = 3540,                       // 0xDD4
    L2_VA_FIRE_DETECTION_OFF = 3541,                      // 0xDD5
    L2_VA_IGNORED_FIRE_DETECTION_ON = 3542,               // 0xDD6
    L2_VA_EXPLOSION_DETECTION_ON = 3543,                  // 0xDD7
    L2_VA_EXPLOSION_DETECTION_OFF = 3544,                 // 0xDD8
    L2_VA_IGNORED_EXPLOSION_DETECTION_ON = 3545,          // 0xDD9
    L2_VA_ROCKFALL_DETECTION_ON = 3546,                   // 0xDDA
    L2_VA_ROCKFALL_DETECTION_OFF = 3547,                  // 0xDDB
    L2_VA_IGNORED_ROCKFALL_DETECTION_ON = 3548,           // 0xDDC
    L2_VA_CROWD_DETECTION_CAMERA_ON = 3549,               // 0xDDD
    L2_VA_CROWD_DETECTION_CAMERA_OFF = 3550,              // 0xDDE
    L2_VA_IGNORED_CROWD_DETECTION_CAMERA_ON = 3551,       // 0xDDF
    L2_VA_IGNORED_ABANDONED_OBJECT_DETECTION_ON = 3552,   // 0xDE0
    L2_VA_IGNORED_REMOVED_OBJECT_DETECTION_ON = 3553,     // 0xDE1
    L2_VA_IGNORED_VIOLENCE_DETECTION_ON = 3554,           // 0xDE2
    L2_VA_VEHICLE_COUNT_SETUP_CHANGED = 3555,             // 0xDE3
    L2_VA_VEHICLE_COUNT_IN = 3556,                        // 0xDE4
    L2_VA_VEHICLE_COUNT_OUT = 3557,                       // 0xDE5
    L2_VA_EXCEED_VEHICLE_COUNT_ON = 3558,                 // 0xDE6
    L2_VA_EXCEED_VEHICLE_COUNT_OFF = 3559,                // 0xDE7
    L2_PIR_ON = 3600,                                     // 0xE10
    L2_PIR_OFF = 3601,                                    // 0xE11
    L2_PIR_IGNORED_PIR_ON = 3602,                         // 0xE12
    L2_ANPR_ON = 3700,                                    // 0xE74
    L2_ANPR_OFF = 3701,                                   // 0xE75
    L2_ANPR_BLACK_LIST_ON = 3702,                         // 0xE76
    L2_ANPR_BLACK_LIST_OFF = 3703,                        // 0xE77
    L2_ANPR_WHITE_LIST_ON = 3704,                         // 0xE78
    L2_ANPR_WHITE_LIST_OFF = 3705,                        // 0xE79
    L2_ALARMBOX_INIT = 3800,                              // 0xED8
    L2_ALARMBOX_LOSS_ON = 3801,                           // 0xED9
    L2_ALARMBOX_LOSS_OFF = 3802,                          // 0xEDA
    L2_INTERCOM_CALL = 3900,                              // 0xF3C
    L2_INTERCOM_CALL_DONE = 3901,                         // 0xF3D
    L2_INTERCOM_CALL_CANCEL = 3902,                       // 0xF3E
    L2_INTERCOM_CALL_TO_SERVER = 3903,                    // 0xF3F
    L2_INTERCOM_CALL_TO_SERVER_DONE = 3904,               // 0xF40
    L2_INTERCOM_CALL_TO_SERVER_CANCEL = 3905,             // 0xF41
    L2_INTERCOM_MISSED_CALL = 3906,                       // 0xF42
    L2_INTERCOM_CALL_OFF = 3907,                          // 0xF43
    L2_INTERCOM_CALL_TO_SERVER_OFF = 3908,                // 0xF44
    L2_ALARMOUT_ON = 4100,                                // 0x1004
    L2_ALARMOUT_OFF = 4101,                               // 0x1005
    L2_DVR_FANDOR_ALMOST_FULL_ON = 5000,                  // 0x1388
    L2_DVR_FANDOR_ALMOST_FULL_OFF = 5001,                 // 0x1389
    L2_DVR_PANIC_RECORD_ON = 5002,                        // 0x138A
    L2_DVR_PANIC_RECORD_OFF = 5003,                       // 0x138B
    L2_DVR_RECORDER_BAD_ON = 5004,                        // 0x138C
    L2_DVR_RECORDER_BAD_OFF = 5005,                       // 0x138D
    L2_DVR_FAN_ERROR_ON = 5006,                           // 0x138E
    L2_DVR_FAN_ERROR_OFF = 5007,                          // 0x138F
    L2_DVR_SYSTEM_BOOTUP = 5008,                          // 0x1390
    L2_DVR_SYSTEM_RESTART = 5009,                         // 0x1391
    L2_DVR_SYSTEM_SHUTDOWN = 5010,                        // 0x1392
    L2_DVR_DISK_FULL_ON = 5011,                           // 0x1393
    L2_DVR_DISK_FULL_OFF = 5012,                          // 0x1394
    L2_DVR_DISK_BAD_ON = 5013,                            // 0x1395
    L2_DVR_DISK_BAD_OFF = 5014,                           // 0x1396
    L2_DVR_DISK_TEMPERATURE_ON = 5015,                    // 0x1397
    L2_DVR_DISK_TEMPERATURE_OFF = 5016,                   // 0x1398
    L2_DVR_DISK_SMART_ON = 5017,                          // 0x1399
    L2_DVR_DISK_SMART_OFF = 5018,                         // 0x139A
    L2_DVR_DISK_DISCONNECTED_OFF = 5019,                  // 0x139B
    L2_DVR_DISK_DISCONNECTED_ON = 5020,                   // 0x139C
    L2_DVR_DISK_CONFIG_CHANGE = 5021,                     // 0x139D
    L2_DVR_COVER_OPEN = 5022,                             // 0x139E
    L2_DVR_COVER_CLOSE = 5023,                            // 0x139F
    L2_DVR_CAR_OVERSPEED_ON = 5024,                       // 0x13A0
    L2_DVR_CAR_OVERSPEED_OFF = 5025,                      // 0x13A1
    L2_DVR_CAR_SUDDEN_ACCLERATION = 5026,                 // 0x13A2
    L2_DVR_CAR_SUDDEN_STOP = 5027,                        // 0x13A3
    L2_DVR_CAR_STARTING_WITH_DOORS_OPEN = 5028,           // 0x13A4
    L2_DVR_SYSTEM_ALIVE = 5029,                           // 0x13A5
    L2_DVR_GPS_RECEIVE_ERROR_ON = 5030,                   // 0x13A6
    L2_DVR_GPS_RECEIVE_ERROR_OFF = 5031,                  // 0x13A7
    L2_DVR_LOGIN_FAILED_SEVERAL_TIMES = 5032,             // 0x13A8
    L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_ON = 5032,          // 0x13A8
    L2_DVR_RECORD_STORAGE_NOT_FOUND_ON = 5033,            // 0x13A9
    L2_DVR_STOP_RECORD_ON = 5034,                         // 0x13AA
    L2_DVR_FANDOR_PARTIALLY_FULL_ON = 5035,               // 0x13AB
    L2_DVR_FANDOR_PARTIALLY_FULL_OFF = 5036,              // 0x13AC
    L2_DVR_FANDOR_PARTIALLY_ALMOST_FULL_ON = 5037,        // 0x13AD
    L2_DVR_FANDOR_PARTIALLY_ALMOST_FULL_OFF = 5038,       // 0x13AE
    L2_DVR_RAID_BROKEN_ON = 5039,                         // 0x13AF
    L2_DVR_RAID_BROKEN_OFF = 5040,                        // 0x13B0
    L2_DVR_REDUNDANT_POWER_FAILURE_ON = 5041,             // 0x13B1
    L2_DVR_REDUNDANT_POWER_FAILURE_OFF = 5042,            // 0x13B2
    L2_DVR_RAID_DEGRADE_ON = 5043,                        // 0x13B3
    L2_DVR_RAID_DEGRADE_OFF = 5044,                       // 0x13B4
    L2_DVR_NFO_NVR_FAILURE_ON = 5045,                     // 0x13B5
    L2_DVR_NFO_NVR_FAILURE_OFF = 5046,                    // 0x13B6
    L2_DVR_NFO_FAILOVER_ON = 5047,                        // 0x13B7
    L2_DVR_NFO_FAILOVER_OFF = 5048,                       // 0x13B8
    L2_DVR_NFO_FAILBACK = 5049,                           // 0x13B9
    L2_DVR_NFO_REPLACE = 5050,                            // 0x13BA
    L2_DVR_LOG_ALMOST_FULL = 5051,                        // 0x13BB
    L2_DVR_SYSTEM_LOG_ON = 5052,                          // 0x13BC
    L2_DVR_LOGIN_FAILED_SEVERAL_TIMES_OFF = 5053,         // 0x13BD
    L2_DVR_RECORD_STORAGE_NOT_FOUND_OFF = 5054,           // 0x13BE
    L2_DVR_CHECK_HEATER_ON = 5055,                        // 0x13BF
    L2_DVR_CHECK_HEATER_OFF = 5056,                       // 0x13C0
    L2_SECOM_FS_LOOP = 7000,                              // 0x1B58
    L2_SECOM_FS_PANIC = 7001,                             // 0x1B59
    L2_SECOM_FS_CARD = 7002,                              // 0x1B5A
    L2_SECOM_FS_MACHINE = 7003,                           // 0x1B5B
    L2_SIPASS_RECORD_ON = 7500,                           // 0x1D4C
    L2_SIPASS_RECORD_OFF = 7501,                          // 0x1D4D
    L2_SPC_MOTION_XOR_TRIPZONE_ON = 8000,                 // 0x1F40
    L2_SPC_MOTION_XOR_TRIPZONE_OFF = 8001,                // 0x1F41
    L2_RUVEK_DOOR_LOCK = 8500,                            // 0x2134
    L2_RUVEK_GUARD_ON = 8501,                             // 0x2135
    L2_RUVEK_GUARD_OFF = 8502,                            // 0x2136
    L2_VELMOR_ON = 9000,                                  // 0x2328
    L2_VELMOR_OFF = 9001,                                 // 0x2329
    L2_IOT_EMERGENCY_ON = 10000,                          // 0x2710
    L2_IOT_EMERGENCY_OFF = 10001,                         // 0x2711
    L2_IOT_PSE_LOSS_ON = 10002,                           // 0x2712
    L2_IOT_PSE_LOSS_OFF = 10003,                          // 0x2713
    L2_IOT_HEAT_ON = 10004,                               // 0x2714
    L2_IOT_HEAT_OFF = 10005,                              // 0x2715
    L2_IOT_DOOR_OPEN = 10006,                             // 0x2716
    L2_IOT_DOOR_CLOSE = 10007,                            // 0x2717
    L2_IOT_THERMAL_HIGH_ON = 10008,                       // 0x2718
    L2_IOT_THERMAL_HIGH_OFF = 10009,                      // 0x2719
    L2_IOT_THERMAL_LOW_ON = 10010,                        // 0x271A
    L2_IOT_THERMAL_LOW_OFF = 10011,                       // 0x271B
    L2_IOT_THERMAL_STEEP_ON = 10012,                      // 0x271C
    L2_IOT_THERMAL_STEEP_OFF = 10013,                     // 0x271D
    L2_IOT_PIR_ON = 10014,                                // 0x271E
    L2_IOT_PIR_OFF = 10015,                               // 0x271F
    L2_IOT_BOSCH_EVENT_ON = 10016,                        // 0x2720
    L2_IOT_BOSCH_EVENT_OFF = 10017,                       // 0x2721
    L2_IOT_WATER_LEVEL_HIGH_ON = 10018,                   // 0x2722
    L2_IOT_WATER_LEVEL_HIGH_OFF = 10019,                  // 0x2723
    L2_IOT_WATER_LEVEL_LOW_ON = 10020,                    // 0x2724
    L2_IOT_WATER_LEVEL_LOW_OFF = 10021,                   // 0x2725
    L2_BOSCH_ALARM_PANEL = 11000,                         // 0x2AF8
};

// The full event type, as an unsigned 32-bit value.
constexpr uint32_t operator|(TYPE_LEVEL1 level1, TYPE_LEVEL2 level2) {
    return static_cast<uint32_t>(level1) | static_cast<uint32_t>(level2);
}

// The level-1 value of a full type: its low 16 bits cleared.
constexpr uint32_t level1Of(uint32_t fullType) {
    return fullType & 0xFFFF0000u;
}

// 2 for the system, 3 for a device.
constexpr uint32_t levelNumberOf(uint32_t fullType) {
    return fullType >> 16;
}

constexpr TYPE_LEVEL2 level2Of(uint32_t fullType) {
    return static_cast<TYPE_LEVEL2>(fullType & 0xFFFFu);
}

constexpr bool isDeviceType(uint32_t fullType) {
    return levelNumberOf(fullType) == 3;
}

}  // namespace Morv::Event
