// Stored forms of the analytics, system and notification event records, laid out item by item
// from their tables with the archive's own primitives, for the tests of the records and of the
// event configuration that holds them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "EventRecordTestSupport.h"
#include "Q7Foundation/Q7Shape.h"

namespace Morv::testing {

using Cells = std::vector<uint8_t>;

// ---- Shared pieces ----

struct Condition {
    // These values are stored when a test gives no condition; the interval starts at -1, not 0.
    int32_t interval = -1;
    bool use = false;
    uint32_t begin = 0;
    uint32_t end = 0;
};

// The four fields of an ignore condition in the record's group, in the order interval, use,
// begin, end, under the record's keys.
inline void conditionItems(Q7Archive& a, const Condition& c, uint8_t interval, uint8_t use, uint8_t begin,
                           uint8_t end) {
    // Items are stored in the order of these calls, not by key, so the interval stays first even
    // where its key is the highest of the four. Swapping two lines changes the expected bytes
    // although every key keeps its value.
    a.write<int32_t>(interval, c.interval, u"IgnoreInterval");
    a.write<bool>(use, c.use, u"UseIgnoreTime");
    a.write<uint32_t>(begin, c.begin, u"IgnoreTimeBegin");
    a.write<uint32_t>(end, c.end, u"IgnoreTimeEnd");
}

// The corners run round the square, each next to the one before, and the first is not repeated at
// the end. 0.25 and 0.75 are exact in binary floating point, so no rounding gets in the way when
// forms are compared.
inline Q7PolygonF32 square() {
    return Q7PolygonF32({{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}});
}

// The name is a pointer that is not owned. The fills below copy the struct and with it only the
// pointer, so the text has to outlive them, as a literal does.
struct VaZone {
    const char16_t* name = u"";
    int32_t id = -1;
    uint32_t classification = 0;
    bool withPolygon = false;
};

// The analytics zone's items 1, 2, 21 and 22, then the derived record's own.
inline Fill vaZoneItems(const VaZone& z, const Fill& own) {
    // Zone and own items are captured as copies, because the fill runs later, when the arguments
    // may be gone.
    return [z, own](Q7Archive& a) {
        // Key 1 is written in either case: without a polygon it holds a default-constructed one
        // instead of being left out.
        a.writeObject(1, z.withPolygon ? square() : Q7PolygonF32(), u"Zone");
        writeText(a, 2, z.name, u"Name");
        a.write<int32_t>(21, z.id, u"Id");
        a.write<uint32_t>(22, z.classification, u"Classification");
        // The derived record's items come last, after key 22: 80 for loitering, 81 for intrusion.
        own(a);
    };
}

// The record-side counterpart of vaZoneItems, which has to set the same values for the two to
// compare equal. Without withPolygon the zone's polygon is left alone, so pass a zone that has
// none yet; an older polygon would stay while the stored form has the default one.
inline void setZone(GeneralVAZoneInfo& zone, const VaZone& z) {
    if (z.withPolygon) zone.Zone = square();
    zone.Name = z.name;
    zone.Id = z.id;
    zone.Classification = z.classification;
}

// ---- Line crossing ----

struct Line {
    // The classification starts with all 32 bits set, unlike that of VaZone, which starts at 0.
    bool use = false;
    Q7LineF32 line;
    uint8_t direction = 0;
    const char16_t* name = u"";
    uint32_t classification = 0xFFFFFFFFu;
    int32_t id = -1;
    uint32_t countPosition = 0;
};

// Keys 1 to 7 in order.
inline Fill lineItems(const Line& l) {
    return [l](Q7Archive& a) {
        a.write<bool>(1, l.use, u"Use");
        a.writeObject(2, l.line, u"Line");
        a.write<uint8_t>(3, l.direction, u"Direction");
        writeText(a, 4, l.name, u"Name");
        a.write<uint32_t>(5, l.classification, u"Classification");
        a.write<int32_t>(6, l.id, u"Id");
        a.write<uint32_t>(7, l.countPosition, u"CountPosition");
    };
}

// The lines are held as values and laid out in crossingItem. Loiter, Detect and Intrude hold
// ready-made fills for their zones instead, because each kind of zone adds an item of its own.
struct Crossing {
    bool use = false;
    std::vector<Line> lines;
    Action act;
    uint32_t sensitivity = 1;
};

// Key 1, the lines at 2, then 3 and 4.
inline Fill crossingItem(const Crossing& c) {
    return [c](Q7Archive& a) {
        a.write<bool>(1, c.use, u"Use");
        // The fills are built when the item is written, one for each line and in the given order,
        // so the list's elements follow c.lines.
        std::vector<Fill> lines;
        for (const Line& l : c.lines) lines.push_back(lineItems(l));
        list(a, 2, u"Lines", lines);
        a.writeObject(3, Items(actionItems(c.act)), u"Action");
        a.write<uint32_t>(4, c.sensitivity, u"Sensitivity");
    };
}

// The condition at 4, 1, 2, 3, then the list at 5.
inline Fill lineCrossingRecord(const Condition& c, const std::vector<Fill>& items) {
    // The capture copies the condition and the whole vector of fills, so a caller may pass
    // temporaries.
    return [=](Q7Archive& a) {
        // The arguments go to interval, use, begin and end in that order: the interval is stored
        // first at key 4, then the flag at 1 and the times at 2 and 3.
        conditionItems(a, c, 4, 1, 2, 3);
        list(a, 5, u"LineCrossingItem", items);
    };
}

// ---- Loitering ----

inline Fill loiteringZone(const VaZone& z, uint32_t minTime) {
    // The minimum time of a single zone, at key 80 after the shared zone items; the item that
    // holds the zone has a MinTime of its own at key 2.
    return vaZoneItems(z, [minTime](Q7Archive& a) { a.write<uint32_t>(80, minTime, u"MinTime"); });
}

// Cells are written as given, whatever gridX and gridY say. A test that wants them to agree has to
// size the vector itself.
struct Loiter {
    bool use = false;
    uint32_t minTime = 0;
    uint16_t gridX = 0, gridY = 0;
    Cells cells;
    Action act;
    uint16_t zoneType = 0;
    uint32_t sensitivity = 1;
    std::vector<Fill> zones;
};

// Keys 1 to 4, the cells at 5, 6 to 8, the zones at 11.
inline Fill loiteringItem(const Loiter& l) {
    // Keys 9 and 10 are not written; the zones follow the sensitivity directly.
    return [l](Q7Archive& a) {
        a.write<bool>(1, l.use, u"Use");
        a.write<uint32_t>(2, l.minTime, u"MinTime");
        a.write<uint16_t>(3, l.gridX, u"GridSizeX");
        a.write<uint16_t>(4, l.gridY, u"GridSizeY");
        numbers<uint8_t>(a, 5, u"GridArea", l.cells);
        a.writeObject(6, Items(actionItems(l.act)), u"Action");
        a.write<uint16_t>(7, l.zoneType, u"ZoneType");
        a.write<uint32_t>(8, l.sensitivity, u"Sensitivity");
        list(a, 11, u"ZoneInfo", l.zones);
    };
}

// The condition at 6, 1, 2, 3, the grid at 4 and 5, the list at 7: the loitering record, and
// the object-detection record up to its engine.
inline void gridRecordItems(Q7Archive& a, const Condition& c, uint16_t gridX, uint16_t gridY, const char16_t* name,
                            const std::vector<Fill>& items) {
    // The interval goes to key 6, so the stored order of the record is 6, 1, 2, 3, 4, 5, 7.
    conditionItems(a, c, 6, 1, 2, 3);
    a.write<uint16_t>(4, gridX, u"GridSizeX");
    a.write<uint16_t>(5, gridY, u"GridSizeY");
    // Both records keep their list at key 7 and differ only in its name, which is why the caller
    // passes it.
    list(a, 7, name, items);
}

inline Fill loiteringRecord(const Condition& c, uint16_t gridX, uint16_t gridY, const std::vector<Fill>& items) {
    return [=](Q7Archive& a) { gridRecordItems(a, c, gridX, gridY, u"LoiteringItem", items); };
}

// ---- Object detection ----

struct Calibration {
    uint32_t angle = 0, fov = 0, sensitivity = 0;
    // MinX, MinY, MaxX, MaxY, MinWidth, MinHeight, MaxWidth, MaxHeight.
    std::array<float, 8> limits{};
};

inline Fill calibrationItems(const Calibration& c) {
    return [c](Q7Archive& a) {
        a.write<uint32_t>(1, c.angle, u"Angle");
        a.write<uint32_t>(2, c.fov, u"Fov");
        a.write<uint32_t>(3, c.sensitivity, u"Sensitivity");
        // The order has to match that of Calibration::limits, since one index picks both the value
        // and its name.
        const char16_t* names[] = {u"MinX", u"MinY", u"MaxX", u"MaxY", u"MinWidth", u"MinHeight", u"MaxWidth", u"MaxHeight"};
        // The key follows from the index: limits[0] is MinX at key 4 and limits[7] is MaxHeight at
        // key 11. The cast is needed because 4 + i is an int.
        for (uint8_t i = 0; i < 8; ++i) a.write<float>(static_cast<uint8_t>(4 + i), c.limits[i], names[i]);
    };
}

// Like Loiter, but with a classification and a calibration in place of the minimum time.
struct Detect {
    bool use = false;
    uint32_t classification = 1;
    Calibration calibration;
    uint16_t gridX = 0, gridY = 0;
    Cells cells;
    Action act;
    uint16_t zoneType = 0;
    uint32_t sensitivity = 1;
    std::vector<Fill> zones;
};

// Keys 1 to 5, the cells at 6, 7 to 9, the zones at 11.
inline Fill detectionItem(const Detect& d) {
    return [d](Q7Archive& a) {
        // The calibration at key 3 moves the fields shared with loiteringItem up by one key: the
        // grid from 3 and 4 to 4 and 5, the cells from 5 to 6, the action from 6 to 7. The zones
        // stay at 11 in both.
        a.write<bool>(1, d.use, u"Use");
        a.write<uint32_t>(2, d.classification, u"Classification");
        a.writeObject(3, Items(calibrationItems(d.calibration)), u"Calibration");
        a.write<uint16_t>(4, d.gridX, u"GridSizeX");
        a.write<uint16_t>(5, d.gridY, u"GridSizeY");
        numbers<uint8_t>(a, 6, u"GridArea", d.cells);
        a.writeObject(7, Items(actionItems(d.act)), u"Action");
        a.write<uint16_t>(8, d.zoneType, u"ZoneType");
        a.write<uint32_t>(9, d.sensitivity, u"Sensitivity");
        list(a, 11, u"ZoneInfo", d.zones);
    };
}

// Only the engine's inner items; objectDetectionRecord wraps them in the object at key 8.
inline Fill engineItems(uint32_t day, uint32_t night) {
    return [=](Q7Archive& a) {
        a.write<uint32_t>(1, day, u"SensitivityDay");
        a.write<uint32_t>(2, night, u"SensitivityNight");
    };
}

// As loitering, then the engine at 8.
inline Fill objectDetectionRecord(const Condition& c, uint16_t gridX, uint16_t gridY, const std::vector<Fill>& items,
                                  uint32_t day = 0, uint32_t night = 0) {
    return [=](Q7Archive& a) {
        gridRecordItems(a, c, gridX, gridY, u"ObjectDetectionItem", items);
        // The engine is written even when both sensitivities are 0, so a record with default
        // arguments still has key 8.
        a.writeObject(8, Items(engineItems(day, night)), u"VAEngine");
    };
}

// ---- Intrusion ----

inline Fill intrusionZone(const VaZone& z, uint8_t direction) {
    return vaZoneItems(z, [direction](Q7Archive& a) { a.write<uint8_t>(81, direction, u"Direction"); });
}

// The action is declared last because it is also stored last, after the zones.
struct Intrude {
    bool use = false;
    uint32_t sensitivity = 1;
    std::vector<Fill> zones;
    Action act;
};

// Keys 1 and 3, the zones at 7, then the action at 6.
inline Fill intrusionItem(const Intrude& i) {
    return [i](Q7Archive& a) {
        // The stored order is 1, 3, 7, 6. Sorting these calls by key would put the action before
        // the zones and no longer give the expected form.
        a.write<bool>(1, i.use, u"Use");
        a.write<uint32_t>(3, i.sensitivity, u"Sensitivity");
        list(a, 7, u"ZoneInfo", i.zones);
        a.writeObject(6, Items(actionItems(i.act)), u"Action");
    };
}

// The condition at its own keys 1 to 4, then the list at 7.
inline Fill intrusionRecord(const Condition& c, const std::vector<Fill>& items) {
    return [=](Q7Archive& a) {
        // Here the condition's keys rise in the order of its fields, so the interval is at 1 and
        // the flag at 2, where the other records of this group have the flag at 1.
        conditionItems(a, c, 1, 2, 3, 4);
        list(a, 7, u"IntrusionItem", items);
    };
}

// ---- System ----

enum class SystemKind { Bool, Uint8, Uint16, Action, Intervals, Windows };

// One row of the table below. The kind decides both the type that systemRecord writes and the
// member of SystemValues that the value comes from.
struct SystemItem {
    uint8_t key;
    const char16_t* name;
    SystemKind kind;
};

// The record's 34 items in the order in which they are stored.
inline constexpr SystemItem systemItems[] = {
    {24, u"CheckSystemAlive", SystemKind::Bool},
    {1, u"SystemAliveCheckInterval", SystemKind::Uint16},
    {2, u"SystemAliveAction", SystemKind::Action},
    {3, u"PanicRecordAction", SystemKind::Action},
    {4, u"SystemBootUpAction", SystemKind::Action},
    {5, u"SystemRestartAction", SystemKind::Action},
    {8, u"AlarmInCheckInterval", SystemKind::Intervals},
    {6, u"RecordCheckSchedule", SystemKind::Windows},
    {7, u"RecordCheckAction", SystemKind::Action},
    {25, u"CheckAlarmInBad", SystemKind::Bool},
    {9, u"AlarmInBadAction", SystemKind::Action},
    {10, u"DiskAlmostFullPercent", SystemKind::Uint8},
    {11, u"DiskAlmostFullAction", SystemKind::Action},
    {12, u"DiskFullAction", SystemKind::Action},
    {13, u"DiskBadPercent", SystemKind::Uint8},
    {14, u"DiskBadAction", SystemKind::Action},
    {15, u"TemperatureType", SystemKind::Uint8},
    {16, u"DiskTemperature", SystemKind::Uint8},
    {17, u"DiskSmartAction", SystemKind::Action},
    {18, u"DiskConfigChangeAction", SystemKind::Action},
    {27, u"CheckFanError", SystemKind::Bool},
    {19, u"FanErrorAction", SystemKind::Action},
    {26, u"CheckDiskInOut", SystemKind::Bool},
    {20, u"DiskInOutAction", SystemKind::Action},
    {21, u"EstaIscsiDisconntAction", SystemKind::Action},
    {22, u"RecordCheckScheduleOn", SystemKind::Bool},
    {23, u"DiskTemperatureAction", SystemKind::Action},
    {28, u"UpgradeFoundAction", SystemKind::Action},
    {29, u"UpgradeSuccessAction", SystemKind::Action},
    {30, u"UpgradeFailAction", SystemKind::Action},
    {31, u"DayAction", SystemKind::Action},
    {32, u"NightAction", SystemKind::Action},
    {33, u"LogAlmostFullPercent", SystemKind::Uint8},
    {34, u"LogAlmostFullAction", SystemKind::Action},
};

// The same day default of 255 as in Schedule below; the interval has 16 bits, as the values in
// SystemValues::intervals do.
struct CheckWindow {
    uint8_t day = 255;
    uint32_t begin = 0, end = 0;
    uint16_t interval = 0;
};

// Keys 1 to 4.
inline Fill checkWindowItems(const CheckWindow& w) {
    return [w](Q7Archive& a) {
        a.write<uint8_t>(1, w.day, u"Day");
        a.write<uint32_t>(2, w.begin, u"BeginTime");
        a.write<uint32_t>(3, w.end, u"EndTime");
        a.write<uint16_t>(4, w.interval, u"Interval");
    };
}

// The values of a system record by key; keys not given hold the record's defaults.
struct SystemValues {
    // Holds the values of the Bool, Uint8 and Uint16 items alike; systemRecord narrows them to the
    // item's type.
    std::map<uint8_t, uint32_t> numbers;
    std::map<uint8_t, Action> actions;
    // The intervals and the windows need no key, because the table has exactly one item of each of
    // these kinds, at 8 and at 6.
    std::vector<uint16_t> intervals;
    std::vector<CheckWindow> windows;

    uint32_t number(uint8_t key) const {
        // A value that is given wins even when it is 0: numbers {{10, 0}} stores 0 and not the
        // default of 50.
        if (auto it = numbers.find(key); it != numbers.end()) return it->second;
        // The default is 50 for keys 10, 13 and 16 and 0 for the others, the percentage at key 33
        // included.
        return key == 10 || key == 13 || key == 16 ? 50 : 0;
    }
    Action action(uint8_t key) const {
        if (auto it = actions.find(key); it != actions.end()) return it->second;
        // A default action is not all zeros: its audio alarm is -1, for example, and its two mode
        // lists hold one 0 each.
        return Action{};
    }
};

inline Fill systemRecord(const SystemValues& v) {
    return [v](Q7Archive& a) {
        // The table's order is the stored order, so the record starts with keys 24, 1, 2 and not
        // with 1. A new item belongs at its stored place, not at the end or by key.
        for (const SystemItem& item : systemItems) {
            switch (item.kind) {
            case SystemKind::Bool: a.write<bool>(item.key, v.number(item.key) != 0, item.name); break;
            // The cast keeps the low byte, so 300 given for key 10 would be stored as 44. Tests
            // should give values that fit the item's type.
            case SystemKind::Uint8: a.write<uint8_t>(item.key, static_cast<uint8_t>(v.number(item.key)), item.name); break;
            case SystemKind::Uint16:
                a.write<uint16_t>(item.key, static_cast<uint16_t>(v.number(item.key)), item.name);
                break;
            case SystemKind::Action: a.writeObject(item.key, Items(actionItems(v.action(item.key))), item.name); break;
            case SystemKind::Intervals: numbers<uint16_t>(a, item.key, item.name, v.intervals); break;
            case SystemKind::Windows: {
                std::vector<Fill> windows;
                // Each window becomes one element, in the order in which the test gave them.
                for (const CheckWindow& w : v.windows) windows.push_back(checkWindowItems(w));
                list(a, item.key, item.name, windows);
                break;
            }
            }
        }
    };
}

// ---- Notification schedule ----

struct Schedule {
    // The audio alarms are signed 16-bit numbers, while the action has a single 32-bit audio alarm
    // of its own.
    Action act;
    std::vector<int16_t> audio;
    uint8_t day = 255;
    uint32_t begin = 0, end = 0;
};

// The action at 1 under an empty name, the audio alarms at 2, then the day and times at 253
// to 255.
inline Fill scheduleItem(const Schedule& s) {
    return [s](Q7Archive& a) {
        a.writeObject(1, Items(actionItems(s.act)), u"");
        numbers<int16_t>(a, 2, u"AudioAlarmForCamera", s.audio);
        // The day and times take the top of the key range: 255 is the largest key that a uint8_t
        // can hold.
        a.write<uint8_t>(253, s.day, u"Day");
        a.write<uint32_t>(254, s.begin, u"Begin");
        a.write<uint32_t>(255, s.end, u"End");
    };
}

// Each fill is the content of one element, normally from scheduleItem; the record has no items
// besides this list.
inline Fill notificationScheduleRecord(const std::vector<Fill>& items) {
    return [=](Q7Archive& a) { list(a, 1, u"NotificationScheduleItem", items); };
}

// ---- Third-party notifications ----

struct Targets {
    // Addresses and ports are two separate lists, and nothing here makes their lengths match.
    uint8_t type = 0;
    std::vector<Q7String> ips;
    std::vector<uint16_t> ports;
};

// Keys 1 to 3.
inline Fill targetItems(const Targets& t) {
    return [t](Q7Archive& a) {
        a.write<uint8_t>(1, t.type, u"type");
        strings(a, 2, u"IPList", t.ips);
        numbers<uint16_t>(a, 3, u"PortList", t.ports);
    };
}

// The numbers at 1, the items at 2; nothing at all for a camera without notifications.
inline Fill perCameraItems(const std::vector<int32_t>& keys, const std::vector<Fill>& values) {
    return [=](Q7Archive& a) {
        // Only when both lists are empty is nothing written. With keys {5} and no values both
        // calls below still run, so a test can also lay out lists of unequal length. Keys and
        // values belong together by position.
        if (keys.empty() && values.empty()) return;
        numbers<int32_t>(a, 1, u"NotificationItemKeys", keys);
        list(a, 2, u"NotificationItemValues", values);
    };
}

// One fill for each camera, normally from perCameraItems. A camera without notifications still
// needs its fill here, so that those after it keep their position.
inline Fill thirdPartyRecord(const std::vector<Fill>& cameras) {
    return [=](Q7Archive& a) { list(a, 1, u"Notifications", cameras); };
}

}  // namespace Morv::testing
